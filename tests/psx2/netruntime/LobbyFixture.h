// What the lobby's tests share: one console (the runtime's protocol,
// transport and session on an interface of its own, and the lobby) against
// the test service, and a bare peer object playing the other player of the
// room by hand. Addresses: the service on 127.0.40.1 (its second NAT
// negotiation server on 127.0.40.2), consoles from 127.0.40.11 up.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/net/NetHost.h"
#include "host/net/OnlineServiceDefaults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peer.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/NatNegServer.h"

namespace lobbytest {

constexpr char kServiceAddress[] = "127.0.40.1";
constexpr char kNatNeg2Address[] = "127.0.40.2";
constexpr char kTitle[] = "krex2004ps2";
constexpr unsigned int kRooms = 15;
constexpr unsigned int kPlayers = 300;

inline std::string NickOf(const std::string& name) { return "\\n\\" + name + "\\r\\0"; }

// Brings this process's console up: interface, protocol, transport on
// `port`, session, and the lobby started against the service at `service`
// (its second negotiation server at the next address).
inline bool BringConsole(const char* address, unsigned short port, const char* service = kServiceAddress)
{
    netHostReset();
    netHostStartInterfaceForTests(address);
    cPlatform::m_localAddr = netHostInterfaceAddress();
    cHost::m_fcnConfigurationMethod = nullptr;
    cSession::m_ui16PortNum = port;
    if (cProtocol::Initialize() != 1 || cReliableUDP::Initialize() != 1)
        return false;
    cSession::Initialize();
    cProtocol::Startup();
    if (!cProtocol::m_pTransport || cProtocol::m_pTransport->GetState() != cTransport::kStateInService)
        return false;
    cSession::m_pDescription->SetApplicationTitle(kTitle);
    cSession::m_pDescription->SetApplicationSecretKey(onlinedefaults::kSecretKey);
    const std::string second = testservice::NextAddress(service);
    NNSetServerNames(service, second.c_str());
    cLobby::Initialize();
    if (cLobby::Startup() != 1)
        return false;
    peerSetChatServer(static_cast<PEER>(cLobby::m_pPeer), service);
    return true;
}

inline void DropConsole()
{
    cLobby::Destroy();
    NNFreeNegotiateList();
    NNSetServerNames(nullptr, nullptr);
    cSession::Destroy();
    cReliableUDP::Destroy();
    cProtocol::Destroy();
    cSession::m_ui16PortNum = cSession::kDefaultPort;
    netHostReset();
}

// One turn of the console's frame, as the runtime runs it.
inline void Frame()
{
    cProtocol::DoWork();
    cSession::DoWork();
    cLobby::DoWork();
}

// Frames of this console until `done` or the time is up.
inline bool RunFrames(const std::function<bool()>& done, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        Frame();
        usleep(1000);
    }
    return true;
}

// The room lines this console heard, "name: text".
inline std::vector<std::string>& HeardLines()
{
    static std::vector<std::string> heard;
    return heard;
}

// One console of its own process in the room "Open3", the other player
// listed there with his "b_" attribute, his greeting heard. 0 on success,
// else the step that failed.
inline int EnterRoom(const char* address, unsigned short port, const char* name, const char* other, cUser* local,
                     cLobbyRoomDescription* rooms, cUser* players, const char* service = kServiceAddress)
{
    if (!BringConsole(address, port, service))
        return 2;
    // Heard from the start: the other may greet as soon as it sees this
    // console in the room, before this one has seen it there.
    cLobby::SetUplinkRoomMessageMethod(
        [](const char* who, const char* text) { HeardLines().push_back(std::string(who) + ": " + text); });
    cLobby::SetRoomListMemory(kRooms, rooms);
    cLobby::SetPlayerListMemory(kPlayers, players);
    local->m_profile.SetName(name);
    local->SetPublicAttribute("b_hasgame", "1");
    if (cLobby::BeginLocalPlayerConnect(local) != 1 ||
        !RunFrames([] { return cLobby::m_state != kLobbyPlayerConnectionInProgress; }, 5) ||
        cLobby::m_state != kLobbyPlayerConnected)
        return 3;
    if (cLobby::BeginRoomEnumerate("#krex!*") != 1 || !RunFrames([] { return cLobby::GetRoomEnumerateResultsStatus(); }, 5))
        return 4;
    cLobbyRoomDescription* room = cLobby::GetRoom("Open3");
    if (!room || cLobby::BeginRoomJoin(room) != 1 ||
        !RunFrames([] { return cLobby::m_state != kLobbyRoomJoinPending; }, 5) ||
        cLobby::m_state != kLobbyRoomWaitingPlayerMatch)
        return 5;
    // The other player's "b_" attribute has arrived with him.
    if (!RunFrames(
            [other] {
                char value[cUser::kAttributeSize] = {};
                const cUser* p = cLobby::GetPlayer(other);
                return p && p->GetPublicAttribute("b_hasgame", value) && std::string(value) == "1";
            },
            10))
        return 6;
    // Each greets the room and hears the other.
    const std::string greeting = std::string("hello from ") + name;
    cLobby::SendRoomMessage(greeting.c_str());
    // Out before the wait below, which ends at once when the other's
    // greeting came first: the peer lobby sends what is queued only when it
    // runs, and the caller may stop running this console after the wait.
    Frame();
    const std::string expected = std::string(other) + ": hello from " + other;
    if (!RunFrames(
            [&] {
                const std::vector<std::string>& heard = HeardLines();
                return std::find(heard.begin(), heard.end(), expected) != heard.end();
            },
            10))
        return 8;
    return 0;
}

// The other player: a bare peer object whose every UTM and room message
// the test reads.
struct Player {
    struct UTM {
        std::string nick, command, parameters;
    };
    std::string name;
    std::string nick;
    PEER peer = nullptr;
    PEERCallbacks callbacks{};
    bool connected = false;
    bool joined = false;
    PEERJoinResult joinResult = PEERJoinFailed;
    std::vector<UTM> utms;
    std::vector<std::string> roomMessages;

    explicit Player(const std::string& playerName, const std::string& playerNick = "")
        : name(playerName), nick(playerNick.empty() ? NickOf(playerName) : playerNick)
    {
        callbacks.playerUTM = [](PEER, const char* from, const char* command, const char* parameters, PEERBool,
                                 void* param) {
            static_cast<Player*>(param)->utms.push_back({from ? from : "", command ? command : "",
                                                        parameters ? parameters : ""});
        };
        callbacks.roomMessage = [](PEER, RoomType, const char* from, const char* message, MessageType, void* param) {
            static_cast<Player*>(param)->roomMessages.push_back(std::string(from ? from : "") + ": " +
                                                                (message ? message : ""));
        };
        callbacks.param = this;
        peer = peerInitialize(&callbacks);
        peerSetChatServer(peer, kServiceAddress);
        PEERBool pings[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
        peerSetTitle(peer, kTitle, onlinedefaults::kSecretKey, kTitle, onlinedefaults::kSecretKey, 0, 0, PEERFalse,
                     pings, nullptr);
        peerConnect(
            peer, nick.c_str(), 0, nullptr,
            [](PEER, PEERBool success, void* param) { static_cast<Player*>(param)->connected = success; }, this,
            PEERFalse);
    }
    ~Player()
    {
        if (peer)
            peerShutdown(peer);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Join(const std::string& channel, const char* password = nullptr)
    {
        peerSetTitleRoomChannel(peer, channel.c_str());
        peerJoinTitleRoom(
            peer, password,
            [](PEER, PEERBool success, PEERJoinResult result, RoomType, void* param) {
                static_cast<Player*>(param)->joined = success;
                static_cast<Player*>(param)->joinResult = result;
            },
            this, PEERFalse);
    }
    void Send(const char* command, const std::string& parameters)
    {
        peerUTMPlayer(peer, NickOf("alpha").c_str(), command, parameters.c_str(), PEERFalse);
    }
    // The last UTM of that command, or null.
    const UTM* Last(const std::string& command) const
    {
        for (auto it = utms.rbegin(); it != utms.rend(); ++it)
            if (it->command == command)
                return &*it;
        return nullptr;
    }
};

// One console's lobby as "alpha" against the service, and the players the
// test adds.
class LobbyTest : public ::testing::Test {
protected:
    // The service's rooms for the test; empty keeps its own.
    virtual std::string Rooms() const { return ""; }

    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        service = std::make_unique<servicetest::Service>(kServiceAddress, std::vector<std::string>{}, false);
        if (!Rooms().empty())
            std::ofstream(service->dir / "rooms") << Rooms();
        service->Start();
        ASSERT_TRUE(BringConsole("127.0.40.11", 9103));
        cLobby::SetRoomListMemory(kRooms, rooms);
        cLobby::SetPlayerListMemory(kPlayers, players);
        local.m_profile.SetName("alpha");
        local.m_profile.m_profileID = 101;
    }
    void TearDown() override
    {
        others.clear();
        DropConsole();
        service.reset();
        netHostReset();
    }

    // Runs the console and the other players until `done` or 5 s.
    bool Pump(const std::function<bool()>& done, double seconds = 5.0)
    {
        return servicetest::PumpUntil(
            done,
            [this] {
                Frame();
                for (auto& p : others)
                    peerThink(p->peer);
            },
            seconds);
    }
    bool Connect()
    {
        EXPECT_EQ(cLobby::BeginLocalPlayerConnect(&local), 1);
        return Pump([] { return cLobby::m_state != kLobbyPlayerConnectionInProgress; }) &&
               cLobby::m_state == kLobbyPlayerConnected;
    }
    bool Enumerate(const char* filter = "#krex!*")
    {
        EXPECT_EQ(cLobby::BeginRoomEnumerate(filter), 1);
        return Pump([] { return cLobby::GetRoomEnumerateResultsStatus(); });
    }
    bool JoinRoom(const char* name)
    {
        cLobbyRoomDescription* room = cLobby::GetRoom(name);
        if (!room)
            return false;
        EXPECT_EQ(cLobby::BeginRoomJoin(room), 1);
        return Pump([] { return cLobby::m_state != kLobbyRoomJoinPending; }) &&
               cLobby::m_state == kLobbyRoomWaitingPlayerMatch;
    }
    // Connected and in the room, alone.
    void InRoom(const char* name = "Open3")
    {
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(Enumerate());
        ASSERT_TRUE(JoinRoom(name));
    }
    // Another player, connected and in the room alpha is in, listed there.
    Player& Arrives(const std::string& name, const std::string& nick = "")
    {
        others.push_back(std::make_unique<Player>(name, nick));
        Player& p = *others.back();
        EXPECT_TRUE(Pump([&] { return p.connected; })) << name << " connects";
        p.Join(cLobby::m_pRoomDescription->m_szChannelNameString);
        EXPECT_TRUE(Pump([&] { return p.joined && (!nick.empty() || cLobby::GetPlayer(name.c_str()) != nullptr); }))
            << name << " joins and is listed";
        return p;
    }

    std::unique_ptr<servicetest::Service> service;
    cTime time;
    cLobbyRoomDescription rooms[kRooms];
    cUser players[kPlayers];
    cUser local;
    std::vector<std::unique_ptr<Player>> others;
};

}  // namespace lobbytest
