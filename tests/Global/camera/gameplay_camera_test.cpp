/*
 * Checks how the gameplay camera picks its target, finds its place in the position tables and
 * turns both into a view. Some tests write the controller's public blocks and call a single step;
 * others run Think for whole frames. In those blocks p holds the current values, dp the desired
 * ones that p moves towards, and ss the speeds of that move. A new controller has a cut pending in
 * pblock, which makes the current values jump to the desired ones, so tests that set p by hand
 * clear the flag first. The puck and teams are reached through globals, which the fixture empties
 * and puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "psx2/dadi/inc/DadiCamera.h"

namespace {

// Starts each test with no puck and no teams. Tests point pPuck at a puck on their own stack, so
// TearDown has to restore the earlier pointer before another test reads it.
class GameplayCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPuck = pPuck;
        savedHome = pHome;
        savedAway = pAway;
        pPuck = nullptr;
        pHome = nullptr;
        pAway = nullptr;
        // Not saved like the pointers: the flag is set to 0 on both sides of a test, so no test
        // inherits a followed user from another.
        g_nCameraFollowUser = 0;
    }
    void TearDown() override
    {
        pPuck = savedPuck;
        pHome = savedHome;
        pAway = savedAway;
        g_nCameraFollowUser = 0;
    }
    tPuck* savedPuck = nullptr;
    tTeam* savedHome = nullptr;
    tTeam* savedAway = nullptr;
};

// Five equal segments cover the span between the dead zones. The position measured from one edge,
// divided by the segment length, gives the segment in its whole part and t in its fraction.
TEST_F(GameplayCamera, SplineSegmentsRunOneToFiveAcrossTheDeadZones)
{
    tGameplayCameraController camera(cs_ICE, 0);
    // The target can reach 11.658 m across and 27.432 m along the rink, so these odd values leave
    // round half-extents of 10 and 20 m.
    camera.fDeadZoneX = 1.658f;  // half-width 10 m: segments of 4 m
    camera.fDeadZoneY = 7.432f;  // half-length 20 m: segments of 8 m
    // With the cut still pending, the calculation would first copy the desired target over the one
    // each case writes.
    camera.pblock->bCutTransition = 0;
    struct Case {
        float x;
        int segment;
        float t;
    };
    // For x = 9 the distance from the edge is 19 m, and 19 / 4 = 4.75 gives segment 5, t = 0.75.
    // At x = 10 the quotient is 5, which is reported as the end of segment 5, not the start of a
    // sixth.
    const Case cases[] = {
        {-10.0f, 1, 0.0f},  // one edge: table entry 1
        {-11.5f, 1, 0.0f},  // beyond it, clamped
        {-8.0f, 1, 0.5f},
        {-6.0f, 2, 0.0f},
        {0.0f, 3, 0.5f},
        {9.0f, 5, 0.75f},
        {10.0f, 5, 1.0f},  // the other edge: table entry 6
        {11.0f, 5, 1.0f},
    };
    for (const Case& c : cases) {
        // The half-length is twice the half-width here, so doubling x for y lands in the same
        // segment at the same t, and one row serves both axes.
        camera.p.v3CameraTarget = bVector3(c.x, c.x * 2.0f, 0.0f);
        int segment = 0;
        // Neither starting value is an expected answer, so a calculation that left them unwritten
        // would fail.
        float t = -1.0f;
        camera.CalculateSplineParametersX(segment, t);
        EXPECT_EQ(segment, c.segment) << "x " << c.x;
        EXPECT_NEAR(t, c.t, 1e-5f) << "x " << c.x;
        camera.CalculateSplineParametersY(segment, t);
        EXPECT_EQ(segment, c.segment) << "y " << c.x * 2.0f;
        EXPECT_NEAR(t, c.t, 1e-5f) << "y " << c.x * 2.0f;
    }
}

// The current and desired targets lie at opposite ends of the rink, so the segment tells which of
// them was read.
TEST_F(GameplayCamera, ACutReadsTheTablesWhereTheCameraIsAboutToJump)
{
    tGameplayCameraController camera(cs_ICE, 0);
    camera.p.v3CameraTarget = bVector3(-11.0f, 0.0f, 0.0f);
    camera.dp.v3DesiredCameraTarget = bVector3(11.0f, 0.0f, 0.0f);
    int segment = 0;
    float t = 0.0f;
    camera.CalculateSplineParametersX(segment, t);  // the new controller's cut is pending
    EXPECT_EQ(segment, 5);
    // The current target itself has been moved, so later steps of the same frame work from the new
    // place too.
    EXPECT_FLOAT_EQ(camera.p.v3CameraTarget.x, 11.0f);
}

TEST_F(GameplayCamera, CatmullRomPassesThroughItsKnots)
{
    // Segment s runs from entry s to s + 1 and also reads the neighbours s - 1 and s + 2. Five
    // segments therefore need eight entries: segment 1 reads entry 0 and segment 5 reads entry 7.
    const float table[8] = {0.0f, 10.0f, 20.0f, 40.0f, 30.0f, 30.0f, 60.0f, 0.0f};
    for (int segment = 1; segment <= 5; ++segment) {
        EXPECT_FLOAT_EQ(tGameplayCameraController::CatmullRomInterpolate(0.0f, segment, table), table[segment]);
        EXPECT_FLOAT_EQ(tGameplayCameraController::CatmullRomInterpolate(1.0f, segment, table), table[segment + 1]);
    }
    // Midway the curve is the average of the two knots corrected by the
    // neighbours' pull: (-P0 + 9 P1 + 9 P2 - P3) / 16.
    EXPECT_FLOAT_EQ(tGameplayCameraController::CatmullRomInterpolate(0.5f, 2, table),
                    (-10.0f + 9.0f * 20.0f + 9.0f * 40.0f - 30.0f) / 16.0f);
    // On a straight line it stays on the line.
    const float line[8] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    EXPECT_FLOAT_EQ(tGameplayCameraController::CatmullRomInterpolate(0.25f, 3, line), 3.25f);
}

TEST_F(GameplayCamera, TheTargetByWhatIsOnTheIce)
{
    tGameplayCameraController camera(cs_ICE, 0);
    // A target away from the centre, so the zeros expected below have to be written by the call.
    camera.dp.v3DesiredCameraTarget = bVector3(5.0f, 5.0f, 1.0f);
    camera.GetDesiredTargetCoordinates();
    EXPECT_FLOAT_EQ(camera.dp.v3DesiredCameraTarget.x, 0.0f) << "no puck, nobody on a pad: centre ice";
    EXPECT_FLOAT_EQ(camera.dp.v3DesiredCameraTarget.y, 0.0f);

    tPuck puck;
    pPuck = &puck;
    struct Case {
        const char* name;
        bVector3 at;
        bVector3 expected;
    };
    // The puck's height is scaled by 0.3 before the cap: 1 m becomes 0.3 m, while 20 m would
    // become 6 m and is held at 5 m. Sideways and lengthways the target stops at the boards.
    const Case cases[] = {
        {"a loose puck 1 m up is aimed at 0.3 m", bVector3(2.0f, -3.0f, 1.0f), bVector3(2.0f, -3.0f, 0.3f)},
        {"the height is capped at 5 m", bVector3(0.0f, 0.0f, 20.0f), bVector3(0.0f, 0.0f, 5.0f)},
        {"beyond the side boards", bVector3(15.0f, 0.0f, 0.0f), bVector3(11.658f, 0.0f, 0.0f)},
        {"beyond the end boards", bVector3(0.0f, -40.0f, 0.0f), bVector3(0.0f, -27.432f, 0.0f)},
    };
    for (const Case& c : cases) {
        puck.Teleport(c.at);
        camera.GetDesiredTargetCoordinates();
        const bVector3& got = camera.dp.v3DesiredCameraTarget;
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(got.z, c.expected.z, 1e-4f) << c.name;
    }
    // A dead zone moves the limit inwards by its own size: 11.658 - 3 = 8.658 m across and 27.432
    // - 6 = 21.432 m along.
    camera.fDeadZoneX = 3.0f;
    camera.fDeadZoneY = 6.0f;
    puck.Teleport(bVector3(-15.0f, 40.0f, 0.0f));
    camera.GetDesiredTargetCoordinates();
    EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.x, -8.658f, 1e-4f) << "kept clear of the side boards";
    EXPECT_NEAR(camera.dp.v3DesiredCameraTarget.y, 21.432f, 1e-4f) << "and of the end boards";
}

// The mode is 0 with no puck or no team in control, 1 for the team whose direction is +1 and 2 for
// the one whose direction is -1.
TEST_F(GameplayCamera, PossessionFollowsTheSideInControl)
{
    tGameplayCameraController camera(cs_SIDE, 0);
    EXPECT_EQ(camera.CalculatePosessionMode(), 0) << "no puck";
    tPuck puck;
    pPuck = &puck;
    EXPECT_EQ(camera.CalculatePosessionMode(), 0);
    tTeam up;
    up.m_nDirection = 1;
    tTeam down;
    down.m_nDirection = -1;
    puck.m_pTeamInControl = &up;
    EXPECT_EQ(camera.CalculatePosessionMode(), 1);
    puck.m_pTeamInControl = &down;
    EXPECT_EQ(camera.CalculatePosessionMode(), 2);
    // The teams were declared after the puck and are destroyed before it, so the puck must not
    // keep a pointer to either of them.
    puck.m_pTeamInControl = nullptr;
}

TEST_F(GameplayCamera, TheSideCameraLooksAcrossTheRinkTheOthersAlongIt)
{
    struct Case {
        eCameraState state;
        int extra;
        bool across;
    };
    // For the skills competition the second argument decides: sets 3 and 5 look across the rink,
    // set 1 along it.
    const Case cases[] = {
        {cs_SIDE, 0, true},         {cs_ICE, 0, false},        {cs_OVERHEAD, 0, false},
        {cs_SKILLSCOMP, 3, true},   {cs_SKILLSCOMP, 5, true},  {cs_SKILLSCOMP, 1, false},
    };
    for (const Case& c : cases) {
        tGameplayCameraController camera(c.state, c.extra);
        // The first frame uses up the pending cut. The pitch is set after it, since a cut would
        // replace it with the table's value.
        camera.Think(1.0f / 60.0f);
        camera.p.fPitch = 57000.0f;  // looking down
        // Current and desired pitch are set alike, the cut is cleared and the seek speed is zero,
        // so neither a jump nor easing can change the pitch in the frame under test.
        camera.dp.fDesiredPitch = 57000.0f;
        camera.pblock->bCutTransition = 0;
        camera.ss.fPitchSeekSpeed = 0.0f;  // hold the pitch whatever the tables say
        camera.Think(1.0f / 60.0f);
        const bVector3& look = camera.v3CameraLookAtInWorldSpace;
        EXPECT_LT(look.z, 0.0f) << "state " << c.state;
        if (c.across) {
            // Looking across the rink leaves no component along its length, and looking along it
            // leaves none across. Only the zero component is checked, so either end or side may be
            // faced.
            EXPECT_FLOAT_EQ(look.y, 0.0f) << "state " << c.state << " set " << c.extra;
        } else {
            EXPECT_FLOAT_EQ(look.x, 0.0f) << "state " << c.state << " set " << c.extra;
        }
    }
}

TEST_F(GameplayCamera, AfterAGoalTheViewNarrowsToEightyFourPercent)
{
    tPuck puck;
    pPuck = &puck;
    // The twin without a focus goes through the same frames, so dividing by its field of view
    // cancels whatever the tables contribute and leaves the narrowing factor alone.
    tGameplayCameraController plain(cs_OVERHEAD, 0);
    tGameplayCameraController focused(cs_OVERHEAD, 0);
    focused.SetFocusOnNet(nullptr);
    float expected = 1.0f;
    // From 1 to 0.84 at 0.004 a frame takes 40 frames; the last ten show that the factor then
    // stays put.
    for (int frame = 1; frame <= 50; ++frame) {
        plain.Think(1.0f / 60.0f);
        focused.Think(1.0f / 60.0f);
        expected = std::max(expected - 0.004f, 0.84f);
        ASSERT_GT(plain.p.fFOV, 0.0f);
        EXPECT_NEAR(focused.p.fFOV / plain.p.fFOV, expected, 1e-4f) << "frame " << frame;
    }
    EXPECT_NEAR(focused.fFOVPercent, 0.84f, 1e-6f);
}

TEST_F(GameplayCamera, TheFirstFrameJumpsAndTheNextOnesEase)
{
    tPuck puck;
    pPuck = &puck;
    puck.Teleport(bVector3(0.0f, 0.0f, 0.0f));
    tGameplayCameraController camera(cs_OVERHEAD, 0);
    camera.Think(1.0f / 60.0f);
    EXPECT_NEAR(camera.p.v3CameraTarget.y, camera.dp.v3DesiredCameraTarget.y, 1e-5f) << "the first frame is a cut";
    const float before = camera.p.v3CameraTarget.y;
    puck.Teleport(bVector3(0.0f, 10.0f, 0.0f));
    camera.Think(1.0f / 60.0f);
    // Read after Think, which works the desired target out again from the puck's new place.
    const float desired = camera.dp.v3DesiredCameraTarget.y;
    // A gap of more than a metre keeps an eased step clearly apart from a jump.
    ASSERT_GT(desired, before + 1.0f);
    // The speed is the share of the remaining distance covered in a frame: at 0.1, a 10 m gap
    // closes by 1 m. At 0 the camera would stand still and at 1 it would jump, hence the two
    // bounds.
    const float speed = camera.ss.v3CameraTargetSeekSpeed.y;
    ASSERT_GT(speed, 0.0f);
    ASSERT_LT(speed, 1.0f);
    EXPECT_NEAR(camera.p.v3CameraTarget.y, before + speed * (desired - before), 1e-4f) << "then it eases";
    EXPECT_GT(tDrawablePuck::sfDistanceToCamera, 0.0f) << "the puck knows how far the camera is";
}

}  // namespace
