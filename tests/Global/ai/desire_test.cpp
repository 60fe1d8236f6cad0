// The computer skater's desires on the real rink: where each one sends him
// and how fast, the guard's point and weights, the glide after a whistle,
// the faceoff's shot or draw, the celebrations, what a carrier does first,
// the reaction tick and the response to each of the script's ideas.
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"
#include "bWare/inc/bMath.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kUp = 0x4000;
constexpr unsigned short kDown = 0xC000;

class DesireTest : public SceneFixture {
protected:
    void TearDown() override
    {
        gHomeSkaterHandicap = savedHandicap;
        SceneFixture::TearDown();
    }

    // Everybody parked in his own end, all with the same top speed.
    Scene& Ice(int skatersPerSide = 2)
    {
        Scene& s = Parked(skatersPerSide);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < skatersPerSide; ++i)
                s.skaters[side][i]->m_fMaxSpeed = 8.0f;
        return s;
    }
    static void Move(tPlayer& p, float vx, float vy)
    {
        p.SetVelocity(bVector3(vx, vy, 0.0f));
        p.Current().fSpeed = std::hypot(vx, vy);
    }
    static void Start(tClock* clock, float seconds, float counter = 0.0f)
    {
        clock->Reset(counter, seconds, 1.0f);
        clock->Start();
    }
    void Difficulty(int level)
    {
        pTheGame->nDifficultyLevel = static_cast<unsigned>(level);
        gHomeSkaterHandicap = 0;
    }
    static bVector2 At(tPlayer& p)
    {
        const bVector4& a = p.Current().a.v4Position;
        return bVector2(a.x, a.y);
    }

private:
    int savedHandicap = gHomeSkaterHandicap;
};

// ---------------------------------------------------------------------------
// Chasing the puck.

// An easy computer side marks a fresh carrier rather than chase him: 7.5 s
// of possession at level 0, 2.5 s at level 8, never above 8.
TEST_F(DesireTest, AnEasySideGuardsAFreshCarrierForAWhileThenChases)
{
    struct Case {
        int level;
        float possession;
        bool guards;
    };
    const Case cases[] = {
        {0, 7.4f, true}, {0, 7.6f, false}, {4, 4.9f, true}, {4, 5.1f, false},
        {8, 2.4f, true}, {8, 2.6f, false}, {9, 0.0f, false}, {20, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " possession " << c.possession);
        Scene& s = Ice();
        Difficulty(c.level);
        tSkater& chaser = *s.skaters[0][0];
        tSkater& carrier = *s.skaters[1][0];
        Scene::Place(carrier, 0.0f, 5.0f, kDown, ANM_STAND);
        Scene::Place(chaser, 0.0f, -10.0f, kUp, ANM_STAND);
        GivePuck(carrier);
        Start(s.puck->m_pPossessionClock, 100.0f, c.possession);
        Start(chaser.m_pDesireClock, 1.0f);
        chaser.m_eCurrentDesire = D_GET_PUCK;
        chaser.m_eCurrentSmackAction = actCHECK;
        chaser.m_pGuardTarget = nullptr;
        NextTableCycle();
        chaser.dGetPuck();
        EXPECT_EQ(chaser.m_pGuardTarget == &carrier, c.guards);
        if (c.guards) {
            // Between the man and his own net, not at the man.
            EXPECT_LT(chaser.m_vDesiredXY.y, 5.0f - 1.0f);
        } else {
            EXPECT_GT(chaser.m_vDesiredXY.y, 4.0f);
            EXPECT_FLOAT_EQ(chaser.m_fDesiredSpeed, chaser.m_fMaxSpeed);
        }
    }
}

// A shot younger than half a second that has touched nothing sends the
// chaser up the ice for the outlet, flat out; any other loose puck he leads.
TEST_F(DesireTest, AFreshShotSendsTheChaserUpTheIceOtherwiseHeLeadsThePuck)
{
    struct Case {
        float shotAge;
        bool shotClock;
        int touched;
        bool outlet;
    };
    const Case cases[] = {
        {0.2f, true, 0, true}, {0.49f, true, 0, true}, {0.5f, true, 0, false},
        {0.2f, true, 1, false}, {0.2f, false, 0, false},
    };
    for (int side = 0; side < 2; ++side) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "side " << side << " age " << c.shotAge << " touched " << c.touched
                                            << " clock " << c.shotClock);
            Scene& s = Ice();
            tSkater& chaser = *s.skaters[side][0];
            const float d = side == 0 ? 1.0f : -1.0f;
            Scene::Place(chaser, 3.0f, -5.0f * d, side == 0 ? kUp : kDown, ANM_STAND);
            LayPuck(-4.0f, 12.0f * d, 0.0f, 10.0f * d);
            s.puck->m_nCollidedSinceRelease = c.touched;
            if (c.shotClock)
                Start(s.puck->m_pShotClock, 5.0f, c.shotAge);
            else
                s.puck->m_pShotClock->Stop();
            Start(chaser.m_pDesireClock, 1.0f);
            chaser.m_eCurrentDesire = D_GET_PUCK;
            NextTableCycle();
            chaser.dGetPuck();
            EXPECT_FLOAT_EQ(chaser.m_fDesiredSpeed, chaser.m_fMaxSpeed);
            EXPECT_TRUE(chaser.m_bDesireTurbo);
            if (c.outlet) {
                EXPECT_FLOAT_EQ(chaser.m_vDesiredXY.x, 0.0f);
                EXPECT_FLOAT_EQ(chaser.m_vDesiredXY.y, 19.831f * d);
            } else {
                // Led by half a second of the puck's 10 m/s.
                EXPECT_NEAR(chaser.m_vDesiredXY.x, -4.0f, 1e-3f);
                EXPECT_NEAR(chaser.m_vDesiredXY.y, (12.0f + 5.0f) * d, 1e-3f);
            }
        }
    }
}

// Next to a carrier who means to stand, a chaser keeps still while his
// check clock has a quarter second or more to run.
TEST_F(DesireTest, AChaserNextToAStandingCarrierWaitsOnHisCheckClock)
{
    struct Case {
        float apart, carrierSpeed, checkLeft;
        bool still;
    };
    const Case cases[] = {
        {1.5f, 0.0f, 0.5f, true},  {2.0f, 0.0f, 0.25f, true}, {1.5f, 0.0f, 0.2f, false},
        {2.5f, 0.0f, 0.5f, false}, {1.5f, 3.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.apart << " " << c.carrierSpeed << " " << c.checkLeft);
        Scene& s = Ice();
        Difficulty(20);
        tSkater& chaser = *s.skaters[0][0];
        tSkater& carrier = *s.skaters[1][0];
        Scene::Place(carrier, 0.0f, 0.0f, kDown, ANM_STAND);
        Scene::Place(chaser, 0.0f, -c.apart, kUp, ANM_STAND);
        GivePuck(carrier);
        carrier.m_fDesiredSpeed = c.carrierSpeed;
        Start(chaser.m_pCheckClock, 1.0f, 1.0f - c.checkLeft);
        Start(chaser.m_pDesireClock, 1.0f);
        chaser.m_eCurrentDesire = D_GET_PUCK;
        NextTableCycle();
        chaser.dGetPuck();
        EXPECT_EQ(chaser.m_fDesiredSpeed == 0.0f, c.still);
    }
}

// A chaser's desire ends with its clock, or when his own side has the puck.
TEST_F(DesireTest, TheChaseEndsWithItsClockOrWhenAMateHasThePuck)
{
    Scene& s = Ice();
    tSkater& chaser = *s.skaters[0][0];
    chaser.m_eCurrentDesire = D_GET_PUCK;
    chaser.m_pDesireClock->Stop();
    chaser.dGetPuck();
    EXPECT_EQ(chaser.m_eCurrentDesire & D_GET_PUCK, 0);

    GivePuck(*s.skaters[0][1]);
    Start(chaser.m_pDesireClock, 1.0f);
    chaser.m_eCurrentDesire = D_GET_PUCK;
    NextTableCycle();
    chaser.dGetPuck();
    EXPECT_EQ(chaser.m_eCurrentDesire & D_GET_PUCK, 0);
}

// ---------------------------------------------------------------------------
// Guarding.

// The guard's point: tightness of the way from the man to the net, never
// within 2 m of the net's centre.
TEST(GuardPointTest, TheGuardPointNeverComesWithinTwoMetresOfTheNet)
{
    const bVector2 net(0.0f, -23.831f);
    struct Case {
        bVector2 guarded;
        float tightness;
        bVector2 want;
    };
    const Case cases[] = {
        {{0.0f, -13.831f}, 0.16f, {0.0f, -15.431f}},   // far out: on the line
        {{4.0f, -23.831f}, 0.5f, {2.0f, -23.831f}},    // exactly on the ring
        {{1.0f, -23.831f}, 0.16f, {2.0f, -23.831f}},   // inside: pushed out along his line
        {{0.0f, -22.831f}, 0.4f, {0.0f, -21.831f}},
        {{0.0f, -23.831f}, 0.16f, {0.0f, -21.831f}},   // on the net itself: straight out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.guarded.x << "," << c.guarded.y);
        const bVector2 got = GuardPoint(c.guarded, net, c.tightness);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f);
        EXPECT_NEAR(got.y, c.want.y, 1e-4f);
        EXPECT_GE(std::hypot(got.x - net.x, got.y - net.y), 2.0f - 1e-4f);
    }
    // The other end's net pushes out the other way.
    const bVector2 far = GuardPoint(bVector2(0.0f, 23.831f), bVector2(0.0f, 23.831f), 0.2f);
    EXPECT_NEAR(far.y, 21.831f, 1e-4f);
}

// Two men marked at once: the point slides to the man who stands between
// the other and the net (w = 1), away from one beyond the other (w = 0).
TEST_F(DesireTest, ATwoManGuardWeighsTheManNearerTheNetsLine)
{
    struct Case {
        float firstY, secondY;
        float pointY;  // the guarded point before the tightness
    };
    // The home side's net is at y = -23.831.
    const Case cases[] = {{-10.0f, 0.0f, -10.0f}, {0.0f, -10.0f, -10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstY);
        Scene& s = Ice(3);
        tSkater& guard = *s.skaters[0][0];
        tSkater& first = *s.skaters[1][0];
        tSkater& second = *s.skaters[1][1];
        Scene::Place(first, 0.0f, c.firstY, kDown, ANM_STAND);
        Scene::Place(second, 0.0f, c.secondY, kDown, ANM_STAND);
        Scene::Place(guard, 8.0f, -15.0f, kUp, ANM_STAND);
        guard.m_pGuardTarget = &first;
        guard.m_pGuardTargetSec = &second;
        guard.m_eCurrentSmackAction = actGUARDMULTI;
        guard.m_eCurrentDesire = D_GUARD;
        Start(guard.m_pDesireClock, 1.0f);
        NextTableCycle();
        guard.dGuard();
        const bVector2 want = GuardPoint(bVector2(0.0f, c.pointY), pNegativeNet->GetPositionVector2(), 0.2f);
        EXPECT_NEAR(guard.m_vDesiredXY.x, want.x, 1e-3f);
        EXPECT_NEAR(guard.m_vDesiredXY.y, want.y, 1e-3f);
    }
}

// A guard idea whose man is missing leaves the skater waiting.
TEST_F(DesireTest, AGuardWithoutHisManClearsTheDesireAndWaits)
{
    struct Case {
        tSmackAction idea;
        bool first, second;
    };
    const Case cases[] = {
        {actGUARD, false, false},       // nobody has the puck and no pass is on
        {actGUARDPOS, false, false},    // counts as a far guard: again the carrier
        {actGUARDMULTI, true, false},   // a two-man idea with one man
        {actGUARDFARMULTI, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idea);
        Scene& s = Ice();
        tSkater& guard = *s.skaters[0][0];
        Scene::Place(guard, 0.0f, -15.0f, kUp, ANM_STAND);
        guard.m_vDesiredXY = bVector2(0.0f, -15.0f);
        guard.m_pGuardTarget = c.first ? s.skaters[1][0] : nullptr;
        guard.m_pGuardTargetSec = c.second ? s.skaters[1][1] : nullptr;
        guard.m_eCurrentSmackAction = c.idea;
        guard.m_eCurrentDesire = D_GUARD;
        guard.m_fDesiredSpeed = 5.0f;
        Start(guard.m_pDesireClock, 1.0f);
        NextTableCycle();
        guard.dGuard();
        EXPECT_EQ(guard.m_eCurrentDesire & D_GUARD, 0);
        EXPECT_FLOAT_EQ(guard.m_fDesiredSpeed, 0.0f);  // waiting
    }
}

// A guard's point-seeking: he holds within half a metre, sets off once
// outside it, and settles again within a quarter metre when slow.
TEST_F(DesireTest, TheGuardHoldsNearHisPointAndSetsOffWhenItMoves)
{
    Scene& s = Ice();
    tSkater& guard = *s.skaters[0][0];
    tSkater& man = *s.skaters[1][0];
    Scene::Place(man, 0.0f, -10.0f, kDown, ANM_STAND);
    GivePuck(man);
    guard.m_eCurrentSmackAction = actGUARD;
    const bVector2 point = GuardPoint(bVector2(0.0f, -10.0f), pNegativeNet->GetPositionVector2(), 0.16f);
    struct Case {
        float off;  // metres from the point
        int stateBefore;
        float speedWanted;  // -1: full speed
        int stateAfter;
    };
    const Case cases[] = {
        {0.4f, 0, 0.0f, 0},  {0.6f, 0, 5.0f, 1},  // the speed is left as it was
        {0.2f, 1, 0.0f, 0},  {0.8f, 1, STAND_DESIRED_SPEED, 1}, {3.0f, 1, -1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << " state " << c.stateBefore);
        Scene::Place(guard, point.x + c.off, point.y, kUp, ANM_STAND);
        guard.m_nPointSeekState = c.stateBefore;
        guard.m_fDesiredSpeed = 5.0f;
        guard.m_eCurrentDesire = D_GUARD;
        Start(guard.m_pDesireClock, 1.0f);
        NextTableCycle();
        guard.dGuard();
        EXPECT_EQ(guard.m_nPointSeekState, c.stateAfter);
        if (c.speedWanted < 0.0f) {
            EXPECT_FLOAT_EQ(guard.m_fDesiredSpeed, guard.m_fMaxSpeed);
            EXPECT_TRUE(guard.m_bDesireTurbo);
        } else {
            EXPECT_FLOAT_EQ(guard.m_fDesiredSpeed, c.speedWanted);
        }
    }
}

// ---------------------------------------------------------------------------
// Skating to a point and waiting.

// With the play fast and his point onside he arrives flat out; otherwise he
// brakes to stop on it.
TEST_F(DesireTest, SkatingArrivesFlatOutInFastPlayAndBrakesInSlow)
{
    struct Case {
        float puckSpeed;
        bool brakes;
    };
    const Case cases[] = {{10.0f, false}, {2.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puckSpeed);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 0.0f, -10.0f, kUp, ANM_SKATE);
        Move(p, 0.0f, 7.0f);
        p.m_vDesiredXY = bVector2(0.0f, -7.0f);  // 3 m ahead, in his own half
        LayPuck(5.0f, 10.0f, c.puckSpeed, 0.0f);
        NextTableCycle();
        p.dSkating();
        if (c.brakes) {
            EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, 0.0f);
            EXPECT_NEAR(p.m_fDeceleration, 49.0f / 6.0f, 0.05f);
        } else {
            EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);
        }
    }
}

// On his point and slow he waits, facing the puck; fast he bleeds speed.
TEST_F(DesireTest, OnHisPointHeWaitsFacingThePuck)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    Scene::Place(p, 0.0f, -10.0f, kUp, ANM_STAND);
    p.m_vDesiredXY = bVector2(0.5f, -10.0f);
    LayPuck(10.0f, -10.0f);
    NextTableCycle();
    p.dSkating();
    EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(p.m_aDesiredDirection, 0);  // the puck lies along +x

    Move(p, 5.0f, 0.0f);
    p.dWaiting();
    EXPECT_NEAR(p.Current().b.v4Velocity.x, 4.0f, 1e-4f);
}

// ---------------------------------------------------------------------------
// After the whistle.

// Skaters glide off at speeds spread by index; one still hit goes after his
// man for ten seconds.
TEST_F(DesireTest, AfterTheWhistleSpeedsSpreadAndAHitManGoesAfterHisMan)
{
    Scene& s = Ice(6);
    for (int i = 0; i < 6; ++i) {
        tSkater& p = *s.skaters[0][i];
        Scene::Place(p, -5.0f + 2.0f * static_cast<float>(i), 0.0f, kUp, ANM_STAND);
        p.InitiatePostWhistleSkate();
        EXPECT_EQ(p.m_eCurrentDesire & D_POSTWHISTLE_SKATE, D_POSTWHISTLE_SKATE);
        EXPECT_NE(p.m_pDesireClock->eStatus, CLOCK_ON);
        p.dPostWhistleSkate();
        EXPECT_NEAR(p.m_fDesiredSpeed, 2.0f + 0.4f * static_cast<float>(i), 1e-5f);
        // Away from the boards: a point ten metres on, the clock running a second.
        EXPECT_NEAR(std::hypot(p.m_vDesiredXY.x - At(p).x, p.m_vDesiredXY.y - At(p).y), 10.0f, 1e-3f);
        EXPECT_EQ(p.m_pDesireClock->eStatus, CLOCK_ON);
        EXPECT_EQ(p.m_eCurrentDesire & D_ATTACK_PLAYER, 0);
    }
    tSkater& hit = *s.skaters[0][0];
    Start(hit.m_pHitClock, 2.0f);
    hit.dPostWhistleSkate();
    EXPECT_NE(hit.m_eCurrentDesire & D_ATTACK_PLAYER, 0);
    EXPECT_FLOAT_EQ(hit.m_pDesireClock->end, 10.0f);
}

// The whistle clears every movement desire and leaves the glide.
TEST_F(DesireTest, TheWhistleLeavesOnlyTheGlide)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    p.m_eCurrentDesire = D_MOVEMENT_MASK | D_STAY_IN_RING;
    Start(p.m_pDesireClock, 5.0f);
    p.InitiatePostWhistleSkate();
    EXPECT_EQ(p.m_eCurrentDesire, D_POSTWHISTLE_SKATE | D_STAY_IN_RING);
    EXPECT_EQ(p.m_pDesireClock->eStatus, CLOCK_OFF);
}

// Within 1.5 m of the boards a glide aims 4.96 m off them, the normal
// turned by 45 degrees, every frame.
TEST_F(DesireTest, AGlideNearTheBoardsAimsOffThemAtFortyFiveDegrees)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    struct Case {
        float x, y;
        bool near;
    };
    // The side boards stand at x = +-11.658: just inside them, and well off.
    const Case cases[] = {{-10.9f, 0.0f, true}, {10.9f, 3.0f, true}, {-5.0f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Scene::Place(p, c.x, c.y, kUp, ANM_STAND);
        Start(p.m_pDesireClock, 1.0f);
        p.m_vDesiredXY = bVector2(c.x, c.y);
        p.m_eCurrentDesire = D_POSTWHISTLE_SKATE;
        p.dPostWhistleSkate();
        const float dx = p.m_vDesiredXY.x - c.x, dy = p.m_vDesiredXY.y - c.y;
        if (c.near) {
            EXPECT_NEAR(std::hypot(dx, dy), 5.0f * 0.7017f * std::sqrt(2.0f), 1e-3f);
            // Off the boards (into the rink) and along them by the same.
            EXPECT_NEAR(std::fabs(dx), std::fabs(dy), 1e-3f);
            EXPECT_GT(dx * (c.x < 0.0f ? 1.0f : -1.0f), 0.0f);
        } else {
            // Clock running, away from the boards: the point stays.
            EXPECT_FLOAT_EQ(dx, 0.0f);
            EXPECT_FLOAT_EQ(dy, 0.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// Faceoffs.

// The centre shoots off the draw in the attacking zones: always in the last
// displayed minute, else one draw in fifteen; elsewhere he draws. The draws
// come in order: the wait first, then the shot.
TEST_F(DesireTest, TheCentreShootsOffTheDrawInTheZonesHeAttacks)
{
    struct Case {
        int side;
        tFaceoffZone zone;
        int minutes;
        bool drawsFifteen;
    };
    const Case cases[] = {
        {0, FACEOFF_ZONE_4, 0, false}, {0, FACEOFF_ZONE_5, 0, false}, {1, FACEOFF_ZONE_2, 0, false},
        {1, FACEOFF_ZONE_3, 0, false}, {0, FACEOFF_ZONE_4, 5, true},  {1, FACEOFF_ZONE_3, 5, true},
        {0, FACEOFF_ZONE_2, 0, false}, {1, FACEOFF_ZONE_4, 0, false}, {0, FACEOFF_ZONE_1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " zone " << c.zone << " minutes " << c.minutes);
        Scene& s = Ice();
        tSkater& centre = *s.skaters[c.side][0];
        ASSERT_EQ(centre.m_ePosition, pCentre);
        ASSERT_NE(pReferee, nullptr);
        pReferee->m_eCurrentAction = A_DROP_PUCK;
        pTheGame->m_eFaceoffZone = c.zone;
        tGame::pGameClock->m_nDisplayMinutes = c.minutes;
        const bool shootingZone = c.side == 0 ? (c.zone == FACEOFF_ZONE_4 || c.zone == FACEOFF_ZONE_5)
                                              : (c.zone == FACEOFF_ZONE_2 || c.zone == FACEOFF_ZONE_3);
        // What the stream will give: the wait, then (maybe) the one in fifteen.
        const unsigned seed = g_unGameRandomSeed;
        const float wait = GameRandomDebug(0.2f, __FILE__, __LINE__);
        const bool one = GameRandomDebug(15, __FILE__, __LINE__) == 0;
        g_unGameRandomSeed = seed;
        centre.m_eCurrentAction = A_NONE;
        centre.m_eCurrentDesire = D_FACEOFF;
        centre.dFaceoff();
        const bool shoots = shootingZone && (c.minutes == 0 || one);
        EXPECT_EQ(centre.m_eCurrentAction, shoots ? A_FACEOFF_SHOOT : A_FACEOFF_DRAW);
        EXPECT_NEAR(centre.m_pActionClock->end, 1.0f + wait, 1e-6f);
        EXPECT_EQ(centre.m_eCurrentStateMachine, SM_FACEOFF);
        // The one-in-fifteen is drawn only when it decides anything.
        const unsigned after = g_unGameRandomSeed;
        g_unGameRandomSeed = seed;
        GameRandomDebug(0.2f, __FILE__, __LINE__);
        if (c.drawsFifteen)
            GameRandomDebug(15, __FILE__, __LINE__);
        EXPECT_EQ(after, g_unGameRandomSeed);
        pReferee->m_eCurrentAction = A_NONE;
    }
}

// Not the centre, or before the drop: only the faceoff machine.
TEST_F(DesireTest, OnlyTheCentreActsAtTheDrop)
{
    Scene& s = Ice();
    pReferee->m_eCurrentAction = A_DROP_PUCK;
    tSkater& wing = *s.skaters[0][1];
    ASSERT_NE(wing.m_ePosition, pCentre);
    const unsigned seed = g_unGameRandomSeed;
    wing.dFaceoff();
    EXPECT_EQ(wing.m_eCurrentAction, A_NONE);
    EXPECT_EQ(g_unGameRandomSeed, seed);
    pReferee->m_eCurrentAction = A_NONE;
    tSkater& centre = *s.skaters[0][0];
    centre.dFaceoff();
    EXPECT_EQ(centre.m_eCurrentAction, A_NONE);
    EXPECT_EQ(centre.m_eCurrentStateMachine, SM_FACEOFF);
}

// ---------------------------------------------------------------------------
// Goals.

// The celebration waits while its clock has not finished: even a stopped
// clock holds it. The disappointment waits only while its clock runs.
TEST_F(DesireTest, CelebrationsWaitOnTheirClocksThenHandOverToTheGlide)
{
    struct Case {
        int desire;
        eCLOCK_STATUS status;
        bool acts;
    };
    const Case cases[] = {
        {D_CELEBRATE_GOAL, CLOCK_ON, false},  {D_CELEBRATE_GOAL, CLOCK_OFF, false},
        {D_CELEBRATE_GOAL, CLOCK_DONE, true}, {D_DISAPPOINTMENT, CLOCK_ON, false},
        {D_DISAPPOINTMENT, CLOCK_OFF, true},  {D_DISAPPOINTMENT, CLOCK_DONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desire << " " << c.status);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        p.m_eCurrentDesire = c.desire;
        p.m_pDesireClock->Reset(0.0f, 1.0f, 1.0f);
        if (c.status == CLOCK_ON)
            p.m_pDesireClock->Start();
        p.m_pDesireClock->eStatus = c.status;
        p.m_fDesiredSpeed = 3.0f;
        const unsigned seed = g_unGameRandomSeed;
        const int pick = GameRandomDebug(c.desire == D_CELEBRATE_GOAL ? 3 : 2, __FILE__, __LINE__);
        g_unGameRandomSeed = seed;
        if (c.desire == D_CELEBRATE_GOAL)
            p.dCelebrateGoal();
        else
            p.dDisappointment();
        EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, 0.0f);
        if (!c.acts) {
            EXPECT_EQ(p.m_eCurrentAction, A_NONE);
            EXPECT_EQ(p.m_eCurrentDesire, c.desire);
            EXPECT_EQ(g_unGameRandomSeed, seed);
            continue;
        }
        EXPECT_EQ(p.m_eCurrentAction, c.desire == D_CELEBRATE_GOAL ? A_CELEBRATE_GOAL : A_DISAPPOINTMENT);
        EXPECT_EQ(p.m_eCurrentDesire, D_POSTWHISTLE_SKATE);
        EXPECT_EQ(p.m_eCurrentStateMachine, SM_NONE);
        const int want = c.desire == D_CELEBRATE_GOAL ? goalCelebrationAnims[pick] : disappointmentAnims[pick];
        EXPECT_EQ(p.pAnimations[0]->pAnimInfo, gAnimController.pAnimList[want]);
        if (c.desire == D_CELEBRATE_GOAL)
            p.m_pDesireClock->eStatus = CLOCK_OFF;
    }
}

// ---------------------------------------------------------------------------
// The carrier's first thought.

// In his own half facing up the ice within 45 degrees, a carrier whose side
// needs a change dumps the puck in.
TEST_F(DesireTest, ACarrierInHisOwnHalfDumpsForAChange)
{
    struct Case {
        float y;
        unsigned short facing;
        bool tired;
        bool dumps;
    };
    const Case cases[] = {
        {-10.0f, kUp, true, true},           {-10.0f, kUp + 0x1FFF, true, true},
        {-10.0f, kUp + 0x2000, true, false}, {-10.0f, kUp, false, false},
        {5.0f, kUp, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.facing << " " << c.tired);
        cDBGame db;
        cDBGame* saved = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->lineChangeHome = 0;
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 2.0f, c.y, c.facing, ANM_STAND);
        GivePuck(p);
        static_cast<tGoalie*>(s.goalies[0])->m_fFatigueMeter = c.tired ? 1.0f : 100.0f;
        p.m_vDesiredXY = bVector2(2.0f, c.y);
        NextTableCycle();
        const bool started = p.ShouldStartWithPuckAction();
        cDBGame::mDBGameInstance = saved;
        EXPECT_EQ(p.m_eCurrentAction == A_DUMP, c.dumps);
        if (c.dumps) {
            EXPECT_TRUE(started);
        }
    }
}

// A passing idea with nobody chosen sends the carrier up the ice.
TEST_F(DesireTest, APassingIdeaWithoutAReceiverAimsTheCarrierUpTheIce)
{
    for (tSmackAction idea : {actPASS, actLEADPASS, actONETIMERPASS, actONETIMERSHOT, actFAKESHOTPASS,
                              actFAKESHOTONETIMER, actSKATE}) {
        SCOPED_TRACE(idea);
        Scene& s = Ice();
        tSkater& p = *s.skaters[1][0];  // away attacks -y
        Scene::Place(p, 3.0f, -10.0f, kDown, ANM_STAND);
        GivePuck(p);
        p.m_pPassTarget = nullptr;
        p.m_eCurrentSmackAction = idea;
        p.m_vDesiredXY = bVector2(3.0f, -12.0f);
        Start(p.m_pShouldShootClock, 10.0f);
        Start(p.m_pShouldPassClock, 10.0f);
        NextTableCycle();
        p.ShouldStartWithPuckAction();
        const bool passing = idea != actSKATE;
        EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, passing ? 0.0f : 3.0f);
        EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, passing ? -19.831f : -12.0f);
    }
}

// ---------------------------------------------------------------------------
// The reaction tick and the ring.

TEST_F(DesireTest, ReactionsAreAskedOnAQuarterSecondTick)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    p.m_pReactionClock->Stop();
    int ticks = 0;
    // Two seconds of frames: the clock first, then the player's pre-think.
    for (int frame = 0; frame < 120; ++frame) {
        tClockManager::Update(nullptr, 0.0f, Scene::FRAME);
        p.PreThink();
        ticks += p.m_bCheckReactions ? 1 : 0;
    }
    EXPECT_GE(ticks, 7);
    EXPECT_LE(ticks, 9);
}

TEST_F(DesireTest, TheRingKeepsEverySkaterOnOneOfItsFourPosts)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    const float wantX[] = {2.0f, -2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f};
    const float wantY[] = {-2.0f, -2.0f, 2.0f, 2.0f, -2.0f, -2.0f, 2.0f, 2.0f, -2.0f};
    for (int index = 0; index <= 8; ++index) {
        SCOPED_TRACE(index);
        p.SetIndex(index);
        p.m_eCurrentDesire = D_NONE;
        p.InitiateStayInRing();
        EXPECT_EQ(p.m_eCurrentDesire, D_STAY_IN_RING);
        EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, wantX[index]);
        EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, wantY[index]);
    }
    p.SetIndex(0);
}

// ---------------------------------------------------------------------------
// The script's ideas.

// Each idea's desire bit, or none for ideas that act at once.
TEST_F(DesireTest, EachIdeaSetsItsDesire)
{
    struct Case {
        tSmackAction idea;
        int desire;
    };
    const Case cases[] = {
        {actATTACK, D_ATTACK_PLAYER},        {actCHECK, D_GET_PUCK},        {actGETINFRONTOFNET, D_GET_INFRONT_OF_NET},
        {actGUARD, D_GUARD},                 {actGUARDFAR, D_GUARD},        {actGUARDNET, D_GUARD},
        {actGUARDPOS, D_GUARD},              {actGUARDFARPOS, D_GUARD},     {actGUARDMULTI, D_GUARD},
        {actGUARDFARMULTI, D_GUARD},         {actGUARDPASS, D_BLOCKPASS},   {actSTAYINRING, D_STAY_IN_RING},
        {actCLEAROUT, D_NONE},               {actGOALIELOGIC, D_NONE},      {actBLOCK, D_NONE},
        {actDODGE, D_NONE},                  {actENDBLOCK, D_NONE},         {actGRAB, D_NONE},
        {actLIGHTPUNCH, D_NONE},             {actHEAVYPUNCH, D_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idea);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        p.m_eCurrentDesire = D_NONE;
        p.m_fDesiredSpeed = 4.0f;
        p.m_eCurrentSmackAction = c.idea;
        p.RespondToSmackAction();
        EXPECT_EQ(p.m_eCurrentDesire, c.desire);
        EXPECT_EQ(p.m_eCurrentAction, A_NONE);
        if (c.desire == D_NONE) {
            EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, 0.0f);
        }
    }
}

// The ideas that start something with the puck: shots, fakes, dumps.
TEST_F(DesireTest, ShotFakeAndDumpIdeasStartTheirActions)
{
    struct Case {
        tSmackAction idea;
        eAction action;
        int fakeKind;  // -1: not a fake
    };
    const Case cases[] = {
        {actFAKESHOT, A_SLAPSHOT, 1},       {actFAKESHOTPASS, A_SLAPSHOT, 2},
        {actFAKESHOTONETIMER, A_SLAPSHOT, 3}, {actDUMP, A_DUMP, -1},
        {actSTOP, A_NONE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idea);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 0.0f, 10.0f, kUp, ANM_STAND);
        GivePuck(p);
        NextTableCycle();
        p.m_eCurrentSmackAction = c.idea;
        p.RespondToSmackAction();
        EXPECT_EQ(p.m_eCurrentAction, c.action);
        if (c.fakeKind >= 0) {
            EXPECT_EQ(p.m_nActionTemp, c.fakeKind);
        }
    }
}

// A pass idea that cannot be played ends the side's play and he skates.
TEST_F(DesireTest, APassIdeaThatFindsNoPassEndsThePlayAndSkates)
{
    for (tSmackAction idea : {actPASS, actLEADPASS, actONETIMERPASS, actONETIMERSHOT}) {
        SCOPED_TRACE(idea);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 0.0f, 0.0f, kUp, ANM_STAND);
        // Nobody carries the puck: there is nothing to pass.
        p.m_vDesiredXY = bVector2(0.0f, 10.0f);
        tClock play(0.0f, 5.0f, 1.0f, nTS_INGAME, nullptr, false);
        play.Start();
        s.teams[0].m_pPlayClock = &play;
        p.m_eCurrentSmackAction = idea;
        NextTableCycle();
        p.RespondToSmackAction();
        s.teams[0].m_pPlayClock = nullptr;
        EXPECT_EQ(p.m_eCurrentAction, A_NONE);
        EXPECT_NE(play.eStatus, CLOCK_ON);
        EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);  // skating to his point
    }
}

// Asked with nothing to do, a computer skater gets an idea from the brain
// and follows it in the same frame.
TEST_F(DesireTest, WithNothingToDoHeAsksTheBrainAndSkatesToHisPoint)
{
    Scene& s = Ice();
    s.ComputerPlay();
    tSkater& p = *s.skaters[0][0];
    Scene::Place(p, 0.0f, -10.0f, kUp, ANM_STAND);
    p.m_vDesiredXY = bVector2(0.0f, -3.0f);
    tGame::pGameClock->Start();
    NextTableCycle();
    p.m_eCurrentDesire = D_NONE;
    p.Think();
    EXPECT_EQ(p.m_eCurrentSmackAction, actSKATE);
    EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, p.m_fMaxSpeed);
    tGame::pGameClock->Stop();
}

// ---------------------------------------------------------------------------
// Screening the goalie and going after a man.

// The screen spot is 3 m from the post-side point towards the puck, by hand.
TEST_F(DesireTest, TheScreenStandsThreeMetresOutTowardsThePuck)
{
    struct Case {
        int side;
        uint8_t hand;
        float puckX, puckY;  // in the side's frame: y up the ice
    };
    const Case cases[] = {{0, 0, 0.0f, 10.0f}, {0, 1, 5.0f, 15.0f}, {1, 0, -3.0f, 12.0f}, {1, 1, 0.0f, 8.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " hand " << int(c.hand));
        Scene& s = Ice();
        tSkater& p = *s.skaters[c.side][0];
        const float d = c.side == 0 ? 1.0f : -1.0f;
        p.bHandedness = c.hand;
        Scene::Place(p, 0.0f, 5.0f * d, c.side == 0 ? kUp : kDown, ANM_STAND);
        LayPuck(c.puckX, c.puckY * d);
        Start(p.m_pDesireClock, 1.0f);
        p.m_eCurrentDesire = D_GET_INFRONT_OF_NET;
        NextTableCycle();
        p.dGetInfrontOfNet();
        const float qx = d * (c.hand ? 0.879f : -0.879f), qy = 23.831f * d;
        const float len = std::hypot(c.puckX - qx, c.puckY * d - qy);
        EXPECT_NEAR(p.m_vDesiredXY.x, qx + 3.0f * (c.puckX - qx) / len, 1e-3f);
        EXPECT_NEAR(p.m_vDesiredXY.y, qy + 3.0f * (c.puckY * d - qy) / len, 1e-3f);
        p.bHandedness = 0;
    }
}

// Behind the net he only holds; a stopped clock clears the desire, which
// still runs this frame.
TEST_F(DesireTest, ThePuckBehindTheNetHoldsTheScreen)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    Scene::Place(p, 0.0f, 18.0f, kUp, ANM_STAND);
    p.m_vDesiredXY = bVector2(4.0f, 4.0f);
    LayPuck(1.0f, 24.5f);
    p.m_pDesireClock->Stop();
    p.m_eCurrentDesire = D_GET_INFRONT_OF_NET;
    p.m_fDesiredSpeed = 5.0f;
    NextTableCycle();
    p.dGetInfrontOfNet();
    EXPECT_EQ(p.m_eCurrentDesire & D_GET_INFRONT_OF_NET, 0);
    EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, 4.0f);  // no new spot
}

// Going after a man: at him, led by half a second when far; gone or down,
// the desire ends.
TEST_F(DesireTest, AnAttackerLeadsHisManAndGivesUpWhenHeIsGone)
{
    Scene& s = Ice();
    tSkater& p = *s.skaters[0][0];
    tSkater& man = *s.skaters[1][0];
    Scene::Place(p, 0.0f, -10.0f, kUp, ANM_STAND);
    Scene::Place(man, 0.0f, 0.0f, kDown, ANM_SKATE);
    Move(man, 2.0f, 0.0f);
    p.m_pAttackTarget = &man;
    Start(p.m_pDesireClock, 1.0f);
    p.m_eCurrentDesire = D_ATTACK_PLAYER;
    NextTableCycle();
    p.dAttackPlayer();
    EXPECT_NEAR(p.m_vDesiredXY.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.m_vDesiredXY.y, 0.0f, 1e-3f);
    EXPECT_TRUE(p.m_bDesireTurbo);
    EXPECT_EQ(p.m_bDisableBackwards, 1);

    p.m_pAttackTarget = nullptr;
    p.dAttackPlayer();
    EXPECT_EQ(p.m_eCurrentDesire & D_ATTACK_PLAYER, 0);
}

}  // namespace

namespace {

// Calling for the puck: the computer carrier of his side passes to him; a
// lead pass only to a man ahead of the carrier.
TEST_F(DesireTest, CallingForThePuckHasTheCarrierPassToHim)
{
    struct Case {
        tSmackAction idea;
        float callerY;
        bool passes;
    };
    const Case cases[] = {{actCALLFORPASS, 5.0f, true},      {actCALLFORPASS, -5.0f, true},
                          {actCALLFORLEADPASS, 5.0f, true},  {actCALLFORLEADPASS, -5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.idea << " at " << c.callerY);
        Scene& s = Ice();
        tSkater& carrier = *s.skaters[0][0];
        tSkater& caller = *s.skaters[0][1];
        Scene::Place(carrier, 0.0f, -3.0f, kUp, ANM_STAND);
        Scene::Place(caller, 4.0f, -3.0f + c.callerY, kUp, ANM_STAND);
        GivePuck(carrier);
        Start(s.puck->m_pPossessionClock, 100.0f, 10.0f);
        NextTableCycle();
        caller.m_eCurrentSmackAction = c.idea;
        caller.RespondToSmackAction();
        EXPECT_EQ(carrier.m_eCurrentAction == A_PASSING, c.passes);
        if (c.passes) {
            EXPECT_EQ(carrier.m_pPassTarget, &caller);
        }
        EXPECT_EQ(caller.m_eCurrentAction, A_NONE);
    }
}

// The shooting idea: round the post from behind the net, else the shot the
// wrist-or-slap decision picks.
TEST_F(DesireTest, TheShootingIdeaPicksTheShot)
{
    struct Case {
        float x, y;
        bool behind;
    };
    const Case cases[] = {{0.0f, 19.0f, false}, {0.0f, 0.0f, false}, {1.2f, 24.8f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, c.x, c.y, c.behind ? 0x0000 : kUp, ANM_STAND);
        GivePuck(p);
        NextTableCycle();
        unsigned short face = 0;
        int hand = 1;
        const bool wraps = p.ShouldWrapAround(face, hand) != nullptr;
        EXPECT_EQ(wraps, c.behind);
        const bool wrist = p.ShouldWristShot();
        p.m_eCurrentSmackAction = actSHOOT;
        p.RespondToSmackAction();
        EXPECT_EQ(p.m_eCurrentAction, wraps ? A_WRAPAROUND : wrist ? A_WRISTSHOT : A_SLAPSHOT);
    }
}

// Skating, getting open and waiting act at once, with no desire left.
TEST_F(DesireTest, SkatingAndWaitingIdeasActAtOnce)
{
    struct Case {
        tSmackAction idea;
        bool moves;
    };
    const Case cases[] = {{actSKATE, true}, {actGETOPEN, true}, {actWAIT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idea);
        Scene& s = Ice();
        tSkater& p = *s.skaters[0][0];
        Scene::Place(p, 0.0f, -10.0f, kUp, ANM_STAND);
        p.m_vDesiredXY = bVector2(-6.0f, -10.0f);
        p.m_fDesiredSpeed = 3.0f;
        p.m_eCurrentDesire = D_NONE;
        NextTableCycle();
        p.m_eCurrentSmackAction = c.idea;
        p.RespondToSmackAction();
        EXPECT_EQ(p.m_eCurrentDesire, D_NONE);
        EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, c.moves ? p.m_fMaxSpeed : 0.0f);
    }
}

}  // namespace

namespace {

// A player on the bench now and then (one frame in a thousand) watches one
// of the six skaters first on the ice for a second and a half: the draw of
// the moment first, then of the man; otherwise he follows the puck.
TEST_F(DesireTest, ABenchPlayerNowAndThenWatchesAManOnTheIce)
{
    Scene& s = Ice(3);
    tSkater& bench = *s.skaters[0][2];
    // A seed whose first draw out of 1000 is 0, and one whose is not.
    unsigned watching = 0, following = 0;
    for (unsigned seed = 1; watching == 0 || following == 0; ++seed) {
        g_unGameRandomSeed = seed;
        unsigned& found = GameRandomDebug(1000, __FILE__, __LINE__) == 0 ? watching : following;
        if (found == 0)
            found = seed;
    }
    g_unGameRandomSeed = watching;
    GameRandomDebug(1000, __FILE__, __LINE__);
    const int pick = GameRandomDebug(6, __FILE__, __LINE__);
    const unsigned afterWatching = g_unGameRandomSeed;

    g_unGameRandomSeed = watching;
    bench.m_pDesireClock->Stop();
    bench.m_pAttackTarget = nullptr;
    bench.dBenchGuy();
    EXPECT_EQ(g_unGameRandomSeed, afterWatching);
    EXPECT_EQ(bench.m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(bench.m_pDesireClock->end, 1.5f);
    tPlayer* want = (pick < 3 ? s.teams[1] : s.teams[0]).m_aNowPlaying[pick % 3];
    EXPECT_EQ(bench.m_pAttackTarget, want);

    g_unGameRandomSeed = following;
    bench.m_pDesireClock->Stop();
    bench.m_pAttackTarget = nullptr;
    bench.dBenchGuy();
    EXPECT_NE(bench.m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_EQ(bench.m_pAttackTarget, nullptr);
}

}  // namespace
