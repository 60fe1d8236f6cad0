#include "host/gs/GsFill.h"

#include <algorithm>
#include <cstring>

#include "host/gs/GsMemory.h"

namespace {

constexpr uint64_t kTme = gsPut(GS_PRIM_TME, 1), kFge = gsPut(GS_PRIM_FGE, 1), kAbe = gsPut(GS_PRIM_ABE, 1);

// ceil(v / 16) for 12.4 values of either sign.
inline int ceilPixel(int v) { return (v + 15) >> 4; }

// One buffer the fill writes: every pixel gets pattern[y & 3][x & 3] with
// the bits of `keep` left as they were.
struct Target {
    int psm;
    uint32_t bp, bw;
    bool half;             // 16-bit units, else 32-bit words
    uint32_t keep;
    uint32_t pattern[4][4];
};

struct Rect {
    int x0, x1, y0, y1;    // x1, y1 exclusive
};

// Local memory bytes a buffer's pixels in the rectangle can reach: from the
// buffer's start to the end of the page holding its last pixel. False when
// that runs past the end of memory (the addresses would wrap).
bool bufferBytes(const Target& t, const Rect& r, uint64_t* begin, uint64_t* end)
{
    uint32_t pageHeight = t.half ? 64 : 32;
    uint64_t lastPage = uint64_t((r.y1 - 1) / pageHeight) * t.bw + uint64_t((r.x1 - 1) / 64);
    *begin = uint64_t{t.bp} * GS_BLOCK_BYTES;
    *end = *begin + (lastPage + 1) * GS_PAGE_BYTES;
    return *end <= uint64_t{GS_LOCAL_MEMORY_BYTES};
}

inline void put(const Target& t, uint32_t a, uint32_t v)
{
    if (t.half)
        gsStoreHalf(a, (gsLoadHalf(a) & t.keep) | (v & ~t.keep));
    else
        gsStoreWord(a, (gsLoadWord(a) & t.keep) | (v & ~t.keep));
}

void fillPixels(const Target& t, int y, int x0, int x1)
{
    GsRowAddress row = gsRowAddress(t.psm, t.bp, t.bw, static_cast<uint32_t>(y));
    const uint32_t* pattern = t.pattern[y & 3];
    for (int x = x0; x < x1; ++x)
        put(t, row.at(static_cast<uint32_t>(x)), pattern[x & 3]);
}

// Whole blocks (8 x 8 pixels of a 32-bit format, 16 x 8 of a 16-bit one,
// 256 contiguous bytes) are written from one block image, as every block of
// a format lays its pixels out alike and the pattern repeats every 4 pixels.
void fillBlocks(const Target& t, int bx0, int bx1, int by0, int by1)
{
    const int blockWidth = t.half ? 16 : 8, blockHeight = 8;
    const uint32_t units = t.half ? GS_BLOCK_BYTES / 2 : GS_BLOCK_BYTES / 4;
    alignas(16) uint32_t image[GS_BLOCK_BYTES / 4];
    uint16_t* image16 = reinterpret_cast<uint16_t*>(image);
    uint32_t first = gsRowAddress(t.psm, t.bp, t.bw, static_cast<uint32_t>(by0)).at(static_cast<uint32_t>(bx0));
    for (int j = 0; j < blockHeight; ++j) {
        GsRowAddress row = gsRowAddress(t.psm, t.bp, t.bw, static_cast<uint32_t>(by0 + j));
        for (int i = 0; i < blockWidth; ++i) {
            uint32_t offset = (row.at(static_cast<uint32_t>(bx0 + i)) - first) & (units - 1);
            if (t.half)
                image16[offset] = static_cast<uint16_t>(t.pattern[j & 3][i & 3]);
            else
                image[offset] = t.pattern[j & 3][i & 3];
        }
    }
    uint8_t* memory = gsLocalMemory();
    for (int y = by0; y < by1; y += blockHeight) {
        GsRowAddress row = gsRowAddress(t.psm, t.bp, t.bw, static_cast<uint32_t>(y));
        for (int x = bx0; x < bx1; x += blockWidth) {
            uint32_t a = row.at(static_cast<uint32_t>(x));
            if (t.keep == 0) {
                std::memcpy(memory + size_t{a} * (t.half ? 2 : 4), image, GS_BLOCK_BYTES);
                continue;
            }
            for (uint32_t k = 0; k < units; ++k)
                put(t, a + k, t.half ? image16[k] : image[k]);
        }
    }
}

void fill(const Target& t, const Rect& r, int scanmsk)
{
    const int blockWidth = t.half ? 16 : 8;
    int bx0 = (r.x0 + blockWidth - 1) / blockWidth * blockWidth, bx1 = r.x1 / blockWidth * blockWidth;
    int by0 = (r.y0 + 7) / 8 * 8, by1 = r.y1 / 8 * 8;
    // With a scan mask every other row is left alone: no whole blocks.
    bool blocks = scanmsk < 2 && bx0 < bx1 && by0 < by1;
    for (int y = r.y0; y < r.y1; ++y) {
        if ((scanmsk == 2 && (y & 1) != 0) || (scanmsk == 3 && (y & 1) == 0))
            continue;
        if (!blocks || y < by0 || y >= by1) {
            fillPixels(t, y, r.x0, r.x1);
            continue;
        }
        fillPixels(t, y, r.x0, bx0);
        fillPixels(t, y, bx1, r.x1);
    }
    if (blocks)
        fillBlocks(t, bx0, bx1, by0, by1);
}

inline int clampChannel(int v, bool colclamp) { return colclamp ? std::clamp(v, 0, 255) : (v & 0xFF); }

// The frame value the pixel pipeline writes for a flat colour, by position
// in the dither matrix.
void framePattern(const GsRegs& regs, int fbBits, uint32_t fba, const GsVertex& v, Target* t)
{
    bool colclamp = gsField(regs.r[GS_COLCLAMP], GS_ONE_BIT) != 0;
    bool dither = fbBits == 16 && gsField(regs.r[GS_DTHE], GS_ONE_BIT) != 0;
    uint32_t a = (v.a | fba) & 0xFF;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int dm = 0;
            if (dither) {
                dm = static_cast<int>(gsField(regs.r[GS_DIMX], gsDimxEntry(x, y)));
                dm = dm >= 4 ? dm - 8 : dm;
            }
            uint32_t r = static_cast<uint32_t>(clampChannel(v.r + dm, colclamp));
            uint32_t g = static_cast<uint32_t>(clampChannel(v.g + dm, colclamp));
            uint32_t b = static_cast<uint32_t>(clampChannel(v.b + dm, colclamp));
            t->pattern[y][x] = fbBits == 16 ? (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10) | ((a >> 7) << 15)
                                            : r | (g << 8) | (b << 16) | (a << 24);
        }
}

} // namespace

bool gsFillPrimitive(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices)
{
    if (primType != GS_SPRITE || (primAttributes & (kTme | kFge | kAbe)) != 0)
        return false;
    int ctx = static_cast<int>(gsField(primAttributes, GS_PRIM_CTXT));
    uint64_t frame = regs.r[GS_FRAME_1 + ctx], zbuf = regs.r[GS_ZBUF_1 + ctx], test = regs.r[GS_TEST_1 + ctx];

    // Per-pixel tests stay with the pipeline; depth ALWAYS needs no reads.
    bool ate = gsField(test, GS_TEST_ATE) != 0 && gsField(test, GS_TEST_ATST) != GS_ATST_ALWAYS;
    bool zte = gsField(test, GS_TEST_ZTE) != 0;
    if (ate || (zte && gsField(test, GS_TEST_ZTST) != GS_ZTST_ALWAYS))
        return false;
    int fpsm = static_cast<int>(gsField(frame, GS_FRAME_PSM));
    if (!gsIsValidPsm(fpsm) || gsBitsPerPixel(fpsm) < 16)
        fpsm = GS_PSMCT32;
    int fbBits = gsBitsPerPixel(fpsm);
    if (gsField(test, GS_TEST_DATE) != 0 && fbBits != 24)
        return false;

    const GsVertex &a = vertices[0], &b = vertices[1];
    if (a.x == b.x || a.y == b.y)
        return true;
    uint64_t xyoffset = regs.r[GS_XYOFFSET_1 + ctx], scissor = regs.r[GS_SCISSOR_1 + ctx];
    int ofx = static_cast<int>(gsField(xyoffset, GS_XYOFFSET_OFX)), ofy = static_cast<int>(gsField(xyoffset, GS_XYOFFSET_OFY));
    int ax = a.x - ofx, bx = b.x - ofx, ay = a.y - ofy, by = b.y - ofy;
    Rect r;
    r.x0 = std::max(ceilPixel(std::min(ax, bx)), static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX0)));
    r.x1 = std::min(ceilPixel(std::max(ax, bx)), static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX1)) + 1);
    r.y0 = std::max(ceilPixel(std::min(ay, by)), static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY0)));
    r.y1 = std::min(ceilPixel(std::max(ay, by)), static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY1)) + 1);
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return true;

    Target f{};
    f.psm = fpsm;
    f.bp = gsField(frame, GS_FRAME_FBP) * 32;
    f.bw = gsField(frame, GS_FRAME_FBW);
    f.half = fbBits == 16;
    uint32_t fbmsk = gsField(frame, GS_FRAME_FBMSK);
    f.keep = fbBits == 16 ? gsFrameMask16(fbmsk) : fbBits == 24 ? fbmsk | 0xFF000000u : fbmsk;
    // Pixels past the buffer's width would land on other rows' pixels.
    if (r.x1 > static_cast<int>(f.bw) * 64)
        return false;
    uint64_t fBegin, fEnd;
    if (!bufferBytes(f, r, &fBegin, &fEnd))
        return false;

    bool zWrite = gsField(zbuf, GS_ZBUF_ZMSK) == 0;
    Target z{};
    uint64_t zBegin = 0, zEnd = 0;
    if (zWrite) {
        z.psm = 0x30 | static_cast<int>(gsField(zbuf, GS_ZBUF_PSM));
        if (!gsIsValidPsm(z.psm))
            z.psm = GS_PSMZ32;
        int zBits = gsBitsPerPixel(z.psm);
        z.bp = gsField(zbuf, GS_ZBUF_ZBP) * 32;
        z.bw = f.bw;
        z.half = zBits == 16;
        z.keep = zBits == 24 ? 0xFF000000u : 0;
        uint32_t zMax = zBits == 32 ? 0xFFFFFFFFu : zBits == 24 ? 0xFFFFFFu : 0xFFFFu;
        uint32_t value = std::min(b.z, zMax);
        for (auto& row : z.pattern)
            std::fill(row, row + 4, value);
        // A depth buffer sharing the frame's memory takes the pipeline's
        // pixel-by-pixel order.
        if (!bufferBytes(z, r, &zBegin, &zEnd) || (zBegin < fEnd && fBegin < zEnd))
            return false;
    }

    framePattern(regs, fbBits, gsField(regs.r[GS_FBA_1 + ctx], GS_ONE_BIT) ? 0x80 : 0, b, &f);
    int scanmsk = static_cast<int>(gsField(regs.r[GS_SCANMSK], GS_SCANMSK_MSK));
    // Not drawn with the current state: stamped here, for copies of them.
    gsMemoryWritten(fBegin, fEnd);
    fill(f, r, scanmsk);
    if (zWrite) {
        gsMemoryWritten(zBegin, zEnd);
        fill(z, r, scanmsk);
    }
    return true;
}
