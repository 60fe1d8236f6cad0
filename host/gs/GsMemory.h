// The Graphics Synthesizer's 4 MB of local memory and the way each pixel
// storage mode lays pixels out in it.
//
// Memory is 512 pages of 8 KB; a page is 32 blocks of 256 bytes; a block is
// 4 columns of 64 bytes. Buffers are given by a base pointer in blocks
// (BP, 64-word units) and a width in 64-pixel units (BW). A page holds
// 64 x 32 pixels of 32-bit formats, 64 x 64 of 16-bit, 128 x 64 of 8-bit and
// 128 x 128 of 4-bit ones, and pages follow each other left to right, then
// top to bottom, BW (32/16-bit) or BW / 2 (8/4-bit) pages to a row.
//
// Addresses are returned in the format's own unit: 32-bit words, 16-bit
// halfwords, bytes or nibbles, always wrapped into the 4 MB. Within a page
// the offset of every pixel comes from a table, and because block, column
// and pixel numbers only ever add up, one row of a buffer is addressed as
// row base + page step * (x / page width) + table[x mod page width].
#pragma once

#include <cstdint>

#include "host/gs/GsState.h"

// Aliasing-safe views of local memory for the rasteriser's inner loops.
typedef uint32_t __attribute__((may_alias)) GsWord;
typedef uint16_t __attribute__((may_alias)) GsHalf;

constexpr uint32_t GS_WORD_MASK = GS_LOCAL_MEMORY_BYTES / 4 - 1;
constexpr uint32_t GS_HALF_MASK = GS_LOCAL_MEMORY_BYTES / 2 - 1;
constexpr uint32_t GS_BYTE_MASK = GS_LOCAL_MEMORY_BYTES - 1;
constexpr uint32_t GS_NIBBLE_MASK = GS_LOCAL_MEMORY_BYTES * 2 - 1;
// FRAME's FBMSK (bits of a 32-bit colour) as the bits of a 16-bit pixel:
// each channel's top five bits, and alpha's top one.
inline uint32_t gsFrameMask16(uint32_t m)
{
    return ((m >> 3) & 0x1F) | ((m >> 6) & 0x3E0) | ((m >> 9) & 0x7C00) | ((m >> 16) & 0x8000);
}

constexpr int GS_BLOCK_BYTES = 256;
constexpr int GS_PAGE_BYTES = 8192;

// The 4 MB itself, and a few bytes after it that nothing writes: the texel
// fetch reads a 16-bit or 8-bit texel as the word that starts at it, which
// at the memory's last texels runs past its end.
constexpr int GS_MEMORY_SLACK_BYTES = 4;
struct alignas(64) GsMemoryStorage {
    uint8_t bytes[GS_LOCAL_MEMORY_BYTES];
    uint8_t slack[GS_MEMORY_SLACK_BYTES];
};
extern GsMemoryStorage gsMemoryStorage;
inline uint8_t* gsLocalMemory() { return gsMemoryStorage.bytes; }
inline GsWord* gsMemoryWords() { return reinterpret_cast<GsWord*>(gsLocalMemory()); }
inline GsHalf* gsMemoryHalves() { return reinterpret_cast<GsHalf*>(gsLocalMemory()); }
void gsClearLocalMemory();

// Moves on with everything that may change local memory or what the display
// circuits show: register writes, GIF data, privileged registers, resets.
// What reads the picture out at every blank reads it again only once this
// has moved: a screen that stays still costs no read-out. Called by
// whichever thread drives the GS.
void gsCountWrite();
uint64_t gsWriteCount();

// Write stamps of the 512 pages, for what keeps copies of their contents
// (the texel fetch's resolved textures, GsTexel.h). Only pages that a copy
// was made of are stamped: a frame's clears and drawing, which never reach
// a texture's pages, cost a look at a bit mask. Every write to local memory
// that does not come from drawing with the current state (host transfers,
// copies between buffers, flat fills, clears, and anything that writes
// memory directly, such as tests) calls gsMemoryWritten for its bytes
// before (or while) it writes them; drawing stamps the state's buffers as
// the rasteriser makes it current and as it takes up a batch (GsRaster.h).
constexpr int GS_PAGES = GS_LOCAL_MEMORY_BYTES / 8192;
void gsMemoryWritten(uint64_t begin, uint64_t end);
// From now on pages first..last (inclusive) take stamps; returns the stamp
// a copy made of them now was made at.
uint64_t gsWatchPages(uint32_t first, uint32_t last);
// The latest stamp of pages first..last: a copy made at a stamp at least as
// late still holds what they hold.
uint64_t gsPagesStamp(uint32_t first, uint32_t last);
// Moves on whenever what this thread sees of local memory may have changed
// since it last looked: its own writes, and each new state or batch it
// draws. A copy checked at one epoch need not be checked again within it.
inline thread_local uint64_t gsMemoryEpoch = 1;

// Offsets within one page, indexed [y][x] by the pixel's position in the page.
struct GsPageTables {
    uint16_t ct32[32][64];   // words: PSMCT32, PSMCT24, PSMT8H, PSMT4HL, PSMT4HH
    uint16_t z32[32][64];    // words: PSMZ32, PSMZ24
    uint16_t ct16[64][64];   // halfwords
    uint16_t ct16s[64][64];
    uint16_t z16[64][64];
    uint16_t z16s[64][64];
    uint16_t t8[64][128];    // bytes
    uint16_t t4[128][128];   // nibbles
};
extern const GsPageTables gsPageTables;

// Where a block sits in its page, indexed [block row][block column]: the
// order of the 32 blocks the hardware uses for each family of formats.
// Depth formats use the colour order with the page's halves swapped both
// ways (block number xor 24).
inline constexpr uint8_t gsBlockOrder32[4][8] = {   // PSMCT32/24, PSMT8 and the H formats
    {0, 1, 4, 5, 16, 17, 20, 21},
    {2, 3, 6, 7, 18, 19, 22, 23},
    {8, 9, 12, 13, 24, 25, 28, 29},
    {10, 11, 14, 15, 26, 27, 30, 31},
};
inline constexpr uint8_t gsBlockOrder32Z[4][8] = {
    {24, 25, 28, 29, 8, 9, 12, 13},
    {26, 27, 30, 31, 10, 11, 14, 15},
    {16, 17, 20, 21, 0, 1, 4, 5},
    {18, 19, 22, 23, 2, 3, 6, 7},
};
inline constexpr uint8_t gsBlockOrder16[8][4] = {   // PSMCT16, PSMT4
    {0, 2, 8, 10}, {1, 3, 9, 11}, {4, 6, 12, 14}, {5, 7, 13, 15},
    {16, 18, 24, 26}, {17, 19, 25, 27}, {20, 22, 28, 30}, {21, 23, 29, 31},
};
inline constexpr uint8_t gsBlockOrder16S[8][4] = {
    {0, 2, 16, 18}, {1, 3, 17, 19}, {8, 10, 24, 26}, {9, 11, 25, 27},
    {4, 6, 20, 22}, {5, 7, 21, 23}, {12, 14, 28, 30}, {13, 15, 29, 31},
};
inline constexpr uint8_t gsBlockOrder16Z[8][4] = {
    {24, 26, 16, 18}, {25, 27, 17, 19}, {28, 30, 20, 22}, {29, 31, 21, 23},
    {8, 10, 0, 2}, {9, 11, 1, 3}, {12, 14, 4, 6}, {13, 15, 5, 7},
};
inline constexpr uint8_t gsBlockOrder16SZ[8][4] = {
    {24, 26, 8, 10}, {25, 27, 9, 11}, {16, 18, 0, 2}, {17, 19, 1, 3},
    {28, 30, 12, 14}, {29, 31, 13, 15}, {20, 22, 4, 6}, {21, 23, 5, 7},
};

// Per-format address functions. x and y are buffer coordinates (0-2047).
inline uint32_t gsAddressCT32(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 5) * bw + (x >> 6);
    return (bp * 64 + page * 2048 + gsPageTables.ct32[y & 31][x & 63]) & GS_WORD_MASK;
}
inline uint32_t gsAddressZ32(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 5) * bw + (x >> 6);
    return (bp * 64 + page * 2048 + gsPageTables.z32[y & 31][x & 63]) & GS_WORD_MASK;
}
inline uint32_t gsAddressCT16(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 6) * bw + (x >> 6);
    return (bp * 128 + page * 4096 + gsPageTables.ct16[y & 63][x & 63]) & GS_HALF_MASK;
}
inline uint32_t gsAddressCT16S(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 6) * bw + (x >> 6);
    return (bp * 128 + page * 4096 + gsPageTables.ct16s[y & 63][x & 63]) & GS_HALF_MASK;
}
inline uint32_t gsAddressZ16(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 6) * bw + (x >> 6);
    return (bp * 128 + page * 4096 + gsPageTables.z16[y & 63][x & 63]) & GS_HALF_MASK;
}
inline uint32_t gsAddressZ16S(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 6) * bw + (x >> 6);
    return (bp * 128 + page * 4096 + gsPageTables.z16s[y & 63][x & 63]) & GS_HALF_MASK;
}
// 8- and 4-bit pages are 128 pixels wide, so a row holds half as many pages
// as BW says; an odd BW rounds up to whole pages.
inline uint32_t gsPagesPerRow8(uint32_t bw) { return (bw + 1) >> 1; }
// The page grid of a buffer: pixel (x, y) lies in page
// (y >> yShift) * pagesPerRow + (x >> xShift) from its base.
struct GsPageGrid {
    uint32_t xShift, yShift, pagesPerRow;
};
inline GsPageGrid gsPageGrid(int psm, uint32_t bw)
{
    switch (psm) {
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: return {6, 6, bw};
    case GS_PSMT8: return {7, 6, gsPagesPerRow8(bw)};
    case GS_PSMT4: return {7, 7, gsPagesPerRow8(bw)};
    default: return {6, 5, bw};
    }
}
// The bytes of local memory a rectangle of a buffer may reach: from the page
// of its top-left pixel to that of its bottom-right one (pages run along a
// row of pages, then down, and pixels past the buffer's width land on later
// pages); all of memory when its coordinates or its addresses wrap round.
void gsRectangleBytes(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                      uint64_t* begin, uint64_t* end);

inline uint32_t gsAddressT8(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 6) * gsPagesPerRow8(bw) + (x >> 7);
    return (bp * 256 + page * 8192 + gsPageTables.t8[y & 63][x & 127]) & GS_BYTE_MASK;
}
inline uint32_t gsAddressT4(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    uint32_t page = (y >> 7) * gsPagesPerRow8(bw) + (x >> 7);
    return (bp * 512 + page * 16384 + gsPageTables.t4[y & 127][x & 127]) & GS_NIBBLE_MASK;
}

// A column is 64 bytes of a block: 8 x 2 pixels of the 32-bit formats,
// 16 x 2 of the 16-bit ones, 16 x 4 of PSMT8. Pixels that fill their bytes
// can be stored a whole column at a time from rows of packed pixels: the
// column's pixels are then 64 bytes of data, its rows one after the other,
// and byte i of the column holds byte from[i] of those. Colour, depth and
// swizzled formats of one width share the layout (they differ in where the
// blocks lie); PSMT8 has one for the even and one for the odd columns of a
// block.
struct GsColumnLayout {
    uint32_t width, rows, bytesPerPixel;
    uint8_t from[64];
};
// The layout for a 32-, 16- or 8-bit format, of an even or odd column;
// null for other formats.
const GsColumnLayout* gsColumnLayout(int psm, uint32_t oddColumn);

// Bits per pixel of a storage mode (0 for codes that are not one).
int gsBitsPerPixel(int psm);
bool gsIsValidPsm(int psm);

// Raw pixel values as the format stores them: 32-bit word, the low 24 bits,
// a 16-bit halfword, an 8-bit index or a 4-bit index. Writes of 24-bit and
// H formats leave the rest of the word alone.
uint32_t gsReadPixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
void gsWritePixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t value);

// Addressing of one row of a buffer; at(x) is the address of pixel x of the
// row in the format's unit (see the family below for the unit).
struct GsRowAddress {
    const uint16_t* offsets;   // the row's offsets within its page, by x mod page width
    uint32_t base;             // the row's first page, in units
    uint32_t pageUnits;        // units per page
    uint32_t xShift;           // log2 of the page width in pixels
    uint32_t xMask;            // page width - 1
    uint32_t mask;             // wraps into local memory

    uint32_t at(uint32_t x) const { return (base + (x >> xShift) * pageUnits + offsets[x & xMask]) & mask; }
};

// Which unit a format is addressed in.
enum GsAddressUnit { GS_UNIT_WORD, GS_UNIT_HALF, GS_UNIT_BYTE, GS_UNIT_NIBBLE };
GsAddressUnit gsAddressUnit(int psm);
GsRowAddress gsRowAddress(int psm, uint32_t bp, uint32_t bw, uint32_t y);

// Reads and writes of raw values at an address in the format's unit.
inline uint32_t gsLoadWord(uint32_t a) { return gsMemoryWords()[a]; }
inline void gsStoreWord(uint32_t a, uint32_t v) { gsMemoryWords()[a] = v; }
inline uint32_t gsLoadHalf(uint32_t a) { return gsMemoryHalves()[a]; }
inline void gsStoreHalf(uint32_t a, uint32_t v) { gsMemoryHalves()[a] = static_cast<uint16_t>(v); }
inline uint32_t gsLoadByte(uint32_t a) { return gsLocalMemory()[a]; }
inline void gsStoreByte(uint32_t a, uint32_t v) { gsLocalMemory()[a] = static_cast<uint8_t>(v); }
inline uint32_t gsLoadNibble(uint32_t a) { return (gsLocalMemory()[a >> 1] >> ((a & 1) * 4)) & 0xF; }
inline void gsStoreNibble(uint32_t a, uint32_t v)
{
    uint8_t& b = gsLocalMemory()[a >> 1];
    int shift = (a & 1) * 4;
    b = static_cast<uint8_t>((b & ~(0xF << shift)) | ((v & 0xF) << shift));
}
