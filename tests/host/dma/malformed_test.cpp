// Malformed lists: each is reported once, the rest of it is dropped, and the
// next list runs normally.
#include <gtest/gtest.h>

#include <functional>

#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

// Feeds deliberately broken DMA chains to the VIF1 and GIF channels and checks both the report and
// what reached the GS before the fault. A table entry builds its chain in fresh buffers and names
// the channel; the parameterised test starts it, compares report text, fault count and delivered
// markers, then runs good lists on both channels. Those good lists clear the recorded GIF calls,
// so they must come last. Separate tests cover the data budget, the limit on repeated reports and
// starts that are refused outright.
constexpr uint32_t kVifChain = 0x145 & ~DMA_CHCR_STR;
constexpr uint32_t kGifChain = 0x105 & ~DMA_CHCR_STR;

// A tag with zero loops is complete in one quadword, so a marker can arrive without anything after
// it, and one absent from the record was dropped.
size_t marker(DmaBuffer& b, uint64_t m) { return b.qword64(gifTag(0, false, 2, 0), m); }

// A good list on each channel after a bad one shows nothing was left behind.
void expectMachineRecovers()
{
    // Markers delivered by the bad list are still recorded; without this the exact comparison
    // below would see them too.
    gifCalls().clear();
    DmaBuffer good(8);
    good.tag(DMA_TAG_END, 1, 0);
    marker(good, 0x600D);
    dmaStartChain(DMA_GIF, good.address(0), kGifChain);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{0x600D}));

    gifCalls().clear();
    DmaBuffer vif(8);
    // The DIRECT sits in the tag's last word, so the quadword behind the tag is its data; this
    // works only because kVifChain keeps TTE set.
    vif.tag(DMA_TAG_END, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
    marker(vif, 0x600E);
    dmaStartChain(DMA_VIF1, vif.address(0), kVifChain);
    EXPECT_EQ(highHalves(GIF_PATH2), (std::vector<uint64_t>{0x600E}));
    EXPECT_FALSE(dmaChannelBusy(DMA_VIF1));
    EXPECT_FALSE(dmaChannelBusy(DMA_GIF));
}

struct BadList {
    const char* name;
    const char* message; // a phrase the report must hold
    // Builds the list in `chain` (and `other`) and returns the channel to start.
    std::function<int(DmaBuffer& chain, DmaBuffer& other)> build;
    // Compared exactly and in order, so an empty list means that nothing at all may reach the GS.
    std::vector<uint64_t> delivered; // markers that arrive before the fault (PATH2 or PATH3)
};

void PrintTo(const BadList& c, std::ostream* os) { *os << (c.name ? c.name : ""); }

class MalformedListTest : public RecordingTest, public ::testing::WithParamInterface<BadList> {};

TEST_P(MalformedListTest, IsReportedOnceAndTheRestDropped)
{
    const BadList& c = GetParam();
    DmaBuffer chain(64);
    DmaBuffer other(64);
    int channel = c.build(chain, other);
    std::string text;
    int reports = countReports(
        [&] { dmaStartChain(channel, chain.address(0), channel == DMA_VIF1 ? kVifChain : kGifChain); }, &text);
    EXPECT_EQ(reports, 1) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // Counted apart from the printed reports, and expected to start from zero for every case.
    EXPECT_EQ(dmaFaultCount(), 1u);
    EXPECT_EQ(highHalves(channel == DMA_VIF1 ? GIF_PATH2 : GIF_PATH3), c.delivered);
    EXPECT_FALSE(dmaChannelBusy(channel));
    expectMachineRecovers();
}

const BadList kBadLists[] = {
    {"LoopOfTags", "a loop?",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 1, 0);
         marker(chain, 1);
         // The CNT is quadword 0 and its marker quadword 1, so this tag is quadword 2. It carries
         // no data, which leaves the number of tags as the only thing that grows.
         chain.tag(DMA_TAG_NEXT, 0, chain.address(2)); // itself
         return DMA_GIF;
     },
     {1}},
    {"TagOutsideMemory", "tag address",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 1, 0);
         marker(chain, 1);
         // The NEXT itself is readable; the fault comes when the following tag is fetched from
         // 0x100, below any registered range.
         chain.tag(DMA_TAG_NEXT, 0, 0x00000100);
         return DMA_GIF;
     },
     {1}},
    {"RefOutsideMemory", "outside DMA memory",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 1, 0);
         marker(chain, 1);
         chain.tag(DMA_TAG_REF, 4, 0x6FFFFFF0); // no memory there
         chain.tag(DMA_TAG_END, 1, 0);
         marker(chain, 2);
         return DMA_GIF;
     },
     {1}},
    {"RefPastTheEndOfItsRange", "outside DMA memory",
     [](DmaBuffer& chain, DmaBuffer& other) {
         marker(other, 5);
         // The first 64 quadwords are valid, yet marker 5 is not expected: the whole range is
         // checked before any of it is sent.
         chain.tag(DMA_TAG_REF, 65, other.address(0)); // other holds 64 quadwords
         chain.tag(DMA_TAG_END, 1, 0);
         marker(chain, 2);
         return DMA_GIF;
     },
     {}},
    {"ScratchpadOverrun", "outside DMA memory",
     [](DmaBuffer& chain, DmaBuffer&) {
         // Two quadwords from 0x3FF0 end at 0x4010, 16 bytes beyond the 0x4000 byte scratchpad.
         chain.tag(DMA_TAG_REFE, 2, DMA_SPR_BIT | 0x3FF0);
         return DMA_GIF;
     },
     {}},
    {"CallsThreeDeep", "deeper than two levels",
     [](DmaBuffer& chain, DmaBuffer& other) {
         chain.tag(DMA_TAG_CALL, 1, other.address(0));
         marker(chain, 1);
         other.tag(DMA_TAG_CALL, 1, other.address(2));
         marker(other, 2);
         // Two return addresses are already held here, for chain[2] and other[2]. The call is
         // refused before its own data goes out, so marker 3 is missing from the delivered list.
         other.tag(DMA_TAG_CALL, 1, other.address(4)); // third level
         marker(other, 3);
         other.tag(DMA_TAG_RET, 0, 0);
         return DMA_GIF;
     },
     {1, 2}},
    {"GifTagRunsPastItsList", "GIF tag",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 1, 0);
         marker(chain, 1);
         chain.tag(DMA_TAG_END, 3, 0);
         // The tag and two data quadwords fill the END's count of 3. The unfinished packet is
         // withheld whole, so 0xBAD never shows up among the markers.
         chain.qword64(gifTag(4, true, 2, 0), 0xBAD); // IMAGE of 4 quadwords, 2 follow
         chain.qword(1, 2, 3, 4);
         chain.qword(5, 6, 7, 8);
         return DMA_GIF;
     },
     {1}},
    {"DirectDataRunsPastItsList", "GIF tag",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
         marker(chain, 1);
         chain.tag(DMA_TAG_END, 2, 0, 0, vifCode(VIF_DIRECT, 0, 2));
         // VIF1 is satisfied here, as DIRECT gets its 2 quadwords; it is the GIF tag inside that
         // asks for 5 and finds 1.
         chain.qword64(gifTag(5, true, 2, 0), 0xBAD);
         chain.qword(1, 2, 3, 4);
         return DMA_VIF1;
     },
     {1}},
    {"DirectLongerThanItsList", "still waits for data",
     [](DmaBuffer& chain, DmaBuffer&) {
         // The reverse case: the GIF data is whole, but DIRECT still expects 2 more quadwords when
         // the chain ends. The marker that did arrive is delivered.
         chain.tag(DMA_TAG_END, 1, 0, 0, vifCode(VIF_DIRECT, 0, 3));
         marker(chain, 1);
         return DMA_VIF1;
     },
     {1}},
    {"UnknownVifCode", "unknown command",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
         marker(chain, 1);
         // The mask changes nothing: the command is 0x4B. The DIRECT in the next tag is valid, so
         // the absence of marker 2 shows that the list was abandoned.
         chain.tag(DMA_TAG_CNT, 0, 0, vifCode(0x7F & 0x4B, 0, 0), 0);
         chain.tag(DMA_TAG_END, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
         marker(chain, 2);
         return DMA_VIF1;
     },
     {1}},
    {"StartWithoutProgram", "no program loaded",
     [](DmaBuffer& chain, DmaBuffer&) {
         chain.tag(DMA_TAG_CNT, 0, 0, vifCode(VIF_MSCAL, 0, 0), 0);
         chain.tag(DMA_TAG_END, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
         marker(chain, 2);
         return DMA_VIF1;
     },
     {}},
    {"MicrocodeThatIsNoProgramBlock", "not a VU1 program block",
     [](DmaBuffer& chain, DmaBuffer&) {
         // Two microinstructions of 8 bytes fill exactly one quadword, so the length is right and
         // only the content can be refused.
         chain.tag(DMA_TAG_CNT, 1, 0, 0, vifCode(VIF_MPG, 2, 0));
         chain.qword(0x12345678, 0, 0, 0);
         chain.tag(DMA_TAG_END, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
         marker(chain, 2);
         return DMA_VIF1;
     },
     {}},
    {"UnknownProgram", "does not exist",
     [](DmaBuffer& chain, DmaBuffer&) {
         // The block is well formed apart from naming a program that is not there, so the failure
         // comes from the lookup and not from the block check.
         Vu1ProgramBlock block = vu1MakeProgramBlock("NoSuchProgram");
         chain.tag(DMA_TAG_CNT, 3, 0, 0, 0);
         chain.qword(block.vif[0], block.vif[1], block.vif[2], block.vif[3]);
         uint32_t words[8];
         // Copies 32 bytes starting at magic, running on into the members behind it; with the four
         // VIF words this makes the 3 quadwords the CNT announces.
         std::memcpy(words, &block.magic, 32);
         chain.qword(words[0], words[1], words[2], words[3]);
         chain.qword(words[4], words[5], words[6], words[7]);
         chain.tag(DMA_TAG_END, 1, 0, 0, vifCode(VIF_DIRECT, 0, 1));
         marker(chain, 2);
         return DMA_VIF1;
     },
     {}},
};

// The name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Lists, MalformedListTest, ::testing::ValuesIn(kBadLists),
                         [](const ::testing::TestParamInfo<BadList>& info) { return std::string(info.param.name); });

using MalformedTest = RecordingTest;

TEST_F(MalformedTest, EndlessDataIsStoppedByTheQuadwordBudget)
{
    // One tag that sends 65535 quadwords of VIF NOPs and jumps to itself: the
    // tag budget is far away, the data budget is not.
    DmaBuffer chain(65536 + 1);
    // The tag and its data fill quadwords 0 to 65535 of the buffer. Every pass costs one tag but
    // 65535 quadwords, the most a 16-bit count can hold.
    chain.tag(DMA_TAG_NEXT, 65535, chain.address(0));
    std::string text;
    EXPECT_EQ(countReports([&] { dmaStartChain(DMA_VIF1, chain.address(0), kVifChain); }, &text), 1) << text;
    EXPECT_NE(text.find("quadwords without an end"), std::string::npos) << text;
    expectMachineRecovers();
}

TEST_F(MalformedTest, ABurstOfBadListsIsReportedThenCountedQuietly)
{
    DmaBuffer chain(4);
    chain.tag(DMA_TAG_NEXT, 0, 0x100);
    int reports = countReports([&] {
        for (int i = 0; i < 40; ++i)
            dmaStartChain(DMA_GIF, chain.address(0), kGifChain);
    });
    // The first 16 faults print, the 17th prints the notice and the other 23 are silent, while the
    // fault count still reaches 40.
    EXPECT_EQ(reports, 17) << "sixteen reports and one saying the rest are quiet";
    EXPECT_EQ(dmaFaultCount(), 40u);
    dmaReset();
    EXPECT_EQ(dmaFaultCount(), 0u);
    // The reset must also lift the silence, or this fault would go unprinted.
    EXPECT_EQ(countReports([&] { dmaStartChain(DMA_GIF, chain.address(0), kGifChain); }), 1);
}

TEST_F(MalformedTest, UnconnectedChannelsAndModesAreRefused)
{
    DmaBuffer chain(4);
    chain.tag(DMA_TAG_END, 0, 0);
    // The list is valid and empty, so the channel is the only reason to refuse it.
    EXPECT_EQ(countReports([&] { dmaStartChain(DMA_SIF0, chain.address(0), kGifChain); }), 1);
    EXPECT_EQ(countReports([&] {
        // The mode field is bits 2 and 3: 0x4 selects chain, 0x8 this mode.
        dmaWriteRegister(DMA_GIF_BASE + DMA_CHCR, DMA_CHCR_DIR_FROM_MEMORY | 0x8 | DMA_CHCR_STR); // interleave
    }),
              1);
    // Leaving out DMA_CHCR_DIR_FROM_MEMORY is what reverses the direction.
    EXPECT_EQ(countReports([&] { dmaWriteRegister(DMA_GIF_BASE + DMA_CHCR, DMA_CHCR_MODE_CHAIN | DMA_CHCR_STR); }),
              1)
        << "to memory";
    EXPECT_FALSE(dmaChannelBusy(DMA_SIF0));
    EXPECT_FALSE(dmaChannelBusy(DMA_GIF));
}

} // namespace
