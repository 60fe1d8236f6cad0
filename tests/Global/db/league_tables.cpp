// The test disc's league as the game loads it: every table from its file,
// in the database's order, checked against what the league promises.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "host/iop/iop.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/League.h"

namespace {

// Loads the league's tables from the test disc folder and holds them to counts, rating ranges and
// cross-references. The fixture builds its eight tables anew for each test, players first, since
// rosters take the player table and teams take both, and then has the team ratings worked out. The
// tests walk from a team number to its roster, line and lineup, and from a player uid back to his
// record. The last test leaves the disc alone and compares generated leagues by seed.
class LeagueTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        players = new cDBPlayers("fe\\players.db");
        rosters = new cDBRosters("fe\\rosters.db", players);
        teams = new cDBTeams("fe\\teams.db", players, rosters);
        lines = new cDBLines("fe\\lines.db");
        lineups = new cDBLineups("fe\\lineups.db");
        schedule = new cDBSchedule("fe\\schedule.db");
        equipment = new cDBEquipment("fe\\equip.db");
        stories = new cDBStory("fe\\story.db");
        // Runs after the tables are built; the rating tests read overall and goalie as this call
        // leaves them.
        teams->CalcAllTeamsAttributes();
    }
    void TearDown() override
    {
        // Reverse order of construction: teams go before the rosters and players they were given,
        // and the file system goes last.
        delete stories;
        delete equipment;
        delete schedule;
        delete lineups;
        delete lines;
        delete teams;
        delete rosters;
        delete players;
        FileSystemTest::TearDown();
    }
    tFEPlayer* ByUid(unsigned uid)
    {
        // Goes from uid to table index to record. An unknown uid gives index 0xFFFF, for which
        // GetPlayer returns null.
        return players->GetPlayer(static_cast<int>(players->GetPlayerIndex(static_cast<int>(uid))));
    }

    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
    cDBTeams* teams = nullptr;
    cDBLines* lines = nullptr;
    cDBLineups* lineups = nullptr;
    cDBSchedule* schedule = nullptr;
    cDBEquipment* equipment = nullptr;
    cDBStory* stories = nullptr;
};

TEST_F(LeagueTest, EveryPerTeamTableHasTheSameDefaultTeams)
{
    EXPECT_GE(teams->mDefaultTeamCount, 30u);
    // One team number indexes these four tables, so a count that differs would leave a team
    // without one of its records.
    EXPECT_EQ(static_cast<uint32_t>(rosters->mDefaultRosterCount), teams->mDefaultTeamCount);
    EXPECT_EQ(lines->mDefaultLineCount, teams->mDefaultTeamCount);
    EXPECT_EQ(lineups->mDefaultLineupCount, teams->mDefaultTeamCount);
    ASSERT_NE(teams->GetTeam(17), nullptr);
    EXPECT_GT(teams->GetTeam(17)->overall, 0);
}

TEST_F(LeagueTest, RostersHoldTwoGoaliesAndAFullBenchOfSkaters)
{
    for (uint32_t team = 0; team < teams->mDefaultTeamCount; ++team) {
        SCOPED_TRACE(team);
        EXPECT_EQ(rosters->GetPlayerCount(team, eGOALIE_TYPE), 2);
        EXPECT_GE(rosters->GetPlayerCount(team, ePLAYER_TYPE), 21);
    }
    // GeneratePortrait borrows faces from rosters 59 and 60 and gives -1 when both are empty.
    EXPECT_GT(rosters->GetPlayerCount(59, eALL_TYPE), 0);
    EXPECT_GT(rosters->GetPlayerCount(60, eALL_TYPE), 0);
}

TEST_F(LeagueTest, TeamsAreRatedFromTheirLineups)
{
    std::set<int> overalls;
    for (uint32_t i = 0; i < kLeagueLeagueTeams; ++i) {
        const tFETeam* t = teams->GetTeam(static_cast<int>(i));
        ASSERT_NE(t, nullptr);
        EXPECT_LT(t->division, 6);
        EXPECT_GE(t->overall, 50);  // league players read 50 and up
        EXPECT_LE(t->overall, 99);
        EXPECT_GT(t->goalie, 0);
        // Equal ratings merge in the set, so a size above 3 means at least four different
        // overalls.
        overalls.insert(t->overall);
    }
    EXPECT_GT(overalls.size(), 3u);  // teams differ
}

TEST_F(LeagueTest, LinesAndLineupsAreFullOfTheTeamsOwnPlayers)
{
    for (uint32_t team = 0; team < teams->mDefaultTeamCount; ++team) {
        SCOPED_TRACE(team);
        // 19 is the status of a full lineup; a new team without players gets 0.
        EXPECT_EQ(lineups->UpdateLineupStatus(team), 19);
        const tFELine* line = lines->GetLine(team);
        ASSERT_NE(line, nullptr);
        std::set<unsigned> seen;
        for (uint16_t uid : line->players) {
            // 0xFFFF marks an empty place. The assert ends the test before ByUid would be asked
            // for it.
            ASSERT_NE(uid, 0xFFFF);
            EXPECT_NE(rosters->GetRosterIndex(team, uid), 0xFFFFu);
            EXPECT_NE(ByUid(uid)->position, eGOALIE);
            seen.insert(uid);
        }
        // A skater listed twice would merge in the set and leave fewer than 5.
        EXPECT_EQ(seen.size(), 5u);
        ASSERT_NE(line->goalie, 0xFFFF);
        EXPECT_EQ(ByUid(line->goalie)->position, eGOALIE);
    }
}

TEST_F(LeagueTest, EquipmentHasABasicItemOfEveryKind)
{
    for (int g = 0; g < 2; ++g)
        for (int t = 0; t < eEQUIPMENT_TYPES_COUNT; ++t)
            EXPECT_NE(equipment->GetLevel0EquipmentIndex(static_cast<eFE_EQUIPMENT_TYPES>(t), g == 1), 255);
    for (int slot = 0; slot < 16; ++slot) {
        unsigned char stick = equipment->GetLevel0EquipmentIndex(eEQUIPMENT_STICK, false);
        EXPECT_EQ(equipment->mHockeyBags[slot].equipmentCountX[stick], 7);
    }
}

TEST_F(LeagueTest, ScheduleGivesEveryLeagueTeamEightyTwoGames)
{
    ASSERT_TRUE(schedule->ImportSchedule());
    // 30 teams with 82 games each make 2460 appearances, and a game uses up two of them: 1230.
    ASSERT_EQ(schedule->GetGameCount(), 1230u);
    unsigned games[30] = {};
    for (unsigned i = 0; i < schedule->GetGameCount(); ++i) {
        const tFEGame* g = schedule->GetGame(i);
        // Asserts, because both numbers index games[30] below.
        ASSERT_LT(g->homeTeam, 30u);
        ASSERT_LT(g->awayTeam, 30u);
        EXPECT_NE(g->homeTeam, g->awayTeam);
        EXPECT_FALSE(g->IsPlayed());
        ++games[g->homeTeam];
        ++games[g->awayTeam];
    }
    for (unsigned n : games)
        EXPECT_EQ(n, 82u);
}

TEST_F(LeagueTest, CustomTeamGetsEveryPerTeamRecord)
{
    tFETeam t = *teams->GetTeam(3);
    ASSERT_EQ(static_cast<uint32_t>(teams->CreateTeam(&t)), DB_OK);
    // The first custom team sits right after the default ones, so its index is the default count.
    unsigned index = teams->mDefaultTeamCount;
    EXPECT_NE(teams->GetTeam(static_cast<int>(index)), nullptr);
    EXPECT_EQ(rosters->GetPlayerCount(index, eALL_TYPE), 0);
    // The one CreateTeam call has to have added the line, the lineup and the story record as well.
    EXPECT_EQ(lines->mCustomLineCount, 1u);
    EXPECT_EQ(lineups->mCustomLineupCount, 1u);
    EXPECT_EQ(stories->mFranchiseCount, 1);
    EXPECT_EQ(lineups->UpdateLineupStatus(index), 0);
}

TEST(LeagueFiles, SameSeedSameLeague)
{
    League a = MakeLeague(7);
    League b = MakeLeague(7);
    League c = MakeLeague(8);
    // Equal sizes first: the team memcmp takes its length from a and would run past a shorter b.
    ASSERT_EQ(a.teams.size(), b.teams.size());
    EXPECT_EQ(std::memcmp(a.teams.data(), b.teams.data(), a.teams.size() * sizeof(tFETeam)), 0);
    EXPECT_EQ(std::memcmp(a.lineups.data(), b.lineups.data(), a.lineups.size() * sizeof(tFELineup)), 0);
    EXPECT_EQ(MakeLeagueSchedule(7), MakeLeagueSchedule(7));
    EXPECT_NE(MakeLeagueSchedule(7), MakeLeagueSchedule(8));
    EXPECT_NE(std::memcmp(a.lineups.data(), c.lineups.data(), a.lineups.size() * sizeof(tFELineup)), 0);
}

}  // namespace
