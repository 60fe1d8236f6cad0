// One-timers through whole frames of the real rink with nobody in the net:
// a computer pass ordered as a one-timer is met by the swing whose contact
// frame falls on the puck's arrival (a big windup shoots on contact, a
// small one holds the puck from its pickup to its release, from in close
// the stab) and goes in.
#include <algorithm>
#include <cmath>

#include "Global/src/ai/Brain.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/phobject/Rink.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kNetBodyY;
// Where a shot reaches the goal mouth.
constexpr float kGoalLineY = RINK_GOAL_LINE_Y;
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
    shottest::GoalsAllowed goals;

    // The home centre at `from` with the puck on his blade, his mate at
    // `to`, both facing up the ice at the empty net; the away side parked.
    void Ready(const bVector2& from, const bVector2& to, bool goalie = false)
    {
        Ice(2, 7);
        if (!goalie)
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

};

// Up the ice from 10 m out, the pass a long one: the big windup, the puck
// shot in the frame the stick meets it.
TEST_F(OneTimerScene, APassOrderedAsAOneTimerMeetsTheBigWindupAndScores)
{
  // Straight at the net, and with the net off to his left, where the swing
  // turns him as it comes down; a right-hander plays the swing mirrored
  // (its glide and turn go the other way round, and the rows' sectors are
  // mirrored with it), and still his blade meets the puck.
  struct Case {
    const char* what;
    bVector2 at;
    int hand;
    int anim;
  };
  const Case cases[] = {
      {"straight on", {3.0f, 13.0f}, 0, ANM_ONETIMER_BIG_1200},
      {"straight on, right-handed", {3.0f, 13.0f}, 1, ANM_ONETIMER_BIG_1200},
      {"the net to his left", {9.0f, 20.0f}, 0, ANM_ONETIMER_BIG_0900},
      {"the net to his left, right-handed", {9.0f, 20.0f}, 1, ANM_ONETIMER_BIG_0300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ready(bVector2(-9.0f, 6.0f), c.at);
    Home(1).bHandedness = static_cast<uint8_t>(c.hand);
    const Flow f = PassAndFollow(240);
    ASSERT_EQ(f.table, kBig);
    const tOnetimerGlue& row = BigWindupStates[f.index];
    EXPECT_EQ(row.Left, c.anim);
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

namespace {

// A loose puck in front of the net: he lunges or dives at where it will
// be, his puck joint takes it and the shot leaves at the row's release
// frame, into the empty net; then he slows by a tenth a frame.
TEST_F(OneTimerScene, ALoosePuckOneTimerTakesThePuckOnItsBladeAndScores)
{
    struct Case {
        const char* what;
        float meY, puckY, puckVx;
        tShotType shot;
    };
    const Case cases[] = {
        {"in close", kNetBodyY - 5.5f, kNetBodyY - 4.1f, 0.0f, SHOT_ONETIMER_INCLOSE},
        {"3 m off, the puck 10 m out", kNetBodyY - 13.0f, kNetBodyY - 10.0f, 0.0f, SHOT_ONETIMER},
        {"the puck sliding across", kNetBodyY - 13.0f, kNetBodyY - 10.0f, -1.5f, SHOT_ONETIMER},
        {"a dive, the puck 8 m out", kNetBodyY - 11.0f, kNetBodyY - 8.0f, 0.0f, SHOT_ONETIMER_DIVING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice(2, 7);
        EmptyNet(1);
        Advanced().shooting = 0;
        Advanced().shotAccuracy = 5.0f;
        scene->rosters[0][2].shooting[0] = 100;
        tSkater& me = Home(1);
        Put(me, 0.0f, c.meY, kUp);
        me.m_fMaxSpeed = 8.0f;
        PuckAt(0.0f, c.puckY);
        pPuck->SetVelocityVector(bVector3(c.puckVx, 0.0f, 0.0f));
        Settle();
        ASSERT_TRUE(me.InitiateOneTimeLoosePuck(20.461f));
        const tOneTimeLoosePuckGlue* table = static_cast<const tOneTimeLoosePuckGlue*>(me.m_pGlue);
        const tOneTimeLoosePuckGlue& row = table[me.m_nStateVariable];
        int taken = -1, shot = -1;
        float shotFrame = -1.0f, speedAtShot = 0.0f, speedAfter = 0.0f;
        for (int i = 0; i < 120 && shot < 0; ++i) {
            scene->Frame();
            if (taken < 0 && (me.HasPuck() || Heard(ET_SHOT) > 0))
                taken = i;
            if (Heard(ET_SHOT) > 0) {
                shot = i;
                shotFrame = SlotFrame(me);
                speedAtShot = me.Current().fSpeed;
            }
        }
        ASSERT_GE(taken, 0) << "his puck joint took it";
        ASSERT_GE(shot, 0);
        // Released when the swing passes its release frame (read after the
        // frame's animation step).
        EXPECT_NEAR(shotFrame, row.ReleaseFrame, 1.5f);
        const Posted* e = Last(ET_SHOT);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->subType, c.shot);
        EXPECT_EQ(e->player0, me.nRosterNumber);
        scene->Frame();
        speedAfter = me.Current().fSpeed;
        if (speedAtShot > 0.5f) {
            EXPECT_NEAR(speedAfter, 0.9f * speedAtShot, 0.05f * speedAtShot + 0.05f) << "a tenth slower a frame";
        }
        scene->Run(150);
        EXPECT_EQ(Heard(ET_SHOT), 1);
        EXPECT_EQ(Heard(ET_GOAL), 1);
        EXPECT_NE(me.m_eCurrentAction, A_ONETIME_LOOSE_PUCK) << "ended at the link point";
    }
}

// A point shot with a team-mate in its lane in front of the net: the shot
// is lobbed at his blade, which redirects it at the net at no more than
// half the speed it came with; two shots are announced, the second his. A
// fresh goalie makes it the low table's stab, played without the turn of
// its root on a record of its own: he stands square until the puck comes.
TEST_F(OneTimerScene, APointShotIsDeflectedBySkaterInTheLane)
{
    struct Case {
        const char* what;
        float x;  // facing the shooter, the lane on his right or his left
        int anim;
    };
    const Case cases[] = {
        {"the lane on his right", 0.5f, ANM_DEFLECTION_0600_1200},
        {"the lane on his left, a turning stab", -0.5f, ANM_DEFLECTION_1200_0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice(2, 7);
        tSkater& point = Home(0);
        tSkater& tipper = Home(1);
        Put(point, 0.0f, 8.0f, kUp);
        Put(tipper, c.x, 21.0f, shottest::kDown);
        AwayGoalie().m_fFatigueMeter = 100.0f;
        scene->Frame();
        Carry(point);
        Settle();
        point.InitiateWristShot();
        bool deflecting = false, privateRecord = true;
        int played = ANM_NONE;
        float incoming = 0.0f;
        int turned = 0;
        for (int i = 0; i < 60 && Heard(ET_SHOT) < 2; ++i) {
            scene->Frame();
            if (tipper.m_eCurrentAction == A_DEFLECTION && tipper.fpBipedPuckResolveCallback != nullptr) {
                deflecting = true;
                const tAnimInfo* playing = tipper.pAnimations[0]->pAnimInfo;
                played = playing->eAnimId;
                privateRecord &= playing != gAnimController.pAnimList[playing->eAnimId] && playing->nApplyRootRotation == 0;
                turned = std::max(turned, bAngleDistance(tipper.m_aCurrentBodyDirection, shottest::kDown));
            }
            if (Heard(ET_SHOT) == 1)
                incoming = pPuck->m_fLastShotSpeed;
        }
        EXPECT_TRUE(deflecting);
        EXPECT_EQ(played, c.anim);
        ASSERT_EQ(Heard(ET_SHOT), 2);
        const Posted* e = Last(ET_SHOT);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->subType, SHOT_DEFLECTION);
        EXPECT_EQ(e->player0, tipper.nRosterNumber);
        EXPECT_EQ(e->bytes[1], RT_DEFLECTED);
        EXPECT_EQ(pPuck->m_eReleaseType, RT_DEFLECTED);
        EXPECT_EQ(pPuck->pOwner, nullptr);
        const bVector4& v = pPuck->Current().v4Velocity;
        EXPECT_LE(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.5f * incoming + 0.1f);
        EXPECT_GT(v.y, 0.0f) << "on at the net";
        EXPECT_TRUE(privateRecord);
        EXPECT_LE(turned, 16) << "square to the shot";
        EXPECT_EQ(gAnimController.pAnimList[c.anim]->nApplyRootRotation, 1) << "kept for everybody else";
    }
}

// With the away goalie in his net he reads each of them as it is set up:
// a save is chosen against the one-timer as the pass leaves, against the
// loose-puck one-timer as the lunge starts and against the deflection as
// it is redirected; and he throws it.
TEST_F(OneTimerScene, TheGoalieChoosesASaveAgainstEach)
{
    {
        SCOPED_TRACE("a one-timer off a pass");
        Ready(bVector2(-9.0f, 6.0f), bVector2(3.0f, 13.0f), true);
        tGoalie& goalie = AwayGoalie();
        ASSERT_EQ(goalie.m_pCurrentSaveInfo, nullptr);
        tSkater& passer = Home(0);
        passer.m_pPassTarget = &Home(1);
        passer.m_eCurrentSmackAction = actONETIMERSHOT;
        ASSERT_TRUE(passer.StartCompPass(false, false, false));
        bool chosen = false, thrown = false;
        for (int i = 0; i < 200 && Heard(ET_SHOT) == 0; ++i) {
            scene->Frame();
            if (Home(1).m_eCurrentAction == A_ONETIMER && !chosen) {
                chosen = goalie.m_pCurrentSaveInfo != nullptr;
                EXPECT_TRUE(chosen) << "as the one-timer starts";
            }
            thrown |= goalie.m_eCurrentAction == A_THROWSAVE;
        }
        EXPECT_TRUE(chosen);
        ASSERT_EQ(Heard(ET_SHOT), 1);
        for (int i = 0; i < 30 && !thrown; ++i) {
            scene->Frame();
            thrown |= goalie.m_eCurrentAction == A_THROWSAVE;
        }
        EXPECT_TRUE(thrown);
    }
    {
        SCOPED_TRACE("a loose-puck one-timer");
        Ice(2, 7);
        tGoalie& goalie = AwayGoalie();
        tSkater& me = Home(1);
        Put(me, 0.0f, kNetBodyY - 13.0f, kUp);
        me.m_fMaxSpeed = 8.0f;
        PuckAt(0.0f, kNetBodyY - 10.0f);
        Settle();
        ASSERT_TRUE(me.InitiateOneTimeLoosePuck(20.461f));
        EXPECT_NE(goalie.m_pCurrentSaveInfo, nullptr);
        // The swing takes the puck on the blade and lets it go from there;
        // the goalie throws his save at a shot that will reach the goal
        // mouth, and lets one go by that flies wide or over the bar.
        bool thrown = false, crossed = false, onTarget = false;
        float crossX = 0.0f, crossZ = 0.0f;
        for (int i = 0; i < 90 && !crossed; ++i) {
            scene->Frame();
            thrown |= goalie.m_eCurrentAction == A_THROWSAVE;
            const bVector4& p = pPuck->Current().v4Position;
            if (Heard(ET_SHOT) > 0 && p.y >= kGoalLineY) {
                crossed = true;
                crossX = p.x;
                crossZ = p.z;
                onTarget = std::fabs(p.x) < tNet::POST_X && p.z < tNet::CROSSBAR_HEIGHT;
            }
        }
        ASSERT_EQ(Heard(ET_SHOT), 1);
        EXPECT_EQ(thrown, onTarget) << "the shot crossed the goal line at x " << crossX << ", " << crossZ
                                    << " m high";
    }
    {
        SCOPED_TRACE("a deflection");
        Ice(2, 7);
        tGoalie& goalie = AwayGoalie();
        goalie.m_fFatigueMeter = 100.0f;
        tSkater& point = Home(0);
        tSkater& tipper = Home(1);
        Put(point, 0.0f, 8.0f, kUp);
        Put(tipper, 0.5f, 21.0f, shottest::kDown);
        scene->Frame();
        Carry(point);
        Settle();
        point.InitiateWristShot();
        bool thrownAfter = false;
        for (int i = 0; i < 90 && !thrownAfter; ++i) {
            scene->Frame();
            if (Heard(ET_SHOT) == 2) {
                EXPECT_NE(goalie.m_pCurrentSaveInfo, nullptr);
                thrownAfter |= goalie.m_eCurrentAction == A_THROWSAVE;
            }
        }
        ASSERT_EQ(Heard(ET_SHOT), 2) << "the point shot and its deflection";
        EXPECT_EQ(Last(ET_SHOT)->subType, SHOT_DEFLECTION);
        EXPECT_TRUE(thrownAfter);
    }
}

}  // namespace
