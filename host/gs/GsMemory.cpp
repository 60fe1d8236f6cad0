#include "host/gs/GsMemory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

GsMemoryStorage gsMemoryStorage;

void gsClearLocalMemory()
{
    gsCountWrite();
    gsMemoryWritten(0, GS_LOCAL_MEMORY_BYTES);
    std::memset(gsMemoryStorage.bytes, 0, sizeof(gsMemoryStorage.bytes));
}

namespace {
// One thread drives the GS at a time; the read-out reads the count under the
// lock that thread holds, or between its writes. A plain load and store, not
// an atomic increment: a count of every register written must cost no more
// than the write. On a line of its own: a drawing thread reading a
// neighbour would make every count a cache miss.
alignas(64) std::atomic<uint64_t> gWrites{0};
} // namespace

void gsCountWrite() { gWrites.store(gWrites.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

uint64_t gsWriteCount() { return gWrites.load(std::memory_order_relaxed); }

namespace {
// Rare next to the writes themselves (a copy is made or stamped a few
// hundred times a frame), so plain sequentially consistent atomics: a
// drawing thread that stamps and one that copies may run at once only on
// memory the other does not touch (GsBands.h), and a fence orders the rest.
std::atomic<uint64_t> gStampClock{0};
std::atomic<uint64_t> gPageStamps[GS_PAGES];
std::atomic<uint64_t> gWatched[GS_PAGES / 64];

// Bits first..last of 64-bit word w of a page mask.
uint64_t pageBits(uint32_t w, uint32_t first, uint32_t last)
{
    const uint32_t lo = std::max(first, w * 64), hi = std::min(last, w * 64 + 63);
    if (lo > hi)
        return 0;
    const uint32_t n = hi - lo + 1;
    return (n == 64 ? ~0ull : ((1ull << n) - 1)) << (lo - w * 64);
}
} // namespace

void gsMemoryWritten(uint64_t begin, uint64_t end)
{
    end = std::min<uint64_t>(end, GS_LOCAL_MEMORY_BYTES);
    if (begin >= end)
        return;
    const uint32_t first = static_cast<uint32_t>(begin / GS_PAGE_BYTES), last = static_cast<uint32_t>((end - 1) / GS_PAGE_BYTES);
    uint64_t stamp = 0;
    for (uint32_t w = first / 64; w <= last / 64; ++w) {
        uint64_t bits = gWatched[w].load(std::memory_order_relaxed) & pageBits(w, first, last);
        if (bits == 0)
            continue;
        if (stamp == 0)
            stamp = gStampClock.fetch_add(1) + 1;
        for (; bits != 0; bits &= bits - 1)
            gPageStamps[w * 64 + static_cast<uint32_t>(std::countr_zero(bits))].store(stamp);
    }
    if (stamp != 0)
        ++gsMemoryEpoch;
}

uint64_t gsWatchPages(uint32_t first, uint32_t last)
{
    for (uint32_t w = first / 64; w <= last / 64; ++w) {
        const uint64_t bits = pageBits(w, first, last);
        if ((gWatched[w].load(std::memory_order_relaxed) & bits) != bits)
            gWatched[w].fetch_or(bits);
    }
    return gStampClock.load();
}

uint64_t gsPagesStamp(uint32_t first, uint32_t last)
{
    uint64_t latest = 0;
    for (uint32_t p = first; p <= last; ++p)
        latest = std::max(latest, gPageStamps[p].load());
    return latest;
}

namespace {

// A column is 2 rows of 8 words; the words of a row are interleaved with
// the other row's in pairs.
constexpr uint8_t kColumnWord[2][8] = {
    {0, 1, 4, 5, 8, 9, 12, 13},
    {2, 3, 6, 7, 10, 11, 14, 15},
};

// 8-bit and 4-bit columns: 4 rows, the word of a pixel follows the 32-bit
// column order, with the word half shifted by 4 on the second row pair of
// even columns and the first row pair of odd ones; row pair and x / 8 pick
// the byte or nibble within the word.
constexpr uint32_t indexedColumnWord(uint32_t x, uint32_t y)
{
    uint32_t column = (y >> 2) & 3;
    uint32_t shift = (((y >> 1) & 1) ^ (column & 1)) * 4;
    return kColumnWord[y & 1][(x & 7) ^ shift];
}

constexpr GsPageTables buildTables()
{
    GsPageTables t{};
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint32_t inBlock = ((y >> 1) & 3) * 16 + kColumnWord[y & 1][x & 7];
            t.ct32[y][x] = static_cast<uint16_t>(gsBlockOrder32[y >> 3][x >> 3] * 64 + inBlock);
            t.z32[y][x] = static_cast<uint16_t>(gsBlockOrder32Z[y >> 3][x >> 3] * 64 + inBlock);
        }
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Pixels 0-7 of a column row take the low halves of its words, 8-15 the high.
            uint32_t inBlock = ((y >> 1) & 3) * 32 + kColumnWord[y & 1][x & 7] * 2 + ((x >> 3) & 1);
            uint32_t by = y >> 3, bx = x >> 4;
            t.ct16[y][x] = static_cast<uint16_t>(gsBlockOrder16[by][bx] * 128 + inBlock);
            t.ct16s[y][x] = static_cast<uint16_t>(gsBlockOrder16S[by][bx] * 128 + inBlock);
            t.z16[y][x] = static_cast<uint16_t>(gsBlockOrder16Z[by][bx] * 128 + inBlock);
            t.z16s[y][x] = static_cast<uint16_t>(gsBlockOrder16SZ[by][bx] * 128 + inBlock);
        }
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            uint32_t byte = ((y >> 1) & 1) + 2 * ((x >> 3) & 1);
            uint32_t inBlock = ((y >> 2) & 3) * 64 + indexedColumnWord(x, y) * 4 + byte;
            t.t8[y][x] = static_cast<uint16_t>(gsBlockOrder32[y >> 4][x >> 4] * 256 + inBlock);
        }
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            uint32_t nibble = ((y >> 1) & 1) + 2 * ((x >> 3) & 3);
            uint32_t inBlock = ((y >> 2) & 3) * 128 + indexedColumnWord(x, y) * 8 + nibble;
            t.t4[y][x] = static_cast<uint16_t>(gsBlockOrder16[y >> 4][x >> 5] * 512 + inBlock);
        }
    return t;
}

} // namespace

constinit const GsPageTables gsPageTables = buildTables();

namespace {

// Column c (0-3) of block 0 of page 0, from the page tables: where each
// byte of its pixels lands, less the column's start.
GsColumnLayout columnLayout(uint32_t bytesPerPixel, uint32_t column)
{
    GsColumnLayout l{};
    l.bytesPerPixel = bytesPerPixel;
    l.width = bytesPerPixel == 4 ? 8 : 16;
    l.rows = bytesPerPixel == 1 ? 4 : 2;
    uint32_t rowBytes = 64 / l.rows;
    for (uint32_t yy = 0; yy < l.rows; ++yy)
        for (uint32_t xx = 0; xx < l.width; ++xx) {
            uint32_t y = column * l.rows + yy, unit;
            switch (bytesPerPixel) {
            case 4: unit = gsPageTables.ct32[y][xx]; break;
            case 2: unit = gsPageTables.ct16[y][xx]; break;
            default: unit = gsPageTables.t8[y][xx]; break;
            }
            for (uint32_t b = 0; b < bytesPerPixel; ++b)
                l.from[unit * bytesPerPixel + b - column * 64] = static_cast<uint8_t>(yy * rowBytes + xx * bytesPerPixel + b);
        }
    return l;
}

} // namespace

const GsColumnLayout* gsColumnLayout(int psm, uint32_t oddColumn)
{
    static const GsColumnLayout layouts[4] = {columnLayout(4, 0), columnLayout(2, 0), columnLayout(1, 0),
                                              columnLayout(1, 1)};
    switch (psm) {
    case GS_PSMCT32: case GS_PSMZ32: return &layouts[0];
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: return &layouts[1];
    case GS_PSMT8: return &layouts[2 + (oddColumn & 1)];
    default: return nullptr;
    }
}

int gsBitsPerPixel(int psm)
{
    switch (psm) {
    case GS_PSMCT32: case GS_PSMZ32: return 32;
    case GS_PSMCT24: case GS_PSMZ24: return 24;
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: return 16;
    case GS_PSMT8: case GS_PSMT8H: return 8;
    case GS_PSMT4: case GS_PSMT4HL: case GS_PSMT4HH: return 4;
    default: return 0;
    }
}

bool gsIsValidPsm(int psm) { return gsBitsPerPixel(psm) != 0; }

GsAddressUnit gsAddressUnit(int psm)
{
    switch (psm) {
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: return GS_UNIT_HALF;
    case GS_PSMT8: return GS_UNIT_BYTE;
    case GS_PSMT4: return GS_UNIT_NIBBLE;
    default: return GS_UNIT_WORD;
    }
}

GsRowAddress gsRowAddress(int psm, uint32_t bp, uint32_t bw, uint32_t y)
{
    GsRowAddress r{};
    switch (psm) {
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: {
        const uint16_t (*table)[64] = psm == GS_PSMCT16 ? gsPageTables.ct16
                                    : psm == GS_PSMCT16S ? gsPageTables.ct16s
                                    : psm == GS_PSMZ16 ? gsPageTables.z16 : gsPageTables.z16s;
        r.offsets = table[y & 63];
        r.base = bp * 128 + (y >> 6) * bw * 4096;
        r.pageUnits = 4096;
        r.xShift = 6;
        r.mask = GS_HALF_MASK;
        break;
    }
    case GS_PSMT8:
        r.offsets = gsPageTables.t8[y & 63];
        r.base = bp * 256 + (y >> 6) * gsPagesPerRow8(bw) * 8192;
        r.pageUnits = 8192;
        r.xShift = 7;
        r.mask = GS_BYTE_MASK;
        break;
    case GS_PSMT4:
        r.offsets = gsPageTables.t4[y & 127];
        r.base = bp * 512 + (y >> 7) * gsPagesPerRow8(bw) * 16384;
        r.pageUnits = 16384;
        r.xShift = 7;
        r.mask = GS_NIBBLE_MASK;
        break;
    default: {
        bool z = psm == GS_PSMZ32 || psm == GS_PSMZ24;
        r.offsets = (z ? gsPageTables.z32 : gsPageTables.ct32)[y & 31];
        r.base = bp * 64 + (y >> 5) * bw * 2048;
        r.pageUnits = 2048;
        r.xShift = 6;
        r.mask = GS_WORD_MASK;
        break;
    }
    }
    r.xMask = (1u << r.xShift) - 1;
    return r;
}

uint32_t gsReadPixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    switch (psm) {
    case GS_PSMCT32: return gsLoadWord(gsAddressCT32(bp, bw, x, y));
    case GS_PSMCT24: return gsLoadWord(gsAddressCT32(bp, bw, x, y)) & 0xFFFFFF;
    case GS_PSMT8H: return gsLoadWord(gsAddressCT32(bp, bw, x, y)) >> 24;
    case GS_PSMT4HL: return (gsLoadWord(gsAddressCT32(bp, bw, x, y)) >> 24) & 0xF;
    case GS_PSMT4HH: return gsLoadWord(gsAddressCT32(bp, bw, x, y)) >> 28;
    case GS_PSMZ32: return gsLoadWord(gsAddressZ32(bp, bw, x, y));
    case GS_PSMZ24: return gsLoadWord(gsAddressZ32(bp, bw, x, y)) & 0xFFFFFF;
    case GS_PSMCT16: return gsLoadHalf(gsAddressCT16(bp, bw, x, y));
    case GS_PSMCT16S: return gsLoadHalf(gsAddressCT16S(bp, bw, x, y));
    case GS_PSMZ16: return gsLoadHalf(gsAddressZ16(bp, bw, x, y));
    case GS_PSMZ16S: return gsLoadHalf(gsAddressZ16S(bp, bw, x, y));
    case GS_PSMT8: return gsLoadByte(gsAddressT8(bp, bw, x, y));
    case GS_PSMT4: return gsLoadNibble(gsAddressT4(bp, bw, x, y));
    default: return 0;
    }
}

namespace {

void storeWordBits(uint32_t address, uint32_t value, uint32_t keep)
{
    gsStoreWord(address, (gsLoadWord(address) & keep) | (value & ~keep));
}

} // namespace

void gsWritePixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t value)
{
    switch (psm) {
    case GS_PSMCT32: gsStoreWord(gsAddressCT32(bp, bw, x, y), value); break;
    case GS_PSMCT24: storeWordBits(gsAddressCT32(bp, bw, x, y), value, 0xFF000000u); break;
    case GS_PSMT8H: storeWordBits(gsAddressCT32(bp, bw, x, y), value << 24, 0x00FFFFFFu); break;
    case GS_PSMT4HL: storeWordBits(gsAddressCT32(bp, bw, x, y), value << 24, 0xF0FFFFFFu); break;
    case GS_PSMT4HH: storeWordBits(gsAddressCT32(bp, bw, x, y), value << 28, 0x0FFFFFFFu); break;
    case GS_PSMZ32: gsStoreWord(gsAddressZ32(bp, bw, x, y), value); break;
    case GS_PSMZ24: storeWordBits(gsAddressZ32(bp, bw, x, y), value, 0xFF000000u); break;
    case GS_PSMCT16: gsStoreHalf(gsAddressCT16(bp, bw, x, y), value); break;
    case GS_PSMCT16S: gsStoreHalf(gsAddressCT16S(bp, bw, x, y), value); break;
    case GS_PSMZ16: gsStoreHalf(gsAddressZ16(bp, bw, x, y), value); break;
    case GS_PSMZ16S: gsStoreHalf(gsAddressZ16S(bp, bw, x, y), value); break;
    case GS_PSMT8: gsStoreByte(gsAddressT8(bp, bw, x, y), value); break;
    case GS_PSMT4: gsStoreNibble(gsAddressT4(bp, bw, x, y), value); break;
    default: break;
    }
}

void gsRectangleBytes(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                    uint64_t* begin, uint64_t* end)
{
    *begin = 0;
    *end = GS_LOCAL_MEMORY_BYTES;
    if (x + w > 2048 || y + h > 2048)
        return;
    const GsPageGrid g = gsPageGrid(psm, bw);
    uint64_t first = uint64_t{y >> g.yShift} * g.pagesPerRow + (x >> g.xShift);
    uint64_t last = uint64_t{(y + h - 1) >> g.yShift} * g.pagesPerRow + ((x + w - 1) >> g.xShift);
    uint64_t base = uint64_t{bp} * GS_BLOCK_BYTES;
    if (base + (last + 1) * GS_PAGE_BYTES > GS_LOCAL_MEMORY_BYTES)
        return;
    *begin = base + first * GS_PAGE_BYTES;
    *end = base + (last + 1) * GS_PAGE_BYTES;
}
