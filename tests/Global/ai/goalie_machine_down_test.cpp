// The goalie down on the ice: moving in the butterfly and getting up out of
// it, on his seat and on either side, and the saves that end in those
// positions handing him back to them.
#include <gtest/gtest.h>

#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "tests/Global/ai/goalie_machine_fixture.h"

namespace {

using namespace aitest;

// Bearings are signed 16-bit angles, 0x10000 to a full turn, so these two are a quarter turn
// either way. Counter-clockwise is positive, which puts his glove side at plus and his blocker
// side at minus.
constexpr int kGlove = 0x4000;
constexpr int kBlocker = -0x4000;

using GoalieDown = GoalieMachineTest;

// The cases bracket the limit from both sides: 0x3F00 counter-clockwise keeps him down, 0x4100
// gets him up. State 1 is getting up and state 0 the butterfly idle, so state, desire and
// animation have to change together or not at all.
TEST_F(GoalieDown, InTheButterflyOnlyTurningFarToHisGloveSideGetsHimUp)
{
    struct Case {
        int turn;  // body minus where he went down, counter-clockwise positive
        // Set in one case that would otherwise get him up, so staying down there can be put down
        // to the shot alone.
        bool carrierShooting;
        int state;
    };
    const Case cases[] = {
        {0x4100, false, 1},
        {0x3F00, false, 0},
        // Clockwise by any amount he stays down.
        {-0x4100, false, 0},
        {-0x7000, false, 0},
        // Not while the carrier is shooting.
        {0x4100, true, 0},
    };
    for (const Case& c : cases) {
        Goalie(SM_BUTTERFLY_MOVEMENT, 0, ANM_BUT_IDLE);
        // Goalie() by itself sets up a keeper who wants to recover, as the last test here shows.
        // Without this call he would get up for that reason and the turn would prove nothing.
        KeepHimDown();
        // The turn is measured from this angle, the facing he had when he went down, and not from
        // a fixed direction.
        goalie->m_aInitialMoveStateAngle = kUpIce;
        // The cast wraps the sum into 16 bits, so a negative turn becomes a valid facing: -0x4100
        // from kUpIce is the same direction as +0xBF00. The machine has to read the difference as
        // signed to tell clockwise from counter-clockwise.
        const unsigned short body = static_cast<unsigned short>(kUpIce + c.turn);
        // Current and desired facing are set alike, so he has no turn still pending and both give
        // the same drift.
        goalie->m_aCurrentBodyDirection = goalie->m_aDesiredBodyDirection = body;
        if (c.carrierShooting)
            scene->skaters[1][0]->m_eCurrentAction = A_WRISTSHOT;
        goalie->smButterflyMovement();
        EXPECT_EQ(goalie->m_nStateVariable, c.state) << c.turn << " shooting " << c.carrierShooting;
        EXPECT_EQ((goalie->m_eCurrentDesire & D_RECOVER) != 0, c.state == 1) << c.turn;
        EXPECT_EQ(Playing(), c.state == 1 ? ANM_BUT_TO_RDY : ANM_BUT_IDLE) << c.turn;
        // Holds for every case: the controller context is set whether he stays down or starts to
        // get up.
        EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_CreaseMovement);
    }
}

// The first two cases make him move, state 2 to the blocker side and state 3 to the glove side.
// The rest each change one value of one of those two and expect the idle, so a failure names the
// one condition that broke.
TEST_F(GoalieDown, InTheButterflyHeShufflesTowardsHisPointUnlessNothingIsToBeGained)
{
    struct Case {
        const char* what;
        int bearing;
        // The distance and bearing go to Desire(), which sets up the point he wants. The other
        // three are written straight into his fields: sideways distance to his best position, then
        // to each post.
        float d, sideToBest, blockerPost, glovePost;
        bool clock, human;
        int state;
    };
    const Case cases[] = {
        {"to his blocker side", kBlocker, 0.5f, 0.5f, 1.0f, 1.0f, false, false, 2},
        {"to his glove side", kGlove, 0.5f, 0.5f, 1.0f, 1.0f, false, false, 3},
        {"at the blocker post", kBlocker, 0.5f, 0.5f, 0.1f, 1.0f, false, false, 0},
        {"at the glove post", kGlove, 0.5f, 0.5f, 1.0f, 0.1f, false, false, 0},
        {"sideways already near his best position", kBlocker, 0.5f, 0.1f, 1.0f, 1.0f, false, false, 0},
        {"at his point", kBlocker, 0.03f, 0.5f, 1.0f, 1.0f, false, false, 0},
        {"his side-step clock running", kGlove, 0.5f, 0.5f, 1.0f, 1.0f, true, false, 0},
        {"a pad drives him", kGlove, 0.5f, 0.5f, 1.0f, 1.0f, false, true, 0},
    };
    for (const Case& c : cases) {
        Goalie(SM_BUTTERFLY_MOVEMENT, 0, ANM_BUT_IDLE);
        KeepHimDown();
        goalie->m_aInitialMoveStateAngle = kUpIce;
        goalie->m_fSideDist2BestSavePosition = c.sideToBest;
        goalie->m_fSideDist2BlockerPost = c.blockerPost;
        goalie->m_fSideDist2GlovePost = c.glovePost;
        // The clock is started but no time passes before the machine is called, so it is still
        // running when the shuffle is considered.
        if (c.clock) {
            goalie->m_pSideStepRepeatClock->Reset(0.0f, gGStepResetTime, 1.0f);
            goalie->m_pSideStepRepeatClock->Start();
        }
        // Declared outside the if so that it outlives the machine call; inside, the goalie would
        // be left pointing at a dead object.
        tController pad(0);
        if (c.human)
            goalie->m_pController = &pad;
        Desire(c.d, c.bearing);
        goalie->smButterflyMovement();
        // The pad dies at the end of this pass, so the pointer has to be cleared before the next
        // case uses the goalie.
        goalie->m_pController = nullptr;
        EXPECT_EQ(goalie->m_nStateVariable, c.state) << c.what;
        // The expected row is read from the lookup by state, which ties the two together: a right
        // state with the wrong animation still fails.
        EXPECT_EQ(Playing(), ButterflyLookup[c.state].ani) << c.what;
        // He may turn in the idle, but a shuffle that has just begun locks his facing.
        EXPECT_EQ(goalie->m_bAllowBodyRotation, c.state == 0) << c.what;
        EXPECT_TRUE(goalie->m_bUpdateDesiredXY) << c.what;
    }
}

// The shuffle is stepped by hand at two points, its start and frame 6.5, and then run on until the
// state changes. The idle to follow is already queued on the first call, long before the shuffle
// is over.
TEST_F(GoalieDown, AButterflyShuffleEndsInTheButterflyAndTurnsNothingAtItsStart)
{
    for (int state : {2, 3}) {
        Goalie(SM_BUTTERFLY_MOVEMENT, state, ButterflyLookup[state].ani);
        goalie->smButterflyMovement();
        EXPECT_FALSE(goalie->m_bAllowBodyRotation) << state;
        EXPECT_EQ(goalie->m_eNextAnim, ANM_BUT_IDLE);
        EXPECT_EQ(goalie->m_nNextStateVariable, 0);
        // fTvalue is the fraction of the animation played, so a frame number is divided by the
        // last frame. Frame 6.5 is past the point where turning is allowed again.
        goalie->pAnimations[0]->fTvalue = 6.5f / goalie->pAnimations[0]->pAASQActive->Interval.end;
        goalie->smButterflyMovement();
        EXPECT_TRUE(goalie->m_bAllowBodyRotation) << state;
        // Played out, the butterfly idle follows.
        ASSERT_GT(RunUntilStateChanges(120), 0) << state;
        EXPECT_EQ(goalie->m_nStateVariable, 0);
        EXPECT_EQ(Playing(), ANM_BUT_IDLE);
    }
}

// Two calls are needed. The first, with the move under way, only queues the next animation and
// state; the second, after it has played out, changes the machine. Switching on the first would
// cut the move off.
TEST_F(GoalieDown, UpFromTheButterflyOrDownOntoASideHeChangesMachineOnceTheMoveIsOver)
{
    struct Case {
        int state;
        tStateMachine machine;
        // A state number of the machine he goes to, not of the butterfly: 15 is the idle in the
        // side machines, 0 the idle in the crease.
        int machineState;
        int anim;
    };
    const Case cases[] = {
        {1, SM_CREASE_MOVEMENT, 0, ANM_RDY_IDLE},
        {4, SM_ONGLOVESIDE_MOVEMENT, 15, ANM_SDB_IDLE},
        {5, SM_ONBLOCKERSIDE_MOVEMENT, 15, ANM_SDG_IDLE},
    };
    for (const Case& c : cases) {
        Goalie(SM_BUTTERFLY_MOVEMENT, c.state, ButterflyLookup[c.state].ani);
        goalie->smButterflyMovement();
        EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_BUTTERFLY_MOVEMENT) << c.state;
        EXPECT_EQ(goalie->m_eNextAnim, c.anim) << c.state;
        EXPECT_EQ(goalie->m_nNextStateVariable, c.machineState) << c.state;
        PlayedOut();
        goalie->smButterflyMovement();
        EXPECT_EQ(goalie->m_eCurrentStateMachine, c.machine) << c.state;
        EXPECT_EQ(goalie->m_nStateVariable, c.machineState) << c.state;
        EXPECT_EQ(Playing(), c.anim) << c.state;
    }
}

// State -1 stands for no entry in the butterfly lookup, so it must not be used as an index. The
// save's own animation plays until it is over, and then the save's action, turbo flag, info and
// desire are cleared in one call.
TEST_F(GoalieDown, ASaveLeftInTheButterflyPlaysOutThenFreesHim)
{
    Goalie(SM_BUTTERFLY_MOVEMENT, -1, ANM_RDYBUT_SAVE_LOW_MIDDLE);
    KeepHimDown();
    const tSaveAnimData save = {SM_BUTTERFLY_MOVEMENT, eReadyToButterfly, 10, 0, 5.0f, nullptr};
    // The goalie holds a pointer to a local object. The machine drops it when the save is over,
    // which the nullptr check below confirms.
    goalie->m_pCurrentSaveInfo = &save;
    goalie->m_eCurrentAction = A_THROWSAVE;
    goalie->m_bTurboAction = 1;
    // Two desires are set so that the end can show that D_SAVE_PUCK is removed and D_GOALIE_LOGIC
    // kept, not the whole mask wiped.
    goalie->m_eCurrentDesire = D_SAVE_PUCK | D_GOALIE_LOGIC;
    // Halfway through, so the save cannot count as played out yet.
    goalie->pAnimations[0]->fTvalue = 0.5f;
    goalie->smButterflyMovement();
    // Still saving: nothing is read from the lookup, nothing changes.
    EXPECT_EQ(goalie->m_nStateVariable, -1);
    EXPECT_EQ(Playing(), ANM_RDYBUT_SAVE_LOW_MIDDLE);
    EXPECT_EQ(goalie->m_eCurrentAction, A_THROWSAVE);
    EXPECT_EQ(goalie->m_pCurrentSaveInfo, &save);

    PlayedOut();
    goalie->smButterflyMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 0);
    EXPECT_EQ(Playing(), ANM_BUT_IDLE);
    EXPECT_EQ(goalie->m_eCurrentAction, A_NONE);
    EXPECT_EQ(goalie->m_bTurboAction, 0);
    EXPECT_EQ(goalie->m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(goalie->m_eCurrentDesire, D_GOALIE_LOGIC);
}

TEST_F(GoalieDown, AButterflyStateBeyondTheLookupIsTheIdle)
{
    // 5 is the highest butterfly state the other tests use; 6 is the first past it, and 100 is far
    // out.
    for (int state : {6, 9, 100}) {
        // He starts on a shuffle row, so finding the idle playing shows that the machine really
        // started it.
        Goalie(SM_BUTTERFLY_MOVEMENT, state, ANM_BUT_IDLE_TO_BLOCKER_NEAR);
        KeepHimDown();
        goalie->m_aInitialMoveStateAngle = kUpIce;
        // With no sideways distance to make up, no shuffle can take the place of the idle.
        goalie->m_fSideDist2BestSavePosition = 0.0f;
        goalie->smButterflyMovement();
        EXPECT_EQ(goalie->m_nStateVariable, 0) << state;
        EXPECT_EQ(Playing(), ANM_BUT_IDLE) << state;
    }
}

TEST_F(GoalieDown, OnHisSeatHeWaitsThenSavePlayedOutReturnsHimToTheSeat)
{
    // Sideways near his best position he has no lunge to make.
    Goalie(SM_ONASS_MOVEMENT, 15, ANM_ASS_IDLE);
    KeepHimDown();
    // Below the 0.6 from which the lunge test further down sends him across.
    goalie->m_fSideDist2BestSavePosition = 0.5f;
    goalie->smOnAssMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 15);
    EXPECT_EQ(Playing(), ANM_ASS_IDLE);
    EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_SkateForward);
    EXPECT_TRUE(goalie->m_bAllowBodyRotation);
    EXPECT_TRUE(goalie->m_bUpdateDesiredXY);

    // A save from the seat: it plays on, then he sits again.
    Goalie(SM_ONASS_MOVEMENT, 10, ANM_ASS_SAVE_LOW_MIDDLE);
    KeepHimDown();
    goalie->m_eCurrentAction = A_THROWSAVE;
    // D_SAVE_PUCK is the one desire set, so D_NONE at the end shows it was removed.
    goalie->m_eCurrentDesire = D_SAVE_PUCK;
    goalie->pAnimations[0]->fTvalue = 0.5f;
    goalie->smOnAssMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 10);
    EXPECT_EQ(Playing(), ANM_ASS_SAVE_LOW_MIDDLE);
    EXPECT_EQ(goalie->m_eCurrentAction, A_THROWSAVE);
    PlayedOut();
    goalie->smOnAssMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 15);
    EXPECT_EQ(Playing(), ANM_ASS_IDLE);
    EXPECT_EQ(goalie->m_eCurrentAction, A_NONE);
    EXPECT_EQ(goalie->m_eCurrentDesire, D_NONE);

    // Beyond the lookup is the idle; a state below it reads nothing and
    // lets the save play out.
    Goalie(SM_ONASS_MOVEMENT, 20, ANM_ASS_IDLE);
    KeepHimDown();
    goalie->m_fSideDist2BestSavePosition = 0.5f;
    goalie->smOnAssMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 15);
    Goalie(SM_ONASS_MOVEMENT, -2, ANM_ASS_SAVE_HIGH_MIDDLE);
    KeepHimDown();
    goalie->pAnimations[0]->fTvalue = 0.5f;
    // A negative state must not index the lookup. Mid-save it is left as it is, and once the save
    // is over it becomes 15 like any other.
    goalie->smOnAssMovement();
    EXPECT_EQ(goalie->m_nStateVariable, -2);
    EXPECT_EQ(Playing(), ANM_ASS_SAVE_HIGH_MIDDLE);
    PlayedOut();
    goalie->smOnAssMovement();
    EXPECT_EQ(goalie->m_nStateVariable, 15);
    EXPECT_EQ(Playing(), ANM_ASS_IDLE);
}

// Frames 4 and 11 lie on either side of frame 10, up to which he turns with the root. All three
// machines use state 14 for getting up, so one sequence run through CallStateMachine() covers
// them.
TEST_F(GoalieDown, GettingUpTurnsWithTheRootOnlyWhileLowThenStandsHimInTheCrease)
{
    struct Case {
        tStateMachine machine;
        int anim;
    };
    const Case cases[] = {
        {SM_ONASS_MOVEMENT, ANM_ASS_TO_RDY},
        {SM_ONGLOVESIDE_MOVEMENT, ANM_SDB_TO_RDY},
        {SM_ONBLOCKERSIDE_MOVEMENT, ANM_SDG_TO_RDY},
    };
    for (const Case& c : cases) {
        Goalie(c.machine, 14, c.anim);
        tAnimation* slot = goalie->pAnimations[0];
        const float end = slot->pAASQActive->Interval.end;
        slot->fTvalue = 4.0f / end;
        goalie->CallStateMachine();
        // The flag sits in the animation's info and not in the slot. Once cleared late in the move
        // it has to be set again when the row next starts, or his next rise would not turn; the
        // end of this loop checks that.
        EXPECT_EQ(slot->pAnimInfo->nApplyRootRotation, 1) << c.anim;
        EXPECT_EQ(goalie->m_eNextAnim, ANM_RDY_IDLE);
        EXPECT_EQ(goalie->m_nNextStateVariable, 0);
        slot->fTvalue = 11.0f / end;
        goalie->CallStateMachine();
        EXPECT_EQ(slot->pAnimInfo->nApplyRootRotation, 0) << c.anim;
        EXPECT_EQ(goalie->m_eCurrentStateMachine, c.machine);
        PlayedOut();
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_CREASE_MOVEMENT) << c.anim;
        EXPECT_EQ(goalie->m_nStateVariable, 0);
        EXPECT_EQ(Playing(), ANM_RDY_IDLE);
        // The next start of the row turns with its root again.
        Goalie(c.machine, 14, c.anim);
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->pAnimations[0]->pAnimInfo->nApplyRootRotation, 1) << c.anim;
    }
}

// Either cause is enough by itself. Facing may drift between 0x0F00 and 0x1100 before he rises, in
// both directions, unlike in the butterfly where clockwise never counts. The sideways limit lies
// between 0.69 and 0.71.
TEST_F(GoalieDown, LyingOnASideHeGetsUpWhenHisFacingOrHisPositionHasMovedOn)
{
    struct Case {
        int facingDrift;
        float sideToBest;
        bool up;
    };
    const Case cases[] = {
        {0, 0.3f, false}, {0x0F00, 0.3f, false}, {0x1100, 0.3f, true}, {-0x1100, 0.3f, true},
        {0, 0.69f, false}, {0, 0.71f, true},
    };
    for (tStateMachine machine : {SM_ONGLOVESIDE_MOVEMENT, SM_ONBLOCKERSIDE_MOVEMENT}) {
        const bool glove = machine == SM_ONGLOVESIDE_MOVEMENT;
        for (const Case& c : cases) {
            Goalie(machine, 15, glove ? ANM_SDB_IDLE : ANM_SDG_IDLE);
            KeepHimDown();
            goalie->m_aInitialMoveStateAngle = kUpIce;
            // The desired facing is what is moved here, so he rises because of where he wants to
            // look, even before his body has turned.
            goalie->m_aDesiredBodyDirection = static_cast<unsigned short>(kUpIce + c.facingDrift);
            goalie->m_fSideDist2BestSavePosition = c.sideToBest;
            goalie->CallStateMachine();
            // Lying on a side he may not turn, whether he stays there or has just begun to rise.
            EXPECT_FALSE(goalie->m_bAllowBodyRotation);
            EXPECT_EQ(goalie->m_nStateVariable, c.up ? 14 : 15) << machine << " " << c.facingDrift << " " << c.sideToBest;
            EXPECT_EQ((goalie->m_eCurrentDesire & D_RECOVER) != 0, c.up);
            const int idle = glove ? ANM_SDB_IDLE : ANM_SDG_IDLE;
            const int up = glove ? ANM_SDB_TO_RDY : ANM_SDG_TO_RDY;
            EXPECT_EQ(Playing(), c.up ? up : idle) << machine;
        }
    }
}

// State 1 shows the choice of lookup best. On the glove side it has a row when the save began in
// the butterfly and none from the ready stance; on the blocker side it is the other way round.
// State 5 is 7 * 0 + 5, the high row's GLOVE_FAR.
TEST_F(GoalieDown, OnASideTheSaveLookupFollowsTheStanceTheSaveStartedIn)
{
    struct Case {
        tStateMachine machine;
        tSaveState stance;
        int state;
        int anim;  // -1: whatever played goes on
    };
    const Case cases[] = {
        {SM_ONGLOVESIDE_MOVEMENT, eReadyToSide, 0, ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME},
        {SM_ONGLOVESIDE_MOVEMENT, eButterflyToSide, 0, ANM_BUTSDB_SAVE_HIGH_BLOCKER_EXTREME},
        {SM_ONGLOVESIDE_MOVEMENT, eReadyToSide, 1, -1},
        {SM_ONGLOVESIDE_MOVEMENT, eButterflyToSide, 1, ANM_BUTSDB_SAVE_HIGH_BLOCKER_FAR},
        {SM_ONBLOCKERSIDE_MOVEMENT, eReadyToSide, 1, ANM_RDYSDG_SAVE_HIGH_BLOCKER_FAR},
        {SM_ONBLOCKERSIDE_MOVEMENT, eButterflyToSide, 1, -1},
        {SM_ONBLOCKERSIDE_MOVEMENT, eButterflyToSide, 5, ANM_BUTSDG_SAVE_HIGH_GLOVE_FAR},
    };
    for (const Case& c : cases) {
        // The butterfly idle is not a side save, so it is still playing exactly when the lookup
        // had no row to give.
        Goalie(c.machine, c.state, ANM_BUT_IDLE);
        const tSaveAnimData save = {c.machine, c.stance, c.state, 0, 5.0f, nullptr};
        goalie->m_pCurrentSaveInfo = &save;
        goalie->pAnimations[0]->fTvalue = 0.3f;
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_nStateVariable, c.state);
        EXPECT_EQ(Playing(), c.anim < 0 ? ANM_BUT_IDLE : c.anim) << c.machine << " " << c.stance << " " << c.state;
        EXPECT_EQ(goalie->m_pControllerContext, &tPlayer::Joy_SkateForward);
        // The save info is local to this pass, so the goalie must not keep its address.
        goalie->m_pCurrentSaveInfo = nullptr;
    }
}

TEST_F(GoalieDown, DroppedOntoASideTheTransitionPlaysOnIntoTheSideIdle)
{
    struct Case {
        tStateMachine machine;
        int state;
        int drop, idle;
    };
    const Case cases[] = {
        {SM_ONGLOVESIDE_MOVEMENT, 8, ANM_BUT_IDLE_TO_SDB, ANM_SDB_IDLE},
        {SM_ONBLOCKERSIDE_MOVEMENT, 12, ANM_BUT_IDLE_TO_SDG, ANM_SDG_IDLE},
    };
    for (const Case& c : cases) {
        Goalie(c.machine, c.state, c.drop);
        // At 0.4 the drop is still under way: the idle is queued, but the state and the animation
        // stay.
        goalie->pAnimations[0]->fTvalue = 0.4f;
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_nStateVariable, c.state);
        EXPECT_EQ(Playing(), c.drop);
        EXPECT_EQ(goalie->m_eNextAnim, c.idle);
        EXPECT_EQ(goalie->m_nNextStateVariable, 15);
        // The drop holds its last frame: once it is over he lies idle.
        PlayedOut();
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_nStateVariable, 15);
        EXPECT_EQ(Playing(), c.idle);
    }
}

TEST_F(GoalieDown, ASavePlayedOutOnASideLeavesHimLyingThere)
{
    for (tStateMachine machine : {SM_ONGLOVESIDE_MOVEMENT, SM_ONBLOCKERSIDE_MOVEMENT}) {
        const bool glove = machine == SM_ONGLOVESIDE_MOVEMENT;
        // Both machines start from the same save row, so the idle that follows has to come from
        // the machine he is in and not from the row that played.
        Goalie(machine, 0, ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME);
        KeepHimDown();
        goalie->m_eCurrentAction = A_THROWSAVE;
        // D_RECOVER is set as well, and the end of the save has to clear both.
        goalie->m_eCurrentDesire = D_SAVE_PUCK | D_RECOVER;
        PlayedOut();
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_nStateVariable, 15) << machine;
        EXPECT_EQ(Playing(), glove ? ANM_SDB_IDLE : ANM_SDG_IDLE);
        EXPECT_EQ(goalie->m_eCurrentAction, A_NONE);
        EXPECT_EQ(goalie->m_eCurrentDesire, D_NONE);
        // Beyond the lookup is the idle.
        Goalie(machine, 16, glove ? ANM_SDB_IDLE : ANM_SDG_IDLE);
        KeepHimDown();
        goalie->m_aInitialMoveStateAngle = kUpIce;
        // With no drift in facing and 0.3 sideways, neither reason for getting up from a side
        // applies, which leaves the idle.
        goalie->m_fSideDist2BestSavePosition = 0.3f;
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_nStateVariable, 15);
    }
}

// The sign of the best position picks the side and the distance picks the zone: 0.45 is too near
// to lunge, 0.6 gives a far low save and 0.8 an extreme high one. With the puck under his own
// team's control, 0.6 gives no lunge.
TEST_F(GoalieDown, OnHisSeatHeLungesAcrossToTheSideOfHisBestPosition)
{
    // The puck straight out in front; his best position off to one side.
    struct Case {
        float bestX;      // + his blocker side
        float sideToBest;
        bool ourPuck;
        int zone;         // 0: no lunge
    };
    const Case cases[] = {
        {0.6f, 0.6f, false, eFarRightLow},   {0.8f, 0.8f, false, eExtremeRightHigh},
        {-0.6f, 0.6f, false, eFarLeftLow},   {-0.8f, 0.8f, false, eExtremeLeftHigh},
        {0.6f, 0.6f, true, 0},               {0.45f, 0.45f, false, 0},
    };
    for (const Case& c : cases) {
        Goalie(SM_ONASS_MOVEMENT, 15, ANM_ASS_IDLE);
        KeepHimDown();
        scene->puck->m_pTeamInControl = &scene->teams[c.ourPuck ? 0 : 1];
        goalie->m_v2BestSavePosition = bVector2(c.bestX, -22.5f);
        // Kept equal to the size of bestX by hand; the machine is given both, so they have to
        // agree.
        goalie->m_fSideDist2BestSavePosition = c.sideToBest;
        goalie->m_aInitialMoveStateAngle = kUpIce;
        goalie->smOnAssMovement();
        if (c.zone == 0) {
            EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_ONASS_MOVEMENT) << c.bestX;
            EXPECT_EQ(goalie->m_nStateVariable, 15) << c.bestX;
            continue;
        }
        // The expected machine, state and row come from the same table the game uses. The test
        // therefore pins which zone is chosen, not what the table holds for it.
        const tSaveAnimData* save = tGoalie::GetSaveAnimData(eOnAss, c.zone);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(goalie->m_pCurrentSaveInfo, save) << c.bestX;
        EXPECT_EQ(goalie->m_eCurrentAction, A_THROWSAVE) << c.bestX;
        EXPECT_EQ(goalie->m_eCurrentStateMachine, save->eStateMachine) << c.bestX;
        EXPECT_EQ(goalie->m_nStateVariable, save->nStateVariable) << c.bestX;
        EXPECT_EQ(Playing(), SaveOnAssLookup[save->nStateVariable].ani) << c.bestX;
    }
}

// KeepHimDown() is left out on purpose here. The idle cases rise at once, and the played-out saves
// go straight to getting up in the same call, without a stop in the idle.
TEST_F(GoalieDown, WithNothingToStayDownForHeGetsUp)
{
    // The clock stopped: down in the butterfly, on his seat or a side, in
    // his idle or at the end of a save, he gets up.
    struct Case {
        tStateMachine machine;
        int state;
        int anim;
        bool playedOut;
        int up;
        int upAnim;
    };
    const Case cases[] = {
        {SM_BUTTERFLY_MOVEMENT, 0, ANM_BUT_IDLE, false, 1, ANM_BUT_TO_RDY},
        {SM_BUTTERFLY_MOVEMENT, -1, ANM_RDYBUT_SAVE_LOW_MIDDLE, true, 1, ANM_BUT_TO_RDY},
        {SM_ONASS_MOVEMENT, 15, ANM_ASS_IDLE, false, 14, ANM_ASS_TO_RDY},
        {SM_ONASS_MOVEMENT, 10, ANM_ASS_SAVE_LOW_MIDDLE, true, 14, ANM_ASS_TO_RDY},
        {SM_ONGLOVESIDE_MOVEMENT, 15, ANM_SDB_IDLE, false, 14, ANM_SDB_TO_RDY},
        {SM_ONBLOCKERSIDE_MOVEMENT, 0, ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME, true, 14, ANM_SDG_TO_RDY},
    };
    for (const Case& c : cases) {
        Goalie(c.machine, c.state, c.anim);
        goalie->m_aInitialMoveStateAngle = kUpIce;
        // 0.3 is under the limits for leaving a side and for lunging from the seat, so neither can
        // explain what he does.
        goalie->m_fSideDist2BestSavePosition = 0.3f;
        // Checks the setup first: if he had a reason to stay down, the results below would mean
        // nothing.
        ASSERT_TRUE(goalie->ShouldRecover()) << c.machine;
        if (c.playedOut)
            PlayedOut();
        goalie->CallStateMachine();
        EXPECT_EQ(goalie->m_nStateVariable, c.up) << c.machine << " " << c.state;
        EXPECT_NE(goalie->m_eCurrentDesire & D_RECOVER, 0) << c.machine << " " << c.state;
        EXPECT_EQ(Playing(), c.upAnim) << c.machine << " " << c.state;
    }
}

}  // namespace
