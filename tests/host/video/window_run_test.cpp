// The program in a window (SDL's display-less video and audio drivers, so
// that the test needs no screen or sound card): it runs in real time, ends
// cleanly at its frame count with the summary line, and takes a screenshot
// at the vertical blank of the last frame, as a headless run does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

programrun::RunResult RunInWindow(const std::string& arguments)
{
    return programrun::RunProgram(arguments, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
}

TEST(WindowRun, EndsAtItsFrameCountWithTheSummaryAndTheLastScreenshot)
{
    const struct {
        const char* options;
        long frames;
        double fieldRate;
    } cases[] = {
        {"", 90, 60000.0 / 1001.0},
        {"--pal ", 75, 50.0},
    };
    fs::path folder = fs::temp_directory_path() / ("krexpro-window-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::path shot = folder / "last.png";
        fs::remove(shot);
        std::string frames = std::to_string(c.frames);
        programrun::RunResult run = RunInWindow(std::string(c.options) + "--user-dir '" + folder.string() + "' --frames " + frames +
                              " --screenshot " + frames + ":'" + shot.string() + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::smatch summary;
        ASSERT_TRUE(std::regex_search(run.output, summary,
                                      std::regex("krexpro: ([0-9]+) frames, ([0-9.]+) s console time, ([0-9.]+) s real time")))
            << run.output;
        EXPECT_EQ(std::stol(summary[1]), c.frames);
        // Real time, and every frame at least a field of it: the boot's
        // fields come first.
        EXPECT_EQ(summary[2], summary[3]);
        EXPECT_GE(std::stod(summary[2]), c.frames / c.fieldRate);
        EXPECT_TRUE(fs::exists(shot)) << run.output;
        EXPECT_EQ(run.output.find("was not taken"), std::string::npos) << run.output;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A pad script plays pad 0 in a window too: the window's keyboard, with no
// key down, adds nothing to what the script holds.
TEST(WindowRun, APadScriptPlaysPadZeroInAWindow)
{
    fs::path folder = fs::temp_directory_path() / ("krexpro-window-pads-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path script = folder / "start.txt";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("300 0 start\n305 0 -\n", f);
    std::fclose(f);
    programrun::RunResult run = RunInWindow("--user-dir '" + folder.string() + "' --frames 420 --pads '" +
                                            script.string() + "' -- 0 0 0 0 0");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("screen main_menu.fng"), std::string::npos) << run.output;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
