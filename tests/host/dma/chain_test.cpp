// Source chains on the VIF1 and GIF channels: every tag kind, the call
// stack, tag transfer, registers after a transfer, and the scratchpad.
#include <gtest/gtest.h>

#include <vector>

#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

constexpr uint32_t kChainWithTags = DMA_CHCR_DIR_FROM_MEMORY | DMA_CHCR_MODE_CHAIN | DMA_CHCR_TTE; // 0x145 less STR
constexpr uint32_t kChain = DMA_CHCR_DIR_FROM_MEMORY | DMA_CHCR_MODE_CHAIN;                          // 0x105 less STR

// A GIF tag with no data, carrying `marker` in its upper half: one whole
// unit per quadword, so the order of arrival shows the order of transfer.
size_t marker(DmaBuffer& b, uint64_t m) { return b.qword64(gifTag(0, false, 2, 0), m); }

using ChainTest = RecordingTest;

TEST_F(ChainTest, EveryTagKindTransfersInChainOrder)
{
    DmaBuffer main(32, "main chain");
    DmaBuffer side(32, "subroutines");
    // The subroutines first, so that their addresses are known.
    for (int i = 0; i < 16; ++i)
        side.qword(0, 0, 0, 0);
    auto put = [&](DmaBuffer& b, size_t index, uint64_t lo, uint64_t hi) {
        uint32_t* q = b.at(index);
        q[0] = uint32_t(lo), q[1] = uint32_t(lo >> 32), q[2] = uint32_t(hi), q[3] = uint32_t(hi >> 32);
    };
    put(side, 0, gifTag(0, false, 2, 0), 0xB0);                          // REF data
    put(side, 1, dmaTag(DMA_TAG_CALL, 1, side.address(10)), 0);          // second call level
    put(side, 2, gifTag(0, false, 2, 0), 5);                             // its data
    put(side, 3, dmaTag(DMA_TAG_RET, 1, 0), 0);                          // back to main
    put(side, 4, gifTag(0, false, 2, 0), 7);
    put(side, 5, gifTag(0, false, 2, 0), 8);                             // REFE data
    put(side, 10, dmaTag(DMA_TAG_REFS, 1, side.address(12)), 0);
    put(side, 11, dmaTag(DMA_TAG_RET, 0, 0), 0);                         // back to side[3]
    put(side, 12, gifTag(0, false, 2, 0), 6);

    main.tag(DMA_TAG_CNT, 2, 0);
    marker(main, 1);
    marker(main, 2);
    main.tag(DMA_TAG_REF, 1, side.address(0));
    main.tag(DMA_TAG_NEXT, 1, main.address(7));
    marker(main, 3);
    main.tag(DMA_TAG_CNT, 1, 0); // skipped by the NEXT
    main.tag(DMA_TAG_CALL, 1, side.address(1));
    marker(main, 4);
    main.tag(DMA_TAG_REFE, 1, side.address(5));
    main.tag(DMA_TAG_CNT, 1, 0); // after the end: never read
    marker(main, 99);

    dmaStartChain(DMA_GIF, main.address(0), kChain);

    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{1, 2, 0xB0, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(dmaChannelBusy(DMA_GIF));
    uint32_t chcr = dmaReadRegister(DMA_GIF_BASE + DMA_CHCR);
    EXPECT_EQ(chcr & DMA_CHCR_STR, 0u);
    EXPECT_EQ((chcr >> 4) & 3u, 0u) << "calls and returns balance";
    EXPECT_EQ(chcr >> 16, (uint32_t(dmaTag(DMA_TAG_REFE, 1, 0)) >> 16)) << "CHCR keeps the last tag's upper bits";
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_ASR0), main.address(9)) << "return of the first call";
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_ASR1), side.address(3)) << "return of the nested call";
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_TADR), main.address(10)) << "REFE: the tag after it";
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_MADR), side.address(6)) << "after the REFE's data";
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_QWC), 0u);
}

// Each ending tag, with what it leaves in TADR and whether data after it is read.
struct EndCase {
    const char* name;
    DmaTagId id;
    uint32_t qwc;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << (c.name ? c.name : ""); }

class EndingTagTest : public RecordingTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingTagTest, EndsTheChainAfterItsData)
{
    const EndCase& c = GetParam();
    DmaBuffer elsewhere(2);
    marker(elsewhere, 77);
    DmaBuffer chain(16);
    chain.tag(DMA_TAG_CNT, 1, 0);
    marker(chain, 1);
    size_t endAt = chain.tag(c.id, c.qwc, elsewhere.address(0));
    for (uint32_t i = 0; i < c.qwc; ++i)
        marker(chain, 10 + i);
    chain.tag(DMA_TAG_CNT, 1, 0);
    marker(chain, 99);

    dmaStartChain(DMA_GIF, chain.address(0), kChain);

    std::vector<uint64_t> expected{1};
    for (uint32_t i = 0; i < c.qwc; ++i)
        expected.push_back(c.id == DMA_TAG_REFE ? 77 : 10 + i);
    EXPECT_EQ(highHalves(GIF_PATH3), expected);
    uint32_t tadr = dmaReadRegister(DMA_GIF_BASE + DMA_TADR);
    if (c.id == DMA_TAG_REFE)
        EXPECT_EQ(tadr, chain.address(endAt + 1));
    else
        EXPECT_EQ(tadr, chain.address(endAt + 1 + c.qwc));
}

INSTANTIATE_TEST_SUITE_P(Tags, EndingTagTest,
                         ::testing::Values(EndCase{"End", DMA_TAG_END, 2}, EndCase{"EndEmpty", DMA_TAG_END, 0},
                                           EndCase{"ReturnWithNoCall", DMA_TAG_RET, 1},
                                           EndCase{"RefEnd", DMA_TAG_REFE, 1}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(ChainTest, TagWithIrqStopsTheChainOnlyWhenInterruptsAreEnabled)
{
    DmaBuffer chain(16);
    chain.tag(DMA_TAG_CNT, 1, 0, 0, 0, true);
    marker(chain, 1);
    chain.tag(DMA_TAG_END, 1, 0);
    marker(chain, 2);

    dmaStartChain(DMA_GIF, chain.address(0), kChain | DMA_CHCR_TIE);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{1}));
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_TADR), chain.address(2));

    // Starting again goes on from TADR.
    dmaWriteRegister(DMA_GIF_BASE + DMA_CHCR, kChain | DMA_CHCR_TIE | DMA_CHCR_STR);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{1, 2}));

    gifCalls().clear();
    dmaStartChain(DMA_GIF, chain.address(0), kChain);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{1, 2}));
}

TEST_F(ChainTest, TagTransferHandsTheUpperHalfToVif1Only)
{
    DmaBuffer chain(8);
    chain.tag(DMA_TAG_END, 0, 0, vifCode(VIF_MARK, 0, 0x55), vifCode(VIF_STCYCL, 0, 0x0302));

    dmaStartChain(DMA_VIF1, chain.address(0), kChain);
    EXPECT_EQ(vif1Registers().mark, 0u) << "without TTE the tag's upper half is not sent";

    dmaStartChain(DMA_VIF1, chain.address(0), kChainWithTags);
    EXPECT_EQ(vif1Registers().mark, 0x55u);
    EXPECT_EQ(vif1Registers().cl, 2u);
    EXPECT_EQ(vif1Registers().wl, 3u);

    // The GIF channel never sends tags, TTE or not.
    DmaBuffer gif(8);
    gif.tag(DMA_TAG_END, 1, 0, 0x11111111, 0x22222222);
    marker(gif, 5);
    dmaStartChain(DMA_GIF, gif.address(0), kChainWithTags);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{5}));
}

// With tag transfer VIF1 sees each tag's upper half and then the tag's data,
// behind the tag or elsewhere (REF). Commands begun in a tag take their data
// from the tag's own word, from the data behind it, from a REF's data or
// from the next tag: VU memory, the VIF registers and the GS packets must be
// those of the same words fed to VIF1 as one stream.
TEST_F(ChainTest, TagTransferFeedsVif1TheStreamItsTagsAndDataMake)
{
    DmaBuffer side(4, "ref data");
    const size_t refData = side.words({1, 2, 3, 4, 5, 6, 7, 8});
    DmaBuffer chain(16);
    struct Piece {
        DmaTagId id;
        uint32_t vif0, vif1;
        std::vector<uint32_t> data;   // behind the tag, or REF's at `side`
    };
    const std::vector<Piece> pieces = {
        {DMA_TAG_CNT, vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_V4_32, 2, 10),
         {11, 12, 13, 14, 15, 16, 17, 18}},
        // An UNPACK whose one word is the tag's last.
        {DMA_TAG_CNT, vifUnpack(VIF_S_32, 1, 12), 0x77, {vifCode(VIF_MARK, 0, 9), 0, 0, 0}},
        {DMA_TAG_CNT, 0, vifCode(VIF_DIRECT, 0, 1), {uint32_t(gifTag(0, true, 2, 0)), 0, 0x99, 0}},
        {DMA_TAG_REF, 0, vifUnpack(VIF_V4_32, 2, 13), {1, 2, 3, 4, 5, 6, 7, 8}},
        // No data: the tag's words alone.
        {DMA_TAG_CNT, vifCode(VIF_MARK, 0, 3), 0, {}},
        // An UNPACK begun in one tag and taking its data from the next's.
        {DMA_TAG_CNT, 0, vifUnpack(VIF_V4_32, 1, 15), {}},
        {DMA_TAG_END, 21, 22, {23, 24, vifCode(VIF_STROW, 0, 0), 31, 32, 33, 34, vifCode(VIF_MARK, 0, 5)}},
    };
    std::vector<uint32_t> stream;
    for (const Piece& p : pieces) {
        const uint32_t quadwords = static_cast<uint32_t>(p.data.size() / 4);
        chain.tag(p.id, quadwords, p.id == DMA_TAG_REF ? side.address(refData) : 0, p.vif0, p.vif1);
        if (p.id != DMA_TAG_REF)
            chain.words(p.data);
        stream.insert(stream.end(), {p.vif0, p.vif1});
        stream.insert(stream.end(), p.data.begin(), p.data.end());
    }

    ASSERT_TRUE(vif1Feed(stream.data(), stream.size(), 2));
    ASSERT_TRUE(vif1EndTransfer("the stream"));
    const std::vector<uint32_t> memory(vu1Word(0), vu1Word(0) + 4 * 32);
    const Vif1Registers registers = vif1Registers();
    const std::vector<uint64_t> packets = lowHalves(GIF_PATH2);
    ASSERT_EQ(registers.mark, 5u);
    ASSERT_EQ(registers.row[3], 34u);
    ASSERT_EQ(packets.size(), 1u);

    dmaReset();
    vu1Reset();
    gifCalls().clear();
    dmaStartChain(DMA_VIF1, chain.address(0), kChainWithTags);
    EXPECT_EQ(std::vector<uint32_t>(vu1Word(0), vu1Word(0) + 4 * 32), memory);
    EXPECT_EQ(vif1Registers().mark, registers.mark);
    EXPECT_EQ(std::vector<uint32_t>(vif1Registers().row, vif1Registers().row + 4),
              std::vector<uint32_t>(registers.row, registers.row + 4));
    EXPECT_EQ(lowHalves(GIF_PATH2), packets);
}

TEST_F(ChainTest, RegisterWritesStartTheChannel)
{
    DmaBuffer chain(8);
    chain.tag(DMA_TAG_END, 0, 0, vifCode(VIF_MARK, 0, 0x1234), 0);

    dmaWriteRegister(DMA_VIF1_BASE + DMA_TADR, chain.address(0));
    dmaWriteRegister(DMA_VIF1_BASE + DMA_QWC, 0);
    EXPECT_EQ(vif1Registers().mark, 0u);
    dmaWriteRegister(DMA_VIF1_BASE + DMA_CHCR, 0x145);
    EXPECT_EQ(vif1Registers().mark, 0x1234u);
    EXPECT_EQ(dmaReadRegister(DMA_VIF1_BASE + DMA_CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_FALSE(dmaChannelBusy(DMA_VIF1));
    dmaWaitChannel(DMA_VIF1); // returns at once
}

TEST_F(ChainTest, NormalTransferSendsQwcFromMadr)
{
    DmaBuffer data(8);
    marker(data, 1);
    marker(data, 2);
    marker(data, 3);

    dmaStartNormal(DMA_GIF, data.address(1), 2, DMA_CHCR_DIR_FROM_MEMORY);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_MADR), data.address(3));
    EXPECT_EQ(dmaReadRegister(DMA_GIF_BASE + DMA_QWC), 0u);
}

TEST_F(ChainTest, ScratchpadChainsInEveryAddressForm)
{
    uint8_t* spr = dmaScratchpad();
    auto put = [&](uint32_t offset, uint64_t lo, uint64_t hi) {
        std::memcpy(spr + offset, &lo, 8);
        std::memcpy(spr + offset + 8, &hi, 8);
    };
    // A chain at 0x1000 whose REF reads main memory, and data at 0x2000 that
    // a main-memory tag reads through the SPR bit.
    DmaBuffer main(8);
    marker(main, 0xA);
    put(0x1000, dmaTag(DMA_TAG_REF, 1, main.address(0)), 0);
    put(0x1010, dmaTag(DMA_TAG_END, 1, 0), 0);
    put(0x1020, gifTag(0, false, 2, 0), 0xB);
    put(0x2000, gifTag(0, false, 2, 0), 0xC);
    main.tag(DMA_TAG_REFE, 1, DMA_SPR_BIT | 0x2000);

    EXPECT_EQ(dmaAddress(spr + 0x1000), DMA_SCRATCHPAD_CPU_ADDRESS | 0x1000);
    for (uint32_t form : {DMA_SCRATCHPAD_CPU_ADDRESS | 0x1000, DMA_SPR_BIT | 0x1000, 0xF0001000u}) {
        gifCalls().clear();
        dmaStartChain(DMA_GIF, form, kChain);
        EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{0xA, 0xB})) << std::hex << form;
    }
    gifCalls().clear();
    dmaStartChain(DMA_GIF, main.address(1), kChain);
    EXPECT_EQ(highHalves(GIF_PATH3), (std::vector<uint64_t>{0xC}));
}

TEST(DmaMemory, RegisteredRangesMapBothWays)
{
    alignas(16) static uint8_t first[4096];
    alignas(16) static uint8_t second[100];
    uint32_t a = dmaRegisterMemory(first, sizeof first, "first");
    uint32_t b = dmaRegisterMemory(second + 3, 50, "second");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(b % 16, 3u) << "the offset within a quadword is kept";
    EXPECT_GE(a, 0x00100000u);
    EXPECT_LT(b, DMA_SCRATCHPAD_CPU_ADDRESS);

    EXPECT_EQ(dmaAddress(first + 100), a + 100);
    EXPECT_EQ(dmaResolve(a + 100, 16), first + 100);
    EXPECT_EQ(dmaResolve(a + 4080, 16), first + 4080);
    EXPECT_EQ(dmaResolve(a + 4081, 16), nullptr) << "runs past the end";
    EXPECT_EQ(dmaResolve(b, 50), second + 3);
    EXPECT_EQ(dmaResolve(b, 51), nullptr);
    EXPECT_EQ(dmaResolve(0, 16), nullptr);
    EXPECT_EQ(dmaResolve(0x10, 16), nullptr);
    EXPECT_EQ(dmaAddress(second), 0u) << "outside the registered part";

    EXPECT_EQ(dmaRegisterMemory(first + 10, 10, "overlap"), 0u);
    EXPECT_EQ(dmaRegisterMemory(dmaScratchpad(), 16, "scratchpad"), 0u);
    EXPECT_EQ(dmaRegisterMemory(nullptr, 16, "null"), 0u);
    EXPECT_EQ(dmaRegisterMemory(first, 0, "empty"), 0u);

    EXPECT_TRUE(dmaUnregisterMemory(first));
    EXPECT_FALSE(dmaUnregisterMemory(first));
    EXPECT_EQ(dmaAddress(first), 0u);
    EXPECT_EQ(dmaResolve(a, 16), nullptr);
    // The freed window is used again.
    EXPECT_EQ(dmaRegisterMemory(first, sizeof first, "again"), a);
    EXPECT_TRUE(dmaUnregisterMemory(first));
    EXPECT_TRUE(dmaUnregisterMemory(second + 3));
}

TEST(DmaMemory, LookupsFollowTheTableWhenARangeIsLetGoOrItsWindowReused)
{
    alignas(16) static uint8_t first[256];
    alignas(16) static uint8_t second[256];
    const uint32_t a = dmaRegisterMemory(first, sizeof first, "first");
    ASSERT_NE(a, 0u);
    // Looked up again and again, as a display list's tags are.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(dmaResolve(a + 16, 16), first + 16);
        EXPECT_EQ(dmaAddress(first + 32), a + 32);
    }
    EXPECT_EQ(dmaResolve(a + 240, 32), nullptr) << "runs past the end";

    ASSERT_TRUE(dmaUnregisterMemory(first));
    EXPECT_EQ(dmaResolve(a + 16, 16), nullptr);
    EXPECT_EQ(dmaAddress(first + 32), 0u);

    ASSERT_EQ(dmaRegisterMemory(second, sizeof second, "second"), a) << "the freed window is used again";
    EXPECT_EQ(dmaResolve(a + 16, 16), second + 16);
    EXPECT_EQ(dmaAddress(first + 32), 0u);
    EXPECT_EQ(dmaAddress(second + 32), a + 32);
    EXPECT_TRUE(dmaUnregisterMemory(second));
}

TEST(DmaMemory, ManySmallRangesStayOrderedAndTheTableEndsCleanly)
{
    // One byte apart each: every range is its own region, mapped both ways
    // however many there are, until the table is full; a range let go
    // makes room for one more.
    alignas(16) static uint8_t bytes[1024];
    std::vector<uint32_t> addresses;
    size_t n = 0;
    for (; n < sizeof bytes; ++n) {
        const uint32_t address = dmaRegisterMemory(bytes + n, 1, "byte");
        if (address == 0)
            break;
        addresses.push_back(address);
    }
    ASSERT_GE(n, 64u) << "room for the program's own ranges and then some";
    ASSERT_LT(n, sizeof bytes) << "the table has an end";
    for (size_t i = 0; i < n; i += 7) {
        EXPECT_EQ(dmaAddress(bytes + i), addresses[i]);
        EXPECT_EQ(dmaResolve(addresses[i], 1), bytes + i);
    }
    EXPECT_EQ(dmaRegisterMemory(bytes + n, 1, "one too many"), 0u);
    ASSERT_TRUE(dmaUnregisterMemory(bytes + n / 2));
    EXPECT_EQ(dmaResolve(addresses[n / 2], 1), nullptr);
    EXPECT_EQ(dmaResolve(addresses[n / 2 + 1], 1), bytes + n / 2 + 1) << "its neighbours keep their places";
    EXPECT_NE(dmaRegisterMemory(bytes + n, 1, "room again"), 0u);
    for (size_t i = 0; i <= n; ++i) {
        if (i != n / 2) {
            EXPECT_TRUE(dmaUnregisterMemory(bytes + i));
        }
    }
}

TEST(DmaMemory, ScratchpadAddressesStayInside)
{
    EXPECT_EQ(dmaResolve(DMA_SCRATCHPAD_CPU_ADDRESS | 0x3FF0, 16), dmaScratchpad() + 0x3FF0);
    EXPECT_EQ(dmaResolve(DMA_SCRATCHPAD_CPU_ADDRESS | 0x3FF0, 32), nullptr);
    EXPECT_EQ(dmaResolve(DMA_SPR_BIT | 0x10, 16), dmaScratchpad() + 0x10);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dmaScratchpad()) % 64, 0u);
}

} // namespace
