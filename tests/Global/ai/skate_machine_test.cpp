// The skater's locomotion machines through real frames of a rink scene:
// which state and animation they choose from speed, angle, boards, puck and
// pad, what they queue for the link point, the switches between forward and
// backward skating, and the small machines of falls, dekes, guards, the
// bench and the hop over the boards.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kNorth = 0x4000;  // +y, the home side's attack
constexpr unsigned short kSouth = 0xC000;

unsigned short Deg(int degrees)
{
    return static_cast<unsigned short>(static_cast<int>(std::lround(degrees * 65536.0 / 360.0)) & 0xFFFF);
}

int Signed(unsigned short a) { return static_cast<int16_t>(a); }

// A skater whose decision code is the test: it turns his body, then runs his
// machine every frame, with the backward-skating answer forced.
class MachineSkater : public tSkater {
public:
    MachineSkater(int side, int rosterIndex, int index) : tSkater(side, rosterIndex, index) {}

    bool ShouldSkateBackwards() override
    {
        ++backwardsAsked;
        return realDecision ? tSkater::ShouldSkateBackwards() : wantBackwards;
    }
    int Think() override
    {
        if (m_eCurrentAction == A_HOP_OVER_BOARDS)
            return DoAction();
        // The exit test leaves backward skating at once for a body whose
        // backward skating is disabled this frame.
        if (leaveBackwards)
            m_bDisableBackwards = 1;
        TurnBodyToDesired(gfElapsedTime);
        seenDiff = static_cast<int16_t>(static_cast<unsigned short>(m_aDesiredDirection - m_aActualDirection));
        seenSpeed = Current().fSpeed;
        CallStateMachine();
        return 0;
    }

    bool wantBackwards = false;
    bool realDecision = false;  // ask the skater's own decision instead
    bool leaveBackwards = false;
    int backwardsAsked = 0;
    int seenDiff = 0;
    float seenSpeed = 0.0f;
};

// A pad whose first stick sits where the test puts it.
class StickPad : public tGlobalPad {
public:
    StickPad() : tGlobalPad(0) {}
    int IsValid() override { return 1; }
    int Analog1x() override { return x; }
    int Analog1y() override { return y; }
    int x = 128;
    int y = 128;
};

class SkateMachineTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedRemap = tBaseCameraController::aPrevAngle;
    }
    void TearDown() override
    {
        for (int side = 0; side < 2; ++side)
            if (scene && scene->teams[side].m_pBench == &ownBench[side])
                scene->teams[side].m_pBench = nullptr;
        SceneFixture::TearDown();
        delete padManager;
        delete controller;
        tBaseCameraController::aPrevAngle = savedRemap;
        g_fAnimTestBlend = 1.0f;
    }

    // A scene whose first skater of `side` (home unless told) is a
    // MachineSkater standing at (x, y) facing `heading`, a quick skater (top
    // speed near 8 m/s), in the forward machine's state 0.
    MachineSkater& Skater(float x, float y, unsigned short heading = kNorth, int side = 0)
    {
        Scene& s = Build();
        const int index = 0;
        tSkater* old = s.skaters[side][index];
        const tPosition position = old->m_ePosition;
        const int roster = old->nRosterNumber;
        delete old;
        MachineSkater* m = new MachineSkater(side, 1 + index, index);
        s.skaters[side][index] = m;
        s.teams[side].m_aNowPlaying[index] = m;
        m->m_ePosition = position;
        m->nRosterNumber = roster;
        quick = {};
        quick.weightKg = 85;
        quick.speed[0] = 99;
        m->pRosterEntry = &quick;
        m->bHandedness = 0;
        Scene::Place(*m, x, y, heading, ANM_STAND);
        m->m_fMaxSpeed = 8.0f;
        m->m_eCurrentStateMachine = SM_FORWARDSKATING;
        m->m_nStateVariable = 0;
        m->m_nNextStateVariable = -1;
        return *m;
    }

    // Gliding at `speed` along `travel`, facing it and meaning to go on.
    static void Glide(tPlayer& p, float speed, unsigned short travel)
    {
        p.SetOrientationT0(travel);
        p.SetOrientationT1(travel);
        p.m_aDesiredBodyDirection = travel;
        p.m_aDesiredDirection = travel;
        p.m_fDesiredSpeed = speed;
        p.SetVelocity(bVector3(bCos(travel) * speed, bSin(travel) * speed, 0.0f));
    }

    // Skating backwards south at `speed` in `state`, facing north.
    static void BackingSouth(MachineSkater& p, int state, float speed)
    {
        p.m_eCurrentStateMachine = SM_BACKWARDSKATING;
        p.m_nStateVariable = state;
        p.m_bBackwards = 1;
        p.SetOrientationT0(kNorth);
        p.SetOrientationT1(kNorth);
        p.m_aDesiredBodyDirection = kNorth;
        p.SetVelocity(bVector3(0.0f, -speed, 0.0f));
        p.m_fDesiredSpeed = speed;
        p.m_aDesiredDirection = kSouth;
    }

    // The skater carries the puck.
    void GivePuck(tPlayer& p)
    {
        const bVector4& at = p.Current().a.v4Position;
        scene->puck->Teleport(bVector3(at.x, at.y + 0.8f, 0.05f));
        ASSERT_TRUE(p.PickupPuck(scene->puck, false));
        ASSERT_TRUE(p.HasPuck());
    }

    // A pad on port 0 driving the skater.
    StickPad& GivePad(tPlayer& p)
    {
        padManager = new tGlobalPadManager;
        delete padManager->m_aPads[0];
        StickPad* pad = new StickPad;
        padManager->m_aPads[0] = pad;
        controller = new tController(0);
        controller->pPlayer = &p;
        p.SetController(controller);
        tBaseCameraController::aPrevAngle = 0;
        return *pad;
    }

    // The pad goes again.
    void DropPad(tPlayer& p)
    {
        p.SetController(nullptr);
        delete padManager;
        padManager = nullptr;
        delete controller;
        controller = nullptr;
    }

    // Whether the test disc has the row (rows it lacks do not play).
    static bool OnDisc(int row)
    {
        return gAnimController.pAnimList[row] != nullptr && gAnimController.pAnimList[row]->pAASQ != nullptr;
    }
    static bool Plays(const tPerson& p, int row)
    {
        return p.pAnimations[0] != nullptr && p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[row];
    }

    tFEPlayer quick = {};
    tBench ownBench[2] = {tBench(-1), tBench(1)};
    tGlobalPadManager* padManager = nullptr;
    tController* controller = nullptr;
    unsigned short savedRemap = 0;
};

// 2 m from the east (+x) and west side boards, level with centre ice.
constexpr float kEastBoards2m = RINK_HALF_WIDTH - 2.0f;

TEST_F(SkateMachineTest, FromSkatingTurnAndInlineStatesFollowAngleAndSpeed)
{
    struct Case {
        float speed;   // gliding north, wanting the same speed
        int turn;      // degrees from the travel to the desired direction
        bool inlineHeld;
        int state;
    };
    const Case cases[] = {
        {5.5f, 50, false, 1},    // a mild change stays plain skating
        {5.5f, 70, false, 3},    // past 60 degrees: turn to the positive side
        {5.5f, -70, false, 4},
        {5.5f, 120, false, 5},   // past 110 degrees: inline turn
        {5.5f, -120, false, 6},
        {5.5f, 120, true, 3},    // the inline hold after an inline turn: a plain turn
        {4.5f, 120, false, 1},   // too slow for turn states
        {4.5f, 70, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, " << c.turn << " degrees");
        MachineSkater& p = Skater(0.0f, 0.0f);
        Glide(p, c.speed, kNorth);
        p.m_nStateVariable = 1;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        if (c.inlineHeld) {
            p.m_pDisableInlineClock->Reset(0.0f, 0.5f, 1.0f);
            p.m_pDisableInlineClock->Start();
        }
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
        EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_SkateForward);
        const int row = c.state == 3 ? ANM_TURN_L : c.state == 4 ? ANM_TURN_R : c.state == 5 ? ANM_INLINE_L
                      : c.state == 6 ? ANM_INLINE_R : ANM_SKATE;
        if (OnDisc(row)) {
            EXPECT_TRUE(Plays(p, row));  // a left-handed skater reads the left fields
        }
    }
}

TEST_F(SkateMachineTest, ByTheBoardsHeSkatesAlongThem)
{
    struct Case {
        float x;
        float speed;
        int turn;
        int state;
    };
    const Case cases[] = {
        {kEastBoards2m, 4.0f, 0, 2},
        {-kEastBoards2m, 4.0f, 20, 2},
        {RINK_HALF_WIDTH - 3.4f, 4.0f, 0, 2},   // 2.9 m of clearance
        {RINK_HALF_WIDTH - 3.6f, 4.0f, 0, 1},   // 3.1 m: open ice
        {kEastBoards2m, 5.5f, 70, 3},           // turns as anywhere else
        {kEastBoards2m, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", " << c.speed << " m/s, " << c.turn << " degrees");
        MachineSkater& p = Skater(c.x, 0.0f);
        Glide(p, c.speed, kNorth);
        p.m_nStateVariable = 1;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
        if (c.state == 2) {
            EXPECT_TRUE(Plays(p, ANM_SKATE_BOARDS_L));
        }
    }
}

TEST_F(SkateMachineTest, AGliderReversingTurnsInOpenIceAndStopsByTheStopSideRuleNearTheBoards)
{
    // Gliding north at 5 m/s and wanting to go back 150 degrees. The stop's
    // side follows the wall: with the wall on his left (west) the 11/12 pair,
    // on his right the 9/10 pair; the bridge of each pair when the stride is
    // in its other half.
    struct Case {
        float x;
        int turn;
        float stride;  // the playing cycle's time
        int state;
    };
    const Case cases[] = {
        {0.0f, 150, 0.5f, 5},              // open ice: an inline turn, no stop
        {0.0f, -150, 0.5f, 6},
        {RINK_HALF_WIDTH - 4.0f, 150, 0.5f, 5},  // 3.5 m of clearance is not near
        {kEastBoards2m, 150, 0.5f, 9},
        {kEastBoards2m, -150, 0.5f, 9},
        {kEastBoards2m, 150, 0.1f, 10},
        {kEastBoards2m, -150, 0.9f, 10},
        {-kEastBoards2m, 150, 0.5f, 12},
        {-kEastBoards2m, -150, 0.5f, 12},
        {-kEastBoards2m, 150, 0.1f, 11},
        {-kEastBoards2m, -150, 0.8f, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", " << c.turn << " degrees, stride " << c.stride);
        MachineSkater& p = Skater(c.x, 0.0f);
        Glide(p, 5.0f, kNorth);
        p.NewAnimState(ANM_SKATE, true, false);
        p.pAnimations[0]->fTvalue = c.stride;
        p.m_nStateVariable = 1;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
        const bool stop = c.state >= 9 && c.state <= 12;
        EXPECT_EQ(p.m_pControllerContext == &tPlayer::Joy_Stopping, stop);
        // A left-handed skater stops on his left foot by the east wall and on
        // his right by the west wall, from either half of his stride.
        const int stopAnim[4] = {ANM_STOP_L, ANM_STOP_L_BRIDGE, ANM_STOP_R, ANM_STOP_R_BRIDGE};
        if (stop) {
            EXPECT_TRUE(Plays(p, stopAnim[c.state - 9]));
        }
        // From its first frame on, the stop marks the body as stopping and
        // leaves him at rest at its link.
        scene->Frame();
        EXPECT_EQ(p.bStopping, stop ? 1 : 0);
        EXPECT_EQ(p.fpAnimCleanupCallback == &tPerson::AfterBackwardsStop, stop);
    }
}

TEST_F(SkateMachineTest, InACornerTheStopSideFollowsTheCurveOfTheBoards)
{
    // 5 m out from the centre of the +x +y corner's curve, half way round it:
    // the boards lie to the north-east.
    const float x = RINK_CORNER_CENTRE_X + 5.0f * 0.70710678f;
    const float y = RINK_CORNER_CENTRE_Y + 5.0f * 0.70710678f;
    struct Case {
        unsigned short travel;
        int turn;
        int state;
    };
    const Case cases[] = {
        {kNorth, 150, 9},   // the curve ahead on his right
        {kNorth, -150, 9},
        {0x0000, 150, 12},  // travelling east: ahead on his left
        {0x0000, -150, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "travel " << c.travel << ", " << c.turn << " degrees");
        MachineSkater& p = Skater(x, y, c.travel);
        Glide(p, 5.0f, c.travel);
        p.NewAnimState(ANM_SKATE, true, false);
        p.pAnimations[0]->fTvalue = 0.5f;
        p.m_nStateVariable = 1;
        p.m_aDesiredDirection = static_cast<unsigned short>(c.travel + Deg(c.turn));
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
    }
}

TEST_F(SkateMachineTest, InOpenIceAGliderComesRoundWithoutEverStopping)
{
    for (int turn : {150, -150}) {
        SCOPED_TRACE(turn);
        MachineSkater& p = Skater(0.0f, -8.0f);
        Glide(p, 5.0f, kNorth);
        p.m_nStateVariable = 1;
        const unsigned short want = static_cast<unsigned short>(kNorth + Deg(turn));
        p.m_aDesiredDirection = p.m_aDesiredBodyDirection = want;
        bool turned = false;
        for (int frame = 0; frame < 120; ++frame) {
            scene->Frame();
            const int state = p.m_nStateVariable;
            ASSERT_TRUE(state == 1 || (turn > 0 ? state == 3 || state == 5 : state == 4 || state == 6))
                << "frame " << frame << " state " << state;
            turned = turned || state != 1;
        }
        EXPECT_TRUE(turned);
        // He skates where he was told, and never stood still on the way.
        EXPECT_LE(std::abs(Signed(static_cast<unsigned short>(p.m_aActualDirection - want))), Deg(5));
        EXPECT_GT(p.Current().fSpeed, 3.0f);
    }
}

TEST_F(SkateMachineTest, FromStandingAFastGliderStopsByTheBoardsAndSkatesOnElsewhere)
{
    // State 0 with the body still gliding faster than 4.64 m/s (a stand
    // asked for at speed).
    struct Case {
        float x;
        float desired;
        int turn;
        int state;
    };
    const Case cases[] = {
        {kEastBoards2m, 5.0f, 120, 9},    // by the boards, turning hard: the stop
        {kEastBoards2m, 5.0f, 60, 1},     // by the boards, a mild turn: skates on
        {0.0f, 5.0f, 120, 1},             // open ice: skates on, whatever the turn
        {0.0f, 0.5f, 120, 0},             // meaning to stand: stays standing
        {kEastBoards2m, 0.5f, 120, 9},    // by the boards he stops even so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", " << c.desired << " m/s, " << c.turn << " degrees");
        MachineSkater& p = Skater(c.x, 0.0f);
        Glide(p, 5.0f, kNorth);
        p.NewAnimState(ANM_STAND, true, false);
        p.pAnimations[0]->fTvalue = 0.5f;
        p.m_fDesiredSpeed = c.desired;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
    }
}

TEST_F(SkateMachineTest, AStandingSkaterToldThreeMetresASecondSkatesOnOnceTheTurnIsUnder75Degrees)
{
    MachineSkater& p = Skater(0.0f, 0.0f);
    p.m_fDesiredSpeed = 3.0f;
    p.m_aDesiredDirection = p.m_aDesiredBodyDirection = static_cast<unsigned short>(kNorth + Deg(90));
    int skatingFrame = -1;
    for (int frame = 0; frame < 30 && skatingFrame < 0; ++frame) {
        scene->Frame();
        SCOPED_TRACE(frame);
        ASSERT_LE(p.seenSpeed, STAND_DESIRED_SPEED);  // still a standing start throughout
        if (std::abs(p.seenDiff) >= SIDE_STEP_START_DELTA) {
            EXPECT_EQ(p.m_nStateVariable, 0);  // no side step below 3.48 m/s
        } else {
            EXPECT_EQ(p.m_nStateVariable, 1);
            skatingFrame = frame;
        }
    }
    // The turn took a few frames of the skating step before it came under 75.
    EXPECT_GE(skatingFrame, 1);
    EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_SkateForward);
}

TEST_F(SkateMachineTest, AStandingSkaterToldFourMetresASecondSideStepsAtOnce)
{
    struct Case {
        float speed;
        int turn;
        int state;
    };
    const Case cases[] = {
        {4.0f, 90, 13},
        {4.0f, -90, 14},
        {4.0f, 60, 15},   // within 75 degrees: the accelerating start
        {3.0f, 60, 1},    // slower: plain skating
        {3.0f, 90, 0},
        {1.0f, 90, 0},    // below the standing speed he stays put
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, " << c.turn << " degrees");
        MachineSkater& p = Skater(0.0f, 0.0f);
        p.m_fDesiredSpeed = c.speed;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
        if (c.state >= 13) {
            // A start hands over to plain skating at its link.
            scene->Frame();
            EXPECT_EQ(p.m_nStateVariable, c.state);
            EXPECT_EQ(p.m_nNextStateVariable, 1);
            EXPECT_EQ(p.m_eNextAnim, ANM_SKATE);
            EXPECT_FLOAT_EQ(p.m_fAcceleration, g_fTuneStandStillAccel);
        }
    }
}

TEST_F(SkateMachineTest, ATurnDoesNotEndWhileTheInlineHoldRuns)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    Glide(p, 5.0f, kNorth);
    p.m_nStateVariable = 3;  // the turn is already complete: the desire is straight on
    p.m_pDisableInlineClock->Reset(0.0f, 0.5f, 1.0f);
    p.m_pDisableInlineClock->Start();
    int frames = 0;
    while (p.m_nStateVariable == 3 && frames < 60) {
        scene->Frame();
        ++frames;
    }
    // It ends in the frame the hold runs out.
    EXPECT_EQ(p.m_nStateVariable, 1);
    EXPECT_NE(p.m_pDisableInlineClock->eStatus, CLOCK_ON);
    EXPECT_NEAR(frames * Scene::FRAME, 0.5f, 1.5f * Scene::FRAME);
}

TEST_F(SkateMachineTest, ATurnTightensIntoAnInlineTurnAboveSixMetresASecondOrEnds)
{
    struct Case {
        int state;
        float speed;
        int turn;
        int next;
    };
    const Case cases[] = {
        {3, 6.5f, 120, 5},
        {3, 5.5f, 120, 3},   // not fast enough to go inline
        {3, 6.5f, 40, 3},    // still turning
        {3, 6.5f, 25, 1},    // within 30 degrees: done
        {3, 6.5f, -40, 1},   // overshot
        {4, 6.5f, -120, 6},
        {4, 5.5f, -120, 4},
        {4, 6.5f, -25, 1},
        {4, 6.5f, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.speed << " m/s, " << c.turn << " degrees");
        MachineSkater& p = Skater(0.0f, -5.0f);
        Glide(p, c.speed, kNorth);
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        p.m_nStateVariable = c.state;
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.next);
    }
}

TEST_F(SkateMachineTest, AnInlineTurnEndsByTheBlueLineSpeedOrAngleAndHoldsTheNextOne)
{
    struct Case {
        float speed, desired;
        int turn;
        int state;
    };
    const Case cases[] = {
        {6.5f, 7.5f, 120, 5},   // fast, wanting speed, far from done: goes on
        {6.5f, 7.5f, 40, 1},    // nearly turned (within 49 degrees)
        {4.4f, 7.5f, 120, 1},   // slowed below 4.5 m/s
        {6.5f, 5.5f, 120, 1},   // wants three quarters of his top speed or less
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, " << c.turn << " degrees");
        MachineSkater& p = Skater(0.0f, -5.0f);
        Glide(p, c.speed, kNorth);
        p.m_fDesiredSpeed = c.desired;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        p.m_nStateVariable = 5;
        scene->Frame();
        ASSERT_GT(p.m_fMaxSpeed, 7.5f);
        EXPECT_EQ(p.m_nStateVariable, c.state);
        EXPECT_EQ(p.m_pDisableInlineClock->eStatus == CLOCK_ON, c.state == 1);
    }
}

TEST_F(SkateMachineTest, AStopQueuesItsFollowUpByTheDesiredSpeed)
{
    struct Case {
        float desired;
        int bodyTurn;   // desired body heading against the body's, degrees
        bool backwards;
        int next;
        int anim;
    };
    const Case cases[] = {
        {0.5f, 0, false, 0, ANM_STAND},
        {2.0f, 0, false, 1, ANM_SKATE},
        {3.0f, 120, false, 1, ANM_SKATE},
        {4.0f, 0, false, 15, ANM_ACCELERATE_WP},
        {4.0f, 100, false, 13, ANM_SIDESTEP_L},
        {4.0f, -100, false, 14, ANM_SIDESTEP_R},
        {4.0f, 0, true, 0, ANM_STAND},  // about to skate backwards: stand first
    };
    for (int stop = 9; stop <= 12; ++stop) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "stop " << stop << ", " << c.desired << " m/s, body " << c.bodyTurn);
            MachineSkater& p = Skater(0.0f, -5.0f);
            p.m_nStateVariable = stop;
            p.m_fDesiredSpeed = c.desired;
            p.m_aDesiredBodyDirection = static_cast<unsigned short>(kNorth + Deg(c.bodyTurn));
            p.wantBackwards = c.backwards;
            // The body turns a little during the frame, not back within 75 degrees.
            scene->Frame();
            EXPECT_EQ(p.m_nStateVariable, stop);
            EXPECT_EQ(p.m_nNextStateVariable, c.next);
            EXPECT_EQ(p.m_eNextAnim, c.anim);
            EXPECT_EQ(p.bStopping, 1);
            EXPECT_TRUE(p.fpAnimCleanupCallback == &tPerson::AfterBackwardsStop);
        }
    }
}

TEST_F(SkateMachineTest, AStopPlaysThroughToItsLinkAndSkatesOnFromRest)
{
    ASSERT_TRUE(OnDisc(ANM_STOP_L));
    MachineSkater& p = Skater(kEastBoards2m, 0.0f);
    Glide(p, 5.0f, kNorth);
    p.NewAnimState(ANM_SKATE, true, false);
    p.pAnimations[0]->fTvalue = 0.5f;
    p.m_nStateVariable = 1;
    p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(150));
    scene->Frame();
    ASSERT_EQ(p.m_nStateVariable, 9);
    ASSERT_TRUE(Plays(p, ANM_STOP_L));
    // Half way through the stop he decides on 2 m/s.
    int frames = 0;
    while (p.m_nStateVariable == 9 && frames < 120) {
        if (frames == 5)
            p.m_fDesiredSpeed = 2.0f;
        scene->Frame();
        ++frames;
    }
    // The stop ran to its link, which left him at rest and skating on.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(p.m_nStateVariable, 1);
    EXPECT_TRUE(Plays(p, ANM_SKATE));
    EXPECT_EQ(p.m_bBackwards, 0);
    EXPECT_LT(p.Current().fSpeed, 0.5f);
    // Still by the boards, he skates on along them.
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, 2);
    EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_SkateForward);
}

TEST_F(SkateMachineTest, TheStopHintStopsASkaterOnce)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    Glide(p, 5.0f, kNorth);
    p.m_nStateVariable = 1;
    p.m_eAnimHint = AH_STOP;
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, 7);
    EXPECT_EQ(p.m_eAnimHint, AH_NONE);
    EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_Stopping);
    if (OnDisc(ANM_STOP_FORWARD)) {
        EXPECT_TRUE(Plays(p, ANM_STOP_FORWARD));
    }
    // The stop then waits for its link to stand.
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, 7);
    EXPECT_EQ(p.m_eNextAnim, ANM_STAND);
    EXPECT_EQ(p.m_nNextStateVariable, 0);
    EXPECT_EQ(p.bStopping, 1);
}

// A home carrier short of the attacking blue line, facing up-ice or along
// the line; the carried puck lies 0.8 m ahead of where he started.
TEST_F(SkateMachineTest, NearTheBlueLineACarrierSkatesAlongItAndStopsToFaceUpIce)
{
    constexpr unsigned short kWest = 0x8000;
    struct Case {
        const char* what;
        int state;
        float speed, desired;
        unsigned short travel;  // travel and body heading
        int turn;               // desired direction against up-ice, degrees
        float stride;
        int next;
    };
    const Case cases[] = {
        {"standing, told along the line to the left", 0, 0.0f, 3.0f, kNorth, 90, 0.5f, 17},
        {"standing, told along the line to the right", 0, 0.0f, 3.0f, kNorth, -90, 0.5f, 19},
        {"standing, told half left: plain skating", 0, 0.0f, 3.0f, kNorth, 45, 0.5f, 1},
        {"along the line to the left", 16, 3.0f, 3.0f, kWest, 90, 0.5f, 16},
        {"along the line, easing up the ice", 16, 3.0f, 3.0f, kWest, 45, 0.5f, 16},
        {"along the line, swinging to the right", 16, 3.0f, 3.0f, kWest, -90, 0.5f, 18},
        {"along the line, wanting to stand side-on", 16, 3.0f, 0.5f, kWest, 90, 0.5f, 12},
        {"the same in the other half of the stride", 16, 3.0f, 0.5f, kWest, 90, 0.1f, 11},
        {"along the line fast, reversing", 16, 5.0f, 5.0f, kWest, -170, 0.5f, 12},
        {"along the line fast, turning up-ice", 16, 5.0f, 5.0f, kWest, 160, 0.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineSkater& p = Skater(0.0f, 6.7f, c.travel);
        GivePuck(p);
        if (c.speed > 0.0f)
            Glide(p, c.speed, c.travel);
        p.m_fDesiredSpeed = c.desired;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        p.NewAnimState(ANM_SKATE_WP, true, false);
        p.pAnimations[0]->fTvalue = c.stride;
        p.m_nStateVariable = c.state;
        scene->Frame();
        ASSERT_TRUE(p.m_bNearBlueline);
        EXPECT_EQ(p.m_nStateVariable, c.next);
    }
}

TEST_F(SkateMachineTest, TheAwaySideSkatesItsBlueLineTheOtherWayRound)
{
    // The away side attacks -y: up-ice for him is south, and his left is east.
    struct Case {
        unsigned short desired;
        int state;
    };
    const Case cases[] = {{0x0000, 17}, {0x8000, 19}, {static_cast<unsigned short>(kSouth + Deg(30)), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desired);
        MachineSkater& p = Skater(0.0f, -6.7f, kSouth, 1);
        scene->puck->Teleport(bVector3(0.0f, -7.5f, 0.05f));
        ASSERT_TRUE(p.PickupPuck(scene->puck, false));
        p.m_fDesiredSpeed = 3.0f;
        p.m_aDesiredDirection = c.desired;
        scene->Frame();
        ASSERT_TRUE(p.m_bNearBlueline);
        EXPECT_EQ(p.m_nStateVariable, c.state);
    }
    // Standing there he faces up his ice.
    MachineSkater& p = Skater(0.0f, -6.7f, 0x0000, 1);
    scene->puck->Teleport(bVector3(0.0f, -7.5f, 0.05f));
    ASSERT_TRUE(p.PickupPuck(scene->puck, false));
    p.m_aDesiredDirection = p.m_aDesiredBodyDirection = 0x0000;
    scene->Frame();
    ASSERT_TRUE(p.m_bNearBlueline);
    EXPECT_EQ(p.m_aDesiredBodyDirection, kSouth);
}

TEST_F(SkateMachineTest, TheBlueLineBridgesHandOverToSkatingAlongTheLine)
{
    struct Case {
        int state;
        bool nearLine;
        float desired;
        int next;
        int anim;
    };
    const Case cases[] = {
        {17, true, 3.0f, 16, ANM_BLUELINE_RIGHT_WP},  // a left-handed skater reads the left fields
        {19, true, 3.0f, 18, ANM_BLUELINE_LEFT_WP},
        {17, false, 3.0f, 1, ANM_SKATE_WP},
        {19, false, 3.0f, 1, ANM_SKATE_WP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " near " << c.nearLine);
        MachineSkater& p = Skater(0.0f, 6.7f);
        GivePuck(p);
        Glide(p, 3.0f, kNorth);
        p.m_fDesiredSpeed = c.desired;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.state == 17 ? 90 : -90));
        if (!c.nearLine) {
            // Just after leaving the band he is not marked again for a while.
            p.m_pDisableBluelineSkateClock->Reset(0.0f, 0.5f, 1.0f);
            p.m_pDisableBluelineSkateClock->Start();
        }
        p.m_nStateVariable = c.state;
        scene->Frame();
        ASSERT_EQ(p.m_bNearBlueline, c.nearLine);
        EXPECT_EQ(p.m_nStateVariable, c.state);
        EXPECT_EQ(p.m_nNextStateVariable, c.next);
        EXPECT_EQ(p.m_eNextAnim, c.anim);
    }
    // Wanting to stand, a bridge gives way at once.
    MachineSkater& p = Skater(0.0f, 6.7f);
    GivePuck(p);
    p.m_nStateVariable = 17;
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, 0);
}

TEST_F(SkateMachineTest, AlongTheBlueLineWithThePuckNearItTheCarrierIsHeldSquareToIt)
{
    struct Case {
        float y;       // the skater's; the puck lies 0.8 m further up
        int heading;   // of his travel, degrees from up-ice
        unsigned short held;
        bool snapped;
    };
    const Case cases[] = {
        {6.7f, 100, 0x8000, true},
        {6.7f, -100, 0x0000, true},
        {6.7f, 80, 0, false},       // not yet across the line's direction
        {6.7f, 170, 0, false},      // past it, going back
        {7.1f, 100, 0, false},      // puck too far over the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << ", " << c.heading << " degrees");
        MachineSkater& p = Skater(0.0f, c.y);
        GivePuck(p);
        const unsigned short travel = static_cast<unsigned short>(kNorth + Deg(c.heading));
        Glide(p, 3.0f, travel);
        p.m_nStateVariable = 16;
        scene->Frame();
        ASSERT_TRUE(p.m_bNearBlueline);
        if (c.snapped) {
            EXPECT_EQ(p.m_aDesiredDirection, c.held);
            EXPECT_EQ(p.m_aDesiredBodyDirection, c.held);
        } else {
            EXPECT_EQ(p.m_aDesiredDirection, travel);
        }
    }
}

TEST_F(SkateMachineTest, AStandingCarrierByTheBlueLineFacesUpIce)
{
    MachineSkater& p = Skater(0.0f, 6.7f, 0x8000);
    GivePuck(p);
    p.m_fDesiredSpeed = 0.0f;
    p.m_aDesiredDirection = p.m_aDesiredBodyDirection = 0x8000;
    scene->Frame();
    ASSERT_TRUE(p.m_bNearBlueline);
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_EQ(p.m_aDesiredBodyDirection, kNorth);
}

TEST_F(SkateMachineTest, AnInlineTurnEndsTheBlueLineHold)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    Glide(p, 6.5f, kNorth);
    p.m_fDesiredSpeed = 7.5f;
    p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(120));
    p.m_nStateVariable = 5;
    p.m_pDisableBluelineSkateClock->Reset(0.0f, 0.5f, 1.0f);
    p.m_pDisableBluelineSkateClock->Start();
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, 5);
    EXPECT_NE(p.m_pDisableBluelineSkateClock->eStatus, CLOCK_ON);
}

TEST_F(SkateMachineTest, StickHandlingStartsOnTheFirstStickAndEndsAFifteenthOfASecondAfterRelease)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    GivePuck(p);
    StickPad& pad = GivePad(p);
    scene->Frame();
    ASSERT_EQ(p.m_nStateVariable, 0);

    // 0.6 of the way to the right (raw 205 of 255).
    pad.x = 205;
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, FS_STICK_HANDLING);
    // Facing up the ice with the camera behind him, pushing right works the
    // right side of the pair.
    EXPECT_GT(g_fAnimTestBlend, 1.0f);
    EXPECT_GT(AnimTestCallback(0, Scene::FRAME), 0.0f);
    if (OnDisc(ANM_STICK_RIGHT) && OnDisc(ANM_STICK_CENTRE)) {
        EXPECT_TRUE(Plays(p, ANM_STICK_RIGHT));
    }
    scene->Run(20);
    EXPECT_EQ(p.m_nStateVariable, FS_STICK_HANDLING);
    EXPECT_NEAR(g_fAnimTestBlend, 1.6f, 0.02f);

    // Pushed left the blend swings to the left animation.
    pad.x = 51;
    scene->Run(20);
    EXPECT_LT(g_fAnimTestBlend, 1.0f);
    if (OnDisc(ANM_STICK_LEFT) && OnDisc(ANM_STICK_CENTRE)) {
        EXPECT_TRUE(Plays(p, ANM_STICK_LEFT));
    }

    // Released: he holds the stick a moment, then stands.
    pad.x = 128;
    int frames = 0;
    while (p.m_nStateVariable == FS_STICK_HANDLING && frames < 60) {
        scene->Frame();
        ++frames;
    }
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_NEAR(frames * Scene::FRAME, 0.15f, 2.01f * Scene::FRAME);
}

TEST_F(SkateMachineTest, TheStickWorksTheSideItPushesAcrossHisBodyAsTheCameraSeesIt)
{
    struct Case {
        int hand;
        unsigned short remap;  // the camera's stick heading
        unsigned short body;
        int x, y;              // raw stick
        bool right;            // the right animation of the pair
    };
    const Case cases[] = {
        {0, 0x0000, kNorth, 205, 128, true},
        {0, 0x0000, kNorth, 51, 128, false},
        {1, 0x0000, kNorth, 205, 128, false},   // the other hand mirrors the pair
        {0, 0x8000, kNorth, 205, 128, false},   // seen from the other end
        {0, 0x0000, 0x0000, 128, 51, false},    // facing across the rink: pushing up pushes left
        {0, 0x0000, 0x0000, 128, 205, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hand " << c.hand << " remap " << c.remap << " body " << c.body << " stick "
                                        << c.x << "," << c.y);
        MachineSkater& p = Skater(0.0f, -5.0f, c.body);
        p.bHandedness = static_cast<uint8_t>(c.hand);
        GivePuck(p);
        StickPad& pad = GivePad(p);
        tBaseCameraController::aPrevAngle = c.remap;
        pad.x = c.x;
        pad.y = c.y;
        scene->Run(5);
        ASSERT_EQ(p.m_nStateVariable, FS_STICK_HANDLING);
        EXPECT_EQ(g_fAnimTestBlend > 1.0f, c.right);
        EXPECT_TRUE(Plays(p, c.right ? ANM_STICK_RIGHT : ANM_STICK_LEFT));
        EXPECT_TRUE(p.pAnimations[1]->pAnimInfo == gAnimController.pAnimList[ANM_STICK_CENTRE]);
        DropPad(p);
    }
}

TEST_F(SkateMachineTest, StickHandlingNeedsThePuckAPadAStraightStateAndHalfAStick)
{
    struct Case {
        bool puck, pad;
        int state;
        int x;
        bool handles;
    };
    const Case cases[] = {
        {true, true, 0, 205, true},
        {true, true, 1, 205, true},
        {true, true, 15, 205, true},
        {true, true, 0, 180, false},  // 0.41: not enough
        {true, true, 3, 205, false},  // not while turning
        {false, true, 0, 205, false},
        {true, false, 0, 205, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.puck << c.pad << " state " << c.state << " x " << c.x);
        MachineSkater& p = Skater(0.0f, -5.0f);
        p.m_fDesiredSpeed = c.state == 0 ? 0.0f : 2.0f;
        if (c.puck)
            GivePuck(p);
        if (c.pad)
            GivePad(p).x = c.x;
        p.m_nStateVariable = c.state;
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable == FS_STICK_HANDLING, c.handles);
        DropPad(p);
    }
}

TEST_F(SkateMachineTest, TheStickHandlingWeightIsHowFarTheBlendIsFromCentre)
{
    const float cases[][2] = {{1.0f, 0.0f}, {1.5f, 0.5f}, {0.2f, 0.8f}, {2.0f, 1.0f}, {3.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) {
        g_fAnimTestBlend = c[0];
        EXPECT_FLOAT_EQ(AnimTestCallback(12345, Scene::FRAME), c[1]) << c[0];
    }
}

TEST_F(SkateMachineTest, AFarSkaterCarriesHisStickPitchforkUntilCloseOrTakingAPass)
{
    MachineSkater& p = Skater(0.0f, -12.0f);
    scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.05f));
    Glide(p, 4.0f, kNorth);
    p.m_nStateVariable = 1;
    scene->Frame();
    EXPECT_EQ(p.m_nSkatingStyle, 1);
    if (OnDisc(ANM_SKATE_PF)) {
        EXPECT_TRUE(Plays(p, ANM_SKATE_PF));
    }
    // Between 8 and 11 m he keeps the pitchfork; inside 8 m it goes.
    int frames = 0;
    while (p.m_nSkatingStyle == 1 && frames < 120) {
        const float before = -p.Current().a.v4Position.y;
        scene->Frame();
        ++frames;
        if (p.m_nSkatingStyle == 1) {
            ASSERT_GT(before, 7.9f) << frames;
        } else {
            EXPECT_LT(before, 8.1f);
        }
    }
    EXPECT_EQ(p.m_nSkatingStyle, 0);

    // Receiving a pass keeps him ready however far away, and ends a pitchfork.
    struct Case {
        int style;
        float y;
        int after;
    };
    const Case cases[] = {{0, -12.0f, 0}, {1, -12.0f, 0}, {1, -10.0f, 0}};
    for (const Case& c : cases) {
        MachineSkater& q = Skater(0.0f, c.y);
        scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.05f));
        q.m_nSkatingStyle = c.style;
        q.m_eCurrentAction = A_RECEIVEPASS;
        scene->Frame();
        EXPECT_EQ(q.m_nSkatingStyle, c.after) << c.style << " at " << c.y;
    }
}

TEST_F(SkateMachineTest, TheAnimationOfAGlueRowFollowsHandPuckTurboStyleAndTheWhistle)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    struct Case {
        int hand;
        bool puck, turbo;
        int style;
        int row;
        int anim;
    };
    const Case cases[] = {
        {0, false, false, 0, 1, ANM_SKATE},
        {0, false, false, 1, 1, ANM_SKATE_PF},
        {0, false, true, 1, 1, ANM_SKATE_TURBO},     // turbo outranks the pitchfork
        {0, true, false, 1, 1, ANM_SKATE_WP},        // the puck outranks both
        {0, true, true, 0, 1, ANM_SKATE_TURBO_WP},
        {0, false, false, 0, 3, ANM_TURN_L},
        {1, false, false, 0, 3, ANM_TURN_R},
        {1, true, false, 0, 3, ANM_TURN_R_WP},
        {1, false, false, 1, 5, ANM_INLINE_R_PF},
        {0, false, true, 0, 6, ANM_INLINE_R_TURBO},
        {0, false, true, 0, 7, ANM_STOP_FORWARD},    // no turbo stop: the plain one
        {0, true, true, 0, 0, ANM_STAND_WP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hand " << c.hand << " puck " << c.puck << " turbo " << c.turbo
                                        << " style " << c.style << " row " << c.row);
        p.bHandedness = static_cast<uint8_t>(c.hand);
        p.pMyPuck = c.puck ? scene->puck : nullptr;
        p.m_bTurbo = c.turbo;
        p.m_nSkatingStyle = c.style;
        EXPECT_EQ(p.PickAnimOutOfExtraGlue(ForwardLookup[c.row]), c.anim);
    }
    p.pMyPuck = nullptr;
    p.m_bTurbo = 0;
    p.m_nSkatingStyle = 0;

    // A backward row reads only the hand and puck fields.
    p.m_bTurbo = 1;
    p.m_nSkatingStyle = 1;
    p.bHandedness = 1;
    EXPECT_EQ(p.PickAnimOutOfExtraGlue(BackwardsLookup[3]), ANM_SKATEBACKWARDS_RIGHT);
    p.bHandedness = 0;
    EXPECT_EQ(p.PickAnimOutOfExtraGlue(BackwardsLookup[3]), ANM_SKATEBACKWARDS_LEFT);
    p.pMyPuck = scene->puck;
    EXPECT_EQ(p.PickAnimOutOfExtraGlue(BackwardsLookup[0]), ANM_STAND_WP);
    p.pMyPuck = nullptr;
    p.m_bTurbo = 0;
    p.m_nSkatingStyle = 0;

    // After the whistle a computer skater loafing about skates casually,
    // unless he is after somebody or the row has no casual variant.
    struct Casual {
        tPlaySubState state;
        int desire;
        bool pad;
        int hand;
        int row;
        int anim;
    };
    const Casual casual[] = {
        {PSS_POST_WHISTLE, D_POSTWHISTLE_SKATE, false, 0, 1, ANM_SKATE_CASUAL_01},
        {PSS_NIS, D_POSTWHISTLE_SKATE, false, 1, 1, ANM_SKATE_CASUAL_02},
        {PSS_POST_WHISTLE, D_POSTWHISTLE_SKATE, false, 0, 0, ANM_STAND_PF},
        {PSS_POST_WHISTLE, D_POSTWHISTLE_SKATE | D_ATTACK_PLAYER, false, 0, 1, ANM_SKATE},
        {PSS_POST_WHISTLE, D_SKATING, false, 0, 1, ANM_SKATE},
        {PSS_GAME_PLAY, D_POSTWHISTLE_SKATE, false, 0, 1, ANM_SKATE},
        {PSS_POST_WHISTLE, D_POSTWHISTLE_SKATE, true, 0, 1, ANM_SKATE},
        {PSS_POST_WHISTLE, D_POSTWHISTLE_SKATE, false, 0, 7, ANM_STOP_FORWARD},
    };
    tController pad(0);
    for (const Casual& c : casual) {
        SCOPED_TRACE(testing::Message() << "sub-state " << c.state << " desire " << c.desire << " pad " << c.pad
                                        << " row " << c.row);
        tGame::ePlaySubState = c.state;
        p.m_eCurrentDesire = c.desire;
        p.m_pController = c.pad ? &pad : nullptr;
        p.bHandedness = static_cast<uint8_t>(c.hand);
        EXPECT_EQ(p.PickAnimOutOfExtraGlue(ForwardLookup[c.row]), c.anim);
    }
    p.m_pController = nullptr;
    p.m_eCurrentDesire = D_NONE;
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(SkateMachineTest, AfterTheWhistleComputerSkatersLoafAbout)
{
    struct Case {
        bool pad;
        int desire;
        int anim;
    };
    const Case cases[] = {
        {false, D_POSTWHISTLE_SKATE, ANM_SKATE_CASUAL_01},
        {false, D_POSTWHISTLE_SKATE | D_ATTACK_PLAYER, ANM_SKATE},
        {true, D_POSTWHISTLE_SKATE, ANM_SKATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << " desire " << c.desire);
        MachineSkater& p = Skater(0.0f, -5.0f);
        if (c.pad)
            GivePad(p);
        tGame::ePlaySubState = PSS_POST_WHISTLE;
        Glide(p, 3.0f, kNorth);
        p.m_eCurrentDesire = c.desire;
        p.m_nStateVariable = 1;
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, 1);
        EXPECT_TRUE(Plays(p, c.anim));
        tGame::ePlaySubState = PSS_GAME_PLAY;
        DropPad(p);
    }
}

TEST_F(SkateMachineTest, GoingBackwardsFromForwardSkating)
{
    struct Case {
        int state;
        float speed;
        int turn;       // desired direction against the travel, degrees
        int bodyTurn;   // desired body heading against the body, degrees
        bool puck;
        tStateMachine machine;
        int next;
        bool turnedAbout;  // the body target turned half round, the skater stopped
    };
    const Case cases[] = {
        {0, 0.0f, 40, 0, false, SM_BACKWARDSKATING, 0, false},
        {0, 3.0f, 120, 0, false, SM_BACKWARDSKATING, 0, true},   // turns about on the spot
        {0, 5.0f, 120, 0, false, SM_FORWARDSKATING, 7, false},   // too fast: stops first
        {1, 5.0f, 40, 0, false, SM_BACKWARDSKATING, 1, false},
        {1, 5.0f, 40, 0, true, SM_BACKWARDSKATING, 2, false},
        {1, 5.0f, 0, 40, false, SM_BACKWARDSKATING, 1, false},   // the body still turning
        {1, 5.0f, 100, 0, false, SM_FORWARDSKATING, 7, false},
        {2, 5.0f, 100, 0, true, SM_FORWARDSKATING, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.speed << " m/s, turn " << c.turn
                                        << ", body " << c.bodyTurn << ", puck " << c.puck);
        MachineSkater& p = Skater(0.0f, -5.0f);
        if (c.puck)
            GivePuck(p);
        if (c.speed > 0.0f)
            Glide(p, c.speed, kNorth);
        p.m_nStateVariable = c.state;
        p.m_aDesiredDirection = static_cast<unsigned short>(kNorth + Deg(c.turn));
        p.m_aDesiredBodyDirection = static_cast<unsigned short>(kNorth + Deg(c.bodyTurn));
        p.wantBackwards = true;
        scene->Frame();
        EXPECT_EQ(p.m_eCurrentStateMachine, c.machine);
        EXPECT_EQ(p.m_nStateVariable, c.next);
        const bool switched = c.machine == SM_BACKWARDSKATING;
        EXPECT_EQ(p.m_bBackwards, switched ? 1 : 0);
        EXPECT_EQ(p.m_pDisableBackwardsClock->eStatus == CLOCK_ON, switched);
        if (switched) {
            EXPECT_NEAR(p.m_pDisableBackwardsClock->end, 0.5f, 1e-6f);
        }
        if (c.turnedAbout) {
            EXPECT_EQ(p.m_aDesiredBodyDirection, static_cast<unsigned short>(kNorth + Deg(c.bodyTurn) + 0x8000));
            EXPECT_LT(p.Current().fSpeed, 1.0f);  // stopped, then one frame's push
        }
    }
}

TEST_F(SkateMachineTest, ALinedUpSkaterGoesBackwardsThroughATransitionTowardsThePlay)
{
    // Skating north, body and travel lined up: he turns round through a
    // transition, on the side where the puck (or, carrying it, the net he
    // attacks) lies.
    struct Case {
        float x, puckX;
        bool carrying;
        int state;
    };
    const Case cases[] = {
        {0.0f, -6.0f, false, 9},  // puck to his left (positive side)
        {0.0f, 6.0f, false, 8},   // to his right
        {6.0f, 0.0f, true, 9},    // carrying: the net, ahead to his left
        {-6.0f, 0.0f, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " puck x " << c.puckX << " carrying " << c.carrying);
        MachineSkater& p = Skater(c.x, -5.0f);
        Glide(p, 5.0f, kNorth);
        if (c.carrying)
            GivePuck(p);
        else
            scene->puck->Teleport(bVector3(c.puckX, 0.0f, 0.05f));
        p.m_nStateVariable = 1;
        p.wantBackwards = true;
        scene->Frame();
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, c.state);
        EXPECT_EQ(p.m_bBackwards, 1);
        // The transition hands over to plain backward skating at its link.
        scene->Frame();
        EXPECT_EQ(p.m_eNextAnim, ANM_SKATEBACKWARDS);
        EXPECT_EQ(p.m_nNextStateVariable, 1);
        EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_SkateBackwards);
    }
}

TEST_F(SkateMachineTest, LeavingBackwardSkating)
{
    // Skating backwards south (body facing north); the exit test says leave.
    struct Case {
        int state;
        float speed, desired;
        int turn;  // desired direction against the travel, degrees
        int forwardState;
        bool stoppedOnTheSpot;
    };
    const Case cases[] = {
        {0, 1.0f, 0.5f, 0, 0, false},
        {0, 2.0f, 3.0f, 60, 1, false},
        {0, 4.0f, 3.0f, 150, 8, false},   // moving fast: the backwards stop
        {0, 3.0f, 3.0f, 150, 0, true},    // at or below 3.48 m/s: turn about on the spot
        {1, 4.0f, 4.0f, 30, 1, false},
        {1, 4.0f, 0.5f, 30, 0, false},
        {1, 4.0f, 4.0f, 150, 8, false},   // from a moving state always the backwards stop
        {3, 2.0f, 2.0f, 150, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.speed << " m/s, turn " << c.turn);
        MachineSkater& p = Skater(0.0f, 0.0f);
        BackingSouth(p, c.state, c.speed);
        p.m_fDesiredSpeed = c.desired;
        p.m_aDesiredDirection = static_cast<unsigned short>(kSouth + Deg(c.turn));
        p.m_nTurnHint = 3;
        p.leaveBackwards = true;
        scene->Frame();
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, c.forwardState);
        EXPECT_EQ(p.m_bBackwards, 0);
        EXPECT_EQ(p.m_pDisableBackwardsClock->eStatus, CLOCK_ON);
        if (std::abs(c.turn) <= 90) {
            // He faces his travel: the body target turns half round.
            EXPECT_EQ(p.m_aDesiredBodyDirection, static_cast<unsigned short>(kNorth + 0x8000));
        } else if (c.forwardState == 8) {
            EXPECT_EQ(p.m_nTurnHint, 0);
            EXPECT_EQ(p.m_aDesiredBodyDirection, kNorth);
            if (OnDisc(ANM_SKATEBACKWARDS_STOP)) {
                EXPECT_TRUE(Plays(p, ANM_SKATEBACKWARDS_STOP));
            }
        }
        if (c.stoppedOnTheSpot) {
            EXPECT_EQ(p.m_aDesiredBodyDirection, static_cast<unsigned short>(kNorth + 0x8000));
            EXPECT_LT(std::fabs(p.Current().fSpeed - 0.0f), 0.5f);
        }
    }
}

TEST_F(SkateMachineTest, ABackwardCarrierByTheBlueLineTurnsForwardsAlongIt)
{
    // Backing along the line with the puck, he faces forwards into the
    // blue-line bridge on the side he is heading for.
    struct Case {
        int travel;  // degrees from up-ice, also where he wants to go
        float desired;
        int state;
    };
    const Case cases[] = {{90, 3.0f, 17}, {-90, 3.0f, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        MachineSkater& p = Skater(0.0f, 6.7f);
        GivePuck(p);
        const unsigned short travel = static_cast<unsigned short>(kNorth + Deg(c.travel));
        p.m_eCurrentStateMachine = SM_BACKWARDSKATING;
        p.m_nStateVariable = 2;
        p.m_bBackwards = 1;
        p.SetOrientationT0(kNorth);
        p.SetOrientationT1(kNorth);
        p.m_aDesiredBodyDirection = kNorth;
        p.SetVelocity(bVector3(bCos(travel) * 2.0f, bSin(travel) * 2.0f, 0.0f));
        p.m_fDesiredSpeed = c.desired;
        p.m_aDesiredDirection = travel;
        scene->Frame();
        ASSERT_TRUE(p.m_bNearBlueline);
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, c.state);
        EXPECT_EQ(p.m_bBackwards, 0);
        EXPECT_EQ(p.m_aDesiredBodyDirection, static_cast<unsigned short>(kNorth + 0x8000));
    }
}

TEST_F(SkateMachineTest, AStandingBackwardCarrierByTheBlueLineFacesUpIce)
{
    MachineSkater& p = Skater(0.0f, 6.7f, 0x8000);
    GivePuck(p);
    p.m_eCurrentStateMachine = SM_BACKWARDSKATING;
    p.m_nStateVariable = 0;
    p.m_bBackwards = 1;
    p.m_fDesiredSpeed = 0.5f;  // standing by the line he stays backwards
    p.m_aDesiredDirection = kSouth;
    scene->Frame();
    ASSERT_TRUE(p.m_bNearBlueline);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_EQ(p.m_aDesiredBodyDirection, kNorth);
    EXPECT_TRUE(Plays(p, ANM_STAND_WP));
}

TEST_F(SkateMachineTest, TheStopOutOfBackwardSkatingSkatesOnOrStopsByTheAngle)
{
    struct Case {
        int turn;
        int state;
    };
    const Case cases[] = {{60, 1}, {-80, 1}, {120, 8}, {-170, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        MachineSkater& p = Skater(0.0f, -5.0f);
        Glide(p, 4.0f, kSouth);
        p.SetOrientationT0(kNorth);
        p.SetOrientationT1(kNorth);
        p.m_aDesiredBodyDirection = kNorth;
        p.m_nStateVariable = 8;
        p.m_fDesiredSpeed = 3.0f;
        const unsigned short want = static_cast<unsigned short>(kSouth + Deg(c.turn));
        p.m_aDesiredDirection = want;
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
        if (c.state == 1) {
            // His travel takes the desired direction at once.
            EXPECT_LE(std::abs(Signed(static_cast<unsigned short>(p.m_aActualDirection - want))), 64);
        } else {
            EXPECT_EQ(p.m_eNextAnim, ANM_STAND);
            EXPECT_EQ(p.m_nNextStateVariable, 0);
            EXPECT_EQ(p.bStopping, 1);
            EXPECT_TRUE(p.fpAnimCleanupCallback == &tPerson::AfterBackwardsStop);
        }
    }
}

TEST_F(SkateMachineTest, BackwardSkatingStaysWhileTheExitTestSaysStay)
{
    // A defender goal-side of a loose puck in his own half, backing straight
    // towards his net: the exit test keeps him backwards.
    MachineSkater& p = Skater(0.0f, -10.0f);
    scene->puck->Teleport(bVector3(2.0f, 5.0f, 0.05f));
    BackingSouth(p, 0, 0.0f);
    p.m_fDesiredSpeed = 3.0f;
    scene->Frame();
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_EQ(p.m_nStateVariable, 1);  // a desire of 2.16 m/s or more gets him going
    EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_SkateBackwards);
    if (OnDisc(ANM_SKATEBACKWARDS)) {
        EXPECT_TRUE(Plays(p, ANM_SKATEBACKWARDS));
    }
    scene->Run(10);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_GT(p.Current().fSpeed, 1.0f);
    // Slowing to a stand he stands backwards.
    p.m_fDesiredSpeed = 1.0f;
    scene->Frame();
    EXPECT_EQ(p.m_nStateVariable, 0);
}

TEST_F(SkateMachineTest, ABackwardSkaterWithoutThePuckCrossesOverTowardsIt)
{
    struct Case {
        int state;
        float puckX;  // the skater backs south at x = 0, facing north
        int next;
    };
    const Case cases[] = {
        {1, -10.0f, 3},  // well to his left
        {1, 10.0f, 4},
        {1, 0.5f, 1},
        {3, 0.5f, 1},    // back in front of him
        {3, -10.0f, 3},
        {4, -0.5f, 1},
        {4, 10.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " puck x " << c.puckX);
        MachineSkater& p = Skater(0.0f, -10.0f);
        scene->puck->Teleport(bVector3(c.puckX, -2.0f, 0.05f));
        BackingSouth(p, c.state, 3.0f);
        scene->Frame();
        ASSERT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, c.next);
        // A left-handed skater reads the left fields.
        const int anim = c.next == 3 ? ANM_SKATEBACKWARDS_LEFT : c.next == 4 ? ANM_SKATEBACKWARDS_RIGHT
                                                                           : ANM_SKATEBACKWARDS;
        EXPECT_TRUE(Plays(p, anim));
    }
}

TEST_F(SkateMachineTest, ABackwardCarrierFacingUpIceCutsAcrossWithACrossover)
{
    // His machine sees him carrying the puck; the puck itself lies loose up
    // the ice, so the exit test keeps him skating backwards.
    struct Case {
        int turn;  // desired direction against straight back, degrees
        int state;
    };
    const Case cases[] = {{-55, 6}, {55, 7}, {-20, 2}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        MachineSkater& p = Skater(0.0f, -10.0f);
        scene->puck->Teleport(bVector3(0.0f, 5.0f, 0.05f));
        BackingSouth(p, 2, 3.0f);
        p.pMyPuck = scene->puck;
        p.m_aDesiredDirection = static_cast<unsigned short>(kSouth + Deg(c.turn));
        scene->Frame();
        ASSERT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, c.state);
        if (c.state == 2)
            continue;
        // The crossover pushes hard at half speed, then skates on with the puck.
        scene->Frame();
        EXPECT_EQ(p.m_nStateVariable, c.state);
        EXPECT_FLOAT_EQ(p.pAnimations[0]->fTimeScale, 0.5f);
        EXPECT_EQ(p.m_eNextAnim, ANM_SKATEBACKWARDS_WP);
        EXPECT_EQ(p.m_nNextStateVariable, 2);
        int frames = 0;
        while (p.m_nStateVariable == c.state && frames < 120) {
            scene->Frame();
            ++frames;
        }
        EXPECT_EQ(p.m_nStateVariable, 2);
        EXPECT_TRUE(Plays(p, ANM_SKATEBACKWARDS_WP));
        p.pMyPuck = nullptr;
    }
}

TEST_F(SkateMachineTest, TheBackwardStopTurnsForwardsOrStopsByTheAngle)
{
    struct Case {
        int turn;  // desired direction against his travel (south), degrees
        bool forward;
    };
    const Case cases[] = {{0, true}, {80, true}, {120, false}, {-160, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        MachineSkater& p = Skater(0.0f, -10.0f);
        scene->puck->Teleport(bVector3(0.0f, 5.0f, 0.05f));
        BackingSouth(p, 5, 3.0f);
        p.m_aDesiredDirection = static_cast<unsigned short>(kSouth + Deg(c.turn));
        scene->Frame();
        if (c.forward) {
            EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
            EXPECT_EQ(p.m_nStateVariable, 1);
            EXPECT_EQ(p.m_aDesiredBodyDirection, kSouth);
            continue;
        }
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, 5);
        EXPECT_EQ(p.m_eNextAnim, ANM_STAND);
        EXPECT_EQ(p.m_nNextStateVariable, 0);
        EXPECT_EQ(p.bStopping, 1);
        // The stop starts this frame; from the next its link leaves him at rest.
        scene->Frame();
        EXPECT_TRUE(p.fpAnimCleanupCallback == &tPerson::AfterBackwardsStop);
        int frames = 0;
        while (p.m_nStateVariable == 5 && frames < 120) {
            scene->Frame();
            ++frames;
        }
        EXPECT_EQ(p.m_nStateVariable, 0);
        EXPECT_EQ(p.m_bBackwards, 0);
        EXPECT_LT(p.Current().fSpeed, 0.5f);
    }
}

TEST_F(SkateMachineTest, ATransitionTurnsHimRoundIntoBackwardSkating)
{
    MachineSkater& p = Skater(0.0f, -10.0f);
    scene->puck->Teleport(bVector3(-4.0f, 5.0f, 0.05f));
    Glide(p, 2.0f, kNorth);
    p.m_nStateVariable = 1;
    p.wantBackwards = true;
    scene->Frame();
    ASSERT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    ASSERT_EQ(p.m_nStateVariable, 9);
    // Now backing towards his net, the exit test keeps him backwards.
    p.m_aDesiredDirection = kSouth;
    int frames = 0;
    while (p.m_nStateVariable == 9 && frames < 120) {
        scene->Frame();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_EQ(p.m_nStateVariable, 1);
    EXPECT_TRUE(Plays(p, ANM_SKATEBACKWARDS));
    EXPECT_EQ(p.m_bBackwards, 1);
}

TEST_F(SkateMachineTest, ASideStepStartRunsIntoPlainSkating)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    p.m_fDesiredSpeed = 4.0f;
    p.m_aDesiredDirection = static_cast<unsigned short>(kNorth - Deg(90));
    scene->Frame();
    ASSERT_EQ(p.m_nStateVariable, 14);
    EXPECT_TRUE(Plays(p, ANM_SIDESTEP_R));
    int frames = 0;
    while (p.m_nStateVariable == 14 && frames < 120) {
        scene->Frame();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(p.m_nStateVariable, 1);
    EXPECT_TRUE(Plays(p, ANM_SKATE));
    EXPECT_GT(p.Current().fSpeed, 1.0f);  // the push got him going
}

TEST_F(SkateMachineTest, ADefenderBacksUpBeforeALoosePuckAndTurnsToChaseIt)
{
    // His own decisions throughout: goal-side of a loose puck and told back
    // towards his net, he turns about and skates backwards facing the play.
    MachineSkater& p = Skater(0.0f, -10.0f);
    p.realDecision = true;
    scene->puck->Teleport(bVector3(0.0f, 5.0f, 0.05f));
    p.m_fDesiredSpeed = 3.0f;
    p.m_aDesiredDirection = p.m_aDesiredBodyDirection = kSouth;
    scene->Frame();
    ASSERT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_EQ(p.m_bBackwards, 1);
    EXPECT_EQ(p.m_aDesiredBodyDirection, kNorth);
    scene->Run(60);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_EQ(p.m_nStateVariable, 1);
    EXPECT_LT(p.Current().b.v4Velocity.y, -2.0f);
    EXPECT_LE(std::abs(Signed(static_cast<unsigned short>(p.m_aCurrentBodyDirection - kNorth))), Deg(10));

    // Sent up the ice after the puck: the backwards stop, then forwards.
    p.m_aDesiredDirection = p.m_aDesiredBodyDirection = kNorth;
    scene->Frame();
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(p.m_nStateVariable, 8);
    EXPECT_EQ(p.m_bBackwards, 0);
    int frames = 0;
    while (p.m_nStateVariable != 1 && frames < 180) {
        scene->Frame();
        ++frames;
    }
    EXPECT_EQ(p.m_nStateVariable, 1);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
    scene->Run(30);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_GT(p.Current().b.v4Velocity.y, 1.0f);
}

TEST_F(SkateMachineTest, TheSameSkatingRepeatsBitForBit)
{
    // A glide, a stop by the boards, a start, a turn and backward skating.
    auto run = [this](std::vector<float>& trace) {
        MachineSkater& p = Skater(kEastBoards2m, -6.0f);
        p.realDecision = true;
        Glide(p, 5.0f, kNorth);
        p.m_nStateVariable = 1;
        p.m_aDesiredDirection = p.m_aDesiredBodyDirection = static_cast<unsigned short>(kNorth + Deg(150));
        for (int frame = 0; frame < 240; ++frame) {
            if (frame == 80)
                p.m_aDesiredDirection = p.m_aDesiredBodyDirection = 0x8000;
            if (frame == 160)
                p.m_aDesiredDirection = p.m_aDesiredBodyDirection = kSouth;
            scene->Frame();
            const tBipedState& b = p.Current();
            trace.push_back(b.a.v4Position.x);
            trace.push_back(b.a.v4Position.y);
            trace.push_back(static_cast<float>(p.m_nStateVariable + 100 * p.m_eCurrentStateMachine));
        }
    };
    std::vector<float> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // It went through the states it was meant to.
    std::vector<float> states;
    for (size_t i = 2; i < first.size(); i += 3)
        if (std::find(states.begin(), states.end(), first[i]) == states.end())
            states.push_back(first[i]);
    EXPECT_GE(states.size(), 4u);
    EXPECT_NE(std::find(states.begin(), states.end(), 100.0f * static_cast<float>(SM_BACKWARDSKATING) + 1.0f), states.end());
}

TEST_F(SkateMachineTest, AnUnknownStateStartsOverStanding)
{
    for (int state : {21, 57, -3}) {
        SCOPED_TRACE(state);
        MachineSkater& p = Skater(0.0f, -5.0f);
        p.NewAnimState(ANM_SKATE, true, false);
        p.m_nStateVariable = state;
        scene->Frame();
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, 0);
        EXPECT_TRUE(Plays(p, ANM_STAND));
    }
    for (int state : {10, 42, -1}) {
        SCOPED_TRACE(state);
        MachineSkater& p = Skater(0.0f, -10.0f);
        scene->puck->Teleport(bVector3(0.0f, 5.0f, 0.05f));
        BackingSouth(p, state, 0.0f);
        p.NewAnimState(ANM_SKATE, true, false);
        scene->Frame();
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_BACKWARDSKATING);
        EXPECT_EQ(p.m_nStateVariable, 0);
        EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_SkateBackwards);
        EXPECT_TRUE(Plays(p, ANM_STAND));
    }
}

TEST_F(SkateMachineTest, TheBenchMachinesReadEntryZero)
{
    // The bench hands out no animation index, so a seated player sits on the
    // first sitting animation and a standing one is left as he is.
    MachineSkater& p = Skater(0.0f, -5.0f);
    if (scene->teams[0].m_pBench == nullptr)
        scene->teams[0].m_pBench = &ownBench[0];
    ASSERT_EQ(scene->teams[0].m_pBench->GetAnimation(BNCH_SITTING), 0);

    p.m_eCurrentStateMachine = SM_BENCH_SITTING;
    p.m_nStateVariable = -2;
    p.smBenchSit();
    EXPECT_EQ(p.m_nStateVariable, 0);
    if (OnDisc(ANM_BNCH_SIT_ON_BENCH)) {
        EXPECT_TRUE(Plays(p, ANM_BNCH_SIT_ON_BENCH));
    }
    for (int state : {1, 13, 18}) {
        p.m_nStateVariable = state;
        p.m_eNextAnim = 0;
        p.smBenchSit();
        EXPECT_EQ(p.m_nStateVariable, state);
        EXPECT_EQ(p.m_eNextAnim, ANM_BNCH_SIT_ON_BENCH) << state;
        EXPECT_EQ(p.m_nNextStateVariable, 0) << state;
    }
    // A state past the table starts over.
    p.m_nStateVariable = 19;
    p.m_eNextAnim = 0;
    p.smBenchSit();
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_EQ(p.m_eNextAnim, 0);

    p.NewAnimState(ANM_SKATE, true, false);
    p.m_nStateVariable = 0;
    p.m_eNextAnim = 0;
    p.smBenchStand();
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_TRUE(Plays(p, ANM_SKATE));
    EXPECT_EQ(p.m_eNextAnim, 0);
    for (int state : {1, 11}) {
        p.m_nStateVariable = state;
        p.smBenchStand();
        EXPECT_EQ(p.m_eNextAnim, ANM_BNCH_SIT_ON_BENCH) << state;
        EXPECT_EQ(p.m_nNextStateVariable, 0) << state;
    }

    // A side without a bench seats him the same way.
    tBench* bench = scene->teams[0].m_pBench;
    scene->teams[0].m_pBench = nullptr;
    p.m_nStateVariable = 0;
    p.smBenchSit();
    EXPECT_EQ(p.m_nStateVariable, 0);
    scene->teams[0].m_pBench = bench;
}

TEST_F(SkateMachineTest, HoppingOffTheIceSeatsHimOnHisBench)
{
    ASSERT_TRUE(OnDisc(ANM_STOP_FORWARD));
    MachineSkater& p = Skater(10.5f, -3.0f);
    if (scene->teams[0].m_pBench == nullptr)
        scene->teams[0].m_pBench = &ownBench[0];
    // The hop itself: any animation that runs to a link point.
    p.NewAnimState(ANM_STOP_FORWARD, true, false);
    p.m_eCurrentAction = A_HOP_OVER_BOARDS;
    p.m_eCurrentStateMachine = SM_HOP_OVER_BOARDS;
    p.m_nStateVariable = 0;
    scene->Frame();
    EXPECT_EQ(p.bCanCollideWithBoards, 0);
    EXPECT_EQ(p.m_eNextAnim, ANM_BNCH_SIT_ON_BENCH);
    EXPECT_EQ(p.m_nNextStateVariable, 2);
    EXPECT_EQ(p.m_bClearActionOnLink, 0);
    EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_Falling);

    int frames = 0;
    while (p.m_eCurrentAction == A_HOP_OVER_BOARDS && frames < 120) {
        scene->Frame();
        ++frames;
    }
    // At the link he sat down; the next frame his side took him.
    EXPECT_LT(frames, 120);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_BENCH_SITTING);
    EXPECT_EQ(p.m_eCurrentDesire, D_BENCH_GUY);
    EXPECT_EQ(p.bIsConnectedToPhysicsEngine, 0);
    EXPECT_EQ(p.bCanCollideWithBoards, 1);
    EXPECT_EQ(p.bIsBenchGuy, 1);
}

TEST_F(SkateMachineTest, ComingOnOverTheBoardsHeLandsAndPlays)
{
    MachineSkater& p = Skater(RINK_HALF_WIDTH - 0.6f, -3.0f, 0x8000);
    // Half way through the vault, over the top of the boards.
    p.NewAnimState(ANM_HIT_OVER_BOARDS_FRONT, true, false);
    p.pAnimations[0]->fTvalue = 0.5f;
    p.m_eCurrentAction = A_HOP_OVER_BOARDS;
    p.m_bTurboAction = 1;
    p.m_eCurrentStateMachine = SM_HOP_OVER_BOARDS;
    p.m_nStateVariable = 1;
    int frames = 0;
    while (p.m_eCurrentAction == A_HOP_OVER_BOARDS && frames < 180) {
        scene->Frame();
        ++frames;
        if (p.m_eCurrentAction == A_HOP_OVER_BOARDS) {
            EXPECT_EQ(p.bCanCollideWithBoards, 0) << frames;
        }
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);
    EXPECT_EQ(p.m_nStateVariable, 3);
    EXPECT_EQ(p.bCanCollideWithBoards, 1);
    EXPECT_EQ(p.m_bTurboAction, 0);
    EXPECT_TRUE(Plays(p, ANM_STAND));
    EXPECT_EQ(p.bIsConnectedToPhysicsEngine, 1);
}

TEST_F(SkateMachineTest, LandingOnTheIceEndsTheHop)
{
    MachineSkater& p = Skater(10.5f, -3.0f);
    p.m_eCurrentAction = A_HOP_OVER_BOARDS;
    p.m_bTurboAction = 1;
    p.m_eCurrentStateMachine = SM_HOP_OVER_BOARDS;
    p.m_nStateVariable = 1;
    p.smHopOverBoards();
    EXPECT_EQ(p.bCanCollideWithBoards, 0);
    EXPECT_EQ(p.m_eNextAnim, ANM_STAND);
    EXPECT_EQ(p.m_nNextStateVariable, 3);
    EXPECT_EQ(p.m_bClearActionOnLink, 0);
    EXPECT_EQ(p.m_eCurrentAction, A_HOP_OVER_BOARDS);
    p.m_nStateVariable = 3;
    p.smHopOverBoards();
    EXPECT_EQ(p.bCanCollideWithBoards, 1);
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);
    EXPECT_EQ(p.m_bTurboAction, 0);
}

TEST_F(SkateMachineTest, GuardDekeAndFallMachinesQueueTheirWayOut)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    struct Case {
        float speed;
        int anim;
    };
    const Case cases[] = {{0.0f, ANM_STAND}, {1.15f, ANM_STAND}, {1.2f, ANM_SKATE}, {6.0f, ANM_SKATE}};
    for (const Case& c : cases) {
        p.SetVelocity(bVector3(0.0f, c.speed, 0.0f));
        p.m_eNextAnim = 0;
        p.m_nNextStateVariable = 4;
        p.smGuardPuck();
        EXPECT_EQ(p.m_eNextAnim, c.anim) << c.speed;
        EXPECT_EQ(p.m_nNextStateVariable, -1);
        p.m_eNextAnim = 0;
        p.m_nNextStateVariable = 4;
        p.smDeke();
        EXPECT_EQ(p.m_eNextAnim, c.anim) << c.speed;
        EXPECT_EQ(p.m_nNextStateVariable, -1);
    }

    struct Fall {
        int state;
        int anim;
        int clearOnLink;
    };
    const Fall falls[] = {{0, 0, 0}, {1, 0, 0}, {2, ANM_STAND, 0}, {3, ANM_STAND, 1}, {4, ANM_STAND, 1}};
    for (const Fall& f : falls) {
        p.m_nStateVariable = f.state;
        p.m_eNextAnim = 0;
        p.m_bClearActionOnLink = 0;
        p.m_pControllerContext = nullptr;
        p.smFalldown();
        EXPECT_EQ(p.m_eNextAnim, f.anim) << f.state;
        EXPECT_EQ(p.m_bClearActionOnLink, f.clearOnLink) << f.state;
        EXPECT_TRUE(p.m_pControllerContext == &tPlayer::Joy_Falling) << f.state;
    }
}

TEST_F(SkateMachineTest, ADekeSpinsAwayFromTheOpponentBySector)
{
    MachineSkater& p = Skater(0.0f, 0.0f);
    tSkater& opponent = *scene->skaters[1][0];
    EXPECT_EQ(p.ChooseDekeAnim(), ANM_DEKE_SPIN_CW);  // nobody to deke: the first entry

    struct Case {
        int bearing;  // of the opponent, degrees from the body heading
        int hand;
        bool puck;
        int anim;
    };
    const Case cases[] = {
        {10, 0, false, ANM_DEKE_SPIN_CW},
        {100, 0, false, ANM_DEKE_SPIN_CW},
        {10, 1, false, ANM_DEKE_SPIN_CCW},
        {200, 0, false, ANM_DEKE_SPIN_CCW},
        {-30, 0, false, ANM_DEKE_SPIN_CCW},
        {-30, 1, false, ANM_DEKE_SPIN_CW},
        {10, 0, true, ANM_DEKE_SPIN_CW_WP},
        {-30, 0, true, ANM_DEKE_SPIN_CCW_WP},
        {-30, 1, true, ANM_DEKE_SPIN_CW_WP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bearing << " degrees, hand " << c.hand << ", puck " << c.puck);
        const unsigned short at = static_cast<unsigned short>(kNorth + Deg(c.bearing));
        p.pMyPuck = nullptr;
        Scene::Place(opponent, 3.0f * bCos(at), 3.0f * bSin(at), kSouth, ANM_STAND);
        scene->Frame();  // the position table takes the new places
        p.pMyPuck = c.puck ? scene->puck : nullptr;
        p.bHandedness = static_cast<uint8_t>(c.hand);
        p.m_pActionOpponent = &opponent;
        EXPECT_EQ(p.ChooseDekeAnim(), c.anim);
    }
    p.pMyPuck = nullptr;
    p.m_pActionOpponent = nullptr;
}

TEST_F(SkateMachineTest, GuardingThePuckRunsThroughTheGuardsInACombo)
{
    MachineSkater& p = Skater(0.0f, -5.0f);
    // Out of a combo the choice is the match's random draw, and leaves the
    // combo's place alone.
    p.m_nGuardPuckAnim = 1;
    bool seen[3] = {};
    for (int i = 0; i < 30; ++i) {
        const int anim = p.ChooseGuardPuckAnim();
        ASSERT_TRUE(anim == ANM_GUARDPUCK_1 || anim == ANM_GUARDPUCK_2 || anim == ANM_GUARDPUCK_3);
        seen[anim == ANM_GUARDPUCK_1 ? 0 : anim == ANM_GUARDPUCK_2 ? 1 : 2] = true;
        EXPECT_EQ(p.m_nGuardPuckAnim, 1);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    // In a combo each guard follows the last.
    p.m_pGuardPuckComboClock->Reset(0.0f, 0.5f, 1.0f);
    p.m_pGuardPuckComboClock->Start();
    const int expected[] = {ANM_GUARDPUCK_3, ANM_GUARDPUCK_1, ANM_GUARDPUCK_2, ANM_GUARDPUCK_3};
    for (int anim : expected)
        EXPECT_EQ(p.ChooseGuardPuckAnim(), anim);
    EXPECT_EQ(p.m_nGuardPuckAnim, 2);
}

}  // namespace
