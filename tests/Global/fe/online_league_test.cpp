// Online play's own league on the real screens: logging in on LOG ON puts
// the player's league, line-ups, settings and profiles aside for the disc's
// league and default settings; logging off from the hub, or leaving the
// lobby that follows an online match, gives the offline ones back as they
// were, whatever was changed online.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Global/src/db/DBCustomTeams.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "Global/src/fe/overlay/PKLinkMatch.h"
#include "Global/src/fe/overlay/PKOnlineLogon.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/platmain/Overlay.h"
#include "tests/Global/fe/online_results.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/common/DBMatchTables.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

using Net = cDunmarNetInterface;

template <class T>
std::vector<uint8_t> BytesOf(const T* p, size_t count)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + sizeof(T) * count);
}

// What the player keeps offline, as bytes: the league and settings, and
// every table a match is set up from (players, teams, lines, the sides last
// chosen with their jerseys and arena).
struct tLeague {
    std::vector<uint8_t> rosters, lineups, users, settings;
    int userCount = 0;
    dbtest::tMatchTables match;
};

// The online screens over a database of the test disc's league.
class OnlineLeague : public onlinetest::OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;
        database = new cDBManager;
        kit = std::make_unique<onlinetest::KitAllocation>();
        Net::m_nLastUserError = 1;
        savedRuntime = cNetRuntime::m_uiState;
        // The network's overlay counts as loaded.
        savedOverlayState = NetOverlayState;
        NetOverlayState = 2;
    }
    void TearDown() override
    {
        cUser::Disconnect();
        pk->FreeAllPackages();
        Net::Shutdown();
        Net::m_pUser = nullptr;
        Net::m_nLastUserError = 1;
        cNetRuntime::m_uiState = savedRuntime;
        NetOverlayState = savedOverlayState;
        manager.mFEArea = eFE_ARCADE;
        DeleteDBManagerForTest(database);
        OnlineScreenTest::TearDown();
        kit.reset();
    }

    tLeague League() const
    {
        tLeague l;
        l.rosters = BytesOf(database->mDBRosters->mRosterDB, static_cast<size_t>(database->mDBRosters->GetTableSize()));
        l.lineups = BytesOf(database->mDBLineups->mLineupDB, database->mDBLineups->GetTableSize());
        l.users = BytesOf(database->mDBUsers->mUserDB, cDBUsers::MAX_USERS);
        l.userCount = database->mDBUsers->GetUserCount();
        l.settings = BytesOf(database->mDBGame->GetGameSettings(), 1);
        l.match = dbtest::MatchTables(database, manager.mArenaIndex);
        return l;
    }
    static void ExpectSame(const tLeague& a, const tLeague& b)
    {
        EXPECT_EQ(a.rosters, b.rosters);
        EXPECT_EQ(a.lineups, b.lineups);
        EXPECT_EQ(a.users, b.users);
        EXPECT_EQ(a.userCount, b.userCount);
        EXPECT_EQ(a.settings, b.settings);
        dbtest::ExpectSameMatchTables(a.match, b.match);
    }
    // What else a player makes his own offline: a player edited and one
    // created, a team of his own built, a team's starting line changed, an
    // arena given to a team, and the sides and jerseys of his last match.
    void Customise()
    {
        cDBRosters* rosters = database->mDBRosters;
        cDBPlayers* players = database->mDBPlayers;
        tFEPlayer* edited = players->GetPlayer(rosters->GetRoster(3)->players[4]);
        ASSERT_NE(edited, nullptr);
        edited->speed[0] = static_cast<uint8_t>(edited->speed[0] + 7);
        cDBPlayers::CalcOverall(edited);
        tFEPlayer created = *edited;
        ASSERT_GE(players->CreatePlayer(&created, false), 0);
        ASSERT_EQ(AutoBuildTeamFromExisting("Mine", 5, eATS_OFFENSIVE), static_cast<int>(DB_OK));
        tFELine* line = database->mDBLines->GetLine(8);
        ASSERT_NE(line, nullptr);
        std::swap(line->players[0], line->players[2]);
        std::swap(line->players[3], line->players[4]);
        database->mDBTeams->GetTeam(12)->stadiumIndex = 40;
        cDBGame* game = database->mDBGame;
        game->SetTeamIndex(eHOME, 12);
        game->SetTeamIndex(eAWAY, database->mDBTeams->mDefaultTeamCount);  // his own team
        game->BackupExhibitionTeams();
        game->mJerseys[eHOME] = 3;
        game->mJerseys[eAWAY] = 2;
    }
    // A trade, a goalie put in, a profile and two settings: what a player
    // changes, offline (n 0) or online (n 1).
    void Change(int n)
    {
        tFERoster* roster = database->mDBRosters->GetRoster(static_cast<unsigned>(4 + n));
        std::swap(roster->players[2], roster->players[5]);
        database->mDBLineups->GetLineup(static_cast<unsigned>(6 + n))->goalie = roster->players[1];
        database->mDBUsers->CreateUser(n == 0 ? "ann" : "zed");
        database->mDBGame->GetGameSettings()->periodLength = static_cast<uint8_t>(9 - n);
        database->mDBGame->GetGameSettings()->musicVolume = static_cast<uint8_t>(40 + n);
    }
    // LOG ON with an account, answered as logged in: the hub is up.
    void LogIn()
    {
        ASSERT_NE(Open("online_logon.fng"), nullptr);
        auto* logon = dynamic_cast<cPKOnlineLogon*>(pk->FindPackage("online_logon.fng"));
        ASSERT_NE(logon, nullptr);
        for (char c : std::string("alpha\tPw-9x!\n"))
            cPKOnlineLogon::TypeCharacter(logon, c);
        ASSERT_TRUE(logon->mbAwaiting);
        Result(Net::ONLINE_LOGGED_IN);
        ASSERT_NE(Active("online_central.fng"), nullptr);
    }

    cDBManager* database = nullptr;
    std::unique_ptr<onlinetest::KitAllocation> kit;
    unsigned int savedRuntime = 0;
    int savedOverlayState = 0;
    cUser local;
};

TEST_F(OnlineLeague, LoggingInPlaysTheDiscsLeagueAndLoggingOffGivesThePlayersOwnBack)
{
    Change(0);
    const tLeague offline = League();
    LogIn();
    EXPECT_EQ(database->mOnlineBackupCount, 1u);
    EXPECT_EQ(database->mDBUsers->GetUserCount(), 0) << "no profiles online";
    EXPECT_NE(League().rosters, offline.rosters) << "the league of the disc";
    EXPECT_NE(database->mDBGame->GetGameSettings()->periodLength, 9) << "default settings";
    Change(1);

    // Back on the hub with nobody logged in leaves at once, and so does
    // online play's league.
    Press(FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("online_central.fng"), nullptr);
    EXPECT_NE(Active("online_logon.fng"), nullptr);
    EXPECT_EQ(database->mOnlineBackupCount, 0u);
    ExpectSame(League(), offline);

    // Logged in again, the hub's LOG OFF waits for the service's answer.
    LogIn();
    EXPECT_EQ(database->mOnlineBackupCount, 1u) << "one level, however often the player logs in";
    Change(1);
    Net::m_pUser = &local;
    for (int i = 0; i < 4; ++i)
        Press(FE_DOWN);
    Press(FE_ACCEPT);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_DISCONNECTING);
    EXPECT_EQ(database->mOnlineBackupCount, 1u) << "still online until logged off";
    Result(Net::ONLINE_LOGGED_OUT);
    EXPECT_EQ(Active("online_central.fng"), nullptr);
    EXPECT_EQ(database->mOnlineBackupCount, 0u);
    ExpectSame(League(), offline);
}

// After an online match the lobby is opened on its own and logs in again;
// left from its rooms, it logs off, ends online play and opens the main
// menu, the player's own league and settings back.
TEST_F(OnlineLeague, TheLobbyAfterAnOnlineMatchLeadsOutOfOnlinePlayWithTheOfflineLeagueBack)
{
    Change(0);
    const tLeague offline = League();
    database->EnterOnlineMode();  // as LOG ON did before the match
    Change(1);
    manager.mFEArea = eFE_ONLINE_EXHIBITION;
    Net::Startup();
    ASSERT_TRUE(Net::m_bRunning);

    ASSERT_NE(Open("online_lobby.fng"), nullptr);
    auto* lobby = dynamic_cast<cPKOnlineLobby*>(pk->FindPackage("online_lobby.fng"));
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->mbAfterMatch);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kLoggingIn);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_USER_CONNECTING);
    Press(FE_BACK);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kLoggingIn) << "back waits for the log-in";
    pEventManager->FlushEventQueue();
    Result(Net::ONLINE_LOGGED_IN);
    Result(Net::ONLINE_ROOMS_ENUMERATED);
    Result(Net::ONLINE_ROOMS_ENUMERATED);
    ASSERT_EQ(lobby->mStep, cPKOnlineLobby::kRooms);

    Net::m_pUser = &local;
    Press(FE_BACK);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kLoggingOff);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_DISCONNECTING);
    Press(FE_ACCEPT);
    Press(FE_BACK);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kLoggingOff) << "presses wait for the log-off";
    EXPECT_EQ(database->mOnlineBackupCount, 1u);
    pEventManager->FlushEventQueue();
    Result(Net::ONLINE_LOGGED_OUT);
    Tick(1.0f / 60);
    EXPECT_FALSE(Net::m_bRunning) << "online play is over";
    EXPECT_EQ(Active("online_lobby.fng"), nullptr);
    EXPECT_NE(Active("main_menu.fng"), nullptr);
    EXPECT_EQ(manager.mFEArea, eFE_ARCADE);
    EXPECT_EQ(database->mOnlineBackupCount, 0u);
    ExpectSame(League(), offline);
}

// Two consoles keeping leagues of their own (each player traded, edited
// and made a profile his own way; one also edited and created players,
// built a team, changed a starting line and last played other sides) link
// from one league, the disc's, on default settings: every table the match
// is set up from is the same on both. Each gets its own back whole when it leaves online
// play through the network screen, whatever the linked match changed.
TEST_F(OnlineLeague, TwoConsolesWithLeaguesOfTheirOwnLinkFromOneAndEachGetsItsOwnBack)
{
    tLeague own[2], linked[2];
    for (int console = 0; console < 2; ++console) {
        tFERoster* roster = database->mDBRosters->GetRoster(static_cast<unsigned>(10 + console));
        std::swap(roster->players[3], roster->players[7]);
        Change(console);
        if (console == 1)
            Customise();
        own[console] = League();

        // The network is up, as LINK MATCH finds it.
        Net::m_bRunning = 1;
        cNetRuntime::m_uiState = cNetRuntime::kStateRunning;
        cNetRuntime::m_lastError = 1;
        ASSERT_NE(Open("online_netconfig.fng"), nullptr);
        Result(Net::ONLINE_NETWORK_UP);
        EXPECT_EQ(database->mOnlineBackupCount, 0u) << "the network alone keeps the player's league";
        Press(FE_ACCEPT);
        Tick(1.0f / 60);
        ASSERT_NE(Active("link_match.fng"), nullptr);
        EXPECT_EQ(database->mOnlineBackupCount, 1u);
        linked[console] = League();
        EXPECT_EQ(database->mDBUsers->GetUserCount(), 0) << "no profiles online";

        // What the match and its records change is online play's.
        std::swap(database->mDBRosters->GetRoster(2)->players[4], database->mDBRosters->GetRoster(2)->players[6]);
        database->mDBGame->GetGameSettings()->speed = 2;
        std::swap(database->mDBLines->GetLine(2)->players[0], database->mDBLines->GetLine(2)->players[1]);
        database->mDBGame->SetTeamIndex(eAWAY, 9);
        // Back from the link screen, then from the network screen.
        for (int press = 0; press < 4 && (Active("link_match.fng") || Active("online_netconfig.fng")); ++press) {
            Press(FE_BACK);
            Tick(1.0f / 60);
        }
        EXPECT_EQ(Active("online_netconfig.fng"), nullptr);
        EXPECT_EQ(database->mOnlineBackupCount, 0u);
        ExpectSame(League(), own[console]);
    }
    EXPECT_NE(own[0].rosters, own[1].rosters);
    EXPECT_NE(linked[0].rosters, own[0].rosters);
    // Online the profile table is empty: what its slots held before is
    // nobody's.
    EXPECT_EQ(linked[0].rosters, linked[1].rosters);
    EXPECT_EQ(linked[0].lineups, linked[1].lineups);
    EXPECT_EQ(linked[0].settings, linked[1].settings);
    EXPECT_EQ(linked[1].userCount, 0);
    // The tables the match is set up from are the disc's on both, and the
    // custom player's own are not.
    dbtest::ExpectSameMatchTables(linked[0].match, linked[1].match);
    EXPECT_NE(own[1].match.players, linked[1].match.players);
    EXPECT_NE(own[1].match.lines, linked[1].match.lines);
}

// Online play's league comes with default settings, but the match rules
// the inviting player chose before he linked are the ones both consoles
// play; his own come back whole after.
TEST_F(OnlineLeague, TheLinkOffersTheMatchRulesTheInvitingPlayerChose)
{
    tGameSettings* live = database->mDBGame->GetGameSettings();
    live->periodLength = 4;
    live->speed = 2;
    const tLeague own = League();
    ASSERT_NE(Open("link_match.fng"), nullptr);
    ASSERT_EQ(database->mOnlineBackupCount, 1u);
    ASSERT_NE(live->periodLength, 4) << "online play's defaults";

    cProtocol::Initialize();
    cReliableUDP::Initialize();
    cSession::Initialize();
    cHostURL peer;
    peer.SetURL("netruntime://10.0.0.2:3658");
    ASSERT_EQ(cSession::CreateSession("LobbySession", ""), 1);
    ASSERT_EQ(cSession::AddHost(peer), 1);
    EXPECT_EQ(cPKLinkMatch::OfferOwnSettings(cSession::GetPeerHost()), 1);
    EXPECT_EQ(live->periodLength, 4);
    EXPECT_EQ(live->speed, 2);
    cSession::Destroy();
    cReliableUDP::Destroy();
    cProtocol::Destroy();

    pk->FreeAllPackages();
    onlineplay::End();
    EXPECT_EQ(database->mOnlineBackupCount, 0u);
    ExpectSame(League(), own);
}

}  // namespace
