// GS register writes in the display list: the block's words as the DMA
// controller, VIF1 and the GIF read them, both ways a GIF tag can list the
// writes, and a full list that drops them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/DisplayListWalk.h"

namespace {

// Builds blocks of GS register writes from one table of value and register pairs and checks them
// two ways: word by word against the expected DMA tag, VIF codes and GIF tag, and by having
// ReadList decode the same memory. The fixture opens a display list before a test. The tests that
// append to it take CURdbP before the call as the block's start and CURdbP after it as the end.
// Blocks use the front of the table, so an index into kWrites is also a write's position in its
// block.
const tGsAD kWrites[] = {{1, 0x4A}, {0x80000000E1ull, 0x42}, {0x5476B, 0x47}, {0, 0x3F}, {0x1234, 0x06}};

class GsRegisterPacket : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartBuildingDisplayLists();
        DadiDevice::BeginFrame(0);
    }
    void TearDown() override { ParallelRenderOff(); }

    // Expects the words between the two pointers to decode to exactly the first `count` entries of
    // kWrites, in order. A wrong number of events leaves the helper before the loop, so the
    // indexing cannot run past the vector.
    static void ExpectWritesRead(const uint64_t* from, const uint64_t* to, int count)
    {
        const std::vector<ListEvent> events = ReadList(from, to);
        ASSERT_EQ(events.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(events[static_cast<size_t>(i)].isRegister);
            EXPECT_EQ(events[static_cast<size_t>(i)].reg, static_cast<int>(kWrites[i].reg)) << i;
            EXPECT_EQ(events[static_cast<size_t>(i)].value, kWrites[i].data) << i;
        }
    }
};

TEST_F(GsRegisterPacket, OneLoopPerWriteBehindTheFlushAsked)
{
    struct Case {
        int count;
        uint32_t flush;
    };
    const Case cases[] = {{1, GS_PACKET_FLUSH}, {3, GS_PACKET_FLUSH}, {5, GS_PACKET_FLUSHA}};
    for (const Case& c : cases) {
        uint64_t* start = CURdbP;
        ASSERT_TRUE(AddGsRegisterBlock(kWrites, c.count, c.flush));
        ASSERT_EQ(CURdbP - start, 2 * GsRegisterBlockQuadwords(c.count)) << c.count;
        // A DMA tag does not count its own quadword, so this is the GIF tag plus the writes: 3
        // writes give 4 here, while the whole block is 5 quadwords, or 10 of the 64-bit words
        // CURdbP steps in.
        const uint32_t quadwords = static_cast<uint32_t>(c.count + 1);
        EXPECT_EQ(start[0], dmaTag(DMA_TAG_CNT, quadwords, 0));
        EXPECT_EQ(static_cast<uint32_t>(start[1]), c.flush);
        EXPECT_EQ(static_cast<uint32_t>(start[1] >> 32), vifCode(VIF_DIRECT, 0, quadwords));
        // NLOOP = the writes, end of packet, packed, one descriptor: A+D.
        EXPECT_EQ(start[2], static_cast<uint64_t>(c.count) | 1ull << 15 | 1ull << 60);
        EXPECT_EQ(start[3], 0xEu);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(start[4 + 2 * i], kWrites[i].data);
            EXPECT_EQ(start[5 + 2 * i], kWrites[i].reg);
        }
        ExpectWritesRead(start, CURdbP, c.count);
    }
}

TEST_F(GsRegisterPacket, OneRegisterIsABlockOfThreeQuadwords)
{
    uint64_t* start = CURdbP;
    ASSERT_TRUE(AddGsRegister(kWrites[0].reg, kWrites[0].data));
    ASSERT_EQ(CURdbP - start, 6);
    EXPECT_EQ(start[2], 1 | 1ull << 15 | 1ull << 60);
    ExpectWritesRead(start, CURdbP, 1);
}

TEST_F(GsRegisterPacket, EveryWriteInOneLoopHasADescriptorEach)
{
    for (int count : {1, 3, 5}) {
        uint64_t buffer[2 * 7] = {};
        // For 3 writes this layout has the tag 0x3000000000008001 with descriptors 0xEEE, where a
        // loop per write has 0x1000000000008003 with 0xE. The data quadwords after the tag are the
        // same in both.
        uint64_t* end = PutGsRegisterBlock(buffer, kWrites, count, GS_PACKET_FLUSH, GS_AD_ONE_LOOP);
        ASSERT_EQ(end - buffer, 2 * GsRegisterBlockQuadwords(count));
        EXPECT_EQ(buffer[2], 1 | 1ull << 15 | static_cast<uint64_t>(count) << 60) << count;
        const uint64_t descriptors[] = {0xE, 0xEEE, 0xEEEEE};
        // Halving maps the counts 1, 3 and 5 to the indexes 0, 1 and 2.
        EXPECT_EQ(buffer[3], descriptors[count / 2]) << count;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(buffer[4 + 2 * i], kWrites[i].data);
            EXPECT_EQ(buffer[5 + 2 * i], kWrites[i].reg);
        }
    }
    // Read in a list like any other.
    uint64_t* start = CURdbP;
    ASSERT_TRUE(AddGsRegisterBlock(kWrites, 3, GS_PACKET_FLUSH, GS_AD_ONE_LOOP));
    ExpectWritesRead(start, CURdbP, 3);
}

TEST_F(GsRegisterPacket, TheWritesAloneGoWhereABlockCarriesMore)
{
    // One GIF tag and three writes, with no DMA tag or VIF codes in front.
    uint64_t buffer[2 * 4] = {};
    uint64_t* end = PutGsRegisterWrites(buffer, kWrites, 3);
    EXPECT_EQ(end, buffer + 8);
    EXPECT_EQ(buffer[0], 3 | 1ull << 15 | 1ull << 60);
    EXPECT_EQ(buffer[1], 0xEu);
    EXPECT_EQ(buffer[6], kWrites[2].data);
    EXPECT_EQ(buffer[7], kWrites[2].reg);
}

TEST_F(GsRegisterPacket, AFullListDropsTheWritesAndCountsThem)
{
    uint64_t* const saved = CURdbP;
    // Room for a block of two writes but not of three.
    CURdbP = CURdbPBottom - 2 * GsRegisterBlockQuadwords(2);
    uint64_t* start = CURdbP;
    const uint32_t dropped = nVUdbDroppedPackets;
    // Three writes need 10 words and 8 are left. The refusal must leave CURdbP alone, so no
    // partial block stays in the list.
    EXPECT_FALSE(AddGsRegisterBlock(kWrites, 3));
    EXPECT_EQ(CURdbP, start);
    // The count goes up by one for the refused block, not by its three writes.
    EXPECT_EQ(nVUdbDroppedPackets, dropped + 1);
    EXPECT_TRUE(AddGsRegisterBlock(kWrites, 2));
    // A block that ends exactly at the bottom is still accepted.
    EXPECT_EQ(CURdbP, CURdbPBottom);
    EXPECT_FALSE(AddGsRegister(0x47, 0));
    EXPECT_EQ(nVUdbDroppedPackets, dropped + 2);
    // The checks above are non-fatal, so this line is reached even when one fails and TearDown
    // finds the list position as it was.
    CURdbP = saved;
}

} // namespace
