// The chat client against the test service's chat server: the ciphered
// link, the service's messages and keys, long nicks, and a server that
// misbehaves in each of the ways it knows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChatFixture.h"
#include "host/net/NetHost.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatHandlers.h"
#include "tools/testservice/ChatServer.h"

namespace {

// Passed together to chatConnectSecure for a ciphered link; a connection in clear passes null for
// both.
const char* const kGame = "krex2004ps2";
const char* const kKey = "Qw7mZp";

// The service's chat server on a thread of this process.
struct Service {
    // Start runs on the caller's thread, so its result and error text are settled when the
    // constructor returns. The serving thread exists only if it succeeded, and the fixture checks
    // started before going on.
    explicit Service(const std::string& address, std::vector<std::string> modes = {})
    {
        options.address = address;
        options.dir = "/nonexistent";
        options.modes = std::move(modes);
        server = std::make_unique<testservice::ChatServer>();
        started = server->Start(options, &error);
        if (started)
            thread = std::thread([this] { server->Run(stop); });
    }
    ~Service()
    {
        // The flag must be set before the join, which waits for Run to return. After a failed
        // start there is no thread to join, and destroying one that was still joinable would end
        // the process.
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    testservice::Options options;
    std::unique_ptr<testservice::ChatServer> server;
    std::atomic<bool> stop{false};
    std::thread thread;
    bool started = false;
    std::string error;
};

using chattest::Client;

void FillInUser(CHAT, unsigned int ip, char user[128], void* param)
{
    static_cast<Client*>(param)->ip = ip;
    std::snprintf(user, 128, "krexuser");
}

// One param serves all the callbacks of a connection. FillInUser needs the whole client to store
// the address, so this one and NickErrorOf take the client and pass its recorder on.
void ConnectOf(CHAT chat, CHATBool success, void* param)
{
    chattest::ConnectCallback(chat, success, &static_cast<Client*>(param)->rec);
}
// Makes no retry call of its own, so a test sees the refusal itself and not a second nick.
void NickErrorOf(CHAT chat, int type, const char* nick, void* param)
{
    chattest::NickErrorCallback(chat, type, nick, &static_cast<Client*>(param)->rec);
}

// A function without arguments that returns a pointer to a clock function, the same one TearDown
// puts back into chatClock.
uint64_t (*current_timeHookForService())() { return ChatLines::current_timeHook(); }

// Starts at zero and is not reset: the readings are 1000, 2000, 3000 and so on, and only the
// differences between them matter.
uint64_t g_fast = 0;
// Each reading a second later than the last.
uint64_t FastClock() { return g_fast += 1000; }

// Sets the client against the service's chat server running on a thread of the same process, with
// chatClock replaced by a clock the test moves through g_now. Timeouts therefore come only when a
// test moves the time or swaps the clock, while Pump still lets real milliseconds pass for the
// network. As with the other fixtures, Start comes before Connect, and events are read from each
// client's recorder.
class ChatService : public ::testing::Test {
protected:
    void SetUp() override
    {
        chattest::InstallHooks();
        netHostReset();
        chatClock = chattest::Clock;
        // Each test starts from the same time, whatever the one before added to it.
        chattest::g_now = 1000000;
    }
    void TearDown() override
    {
        // The clients go first, then the service, whose destructor joins its thread, and the clock
        // is put back last, when no client is left to read it.
        clients.clear();
        service.reset();
        netHostReset();
        chatClock = ChatLines::current_timeHook();
    }
    // The service on 127.0.9.<host>, the console's interface on the next address.
    void Start(int host, std::vector<std::string> modes = {})
    {
        address = "127.0.9." + std::to_string(host);
        service = std::make_unique<Service>(address, std::move(modes));
        ASSERT_TRUE(service->started) << service->error;
        netHostStartInterfaceForTests(("127.0.9." + std::to_string(host + 1)).c_str());
    }
    Client& Connect(const std::string& nick, bool blocking, bool secure = true)
    {
        // The client's own address is passed as param and must stay put while the vector grows,
        // hence the pointer.
        clients.emplace_back(std::make_unique<Client>());
        Client& client = *clients.back();
        client.chat = chatConnectSecure(address.c_str(), 6667, nick.c_str(), "a krexpro player", secure ? kGame : nullptr,
                                        secure ? kKey : nullptr, &client.global, NickErrorOf, FillInUser, ConnectOf,
                                        &client, blocking ? CHATTrue : CHATFalse);
        return client;
    }
    bool Pump(const std::function<bool()>& until, int milliseconds = 5000)
    {
        return chattest::Pump(clients, until, milliseconds);
    }
    void Enter(Client& client, const char* channel, bool blocking = false)
    {
        chatEnterChannel(client.chat, channel, nullptr, &client.channel, chattest::EnterCallback, &client.rec,
                         blocking ? CHATTrue : CHATFalse);
    }

    std::unique_ptr<Service> service;
    std::string address;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(ChatService, CipheredFromCryptToTheWelcomeAndBothWaysAfter)
{
    // Uses .40 for the service and .41 for the console.
    Start(40);
    Client& icefan = Connect("icefan", true);
    ASSERT_NE(icefan.chat, nullptr);
    EXPECT_EQ(icefan.c()->chatSocket.secure, CHATTrue);
    EXPECT_TRUE(icefan.Has("connect 1"));
    // The service saw this console at its interface's address.
    EXPECT_EQ(icefan.ip, 0x2909007Fu);
    Client& puck = Connect("puck", false);
    ASSERT_TRUE(Pump([&] { return puck.Has("connect 1"); }));
    Enter(icefan, "#lobby", true);
    EXPECT_TRUE(icefan.Has("enter 1 0 #lobby"));
    Enter(puck, "#lobby");
    ASSERT_TRUE(Pump([&] { return puck.Has("enter 1 0 #lobby") && icefan.Has("joined #lobby puck 0"); }));
    const char* user = nullptr;
    const char* host = nullptr;
    // Nothing is pumped for this call, so it must be answered from what icefan already holds about
    // puck.
    ASSERT_TRUE(chatGetBasicUserInfoNoWait(icefan.chat, "puck", &user, &host));
    // The kinds the other tests do not use come back as 3 for CHAT_UTM and 4 for CHAT_ATM, both to
    // a channel and to a single user.
    chatSendChannelMessage(puck.chat, "#lobby", "hello", CHAT_MESSAGE);
    chatSendChannelMessage(puck.chat, "#lobby", "GML/1 2", CHAT_UTM);
    chatSendChannelMessage(puck.chat, "#lobby", "NFO/ready", CHAT_ATM);
    chatSendUserMessage(icefan.chat, "puck", "psst", CHAT_UTM);
    chatSendUserMessage(icefan.chat, "puck", "info", CHAT_ATM);
    ASSERT_TRUE(Pump([&] {
        return icefan.Has("message #lobby puck 0 hello") && icefan.Has("message #lobby puck 3 GML/1 2") &&
               icefan.Has("message #lobby puck 4 NFO/ready") && puck.Has("private icefan 3 psst") &&
               puck.Has("private icefan 4 info");
    }));
    chatSetChannelTopic(icefan.chat, "#lobby", "tonight");
    // Only the topic is waited for; the quit that follows still arriving shows that the link went
    // on working after the group was sent.
    chatSetChannelGroup(icefan.chat, "#lobby", "rooms");
    ASSERT_TRUE(Pump([&] { return puck.Has("topic #lobby tonight"); }));
    // One quit is seen from both ends: the player left in the room records a part with 1, the one
    // who quit records the end of the link.
    chatSendRaw(puck.chat, "QUIT :done");
    ASSERT_TRUE(Pump([&] { return icefan.HasPrefix("parted #lobby puck 1 ") && puck.HasPrefix("disconnected "); }));
}

TEST_F(ChatService, EveryKeyCommandAndTheBroadcasts)
{
    Start(42);
    Client& icefan = Connect("icefan", true);
    Client& puck = Connect("puck", true);
    ASSERT_NE(icefan.chat, nullptr);
    ASSERT_NE(puck.chat, nullptr);
    Enter(icefan, "#lobby", true);
    Enter(puck, "#lobby", true);
    ASSERT_TRUE(Pump([&] { return icefan.Has("joined #lobby puck 0"); }));

    // Two keys are set but the broadcast carries only b_ready; team has to be asked for. The
    // channel's own keys behave alike: b_map is broadcast and rules is not.
    const char* keys[] = {"b_ready", "team"};
    const char* values[] = {"1", "red\\blue"};
    chatSetChannelKeys(puck.chat, "#lobby", "puck", 2, keys, values);
    ASSERT_TRUE(Pump([&] { return icefan.Has("bcast #lobby puck b_ready=1"); }));
    const char* chanKeys[] = {"b_map", "rules"};
    const char* chanValues[] = {"rink", "no icing"};
    // A null nick means the channel's keys rather than a player's, and the broadcast then shows
    // (null) where the nick would be.
    chatSetChannelKeys(icefan.chat, "#lobby", nullptr, 2, chanKeys, chanValues);
    ASSERT_TRUE(Pump([&] { return puck.Has("bcast #lobby (null) b_map=rink"); }));

    // Cleared so that the answers below cannot be confused with earlier events.
    icefan.rec.events.clear();
    // "b_*" is a pattern: puck's answer to it is b_ready, and the answers come in the order asked,
    // team first.
    const char* asked[] = {"team", "b_*"};
    chatGetChannelKeys(icefan.chat, "#lobby", "puck", 2, asked, chattest::ChannelKeysCallback, &icefan.rec, CHATTrue);
    // A backslash in a value went out as "/".
    EXPECT_TRUE(icefan.Has("channelkeys 1 #lobby puck 2 team,b_ready red/blue,1")) << icefan.rec.events.back();
    // The count of 1 limits the question to "team". Asked of "*", it gives an event for puck with
    // his value and a further one with no nick and no values.
    chatGetChannelKeys(icefan.chat, "#lobby", "*", 1, asked, chattest::ChannelKeysCallback, &icefan.rec, CHATTrue);
    EXPECT_TRUE(icefan.Has("channelkeys 1 #lobby puck 1 team red/blue"));
    EXPECT_TRUE(icefan.HasPrefix("channelkeys 1 #lobby (null) 1 team (novalues)"));
    const char* chanAsked[] = {"rules", "b_*"};
    chatGetChannelKeys(icefan.chat, "#lobby", nullptr, 2, chanAsked, chattest::ChannelKeysCallback, &icefan.rec,
                       CHATTrue);
    EXPECT_TRUE(icefan.Has("channelkeys 1 #lobby (null) 2 rules,b_map no icing,rink"));
    const char* global[] = {"team"};
    chatGetGlobalKeys(icefan.chat, "puck", 1, global, chattest::GlobalKeysCallback, &icefan.rec, CHATTrue);
    // Only the beginning is compared: team was set as a channel key, and nothing is claimed about
    // its global value.
    EXPECT_TRUE(icefan.HasPrefix("globalkeys 1 puck 1 team ")) << icefan.rec.events.back();
    // With a channel in place of a nick, the answers include one without nick or values, as with
    // "*" above.
    chatGetGlobalKeys(icefan.chat, "#lobby", 1, global, chattest::GlobalKeysCallback, &icefan.rec, CHATTrue);
    EXPECT_TRUE(icefan.HasPrefix("globalkeys 1 (null) 1 team (novalues)")) << icefan.rec.events.back();
}

TEST_F(ChatService, NicksOfSixtyThreeCharacters)
{
    Start(44);
    // The longest nick the client accepts; the same nick with one more character is refused at the
    // end of this test.
    const std::string longest(63, 'n');
    Client& client = Connect(longest, true);
    ASSERT_NE(client.chat, nullptr);
    EXPECT_EQ(chatGetNick(client.chat), longest);
    // Not blocking, so the refusal is picked up by pumping. It shows that the full 63 characters
    // were registered the first time.
    Client& taken = Connect(longest, false);
    ASSERT_TRUE(Pump([&] { return taken.HasPrefix("nickerror 0 "); }));
    // One more character cannot be kept: the connection does not start.
    EXPECT_EQ(Connect(longest + "x", false).chat, nullptr);
}

TEST_F(ChatService, ALinkSplitAtEveryByteStillWorks)
{
    Start(46, {"chat-split"});
    // A server that never finishes its welcome would hold a blocking call
    // until the connection gives up.
    chatClock = current_timeHookForService();
    // The fixture's clock stands still, so on it a stuck connect would never reach its time limit;
    // with the clock swapped beforehand, a failure ends the test instead of hanging it.
    Client& client = Connect("icefan", true);
    ASSERT_NE(client.chat, nullptr);
    Enter(client, "#lobby", true);
    EXPECT_TRUE(client.Has("enter 1 0 #lobby"));
}

TEST_F(ChatService, OversizedLinesEndTheLinkAsLost)
{
    Start(48, {"chat-oversized"});
    Client& client = Connect("icefan", false);
    ASSERT_NE(client.chat, nullptr);
    // The connection must come up first, so that the loss is reported as a disconnect and not as a
    // failed connect.
    ASSERT_TRUE(Pump([&] { return client.Has("connect 1"); }));
    // The 10,000-character line is taken; the 20,000 one ends the link.
    ASSERT_TRUE(Pump([&] { return client.Has("disconnected Disconnected"); }));
    EXPECT_EQ(client.c()->connected, CHATFalse);
}

TEST_F(ChatService, AnEmptyChallengeFailsTheConnection)
{
    Start(50, {"chat-empty-challenge"});
    Client& client = Connect("icefan", true);
    EXPECT_EQ(client.chat, nullptr);
    EXPECT_TRUE(client.Has("connect 0"));
}

TEST_F(ChatService, UnknownNumericsAndRepliesForUnknownCookiesAreIgnored)
{
    for (const char* mode : {"chat-unknown-numerics", "chat-unknown-cookies"}) {
        SCOPED_TRACE(mode);
        // Both rounds use the same addresses, so the first round's clients and service must be
        // gone before Start binds them again.
        clients.clear();
        service.reset();
        Start(52, {mode});
        Client& client = Connect("icefan", true);
        ASSERT_NE(client.chat, nullptr);
        Enter(client, "#lobby", true);
        EXPECT_TRUE(client.Has("enter 1 0 #lobby"));
        // The room was never entered, so the names must come from the server. An empty room is a
        // success with 0 users, and the blocking call must find its end among the stray lines.
        chatEnumUsers(client.chat, "#other", chattest::EnumUsersCallback, &client.rec, CHATTrue);
        EXPECT_TRUE(client.HasPrefix("names 1 #other 0")) << client.rec.events.back();
        chatSendChannelMessage(client.chat, "#lobby", "still here", CHAT_MESSAGE);
        // Time for anything the message provokes to arrive before the link is checked.
        Pump([] { return false; }, 200);
        EXPECT_EQ(client.c()->connected, CHATTrue);
    }
}

TEST_F(ChatService, ASilentServerNeverConnectsAndABlockingConnectGivesUp)
{
    Start(54, {"chat-silent"});
    Client& client = Connect("icefan", false);
    ASSERT_NE(client.chat, nullptr);
    Pump([] { return false; }, 300);
    // With the clock standing still the attempt cannot time out, so it must still be under way,
    // with neither success nor failure reported.
    EXPECT_EQ(client.c()->connecting, CHATTrue);
    EXPECT_TRUE(client.rec.events.empty());
    // A blocking connect now reaches its limit after a number of clock readings instead of a real
    // wait.
    chatClock = FastClock;
    Client& blocked = Connect("puck", true);
    EXPECT_EQ(blocked.chat, nullptr);
    EXPECT_TRUE(blocked.Has("connect 0"));
}

TEST_F(ChatService, UnfinishedRequestsFailSixtySecondsAfterTheirLastReply)
{
    Start(56, {"chat-unfinished"});
    Client& client = Connect("icefan", true);
    ASSERT_NE(client.chat, nullptr);
    // Three requests are left open together, none of them blocking, since a blocking one would
    // never return while the clock stands still.
    Enter(client, "#lobby");
    chatEnumChannels(client.chat, nullptr, nullptr, chattest::EnumAllCallback, &client.rec, CHATFalse);
    const char* keys[] = {"b_*"};
    chatGetChannelKeys(client.chat, "#lobby", nullptr, 1, keys, chattest::ChannelKeysCallback, &client.rec, CHATFalse);
    // Replies arrive (and keep the requests alive) but the last never does.
    Pump([] { return false; }, 500);
    // The clock did not move while replies came in, so the last one counts as received at 1000000.
    // At exactly 1000000 + FILTER_TIMEOUT the requests must still be open; one more millisecond,
    // added below, fails them.
    chattest::g_now += FILTER_TIMEOUT;
    Pump([] { return false; }, 50);
    EXPECT_FALSE(client.HasPrefix("enter "));
    chattest::g_now += 1;
    // A request that runs out still gets its callback: the enter fails with reason 7, where a
    // wrong password gives 5, and the channel list fails with 0 entries.
    ASSERT_TRUE(Pump([&] { return client.Has("enter 0 7 #lobby") && client.HasPrefix("all 0 0"); }));
    // Checked without another Pump, so the keys request must have failed by the time the other two
    // did.
    EXPECT_TRUE(client.HasPrefix("channelkeys 0 (null) (null) 0"));
}

}  // namespace
