// Runs of PACKED vertices are latched straight from their quadwords; every
// other quadword goes through its descriptor one register at a time. Random
// GIF lists taken both ways, in random pieces, must leave the same
// registers, kick the same primitives with the same vertices and draw the
// same memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gif_builder.h"
#include "host/gs/GsRaster.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "tests/host/gs/raster_random.h"

using namespace gstest;
using rastertest::Random;

namespace {

// A kicked primitive as the observer sees it, the vertices field by field
// (their padding means nothing).
struct Kick {
    uint64_t attributes = 0;
    int type = 0;
    std::vector<uint64_t> fields;
    uint64_t rgbaq = 0, st = 0;
    bool operator==(const Kick& o) const
    {
        return attributes == o.attributes && type == o.type && fields == o.fields && rgbaq == o.rgbaq && st == o.st;
    }
};

std::vector<Kick> gKicks;

void recordKick(const GsRegs& regs, uint64_t attributes, int type, const GsVertex* v)
{
    Kick k;
    k.attributes = attributes;
    k.type = type;
    k.rgbaq = regs.r[GS_RGBAQ];
    k.st = regs.r[GS_ST];
    const int n = type == GS_POINT ? 1 : type == GS_TRIANGLE ? 3 : 2;
    for (int i = 0; i < n; ++i) {
        uint32_t s, t, q;
        std::memcpy(&s, &v[i].s, 4);
        std::memcpy(&t, &v[i].t, 4);
        std::memcpy(&q, &v[i].q, 4);
        k.fields.insert(k.fields.end(), {v[i].x, v[i].y, v[i].z, v[i].r, v[i].g, v[i].b, v[i].a, s, t, q, v[i].u,
                                         v[i].v, v[i].fog});
    }
    gKicks.push_back(std::move(k));
}

// Registers an A+D or a register list writes at random, and a value each
// may take without sending the drawing off into the whole of memory: the
// frame, depth and texture stay small and near the start, transfers small.
uint64_t registerValue(Random& rnd, int reg)
{
    auto position = [&rnd] {
        return uint64_t(rnd.range(0, 80 * 16)) | uint64_t(rnd.range(0, 80 * 16)) << 16 |
               uint64_t(rnd.next()) << 32;
    };
    switch (reg) {
    case GS_PRIM: return rnd.next() & 0x7FF;
    case GS_XYZ2: case GS_XYZ3: case GS_XYZF2: case GS_XYZF3: return position();
    case GS_FRAME_1: case GS_FRAME_2: return uint64_t(1) << 16 | uint64_t(rnd.chance(20) ? rnd.next() : 0) << 32;
    case GS_ZBUF_1: case GS_ZBUF_2: return 8 | uint64_t(rnd.range(0, 3)) << 24 | uint64_t(rnd.range(0, 1)) << 32;
    case GS_SCISSOR_1: case GS_SCISSOR_2:
        return uint64_t(rnd.range(0, 8)) | uint64_t(rnd.range(40, 63)) << 16 | uint64_t(rnd.range(0, 8)) << 32 |
               uint64_t(rnd.range(40, 63)) << 48;
    case GS_XYOFFSET_1: case GS_XYOFFSET_2: return uint64_t(rnd.range(0, 64)) | uint64_t(rnd.range(0, 64)) << 32;
    case GS_TEX0_1: case GS_TEX0_2:
        // A small 32-bit or 8-bit texture at page 16, its CLUT at page 20.
        return 512 | uint64_t(1) << 14 | uint64_t(rnd.chance(50) ? GS_PSMCT32 : GS_PSMT8) << 20 |
               uint64_t(rnd.range(2, 5)) << 26 | uint64_t(rnd.range(2, 5)) << 30 | uint64_t(rnd.range(0, 1)) << 34 |
               uint64_t(rnd.range(0, 3)) << 35 | uint64_t(640) << 37 | uint64_t(rnd.range(0, 5)) << 61;
    case GS_TEX2_1: case GS_TEX2_2: return uint64_t(GS_PSMT8) << 20 | uint64_t(640) << 37 | uint64_t(1) << 61;
    case GS_BITBLTBUF: return uint64_t(512) << 32 | uint64_t(1) << 48;
    case GS_TRXPOS: return uint64_t(rnd.range(0, 32)) << 32 | uint64_t(rnd.range(0, 32)) << 48;
    case GS_TRXREG: return uint64_t(rnd.range(1, 8)) | uint64_t(rnd.range(1, 8)) << 32;
    case GS_TRXDIR: return rnd.chance(70) ? 0 : 3;
    case GS_MIPTBP1_1: case GS_MIPTBP1_2: case GS_MIPTBP2_1: case GS_MIPTBP2_2: return 512 | uint64_t(1) << 14;
    case GS_TEX1_1: case GS_TEX1_2: return rnd.next() & 0x1E1;   // LCM, MMAG and MMIN without mipmap levels
    default: return uint64_t(rnd.next()) << 32 | rnd.next();
    }
}

// Any register but those that wait on or end the list (SIGNAL and the like
// are the same both ways but say nothing here), mostly the vertex ones.
int randomRegister(Random& rnd)
{
    static const int vertexRegisters[] = {GS_PRIM, GS_RGBAQ, GS_ST, GS_UV, GS_XYZF2, GS_XYZ2, GS_FOG, GS_XYZF3, GS_XYZ3};
    if (rnd.chance(60))
        return vertexRegisters[rnd.range(0, 8)];
    return rnd.range(0, GS_HWREG);
}

// A PACKED quadword for a descriptor.
void packedQuadword(Random& rnd, GifPacket& p, int descriptor)
{
    switch (descriptor) {
    case GS_PRIM: p.qword(rnd.next() & 0x7FF, 0); break;
    case GS_RGBAQ: p.words32(rnd.next() & 0x1FF, rnd.next() & 0x1FF, rnd.next(), rnd.next() & 0xFF); break;
    case GS_ST:
        p.qword(floatBits(rnd.real(-1, 2)) | floatBits(rnd.real(-1, 2)) << 32,
                floatBits(rnd.real(0.25f, 4)) | uint64_t(rnd.next()) << 32);
        break;
    case GS_UV: p.qword(rnd.next() | uint64_t(rnd.next()) << 32, rnd.next()); break;
    case GS_XYZF2: case GS_XYZ2: case GS_XYZF3: case GS_XYZ3: {
        // Now and then ADC, the vertex that does not draw.
        uint64_t hi = uint64_t(rnd.next()) | uint64_t(rnd.next() & 0x7FFF) << 32 | uint64_t(rnd.chance(10)) << 47 |
                      uint64_t(rnd.next() & 0xFFFF) << 48;
        p.qword(uint64_t(rnd.range(0, 80 * 16)) | uint64_t(rnd.next() & 0xFFFF0000u) |
                    uint64_t(rnd.range(0, 80 * 16)) << 32 | uint64_t(rnd.next() & 0xFFFF0000u) << 32,
                hi);
        break;
    }
    case GS_AD: {
        int reg = randomRegister(rnd);
        p.ad(reg, registerValue(rnd, reg));
        break;
    }
    default: p.qword(rnd.next() | uint64_t(rnd.next()) << 32, rnd.next() | uint64_t(rnd.next()) << 32); break;
    }
}

uint64_t descriptorList(const std::vector<int>& list)
{
    uint64_t d = 0;
    for (size_t i = 0; i < list.size(); ++i)
        d |= uint64_t(list[i]) << (4 * i);
    return d;
}

// One tag and its data, of a random kind: mostly the vertex runs models
// send (ST and RGBAQ in either order, then XYZ2 or XYZF2), long enough now
// and then to outrun any batch of them; else any descriptors, register
// lists, A+D and now and then an image. NLOOP is sometimes 0, the tag
// sometimes sets PRIM, and now and then ends the packet (which ends a
// VU1 kick there).
void randomTag(Random& rnd, GifPacket& p)
{
    const bool pre = rnd.chance(30), eop = rnd.chance(2);
    const uint64_t prim = rnd.chance(80) ? rnd.range(0, 6) | (rnd.next() & 0x7F8) : rnd.next() & 0x7FF;
    const int kind = rnd.range(0, 9);
    if (kind < 5) {
        const int position = rnd.chance(50) ? GS_XYZ2 : GS_XYZF2;
        std::vector<int> list = rnd.chance(50) ? std::vector<int>{GS_ST, GS_RGBAQ, position}
                                               : std::vector<int>{GS_RGBAQ, GS_ST, position};
        const uint32_t nloop = rnd.chance(5) ? 0 : rnd.chance(15) ? rnd.range(40, 130) : rnd.range(1, 12);
        p.tag(nloop, eop, FLG_PACKED, 3, descriptorList(list), pre, prim);
        for (uint32_t i = 0; i < nloop; ++i)
            for (int d : list)
                packedQuadword(rnd, p, d);
        return;
    }
    const int nreg = rnd.range(1, 16);
    std::vector<int> list;
    for (int i = 0; i < nreg; ++i)
        list.push_back(rnd.chance(70) ? randomRegister(rnd) & 0xF : rnd.range(0, 15));
    const uint32_t nloop = rnd.chance(5) ? 0 : rnd.range(1, 6);
    if (kind < 8) {
        p.tag(nloop, eop, FLG_PACKED, nreg & 0xF, descriptorList(list), pre, prim);
        for (uint32_t i = 0; i < nloop; ++i)
            for (int d : list)
                packedQuadword(rnd, p, d);
    } else if (kind == 8) {
        p.tag(nloop, eop, FLG_REGLIST, nreg & 0xF, descriptorList(list));
        const size_t words = size_t(nloop) * nreg;
        for (size_t i = 0; i < words; ++i)
            p.words.push_back(registerValue(rnd, list[i % nreg]));
        if (words & 1)
            p.words.push_back(0);
    } else {
        p.tag(4, false, FLG_PACKED, 1, GS_AD)
            .ad(GS_BITBLTBUF, registerValue(rnd, GS_BITBLTBUF))
            .ad(GS_TRXPOS, registerValue(rnd, GS_TRXPOS))
            .ad(GS_TRXREG, trxreg(8, 8))
            .ad(GS_TRXDIR, 0);
        p.tag(16, false, FLG_IMAGE, 0, 0).bytes(patternBytes(256, rnd.next()));
    }
}

// The state every list starts from: a 64-pixel frame, its scissor, depth
// and fog.
void listStart(GifPacket& p)
{
    p.tag(6, false, FLG_PACKED, 1, GS_AD)
        .ad(GS_FRAME_1, uint64_t(1) << 16)
        .ad(GS_SCISSOR_1, uint64_t(63) << 16 | uint64_t(63) << 48)
        .ad(GS_ZBUF_1, 8)
        .ad(GS_TEST_1, 0x50000)
        .ad(GS_FOGCOL, 0x804020)
        .ad(GS_FOG, uint64_t(0x90) << 56);
}

GifPacket randomList(Random& rnd, int tags)
{
    GifPacket p;
    listStart(p);
    for (int i = 0; i < tags; ++i)
        randomTag(rnd, p);
    p.tag(0, true, FLG_PACKED, 1, GS_AD);
    return p;
}

// Strips of small triangles as models send them, each vertex a few pixels
// on from the last, zig-zagging between two rows, now and then one that does
// not draw (ADC); between them a few writes of the state they draw with.
GifPacket stripList(Random& rnd, int strips)
{
    static const int stateRegisters[] = {GS_TEX0_1, GS_TEX1_1, GS_CLAMP_1, GS_ALPHA_1, GS_TEST_1, GS_ZBUF_1,
                                         GS_XYOFFSET_1, GS_SCISSOR_1, GS_PABE, GS_FBA_1, GS_SCANMSK, GS_DTHE};
    GifPacket p;
    listStart(p);
    for (int i = 0; i < strips; ++i) {
        const int writes = rnd.range(0, 3);
        if (writes > 0) {
            p.tag(writes, false, FLG_PACKED, 1, GS_AD);
            for (int w = 0; w < writes; ++w) {
                const int reg = stateRegisters[rnd.range(0, 11)];
                p.ad(reg, registerValue(rnd, reg));
            }
        }
        const int position = rnd.chance(50) ? GS_XYZ2 : GS_XYZF2;
        const std::vector<int> list = rnd.chance(50) ? std::vector<int>{GS_ST, GS_RGBAQ, position}
                                                     : std::vector<int>{GS_RGBAQ, GS_ST, position};
        // Up to three runs' worth, so that a strip outlasts the runs it is latched in.
        const uint32_t nloop = rnd.chance(20) ? rnd.range(100, 160) : rnd.range(3, 40);
        p.tag(nloop, false, FLG_PACKED, 3, descriptorList(list), true, GS_TRISTRIP | (rnd.next() & 0x7F8));
        const int step = rnd.range(4, 48), height = rnd.range(8, 120);
        int x = rnd.range(0, 40 * 16), y = rnd.range(0, 60 * 16);
        for (uint32_t v = 0; v < nloop; ++v) {
            for (int d : list) {
                if (d != position) {
                    packedQuadword(rnd, p, d);
                    continue;
                }
                x = (x + rnd.range(step / 2, step)) % (80 * 16);
                const int vy = y + ((v & 1) ? height : 0) + rnd.range(-4, 4);
                const uint64_t hi = uint64_t(rnd.next()) | uint64_t(rnd.next() & 0x7FFF) << 32 |
                                    uint64_t(rnd.chance(8)) << 47 | uint64_t(rnd.next() & 0xFFFF) << 48;
                p.qword(uint64_t(x) | uint64_t(std::max(vy, 0)) << 32, hi);
            }
        }
    }
    p.tag(0, true, FLG_PACKED, 1, GS_AD);
    return p;
}

struct Outcome {
    std::vector<uint64_t> registers;
    std::vector<Kick> kicks;
    std::vector<uint8_t> memory;
};

// A reset GS that records its kicks (where `observed`), taking PACKED
// vertices through the per-descriptor writes when `general`.
void start(bool general, bool observed = true)
{
    gsReset();
    gsGifUseGeneralPath(general);
    gKicks.clear();
    gsSetPrimitiveObserver(observed ? recordKick : nullptr);
}

// What the lists left: the registers, the kicks seen and the memory once
// drawn; the GS is reset for the next run.
Outcome finish()
{
    gsGifUseGeneralPath(false);
    Outcome o;
    o.registers.assign(gsRegisters().r, gsRegisters().r + GS_NUM_REGISTERS);
    o.kicks = std::move(gKicks);
    gsFinishDrawing();
    o.memory.assign(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
    gsReset();
    return o;
}

// Two lists fed at once, PATH2's and PATH3's pieces taking turns, each
// path's tags resuming where its last piece stopped.
Outcome takeTwo(const GifPacket& second, const GifPacket& third, bool general, Random& cuts)
{
    start(general);
    int at2 = 0, at3 = 0;
    while (at2 < second.qwc() || at3 < third.qwc()) {
        int n = std::min(second.qwc() - at2, cuts.range(0, 40));
        gsGifTransfer(second.words.data() + 2 * at2, n, GIF_PATH2);
        at2 += n;
        n = std::min(third.qwc() - at3, cuts.range(0, 40));
        gsGifTransfer(third.words.data() + 2 * at3, n, GIF_PATH3);
        at3 += n;
    }
    gsGifEndOfList(GIF_PATH2);
    gsGifEndOfList(GIF_PATH3);
    return finish();
}

// The list through one path in pieces of at most `piece` quadwords (cut at
// random; 0 for the list in one piece), the runs of vertices latched whole
// or not.
Outcome take(const GifPacket& list, int path, bool general, Random& cuts, int piece, bool observed = true)
{
    start(general, observed);
    for (int at = 0; at < list.qwc();) {
        int n = piece == 0 ? list.qwc() : std::min(list.qwc() - at, cuts.range(1, piece));
        gsGifTransfer(list.words.data() + 2 * at, n, path);
        at += n;
    }
    gsGifEndOfList(path);
    return finish();
}

TEST(GsGifPaths, RandomListsLatchTheSameVerticesAsRegisterWrites)
{
    Random rnd{0x6A1F};
    size_t kicks = 0;
    for (int list = 0; list < 48; ++list) {
        const GifPacket packets = randomList(rnd, 60);
        // A VU1 kick hands its packet whole; the other paths take pieces.
        const int path = rnd.range(GIF_PATH1, GIF_PATH3);
        Random cuts{rnd.next()};
        const Outcome general = take(packets, path, true, cuts, 0);
        kicks += general.kicks.size();
        // Whole, then in pieces cut anywhere, small and large.
        for (int piece : {0, 1, 7, 200}) {
            if (path == GIF_PATH1 && piece != 0)
                break;
            const Outcome fast = take(packets, path, false, cuts, piece);
            SCOPED_TRACE(testing::Message() << "list " << list << ", pieces of up to " << piece << " quadwords");
            EXPECT_EQ(fast.registers, general.registers);
            ASSERT_EQ(fast.kicks.size(), general.kicks.size());
            for (size_t k = 0; k < fast.kicks.size(); ++k)
                ASSERT_TRUE(fast.kicks[k] == general.kicks[k]) << "kick " << k;
            ASSERT_TRUE(fast.memory == general.memory);
        }
    }
    EXPECT_GT(kicks, 48u * 100) << "the lists draw";
}

// The same with one drawing thread per band and pixels not drawn at all:
// the latched runs reach the queue and the observer alike.
TEST(GsGifPaths, RunsOfVerticesAgreeWithThreadsAndWithoutPixels)
{
    Random rnd{0x77};
    for (int threads : {1, 3}) {
        for (bool drawn : {true, false}) {
            gsSetDrawingThreads(threads);
            gsSetPixelsDrawn(drawn);
            const GifPacket packets = randomList(rnd, 80);
            Random cuts{rnd.next()};
            const Outcome general = take(packets, GIF_PATH2, true, cuts, 5);
            const Outcome fast = take(packets, GIF_PATH2, false, cuts, 0);
            SCOPED_TRACE(testing::Message() << threads << " threads, pixels drawn " << drawn);
            EXPECT_EQ(fast.registers, general.registers);
            EXPECT_TRUE(fast.kicks == general.kicks);
            EXPECT_TRUE(fast.memory == general.memory);
            gsSetPixelsDrawn(true);
            gsSetDrawingThreads(1);
        }
    }
}

// With nobody looking at each primitive, a strip's triangles latched in one
// run are drawn together: whatever the set-up (AVX2, SSE2, the reference),
// memory must come out as with every triangle kicked by register writes, and
// as many triangles drawn.
TEST(GsGifPaths, StripsDrawnTogetherDrawWhatTheirTrianglesDrawOneByOne)
{
    Random rnd{0x5791};
    uint64_t runs = 0;
    auto drawn = [] { return gsRasterStats().fastPrimitives + gsRasterStats().generalPrimitives; };
    for (int list = 0; list < 30; ++list) {
        const GifPacket packets = list % 3 == 0 ? randomList(rnd, 60) : stripList(rnd, 30);
        const int piece = list % 2 == 0 ? 0 : 37;
        const uint64_t seed = rnd.next();
        Random generalCuts{seed};
        uint64_t from = drawn();
        const Outcome general = take(packets, GIF_PATH2, true, generalCuts, piece, false);
        const uint64_t triangles = drawn() - from;
        struct Way {
            const char* name;
            bool together, sse, reference;
        };
        for (const Way& way : {Way{"one by one", false, false, false}, Way{"together", true, false, false},
                               Way{"together, SSE2", true, true, false}, Way{"together, reference set-up", true, false, true}}) {
            SCOPED_TRACE(testing::Message() << "list " << list << ", " << way.name);
            gsGifDrawStripsTogether(way.together);
            gsRasterForceSse(way.sse);
            gsRasterUseReferenceSetup(way.reference);
            Random cuts{seed};
            from = drawn();
            const uint64_t runsFrom = gsRasterStats().stripRuns;
            const Outcome o = take(packets, GIF_PATH2, false, cuts, piece, false);
            const uint64_t madeRuns = gsRasterStats().stripRuns - runsFrom;
            EXPECT_EQ(drawn() - from, triangles);
            if (way.together)
                runs += madeRuns;
            else
                EXPECT_EQ(madeRuns, 0u);
            EXPECT_EQ(o.registers, general.registers);
            EXPECT_TRUE(o.memory == general.memory);
        }
        gsGifDrawStripsTogether(true);
        gsRasterForceSse(false);
        gsRasterUseReferenceSetup(false);
    }
    EXPECT_GT(runs, 3u * 20 * 30) << "strips drawn together";
}

TEST(GsGifPaths, InterleavedPathsAgree)
{
    Random rnd{0x2323};
    for (int round = 0; round < 8; ++round) {
        const GifPacket second = randomList(rnd, 40), third = randomList(rnd, 40);
        const uint64_t seed = rnd.next();
        Random generalCuts{seed}, fastCuts{seed};
        const Outcome general = takeTwo(second, third, true, generalCuts);
        const Outcome fast = takeTwo(second, third, false, fastCuts);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(fast.registers, general.registers);
        EXPECT_TRUE(fast.kicks == general.kicks);
        EXPECT_TRUE(fast.memory == general.memory);
    }
}

// A strip far longer than any batch of latched vertices, whole and cut at
// every quadword count up to a few vertices: the kicks are those of the
// plain register writes.
TEST(GsGifPaths, LongStripCutAnywhere)
{
    Random rnd{3};
    GifPacket p;
    p.tag(2, false, FLG_PACKED, 1, GS_AD).ad(GS_FRAME_1, uint64_t(1) << 16).ad(GS_SCISSOR_1, uint64_t(63) << 16 | uint64_t(63) << 48);
    const uint32_t nloop = 300;
    p.tag(nloop, true, FLG_PACKED, 3, descriptorList({GS_ST, GS_RGBAQ, GS_XYZF2}), true, GS_TRISTRIP | 1 << 3);
    for (uint32_t i = 0; i < nloop; ++i)
        for (int d : {GS_ST, GS_RGBAQ, GS_XYZF2})
            packedQuadword(rnd, p, d);
    Random cuts{9};
    const Outcome general = take(p, GIF_PATH3, true, cuts, 1);
    ASSERT_GT(general.kicks.size(), 200u);
    for (int piece : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        const Outcome fast = take(p, GIF_PATH3, false, cuts, piece);
        EXPECT_TRUE(fast.kicks == general.kicks) << "pieces of up to " << piece;
        EXPECT_EQ(fast.registers, general.registers);
        EXPECT_TRUE(fast.memory == general.memory);
    }
}

} // namespace
