// Pixel tests and write masks: alpha test with its fail modes, destination
// alpha test, depth test and depth formats, frame mask.
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

void sprite(Scene& s, double x0, double y0, double x1, double y1, uint32_t colour, uint32_t z = 0)
{
    s.prim(GS_SPRITE);
    s.colour(colour);
    s.xyz(x0, y0, z);
    s.xyz(x1, y1, z);
}

// A Gouraud quad whose attributes run from left (x = 0) to right (x = 64):
// pixel x gets exactly c0 + (c1 - c0) * x / 64.
void rampQuad(Scene& s, int y0, int y1, uint32_t c0, uint32_t c1, uint32_t z0 = 0, uint32_t z1 = 0, uint64_t attr = 0)
{
    s.prim(GS_TRISTRIP, IIP | attr);
    s.vertex(0, y0, c0, z0);
    s.vertex(64, y0, c1, z1);
    s.vertex(0, y1, c0, z0);
    s.vertex(64, y1, c1, z1);
}

} // namespace

TEST(RasterPixelTests, AlphaTestMethods)
{
    Scene s;
    // Alpha runs 0, 2, 4, ... 126 across the frame; the reference is 0x40,
    // met at x = 32.
    const int methods = 8;
    for (int m = 0; m < methods; ++m) {
        s.reg(GS_TEST_1, testReg(true, m, 0x40, 0, false, 0, true, 1));
        rampQuad(s, m * 8, m * 8 + 8, 0x00FFFFFF, 0x80FFFFFF);
    }
    auto drawn = [&](int m, int x) { return s.pixel(x, m * 8 + 4) != 0; };
    for (int x = 0; x < 64; ++x) {
        int a = 2 * x;
        EXPECT_FALSE(drawn(0, x));                   // never
        EXPECT_TRUE(drawn(1, x));                    // always
        EXPECT_EQ(drawn(2, x), a < 0x40) << x;       // less
        EXPECT_EQ(drawn(3, x), a <= 0x40) << x;      // less or equal
        EXPECT_EQ(drawn(4, x), a == 0x40) << x;      // equal
        EXPECT_EQ(drawn(5, x), a >= 0x40) << x;      // greater or equal
        EXPECT_EQ(drawn(6, x), a > 0x40) << x;       // greater
        EXPECT_EQ(drawn(7, x), a != 0x40) << x;      // not equal
    }
    EXPECT_EQ(s.pixel(32, 4 * 8), 0x40FFFFFFu);
    expectGolden(s, "alpha_test");
}

TEST(RasterPixelTests, AlphaTestFailModesChooseWhatIsWritten)
{
    Scene s;
    s.reg(GS_ZBUF_1, zbufReg(kDepthPage, GS_PSMZ32, false));
    const uint32_t background = 0x11203040, failing = 0x77C08040, probe = 0x8000FF00;
    sprite(s, 0, 0, 64, 64, background);   // Z stays 0 (ZMSK off, Z 0)
    // Four bands failing the alpha test (NEVER) with each fail mode, Z 1000.
    for (int mode = 0; mode < 4; ++mode) {
        s.reg(GS_TEST_1, testReg(true, 0, 0, mode, false, 0, true, 1));
        sprite(s, 0, mode * 16, 64, mode * 16 + 16, failing, 1000);
    }
    // Probe the depth buffer on the right half: Z 999 passes GEQUAL only
    // where the band did not write its depth.
    s.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 2));
    s.reg(GS_ZBUF_1, zbufReg(kDepthPage, GS_PSMZ32, true));
    sprite(s, 32, 0, 64, 64, probe, 999);
    // keep: nothing written
    EXPECT_EQ(s.pixel(8, 8), background);
    EXPECT_EQ(s.pixel(40, 8), probe);
    EXPECT_EQ(s.depth(8, 8), 0u);
    // frame only
    EXPECT_EQ(s.pixel(8, 24), failing);
    EXPECT_EQ(s.pixel(40, 24), probe);
    // depth only
    EXPECT_EQ(s.pixel(8, 40), background);
    EXPECT_EQ(s.depth(8, 40), 1000u);
    EXPECT_EQ(s.pixel(40, 40), background);
    // colour without alpha, no depth
    EXPECT_EQ(s.pixel(8, 56), (failing & 0xFFFFFF) | (background & 0xFF000000u));
    EXPECT_EQ(s.depth(8, 56), 0u);
    EXPECT_EQ(s.pixel(40, 56), probe);
    expectGolden(s, "alpha_test_fail_modes");
}

TEST(RasterPixelTests, DestinationAlphaTest)
{
    for (int psm : {GS_PSMCT32, GS_PSMCT16}) {
        Scene s(psm);
        // Columns of 8 pixels alternate between destination alpha MSB 0 and 1.
        for (int c = 0; c < 8; ++c)
            sprite(s, c * 8, 0, c * 8 + 8, 64, c % 2 ? 0x80402010 : 0x00402010);
        s.reg(GS_TEST_1, testReg(false, 1, 0, 0, true, 0, true, 1));   // pass where MSB is 0
        sprite(s, 0, 0, 64, 32, 0x00FF00FF);
        s.reg(GS_TEST_1, testReg(false, 1, 0, 0, true, 1, true, 1));   // pass where MSB is 1
        sprite(s, 0, 32, 64, 64, 0x80FFFF00);
        const uint32_t cyanOpaque = psm == GS_PSMCT32 ? 0x80FFFF00u : 0x80F8F800u;
        const uint32_t magenta = psm == GS_PSMCT32 ? 0x00FF00FFu : 0x00F800F8u;
        const uint32_t oldClear = psm == GS_PSMCT32 ? 0x00402010u : 0x00402010u;
        const uint32_t oldSet = psm == GS_PSMCT32 ? 0x80402010u : 0x80402010u;
        EXPECT_EQ(s.pixel(4, 4), magenta);
        EXPECT_EQ(s.pixel(12, 4), oldSet);
        EXPECT_EQ(s.pixel(4, 36), oldClear);
        EXPECT_EQ(s.pixel(12, 36), cyanOpaque);
        expectGolden(s, psm == GS_PSMCT32 ? "destination_alpha_32" : "destination_alpha_16");
    }
}

TEST(RasterPixelTests, DepthTestMethodsAndMask)
{
    Scene s;
    // Depth ramp: pixel x gets Z = x * 0x10000 (written with the test ALWAYS).
    s.reg(GS_ZBUF_1, zbufReg(kDepthPage, GS_PSMZ32, false));
    rampQuad(s, 0, 64, 0x80202020, 0x80202020, 0, 64 * 0x10000);
    for (int x : {0, 1, 31, 63})
        EXPECT_EQ(s.depth(x, 10), uint32_t(x) * 0x10000) << x;
    // Bands at Z = 32 * 0x10000 with each test; the last with ZMSK.
    const uint32_t z = 32 * 0x10000;
    const uint32_t colours[] = {0x800000FF, 0x8000FF00, 0x80FF0000, 0x8000FFFF};
    for (int t = 0; t < 4; ++t) {
        s.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, t));
        sprite(s, 0, t * 12, 64, t * 12 + 12, colours[t], z);
    }
    s.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
    s.reg(GS_ZBUF_1, zbufReg(kDepthPage, GS_PSMZ32, true));
    sprite(s, 0, 48, 64, 64, 0x80FFFFFF, 5);
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(s.pixel(x, 6), 0x80202020u) << x;                                    // never
        EXPECT_EQ(s.pixel(x, 18), colours[1]) << x;                                    // always
        EXPECT_EQ(s.pixel(x, 30), x <= 32 ? colours[2] : 0x80202020u) << x;            // Z >= buffer
        EXPECT_EQ(s.pixel(x, 42), x < 32 ? colours[3] : 0x80202020u) << x;             // Z > buffer
        EXPECT_EQ(s.pixel(x, 56), 0x80FFFFFFu);
    }
    // Passing pixels write their Z; the masked band wrote none.
    EXPECT_EQ(s.depth(40, 18), z);
    EXPECT_EQ(s.depth(10, 30), z);
    EXPECT_EQ(s.depth(40, 30), 40u * 0x10000);
    EXPECT_EQ(s.depth(10, 56), 10u * 0x10000);
    expectGolden(s, "depth_test");
}

TEST(RasterPixelTests, DepthFormats)
{
    struct Case { int zpsm; uint32_t scale; uint32_t max; const char* name; };
    const Case cases[] = {
        {GS_PSMZ32, 0x2000000, 0xFFFFFFFF, "depth_z32"},
        {GS_PSMZ24, 0x10000, 0xFFFFFF, "depth_z24"},
        {GS_PSMZ16, 0x100, 0xFFFF, "depth_z16"},
        {GS_PSMZ16S, 0x100, 0xFFFF, "depth_z16s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(GS_PSMCT32, c.zpsm);
        // Something else lives in the top byte of 24-bit depth words.
        if (c.zpsm == GS_PSMZ24)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    gsWritePixel(GS_PSMZ32, kDepthPage * 32, 1, x, y, 0xAB000000u);
        s.reg(GS_ZBUF_1, zbufReg(kDepthPage, c.zpsm, false));
        // A ramp rising to the right, then one rising downwards drawn with
        // GREATER: the result is split along the diagonal.
        rampQuad(s, 0, 64, 0x800000C0, 0x800000C0, 0, 64 * c.scale);
        s.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 3));
        s.prim(GS_TRISTRIP, IIP);
        s.vertex(0, 0, 0x80C00000, 0);
        s.vertex(64, 0, 0x80C00000, 0);
        s.vertex(0, 64, 0x8000C000, 64 * c.scale);
        s.vertex(64, 64, 0x8000C000, 64 * c.scale);
        // Z beyond the format's range is clamped to its largest value.
        s.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
        sprite(s, 60, 60, 64, 64, 0x80FFFFFF, c.max == 0xFFFFFFFF ? 0xFFFFFFFF : c.max + 0x1234);
        for (int x : {5, 20, 40})
            EXPECT_EQ(s.depth(x, 10, c.zpsm), uint32_t(x > 10 ? x : 10) * c.scale) << x;
        EXPECT_EQ(s.depth(62, 62, c.zpsm), c.max);
        EXPECT_EQ(s.pixel(20, 10) & 0xFFFFFF, 0x0000C0u);   // x > y: the first ramp stays
        EXPECT_NE(s.pixel(10, 20) & 0xFFFFFF, 0x0000C0u);   // y > x: the second is nearer
        if (c.zpsm == GS_PSMZ24) {
            EXPECT_EQ(gsReadPixel(GS_PSMZ32, kDepthPage * 32, 1, 20, 10) >> 24, 0xABu);
        }
        expectGolden(s, c.name);
    }
}

TEST(RasterPixelTests, FrameMaskKeepsMaskedBits)
{
    Scene s;
    sprite(s, 0, 0, 64, 64, 0x81422314);
    s.reg(GS_FRAME_1, frameReg(kFramePage, 1, GS_PSMCT32, 0xFF00FF00));   // keep alpha and green
    sprite(s, 0, 0, 32, 64, 0x00FFFFFF);
    s.reg(GS_FRAME_1, frameReg(kFramePage, 1, GS_PSMCT32, 0x0F0F0F0F));   // keep the low nibbles
    sprite(s, 32, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(s.pixel(10, 10), 0x81FF23FFu);
    EXPECT_EQ(s.pixel(40, 10), 0xF1F2F3F4u);
    expectGolden(s, "frame_mask");
}
