// Reading local memory out through the display circuits: the picture the
// TV shows, and its hash.
#include <gtest/gtest.h>

#include <vector>

#include "gif_builder.h"
#include "host/gs/GsSynthesizer.h"

using namespace gstest;

namespace {

// Tests the display read-out by drawing known pixels into local memory, setting the privileged
// display registers and comparing the picture that gsReadDisplay returns, or its hash, with values
// worked out beforehand. Small register builders and the fixture's fill helpers prepare the
// buffers and circuits; the later tests vary one aspect at a time, such as offset, format, merging
// or screen position. The last test replaces constants with a reference made from tvPixel and
// mixed. The synthesizer's state is global, so the fixture resets it around each test, and pixels
// and registers must both be set before a read-out.
uint64_t pmode(bool en1, bool en2, bool fixedAlpha, bool background, uint32_t alp)
{
    return gsPmode(en1, en2, fixedAlpha, false, background, alp);
}
uint64_t dispfb(uint32_t fbp, uint32_t fbw, int psm, uint32_t dbx = 0, uint32_t dby = 0)
{
    return gsDispfb(fbp, fbw, psm, dbx, dby);
}
uint64_t display(uint32_t dx, uint32_t dy, uint32_t magh, uint32_t magv, uint32_t dw, uint32_t dh)
{
    return gsDisplay(dx, dy, magh, magv, dw, dh);
}

class GsDisplay : public testing::Test {
protected:
    // Memory and registers outlive a test, so the reset before gives a known start and the one
    // after keeps this picture from reaching whichever test runs next.
    void SetUp() override { gsReset(); }
    void TearDown() override { gsReset(); }

    // A 64 x 32 32-bit frame at page fbp whose pixel (x, y) is 0x40000000 | y << 8 | x.
    static void fillFrame(uint32_t fbp)
    {
        // The base counts blocks, 32 to a page, hence fbp * 32. At 32 bits, 64 x 32 pixels fill
        // exactly one page of 8192 bytes, so fills at neighbouring fbp values never overlap.
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                gsWritePixel(GS_PSMCT32, fbp * 32, 1, x, y, 0x40000000u | y << 8 | x);
    }
    static void fillSolid(uint32_t fbp, uint32_t colour)
    {
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                gsWritePixel(GS_PSMCT32, fbp * 32, 1, x, y, colour);
    }
};

TEST_F(GsDisplay, OneCircuitShowsItsBuffer)
{
    fillFrame(2);
    gsWritePrivileged(GS_PMODE, pmode(true, false, true, false, 0xFF));
    gsWritePrivileged(GS_DISPFB1, dispfb(2, 1, GS_PSMCT32));
    // The width counts TV units less one: 64 * 4 units at 3 + 1 units a pixel give 64 pixels. The
    // start at 636, 25 must not shift the picture, whose first pixel is still the buffer's (0, 0).
    gsWritePrivileged(GS_DISPLAY1, display(636, 25, 3, 0, 64 * 4 - 1, 31));
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    // The frame's alpha of 0x40 must come out as 0xFF: the picture is opaque whatever the buffer
    // holds there.
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(picture[y * 64 + x], 0xFF000000u | y << 8 | x) << x << "," << y;
}

TEST_F(GsDisplay, BufferOffsetAndMagnification)
{
    fillFrame(0);
    // Only circuit 2 is on, with a fixed alpha of 0.
    gsWritePrivileged(GS_PMODE, pmode(false, true, true, false, 0));
    gsWritePrivileged(GS_DISPFB2, dispfb(0, 1, GS_PSMCT32, 8, 4));
    // Two TV lines per frame line: 16 lines of picture from a DH of 31.
    gsWritePrivileged(GS_DISPLAY2, display(0, 0, 4, 1, 32 * 5 - 1, 31));
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(picture[0], 0xFF000000u | 4 << 8 | 8);
    // The last pixel is offset plus size less one: x = 8 + 31 = 39 and y = 4 + 15 = 19.
    EXPECT_EQ(picture[15 * 32 + 31], 0xFF000000u | 19 << 8 | 39);
}

TEST_F(GsDisplay, SixteenBitBuffers)
{
    // White with bit 15 clear, pure red, pure green, then pure blue with bit 15 set: that bit must
    // change neither the colour nor the opaque alpha shown.
    const uint16_t pixels[4] = {0x7FFF, 0x001F, 0x03E0, 0xFC00};
    // Five-bit channels are widened by a shift of 3 with the low bits left zero, so 31 becomes
    // 0xF8 and not 0xFF.
    const uint32_t shown[4] = {0xFFF8F8F8u, 0xFF0000F8u, 0xFF00F800u, 0xFFF80000u};
    for (int psm : {GS_PSMCT16, GS_PSMCT16S}) {
        SCOPED_TRACE(psm);
        for (uint32_t i = 0; i < 4; ++i)
            gsWritePixel(psm, 0, 1, i, 0, pixels[i]);
        gsWritePrivileged(GS_PMODE, pmode(true, false, true, false, 0xFF));
        gsWritePrivileged(GS_DISPFB1, dispfb(0, 1, psm));
        gsWritePrivileged(GS_DISPLAY1, display(0, 0, 0, 0, 3, 0));
        std::vector<uint32_t> picture;
        int w = 0, h = 0;
        ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
        ASSERT_EQ(w * h, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(picture[i], shown[i]) << i;
    }
}

// Circuit 1 is blended over circuit 2 (or the background colour) by the
// fixed alpha or its own pixels' alpha, 255 meaning all of circuit 1.
TEST_F(GsDisplay, MergeCircuits)
{
    struct Merge {
        const char* name;
        uint64_t pmode;
        // Top fills page 0, which circuit 1 shows; bottom fills page 1, which circuit 2 shows.
        uint32_t top, bottom, expected;
    };
    // In "fixed half" red is (255 * 128 + 127) / 255 = 128 and blue is (255 * 127 + 127) / 255 =
    // 127, which gives 0xFF7F0080. In "background" circuit 2 is enabled, yet the background colour
    // takes its place.
    const Merge cases[] = {
        {"fixed half", pmode(true, true, true, false, 128), 0xFF0000FFu, 0xFFFF0000u, 0xFF7F0080u},
        {"fixed all", pmode(true, true, true, false, 255), 0x00123456u, 0x00FFFFFFu, 0xFF123456u},
        {"fixed none", pmode(true, true, true, false, 0), 0x00123456u, 0x00ABCDEFu, 0xFFABCDEFu},
        {"pixel alpha", pmode(true, true, false, false, 0), 0x000000FFu, 0x00FF0000u, 0xFFFF0000u},
        {"pixel alpha full", pmode(true, true, false, false, 0), 0xFF0000FFu, 0x00FF0000u, 0xFF0000FFu},
        {"background", pmode(true, true, true, true, 0), 0x00FFFFFFu, 0x00FFFFFFu, 0xFF112233u},
        {"circuit 2 alone", pmode(false, true, true, false, 255), 0x00FFFFFFu, 0x00445566u, 0xFF445566u},
        {"circuit 1 over background", pmode(true, false, true, false, 0), 0x00FFFFFFu, 0x00445566u, 0xFF112233u},
    };
    for (const Merge& c : cases) {
        SCOPED_TRACE(c.name);
        gsReset();
        fillSolid(0, c.top);
        fillSolid(1, c.bottom);
        gsWritePrivileged(GS_PMODE, c.pmode);
        // Set in all the cases, and unlike any fill colour, so a background used where circuit 2
        // belongs would show up.
        gsWritePrivileged(GS_BGCOLOR, 0x112233);
        gsWritePrivileged(GS_DISPFB1, dispfb(0, 1, GS_PSMCT32));
        gsWritePrivileged(GS_DISPFB2, dispfb(1, 1, GS_PSMCT32));
        gsWritePrivileged(GS_DISPLAY1, display(0, 0, 0, 0, 63, 31));
        gsWritePrivileged(GS_DISPLAY2, display(0, 0, 0, 0, 63, 31));
        std::vector<uint32_t> picture;
        int w = 0, h = 0;
        ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
        // Both buffers are one solid colour, so a single pixel away from the edges stands for the
        // whole picture.
        EXPECT_EQ(picture[5 * 64 + 7], c.expected);
    }
}

// Where only one circuit covers the TV, the other shows nothing there.
TEST_F(GsDisplay, CircuitsOfDifferentSizes)
{
    fillSolid(0, 0xFF0000FFu);
    fillSolid(1, 0xFF00FF00u);
    gsWritePrivileged(GS_PMODE, pmode(true, true, true, false, 255));
    gsWritePrivileged(GS_DISPFB1, dispfb(0, 1, GS_PSMCT32));
    gsWritePrivileged(GS_DISPFB2, dispfb(1, 1, GS_PSMCT32));
    // Circuit 1 covers TV columns 10 to 17 and circuit 2 columns 6 to 21. The picture starts at
    // the leftmost, 6, so circuit 1 lands in picture columns 4 to 11, and the checks below sit on
    // both sides of its edges.
    gsWritePrivileged(GS_DISPLAY1, display(10, 10, 0, 0, 7, 3));
    gsWritePrivileged(GS_DISPLAY2, display(6, 10, 0, 0, 15, 3));
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(picture[0], 0xFF00FF00u);
    EXPECT_EQ(picture[4], 0xFF0000FFu);
    EXPECT_EQ(picture[11], 0xFF0000FFu);
    EXPECT_EQ(picture[12], 0xFF00FF00u);
}

// The game's NTSC screen: 512 x 448 from page 0, both circuits alike.
TEST_F(GsDisplay, GameResolution)
{
    // The two opposite corners are marked, so a wrong width, height or row stride would miss at
    // least the far one.
    gsWritePixel(GS_PSMCT32, 0, 8, 511, 447, 0x00ABCDEF);
    gsWritePixel(GS_PSMCT32, 0, 8, 0, 0, 0x00010203);
    // Both circuits read the same buffer, so a blend at 0x80 must give back each colour unchanged:
    // (c * 255 + 127) / 255 = c.
    gsWritePrivileged(GS_PMODE, pmode(true, true, true, false, 0x80));
    gsWritePrivileged(GS_SMODE2, 1);
    for (int reg : {GS_DISPFB1, GS_DISPFB2})
        gsWritePrivileged(reg, dispfb(0, 8, GS_PSMCT32));
    // 2560 units at 5 a pixel make 512 pixels, and all 448 lines are expected with SMODE2 set to
    // 1.
    for (int reg : {GS_DISPLAY1, GS_DISPLAY2})
        gsWritePrivileged(reg, display(652, 50, 4, 0, 2559, 447));
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 448);
    EXPECT_EQ(picture[0], 0xFF010203u);
    EXPECT_EQ(picture[447 * 512 + 511], 0xFFABCDEFu);
}

TEST_F(GsDisplay, NothingEnabled)
{
    std::vector<uint32_t> picture;
    int w = 7, h = 7;
    EXPECT_FALSE(gsReadDisplay(&picture, &w, &h));
    // A hash of 0 stands for no picture at all.
    EXPECT_EQ(gsHashDisplay(), 0u);
    gsWritePrivileged(GS_PMODE, pmode(true, false, true, false, 255));
    // DW 2 means 3 units, and at 4 units a pixel 3 / 4 leaves no whole pixel, so an enabled
    // circuit still yields no picture.
    gsWritePrivileged(GS_DISPLAY1, display(0, 0, 3, 0, 2, 5));   // narrower than one pixel
    EXPECT_FALSE(gsReadDisplay(&picture, &w, &h));
}

TEST_F(GsDisplay, HashFollowsThePicture)
{
    fillFrame(0);
    gsWritePrivileged(GS_PMODE, pmode(true, false, true, false, 255));
    gsWritePrivileged(GS_DISPFB1, dispfb(0, 1, GS_PSMCT32));
    gsWritePrivileged(GS_DISPLAY1, display(0, 0, 0, 0, 63, 31));
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
    uint64_t hash = gsHashDisplay();
    // The direct hash must agree with hashing the picture after reading it out, size included.
    EXPECT_EQ(hash, gsHashPicture(picture.data(), w, h));
    EXPECT_EQ(gsHashDisplay(), hash);
    // The very last pixel is changed, which a hash that stopped short of the end would miss;
    // writing back fillFrame's value must then restore the old hash.
    gsWritePixel(GS_PSMCT32, 0, 1, 63, 31, 0);
    EXPECT_NE(gsHashDisplay(), hash);
    gsWritePixel(GS_PSMCT32, 0, 1, 63, 31, 0x40000000u | 31 << 8 | 63);
    EXPECT_EQ(gsHashDisplay(), hash);
    // Alpha is not part of the picture.
    gsWritePixel(GS_PSMCT32, 0, 1, 0, 0, 0x00000000u);
    uint64_t opaque = gsHashDisplay();
    gsWritePixel(GS_PSMCT32, 0, 1, 0, 0, 0x7F000000u);
    EXPECT_EQ(gsHashDisplay(), opaque);
    // The same pixels in another shape hash differently.
    std::vector<uint32_t> same(64 * 32, 0xFF000000u);
    // Both calls hash identical data, so only the width and height can tell them apart.
    EXPECT_NE(gsHashPicture(same.data(), 64, 32), gsHashPicture(same.data(), 32, 64));
}

} // namespace

namespace {

// What the TV shows of one circuit's buffer pixel, as the read-out gives it:
// 0x00BBGGRR with the pixel's alpha (0-255) in the top byte.
uint32_t tvPixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    // Coordinates wrap at 2048, so a buffer offset near the limit continues from column or row 0.
    uint32_t v = gsReadPixel(psm, bp, bw, x & 2047, y & 2047);
    if (psm == GS_PSMCT16 || psm == GS_PSMCT16S)
        return ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 11) | (((v >> 10) & 0x1F) << 19) |
               ((v & 0x8000) ? 0xFF000000u : 0);
    // A 24-bit pixel gets alpha 0 here, so when merging by pixel alpha the lower circuit shows
    // through completely.
    return psm == GS_PSMCT24 ? v & 0xFFFFFFu : v;
}

uint32_t mixed(uint32_t top, uint32_t bottom, uint32_t alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        // Adding 127 before dividing rounds to nearest: t = 200, b = 50, alpha = 100 gives 27877 /
        // 255 = 109, where plain truncation would give 108.
        out |= ((t * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

// Every pixel of the read-out against the picture worked out a pixel at a
// time: buffers starting mid-block (DBX not a multiple of 8), magnified,
// an upper circuit that covers all of the lower one or leaves it columns,
// and each way of merging the two.
TEST_F(GsDisplay, ReadOutMatchesEveryPixel)
{
    struct Case {
        const char* name;
        int psm;
        bool fixedAlpha;
        uint32_t alp;
        bool upperCoversAll;
        // Circuit 1's first column; circuit 2 starts one column further on, so the two are never
        // aligned alike within a block.
        uint32_t dbx;
    };
    const Case cases[] = {
        {"32-bit, fixed 255, covering", GS_PSMCT32, true, 255, true, 3},
        {"32-bit, fixed 255, covering, aligned", GS_PSMCT32, true, 255, true, 0},
        {"32-bit, fixed 255, narrower", GS_PSMCT32, true, 255, false, 5},
        {"32-bit, fixed 100", GS_PSMCT32, true, 100, true, 9},
        {"32-bit, pixel alpha", GS_PSMCT32, false, 0, false, 1},
        {"24-bit, fixed 255", GS_PSMCT24, true, 255, true, 7},
        {"24-bit, pixel alpha", GS_PSMCT24, false, 0, true, 2},
        {"16-bit, fixed 255", GS_PSMCT16, true, 255, true, 3},
        {"16S-bit, pixel alpha", GS_PSMCT16S, false, 0, false, 6},
    };
    // Buffers are 4 * 64 = 256 pixels wide, so the largest offset, 9 + 1, plus 150 columns stays
    // within a row.
    constexpr uint32_t kBw = 4, kWidth = 150, kHeight = 40, kMag = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gsReset();
        // Every byte of both buffers' pages different.
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < 128; ++y)
            for (uint32_t x = 0; x < kBw * 64; ++x)
                for (uint32_t bp : {0u, 32u * kBw * 4}) {
                    // A fixed seed makes a failure repeatable, and stepping it for each write
                    // gives the two buffers different pixels at the same place.
                    seed = seed * 1664525u + 1013904223u;
                    gsWritePixel(c.psm, bp, kBw, x, y, seed);
                }
        // The lower buffer starts at block 512, page 16: 256 x 128 pixels at 32 bits take 4 x 4
        // pages, so the upper one ends just before it.
        const uint32_t lowerBp = 32 * kBw * 4, dby = 11;
        gsWritePrivileged(GS_PMODE, pmode(true, true, c.fixedAlpha, false, c.alp));
        gsWritePrivileged(GS_BGCOLOR, 0x5A6B7C);
        gsWritePrivileged(GS_DISPFB1, dispfb(0, kBw, c.psm, c.dbx, dby));
        gsWritePrivileged(GS_DISPFB2, dispfb(lowerBp / 32, kBw, c.psm, c.dbx + 1, dby + 2));
        const uint32_t upperDx = c.upperCoversAll ? 600 : 600 + 13 * kMag;
        // The narrower circuit is 150 - 13 - 20 = 117 pixels wide, leaving 13 columns on the left
        // and 20 on the right to the lower circuit alone.
        const uint32_t upperWidth = c.upperCoversAll ? kWidth : kWidth - 13 - 20;
        gsWritePrivileged(GS_DISPLAY1, display(upperDx, 30, kMag - 1, 0, upperWidth * kMag - 1, kHeight - 1));
        gsWritePrivileged(GS_DISPLAY2, display(600, 30, kMag - 1, 0, kWidth * kMag - 1, kHeight - 1));
        std::vector<uint32_t> picture;
        int w = 0, h = 0;
        ASSERT_TRUE(gsReadDisplay(&picture, &w, &h));
        ASSERT_EQ(w, static_cast<int>(kWidth));
        ASSERT_EQ(h, static_cast<int>(kHeight));
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // The reference reads local memory through gsReadPixel, apart from the display
                // registers, repeating circuit 2's offsets by hand.
                uint32_t bottom = tvPixel(c.psm, lowerBp, kBw, c.dbx + 1 + x, dby + 2 + y) & 0xFFFFFFu;
                uint32_t expected = bottom | 0xFF000000u;
                // Left of the upper circuit this unsigned subtraction wraps to a huge value, so ux
                // may be used only once the check below has passed.
                uint32_t ux = x - (upperDx - 600) / kMag;
                if (x >= (upperDx - 600) / kMag && ux < upperWidth) {
                    uint32_t top = tvPixel(c.psm, 0, kBw, c.dbx + ux, dby + y);
                    expected = mixed(top, bottom, c.fixedAlpha ? c.alp : top >> 24);
                }
                ASSERT_EQ(picture[y * kWidth + x], expected) << x << "," << y;
            }
    }
}
