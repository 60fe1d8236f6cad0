// The texel fetch's resolved copies of textures: a texture is drawn from,
// its memory is written (a host upload, a copy between buffers, a flat fill,
// drawing into it as another state's frame or depth buffer, drawing into it
// from itself) or its CLUT is loaded with other colours, and it is drawn
// from again with the same registers. Each picture
// must show the texels as they are then, whether the fetch reads the
// swizzled texture, a copy made at its first fetch or one made once it is
// worth it, and with any number of drawing threads.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/gs/GsBands.h"
#include "host/gs/GsRaster.h"
#include "host/gs/GsTexel.h"
#include "bWare/inc/bMemory.h"
#include "tests/common/ProgramOfItsOwn.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

// The frame drawn into: 512 x 128 (four 32-row stripes) at page 0. The
// texture at page 64, what is copied into it at page 72, its CLUT at page 80,
// and at page 88 a frame for context 2 where it writes only its depth.
constexpr uint32_t kFramePage0 = 0, kFrameWidth = 8;
constexpr int kFrameW = 512, kFrameH = 128;
constexpr uint32_t kTexturePage = 64, kSourcePage = 72, kClutPage = 80, kScratchPage = 88;
// Where each picture of the texture is drawn, 64 x 64 pixels side by side
// on the rows below those the texture takes as a frame: on several drawing
// threads the threads that draw the pictures are mostly not those that
// draw into the texture, and they keep their copies from one picture to
// the next.
constexpr int kTiles = 8;
// Pictures are 64 pixels square, or 16 (small enough that a batch of one
// stays on the kicking thread while those that draw into the texture go to
// the drawing threads).
constexpr int kTileSize = 64, kSmallTile = 16;
constexpr int kTileX[kTiles] = {0, 64, 128, 192, 256, 320, 384, 448}, kTileY[kTiles] = {64, 64, 64, 64, 64, 64, 64, 64};

// How the texture is written between pictures. The depth ones write it as
// another state's depth buffer; SELF_DRAW draws into it from itself, as an
// effect that smears a picture does.
enum Change { UPLOAD, LOCAL_COPY, FILL, DRAW_INTO, FILL_DEPTH, DRAW_DEPTH, SELF_DRAW, CLUT };
const char* const kChangeNames[] = {"Upload", "LocalCopy", "Fill", "DrawInto", "FillDepth", "DrawDepth", "SelfDraw", "Clut"};

struct Case {
    int psm;       // GS_PSMCT32 or GS_PSMT8
    int wrap;      // GS_WRAP_REPEAT or GS_WRAP_CLAMP, both axes
    bool linear;   // bilinear, else nearest
    Change change;
};

// The texture's layout: a 64 x 64 PSMCT32 texture fills two pages of a
// 64-texel-wide buffer, a 128 x 64 PSMT8 one the single page of a
// 128-texel-wide one. Drawn into as a 64-pixel-wide PSMCT32 frame, they are
// 64 and 32 rows of it.
struct Layout {
    int width, height, tw, th;
    uint32_t tbw;
    int frameRows, frameRowsLog2;
};
Layout layoutOf(int psm)
{
    return psm == GS_PSMT8 ? Layout{128, 64, 7, 6, 2, 32, 5} : Layout{64, 64, 6, 6, 1, 64, 6};
}

uint32_t mix(uint32_t a)
{
    a ^= a >> 16;
    a *= 0x7FEB352Du;
    a ^= a >> 15;
    a *= 0x846CA68Bu;
    return a ^ (a >> 16);
}
// Texel (x, y) of picture `v` of the texture: a colour for PSMCT32, an index
// for PSMT8.
uint32_t texelOf(int psm, int v, int x, int y)
{
    const uint32_t h = mix(uint32_t(x) | uint32_t(y) << 8 | uint32_t(v) << 16);
    return psm == GS_PSMT8 ? h & 0xFF : (h & 0x00FFFFFF) | 0x80000000u;
}
uint32_t paletteColour(int v, int i) { return (mix(uint32_t(i) | uint32_t(v + 1) << 12) & 0x00FFFFFF) | 0x80000000u; }

// Register writes, sent one by one or as A+D packets on PATH3 as the game's
// lists send them.
struct Writes {
    std::vector<uint64_t> regs;   // register, value, register, value...
    // In place of a register: the host waits for the drawing, as before it
    // reads local memory.
    static constexpr uint64_t kWait = ~uint64_t{0};
    void wait()
    {
        regs.push_back(kWait);
        regs.push_back(0);
    }

    void reg(int r, uint64_t v)
    {
        regs.push_back(uint64_t(r));
        regs.push_back(v);
    }
    void xyz(double x, double y, uint32_t z = 0)
    {
        reg(GS_XYZ2, (uint64_t(int(x * 16.0)) & 0xFFFF) | (uint64_t(int(y * 16.0)) & 0xFFFF) << 16 | uint64_t(z) << 32);
    }

    // Host-to-local transfer of a rectangle of pixels (bytes of PSMT8,
    // words of PSMCT32) into a buffer.
    void upload(uint32_t page, uint32_t bw, int psm, int x, int y, int w, int h, const std::vector<uint32_t>& pixels)
    {
        reg(GS_BITBLTBUF, (uint64_t(page * 32) | uint64_t(bw) << 16 | uint64_t(psm) << 24) << 32);
        reg(GS_TRXPOS, uint64_t(x) << 32 | uint64_t(y) << 48);
        reg(GS_TRXREG, uint64_t(w) | uint64_t(h) << 32);
        reg(GS_TRXDIR, 0);
        std::vector<uint8_t> bytes;
        for (uint32_t p : pixels)
            for (int b = 0; b < (psm == GS_PSMT8 ? 1 : 4); ++b)
                bytes.push_back(uint8_t(p >> (8 * b)));
        bytes.resize((bytes.size() + 7) & ~size_t{7});
        for (size_t i = 0; i < bytes.size(); i += 8) {
            uint64_t q;
            std::memcpy(&q, &bytes[i], 8);
            reg(GS_HWREG, q);
        }
    }
};

struct Sequence {
    Sequence(const Case& what, int tileSize, bool waits) : c(what), l(layoutOf(what.psm)), tile(tileSize), waits(waits) {}

    Case c;
    Layout l;
    int tile;
    bool waits;   // for the drawing before and after each change
    Writes w;

    uint64_t tex0(int cld) const
    {
        return tex0Reg(kTexturePage * 32, l.tbw, c.psm, l.tw, l.th, true, 1, kClutPage * 32, GS_PSMCT32, 0, 0, cld);
    }

    void uploadTexture(uint32_t page, int v, int x, int y, int width, int height)
    {
        std::vector<uint32_t> pixels;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                pixels.push_back(texelOf(c.psm, v, x + i, y + j));
        w.upload(page, l.tbw, c.psm, x, y, width, height, pixels);
    }

    // Palette v as a CSM1 CLUT of 16 x 16 words, then loaded by TEX0.
    void loadPalette(int v)
    {
        std::vector<uint32_t> clut(256);
        for (int i = 0; i < 256; ++i)
            clut[(i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1)] = paletteColour(v, i);
        w.upload(kClutPage, 1, GS_PSMCT32, 0, 0, 16, 16, clut);
        w.reg(GS_TEX0_1, tex0(1));
    }

    // The texture drawn over tile k: two perspective triangles whose
    // texture coordinates run past either edge of the texture, so that the
    // wrap shows.
    void drawTile(int k)
    {
        const double x0 = kTileX[k], y0 = kTileY[k], x1 = x0 + tile, y1 = y0 + tile;
        struct Corner {
            double x, y;
            float s, t, q;
        };
        const Corner corners[4] = {{x0, y0, -0.30f, -0.20f, 1.0f},
                                   {x1, y0, 1.35f, -0.25f, 0.55f},
                                   {x0, y1, -0.20f, 1.30f, 1.6f},
                                   {x1, y1, 1.25f, 1.40f, 0.8f}};
        w.reg(GS_PRIM, GS_TRISTRIP | TME);
        for (const Corner& v : corners) {
            w.reg(GS_RGBAQ, 0x80808080u | floatBits(v.q) << 32);
            w.reg(GS_ST, floatBits(v.s * v.q) | floatBits(v.t * v.q) << 32);
            w.xyz(v.x, v.y);
        }
    }

    // Context 2 draws into the texture's memory as a 64-pixel-wide PSMCT32
    // frame: an untextured, unblended sprite of one colour (a flat fill), or
    // a gouraud-shaded triangle pair through the pixel pipeline.
    // Where it writes only depth, the depth (and the colour, which lands in
    // the scratch frame) is the one given.
    void fill(int x0, int y0, int x1, int y1, uint32_t colour)
    {
        w.reg(GS_PRIM, GS_SPRITE | CTXT2);
        w.reg(GS_RGBAQ, colour | floatBits(1.0f) << 32);
        w.xyz(x0, y0, colour);
        w.xyz(x1, y1, colour);
    }
    void shade(int v, int x0, int y0, int x1, int y1)
    {
        w.reg(GS_PRIM, GS_TRISTRIP | IIP | CTXT2);
        const int xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            const uint32_t colour = paletteColour(v + 7, i * 60);
            w.reg(GS_RGBAQ, colour | floatBits(1.0f) << 32);
            w.xyz(xs[i], ys[i], colour >> 1);
        }
    }
    // A sprite of the texture's own texels, read a few texels on and tinted,
    // drawn into it (context 2 textures from its frame).
    void smear(int v, int x0, int y0, int x1, int y1)
    {
        w.reg(GS_PRIM, GS_SPRITE | TME | FST | CTXT2);
        w.reg(GS_RGBAQ, paletteColour(v + 11, 3) | floatBits(1.0f) << 32);
        w.reg(GS_UV, uint64_t((x0 + 5 * v) * 16) | uint64_t((y0 + 3) * 16) << 16);
        w.xyz(x0, y0);
        w.reg(GS_UV, uint64_t((x1 + 5 * v) * 16) | uint64_t((y1 + 3) * 16) << 16);
        w.xyz(x1, y1);
    }

    // Picture v (from 1) of the texture, by the case's way of writing it:
    // odd pictures write part of it, even ones another part or all of it.
    void change(int v)
    {
        const int rows = l.frameRows;
        const bool odd = v % 2 != 0;
        switch (c.change) {
        case UPLOAD:
            if (odd)
                uploadTexture(kTexturePage, v, 30 - v, 20, 24, 40);
            else
                uploadTexture(kTexturePage, v, 0, 0, l.width, l.height);
            break;
        case LOCAL_COPY: {
            // Part of the source, a texel further each time, or all of it.
            const uint64_t from = uint64_t(kSourcePage * 32) | uint64_t(l.tbw) << 16 | uint64_t(c.psm) << 24;
            const uint64_t to = uint64_t(kTexturePage * 32) | uint64_t(l.tbw) << 16 | uint64_t(c.psm) << 24;
            w.reg(GS_BITBLTBUF, from | to << 32);
            if (odd) {
                w.reg(GS_TRXPOS, 4 | uint64_t(6) << 16 | uint64_t(20 + v) << 32 | uint64_t(16) << 48);
                w.reg(GS_TRXREG, 36 | uint64_t(40) << 32);
            } else {
                w.reg(GS_TRXPOS, 0);
                w.reg(GS_TRXREG, uint64_t(l.width) | uint64_t(l.height) << 32);
            }
            w.reg(GS_TRXDIR, 2);
            break;
        }
        case FILL:
        case FILL_DEPTH:
            if (odd)
                fill(6, 4, 40, rows / 2, paletteColour(v + 20, 1));
            else
                fill(20, rows / 4, 64, rows, paletteColour(v + 20, 2));
            break;
        case DRAW_INTO:
        case DRAW_DEPTH:
            shade(v, odd ? 10 : 0, odd ? 6 : rows / 3, 64, rows);
            break;
        case SELF_DRAW:
            if (odd)
                smear(v, 4, 2, 44, rows - 10);
            else
                smear(v, 16, rows / 4, 64, rows);
            break;
        case CLUT:
            loadPalette(v);   // the same TEX0, other colours
            break;
        }
    }

    Writes make()
    {
        w.reg(GS_PRMODECONT, 1);
        w.reg(GS_COLCLAMP, 1);
        w.reg(GS_TEXA, texaReg(0, false, 0x80));
        // Context 1 draws the texture into the frame.
        w.reg(GS_FRAME_1, frameReg(kFramePage0, kFrameWidth, GS_PSMCT32));
        w.reg(GS_ZBUF_1, zbufReg(kFramePage0 + 32, GS_PSMZ32, true));
        w.reg(GS_XYOFFSET_1, 0);
        w.reg(GS_SCISSOR_1, scissorReg(0, kFrameW - 1, 0, kFrameH - 1));
        w.reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
        w.reg(GS_ALPHA_1, alphaReg(0, 1, 0, 1));
        w.reg(GS_TEX1_1, tex1Reg(c.linear, c.linear ? 1 : 0));
        w.reg(GS_CLAMP_1, clampReg(c.wrap, c.wrap, 0, 0, 0, 0));
        // Context 2 draws into the texture, as its frame or its depth buffer.
        const bool depth = c.change == FILL_DEPTH || c.change == DRAW_DEPTH;
        w.reg(GS_FRAME_2, frameReg(depth ? kScratchPage : kTexturePage, 1, GS_PSMCT32));
        w.reg(GS_ZBUF_2, depth ? zbufReg(kTexturePage, GS_PSMZ32, false) : zbufReg(kFramePage0 + 32, GS_PSMZ32, true));
        w.reg(GS_TEX0_2, tex0Reg(kTexturePage * 32, 1, GS_PSMCT32, 6, l.frameRowsLog2, true, 0));
        w.reg(GS_TEX1_2, tex1Reg(false, 0));
        w.reg(GS_CLAMP_2, clampReg(GS_WRAP_REPEAT, GS_WRAP_REPEAT, 0, 0, 0, 0));
        w.reg(GS_XYOFFSET_2, 0);
        w.reg(GS_SCISSOR_2, scissorReg(0, 63, 0, l.frameRows - 1));
        w.reg(GS_TEST_2, testReg(false, 1, 0, 0, false, 0, true, 1));
        w.reg(GS_ALPHA_2, alphaReg(0, 1, 0, 1));

        if (c.change == DRAW_INTO)
            shade(0, 0, 0, 64, l.frameRows);   // rendered, not uploaded
        else
            uploadTexture(kTexturePage, 0, 0, 0, l.width, l.height);
        if (c.change == LOCAL_COPY)
            uploadTexture(kSourcePage, 1, 0, 0, l.width, l.height);
        if (c.psm == GS_PSMT8)
            loadPalette(0);
        w.reg(GS_TEX0_1, tex0(0));
        for (int k = 0; k < kTiles; ++k) {
            if (k > 0 && waits)
                w.wait();
            if (k > 0)
                change(k);
            if (k > 0 && waits)
                w.wait();
            drawTile(k);
        }
        return w;
    }
};

void send(const Writes& w, bool throughGif)
{
    if (!throughGif) {
        for (size_t i = 0; i < w.regs.size(); i += 2)
            if (w.regs[i] == Writes::kWait)
                gsFinishDrawing();
            else
                gsWriteRegister(int(w.regs[i]), w.regs[i + 1]);
        return;
    }
    // Packets of A+D pairs (NLOOP has 15 bits), EOP on each.
    for (size_t at = 0; at < w.regs.size();) {
        if (w.regs[at] == Writes::kWait) {
            gsFinishDrawing();
            at += 2;
            continue;
        }
        size_t pairs = 0;
        while (pairs < 4096 && at + 2 * pairs < w.regs.size() && w.regs[at + 2 * pairs] != Writes::kWait)
            ++pairs;
        std::vector<uint64_t> qwords = {pairs | uint64_t(1) << 15 | uint64_t(1) << 60, GS_AD};
        for (size_t i = 0; i < pairs; ++i, at += 2) {
            qwords.push_back(w.regs[at + 1]);
            qwords.push_back(w.regs[at]);
        }
        gsGifTransfer(qwords.data(), int(qwords.size() / 2), GIF_PATH3);
        gsGifEndOfList(GIF_PATH3);
    }
}

struct DrawingRun {
    int threads = 1;
    int sharedBatch = GS_BANDS_SHARED_BATCH;
    bool throughGif = false;
    int tileSize = kTileSize;
    bool waits = false;   // the host waits for the drawing before and after each change
};

struct Drawn {
    int tileSize = kTileSize;
    std::vector<uint32_t> frame;   // the frame's pixels, row by row
    uint64_t copiesMade = 0;       // by every thread

    uint32_t at(int x, int y) const { return frame[size_t(y) * kFrameW + size_t(x)]; }
    std::vector<uint32_t> tile(int k) const
    {
        std::vector<uint32_t> t;
        for (int y = 0; y < tileSize; ++y)
            for (int x = 0; x < tileSize; ++x)
                t.push_back(at(kTileX[k] + x, kTileY[k] + y));
        return t;
    }
};

Drawn draw(const Case& c, GsTexelCopies copies, const DrawingRun& run = {})
{
    const Writes w = Sequence(c, run.tileSize, run.waits).make();
    gsSetDrawingThreads(run.threads);
    gsBandsSetSharedBatch(run.sharedBatch);
    gsTexelUseCopies(copies);
    gsReset();
    const uint64_t before = gsTexelCopiesMade();
    send(w, run.throughGif);
    gsFinishDrawing();
    Drawn d;
    d.tileSize = run.tileSize;
    d.copiesMade = gsTexelCopiesMade() - before;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x)
            d.frame.push_back(gsReadPixel(GS_PSMCT32, kFramePage0 * 32, kFrameWidth, x, y));
    return d;
}

// The first differing pixel of two frames, or "" when they are the same.
std::string firstDifference(const Drawn& a, const Drawn& b)
{
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): 0x%08x, not 0x%08x", x, y, a.at(x, y), b.at(x, y));
                return text;
            }
    return "";
}

const Case kCases[] = {
    {GS_PSMCT32, GS_WRAP_REPEAT, true, UPLOAD},      {GS_PSMT8, GS_WRAP_CLAMP, true, UPLOAD},
    {GS_PSMCT32, GS_WRAP_CLAMP, true, LOCAL_COPY},   {GS_PSMT8, GS_WRAP_REPEAT, true, LOCAL_COPY},
    {GS_PSMCT32, GS_WRAP_REPEAT, false, FILL},       {GS_PSMT8, GS_WRAP_CLAMP, true, FILL},
    {GS_PSMCT32, GS_WRAP_CLAMP, true, DRAW_INTO},    {GS_PSMT8, GS_WRAP_REPEAT, true, DRAW_INTO},
    {GS_PSMCT32, GS_WRAP_CLAMP, true, FILL_DEPTH},   {GS_PSMT8, GS_WRAP_REPEAT, true, FILL_DEPTH},
    {GS_PSMCT32, GS_WRAP_REPEAT, true, DRAW_DEPTH},  {GS_PSMT8, GS_WRAP_CLAMP, true, DRAW_DEPTH},
    {GS_PSMCT32, GS_WRAP_REPEAT, true, SELF_DRAW},   {GS_PSMT8, GS_WRAP_CLAMP, true, SELF_DRAW},
    {GS_PSMT8, GS_WRAP_REPEAT, true, CLUT},          {GS_PSMT8, GS_WRAP_CLAMP, false, CLUT},
};

std::string nameOf(const Case& c)
{
    return std::string(c.psm == GS_PSMT8 ? "T8" : "Ct32") + (c.wrap == GS_WRAP_REPEAT ? "Repeat" : "Clamp") +
           (c.linear ? "Bilinear" : "Nearest") + kChangeNames[c.change];
}
std::string caseName(const ::testing::TestParamInfo<Case>& info) { return nameOf(info.param); }
void PrintTo(const Case& c, std::ostream* os) { *os << nameOf(c); }

class TexelCopies : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!gsTexelHasAvx2())
            GTEST_SKIP() << "the texel fetch keeps copies only with AVX2";
    }
    void TearDown() override
    {
        gsTexelUseCopies(GS_COPIES_WORTHWHILE);
        gsSetDrawingThreads(1);
        gsBandsSetSharedBatch(GS_BANDS_SHARED_BATCH);
    }
};

} // namespace

// Fetched from the texture itself, every picture shows what was written
// between them; fetched from copies, made at the first fetch or once they are
// worth it, the frame is the same word for word, and copies were made again.
TEST_P(TexelCopies, EveryPictureShowsWhatWasWrittenSince)
{
    const Case& c = GetParam();
    const Drawn plain = draw(c, GS_COPIES_NONE);
    EXPECT_EQ(plain.copiesMade, 0u);
    for (int k = 1; k < kTiles; ++k)
        ASSERT_NE(plain.tile(k), plain.tile(k - 1)) << "picture " << k << " shows nothing new";
    Drawn blank;
    blank.frame.assign(plain.frame.size(), 0);
    ASSERT_NE(plain.tile(0), blank.tile(0)) << "nothing drawn";

    const Drawn copied = draw(c, GS_COPIES_ALWAYS);
    EXPECT_EQ(firstDifference(copied, plain), "") << "copied at the first fetch";
    // At least one copy for each picture: each change outdates the last.
    EXPECT_GE(copied.copiesMade, uint64_t(kTiles));

    const Drawn worthwhile = draw(c, GS_COPIES_WORTHWHILE);
    EXPECT_EQ(firstDifference(worthwhile, plain), "") << "copied once worth it";
    EXPECT_GE(worthwhile.copiesMade, uint64_t(kTiles));
}

// With 2 and 4 drawing threads, sharing their copies, the frame is
// the one a single thread draws from the texture: every primitive handed to
// the drawing threads, or batches of two and more; fed as GIF packets or
// register by register; small pictures drawn on the kicking thread while
// what writes the texture goes to the drawing threads; the host waiting for
// the drawing around each change, so that a state drawing into its own
// texture is drawn on the kicking thread between pictures the drawing
// threads draw.
TEST_P(TexelCopies, DrawingThreadsDrawWhatOneThreadDraws)
{
    const Case& c = GetParam();
    const DrawingRun runs[] = {{2, 1, false},
                               {4, 1, true},
                               {4, 2, false},
                               {4, 16, false},
                               {4, GS_BANDS_SHARED_BATCH, false},
                               {4, 16, false, kSmallTile},
                               {4, 16, false, kSmallTile, true},
                               {2, 16, true, kSmallTile, true},
                               {4, 16, false, kTileSize, true}};
    for (const DrawingRun& run : runs) {
        const DrawingRun alone{1, GS_BANDS_SHARED_BATCH, false, run.tileSize, false};
        const Drawn one = draw(c, GS_COPIES_NONE, alone);
        for (int k = 1; k < kTiles; ++k)
            ASSERT_NE(one.tile(k), one.tile(k - 1)) << "picture " << k << " of " << run.tileSize << " shows nothing new";
        const Drawn many = draw(c, GS_COPIES_ALWAYS, run);
        EXPECT_EQ(firstDifference(many, one), "")
            << run.threads << " threads, batches of " << run.sharedBatch << (run.throughGif ? ", GIF packets" : "")
            << ", pictures of " << run.tileSize << (run.waits ? ", waits" : "");
    }
}

// The pictures lie across two stripes: with 4 drawing threads, two threads
// fetch from each one at once, every primitive handed over or whole batches.
// They share the texture's copy: it is made once for each picture, as one
// thread makes it, and the frame is one thread's. Where the texture is
// drawn into, the thread that draws there stamps its pages only once it
// draws, not as it takes up its stripe and waits at the fence there while
// the others still fetch from the copy, which would outdate it.
TEST_P(TexelCopies, DrawingThreadsCopyEachPictureOnce)
{
    const Case& c = GetParam();
    const Drawn one = draw(c, GS_COPIES_ALWAYS);
    for (const DrawingRun& run : {DrawingRun{4, 1, false}, DrawingRun{4, GS_BANDS_SHARED_BATCH, false}}) {
        const Drawn many = draw(c, GS_COPIES_ALWAYS, run);
        EXPECT_EQ(firstDifference(many, one), "") << "batches of " << run.sharedBatch;
        EXPECT_EQ(many.copiesMade, one.copiesMade) << "batches of " << run.sharedBatch;
    }
}

INSTANTIATE_TEST_SUITE_P(Raster, TexelCopies, ::testing::ValuesIn(kCases), caseName);

namespace {

// What the exit handler below compares its drawing with.
const Case kExitCase{GS_PSMT8, GS_WRAP_CLAMP, true, CLUT};
const std::vector<uint32_t>* gPlainFrame = nullptr;

// Draws as the game's thread does while the program ends, after that
// thread's own objects are gone: exits 0 when the frame is the plain
// fetch's, 3 when it is not.
void drawAtExit()
{
    const Drawn copied = draw(kExitCase, GS_COPIES_ALWAYS);
    std::_Exit(copied.frame == *gPlainFrame ? 0 : 3);
}

} // namespace

// The copies are the host's own: made on the game's thread, they leave the
// game's heap (pool 0) as it was, and where the game's buffers fall with it.
TEST(TexelCopiesHeap, CopiesMadeOnTheGamesThreadLeaveItsHeapAsItWas)
{
    if (!gsTexelHasAvx2())
        GTEST_SKIP() << "the texel fetch keeps copies only with AVX2";
    // The thread's first copy makes its cache: in a program that has drawn
    // nothing yet.
    if (RunInAProgramOfItsOwn())
        return;
    const Case c{GS_PSMCT32, GS_WRAP_REPEAT, true, UPLOAD};
    // What the GS keeps from its first drawing is taken before counting.
    { const Drawn warm = draw(c, GS_COPIES_NONE); }
    const int before = bCountFreeMemory(0);
    uint64_t made = 0;
    {
        const Drawn copied = draw(c, GS_COPIES_ALWAYS);
        made = copied.copiesMade;
    }
    EXPECT_GE(made, uint64_t(kTiles));
    EXPECT_EQ(bCountFreeMemory(0), before);
    gsTexelUseCopies(GS_COPIES_WORTHWHILE);
}

// As the program exits, the game's thread draws what is still queued for
// the drawing threads, after its thread's objects (its copies among them)
// are gone: that drawing reads the textures themselves, and draws the same.
TEST(TexelCopiesHeap, DrawingAsTheProgramEndsReadsTheTexturesThemselves)
{
    if (!gsTexelHasAvx2())
        GTEST_SKIP() << "the texel fetch keeps copies only with AVX2";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gPlainFrame = new std::vector<uint32_t>(draw(kExitCase, GS_COPIES_NONE).frame);
            // Copies made, and the sampler left pointing at one.
            if (draw(kExitCase, GS_COPIES_ALWAYS).copiesMade == 0)
                std::_Exit(4);
            std::atexit(drawAtExit);
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}
