// The team choice and the match-up as a player meets them in the program:
// pad 0 presses START on the title, cross on ARCADE, on the team choice, on
// the sides and on the team options. A player of the home team idles
// between the teams; on the match-up both teams' logos turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"
#include "host/video/Png.h"

namespace {

namespace fs = std::filesystem;

// Pixels that differ between two pictures, in the left and the right half.
void Differences(const GoldenPicture& a, const GoldenPicture& b, int* left, int* right)
{
    *left = *right = 0;
    for (int y = 0; y < a.h && y < b.h; ++y)
        for (int x = 0; x < a.w && x < b.w; ++x)
            if ((a.at(x, y) & 0xFFFFFF) != (b.at(x, y) & 0xFFFFFF))
                ++*(x < a.w / 2 ? left : right);
}

GoldenPicture Read(const fs::path& file)
{
    GoldenPicture p;
    EXPECT_TRUE(pngReadRGBA(file.string().c_str(), &p.rgba, &p.w, &p.h)) << file;
    return p;
}

TEST(ScreenModels, ThePlayerIdlesAndBothLogosTurn)
{
    ASSERT_TRUE(fs::exists(programrun::ProgramPath())) << "build the target krexpro first";
    const fs::path folder = fs::temp_directory_path() / ("scr_models_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path script = folder / "walk.txt";
    // The team choice, then one accept each for the sides and the team
    // options.
    std::ofstream(script) << "300 0 start\n305 0 -\n400 0 cross\n405 0 -\n500 0 cross\n505 0 -\n"
                             "600 0 cross\n605 0 -\n700 0 cross\n705 0 -\n";
    std::string arguments = "--headless --frames 820 --pads '" + script.string() + "'";
    for (const char* shot : {"470:a.png", "490:b.png", "780:c.png", "810:d.png"})
        arguments += std::string(" --screenshot ") + std::string(shot).substr(0, 4) + "'" + (folder / (shot + 4)).string() + "'";
    const programrun::RunResult run = programrun::RunProgram(arguments + " -- 0 0 0 0 0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("screen begin_loading.fng"), std::string::npos) << run.output;

    int left = 0, right = 0;
    Differences(Read(folder / "a.png"), Read(folder / "b.png"), &left, &right);
    EXPECT_GT(left + right, 50) << "the player idles";
    Differences(Read(folder / "c.png"), Read(folder / "d.png"), &left, &right);
    EXPECT_GT(left, 500) << "the home logo turns";
    EXPECT_GT(right, 500) << "the away logo turns";
    ExpectScreenshotMatchesGolden((folder / "b.png").string(), KREXPRO_TEST_DATA_DIR, "choose_teams_player.png");
    ExpectScreenshotMatchesGolden((folder / "d.png").string(), KREXPRO_TEST_DATA_DIR, "matchup_logos.png");
    fs::remove_all(folder);
}

}  // namespace
