// The person's three layers of decision: which desire is served, which
// action and machine handlers run, how machines and animations change, what
// happens at the link point and the tired get-up after a fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/person.h"
#include "Global/src/animation/AnimBlend.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"

namespace {

// A person whose every handler reports its own name.
class ProbePerson : public tPerson {
public:
    explicit ProbePerson(eObjectType type = SKATER) : tPerson(type) {}
    // Names in the order the handlers were called, kept until Ran or the test clears them.
    std::vector<std::string> calls;

// The override stands in for the real handler, so a dispatch leaves only a name behind and changes
// nothing else. The recorded string is the method's own name, and `override` stops the build if
// tPerson has no such virtual method.
#define PROBE(name) \
    void name() override { calls.push_back(#name); }
    PROBE(aBlockPass) PROBE(aBlockShot) PROBE(aCelebrateGoal) PROBE(aChooseShot) PROBE(aDeflection) PROBE(aDeke)
    PROBE(aDisappointment) PROBE(aDropPuck) PROBE(aDump) PROBE(aDumpAlongBoards) PROBE(aFaceoffDraw)
    PROBE(aFaceoffShoot) PROBE(aFalldown) PROBE(aGuardPuck) PROBE(aLinkedAnim) PROBE(aOffIce)
    PROBE(aOneTimeLoosePuck) PROBE(aOneTimer) PROBE(aPassing) PROBE(aPokeCheck) PROBE(aReachForPuck)
    PROBE(aReceivePass) PROBE(aRecover) PROBE(aWrapAround) PROBE(aWristShot) PROBE(aSlapShot)
    PROBE(aSlapShotWindup) PROBE(aSlapShotRelease) PROBE(aSlash) PROBE(aSkateToBench) PROBE(aSmother)
    PROBE(aStopping) PROBE(aThrowCheck) PROBE(aThrowSave) PROBE(aWaiting) PROBE(aWatchNIS)
    PROBE(dAttackPlayer) PROBE(dBenchGuy) PROBE(dBlockPass) PROBE(dCelebrateGoal) PROBE(dDisappointment)
    PROBE(dFaceoff) PROBE(dFighting) PROBE(dGetInfrontOfNet) PROBE(dGetOpen) PROBE(dGetPuck) PROBE(dGoalieLogic)
    PROBE(dGoalieSmother) PROBE(dGuard) PROBE(dGuardCorner) PROBE(dOutOfCrease) PROBE(dPostWhistleSkate)
    PROBE(dRecover) PROBE(dSavePuck) PROBE(dShoot) PROBE(dSkating) PROBE(dStayInRing) PROBE(dWaiting)
    PROBE(dWatchFight)
    PROBE(smBackwardsSkate) PROBE(smBenchSit) PROBE(smBenchStand) PROBE(smBlockPass) PROBE(smBodyChecking)
    PROBE(smButterflyMovement) PROBE(smButterflyToOnSide) PROBE(smDeke) PROBE(smFaceoff) PROBE(smFalldown)
    PROBE(smFighting) PROBE(smCreaseMovement) PROBE(smForwardSkate) PROBE(smGuardCorner) PROBE(smGuardPuck)
    PROBE(smHopOverBoards) PROBE(smOnAssMovement) PROBE(smOnBlockerSideMovement) PROBE(smOnGloveSideMovement)
    PROBE(smOneTimer) PROBE(smPassing) PROBE(smPostWhistle) PROBE(smPokeCheck) PROBE(smReadyToButterfly)
    PROBE(smSaveBlockerSide) PROBE(smSaveButterfly) PROBE(smSaveGloveSide) PROBE(smSaveOnAss)
    PROBE(smSavePokeCheck) PROBE(smSaveReady) PROBE(smSaveRecover) PROBE(smShooting) PROBE(smSlashing)
    PROBE(smSmother)
#undef PROBE
    void TurnBodyToDesired(float) override { calls.push_back("TurnBodyToDesired"); }

    // The one handler the last dispatch ran, or "" when none or several ran.
    std::string Ran()
    {
        // The list is emptied on each call, so every check sees just the dispatches since the last
        // one. No call and two calls both give "", which is why tests that expect nothing also
        // look at `calls` directly.
        std::string only = calls.size() == 1 ? calls[0] : "";
        calls.clear();
        return only;
    }
};

// Fresh animation records for every test, so that the rows each test
// describes are the only ones with a shape.
class PersonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRows();
        // One blend time for every animation, so a test that cares about the rate changes just the
        // entry it needs.
        for (float& b : tAnimBlendManager::m_aDefaultBlendAmounts)
            b = 0.1f;
    }
    void TearDown() override { ResetRows(); }
    // Rows are overwritten in place, so pointers to them stay valid. They belong to a global
    // controller and outlive the test, hence the reset on the way out as well as on the way in.
    static void ResetRows()
    {
        for (int i = 0; i < tAnimController::NUM_ANIMS; ++i) {
            tAnimInfo& r = *gAnimController.pAnimList[i];
            r = tAnimInfo{};
            // The assignment above wiped the id too, so each row gets its own index back.
            r.eAnimId = static_cast<eAnimIndex>(i);
        }
    }
    // A reference into the shared table: what a test writes here is what a person sees when it
    // starts that animation.
    static tAnimInfo& Row(int row) { return *gAnimController.pAnimList[row]; }
};

// Pairs one desire bit with the name that ProbePerson records when its handler runs. The order of
// the table below is itself the expectation.
struct DesireEntry {
    int bit;
    const char* handler;
};

// The precedence, highest first.
const DesireEntry kPrecedence[] = {
    {D_FIGHT, "dFighting"},
    {D_WATCH_FIGHT, "dWatchFight"},
    {D_RECOVER, "dRecover"},
    {D_WAITING, "dWaiting"},
    {D_DISAPPOINTMENT, "dDisappointment"},
    {D_CELEBRATE_GOAL, "dCelebrateGoal"},
    {D_BENCH_GUY, "dBenchGuy"},
    {D_SAVE_PUCK, "dSavePuck"},
    {D_FACEOFF, "dFaceoff"},
    {D_SHOOT, "dShoot"},
    {D_ATTACK_PLAYER, "dAttackPlayer"},
    {D_POSTWHISTLE_SKATE, "dPostWhistleSkate"},
    {D_GET_PUCK, "dGetPuck"},
    {D_BLOCKPASS, "dBlockPass"},
    {D_GOALIE_SMOTHER, "dGoalieSmother"},
    {D_GUARD_CORNER, "dGuardCorner"},
    {D_GUARD, "dGuard"},
    {D_GET_OPEN, "dGetOpen"},
    {D_SKATING, "dSkating"},
    {D_OUT_OF_CREASE, "dOutOfCrease"},
    {D_GOALIE_LOGIC, "dGoalieLogic"},
    {D_STAY_IN_RING, "dStayInRing"},
    {D_GET_INFRONT_OF_NET, "dGetInfrontOfNet"},
};

// Walks the table from the top and drops one desire on each pass. With k = 0 all 23 bits are set
// and dFighting must run; with k = 1 D_FIGHT is gone and dWatchFight must run; the last pass
// leaves D_GET_INFRONT_OF_NET by itself. The two bits without a handler are set throughout, to
// show that they don't hide a desire that has one.
TEST_F(PersonTest, OnlyTheHighestDesireSetIsServed)
{
    ProbePerson p;
    const int n = static_cast<int>(sizeof kPrecedence / sizeof kPrecedence[0]);
    for (int k = 0; k < n; ++k) {
        // Every desire from this one down is set: this one wins.
        int mask = D_BLOCKSHOT | D_CONTROLLABLE;
        for (int j = k; j < n; ++j)
            mask |= kPrecedence[j].bit;
        p.m_eCurrentDesire = mask;
        EXPECT_EQ(p.DoDesire(), 0);
        EXPECT_EQ(p.Ran(), kPrecedence[k].handler) << "entry " << k;

        // Alone it is served too.
        p.m_eCurrentDesire = kPrecedence[k].bit;
        // Rules out a handler that runs only because a lower bit happened to be set with its own.
        p.DoDesire();
        EXPECT_EQ(p.Ran(), kPrecedence[k].handler) << "alone " << k;
    }
}

TEST_F(PersonTest, FightBeforeThePuckUntilTheFightIsCleared)
{
    ProbePerson p;
    p.m_eCurrentDesire = D_FIGHT | D_GET_PUCK;
    p.DoDesire();
    EXPECT_EQ(p.Ran(), "dFighting");
    // Only the fight bit is taken away. D_GET_PUCK was set before the first dispatch and must have
    // survived it, so DoDesire may not clear the desires it passes over.
    p.m_eCurrentDesire &= ~D_FIGHT;
    p.DoDesire();
    EXPECT_EQ(p.Ran(), "dGetPuck");
}

TEST_F(PersonTest, DesiresWithoutAHandlerRunNothing)
{
    ProbePerson p;
    // The casts give every element the type int, which the braced list needs to deduce one element
    // type.
    for (int mask : {int(D_NONE), int(D_BLOCKSHOT), int(D_CONTROLLABLE), D_BLOCKSHOT | D_CONTROLLABLE}) {
        p.m_eCurrentDesire = mask;
        EXPECT_EQ(p.DoDesire(), 0);
        EXPECT_TRUE(p.calls.empty()) << mask;
        p.calls.clear();
    }
}

// The table covers named actions, actions that run nothing, and values outside the enumeration on
// both sides. A value that DoAction does not know must fall through quietly.
TEST_F(PersonTest, EachActionRunsItsHandler)
{
    struct Case {
        // An int rather than eAction, so that the table can also hold -1 and numbers past the last
        // action.
        int action;
        const char* handler;  // "" runs nothing
    };
    const Case cases[] = {
        {A_NONE, ""},
        {A_BLOCKPASS, "aBlockPass"},
        {A_BLOCKSHOT, "aBlockShot"},
        {A_CELEBRATE_GOAL, "aCelebrateGoal"},
        {A_CHOOSE_SHOT, "aChooseShot"},
        {A_DEFLECTION, "aDeflection"},
        {A_DEKE, "aDeke"},
        {A_DISAPPOINTMENT, "aDisappointment"},
        {A_DROP_PUCK, "aDropPuck"},
        {A_DUMP, "aDump"},
        {A_DUMP_ALONG_BOARDS, "aDumpAlongBoards"},
        {A_FACEOFF_DRAW, "aFaceoffDraw"},
        {A_FACEOFF_SHOOT, "aFaceoffShoot"},
        {A_FALLDOWN, "aFalldown"},
        {A_GUARD_PUCK, "aGuardPuck"},
        {A_HOP_SHOT, ""},
        {A_HOP_OVER_BOARDS, "smGuardCorner"},  // the current machine carries it
        {A_INCIDENTALANIM, "TurnBodyToDesired"},
        {A_JUMPFALLEN, ""},
        {A_NISCONTROL, ""},
        {A_LINKED_ANIMATION, "aLinkedAnim"},
        {A_OFFICE, "aOffIce"},
        {A_ONETIME_LOOSE_PUCK, "aOneTimeLoosePuck"},
        {A_ONETIMER, "aOneTimer"},
        {A_PASSING, "aPassing"},
        {A_POKING, "aPokeCheck"},
        {A_REACH_FOR_PUCK, "aReachForPuck"},
        {A_RECEIVEPASS, "aReceivePass"},
        {A_RECOVER, "aRecover"},
        {A_SLASHING, "aSlash"},
        {A_SLAPSHOT, "aSlapShot"},
        {A_SKATE_TO_BENCH, "aSkateToBench"},
        {A_SMOTHER, "aSmother"},
        {A_THROWCHECK, "aThrowCheck"},
        {A_THROWSAVE, "aThrowSave"},
        {A_WAIT, "aWaiting"},
        {A_WATCHNIS, ""},
        {A_WRAPAROUND, "aWrapAround"},
        {A_WRISTSHOT, "aWristShot"},
        {A_NUMBER_OF_ACTIONS, ""},
        {A_NUMBER_OF_ACTIONS + 7, ""},
        {-1, ""},
    };
    ProbePerson p;
    // Gives the hop over the boards something to run. DoAction hands that action to the current
    // state machine, so the name recorded is this machine's handler and not one of the action's
    // own.
    p.m_eCurrentStateMachine = SM_GUARD_CORNER;
    for (const Case& c : cases) {
        p.m_eCurrentAction = static_cast<eAction>(c.action);
        EXPECT_EQ(p.DoAction(), 0);
        // Ran also answers "" when several handlers ran, so an empty expectation needs this
        // separate look at the list before Ran clears it.
        if (*c.handler == '\0') {
            EXPECT_TRUE(p.calls.empty()) << c.action;
        }
        EXPECT_EQ(p.Ran(), c.handler) << c.action;
        p.calls.clear();
    }
}

// The same scheme as for the actions, but through CallStateMachine, with machines that have no
// handler and the out-of-range values SM_NUMBER_OF_MACHINES and -3 expected to run nothing.
TEST_F(PersonTest, EachMachineRunsItsHandler)
{
    struct Case {
        int machine;
        const char* handler;
    };
    const Case cases[] = {
        {SM_NONE, ""},
        {SM_BACKWARDSKATING, "smBackwardsSkate"},
        {SM_BENCH_SITTING, "smBenchSit"},
        {SM_BENCH_STANDING, "smBenchStand"},
        {SM_BLOCKSHOT, ""},
        {SM_BLOCKPASS, "smBlockPass"},
        {SM_BODYCHECKING, "smBodyChecking"},
        {SM_BUTTERFLY_MOVEMENT, "smButterflyMovement"},
        {SM_BUTTERFLY_TO_ONSIDE, "smButterflyToOnSide"},
        {SM_CREASE_MOVEMENT, "smCreaseMovement"},
        {SM_DEKE, "smDeke"},
        {SM_FACEOFF, "smFaceoff"},
        {SM_FALLDOWN, "smFalldown"},
        {SM_FIGHTING, "smFighting"},
        {SM_FORWARDSKATING, "smForwardSkate"},
        {SM_GUARD_CORNER, "smGuardCorner"},
        {SM_GUARD_PUCK, "smGuardPuck"},
        {SM_HOP_OVER_BOARDS, "smHopOverBoards"},
        {SM_ONETIMER, "smOneTimer"},
        {SM_ONASS_MOVEMENT, "smOnAssMovement"},
        {SM_ONGLOVESIDE_MOVEMENT, "smOnGloveSideMovement"},
        {SM_ONBLOCKERSIDE_MOVEMENT, "smOnBlockerSideMovement"},
        {SM_PASSING, "smPassing"},
        {SM_POKING, "smPokeCheck"},
        {SM_POSTWHISTLE, "smPostWhistle"},
        {SM_READYTOBUTTERFLY, "smReadyToButterfly"},
        {SM_SAVE_BLOCKERPOST, ""},
        {SM_SAVE_BLOCKERSIDE, "smSaveBlockerSide"},
        {SM_SAVE_BUTTERFLY, "smSaveButterfly"},
        {SM_SAVE_GLOVEPOST, ""},
        {SM_SAVE_GLOVESIDE, "smSaveGloveSide"},
        {SM_SAVE_ONASS, "smSaveOnAss"},
        {SM_SAVE_POKECHECK, "smSavePokeCheck"},
        {SM_SAVE_READY, "smSaveReady"},
        {SM_SAVE_RECOVER, "smSaveRecover"},
        {SM_SHOOTING, "smShooting"},
        {SM_SLASHING, "smSlashing"},
        {SM_STANDING, ""},
        {SM_SMOTHER, "smSmother"},
        {SM_NUMBER_OF_MACHINES, ""},
        {-3, ""},
    };
    ProbePerson p;
    for (const Case& c : cases) {
        p.m_eCurrentStateMachine = static_cast<tStateMachine>(c.machine);
        p.CallStateMachine();
        if (*c.handler == '\0') {
            EXPECT_TRUE(p.calls.empty()) << c.machine;
        }
        EXPECT_EQ(p.Ran(), c.handler) << c.machine;
        p.calls.clear();
    }
}

// Changing machines has side effects: the old machine is remembered, the state variable is set and
// the action is marked to end at the next link point. Asking for the machine already running must
// have none of them.
TEST_F(PersonTest, ANewMachineKeepsTheOldOneAndEndsTheActionAtTheLink)
{
    ProbePerson p;
    p.m_eCurrentStateMachine = SM_FORWARDSKATING;
    p.m_nStateVariable = 3;
    // The 9 must be ignored. If it were taken, a caller repeating its request every frame would
    // throw the running machine back to a fixed state each time.
    p.NewStateMachine(SM_FORWARDSKATING, 9);
    EXPECT_EQ(p.m_nStateVariable, 3);  // the same machine changes nothing
    EXPECT_EQ(p.m_bClearActionOnLink, 0);
    EXPECT_EQ(p.m_eLastStateMachine, SM_NONE);

    p.NewStateMachine(SM_DEKE, 7);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_DEKE);
    EXPECT_EQ(p.m_eLastStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(p.m_nStateVariable, 7);
    EXPECT_EQ(p.m_bClearActionOnLink, 1);
}

// Checks each clock's end as well as its status: the lengths are set at construction even for the
// four clocks that stay stopped, and only the desire clock is already on.
TEST_F(PersonTest, ConstructionStartsOnlyTheDesireClock)
{
    ProbePerson p;
    struct Case {
        tClock* clock;
        float end;
        bool running;
    };
    const Case cases[] = {
        {p.m_pActionClock, 0.0f, false},   {p.m_pDesireClock, 2.0f, true},
        {p.m_pSmackClock, 2.0f, false},    {p.m_pDisablePickup, 10.0f, false},
        {p.m_pDisablePuckCollision, 10.0f, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.clock, nullptr);
        EXPECT_EQ(c.clock->end, c.end);
        EXPECT_EQ(c.clock->eStatus == CLOCK_ON, c.running) << c.end;
    }
    EXPECT_EQ(p.m_eMoveState, MS_SKATING);
    EXPECT_EQ(p.m_eCurrentSmackAction, -1);
    EXPECT_EQ(p.m_VThandle, -1);
}

// Both disabling clocks restore bCanCollideWithPuck through their completion callbacks, and for a
// bench guy the callbacks must leave it at 0.
TEST_F(PersonTest, TheDisablingClocksGiveThePuckBackExceptToABenchGuy)
{
    for (bool benchGuy : {false, true}) {
        ProbePerson p;
        p.bIsBenchGuy = benchGuy ? 1 : 0;
        p.bCanCollideWithPuck = 0;
        tClock* c = p.m_pDisablePuckCollision;
        ASSERT_NE(c->CompletionCallback, nullptr);
        // Called by hand with the parameters stored in the clock, just as they were set at
        // construction, so that the test need not run ten seconds of game time.
        c->CompletionCallback(c->ulCallbackParam1, c->ulCallbackParam2);
        EXPECT_EQ(p.bCanCollideWithPuck, benchGuy ? 0 : 1) << benchGuy;
        // Cleared again, so that the second clock has to set the flag itself and cannot pass on
        // the first one's result.
        p.bCanCollideWithPuck = 0;
        c = p.m_pDisablePickup;
        c->CompletionCallback(c->ulCallbackParam1, c->ulCallbackParam2);
        EXPECT_EQ(p.bCanCollideWithPuck, benchGuy ? 0 : 1) << benchGuy;
    }
}

// Slots hold pointers, and starting an animation rotates the pointers without copying records.
// Records a, b, c, d become d, a, b, c, with the reused d now describing the new animation in slot
// 0. A pointer to a record therefore stays valid while its slot number changes.
TEST_F(PersonTest, ANewAnimationRotatesTheSlotsAndTakesItsRowsMovement)
{
    Row(ANM_FATIGUE_01).MovementState = MS_NOMOVEMENT;
    Row(ANM_FATIGUE_01).PlayDescriptor = PD_LINK;
    Row(ANM_SKATE_WP).MovementState = MS_COASTING;
    Row(ANM_SKATE_WP).PlayDescriptor = PD_LINK;
    ProbePerson p;
    tAnimation* before[NUM_BIPED_ANIMATIONS];
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
        before[i] = p.pAnimations[i];

    p.NewAnimState(ANM_FATIGUE_01, false, true);
    EXPECT_EQ(p.pAnimations[0], before[3]);  // the oldest record is reused
    EXPECT_EQ(p.pAnimations[1], before[0]);
    EXPECT_EQ(p.pAnimations[2], before[1]);
    EXPECT_EQ(p.pAnimations[3], before[2]);
    EXPECT_EQ(p.pAnimations[0]->pAnimInfo, &Row(ANM_FATIGUE_01));
    EXPECT_EQ(p.pAnimations[0]->bActive, 1);
    // The last argument asked for a blend, so the new animation starts with no weight and rises
    // from there; without one, further down, it starts at 1.
    EXPECT_EQ(p.pAnimations[0]->fBlendStage, 0.0f);
    EXPECT_EQ(p.pAnimations[0]->fBlendRiser, 0.0f);
    EXPECT_EQ(p.m_eMoveState, MS_NOMOVEMENT);

    // Without a blend the older slots stop showing at once.
    for (tAnimation* slot : p.pAnimations)
        slot->bActive = 1;
    // All four slots were switched on just before, so the zeros below can come only from this
    // call.
    p.NewAnimState(ANM_SKATE_WP, false, false);
    EXPECT_EQ(p.pAnimations[0]->fBlendStage, 1.0f);
    EXPECT_EQ(p.pAnimations[0]->fBlendRiser, 1.0f);
    for (int i = 1; i < NUM_BIPED_ANIMATIONS; ++i)
        EXPECT_EQ(p.pAnimations[i]->bActive, 0) << i;
    EXPECT_EQ(p.m_eMoveState, MS_COASTING);
}

// An unforced request for the animation already playing must return before it touches anything:
// the playing time, the cleanup callback and the expression all stay. A forced one takes another
// record for the same row and resets all three.
TEST_F(PersonTest, TheSameAnimationRestartsOnlyWhenForced)
{
    Row(ANM_FATIGUE_01).PlayDescriptor = PD_LINK;
    ProbePerson p;
    p.NewAnimState(ANM_FATIGUE_01, false, true);
    tAnimation* playing = p.pAnimations[0];
    // A time that no fresh start would give, so a restart would show.
    playing->fTvalue = 0.4f;
    p.fpAnimCleanupCallback = &tPerson::AfterDeke;
    p.SetExpression(2, 1.0f);

    p.NewAnimState(ANM_FATIGUE_01, false, true);
    EXPECT_EQ(p.pAnimations[0], playing);
    EXPECT_EQ(playing->fTvalue, 0.4f);
    EXPECT_EQ(p.fpAnimCleanupCallback, &tPerson::AfterDeke);
    EXPECT_EQ(p.pMorphNormalized[FIRST_EXPRESSION_MORPH + 2], 1.0f);

    p.NewAnimState(ANM_FATIGUE_01, true, true);
    // The row is the same, but the record is not: a forced restart rotates the slots like any
    // other new animation.
    EXPECT_NE(p.pAnimations[0], playing);
    EXPECT_EQ(p.pAnimations[0]->pAnimInfo, &Row(ANM_FATIGUE_01));
    EXPECT_EQ(p.pAnimations[0]->fTvalue, 0.0f);
    EXPECT_EQ(p.fpAnimCleanupCallback, nullptr);
    EXPECT_EQ(p.pMorphNormalized[FIRST_EXPRESSION_MORPH + 2], 0.0f);
}

// The index has to be checked before any state is touched, since the slots, the callback and the
// movement state must all come through a refused call unchanged.
TEST_F(PersonTest, AnIndexOutsideTheListIsRefusedAndNothingChanges)
{
    ProbePerson p;
    p.NewAnimState(ANM_STAND, false, true);
    tAnimation* before[NUM_BIPED_ANIMATIONS];
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
        before[i] = p.pAnimations[i];
    p.fpAnimCleanupCallback = &tPerson::AfterDeke;
    p.m_eMoveState = MS_HITTING;
    // Just below the range, the first index past its end, and one far outside.
    for (int bad : {-1, int(tAnimController::NUM_ANIMS), 100000}) {
        // Forced and without a blend, the combination that would disturb the most if the index got
        // through.
        p.NewAnimState(bad, true, false);
        p.NewBlendedAnimState(bad, ANM_STAND, nullptr, 0);
        // A valid first half must not start when the second is refused: the pair is taken whole or
        // not at all.
        p.NewBlendedAnimState(ANM_STAND, bad, nullptr, 0);
        for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
            EXPECT_EQ(p.pAnimations[i], before[i]) << bad;
        EXPECT_EQ(p.pAnimations[0]->pAnimInfo, &Row(ANM_STAND));
        EXPECT_EQ(p.fpAnimCleanupCallback, &tPerson::AfterDeke);
        EXPECT_EQ(p.m_eMoveState, MS_HITTING);
    }
}

// A cycle's starting time depends on what played before it. A phase on the previous animation
// decides first: left starts the new cycle at 0.5, right at 0. Without a phase, a cycle hands on
// its own time, so 0.3 stays 0.3, while a one-shot gives 0.
TEST_F(PersonTest, ACycleStartsInStepWithTheOneBefore)
{
    struct Case {
        int previousPlay;
        int previousPhase;
        float previousT;
        float start;
    };
    const Case cases[] = {
        {PD_CYCLE, PH_NONE, 0.3f, 0.3f},  // unphased cycle: same stride
        {PD_CYCLE, PH_LEFT, 0.3f, 0.5f},
        {PD_CYCLE, PH_RIGHT, 0.3f, 0.0f},
        {PD_LINK, PH_LEFT, 0.3f, 0.5f},   // a one-shot with a phase still decides
        {PD_LINK, PH_RIGHT, 0.3f, 0.0f},
        {PD_LINK, PH_NONE, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        ResetRows();
        Row(ANM_STAND).PlayDescriptor = static_cast<tPlayDescriptor>(c.previousPlay);
        Row(ANM_STAND).Phase = static_cast<tPhase>(c.previousPhase);
        Row(ANM_SKATE_WP).PlayDescriptor = PD_CYCLE;
        ProbePerson p;
        p.NewAnimState(ANM_STAND, true, true);
        // Set by hand after the start, as if the previous animation had been playing for a while.
        p.pAnimations[0]->fTvalue = c.previousT;
        p.NewAnimState(ANM_SKATE_WP, false, true);
        EXPECT_FLOAT_EQ(p.pAnimations[0]->fTvalue, c.start) << c.previousPlay << " " << c.previousPhase;
        // The previous time starts at zero even when the cycle itself begins at 0.3 or 0.5.
        EXPECT_EQ(p.pAnimations[0]->fPrevTvalue, 0.0f);
    }
}

// The rate is one over the blend time, with a ceiling of 100. 0.25 s gives 4 and 0.02 s gives 50;
// 0.005 s would give 200 but is held at 100, and a time of zero gets the same 100 instead of a
// division by zero.
TEST_F(PersonTest, TheBlendRateComesFromTheBlendTime)
{
    struct Case {
        float seconds;
        float rate;
    };
    const Case cases[] = {{0.25f, 4.0f}, {0.02f, 50.0f}, {0.01f, 100.0f}, {0.005f, 100.0f}, {0.0f, 100.0f}};
    for (const Case& c : cases) {
        // Only the incoming animation's entry is changed. The standing one keeps 0.1 s, so a rate
        // of 10 would show that the wrong row had been read.
        tAnimBlendManager::m_aDefaultBlendAmounts[ANM_SKATE_WP] = c.seconds;
        ProbePerson p;
        p.NewAnimState(ANM_STAND, false, true);
        p.NewAnimState(ANM_SKATE_WP, false, true);
        EXPECT_FLOAT_EQ(p.pAnimations[0]->fOneOverBlendSpeed, c.rate) << c.seconds;
    }
}

// A constant weight that ignores its arguments. The tests care about its address, which has to
// reach both slots.
float HalfWeight(uint64_t, float) { return 0.5f; }

// A mixed pair fills slots 0 and 1 with the same callback and parameter. The first pair fades in
// from zero, a repeat of the same pair is ignored, and a different pair replaces it at full weight
// at once.
TEST_F(PersonTest, AMixedPairStartsOnceAndReplacesAnotherWithoutAFade)
{
    ProbePerson p;
    p.NewBlendedAnimState(ANM_SKATE_WP, ANM_STAND, HalfWeight, 77);
    tAnimation* first = p.pAnimations[0];
    tAnimation* second = p.pAnimations[1];
    EXPECT_EQ(first->pAnimInfo, &Row(ANM_SKATE_WP));
    EXPECT_EQ(first->eAnimMixType, ANIMMIX_FIRST);
    EXPECT_EQ(second->pAnimInfo, &Row(ANM_STAND));
    EXPECT_EQ(second->eAnimMixType, ANIMMIX_SECOND);
    for (tAnimation* slot : {first, second}) {
        EXPECT_EQ(slot->AnimMixCallback, &HalfWeight);
        EXPECT_EQ(slot->ulAnimMixCallbackParam, 77u);
        EXPECT_EQ(slot->fBlendStage, 0.0f);  // the first pair fades in
    }

    // Asked again every frame, it changes nothing.
    first->fTvalue = 0.6f;
    // The 0.6 set just above would fall back to a starting value if the repeated request restarted
    // the pair.
    p.NewBlendedAnimState(ANM_SKATE_WP, ANM_STAND, HalfWeight, 77);
    EXPECT_EQ(p.pAnimations[0], first);
    EXPECT_EQ(p.pAnimations[1], second);
    EXPECT_EQ(first->fTvalue, 0.6f);

    // Another pair takes over at full weight.
    p.NewBlendedAnimState(ANM_FATIGUE_01, ANM_FATIGUE_02, HalfWeight, 5);
    EXPECT_EQ(p.pAnimations[0]->pAnimInfo, &Row(ANM_FATIGUE_01));
    EXPECT_EQ(p.pAnimations[1]->pAnimInfo, &Row(ANM_FATIGUE_02));
    EXPECT_EQ(p.pAnimations[0]->fBlendStage, 1.0f);
    EXPECT_EQ(p.pAnimations[1]->fBlendStage, 1.0f);
}

// Follows one link point through all its effects: the cleanup callback runs and is dropped, the
// queued animation and state variable are taken over and their requests reset, and the action ends
// because it was marked to. The second half repeats it with the optional parts switched off.
TEST_F(PersonTest, TheLinkPointRunsTheCallbackThenTheNextAnimationThenEndsTheAction)
{
    ProbePerson p;
    p.NewAnimState(ANM_STAND, false, true);
    // Merely a non-null value: its return to null is the evidence that the callback ran.
    p.m_pActionOpponent = reinterpret_cast<tPlayer*>(&p);
    p.fpAnimCleanupCallback = &tPerson::AfterThrowingBodycheck;
    p.m_eNextAnim = ANM_SKATE_WP;
    p.m_nNextStateVariable = 4;
    p.m_eCurrentAction = A_THROWCHECK;
    p.m_bClearActionOnLink = 1;
    p.AnimationLinked();
    EXPECT_EQ(p.m_pActionOpponent, nullptr);
    EXPECT_EQ(p.fpAnimCleanupCallback, nullptr);
    EXPECT_EQ(p.pAnimations[0]->pAnimInfo, &Row(ANM_SKATE_WP));
    EXPECT_EQ(p.m_eNextAnim, 0);
    EXPECT_EQ(p.m_nStateVariable, 4);
    // The request is emptied with -1 because 0 is a usable state variable; any negative value
    // means that there is no request.
    EXPECT_EQ(p.m_nNextStateVariable, -1);
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);

    // A negative next state variable leaves the machine's own.
    p.m_eNextAnim = ANM_STAND;
    p.m_nNextStateVariable = -1;
    p.m_eCurrentAction = A_DEKE;
    // Without this mark the action outlives the link point, so A_DEKE must still be there
    // afterwards.
    p.m_bClearActionOnLink = 0;
    p.AnimationLinked();
    EXPECT_EQ(p.m_nStateVariable, 4);
    EXPECT_EQ(p.m_eCurrentAction, A_DEKE);
}

// The match store's fatigue for one player of the home side.
class FalldownTest : public PersonTest {
protected:
    // Puts the fixture's own store in place of the global instance, so that the person's code
    // reads and writes the `stats` array. The previous instance is kept and handed back in
    // TearDown.
    void SetUp() override
    {
        PersonTest::SetUp();
        saved = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
        game.mPlayerGameStats[0] = stats;
    }
    void TearDown() override
    {
        // `stats` is declared after `game` and so is destroyed before it; the store must not be
        // left pointing at the array.
        game.mPlayerGameStats[0] = nullptr;
        cDBGame::mDBGameInstance = saved;
        PersonTest::TearDown();
    }
    cDBGame game;
    cDBGame* saved = nullptr;
    tPlayerGameStats stats[cDBGame::NUM_ROSTER_SLOTS] = {};
};

// The first link point after a fall records the hits to the next fall, starts a get-up animation
// and keeps the action going. The second, at the end of the get-up, must not do that again: it
// only lets him collide with the boards.
TEST_F(FalldownTest, AFallEndsInOneTiredGetUpAndTheSecondLinkOnlyFreesTheBoards)
{
    struct Case {
        float fatigue;
        int hitsToFall;
    };
    // Values on both sides of each limit. The limits are strict: more than 90 gives three hits and
    // 90.5 still does, exactly 90 gives two, and exactly 70 gives one.
    const Case cases[] = {{100.0f, 3}, {90.5f, 3}, {90.0f, 2}, {70.5f, 2}, {70.0f, 1}, {10.0f, 1}};
    for (const Case& c : cases) {
        ProbePerson p;
        p.nTeamType = 0;
        p.nRosterNumber = 4;
        // Indexed by the roster number set above; the fall must find this player's entry through
        // it.
        stats[4].fFatiguePercent = c.fatigue;
        stats[4].nHitsToFall = 0;
        p.NewAnimState(ANM_STAND, false, true);
        p.bCanCollideWithBoards = 0;
        p.m_bTurboAction = 1;
        p.m_eCurrentAction = A_FALLDOWN;
        p.fpAnimCleanupCallback = &tPerson::AfterFalldown;
        p.m_bClearActionOnLink = 1;

        // Remembered to show that the get-up consumes a number from the game's seeded stream, and
        // not from some other source of chance.
        const unsigned int seed = g_unGameRandomSeed;
        p.AnimationLinked();
        EXPECT_NE(g_unGameRandomSeed, seed) << "the get-up is drawn from the match's stream";
        EXPECT_EQ(p.bCanCollideWithBoards, 1);
        EXPECT_EQ(stats[4].nHitsToFall, c.hitsToFall) << c.fatigue;
        const tAnimInfo* getUp = p.pAnimations[0]->pAnimInfo;
        EXPECT_TRUE(getUp == &Row(ANM_FATIGUE_01) || getUp == &Row(ANM_FATIGUE_02));
        // He is still falling down although the action was marked to end at this link. The mark
        // has to be withdrawn before the link point acts on it, or the get-up would play without
        // its action.
        EXPECT_EQ(p.m_eCurrentAction, A_FALLDOWN);
        EXPECT_EQ(p.m_bTurboAction, 0);
        EXPECT_EQ(p.m_bClearActionOnLink, 0);
        EXPECT_EQ(p.m_nActionSubState, 0);
        EXPECT_EQ(p.m_nNextActionSubState, 1);
        EXPECT_EQ(p.m_fActionTemp, -1.0f);

        // The get-up's own link point finds the marker.
        stats[4].nHitsToFall = 9;
        p.bCanCollideWithBoards = 0;
        // Installed again by hand so that the second link point runs the same callback: starting
        // the get-up had dropped it.
        p.fpAnimCleanupCallback = &tPerson::AfterFalldown;
        p.AnimationLinked();
        EXPECT_EQ(p.bCanCollideWithBoards, 1);
        EXPECT_EQ(stats[4].nHitsToFall, 9);
        // Still the same get-up row: a second draw would start another animation and could go on
        // doing so at every link.
        EXPECT_EQ(p.pAnimations[0]->pAnimInfo, getUp);
        EXPECT_EQ(p.m_eNextAnim, 0);
    }
}

// Predicts each get-up from the seed. An odd draw such as 37 selects ANM_FATIGUE_02 and an even
// one such as 40 selects ANM_FATIGUE_01.
TEST_F(FalldownTest, TheGetUpPicksEitherAnimationByTheLowBitOfTheDraw)
{
    bool seen[2] = {false, false};
    for (unsigned int seed = 1; seed < 40; ++seed) {
        g_unGameRandomSeed = seed;
        const int expected = GameRandomDebug(100, __FILE__, __LINE__) & 1;
        // Winds the stream back after the peek, so that the person draws the very number just
        // seen. This relies on nothing between here and the callback's draw taking a number, the
        // person's construction included.
        g_unGameRandomSeed = seed;
        ProbePerson p;
        p.nRosterNumber = 1;
        p.fpAnimCleanupCallback = &tPerson::AfterFalldown;
        p.AnimationLinked();
        EXPECT_EQ(p.m_eNextAnim, 0);
        EXPECT_EQ(p.pAnimations[0]->pAnimInfo, &Row(expected ? ANM_FATIGUE_02 : ANM_FATIGUE_01)) << seed;
        seen[expected] = true;
    }
    // Without both outcomes among the 39 seeds, the loop would have tested only one side of the
    // choice.
    EXPECT_TRUE(seen[0] && seen[1]);
}

}  // namespace
