// The save machines playing their saves and handing the goalie on at the
// end: a save played down leaves him in the butterfly (up at once when the
// play lets him), a save onto a side or from his seat leaves him lying where
// the save's lookup says it ends, the drop from the butterfly onto a side
// leaves him on that side; and a save turns the animation's own turn off
// late in it.
#include <gtest/gtest.h>

#include "Global/src/ai/gmachine.h"
#include "tests/Global/ai/ControlFixture.h"

namespace {

using namespace aitest;

constexpr unsigned short kUpForAway = 0xC000;

class GoalieSaveEndsTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        g = goalies[1];
        Place(*g, 0.0f, 22.8f);
        g->SetOrientationT1(kUpForAway);
        g->m_aCurrentBodyDirection = g->m_aDesiredBodyDirection = kUpForAway;
        tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
        tGame::pGameClock->Start();
        // A loose puck with an opponent on it: he stays down.
        puck->Teleport(bVector3(1.0f, 19.0f, tDrawablePuck::rHalfHeight));
        Place(*skaters[0][0], 1.0f, 19.3f);
        ++tPositionTable::VectorCacheCycle;
    }
    void TearDown() override
    {
        tGame::pGameClock->Stop();
        ControlFixture::TearDown();
    }
    // He plays `save`, `t` of the way through its animation.
    void Playing(const tSaveAnimData* save, float t)
    {
        g->m_eCurrentDesire = D_NONE;
        g->m_pCurrentSaveInfo = save;
        g->InitiateSave();
        ASSERT_EQ(g->m_eCurrentAction, A_THROWSAVE);
        g->pAnimations[0]->fTvalue = t;
    }
    const tAnimInfo* Anim(int anim) const { return gAnimController.pAnimList[anim]; }
    const tAnimInfo* PlayingAnim() const { return g->pAnimations[0]->pAnimInfo; }

    tGoalie* g = nullptr;
};

TEST_F(GoalieSaveEndsTest, ASavePlayedDownKeepsItsLookupsAnimationThenLeavesHimInTheButterfly)
{
    const tSaveAnimData* save = tGoalie::GetSaveAnimData(eButterfly, eNearLeftLow);
    ASSERT_NE(save, nullptr);
    Playing(save, 0.5f);
    g->smSaveButterfly();
    EXPECT_EQ(PlayingAnim(), Anim(SaveButterflyLookup[save->nStateVariable].ani));
    EXPECT_EQ(g->m_pControllerContext, SaveButterflyLookup[save->nStateVariable].ControllerContext);
    EXPECT_EQ(g->m_eCurrentAction, A_THROWSAVE);

    g->pAnimations[0]->fTvalue = 0.99f;
    g->smSaveButterfly();
    EXPECT_EQ(g->m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(g->m_eCurrentAction, A_NONE);
    EXPECT_EQ(g->m_eCurrentStateMachine, SM_BUTTERFLY_MOVEMENT);
    EXPECT_EQ(g->m_nStateVariable, 0);
    EXPECT_EQ(g->m_eCurrentDesire & D_RECOVER, 0);
    EXPECT_EQ(PlayingAnim(), Anim(ButterflyLookup[0].ani));

    // The whistle has gone: he gets up at once.
    Playing(save, 0.99f);
    tGame::pGameClock->Stop();
    g->smSaveButterfly();
    EXPECT_EQ(g->m_eCurrentStateMachine, SM_BUTTERFLY_MOVEMENT);
    EXPECT_EQ(g->m_nStateVariable, 1);
    EXPECT_NE(g->m_eCurrentDesire & D_RECOVER, 0);
    EXPECT_EQ(PlayingAnim(), Anim(ButterflyLookup[1].ani));
}

TEST_F(GoalieSaveEndsTest, ASlideFromPostToPostPlaysThePostToPostLookup)
{
    Playing(&PostToPostSaveAnimData[2], 0.4f);
    ASSERT_EQ(g->m_eCurrentStateMachine, SM_READYTOBUTTERFLY);
    g->smReadyToButterfly();
    EXPECT_EQ(PlayingAnim(), Anim(PostToPost[2].ani));

    const tSaveAnimData* drop = tGoalie::GetSaveAnimData(eReadyToButterfly, eFarRightLow);
    Playing(drop, 0.4f);
    g->smReadyToButterfly();
    EXPECT_EQ(PlayingAnim(), Anim(SaveReadyToButterflyLookup[drop->nStateVariable].ani));
}

TEST_F(GoalieSaveEndsTest, ASaveOnASideOrFromHisSeatLeavesHimWhereItsLookupEnds)
{
    struct Case {
        const char* what;
        tSaveState stance;
        int zone;
        tStateMachine after;
        int anim;
    };
    const Case cases[] = {
        {"on his glove side", eGloveSide, eFarLeftLow, SM_ONGLOVESIDE_MOVEMENT, ANM_SDB_IDLE},
        {"on his blocker side", eBlockerSide, eFarRightLow, SM_ONBLOCKERSIDE_MOVEMENT, ANM_SDG_IDLE},
        {"from his seat, high to the blocker side", eOnAss, eExtremeRightHigh, SM_ONBLOCKERSIDE_MOVEMENT,
         ANM_SDG_IDLE},
        {"from his seat, high to the glove side", eOnAss, eFarLeftHigh, SM_ONGLOVESIDE_MOVEMENT, ANM_SDB_IDLE},
        {"from his seat, low in the middle", eOnAss, eMiddleLow, SM_ONASS_MOVEMENT, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tSaveAnimData* save = tGoalie::GetSaveAnimData(c.stance, c.zone);
        ASSERT_NE(save, nullptr);
        Playing(save, 0.99f);
        const tAnimInfo* own = PlayingAnim();
        g->m_eCurrentDesire = D_SAVE_PUCK | D_GOALIE_LOGIC;
        g->CallStateMachine();
        EXPECT_EQ(g->m_eCurrentStateMachine, c.after);
        EXPECT_EQ(g->m_nStateVariable, 15);
        EXPECT_EQ(g->m_eCurrentAction, A_NONE);
        EXPECT_EQ(g->m_pCurrentSaveInfo, nullptr);
        EXPECT_EQ(g->m_eCurrentDesire, D_NONE);
        // Where the lookup names no other position he stays in the save's
        // own last pose.
        EXPECT_EQ(PlayingAnim(), c.anim < 0 ? own : Anim(c.anim));
    }
}

TEST_F(GoalieSaveEndsTest, FromTheButterflyOntoASideHeEndsLyingOnThatSide)
{
    struct Case {
        int state;
        tStateMachine after;
        int anim;
    };
    for (const Case c : {Case{1, SM_ONGLOVESIDE_MOVEMENT, ANM_SDB_IDLE}, Case{0, SM_ONBLOCKERSIDE_MOVEMENT, ANM_SDG_IDLE},
                         Case{5, SM_ONBLOCKERSIDE_MOVEMENT, ANM_SDG_IDLE}}) {
        SCOPED_TRACE(c.state);
        Playing(&TransitionToButterflySaveAnimData[c.state == 1 ? 0 : 1], 0.1f);
        g->m_nStateVariable = c.state;
        g->smButterflyToOnSide();
        // Early, before the shot, he may still turn into it.
        EXPECT_TRUE(g->m_bAllowBodyRotation);
        EXPECT_EQ(g->m_nStateVariable, c.state == 1 ? 1 : 0);
        EXPECT_EQ(g->m_nNextStateVariable, 15);
        g->pAnimations[0]->fTvalue = 0.99f;
        g->smButterflyToOnSide();
        EXPECT_EQ(g->m_eCurrentStateMachine, c.after);
        EXPECT_EQ(g->m_nStateVariable, 15);
        EXPECT_EQ(PlayingAnim(), Anim(c.anim));
        EXPECT_EQ(g->m_aInitialMoveStateAngle, g->m_aCurrentBodyDirection);
        EXPECT_EQ(g->m_eCurrentAction, A_NONE);
    }
}

TEST_F(GoalieSaveEndsTest, LateInAStandingSaveTheBodyLetsGoOfTheAnimationsTurn)
{
    const tSaveAnimData* save = tGoalie::GetSaveAnimData(eReady, eNearLeftHigh);
    Playing(save, 0.2f);
    tAnimInfo* info = g->pAnimations[0]->pAnimInfo;
    const int16_t shared = info->nApplyRootRotation;
    g->smSaveReady();
    EXPECT_EQ(info->nApplyRootRotation, 1);
    g->pAnimations[0]->fTvalue = 0.8f;
    g->smSaveReady();
    EXPECT_EQ(info->nApplyRootRotation, 0);
    // An extreme save keeps it to the end.
    const tSaveAnimData* extreme = tGoalie::GetSaveAnimData(eReady, eExtremeLeftHigh);
    Playing(extreme, 0.8f);
    tAnimInfo* extremeInfo = g->pAnimations[0]->pAnimInfo;
    const int16_t extremeShared = extremeInfo->nApplyRootRotation;
    g->smSaveReady();
    EXPECT_EQ(extremeInfo->nApplyRootRotation, 1);
    // The rows are shared: put back for whoever plays them next.
    info->nApplyRootRotation = shared;
    extremeInfo->nApplyRootRotation = extremeShared;
}

}  // namespace
