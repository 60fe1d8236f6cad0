// The pinger against itself (all three trips on one socket) and against a
// hand-driven socket standing for another console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/net/NetHost.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/pinger/pinger.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

constexpr unsigned short kPort = 13139;
constexpr unsigned short kOtherPort = 13140;
const char* const kAddress = "127.0.11.1";

struct Heard {
    unsigned int ip;
    unsigned short port;
    int ping;
    std::string data;
};

// The address of this vector is also what the pings pass as their parameter, which onReply checks
// to see that it comes back unchanged.
std::vector<Heard> g_replies;
std::vector<Heard> g_pinged;

void onReply(unsigned int ip, unsigned short port, int ping, const char* data, int len, void* param)
{
    EXPECT_EQ(param, &g_replies);
    // The data is null when a ping timed out. Otherwise the length is given explicitly, so zero
    // bytes are kept and the size can be checked.
    g_replies.push_back({ip, port, ping, data ? std::string(data, static_cast<size_t>(len)) : std::string()});
}

void onPinged(unsigned int ip, unsigned short port, int ping, const char* data, int len, void*)
{
    g_pinged.push_back({ip, port, ping, data ? std::string(data, static_cast<size_t>(len)) : std::string()});
}

// The port is that of the console the data goes to, not our own: an answer to the other socket
// reads "from 13140". The text is shorter than the field, and snprintf ends it with a zero.
void setData(unsigned int, unsigned short port, char* data, int len, void*)
{
    ASSERT_EQ(len, PINGER_DATA_SIZE);
    std::snprintf(data, static_cast<size_t>(len), "from %u", static_cast<unsigned>(port));
}

class Pinger : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests(kAddress);
        address = sceEENetInetAddr(kAddress);
        g_replies.clear();
        g_pinged.clear();
    }
    void TearDown() override
    {
        // The pinger is closed before the network under it is reset. The other socket exists only
        // in tests that opened it, hence the check for -1.
        pingerShutdown();
        if (other >= 0)
            sceEENetClose(other);
        netHostReset();
    }
    // The other console: a plain socket the test reads and writes.
    void OpenOther()
    {
        other = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, 0);
        ASSERT_GE(other, 0);
        sceEENetSockaddrIn at = To(kOtherPort);
        ASSERT_EQ(sceEENetBind(other, reinterpret_cast<sceEENetSockaddr*>(&at), sizeof at), 0);
    }
    // Both consoles share one address and differ by port alone, so the port is what tells them
    // apart in the tests.
    sceEENetSockaddrIn To(unsigned short port) const
    {
        sceEENetSockaddrIn at{};
        at.sin_len = sizeof at;
        at.sin_family = SCE_EENET_AF_INET;
        at.sin_port = sceEENetHtons(port);
        at.sin_addr.s_addr = address;
        return at;
    }
    void OtherSends(const unsigned char* data, int length)
    {
        sceEENetSockaddrIn to = To(kPort);
        ASSERT_EQ(sceEENetSendto(other, data, length, 0, reinterpret_cast<sceEENetSockaddr*>(&to), sizeof to), length);
    }
    // Builds a well-formed ping and hands it to the raw overload above, which also lets a test
    // send datagrams of the wrong length.
    void OtherSends(uint16_t trip, uint16_t a, uint16_t b, const char* data = nullptr)
    {
        unsigned char out[PINGER_DATAGRAM_SIZE];
        piWritePing(piUDPPing{PI_MAGIC, PI_VERSION, trip, a, b}, data, out);
        OtherSends(out, sizeof out);
    }
    // What the other console got, waiting up to `waitMs` for it.
    bool OtherReceives(piUDPPing* ping, std::string* data = nullptr, int waitMs = 1000)
    {
        // Waits without calling pingerThink, so the pinger does not move on while the other
        // console listens. Tests that need an answer from it must call ThinkFor first.
        for (int i = 0; i < waitMs && !CanReceiveOnSocket(other); ++i)
            msleep(1);
        if (!CanReceiveOnSocket(other))
            return false;
        // Larger than a ping, so that a datagram that is too long shows its real length and is
        // refused instead of being cut to fit.
        unsigned char in[64];
        const int got = sceEENetRecvfrom(other, in, sizeof in, 0, nullptr, nullptr);
        if (got != PINGER_DATAGRAM_SIZE || !piReadPing(in, ping))
            return false;
        if (data)
            *data = std::string(reinterpret_cast<char*>(in + 8), PINGER_DATA_SIZE);
        return true;
    }
    // Runs the pinger about once a millisecond until `done` holds. Without `done` it uses the
    // whole time, which is how the tests show that nothing more happens.
    void ThinkFor(int ms, const std::function<bool()>& done = nullptr)
    {
        for (int i = 0; i < ms && !(done && done()); ++i) {
            pingerThink();
            msleep(1);
        }
    }
    unsigned int address = 0;
    int other = -1;
};

TEST(PingerDatagram, ThirtyTwoBigEndianBytes)
{
    unsigned char out[PINGER_DATAGRAM_SIZE];
    char data[PINGER_DATA_SIZE];
    for (int i = 0; i < PINGER_DATA_SIZE; ++i)
        data[i] = static_cast<char>(i + 1);
    piWritePing(piUDPPing{PI_MAGIC, PI_VERSION, 2, 0x1234, 0xABCD}, data, out);
    // High byte first: trip 2 is 0, 2 and 0x1234 is 0x12, 0x34. The data follows these eight bytes
    // unchanged.
    const unsigned char head[8] = {0x91, 1, 0, 2, 0x12, 0x34, 0xAB, 0xCD};
    EXPECT_EQ(std::memcmp(out, head, 8), 0);
    EXPECT_EQ(std::memcmp(out + 8, data, PINGER_DATA_SIZE), 0);
    piUDPPing back{};
    ASSERT_TRUE(piReadPing(out, &back));
    EXPECT_EQ(back.ID_A, 0x1234);
    EXPECT_EQ(back.ID_B, 0xABCD);
    // Wrong magic, version or trip.
    for (int at : {0, 1, 3}) {
        unsigned char bad[PINGER_DATAGRAM_SIZE];
        std::memcpy(bad, out, sizeof bad);
        // Byte 3 is the low byte of the trip, and 4 is one past the last trip. For the magic and
        // the version a 0 is already wrong.
        bad[at] = at == 3 ? 4 : 0;
        EXPECT_FALSE(piReadPing(bad, &back)) << at;
    }
}

TEST_F(Pinger, PingingItselfRunsAllThreeTripsAndBothEndsLearnTheTime)
{
    ASSERT_EQ(pingerInit(nullptr, kPort, onPinged, nullptr, setData, nullptr), PINGERTrue);
    EXPECT_EQ(pingerInit(nullptr, kPort, onPinged, nullptr, setData, nullptr), PINGERFalse) << "one pinger";
    // Our own socket gets trip 1 and answers with trip 2, which brings onReply and sends trip 3,
    // which in turn brings onPinged. Both lists must fill before the wait ends.
    pingerPing(address, kPort, onReply, &g_replies, PINGERFalse, 5000);
    ThinkFor(1000, [] { return !g_replies.empty() && !g_pinged.empty(); });
    ASSERT_EQ(g_replies.size(), 1u);
    ASSERT_EQ(g_pinged.size(), 1u);
    EXPECT_EQ(g_replies[0].ip, address);
    EXPECT_EQ(g_replies[0].port, kPort);
    EXPECT_GE(g_replies[0].ping, 0);
    EXPECT_LT(g_replies[0].ping, 1000);
    EXPECT_EQ(g_replies[0].data.size(), static_cast<size_t>(PINGER_DATA_SIZE));
    // The comparison stops at the zero after the text, which is why the full size is checked
    // separately.
    EXPECT_STREQ(g_replies[0].data.c_str(), "from 13139");
    EXPECT_GE(g_pinged[0].ping, 0);
    // Nothing more comes: neither a time-out nor a second answer.
    ThinkFor(100);
    EXPECT_EQ(g_replies.size(), 1u);
    EXPECT_EQ(g_pinged.size(), 1u);
}

TEST_F(Pinger, ABlockingPingReturnsWithItsReplyDelivered)
{
    ASSERT_EQ(pingerInit("127.0.11.1", kPort, onPinged, nullptr, nullptr, nullptr), PINGERTrue);
    // No ThinkFor follows: a blocking ping does its own thinking and has called onReply by the
    // time it returns.
    pingerPing(address, kPort, onReply, &g_replies, PINGERTrue, 2000);
    ASSERT_EQ(g_replies.size(), 1u);
    EXPECT_GE(g_replies[0].ping, 0);
    EXPECT_EQ(g_replies[0].data, std::string(PINGER_DATA_SIZE, '\0')) << "zeros without a set-data callback";
}

TEST_F(Pinger, AnUnansweredPingTimesOutOnceAtTheFirstThinkPastItsDeadline)
{
    OpenOther();
    ASSERT_EQ(pingerInit(nullptr, kPort, nullptr, nullptr, nullptr, nullptr), PINGERTrue);
    pingerPing(address, kOtherPort, onReply, &g_replies, PINGERFalse, 50);
    piUDPPing got{};
    ASSERT_TRUE(OtherReceives(&got));
    EXPECT_EQ(got.trip, 1);
    EXPECT_NE(got.ID_A, 0);
    EXPECT_EQ(got.ID_B, 0);
    // Well past the 50 ms deadline and many thinks long, so a time-out reported more than once
    // would show in the count.
    ThinkFor(200);
    ASSERT_EQ(g_replies.size(), 1u);
    EXPECT_EQ(g_replies[0].ping, -1);
    EXPECT_TRUE(g_replies[0].data.empty());
    EXPECT_EQ(g_replies[0].port, kOtherPort);
    // A late answer to the expired ping is ignored.
    OtherSends(2, got.ID_A, 0);
    ThinkFor(50);
    EXPECT_EQ(g_replies.size(), 1u);
}

TEST_F(Pinger, WithoutAPingedCallbackTheAnswerCarriesNoIdAndNoThirdTripFollows)
{
    OpenOther();
    ASSERT_EQ(pingerInit(nullptr, kPort, nullptr, nullptr, setData, nullptr), PINGERTrue);
    OtherSends(1, 77, 0);
    ThinkFor(20);
    piUDPPing got{};
    std::string data;
    ASSERT_TRUE(OtherReceives(&got, &data));
    EXPECT_EQ(got.trip, 2);
    EXPECT_EQ(got.ID_A, 77);
    // Without a pinged callback nobody would want the measured time, so the answer gives no id and
    // the exchange ends at two trips.
    EXPECT_EQ(got.ID_B, 0);
    EXPECT_STREQ(data.c_str(), "from 13140");

    // And as the originator: an answer with ID_B 0 gets no third trip.
    pingerPing(address, kOtherPort, onReply, &g_replies, PINGERFalse, 1000);
    ASSERT_TRUE(OtherReceives(&got));
    OtherSends(2, got.ID_A, 0, "answer");
    ThinkFor(200, [] { return !g_replies.empty(); });
    ASSERT_EQ(g_replies.size(), 1u);
    EXPECT_STREQ(g_replies[0].data.c_str(), "answer");
    // Gives the pinger more turns, so that a third trip sent late would be seen too.
    ThinkFor(30);
    EXPECT_FALSE(CanReceiveOnSocket(other)) << "no third trip";
}

TEST_F(Pinger, TheAnswererMeasuresOnTheThirdTrip)
{
    OpenOther();
    ASSERT_EQ(pingerInit(nullptr, kPort, onPinged, nullptr, nullptr, nullptr), PINGERTrue);
    OtherSends(1, 9, 0);
    ThinkFor(20);
    piUDPPing got{};
    ASSERT_TRUE(OtherReceives(&got));
    ASSERT_EQ(got.trip, 2);
    // The id in the answer is what the third trip must bring back; the pinger finds the start time
    // of its measurement by it.
    ASSERT_NE(got.ID_B, 0);
    // A third trip naming an id nobody asked about is ignored.
    OtherSends(3, 0, static_cast<uint16_t>(got.ID_B + 100));
    ThinkFor(10);
    EXPECT_TRUE(g_pinged.empty());
    // The asker's id is 0 on the third trip and the answerer's id is the one it was given. The
    // data sent with it reaches onPinged.
    OtherSends(3, 0, got.ID_B, "thanks");
    ThinkFor(200, [] { return !g_pinged.empty(); });
    ASSERT_EQ(g_pinged.size(), 1u);
    EXPECT_STREQ(g_pinged[0].data.c_str(), "thanks");
    EXPECT_EQ(g_pinged[0].port, kOtherPort);
}

TEST_F(Pinger, LongDatagramsAreReadFromTheirStartShortOnesIgnored)
{
    OpenOther();
    ASSERT_EQ(pingerInit(nullptr, kPort, nullptr, nullptr, nullptr, nullptr), PINGERTrue);
    unsigned char out[40] = {};
    piWritePing(piUDPPing{PI_MAGIC, PI_VERSION, 1, 5, 0}, nullptr, out);
    // The same valid ping is sent twice, first one byte short and then with eight zero bytes after
    // it, so length is the only difference.
    OtherSends(out, 31);
    ThinkFor(20);
    piUDPPing got{};
    EXPECT_FALSE(OtherReceives(&got, nullptr, 100)) << "31 bytes are no ping";
    OtherSends(out, 40);
    ThinkFor(20);
    ASSERT_TRUE(OtherReceives(&got)) << "40 bytes are a ping and something more";
    EXPECT_EQ(got.trip, 2);
    EXPECT_EQ(got.ID_A, 5);
    // Wrong trips for their ids are ignored: trip 1 with an answer id, trip 3 with an asker id.
    OtherSends(1, 5, 6);
    OtherSends(3, 5, 6);
    ThinkFor(20);
    EXPECT_FALSE(OtherReceives(&got, nullptr, 100));
}

TEST_F(Pinger, TwoPingsAtOnceKeepTheirOwnIdsAndReplies)
{
    ASSERT_EQ(pingerInit(nullptr, kPort, onPinged, nullptr, nullptr, nullptr), PINGERTrue);
    pingerPing(address, kPort, onReply, &g_replies, PINGERFalse, 2000);
    pingerPing(address, kPort, onReply, &g_replies, PINGERFalse, 2000);
    // Both pings go to the same address and port, so nothing but their ids can match the answers
    // to them.
    ThinkFor(1000, [] { return g_replies.size() >= 2 && g_pinged.size() >= 2; });
    EXPECT_EQ(g_replies.size(), 2u);
    EXPECT_EQ(g_pinged.size(), 2u);
    for (const Heard& h : g_replies)
        EXPECT_GE(h.ping, 0);
}

TEST_F(Pinger, IdsWrapPastTheLastToOneNeverZero)
{
    OpenOther();
    ASSERT_EQ(pingerInit(nullptr, kPort, nullptr, nullptr, nullptr, nullptr), PINGERTrue);
    piUDPPing got{};
    uint16_t last = 0;
    // 65535 ids, then the next: one past the last is the first again.
    for (int i = 0; i < 65536; ++i) {
        // i = 0 takes id 1, i = 65534 takes 65535 and i = 65535 takes 1 again. Zero is skipped
        // because in a datagram it means no id.
        pingerPing(address, kOtherPort, nullptr, nullptr, PINGERFalse, 1);
        if (i == 0 || i == 65534 || i == 65535) {
            // The read below takes the oldest datagram waiting. It is the one just sent because
            // the passes that do not check an id empty the socket.
            ASSERT_TRUE(OtherReceives(&got));
            if (i == 0) {
                EXPECT_EQ(got.ID_A, 1);
            } else if (i == 65534) {
                EXPECT_EQ(got.ID_A, 65535);
            } else {
                EXPECT_EQ(got.ID_A, 1) << "after " << last;
            }
            last = got.ID_A;
        } else {
            // Drain the other console's socket now and then.
            while (CanReceiveOnSocket(other))
                sceEENetRecvfrom(other, &got, sizeof got, 0, nullptr, nullptr);
            // The pings expire after 1 ms, and a think now and then clears the expired ones out
            // while the loop goes on.
            if (i % 1024 == 0)
                pingerThink();
        }
    }
}

TEST_F(Pinger, PortZeroOpensNoSocketAndPingsGoNowhere)
{
    // Port 0 still counts as a successful start, but there is no socket to send from. The ping
    // below is therefore dropped at once and does not even time out.
    ASSERT_EQ(pingerInit(nullptr, 0, nullptr, nullptr, nullptr, nullptr), PINGERTrue);
    pingerPing(address, kPort, onReply, &g_replies, PINGERFalse, 1);
    ThinkFor(20);
    EXPECT_TRUE(g_replies.empty()) << "a ping never sent has no reply";
    pingerShutdown();
    // A second start is refused while a pinger is running, so this success shows that the shutdown
    // ended the first one.
    EXPECT_EQ(pingerInit(nullptr, kPort, nullptr, nullptr, nullptr, nullptr), PINGERTrue) << "nothing was left";
}

}  // namespace
