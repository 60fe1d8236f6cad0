// The goalie's shared decisions: when he hugs a post, when he leaves for the
// bench, whether he may pick up the puck in his stance, when he backs into
// his net, and what the computer goalie does with each idea of the
// decision script.
#include <gtest/gtest.h>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/smachine.h"
#include "tests/Global/ai/GoalieLogicFixture.h"

namespace {

using namespace aitest;

class GoalieDecisionTest : public GoalieLogicFixture {
protected:
    // The goalie of `side` with the expected puck at (x, y), everything that
    // would refuse the post out of the way.
    tGoalie& ExpectingPuckAt(int side, float x, float y)
    {
        tGoalie& g = *goalies[side];
        g.m_v3FuturePuckPosition = bVector3(x, y, 0.0f);
        PuckAt(x, y);
        return g;
    }
};

// ------------------------------------------------------ hugging a post

TEST_F(GoalieDecisionTest, HeHugsAPostForAPuckNearTheGoalLineOrBehindTheCage)
{
    // The cage's middle is half a metre behind the goal line; the post is
    // hugged inside 22.5 degrees of the line through it along the goal line.
    struct Case {
        float x, y;  // seen from the home goal at -y; the away goal mirrors it
        bool hug;
    };
    const Case cases[] = {
        {3.0f, -23.831f, true},   // on the goal line: about 9.5 degrees
        {3.0f, -23.1f, true},     // about 22.3 degrees
        {3.0f, -23.0f, false},    // about 23.9 degrees
        {-3.0f, -23.831f, true},  // the other corner
        {-3.0f, -23.0f, false},
        {0.0f, -25.5f, true},     // behind the cage
        {2.0f, -24.8f, true},
        {0.0f, -15.0f, false},    // out in front
        {8.0f, -20.0f, false},
    };
    for (int side = 0; side < 2; ++side) {
        const float mirror = side == 0 ? 1.0f : -1.0f;
        for (const Case& c : cases) {
            tGoalie& g = ExpectingPuckAt(side, c.x * mirror, c.y * mirror);
            EXPECT_EQ(g.ShouldGuardCorner(false), c.hug) << "side " << side << " at " << c.x << ", " << c.y;
        }
    }
}

TEST_F(GoalieDecisionTest, NothingMakesHimHugAPostWhileHeHoldsThePuckOrLiesOnASide)
{
    tGoalie& g = ExpectingPuckAt(0, 3.0f, -23.831f);
    ASSERT_TRUE(g.ShouldGuardCorner(false));

    for (tStateMachine down : {SM_ONBLOCKERSIDE_MOVEMENT, SM_ONGLOVESIDE_MOVEMENT}) {
        g.NewStateMachine(down, 0);
        EXPECT_FALSE(g.ShouldGuardCorner(false)) << down;
        g.NewStateMachine(SM_CREASE_MOVEMENT, 0);
    }
    Put(g, 0.0f, -23.0f, kUp);
    puck->Teleport(bVector3(0.0f, -22.6f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(g.PickupPuck(puck, false));
    EXPECT_FALSE(g.ShouldGuardCorner(false));
}

TEST_F(GoalieDecisionTest, APlaySendingHimOutOrBeingOutOfHisCreaseKeepsHimOffThePost)
{
    tGoalie& g = ExpectingPuckAt(0, 3.0f, -23.831f);
    // A play without the goalie's bit, or no play at all, leaves him there.
    EXPECT_TRUE(g.ShouldGuardCorner(false));
    PlayType(0, 0x01);
    EXPECT_TRUE(g.ShouldGuardCorner(false));
    PlayType(0, 0x41);
    EXPECT_FALSE(g.ShouldGuardCorner(false));
    PlayType(0, 0x01);
    g.m_bIsOutofCrease = true;
    EXPECT_FALSE(g.ShouldGuardCorner(false));
}

TEST_F(GoalieDecisionTest, ACarrierWrappingThePuckRoundTheNetAlwaysSendsHimToThePost)
{
    tGoalie& g = ExpectingPuckAt(0, 0.0f, -10.0f);
    tSkater& carrier = *skaters[1][0];
    Put(carrier, 0.0f, -10.0f, kDown);
    PuckAt(0.0f, -10.4f);
    ASSERT_TRUE(carrier.PickupPuck(puck, false));
    EXPECT_FALSE(g.ShouldGuardCorner(false));
    carrier.m_eCurrentAction = A_WRAPAROUND;
    // Even out of his crease and with a play that sends him out.
    g.m_bIsOutofCrease = true;
    PlayType(0, 0x40);
    EXPECT_TRUE(g.ShouldGuardCorner(false));
    carrier.m_eCurrentAction = A_NONE;
}

TEST_F(GoalieDecisionTest, ASlowCarrierBehindTheGoalLineIsWatchedWhereHeIs)
{
    // He expects the puck out in front, but a carrier dawdling behind the
    // goal line is where the post matters.
    tGoalie& g = ExpectingPuckAt(0, 0.0f, -18.0f);
    tSkater& carrier = *skaters[1][0];
    struct Case {
        float speed;
        bool hug;
    };
    for (const Case c : {Case{0.0f, true}, Case{3.5f, true}, Case{3.7f, false}}) {
        Put(carrier, 2.0f, -24.6f, kDown, c.speed, 0.0f);
        if (!carrier.HasPuck()) {
            PuckAt(2.0f, -24.6f);
            ASSERT_TRUE(carrier.PickupPuck(puck, false));
        }
        puck->m_v2DampenedPosition = bVector2(2.0f, -24.6f);
        g.m_v3FuturePuckPosition = bVector3(0.0f, -18.0f, 0.0f);
        EXPECT_EQ(g.ShouldGuardCorner(false), c.hug) << "at " << c.speed << " m/s";
    }
}

TEST_F(GoalieDecisionTest, AskedAboutAPassHeLooksWhereThePassIsGoing)
{
    // The play is out front; the pass goes to a mate standing on the goal
    // line beside the net.
    tGoalie& g = *goalies[0];
    tSkater& receiver = *skaters[1][1];
    Put(receiver, 3.0f, -23.6f, kDown);
    receiver.m_v2ActionXY = bVector2(3.0f, -23.6f);
    g.m_v3FuturePuckPosition = bVector3(0.0f, -15.0f, 0.0f);
    PuckAt(-4.0f, -18.0f, 7.0f, -5.6f);
    puck->m_eReleaseType = RT_PASS;
    puck->m_nCollidedSinceRelease = 0;
    puck->m_pPassTarget = &receiver;
    puck->m_pPassClock->Reset(0.0f, 5.0f, 1.0f);
    puck->m_pPassClock->Start();
    ASSERT_TRUE(puck->IsPassInProgress());
    EXPECT_FALSE(g.ShouldGuardCorner(false)) << "the play, not the pass";
    EXPECT_TRUE(g.ShouldGuardCorner(true)) << "a loose pass: where it is to be taken";
    receiver.m_eCurrentAction = A_ONETIMER;
    EXPECT_FALSE(g.ShouldGuardCorner(true)) << "a one-timer is coming: he stays square";
    EXPECT_FALSE(g.ShouldGuardCorner(false));
    receiver.m_eCurrentAction = A_NONE;

    // The carrier still passing: where his mate stands.
    tSkater& carrier = *skaters[1][0];
    Put(carrier, -4.0f, -18.0f, kDown);
    PuckAt(-4.0f, -18.4f);
    ASSERT_TRUE(carrier.PickupPuck(puck, false));
    carrier.m_eCurrentAction = A_PASSING;
    carrier.m_pPassTarget = &receiver;
    puck->m_eReleaseType = RT_PASS;
    puck->m_nCollidedSinceRelease = 0;
    puck->m_pPassTarget = &receiver;
    puck->m_pPassClock->Reset(0.0f, 5.0f, 1.0f);
    puck->m_pPassClock->Start();
    receiver.m_v2ActionXY = bVector2(0.0f, -10.0f);  // not read with a carrier
    ASSERT_TRUE(puck->IsPassInProgress());
    EXPECT_TRUE(g.ShouldGuardCorner(true));
    EXPECT_FALSE(g.ShouldGuardCorner(false));
    carrier.m_eCurrentAction = A_NONE;
    carrier.m_pPassTarget = nullptr;
}

// ------------------------------------------------------ the bench

TEST_F(GoalieDecisionTest, OnlyAPulledGoalieWithoutThePuckSkatesToTheBench)
{
    struct Case {
        eGoaliePullReason reason;
        bool bench;
    };
    const Case cases[] = {
        {GPR_IN_NET, false},
        {GPR_DELAYED_PENALTY, true},
        {GPR_EXTRA_ATTACKER, true},
        {GPR_USER_PULL, true},
    };
    for (const Case& c : cases) {
        teams[0].m_eIsGoaliePulled = c.reason;
        EXPECT_EQ(goalie->ShouldSkateToBench(), c.bench) << c.reason;
    }
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->PickupPuck(puck, false));
    EXPECT_FALSE(goalie->ShouldSkateToBench());
    teams[0].m_eIsGoaliePulled = GPR_IN_NET;
}

TEST_F(GoalieDecisionTest, SkatingToTheBenchHeadsForHisSidesDoorAndTellsTheMatch)
{
    // Nobody in the match listens for it; the test does.
    events->m_EventDestinations[ET_GOALIE_TO_BENCH] = ED_ALL;
    for (int side = 0; side < 2; ++side) {
        tGoalie& g = *goalies[side];
        g.m_bInPositionForSave = true;
        Deliver();
        g.InitiateSkateToBench();
        EXPECT_EQ(g.m_eCurrentAction, A_SKATE_TO_BENCH);
        EXPECT_FALSE(g.m_bInPositionForSave);
        EXPECT_EQ(g.m_eCurrentStateMachine, SM_FORWARDSKATING);
        const float s = side == 0 ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(g.m_vDesiredXY.x, 11.658f);
        EXPECT_FLOAT_EQ(g.m_vDesiredXY.y, s * 5.37f);
        EXPECT_FLOAT_EQ(g.m_v2ActionXY.y, s * 5.37f);
        const std::vector<Heard> h = Deliver();
        ASSERT_EQ(Count(h, ET_GOALIE_TO_BENCH), 1);
        for (const Heard& e : h)
            if (e.type == ET_GOALIE_TO_BENCH) {
                EXPECT_EQ(e.player0, g.nRosterNumber);
                EXPECT_EQ(e.team, side);
                EXPECT_EQ(e.user0, 8);
            }
    }
}

// ------------------------------------------------------ picking up the puck

TEST_F(GoalieDecisionTest, LyingOnASideOrSavingThereHeCannotPickUpThePuck)
{
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->CanPickupPuck());
    const tStateMachine down[] = {SM_SAVE_BLOCKERSIDE, SM_SAVE_GLOVESIDE, SM_ONGLOVESIDE_MOVEMENT,
                                  SM_ONBLOCKERSIDE_MOVEMENT, SM_BUTTERFLY_TO_ONSIDE};
    for (tStateMachine m : down) {
        goalie->NewStateMachine(m, 0);
        EXPECT_FALSE(goalie->CanPickupPuck()) << m;
        goalie->NewStateMachine(SM_CREASE_MOVEMENT, 0);
    }
    // The butterfly and his seat are no bar.
    for (tStateMachine m : {SM_BUTTERFLY_MOVEMENT, SM_ONASS_MOVEMENT, SM_SAVE_BUTTERFLY}) {
        goalie->NewStateMachine(m, 0);
        EXPECT_TRUE(goalie->CanPickupPuck()) << m;
        goalie->NewStateMachine(SM_CREASE_MOVEMENT, 0);
    }
}

TEST_F(GoalieDecisionTest, OffTheIceWithAHiddenPuckOrAfterTheWhistleHeCannotPickItUp)
{
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->CanPickupPuck());
    teams[0].m_nNumOnIcePlayers = 2;  // he is a bench guy now
    EXPECT_FALSE(goalie->CanPickupPuck());
    teams[0].m_nNumOnIcePlayers = 3;
    puck->bVisible = 0;
    EXPECT_FALSE(goalie->CanPickupPuck());
    puck->bVisible = 1;
    goalie->SetDisablePickup(1.0f, true);
    EXPECT_FALSE(goalie->CanPickupPuck());
    goalie->m_pDisablePickup->Stop();
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    EXPECT_FALSE(goalie->CanPickupPuck());
    tGame::ePlaySubState = PSS_GAME_PLAY;
    EXPECT_TRUE(goalie->CanPickupPuck());
}

// ------------------------------------------------------ skating backwards

TEST_F(GoalieDecisionTest, HeBacksIntoHisNetFacingThePuckOnlyOnTheWayBackNearIt)
{
    // Out at (0, -20.5), 3.3 m from the cage, facing the puck up the ice,
    // on his way back to a spot behind him.
    struct Case {
        const char* what;
        float y;                 // where he stands
        unsigned short heading;  // which way he faces
        float spotY;             // where he is going
        int desire;
        bool back;
    };
    const Case cases[] = {
        {"facing the puck, going back", -20.5f, kUp, -22.8f, D_OUT_OF_CREASE, true},
        {"the spot ahead of him", -20.5f, kUp, -15.0f, D_OUT_OF_CREASE, false},
        {"the puck behind him", -20.5f, kDown, -22.8f, D_OUT_OF_CREASE, false},
        {"too far from the net", -19.0f, kUp, -22.8f, D_OUT_OF_CREASE, false},
        {"chasing a loose puck", -20.5f, kUp, -22.8f, D_GET_PUCK, false},
        {"two desires", -20.5f, kUp, -22.8f, D_OUT_OF_CREASE | D_RECOVER, false},
    };
    PuckAt(0.0f, -5.0f);
    for (const Case& c : cases) {
        Put(*goalie, 0.0f, c.y, c.heading);
        goalie->m_vDesiredXY = bVector2(0.0f, c.spotY);
        goalie->m_eCurrentDesire = c.desire;
        EXPECT_EQ(goalie->ShouldSkateBackwards(), c.back) << c.what;
    }
}

TEST_F(GoalieDecisionTest, ABackwardsBanAHumanOrAStoppageKeepsHimSkatingForwards)
{
    PuckAt(0.0f, -5.0f);
    Put(*goalie, 0.0f, -20.5f, kUp);
    goalie->m_vDesiredXY = bVector2(0.0f, -22.8f);
    goalie->m_eCurrentDesire = D_OUT_OF_CREASE;
    ASSERT_TRUE(goalie->ShouldSkateBackwards());

    goalie->m_bDisableBackwards = 1;
    EXPECT_FALSE(goalie->ShouldSkateBackwards());
    goalie->m_bDisableBackwards = 0;
    goalie->m_pDisableBackwardsClock->Reset(0.0f, 1.0f, 1.0f);
    goalie->m_pDisableBackwardsClock->Start();
    EXPECT_FALSE(goalie->ShouldSkateBackwards());
    goalie->m_pDisableBackwardsClock->Stop();
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    EXPECT_FALSE(goalie->ShouldSkateBackwards());
    tGame::ePlaySubState = PSS_GAME_PLAY;
    goalie->m_pController = controller;
    EXPECT_FALSE(goalie->ShouldSkateBackwards());
    goalie->m_pController = nullptr;
    EXPECT_TRUE(goalie->ShouldSkateBackwards());
}

// ------------------------------------------------------ the decision script

TEST_F(GoalieDecisionTest, EachIdeaOfTheScriptGetsItsResponse)
{
    ClockRuns(true);
    tBrain* const savedBrain = pBrain;
    pBrain = nullptr;  // the idea is the test's
    struct Case {
        int idea;
        int desire;  // what it adds
        int waits, skates, logics, shots;
    };
    const Case cases[] = {
        {actSTAYINRING, D_STAY_IN_RING, 0, 0, 0, 0},
        {actWAIT, 0, 1, 0, 0, 0},
        {actSKATE, 0, 0, 1, 0, 0},
        {actSHOOT, 0, 0, 0, 0, 1},
        {actCHECK, D_GET_PUCK, 0, 0, 0, 0},
        {actGOALIELOGIC, 0, 0, 0, 1, 0},
        {actCLEAROUT, 0, 0, 0, 1, 0},
        {actGUARD, 0, 0, 0, 0, 0},
        {actATTACK, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        goalie->waits = goalie->skates = goalie->logics = goalie->shots = 0;
        goalie->m_eCurrentDesire = D_NONE;
        goalie->m_ePosition = pCentre;
        goalie->m_eCurrentSmackAction = c.idea;
        goalie->RunSmack();
        EXPECT_EQ(goalie->m_ePosition, pGoal) << c.idea;
        EXPECT_EQ(goalie->m_eCurrentDesire, c.desire) << c.idea;
        EXPECT_EQ(goalie->waits, c.waits) << c.idea;
        EXPECT_EQ(goalie->skates, c.skates) << c.idea;
        EXPECT_EQ(goalie->logics, c.logics) << c.idea;
        EXPECT_EQ(goalie->shots, c.shots) << c.idea;
    }
    pBrain = savedBrain;
}

TEST_F(GoalieDecisionTest, WithGoalieLogicSwitchedOffHeOnlyWaitsWhateverTheScriptSays)
{
    ClockRuns(true);
    tBrain* const savedBrain = pBrain;
    pBrain = nullptr;
    gGoalieLogic = 0;
    for (int idea : {actGOALIELOGIC, actSKATE, actCHECK, actSHOOT, actSTAYINRING}) {
        goalie->waits = goalie->skates = goalie->logics = goalie->shots = 0;
        goalie->m_eCurrentDesire = D_NONE;
        goalie->m_eCurrentSmackAction = idea;
        goalie->RunSmack();
        EXPECT_EQ(goalie->waits, 1) << idea;
        EXPECT_EQ(goalie->skates + goalie->logics + goalie->shots, 0) << idea;
        EXPECT_EQ(goalie->m_eCurrentDesire, D_NONE) << idea;
    }
    pBrain = savedBrain;
}

TEST_F(GoalieDecisionTest, AskedToPassHeKeepsThePuckUnderPressureAndPassesWhenFree)
{
    ClockRuns(true);
    tBrain* const savedBrain = pBrain;
    pBrain = nullptr;
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->PickupPuck(puck, false));
    puck->m_pPossessionClock->counter = 5.0f;  // long enough to let it go
    // His mates stand free up the ice; the opponents are far.
    Put(*skaters[0][0], -8.0f, -14.0f, kUp);
    Put(*skaters[0][1], 8.0f, -14.0f, kUp);
    Put(*skaters[1][0], -10.0f, 10.0f, kDown);
    Put(*skaters[1][1], 10.0f, 10.0f, kDown);

    goalie->m_eCurrentSmackAction = actPASS;
    gfRealTime += 1.0f;
    goalie->RunSmack();
    EXPECT_EQ(goalie->passes, 1) << "a free mate and nobody near him";
    EXPECT_EQ(goalie->waits, 0);

    // An opponent on top of him: no pass, he waits (covering the puck).
    goalie->passes = goalie->waits = 0;
    Put(*skaters[1][0], 0.6f, -21.6f, kDown);
    gfRealTime += 1.0f;
    goalie->RunSmack();
    EXPECT_EQ(goalie->passes, 0);
    EXPECT_EQ(goalie->waits, 1);
    pBrain = savedBrain;
}

TEST_F(GoalieDecisionTest, AskedToPassHeKeepsThePuckFromACutLaneOrWhenSpentAndDueAChange)
{
    ClockRuns(true);
    tBrain* const savedBrain = pBrain;
    pBrain = nullptr;
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->PickupPuck(puck, false));
    puck->m_pPossessionClock->counter = 5.0f;
    tAdvancedSettings& settings = *game.GetAdvancedSettings();
    const float savedFatigue = settings.g_fatigue;
    // His mate far up the ice; an opponent standing in the lane to him.
    Put(*skaters[0][0], 0.0f, -8.0f, kUp);
    Put(*skaters[0][1], 12.0f, 10.0f, kUp);
    Put(*skaters[1][0], 0.0f, -15.0f, kDown);
    Put(*skaters[1][1], -12.0f, 10.0f, kDown);
    struct Case {
        const char* what;
        float fatigueSetting;  // the opposing multiplier is 1: 2 - this is the term
        float meter;
        tPlayer* target;
        bool passes;
    };
    const Case cases[] = {
        {"the lane cut, fatigue on", 1.0f, 100.0f, skaters[0][0], false},
        {"the lane cut, little fatigue", 0.0f, 100.0f, skaters[0][0], true},
        {"the lane open", 1.0f, 100.0f, skaters[0][1], true},
        {"spent, his side due a change", 1.0f, 5.0f, nullptr, false},
        {"spent, no change with little fatigue", 0.0f, 5.0f, skaters[0][1], true},
    };
    for (const Case& c : cases) {
        settings.g_fatigue = c.fatigueSetting;
        goalie->m_fFatigueMeter = c.meter;
        goalie->m_pPassTarget = c.target;
        goalie->passes = goalie->waits = 0;
        goalie->m_eCurrentSmackAction = actPASS;
        gfRealTime += 1.0f;
        goalie->RunSmack();
        EXPECT_EQ(goalie->passes, c.passes ? 1 : 0) << c.what;
        EXPECT_EQ(goalie->waits, c.passes ? 0 : 1) << c.what;
    }
    settings.g_fatigue = savedFatigue;
    pBrain = savedBrain;
}

}  // namespace

namespace {

using namespace aitest;

// A carrier of the away side at (-d, y) and his mate at (+d, y), seen from
// the home goal; the puck his for `held` seconds.
class GoalieBlockPassTest : public GoalieLogicFixture {
protected:
    void Lane(float halfWidth, float y, float held = 3.5f)
    {
        tSkater& carrier = *skaters[1][0];
        Put(carrier, -halfWidth, y, 0x0000);
        Put(*skaters[1][1], halfWidth, y, 0x8000);
        const bVector3 blade = carrier.GetStickBladeInWorldSpace();
        PuckAt(blade.x, blade.y);
        if (!carrier.HasPuck()) {
            ASSERT_TRUE(carrier.PickupPuck(puck, false));
        }
        puck->m_v2DampenedPosition = bVector2(-halfWidth, y);
        puck->m_pTeamPossessionClock->counter = held;
        ++tPositionTable::VectorCacheCycle;
    }
    bool Blocks()
    {
        bVector2 u, w;
        return goalie->ShouldBlockPass(u, w);
    }
};

TEST_F(GoalieBlockPassTest, HeGoesDownAcrossAShortLaneJustAheadOfHimOnceTheyHaveHeldThePuck)
{
    Put(*goalie, 0.0f, -22.8f, kUp);
    struct Case {
        const char* what;
        float halfWidth, y, held;
        bool block;
    };
    const Case cases[] = {
        {"a lane a metre ahead", 5.0f, -21.8f, 3.5f, true},
        {"held too short a time", 5.0f, -21.8f, 2.5f, false},
        {"the lane too far out", 5.0f, -20.5f, 3.5f, false},
        {"the lane just ahead", 5.0f, -22.5f, 3.5f, false},
        {"the pass too long", 7.5f, -21.8f, 3.5f, false},
    };
    for (const Case& c : cases) {
        Lane(c.halfWidth, c.y, c.held);
        EXPECT_EQ(Blocks(), c.block) << c.what;
    }
}

TEST_F(GoalieBlockPassTest, HisOwnSidesPassesAndLanesBehindHimAreNotHisToBlock)
{
    Put(*goalie, 0.0f, -22.8f, kUp);
    Lane(5.0f, -21.8f);
    ASSERT_TRUE(Blocks());
    puck->m_pTeamInControl = &teams[0];
    EXPECT_FALSE(Blocks());
    puck->m_pTeamInControl = &teams[1];
    Put(*goalie, 0.0f, -22.8f, kDown);
    EXPECT_FALSE(Blocks()) << "facing his own net";
}

TEST_F(GoalieBlockPassTest, DownAlreadyHeStaysForAWiderLaneAndGetsUpForALooseOne)
{
    Put(*goalie, 0.0f, -22.8f, kUp);
    goalie->NewStateMachine(SM_BLOCKPASS, 1);
    goalie->m_pActionClock->Reset(0.0f, 2.0f, 1.0f);
    goalie->m_pActionClock->Start();
    struct Case {
        const char* what;
        float halfWidth, y;
        bool stay;
    };
    const Case cases[] = {
        {"the lane 1.8 m ahead", 5.0f, -21.0f, true},
        {"the lane 2.5 m ahead", 5.0f, -20.3f, false},
        {"a long pass", 7.2f, -21.8f, true},
        {"too long a pass", 7.8f, -21.8f, false},
    };
    for (const Case& c : cases) {
        Lane(c.halfWidth, c.y, 0.5f);  // held or not makes no odds now
        EXPECT_EQ(Blocks(), c.stay) << c.what;
    }
    // The puck comes loose: once his time is up he gets up.
    puck->ClearOwner(RT_KNOCKEDLOOSE);
    PuckAt(2.0f, -15.0f);
    goalie->m_pActionClock->Stop();
    goalie->m_pActionClock->eStatus = CLOCK_DONE;
    EXPECT_FALSE(Blocks());
}

TEST_F(GoalieBlockPassTest, DownWithThePuckHeHasNothingLeftToBlock)
{
    Put(*goalie, 0.0f, -22.8f, kUp);
    goalie->NewStateMachine(SM_BLOCKPASS, 1);
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->PickupPuck(puck, false));
    EXPECT_FALSE(Blocks());
}

}  // namespace
