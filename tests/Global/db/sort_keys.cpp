// Every one of the sort keys builds the list of its kind, and the keys that
// sort nothing leave the count at 0.
#include <gtest/gtest.h>

#include "Global/src/db/DBSort.h"
#include "Global/src/db/DBUsers.h"
#include "tests/Global/db/postgame_season_fakes.h"
#include "tests/Global/db/teams_support.h"

namespace {

using dbtest::FakeSeason;
using dbtest::SmallLeagueTest;

class SortKeysTest : public SmallLeagueTest {
protected:
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        // A goalie and two skaters on each of the season's 30 teams.
        for (unsigned team = 0; team < cDBSeason::NUM_TEAMS; ++team) {
            season.mTeams[team] = team;
            Put(team, 0, eGOALIE, 50);
            Put(team, 2, eCENTER, 50);
            Put(team, 3, eDEFENSE, 50);
        }
        game = new cDBGame;
        game->mGameTeams[eHOME] = 4;
        game->mGameTeams[eAWAY] = 8;
        for (int slot : {0, 2, 5})
            game->ActivateUser(slot);
        for (const char* name : {"ANNA", "BOB", "CARL", "DINA"})
            users.CreateUser(name);
        sort = cDBSort::Acquire();
    }
    void TearDown() override
    {
        cDBSort::Release();
        delete game;
        SmallLeagueTest::TearDown();
    }

    FakeSeason season;
    cDBUsers users;
    cDBGame* game = nullptr;
    cDBSort* sort = nullptr;
};

// The entries the key's list has in the league above.
unsigned ExpectedCount(int key)
{
    const int idle[] = {eSORT_TEAM_GAME_STEALS, eSORT_LEAGUE_PLAYER_TOTAL_OVERTIME_LOSSES,
                        eSORT_LEAGUE_TEAM_TOTAL_ASSISTS};
    for (int k : idle)
        if (key == k)
            return 0;
    if (key <= eSORT_ATTRIBUTE_REBOUND)
        return 3;  // the sorted team's roster
    if (key == eSORT_TEAM_NAME)
        return 30;
    if (key <= eSORT_LEAGUE_ATTRIBUTE_REBOUND)
        return 90;
    if (key < eSORT_USER_GAME_NAME)
        return 3;  // a roster, by match or by season figures
    if (key < eSORT_USER_TOTAL_NAME)
        return 3;  // the active user slots
    if (key < eSORT_TEAM_GAME_GOALS)
        return 4;  // the stored profiles
    if (key <= eSORT_TEAM_GAME_TIME_OF_POSSESSION)
        return 2;
    if (key < eSORT_LEAGUE_PLAYER_TOTAL_GAMES_PLAYED)
        return 0;  // the rest of the side keys and the team totals keys
    if (key < eSORT_LEAGUE_TEAM_TOTAL_GAMES_PLAYED)
        return 90;
    return 30;
}

TEST_F(SortKeysTest, EveryKeyBuildsTheListOfItsKind)
{
    sort->Sort(4u, eALL_TYPE, eSORT_LAST_NAME, eSEASON_LEAGUE);
    ASSERT_EQ(sort->mTeamID, 4u);
    for (int key = 0; key < eSORT_COUNT; ++key) {
        // This form sets side, type, key and league; the team stays 4.
        sort->Sort(eHOME, eALL_TYPE, static_cast<eSortField>(key), eSEASON_LEAGUE, false);
        EXPECT_EQ(sort->mCount, ExpectedCount(key)) << "key " << key;
    }
}

TEST_F(SortKeysTest, TheMatchRosterIsTheSidesTeamAndTheTeamRosterTheChosenTeam)
{
    rosters->GetRoster(8)->players[2] = 0xFFFF;  // the away team is short of a skater
    sort->Sort(4u, eALL_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    EXPECT_EQ(sort->mCount, 3u);
    sort->Sort(eAWAY, eALL_TYPE, eSORT_PLAYER_GAME_GOALS, eSEASON_LEAGUE, false);
    EXPECT_EQ(sort->mCount, 2u);
    sort->Sort(eAWAY, eALL_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE, false);
    EXPECT_EQ(sort->mCount, 3u);
}

}  // namespace
