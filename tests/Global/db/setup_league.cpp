// The match the database sets up at start-up, from the generated league of
// the test disc: home 17 against 0, with both teams' copies, lines and bench.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/bWare/FileTestSupport.h"

namespace {

// Starts the database from the test disc and checks the match that start-up leaves behind. SetUp
// points the host directory at the disc and builds a cDBManager, then picks up the match from
// cDBGame's static instance. The tests compare the match's copies of teams, rosters and players
// with the manager's stores. A roster holds player indexes, a line holds uids and the ice holds
// roster slots, so the checks go through GetPlayer to compare them.
class LeagueMatchTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        eeSetWarningsQuiet(true);
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        manager = new cDBManager;
        // Read only after the manager is built, since its construction is what leaves a match
        // behind this pointer. The fixture borrows the match and does not delete it.
        game = cDBGame::mDBGameInstance;
    }
    void TearDown() override
    {
        // The manager lives for the whole program; a test takes its stores
        // down again, last made first.
        DeleteDBManagerForTest(manager);
        filetest::FileSystemTest::TearDown();
    }

    cDBManager* manager = nullptr;
    cDBGame* game = nullptr;
};

TEST_F(LeagueMatchTest, StartUpSetsUpSeventeenAgainstZero)
{
    ASSERT_NE(game, nullptr);
    // Team indexes 17 and 0 both have to lie inside the table of default teams.
    ASSERT_GE(manager->mDBTeams->mDefaultTeamCount, 30);
    EXPECT_EQ(game->mGameTeams[eHOME], 17u);
    EXPECT_EQ(game->mGameTeams[eAWAY], 0u);
    EXPECT_EQ(game->mExhibitionTeams[eHOME], 17u);
    EXPECT_EQ(game->mExhibitionTeams[eAWAY], 0u);

    for (int side = 0; side < 2; ++side) {
        unsigned team = game->mGameTeams[side];
        const tFETeam* record = manager->mDBTeams->GetTeam(static_cast<int>(team));
        // The match copied the team before start-up rated the teams from
        // their line-ups; choosing the team again takes the new ratings.
        EXPECT_EQ(game->GetTeam(side)->id, record->id);
        EXPECT_STREQ(game->GetTeam(side)->city, record->city);
        game->SetTeamIndex(static_cast<eSIDES>(side), team);
        // The compare is byte for byte, so a field added to tFETeam is covered without a change
        // here.
        EXPECT_EQ(std::memcmp(game->GetTeam(side), record, sizeof(tFETeam)), 0) << side;
        EXPECT_EQ(std::memcmp(game->GetRoster(side), manager->mDBRosters->GetRoster(team), sizeof(tFERoster)), 0)
            << side;
        EXPECT_EQ(game->GetDeke(side), manager->mDBTeams->GetTeam(static_cast<int>(team))->deke);
        EXPECT_EQ(game->GetCheck(side), manager->mDBTeams->GetTeam(static_cast<int>(team))->check);
        EXPECT_EQ(game->GetPlayerCount(side, eGOALIE_TYPE), 2) << side;
        // Two goalies and 21 skaters fill all 23 roster slots.
        EXPECT_GE(game->GetPlayerCount(side, ePLAYER_TYPE), 21) << side;
    }
}

TEST_F(LeagueMatchTest, StartingLinesAreTheTeamsLinesAndTheBenchIsDistinct)
{
    for (int side = 0; side < 2; ++side) {
        unsigned team = game->mGameTeams[side];
        const tFELine* line = manager->mDBLines->GetLine(team);
        ASSERT_NE(line, nullptr);
        const tOnIce& onIce = game->mOnIce[side];
        // Collects the slots of the line first and then of the bench, so a repeat within either or
        // between them shows up.
        std::set<int> used;
        for (int i = 0; i < 5; ++i) {
            int slot = onIce.skaters[i];
            // Slots 0 and 1 belong to the goalies, which leaves 2 to 22 for skaters.
            ASSERT_GE(slot, 2) << side << " " << i;
            ASSERT_LT(slot, 23) << side << " " << i;
            // The line names players by uid while the ice holds slots, so the slot is turned into
            // a player before the two are compared.
            EXPECT_EQ(game->GetPlayer(side, slot)->uid, line->players[i]) << side << " " << i;
            EXPECT_NE(game->GetPlayer(side, slot)->position, 0) << side << " " << i;
            used.insert(slot);
        }
        // The slot must be 0 or 1 for the bench check below, where ^ 1 turns 0 into 1 and 1 into
        // 0.
        ASSERT_TRUE(onIce.goalie == 0 || onIce.goalie == 1);
        EXPECT_EQ(game->GetPlayer(side, onIce.goalie)->uid, line->goalie);
        // Two goalies: the one not in net is the first bench place.
        EXPECT_EQ(onIce.bench[0], onIce.goalie ^ 1);
        // Starts at 1 because place 0 is the other goalie's.
        for (int i = 1; i < 5; ++i) {
            int slot = onIce.bench[i];
            ASSERT_GE(slot, 2);
            ASSERT_LT(slot, 23);
            EXPECT_EQ(used.count(slot), 0u) << "bench place " << i << " repeats slot " << slot;
            used.insert(slot);
            // Best first among the skaters not on the line.
            if (i > 1) {
                // Begins with the second skater, as bench place 0 holds a goalie whose rating has
                // no part in this order.
                tFEPlayer* before = game->GetPlayer(side, onIce.bench[i - 1]);
                EXPECT_GE(before->overall, game->GetPlayer(side, slot)->overall);
            }
        }
    }
}

TEST_F(LeagueMatchTest, CopiesWearTheRostersNumbers)
{
    for (int side = 0; side < 2; ++side) {
        const tFERoster* roster = manager->mDBRosters->GetRoster(game->mGameTeams[side]);
        for (int slot = 0; slot < 23; ++slot) {
            const tFEPlayer* original = manager->mDBPlayers->GetPlayer(roster->players[slot]);
            const tFEPlayer* copy = game->GetPlayer(side, slot);
            if (original == nullptr) {
                // An empty roster slot still has a copy, marked by uid 0xFFFF, so copy is not null
                // here.
                EXPECT_EQ(copy->uid, 0xFFFF);
                continue;
            }
            EXPECT_EQ(copy->uid, original->uid);
            EXPECT_EQ(copy->jerseyNum, roster->jerseys[slot]);
            EXPECT_EQ(std::memcmp(copy->lastName, original->lastName, sizeof(copy->lastName)), 0);
        }
    }
}

TEST_F(LeagueMatchTest, ASlotOrSideOffTheTableIsNobody)
{
    // A side with no goalie in its roster asks for the slot it never chose.
    const struct {
        int side;
        int slot;
    } cases[] = {{0, 23}, {1, 0xFFFF}, {0, -1}, {2, 0}, {-1, 5}};
    // 23 is one past the last slot, and the cases with side 2 and -1 use slots that exist, so
    // there the side alone has to be refused.
    for (const auto& c : cases)
        EXPECT_EQ(game->GetPlayer(c.side, c.slot), nullptr) << c.side << " " << c.slot;
    // The last slot of the last side must still be found, which catches a limit set one too low.
    EXPECT_NE(game->GetPlayer(1, 22), nullptr);
}

TEST_F(LeagueMatchTest, InitGameOutsideTheFranchiseMarksNoHeroItems)
{
    game->InitGame();
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < 23; ++slot) {
            EXPECT_EQ(game->mHeroItems[side][slot], eHEROITEM_INVALID);
            EXPECT_EQ(game->mImpactPlayer[side][slot], 0);
        }
    }
}

}  // namespace
