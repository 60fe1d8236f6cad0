// The goalie on his posts and across a pass lane, skating out of his crease,
// and the small machines of the pass, the whistle and the puck he guards.
#include <gtest/gtest.h>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/smachine.h"
#include "tests/Global/ai/goalie_machine_fixture.h"

namespace {

using namespace aitest;

using GoaliePost = GoalieMachineTest;

// One direct call to `smGuardCorner` per case, with no frames run, so what is checked is the
// decision itself. Staying on the post, stepping to the other one and shuffling all come out as
// `m_nStateVariable`: 0 and 1 are the posts, 2 the shuffle from glove to blocker, 3 the shuffle
// back.
TEST_F(GoaliePost, OnAPostHeMovesAcrossOnlyBeyondTheDeadBandAndShufflesWhenFarFromBoth)
{
    struct Case {
        bool away;
        int state;      // the post he is on
        float x, y;     // where he stands
        float desiredX;
        int after;
    };
    // From x -0.85 a point at 0.15 is 1.0 m off, so he goes straight to state 1; at 0.5 it is 1.35
    // m off and he shuffles in state 2. At 0.6 the point 1.9 is 1.3 m off, yet the blocker post is
    // just 0.28 m away, so he steps onto it. Points at 0.05 leave him where he is, which puts the
    // edge of the dead band between 0.05 and 0.15. The away rows mirror the signs of x.
    const Case cases[] = {
        // Home side: the glove post at x -0.879, the blocker post at +0.879.
        {false, 0, -0.85f, -23.0f, 0.05f, 0},
        {false, 0, -0.85f, -23.0f, -0.5f, 0},
        {false, 0, -0.85f, -23.0f, 0.15f, 1},  // the point within 1.14 m of him
        {false, 0, -0.85f, -23.0f, 0.5f, 2},
        {false, 0, -0.85f, -23.9f, 0.5f, 1},   // behind his goal line
        {false, 0, 0.6f, -23.0f, 1.9f, 1},     // within 0.35 m of the other post
        {false, 1, 0.85f, -23.0f, -0.05f, 1},
        {false, 1, 0.85f, -23.0f, -0.15f, 0},
        {false, 1, 0.85f, -23.0f, -0.5f, 3},
        // Away side, facing down the ice: his glove post is at +0.879.
        {true, 0, 0.85f, 23.0f, -0.05f, 0},
        {true, 0, 0.85f, 23.0f, -0.5f, 2},
        {true, 0, 0.85f, 23.0f, 0.5f, 0},
        {true, 1, -0.85f, 23.0f, 0.5f, 3},
    };
    for (const Case& c : cases) {
        const int idle = c.state == 0 ? ANM_POST_GLOVE_IDLE : ANM_POST_BLOCKER_IDLE;
        Goalie(SM_GUARD_CORNER, c.state, idle, c.x, c.y, c.away);
        // The point shares his y, so its distance from him is the difference in x alone.
        goalie->m_vDesiredXY = bVector2(c.desiredX, c.y);
        // The callback, the update flag and the speed are set to the opposite of what the machine
        // should leave, so the checks below can't pass on values that were already there.
        goalie->fpAnimCleanupCallback = &tPerson::AfterGoaliePokeToPost;
        goalie->m_bUpdateDesiredXY = true;
        goalie->m_fDesiredSpeed = 0.0f;
        goalie->smGuardCorner();
        EXPECT_EQ(goalie->m_nStateVariable, c.after)
            << (c.away ? "away" : "home") << " post " << c.state << " at " << c.x << " desired " << c.desiredX;
        // State and animation have to agree through the lookup table; a state changed without
        // starting its animation fails here.
        EXPECT_EQ(Playing(), GuardCornerLookup[c.after].ani) << c.desiredX;
        // Even when he leaves, the queue still names the post he started from: 0 to 2 leaves the
        // glove idle and state 0 queued. The shuffle state puts the far post in its place when it
        // is next run, as the next test shows.
        EXPECT_EQ(goalie->m_eNextAnim, idle);
        EXPECT_EQ(goalie->m_nNextStateVariable, c.state);
        EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_SkateForward);
        EXPECT_FALSE(goalie->m_bUpdateDesiredXY);
        EXPECT_EQ(goalie->m_fDesiredSpeed, goalie->m_fMaxSpeed);
        // The callback is checked just for rows that end on a post; for the shuffles, 2 and 3, it
        // is left open.
        if (c.after <= 1) {
            EXPECT_EQ(goalie->fpAnimCleanupCallback, nullptr);
        }
    }
}

// First one call to see what gets queued, then real frames to see that the queue is taken up when
// the shuffle's animation ends.
TEST_F(GoaliePost, WithNobodyOnThePuckHeShufflesToTheOtherPostFacingUpIce)
{
    struct Case {
        bool away;
        int state;
        int idle, after;
    };
    // State 2 ends on post 1 and state 3 on post 0. The away row expects the same as the home one,
    // because the states follow his own glove and blocker sides and not the rink's x.
    const Case cases[] = {
        {false, 2, ANM_POST_BLOCKER_IDLE, 1},
        {false, 3, ANM_POST_GLOVE_IDLE, 0},
        {true, 2, ANM_POST_BLOCKER_IDLE, 1},
    };
    for (const Case& c : cases) {
        Goalie(SM_GUARD_CORNER, c.state, GuardCornerLookup[c.state].ani, 0.0f, c.away ? 23.0f : -23.0f, c.away);
        // 0x1000 is a sixteenth of a turn, 22.5 degrees, so the heading check passes only if the
        // call squares him up again.
        goalie->m_aDesiredBodyDirection = c.away ? kDownIce + 0x1000 : kUpIce - 0x1000;
        goalie->smGuardCorner();
        EXPECT_EQ(goalie->m_aDesiredBodyDirection, c.away ? kDownIce : kUpIce);
        EXPECT_EQ(goalie->m_eNextAnim, c.idle);
        EXPECT_EQ(goalie->m_nNextStateVariable, c.after);
        EXPECT_EQ(goalie->fpAnimCleanupCallback, &tPerson::AfterGoaliePostToPost);
        // The helper returns the count of frames run, or -1 if nothing changed, so greater than 0
        // means the change came within 120 frames. It also stops on a change of machine, which is
        // why the state is checked separately.
        ASSERT_GT(RunUntilStateChanges(120), 0) << c.state;
        EXPECT_EQ(goalie->m_nStateVariable, c.after);
        EXPECT_EQ(Playing(), c.idle);
    }
}

// The same state 2 as in the previous test, with the puck now owned by an opponent. That alone
// must keep him from squaring up and from queuing the far post.
TEST_F(GoaliePost, WithACarrierTheShuffleWaitsOnThePostToPostSave)
{
    Goalie(SM_GUARD_CORNER, 2, ANM_POST_GLOVE_TO_BLOCKER, 0.0f, -23.0f);
    tSkater* carrier = scene->skaters[1][0];
    const bVector4& at = carrier->Current().a.v4Position;
    scene->puck->Teleport(bVector3(at.x, at.y + 0.5f, 0.02f));
    // A failed pickup would leave the puck without a carrier and turn this into the previous test,
    // so the test stops here.
    ASSERT_TRUE(carrier->PickupPuck(scene->puck, false));
    goalie->m_aDesiredBodyDirection = kUpIce - 0x1000;
    goalie->smGuardCorner();
    // No save started: the shuffle plays on with nothing queued after it.
    EXPECT_EQ(goalie->m_nStateVariable, 2);
    EXPECT_EQ(Playing(), ANM_POST_GLOVE_TO_BLOCKER);
    EXPECT_EQ(goalie->m_eNextAnim, 0);
    EXPECT_EQ(goalie->fpAnimCleanupCallback, nullptr);
    // Still 0x3000 as set above; without a carrier the same call turns it to 0x4000.
    EXPECT_EQ(goalie->m_aDesiredBodyDirection, kUpIce - 0x1000);
}

TEST_F(GoaliePost, UpOffTheIceHeTakesThePostOnTheSideOfHisPoint)
{
    struct Case {
        int state;
        float desiredX;
        bool finished;
        int after;
    };
    // The last row is the control: its point calls for the blocker post, but the animation hasn't
    // played out, so he stays in 5. A point at 0.05 still gives the glove post, so being barely
    // past the middle isn't enough for the blocker side.
    const Case cases[] = {
        {4, 0.5f, true, 1}, {4, 0.05f, true, 0}, {5, -0.5f, true, 0}, {5, 0.5f, false, 5},
    };
    for (const Case& c : cases) {
        Goalie(SM_GUARD_CORNER, c.state, GuardCornerLookup[c.state].ani, 0.0f, -23.0f);
        goalie->m_vDesiredXY = bVector2(c.desiredX, -23.0f);
        if (c.finished)
            PlayedOut();
        goalie->smGuardCorner();
        EXPECT_EQ(goalie->m_nStateVariable, c.after) << c.state << " " << c.desiredX;
        EXPECT_EQ(Playing(), GuardCornerLookup[c.after].ani);
    }
}

TEST_F(GoaliePost, APostStateOutsideTheLookupIsTheGlovePost)
{
    // He starts in the blocker idle, so finding the glove idle afterwards proves that the fallback
    // started an animation as well as resetting the state.
    for (int state : {6, 7, 8, 30, -1}) {
        Goalie(SM_GUARD_CORNER, state, ANM_POST_BLOCKER_IDLE, -0.85f, -23.0f);
        // His point is where he stands, on the glove side. A point well across would move him on
        // from state 0 and hide the fallback.
        goalie->m_vDesiredXY = bVector2(-0.85f, -23.0f);
        goalie->smGuardCorner();
        EXPECT_EQ(goalie->m_nStateVariable, 0) << state;
        EXPECT_EQ(Playing(), ANM_POST_GLOVE_IDLE) << state;
    }
}

// Across a pass lane. Until he reads passes he never stays down: the point
// he gets up towards is where the test puts it, with the puck out on that
// side as well, where he would set himself for it.
class GoalieBlockPass : public GoalieMachineTest {
protected:
    // He stands at x 0, so `desiredX` is also how far the point lies to his side. The puck goes
    // twenty times as far out: 0.5 puts it at x 10, and 0 leaves it straight ahead.
    void Lane(int state, int anim, float desiredX)
    {
        Goalie(SM_BLOCKPASS, state, anim, 0.0f, -23.0f);
        goalie->m_vDesiredXY = bVector2(desiredX, -23.0f);
        scene->puck->Teleport(bVector3(desiredX * 20.0f, -12.0f, 0.02f));
    }
};

TEST_F(GoalieBlockPass, DownHeGetsUpOnTheSideHeIsOnOnceTheLaneIsGone)
{
    struct Case {
        int state;
        int after;
    };
    // States 1 and 4 are the two sides held down, and one call takes each to its own way up, 2 or
    // 5.
    for (const Case& c : {Case{1, 2}, Case{4, 5}}) {
        Lane(c.state, BlockPassLookup[c.state].ani, 0.0f);
        goalie->fpAnimCleanupCallback = &tPerson::AfterGoaliePostToPost;
        goalie->m_bUpdateDesiredXY = true;
        goalie->smBlockPass();
        EXPECT_EQ(goalie->m_nStateVariable, c.after);
        EXPECT_EQ(Playing(), BlockPassLookup[c.after].ani);
        EXPECT_EQ(goalie->fpAnimCleanupCallback, nullptr);
        EXPECT_FALSE(goalie->m_bUpdateDesiredXY);
        EXPECT_EQ(goalie->m_fDesiredSpeed, goalie->m_fMaxSpeed);
    }
}

TEST_F(GoalieBlockPass, GettingUpHeSlidesAcrossWhenHisPointIsOverTheMiddleElseHugsThePost)
{
    struct Case {
        int state;
        float desiredX;
        bool finished;
        int after;
        bool guardsCorner;
    };
    // Getting up in 2, a point at 0.5 is across the middle and starts slide 6; 5 mirrors this with
    // -0.5 and slide 7. With the point not across, he keeps getting up until the animation is
    // finished, and then guards the corner.
    const Case cases[] = {
        {2, 0.5f, false, 6, false}, {2, 0.0f, false, 2, false}, {2, 0.0f, true, 2, true},
        {5, -0.5f, false, 7, false}, {5, 0.5f, true, 5, true},
    };
    for (const Case& c : cases) {
        Lane(c.state, BlockPassLookup[c.state].ani, c.desiredX);
        goalie->m_aDesiredBodyDirection = kUpIce + 0x800;
        if (c.finished)
            PlayedOut();
        goalie->smBlockPass();
        EXPECT_EQ(goalie->m_aDesiredBodyDirection, kUpIce) << c.state;
        EXPECT_EQ(goalie->m_nStateVariable, c.after) << c.state << " " << c.desiredX;
        // The fixture's `InitiateGuardCorner` just counts its calls and changes no state, so the
        // rows that guard the corner still expect the state they began in.
        EXPECT_EQ(goalie->guardCorners, c.guardsCorner ? 1 : 0) << c.state << " " << c.desiredX;
        if (!c.guardsCorner) {
            EXPECT_EQ(Playing(), BlockPassLookup[c.after].ani);
        }
    }
}

TEST_F(GoalieBlockPass, TheSlideIntoTheButterflyIsCutShortAndLeavesHimThere)
{
    struct Case {
        int state;
        float t, after;
    };
    // The cut comes at a different point for each side: between 0.5 and 0.65 of the animation for
    // 6, between 0.3 and 0.4 for 7. Before it the time is left alone; past it the time jumps to
    // 0.98, so the queued butterfly follows almost at once.
    const Case cases[] = {
        {6, 0.5f, 0.5f}, {6, 0.65f, 0.98f}, {7, 0.3f, 0.3f}, {7, 0.4f, 0.98f},
    };
    for (const Case& c : cases) {
        Lane(c.state, BlockPassLookup[c.state].ani, c.state == 6 ? 0.5f : -0.5f);
        goalie->pAnimations[0]->fTvalue = c.t;
        goalie->smBlockPass();
        EXPECT_FLOAT_EQ(goalie->pAnimations[0]->fTvalue, c.after) << c.state << " at " << c.t;
        EXPECT_EQ(goalie->m_eNextAnim, ANM_BUT_IDLE);
        EXPECT_EQ(goalie->m_nNextStateVariable, 0);
        EXPECT_EQ(goalie->fpAnimCleanupCallback, &tPerson::AfterGoaliePokeToPost);
    }
    // Through real frames the slide ends down in the butterfly.
    Lane(6, ANM_BLOCKPASS_GLOVE_TO_BUT, 0.5f);
    // The limit of 120 frames turns a slide that never ends into a failed check below instead of
    // an endless loop.
    for (int i = 0; i < 120 && goalie->m_eCurrentStateMachine == SM_BLOCKPASS; ++i)
        scene->Frame();
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_BUTTERFLY_MOVEMENT);
    EXPECT_EQ(goalie->m_nStateVariable, 0);
    EXPECT_EQ(Playing(), ANM_BUT_IDLE);
}

TEST_F(GoalieBlockPass, GoingDownHeSettlesOnTheSideOfHisPoint)
{
    struct Case {
        int state;
        float desiredX;
        bool finished;
        int after;
    };
    // The point decides the side, whichever state he went down in: 0 with 0.5 settles in 4, and 3
    // with -0.5 settles in 1. A point at 0 counts as side 1. The last row isn't finished, so it
    // stays in 0.
    const Case cases[] = {
        {0, 0.5f, true, 4}, {0, 0.0f, true, 1}, {3, 0.5f, true, 4}, {3, -0.5f, true, 1},
        {8, 0.5f, true, 4}, {9, 0.0f, true, 1}, {0, 0.5f, false, 0},
    };
    for (const Case& c : cases) {
        Lane(c.state, BlockPassLookup[c.state].ani, c.desiredX);
        if (c.finished)
            PlayedOut();
        goalie->smBlockPass();
        // Down on that side he sees the lane gone and gets up at once.
        const int expected = c.after == 1 ? 2 : c.after == 4 ? 5 : c.after;
        EXPECT_EQ(goalie->m_nStateVariable, c.finished ? c.after : expected) << c.state << " " << c.desiredX;
    }
}

TEST_F(GoalieBlockPass, AStateOutsideTheLookupStartsTheBlockOver)
{
    struct Case {
        int state, after;
    };
    for (const Case& c : {Case{10, 0}, Case{11, 0}, Case{-2, 0}, Case{12, 2}, Case{40, 2}}) {
        // The animation is named outright because these states can't be used to index the lookup
        // table.
        Lane(c.state, ANM_BLOCKPASS_GLOVE_IDLE, 0.0f);
        goalie->smBlockPass();
        // 12 and on are the glove side held down, and with no lane he gets up.
        EXPECT_EQ(goalie->m_nStateVariable, c.after) << c.state;
        EXPECT_EQ(Playing(), BlockPassLookup[c.after].ani) << c.state;
    }
}

// ------------------------------------------------------ skating

TEST_F(GoaliePost, SkatingHeStandsSkatesOrBacksUpByTheDesiredSpeedAndHisDecision)
{
    struct Case {
        const char* what;
        bool puck, backwards, check;
        float speed, puckDistance;
        int state, anim;
    };
    // Speed 1 stands and speed 3 skates, so the switch lies between them. With the check action
    // set, the stick goes down for a puck 1.5 m away but not for one at 2.5 m.
    const Case cases[] = {
        {"standing", false, false, false, 1.0f, 5.0f, 0, ANM_RDY_IDLE},
        {"skating", false, false, false, 3.0f, 5.0f, 1, ANM_GSKATE_FORWARD},
        {"backing up", false, true, false, 3.0f, 5.0f, 5, ANM_GSKATE_BACKWARD},
        {"standing with the puck", true, false, false, 1.0f, 0.0f, 0, ANM_GPUCK_HANDLE},
        {"skating with the puck", true, false, false, 3.0f, 0.0f, 1, ANM_GSKATE_FORWARD_W_PUCK},
        {"checking, the puck near", false, false, true, 3.0f, 1.5f, 1, ANM_GSKATE_STICK_DOWN},
        {"checking, the puck far", false, false, true, 3.0f, 2.5f, 1, ANM_GSKATE_FORWARD},
    };
    // Both machines must give the same results: direction comes from `ShouldSkateBackwards`, which
    // the fixture answers with `wantBackwards`, and not from which machine is running.
    for (tStateMachine machine : {SM_FORWARDSKATING, SM_BACKWARDSKATING}) {
        for (const Case& c : cases) {
            Goalie(machine, 0, ANM_STAND, 0.0f, -15.0f);
            goalie->wantBackwards = c.backwards;
            goalie->m_fDesiredSpeed = c.speed;
            goalie->m_eCurrentSmackAction = c.check ? actCHECK : -1;
            // These flags, and the backwards flag below, start out wrong for the forward rows, so
            // the machine has to write them itself.
            goalie->m_bAllowBodyRotation = goalie->m_bUpdateDesiredXY = false;
            goalie->m_bBackwards = 1;
            scene->puck->Teleport(bVector3(c.puckDistance, -15.0f, 0.02f));
            if (c.puck) {
                ASSERT_TRUE(goalie->PickupPuck(scene->puck, false));
                // Hidden on purpose, so that the check for 1 below shows the machine making a
                // carried puck visible again.
                scene->puck->bVisible = 0;
            }
            goalie->CallStateMachine();
            EXPECT_EQ(goalie->m_nStateVariable, c.state) << c.what;
            EXPECT_EQ(Playing(), c.anim) << c.what;
            EXPECT_EQ(goalie->m_bBackwards, c.backwards ? 1 : 0) << c.what;
            EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_SkateForward);
            EXPECT_TRUE(goalie->m_bAllowBodyRotation && goalie->m_bUpdateDesiredXY);
            if (c.puck) {
                EXPECT_EQ(scene->puck->bVisible, 1) << c.what;
                // The puck is let go so that its ownership doesn't outlast the case; the next one
                // puts a new goalie in the scene.
                scene->puck->ClearOwner(RT_NONE);
            }
        }
    }
}

TEST_F(GoaliePost, SkatingStatesFourAndFiveEndInTheStandingStateAndOthersStartNothing)
{
    struct Case {
        int state;
        bool puck;
        int next;
        bool backwards;
    };
    // State 4 clears the backwards flag and 5 sets it. Both leave the current animation playing
    // and queue the standing one with state 0, which is the puck-handling stance if he carries it.
    const Case cases[] = {
        {4, false, ANM_RDY_IDLE, false}, {5, false, ANM_RDY_IDLE, true}, {4, true, ANM_GPUCK_HANDLE, false},
    };
    for (const Case& c : cases) {
        Goalie(SM_FORWARDSKATING, c.state, ANM_GSKATE_BACKWARD, 0.0f, -15.0f);
        if (c.puck) {
            scene->puck->Teleport(bVector3(0.0f, -14.5f, 0.02f));
            ASSERT_TRUE(goalie->PickupPuck(scene->puck, false));
        }
        goalie->smForwardSkate();
        EXPECT_EQ(goalie->m_eNextAnim, c.next) << c.state;
        EXPECT_EQ(goalie->m_nNextStateVariable, 0);
        EXPECT_EQ(goalie->m_bBackwards, c.backwards ? 1 : 0);
        EXPECT_EQ(Playing(), ANM_GSKATE_BACKWARD);
        if (c.puck)
            scene->puck->ClearOwner(RT_NONE);
    }
    for (int state : {6, 7, -1}) {
        Goalie(SM_FORWARDSKATING, state, ANM_GSKATE_TURN_LEFT, 0.0f, -15.0f);
        // Fast enough to start skating from state 0, where 3 already does, so an unchanged
        // animation shows that these states ignore the speed.
        goalie->m_fDesiredSpeed = 4.0f;
        goalie->smForwardSkate();
        EXPECT_EQ(goalie->m_nStateVariable, state);
        EXPECT_EQ(Playing(), ANM_GSKATE_TURN_LEFT) << state;
        EXPECT_EQ(goalie->m_eNextAnim, 0);
    }
}

// ------------------------------------------------------ the small machines

TEST_F(GoaliePost, APassEndsInHisStance)
{
    struct Case {
        const void* glue;
        int state;
        bool queues;
    };
    // States 0 to 3 queue the stance whatever the glue pointer is: the start of a table, an entry
    // inside one, or null. States 4 and -1 queue nothing even with a valid pointer, so the state
    // alone decides.
    const Case cases[] = {
        {GoalieReadyPassAnims, 0, true},  {GoalieSmotherPassAnims, 2, true}, {nullptr, 3, true},
        {&GoalieReadyPassAnims[1], 1, true}, {GoalieReadyPassAnims, 4, false}, {GoalieReadyPassAnims, -1, false},
    };
    for (const Case& c : cases) {
        Goalie(SM_PASSING, c.state, ANM_GPASS_MIDDLE);
        goalie->m_pGlue = c.glue;
        goalie->smPassing();
        // 0 and -1 are the values `Goalie` sets, so they mean that the machine left the queue
        // untouched.
        EXPECT_EQ(goalie->m_eNextAnim, c.queues ? ANM_RDY_IDLE : 0) << c.state;
        EXPECT_EQ(goalie->m_nNextStateVariable, c.queues ? 3 : -1) << c.state;
        EXPECT_EQ(Playing(), ANM_GPASS_MIDDLE);
    }
}

TEST_F(GoaliePost, AfterTheWhistleHeRestsOnHisStick)
{
    struct Case {
        int state;
        int playing, next, nextState;
    };
    // The rows form a chain: 2 queues the transition with state 1, 1 queues the resting idle with
    // state 0, and 0 plays that idle at once with nothing after it. State 5 joins the chain where
    // 2 does, and 6 where 1 does.
    const Case cases[] = {
        {0, ANM_PAS_IDLE, 0, -1},
        {1, ANM_RDY_IDLE, ANM_PAS_IDLE, 0},
        {2, ANM_RDY_IDLE, ANM_RDY_TO_PAS, 1},
        {5, ANM_RDY_IDLE, ANM_RDY_TO_PAS, 1},
        {6, ANM_RDY_IDLE, ANM_PAS_IDLE, 0},
    };
    for (const Case& c : cases) {
        Goalie(SM_POSTWHISTLE, c.state, ANM_RDY_IDLE);
        goalie->smPostWhistle();
        EXPECT_EQ(Playing(), c.playing) << c.state;
        EXPECT_EQ(goalie->m_eNextAnim, c.next) << c.state;
        EXPECT_EQ(goalie->m_nNextStateVariable, c.nextState) << c.state;
    }
}

TEST_F(GoaliePost, GuardingThePuckOrDekingHeGoesBackToHandlingIt)
{
    for (tStateMachine machine : {SM_GUARD_PUCK, SM_DEKE}) {
        Goalie(machine, 3, ANM_GDEKE_PROTECT_PUCK);
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_eNextAnim, ANM_GPUCK_HANDLE) << machine;
        // No state is queued along with the animation: -1 is what the fixture set, and the current
        // state 3 is kept too.
        EXPECT_EQ(goalie->m_nNextStateVariable, -1) << machine;
        EXPECT_EQ(goalie->m_nStateVariable, 3);
    }
}

}  // namespace
