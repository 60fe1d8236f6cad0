// The online interface on the real layers against the test service: the
// network up, a login with its player page, the rooms in display order, a
// room joined, its players listed, a game created and withdrawn, the
// logout and the network down, every step answered by its result code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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
#include "psx2/src/platmain/Overlay.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/HttpServer.h"

namespace {

using iface = cDunmarNetInterface;

const char kConsole[] = "127.0.43.1";
const char kService[] = "127.0.43.9";
const char kNatNeg2[] = "127.0.43.10";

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
        const std::string web = std::string(kService) + ":" + std::to_string(testservice::kWebPort);
        std::ofstream(settings) << "presence = " << kService << "\nsearch = " << kService << "\nchat = " << kService
                                << "\nstats = " << kService << "\nweb = " << web << "\nnatneg1 = " << kService
                                << "\nnatneg2 = " << kNatNeg2 << "\n";
        netHostForgetOnlineSettings();
        WriteDatabase(std::string("[Home]\nconnection = Flat\nkind = ethernet\naddress = ") + kConsole +
                      "\ndefault = yes\n");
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

    // Frames of the interface's task until a result is posted or 10 s
    // pass; the result, -1 for none.
    int Await(int* second = nullptr)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

    std::string settings;
    int savedOverlayState = 0;
    tEventManager* ownEvents = nullptr;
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

TEST_F(OnlineRoad, FromTheNetworkToARoomAndBack)
{
    servicetest::Service service(kService);
    testservice::Account alpha;
    std::string error;
    ASSERT_TRUE(testservice::AddAccount(service.dir.string(), "alpha", "alpha@krex2004ps2.com", "Secret42", &alpha,
                                        &error))
        << error;
    std::filesystem::create_directories(service.dir / "web");
    std::ofstream(service.dir / "web" / ("krex_viewplayer2.asp_" + std::to_string(alpha.profileid))) << PlayerPage();

    ASSERT_EQ(iface::EnumerateNetConfigs(0), 1);
    EXPECT_EQ(Await(), iface::ONLINE_NETCONFIGS_ENUMERATED);
    ASSERT_EQ(iface::m_uiNumConfigResults, 1u);
    iface::SelectNetConfig(0);
    ASSERT_EQ(iface::ConnectToISP(), 1);
    ASSERT_EQ(Await(), iface::ONLINE_NETWORK_UP);

    // A wrong password is refused by the account server.
    iface::ConnectUser("alpha", "Wrong");
    EXPECT_EQ(Await(), iface::ONLINE_LOGIN_FAILED);
    EXPECT_NE(iface::m_nLastUserError, 1);

    iface::ConnectUser("alpha", "Secret42");
    ASSERT_EQ(Await(), iface::ONLINE_LOGGED_IN) << service.Log("web.log");
    EXPECT_STREQ(iface::m_szLocalPlayerName, "alpha");
    ASSERT_NE(iface::m_pUser, nullptr);
    EXPECT_EQ(iface::m_LocalUser.m_uProfileId, static_cast<unsigned int>(alpha.profileid));
    EXPECT_STREQ(iface::m_LocalUser.m_szLobbyFilter, "#krex!*") << "read from the player page";
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_nNumWins, 6);
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);

    int count = -1;
    iface::EnumerateLobbyRooms(false);
    ASSERT_EQ(Await(), iface::ONLINE_ROOMS_ENUMERATED);
    iface::EnumerateLobbyRooms_Application();
    ASSERT_EQ(Await(&count), iface::ONLINE_ROOMS_ENUMERATED);
    ASSERT_EQ(count, 3);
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

}  // namespace
