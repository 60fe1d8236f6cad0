// The message layer against a server played by hand: framing, readers,
// error replies, status, buddy messages, limits, profile info.
#include <gtest/gtest.h>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "tests/psx2/onlinekit/gp/PresenceClient.h"
#include "tools/testservice/PresenceServer.h"

using namespace presencetest;
using servicetest::HandServer;

namespace {

constexpr const char* kHand = "127.0.7.3";
constexpr int kProfile = 5000;

// Each test plays the server: it accepts the client, reads what the client sends and writes raw
// replies. The client moves on only while a wait runs the function that client->Pump() hands over,
// so each wait for a reply has to be given it.
class PresenceMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests("127.0.7.1");
        // Bound before the client exists, so that a login has something to connect to.
        server = std::make_unique<HandServer>(kHand, 29900);
        ASSERT_TRUE(server->bound);
        client = std::make_unique<Client>(kHand);
    }
    void TearDown() override
    {
        // The client goes first, while the server and the network it uses still exist; the network
        // is reset last.
        client.reset();
        server.reset();
        netHostReset();
    }

    // Logs the client in, answering as the service would.
    void LogIn(const char* password = "Secret42")
    {
        ASSERT_EQ(client->Login("alpha", password), GP_NO_ERROR);
        ASSERT_TRUE(server->Accept(client->Pump()));
        // The text SERVERCHAL enters both proofs below. The id 1 is that of the login operation,
        // which is how the reply finds it.
        server->Send("\\lc\\1\\challenge\\SERVERCHAL\\id\\1\\final\\");
        std::string login = server->ReceiveUntil("\\final\\", client->Pump());
        ASSERT_EQ(login.rfind("\\login\\", 0), 0u) << login;
        std::string user = valueOf(login, "user");
        std::string userChallenge = valueOf(login, "challenge");
        EXPECT_EQ(user, "alpha@alpha@krex2004ps2.com") << "the nick, \"@\" and the e-mail";
        EXPECT_EQ(userChallenge.size(), 32u);
        std::string digest = digestOf(password);
        // The client proves that it knows the password by hashing with its own challenge first and
        // the server's second. The server's proof below takes them the other way round, so neither
        // side can pass by repeating what the other sent.
        EXPECT_EQ(valueOf(login, "response"),
                  testservice::LoginProof(digest, user, userChallenge, "SERVERCHAL"));
        // Emptied so that a later ReceiveUntil sees only what the client sends after the login.
        server->received.clear();
        // Session key 4242 is handed out here, and later expectations look for it in the messages
        // the client sends through the server.
        server->Send("\\lc\\2\\sesskey\\4242\\userid\\1000\\profileid\\" + std::to_string(kProfile) + "\\proof\\" +
                     testservice::LoginProof(digest, user, "SERVERCHAL", userChallenge) + "\\id\\1\\final\\");
        ASSERT_TRUE(client->WaitLogin());
        ASSERT_EQ(client->heard.login.result, GP_NO_ERROR);
    }

    // Sends bytes and runs the client until `done` or a short while passes.
    void Feed(const std::string& bytes, const std::function<bool()>& done = [] { return false; })
    {
        server->Send(bytes);
        // Running out of time is no failure here, so a test must check the outcome itself. With
        // the default `done` the full 0.3 seconds pass, which gives something unwanted the time to
        // show up.
        servicetest::PumpUntil(done, client->Pump(), 0.3);
    }

    std::unique_ptr<HandServer> server;
    std::unique_ptr<Client> client;
};

TEST_F(PresenceMessages, MessagesSplitAcrossReadsOrMergedAreHandledInOrder)
{
    LogIn();
    gpSetCallback(&client->connection, GP_RECV_BUDDY_MESSAGE, OnMessage, &client->heard);
    // The first piece stops inside the text and has no \final\. The second piece brings "lo" and
    // the end, making "hello", and carries a whole second message behind it, so a single read has
    // to yield two callbacks.
    Feed("\\bm\\1\\f\\77\\msg\\hel");
    EXPECT_TRUE(client->heard.messages.empty()) << "half a message waits";
    Feed("lo\\final\\\\bm\\1\\f\\78\\msg\\two\\final\\", [&] { return client->heard.messages.size() == 2; });
    ASSERT_EQ(client->heard.messages.size(), 2u);
    EXPECT_EQ(client->heard.messages[0], std::make_pair(77, std::string("hello")));
    EXPECT_EQ(client->heard.messages[1], std::make_pair(78, std::string("two")));
}

TEST_F(PresenceMessages, KeepAliveAloneIsIgnoredAndWithMoreIsDropped)
{
    LogIn();
    gpSetCallback(&client->connection, GP_RECV_BUDDY_MESSAGE, OnMessage, &client->heard);
    // Three messages in one write: a bare keep-alive, a keep-alive with a buddy message from 9
    // inside it, and a proper one from 10. As messages are handled in order, a text let through
    // from 9 would stand first in the list and fail the last check.
    Feed("\\ka\\\\final\\\\ka\\\\bm\\1\\f\\9\\msg\\x\\final\\\\bm\\1\\f\\10\\msg\\after\\final\\",
         [&] { return !client->heard.messages.empty(); });
    EXPECT_EQ(client->State(), GPI_CONNECTED);
    EXPECT_TRUE(client->heard.errors.empty());
    // The keep-alive with more in it is no buddy message either.
    ASSERT_EQ(client->heard.messages.size(), 1u);
    EXPECT_EQ(client->heard.messages[0].second, "after");
}

TEST_F(PresenceMessages, ErrorRepliesSetCodeAndTextAndOnlyFatalOnesDisconnect)
{
    LogIn();
    Feed("\\error\\\\err\\258\\errmsg\\Bad nick here\\final\\", [&] { return !client->heard.errors.empty(); });
    ASSERT_EQ(client->heard.errors.size(), 1u);
    EXPECT_EQ(client->heard.errors[0].result, GP_SERVER_ERROR);
    EXPECT_EQ(client->heard.errors[0].errorCode, GP_LOGIN_BAD_NICK);
    EXPECT_EQ(client->heard.errors[0].fatal, GP_NON_FATAL);
    EXPECT_EQ(client->heard.errorTexts[0], "Bad nick here");
    EXPECT_EQ(client->State(), GPI_CONNECTED);

    // Without a text the text is emptied; without a code the code stays.
    Feed("\\error\\\\err\\261\\final\\", [&] { return client->heard.errors.size() == 2; });
    // This reply has no \err\, so the code 261 from the reply before it is reported again, as
    // GP_LOGIN_BAD_PROFILE, with the new text.
    Feed("\\error\\\\errmsg\\Keeps the code\\final\\", [&] { return client->heard.errors.size() == 3; });
    ASSERT_EQ(client->heard.errors.size(), 3u);
    EXPECT_EQ(client->heard.errorTexts[1], "");
    EXPECT_EQ(client->heard.errors[2].errorCode, GP_LOGIN_BAD_PROFILE);
    EXPECT_EQ(client->heard.errorTexts[2], "Keeps the code");

    Feed("\\error\\\\err\\0\\errmsg\\Gone\\fatal\\\\final\\", [&] { return client->State() == GPI_DISCONNECTED; });
    EXPECT_EQ(client->heard.errors.back().fatal, GP_FATAL);
    EXPECT_EQ(client->State(), GPI_DISCONNECTED);
}

TEST_F(PresenceMessages, StatusIsSentOncePerChangeWithSlashesForBackslashes)
{
    LogIn();
    // The backslash separates keys and values on the wire, so one inside a text would split it.
    // On\line therefore travels as On/line.
    EXPECT_EQ(gpSetStatus(&client->connection, GP_ONLINE, "On\\line", "netruntime://127.0.7.1:9103"), GP_NO_ERROR);
    EXPECT_EQ(gpSetStatus(&client->connection, GP_ONLINE, "On\\line", "netruntime://127.0.7.1:9103"), GP_NO_ERROR);
    std::string sent = server->ReceiveUntil("\\final\\", client->Pump());
    // A second copy of the status would need time to arrive, hence the extra tenth of a second
    // after the first \final\.
    servicetest::PumpUntil([] { return false; }, client->Pump(), 0.1);
    // The awaited text does not come, so the wait runs out and returns what has been collected.
    // Comparing the whole of it shows that two equal calls sent one message.
    sent = server->ReceiveUntil("never", [] {}, 0.05);
    EXPECT_EQ(sent, "\\status\\1\\sesskey\\4242\\statstring\\On/line\\locstring\\netruntime://127.0.7.1:9103\\final\\");
    server->received.clear();
    // A new location alone is enough to send again, though status and text are the same as before.
    EXPECT_EQ(gpSetStatus(&client->connection, GP_ONLINE, "On\\line", "elsewhere"), GP_NO_ERROR);
    EXPECT_EQ(server->ReceiveUntil("\\final\\", client->Pump()),
              "\\status\\1\\sesskey\\4242\\statstring\\On/line\\locstring\\elsewhere\\final\\");
    // A null text is refused by the call itself, and errorString names the argument at fault.
    EXPECT_EQ(gpSetStatus(&client->connection, GP_ONLINE, nullptr, "x"), GP_PARAMETER_ERROR);
    EXPECT_STREQ((*client)->errorString, "Invalid statusString.");
    EXPECT_EQ(gpSetStatus(&client->connection, GP_ONLINE, "x", nullptr), GP_PARAMETER_ERROR);
    EXPECT_STREQ((*client)->errorString, "Invalid locationString.");
}

TEST_F(PresenceMessages, BuddyMessagesOfEachKindReachTheirCallbacks)
{
    LogIn();
    Heard& heard = client->heard;
    gpSetCallback(&client->connection, GP_RECV_BUDDY_MESSAGE, OnMessage, &heard);
    gpSetCallback(&client->connection, GP_RECV_BUDDY_REQUEST, OnRequest, &heard);
    gpSetCallback(&client->connection, GP_RECV_BUDDY_STATUS, OnStatus, &heard);
    gpSetCallback(&client->connection, GP_RECV_GAME_INVITE, OnInvite, &heard);
    // A buddy request's text ends in |signed| and a signature of 32 characters. The callback gets
    // the text before it, and the signature is kept in the sender's profile record.
    const std::string sig(32, 'a');
    // All four go out in one write. The invite is last and messages are handled in order, so once
    // it has arrived the other three have been dealt with.
    Feed("\\bm\\1\\f\\11\\date\\99\\msg\\hi there\\final\\"
         "\\bm\\2\\f\\12\\msg\\let me in|signed|" + sig + "\\final\\"
         "\\bm\\100\\f\\13\\msg\\|s|2|ss|Playing|ls|rink|ip|2130708227|p|6500\\final\\"
         "\\bm\\101\\f\\14\\msg\\|p|765\\final\\",
         [&] { return !heard.invites.empty(); });
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0], std::make_pair(11, std::string("hi there")));
    ASSERT_EQ(heard.requests.size(), 1u);
    EXPECT_EQ(heard.requests[0], std::make_pair(12, std::string("let me in")));
    GPIProfile* requester = nullptr;
    // The request itself has created the record for profile 12; nothing in the test added it
    // beforehand.
    ASSERT_TRUE(gpiGetProfile(&client->connection, 12, &requester));
    EXPECT_STREQ(requester->authSig, sig.c_str());
    EXPECT_EQ(requester->requestCount, 1);
    ASSERT_EQ(heard.statuses.size(), 1u);
    EXPECT_EQ(heard.statuses[0].profile, 13);
    GPIProfile* buddy = nullptr;
    ASSERT_TRUE(gpiGetProfile(&client->connection, 13, &buddy));
    ASSERT_NE(buddy->buddyStatus, nullptr);
    EXPECT_EQ(buddy->buddyStatus->status, GP_PLAYING);
    EXPECT_STREQ(buddy->buddyStatus->statusString, "Playing");
    EXPECT_STREQ(buddy->buddyStatus->locationString, "rink");
    EXPECT_EQ(buddy->buddyStatus->ip, sceEENetHtonl(2130708227u));
    EXPECT_EQ(buddy->buddyStatus->port, sceEENetHtons(6500));
    ASSERT_EQ(heard.invites.size(), 1u);
    EXPECT_EQ(heard.invites[0].profile, 14);
    EXPECT_EQ(heard.invites[0].productID, 765);

    // A ping is answered through the server when the sender named no port.
    server->received.clear();
    // A message of type 102 is answered by one of type 103, sent to the profile it came from and
    // carrying the same text, 1.
    Feed("\\bm\\102\\f\\15\\msg\\1\\final\\");
    EXPECT_EQ(server->ReceiveUntil("\\final\\", client->Pump()),
              "\\bm\\103\\sesskey\\4242\\t\\15\\msg\\1\\final\\");
    EXPECT_TRUE(heard.errors.empty());
}

TEST_F(PresenceMessages, MalformedBuddyMessagesAreFatalParseErrors)
{
    // Each case breaks one rule: a signature of 31 characters instead of 32, a status without |s|,
    // an invite whose product is empty, and a message without the sender's \f\.
    const char* cases[] = {
        "\\bm\\2\\f\\12\\msg\\short|signed|0123456789012345678901234567890\\final\\",
        "\\bm\\100\\f\\13\\msg\\|ss|no status number\\final\\",
        "\\bm\\101\\f\\14\\msg\\|p|\\final\\",
        "\\bm\\1\\msg\\no sender\\final\\",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // A fatal error ends the session, so each case needs a new server and client. The first
        // round discards the pair gtest has set up, and gtest's own TearDown clears away the last.
        TearDown();
        SetUp();
        LogIn();
        gpSetCallback(&client->connection, GP_RECV_BUDDY_MESSAGE, OnMessage, &client->heard);
        Feed(c, [&] { return client->State() == GPI_DISCONNECTED; });
        ASSERT_FALSE(client->heard.errors.empty());
        EXPECT_EQ(client->heard.errors[0].errorCode, GP_PARSE);
        EXPECT_EQ(client->heard.errors[0].fatal, GP_FATAL);
        EXPECT_EQ(client->heard.errorTexts[0], "Unexpected data was received from the server.");
        EXPECT_EQ(client->State(), GPI_DISCONNECTED);
    }
}

TEST_F(PresenceMessages, AStatusWithoutItsTextsStoresEmptyTexts)
{
    LogIn();
    // Only |s| is required in a status. The texts, address and port may be missing and then become
    // empty strings and zeros. With a null third argument the lookup just tells whether the record
    // exists.
    Feed("\\bm\\100\\f\\13\\msg\\|s|1\\final\\",
         [&] { return gpiGetProfile(&client->connection, 13, nullptr); });
    GPIProfile* buddy = nullptr;
    ASSERT_TRUE(gpiGetProfile(&client->connection, 13, &buddy));
    ASSERT_NE(buddy->buddyStatus, nullptr);
    EXPECT_STREQ(buddy->buddyStatus->statusString, "");
    EXPECT_EQ(buddy->buddyStatus->ip, 0u);
    EXPECT_EQ(buddy->buddyStatus->port, 0);
}

TEST_F(PresenceMessages, AServerThatNeverEndsAMessageIsCutOff)
{
    LogIn();
    // These 1,248,576 bytes hold no \final\, so no message can ever be cut from them. The client
    // has to give up at some size below that instead of storing bytes without end.
    std::string flood(1024 * 1024 + 200000, 'x');
    server->Send(flood);
    ASSERT_TRUE(servicetest::PumpUntil([&] { return client->State() == GPI_DISCONNECTED; }, client->Pump()));
    ASSERT_FALSE(client->heard.errors.empty());
    EXPECT_EQ(client->heard.errors.back().errorCode, GP_PARSE);
    EXPECT_EQ(client->heard.errors.back().fatal, GP_FATAL);
}

TEST_F(PresenceMessages, AServerThatClosesEndsTheSession)
{
    LogIn();
    server->CloseClient();
    ASSERT_TRUE(servicetest::PumpUntil([&] { return client->State() == GPI_DISCONNECTED; }, client->Pump()));
    ASSERT_FALSE(client->heard.errors.empty());
    // An orderly close by the server is reported with a code of its own, apart from the parse
    // error that bad data gives.
    EXPECT_EQ(client->heard.errors.back().errorCode, GP_CONNECTION_CLOSED);
    EXPECT_EQ(client->heard.errorTexts.back(), "The server has closed the connection.");
    // The closed link's socket and buffers go with the client.
    client.reset();
    // TearDown resets the client once more, which an empty unique_ptr allows.
    EXPECT_EQ(netHostOpenSockets(), 0);
}

TEST_F(PresenceMessages, LoginRepliesThatAreMalformedOrUnprovenFail)
{
    // In turn: no session key, a step number other than 2, the proof with its challenges swapped,
    // and a right proof with more text behind it. Texts are compared exactly, and the two parse
    // errors are spelled differently, so each must stay as it is.
    struct {
        const char* reply;  // after the challenge; PROOF stands for the right proof
        GPErrorCode code;
        const char* text;
    } cases[] = {
        {"\\lc\\2\\userid\\1\\profileid\\2\\proof\\PROOF\\id\\1\\final\\", GP_PARSE,
         "Unexepected data was received from the server."},
        {"\\lc\\3\\sesskey\\1\\userid\\1\\profileid\\2\\proof\\PROOF\\id\\1\\final\\", GP_PARSE,
         "Unexpected data was received from the server."},
        {"\\lc\\2\\sesskey\\1\\userid\\1\\profileid\\2\\proof\\SWAPPED\\id\\1\\final\\", GP_LOGIN_SERVER_AUTH_FAILED,
         "Could not authenticate server."},
        // Only the proof's first 32 characters count.
        {"\\lc\\2\\sesskey\\1\\userid\\1\\profileid\\2\\proof\\PROOFtrailing\\id\\1\\final\\", GP_GENERAL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Each reply ends or completes a login, so each case starts over with a new server and
        // client.
        TearDown();
        SetUp();
        ASSERT_EQ(client->Login("alpha", "Secret42"), GP_NO_ERROR);
        ASSERT_TRUE(server->Accept(client->Pump()));
        server->Send("\\lc\\1\\challenge\\SERVERCHAL\\id\\1\\final\\");
        std::string login = server->ReceiveUntil("\\final\\", client->Pump());
        std::string digest = digestOf("Secret42");
        std::string user = valueOf(login, "user"), userChallenge = valueOf(login, "challenge");
        std::string reply = c.reply;
        std::string proof = testservice::LoginProof(digest, user, "SERVERCHAL", userChallenge);
        // This equals the response the client has just sent. A server without the password could
        // send it straight back, so the client must not accept it.
        std::string swapped = testservice::LoginProof(digest, user, userChallenge, "SERVERCHAL");
        size_t at;
        if ((at = reply.find("PROOF")) != std::string::npos)
            reply.replace(at, 5, proof);
        if ((at = reply.find("SWAPPED")) != std::string::npos)
            reply.replace(at, 7, swapped);
        server->Send(reply);
        // The login callback comes on failure as well as on success, so this wait ends either way
        // and the result tells them apart.
        ASSERT_TRUE(client->WaitLogin());
        // GP_GENERAL in the table marks the case that is expected to succeed; it is not an error
        // the client reports.
        if (c.code == GP_GENERAL) {
            EXPECT_EQ(client->heard.login.result, GP_NO_ERROR);
            continue;
        }
        ASSERT_FALSE(client->heard.errors.empty());
        EXPECT_EQ(client->heard.errors[0].errorCode, c.code);
        EXPECT_EQ(client->heard.errorTexts[0], c.text);
        EXPECT_NE(client->heard.login.result, GP_NO_ERROR);
        // The reply did name profile 2, but a login that failed must not pass an id on.
        EXPECT_EQ(client->heard.login.profile, 0);
    }
}

TEST_F(PresenceMessages, TheLoginCarriesTheListeningPortAndLowerCaseEmail)
{
    std::string email = "Alpha@KREX.com";
    // gpConnect is called directly because the test chooses the e-mail address and the firewall
    // setting itself.
    ASSERT_EQ(gpConnect(&client->connection, "alpha", email.c_str(), "pw", GP_NO_FIREWALL, GP_NON_BLOCKING, OnLogin,
                        &client->heard),
              GP_NO_ERROR);
    ASSERT_TRUE(server->Accept(client->Pump()));
    server->Send("\\lc\\1\\challenge\\C\\id\\1\\final\\");
    std::string login = server->ReceiveUntil("\\final\\", client->Pump());
    EXPECT_EQ(valueOf(login, "user"), "alpha@alpha@krex.com");
    int port = sceEENetNtohs(static_cast<uint16_t>((*client)->peerPort));
    EXPECT_NE(port, 0);
    // The port is written as a signed 16-bit number: 50000 would appear as -15536. Ports below
    // 32768 look the same either way.
    EXPECT_EQ(valueOf(login, "port"), std::to_string(static_cast<int16_t>(port)));
    EXPECT_EQ(login.find("\\firewall\\"), std::string::npos);
    EXPECT_EQ(login.find("\\userid\\"), std::string::npos) << "no ids before the service names them";
}

TEST_F(PresenceMessages, BehindAFirewallThereIsNoListeningSocket)
{
    ASSERT_EQ(gpConnect(&client->connection, "alpha", "a@b.c", "pw", GP_FIREWALL, GP_NON_BLOCKING, OnLogin,
                        &client->heard),
              GP_NO_ERROR);
    // Checked before the server has even accepted: whether to listen for other players is settled
    // within gpConnect.
    EXPECT_EQ((*client)->peerSocket, -1);
    ASSERT_TRUE(server->Accept(client->Pump()));
    server->Send("\\lc\\1\\challenge\\C\\id\\1\\final\\");
    std::string login = server->ReceiveUntil("\\final\\", client->Pump());
    // The keys are matched as one piece, so their order counts too. With no listening socket the
    // port is sent as 0.
    EXPECT_NE(login.find("\\firewall\\1\\port\\0\\id\\1\\final\\"), std::string::npos) << login;
}

// Profile info: the reply's fields, their defaults, and a birthday that
// fails the request instead of leaving it pending.
TEST_F(PresenceMessages, ProfileInfoRepliesFillTheRecordWithDefaults)
{
    LogIn();
    GPIOperation_s* op = nullptr;
    // The operation is added directly, and the reply below is tied to it by nothing but its \id\.
    ASSERT_EQ(gpiAddOperation(&client->connection, GPI_GET_INFO, nullptr, &op, GP_NON_BLOCKING, OnInfo,
                              &client->heard),
              GP_NO_ERROR);
    int id = op->id;
    EXPECT_EQ(id, 2) << "the first operation after the login";
    // The day sits in the top byte, the month in the next and the year in the low 16 bits: 31
    // December 1999 is 520093696 + 786432 + 1999 = 520882127.
    uint32_t birthday = (31u << 24) | (12u << 16) | 1999u;
    // The nick is longer than the record holds, and 30 of its 40 characters are kept. ICQ number,
    // public mask and picture are left out on purpose, to show their defaults of -1, GP_MASK_ALL
    // and 0.
    Feed("\\pi\\\\profileid\\9\\nick\\" + std::string(40, 'n') + "\\sex\\1\\birthday\\" + std::to_string(birthday) +
             "\\loc\\Turku\\sig\\0123\\id\\" + std::to_string(id) + "\\final\\",
         [&] { return !client->heard.infos.empty(); });
    ASSERT_EQ(client->heard.infos.size(), 1u);
    const GPProfileInfoArg& info = client->heard.infos[0];
    EXPECT_EQ(info.result, GP_NO_ERROR);
    EXPECT_EQ(info.profile, 9);
    EXPECT_EQ(std::string(info.nick), std::string(30, 'n'));
    EXPECT_EQ(info.sex, GP_FEMALE);
    EXPECT_EQ(info.icquin, -1);
    EXPECT_EQ(info.publicmask, GP_MASK_ALL);
    EXPECT_EQ(info.pic, 0);
    EXPECT_EQ(info.birthday, 31);
    EXPECT_EQ(info.birthmonth, 12);
    EXPECT_EQ(info.birthyear, 1999);
    EXPECT_STREQ(info.place, "Turku");
    GPIProfile* profile = nullptr;
    ASSERT_TRUE(gpiGetProfile(&client->connection, 9, &profile));
    // The signature is not part of what the callback gets. It is kept in the profile record, where
    // opening a link to that player can use it.
    EXPECT_STREQ(profile->peerSig, "0123");
    ASSERT_NE(profile->cache, nullptr);

    ASSERT_EQ(gpiAddOperation(&client->connection, GPI_GET_INFO, nullptr, &op, GP_NON_BLOCKING, OnInfo,
                              &client->heard),
              GP_NO_ERROR);
    id = op->id;
    // 30 February does not exist, even in a leap year such as 2000, though day and month are each
    // within range.
    uint32_t badDay = (30u << 24) | (2u << 16) | 2000u;
    Feed("\\pi\\\\profileid\\10\\birthday\\" + std::to_string(badDay) + "\\sig\\x\\id\\" + std::to_string(id) +
             "\\final\\",
         [&] { return client->heard.infos.size() == 2; });
    ASSERT_EQ(client->heard.infos.size(), 2u);
    // The callback still runs, with an error result, so whoever waits for the reply is told. Only
    // this request fails; the session stays up.
    EXPECT_EQ(client->heard.infos[1].result, GP_PARAMETER_ERROR);
    EXPECT_FALSE(gpiFindOperationByID(&client->connection, nullptr, id)) << "the request is not left pending";
    EXPECT_EQ(client->State(), GPI_CONNECTED);
}

TEST(PresenceBirthdays, DatesFromNineteenHundredToJuneTwentySeventyNine)
{
    // A day of 0 passes with or without a month, but a day without a month does not. 1900 is no
    // leap year and 2000 is. The last valid date is 6 June 2079, and since 31 May 2079 passes, the
    // month has to be compared before the day.
    const struct {
        int day, month, year;
        bool valid;
    } cases[] = {
        {0, 0, 0, true},      {31, 12, 1999, true}, {30, 2, 2000, false}, {29, 2, 2000, true},
        {29, 2, 1900, false}, {28, 2, 1900, true},  {6, 6, 2079, true},   {7, 6, 2079, false},
        {1, 1, 2080, false},  {31, 5, 2079, true},  {31, 4, 2001, false}, {0, 7, 2001, true},
        {1, 0, 2001, false},  {0, 0, 2001, true},   {1, 13, 2001, false}, {-1, 1, 2001, false},
        {1, 1, 1899, false},  {29, 2, 2004, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gpiIsValidDate(c.day, c.month, c.year) == GPITrue, c.valid)
            << c.day << "." << c.month << "." << c.year;
}

TEST(PresenceReaders, AKeyIsFoundOnlyWhereAPairBegins)
{
    char value[64];
    // "sig" here is the nick's value, not a key.
    EXPECT_FALSE(gpiValueForKey("\\pi\\\\nick\\sig\\abc", "\\sig\\", value, sizeof value));
    ASSERT_TRUE(gpiValueForKey("\\pi\\\\nick\\sig\\sig\\abc", "\\sig\\", value, sizeof value));
    EXPECT_STREQ(value, "abc");
    // A key at the very end has an empty value, which still counts as found.
    ASSERT_TRUE(gpiValueForKey("\\a\\1\\b\\", "\\b\\", value, sizeof value));
    EXPECT_STREQ(value, "");
    // At most capacity-1 characters.
    ASSERT_TRUE(gpiValueForKey("\\k\\0123456789abcdefghij", "\\k\\", value, 16));
    // 15 characters and the closing 0 fill the 16 bytes. A value that was cut still counts as
    // found.
    EXPECT_STREQ(value, "0123456789abcde");
    // The same reader serves the texts inside buddy messages, whose pairs are separated by |
    // instead of a backslash.
    ASSERT_TRUE(gpiValueForKey("|s|2|ss|text|p|6500", "|p|", value, sizeof value));
    EXPECT_STREQ(value, "6500");
    EXPECT_FALSE(gpiValueForKey("|ss|s|2", "|s|", value, sizeof value));
    // Key names are compared whole, so the tail of "ka" does not pass for "a".
    EXPECT_FALSE(gpiHasKey("\\ka\\", "\\a\\"));
}

TEST(PresenceReaders, PeerFramesAreReadOnlyWhenWhole)
{
    servicetest::InstallHeapHooks();
    GPConnection connection = nullptr;
    ASSERT_EQ(gpInitialize(&connection, 765), GP_NO_ERROR);
    GPITextBuffer buffer{};
    // The length is passed along because peer frames contain a 0 byte, at which a plain C string
    // would end.
    auto add = [&](const std::string& bytes) {
        gpiAppendStringToBufferLen(&connection, &buffer, bytes.data(), static_cast<int>(bytes.size()));
    };
    char* message = nullptr;
    int type = 0, length = 0;
    // The header announces 5 bytes of data and 3 are here. That is no error: the read succeeds and
    // leaves message null, meaning "ask again later".
    add("\\m\\1\\len\\5\\msg\\\nhel");
    EXPECT_EQ(gpiReadMessageFromBuffer(&connection, &buffer, &message, &type, &length), GP_NO_ERROR);
    EXPECT_EQ(message, nullptr);
    add(std::string("lo") + '\0');
    ASSERT_EQ(gpiReadMessageFromBuffer(&connection, &buffer, &message, &type, &length), GP_NO_ERROR);
    ASSERT_NE(message, nullptr);
    // The length covers the data alone, without the 0 that closes the frame.
    EXPECT_EQ(std::string(message, static_cast<size_t>(length)), "hello");
    EXPECT_EQ(type, 1);
    // Drops the frame just read, closing 0 included, so the next read starts at the next frame.
    gpiClipBufferToPosition(&connection, &buffer);
    EXPECT_EQ(buffer.len, 0);

    // The last case has no data at all and fails even so: the announced length is checked at once,
    // not after 70000 bytes have been waited for.
    const std::string bad[] = {
        std::string("\\m\\1\\len\\2\\msg\\\nabX"),                        // no 0 after the data
        std::string("\\len\\2\\msg\\\nab") + '\0',                        // no type
        std::string("\\m\\1\\msg\\\nab") + '\0',                          // no length
        std::string("\\m\\1\\len\\2\\text\\\nab") + '\0',                 // not "\msg\" before the line feed
        std::string("\\m\\1\\len\\70000\\msg\\\n"),                       // more than a peer may send
    };
    for (const std::string& b : bad) {
        // What a refused frame leaves in the buffer would otherwise stand in front of the next
        // case. The memory itself is reused and freed once at the end.
        buffer.len = buffer.pos = 0;
        add(b);
        EXPECT_EQ(gpiReadMessageFromBuffer(&connection, &buffer, &message, &type, &length), GP_NETWORK_ERROR) << b;
    }
    gpiFreeBuffer(&buffer);
    gpDestroy(&connection);
}

TEST(PresenceOperations, IdsStartAtTwoAfterAResetAndTheLoginIsOne)
{
    servicetest::InstallHeapHooks();
    GPConnection connection = nullptr;
    ASSERT_EQ(gpInitialize(&connection, 765), GP_NO_ERROR);
    GPIOperation_s* a = nullptr;
    GPIOperation_s* b = nullptr;
    GPIOperation_s* login = nullptr;
    // The login takes the fixed id 1 and uses up no number, so the operations before and after it
    // get 2 and 3.
    gpiAddOperation(&connection, GPI_GET_INFO, nullptr, &a, GP_NON_BLOCKING, nullptr, nullptr);
    gpiAddOperation(&connection, GPI_CONNECT, nullptr, &login, GP_NON_BLOCKING, nullptr, nullptr);
    gpiAddOperation(&connection, GPI_GET_INFO, nullptr, &b, GP_NON_BLOCKING, nullptr, nullptr);
    EXPECT_EQ(a->id, 2);
    EXPECT_EQ(login->id, 1);
    EXPECT_EQ(b->id, 3);
    EXPECT_EQ(gpiClient(&connection)->operationList, b) << "newest first";
    // After a reset the numbering starts over, and the next operation gets 2 again instead of 4.
    gpiReset(&connection);
    gpiAddOperation(&connection, GPI_GET_INFO, nullptr, &a, GP_NON_BLOCKING, nullptr, nullptr);
    EXPECT_EQ(a->id, 2);
    gpDestroy(&connection);
    EXPECT_EQ(connection, nullptr);
}

// In blocking mode the awaited operation's callbacks and error reports are
// called; the rest wait for the next ordinary pass, in order.
TEST(PresenceCallbacks, BlockingPassesCallOnlyTheAwaitedOperationAndErrors)
{
    servicetest::InstallHeapHooks();
    GPConnection connection = nullptr;
    ASSERT_EQ(gpInitialize(&connection, 765), GP_NO_ERROR);
    std::vector<std::string> calls;
    // The lambda captures nothing, so it can serve as a plain function pointer; the list reaches
    // it through param.
    auto record = [](GPConnection*, void* arg, void* param) {
        static_cast<std::vector<std::string>*>(param)->push_back(static_cast<const char*>(arg));
    };
    auto queue = [&](const char* text, int operation, int type) {
        // The text must outlive this lambda, since the callback runs in a later pass, so it is
        // allocated and not kept on the stack.
        char* arg = static_cast<char*>(gpiMalloc(16));
        std::snprintf(arg, 16, "%s", text);
        // This operation is gone by the time the callbacks run, so nothing but the id taken from
        // it now can be matched later. An id of 0 here means the callback belongs to no operation.
        GPIOperation_s op{};
        op.id = operation;
        gpiAddCallback(&connection, GPICallback{record, &calls}, arg, operation ? &op : nullptr, type);
    };
    queue("status", 0, GPI_ADD_NORMAL);
    queue("login", 1, GPI_ADD_NORMAL);
    queue("error", 0, GPI_ADD_ERROR);
    queue("other", 7, GPI_ADD_NORMAL);
    // Waiting for operation 1 calls "login" and also "error", which belongs to no operation. The
    // argument 0 below asks for an ordinary pass, which calls the two left over in the order they
    // were queued.
    gpiProcessCallbacks(&connection, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"login", "error"}));
    gpiProcessCallbacks(&connection, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"login", "error", "status", "other"}));
    gpDestroy(&connection);
}

}  // namespace
