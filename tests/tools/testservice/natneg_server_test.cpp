// The service's negotiation servers, spoken to by hand: registrations are
// acknowledged where they came from, a complete pair is told where each
// partner was seen (or the relay face that stands for it), and the
// console folders the service readies.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tools/testservice/ConsoleFolder.h"
#include "tools/testservice/NatNegServer.h"
#include "tools/testservice/Service.h"

namespace {

namespace fs = std::filesystem;

// Begins each datagram that Init builds, and the first test expects it at the front of the
// server's connect message too.
const unsigned char kMagic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};

// Takes the port in host order and stores it in network order. Port 0 serves two uses here: bind
// picks a free port, or the caller wants just the address part for a comparison.
sockaddr_in At(const char* address, uint16_t port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address, &at.sin_addr);
    return at;
}

// A UDP socket bound to one loopback address on a port the system picks, so each console can have
// its own address on one machine. The object owns the descriptor and closes it when destroyed;
// hand it on by reference, because a copy would close the same descriptor a second time.
struct Udp {
    int fd;
    explicit Udp(const char* address)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = At(address, 0);
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    ~Udp() { close(fd); }
    // Asks the system for the bound address, since the port was chosen by bind. Both parts come
    // back in network order, ready to compare with bytes in a datagram.
    sockaddr_in Local() const
    {
        sockaddr_in at{};
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        return at;
    }
    void Send(const sockaddr_in& to, const std::vector<unsigned char>& bytes) const
    {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // The datagrams arriving within `ms`.
    std::vector<std::vector<unsigned char>> Within(int ms, std::vector<sockaddr_in>* senders = nullptr) const
    {
        // Datagrams queued before the call are returned as well, so a call whose result is dropped
        // serves to drain the socket. Unless poll or recvfrom fails, the whole window is waited
        // out even after something has arrived, which lets callers count replies and check for
        // silence.
        std::vector<std::vector<unsigned char>> out;
        pollfd p{fd, POLLIN, 0};
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // The timeout is worked out afresh on each pass, so a stream of datagrams can't
            // stretch the window: with 300 ms asked for and one arriving after 120, the next poll
            // waits at most about 180.
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (poll(&p, 1, left > 0 ? left : 0) <= 0)
                break;
            std::vector<unsigned char> d(600);
            sockaddr_in from{};
            socklen_t length = sizeof from;
            ssize_t got = recvfrom(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0)
                break;
            d.resize(static_cast<size_t>(got));
            out.push_back(d);
            // Senders are appended, not replaced. Their indexes match the returned datagrams only
            // if the caller passes an empty vector, hence the clear() calls between uses.
            if (senders)
                senders->push_back(from);
        }
        return out;
    }
};

// Builds a 21-byte message: magic at 0 to 5, type at 7, cookie at 8 to 11 with the high byte
// first, then port type, side and the game port flag. Cookie 0xC0FFEE becomes 00 C0 FF EE. The
// tests send type 0 to register and type 6 to acknowledge a connect, and expect type 1 back for a
// registration.
std::vector<unsigned char> Init(uint32_t cookie, unsigned char portType, unsigned char side, bool gamePort,
                                unsigned char type = 0)
{
    std::vector<unsigned char> d(kMagic, kMagic + 6);
    d.insert(d.end(), {2, type, static_cast<unsigned char>(cookie >> 24), static_cast<unsigned char>(cookie >> 16),
                       static_cast<unsigned char>(cookie >> 8), static_cast<unsigned char>(cookie), portType, side,
                       static_cast<unsigned char>(gamePort), 127, 0, 2, 1, 0, 0});
    return d;
}

// A console of the test: a game socket and a negotiation socket.
struct Console {
    Udp game, negotiation;
    explicit Console(const char* address) : game(address), negotiation(address) {}
    void Register(const char* server1, const char* server2, uint32_t cookie, unsigned char side) const
    {
        // Port type 0 leaves from the game socket, and that is the address the partner is later
        // told. Types 1 and 2 leave from the negotiation socket, one to each server; the connect
        // message arrives there.
        game.Send(At(server1, testservice::kNatNegPort), Init(cookie, 0, side, true));
        negotiation.Send(At(server1, testservice::kNatNegPort), Init(cookie, 1, side, true));
        negotiation.Send(At(server2, testservice::kNatNegPort), Init(cookie, 2, side, true));
    }
};

class NatNegServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("krexpro_natnegsrv_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The service must be stopped and joined before its folder goes, and before the thread
        // member is destroyed, since destroying a joinable thread ends the process.
        Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Starts the service on its own thread and returns once it is ready or has failed. A
    // natneg.cfg meant for it has to be in dir before this call.
    void Serve(std::vector<std::string> modes = {})
    {
        options.dir = dir.string();
        options.address = "127.0.2.20";
        options.modes = modes;
        // The thread holds this local by reference, so the wait below must not end before ready is
        // set. On a failed start ok is written first and ready after it, so the assertion sees the
        // failure.
        std::atomic<bool> ready{false};
        thread = std::thread([this, &ready] {
            std::string error;
            ok = testservice::RunService(options, stop, [&ready] { ready.store(true); }, &error);
            if (!ok)
                ready.store(true);
        });
        while (!ready.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ok);
    }
    // Can be called twice, as when a test stops the service itself and TearDown follows: the
    // second call finds nothing to join. The stop flag is not reset, so a fixture serves one run.
    void Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    fs::path dir;
    testservice::Options options;
    std::atomic<bool> stop{false};
    std::atomic<bool> ok{true};
    std::thread thread;
    const char* server1 = "127.0.2.20";
    // Options carry just server1; the second server is expected one address above it.
    const char* server2 = "127.0.2.21";
};

TEST_F(NatNegServerTest, RegistrationsAreAcknowledgedAndAPairIsToldWhereTheOtherIs)
{
    Serve();
    Console a("127.0.2.11"), b("127.0.2.12");
    a.Register(server1, server2, 0xC0FFEE, 0);
    // Each of the three is acknowledged to the socket it came from, by the
    // server it went to, as the same bytes retyped.
    std::vector<sockaddr_in> from;
    auto onGame = a.game.Within(200, &from);
    ASSERT_EQ(onGame.size(), 1u);
    std::vector<unsigned char> expected = Init(0xC0FFEE, 0, 0, true, 1);
    EXPECT_EQ(onGame[0], expected);
    EXPECT_EQ(ntohs(from[0].sin_port), testservice::kNatNegPort);
    from.clear();
    auto onNegotiation = a.negotiation.Within(200, &from);
    ASSERT_EQ(onNegotiation.size(), 2u);
    char text[INET_ADDRSTRLEN];
    std::vector<std::string> servers;
    for (const sockaddr_in& s : from)
        servers.push_back(inet_ntop(AF_INET, &s.sin_addr, text, sizeof text));
    // The two replies may arrive in either order, so the addresses are sorted before comparing.
    std::sort(servers.begin(), servers.end());
    EXPECT_EQ(servers, (std::vector<std::string>{server1, server2}));
    // Alone, nobody is connected.
    EXPECT_TRUE(a.negotiation.Within(100).empty());

    b.Register(server1, server2, 0xC0FFEE, 1);
    // Takes b's game acknowledgement off the socket and gives the server time to pair the two.
    b.game.Within(100);
    for (const Console* c : {&a, &b}) {
        const Console& partner = c == &a ? b : a;
        from.clear();
        auto got = c->negotiation.Within(300, &from);
        // b's two acknowledgements come first.
        std::vector<unsigned char> connect;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].size() == 20 && got[i][7] == 5) {
                connect = got[i];
                EXPECT_EQ(from[i].sin_addr.s_addr, At(server1, 0).sin_addr.s_addr);
                EXPECT_EQ(ntohs(from[i].sin_port), testservice::kNatNegPort);
            }
        // Fatal on purpose, because the checks below read as far as byte 19.
        ASSERT_EQ(connect.size(), 20u);
        EXPECT_EQ(std::memcmp(connect.data(), kMagic, 6), 0);
        // The lowest cookie byte, 0xEE of 0xC0FFEE, sits at the same offset as in a registration.
        EXPECT_EQ(connect[11], 0xEE);
        const sockaddr_in seen = partner.game.Local();
        EXPECT_EQ(std::memcmp(connect.data() + 12, &seen.sin_addr.s_addr, 4), 0);
        EXPECT_EQ(std::memcmp(connect.data() + 16, &seen.sin_port, 2), 0);
        EXPECT_EQ(connect[19], 0);
    }
    // Until acknowledged the connect comes again; then it stops.
    EXPECT_FALSE(a.negotiation.Within(700).empty());
    a.negotiation.Send(At(server1, testservice::kNatNegPort), Init(0xC0FFEE, 0, 0, false, 6));
    // Clears connects sent before the acknowledgement was handled, so the next window shows only
    // what came after it.
    a.negotiation.Within(100);
    EXPECT_TRUE(a.negotiation.Within(700).empty());
    EXPECT_FALSE(b.negotiation.Within(700).empty());
}

TEST_F(NatNegServerTest, ARegistrationAgainAfterTheConnectIsANewNegotiationWhateverThePartnerAcknowledged)
{
    Serve();
    Console a("127.0.2.17"), b("127.0.2.18");
    auto connects = [](const Udp& socket, int ms) {
        int n = 0;
        for (const auto& d : socket.Within(ms))
            n += d.size() == 20 && d[7] == 5;
        return n;
    };
    a.Register(server1, server2, 900, 0);
    b.Register(server1, server2, 900, 1);
    EXPECT_GE(connects(a.negotiation, 300), 1);
    EXPECT_GE(connects(b.negotiation, 300), 1);
    // a acknowledges its connect; b's acknowledgement is lost, and b's
    // negotiation socket is gone by the time both negotiate again.
    a.negotiation.Send(At(server1, testservice::kNatNegPort), Init(900, 0, 0, false, 6));
    // Gives the server time to take in a's acknowledgement before the second round begins.
    a.game.Within(50);
    // b is first to negotiate again, a after it.
    Console a2("127.0.2.17"), b2("127.0.2.18");
    b2.Register(server1, server2, 900, 1);
    // Keeps the order fixed: b2's registration is handled while the old negotiation is
    // acknowledged on a's side alone, and a2 joins afterwards.
    b2.game.Within(50);
    a2.Register(server1, server2, 900, 0);
    // At least one, not exactly one, because an unacknowledged connect is repeated.
    EXPECT_GE(connects(a2.negotiation, 400), 1);
    EXPECT_GE(connects(b2.negotiation, 400), 1);
}

TEST_F(NatNegServerTest, ARelaysFacesAreAnnouncedAndModesMisbehave)
{
    std::ofstream(dir / "natneg.cfg") << "# the relay between the consoles\nface 127.0.2.13 127.0.2.15\n";
    Serve({"natneg-refuse"});
    Console a("127.0.2.13"), b("127.0.2.14");
    a.Register(server1, server2, 77, 0);
    b.Register(server1, server2, 77, 1);
    // Returns the first connect after the full 300 ms window, or an empty vector, which the size
    // assertions below catch before any byte is read.
    auto connectOf = [](const Console& c) {
        for (const auto& d : c.negotiation.Within(300))
            if (d.size() == 20 && d[7] == 5)
                return d;
        return std::vector<unsigned char>();
    };
    const auto toA = connectOf(a);
    const auto toB = connectOf(b);
    ASSERT_EQ(toA.size(), 20u);
    ASSERT_EQ(toB.size(), 20u);
    // a reaches b by the relay's face, at the port b was seen from.
    const sockaddr_in face = At("127.0.2.15", 0);
    const sockaddr_in bGame = b.game.Local();
    EXPECT_EQ(std::memcmp(toA.data() + 12, &face.sin_addr.s_addr, 4), 0);
    EXPECT_EQ(std::memcmp(toA.data() + 16, &bGame.sin_port, 2), 0);
    const sockaddr_in aGame = a.game.Local();
    EXPECT_EQ(std::memcmp(toB.data() + 12, &aGame.sin_addr.s_addr, 4), 0);
    // Refused: the registration timed out at the server.
    EXPECT_EQ(toA[19], 2);
    EXPECT_EQ(toB[19], 2);
}

TEST_F(NatNegServerTest, SilentServersAnswerNothingAndBadFacesStopTheStart)
{
    Serve({"natneg-silent"});
    Console a("127.0.2.16");
    a.Register(server1, server2, 5, 0);
    EXPECT_TRUE(a.game.Within(200).empty());
    EXPECT_TRUE(a.negotiation.Within(50).empty());
    // Ends the silent service before its folder gets a different natneg.cfg.
    Stop();

    std::ofstream(dir / "natneg.cfg") << "face 127.0.2.1\n";
    testservice::Options bad;
    bad.dir = dir.string();
    bad.address = "127.0.2.22";
    std::unique_ptr<testservice::Server> server = testservice::MakeNatNegServer();
    std::string error;
    // Start is called directly, not through Serve, so that the error text can be read. A face line
    // needs two addresses, and this one has one.
    EXPECT_FALSE(server->Start(bad, &error));
    EXPECT_NE(error.find("natneg.cfg line 1"), std::string::npos) << error;
}

TEST(TestServiceConsoleFolder, CardAndOnlineSettingsKeepingTheUsersOwnLines)
{
    const fs::path user = fs::temp_directory_path() / ("krexpro_console_" + std::to_string(::getpid()));
    fs::remove_all(user);
    fs::create_directories(user);
    // Two lines the service has no value for, which must survive, around a chat line it must
    // replace.
    std::ofstream(user / "online.cfg") << "secret_key = Zz9\nchat = elsewhere\nlink_peer = 127.0.0.2\n";
    std::string error;
    ASSERT_TRUE(testservice::ReadyConsoleFolder(user.string(), "127.0.0.1", "127.0.0.9", &error)) << error;
    std::ifstream card(user / "memcards" / "port0-slot0" / "NETCONF" / "net.cfg");
    std::stringstream cardText;
    cardText << card.rdbuf();
    EXPECT_NE(cardText.str().find("address = 127.0.0.1\n"), std::string::npos);
    EXPECT_NE(cardText.str().find("default = yes\n"), std::string::npos);
    std::ifstream online(user / "online.cfg");
    std::stringstream onlineText;
    onlineText << online.rdbuf();
    const std::string text = onlineText.str();
    for (const char* line : {"secret_key = Zz9\n", "link_peer = 127.0.0.2\n", "chat = 127.0.0.9\n",
                             "natneg1 = 127.0.0.9\n", "natneg2 = 127.0.0.10\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The old chat value has to be gone, not merely followed by the new one.
    EXPECT_EQ(text.find("elsewhere"), std::string::npos);
    EXPECT_FALSE(testservice::ReadyConsoleFolder(user.string(), "not-an-address", "127.0.0.9", &error));
    EXPECT_EQ(testservice::NextAddress("127.0.0.254"), "");
    // The last part is counted up as a number, so 9 becomes 10.
    EXPECT_EQ(testservice::NextAddress("10.0.0.9"), "10.0.0.10");
    fs::remove_all(user);
}

}  // namespace
