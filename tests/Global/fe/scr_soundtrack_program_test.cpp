// The soundtrack as a player meets it in the program: from the main menu's
// OPTIONS, the hub's SOUNDTRACK lists the test disc's tunes with the one
// playing named; switching off the tune that plays moves the music on to
// the next tune still on, at once, and leaving the screen keeps the choice
// on the memory card.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenSoundtrack, SwitchingOffTheTunePlayingPlaysTheNextOneOn)
{
    ASSERT_TRUE(fs::exists(programrun::ProgramPath())) << "build the target krexpro first";
    const fs::path folder = fs::temp_directory_path() / ("scr_soundtrack_" + std::to_string(::getpid()));
    fs::create_directories(folder / "U");
    const fs::path script = folder / "walk.txt";
    // START, down to OPTIONS and into the hub; from GAME OPTIONS down past
    // the option menus and CONTROLLERS to SOUNDTRACK and into it; right
    // switches the first tune; triangle leaves. The script and the
    // screenshots count vertical blanks, --frames counts the program's
    // frames, and the loads on the way spend a hundred blanks or so more
    // than frames: the leaving press lies well past the first run's end.
    std::ofstream(script) << "300 0 start\n305 0 -\n400 0 down\n405 0 -\n460 0 cross\n465 0 -\n"
                             "500 0 down\n505 0 -\n520 0 down\n525 0 -\n540 0 down\n545 0 -\n560 0 down\n"
                             "565 0 -\n580 0 down\n585 0 -\n610 0 cross\n615 0 -\n720 0 right\n725 0 -\n"
                             "950 0 triangle\n955 0 -\n";
    const std::string command = "--headless --user-dir '" + (folder / "U").string() + "' --pads '" +
                                script.string() + "' --screenshot 710:'" + (folder / "before.png").string() +
                                "' --screenshot 755:'" + (folder / "after.png").string() + "' -- 0 0 0 0 0";
    const programrun::RunResult run = programrun::RunProgram("--frames 760 " + command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("screen sound_track_menu.fng"), std::string::npos) << run.output;
    const fs::path settings = folder / "U" / "memcards" / "port0-slot0" / "BESLES-00000TKBKrex" / "KREXPRO.db";
    EXPECT_FALSE(fs::exists(settings)) << "nothing is written while the screen is up";
    const programrun::RunResult left = programrun::RunProgram("--frames 950 " + command);
    ASSERT_EQ(left.exitCode, 0) << left.output;
    EXPECT_NE(left.output.find("screen main_options.fng"), std::string::npos) << left.output;
    EXPECT_TRUE(fs::exists(settings)) << "the tunes kept are saved as the screen is left";
    ExpectScreenshotMatchesGolden((folder / "before.png").string(), KREXPRO_TEST_DATA_DIR, "soundtrack_list.png");
    ExpectScreenshotMatchesGolden((folder / "after.png").string(), KREXPRO_TEST_DATA_DIR, "soundtrack_switched.png");
    fs::remove_all(folder);
}

}  // namespace
