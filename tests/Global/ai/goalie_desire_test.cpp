// The goalie's desires besides his crease logic and his small actions: going
// for a loose puck only when his side's play lets him, skating the puck out
// and covering it when tired, coming back to the crease, the stance after a
// whistle, celebrating and lamenting a goal, waiting in the stance he is in;
// and the tests of getting up, being knocked over by a shot and hitting the
// boards.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/net.h"
#include "tests/Global/ai/ControlFixture.h"

namespace {

using namespace aitest;

// Angles are 16 bits to the full circle, so 0xC000 is 270 degrees: towards -y, out of the goal at
// +y and up the ice for the away side.
constexpr unsigned short kUpForAway = 0xC000;

// A goalie whose stance machines only note the state they were run in:
// what the desires and actions choose is seen before any machine moves on.
class StanceGoalie : public tGoalie {
public:
    using tGoalie::tGoalie;
    // The overrides replace what a machine does, not which machine is chosen: tests read the
    // choice from m_eCurrentStateMachine and the state it was run in from ranState.
    void smCreaseMovement() override { Ran(); }
    void smButterflyMovement() override { Ran(); }
    void smOnAssMovement() override { Ran(); }
    void smOnGloveSideMovement() override { Ran(); }
    void smOnBlockerSideMovement() override { Ran(); }
    void smPostWhistle() override { Ran(); }
    void smForwardSkate() override { Ran(); }
    void smBackwardsSkate() override { Ran(); }
    void smGuardCorner() override { Ran(); }
    void smBlockPass() override { Ran(); }
    void smPassing() override { Ran(); }
    // -99 is no state the tables expect, so it shows that no overridden machine has run.
    int ranState = -99;

private:
    // Keeps the state of the latest run; an earlier one is overwritten.
    void Ran() { ranState = m_nStateVariable; }
};

// The away goalie, a computer, in front of his goal at +y.
class GoalieDesireTest : public ControlFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to come first: it sets up the goalie, side and roster that are
        // changed below.
        ControlFixture::SetUp();
        // The fixture's own goalie gives way to the StanceGoalie. The new one has to be entered in
        // goalies, given his roster entry and put in the side's playing slot 2, or parts of the
        // game would still hold the deleted one.
        delete goalies[1];
        g = new StanceGoalie(1, 0, 2);
        goalies[1] = g;
        g->pRosterEntry = &rosters[1][2];
        teams[1].m_aNowPlaying[2] = g;
        Place(*g, 0.0f, 22.8f);
        g->SetOrientationT1(kUpForAway);
        // Current and desired direction agree with the way he faces, so he starts with no turn to
        // make.
        g->m_aCurrentBodyDirection = g->m_aDesiredBodyDirection = kUpForAway;
        g->m_fMaxSpeed = 6.0f;
        // Things were moved by hand, so vectors cached under the old cycle number must not be used
        // again.
        ++tPositionTable::VectorCacheCycle;
    }
    void PuckAt(float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        // With its centre at half its height the puck lies flat on the ice at z = 0.
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        // Set even when the speed is zero, so that no motion from an earlier case is left.
        puck->SetVelocityVector(bVector3(vx, vy, 0.0f));
        ++tPositionTable::VectorCacheCycle;
    }
    // He takes the puck where he stands.
    void Hold()
    {
        const bVector4& at = g->Current().a.v4Position;
        PuckAt(at.x, at.y);
        // A failed ASSERT leaves only this helper; the test that called it runs on, with the
        // failure recorded.
        ASSERT_TRUE(g->PickupPuck(puck, false));
    }

    // The same object as goalies[1], kept under its own type so that tests can reach ranState.
    StanceGoalie* g = nullptr;
    // A member and not a local, because teams[1] keeps a pointer to it while a test runs.
    tPlay play;
};

TEST_F(GoalieDesireTest, GoingForTheLooseePuckNeedsNoCarrierAndAPlayThatLetsHimGo)
{
    struct Case {
        const char* what;
        bool carrier;
        int playType;  // -1: the side has no play
        bool keeps;
    };
    // Bit 0x40 of the play's type is what lets him leave: 0x41 has it and 0x01 does not. The first
    // row has it too, so there it is the carrier alone that holds him back.
    const Case cases[] = {
        {"a carrier", true, 0x40, false},
        {"no play at all", false, -1, false},
        {"a play that keeps him home", false, 0x01, false},
        {"a loose puck and a play that lets him go", false, 0x41, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The carrier of the case before must give the puck up before it is moved, or the next
        // case would not start with a loose one.
        if (puck->pOwner != nullptr)
            puck->ClearOwner(RT_KNOCKEDLOOSE);
        PuckAt(3.0f, 25.0f);
        if (c.carrier) {
            Place(*skaters[0][0], 3.0f, 25.0f);
            ASSERT_TRUE(skaters[0][0]->PickupPuck(puck, false));
        }
        // A uint8_t cannot hold the -1, so having no play is shown by the null pointer on the next
        // line.
        play.eType = static_cast<uint8_t>(c.playType < 0 ? 0 : c.playType);
        teams[1].m_pCurrentPlay = c.playType < 0 ? nullptr : &play;
        // Both desires are set so the test can see that giving up the puck clears its own bit and
        // leaves the goalie logic standing.
        g->m_eCurrentDesire = D_GET_PUCK | D_GOALIE_LOGIC;
        g->NewStateMachine(SM_FORWARDSKATING, 0);
        g->dGetPuck();
        EXPECT_EQ((g->m_eCurrentDesire & D_GET_PUCK) != 0, c.keeps);
        EXPECT_NE(g->m_eCurrentDesire & D_GOALIE_LOGIC, 0);
        if (c.keeps) {
            // Off after the puck behind his net.
            EXPECT_NEAR(g->m_vDesiredXY.x, 3.0f, 0.3f);
            EXPECT_NEAR(g->m_vDesiredXY.y, 25.0f, 0.3f);
            EXPECT_EQ(g->m_eCurrentStateMachine, SM_FORWARDSKATING);
            EXPECT_GT(g->m_fDesiredSpeed, 0.0f);
        }
    }
}

TEST_F(GoalieDesireTest, WithThePuckHeSkatesOutInFrontOfHisGoalLineAndCoversItWhenTired)
{
    // His side wants no change of lines.
    game.GetGameSettings()->lineChangeAway = 0;
    Hold();
    g->m_bInPositionForSave = true;
    g->NewStateMachine(SM_FORWARDSKATING, 0);
    // The meter falls as he tires: 90 is fresh, and the 30 further down is low enough to make him
    // cover the puck.
    g->m_fFatigueMeter = 90.0f;
    g->dSkating();
    EXPECT_EQ(g->m_vDesiredXY.x, 0.0f);
    // The goal line is at y = 23.831, so his target is 22.831, a metre out on the rink side.
    EXPECT_NEAR(g->m_vDesiredXY.y, 23.831f - 1.0f, 1e-4f);
    EXPECT_NE(g->m_eCurrentAction, A_SMOTHER);

    // From behind his net he comes out to the side he is heading for.
    Place(*g, 0.5f, 25.0f, -2.0f, 0.0f);
    g->m_bInPositionForSave = false;
    g->dSkating();
    // He stands at x = +0.5 but moves at -2, and the target is at -3: the side follows his speed,
    // not his position.
    EXPECT_EQ(g->m_vDesiredXY.x, -3.0f);
    EXPECT_NEAR(g->m_vDesiredXY.y, 23.831f - 1.5f, 1e-4f);
    EXPECT_EQ(g->m_fDesiredSpeed, g->m_fMaxSpeed);

    // Nothing but the meter changes before this call, so covering the puck comes from being tired.
    g->m_fFatigueMeter = 30.0f;
    g->dSkating();
    EXPECT_EQ(g->m_eCurrentAction, A_SMOTHER);
    EXPECT_EQ(g->m_eCurrentStateMachine, SM_SMOTHER);
}

TEST_F(GoalieDesireTest, BackInTheCreaseOnlyWhenNearTheNetAndNearHisSpot)
{
    struct Case {
        const char* what;
        float x, y;
        bool back;
    };
    // Distances to his spot at (0, 22.831): the first row is 0.07 m away, the second about 1.6 m
    // and the third about 6.3 m.
    const Case cases[] = {
        {"in the crease, on his spot", 0.0f, 22.9f, true},
        {"near the net but off his spot", 1.6f, 22.6f, false},
        {"out by the faceoff circle", 5.0f, 19.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(*g, c.x, c.y);
        ++tPositionTable::VectorCacheCycle;
        g->m_vDesiredXY = bVector2(0.0f, 22.831f);
        // With no machine running beforehand, a skating machine found afterwards was started by
        // dOutOfCrease.
        g->NewStateMachine(SM_NONE, 0);
        g->m_eCurrentDesire = D_OUT_OF_CREASE;
        g->dOutOfCrease();
        EXPECT_EQ((g->m_eCurrentDesire & D_OUT_OF_CREASE) == 0, c.back);
        // His spot is a metre in front of his goal line.
        EXPECT_NEAR(g->m_vDesiredXY.y, 22.831f, 1e-4f);
        if (!c.back) {
            // Skating either way will do; what matters is that he is on his way back.
            EXPECT_TRUE(g->m_eCurrentStateMachine == SM_FORWARDSKATING ||
                        g->m_eCurrentStateMachine == SM_BACKWARDSKATING)
                << g->m_eCurrentStateMachine;
        }
    }
}

TEST_F(GoalieDesireTest, AfterAWhistleHeGetsUpFromWhereverHeIsIntoTheStanceForTheDrop)
{
    struct Case {
        tStateMachine from;
        float actionTemp;
        int state;
    };
    // The state he enters the post-whistle machine in depends on how he was lying: 5 from his
    // seat, 4 from the butterfly, 3 from the blocker side, 2 from the glove side and 1 when
    // standing. The smother can end either way, and m_fActionTemp decides: 1 gives 5 and 0 gives
    // 4.
    const Case cases[] = {
        {SM_SMOTHER, 1.0f, 5},          {SM_SMOTHER, 0.0f, 4},          {SM_BUTTERFLY_TO_ONSIDE, 0.0f, 5},
        {SM_ONASS_MOVEMENT, 0.0f, 5},   {SM_SAVE_ONASS, 0.0f, 5},       {SM_BUTTERFLY_MOVEMENT, 0.0f, 4},
        {SM_READYTOBUTTERFLY, 0.0f, 4}, {SM_SAVE_BUTTERFLY, 0.0f, 4},   {SM_ONBLOCKERSIDE_MOVEMENT, 0.0f, 3},
        {SM_SAVE_BLOCKERSIDE, 0.0f, 3}, {SM_ONGLOVESIDE_MOVEMENT, 0.0f, 2}, {SM_SAVE_GLOVESIDE, 0.0f, 2},
        {SM_FORWARDSKATING, 0.0f, 1},   {SM_CREASE_MOVEMENT, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The machine is written directly, not through NewStateMachine, so the desire finds just
        // the machine and action value of the row.
        g->m_eCurrentStateMachine = c.from;
        g->m_fActionTemp = c.actionTemp;
        g->m_fDesiredSpeed = 3.0f;
        g->dPostWhistleSkate();
        EXPECT_EQ(g->m_eCurrentStateMachine, SM_POSTWHISTLE);
        EXPECT_EQ(g->m_fDesiredSpeed, 0.0f);
        EXPECT_EQ(g->ranState, c.state);
    }
    // Already in the stance he stays in it.
    g->m_nStateVariable = 0;
    g->dPostWhistleSkate();
    EXPECT_EQ(g->m_eCurrentStateMachine, SM_POSTWHISTLE);
    // Entering the stance anew would have set one of the states 1 to 5, so a 0 still in place
    // shows that he was not started over.
    EXPECT_EQ(g->m_nStateVariable, 0);
}

TEST_F(GoalieDesireTest, ALamentStartsOnceTheDesireClockStopsACelebrationOnlyOnceItIsDone)
{
    struct Case {
        eCLOCK_STATUS clock;
        bool celebrates;
        bool laments;
    };
    // A lament needs the clock to be no longer running, whether stopped or run out; a celebration
    // needs it run out. CLOCK_OFF is the row that tells the two apart.
    const Case cases[] = {
        {CLOCK_ON, false, false},
        {CLOCK_OFF, false, true},
        {CLOCK_DONE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        // Action, desire and machine are put back before each call, as a celebration that started
        // in the same row would otherwise colour the lament.
        g->m_eCurrentAction = A_NONE;
        g->m_eCurrentDesire = D_CELEBRATE_GOAL;
        g->NewStateMachine(SM_CREASE_MOVEMENT, 0);
        g->m_pDesireClock->eStatus = c.clock;
        g->dCelebrateGoal();
        EXPECT_EQ(g->m_eCurrentAction == A_CELEBRATE_GOAL, c.celebrates);
        // Once the action has begun the desire moves on to the post-whistle skate; until then it
        // stays and can try again.
        EXPECT_EQ(g->m_eCurrentDesire, c.celebrates ? D_POSTWHISTLE_SKATE : D_CELEBRATE_GOAL);

        g->m_eCurrentAction = A_NONE;
        g->m_eCurrentDesire = D_DISAPPOINTMENT;
        g->NewStateMachine(SM_CREASE_MOVEMENT, 0);
        g->m_pDesireClock->eStatus = c.clock;
        g->dDisappointment();
        EXPECT_EQ(g->m_eCurrentAction == A_DISAPPOINTMENT, c.laments);
        EXPECT_EQ(g->m_eCurrentDesire, c.laments ? D_POSTWHISTLE_SKATE : D_DISAPPOINTMENT);
        EXPECT_EQ(g->m_eCurrentStateMachine, c.laments ? SM_NONE : SM_CREASE_MOVEMENT);
    }
    g->m_pDesireClock->eStatus = CLOCK_OFF;
    // The actions end in the stance for the drop.
    g->aCelebrateGoal();
    // The two actions end in different idle animations, the ready one after a celebration and
    // another after a lament.
    EXPECT_EQ(g->m_eNextAnim, ANM_RDY_IDLE);
    g->aDisappointment();
    EXPECT_EQ(g->m_eNextAnim, ANM_PAS_IDLE);
    EXPECT_EQ(g->m_nNextStateVariable, 0);
}

TEST_F(GoalieDesireTest, WaitingKeepsTheStanceHeIsIn)
{
    struct Case {
        tStateMachine from, to;
        int state, expected;
    };
    // A save turns into the movement machine of the same stance. On his seat or on a side, state
    // 14 is kept and the other states tried become 15; the butterfly goes to 0 and the corner to
    // state 1 of the crease machine. On the way from the butterfly to a side he is left as he is.
    const Case cases[] = {
        {SM_SAVE_ONASS, SM_ONASS_MOVEMENT, 3, 15},
        {SM_SAVE_ONASS, SM_ONASS_MOVEMENT, 14, 14},
        {SM_SAVE_BUTTERFLY, SM_BUTTERFLY_MOVEMENT, 5, 0},
        {SM_SAVE_BLOCKERSIDE, SM_ONBLOCKERSIDE_MOVEMENT, 2, 15},
        {SM_SAVE_GLOVESIDE, SM_ONGLOVESIDE_MOVEMENT, 14, 14},
        {SM_GUARD_CORNER, SM_CREASE_MOVEMENT, 3, 1},
        {SM_BUTTERFLY_TO_ONSIDE, SM_BUTTERFLY_TO_ONSIDE, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        g->m_eCurrentStateMachine = c.from;
        g->m_nStateVariable = c.state;
        g->SetVelocity(bVector3(2.0f, 0.0f, 0.0f));
        // Cleared for each row, so that the state found below comes from this call.
        g->ranState = -99;
        g->aWaiting();
        EXPECT_EQ(g->m_eCurrentStateMachine, c.to);
        EXPECT_EQ(g->m_fDesiredSpeed, 0.0f);
        // StanceGoalie has no override for this machine, so ranState has nothing to tell about it.
        if (c.to != SM_BUTTERFLY_TO_ONSIDE) {
            EXPECT_EQ(g->ranState, c.expected);
        }
    }
    // Tired with the puck he covers it instead.
    g->m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
    Hold();
    g->m_fFatigueMeter = 20.0f;
    g->aWaiting();
    EXPECT_EQ(g->m_eCurrentAction, A_SMOTHER);
}

TEST_F(GoalieDesireTest, AFightHidesHim)
{
    g->bVisible = 1;
    g->dWatchFight();
    EXPECT_EQ(g->bVisible, 0);
}

// ---------------------------------------------------------------------------
// Getting up, knock-downs and the boards.

TEST_F(GoalieDesireTest, ADownGoalieGetsUpWhenThePlayHasGoneOrIsHis)
{
    // The clock must be running, because a stopped one gets him up whatever the puck does, as the
    // end of this test shows.
    tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
    tGame::pGameClock->Start();
    struct Case {
        const char* what;
        tStateMachine machine;
        float px, py;
        int carrier;  // -1 none, 0 a team-mate, 1 an opponent
        bool up;
    };
    // He lies at (0, 22.8). A loose puck 2.8 m away keeps him down and one 17.8 m away lets him
    // up; an opponent with it keeps him down at about 6 m. The last puck is only about 2.6 m off,
    // but y = 24.5 is past the goal line at 23.831.
    const Case cases[] = {
        {"standing: nothing to get up from", SM_CREASE_MOVEMENT, 0.0f, 10.0f, -1, false},
        {"a loose puck far away", SM_BUTTERFLY_MOVEMENT, 0.0f, 5.0f, -1, true},
        {"a loose puck near", SM_BUTTERFLY_MOVEMENT, 0.0f, 20.0f, -1, false},
        {"a team-mate has it", SM_ONASS_MOVEMENT, 2.0f, 20.0f, 1, true},
        {"an opponent has it, far off", SM_ONGLOVESIDE_MOVEMENT, 0.0f, 5.0f, 0, true},
        {"an opponent has it, close", SM_ONBLOCKERSIDE_MOVEMENT, 2.0f, 17.0f, 0, false},
        {"loose behind his goal line", SM_BUTTERFLY_MOVEMENT, 2.0f, 24.5f, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (puck->pOwner != nullptr)
            puck->ClearOwner(RT_KNOCKEDLOOSE);
        // A shot still on its way could change the answer, so none is left running from an earlier
        // case.
        puck->m_pShotClock->Stop();
        PuckAt(c.px, c.py);
        if (c.carrier >= 0) {
            // The number is the side's index in skaters: 1 is this goalie's own side, 0 the side
            // playing against him.
            tSkater* s = skaters[c.carrier][0];
            Place(*s, c.px, c.py);
            ASSERT_TRUE(s->PickupPuck(puck, false));
        }
        ++tPositionTable::VectorCacheCycle;
        g->m_eCurrentDesire = D_GOALIE_LOGIC;
        g->m_eCurrentStateMachine = c.machine;
        EXPECT_EQ(g->ShouldRecover(), c.up);
    }
    // With the clock stopped he always gets up.
    tGame::pGameClock->Stop();
    g->m_eCurrentStateMachine = SM_BUTTERFLY_MOVEMENT;
    EXPECT_TRUE(g->ShouldRecover());
}

TEST_F(GoalieDesireTest, AHardShotKnocksHimOverOnlyAfterShotsThisPossessionAndAlwaysAfterTen)
{
    // He stands right on his goal line; the last check of this test moves him out to 22.5, where
    // the same shot does not knock him over.
    Place(*g, 0.0f, 23.9f);
    ++tPositionTable::VectorCacheCycle;
    // Sets up all that a knock-down needs before asking, so each check further down can spoil one
    // condition and know that it was the cause.
    auto knocked = [&](int shots, unsigned seed) {
        g->m_eCurrentStateMachine = SM_SAVE_READY;
        puck->m_fLastShotSpeed = 45.0f;
        puck->m_eReleaseType = RT_SLAPSHOT;
        puck->m_pShotClock->Reset(0.1f, 3.0f, 1.0f);
        puck->m_pShotClock->Start();
        teams[0].m_nNumShotsThisPossession = shots;
        g_unGameRandomSeed = seed;
        return g->ShouldGetKnockedDownByPuck();
    };
    int some = 0;
    for (unsigned i = 1; i <= 40; ++i) {
        // Forty different seeds, the same on each run, so the count below does not vary. The
        // product wraps at 32 bits and the remainder keeps it under 0x7FFFFFFF: for i = 1 it is
        // 0x1E3779BA.
        const unsigned seed = 0x9E3779B9u * i % 0x7FFFFFFFu;
        EXPECT_FALSE(knocked(0, seed));
        EXPECT_TRUE(knocked(10, seed));
        some += knocked(5, seed);
    }
    // With five shots it is down to chance. The wide bounds ask only that it happens sometimes and
    // fails sometimes, not for an exact rate.
    EXPECT_GT(some, 5);
    EXPECT_LT(some, 35);
    // Not a slow shot, not late in its flight, not a pass, not away from his net.
    EXPECT_TRUE(knocked(10, 7));
    puck->m_fLastShotSpeed = 30.0f;
    EXPECT_FALSE(g->ShouldGetKnockedDownByPuck());
    EXPECT_TRUE(knocked(10, 7));
    puck->m_pShotClock->counter = 0.4f;
    EXPECT_FALSE(g->ShouldGetKnockedDownByPuck());
    EXPECT_TRUE(knocked(10, 7));
    puck->m_eReleaseType = RT_PASS;
    EXPECT_FALSE(g->ShouldGetKnockedDownByPuck());
    Place(*g, 0.0f, 22.5f);
    ++tPositionTable::VectorCacheCycle;
    EXPECT_FALSE(knocked(10, 7));
}

TEST_F(GoalieDesireTest, KnockedOverHeFallsOntoHisSeat)
{
    // Any save will do here: it has to be non-null for the check below to show that the fall
    // clears it.
    g->m_pCurrentSaveInfo = &PostToPostSaveAnimData[0];
    g->InitiateKnockedDownByPuck(0x1234);
    EXPECT_EQ(g->m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(g->m_eCurrentStateMachine, SM_ONASS_MOVEMENT);
    EXPECT_EQ(g->m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(g->m_fActionTemp, -1.0f);
    // The angle kept is the way his body faces, not the 0x1234 passed in.
    EXPECT_EQ(g->m_aInitialMoveStateAngle, g->m_aCurrentBodyDirection);
}

TEST_F(GoalieDesireTest, HitIntoTheBoardsOnlyNearThemAndTowardsThem)
{
    unsigned short normal = 0;
    float distance = 0.0f;
    // Out in the middle the boards are far away.
    Place(*g, 0.0f, 10.0f);
    EXPECT_FALSE(g->IsHitIntoBoards(&normal, &distance, 0x8000));
    // 99.9 is what the distance reads when no boards are close enough to matter.
    EXPECT_NEAR(distance, 99.9f, 1e-4f);

    // Against the side boards at +x, whose normal points back into the rink.
    Place(*g, 11.0f, 5.0f);
    // The direction is compared with the boards' normal, 0x8000: 0x1800 off it is about 34 degrees
    // and counts, 0x2800 is about 56 degrees and does not.
    EXPECT_TRUE(g->IsHitIntoBoards(&normal, &distance, 0x8000 + 0x1800));
    EXPECT_EQ(normal, 0x8000);
    // The distance starts half a metre out from him: he stands at 11.0, so it runs from 11.5 to
    // the boards at 11.658, which is 0.158.
    EXPECT_NEAR(distance, 11.658f - 11.5f, 1e-3f);
    EXPECT_FALSE(g->IsHitIntoBoards(&normal, &distance, 0x8000 + 0x2800));
    // Two metres off them he is not thrown into them.
    Place(*g, 9.0f, 5.0f);
    // The direction is square to the boards this time, so only the distance can be the reason for
    // the refusal.
    EXPECT_FALSE(g->IsHitIntoBoards(&normal, &distance, 0x8000));
}

TEST_F(GoalieDesireTest, OnceGettingUpHeKeepsAtItUntilLateInTheAnimation)
{
    tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
    tGame::pGameClock->Start();
    // A loose puck this near would keep a goalie down who had not begun to get up, so a true
    // answer below comes from his already being on the way.
    PuckAt(0.0f, 20.0f);
    // How far he has got is read from the playing animation, so one has to be running before
    // fTvalue can be set.
    g->NewAnimState(ANM_BUT_TO_RDY, true, false);
    ASSERT_NE(g->pAnimations[0], nullptr);
    struct Case {
        const char* what;
        tStateMachine machine;
        float t;
        bool shotUntouched;
        bool keeps;
    };
    // Once begun, getting up goes on to 0.9 of the animation, that value included, or to 0.75 with
    // a shot coming. Across a pass lane 0.95 is still not too late, and a standing goalie has
    // nothing to go on with.
    const Case cases[] = {
        {"down, early", SM_BUTTERFLY_MOVEMENT, 0.5f, false, true},
        {"down, up to 0.9", SM_ONASS_MOVEMENT, 0.9f, false, true},
        {"down, past 0.9", SM_ONGLOVESIDE_MOVEMENT, 0.95f, false, false},
        {"a shot on its way: only to 0.75", SM_ONBLOCKERSIDE_MOVEMENT, 0.8f, true, false},
        {"a shot on its way, early", SM_BUTTERFLY_MOVEMENT, 0.7f, true, true},
        {"across a pass lane", SM_BLOCKPASS, 0.95f, false, true},
        {"standing", SM_CREASE_MOVEMENT, 0.2f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->m_eCurrentDesire = D_RECOVER;
        g->m_eCurrentStateMachine = c.machine;
        g->pAnimations[0]->fTvalue = c.t;
        puck->m_eReleaseType = c.shotUntouched ? RT_WRISTSHOT : RT_NONE;
        // An untouched shot is a shot release, no collision since and a running shot clock; the
        // other rows lack the release and the clock.
        puck->m_nCollidedSinceRelease = 0;
        if (c.shotUntouched) {
            puck->m_pShotClock->Reset(0.0f, 3.0f, 1.0f);
            puck->m_pShotClock->Start();
        } else {
            puck->m_pShotClock->Stop();
        }
        EXPECT_EQ(g->ShouldRecover(), c.keeps);
    }
    // Both clocks are stopped again; the game clock is a static of tGame and would outlast this
    // test's own objects.
    puck->m_pShotClock->Stop();
    tGame::pGameClock->Stop();
}

TEST_F(GoalieDesireTest, GettingUpMarksHowFarThroughItHeIs)
{
    g->NewAnimState(ANM_BUT_TO_RDY, true, false);
    g->m_eCurrentStateMachine = SM_BUTTERFLY_MOVEMENT;
    struct Case {
        float t;
        int subState;
    };
    // The steps change just after 0.3 and 0.75: both limits still belong to the lower part, so 0.3
    // gives 0 and 0.75 gives 1.
    for (const Case c : {Case{0.2f, 0}, Case{0.3f, 0}, Case{0.5f, 1}, Case{0.75f, 1}, Case{0.8f, 2}}) {
        SCOPED_TRACE(c.t);
        g->m_eCurrentDesire = D_RECOVER;
        g->pAnimations[0]->fTvalue = c.t;
        g->dRecover();
        EXPECT_EQ(g->m_nActionSubState, c.subState);
        EXPECT_EQ(g->m_fDesiredSpeed, 0.0f);
        EXPECT_TRUE(g->m_bAllowBodyRotation);
    }
}

TEST_F(GoalieDesireTest, AfterACinematicHeIsBackInHisCreaseBlendedOnlyIntoTheFaceoffStance)
{
    struct Case {
        bool faceoff;
        int anim;
        float blend;  // the new animation's blend at its start: 0 blends in, 1 cuts
    };
    for (const Case c : {Case{true, ANM_RDY_IDLE_FACEOFF, 0.0f}, Case{false, ANM_RDY_IDLE, 1.0f}}) {
        SCOPED_TRACE(c.faceoff);
        // A machine and a state other than the expected ones, so that both checks below show a
        // change.
        g->NewStateMachine(SM_GUARD_CORNER, 3);
        // The animation asked for is already playing, which would catch a restart that is skipped
        // because nothing seems to change.
        g->NewAnimState(c.anim, true, false);
        const tAnimation* playing = g->pAnimations[0];
        g->PostNisAnimation(c.faceoff);
        EXPECT_EQ(g->m_eCurrentStateMachine, SM_CREASE_MOVEMENT);
        EXPECT_EQ(g->m_nStateVariable, 0);
        ASSERT_NE(g->pAnimations[0]->pAnimInfo, nullptr);
        EXPECT_EQ(g->pAnimations[0]->pAnimInfo, gAnimController.pAnimList[c.anim]);
        // Started afresh even though it was playing already.
        EXPECT_NE(g->pAnimations[0], playing);
        // Only the blend tells the two ways back apart: the faceoff stance grows in from 0, the
        // plain one is there at once with 1.
        EXPECT_EQ(g->pAnimations[0]->fBlendRiser, c.blend);
    }
}

}  // namespace
