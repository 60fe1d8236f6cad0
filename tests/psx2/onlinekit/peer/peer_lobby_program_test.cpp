// The lobby as a player reaches it: ONLINE, the card's configuration, LOG
// ON, an account's name and password typed; the program logs in through the
// online interface (the presence service, the player page, the lobby's
// chat under the account's profile), opens the lobby from the hub and
// enters the first room. A wrong password stays on LOG ON; square makes an
// account; two consoles that end a moment apart each report the other.
// Addresses 127.0.6.10 to 127.0.6.19 and 127.0.45.10 to 127.0.45.29.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PeerFixture.h"
#include "host/net/NetHost.h"
#include "tests/common/ProgramRunner.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/ConsoleFolder.h"
#include "tools/testservice/Service.h"

namespace {

namespace fs = std::filesystem;

// The title, down to ONLINE, accept, connect; down to LOG ON.
const char kToLogOn[] = "300 0 start\n305 0 -\n400 0 down\n405 0 -\n440 0 down\n445 0 -\n"
                        "480 0 down\n485 0 -\n520 0 down\n525 0 -\n560 0 down\n565 0 -\n"
                        "600 0 cross\n605 0 -\n700 0 cross\n705 0 -\n800 0 down\n805 0 -\n"
                        "850 0 cross\n855 0 -\n";
// Logged in (keys at 950): the hub's LOBBY, then the first room.
const char kToTheRoom[] = "1200 0 cross\n1205 0 -\n1400 0 cross\n1405 0 -\n";
const char kPassword[] = "Pw-9x!";

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether any file under the folder holds the text.
bool FolderHolds(const fs::path& folder, const std::string& text)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && ReadAll(entry.path()).find(text) != std::string::npos)
            return true;
    return false;
}

// The whole service on one address (its second negotiation server on the
// next), in this process, and a console's user folder that names it.
class LobbyProgram {
public:
    LobbyProgram(const std::string& service, const std::string& console, const std::string& tag)
        : folder(fs::temp_directory_path() / ("krexpro_peerlobby_" + tag + std::to_string(::getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "S");
        options.address = service;
        options.dir = (folder / "S").string();
        AddConsole("U", console);
    }
    ~LobbyProgram()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    LobbyProgram(const LobbyProgram&) = delete;
    LobbyProgram& operator=(const LobbyProgram&) = delete;

    // A console's user folder: its network configuration and the service.
    void AddConsole(const std::string& user, const std::string& console)
    {
        std::string error;
        EXPECT_TRUE(testservice::ReadyConsoleFolder((folder / user).string(), console, options.address, &error))
            << error;
    }
    bool Start(std::string* error)
    {
        std::promise<bool> up;
        auto ready = up.get_future();
        thread = std::thread([this, error, &up] {
            bool told = false;
            const bool ran = testservice::RunService(options, stop, [&] { told = true; up.set_value(true); }, error);
            if (!told)
                up.set_value(ran);
        });
        return ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready && ready.get();
    }
    int AddAccount(const std::string& nick, const std::string& password)
    {
        testservice::Account made;
        std::string error;
        if (!testservice::AddAccount(options.dir, nick, nick + "@krex2004ps2.com", password, &made, &error))
            return 0;
        return made.profileid;
    }
    // Runs the program with these pad and key scripts; `whileRunning` is
    // called over and over until it ends.
    programrun::RunResult Run(const std::string& pads, const std::string& keys, int frames,
                              const std::function<void()>& whileRunning = nullptr)
    {
        auto run = Start("U", pads, keys, frames);
        while (run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            if (whileRunning)
                whileRunning();
        return run.get();
    }
    // The same, for the console of that user folder, running on.
    std::future<programrun::RunResult> Start(const std::string& user, const std::string& pads,
                                             const std::string& keys, int frames)
    {
        const fs::path padFile = folder / (user + "-p.txt");
        const fs::path keyFile = folder / (user + "-k.txt");
        std::ofstream(padFile) << pads;
        std::ofstream(keyFile) << keys;
        const std::string arguments = "--headless --user-dir '" + (folder / user).string() + "' --pads '" +
                                      padFile.string() + "' --keys '" + keyFile.string() + "' --frames " +
                                      std::to_string(frames) + " -- 0 0 0 0 0";
        return std::async(std::launch::async, [arguments] { return programrun::RunProgram(arguments); });
    }

    fs::path folder;
    testservice::Options options;
    std::thread thread;
    std::atomic<bool> stop{false};
};

TEST(PeerLobbyProgram, LoggedInThePlayerReachesTheLobbysFirstRoom)
{
    netHostReset();
    LobbyProgram program("127.0.6.10", "127.0.6.12", "meet");
    std::string error;
    ASSERT_TRUE(program.Start(&error)) << error;
    const int profile = program.AddAccount("alpha", kPassword);
    ASSERT_GT(profile, 0);

    // A name with a slip mended, Tab, the password with one too; then a
    // line for the room.
    const std::string keys = std::string("950 0 type alphx\n951 0 key backspace\n952 0 type a\n953 0 key tab\n") +
                             "954 0 type " + kPassword + "z\n955 0 key backspace\n956 0 key enter\n" +
                             "1550 0 type hello lobby\n1551 0 key enter\n";
    const programrun::RunResult result = program.Run(std::string(kToLogOn) + kToTheRoom, keys, 1700);

    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("screen online_lobby.fng"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("user alpha profile " + std::to_string(profile) + ","), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(", room Beginners alpha"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Qw7mZp"), std::string::npos);
    EXPECT_EQ(result.output.find(kPassword), std::string::npos);
    EXPECT_FALSE(FolderHolds(program.folder / "U", kPassword)) << "no password at rest";
    netHostReset();
}

TEST(PeerLobbyProgram, AWrongPasswordStaysOnLogOnAndSquareMakesAnAccount)
{
    peertest::InstallHooks();
    netHostReset();
    LobbyProgram program("127.0.45.10", "127.0.45.11", "account");
    std::string error;
    ASSERT_TRUE(program.Start(&error)) << error;
    ASSERT_GT(program.AddAccount("alpha", kPassword), 0);

    const programrun::RunResult wrong =
        program.Run(kToLogOn, "950 0 type alpha\n951 0 key tab\n952 0 type wrong\n953 0 key enter\n", 1300);
    EXPECT_EQ(wrong.exitCode, 0) << wrong.output;
    EXPECT_NE(wrong.output.find("screen online_logon.fng"), std::string::npos) << wrong.output;
    EXPECT_NE(wrong.output.find(", login -66"), std::string::npos) << wrong.output;
    EXPECT_EQ(wrong.output.find("user alpha"), std::string::npos);
    EXPECT_EQ(wrong.output.find(", room "), std::string::npos);

    // A name of no account, Return: named as such; then square makes it.
    const std::string pads = std::string(kToLogOn) + "1100 0 square\n1105 0 -\n1400 0 cross\n1405 0 -\n" +
                             "1600 0 cross\n1605 0 -\n";
    const programrun::RunResult made =
        program.Run(pads, "950 0 type charlie\n951 0 key tab\n952 0 type Second-1\n953 0 key enter\n", 1900);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(made.output.find("cUser::Error -64 "), std::string::npos) << made.output;
    EXPECT_NE(made.output.find("screen online_lobby.fng"), std::string::npos) << made.output;
    int charlie = 0;
    for (const testservice::Account& account : testservice::LoadAccounts(program.options.dir))
        if (account.nick == "charlie")
            charlie = account.profileid;
    ASSERT_GT(charlie, 0) << "the service made the account";
    EXPECT_NE(made.output.find("user charlie profile " + std::to_string(charlie) + ","), std::string::npos)
        << made.output;
    EXPECT_NE(made.output.find(", room Beginners charlie, pinged 0"), std::string::npos) << made.output;
    EXPECT_EQ(made.output.find("Second-1"), std::string::npos);
    EXPECT_FALSE(FolderHolds(program.folder / "U", "Second-1"));
    netHostReset();
}

TEST(PeerLobbyProgram, TwoConsolesEndingAMomentApartEachReportTheOther)
{
    peertest::InstallHooks();
    netHostReset();
    LobbyProgram program("127.0.45.20", "127.0.45.21", "two");
    program.AddConsole("U2", "127.0.45.22");
    std::string error;
    ASSERT_TRUE(program.Start(&error)) << error;
    ASSERT_GT(program.AddAccount("alpha", kPassword), 0);
    ASSERT_GT(program.AddAccount("bravo", "Br-77"), 0);
    const std::string enter = "953 0 key enter\n";
    const std::string pads = std::string(kToLogOn) + kToTheRoom;
    auto alpha = program.Start("U", pads,
                               std::string("950 0 type alpha\n951 0 key tab\n952 0 type ") + kPassword + "\n" + enter,
                               1700);
    // Bravo starts later and so ends later: alpha's run is over by then.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto bravo = program.Start("U2", pads, "950 0 type bravo\n951 0 key tab\n952 0 type Br-77\n" + enter, 1700);
    const programrun::RunResult a = alpha.get();
    const programrun::RunResult b = bravo.get();
    EXPECT_EQ(a.exitCode, 0) << a.output;
    EXPECT_EQ(b.exitCode, 0) << b.output;
    // Each pinged the other over the peer layer's pingers and has his
    // average.
    EXPECT_NE(a.output.find(", room Beginners alpha bravo, pinged 1"), std::string::npos) << a.output;
    EXPECT_NE(b.output.find(", room Beginners bravo alpha, pinged 1"), std::string::npos) << b.output;
    netHostReset();
}

}  // namespace
