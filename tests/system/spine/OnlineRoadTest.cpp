// The online road as two players take it: each console logs in from LOG ON,
// opens the lobby from the hub and enters the first room; one offers a game
// with one-minute periods, the other asks to join it and is let in; the
// match is played in lock-step to its end, the host reports it to the
// statistics server, and both come back to the lobby logged in afresh, the
// match in their records. The service runs in this process. Addresses in
// 127.0.50.20 .. 127.0.50.29.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/ProgramRunner.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/ConsoleFolder.h"
#include "tools/testservice/Service.h"

namespace {

namespace fs = std::filesystem;
using programrun::RunProgram;
using programrun::RunResult;

const char kService[] = "127.0.50.20";

// The title, down to ONLINE, the first configuration, down to LOG ON; the
// name and password are typed at frame 950. Then the hub's LOBBY, the
// first room, and the room's first entry.
std::string ToTheRoom()
{
    return "300 0 start\n305 0 -\n400 0 down\n405 0 -\n440 0 down\n445 0 -\n480 0 down\n485 0 -\n"
           "520 0 down\n525 0 -\n560 0 down\n565 0 -\n600 0 cross\n605 0 -\n700 0 cross\n705 0 -\n"
           "800 0 down\n805 0 -\n850 0 cross\n855 0 -\n1200 0 cross\n1205 0 -\n1400 0 cross\n1405 0 -\n";
}

// Accept once a second from `from` on, until `to`.
std::string AcceptEverySecond(int from, int to)
{
    std::ostringstream out;
    for (int frame = from; frame < to; frame += 60)
        out << frame << " 0 cross\n" << frame + 5 << " 0 -\n";
    return out.str();
}

std::string Keys(const std::string& name, const std::string& password)
{
    return "950 0 type " + name + "\n951 0 key tab\n952 0 type " + password + "\n953 0 key enter\n";
}

struct LinkEnd {
    bool found = false;
    unsigned frames = 0;
    std::string seed;
    unsigned desyncs = 0;
    std::string end;
};

LinkEnd LinkOf(const std::string& output)
{
    static const std::regex line("lockstep ([0-9]+) frames, seed ([0-9A-F]+), desyncs ([0-9]+), end ([a-z-]+)");
    LinkEnd link;
    std::smatch m;
    if (std::regex_search(output, m, line)) {
        link.found = true;
        link.frames = static_cast<unsigned>(std::stoul(m[1].str()));
        link.seed = m[2].str();
        link.desyncs = static_cast<unsigned>(std::stoul(m[3].str()));
        link.end = m[4].str();
    }
    return link;
}

// The logged-in player's record: wins, losses, ties, goals for and against.
struct Record {
    bool found = false;
    int wins = 0, losses = 0, ties = 0, goalsFor = 0, goalsAgainst = 0;
};

Record RecordOf(const std::string& output)
{
    static const std::regex line("record ([0-9]+)-([0-9]+)-([0-9]+), goals ([0-9]+)-([0-9]+)");
    std::smatch m;
    if (!std::regex_search(output, m, line))
        return {};
    return {true, std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()), std::stoi(m[4].str()),
            std::stoi(m[5].str())};
}

// A report's value for `key`, from its "\key\value" pairs; empty if absent.
std::string ReportValue(const std::string& report, const std::string& key)
{
    const std::string tag = "\\" + key + "\\";
    const size_t at = report.find(tag);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + tag.size();
    return report.substr(from, report.find('\\', from) - from);
}

// The statistics server's reports, one a line, of the given kind
// ("gamestart" 1 a start, 0 a result).
std::vector<std::string> ReportsOf(const std::string& reports, const std::string& gamestart)
{
    std::vector<std::string> found;
    std::istringstream in(reports);
    for (std::string line; std::getline(in, line);)
        if (ReportValue(line, "gamestart") == gamestart)
            found.push_back(line);
    return found;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OnlineRoadProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("krexpro_onlineroad_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "S");
        options.dir = (folder / "S").string();
        options.address = kService;
    }
    void TearDown() override
    {
        stop.store(true);
        if (service.joinable())
            service.join();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool StartService(std::string* error)
    {
        std::promise<bool> up;
        auto ready = up.get_future();
        service = std::thread([this, error, &up] {
            bool told = false;
            const bool ran = testservice::RunService(options, stop, [&] { told = true; up.set_value(true); }, error);
            if (!told)
                up.set_value(ran);
        });
        return ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready && ready.get();
    }
    int Account(const std::string& name, const std::string& password)
    {
        testservice::Account made;
        std::string error;
        if (!testservice::AddAccount(options.dir, name, name + "@krex2004ps2.com", password, &made, &error))
            return 0;
        return made.profileid;
    }
    std::string Console(const std::string& name, const std::string& address)
    {
        const fs::path user = folder / name;
        std::string error;
        EXPECT_TRUE(testservice::ReadyConsoleFolder(user.string(), address, kService, &error)) << error;
        return user.string();
    }
    std::future<RunResult> Play(const std::string& user, const std::string& pads, const std::string& keys, int frames)
    {
        const fs::path padFile = fs::path(user) / "pads.txt";
        const fs::path keyFile = fs::path(user) / "keys.txt";
        std::ofstream(padFile) << pads;
        std::ofstream(keyFile) << keys;
        const std::string arguments = "--headless --user-dir '" + user + "' --pads '" + padFile.string() + "' --keys '" +
                                      keyFile.string() + "' --frames " + std::to_string(frames);
        // Every run ends: a console that waits for ever is stopped.
        return std::async(std::launch::async, [arguments] { return RunProgram(arguments, "timeout 600"); });
    }

    fs::path folder;
    testservice::Options options;
    std::atomic<bool> stop{false};
    std::thread service;
};

// The match itself runs in virtual time, its length in frames varying with
// the play (about 13,500 to 16,500 lock-step frames); the online screens
// follow the clock, so every frame past the return to the lobby costs a real
// 1/60 s. Each console accepts once a second to the end: the team choice,
// the intermissions and the game-over card. Back in the lobby, the two return
// together, so neither finds an offer and each opens CREATE GAME, where the
// accepts are harmless; two backs a few seconds before the end withdraw the
// offer and leave the screen, and both end in the lobby's room. The joiner starts 10 s later and ends
// as many frames earlier, so that both end at about the same moment.
constexpr int kJoinerDelaySeconds = 10;
constexpr int kHostFrames = 22000;
constexpr int kJoinerFrames = kHostFrames - kJoinerDelaySeconds * 60;
constexpr int kBackBeforeTheEnd = 300;

std::string AcceptsThenBack(int from, int frames)
{
    const int back = frames - kBackBeforeTheEnd;
    std::ostringstream out;
    out << AcceptEverySecond(from, back - 60);
    for (int press : {back, back + 60})
        out << press << " 0 triangle\n" << press + 5 << " 0 -\n";
    return out.str();
}

// Disabled: the presses fall on the match at moments the online screens'
// real seconds decide, so its length varies by thousands of frames, and a
// tie at the end of the third period goes on into sudden-death periods
// (one run was 0-0 in the fifth at 19,500 frames): no fixed frame budget is
// sure of the whistle. Run by hand with --gtest_also_run_disabled_tests.
TEST_F(OnlineRoadProgram, DISABLED_TwoConsolesMeetInTheLobbyPlayTheMatchInLockStepAndComeBack)
{
    std::string error;
    ASSERT_TRUE(StartService(&error)) << error;
    const int alpha = Account("alpha", "Pw-9x!");
    const int bravo = Account("bravo", "Br-77");
    ASSERT_GT(alpha, 0);
    ASSERT_GT(bravo, 0);
    const std::string first = Console("U1", "127.0.50.22");
    const std::string second = Console("U2", "127.0.50.23");

    // Alpha: CREATE GAME (the room's first entry while nobody offers one),
    // the period length down from the player page's 5 to 1, CREATE GAME
    // again to publish; then accept once a second.
    const std::string hostPads = ToTheRoom() + "1600 0 cross\n1605 0 -\n1700 0 down\n1705 0 -\n" +
                                 "1715 0 left\n1720 0 -\n1730 0 left\n1735 0 -\n1745 0 left\n1750 0 -\n" +
                                 "1760 0 left\n1765 0 -\n1775 0 up\n1780 0 -\n1800 0 cross\n1805 0 -\n" +
                                 AcceptsThenBack(1860, kHostFrames);
    // Bravo comes later; alpha's offer is then the room's first entry.
    const std::string joinerPads = ToTheRoom() + AcceptsThenBack(1700, kJoinerFrames);
    auto host = Play(first, hostPads, Keys("alpha", "Pw-9x!"), kHostFrames);
    std::this_thread::sleep_for(std::chrono::seconds(kJoinerDelaySeconds));
    auto joiner = Play(second, joinerPads, Keys("bravo", "Br-77"), kJoinerFrames);
    const RunResult a = host.get();
    const RunResult b = joiner.get();

    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    // One match, played in step to its whistle.
    const LinkEnd la = LinkOf(a.output);
    const LinkEnd lb = LinkOf(b.output);
    ASSERT_TRUE(la.found) << a.output;
    ASSERT_TRUE(lb.found) << b.output;
    EXPECT_GT(la.frames, 3000u);
    EXPECT_EQ(la.frames, lb.frames);
    EXPECT_EQ(la.seed, lb.seed);
    EXPECT_EQ(la.desyncs, 0u);
    EXPECT_EQ(lb.desyncs, 0u);
    EXPECT_EQ(la.end, "game-over");
    EXPECT_EQ(lb.end, "game-over");
    // Both back in the lobby, logged in again.
    EXPECT_NE(a.output.find("screen online_lobby.fng"), std::string::npos) << a.output;
    EXPECT_NE(b.output.find("screen online_lobby.fng"), std::string::npos) << b.output;
    EXPECT_NE(a.output.find("user alpha profile " + std::to_string(alpha)), std::string::npos) << a.output;
    EXPECT_NE(b.output.find("user bravo profile " + std::to_string(bravo)), std::string::npos) << b.output;

    // The host reported the start and the result, naming both.
    const std::string reports = ReadAll(folder / "S" / "stats");
    const std::vector<std::string> starts = ReportsOf(reports, "1");
    const std::vector<std::string> results = ReportsOf(reports, "0");
    ASSERT_EQ(starts.size(), 1u) << reports;
    ASSERT_EQ(results.size(), 1u) << reports;
    for (const std::string& report : {starts[0], results[0]}) {
        EXPECT_EQ(ReportValue(report, "pid_0"), std::to_string(alpha)) << report;
        EXPECT_EQ(ReportValue(report, "pid_1"), std::to_string(bravo)) << report;
        EXPECT_EQ(ReportValue(report, "plength"), "1") << report;
    }
    const std::string alphaGoalsText = ReportValue(results[0], "goals_0");
    const std::string bravoGoalsText = ReportValue(results[0], "goals_1");
    ASSERT_FALSE(alphaGoalsText.empty()) << results[0];
    ASSERT_FALSE(bravoGoalsText.empty()) << results[0];
    const int alphaGoals = std::stoi(alphaGoalsText);
    const int bravoGoals = std::stoi(bravoGoalsText);

    // Each console's record, read again at the new login, holds the match
    // (and only it) with the reported score: both saw the same match end.
    const Record ra = RecordOf(a.output);
    const Record rb = RecordOf(b.output);
    ASSERT_TRUE(ra.found) << a.output;
    ASSERT_TRUE(rb.found) << b.output;
    EXPECT_EQ(ra.goalsFor, alphaGoals);
    EXPECT_EQ(ra.goalsAgainst, bravoGoals);
    EXPECT_EQ(rb.goalsFor, bravoGoals);
    EXPECT_EQ(rb.goalsAgainst, alphaGoals);
    EXPECT_EQ(ra.wins, alphaGoals > bravoGoals ? 1 : 0);
    EXPECT_EQ(ra.losses, alphaGoals < bravoGoals ? 1 : 0);
    EXPECT_EQ(ra.ties, alphaGoals == bravoGoals ? 1 : 0);
    EXPECT_EQ(rb.wins, ra.losses);
    EXPECT_EQ(rb.losses, ra.wins);
    EXPECT_EQ(rb.ties, ra.ties);
}

}  // namespace
