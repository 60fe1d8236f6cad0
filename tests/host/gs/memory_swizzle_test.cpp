// Where pixels of each storage mode land in local memory. The expected
// addresses are worked out by hand from the page / block / column layout:
// block numbers from the block order of the format, 64-byte columns of two
// (32/16-bit) or four (8/4-bit) pixel rows, and the pixel order in a column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/gs/GsSynthesizer.h"

namespace {

struct AddressCase {
    int psm;
    uint32_t bp, bw, x, y;
    uint32_t expected;   // in the format's unit: words, halfwords, bytes or nibbles
};

uint32_t addressOf(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    switch (psm) {
    case GS_PSMCT32: return gsAddressCT32(bp, bw, x, y);
    case GS_PSMZ32: return gsAddressZ32(bp, bw, x, y);
    case GS_PSMCT16: return gsAddressCT16(bp, bw, x, y);
    case GS_PSMCT16S: return gsAddressCT16S(bp, bw, x, y);
    case GS_PSMZ16: return gsAddressZ16(bp, bw, x, y);
    case GS_PSMZ16S: return gsAddressZ16S(bp, bw, x, y);
    case GS_PSMT8: return gsAddressT8(bp, bw, x, y);
    case GS_PSMT4: return gsAddressT4(bp, bw, x, y);
    default: return ~0u;
    }
}

const AddressCase kAddressCases[] = {
    // 32-bit: 8 x 8 blocks, columns of 8 x 2 words in the order 0 1 4 5 8 9 12 13 / 2 3 6 7 ...
    {GS_PSMCT32, 0, 1, 0, 0, 0},
    {GS_PSMCT32, 0, 1, 1, 0, 1},
    {GS_PSMCT32, 0, 1, 2, 0, 4},
    {GS_PSMCT32, 0, 1, 0, 1, 2},
    {GS_PSMCT32, 0, 1, 0, 2, 16},          // column 1
    {GS_PSMCT32, 0, 1, 8, 0, 64},          // block 1
    {GS_PSMCT32, 0, 1, 0, 8, 128},         // block 2
    {GS_PSMCT32, 0, 1, 16, 0, 256},        // block 4
    {GS_PSMCT32, 0, 1, 32, 0, 1024},       // block 16
    {GS_PSMCT32, 0, 1, 63, 31, 2047},      // last word of the page
    {GS_PSMCT32, 0, 1, 0, 32, 2048},       // one page per row
    {GS_PSMCT32, 0, 2, 64, 0, 2048},
    {GS_PSMCT32, 0, 2, 0, 32, 4096},
    {GS_PSMCT32, 1, 1, 0, 0, 64},          // base pointer counts blocks
    {GS_PSMCT32, 0, 10, 100, 50, 24088},   // page 11, block 24, column 1, word 8
    {GS_PSMCT32, 16383, 1, 8, 0, 0},       // wraps at 4 MB
    // Depth 32: block number xor 24.
    {GS_PSMZ32, 0, 1, 0, 0, 24 * 64},
    {GS_PSMZ32, 0, 1, 32, 16, 0},
    {GS_PSMZ32, 0, 1, 40, 16, 64},
    // 16-bit: 16 x 8 blocks in the order 0 2 8 10 / 1 3 9 11 / ..., pixels 0-7 in the
    // low halves of the column's words, 8-15 in the high halves.
    {GS_PSMCT16, 0, 1, 0, 0, 0},
    {GS_PSMCT16, 0, 1, 8, 0, 1},
    {GS_PSMCT16, 0, 1, 1, 0, 2},
    {GS_PSMCT16, 0, 1, 0, 1, 4},
    {GS_PSMCT16, 0, 1, 0, 2, 32},
    {GS_PSMCT16, 0, 1, 16, 0, 256},        // block 2
    {GS_PSMCT16, 0, 1, 0, 8, 128},         // block 1
    {GS_PSMCT16, 0, 1, 0, 32, 2048},       // block 16
    {GS_PSMCT16, 0, 1, 63, 63, 4095},
    {GS_PSMCT16, 0, 1, 0, 64, 4096},
    {GS_PSMCT16S, 0, 1, 32, 0, 2048},      // block 16
    {GS_PSMCT16S, 0, 1, 0, 32, 512},       // block 4
    {GS_PSMCT16S, 0, 1, 48, 56, 31 * 128},
    {GS_PSMCT16S, 0, 1, 57, 7, 18 * 128 + 3 * 32 + 7},   // block 18, column 3, word 3 high half
    {GS_PSMZ16, 0, 1, 0, 0, 24 * 128},
    {GS_PSMZ16, 0, 1, 32, 32, 0},
    {GS_PSMZ16S, 0, 1, 0, 0, 24 * 128},
    {GS_PSMZ16S, 0, 1, 32, 0, 8 * 128},
    // 8-bit: 16 x 16 blocks in the 32-bit order, columns of 16 x 4 bytes.
    {GS_PSMT8, 0, 2, 0, 0, 0},
    {GS_PSMT8, 0, 2, 1, 0, 4},
    {GS_PSMT8, 0, 2, 8, 0, 2},
    {GS_PSMT8, 0, 2, 0, 1, 8},
    {GS_PSMT8, 0, 2, 0, 2, 33},
    {GS_PSMT8, 0, 2, 4, 2, 1},
    {GS_PSMT8, 0, 2, 0, 4, 96},            // odd column: first row pair shifted
    {GS_PSMT8, 0, 2, 0, 6, 65},
    {GS_PSMT8, 0, 2, 16, 0, 256},
    {GS_PSMT8, 0, 2, 0, 16, 512},
    {GS_PSMT8, 0, 2, 127, 63, 8191},
    {GS_PSMT8, 0, 2, 0, 64, 8192},
    {GS_PSMT8, 0, 4, 128, 0, 8192},
    {GS_PSMT8, 2, 2, 0, 0, 512},
    // 4-bit: 32 x 16 blocks in the 16-bit order, columns of 32 x 4 nibbles.
    {GS_PSMT4, 0, 2, 0, 0, 0},
    {GS_PSMT4, 0, 2, 1, 0, 8},
    {GS_PSMT4, 0, 2, 8, 0, 2},
    {GS_PSMT4, 0, 2, 16, 0, 4},
    {GS_PSMT4, 0, 2, 24, 0, 6},
    {GS_PSMT4, 0, 2, 0, 2, 65},
    {GS_PSMT4, 0, 2, 32, 0, 1024},         // block 2
    {GS_PSMT4, 0, 2, 0, 16, 512},          // block 1
    {GS_PSMT4, 0, 2, 127, 127, 16383},
    {GS_PSMT4, 0, 2, 0, 128, 16384},
    {GS_PSMT4, 1, 2, 0, 0, 512},
};

TEST(GsSwizzle, HandComputedAddresses)
{
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(testing::Message() << "psm " << c.psm << " bp " << c.bp << " bw " << c.bw << " (" << c.x << ", "
                                        << c.y << ")");
        EXPECT_EQ(addressOf(c.psm, c.bp, c.bw, c.x, c.y), c.expected);
    }
}

// The first column of an 8-bit block: byte offsets of each of its 4 x 16
// pixels, and the first row of the second (odd) column.
TEST(GsSwizzle, EightBitColumns)
{
    const uint32_t even[4][16] = {
        {0, 4, 16, 20, 32, 36, 48, 52, 2, 6, 18, 22, 34, 38, 50, 54},
        {8, 12, 24, 28, 40, 44, 56, 60, 10, 14, 26, 30, 42, 46, 58, 62},
        {33, 37, 49, 53, 1, 5, 17, 21, 35, 39, 51, 55, 3, 7, 19, 23},
        {41, 45, 57, 61, 9, 13, 25, 29, 43, 47, 59, 63, 11, 15, 27, 31},
    };
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            EXPECT_EQ(gsAddressT8(0, 2, x, y), even[y][x]) << x << "," << y;
    const uint32_t odd[16] = {96, 100, 112, 116, 64, 68, 80, 84, 98, 102, 114, 118, 66, 70, 82, 86};
    for (uint32_t x = 0; x < 16; ++x)
        EXPECT_EQ(gsAddressT8(0, 2, x, 4), odd[x]) << x;
}

TEST(GsSwizzle, FourBitColumnRows)
{
    const uint32_t row0[32] = {0, 8, 32, 40, 64, 72, 96, 104, 2, 10, 34, 42, 66, 74, 98, 106,
                               4, 12, 36, 44, 68, 76, 100, 108, 6, 14, 38, 46, 70, 78, 102, 110};
    const uint32_t row2[8] = {65, 73, 97, 105, 1, 9, 33, 41};
    for (uint32_t x = 0; x < 32; ++x)
        EXPECT_EQ(gsAddressT4(0, 2, x, 0), row0[x]) << x;
    for (uint32_t x = 0; x < 8; ++x)
        EXPECT_EQ(gsAddressT4(0, 2, x, 2), row2[x]) << x;
}

// Every format maps the pixels of one page onto the page's memory one to one.
TEST(GsSwizzle, PageTablesArePermutations)
{
    struct Shape {
        int psm;
        uint32_t w, h, bw;
    };
    const Shape shapes[] = {
        {GS_PSMCT32, 64, 32, 1}, {GS_PSMZ32, 64, 32, 1}, {GS_PSMCT16, 64, 64, 1}, {GS_PSMCT16S, 64, 64, 1},
        {GS_PSMZ16, 64, 64, 1},  {GS_PSMZ16S, 64, 64, 1}, {GS_PSMT8, 128, 64, 2}, {GS_PSMT4, 128, 128, 2},
    };
    for (const Shape& s : shapes) {
        std::vector<bool> seen(s.w * s.h, false);
        for (uint32_t y = 0; y < s.h; ++y)
            for (uint32_t x = 0; x < s.w; ++x) {
                uint32_t a = addressOf(s.psm, 0, s.bw, x, y);
                ASSERT_LT(a, s.w * s.h) << "psm " << s.psm;
                EXPECT_FALSE(seen[a]) << "psm " << s.psm << " (" << x << ", " << y << ")";
                seen[a] = true;
            }
    }
}

// The blocks a texture occupies from its base: the highest block touched,
// plus one, is the block count the texture manager reserves for it.
TEST(GsSwizzle, TextureBlockFootprints)
{
    struct Footprint {
        int psm;
        uint32_t w, h, bw, blocks;
    };
    const Footprint cases[] = {
        {GS_PSMCT32, 32, 32, 1, 16}, {GS_PSMCT32, 8, 8, 1, 1},     {GS_PSMCT32, 64, 8, 1, 22},
        {GS_PSMT4, 16, 16, 2, 1},    {GS_PSMT4, 128, 128, 2, 32},  {GS_PSMT8, 64, 32, 2, 8},
        {GS_PSMT8, 256, 256, 4, 256}, {GS_PSMCT16, 16, 16, 1, 2},  {GS_PSMCT16, 64, 8, 1, 11},
    };
    for (const Footprint& f : cases) {
        int bits = gsBitsPerPixel(f.psm);
        uint32_t top = 0;
        for (uint32_t y = 0; y < f.h; ++y)
            for (uint32_t x = 0; x < f.w; ++x) {
                uint32_t byte = addressOf(f.psm, 0, f.bw, x, y) * uint32_t(bits) / 8;
                top = std::max(top, byte / 256);
            }
        EXPECT_EQ(top + 1, f.blocks) << "psm " << f.psm << " " << f.w << "x" << f.h;
    }
}

TEST(GsSwizzle, BlockOrdersOfDepthFormats)
{
    for (int by = 0; by < 4; ++by)
        for (int bx = 0; bx < 8; ++bx)
            EXPECT_EQ(gsBlockOrder32Z[by][bx], gsBlockOrder32[by][bx] ^ 24);
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            EXPECT_EQ(gsBlockOrder16Z[by][bx], gsBlockOrder16[by][bx] ^ 24);
            EXPECT_EQ(gsBlockOrder16SZ[by][bx], gsBlockOrder16S[by][bx] ^ 24);
        }
}

// The row helper agrees with the per-pixel functions everywhere, including
// across pages and with unaligned bases.
TEST(GsSwizzle, RowAddressMatchesPixelAddress)
{
    const int formats[] = {GS_PSMCT32, GS_PSMCT24, GS_PSMZ32, GS_PSMCT16, GS_PSMCT16S, GS_PSMZ16, GS_PSMZ16S,
                           GS_PSMT8, GS_PSMT4};
    for (int psm : formats)
        for (uint32_t bp : {0u, 37u, 16380u})
            for (uint32_t y : {0u, 5u, 31u, 32u, 63u, 64u, 130u, 2047u}) {
                GsRowAddress row = gsRowAddress(psm, bp, 4, y);
                int addrPsm = psm == GS_PSMCT24 ? GS_PSMCT32 : psm;
                for (uint32_t x = 0; x < 300; x += 7)
                    ASSERT_EQ(row.at(x), addressOf(addrPsm, bp, 4, x, y)) << psm << " " << bp << " " << x << "," << y;
            }
}

class GsPixels : public testing::Test {
protected:
    void SetUp() override { gsReset(); }
};

// Formats that share the 32-bit layout keep to their own bits of the word.
TEST_F(GsPixels, SharedWordFormatsKeepTheirBits)
{
    gsWritePixel(GS_PSMCT32, 0, 1, 3, 5, 0x11223344);
    gsWritePixel(GS_PSMCT24, 0, 1, 3, 5, 0xAABBCCDD);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, 3, 5), 0x11BBCCDDu);
    gsWritePixel(GS_PSMT8H, 0, 1, 3, 5, 0x5A);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, 3, 5), 0x5ABBCCDDu);
    gsWritePixel(GS_PSMT4HL, 0, 1, 3, 5, 0x7);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, 3, 5), 0x57BBCCDDu);
    gsWritePixel(GS_PSMT4HH, 0, 1, 3, 5, 0xC);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, 3, 5), 0xC7BBCCDDu);
    EXPECT_EQ(gsReadPixel(GS_PSMT4HL, 0, 1, 3, 5), 0x7u);
    EXPECT_EQ(gsReadPixel(GS_PSMT4HH, 0, 1, 3, 5), 0xCu);
    EXPECT_EQ(gsReadPixel(GS_PSMT8H, 0, 1, 3, 5), 0xC7u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT24, 0, 1, 3, 5), 0xBBCCDDu);
    // The word is the one the hand-computed 32-bit layout gives: (3, 5) is in
    // block 0, column 2, word 7 of the column.
    uint32_t word;
    std::memcpy(&word, gsLocalMemory() + (2 * 16 + 7) * 4, 4);
    EXPECT_EQ(word, 0xC7BBCCDDu);
}

TEST_F(GsPixels, SmallFormatsLandInTheirByteAndNibble)
{
    gsWritePixel(GS_PSMT8, 0, 2, 0, 2, 0xAB);   // byte 33
    EXPECT_EQ(gsLocalMemory()[33], 0xAB);
    gsWritePixel(GS_PSMT4, 0, 2, 0, 2, 0x9);    // nibble 65: high half of byte 32
    gsWritePixel(GS_PSMT4, 0, 2, 0, 0, 0x3);    // nibble 0: low half of byte 0
    EXPECT_EQ(gsLocalMemory()[32], 0x90);
    EXPECT_EQ(gsLocalMemory()[0], 0x03);
    gsWritePixel(GS_PSMCT16, 0, 1, 8, 0, 0xBEEF);   // halfword 1
    EXPECT_EQ(gsLocalMemory()[2], 0xEF);
    EXPECT_EQ(gsLocalMemory()[3], 0xBE);
    EXPECT_EQ(gsReadPixel(GS_PSMCT16, 0, 1, 8, 0), 0xBEEFu);
}

TEST(GsFormats, BitsPerPixel)
{
    struct Bits {
        int psm, bits;
    };
    const Bits cases[] = {
        {GS_PSMCT32, 32}, {GS_PSMCT24, 24}, {GS_PSMCT16, 16}, {GS_PSMCT16S, 16}, {GS_PSMT8, 8},
        {GS_PSMT4, 4},    {GS_PSMT8H, 8},   {GS_PSMT4HL, 4},  {GS_PSMT4HH, 4},   {GS_PSMZ32, 32},
        {GS_PSMZ24, 24},  {GS_PSMZ16, 16},  {GS_PSMZ16S, 16}, {0x03, 0},         {0x3F, 0},
    };
    for (const Bits& b : cases)
        EXPECT_EQ(gsBitsPerPixel(b.psm), b.bits) << b.psm;
}

} // namespace
