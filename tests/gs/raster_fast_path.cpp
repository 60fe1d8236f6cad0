// The fast pixel loop (taken for the common drawing state) against the
// general one: random scenes drawn both ways must leave local memory
// identical, bit for bit.
#include <cstring>
#include <utility>
#include <vector>

#include "host/gs/GsRaster.h"
#include "tests/gs/raster_random.h"
#include "tests/gs/raster_scene.h"

using namespace rastertest;

namespace {

// One scene: the state the fast loop handles, chosen at random, and a few
// dozen primitives of every kind.
Writes makeScene(Random& rnd)
{
    Writes w;
    auto reg = [&](int r, uint64_t v) { w.emplace_back(r, v); };
    const int zpsms[] = {GS_PSMZ32, GS_PSMZ24, GS_PSMZ16, GS_PSMZ16S};
    reg(GS_PRMODECONT, 1);
    reg(GS_FRAME_1, frameReg(kFramePage, 1, GS_PSMCT32));
    reg(GS_ZBUF_1, zbufReg(kDepthPage, zpsms[rnd.range(0, 3)], rnd.chance(30)));
    // Window coordinates = XYZ - offset: about -10 to 75 pixels, some off the frame.
    reg(GS_XYOFFSET_1, uint64_t(1024 + rnd.range(0, 64)) | uint64_t(1024 + rnd.range(0, 64)) << 32);
    reg(GS_SCISSOR_1, rnd.chance(70) ? scissorReg(0, 63, 0, 63)
                                     : scissorReg(rnd.range(0, 20), rnd.range(30, 63), rnd.range(0, 20), rnd.range(30, 63)));
    reg(GS_COLCLAMP, rnd.chance(70));
    reg(GS_PABE, rnd.chance(20));
    reg(GS_FBA_1, rnd.chance(20));
    reg(GS_TEXA, texaReg(rnd.range(0, 255), rnd.chance(50), rnd.range(0, 255)));
    bool t8 = rnd.chance(50);
    int tw = rnd.range(2, 6), th = rnd.range(2, 6);
    reg(GS_TEX0_1, tex0Reg(kTextureBlock, t8 ? 2 : 1, t8 ? GS_PSMT8 : GS_PSMCT32, tw, th, rnd.chance(70), rnd.range(0, 3),
                           kClutBlock, GS_PSMCT32, 0, 0, 1));
    bool linear = rnd.chance(50);
    reg(GS_TEX1_1, tex1Reg(linear, linear ? 1 : 0));
    auto region = [&] { return rnd.range(0, 63); };
    reg(GS_CLAMP_1, clampReg(rnd.range(0, 3), rnd.range(0, 3), region(), region(), region(), region()));

    for (int i = 0; i < 40; ++i) {
        if (rnd.chance(25)) {
            reg(GS_ALPHA_1, alphaReg(rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 255)));
            reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, rnd.range(1, 3)));
        }
        const int types[] = {GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_SPRITE, GS_SPRITE, GS_LINE, GS_POINT};
        int type = types[rnd.range(0, 6)];
        uint64_t attr = (rnd.chance(60) ? IIP : 0) | (rnd.chance(75) ? TME : 0) | (rnd.chance(40) ? FST : 0) |
                        (rnd.chance(60) ? ABE : 0);
        reg(GS_PRIM, uint64_t(type) | attr);
        int count = type == GS_TRIANGLE ? 3 : type == GS_POINT ? 1 : 2;
        for (int k = 0; k < count; ++k) {
            float q = rnd.real(0.25f, 2.0f);
            reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(q) << 32);
            reg(GS_ST, floatBits(rnd.real(-2.0f, 2.0f) * q) | floatBits(rnd.real(-2.0f, 2.0f) * q) << 32);
            reg(GS_UV, uint64_t(rnd.range(0, 0x3FFF)) | uint64_t(rnd.range(0, 0x3FFF)) << 16);
            uint32_t z = rnd.chance(10) ? rnd.next() : rnd.next() >> rnd.range(8, 20);
            uint64_t x = uint64_t(rnd.range(-160, 1200) + 1024) & 0xFFFF, y = uint64_t(rnd.range(-160, 1200) + 1024) & 0xFFFF;
            reg(GS_XYZ2, x | y << 16 | uint64_t(z) << 32);
        }
    }
    return w;
}

void fillRandom(Random& rnd)
{
    // Frame, depth, texture and CLUT pages.
    GsWord* words = gsMemoryWords();
    for (uint32_t page : {kFramePage, kDepthPage, kDepthPage + 1, 64u, 65u, 66u, 67u, 96u})
        for (uint32_t i = 0; i < 2048; ++i)
            words[page * 2048 + i] = rnd.next();
}

} // namespace

TEST(RasterFastPath, DrawsExactlyWhatTheGeneralPipelineDraws)
{
    Random rnd{20240611};
    uint64_t fastBefore = gsRasterStats().fastPrimitives;
    for (int sceneIndex = 0; sceneIndex < 60; ++sceneIndex) {
        gsReset();
        fillRandom(rnd);
        std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
        Writes scene = makeScene(rnd);
        std::vector<uint8_t> general = drawWrites(scene, memory, true);
        std::vector<uint8_t> fast = drawWrites(scene, memory, false);
        size_t firstDiff = 0;
        while (firstDiff < fast.size() && fast[firstDiff] == general[firstDiff])
            ++firstDiff;
        ASSERT_EQ(firstDiff, fast.size()) << "scene " << sceneIndex << ": byte " << firstDiff << " differs (word "
                                          << firstDiff / 4 << ")";
        EXPECT_NE(general, memory) << "scene " << sceneIndex << " drew nothing";
    }
    // The scenes are made for the fast loop: it must actually have run.
    EXPECT_GT(gsRasterStats().fastPrimitives - fastBefore, 1500u);
}
