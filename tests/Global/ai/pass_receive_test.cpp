// The receiving end of a pass: the meeting-point search with its guards,
// the puck's velocity and flight time, saucer passes, how far a receiver is
// trusted to skate on, whether he can still take the pass, and the stick's
// contact that takes it.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/net.h"
#include "Global/src/physics/CollisionContact.h"
#include "tests/Global/ai/PassFixture.h"

namespace {

using aitest::PassFixture;

constexpr float kPassSpeed = 15.0f;

class PassReceive : public PassFixture {
protected:
    tSkater& Receiver() { return *skaters[0][1]; }

    // The loose puck at (x, y), at rest.
    void PuckAt(float x, float y)
    {
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        NewFrame();
    }
    // A search for the receiver; the flight time it chose, from the
    // meeting point and the puck velocity it wrote.
    bool Search(float speed, bool saucer = false)
    {
        impulse = bVector3(0.0f, 0.0f, 0.0f);
        const bVector4& p = puck->Current().v4Position;
        from = bVector2(p.x, p.y);
        found = Receiver().InitiateReceivePass(speed, impulse, saucer);
        const float dx = g_v2ReceivePassLocation.x - from.x, dy = g_v2ReceivePassLocation.y - from.y;
        const float v = std::hypot(impulse.x, impulse.y);
        flight = v > 0.0f ? std::hypot(dx, dy) / v : 0.0f;
        return found;
    }
    float PickupTime() { return StickPickupStates[Receiver().m_nActionTemp].PickupFrame / 30.0f; }

    bVector3 impulse{0.0f, 0.0f, 0.0f};
    bVector2 from{0.0f, 0.0f};
    bool found = false;
    float flight = 0.0f;
};

TEST_F(PassReceive, ThePuckIsSentToTheMeetingPointAndTheReceiverThere)
{
    struct Case {
        float distance;
    };
    const Case cases[] = {{4.0f}, {10.0f}, {20.0f}, {40.0f}};
    for (const Case& c : cases) {
        PuckAt(0.0f, -c.distance);
        Place(Receiver(), 0.0f, 0.0f, 0xC000);
        Receiver().m_eCurrentAction = A_NONE;
        ASSERT_TRUE(Search(kPassSpeed)) << c.distance;
        EXPECT_EQ(Receiver().m_eCurrentAction, A_RECEIVEPASS);
        EXPECT_EQ(Receiver().m_nNextActionSubState, 1) << "the stick's table";
        EXPECT_EQ(Receiver().m_v2ActionXY.x, g_v2ReceivePassLocation.x);
        EXPECT_EQ(Receiver().m_v2ActionXY.y, g_v2ReceivePassLocation.y);
        EXPECT_TRUE(ClockRunning(Receiver().m_pActionClock));
        EXPECT_FLOAT_EQ(Receiver().m_pActionClock->end, 3.0f);
        // A standing receiver waits where he is.
        EXPECT_NEAR(Receiver().m_vDesiredXY.x, 0.0f, 1e-5f);
        EXPECT_NEAR(Receiver().m_vDesiredXY.y, 0.0f, 1e-5f);
        EXPECT_EQ(impulse.z, 0.0f);
        // In whole steps of 1/120 s, within half a metre of the pass's speed,
        // never quicker than the pickup.
        const float travel = kPassSpeed * flight;
        const float meet = std::hypot(g_v2ReceivePassLocation.x - from.x, g_v2ReceivePassLocation.y - from.y);
        EXPECT_GE(flight, PickupTime() - 1e-6f);
        if (flight > PickupTime() + 1e-6f) {
            EXPECT_LE(std::fabs(meet - travel), 0.5f + 1e-4f) << c.distance;
            EXPECT_NEAR(flight * 120.0f, std::round(flight * 120.0f), 1e-3f);
        }
    }
}

TEST_F(PassReceive, TheFlightIsNeverShorterThanThePickupOfTheRow)
{
    // Right beside the puck the search meets it at once: the flight is
    // stretched to the pickup frame of his row (4/30 s ahead, 6 or 7 to
    // the side and behind).
    struct Case {
        float x, y;
        unsigned short body;
    };
    const Case cases[] = {{0.0f, 0.6f, 0xC000}, {0.6f, 0.0f, 0x4000}, {0.0f, 0.6f, 0x4000}};
    for (const Case& c : cases) {
        PuckAt(0.0f, 0.0f);
        Place(Receiver(), c.x, c.y, c.body);
        ASSERT_TRUE(Search(kPassSpeed));
        EXPECT_NEAR(flight, PickupTime(), 1e-5f) << c.x << "," << c.y << " body " << c.body;
    }
}

TEST_F(PassReceive, ASaucerPassRisesHalfAMetreAndLandsAtNineTenthsOfItsFlight)
{
    // Far: lifted. Under 2 m of travel: on the ice, gravity untouched.
    PuckAt(0.0f, -12.0f);
    Place(Receiver(), 0.0f, 0.0f, 0xC000);
    const float gravity = rPuckGravity;
    ASSERT_TRUE(Search(kPassSpeed, true));
    ASSERT_GT(impulse.z, 0.0f);
    const float g = rPuckGravity;
    EXPECT_NEAR(impulse.z * impulse.z / (2.0f * g), 0.5f, 1e-4f) << "the peak";
    EXPECT_NEAR(2.0f * impulse.z / g, 0.9f * flight, 1e-4f) << "down again";

    rPuckGravity = gravity;
    PuckAt(0.0f, 0.0f);
    Place(Receiver(), 0.0f, 1.5f, 0xC000);
    Receiver().m_eCurrentAction = A_NONE;
    ASSERT_TRUE(Search(kPassSpeed, true));
    EXPECT_EQ(impulse.z, 0.0f);
    EXPECT_EQ(rPuckGravity, gravity);
}

TEST_F(PassReceive, AReceiverIsTrustedToSkateOnByHowHeMoves)
{
    // The search walks him on by his velocity times the share: all of it
    // for a human, 0.9 for a computer player going up the ice or across,
    // a quarter coming back towards his own end.
    struct Case {
        const char* what;
        int side;
        float vx, vy;
        bool human;
        float share;
    };
    const Case cases[] = {
        {"a human coming back", 0, 0.0f, -5.0f, true, 1.0f},
        {"up the ice", 0, 0.0f, 5.0f, false, 0.9f},
        {"across", 0, 5.0f, 0.0f, false, 0.9f},
        {"coming back", 0, 0.0f, -5.0f, false, 0.25f},
        {"up the ice the other way", 1, 0.0f, -5.0f, false, 0.9f},
        {"coming back the other way", 1, 0.0f, 5.0f, false, 0.25f},
    };
    tController pad(0);
    for (const Case& c : cases) {
        tSkater& r = *skaters[c.side][1];
        r.m_pController = c.human ? &pad : nullptr;
        r.m_eCurrentAction = A_NONE;
        PuckAt(-12.0f, 0.0f);
        Place(r, 0.0f, 0.0f, 0x8000, c.vx, c.vy);
        impulse = bVector3(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(r.InitiateReceivePass(kPassSpeed, impulse, false)) << c.what;
        const float dx = g_v2ReceivePassLocation.x + 12.0f, dy = g_v2ReceivePassLocation.y;
        const float t = std::hypot(dx, dy) / std::hypot(impulse.x, impulse.y);
        const float walked = std::hypot(r.m_vDesiredXY.x, r.m_vDesiredXY.y);
        EXPECT_NEAR(walked / (5.0f * t), c.share, 0.01f) << c.what;
        r.m_pController = nullptr;
    }
}

TEST_F(PassReceive, AtTheBlueLineTheSearchStopsAndTheReceiverWaitsOneStepInside)
{
    // A computer receiver flying up the ice towards the blue line, the puck
    // outside the zone: with offside on the meeting is cut at the step his
    // run crosses the line, and he is sent one step back, inside it.
    for (int side = 0; side < 2; ++side) {
        const float d = side == 0 ? 1.0f : -1.0f;
        tSkater& r = *skaters[side][1];
        float meetY[2] = {};
        for (int offside = 0; offside < 2; ++offside) {
            Rules(offside == 1, false);
            r.m_eCurrentAction = A_NONE;
            PuckAt(-6.0f, -8.0f * d);
            Place(r, 6.0f, 5.0f * d, side == 0 ? 0x4000 : 0xC000, 0.0f, 9.0f * d);
            impulse = bVector3(0.0f, 0.0f, 0.0f);
            ASSERT_TRUE(r.InitiateReceivePass(kPassSpeed, impulse, false));
            meetY[offside] = g_v2ReceivePassLocation.y * d;
            if (offside == 1) {
                const float step = 9.0f * 0.9f / 120.0f;
                EXPECT_LE(r.m_vDesiredXY.y * d, 7.37f) << "sent to the step inside the line";
                EXPECT_GT(r.m_vDesiredXY.y * d, 7.37f - step - 1e-4f);
                // Cut short, the puck takes the time its own speed needs.
                EXPECT_NEAR(std::hypot(impulse.x, impulse.y), kPassSpeed, 1e-3f);
            } else {
                EXPECT_GT(r.m_vDesiredXY.y * d, 7.37f) << "without the rule he is met beyond it";
            }
        }
        EXPECT_LT(meetY[1], meetY[0]) << "side " << side;
    }
}

TEST_F(PassReceive, TheTwoLineGuardKeepsTheMeetingShortOfTheRedLine)
{
    Rules(false, true);
    PuckAt(-6.0f, -12.0f);
    Place(Receiver(), 6.0f, -3.0f, 0x4000, 0.0f, 9.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    EXPECT_LE(Receiver().m_vDesiredXY.y, 0.0f);
    EXPECT_GT(Receiver().m_vDesiredXY.y, -9.0f * 0.9f / 120.0f - 1e-4f);
    // From inside the guard's reach only: a receiver already at the red
    // line is not held.
    Receiver().m_eCurrentAction = A_NONE;
    Place(Receiver(), 6.0f, -1.0f, 0x4000, 0.0f, 9.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    EXPECT_GT(Receiver().m_vDesiredXY.y, 0.0f);
}

TEST_F(PassReceive, AReceiverRunningAtTheSideBoardsIsStoppedShortOfThem)
{
    PuckAt(0.0f, -12.0f);
    Place(Receiver(), 8.0f, 0.0f, 0x0000, 9.0f, 0.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    EXPECT_LE(Receiver().m_vDesiredXY.x, 10.908f);
    EXPECT_NEAR(std::hypot(impulse.x, impulse.y), kPassSpeed, 1e-3f);
    // Skating away from those boards he is not held.
    Receiver().m_eCurrentAction = A_NONE;
    Place(Receiver(), 11.0f, 0.0f, 0x8000, -3.0f, 0.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    EXPECT_LT(Receiver().m_vDesiredXY.x, 11.0f);
}

TEST_F(PassReceive, TheNetGuardStopsARunIntoTheNetsShadowUnlessThePassStartsThere)
{
    CreateNets();
    // The puck out by the boards, the receiver driving at the net: once his
    // meeting point is near the goal line the pass's line runs within 3 m
    // of the cage, and the search stops there.
    PuckAt(-8.0f, 12.0f);
    Place(Receiver(), 0.0f, 19.0f, 0x4000, 0.0f, 6.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    const float guardedY = g_v2ReceivePassLocation.y;
    EXPECT_NEAR(std::hypot(impulse.x, impulse.y), kPassSpeed, 1e-3f) << "cut short";
    EXPECT_LT(Receiver().m_vDesiredXY.y, 20.831f) << "sent one step short";
    DestroyNets();
    Receiver().m_eCurrentAction = A_NONE;
    Place(Receiver(), 0.0f, 19.0f, 0x4000, 0.0f, 6.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    EXPECT_GT(g_v2ReceivePassLocation.y, guardedY + 1.0f) << "without a net he is met deeper";

    // Already in the net's shadow when the pass starts: the guard is off
    // and he is met as anywhere else.
    CreateNets();
    PuckAt(-8.0f, 12.0f);
    Receiver().m_eCurrentAction = A_NONE;
    Place(Receiver(), 0.0f, 22.0f, 0x4000, 0.0f, 3.0f);
    ASSERT_TRUE(Search(kPassSpeed));
    const float meet = std::hypot(g_v2ReceivePassLocation.x - from.x, g_v2ReceivePassLocation.y - from.y);
    EXPECT_LE(std::fabs(meet - kPassSpeed * flight), 0.5f + 1e-4f);
    EXPECT_GT(Receiver().m_vDesiredXY.y, 22.5f) << "he skated on towards the net";
    DestroyNets();
}

TEST_F(PassReceive, WithNoMeetingPointNothingButTheTableIsWrittenAndThePuckGoesAlongTheAim)
{
    // 55 m off at 15 m/s is more than the 3.49 s the search looks ahead.
    PuckAt(0.0f, -27.0f);
    Place(Receiver(), 0.0f, 28.0f, 0xC000);
    Receiver().m_eCurrentAction = A_NONE;
    Receiver().m_nNextActionSubState = 0;
    Receiver().m_v2ActionXY = bVector2(1.0f, 2.0f);
    EXPECT_FALSE(Search(kPassSpeed));
    EXPECT_EQ(impulse.x, 0.0f);
    EXPECT_EQ(impulse.y, 0.0f);
    EXPECT_EQ(Receiver().m_nNextActionSubState, 1);
    EXPECT_EQ(Receiver().m_eCurrentAction, A_NONE);
    EXPECT_EQ(Receiver().m_v2ActionXY.x, 1.0f);

    // Released to him, the puck goes at the pass speed along the aim, as a
    // pass to nobody.
    tSkater& passer = *skaters[0][0];
    Carry(passer, 0.0f, -27.0f);
    rosters[0][0].passing[0] = 0;
    passer.m_pPassTarget = &Receiver();
    passer.m_aPassDirection = 0x4000;
    passer.ReleasePass(true);
    const bVector4& v = puck->Current().v4Velocity;
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, 15.0f, 1e-3f);
    EXPECT_EQ(puck->m_pPassTarget, nullptr);
    EXPECT_EQ(passer.m_pPassTarget, nullptr);
    EXPECT_NEAR(puck->m_pPassClock->end, 0.5f, 1e-6f);
}

TEST_F(PassReceive, WhetherTheReceiverCanStillTakeThePass)
{
    tSkater& r = Receiver();
    tSkater& other = *skaters[0][0];
    struct Case {
        const char* what;
        bool clock;
        float puckY, puckVy;  // the receiver stands at the origin
        float meVy;
        bool receiving, actionDone;
        bool expected;
    };
    const Case cases[] = {
        {"pass clock stopped", false, -10.0f, 15.0f, 0.0f, true, false, false},
        {"coming at him", true, -10.0f, 15.0f, 0.0f, true, false, true},
        {"going away", true, -10.0f, -15.0f, 0.0f, true, false, false},
        {"too slow closing", true, -10.0f, 1.0f, 0.0f, true, false, false},
        {"he outskates it", true, -10.0f, 15.0f, 16.0f, true, false, false},
        {"within 2 m, going away", true, -1.9f, -15.0f, 0.0f, true, false, true},
        {"within 2 m, his time up", true, -1.9f, -15.0f, 0.0f, true, true, false},
        {"his time up, not receiving", true, -10.0f, 15.0f, 0.0f, false, true, true},
    };
    for (const Case& c : cases) {
        PuckAt(0.0f, c.puckY);
        puck->SetVelocityVector(bVector3(0.0f, c.puckVy, 0.0f));
        puck->SetIntendedReceiver(&r);
        Place(r, 0.0f, 0.0f, 0xC000, 0.0f, c.meVy);
        r.m_eCurrentAction = c.receiving ? A_RECEIVEPASS : A_NONE;
        r.m_pActionClock->Reset(0.0f, 3.0f, 1.0f);
        r.m_pActionClock->Start();
        if (c.actionDone)
            RunClocks(3.1f);
        if (c.clock) {
            puck->m_pPassClock->Reset(0.0f, 1.5f, 1.0f);
            puck->m_pPassClock->Start();
        } else {
            puck->m_pPassClock->Stop();
        }
        EXPECT_EQ(r.IsPassReceivable(false), c.expected) << c.what;
        // Somebody the pass is not for is only asked when asked for all.
        EXPECT_TRUE(other.IsPassReceivable(true)) << c.what;
    }
    // While the passer still holds it in his pass, it is receivable.
    Carry(other, 0.0f, -10.0f);
    other.m_eCurrentAction = A_PASSING;
    puck->m_pPassClock->Reset(0.0f, 1.5f, 1.0f);
    puck->m_pPassClock->Start();
    Place(r, 0.0f, 20.0f, 0xC000, 0.0f, 20.0f);
    EXPECT_TRUE(r.IsPassReceivable(false));
}

TEST_F(PassReceive, TheStickTakesThePuckThePocketArmsItAndTheBodyLetsItBounce)
{
    tSkater& r = Receiver();
    const unsigned firstStick = static_cast<unsigned>(r.nNumBodyCollisionSpheres);
    const unsigned pocket = firstStick + static_cast<unsigned>(r.nNumStickCollisionSpheres);
    struct Case {
        const char* what;
        eAction action;
        bool owned;
        unsigned sphere;
        bool taken;
        bool caught;       // m_fActionTemp set to 1
        bool keepsCallback;
        bool stickWatch;   // stick contacts switched on
        bool stopsPuck;
    };
    const Case cases[] = {
        {"the pocket while reaching", A_REACH_FOR_PUCK, false, pocket, true, true, true, true, false},
        {"a stick sphere while reaching", A_REACH_FOR_PUCK, false, firstStick + 3, true, true, false, false, true},
        {"a stick sphere in a one-timer", A_ONETIMER, false, firstStick, true, true, false, false, true},
        {"the body while reaching", A_REACH_FOR_PUCK, false, 5, false, false, true, false, false},
        {"an owned puck", A_REACH_FOR_PUCK, true, pocket, false, false, false, false, false},
        {"no longer reaching", A_NONE, false, pocket, false, false, false, false, false},
    };
    tCollisionContact contact;
    for (const Case& c : cases) {
        if (c.owned) {
            Carry(*skaters[0][0], 0.0f, -10.0f, 0.0f);
        } else {
            if (puck->pOwner != nullptr)
                puck->ClearOwner(RT_NONE);
            PuckAt(0.0f, -1.0f);
            puck->SetVelocityVector(bVector3(0.0f, 10.0f, 0.0f));
        }
        r.m_eCurrentAction = c.action;
        r.m_fActionTemp = 0.0f;
        r.fpBipedPuckResolveCallback = &tPlayer::BipedPuckReceivePassCallback;
        r.bCanCollideWithPuckJointSphere = 1;
        r.fPuckJointRadius = 0.5f;
        r.bDetectPuckStickCollisions = 0;
        contact.nFeatureIndex1 = c.sphere;
        float impulse = 0.0f;
        EXPECT_EQ(r.BipedPuckReceivePassCallback(&contact, impulse), c.taken) << c.what;
        EXPECT_EQ(r.m_fActionTemp == 1.0f, c.caught) << c.what;
        EXPECT_EQ(r.fpBipedPuckResolveCallback != nullptr, c.keepsCallback) << c.what;
        EXPECT_EQ(r.bDetectPuckStickCollisions != 0, c.stickWatch) << c.what;
        const bool jointOn = r.bCanCollideWithPuckJointSphere != 0;
        EXPECT_EQ(jointOn, c.sphere != pocket && !c.taken && !c.owned && c.action != A_NONE) << c.what;
        if (!c.owned) {
            const bVector4& v = puck->Current().v4Velocity;
            EXPECT_EQ(v.y == 0.0f, c.stopsPuck) << c.what;
        }
    }
}

TEST_F(PassReceive, ThePlayersPuckContactRunsTheInstalledCallbackOnThePucksTrialState)
{
    tSkater& r = Receiver();
    PuckAt(0.0f, -1.0f);
    ASSERT_NE(puck->nCurrState, puck->nTrialState);
    puck->Current().v4Velocity = bVector4(0.0f, 10.0f, 0.0f, 0.0f);
    puck->Trial().v4Velocity = bVector4(0.0f, 10.0f, 0.0f, 0.0f);
    tCollisionContact contact;
    contact.o2 = puck;
    contact.nFeatureIndex1 = static_cast<unsigned>(r.nNumBodyCollisionSpheres);  // the first stick sphere
    float impulse = 0.0f;

    // Nothing installed: the body's own answer, a bounce.
    r.fpBipedPuckResolveCallback = nullptr;
    EXPECT_FALSE(r.BipedPuckCallback(&contact, impulse));

    // Reaching for a pass, the stick stops the puck where the physics has
    // it in this step: its trial state; the current one is left alone.
    r.m_eCurrentAction = A_REACH_FOR_PUCK;
    r.fpBipedPuckResolveCallback = &tPlayer::BipedPuckReceivePassCallback;
    const int current = puck->nCurrState;
    EXPECT_TRUE(r.BipedPuckCallback(&contact, impulse));
    EXPECT_EQ(puck->nCurrState, current);
    EXPECT_EQ(puck->Trial().v4Velocity.y, 0.0f);
    EXPECT_EQ(puck->Current().v4Velocity.y, 10.0f);
    EXPECT_EQ(r.m_fActionTemp, 1.0f);
}

}  // namespace
