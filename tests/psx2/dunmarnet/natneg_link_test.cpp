// Two consoles that cannot name each other: a relay translating their
// addresses stands between them, and the service's negotiation servers tell
// each where the other is (the relay's face it sends to). Once negotiated,
// both consume the same frames for thousands of frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/common/JoinedThread.h"
#include "tests/common/RelayThread.h"
#include "tests/psx2/dunmarnet/LinkConsole.h"
#include "tools/testservice/NatNegServer.h"
#include "tools/testservice/Service.h"

namespace {

using namespace linktest;
namespace fs = std::filesystem;

const char kNet[] = "127.0.2.";

std::string At(int host) { return kNet + std::to_string(host); }

TEST(NatNegLink, NegotiatedThroughATranslatingRelayBothStayIdenticalEveryFrame)
{
    const fs::path dir = fs::temp_directory_path() / ("krexpro_natneglink_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each console is told of the face it sends to.
    std::ofstream(dir / "natneg.cfg") << "face " << At(101) << " " << At(103) << "\nface " << At(102) << " "
                                      << At(104) << "\n";
    testservice::Options options;
    options.dir = dir.string();
    options.address = At(109);
    std::atomic<bool> stopService{false}, ready{false}, served{true};
    std::string serviceError;
    testthread::JoinedThread service(
        [&] {
            served = testservice::RunService(options, stopService, [&] { ready.store(true); }, &serviceError);
            ready.store(true);
        },
        &stopService);
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(served.load()) << serviceError;

    udprelay::Settings settings = relaytest::Translating(At(101), At(103), At(102), At(104));
    settings.loss = 0.05;
    settings.duplicate = 0.05;
    settings.jitterMs = 2;
    settings.seed = 108;
    relaytest::RelayThread relay(settings);

    const unsigned int frames = 3000;
    ConsoleSettings master;
    master.address = At(101);
    // Nobody is there: the negotiation names the peer.
    master.peer = At(199);
    master.role = 1;
    master.frames = frames;
    master.natnegCookie = 0x2C0FFEE;
    master.natneg1 = At(109);
    master.natneg2 = testservice::NextAddress(At(109));
    master.log = (dir / "master.log").string();
    ConsoleSettings slave = master;
    slave.address = At(102);
    slave.role = 2;
    slave.log = (dir / "slave.log").string();

    const int m = Spawn(master);
    const int s = Spawn(slave);
    ASSERT_GT(m, 0);
    ASSERT_GT(s, 0);
    const int slaveExit = Reap(s, 90000);
    const int masterExit = Reap(m, 90000);
    relay.Join();
    service.Join();

    ConsoleLog a, b;
    ASSERT_TRUE(ReadLog(master.log, &a));
    ASSERT_TRUE(ReadLog(slave.log, &b));
    fs::remove_all(dir);
    EXPECT_EQ(masterExit, 0);
    EXPECT_EQ(slaveExit, 0);
    EXPECT_TRUE(relay.Ran()) << relay.Error();
    // Each reached the other by its own face of the relay, game port and all.
    EXPECT_EQ(a.negotiated, "netruntime://" + At(103) + ":3658");
    EXPECT_EQ(b.negotiated, "netruntime://" + At(104) + ":3658");
    ASSERT_EQ(a.frames.size(), frames);
    ASSERT_EQ(b.frames.size(), frames);
    EXPECT_EQ(DifferingFrames(a, b, 5), "");
    EXPECT_EQ(a.end, "game-over");
    EXPECT_EQ(b.end, "game-over");
    EXPECT_EQ(a.desyncs + b.desyncs, 0u);
    EXPECT_GT(relay.Counts().forwarded, frames);
}

}  // namespace
