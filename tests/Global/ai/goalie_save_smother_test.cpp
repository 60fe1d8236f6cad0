// The goalie falling on a loose puck through the real frame: he smothers a
// slow puck in front of him and holds it until the play is stopped, reaches
// only as far as the kind of smother lets him, and gets up again when the
// puck is gone.
#include <cmath>

#include "Global/src/clock/Clock.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kDown;
using shottest::kUp;
using shottest::ShotFixture;

class GoalieSmotherTest : public ShotFixture {
protected:
    // The away goalie deep in his crease facing up the ice (he smothers
    // only within 1.3 m of his cage), the play live.
    tGoalie& Crease()
    {
        Ice();
        db->GetGameSettings()->skillLevel = 2;
        tGoalie& g = *scene->goalies[1];
        Put(g, 0.0f, 23.2f, kDown);
        tGame::pGameClock->Start();
        Settle();
        return g;
    }
};

TEST_F(GoalieSmotherTest, ASlowPuckInFrontOfHimIsFallenOnAndHeldUntilTheWhistle)
{
    tGoalie& g = Crease();
    g.m_fFatigueMeter = 40.0f;  // tired: he smothers whatever the draw
    PuckAt(0.2f, 21.2f);
    pPuck->Current().v4Velocity = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    g.m_eCurrentDesire = D_GOALIE_SMOTHER;

    bool smothering = false;
    for (int i = 0; i < 120 && !g.HasPuck(); ++i) {
        scene->Frame();
        smothering = smothering || (g.m_eCurrentAction == A_SMOTHER && g.m_eCurrentStateMachine == SM_SMOTHER);
    }
    EXPECT_TRUE(smothering);
    ASSERT_TRUE(g.HasPuck());
    EXPECT_NE(g.m_eCurrentDesire & D_GOALIE_LOGIC, 0);
    EXPECT_EQ(g.m_eCurrentDesire & D_MOVEMENT_MASK, 0);

    // Covered long enough, the puck is frozen for the whistle.
    scene->Run(200);
    EXPECT_TRUE(g.HasPuck());
    EXPECT_EQ(g.m_eCurrentStateMachine, SM_SMOTHER);
    EXPECT_TRUE(pPuck->IsSmothered());
}

TEST_F(GoalieSmotherTest, NoSmotherOfAFastPuckAPuckBehindHimOrOneHisSideControls)
{
    struct Case {
        const char* what;
        float x, y, vy;
        bool ours;
        bool smothers;
    };
    const Case cases[] = {
        {"slow, in front", 0.0f, 21.6f, 1.0f, false, true},
        {"too fast", 0.0f, 21.6f, 6.0f, false, false},
        {"too far out", 0.0f, 20.6f, 0.0f, false, false},
        {"behind him", 0.3f, 24.0f, 0.0f, false, false},
        {"off to his side", 2.2f, 23.2f, 0.0f, false, false},
        {"his side has control", 0.0f, 21.6f, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGoalie& g = Crease();
        g.m_fFatigueMeter = 40.0f;
        PuckAt(c.x, c.y);
        pPuck->Current().v4Velocity = bVector4(0.0f, c.vy, 0.0f, 0.0f);
        pPuck->Current().rSpeed = std::fabs(c.vy);
        pPuck->m_pTeamInControl = c.ours ? &scene->teams[1] : nullptr;
        Settle();
        EXPECT_EQ(g.ShouldSmother(), c.smothers);
    }
}

TEST_F(GoalieSmotherTest, SatBackOntoThePuckHeReachesOnlyAThirdOfAMetre)
{
    struct Case {
        float actionTemp;  // 1: the smother from the butterfly onto his seat
        float away;        // the puck's distance from his puck joint
        bool takes;
    };
    const Case cases[] = {
        {1.0f, 0.25f, true}, {1.0f, 0.45f, false}, {0.0f, 0.45f, true}, {0.0f, 0.9f, true}, {0.0f, 1.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.actionTemp << " " << c.away);
        tGoalie& g = Crease();
        scene->Frame();
        const bVector3 joint = g.GetJointCentre(eBJI_Puck);
        PuckAt(joint.x, joint.y - c.away, joint.z);
        g.m_eCurrentAction = A_SMOTHER;
        g.m_fActionTemp = c.actionTemp;
        g.m_nActionTemp = 0;
        g.m_v3ActionXY = bVector3(0.5f, 0.0f, 0.0f);
        g.NewStateMachine(SM_SMOTHER, 0);
        g.aSmother();
        EXPECT_EQ(g.HasPuck(), c.takes);
        EXPECT_EQ(g.m_nActionTemp, c.takes ? 1 : 0);
        // Until he has it he slides towards it; then he stops.
        EXPECT_EQ(g.m_v3PlaybackAdditiveVelocity.x, c.takes ? 0.0f : 0.5f);
    }
}

TEST_F(GoalieSmotherTest, WithThePuckGoneHeGetsUpFromTheSmother)
{
    tGoalie& g = Crease();
    g.m_eCurrentAction = A_NONE;
    g.m_fActionTemp = 0.0f;
    g.NewStateMachine(SM_SMOTHER, 15);
    g.NewAnimState(ANM_SMOTHER_IDLE, true, false);
    g.smSmother();
    EXPECT_EQ(g.m_nStateVariable, 14);
    for (int i = 0; i < 120 && g.m_eCurrentStateMachine == SM_SMOTHER; ++i) {
        g.smSmother();
        scene->Frame();
    }
    EXPECT_EQ(g.m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(g.m_eCurrentAction, A_NONE);
}

// ---------------------------------------------------------------------------
// Taking the puck with his stick.

TEST_F(GoalieSmotherTest, HeTakesALoosePuckInReachButNotAFreshShotAHighOneOrOneBehindHim)
{
    struct Case {
        const char* what;
        float ahead, side, z;  // from him, along his facing and to his left
        float vy;              // the puck's speed towards him
        float shotAge;         // seconds since a shot, or -1
        bool touched;          // the shot met something on its way
        bool takes;
    };
    const Case cases[] = {
        {"loose at his stick", 0.5f, 0.0f, 0.0f, 0.0f, -1.0f, false, true},
        {"out of reach", 4.0f, 0.0f, 0.0f, 0.0f, -1.0f, false, false},
        {"behind him", -0.6f, 0.0f, 0.0f, 0.0f, -1.0f, false, false},
        {"fast and high", 0.5f, 0.0f, 0.5f, 3.0f, -1.0f, false, false},
        {"over the crossbar", 0.5f, 0.0f, 1.3f, 0.0f, -1.0f, false, false},
        {"a fresh shot", 0.5f, 0.0f, 0.0f, 0.0f, 0.1f, true, false},
        {"a shot that met nothing", 0.5f, 0.0f, 0.0f, 0.0f, 0.4f, false, false},
        {"a shot off his pads", 0.3f, 0.0f, 0.0f, 0.0f, 0.4f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGoalie& g = Crease();
        scene->Frame();
        const bVector4& me = g.Current().a.v4Position;
        const unsigned short f = g.m_aCurrentBodyDirection;
        PuckAt(me.x + c.ahead * bCos(f) - c.side * bSin(f), me.y + c.ahead * bSin(f) + c.side * bCos(f),
               c.z + tDrawablePuck::rHalfHeight);
        pPuck->Current().v4Velocity = bVector4(0.0f, c.vy, 0.0f, 0.0f);
        pPuck->Current().rSpeed = c.vy;
        if (c.shotAge >= 0.0f) {
            pPuck->m_eReleaseType = RT_WRISTSHOT;
            pPuck->m_pShotClock->Reset(c.shotAge, 3.0f, 1.0f);
            pPuck->m_pShotClock->Start();
            pPuck->m_nCollidedSinceRelease = c.touched ? 1 : 0;
        }
        Settle();
        EXPECT_EQ(g.StickPickup() != nullptr, c.takes);
        EXPECT_EQ(g.HasPuck(), c.takes);
    }
}

TEST_F(GoalieSmotherTest, HeStripsAnOpponentAtHisStickButNeverATeamMate)
{
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        tGoalie& g = Crease();
        scene->Frame();
        tSkater& carrier = side == 0 ? Home() : Away();
        const bVector4 me = g.Current().a.v4Position;
        // Close enough for his body to reach a carried puck.
        Put(carrier, me.x, me.y - 0.7f, kUp);
        PuckAt(me.x, me.y - 0.25f);
        ASSERT_TRUE(carrier.PickupPuck(pPuck, false));
        Settle();
        g.StickPickup();
        if (side == 1) {
            EXPECT_EQ(pPuck->pOwner, &carrier);
            continue;
        }
        // Knocked off his stick; the carrier cannot take it straight back.
        EXPECT_NE(pPuck->pOwner, &carrier);
        EXPECT_TRUE(ClockRunning(carrier.m_pDisablePickup));
    }
}

}  // namespace
