// The fast pixel loop (taken for the common drawing state) against the
// general one: random scenes drawn both ways, and the fast one with both
// texel fetches, span starts and common-state loops (AVX2 and SSE2), must
// leave local memory identical, bit for bit.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "host/gs/GsRaster.h"
#include "host/gs/GsTexel.h"
#include "tests/host/gs/raster_random.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

// Texture pages: the scenes' textures (up to 128 x 128 texels, two pages
// wide at most) start at page 64.
constexpr uint32_t kTexturePages = 16;

// One scene: the state the fast loop handles, chosen at random, and a few
// dozen primitives of every kind. psm is the texture's format. With
// alphaTests the test register turns the alpha test on now and then, with
// any comparison, reference and failure action (the others' streams of
// random numbers are as they were). framePsm is the frame's format; with
// frameMasks the frame mask, dithering and its matrix and the destination
// alpha test are random too; with textureInFrame the texture is now and then
// the frame itself (psm is then the frame's format), read while it is drawn;
// with small the corners of a primitive lie within 4 pixels of each other,
// so most rows are spans inside one group of four pixels; states narrows
// the drawing states to those a compiled loop takes and their neighbours
// (see States).
enum States {
    ANY_STATES,
    // Every primitive textured and blended, MODULATE with the texture's
    // alpha, COLCLAMP on and PABE off, mostly with the usual or the additive
    // blend.
    COMMON_STATES,
    // Every primitive textured and blended, DECAL with the texture's alpha,
    // mostly blended with FIX = 128 to the texel itself or to the frame less
    // the texel, and mostly without depth: a buffer's copies.
    COPY_STATES,
};

Writes makeScene(Random& rnd, int psm, bool alphaTests = false, int framePsm = GS_PSMCT32, bool frameMasks = false,
                 bool textureInFrame = false, bool small = false, States states = ANY_STATES)
{
    const bool plain = states == COMMON_STATES, copies = states == COPY_STATES;
    Writes w;
    auto reg = [&](int r, uint64_t v) { w.emplace_back(r, v); };
    const int zpsms[] = {GS_PSMZ32, GS_PSMZ24, GS_PSMZ16, GS_PSMZ16S};
    reg(GS_PRMODECONT, 1);
    if (frameMasks) {
        // Masks of a few bits (one channel's low bits, the alpha) and whole random ones.
        const uint32_t masks[] = {0, 0, 0x000000F8u, 0x00F80000u, 0x80000000u, 0xFF000000u, rnd.next()};
        reg(GS_FRAME_1, frameReg(kFramePage, 1, framePsm, masks[rnd.range(0, 6)]));
        // A copy's frame is mostly unmasked.
        if (copies && rnd.chance(75))
            w.back().second = frameReg(kFramePage, 1, framePsm);
        reg(GS_DTHE, rnd.chance(70));
        reg(GS_DIMX, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
    } else {
        reg(GS_FRAME_1, frameReg(kFramePage, 1, framePsm));
    }
    // No two draws in one call's arguments, whose order is the compiler's:
    // every build draws the same scenes. The draws come last argument
    // first, as the scenes have always been drawn.
    const bool zmsk = rnd.chance(30) || copies;
    const int zpsm = zpsms[rnd.range(0, 3)];
    reg(GS_ZBUF_1, zbufReg(kDepthPage, zpsm, zmsk));
    // Window coordinates = XYZ - offset: about -10 to 75 pixels, some off the frame.
    reg(GS_XYOFFSET_1, uint64_t(1024 + rnd.range(0, 64)) | uint64_t(1024 + rnd.range(0, 64)) << 32);
    if (rnd.chance(70)) {
        reg(GS_SCISSOR_1, scissorReg(0, 63, 0, 63));
    } else {
        const int y1 = rnd.range(30, 63), y0 = rnd.range(0, 20), x1 = rnd.range(30, 63), x0 = rnd.range(0, 20);
        reg(GS_SCISSOR_1, scissorReg(x0, x1, y0, y1));
    }
    if (plain)
        reg(GS_ALPHA_1, alphaReg(0, 1, 0, 1));
    if (copies)
        reg(GS_ALPHA_1, alphaReg(0, 2, 2, 2, 128));
    reg(GS_COLCLAMP, rnd.chance(70) || plain);
    reg(GS_PABE, rnd.chance(20) && !plain);
    reg(GS_FBA_1, rnd.chance(20));
    {
        const int ta1 = rnd.range(0, 255);
        const bool aem = rnd.chance(50);
        const int ta0 = rnd.range(0, 255);
        reg(GS_TEXA, texaReg(ta0, aem, ta1));
    }
    int tw = rnd.range(2, 7), th = rnd.range(2, 7);
    // Now and then the texture lies in the depth buffer, which the fast loop
    // must leave to the general one when it writes depth.
    uint32_t tbp = rnd.chance(10) ? kDepthPage * 32 : kTextureBlock + 32 * rnd.range(0, 3);
    int cpsm = rnd.chance(30) ? GS_PSMCT16 : GS_PSMCT32;
    const bool fourBit = psm == GS_PSMT4 || psm == GS_PSMT4HL || psm == GS_PSMT4HH;
    int csa = fourBit ? rnd.range(0, cpsm == GS_PSMCT16 ? 31 : 15) : 0;
    // The 8- and 4-bit layouts' pages are two buffer-width units wide.
    const bool indexed = psm == GS_PSMT8 || psm == GS_PSMT4;
    int tbw = rnd.range(1, 2) * (indexed ? 2 : 1);
    if (textureInFrame && rnd.chance(60)) {
        tbp = kFramePage * 32;
        tbw = 1;
    }
    const int tfx = rnd.range(0, 3);
    const bool tcc = rnd.chance(70);
    reg(GS_TEX0_1, tex0Reg(tbp, tbw, psm, tw, th, tcc, tfx, kClutBlock, cpsm, 0, csa, 1));
    if (plain || copies)   // TCC on, TFX MODULATE or DECAL
        w.back().second = (w.back().second & ~(uint64_t{7} << 34)) | uint64_t{1} << 34 | uint64_t{copies} << 35;
    bool linear = rnd.chance(50);
    reg(GS_TEX1_1, tex1Reg(linear, linear ? 1 : 0));
    auto region = [&] { return rnd.range(0, 127); };
    {
        const int maxv = region(), minv = region(), maxu = region(), minu = region();
        const int wmt = rnd.range(0, 3), wms = rnd.range(0, 3);
        reg(GS_CLAMP_1, clampReg(wms, wmt, minu, maxu, minv, maxv));
    }

    for (int i = 0; i < 40; ++i) {
        if (rnd.chance(25)) {
            {
                const int fix = rnd.range(0, 255), d = rnd.range(0, 3), c = rnd.range(0, 3), b = rnd.range(0, 3),
                          a = rnd.range(0, 3);
                reg(GS_ALPHA_1, alphaReg(a, b, c, d, fix));
            }
            // The plain states' blends, (Cs - Cd) * As + Cd and Cs * As + Cd,
            // two times in three.
            const int plainBlend = plain || copies ? rnd.range(0, 2) : 0;
            if (plain && plainBlend != 0)
                w.back().second = plainBlend == 1 ? alphaReg(0, 1, 0, 1) : alphaReg(0, 2, 0, 1);
            // A copy's blends: Cs * 128 >> 7 and (Cd - Cs) * 128 >> 7.
            if (copies && plainBlend != 0)
                w.back().second = plainBlend == 1 ? alphaReg(0, 2, 2, 2, 128) : alphaReg(1, 0, 2, 2, 128);
            int ztst = rnd.range(1, 3);
            // Copies leave depth alone: its test passes every pixel.
            if (copies && rnd.chance(75))
                ztst = 1;
            const bool ate = alphaTests && rnd.chance(70);
            // The destination alpha test comes with the frame masks.
            const bool date = frameMasks && rnd.chance(40) && !(copies && rnd.chance(75));
            const int datm = date ? rnd.range(0, 1) : 0;
            if (ate) {
                const int afail = rnd.range(0, 3);
                const int aref = rnd.chance(30) ? 0x80 : rnd.range(0, 255);
                const int atst = rnd.range(0, 7);
                reg(GS_TEST_1, testReg(true, atst, aref, afail, date, datm, true, ztst));
            } else {
                reg(GS_TEST_1, testReg(false, 1, 0, 0, date, datm, true, ztst));
            }
        }
        const int types[] = {GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_SPRITE, GS_SPRITE, GS_LINE, GS_POINT};
        int type = types[rnd.range(0, 6)];
        uint64_t attr = (rnd.chance(60) ? IIP : 0) | (rnd.chance(75) ? TME : 0) | (rnd.chance(40) ? FST : 0) |
                        (rnd.chance(60) ? ABE : 0);
        reg(GS_PRIM, uint64_t(type) | attr | (plain || copies ? TME | ABE : 0));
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

// Draws one scene per call of make through the general loop and the fast one
// (with the AVX2 texel fetch where the machine has it, and when bothFetches
// the SSE2 one as well), failing at the first byte that differs; returns the
// primitives the fast loop drew.
template <typename Make>
uint64_t compareScenes(Random& rnd, int scenes, bool bothFetches, const char* what, Make make);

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

// Draws the scene through the fast loop with the AVX2 texel fetch where the
// machine has it and with the SSE2 one, and compares every byte with the
// general loop's picture.
::testing::AssertionResult fastDrawsTheGeneralPicture(const Writes& scene, const std::vector<uint8_t>& memory,
                                                      const std::vector<uint8_t>& general)
{
    for (Path path : {FAST_AUTO, FAST_SSE}) {
        std::vector<uint8_t> fast = draw(scene, memory, path);
        size_t at = firstDifference(fast, general);
        if (at != fast.size())
            return ::testing::AssertionFailure() << (path == FAST_SSE ? "SSE2" : "AVX2") << ": byte " << at
                                                 << " differs (word " << at / 4 << ")";
    }
    return ::testing::AssertionSuccess();
}

template <typename Make>
uint64_t compareScenes(Random& rnd, int scenes, bool bothFetches, const char* what, Make make)
{
    const uint64_t fastBefore = gsRasterStats().fastPrimitives;
    for (int sceneIndex = 0; sceneIndex < scenes; ++sceneIndex) {
        gsReset();
        fillRandom(rnd);
        std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
        Writes scene = make();
        std::vector<uint8_t> general = draw(scene, memory, GENERAL);
        for (Path path : {FAST_AUTO, FAST_SSE}) {
            if (path == FAST_SSE && !bothFetches)
                continue;
            std::vector<uint8_t> fast = draw(scene, memory, path);
            size_t at = firstDifference(fast, general);
            EXPECT_EQ(at, fast.size()) << what << (path == FAST_SSE ? ", SSE2" : ", AVX2") << ", scene " << sceneIndex
                                       << ": byte " << at << " differs (word " << at / 4 << ")";
            if (at != fast.size())
                return 0;
        }
        EXPECT_NE(general, memory) << what << ", scene " << sceneIndex << " drew nothing";
    }
    return gsRasterStats().fastPrimitives - fastBefore;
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
    for (int psm : {GS_PSMCT32, GS_PSMT8, GS_PSMT4, GS_PSMCT16, GS_PSMCT16S, GS_PSMCT24, GS_PSMT8H, GS_PSMT4HL, GS_PSMT4HH}) {
        uint64_t fastBefore = gsRasterStats().fastPrimitives;
        for (int sceneIndex = 0; sceneIndex < 60; ++sceneIndex) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes scene = makeScene(rnd, psm);
            std::vector<uint8_t> general = draw(scene, memory, GENERAL);
            ASSERT_TRUE(fastDrawsTheGeneralPicture(scene, memory, general)) << "format " << psm << ", scene " << sceneIndex;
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
        {GS_TEXEL_CT16, &gsPageTables.ct16[0][0], 64, 64},
        {GS_TEXEL_CT16S, &gsPageTables.ct16s[0][0], 64, 64},
        {GS_TEXEL_CT24, &gsPageTables.ct32[0][0], 64, 32},
        {GS_TEXEL_T8H, &gsPageTables.ct32[0][0], 64, 32},
        {GS_TEXEL_T4HL, &gsPageTables.ct32[0][0], 64, 32},
        {GS_TEXEL_T4HH, &gsPageTables.ct32[0][0], 64, 32},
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

// 16-bit frames (read, blended, dithered, masked and packed to 5:5:5:1 four
// pixels at a time) and frame masks on 32-bit ones, with every texture
// format, the alpha and the destination alpha test: the same memory as the
// general loop leaves.
TEST(RasterFastPath, SixteenBitAndMaskedFramesAreWhatTheGeneralPipelineDraws)
{
    struct Case {
        int framePsm, texturePsm;
        bool textureInFrame;
    };
    const Case cases[] = {
        {GS_PSMCT16, GS_PSMCT32, false},  {GS_PSMCT16S, GS_PSMCT16S, false}, {GS_PSMCT16, GS_PSMCT16, false},
        {GS_PSMCT16S, GS_PSMT8, false},   {GS_PSMCT16, GS_PSMT4, false},     {GS_PSMCT32, GS_PSMCT16S, false},
        {GS_PSMCT32, GS_PSMT8, false},    {GS_PSMCT16, GS_PSMCT16, true},    {GS_PSMCT16S, GS_PSMCT16S, true},
        {GS_PSMCT32, GS_PSMCT32, true},
    };
    Random rnd{20261217};
    for (const Case& c : cases) {
        char what[80];
        std::snprintf(what, sizeof what, "frame %d, texture %d%s", c.framePsm, c.texturePsm,
                      c.textureInFrame ? " (now and then the frame)" : "");
        uint64_t fast = compareScenes(rnd, 40, true, what, [&] {
            return makeScene(rnd, c.texturePsm, true, c.framePsm, true, c.textureInFrame);
        });
        EXPECT_GT(fast, 1500u) << what;
    }
}

// A buffer filtered into a corner of itself, as a blur halves one: every
// row reads the rows below it, so the fast loop draws all but the rows that
// read themselves, and those exactly as the general loop draws them.
TEST(RasterFastPath, BufferHalvedIntoItselfIsWhatTheGeneralPipelineDraws)
{
    Random rnd{20261218};
    for (int psm : {GS_PSMCT16, GS_PSMCT16S, GS_PSMCT32}) {
        for (bool linear : {false, true}) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes w;
            auto reg = [&](int r, uint64_t v) { w.emplace_back(r, v); };
            reg(GS_FRAME_1, frameReg(kFramePage, 1, psm));
            reg(GS_ZBUF_1, zbufReg(kDepthPage, GS_PSMZ32, true));
            reg(GS_XYOFFSET_1, 0);
            reg(GS_SCISSOR_1, scissorReg(0, 63, 0, 63));
            reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
            reg(GS_TEX0_1, tex0Reg(kFramePage * 32, 1, psm, 6, 6, true, 1));
            reg(GS_TEX1_1, tex1Reg(linear, linear ? 1 : 0));
            reg(GS_CLAMP_1, clampReg(1, 1, 0, 0, 0, 0));
            reg(GS_PRIM, uint64_t(GS_SPRITE) | TME | FST);
            reg(GS_UV, 0);
            reg(GS_XYZ2, 0);
            reg(GS_UV, uint64_t(64 * 16) | uint64_t(64 * 16) << 16);
            reg(GS_XYZ2, uint64_t(32 * 16) | uint64_t(32 * 16) << 16);
            std::vector<uint8_t> general = draw(w, memory, GENERAL);
            const uint64_t fastBefore = gsRasterStats().fastPrimitives;
            std::vector<uint8_t> fast = draw(w, memory, FAST_AUTO);
            EXPECT_EQ(gsRasterStats().fastPrimitives - fastBefore, 1u) << "format " << psm;
            size_t at = firstDifference(fast, general);
            EXPECT_EQ(at, fast.size()) << "format " << psm << (linear ? ", bilinear" : ", nearest") << ": byte " << at
                                       << " differs";
            EXPECT_NE(general, memory);
        }
    }
}

// The dither matrix lands on the columns the general loop gives it: flat
// sprites over a 16-bit frame, each pixel dithered by its own (x, y) entry.
// Colours across a step of the 5-bit channel tell any two offsets apart.
TEST(RasterFastPath, DitheredSixteenBitFrameFollowsTheMatrix)
{
    gsReset();
    gsWriteRegister(GS_PRMODECONT, 1);
    gsWriteRegister(GS_FRAME_1, frameReg(kFramePage, 1, GS_PSMCT16));
    gsWriteRegister(GS_ZBUF_1, zbufReg(kDepthPage, GS_PSMZ32, true));
    gsWriteRegister(GS_XYOFFSET_1, 0);
    gsWriteRegister(GS_SCISSOR_1, scissorReg(0, 63, 0, 63));
    gsWriteRegister(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
    gsWriteRegister(GS_DTHE, 1);
    // Entry x + 4y, as 3-bit signed values: 0, 1, 2, 3, -4, ... -1, 0, ...
    uint64_t dimx = 0;
    for (int i = 0; i < 16; ++i)
        dimx |= uint64_t(i & 7) << (i * 4);
    gsWriteRegister(GS_DIMX, dimx);
    gsWriteRegister(GS_ALPHA_1, alphaReg(0, 2, 2, 2, 128));
    const uint64_t fastBefore = gsRasterStats().fastPrimitives;
    for (uint32_t c = 120; c < 136; ++c) {
        // Blended as Cs * 128 / 128, the colour itself: a plain fill would
        // take another way.
        gsWriteRegister(GS_PRIM, GS_SPRITE | ABE);
        gsWriteRegister(GS_RGBAQ, rgba(c, c, c, 0x80));
        gsWriteRegister(GS_XYZ2, 0);
        gsWriteRegister(GS_XYZ2, uint64_t(16 * 16) | uint64_t(8 * 16) << 16);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                int e = (x & 3) + 4 * (y & 3);
                int dm = (e & 7) >= 4 ? (e & 7) - 8 : (e & 7);
                uint32_t q = (c + dm) >> 3;
                ASSERT_EQ(gsReadPixel(GS_PSMCT16, kFramePage * 32, 1, x, y), q | q << 5 | q << 10 | 0x8000u)
                    << "colour " << c << " at " << x << ", " << y;
            }
    }
    EXPECT_EQ(gsRasterStats().fastPrimitives - fastBefore, 16u);
}

// Small primitives, whose rows are mostly spans of a few pixels inside one
// aligned group of four: the fast loop draws those through its short-span
// pass, with every texture format, filter, blend, depth format and alpha
// test, on 32- and 16-bit frames with frame masks, dithering and the
// destination alpha test, and must draw what the general pipeline draws.
TEST(RasterFastPath, ShortSpansAreWhatTheGeneralPipelineDraws)
{
    struct Case {
        int texturePsm, framePsm;
        bool frameMasks;
    };
    const Case cases[] = {
        {GS_PSMCT32, GS_PSMCT32, false}, {GS_PSMT8, GS_PSMCT32, false},    {GS_PSMT4, GS_PSMCT32, false},
        {GS_PSMCT32, GS_PSMCT32, true},  {GS_PSMT8, GS_PSMCT16, true},     {GS_PSMCT16S, GS_PSMCT16S, true},
        {GS_PSMT4, GS_PSMCT16S, false},  {GS_PSMCT16, GS_PSMCT16, true},
    };
    Random rnd{20261217};
    for (const Case& c : cases) {
        char what[64];
        std::snprintf(what, sizeof what, "frame %d%s, texture %d", c.framePsm, c.frameMasks ? " (masked)" : "",
                      c.texturePsm);
        uint64_t shortBefore = gsRasterStats().shortSpans;
        int drew = 0;
        for (int sceneIndex = 0; sceneIndex < 80; ++sceneIndex) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes scene = makeScene(rnd, c.texturePsm, sceneIndex % 2 == 1, c.framePsm, c.frameMasks, false, true);
            std::vector<uint8_t> general = draw(scene, memory, GENERAL);
            ASSERT_TRUE(fastDrawsTheGeneralPicture(scene, memory, general)) << what << ", scene " << sceneIndex;
            drew += general != memory;
        }
        // A scene of small primitives may now and then fail every depth or
        // alpha test; most must draw.
        EXPECT_GT(drew, 70) << what;
        // Two fast drawings of 80 scenes of 40 small primitives.
        EXPECT_GT(gsRasterStats().shortSpans - shortBefore, 5000u) << what;
    }
}

// The texel fetch by itself: the AVX2 fetch against the SSE2 one, which the
// scene comparisons above hold to the general loop.

// Units of a format in a 256-byte block.
uint32_t unitsPerBlock(int format)
{
    switch (format) {
    case GS_TEXEL_T8: return 256;
    case GS_TEXEL_T4: return 512;
    case GS_TEXEL_CT16: case GS_TEXEL_CT16S: return 128;
    default: return 64;
    }
}

// A sampler of the given kind over a texture of 2^tw x 2^th texels at block
// `block` with random region bounds (below `bounds`), alphas and AEM, and
// pagesPerRow pages to a row.
GsTexelSampler randomSampler(Random& rnd, int format, bool linear, bool persp, int wms, int wmt, uint32_t block,
                             uint32_t pagesPerRow, int tw, int th, int bounds, const uint32_t* palette)
{
    GsTexelSampler s{};
    s.format = format;
    s.linear = linear;
    s.persp = persp;
    s.base = block * unitsPerBlock(format);
    s.pagesPerRow = pagesPerRow;
    s.wms = wms;
    s.wmt = wmt;
    s.widthMask = (1u << tw) - 1;
    s.heightMask = (1u << th) - 1;
    s.minu = rnd.range(0, bounds - 1);
    s.maxu = rnd.range(0, bounds - 1);
    s.minv = rnd.range(0, bounds - 1);
    s.maxv = rnd.range(0, bounds - 1);
    s.scaleU = static_cast<float>(16 << tw);
    s.scaleV = static_cast<float>(16 << th);
    s.palette = palette;
    s.ta0 = static_cast<uint32_t>(rnd.range(0, 255)) << 24;
    s.ta1 = static_cast<uint32_t>(rnd.range(0, 255)) << 24;
    s.aem = rnd.chance(50);
    gsTexelPrepare(s);
    return s;
}

const char* const kFormatNames[GS_TEXEL_FORMATS] = {"CT32", "T8", "T4", "CT16", "CT16S", "CT24", "T8H", "T4HL", "T4HH"};

// Whether this machine has both texel fetches to compare (said when not).
bool bothFetchesHere()
{
    if (!gsTexelHasAvx2())
        std::printf("no AVX2 here: one texel fetch only, nothing to compare\n");
    return gsTexelHasAvx2();
}

// Fetches a run through both fetches into avx2 and sse (room for a block
// each) and compares every pixel a span reads: those of a negative index
// lie before it, and the AVX2 fetch may leave them out (sse's words are
// put in their place, so that callers see whole runs). Neither fetch may
// write past the run's last group of eight.
::testing::AssertionResult fetchesAgree(const GsTexelSampler& s, const GsTexelCoords& c, int count, uint32_t* avx2,
                                        uint32_t* sse)
{
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    alignas(32) uint32_t a[GS_TEXEL_BLOCK + 8], b[GS_TEXEL_BLOCK + 8], r[GS_TEXEL_BLOCK + 8];
    std::fill(std::begin(a), std::end(a), kUntouched);
    std::fill(std::begin(b), std::end(b), kUntouched);
    std::fill(std::begin(r), std::end(r), kUntouched);
    // The AVX2 fetch from the swizzled texture and from its resolved copy.
    gsTexelUseCopies(GS_COPIES_NONE);
    gsTexelFetch(s, c, count, a);
    gsTexelUseCopies(GS_COPIES_ALWAYS);
    gsTexelFetch(s, c, count, r);
    gsTexelUseCopies(GS_COPIES_WORTHWHILE);
    gsTexelForceSse(true);
    gsTexelFetch(s, c, count, b);
    gsTexelForceSse(false);
    const auto what = [&] {
        return ::testing::AssertionFailure() << kFormatNames[s.format] << (s.linear ? " bilinear" : " nearest")
                                             << (s.persp ? " STQ" : " UV") << ", wrap " << s.wms << "/" << s.wmt
                                             << ", run of " << count << " from index " << c.index << ", ";
    };
    const int end = (count + 7) & ~7;
    for (int k = end; k < GS_TEXEL_BLOCK + 8; ++k)
        if (a[k] != kUntouched || b[k] != kUntouched || r[k] != kUntouched)
            return what() << "word " << k << " written past the run";
    for (int k = 0; k < count; ++k) {
        if (c.index + static_cast<float>(k) < 0.0f)
            a[k] = b[k];
        else if (a[k] != b[k])
            return what() << "pixel " << k << ": AVX2 " << a[k] << ", SSE2 " << b[k];
        else if (r[k] != b[k])
            return what() << "pixel " << k << ": from the copy " << r[k] << ", SSE2 " << b[k];
    }
    std::copy(a, a + GS_TEXEL_BLOCK, avx2);
    std::copy(b, b + GS_TEXEL_BLOCK, sse);
    return ::testing::AssertionSuccess();
}

// The scenes' texture pages filled at random, and a palette of random colours.
void texturesAndPalette(Random& rnd, uint32_t (&palette)[256])
{
    gsReset();
    fillRandom(rnd);
    for (uint32_t& c : palette)
        c = rnd.next();
}

// Runs of every length from 1 to a whole block, starting anywhere, with
// every format, filter, coordinate kind and wrap mode on both axes, and
// coordinates that step across the texture's edges and the clamp region's.
// The AVX2 fetch loads only the texels of the last few pixels of a run.
TEST(RasterFastPath, TexelFetchOfEveryRunLengthAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261219};
    uint32_t palette[256];
    texturesAndPalette(rnd, palette);
    int runs = 0, distinct = 0;
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int persp = 0; persp < 2; ++persp)
                for (int wms = 0; wms < 4; ++wms)
                    for (int wmt = 0; wmt < 4; ++wmt)
                        for (int count = 1; count <= GS_TEXEL_BLOCK; ++count) {
                            const uint32_t block = kTextureBlock + 32 * static_cast<uint32_t>(rnd.range(0, 3));
                            const uint32_t pagesPerRow = static_cast<uint32_t>(rnd.range(1, 2));
                            const int tw = rnd.range(2, 7), th = rnd.range(2, 7);
                            const GsTexelSampler s = randomSampler(rnd, format, filter == 1, persp == 1, wms, wmt,
                                                                   block, pagesPerRow, tw, th, 128, palette);
                            // Starts a few texels either side of the texture
                            // and of the region, steps of up to two texels
                            // either way.
                            const int edges[] = {0, 1 << tw, s.minu, s.maxu, 1 << th, s.minv, s.maxv};
                            const int eu = edges[rnd.range(0, 6)], ev = edges[rnd.range(0, 6)];
                            GsTexelCoords c{};
                            c.u = (eu * 16 + rnd.range(-64, 64)) * 65536 + rnd.range(0, 65535);
                            c.v = (ev * 16 + rnd.range(-64, 64)) * 65536 + rnd.range(0, 65535);
                            c.du = rnd.range(-32 * 65536, 32 * 65536);
                            c.dv = rnd.range(-32 * 65536, 32 * 65536);
                            const float q = rnd.real(0.25f, 2.0f);
                            c.q = q;
                            c.s = (static_cast<float>(eu) + rnd.real(-4.0f, 4.0f)) / static_cast<float>(1 << tw) * q;
                            c.t = (static_cast<float>(ev) + rnd.real(-4.0f, 4.0f)) / static_cast<float>(1 << th) * q;
                            c.dq = rnd.real(-0.01f, 0.01f);
                            c.ds = rnd.real(-0.05f, 0.05f);
                            c.dt = rnd.real(-0.05f, 0.05f);
                            c.index = static_cast<float>(rnd.range(-3, 40));
                            alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                            ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse));
                            ++runs;
                            distinct += count > 1 && std::memcmp(avx2, avx2 + 1, (count - 1) * 4) != 0;
                        }
    EXPECT_EQ(runs, GS_TEXEL_FORMATS * 2 * 2 * 4 * 4 * GS_TEXEL_BLOCK);
    // The runs read real texture: most of them show more than one texel.
    EXPECT_GT(distinct, runs / 2);
}

// A sampler of a random size from 4 to 128 texels a side, in one of the
// texture blocks, with one wrap mode on both axes.
GsTexelSampler randomSamplerWrapping(Random& rnd, int format, bool linear, bool persp, int wrap, const uint32_t* palette)
{
    const int tw = rnd.range(2, 7), th = rnd.range(2, 7);
    return randomSampler(rnd, format, linear, persp, wrap, wrap, kTextureBlock + 32 * static_cast<uint32_t>(rnd.range(0, 3)),
                         static_cast<uint32_t>(rnd.range(1, 2)), tw, th, 128, palette);
}

// A run over the sampler's texture from `lead` pixels before its span's
// start, as a span's rows start: anywhere on the texture or a little off
// it, steps of up to a texel and a half either way, now and then on one
// texel row or with a Q of 1.
GsTexelCoords runFromBeforeTheSpan(Random& rnd, const GsTexelSampler& s, int lead)
{
    const int tw = std::bit_width(s.widthMask), th = std::bit_width(s.heightMask);
    GsTexelCoords c{};
    c.u = rnd.range(-64, (16 << tw) + 64) * 65536 + rnd.range(0, 65535);
    c.v = rnd.range(-64, (16 << th) + 64) * 65536 + rnd.range(0, 65535);
    c.du = rnd.range(-24 * 65536, 24 * 65536);
    c.dv = rnd.chance(30) ? 0 : rnd.range(-4 * 65536, 4 * 65536);
    const float q = rnd.real(0.25f, 2.0f);
    c.q = q;
    c.s = rnd.real(-0.2f, 1.2f) * q;
    c.t = rnd.real(-0.2f, 1.2f) * q;
    // Now and then one texel row, and a Q of 1.
    c.dq = rnd.chance(30) ? 0.0f : rnd.real(-0.01f, 0.01f);
    c.ds = rnd.real(-0.05f, 0.05f);
    c.dt = rnd.chance(30) ? 0.0f : rnd.real(-0.02f, 0.02f);
    if (rnd.chance(20)) {
        c.q = 1.0f;
        c.dq = 0.0f;
    }
    c.index = static_cast<float>(-lead);
    return c;
}

// A span's first run starts on the group of eight its first pixel lies in,
// 0 to 7 pixels before it (a negative index), as the drawing loops fetch
// it: the AVX2 fetch starts perspective runs at the span's first pixel and
// moves its last group and last pixels back so as not to write past the
// run's last group of eight. Every lead, every run length, every format,
// both filters and coordinate kinds, repeat, clamp and region clamp.
TEST(RasterFastPath, TexelFetchOfRunsStartingBeforeTheSpanAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261221};
    uint32_t palette[256];
    texturesAndPalette(rnd, palette);
    int runs = 0, distinct = 0;
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int persp = 0; persp < 2; ++persp)
                for (int wrap = 0; wrap < 3; ++wrap)
                    for (int lead = 0; lead < 8; ++lead)
                        for (int count = 1; count <= GS_TEXEL_BLOCK; ++count) {
                            const GsTexelSampler s = randomSamplerWrapping(rnd, format, filter == 1, persp == 1, wrap, palette);
                            const GsTexelCoords c = runFromBeforeTheSpan(rnd, s, lead);
                            alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                            ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse));
                            ++runs;
                            distinct += count - lead > 1 && std::memcmp(sse + lead, sse + lead + 1, (count - lead - 1) * 4) != 0;
                        }
    // The runs read real texture: most of them show more than one texel.
    EXPECT_GT(distinct, runs / 2);
}

// A tiny triangle's short rows fetched in one call: pixels 0-3 of one to
// eight runs, two runs a group of eight, from the texture's copy, as each
// run's own fetch gives them. Every format, both filters and coordinate
// kinds, repeat and clamp; each run its own start, steps and lead, as no
// two rows of a triangle start alike. Without a current copy the call
// fetches nothing and says so, for the rows to be fetched one by one.
TEST(RasterFastPath, ShortRunsFetchedTogetherAreWhatEachRunsOwnFetchGives)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261222};
    uint32_t palette[256];
    texturesAndPalette(rnd, palette);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    int together = 0;
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int persp = 0; persp < 2; ++persp)
                for (int wrap = 0; wrap < 2; ++wrap)
                    for (int runs = 1; runs <= GS_TEXEL_QUAD_RUNS; ++runs) {
                        const GsTexelSampler s = randomSamplerWrapping(rnd, format, filter == 1, persp == 1, wrap, palette);
                        GsTexelCoords c[GS_TEXEL_QUAD_RUNS];
                        for (GsTexelCoords& r : c)
                            r = runFromBeforeTheSpan(rnd, s, rnd.range(0, 3));
                        SCOPED_TRACE(testing::Message() << kFormatNames[format] << (filter ? " bilinear" : " nearest")
                                                        << (persp ? " STQ" : " UV") << ", wrap " << wrap << ", "
                                                        << runs << " runs");
                        alignas(32) uint32_t out[4 * GS_TEXEL_QUAD_RUNS];
                        // A texture not yet copied: nothing fetched.
                        gsTexelUseCopies(GS_COPIES_NONE);
                        std::fill(std::begin(out), std::end(out), kUntouched);
                        EXPECT_FALSE(gsTexelFetchQuads(s, c, runs, out));
                        EXPECT_EQ(std::count(std::begin(out), std::end(out), kUntouched), 4 * GS_TEXEL_QUAD_RUNS);
                        // Each run's own fetch, which makes the copy.
                        gsTexelUseCopies(GS_COPIES_ALWAYS);
                        alignas(32) uint32_t own[GS_TEXEL_QUAD_RUNS][GS_TEXEL_BLOCK];
                        for (int r = 0; r < runs; ++r)
                            gsTexelFetch(s, c[r], 4, own[r]);
                        const bool fetched = gsTexelFetchQuads(s, c, runs, out);
                        gsTexelUseCopies(GS_COPIES_WORTHWHILE);
                        EXPECT_EQ(fetched, s.copyable);
                        if (!fetched)
                            continue;
                        ++together;
                        for (int k = 4 * runs; k < 4 * GS_TEXEL_QUAD_RUNS; ++k) {
                            if (k >= 4 * (runs + (runs & 1))) {
                                EXPECT_EQ(out[k], kUntouched) << "word " << k << " written past the runs";
                            }
                        }
                        for (int r = 0; r < runs; ++r) {
                            for (int k = 0; k < 4; ++k) {
                                if (c[r].index + static_cast<float>(k) >= 0.0f) {
                                    EXPECT_EQ(out[4 * r + k], own[r][k]) << "run " << r << ", pixel " << k;
                                }
                            }
                        }
                    }
    // Every format has copies of both wraps.
    EXPECT_EQ(together, GS_TEXEL_FORMATS * 2 * 2 * 2 * GS_TEXEL_QUAD_RUNS);
}

// Perspective runs magnified on the screen, as a match's nearby surfaces
// are drawn: steps of under a texel a pixel in S and of a small part of one
// in T, either way, so that eight pixels' corners mostly lie within a few
// texel columns and one or two rows (the AVX2 fetch then reads each texel
// of those once), now and then further apart; starting on and beside texel
// centres near the texture's edges, where repeat and clamp wrap the rows
// and columns of one group differently.
TEST(RasterFastPath, TexelFetchOfMagnifiedPerspectiveRunsAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261220};
    uint32_t palette[256];
    texturesAndPalette(rnd, palette);
    const int modes[] = {GS_WRAP_REPEAT, GS_WRAP_CLAMP};
    int distinct = 0, runs = 0;
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int wms : modes)
            for (int wmt : modes)
                for (int round = 0; round < 400; ++round) {
                    const uint32_t block = kTextureBlock + 32 * static_cast<uint32_t>(rnd.range(0, 3));
                    const int tw = rnd.range(1, 7), th = rnd.range(1, 7);
                    const GsTexelSampler s = randomSampler(rnd, format, true, true, wms, wmt, block,
                                                           static_cast<uint32_t>(rnd.range(1, 2)), tw, th, 128, palette);
                    const float w = static_cast<float>(1 << tw), h = static_cast<float>(1 << th);
                    // Texel coordinates of the run's start: near an edge,
                    // on a centre or a sixteenth beside one, or anywhere.
                    auto start = [&rnd](float size) {
                        const float edge = rnd.chance(50) ? 0.0f : size;
                        const float at = edge + static_cast<float>(rnd.range(-6, 6));
                        switch (rnd.range(0, 2)) {
                        case 0: return at + 0.5f;
                        case 1: return at + 0.5f + (rnd.chance(50) ? 1.0f : -1.0f) / 16.0f;
                        default: return at + rnd.real(0.0f, 1.0f);
                        }
                    };
                    const float q = rnd.real(0.5f, 2.0f);
                    // Texels a pixel: mostly within the window, a few past it.
                    const float du = rnd.chance(10) ? rnd.real(-2.0f, 2.0f) : rnd.real(-0.85f, 0.85f);
                    const float dv = rnd.chance(10) ? rnd.real(-0.5f, 0.5f) : rnd.real(-0.14f, 0.14f);
                    GsTexelCoords c{};
                    c.q = q;
                    c.s = start(w) / w * q;
                    c.t = start(h) / h * q;
                    c.dq = rnd.chance(30) ? 0.0f : rnd.real(-0.004f, 0.004f) * q;
                    c.ds = du / w * q + c.s / q * c.dq;
                    c.dt = rnd.chance(10) ? 0.0f : dv / h * q + c.t / q * c.dq;
                    c.index = static_cast<float>(rnd.range(-8, 24));
                    const int count = rnd.range(5, GS_TEXEL_BLOCK);
                    alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                    ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse))
                        << "S " << c.s << " + " << c.ds << ", T " << c.t << " + " << c.dt << ", Q " << c.q << " + " << c.dq
                        << ", index " << c.index << ", " << (1 << tw) << " x " << (1 << th);
                    ++runs;
                    distinct += std::memcmp(avx2, avx2 + 1, (count - 1) * 4) != 0;
                }
    // The runs read real texture: most of them show more than one texel.
    EXPECT_GT(distinct, runs / 2);
}

// Sprite spans: UV with no step in v, so that a run keeps one texel row,
// and steps in u the fetch may keep one set of bilinear weights for (an even
// number of 1/16 texels with no fraction) or not, either way, starting
// anywhere on the texels' grid near the texture's and the region's edges, at
// texel columns of either parity, for every format and wrap pair.
TEST(RasterFastPath, TexelFetchOfSpriteSpansAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261220};
    uint32_t palette[256];
    texturesAndPalette(rnd, palette);
    // Steps in u (16.16 of 1/16 texels): none, magnified (eight, twice and
    // 16/12 and 16/14 times), copied and reduced twice, backwards, an odd
    // number of 1/16 texels, a fraction, and a step that wraps the
    // coordinate within the run.
    const int32_t steps[] = {0,        2 << 16,     8 << 16,  12 << 16, 14 << 16, 16 << 16,
                             32 << 16, -(16 << 16), 24 << 16, 7 << 16,  0x18000,  0x7FFE0000};
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int wms = 0; wms < 4; ++wms)
                for (int wmt = 0; wmt < 4; ++wmt)
                    for (int32_t du : steps) {
                        const uint32_t block = kTextureBlock + 32 * static_cast<uint32_t>(rnd.range(0, 3));
                        const uint32_t pagesPerRow = static_cast<uint32_t>(rnd.range(1, 2));
                        const int tw = rnd.range(2, 7), th = rnd.range(2, 7);
                        const GsTexelSampler s = randomSampler(rnd, format, filter == 1, false, wms, wmt, block,
                                                               pagesPerRow, tw, th, 128, palette);
                        const int edges[] = {0, 1 << tw, s.minu, s.maxu, 1 << th, s.minv, s.maxv};
                        const int eu = edges[rnd.range(0, 6)], ev = edges[rnd.range(0, 6)];
                        GsTexelCoords c{};
                        c.u = (eu * 16 + rnd.range(-40, 40)) * 65536 + (rnd.chance(50) ? 0 : rnd.range(0, 65535));
                        // Now and then at the top of u's range, where it
                        // wraps around within the run.
                        if (rnd.chance(10))
                            c.u = INT32_MAX - rnd.range(0, 64 << 16);
                        c.v = (ev * 16 + rnd.range(-40, 40)) * 65536 + rnd.range(0, 65535);
                        // Half of them on a texel row's centre, where the
                        // lower row weighs nothing: its texels must not show.
                        if (rnd.chance(50))
                            c.v = (ev * 16 + 16 * rnd.range(-3, 3) + 8) * 65536 + (rnd.chance(50) ? 0 : rnd.range(0, 65535));
                        c.du = du;
                        const int count = rnd.range(5, GS_TEXEL_BLOCK);
                        alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                        ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse)) << "u " << c.u << " step " << du << ", v " << c.v;
                    }
}

// A reset GS whose whole memory, and a palette, hold random words.
void randomMemoryAndPalette(Random& rnd, uint32_t (&palette)[256])
{
    gsReset();
    for (uint32_t i = 0; i < GS_LOCAL_MEMORY_BYTES / 4; ++i)
        gsMemoryWords()[i] = rnd.next();
    for (uint32_t& c : palette)
        c = rnd.next();
}

// 16-bit sprites reduced to half their width (two texels a pixel), which
// the fetch reads by blocks' rows where a group of eight pixels stays
// within the texture, and magnified ones: every start column around the
// texture's left and right edges, so that one group has its first or last
// corner just inside and the next just outside, at any fraction, in every
// wrap mode, with rows on a texel's centre or not, and textures up to the
// memory's end, whose block rows past it wrap to its start.
TEST(RasterFastPath, TexelFetchOfSixteenBitSpritesAtTheTexturesEdgesAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261221};
    uint32_t palette[256];
    randomMemoryAndPalette(rnd, palette);
    constexpr uint32_t kPages = GS_LOCAL_MEMORY_BYTES / GS_BLOCK_BYTES / 32;
    struct Place { uint32_t page, pagesPerRow; };
    // The scenes' pages, the memory's last page and last row of two pages,
    // and a row of two pages that runs past the memory's end.
    const Place places[] = {{kTextureBlock / 32, 2}, {kPages - 1, 1}, {kPages - 2, 2}, {kPages - 1, 2}};
    // Steps in u (1/16 texels): halving; magnifying eight, twice and 16/12 times.
    const int steps[] = {32, 2, 8, 12};
    for (int format : {GS_TEXEL_CT16, GS_TEXEL_CT16S})
        for (int step : steps)
            for (int wms = 0; wms < 4; ++wms)
                for (const Place& place : places)
                    for (int tw = 4; tw <= 7; ++tw) {
                        const int width = 1 << tw;
                        for (int edge : {0, width})
                            for (int start = edge - 18; start <= edge + 18; ++start) {
                                // Two pages high now and then: at the memory's end
                                // the lower rows wrap to its start.
                                const int th = rnd.range(6, 7);
                                const GsTexelSampler s = randomSampler(rnd, format, true, false, wms, rnd.range(0, 3),
                                                                       place.page * 32, place.pagesPerRow, tw, th, 64,
                                                                       palette);
                                GsTexelCoords c{};
                                // Left corner at `start`, less up to 15 pixels' steps
                                // so that a later group starts near it.
                                const int back = step * rnd.range(0, 15) / 16;
                                c.u = ((start - back) * 16 + 8 + rnd.range(0, 15)) * 65536 +
                                      (rnd.chance(50) ? 0 : rnd.range(0, 65535));
                                c.v = (16 * rnd.range(-2, (1 << th) + 2) + (rnd.chance(50) ? 8 : rnd.range(0, 15))) *
                                      65536;
                                c.du = step << 16;
                                const int count = rnd.range(5, GS_TEXEL_BLOCK);
                                alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                                ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse))
                                    << "u " << c.u << ", v " << c.v << ", page " << place.page;
                            }
                    }
}

// Textures anywhere in local memory, up to 1024 texels a side, among them
// ones whose pages run past the memory's end and wrap to its start, read at
// coordinates from the whole range: UV over all 32 bits with steps of any
// size, S/T/Q far outside the texture, negative, past the fetch's clamp, and
// with Q of either sign or zero.
TEST(RasterFastPath, TexelFetchOfAnyTextureAndCoordinateAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261218};
    uint32_t palette[256];
    randomMemoryAndPalette(rnd, palette);
    constexpr uint32_t kBlocks = GS_LOCAL_MEMORY_BYTES / GS_BLOCK_BYTES;
    const float scales[] = {1.0f, 64.0f, 4096.0f, 1e6f};
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int persp = 0; persp < 2; ++persp)
                for (int wms = 0; wms < 4; ++wms)
                    for (int wmt = 0; wmt < 4; ++wmt)
                        for (int round = 0; round < 8; ++round) {
                            // Half of them in the last two pages.
                            const uint32_t block = rnd.chance(50) ? kBlocks - static_cast<uint32_t>(rnd.range(1, 64))
                                                                  : static_cast<uint32_t>(rnd.range(0, kBlocks - 1));
                            const uint32_t pagesPerRow = static_cast<uint32_t>(rnd.range(1, 32));
                            const int tw = rnd.range(0, 10), th = rnd.range(0, 10);
                            const GsTexelSampler s = randomSampler(rnd, format, filter == 1, persp == 1, wms, wmt,
                                                                   block, pagesPerRow, tw, th, 1024, palette);
                            const int count = rnd.range(1, GS_TEXEL_BLOCK);
                            GsTexelCoords c{};
                            c.u = static_cast<int32_t>(rnd.next());
                            c.v = static_cast<int32_t>(rnd.next());
                            c.du = rnd.chance(50) ? static_cast<int32_t>(rnd.next()) : rnd.range(-65536 * 64, 65536 * 64);
                            c.dv = rnd.chance(50) ? static_cast<int32_t>(rnd.next()) : rnd.range(-65536 * 64, 65536 * 64);
                            const float scale = scales[rnd.range(0, 3)];
                            c.q = rnd.chance(5) ? 0.0f : rnd.real(-2.0f, 2.0f);
                            c.s = rnd.real(-scale, scale);
                            c.t = rnd.real(-scale, scale);
                            c.dq = rnd.real(-0.1f, 0.1f);
                            c.ds = rnd.real(-scale, scale) / 16.0f;
                            c.dt = rnd.real(-scale, scale) / 16.0f;
                            c.index = static_cast<float>(rnd.range(-100, 1000));
                            alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                            ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse)) << "base block " << block << ", "
                                                                             << (1 << tw) << " x " << (1 << th);
                        }
}

// Perspective runs whose Q does not step: a Q that is a power of two (a
// front end's pictures have 1) is divided by multiplying with its
// reciprocal in the AVX2 fetch, which must give the SSE2 fetch's quotients
// for every S and T, and Qs next to those (one bit off, the largest and
// smallest powers, negative, zero of either sign, a step of minus zero)
// must fetch as the SSE2 fetch does as well.
TEST(RasterFastPath, TexelFetchWithOneQOfAPowerOfTwoAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261222};
    uint32_t palette[256];
    randomMemoryAndPalette(rnd, palette);
    const float qs[] = {1.0f,           0.5f,           2.0f,           0.25f,         -1.0f,         -4.0f,
                        0x1p126f,       0x1p-126f,      0x1p127f,       0x1p-127f,     0x1p-149f,     0.0f,
                        -0.0f,          0x1.000002p0f,  0x1.fffffep-1f, 3.0f,          0x1.8p-3f,     65536.0f};
    const float scales[] = {1.0f, 64.0f, 4096.0f, 1e30f};
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int wrap = 0; wrap < 4; ++wrap)
                for (float q : qs) {
                    const int tw = rnd.range(0, 10), th = rnd.range(0, 10);
                    const uint32_t block = static_cast<uint32_t>(rnd.range(0, GS_LOCAL_MEMORY_BYTES / GS_BLOCK_BYTES - 1));
                    const GsTexelSampler s = randomSampler(rnd, format, filter == 1, true, wrap, rnd.range(0, 3), block,
                                                           static_cast<uint32_t>(rnd.range(1, 32)), tw, th, 1024, palette);
                    const float scale = scales[rnd.range(0, 3)];
                    GsTexelCoords c{};
                    c.q = q;
                    c.dq = rnd.chance(50) ? 0.0f : -0.0f;
                    c.s = rnd.real(-scale, scale);
                    c.t = rnd.real(-scale, scale);
                    c.ds = rnd.chance(20) ? 0.0f : rnd.real(-scale, scale) / 16.0f;
                    c.dt = rnd.real(-scale, scale) / 16.0f;
                    c.index = static_cast<float>(rnd.range(-8, 64));
                    const int count = rnd.range(1, GS_TEXEL_BLOCK);
                    alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                    ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse)) << "q " << q << ", s " << c.s << " + " << c.ds
                                                                     << ", t " << c.t << " + " << c.dt;
                }
}

// Perspective runs whose T and Q have no step (a picture square to the
// screen) read their texel rows once for the run, and, bilinear, each
// group of eight pixels within seven texel columns reads its columns once; the runs beside them, a
// step of the least float in T or Q, or a Q of zero, to which the zeros
// added may give either sign as the index crosses zero, read them for every
// eight pixels. Both agree with the other fetch: on texel centres, where
// the lower row weighs nothing and is not read, just off them, at zero T
// of either sign, and with Qs of a power of two and not.
TEST(RasterFastPath, TexelFetchOfAPerspectiveRunOnOneRowAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261220};
    uint32_t palette[256];
    randomMemoryAndPalette(rnd, palette);
    const float qs[] = {1.0f, 2.0f, 0.5f, -1.0f, 3.0f, 0x1.000002p0f, 0.0f, -0.0f, 0x1p127f};
    const float steps[] = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f};
    const float indices[] = {0.0f, -0.0f, 7.0f, 40.0f, -1.0f, -9.0f};
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format)
        for (int filter = 0; filter < 2; ++filter)
            for (int wrap = 0; wrap < 4; ++wrap)
                for (float q : qs)
                    for (int place = 0; place < 4; ++place) {
                        const int tw = rnd.range(0, 10), th = rnd.range(0, 10);
                        const uint32_t block =
                            static_cast<uint32_t>(rnd.range(0, GS_LOCAL_MEMORY_BYTES / GS_BLOCK_BYTES - 1));
                        const GsTexelSampler s = randomSampler(rnd, format, filter == 1, true, wrap, rnd.range(0, 3),
                                                               block, static_cast<uint32_t>(rnd.range(1, 32)), tw, th,
                                                               1024, palette);
                        // T on a texel centre of a row, a sixteenth of a
                        // texel past one, at zero, or anywhere.
                        const float row = static_cast<float>(rnd.range(-4, (1 << th) + 4));
                        const float texel = 1.0f / static_cast<float>(1 << th);
                        const float ts[] = {(row + 0.5f) * texel, (row + 0.5625f) * texel, place == 2 ? -0.0f : 0.0f,
                                            rnd.real(-4.0f, 4.0f)};
                        GsTexelCoords c{};
                        c.q = q;
                        c.t = ts[place] * (q == 0.0f ? 1.0f : q);
                        c.s = rnd.real(-2.0f, 2.0f);
                        // Steps in S of a texel or less a pixel (the pixels'
                        // corners within eight columns), backwards, or more.
                        const float column = 1.0f / static_cast<float>(1 << tw);
                        const float ds[] = {0.0f, column, 0.75f * column, -column, 0.9f * column,
                                            rnd.real(-0.1f, 0.1f)};
                        c.ds = ds[rnd.range(0, 5)];
                        c.dt = steps[rnd.range(0, 3)];
                        c.dq = steps[rnd.range(0, 3)];
                        c.index = indices[rnd.range(0, 5)];
                        const int count = rnd.range(1, GS_TEXEL_BLOCK);
                        alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                        ASSERT_TRUE(fetchesAgree(s, c, count, avx2, sse))
                            << "q " << q << " + " << c.dq << ", t " << c.t << " + " << c.dt << ", index " << c.index;
                    }
}

// Every texel of the memory's last page through a texture of one page at
// its start, nearest and bilinear: the fetch reads the memory's last unit,
// and a bilinear one the texels past the page's right and bottom edges,
// which repeat to its left and top.
TEST(RasterFastPath, TexelFetchOfTheMemorysLastPageAgreesBetweenFetches)
{
    if (!bothFetchesHere())
        return;
    Random rnd{20261217};
    uint32_t palette[256];
    randomMemoryAndPalette(rnd, palette);
    constexpr uint32_t kLastPageBlock = GS_LOCAL_MEMORY_BYTES / GS_BLOCK_BYTES - 32;
    for (int format = 0; format < GS_TEXEL_FORMATS; ++format) {
        // The page's size in texels.
        const int tw = format == GS_TEXEL_T8 || format == GS_TEXEL_T4 ? 7 : 6;
        const int th = format == GS_TEXEL_T4 ? 7 : format == GS_TEXEL_T8 || format == GS_TEXEL_CT16 || format == GS_TEXEL_CT16S ? 6 : 5;
        for (int filter = 0; filter < 2; ++filter) {
            const GsTexelSampler s = randomSampler(rnd, format, filter == 1, false, 0, 0, kLastPageBlock, 1, tw, th,
                                                   1, palette);
            for (int y = 0; y < 1 << th; ++y)
                for (int x = 0; x < 1 << tw; x += GS_TEXEL_BLOCK) {
                    // Texel centres, so that a bilinear pixel weighs in its
                    // right and lower neighbours.
                    GsTexelCoords c{};
                    c.u = (x * 16 + 12) << 16;
                    c.v = (y * 16 + 12) << 16;
                    c.du = 16 << 16;
                    alignas(32) uint32_t avx2[GS_TEXEL_BLOCK], sse[GS_TEXEL_BLOCK];
                    ASSERT_TRUE(fetchesAgree(s, c, GS_TEXEL_BLOCK, avx2, sse)) << "texel " << x << ", " << y;
                }
        }
    }
}

// The loops compiled for the common states (textured, MODULATE, the usual
// or the additive blend, any alpha test, COLCLAMP, no PABE, no frame mask)
// and for a buffer's copies (DECAL, blended with FIX = 128 to the texel or
// to the frame less the texel, no depth, on 32- and 16-bit frames, dithered
// or not, now and then from the frame itself), and their neighbours with
// other blends, on long spans and short ones, through both texel fetches,
// with every depth format and the texture formats a match draws with,
// against the general loop.
TEST(RasterFastPath, CompiledStateLoopsAreWhatTheGeneralPipelineDraws)
{
    struct Case {
        States states;
        int texturePsm, framePsm;
        bool frameMasks, textureInFrame;
        uint32_t stream;   // seeds the case's scenes
        // Spans the compiled loops draw at least, of long and of small
        // primitives (two fast drawings of 60 scenes): fewer where some
        // states fall outside them, fewer still of small primitives drawn
        // from the frame itself, which take no short-span loop.
        uint64_t leastLong, leastSmall;
    };
    const Case cases[] = {
        {COMMON_STATES, GS_PSMCT32, GS_PSMCT32, false, false, 0, 20000, 3000},
        {COMMON_STATES, GS_PSMT8, GS_PSMCT32, false, false, 0, 20000, 3000},
        {COMMON_STATES, GS_PSMCT16S, GS_PSMCT32, false, false, 0, 20000, 3000},
        {COPY_STATES, GS_PSMCT16S, GS_PSMCT32, false, false, 1, 20000, 2000},
        {COPY_STATES, GS_PSMCT32, GS_PSMCT32, true, true, 2, 10000, 800},
        {COPY_STATES, GS_PSMCT16S, GS_PSMCT16S, true, true, 3, 10000, 800},
        {COPY_STATES, GS_PSMCT16, GS_PSMCT16, false, true, 4, 20000, 800},
        {COPY_STATES, GS_PSMT8, GS_PSMCT16S, true, false, 5, 20000, 2000},
    };
    for (const Case& c : cases) {
        for (bool small : {false, true}) {
            Random rnd{20261218u + static_cast<uint32_t>(c.texturePsm) * 2 + small + c.stream * 7919u};
            const uint64_t plainBefore = gsRasterStats().plainSpans, wideBefore = gsRasterStats().wideSpans;
            const uint64_t hiddenBefore = gsRasterStats().hiddenTriangles;
            const uint64_t togetherBefore = gsRasterStats().tinyRowsTogether;
            const uint64_t quadsBefore = gsRasterStats().tinyQuadFetches;
            const uint64_t copiedBefore = gsRasterStats().copiedSpans;
            char what[96];
            std::snprintf(what, sizeof what, "%s, texture %d, frame %d%s%s", c.states == COPY_STATES ? "copies" : "common",
                          c.texturePsm, c.framePsm, c.frameMasks ? " (masked, dithered)" : "", small ? ", small primitives" : "");
            int drew = 0;
            for (int sceneIndex = 0; sceneIndex < 60; ++sceneIndex) {
                gsReset();
                fillRandom(rnd);
                std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
                Writes scene = makeScene(rnd, c.texturePsm, sceneIndex % 2 == 1, c.framePsm, c.frameMasks, c.textureInFrame,
                                         small, c.states);
                std::vector<uint8_t> general = draw(scene, memory, GENERAL);
                ASSERT_TRUE(fastDrawsTheGeneralPicture(scene, memory, general)) << what << ", scene " << sceneIndex;
                drew += general != memory;
                // From copies made at once: a tiny triangle's short rows
                // then take their texels from one fetch, and a bilinear
                // texture's spans theirs from the copy as they are drawn.
                if (c.states == COMMON_STATES) {
                    gsTexelUseCopies(GS_COPIES_ALWAYS);
                    const std::vector<uint8_t> copied = draw(scene, memory, FAST_AUTO);
                    gsTexelUseCopies(GS_COPIES_WORTHWHILE);
                    ASSERT_EQ(firstDifference(copied, general), copied.size()) << what << ", from copies, scene " << sceneIndex;
                }
            }
            // Small primitives may now and then fail every depth or alpha
            // test; most scenes must draw.
            EXPECT_GT(drew, 50) << what;
            // Most spans are the compiled states'. The AVX2 set-up ends a
            // small triangle the depth buffer hides before it has a span:
            // each such triangle stands for one at least.
            const uint64_t hidden = gsRasterStats().hiddenTriangles - hiddenBefore;
            EXPECT_GT(gsRasterStats().plainSpans - plainBefore + hidden, small ? c.leastSmall : c.leastLong) << what;
            // With AVX2 the common states' spans of the first fast drawing
            // take the AVX2 loops, those of the second (SSE2 forced) do not,
            // and the copies have none.
            const uint64_t wide = gsRasterStats().wideSpans - wideBefore;
            if (c.states == COMMON_STATES && gsTexelHasAvx2()) {
                EXPECT_GT(wide + hidden, (small ? c.leastSmall : c.leastLong) / 2) << what;
                // Their tiny triangles' rows drawn in one call, compared above.
                if (small && c.framePsm == GS_PSMCT32 && !c.frameMasks) {
                    EXPECT_GT(gsRasterStats().tinyRowsTogether - togetherBefore, 0u) << what;
                    EXPECT_GT(gsRasterStats().tinyQuadFetches - quadsBefore, 10u) << what;
                }
                EXPECT_GT(gsRasterStats().copiedSpans - copiedBefore, small ? 10u : 1000u) << what;
            } else {
                EXPECT_EQ(wide, 0u) << what;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The copies' loops eight pixels a group (AVX2)

// A buffer's copies drawn by the loop of eight pixels a group where the
// machine has AVX2 and by the four-pixel one (SSE2 forced), against the
// general loop: the texel itself and the frame less the texel, with and
// without COLCLAMP, on 32-bit frames and both 16-bit layouts (dithered or
// not), under any alpha test and FBA, now and then read from the frame
// itself or with a frame mask, which leave spans to other loops, from
// textures of the formats a match copies. The AVX2 loop must draw spans of
// the first drawing and none of the second's.
TEST(RasterFastPath, CopyLoopsOfBothInstructionSetsAreWhatTheGeneralPipelineDraws)
{
    struct Case {
        int texturePsm, framePsm;
        bool frameMasks, textureInFrame, small;
        uint64_t leastWide;   // spans of 40 scenes the AVX2 loop draws at least, where it runs
    };
    const Case cases[] = {
        {GS_PSMCT16, GS_PSMCT32, false, false, false, 6000},
        {GS_PSMCT32, GS_PSMCT32, true, false, false, 5000},
        {GS_PSMCT32, GS_PSMCT32, true, true, false, 2500},
        {GS_PSMCT16S, GS_PSMCT32, false, false, true, 100},
        {GS_PSMCT16, GS_PSMCT16, true, false, false, 5000},
        {GS_PSMCT16S, GS_PSMCT16S, true, true, false, 2000},
        {GS_PSMCT16S, GS_PSMCT16, false, false, true, 100},
        {GS_PSMT8, GS_PSMCT16S, true, false, false, 4000},
    };
    uint32_t stream = 0;
    for (const Case& c : cases) {
        Random rnd{20261220u + 7919u * stream++};
        char what[96];
        std::snprintf(what, sizeof what, "texture %d, frame %d%s%s%s", c.texturePsm, c.framePsm,
                      c.frameMasks ? " (masked, dithered)" : "", c.textureInFrame ? ", from the frame" : "",
                      c.small ? ", small primitives" : "");
        uint64_t wide = 0;
        for (int sceneIndex = 0; sceneIndex < 40; ++sceneIndex) {
            gsReset();
            fillRandom(rnd);
            std::vector<uint8_t> memory(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
            Writes scene = makeScene(rnd, c.texturePsm, sceneIndex % 2 == 1, c.framePsm, c.frameMasks, c.textureInFrame,
                                     c.small, COPY_STATES);
            std::vector<uint8_t> general = draw(scene, memory, GENERAL);
            for (Path path : {FAST_AUTO, FAST_SSE}) {
                const uint64_t before = gsRasterStats().wideCopySpans;
                std::vector<uint8_t> fast = draw(scene, memory, path);
                const uint64_t spans = gsRasterStats().wideCopySpans - before;
                const size_t at = firstDifference(fast, general);
                const char* loops = path == FAST_SSE ? "SSE2" : "AVX2";
                ASSERT_EQ(at, fast.size()) << what << ", " << loops << ", scene " << sceneIndex << ": byte " << at
                                           << " differs (word " << at / 4 << ")";
                if (path == FAST_SSE)
                    EXPECT_EQ(spans, 0u) << what << ", scene " << sceneIndex;
                else
                    wide += spans;
            }
        }
        if (gsTexelHasAvx2())
            EXPECT_GT(wide, c.leastWide) << what;
        else
            EXPECT_EQ(wide, 0u) << what;
    }
}

namespace {

// A common state (textured, MODULATE, the usual or the additive blend,
// COLCLAMP) over a 32-bit frame with the given depth format and test, and
// triangles whose rows start (or, mirrored, end) on one column each: one
// triangle for every column 0-15, so spans start and end at every pixel of
// an aligned group of four and of eight, with every length from one pixel
// to 24. Their corners' Z come from the edges of the 16-, 24- and 32-bit
// ranges and from anywhere, so spans run along the limits and from one end
// of the range to the other, with gentle and steep depth steps.
Writes spanEdgeScene(Random& rnd, int zpsm, int ztst, bool mirrored)
{
    Writes w;
    auto reg = [&](int r, uint64_t v) { w.emplace_back(r, v); };
    reg(GS_PRMODECONT, 1);
    reg(GS_FRAME_1, frameReg(kFramePage, 1, GS_PSMCT32));
    reg(GS_ZBUF_1, zbufReg(kDepthPage, zpsm, rnd.chance(20)));
    reg(GS_XYOFFSET_1, uint64_t(1024 * 16) | uint64_t(1024 * 16) << 32);
    reg(GS_SCISSOR_1, scissorReg(0, 63, 0, 63));
    reg(GS_ALPHA_1, rnd.chance(50) ? alphaReg(0, 1, 0, 1) : alphaReg(0, 2, 0, 1));
    reg(GS_COLCLAMP, 1);
    reg(GS_TEXA, texaReg(0x80, false, 0x80));
    reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, 6, 6, true, 0));
    const bool linear = rnd.chance(50);
    reg(GS_TEX1_1, tex1Reg(linear, linear ? 1 : 0));
    reg(GS_CLAMP_1, clampReg(0, 0, 0, 0, 0, 0));
    reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, ztst));
    const uint32_t depths[] = {0,          1,          0xFFFE,     0xFFFF,      0x10000,     0xFFFFFE, 0xFFFFFF,
                               0x1000000,  0x7FFFFFFF, 0x80000000, 0xFFFFFFFEu, 0xFFFFFFFFu, 0,        0};
    const int depthCount = sizeof depths / sizeof depths[0];
    for (int column = 0; column < 16; ++column) {
        reg(GS_PRIM, GS_TRIANGLE | IIP | TME | ABE | (rnd.chance(50) ? FST : 0));
        // Rows y0 to y0 + 23 from column x: 24 pixels long at the top, one
        // at the bottom; mirrored, rows ending just before column 40 + x.
        const int x = mirrored ? 40 + column : column, y0 = rnd.range(0, 40), width = 24 * (mirrored ? -1 : 1);
        const int corners[3][2] = {{x, y0}, {x, y0 + 24}, {x + width, y0}};
        // Two corners alike now and then: a flat or a gently sloping Z.
        uint32_t z[3];
        for (uint32_t& c : z) {
            const int pick = rnd.range(0, depthCount - 1);
            c = pick < depthCount - 2 ? depths[pick] : rnd.next() >> rnd.range(0, 20);
        }
        if (rnd.chance(30))
            z[1] = z[2] = z[0] + rnd.range(0, 64);
        for (int k = 0; k < 3; ++k) {
            const float q = rnd.real(0.5f, 1.5f);
            reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(q) << 32);
            reg(GS_ST, floatBits(rnd.real(0.0f, 1.0f) * q) | floatBits(rnd.real(0.0f, 1.0f) * q) << 32);
            reg(GS_UV, uint64_t(rnd.range(0, 0x3FF)) | uint64_t(rnd.range(0, 0x3FF)) << 16);
            const uint64_t px = uint64_t((corners[k][0] + 1024) * 16), py = uint64_t((corners[k][1] + 1024) * 16);
            reg(GS_XYZ2, px | py << 16 | uint64_t(z[k]) << 32);
        }
    }
    return w;
}

} // namespace

// Spans that start and end at every pixel of a group, of every length up to
// 24 pixels, with depths at and across the limits of every depth format and
// every depth test, through the common states' loops (short and long, AVX2
// and SSE2) and the span starts the row walk makes for them: the general
// loop's picture.
TEST(RasterFastPath, SpansStartingAndEndingAnywhereWithAnyDepthAreWhatTheGeneralPipelineDraws)
{
    Random rnd{20261219};
    for (int zpsm : {GS_PSMZ32, GS_PSMZ24, GS_PSMZ16, GS_PSMZ16S}) {
        for (int ztst : {1, 2, 3}) {
            char what[64];
            std::snprintf(what, sizeof what, "depth format %d, test %d", zpsm, ztst);
            const uint64_t plainBefore = gsRasterStats().plainSpans, shortBefore = gsRasterStats().shortSpans;
            int scene = 0;
            compareScenes(rnd, 8, true, what, [&] { return spanEdgeScene(rnd, zpsm, ztst, scene++ % 2 == 1); });
            // 16 triangles of 24 rows a scene, drawn twice (AVX2 and SSE2):
            // the rows of one group or less take the short loop.
            EXPECT_GT(gsRasterStats().plainSpans - plainBefore, 4000u) << what;
            EXPECT_GT(gsRasterStats().shortSpans - shortBefore, 500u) << what;
        }
    }
}

// A buffer filtered into its own top rows, as the match's post-process pass
// does: the fast loops draw every span whose texels lie on other rows of
// the page or in other pages than the span writes, and leave the rest to the
// general loop. A buffer so wide that rows 1024 apart share their pages
// (local memory wraps round) reads, 1024 rows on, the very pixels the span
// writes a few pixels earlier: the general loop's order must stand there.
TEST(RasterFastPath, BufferFilteredIntoItselfIsWhatTheGeneralPipelineDraws)
{
    struct Case {
        const char* what;
        int psm;
        uint32_t fbw;
        bool halved;         // two texels a pixel from the top; else one, three to the left, `period` rows up
        int period;          // rows apart that share their pages
        int firstRow, rows;  // written
        uint64_t leastFast;  // of the rows, spans the fast loops draw at least
    };
    const Case cases[] = {
        // Only the top two rows read their own row of their own pages.
        {"16-bit buffer halved", GS_PSMCT16, 2, true, 0, 0, 128, 126},
        {"16-bit (S) buffer halved", GS_PSMCT16S, 2, true, 0, 0, 128, 126},
        {"32-bit buffer halved", GS_PSMCT32, 2, true, 0, 0, 128, 126},
        {"16-bit rows sharing their pages", GS_PSMCT16, 32, false, 1024, 1024, 64, 0},
        {"32-bit rows sharing their pages", GS_PSMCT32, 32, false, 512, 512, 64, 0},
    };
    Random rnd{20261218};
    std::vector<uint8_t> memory(GS_LOCAL_MEMORY_BYTES);
    for (uint8_t& b : memory)
        b = static_cast<uint8_t>(rnd.next());
    for (const Case& c : cases) {
        const int width = 64;
        Writes scene;
        auto reg = [&](int r, uint64_t v) { scene.emplace_back(r, v); };
        reg(GS_PRMODECONT, 1);
        reg(GS_FRAME_1, frameReg(0, c.fbw, c.psm));
        reg(GS_ZBUF_1, zbufReg(400, GS_PSMZ32, true));
        reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
        reg(GS_XYOFFSET_1, uint64_t(1024 * 16) | uint64_t(1024 * 16) << 32);
        reg(GS_SCISSOR_1, scissorReg(0, 2047, 0, 2047));
        reg(GS_ALPHA_1, alphaReg(0, 2, 2, 2, 128));
        reg(GS_COLCLAMP, 1);
        // TCC on, DECAL: the texel itself.
        reg(GS_TEX0_1, tex0Reg(0, c.fbw, c.psm, 10, 10, true, 1));
        reg(GS_TEX1_1, tex1Reg(c.halved, c.halved ? 1 : 0));
        reg(GS_CLAMP_1, clampReg(1, 1, 0, 0, 0, 0));
        reg(GS_PRIM, uint64_t(GS_SPRITE) | TME | FST | ABE);
        const int x0 = 8, y0 = c.firstRow;
        for (int corner = 0; corner < 2; ++corner) {
            const int x = x0 + corner * width, y = y0 + corner * c.rows;
            const int u = c.halved ? 2 * x * 16 : (x - 3) * 16, v = c.halved ? 2 * y * 16 : (y - c.period) * 16;
            reg(GS_RGBAQ, floatBits(1.0f) << 32);
            reg(GS_UV, uint64_t(u) | uint64_t(v) << 16);
            reg(GS_XYZ2, uint64_t((1024 + x) << 4) | uint64_t((1024 + y) << 4) << 16);
        }
        const std::vector<uint8_t> general = draw(scene, memory, GENERAL);
        for (Path path : {FAST_AUTO, FAST_SSE}) {
            const uint64_t before = gsRasterStats().plainSpans;
            const std::vector<uint8_t> fast = draw(scene, memory, path);
            const size_t at = firstDifference(fast, general);
            EXPECT_EQ(at, fast.size()) << c.what << (path == FAST_SSE ? ", SSE2" : "") << ": byte " << at << " differs";
            const uint64_t fastSpans = gsRasterStats().plainSpans - before;
            if (c.leastFast == 0) {
                EXPECT_EQ(fastSpans, 0u) << c.what << ": the general loop's order";
            } else {
                EXPECT_GE(fastSpans, c.leastFast) << c.what;
            }
        }
    }
}
