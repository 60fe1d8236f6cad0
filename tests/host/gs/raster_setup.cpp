// The quick triangle set-up against the plain double-precision one it
// replaced: random triangles of every shape (sub-pixel, tiny, huge, slivers,
// flat tops and bottoms) with every attribute in use, and some sprites, lines
// and points, drawn through both and through both pixel loops, must leave
// local memory identical, bit for bit, with the span starts evaluated by the
// AVX2 code (where the machine has it) and by the SSE2 one.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/gs/GsRaster.h"
#include "host/gs/GsTexel.h"
#include "tests/host/gs/gif_builder.h"
#include "tests/host/gs/raster_random.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

// Window coordinates are XYZ minus this offset (2048 pixels), so vertices
// reach the whole 12.4 range on both sides of the 64 x 64 frame.
constexpr int kOffset = 2048 * 16;

struct Triangles {
    Random random;
    bool small = false;   // only triangles of a few pixels, about the tiny set-up's limits
    // Where not zero, every vertex's depth lies within a few of this, half
    // the triangles flat (their pixels' depth the corners' own), and the
    // depth test is always on; depthPsm is the last scene's depth format.
    uint32_t depthAround = 0;
    int depthPsm = GS_PSMZ32;
    // Only the states most of a frame's small triangles are drawn with:
    // textured MODULATE with the texture's alpha, blended over a 32-bit frame
    // (Cs - Cd) * As + Cd or Cs * As + Cd, no fog; the alpha test, the depth
    // test and its format, SCANMSK, ZMSK, shading and coordinates vary.
    bool plain = false;

    int range(int lo, int hi) { return random.range(lo, hi); }
    bool chance(int percent) { return random.chance(percent); }
    float real(float lo, float hi) { return random.real(lo, hi); }

    // One vertex position in window 12.4 units near (cx, cy) within +-spread.
    std::pair<int, int> near(int cx, int cy, int spread)
    {
        return {cx + range(-spread, spread), cy + range(-spread, spread)};
    }

    // Three positions of one of the shapes.
    void shape(int out[3][2])
    {
        int kind = range(0, 7);
        int cx = range(-8 * 16, 72 * 16), cy = range(-8 * 16, 72 * 16);
        for (int k = 0; k < 3; ++k) {
            std::pair<int, int> p;
            switch (kind) {
            case 0: p = near(cx, cy, 40); break;          // a few pixels, sub-pixel corners
            case 1: p = near(cx, cy, 16 * 24); break;     // up to the frame's size
            case 2: case 7: p = {range(-kOffset, kOffset - 1), range(-kOffset, kOffset - 1)}; break;   // huge
            default: p = near(cx, cy, 16 * 6); break;
            }
            out[k][0] = p.first;
            out[k][1] = p.second;
        }
        if (kind == 3) {
            // A sliver: the third corner next to the line through the others.
            int t = range(0, 16), dx = out[1][0] - out[0][0], dy = out[1][1] - out[0][1];
            out[2][0] = out[0][0] + dx * t / 16 + range(-2, 2);
            out[2][1] = out[0][1] + dy * t / 16 + range(-2, 2);
        } else if (kind == 4) {
            out[1][1] = out[range(0, 1) * 2][1];   // two corners on one row
        } else if (kind == 5) {
            // A long sliver across much of the 12.4 range.
            out[0][0] = range(-kOffset, kOffset - 1);
            out[0][1] = range(-kOffset, kOffset - 1);
            out[1][0] = -out[0][0] + range(-64, 64);
            out[1][1] = -out[0][1] + range(-64, 64);
            out[2][0] = range(-16, 64 * 16);
            out[2][1] = (out[0][1] + out[1][1]) / 2 + range(-3, 3);
        } else if (kind >= 6) {
            // Corners on whole (or half) pixels put edges exactly on samples.
            int grid = kind == 6 ? 16 : 8;
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 2; ++c)
                    out[k][c] = out[k][c] / grid * grid;
        }
    }

    // Three positions within a box of up to 18 pixels a side: a few rows and
    // columns each side of the tiny set-up's limits (8 rows, 8 columns, 16
    // pixels between corners), at any sixteenth or on whole or half pixels,
    // around the middle of the frame where the scissor below cuts them.
    void smallShape(int out[3][2])
    {
        const int size = chance(70) ? range(1, 16 * 9) : range(16 * 9, 16 * 18);
        const int cx = range(16 * 16, 16 * 32), cy = range(16 * 16, 16 * 32);
        const int grid = chance(70) ? 1 : chance(50) ? 8 : 16;
        for (int k = 0; k < 3; ++k) {
            out[k][0] = (cx + range(0, size)) / grid * grid;
            out[k][1] = (cy + range(0, size)) / grid * grid;
        }
        if (chance(15))
            out[1][1] = out[range(0, 1) * 2][1];   // two corners on one row
    }

    uint64_t scissor()
    {
        if (small && chance(40)) {
            // Columns and rows through the triangles' box.
            const int x0 = range(14, 34), y0 = range(14, 34);
            return scissorReg(x0, range(x0, 50), y0, range(y0, 50));
        }
        return chance(70) ? scissorReg(0, kSize - 1, 0, kSize - 1)
                          : scissorReg(range(0, 20), range(30, 63), range(0, 20), range(30, 63));
    }

    Writes scene()
    {
        Writes w;
        auto reg = [&](int r, uint64_t v) { w.emplace_back(r, v); };
        const int frames[] = {GS_PSMCT32, GS_PSMCT32, GS_PSMCT24, GS_PSMCT16};
        const int depths[] = {GS_PSMZ32, GS_PSMZ24, GS_PSMZ16, GS_PSMZ16S};
        reg(GS_PRMODECONT, 1);
        reg(GS_FRAME_1, frameReg(kFramePage, 1, plain ? GS_PSMCT32 : frames[range(0, 3)]));
        depthPsm = depths[range(0, 3)];
        reg(GS_ZBUF_1, zbufReg(kDepthPage, depthPsm, chance(25)));
        reg(GS_XYOFFSET_1, uint64_t(kOffset) | uint64_t(kOffset) << 32);
        reg(GS_SCISSOR_1, scissor());
        const bool alphaTest = plain && chance(40);
        reg(GS_TEST_1, testReg(alphaTest, alphaTest ? range(0, 7) : 1, alphaTest ? range(0, 255) : 0, alphaTest ? range(0, 3) : 0, false, 0,
                               depthAround != 0 || chance(80), range(depthAround != 0 ? 2 : 1, 3)));
        reg(GS_SCANMSK, chance(15) ? range(2, 3) : 0);   // every other row hidden
        reg(GS_ALPHA_1, plain && chance(40) ? alphaReg(0, 2, 0, 1) : alphaReg(0, 1, 0, 1));
        reg(GS_COLCLAMP, 1);
        reg(GS_FOGCOL, uint64_t(range(0, 0xFFFFFF)));
        reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, range(2, 6), range(2, 6), plain || chance(50),
                               plain ? GS_TFX_MODULATE : range(0, 3)));
        bool linear = chance(50);
        reg(GS_TEX1_1, tex1Reg(linear, linear ? 1 : 0));
        reg(GS_CLAMP_1, clampReg(range(0, 1), range(0, 1), 0, 0, 0, 0));
        for (int i = 0; i < 60; ++i) {
            uint64_t attr = (chance(70) ? IIP : 0) | (chance(60) ? TME : 0) | (chance(40) ? FST : 0) |
                            (chance(30) ? FGE : 0) | (chance(40) ? ABE : 0);
            if (plain)
                attr = (attr & (IIP | FST)) | TME | ABE;
            // Mostly triangles; sprites, lines and points share the span
            // evaluation and the steps.
            const int types[] = {GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_SPRITE, GS_LINE, GS_POINT};
            int type = types[range(0, 7)];
            int count = type == GS_TRIANGLE ? 3 : type == GS_POINT ? 1 : 2;
            reg(GS_PRIM, uint64_t(type) | attr);
            const bool flat = chance(50);
            const uint32_t flatDepth = depthAround + range(-3, 3);
            int pos[3][2];
            if (small && type == GS_TRIANGLE)
                smallShape(pos);
            else
                shape(pos);
            for (int k = 0; k < count; ++k) {
                const int* p = pos[k];
                float q = chance(10) ? real(0.001f, 0.05f) : real(0.25f, 4.0f);
                reg(GS_RGBAQ, uint64_t(random.next()) | floatBits(q) << 32);
                reg(GS_ST, floatBits(real(-3.0f, 3.0f) * q) | floatBits(real(-3.0f, 3.0f) * q) << 32);
                reg(GS_UV, uint64_t(range(0, 0x3FFF)) | uint64_t(range(0, 0x3FFF)) << 16);
                reg(GS_FOG, uint64_t(range(0, 255)) << 56);
                uint32_t z = chance(20) ? uint32_t(random.next()) : uint32_t(random.next()) >> range(8, 24);
                if (depthAround != 0)
                    z = flat ? flatDepth : depthAround + range(chance(20) ? -40 : -3, 3);
                uint64_t x = uint64_t(p[0] + kOffset) & 0xFFFF, y = uint64_t(p[1] + kOffset) & 0xFFFF;
                reg(GS_XYZF2, x | y << 16 | uint64_t(z & 0xFFFFFF) << 32 | uint64_t(range(0, 255)) << 56);
                if (chance(50))
                    w.back() = {GS_XYZ2, x | y << 16 | uint64_t(z) << 32};
            }
        }
        return w;
    }
};

// Drawn with the reference set-up or the quick one, through the general
// pipeline or the one the state picks, with the SSE2 span starts if sse.
std::vector<uint8_t> draw(const Writes& scene, const std::vector<uint8_t>& memory, bool reference, bool general,
                          bool sse = false)
{
    gsRasterUseReferenceSetup(reference);
    gsRasterForceSse(sse);
    std::vector<uint8_t> drawn = drawWrites(scene, memory, general);
    gsRasterForceSse(false);
    gsRasterUseReferenceSetup(false);
    return drawn;
}

// The quick set-up with the tiny triangles' rows counted and walked, through
// both pixel loops, must leave memory as the reference left it.
void expectQuickDrawsTheReference(const Writes& scene, const std::vector<uint8_t>& memory,
                                  const std::vector<uint8_t>& reference, int sceneIndex)
{
    // Counted rows drawn in one call, counted rows span by span, walked rows.
    for (int way = 0; way < 3; ++way)
        for (bool general : {false, true}) {
            gsRasterUseTinyTriangles(way < 2);
            gsRasterDrawTinyRowsTogether(way == 0);
            std::vector<uint8_t> quick = draw(scene, memory, false, general);
            gsRasterUseTinyTriangles(true);
            gsRasterDrawTinyRowsTogether(true);
            size_t at = firstDifference(quick, reference);
            const char* ways[] = {" (counted rows together", " (counted rows apart", " (walked rows"};
            ASSERT_EQ(at, quick.size()) << "scene " << sceneIndex << ways[way]
                                        << (general ? ", general loop)" : ", fast loop)") << ": byte " << at
                                        << " differs (word " << at / 4 << ")";
        }
}

// Local memory after a reset, with random frame, depth and texture pages.
std::vector<uint8_t> pagesOfRandomWords(Random& random)
{
    gsReset();
    GsWord* words = gsMemoryWords();
    for (uint32_t page : {kFramePage, kDepthPage, kDepthPage + 1, 64u})
        for (uint32_t i = 0; i < 2048; ++i)
            words[page * 2048 + i] = random.next();
    return std::vector<uint8_t>(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
}

// `scenes` scenes over random memory, each drawn by the reference set-up and
// every quick way; drawn counts those that changed memory.
void drawScenesEveryQuickWay(Triangles& triangles, int scenes, int& drawn)
{
    for (int sceneIndex = 0; sceneIndex < scenes; ++sceneIndex) {
        const std::vector<uint8_t> memory = pagesOfRandomWords(triangles.random);
        Writes scene = triangles.scene();
        std::vector<uint8_t> reference = draw(scene, memory, true, true);
        drawn += reference != memory;
        ASSERT_NO_FATAL_FAILURE(expectQuickDrawsTheReference(scene, memory, reference, sceneIndex));
    }
}

} // namespace

TEST(RasterSetup, QuickTriangleSetUpDrawsExactlyWhatTheReferenceDraws)
{
    Triangles triangles{Random{20261216}};
    uint64_t fastBefore = gsRasterStats().fastPrimitives, generalBefore = gsRasterStats().generalPrimitives;
    int drawn = 0;
    for (int sceneIndex = 0; sceneIndex < 80; ++sceneIndex) {
        const std::vector<uint8_t> memory = pagesOfRandomWords(triangles.random);
        Writes scene = triangles.scene();
        std::vector<uint8_t> reference = draw(scene, memory, true, true);
        drawn += reference != memory;
        // The reference set-up feeds the fast loop as well.
        std::vector<uint8_t> referenceFast = draw(scene, memory, true, false);
        size_t fastAt = firstDifference(referenceFast, reference);
        ASSERT_EQ(fastAt, referenceFast.size()) << "scene " << sceneIndex << " (reference set-up, fast loop): byte " << fastAt
                                                << " differs (word " << fastAt / 4 << ")";
        for (bool general : {true, false})
            for (bool sse : {false, true}) {
                std::vector<uint8_t> quick = draw(scene, memory, false, general, sse);
                size_t at = firstDifference(quick, reference);
                ASSERT_EQ(at, quick.size()) << "scene " << sceneIndex << (general ? " (general loop" : " (fast loop")
                                            << (sse ? ", SSE2)" : ")") << ": byte " << at << " differs (word " << at / 4
                                            << ")";
            }
    }
    // Random depth fails a scene now and then; most must draw.
    EXPECT_GT(drawn, 70);
    // Both pixel loops must have drawn a good share of the triangles.
    EXPECT_GT(gsRasterStats().fastPrimitives - fastBefore, 500u);
    EXPECT_GT(gsRasterStats().generalPrimitives - generalBefore, 2000u);
}

TEST(RasterSetup, TinyTrianglesCountedFromTheirEdgesDrawWhatTheWalkDraws)
{
    // Triangles of a few pixels, each side of the limits of the set-up that
    // counts their rows' pixels from the edge functions: every way of drawing
    // them, that set-up's and the edge walk's, must leave memory as the
    // reference leaves it.
    Triangles triangles{Random{20261220}};
    triangles.small = true;
    const uint64_t tinyBefore = gsRasterStats().tinyTriangles;
    int drawn = 0;
    ASSERT_NO_FATAL_FAILURE(drawScenesEveryQuickWay(triangles, 60, drawn));
    EXPECT_GT(drawn, 50);
    if (gsTexelHasAvx2())
        EXPECT_GT(gsRasterStats().tinyTriangles - tinyBefore, 1500u);   // of some 2,100 drawn the counting way
    else
        EXPECT_EQ(gsRasterStats().tinyTriangles, tinyBefore);   // the SSE2 set-up walks every triangle
}

TEST(RasterSetup, TinyTrianglesTheDepthBufferHidesDrawWhatTheWalkDraws)
{
    // Small triangles over a depth buffer that holds about their own depths:
    // many fail the test at every pixel (and the AVX2 set-up sees that before
    // their planes), others pass at one pixel or a few, or fail by one. Drawn
    // every way, they must leave memory as the reference leaves it.
    Triangles triangles{Random{20261221}};
    triangles.small = true;
    const uint64_t hiddenBefore = gsRasterStats().hiddenTriangles;
    int drawn = 0;
    for (int sceneIndex = 0; sceneIndex < 60; ++sceneIndex) {
        // Mostly depths that every format holds; now and then the top of a
        // 16-bit buffer, where no depth fails the highest a triangle may have.
        triangles.depthAround = sceneIndex % 6 == 5 ? 0xFFFF - static_cast<uint32_t>(triangles.range(0, 3))
                                                    : static_cast<uint32_t>(triangles.range(64, 0xFF00));
        Writes scene = triangles.scene();
        std::vector<uint8_t> memory = pagesOfRandomWords(triangles.random);
        // Each depth of the buffer a few either side of the vertices', now and
        // then one far below that every pixel over it passes against.
        const bool halves = triangles.depthPsm == GS_PSMZ16 || triangles.depthPsm == GS_PSMZ16S;
        auto depthNear = [&] {
            return triangles.chance(10) ? static_cast<uint32_t>(triangles.range(0, 31))
                                       : std::min<uint32_t>(triangles.depthAround + triangles.range(-2, 4), 0xFFFF);
        };
        for (uint32_t page : {kDepthPage, kDepthPage + 1})
            for (uint32_t i = 0; i < 2048; ++i) {
                uint32_t word = halves ? depthNear() | depthNear() << 16 : depthNear();
                if (triangles.depthPsm == GS_PSMZ24)
                    word |= static_cast<uint32_t>(triangles.range(0, 255)) << 24;   // not read
                std::memcpy(memory.data() + (page * 2048 + i) * 4, &word, 4);
            }
        std::vector<uint8_t> reference = draw(scene, memory, true, true);
        drawn += reference != memory;
        ASSERT_NO_FATAL_FAILURE(expectQuickDrawsTheReference(scene, memory, reference, sceneIndex));
    }
    EXPECT_GT(drawn, 40);
    if (gsTexelHasAvx2())
        EXPECT_GT(gsRasterStats().hiddenTriangles - hiddenBefore, 300u);
    else
        EXPECT_EQ(gsRasterStats().hiddenTriangles, hiddenBefore);
}

TEST(RasterSetup, TinyTrianglesOfTheCommonStatesDrawnInOneCallDrawWhatTheirSpansDraw)
{
    // The states whose tiny triangles have their rows drawn in one call,
    // every depth format, the alpha test, SCANMSK and ZMSK now and then, over
    // random memory: drawn every way, memory must be as the reference leaves it.
    Triangles triangles{Random{20261220}};
    triangles.small = true;
    triangles.plain = true;
    const uint64_t togetherBefore = gsRasterStats().tinyRowsTogether;
    const uint64_t shortBefore = gsRasterStats().shortSpans;
    int drawn = 0;
    ASSERT_NO_FATAL_FAILURE(drawScenesEveryQuickWay(triangles, 60, drawn));
    EXPECT_GT(drawn, 40);
    if (gsTexelHasAvx2()) {
        EXPECT_GT(gsRasterStats().tinyRowsTogether - togetherBefore, 500u);
        EXPECT_GT(gsRasterStats().shortSpans - shortBefore, 1000u);
    } else {
        EXPECT_EQ(gsRasterStats().tinyRowsTogether, togetherBefore);
    }
}

namespace {

// Draws each kicked primitive from a copy of the registers: the rasteriser
// cannot know the copy from the live file's write count, so it compares the
// whole drawing state every time.
void drawFromCopy(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices)
{
    const GsRegs copy = regs;
    gsDrawPrimitive(copy, primAttributes, primType, vertices);
}

// Draws each kicked primitive with its state decoded afresh: what a compare
// that missed a changed register would keep cannot survive here.
void drawDecodedAfresh(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices)
{
    gsRasterUseGeneralPath(false);   // drops the decoded state
    gsDrawPrimitive(regs, primAttributes, primType, vertices);
}

// A state register's value for the vertex stream below: a few of each kind,
// so that rewrites of the value already there come up often.
uint64_t stateValue(Random& random, int reg)
{
    switch (reg) {
    case GS_TEST_1:
        return testReg(random.chance(30), random.range(0, 7), random.range(0, 255), random.range(0, 3), false, 0,
                       random.chance(80), random.range(1, 3));
    case GS_ALPHA_1: return alphaReg(random.range(0, 2), random.range(0, 2), random.range(0, 2), random.range(0, 2), 0x40);
    case GS_FRAME_1:
        return frameReg(kFramePage, 1, random.chance(70) ? GS_PSMCT32 : GS_PSMCT16,
                        random.chance(20) ? 0xFF000000u : 0u);
    case GS_ZBUF_1: return zbufReg(kDepthPage, random.chance(50) ? GS_PSMZ24 : GS_PSMZ16S, random.chance(25));
    case GS_TEX0_1: {
        // Now and then an indexed texture: its palette comes from one of two
        // CLUTs, in either format, at one of a few offsets, loaded by this
        // write (CLD 1), when CBP0 is another (CLD 4) or not at all.
        const int psms[] = {GS_PSMCT32, GS_PSMCT32, GS_PSMT8, GS_PSMT4};
        const int psm = psms[random.range(0, 3)];
        const int loads[] = {0, 1, 4};
        return tex0Reg(kTextureBlock, psm == GS_PSMCT32 ? 1 : 2, psm, random.range(3, 6), random.range(3, 6),
                       random.chance(50), random.range(0, 3), kClutBlock + 32 * static_cast<uint32_t>(random.range(0, 1)),
                       random.chance(50) ? GS_PSMCT32 : GS_PSMCT16, 0, random.range(0, 3), loads[random.range(0, 2)]);
    }
    case GS_TEXA: return texaReg(random.range(0, 1) * 0x80, random.chance(50), random.range(0, 1) * 0xFF);
    case GS_TEX1_1: return tex1Reg(random.chance(50), random.range(0, 1));
    case GS_CLAMP_1: return clampReg(random.range(0, 1), random.range(0, 1), 0, 0, 0, 0);
    case GS_SCISSOR_1:
        return random.chance(60) ? scissorReg(0, kSize - 1, 0, kSize - 1)
                                 : scissorReg(random.range(0, 20), random.range(30, 63), random.range(0, 20), random.range(30, 63));
    case GS_XYOFFSET_1: return uint64_t(random.range(0, 3) * 16) | uint64_t(random.range(0, 3) * 16) << 32;
    case GS_FOGCOL: return uint64_t(random.range(0, 3)) * 0x404040u;
    case GS_DTHE: return uint64_t(random.range(0, 1));
    case GS_SCANMSK: return random.chance(60) ? 0 : uint64_t(random.range(2, 3));
    default: return uint64_t(random.range(0, 1));   // COLCLAMP, PABE
    }
}

// PRIM attributes of a batch.
uint64_t primAttributes(Random& random)
{
    return (random.chance(70) ? IIP : 0) | (random.chance(60) ? TME : 0) | (random.chance(30) ? FGE : 0) |
           (random.chance(50) ? ABE : 0);
}

constexpr int kStateRegs[] = {GS_TEST_1, GS_ALPHA_1, GS_FRAME_1, GS_ZBUF_1, GS_TEX0_1, GS_TEX1_1, GS_CLAMP_1,
                              GS_SCISSOR_1, GS_XYOFFSET_1, GS_FOGCOL, GS_DTHE, GS_COLCLAMP, GS_PABE, GS_SCANMSK,
                              GS_TEXA};

// A whole drawing state: its registers and PRIM attributes.
struct StateSet {
    uint64_t value[std::size(kStateRegs)];
    uint64_t attributes;
};

// `count` states, each the one before with one to three registers changed
// (or only its PRIM attributes): neighbours that differ in a texture field,
// the palette's offset or TEXA alone, a CLUT load or the blend.
std::vector<StateSet> stateSets(Random& random, int count)
{
    std::vector<StateSet> sets(static_cast<size_t>(count));
    for (size_t r = 0; r < std::size(kStateRegs); ++r)
        sets[0].value[r] = stateValue(random, kStateRegs[r]);
    sets[0].attributes = primAttributes(random) | TME;
    for (size_t i = 1; i < sets.size(); ++i) {
        sets[i] = sets[i - 1];
        if (random.chance(20)) {
            sets[i].attributes = primAttributes(random);
            continue;
        }
        // Mostly what the texel fetch and the blend take (TEX0, TEX1, CLAMP,
        // ALPHA, TEXA), which kept states then have to bring back with them.
        for (int changes = random.range(1, 3); changes > 0; --changes) {
            const int texture[] = {GS_TEX0_1, GS_TEX1_1, GS_CLAMP_1, GS_ALPHA_1, GS_TEXA};
            const int reg = random.chance(75) ? texture[random.range(0, 4)]
                                              : kStateRegs[random.range(0, static_cast<int>(std::size(kStateRegs)) - 1)];
            const size_t r = static_cast<size_t>(std::find(std::begin(kStateRegs), std::end(kStateRegs), reg) -
                                                 std::begin(kStateRegs));
            sets[i].value[r] = stateValue(random, kStateRegs[r]);
        }
    }
    return sets;
}

// Triangles as models send them (ST, RGBAQ, XYZ2 per vertex; strips and
// lists) with the drawing state written through A+D between the batches.
// Without `sets`: new values, the values already there, or nothing at all.
// With them: one of the sets at random, written whole, as a frame goes back
// and forth between the states of a few models.
gstest::GifPacket vertexStream(Random& random, const std::vector<StateSet>& sets = {}, int batches = 24)
{
    using gstest::FLG_PACKED;
    uint64_t current[GS_NUM_REGISTERS] = {};
    gstest::GifPacket p;
    p.tag(static_cast<uint32_t>(std::size(kStateRegs) + 1), false, FLG_PACKED, 1, GS_AD).ad(GS_PRMODECONT, 1);
    for (int reg : kStateRegs) {
        current[reg] = stateValue(random, reg);
        p.ad(reg, current[reg]);
    }
    uint64_t attributes = 0;
    for (int batch = 0; batch < batches; ++batch) {
        if (!sets.empty()) {
            const StateSet& set = sets[static_cast<size_t>(random.range(0, static_cast<int>(sets.size()) - 1))];
            p.tag(static_cast<uint32_t>(std::size(kStateRegs)), false, FLG_PACKED, 1, GS_AD);
            for (size_t r = 0; r < std::size(kStateRegs); ++r)
                p.ad(kStateRegs[r], set.value[r]);
            attributes = set.attributes;
        } else {
            if (batch > 0 && random.chance(70)) {
                int writes = random.range(1, 4);
                p.tag(static_cast<uint32_t>(writes), false, FLG_PACKED, 1, GS_AD);
                for (int w = 0; w < writes; ++w) {
                    int reg = kStateRegs[random.range(0, static_cast<int>(std::size(kStateRegs)) - 1)];
                    if (random.chance(60))
                        current[reg] = stateValue(random, reg);
                    p.ad(reg, current[reg]);
                }
            }
            // Mostly the attributes of the batch before: a changed PRIM alone
            // makes the state decoded again, whatever the registers.
            if (batch == 0 || random.chance(30))
                attributes = primAttributes(random);
        }
        uint64_t prim = uint64_t(random.chance(50) ? GS_TRISTRIP : GS_TRIANGLE) | attributes;
        int vertices = random.range(3, 9);
        bool stFirst = random.chance(50);
        p.tag(static_cast<uint32_t>(vertices), batch == 23, FLG_PACKED, 3,
              stFirst ? (GS_ST | GS_RGBAQ << 4 | GS_XYZ2 << 8) : (GS_RGBAQ | GS_ST << 4 | GS_XYZ2 << 8), true, prim);
        for (int k = 0; k < vertices; ++k) {
            float q = random.real(0.5f, 2.0f);
            uint64_t st = gstest::floatBits(random.real(0.0f, 1.0f) * q) | gstest::floatBits(random.real(0.0f, 1.0f) * q) << 32;
            if (stFirst)
                p.qword(st, gstest::floatBits(q));
            p.words32(random.next() & 0xFF, random.next() & 0xFF, random.next() & 0xFF, random.next() & 0xFF);
            if (!stFirst)
                p.qword(st, gstest::floatBits(q));
            uint64_t x = uint64_t(random.range(-8, 72) * 16 + random.range(0, 15)) & 0xFFFF;
            uint64_t y = uint64_t(random.range(-8, 72) * 16 + random.range(0, 15)) & 0xFFFF;
            p.qword(x | y << 32, random.next() >> random.range(0, 16));
        }
    }
    return p;
}

} // namespace

namespace {

// The stream drawn over memory three ways: with the state kept while the
// live file is unwritten, compared on every primitive drawn from a copy, and
// decoded afresh every time. Fails where the last two differ from the first;
// drawn tells whether the first changed memory.
void expectKeptStateDrawsAsDecoded(const std::vector<uint8_t>& memory, const gstest::GifPacket& stream, int sceneIndex,
                                   bool* drawn)
{
    const GsPrimitiveObserver observers[] = {nullptr, drawFromCopy, drawDecodedAfresh};
    std::vector<uint8_t> drawnBy[3];
    for (int way = 0; way < 3; ++way) {
        gsReset();
        std::memcpy(gsLocalMemory(), memory.data(), memory.size());
        if (observers[way]) {
            gsSetPrimitiveObserver(observers[way]);
            gsSetPixelsDrawn(false);
        }
        ASSERT_TRUE(gsGifTransfer(stream.words.data(), stream.qwc(), GIF_PATH3));
        gsSetPixelsDrawn(true);
        gsSetPrimitiveObserver(nullptr);
        drawnBy[way].assign(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
    }
    for (int way : {1, 2}) {
        size_t at = firstDifference(drawnBy[0], drawnBy[way]);
        ASSERT_EQ(at, drawnBy[0].size()) << "scene " << sceneIndex << (way == 1 ? " (from a copy)" : " (decoded afresh)")
                                         << ": byte " << at << " differs (word " << at / 4 << ")";
    }
    *drawn = !std::equal(drawnBy[0].begin(), drawnBy[0].begin() + static_cast<std::ptrdiff_t>(memory.size()),
                         memory.begin());
}

} // namespace

TEST(RasterSetup, StateKeptBetweenRegisterWritesDrawsWhatAFullCompareDraws)
{
    Random random{20261217};
    int drawn = 0;
    for (int sceneIndex = 0; sceneIndex < 40; ++sceneIndex) {
        const std::vector<uint8_t> memory = randomMemory(random, 160 * GS_PAGE_BYTES);
        bool changed = false;
        expectKeptStateDrawsAsDecoded(memory, vertexStream(random), sceneIndex, &changed);
        if (HasFatalFailure())
            return;
        drawn += changed;
    }
    EXPECT_GT(drawn, 35);
}

// A frame goes back to states it drew with before: each kept decode must
// come back as it was made, with its own palette, and none must come back
// for registers, PRIM attributes or a CLUT that have changed since.
TEST(RasterSetup, StatesReturnedToDrawWhatTheyDrewDecodedAfresh)
{
    Random random{20261218};
    int drawn = 0;
    for (int sceneIndex = 0; sceneIndex < 40; ++sceneIndex) {
        const std::vector<uint8_t> memory = randomMemory(random, 160 * GS_PAGE_BYTES);
        // More states than are kept (16) now and then, and batches enough to
        // go back to some that were dropped.
        const bool many = random.chance(25);
        const std::vector<StateSet> sets = stateSets(random, many ? random.range(17, 24) : random.range(2, 6));
        bool changed = false;
        expectKeptStateDrawsAsDecoded(memory, vertexStream(random, sets, many ? 64 : 24), sceneIndex, &changed);
        if (HasFatalFailure())
            return;
        drawn += changed;
    }
    EXPECT_GT(drawn, 35);
}

namespace {

// Window position of a corner, 12.4.
struct Corner {
    int x, y;
};

// Whether the sample of pixel (px, py) lies inside the triangle by the
// drawing rule, in exact integers: the rows from the top corner's row
// (included) to the bottom one's (left out); on a row, from the left edge
// (a sample on it is drawn) to the right one (a sample on it is not).
bool sampleInside(Corner a, Corner b, Corner c, int px, int py)
{
    const int64_t area = int64_t{b.x - a.x} * (c.y - a.y) - int64_t{c.x - a.x} * (b.y - a.y);
    if (area == 0)
        return false;
    Corner v[3] = {a, b, c};
    std::stable_sort(v, v + 3, [](Corner l, Corner r) { return l.y < r.y; });
    const Corner top = v[0], mid = v[1], bottom = v[2];
    const int64_t X = 16 * px, Y = 16 * py;
    if (Y < top.y || Y >= bottom.y)
        return false;
    // X at or right of the edge from e0 to e1 (e0 above e1) on row Y.
    auto rightOf = [X, Y](Corner e0, Corner e1) {
        return (X - e0.x) * (e1.y - e0.y) >= (Y - e0.y) * (e1.x - e0.x);
    };
    const bool upper = Y < mid.y;
    const Corner s0 = upper ? top : mid, s1 = upper ? mid : bottom;
    const int64_t cross = int64_t{mid.x - top.x} * (bottom.y - top.y) - int64_t{mid.y - top.y} * (bottom.x - top.x);
    const bool midOnLeft = cross < 0;
    const bool pastLeft = midOnLeft ? rightOf(s0, s1) : rightOf(top, bottom);
    const bool pastRight = midOnLeft ? rightOf(top, bottom) : rightOf(s0, s1);
    return pastLeft && !pastRight;
}

struct CoverageCase {
    const char* name;
    Corner a, b, c;
};

// Corners on whole pixels put edges through samples; on half pixels the
// edges' x falls on a half at every other row; 16 rows and more take the
// edge walk past one batch of rows. The walk may take rows in pairs: the
// middle corner's row falls on either row of a pair, and a triangle's last
// pair may be half its own.
const CoverageCase kCoverageCases[] = {
    {"flat top, whole pixels", {16, 16}, {16 * 9, 16}, {16, 16 * 9}},
    {"flat bottom, whole pixels", {16 * 5, 16 * 2}, {16 * 1, 16 * 8}, {16 * 9, 16 * 8}},
    {"middle corner on the left, on a sample row", {16 * 20, 16 * 3}, {16 * 4, 16 * 11}, {16 * 24, 16 * 30}},
    {"middle corner on the right, on a sample row", {16 * 4, 16 * 3}, {16 * 30, 16 * 11}, {16 * 10, 16 * 30}},
    {"middle corner between sample rows", {16 * 4 + 3, 16 * 3 + 5}, {16 * 30 + 9, 16 * 11 + 7}, {16 * 10 + 1, 16 * 30 + 11}},
    {"half-pixel corners", {16 * 3 + 8, 16 * 2 + 8}, {16 * 12 + 8, 16 * 7}, {16 * 5, 16 * 15 + 8}},
    {"edge of slope one half", {16 * 2, 16 * 2}, {16 * 2, 16 * 22}, {16 * 12, 16 * 2}},
    {"tall sliver across three batches", {16 * 30, 16 * 1}, {16 * 33, 16 * 58 + 8}, {16 * 31 + 8, 16 * 40}},
    {"17 rows, the last batch one row", {16 * 8, 16 * 10}, {16 * 40, 16 * 27}, {16 * 8, 16 * 27}},
    {"one pixel, its sample on the left edge", {16 * 5, 16 * 5}, {16 * 5 + 4, 16 * 5 + 12}, {16 * 5 - 4, 16 * 5 + 12}},
    {"under a pixel between samples", {16 * 5 + 2, 16 * 5 + 2}, {16 * 5 + 14, 16 * 5 + 4}, {16 * 5 + 6, 16 * 5 + 14}},
    {"two corners on one row, reversed order", {16 * 40, 16 * 20}, {16 * 20, 16 * 20}, {16 * 30, 16 * 4}},
    {"crossing the frame's right and bottom sides", {16 * 10, 16 * 6}, {16 * 80, 16 * 14}, {16 * 12, 16 * 70}},
    {"middle corner's row the second of a pair", {16 * 20, 16 * 3}, {16 * 4, 16 * 3 + 8}, {16 * 24, 16 * 12}},
    {"middle corner's row the third, on the right", {16 * 4, 16 * 3}, {16 * 30, 16 * 4 + 1}, {16 * 10, 16 * 14}},
    {"two rows, the middle corner between them", {16 * 6, 16 * 6 + 3}, {16 * 14, 16 * 7 + 9}, {16 * 3, 16 * 8 + 15}},
    {"three rows, the middle corner's row the last", {16 * 9 + 5, 16 * 9 + 12}, {16 * 2, 16 * 11 + 4}, {16 * 5, 16 * 12 + 6}},
    {"15 rows, flat bottom", {16 * 30, 16 * 2}, {16 * 10, 16 * 17}, {16 * 50, 16 * 17}},
    {"16 rows, flat top, one batch whole", {16 * 10, 16 * 20}, {16 * 40, 16 * 20}, {16 * 25, 16 * 36}},
    // Triangles that may cover no sample: drawn only where one is inside,
    // whichever corner reaches a sample column or row exactly.
    {"sliver between two columns, taller than a batch", {16 * 5 + 2, 16 * 3}, {16 * 5 + 14, 16 * 25}, {16 * 5 + 6, 16 * 40}},
    {"leftmost corner on a sample column", {16 * 5, 16 * 5}, {16 * 5 + 12, 16 * 7}, {16 * 5 + 4, 16 * 9}},
    {"rightmost corner on a sample column", {16 * 5 + 2, 16 * 5}, {16 * 6, 16 * 7}, {16 * 5 + 4, 16 * 9}},
    {"rightmost corner a sixteenth right of its one sample", {16 * 5 + 1, 16 * 6}, {16 * 4 + 8, 16 * 5}, {16 * 4 + 8, 16 * 7}},
    {"leftmost corner on the frame's last column", {16 * 63, 16 * 2}, {16 * 66, 16 * 6}, {16 * 65, 16 * 10}},
    {"right of the frame by a sixteenth", {16 * 63 + 1, 16 * 2}, {16 * 66, 16 * 6}, {16 * 65, 16 * 10}},
    {"a batch of rows between two columns, then wider", {16 * 5 + 8, 16 * 1}, {16 * 5 + 4, 16 * 40}, {16 * 12, 16 * 40}},
    {"three rows between two samples of each", {16 * 7 + 1, 16 * 7 + 8}, {16 * 9 + 15, 16 * 8 + 8}, {16 * 8 + 2, 16 * 9 + 12}},
    // One row and one column: a single sample to draw or not, on either side
    // of each edge or on it, corners in either order.
    {"one sample inside", {16 * 6 - 5, 16 * 6 - 6}, {16 * 6 + 7, 16 * 6 - 3}, {16 * 6 - 2, 16 * 6 + 9}},
    {"one sample inside, corners reversed", {16 * 6 - 2, 16 * 6 + 9}, {16 * 6 + 7, 16 * 6 - 3}, {16 * 6 - 5, 16 * 6 - 6}},
    {"one sample a sixteenth outside the left edge", {16 * 6 + 1, 16 * 6 - 8}, {16 * 6 + 12, 16 * 6 + 2}, {16 * 6 + 1, 16 * 6 + 8}},
    {"one sample on the left edge", {16 * 6, 16 * 6 - 8}, {16 * 6 + 12, 16 * 6 + 2}, {16 * 6, 16 * 6 + 8}},
    {"one sample on the right edge", {16 * 6 - 12, 16 * 6 - 2}, {16 * 6, 16 * 6 - 8}, {16 * 6, 16 * 6 + 8}},
    {"one sample a sixteenth outside a slanted edge", {16 * 6 - 8, 16 * 6 - 8}, {16 * 6 + 9, 16 * 6 + 9}, {16 * 6 + 8, 16 * 6 - 8}},
    {"one sample on a slanted edge", {16 * 6 - 8, 16 * 6 - 8}, {16 * 6 + 8, 16 * 6 + 8}, {16 * 6 + 8, 16 * 6 - 8}},
    {"one sample a sixteenth inside a slanted edge", {16 * 6 - 8, 16 * 6 - 8}, {16 * 6 + 7, 16 * 6 + 8}, {16 * 6 + 8, 16 * 6 - 8}},
    {"one sample below the corners' slanted edge", {16 * 6 - 8, 16 * 6 - 1}, {16 * 6 + 8, 16 * 6 - 8}, {16 * 6 + 7, 16 * 6 + 2}},
};

// Every pixel of the 64 x 64 frame that the triangle drew (frame cleared to
// zero, the triangle flat white), as a row-major mask.
std::vector<bool> drawnPixels(Corner a, Corner b, Corner c)
{
    Scene s;
    s.prim(GS_TRIANGLE);
    s.colour(0xFFFFFFFFu);
    for (Corner k : {a, b, c})
        s.reg(GS_XYZ2, (uint64_t(k.x) & 0xFFFF) | (uint64_t(k.y) & 0xFFFF) << 16);
    std::vector<bool> drawn(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            drawn[y * kSize + x] = s.raw(x, y) != 0;
    return drawn;
}

// The drawn pixels against the rule, in every way of drawing: reference or
// quick set-up, general or fast loop, AVX2 or SSE2 span starts and planes.
void expectCoverage(const char* name, Corner a, Corner b, Corner c)
{
    std::vector<bool> want(kSize * kSize);
    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            inside += want[y * kSize + x] = sampleInside(a, b, c, x, y);
    for (int way = 0; way < 16; ++way) {
        const bool reference = way & 1, general = way & 2, sse = way & 4, walked = way & 8;
        if (walked && (reference || sse))
            continue;   // those walk every triangle's edges anyway
        gsRasterUseReferenceSetup(reference);
        gsRasterUseGeneralPath(general);
        gsRasterForceSse(sse);
        gsRasterUseTinyTriangles(!walked);
        const std::vector<bool> drawn = drawnPixels(a, b, c);
        gsRasterUseTinyTriangles(true);
        gsRasterForceSse(false);
        gsRasterUseGeneralPath(false);
        gsRasterUseReferenceSetup(false);
        for (int i = 0; i < kSize * kSize; ++i)
            if (drawn[i] != want[i]) {
                ADD_FAILURE() << name << (reference ? ", reference" : ", quick") << (general ? ", general" : ", fast")
                              << (sse ? ", SSE2" : "") << (walked ? ", edges walked" : "") << ": pixel (" << i % kSize << ", " << i / kSize << ") "
                              << (want[i] ? "left out" : "drawn") << " (" << inside << " samples inside)";
                break;
            }
    }
}

} // namespace

TEST(RasterSetup, TrianglesCoverExactlyTheSamplesInsideTheirEdges)
{
    for (const CoverageCase& c : kCoverageCases)
        expectCoverage(c.name, c.a, c.b, c.c);
}

TEST(RasterSetup, SmallTrianglesOnAHalfPixelGridCoverExactlyTheSamplesInside)
{
    // Corners on half pixels: edges meet samples exactly on many rows, where
    // ">=" and ">" would part. Sizes from under a pixel to about 30 rows.
    Random random{20261218};
    for (int i = 0; i < 300; ++i) {
        const int spread = random.chance(70) ? random.range(1, 8) : random.range(9, 60);
        const int cx = random.range(spread, 120 + spread), cy = random.range(spread, 120 + spread);
        Corner k[3];
        for (Corner& corner : k)
            corner = {8 * (cx + random.range(-spread, spread)), 8 * (cy + random.range(-spread, spread))};
        expectCoverage(("half-pixel triangle " + std::to_string(i)).c_str(), k[0], k[1], k[2]);
    }
}

TEST(RasterSetup, TinyTrianglesAtAnySixteenthCoverExactlyTheSamplesInside)
{
    // Within the tiny set-up's limits (8 rows, 8 columns, 16 pixels between
    // corners) at any sixteenth: the columns left of an edge are counted
    // from a quotient, which must come out whole exactly where an edge
    // passes through a sample; two corners on one row or one column now and
    // then.
    Random random{20261221};
    for (int i = 0; i < 200; ++i) {
        const int size = random.chance(60) ? random.range(1, 16 * 8) : random.range(16 * 8, 16 * 16);
        const int cx = random.range(16 * 8, 16 * 40), cy = random.range(16 * 8, 16 * 40);
        Corner k[3];
        for (Corner& corner : k)
            corner = {cx + random.range(0, size), cy + random.range(0, size)};
        if (random.chance(20))
            k[1].y = k[random.range(0, 1) * 2].y;   // a flat edge
        else if (random.chance(20))
            k[1].x = k[random.range(0, 1) * 2].x;   // an upright one
        expectCoverage(("tiny triangle " + std::to_string(i)).c_str(), k[0], k[1], k[2]);
    }
}
