// The fast pixel loop (taken for the common drawing state) against the
// general one: random scenes drawn both ways, and the fast one with both
// texel fetches and span starts (AVX2 and SSE2), must leave local memory
// identical, bit for bit.
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "host/gs/GsRaster.h"
#include "host/gs/GsTexel.h"
#include "tests/gs/raster_random.h"
#include "tests/gs/raster_scene.h"

using namespace rastertest;

namespace {

// Texture pages: the scenes' textures (up to 128 x 128 texels, two pages
// wide at most) start at page 64.
constexpr uint32_t kTexturePages = 16;

// One scene: the state the fast loop handles, chosen at random, and a few
// dozen primitives of every kind. psm is the texture's format. With
// alphaTests the test register turns the alpha test on now and then, with
// any comparison, reference and failure action; with small the corners of a
// primitive lie within 4 pixels of each other, so most rows are spans inside
// one group of four pixels (the others' streams of random numbers are as
// they were).
Writes makeScene(Random& rnd, int psm, bool alphaTests = false, bool small = false)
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
    int tw = rnd.range(2, 7), th = rnd.range(2, 7);
    // Now and then the texture lies in the depth buffer, which the fast loop
    // must leave to the general one when it writes depth.
    uint32_t tbp = rnd.chance(10) ? kDepthPage * 32 : kTextureBlock + 32 * rnd.range(0, 3);
    int cpsm = rnd.chance(30) ? GS_PSMCT16 : GS_PSMCT32;
    int csa = psm == GS_PSMT4 ? rnd.range(0, cpsm == GS_PSMCT16 ? 31 : 15) : 0;
    reg(GS_TEX0_1, tex0Reg(tbp, rnd.range(1, 2) * (psm == GS_PSMCT32 ? 1 : 2), psm, tw, th, rnd.chance(70),
                           rnd.range(0, 3), kClutBlock, cpsm, 0, csa, 1));
    bool linear = rnd.chance(50);
    reg(GS_TEX1_1, tex1Reg(linear, linear ? 1 : 0));
    auto region = [&] { return rnd.range(0, 127); };
    reg(GS_CLAMP_1, clampReg(rnd.range(0, 3), rnd.range(0, 3), region(), region(), region(), region()));

    for (int i = 0; i < 40; ++i) {
        if (rnd.chance(25)) {
            reg(GS_ALPHA_1, alphaReg(rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 255)));
            const int ztst = rnd.range(1, 3);
            const bool ate = alphaTests && rnd.chance(70);
            reg(GS_TEST_1, ate ? testReg(true, rnd.range(0, 7), rnd.chance(30) ? 0x80 : rnd.range(0, 255), rnd.range(0, 3),
                                         false, 0, true, ztst)
                               : testReg(false, 1, 0, 0, false, 0, true, ztst));
        }
        const int types[] = {GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_SPRITE, GS_SPRITE, GS_LINE, GS_POINT};
        int type = types[rnd.range(0, 6)];
        uint64_t attr = (rnd.chance(60) ? IIP : 0) | (rnd.chance(75) ? TME : 0) | (rnd.chance(40) ? FST : 0) |
                        (rnd.chance(60) ? ABE : 0);
        reg(GS_PRIM, uint64_t(type) | attr);
        int count = type == GS_TRIANGLE ? 3 : type == GS_POINT ? 1 : 2;
        int cx = 0, cy = 0;
        if (small) {
            cx = rnd.range(-100, 1140);
            cy = rnd.range(-100, 1140);
        }
        for (int k = 0; k < count; ++k) {
            float q = rnd.real(0.25f, 2.0f);
            reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(q) << 32);
            reg(GS_ST, floatBits(rnd.real(-2.0f, 2.0f) * q) | floatBits(rnd.real(-2.0f, 2.0f) * q) << 32);
            reg(GS_UV, uint64_t(rnd.range(0, 0x3FFF)) | uint64_t(rnd.range(0, 0x3FFF)) << 16);
            uint32_t z = rnd.chance(10) ? rnd.next() : rnd.next() >> rnd.range(8, 20);
            int px = small ? cx + rnd.range(-64, 64) : rnd.range(-160, 1200);
            int py = small ? cy + rnd.range(-64, 64) : rnd.range(-160, 1200);
            uint64_t x = uint64_t(px + 1024) & 0xFFFF, y = uint64_t(py + 1024) & 0xFFFF;
            reg(GS_XYZ2, x | y << 16 | uint64_t(z) << 32);
        }
    }
    return w;
}

void fillRandom(Random& rnd)
{
    // Frame, depth, texture and CLUT pages.
    GsWord* words = gsMemoryWords();
    for (uint32_t page : {kFramePage, kDepthPage, kDepthPage + 1, 96u})
        for (uint32_t i = 0; i < 2048; ++i)
            words[page * 2048 + i] = rnd.next();
    for (uint32_t page = 64; page < 64 + kTexturePages; ++page)
        for (uint32_t i = 0; i < 2048; ++i)
            words[page * 2048 + i] = rnd.next();
}

enum Path { GENERAL, FAST_SSE, FAST_AUTO };

std::vector<uint8_t> draw(const Writes& scene, const std::vector<uint8_t>& memory, Path path)
{
    gsReset();
    std::memcpy(gsLocalMemory(), memory.data(), memory.size());
    gsRasterUseGeneralPath(path == GENERAL);
    gsTexelForceSse(path == FAST_SSE);
    gsRasterForceSse(path == FAST_SSE);
    for (const auto& [r, v] : scene)
        gsWriteRegister(r, v);
    gsRasterUseGeneralPath(false);
    gsTexelForceSse(false);
    gsRasterForceSse(false);
    return std::vector<uint8_t>(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
}

} // namespace

// Every texture format the fast loop takes, through both texel fetches: the
// AVX2 one where the machine has it (the SSE2 one is forced for the second
// drawing) and the general loop.
TEST(RasterFastPath, DrawsExactlyWhatTheGeneralPipelineDraws)
{
    if (!gsTexelHasAvx2())
        std::printf("no AVX2 here: the fast loop is drawn with the SSE2 texel fetch only\n");
    Random rnd{20240611};
    for (int psm : {GS_PSMCT32, GS_PSMT8, GS_PSMT4}) {
        uint64_t fastBefore = gsRasterStats().fastPrimitives;
        for (int sceneIndex = 0; sceneIndex < 60; ++sceneIndex) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes scene = makeScene(rnd, psm);
            std::vector<uint8_t> general = draw(scene, memory, GENERAL);
            for (Path path : {FAST_AUTO, FAST_SSE}) {
                std::vector<uint8_t> fast = draw(scene, memory, path);
                size_t at = firstDifference(fast, general);
                ASSERT_EQ(at, fast.size()) << "format " << psm << (path == FAST_SSE ? ", SSE2" : ", AVX2") << ", scene "
                                           << sceneIndex << ": byte " << at << " differs (word " << at / 4 << ")";
            }
            EXPECT_NE(general, memory) << "scene " << sceneIndex << " drew nothing";
        }
        // The scenes are made for the fast loop: it must actually have run
        // (two fast drawings of each scene).
        EXPECT_GT(gsRasterStats().fastPrimitives - fastBefore, 3000u) << "format " << psm;
    }
}

// The alpha test with every comparison and failure action: the pixels that
// fail it keep their colour, their depth or their alpha as the fast loop
// decides four at a time, exactly as the general one does pixel by pixel.
TEST(RasterFastPath, AlphaTestedPixelsAreWhatTheGeneralPipelineDraws)
{
    Random rnd{20261216};
    for (int psm : {GS_PSMCT32, GS_PSMT8}) {
        uint64_t fastBefore = gsRasterStats().fastPrimitives;
        for (int sceneIndex = 0; sceneIndex < 60; ++sceneIndex) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes scene = makeScene(rnd, psm, true);
            std::vector<uint8_t> general = draw(scene, memory, GENERAL);
            std::vector<uint8_t> fast = draw(scene, memory, FAST_AUTO);
            size_t at = firstDifference(fast, general);
            ASSERT_EQ(at, fast.size()) << "format " << psm << ", scene " << sceneIndex << ": byte " << at
                                       << " differs (word " << at / 4 << ")";
            EXPECT_NE(general, memory) << "scene " << sceneIndex << " drew nothing";
        }
        EXPECT_GT(gsRasterStats().fastPrimitives - fastBefore, 1000u) << "format " << psm;
    }
}

// The in-page texel offset is the XOR of an x part and a y part, three bits
// of each coordinate at a time: the AVX2 fetch relies on it.
TEST(RasterFastPath, TexelSwizzleSplitsIntoAxisParts)
{
    struct Case {
        int format;
        const uint16_t* table;
        int width, height;
    };
    const Case cases[] = {
        {GS_TEXEL_CT32, &gsPageTables.ct32[0][0], 64, 32},
        {GS_TEXEL_T8, &gsPageTables.t8[0][0], 128, 64},
        {GS_TEXEL_T4, &gsPageTables.t4[0][0], 128, 128},
    };
    for (const Case& c : cases) {
        const GsTexelSwizzle& sw = gsTexelSwizzle(c.format);
        auto part = [](const uint32_t (*t)[8], int v) { return t[0][v & 7] ^ t[1][(v >> 3) & 7] ^ t[2][(v >> 6) & 7]; };
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += (part(sw.x, x) ^ part(sw.y, y)) != c.table[y * c.width + x];
        EXPECT_EQ(wrong, 0) << "format " << c.format;
    }
}

// Small primitives, whose rows are mostly spans of a few pixels inside one
// aligned group of four: the fast loop draws those through its short-span
// pass, with every texture format, filter, blend, depth format and alpha
// test, and must draw what the general pipeline draws.
TEST(RasterFastPath, ShortSpansAreWhatTheGeneralPipelineDraws)
{
    Random rnd{20261217};
    for (int psm : {GS_PSMCT32, GS_PSMT8, GS_PSMT4}) {
        uint64_t shortBefore = gsRasterStats().shortSpans;
        int drew = 0;
        for (int sceneIndex = 0; sceneIndex < 80; ++sceneIndex) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes scene = makeScene(rnd, psm, sceneIndex % 2 == 1, true);
            std::vector<uint8_t> general = draw(scene, memory, GENERAL);
            for (Path path : {FAST_AUTO, FAST_SSE}) {
                std::vector<uint8_t> fast = draw(scene, memory, path);
                size_t at = firstDifference(fast, general);
                ASSERT_EQ(at, fast.size()) << "format " << psm << (path == FAST_SSE ? ", SSE2" : ", AVX2") << ", scene "
                                           << sceneIndex << ": byte " << at << " differs (word " << at / 4 << ")";
            }
            drew += general != memory;
        }
        // A scene of small primitives may now and then fail every depth or
        // alpha test; most must draw.
        EXPECT_GT(drew, 70) << "format " << psm;
        // Two fast drawings of 80 scenes of 40 small primitives.
        EXPECT_GT(gsRasterStats().shortSpans - shortBefore, 5000u) << "format " << psm;
    }
}
