// The online road as two players take it: each console logs in from LOG ON,
// opens the lobby from the hub and enters the first room; one offers a game
// with one-minute periods, the other asks to join it and is let in; the two
// consoles reach each other through the service's NAT negotiation and a
// lossy translating relay; the match is played in lock-step to its end, the
// host reports it to the statistics server, and both come back to the lobby
// logged in afresh, the match in their records. The service runs in this
// process. Addresses in 127.0.72.20 .. 127.0.72.29.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/ProgramRunner.h"
#include "tests/common/RelayThread.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tests/system/spine/OnlineRoadSupport.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/ConsoleFolder.h"

namespace {

namespace fs = std::filesystem;
using onlineroad::LinkEnd;
using onlineroad::LinkOf;
using onlineroad::Pads;
using programrun::RunProgram;
using programrun::RunResult;

const char kService[] = "127.0.72.20";  // its second negotiation server on .21
const char kHost[] = "127.0.72.22";
const char kJoiner[] = "127.0.72.23";
const char kHostFace[] = "127.0.72.24";  // where the host sends, and hears the joiner from
const char kJoinerFace[] = "127.0.72.25";

// The run's summary line ("krexpro: N frames, ..."); empty if none.
std::string SummaryOf(const std::string& output)
{
    std::istringstream in(output);
    std::string summary;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("krexpro: ", 0) == 0 && line.find(" frames, ") != std::string::npos)
            summary = line;
    return summary;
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

class OnlineRoadProgram : public onlineroad::RoadService {
protected:
    OnlineRoadProgram() : RoadService({kService, kHost, kHostFace, kJoiner, kJoinerFace}) {}
    std::future<RunResult> Play(const std::string& user, const Pads& pads, const std::string& keys, int frames)
    {
        const fs::path padFile = fs::path(user) / "pads.txt";
        const fs::path keyFile = fs::path(user) / "keys.txt";
        std::ofstream(padFile) << pads.Text();
        std::ofstream(keyFile) << keys;
        const std::string arguments = "--headless --user-dir '" + user + "' --pads '" + padFile.string() + "' --keys '" +
                                      keyFile.string() + "' --frames " + std::to_string(frames);
        // Every run ends: a console that waits for ever is stopped.
        return std::async(std::launch::async, [arguments] { return RunProgram(arguments, "timeout 900"); });
    }
};

// The match itself runs in virtual time, its length in frames varying with
// the play (the presses fall on it at moments the online screens' real
// seconds decide); a tie after the third period goes to the shootout. The
// online screens follow the clock, so every frame in the lobby costs a real
// 1/60 s. During the match both consoles step on both pads, so one player's
// presses are enough for the two: alpha accepts once a second to the end
// (the team choice, the intermissions, the game-over card, then into the
// room, where it offers a game again), and two backs a few seconds before
// its end withdraw the offer and leave it in the room. Bravo presses only
// until the match has begun; at the end of the match its console waits on
// the game-over card, in virtual time, until two late accepts take it back
// to the lobby. So the two never meet again after the match. Bravo starts
// 10 s later and ends as many frames earlier.
constexpr int kJoinerDelaySeconds = 10;
constexpr int kHostFrames = 30000;
constexpr int kJoinerFrames = kHostFrames - kJoinerDelaySeconds * 60;
constexpr int kBackBeforeTheEnd = 300;
// Bravo's accepts before the match: the offer, the team choice.
constexpr int kJoinerPressesUntil = 3600;
// Bravo's last two accepts, from the game-over card on, this many frames
// before its end: they take it back to the lobby, and leave time for the
// new login. Too few for a console to ask to join a game again.
constexpr int kJoinerReturnBeforeTheEnd = 900;

TEST_F(OnlineRoadProgram, TwoConsolesMeetInTheLobbyPlayTheMatchInLockStepAndComeBack)
{
    ASSERT_TRUE(fs::exists(programrun::ProgramPath())) << "build the target krexpro first";
    const int alpha = Account("alpha", "Pw-9x!");
    const int bravo = Account("bravo", "Br-77");
    ASSERT_GT(alpha, 0);
    ASSERT_GT(bravo, 0);
    service->Start();
    const std::string first = ConsoleFolder("U1", kHost);
    const std::string second = ConsoleFolder("U2", kJoiner);

    // The two reach each other only through the relay, which loses,
    // duplicates and delays what it carries.
    relaytest::RelayThread relay(onlineroad::LossyRelay(kHost, kHostFace, kJoiner, kJoinerFace));

    // Alpha offers a game (the room's first entry while nobody offers one)
    // with one-minute periods; then accepts once a second.
    Pads hostPads;
    hostPads.ToTheRoom().OfferOneMinutePeriods().AcceptEverySecond(1860, kHostFrames - kBackBeforeTheEnd - 60);
    hostPads.Press(kHostFrames - kBackBeforeTheEnd, "triangle").Press(kHostFrames - kBackBeforeTheEnd + 60, "triangle");
    // Bravo comes later; alpha's offer is then the room's first entry.
    Pads joinerPads;
    const int joinerReturn = kJoinerFrames - kJoinerReturnBeforeTheEnd;
    joinerPads.ToTheRoom().AcceptEverySecond(1700, kJoinerPressesUntil);
    joinerPads.Press(joinerReturn, "cross").Press(joinerReturn + 60, "cross");
    auto host = Play(first, hostPads, onlineroad::Keys("alpha", "Pw-9x!"), kHostFrames);
    std::this_thread::sleep_for(std::chrono::seconds(kJoinerDelaySeconds));
    auto joiner = Play(second, joinerPads, onlineroad::Keys("bravo", "Br-77"), kJoinerFrames);
    const RunResult a = host.get();
    const RunResult b = joiner.get();
    relay.Join();
    ASSERT_TRUE(relay.Ran()) << relay.Error();
    // The two summaries, for whoever reads the log of a run.
    for (const RunResult* run : {&a, &b})
        std::printf("%s\n", SummaryOf(run->output).c_str());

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
    // The match went through the relay, losses and all.
    EXPECT_GT(relay.Counts().forwarded, 1000u) << "the consoles did not talk through the relay";
    EXPECT_GT(relay.Counts().lost, 0u);
    // Both back in the lobby, logged in again.
    EXPECT_NE(a.output.find("screen online_lobby.fng"), std::string::npos) << a.output;
    EXPECT_NE(b.output.find("screen online_lobby.fng"), std::string::npos) << b.output;
    EXPECT_NE(a.output.find("user alpha profile " + std::to_string(alpha)), std::string::npos) << a.output;
    EXPECT_NE(b.output.find("user bravo profile " + std::to_string(bravo)), std::string::npos) << b.output;

    // The host reported the start and the result, naming both.
    const std::string reports = servicetest::ReadFile(folder / "stats");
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
