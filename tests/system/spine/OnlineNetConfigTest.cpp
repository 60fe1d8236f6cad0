// ONLINE from the main menu as a player reaches it: the card's network
// configuration brings the network up with its own address, two consoles on
// one machine side by side, the same picture on every run, and a card
// without a configuration named on the screen. Addresses in 127.0.11.0/24.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "tests/common/ProgramRunner.h"
#include "tools/testservice/ConsoleFolder.h"

namespace {

namespace fs = std::filesystem;
using programrun::RunProgram;
using programrun::RunResult;

class OnlineNetConfigRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("krexpro_online_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Start at the title, down to ONLINE (the sixth entry), accept it,
        // connect.
        std::ofstream(folder / "net.txt") << "300 0 start\n305 0 -\n400 0 down\n405 0 -\n440 0 down\n445 0 -\n"
                                             "480 0 down\n485 0 -\n520 0 down\n525 0 -\n560 0 down\n565 0 -\n"
                                             "600 0 cross\n605 0 -\n700 0 cross\n705 0 -\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A user folder whose card names the address (none: no database).
    std::string User(const std::string& name, const char* address)
    {
        fs::path user = folder / name;
        std::string error;
        EXPECT_TRUE(testservice::WriteNetworkCard(user.string(), address ? address : "", &error)) << error;
        return user.string();
    }
    RunResult Run(const std::string& user, const std::string& picture)
    {
        return RunProgram("--headless --user-dir '" + user + "' --pads '" + (folder / "net.txt").string() +
                          "' --frames 790 --screenshot 770:'" + (folder / picture).string() + "' -- 0 0 0 0 0");
    }
    std::string Bytes(const std::string& picture)
    {
        std::ifstream in(folder / picture, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path folder;
};

TEST_F(OnlineNetConfigRun, TwoConsolesComeUpSideBySideAndACardWithoutAConfigurationIsNamed)
{
    const std::string first = User("first", "127.0.11.1");
    const std::string second = User("second", "127.0.11.2");
    const std::string none = User("none", nullptr);
    // Headless runs follow the clock on this screen: all four at once.
    auto a = std::async(std::launch::async, [&] { return Run(first, "a.png"); });
    auto b = std::async(std::launch::async, [&] { return Run(second, "b.png"); });
    auto again = std::async(std::launch::async, [&] { return Run(first, "a2.png"); });
    auto none_ = std::async(std::launch::async, [&] { return Run(none, "none.png"); });
    const RunResult one = a.get();
    const RunResult two = b.get();
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_NE(one.output.find("screen online_netconfig.fng"), std::string::npos) << one.output;
    EXPECT_NE(one.output.find("network CONNECTED 127.0.11.1"), std::string::npos) << one.output;
    EXPECT_NE(two.output.find("network CONNECTED 127.0.11.2"), std::string::npos) << two.output;

    const RunResult repeat = again.get();
    const RunResult missing = none_.get();
    ASSERT_EQ(repeat.exitCode, 0) << repeat.output;
    EXPECT_FALSE(Bytes("a.png").empty());
    EXPECT_EQ(Bytes("a.png"), Bytes("a2.png")) << "the same picture on every run";
    EXPECT_NE(Bytes("a.png"), Bytes("b.png")) << "each shows its own address";

    ASSERT_EQ(missing.exitCode, 0) << missing.output;
    EXPECT_NE(missing.output.find("screen online_netconfig.fng"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("no network configuration " + none + "/memcards/port0-slot0/NETCONF/net.cfg"),
              std::string::npos)
        << missing.output;
    EXPECT_EQ(missing.output.find(", network "), std::string::npos) << "no network was started";
}

}  // namespace
