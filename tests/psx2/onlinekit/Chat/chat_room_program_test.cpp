// The chat room as a player reaches it: ONLINE, the card's configuration,
// CHAT ROOM; three typed lines, one of them shaped like a command, reach a
// watching player as channel messages, on a real IRC server in clear and on
// the service's ciphered link. The key is never printed. Addresses
// 127.0.9.60 to 127.0.9.69.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "ChatFixture.h"
#include "NgircdServer.h"
#include "host/net/NetHost.h"
#include "tests/common/JoinedThread.h"
#include "tests/common/ProgramRunner.h"
#include "tools/testservice/ChatServer.h"

namespace {

namespace fs = std::filesystem;

// Plays the program from scripted buttons and keys while a second chat client watches the same
// room. SetUp writes the scripts; a test then starts a server, writes the configuration with Card,
// seats the watcher with Watch, runs the program with Play and checks what the watcher recorded.
// Watch must come before Play: the watcher has to see the player join, and it must already hold
// the nick icefan for the player to end up as icefan1.
class ChatRoomProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        chattest::InstallHooks();
        netHostReset();
        // The process id and test name keep runs side by side out of each other's folders;
        // whatever an earlier run left under the same name is removed first.
        folder = fs::temp_directory_path() / ("krexpro_chatroom_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "U" / "memcards" / "port0-slot0" / "NETCONF");
        // Start at the title, down to ONLINE, accept, connect; up to CHAT ROOM.
        std::ofstream(folder / "p.txt") << "300 0 start\n305 0 -\n400 0 down\n405 0 -\n440 0 down\n445 0 -\n"
                                           "480 0 down\n485 0 -\n520 0 down\n525 0 -\n560 0 down\n565 0 -\n"
                                           "600 0 cross\n605 0 -\n700 0 cross\n705 0 -\n800 0 up\n805 0 -\n"
                                           "850 0 cross\n855 0 -\n";
        // The typing starts at 1100, well after the last button at 855, and ends at 1201, inside
        // the 1300 frames Play asks for. Each line is typed and then entered one step later.
        std::ofstream(folder / "k.txt") << "1100 0 type hello from the ice\n1101 0 key enter\n"
                                           "1150 0 type QUIT :bye\n1151 0 key enter\n"
                                           "1200 0 type JOIN #elsewhere\n1201 0 key enter\n";
    }
    void TearDown() override
    {
        // The handle is null when the test was skipped or the watcher could not connect.
        if (watcher.chat)
            chatDisconnect(watcher.chat);
        watcher.chat = nullptr;
        netHostReset();
        // With an error code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void Card(const std::string& consoleAddress, const std::string& onlineCfg)
    {
        // Both streams are temporaries, closed at the end of their statements, so the files are
        // complete before the program starts.
        std::ofstream(folder / "U" / "memcards" / "port0-slot0" / "NETCONF" / "net.cfg")
            << "[Room LAN]\nconnection = Room\nkind = ethernet\naddress = " << consoleAddress << "\ndefault = yes\n";
        std::ofstream(folder / "U" / "online.cfg") << onlineCfg;
    }
    // The watcher sits in #lobby as icefan while the program runs.
    void Watch(const std::string& server, bool secure)
    {
        // In clear, the game name and key are both null. The nick-error callback is null too, so a
        // refused nick fails the connection rather than changing the name the test relies on.
        watcher.chat = chatConnectSecure(server.c_str(), 6667, "icefan", "watcher", secure ? "krex2004ps2" : nullptr,
                                         secure ? "Qw7mZp" : nullptr, &watcher.global, nullptr, nullptr, nullptr,
                                         nullptr, CHATTrue);
        ASSERT_NE(watcher.chat, nullptr);
        // Blocking, so the watcher is already in the room when Watch returns.
        chatEnterChannel(watcher.chat, "#lobby", nullptr, &watcher.channel, nullptr, nullptr, CHATTrue);
    }
    programrun::RunResult Play()
    {
        // The program runs on another thread because this one has to keep calling chatThink for
        // the watcher until the run is over.
        auto run = std::async(std::launch::async, [&] {
            return programrun::RunProgram("--headless --user-dir '" + (folder / "U").string() + "' --pads '" +
                                          (folder / "p.txt").string() + "' --keys '" + (folder / "k.txt").string() +
                                          "' --frames 1300 -- 0 0 0 0 0");
        });
        while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            chatThink(watcher.chat);
        // Twenty rounds of 10 ms, about 200 ms, collect what was still on its way when the program
        // ended.
        for (int i = 0; i < 20; ++i) {
            chatThink(watcher.chat);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return run.get();
    }
    void ExpectTheRoomWasUsed(const programrun::RunResult& result, const std::string& onlineCfg)
    {
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("screen online_lobby.fng"), std::string::npos) << result.output;
        const chattest::Recorder& seen = watcher.rec;
        // Both configurations ask for icefan, which the watcher holds, so the player appears with
        // a 1 appended.
        EXPECT_TRUE(seen.Has("joined #lobby icefan1 0"));
        EXPECT_TRUE(seen.Has("message #lobby icefan1 0 hello from the ice"));
        // Text shaped like a command must arrive whole as a message; had it been sent as a
        // command, the watcher would see a part or a quit instead.
        EXPECT_TRUE(seen.Has("message #lobby icefan1 0 QUIT :bye"));
        EXPECT_TRUE(seen.Has("message #lobby icefan1 0 JOIN #elsewhere"));
        // It never left the room of its own accord (the run's end closes the
        // link, which the server reports as a quit).
        for (const std::string& event : seen.events)
            EXPECT_EQ(event.rfind("parted #lobby icefan1 0", 0), std::string::npos) << event;
        // The whole output is searched for the key, and the configuration must read back exactly
        // as Card wrote it, so the program may not rewrite it.
        EXPECT_EQ(result.output.find("Qw7mZp"), std::string::npos);
        std::ifstream in(folder / "U" / "online.cfg");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), onlineCfg);
    }

    chattest::Client watcher;
    fs::path folder;
};

TEST_F(ChatRoomProgram, PlainOnARealIrcServer)
{
    if (NgircdServer::Program().empty())
        GTEST_SKIP() << "ngircd is not installed";
    NgircdServer server;
    ASSERT_TRUE(server.Start("127.0.9.60", 6667));
    const std::string onlineCfg = "chat = 127.0.9.60\nchat_secure = 0\nchat_nick = icefan\n";
    Card("127.0.9.61", onlineCfg);
    // Three addresses are in use: .60 for the server, .61 for the program through its card, and
    // .62 for the watcher in this process.
    netHostStartInterfaceForTests("127.0.9.62");
    Watch("127.0.9.60", false);
    ExpectTheRoomWasUsed(Play(), onlineCfg);
}

TEST_F(ChatRoomProgram, CipheredOnTheService)
{
    testservice::Options options;
    options.address = "127.0.9.64";
    options.dir = "/nonexistent";
    testservice::ChatServer server;
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    // stop and server are declared before the thread that uses them, so they are destroyed after
    // it.
    std::atomic<bool> stop{false};
    testthread::JoinedThread serving([&] { server.Run(stop); }, &stop);
    // Unlike the clear test, this leaves chat_secure out and gives a secret_key, the same key the
    // watcher connects with.
    const std::string onlineCfg = "chat = 127.0.9.64\nchat_nick = icefan\nsecret_key = Qw7mZp\n";
    Card("127.0.9.65", onlineCfg);
    netHostStartInterfaceForTests("127.0.9.66");
    Watch("127.0.9.64", true);
    ExpectTheRoomWasUsed(Play(), onlineCfg);
    serving.Join();
}

}  // namespace
