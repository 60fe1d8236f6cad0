// One-timers through whole frames of the real rink with nobody in the net:
// a computer pass ordered as a one-timer is met by the swing whose contact
// frame falls on the puck's arrival (a big windup shoots on contact, a
// small one holds the puck from its pickup to its release, from in close
// the stab) and goes in.
#include <cmath>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "tests/ai/shot_fixture.h"

namespace {

using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

// Which table a row belongs to.
enum Table { kBig, kSmall, kInClose, kNone };
Table TableOf(const void* glue)
{
    for (int i = 0; i < NUM_ONETIMER_ROWS; ++i) {
        if (glue == &BigWindupStates[i])
            return kBig;
        if (glue == &SmallWindupStates[i])
            return kSmall;
        if (glue == &DeflectionStates[i])
            return kInClose;
    }
    return kNone;
}

float SlotFrame(const tPerson& p)
{
    const tAnimation* slot = p.pAnimations[0];
    return slot != nullptr && slot->pAASQActive != nullptr ? slot->fTvalue * slot->pAASQActive->Interval.end : -1.0f;
}

class OneTimerScene : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        savedGoals = gAllowGoals;
        gAllowGoals = 1;
    }
    void TearDown() override
    {
        scene.reset();
        gAllowGoals = savedGoals;
        ShotFixture::TearDown();
    }

    // The home centre at `from` with the puck on his blade, his mate at
    // `to`, both facing up the ice at the empty net; the away side parked.
    void Ready(const bVector2& from, const bVector2& to)
    {
        Ice(2, 7);
        EmptyNet(1);
        Advanced().shooting = 0;
        Advanced().shotAccuracy = 5.0f;
        scene->rosters[0][1].passing[0] = 100;
        scene->rosters[0][2].shooting[0] = 100;
        Put(Home(0), from.x, from.y, kUp);
        Put(Home(1), to.x, to.y, kUp);
        scene->Frame();
        const bVector3 blade = Home(0).GetStickBladeInWorldSpace();
        pPuck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
        pPuck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(Home(0).PickupPuck(pPuck, true));
        scene->Run(40);
        heard.clear();
        posted.clear();
    }

    // What the receiver's one-timer did, frame by frame of the scene.
    struct Flow {
        Table table = kNone;
        int index = -1;          // the row in its table
        float scale = 0.0f;      // the swing's time scale as it started
        float timeToPuck = 0.0f; // when the swing started
        int contact = -1;        // the frame the stick met the puck
        float contactFrame = -1; // the swing's frame then
        int release = -1;        // the frame the shot left
        float releaseFrame = -1;
        int heldFrames = 0;      // frames he ended holding the puck
    };
    Flow PassAndFollow(int frames)
    {
        tSkater& passer = Home(0);
        tSkater& mate = Home(1);
        passer.m_pPassTarget = &mate;
        passer.m_eCurrentSmackAction = actONETIMERSHOT;
        EXPECT_TRUE(passer.StartCompPass(false, false, false));
        Flow f;
        for (int i = 0; i < frames; ++i) {
            const int subBefore = mate.m_nActionSubState;
            const bool wasOneTiming = mate.m_eCurrentAction == A_ONETIMER;
            scene->Frame();
            if (mate.m_eCurrentAction == A_ONETIMER && f.table == kNone) {
                f.table = TableOf(mate.m_pGlue);
                for (int r = 0; r < NUM_ONETIMER_ROWS; ++r)
                    if (mate.m_pGlue == &BigWindupStates[r] || mate.m_pGlue == &SmallWindupStates[r] ||
                        mate.m_pGlue == &DeflectionStates[r])
                        f.index = r;
            }
            if (wasOneTiming && subBefore == 0 && mate.m_nActionSubState == 1) {
                f.scale = mate.pAnimations[0]->fTimeScale;
                const bVector4& v = pPuck->Current().v4Velocity;
                const bVector4& at = pPuck->Current().v4Position;
                f.timeToPuck = std::hypot(mate.m_v2ActionXY.x - at.x, mate.m_v2ActionXY.y - at.y) / std::hypot(v.x, v.y);
            }
            if (wasOneTiming && subBefore == 1 && mate.m_nActionSubState >= 2 && f.contact < 0) {
                f.contact = i;
                f.contactFrame = SlotFrame(mate);
            }
            if (mate.HasPuck())
                ++f.heldFrames;
            if (f.release < 0 && Heard(ET_SHOT) > 0) {
                f.release = i;
                f.releaseFrame = SlotFrame(mate);
            }
        }
        return f;
    }

    int savedGoals = 1;
};

// Up the ice from 10 m out, the pass a long one: the big windup, the puck
// shot in the frame the stick meets it.
TEST_F(OneTimerScene, APassOrderedAsAOneTimerMeetsTheBigWindupAndScores)
{
    Ready(bVector2(-9.0f, 6.0f), bVector2(3.0f, 13.0f));
    const Flow f = PassAndFollow(240);
    ASSERT_EQ(f.table, kBig);
    const tOnetimerGlue& row = BigWindupStates[f.index];
    // The swing starts once the puck is within its contact time, sped up
    // so that its contact frame falls on the arrival.
    EXPECT_GE(f.scale, 1.0f);
    EXPECT_NEAR(f.scale * f.timeToPuck, row.ReleaseFrame / 30.0f, 1.0f / 60.0f * f.scale + 0.01f);
    ASSERT_GE(f.contact, 0) << "the stick met the puck";
    EXPECT_NEAR(f.contactFrame, row.ReleaseFrame, 1.0f * f.scale);
    EXPECT_EQ(f.release, f.contact) << "shot on contact";
    EXPECT_EQ(f.heldFrames, 0);
    EXPECT_EQ(Heard(ET_SHOT), 1);
    const Posted* shot = Last(ET_SHOT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->subType, SHOT_ONETIMER);
    EXPECT_EQ(shot->player0, Home(1).nRosterNumber);
    EXPECT_EQ(shot->bytes[1], RT_ONETIMER);
    scene->Run(120);
    EXPECT_EQ(Heard(ET_GOAL), 1);
    EXPECT_EQ(Home(1).m_eCurrentAction, A_NONE) << "ended at the swing's link point";
}

// A short, quick pass: the puck arrives before a big windup could come
// down, so the small windup takes it on the blade and lets it go at the
// release frame.
TEST_F(OneTimerScene, AQuickPassMeetsTheSmallWindupWhichHoldsThePuckToItsRelease)
{
    Ready(bVector2(-2.0f, 10.0f), bVector2(1.5f, 11.5f));
    const Flow f = PassAndFollow(240);
    ASSERT_EQ(f.table, kSmall);
    const tOnetimerGlue& row = SmallWindupStates[f.index];
    ASSERT_GE(f.contact, 0);
    ASSERT_GE(f.release, 0);
    EXPECT_GT(f.release, f.contact);
    EXPECT_GT(f.heldFrames, 0);
    EXPECT_NEAR(f.releaseFrame, row.ReleaseFrame, 1.5f);
    const Posted* shot = Last(ET_SHOT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->subType, SHOT_ONETIMER);
    scene->Run(120);
    EXPECT_EQ(Heard(ET_GOAL), 1);
}

// Within 4.5 m of the net the one-timer is the in-close stab whatever the
// timing, an in-close shot at 22.5 m/s give or take its noise.
TEST_F(OneTimerScene, FromInCloseTheStabScores)
{
    Ready(bVector2(-7.0f, 15.0f), bVector2(1.0f, kNetBodyY - 3.0f));
    const Flow f = PassAndFollow(240);
    const bVector2& R = Home(1).m_v2ActionXY;
    EXPECT_LT(std::hypot(R.x, R.y - kNetBodyY), 4.5f) << R.x << " " << R.y;
    ASSERT_EQ(f.table, kInClose);
    ASSERT_GE(f.contact, 0);
    EXPECT_EQ(f.release, f.contact);
    const Posted* shot = Last(ET_SHOT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->subType, SHOT_ONETIMER_INCLOSE);
    scene->Run(120);
    EXPECT_EQ(Heard(ET_GOAL), 1);
}

}  // namespace
