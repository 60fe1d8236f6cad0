#include "host/gs/GsSynthesizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <thread>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

#include "host/ee/ee.h"
#include "host/gs/GsBands.h"
#include "host/gs/GsRaster.h"

namespace {

enum TransferDirection { TRX_HOST_TO_LOCAL = 0, TRX_LOCAL_TO_HOST = 1, TRX_LOCAL_TO_LOCAL = 2, TRX_NONE = 3 };

// Where the GIF stands on one path: between tags, or inside a tag with pos
// of total data units done (quadwords for PACKED and IMAGE, 64-bit words for
// REGLIST).
struct GifPathState {
    bool inTag = false;
    int flg = 0;
    uint32_t nreg = 0;
    uint64_t total = 0;
    uint64_t pos = 0;
    bool eop = false;
    bool packetEnded = false;
    // The tag's descriptors one a byte, and the one the next data unit goes
    // to (pos modulo nreg): a tag's data is dispatched without a shift and a
    // division per unit.
    uint8_t regs[16] = {};
    uint32_t next = 0;
    // A PACKED tag of vertices as models send them: ST and RGBAQ (in
    // either order) then XYZ2 or XYZF2.
    bool vertices = false;
    bool stFirst = false;
    uint8_t position = 0;
};

// A host/local transfer in progress: the rectangle of the buffer it covers
// and how far it has got.
struct Transfer {
    int direction = TRX_NONE;
    int psm = 0;
    uint32_t bp = 0, bw = 0, x0 = 0, y0 = 0, w = 0, h = 0;
    uint32_t x = 0, y = 0;
    bool done = false;            // every pixel written or read
    GsRowAddress row{};
    uint64_t begin = 0, end = 0;  // the bytes of local memory it may reach
    // A 24-bit pixel may straddle two pieces of data.
    uint8_t partial[3] = {};
    int partialBytes = 0;
};

constexpr uint32_t kOneFloatBits = 0x3F800000u;

// Register values after a reset (and before the first one).
constexpr GsRegs initialRegisters()
{
    GsRegs regs{};
    regs.r[GS_PRMODECONT] = 1;
    regs.r[GS_RGBAQ] = static_cast<uint64_t>(kOneFloatBits) << 32;
    return regs;
}

struct GsMachine {
    GsRegs regs = initialRegisters();
    GsVertex queue[3]{};
    int queued = 0;
    uint32_t packedQ = kOneFloatBits;   // Q of the last PACKED ST, for the next PACKED RGBAQ
    GifPathState paths[4];
    Transfer transfer;
    uint64_t csrEvents = 0;
    GsPrimitiveObserver observer = nullptr;
};

GsMachine gs;
// Host settings rather than machine state: a reset keeps them.
bool gPixelsDrawn = true;
bool gGeneralGif = false;
bool gStripsTogether = true;

// A register the drawing state is decoded from may have changed: queued
// primitives keep the copy they were kicked with, and the rasteriser
// compares its decoded state again.
void stateWritten()
{
    gsBandsStateChanged();
    gsRasterStateWritten(gs.regs);
}

constexpr uint64_t kTex2Fields = (0x3Full << 20) | (0x7FFFFFFull << 37);   // PSM, CBP, CPSM, CSM, CSA, CLD

void resetRegisters()
{
    stateWritten();
    gs.regs = initialRegisters();
    gs.queued = 0;
    gs.packedQ = kOneFloatBits;
    for (GifPathState& p : gs.paths)
        p = GifPathState{};
    gs.transfer = Transfer{};
    gs.csrEvents = 0;
    gsRasterReset();
}

// ---- vertex queue and drawing kick ----

// Vertices a primitive type needs (0: no primitive), and the type drawn.
constexpr int kVerticesPerPrimitive[8] = {1, 2, 2, 3, 3, 3, 2, 0};
constexpr int kDrawnType[8] = {GS_POINT, GS_LINE, GS_LINE, GS_TRIANGLE, GS_TRIANGLE, GS_TRIANGLE, GS_SPRITE, 7};

// The vertex keeps the registers' own layouts: X, Y and Z as XYZ2 holds
// them, R G B A as the low half of RGBAQ, S and T as ST, U and V as UV.
static_assert(offsetof(GsVertex, x) == 0 && offsetof(GsVertex, y) == 2 && offsetof(GsVertex, z) == 4 &&
              offsetof(GsVertex, r) == 8 && offsetof(GsVertex, g) == 9 && offsetof(GsVertex, b) == 10 &&
              offsetof(GsVertex, a) == 11 && offsetof(GsVertex, s) == 12 && offsetof(GsVertex, t) == 16 &&
              offsetof(GsVertex, q) == 20 && offsetof(GsVertex, u) == 24 && offsetof(GsVertex, v) == 26,
              "vertex fields out of register order");

// What a vertex latches, in the registers' layouts (position as XYZ2 holds
// it, fog already dropped from an XYZF2 one). Four whole words: a vertex
// written a field at a time is read back by the rasteriser in wide loads
// from narrow stores just made, which stalls.
void fillVertex(GsVertex& v, uint64_t position, uint32_t rgba, uint64_t st, uint32_t q, uint32_t uv, uint32_t fog)
{
    unsigned char* at = reinterpret_cast<unsigned char*>(&v);
    const uint64_t colourS = rgba | (st << 32), tq = (st >> 32) | static_cast<uint64_t>(q) << 32;
    const uint64_t uvFog = uv | static_cast<uint64_t>(fog) << 32;
#if defined(__x86_64__)
    // Two stores of 16 bytes: the kick that follows reads the vertex in
    // quadwords (the queue's copy, the set-up's S and T), and a load that
    // spans two stores still in flight waits for both to reach the cache.
    static_assert(offsetof(GsVertex, r) == 8 && offsetof(GsVertex, t) == 16 && offsetof(GsVertex, u) == 24);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                     _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(position)),
                                        _mm_cvtsi64_si128(static_cast<long long>(colourS))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16),
                     _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(tq)),
                                        _mm_cvtsi64_si128(static_cast<long long>(uvFog))));
#else
    std::memcpy(at + offsetof(GsVertex, x), &position, 8);
    std::memcpy(at + offsetof(GsVertex, r), &colourS, 8);
    std::memcpy(at + offsetof(GsVertex, t), &tq, 8);
    std::memcpy(at + offsetof(GsVertex, u), &uvFog, 8);
#endif
}

// UV as a vertex keeps it: the 14 bits of each coordinate.
inline uint32_t vertexUv(uint64_t uv) { return static_cast<uint32_t>(uv) & 0x3FFF3FFFu; }

void latchVertex(GsVertex& v, uint64_t xyz, bool withFog)
{
    const uint64_t* r = gs.regs.r;
    const uint64_t position = withFog ? xyz & 0x00FFFFFFFFFFFFFFull : xyz;
    const uint64_t rgbaq = r[GS_RGBAQ];
    fillVertex(v, position, static_cast<uint32_t>(rgbaq), r[GS_ST], static_cast<uint32_t>(rgbaq >> 32),
               vertexUv(r[GS_UV]), static_cast<uint32_t>((withFog ? xyz : r[GS_FOG]) >> 56));
}

// PRIM's type with the attributes a kick draws with: PRIM's own, or
// PRMODE's when PRMODECONT says so.
uint64_t kickAttributes()
{
    uint64_t prim = gs.regs.r[GS_PRIM];
    uint64_t attributes = (gs.regs.r[GS_PRMODECONT] & 1) ? prim : gs.regs.r[GS_PRMODE];
    return (prim & 7) | (attributes & 0x7F8);
}

// Where kicked primitives go (see gsBandsDrawFunction); nowhere when pixels
// are not drawn. Asked once for a run of kicks.
GsDrawFunction kickDrawing() { return gPixelsDrawn ? gsBandsDrawFunction() : nullptr; }

// A primitive of the given type has all its vertices: the observer sees it
// and it is drawn with the registers as they are now.
// `observer` is gs.observer, which a run of kicks reads once.
void kickPrimitive(int type, uint64_t primAttributes, const GsVertex* vertices, GsDrawFunction draw,
                   GsPrimitiveObserver observer)
{
    if (observer) {
        gsBandsFlush();   // an observer may look at memory as the primitive finds it
        observer(gs.regs, primAttributes, kDrawnType[type], vertices);
    }
    if (draw)
        draw(gs.regs, primAttributes, kDrawnType[type], vertices);
}

// A vertex joins the queue; once the primitive has all its vertices it is
// drawn (unless the position came through XYZ3/XYZF3) and the queue keeps
// what the next one shares: a strip its last two, a fan its first and last.
void addVertex(uint64_t xyz, bool withFog, bool kick)
{
    int type = static_cast<int>(gs.regs.r[GS_PRIM] & 7);
    int needed = kVerticesPerPrimitive[type];
    if (needed == 0)
        return;
    latchVertex(gs.queue[gs.queued++], xyz, withFog);
    if (gs.queued < needed)
        return;
    if (kick)
        kickPrimitive(type, kickAttributes(), gs.queue, kickDrawing(), gs.observer);
    switch (type) {
    case GS_LINESTRIP:
        gs.queue[0] = gs.queue[1];
        gs.queued = 1;
        break;
    case GS_TRISTRIP:
        gs.queue[0] = gs.queue[1];
        gs.queue[1] = gs.queue[2];
        gs.queued = 2;
        break;
    case GS_TRIFAN:
        gs.queue[1] = gs.queue[2];
        gs.queued = 2;
        break;
    default:
        gs.queued = 0;
        break;
    }
}

// ---- transfers ----

// The transfer that the functions below move on: the GS's own, or, on a
// thread that stores a piece of data the drawing queue held back, the copy
// of the transfer as it stood when the piece came.
thread_local Transfer* tQueuedTransfer = nullptr;
Transfer& activeTransfer() { return tQueuedTransfer ? *tQueuedTransfer : gs.transfer; }

void transferSetRow()
{
    Transfer& t = activeTransfer();
    t.row = gsRowAddress(t.psm, t.bp, t.bw, (t.y0 + t.y) & 2047);
}

// Moves the transfer from the start of a row on by `rows` whole rows, no
// more than are left: the row address is worked out once, for the row it
// lands on.
void transferAdvanceRows(uint32_t rows)
{
    Transfer& t = activeTransfer();
    t.x = 0;
    t.y += rows;
    if (t.y < t.h) {
        transferSetRow();
        return;
    }
    t.done = true;
    // A read stays pending until the host has taken its last bytes.
    if (t.direction != TRX_LOCAL_TO_HOST)
        t.direction = TRX_NONE;
}

// Moves the transfer on by pixels, which never run past the end of the row.
void transferAdvance(uint32_t pixels)
{
    Transfer& t = activeTransfer();
    t.x += pixels;
    if (t.x < t.w)
        return;
    transferAdvanceRows(1);
}

uint32_t transferGet()
{
    Transfer& t = gs.transfer;
    uint32_t a = t.row.at((t.x0 + t.x) & 2047);
    uint32_t value;
    switch (gsAddressUnit(t.psm)) {
    case GS_UNIT_HALF: value = gsLoadHalf(a); break;
    case GS_UNIT_BYTE: value = gsLoadByte(a); break;
    case GS_UNIT_NIBBLE: value = gsLoadNibble(a); break;
    default:
        value = gsLoadWord(a);
        if (t.psm == GS_PSMT8H) value >>= 24;
        else if (t.psm == GS_PSMT4HL) value = (value >> 24) & 0xF;
        else if (t.psm == GS_PSMT4HH) value >>= 28;
        break;
    }
    transferAdvance(1);
    return value;
}

// A stretch of a row inside one page, from pixel x of the page's row on:
// its pixel i is at (base + offsets[i]) & mask in the format's unit. Page
// widths divide 2048, so a span never crosses the wrap of x either.
struct RowSpan {
    const uint16_t* offsets;
    uint32_t base;
    uint32_t mask;
    uint32_t x;
    uint32_t count;
};

RowSpan rowSpan(const GsRowAddress& row, uint32_t x, uint32_t pixels)
{
    uint32_t inPage = x & row.xMask;
    uint32_t count = std::min(pixels, row.xMask + 1 - inPage);
    return {row.offsets + inPage, row.base + (x >> row.xShift) * row.pageUnits, row.mask, inPage, count};
}

// Within a block's row the layout gathers pixels into memory words, so that
// whole groups are stored a word (or two) at a time: 32-bit pixels x and
// x + 1 (x even) are neighbouring words; of 16 16-bit pixels, x and x + 8
// are the two halves of one word; of 32 4-bit pixels, x, x + 8, x + 16 and
// x + 24 are nibbles 2 apart in one word. Pixels outside a whole group go
// one by one.

void storeSpan32(const RowSpan& s, const uint8_t* src)
{
    GsWord* words = gsMemoryWords();
    uint32_t i = 0;
    if (s.x & 1) {
        std::memcpy(&words[(s.base + s.offsets[0]) & s.mask], src, 4);
        i = 1;
    }
    for (; i + 2 <= s.count; i += 2)
        std::memcpy(&words[(s.base + s.offsets[i]) & s.mask], src + 4 * i, 8);
    if (i < s.count)
        std::memcpy(&words[(s.base + s.offsets[i]) & s.mask], src + 4 * i, 4);
}

void storeSpan24(const RowSpan& s, const uint8_t* src)
{
    GsWord* words = gsMemoryWords();
    for (uint32_t i = 0; i < s.count; ++i) {
        GsWord& w = words[(s.base + s.offsets[i]) & s.mask];
        const uint8_t* p = src + 3 * i;
        w = (w & 0xFF000000u) | p[0] | p[1] << 8 | p[2] << 16;
    }
}

void storeSpan16(const RowSpan& s, const uint8_t* src)
{
    auto pixel = [src](uint32_t i) { return uint32_t(src[2 * i] | src[2 * i + 1] << 8); };
    GsHalf* halves = gsMemoryHalves();
    GsWord* words = gsMemoryWords();
    uint32_t i = 0;
    for (;;) {
        for (; i < s.count && ((s.x + i) & 15) != 0; ++i)
            halves[(s.base + s.offsets[i]) & s.mask] = static_cast<uint16_t>(pixel(i));
        if (s.count - i < 16)
            break;
        for (uint32_t j = i; j < i + 8; ++j)
            words[((s.base + s.offsets[j]) & s.mask) >> 1] = pixel(j) | pixel(j + 8) << 16;
        i += 16;
    }
    for (; i < s.count; ++i)
        halves[(s.base + s.offsets[i]) & s.mask] = static_cast<uint16_t>(pixel(i));
}

// 8-bit pixels go byte by byte: their pairs' other bytes belong to
// neighbouring rows, and a read-modify-write of the word costs more than two
// byte stores.
void storeSpan8(const RowSpan& s, const uint8_t* src)
{
    uint8_t* bytes = gsLocalMemory();
    for (uint32_t i = 0; i < s.count; ++i)
        bytes[(s.base + s.offsets[i]) & s.mask] = src[i];
}

// 4-bit pixels start at nibble (0 low, 1 high) of src's first byte.
void storeSpan4(const RowSpan& s, const uint8_t* src, uint32_t nibble)
{
    auto pixel = [src, nibble](uint32_t i) {
        uint32_t k = nibble + i;
        return uint32_t(src[k >> 1] >> ((k & 1) * 4)) & 0xF;
    };
    uint8_t* bytes = gsLocalMemory();
    GsWord* words = gsMemoryWords();
    auto one = [&](uint32_t i) {
        uint32_t a = (s.base + s.offsets[i]) & s.mask;
        uint8_t& b = bytes[a >> 1];
        b = static_cast<uint8_t>((a & 1) ? (b & 0x0F) | pixel(i) << 4 : (b & 0xF0) | pixel(i));
    };
    uint32_t i = 0;
    for (;;) {
        for (; i < s.count && ((s.x + i) & 31) != 0; ++i)
            one(i);
        if (s.count - i < 32)
            break;
        for (uint32_t j = i; j < i + 8; ++j) {
            uint32_t a = (s.base + s.offsets[j]) & s.mask, shift = (a & 7) * 4;
            uint32_t v = pixel(j) | pixel(j + 8) << 8 | pixel(j + 16) << 16 | pixel(j + 24) << 24;
            GsWord& w = words[a >> 3];
            w = (w & ~(0x0F0F0F0Fu << shift)) | v << shift;
        }
        i += 32;
    }
    for (; i < s.count; ++i)
        one(i);
}

// The H formats put their index in the top bits of a 32-bit word and leave
// the rest of it alone.
void storeSpanHigh(int psm, const RowSpan& s, const uint8_t* src, uint32_t nibble)
{
    GsWord* words = gsMemoryWords();
    if (psm == GS_PSMT8H) {
        for (uint32_t i = 0; i < s.count; ++i) {
            GsWord& w = words[(s.base + s.offsets[i]) & s.mask];
            w = (w & 0x00FFFFFFu) | uint32_t(src[i]) << 24;
        }
        return;
    }
    uint32_t shift = psm == GS_PSMT4HL ? 24 : 28;
    for (uint32_t i = 0; i < s.count; ++i) {
        uint32_t k = nibble + i;
        uint32_t v = (src[k >> 1] >> ((k & 1) * 4)) & 0xF;
        GsWord& w = words[(s.base + s.offsets[i]) & s.mask];
        w = (w & ~(0xFu << shift)) | v << shift;
    }
}

void storeSpan(int psm, const RowSpan& s, const uint8_t* src, uint32_t nibble)
{
    switch (psm) {
    case GS_PSMCT32: case GS_PSMZ32: storeSpan32(s, src); break;
    case GS_PSMCT24: case GS_PSMZ24: storeSpan24(s, src); break;
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: storeSpan16(s, src); break;
    case GS_PSMT8: storeSpan8(s, src); break;
    case GS_PSMT4: storeSpan4(s, src, nibble); break;
    case GS_PSMT8H: case GS_PSMT4HL: case GS_PSMT4HH: storeSpanHigh(psm, s, src, nibble); break;
    default: break;
    }
}

// Pixels [x, x + count) of a row from data's pixel `at` on.
void storeRun(int psm, const GsRowAddress& row, uint32_t x, uint32_t count, const uint8_t* data, size_t at)
{
    uint32_t bits = static_cast<uint32_t>(gsBitsPerPixel(psm));
    for (uint32_t left = count; left != 0;) {
        RowSpan span = rowSpan(row, x, left);
        size_t pixel = at + (count - left);
        storeSpan(psm, span, data + pixel * bits / 8, static_cast<uint32_t>(pixel & 1));
        left -= span.count;
        x = (x + span.count) & 2047;
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define TRANSFER_COLUMNS 1
#define SSSE3_FN __attribute__((target("ssse3")))

// A column's layout as byte shuffles: output chunk o of the column is the
// OR of the four 16-byte runs of data, each shuffled by mask[o][run] (the
// bytes another run supplies are zeroed).
struct ColumnShuffle {
    __m128i mask[4][4];
};

ColumnShuffle columnShuffle(const GsColumnLayout& l)
{
    alignas(16) uint8_t bytes[4][4][16];
    for (int o = 0; o < 4; ++o)
        for (int run = 0; run < 4; ++run)
            for (int i = 0; i < 16; ++i) {
                uint8_t from = l.from[o * 16 + i];
                bytes[o][run][i] = (from >> 4) == run ? from & 15 : 0x80;
            }
    ColumnShuffle c;
    std::memcpy(c.mask, bytes, sizeof bytes);
    return c;
}

const ColumnShuffle& columnShuffle(int psm, uint32_t oddColumn)
{
    static const ColumnShuffle shuffles[4] = {
        columnShuffle(*gsColumnLayout(GS_PSMCT32, 0)), columnShuffle(*gsColumnLayout(GS_PSMCT16, 0)),
        columnShuffle(*gsColumnLayout(GS_PSMT8, 0)), columnShuffle(*gsColumnLayout(GS_PSMT8, 1))};
    const uint32_t bytes = gsColumnLayout(psm, 0)->bytesPerPixel;
    return shuffles[bytes == 4 ? 0 : bytes == 2 ? 1 : 2 + (oddColumn & 1)];
}

// A row of columns as the loops below walk it, in locals: the stores into
// local memory could, for all the compiler knows, change the layout or the
// row they were read from, which it would then read again every column.
struct ColumnWalk {
    GsRowAddress row;
    uint32_t width, bytesPerPixel, unitMask;
    uint8_t* memory;
    // Where a column's four runs of data start: four rows of 16 bytes, or
    // both halves of two rows of 32.
    size_t runAt[4];

    ColumnWalk(const GsColumnLayout& l, const GsRowAddress& r, size_t rowBytes)
        : row(r), width(l.width), bytesPerPixel(l.bytesPerPixel), unitMask(~(64 / l.bytesPerPixel - 1)),
          memory(gsLocalMemory())
    {
        for (size_t run = 0; run < 4; ++run)
            runAt[run] = l.rows == 4 ? run * rowBytes : (run >> 1) * rowBytes + (run & 1) * 16;
    }
    // The 64 bytes of the column holding pixel x of the row.
    uint8_t* column(uint32_t x) const { return memory + size_t{row.at(x & 2047) & unitMask} * bytesPerPixel; }
};

// Whole columns of one row of columns: `columns` of them from pixel x of
// the row on, their data from src on, rowBytes from one row of data to the
// next.
SSSE3_FN void storeColumns(const GsColumnLayout& l, const ColumnShuffle& shuffle, const GsRowAddress& row,
                           uint32_t x, uint32_t columns, const uint8_t* src, size_t rowBytes)
{
    const ColumnWalk w(l, row, rowBytes);
    for (uint32_t c = 0; c < columns; ++c, x += w.width, src += w.width * w.bytesPerPixel) {
        const __m128i runs[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w.runAt[0])),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w.runAt[1])),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w.runAt[2])),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w.runAt[3]))};
        uint8_t* column = w.column(x);
        for (int o = 0; o < 4; ++o) {
            const __m128i* m = shuffle.mask[o];
            __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(runs[0], m[0]), _mm_shuffle_epi8(runs[1], m[1])),
                                     _mm_or_si128(_mm_shuffle_epi8(runs[2], m[2]), _mm_shuffle_epi8(runs[3], m[3])));
            _mm_store_si128(reinterpret_cast<__m128i*>(column + 16 * o), v);
        }
    }
}

// storeColumns two output chunks at a time: each run fills both halves of
// a 256-bit register, and one in-lane shuffle applies the masks of chunk o
// to the low half and those of chunk o + 1 to the high half.
__attribute__((target("avx2"))) void storeColumnsAvx2(const GsColumnLayout& l, const ColumnShuffle& shuffle,
                                                      const GsRowAddress& row, uint32_t x, uint32_t columns,
                                                      const uint8_t* src, size_t rowBytes)
{
    const ColumnWalk w(l, row, rowBytes);
    __m256i masks[2][4];
    for (int pair = 0; pair < 2; ++pair)
        for (int run = 0; run < 4; ++run)
            masks[pair][run] = _mm256_inserti128_si256(_mm256_castsi128_si256(shuffle.mask[2 * pair][run]),
                                                       shuffle.mask[2 * pair + 1][run], 1);
    for (uint32_t c = 0; c < columns; ++c, x += w.width, src += w.width * w.bytesPerPixel) {
        __m256i runs[4];
        for (int run = 0; run < 4; ++run)
            runs[run] =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w.runAt[run])));
        uint8_t* column = w.column(x);
        for (int pair = 0; pair < 2; ++pair) {
            const __m256i* m = masks[pair];
            __m256i v = _mm256_or_si256(
                _mm256_or_si256(_mm256_shuffle_epi8(runs[0], m[0]), _mm256_shuffle_epi8(runs[1], m[1])),
                _mm256_or_si256(_mm256_shuffle_epi8(runs[2], m[2]), _mm256_shuffle_epi8(runs[3], m[3])));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + 32 * pair), v);
        }
    }
}

// Whether uploads store their columns with AVX2: where the processor has
// it, unless a test has turned it off.
bool gTransferAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// The layout to store the open transfer's rows a column at a time with, or
// null when it cannot: a format without one, rows that wrap round x = 2048
// (a pixel could then be written twice, and order would matter), or a
// rectangle too narrow to hold a whole column.
const GsColumnLayout* transferColumns()
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    const Transfer& t = activeTransfer();
    const GsColumnLayout* l = gsColumnLayout(t.psm, 0);
    if (!ssse3 || !l || t.x0 + t.w > 2048)
        return nullptr;
    uint32_t head = -t.x0 & (l->width - 1);
    return head + l->width <= t.w ? l : nullptr;
}

// Stores the next l.rows whole rows of the transfer, which start on a row
// of columns: the columns they cover whole at once, the pixels left at
// either end row by row.
void storeColumnRows(const GsColumnLayout& l, const uint8_t* data)
{
    Transfer& t = activeTransfer();
    const uint32_t y = (t.y0 + t.y) & 2047;
    const uint32_t head = -t.x0 & (l.width - 1);
    const uint32_t columns = (t.w - head) / l.width;
    const uint32_t tail = head + columns * l.width;
    const size_t rowBytes = size_t{t.w} * l.bytesPerPixel;
    (gTransferAvx2 ? storeColumnsAvx2 : storeColumns)(l, columnShuffle(t.psm, (y / l.rows) & 1), t.row, t.x0 + head,
                                                       columns, data + head * l.bytesPerPixel, rowBytes);
    if (head == 0 && tail == t.w)
        return;
    for (uint32_t r = 0; r < l.rows; ++r) {
        GsRowAddress row = r == 0 ? t.row : gsRowAddress(t.psm, t.bp, t.bw, y + r);
        storeRun(t.psm, row, t.x0, head, data, size_t{r} * t.w);
        storeRun(t.psm, row, t.x0 + tail, t.w - tail, data, size_t{r} * t.w + tail);
    }
}
#endif

// Stores up to pixels whole pixels of data a row-run at a time and returns
// how many were stored: fewer when the transfer completes first. Without
// `store` only moves the transfer on, as storing them would.
size_t transferStore(const uint8_t* data, size_t pixels, bool store)
{
    Transfer& t = activeTransfer();
#if TRANSFER_COLUMNS
    const GsColumnLayout* columns = transferColumns();
#endif
    size_t stored = 0;
    while (stored < pixels && t.direction == TRX_HOST_TO_LOCAL) {
#if TRANSFER_COLUMNS
        // Whole rows of columns while the data holds them.
        if (columns && t.x == 0 && ((t.y0 + t.y) & (columns->rows - 1)) == 0 && t.h - t.y >= columns->rows &&
            pixels - stored >= size_t{columns->rows} * t.w) {
            if (store)
                storeColumnRows(*columns, data + stored * columns->bytesPerPixel);
            stored += size_t{columns->rows} * t.w;
            transferAdvanceRows(columns->rows);
            continue;
        }
#endif
        uint32_t run = static_cast<uint32_t>(std::min<size_t>(t.w - t.x, pixels - stored));
        if (store)
            storeRun(t.psm, t.row, (t.x0 + t.x) & 2047, run, data, stored);
        stored += run;
        transferAdvance(run);
    }
    return stored;
}

// Host-to-local data, packed as the format's pixels back to back (4-bit
// pixels low nibble first); whatever follows the last pixel is dropped, and
// so is a 16- or 32-bit fraction at the end of the data. A 24-bit pixel cut
// by the end of the data is finished by the next. Without `store` the
// transfer only moves on.
void transferPiece(const uint8_t* data, size_t bytes, bool store)
{
    Transfer& t = activeTransfer();
    if (store)
        gsMemoryWritten(t.begin, t.end);
    int bits = gsBitsPerPixel(t.psm);
    if (bits == 4) {
        transferStore(data, bytes * 2, store);
        return;
    }
    if (bits != 24) {
        transferStore(data, bytes / static_cast<size_t>(bits / 8), store);
        return;
    }
    if (t.partialBytes != 0) {
        size_t take = std::min<size_t>(3 - t.partialBytes, bytes);
        std::memcpy(t.partial + t.partialBytes, data, take);
        t.partialBytes += static_cast<int>(take);
        data += take;
        bytes -= take;
        if (t.partialBytes < 3)
            return;
        t.partialBytes = 0;
        transferStore(t.partial, 1, store);
    }
    size_t whole = bytes / 3;
    if (transferStore(data, whole, store) < whole || t.direction != TRX_HOST_TO_LOCAL)
        return;
    t.partialBytes = static_cast<int>(bytes - whole * 3);
    std::memcpy(t.partial, data + whole * 3, static_cast<size_t>(t.partialBytes));
}

// A piece the drawing queue held back, stored on whichever thread runs it
// into the copy of the transfer it came with.
void storeQueuedPiece(const void* state, const uint8_t* data, size_t bytes)
{
    Transfer t;
    std::memcpy(static_cast<void*>(&t), state, sizeof t);
    Transfer* outer = tQueuedTransfer;
    tQueuedTransfer = &t;
    transferPiece(data, bytes, true);
    tQueuedTransfer = outer;
}
static_assert(std::is_trivially_copyable_v<Transfer> && sizeof(Transfer) <= GS_BANDS_QUEUED_STATE);

void transferWrite(const uint8_t* data, size_t bytes)
{
    Transfer& t = gs.transfer;
    if (t.direction != TRX_HOST_TO_LOCAL)
        return;
    // Primitives kicked before, or while the transfer is open, that read or
    // draw where it writes: the piece waits behind them in the drawing
    // queue, or they are drawn first.
    if (gsBandsQueueWrite(t.begin, t.end, storeQueuedPiece, &t, sizeof t, data, bytes)) {
        transferPiece(data, bytes, false);
        return;
    }
    transferPiece(data, bytes, true);
}

void startTransfer(int direction)
{
    const uint64_t* r = gs.regs.r;
    uint64_t bitblt = r[GS_BITBLTBUF], pos = r[GS_TRXPOS], reg = r[GS_TRXREG];
    Transfer& t = gs.transfer;
    t = Transfer{};
    t.w = gsField(reg, GS_TRXREG_RRW);
    t.h = gsField(reg, GS_TRXREG_RRH);
    if (direction == TRX_NONE || t.w == 0 || t.h == 0)
        return;
    if (direction == TRX_LOCAL_TO_LOCAL) {
        int spsm = static_cast<int>(gsField(bitblt, GS_BITBLTBUF_SPSM));
        int dpsm = static_cast<int>(gsField(bitblt, GS_BITBLTBUF_DPSM));
        uint32_t sbp = gsField(bitblt, GS_BITBLTBUF_SBP), sbw = gsField(bitblt, GS_BITBLTBUF_SBW);
        uint32_t dbp = gsField(bitblt, GS_BITBLTBUF_DBP), dbw = gsField(bitblt, GS_BITBLTBUF_DBW);
        uint32_t sx = gsField(pos, GS_TRXPOS_SSAX), sy = gsField(pos, GS_TRXPOS_SSAY);
        uint32_t dx = gsField(pos, GS_TRXPOS_DSAX), dy = gsField(pos, GS_TRXPOS_DSAY);
        // The order only matters when the rectangles overlap: bit 0 of DIR
        // runs the rows bottom to top, bit 1 the pixels right to left.
        int dir = static_cast<int>(gsField(pos, GS_TRXPOS_DIR));
        // Queued primitives that draw what it reads, or read or draw what it writes.
        uint64_t begin, end;
        gsRectangleBytes(spsm, sbp, sbw, sx, sy, t.w, t.h, &begin, &end);
        gsBandsFlushIfDrawn(begin, end);
        gsRectangleBytes(dpsm, dbp, dbw, dx, dy, t.w, t.h, &begin, &end);
        gsBandsFlushIfTouched(begin, end);
        gsMemoryWritten(begin, end);
        for (uint32_t j = 0; j < t.h; ++j) {
            uint32_t yy = (dir & 1) ? t.h - 1 - j : j;
            for (uint32_t i = 0; i < t.w; ++i) {
                uint32_t xx = (dir & 2) ? t.w - 1 - i : i;
                uint32_t v = gsReadPixel(spsm, sbp, sbw, (sx + xx) & 2047, (sy + yy) & 2047);
                gsWritePixel(dpsm, dbp, dbw, (dx + xx) & 2047, (dy + yy) & 2047, v);
            }
        }
        return;
    }
    if (direction == TRX_HOST_TO_LOCAL) {
        t.bp = gsField(bitblt, GS_BITBLTBUF_DBP);
        t.bw = gsField(bitblt, GS_BITBLTBUF_DBW);
        t.psm = static_cast<int>(gsField(bitblt, GS_BITBLTBUF_DPSM));
        t.x0 = gsField(pos, GS_TRXPOS_DSAX);
        t.y0 = gsField(pos, GS_TRXPOS_DSAY);
    } else {
        t.bp = gsField(bitblt, GS_BITBLTBUF_SBP);
        t.bw = gsField(bitblt, GS_BITBLTBUF_SBW);
        t.psm = static_cast<int>(gsField(bitblt, GS_BITBLTBUF_SPSM));
        t.x0 = gsField(pos, GS_TRXPOS_SSAX);
        t.y0 = gsField(pos, GS_TRXPOS_SSAY);
    }
    if (!gsIsValidPsm(t.psm))
        return;
    t.direction = direction;
    gsRectangleBytes(t.psm, t.bp, t.bw, t.x0, t.y0, t.w, t.h, &t.begin, &t.end);
    transferSetRow();
}

// ---- GIF ----

// A general register write from a GIF packet (or from gsWriteRegister).
void writeRegister(int address, uint64_t value);

void writeTex0(int context, uint64_t value)
{
    gs.regs.r[GS_TEX0_1 + context] = value;
    gsTex0Written(gs.regs, context, value);
}

// XYZ2, XYZF2, XYZ3 or XYZF3 written: the vertex joins the queue.
inline void writePosition(int address, uint64_t value)
{
    gs.regs.r[address] = value;
    addVertex(value, address == GS_XYZF2 || address == GS_XYZF3, address == GS_XYZ2 || address == GS_XYZF2);
}

// R G B A of a PACKED RGBAQ quadword: the low bytes of its four words.
inline uint32_t packedColour(const uint64_t* q)
{
#if defined(__SSE2__)
    // Masked to a byte, every word packs to itself through both saturations.
    __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), _mm_set1_epi32(0xFF));
    v = _mm_packs_epi32(v, v);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    const uint64_t lo = q[0], hi = q[1];
    return static_cast<uint32_t>((lo & 0xFF) | ((lo >> 32) & 0xFF) << 8 | (hi & 0xFF) << 16 | ((hi >> 32) & 0xFF) << 24);
#endif
}

// The position register a PACKED XYZ quadword writes: its descriptor's, or
// the one that does not draw when ADC is set.
constexpr int noKickPosition(int descriptor) { return descriptor == GS_XYZF2 ? GS_XYZF3 : GS_XYZ3; }
inline bool packedAdc(const uint64_t* q) { return (q[1] >> 47) & 1; }

// The XYZ2 layout of a PACKED XYZ2 or XYZF2 quadword (fog in the top byte of
// the latter).
template <int POSITION>
inline uint64_t packedPosition(const uint64_t* q)
{
    const uint64_t lo = q[0], hi = q[1];
    const uint64_t xy = (lo & 0xFFFF) | ((lo >> 32) & 0xFFFF) << 16;
    if (POSITION == GS_XYZF2)
        return xy | ((hi >> 4) & 0xFFFFFF) << 32 | ((hi >> 36) & 0xFF) << 56;
    return xy | (hi & 0xFFFFFFFFu) << 32;
}

// One PACKED data quadword for its descriptor. Inlined into the tag's loop:
// a run of ST, RGBAQ and XYZ quadwords costs no call until a vertex is added.
inline void writePacked(int descriptor, const uint64_t* q)
{
    uint64_t lo = q[0], hi = q[1];
    switch (descriptor) {
    case GS_PRIM:
        writeRegister(GS_PRIM, lo & 0x7FF);
        break;
    case GS_RGBAQ:
        gs.regs.r[GS_RGBAQ] = packedColour(q) | static_cast<uint64_t>(gs.packedQ) << 32;
        break;
    case GS_ST:
        gs.regs.r[GS_ST] = lo;
        gs.packedQ = static_cast<uint32_t>(hi);
        break;
    case GS_UV:
        gs.regs.r[GS_UV] = (lo & 0x3FFF) | ((lo >> 32) & 0x3FFF) << 16;
        break;
    case GS_XYZF2: case GS_XYZF3:
        writePosition(descriptor == GS_XYZF3 || packedAdc(q) ? GS_XYZF3 : GS_XYZF2, packedPosition<GS_XYZF2>(q));
        break;
    case GS_XYZ2: case GS_XYZ3:
        writePosition(descriptor == GS_XYZ3 || packedAdc(q) ? GS_XYZ3 : GS_XYZ2, packedPosition<GS_XYZ2>(q));
        break;
    case GS_FOG:
        gs.regs.r[GS_FOG] = ((hi >> 36) & 0xFF) << 56;
        break;
    case GS_AD:
        writeRegister(static_cast<int>(hi & 0xFF), lo);
        break;
    case GS_NOP:
        break;
    case GS_TEX0_1: case GS_TEX0_2: case GS_CLAMP_1: case GS_CLAMP_2:
        writeRegister(descriptor, lo);
        break;
    default:
        // The one descriptor left (0x0B) has no register behind it.
        break;
    }
}

void startTag(GifPathState& p, const uint64_t* q)
{
    uint64_t tag = q[0];
    uint64_t nloop = gsGet(tag, GS_GIFTAG_NLOOP);
    p.eop = gsGet(tag, GS_GIFTAG_EOP) != 0;
    p.flg = static_cast<int>(gsGet(tag, GS_GIFTAG_FLG));
    p.nreg = gsField(tag, GS_GIFTAG_NREG);
    if (p.nreg == 0)
        p.nreg = 16;
    for (uint32_t i = 0; i < p.nreg; ++i)
        p.regs[i] = static_cast<uint8_t>((q[1] >> (4 * i)) & 0xF);
    p.next = 0;
    p.pos = 0;
    const int first = p.regs[0], second = p.regs[1], third = p.regs[2];
    p.vertices = p.flg == GS_GIF_PACKED && p.nreg == 3 && (third == GS_XYZ2 || third == GS_XYZF2) &&
                 ((first == GS_ST && second == GS_RGBAQ) || (first == GS_RGBAQ && second == GS_ST));
    p.stFirst = first == GS_ST;
    p.position = static_cast<uint8_t>(third);
    if (p.flg == GS_GIF_PACKED) {
        gs.packedQ = kOneFloatBits;
        if (gsGet(tag, GS_GIFTAG_PRE))
            writeRegister(GS_PRIM, gsGet(tag, GS_GIFTAG_PRIM));
        p.total = nloop * p.nreg;
    } else if (p.flg == GS_GIF_REGLIST) {
        p.total = nloop * p.nreg;
    } else {
        p.total = nloop;
    }
    p.inTag = p.total != 0;
    if (!p.inTag && p.eop)
        p.packetEnded = true;
}

// The descriptor of the next data unit; steps to the one after.
inline int nextDescriptor(GifPathState& p)
{
    int d = p.regs[p.next];
    if (++p.next == p.nreg)
        p.next = 0;
    return d;
}

// Whole vertices of three quadwords from `at` to `end`, the descriptors
// known: each vertex is latched straight from its quadwords (the registers
// written as each descriptor would write them, for the kicks to see) into
// a run of the queue kept here, and a strip's primitives are drawn from
// that run where they lie, with no vertex copied on. `TYPE` is PRIM's type
// when it is one the models draw (a strip or a list of triangles), which
// the loop then never asks about; kAnyType reads it.
constexpr int kAnyType = -1;

template <int FIRST, int SECOND, int POSITION, int TYPE>
const uint64_t* writeVertexRun(const uint64_t* at, const uint64_t* end)
{
    static_assert((FIRST == GS_ST && SECOND == GS_RGBAQ) || (FIRST == GS_RGBAQ && SECOND == GS_ST));
    const int type = TYPE == kAnyType ? static_cast<int>(gs.regs.r[GS_PRIM] & 7) : TYPE;
    const int needed = kVerticesPerPrimitive[type];
    if (needed == 0) {
        // No primitive: the registers are written and nothing is queued.
        for (; at != end; at += 6) {
            writePacked(FIRST, at);
            writePacked(SECOND, at + 2);
            writePacked(POSITION, at + 4);
        }
        return at;
    }
    constexpr int kRun = 48;
    GsVertex run[kRun];
    // The queue is run[n - queued, n): a strip's primitive always ends at n.
    int queued = gs.queued, n = queued;
    // Nothing in the run writes PRIM, PRMODE or PRMODECONT.
    const uint64_t attributes = kickAttributes();
    const GsDrawFunction draw = kickDrawing();
    // Nor does anything it calls set the observer: looked at once, here, and
    // not again with every kick.
    const GsPrimitiveObserver observer = gs.observer;
    std::copy(gs.queue, gs.queue + queued, run);
    // A strip drawn here and now, with nobody looking at each primitive, has
    // the triangles of the run drawn together (bit i: the one of run[i, i + 3)):
    // nothing in the run changes what they are drawn with, nor looks at what
    // they draw. They go before the run is moved down and when it ends.
    const bool together = TYPE == GS_TRISTRIP && draw == gsDrawPrimitive && observer == nullptr && gStripsTogether;
    uint64_t pending = 0;
    static_assert(kRun <= 66, "a run's triangles are more than the bits of a mask");
    uint64_t* r = gs.regs.r;
    const uint32_t uv = vertexUv(r[GS_UV]), fog = static_cast<uint32_t>(r[GS_FOG] >> 56);
    for (; at != end; at += 6) {
        writePacked(FIRST, at);
        writePacked(SECOND, at + 2);
        const uint64_t rgbaq = r[GS_RGBAQ], st = r[GS_ST], value = packedPosition<POSITION>(at + 4);
        const uint32_t rgba = static_cast<uint32_t>(rgbaq), q = static_cast<uint32_t>(rgbaq >> 32);
        const bool kick = !packedAdc(at + 4);
        r[kick ? POSITION : noKickPosition(POSITION)] = value;
        if (n == kRun) {
            if (pending != 0)
                gsDrawTriangleStrip(gs.regs, attributes, run, n, pending);
            pending = 0;
            std::copy(run + n - queued, run + n, run);
            n = queued;
        }
        if (POSITION == GS_XYZF2)
            fillVertex(run[n], value & 0x00FFFFFFFFFFFFFFull, rgba, st, q, uv, static_cast<uint32_t>(value >> 56));
        else
            fillVertex(run[n], value, rgba, st, q, uv, fog);
        ++n;
        if (++queued < needed)
            continue;
        if (together)
            pending |= static_cast<uint64_t>(kick) << (n - needed);
        else if (kick)
            kickPrimitive(type, attributes, run + n - needed, draw, observer);
        switch (type) {
        case GS_LINESTRIP: case GS_TRISTRIP:
            queued = needed - 1;
            break;
        case GS_TRIFAN:
            run[1] = run[2];
            n = queued = 2;
            break;
        default:
            n = queued = 0;
            break;
        }
    }
    if (pending != 0)
        gsDrawTriangleStrip(gs.regs, attributes, run, n, pending);
    std::copy(run + n - queued, run + n, gs.queue);
    gs.queued = queued;
    return at;
}

template <int FIRST, int SECOND, int POSITION>
const uint64_t* writeVertices(const uint64_t* at, const uint64_t* end)
{
    switch (gs.regs.r[GS_PRIM] & 7) {
    case GS_TRISTRIP: return writeVertexRun<FIRST, SECOND, POSITION, GS_TRISTRIP>(at, end);
    case GS_TRIANGLE: return writeVertexRun<FIRST, SECOND, POSITION, GS_TRIANGLE>(at, end);
    default: return writeVertexRun<FIRST, SECOND, POSITION, kAnyType>(at, end);
    }
}

const uint64_t* writeVertices(const GifPathState& p, const uint64_t* at, const uint64_t* end)
{
    if (p.stFirst)
        return p.position == GS_XYZ2 ? writeVertices<GS_ST, GS_RGBAQ, GS_XYZ2>(at, end)
                                     : writeVertices<GS_ST, GS_RGBAQ, GS_XYZF2>(at, end);
    return p.position == GS_XYZ2 ? writeVertices<GS_RGBAQ, GS_ST, GS_XYZ2>(at, end)
                                 : writeVertices<GS_RGBAQ, GS_ST, GS_XYZF2>(at, end);
}

// Consumes data quadwords of the current tag; returns how many were used.
int feedTag(GifPathState& p, const uint64_t* q, int qwc)
{
    int used = 0;
    switch (p.flg) {
    case GS_GIF_PACKED: {
        uint64_t n = p.total - p.pos;
        if (n > static_cast<uint64_t>(qwc))
            n = static_cast<uint64_t>(qwc);
        const uint64_t* at = q;
        const uint64_t* end = q + 2 * n;
        // A tag cut between two pieces of data may resume inside a vertex.
        if (p.vertices && p.next == 0 && !gGeneralGif)
            at = writeVertices(p, at, at + 6 * (n / 3));
        for (; at != end; at += 2)
            writePacked(nextDescriptor(p), at);
        p.pos += n;
        used = static_cast<int>(n);
        break;
    }
    case GS_GIF_REGLIST:
        while (used < qwc && p.pos < p.total) {
            for (int half = 0; half < 2 && p.pos < p.total; ++half, ++p.pos) {
                int d = nextDescriptor(p);
                // A+D and NOP have no meaning in a register list.
                if (d != GS_AD && d != GS_NOP)
                    writeRegister(d, q[2 * used + half]);
            }
            ++used;
        }
        break;
    default: {
        uint64_t n = p.total - p.pos;
        if (n > static_cast<uint64_t>(qwc))
            n = static_cast<uint64_t>(qwc);
        if (gs.transfer.direction == TRX_HOST_TO_LOCAL)
            transferWrite(reinterpret_cast<const uint8_t*>(q), static_cast<size_t>(n) * 16);
        p.pos += n;
        used = static_cast<int>(n);
        break;
    }
    }
    if (p.pos == p.total) {
        p.inTag = false;
        if (p.eop)
            p.packetEnded = true;
    }
    return used;
}

void reportRunaway(GifPathState& p, int path)
{
    uint64_t missing = p.total - p.pos;
    if (p.flg == GS_GIF_REGLIST)
        missing = (missing + 1) / 2;
    char message[160];
    std::snprintf(message, sizeof message,
                  "GS: GIF tag on path %d runs past the end of its packet (%llu quadwords missing); "
                  "the rest of the packet is dropped", path, static_cast<unsigned long long>(missing));
    eeWarn(message);
    p = GifPathState{};
}

bool validPath(int path) { return path >= GIF_PATH1 && path <= GIF_PATH3; }

// ---- display ----

struct Circuit {
    bool enabled;
    int psm;
    uint32_t bp, bw, dbx, dby;
    int dx, dy, magh, magv, dw, dh;   // dw, dh in TV units, inclusive size (DW + 1, DH + 1)
};

Circuit readCircuit(bool enabled, uint64_t dispfb, uint64_t display)
{
    Circuit c{};
    c.enabled = enabled;
    c.bp = gsField(dispfb, GS_DISPFB_FBP) * 32;
    c.bw = gsField(dispfb, GS_DISPFB_FBW);
    c.psm = static_cast<int>(gsField(dispfb, GS_DISPFB_PSM));
    c.dbx = gsField(dispfb, GS_DISPFB_DBX);
    c.dby = gsField(dispfb, GS_DISPFB_DBY);
    c.dx = static_cast<int>(gsField(display, GS_DISPLAY_DX));
    c.dy = static_cast<int>(gsField(display, GS_DISPLAY_DY));
    c.magh = static_cast<int>(gsField(display, GS_DISPLAY_MAGH)) + 1;
    c.magv = static_cast<int>(gsField(display, GS_DISPLAY_MAGV)) + 1;
    c.dw = static_cast<int>(gsField(display, GS_DISPLAY_DW)) + 1;
    c.dh = static_cast<int>(gsField(display, GS_DISPLAY_DH)) + 1;
    return c;
}

// A stretch of picture columns that read one frame-buffer row's columns x,
// x + 1, ... within one page, whose addresses are then the row's in-page
// offsets in order; or (x = kOutside) columns outside the circuit.
struct ColumnRun {
    int px, length;
    uint32_t x;
};
constexpr uint32_t kOutside = ~0u;

// The runs of a circuit's columns (-1 outside) for pages pageWidth wide.
std::vector<ColumnRun> columnRuns(const std::vector<int>& columns, uint32_t pageWidth)
{
    std::vector<ColumnRun> runs;
    int width = static_cast<int>(columns.size());
    for (int px = 0; px < width;) {
        ColumnRun run{px, 1, columns[px] < 0 ? kOutside : static_cast<uint32_t>(columns[px])};
        if (run.x == kOutside) {
            while (px + run.length < width && columns[px + run.length] < 0)
                ++run.length;
        } else {
            uint32_t pageEnd = (run.x / pageWidth + 1) * pageWidth;
            while (px + run.length < width && run.x + run.length < pageEnd &&
                   columns[px + run.length] == static_cast<int>(run.x) + run.length)
                ++run.length;
        }
        runs.push_back(run);
        px += run.length;
    }
    return runs;
}

// Whether a 32-bit row keeps each block's eight pixels at offsets
// 0, 1, 4, 5, 8, 9, 12, 13 from the first's, inside one 16-word column: then
// they are read a pair at a time. Looked at in the row's own table, so that
// a layout that does not hold it falls back to the pixel-by-pixel read.
bool inColumnPairs(const GsRowAddress& row)
{
    static constexpr uint16_t kPairs[8] = {0, 1, 4, 5, 8, 9, 12, 13};
    if (row.xMask < 7)
        return false;
    for (uint32_t x = 0; x <= row.xMask; x += 8) {
        if ((row.offsets[x] & 15) > 2)
            return false;
        for (uint32_t k = 1; k < 8; ++k)
            if (row.offsets[x + k] != row.offsets[x] + kPairs[k])
                return false;
    }
    return true;
}

// A circuit's pixels along one picture row, each as 0x00BBGGRR plus its
// alpha (0-255) in the top byte, and-ed with `keep`; columns outside the
// circuit read `outside`. The TV reads every field: a window pays for this
// sixty times a second, so the format is looked at once a run and a pixel
// costs a load.
void readCircuitRow(const Circuit& c, const GsRowAddress& row, const std::vector<ColumnRun>& runs, uint32_t keep,
                    uint32_t outside, uint32_t* out)
{
    bool sixteen = c.psm == GS_PSMCT16 || c.psm == GS_PSMCT16S;
    if (c.psm == GS_PSMCT24)
        keep &= 0xFFFFFFu;
    const bool columnPairs = !sixteen && inColumnPairs(row);
    for (const ColumnRun& run : runs) {
        uint32_t* o = out + run.px;
        if (run.x == kOutside) {
            std::fill(o, o + run.length, outside);
            continue;
        }
        uint32_t page = row.base + (run.x >> row.xShift) * row.pageUnits;
        const uint16_t* offsets = row.offsets + (run.x & row.xMask);
        if (sixteen) {
            const GsHalf* halves = gsMemoryHalves();
            for (int i = 0; i < run.length; ++i) {
                uint32_t p = halves[(page + offsets[i]) & row.mask];
                uint32_t rgb = ((p & 0x1F) << 3) | (((p >> 5) & 0x1F) << 11) | (((p >> 10) & 0x1F) << 19);
                o[i] = (rgb | ((p & 0x8000) ? 0xFF000000u : 0)) & keep;
            }
        } else {
            const GsWord* words = gsMemoryWords();
            int i = 0;
#if defined(__SSE2__)
            // Eight pixels of a block's row lie in one 64-byte column, in
            // pairs: four 8-byte loads from one line, where the plain loop
            // below makes eight dependent look-ups.
            if (columnPairs && (page & 15) == 0) {   // a group never straddles the wrap
                const __m128i kept = _mm_set1_epi32(static_cast<int>(keep));
                for (; i < run.length && ((run.x + i) & 7); ++i)
                    o[i] = words[(page + offsets[i]) & row.mask] & keep;
                for (; i + 8 <= run.length; i += 8) {
                    const GsWord* g = words + ((page + offsets[i]) & row.mask);
                    auto pair = [g](int at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(g + at)); };
                    __m128i lo = _mm_unpacklo_epi64(pair(0), pair(4)), hi = _mm_unpacklo_epi64(pair(8), pair(12));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_and_si128(lo, kept));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i + 4), _mm_and_si128(hi, kept));
                }
            }
#endif
            for (; i < run.length; ++i)
                o[i] = words[(page + offsets[i]) & row.mask] & keep;
        }
    }
}

// x / 255 for x up to 255 * 255 + 127, without a division.
inline uint32_t divide255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

uint32_t mix(uint32_t top, uint32_t bottom, uint32_t alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        out |= divide255(t * alpha + b * (255 - alpha) + 127) << shift;
    }
    return out;
}

// One row of the merged picture: each pixel `top` over `bottom`, opaque, by
// the alpha in fixedAlpha or, without it, in the top pixel's top byte. An
// alpha of 0 gives `bottom` exactly, which is how columns outside the upper
// circuit come out.
void mixRow(const uint32_t* top, const uint32_t* bottom, const uint32_t* fixedAlpha, int width, uint32_t* out)
{
    int px = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: every sum stays below 65536.
    const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi16(255), round = _mm_set1_epi16(127),
                  one = _mm_set1_epi16(1), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto half = [&](__m128i t, __m128i b, __m128i a) {
        __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(t, a), _mm_mullo_epi16(b, _mm_sub_epi16(all, a))),
                                    round);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, one), _mm_srli_epi16(sum, 8)), 8);
    };
    for (; px + 4 <= width; px += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + px));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + px));
        __m128i a = fixedAlpha ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(fixedAlpha + px))
                               : _mm_srli_epi32(t, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i lo = half(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi32(a, a));
        __m128i hi = half(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi32(a, a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + px), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; px < width; ++px)
        out[px] = mix(top[px], bottom[px], fixedAlpha ? fixedAlpha[px] : top[px] >> 24) | 0xFF000000u;
}

} // namespace


namespace {

void writeRegister(int address, uint64_t value)
{
    if (address < 0 || address >= GS_NUM_REGISTERS)
        return;
    switch (address) {
    case GS_PRIM:
        gs.regs.r[GS_PRIM] = value & 0x7FF;
        gs.queued = 0;
        break;
    case GS_XYZ2: case GS_XYZF2: case GS_XYZ3: case GS_XYZF3:
        writePosition(address, value);
        break;
    case GS_TEX0_1: case GS_TEX0_2:
        // The same value again still loads the CLUT when CLD says so; the
        // load itself tells whoever keeps a copy of the buffer.
        if (gs.regs.r[address] != value)
            stateWritten();
        writeTex0(address - GS_TEX0_1, value);
        break;
    case GS_TEX2_1: case GS_TEX2_2: {
        // TEX2 rewrites the format and CLUT fields of its context's TEX0.
        int context = address - GS_TEX2_1;
        stateWritten();
        gs.regs.r[address] = value;
        writeTex0(context, (gs.regs.r[GS_TEX0_1 + context] & ~kTex2Fields) | (value & kTex2Fields));
        break;
    }
    case GS_TRXDIR:
        gs.regs.r[GS_TRXDIR] = value;
        startTransfer(static_cast<int>(value & 3));
        break;
    case GS_HWREG:
        gs.regs.r[GS_HWREG] = value;
        if (gs.transfer.direction == TRX_HOST_TO_LOCAL)
            transferWrite(reinterpret_cast<const uint8_t*>(&value), 8);
        break;
    case GS_SIGNAL: {
        // SIGNAL, FINISH and LABEL report the drawing before them as done.
        gsBandsFlush();
        gs.regs.r[GS_SIGNAL] = value;
        uint64_t mask = value >> 32, id = value & 0xFFFFFFFFu;
        uint64_t& siglbl = gs.regs.priv[GS_SIGLBLID];
        siglbl = (siglbl & ~mask) | (id & mask);
        gs.csrEvents |= GS_CSR_SIGNAL;
        break;
    }
    case GS_FINISH:
        gsBandsFlush();
        gs.regs.r[GS_FINISH] = value;
        gs.csrEvents |= GS_CSR_FINISH;
        break;
    case GS_LABEL: {
        gsBandsFlush();
        gs.regs.r[GS_LABEL] = value;
        uint64_t mask = (value >> 32) << 32, id = value << 32;
        uint64_t& siglbl = gs.regs.priv[GS_SIGLBLID];
        siglbl = (siglbl & ~mask) | (id & mask);
        break;
    }
    default:
        // Every write the drawing state is decoded from must say so, unless
        // it leaves the register as it was (TEXFLUSH before every texture,
        // a CLAMP sent again): what was decoded, and the copies queued
        // primitives keep, still hold.
        if (gs.regs.r[address] == value)
            break;
        stateWritten();
        gs.regs.r[address] = value;
        break;
    }
}

bool gifTransfer(const void* qwords, int qwc, int path)
{
    if (!validPath(path) || qwc <= 0 || !qwords)
        return true;
    GifPathState& p = gs.paths[path];
    const uint64_t* q = static_cast<const uint64_t*>(qwords);
    bool wholePacket = path == GIF_PATH1;
    if (wholePacket)
        p.packetEnded = false;
    int i = 0;
    while (i < qwc) {
        if (p.inTag) {
            i += feedTag(p, q + 2 * i, qwc - i);
            continue;
        }
        // A kick ends with its packet; the GIF reads nothing after the EOP tag.
        if (wholePacket && p.packetEnded)
            break;
        startTag(p, q + 2 * i);
        ++i;
    }
    if (wholePacket && p.inTag) {
        reportRunaway(p, path);
        return false;
    }
    return true;
}

bool gifEndOfList(int path)
{
    if (!validPath(path))
        return true;
    GifPathState& p = gs.paths[path];
    if (!p.inTag) {
        p = GifPathState{};
        return true;
    }
    reportRunaway(p, path);
    return false;
}

void writePrivileged(int reg, uint64_t value)
{
    if (reg < 0 || reg >= GS_NUM_PRIVILEGED)
        return;
    if (reg == GS_CSR) {
        gsBandsFlush();
        if (value & GS_CSR_RESET)
            resetRegisters();   // everything but local memory
        gs.csrEvents &= ~(value & 0x1F);
        return;
    }
    gs.regs.priv[reg] = value;
}

// ---- the front thread ----
//
// With more than one drawing thread, what the game hands the GS is taken
// off the game's thread: GIF transfers (copied once, as they arrive) and
// privileged register writes go into a ring that one more thread, the
// front, works through in order. It parses the packets, writes the
// registers, queues the primitives for the drawing threads and stores the
// uploads exactly as the caller would have. Whatever reads the GS's state
// or memory, or changes how it works, first waits until the front has done
// everything queued, then runs on its caller's thread as before: the GS
// does the same things in the same order whichever thread does them, and
// the pictures are the same bits.

constexpr size_t kFrontRingBytes = size_t(4) << 20;
// A transfer larger than this runs on the caller's thread once the front
// has caught up (a whole texture page sent at once).
constexpr size_t kFrontLargest = kFrontRingBytes / 4;
// How long each side polls before it sleeps. The front bridges the gaps
// between the game's passes; the caller waits for the front only where it
// reads the GS, and there the front is seldom far behind.
constexpr int64_t kFrontIdleSpinNanoseconds = 200000;
constexpr int kCallerSpins = 2000;
// A caller held by a full ring goes on once this much more is free.
constexpr uint64_t kFrontRoomSlack = kFrontRingBytes / 4;

enum FrontKind : uint32_t { FRONT_GIF, FRONT_END_OF_LIST, FRONT_PRIVILEGED, FRONT_WRAP };

struct FrontEntry {
    uint32_t kind;
    int32_t arg;      // the path, or the register
    uint64_t value;   // the data quadwords that follow, or the register's value
};
static_assert(sizeof(FrontEntry) == 16);

struct alignas(64) FrontLine {
    uint8_t bytes[64];
};

struct Front {
    std::unique_ptr<FrontLine[]> ring{new FrontLine[kFrontRingBytes / sizeof(FrontLine)]};
    std::thread thread;
    // Each side writes its own line: the caller the bytes queued, the front
    // the bytes done.
    alignas(64) std::atomic<uint64_t> head{0};
    std::atomic<uint32_t> frontAsleep{0};
    std::atomic<bool> stop{false};
    alignas(64) std::atomic<uint64_t> tail{0};
    std::atomic<uint32_t> callerAsleep{0};
    std::atomic<uint64_t> callerWants{0};   // the tail the sleeping caller waits for
    // The caller's own: bytes queued, and the data quadwords each path's
    // open tag still needs, so that a caller can be told about its tags
    // without waiting for the front.
    alignas(64) uint64_t queued = 0;
    uint64_t owed[4] = {};

    uint8_t* at(uint64_t position) { return ring[0].bytes + position % kFrontRingBytes; }
};

std::unique_ptr<Front> gFront;
thread_local bool tOnFront = false;
bool gFrontAllowed = true;

inline void frontPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

int64_t frontNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void frontMain(Front* f)
{
    tOnFront = true;
    pthread_setname_np(pthread_self(), "gs front");
    uint64_t done = 0;
    for (;;) {
        uint64_t head = f->head.load(std::memory_order_acquire);
        if (head == done) {
            if (f->stop.load(std::memory_order_acquire))
                return;
            const int64_t until = frontNanoseconds() + kFrontIdleSpinNanoseconds;
            for (int n = 1; f->head.load(std::memory_order_acquire) == done && !f->stop.load(std::memory_order_relaxed);
                 ++n) {
                frontPause();
                if ((n & 63) != 0)
                    continue;
                // A drawing thread or the caller may be waiting for this core.
                std::this_thread::yield();
                if (frontNanoseconds() > until) {
                    f->frontAsleep.store(1, std::memory_order_seq_cst);
                    while (f->head.load(std::memory_order_seq_cst) == done &&
                           !f->stop.load(std::memory_order_seq_cst))
                        f->frontAsleep.wait(1, std::memory_order_seq_cst);
                    f->frontAsleep.store(0, std::memory_order_relaxed);
                }
            }
            continue;
        }
        while (done != head) {
            const uint8_t* entry = f->at(done);
            FrontEntry e;
            std::memcpy(&e, entry, sizeof e);
            uint64_t bytes = sizeof e;
            switch (e.kind) {
            case FRONT_GIF:
                gifTransfer(entry + sizeof e, static_cast<int>(e.value), e.arg);
                bytes += e.value * 16;
                break;
            case FRONT_END_OF_LIST:
                gifEndOfList(e.arg);
                break;
            case FRONT_PRIVILEGED:
                writePrivileged(e.arg, e.value);
                break;
            default:   // FRONT_WRAP: the rest of the ring is unused
                bytes = kFrontRingBytes - done % kFrontRingBytes;
                break;
            }
            done += bytes;
            f->tail.store(done, std::memory_order_seq_cst);
            if (f->callerAsleep.load(std::memory_order_seq_cst) &&
                done >= f->callerWants.load(std::memory_order_relaxed)) {
                f->callerAsleep.store(0, std::memory_order_seq_cst);
                f->callerAsleep.notify_one();
            }
        }
    }
}

// The caller's side: returns once the front has done the first `position`
// bytes queued.
void frontWaitFor(Front& f, uint64_t position)
{
    for (int n = 1; n <= kCallerSpins; ++n) {
        if (f.tail.load(std::memory_order_acquire) >= position)
            return;
        frontPause();
        if ((n & 63) == 0)
            std::this_thread::yield();   // the front may share this core
    }
    for (;;) {
        f.callerWants.store(position, std::memory_order_relaxed);
        f.callerAsleep.store(1, std::memory_order_seq_cst);
        if (f.tail.load(std::memory_order_seq_cst) >= position)
            break;
        f.callerAsleep.wait(1, std::memory_order_seq_cst);
    }
    f.callerAsleep.store(0, std::memory_order_relaxed);
}

// Returns once the ring has room for `bytes` more: when it has not, once
// the front has made room for a good deal more, so that it does not have to
// wake the caller for every entry it finishes.
void frontMakeRoom(Front& f, uint64_t bytes)
{
    if (f.queued + bytes <= kFrontRingBytes || f.tail.load(std::memory_order_acquire) + kFrontRingBytes >= f.queued + bytes)
        return;
    const uint64_t wanted = std::min(f.queued, f.queued + bytes + kFrontRoomSlack - kFrontRingBytes);
    frontWaitFor(f, wanted);
}

// Room for an entry of `bytes` (a multiple of 16, at most kFrontLargest)
// in one piece.
uint8_t* frontReserve(Front& f, uint64_t bytes)
{
    const uint64_t left = kFrontRingBytes - f.queued % kFrontRingBytes;
    if (left < bytes) {
        frontMakeRoom(f, left);
        const FrontEntry wrap{FRONT_WRAP, 0, 0};
        std::memcpy(f.at(f.queued), &wrap, sizeof wrap);
        f.queued += left;
    }
    frontMakeRoom(f, bytes);
    return f.at(f.queued);
}

void frontPublish(Front& f, uint64_t bytes)
{
    f.queued += bytes;
    f.head.store(f.queued, std::memory_order_seq_cst);
    if (f.frontAsleep.load(std::memory_order_seq_cst)) {
        f.frontAsleep.store(0, std::memory_order_seq_cst);
        f.frontAsleep.notify_one();
    }
}

void frontQueue(Front& f, uint32_t kind, int arg, uint64_t value, const void* data, size_t dataBytes)
{
    const uint64_t bytes = sizeof(FrontEntry) + dataBytes;
    uint8_t* entry = frontReserve(f, bytes);
    const FrontEntry e{kind, arg, value};
    std::memcpy(entry, &e, sizeof e);
    if (dataBytes > 0)
        std::memcpy(entry + sizeof e, data, dataBytes);
    frontPublish(f, bytes);
}

// The front to queue the caller's work for; null when it runs here: on one
// drawing thread, on the front itself, and while a primitive observer
// (tools and tests) wants to see each kick on the thread that gave it.
Front* frontFor()
{
    if (!gFront || tOnFront || gs.observer)
        return nullptr;
    return gFront.get();
}

// Returns once everything queued has been done; the caller then has the
// GS to itself.
void frontSync()
{
    if (!tOnFront && gFront)
        frontWaitFor(*gFront, gFront->queued);
}

// The data quadwords a path's open tag still needs, from the GS's own state.
uint64_t owedQuadwords(const GifPathState& p)
{
    if (!p.inTag)
        return 0;
    uint64_t units = p.total - p.pos;
    return p.flg == GS_GIF_REGLIST ? (units + 1) / 2 : units;
}

// Follows the tags of a transfer queued for the front as the GS will take
// them; false for a PATH1 packet whose last tag runs past its end.
bool frontFollowTags(Front& f, const void* qwords, int qwc, int path)
{
    const uint64_t* q = static_cast<const uint64_t*>(qwords);
    uint64_t& owed = f.owed[path];
    uint64_t i = 0, n = static_cast<uint64_t>(qwc);
    const bool wholePacket = path == GIF_PATH1;
    if (owed > 0) {
        uint64_t take = std::min(owed, n);
        owed -= take;
        i += take;
    }
    while (i < n) {
        const uint64_t tag = q[2 * i];
        const uint64_t units = gifTagDataQuadwords(tag);
        ++i;
        const uint64_t take = std::min(units, n - i);
        owed = units - take;
        i += take;
        if (wholePacket && gsGet(tag, GS_GIFTAG_EOP))
            break;
    }
    if (wholePacket && owed > 0) {
        owed = 0;
        return false;
    }
    return true;
}

void stopFront()
{
    if (!gFront)
        return;
    frontSync();
    gFront->stop.store(true, std::memory_order_seq_cst);
    gFront->frontAsleep.store(0, std::memory_order_seq_cst);
    gFront->frontAsleep.notify_one();
    gFront->thread.join();
    gsBandsSetFeederSync(nullptr);
    gFront.reset();
}

void startFront()
{
    static const bool stopsAtExit = (std::atexit(stopFront), true);
    (void)stopsAtExit;
    gFront = std::make_unique<Front>();
    for (int path = GIF_PATH1; path <= GIF_PATH3; ++path)
        gFront->owed[path] = owedQuadwords(gs.paths[path]);
    gFront->thread = std::thread(frontMain, gFront.get());
    gsBandsSetFeederSync(frontSync);
}

} // namespace

// ---- interface ----

void gsReset()
{
    frontSync();
    gsBandsFlush();
    resetRegisters();
    gsClearLocalMemory();
    gs.observer = nullptr;
    if (gFront)
        std::fill(std::begin(gFront->owed), std::end(gFront->owed), 0);
}

void gsSetPrimitiveObserver(GsPrimitiveObserver observer)
{
    frontSync();
    gsBandsFlush();
    gs.observer = observer;
}

void gsSetPixelsDrawn(bool drawn)
{
    frontSync();
    gsBandsFlush();
    gPixelsDrawn = drawn;
}

bool gsPixelsDrawn() { return gPixelsDrawn; }

void gsGifUseGeneralPath(bool general)
{
    frontSync();
    gGeneralGif = general;
}

void gsGifDrawStripsTogether(bool together)
{
    frontSync();
    gStripsTogether = together;
}

void gsTransferAllowAvx2(bool allow)
{
    frontSync();
#if TRANSFER_COLUMNS
    gTransferAvx2 = allow && __builtin_cpu_supports("avx2");
#else
    (void)allow;
#endif
}

void gsSetDrawingThreads(int threads)
{
    stopFront();
    gsBandsSetThreads(threads);
    if (gsBandsThreads() > 1 && gFrontAllowed)
        startFront();
}

int gsDrawingThreads() { return gsBandsThreads(); }

void gsUseFrontThread(bool on)
{
    gFrontAllowed = on;
    gsSetDrawingThreads(gsBandsThreads());
}

void gsFinishDrawing()
{
    frontSync();
    gsBandsFlush();
}

const GsRegs& gsRegisters()
{
    frontSync();
    return gs.regs;
}

void gsWriteRegister(int address, uint64_t value)
{
    gsCountWrite();
    frontSync();
    writeRegister(address, value);
}

bool gsGifTransfer(const void* qwords, int qwc, int path)
{
    gsCountWrite();
    if (Front* f = frontFor(); f && validPath(path) && qwc > 0 && qwords &&
                               static_cast<size_t>(qwc) * 16 + sizeof(FrontEntry) <= kFrontLargest) {
        const bool whole = frontFollowTags(*f, qwords, qwc, path);
        frontQueue(*f, FRONT_GIF, path, static_cast<uint64_t>(qwc), qwords, static_cast<size_t>(qwc) * 16);
        return whole;
    }
    frontSync();
    if (gFront && validPath(path) && !tOnFront) {
        const bool whole = gifTransfer(qwords, qwc, path);
        gFront->owed[path] = owedQuadwords(gs.paths[path]);
        return whole;
    }
    return gifTransfer(qwords, qwc, path);
}

bool gsGifEndOfList(int path)
{
    if (Front* f = frontFor(); f && validPath(path)) {
        const bool clean = f->owed[path] == 0;
        f->owed[path] = 0;
        frontQueue(*f, FRONT_END_OF_LIST, path, 0, nullptr, 0);
        return clean;
    }
    frontSync();
    if (gFront && validPath(path) && !tOnFront)
        gFront->owed[path] = 0;
    return gifEndOfList(path);
}

void gsWritePrivileged(int reg, uint64_t value)
{
    gsCountWrite();
    if (Front* f = frontFor(); f && reg >= 0 && reg < GS_NUM_PRIVILEGED) {
        if (reg == GS_CSR && (value & GS_CSR_RESET))
            std::fill(std::begin(f->owed), std::end(f->owed), 0);
        frontQueue(*f, FRONT_PRIVILEGED, reg, value, nullptr, 0);
        return;
    }
    frontSync();
    if (gFront && !tOnFront && reg == GS_CSR && (value & GS_CSR_RESET))
        std::fill(std::begin(gFront->owed), std::end(gFront->owed), 0);
    writePrivileged(reg, value);
}

bool gsGifPathBusy(int path)
{
    if (Front* f = frontFor())
        return validPath(path) && f->owed[path] > 0;
    frontSync();
    return validPath(path) && gs.paths[path].inTag;
}

int gsReadTransferData(void* out, int qwc)
{
    frontSync();
    Transfer& t = gs.transfer;
    if (t.direction != TRX_LOCAL_TO_HOST || qwc <= 0)
        return 0;
    gsBandsFlushIfDrawn(t.begin, t.end);
    uint8_t* bytes = static_cast<uint8_t*>(out);
    size_t capacity = static_cast<size_t>(qwc) * 16, n = 0;
    int bits = gsBitsPerPixel(t.psm);
    // A 24-bit pixel cut by the end of the caller's buffer leaves its last
    // bytes for the next read.
    while (n < capacity && t.partialBytes > 0) {
        bytes[n++] = t.partial[0];
        t.partial[0] = t.partial[1];
        t.partial[1] = t.partial[2];
        --t.partialBytes;
    }
    while (n < capacity && !t.done) {
        uint32_t v = transferGet();
        switch (bits) {
        case 32:
            std::memcpy(bytes + n, &v, 4);
            n += 4;
            break;
        case 24:
            for (int k = 0; k < 3; ++k) {
                uint8_t b = static_cast<uint8_t>(v >> (8 * k));
                if (n < capacity)
                    bytes[n++] = b;
                else
                    t.partial[t.partialBytes++] = b;
            }
            break;
        case 16:
            bytes[n++] = static_cast<uint8_t>(v);
            bytes[n++] = static_cast<uint8_t>(v >> 8);
            break;
        case 8:
            bytes[n++] = static_cast<uint8_t>(v);
            break;
        default: {
            uint32_t high = t.done ? 0 : transferGet();
            bytes[n++] = static_cast<uint8_t>(v | (high << 4));
            break;
        }
        }
    }
    if (t.done && t.partialBytes == 0)
        t.direction = TRX_NONE;
    size_t given = (n + 15) / 16;
    std::memset(bytes + n, 0, given * 16 - n);
    return static_cast<int>(given);
}

uint64_t gsReadPrivileged(int reg)
{
    frontSync();
    if (reg < 0 || reg >= GS_NUM_PRIVILEGED)
        return 0;
    if (reg == GS_CSR || reg == GS_SIGLBLID)
        gsBandsFlush();
    if (reg == GS_CSR) {
        uint64_t field = (eeGetVBlankCount() & 1) ? GS_CSR_FIELD : 0;
        return gs.csrEvents | GS_CSR_FIFO_EMPTY | field;
    }
    return gs.regs.priv[reg];
}

namespace {

// Returns once the queued drawing into what an enabled circuit reads is
// done: the frame being drawn behind the one on show goes on drawing.
void finishDisplayedDrawing(const Circuit& c)
{
    if (!c.enabled)
        return;
    uint64_t begin = 0, end = GS_LOCAL_MEMORY_BYTES;
    // The formats a circuit can show; any other is read as the whole of memory.
    if (c.psm == GS_PSMCT32 || c.psm == GS_PSMCT24 || c.psm == GS_PSMCT16 || c.psm == GS_PSMCT16S) {
        const uint32_t columns = static_cast<uint32_t>((c.dw - 1) / c.magh + 1);
        const uint32_t rows = static_cast<uint32_t>((c.dh - 1) / c.magv + 1);
        gsRectangleBytes(c.psm, c.bp, c.bw, c.dbx, c.dby, columns, rows, &begin, &end);
    }
    gsBandsFlushIfDrawn(begin, end);
}

} // namespace

bool gsReadDisplay(std::vector<uint32_t>* rgba, int* w, int* h)
{
    frontSync();
    const uint64_t* priv = gs.regs.priv;
    uint64_t pmode = priv[GS_PMODE];
    Circuit circuits[2] = {
        readCircuit(gsGet(pmode, GS_PMODE_EN1) != 0, priv[GS_DISPFB1], priv[GS_DISPLAY1]),
        readCircuit(gsGet(pmode, GS_PMODE_EN2) != 0, priv[GS_DISPFB2], priv[GS_DISPLAY2]),
    };
    for (const Circuit& c : circuits)
        finishDisplayedDrawing(c);
    const Circuit* first = circuits[0].enabled ? &circuits[0] : circuits[1].enabled ? &circuits[1] : nullptr;
    if (!first)
        return false;
    // The picture covers every enabled circuit's rectangle on the TV, in
    // pixels of the first enabled circuit.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (const Circuit& c : circuits) {
        if (!c.enabled)
            continue;
        left = std::min(left, c.dx);
        top = std::min(top, c.dy);
        right = std::max(right, c.dx + c.dw);
        bottom = std::max(bottom, c.dy + c.dh);
    }
    int width = (right - left) / first->magh, height = (bottom - top) / first->magv;
    if (width <= 0 || height <= 0)
        return false;

    bool alphaFixed = gsGet(pmode, GS_PMODE_MMOD) != 0;
    bool blendWithBackground = gsGet(pmode, GS_PMODE_SLBG) != 0;
    uint32_t fixedAlpha = gsField(pmode, GS_PMODE_ALP);
    uint32_t background = static_cast<uint32_t>(priv[GS_BGCOLOR] & 0xFFFFFF);
    bool useLower = circuits[1].enabled && !blendWithBackground;

    // Which frame-buffer column each picture column reads, per circuit (-1: outside).
    std::vector<int> columns[2];
    for (int k = 0; k < 2; ++k) {
        const Circuit& c = circuits[k];
        if (!c.enabled)
            continue;
        columns[k].resize(static_cast<size_t>(width));
        for (int px = 0; px < width; ++px) {
            int tx = left + px * first->magh - c.dx;
            columns[k][px] = (tx >= 0 && tx < c.dw) ? static_cast<int>((c.dbx + tx / c.magh) & 2047) : -1;
        }
    }

    std::vector<ColumnRun> runs[2];
    for (int k = 0; k < 2; ++k)
        if (circuits[k].enabled)
            runs[k] = columnRuns(columns[k], gsRowAddress(circuits[k].psm, 0, 1, 0).xMask + 1);
    // With a fixed alpha, columns outside the upper circuit take none of it.
    std::vector<uint32_t> alphaRow;
    if (alphaFixed && circuits[0].enabled) {
        alphaRow.resize(static_cast<size_t>(width));
        for (int px = 0; px < width; ++px)
            alphaRow[px] = columns[0][px] >= 0 ? fixedAlpha : 0;
    }

    // An upper circuit over every column with a fixed alpha of 255 shows
    // its own pixels exactly (the mix rounds 255 t / 255 to t), so the lower
    // one need not be read where it is.
    const bool upperOpaque = alphaFixed && fixedAlpha == 255 && circuits[0].enabled &&
                             std::none_of(columns[0].begin(), columns[0].end(), [](int x) { return x < 0; });

    rgba->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<uint32_t> upper(static_cast<size_t>(width)), lower(static_cast<size_t>(width));
    bool lowerIsBackground = false;
    for (int py = 0; py < height; ++py) {
        int ty = top + py * first->magv;
        uint32_t* out = rgba->data() + static_cast<size_t>(py) * width;
        bool inRow[2] = {false, false};
        GsRowAddress rows[2];
        for (int k = 0; k < 2; ++k) {
            const Circuit& c = circuits[k];
            int cy = ty - c.dy;
            inRow[k] = c.enabled && cy >= 0 && cy < c.dh && (k == 0 || useLower);
            if (inRow[k])
                rows[k] = gsRowAddress(c.psm, c.bp, c.bw, (c.dby + cy / c.magv) & 2047);
        }
        if (inRow[0] && upperOpaque) {
            readCircuitRow(circuits[0], rows[0], runs[0], 0xFFFFFFFFu, 0, out);
            for (int px = 0; px < width; ++px)
                out[px] |= 0xFF000000u;
            continue;
        }
        if (inRow[0])
            readCircuitRow(circuits[0], rows[0], runs[0], 0xFFFFFFFFu, 0, upper.data());
        if (inRow[1]) {
            readCircuitRow(circuits[1], rows[1], runs[1], 0xFFFFFFu, background, lower.data());
            lowerIsBackground = false;
        } else if (!lowerIsBackground) {
            std::fill(lower.begin(), lower.end(), background);
            lowerIsBackground = true;
        }
        if (!inRow[0]) {
            for (int px = 0; px < width; ++px)
                out[px] = lower[px] | 0xFF000000u;
            continue;
        }
        mixRow(upper.data(), lower.data(), alphaFixed ? alphaRow.data() : nullptr, width, out);
    }
    *w = width;
    *h = height;
    return true;
}

uint64_t gsHashPicture(const uint32_t* rgba, int w, int h)
{
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](uint32_t v) {
        hash ^= v;
        hash *= 1099511628211ull;
    };
    add(static_cast<uint32_t>(w));
    add(static_cast<uint32_t>(h));
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i)
        add(rgba[i]);
    return hash;
}

uint64_t gsHashDisplay()
{
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    if (!gsReadDisplay(&picture, &w, &h))
        return 0;
    return gsHashPicture(picture.data(), w, h);
}
