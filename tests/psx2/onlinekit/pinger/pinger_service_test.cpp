// The console's pinger against the service's pinger peer, which answers a
// first trip with the second and measures nothing itself. Addresses
// 127.0.6.20 and 127.0.6.21.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "host/net/NetHost.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/pinger/pinger.h"
#include "tests/common/JoinedThread.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"
#include "tools/testservice/PingerServer.h"

namespace {

int g_replies = 0;
// Starts at -2, which is neither a measured time nor the -1 of a time-out, so a callback that did
// not run can be told apart.
int g_lastPing = -2;
int g_pinged = 0;

void onReply(unsigned int, unsigned short, int ping, const char*, int, void*)
{
    ++g_replies;
    g_lastPing = ping;
}
void onPinged(unsigned int, unsigned short, int, const char*, int, void*) { ++g_pinged; }

TEST(PingerService, ThePeerAnswersTheFirstTripOnly)
{
    // The refused rows differ from the accepted first one in length, magic, version, trip or ids.
    // 32 bytes is the least; a longer datagram is read from its start.
    struct Case {
        int length;
        uint8_t magic, version;
        uint16_t trip, idA, idB;
        bool answered;
    } cases[] = {
        {32, 0x91, 1, 1, 7, 0, true},   {40, 0x91, 1, 1, 7, 0, true},  {31, 0x91, 1, 1, 7, 0, false},
        {32, 0x90, 1, 1, 7, 0, false},  {32, 0x91, 2, 1, 7, 0, false}, {32, 0x91, 1, 2, 7, 0, false},
        {32, 0x91, 1, 3, 0, 7, false},  {32, 0x91, 1, 1, 0, 0, false}, {32, 0x91, 1, 1, 7, 9, false},
    };
    for (const Case& c : cases) {
        // Written out by hand, high byte first. The array holds 40 bytes, the longest case, and
        // the length passed decides how much of it counts.
        uint8_t in[40] = {c.magic, c.version, static_cast<uint8_t>(c.trip >> 8), static_cast<uint8_t>(c.trip),
                          static_cast<uint8_t>(c.idA >> 8), static_cast<uint8_t>(c.idA),
                          static_cast<uint8_t>(c.idB >> 8), static_cast<uint8_t>(c.idB)};
        uint8_t out[32];
        ASSERT_EQ(testservice::PingerServer::Answer(in, static_cast<size_t>(c.length), out), c.answered)
            << c.length << " " << c.trip;
        if (c.answered) {
            // The answer is trip 2 with the asker's id 7 returned. Its own id is 0, which asks for
            // no third trip.
            const uint8_t head[8] = {0x91, 1, 0, 2, 0, 7, 0, 0};
            EXPECT_EQ(std::memcmp(out, head, 8), 0);
        }
    }
}

TEST(PingerService, AConsolePingsThePeerAndHearsBack)
{
    nettest::InstallHeapHooks();
    netHostReset();
    testservice::Options options;
    options.address = "127.0.6.20";
    testservice::PingerServer server;
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    std::atomic<bool> stop{false};
    // Declared after the server and the stop flag, so it is destroyed before them, even when a
    // failed assertion leaves the test early.
    testthread::JoinedThread serving([&] { server.Run(stop); }, &stop);
    netHostStartInterfaceForTests("127.0.6.21");
    ASSERT_TRUE(pingerInit(nullptr, 13139, onPinged, nullptr, nullptr, nullptr));
    g_replies = 0;
    g_pinged = 0;
    EXPECT_TRUE(pingerPing(sceEENetInetAddr("127.0.6.20"), 13139, onReply, nullptr, PINGERFalse, 5000));
    // About three seconds of thinking, less than the ping's 5000 ms, so a missing answer should
    // show as no reply and not as a time-out.
    for (int i = 0; i < 3000 && g_replies == 0; ++i) {
        pingerThink();
        msleep(1);
    }
    EXPECT_EQ(g_replies, 1);
    EXPECT_GE(g_lastPing, 0);
    EXPECT_EQ(server.Answered(), 1);
    EXPECT_EQ(g_pinged, 0) << "the peer measures nothing, so no third trip";
    pingerShutdown();
    serving.Join();
    netHostReset();
}

}  // namespace
