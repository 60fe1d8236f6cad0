// The lobby as a player reaches it: ONLINE, the card's configuration, LOG
// ON, a name typed; the program logs on through the peer layer, meets a
// player already in the title's room, pings him and talks to the room.
// Addresses 127.0.6.10 to 127.0.6.19.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "PeerFixture.h"
#include "host/net/NetHost.h"
#include "tests/common/ProgramRunner.h"
#include "tools/testservice/ChatServer.h"

namespace {

namespace fs = std::filesystem;
using peertest::Recorder;

TEST(PeerLobbyProgram, LoggedOnThePlayersMeetAndPingEachOther)
{
    peertest::InstallHooks();
    netHostReset();
    const fs::path folder = fs::temp_directory_path() / ("krexpro_peerlobby_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "U" / "memcards" / "port0-slot0" / "NETCONF");
    std::ofstream(folder / "U" / "memcards" / "port0-slot0" / "NETCONF" / "net.cfg")
        << "[Room LAN]\nconnection = Room\nkind = ethernet\naddress = 127.0.6.11\ndefault = yes\n";
    std::ofstream(folder / "U" / "online.cfg") << "chat = 127.0.6.10\n";
    // The title, down to ONLINE, accept, connect; down to LOG ON.
    std::ofstream(folder / "p.txt") << "300 0 start\n305 0 -\n400 0 down\n405 0 -\n440 0 down\n445 0 -\n"
                                       "480 0 down\n485 0 -\n520 0 down\n525 0 -\n560 0 down\n565 0 -\n"
                                       "600 0 cross\n605 0 -\n700 0 cross\n705 0 -\n800 0 down\n805 0 -\n"
                                       "850 0 cross\n855 0 -\n";
    // A name with a slip mended, then a line for the room.
    std::ofstream(folder / "k.txt") << "950 0 type alphx\n951 0 key backspace\n952 0 type a\n953 0 key enter\n"
                                       "1300 0 type hello lobby\n1301 0 key enter\n";

    testservice::Options options;
    options.address = "127.0.6.10";
    options.dir = "/nonexistent";
    testservice::ChatServer server;
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Run(stop); });
    netHostStartInterfaceForTests("127.0.6.12");

    // Bravo waits in the room for the program.
    Recorder rec;
    PEERCallbacks callbacks = peertest::Callbacks(&rec);
    PEER bravo = peerInitialize(&callbacks);
    ASSERT_NE(bravo, nullptr);
    peerSetChatServer(bravo, "127.0.6.10");
    PEERBool pings[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
    peerSetTitle(bravo, "krex2004ps2", "Qw7mZp", "krex2004ps2", "Qw7mZp", 0, 0, PEERFalse, pings, nullptr);
    peerConnect(bravo, "bravo", 0, nullptr, peertest::ConnectDone, &rec, PEERTrue);
    ASSERT_TRUE(rec.Has("connect 1"));
    peerJoinTitleRoom(bravo, nullptr, peertest::JoinDone, &rec, PEERTrue);
    ASSERT_TRUE(rec.Has("join 1 0 0"));

    auto run = std::async(std::launch::async, [&] {
        return programrun::RunProgram("--headless --user-dir '" + (folder / "U").string() + "' --pads '" +
                                      (folder / "p.txt").string() + "' --keys '" + (folder / "k.txt").string() +
                                      "' --frames 1500 -- 0 0 0 0 0");
    });
    while (run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        peerThink(bravo);
    const programrun::RunResult result = run.get();

    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("screen online_lobby.fng"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(", room #GSP!krex2004ps2 alpha bravo, pinged 1"), std::string::npos)
        << result.output;
    EXPECT_TRUE(rec.Has("playerJoined 0 alpha"));
    EXPECT_TRUE(rec.Has("roomMessage 0 alpha 0 hello lobby"));
    EXPECT_TRUE(rec.Has("ping alpha")) << "the program's pinger answers";
    EXPECT_EQ(result.output.find("Qw7mZp"), std::string::npos);

    peerShutdown(bravo);
    stop.store(true);
    serving.join();
    netHostReset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
