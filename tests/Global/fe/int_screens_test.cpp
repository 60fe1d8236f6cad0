// The test disc's own screens drawn as the program draws them: the
// post-game card's texts stand out from its backdrop, and an opaque screen
// over another hides it wholly.
#include "tests/Global/fe/int_Fixture.h"

#include <array>
#include <map>

namespace inttest {
namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb PixelAt(const GoldenPicture& p, int x, int y)
{
    const uint32_t v = p.at(x, y);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

// The colour most pixels have: a screen's backdrop.
Rgb MostCommon(const GoldenPicture& p)
{
    std::map<Rgb, int> counts;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            ++counts[PixelAt(p, x, y)];
    Rgb best{};
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            best = colour;
        }
    return best;
}

// Pixels whose every channel is at least `by` above the backdrop's.
int PixelsBrighterThan(const GoldenPicture& p, const Rgb& backdrop, int by, int top, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < p.w; ++x) {
            const Rgb c = PixelAt(p, x, y);
            if (c[0] >= backdrop[0] + by && c[1] >= backdrop[1] + by && c[2] >= backdrop[2] + by)
                ++n;
        }
    return n;
}

TEST_F(FrontEndOnDisc, PostGameCardShowsItsTitleAndPromptOverItsBackdrop)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    pk->LoadPackage("demo_exit.fng");
    // The prompt blinks: it shows for its first half second.
    RunFrames(3);
    const GoldenPicture p = DrawFrame(448);
    const Rgb backdrop = MostCommon(p);
    EXPECT_LT(backdrop[2], 100) << "the card's backdrop is dark";
    // "GAME OVER" sits above the middle, the prompt below it; both are drawn
    // in white, far from the backdrop's colour.
    EXPECT_GT(PixelsBrighterThan(p, backdrop, 100, 175, 225), 300) << "GAME OVER";
    EXPECT_GT(PixelsBrighterThan(p, backdrop, 100, 285, 330), 150) << "the prompt";
}

TEST_F(FrontEndOnDisc, AnOpaqueScreenHidesTheScreenBelowItWholly)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    pk->LoadPackage("demo_exit.fng");
    RunFrames(3);
    const GoldenPicture alone = DrawFrame(448);
    pk->FreeAllPackages();
    RunFrames(1);

    // The title's bright texts under the card's full-screen backdrop.
    pk->LoadPackage("title.fng");
    pk->LoadPackage("demo_exit.fng");
    RunFrames(3);
    const GoldenPicture stacked = DrawFrame(448);
    ASSERT_EQ(stacked.rgba.size(), alone.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < alone.rgba.size(); ++i)
        differing += stacked.rgba[i] != alone.rgba[i];
    EXPECT_EQ(differing, 0) << "the title shows through the card";
}

}  // namespace
}  // namespace inttest
