// The goalie's stances and facing: where he faces in his crease and during a
// save, the starts of the crease, the post, the pass block, the faceoff, the
// post-whistle skate and his return to play, and the main crease desire.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/smachine.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/ai/GoalieLogicFixture.h"
#include "bWare/inc/bMath.h"

namespace {

using namespace aitest;

// Angles are 16-bit, with 65536 units to a full turn, so 90 degrees is 16384 (0x4000) and 60
// degrees rounds to 10923. The mask wraps whatever falls outside one turn: -90 degrees comes out
// as 0xC000.
unsigned short Deg(float degrees)
{
    return static_cast<unsigned short>(std::lround(degrees * 65536.0 / 360.0) & 0xFFFF);
}

int Apart(unsigned short a, unsigned short b) { return AngleApart(a, b); }

// Adds one helper to the shared goalie fixture. It sets up position, desired point and expected
// puck, runs the facing code once and returns the direction it chose, so a test can vary one input
// at a time.
class GoalieStanceTest : public GoalieLogicFixture {
protected:
    // Where he faces with the expected puck at (px, py), standing and going
    // to (x, y).
    unsigned short FacingFor(tGoalie& g, float x, float y, float px, float py, bool clamp = true)
    {
        // He starts square to the ice in front of his own net, up or down depending on the
        // direction of his team, so the same helper serves both goalies.
        Put(g, x, y, g.m_pTeam->m_nDirection == 1 ? kUp : kDown);
        g.m_vDesiredXY = bVector2(x, y);
        g.m_v3FuturePuckPosition = bVector3(px, py, 0.0f);
        g.SetDesiredFacingDirection(clamp);
        return g.m_aDesiredBodyDirection;
    }
};

// ------------------------------------------------------ facing

TEST_F(GoalieStanceTest, InHisCreaseHeFacesThePuckWithin45DegreesOfUpTheIce)
{
    // Expected angles are worked out from the home goalie at (0, -22.8). For the second row the
    // puck is 7.5055 across and 13 ahead, 30 degrees off straight out, hence 60. In the third it
    // is 10 across and 1 ahead, about 84 degrees off, so the clamp stops him at 90 - 45 = 45.
    struct Case {
        const char* what;
        float px, py;        // the expected puck, seen from the home goal
        float expectDegrees;  // the home goalie's facing
    };
    const Case cases[] = {
        {"straight out", 0.0f, -10.0f, 90.0f},
        {"30 degrees off", 7.5055f, -9.8f, 60.0f},
        {"far to the side", 10.0f, -21.8f, 45.0f},
        {"the other side", -10.0f, -21.8f, 135.0f},
    };
    for (const Case& c : cases) {
        const unsigned short home = FacingFor(*goalie, 0.0f, -22.8f, c.px, c.py);
        // Two units of 65536 is about a hundredth of a degree, enough for rounding in the
        // arctangent but too little to hide a wrong clamp.
        EXPECT_LE(Apart(home, Deg(c.expectDegrees)), 2) << c.what;
        // The away goalie sees the same play mirrored through centre ice.
        const unsigned short away = FacingFor(*goalies[1], 0.0f, 22.8f, -c.px, -c.py);
        // Mirroring through centre ice negates both coordinates, which turns every direction by
        // half a turn: a home facing of 45 degrees becomes 225 for the away goalie.
        EXPECT_LE(Apart(away, Deg(c.expectDegrees + 180.0f)), 2) << c.what;
    }
    // Unclamped he faces it whatever the angle.
    EXPECT_LE(Apart(FacingFor(*goalie, 0.0f, -22.8f, 10.0f, -22.8f, false), 0), 2);
}

TEST_F(GoalieStanceTest, OnTheGoalLineInsideThePostsHeKeepsSquareOutsideHeTurnsFreely)
{
    // Deep in his net the band narrows to 0xF00 either side of up the ice;
    // beside the posts he faces the puck as he likes.
    EXPECT_EQ(FacingFor(*goalie, 0.5f, -23.6f, 10.0f, -23.6f), static_cast<unsigned short>(kUp - 0xF00));
    // The puck is level with him, a full 90 degrees off up the ice, so the result is exactly the
    // edge of the band: 0xF00 is 3840 units, about 21 degrees.
    EXPECT_EQ(FacingFor(*goalie, 0.5f, -23.6f, -10.0f, -23.6f), static_cast<unsigned short>(kUp + 0xF00));
    // At x = 1.5 he is outside the post, which stands 1.029 from the middle, so the clamp argument
    // is still true but he turns the whole way to angle 0.
    EXPECT_LE(Apart(FacingFor(*goalie, 1.5f, -23.6f, 10.0f, -23.6f), 0), 2);
    // Down in the butterfly there he faces straight out.
    goalie->NewStateMachine(SM_BUTTERFLY_MOVEMENT, 0);
    // Same spot and same puck as the first check; only the state machine differs, so the square
    // facing comes from the butterfly alone.
    EXPECT_EQ(FacingFor(*goalie, 0.5f, -23.6f, 10.0f, -23.6f), kUp);
    goalie->NewStateMachine(SM_CREASE_MOVEMENT, 0);
    // A step out of the net, the whole band again.
    EXPECT_EQ(FacingFor(*goalie, 0.5f, -23.3f, 10.0f, -23.3f), Deg(45.0f));
}

TEST_F(GoalieStanceTest, HoldingThePuckHeFacesUpTheIceAndAfterTheWhistleHeKeepsHisFacing)
{
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->PickupPuck(puck, false));
    // From here the expected puck lies only some 16 degrees above the side direction. Without the
    // puck in his hands he would turn to the 45-degree limit instead of staying square.
    EXPECT_EQ(FacingFor(*goalie, 0.0f, -22.8f, 10.0f, -20.0f), kUp);

    tGame::ePlaySubState = PSS_POST_WHISTLE;
    // An arbitrary facing that no rule would produce. The expected puck at centre ice is straight
    // out from him, so any recalculation would replace it and fail the check below.
    Put(*goalies[1], 0.0f, 22.8f, 0x1234);
    goalies[1]->m_v3FuturePuckPosition = bVector3(0.0f, 0.0f, 0.0f);
    goalies[1]->SetDesiredFacingDirection(true);
    EXPECT_EQ(goalies[1]->m_aDesiredBodyDirection, 0x1234);
    // The play sub-state is static and outlives this test's objects, so the test puts it back
    // itself.
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

// Two limits apply at once during a save, the 45-degree clamp and the lines to the posts, and the
// tighter one wins. The test picks positions where each in turn is the tighter.
TEST_F(GoalieStanceTest, DuringASaveHisBodyStaysBetweenTheLinesToThePosts)
{
    for (int side = 0; side < 2; ++side) {
        tGoalie& g = *goalies[side];
        const float d = side == 0 ? 1.0f : -1.0f;
        const float y = -23.0f * d;
        g.m_eCurrentAction = A_THROWSAVE;
        // Off centre away from a puck far to one side, the line to the far
        // post turns him less than the 45-degree clamp would.
        for (const float across : {-12.0f, 12.0f}) {
            // He stands 0.3 off centre on the side away from the puck. Multiplying by d mirrors
            // the whole layout for the away goalie.
            const float x = (across < 0.0f ? 0.3f : -0.3f) * d;
            const unsigned short facing = FacingFor(g, x, y, across * d, -22.9f * d);
            // The limit is a quarter turn from the line between him and a post. For the home
            // goalie at x = 0.3 the post at -1.029 lies 1.329 across and 0.831 behind, at about
            // 212 degrees; less 90 that gives 122, only 32 degrees off up the ice.
            const unsigned short a1 = static_cast<unsigned short>(bATan(-d * 1.029f - x, -23.831f * d - y) - 0x4000);
            const unsigned short a2 = static_cast<unsigned short>(bATan(d * 1.029f - x, -23.831f * d - y) + 0x4000);
            EXPECT_EQ(facing, across < 0.0f ? a1 : a2) << "side " << side << " puck at " << across;
            // Strictly less than 0x2000 (45 degrees) shows that the post line decided and not the
            // clamp.
            EXPECT_LT(Apart(facing, side == 0 ? kUp : kDown), 0x2000);
        }
        // Off centre towards it, the clamp is the tighter of the two.
        const unsigned short toward = FacingFor(g, 0.3f * d, y, 12.0f * d, -22.9f * d);
        // Here the near post is only 0.729 across and 0.831 behind, so its line would allow about
        // 49 degrees and the 45-degree clamp stops him first.
        EXPECT_EQ(toward, static_cast<unsigned short>((side == 0 ? kUp : kDown) - 0x2000));
        // Straight out he is inside both lines and stays square.
        EXPECT_LE(Apart(FacingFor(g, 0.3f * d, y, 0.3f * d, -10.0f * d), side == 0 ? kUp : kDown), 2);
        g.m_eCurrentAction = A_NONE;
    }
}

// ------------------------------------------------------ starting stances

TEST_F(GoalieStanceTest, TheCreaseStartsOnlyWithTheClockRunningOrWhenForced)
{
    ClockRuns(false);
    goalie->NewStateMachine(SM_GUARD_CORNER, 3);
    goalie->m_eCurrentDesire = D_GUARD_CORNER | D_GOALIE_LOGIC;
    goalie->m_bUpdateDesiredXY = false;
    // With the clock stopped and no force the start is refused: the corner stance and the update
    // flag stay as they were, and only the desire bits are trimmed.
    goalie->InitiateCreaseMovement(false);
    EXPECT_EQ(goalie->m_eCurrentDesire, D_GOALIE_LOGIC) << "only the movement desires go";
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_GUARD_CORNER);
    EXPECT_FALSE(goalie->m_bUpdateDesiredXY);

    for (bool force : {true, false}) {
        // The clock is stopped in the forced pass and runs in the unforced one, so each condition
        // is shown to be enough without the other.
        ClockRuns(!force);
        goalie->NewStateMachine(SM_GUARD_CORNER, 3);
        goalie->m_eCurrentDesire = D_GUARD_CORNER | D_GOALIE_LOGIC;
        goalie->m_bUpdateDesiredXY = false;
        goalie->InitiateCreaseMovement(force);
        // A start that goes through clears every desire, D_GOALIE_LOGIC included, unlike the
        // refused one above.
        EXPECT_EQ(goalie->m_eCurrentDesire, D_NONE);
        EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_CREASE_MOVEMENT);
        EXPECT_EQ(goalie->m_nStateVariable, 1);
        EXPECT_TRUE(goalie->m_bUpdateDesiredXY);
        EXPECT_EQ(goalie->m_pCurrentSaveInfo, nullptr);
    }
}

TEST_F(GoalieStanceTest, HeEntersThePostOrThePassBlockFromTheStanceHeWasIn)
{
    ClockRuns(true);
    struct Case {
        tStateMachine before;
        float puckX;  // seen from the home goal: negative is his glove side
        int guardState, blockState;
    };
    // In the first four rows the stance he was in decides the state. From the crease stance the
    // side of the puck decides: negative x gives 0 for both moves, positive x gives 1 or 3, and a
    // puck dead centre counts as positive.
    const Case cases[] = {
        {SM_ONGLOVESIDE_MOVEMENT, 1.0f, 5, 9},
        {SM_ONBLOCKERSIDE_MOVEMENT, -1.0f, 5, 9},
        {SM_BUTTERFLY_MOVEMENT, 1.0f, 5, 9},
        {SM_ONASS_MOVEMENT, 1.0f, 4, 8},
        {SM_CREASE_MOVEMENT, -3.0f, 0, 0},
        {SM_CREASE_MOVEMENT, 3.0f, 1, 3},
        {SM_CREASE_MOVEMENT, 0.0f, 1, 3},
    };
    for (int side = 0; side < 2; ++side) {
        tGoalie& g = *goalies[side];
        const float d = side == 0 ? 1.0f : -1.0f;
        for (const Case& c : cases) {
            for (bool block : {false, true}) {
                PuckAt(c.puckX * d, -20.0f * d);
                // Passing through SM_NONE gives each combination the same starting point instead
                // of whatever the previous one left behind.
                g.NewStateMachine(SM_NONE, 0);
                g.NewStateMachine(c.before, 0);
                // The desire and the update flag are set to what the move must change, so the
                // checks fail if it leaves either alone.
                g.m_eCurrentDesire = D_GET_PUCK;
                g.m_bUpdateDesiredXY = true;
                if (block)
                    g.InitiateBlockPass();
                else
                    g.InitiateGuardCorner();
                EXPECT_EQ(g.m_eCurrentStateMachine, block ? SM_BLOCKPASS : SM_GUARD_CORNER);
                EXPECT_EQ(g.m_nStateVariable, block ? c.blockState : c.guardState)
                    << "side " << side << " from " << c.before << " puck " << c.puckX << (block ? " block" : " post");
                EXPECT_EQ(g.m_eCurrentDesire, block ? D_BLOCKPASS : D_GUARD_CORNER);
                EXPECT_FALSE(g.m_bUpdateDesiredXY);
                if (block) {
                    EXPECT_EQ(g.m_eNextAnim, ANM_NONE);
                    EXPECT_EQ(g.m_nNextStateVariable, -1);
                }
            }
        }
    }
}

TEST_F(GoalieStanceTest, ThePostSideFollowsWhereAPassIsGoingNotThePuck)
{
    ClockRuns(true);
    // A loose pass across to the glove side: its reception point decides.
    PuckAt(3.0f, -20.0f);
    puck->m_eReleaseType = RT_PASS;
    puck->m_pPassTarget = skaters[1][1];
    skaters[1][1]->m_v2ActionXY = bVector2(-4.0f, -19.0f);
    goalie->InitiateGuardCorner();
    EXPECT_EQ(goalie->m_nStateVariable, 0);
    // A carrier passing to a mate on the blocker side.
    puck->m_pPassTarget = nullptr;
    puck->m_eReleaseType = RT_NONE;
    Put(*skaters[1][0], -3.0f, -19.0f, kDown);
    PuckAt(-3.0f, -19.4f);
    ASSERT_TRUE(skaters[1][0]->PickupPuck(puck, false));
    // Both positions of the puck are on the glove side, so a result of 1 can only come from the
    // mate at x = 4.
    puck->m_v2DampenedPosition = bVector2(-3.0f, -19.4f);
    Put(*skaters[1][1], 4.0f, -18.0f, kDown);
    skaters[1][0]->m_eCurrentAction = A_PASSING;
    skaters[1][0]->m_pPassTarget = skaters[1][1];
    // He is put back in the crease stance because the first half left him on the post, and the
    // stance he starts from affects the state he enters.
    goalie->NewStateMachine(SM_CREASE_MOVEMENT, 0);
    goalie->InitiateGuardCorner();
    EXPECT_EQ(goalie->m_nStateVariable, 1);
    skaters[1][0]->m_eCurrentAction = A_NONE;
    skaters[1][0]->m_pPassTarget = nullptr;
}

// The counterpart of the live case: the stance still changes and D_GET_PUCK still goes, but
// D_GUARD_CORNER is not added and the update flag stays set.
TEST_F(GoalieStanceTest, OutsideLivePlayHeTakesThePostWithoutWantingIt)
{
    ClockRuns(false);
    PuckAt(3.0f, -20.0f);
    goalie->m_eCurrentDesire = D_GET_PUCK | D_GOALIE_LOGIC;
    goalie->m_bUpdateDesiredXY = true;
    goalie->InitiateGuardCorner();
    EXPECT_EQ(goalie->m_eCurrentDesire, D_GOALIE_LOGIC);
    EXPECT_TRUE(goalie->m_bUpdateDesiredXY);
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_GUARD_CORNER);
}

TEST_F(GoalieStanceTest, WithoutAPuckThereIsNoPassToBlock)
{
    ClockRuns(true);
    delete puck;
    // Both pointers are cleared after the delete, so the code under test meets a null puck and not
    // a dangling one.
    puck = nullptr;
    pPuck = nullptr;
    goalie->m_eCurrentDesire = D_GET_PUCK | D_GOALIE_LOGIC;
    goalie->InitiateBlockPass();
    // The old movement desire is dropped even though no block starts, so he does not go on wanting
    // a puck that is gone.
    EXPECT_EQ(goalie->m_eCurrentDesire, D_GOALIE_LOGIC);
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_NONE);
    bVector2 u, w;
    EXPECT_FALSE(goalie->ShouldBlockPass(u, w));
    EXPECT_FALSE(goalie->ShouldGuardCorner(true));
}

TEST_F(GoalieStanceTest, AtAFaceoffHeIsPutInHisCreaseWhenFarFromIt)
{
    struct Case {
        float x, y;  // seen from the home goal
        bool warped;
    };
    // The first two rows bracket the distance at which he is moved without fixing its exact value.
    // The third, slightly behind his crease spot, shows that a small offset that way is left alone
    // too.
    const Case cases[] = {
        {3.0f, -15.0f, true},    // 7.8 m out
        {1.0f, -19.0f, false},   // 3.8 m out
        {0.0f, -23.5f, false},
        {0.0f, 0.0f, true},
    };
    for (int side = 0; side < 2; ++side) {
        tGoalie& g = *goalies[side];
        const float d = side == 0 ? 1.0f : -1.0f;
        for (const Case& c : cases) {
            Put(g, c.x * d, c.y * d, 0, 2.0f, 1.0f);
            // He arrives with an action, desires and a running machine, all of which the faceoff
            // must wipe whether or not it moves him.
            g.m_eCurrentAction = A_WAIT;
            g.m_eCurrentDesire = D_GOALIE_LOGIC | D_GET_PUCK;
            g.NewStateMachine(SM_CREASE_MOVEMENT, 3);
            g.WarpToFaceoff();
            const bVector4& at = g.Current().a.v4Position;
            if (c.warped) {
                EXPECT_FLOAT_EQ(at.x, 0.0f);
                EXPECT_NEAR(at.y, -22.831f * d, 1e-4f);
            } else {
                EXPECT_FLOAT_EQ(at.x, c.x * d);
                EXPECT_FLOAT_EQ(at.y, c.y * d);
            }
            // The desired point is his own position in both cases, so he has nowhere to skate to
            // when the faceoff starts.
            EXPECT_FLOAT_EQ(g.m_vDesiredXY.x, at.x);
            EXPECT_FLOAT_EQ(g.m_vDesiredXY.y, at.y);
            EXPECT_EQ(g.m_eCurrentDesire, D_FACEOFF);
            EXPECT_EQ(g.m_eCurrentAction, A_NONE);
            EXPECT_EQ(g.m_eCurrentStateMachine, SM_NONE);
            EXPECT_FLOAT_EQ(g.m_fDesiredSpeed, 0.0f);
            EXPECT_FLOAT_EQ(g.Current().b.v4Velocity.x, 0.0f);
            EXPECT_TRUE(g.m_bUpdateDesiredXY);
        }
    }
}

TEST_F(GoalieStanceTest, AfterTheWhistleHeSkatesOffUnlessAGoalIsBeingMarked)
{
    struct Case {
        int before, after;
    };
    // Movement desires are replaced while D_GOALIE_LOGIC survives. A celebration or a
    // disappointment blocks the change entirely, even leaving D_SAVE_PUCK in place, and a goalie
    // already skating off does not get D_RECOVER added.
    const Case cases[] = {
        {D_NONE, D_POSTWHISTLE_SKATE | D_RECOVER},
        {D_GUARD_CORNER | D_GOALIE_LOGIC, D_GOALIE_LOGIC | D_POSTWHISTLE_SKATE | D_RECOVER},
        {D_CELEBRATE_GOAL, D_CELEBRATE_GOAL},
        {D_DISAPPOINTMENT | D_SAVE_PUCK, D_DISAPPOINTMENT | D_SAVE_PUCK},
        {D_POSTWHISTLE_SKATE, D_POSTWHISTLE_SKATE},
    };
    for (const Case& c : cases) {
        goalie->m_eCurrentDesire = c.before;
        goalie->InitiatePostWhistleSkate();
        EXPECT_EQ(goalie->m_eCurrentDesire, c.after) << c.before;
    }
}

TEST_F(GoalieStanceTest, BackInPlayHeIsSeenAndTouchedAndStandsInHisCrease)
{
    goalie->Hide();
    // Everything the return must restore is first switched off, so none of the checks below can
    // pass by default.
    goalie->bCanCollideWithBoards = goalie->bCanCollideWithBipeds = goalie->bCanCollideWithPuck = 0;
    goalie->m_eCurrentAction = A_SKATE_TO_BENCH;
    goalie->m_eCurrentDesire = D_SKATING;
    goalie->m_bTurboAction = 1;
    goalie->InitiateOnIceLogic();
    EXPECT_EQ(goalie->bVisible, 1);
    EXPECT_EQ(goalie->bCanCollideWithBoards, 1);
    EXPECT_EQ(goalie->bCanCollideWithBipeds, 1);
    EXPECT_EQ(goalie->bCanCollideWithPuck, 1);
    EXPECT_EQ(goalie->m_eCurrentAction, A_NONE);
    EXPECT_EQ(goalie->m_bTurboAction, 0);
    EXPECT_EQ(goalie->m_eCurrentDesire, D_NONE);
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_CREASE_MOVEMENT);
    EXPECT_EQ(goalie->m_nStateVariable, 1);
}

TEST_F(GoalieStanceTest, HeShieldsThePuckWithHisOwnProtectAnimation)
{
    EXPECT_EQ(goalie->ChooseGuardPuckAnim(), ANM_GDEKE_PROTECT_PUCK);
}

// ------------------------------------------------------ the crease desire

TEST_F(GoalieStanceTest, OutsideLivePlayTheCreaseDesireHoldsHimWhereHeIs)
{
    ClockRuns(false);
    goalie->runLogic = true;
    Put(*goalie, 1.0f, -21.0f, kUp);
    // The desired point differs from where he stands, so the checks show it being pulled to him
    // and not merely left alone.
    goalie->m_vDesiredXY = bVector2(0.0f, -22.8f);
    goalie->NewStateMachine(SM_GUARD_CORNER, 2);
    goalie->dGoalieLogic();
    EXPECT_FLOAT_EQ(goalie->m_vDesiredXY.x, 1.0f);
    EXPECT_FLOAT_EQ(goalie->m_vDesiredXY.y, -21.0f);
    EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_CREASE_MOVEMENT);
}

TEST_F(GoalieStanceTest, PlayIsLiveWithTheClockRunningInAShootoutOrInTheHockeySchool)
{
    ClockRuns(true);
    EXPECT_TRUE(tGoalie::LivePlay());
    ClockRuns(false);
    EXPECT_FALSE(tGoalie::LivePlay());
    tGame::ePlaySubState = PSS_SHOOTOUT;
    EXPECT_TRUE(tGoalie::LivePlay());
    tGame::ePlaySubState = PSS_GAME_PLAY;
    InGame([] { return new tTutorial; }, [] {
        if (tGame::pGameClock != nullptr)
            tGame::pGameClock->Stop();
        // Any game clock has just been stopped, so it is the tutorial game itself that makes play
        // live.
        EXPECT_TRUE(tGoalie::LivePlay());
    });

    // In the shootout the crease desire plays on with the clock stopped.
    goalie->runLogic = true;
    tGame::ePlaySubState = PSS_SHOOTOUT;
    goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
    goalie->m_bIsOutofCrease = true;
    goalie->dGoalieLogic();
    // Getting this desire proves the logic ran past the hold for dead play, which would have left
    // him standing where he was.
    EXPECT_EQ(goalie->m_eCurrentDesire, D_OUT_OF_CREASE);
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(GoalieStanceTest, TheCreaseDesireSendsHimToTheBenchOrBackToHisCreaseFirst)
{
    ClockRuns(true);
    goalie->runLogic = true;
    goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
    goalie->m_bIsOutofCrease = true;
    goalie->dGoalieLogic();
    EXPECT_EQ(goalie->m_eCurrentDesire, D_OUT_OF_CREASE);

    teams[0].m_eIsGoaliePulled = GPR_EXTRA_ATTACKER;
    // Nothing is reset between the two calls; with the goalie pulled, the same logic sends him to
    // the bench instead of back to his crease.
    goalie->dGoalieLogic();
    EXPECT_EQ(goalie->m_eCurrentAction, A_SKATE_TO_BENCH);
    teams[0].m_eIsGoaliePulled = GPR_IN_NET;
}

TEST_F(GoalieStanceTest, NearHisBestSpotWithThePuckOnTheGoalLineHeHugsThePost)
{
    ClockRuns(true);
    goalie->runLogic = true;
    PuckAt(3.0f, -23.831f);
    // The two distances fall either side of the 0.35 limit: at 0.5 he keeps to the crease stance,
    // at 0.2 he takes the post.
    for (const float off : {0.5f, 0.2f}) {
        goalie->NewStateMachine(SM_CREASE_MOVEMENT, 0);
        goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
        goalie->m_v3FuturePuckPosition = bVector3(3.0f, -23.831f, 0.0f);
        goalie->m_fDist2BestSavePosition = off;
        goalie->dGoalieLogic();
        const bool hugs = off < 0.35f;
        EXPECT_EQ(goalie->m_eCurrentStateMachine == SM_GUARD_CORNER, hugs) << off;
        EXPECT_EQ((goalie->m_eCurrentDesire & D_GUARD_CORNER) != 0, hugs) << off;
    }
}

TEST_F(GoalieStanceTest, InHisCreaseHeKeepsTheStanceASaveLeftHimIn)
{
    ClockRuns(true);
    goalie->runLogic = true;
    // A puck at centre ice keeps the post out of the picture, so the next stance depends only on
    // the present one.
    PuckAt(0.0f, 0.0f);
    goalie->m_v3FuturePuckPosition = bVector3(0.0f, 0.0f, 0.0f);
    struct Case {
        tStateMachine now, next;
    };
    // Save machines hand over to the movement machine of the same pose, as SM_SAVE_BUTTERFLY does
    // to SM_BUTTERFLY_MOVEMENT. Movement machines, the smother and the poke check carry on, and
    // the last four rows fall back to the crease stance.
    const Case cases[] = {
        {SM_SMOTHER, SM_SMOTHER},
        {SM_SAVE_POKECHECK, SM_SAVE_POKECHECK},
        {SM_ONASS_MOVEMENT, SM_ONASS_MOVEMENT},
        {SM_SAVE_ONASS, SM_ONASS_MOVEMENT},
        {SM_BUTTERFLY_MOVEMENT, SM_BUTTERFLY_MOVEMENT},
        {SM_READYTOBUTTERFLY, SM_BUTTERFLY_MOVEMENT},
        {SM_SAVE_BUTTERFLY, SM_BUTTERFLY_MOVEMENT},
        {SM_ONBLOCKERSIDE_MOVEMENT, SM_ONBLOCKERSIDE_MOVEMENT},
        {SM_SAVE_BLOCKERSIDE, SM_ONBLOCKERSIDE_MOVEMENT},
        {SM_ONGLOVESIDE_MOVEMENT, SM_ONGLOVESIDE_MOVEMENT},
        {SM_SAVE_GLOVESIDE, SM_ONGLOVESIDE_MOVEMENT},
        {SM_BUTTERFLY_TO_ONSIDE, SM_BUTTERFLY_TO_ONSIDE},
        {SM_FORWARDSKATING, SM_CREASE_MOVEMENT},
        {SM_SAVE_READY, SM_CREASE_MOVEMENT},
        {SM_GUARD_CORNER, SM_CREASE_MOVEMENT},
        {SM_NONE, SM_CREASE_MOVEMENT},
    };
    for (const Case& c : cases) {
        goalie->NewStateMachine(SM_NONE, 0);
        goalie->NewStateMachine(c.now, 7);
        goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
        goalie->dGoalieLogic();
        EXPECT_EQ(goalie->m_eCurrentStateMachine, c.next) << c.now;
        // The stance's machine may add what it needs (getting up, say); the
        // crease desire stays.
        EXPECT_NE(goalie->m_eCurrentDesire & D_GOALIE_LOGIC, 0) << c.now;
    }
}

}  // namespace
