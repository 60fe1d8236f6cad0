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

// Everything online play puts aside, as one block of bytes per store.
struct tOfflineData {
    std::vector<uint8_t> rosters, stats, agents, lineups, users, settings;
    int agentCount = 0, createdAgents = 0, userCount = 0, primaryUser = 0;
    bool operator==(const tOfflineData& o) const
    {
        return rosters == o.rosters && stats == o.stats && agents == o.agents && lineups == o.lineups &&
               users == o.users && settings == o.settings && agentCount == o.agentCount &&
               createdAgents == o.createdAgents && userCount == o.userCount && primaryUser == o.primaryUser;
    }
};

template <class T>
std::vector<uint8_t> BytesOf(const T* p, size_t count)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + sizeof(T) * count);
}

tOfflineData Offline(cDBManager* m)
{
    tOfflineData d;
    cDBRosters* r = m->mDBRosters;
    const size_t teams = static_cast<size_t>(r->GetTableSize());
    d.rosters = BytesOf(r->mRosterDB, teams);
    d.stats = BytesOf(r->mRosterStatsDB, teams);
    d.agents = BytesOf(r->mFreeAgentDB, cDBRosters::NUM_FREE_AGENTS);
    d.agentCount = r->mFreeAgentCount;
    d.createdAgents = r->mCreatedFreeAgentCount;
    d.lineups = BytesOf(m->mDBLineups->mLineupDB, m->mDBLineups->GetTableSize());
    d.users = BytesOf(m->mDBUsers->mUserDB, cDBUsers::MAX_USERS);
    d.userCount = m->mDBUsers->GetUserCount();
    d.primaryUser = m->mDBUsers->mPrimaryUserIndex;
    d.settings = BytesOf(m->mDBGame->GetGameSettings(), 1);
    return d;
}

// What a player does to the league and his settings, offline before going
// online or online before leaving.
void EditLeague(cDBManager* m, int seed)
{
    cDBRosters* r = m->mDBRosters;
    std::swap(r->GetRoster(3 + seed)->players[2], r->GetRoster(3 + seed)->players[4]);
    r->GetRosterStats(5)->season[1].goals = static_cast<uint8_t>(7 + seed);
    ASSERT_EQ(r->AddFreeAgent(r->GetRoster(9 + seed)->players[3]), 1);
    r->SignFreeAgents(static_cast<unsigned>(8 + seed), 6, static_cast<unsigned>(r->mFreeAgentCount - 1));
    m->mDBLineups->GetLineup(11)->goalie = r->GetRoster(11)->players[1];
    m->mDBUsers->CreateUser(seed == 0 ? "ann" : "zed");
    tGameSettings* s = m->mDBGame->GetGameSettings();
    s->periodLength = static_cast<uint8_t>(4 + seed);
    s->camera = static_cast<uint16_t>(1 + seed);
    s->musicVolume = static_cast<uint8_t>(30 + seed);
}

TEST_F(SaveModesTest, LeavingOnlinePlayGivesTheOfflineLeagueAndSettingsBackWhole)
{
    EditLeague(manager, 0);
    manager->mDBUsers->CreateUser("bob");
    const tOfflineData before = Offline(manager);

    manager->EnterOnlineMode();
    EXPECT_NE(Offline(manager).rosters, before.rosters) << "online play has the league of the disc";
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 0);
    EditLeague(manager, 1);
    manager->ExitOnlineMode();

    const tOfflineData after = Offline(manager);
    EXPECT_EQ(after.rosters, before.rosters);
    EXPECT_EQ(after.stats, before.stats);
    EXPECT_EQ(after.agents, before.agents);
    EXPECT_EQ(after.agentCount, before.agentCount);
    EXPECT_EQ(after.createdAgents, before.createdAgents);
    EXPECT_EQ(after.lineups, before.lineups);
    EXPECT_EQ(after.users, before.users);
    EXPECT_EQ(after.userCount, before.userCount);
    EXPECT_EQ(after.settings, before.settings);
    EXPECT_TRUE(after == before);
}

TEST_F(SaveModesTest, OnlinePlayDuringASeasonLeavesTheSeasonAndTheLeagueUnderItWhole)
{
    const std::vector<uint8_t> league = Rosters();
    const std::vector<uint8_t> leagueLineups = Lineups();
    modes.StartSeason();
    EditLeague(manager, 0);
    const tOfflineData season = Offline(manager);

    manager->EnterOnlineMode();
    EditLeague(manager, 1);
    manager->ExitOnlineMode();
    EXPECT_TRUE(Offline(manager) == season) << "the season's league is back";

    // The season ends: the league from before it returns, not the season's.
    modes.EndAll();
    EXPECT_EQ(manager->mBackup, 0u);
    EXPECT_EQ(Rosters(), league);
    EXPECT_EQ(Lineups(), leagueLineups);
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
