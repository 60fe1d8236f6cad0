// Starting saves: the slide from post to post ahead of a pass or a carrier
// across the crease, the drop from the butterfly onto a side towards his
// best position, and the save action's early ends (a shot that turns into a
// pass, a loose puck at his feet, a slide whose puck has gone).
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/net.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/ControlFixture.h"

namespace {

using namespace aitest;

// Angles are 16-bit, with 0x10000 a full turn, so 0x4000 is a quarter turn (+y) and 0xC000 three
// quarters (-y). The home net lies at negative y and the away net at positive y, so each constant
// points a goalie out of his own net.
constexpr unsigned short kUpForAway = 0xC000;
constexpr unsigned short kUpForHome = 0x4000;

// The tests call the goalie's methods directly and run no frames, so whatever a test writes into a
// field stays there until the method under test reads it. The goalies, skaters and puck are shared
// by the cases of a loop, so the helpers have to undo what the case before left behind.
class GoalieSaveStartTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // Twenty minutes counted down to zero at one second per second. It follows the base
        // set-up, and TearDown goes the other way round: the clock stops before the base class
        // clears up.
        tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
        tGame::pGameClock->Start();
    }
    void TearDown() override
    {
        tGame::pGameClock->Stop();
        ControlFixture::TearDown();
    }
    // The goalie of `side` at (x, y) facing `facing`.
    tGoalie& Goalie(int side, float x, float y, unsigned short facing)
    {
        // Orientation, current and desired direction all get the same angle, so he has no turn
        // pending when a test begins. Action and save are cleared because an earlier case may have
        // left him in a save. The state machine is not set here; a test that depends on one sets
        // it afterwards.
        tGoalie& g = *goalies[side];
        Place(g, x, y);
        g.SetOrientationT1(facing);
        g.m_aCurrentBodyDirection = g.m_aDesiredBodyDirection = facing;
        g.m_eCurrentAction = A_NONE;
        g.m_pCurrentSaveInfo = nullptr;
        // Advanced by hand because he has just been moved and no frame runs before the test asks
        // about positions.
        ++tPositionTable::VectorCacheCycle;
        return g;
    }
    // He takes the puck where he stands.
    void Hold(tGoalie& g)
    {
        const bVector4& at = g.Current().a.v4Position;
        puck->Teleport(bVector3(at.x, at.y, tDrawablePuck::rHalfHeight));
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller
        // would go on with a goalie who has no puck.
        ASSERT_TRUE(g.PickupPuck(puck, false));
    }
    // An opponent of `side` carrying the puck at (x, y).
    tSkater& Carrier(int side, float x, float y)
    {
        // The puck may still be on somebody's stick from the previous case, so it is freed before
        // it is moved and picked up again.
        if (puck->pOwner != nullptr)
            puck->ClearOwner(RT_KNOCKEDLOOSE);
        // `side` is the goalie's side, not the carrier's: the skater comes from the other team.
        tSkater& s = *skaters[1 - side][1];
        Place(s, x, y);
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(s.PickupPuck(puck, false));
        ++tPositionTable::VectorCacheCycle;
        return s;
    }
};

TEST_F(GoalieSaveStartTest, ASlideFromPostToPostTakesTheEntryOfWhereHeStandsAndWhereThePuckGoes)
{
    // The entry is an index into PostToPostSaveAnimData. With -1 the case ends after the check
    // that he does not slide, and its zone is not looked at.
    struct Case {
        const char* what;
        int side;
        float g;      // his x
        float X;      // the carrier's x
        int entry;    // -1: no slide
        int zone;
    };
    const Case cases[] = {
        {"away, at the post on the puck's side", 1, 0.6f, 1.5f, 0, eMiddleLow},
        {"away, in the middle of his net", 1, 0.2f, 1.5f, -1, 0},
        {"away, at the far post, puck at +x", 1, -0.6f, 1.5f, 2, eExtremeLeftLow},
        {"away, at the far post, puck at -x", 1, 0.6f, -1.5f, 3, eExtremeRightLow},
        {"home, at the far post, puck at +x", 0, -0.6f, 1.5f, 3, eExtremeRightLow},
        {"home, at the far post, puck at -x", 0, 0.6f, -1.5f, 2, eExtremeLeftLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `dir` is the y sign of up the ice for his side. The away goalie gets dir -1, which puts
        // him at y 23.3 and the carrier at y 25.0, farther from centre ice than he is.
        const int dir = c.side == 0 ? 1 : -1;
        const float y = -dir * 23.3f;
        // Facing up the ice, turned an eighth back to his side of the rink.
        const unsigned short h = bATan(c.g > 0.0f ? 1.0f : -1.0f, static_cast<float>(dir));
        // He starts 0x0800, or 11.25 degrees, off the heading. For the away goalie at x 0.6, h is
        // 0xE000 and he starts at 0xE800, near enough to slide; the checks below then want exactly
        // 0xE000.
        tGoalie& g = Goalie(c.side, c.g, y, static_cast<unsigned short>(h + 0x0800));
        Carrier(c.side, c.X, -dir * 25.0f);
        // The zone is static and outlives a case. Two neighbouring cases both expect
        // eExtremeRightLow, so without this reset the second could pass on the zone left by the
        // first.
        tSaveAnimData::nSaveZone = -1;
        const bool slides = g.InitiatePostToPostSave();
        EXPECT_EQ(slides, c.entry >= 0);
        if (c.entry < 0)
            continue;
        EXPECT_EQ(g.m_pCurrentSaveInfo, &PostToPostSaveAnimData[c.entry]);
        EXPECT_EQ(tSaveAnimData::nSaveZone, c.zone);
        EXPECT_EQ(g.m_eCurrentAction, A_THROWSAVE);
        EXPECT_EQ(g.m_eCurrentStateMachine, PostToPostSaveAnimData[c.entry].eStateMachine);
        EXPECT_EQ(g.m_nStateVariable, PostToPostSaveAnimData[c.entry].nStateVariable);
        // He is set at once on the slide's heading and holds it.
        EXPECT_EQ(g.m_aDesiredBodyDirection, h);
        EXPECT_EQ(g.GetOrientationT1(), h);
        EXPECT_FALSE(g.m_bAllowBodyRotation);
        EXPECT_EQ(g.fpBipedPuckResolveCallback, PostToPostSaveAnimData[c.entry].pCallback);
    }
}

TEST_F(GoalieSaveStartTest, NoSlideWhenHeFacesTooFarFromItsHeadingAndTheSaveIsLetGo)
{
    // Position and carrier are those of the first case above, which slides into entry 0, so the
    // facing alone makes the difference: 0xC000 is 0x2000 away from the heading 0xE000.
    tGoalie& g = Goalie(1, 0.6f, 23.3f, kUpForAway);
    Carrier(1, 1.5f, 25.0f);
    // A save is planted beforehand so that the null check below proves the refusal clears it.
    g.m_pCurrentSaveInfo = &PostToPostSaveAnimData[1];
    // Straight up the ice is a full eighth off the slide's heading.
    EXPECT_FALSE(g.InitiatePostToPostSave());
    EXPECT_EQ(g.m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(g.m_eCurrentAction, A_NONE);
}

TEST_F(GoalieSaveStartTest, ASlideAheadOfAPassAssumesTheSlowestShot)
{
    // The same 11.25 degrees as above, but to the other side of the heading, so the tolerance is
    // tried in both directions.
    tGoalie& g = Goalie(0, -0.6f, -23.3f, static_cast<unsigned short>(bATan(-1.0f, 1.0f) - 0x0800));
    if (puck->pOwner != nullptr)
        puck->ClearOwner(RT_KNOCKEDLOOSE);
    tSkater& receiver = *skaters[1][0];
    Place(receiver, 1.5f, -21.0f);
    receiver.m_v2ActionXY = bVector2(1.5f, -21.0f);
    puck->Teleport(bVector3(-3.0f, -22.0f, tDrawablePuck::rHalfHeight));
    // The puck covers the 4.5 m across to the receiver's x in 0.3 s and gains 0.9 m in y, ending
    // near (1.5, -21.1), almost on him. It starts at x -3, on the goalie's own side, so the
    // expected entry 3 follows from where the pass is going and not from where the puck is.
    puck->SetVelocityVector(bVector3(15.0f, 3.0f, 0.0f));
    ++tPositionTable::VectorCacheCycle;
    puck->SetIntendedReceiver(&receiver);
    puck->m_pPassClock->Reset(0.0f, 3.0f, 1.0f);
    puck->m_pPassClock->Start();
    puck->m_eReleaseType = RT_PASS;
    ASSERT_TRUE(puck->IsPassInProgress());
    ASSERT_TRUE(g.InitiatePostToPostSave());
    EXPECT_EQ(g.m_pCurrentSaveInfo, &PostToPostSaveAnimData[3]);
    EXPECT_EQ(tSaveAnimData::fShotSpeed, gShotSpeedLowBound);
}

// These distances are written straight into the goalie's fields and not worked out from where he
// stands, so they need not agree with `toX`. That lets a case change one condition alone.
struct SideCase {
    const char* what;
    float toX;          // his best position's x, he at the middle of his net
    float sideBest;     // sideways distance to it
    float glovePost, blockerPost;
    bool carrier;
    int entry;          // -1: he stays in the butterfly
};

// The four cases in which he stays down each differ from the first in a single value. A post
// distance of 1.7 lets him drop and 1.0 does not; a sideways distance of 0.8 does, while 0.3 and
// 0.05 do not.
TEST_F(GoalieSaveStartTest, FromTheButterflyHeDropsOntoASideOnlyWhenPressedAndFarFromThePost)
{
    // The home goalie faces +y: his glove side is -x, his blocker side +x.
    const SideCase cases[] = {
        {"glove side, pressed, far from the post", -1.0f, 0.8f, 1.7f, 0.1f, true, 0},
        {"blocker side, pressed, far from the post", 1.0f, 0.8f, 0.1f, 1.7f, true, 1},
        {"glove side but near the post", -1.0f, 0.8f, 1.0f, 0.1f, true, -1},
        {"glove side, nobody pressing", -1.0f, 0.8f, 1.7f, 0.1f, false, -1},
        {"already on the line of the puck", -1.0f, 0.05f, 1.7f, 0.1f, true, -1},
        {"only a little off", -1.0f, 0.3f, 1.7f, 0.1f, true, -1},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.what);
        tGoalie& g = Goalie(0, 0.0f, -22.8f, kUpForHome);
        // The butterfly is set anew for each case, because a drop in the case before leaves him in
        // SM_BUTTERFLY_TO_ONSIDE.
        g.NewStateMachine(SM_BUTTERFLY_MOVEMENT, 0);
        g.m_vDesiredXY = bVector2(c.toX, -22.6f);
        g.m_fSideDist2BestSavePosition = c.sideBest;
        g.m_fSideDist2GlovePost = c.glovePost;
        g.m_fSideDist2BlockerPost = c.blockerPost;
        if (c.carrier) {
            Carrier(0, 1.0f, -20.0f);
        } else {
            if (puck->pOwner != nullptr)
                puck->ClearOwner(RT_KNOCKEDLOOSE);
            // With nobody pressing, the puck lies loose 12.8 m up the ice from him, against a
            // carrier 2.8 m up the ice in the other cases.
            puck->Teleport(bVector3(1.0f, -10.0f, tDrawablePuck::rHalfHeight));
            ++tPositionTable::VectorCacheCycle;
        }
        const bool drops = g.InitiateSaveTransitionToOnSide();
        EXPECT_EQ(drops, c.entry >= 0);
        if (c.entry < 0)
            continue;
        EXPECT_EQ(g.m_pCurrentSaveInfo, &TransitionToButterflySaveAnimData[c.entry]);
        EXPECT_EQ(tSaveAnimData::nSaveZone, c.entry == 0 ? eFarLeftLow : eFarRightLow);
        EXPECT_EQ(tSaveAnimData::fShotSpeed, gShotSpeedLowBound);
        EXPECT_EQ(g.m_eCurrentAction, A_THROWSAVE);
        EXPECT_EQ(g.m_eCurrentStateMachine, SM_BUTTERFLY_TO_ONSIDE);
    }
}

TEST_F(GoalieSaveStartTest, ASaveIsDroppedWhenTheShotTurnsIntoAPass)
{
    tGoalie& g = Goalie(1, 0.0f, 22.8f, kUpForAway);
    tSkater& shooter = Carrier(1, 2.0f, 15.0f);
    g.m_pCurrentSaveInfo = &PostToPostSaveAnimData[0];
    g.InitiateSave();
    ASSERT_EQ(g.m_eCurrentAction, A_THROWSAVE);
    // The shooter's action changes after the save has begun, so it is aThrowSave, looking at him
    // again, that ends the save, and not InitiateSave that declines to start it.
    shooter.m_eCurrentAction = A_SLAPSHOT;
    shooter.m_nActionTemp = 2;
    g.aThrowSave();
    EXPECT_EQ(g.m_eCurrentAction, A_NONE);
}

TEST_F(GoalieSaveStartTest, ALoosePuckAtHisFeetDropsAStandingSaveIntoTheButterfly)
{
    tSaveAnimData standing = {SM_SAVE_READY, eReady, 10, eBJI_Puck, 6.0f,
                              &tPlayer::BipedPuckGoalieStickSaveCallback};
    // He stands at y 22.9, so the puck is 0.4 m in front of him in the first case and 1.4 m in the
    // second. The last three cases each change one thing from the first: distance, stage or zone.
    struct Case {
        const char* what;
        int subState;
        float puckX, puckY;
        int zone;
        bool drops;
    };
    const Case cases[] = {
        {"a loose puck at his feet", 1, 0.0f, 22.5f, eNearLeftLow, true},
        {"a loose puck a stride off ahead", 1, 0.0f, 21.5f, eNearLeftLow, false},
        {"too early in the save", 0, 0.0f, 22.5f, eNearLeftLow, false},
        {"an extreme save plays on", 1, 0.0f, 22.5f, eExtremeLeftLow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGoalie& g = Goalie(1, 0.0f, 22.9f, kUpForAway);
        if (puck->pOwner != nullptr)
            puck->ClearOwner(RT_KNOCKEDLOOSE);
        puck->Teleport(bVector3(c.puckX, c.puckY, tDrawablePuck::rHalfHeight));
        ++tPositionTable::VectorCacheCycle;
        g.m_pCurrentSaveInfo = &standing;
        g.InitiateSave();
        // Zone and stage are written after InitiateSave, so nothing the start of the save puts
        // there can decide the case.
        tSaveAnimData::nSaveZone = c.zone;
        g.m_nActionSubState = c.subState;
        g.aThrowSave();
        EXPECT_EQ(g.m_eCurrentStateMachine == SM_BUTTERFLY_MOVEMENT, c.drops);
        EXPECT_EQ(g.m_pCurrentSaveInfo == nullptr, c.drops);
        if (c.drops) {
            EXPECT_EQ(g.m_eCurrentAction, A_NONE);
        }
    }
}

TEST_F(GoalieSaveStartTest, ASavePlayedWithoutALooseCarrierOpensTheCatchingSphere)
{
    tGoalie& g = Goalie(1, 0.0f, 22.9f, kUpForAway);
    if (puck->pOwner != nullptr)
        puck->ClearOwner(RT_KNOCKEDLOOSE);
    puck->Teleport(bVector3(0.0f, 15.0f, 0.5f));
    ++tPositionTable::VectorCacheCycle;
    tSaveAnimData catching = {SM_SAVE_READY, eReadyCatchPuck, 5, eBJI_Puck, 12.0f,
                              &tPlayer::BipedPuckGoalieGloveSaveCallback};
    g.m_pCurrentSaveInfo = &catching;
    g.InitiateSave();
    // The entry's callback has to be in place from the start of the save, before aThrowSave has
    // run once.
    EXPECT_EQ(g.fpBipedPuckResolveCallback, catching.pCallback);
    g.aThrowSave();
    EXPECT_EQ(g.bCanCollideWithPuckJointSphere, 1);
    EXPECT_NEAR(g.fPuckJointRadius, 0.33f, 1e-6f);
    EXPECT_EQ(g.m_pLastSaveInfo, &catching);
}

TEST_F(GoalieSaveStartTest, AStandingSaveMarksItsStageAndAtItsEndHandsHimOn)
{
    tSaveAnimData standing = {SM_SAVE_READY, eReady, 9, eBJI_Puck, 6.0f, &tPlayer::BipedPuckGoalieGloveSaveCallback};
    tGoalie& g = Goalie(1, 0.0f, 22.9f, kUpForAway);
    if (puck->pOwner != nullptr)
        puck->ClearOwner(RT_KNOCKEDLOOSE);
    puck->Teleport(bVector3(0.0f, 12.0f, tDrawablePuck::rHalfHeight));
    g.m_pCurrentSaveInfo = &standing;
    // The machine and an animation are set directly here, because the test steers the save by
    // writing the animation's fTvalue.
    g.NewStateMachine(SM_SAVE_READY, 9);
    g.NewAnimState(ANM_RDY_IDLE, true, false);
    ASSERT_NE(g.pAnimations[0], nullptr);
    // Through the save: 0 before 0.35, 1 past the contact, 2 late in it.
    struct Stage {
        float t;
        int subState;
    };
    // These are the stages the loose-puck test above sets by hand: at 0 he is too early to drop
    // into the butterfly, at 1 he may.
    for (const Stage c : {Stage{0.2f, 0}, Stage{0.5f, 1}, Stage{0.8f, 2}}) {
        g.m_eCurrentAction = A_THROWSAVE;
        g.pAnimations[0]->fTvalue = c.t;
        g.smSaveReady();
        EXPECT_EQ(g.m_nActionSubState, c.subState) << c.t;
        EXPECT_EQ(g.m_eCurrentStateMachine, SM_SAVE_READY);
    }

    // Over, with the puck in his glove: he skates it out.
    Hold(g);
    // Two bits go in, and D_GOALIE_LOGIC alone must come out: the end of the save takes away the
    // wish to save and leaves his crease logic on.
    g.m_eCurrentDesire = D_SAVE_PUCK | D_GOALIE_LOGIC;
    g.m_eCurrentAction = A_THROWSAVE;
    g.pAnimations[0]->fTvalue = 0.99f;
    g.smSaveReady();
    EXPECT_EQ(g.m_eCurrentAction, A_NONE);
    EXPECT_EQ(g.m_pCurrentSaveInfo, nullptr);
    EXPECT_EQ(g.m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(g.m_eCurrentDesire, D_GOALIE_LOGIC);
    EXPECT_EQ(g.pAnimations[0]->pAnimInfo, gAnimController.pAnimList[ANM_GPUCK_HANDLE]);
}

TEST_F(GoalieSaveStartTest, FallingHeEndsOnHisSeatOrBackOnHisFeet)
{
    // `state` goes in as his state variable; `next`, `nextState` and `clearsAction` are what
    // smFalldown should have queued for the link to the next animation.
    struct Case {
        const char* what;
        tStateMachine machine;
        bool outOfCrease;
        int state;
        int next;
        int nextState;
        bool clearsAction;
    };
    const Case cases[] = {
        {"on his seat", SM_ONASS_MOVEMENT, false, 0, ANM_ASS_IDLE, 15, false},
        {"in his crease", SM_NONE, false, 3, ANM_RDY_IDLE, -1, false},
        {"out of it, state 3", SM_NONE, true, 3, ANM_STAND, -1, true},
        {"out of it, state 4", SM_NONE, true, 4, ANM_STAND, -1, true},
        {"out of it, state 2", SM_NONE, true, 2, ANM_STAND, -1, false},
        {"out of it, state 0", SM_NONE, true, 0, 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGoalie& g = Goalie(1, 0.0f, 22.9f, kUpForAway);
        g.m_eCurrentStateMachine = c.machine;
        g.m_bIsOutofCrease = c.outOfCrease;
        g.m_nStateVariable = c.state;
        // The 0 and 7 are markers. The last case expects both back unchanged, which shows that
        // nothing was queued for state 0 out of the crease.
        g.m_eNextAnim = 0;
        g.m_nNextStateVariable = 7;
        g.m_bClearActionOnLink = 0;
        g.smFalldown();
        EXPECT_EQ(g.m_eNextAnim, c.next);
        EXPECT_EQ(g.m_nNextStateVariable, c.nextState);
        EXPECT_EQ(g.m_bClearActionOnLink != 0, c.clearsAction);
        // The falling controller context is expected in every case, even where no next animation
        // is queued.
        EXPECT_EQ(g.m_pControllerContext, &tPlayer::Joy_Falling);
    }
}

}  // namespace
