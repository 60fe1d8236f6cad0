// Two consoles in lock-step, each in a process of its own, directly and
// through a relay that loses, duplicates, cuts short, reorders and delays:
// every frame both consume the same pads, seed and frame time; a checksum
// off by one is caught on its frame by both; a console that vanishes is
// reported lost, and the pads come back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/psx2/dunmarnet/LinkConsole.h"
#include "tools/udprelay/UdpRelay.h"

namespace {

using namespace linktest;

std::string logPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("krexpro_link_" + std::to_string(::getpid()) + "_" + name + ".log"))
        .string();
}

bool samePad(const tNetworkInput& a, const tNetworkInput& b)
{
    return a.nButtons == b.nButtons && a.nAnalog1X == b.nAnalog1X && a.nAnalog1Y == b.nAnalog1Y &&
           a.nAnalog2X == b.nAnalog2X && a.nAnalog2Y == b.nAnalog2Y;
}

// Both logs frame by frame: the same seed, the smaller frame time, and the
// pads each console's script gave its pads on that frame's push. When the
// exchange stopped after frame `stoppedAfter` and started again, the
// `skipped` records each console had sent beyond it went with the stopped
// queue: later frames carry the pushes that many further on.
void ExpectLockstep(const ConsoleLog& master, const ConsoleLog& slave, unsigned int frames,
                    unsigned int stoppedAfter = 0, unsigned int skipped = 0)
{
    ASSERT_EQ(master.frames.size(), frames);
    ASSERT_EQ(slave.frames.size(), frames);
    int reported = 0;
    for (unsigned int i = 0; i < frames && reported < 5; ++i) {
        const LoggedFrame& m = master.frames[i];
        const LoggedFrame& s = slave.frames[i];
        bool same = m.seed == s.seed && m.frameTime == s.frameTime;
        for (int g = 0; g < 8; ++g) {
            same = same && samePad(m.pads[g], s.pads[g]);
            const unsigned int push = stoppedAfter != 0 && i >= stoppedAfter ? i + skipped : i;
            const tNetworkInput expected = Encoded(Script(g < 4 ? 1 : 2, push, g % 4));
            EXPECT_TRUE(samePad(m.pads[g], expected)) << "frame " << i + 1 << " pad " << g;
        }
        EXPECT_FLOAT_EQ(m.frameTime, 0.0166f);
        if (!same) {
            ++reported;
            ADD_FAILURE() << "the consoles differ on frame " << i + 1;
        }
    }
    // The seed runs on: twice the common checksum, so always even.
    EXPECT_NE(master.frames.back().seed, master.frames.front().seed);
    EXPECT_EQ(master.frames.back().seed % 2, 0u);
}

struct Link {
    ConsoleSettings master, slave;
};

Link MakeLink(const std::string& net, const char* name, unsigned int frames)
{
    Link link;
    link.master.address = net + ".1";
    link.master.peer = net + ".2";
    link.master.role = 1;
    link.master.log = logPath((std::string(name) + "_master").c_str());
    link.slave = link.master;
    link.slave.address = net + ".2";
    link.slave.peer = net + ".1";
    link.slave.role = 2;
    link.slave.log = logPath((std::string(name) + "_slave").c_str());
    link.master.frames = link.slave.frames = frames;
    return link;
}

void RunPair(const Link& link, ConsoleLog* master, ConsoleLog* slave, int* masterExit, int* slaveExit,
             unsigned int waitMs = 60000)
{
    int m = Spawn(link.master);
    int s = Spawn(link.slave);
    ASSERT_GT(m, 0);
    ASSERT_GT(s, 0);
    *slaveExit = Reap(s, waitMs);
    *masterExit = Reap(m, waitMs);
    ASSERT_TRUE(ReadLog(link.master.log, master));
    ASSERT_TRUE(ReadLog(link.slave.log, slave));
    if (!getenv("LINK_KEEP")) {
        std::filesystem::remove(link.master.log);
        std::filesystem::remove(link.slave.log);
    }
}

TEST(LockstepLink, DirectConsolesConsumeTheSameFramesThroughout)
{
    Link link = MakeLink("127.0.11", "direct", 3000);
    ConsoleLog master, slave;
    int mExit = -1, sExit = -1;
    RunPair(link, &master, &slave, &mExit, &sExit);
    EXPECT_EQ(mExit, 0);
    EXPECT_EQ(sExit, 0);
    ExpectLockstep(master, slave, 3000);
    EXPECT_EQ(master.end, "game-over");
    EXPECT_EQ(slave.end, "game-over");
    EXPECT_EQ(master.desyncs + slave.desyncs, 0u);
}

// Both consoles stop exchanging on one frame to load the match and start
// again once it has loaded, one a while after the other, their pads
// changing all along. The records each had sent beyond the stop are never
// consumed, and some arrive while the next handshake runs. Stopping after
// frame 81, the last record sent before the stop and the first after the
// start carry the same pads (the scripts change them every third push), as
// pads held still through a load do: the first records after the start
// must still unpack to what their console sent. Stopping after frame 148,
// the late records include the one sent on tick 153, which begins with the
// handshake confirmation's kind byte: it must not pass for one.
TEST(LockstepLink, AfterStoppingToLoadAndStartingAgainBothConsumeWhatWasSent)
{
    const unsigned int frames = 220;
    for (unsigned int stopAt : {81u, 148u}) {
        SCOPED_TRACE("stopped after frame " + std::to_string(stopAt));
        Link link = MakeLink("127.0.16", ("restart" + std::to_string(stopAt)).c_str(), frames);
        link.master.stopIdleMs = 300;
        link.slave.stopIdleMs = 50;
        for (ConsoleSettings* console : {&link.master, &link.slave}) {
            console->stopAtFrame = static_cast<int>(stopAt);
            console->restartAfterStop = true;
        }
        ConsoleLog master, slave;
        int mExit = -1, sExit = -1;
        RunPair(link, &master, &slave, &mExit, &sExit);
        EXPECT_EQ(mExit, 0);
        EXPECT_EQ(sExit, 0);
        EXPECT_EQ(master.events, std::vector<std::string>{});
        EXPECT_EQ(slave.events, std::vector<std::string>{});
        EXPECT_EQ(master.desyncs + slave.desyncs, 0u);
        EXPECT_EQ(master.end, "game-over");
        EXPECT_EQ(slave.end, "game-over");
        ExpectLockstep(master, slave, frames, stopAt,
                       cNetPadManager::APPLICATION_ONLINE_NETRUNTIME_EVENT_QUE_MAX_EVENT_DELAY);
    }
}

// The relay in a thread of the test's own process, between the two faces.
struct Relay {
    // The consoles at hosts `first` and `first` + 1 of `net`, the faces at the next two.
    Relay(const std::string& net, double loss, double duplicate, double truncate, double reorder, unsigned int jitter,
          uint32_t seed = 87, int first = 1)
    {
        auto host = [&](int n) { return net + "." + std::to_string(first + n); };
        settings.faceA = host(2);
        settings.faceB = host(3);
        settings.consoleA = host(0);
        settings.consoleB = host(1);
        settings.loss = loss;
        settings.duplicate = duplicate;
        settings.truncate = truncate;
        settings.reorder = reorder;
        settings.jitterMs = jitter;
        settings.seed = seed;
        thread = std::thread([this] { ok = udprelay::Run(settings, stop, &counts, &error); });
    }
    ~Relay() { Stop(); }
    void Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    udprelay::Settings settings;
    std::atomic<bool> stop{false};
    udprelay::Counts counts;
    std::string error;
    bool ok = true;
    std::thread thread;
};

void RunRelayed(const char* net, const char* name, unsigned int frames, unsigned int jitterMs, unsigned int pauseUs)
{
    Link link = MakeLink(net, name, frames);
    // Console A sends to face A, console B to face B.
    link.master.peer = std::string(net) + ".3";
    link.slave.peer = std::string(net) + ".4";
    link.master.framePauseUs = link.slave.framePauseUs = pauseUs;
    link.master.deadlineMs = link.slave.deadlineMs = 120000;
    if (getenv("LINK_DEADLINE"))
        link.master.deadlineMs = link.slave.deadlineMs = static_cast<unsigned>(atoi(getenv("LINK_DEADLINE")));
    ConsoleLog master, slave;
    int mExit = -1, sExit = -1;
    Relay relay(net, 0.20, 0.10, 0.02, 0.05, jitterMs);
    RunPair(link, &master, &slave, &mExit, &sExit, 150000);
    relay.Stop();
    EXPECT_TRUE(relay.ok) << relay.error;
    EXPECT_GT(relay.counts.lost, 0u);
    EXPECT_GT(relay.counts.duplicated, 0u);
    EXPECT_GT(relay.counts.truncated, 0u);
    EXPECT_EQ(mExit, 0);
    EXPECT_EQ(sExit, 0);
    ExpectLockstep(master, slave, frames);
    EXPECT_EQ(master.end, "game-over");
    EXPECT_EQ(slave.end, "game-over");
    EXPECT_EQ(master.desyncs + slave.desyncs, 0u);
}

TEST(LockstepLink, ThroughALossyRelayBothStayIdenticalEveryFrame)
{
    RunRelayed("127.0.12", "relayed", 300, 3, 1000);
}

// A fifth of the datagrams lost, a tenth twice, up to 100 ms late.
TEST(LockstepLinkSlow, ThroughALossyRelayWithLongDelaysBothStayIdenticalEveryFrame)
{
    RunRelayed("127.0.15", "delayed", 2000, 100, 0);
}

// Pairs of consoles side by side, each pair through a relay of its own that
// loses datagrams as its seed draws them; the consoles of pair i at hosts
// `first` + 4i and the next, the relay's faces at the two after.
struct RelayedPair {
    uint32_t seed = 0;
    Link link;
    std::unique_ptr<Relay> relay;
    int masterExit = -1, slaveExit = -1;
    ConsoleLog master, slave;
};

std::vector<RelayedPair> RunSideBySide(const std::vector<uint32_t>& seeds, int first, const char* name,
                                       unsigned int frames, double loss, double duplicate,
                                       const std::function<void(ConsoleSettings&)>& configure)
{
    std::vector<RelayedPair> pairs(seeds.size());
    std::vector<int> pids;
    for (size_t i = 0; i < pairs.size(); ++i) {
        RelayedPair& pair = pairs[i];
        pair.seed = seeds[i];
        const int host = first + static_cast<int>(i) * 4;
        const std::string pairName = name + std::to_string(seeds[i]);
        pair.link = MakeLink("127.0.46", pairName.c_str(), frames);
        pair.link.master.address = "127.0.46." + std::to_string(host);
        pair.link.slave.address = "127.0.46." + std::to_string(host + 1);
        pair.link.master.peer = "127.0.46." + std::to_string(host + 2);
        pair.link.slave.peer = "127.0.46." + std::to_string(host + 3);
        configure(pair.link.master);
        configure(pair.link.slave);
        pair.relay = std::make_unique<Relay>("127.0.46", loss, duplicate, 0.0, 0.0, 0, seeds[i], host);
        pids.push_back(Spawn(pair.link.master));
        pids.push_back(Spawn(pair.link.slave));
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        RelayedPair& pair = pairs[i];
        pair.slaveExit = pids[2 * i + 1] > 0 ? Reap(pids[2 * i + 1], 60000) : -1;
        pair.masterExit = pids[2 * i] > 0 ? Reap(pids[2 * i], 60000) : -1;
        pair.relay->Stop();
        ReadLog(pair.link.master.log, &pair.master);
        ReadLog(pair.link.slave.log, &pair.slave);
        if (!getenv("LINK_KEEP")) {
            std::filesystem::remove(pair.link.master.log);
            std::filesystem::remove(pair.link.slave.log);
        }
    }
    return pairs;
}

// The handshake that starts the exchange, under loss drawn from one seed
// after another: whichever of its messages and acknowledgements are lost,
// both consoles start and consume every frame.
TEST(LockstepLinkSlow, TheHandshakeGetsThroughWhateverALossyLinkLoses)
{
    const unsigned int frames = 40;
    const std::vector<RelayedPair> pairs =
        RunSideBySide({1, 2, 3, 4, 5, 6, 7, 8}, 10, "handshake", frames, 0.25, 0.10,
                      [](ConsoleSettings& console) { console.framePauseUs = 1000; });
    for (const RelayedPair& pair : pairs) {
        SCOPED_TRACE("relay seed " + std::to_string(pair.seed));
        EXPECT_TRUE(pair.relay->ok) << pair.relay->error;
        EXPECT_GT(pair.relay->counts.lost, 0u);
        EXPECT_EQ(pair.masterExit, 0);
        EXPECT_EQ(pair.slaveExit, 0);
        EXPECT_EQ(pair.master.end, "game-over");
        EXPECT_EQ(pair.slave.end, "game-over");
        ExpectLockstep(pair.master, pair.slave, frames);
    }
}

// Both consoles stop exchanging on one frame to load the match; the one
// that gets there first then loads (does nothing) for longer than the other
// tolerates errors. Whatever the link lost of its last records, the other
// console still gets them and consumes every frame up to the stop.
TEST(LockstepLinkSlow, AConsoleThatStopsToLoadLeavesTheOtherNoFrameShort)
{
    const unsigned int stopAt = 60;
    const std::vector<RelayedPair> pairs =
        RunSideBySide({11, 12, 13, 14, 15, 16, 17, 18}, 110, "loading", 100000, 0.25, 0.0,
                      [](ConsoleSettings& console) {
                          console.framePauseUs = 1000;
                          console.stopAtFrame = static_cast<int>(stopAt);
                          // Tolerance enough for eight pairs at once on two
                          // loaded cores; the stop outlasts it all the same.
                          console.stopIdleMs = 5000;
                          console.maxErrorMs = 3000;
                      });
    for (const RelayedPair& pair : pairs) {
        SCOPED_TRACE("relay seed " + std::to_string(pair.seed));
        EXPECT_EQ(pair.masterExit, 0);
        EXPECT_EQ(pair.slaveExit, 0);
        EXPECT_EQ(pair.master.events, std::vector<std::string>{});
        EXPECT_EQ(pair.slave.events, std::vector<std::string>{});
        ExpectLockstep(pair.master, pair.slave, stopAt);
    }
}

TEST(LockstepLink, AChecksumOffByOneIsADesyncOnItsFrameForBoth)
{
    Link link = MakeLink("127.0.14", "desync", 400);
    const int nudged = 250;
    link.slave.nudgeAtPush = nudged;
    ConsoleLog master, slave;
    int mExit = -1, sExit = -1;
    RunPair(link, &master, &slave, &mExit, &sExit);
    EXPECT_EQ(mExit, 0);
    EXPECT_EQ(sExit, 0);
    // Frames before the nudged one were consumed alike, that one by neither.
    ASSERT_EQ(master.frames.size(), static_cast<size_t>(nudged));
    ASSERT_EQ(slave.frames.size(), static_cast<size_t>(nudged));
    EXPECT_EQ(master.frames.back().seed, slave.frames.back().seed);
    EXPECT_EQ(master.events, (std::vector<std::string>{"desync"}));
    EXPECT_EQ(slave.events, (std::vector<std::string>{"desync"}));
    EXPECT_EQ(master.end, "desync");
    EXPECT_EQ(slave.end, "desync");
    EXPECT_EQ(master.desyncs, 1u);
}

TEST(LockstepLink, AConsoleThatVanishesIsReportedLostAfterTheErrorsLastTheirTime)
{
    Link link = MakeLink("127.0.13", "lost", 100000);
    link.slave.dieAfterFrames = 300;
    link.master.maxErrorMs = 1500;
    link.master.framePauseUs = link.slave.framePauseUs = 500;
    ConsoleLog master, slave;
    int mExit = -1, sExit = -1;
    const auto start = std::chrono::steady_clock::now();
    RunPair(link, &master, &slave, &mExit, &sExit, 30000);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(mExit, 0);
    EXPECT_EQ(master.events, (std::vector<std::string>{"lost"}));
    EXPECT_EQ(master.end, "connection-lost");
    EXPECT_EQ(master.desyncs, 0u);
    EXPECT_GE(master.frames.size(), 300u);
    EXPECT_LT(took, std::chrono::seconds(20));
}

}  // namespace
