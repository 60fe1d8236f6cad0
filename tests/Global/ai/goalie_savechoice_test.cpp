// Which save the goalie makes: the save table, the zone of a shot, the
// stance he saves from, the wait before the save, going down early, the
// slide post to post, when a save is dropped, and both ends of a shot as it
// leaves the stick.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/phobject/Rink.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using namespace shottest;

// Checks the save table by itself, then the goalie's choice from it, then the whole reading of a
// shot at its release. The SaveTable tests need no scene and look records up by stance and zone.
// SaveChoice sets up a goalie and a shooter and calls the zone, stance, wait and abort decisions
// one by one, while ShotRelease runs PickSaveAndGoalTargets, which brings them together. The zone,
// speed and target point of a choice are static members of tSaveAnimData, so some tests write them
// by hand to stand for an earlier choice. kG is the y of the home goal line.
constexpr float kG = -RINK_GOAL_LINE_Y;

TEST(SaveTable, EveryRecordFollowsItsStanceAndZone)
{
    // The slide stance ePostToPost is the end of this loop and not part of it; its records don't
    // follow the zone and are checked further down.
    for (int s = eReady; s < ePostToPost; ++s) {
        for (int z = eExtremeRightHigh; z < eNumSaveZones; ++z) {
            SCOPED_TRACE(std::to_string(s) + " " + std::to_string(z));
            const tSaveAnimData* r = tGoalie::GetSaveAnimData(s, z);
            EXPECT_EQ(r->eSaveState, s);
            // The two stances that end on a side have no animation for zones 5 to 10, the middle
            // and near columns. Their records exist all the same and carry -1.
            const bool noAnimation = (s == eReadyToSide || s == eButterflyToSide) && z >= 5 && z <= 10;
            // High zones are odd and count 0 to 6, low zones are even and count 7 to 13. Zone 5
            // gives (5 - 1) / 2 = 2, and zone 6 gives 7 + (6 - 2) / 2 = 9, so high and low of one
            // column lie 7 apart.
            const int expected = noAnimation ? -1 : ((z & 1) ? (z - 1) / 2 : 7 + (z - 2) / 2);
            EXPECT_EQ(r->nStateVariable, expected);
            // Holds for the records without an animation too, so an impact frame doesn't show that
            // a record can be played. nStateVariable does.
            EXPECT_GE(r->fImpactFrame, 4.0f);
            if (!noAnimation)
                EXPECT_GT(SaveRecordAnim(r, false), 0);
            else
                EXPECT_EQ(SaveRecordAnim(r, false), -1);
        }
        // Nothing plays outside the zones; only the catch keeps its glove.
        const tSaveAnimData* out = tGoalie::GetSaveAnimData(s, eOutsideSaveZones);
        EXPECT_EQ(out->nStateVariable, -1);
        EXPECT_EQ(out->nJointIndex, -1);
        EXPECT_EQ(out->fImpactFrame, -1.0f);
        // Compares two yes-or-no answers: a callback has to be there for eReadyCatchPuck and
        // absent for every other stance in the loop.
        EXPECT_EQ(out->pCallback != nullptr, s == eReadyCatchPuck);
        EXPECT_EQ(SaveRecordAnim(out, false), -1);
    }
    // For a slide the zone makes no difference to the state variable, and no puck handler is
    // attached.
    for (int z = 0; z < eNumSaveZones; ++z) {
        const tSaveAnimData* r = tGoalie::GetSaveAnimData(ePostToPost, z);
        EXPECT_EQ(r->nStateVariable, 0);
        EXPECT_EQ(r->pCallback, nullptr);
    }
}

TEST(SaveTable, MachinesJointsFramesAndHandlers)
{
    struct Case {
        int stance, zone;
        tStateMachine machine;
        int joint;
        float frame;
        tBipedPuckResolveCallback handler;
        int anim;
    };
    // A sample across the stances, since machine, joint and frame can't be worked out from the
    // zone. From eReadyToSide, for example, the extreme right high zone leads to
    // SM_ONGLOVESIDE_MOVEMENT and the far right low zone to SM_ONBLOCKERSIDE_MOVEMENT, and the
    // joint goes from the left hand to the left foot.
    const Case cases[] = {
        {eReady, eMiddleLow, SM_READYTOBUTTERFLY, eBJI_Puck, 8, &tPlayer::BipedPuckGoalieStickSaveCallback,
         ANM_RDYBUT_SAVE_LOW_MIDDLE},
        {eReady, eFarRightHigh, SM_SAVE_READY, eBJI_Puck, 8, &tPlayer::BipedPuckGoalieBlockerSaveCallback,
         ANM_RDYRDY_SAVE_HIGH_BLOCKER_FAR},
        {eReady, eFarLeftLow, SM_SAVE_READY, eBJI_Puck, 8, &tPlayer::BipedPuckGoaliePadSaveCallback,
         ANM_RDYRDY_SAVE_LOW_GLOVE_FAR},
        {eReadyToSide, eExtremeRightHigh, SM_ONGLOVESIDE_MOVEMENT, eBJI_L_Hand, 12,
         &tPlayer::BipedPuckGoalieGloveSaveCallback, ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME},
        {eReadyToSide, eFarRightLow, SM_ONBLOCKERSIDE_MOVEMENT, eBJI_L_Foot, 8, nullptr,
         ANM_RDYSDG_SAVE_LOW_BLOCKER_FAR},
        {eButterflyToSide, eFarRightHigh, SM_ONGLOVESIDE_MOVEMENT, eBJI_L_UpperArm, 6, nullptr,
         ANM_BUTSDB_SAVE_HIGH_BLOCKER_FAR},
        {eButterflyToSide, eFarLeftHigh, SM_ONBLOCKERSIDE_MOVEMENT, eBJI_R_UpperArm, 6, nullptr,
         ANM_BUTSDG_SAVE_HIGH_GLOVE_FAR},
        {eReadyCatchPuck, eNearLeftLow, SM_SAVE_READY, eBJI_Puck, 10, nullptr, ANM_RDYRDY_SAVE_DUCK_HIGH_MIDDLE},
        {eGloveSide, eExtremeRightLow, SM_SAVE_GLOVESIDE, eBJI_Head, 8, nullptr, ANM_SDB_SAVE},
        {eBlockerSide, eNearLeftLow, SM_SAVE_BLOCKERSIDE, eBJI_L_Clavicle, 8, nullptr, ANM_SDG_SAVE},
        {eOnAss, eExtremeLeftHigh, SM_SAVE_ONASS, eBJI_R_Foot, 17, nullptr, ANM_ASS_SAVE_HIGH_GLOVE_NEAR},
        {ePokeCheck, eNearRightLow, SM_SAVE_POKECHECK, eBJI_R_Foot, 5, nullptr, ANM_RDYBUT_SAVE_LOW_BLOCKER_NEAR},
        {eButterfly, eMiddleHigh, SM_SAVE_BUTTERFLY, eBJI_R_UpperArm, 4, nullptr, ANM_BUTBUT_SAVE_HIGH_MIDDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.anim));
        // The record is looked up once and its fields compared one by one, so a failure names the
        // field that moved.
        const tSaveAnimData* r = tGoalie::GetSaveAnimData(c.stance, c.zone);
        EXPECT_EQ(r->eStateMachine, c.machine);
        EXPECT_EQ(r->nJointIndex, c.joint);
        EXPECT_EQ(r->fImpactFrame, c.frame);
        EXPECT_TRUE(r->pCallback == c.handler);
        EXPECT_EQ(SaveRecordAnim(r, false), c.anim);
    }
    // The short drops onto a side and the slides across the crease.
    EXPECT_EQ(SaveRecordAnim(&TransitionToButterflySaveAnimData[0], false), ANM_BUT_IDLE_TO_SDG);
    // Index 0 is the drop to SDG and index 1 the drop to SDB. Code that picks from this array by
    // number depends on the order.
    EXPECT_EQ(SaveRecordAnim(&TransitionToButterflySaveAnimData[1], false), ANM_BUT_IDLE_TO_SDB);
    EXPECT_EQ(TransitionToButterflySaveAnimData[0].nJointIndex, eBJI_L_Finger0);
    EXPECT_EQ(SaveRecordAnim(&PostToPostSaveAnimData[3], false), ANM_POST_GLOVE_TO_BUT_POST_BLOCKER);
    EXPECT_EQ(PostToPostSaveAnimData[1].fImpactFrame, 6.0f);
    // Getting up off a side he saves with the ready-to-side animations.
    EXPECT_EQ(SaveRecordAnim(tGoalie::GetSaveAnimData(eGloveSide, eExtremeRightHigh), true),
              ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME);
    // The flag changes the animation and not the record: without it, the records of eBlockerSide
    // sampled above play ANM_SDG_SAVE.
    EXPECT_EQ(SaveRecordAnim(tGoalie::GetSaveAnimData(eBlockerSide, eFarRightHigh), true),
              ANM_RDYSDG_SAVE_HIGH_BLOCKER_FAR);
}

// Gives each test a goalie standing in crease movement, in position and with no save committed,
// which is the state from which ChooseSave picks an eReady record. ShotRelease builds on the same
// start.
class SaveChoice : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        Ice();
        tGoalie& g = HomeGoalie();
        Scene::Place(g, 0.0f, -22.5f, kUp, ANM_RDY_IDLE);
        g.Animate();
        // Cleared because several decisions answer differently once a record is held:
        // ChooseShotZone follows the committed save, and ShouldButterfly refuses outright.
        g.m_pCurrentSaveInfo = nullptr;
        g.m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
        g.m_bInPositionForSave = true;
        Settle();
    }
    // The away centre carrying the puck at (x, y), facing down the ice.
    tSkater& Shooter(float x, float y)
    {
        // Allows a test to call this once per row: the puck is taken from its present carrier
        // before he is moved and given it again.
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        Away().m_pDisablePickup->Stop();
        // The 0.8 is the distance from skater to puck: he stands that much farther up the ice and
        // faces down it, which brings the puck to about y.
        Put(Away(), x, y + 0.8f, kDown);
        Carry(Away());
        Settle();
        return Away();
    }
};

TEST_F(SaveChoice, TheShotZoneIsTheTargetsThirdOfTheHeightAndSide)
{
    tGoalie& g = HomeGoalie();
    struct Case {
        float x, z;
        int zone;
    };
    // The height bands meet at 0.4064 and 0.8128, thirds of the 1.2192 m (4 ft) height of a goal.
    // The first three rows sit on either side of the upper edge, and 0.4064 itself still counts as
    // the bottom. The side is a separate bit, left out in the middle band.
    const Case cases[] = {
        {0.0f, 1.0f, szTop},
        {0.0f, 0.81280005f, szTop},
        {0.0f, 0.8127f, szMiddle},
        {0.5f, 0.6f, szMiddle | szRight},
        {-0.3f, 0.6f, szMiddle | szLeft},
        {0.3f, 0.3f, szBottom},  // low down the middle band is wider
        {0.5f, 0.4064f, szBottom | szRight},
        {-0.5f, 0.1f, szBottom | szLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z));
        EXPECT_EQ(g.ChooseShotZone(bVector3(c.x, kG, c.z)), c.zone);
    }
    // The away goalie sees the sides the other way round.
    EXPECT_EQ(AwayGoalie().ChooseShotZone(bVector3(0.5f, -kG, 0.6f)), szMiddle | szLeft);
}

TEST_F(SaveChoice, WithASaveCommittedTheShotZoneIsTheSavesPostOrWhereTheShotCrossesTheLine)
{
    tGoalie& g = HomeGoalie();
    // Matters for the last two cases, where the line of the shot is drawn from the puck to the
    // target.
    PuckAt(0.0f, -13.831f);
    g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eFarLeftLow);
    // The static zone has to be set beside the record, because no ChooseSave has run here to do
    // it.
    tSaveAnimData::nSaveZone = eFarLeftLow;
    // A glove-side save: the glove post, whatever the target.
    EXPECT_EQ(g.ChooseShotZone(bVector3(0.5f, kG, 0.6f)), szMiddle | szLeft);
    // The record stays eFarLeftLow while the static changes, and the answer follows the static. So
    // the side comes from nSaveZone, and the record does no more than say that a save is
    // committed.
    tSaveAnimData::nSaveZone = eFarRightHigh;
    EXPECT_EQ(g.ChooseShotZone(bVector3(-0.5f, kG, 0.6f)), szMiddle | szRight);
    // A middle save: where the shot crosses the goal line, a target behind it.
    tSaveAnimData::nSaveZone = eMiddleLow;
    // The target lies 10 m behind the line, about as far as the puck is in front, so the shot
    // crosses about halfway: x near -0.5 and height near 1.0, which is top left. In the next case
    // it crosses near x = 0.4 and height 0.2, inside the wider middle band low down.
    EXPECT_EQ(g.ChooseShotZone(bVector3(-1.0f, kG - 10.0f, 2.0f)), szTop | szLeft);
    EXPECT_EQ(g.ChooseShotZone(bVector3(0.8f, kG - 10.0f, 0.4f)), szBottom);
}

TEST_F(SaveChoice, AShotZoneAtExactlyTwoFeetIsHigh)
{
    tGoalie& g = HomeGoalie();
    Shooter(-3.0f, -14.0f);
    // The boundary itself belongs to the high zones. This split into two is separate from the
    // three height bands of ChooseShotZone, so the same target can be middle there and high here.
    const int high = g.ChooseSaveZone(&Away(), bVector3(0.6f, kG, 0.6096f), 0.0f);
    const int low = g.ChooseSaveZone(&Away(), bVector3(0.6f, kG, 0.6f), 0.0f);
    // The high zone of a column is the number just before its low one, and it is odd. The two
    // checks together pin both the column and the order.
    EXPECT_EQ(high, low - 1);
    EXPECT_EQ(high & 1, 1);
}

TEST_F(SaveChoice, ATiredGoalieSavesInTheNearZoneInsteadOfTheMiddle)
{
    tGoalie& g = HomeGoalie();
    Shooter(0.0f, -14.0f);
    const bVector3 target(-0.2f, kG, 0.2f);
    struct Case {
        float freshness, bonus;
        int zone;
    };
    // It takes both figures to move him off the middle. A freshness of 95 with a bonus of 20 is
    // not enough, nor is 80 with a bonus of 5, but 80 with 20 is. The target at x = -0.2 then
    // makes it the near zone on the left.
    for (const Case& c : {Case{100.0f, 20.0f, eMiddleLow}, Case{95.0f, 20.0f, eMiddleLow},
                          Case{80.0f, 5.0f, eMiddleLow}, Case{80.0f, 20.0f, eNearLeftLow}}) {
        SCOPED_TRACE(c.freshness);
        g.m_fFatigueMeter = c.freshness;
        pPuck->m_fLastShotFatigueBonus = c.bonus;
        EXPECT_EQ(g.ChooseSaveZone(&Away(), target, 0.0f), c.zone);
    }
}

TEST_F(SaveChoice, FromBeyondTheGoalLineDistanceHeCatchesIt)
{
    tGoalie& g = HomeGoalie();
    struct Case {
        float y, speed;
        int zone;
    };
    const Case cases[] = {
        {kG + 25.0f, 25.0f, eFarLeftHigh},  // slow from the far half
        {kG + 28.0f, 35.0f, eMiddleHigh},   // fast from within 30.831 m
        {kG + 32.0f, 35.0f, eFarLeftHigh},  // fast but from farther
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Each row has to choose afresh, not from the record of the row before.
        g.m_pCurrentSaveInfo = nullptr;
        Shooter(2.0f, c.y);
        // The target is low on the blocker side in all three rows, yet the zones come out high, on
        // the glove side or in the middle. At this range the zone follows the distance and the
        // speed and not the target.
        const tSaveAnimData* r = g.ChooseSave(&Away(), bVector3(0.7f, kG, 0.1f), c.speed, 0.0f);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->eSaveState, eReadyCatchPuck);
        EXPECT_EQ(tSaveAnimData::nSaveZone, c.zone);
        EXPECT_EQ(r, tGoalie::GetSaveAnimData(eReadyCatchPuck, c.zone));
        EXPECT_EQ(tSaveAnimData::fShotSpeed, c.speed);
    }
}

TEST_F(SaveChoice, TheWaitStartsTheDelayClockUnlessItIsAFrameOrLess)
{
    tGoalie& g = HomeGoalie();
    // A reference to the goalie's own clock, so the checks below see each later ChooseSave at work
    // on it.
    tClock& clock = *g.m_pSaveDelayClock;
    // Far out and slow: time to wait.
    Shooter(0.0f, -8.0f);
    ASSERT_NE(g.ChooseSave(&Away(), bVector3(0.3f, kG, 0.3f), 10.0f, 0.0f), nullptr);
    // Asks for the wait again after the choice. The answer has to match what ChooseSave put on the
    // clock, as nothing has moved in between.
    const float wait = g.CalculateSaveTimeAndPosition(true, true);
    EXPECT_GT(wait, 1.0f / 30.0f);
    EXPECT_TRUE(ClockRunning(&clock));
    EXPECT_NEAR(clock.counter, wait, 1e-4f);
    // The clock holds the wait as its start and counts down to zero.
    EXPECT_EQ(clock.end, 0.0f);
    // A delay on top of it counts too.
    ASSERT_NE(g.ChooseSave(&Away(), bVector3(0.3f, kG, 0.3f), 10.0f, 0.2f), nullptr);
    // The second choice restarts the clock with the new sum instead of adding to what was left on
    // it. A wait of 0.4 would give 0.6 here.
    EXPECT_NEAR(clock.counter, wait + 0.2f, 1e-3f);
    // Close in and fast: the save starts at once.
    g.m_pCurrentSaveInfo = nullptr;
    Shooter(0.0f, -21.0f);
    ASSERT_NE(g.ChooseSave(&Away(), bVector3(0.3f, kG, 0.3f), 40.0f, 0.0f), nullptr);
    EXPECT_LE(g.CalculateSaveTimeAndPosition(true, true), 1.0f / 30.0f);
    // ChooseSave has to stop the clock too, not just leave it unstarted: it was still running from
    // the slow shot above.
    EXPECT_FALSE(ClockRunning(&clock));
}

TEST_F(SaveChoice, TheStanceFollowsTheMachineHeIsIn)
{
    tGoalie& g = HomeGoalie();
    Shooter(0.0f, -14.0f);
    // A middle target keeps the table about the machine: for a far or extreme zone
    // ShouldChooseOnSideSave could change the stance.
    const bVector3 target(-0.2f, kG, 0.2f);  // the middle, low
    struct Case {
        tStateMachine machine;
        int subState, stateVariable;
        int stance;
    };
    // For some machines the stance depends on a second figure. In SM_BUTTERFLY_TO_ONSIDE it is the
    // state variable, 0 for the blocker side and 1 for the glove side. In
    // SM_ONBLOCKERSIDE_MOVEMENT it is the sub-state: 0 still on his side, 1 in the butterfly, 2
    // back to ready. In SM_SAVE_READY sub-state 1 gives the butterfly and 2 gives ready.
    const Case cases[] = {
        {SM_CREASE_MOVEMENT, 0, 0, eReady},
        {SM_SMOTHER, 0, 0, eOnAss},
        {SM_ONASS_MOVEMENT, 0, 15, eOnAss},
        {SM_BUTTERFLY_MOVEMENT, 0, 0, eButterfly},
        {SM_POKING, 0, 0, eReadyToButterfly},
        {SM_BLOCKPASS, 0, 1, eReadyToButterfly},
        {SM_BUTTERFLY_TO_ONSIDE, 0, 0, eBlockerSide},
        {SM_BUTTERFLY_TO_ONSIDE, 0, 1, eGloveSide},
        {SM_ONBLOCKERSIDE_MOVEMENT, 0, 15, eBlockerSide},
        {SM_ONBLOCKERSIDE_MOVEMENT, 1, 15, eButterfly},
        {SM_ONBLOCKERSIDE_MOVEMENT, 2, 14, eReady},
        {SM_ONGLOVESIDE_MOVEMENT, 0, 15, eGloveSide},
        {SM_SAVE_READY, 1, 0, eButterfly},
        {SM_SAVE_READY, 2, 0, eReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.machine) + "/" + std::to_string(c.subState));
        g.m_pCurrentSaveInfo = nullptr;
        // Machine, sub-state and state variable are written straight into the goalie. None of
        // these states is entered by playing it, so the choice sees these fields while his pose is
        // still the standing one.
        g.m_eCurrentStateMachine = c.machine;
        g.m_nActionSubState = c.subState;
        g.m_nStateVariable = c.stateVariable;
        const tSaveAnimData* r = g.ChooseSave(&Away(), target, 25.0f, 0.0f);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->eSaveState, c.stance);
    }
}

TEST_F(SaveChoice, ASaveAlreadyRunningKeepsItsRecord)
{
    tGoalie& g = HomeGoalie();
    Shooter(0.0f, -14.0f);
    const tSaveAnimData* running = tGoalie::GetSaveAnimData(eReady, eFarRightHigh);
    g.m_pCurrentSaveInfo = running;
    g.m_eCurrentStateMachine = SM_SAVE_READY;
    // Sub-state 0 is a ready save that has just begun, and ShouldReselectSave refuses a new choice
    // there. With sub-state 1 or 2 the same machine does choose again.
    g.m_nActionSubState = 0;
    // The target is low on the glove side, opposite to the running high blocker save, so getting
    // the same record back can't be a fresh choice that happens to agree.
    EXPECT_EQ(g.ChooseSave(&Away(), bVector3(-0.5f, kG, 0.2f), 25.0f, 0.0f), running);
    EXPECT_EQ(g.m_pCurrentSaveInfo, running);
}

TEST_F(SaveChoice, WhenNoRecordFitsNothingIsChosenOrWritten)
{
    tGoalie& g = HomeGoalie();
    Shooter(0.0f, -14.0f);
    g.m_eCurrentStateMachine = SM_BUTTERFLY_TO_ONSIDE;
    // In this machine 0 leads to the blocker side and 1 to the glove side; with 2 no record is
    // found.
    g.m_nStateVariable = 2;
    // Zone, speed and clock get values this call would not produce: the speed passed in is 30 and
    // not 17. Values that survive show that the method gives up before it writes anything shared.
    tSaveAnimData::nSaveZone = eNearLeftHigh;
    tSaveAnimData::fShotSpeed = 17.0f;
    g.m_pSaveDelayClock->Reset(0.5f, 0.0f, -1.0f);
    g.m_pSaveDelayClock->Start();
    // The one thing that does change: the record held before the call is dropped, so a failed
    // choice leaves the goalie with no save and not with the old one.
    g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eMiddleLow);
    EXPECT_EQ(g.ChooseSave(&Away(), bVector3(0.0f, kG, 0.2f), 30.0f, 0.0f), nullptr);
    EXPECT_EQ(g.m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(tSaveAnimData::nSaveZone, eNearLeftHigh);
    EXPECT_EQ(tSaveAnimData::fShotSpeed, 17.0f);
    EXPECT_TRUE(ClockRunning(g.m_pSaveDelayClock));
    EXPECT_EQ(g.m_pSaveDelayClock->counter, 0.5f);

    // At the release the shot then goes where the shooter aimed it.
    g.m_eCurrentAction = A_NONE;
    // save starts at 9, far outside the rink's net, so a write to it would show.
    bVector3 target(0.4f, kG, 0.5f), save(9.0f, 9.0f, 9.0f), goal(0.0f, 0.0f, 0.0f);
    // Chooses again inside and again finds no record, as machine and state variable are unchanged.
    // Target and save point are then left as they were passed in.
    g.PickSaveAndGoalTargets(&Away(), target, save, goal, 50.0f, false, SHOT_WRIST, 0);
    EXPECT_EQ(target.x, 0.4f);
    EXPECT_EQ(target.y, kG);
    EXPECT_EQ(target.z, 0.5f);
    EXPECT_EQ(save.x, 9.0f);
}

TEST_F(SaveChoice, OnASideOnlyForWideZonesAgainstAOneTimerOrWhenTiredOrAlreadyDown)
{
    tGoalie& g = HomeGoalie();
    Shooter(3.0f, -17.0f);
    struct Case {
        const char* what;
        eAction shooterAction;
        float freshness;
        tStateMachine machine;
        int zone;
        bool side;
    };
    // The first row has everything in favour (a one-timer, a very tired goalie, already down) and
    // is still refused for its near zone. The next two differ in freshness alone, 60 against 80,
    // and the last two in the machine alone. The fourth shows that tiredness without a one-timer
    // is not enough.
    const Case cases[] = {
        {"a near zone never", A_ONETIMER, 10.0f, SM_BUTTERFLY_MOVEMENT, eNearRightLow, false},
        {"a tired goalie against a one-timer", A_ONETIMER, 60.0f, SM_CREASE_MOVEMENT, eFarRightLow, true},
        {"a fresh one against a one-timer", A_ONETIMER, 80.0f, SM_CREASE_MOVEMENT, eFarRightLow, false},
        {"a far zone standing", A_WRISTSHOT, 60.0f, SM_CREASE_MOVEMENT, eFarLeftHigh, false},
        {"an extreme zone already down", A_WRISTSHOT, 100.0f, SM_SAVE_BUTTERFLY, eExtremeLeftLow, true},
        {"an extreme zone standing", A_WRISTSHOT, 100.0f, SM_CREASE_MOVEMENT, eExtremeLeftLow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Away().m_eCurrentAction = c.shooterAction;
        g.m_fFatigueMeter = c.freshness;
        g.m_eCurrentStateMachine = c.machine;
        EXPECT_EQ(g.ShouldChooseOnSideSave(c.zone), c.side);
    }
}

TEST_F(SaveChoice, PostToPostOnlyForAPassFromBehindTheLineAcrossToInFrontOfTheNet)
{
    tGoalie& g = HomeGoalie();
    // Guarding the corner is what allows the slide. The end of the test asks about the same pass
    // from another machine.
    g.m_eCurrentStateMachine = SM_GUARD_CORNER;
    // The fields from here to the pass clock make up a pass in flight by hand: a moving puck, a
    // receiver, the release type, no contact since the release and a running clock.
    PuckAt(-1.0f, kG - 1.5f);
    pPuck->Current().v4Velocity = bVector4(5.0f, 3.0f, 0.0f, 0.0f);
    pPuck->m_pPassTarget = &Away(1);
    pPuck->m_eReleaseType = RT_PASS;
    pPuck->m_nCollidedSinceRelease = 0;
    pPuck->m_pPassClock->Reset(0.0f, 2.0f, 1.0f);
    pPuck->m_pPassClock->Start();
    Put(Away(1), 2.0f, kG + 2.0f, kDown);
    struct Case {
        const char* what;
        bVector2 release, receiver;
        bool slide;
    };
    // The first row meets every condition and each later row breaks one. The release has to lie
    // behind the goal line and on the other side from the receiver, and the receiver in front of
    // it but not too far: 2 m out is accepted, 4.5 m is not.
    const Case cases[] = {
        {"from behind, across, in front", bVector2(-1.5f, kG - 1.5f), bVector2(1.5f, kG + 2.0f), true},
        {"from in front of the line", bVector2(-1.5f, kG + 1.0f), bVector2(1.5f, kG + 2.0f), false},
        {"along the same side", bVector2(1.5f, kG - 1.5f), bVector2(1.5f, kG + 2.0f), false},
        {"to a man too far out", bVector2(-1.5f, kG - 1.5f), bVector2(1.5f, kG + 4.5f), false},
        {"to a man behind the line", bVector2(-1.5f, kG - 1.5f), bVector2(1.5f, kG - 0.2f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pPuck->m_v2ReleaseXY = c.release;
        // The receiver's place is judged by this field: he was put on the ice once, before the
        // loop, and the rows move nothing but this.
        Away(1).m_v2ActionXY = c.receiver;
        Settle();
        // Checked in every row, since four of them expect a no, which a pass that had already
        // ended would give as well.
        ASSERT_TRUE(pPuck->IsPassInProgress());
        EXPECT_EQ(g.ShouldSavePostToPost(), c.slide);
    }
    // Down in the butterfly, or already sliding, he does not.
    pPuck->m_v2ReleaseXY = cases[0].release;
    Away(1).m_v2ActionXY = cases[0].receiver;
    g.m_pCurrentSaveInfo = &PostToPostSaveAnimData[2];
    EXPECT_FALSE(g.ShouldSavePostToPost());
    // With the slide record gone, the machine is all that differs from the accepted case.
    g.m_pCurrentSaveInfo = nullptr;
    g.m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
    EXPECT_FALSE(g.ShouldSavePostToPost());
}

TEST_F(SaveChoice, APlayThatSendsTheGoalieOutDropsTheSaveAMissingPlayDoesNot)
{
    tGoalie& g = HomeGoalie();
    PuckAt(0.0f, -15.0f);
    tTeam& home = scene->teams[0];
    // Lives on the stack while the team points at it, so the pointer is cleared at the end of the
    // test.
    tPlay play;
    home.m_pCurrentPlay = nullptr;
    EXPECT_FALSE(g.ShouldAbortSave());
    // The same play with and without the 0x40 bit gives yes and no, so that bit decides and the
    // rest of the type does not.
    play.eType = 0x40 | 1;
    home.m_pCurrentPlay = &play;
    EXPECT_TRUE(g.ShouldAbortSave());
    play.eType = 1;
    EXPECT_FALSE(g.ShouldAbortSave());
    // A loose puck that has hit something since it was shot.
    pPuck->m_nCollidedSinceRelease = 1;
    EXPECT_TRUE(g.ShouldAbortSave());
    // Never once the save is under way.
    g.m_eCurrentAction = A_THROWSAVE;
    EXPECT_FALSE(g.ShouldAbortSave());
    home.m_pCurrentPlay = nullptr;
}

TEST_F(SaveChoice, TheCommentarysKindOfSave)
{
    tGoalie& g = HomeGoalie();
    g.m_fFatigueMeter = 70.0f;
    float intensity = 0.0f;
    // Without a committed save the code is 4, the same as for a save low in the middle, so the
    // code alone doesn't tell the two apart.
    EXPECT_EQ(g.GeneratePlayByPlaySaveEvent(0, &intensity), 4);
    // The intensity is what he has lost in freshness: 100 - 70 = 30. The pointer for it may be
    // null, as the calls below show.
    EXPECT_EQ(intensity, 30.0f);
    struct Case {
        int stance, zone, code;
    };
    // High saves are told apart by side, 0 for the blocker and 1 for the glove. For the on-side
    // and on-ass rows the stance decides: the far left low zone gives 3 from eReady, but 6 and 7
    // from those.
    const Case cases[] = {{eReady, eExtremeRightHigh, 0}, {eReady, eFarRightHigh, 0},  {eReady, eFarLeftHigh, 1},
                          {eReady, eFarLeftLow, 3},       {eReady, eMiddleLow, 4},     {eReadyToSide, eFarLeftLow, 6},
                          {eOnAss, eFarLeftLow, 7}};
    for (const Case& c : cases) {
        g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(c.stance, c.zone);
        EXPECT_EQ(g.GeneratePlayByPlaySaveEvent(0, nullptr), c.code) << c.stance << " " << c.zone;
    }
    // A glove save that held on to the puck.
    g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eFarLeftHigh);
    PuckAt(-0.5f, -22.0f);
    ASSERT_TRUE(g.PickupPuck(pPuck, false));
    EXPECT_EQ(g.GeneratePlayByPlaySaveEvent(0, nullptr), 2);
}

// Adds the release of a shot to the start of SaveChoice. PickSaveAndGoalTargets chooses or keeps
// the save, foresees it, and fills in the save point and the point on the goal.
class ShotRelease : public SaveChoice {
protected:
    // The away centre shoots a wrist shot from (x, y) at a target low on
    // the blocker side; the goalie reads it at the release.
    int Release(float x, float y, float roll, bVector3& target, bVector3& save, bVector3& goal)
    {
        tSkater& s = Shooter(x, y);
        s.m_eCurrentAction = A_WRISTSHOT;
        // The speed has to be on the puck before the call, as no speed is passed to
        // PickSaveAndGoalTargets.
        pPuck->m_fLastShotSpeed = 25.0f;
        // The target is filled in here and the other two are passed on as they came, so a caller
        // can plant values in save and goal to see whether they are written.
        target = bVector3(0.6f, kG, 0.3f);
        return HomeGoalie().PickSaveAndGoalTargets(&s, target, save, goal, roll, false, SHOT_WRIST, 0);
    }
};

TEST_F(ShotRelease, TheSaveIsChosenAndPredictedAtTheRelease)
{
    tGoalie& g = HomeGoalie();
    bVector3 target, save, goal;
    const int zone = Release(-2.0f, -12.0f, 50.0f, target, save, goal);
    ASSERT_NE(g.m_pCurrentSaveInfo, nullptr);
    // Reading the shot commits a record but doesn't start the save. He still has no action, and
    // ShouldSave decides later when to begin.
    EXPECT_EQ(g.m_eCurrentAction, A_NONE);
    // The save point is the predicted joint, and what the shooter aims at
    // is on the goal line.
    EXPECT_EQ(save.x, tSaveAnimData::vShootAtLocation.x);
    EXPECT_EQ(save.z, tSaveAnimData::vShootAtLocation.z);
    EXPECT_NEAR(goal.y, kG, 0.05f);
    // The zone is returned and also stored on the puck, and the two have to agree.
    EXPECT_EQ(zone, pPuck->m_eShotTargetZone);
    EXPECT_EQ(g_v3BestShotTarget.x, goal.x);
    EXPECT_EQ(gDebugGoalieShotTarget.x, target.x);
    // The predicted spheres sit round where the save will be.
    const tGoalieSphere& first = g.m_v4SaveCollisionSpheres[0];
    EXPECT_LT(std::hypot(first.pos.x - save.x, first.pos.y - save.y), 2.5f);
    // A roll of 100 is a big save.
    Release(-2.0f, -12.0f, 100.0f, target, save, goal);
    EXPECT_EQ(tSaveAnimData::bIsBigSave, 1);
}

TEST_F(ShotRelease, WithoutGoalieFatigueEveryShotGoesAtTheSave)
{
    // A global switch, put back by hand at the end. The checks between are EXPECTs, which don't
    // leave the test, so the restoring line is reached.
    const int saved = gUseGoalieFatigue;
    gUseGoalieFatigue = 0;
    bVector3 target, save, goal;
    Release(2.0f, -13.0f, 50.0f, target, save, goal);
    // Equal to the last bit: the save point is copied into the target, not computed a second time.
    EXPECT_EQ(target.x, save.x);
    EXPECT_EQ(target.y, save.y);
    EXPECT_EQ(target.z, save.z);
    gUseGoalieFatigue = saved;
}

TEST_F(ShotRelease, AGoalieInTheOfficeChoosesNothing)
{
    tGoalie& g = HomeGoalie();
    g.m_eCurrentAction = A_OFFICE;
    // Planted values: 5 and 6 are not points the call would produce, so finding them again shows
    // that neither output was written.
    bVector3 target, save(5.0f, 5.0f, 5.0f), goal(6.0f, 6.0f, 6.0f);
    Release(0.0f, -12.0f, 50.0f, target, save, goal);
    EXPECT_EQ(g.m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(save.x, 5.0f);
    EXPECT_EQ(goal.x, 6.0f);
    EXPECT_EQ(target.x, 0.6f);
}

TEST_F(ShotRelease, ASaveAlreadyUnderWayIsKeptAndForeseenFromItsStart)
{
    tGoalie& g = HomeGoalie();
    // He is a few frames into a ready save on his blocker side, low.
    const tSaveAnimData* running = tGoalie::GetSaveAnimData(eReady, eFarRightLow);
    g.m_pCurrentSaveInfo = running;
    g.m_eCurrentAction = A_THROWSAVE;
    g.m_eCurrentStateMachine = SM_SAVE_READY;
    g.m_nActionSubState = 0;
    // Speed and zone are set by hand because ChooseSave, which normally writes them, doesn't run
    // for this record.
    tSaveAnimData::fShotSpeed = 25.0f;
    tSaveAnimData::nSaveZone = eFarRightLow;
    // The start of the save is recorded before the animation begins and moves him. The foresight
    // works from this start, not from where he is when the shot leaves.
    g.CalculateWorld2LocalAndLocal2World(tGoalie::s_m4World2LocalFromSaveStart, tGoalie::s_m4Local2WorldFromSaveStart);
    g.NewAnimState(g.PickSaveAnim(running), true, false);
    // Moves the animation to a tenth of its length without playing it, so he is partly into the
    // save when the shot comes.
    g.pAnimations[0]->fTvalue = 0.1f;
    bVector3 target, save, goal;
    Release(-2.0f, -12.0f, 50.0f, target, save, goal);
    EXPECT_EQ(g.m_pCurrentSaveInfo, running);
    EXPECT_EQ(g.m_eCurrentAction, A_THROWSAVE);
    // The shot goes at the speed the save was chosen for.
    EXPECT_EQ(pPuck->m_fLastShotSpeed, 25.0f);
    // The save point is on his blocker side (+x for the home goalie), low.
    EXPECT_EQ(save.x, tSaveAnimData::vShootAtLocation.x);
    // Both bounds describe the running record, far right low: clear of the middle, and under the
    // height that divides low zones from high.
    EXPECT_GT(save.x, 0.4f);
    EXPECT_LT(save.z, 0.6096f);
}

TEST_F(ShotRelease, APokingGoalieInAShootoutLeavesTheAimAlone)
{
    tGoalie& g = HomeGoalie();
    g.m_eCurrentAction = A_POKING;
    // Sub-state 1 is a poke already at the puck, where ShouldReselectSave refuses a new save.
    g.m_nActionSubState = 1;
    tSkater& s = Shooter(0.0f, -17.0f);
    s.m_eCurrentAction = A_WRISTSHOT;
    pPuck->m_fLastShotSpeed = 25.0f;
    // Shows that he is able to recover, so the aim is not left alone because he is out of the
    // play. Being an ASSERT, it also has to stand before the global is changed, or a failure would
    // leave the shootout state set.
    ASSERT_TRUE(g.CanRecoverForSave(nullptr, nullptr));
    const tPlaySubState saved = tGame::ePlaySubState;
    tGame::ePlaySubState = PSS_SHOOTOUT;
    bVector3 target(0.6f, kG, 0.3f), save, goal;
    g.PickSaveAndGoalTargets(&s, target, save, goal, 50.0f, false, SHOT_WRIST, 0);
    // Put back before the checks, so a failing one can't carry the shootout into later tests.
    tGame::ePlaySubState = saved;
    EXPECT_EQ(target.x, 0.6f);
    EXPECT_EQ(target.z, 0.3f);
    EXPECT_EQ(goal.x, 0.6f);
    // The save point is his nearer calf, on his goal line.
    const bVector3 calf = g.GetJointCentre(eBJI_R_Calf);
    EXPECT_NEAR(save.x, calf.x, 1e-5f);
    // x comes from the calf and y from the goal line: the joint is moved back onto the line, not
    // used where it is.
    EXPECT_NEAR(save.y, kG, 1e-5f);
    g.m_eCurrentAction = A_NONE;
}

TEST_F(SaveChoice, TheSaveTargetOfAPokeIsTheNearerCalf)
{
    tGoalie& g = HomeGoalie();
    const bVector3 left = g.GetJointCentre(eBJI_L_Calf), right = g.GetJointCentre(eBJI_R_Calf);
    // The points below are built from the gap between the calves. If the gap were close to
    // nothing, nearer and farther would mean nothing.
    ASSERT_GT(std::fabs(left.x - right.x), 0.05f);
    // Goes one gap beyond the left calf, away from the right one. In x that leaves it one gap from
    // the left calf and two from the right. The next point does the same on the other side.
    const bVector3 nearLeft(left.x + (left.x - right.x), left.y, left.z);
    const bVector3 nearRight(right.x + (right.x - left.x), right.y, right.z);
    // The midpoint is equally far from both calves, so it shows which one wins a tie.
    const bVector3 between((left.x + right.x) * 0.5f, (left.y + right.y) * 0.5f, (left.z + right.z) * 0.5f);
    EXPECT_NEAR(g.ChooseSaveTarget(nearLeft).x, left.x, 1e-6f);
    EXPECT_NEAR(g.ChooseSaveTarget(nearRight).x, right.x, 1e-6f);
    EXPECT_NEAR(g.ChooseSaveTarget(between).x, right.x, 1e-6f) << "a tie goes to the right calf";
}

TEST_F(SaveChoice, ButterflyingEarlyDrawsAFigureThatDecidesNothing)
{
    tGoalie& g = HomeGoalie();
    // A shooter in close, a team-mate level with the goalie beside the net:
    // one who could take a pass across for a one-timer.
    tSkater& s = Shooter(1.2f, -19.5f);
    s.m_eCurrentAction = A_WRISTSHOT;
    Put(Away(1), -1.5f, -22.5f, kDown);
    g.m_vDesiredXY = bVector2(0.0f, -22.5f);
    // Set small by hand, so that being far off his position is not what sends him down.
    g.m_fSideDist2BestSavePosition = 0.1f;
    Settle();
    int yes = 0, no = 0;
    for (unsigned k = 1; k <= 40; ++k) {
        // The multiplier is the one known from Knuth's multiplicative hashing. It spreads 1 to 40
        // over the whole range, and unsigned arithmetic wraps, which is well defined.
        const unsigned seed = k * 2654435761u;
        // The two draws the decision makes: the spread of how near a
        // team-mate must be, and one out of five that is never used.
        g_unGameRandomSeed = seed;
        // Replays the draws ahead of the decision with the same calls in the same order, noting
        // the seed after each. The seed then tells how many draws ShouldButterfly made.
        const float spread = GaussianRandom(0.0f, 3.0f);
        const unsigned afterSpread = g_unGameRandomSeed;
        GameRandomDebug(5.0f, __FILE__, __LINE__);
        const unsigned afterBoth = g_unGameRandomSeed;
        // Back to the starting seed, so the decision sees the same random figures as the replay.
        g_unGameRandomSeed = seed;
        const bool answer = g.ShouldButterfly(true);
        // With the team-mate inside the spread both are drawn and he goes
        // down, whatever the second draw.
        EXPECT_EQ(answer, 5.0f + spread > 0.0f);
        // On a yes both draws have been used, on a no just the first. Leaving out the unused draw
        // would shift every later random figure of a game, so it has to stay.
        EXPECT_EQ(g_unGameRandomSeed, answer ? afterBoth : afterSpread);
        (answer ? yes : no)++;
    }
    // Guards the loop itself: with few yes answers the check on the second draw would hardly have
    // been tried.
    EXPECT_GT(yes, 30);
    // A committed save: no, and nothing is drawn.
    g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eMiddleLow);
    // The refusal has to come before any draw, so the seed is compared and not just the answer.
    const unsigned before = g_unGameRandomSeed;
    EXPECT_FALSE(g.ShouldButterfly(true));
    EXPECT_EQ(g_unGameRandomSeed, before);
}

}  // namespace
