// The person's replay packet against a byte table written from its format,
// its pacing, and the checks its decoder makes.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/animation/Animation.h"
#include "Global/src/gRender/DrawableBipedReplay.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "tests/common/ReplayRecorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An away left-hander of small build, roster slot 12, at (1.5, -2), facing
// a quarter turn, playing row 7 half-way through at full weight, with the
// first face shape at 0.25 and the blink at -1.
const Bytes kBipedPacket = {
    0x60, 0x00, 0x80, 0xFF,  // x 1.5, y -2 in 10.6
    0x01, 0x80, 0x00, 0x00,  // draw attributes
    0x8B, 0x0C, 0x00, 0x00,  // side 1, left, skater, small, slot 12
    0x00, 0x40, 0xDC, 0x05, 0xF0, 0xFF, 0x00, 0x00,  // heading, tilt, spin, spare
    0x84, 0x00, 0x00, 0x00,  // one slot, two morphs
    0x07, 0x00, 0x00, 0x00, 0x20, 0x00, 0x40, 0x00,  // row 7, T 0.5, weight 1
    0x1A, 0x00, 0x10, 0x00, 0x2F, 0x00, 0xC0, 0xFF,  // morph 26 at 0.25, 47 at -1
};

void Pose(tDrawableBiped& b)
{
    b.nTeamType = 1;
    b.bHandedness = 1;
    b.nBodyType = 2;
    b.nRosterNumber = 12;
    b.uDrawAttributes = 0x8001;
    b.aTheta = 0x4000;
    b.aHeadTilt = 1500;
    b.aHeadSpin = 0xFFF0;
    b.WorldMatrix->m41 = 1.5f;
    b.WorldMatrix->m42 = -2.0f;
    for (tAnimation* a : b.pAnimations)
        a->bActive = 0;
    b.pAnimations[0]->bActive = 1;
    b.pAnimations[0]->pAnimInfo = gAnimController.pAnimList[7];
    b.pAnimations[0]->fTvalue = 0.5f;
    b.pAnimations[0]->fBlendRiser = 1.0f;
    for (int i = 0; i < NUM_BIPED_MORPHS; ++i)
        b.pMorphNormalized[i] = 0.0f;
    b.pMorphNormalized[26] = 0.25f;
    b.pMorphNormalized[47] = -1.0f;
}

TEST(BipedPacket, StoredBytesMatchTheTable)
{
    tReplayRecorder recorder;
    tDrawableBiped biped(SKATER);
    Pose(biped);
    biped.StoreReplayPacket(1.0f);
    ASSERT_EQ(recorder.packets.size(), 1u);
    EXPECT_EQ(recorder.packets[0].data, kBipedPacket);
    EXPECT_EQ(recorder.packets[0].ordinal, biped.uReplayUID);
    // The biped registered its type by tag: asking again gives the same slot.
    EXPECT_EQ(recorder.packets[0].type, static_cast<unsigned>(recorder.RegisterType("Biped", nullptr)));
    EXPECT_NE(recorder.packets[0].type, recorder.uFrameStartUID);

    tBipedReplayPacket p;
    ASSERT_TRUE(DecodeBipedPacket(kBipedPacket.data(), 40, p));
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, -128);
    EXPECT_EQ(p.aHeadSpin, 0xFFF0);
    ASSERT_EQ(p.nNumAnims, 1);
    EXPECT_EQ(p.aSlots[0].uAnimRow, 7u);
    ASSERT_EQ(p.nNumMorphs, 2);
    EXPECT_EQ(p.aMorphs[1].uIndex, 47);
    EXPECT_EQ(p.aMorphs[1].fWeight, -64);
}

TEST(BipedPacket, NothingPlayingAndNoMorphIsFourBytesAndAtMost31MorphsGoOut)
{
    tDrawableBiped biped(SKATER);
    for (tAnimation* a : biped.pAnimations)
        a->bActive = 0;
    uint8_t out[512];
    EXPECT_EQ(biped.StoreReplayAnimPacket(out, 0.0f), 4);
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    for (int i = 0; i < NUM_BIPED_MORPHS; ++i)
        biped.pMorphNormalized[i] = 0.5f;
    EXPECT_EQ(biped.StoreReplayAnimPacket(out, 0.0f), 4 + 4 * 31);
    EXPECT_EQ(out[0], 0xC0);  // 31 << 6
    EXPECT_EQ(out[1], 0x07);
    // The first slot that is not playing ends the list.
    biped.pAnimations[1]->bActive = 1;
    biped.pAnimations[1]->pAnimInfo = gAnimController.pAnimList[3];
    for (int i = 0; i < NUM_BIPED_MORPHS; ++i)
        biped.pMorphNormalized[i] = 0.0f;
    EXPECT_EQ(biped.StoreReplayAnimPacket(out, 0.0f), 4);
}

TEST(BipedPacket, PacedByTheBenchAndTheDistanceToThePuck)
{
    tDrawableBiped biped(SKATER);
    tDrawablePuck* saved = tDrawablePuck::spGamePuck;
    tDrawablePuck puck;
    tDrawablePuck::spGamePuck = nullptr;
    EXPECT_FLOAT_EQ(BipedReplayInterval(biped), 1.0f / 30.0f);  // no puck
    tDrawablePuck::spGamePuck = &puck;
    const struct {
        float x, y;
        uint8_t bench;
        float interval;
    } cases[] = {
        {0.0f, 0.0f, 0, 1.0f / 30.0f}, {6.0f, 4.4f, 0, 1.0f / 30.0f},  // 7.44 m
        {6.0f, 4.6f, 0, 1.0f / 15.0f}, {0.0f, -30.0f, 0, 1.0f / 15.0f},
        {0.0f, 0.0f, 1, 1.0f},
    };
    for (const auto& c : cases) {
        biped.WorldMatrix->m41 = c.x;
        biped.WorldMatrix->m42 = c.y;
        biped.bIsBenchGuy = c.bench;
        EXPECT_FLOAT_EQ(BipedReplayInterval(biped), c.interval);
    }
    // On the bench one packet a second, counted over two seconds of frames.
    tReplayRecorder recorder;
    biped.fTimeSinceReplayStored = 0.0f;
    for (int frame = 0; frame < 128; ++frame)
        biped.StoreReplayPacket(1.0f / 64.0f);
    EXPECT_EQ(recorder.packets.size(), 2u);
    // Near the puck thirty a second.
    biped.bIsBenchGuy = 0;
    recorder.packets.clear();
    for (int frame = 0; frame < 128; ++frame)
        biped.StoreReplayPacket(1.0f / 128.0f);
    EXPECT_GE(recorder.packets.size(), 25u);
    EXPECT_LE(recorder.packets.size(), 30u);
    tDrawablePuck::spGamePuck = saved;
}

TEST(BipedPacket, DamagedPayloadsAreRefused)
{
    tBipedReplayPacket p;
    p.nNumAnims = -7;
    EXPECT_FALSE(DecodeBipedPacket(kBipedPacket.data(), 39, p));
    Bytes longer = kBipedPacket;
    longer.push_back(0);
    EXPECT_FALSE(DecodeBipedPacket(longer.data(), 41, p));
    EXPECT_FALSE(DecodeBipedPacket(kBipedPacket.data(), 23, p));
    Bytes bad = kBipedPacket;
    bad[20] = 0x85;  // a spare header bit
    EXPECT_FALSE(DecodeBipedPacket(bad.data(), 40, p));
    bad = kBipedPacket;
    bad[20] = 0x14;  // five slots claimed
    bad.resize(20 + 4 + 5 * 8, 0);
    EXPECT_FALSE(DecodeBipedPacket(bad.data(), static_cast<unsigned>(bad.size()), p));
    bad = kBipedPacket;
    bad[36] = 48;  // no morph 48
    EXPECT_FALSE(DecodeBipedPacket(bad.data(), 40, p));
    EXPECT_EQ(p.nNumAnims, -7);  // untouched
}

TEST(BipedPacket, AnUnknownAnimationRowPosesNothing)
{
    tDrawableBiped biped(SKATER);
    tBipedReplayPacket p;
    ASSERT_TRUE(DecodeBipedPacket(kBipedPacket.data(), 40, p));
    EXPECT_EQ(LoadBipedPacketSlots(biped, p), 1);
    EXPECT_EQ(biped.pAnimations[0]->pAnimInfo, gAnimController.pAnimList[7]);
    EXPECT_EQ(biped.pAnimations[0]->fTvalue, 0.5f);
    EXPECT_EQ(biped.pAnimations[0]->pAASQActive, gAnimController.pAnimList[7]->pAASQ_S);  // small build
    EXPECT_FALSE(biped.pAnimations[1]->bActive);
    p.aSlots[0].uAnimRow = static_cast<uint32_t>(tAnimController::NUM_ANIMS);
    EXPECT_EQ(LoadBipedPacketSlots(biped, p), 0);
    EXPECT_FALSE(biped.pAnimations[0]->bActive);
}

}  // namespace
