// The VIF1 stream: double buffering with BASE/OFFSET/TOPS, program starts,
// MPG, DIRECT to the GIF, register codes, and commands cut by feed
// boundaries.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

// One record for each program start. recordStart fills it while the start is being handled, so
// valueAtTop1 is the x word at TOP + 1 as the program saw it, even if a later UNPACK overwrites
// that quadword.
struct Start {
    uint32_t entry, top, itop, valueAtTop1;
};

// The recorder is a plain function with no object to write to, so it shares this list with the
// tests. The list outlives a test, which is why SetUp empties it.
std::vector<Start>& starts()
{
    static std::vector<Start> s;
    return s;
}

// A program that records how it was started and what lies at TOP + 1.
void recordStart(uint32_t entry)
{
    starts().push_back(Start{entry, vu1Top(), vu1Itop(), vu1Word(vu1Top() + 1)[0]});
    // Moves the continue point away from the entry, so that an MSCNT after a start at 6 shows up
    // as 106 and cannot be taken for a repeat of the old entry.
    vu1SetContinueEntry(entry + 100);
}

// Serves both to register the function and to build the uploaded block. The two must agree for the
// upload to select recordStart.
constexpr const char* kRecorder = "RecordStarts";

void registerRecorder()
{
    // The static makes the registration run once per process, and later calls reuse its result. If
    // it was refused, the name must already belong to recordStart.
    static bool done = vu1RegisterProgram(kRecorder, recordStart);
    ASSERT_TRUE(done || vu1FindProgram(kRecorder) == recordStart);
}

// The words of a program block's upload: MPG then the block's two data quadwords.
std::vector<uint32_t> blockWords(const char* name)
{
    Vu1ProgramBlock block = vu1MakeProgramBlock(name);
    // Twelve words are the 48 bytes, or three quadwords, copied below. The MPG code is word 3, so
    // its data starts at word 4, already on a doubleword boundary.
    std::vector<uint32_t> w(12);
    std::memcpy(w.data(), &block, 48);
    return w;
}

class VifStreamTest : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        registerRecorder();
        starts().clear();
    }
    // position is the place of the first word within its quadword, which decides how much padding
    // follows an MPG or DIRECT. A failed ASSERT here leaves only this helper, and the test goes
    // on.
    void feed(const std::vector<uint32_t>& words, unsigned position = 0)
    {
        ASSERT_TRUE(vif1Feed(words.data(), words.size(), position));
    }
};

TEST_F(VifStreamTest, DoubleBufferAlternatesTopsBetweenStarts)
{
    std::vector<uint32_t> load = blockWords(kRecorder);
    feed(load);
    ASSERT_STREQ(vu1CurrentProgram(), kRecorder);

    // Cycle 0x0101 is CL 1 and WL 1, so vectors go to consecutive quadwords.
    feed({vifCode(VIF_STCYCL, 0, 0x0101), vifCode(VIF_BASE, 0, 10), vifCode(VIF_OFFSET, 0, 100),
          vifCode(VIF_ITOP, 0, 7)});
    EXPECT_EQ(vif1Registers().tops, 10u) << "OFFSET points TOPS at BASE";
    // The UNPACK adds TOPS to its address: 10 + 1 = 11. MSCAL then hands 10 to the program as TOP
    // and moves TOPS to the other buffer, 10 + 100 = 110.
    feed({vifUnpack(VIF_S_32, 1, 1, false, true), 111, vifCode(VIF_MSCAL, 0, 5)});
    EXPECT_EQ(vif1Registers().tops, 110u);
    // This value goes to 110 + 1 = 111. ITOP comes before the start, so this start sees 8 while
    // the first one saw 7.
    feed({vifUnpack(VIF_S_32, 1, 1, false, true), 222, vifCode(VIF_ITOP, 0, 8), vifCode(VIF_MSCALF, 0, 6)});
    EXPECT_EQ(vif1Registers().tops, 10u);
    // TOPS is back at 10, so 333 replaces 111 at quadword 11. The first record still holds 111
    // because it was taken at its start.
    feed({vifUnpack(VIF_S_32, 1, 1, false, true), 333, vifCode(VIF_MSCNT, 0, 0)});

    ASSERT_EQ(starts().size(), 3u);
    EXPECT_EQ(starts()[0].entry, 5u);
    EXPECT_EQ(starts()[0].top, 10u);
    EXPECT_EQ(starts()[0].itop, 7u);
    EXPECT_EQ(starts()[0].valueAtTop1, 111u);
    EXPECT_EQ(starts()[1].entry, 6u);
    EXPECT_EQ(starts()[1].top, 110u);
    EXPECT_EQ(starts()[1].itop, 8u);
    EXPECT_EQ(starts()[1].valueAtTop1, 222u);
    EXPECT_EQ(starts()[2].entry, 106u) << "MSCNT continues where the program said";
    EXPECT_EQ(starts()[2].top, 10u);
    EXPECT_EQ(starts()[2].valueAtTop1, 333u);
    EXPECT_EQ(vu1Word(11)[0], 333u);
    EXPECT_EQ(vu1Word(111)[0], 222u);
    EXPECT_EQ(vif1Registers().top, 10u);
    EXPECT_EQ(vif1Registers().dbf, 1u);

    // BASE alone leaves TOPS; OFFSET restarts the pair at the new base.
    feed({vifCode(VIF_BASE, 0, 20)});
    EXPECT_EQ(vif1Registers().tops, 110u);
    feed({vifCode(VIF_OFFSET, 0, 50)});
    EXPECT_EQ(vif1Registers().tops, 20u);
    EXPECT_EQ(vif1Registers().dbf, 0u);
    // The list was not cleared, so these are records 3 and 4: the first gets the new base 20, the
    // second 20 + 50 = 70.
    feed({vifCode(VIF_MSCAL, 0, 0), vifCode(VIF_MSCAL, 0, 0)});
    EXPECT_EQ(starts()[3].top, 20u);
    EXPECT_EQ(starts()[4].top, 70u);
}

TEST_F(VifStreamTest, MicrocodeStartsOnADoublewordBoundary)
{
    // MPG at word 0: word 1 is padding, the block starts at word 2.
    std::vector<uint32_t> load = blockWords(kRecorder);
    // load[3] is the MPG code. The filler after it must be skipped: taken as microcode, it would
    // shift the block by one word and leave the last block word to be read as a command.
    std::vector<uint32_t> words{load[3], 0xDEADBEEF};
    words.insert(words.end(), load.begin() + 4, load.end());
    words.push_back(vifCode(VIF_MSCAL, 0, 9));
    feed(words);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].entry, 9u);

    // The built-in test program is there as well.
    std::vector<uint32_t> test = blockWords("TestTriangles");
    // The same kind of upload with the MPG at word 3, where no padding is needed. Both placements
    // must select the right program.
    feed(test);
    EXPECT_STREQ(vu1CurrentProgram(), "TestTriangles");
}

TEST_F(VifStreamTest, DirectSendsAlignedQuadwordsToPath2)
{
    // DIRECT at word 1: words 2 and 3 are padding.
    uint64_t tag = gifTag(1, true, 0, 1);
    // The data is words 4 to 11, two quadwords as the DIRECT asks. The MARK right after them is
    // reached only if padding and data were counted correctly.
    feed({0, vifCode(VIF_DIRECT, 0, 2), 0xAAAAAAAA, 0xBBBBBBBB, uint32_t(tag), uint32_t(tag >> 32), 0xE, 0, 5, 0,
          0x4C, 0, vifCode(VIF_MARK, 0, 3)});
    EXPECT_EQ(vif1Registers().mark, 3u);
    ASSERT_EQ(gifCalls().size(), 1u);
    EXPECT_EQ(gifCalls()[0].path, GIF_PATH2);
    // The recorded list holds 64-bit halves, so two quadwords give four entries, and neither
    // padding word may appear among them.
    EXPECT_EQ(gifCalls()[0].qwords, (std::vector<uint64_t>{gifTag(1, true, 0, 1), 0xE, 5, 0x4C}));
}

TEST_F(VifStreamTest, ImageTagAndItsDataInSeparateDirectsReachTheGsTogether)
{
    // Three leading zero words put the DIRECTHL at word 3, so its quadword follows without
    // padding. The second DIRECT is placed the same way.
    std::vector<uint32_t> words{0, 0, 0, vifCode(VIF_DIRECTHL, 0, 1)};
    // The tag announces two quadwords of image data but its own command carries none, so the tag
    // has to be held until the next DIRECT brings them.
    uint64_t image = gifTag(2, true, 2, 0);
    words.insert(words.end(), {uint32_t(image), uint32_t(image >> 32), 0, 0});
    words.insert(words.end(), {0, 0, 0, vifCode(VIF_DIRECT, 0, 2), 1, 2, 3, 4, 5, 6, 7, 8});
    feed(words);
    ASSERT_EQ(gifCalls().size(), 1u);
    EXPECT_EQ(gifCalls()[0].qwords.size(), 6u) << "the tag and its two quadwords in one piece";
    // Ending here succeeds because the stream stops between commands and the image is complete.
    EXPECT_TRUE(vif1EndTransfer("test"));
}

TEST_F(VifStreamTest, RegisterCodes)
{
    // STROW and STCOL take four data words each and STMASK one. A wrong count would turn data into
    // commands and spoil the registers set later in the list.
    feed({vifCode(VIF_STROW, 0, 0), 1, 2, 3, 4, vifCode(VIF_STCOL, 0, 0), 5, 6, 7, 8, vifCode(VIF_STMASK, 0, 0),
          0x12345678, vifCode(VIF_MARK, 0, 0xBEEF), vifCode(VIF_MSKPATH3, 0, 0x8000), vifCode(VIF_STMOD, 0, 1),
          vifCode(VIF_FLUSHE, 0, 0), vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_FLUSHA, 0, 0), vifCode(VIF_ITOP, 0, 0x7FF)});
    const Vif1Registers& r = vif1Registers();
    EXPECT_EQ(std::vector<uint32_t>(r.row, r.row + 4), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint32_t>(r.col, r.col + 4), (std::vector<uint32_t>{5, 6, 7, 8}));
    EXPECT_EQ(r.mask, 0x12345678u);
    EXPECT_EQ(r.mark, 0xBEEFu);
    EXPECT_TRUE(r.maskPath3);
    EXPECT_EQ(r.mode, 1u);
    EXPECT_EQ(r.itops, 0x3FFu) << "ten bits";
    feed({vifCode(VIF_MSKPATH3, 0, 0)});
    EXPECT_FALSE(vif1Registers().maskPath3);
    // The interrupt bit does not change the command.
    feed({0x80000000u | vifCode(VIF_MARK, 0, 4)});
    EXPECT_EQ(vif1Registers().mark, 4u);
}

TEST_F(VifStreamTest, CommandsCutAtAnyWordGiveTheSameResult)
{
    // A stream that exercises every kind of data stage.
    std::vector<uint32_t> stream = blockWords(kRecorder);
    // The V3-16 UNPACK needs 3 * 48 = 144 bits, so five words with half of the last unused. The
    // two zeros after MSCAL bring the DIRECT to word 31 of the stream and its data to word 32, a
    // quadword boundary.
    std::vector<uint32_t> rest{vifCode(VIF_STROW, 0, 0), 1, 2, 3, 4, vifCode(VIF_STMASK, 0, 0), 0x44,
                               vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_V3_16, 3, 7, false, false, true),
                               0x00020001, 0xFFFF0003, 0xFFFDFFFE, 0x00007FFF, 0x00008000,
                               vifUnpack(VIF_V4_5, 2, 20), 0x7C1FFFFF, vifCode(VIF_MSCAL, 0, 1), 0, 0,
                               vifCode(VIF_DIRECT, 0, 1), uint32_t(gifTag(0, true, 2, 0)), 0, 0x99, 0,
                               vifCode(VIF_MARK, 0, 42)};
    stream.insert(stream.end(), rest.begin(), rest.end());

    feed(stream);
    // Copies of quadwords 0 to 31, which cover both UNPACK targets, 7 to 9 and 20 to 21.
    std::vector<uint32_t> whole(vu1Word(0), vu1Word(0) + 4 * 32);
    // This has to be a copy, since the loop clears the recorded calls before each run.
    auto gifWhole = gifCalls();
    ASSERT_EQ(starts().size(), 1u);
    ASSERT_EQ(vif1Registers().mark, 42u);

    // Pieces of 3 and 5 words do not line up with quadwords, so the cuts fall at changing
    // positions. The stream has 37 words, so pieces of 2, 3 and 5 also end with a short one.
    for (size_t piece : {1u, 2u, 3u, 5u}) {
        dmaReset();
        registerRecorder();
        gifCalls().clear();
        starts().clear();
        for (size_t at = 0; at < stream.size(); at += piece) {
            size_t n = std::min(piece, stream.size() - at);
            // The position has to follow the stream: pieces of 5 words begin at 0, 5 and 10, which
            // are positions 0, 1 and 2 in their quadwords.
            ASSERT_TRUE(vif1Feed(stream.data() + at, n, unsigned(at & 3)));
        }
        EXPECT_EQ(std::vector<uint32_t>(vu1Word(0), vu1Word(0) + 4 * 32), whole) << "pieces of " << piece;
        EXPECT_EQ(starts().size(), 1u);
        EXPECT_EQ(vif1Registers().mark, 42u);
        ASSERT_EQ(gifCalls().size(), gifWhole.size());
        EXPECT_EQ(gifCalls()[0].qwords, gifWhole[0].qwords);
    }
}

TEST_F(VifStreamTest, UnpackInATagsUpperHalfTakesItsDataFromTheNextQuadword)
{
    // As a texture word is passed to VU memory: UNPACK V4-32 of one quadword
    // in word 2, its first word in word 3, the rest in the next quadword,
    // whose last word is a NOP.
    feed({vifCode(VIF_STCYCL, 0, 0x0101)});
    DmaBuffer chain(4);
    chain.tag(DMA_TAG_END, 1, 0, vifUnpack(VIF_V4_32, 1, 0, true, true), 0x11111111);
    chain.qword(0x22222222, 6, 1, 0);
    dmaStartChain(DMA_VIF1, chain.address(0), 0x145);
    // One word comes from the tag and three from the next quadword. The address is relative to
    // TOPS, which is 0 here.
    EXPECT_EQ(std::vector<uint32_t>(vu1Word(0), vu1Word(0) + 4), (std::vector<uint32_t>{0x11111111, 0x22222222, 6, 1}));
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(VifStreamTest, EndOfListInsideACommandIsMalformed)
{
    // Two V4-32 vectors need eight words and only three arrive, so the list ends with the UNPACK
    // still waiting for five.
    feed({vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_V4_32, 2, 0), 1, 2, 3});
    EXPECT_EQ(countReports([] { EXPECT_FALSE(vif1EndTransfer("test list")); }), 1);
    // The half-read command is gone: the next word is a command again.
    feed({vifCode(VIF_MARK, 0, 9)});
    EXPECT_EQ(vif1Registers().mark, 9u);
}

} // namespace
