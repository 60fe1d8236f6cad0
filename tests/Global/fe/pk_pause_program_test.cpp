// The pause menu as a player meets it in the program: pad 0 goes from the
// title through ARCADE, the teams and the match-up into a match, and presses
// START in live play. The end-of-run summary says where the program stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

// The frame of the pad script (a field of the console's) at which START is
// pressed in live play.
constexpr int S = 2000;

class PauseShows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
        folder = fs::temp_directory_path() / ("pk_pause_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Pad 0's presses, each held five frames: START on the title, cross
    // through the menus (teams, choose sides, where right keeps pad 0 on
    // HOME, team options, the match-up) into the match, START at S, then
    // the presses given, by frame.
    std::string Script(const std::vector<std::pair<int, const char*>>& after, bool pause = true)
    {
        std::vector<std::pair<int, const char*>> presses = {{300, "start"}, {400, "cross"}, {500, "cross"},
                                                            {550, "right"}, {600, "cross"}, {700, "cross"},
                                                            {800, "cross"}, {900, "cross"}};
        if (pause)
            presses.emplace_back(S, "start");
        for (const auto& p : after)
            presses.emplace_back(p.first + S, p.second);
        const fs::path path = folder / ("pads" + std::to_string(scripts++) + ".txt");
        std::ofstream out(path);
        out << "0 0 -\n";
        for (const auto& [frame, button] : presses)
            out << frame << " 0 " << button << "\n" << frame + 5 << " 0 -\n";
        return path.string();
    }

    // The summary from the task state on: where the program stands, without
    // the run's real time.
    static std::string Where(const RunResult& run)
    {
        const size_t at = run.output.rfind("task state ");
        return at == std::string::npos ? run.output : run.output.substr(at, run.output.find('\n', at) - at);
    }
    static std::string Run(const std::string& script, int frames, bool launchArguments = true)
    {
        const RunResult run = RunProgram("--headless --pads '" + script + "' --frames " + std::to_string(frames) +
                                         (launchArguments ? " -- 0 0 0 0 0" : ""));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return Where(run);
    }
    // The part of the summary that describes the match, from its period on.
    static std::string Match(const std::string& where)
    {
        const size_t at = where.find("period ");
        return at == std::string::npos ? "<no match>" : where.substr(at);
    }

    // As Script, with each press held as long as given.
    struct Held {
        int frame;
        const char* button;
        int frames;
    };
    std::string HeldScript(const std::vector<Held>& after)
    {
        const fs::path path = folder / ("pads" + std::to_string(scripts++) + ".txt");
        std::ofstream out(path);
        std::ifstream base(Script({}));
        out << base.rdbuf();
        for (const Held& h : after)
            out << h.frame + S << " 0 " << h.button << "\n" << h.frame + S + h.frames << " 0 -\n";
        return path.string();
    }

    fs::path folder;
    int scripts = 0;
};

TEST_F(PauseShows, StartStopsTheMatchForThePausingPadUntilResumeGame)
{
    const std::string paused = Script({});
    const std::string early = Run(paused, S + 300);
    const std::string late = Run(paused, S + 800);
    for (const std::string& where : {early, late}) {
        EXPECT_EQ(where.rfind("task state USERPAUSE, front-end state running, screen pause_menu_options.fng, period 1",
                              0),
                  0u)
            << where;
    }
    // Clock, score, play and the whole match state stand still.
    EXPECT_EQ(Match(early), Match(late));

    const std::string resumed = Run(Script({{100, "cross"}}), S + 800);
    EXPECT_EQ(resumed.rfind("task state INGAME, front-end state running, period 1", 0), 0u) << resumed;
    EXPECT_NE(Match(resumed), Match(late)) << "play went on";
    EXPECT_EQ(Run(Script({{100, "cross"}}), S + 800), resumed) << "runs repeat";
}

TEST_F(PauseShows, QuitIsConfirmedOnYesAndLeadsToTheCardAndTheMainMenu)
{
    // Up wraps to QUIT GAME; the question opens on NO, down reaches YES.
    const std::vector<std::pair<int, const char*>> quit = {{100, "up"}, {160, "cross"}, {240, "down"}, {300, "cross"}};
    const std::string card = Run(Script(quit), S + 1200);
    EXPECT_EQ(card.rfind("task state FRONTEND, front-end state running, screen demo_exit.fng, no match", 0), 0u)
        << card;
    std::vector<std::pair<int, const char*>> onward = quit;
    onward.emplace_back(1200, "cross");
    const std::string menu = Run(Script(onward), S + 1800);
    EXPECT_EQ(menu.rfind("task state FRONTEND, front-end state running, screen main_menu.fng, no match", 0), 0u)
        << menu;

    // Cross on NO answers the question and the match stays paused.
    const std::string no = Run(Script({{100, "up"}, {160, "cross"}, {300, "cross"}}), S + 1200);
    EXPECT_EQ(no.rfind("task state USERPAUSE, front-end state running, screen pause_menu_options.fng, period 1", 0),
              0u)
        << no;
}

TEST_F(PauseShows, StatisticsOpensTheStatisticsMenuOverThePause)
{
    const std::string where = Run(Script({{100, "down"}, {160, "cross"}}), S + 500);
    EXPECT_EQ(where.rfind("task state USERPAUSE, front-end state running, screen stats_central_menu.fng, period 1", 0),
              0u)
        << where;
    // Back (triangle) returns to the pause menu.
    const std::string back = Run(Script({{100, "down"}, {160, "cross"}, {300, "triangle"}}), S + 500);
    EXPECT_EQ(back.rfind("task state USERPAUSE, front-end state running, screen pause_menu_options.fng, period 1", 0),
              0u)
        << back;
}

TEST_F(PauseShows, WithoutLaunchArgumentsTheDemoDiscsIdleTimeOutEndsTheMatch)
{
    // Nobody touches a pad after the match-up: a minute on, the demo disc's
    // idle time-out leaves the match for the card.
    const std::string script = Script({}, false);
    const std::string playing = Run(script, 3400, false);
    EXPECT_EQ(playing.rfind("task state INGAME", 0), 0u) << playing;
    const std::string ended = Run(script, 5200, false);
    EXPECT_EQ(ended.rfind("task state FRONTEND, front-end state running, screen demo_exit.fng, no match", 0), 0u)
        << ended;
}

TEST_F(PauseShows, ReplayRewindsAndPlaysOnAndLeavingItResumesTheMatchAsAPauseWould)
{
    // Nine downs, one entry each, reach REPLAY.
    // The replay is up by R (counted from the pause); square rewinds, cross
    // plays on.
    const int R = 290;
    std::vector<Held> replay = {{100, "down", 5},  {120, "down", 5},  {140, "down", 5},   {160, "down", 5},
                                {180, "down", 5},  {200, "down", 5},  {220, "down", 5},   {240, "down", 5},
                                {260, "down", 5},  {280, "cross", 5}, {R + 10, "square", 120}, {R + 150, "cross", 240}};
    struct Shot {
        int at;
        const char* name;
    } shots[] = {{R, "user_replay_start.png"}, {R + 140, "user_replay.png"}, {R + 400, "user_replay_end.png"}};
    std::string arguments = "--headless --frames " + std::to_string(S + R + 440) + " --pads '" + HeldScript(replay) + "'";
    for (const Shot& shot : shots)
        arguments += " --screenshot " + std::to_string(S + shot.at) + ":'" + (folder / shot.name).string() + "'";
    const RunResult run = RunProgram(arguments + " -- 0 0 0 0 0");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Where(run).rfind("task state USERREPLAY, front-end state running", 0), 0u) << Where(run);
    std::vector<std::string> pictures;
    for (const Shot& shot : shots) {
        std::ifstream in(folder / shot.name, std::ios::binary);
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_FALSE(pictures.back().empty()) << shot.name;
    }
    EXPECT_NE(pictures[0], pictures[1]) << "rewound";
    EXPECT_NE(pictures[1], pictures[2]) << "played on";
    ExpectScreenshotMatchesGolden((folder / "user_replay.png").string(), KREXPRO_TEST_DATA_DIR, "user_replay.png");

    // START goes back to the pause menu, RESUME GAME on to the match: as
    // though it had only been paused as long.
    replay.push_back({R + 440, "start", 5});
    replay.push_back({R + 500, "cross", 5});
    const std::string afterReplay = Run(HeldScript(replay), S + R + 840);
    EXPECT_EQ(afterReplay.rfind("task state INGAME, front-end state running, period 1", 0), 0u) << afterReplay;
    const std::string paused = Run(HeldScript({{R + 500, "cross", 5}}), S + R + 840);
    EXPECT_EQ(Match(afterReplay), Match(paused));
    EXPECT_EQ(Run(HeldScript(replay), S + R + 840), afterReplay) << "runs repeat";
}

TEST_F(PauseShows, ThePauseFrameAndTheQuitQuestionOverTheMatch)
{
    // Vertical blanks, as the pad script counts them: the menu with RESUME
    // GAME current, then the question on NO after up and cross.
    const std::string script = Script({{100, "up"}, {160, "cross"}});
    struct Shot {
        int blank;
        const char* golden;
    } shots[] = {{S + 90, "pause_menu.png"}, {S + 220, "pause_quit_question.png"}};
    std::string arguments = "--headless --frames " + std::to_string(S + 400) + " --pads '" + script + "'";
    for (const Shot& shot : shots)
        arguments += " --screenshot " + std::to_string(shot.blank) + ":'" + (folder / shot.golden).string() + "'";
    const RunResult run = RunProgram(arguments + " -- 0 0 0 0 0");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Where(run).rfind("task state USERPAUSE, front-end state running, screen overlay_end_game.fng", 0), 0u)
        << Where(run);
    for (const Shot& shot : shots)
        ExpectScreenshotMatchesGolden((folder / shot.golden).string(), KREXPRO_TEST_DATA_DIR, shot.golden);
}

}  // namespace
