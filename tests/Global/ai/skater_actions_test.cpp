// The skater's actions through the real rink: picking a loose puck up with
// the stick, dekes and guards, dumps and rims, the faceoff draw, blocks and
// the change at the bench, with the tables they read.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

class SkaterActions : public SceneFixture {
protected:
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    // The puck lying still at (x, y) on the ice, or at height z.
    static void Lay(Scene& s, float x, float y, float z = tDrawablePuck::rHalfHeight)
    {
        s.puck->Teleport(bVector3(x, y, z));
        s.puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    }
    static void Run(tClock* clock, float counter, float end)
    {
        clock->Reset(counter, end, 1.0f);
        clock->Start();
    }
    static float Planar(const bVector4& v) { return std::hypot(v.x, v.y); }
    static int Apart(unsigned short a, unsigned short b)
    {
        return std::abs(static_cast<int16_t>(static_cast<unsigned short>(a - b)));
    }
    // The home centre over the dropped puck at centre ice, facing up the ice
    // with the puck lying at his blade, starting `action`; his computer wait
    // is over. The play is the faceoff's.
    static tSkater& FaceTheDrop(Scene& s, eAction action)
    {
        tSkater& c = *s.skaters[0][0];
        Scene::Place(c, 0.0f, -0.4f, 0x4000, ANM_STAND);
        s.Frame();
        const bVector3 blade = c.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        tGame::ePlaySubState = PSS_DOING_FACEOFF;
        c.m_eCurrentAction = action;
        c.m_pActionClock->Stop();
        return c;
    }
    // Runs frames until the puck leaves the player's stick; false when it
    // never does within the frames.
    static bool RunUntilReleased(Scene& s, tPlayer& p, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            s.Frame();
            if (!p.HasPuck())
                return true;
        }
        return false;
    }
};

// A pad whose left trigger the test holds at a pressure; nothing else pressed.
class TriggerPad : public tGlobalPad {
public:
    explicit TriggerPad(int n) : tGlobalPad(n) {}
    int IsConnected() override { return 1; }
    int IsValid() override { return 1; }
    int IsPressed(int action, int) override { return action == PAD_BLOCKPUCK && blockHeld ? 1 : 0; }
    int JustPressed(int, int) override { return 0; }
    int JustReleased(int, int) override { return 0; }
    int TriggerLeft() override { return pressure; }
    int Analog2x() override { return stickX; }
    int Analog2y() override { return stickY; }
    int pressure = 0;
    int stickX = 128, stickY = 128;  // the left stick, centred
    bool blockHeld = false;
};

// --- Tables -------------------------------------------------------------

TEST_F(SkaterActions, DirectionSectorsAreCentredOnTheirRows)
{
    struct Case {
        unsigned short direction, body;
        int sector;
    };
    const Case cases[] = {
        {0x4000, 0x4000, 0},           // straight ahead
        {0x4000 + 0x0FFF, 0x4000, 0},  // just inside half a sector to the left
        {0x4000 + 0x1000, 0x4000, 1},  // front-left starts there
        {0x8000, 0x4000, 2},           // a right angle to the left
        {0xC000, 0x4000, 4},           // straight behind
        {0x0000, 0x4000, 6},           // a right angle to the right
        {0x4000 - 0x1001, 0x4000, 7},  // front-right
        {0x4000 - 0x1000, 0x4000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionSector(c.direction, c.body), c.sector) << std::hex << c.direction;
}

TEST_F(SkaterActions, PickupAndPassRowsMirrorForTheOtherHand)
{
    for (int row = 0; row < NUM_DIRECTION_SECTORS; ++row) {
        // Mirrored twice is the row itself, and ahead and behind stay put.
        EXPECT_EQ(gMapPassAnimsLeftToRight[gMapPassAnimsLeftToRight[row]], row);
        EXPECT_EQ(MapPickupStatesLeftToRight[MapPickupStatesLeftToRight[row]], row);
        EXPECT_EQ(gPassAnimLookup[row].ReleaseFrame, 5.0f);
        EXPECT_EQ(StickPickupStates[row].ControllerContext, &tPlayer::Joy_SkateForward);
        EXPECT_EQ(GlovePickupStates[row].PickupFrame, 4.0f);
    }
    EXPECT_EQ(gMapPassAnimsLeftToRight[0], 0);
    EXPECT_EQ(gMapPassAnimsLeftToRight[4], 4);
    // A left pass of one hand is the right pass of the other.
    EXPECT_EQ(gPassAnimLookup[gMapPassAnimsLeftToRight[2]].Left, ANM_PASS0300);
    EXPECT_EQ(StickPickupStates[2].PickupFrame, 6.0f);
    EXPECT_EQ(StickPickupStates[4].Left, ANM_PICKUP_PUCK_0600);
    EXPECT_EQ(g_MapBlockShotLeftToRight[1], 2);
    EXPECT_EQ(g_BlockShotGlue[2].LeftUp, ANM_BLOCK_SHOT_UP_0300);
    EXPECT_EQ(g_BlockShotSlideGlue[2].LeftDown, ANM_BLOCK_SHOT_SLIDE_RIGHT);
}

TEST_F(SkaterActions, ADumpAimStaysWithin45DegreesOfUpIce)
{
    struct Case {
        unsigned short aim;
        int side;
        unsigned short expected;
    };
    const Case cases[] = {
        {0x4000, 1, 0x4000},   // straight up the ice
        {0x2800, 1, 0x2800},   // within 45 degrees
        {0x0000, 1, 0x2000},   // across the ice to the right
        {0xF000, 1, 0x2000},   // back and right
        {0x8000, 1, 0x6000},   // across to the left
        {0xB000, 1, 0x6000},   // back and left
        {0xC000, -1, 0xC000},  // straight up the other way
        {0x0000, -1, 0xE000},  // across, for the side attacking -y
        {0x8000, -1, 0xA000},
        {0x4000, -1, 0xA000},  // straight back at his own net
    };
    for (const Case& c : cases) {
        const unsigned short got = ClampDumpUpIce(c.aim, c.side);
        EXPECT_EQ(got, c.expected) << std::hex << c.aim << " side " << c.side;
        const unsigned short upIce = c.side == 1 ? 0x4000 : 0xC000;
        EXPECT_LE(Apart(got, upIce), 0x2000);
    }
}

TEST_F(SkaterActions, ADumpAtTheGoalMouthTurnsToThePlusXPost)
{
    struct Case {
        float px, py, vx, vy;
        int side;
        bool turned;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 0.0f, 18.0f, 1, true},     // straight at the goal
        {-5.0f, 10.0f, 5.0f, 13.8f, 1, true},    // from the left at the middle
        {5.0f, 10.0f, -5.0f, 13.8f, 1, true},    // from the right: still the +x post
        {0.5f, 10.0f, 0.0005f, 18.0f, 1, true},  // all but straight, inside the posts
        {1.5f, 10.0f, 0.0005f, 18.0f, 1, false},
        {0.0f, 10.0f, 10.0f, 13.8f, 1, false},   // into the corner
        {0.0f, -10.0f, 0.0f, -18.0f, -1, true},  // the other end for the other side
        {0.0f, 10.0f, 18.0f, 0.0f, 1, false},    // along the goal line's direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " v " << c.vx << "," << c.vy);
        const bVector3 v(c.vx, c.vy, 3.0f);
        const bVector3 out = KeepOutOfGoalMouth(v, bVector3(c.px, c.py, 0.0f), c.side);
        EXPECT_NEAR(std::hypot(out.x, out.y), std::hypot(v.x, v.y), 1e-3f);
        EXPECT_EQ(out.z, v.z);
        if (!c.turned) {
            EXPECT_EQ(out.x, v.x);
            EXPECT_EQ(out.y, v.y);
            continue;
        }
        // It now runs at the +x post.
        const float goalY = c.side * 23.831f;
        const float t = (goalY - c.py) / out.y;
        EXPECT_NEAR(c.px + out.x * t, 1.129f, 1e-3f);
    }
}

// --- Stick pickup --------------------------------------------------------

TEST_F(SkaterActions, ALoosePuckAtTheBladeIsTakenUnlessItIsAFootAbove)
{
    struct Case {
        float dz;  // puck height above the blade
        bool taken;
    };
    const Case cases[] = {{0.0f, true}, {0.34f, true}, {0.36f, false}, {0.6f, false}, {-0.36f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dz);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y, blade.z + c.dz);
        tPuck* got = p.StickPickup();
        EXPECT_EQ(got != nullptr, c.taken);
        EXPECT_EQ(s.puck->pOwner == &p, c.taken);
        Deliver();
        EXPECT_EQ(Heard(ET_PUCK_PICKED_UP), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(got, s.puck);
            EXPECT_EQ(Last(ET_PUCK_PICKED_UP)->team, p.nTeamType);
        }
    }
}

TEST_F(SkaterActions, FreshShotsPassesForOthersAndFreshDumpsCannotBeTaken)
{
    enum Setup { NONE, SHOT, LATE_SHOT, PASS_OTHER, PASS_MINE, BAD_PASS_OLD, PASS_TOUCHED, DUMP, DUMP_BOUNCED, CARRIED };
    struct Case {
        Setup setup;
        bool taken;
    };
    const Case cases[] = {
        {NONE, true},        {SHOT, false},      {LATE_SHOT, true},    {PASS_OTHER, false}, {PASS_MINE, true},
        {BAD_PASS_OLD, true}, {PASS_TOUCHED, true}, {DUMP, false},     {DUMP_BOUNCED, true},
        {CARRIED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        tPuck& k = *s.puck;
        switch (c.setup) {
        case NONE:
            break;
        case SHOT:
            Run(k.m_pShotClock, 0.3f, 10.0f);
            break;
        case LATE_SHOT:
            Run(k.m_pShotClock, 0.6f, 10.0f);
            break;
        case PASS_OTHER:
        case PASS_MINE:
        case BAD_PASS_OLD:
        case PASS_TOUCHED:
            Run(k.m_pPassClock, 0.5f, 10.0f);
            k.m_pPassTarget = c.setup == PASS_MINE ? &p : s.skaters[0][1];
            k.m_bBadPass = c.setup == BAD_PASS_OLD;
            k.m_nCollidedSinceRelease = c.setup == PASS_TOUCHED ? 1 : 0;
            break;
        case DUMP:
        case DUMP_BOUNCED:
            Run(k.m_pDumpClock, 0.1f, 10.0f);
            k.m_nCollidedSinceRelease = c.setup == DUMP ? 1 : 2;
            break;
        case CARRIED:
            // Somebody else has it on his stick already.
            ASSERT_TRUE(s.skaters[1][0]->PickupPuck(&k, false));
            Lay(s, blade.x, blade.y);
            break;
        }
        EXPECT_EQ(p.StickPickup() != nullptr, c.taken);
    }
}

TEST_F(SkaterActions, TheReachIsLongerAlongTheBoardsOffARoundAndForABadPass)
{
    enum Puck { QUIET, REBOUND, BAD_PASS, ONE_TIMER_PASS, REACHING };
    struct Case {
        float x;           // where the skater stands, facing up the ice
        Puck puck;
        float pastBlade;   // the puck beyond the blade, on the line from his body
        float besideBody;  // or this far from his body, on the far side from the blade
        bool taken, skatePickup;
    };
    const Case cases[] = {
        {0.0f, QUIET, 0.3f, 0.0f, true, false},   // on the stick in open ice
        {0.0f, QUIET, 0.8f, 0.0f, false, false},  // out of the stick's reach in open ice
        {9.8f, QUIET, 0.8f, 0.0f, true, false},   // the same near the side boards
        {0.0f, QUIET, 0.0f, 1.4f, false, false},  // out of reach of his skates in open ice
        {9.8f, QUIET, 0.0f, 1.4f, true, true},    // at his skates near the boards
        {0.0f, QUIET, 0.0f, 1.0f, true, true},    // at his skates in open ice
        {0.0f, REBOUND, 0.8f, 0.0f, true, false},  // a rebound: a metre of stick
        {0.0f, REBOUND, 0.0f, 1.0f, false, false}, // but only half a metre of skates
        {0.0f, BAD_PASS, 0.8f, 0.0f, true, false}, // a bad pass: a metre of stick
        {0.0f, BAD_PASS, 0.0f, 1.0f, false, false},  // and no skates
        {0.0f, ONE_TIMER_PASS, 0.8f, 0.0f, false, false},
        {0.0f, ONE_TIMER_PASS, 0.5f, 0.0f, true, false},
        {0.0f, REACHING, 0.8f, 0.0f, true, false},  // reaching out, the stick is longer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.puck << " " << c.pastBlade << " " << c.besideBody);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, c.x, 0.0f, 0x4000, ANM_STAND);
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        const bVector4& at = p.Current().a.v4Position;
        const float dx = blade.x - at.x, dy = blade.y - at.y, len = std::hypot(dx, dy);
        ASSERT_GT(len, 0.1f);
        if (c.besideBody > 0.0f)
            Lay(s, at.x - dx / len * c.besideBody, at.y - dy / len * c.besideBody);
        else
            Lay(s, blade.x + dx / len * c.pastBlade, blade.y + dy / len * c.pastBlade);
        tPuck& k = *s.puck;
        tSkater& mate = *s.skaters[0][1];
        switch (c.puck) {
        case QUIET:
            break;
        case REBOUND:
            Run(k.m_pReboundClock, 0.0f, 10.0f);
            break;
        case BAD_PASS:
            // Half a second old, for somebody else, and off target.
            Run(k.m_pPassClock, 0.5f, 10.0f);
            k.m_pPassTarget = &mate;
            k.m_bBadPass = true;
            break;
        case ONE_TIMER_PASS:
            // A pass for him to one-time, touched on its way.
            Run(k.m_pPassClock, 0.5f, 10.0f);
            k.m_pPassTarget = &p;
            k.m_nCollidedSinceRelease = 1;
            p.m_eCurrentAction = A_ONETIME_LOOSE_PUCK;
            break;
        case REACHING:
            p.m_eCurrentAction = A_REACH_FOR_PUCK;
            break;
        }
        p.m_eAnimHint = AH_NONE;
        EXPECT_EQ(p.StickPickup() != nullptr, c.taken);
        EXPECT_EQ(p.m_eAnimHint == AH_SKATE_PICKUP, c.skatePickup);
        p.m_eCurrentAction = A_NONE;
    }
}

TEST_F(SkaterActions, APickupNearTheOpposingGoalieMakesHimCommit)
{
    struct Case {
        float x, y;
        bool goalieOut;
        bool braced;
    };
    const Case cases[] = {
        {1.0f, 19.0f, false, true},    // inside the blue line, near him
        {1.0f, 10.0f, false, false},   // too far from him
        {1.0f, 5.0f, false, false},    // outside the blue line
        {2.5f, 24.5f, false, false},   // behind the goal line
        {1.0f, 19.0f, true, false},    // he is out of his crease
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " out " << c.goalieOut);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        tGoalie& g = *s.goalies[1];
        Scene::Place(p, c.x, c.y, 0x4000, ANM_STAND);
        g.m_nActionSubState = 0;
        s.Frame();
        // His own frame decides whether he is out of his crease; the case
        // says so after it.
        g.m_bIsOutofCrease = c.goalieOut;
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        ASSERT_NE(p.StickPickup(), nullptr);
        EXPECT_EQ(g.m_nActionSubState == 1, c.braced);
    }
}

TEST_F(SkaterActions, AReachForAPassCatchesItOnceTheStickHasMetIt)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    Scene::Place(p, 2.0f, 0.0f, 0x4000, ANM_STAND);
    s.Frame();
    const bVector3 blade = p.GetStickBladeInWorldSpace();
    Lay(s, blade.x, blade.y);
    p.m_eCurrentAction = A_REACH_FOR_PUCK;
    p.m_fDesiredSpeed = 3.0f;
    p.fpBipedPuckResolveCallback = &tPlayer::BipedPuckCallback;
    // Before the stick has met it: the stick's puck sphere reaches for it,
    // and with no pass coming to him he stops.
    p.m_fActionTemp = 0.0f;
    p.aReachForPuck();
    EXPECT_EQ(s.puck->pOwner, nullptr);
    EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(p.bCanCollideWithPuckJointSphere, 1);
    EXPECT_EQ(p.fPuckJointRadius, gfPickupRadius);
    // What follows was chosen by the speed he reached in with.
    EXPECT_EQ(p.m_eNextAnim, ANM_SKATE);
    // Met: he has it and, a computer player, skates on at the net he attacks.
    p.m_fActionTemp = 1.0f;
    p.aReachForPuck();
    ASSERT_EQ(s.puck->pOwner, &p);
    EXPECT_EQ(p.m_pActionClock->eStatus, CLOCK_ON);
    EXPECT_EQ(p.m_pActionClock->end, 0.2f);
    EXPECT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);
    EXPECT_NEAR(p.m_vDesiredXY.y, pPositiveNet->Current().v4Position.y, 1e-4f);
    s.Frame();
    EXPECT_EQ(Heard(ET_PUCK_PICKED_UP), 1);
}

TEST_F(SkaterActions, AfterTheCatchAComputerSkatesOnAtTheNetOrBehindHisOwn)
{
    enum Where { THEIR_NET, BEHIND_OWN_NET, ON_HIS_WAY };
    struct Case {
        tPosition position;
        float x, y;
        float pressedFrom;  // an opponent this far in front of him, 0 for nobody near
        float speed;        // up the ice as he catches it
        Where where;
    };
    const Case cases[] = {
        {pCentre, 2.0f, 0.0f, 0.0f, 0.0f, THEIR_NET},
        {pLeftDef, 2.0f, -10.0f, 2.0f, 0.0f, BEHIND_OWN_NET},  // a defenceman pressed in his own half
        {pLeftDef, 2.0f, -10.0f, 0.0f, 0.0f, THEIR_NET},       // left alone he carries it up
        {pLeftDef, 2.0f, 8.0f, 2.0f, 0.0f, THEIR_NET},         // pressed, but already up the ice
        {pCentre, 2.0f, -25.0f, 0.0f, 0.0f, BEHIND_OWN_NET},   // behind his own goal line
        {pCentre, 2.0f, 0.0f, 0.0f, 5.0f, ON_HIS_WAY},         // moving: on along his way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.x << "," << c.y << " " << c.pressedFrom << " "
                                        << c.speed);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        p.m_ePosition = c.position;
        Scene::Place(p, c.x, c.y, 0x4000, ANM_STAND);
        // The other side out of the way unless one presses him.
        Scene::Place(*s.skaters[1][0], -9.0f, 20.0f, 0xC000, ANM_STAND);
        Scene::Place(*s.skaters[1][1], c.pressedFrom > 0.0f ? c.x : 9.0f,
                     c.pressedFrom > 0.0f ? c.y + c.pressedFrom : 20.0f, 0xC000, ANM_STAND);
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        p.SetVelocity(bVector3(0.0f, c.speed, 0.0f));
        const bVector2 before = p.m_vDesiredXY;
        p.m_eCurrentAction = A_REACH_FOR_PUCK;
        p.m_fActionTemp = 1.0f;
        p.m_fLastPCalc = -1.0f;
        p.aReachForPuck();
        ASSERT_EQ(s.puck->pOwner, &p);
        switch (c.where) {
        case THEIR_NET:
            EXPECT_NEAR(p.m_vDesiredXY.y, pPositiveNet->Current().v4Position.y, 1e-4f);
            break;
        case BEHIND_OWN_NET:
            EXPECT_NEAR(p.m_vDesiredXY.x, pNegativeNet->Current().v4Position.x, 1e-4f);
            EXPECT_NEAR(p.m_vDesiredXY.y, -26.432f, 1e-4f);
            break;
        case ON_HIS_WAY:
            EXPECT_NEAR(p.m_vDesiredXY.x, before.x, 1e-4f);
            EXPECT_NEAR(p.m_vDesiredXY.y, before.y + c.speed, 1e-4f);
            break;
        }
        EXPECT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);
    }
}

// --- Deke and guard ------------------------------------------------------

TEST_F(SkaterActions, ADekeIsPostedOnceAndMakesTheSkaterHeavy)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    tSkater& near = *s.skaters[1][1];
    Scene::Place(p, 0.0f, 0.0f, 0x4000, ANM_STAND);
    Scene::Place(near, 0.0f, 1.5f, 0xC000, ANM_STAND);
    s.Frame();
    ASSERT_TRUE(p.PickupPuck(s.puck, false));
    p.InitiateDeke();
    EXPECT_EQ(p.m_eCurrentAction, A_DEKE);
    EXPECT_EQ(p.m_nActionTemp, 1);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_DEKE);
    // The opponent pressing him hardest is the man he dekes.
    EXPECT_EQ(p.m_pActionOpponent, &near);
    // A second press while he spins starts nothing.
    p.InitiateDeke();
    p.InitiateGuardPuck();
    EXPECT_EQ(p.m_eCurrentAction, A_DEKE);
    // Nor while he pokes at somebody.
    p.m_eCurrentAction = A_POKING;
    p.InitiateDeke();
    p.InitiateGuardPuck();
    EXPECT_EQ(p.m_eCurrentAction, A_POKING);
    p.m_eCurrentAction = A_DEKE;
    s.Frame();
    EXPECT_EQ(Heard(ET_DEKE_INITIATED), 1);
    EXPECT_EQ(Heard(ET_GUARD_PUCK_INITIATED), 0);
    const auto* e = Last(ET_DEKE_INITIATED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player0, p.nRosterNumber);
    EXPECT_EQ(e->team, p.nTeamType);
    EXPECT_EQ(e->user0, 8);
    ASSERT_EQ(p.m_eCurrentAction, A_DEKE);
    EXPECT_FLOAT_EQ(p.rOneOverMass, 1.0f / 400.0f);
}

TEST_F(SkaterActions, AGuardRunsItsClockAndStartsTheComboWhenItEnds)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    s.Frame();
    ASSERT_TRUE(p.PickupPuck(s.puck, false));
    p.InitiateGuardPuck();
    EXPECT_EQ(p.m_eCurrentAction, A_GUARD_PUCK);
    EXPECT_EQ(p.m_nActionTemp, 1);
    EXPECT_EQ(p.m_pGuardPuckClock->eStatus, CLOCK_ON);
    EXPECT_EQ(p.m_pGuardPuckClock->end, 2.0f);
    EXPECT_NE(p.m_pGuardPuckComboClock->eStatus, CLOCK_ON);
    // The first guard of the set, whichever the skating machine would pick.
    p.NewAnimState(ANM_GUARDPUCK_1, true, true);
    // A computer guard keeps skating at full speed for where he was going,
    // his body along his course.
    p.m_vDesiredXY = bVector2(8.0f, 10.0f);
    p.aGuardPuck();
    EXPECT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);
    EXPECT_EQ(p.m_aDesiredBodyDirection, p.m_aDesiredDirection);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_GUARD_PUCK);
    int frames = 0;
    while (p.m_eCurrentAction == A_GUARD_PUCK && frames < 600) {
        s.Frame();
        ++frames;
    }
    EXPECT_EQ(Heard(ET_GUARD_PUCK_INITIATED), 1);
    EXPECT_EQ(Last(ET_GUARD_PUCK_INITIATED)->player0, p.nRosterNumber);
    ASSERT_LT(frames, 600);
    // The guard ended on its link: the combo window opened.
    EXPECT_EQ(p.m_pGuardPuckComboClock->eStatus, CLOCK_ON);
}

TEST_F(SkaterActions, APadsDekeAndGuardAreRememberedForFourSeconds)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    tController controller(0);
    p.SetController(&controller);
    s.Frame();
    ASSERT_TRUE(p.PickupPuck(s.puck, false));
    p.InitiateGuardPuck();
    EXPECT_EQ(controller.nActionMemory[tController::AM_GUARD_PUCK], 4.0f);
    EXPECT_EQ(controller.nActionMemory[tController::AM_DEKE], 0.0f);
    p.InitiateDeke();
    EXPECT_EQ(controller.nActionMemory[tController::AM_DEKE], 4.0f);
    EXPECT_EQ(p.m_eCurrentAction, A_DEKE);
    p.SetController(nullptr);
}

// --- Dumps ---------------------------------------------------------------

TEST_F(SkaterActions, AComputerDumpFromOpenIceIsABigDumpUpTheIce)
{
    struct Case {
        unsigned short heading;  // where he wants to go
        unsigned short aim;      // up the ice within 45 degrees
    };
    const Case cases[] = {{0x4000, 0x4000}, {0x0000, 0x2000}, {0x7000, 0x6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 0.0f, 2.0f, 0x4000, ANM_STAND);
        s.Frame();
        ASSERT_TRUE(p.PickupPuck(s.puck, false));
        s.Frame();
        p.m_aDesiredDirection = c.heading;
        p.InitiateDump();
        ASSERT_EQ(p.m_eCurrentAction, A_DUMP);
        EXPECT_EQ(p.m_aPassDirection, c.aim);
        EXPECT_EQ(p.m_nActionSubState, 0);
        // A pad plays on through the pass handler while the dump winds up.
        EXPECT_EQ(p.m_pControllerContext, &tPlayer::Joy_Passing);
        EXPECT_EQ(p.m_nStateVariable, DirectionSector(c.aim, p.m_aCurrentBodyDirection));
        ASSERT_TRUE(RunUntilReleased(s, p, 120));
        const bVector4& v = s.puck->Current().v4Velocity;
        // 18.5 m/s lofted 24 degrees, along the aim.
        EXPECT_NEAR(std::hypot(Planar(v), v.z), 18.5f, 0.3f);
        // Up the middle it is turned a little, onto the post.
        EXPECT_LE(Apart(bATan(v.x, v.y), c.aim), 0x300);
        // Never at the goal mouth: its line meets the goal line outside the
        // posts, or at the +x post.
        const bVector4& from = s.puck->Current().v4Position;
        const float crossX = from.x + v.x * (23.831f - from.y) / v.y;
        EXPECT_FALSE(crossX > -1.129f && crossX < 1.129f - 1e-3f) << crossX;
        EXPECT_EQ(s.puck->m_eReleaseType, RT_DUMP);
        EXPECT_EQ(p.m_pDisablePickup->eStatus, CLOCK_ON);
        s.Frame();
        EXPECT_EQ(Heard(ET_PUCK_DUMPED), 1);
        const auto* e = Last(ET_PUCK_DUMPED);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->subType, 1);
        EXPECT_EQ(e->player0, p.nRosterNumber);
        EXPECT_EQ(e->subType2, e->intensity > 31.201f ? 1 : 0);
        EXPECT_GT(e->intensity, 15.0f);
    }
}

TEST_F(SkaterActions, NearTheBoardsTheDumpRimsAlongThemSlowerDeepInHisOwnEnd)
{
    struct Case {
        float y;
        unsigned short heading;  // where he is going along the right-hand boards
        unsigned short aim;      // the board line that way, turned 20.4 degrees into the boards
        float speed;
    };
    const Case cases[] = {
        {0.0f, 0x4000, 0x8000 - 0x4E7A, 24.0f},
        {-12.0f, 0x4000, 0x8000 - 0x4E7A, 22.0f},
        {0.0f, 0xC000, 0x8000 + 0x4E7A, 24.0f},  // rimmed back round his own end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.heading);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 10.6f, c.y, c.heading, ANM_STAND);
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        ASSERT_TRUE(p.PickupPuck(s.puck, false));
        s.Frame();
        p.m_aDesiredDirection = c.heading;
        p.InitiateDump();
        ASSERT_EQ(p.m_eCurrentAction, A_DUMP_ALONG_BOARDS);
        EXPECT_EQ(p.m_aPassDirection, c.aim);
        ASSERT_TRUE(RunUntilReleased(s, p, 120));
        const bVector4& v = s.puck->Current().v4Velocity;
        EXPECT_NEAR(std::hypot(Planar(v), v.z), c.speed, 0.3f);
        // Kept low, 9.1 degrees, so it follows the boards round.
        EXPECT_NEAR(std::atan2(v.z, Planar(v)) * 180.0f / 3.14159265f, 9.1f, 1.0f);
        s.Frame();
        EXPECT_EQ(Heard(ET_PUCK_DUMPED_ALONG_BOARDS), 1);
        EXPECT_EQ(Heard(ET_PUCK_DUMPED), 0);
    }
}

TEST_F(SkaterActions, FromHisOwnHalfWithIcingOnOrTiredLegsTheDumpGoesDeep)
{
    struct Case {
        bool icing, tired;
        float aimX, aimY;  // the point aimed at; y relative to the puck when relative
        bool relative;
        int subState;
        float speed, loftDegrees;
    };
    const Case cases[] = {
        {true, false, 11.658f, 27.432f, false, 1, 25.0f, 11.0f},  // the far corner, low over the icing line
        {false, true, -11.658f, 10.0f, true, 0, 18.5f, 24.0f},    // his own side's boards 10 m on
        {true, true, 11.658f, 27.432f, false, 1, 25.0f, 11.0f},   // the far corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.icing << c.tired);
        cDBGame db;
        cDBGame* saved = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->icing = c.icing ? 1 : 0;
        // Only a spent goalie calls for the change.
        db.GetGameSettings()->lineChangeHome = 0;
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        // In the middle of his own half, left of centre, heading up the ice.
        Scene::Place(p, -3.0f, -12.0f, 0x4000, ANM_STAND);
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        ASSERT_TRUE(p.PickupPuck(s.puck, false));
        static_cast<tGoalie*>(s.goalies[0])->m_fFatigueMeter = c.tired ? 1.0f : 100.0f;
        s.Frame();
        ASSERT_EQ(s.teams[0].NeedsLineChange(), c.tired);
        const bVector4 at = s.puck->Current().v4Position;
        p.m_aDesiredDirection = 0x4000;
        p.InitiateDump();
        ASSERT_EQ(p.m_eCurrentAction, A_DUMP);
        EXPECT_EQ(p.m_nActionSubState, c.subState);
        const float ty = c.relative ? at.y + c.aimY : c.aimY;
        EXPECT_LE(Apart(p.m_aPassDirection, bATan(c.aimX - at.x, ty - at.y)), 2);
        const bool released = RunUntilReleased(s, p, 120);
        cDBGame::mDBGameInstance = saved;
        ASSERT_TRUE(released);
        const bVector4& v = s.puck->Current().v4Velocity;
        EXPECT_NEAR(std::hypot(Planar(v), v.z), c.speed, 0.3f);
        EXPECT_NEAR(std::atan2(v.z, Planar(v)) * 180.0f / 3.14159265f, c.loftDegrees, 1.0f);
    }
}

TEST_F(SkaterActions, AComputerGoaliePressedHardKeepsThePuckInsteadOfDumping)
{
    struct Case {
        float opponentY;  // an opposing skater this far up from the goalie, facing him
        bool dumps;
    };
    const Case cases[] = {{-20.5f, false}, {-10.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opponentY);
        Scene& s = Build();
        tGoalie& g = *s.goalies[0];
        Scene::Place(*s.skaters[1][0], 0.0f, c.opponentY, 0xC000, ANM_STAND);
        Scene::Place(*s.skaters[1][1], 8.0f, 10.0f, 0xC000, ANM_STAND);
        s.Frame();
        ASSERT_TRUE(g.PickupPuck(s.puck, false));
        s.Frame();
        g.m_aDesiredDirection = 0x4000;
        g.InitiateDump();
        EXPECT_EQ(g.m_eCurrentAction == A_DUMP, c.dumps);
        EXPECT_EQ(g.m_nPressure < 5.5f, !c.dumps);
    }
}

TEST_F(SkaterActions, TheDumpPlaysThePassOfItsDirectionMirroredForTheOtherHand)
{
    struct Case {
        unsigned short heading;  // where he wants it to go; he faces up the ice
        int handedness;
        int anim;
    };
    const Case cases[] = {
        {0x4000, 0, ANM_PASS1200}, {0x6000, 0, ANM_PASS1030}, {0x2000, 0, ANM_PASS0130},
        {0x4000, 1, ANM_PASS1200}, {0x6000, 1, ANM_PASS0130}, {0x2000, 1, ANM_PASS1030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.heading << " hand " << c.handedness);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 0.0f, 2.0f, 0x4000, ANM_STAND);
        s.Frame();
        ASSERT_TRUE(p.PickupPuck(s.puck, false));
        p.bHandedness = static_cast<uint8_t>(c.handedness);
        p.m_aDesiredDirection = c.heading;
        p.InitiateDump();
        ASSERT_EQ(p.m_eCurrentAction, A_DUMP);
        EXPECT_EQ(p.pAnimations[0]->pAnimInfo->eAnimId, c.anim);
        p.bHandedness = 0;
    }
}

TEST_F(SkaterActions, ADumpNeverLeavesWithoutThePuck)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    s.Frame();
    p.InitiateDump();
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);
    ASSERT_TRUE(p.PickupPuck(s.puck, false));
    // A computer carrier in a give-and-go keeps the puck for the return pass.
    s.puck->m_bGiveAndGo = true;
    p.InitiateDump();
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);
    s.puck->m_bGiveAndGo = false;
    p.InitiateDump();
    ASSERT_EQ(p.m_eCurrentAction, A_DUMP);
    // Stripped before the release frame: the animation plays out, nothing leaves.
    s.puck->ClearOwner(RT_KNOCKEDLOOSE);
    s.Run(60);
    EXPECT_EQ(Heard(ET_PUCK_DUMPED), 0);
}

TEST_F(SkaterActions, AHumanDumpIsSmallUnderHalfTheTriggerAndBigFromIt)
{
    struct Case {
        int pressure;  // the most he pressed the left trigger during the dump
        bool small;
    };
    const Case cases[] = {{0, true}, {127, true}, {128, false}, {256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressure);
        Scene& s = Build();
        tGlobalPadManager pads;
        TriggerPad* pad = new TriggerPad(0);
        delete pads.m_aPads[0];
        pads.m_aPads[0] = pad;
        tController controller(0);
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, -3.0f, 2.0f, 0x4000, ANM_STAND);
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        Lay(s, blade.x, blade.y);
        ASSERT_TRUE(p.PickupPuck(s.puck, false));
        p.SetController(&controller);
        s.Frame();
        // He wants to go off to his right: a small dump still goes within
        // 45 degrees of up the ice.
        p.m_aDesiredDirection = 0x0800;
        p.InitiateDump();
        ASSERT_EQ(p.m_eCurrentAction, A_DUMP);
        pad->pressure = c.pressure;
        s.Frame();
        pad->pressure = 0;  // let go; the peak counts
        const bool released = RunUntilReleased(s, p, 120);
        p.SetController(nullptr);
        ASSERT_TRUE(released);
        const bVector4& v = s.puck->Current().v4Velocity;
        const float speed = std::hypot(Planar(v), v.z);
        EXPECT_NEAR(speed, c.small ? 13.3f : 18.5f, 0.3f);
        // Lofted 33 degrees for a small dump, 24 for a big one.
        const float loft = std::atan2(v.z, Planar(v)) * 180.0f / 3.14159265f;
        EXPECT_NEAR(loft, c.small ? 33.0f : 24.0f, 1.0f);
        EXPECT_LE(Apart(bATan(v.x, v.y), 0x4000), 0x2000 + 0x40);
        s.Frame();
        ASSERT_EQ(Heard(ET_PUCK_DUMPED), 1);
        EXPECT_EQ(Last(ET_PUCK_DUMPED)->subType, c.small ? 0 : 1);
        EXPECT_EQ(Last(ET_PUCK_DUMPED)->user0, 0);
    }
}

// --- Faceoffs ------------------------------------------------------------

TEST_F(SkaterActions, TheCentreTakesTheDropOnlyAfterTheThirdFrameThenDrawsItBack)
{
    Scene& s = Build();
    tSkater& d = *s.skaters[0][1];
    Scene::Place(d, 0.0f, -6.0f, 0x4000, ANM_STAND);
    tSkater& c = FaceTheDrop(s, A_FACEOFF_DRAW);
    ASSERT_EQ(c.m_ePosition, pCentre);
    int frames = 0;
    while (s.puck->pOwner == nullptr && frames < 60) {
        s.Frame();
        ++frames;
        if (s.puck->pOwner == nullptr) {
            continue;
        }
        // Taken on a frame at or past the draw's third.
        const tAnimation& slot = *c.pAnimations[0];
        ASSERT_NE(slot.pAnimInfo, nullptr);
        EXPECT_EQ(slot.pAnimInfo->eAnimId, ANM_FACE_DRAW);
        EXPECT_GE(slot.fTvalue * slot.pAASQActive->Interval.end, 3.0f);
    }
    ASSERT_EQ(s.puck->pOwner, &c);
    EXPECT_GE(frames, 2);
    // Then drawn back, to the defenceman behind him.
    ASSERT_TRUE(RunUntilReleased(s, c, 120));
    EXPECT_EQ(s.puck->m_eReleaseType, RT_PASS);
    const bVector4& v = s.puck->Current().v4Velocity;
    // At 10 m/s to where he meets it, the search's half a metre either way.
    EXPECT_EQ(s.puck->m_pPassTarget, &d);
    EXPECT_EQ(d.m_eCurrentAction, A_RECEIVEPASS);
    const bVector4& from = s.puck->Current().v4Position;
    const float meet = std::hypot(d.m_v2ActionXY.x - from.x, d.m_v2ActionXY.y - from.y);
    EXPECT_NEAR(Planar(v), 10.0f, 0.5f * Planar(v) / meet + 0.01f);
    EXPECT_LE(Apart(bATan(v.x, v.y), bATan(d.m_v2ActionXY.x - from.x, d.m_v2ActionXY.y - from.y)), 0x80);
    EXPECT_LE(Apart(c.m_aPassDirection, 0xC000), 0x0010);
    EXPECT_EQ(c.m_pControllerContext, &tPlayer::Joy_Passing);
    s.Frame();
    EXPECT_EQ(Heard(ET_WINS_DRAW), 1);
    EXPECT_EQ(Last(ET_WINS_DRAW)->team, c.nTeamType);
}

TEST_F(SkaterActions, ACentreShootingOffTheDropTakesItFromTheSeventhFrameAndWinsTheDraw)
{
    Scene& s = Build();
    tSkater& c = FaceTheDrop(s, A_FACEOFF_SHOOT);
    int frames = 0;
    while (s.puck->pOwner == nullptr && frames < 60) {
        s.Frame();
        ++frames;
    }
    ASSERT_EQ(s.puck->pOwner, &c);
    const tAnimation& slot = *c.pAnimations[0];
    EXPECT_EQ(slot.pAnimInfo->eAnimId, ANM_FACE_SHOOT);
    EXPECT_GE(slot.fTvalue * slot.pAASQActive->Interval.end, 7.0f);
    EXPECT_GE(frames, 4);
    EXPECT_EQ(Heard(ET_WINS_DRAW), 1);
    const auto* e = Last(ET_WINS_DRAW);
    EXPECT_EQ(e->player0, c.nRosterNumber + 256 * c.nTeamType);
    // The other side's centre is named beside him.
    EXPECT_EQ(e->player1, s.skaters[1][0]->nRosterNumber + 256 * s.skaters[1][0]->nTeamType);
}

TEST_F(SkaterActions, AHumanCentreDrawsWhereHisStickPointsAndStraightBackWithoutIt)
{
    struct Case {
        int stickX, stickY;
        bool byStick;
    };
    const Case cases[] = {{255, 128, true}, {128, 0, true}, {128, 128, false}, {134, 128, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stickX << "," << c.stickY);
        Scene& s = Build();
        tGlobalPadManager pads;
        TriggerPad* pad = new TriggerPad(0);
        delete pads.m_aPads[0];
        pads.m_aPads[0] = pad;
        tController controller(0);
        tSkater& centre = FaceTheDrop(s, A_FACEOFF_DRAW);
        centre.SetController(&controller);
        // A human does not wait on the computer's clock.
        Run(centre.m_pActionClock, 0.0f, 10.0f);
        pad->stickX = c.stickX;
        pad->stickY = c.stickY;
        for (int i = 0; i < 60 && !centre.HasPuck(); ++i)
            s.Frame();
        const bool released = centre.HasPuck() && RunUntilReleased(s, centre, 120);
        bPolar stick{0.0f, 0};
        const bool pushed = controller.GetShotDirection(&stick);
        centre.SetController(nullptr);
        ASSERT_TRUE(released);
        ASSERT_EQ(pushed, c.byStick);
        EXPECT_EQ(centre.m_aPassDirection,
                  c.byStick ? stick.a : static_cast<unsigned short>(-centre.m_aCurrentBodyDirection));
        // To the team-mate the aim picked, where he meets it; along the aim
        // when it picked nobody.
        const bVector4& v = s.puck->Current().v4Velocity;
        const bVector4& from = s.puck->Current().v4Position;
        const tPlayer* receiver = s.puck->m_pPassTarget;
        const unsigned short toward =
            receiver != nullptr
                ? bATan(receiver->m_v2ActionXY.x - from.x, receiver->m_v2ActionXY.y - from.y)
                : centre.m_aPassDirection;
        EXPECT_LE(Apart(bATan(v.x, v.y), toward), 0x80);
    }
}

TEST_F(SkaterActions, AComputerCentreWaitsForHisClockAndAHighPuckIsNotDrawn)
{
    Scene& s = Build();
    tSkater& c = *s.skaters[0][0];
    s.Frame();
    const bVector3 blade = c.GetStickBladeInWorldSpace();
    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    c.m_eCurrentAction = A_FACEOFF_DRAW;
    Run(c.m_pActionClock, 0.0f, 10.0f);
    Lay(s, blade.x, blade.y);
    s.Run(20);
    EXPECT_EQ(s.puck->pOwner, nullptr);
    // His clock done, a puck still in the air over his blade stays loose.
    c.m_pActionClock->Stop();
    for (int i = 0; i < 30; ++i) {
        Lay(s, blade.x, blade.y, 0.6f);
        s.Frame();
        ASSERT_EQ(s.puck->pOwner, nullptr) << i;
    }
    // Once it lands he has it.
    Lay(s, blade.x, blade.y);
    s.Frame();
    EXPECT_EQ(s.puck->pOwner, &c);
}

TEST_F(SkaterActions, ACentreWhoLostTheDrawFallsBackToThePadsFallingHandler)
{
    Scene& s = Build();
    tSkater& c = FaceTheDrop(s, A_FACEOFF_DRAW);
    tSkater& other = *s.skaters[1][0];
    ASSERT_TRUE(other.PickupPuck(s.puck, false));
    c.aFaceoffDraw();
    EXPECT_EQ(c.m_pControllerContext, &tPlayer::Joy_Falling);
    EXPECT_EQ(c.pAnimations[0]->pAnimInfo->eAnimId, ANM_FACE_DRAW);
    // He returns to his stance facing his attacking end when the draw ends.
    EXPECT_EQ(c.m_eNextAnim, ANM_FACE_IDLE_01);
}

TEST_F(SkaterActions, FaceoffIdlesByPosition)
{
    struct Case {
        int side;
        tPosition position;
        int anim;
    };
    const Case cases[] = {
        {0, pCentre, ANM_FACE_IDLE_01},  {1, pCentre, ANM_FACE_IDLE_02}, {0, pRightWing, ANM_FACE_IDLE_03},
        {0, pLeftWing, ANM_FACE_IDLE_04}, {1, pRightDef, ANM_FACE_IDLE_04}, {0, pLeftDef, ANM_FACE_IDLE_05},
    };
    Scene& s = Build();
    for (const Case& c : cases) {
        tSkater& p = *s.skaters[c.side][0];
        p.m_ePosition = c.position;
        p.SetFaceoffIdleAnimation();
        EXPECT_EQ(p.pAnimations[0]->pAnimInfo->eAnimId, c.anim) << c.position;
    }
}

TEST_F(SkaterActions, WarpingToAFaceoffLeavesOnlyTheFaceoffDesireAndStopsHim)
{
    Scene& s = Build(3);
    tSkater& p = *s.skaters[0][0];
    Scene::SkateOff(p, 6.0f, 0x4000);
    s.Run(20);
    p.m_eCurrentAction = A_DEKE;
    p.m_eCurrentDesire = D_GET_PUCK | D_SKATING;
    p.WarpToFaceoff();
    EXPECT_EQ(p.m_eCurrentDesire, D_FACEOFF);
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);
    EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(Planar(p.Current().b.v4Velocity), 0.0f);
    EXPECT_EQ(p.bCanCollideWithPuck, 0);
    EXPECT_EQ(p.m_pActionClock->eStatus, CLOCK_ON);
    EXPECT_EQ(p.m_pActionClock->end, 0.5f);
    // The extra skater lines up between his two defencemen.
    tSkater& extra = *s.skaters[0][2];
    extra.m_ePreferredPosition = pExtraSkater;
    extra.m_ePosition = pExtraSkater;
    s.skaters[0][0]->m_ePosition = pLeftDef;
    s.skaters[0][1]->m_ePosition = pRightDef;
    Scene::Place(*s.skaters[0][0], -4.0f, -10.0f, 0x4000, ANM_STAND);
    Scene::Place(*s.skaters[0][1], 2.0f, -12.0f, 0x4000, ANM_STAND);
    // Facing the side boards when the whistle went: he is turned up the ice,
    // as the others are by their skate to the spot.
    Scene::Place(extra, 8.0f, 3.0f, 0x0000, ANM_STAND);
    extra.WarpToFaceoff();
    EXPECT_NEAR(extra.Current().a.v4Position.x, -1.0f, 1e-5f);
    EXPECT_NEAR(extra.Current().a.v4Position.y, -11.0f, 1e-5f);
    const unsigned short upTheIce = extra.m_pTeam->m_nDirection == 1 ? 0x4000 : 0xC000;
    EXPECT_EQ(extra.GetOrientationT1(), upTheIce);
    EXPECT_EQ(extra.m_aDesiredDirection, upTheIce);
    // Without both of them he stays where he is.
    s.skaters[0][1]->m_ePosition = pLeftWing;
    Scene::Place(extra, 5.0f, -3.0f, 0x4000, ANM_STAND);
    extra.WarpToFaceoff();
    EXPECT_NEAR(extra.Current().a.v4Position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(extra.Current().a.v4Position.y, -3.0f, 1e-5f);
    EXPECT_EQ(extra.m_eCurrentDesire, D_FACEOFF);
}

// --- Blocks --------------------------------------------------------------

TEST_F(SkaterActions, AShooterRightAtHimIsBlockedStandingOneOffToTheSideBySliding)
{
    struct Case {
        float x;  // the blocker's x, on the line from the carrier to the net at x 0
        unsigned short heading;  // roughly up the ice, a little towards the line
        int handedness;
        int anim;
    };
    const Case cases[] = {
        {0.0f, 0x4000, 0, ANM_BLOCK_SHOT_DOWN_1200},
        {0.8f, 0x4000, 0, ANM_BLOCK_SHOT_DOWN_1200},
        {0.8f, 0x4000, 1, ANM_BLOCK_SHOT_DOWN_1200},
        // The line on his left: a slide to the left.
        {3.0f, 0x5000, 0, ANM_BLOCK_SHOT_SLIDE_LEFT},
        {-3.0f, 0x3000, 0, ANM_BLOCK_SHOT_SLIDE_RIGHT},
        // The other hand slides the other way.
        {3.0f, 0x5000, 1, ANM_BLOCK_SHOT_SLIDE_RIGHT},
        {-3.0f, 0x3000, 1, ANM_BLOCK_SHOT_SLIDE_LEFT},
        // The line straight behind him: the plain slide.
        {-3.0f, 0x8000, 0, ANM_BLOCK_SHOT_SLIDE_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " hand " << c.handedness);
        Scene& s = Build();
        tSkater& carrier = *s.skaters[1][0];
        tSkater& b = *s.skaters[0][0];
        // The away side attacks -y: its carrier at y 0 shoots at the net at -y.
        Scene::Place(carrier, 0.0f, 0.0f, 0xC000, ANM_STAND);
        Scene::Place(b, c.x, -8.0f, c.heading, ANM_STAND);
        s.Frame();
        ASSERT_TRUE(carrier.PickupPuck(s.puck, false));
        s.Frame();
        b.bHandedness = static_cast<uint8_t>(c.handedness);
        b.InitiateBlockShot();
        EXPECT_EQ(b.m_eCurrentAction, A_BLOCKSHOT);
        const bool standing = c.anim == ANM_BLOCK_SHOT_DOWN_1200;
        EXPECT_EQ(b.m_nActionTemp, standing ? 0 : 1);
        EXPECT_EQ(b.pAnimations[0]->pAnimInfo->eAnimId, c.anim);
        // He faces the shot coming down the ice at him, on the line.
        EXPECT_LE(Apart(b.m_aDesiredBodyDirection, 0x4000), 0x400);
        const bVector2 corridor = b.m_vDesiredXY;
        EXPECT_NEAR(corridor.x, s.puck->Current().v4Position.x * (1.0f - 8.0f / 23.831f), 0.5f);
    }
}

TEST_F(SkaterActions, AStandingBlockHoldsAtLeastASecondAndGetsUp)
{
    Scene& s = Build();
    tSkater& carrier = *s.skaters[1][0];
    tSkater& b = *s.skaters[0][0];
    Scene::Place(carrier, 0.0f, 0.0f, 0xC000, ANM_STAND);
    Scene::Place(b, 0.0f, -8.0f, 0x4000, ANM_STAND);
    s.Frame();
    ASSERT_TRUE(carrier.PickupPuck(s.puck, false));
    s.Frame();
    b.NewStateMachine(SM_FORWARDSKATING, 0);
    b.InitiateBlockShot();
    ASSERT_EQ(b.m_nActionTemp, 0);
    // The threat goes; the block still holds out its second.
    s.puck->ClearOwner(RT_KNOCKEDLOOSE);
    int held = 0, frames = 0, firstUp = -1;
    while (b.m_eCurrentAction == A_BLOCKSHOT && frames < 600) {
        s.Frame();
        ++frames;
        held += b.m_nActionSubState == 2;
        if (b.m_eCurrentAction == A_BLOCKSHOT && b.m_nActionSubState == 3) {
            EXPECT_EQ(b.pAnimations[0]->pAnimInfo->eAnimId, ANM_BLOCK_SHOT_UP_1200);
            if (firstUp < 0)
                firstUp = frames;
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_LT(frames, 600);
    // Down, holding, and up no sooner than a second after he went down.
    ASSERT_GT(firstUp, 0);
    EXPECT_GE(firstUp, 60);
}

TEST_F(SkaterActions, AHumanBlockHoldsWhileHeHoldsTheButton)
{
    struct Case {
        int releaseFrame;  // when he lets go of the block button
        bool letGoGoingDown;
    };
    const Case cases[] = {{3, true}, {150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseFrame);
        Scene& s = Build();
        tGlobalPadManager pads;
        TriggerPad* pad = new TriggerPad(0);
        delete pads.m_aPads[0];
        pads.m_aPads[0] = pad;
        tController controller(0);
        tSkater& carrier = *s.skaters[1][0];
        tSkater& b = *s.skaters[0][0];
        Scene::Place(carrier, 0.0f, 0.0f, 0xC000, ANM_STAND);
        Scene::Place(b, 0.0f, -8.0f, 0x4000, ANM_STAND);
        s.Frame();
        ASSERT_TRUE(carrier.PickupPuck(s.puck, false));
        s.Frame();
        b.SetController(&controller);
        pad->blockHeld = true;
        b.NewStateMachine(SM_FORWARDSKATING, 0);
        b.InitiateBlockShot();
        ASSERT_EQ(b.m_nActionTemp, 0);
        bool sawLetGo = false;
        int frames = 0, firstUp = -1;
        while (b.m_eCurrentAction == A_BLOCKSHOT && frames < 600) {
            pad->blockHeld = frames < c.releaseFrame;
            s.Frame();
            ++frames;
            sawLetGo |= b.m_nActionSubState == 1;
            if (firstUp < 0 && b.m_nActionSubState == 3)
                firstUp = frames;
        }
        b.SetController(nullptr);
        EXPECT_EQ(sawLetGo, c.letGoGoingDown);
        ASSERT_GT(firstUp, 0);
        // Held down, he gets up only once he lets go, whatever his clock says.
        if (!c.letGoGoingDown) {
            EXPECT_GE(firstUp, c.releaseFrame);
            EXPECT_LE(firstUp, c.releaseFrame + 2);
        }
    }
}

// --- Bench and the rest --------------------------------------------------

TEST_F(SkaterActions, SentOffHeSkatesToHisBenchAndHopsOverTheBoards)
{
    struct Case {
        int side;
        float gateY;
    };
    const Case cases[] = {{0, -3.0f}, {1, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Scene& s = Build();
        tSkater& p = *s.skaters[c.side][0];
        Scene::Place(p, 0.0f, c.gateY * 2.0f, 0x0000, ANM_STAND);
        s.Frame();
        p.InitiateSkateToBench();
        EXPECT_EQ(p.m_eCurrentAction, A_SKATE_TO_BENCH);
        EXPECT_EQ(p.m_v2ActionXY.x, 11.658f);
        EXPECT_EQ(p.m_v2ActionXY.y, c.gateY);
        int frames = 0;
        while (p.m_eCurrentAction == A_SKATE_TO_BENCH && frames < 600) {
            s.Frame();
            ++frames;
        }
        ASSERT_EQ(p.m_eCurrentAction, A_HOP_OVER_BOARDS);
        EXPECT_GT(frames, 30);
        // He hops from just inside the boards near his gate (the boards may
        // push him back a little before the hop takes him over them).
        EXPECT_GT(p.Current().a.v4Position.x, 10.0f);
        EXPECT_LT(p.Current().a.v4Position.x, 11.2f);
        EXPECT_NEAR(p.Current().a.v4Position.y, c.gateY, 2.5f);
        s.Frame();
        EXPECT_EQ(Heard(ET_CHANGE_PLAYERS_ONTHEFLY), 1);
        EXPECT_EQ(Last(ET_CHANGE_PLAYERS_ONTHEFLY)->player0, p.nRosterNumber);
    }
}

TEST_F(SkaterActions, TheExtraAttackerReachingTheBenchBringsHisGoalieBack)
{
    Scene& s = Build();
    tTeam& home = s.teams[0];
    tGoalie& g = *s.goalies[0];
    // The goalie was pulled: he sits on the bench, a skater short of the net.
    home.MovePlayerOffIce(g.m_nIndex, tTeam::FIRST_BENCH_SLOT);
    home.AddPlayerToBench(&g);
    home.m_nCurrentGoalieRosterIndex = g.nRosterNumber;
    ASSERT_EQ(home.GetGoalie(), nullptr);
    tSkater& p = *s.skaters[0][0];
    Scene::Place(p, 6.0f, -4.0f, 0x0000, ANM_STAND);
    s.Frame();
    p.InitiateSkateToBench();
    int frames = 0;
    while (p.m_eCurrentAction == A_SKATE_TO_BENCH && frames < 600) {
        s.Frame();
        ++frames;
    }
    ASSERT_EQ(p.m_eCurrentAction, A_HOP_OVER_BOARDS);
    s.Frame();
    ASSERT_EQ(Heard(ET_CHANGE_PLAYERS_ONTHEFLY), 1);
    EXPECT_EQ(Last(ET_CHANGE_PLAYERS_ONTHEFLY)->player1, g.nRosterNumber);
    // The match swapped them: the goalie is back on the ice in his net.
    EXPECT_EQ(home.GetGoalie(), &g);
}

TEST_F(SkaterActions, NoLinkOfTheSkatingMachineEndsTheTripToTheBench)
{
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        s.Frame();
        p.InitiateSkateToBench();
        p.m_bBackwards = backwards ? 1 : 0;
        p.aSkateToBench();
        EXPECT_EQ(p.m_eCurrentAction, A_SKATE_TO_BENCH);
        EXPECT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);
        // Whichever way the machine has him skating, its links leave the trip on.
        EXPECT_EQ(p.m_bClearActionOnLink, 0);
        p.m_bBackwards = 0;
    }
}

TEST_F(SkaterActions, OnHisWayToTheBenchWithThePuckHePlaysOn)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    s.Frame();
    p.InitiateSkateToBench();
    ASSERT_TRUE(p.PickupPuck(s.puck, false));
    s.Frame();
    EXPECT_EQ(p.m_eCurrentAction, A_NONE);
    EXPECT_EQ(Heard(ET_CHANGE_PLAYERS_ONTHEFLY), 0);
}

TEST_F(SkaterActions, StoppingSlowlyBleedsSpeedAndTurnsACarrierToCentreIce)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    Scene::Place(p, 5.0f, 5.0f, 0x4000, ANM_STAND);
    s.Frame();
    p.SetVelocity(bVector3(0.0f, 1.5f, 0.0f));
    ASSERT_TRUE(p.PickupPuck(s.puck, false));
    p.aStopping();
    EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_NEAR(p.Current().b.v4Velocity.y, 1.05f, 1e-5f);
    EXPECT_EQ(p.m_aDesiredBodyDirection, bATan(-5.0f, -5.0f));
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_FORWARDSKATING);
    // Fast, he leaves the stop to the skating machine.
    p.SetVelocity(bVector3(0.0f, 6.0f, 0.0f));
    p.m_eAnimHint = AH_NONE;
    p.aStopping();
    EXPECT_NEAR(p.Current().b.v4Velocity.y, 6.0f, 1e-5f);
}

TEST_F(SkaterActions, ThrownOverTheBoardsHeBreaksTheGlassOnceAndWeighsATon)
{
    struct Case {
        int hit;  // the kind of hit he fell from
        float x;
        int glass;
        float inverseMass;
    };
    const float own = 1.0f / 82.0f;  // his roster weight
    const Case cases[] = {
        {5, 11.2f, 1, 1.0f / 10000.0f},  // over the boards, at them
        {5, 0.0f, 0, 1.0f / 10000.0f},   // over the boards, far from them yet
        {4, 11.2f, 0, 1.0f / 10000.0f},  // into the boards
        {1, 11.2f, 0, own},               // an ordinary fall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        Scene& s = Build();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, c.x, 0.0f, 0x0000, ANM_STAND);
        s.Frame();
        p.m_eCurrentAction = A_FALLDOWN;
        p.m_nActionSubState = c.hit;
        p.m_nActionTemp = 0;
        for (int i = 0; i < 10; ++i) {
            s.Frame();
            p.Teleport(bVector3(c.x, 0.0f, 0.0f));
            p.SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
            ASSERT_EQ(p.m_eCurrentAction, A_FALLDOWN);
            EXPECT_FLOAT_EQ(p.rOneOverMass, c.inverseMass) << i;
            EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
        }
        EXPECT_EQ(Heard(ET_BREAK_GLASS), c.glass);
        if (c.glass == 1) {
            // The shards fly from the boards, not from wherever his head is.
            EXPECT_EQ(Last(ET_BREAK_GLASS)->at.x, 11.658f);
            EXPECT_EQ(Last(ET_BREAK_GLASS)->subType, 289);
            EXPECT_EQ(Last(ET_BREAK_GLASS)->team, 1);
        }
    }
}

TEST_F(SkaterActions, InALinkedAnimationThePairNoLongerCollide)
{
    Scene& s = Build();
    tSkater& a = *s.skaters[0][0];
    tSkater& b = *s.skaters[1][0];
    const int ia = a.nCollisionEngineUniqueID, ib = b.nCollisionEngineUniqueID;
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    ASSERT_TRUE(tCollisionEngine::BipedsMayCollide(ia, ib));
    a.m_pLinkedPerson = &b;
    a.m_eCurrentAction = A_LINKED_ANIMATION;
    a.aLinkedAnim();
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(ia, ib));
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(ib, ia));
    EXPECT_EQ(a.m_pControllerContext, &tPlayer::Joy_Falling);
    // Nobody else is left out.
    EXPECT_TRUE(tCollisionEngine::BipedsMayCollide(ia, s.skaters[1][1]->nCollisionEngineUniqueID));
    a.m_pLinkedPerson = nullptr;
}

TEST_F(SkaterActions, CelebratingHeBrakesHardDisappointedHeJustStops)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    p.m_fDesiredSpeed = 5.0f;
    p.m_fDeceleration = 1.0f;
    p.aDisappointment();
    EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(p.m_fDeceleration, 1.0f);
    EXPECT_EQ(p.m_eNextAnim, ANM_STAND);
    EXPECT_EQ(p.m_nNextStateVariable, 0);
    p.m_fDesiredSpeed = 5.0f;
    p.aCelebrateGoal();
    EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(p.m_fDeceleration, 6.0f);
    EXPECT_EQ(p.m_eNextAnim, ANM_STAND);
}

TEST_F(SkaterActions, OffTheIceHeIsUnseenAndUntouchable)
{
    Scene& s = Build();
    tSkater& p = *s.skaters[0][0];
    p.aOffIce();
    EXPECT_EQ(p.bVisible, 0);
    EXPECT_EQ(p.bCanCollideWithBipeds, 0);
    EXPECT_EQ(p.bCanCollideWithPuck, 0);
    p.SetVelocity(bVector3(3.0f, 1.0f, 0.0f));
    p.aWatchNIS();
    EXPECT_EQ(Planar(p.Current().b.v4Velocity), 0.0f);
}

}  // namespace
