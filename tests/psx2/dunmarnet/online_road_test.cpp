// The online interface on the real layers against the test service: the
// network up, a login with its player page, the rooms in display order, a
// room joined, its players listed, a game created and withdrawn, the
// logout and the network down, every step answered by its result code.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "host/ee/ee.h"
#include "host/net/NetHost.h"
#include "host/net/OnlineServiceDefaults.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/platmain/Overlay.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/HttpServer.h"

namespace {

using iface = cDunmarNetInterface;

const char kConsole[] = "127.0.43.1";
const char kOtherConsole[] = "127.0.43.2";
const char kService[] = "127.0.43.9";
const char kNatNeg2[] = "127.0.43.10";

// Frames of the interface's task until a result is posted or `seconds`
// pass; the result, -1 for none.
int Await(int* second = nullptr, int seconds = 10)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        iface::DunmarNetUpdate(nullptr, 0.0f, 0.0f);
        bTList<tEvent>& list = tEventManager::PostedEventList;
        for (tEvent* e = list.GetHead(); e != list.EndOfList(); e = e->GetNext()) {
            if (e->m_type != ET_FE_PS2ONLINE)
                continue;
            const int code = e->SubType;
            if (second)
                *second = e->SubType2;
            pEventManager->FlushEventQueue();
            return code;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// Asks for the rooms, then for the application's, and waits for each
// answer; the number of rooms, -1 when either answer failed to come.
int EnumerateRooms()
{
    iface::EnumerateLobbyRooms(false);
    if (Await() != iface::ONLINE_ROOMS_ENUMERATED)
        return -1;
    iface::EnumerateLobbyRooms_Application();
    int count = -1;
    if (Await(&count) != iface::ONLINE_ROOMS_ENUMERATED)
        return -1;
    return count;
}

class OnlineRoad : public NetRuntimeTest {
protected:
    void SetUp() override
    {
        NetRuntimeTest::SetUp();
        servicetest::InstallHeapHooks();
        if (!pEventManager)
            ownEvents = new tEventManager;
        pEventManager->FlushEventQueue();
        settings = std::string(eeUserDirectory()) + "/online.cfg";
        const std::string web = std::string(serviceAddress) + ":" + std::to_string(testservice::kWebPort);
        std::ofstream(settings) << "presence = " << serviceAddress << "\nsearch = " << serviceAddress
                                << "\nchat = " << serviceAddress << "\nstats = " << serviceAddress << "\nweb = " << web
                                << "\nnatneg1 = " << serviceAddress << "\nnatneg2 = " << natNeg2Address << "\n";
        netHostForgetOnlineSettings();
        WriteDatabase(std::string("[Home]\nconnection = Flat\nkind = ethernet\naddress = ") + consoleAddress +
                      "\ndefault = yes\n[Away]\nconnection = Flat\nkind = ethernet\naddress = " + kOtherConsole +
                      "\n");
        savedOverlayState = NetOverlayState;
        NetOverlayState = 2;
        cNetRuntime::Initialize();
        cSession::m_pDescription->SetApplicationTitle("krex2004ps2");
        cSession::m_pDescription->SetApplicationSecretKey(onlinedefaults::kSecretKey);
        cSession::m_pDescription->m_uiApplicationVersionNumber = 1002;
        cSession::m_pDescription->m_uiApplicationProductID = 765;
        iface::Startup();
    }
    void TearDown() override
    {
        iface::Shutdown();
        cUser::Disconnect();
        cUser::SetErrorHandlerMethod(nullptr, nullptr);
        iface::m_pUser = nullptr;
        iface::m_LocalUser.Clear();
        iface::m_uNumRooms = 0;
        iface::m_nCurrentRoomId = -1;
        NNFreeNegotiateList();
        std::filesystem::remove(settings);
        netHostForgetOnlineSettings();
        NetOverlayState = savedOverlayState;
        pEventManager->FlushEventQueue();
        NetRuntimeTest::TearDown();
        delete ownEvents;
    }

    std::string settings;
    int savedOverlayState = 0;
    tEventManager* ownEvents = nullptr;
    // Where this console and the service are; a test of its own may move
    // them before SetUp.
    const char* consoleAddress = kConsole;
    const char* serviceAddress = kService;
    const char* natNeg2Address = kNatNeg2;
};

// A player page: lobby filter (field 4) and tier (field 8), all-time wins
// and losses (fields 11-12), then zeros to the 43rd field.
std::string PlayerPage()
{
    std::vector<std::string> fields(43, "0");
    fields[0] = "alpha";
    fields[3] = "#krex!*";
    fields[5] = "#krex!*";
    fields[7] = "Gold";
    fields[10] = "6";
    fields[11] = "2";
    std::string page;
    for (size_t i = 0; i < fields.size(); ++i)
        page += (i ? "," : "") + fields[i];
    return page;
}

// Alpha's account and player page on the service, and the network up with
// the card's first configuration ("Home").
void AlphaOnTheNetwork(const servicetest::Service& service, testservice::Account* alpha)
{
    std::string error;
    ASSERT_TRUE(testservice::AddAccount(service.dir.string(), "alpha", "alpha@krex2004ps2.com", "Secret42", alpha,
                                        &error))
        << error;
    std::filesystem::create_directories(service.dir / "web");
    std::ofstream(service.dir / "web" / ("krex_viewplayer2.asp_" + std::to_string(alpha->profileid))) << PlayerPage();

    ASSERT_EQ(iface::EnumerateNetConfigs(0), 1);
    EXPECT_EQ(Await(), iface::ONLINE_NETCONFIGS_ENUMERATED);
    ASSERT_EQ(iface::m_uiNumConfigResults, 2u);
    ASSERT_STREQ(iface::m_netConfig[0].m_szCombinationName, "Home");
    iface::SelectNetConfig(0);
    ASSERT_EQ(iface::ConnectToISP(), 1);
    ASSERT_EQ(Await(), iface::ONLINE_NETWORK_UP);
}

TEST_F(OnlineRoad, FromTheNetworkToARoomAndBack)
{
    servicetest::Service service(kService);
    testservice::Account alpha;
    ASSERT_NO_FATAL_FAILURE(AlphaOnTheNetwork(service, &alpha));

    // A wrong password is refused by the account server.
    iface::ConnectUser("alpha", "Wrong");
    EXPECT_EQ(Await(), iface::ONLINE_LOGIN_FAILED);
    EXPECT_NE(iface::m_nLastUserError, 1);

    EXPECT_NE(iface::m_pUser, nullptr) << "the refused user stays readable";
    // The next attempt replaces the refused user: nothing points at it.
    iface::ConnectUser("alpha", "Secret42");
    EXPECT_EQ(iface::m_pUser, nullptr);
    EXPECT_EQ(iface::m_LocalUser.m_pUser, nullptr);
    ASSERT_EQ(Await(), iface::ONLINE_LOGGED_IN) << service.Log("web.log");
    EXPECT_STREQ(iface::m_szLocalPlayerName, "alpha");
    ASSERT_NE(iface::m_pUser, nullptr);
    EXPECT_EQ(iface::m_LocalUser.m_uProfileId, static_cast<unsigned int>(alpha.profileid));
    EXPECT_STREQ(iface::m_LocalUser.m_szLobbyFilter, "#krex!*") << "read from the player page";
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_nNumWins, 6);
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);

    ASSERT_EQ(EnumerateRooms(), 3);
    EXPECT_STREQ(iface::GetLobbyRoomName(0), "Beginners");
    EXPECT_STREQ(iface::GetLobbyRoomName(1), "Open3");
    EXPECT_STREQ(iface::GetLobbyRoomName(2), "Open12");

    iface::JoinLobbyRoom(iface::GetLobbyRoomName(1));
    ASSERT_EQ(Await(), iface::ONLINE_ROOM_JOINED);
    EXPECT_EQ(iface::m_nCurrentRoomId, 1);
    iface::EnumeratePlayers();
    ASSERT_EQ(Await(), iface::ONLINE_PLAYERS_LISTED);
    EXPECT_EQ(iface::m_nNumPlayersInRoom, 0u) << "alone in the room: the local player is not listed";

    iface::CreateGame();
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_CREATING_GAME);
    for (int frame = 0; frame < 20; ++frame)
        iface::DunmarNetUpdate(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_CREATING_GAME) << "the game waits for requests";
    EXPECT_EQ(iface::CancelCreatedGame(), 1);

    iface::LeaveLobbyRoom();
    ASSERT_EQ(Await(), iface::ONLINE_ROOM_LEFT);
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);
    iface::DisconnectUser();
    ASSERT_EQ(Await(), iface::ONLINE_LOGGED_OUT);
    EXPECT_EQ(cUser::GetLocalUser(), nullptr);
    ASSERT_EQ(iface::DisconnectFromISP(), 1);
    ASSERT_EQ(Await(), iface::ONLINE_NETWORK_DOWN);
}

// One console's road into a room, as its player: the network with the
// named configuration, the login, the rooms, the room. 0 when it is in the
// room, else the number of the step that failed.
int EnterRoom(const char* config, const char* name, const char* room)
{
    if (iface::EnumerateNetConfigs(0) != 1 || Await() != iface::ONLINE_NETCONFIGS_ENUMERATED)
        return 1;
    for (unsigned int i = 0; i < iface::m_uiNumConfigResults; ++i)
        if (std::string(iface::m_netConfig[i].m_szCombinationName) == config)
            iface::SelectNetConfig(i);
    if (iface::ConnectToISP() != 1 || Await() != iface::ONLINE_NETWORK_UP)
        return 2;
    iface::ConnectUser(name, "Secret42");
    if (Await() != iface::ONLINE_LOGGED_IN)
        return 3;
    if (EnumerateRooms() < 0)
        return 4;
    iface::JoinLobbyRoom(room);
    return Await() == iface::ONLINE_ROOM_JOINED ? 0 : 6;
}

// The room's list, asked for until the other player is in it (and, when
// `hosting`, offers a game).
bool AwaitPlayer(const char* name, bool hosting)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        iface::EnumeratePlayers();
        if (Await() != iface::ONLINE_PLAYERS_LISTED)
            return false;
        for (unsigned int i = 0; i < iface::m_nNumPlayersInRoom; ++i) {
            const cAppUser& player = iface::m_PlayersInRoom[i];
            if (player.GetName() && std::string(player.GetName()) == name && (!hosting || player.m_bHasGame))
                return true;
        }
        for (int frame = 0; frame < 25; ++frame) {
            iface::DunmarNetUpdate(nullptr, 0.0f, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return false;
}

// What the hosting console tells the test.
struct HostReport {
    int step = -1;  // 0: it played its part to the match link
    int joinRequest = -1;
    int linked = -1;
    int isHost = -1;
    int stillLinked = -1;  // after the game-over whistle
    char joiner[32] = {};
};

// The game-over whistle as the match blows it.
void GameOverWhistle()
{
    tEvent whistle{};
    whistle.m_type = ET_WHISTLE_BLOWN;
    whistle.SubType = FR_GAME_OVER;
    iface::EventHandler(&whistle);
}

// Bravo: creates a game, takes the request that comes, links the match.
[[noreturn]] void Host(int go, int out)
{
    pollfd p{go, POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 10000) != 1 || read(go, &byte, 1) != 1)
        _exit(90);
    HostReport report;
    report.step = EnterRoom("Away", "bravo", "Open3");
    if (report.step == 0 && !AwaitPlayer("alpha", false))
        report.step = 7;
    if (report.step == 0) {
        iface::CreateGame();
        report.joinRequest = Await(nullptr, 20);
        if (iface::m_Joiner.GetName())
            std::snprintf(report.joiner, sizeof report.joiner, "%s", iface::m_Joiner.GetName());
        if (report.joinRequest == iface::ONLINE_JOINREQ_RECEIVED) {
            iface::AcceptJoinRequest();
            report.linked = Await(nullptr, 30);
            report.isHost = iface::m_bIsHost;
            // The host, at home, reports the start and, at the whistle,
            // its 3-1 win.
            static tGameData game{};
            game.score[0] = 3;
            game.score[1] = 1;
            pGameData = &game;
            iface::SendGameStart(0);
            GameOverWhistle();
            report.stillLinked = cNetPadManager::m_bConnected;
        }
    }
    if (write(out, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        _exit(91);
    // The other console's exchange starts after ours.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until)
        iface::DunmarNetUpdate(nullptr, 0.0f, 0.0f);
    _exit(0);
}

TEST_F(OnlineRoad, AJoinRequestBetweenTwoConsolesLinksTheirMatch)
{
    int goPipe[2], outPipe[2];
    ASSERT_EQ(pipe(goPipe), 0);
    ASSERT_EQ(pipe(outPipe), 0);
    // Bravo forks before the service's threads start and waits for the word.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(goPipe[1]);
        close(outPipe[0]);
        Host(goPipe[0], outPipe[1]);
    }
    close(goPipe[0]);
    close(outPipe[1]);
    struct Reaper {
        pid_t pid;
        int go, out;
        ~Reaper()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(go);
            close(out);
        }
    } reaper{child, goPipe[1], outPipe[0]};

    servicetest::Service service(kService);
    std::filesystem::create_directories(service.dir / "web");
    for (const char* nick : {"alpha", "bravo"}) {
        testservice::Account account;
        std::string error;
        ASSERT_TRUE(testservice::AddAccount(service.dir.string(), nick, std::string(nick) + "@krex2004ps2.com",
                                            "Secret42", &account, &error))
            << error;
        std::ofstream(service.dir / "web" / ("krex_viewplayer2.asp_" + std::to_string(account.profileid)))
            << PlayerPage();
    }
    ASSERT_EQ(write(reaper.go, "g", 1), 1);

    ASSERT_EQ(EnterRoom("Home", "alpha", "Open3"), 0);
    ASSERT_TRUE(AwaitPlayer("bravo", true)) << "bravo offers a game";
    ASSERT_EQ(iface::SendPlayerJoinRequest("bravo"), 1);
    EXPECT_STREQ(iface::m_szJoinTargetName, "bravo");
    EXPECT_EQ(Await(nullptr, 20), iface::ONLINE_JOINREQ_ACCEPTED);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_WAITING_LOBBY_MATCH_START);
    EXPECT_EQ(Await(nullptr, 30), iface::ONLINE_MATCH_LINKED);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_GAME_RUNNING_NETWORKED);
    EXPECT_FALSE(iface::m_bIsHost) << "the console that asked does not host";
    EXPECT_EQ(cSession::m_role, cSession::kRoleMaster);
    EXPECT_EQ(iface::m_pUsersInRoom, nullptr) << "the lobby made way for the match";

    HostReport report;
    pollfd p{reaper.out, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < until) {
        if (poll(&p, 1, 1) == 1)
            got = read(reaper.out, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        else
            iface::DunmarNetUpdate(nullptr, 0.0f, 0.0f);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(report.step, 0);
    EXPECT_EQ(report.joinRequest, iface::ONLINE_JOINREQ_RECEIVED);
    EXPECT_STREQ(report.joiner, "alpha");
    EXPECT_EQ(report.linked, iface::ONLINE_MATCH_LINKED);
    EXPECT_EQ(report.isHost, 1) << "the console that created the game hosts";

    EXPECT_EQ(report.stillLinked, 0) << "the whistle ends the link";
    std::string stats;
    servicetest::PumpUntil([&] { return (stats = service.Log("stats")).find("gamestart\\0") != std::string::npos; },
                           [] {});
    const size_t start = stats.find("\\gamestart\\1");
    const size_t result = stats.find("\\gamestart\\0");
    ASSERT_NE(start, std::string::npos) << stats;
    ASSERT_NE(result, std::string::npos) << stats;
    EXPECT_LT(start, result);
    for (const char* expected : {"\\name_0\\bravo", "\\name_1\\alpha", "\\goals_0\\3", "\\goals_1\\1"})
        EXPECT_NE(stats.find(expected), std::string::npos) << expected << " in " << stats;

    // This console hears the whistle too: it records the match and ends its
    // side of the link.
    GameOverWhistle();
    EXPECT_FALSE(cNetPadManager::m_bConnected);

    // Back from the match: the lobby again, by a login with the name and
    // password of the last one.
    iface::AbortMatch();
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_USER_CONNECTING);
    ASSERT_NE(iface::m_pUsersInRoom, nullptr);
    EXPECT_EQ(Await(), iface::ONLINE_LOGGED_IN);
    EXPECT_STREQ(iface::m_szLocalPlayerName, "alpha");
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);
    iface::EnumerateLobbyRooms(false);
    EXPECT_EQ(Await(), iface::ONLINE_ROOMS_ENUMERATED);
}

}  // namespace

namespace {

// A match linked by hand on the network configuration screen: the lobby
// taken down at its start, no AbortMatch at its end. The player then logs
// on from the screen it returns to, and finds the lobby's rooms.
class OnlineRoadAfterALinkedMatch : public OnlineRoad {
protected:
    OnlineRoadAfterALinkedMatch()
    {
        consoleAddress = "127.0.73.1";
        serviceAddress = "127.0.73.9";
        natNeg2Address = "127.0.73.10";
    }
};

TEST_F(OnlineRoadAfterALinkedMatch, LoggingOnListsTheRoomsAgain)
{
    servicetest::Service service(serviceAddress);
    testservice::Account alpha;
    ASSERT_NO_FATAL_FAILURE(AlphaOnTheNetwork(service, &alpha));

    // The link's match starts and ends; the network stays up, and the
    // screen the player returns to asks for it again.
    iface::StartMatch();
    ASSERT_EQ(iface::m_pLobbyRoomDescription, nullptr);
    cNetPadManager::Shutdown();
    pEventManager->FlushEventQueue();
    ASSERT_EQ(iface::ConnectToISP(), 1);
    ASSERT_EQ(Await(), iface::ONLINE_NETWORK_UP);

    iface::ConnectUser("alpha", "Secret42");
    ASSERT_EQ(Await(), iface::ONLINE_LOGGED_IN) << service.Log("web.log");
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);
    ASSERT_EQ(EnumerateRooms(), 3);
    EXPECT_STREQ(iface::GetLobbyRoomName(0), "Beginners");
    iface::JoinLobbyRoom(iface::GetLobbyRoomName(0));
    EXPECT_EQ(Await(), iface::ONLINE_ROOM_JOINED);

    iface::DisconnectUser();
    EXPECT_EQ(Await(), iface::ONLINE_LOGGED_OUT);
    ASSERT_EQ(iface::DisconnectFromISP(), 1);
    EXPECT_EQ(Await(), iface::ONLINE_NETWORK_DOWN);
}

}  // namespace
