// The mode backups: a season or bracket (nested any number of times) and an
// online session change the league and give it back when they end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/db/DBCustomTeams.h"
#include "Global/src/db/DBDraft.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "tests/Global/db/save_support.h"
#include "tests/common/DBMatchTables.h"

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

// What a player makes his own beyond trades: a team of his own built, a
// default player edited, a team given another arena, the sides and jerseys
// of his last match, and a fantasy draft begun (it empties the league's
// rosters and clears every line) with two picks made.
void MakeTheLeagueHisOwn(cDBManager* m)
{
    ASSERT_EQ(AutoBuildTeamFromExisting("Mine", 5, eATS_DEFENSIVE), static_cast<int>(DB_OK));
    InitializeCreatedTeam(m->mDBTeams->mDefaultTeamCount);
    tFEPlayer* edited = m->mDBPlayers->GetPlayer(m->mDBRosters->GetRoster(3)->players[4]);
    ASSERT_NE(edited, nullptr);
    edited->shooting[0] = static_cast<uint8_t>(edited->shooting[0] + 9);
    cDBPlayers::CalcOverall(edited);
    m->mDBTeams->GetTeam(12)->stadiumIndex = 44;
    m->mDBGame->SetTeamIndex(eHOME, m->mDBTeams->mDefaultTeamCount);
    m->mDBGame->SetTeamIndex(eAWAY, 12);
    m->mDBGame->BackupExhibitionTeams();
    m->mDBGame->mJerseys[eHOME] = 4;
    const unsigned pick[2] = {m->mDBRosters->GetRoster(3)->players[4], m->mDBRosters->GetRoster(8)->players[1]};
    cDBDraft draft;
    for (unsigned player : pick)
        ASSERT_EQ(m->mDBRosters->AddPlayer(6, player), static_cast<int>(DB_OK));
    m->mDBTeams->CalcAllTeamsAttributes();
}

// Online play (a hand-linked match too) starts every console from the same
// tables: those of a fresh start from the disc, whatever the player made
// his own offline or inside a season; leaving gives his own back whole.
TEST_F(SaveModesTest, OnlinePlayStartsFromTheTablesOfAFreshStartAndGivesThePlayersOwnBack)
{
    // The store's first sides are set up before start-up rates the teams
    // from their line-ups: online play sets them up from the finished tables.
    manager->mDBGame->RandomizeTeams();
    const dbtest::tMatchTables fresh = dbtest::MatchTables(manager, 0);
    MakeTheLeagueHisOwn(manager);
    const dbtest::tMatchTables own = dbtest::MatchTables(manager, 0);
    ASSERT_NE(own.lines, fresh.lines);
    ASSERT_NE(own.players, fresh.players);

    manager->EnterOnlineMode();
    dbtest::ExpectSameMatchTables(dbtest::MatchTables(manager, 0), fresh);
    // What online play changes is its own.
    std::swap(manager->mDBLines->GetLine(2)->players[0], manager->mDBLines->GetLine(2)->players[1]);
    manager->mDBPlayers->GetPlayer(4)->speed[0] = 1;
    manager->mDBGame->SetTeamIndex(eAWAY, 9);
    manager->ExitOnlineMode();
    dbtest::ExpectSameMatchTables(dbtest::MatchTables(manager, 0), own);

    // Inside a season, with season copies of players and teams of its own.
    modes.StartSeason();
    tFEPlayer copy = NewPlayer(eCENTER, 50, "Copy");
    ASSERT_GE(manager->mDBPlayers->CreateSeasonPlayer(&copy), 0);
    tFEPlayer made = NewPlayer(eWING, 50, "Made");
    ASSERT_GE(manager->mDBPlayers->SeasonCreatePlayer(&made), 0);
    tFETeam t = *manager->mDBTeams->GetTeam(0);
    tFERoster roster = *manager->mDBRosters->GetRoster(0);
    tFELineup lineup = *manager->mDBLineups->GetLineup(0);
    auto stats = savetest::Zeroed<tFERosterStats>();
    manager->mDBTeams->LoadSeasonTeam(&t, &roster, stats.get(), &lineup);
    const dbtest::tMatchTables season = dbtest::MatchTables(manager, 0);
    manager->EnterOnlineMode();
    dbtest::ExpectSameMatchTables(dbtest::MatchTables(manager, 0), fresh);
    manager->ExitOnlineMode();
    dbtest::ExpectSameMatchTables(dbtest::MatchTables(manager, 0), season);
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
