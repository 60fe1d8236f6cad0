// A screen's biped animated through the four-slot blend, on animation
// records made for the test: a new animation takes the oldest slot, the
// blend speed follows the blend table, the older slots switch off once the
// newest has blended in, and the link point of the current animation is
// what the screens hear.
#include <gtest/gtest.h>

#include "Global/src/animation/AnimBlend.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/gRender/DrawableBiped.h"

namespace {

class AnimLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (eAnimIndex a : {ANM_FE_IDLE1, ANM_FE_IDLE2}) {
            saved[a] = gAnimController.pAnimList[a];
            savedBlend[a] = tAnimBlendManager::m_aDefaultBlendAmounts[a];
        }
        idle1.eAnimId = ANM_FE_IDLE1;
        idle1.PlayDescriptor = PD_CYCLE;
        idle1.fTscale = 0.5f;
        idle1.pAASQ = &track;
        idle2.eAnimId = ANM_FE_IDLE2;
        idle2.PlayDescriptor = PD_LINK;
        idle2.fTscale = 1.0f;
        gAnimController.pAnimList[ANM_FE_IDLE1] = &idle1;
        gAnimController.pAnimList[ANM_FE_IDLE2] = &idle2;
        tAnimBlendManager::m_aDefaultBlendAmounts[ANM_FE_IDLE1] = 0.25f;
        tAnimBlendManager::m_aDefaultBlendAmounts[ANM_FE_IDLE2] = 0.005f;
        cFERenderBase::mAnimate = true;
    }
    void TearDown() override
    {
        for (eAnimIndex a : {ANM_FE_IDLE1, ANM_FE_IDLE2}) {
            gAnimController.pAnimList[a] = saved[a];
            tAnimBlendManager::m_aDefaultBlendAmounts[a] = savedBlend[a];
        }
        cFERenderBase::mAnimate = true;
    }
    tAnimation* Slot(int i) { return biped.pAnimations[i]; }

    tAnimInfo idle1, idle2;
    DadiAnimSkeletonQ track;
    tDrawableBiped biped;
    tAnimInfo* saved[ANM_FE_IDLE2 + 1] = {};
    float savedBlend[ANM_FE_IDLE2 + 1] = {};
};

TEST_F(AnimLogicTest, TheSameAnimationOnlyAdvancesARestartTakesANewSlot)
{
    track.ObjectCurrentFrame = 7.0f;
    track.StreamCounter = 3.0f;
    tAnimation* oldest = Slot(3);
    EXPECT_FALSE(cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE1, 0.1f, false));
    ASSERT_EQ(Slot(0), oldest) << "the oldest slot becomes the newest";
    EXPECT_EQ(Slot(0)->pAnimInfo, &idle1);
    EXPECT_EQ(track.ObjectCurrentFrame, 0.0f);
    EXPECT_EQ(track.StreamCounter, 0.0f);
    EXPECT_EQ(Slot(0)->pAASQActive, &track);
    EXPECT_FLOAT_EQ(Slot(0)->fOneOverBlendSpeed, 4.0f) << "a quarter-second blend";
    EXPECT_FLOAT_EQ(Slot(0)->fTvalue, 0.05f);

    Slot(0)->fTimeScale = 3.0f;
    cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE1, 0.1f, false);
    EXPECT_EQ(Slot(0), oldest) << "no new slot for the same animation";
    EXPECT_FLOAT_EQ(Slot(0)->fTimeScale, 1.0f);
    EXPECT_FLOAT_EQ(Slot(0)->fTvalue, 0.1f);

    tAnimation* before = Slot(0);
    cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE1, 0.1f, true);
    EXPECT_NE(Slot(0), before) << "a restart blends from the previous copy";
    EXPECT_EQ(Slot(1), before);
    EXPECT_FLOAT_EQ(Slot(0)->fTvalue, 0.05f);
}

TEST_F(AnimLogicTest, ABlendInThatCompletesSwitchesTheOlderSlotsOff)
{
    cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE1, 0.1f, false);
    cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE2, 0.0f, false);
    EXPECT_FLOAT_EQ(Slot(0)->fOneOverBlendSpeed, 100.0f) << "a blend of 0.01 s or less";
    for (int i = 0; i < 4; ++i)
        Slot(i)->bActive = 1;
    // The first call brings the blend stage to its end; the next one finds
    // the blend complete and turns the three older slots off at once.
    cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE2, 0.02f, false);
    EXPECT_TRUE(Slot(1)->bActive);
    cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE2, 0.02f, false);
    EXPECT_TRUE(Slot(0)->bActive);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(Slot(i)->bActive) << i;
}

TEST_F(AnimLogicTest, TheLinkPointIsReportedAndAPausedBipedKeepsItsPose)
{
    bool linked = false;
    int calls = 0;
    while (!linked && calls < 100) {
        linked = cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE2, 0.05f, false);
        ++calls;
    }
    EXPECT_TRUE(linked);
    // 1 - 4/30 of the way at 1 a second, in steps of 0.05 s.
    EXPECT_EQ(calls, 18);

    cFERenderBase::mAnimate = false;
    const float t = Slot(0)->fTvalue;
    tAnimation* current = Slot(0);
    EXPECT_FALSE(cFERenderBase::UpdateAnimLogic(&biped, ANM_FE_IDLE1, 0.5f, true));
    EXPECT_EQ(Slot(0), current);
    EXPECT_EQ(Slot(0)->fTvalue, t);
}

}  // namespace
