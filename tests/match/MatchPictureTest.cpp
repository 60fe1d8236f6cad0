// The match as the broadcast shows it: the picture on screen written by the
// driver as the program's --picture writes it, at a faceoff's drop or after
// frames of live play, and the computer match's live play through the
// match's own camera compared with its golden: both sides' skaters in their
// teams' jerseys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// Pixels of the picture whose colour passes the test.
template <typename Test>
int Count(const GoldenPicture& p, Test test)
{
    int n = 0;
    for (uint32_t px : p.rgba)
        n += test(static_cast<int>(px & 0xFF), static_cast<int>(px >> 8 & 0xFF), static_cast<int>(px >> 16 & 0xFF));
    return n;
}

class MatchPicture : public MatchTest {};

TEST_F(MatchPicture, BothSidesDressedInLivePlay)
{
    const std::string path = TemporaryPicture("krexpro_match_dressed.png");
    std::remove(path.c_str());
    // Half a second into the computer sides' play, when both are still
    // round centre ice in the camera's sight.
    constexpr long kLiveFrames = 30;
    driver.TakePicture(path, kLiveFrames);
    tMatchSetup setup;
    setup.computerPlay = true;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: " << cMatchDriver::WhereItStands();
    ASSERT_TRUE(driver.PictureTaken()) << driver.PictureError();
    long live = 0;
    for (long frames : driver.LivePlayFrames())
        live += frames;
    EXPECT_EQ(live, kLiveFrames);

    GoldenPicture p;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &p.rgba, &p.w, &p.h)) << path;
    std::remove(path.c_str());
    // What was written is what the screen shows.
    const GoldenPicture screen = GoldenScreen();
    ASSERT_EQ(p.w, screen.w);
    ASSERT_EQ(p.h, screen.h);
    EXPECT_EQ(p.rgba, screen.rgba);
    // The away side's red jerseys and the home side's pale grey ones.
    EXPECT_GT(Count(p, [](int r, int g, int b) { return r > 120 && g < 70 && b < 70; }), 150);
    EXPECT_GT(Count(p, [](int r, int g, int b) {
                  return r > 150 && std::abs(r - g) < 16 && std::abs(g - b) < 16;
              }),
              150);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "match_dressed.png");
}

TEST_F(MatchPicture, AtTheFirstFaceoffsDrop)
{
    const std::string path = TemporaryPicture("krexpro_match_drop.png");
    std::remove(path.c_str());
    driver.TakePicture(path, 0);
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no faceoff: " << cMatchDriver::WhereItStands();
    EXPECT_TRUE(driver.PictureTaken()) << driver.PictureError();
    // Taken once, the frame after the line-up was recorded at the drop.
    ASSERT_FALSE(driver.Lineups().empty());
    EXPECT_EQ(driver.PictureFrame(), driver.Lineups().front().frame + 1);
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
    for (const char* bad :
         {"--picture-at drop", "--picture /nonexistent-krexpro-folder/match.png", "--picture match.txt",
          "--picture /tmp/m.png --picture-at 0", "--picture /tmp/m.png --picture-at soon",
          "--picture /tmp/m.png --picture-at drop:0", "--picture /tmp/m.png --picture-at dropped", "--picture"})
        EXPECT_EQ(RunDriverPrograms({bad})[0].exitCode, 2) << bad;
}

} // namespace
