// The starts of the shots at a puck the skater does not hold, on the real
// rink: which one-timer table a pass meets and when the one-timer is given
// up; the loose-puck one-timer's tables by distance and its refusals; the
// deflection's refusals, its table by the goalie's freshness and the lob it
// asks of the shot.
#include <cmath>

#include "Global/src/animation/Animation.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kDown;
using shottest::kGoalLine;
using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

template <typename Row, int N>
int RowIn(const void* glue, const Row (&table)[N])
{
    for (int i = 0; i < N; ++i)
        if (glue == &table[i])
            return i;
    return -1;
}

class OneTimerStart : public ShotFixture {
protected:
    // The home side attacking +y at the away side's empty net; the home
    // wing `me` standing at (x, y) facing `facing`.
    tSkater& Ready(float x, float y, unsigned short facing = kUp, unsigned seed = 3)
    {
        Ice(2, seed);
        EmptyNet(1);
        tSkater& me = Home(1);
        Put(me, x, y, facing);
        me.m_fMaxSpeed = 8.0f;
        Settle();
        return me;
    }
    // A pass on its way to him: he is receiving it at R, the puck `away`
    // metres from R, travelling at `speed` towards it.
    void Receiving(tSkater& me, const bVector2& R, const bVector2& from, float speed)
    {
        me.m_eCurrentAction = A_RECEIVEPASS;
        me.m_v2ActionXY = R;
        const float dx = R.x - from.x, dy = R.y - from.y, d = std::hypot(dx, dy);
        pPuck->Teleport(bVector3(from.x, from.y, 0.0f));
        pPuck->SetVelocityVector(bVector3(dx / d * speed, dy / d * speed, 0.0f));
        // Under way as a pass is: released by his side, its clock running.
        pPuck->m_pTeamInControl = &scene->teams[0];
        pPuck->m_pReleaseTeam = &scene->teams[0];
        pPuck->m_eReleaseType = RT_PASS;
        pPuck->m_pPassTarget = &me;
        pPuck->m_pPassClock->Reset(0.0f, 3.0f, 1.0f);
        pPuck->m_pPassClock->Start();
        Settle();
    }
};

// The table by where he meets the pass and how soon it arrives, and the
// row by the puck's and the shot's quarters off his body, mirrored for a
// right-hander.
TEST_F(OneTimerStart, TheTableAndRowOfAOneTimer)
{
    struct Case {
        const char* what;
        bVector2 at;           // where he stands, facing up the ice
        float away, speed;     // the puck from the meeting point, along -x
        int hand;
        const tOnetimerGlue* table;
        int row;
    };
    // The meeting point is just ahead of him; the puck comes from his left
    // (quarter 1). The net straight ahead is quarter 0, well to his left 1.
    const Case cases[] = {
        {"far out, the puck 0.5 s away", {0.0f, 10.0f}, 10.0f, 20.0f, 0, BigWindupStates, 1},
        {"far out, 0.2 s away", {0.0f, 10.0f}, 4.0f, 20.0f, 0, SmallWindupStates, 1},
        {"at exactly 6.7 frames", {0.0f, 10.0f}, 20.0f * 6.7f / 30.0f, 20.0f, 0, SmallWindupStates, 1},
        {"within 4.5 m of the net, the puck far", {0.0f, kNetBodyY - 4.0f}, 10.0f, 20.0f, 0, DeflectionStates, 1},
        {"the net well to his left", {9.0f, 20.0f}, 10.0f, 20.0f, 0, BigWindupStates, 5},
        {"the same for a right-hander", {9.0f, 20.0f}, 10.0f, 20.0f, 1, BigWindupStates, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Ready(c.at.x, c.at.y);
        me.bHandedness = static_cast<uint8_t>(c.hand);
        const bVector2 R(c.at.x, c.at.y + 0.8f);
        Receiving(me, R, bVector2(R.x - c.away, R.y), c.speed);
        me.InitiateOneTimer();
        ASSERT_EQ(me.m_eCurrentAction, A_ONETIMER);
        EXPECT_EQ(me.m_pGlue, &c.table[c.row]) << RowIn(me.m_pGlue, BigWindupStates) << " "
                                                << RowIn(me.m_pGlue, SmallWindupStates) << " "
                                                << RowIn(me.m_pGlue, DeflectionStates);
        EXPECT_EQ(me.m_nActionSubState, 0);
        EXPECT_EQ(me.fpBipedPuckResolveCallback, &tPlayer::BipedPuckReceivePassCallback);
        EXPECT_EQ(me.fpAnimCleanupCallback, &tPerson::AfterOneTimer);
        EXPECT_EQ(me.m_eMoveState, MS_NONE);
        // The action clock allows the puck's arrival and a second and a half.
        EXPECT_NEAR(me.m_pActionClock->end, c.away / c.speed + 1.5f, 1e-3f);
        // He is sent off at the velocity that gets him to the spot in time.
        const bVector4& v = me.Current().b.v4Velocity;
        EXPECT_FLOAT_EQ(v.x, me.m_v3ActionXY.x);
        EXPECT_FLOAT_EQ(v.y, me.m_v3ActionXY.y);
        const bVector4& at = me.Current().a.v4Position;
        const float t = c.away / c.speed;
        EXPECT_NEAR(at.x + v.x * t, me.m_vDesiredXY.x, 1e-3f);
        EXPECT_NEAR(at.y + v.y * t, me.m_vDesiredXY.y, 1e-3f);
    }
}

// Only a skater receiving a pass one-times it: reaching for it already he
// can only queue a wrist shot; in any other action nothing; nor when the
// meeting point lies on or behind a goal line. A puck that has stopped is
// shot with a wrist shot if it lies at his stick.
TEST_F(OneTimerStart, WhenAOneTimerIsNotStarted)
{
    struct Case {
        const char* what;
        eAction action;
        float meetY;
        float speed;      // of the puck; 0: stopped at his blade
        eAction after;
        eAction next;
    };
    const Case cases[] = {
        {"reaching for the puck", A_REACH_FOR_PUCK, 10.8f, 20.0f, A_REACH_FOR_PUCK, A_WRISTSHOT},
        {"doing nothing", A_NONE, 10.8f, 20.0f, A_NONE, A_NONE},
        {"wrist-shooting", A_WRISTSHOT, 10.8f, 20.0f, A_WRISTSHOT, A_NONE},
        {"meeting on the goal line", A_RECEIVEPASS, kGoalLine, 20.0f, A_RECEIVEPASS, A_NONE},
        {"meeting behind the other goal line", A_RECEIVEPASS, -kGoalLine - 0.5f, 20.0f, A_RECEIVEPASS, A_NONE},
        {"the puck stopped at his stick", A_RECEIVEPASS, 10.8f, 0.0f, A_WRISTSHOT, A_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Ready(0.0f, 10.0f);
        const bVector2 R(0.0f, c.meetY);
        if (c.speed > 0.0f) {
            Receiving(me, R, bVector2(-8.0f, c.meetY), c.speed);
        } else {
            me.m_v2ActionXY = R;
            const bVector3 blade = me.GetStickBladeInWorldSpace();
            PuckAt(blade.x, blade.y);
            Settle();
        }
        me.m_eCurrentAction = c.action;
        me.m_eNextAction = A_NONE;
        const unsigned seed = g_unGameRandomSeed;
        me.InitiateOneTimer();
        EXPECT_EQ(me.m_eCurrentAction, c.after);
        EXPECT_EQ(me.m_eNextAction, c.next);
        if (c.after != A_WRISTSHOT) {
            EXPECT_EQ(g_unGameRandomSeed, seed) << "no draw";
        }
    }
}

// The goalie's read is drawn whether or not there is a goalie to read it:
// one draw, always.
TEST_F(OneTimerStart, AOneTimerDrawsTheShotHeightOnce)
{
    tSkater& me = Ready(0.0f, 10.0f);
    const bVector2 R(0.0f, 10.8f);
    Receiving(me, R, bVector2(-10.0f, 10.8f), 20.0f);
    const unsigned before = g_unGameRandomSeed;
    (void)GameRandomDebug(1.0f, __FILE__, __LINE__);
    const unsigned oneDraw = g_unGameRandomSeed;
    g_unGameRandomSeed = before;
    me.InitiateOneTimer();
    ASSERT_EQ(me.m_eCurrentAction, A_ONETIMER);
    EXPECT_EQ(g_unGameRandomSeed, oneDraw);
}

// Skating to the meeting point he gives the one-timer up when the pass
// goes astray, and holds on while it comes.
TEST_F(OneTimerStart, AOneTimerIsGivenUpWhenThePassGoesAstray)
{
    struct Case {
        const char* what;
        int change;
        bool givesUp;
    };
    enum { kNothing, kTakenByThem, kTheirControl, kClockDone, kBehindGoalLine, kSlowAndFar };
    const Case cases[] = {
        {"the pass coming", kNothing, false},
        {"the puck taken by an opponent", kTakenByThem, true},
        {"the other side in control", kTheirControl, true},
        {"the clock run out", kClockDone, true},
        {"he is behind the goal line he attacks", kBehindGoalLine, true},
        {"the puck closing slowly from far away", kSlowAndFar, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Ready(0.0f, 10.0f);
        Receiving(me, bVector2(0.0f, 10.8f), bVector2(-12.0f, 10.8f), 15.0f);
        me.InitiateOneTimer();
        ASSERT_EQ(me.m_eCurrentAction, A_ONETIMER);
        switch (c.change) {
        case kTakenByThem:
            ASSERT_TRUE(Away(0).PickupPuck(pPuck, false));
            break;
        case kTheirControl:
            pPuck->m_pTeamInControl = &scene->teams[1];
            break;
        case kClockDone:
            me.m_pActionClock->counter = me.m_pActionClock->end;
            me.m_pActionClock->eStatus = CLOCK_DONE;
            break;
        case kBehindGoalLine:
            me.Teleport(bVector3(3.0f, kGoalLine + 0.6f, 0.0f));
            break;
        case kSlowAndFar:
            pPuck->SetVelocityVector(bVector3(0.3f, 0.0f, 0.0f));
            break;
        }
        Settle();
        scene->Frame();
        EXPECT_EQ(me.m_eCurrentAction == A_ONETIMER, !c.givesUp);
        if (c.givesUp) {
            EXPECT_EQ(me.bCanCollideWithPuck, 1) << "AfterOneTimer ran";
            EXPECT_LE(std::hypot(me.Current().b.v4Velocity.x, me.Current().b.v4Velocity.y), me.m_fMaxSpeed + 1e-3f);
        }
    }
}

// Swinging, the stick meeting the puck (the reception's callback marks
// it) takes it when nobody else has it: the small windup then holds it;
// taken by an opponent first, the swing just follows through; untouched,
// only the puck joint is out for it.
TEST_F(OneTimerStart, TheSwingTakesThePuckOnlyWhenItIsStillFree)
{
    struct Case {
        const char* what;
        bool touched, theirs;
        int subState;
        bool holds;
    };
    const Case cases[] = {
        {"met, free", true, false, 2, true},
        {"met, theirs by then", true, true, 3, false},
        {"not yet met", false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Ready(0.0f, 10.0f);
        // Two metres short of his stick at 15 m/s: inside the small windup's
        // pickup time, so the swing starts with the next frame.
        Receiving(me, bVector2(0.0f, 10.8f), bVector2(-2.0f, 10.8f), 15.0f);
        me.InitiateOneTimer();
        ASSERT_EQ(me.m_pGlue, &SmallWindupStates[1]);
        scene->Frame();
        ASSERT_EQ(me.m_nActionSubState, 1);
        // Held where it is for the frame, out of reach of everybody.
        PuckAt(-6.0f, 4.0f);
        if (c.touched)
            me.m_fActionTemp = 1.0f;
        if (c.theirs) {
            Put(Away(0), -6.5f, 3.3f, kUp);
            ASSERT_TRUE(Away(0).PickupPuck(pPuck, false));
        }
        Settle();
        scene->Frame();
        EXPECT_EQ(me.m_nActionSubState, c.subState);
        EXPECT_EQ(me.HasPuck(), c.holds);
        EXPECT_EQ(Heard(ET_SHOT), 0);
        if (!c.touched) {
            EXPECT_EQ(me.bDetectPuckStickCollisions, 0);
            EXPECT_EQ(me.bCanCollideWithPuckJointSphere, 1);
            EXPECT_FLOAT_EQ(me.fPuckJointRadius, 0.25f);
        }
    }
}

// A puck that stops dead while he skates to it would make the swing's speed
// up infinite: it is bounded, and the swing starts at once.
TEST_F(OneTimerStart, AStoppedPuckStartsTheSwingAtABoundedSpeed)
{
    tSkater& me = Ready(0.0f, 10.0f);
    Receiving(me, bVector2(0.0f, 10.8f), bVector2(-6.0f, 10.8f), 15.0f);
    me.InitiateOneTimer();
    ASSERT_EQ(me.m_eCurrentAction, A_ONETIMER);
    pPuck->Teleport(bVector3(-1.0f, 10.8f, 0.0f));
    pPuck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    Settle();
    scene->Frame();
    ASSERT_EQ(me.m_nActionSubState, 1);
    const float scale = me.pAnimations[0]->fTimeScale;
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_FLOAT_EQ(scale, 4.0f);
}

// The loose-puck one-timer: the in-close table from 1.5 m within 6 m of
// the net, the ordinary one within 2 m (3.5 m with the puck 9 m or more
// from the net), a dive out to 4 m, nothing beyond.
TEST_F(OneTimerStart, TheLoosePuckTableByDistance)
{
    struct Case {
        const char* what;
        float meY, puckY;  // both on the middle of the ice
        float closing;     // his speed at the puck
        const tOneTimeLoosePuckGlue* table;
    };
    const Case cases[] = {
        {"1.4 m off, 5.5 m from the net", kNetBodyY - 5.5f, kNetBodyY - 4.1f, 0.0f, OneTimeLoosePuckInCloseStates},
        {"2.4 m off closing at 5 m/s: 1.4 m in 0.2 s", kNetBodyY - 5.9f, kNetBodyY - 3.5f, 5.0f,
         OneTimeLoosePuckInCloseStates},
        {"1.4 m off, 6.5 m from the net", kNetBodyY - 6.5f, kNetBodyY - 5.1f, 0.0f, OneTimeLoosePuckStates},
        {"3.0 m off, the puck 10 m from the net", kNetBodyY - 13.0f, kNetBodyY - 10.0f, 0.0f, OneTimeLoosePuckStates},
        {"3.0 m off, the puck 8 m from the net", kNetBodyY - 11.0f, kNetBodyY - 8.0f, 0.0f,
         DivingOneTimeLoosePuckStates},
        {"5.0 m off closing at 5 m/s: 4.0 m in 0.2 s", kNetBodyY - 13.0f, kNetBodyY - 8.0f, 5.0f,
         DivingOneTimeLoosePuckStates},
        {"4.5 m off", kNetBodyY - 12.5f, kNetBodyY - 8.0f, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Ready(0.0f, c.meY);
        me.SetVelocity(bVector3(0.0f, c.closing, 0.0f));
        PuckAt(0.0f, c.puckY);
        Settle();
        const bool started = me.InitiateOneTimeLoosePuck(20.461f);
        ASSERT_EQ(started, c.table != nullptr);
        if (!started) {
            EXPECT_EQ(me.m_eCurrentAction, A_NONE);
            EXPECT_EQ(pPuck->m_pPassTarget, nullptr);
            continue;
        }
        EXPECT_EQ(me.m_eCurrentAction, A_ONETIME_LOOSE_PUCK);
        EXPECT_EQ(me.m_pGlue, c.table);
        EXPECT_EQ(me.m_nStateVariable, 0) << "straight at the net";
        EXPECT_TRUE(pPuck->IsOneTimeLoosePuck());
        EXPECT_EQ(me.fpBipedPuckResolveCallback, &tPlayer::BipedPuckOneTimeLoosePuckResolveCallback);
        // He is sent off at a speed he can skate; where that takes too long
        // the swing is slowed so that he gets there at his top speed, but
        // a dive is never slowed.
        const bVector4& v = me.Current().b.v4Velocity;
        const float speed = std::hypot(v.x, v.y);
        const float scale = me.pAnimations[0]->fTimeScale;
        EXPECT_LE(speed, me.m_fMaxSpeed + 2.5f + 1e-3f);
        EXPECT_LE(scale, 1.0f);
        if (c.table == DivingOneTimeLoosePuckStates) {
            EXPECT_EQ(scale, 1.0f);
        }
        if (scale < 1.0f) {
            EXPECT_NEAR(speed, me.m_fMaxSpeed, 0.01f);
        }
    }
}

// The lunge is refused when it cannot be made: a dive at a puck behind him
// has no animation; he would have to turn back against his skating, skate
// faster than he can by 2.5 m/s, or wait more than half a second for the
// slowed swing; the puck is carried, in the air or 8 m away.
TEST_F(OneTimerStart, ALoosePuckOneTimerRefusedWhenItCannotBeMade)
{
    struct Case {
        const char* what;
        float meY, puckY;
        unsigned short facing;
        float mySpeedY;
        float maxSpeed;
        float puckZ;
        bool carried;
    };
    const Case cases[] = {
        {"a dive at a puck behind him", kNetBodyY - 5.5f, kNetBodyY - 8.5f, kUp, 0.0f, 8.0f, 0.0f, false},
        {"skating away from it", kNetBodyY - 13.0f, kNetBodyY - 10.5f, kUp, -4.0f, 8.0f, 0.0f, false},
        {"a dive too far for his speed", kNetBodyY - 12.0f, kNetBodyY - 8.0f, kUp, 0.0f, 1.0f, 0.0f, false},
        {"a slowed lunge too long", kNetBodyY - 13.0f, kNetBodyY - 10.0f, kUp, 0.0f, 1.5f, 0.0f, false},
        {"the puck in the air", kNetBodyY - 13.0f, kNetBodyY - 10.0f, kUp, 0.0f, 8.0f, 0.3f, false},
        {"the puck 8 m away", kNetBodyY - 18.0f, kNetBodyY - 10.0f, kUp, 0.0f, 8.0f, 0.0f, false},
        {"the puck carried", kNetBodyY - 13.0f, kNetBodyY - 10.0f, kUp, 0.0f, 8.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Ready(0.0f, c.meY, c.facing);
        me.m_fMaxSpeed = c.maxSpeed;
        me.SetVelocity(bVector3(0.0f, c.mySpeedY, 0.0f));
        PuckAt(0.0f, c.puckY, c.puckZ);
        if (c.carried) {
            Put(Away(0), 0.5f, c.puckY - 0.8f, kUp);
            ASSERT_TRUE(Away(0).PickupPuck(pPuck, false));
        }
        Settle();
        EXPECT_FALSE(me.InitiateOneTimeLoosePuck(20.461f));
        EXPECT_EQ(me.m_eCurrentAction, A_NONE);
        EXPECT_FALSE(pPuck->IsOneTimeLoosePuck());
    }
}

// A team-mate's shot is offered to him for a deflection when he stands in
// front of the net, in the lane between the puck and the net, at least 6 m
// from the puck, and the lane is not behind him; with a goalie to beat.
TEST_F(OneTimerStart, WhoDeflectsAShot)
{
    struct Case {
        const char* what;
        bVector2 me;
        unsigned short facing;
        bVector2 puck;
        bool goalie;
        bool deflects;
    };
    const Case cases[] = {
        {"in the lane facing the shooter", {0.5f, 21.0f}, kDown, {0.0f, 8.0f}, true, true},
        {"in the lane facing the net", {0.5f, 21.0f}, kUp, {0.0f, 8.0f}, true, true},
        {"the lane behind him", {1.2f, 21.0f}, 0, {0.0f, 8.0f}, true, false},
        {"with no goalie", {0.5f, 21.0f}, kDown, {0.0f, 8.0f}, false, false},
        {"5.9 m from the puck", {0.0f, 21.0f}, kDown, {0.0f, 15.1f}, true, false},
        {"1.6 m off the lane", {1.6f, 21.0f}, kDown, {0.0f, 8.0f}, true, false},
        {"1.4 m off the lane", {1.4f, 21.0f}, kDown, {0.0f, 8.0f}, true, true},
        {"the puck behind the net", {0.0f, 21.0f}, kDown, {0.5f, 29.0f}, true, false},
        {"not in front of the net", {0.5f, 19.0f}, kDown, {0.0f, 8.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice(2, 3);
        if (!c.goalie)
            EmptyNet(1);
        tSkater& me = Home(1);
        Put(me, c.me.x, c.me.y, c.facing);
        PuckAt(c.puck.x, c.puck.y);
        Settle();
        bVector3 impulse(0.0f, 0.0f, 0.0f), target(0.0f, 0.0f, 0.0f);
        ASSERT_EQ(me.InitiateDeflection(impulse, target), c.deflects);
        EXPECT_EQ(me.m_eCurrentAction, c.deflects ? A_DEFLECTION : A_NONE);
        if (c.deflects) {
            EXPECT_EQ(me.fpBipedPuckResolveCallback, &tPlayer::BipedPuckDeflectionResolveCallback);
        }
    }
}

// The low table while the goalie is fresh enough for the draw, the high one
// otherwise; the shot is a lob from the ice that meets his puck joint at the
// row's impact frame.
TEST_F(OneTimerStart, TheDeflectionTableAndTheLobToTheBlade)
{
    struct Case {
        const char* what;
        float freshness;
        const tDeflectionGlue* table;
    };
    const Case cases[] = {
        {"a fresh goalie", 100.0f, gLowDeflectionAnimLookup},
        {"a spent goalie", -1.0f, gHighDeflectionAnimLookup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice(2, 3);
        AwayGoalie().m_fFatigueMeter = c.freshness;
        tSkater& me = Home(1);
        // Facing the shooter with the lane half a metre to his right.
        Put(me, 0.5f, 21.0f, kDown);
        PuckAt(0.0f, 8.0f);
        Settle();
        bVector3 impulse(0.0f, 0.0f, 0.0f), target(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(me.InitiateDeflection(impulse, target));
        const tDeflectionGlue& row = c.table[3];
        EXPECT_EQ(me.m_pGlue, &row);
        const float T = row.fImpactFrame / 30.0f;
        const bVector4& from = pPuck->Current().v4Position;
        EXPECT_NEAR(from.x + impulse.x * T, target.x, 1e-4f);
        EXPECT_NEAR(from.y + impulse.y * T, target.y, 1e-3f);
        EXPECT_NEAR(impulse.z * T - 4.9f * T * T, target.z, 1e-4f);
        // The target is where his blade will be: in front of him.
        EXPECT_LT(target.y, 21.0f);
        EXPECT_LT(std::hypot(target.x - 0.5f, target.y - 21.0f), 2.0f);
        EXPECT_EQ(me.m_eNextAnim, 0);
    }
}

}  // namespace
