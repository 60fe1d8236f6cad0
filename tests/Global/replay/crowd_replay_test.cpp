// The crowd's packets in a real ring: one "cCrowdR" packet a frame while in
// game, Huffman-coded, holding both fan groups' mood and clock, none in
// other states, and played back through the buffer to the crowd's handler.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "tests/Global/replay/ReplayRing.h"

namespace {

using namespace replaytest;

class CrowdPackets : public ReplayRing {
protected:
    void SetUp() override
    {
        ReplayRing::SetUp();
        // A handler of another ring would name another ring's type.
        DeleteCrowdReplayHandler();
        AllocateCrowdMemory(2);
        pPersonMatrix = new bMatrix4x4[2]();
        g_pCrowdPersons[1].Index = 1;
        g_pCrowdPersons[1].iTeam = 1;
        InitCrowdAI();
        ASSERT_NE(pCrowdReplayHandler, nullptr);
    }
    void TearDown() override
    {
        RemoveCrowdMemory();
        DeleteCrowdReplayHandler();
        HomeFans.fExcitement = AwayFans.fExcitement = 0.0f;
        ReplayRing::TearDown();
    }
    // The crowd packets of a frame, decoded as the buffer decodes them for
    // the crowd's handler.
    std::vector<tReplayBuf> CrowdPacketsOf(const tFrameHeader* frame) const
    {
        std::vector<tReplayBuf> out;
        cPacketWalker walker(&buffer, frame);
        while (const tPacketHeader* h = walker.GetNextPacketHeader()) {
            if (ReplayPacketType(h->mnId) != pCrowdReplayHandler->uReplayTypeUID)
                continue;
            tPacketBuffer decoded{};
            buffer.DecodePacket(h, walker.mpCurData, true, &decoded);
            EXPECT_EQ(decoded.uSize, sizeof(tReplayBuf));
            tReplayBuf r;
            std::memcpy(&r, decoded.aData, sizeof r);
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(CrowdPackets, OnePacketAFrameInGameWithBothGroups)
{
    EXPECT_EQ(buffer.GetHandler(pCrowdReplayHandler->uReplayTypeUID), pCrowdReplayHandler);
    EXPECT_TRUE(pCrowdReplayHandler->UseHuffman());
    for (int f = 0; f < 3; ++f) {
        buffer.MyMarkFrame(1.0f / 30.0f);
        HomeFans.fExcitement = 5.0f + static_cast<float>(f);
        AwayFans.fExcitement = -2.0f;
        UpdateCrowdExcitement(1.0f / 30.0f);
    }
    // The frame being written is read once the next one starts.
    buffer.MyMarkFrame(1.0f / 30.0f);
    const std::vector<const tFrameHeader*> frames = Chain();
    ASSERT_EQ(frames.size(), 4u);
    uint32_t lastTime = 0;
    for (int f = 0; f < 3; ++f) {
        const std::vector<tReplayBuf> packets = CrowdPacketsOf(frames[f]);
        ASSERT_EQ(packets.size(), 1u) << f;
        // Stored before the frame's mood step.
        EXPECT_FLOAT_EQ(packets[0].HomeBuf.fExcitement, 5.0f + static_cast<float>(f));
        EXPECT_FLOAT_EQ(packets[0].AwayBuf.fExcitement, -2.0f);
        EXPECT_EQ(packets[0].HomeBuf.TimeFixed, 16u * static_cast<uint32_t>(f));
        EXPECT_GE(packets[0].HomeBuf.TimeFixed, lastTime);
        lastTime = packets[0].HomeBuf.TimeFixed;
    }
    // Out of the in-game state nothing is stored.
    tasks->SetState(nTS_USERPAUSE, 0);
    UpdateCrowdExcitement(1.0f / 30.0f);
    tasks->SetState(nTS_INGAME, 0);
    buffer.MyMarkFrame(1.0f / 30.0f);
    EXPECT_TRUE(CrowdPacketsOf(Chain()[3]).empty());
}

TEST_F(CrowdPackets, PlaybackHandsThePairToTheCrowd)
{
    tPacketBuffer a{}, b{};
    const tReplayBuf ra = {{2.0f, 100}, {0.0f, 100}, {0.0f, 0}}, rb = {{6.0f, 300}, {-4.0f, 300}, {0.0f, 0}};
    std::memcpy(a.aData, &ra, sizeof ra);
    std::memcpy(b.aData, &rb, sizeof rb);
    a.uSize = b.uSize = sizeof ra;
    HomeFans.TimeFixed = AwayFans.TimeFixed = 200;
    const unsigned id = pCrowdReplayHandler->uReplayTypeUID << 26 | pCrowdReplayHandler->uReplayUID;
    EXPECT_TRUE(buffer.SendPacket(id, &a, &b, 0.5f));
    EXPECT_FLOAT_EQ(HomeFans.fExcitement, 4.0f);
    EXPECT_FLOAT_EQ(AwayFans.fExcitement, -2.0f);
    EXPECT_EQ(HomeFans.TimeFixed, 200u);
}

} // namespace
