// The double-buffered display lists: program links, the hand-over to VIF1,
// the frame delay and the fixed list size.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"

namespace {

class DisplayLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartBuildingDisplayLists();
    }
    void TearDown() override
    {
        ParallelRenderOff();
        IAMPAL = 1;
    }

    // A DIRECT GIF packet drawing a flat sprite, in drawing-space pixels.
    static void appendSprite(int x0, int y0, int x1, int y1, uint32_t rgba)
    {
        const tGsAD writes[] = {
            {6, 0x00},   // sprite
            {static_cast<uint64_t>(rgba) | 0x3F800000ull << 32, 0x01},
            {static_cast<uint64_t>(x0 << 4) | static_cast<uint64_t>(y0 << 4) << 16 | 100ull << 32, 0x05},
            {static_cast<uint64_t>(x1 << 4) | static_cast<uint64_t>(y1 << 4) << 16 | 100ull << 32, 0x05},
        };
        ASSERT_TRUE(AddGsRegisterBlock(writes, 4, vifCode(VIF_NOP, 0, 0)));
    }
};

// Walks a handed-over list as the DMA controller reads it; returns the
// number of tags, or -1 when a tag is not one a list may hold or the walk
// leaves the list's room.
int walkList(const uint64_t* list)
{
    const uint64_t* p = list;
    const uint64_t* end = list + VUDB_BYTES / 8;
    for (int tags = 1; p < end; ++tags) {
        uint64_t tag = p[0];
        uint32_t qwc = tag & 0xFFFF;
        int id = static_cast<int>((tag >> 28) & 7);
        switch (id) {
        case DMA_TAG_CNT: p += 2 + 2 * qwc; break;
        case DMA_TAG_REF:
            if (!dmaResolve(static_cast<uint32_t>(tag >> 32), qwc * 16u))
                return -1;
            p += 2;
            break;
        case DMA_TAG_END: return qwc == 0 ? tags : -1;
        default: return -1;
        }
    }
    return -1;
}

TEST_F(DisplayLists, ConsecutiveLinksOfOneProgramWriteOneRef)
{
    uint64_t* start = CURdbP;
    CURdbP = LinkVU1Program(VU1_SOLID, CURdbP);
    CURdbP = LinkVU1Program(VU1_SOLID, CURdbP);
    ASSERT_EQ(CURdbP - start, 2);
    EXPECT_EQ((start[0] >> 28) & 7, static_cast<uint64_t>(DMA_TAG_REF));
    EXPECT_EQ(start[0] & 0xFFFF, 3u);
    EXPECT_EQ(static_cast<uint32_t>(start[1]), vifCode(VIF_FLUSH, 0, 0));
    EXPECT_EQ(currentProgram, VU1_SOLID);
    EXPECT_EQ(codePdb, VU1_SOLID);
    // The link refers to the program's block where it lies.
    const Vu1ProgramBlock* block =
        static_cast<const Vu1ProgramBlock*>(dmaResolve(static_cast<uint32_t>(start[0] >> 32), 48));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block->name, GetVU1ProgramName(VU1_SOLID));

    // Another program, then the same again: each is written.
    CURdbP = LinkVU1Program(VU1_STAD, CURdbP);
    EXPECT_EQ(CURdbP - start, 4);
    ResetVU1code();
    CURdbP = LinkVU1Program(VU1_STAD, CURdbP);
    EXPECT_EQ(CURdbP - start, 6);
    // With the check off, duplicates are written too.
    bCheckForDuplicateProgramLinks = 0;
    CURdbP = LinkVU1Program(VU1_STAD, CURdbP);
    EXPECT_EQ(CURdbP - start, 8);
    bCheckForDuplicateProgramLinks = 1;
}

TEST_F(DisplayLists, ProgramsWithoutLinkOrLoadDoNothing)
{
    uint64_t* start = CURdbP;
    for (int id : {0, 2, 5, 13, -1})
        CURdbP = LinkVU1Program(id, CURdbP);
    EXPECT_EQ(CURdbP, start);
    LoadVU1Program(VU1_SOLIDLIT);
    EXPECT_EQ(codeP, 0);
    LoadVU1Program(VU1_LOADANIM);
    EXPECT_EQ(codeP, VU1_LOADANIM);
    EXPECT_STREQ(vu1CurrentProgram(), "loadanim_VU1_code");
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(DisplayLists, HandedOverListsAreWellFormedAndDrawn)
{
    int frameBlock = static_cast<int>(gsRegisters().r[GS_FRAME_1] & 0x1FF) * 32;
    uint32_t sent = nVUdbListsSent;
    for (int frame = 0; frame < 3; ++frame) {
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        CURdbP = BuildBothDmaMatrices(CURdbP);
        appendSprite(1800 + frame * 20, 1830, 1810 + frame * 20, 1840, 0x80000000u | (0x40u << (8 * frame)));
        ASSERT_EQ(RenderVUdb(), 1);
        EXPECT_EQ(nVUdbListsSent, sent + frame + 1u);
        // 3 tags of ours, the END, and from the second list on the head packet.
        EXPECT_EQ(walkList(VUdbP[0]), frame == 0 ? 4 : 5);
        if (frame > 0) {
            EXPECT_EQ(VUdbP[0][0], dmaTag(DMA_TAG_CNT, 9, 0));
            EXPECT_EQ(static_cast<uint32_t>(VUdbP[0][1] >> 32), vifCode(VIF_DIRECT, 0, 9));
        }
        EXPECT_EQ(dmaFaultCount(), 0u);
        EXPECT_EQ(vif1Registers().base, 0u);
        EXPECT_EQ(vif1Registers().offset, 512u);
        // VU1's double buffer got the matrices and constants at both halves.
        EXPECT_EQ(vu1Float(0x25)[0], ambMUL[0]);
        EXPECT_EQ(vu1Float(0x225)[0], ambMUL[0]);
    }
    // The first sprite, red, landed in the buffer the draw environment named.
    uint32_t pixel = gsReadPixel(GS_PSMCT32, static_cast<uint32_t>(frameBlock), 8, 1805 - 1792, 1835 - 1824);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x40u);
}

TEST_F(DisplayLists, NothingWrittenSendsNothing)
{
    uint32_t sent = nVUdbListsSent, dropped = nVUdbListsDropped;
    EXPECT_EQ(RenderVUdb(), 0);
    EXPECT_EQ(nVUdbListsSent, sent);
    EXPECT_EQ(nVUdbListsDropped, dropped);
    underSJC = 0;
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    EXPECT_EQ(RenderVUdb(), 0);
    underSJC = 1;
}

TEST_F(DisplayLists, FrameDelayDropsTheNextThreeLists)
{
    nFrameDelayCount = 3;
    uint32_t sent = nVUdbListsSent, dropped = nVUdbListsDropped;
    for (int frame = 0; frame < 4; ++frame) {
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        EXPECT_EQ(RenderVUdb(), 1);
        DadiDevice::EndFrame(0);
    }
    EXPECT_EQ(nVUdbListsDropped - dropped, 3u);
    EXPECT_EQ(nVUdbListsSent - sent, 1u);
}

TEST_F(DisplayLists, FrozenScreenAndLoadingDropFinishedLists)
{
    uint32_t sent = nVUdbListsSent;
    DadiDevice::m_RefreshBuffer = 0;
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    EXPECT_EQ(RenderVUdb(), 1);
    DadiDevice::m_RefreshBuffer = 1;
    loadingBarON = 1;
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    EXPECT_EQ(RenderVUdb(), 1);
    loadingBarON = 0;
    EXPECT_EQ(nVUdbListsSent, sent);
}

// Runs the body with a task manager in the given state.
template <typename Body>
void inState(int state, Body body)
{
    tEventManager* events = new tEventManager();
    tTaskManager* manager = new tTaskManager(state);
    body();
    delete manager;
    delete events;
}

TEST_F(DisplayLists, MoviePlayerSwapsTheListsWithoutSending)
{
    inState(nTS_MOVIEPLAYER, [] {
        uint32_t sent = nVUdbListsSent, dropped = nVUdbListsDropped;
        uint64_t* written = VUdbP[1];
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        codePdb = VU1_SOLID;
        EXPECT_EQ(RenderVUdb(), 0);
        EXPECT_EQ(VUdbP[0], written);
        EXPECT_EQ(CURdbP, VUdbP[1]);
        EXPECT_EQ(codePdb, 0);
        EXPECT_EQ(nVUdbListsSent, sent);
        EXPECT_EQ(nVUdbListsDropped, dropped);
    });
}

TEST_F(DisplayLists, LimboAndViewerDropFinishedLists)
{
    for (int state : {nTS_LIMBO, nTS_VIEWER, nTS_INGAME}) {
        inState(state, [state] {
            uint32_t sent = nVUdbListsSent;
            CURdbP = SetDBinplace(CURdbP, 0, 512);
            EXPECT_EQ(RenderVUdb(), 1);
            EXPECT_EQ(nVUdbListsSent - sent, state == nTS_INGAME ? 1u : 0u) << state;
        });
    }
}

TEST_F(DisplayLists, WorkThatDoesNotFitIsDroppedAndCounted)
{
    uint32_t dropped = nVUdbDroppedPackets;
    CURdbP = CURdbPBottom - 2;   // one quadword of room
    EXPECT_TRUE(VUdbRoom(1));
    EXPECT_FALSE(VUdbRoom(2));
    uint64_t* before = CURdbP;
    CURdbP = BuildBothDmaMatrices(CURdbP);
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    EXPECT_EQ(CURdbP, before);
    CURdbP = LinkVU1Program(VU1_CROWD, CURdbP);
    EXPECT_EQ(CURdbP, before + 2);
    EXPECT_EQ(nVUdbDroppedPackets - dropped, 3u);
    // The closing tag still has its room past the usable end. (The list's
    // room was never written, so it is dropped rather than drawn.)
    DadiDevice::m_RefreshBuffer = 0;
    EXPECT_EQ(RenderVUdb(), 1);
    DadiDevice::m_RefreshBuffer = 1;
    EXPECT_EQ(VUdbP[0][VUDB_USABLE_BYTES / 8] >> 28 & 7, static_cast<uint64_t>(DMA_TAG_END));
}

TEST_F(DisplayLists, SetDBAtOnceSetsTheVifDoubleBuffer)
{
    SetDB(16, 400);
    EXPECT_EQ(vif1Registers().base, 16u);
    EXPECT_EQ(vif1Registers().offset, 400u);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(DisplayLists, ListsAlternateBetweenTheTwoBuffers)
{
    uint64_t* first = VUdbP[1];
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    RenderVUdb();
    EXPECT_EQ(VUdbP[0], first);
    uint64_t* second = VUdbP[1];
    EXPECT_NE(second, first);
    CURdbP = SetDBinplace(CURdbP, 0, 512);
    RenderVUdb();
    EXPECT_EQ(VUdbP[0], second);
    EXPECT_EQ(VUdbP[1], first);
    EXPECT_EQ(VUdbPBottom[1], first + VUDB_USABLE_BYTES / 8);
}

} // namespace
