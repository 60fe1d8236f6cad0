// Drawing in screen bands on several threads: random scenes of every
// primitive kind and drawing mode, with transfers both ways, CLUT loads,
// textures read from drawn buffers and display read-backs in between, leave
// the same memory, CLUT buffer and read-backs with 1, 2, 3 and 8 threads, and
// with 4 when the writes come as GIF packets; with every primitive handed to
// the drawing threads, and with small batches kept on the kicking thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/gs/GsBands.h"
#include "host/gs/GsRaster.h"
#include "tests/host/gs/raster_random.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

enum OpKind { OP_WRITE, OP_PRIVILEGED, OP_READ_TRANSFER, OP_HASH_DISPLAY };
struct Op {
    OpKind kind;
    int reg;
    uint64_t value;
};
using Ops = std::vector<Op>;

// Frames of 128 x 256 pixels (four 64-row stripes), context 1 at page 0 with
// its depth at page 16, context 2 at page 32 with its depth at page 48,
// textures from page 64 and CLUTs at page 80.
constexpr uint32_t kFrame1 = 0, kDepth1 = 16, kFrame2 = 32, kDepth2 = 48, kTextures = 64, kCluts = 80;
constexpr uint32_t kWidth = 2;   // 64-pixel units
constexpr int kHeight = 256;

struct SceneMaker {
    Random& rnd;
    Ops ops;

    void reg(int r, uint64_t v) { ops.push_back({OP_WRITE, r, v}); }

    uint64_t scissor()
    {
        int pick = rnd.range(0, 9);
        if (pick < 5)
            return scissorReg(0, 127, 0, kHeight - 1);
        if (pick < 8)
            return scissorReg(rnd.range(0, 60), rnd.range(60, 127), rnd.range(0, 120), rnd.range(120, kHeight - 1));
        // Past the buffer's width: pixels reach other rows' pages.
        return scissorReg(0, rnd.range(128, 300), 0, kHeight - 1);
    }

    void buffers(int ctx)
    {
        const int fpsms[] = {GS_PSMCT32, GS_PSMCT32, GS_PSMCT24, GS_PSMCT16, GS_PSMCT16S};
        const int zpsms[] = {GS_PSMZ32, GS_PSMZ24, GS_PSMZ16, GS_PSMZ16S};
        uint32_t frame = ctx == 0 ? kFrame1 : kFrame2, depth = ctx == 0 ? kDepth1 : kDepth2;
        // Now and then the depth buffer is the other context's frame.
        if (rnd.chance(8))
            depth = ctx == 0 ? kFrame2 : kFrame1;
        reg(GS_FRAME_1 + ctx, frameReg(frame, kWidth, fpsms[rnd.range(0, 4)], rnd.chance(20) ? rnd.next() : 0));
        reg(GS_ZBUF_1 + ctx, zbufReg(depth, zpsms[rnd.range(0, 3)], rnd.chance(30)));
        reg(GS_SCISSOR_1 + ctx, scissor());
        reg(GS_XYOFFSET_1 + ctx, uint64_t(1024 + rnd.range(0, 16)) << 4 | uint64_t(1024 + rnd.range(0, 16)) << 36);
    }

    // A texture anywhere: its own area, a CLUT page, a frame or a depth
    // buffer being drawn; a CLUT loaded from the CLUT page or a frame.
    void texture(int ctx)
    {
        const uint32_t places[] = {kTextures, kTextures, kTextures, kCluts, kFrame1, kDepth1, kFrame2};
        const int psms[] = {GS_PSMCT32, GS_PSMCT24, GS_PSMCT16, GS_PSMT8, GS_PSMT4, GS_PSMT8H};
        uint32_t tbp = places[rnd.range(0, 6)] * 32;
        uint32_t cbp = (rnd.chance(70) ? kCluts : kFrame1) * 32 + uint32_t(rnd.range(0, 3)) * 4;
        reg(GS_TEXCLUT, uint64_t(rnd.range(1, 2)) | uint64_t(rnd.range(0, 3)) << 6 | uint64_t(rnd.range(0, 8)) << 12);
        reg(GS_TEX0_1 + ctx, tex0Reg(tbp, kWidth, psms[rnd.range(0, 5)], rnd.range(3, 7), rnd.range(3, 8), rnd.chance(70),
                                     rnd.range(0, 3), cbp, rnd.chance(50) ? GS_PSMCT32 : GS_PSMCT16, rnd.chance(20),
                                     rnd.range(0, 15), rnd.range(0, 5)));
        bool linear = rnd.chance(50);
        reg(GS_TEX1_1 + ctx, tex1Reg(linear, linear ? 1 : 0));
        auto region = [&] { return rnd.range(0, 127); };
        reg(GS_CLAMP_1 + ctx, clampReg(rnd.range(0, 3), rnd.range(0, 3), region(), region(), region(), region()));
    }

    void modes(int ctx)
    {
        reg(GS_ALPHA_1 + ctx, alphaReg(rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 3), rnd.range(0, 255)));
        bool ate = rnd.chance(30);
        reg(GS_TEST_1 + ctx, testReg(ate, rnd.range(0, 7), rnd.range(0, 255), rnd.range(0, 3), rnd.chance(15),
                                     rnd.range(0, 1), rnd.chance(80), rnd.chance(80) ? rnd.range(1, 3) : 0));
        reg(GS_FBA_1 + ctx, rnd.chance(20));
        reg(GS_COLCLAMP, rnd.chance(70));
        reg(GS_PABE, rnd.chance(20));
        reg(GS_DTHE, rnd.chance(30));
        reg(GS_DIMX, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
        reg(GS_FOGCOL, rnd.next() & 0xFFFFFF);
        reg(GS_TEXA, texaReg(rnd.range(0, 255), rnd.chance(50), rnd.range(0, 255)));
        reg(GS_SCANMSK, rnd.chance(10) ? rnd.range(2, 3) : 0);
    }

    void primitive()
    {
        int type = rnd.range(0, 6);
        uint64_t attr = (rnd.chance(60) ? IIP : 0) | (rnd.chance(60) ? TME : 0) | (rnd.chance(15) ? FGE : 0) |
                        (rnd.chance(40) ? ABE : 0) | (rnd.chance(40) ? FST : 0) | (rnd.chance(40) ? CTXT2 : 0);
        reg(GS_PRIM, uint64_t(type) | attr);
        int count = type == GS_POINT ? rnd.range(1, 3) : rnd.range(2, 7);
        // Mostly small primitives, some across the whole frame.
        bool big = rnd.chance(15);
        int cx = rnd.range(-10, 140), cy = rnd.range(-10, kHeight + 10);
        for (int k = 0; k < count; ++k) {
            float q = rnd.real(0.25f, 2.0f);
            reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(q) << 32);
            reg(GS_ST, floatBits(rnd.real(-2.0f, 2.0f) * q) | floatBits(rnd.real(-2.0f, 2.0f) * q) << 32);
            reg(GS_UV, uint64_t(rnd.range(0, 0x3FFF)) | uint64_t(rnd.range(0, 0x3FFF)) << 16);
            reg(GS_FOG, uint64_t(rnd.range(0, 255)) << 56);
            int spread = big ? 300 : 24;
            int x = cx + rnd.range(-spread, spread), y = cy + rnd.range(-spread, spread);
            uint64_t fx = uint64_t(((1024 + x) << 4) + rnd.range(0, 15)) & 0xFFFF;
            uint64_t fy = uint64_t(((1024 + y) << 4) + rnd.range(0, 15)) & 0xFFFF;
            uint32_t z = rnd.chance(10) ? rnd.next() : rnd.next() >> rnd.range(8, 20);
            reg(rnd.chance(5) ? GS_XYZ3 : GS_XYZ2, fx | fy << 16 | uint64_t(z) << 32);
        }
    }

    void transfer()
    {
        int pick = rnd.range(0, 2);
        const uint32_t places[] = {kFrame1, kFrame2, kTextures, kCluts};
        const int psms[] = {GS_PSMCT32, GS_PSMCT16, GS_PSMT8, GS_PSMCT24};
        uint32_t bp = places[rnd.range(0, 3)] * 32;
        int psm = psms[rnd.range(0, 3)];
        uint32_t w = uint32_t(rnd.range(1, 24)), h = uint32_t(rnd.range(1, 24));
        uint32_t x = uint32_t(rnd.range(0, 100)), y = uint32_t(rnd.range(0, 200));
        uint32_t sx = uint32_t(rnd.range(0, 100)), sy = uint32_t(rnd.range(0, 200));
        uint64_t self = bp | uint64_t(kWidth) << 16 | uint64_t(psm) << 24;
        uint64_t frame = kFrame1 * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMCT32) << 24;
        reg(GS_TRXREG, w | uint64_t(h) << 32);
        if (pick == 0) {   // host to local
            reg(GS_BITBLTBUF, self << 32);
            reg(GS_TRXPOS, uint64_t(x) << 32 | uint64_t(y) << 48);
            reg(GS_TRXDIR, 0);
            size_t words = (size_t(w) * h * gsBitsPerPixel(psm) / 8 + 7) / 8;
            for (size_t i = 0; i < words; ++i)
                reg(GS_HWREG, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
        } else if (pick == 1) {   // local to host
            reg(GS_BITBLTBUF, self);
            reg(GS_TRXPOS, x | uint64_t(y) << 16);
            reg(GS_TRXDIR, 1);
            ops.push_back({OP_READ_TRANSFER, 0, (uint64_t(w) * h * 4 + 15) / 16});
        } else {   // a frame copied elsewhere
            reg(GS_BITBLTBUF, frame | self << 32);
            reg(GS_TRXPOS, sx | uint64_t(sy) << 16 | uint64_t(x) << 32 | uint64_t(y) << 48);
            reg(GS_TRXDIR, 2);
        }
    }

    void display()
    {
        uint32_t frame = rnd.chance(50) ? kFrame1 : kFrame2;
        ops.push_back({OP_PRIVILEGED, GS_PMODE, 1});
        ops.push_back({OP_PRIVILEGED, GS_DISPFB1, frame | uint64_t(kWidth) << 9 | uint64_t(rnd.chance(50) ? GS_PSMCT32 : GS_PSMCT16) << 15});
        ops.push_back({OP_PRIVILEGED, GS_DISPLAY1, uint64_t(127) << 32 | uint64_t(kHeight - 1) << 44});
        ops.push_back({OP_HASH_DISPLAY, 0, 0});
    }

    Ops make()
    {
        reg(GS_PRMODECONT, 1);
        for (int ctx = 0; ctx < 2; ++ctx) {
            buffers(ctx);
            texture(ctx);
            modes(ctx);
        }
        for (int i = 0; i < 220; ++i) {
            int pick = rnd.range(0, 99);
            int ctx = rnd.range(0, 1);
            if (pick < 70)
                primitive();
            else if (pick < 77)
                texture(ctx);
            else if (pick < 83)
                modes(ctx);
            else if (pick < 87)
                buffers(ctx);
            else if (pick < 93)
                transfer();
            else if (pick < 96)
                display();
            else
                reg(rnd.chance(50) ? GS_FINISH : GS_SIGNAL, rnd.next());
        }
        return ops;
    }
};

struct Outcome {
    std::vector<uint8_t> memory;
    std::vector<uint16_t> clut;
    std::vector<uint64_t> readBack;
};

// Register writes as A+D packets on PATH3, the way the game's lists reach
// the GS, gathered until the next operation that is not a write.
struct GifSender {
    std::vector<uint64_t> packet;

    void add(int reg, uint64_t value)
    {
        packet.push_back(value);
        packet.push_back(uint64_t(reg));
        if (packet.size() == 2 * 4096)
            send();   // NLOOP has 15 bits
    }
    void send()
    {
        if (packet.empty())
            return;
        uint64_t nloop = packet.size() / 2;
        std::vector<uint64_t> qwords = {nloop | uint64_t(1) << 15 | uint64_t(1) << 60, GS_AD};
        qwords.insert(qwords.end(), packet.begin(), packet.end());
        gsGifTransfer(qwords.data(), static_cast<int>(qwords.size() / 2), GIF_PATH3);
        gsGifEndOfList(GIF_PATH3);
        packet.clear();
    }
};

void feedOps(const Ops& ops, bool throughGif, Outcome& out)
{
    GifSender gif;
    for (const Op& op : ops) {
        if (op.kind != OP_WRITE)
            gif.send();
        switch (op.kind) {
        case OP_WRITE:
            if (throughGif)
                gif.add(op.reg, op.value);
            else
                gsWriteRegister(op.reg, op.value);
            break;
        case OP_PRIVILEGED:
            gsWritePrivileged(op.reg, op.value);
            break;
        case OP_READ_TRANSFER: {
            std::vector<uint64_t> data(size_t(op.value) * 2 + 2);
            int given = gsReadTransferData(data.data(), static_cast<int>(op.value) + 1);
            out.readBack.push_back(uint64_t(given));
            out.readBack.insert(out.readBack.end(), data.begin(), data.end());
            break;
        }
        case OP_HASH_DISPLAY:
            out.readBack.push_back(gsHashDisplay());
            break;
        }
    }
    gif.send();
}

// Starts the GS with `memory`, lets `feed` send it what it draws, and
// collects what it left.
template <typename Feed>
Outcome runFed(const std::vector<uint8_t>& memory, int threads, int sharedBatch, GsBandsStats* stats, Feed feed)
{
    gsSetDrawingThreads(threads);
    gsBandsSetSharedBatch(sharedBatch);
    gsReset();
    std::memcpy(gsLocalMemory(), memory.data(), memory.size());
    Outcome out;
    feed(out);
    gsFinishDrawing();
    out.memory.assign(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
    out.clut.assign(gsClutBuffer(), gsClutBuffer() + 512);
    if (stats)
        *stats = gsBandsStats();
    gsSetDrawingThreads(1);
    gsBandsSetSharedBatch(GS_BANDS_SHARED_BATCH);
    return out;
}

Outcome run(const Ops& ops, const std::vector<uint8_t>& memory, int threads, bool throughGif = false,
            int sharedBatch = 1, GsBandsStats* stats = nullptr)
{
    return runFed(memory, threads, sharedBatch, stats, [&](Outcome& out) { feedOps(ops, throughGif, out); });
}
void expectSame(const Outcome& many, const Outcome& one, const std::string& what)
{
    size_t firstDiff = 0;
    while (firstDiff < many.memory.size() && many.memory[firstDiff] == one.memory[firstDiff])
        ++firstDiff;
    ASSERT_EQ(firstDiff, many.memory.size()) << what << ": first difference at byte " << firstDiff;
    EXPECT_EQ(many.clut, one.clut) << what;
    EXPECT_EQ(many.readBack, one.readBack) << what;
}

class RasterBands : public ::testing::Test {
protected:
    void TearDown() override
    {
        gsSetDrawingThreads(1);
        gsBandsSetSharedBatch(GS_BANDS_SHARED_BATCH);
    }
};

} // namespace

TEST_F(RasterBands, EveryThreadCountDrawsTheSameMemory)
{
    EXPECT_EQ(gsDrawingThreads(), 1);   // tests draw on one thread unless they ask
    Random rnd{20261216};
    uint64_t drawnAlone = 0, drawnByKicker = 0, partsQueued = 0, partsHelped = 0;
    auto drawnSoFar = [] { return gsRasterStats().fastPrimitives + gsRasterStats().generalPrimitives; };
    for (int sceneIndex = 0; sceneIndex < 24; ++sceneIndex) {
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        Ops ops = SceneMaker{rnd, {}}.make();
        uint64_t before = drawnSoFar();
        Outcome one = run(ops, memory, 1);
        drawnAlone += drawnSoFar() - before;
        ASSERT_NE(one.memory, memory) << "scene " << sceneIndex << " drew nothing";
        // The last run sends the writes as GIF packets.
        for (int threads : {2, 3, 8, 4}) {
            before = drawnSoFar();
            GsBandsStats stats;
            Outcome many = run(ops, memory, threads, threads == 4, 1, &stats);
            if (threads == 8) {
                // Less the stripes it drew while it waited for the drawing threads.
                drawnByKicker += drawnSoFar() - before - stats.helpedParts;
                partsQueued += stats.queuedParts;
                partsHelped += stats.helpedParts;
            }
            expectSame(many, one, "scene " + std::to_string(sceneIndex) + ", " + std::to_string(threads) + " threads");
        }
        // Batches of fewer than 2, 16 and the usual number of primitives
        // drawn by the kicking thread, the others by the drawing threads.
        for (int sharedBatch : {2, 16, GS_BANDS_SHARED_BATCH})
            expectSame(run(ops, memory, 4, false, sharedBatch), one,
                       "scene " + std::to_string(sceneIndex) + ", batches handed over from " +
                           std::to_string(sharedBatch) + " primitives");
    }
    // The counts are the kicking thread's: with workers most primitives must
    // have been queued for them, the rest (textures in drawn buffers) drawn
    // alone; and the drawing threads, not only the waiting kicking thread,
    // must have drawn some of what was queued.
    EXPECT_LT(drawnByKicker * 2, drawnAlone);
    EXPECT_GT(drawnByKicker, 0u);
    EXPECT_LT(partsHelped, partsQueued);
}

// Whether two buffers' stripes cross is found by walking both in address
// order; it must answer as comparing every stripe of one with every stripe
// of the other does. Buffers with bases a few pages apart, of one or several
// pages a row, 32- and 16-bit page heights and stripes of 8 to 64 rows, so
// that stripes meet every way: one page row holding two stripes, stripes
// reaching over a neighbour's rows, the same base with another layout.
TEST(RasterBandsStripes, CrossingStripesFoundAsEveryPairSays)
{
    auto everyPair = [](const GsBandBuffer& a, const GsBandBuffer& b) {
        if (a.sameLayout(b))
            return false;
        for (int s = a.stripeLo; s <= a.stripeHi; ++s)
            for (int t = b.stripeLo; t <= b.stripeHi; ++t)
                if (t != s && a.stripe(s).overlaps(b.stripe(t)))
                    return true;
        return false;
    };
    Random rnd{20261223};
    auto buffer = [&](int stripeShift) {
        GsBandBuffer b;
        b.base = uint64_t(rnd.range(0, 12)) * GS_PAGE_BYTES;
        b.rowBytes = uint64_t(rnd.range(1, 4)) * GS_PAGE_BYTES;
        b.pageShift = rnd.range(5, 6);
        b.psm = rnd.chance(50) ? GS_PSMCT16 : GS_PSMCT16S;
        b.stripeShift = stripeShift;
        b.stripeLo = rnd.range(0, 20);
        b.stripeHi = b.stripeLo + rnd.range(0, 20);
        return b;
    };
    int crossing = 0, apart = 0;
    for (int i = 0; i < 40000; ++i) {
        int shift = rnd.range(3, 6);
        GsBandBuffer a = buffer(shift), b = buffer(rnd.chance(80) ? shift : rnd.range(3, 6));
        // Now and then the same buffer, or the same pages in another layout.
        if (rnd.chance(10)) {
            b.base = a.base;
            b.rowBytes = a.rowBytes;
            b.pageShift = rnd.chance(50) ? a.pageShift : b.pageShift;
        }
        bool expected = everyPair(a, b);
        ASSERT_EQ(gsBandsCrossStripes(a, b), expected)
            << "case " << i << ": a at " << a.base << " rows of " << a.rowBytes << " pages of " << (1 << a.pageShift)
            << " rows, stripes of " << (1 << a.stripeShift) << " " << a.stripeLo << "-" << a.stripeHi << "; b at "
            << b.base << " rows of " << b.rowBytes << " pages of " << (1 << b.pageShift) << " rows, stripes of "
            << (1 << b.stripeShift) << " " << b.stripeLo << "-" << b.stripeHi;
        ++(expected ? crossing : apart);
    }
    // Both answers must be common for the comparison to mean anything.
    EXPECT_GT(crossing, 4000);
    EXPECT_GT(apart, 4000);
}

// Sprites of one colour per 16 rows, queued on four threads, then read back
// through a local-to-host transfer with no other wait in between.
TEST_F(RasterBands, TransferAfterQueuedPrimitivesSeesTheirPixels)
{
    gsSetDrawingThreads(4);
    gsBandsSetSharedBatch(1);
    gsReset();
    Scene s;
    s.reg(GS_FRAME_1, frameReg(kFrame1, kWidth, GS_PSMCT32));
    s.reg(GS_SCISSOR_1, scissorReg(0, 127, 0, kHeight - 1));
    s.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, false, 1));
    auto colourOf = [](int band) { return rgba(band * 13, 255 - band * 7, band * 3, 0x80); };
    for (int band = 0; band < kHeight / 16; ++band) {
        // A triangle pair, not a sprite, so that the pixel pipeline draws it.
        s.prim(GS_TRIANGLE);
        s.vertex(0, band * 16, colourOf(band));
        s.vertex(128, band * 16, colourOf(band));
        s.vertex(0, band * 16 + 16, colourOf(band));
        s.prim(GS_SPRITE);
        s.vertex(0, band * 16, colourOf(band));
        s.vertex(128, band * 16 + 16, colourOf(band));
    }
    s.reg(GS_BITBLTBUF, kFrame1 * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMCT32) << 24);
    s.reg(GS_TRXPOS, 0);
    s.reg(GS_TRXREG, 128 | uint64_t(kHeight) << 32);
    s.reg(GS_TRXDIR, 1);
    std::vector<uint32_t> pixels(128 * kHeight);
    ASSERT_EQ(gsReadTransferData(pixels.data(), 128 * kHeight / 4), 128 * kHeight / 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(pixels[y * 128 + x], colourOf(y / 16)) << "pixel " << x << ", " << y;
}

// A frame longer than the queue: more primitives than its ring of commands
// and more state changes than its ring of register copies, small triangles
// spread over a 448-row frame with a 16-bit depth buffer now and then and
// textures read from a page beside it. Every thread count and batch size
// leaves the memory one thread does; with every primitive handed over, the
// rings coming round wait only for the oldest primitives, never for the
// whole queue: the one drain is the last one's.
TEST_F(RasterBands, FrameLongerThanTheQueueDrawsTheSameMemory)
{
    constexpr uint32_t kFrame = 0, kDepth = 112, kDepth16 = 224, kTexture = 280;
    constexpr int kRows = 448;
    Random rnd{20261217};
    Ops ops;
    auto reg = [&](int r, uint64_t v) { ops.push_back({OP_WRITE, r, v}); };
    reg(GS_PRMODECONT, 1);
    reg(GS_SCISSOR_1, scissorReg(0, 511, 0, kRows - 1));
    reg(GS_XYOFFSET_1, uint64_t(1024) << 4 | uint64_t(1024) << 36);
    reg(GS_TEX0_1, tex0Reg(kTexture * 32, 1, GS_PSMCT32, 6, 6, true, 0));
    reg(GS_TEX1_1, tex1Reg(true, 1));
    for (int i = 0; i < 80000; ++i) {
        if (i % 30 == 0) {   // a new state: 2667 of them
            bool depth16 = rnd.chance(10);
            reg(GS_FRAME_1, frameReg(kFrame, 8, GS_PSMCT32));
            reg(GS_ZBUF_1, zbufReg(depth16 ? kDepth16 : kDepth, depth16 ? GS_PSMZ16 : GS_PSMZ24, false));
            reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, rnd.range(1, 3)));
            reg(GS_ALPHA_1, alphaReg(0, 1, 0, 1));
            reg(GS_PRIM, uint64_t(GS_TRIANGLE) | IIP | (rnd.chance(50) ? TME : 0) | ABE);
        }
        int cx = rnd.range(0, 511), cy = rnd.range(0, kRows - 1);
        for (int k = 0; k < 3; ++k) {
            reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(1.0f) << 32);
            reg(GS_ST, floatBits(rnd.real(0.0f, 1.0f)) | floatBits(rnd.real(0.0f, 1.0f)) << 32);
            uint64_t fx = uint64_t(((1024 + cx + rnd.range(-12, 12)) << 4) + rnd.range(0, 15)) & 0xFFFF;
            uint64_t fy = uint64_t(((1024 + cy + rnd.range(-12, 12)) << 4) + rnd.range(0, 15)) & 0xFFFF;
            reg(GS_XYZ2, fx | fy << 16 | uint64_t(rnd.next() >> 8) << 32);
        }
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 288 * 8192);
    Outcome one = run(ops, memory, 1);
    ASSERT_NE(one.memory, memory);
    for (int threads : {2, 4})
        for (int sharedBatch : {1, GS_BANDS_SHARED_BATCH}) {
            std::string what = std::to_string(threads) + " threads, batches handed over from " + std::to_string(sharedBatch);
            GsBandsStats stats;
            expectSame(run(ops, memory, threads, false, sharedBatch, &stats), one, what);
            if (sharedBatch == 1) {
                EXPECT_EQ(stats.shared, 1u) << what << ": waits for the rings " << stats.rings;
            }
        }
}

namespace {

// Textured triangles over the whole of the 128 x 256 frame at kFrame1, with
// an indexed texture at kTextures: what the CLUT and transfer cases queue.
struct QueuedDrawing {
    Random& rnd;
    Ops& ops;

    void reg(int r, uint64_t v) { ops.push_back({OP_WRITE, r, v}); }

    void start()
    {
        reg(GS_PRMODECONT, 1);
        reg(GS_FRAME_1, frameReg(kFrame1, kWidth, GS_PSMCT32));
        reg(GS_ZBUF_1, zbufReg(kDepth1, GS_PSMZ32, false));
        reg(GS_SCISSOR_1, scissorReg(0, 127, 0, kHeight - 1));
        reg(GS_XYOFFSET_1, uint64_t(1024) << 4 | uint64_t(1024) << 36);
        reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
        reg(GS_ALPHA_1, alphaReg(0, 1, 0, 1));
        reg(GS_TEX1_1, tex1Reg(false, 0));
        reg(GS_TEXA, texaReg(0x20, true, 0xA0));
    }

    // One sprite over pixels x0..x1 - 1, y0..y1 - 1, textured from its
    // texture's top-left corner.
    void sprite(int x0, int y0, int x1, int y1)
    {
        reg(GS_PRIM, uint64_t(GS_SPRITE) | TME | FST);
        for (int corner = 0; corner < 2; ++corner) {
            reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(1.0f) << 32);
            reg(GS_UV, uint64_t(corner * (x1 - x0) * 16) | uint64_t(corner * (y1 - y0) * 16) << 16);
            uint64_t fx = uint64_t((1024 + (corner ? x1 : x0)) << 4) & 0xFFFF;
            uint64_t fy = uint64_t((1024 + (corner ? y1 : y0)) << 4) & 0xFFFF;
            reg(GS_XYZ2, fx | fy << 16 | uint64_t(rnd.next() >> 8) << 32);
        }
    }

    // Triangles textured through UV, some of them over the top rows, where
    // the CLUTs and transfers below reach into the frame.
    void triangles(int count)
    {
        reg(GS_PRIM, uint64_t(GS_TRIANGLE) | IIP | TME | FST | (rnd.chance(50) ? ABE : 0));
        for (int i = 0; i < count; ++i) {
            int cx = rnd.range(0, 127), cy = rnd.chance(30) ? rnd.range(0, 40) : rnd.range(0, kHeight - 1);
            for (int k = 0; k < 3; ++k) {
                reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(1.0f) << 32);
                reg(GS_UV, uint64_t(rnd.range(0, 127 * 16)) | uint64_t(rnd.range(0, 127 * 16)) << 16);
                uint64_t fx = uint64_t(((1024 + cx + rnd.range(-40, 40)) << 4) + rnd.range(0, 15)) & 0xFFFF;
                uint64_t fy = uint64_t(((1024 + cy + rnd.range(-40, 40)) << 4) + rnd.range(0, 15)) & 0xFFFF;
                reg(GS_XYZ2, fx | fy << 16 | uint64_t(rnd.next() >> 8) << 32);
            }
        }
    }
};

// Runs the scene on one thread and on 2, 3, 4 and 8, with every primitive
// handed over and in the usual batches; the memory, CLUT buffer and read-backs
// must match. Returns the waits of the 4-thread run with every primitive
// handed over.
GsBandsStats expectEveryThreadCountSame(const Ops& ops, const std::vector<uint8_t>& memory, const std::string& what)
{
    Outcome one = run(ops, memory, 1);
    EXPECT_NE(one.memory, memory) << what << " drew nothing";
    GsBandsStats waits;
    for (int threads : {2, 3, 4, 8})
        for (int sharedBatch : {1, GS_BANDS_SHARED_BATCH}) {
            GsBandsStats stats;
            expectSame(run(ops, memory, threads, false, sharedBatch, &stats), one,
                       what + ", " + std::to_string(threads) + " threads, batches from " +
                           std::to_string(sharedBatch));
            if (threads == 4 && sharedBatch == 1)
                waits = stats;
        }
    return waits;
}

// Memory waits of a scene: some where queued drawing meets what it reads or
// writes, none where it meets nothing (`whyNone` says what waited for nothing).
void expectMemoryWaitsIf(bool meets, uint64_t waits, const char* what, const char* whyNone)
{
    if (meets)
        EXPECT_GT(waits, 0u) << what;
    else
        EXPECT_EQ(waits, 0u) << what << ": " << whyNone;
}

} // namespace

// CLUT loads between queued primitives that draw with the CLUT before them:
// each primitive must draw with the CLUT of its kick, whatever the drawing
// threads have reached. A load from memory no queued primitive draws into
// is made at once; one from the frame they draw waits in the queue behind
// them, sees their pixels there, and so does every load after it, back to
// back or with primitives between, until the live buffer has caught up.
TEST_F(RasterBands, ClutLoadsBetweenQueuedPrimitives)
{
    struct Case {
        const char* what;
        int psm;        // of the texture
        int cpsm;
        bool csm2;
        bool fromFrame; // loaded from the frame being drawn, or from the CLUT page
        int fewestTriangles = 2;   // between two loads: 0 puts loads back to back
    };
    const Case cases[] = {
        {"8-bit, 32-bit CLUT, CSM1", GS_PSMT8, GS_PSMCT32, false, false},
        {"8-bit, 16-bit CLUT, CSM1", GS_PSMT8, GS_PSMCT16, false, false},
        {"4-bit, 32-bit CLUT, CSM1", GS_PSMT4, GS_PSMCT32, false, false},
        {"4-bit, 16-bit CLUT, CSM1", GS_PSMT4, GS_PSMCT16, false, false},
        {"8-bit, 16-bit CLUT, CSM2", GS_PSMT8, GS_PSMCT16, true, false},
        {"4-bit, 32-bit CLUT, CSM2", GS_PSMT4, GS_PSMCT32, true, false},
        {"8-bit, 32-bit CLUT from the frame", GS_PSMT8, GS_PSMCT32, false, true},
        {"4-bit, 16-bit CLUT from the frame", GS_PSMT4, GS_PSMCT16, false, true},
        {"8-bit, 16-bit CLUT from the frame, CSM2", GS_PSMT8, GS_PSMCT16, true, true},
        {"4-bit, 32-bit CLUT from the frame, loads back to back", GS_PSMT4, GS_PSMCT32, false, true, 0},
        {"8-bit, 16-bit CLUT, CSM2, loads back to back", GS_PSMT8, GS_PSMCT16, true, false, 0},
        {"4-bit, 16-bit CLUT from the frame, CSM2, loads back to back", GS_PSMT4, GS_PSMCT16, true, true, 0},
    };
    Random rnd{20261218};
    for (const Case& c : cases) {
        Ops ops;
        QueuedDrawing d{rnd, ops};
        d.start();
        for (int load = 0; load < 40; ++load) {
            // Every CLD mode, with two CBPs in turn so that the compare
            // modes load now and then, and CSA moving 4-bit CLUTs about.
            uint32_t page = c.fromFrame ? kFrame1 : kCluts;
            uint32_t cbp = page * 32 + uint32_t(load % 2) * 4 + uint32_t(rnd.range(0, 1)) * 8;
            if (c.csm2)
                d.reg(GS_TEXCLUT, uint64_t(kWidth) | uint64_t(rnd.range(0, 3)) << 6 | uint64_t(rnd.range(0, 20)) << 12);
            int cld = 1 + load % 5;
            int csa = c.psm == GS_PSMT4 ? rnd.range(0, 31) : rnd.range(0, 1) * 16;
            d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, c.psm, 7, 7, true, 0, cbp, c.cpsm, c.csm2, csa, cld));
            // Back to back: a load more often than not follows the last at once.
            d.triangles(c.fewestTriangles == 0 && rnd.chance(60) ? 0 : rnd.range(std::max(c.fewestTriangles, 1), 12));
        }
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        GsBandsStats stats = expectEveryThreadCountSame(ops, memory, c.what);
        expectMemoryWaitsIf(c.fromFrame, stats.queuedCluts, c.what, "loads from memory nothing queued draws were queued");
        EXPECT_EQ(stats.memory, 0u) << c.what << ": a load waited in place of being queued";
    }
}

// Image transfers between queued primitives: into the texture they read,
// into the frame they draw, or elsewhere; copies from the frame, or between
// other pages; read-backs. Only a transfer whose memory queued primitives
// touch waits for them, or (data from the host) is queued behind them.
TEST_F(RasterBands, TransfersBetweenQueuedPrimitives)
{
    enum Kind { TO_LOCAL, LOCAL_TO_LOCAL, TO_HOST };
    struct Case {
        const char* what;
        Kind kind;
        uint32_t source, destination;   // pages
        int psm;
        bool waits;
    };
    constexpr uint32_t kElsewhere = 88;
    const Case cases[] = {
        {"into the texture queued primitives read", TO_LOCAL, 0, kTextures, GS_PSMT8, true},
        {"into the frame queued primitives draw", TO_LOCAL, 0, kFrame1, GS_PSMCT32, true},
        {"into the depth buffer queued primitives test", TO_LOCAL, 0, kDepth1, GS_PSMZ32, true},
        {"into memory nothing queued touches", TO_LOCAL, 0, kElsewhere, GS_PSMCT16, false},
        {"the frame copied elsewhere", LOCAL_TO_LOCAL, kFrame1, kElsewhere, GS_PSMCT32, true},
        {"a copy into the texture", LOCAL_TO_LOCAL, kElsewhere, kTextures, GS_PSMCT32, true},
        {"a copy between untouched pages", LOCAL_TO_LOCAL, kElsewhere, kElsewhere + 2, GS_PSMCT32, false},
        {"the frame read back", TO_HOST, kFrame1, 0, GS_PSMCT32, true},
        {"the texture read back", TO_HOST, kTextures, 0, GS_PSMT8, false},
    };
    Random rnd{20261219};
    for (const Case& c : cases) {
        Ops ops;
        QueuedDrawing d{rnd, ops};
        d.start();
        d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMT8, 7, 6, true, 0, kCluts * 32, GS_PSMCT32, 0, 0, 1));
        for (int i = 0; i < 12; ++i) {
            d.triangles(rnd.range(4, 16));
            uint32_t w = uint32_t(rnd.range(8, 64)), h = uint32_t(rnd.range(4, 40));
            uint32_t x = uint32_t(rnd.range(0, 63)), y = uint32_t(rnd.range(0, 40));
            uint64_t source = c.source * 32 | uint64_t(kWidth) << 16 | uint64_t(c.psm) << 24;
            uint64_t destination = c.destination * 32 | uint64_t(kWidth) << 16 | uint64_t(c.psm) << 24;
            d.reg(GS_TRXREG, w | uint64_t(h) << 32);
            if (c.kind == TO_LOCAL) {
                d.reg(GS_BITBLTBUF, destination << 32);
                d.reg(GS_TRXPOS, uint64_t(x) << 32 | uint64_t(y) << 48);
                d.reg(GS_TRXDIR, 0);
                // Queued primitives kicked while the transfer is open, too.
                size_t words = (size_t(w) * h * gsBitsPerPixel(c.psm) / 8 + 7) / 8;
                for (size_t k = 0; k < words; ++k) {
                    if (k == words / 2)
                        d.triangles(3);
                    d.reg(GS_HWREG, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
                }
            } else if (c.kind == LOCAL_TO_LOCAL) {
                d.reg(GS_BITBLTBUF, source | destination << 32);
                d.reg(GS_TRXPOS, x | uint64_t(y) << 16 | uint64_t(rnd.range(0, 63)) << 32 | uint64_t(y) << 48);
                d.reg(GS_TRXDIR, 2);
            } else {
                d.reg(GS_BITBLTBUF, source);
                d.reg(GS_TRXPOS, x | uint64_t(y) << 16);
                d.reg(GS_TRXDIR, 1);
                ops.push_back({OP_READ_TRANSFER, 0, (uint64_t(w) * h * 4 + 15) / 16});
            }
        }
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        GsBandsStats stats = expectEveryThreadCountSame(ops, memory, c.what);
        expectMemoryWaitsIf(c.waits, stats.memory + stats.queuedWrites, c.what,
                            "a transfer nothing queued touches waited or was queued");
        if (c.kind != TO_LOCAL) {
            EXPECT_EQ(stats.queuedWrites, 0u) << c.what << ": only data from the host is queued";
        }
    }
}

// A texture loaded where one was read long before, with other textured
// primitives queued since: the load waits for the old texture's readers
// alone, or is queued behind them, and no drain but the last one's (none
// when the queue is known drawn by then). Every thread count draws the
// memory one thread does.
TEST_F(RasterBands, TextureLoadedOverAnOldOneWaitsOnlyForItsReaders)
{
    constexpr uint32_t kOther = 88;
    Random rnd{20261220};
    Ops ops;
    QueuedDrawing d{rnd, ops};
    d.start();
    for (int load = 0; load < 3; ++load) {
        d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMT8, 7, 6, true, 0, kCluts * 32, GS_PSMCT32, 0, 0, 1));
        d.triangles(600);
        // More queued since than the queue's marks are apart.
        d.reg(GS_TEX0_1, tex0Reg(kOther * 32, kWidth, GS_PSMCT32, 6, 6, true, 0));
        d.triangles(1100);
        uint32_t w = 64, h = 32;
        d.reg(GS_TRXREG, w | uint64_t(h) << 32);
        d.reg(GS_BITBLTBUF, (kTextures * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMT8) << 24) << 32);
        d.reg(GS_TRXPOS, uint64_t(rnd.range(0, 63)) << 32 | uint64_t(rnd.range(0, 31)) << 48);
        d.reg(GS_TRXDIR, 0);
        for (size_t k = 0; k < size_t(w) * h / 8; ++k)
            d.reg(GS_HWREG, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    GsBandsStats waits = expectEveryThreadCountSame(ops, memory, "texture loads");
    EXPECT_LE(waits.shared, 1u);
    EXPECT_EQ(waits.asked, waits.shared);
}

// A texture loaded over one that tall primitives read, queued behind much
// drawing in the lower stripes: the load waits for every stripe the readers
// reach, not only those of the last one's first rows, though drawing in the
// upper stripes has long passed them.
TEST_F(RasterBands, TextureLoadedOverTallReadersWaitsForEveryStripeTheyReach)
{
    constexpr uint32_t kOther = 88;
    constexpr int kMarkEvery = 512;   // how far apart the queue marks where its stripes stand
    Random rnd{20261226};
    Ops ops;
    QueuedDrawing d{rnd, ops};
    int queued = 0;
    auto triangles = [&](int count, int rowLo, int rowHi, int size) {
        d.reg(GS_PRIM, uint64_t(GS_TRIANGLE) | IIP | TME | FST | ABE);
        for (int i = 0; i < count; ++i) {
            int x = rnd.range(0, std::max(127 - size, 0)), y = rnd.range(rowLo, rowHi - size);
            const int corners[3][2] = {{0, 0}, {size, rnd.range(size / 2, size)}, {rnd.range(size / 2, size), size}};
            for (const auto& corner : corners) {
                d.reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(1.0f) << 32);
                d.reg(GS_UV, uint64_t(rnd.range(0, 127 * 16)) | uint64_t(rnd.range(0, 127 * 16)) << 16);
                d.reg(GS_XYZ2, uint64_t((1024 + x + corner[0]) << 4) | uint64_t((1024 + y + corner[1]) << 4) << 16 |
                                   uint64_t(rnd.next() >> 8) << 32);
            }
        }
        queued += count;
    };
    d.start();
    for (int load = 0; load < 3; ++load) {
        d.reg(GS_TEX0_1, tex0Reg(kOther * 32, kWidth, GS_PSMCT32, 7, 7, true, 0));
        triangles(3000, 128, kHeight - 1, 120);   // the lower stripes fall behind
        d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMCT32, 7, 7, true, 0));
        triangles(4, 0, kHeight - 1, kHeight - 1);
        // Just past the next mark, in the upper stripes: the load can wait
        // for the readers without waiting for everything.
        d.reg(GS_TEX0_1, tex0Reg(kOther * 32, kWidth, GS_PSMCT32, 7, 7, true, 0));
        triangles(kMarkEvery - queued % kMarkEvery + 1, 0, 60, 4);
        uint32_t w = 128, h = 64;
        d.reg(GS_TRXREG, w | uint64_t(h) << 32);
        d.reg(GS_BITBLTBUF, (kTextures * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMCT32) << 24) << 32);
        d.reg(GS_TRXPOS, uint64_t(rnd.range(0, 64)) << 48);
        d.reg(GS_TRXDIR, 0);
        for (size_t k = 0; k < size_t(w) * h / 2; ++k)
            d.reg(GS_HWREG, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    // Past a mark the loads wait for the readers' stripes (or are queued
    // behind them), never drain the queue: the only drain is the last one's,
    // if the queue is not known drawn by then.
    GsBandsStats waits = expectEveryThreadCountSame(ops, memory, "texture loaded over tall readers");
    EXPECT_LE(waits.shared, 1u);
    EXPECT_EQ(waits.asked, waits.shared);
}

// A state that draws into a page queued primitives read as a texture long
// before (a pass over the picture in memory that held a texture earlier in
// the frame) does not wait: the drawing threads draw it behind a fence, as
// the second pass, which reads the page drawn into. The only drain is the
// last one's.
TEST_F(RasterBands, DrawingIntoAnOldTextureWaitsOnlyForItsReaders)
{
    constexpr uint32_t kOther = 88;
    Random rnd{20261221};
    Ops ops;
    QueuedDrawing d{rnd, ops};
    d.start();
    for (int pass = 0; pass < 2; ++pass) {
        d.reg(GS_FRAME_1, frameReg(kFrame1, kWidth, GS_PSMCT32));
        d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMT8, 7, 6, true, 0, kCluts * 32, GS_PSMCT32, 0, 0, 1));
        d.triangles(300);
        // More queued since than the queue's marks are apart.
        d.reg(GS_TEX0_1, tex0Reg(kOther * 32, kWidth, GS_PSMCT32, 6, 6, true, 0));
        d.triangles(1100);
        // Over the old texture's page, with the frame's depth buffer.
        d.reg(GS_FRAME_1, frameReg(kTextures, kWidth, GS_PSMCT32));
        d.triangles(200);
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    GsBandsStats waits = expectEveryThreadCountSame(ops, memory, "drawing into an old texture");
    EXPECT_EQ(waits.shared, 1u);
    EXPECT_EQ(waits.state, 0u);
    EXPECT_EQ(waits.fences, 3u);
}

// Batches are handed to the drawing threads once they hold many primitives
// or cover many pixels; a few small ones stay on the kicking thread. Every
// case is read back through a transfer and compared with one thread's.
TEST_F(RasterBands, LargePrimitivesAreHandedOverWithoutManyOfThem)
{
    struct Case {
        const char* what;
        int count;
        int width, height;   // of the sprites, in pixels
        bool handedOver;
    };
    const Case cases[] = {
        {"one sprite over the frame", 1, 128, kHeight, true},
        {"two sprites of a third of the frame", 2, 96, 96, true},
        {"a few small sprites", 8, 12, 12, false},
        {"many small sprites", GS_BANDS_SHARED_BATCH + 20, 4, 4, true},
    };
    Random rnd{20261222};
    for (const Case& c : cases) {
        Ops ops;
        QueuedDrawing d{rnd, ops};
        d.start();
        d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMCT32, 7, 7, true, 0));
        d.reg(GS_PRIM, uint64_t(GS_SPRITE) | TME | FST | ABE);
        for (int i = 0; i < c.count; ++i) {
            int x = rnd.range(0, 128 - c.width), y = rnd.range(0, kHeight - c.height);
            for (int corner = 0; corner < 2; ++corner) {
                d.reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(1.0f) << 32);
                d.reg(GS_UV, uint64_t(rnd.range(0, 127 * 16)) | uint64_t(rnd.range(0, 127 * 16)) << 16);
                uint64_t fx = uint64_t((1024 + x + corner * c.width) << 4) & 0xFFFF;
                uint64_t fy = uint64_t((1024 + y + corner * c.height) << 4) & 0xFFFF;
                d.reg(GS_XYZ2, fx | fy << 16 | uint64_t(rnd.next() >> 8) << 32);
            }
        }
        d.reg(GS_BITBLTBUF, kFrame1 * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMCT32) << 24);
        d.reg(GS_TRXPOS, 0);
        d.reg(GS_TRXREG, 128 | uint64_t(kHeight) << 32);
        d.reg(GS_TRXDIR, 1);
        ops.push_back({OP_READ_TRANSFER, 0, 128 * kHeight / 4});
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        Outcome one = run(ops, memory, 1);
        for (int threads : {2, 4}) {
            GsBandsStats stats;
            expectSame(run(ops, memory, threads, false, GS_BANDS_SHARED_BATCH, &stats), one,
                       std::string(c.what) + ", " + std::to_string(threads) + " threads");
            EXPECT_EQ(stats.shared, c.handedOver ? 1u : 0u) << c.what;
            EXPECT_EQ(stats.queuedParts > 0, c.handedOver) << c.what;
        }
    }
}

// The post-process pass of a match frame: the picture halved in place by a
// bilinear sprite that reads the frame it draws, halved again, and the
// quarter blended back over the whole frame, between runs of triangles that
// are handed to the drawing threads. A state that reads its own frame needs
// the one-thread order of its pixels: every thread count must leave the
// memory one thread does.
TEST_F(RasterBands, PictureHalvedInItsOwnFrame)
{
    struct Case {
        const char* what;
        int psm;
        bool linear;
    };
    const Case cases[] = {
        {"16-bit (S) frame, bilinear", GS_PSMCT16S, true},
        {"16-bit frame, bilinear", GS_PSMCT16, true},
        {"32-bit frame, bilinear", GS_PSMCT32, true},
        {"16-bit (S) frame, nearest", GS_PSMCT16S, false},
    };
    Random rnd{20261224};
    for (const Case& c : cases) {
        Ops ops;
        QueuedDrawing d{rnd, ops};
        d.start();
        d.reg(GS_FRAME_1, frameReg(kFrame1, kWidth, c.psm));
        auto sprite = [&](int x1, int y1, int u1, int v1) {
            d.reg(GS_PRIM, uint64_t(GS_SPRITE) | TME | FST | (u1 < x1 ? ABE : 0));
            d.reg(GS_RGBAQ, uint64_t(rgba(0x80, 0x80, 0x80, 0x60)) | floatBits(1.0f) << 32);
            d.reg(GS_UV, 0);
            d.reg(GS_XYZ2, uint64_t(1024 << 4) | uint64_t(1024 << 4) << 16);
            d.reg(GS_UV, uint64_t(u1 << 4) | uint64_t(v1 << 4) << 16);
            d.reg(GS_XYZ2, uint64_t((1024 + x1) << 4) | uint64_t((1024 + y1) << 4) << 16);
        };
        for (int pass = 0; pass < 3; ++pass) {
            d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMT8, 7, 7, true, 0, kCluts * 32, GS_PSMCT32, 0, 0, 1));
            d.reg(GS_TEX1_1, tex1Reg(false, 0));
            d.triangles(rnd.range(100, 300));
            // The frame as a texture of its own size, clamped to it.
            d.reg(GS_TEX0_1, tex0Reg(kFrame1 * 32, kWidth, c.psm, 7, 8, true, 1));
            d.reg(GS_TEX1_1, tex1Reg(c.linear, c.linear ? 1 : 0));
            d.reg(GS_CLAMP_1, clampReg(1, 1, 0, 0, 0, 0));
            sprite(64, 128, 128, 256);
            sprite(32, 64, 64, 128);
            sprite(128, 256, 32, 64);
        }
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        expectEveryThreadCountSame(ops, memory, c.what);
    }
}

// How the kick queues: each primitive is clipped to the rows of the state
// it was admitted with (the context's scissor and offset, taken when the
// state or the context changes), put in the queue of every stripe it
// reaches, and the queues are told in groups. The vertices come as the
// game's models send them, PACKED RGBAQ, ST and XYZ2 after a tag that sets
// PRIM, so that nothing between two kicks writes the drawing state unless
// the case asks. The two contexts draw into frames of their own with
// scissors over different rows and offsets apart, so that a primitive
// clipped with the other context's rows loses pixels; the context switches
// between tags with no state written, or after a state write every
// primitive or every few; some primitives lie wholly outside their
// scissor's rows (kicked, never queued) between queued ones; points, lines,
// sprites and triangles from one row high to over the whole frame reach one
// stripe or many.
TEST_F(RasterBands, KicksClippedToTheirContextsRows)
{
    struct Case {
        const char* what;
        int type;
        int contextEvery;   // primitives before the context may switch
        int stateEvery;     // primitives before a state write (0: none)
        int outsidePercent; // of primitives, wholly outside their scissor's rows
    };
    const Case cases[] = {
        {"triangles, context every primitive", GS_TRIANGLE, 1, 0, 0},
        {"triangles, context and state every primitive", GS_TRIANGLE, 1, 1, 0},
        {"triangles, context every 3, state every 5, some outside", GS_TRIANGLE, 3, 5, 20},
        {"sprites, context every 2, some outside", GS_SPRITE, 2, 0, 30},
        {"lines, context every primitive, state every 7", GS_LINE, 1, 7, 10},
        {"points, context every 4, state every 3, many outside", GS_POINT, 4, 3, 50},
    };
    using Packet = std::vector<uint64_t>;
    auto registers = [](const std::vector<std::pair<int, uint64_t>>& writes) {
        Packet p = {writes.size() | uint64_t(1) << 15 | uint64_t(1) << 60, GS_AD};
        for (const auto& [reg, value] : writes) {
            p.push_back(value);
            p.push_back(uint64_t(reg));
        }
        return p;
    };
    Random rnd{20261219};
    for (const Case& c : cases) {
        // Context 1: rows 0-99, offset 1024; context 2: rows 100-255, offset 37 rows less.
        const int rowLo[2] = {0, 100}, rowHi[2] = {99, kHeight - 1}, offsetY[2] = {1024, 1024 - 37};
        std::vector<Packet> packets;
        std::vector<std::pair<int, uint64_t>> start = {{GS_PRMODECONT, 1}};
        for (int ctx = 0; ctx < 2; ++ctx) {
            start.push_back({GS_FRAME_1 + ctx, frameReg(ctx == 0 ? kFrame1 : kFrame2, kWidth, GS_PSMCT32)});
            start.push_back({GS_ZBUF_1 + ctx, zbufReg(ctx == 0 ? kDepth1 : kDepth2, GS_PSMZ32, true)});
            start.push_back({GS_TEST_1 + ctx, testReg(false, 1, 0, 0, false, 0, false, 1)});
            start.push_back({GS_SCISSOR_1 + ctx, scissorReg(0, 127, rowLo[ctx], rowHi[ctx])});
            start.push_back({GS_XYOFFSET_1 + ctx, uint64_t(1024) << 4 | uint64_t(offsetY[ctx]) << 36});
            start.push_back({GS_ALPHA_1 + ctx, alphaReg(0, 1, 0, 1)});
        }
        packets.push_back(registers(start));
        const int vertices = c.type == GS_TRIANGLE ? 3 : c.type == GS_POINT ? 1 : 2;
        int ctx = 0;
        for (int i = 0; i < 1500; ++i) {
            if (i % c.contextEvery == 0)
                ctx = rnd.range(0, 1);
            if (c.stateEvery && i % c.stateEvery == 0)
                packets.push_back(registers({{GS_ALPHA_1 + ctx, alphaReg(0, 1, 0, 1, rnd.range(0, 255))}}));
            uint64_t prim = uint64_t(c.type) | IIP | ABE | (ctx ? CTXT2 : 0);
            Packet p = {uint64_t(vertices) | uint64_t(1) << 15 | uint64_t(1) << 46 | prim << 47 | uint64_t(3) << 60,
                        uint64_t(GS_RGBAQ) | uint64_t(GS_ST) << 4 | uint64_t(GS_XYZ2) << 8};
            // Rows on the frame: inside the context's scissor, or wholly
            // above or below it.
            int height = rnd.chance(70) ? rnd.range(1, 12) : rnd.range(12, kHeight);
            int top;
            if (rnd.range(0, 99) < c.outsidePercent)
                top = rnd.chance(50) && rowLo[ctx] > 0 ? rnd.range(0, rowLo[ctx] - 1) - height - 1
                                                       : rnd.range(rowHi[ctx] + 2, rowHi[ctx] + 60);
            else
                top = rnd.range(rowLo[ctx] - height / 2, rowHi[ctx]);
            int left = rnd.range(-8, 120);
            for (int k = 0; k < vertices; ++k) {
                int y = top + (vertices == 1 ? 0 : k == 0 ? 0 : k == 1 ? height : rnd.range(0, height));
                uint64_t fx = uint64_t(((1024 + left + rnd.range(0, 40)) << 4) + rnd.range(0, 15)) & 0xFFFF;
                uint64_t fy = uint64_t(((offsetY[ctx] + y) << 4) + rnd.range(0, 15)) & 0xFFFF;
                uint32_t colour = rnd.next();
                p.insert(p.end(), {uint64_t(colour & 0xFF) | uint64_t((colour >> 8) & 0xFF) << 32,
                                   uint64_t((colour >> 16) & 0xFF) | uint64_t(0x80) << 32, 0, floatBits(1.0f), fx | fy << 32,
                                   0});
            }
            packets.push_back(std::move(p));
        }
        auto send = [&](Outcome&) {
            for (const Packet& p : packets) {
                gsGifTransfer(p.data(), static_cast<int>(p.size() / 2), GIF_PATH3);
                gsGifEndOfList(GIF_PATH3);
            }
        };
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        Outcome one = runFed(memory, 1, 1, nullptr, send);
        EXPECT_NE(one.memory, memory) << c.what << " drew nothing";
        for (int threads : {2, 4, 8})
            for (int sharedBatch : {1, GS_BANDS_SHARED_BATCH})
                expectSame(runFed(memory, threads, sharedBatch, nullptr, send), one,
                           std::string(c.what) + ", " + std::to_string(threads) + " threads, batches from " +
                               std::to_string(sharedBatch));
    }
}

namespace {

// Passes over pages of the 128 x 256 layout, as a frame's post-processing
// makes them: each draws triangles into one page reading another as a
// texture, and host transfers and CLUT loads come between them.
struct Passes {
    Random& rnd;
    Ops& ops;
    QueuedDrawing d{rnd, ops};

    void draw(uint32_t framePage, int psm, uint32_t texturePage, int triangles)
    {
        d.reg(GS_FRAME_1, frameReg(framePage, kWidth, psm));
        d.reg(GS_TEX0_1, tex0Reg(texturePage * 32, kWidth, GS_PSMCT32, 7, 8, true, 0));
        d.triangles(triangles);
    }
    // The same, reading only the texture's first 32 rows: one page row.
    void drawShort(uint32_t framePage, uint32_t texturePage, int triangles)
    {
        d.reg(GS_FRAME_1, frameReg(framePage, kWidth, GS_PSMCT32));
        d.reg(GS_TEX0_1, tex0Reg(texturePage * 32, kWidth, GS_PSMCT32, 7, 5, true, 0));
        d.triangles(triangles);
    }
    void upload(uint32_t page)
    {
        uploadRectangle(page, 32, 24, uint64_t(rnd.range(0, 96)) << 32 | uint64_t(rnd.range(0, 200)) << 48);
    }
    // The 8 x 8 pixels at the start of `page`: its first block, where the
    // CLUT drawWithClutAt(page * 32) loads starts.
    void uploadFirstBlock(uint32_t page) { uploadRectangle(page, 8, 8, 0); }
    void uploadRectangle(uint32_t page, uint32_t w, uint32_t h, uint64_t trxpos)
    {
        d.reg(GS_TRXREG, w | uint64_t(h) << 32);
        d.reg(GS_BITBLTBUF, (page * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMCT32) << 24) << 32);
        d.reg(GS_TRXPOS, trxpos);
        d.reg(GS_TRXDIR, 0);
        for (size_t k = 0; k < size_t(w) * h / 2; ++k)
            d.reg(GS_HWREG, uint64_t(rnd.next()) | uint64_t(rnd.next()) << 32);
    }
    void readBack(uint32_t page)
    {
        uint32_t w = 40, h = 30;
        d.reg(GS_TRXREG, w | uint64_t(h) << 32);
        d.reg(GS_BITBLTBUF, page * 32 | uint64_t(kWidth) << 16 | uint64_t(GS_PSMCT32) << 24);
        d.reg(GS_TRXPOS, uint64_t(rnd.range(0, 88)) | uint64_t(rnd.range(0, 226)) << 16);
        d.reg(GS_TRXDIR, 1);
        ops.push_back({OP_READ_TRANSFER, 0, uint64_t(w) * h / 4});
    }
    // An 8-bit texture at kTextures with its CLUT loaded from `page`.
    void drawWithClutFrom(uint32_t page, int triangles)
    {
        drawWithClutAt(page * 32 + uint32_t(rnd.range(0, 3)) * 4, triangles);
    }
    void drawWithClutAt(uint32_t cbp, int triangles)
    {
        d.reg(GS_FRAME_1, frameReg(kFrame1, kWidth, GS_PSMCT32));
        d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMT8, 7, 7, true, 0, cbp, GS_PSMCT32, 0, 0, 1));
        d.triangles(triangles);
    }
};

// A case of passes that only has to draw what one thread draws.
struct PassesCase {
    const char* what;
    void (*build)(Passes& p);
};

// Runs each case's passes, over memory of its own, `runs` times at every
// thread count, and hands check the 4-thread run's waits.
template <typename Case, size_t N, typename Check>
void expectPassesSame(const Case (&cases)[N], uint32_t seed, int runs, Check check)
{
    Random rnd{seed};
    for (const Case& c : cases) {
        Ops ops;
        Passes passes{rnd, ops};
        passes.d.start();
        c.build(passes);
        std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
        for (int run = 0; run < runs; ++run) {
            std::string what = std::string(c.what) + ", run " + std::to_string(run);
            check(c, expectEveryThreadCountSame(ops, memory, what), what);
        }
    }
}

} // namespace

// States that cannot join the batch before them, once it is with the
// drawing threads: a texture drawn earlier in the frame (render to texture,
// then sample it), a buffer over a texture read earlier, the same pages
// drawn with another layout whose stripes cross the first one's. Each ends
// the batch with a fence rather than a wait; host transfers and CLUT loads
// that touch a batch behind a fence wait for that fence alone (data from the
// host may be queued behind it instead, with fences of its own), read-backs
// see its pixels. Far more fences in a row than are ever in flight. Every
// thread count and batch size must leave what one thread does, run after
// run; with every primitive handed over, no state waits and the memory
// waits are only those the case asks for.
TEST_F(RasterBands, FencedBatchesDrawTheSameMemory)
{
    constexpr uint32_t kOther = 88;
    struct Case {
        const char* what;
        void (*build)(Passes& p);
        uint64_t fences;       // with every primitive handed over
        bool memoryWaits;
    };
    const Case cases[] = {
        {"render to a texture, then sample it",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 120);
                 p.draw(kFrame1, GS_PSMCT32, kFrame2, 120);
             }
         },
         5, false},
        {"draw over a texture read before",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame1, GS_PSMCT32, kTextures, 150);
                 p.draw(kTextures, GS_PSMCT32, kOther, 60);
             }
         },
         5, false},
        {"the same pages in layouts whose stripes cross",
         [](Passes& p) {
             p.draw(kFrame2, GS_PSMCT32, kTextures, 150);
             p.draw(kFrame2, GS_PSMCT16, kTextures, 150);
             p.draw(kFrame2, GS_PSMCT32, kTextures, 150);
             p.draw(kFrame2, GS_PSMCT16S, kTextures, 150);
         },
         3, false},
        {"uploads and read-backs of a fenced batch's frame and texture",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 150);
                 p.draw(kFrame1, GS_PSMCT32, kFrame2, 100);
                 // Over the fenced batch's texture, then out of its frame.
                 p.upload(kTextures);
                 p.readBack(kFrame2);
                 p.draw(kFrame1, GS_PSMCT32, kOther, 100);
                 p.upload(kFrame2);
             }
         },
         3, true},
        {"CLUTs loaded from a fenced batch's frame",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame2, GS_PSMCT32, kOther, 150);
                 p.draw(kOther, GS_PSMCT32, kTextures, 100);
                 p.drawWithClutFrom(kFrame2, 80);
             }
         },
         5, true},
        {"many fences in a row",
         [](Passes& p) {
             for (int pass = 0; pass < 50; ++pass) {
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 12);
                 p.draw(kFrame1, GS_PSMCT32, kFrame2, 12);
             }
         },
         99, false},
    };
    expectPassesSame(cases, 20261225, 3, [](const Case& c, const GsBandsStats& waits, const std::string& what) {
        EXPECT_EQ(waits.fences - waits.serialFences, c.fences) << what;
        EXPECT_EQ(waits.state, 0u) << what;
        expectMemoryWaitsIf(c.memoryWaits, waits.memory + waits.queuedWrites + waits.queuedCluts, what.c_str(),
                            "nothing touched a queued batch's memory");
    });
}

// A state drawn over memory a batch still reads, or into pages whose stripes
// cross that batch's, is held only in the stripes where it does: the batch
// reads the first page row of a texture, so drawing over the texture's
// pages waits for the batch in its first stripe alone, and draws in the
// others while the batch is still drawn. Whatever comes after (sampling the
// new drawing, CLUT loads and uploads there, read-backs, another such state
// behind the first) must see memory as one thread leaves it.
TEST_F(RasterBands, StatesHeldOnlyWhereTheyTouchAFencedBatch)
{
    constexpr uint32_t kOther = 88;
    const PassesCase cases[] = {
        {"a buffer over part of a texture still read",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.drawShort(kFrame1, kTextures, 150);
                 p.draw(kTextures, GS_PSMCT32, kOther, 150);
             }
         }},
        {"then the new drawing sampled",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.drawShort(kFrame1, kTextures, 150);
                 p.draw(kTextures, GS_PSMCT32, kOther, 100);
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 100);
             }
         }},
        {"a CLUT loaded from the pages drawn over",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.drawShort(kFrame1, kTextures, 150);
                 p.draw(kTextures, GS_PSMCT32, kOther, 100);
                 p.drawWithClutFrom(kTextures, 60);
             }
         }},
        {"uploads into the texture and read-backs of the frame",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.drawShort(kFrame1, kTextures, 150);
                 p.draw(kTextures, GS_PSMCT32, kOther, 100);
                 p.upload(kTextures + 4);
                 p.readBack(kFrame1);
                 p.draw(kFrame1, GS_PSMCT32, kTextures, 60);
             }
         }},
        {"one such state behind another",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.drawShort(kFrame1, kTextures, 150);
                 p.drawShort(kTextures, kOther, 100);
                 p.draw(kOther, GS_PSMCT32, kFrame2, 100);
                 p.draw(kFrame2, GS_PSMCT16, kFrame1, 60);
             }
         }},
    };
    expectPassesSame(cases, 20261221, 3, [](const PassesCase&, const GsBandsStats& waits, const std::string& what) {
        EXPECT_GT(waits.narrowFences, 0u) << what;
        EXPECT_EQ(waits.state, 0u) << what;
    });
}

namespace {

std::atomic<int> gKickerStalls{0};

// The kicking thread, the first time it leaves a stripe at a fence, is held
// there as if it had lost its core at that moment.
void stallKickerOnce(bool kicking)
{
    if (kicking && gKickerStalls.fetch_add(1) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

} // namespace

// The kicking thread, helping while it waits, finds a stripe whose next
// entries wait at a fence for another stripe still being drawn. While it
// holds the stripe, the drawing thread finishes the other one, lets the
// fence through, finds the stripe taken and runs out of work. Once the
// kicking thread lets go, it must look at the stripe again itself: nobody
// else will. (Before, the wait never ended.)
TEST_F(RasterBands, StripeLeftAtAFenceByTheKickingThreadIsDrawn)
{
    Random rnd{20261219};
    Ops ops;
    QueuedDrawing d{rnd, ops};
    d.start();
    auto quad = [&](int y0, int y1) {
        d.reg(GS_PRIM, uint64_t(GS_TRIANGLE) | IIP | TME | FST);
        const int corners[4][2] = {{0, y0}, {128, y0}, {0, y1 + 1}, {128, y1 + 1}};
        for (int k : {0, 1, 2, 1, 2, 3}) {
            d.reg(GS_RGBAQ, uint64_t(rnd.next()) | floatBits(1.0f) << 32);
            d.reg(GS_UV, uint64_t(rnd.range(0, 127 * 16)) | uint64_t(rnd.range(0, 127 * 16)) << 16);
            d.reg(GS_XYZ2, uint64_t((1024 + corners[k][0]) << 4) | uint64_t((1024 + corners[k][1]) << 4) << 16 |
                               uint64_t(rnd.next() >> 8) << 32);
        }
    };
    // Plenty of drawing in stripe 1, still going on when the wait begins...
    d.reg(GS_FRAME_1, frameReg(kFrame2, kWidth, GS_PSMCT32));
    d.reg(GS_SCISSOR_1, scissorReg(0, 127, 32, 63));
    d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMCT32, 7, 8, true, 0));
    for (int i = 0; i < 1000; ++i)
        quad(32, 63);
    // ...and in stripe 0 a state that reads it: fenced off.
    d.reg(GS_FRAME_1, frameReg(kFrame1, kWidth, GS_PSMCT32));
    d.reg(GS_SCISSOR_1, scissorReg(0, 127, 0, 31));
    d.reg(GS_TEX0_1, tex0Reg(kFrame2 * 32, kWidth, GS_PSMCT32, 7, 8, true, 0));
    quad(0, 31);
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    Outcome one = run(ops, memory, 1);

    // A wait that never ends fails the test rather than holding the run up.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "the kicking thread's wait never ended\n");
            std::abort();
        }
    });
    // Now and then a drawing thread takes the stripe first and the kicking
    // thread never meets the fence: the run is made again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        gKickerStalls = 0;
        gsBandsSetFenceHook(stallKickerOnce);
        GsBandsStats stats;
        Outcome two = run(ops, memory, 2, false, 1, &stats);
        gsBandsSetFenceHook(nullptr);
        expectSame(two, one, "two threads, run " + std::to_string(attempt));
        EXPECT_EQ(stats.fences, 1u);
        if (gKickerStalls.load() != 0)
            break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
}

// A primitive that reads the frame it draws into, kicked behind drawing the
// threads have, waits in the queue rather than on the kicking thread; an
// upload into that frame and drawing that samples it come after it, and a
// read-back sees it all. Every thread count leaves the memory one thread
// does, run after run.
TEST_F(RasterBands, SelfReadingPrimitivesWaitInTheQueue)
{
    constexpr uint32_t kOther = 88;
    Random rnd{20261231};
    Ops ops;
    Passes p{rnd, ops};
    p.d.start();
    for (int pass = 0; pass < 3; ++pass) {
        p.draw(kFrame2, GS_PSMCT32, kTextures, 150);
        p.draw(kFrame1, GS_PSMCT32, kFrame1, 20);
        p.upload(kFrame1);
        p.draw(kFrame2, GS_PSMCT32, kFrame1, 100);
        p.draw(kFrame1, GS_PSMCT32, kOther, 60);
        p.readBack(kFrame2);
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    for (int run = 0; run < 3; ++run) {
        std::string what = "self-reading primitives, run " + std::to_string(run);
        GsBandsStats waits = expectEveryThreadCountSame(ops, memory, what);
        EXPECT_EQ(waits.queuedAlone, 3u * 20u) << what;
        EXPECT_EQ(waits.alone, 0u) << what;
        EXPECT_GT(waits.serial, 0u) << what;
    }
}

namespace {

// Drawing threads held up a little whenever they meet a fence, as on a busy
// machine: queued work stays undrawn while the kicking thread goes on.
void slowDrawingThreads(bool kicking)
{
    if (!kicking)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

} // namespace

namespace {

// Where an upload of 24 rows starts: rows y..y + 23 of a 128 x 256 frame,
// one or two of its stripes.
uint64_t uploadAt(Random& rnd) { return uint64_t(rnd.range(0, 96)) << 32 | uint64_t(rnd.range(0, 200)) << 48; }

} // namespace

// Host writes into memory that queued drawing reads or writes in some of
// the stripes only, with drawing after them that reads or draws into that
// memory in others: an upload into a few rows of a frame that every stripe
// draws, a texture uploaded and then read by primitives in stripes that never
// read it before, an upload into memory that is then drawn into, uploads one
// over another with drawing between, and read-backs of what was just
// uploaded. With the drawing threads held up at fences (so that a stripe let
// on too early would draw before the write, or a write made too early would
// land under drawing not yet done), every thread count leaves what one
// thread does, run after run; the writes wait in the queue, and no state
// waits.
TEST_F(RasterBands, HostWritesBetweenDrawingInSomeStripes)
{
    constexpr uint32_t kOther = 88;
    const PassesCase cases[] = {
        {"an upload into a few rows of the frame every stripe draws, then drawing elsewhere",
         [](Passes& p) {
             p.draw(kFrame1, GS_PSMCT32, kTextures, 300);
             for (int pass = 0; pass < 3; ++pass) {
                 p.uploadRectangle(kFrame1, 32, 24, uploadAt(p.rnd));
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 150);
             }
             p.readBack(kFrame1);
         }},
        {"an upload into a few rows of the frame, then drawing over every row of it",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame1, GS_PSMCT32, kTextures, 200);
                 p.uploadRectangle(kFrame1, 32, 24, uploadAt(p.rnd));
                 p.draw(kFrame1, GS_PSMCT32, kOther, 150);
             }
             p.readBack(kFrame1);
         }},
        {"a texture uploaded, then read in stripes that did not read it before",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 // Read by a few primitives near the top only.
                 p.d.reg(GS_FRAME_1, frameReg(kFrame2, kWidth, GS_PSMCT32));
                 p.d.reg(GS_TEX0_1, tex0Reg(kTextures * 32, kWidth, GS_PSMCT32, 7, 8, true, 0));
                 p.d.sprite(0, 0, 128, 16);
                 p.draw(kFrame1, GS_PSMCT32, kOther, 200);
                 p.upload(kTextures);
                 p.draw(kFrame1, GS_PSMCT32, kTextures, 150);
             }
         }},
        {"uploads one over another, drawn with between",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame1, GS_PSMCT32, kTextures, 150);
                 p.upload(kTextures);
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 60);
                 p.upload(kTextures);
                 p.upload(kTextures);
                 p.draw(kFrame1, GS_PSMCT32, kTextures, 60);
             }
         }},
        {"uploads read back at once",
         [](Passes& p) {
             for (int pass = 0; pass < 3; ++pass) {
                 p.draw(kFrame2, GS_PSMCT32, kTextures, 150);
                 p.upload(kFrame2);
                 p.readBack(kFrame2);
                 p.draw(kFrame1, GS_PSMCT32, kOther, 100);
             }
         }},
    };
    gsBandsSetFenceHook(slowDrawingThreads);
    expectPassesSame(cases, 20261226, 2, [](const PassesCase&, const GsBandsStats& waits, const std::string& what) {
        EXPECT_GT(waits.queuedWrites, 0u) << what;
        EXPECT_EQ(waits.state, 0u) << what;
    });
    gsBandsSetFenceHook(nullptr);
}

// A palette uploaded where queued primitives read their texture (so the
// upload waits in the queue), then loaded into the CLUT and drawn with,
// pass after pass, as a frame brings in its players' kits: the load waits
// in the queue behind the upload, not on the kicking thread, and every
// thread count draws what one thread does with the palette the upload left.
TEST_F(RasterBands, ClutLoadedFromQueuedUploadWaitsInTheQueue)
{
    Random rnd{20261220};
    Ops ops;
    Passes p{rnd, ops};
    p.d.start();
    for (int pass = 0; pass < 4; ++pass) {
        // Read as a texture, so that the upload over it is queued behind them.
        p.draw(kFrame1, GS_PSMCT32, kCluts, 300);
        p.uploadFirstBlock(kCluts);
        p.drawWithClutAt(kCluts * 32, 60);
        p.draw(kFrame2, GS_PSMCT32, kTextures, 40);
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    gsBandsSetFenceHook(slowDrawingThreads);
    for (int run = 0; run < 2; ++run) {
        std::string what = "CLUTs from queued uploads, run " + std::to_string(run);
        GsBandsStats waits = expectEveryThreadCountSame(ops, memory, what);
        EXPECT_GT(waits.queuedWrites, 0u) << what;
        EXPECT_GT(waits.queuedCluts, 0u) << what;
        EXPECT_EQ(waits.memory, 0u) << what;
    }
    gsBandsSetFenceHook(nullptr);
}

// The display read-out at a blank, with the next frame being drawn behind
// the one on show, as the game double-buffers: it waits for queued drawing
// into the frame it shows, and for no other. Shown in 32 and 16 bits (a
// 16-bit frame's rows lie in taller pages), with the queued drawing in
// the frame beside it and its depth buffer; every thread count reads the
// pictures one thread does.
TEST_F(RasterBands, DisplayReadOutWaitsOnlyForDrawingIntoTheShownFrame)
{
    for (int psm : {GS_PSMCT32, GS_PSMCT16}) {
        const std::string what = psm == GS_PSMCT32 ? "a 32-bit frame shown" : "a 16-bit frame shown";
        Random rnd{20261220u + static_cast<uint32_t>(psm)};
        Ops behind, show, onShow;
        Passes drawBehind{rnd, behind}, drawOnShow{rnd, onShow};
        drawBehind.d.start();
        drawBehind.draw(kFrame2, GS_PSMCT32, kTextures, 400);
        show.push_back({OP_PRIVILEGED, GS_PMODE, 1});
        show.push_back({OP_PRIVILEGED, GS_DISPFB1, kFrame1 | uint64_t(kWidth) << 9 | uint64_t(psm) << 15});
        show.push_back({OP_PRIVILEGED, GS_DISPLAY1, uint64_t(127) << 32 | uint64_t(kHeight - 1) << 44});
        drawOnShow.draw(kFrame1, psm, kTextures, 200);
        const std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);

        auto waits = [] {
            GsBandsStats s = gsBandsStats();
            return s.asked + s.memory;
        };
        auto feed = [&](Outcome& out, bool queued) {
            feedOps(behind, false, out);
            feedOps(show, false, out);
            uint64_t before = waits();
            out.readBack.push_back(gsHashDisplay());
            if (queued) {
                EXPECT_EQ(waits(), before) << what << ": the read-out waited for drawing into another frame";
            }
            feedOps(onShow, false, out);
            before = waits();
            out.readBack.push_back(gsHashDisplay());
            if (queued) {
                EXPECT_GT(waits(), before) << what << ": the read-out did not wait for drawing into its frame";
            }
        };
        const Outcome one = runFed(memory, 1, 1, nullptr, [&](Outcome& out) { feed(out, false); });
        ASSERT_EQ(one.readBack.size(), 2u);
        EXPECT_NE(one.readBack[0], one.readBack[1]) << what << ": nothing drawn into the frame on show";
        for (int threads : {2, 4}) {
            const Outcome many = runFed(memory, threads, 1, nullptr, [&](Outcome& out) { feed(out, true); });
            expectSame(many, one, what + ", " + std::to_string(threads) + " threads");
        }
    }
}

// Uploads back to back over a texture that queued primitives read, as a
// frame brings in several pictures at once, pass after pass: they wait in
// the queue one after another behind one fence, and the drawing after them
// waits behind one more, not behind one after each upload; a self-reading
// primitive among them joins the run the same way. Every thread count
// draws what one thread does.
TEST_F(RasterBands, UploadsBackToBackTakeOneFenceAfterThem)
{
    constexpr int kPasses = 3, kUploads = 5;
    Random rnd{20261221};
    Ops ops;
    Passes p{rnd, ops};
    p.d.start();
    for (int pass = 0; pass < kPasses; ++pass) {
        p.draw(kFrame1, GS_PSMCT32, kTextures, 300);
        for (int k = 0; k < kUploads; ++k)
            p.upload(kTextures);
        p.draw(kFrame2, GS_PSMCT32, kTextures, 100);
    }
    const std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    gsBandsSetFenceHook(slowDrawingThreads);
    const GsBandsStats waits = expectEveryThreadCountSame(ops, memory, "uploads back to back");
    gsBandsSetFenceHook(nullptr);
    // Each upload comes in hundreds of pieces, every one queued once its
    // upload has to wait: one fence before each run and one after it, at
    // most, whatever the drawing threads have reached.
    EXPECT_GT(waits.queuedWrites, uint64_t{4 * kPasses});
    EXPECT_LE(waits.serialFences, uint64_t{2 * kPasses});
}

// While the top stripe is still being drawn, the others wait at a fence for
// it, and the threads looking for work see that with a read: a stripe left
// at a fence not yet passed is not taken and left again each time work is
// published or another stripe moves on, which in a frame of many fences cost
// the drawing threads thousands of writes to the lines every fence check
// reads. The pictures stay those of one thread.
TEST_F(RasterBands, StripesHeldAtAFenceAreNotTakenAgainAndAgain)
{
    Random rnd{20261220};
    Ops ops;
    Passes p{rnd, ops};
    p.d.start();
    constexpr int kPasses = 6;
    for (int pass = 0; pass < kPasses; ++pass) {
        // Slow drawing into the top stripe, quick drawing everywhere, and
        // the frame read as a texture: behind a fence, which every other
        // stripe meets long before the top one does.
        p.d.reg(GS_SCISSOR_1, scissorReg(0, 127, 0, 31));
        p.draw(kFrame2, GS_PSMCT32, kTextures, 600);
        p.d.reg(GS_SCISSOR_1, scissorReg(0, 127, 0, kHeight - 1));
        for (int piece = 0; piece < 20; ++piece)
            p.draw(kFrame2, GS_PSMCT32, kTextures, 8);
        p.draw(kFrame1, GS_PSMCT32, kFrame2, 200);
    }
    std::vector<uint8_t> memory = randomMemory(rnd, 96 * 8192);
    Outcome one = run(ops, memory, 1);
    constexpr int kStripesDrawn = (kHeight + 31) / 32;
    for (int attempt = 0; attempt < 3; ++attempt) {
        GsBandsStats stats;
        expectSame(run(ops, memory, 4, false, 1, &stats), one, "4 threads, run " + std::to_string(attempt));
        EXPECT_GE(stats.fences, uint64_t{kPasses});
        // A stripe may be left at a fence by more than one thread when they
        // meet it at once, and again once the fence before it is passed.
        EXPECT_LE(stats.fenceStops, uint64_t{2} * stats.fences * kStripesDrawn);
    }
}
