// The season modes as a player reaches them from the main menu, in the
// program itself: SEASON, NEW SEASON, SIMULATE SEASON and STANDINGS; the
// season saved to the user's card and loaded again in a later run; the
// playoffs simulated round by round to their bracket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/common/ProgramRunner.h"
#include "tests/system/spine/MenuWalk.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

using menuwalk::MakeWalk;
using menuwalk::Then;
using menuwalk::Walk;

// SEASON is the main menu's third entry, NEW SEASON the set-up's first.
const std::vector<std::string> kToNewSeason = {"down", "down", "cross", "wait60", "cross", "wait60"};

RunResult Play(const fs::path& folder, const std::string& name, const Walk& w, const fs::path& userDir)
{
    const fs::path script = folder / (name + ".txt");
    std::ofstream(script) << w.script;
    std::string arguments = "--headless --user-dir '" + userDir.string() + "' --pads '" + script.string() + "'";
    for (const auto& [frame, shot] : w.shots)
        arguments += " --screenshot " + std::to_string(frame) + ":'" + (folder / shot).string() + "'";
    return RunProgram(arguments + " --frames " + std::to_string(w.frames) + " -- 0 0 0 0 0");
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SeasonRoad, ASimulatedSeasonItsSaveAndItsPlayoffsFromTheMainMenu)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const fs::path folder = fs::temp_directory_path() / ("season_road_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (const char* d : {"card", "again", "fresh", "untouched"})
        fs::create_directories(folder / d);

    // The season simulated, its standings, the save, then the playoffs: four
    // rounds simulated and the bracket.
    const Walk season = MakeWalk(Then(kToNewSeason, {"down", "cross", "wait60", "down", "cross", "wait80",
                                                     "shot:standings.png", "triangle", "wait40", "down", "cross",
                                                     "wait200", "down", "cross", "wait80", "down", "cross", "cross",
                                                     "cross", "cross", "down", "cross", "wait80", "shot:bracket.png"}));
    Walk again = season;
    for (auto& s : again.shots)
        s.second = "again_" + s.second;
    const Walk fresh = MakeWalk(Then(kToNewSeason, {"down", "down", "cross", "wait80", "shot:fresh_standings.png"}));
    const Walk untouched = MakeWalk(Then(kToNewSeason, {"down", "cross", "wait60", "down", "down", "down", "cross",
                                                        "wait80", "down", "down", "cross", "wait80",
                                                        "shot:untouched_bracket.png"}));

    auto againRun = std::async(std::launch::async, [&] { return Play(folder, "again", again, folder / "again"); });
    auto freshRun = std::async(std::launch::async, [&] { return Play(folder, "fresh", fresh, folder / "fresh"); });
    const RunResult first = Play(folder, "season", season, folder / "card");
    const RunResult untouchedRun = Play(folder, "untouched", untouched, folder / "untouched");
    const RunResult second = againRun.get();
    const RunResult freshResult = freshRun.get();
    for (const RunResult* r : {&first, &second, &freshResult, &untouchedRun})
        ASSERT_EQ(r->exitCode, 0) << r->output;
    EXPECT_NE(first.output.find("screen playoff_tree.fng"), std::string::npos) << first.output;
    EXPECT_NE(freshResult.output.find("screen standings.fng"), std::string::npos) << freshResult.output;

    // One seed gives one season: both runs show the same standings and
    // bracket, and the standings are not those of an unplayed season.
    const std::string standings = Bytes(folder / "standings.png");
    ASSERT_FALSE(standings.empty());
    EXPECT_EQ(standings, Bytes(folder / "again_standings.png"));
    EXPECT_NE(standings, Bytes(folder / "fresh_standings.png"));
    const std::string bracket = Bytes(folder / "bracket.png");
    ASSERT_FALSE(bracket.empty());
    EXPECT_EQ(bracket, Bytes(folder / "again_bracket.png"));
    EXPECT_NE(bracket, Bytes(folder / "untouched_bracket.png"));

    // The save is on the card of the user's folder.
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "card" / "memcards"))
        saved = saved || entry.path().filename().string().rfind("SEASON", 0) == 0;
    EXPECT_TRUE(saved);

    // A later run with the same folder loads it: LOAD SEASON, its first
    // save, then STANDINGS.
    const Walk load = MakeWalk({"down", "down", "cross", "wait60", "down", "cross", "wait80", "cross", "wait120",
                                "down", "down", "cross", "wait80", "shot:loaded_standings.png"});
    const RunResult loaded = Play(folder, "load", load, folder / "card");
    ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    EXPECT_NE(loaded.output.find("screen standings.fng"), std::string::npos) << loaded.output;
    EXPECT_EQ(Bytes(folder / "loaded_standings.png"), standings);
    fs::remove_all(folder);
}

}  // namespace
