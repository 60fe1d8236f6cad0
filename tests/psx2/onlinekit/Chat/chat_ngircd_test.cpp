// The chat client against a real IRC server: registration, nick errors,
// channels, messages, topics, modes, kicks, quits and pings.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChatFixture.h"
#include "NgircdServer.h"
#include "host/net/NetHost.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"

namespace {

using chattest::Client;

// A nick in use or invalid: try again with a digit appended.
void RetryWithDigit(CHAT chat, int type, const char* nick, void* param)
{
    // The error is recorded before the retry, so a test can still find "nickerror 0 alice" after
    // the client has connected under another nick. param is the client's recorder, as Connect
    // passes &client.rec.
    chattest::NickErrorCallback(chat, type, nick, param);
    // A nick in use gets a digit: "alice" becomes "alice1". An invalid nick is replaced outright
    // by "carol", because "9lives" would still begin with a digit however many were appended.
    std::string next = type == CHAT_INVALID ? "carol" : std::string(nick) + "1";
    chatRetryWithNick(chat, next.c_str());
}

// Runs a real server and any number of clients inside one test. A test calls Start first, since
// Connect uses the address it sets, then opens clients and calls Pump until the expected event
// strings stand in their recorders. Calls made with blocking set can be checked as soon as they
// return; the others need a Pump before their events are looked for.
class ChatNgircd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does,
        // so TearDown has to cope with no server and no clients.
        if (NgircdServer::Program().empty())
            GTEST_SKIP() << "ngircd is not installed";
        chattest::InstallHooks();
        netHostReset();
    }
    void TearDown() override
    {
        // Clients go first, while the server and the network interface they were using still
        // exist.
        clients.clear();
        server.Stop();
        netHostReset();
    }
    // The server on 127.0.9.<host>, the console's interface on the next address.
    void Start(int host, int pingTimeout = 120)
    {
        address = "127.0.9." + std::to_string(host);
        // A failed assertion here returns from Start only; the test body carries on and fails at
        // its first check of a connection.
        ASSERT_TRUE(server.Start(address, 6667, pingTimeout));
        netHostStartInterfaceForTests(("127.0.9." + std::to_string(host + 1)).c_str());
    }
    Client& Connect(const char* nick, bool blocking = false, chatNickErrorCallback nickError = RetryWithDigit)
    {
        // Clients are held by pointer because the chat library is given the addresses of global
        // and rec, and tests keep the returned reference. Growing the vector moves the pointers
        // but not the clients.
        clients.emplace_back(std::make_unique<Client>());
        Client& client = *clients.back();
        client.chat = chatConnect(address.c_str(), 6667, nick, "a krexpro player", &client.global, nickError, nullptr,
                                  chattest::ConnectCallback, &client.rec, blocking ? CHATTrue : CHATFalse);
        return client;
    }
    bool Pump(const std::function<bool()>& until, int milliseconds = 5000)
    {
        // The whole list is passed, not just the client being waited on, since an event on one
        // client often follows from what another sends. A condition that is never true lets a
        // fixed time pass instead.
        return chattest::Pump(clients, until, milliseconds);
    }
    void Enter(Client& client, const char* channel, const char* password = nullptr, bool blocking = false)
    {
        chatEnterChannel(client.chat, channel, password, &client.channel, chattest::EnterCallback, &client.rec,
                         blocking ? CHATTrue : CHATFalse);
    }

    NgircdServer server;
    std::string address;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(ChatNgircd, RegistersJoinsTalksSetsModesKicksAndQuits)
{
    Start(30);
    // Blocking, so the connect event and the nick can be checked at once; bob below connects
    // without blocking and has to be pumped.
    Client& alice = Connect("alice", true);
    ASSERT_NE(alice.chat, nullptr);
    EXPECT_TRUE(alice.Has("connect 1"));
    EXPECT_STREQ(chatGetNick(alice.chat), "alice");
    Client& bob = Connect("bob");
    ASSERT_NE(bob.chat, nullptr);
    ASSERT_TRUE(Pump([&] { return bob.Has("connect 1"); }));

    // Blocking enter: the callback has run when the call returns.
    Enter(alice, "#room", nullptr, true);
    EXPECT_TRUE(alice.Has("enter 1 0 #room"));
    ASSERT_TRUE(Pump([&] { return alice.HasPrefix("mode #room "); }));
    chatSetChannelTopic(alice.chat, "#room", "hockey tonight");
    ASSERT_TRUE(Pump([&] { return alice.Has("topic #room hockey tonight"); }));

    Enter(bob, "#room");
    ASSERT_TRUE(Pump([&] { return bob.Has("enter 1 0 #room") && alice.Has("joined #room bob 0"); }));
    ASSERT_TRUE(Pump([&] { return bob.Has("topic #room hockey tonight"); }));
    EXPECT_TRUE(alice.Has("users #room"));
    // Cleared so that the enumeration's answer is the only event. There is no Pump before the size
    // check: bob is in the room, so the call must answer before it returns, even without blocking.
    bob.rec.events.clear();
    chatEnumUsers(bob.chat, "#room", chattest::EnumUsersCallback, &bob.rec, CHATFalse);
    ASSERT_EQ(bob.rec.events.size(), 1u);
    // The number after each name differs between alice, who opened the room, and bob, who joined
    // later: 2 against 0.
    EXPECT_NE(bob.rec.events[0].find("alice/2"), std::string::npos) << bob.rec.events[0];
    EXPECT_NE(bob.rec.events[0].find("bob/0"), std::string::npos) << bob.rec.events[0];

    // The kind of message comes back as a number: CHAT_MESSAGE as 0, CHAT_ACTION as 1 and
    // CHAT_NOTICE as 2. A message to a user is recorded as "private" rather than with a channel.
    chatSendChannelMessage(bob.chat, "#room", "hi", CHAT_MESSAGE);
    chatSendChannelMessage(bob.chat, "#room", "waves", CHAT_ACTION);
    chatSendChannelMessage(bob.chat, "#room", "note", CHAT_NOTICE);
    chatSendUserMessage(alice.chat, "bob", "psst", CHAT_MESSAGE);
    ASSERT_TRUE(Pump([&] {
        return alice.Has("message #room bob 0 hi") && alice.Has("message #room bob 1 waves") &&
               alice.Has("message #room bob 2 note") && bob.Has("private alice 0 psst");
    }));
    // Nothing another player types becomes a command.
    chatSendChannelMessage(bob.chat, "#room", "x\r\nPART #room", CHAT_MESSAGE);

    // Modes, their echoes, and the password.
    CHATChannelMode mode{CHATFalse, CHATFalse, CHATFalse, CHATTrue, CHATTrue, CHATTrue, 8};
    chatSetChannelMode(alice.chat, "#room", &mode);
    chatSetChannelPassword(alice.chat, "#room", CHATTrue, "sesame");
    // bob sets nothing himself, so the limit of 8 and the password he holds can only have come
    // from the server's echoes. seen is read only once ciGetChannelMode has succeeded.
    ASSERT_TRUE(Pump([&] {
        CHATChannelMode seen{};
        return ciGetChannelMode(bob.c(), "#room", &seen) && seen.Moderated && seen.Limit == 8 &&
               std::string(ciGetChannelPassword(alice.c(), "#room")) == "sesame" &&
               std::string(ciGetChannelPassword(bob.c(), "#room")) == "sesame";
    }));

    // A third player: the names from the server, a wrong key, the list.
    Client& carol = Connect("carol", true);
    ASSERT_NE(carol.chat, nullptr);
    // carol is outside the room, so unlike bob's call above this one has to ask the server, and it
    // blocks until the two names are in.
    chatEnumUsers(carol.chat, "#room", chattest::EnumUsersCallback, &carol.rec, CHATTrue);
    EXPECT_TRUE(carol.HasPrefix("names 1 #room 2 ")) << carol.rec.events.back();
    Enter(carol, "#room", "wrong");
    // The first number is failure and the second the reason; a wrong password gives 5.
    ASSERT_TRUE(Pump([&] { return carol.Has("enter 0 5 #room"); }));
    // No filter, so all channels are listed: one "each" event per channel with its index, topic
    // and user count, then one "all" event with the same facts as comma-separated lists.
    chatEnumChannels(carol.chat, nullptr, chattest::EnumEachCallback, chattest::EnumAllCallback, &carol.rec, CHATTrue);
    EXPECT_TRUE(carol.HasPrefix("each 1 0 #room hockey tonight 2"));
    // The server's own channel is listed too.
    EXPECT_TRUE(carol.Has("all 1 2 #room,&SERVER hockey tonight,Server Messages 2,0"));
    Enter(carol, "#room", "sesame");
    ASSERT_TRUE(Pump([&] { return carol.Has("enter 1 0 #room") && alice.Has("joined #room carol 0"); }));

    // Kick, part and quit as the others see them.
    chatSendRaw(alice.chat, "KICK #room carol :out");
    // The number after the nick in a "parted" event tells how the player went: 0 for leaving, 1
    // for quitting, 2 for a kick. Only a kick names who did it; bob's leaving below ends in
    // (null).
    ASSERT_TRUE(Pump([&] { return carol.Has("kicked #room alice out") && alice.Has("parted #room carol 2 out alice"); }));
    EXPECT_FALSE(ciInChannel(carol.c(), "#room"));
    // The reason "bye" reaching alice also shows that bob was still in the room, so the PART
    // inside his earlier message was never carried out.
    chatLeaveChannel(bob.chat, "#room", "bye");
    ASSERT_TRUE(Pump([&] { return alice.Has("parted #room bob 0 bye (null)"); }));
    EXPECT_FALSE(ciUserInChannel(alice.c(), "bob", "#room"));
    Enter(carol, "#room", "sesame");
    ASSERT_TRUE(Pump([&] { return alice.rec.events.back() == "users #room" && carol.Has("enter 1 0 #room"); }));
    chatDisconnect(carol.chat);
    // carol stays in the list of clients, so the ended handle must not be left there for a later
    // Pump or the teardown.
    carol.chat = nullptr;
    ASSERT_TRUE(Pump([&] { return alice.HasPrefix("parted #room carol 1 "); }));

    // The server ends the link with ERROR, reported once.
    chatSendRaw(alice.chat, "QUIT :done");
    ASSERT_TRUE(Pump([&] { return alice.HasPrefix("disconnected "); }));
    int reports = 0;
    // Another 200 ms of pumping gives a second report time to turn up before they are counted.
    Pump([&] { return false; }, 200);
    for (const std::string& e : alice.rec.events)
        reports += e.rfind("disconnected ", 0) == 0;
    EXPECT_EQ(reports, 1);
    EXPECT_STREQ(chatGetNick(alice.chat), "");
}

TEST_F(ChatNgircd, NickInUseAndInvalidNickAreRetried)
{
    Start(32);
    Client& alice = Connect("alice", true);
    ASSERT_NE(alice.chat, nullptr);
    // The server refuses the second "alice", RetryWithDigit answers with "alice1", and the same
    // connection then completes.
    Client& second = Connect("alice");
    ASSERT_TRUE(Pump([&] { return second.Has("connect 1"); }));
    EXPECT_TRUE(second.Has("nickerror 0 alice"));
    EXPECT_STREQ(chatGetNick(second.chat), "alice1");
    Client& invalid = Connect("9lives");
    ASSERT_TRUE(Pump([&] { return invalid.Has("connect 1"); }));
    EXPECT_TRUE(invalid.HasPrefix("nickerror 1 "));
    EXPECT_STREQ(chatGetNick(invalid.chat), "carol");
    // Without a nick-error callback the connection fails.
    Client& plain = Connect("alice", false, nullptr);
    ASSERT_TRUE(Pump([&] { return plain.Has("connect 0"); }));
    // Blocking, a failed connection gives no handle.
    Client& blocked = Connect("alice", true, nullptr);
    EXPECT_EQ(blocked.chat, nullptr);
    EXPECT_TRUE(blocked.Has("connect 0"));
}

TEST_F(ChatNgircd, ServerPingsAreAnswered)
{
    // The server's shortest idle time before it pings.
    Start(34, 10);
    Client& alice = Connect("alice", true);
    ASSERT_NE(alice.chat, nullptr);
    std::vector<std::string> raw;
    // Set after the blocking connect, both in the struct passed to it and in the connection's own
    // callbacks, so the lines of the registration itself are not recorded.
    alice.global.raw = chattest::RawCallback;
    alice.c()->globalCallbacks.raw = chattest::RawCallback;
    // Pinged after 10 s idle; an unanswered ping would end the link 20 s on.
    ASSERT_TRUE(Pump([&] { return alice.HasPrefix("raw PING "); }, 15000));
    Pump([&] { return false; }, 1000);
    EXPECT_FALSE(alice.HasPrefix("disconnected"));
    EXPECT_EQ(alice.c()->connected, CHATTrue);
}

TEST_F(ChatNgircd, ALostServerIsReportedAsDisconnected)
{
    Start(36);
    Client& alice = Connect("alice", true);
    ASSERT_NE(alice.chat, nullptr);
    // alice sends nothing after this, so the loss has to be noticed while the client is merely
    // being pumped.
    server.Stop();
    ASSERT_TRUE(Pump([&] { return alice.HasPrefix("disconnected "); }));
    EXPECT_EQ(alice.c()->connected, CHATFalse);
}

}  // namespace
