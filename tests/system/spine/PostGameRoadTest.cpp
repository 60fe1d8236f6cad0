// A player's road out of a match and back to the menus, as the program runs
// it: on a demo disc, select in a match ends it, the post-game card shows its
// texts with the front end's own pictures, and accepting it brings back the
// main menu exactly as the boot showed it (no "PLEASE WAIT" left over it).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

TEST(PostGameRoad, SelectEndsTheMatchIntoTheCardAndAcceptBringsBackACleanMainMenu)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const fs::path folder = fs::temp_directory_path() / ("spine_postgame_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path script = folder / "road.txt";
    {
        // START on the title, ARCADE, the teams, the sides, the team options
        // and the match-up accepted, then select in the match and cross on
        // the card.
        std::ofstream out(script);
        out << "0 0 -\n600 0 start\n605 0 -\n800 0 cross\n805 0 -\n1000 0 cross\n1005 0 -\n1200 0 cross\n"
               "1205 0 -\n1400 0 cross\n1405 0 -\n1600 0 cross\n1605 0 -\n2200 0 select\n2205 0 -\n"
               "2500 0 cross\n2505 0 -\n";
    }
    struct Shot {
        int blank;
        const char* golden;
    };
    // The card's prompt blinks; it shows at this blank. The main menu after
    // the match is the boot's picture.
    const Shot shots[] = {{2400, "walk_postgame_card.png"}, {2790, "walk_main_menu.png"}};
    std::string arguments = "--headless --frames 2800 --pads '" + script.string() + "'";
    for (const Shot& s : shots)
        arguments += " --screenshot " + std::to_string(s.blank) + ":'" + (folder / s.golden).string() + "'";
    // The launch arguments are the demo disc's defaults: select may end its
    // match.
    const RunResult run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("task state FRONTEND, front-end state running, screen main_menu.fng, no match"),
              std::string::npos)
        << run.output;
    for (const Shot& s : shots)
        ExpectScreenshotMatchesGolden((folder / s.golden).string(), KREXPRO_TEST_DATA_DIR, s.golden);
    fs::remove_all(folder);
}

}  // namespace
