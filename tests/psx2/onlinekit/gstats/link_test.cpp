// The statistics link: its handshake and failures, a two-player game's
// final snapshot as the service decodes it, and the bytes on the wire.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "host/net/OnlineServiceDefaults.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "tests/common/JoinedThread.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/StatsServer.h"

namespace {

constexpr const char* kService = "127.0.7.10";

class StatsLink : public ::testing::Test {
protected:
    // The link reads its host, game name and key from globals that outlive a test, so they are all
    // written again here, before a test opens the link.
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests("127.0.7.11");
        std::snprintf(StatsServerHostname, sizeof StatsServerHostname, "%s", kService);
        std::snprintf(gcd_gamename, sizeof gcd_gamename, "%s", "krex2004ps2");
        std::snprintf(gcd_secret_key, sizeof gcd_secret_key, "%s", onlinedefaults::kSecretKey);
        g_statsWaitMilliseconds = 5000;
    }
    void TearDown() override
    {
        // FreeGame with null frees the current game. Both calls also run after a test that stopped
        // halfway, so no game or link reaches the next one. The wait is restored because one test
        // shortens it.
        FreeGame(nullptr);
        CloseStatsConnection();
        g_statsWaitMilliseconds = 5000;
        netHostReset();
    }
};

TEST_F(StatsLink, ATwoPlayerGameArrivesExactly)
{
    servicetest::Service service(kService);
    ASSERT_EQ(InitStatsConnection(0), GE_NOERROR);
    EXPECT_TRUE(IsStatsConnected());
    statsgame_t game = NewGame(1);
    ASSERT_NE(game, nullptr);
    // A new game becomes `g_statsgame`, and the operations below mean that game when they are
    // given null.
    EXPECT_EQ(g_statsgame, game);
    NewPlayer(nullptr, 0, "alpha");
    // The backslash would break the key and value format; the service is expected to see "bra/vo".
    NewPlayer(nullptr, 1, "bra\\vo");
    ServerOpString(nullptr, "hostname", BucketSet, const_cast<char*>("rink one"));
    EXPECT_EQ(ServerOpInt(nullptr, "gametype", BucketSet, 2), 2);
    EXPECT_EQ(PlayerOpInt(nullptr, "score", BucketAdd, 3, 0), 3) << "the first operation stores its operand";
    EXPECT_EQ(PlayerOpInt(nullptr, "score", BucketAdd, 2, 0), 5);
    EXPECT_EQ(PlayerOpInt(nullptr, "score", BucketSet, 1, 1), 1);
    EXPECT_DOUBLE_EQ(PlayerOpFloat(nullptr, "rate", BucketSet, 0.5, 1), 0.5);
    // No team has an id in this system: team keys change nothing.
    EXPECT_EQ(TeamOpInt(nullptr, "goals", BucketSet, 4, 0), 4);
    // A player number beyond the array leaves everything unchanged.
    EXPECT_EQ(PlayerOpInt(nullptr, "score", BucketSet, 9, 5), 9);
    EXPECT_EQ(SendGameSnapShot(nullptr, nullptr, 1), GE_NOERROR);
    // Kept now, because the game is freed before the service's output is compared.
    int sesskey = game->sesskey;
    FreeGame(nullptr);
    EXPECT_EQ(g_statsgame, nullptr);
    CloseStatsConnection();

    std::string lines;
    // The service handles the snapshot in its own time, so its log is polled until it has text.
    // The link is already closed and there is nothing to pump, hence the empty function.
    ASSERT_TRUE(servicetest::PumpUntil([&] { return !(lines = service.Log("stats")).empty(); }, [] {}));
    ASSERT_EQ(lines.back(), '\n');
    lines.pop_back();
    EXPECT_EQ(lines.find('\n'), std::string::npos) << "one line a snapshot";
    // The whole map is compared, so an extra key fails as well: neither "goals" nor a score of 9
    // may appear. The times are 0 because both players joined within the game's first second, and
    // the score is 3 + 2 = 5.
    std::map<std::string, std::string> expected = {
        {"sesskey", std::to_string(sesskey)},
        {"done", "1"},
        {"hostname", "rink one"},
        {"gametype", "2"},
        {"ctime_0", "0"},
        {"player_0", "alpha"},
        {"ctime_1", "0"},
        {"player_1", "bra/vo"},
        {"score_0", "5"},
        {"score_1", "1"},
        {"rate_1", "0.500000"},
    };
    EXPECT_EQ(servicetest::StatsPairs(lines), expected) << lines;
    EXPECT_NE(service.Log("stats.log").find("newgame " + std::to_string(sesskey)), std::string::npos);
}

TEST_F(StatsLink, HandshakeFailuresCloseTheLink)
{
    // Each case stops the handshake at a later point: no address, no listener, no challenge, no
    // session key, and last a response made with the wrong secret, which is reported as
    // GE_NOCONNECT rather than as bad data.
    struct {
        const char* name;
        const char* host;
        std::vector<std::string> modes;
        bool serve;
        const char* secret;
        int result;
    } cases[] = {
        {"no host name", "", {}, false, onlinedefaults::kSecretKey, GE_NODNS},
        {"nobody listening", "127.0.7.12", {}, false, onlinedefaults::kSecretKey, GE_NOCONNECT},
        {"no challenge", kService, {"stats-silent"}, true, onlinedefaults::kSecretKey, GE_DATAERROR},
        {"no sesskey", kService, {"stats-no-sesskey"}, true, onlinedefaults::kSecretKey, GE_DATAERROR},
        {"wrong secret key", kService, {}, true, "NotTheKey", GE_NOCONNECT},
    };
    // The silent cases last as long as the wait does, so it is cut from five seconds to 300 ms.
    g_statsWaitMilliseconds = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The service lives for one round, so its address is free again when the next case starts
        // its own.
        servicetest::Service service(kService, c.modes, c.serve);
        std::snprintf(StatsServerHostname, sizeof StatsServerHostname, "%s", c.host);
        std::snprintf(gcd_secret_key, sizeof gcd_secret_key, "%s", c.secret);
        EXPECT_EQ(InitStatsConnection(0), c.result);
        EXPECT_FALSE(IsStatsConnected());
        EXPECT_EQ(NewGame(1), nullptr) << "no game without a link";
        EXPECT_EQ(g_statsgame, nullptr);
    }
    // Counted after all five failures: a socket left open by one of them would show here.
    EXPECT_EQ(netHostOpenSockets(), 0);
}

TEST_F(StatsLink, GamesAndPlayersKeepTheirNumbers)
{
    EXPECT_EQ(SendGameSnapShot(nullptr, "x", 1), GE_DATAERROR) << "no game";
    servicetest::Service service(kService);
    ASSERT_EQ(InitStatsConnection(0), GE_NOERROR);
    statsgame_t game = NewGame(1);
    ASSERT_NE(game, nullptr);
    // Two and a half seconds ago: the player's time is in whole seconds,
    // with room for a slow run between this clock read and the next.
    game->sttime = current_time() - 2500;
    // Player 3 is the first to join. The array grows to four entries, the skipped numbers hold -1,
    // and the player gets index 0. Keys use that index, hence "ctime_0" and not "ctime_3".
    NewPlayer(game, 3, "late");
    ASSERT_EQ(game->numplayers, 4);
    EXPECT_EQ(game->playernums[0], -1);
    EXPECT_EQ(game->playernums[2], -1);
    EXPECT_EQ(game->playernums[3], 0);
    EXPECT_EQ(BucketFind(game->buckets, "ctime_0")->vals.ival, 2);
    // A number without a player makes its key with -1.
    PlayerOpInt(game, "score", BucketSet, 1, 1);
    EXPECT_NE(BucketFind(game->buckets, "score_-1"), nullptr);
    statsgame_t second = NewGame(0);
    ASSERT_NE(second, nullptr);
    // Games opened on the same link take consecutive session keys.
    EXPECT_EQ(second->sesskey, game->sesskey + 1);
    // Freeing a game that is not the current one leaves `g_statsgame` alone.
    FreeGame(game);
    EXPECT_EQ(g_statsgame, second);
    FreeGame(nullptr);
    CloseStatsConnection();
    // Without the link the snapshot cannot go.
    EXPECT_EQ(NewGame(1), nullptr);
}

// Links opened one after another, as a match's reports open them, within
// a millisecond on a fast network: no key names two games.
TEST_F(StatsLink, LinksOpenedBackToBackNeverRepeatAKey)
{
    servicetest::Service service(kService);
    // A set drops duplicates, so its size equals the number of games, 6 * 3 = 18, only if no key
    // came twice.
    std::set<int> keys;
    int games = 0;
    for (int link = 0; link < 6; ++link) {
        ASSERT_EQ(InitStatsConnection(0), GE_NOERROR);
        for (int i = 0; i < 3; ++i) {
            statsgame_t game = NewGame(0);
            ASSERT_NE(game, nullptr);
            keys.insert(game->sesskey);
            ++games;
            FreeGame(game);
        }
        CloseStatsConnection();
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(games));
}

// The service played by hand: the challenge arrives in pieces, and every
// message on the wire is scrambled with a plain "\final\" after it.
TEST_F(StatsLink, RepliesAreReadWholeAndMessagesEndWithAPlainFinal)
{
    servicetest::HandServer server("127.0.7.13", 29920);
    ASSERT_TRUE(server.bound);
    std::snprintf(StatsServerHostname, sizeof StatsServerHostname, "%s", "127.0.7.13");
    std::string key = onlinedefaults::kStatsLinkKey;
    // The text is taken by value because it is scrambled in place. The same function also
    // unscrambles: applied to received bytes further down, it gives back the plain text.
    auto scrambled = [&](std::string text) {
        testservice::StatsServerScramble(text, key);
        return text + "\\final\\";
    };
    std::atomic<int> result{-1};
    // InitStatsConnection blocks until the handshake is over, so it runs on a thread of its own
    // while this one plays the service. The result is atomic because both threads touch it.
    testthread::JoinedThread console([&] { result = InitStatsConnection(0); });
    ASSERT_TRUE(server.Accept([] {}));
    std::string challenge = scrambled("\\challenge\\ABCDEFGHIJ");
    // Nine bytes, then a pause long enough for the console to read them alone. It must keep
    // reading until the plain "\final\" arrives and not take the first piece for the message.
    server.Send(challenge.substr(0, 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Send(challenge.substr(9));
    std::string response = server.ReceiveUntil("\\final\\", [] {});
    // "\final\" is 7 characters. Without this check a shorter answer would make the unsigned
    // `size() - 7` wrap around.
    ASSERT_GE(response.size(), 7u);
    EXPECT_EQ(response.substr(response.size() - 7), "\\final\\");
    std::string plain = response.substr(0, response.size() - 7);
    testservice::StatsServerScramble(plain, key);
    EXPECT_NE(plain.find("\\response\\" + testservice::StatsServerExpectedResponse(
                                              "ABCDEFGHIJ", onlinedefaults::kStatsMultiplier, onlinedefaults::kSecretKey)),
              std::string::npos)
        << plain;
    // ReceiveUntil gathers into `received`, so the old text is dropped; otherwise the next call
    // could stop at a "\final\" already seen.
    server.received.clear();
    std::string reply = scrambled("\\sesskey\\321");
    server.Send(reply.substr(0, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Send(reply.substr(4));
    // The result may be read only after the join, when the handshake has returned.
    console.Join();
    EXPECT_EQ(result.load(), GE_NOERROR);

    statsgame_t game = NewGame(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->connid, 321);
    // NewGame sends a message of its own. It is read and dropped here, so that `wire` holds the
    // snapshot alone.
    server.ReceiveUntil("\\final\\", [] {});
    server.received.clear();
    EXPECT_EQ(SendGameSnapShot(game, "\\a\\1", 1), GE_NOERROR);
    std::string wire = server.ReceiveUntil("\\final\\", [] {});
    ASSERT_GE(wire.size(), 7u);
    EXPECT_EQ(wire.substr(wire.size() - 7), "\\final\\");
    std::string snapshot = wire.substr(0, wire.size() - 7);
    testservice::StatsServerScramble(snapshot, key);
    // The literal is split because a hexadecimal escape takes every hex digit after it: "\x01a"
    // would be one character.
    EXPECT_NE(snapshot.find("\x01" "a" "\x01" "1"), std::string::npos) << "backslashes of the data travel as 0x01";
    EXPECT_EQ(snapshot.find("\\a\\"), std::string::npos);
}

}  // namespace
