// The mode backups: a season or bracket (nested any number of times) and an
// online session change the league and give it back when they end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/Global/db/save_support.h"

namespace {

class SaveModesTest : public savetest::SaveTest {
protected:
    std::vector<uint8_t> Rosters()
    {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(manager->mDBRosters->mRosterDB);
        return std::vector<uint8_t>(r, r + sizeof(tFERoster) * DB_LEAGUE_TEAMS);
    }
    std::vector<uint8_t> Lineups()
    {
        const uint8_t* l = reinterpret_cast<const uint8_t*>(manager->mDBLineups->mLineupDB);
        return std::vector<uint8_t>(l, l + sizeof(tFELineup) * manager->mDBLineups->mDefaultLineupCount);
    }
};

TEST_F(SaveModesTest, NestedBackupRestoresOnlyWhenTheLastLevelEnds)
{
    std::vector<uint8_t> rosters = Rosters(), lineups = Lineups();
    manager->mDBRosters->GetRosterStats(5)->season[3].goals = 9;
    manager->BackupMode();
    EXPECT_EQ(manager->mBackup, 1u);
    // Entering clears the season totals of the league.
    EXPECT_EQ(manager->mDBRosters->GetRosterStats(5)->season[3].goals, 0);
    manager->BackupMode();  // a bracket inside the season
    EXPECT_EQ(manager->mBackup, 2u);

    std::swap(manager->mDBRosters->GetRoster(1)->players[2], manager->mDBRosters->GetRoster(1)->players[3]);
    manager->mDBLineups->GetLineup(2)->goalie = 0x4444;
    tFEPlayer copy = NewPlayer(eCENTER, 40, "Copy");
    int copyIndex = manager->mDBPlayers->CreateSeasonPlayer(&copy);
    tFEPlayer made = NewPlayer(eWING, 40, "Made");
    int madeIndex = manager->mDBPlayers->SeasonCreatePlayer(&made);
    ASSERT_GE(copyIndex, 0);
    ASSERT_GE(madeIndex, 0);
    tFETeam t = *manager->mDBTeams->GetTeam(0);
    tFERoster roster = *manager->mDBRosters->GetRoster(0);
    tFELineup lineup = *manager->mDBLineups->GetLineup(0);
    auto stats = savetest::Zeroed<tFERosterStats>();
    manager->mDBTeams->LoadSeasonTeam(&t, &roster, stats.get(), &lineup);

    manager->RestoreMode();
    EXPECT_EQ(manager->mBackup, 1u);
    EXPECT_NE(Rosters(), rosters);
    EXPECT_NE(manager->mDBPlayers->GetPlayer(copyIndex), nullptr);

    manager->RestoreMode();
    EXPECT_EQ(manager->mBackup, 0u);
    EXPECT_EQ(Rosters(), rosters);
    EXPECT_EQ(Lineups(), lineups);
    EXPECT_EQ(manager->mDBPlayers->GetPlayer(copyIndex), nullptr);
    EXPECT_EQ(manager->mDBPlayers->GetPlayer(madeIndex), nullptr);
    EXPECT_EQ(manager->mDBPlayers->mSeasonCreatedPlayerCount, 0);
    EXPECT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 0u);
    EXPECT_EQ(manager->mDBRosters->mSeasonCustomRosterCount, 0);
    EXPECT_EQ(manager->mDBLineups->mCustomSeasonLineupCount, 0u);

    // One restore too many does not wrap the count.
    manager->RestoreMode();
    EXPECT_EQ(manager->mBackup, 0u);
}

TEST_F(SaveModesTest, OnlineSessionPutsProfilesAndLeagueAside)
{
    cDBGame* game = manager->mDBGame;
    manager->mDBUsers->CreateUser("ann");
    manager->mDBUsers->CreateUser("bob");
    game->GetGameSettings()->periodLength = 9;
    game->SetLoginSettings("me", "pw1");
    std::swap(manager->mDBRosters->GetRoster(3)->players[2], manager->mDBRosters->GetRoster(3)->players[3]);
    std::vector<uint8_t> changedRosters = Rosters();
    int agents = manager->mDBRosters->mFreeAgentCount;

    manager->EnterOnlineMode();
    manager->EnterOnlineMode();
    EXPECT_EQ(manager->mOnlineBackupCount, 2u);
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 0);
    EXPECT_NE(game->GetGameSettings()->periodLength, 9);
    EXPECT_STREQ(game->GetGameSettings()->userName, "me");  // the login is kept
    EXPECT_NE(Rosters(), changedRosters);                    // the league from the disc

    game->SetLoginSettings("me", "pw2");
    manager->ExitOnlineMode();
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 0);
    manager->ExitOnlineMode();
    EXPECT_EQ(manager->mOnlineBackupCount, 0u);
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 2);
    EXPECT_EQ(game->GetGameSettings()->periodLength, 9);
    EXPECT_STREQ(game->GetGameSettings()->password, "pw2");  // the login made online stays
    EXPECT_EQ(Rosters(), changedRosters);
    EXPECT_EQ(manager->mDBRosters->mFreeAgentCount, agents);
    manager->ExitOnlineMode();
    EXPECT_EQ(manager->mOnlineBackupCount, 0u);
}

}  // namespace
