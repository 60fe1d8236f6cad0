// The match as the broadcast shows it: the picture on screen at the first
// faceoff's drop, both sides lined up at centre ice in their teams' jerseys
// with the referee at the dot, written by the driver as the program's
// --picture writes it, and compared with its golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Global/src/ai/Game.h"
#include "tests/common/Golden.h"
#include "tests/match/DriverPrograms.h"
#include "tests/match/MatchFixture.h"

namespace {

std::string TemporaryPicture(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

class MatchPicture : public MatchTest {};

TEST_F(MatchPicture, BothSidesDressedAtTheFirstDrop)
{
    const std::string path = TemporaryPicture("krexpro_match_dressed.png");
    std::remove(path.c_str());
    driver.TakePicture(path, 0);
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no faceoff: " << cMatchDriver::WhereItStands();
    ASSERT_TRUE(driver.PictureTaken()) << driver.PictureError();
    // Taken once, at the drop: the line-up was recorded the frame before.
    ASSERT_FALSE(driver.Lineups().empty());
    EXPECT_EQ(driver.PictureFrame(), driver.Lineups().front().frame + 1);

    GoldenPicture p;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &p.rgba, &p.w, &p.h)) << path;
    std::remove(path.c_str());
    // What was written is what the screen shows.
    const GoldenPicture screen = GoldenScreen();
    ASSERT_EQ(p.w, screen.w);
    ASSERT_EQ(p.h, screen.h);
    EXPECT_EQ(p.rgba, screen.rgba);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "match_dressed.png");
}

TEST_F(MatchPicture, AfterFramesOfLivePlay)
{
    const std::string path = TemporaryPicture("krexpro_match_live.png");
    std::remove(path.c_str());
    driver.TakePicture(path, 30);
    tMatchSetup setup;
    setup.computerPlay = true;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: " << cMatchDriver::WhereItStands();
    EXPECT_TRUE(driver.PictureTaken()) << driver.PictureError();
    long live = 0;
    for (long frames : driver.LivePlayFrames())
        live += frames;
    EXPECT_EQ(live, 30);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::remove(path.c_str());
}

TEST_F(MatchPicture, AFileThatCannotBeWrittenIsReported)
{
    driver.TakePicture("/nonexistent-krexpro-folder/match.png", 0);
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES));
    EXPECT_FALSE(driver.PictureTaken());
    EXPECT_FALSE(driver.PictureError().empty());
}

TEST(MatchDriverProgram, RefusesAPictureItCannotTakeOrAMomentWithoutAPicture)
{
    for (const char* bad : {"--picture-at drop", "--picture /nonexistent-krexpro-folder/match.png",
                            "--picture match.txt", "--picture /tmp/m.png --picture-at 0",
                            "--picture /tmp/m.png --picture-at soon", "--picture"})
        EXPECT_EQ(RunDriverPrograms({bad})[0].exitCode, 2) << bad;
}

} // namespace
