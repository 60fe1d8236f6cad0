// Flat fills (untextured, unblended sprites written a block at a time)
// against the general pixel pipeline: random fills in every frame and depth
// format, with masks, scissors, offsets, dithering, scan masks and depth
// modes, must leave local memory identical, bit for bit.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "host/gs/GsRaster.h"
#include "tests/host/gs/raster_random.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

// A frame of up to 256 x 128 pixels at page 0 and a depth buffer after it
// (or, now and then, over it); sprites of any size, some off the buffer.
Writes makeFills(Random& rnd, int* sprites)
{
    Writes w;
    auto reg = [&](int r, uint64_t v) { w.emplace_back(r, v); };
    const int fpsms[] = {GS_PSMCT32, GS_PSMCT24, GS_PSMCT16, GS_PSMCT16S};
    const int zpsms[] = {GS_PSMZ32, GS_PSMZ24, GS_PSMZ16, GS_PSMZ16S};
    uint32_t fbw = static_cast<uint32_t>(rnd.range(1, 4));
    reg(GS_PRMODECONT, 1);
    for (int ctx = 0; ctx < 2; ++ctx) {
        reg(GS_FRAME_1 + ctx, frameReg(0, fbw, fpsms[rnd.range(0, 3)], rnd.chance(30) ? rnd.next() : 0));
        reg(GS_ZBUF_1 + ctx, zbufReg(rnd.chance(10) ? 4 : 40, zpsms[rnd.range(0, 3)], rnd.chance(30)));
        reg(GS_XYOFFSET_1 + ctx, uint64_t(1024 + rnd.range(0, 64)) << 4 | uint64_t(1024 + rnd.range(0, 64)) << 36);
        int maxX = rnd.chance(10) ? 300 : int(fbw) * 64 - 1;
        reg(GS_SCISSOR_1 + ctx, rnd.chance(50) ? scissorReg(0, maxX, 0, 127)
                                               : scissorReg(rnd.range(0, 40), rnd.range(40, maxX), rnd.range(0, 40),
                                                            rnd.range(40, 127)));
    }
    *sprites = 0;
    for (int i = 0; i < 24; ++i) {
        if (rnd.chance(40)) {
            int ctx = rnd.range(0, 1);
            // Mostly depth ALWAYS (or no test), which fills; sometimes the
            // others, which the pipeline draws.
            bool zte = rnd.chance(80);
            int ztst = rnd.chance(75) ? 1 : rnd.range(0, 3);
            bool ate = rnd.chance(20);
            reg(GS_TEST_1 + ctx, testReg(ate, ate ? rnd.range(0, 7) : 1, rnd.range(0, 255), rnd.range(0, 3),
                                         rnd.chance(10), rnd.range(0, 1), zte, ztst));
            reg(GS_ZBUF_1 + ctx, zbufReg(rnd.chance(10) ? 4 : 40, zpsms[rnd.range(0, 3)], rnd.chance(30)));
            reg(GS_FRAME_1 + ctx, frameReg(0, fbw, fpsms[rnd.range(0, 3)], rnd.chance(30) ? rnd.next() : 0));
            reg(GS_COLCLAMP, rnd.chance(50));
            reg(GS_DTHE, rnd.chance(40));
            reg(GS_DIMX, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
            reg(GS_FBA_1 + ctx, rnd.chance(30));
            reg(GS_SCANMSK, rnd.chance(20) ? rnd.range(0, 3) : 0);
        }
        // Untextured, unblended sprites fill; a few others go the general way.
        bool other = rnd.chance(10);
        uint64_t attributes = (rnd.chance(50) ? IIP : 0) | (rnd.chance(50) ? CTXT2 : 0) | (rnd.chance(20) ? FST : 0);
        if (other)
            attributes |= rnd.chance(50) ? ABE : FGE;
        reg(GS_PRIM, uint64_t(other && rnd.chance(50) ? GS_TRIANGLE : GS_SPRITE) | attributes);
        *sprites += other ? 0 : 1;
        int count = (w.back().second & 7) == GS_TRIANGLE ? 3 : 2;
        for (int k = 0; k < count; ++k) {
            reg(GS_RGBAQ, rnd.next());
            uint32_t z = rnd.chance(30) ? rnd.next() : rnd.next() >> rnd.range(0, 24);
            // Whole pixels mostly (clears), any 1/16 now and then.
            int sub = rnd.chance(70) ? 0 : rnd.range(0, 15);
            uint64_t x = uint64_t(((1024 + rnd.range(-20, 300)) << 4) + sub) & 0xFFFF;
            uint64_t y = uint64_t(((1024 + rnd.range(-20, 160)) << 4) + sub) & 0xFFFF;
            reg(GS_XYZ2, x | y << 16 | uint64_t(z) << 32);
        }
    }
    return w;
}

} // namespace

TEST(RasterFill, FillsExactlyWhatTheGeneralPipelineDraws)
{
    Random rnd{20261216};
    std::vector<uint8_t> memory = randomMemory(rnd);
    int filled = 0;
    for (int sceneIndex = 0; sceneIndex < 150; ++sceneIndex) {
        int sprites = 0;
        Writes scene = makeFills(rnd, &sprites);
        std::vector<uint8_t> general = drawWrites(scene, memory, true);
        GsRasterStats before = gsRasterStats();
        std::vector<uint8_t> fast = drawWrites(scene, memory, false);
        GsRasterStats after = gsRasterStats();
        // Fills do not go through either pipeline.
        uint64_t drawn = after.fastPrimitives + after.generalPrimitives - before.fastPrimitives - before.generalPrimitives;
        filled += sprites - static_cast<int>(std::min<uint64_t>(drawn, sprites));
        size_t firstDiff = 0;
        while (firstDiff < fast.size() && fast[firstDiff] == general[firstDiff])
            ++firstDiff;
        ASSERT_EQ(firstDiff, fast.size()) << "scene " << sceneIndex << ": first difference at byte " << firstDiff;
        EXPECT_NE(general, memory) << "scene " << sceneIndex << " drew nothing";
    }
    // The scenes are made of fills: the fill path must actually have run.
    EXPECT_GT(filled, 150 * 24 / 4);
}

// The clear of a 640 x 448 screen and its depth buffer, in each format pair,
// with and without a frame mask.
TEST(RasterFill, ScreenClearMatchesTheGeneralPipeline)
{
    struct Case {
        int fpsm, zpsm;
        uint32_t fbmsk;
        bool zmsk;
    };
    const Case cases[] = {
        {GS_PSMCT32, GS_PSMZ32, 0, false},         {GS_PSMCT32, GS_PSMZ24, 0xFF000000u, false},
        {GS_PSMCT24, GS_PSMZ24, 0, false},         {GS_PSMCT16, GS_PSMZ16, 0, false},
        {GS_PSMCT16S, GS_PSMZ16S, 0x00F8F8F8u, true}, {GS_PSMCT32, GS_PSMZ16S, 0x0000FF00u, true},
    };
    Random rnd{7};
    std::vector<uint8_t> memory = randomMemory(rnd);
    for (const Case& c : cases) {
        Writes scene = {
            {GS_PRMODECONT, 1},
            {GS_FRAME_1, frameReg(0, 10, c.fpsm, c.fbmsk)},
            {GS_ZBUF_1, zbufReg(256, c.zpsm, c.zmsk)},
            {GS_XYOFFSET_1, uint64_t(2048 - 320) << 4 | uint64_t(2048 - 224) << 36},
            {GS_SCISSOR_1, scissorReg(0, 639, 0, 447)},
            {GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1)},
            {GS_PRIM, GS_SPRITE},
            {GS_RGBAQ, rgba(0x12, 0x34, 0x56, 0x78)},
            {GS_XYZ2, uint64_t(2048 - 320) << 4 | uint64_t(2048 - 224) << 20},
            {GS_XYZ2, uint64_t(2048 + 320) << 4 | uint64_t(2048 + 224) << 20 | uint64_t(0x00ABCDEF) << 32},
        };
        std::vector<uint8_t> general = drawWrites(scene, memory, true);
        std::vector<uint8_t> fast = drawWrites(scene, memory, false);
        EXPECT_TRUE(general == fast) << "frame " << c.fpsm << " depth " << c.zpsm;
        EXPECT_NE(general, memory);
    }
}
