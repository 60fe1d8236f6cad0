// The skating step on people with their physics bodies: the hard push from
// a stand, the stride above half speed and in a burst, braking to a stop and
// easing to a lower speed, and the direction of travel's least turn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Global/src/ai/handling.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace {

using aitest::PlayerFixture;

class SkatingTest : public PlayerFixture {
protected:
    // One frame of a skater as the match runs it: his pre-think step, then
    // his movement; answers the acceleration of the frame.
    static float Frame(tPlayer& p, bool preThink = true)
    {
        const float before = p.Current().fSpeed;
        if (preThink)
            p.PreThink();
        p.m_eMoveState = MS_SKATING;
        p.ProcessMovementState();
        return (p.Current().fSpeed - before) / kFrame;
    }
    static void Start(tPlayer& p, float speed, float desired, float maxSpeed)
    {
        p.SetOrientationT1(0x4000);
        p.m_aDesiredDirection = 0x4000;
        p.SetVelocity(bVector3(0.0f, speed, 0.0f));
        p.m_fMaxSpeed = maxSpeed;
        p.m_fDesiredSpeed = desired;
    }
};

TEST_F(SkatingTest, FromAStandHePushesHardUntilHalfHisTopSpeedThenStrides)
{
    ASSERT_FLOAT_EQ(g_fTuneStandStillAccel, 13.75f);
    ASSERT_FLOAT_EQ(tweakAcceleration, 5.5f);
    tPlayer& p = *skaters[0][0];
    Start(p, 0.0f, 8.0f, 8.0f);
    int hard = 0, stride = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const float s = p.Current().fSpeed;
        const float a = Frame(p);
        if (p.Current().fSpeed > 8.0f - 1e-3f)
            break;  // the last step is cut at the desired speed
        if (s < 4.0f) {
            EXPECT_NEAR(a, 13.75f, 1e-2f) << "at " << s;
            ++hard;
        } else {
            EXPECT_NEAR(a, 5.5f, 1e-2f) << "at " << s;
            ++stride;
        }
    }
    EXPECT_GT(hard, 10);
    EXPECT_GT(stride, 30);
    EXPECT_NEAR(p.Current().fSpeed, 8.0f, 1e-4f);
    Frame(p);
    EXPECT_NEAR(p.Current().fSpeed, 8.0f, 1e-4f);
    // He travels where his body points.
    EXPECT_NEAR(p.Current().b.v4Velocity.x, 0.0f, 1e-3f);
}

TEST_F(SkatingTest, ABurstStridesAtTen)
{
    tPlayer& p = *skaters[0][0];
    Start(p, 5.0f, 9.0f, 9.0f);
    p.m_pTurboBurstClock->Reset(gTurboBurstDuration, 0.0f, -1.0f);
    p.m_pTurboBurstClock->Start();
    ASSERT_TRUE(p.IsTurboBurst());
    EXPECT_NEAR(Frame(p), 10.0f, 1e-2f);
    p.m_pTurboBurstClock->Stop();
    EXPECT_NEAR(Frame(p), 5.5f, 1e-2f);
}

TEST_F(SkatingTest, TheHardPushStaysInTheFieldUntilThePreThinkStep)
{
    tPerson p(SKATER);
    p.SetOrientationT1(0x4000);
    p.m_aDesiredDirection = 0x4000;
    p.m_fMaxSpeed = 8.0f;
    p.m_fDesiredSpeed = 8.0f;
    p.SetVelocity(bVector3(0.0f, 3.9f, 0.0f));
    p.m_eMoveState = MS_SKATING;
    p.ProcessMovementState();
    EXPECT_FLOAT_EQ(p.m_fAcceleration, 13.75f);
    // Above half speed now, he keeps pushing at what the field holds.
    const float s = p.Current().fSpeed;
    ASSERT_GE(s, 4.0f);
    p.ProcessMovementState();
    EXPECT_NEAR((p.Current().fSpeed - s) / kFrame, 13.75f, 1e-2f);
}

TEST_F(SkatingTest, BrakingToAStopIsHarderThanEasingToALowerSpeed)
{
    struct Case {
        float from, desired, decel, floor;
    };
    const Case cases[] = {
        {6.0f, 0.0f, 7.5f, 0.0f},
        {6.0f, 0.0005f, 7.5f, 0.0005f},  // within a millimetre a second of a stop
        {6.0f, 3.0f, 2.5f, 3.0f},
        {3.02f, 3.0f, 1.2f, 3.0f},       // never below the desired speed
        {5.0f, 5.0f, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        tPlayer& p = *skaters[0][0];
        Start(p, c.from, c.desired, 8.0f);
        const float a = Frame(p);
        EXPECT_NEAR(a, -c.decel, 1e-2f) << c.from << " to " << c.desired;
        EXPECT_GE(p.Current().fSpeed, c.floor - 1e-6f);
    }
    // The desired speed is cut to the top speed.
    tPlayer& p = *skaters[0][0];
    Start(p, 5.0f, 12.0f, 8.0f);
    Frame(p);
    EXPECT_EQ(p.m_fDesiredSpeed, 8.0f);
}

TEST_F(SkatingTest, TheDirectionOfTravelNeverTurnsByLessThanTenUnitsAStep)
{
    struct Case {
        int error;      // desired minus actual at the start
        int finalError; // after one frame of 16 one-millisecond steps
    };
    const Case cases[] = {
        {10, 0},     // closed in one step, and the loop stops
        {5, 5},      // overshoots to -5 and swings about for the rest of the frame
        {-5, -5},
        {0, 0},
        {30000, 30000 - 16 * 115},  // far off: at most 115 units a step
        {400, 400 - 16 * 10},       // a small share of the error, at least 10
    };
    rosters[0][0].speed[0] = 100;  // the best skaters turn by at most 115 units a step
    for (const Case& c : cases) {
        tPlayer& p = *skaters[0][0];
        const unsigned short target = 0x4000;
        p.SetOrientationT1(static_cast<unsigned short>(target - c.error));
        p.m_fMaxSpeed = 8.0f;
        p.m_fDesiredSpeed = 5.0f;
        p.SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        p.m_aActualDirection = static_cast<unsigned short>(target - c.error);
        p.SetVelocity(bVector3(5.0f * bCos(p.m_aActualDirection), 5.0f * bSin(p.m_aActualDirection), 0.0f));
        p.m_aActualDirection = static_cast<unsigned short>(target - c.error);
        p.m_aDesiredDirection = target;
        Frame(p, false);
        const int left = static_cast<int16_t>(static_cast<unsigned short>(target - p.m_aActualDirection));
        EXPECT_LE(std::abs(left - c.finalError), 2) << c.error;
    }
}

}  // namespace
