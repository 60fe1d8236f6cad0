// The goalie standing in his crease: which step, shuffle or stance he takes
// towards his desired point by its distance and bearing, the posts, the
// step clocks and his pad; what a step queues for its end and what it does
// while it plays; and the puck that sends him skating.
#include <gtest/gtest.h>

#include <string>

#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "tests/Global/ai/goalie_machine_fixture.h"

namespace {

using namespace aitest;

constexpr int kAhead = 0;
constexpr int kGlove = 0x4000;     // his left
constexpr int kBlocker = -0x4000;  // his right
constexpr int kBehind = 0x8000;

using GoalieCrease = GoalieMachineTest;

TEST_F(GoalieCrease, HeChoosesHisStepByDistanceAndBearing)
{
    struct Case {
        float d;
        int bearing;
        float sideToBest;  // m_fSideDist2BestSavePosition
        int state;
        int anim;
    };
    const Case cases[] = {
        // Within the tolerance he is there; within 0.15 m he shuffles.
        {0.03f, kBlocker, 1.0f, 0, ANM_RDY_IDLE},
        {0.039f, kGlove, 1.0f, 0, ANM_RDY_IDLE},
        {0.10f, kBlocker, 1.0f, 2, ANM_RDY_IDLE_BLOCKER_SIDE},
        {0.10f, kGlove, 1.0f, 3, ANM_RDY_IDLE_GLOVE_SIDE},
        {0.10f, kAhead, 1.0f, 1, ANM_RDY_IDLE_FORWARD},
        {0.10f, kBehind, 1.0f, 1, ANM_RDY_IDLE_FORWARD},
        // Side steps by size: near up to 0.88 m, medium to 1.2 m, far beyond.
        {0.50f, kBlocker, 0.5f, 8, ANM_RDY_IDLE_TO_BLOCKER_NEAR},
        {0.50f, kGlove, 0.5f, 9, ANM_RDY_IDLE_TO_GLOVE_NEAR},
        {1.00f, kBlocker, 1.0f, 10, ANM_RDY_IDLE_TO_BLOCKER_MED},
        {1.00f, kGlove, 1.0f, 11, ANM_RDY_IDLE_TO_GLOVE_MED},
        {1.30f, kBlocker, 1.3f, 14, ANM_RDY_IDLE_TO_BLOCKER_FAR},
        {1.30f, kGlove, 1.3f, 15, ANM_RDY_IDLE_TO_GLOVE_FAR},
        // Ahead: a little to the blocker side, or straight or to the glove side.
        {0.50f, -0x1000, 0.1f, 4, ANM_RDY_FORWARD_NEAR},
        {0.50f, 0x1000, 0.1f, 5, ANM_RDY_FORWARD_NEAR},
        {1.00f, -0x1000, 0.1f, 4, ANM_RDY_FORWARD_NEAR},
        {1.30f, 0x1000, 0.1f, 12, ANM_RDY_FORWARD_FAR},
        // Behind him.
        {0.50f, kBehind, 0.1f, 7, ANM_RDY_BACKWARD_NEAR},
        {1.30f, kBehind, 0.1f, 13, ANM_RDY_BACKWARD_FAR},
        // Inside 0.23 m no glove-side step, but a blocker-side one.
        {0.20f, kGlove, 0.2f, 7, ANM_RDY_BACKWARD_NEAR},
        {0.20f, kBlocker, 0.2f, 8, ANM_RDY_IDLE_TO_BLOCKER_NEAR},
        // Sideways close to his best position (within half the way and
        // 0.23 m): no side step.
        {0.50f, kBlocker, 0.2f, 7, ANM_RDY_BACKWARD_NEAR},
        {0.50f, kGlove, 0.2f, 7, ANM_RDY_BACKWARD_NEAR},
    };
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
        goalie->m_fSideDist2BestSavePosition = c.sideToBest;
        Desire(c.d, c.bearing);
        goalie->smCreaseMovement();
        const std::string what = std::to_string(c.d) + " m bearing " + std::to_string(c.bearing);
        EXPECT_EQ(goalie->m_nStateVariable, c.state) << what;
        EXPECT_EQ(Playing(), c.anim) << what;
        EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_CreaseMovement) << what;
        EXPECT_EQ(goalie->m_fDesiredSpeed, goalie->m_fMaxSpeed) << what;
        // A side step turns nothing; the state he was in loops meanwhile.
        const bool sideStep = c.state >= 8 && c.state != 12 && c.state != 13;
        EXPECT_EQ(goalie->m_bAllowBodyRotation, !sideStep) << what;
        EXPECT_EQ(goalie->m_eNextAnim, ANM_RDY_IDLE) << what;
        EXPECT_EQ(goalie->m_nNextStateVariable, 0) << what;
    }
}

TEST_F(GoalieCrease, AtAPostHeTakesNoStepFurtherThatWay)
{
    struct Case {
        int bearing;
        float blockerPost, glovePost;
        float d;
        int state;
    };
    const Case cases[] = {
        // The near steps count him at a post within 0.1 m of it.
        {kBlocker, 0.05f, 1.0f, 0.5f, 7},
        {kBlocker, 0.15f, 1.0f, 0.5f, 8},
        {kGlove, 1.0f, 0.05f, 0.5f, 7},
        {kGlove, 1.0f, 0.15f, 0.5f, 9},
        // The medium ones within 0.825 m, the far ones within 1.55 m.
        {kBlocker, 0.8f, 1.0f, 1.0f, 7},
        {kBlocker, 0.85f, 1.0f, 1.0f, 10},
        {kGlove, 1.0f, 1.5f, 1.3f, 13},
        {kGlove, 1.0f, 1.6f, 1.3f, 15},
    };
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
        goalie->m_fSideDist2BlockerPost = c.blockerPost;
        goalie->m_fSideDist2GlovePost = c.glovePost;
        goalie->m_fSideDist2BestSavePosition = c.d;
        Desire(c.d, c.bearing);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.state)
            << c.bearing << " posts " << c.blockerPost << "/" << c.glovePost << " d " << c.d;
    }
}

TEST_F(GoalieCrease, ASecondStepWithinAQuarterSecondIsAShuffleOrTheForwardStance)
{
    struct Case {
        int bearing;
        int first, second;
    };
    const Case cases[] = {
        {kBlocker, 8, 2},
        {kGlove, 9, 3},
        {-0x1000, 4, 1},
        {kBehind, 7, 1},
    };
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
        goalie->m_fSideDist2BestSavePosition = 0.5f;
        Desire(0.5f, c.bearing);
        goalie->smCreaseMovement();
        ASSERT_EQ(goalie->m_nStateVariable, c.first) << c.bearing;
        // Back in his stance 0.2 s later, the point no nearer.
        RunClocks(0.2f);
        goalie->m_nStateVariable = 0;
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.second) << c.bearing;
        // Once the clock has run out he steps again.
        RunClocks(0.1f);
        goalie->m_nStateVariable = 0;
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.first) << c.bearing;
    }
}

TEST_F(GoalieCrease, FarAndMediumStepsClearTheClocksThatWouldHoldThem)
{
    // A far step is taken however recently he stepped; a medium side step
    // however recently he side-stepped, but not a medium step ahead.
    struct Case {
        float d;
        int bearing;
        int state;
    };
    const Case cases[] = {
        {1.3f, kBlocker, 14},
        {1.3f, -0x1000, 12},
        {1.0f, kGlove, 11},
        {1.0f, -0x1000, 1},
    };
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
        goalie->m_fSideDist2BestSavePosition = 0.1f;
        for (tClock* clock : {goalie->m_pSideStepRepeatClock, goalie->m_pForwardStepRepeatClock}) {
            clock->Reset(0.0f, gGStepResetTime, 1.0f);
            clock->Start();
        }
        if (c.bearing == kBlocker || c.bearing == kGlove)
            goalie->m_fSideDist2BestSavePosition = c.d;
        Desire(c.d, c.bearing);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.state) << c.d << " " << c.bearing;
    }
}

TEST_F(GoalieCrease, AStepAheadSetsTheStepVelocityTowardsThePoint)
{
    Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
    goalie->m_fSideDist2BestSavePosition = 0.1f;
    goalie->m_vDesiredXY = bVector2(0.1f, -22.0f);
    goalie->smCreaseMovement();
    ASSERT_EQ(goalie->m_nStateVariable, 4);
    // A quarter second's worth across, a quarter of that up the ice.
    EXPECT_NEAR(goalie->m_v3ActionXY.x, 0.1f / 0.25f, 1e-4f);
    EXPECT_NEAR(goalie->m_v3ActionXY.y, 0.5f / 0.25f * 0.25f, 1e-4f);
    EXPECT_EQ(goalie->m_v3ActionXY.z, 0.0f);
}

TEST_F(GoalieCrease, HeStandsStillWhenHeShouldNotStep)
{
    struct Case {
        const char* what;
        unsigned short body, desiredBody;
        bool human, away;
    };
    const Case cases[] = {
        {"a pad drives him", kUpIce, kUpIce, true, false},
        {"his body is turned away from where he wants to face", kUpIce, kUpIce + 0x3100, false, false},
        {"he faces back at his net", kDownIce + 0x3F00, kDownIce + 0x3F00, false, false},
        {"he faces back at the net at +y", kUpIce - 0x3F00, kUpIce - 0x3F00, false, true},
    };
    for (const Case& c : cases) {
        const float y = c.away ? 22.5f : -22.5f;
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE, 0.0f, y, c.away);
        goalie->m_aCurrentBodyDirection = c.body;
        goalie->m_aDesiredBodyDirection = c.desiredBody;
        tController pad(0);
        if (c.human)
            goalie->m_pController = &pad;
        goalie->m_vDesiredXY = bVector2(0.6f, y);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, 1) << c.what;
        EXPECT_EQ(Playing(), ANM_RDY_IDLE_FORWARD) << c.what;
        goalie->m_pController = nullptr;
    }
    // Turned just within the limits he steps; facing down the ice is
    // facing out for the side defending the +y goal.
    Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
    goalie->m_aDesiredBodyDirection = kUpIce + 0x2F00;
    goalie->m_vDesiredXY = bVector2(0.6f, -22.5f);
    goalie->smCreaseMovement();
    EXPECT_NE(goalie->m_nStateVariable, 1);
    Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE, 0.0f, 22.5f, true);
    goalie->m_vDesiredXY = bVector2(0.6f, 22.5f);
    goalie->smCreaseMovement();
    EXPECT_NE(goalie->m_nStateVariable, 1);
}

TEST_F(GoalieCrease, AHumanGoalieLeavesHisPointToHisPad)
{
    Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
    tController pad(0);
    goalie->m_pController = &pad;
    goalie->m_bUpdateDesiredXY = false;
    goalie->m_vDesiredXY = bVector2(1.0f, -22.5f);
    goalie->smCreaseMovement();
    EXPECT_FALSE(goalie->m_bUpdateDesiredXY);
    EXPECT_EQ(goalie->m_nStateVariable, 1);
    goalie->m_pController = nullptr;
    goalie->smCreaseMovement();
    EXPECT_TRUE(goalie->m_bUpdateDesiredXY);
}

TEST_F(GoalieCrease, AStepQueuesTheStanceItEndsInAndHandsOverAtItsEnd)
{
    struct Case {
        int state;
        int next, nextState;
    };
    const Case cases[] = {
        {4, ANM_RDY_FORWARD_NEAR, 1},  {5, ANM_RDY_FORWARD_NEAR, 1},  {12, ANM_RDY_FORWARD_NEAR, 1},
        {6, ANM_RDY_BACKWARD_NEAR, 0}, {7, ANM_RDY_BACKWARD_NEAR, 0}, {13, ANM_RDY_BACKWARD_NEAR, 0},
        {8, ANM_RDY_IDLE_FORWARD, 1},  {9, ANM_RDY_IDLE_FORWARD, 1},  {10, ANM_RDY_IDLE_FORWARD, 1},
        {11, ANM_RDY_IDLE_FORWARD, 1}, {14, ANM_RDY_IDLE_FORWARD, 1}, {15, ANM_RDY_IDLE_FORWARD, 1},
    };
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, c.state, CreaseLookup[c.state].ani);
        goalie->m_vDesiredXY = bVector2(0.6f, -22.5f);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.state);
        EXPECT_EQ(goalie->m_eNextAnim, c.next) << c.state;
        EXPECT_EQ(goalie->m_nNextStateVariable, c.nextState) << c.state;
        // Played through real frames, the step ends in that state and
        // animation, and the stance then chooses again.
        const int frames = RunUntilStateChanges(120);
        ASSERT_GT(frames, 0) << c.state;
        EXPECT_EQ(goalie->m_nStateVariable, c.nextState) << c.state;
        EXPECT_EQ(Playing(), c.next) << c.state;
    }
}

TEST_F(GoalieCrease, MediumAndFarSideStepsHoldHisBodyInTheirMiddleFrames)
{
    struct Case {
        int state;
        float first, last;
    };
    const Case cases[] = {{10, 6.0f, 12.0f}, {11, 6.0f, 12.0f}, {14, 5.0f, 8.0f}, {15, 5.0f, 8.0f}};
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, c.state, CreaseLookup[c.state].ani);
        goalie->m_vDesiredXY = bVector2(1.0f, -22.5f);
        int held = 0, free = 0;
        for (int i = 0; i < 60 && goalie->m_nStateVariable == c.state; ++i) {
            scene->Frame();
            if (goalie->m_nStateVariable != c.state || Playing() != CreaseLookup[c.state].ani)
                break;
            const float f = Frame();
            const bool inside = f >= c.first && f <= c.last;
            // The flag set this frame is for the frame the machine saw.
            if (inside)
                held += !goalie->m_bAllowBodyRotation;
            else if (f > c.last + 1.0f)
                free += goalie->m_bAllowBodyRotation;
        }
        EXPECT_GT(held, 0) << c.state;
        EXPECT_GT(free, 0) << c.state;
    }
}

TEST_F(GoalieCrease, ANearSideStepIsCutShortForAPassAfterFrameTwoAndAHalf)
{
    struct Case {
        int state;
        float frame;
        bool pass;
        int after;
    };
    const Case cases[] = {
        {8, 3.0f, true, 2}, {9, 3.0f, true, 3}, {8, 2.0f, true, 8}, {9, 3.0f, false, 9}, {8, 6.0f, false, 8},
    };
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, c.state, CreaseLookup[c.state].ani);
        tPuck* puck = scene->puck;
        tSkater* receiver = scene->skaters[0][0];
        if (c.pass) {
            // A pass under way to a team-mate the puck is about to reach.
            const bVector4& at = receiver->Current().a.v4Position;
            puck->Teleport(bVector3(at.x, at.y + 0.3f, 0.02f));
            puck->m_pPassTarget = receiver;
            puck->m_eReleaseType = RT_PASS;
            puck->m_nCollidedSinceRelease = 0;
            puck->m_pPassClock->Reset(0.0f, 5.0f, 1.0f);
            puck->m_pPassClock->Start();
            ASSERT_TRUE(puck->IsPassInProgress());
        }
        tAnimation* slot = goalie->pAnimations[0];
        slot->fTvalue = c.frame / slot->pAASQActive->Interval.end;
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.after) << c.state << " at " << c.frame << " pass " << c.pass;
        EXPECT_EQ(Playing(), CreaseLookup[c.after].ani) << c.state;
    }
}

TEST_F(GoalieCrease, WithThePuckHeSkatesOutOfTheCrease)
{
    Goalie(SM_CREASE_MOVEMENT, 2, ANM_RDY_IDLE_BLOCKER_SIDE);
    goalie->m_pControllerContext = nullptr;
    const bVector4& at = goalie->Current().a.v4Position;
    scene->puck->Teleport(bVector3(at.x, at.y + 0.5f, 0.02f));
    ASSERT_TRUE(goalie->PickupPuck(scene->puck, false));
    goalie->smCreaseMovement();
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(goalie->m_nStateVariable, 0);
    EXPECT_EQ(goalie->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_SkateForward);
    EXPECT_EQ(Playing(), ANM_GPUCK_HANDLE);
}

TEST_F(GoalieCrease, AStateOutsideTheLookupStartsTheStanceOver)
{
    for (int state : {-1, -7, 17, 40}) {
        Goalie(SM_CREASE_MOVEMENT, state, ANM_RDY_IDLE_FORWARD);
        Desire(0.02f, kAhead);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, 0) << state;
        EXPECT_EQ(Playing(), ANM_RDY_IDLE) << state;
    }
}

TEST_F(GoalieCrease, ThroughRealFramesHeStepsToHisPointAndSettlesThere)
{
    // Half a metre to his blocker side: a step, shuffles as the clocks
    // allow, and the idle stance within the tolerance.
    Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
    goalie->m_fSideDist2BestSavePosition = 0.5f;
    goalie->m_vDesiredXY = bVector2(0.5f, -22.5f);
    bool stepped = false;
    for (int i = 0; i < 600 && !(goalie->m_nStateVariable == 0 && i > 30); ++i) {
        scene->Frame();
        stepped = stepped || goalie->m_nStateVariable == 8;
    }
    EXPECT_TRUE(stepped);
    EXPECT_EQ(goalie->m_nStateVariable, 0);
    EXPECT_EQ(Playing(), ANM_RDY_IDLE);
    const bVector4& at = goalie->Current().a.v4Position;
    EXPECT_LE(std::hypot(at.x - 0.5f, at.y + 22.5f), gGoalieCreaseTolerance);
}

TEST_F(GoalieCrease, GettingUpOffHisSeatInTheCreaseEndsSetOnceItIsOver)
{
    Goalie(SM_CREASE_MOVEMENT, 16, ANM_ASS_TO_RDY);
    Desire(0.02f, kAhead);
    goalie->pAnimations[0]->fTvalue = 0.5f;
    goalie->smCreaseMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 16);
    EXPECT_EQ(Playing(), ANM_ASS_TO_RDY);
    EXPECT_EQ(goalie->m_eNextAnim, ANM_RDY_IDLE);
    EXPECT_EQ(goalie->m_nNextStateVariable, 0);
    // It holds its last frame: no link hands him on, the machine does.
    PlayedOut();
    goalie->smCreaseMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 0);
    EXPECT_EQ(Playing(), ANM_RDY_IDLE);
}

TEST_F(GoalieCrease, HisCreaseAnimationsPlayAtTheLocomotionSpeed)
{
    const float saved = gGoalieAnimLocoSpeed;
    gGoalieAnimLocoSpeed = 0.8f;
    for (int bearing : {kAhead, kBlocker}) {
        // Standing on (the same animation goes on) or stepping off (a new one).
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
        goalie->pAnimations[0]->fTimeScale = 0.5f;
        goalie->m_fSideDist2BestSavePosition = 0.5f;
        Desire(bearing == kAhead ? 0.0f : 0.5f, bearing);
        goalie->smCreaseMovement();
        EXPECT_FLOAT_EQ(goalie->pAnimations[0]->fTimeScale, 0.8f) << bearing;
    }
    gGoalieAnimLocoSpeed = saved;
}

TEST_F(GoalieCrease, HuggingThePostHeTakesAMediumStepWhereHeWouldTakeAFarOne)
{
    // The puck he expects on the goal line's extension, off to his blocker
    // side, or well out in front of the net.
    struct Case {
        float puckX, puckY;
        bool guards;
        int state;
    };
    const Case cases[] = {{3.0f, -23.831f, true, 10}, {3.0f, -23.1f, true, 10}, {3.0f, -12.0f, false, 14}};
    for (const Case& c : cases) {
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE);
        scene->puck->Teleport(bVector3(c.puckX, c.puckY, 0.02f));
        goalie->m_v3FuturePuckPosition = bVector3(c.puckX, c.puckY, 0.02f);
        ASSERT_EQ(goalie->ShouldGuardCorner(true), c.guards) << c.puckY;
        goalie->m_fSideDist2BestSavePosition = 1.3f;
        Desire(1.3f, kBlocker);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.state) << c.puckY;
    }
}

TEST_F(GoalieCrease, HuggingThePostOutFromTheGoalLineHeStillStepsAlongIt)
{
    // At the blocker post sideways, but more than the step's reach out from
    // his goal line, he still steps that way while he means to hug the post;
    // on the goal line he does not.
    struct Case {
        float y;
        int state;
    };
    for (const Case& c : {Case{-22.5f, 8}, Case{-23.75f, 7}}) {
        Goalie(SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE, 0.0f, c.y);
        scene->puck->Teleport(bVector3(3.0f, -23.831f, 0.02f));
        goalie->m_v3FuturePuckPosition = bVector3(3.0f, -23.831f, 0.02f);
        ASSERT_TRUE(goalie->ShouldGuardCorner(true));
        goalie->m_fSideDist2BestSavePosition = 0.5f;
        goalie->m_fSideDist2BlockerPost = 0.05f;
        Desire(0.5f, kBlocker);
        goalie->smCreaseMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.state) << c.y;
    }
}

}  // namespace
