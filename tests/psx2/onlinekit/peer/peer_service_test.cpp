// Two peer objects in one process on the test service's chat server: the
// ciphered link, the title room, players with their addresses, keys,
// messages and UTMs, kicks, parts, nick changes, disconnections and pings.
// Both share the process's one interface (and so one address); the first
// object runs the program's pinger, which answers its own pings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PeerFixture.h"
#include "host/net/NetHost.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"
#include "tools/testservice/ChatServer.h"

namespace {

using peertest::Recorder;

const char* const kTitle = "krex2004ps2";
// The server's options and each peer's title settings take this same key; the ciphered link needs
// both ends to agree on it.
const char* const kKey = "Qw7mZp";
// Must stay the "#GSP!" prefix followed by kTitle, since the raw chat commands below name the
// channel directly.
const char* const kRoom = "#GSP!krex2004ps2";

// Runs the chat server on a thread of its own. Start is called on the constructing thread, so
// `started` and `error` are settled when the constructor returns. The thread works on this
// object's members, which is why the destructor sets `stop` and joins before they go away; after a
// failed start there is no thread to join.
struct Service {
    explicit Service(const std::string& address)
    {
        options.address = address;
        options.dir = "/nonexistent";
        options.key = kKey;
        started = server.Start(options, &error);
        if (started)
            thread = std::thread([this] { server.Run(stop); });
    }
    ~Service()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    testservice::Options options;
    testservice::ChatServer server;
    std::atomic<bool> stop{false};
    std::thread thread;
    bool started = false;
    std::string error;
};

// One peer object with the recorder its callbacks write to. The library holds the address of
// `rec`, so a Peer must not be copied and has to stay where it was built. The chat server and the
// title are set here because connecting relies on both.
struct Peer {
    Recorder rec;
    PEERCallbacks callbacks{};
    PEER peer = nullptr;
    std::string nick;
    explicit Peer(const std::string& serviceAddress, const std::string& nickIn) : nick(nickIn)
    {
        callbacks = peertest::Callbacks(&rec);
        peer = peerInitialize(&callbacks);
        peerSetChatServer(peer, serviceAddress.c_str());
        // Indexed by room type: pings are on for type 0, the title room, and off for the others.
        PEERBool pings[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
        peerSetTitle(peer, kTitle, kKey, kTitle, kKey, 0, 0, PEERFalse, pings, nullptr);
    }
    ~Peer()
    {
        // A test that shuts the object down itself sets `peer` to null, which keeps this from
        // freeing it twice.
        if (peer)
            peerShutdown(peer);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
};

class PeerService : public ::testing::Test {
protected:
    void SetUp() override
    {
        peertest::InstallHooks();
        netHostReset();
        service = std::make_unique<Service>("127.0.6.1");
        ASSERT_TRUE(service->started) << service->error;
        netHostStartInterfaceForTests("127.0.6.2");
        ip = sceEENetInetAddr("127.0.6.2");
    }
    void TearDown() override
    {
        // The peers go first, while the server and the interface they use are still up; the
        // network is reset last.
        a.reset();
        b.reset();
        service.reset();
        netHostReset();
    }
    // Drives both peers until the condition holds or the time runs out. Callbacks are delivered
    // from peerThink, so nothing is recorded while a test merely waits; each pass lets both
    // objects think, then tests the condition. Returns whether it held.
    bool Pump(const std::function<bool()>& until, int milliseconds = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            // The pair is read afresh on each pass, so a test may create, drop or null a peer
            // between calls.
            for (Peer* p : {a.get(), b.get()})
                if (p && p->peer)
                    peerThink(p->peer);
            if (until())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return until();
    }
    // Only starts the connection: the final PEERFalse means it does not block, and "connect 1"
    // turns up in the recorder during a later Pump. The Peer lives on the heap, so the recorder's
    // address stays good when the pointer is handed to the caller.
    std::unique_ptr<Peer> Connect(const std::string& nick, int profileID)
    {
        auto p = std::make_unique<Peer>("127.0.6.1", nick);
        peerConnect(p->peer, nick.c_str(), profileID, nullptr, peertest::ConnectDone, &p->rec, PEERFalse);
        return p;
    }
    // Joins the title room and pumps until it is reported. The event reads success, result, room,
    // so "join 1 0 0" is a success in room 0. The whole recording is searched, so an earlier
    // join's event satisfies the wait at once; clear the events first when a second join has to be
    // waited for. A failed ASSERT leaves this helper only, not the calling test.
    void Join(Peer& p)
    {
        peerJoinTitleRoom(p.peer, nullptr, peertest::JoinDone, &p.rec, PEERFalse);
        ASSERT_TRUE(Pump([&] { return p.rec.Has("join 1 0 0"); })) << p.nick;
    }
    // Both connected and in the title room, alpha first.
    void BothInTheRoom()
    {
        a = Connect("alpha", 0);
        b = Connect("bravo", 0);
        ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1") && b->rec.Has("connect 1"); }));
        Join(*a);
        Join(*b);
        // The two sides learn of each other differently: alpha gets a join notice, bravo a listing
        // that ends in a null nick. Waiting for both means later steps start with each knowing the
        // other.
        ASSERT_TRUE(Pump([&] { return a->rec.Has("playerJoined 0 bravo") && b->rec.Has("playerInfo 0 (null) 0 0"); }));
    }

    std::unique_ptr<Service> service;
    std::unique_ptr<Peer> a, b;
    unsigned int ip = 0;
};

TEST_F(PeerService, TwoPeersSeeEachOtherWithAddressAndProfileId)
{
    a = Connect("alpha", 0);
    b = Connect("bravo", 0);
    EXPECT_TRUE(a->rec.events.empty()) << "the result comes from a think step";
    ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1") && b->rec.Has("connect 1"); }));
    EXPECT_EQ(peerGetLocalIP(a->peer), ip);
    ASSERT_NE(peerGetChat(a->peer), nullptr);
    EXPECT_STREQ(chatGetNick(peerGetChat(a->peer)), "alpha");
    Join(*a);
    Join(*b);
    // The second to come hears of the first through the room's listing,
    // ended by a null nick.
    ASSERT_TRUE(Pump([&] { return b->rec.Has("playerInfo 0 (null) 0 0"); }));
    // The fields are room, nick, address as a decimal number, and profile id.
    const std::string alphaInfo = "playerInfo 0 alpha " + std::to_string(ip) + " 0";
    EXPECT_TRUE(b->rec.Has(alphaInfo));
    EXPECT_TRUE(b->rec.Has("playerInfo 0 bravo " + std::to_string(ip) + " 0"));
    // The first hears of the second arriving, his address from his user name.
    ASSERT_TRUE(Pump([&] { return a->rec.Has("playerJoined 0 bravo"); }));
    unsigned int bravoIP = 0;
    int bravoID = -1;
    // Nicks are matched without regard to case, and the lookup answers from what the object
    // already holds, with no think step.
    ASSERT_TRUE(peerGetPlayerInfoNoWait(a->peer, "BRAVO", &bravoIP, &bravoID));
    EXPECT_EQ(bravoIP, ip);
    EXPECT_EQ(bravoID, 0);
    EXPECT_FALSE(peerGetPlayerInfoNoWait(a->peer, "nobody", nullptr, nullptr));
    // The count includes the local player.
    EXPECT_EQ(a->peer->numPlayers[TitleRoom], 2);
    // The chat user name carries the encoded address.
    const char* user = nullptr;
    const char* address = nullptr;
    ASSERT_TRUE(chatGetBasicUserInfoNoWait(peerGetChat(a->peer), "bravo", &user, &address));
    unsigned int decoded = 0;
    int id = -1;
    EXPECT_TRUE(piDemangleUser(user, &decoded, &id)) << user;
    EXPECT_EQ(decoded, ip);
}

TEST_F(PeerService, ConnectingTwiceFailsOnce)
{
    a = Connect("alpha", 0);
    // The first attempt is still under way here. The second is refused with "connect 0" and must
    // not disturb the first, which goes on to succeed.
    peerConnect(a->peer, "alpha", 0, nullptr, peertest::ConnectDone, &a->rec, PEERFalse);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1"); }));
    EXPECT_EQ(a->rec.Count("connect 0"), 1);
}

TEST_F(PeerService, KeysMessagesAndUTMs)
{
    BothInTheRoom();
    a->rec.events.clear();
    b->rec.events.clear();
    const char* keys[] = {"b_flags", "b_score", "plain"};
    const char* values[] = {"a", "12", "x"};
    peerSetRoomKeys(a->peer, TitleRoom, "alpha", 3, keys, values);
    ASSERT_TRUE(Pump([&] { return b->rec.Has("roomKeyChanged 0 alpha b_score 12"); }));
    // The last two numbers are the old and new flags: 16 is the operator, and the "a" in b_flags
    // adds 8 for away, making 24.
    ASSERT_TRUE(Pump([&] { return b->rec.Has("playerFlagsChanged 0 alpha 16 24"); }))
        << "alpha came first: the channel's operator, now away";
    EXPECT_EQ(b->rec.Count("roomKeyChanged 0 alpha b_score 12"), 1) << "a broadcast is reported once";
    EXPECT_EQ(b->rec.Count("roomKeyChanged 0 alpha b_flags a"), 1);
    // Room keys asked for every player: one answer a player, then the end.
    peerGetRoomKeys(b->peer, TitleRoom, "*", 1, keys, peertest::RoomKeys, &b->rec, PEERFalse);
    ASSERT_TRUE(Pump([&] { return b->rec.HasPrefix("roomKeys 1 0 (null)"); }));
    EXPECT_TRUE(b->rec.Has("roomKeys 1 0 alpha 1 b_flags=a"));
    // A finished operation leaves the list, while the list itself remains.
    EXPECT_TRUE(b->peer->operationList != nullptr && ArrayLength(b->peer->operationList) == 0);

    // Messages come back to their sender too.
    peerMessageRoom(a->peer, TitleRoom, "hello room", NormalMessage);
    peerMessagePlayer(a->peer, "bravo", "psst", NormalMessage);
    ASSERT_TRUE(Pump([&] {
        return b->rec.Has("roomMessage 0 alpha 0 hello room") && a->rec.Has("roomMessage 0 alpha 0 hello room") &&
               b->rec.Has("playerMessage alpha 0 psst");
    }));

    // The longest UTMs go, one character more is dropped.
    const std::string room507(504, 'r');
    const std::string room508(505, 'r');
    const std::string player3091(3088, 'p');
    const std::string player3092(3089, 'p');
    piSendRoomUTM(a->peer, TitleRoom, "CMD", room508.c_str(), PEERFalse);
    piSendRoomUTM(a->peer, TitleRoom, "CMD", room507.c_str(), PEERFalse);
    peerUTMPlayer(a->peer, "bravo", "BIG", player3092.c_str(), PEERFalse);
    peerUTMPlayer(a->peer, "bravo", "BIG", player3091.c_str(), PEERTrue);
    peerUTMPlayer(a->peer, "bravo", "", "x", PEERFalse);
    // END goes last as a fence. Messages from one sender arrive in order, so once it is recorded,
    // an earlier one still absent was dropped and not merely late.
    peerUTMPlayer(a->peer, "bravo", "END", nullptr, PEERFalse);
    ASSERT_TRUE(Pump([&] { return b->rec.Has("playerUTM alpha END 0 0"); }));
    EXPECT_TRUE(b->rec.Has("roomUTM 0 alpha CMD 0 504"));
    EXPECT_FALSE(b->rec.Has("roomUTM 0 alpha CMD 0 505"));
    EXPECT_TRUE(b->rec.Has("playerUTM alpha BIG 1 3088"));
    // The two BIG messages differ in their last argument, recorded as 0 or 1, so this prefix could
    // only come from the one that was too long. The two spaces in the next check stand around an
    // empty command.
    EXPECT_FALSE(b->rec.HasPrefix("playerUTM alpha BIG 0"));
    EXPECT_FALSE(b->rec.HasPrefix("playerUTM alpha  "));
}

TEST_F(PeerService, WatchedKeysAreAskedForOnEnteringOnJoiningAndWhenWatched)
{
    a = Connect("alpha", 0);
    b = Connect("bravo", 0);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1") && b->rec.Has("connect 1"); }));
    // Bravo's own global key, before anyone watches it.
    chatSendRaw(peerGetChat(b->peer), "SETKEY :\\rank\\7");
    const char* global[] = {"rank"};
    peerSetGlobalWatchKeys(a->peer, TitleRoom, 1, global, PEERFalse);
    Join(*b);
    // Entering, alpha asks the room for its watched global keys.
    Join(*a);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("globalKeyChanged bravo rank 7"); })) << "the room's listing";
    const char* value = nullptr;
    // The watched value is read from the local cache, again whatever the case of the nick.
    ASSERT_TRUE(peerGetGlobalWatchKey(a->peer, "BRAVO", "rank", &value));
    EXPECT_STREQ(value, "7");

    // A room key nobody watched yet is asked for the moment it is.
    const char* keys[] = {"team"};
    const char* values[] = {"red"};
    peerSetRoomKeys(b->peer, TitleRoom, "bravo", 1, keys, values);
    // The key is stored once the server has read bravo's line: his next
    // line reaching alpha says so.
    peerMessageRoom(b->peer, TitleRoom, "set", NormalMessage);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("roomMessage 0 bravo 0 set"); }));
    peerSetRoomWatchKeys(a->peer, TitleRoom, 1, keys, PEERTrue);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("roomKeyChanged 0 bravo team red"); }));
    ASSERT_TRUE(peerGetRoomWatchKey(a->peer, TitleRoom, "bravo", "team", &value));
    EXPECT_STREQ(value, "red");

    // Bravo leaves and comes back: his values went with him, and his
    // joining asks for the watched keys again.
    a->rec.events.clear();
    peerLeaveRoom(b->peer, TitleRoom, "brb");
    ASSERT_TRUE(Pump([&] { return a->rec.Has("playerLeft 0 bravo brb"); }));
    EXPECT_FALSE(peerGetRoomWatchKey(a->peer, TitleRoom, "bravo", "team", nullptr));
    EXPECT_FALSE(peerGetGlobalWatchKey(a->peer, "bravo", "rank", nullptr));
    // A new value, 8 in place of 7, tells a fresh answer from one kept since before he left.
    chatSendRaw(peerGetChat(b->peer), "SETKEY :\\rank\\8");
    Join(*b);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("globalKeyChanged bravo rank 8"); })) << "a joining player's keys";
    ASSERT_TRUE(peerGetGlobalWatchKey(a->peer, "bravo", "rank", &value));
    EXPECT_STREQ(value, "8");
    // The trailing space matters: the event ends in an empty value.
    ASSERT_TRUE(Pump([&] { return a->rec.Has("roomKeyChanged 0 bravo team "); }))
        << "asked for again; a room key goes with the room";
    EXPECT_FALSE(a->rec.Has("roomKeyChanged 0 bravo team red"));
    // The key now counts as known with an empty value, so the lookup succeeds; straight after he
    // left, it failed.
    ASSERT_TRUE(peerGetRoomWatchKey(a->peer, TitleRoom, "bravo", "team", &value));
    EXPECT_STREQ(value, "");
}

TEST_F(PeerService, KickPartNickChangeAndDisconnect)
{
    BothInTheRoom();
    // Alpha may kick because she entered first and so is the channel's operator.
    chatSendRaw(peerGetChat(a->peer), (std::string("KICK ") + kRoom + " bravo :out").c_str());
    ASSERT_TRUE(Pump([&] { return b->rec.Has("kicked 0 alpha out") && a->rec.Has("playerLeft 0 bravo Kicked"); }));
    EXPECT_EQ(peerGetRoomName(b->peer, TitleRoom), nullptr);
    EXPECT_EQ(peerGetPlayerInfoNoWait(a->peer, "bravo", nullptr, nullptr), PEERFalse);

    // Without this the join recorded on first entering would end the wait in Join before bravo is
    // back.
    b->rec.events.clear();
    Join(*b);
    // One notice is from the first entry, the second from coming back after the kick.
    ASSERT_TRUE(Pump([&] { return a->rec.Count("playerJoined 0 bravo") == 2; }));
    chatSendRaw(peerGetChat(b->peer), "NICK bravo2");
    ASSERT_TRUE(Pump([&] { return a->rec.Has("playerChangedNick 0 bravo bravo2"); }));
    EXPECT_TRUE(peerGetPlayerInfoNoWait(a->peer, "bravo2", nullptr, nullptr));

    peerLeaveRoom(b->peer, TitleRoom, "leaving");
    ASSERT_TRUE(Pump([&] { return a->rec.Has("playerLeft 0 bravo2 leaving"); }));
    Join(*b);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("playerJoined 0 bravo2"); }));
    b->rec.events.clear();
    peerDisconnect(b->peer);
    // Outside a callback the disconnect takes effect before peerDisconnect returns, so no Pump is
    // needed before these checks.
    EXPECT_FALSE(peerIsConnected(b->peer));
    EXPECT_TRUE(b->rec.Has("disconnected ")) << "an own disconnect is reported, with no reason";
    ASSERT_TRUE(Pump([&] {
        int left = 0;
        for (const std::string& e : a->rec.events)
            left += e.rfind("playerLeft 0 bravo2", 0) == 0;
        return left == 2;
    }));
    EXPECT_EQ(a->peer->numPlayers[TitleRoom], 1);
}

TEST_F(PeerService, ALeaveWhileJoiningCancelsTheJoinSilently)
{
    a = Connect("alpha", 0);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1"); }));
    peerJoinTitleRoom(a->peer, nullptr, peertest::JoinDone, &a->rec, PEERFalse);
    peerLeaveRoom(a->peer, TitleRoom, nullptr);
    // A cancelled join gives no callback to wait for, so the emptied operation list is the sign
    // that it is over.
    ASSERT_TRUE(Pump([&] { return ArrayLength(a->peer->operationList) == 0; }));
    EXPECT_FALSE(a->rec.HasPrefix("join"));
    EXPECT_FALSE(a->peer->inRoom[TitleRoom]);
    EXPECT_FALSE(a->peer->enteringRoom[TitleRoom]);
    // A channel of its own choosing, and the title room again once cleared.
    peerSetTitleRoomChannel(a->peer, "#krexlobby");
    peerJoinTitleRoom(a->peer, nullptr, peertest::JoinDone, &a->rec, PEERFalse);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("join 1 0 0"); }));
    EXPECT_STREQ(a->peer->rooms[TitleRoom], "#krexlobby");
}

TEST_F(PeerService, DisconnectAndShutdownInsideCallbacksTakeEffectAfterThem)
{
    a = Connect("alpha", 0);
    b = Connect("bravo", 0);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1") && b->rec.Has("connect 1"); }));
    Join(*a);
    bool connectedInside = false;
    // The recorder runs this hook within a callback. It is set only after alpha has joined, so
    // bravo's arrival is what sets it off. The disconnect asked for inside is held back until the
    // callback has returned.
    a->rec.inside = [&](PEER p) {
        peerDisconnect(p);
        connectedInside = peerIsConnected(p) == PEERTrue && peerGetChat(p) != nullptr;
    };
    Join(*b);
    ASSERT_TRUE(Pump([&] { return !peerIsConnected(a->peer); }));
    EXPECT_TRUE(connectedInside) << "still connected inside the callback";

    b->rec.inside = [&](PEER p) { peerShutdown(p); };
    peerMessageRoom(b->peer, TitleRoom, "one", NormalMessage);
    // The second message is there to go unheard: the shutdown requested while handling the first
    // must stop further callbacks.
    peerMessageRoom(b->peer, TitleRoom, "two", NormalMessage);
    ASSERT_TRUE(Pump([&] { return !b->rec.events.empty() && b->rec.events.back().rfind("roomMessage", 0) == 0; }));
    const size_t heard = b->rec.events.size();
    b->peer = nullptr;  // freed by the think step after the callback
    // A condition that never holds makes this a plain 200 ms of thinking for alpha, time in which
    // a stray callback to bravo's recorder would show.
    Pump([] { return false; }, 200);
    EXPECT_EQ(b->rec.events.size(), heard) << "nothing after the shutdown";
}

TEST_F(PeerService, PingsGiveAnAverage)
{
    BothInTheRoom();
    ASSERT_TRUE(a->peer->doPings) << "the first object runs the pinger";
    ASSERT_TRUE(Pump([&] { return a->rec.Has("ping bravo"); }));
    int ping = -1;
    EXPECT_TRUE(peerGetPlayerPing(a->peer, "bravo", &ping));
    EXPECT_GE(ping, 0);
    EXPECT_LT(ping, 5000);
    // One's own ping is answered as 0.
    EXPECT_TRUE(peerGetPlayerPing(a->peer, "alpha", &ping));
    EXPECT_EQ(ping, 0);
}

TEST_F(PeerService, AWrongRoomPasswordIsReportedAsSuch)
{
    BothInTheRoom();
    // Needs the channel operator, which alpha is by having entered first.
    chatSetChannelPassword(peerGetChat(a->peer), kRoom, CHATTrue, "secret");
    peerLeaveRoom(b->peer, TitleRoom, nullptr);
    ASSERT_TRUE(Pump([&] { return a->rec.HasPrefix("playerLeft 0 bravo"); }));
    // Drops the first join's event, which the "join" prefix below would otherwise match at once.
    b->rec.events.clear();
    peerJoinTitleRoom(b->peer, "wrong", peertest::JoinDone, &b->rec, PEERFalse);
    ASSERT_TRUE(Pump([&] { return b->rec.HasPrefix("join"); }));
    // Failure, with result 4 for a bad password, in room 0.
    EXPECT_EQ(b->rec.events.back(), "join 0 4 0");
    EXPECT_FALSE(b->peer->enteringRoom[TitleRoom]);
    // A blocking join with the right one returns with its result delivered.
    peerJoinTitleRoom(b->peer, "secret", peertest::JoinDone, &b->rec, PEERTrue);
    EXPECT_EQ(b->rec.events.back(), "join 1 0 0");
}

TEST_F(PeerService, TwoJoiningAtOnceEachHearOfTheOther)
{
    a = Connect("alpha", 0);
    b = Connect("bravo", 0);
    ASSERT_TRUE(Pump([&] { return a->rec.Has("connect 1") && b->rec.Has("connect 1"); }));
    peerJoinTitleRoom(a->peer, nullptr, peertest::JoinDone, &a->rec, PEERFalse);
    peerJoinTitleRoom(b->peer, nullptr, peertest::JoinDone, &b->rec, PEERFalse);
    // Which of the two enters first is up to the server. The earlier one gets a join notice and
    // the later one finds the other in the listing, so either event counts. The space after the
    // nick keeps a longer nick with the same beginning from matching.
    auto heard = [](const Recorder& rec, const std::string& nick) {
        return rec.Has("playerJoined 0 " + nick) || rec.HasPrefix("playerInfo 0 " + nick + " ");
    };
    EXPECT_TRUE(Pump([&] { return heard(a->rec, "bravo") && heard(b->rec, "alpha"); }))
        << ::testing::PrintToString(a->rec.events) << "\n" << ::testing::PrintToString(b->rec.events);
}

}  // namespace
