// The soundtrack as a player meets it in the program: from the main menu's
// OPTIONS, the hub's SOUNDTRACK lists the test disc's tunes with the one
// playing named; switching off the tune that plays moves the music on to
// the next tune still on, at once.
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
    fs::create_directories(folder);
    const fs::path script = folder / "walk.txt";
    // START, down to OPTIONS and into the hub; down past MANAGE TEAMS to
    // SOUNDTRACK and into it; right switches the first tune.
    std::ofstream(script) << "300 0 start\n305 0 -\n400 0 down\n405 0 -\n460 0 cross\n465 0 -\n560 0 down\n"
                             "565 0 -\n600 0 down\n605 0 -\n650 0 cross\n655 0 -\n760 0 right\n765 0 -\n";
    const programrun::RunResult run = programrun::RunProgram(
        "--headless --frames 800 --pads '" + script.string() + "' --screenshot 750:'" +
        (folder / "before.png").string() + "' --screenshot 795:'" + (folder / "after.png").string() +
        "' -- 0 0 0 0 0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("screen sound_track_menu.fng"), std::string::npos) << run.output;
    ExpectScreenshotMatchesGolden((folder / "before.png").string(), KREXPRO_TEST_DATA_DIR, "soundtrack_list.png");
    ExpectScreenshotMatchesGolden((folder / "after.png").string(), KREXPRO_TEST_DATA_DIR, "soundtrack_switched.png");
    fs::remove_all(folder);
}

}  // namespace
