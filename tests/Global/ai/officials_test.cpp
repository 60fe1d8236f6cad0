// The referee following the play along the boards and dropping the puck,
// the coaches, and the bench seats, on the real rink with the test disc's
// animations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/Coach.h"
#include "Global/src/ai/Referee.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::SceneFixture;

// The boards stand at x = -11.658, so his lane is x = -10.658. The tests use this value both to
// place him and as the x he is expected to head for.
constexpr float REF_X = -11.658f + 1.0f;  // his lane, a metre off the -x boards

// Headings are 16-bit, with 0x10000 to the full circle. Casting the wrapped difference to a signed
// type gives the short way round: 0x0100 less 0xFF00 is 0x0200, not -0xFE00. The result lies
// between -0x8000 and 0x7FFF.
int AngleDiff(unsigned short a, unsigned short b)
{
    return static_cast<int16_t>(static_cast<unsigned short>(a - b));
}

// Compares the record in slot 0 by address with the list's own row, so an animation played from a
// copy of that row would not match.
bool Plays(const tPerson& p, int anim)
{
    return p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[anim];
}

// The far ends divide the 47.662 m between the goal lines into ten steps of 4.7662 m. Each near
// end lies 1.5 m below the previous stretch's far end, except the first, which starts on the goal
// line. Stretch 8 ends at -23.831 + 9 * 4.7662 = 19.0648 and starts at 14.2986 - 1.5 = 12.7986.
TEST(RefereeZones, TenStretchesOverlappingFromGoalLineToGoalLine)
{
    struct Case {
        int zone;
        float min, max;
    };
    const Case cases[] = {
        {0, -23.831f, -19.0648f}, {4, -6.2662f, 0.0f}, {5, -1.5f, 4.7662f}, {8, 12.7986f, 19.0648f},
        {9, 17.5648f, 23.831f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(g_fRefZoneLookup[c.zone][0], c.min, 1e-4f) << c.zone;
        EXPECT_NEAR(g_fRefZoneLookup[c.zone][1], c.max, 1e-4f) << c.zone;
    }
    // Starts at 1 because each check compares a stretch with the one below it, and the first has
    // none.
    for (int i = 1; i < NUM_REF_ZONES; ++i) {
        EXPECT_NEAR(g_fRefZoneLookup[i - 1][1] - g_fRefZoneLookup[i][0], 1.5f, 1e-4f) << i;
        EXPECT_NEAR(g_fRefZoneLookup[i][1] - g_fRefZoneLookup[i - 1][1], 4.7662f, 1e-4f) << i;
    }
}

TEST(RefereeZones, HeKeepsHisStretchWhileThePlayStaysInsideIt)
{
    struct Case {
        const char* what;
        int current;
        float predicted;
        int expected;
    };
    const Case cases[] = {
        {"far ahead: the first stretch holding it", 0, 16.0f, 8},
        {"in the overlap with the stretch below: stays", 8, 13.0f, 8},
        {"the same point coming from below: stays", 7, 13.0f, 7},
        {"just past his stretch's far end", 7, 14.4f, 8},
        {"below his stretch's near end", 8, 12.5f, 7},
        {"beyond the far goal line", 0, 30.0f, 9},
        {"beyond the near goal line", 5, -30.0f, 0},
        {"centre ice from nowhere: the lower stretch", 0, 0.0f, 4},
        {"a lost index starts again from the first", -3, -20.0f, 0},
        {"a lost index above the table", 12, 18.0f, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tReferee::ChooseRefZone(c.current, c.predicted), c.expected) << c.what;
}

TEST(RefereeZones, APuckWanderingAcrossABoundaryMovesHimOnceNotBackAndForth)
{
    // Predictions swinging about the boundary between stretches 7 and 8.
    const float predictions[] = {13.8f, 14.8f, 13.8f, 14.8f, 13.0f, 12.9f, 14.8f, 12.7f, 13.5f};
    // From 0 the first 13.8 finds stretch 7, and 14.8 passes its end at 14.2986 and gives 8. Both
    // 13.0 and 12.9 are still above the 12.7986 where 8 begins, so only 12.7 sends him back to 7,
    // and 13.5 then leaves him there.
    const int expected[] = {7, 8, 8, 8, 8, 8, 8, 7, 7};
    int zone = 0, moves = 0;
    for (size_t i = 0; i < sizeof(predictions) / sizeof(predictions[0]); ++i) {
        const int next = tReferee::ChooseRefZone(zone, predictions[i]);
        // The first step is left out of the count, since the jump from 0 to 7 is only the way into
        // the table. What remains is 7 to 8 and 8 to 7.
        moves += i > 0 && next != zone;
        zone = next;
        EXPECT_EQ(zone, expected[i]) << "step " << i << " at " << predictions[i];
    }
    EXPECT_EQ(moves, 2);
}

// Gives each test a built scene and a visible referee, whether the match made him or the fixture
// did. The helpers put him and the puck into a known state, so a test need only set what it
// differs in.
class OfficialsTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(2);
        // The match may make its own referee; the tests use whichever there is.
        if (pReferee == nullptr) {
            ownReferee = new tReferee;
            pReferee = ownReferee;
        }
        ref = static_cast<tReferee*>(pReferee);
        // A hidden referee finishes the drop as soon as his delay is up, so the tests that time
        // the animation need him visible.
        ref->bVisible = 1;
    }
    void TearDown() override
    {
        if (pPuck != nullptr)
            pPuck->pOwner = nullptr;
        // Only a referee made here is deleted, and the global is cleared first so that it never
        // points at a deleted object. One made by the match is left to the match.
        if (ownReferee != nullptr) {
            pReferee = nullptr;
            delete ownReferee;
        }
        SceneFixture::TearDown();
    }

    // The referee standing at (x, y) facing up the ice, nothing to do.
    void PlaceReferee(float x, float y)
    {
        // Heading, desired heading, action, desire, state and animation are all reset together, so
        // nothing from an earlier case carries over. The stretch index in m_nActionTemp is not
        // touched; a test that depends on it sets it itself.
        ref->Teleport(bVector3(x, y, 0.0f));
        ref->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        ref->SetOrientationT0(0x4000);
        ref->SetOrientationT1(0x4000);
        ref->m_aDesiredBodyDirection = ref->m_aDesiredDirection = 0x4000;
        ref->m_eCurrentAction = A_NONE;
        ref->m_eCurrentDesire = D_NONE;
        ref->m_nStateVariable = 0;
        ref->NewAnimState(ANM_STAND_PF, true, false);
    }

    // The loose puck at rest at (x, y).
    void PuckAt(float x, float y)
    {
        // The puck's velocity is cleared here, so PuckVelocity has to be called after PuckAt, not
        // before it.
        scene->puck->Teleport(bVector3(x, y, 0.0125f));
        PuckVelocity(0.0f);
    }
    // Writes straight into the current physics state and sets x and z to zero, so the puck moves
    // along the ice only.
    void PuckVelocity(float vy) { scene->puck->Current().v4Velocity = bVector4(0.0f, vy, 0.0f, 0.0f); }

    tReferee* ref = nullptr;
    tReferee* ownReferee = nullptr;
};

TEST_F(OfficialsTest, TheRefereeAndTheCoachesTouchNothing)
{
    tCoach home(0), away(1);
    const tPhysicsBiped* people[3] = {ref, &home, &away};
    for (const tPhysicsBiped* p : people) {
        EXPECT_FALSE(p->bCanCollideWithPuck);
        EXPECT_FALSE(p->bCanCollideWithBipeds);
        EXPECT_FALSE(p->bCanCollideWithBoards);
        EXPECT_FALSE(p->bCanCollideWithNet);
    }
    EXPECT_EQ(ref->ObjectType, REFEREE);
    struct Case {
        const tCoach& coach;
        int side;
        float y;
    };
    // The cases hold references, so both coaches must outlive the table.
    const Case cases[] = {{home, 0, 5.0f}, {away, 1, -5.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.coach.ObjectType, COACH);
        EXPECT_EQ(c.coach.nTeamType, c.side);
        EXPECT_FALSE(c.coach.bVisible);
        // The const is cast away only because Current() cannot be called on a const coach; the
        // position is just read.
        EXPECT_FLOAT_EQ(const_cast<tCoach&>(c.coach).Current().a.v4Position.x, 0.0f);
        EXPECT_FLOAT_EQ(const_cast<tCoach&>(c.coach).Current().a.v4Position.y, c.y);
    }
}

TEST_F(OfficialsTest, HiddenCoachesStayPutThroughTheMatchsFrames)
{
    // The match's own coaches when it made them, else two of ours.
    tCoach* own[2] = {};
    // Pointers to the two globals, so that the checks below run the same way on the match's
    // coaches and on ours.
    tPerson** slots[2] = {&pHomeCoach, &pAwayCoach};
    for (int side = 0; side < 2; ++side)
        if (*slots[side] == nullptr)
            *slots[side] = own[side] = new tCoach(side);
    const bVector4 before[2] = {pHomeCoach->Current().a.v4Position, pAwayCoach->Current().a.v4Position};
    scene->Run(120);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        tPerson& coach = **slots[side];
        EXPECT_FLOAT_EQ(coach.Current().a.v4Position.x, before[side].x);
        EXPECT_FLOAT_EQ(coach.Current().a.v4Position.y, before[side].y);
        EXPECT_EQ(coach.m_eCurrentAction, A_NONE);
        EXPECT_EQ(coach.m_eCurrentDesire, D_NONE);
        EXPECT_FALSE(coach.bVisible);
        EXPECT_EQ(coach.nTeamType, side);
        // Only a coach made by this test is unhooked and deleted; own[side] stays null for one the
        // match made.
        if (own[side] != nullptr) {
            *slots[side] = nullptr;
            delete own[side];
        }
    }
}

// The prediction runs 1.5 s ahead. The carrier at 10 m going 4 m/s is expected at 16 m, in stretch
// 8, whose middle is (12.7986 + 19.0648) / 2 = 15.9317. At 16 m going -2 m/s he is expected at 13
// m.
TEST_F(OfficialsTest, HeReadsTheCarriersSkatingAndHeadsForThatStretchOfBoards)
{
    PlaceReferee(REF_X, -21.0f);
    tSkater& carrier = *scene->skaters[0][0];
    carrier.Teleport(bVector3(2.0f, 10.0f, 0.0f));
    carrier.SetVelocity(bVector3(0.0f, 4.0f, 0.0f));
    PuckAt(-5.0f, -20.0f);  // where the puck body lies does not count while it is carried
    scene->puck->pOwner = &carrier;
    ref->m_eCurrentDesire = D_SKATING;
    ref->Think();

    EXPECT_EQ(ref->m_nActionTemp, 8);
    EXPECT_NEAR(ref->m_vDesiredXY.x, REF_X, 1e-4f);
    EXPECT_NEAR(ref->m_vDesiredXY.y, 15.9317f, 1e-3f);
    // He already stands in his lane, so the x offset is zero and the heading is straight up the
    // ice.
    EXPECT_EQ(ref->m_aDesiredDirection, bATan(REF_X - REF_X, 15.9317f + 21.0f));
    EXPECT_EQ(ref->m_aDesiredBodyDirection, ref->m_aDesiredDirection);
    EXPECT_EQ(ref->m_fDesiredSpeed, ref->m_fMaxSpeed);
    EXPECT_EQ(ref->m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(ref->m_nStateVariable, 1) << "wanting his top speed he skates off";
    EXPECT_TRUE(Plays(*ref, ANM_SKATE_PF));

    // The carrier turns back: 13 m predicted is in the overlap of stretches
    // 7 and 8, so the referee keeps heading for 8.
    carrier.SetVelocity(bVector3(0.0f, -2.0f, 0.0f));
    carrier.Teleport(bVector3(2.0f, 16.0f, 0.0f));
    ref->Think();
    EXPECT_EQ(ref->m_nActionTemp, 8);
    // Lost, it is the loose puck's own skating that counts.
    scene->puck->pOwner = nullptr;
    // At -15 m and -20 m/s the prediction is -45 m, beyond the near goal line, which gives stretch
    // 0 straight from 8.
    PuckAt(0.0f, -15.0f);
    PuckVelocity(-20.0f);
    ref->Think();
    EXPECT_EQ(ref->m_nActionTemp, 0);
}

TEST_F(OfficialsTest, HeSkatesDownTheBoardsAndStopsNearTheMiddleOfHisStretch)
{
    PlaceReferee(REF_X, 8.0f);
    PuckAt(3.0f, 16.0f);
    // Starting at 8 keeps the target fixed at 15.9317 for the whole run, since the resting puck at
    // 16 m lies inside that stretch.
    ref->m_nActionTemp = 8;
    ref->m_eCurrentDesire = D_SKATING;
    bool skated = false, stopped = false;
    int frames = 0;
    for (; frames < 600; ++frames) {
        scene->Frame();
        skated = skated || ref->Current().fSpeed > 5.0f;
        // States 2 and 3 are the two stops, to the left and to the right.
        stopped = stopped || ref->m_nStateVariable >= 2;
        // Without the test for an earlier stop the loop would end at the start, where he is also
        // in state 0 with no speed.
        if (stopped && ref->m_nStateVariable == 0 && ref->Current().fSpeed < 0.01f)
            break;
    }
    ASSERT_LT(frames, 600) << "he never came to a stand";
    EXPECT_TRUE(skated);
    const bVector4 at = ref->Current().a.v4Position;
    EXPECT_NEAR(at.x, REF_X, 0.25f) << "he keeps to his lane along the boards";
    // Within a metre he no longer wants to move, so he stands where his stop
    // ended rather than creeping up on the exact spot.
    EXPECT_NEAR(at.y, 15.9317f, 1.0f);
    EXPECT_EQ(ref->m_fDesiredSpeed, 0.0f);
    EXPECT_TRUE(Plays(*ref, ANM_STAND_PF));
    // Another second shows that he does not set off again once he stands.
    scene->Run(60);
    EXPECT_NEAR(ref->Current().a.v4Position.y, at.y, 0.01f);
    EXPECT_EQ(ref->m_nStateVariable, 0);
    EXPECT_EQ(ref->m_nActionTemp, 8);
}

TEST_F(OfficialsTest, OnHisSpotHeStopsDeadAndTurnsToThePuck)
{
    // Two tenths of a metre short of the middle of stretch 8, well within the metre in which he no
    // longer wants to move.
    PlaceReferee(REF_X, 15.9317f - 0.2f);
    ref->SetVelocity(bVector3(0.0f, 3.0f, 0.0f));
    PuckAt(3.0f, 14.0f);  // still inside his stretch
    ref->m_nActionTemp = 8;
    ref->m_eCurrentDesire = D_SKATING;
    ref->Think();
    const bVector4& v = ref->Current().b.v4Velocity;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(ref->m_fDesiredSpeed, 0.0f);
    const bVector4 at = ref->Current().a.v4Position;
    // bATan takes the offset across the ice first and the one along it second. The position is
    // read after Think, so it is the one he stops at.
    const unsigned short toPuck = bATan(3.0f - at.x, 14.0f - at.y);
    EXPECT_EQ(ref->m_aDesiredDirection, toPuck);
    EXPECT_EQ(ref->m_aDesiredBodyDirection, toPuck);
    scene->Run(60);
    EXPECT_NEAR(ref->Current().a.v4Position.y, at.y, 0.01f);
    // The tolerance of 0x400 is 1024 of 65536 units, about 5.6 degrees. AngleDiff keeps the
    // comparison right when the two headings lie on either side of zero.
    EXPECT_LT(std::abs(AngleDiff(ref->m_aCurrentBodyDirection, toPuck)), 0x400);
}

TEST_F(OfficialsTest, HeFollowsAPuckUpTheIceStretchByStretch)
{
    PlaceReferee(REF_X, -20.0f);
    // Clear of the players, sliding up the ice.
    PuckAt(-2.0f, -18.0f);
    scene->puck->Shoot(bVector3(0.0f, 12.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    ref->m_eCurrentDesire = D_SKATING;
    // His stretch index may only grow while the puck slides up the ice. Each change counts as one
    // move, so a single jump to the far end would fail the check on moves even with the right
    // final stretch.
    int last = 0, moves = 0;
    float farthest = -20.0f;
    for (int frame = 0; frame < 300 && scene->puck->Current().v4Position.y < 15.0f; ++frame) {
        scene->Frame();
        ASSERT_GE(ref->m_nActionTemp, last) << "he never turns back while the puck goes on";
        moves += ref->m_nActionTemp != last;
        last = ref->m_nActionTemp;
        farthest = std::fmax(farthest, ref->Current().a.v4Position.y);
    }
    // Checked before the referee, so that a puck held up on its way is reported as that and not as
    // a referee who failed to follow.
    EXPECT_GT(scene->puck->Current().v4Position.y, 10.0f) << "the puck did not get there";
    EXPECT_GE(last, 8);
    EXPECT_GE(moves, 4) << "stretch by stretch, not in one jump";
    EXPECT_GT(farthest, 5.0f) << "he went up the boards after it";
    EXPECT_NEAR(ref->Current().a.v4Position.x, REF_X, 0.5f);
}

TEST_F(OfficialsTest, SkatingStatesStartStopToTheBoardsSideAndStand)
{
    struct Case {
        const char* what;
        int state;
        float speed;               // his current speed up the ice
        int turn;                  // desired direction less his heading
        float desiredSpeed;
        int expectedState;
        int expectedAnim;
    };
    // The rows bracket the limits. To stop he must be going 6 m/s, not 4, and either turn by
    // 0x6000 (135 degrees), where 0x4000 (90 degrees) is not enough, or want no speed. Facing up
    // the ice at 0x4000, a positive turn is towards the -x boards on his left and gives the left
    // stop; no turn gives the right one.
    const Case cases[] = {
        {"standing, asked to skate", 0, 0.0f, 0, 5.0f, 1, ANM_SKATE_PF},
        {"standing, asked to creep", 0, 0.0f, 0, 1.0f, 0, ANM_STAND_PF},
        {"fast, turning towards the boards", 1, 6.0f, 0x6000, 5.0f, 2, ANM_STOP_L},
        {"fast, turning away from the boards", 1, 6.0f, -0x6000, 5.0f, 3, ANM_STOP_R},
        {"fast, slowing with no turn", 1, 6.0f, 0, 0.0f, 3, ANM_STOP_R},
        {"fast, a gentle turn", 1, 6.0f, 0x4000, 5.0f, 1, ANM_SKATE_PF},
        {"slow, a sharp turn", 1, 4.0f, 0x6000, 5.0f, 1, ANM_SKATE_PF},
        {"a lost state stands", 7, 0.0f, 0, 0.0f, 0, ANM_STAND_PF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceReferee(REF_X, 0.0f);
        ref->SetVelocity(bVector3(0.0f, c.speed, 0.0f));
        // No frame runs between this setup and smForwardSkate, so speed and headings are written
        // by hand.
        ref->Current().fSpeed = c.speed;
        ref->m_aActualDirection = 0x4000;
        ref->m_aDesiredDirection = static_cast<unsigned short>(0x4000 + c.turn);
        ref->m_fDesiredSpeed = c.desiredSpeed;
        ref->m_nStateVariable = c.state;
        // Cleared for each case, so that a stand queued by an earlier stop cannot pass for one
        // queued by this case.
        ref->m_eNextAnim = 0;
        ref->smForwardSkate();
        EXPECT_EQ(ref->m_nStateVariable, c.expectedState);
        EXPECT_TRUE(Plays(*ref, c.expectedAnim)) << AnimIndexName(c.expectedAnim);
        const bool stopping = c.expectedState >= 2;
        EXPECT_EQ(ref->m_eNextAnim, stopping ? ANM_STAND_PF : 0);
        if (stopping) {
            EXPECT_EQ(ref->m_nNextStateVariable, 0);
        }
    }
}

TEST_F(OfficialsTest, TheStopEndsInStanding)
{
    PlaceReferee(REF_X, 0.0f);
    ref->m_nStateVariable = 2;
    ref->smForwardSkate();
    ASSERT_TRUE(Plays(*ref, ANM_STOP_L));
    // Called by hand in place of the animation reaching its end. It brings in the next animation
    // and the next state that the stop queued.
    ref->AnimationLinked();
    EXPECT_TRUE(Plays(*ref, ANM_STAND_PF));
    EXPECT_EQ(ref->m_nStateVariable, 0);
    ref->smForwardSkate();
    EXPECT_EQ(ref->m_nStateVariable, 0);
    EXPECT_TRUE(Plays(*ref, ANM_STAND_PF));
}

// The referee's drop played from a long row of the disc, so that the release
// frame is inside it whatever the disc's own row is.
class RefereeDropTest : public OfficialsTest {
protected:
    void SetUp() override
    {
        OfficialsTest::SetUp();
        tAnimInfo* row = gAnimController.pAnimList[ANM_REFEREE_DROP_PUCK];
        // The row is shared by everything that plays this animation, so it is copied whole before
        // any change. The copy also comes before the first check below, because TearDown still
        // runs and restores it when a check here fails.
        saved = *row;
        DadiAnimSkeletonQ* longAnim = gAnimController.pAnimList[ANM_REFEREE_IDLE]->pAASQ;
        ASSERT_NE(longAnim, nullptr);
        frames = longAnim->Interval.end - longAnim->Interval.start;
        ASSERT_GT(frames, 30.0f);
        // All three variants point to the same animation, so whichever is chosen has the length
        // the tests count on.
        row->pAASQ = row->pAASQ_L = row->pAASQ_S = longAnim;
        // The scale is the share of the animation played per second, so this plays 30 frames a
        // second whatever the length. With 60 frames it is 0.5, two seconds in all, and one step
        // of 1/60 s advances half a frame.
        row->fTscale = 30.0f / frames;
        row->PlayDescriptor = PD_LINK;
        row->MovementState = MS_NOMOVEMENT;
        row->nApplyRootRotation = 0;
    }
    // The row goes back before the base teardown, so later tests play the disc's own drop.
    void TearDown() override
    {
        *gAnimController.pAnimList[ANM_REFEREE_DROP_PUCK] = saved;
        OfficialsTest::TearDown();
    }

    // The warp to the faceoff: the puck away, the referee waiting delay s.
    void WarpToFaceoff(float delay)
    {
        // The order matters: PlaceReferee clears the desire, so it would undo the faceoff set up
        // by NextFaceoff.
        PlaceReferee(0.0f, -1.0f);
        NextFaceoff(delay);
    }
    // The same for a referee left as the last faceoff left him.
    void NextFaceoff(float delay)
    {
        // Hidden here so that a visible puck later proves that the drop brought it back.
        scene->puck->bVisible = 0;
        tGame::ePlaySubState = PSS_DROP_PUCK;
        ref->m_eCurrentDesire = D_FACEOFF;
        ref->m_pDesireClock->Reset(0.0f, delay, 1.0f);
        ref->m_pDesireClock->Start();
    }

    float DropFrame() const
    {
        // fTvalue is a fraction of the animation, so multiplying by its last frame gives the frame
        // reached: 0.5 of 60 is frame 30.
        const tAnimation* slot = ref->pAnimations[0];
        return slot->fTvalue * slot->pAASQActive->Interval.end;
    }

    tAnimInfo saved;
    float frames = 0.0f;
};

TEST_F(RefereeDropTest, AfterHisDelayHeDropsThePuckAtFrameTwentyEight)
{
    WarpToFaceoff(1.2f);
    int frame = 0;
    for (; frame < 300 && ref->m_eCurrentAction != A_DROP_PUCK; ++frame)
        scene->Frame();
    // The delay is counted by the clocks at the start of a frame and read by
    // his think later in it.
    EXPECT_NEAR(frame / 60.0f, 1.2f, 2.0f / 60.0f);
    EXPECT_EQ(ref->m_eCurrentDesire & D_FACEOFF, 0);
    EXPECT_EQ(ref->m_eCurrentStateMachine, SM_NONE);
    EXPECT_FALSE(ref->m_bTurboAction);
    EXPECT_TRUE(ref->m_bClearActionOnLink);
    EXPECT_EQ(ref->m_eNextAnim, ANM_REFEREE_IDLE);
    EXPECT_TRUE(Plays(*ref, ANM_REFEREE_DROP_PUCK));
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 0);

    float before = 0.0f;
    while (tGame::ePlaySubState == PSS_DROP_PUCK && frame < 300) {
        // Read before the step, because his think in that step still sees this position. When the
        // loop ends it is the value that made him release the puck.
        before = DropFrame();
        scene->Frame();
        ++frame;
    }
    ASSERT_EQ(tGame::ePlaySubState, PSS_DOING_FACEOFF);
    // His think reads how far the animation got in the step before: the
    // release frame lies within that step's half frame of animation.
    EXPECT_GE(before, g_fDropPuckFrame);
    EXPECT_LE(before - 0.5f, g_fDropPuckFrame);
    EXPECT_TRUE(scene->puck->bVisible);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
    tGame::ePlaySubState = PSS_GAME_PLAY;  // the faceoff itself is not his

    // The drop plays out, he is left idle with nothing to do, and the puck
    // was dropped once only.
    scene->Run(static_cast<int>(2.0f * frames));
    // The run above lasts two steps for each animation frame, enough for the whole drop at half a
    // frame per step.
    EXPECT_EQ(ref->m_eCurrentAction, A_NONE);
    EXPECT_TRUE(Plays(*ref, ANM_REFEREE_IDLE));
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
}

TEST_F(RefereeDropTest, AHiddenRefereeDropsAtOnceAndIsReadyForTheNextFaceoff)
{
    PlaceReferee(0.0f, -1.0f);
    ref->bVisible = 0;
    for (int faceoff = 0; faceoff < 2; ++faceoff) {
        SCOPED_TRACE(faceoff);
        heard.clear();
        // NextFaceoff and not WarpToFaceoff, so the second round starts from what the first drop
        // left behind. A leftover action or state would then show as a missing drop.
        NextFaceoff(0.5f);
        int frame = 0;
        while (tGame::ePlaySubState == PSS_DROP_PUCK && frame < 120) {
            scene->Frame();
            ++frame;
        }
        EXPECT_EQ(tGame::ePlaySubState, PSS_DOING_FACEOFF);
        // Half a second is 30 frames at 60 a second.
        EXPECT_NEAR(frame, 30, 2) << "the puck goes when his delay is up";
        EXPECT_EQ(ref->m_eCurrentAction, A_NONE);
        EXPECT_TRUE(Plays(*ref, ANM_REFEREE_IDLE));
        // The event is only posted at the drop; one more frame delivers it to the listener.
        scene->Run(1);
        EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
    }
}

TEST_F(RefereeDropTest, AFrameEndingOnTheReleaseFrameDropsOnceOnly)
{
    PlaceReferee(0.0f, -1.0f);
    tGame::ePlaySubState = PSS_DROP_PUCK;
    ref->m_eCurrentDesire = D_FACEOFF;
    ref->m_pDesireClock->Reset(0.0f, 0.0f, 1.0f);
    // Marked as done by hand, so the first Think starts the drop without any frame having moved
    // the animation.
    ref->m_pDesireClock->eStatus = CLOCK_DONE;
    ref->Think();
    ASSERT_EQ(ref->m_eCurrentAction, A_DROP_PUCK);
    tAnimation* slot = ref->pAnimations[0];
    const float end = slot->pAASQActive->Interval.end;
    // Two steps that meet exactly on the release frame.
    slot->fPrevTvalue = 27.0f / end;
    slot->fTvalue = g_fDropPuckFrame / end;
    ref->Think();
    slot->fPrevTvalue = g_fDropPuckFrame / end;
    slot->fTvalue = 29.0f / end;
    ref->Think();
    scene->Run(1);  // deliver the posted events
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
}

TEST_F(RefereeDropTest, ADropAnimationEndingBeforeTheReleaseFrameStillDropsThePuck)
{
    // A short drop: the animation links before it ever reaches frame 28.
    tAnimInfo* row = gAnimController.pAnimList[ANM_REFEREE_DROP_PUCK];
    DadiAnimSkeletonQ* shortAnim = gAnimController.pAnimList[ANM_STOP_L]->pAASQ;
    ASSERT_NE(shortAnim, nullptr);
    const float shortFrames = shortAnim->Interval.end - shortAnim->Interval.start;
    // If the borrowed animation reached the release frame, the puck would go the ordinary way and
    // the test would show nothing.
    ASSERT_LT(shortAnim->Interval.end, g_fDropPuckFrame);
    row->pAASQ = row->pAASQ_L = row->pAASQ_S = shortAnim;
    // The scale has to be worked out again for the new length to keep 30 frames a second.
    row->fTscale = 30.0f / shortFrames;

    WarpToFaceoff(0.1f);
    for (int i = 0; i < 120 && tGame::ePlaySubState == PSS_DROP_PUCK; ++i)
        scene->Frame();
    EXPECT_EQ(tGame::ePlaySubState, PSS_DOING_FACEOFF);
    // Half a second more gives a second drop the chance to show itself.
    scene->Run(30);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
    EXPECT_EQ(ref->m_eCurrentAction, A_NONE);
}

// The match's own warp to a faceoff, with the disc's drop as it is: the puck
// goes down a second and a half at most after the warp and the drop's
// release, and the faceoff never waits on the referee for longer.
TEST_F(OfficialsTest, TheMatchsWarpToTheFaceoffEndsInTheDrop)
{
    PlaceReferee(0.0f, -1.0f);
    tNormalGame* match = static_cast<tNormalGame*>(pTheGame);
    ASSERT_NE(match, nullptr);
    ASSERT_EQ(match->GetGameType(), GT_NORMAL);
    match->PSS_WarpToFaceoff();
    ASSERT_EQ(tGame::ePlaySubState, PSS_DROP_PUCK);
    EXPECT_EQ(ref->m_eCurrentDesire, D_FACEOFF);
    // The match chooses the delay itself, so the test reads it from the clock and works out its
    // own limits from it.
    const float delay = ref->m_pDesireClock->end;
    EXPECT_GE(delay, 1.0f);
    EXPECT_LT(delay, 1.5f);

    DadiAnimSkeletonQ* drop = gAnimController.pAnimList[ANM_REFEREE_DROP_PUCK]->pAASQ;
    ASSERT_NE(drop, nullptr);
    const float dropSeconds = 1.0f / gAnimController.pAnimList[ANM_REFEREE_DROP_PUCK]->fTscale;
    // One over the scale is the length of the drop in seconds. With a delay of 1.2 s and a drop of
    // 2 s the limit is 3.2 * 60 + 3 = 195 frames, the 3 being slack for rounding and for the frame
    // in which the clock is read.
    const int limit = static_cast<int>((delay + dropSeconds) * 60.0f) + 3;
    int frame = 0;
    while (tGame::ePlaySubState == PSS_DROP_PUCK && frame < limit) {
        scene->Frame();
        ++frame;
    }
    EXPECT_EQ(tGame::ePlaySubState, PSS_DOING_FACEOFF) << "still waiting after " << frame << " frames";
    EXPECT_GT(frame, static_cast<int>(delay * 60.0f) - 2) << "not before his delay";
    EXPECT_TRUE(scene->puck->bVisible);
    scene->Run(1);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
}

TEST_F(OfficialsTest, WithAnActionHeThinksOfNothingElse)
{
    PlaceReferee(REF_X, 0.0f);
    PuckAt(0.0f, 16.0f);
    ref->m_eCurrentDesire = D_SKATING;
    ref->m_eCurrentAction = A_DROP_PUCK;
    // Any stretch but 8 would do. The puck at 16 m calls for 8, so a 4 that survives Think shows
    // that the desire was not acted on.
    ref->m_nActionTemp = 4;
    ref->Think();
    EXPECT_EQ(ref->m_nActionTemp, 4) << "his desire waits while he drops the puck";
    ref->m_eCurrentAction = A_NONE;
    ref->Think();
    EXPECT_EQ(ref->m_nActionTemp, 8);
}

// The bench seats beyond what the line changes already show.
class BenchSeatsTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(3);
    }
};

TEST_F(BenchSeatsTest, AStandingPlayerLeavesTheStandingCountAndAStrangerNothing)
{
    tSkater* first = scene->AddSpare(0, 40);
    tSkater* second = scene->AddSpare(0, 41);
    tBench& bench = *scene->teams[0].m_pBench;
    ASSERT_EQ(bench.numGuysSitting, 2);

    // Somebody who does not sit there: nothing moves.
    tSkater* onIce = scene->skaters[0][1];
    // Kept to compare with afterwards, since removing a player who has no seat must leave his
    // desire alone as well as the seats.
    const int desire = onIce->m_eCurrentDesire;
    bench.RemovePlayerFromBench(onIce);
    bench.RemovePlayerFromBench(nullptr);
    EXPECT_EQ(bench.sitter[0], first);
    EXPECT_EQ(bench.sitter[1], second);
    EXPECT_EQ(bench.numGuysSitting, 2);
    EXPECT_EQ(onIce->m_eCurrentDesire, desire);
    EXPECT_TRUE(onIce->bIsConnectedToPhysicsEngine);

    // He stood up to cheer: he leaves the standing count.
    bench.numGuysSitting = 1;
    bench.numGuysStanding = 1;
    // This state decides which count he is taken from. The two counts are set by hand to match,
    // one sitting and one standing, as changing the state alone does not move him between them.
    second->m_eCurrentStateMachine = SM_BENCH_STANDING;
    bench.RemovePlayerFromBench(second);
    EXPECT_EQ(bench.numGuysStanding, 0);
    EXPECT_EQ(bench.numGuysSitting, 1);
    EXPECT_EQ(bench.sitter[1], nullptr);
    EXPECT_TRUE(second->bIsConnectedToPhysicsEngine);

    // The freed seat is the next one taken.
    bench.AddPlayerToBench(onIce);
    EXPECT_EQ(bench.sitter[1], onIce);
    EXPECT_NEAR(onIce->Current().a.v4Position.y, bench.seat[1].y, 1e-4f);
    EXPECT_EQ(onIce->m_fDesiredSpeed, 0.0f);
    // With 0 along +x and 0x4000 up the ice, 0x8000 faces -x.
    EXPECT_EQ(onIce->m_aDesiredBodyDirection, 0x8000);
    EXPECT_EQ(onIce->m_eCurrentAction, A_NONE);
}

TEST_F(BenchSeatsTest, ClearingTheBenchFreesEverySeat)
{
    tSkater* spares[3];
    for (int i = 0; i < 3; ++i)
        spares[i] = scene->AddSpare(1, 50 + i);
    tBench& bench = *scene->teams[1].m_pBench;
    // Set by hand so that the check for zero below has something to clear.
    bench.numGuysStanding = 1;
    for (int i = 0; i < 3; ++i)
        spares[i]->m_eCurrentDesire |= D_WAITING;
    bench.ClearBench();
    EXPECT_EQ(bench.numGuysSitting, 0);
    EXPECT_EQ(bench.numGuysStanding, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bench.sitter[i], nullptr);
        EXPECT_FALSE(spares[i]->bIsBenchGuy);
        // The desire is a set of flags. An exact match shows both that the bench flag is gone and
        // that the waiting flag added above is still there.
        EXPECT_EQ(spares[i]->m_eCurrentDesire, D_WAITING) << "only the bench desire goes";
    }
    // Seated again from the first seat.
    bench.AddPlayerToBench(spares[2]);
    EXPECT_EQ(bench.sitter[0], spares[2]);
    EXPECT_EQ(bench.numGuysSitting, 1);
}

TEST_F(BenchSeatsTest, TheAmbientTimersRunThreeSecondsOfPlay)
{
    const tBench& bench = *scene->teams[0].m_pBench;
    // Both timers must already be running once the scene is built; nothing here starts them.
    for (const tClock* c : {bench.pDisableStandAmbient, bench.pDisableSitAmbient}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->eStatus, CLOCK_ON);
        EXPECT_EQ(c->end, 3.0f);
        EXPECT_EQ(c->fTimeScale, 1.0f);
    }
    scene->Run(60);
    // Sixty frames are one second at a time scale of 1, so the counter stands near 1.0 of its 3.0.
    EXPECT_NEAR(bench.pDisableSitAmbient->counter, 1.0f, 0.05f);
    EXPECT_EQ(bench.lastStandAmbientStateUsed, -1);
    EXPECT_EQ(bench.GetAnimation(BNCH_SITTING), 0);
    EXPECT_EQ(bench.GetAnimation(BNCH_STANDING), 0);
}

}  // namespace
