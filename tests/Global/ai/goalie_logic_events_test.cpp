// The match's event handler reaching the goalie: a shot off the post works
// the goalie it was aimed at, a shot off the goalie works him, and a hard
// shot late in a long possession may knock him down.
#include <gtest/gtest.h>

#include "tests/Global/ai/hit_fixture.h"

namespace {

using aitest::Scene;

// The match of the hits' tests, the period under way.
class GoalieEventsTest : public aitest::HitTest {
protected:
    // A wrist shot of the home centre is on its way, worth `bonus` to the
    // goalie it is aimed at.
    void ShotUnderWay(float bonus, float speed = 25.0f)
    {
        tPuck& puck = *scene->puck;
        tSkater& shooter = *scene->skaters[0][0];
        puck.m_pPrevOwner = &shooter;
        puck.m_pReleaseTeam = &scene->teams[0];
        puck.m_eReleaseType = RT_WRISTSHOT;
        puck.m_pShotClock->Reset(0.0f, 5.0f, 1.0f);
        puck.m_pShotClock->Start();
        puck.m_fLastShotFatigueBonus = bonus;
        puck.m_fLastShotSpeed = speed;
        puck.m_pReboundClock->Stop();
    }
    void PuckHits(tEventType type, int word, int joint = eBJI_Spine)
    {
        tEvent* e = Make(type);
        e->Players[0] = word;
        e->d.TwoLongs[0] = joint;
        e->Intensity = 3.0f;
        e->v3Location = bVector3(0.5f, 23.831f, 0.3f);
        Deliver();
    }
};

TEST_F(GoalieEventsTest, AShotOffThePostWorksTheGoalieItWasAimedAt)
{
    tGoalie& aimedAt = *scene->goalies[1];
    tGoalie& other = *scene->goalies[0];
    aimedAt.m_fFatigueMeter = other.m_fFatigueMeter = 80.0f;
    const int postHits = scene->teams[0].m_nPostHits;
    ShotUnderWay(20.0f);
    PuckHits(ET_PUCKHITPOST, -1);
    EXPECT_FLOAT_EQ(aimedAt.m_fFatigueMeter, 80.0f - 20.0f * gfFatiguePercOnSave);
    EXPECT_FLOAT_EQ(other.m_fFatigueMeter, 80.0f);
    EXPECT_EQ(scene->teams[0].m_nPostHits, postHits + 1);
    EXPECT_FLOAT_EQ(scene->puck->m_fLastShotFatigueBonus, 0.0f) << "a shot works him once";
    EXPECT_TRUE(ClockRunning(scene->puck->m_pReboundClock));

    // The same post again costs nothing more.
    PuckHits(ET_PUCKHITPOST, -1);
    EXPECT_FLOAT_EQ(aimedAt.m_fFatigueMeter, 80.0f - 20.0f * gfFatiguePercOnSave);
}

TEST_F(GoalieEventsTest, APuckOffThePostThatNobodyShotWorksNobody)
{
    for (tGoalie* g : scene->goalies)
        g->m_fFatigueMeter = 80.0f;
    ShotUnderWay(20.0f);
    scene->puck->m_pPrevOwner = nullptr;
    PuckHits(ET_PUCKHITPOST, -1);
    for (tGoalie* g : scene->goalies)
        EXPECT_FLOAT_EQ(g->m_fFatigueMeter, 80.0f);
    EXPECT_FLOAT_EQ(scene->puck->m_fLastShotFatigueBonus, 20.0f);
}

TEST_F(GoalieEventsTest, AShotOffTheGoalieWorksHimAndLeavesTheOtherAlone)
{
    tGoalie& hit = *scene->goalies[1];
    tGoalie& other = *scene->goalies[0];
    hit.m_fFatigueMeter = other.m_fFatigueMeter = 60.0f;
    ShotUnderWay(12.0f);
    PuckHits(ET_PUCKHITPLAYER, Word(hit), eBJI_L_Hand);
    EXPECT_FLOAT_EQ(hit.m_fFatigueMeter, 60.0f - 12.0f * gfFatiguePercOnSave);
    EXPECT_FLOAT_EQ(other.m_fFatigueMeter, 60.0f);
    // A puck that was never shot works nobody.
    scene->puck->m_pShotClock->Stop();
    scene->puck->m_fLastShotFatigueBonus = 12.0f;
    PuckHits(ET_PUCKHITPLAYER, Word(hit), eBJI_L_Hand);
    EXPECT_FLOAT_EQ(hit.m_fFatigueMeter, 60.0f - 12.0f * gfFatiguePercOnSave);
}

TEST_F(GoalieEventsTest, AHardShotLateInALongPossessionKnocksAGoalieInHisNetDown)
{
    tGoalie& g = *scene->goalies[1];
    // In his net, set for the shot.
    const bVector2 cage = pPositiveNet->GetPositionVector2();
    Scene::Place(g, cage.x, cage.y - 0.3f, 0xC000, ANM_RDY_IDLE);
    g.NewStateMachine(SM_SAVE_READY, 0);
    scene->teams[0].m_nNumShotsThisPossession = 10;  // every draw falls below it
    ShotUnderWay(5.0f, 60.0f);
    ++tPositionTable::VectorCacheCycle;
    PuckHits(ET_PUCKHITPLAYER, Word(g), eBJI_Spine2);
    EXPECT_EQ(g.m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(g.m_eCurrentStateMachine, SM_ONASS_MOVEMENT);

    // A soft one does not.
    tGoalie& other = *scene->goalies[0];
    const bVector2 own = pNegativeNet->GetPositionVector2();
    Scene::Place(other, own.x, own.y + 0.3f, 0x4000, ANM_RDY_IDLE);
    other.NewStateMachine(SM_SAVE_READY, 0);
    scene->teams[1].m_nNumShotsThisPossession = 10;
    ShotUnderWay(5.0f, 10.0f);
    ++tPositionTable::VectorCacheCycle;
    PuckHits(ET_PUCKHITPLAYER, Word(other), eBJI_Spine2);
    EXPECT_NE(other.m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(other.m_eCurrentStateMachine, SM_SAVE_READY);
}

}  // namespace
