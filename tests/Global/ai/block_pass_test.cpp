// Blocking a pass on the real rink: when a skater without the puck goes
// down in the lane of a pass under way, which way he goes down and how hard
// he slides onto the lane, the block held and got up from, the desire that
// shadows a lane before the pass, and the lanes he reads. Positions,
// bearings and closing speeds come from the match's position table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/control.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/PlayerFixture.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kUp = 0x4000;
constexpr unsigned short kDown = 0xC000;
constexpr unsigned short kEast = 0x0000;

int Apart(unsigned short a, unsigned short b)
{
    const int d = static_cast<int16_t>(static_cast<unsigned short>(a - b));
    return d < 0 ? -d : d;
}

int Playing(const tPlayer& p) { return p.pAnimations[0]->pAnimInfo->eAnimId; }

class BlockPassTest : public SceneFixture {
protected:
    void TearDown() override
    {
        gHomeSkaterHandicap = savedHandicap;
        SceneFixture::TearDown();
    }

    static void Put(tPlayer& p, float x, float y, unsigned short facing = kUp)
    {
        Scene::Place(p, x, y, facing, ANM_STAND);
    }
    static void Settle() { ++tPositionTable::VectorCacheCycle; }
    // The home side's level, through the home handicap about level 10: the
    // away side's is then 20 minus it.
    void Difficulty(int home)
    {
        pTheGame->nDifficultyLevel = 10;
        gHomeSkaterHandicap = home - 10;
    }

    // An away pass along y = 0 from the passer at x = -8 to the receiver at
    // x = 8, the puck at x = -3 half a second out, the away side four
    // seconds on the puck. The home skater "me" stands a metre off the line
    // at x = 0; the others are parked out of the way. Home plays at 12.
    Scene& Pass()
    {
        Scene& s = Build(3);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i)
                Put(*s.skaters[side][i], -12.0f + 4.0f * i, side == 0 ? -20.0f : 20.0f, side == 0 ? kUp : kDown);
        Difficulty(12);
        Put(Passer(), -8.0f, 0.0f, kEast);
        Put(Receiver(), 8.0f, 0.0f, 0x8000);
        Receiver().m_v2ActionXY = bVector2(8.0f, 0.0f);
        Put(Me(), 0.0f, 1.0f, kDown);
        tPuck& puck = *s.puck;
        puck.Teleport(bVector3(-3.0f, 0.0f, tDrawablePuck::rHalfHeight));
        puck.Current().v4Velocity = bVector4(15.0f, 0.0f, 0.0f, 0.0f);
        puck.pOwner = nullptr;
        puck.m_pPrevOwner = &Passer();
        puck.m_pPassTarget = &Receiver();
        PassAged(0.5f);
        puck.m_nCollidedSinceRelease = 0;
        puck.m_pTeamInControl = &s.teams[1];
        Possession(4.0f);
        Settle();
        return s;
    }
    void PassAged(float seconds)
    {
        scene->puck->m_pPassClock->Reset(seconds, 1.5f, 1.0f);
        scene->puck->m_pPassClock->Start();
    }
    void Possession(float seconds)
    {
        scene->puck->m_pTeamPossessionClock->Reset(seconds, 1000.0f, 1.0f);
        scene->puck->m_pTeamPossessionClock->Start();
    }

    tSkater& Me() { return *scene->skaters[0][0]; }
    tSkater& Mate() { return *scene->skaters[0][1]; }
    tSkater& Passer() { return *scene->skaters[1][0]; }
    tSkater& Receiver() { return *scene->skaters[1][1]; }

    tController pad{0};

private:
    int savedHandicap = gHomeSkaterHandicap;
};

// ---------------------------------------------------------------------------
// The decision.

TEST_F(BlockPassTest, OneChangeFromABlockablePass)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        bool blocks;
    };
    const Case cases[] = {
        {"all clear", [] {}, true},
        {"a side at difficulty 11", [this] { Difficulty(11); }, false},
        {"a side at difficulty 20", [this] { Difficulty(20); }, true},
        {"a human on a side at difficulty 0",
         [this] {
             Difficulty(0);
             Me().m_pController = &pad;
         },
         true},
        {"the pass 0.15 s old", [this] { PassAged(0.15f); }, false},
        {"the pass 0.16 s old", [this] { PassAged(0.16f); }, true},
        {"the pass 0.99 s old", [this] { PassAged(0.99f); }, true},
        {"the pass 1.0 s old", [this] { PassAged(1.0f); }, false},
        {"the pass clock stopped", [this] { scene->puck->m_pPassClock->Stop(); }, false},
        {"their side on the puck 2.9 s", [this] { Possession(2.9f); }, false},
        {"their side on the puck 3.0 s", [this] { Possession(3.0f); }, true},
        {"the puck already touched", [this] { scene->puck->m_nCollidedSinceRelease = 1; }, false},
        {"no receiver", [this] { scene->puck->m_pPassTarget = nullptr; }, false},
        {"his own side's pass", [this] { scene->puck->m_pPrevOwner = &Mate(); }, false},
        {"his own side in control", [this] { scene->puck->m_pTeamInControl = &scene->teams[0]; },
         false},
        {"nobody in control", [this] { scene->puck->m_pTeamInControl = nullptr; }, false},
        {"a computer team-mate already down",
         [this] { Mate().m_eCurrentAction = A_BLOCKPASS; }, false},
        {"a human team-mate down",
         [this] {
             Mate().m_eCurrentAction = A_BLOCKPASS;
             Mate().m_pController = &pad;
         },
         true},
        {"2.0 m off the line", [this] { Put(Me(), 0.0f, -2.0f, kDown); }, true},
        {"2.1 m off the line", [this] { Put(Me(), 0.0f, 2.1f, kDown); }, false},
        {"1.9 m from the receiver", [this] { Put(Me(), 6.1f, 0.2f, kDown); }, false},
        {"2.1 m from the receiver", [this] { Put(Me(), 5.9f, 0.2f, kDown); }, true},
        {"behind the puck", [this] { Put(Me(), -4.0f, 0.5f, kDown); }, false},
        {"farther from the puck than the receiver",
         [this] { Put(Receiver(), -2.5f, 0.5f, kDown); }, false},
        {"a franchise side with a poor passer",
         [this] {
             pFEManager->mFEArea = eFE_FRANCHISE;
             scene->rosters[0][1].passing[0] = 54;
         },
         false},
        {"a franchise side with a fair passer",
         [this] {
             pFEManager->mFEArea = eFE_FRANCHISE;
             scene->rosters[0][1].passing[0] = 55;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass();
        c.set();
        Settle();
        EXPECT_EQ(Me().ShouldBlockPass(), c.blocks);
        Me().m_pController = nullptr;
        Mate().m_pController = nullptr;
    }
}

TEST_F(BlockPassTest, ACarriedPuckHasNoPassToBlock)
{
    Scene& s = Pass();
    s.puck->pOwner = &Passer();
    EXPECT_FALSE(Me().ShouldBlockPass());
    pPuck = nullptr;
    EXPECT_FALSE(Me().ShouldBlockPass());
    pPuck = s.puck;
}

// A computer skater of a side with a pad may still let the pass go: the
// draw out of 20 must reach the level he plays to.
TEST_F(BlockPassTest, AComputerSkaterBesideAHumanDrawsAgainstTheOpponentsLevel)
{
    struct Case {
        const char* what;
        int home, away;     // the two sides' levels
        bool awayHasPad;
        int level;          // what the draw is compared with
    };
    const Case cases[] = {
        {"against a computer side at 8", 12, 8, false, 8},
        {"against a human side at 8", 12, 8, true, 8},
        {"against a human side at 12, his own at 16", 16, 12, true, 12},
        // Against people no worse than his own side he never refuses.
        {"against a human side at 14, his own at 14", 14, 14, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned seed = 1; seed < 60; ++seed) {
            Pass();
            pTheGame->nDifficultyLevel = static_cast<unsigned>((c.home + c.away) / 2);
            gHomeSkaterHandicap = (c.home - c.away) / 2;
            ASSERT_EQ(scene->teams[1].GetDifficultyLevel(), c.away);
            scene->teams[0].m_nNumberControllers = 1;
            scene->teams[1].m_nNumberControllers = c.awayHasPad ? 1 : 0;
            g_unGameRandomSeed = seed;
            const int draw = GameRandomDebug(gDifficultyLevelMax, __FILE__, __LINE__);
            g_unGameRandomSeed = seed;
            EXPECT_EQ(Me().ShouldBlockPass(), draw >= c.level) << "draw " << draw;
            scene->teams[0].m_nNumberControllers = scene->teams[1].m_nNumberControllers = 0;
        }
    }
}

TEST_F(BlockPassTest, OnlyAComputerSkaterBesideAHumanDrawsFromTheMatchStream)
{
    struct Case {
        const char* what;
        bool sideHasPad, human;
        bool draws;
    };
    const Case cases[] = {
        {"a computer side", false, false, false},
        {"a computer skater beside a human", true, false, true},
        {"the human himself", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass();
        scene->teams[0].m_nNumberControllers = c.sideHasPad ? 1 : 0;
        Me().m_pController = c.human ? &pad : nullptr;
        g_unGameRandomSeed = 12345;
        Me().ShouldBlockPass();
        EXPECT_EQ(g_unGameRandomSeed != 12345u, c.draws);
        Me().m_pController = nullptr;
        scene->teams[0].m_nNumberControllers = 0;
    }
}

// ---------------------------------------------------------------------------
// Going down.

TEST_F(BlockPassTest, TheRowFollowsWhereTheLaneLiesFromHisBody)
{
    // The lane runs along y = 0 a metre below him, so the way to it is -y
    // (0xC000) whichever way he faces; his body is turned `turn` from that.
    struct Case {
        int turn;           // body direction minus the lane's bearing
        int hand;
        int row;
        int body;           // the desired body direction minus the lane's bearing
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {0x2000, 0, 0, 0},
        {-0x2000, 0, 0, 0},
        {-0x2001, 0, 1, -0x4000},
        {0x2001, 0, 2, 0x4000},
        {-0x6000, 0, 1, -0x4000},
        {0x7000, 0, 2, 0x4000},
        // The other hand takes the mirrored row, the body turning as before.
        {0, 1, 0, 0},
        {-0x3000, 1, 2, -0x4000},
        {0x3000, 1, 1, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << " hand " << c.hand);
        Pass();
        const unsigned short lane = kDown;
        Put(Me(), 0.0f, 1.0f, static_cast<unsigned short>(lane + c.turn));
        Me().bHandedness = static_cast<uint8_t>(c.hand);
        Settle();
        Me().InitiateBlockPass();
        EXPECT_EQ(Me().m_eCurrentAction, A_BLOCKPASS);
        EXPECT_EQ(Me().m_nStateVariable, c.row);
        EXPECT_EQ(Me().m_nActionSubState, 0);
        EXPECT_EQ(Me().m_eCurrentStateMachine, SM_NONE);
        EXPECT_EQ(Playing(Me()), g_BlockPassGlue[c.row].LeftDown);
        EXPECT_LE(Apart(Me().m_aDesiredBodyDirection, static_cast<unsigned short>(lane + c.body)), 2);
        EXPECT_EQ(Me().m_pActionClock->eStatus, CLOCK_ON);
        EXPECT_FLOAT_EQ(Me().m_pActionClock->end, 2.5f);
    }
}

TEST_F(BlockPassTest, AComputerSkaterSlidesOntoTheLane)
{
    struct Case {
        const char* what;
        float vx, vy;       // his velocity; the lane lies 1 m towards -y
        float deceleration;
    };
    const Case cases[] = {
        {"standing still", 0.0f, 0.0f, 11.6f},
        {"moving away from the lane", 0.0f, 3.0f, 11.6f},
        {"along the lane", 4.0f, 0.0f, 11.6f},
        // Speed squared over twice the way to the lane along his travel.
        {"at 4 m/s straight at it", 0.0f, -4.0f, 8.0f},
        {"at 3 m/s straight at it", 0.0f, -3.0f, 4.5f},
        // Slanting in, the way to the lane is measured along his travel:
        // the offset's share of it, 1 m x cos 45.
        {"at 3 m/s, 45 degrees on", 2.1213203f, -2.1213203f, 6.3639610f},
        {"too fast to stop in time", 0.0f, -6.0f, 11.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass();
        Me().SetVelocity(bVector3(c.vx, c.vy, 0.0f));
        Me().m_fActionTemp = -1.0f;
        Me().InitiateBlockPass();
        EXPECT_NEAR(Me().m_fActionTemp, c.deceleration, 1e-3f);
    }
    // A human's slide comes from his stick instead.
    Pass();
    Me().m_pController = &pad;
    Me().m_fActionTemp = -1.0f;
    Me().InitiateBlockPass();
    EXPECT_EQ(Me().m_fActionTemp, -1.0f);
    Me().m_pController = nullptr;
}

TEST_F(BlockPassTest, ThroughTheFramesTheSlideStopsHimOnTheLane)
{
    struct Case {
        float y, speed;  // coming straight down at the lane along y = 0
    };
    const Case cases[] = {{1.0f, 4.0f}, {2.0f, 5.0f}, {1.5f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " m off at " << c.speed << " m/s");
        Scene& s = Pass();
        // The puck lies dead mid-lane; the pass is still under way.
        s.puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        Put(Me(), 0.5f, c.y, kDown);
        Me().SetVelocity(bVector3(0.0f, -c.speed, 0.0f));
        Settle();
        Me().InitiateBlockPass();
        int frames = 0;
        while (frames < 120 && Me().Current().fSpeed > 0.05f) {
            s.Frame();
            ++frames;
        }
        EXPECT_EQ(Me().m_eMoveState, MS_BLOCKPASS);
        EXPECT_NEAR(Me().Current().a.v4Position.y, 0.0f, 0.2f);
    }
}

TEST_F(BlockPassTest, WithoutALaneHeGoesDownAcrossHisLineToThePuck)
{
    Scene& s = Pass();
    // Nobody to pass to: no lane.
    s.puck->m_pPassTarget = nullptr;
    Put(Me(), 0.0f, -5.0f, kUp);
    s.puck->Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
    Settle();
    Me().InitiateBlockPass();
    // The puck straight ahead: the "lane" a quarter turn to his left.
    EXPECT_EQ(Me().m_nStateVariable, 1);
    EXPECT_LE(Apart(Me().m_aDesiredBodyDirection, kUp), 2);

    // No puck in play: nothing starts.
    Pass();
    pPuck = nullptr;
    Me().InitiateBlockPass();
    EXPECT_EQ(Me().m_eCurrentAction, A_NONE);
    pPuck = scene->puck;
}

TEST_F(BlockPassTest, AHumansStickPicksTheLane)
{
    // A carrier by the centre spot and two opponents to take his pass, one
    // up the ice and one across: the human between the two lanes goes for
    // the one his stick points at.
    struct Case {
        unsigned short stick;
        bool upTheIce;
    };
    const Case cases[] = {{0x8000, true}, {0x9C00, true}, {0xA400, false}, {kDown, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        Scene& s = Pass();
        tSkater& third = *s.skaters[1][2];
        Put(Passer(), 0.0f, 0.0f, kEast);
        s.puck->Teleport(bVector3(0.5f, 0.0f, tDrawablePuck::rHalfHeight));
        s.puck->pOwner = &Passer();
        Put(Receiver(), 0.0f, 10.0f, kDown);
        Put(third, 10.0f, 0.0f, 0x8000);
        Put(Me(), 2.0f, 2.0f, 0x2000);
        Me().m_pController = &pad;
        Me().m_aDesiredDirection = c.stick;
        Settle();
        Me().InitiateBlockPass();
        // From him square onto the lane: along x = 0.5 - y / 20 up the ice,
        // straight down onto y = 0 across it.
        const bVector2 lane(0.0f - 0.5f, 10.0f), w(1.5f, 2.0f);
        const float k = (w.x * lane.x + w.y * lane.y) / (lane.x * lane.x + lane.y * lane.y);
        const unsigned short expected = c.upTheIce ? bATan(k * lane.x - w.x, k * lane.y - w.y) : kDown;
        const int row = Me().m_nStateVariable;
        const unsigned short facing = Me().m_aDesiredBodyDirection;
        const unsigned short toLane =
            static_cast<unsigned short>(facing + (row == 0 ? 0 : row == 1 ? 0x4000 : -0x4000));
        EXPECT_LE(Apart(toLane, expected), 2);
        Me().m_pController = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Down, holding and up, through the frames.

TEST_F(BlockPassTest, AComputerBlockHoldsItsTimeAndGetsUp)
{
    Scene& s = Pass();
    // The puck lies dead where it is: nothing moves away from him.
    s.puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    s.puck->m_pPassTarget = nullptr;
    Me().InitiateBlockPass();
    const int row = Me().m_nStateVariable;
    int frames = 0, idleFrom = -1, upFrom = -1;
    while (Me().m_eCurrentAction == A_BLOCKPASS && frames < 600) {
        s.Frame();
        ++frames;
        EXPECT_TRUE(Me().bDetectPuckStickCollisions) << frames;
        if (idleFrom < 0 && Me().m_nActionSubState == 2) {
            idleFrom = frames;
            EXPECT_EQ(Playing(Me()), g_BlockPassGlue[row].LeftIdle);
        }
        if (upFrom < 0 && Me().m_nActionSubState == 3) {
            upFrom = frames;
            EXPECT_EQ(Playing(Me()), g_BlockPassGlue[row].LeftUp);
        }
    }
    EXPECT_GT(idleFrom, 1) << "the going-down animation plays out first";
    // The action clock's 2.5 s, give or take the frame it is read in.
    EXPECT_NEAR(upFrom / 60.0f, 2.5f, 0.05f);
    EXPECT_EQ(Me().m_eCurrentAction, A_NONE) << "the getting-up animation links to standing";
    EXPECT_EQ(Playing(Me()), ANM_STAND);
}

TEST_F(BlockPassTest, AComputerGetsUpOnceThePuckGoesAwayAfterSevenTenths)
{
    Scene& s = Pass();
    s.puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    s.puck->m_pPassTarget = nullptr;
    Me().InitiateBlockPass();
    // Down and holding; then the puck is sent away from him.
    int frames = 0;
    while (Me().m_nActionSubState != 2 && frames < 120) {
        s.Frame();
        ++frames;
    }
    ASSERT_EQ(Me().m_nActionSubState, 2);
    ASSERT_LT(Me().m_pActionClock->counter, 0.6f);
    s.puck->Teleport(bVector3(-3.0f, -2.0f, tDrawablePuck::rHalfHeight));
    s.puck->Current().v4Velocity = bVector4(-6.0f, 0.0f, 0.0f, 0.0f);
    float upAt = -1.0f;
    while (Me().m_eCurrentAction == A_BLOCKPASS && frames < 600) {
        const float t = Me().m_pActionClock->counter;
        s.Frame();
        ++frames;
        if (upAt < 0.0f && Me().m_nActionSubState == 3)
            upAt = t;
    }
    // Up at the first frame the clock has reached 0.7 s, not before.
    EXPECT_GE(upAt, 0.7f - Scene::FRAME);
    EXPECT_LT(upAt, 0.7f + Scene::FRAME);
}

TEST_F(BlockPassTest, AComputerShadowingTheLaneGoesDownAsThePassComesAndStopsIt)
{
    // The away side holds the puck at x = -8 with a team-mate to pass to at
    // x = 8; the home defender, told to block passes, guards the receiver.
    Scene& s = Pass();
    Put(Me(), 0.0f, -6.0f, kUp);
    s.puck->pOwner = nullptr;
    s.puck->m_pPrevOwner = nullptr;
    s.puck->m_pPassTarget = nullptr;
    s.puck->m_pPassClock->Stop();
    s.puck->Teleport(bVector3(-7.2f, 0.0f, tDrawablePuck::rHalfHeight));
    s.puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    s.Frame();
    ASSERT_TRUE(Passer().PickupPuck(s.puck, false));
    Me().m_pGuardTarget = &Receiver();
    Me().m_fMaxSpeed = 7.0f;
    Me().m_eCurrentDesire = D_BLOCKPASS;
    Me().m_pDesireClock->Reset(0.0f, 20.0f, 1.0f);
    Me().m_pDesireClock->Start();
    // Over three seconds on the puck: he skates into the lane between them.
    s.Run(200);
    ASSERT_TRUE(Passer().HasPuck());
    EXPECT_EQ(Me().m_eCurrentAction, A_NONE) << "no pass yet, nothing to go down for";
    EXPECT_LT(std::fabs(Me().Current().a.v4Position.y), 1.5f) << "in the lane";
    EXPECT_LT(std::fabs(Me().Current().a.v4Position.x), 3.0f) << "halfway along it";

    // The pass, along the lane: from the passer's blade, where the carried
    // puck rides, to the receiver.
    s.puck->SetIntendedReceiver(&Receiver());
    Receiver().m_v2ActionXY = bVector2(8.0f, 0.0f);
    s.puck->ClearOwner(RT_PASS);
    const bVector4& blade = s.puck->Current().v4Position;
    const bVector4& target = Receiver().Current().a.v4Position;
    const float dx = target.x - blade.x, dy = target.y - blade.y;
    const float along = 12.0f / std::hypot(dx, dy);
    s.puck->Shoot(bVector3(dx * along, dy * along, 0.0f), bVector3(-0.01f, 0.0f, 0.0f));
    int downAt = -1, frames = 0;
    float furthest = -10.0f;
    for (; frames < 90; ++frames) {
        s.Frame();
        if (downAt < 0 && Me().m_eCurrentAction == A_BLOCKPASS)
            downAt = frames;
        furthest = std::max(furthest, s.puck->Current().v4Position.x);
    }
    // Not before the reaction time, and in time.
    EXPECT_GE(downAt, 8);
    EXPECT_LE(downAt, 12);
    EXPECT_TRUE(Me().HasPuck() || s.puck->m_nCollidedSinceRelease > 0);
    EXPECT_LT(furthest, 4.0f) << "the pass never got through";
    EXPECT_FALSE(Receiver().HasPuck());
}

TEST_F(BlockPassTest, TwoComputerTeamMatesInTheLaneNeverBothGoDown)
{
    Scene& s = Pass();
    // The pass really travels here: the receiver only keeps a pass that can
    // still reach him.
    s.puck->SetVelocityVector(bVector3(15.0f, 0.0f, 0.0f));
    // Both in the lane of the pass under way, a few metres apart, both told
    // to block.
    Put(Me(), -0.5f, 0.8f, kDown);
    Put(Mate(), 2.5f, -0.8f, kUp);
    for (tSkater* d : {&Me(), &Mate()}) {
        d->m_pGuardTarget = &Receiver();
        d->m_eCurrentDesire = D_BLOCKPASS;
        d->m_pDesireClock->Reset(0.0f, 20.0f, 1.0f);
        d->m_pDesireClock->Start();
    }
    PassAged(0.1f);
    Settle();
    int down = 0;
    for (int frame = 0; frame < 60; ++frame) {
        s.Frame();
        const int now = (Me().m_eCurrentAction == A_BLOCKPASS) + (Mate().m_eCurrentAction == A_BLOCKPASS);
        EXPECT_LE(now, 1) << frame;
        down = std::max(down, now);
    }
    EXPECT_EQ(down, 1) << "one of them went down";
}

// ---------------------------------------------------------------------------
// The desire to block.

TEST_F(BlockPassTest, TheDesireShadowsTheLaneHalfwayToTheGuardedMan)
{
    Scene& s = Pass();
    // Before the pass: the passer carries, the receiver stands off.
    s.puck->pOwner = &Passer();
    s.puck->m_pPassTarget = nullptr;
    s.puck->Teleport(bVector3(-7.2f, 0.0f, tDrawablePuck::rHalfHeight));
    Put(Me(), 0.0f, -6.0f, kUp);
    Me().m_pGuardTarget = &Receiver();
    Me().m_eCurrentDesire = D_BLOCKPASS;
    Me().m_pDesireClock->Reset(0.0f, 5.0f, 1.0f);
    Me().m_pDesireClock->Start();
    Me().m_fMaxSpeed = 7.0f;
    Settle();
    Me().dBlockPass();
    EXPECT_NEAR(Me().m_vDesiredXY.x, 0.4f, 1e-3f);
    EXPECT_NEAR(Me().m_vDesiredXY.y, 0.0f, 1e-3f);
    EXPECT_EQ(Me().m_fDesiredSpeed, 7.0f) << "far from it, flat out";
    EXPECT_EQ(Me().m_eCurrentStateMachine, SM_FORWARDSKATING);
    EXPECT_EQ(Me().m_eCurrentDesire, D_BLOCKPASS);

    // Arrived: he keeps pace with the two he stands between.
    Put(Me(), 0.4f, -0.5f, kUp);
    Passer().SetVelocity(bVector3(2.0f, 0.0f, 0.0f));
    Receiver().SetVelocity(bVector3(0.0f, 4.0f, 0.0f));
    Settle();
    Me().dBlockPass();
    EXPECT_NEAR(Me().m_fDesiredSpeed, std::hypot(1.0f, 2.0f), 1e-3f);

    // Then lets the desire go when its time is up.
    Me().m_pDesireClock->Stop();
    Me().dBlockPass();
    EXPECT_EQ(Me().m_eCurrentDesire & D_BLOCKPASS, 0);
}

TEST_F(BlockPassTest, TheDesireGoesDownWhenThePassComesAndLetsGoWithNobodyToGuard)
{
    Scene& s = Pass();
    Me().m_eCurrentDesire = D_BLOCKPASS;
    Me().m_pDesireClock->Reset(0.0f, 5.0f, 1.0f);
    Me().m_pDesireClock->Start();
    Me().dBlockPass();
    EXPECT_EQ(Me().m_eCurrentAction, A_BLOCKPASS);

    // Before a pass, with nobody to guard, the desire goes rather than
    // steering for a man who is not there.
    Pass();
    s.puck->pOwner = &Passer();
    s.puck->m_pPassTarget = nullptr;
    Me().m_pGuardTarget = nullptr;
    Me().m_eCurrentDesire = D_BLOCKPASS | D_GUARD;
    Me().m_pDesireClock->Reset(0.0f, 5.0f, 1.0f);
    Me().m_pDesireClock->Start();
    Me().dBlockPass();
    EXPECT_EQ(Me().m_eCurrentDesire, D_GUARD);
    EXPECT_EQ(Me().m_eCurrentAction, A_NONE);
}

// ---------------------------------------------------------------------------
// The lanes.

TEST_F(BlockPassTest, TheLaneOfALoosePassRunsToTheReceiversMeetingPoint)
{
    Pass();
    // The receiver means to meet it further on and higher up.
    Receiver().m_v2ActionXY = bVector2(9.0f, 4.0f);
    Put(Me(), 3.0f, 0.0f, kDown);
    Settle();
    bVector2 v(99.0f, 99.0f), dir(99.0f, 99.0f);
    ASSERT_TRUE(Me().CalcDistance2PassCorridor(v, dir));
    EXPECT_NEAR(dir.x, 12.0f, 1e-3f);
    EXPECT_NEAR(dir.y, 4.0f, 1e-3f);
    // From (3, 0) to the line through (-3, 0) along (12, 4).
    const float k = (6.0f * 12.0f) / (144.0f + 16.0f);
    EXPECT_NEAR(v.x, k * 12.0f - 6.0f, 1e-3f);
    EXPECT_NEAR(v.y, k * 4.0f, 1e-3f);
    EXPECT_NEAR(v.x * 12.0f + v.y * 4.0f, 0.0f, 1e-3f) << "square to the lane";
}

TEST_F(BlockPassTest, TheCarriersLaneIsTheNearestTeamMatesStick)
{
    Scene& s = Pass();
    tSkater& third = *s.skaters[1][2];
    Put(Passer(), 0.0f, 0.0f, kEast);
    s.puck->pOwner = &Passer();
    s.puck->m_pPassTarget = nullptr;
    s.puck->m_v2DampenedPosition = bVector2(0.6f, 0.0f);
    s.puck->Teleport(bVector3(0.6f, 0.0f, tDrawablePuck::rHalfHeight));
    Put(Receiver(), 10.0f, 0.0f, 0x8000);
    // A second lane, longer and further from him.
    Put(third, 15.0f, -3.0f, 0x8000);
    Put(Me(), 5.0f, 1.0f, kDown);
    s.Frame();  // posed, the sticks where their animations hold them
    bVector2 v, dir;
    ASSERT_TRUE(Me().CalcDistance2PassCorridor(v, dir));
    const bVector3 blade = Receiver().GetStickBladeInWorldSpace();
    EXPECT_NEAR(dir.x, blade.x - 0.6f, 1e-3f);
    EXPECT_NEAR(dir.y, blade.y, 1e-3f);
    // Nobody he stands between: no lane.
    Put(Me(), -5.0f, 1.0f, kDown);
    s.Frame();
    EXPECT_FALSE(Me().CalcDistance2PassCorridor(v, dir));
}

// ---------------------------------------------------------------------------
// The hockey school's block-pass lesson.

class BlockPassLessonTest : public aitest::PlayerFixture {};

TEST_F(BlockPassLessonTest, TheLessonTeachesItWhateverTheLevelAndHowLongTheyHeldThePuck)
{
    // A computer side at level 10, which never blocks in a match, against a
    // pass made half a second after the passing side won the puck.
    tSkater& me = *skaters[0][0];
    tSkater& mate = *skaters[0][1];
    tSkater& passer = *skaters[1][0];
    tSkater& receiver = *skaters[1][1];
    passer.Teleport(bVector3(-8.0f, 0.0f, 0.0f));
    receiver.Teleport(bVector3(8.0f, 0.0f, 0.0f));
    receiver.m_v2ActionXY = bVector2(8.0f, 0.0f);
    me.Teleport(bVector3(0.0f, 1.0f, 0.0f));
    mate.Teleport(bVector3(0.0f, -20.0f, 0.0f));
    puck->Teleport(bVector3(-3.0f, 0.0f, 0.0f));
    puck->pOwner = nullptr;
    puck->m_pPrevOwner = &passer;
    puck->m_pPassTarget = &receiver;
    puck->m_nCollidedSinceRelease = 0;
    puck->m_pTeamInControl = &teams[1];
    puck->m_pTeamPossessionClock->Reset(0.5f, 1000.0f, 1.0f);
    puck->m_pTeamPossessionClock->Start();
    const auto passAged = [this](float seconds) {
        puck->m_pPassClock->Reset(seconds, 1.5f, 1.0f);
        puck->m_pPassClock->Start();
    };

    struct Case {
        const char* what;
        bool school;
        int lesson;
        bool blocks;
    };
    const Case cases[] = {
        {"in a match", false, 0, false},
        {"in the block-pass lesson", true, eTUTORIAL_BLOCKPASS, true},
        {"in another lesson", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto make = [&c]() -> tGame* {
            if (!c.school)
                return new tNormalGame;
            tTutorial* school = new tTutorial;
            school->eTutorialType = c.lesson;
            return school;
        };
        InGame(make, [&] {
            ASSERT_LT(teams[0].GetDifficultyLevel(), static_cast<int>(gDifficultyLevelAllowBlockPass));
            passAged(0.5f);
            EXPECT_EQ(me.ShouldBlockPass(), c.blocks);
            // The lesson still wants a pass in the air, and nobody else down.
            if (c.blocks) {
                passAged(0.1f);
                EXPECT_FALSE(me.ShouldBlockPass());
                passAged(0.5f);
                mate.m_eCurrentAction = A_BLOCKPASS;
                EXPECT_FALSE(me.ShouldBlockPass());
                mate.m_eCurrentAction = A_NONE;
            }
        });
    }
}

}  // namespace
