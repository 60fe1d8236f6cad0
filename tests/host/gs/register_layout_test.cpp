// The register layouts every packet and the software GS share, against
// values written out bit by bit from the GS's register tables: a field at
// the wrong place or of the wrong width in the one header would otherwise
// reach the packets and the decoder alike and never show.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/gs/libgraph.h"

namespace {

// Packed register values are checked in both directions: what the builder functions put together,
// and what gsGet takes apart again. Each direction has its own table of named rows and one test
// that walks it. The builders run while their table is initialised, so the test bodies only
// compare finished 64-bit numbers. Neither test resets the GS or draws with it, so they can run in
// any order.
struct Built {
    const char* what;
    uint64_t value;
    // Format and primitive codes stand here as plain numbers, GS_PSMCT16S as 0x0A for instance, so
    // a changed constant fails as well as a moved field. The ull suffix keeps shifts past bit 31
    // in 64 bits.
    uint64_t expected;
};

// Full fields show a width that is too narrow, oversized arguments a missing mask: NLOOP 0x8003
// keeps 15 bits and gives 3, NREG 16 keeps four and gives 0, FBP 0x205 keeps nine and gives 5. In
// the GEQUAL row, 1 at bit 16 and 2 at bit 17 make 0x10000 + 0x40000 = 0x50000.
const Built kBuilt[] = {
    {"GIF tag, every field full", gsGifTag(0x7FFF, true, GS_GIF_IMAGE, 15, true, 0x7FF),
     0x7FFFull | 1ull << 15 | 1ull << 46 | 0x7FFull << 47 | 2ull << 58 | 0xFull << 60},
    {"GIF tag, NLOOP and NREG cut to their widths", gsGifTag(0x8003, false, GS_GIF_REGLIST, 16),
     3ull | 1ull << 58},
    {"PRIM, every flag", gsPrim(GS_SPRITE, true, true, true, true, true, true, 1, true),
     6ull | 1ull << 3 | 1ull << 4 | 1ull << 5 | 1ull << 6 | 1ull << 7 | 1ull << 8 | 1ull << 9 | 1ull << 10},
    {"PRIM, flags off", gsPrim(GS_TRIFAN), 5ull},
    {"FRAME", gsFrame(0x1FF, 0x3F, GS_PSMCT16S, 0xFFFF0001u),
     0x1FFull | 0x3Full << 16 | 0x0Aull << 24 | 0xFFFF0001ull << 32},
    {"FRAME, FBP cut to 9 bits", gsFrame(0x205, 8, GS_PSMCT32), 5ull | 8ull << 16},
    {"ZBUF keeps the whole format code", gsZbuf(0x1FF, GS_PSMZ16S, true), 0x1FFull | 0x3Aull << 24 | 1ull << 32},
    {"XYOFFSET", gsXyoffset(0xFFFF, 0x8000), 0xFFFFull | 0x8000ull << 32},
    {"SCISSOR", gsScissor(1, 0x7FF, 3, 0x7FE), 1ull | 0x7FFull << 16 | 3ull << 32 | 0x7FEull << 48},
    {"SCISSOR, bounds cut to 11 bits", gsScissor(0x801, 0, 0, 0), 1ull},
    {"ALPHA", gsAlpha(2, 1, 2, 1, 0x80), 2ull | 1ull << 2 | 2ull << 4 | 1ull << 6 | 0x80ull << 32},
    {"TEST, every field full", gsTest(true, 7, 0xFF, 3, true, true, true, 3),
     1ull | 7ull << 1 | 0xFFull << 4 | 3ull << 12 | 1ull << 14 | 1ull << 15 | 1ull << 16 | 3ull << 17},
    {"TEST, depth GEQUAL only", gsTest(false, 0, 0, 0, false, false, true, 2), 0x50000ull},
    {"TEX0, every field", gsTex0(0x3FFF, 0x3F, GS_PSMT4HH, 10, 9, true, 3, 0x3FFF, GS_PSMCT16S, 1, 31, 7),
     0x3FFFull | 0x3Full << 14 | 0x2Cull << 20 | 10ull << 26 | 9ull << 30 | 1ull << 34 | 3ull << 35 |
         0x3FFFull << 37 | 0xAull << 51 | 1ull << 55 | 31ull << 56 | 7ull << 61},
    {"BITBLTBUF", gsBitbltbuf(0x3FFF, 0x3F, GS_PSMT8, 0x1234, 0x2A, GS_PSMCT24),
     0x3FFFull | 0x3Full << 16 | 0x13ull << 24 | 0x1234ull << 32 | 0x2Aull << 48 | 0x01ull << 56},
    {"TRXPOS", gsTrxpos(0x7FF, 1, 2, 0x7FF, 3), 0x7FFull | 1ull << 16 | 2ull << 32 | 0x7FFull << 48 | 3ull << 59},
    {"TRXREG", gsTrxreg(0xFFF, 0x800), 0xFFFull | 0x800ull << 32},
    {"PMODE, CRTMD always 1", gsPmode(true, false, true, true, true, 0x80),
     1ull | 1ull << 2 | 1ull << 5 | 1ull << 6 | 1ull << 7 | 0x80ull << 8},
    {"DISPFB", gsDispfb(0x1FF, 0x3F, GS_PSMCT16S, 0x7FF, 0x7FF),
     0x1FFull | 0x3Full << 9 | 0x0Aull << 15 | 0x7FFull << 32 | 0x7FFull << 43},
    {"DISPLAY", gsDisplay(0xFFF, 0x7FF, 0xF, 3, 0xFFF, 0x7FF),
     0xFFFull | 0x7FFull << 12 | 0xFull << 23 | 3ull << 27 | 0xFFFull << 32 | 0x7FFull << 44},
};

// Whole words are compared, so a stray bit outside the named fields fails a row too.
TEST(GsRegisterLayout, BuiltValuesPutEachFieldWhereTheTablesSay)
{
    for (const Built& c : kBuilt)
        EXPECT_EQ(c.value, c.expected) << c.what;
}

// Fields only the GS reads, taken out of registers written bit by bit.
struct Read {
    const char* what;
    // Bits next to the field are set as well, so that a read too wide or off by a bit picks them
    // up.
    uint64_t reg;
    GsField field;
    // The field's value moved down to bit 0, not left in its place in the register.
    uint64_t expected;
};

// With MMIN, 5 lies at bit 6 above a set bit 5, and a three-bit read starting one bit low would
// give 3. With XYZF2 Z, a read one bit too wide would take in the lowest fog bit and give
// 0x1123456.
const Read kRead[] = {
    {"CLAMP MAXV", 0x155ull << 34 | 0x3FFull << 24, GS_CLAMP_MAXV, 0x155},
    {"CLAMP MINV", 0x155ull << 34 | 0x2AAull << 24, GS_CLAMP_MINV, 0x2AA},
    {"CLAMP WMT", 0xFull, GS_CLAMP_WMT, 3},
    {"TEX1 K", 0xFFFull << 32 | 3ull << 19, GS_TEX1_K, 0xFFF},
    {"TEX1 L", 0xFFFull << 32 | 3ull << 19, GS_TEX1_L, 3},
    {"TEX1 MMIN", 5ull << 6 | 1ull << 5, GS_TEX1_MMIN, 5},
    {"TEXA TA1", 0x7Full << 32 | 1ull << 15 | 0x80, GS_TEXA_TA1, 0x7F},
    {"TEXA AEM", 0x7Full << 32 | 1ull << 15 | 0x80, GS_TEXA_AEM, 1},
    {"TEXCLUT COV", 0x3FFull << 12 | 0x3Full << 6, GS_TEXCLUT_COV, 0x3FF},
    {"TEXCLUT COU", 0x3FFull << 12 | 0x2Aull << 6, GS_TEXCLUT_COU, 0x2A},
    {"XYZF2 fog", 0xA5ull << 56 | 0xFFFFFFull << 32, GS_XYZF_F, 0xA5},
    {"XYZF2 Z", 0xA5ull << 56 | 0x123456ull << 32, GS_XYZF_Z, 0x123456},
    {"DISPFB DBY", 0x7FFull << 43 | 0x5ull << 32, GS_DISPFB_DBY, 0x7FF},
    {"DISPFB PSM", 0x1Full << 15 | 0x3Full << 9, GS_DISPFB_PSM, 0x1F},
    {"DISPLAY DH", 0x7FFull << 44 | 0xFFFull << 32, GS_DISPLAY_DH, 0x7FF},
    {"DISPLAY MAGH", 3ull << 27 | 0xFull << 23, GS_DISPLAY_MAGH, 0xF},
};

TEST(GsRegisterLayout, FieldsReadOnlyTheirOwnBits)
{
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which field
    // failed.
    for (const Read& c : kRead)
        EXPECT_EQ(gsGet(c.reg, c.field), c.expected) << c.what;
}

} // namespace
