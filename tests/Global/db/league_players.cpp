// The generated league's players and rosters, and the whole database built
// at start-up from the test disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBFEHelpers.h"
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
#include "tests/common/DBManagerTeardown.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/League.h"

namespace {

// The first tests check what MakeLeaguePlayers generates: rosters, ranges, variety, and that a
// seed decides the result. The last one builds the whole database from the test disc and compares
// its stores with a league generated afresh by MakeLeague. Generated rosters hold player uids,
// which FindByUid resolves by a linear search, giving null for an unknown uid. StartUpDatabaseTest
// mounts the disc folder before it creates the manager, and takes the manager down before the file
// system.
const tFEPlayer* FindByUid(const League& league, uint16_t uid)
{
    for (const tFEPlayer& p : league.players) {
        if (p.uid == uid)
            return &p;
    }
    return nullptr;
}

TEST(LeaguePlayers, EveryTeamHasTwoGoaliesAndTwentyOneVariedSkaters)
{
    League league;
    MakeLeaguePlayers(league);
    ASSERT_EQ(league.rosters.size(), league.teamCount);
    // The disc test below looks at teams 59 and 60, so there must be at least 61.
    ASSERT_GE(league.teamCount, 61u);
    std::set<uint16_t> uids;
    for (const tFEPlayer& p : league.players)
        EXPECT_TRUE(uids.insert(p.uid).second) << "uid " << p.uid << " twice";

    // This set spans all teams, so a player signed twice is caught even across rosters, while
    // jersey numbers need only be unique within one team.
    std::set<uint16_t> rostered;
    for (unsigned t = 0; t < league.teamCount; ++t) {
        const LeagueRoster& r = league.rosters[t];
        int positions[4] = {};
        std::set<int> jerseys;
        int entries = 0;
        for (uint16_t uid : r) {
            // 0xFFFF marks an empty slot, which does not count as an entry.
            if (uid == 0xFFFF)
                continue;
            const tFEPlayer* p = FindByUid(league, uid);
            ASSERT_NE(p, nullptr) << "team " << t;
            EXPECT_TRUE(rostered.insert(uid).second) << "uid " << uid << " on two rosters";
            // Goalies come first.
            EXPECT_EQ(p->position == eGOALIE, entries < 2) << "team " << t;
            ++positions[p->position];
            EXPECT_TRUE(jerseys.insert(p->jerseyNum).second) << "team " << t;
            // Counted after the goalie check above, so that check sees 0 and 1 for the first two
            // players.
            ++entries;
        }
        EXPECT_EQ(entries, 23) << "team " << t;
        EXPECT_EQ(positions[eGOALIE], 2);
        // The minimums add up to 4 + 8 + 7 = 19 of the 21 skaters, so two may play any skating
        // position.
        EXPECT_GE(positions[eCENTER], 4);
        EXPECT_GE(positions[eWING], 8);
        EXPECT_GE(positions[eDEFENSE], 7);
    }
    EXPECT_GT(league.players.size(), rostered.size());  // some stay unsigned

    // The sets keep distinct values only, so their sizes measure how varied the league is.
    std::set<int> styles, heights, weights, hands, overalls;
    for (const tFEPlayer& p : league.players) {
        // Uids from 0x4000 belong to created players, and the player table refuses file records
        // that use them.
        EXPECT_LT(p.uid, 0x4000);
        EXPECT_LT(p.playStyle, p.position == eGOALIE ? NUM_GOALIE_STYLES : NUM_PLAYER_STYLES);
        for (const uint8_t* t : {p.speed, p.balance, p.passing, p.checking, p.shooting, p.aggressive, p.stamina}) {
            EXPECT_GE(t[0], 30);
            EXPECT_LE(t[0], 99);
        }
        EXPECT_GT(p.lastName[0], 0);
        // A zero at index 16 limits the name to 16 characters and guarantees that it is
        // terminated.
        EXPECT_EQ(p.lastName[16], 0);
        EXPECT_EQ(p.firstName[16], 0);
        EXPECT_EQ(p.initial[5], 0);
        // Multiplying the position by 16 keeps equal style numbers of different positions apart:
        // position 1 with style 2 gives 18, position 2 with style 2 gives 34.
        styles.insert(p.position * 16 + p.playStyle);
        heights.insert(p.heightIn);
        weights.insert(p.weightLbs);
        hands.insert(p.leftRight);
        overalls.insert(p.overall);
    }
    EXPECT_GE(styles.size(), 12u);
    EXPECT_GE(heights.size(), 8u);
    EXPECT_GE(weights.size(), 30u);
    EXPECT_EQ(hands.size(), 2u);
    EXPECT_GE(overalls.size(), 20u);
}

TEST(LeaguePlayers, TheSameSeedMakesTheSameLeague)
{
    League a, b, c;
    // Only c gets another seed, and it must be set before the players are made; a and b keep the
    // default.
    c.seed = a.seed + 1;
    MakeLeaguePlayers(a);
    MakeLeaguePlayers(b);
    MakeLeaguePlayers(c);
    // The loop indexes b by the size of a, so unequal sizes must end the test here.
    ASSERT_EQ(a.players.size(), b.players.size());
    for (size_t i = 0; i < a.players.size(); ++i)
        ASSERT_EQ(std::memcmp(&a.players[i], &b.players[i], sizeof(tFEPlayer)), 0) << i;
    EXPECT_EQ(a.rosters, b.rosters);
    bool differs = false;
    // Another seed may give another number of players, so both sizes bound the loop; one differing
    // record is enough.
    for (size_t i = 0; i < a.players.size() && i < c.players.size() && !differs; ++i)
        differs = std::memcmp(&a.players[i], &c.players[i], sizeof(tFEPlayer)) != 0;
    EXPECT_TRUE(differs);
}

// The database as start-up builds it, from the test disc's folder.
class StartUpDatabaseTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        // The manager's constructor reads the tables, so the folder and the file system must be
        // ready before it runs.
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        manager = new cDBManager();
    }
    // The manager lives for the whole program; a test takes its stores down
    // again so that no instance outlives it.
    void TearDown() override
    {
        DeleteDBManagerForTest(manager);
        filetest::FileSystemTest::TearDown();
    }
    cDBManager* manager = nullptr;
};

TEST_F(StartUpDatabaseTest, EveryStoreIsBuiltFromTheDisc)
{
    // The expected values are generated again rather than read from the disc, so the comparison
    // covers both the writing of the disc and its loading.
    League league = MakeLeague();
    EXPECT_EQ(pDBManager, manager);
    // Each store is reachable through its own static pointer and through the manager; both must
    // lead to the same object.
    EXPECT_EQ(cDBPlayers::mDBPlayersInstance, manager->mDBPlayers);
    EXPECT_EQ(cDBRosters::mDBRostersInstance, manager->mDBRosters);
    EXPECT_EQ(cDBTeams::mDBTeamssInstance, manager->mDBTeams);
    EXPECT_EQ(cDBLineups::mspInstance, manager->mDBLineups);
    EXPECT_EQ(cDBGame::mDBGameInstance, manager->mDBGame);
    EXPECT_EQ(manager->mMemCardData.autoSavingEnabled, 0);
    EXPECT_EQ(std::memcmp(&gCurrentAdvancedSettings, &gDefaultAdvancedSettings, sizeof(tAdvancedSettings)), 0);

    cDBPlayers* players = manager->mDBPlayers;
    cDBRosters* rosters = manager->mDBRosters;
    ASSERT_EQ(players->mDefaultPlayerCount, static_cast<int>(league.players.size()));
    ASSERT_EQ(rosters->mDefaultRosterCount, static_cast<int>(league.teamCount));
    EXPECT_EQ(manager->mDBTeams->mDefaultTeamCount, league.teamCount);

    // The home side of the test match: a full roster of the right kinds.
    EXPECT_EQ(rosters->GetPlayerCount(17, eGOALIE_TYPE), 2);
    EXPECT_EQ(rosters->GetPlayerCount(17, ePLAYER_TYPE), 21);
    for (int slot = 0; slot < 23; ++slot) {
        // A loaded roster slot holds an index into the player table, not a uid, so the uid can be
        // compared only after GetPlayer.
        tFEPlayer* p = players->GetPlayer(rosters->GetRoster(17)->players[slot]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->uid, league.rosters[17][static_cast<size_t>(slot)]);
        EXPECT_EQ(rosters->GetRoster(17)->jerseys[slot], p->jerseyNum);
        EXPECT_EQ(p->headID, 255);
        EXPECT_NE(p->faceID, 0u);
    }
    EXPECT_GT(rosters->GetPlayerCount(59, eALL_TYPE), 0);
    EXPECT_GT(rosters->GetPlayerCount(60, eALL_TYPE), 0);

    // GeneratePortrait gets a copy, so the stored player is not altered.
    tFEPlayer created = *players->GetPlayer(0);
    int slot = players->GeneratePortrait(&created);
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, 23);

    // The unsigned league players are the free agents; juniors are not.
    rosters->BuildFreeAgentList();
    // The expected count is worked out from the generated league alone: players on no roster whose
    // uid passes IsTKBPlayer.
    int unsignedLeague = 0;
    for (const tFEPlayer& p : league.players) {
        bool onRoster = false;
        for (const LeagueRoster& r : league.rosters)
            onRoster = onRoster || std::find(r.begin(), r.end(), p.uid) != r.end();
        if (!onRoster && IsTKBPlayer(p.uid))
            ++unsignedLeague;
    }
    // Without this, an empty free agent list would match a count of zero and prove nothing.
    EXPECT_GT(unsignedLeague, 0);
    EXPECT_EQ(rosters->mFreeAgentCount, unsignedLeague);

    // Every league team is rated from its line-up.
    for (unsigned t = 0; t < 30; ++t)
        EXPECT_GT(manager->mDBTeams->GetTeam(static_cast<int>(t))->overall, 0) << t;
}

}  // namespace
