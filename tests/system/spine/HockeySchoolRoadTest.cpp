// The hockey school as a player goes through it, in the program with the
// match's own code: HOCKEY SCHOOL on the main menu, the skating lesson passed
// with turbo held, then the passing and wrist-shot lessons played from the
// pad, the check marks on the lesson menu, and out through the question
// back to the main menu. Without turbo the skating lesson is failed and set
// up again. Every run repeats its checksum.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"
#include "tests/system/spine/MenuWalk.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

// HOCKEY SCHOOL stands this many entries under ARCADE on the menu
// (ARCADE, OPTIONS, SEASON, PLAYOFFS, TOURNAMENT, ONLINE, FRANCHISE above it).
constexpr int kDownsToHockeySchool = 7;

using menuwalk::MakeWalk;
using menuwalk::Then;
using menuwalk::Walk;

// Into the school, onto the skating lesson's instructions and into play.
std::vector<std::string> ToSkating()
{
    std::vector<std::string> steps(kDownsToHockeySchool, "down");
    return Then(steps, {"cross", "wait600", "shot:school_menu.png", "cross", "wait60", "shot:school_instructions.png",
                        "cross", "wait60"});
}

// The stick pushed up, with or without turbo (R1).
const char* const kUpWithTurbo = "hold:r1 128 0 128 128:150";
const char* const kUpWithoutTurbo = "hold:- 128 0 128 128:900";

// Each passed lesson plays its movie before the tip comes up.
const char* const kLessonMovie = "wait150";

// After the skating lesson's tip: the passing lesson, three passes round
// the arrow; its tip; the wrist shot, paused once and resumed; its tip;
// then out of the school from the lesson menu (up from SLAP SHOT wraps
// round to EXIT).
const std::vector<std::string> kRestOfTheSchool = {
    "wait150", kLessonMovie, "shot:school_tip.png", "cross", "wait60", "cross", "wait60", "cross", "wait120",
    "hold:cross 0 0 128 128:6", "wait100", "hold:cross 255 128 128 128:6", "wait160", "hold:cross 0 255 128 128:6",
    "wait300", kLessonMovie, "cross", "wait60", "cross", "wait60", "cross", "wait60", "start", "wait30",
    "shot:school_pause.png", "cross", "wait60", "hold:square:4", "wait150", kLessonMovie, "cross", "wait60",
    "shot:school_three_passed.png", "up", "up", "up", "up", "cross", "wait20", "shot:school_leave.png", "cross",
    "wait600"};

class HockeySchoolRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
        folder = fs::temp_directory_path() / ("spine_school_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    RunResult Play(const std::string& name, const Walk& w, bool pictures)
    {
        const fs::path script = folder / (name + ".txt");
        std::ofstream(script) << w.script;
        const fs::path user = folder / (name + "_user");
        fs::create_directories(user);
        std::string arguments = "--headless --user-dir '" + user.string() + "' --pads '" + script.string() +
                                "' --frames " + std::to_string(w.frames);
        if (pictures)
            for (const auto& [frame, shot] : w.shots)
                arguments += " --screenshot " + std::to_string(frame) + ":'" + (folder / shot).string() + "'";
        return RunProgram(arguments + " -- 0 0 0 0 0");
    }
    static std::string Checksum(const RunResult& r)
    {
        const size_t at = r.output.rfind("checksum ");
        return at == std::string::npos ? "" : r.output.substr(at + 9, 16);
    }
    fs::path folder;
};

TEST_F(HockeySchoolRoad, ThreeLessonsPassedFromThePadMarkedOnTheMenuAndTheWayOutLeadsToTheMainMenu)
{
    const Walk road = MakeWalk(Then(Then(ToSkating(), {kUpWithTurbo}), kRestOfTheSchool));
    auto first = std::async(std::launch::async, [&] { return Play("road", road, true); });
    auto again = std::async(std::launch::async, [&] { return Play("again", road, false); });
    const RunResult run = first.get();
    const RunResult repeat = again.get();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("screen main_menu.fng, no match"), std::string::npos) << run.output;
    EXPECT_EQ(Checksum(run), Checksum(repeat)) << run.output << repeat.output;
    EXPECT_EQ(Checksum(run).size(), 16u) << run.output;
    for (const auto& [frame, shot] : road.shots)
        ExpectScreenshotMatchesGolden((folder / shot).string(), KREXPRO_TEST_DATA_DIR, shot.c_str());
}

// The skating lesson ends the run: passed with turbo, its tip up; failed
// without, set up again with its instructions.
TEST_F(HockeySchoolRoad, TheSkatingLessonIsPassedWithTurboAndFailedWithout)
{
    const struct {
        const char* name;
        const char* skate;
        int extra;
        std::vector<std::string> ends;
    } cases[] = {
        {"turbo", kUpWithTurbo, 150, {"play NORMAL/TUTORIAL_END", "play NORMAL/TUTORIAL_COMPLETED"}},
        {"no_turbo", kUpWithoutTurbo, 0, {"play NORMAL/TUTORIAL_FAILED", "play NORMAL/TUTORIAL_START"}},
    };
    std::vector<std::future<std::pair<RunResult, RunResult>>> runs;
    std::vector<Walk> walks;
    for (const auto& c : cases)
        walks.push_back(MakeWalk(Then(ToSkating(), {c.skate, "wait" + std::to_string(c.extra)})));
    for (size_t k = 0; k < walks.size(); ++k)
        runs.push_back(std::async(std::launch::async, [&, k] {
            return std::make_pair(Play(std::string(cases[k].name) + "_1", walks[k], false),
                                  Play(std::string(cases[k].name) + "_2", walks[k], false));
        }));
    for (size_t k = 0; k < walks.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const auto [one, two] = runs[k].get();
        ASSERT_EQ(one.exitCode, 0) << one.output;
        bool ended = false;
        for (const std::string& end : cases[k].ends)
            ended = ended || one.output.find(end) != std::string::npos;
        EXPECT_TRUE(ended) << one.output;
        EXPECT_EQ(Checksum(one), Checksum(two)) << one.output << two.output;
    }
}

// A passed lesson plays its movie in the movie-player state; once the movie
// has ended the pause comes back with the lesson's tip, shown once: one
// cross on it leads to the lesson menu.
TEST_F(HockeySchoolRoad, APassedLessonPlaysItsMovieThenItsTipOnceThenTheLessonMenu)
{
    // The lesson is passed within a few frames of turbo and stands 1.5 s;
    // its movie runs for about 70 frames after that.
    const char* const shortTurbo = "hold:r1 128 0 128 128:100";
    const struct {
        const char* name;
        std::vector<std::string> then;
        std::vector<std::string> expected;
    } cases[] = {
        {"movie", {shortTurbo}, {"task state MOVIEPLAYER", "play NORMAL/TUTORIAL_END"}},
        {"tip", {kUpWithTurbo, "wait60"}, {"task state USERPAUSE", "screen tutorial_tips.fng"}},
        {"menu", {kUpWithTurbo, "wait150", "cross", "wait60"}, {"task state USERPAUSE", "screen hockeyschool.fng"}},
    };
    std::vector<Walk> walks;
    for (const auto& c : cases)
        walks.push_back(MakeWalk(Then(ToSkating(), c.then)));
    std::vector<std::future<RunResult>> runs;
    for (size_t k = 0; k < walks.size(); ++k)
        runs.push_back(std::async(std::launch::async, [&, k] { return Play(cases[k].name, walks[k], false); }));
    for (size_t k = 0; k < walks.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const RunResult run = runs[k].get();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const std::string& text : cases[k].expected)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
}

}  // namespace
