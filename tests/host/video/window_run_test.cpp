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

namespace {

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A headless run never loads the window library (nor what it brings); a
// run in a window does. The system loader's own report of the files it
// loads tells.
TEST(WindowRun, OnlyARunInAWindowLoadsTheWindowLibrary)
{
    const struct {
        const char* what;
        const char* environment;
        const char* options;
        bool loads;
    } cases[] = {
        {"headless", "LD_DEBUG=files", "--headless --frames 60", false},
        {"headless with a screenshot", "LD_DEBUG=files", "--headless --frames 60 --screenshot 60:SHOT", false},
        {"in a window", "LD_DEBUG=files SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--frames 30", true},
    };
    fs::path folder = fs::temp_directory_path() / ("krexpro-window-library-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string options = c.options;
        if (size_t at = options.find("SHOT"); at != std::string::npos)
            options.replace(at, 4, "'" + (folder / "shot.png").string() + "'");
        programrun::RunResult run = programrun::RunProgram(options, c.environment);
        EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
        EXPECT_EQ(run.output.find("file=libSDL2") != std::string::npos, c.loads) << run.output.substr(0, 4000);
        EXPECT_EQ(run.output.find("libX11") != std::string::npos, c.loads);
    }
    EXPECT_TRUE(fs::exists(folder / "shot.png"));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Without a usable window library (here a file of that name that is not a
// library, found first) a run that asks for a window says so in one line and
// goes on without a window and sound, to its frame count.
TEST(WindowRun, WithoutTheWindowLibraryTheRunSaysSoOnceAndGoesOn)
{
    fs::path folder = fs::temp_directory_path() / ("krexpro-window-nolib-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        FILE* f = std::fopen((folder / "libSDL2-2.0.so.0").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a library\n", f);
        std::fclose(f);
    }
    programrun::RunResult run = programrun::RunProgram(
        "--frames 30", "LD_LIBRARY_PATH='" + folder.string() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(occurrences(run.output, "krexpro: SDL2 cannot be loaded ("), 1) << run.output;
    EXPECT_NE(run.output.find("running without a window, sound or controllers"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("krexpro: 30 frames"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("late for"), std::string::npos) << "no window, so no window's report\n" << run.output;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
