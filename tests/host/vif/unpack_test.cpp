// VIF1 UNPACK: every format, signed and unsigned, the mask and its row and
// column registers, the addition modes, and write cycles that skip and fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

using Quad = std::array<uint32_t, 4>;
// Marks quadwords that must stay untouched. It differs from the data, row and column values in the
// fixed tables, so a stray write shows.
constexpr uint32_t kSentinel = 0xEEEEEEEEu;
constexpr uint32_t kMarkAfter = 0x77;

// Position 0 makes each call begin on a quadword boundary. The function must return void because
// ASSERT_TRUE returns from it on failure.
void feed(const std::vector<uint32_t>& words)
{
    ASSERT_TRUE(vif1Feed(words.data(), words.size(), 0));
}

// Copies the quadword out of live VU memory, so that a comparison covers all four components and a
// failure prints them together.
Quad vu(uint32_t address)
{
    const uint32_t* w = vu1Word(address);
    return {w[0], w[1], w[2], w[3]};
}

// Covers first up to, but not including, first + count. Callers fill beyond the range they unpack
// to, so that writes outside it are seen.
void fillVu(uint32_t first, uint32_t count)
{
    for (uint32_t a = first; a < first + count; ++a)
        for (int c = 0; c < 4; ++c)
            vu1Word(a)[c] = kSentinel;
}

// Runs: STCYCL cycle, [extra codes], UNPACK, its data, MARK 0x77. The mark
// shows that the UNPACK took exactly as many words as its format needs.
void runUnpack(uint32_t cycle, const std::vector<uint32_t>& before, uint32_t unpackCode,
               const std::vector<uint32_t>& data)
{
    // The cycle and the extra codes must come before the UNPACK, which works with the registers as
    // they stand when it runs.
    std::vector<uint32_t> words{vifCode(VIF_STCYCL, 0, cycle)};
    words.insert(words.end(), before.begin(), before.end());
    words.push_back(unpackCode);
    words.insert(words.end(), data.begin(), data.end());
    // If the UNPACK takes too many words it swallows this code as data. If it takes too few, the
    // leftover data is read as commands first.
    words.push_back(vifCode(VIF_MARK, 0, kMarkAfter));
    feed(words);
    EXPECT_EQ(vif1Registers().mark, kMarkAfter) << "the UNPACK read the wrong number of words";
}

// Adds nothing to the fixture. The separate class gives the unparameterised tests a suite of their
// own, as GoogleTest wants one fixture class per suite.
class UnpackTest : public RecordingTest {};

struct FormatCase {
    const char* name;
    Vif1UnpackFormat format;
    bool isUnsigned;
    std::vector<uint32_t> data;
    // Its length is also the NUM of the UNPACK, so a case may stop inside a data word, as S8 does
    // with three of four bytes.
    std::vector<Quad> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << (c.name ? c.name : ""); }

class UnpackFormatTest : public RecordingTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(UnpackFormatTest, WidensEachElementToAQuadword)
{
    const FormatCase& c = GetParam();
    // The fill covers 0 to 15 and the vectors start at 5, which leaves sentinels on both sides for
    // the two checks at the end.
    fillVu(0, 16);
    uint32_t num = uint32_t(c.expected.size());
    runUnpack(0x0101, {}, vifUnpack(c.format, num, 5, c.isUnsigned), c.data);
    for (uint32_t i = 0; i < num; ++i)
        EXPECT_EQ(vu(5 + i), c.expected[i]) << "vector " << i;
    EXPECT_EQ(vu(5 + num), (Quad{kSentinel, kSentinel, kSentinel, kSentinel}));
    EXPECT_EQ(vu(4), (Quad{kSentinel, kSentinel, kSentinel, kSentinel}));
}

// -1, -2 and -3 as 32-bit two's complement words, the results of sign extension.
constexpr uint32_t m1 = 0xFFFFFFFFu, m2 = 0xFFFFFFFEu, m3 = 0xFFFFFFFDu;

// Elements are taken from the low bits of each word upwards and may straddle words: the second
// signed V3-16 vector takes -1 from the top of word 1, then -2 and -3 from word 2. S formats copy
// their element to all four components, while V2 and V3 leave the missing ones zero. In V4-5,
// 0x7C1F gives 31, 0, 31 and a clear top bit, hence F8, 0, F8, 0.
const FormatCase kFormats[] = {
    {"S32", VIF_S_32, false, {0x11111111, 0x80000002}, {{0x11111111, 0x11111111, 0x11111111, 0x11111111},
                                                       {0x80000002, 0x80000002, 0x80000002, 0x80000002}}},
    {"S16Signed", VIF_S_16, false, {0x80000001, 0x0000FFFF},
     {{1, 1, 1, 1}, {0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000}, {m1, m1, m1, m1}}},
    {"S16Unsigned", VIF_S_16, true, {0x80000001, 0x0000FFFF},
     {{1, 1, 1, 1}, {0x8000, 0x8000, 0x8000, 0x8000}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}},
    {"S8Signed", VIF_S_8, false, {0x00FF8001},
     {{1, 1, 1, 1}, {0xFFFFFF80, 0xFFFFFF80, 0xFFFFFF80, 0xFFFFFF80}, {m1, m1, m1, m1}}},
    {"S8Unsigned", VIF_S_8, true, {0x00FF8001}, {{1, 1, 1, 1}, {0x80, 0x80, 0x80, 0x80}, {0xFF, 0xFF, 0xFF, 0xFF}}},
    {"V2_32", VIF_V2_32, false, {1, 2, 3, 4}, {{1, 2, 0, 0}, {3, 4, 0, 0}}},
    {"V2_16Signed", VIF_V2_16, false, {0xFFFE0001, 0x80007FFF, 0x00040003},
     {{1, m2, 0, 0}, {0x7FFF, 0xFFFF8000, 0, 0}, {3, 4, 0, 0}}},
    {"V2_8Unsigned", VIF_V2_8, true, {0x02FF8001, 0x00000403}, {{1, 0x80, 0, 0}, {0xFF, 2, 0, 0}, {3, 4, 0, 0}}},
    {"V2_8Signed", VIF_V2_8, false, {0x02FF8001, 0x00000403},
     {{1, 0xFFFFFF80, 0, 0}, {m1, 2, 0, 0}, {3, 4, 0, 0}}},
    {"V3_32", VIF_V3_32, false, {1, 2, 3, 4, 5, 6}, {{1, 2, 3, 0}, {4, 5, 6, 0}}},
    {"V3_16Signed", VIF_V3_16, false, {0x00020001, 0xFFFF0003, 0xFFFDFFFE, 0x00007FFF, 0x00008000},
     {{1, 2, 3, 0}, {m1, m2, m3, 0}, {0x7FFF, 0, 0xFFFF8000, 0}}},
    {"V3_16Unsigned", VIF_V3_16, true, {0x00020001, 0xFFFF0003, 0xFFFDFFFE, 0x00007FFF, 0x00008000},
     {{1, 2, 3, 0}, {0xFFFF, 0xFFFE, 0xFFFD, 0}, {0x7FFF, 0, 0x8000, 0}}},
    {"V3_8Unsigned", VIF_V3_8, true, {0x80030201, 0xFEFD8281, 0x000000FF},
     {{1, 2, 3, 0}, {0x80, 0x81, 0x82, 0}, {0xFD, 0xFE, 0xFF, 0}}},
    {"V3_8Signed", VIF_V3_8, false, {0x80030201, 0xFEFD8281, 0x000000FF},
     {{1, 2, 3, 0}, {0xFFFFFF80, 0xFFFFFF81, 0xFFFFFF82, 0}, {m3, m2, m1, 0}}},
    {"V4_32", VIF_V4_32, false, {1, 2, 3, 4, 5, 6, 7, 8}, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
    {"V4_16Signed", VIF_V4_16, false, {0xFFFF0001, 0x80007FFF, 0x00060005, 0x00080007},
     {{1, m1, 0x7FFF, 0xFFFF8000}, {5, 6, 7, 8}}},
    {"V4_16Unsigned", VIF_V4_16, true, {0xFFFF0001, 0x80007FFF, 0x00060005, 0x00080007},
     {{1, 0xFFFF, 0x7FFF, 0x8000}, {5, 6, 7, 8}}},
    {"V4_8Signed", VIF_V4_8, false, {0x807FFF01, 0x05040302}, {{1, m1, 0x7F, 0xFFFFFF80}, {2, 3, 4, 5}}},
    {"V4_8Unsigned", VIF_V4_8, true, {0x807FFF01, 0x05040302}, {{1, 0xFF, 0x7F, 0x80}, {2, 3, 4, 5}}},
    {"V4_5", VIF_V4_5, false, {0x7C1FFFFF, 0x000003E0},
     {{0xF8, 0xF8, 0xF8, 0x80}, {0xF8, 0, 0xF8, 0}, {0, 0xF8, 0, 0}}},
};

// The case name becomes part of the test name, so each must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, UnpackFormatTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// ---- Masks -------------------------------------------------------------------

struct MaskCase {
    const char* name;
    // Two bits for each component, x lowest, and one byte for each of four cycle positions: 0
    // takes the data, 1 the row, 2 the column, 3 leaves memory alone.
    uint32_t mask;
    std::vector<Quad> expected; // S = the sentinel (write-protected)
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << (c.name ? c.name : ""); }

// A short name that keeps the expected tables readable.
constexpr uint32_t S = kSentinel;
// Row values start at 100, column values at 200 and the data stays below 40, so each result tells
// which source and which element it came from.
const std::vector<uint32_t> kRow{100, 101, 102, 103};
const std::vector<uint32_t> kCol{200, 201, 202, 203};
// Data d[i][c] = 10 * i + c + 1.
const std::vector<uint32_t> kMaskData{1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34};

class UnpackMaskTest : public RecordingTest, public ::testing::WithParamInterface<MaskCase> {};

// Loads the mask, row and column registers only. The mask takes effect when the UNPACK itself has
// its mask flag set, the last argument of vifUnpack.
std::vector<uint32_t> maskSetUp(uint32_t mask)
{
    std::vector<uint32_t> w{vifCode(VIF_STMASK, 0, 0), mask, vifCode(VIF_STROW, 0, 0)};
    w.insert(w.end(), kRow.begin(), kRow.end());
    w.push_back(vifCode(VIF_STCOL, 0, 0));
    w.insert(w.end(), kCol.begin(), kCol.end());
    return w;
}

TEST_P(UnpackMaskTest, EachComponentTakesWhatItsMaskRowSays)
{
    const MaskCase& c = GetParam();
    fillVu(0, 8);
    // CL and WL of 4 still write consecutive quadwords, but make the cycle position run from 0 to
    // 3, so each vector uses its own byte of the mask. With 0x0101 all four would use the first.
    runUnpack(0x0404, maskSetUp(c.mask), vifUnpack(VIF_V4_32, 4, 0, false, false, true), kMaskData);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(vu(i), c.expected[i]) << "vector " << i;
    EXPECT_EQ(vif1Registers().mask, c.mask);
}

// The row register is picked by component, the column register by cycle position, so AllColumn
// repeats one value across a vector. In Mixed the lowest byte, 0xE4, is 3, 2, 1, 0 from w down to
// x: x is data 1, y is row 101, z is column 200 and w is protected. The top byte, 0x80, selects
// the column for w alone, giving 203.
const MaskCase kMasks[] = {
    {"AllData", 0x00000000, {{1, 2, 3, 4}, {11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}}},
    {"AllRow", 0x55555555, {{100, 101, 102, 103}, {100, 101, 102, 103}, {100, 101, 102, 103}, {100, 101, 102, 103}}},
    {"AllColumn", 0xAAAAAAAA, {{200, 200, 200, 200}, {201, 201, 201, 201}, {202, 202, 202, 202}, {203, 203, 203, 203}}},
    {"AllProtected", 0xFFFFFFFF, {{S, S, S, S}, {S, S, S, S}, {S, S, S, S}, {S, S, S, S}}},
    // Row 0: data, row, column, protect; row 1: all row; row 2: x protected;
    // row 3: w from the column.
    {"Mixed", 0x800355E4, {{1, 101, 200, S}, {100, 101, 102, 103}, {S, 22, 23, 24}, {31, 32, 33, 203}}},
};

INSTANTIATE_TEST_SUITE_P(Masks, UnpackMaskTest, ::testing::ValuesIn(kMasks),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST_F(UnpackTest, MaskIsIgnoredWithoutTheMaskBit)
{
    fillVu(0, 4);
    // The mask protects everything, yet the data is written, because this UNPACK leaves the mask
    // flag at its default.
    runUnpack(0x0101, maskSetUp(0xFFFFFFFF), vifUnpack(VIF_V4_32, 1, 0), {1, 2, 3, 4});
    EXPECT_EQ(vu(0), (Quad{1, 2, 3, 4}));
}

TEST_F(UnpackTest, CyclePositionsBeyondThreeUseTheLastMaskRow)
{
    fillVu(0, 8);
    // Six V4-32 vectors need 24 words. None of the sevens reaches memory, since the mask selects
    // the column everywhere, but they must still be consumed.
    std::vector<uint32_t> data(24, 7);
    runUnpack(0x0606, maskSetUp(0xAAAAAAAA), vifUnpack(VIF_V4_32, 6, 0, false, false, true), data);
    // Position 3 has a mask byte and a column value of its own. Positions 4 and 5 have neither and
    // share those of position 3, hence 203 again.
    EXPECT_EQ(vu(3), (Quad{203, 203, 203, 203}));
    EXPECT_EQ(vu(4), (Quad{203, 203, 203, 203}));
    EXPECT_EQ(vu(5), (Quad{203, 203, 203, 203}));
}

// ---- Modes ---------------------------------------------------------------------

TEST_F(UnpackTest, OffsetModeAddsTheRow)
{
    // Mode 1 adds the row to each vector and leaves the row as it was: x gives 1 + 10 = 11, then 5
    // + 10 = 15.
    std::vector<uint32_t> setUp{vifCode(VIF_STROW, 0, 0), 10, 20, 30, 40, vifCode(VIF_STMOD, 0, 1)};
    runUnpack(0x0101, setUp, vifUnpack(VIF_V4_32, 2, 0), {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(vu(0), (Quad{11, 22, 33, 44}));
    EXPECT_EQ(vu(1), (Quad{15, 26, 37, 48}));
    EXPECT_EQ(std::vector<uint32_t>(vif1Registers().row, vif1Registers().row + 4),
              (std::vector<uint32_t>{10, 20, 30, 40}));
}

TEST_F(UnpackTest, DifferenceModeKeepsTheRunningSum)
{
    // Mode 2 also stores each sum back into the row: x gives 1 + 10 = 11, then 5 + 11 = 16, and
    // the row ends equal to the last vector written.
    std::vector<uint32_t> setUp{vifCode(VIF_STROW, 0, 0), 10, 20, 30, 40, vifCode(VIF_STMOD, 0, 2)};
    runUnpack(0x0101, setUp, vifUnpack(VIF_V4_32, 2, 0), {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(vu(0), (Quad{11, 22, 33, 44}));
    EXPECT_EQ(vu(1), (Quad{16, 28, 40, 52}));
    EXPECT_EQ(std::vector<uint32_t>(vif1Registers().row, vif1Registers().row + 4),
              (std::vector<uint32_t>{16, 28, 40, 52}));
}

TEST_F(UnpackTest, ModesApplyOnlyWhereTheMaskTakesData)
{
    // x data (summed), y row, z protected, w column.
    std::vector<uint32_t> setUp{vifCode(VIF_STROW, 0, 0), 10,      20, 30, 40, vifCode(VIF_STCOL, 0, 0), 9, 9, 9,
                                9,                        vifCode(VIF_STMASK, 0, 0), 0xB4B4B4B4, vifCode(VIF_STMOD, 0, 2)};
    fillVu(0, 2);
    runUnpack(0x0101, setUp, vifUnpack(VIF_V4_32, 1, 0, false, false, true), {1, 2, 3, 4});
    EXPECT_EQ(vu(0), (Quad{11, 20, S, 9}));
    // Only x took data, so only its sum goes back, 10 + 1 = 11. The other row values stay, even y,
    // which was written from the row.
    EXPECT_EQ(std::vector<uint32_t>(vif1Registers().row, vif1Registers().row + 4),
              (std::vector<uint32_t>{11, 20, 30, 40}));
}

TEST_F(UnpackTest, UndefinedModeIsMalformed)
{
    // The stream has no UNPACK: mode 3 is refused when STMOD sets it, with a single report.
    std::vector<uint32_t> words{vifCode(VIF_STMOD, 0, 3)};
    EXPECT_EQ(countReports([&] { EXPECT_FALSE(vif1Feed(words.data(), words.size(), 0)); }), 1);
}

// ---- Write cycles ----------------------------------------------------------------

TEST_F(UnpackTest, SkippingWriteLeavesTheSkippedQuadwords)
{
    fillVu(0, 12);
    // Each cycle writes two quadwords and steps over two, so vector 3 goes to 1 * 4 + 1 = 5. Six
    // vectors span twelve addresses.
    runUnpack(0x0204 /* CL 4, WL 2 */, {}, vifUnpack(VIF_S_32, 6, 0), {1, 2, 3, 4, 5, 6});
    const uint32_t expected[12] = {1, 2, S, S, 3, 4, S, S, 5, 6, S, S};
    for (uint32_t a = 0; a < 12; ++a)
        EXPECT_EQ(vu(a)[0], expected[a]) << "address " << a;
}

TEST_F(UnpackTest, FillingWriteWritesTheRowWhereNoDataComes)
{
    fillVu(0, 8);
    std::vector<uint32_t> setUp{vifCode(VIF_STROW, 0, 0), 9, 9, 9, 9};
    // CL 1, WL 3: one element per cycle of three; seven vectors read three elements.
    runUnpack(0x0301, setUp, vifUnpack(VIF_S_32, 7, 0), {1, 2, 3});
    // Vectors 0, 3 and 6 are the first of their cycles and read data, while the others get the row
    // although no mask is in use. Address 7 stays untouched because NUM counts the filled vectors
    // too.
    const uint32_t expected[8] = {1, 9, 9, 2, 9, 9, 3, S};
    for (uint32_t a = 0; a < 8; ++a)
        EXPECT_EQ(vu(a)[0], expected[a]) << "address " << a;
}

TEST_F(UnpackTest, FillingWriteFollowsTheMaskForFilledVectors)
{
    fillVu(0, 8);
    // Cycle row 1: column; row 2: protected.
    std::vector<uint32_t> setUp = maskSetUp(0x00FFAA00);
    // Six vectors in cycles of three read only two elements, eight words. The filled ones still
    // obey the mask: position 1 takes column value 201 and position 2 is protected, so neither
    // shows the row.
    runUnpack(0x0301, setUp, vifUnpack(VIF_V4_32, 6, 0, false, false, true), {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(vu(0), (Quad{1, 2, 3, 4}));
    EXPECT_EQ(vu(1), (Quad{201, 201, 201, 201}));
    EXPECT_EQ(vu(2), (Quad{S, S, S, S}));
    EXPECT_EQ(vu(3), (Quad{5, 6, 7, 8}));
    EXPECT_EQ(vu(4), (Quad{201, 201, 201, 201}));
    EXPECT_EQ(vu(5), (Quad{S, S, S, S}));
}

TEST_F(UnpackTest, WriteLengthZeroIsMalformed)
{
    // The low byte is CL 4 and the high byte WL 0. A cycle that writes nothing gives no position
    // for any vector, so the feed must fail with one report.
    std::vector<uint32_t> words{vifCode(VIF_STCYCL, 0, 0x0004), vifUnpack(VIF_S_32, 1, 0), 5};
    EXPECT_EQ(countReports([&] { EXPECT_FALSE(vif1Feed(words.data(), words.size(), 0)); }), 1);
}

TEST_F(UnpackTest, InvalidFormatIsMalformed)
{
    // Format bits 3 pair a single component with the width code that only V4-5 uses, so no format
    // matches.
    std::vector<uint32_t> words{vifCode(VIF_STCYCL, 0, 0x0101), vifCode(VIF_UNPACK | 0x3, 1, 0), 5};
    EXPECT_EQ(countReports([&] { EXPECT_FALSE(vif1Feed(words.data(), words.size(), 0)); }), 1);
}

TEST_F(UnpackTest, NumZeroMeans256AndAddressesWrap)
{
    std::vector<uint32_t> data(256);
    for (uint32_t i = 0; i < 256; ++i)
        data[i] = i + 1;
    // NUM 0 is the 256 case. Vectors 1 to 24 fill 1000 to 1023, number 25 lands at 0, and the last
    // at 256 - 25 = 231.
    runUnpack(0x0101, {}, vifUnpack(VIF_S_32, 0, 1000), data);
    EXPECT_EQ(vu(1000)[0], 1u);
    EXPECT_EQ(vu(1023)[0], 24u);
    EXPECT_EQ(vu(0)[0], 25u) << "wraps to the start of data memory";
    EXPECT_EQ(vu(231)[0], 256u);
}


// ---- Every combination against a plain reference ------------------------------

// What an UNPACK does, written out element by element and component by
// component: the reading of each format, the write cycle, the mask, the
// modes and the TOPS offset.
struct ReferenceVif {
    std::vector<Quad> vu = std::vector<Quad>(VU1_DATA_QUADWORDS);
    // These have no initial values, so a caller must set all of them before referenceUnpack reads
    // the struct.
    uint32_t cl, wl, mode, mask, row[4], col[4], tops;
};

// Reads component c of the given element from the packed bytes and widens it to 32 bits. It does
// not handle V4-5, whose fields are not whole bytes; the caller takes that apart itself.
uint32_t referenceComponent(const std::vector<uint8_t>& data, unsigned format, size_t element, unsigned c,
                            bool isUnsigned)
{
    const unsigned components = (format >> 2) + 1, bytes = 4u >> (format & 3u);
    // For V3-16, component 2 of element 1 lies at (1 * 3 + 2) * 2 = byte 10.
    size_t at = (element * components + c) * bytes;
    uint32_t v = 0;
    for (unsigned b = 0; b < bytes; ++b)
        v |= uint32_t(data[at + b]) << (8 * b);
    // Copies the sign bit into the upper bits, so byte 0x80 becomes 0xFFFFFF80. Four-byte values
    // must be kept out, as shifting a 32-bit value by 32 is undefined.
    if (!isUnsigned && bytes < 4 && (v >> (8 * bytes - 1)) & 1)
        v |= ~0u << (8 * bytes);
    return v;
}

// Changes r in place: its memory, and in mode 2 its row. NUM is taken literally, so 0 would write
// nothing here instead of meaning 256, and callers must pass at least 1.
void referenceUnpack(ReferenceVif& r, unsigned format, uint32_t num, uint32_t address, bool isUnsigned, bool tops,
                     bool masked, const std::vector<uint8_t>& data)
{
    const bool filling = r.cl < r.wl;
    if (tops)
        address += r.tops;
    size_t element = 0;
    for (uint32_t i = 0; i < num; ++i) {
        const uint32_t cycle = i % r.wl, maskRow = std::min(cycle, 3u);
        // Filling writes leave no gaps. Otherwise each cycle starts CL quadwords after the last:
        // with CL 4 and WL 2, vector 3 goes to address + 4 + 1. The remainder wraps at the end of
        // data memory.
        const uint32_t at = (filling ? address + i : address + (i / r.wl) * r.cl + cycle) % VU1_DATA_QUADWORDS;
        const bool hasData = !filling || cycle < r.cl;
        uint32_t in[4] = {0, 0, 0, 0};
        if (hasData) {
            if (format == VIF_V4_5) {
                // The 16 bits are read unsigned whatever the flag says. The five-bit fields move
                // to the top of a byte, 31 becoming 0xF8, and the single top bit becomes 0x80.
                const uint32_t v = referenceComponent(data, VIF_S_16, element, 0, true);
                in[0] = (v & 31) << 3, in[1] = ((v >> 5) & 31) << 3, in[2] = ((v >> 10) & 31) << 3;
                in[3] = (v >> 15) << 7;
            } else if (format >> 2 == 0) {
                in[0] = in[1] = in[2] = in[3] = referenceComponent(data, format, element, 0, isUnsigned);
            } else {
                for (unsigned c = 0; c <= format >> 2; ++c)
                    in[c] = referenceComponent(data, format, element, c, isUnsigned);
            }
            // Advances only when data was read, so a filled vector uses up no input.
            ++element;
        }
        for (unsigned c = 0; c < 4; ++c) {
            // The selector for cycle row 1, component z, is at bit 2 * (1 * 4 + 2) = 12. An
            // unmasked UNPACK behaves as if every selector were 0.
            unsigned select = masked ? (r.mask >> (2 * (maskRow * 4 + c))) & 3 : 0;
            // A filled vector has no data to take, so the row stands in. Column and protect
            // selectors are kept.
            if (!hasData && select == 0)
                select = 1;
            if (select == 0) {
                uint32_t v = in[c];
                // Modes 1 and 2 both add the row, modulo 2^32, but only mode 2 stores the sum.
                // Doing this inside the data branch keeps row, column and protected components out
                // of the running sum.
                if (r.mode != 0)
                    v += r.row[c];
                if (r.mode == 2)
                    r.row[c] = v;
                r.vu[at][c] = v;
            } else if (select == 1) {
                r.vu[at][c] = r.row[c];
            } else if (select == 2) {
                // Indexed by cycle row and not by component. Selector 3 matches no branch, so
                // memory keeps its value.
                r.vu[at][c] = r.col[maskRow];
            }
        }
    }
}

TEST_F(UnpackTest, EveryFormatMaskModeCycleAndOffsetAsTheReference)
{
    const unsigned formats[] = {VIF_S_32,  VIF_S_16,  VIF_S_8,  VIF_V2_32, VIF_V2_16, VIF_V2_8, VIF_V3_32,
                                VIF_V3_16, VIF_V3_8, VIF_V4_32, VIF_V4_16, VIF_V4_8,  VIF_V4_5};
    // Covers equal, skipping and filling cycles. WL 6 also reaches positions past the fourth mask
    // row.
    const uint32_t cycles[][2] = {{1, 1}, {4, 4}, {3, 1}, {2, 1}, {4, 2}, {5, 3}, {1, 3}, {2, 3}, {1, 6}};   // CL, WL
    // The fixed seed gives the same sequence on each run, so a failing combination can be
    // repeated.
    std::mt19937 random(77);
    for (unsigned format : formats)
        for (const auto& cycle : cycles)
            for (int flags = 0; flags < 8; ++flags)
                for (uint32_t mode = 0; mode < 3; ++mode) {
                    const bool isUnsigned = flags & 1, masked = flags & 2, tops = flags & 4;
                    ReferenceVif r;
                    r.cl = cycle[0], r.wl = cycle[1], r.mode = mode, r.mask = random();
                    for (int c = 0; c < 4; ++c)
                        r.row[c] = random(), r.col[c] = random();
                    r.tops = random() % VU1_DATA_QUADWORDS;
                    // Both memories get the same random words, so comparing all of data memory
                    // afterwards also finds writes to wrong addresses.
                    for (uint32_t a = 0; a < VU1_DATA_QUADWORDS; ++a)
                        for (int c = 0; c < 4; ++c)
                            r.vu[a][c] = vu1Word(a)[c] = random();
                    // NUM runs from 1 to 40 and so avoids 0, which the reference does not treat as
                    // 256.
                    const uint32_t num = 1 + random() % 40, address = random() % VU1_DATA_QUADWORDS;
                    // Filling cycles read data for their first CL vectors only: CL 1, WL 3 and NUM
                    // 7 need 1 * 2 + min(1, 1) = 3 elements.
                    const size_t elements =
                        r.wl <= r.cl ? num : r.cl * (num / r.wl) + std::min(num % r.wl, r.cl);
                    const unsigned bits = format == VIF_V4_5 ? 16 : ((format >> 2) + 1) * (32u >> (format & 3u));
                    // Rounds up to whole words: five V3-8 elements are 120 bits and take four
                    // words. The mark check in runUnpack depends on this count being exact.
                    std::vector<uint32_t> words((elements * bits + 31) / 32);
                    for (uint32_t& w : words)
                        w = random();
                    std::vector<uint8_t> bytes(words.size() * 4);
                    std::memcpy(bytes.data(), words.data(), bytes.size());

                    // Must be built before referenceUnpack runs, since mode 2 changes r.row and
                    // the stream needs the starting values. OFFSET comes after BASE because it is
                    // what loads TOPS from it.
                    std::vector<uint32_t> setUp{vifCode(VIF_STMOD, 0, mode), vifCode(VIF_STMASK, 0, 0), r.mask,
                                                vifCode(VIF_STROW, 0, 0), r.row[0], r.row[1], r.row[2], r.row[3],
                                                vifCode(VIF_STCOL, 0, 0), r.col[0], r.col[1], r.col[2], r.col[3],
                                                vifCode(VIF_BASE, 0, r.tops), vifCode(VIF_OFFSET, 0, 0)};
                    referenceUnpack(r, format, num, address, isUnsigned, tops, masked, bytes);
                    runUnpack(r.wl << 8 | r.cl, setUp,
                              vifUnpack(Vif1UnpackFormat(format), num, address, isUnsigned, tops, masked), words);
                    for (uint32_t a = 0; a < VU1_DATA_QUADWORDS; ++a)
                        ASSERT_EQ(vu(a), r.vu[a]) << "format " << format << ", CL " << r.cl << ", WL " << r.wl
                                                  << ", flags " << flags << ", mode " << mode << ", quadword " << a;
                    // Checked in all three modes, so it also shows that modes 0 and 1 leave the
                    // row alone.
                    ASSERT_TRUE(std::equal(r.row, r.row + 4, vif1Registers().row)) << "the running sum";
                }
}

} // namespace
