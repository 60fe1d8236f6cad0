// Poke checks and slashes: which table and row a poke takes, where a slash
// swings, the puck-contact resolution of a skater's poke (once, only for the
// puck sphere, against whom), the goalie's poke start and his diving poke,
// the test disc's rows for all of them, and a poke through the physics that
// knocks the puck off a carrier.
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bStrings.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kUp = 0x4000;
constexpr unsigned short kDown = 0xC000;

// ---------------------------------------------------------------------------
// Rows and directions.

TEST(PokeRowTest, TheCentreRowReachesExactlyToTheHalfWidth)
{
    struct Case {
        int rel;
        bool leftHanded, goalie;
        int row;
    };
    const Case cases[] = {
        {0, false, false, 0},      {8192, false, false, 0},  {8193, false, false, 2},
        {-8192, false, false, 0},  {-8193, false, false, 1}, {8193, true, false, 1},
        {-8193, true, false, 2},   {4096, false, true, 0},   {4097, false, true, 2},
        {-4097, false, true, 1},   {-4097, true, true, 2},   {20000, false, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PokeRow(c.rel, c.leftHanded, c.goalie), c.row)
            << c.rel << " left " << c.leftHanded << " goalie " << c.goalie;
}

TEST(SlashDirectionTest, ThirtyDegreesEitherWayIsTheCentre)
{
    struct Case {
        int rel, direction;
    };
    const Case cases[] = {{0, 0}, {5461, 0}, {-5461, 0}, {5462, 1}, {-5462, 2}, {20000, 1}, {-20000, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(SlashDirection(c.rel), c.direction) << c.rel;
}

class PokeTest : public SceneFixture {
protected:
    Scene& Ice() { return Parked(); }
    void clearEvents()
    {
        heard.clear();
        posted.clear();
    }
    // The row's own animation on the disc, not the default it falls back to.
    static DadiAnimSkeletonQ* OwnAnimation(int row)
    {
        const tAnimInfo* info = gAnimController.pAnimList[row];
        if (info == nullptr || info->pAASQ == nullptr || info->pAASQ->ID != bStringHash(AnimRowAnimName(row)))
            return nullptr;
        return info->pAASQ;
    }
    static bool Plays(tPlayer& p, int anim) { return p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[anim]; }
    // The contact the physics hands over when a sphere of the player meets
    // the puck: the puck sphere follows the body and stick spheres.
    static tCollisionContact Touch(tPlayer& p, bool puckSphere)
    {
        tCollisionContact c;
        c.o1 = &p;
        c.o2 = pPuck;
        c.nFeatureIndex1 = static_cast<unsigned>(p.nNumBodyCollisionSpheres + p.nNumStickCollisionSpheres) -
                           (puckSphere ? 0u : 1u);
        return c;
    }
};

// The slash swings at the man: its animation by direction and hand.
TEST_F(PokeTest, TheSlashSwingsByDirectionAndHand)
{
    struct Case {
        float targetX, targetY;  // the slasher stands at the origin facing +y
        uint8_t hand;
        int anim;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 1, ANM_SLASH_CENTRE},  {0.0f, 2.0f, 0, ANM_SLASH_CENTRE},
        {2.0f, 1.0f, 1, ANM_SLASH_LEFT},    {2.0f, 1.0f, 0, ANM_SLASH_RIGHT},   // clockwise: to his right
        {-2.0f, 1.0f, 1, ANM_SLASH_RIGHT},  {-2.0f, 1.0f, 0, ANM_SLASH_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetX << " hand " << int(c.hand));
        Scene& s = Ice();
        tSkater& slasher = *s.skaters[0][0];
        tSkater& target = *s.skaters[1][0];
        Scene::Place(slasher, 0.0f, 0.0f, kUp, ANM_STAND);
        Scene::Place(target, c.targetX, c.targetY, kDown, ANM_STAND);
        slasher.bHandedness = c.hand;
        NextTableCycle();
        slasher.InitiateSlash(&target, false);
        EXPECT_EQ(slasher.m_eCurrentAction, A_SLASHING);
        EXPECT_EQ(slasher.m_eCurrentStateMachine, SM_SLASHING);
        EXPECT_EQ(slasher.m_nActionSubState, c.anim);
        EXPECT_TRUE(Plays(slasher, c.anim));
        EXPECT_EQ(slasher.m_pActionOpponent, &target);
        EXPECT_EQ(target.m_pActionOpponent, &slasher);
        EXPECT_EQ(slasher.m_aDesiredBodyDirection, bATan(c.targetX, c.targetY));
        slasher.bHandedness = 0;
    }
}

// A slash's stick hurts only from frame 1 to frame 8 of the swing.
TEST_F(PokeTest, TheSlashingStickHitsOnlyThroughTheSwing)
{
    Scene& s = Ice();
    tSkater& slasher = *s.skaters[0][0];
    tSkater& target = *s.skaters[1][0];
    Scene::Place(slasher, 0.0f, 0.0f, kUp, ANM_STAND);
    Scene::Place(target, 5.0f, 5.0f, kDown, ANM_STAND);
    NextTableCycle();
    slasher.InitiateSlash(&target, false);
    DadiAnimSkeletonQ* a = slasher.pAnimations[0]->pAASQActive;
    ASSERT_NE(a, nullptr);
    struct Case {
        float frame;
        bool hits;
    };
    const Case cases[] = {{0.5f, false}, {1.0f, true}, {4.0f, true}, {8.0f, true}, {8.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        slasher.pAnimations[0]->fTvalue = c.frame / a->Interval.end;
        slasher.bDetectBipedStickCollisions = c.hits ? 0 : 1;
        slasher.aSlash();
        EXPECT_EQ(slasher.bDetectBipedStickCollisions, c.hits ? 1 : 0);
    }
}

// Which table a skater's poke takes.
TEST_F(PokeTest, TheSkatersPokeTable)
{
    Scene& s = Ice();
    tSkater& poker = *s.skaters[0][0];
    tSkater& carrier = *s.skaters[1][0];
    Scene::Place(poker, 0.0f, 0.0f, kUp, ANM_STAND);

    // A loose puck: the reach.
    LayPuck(0.0f, 1.5f);
    NextTableCycle();
    EXPECT_EQ(poker.ChoosePokeCheckAnim(), ReachForPuck);

    // A carrier with his back to him, 3 m ahead: the dive.
    Scene::Place(carrier, 0.0f, 3.0f, kUp, ANM_STAND);
    GivePuck(carrier);
    NextTableCycle();
    poker.m_nActionSubState = 0;
    EXPECT_EQ(poker.ChoosePokeCheckAnim(), DivingPokeChecks);
    EXPECT_EQ(poker.m_nActionSubState, 1);

    struct Case {
        float y;
        unsigned short carrierFacing;
        bool backwards;
        const tPokeGlue* table;
    };
    const Case cases[] = {
        {3.0f, kDown, false, ForwardPokeChecks},  // facing him
        {1.5f, kUp, false, ForwardPokeChecks},    // too close for a dive
        {4.5f, kUp, false, ForwardPokeChecks},    // too far
        {3.0f, kDown, true, BackwardPokeChecks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.carrierFacing << " " << c.backwards);
        Scene::Place(carrier, 0.0f, c.y, c.carrierFacing, ANM_STAND);
        GivePuck(carrier);
        poker.m_bBackwards = c.backwards ? 1 : 0;
        poker.m_nActionSubState = 0;
        NextTableCycle();
        EXPECT_EQ(poker.ChoosePokeCheckAnim(), c.table);
        EXPECT_EQ(poker.m_nActionSubState, 0);
    }
    poker.m_bBackwards = 0;
}

// The poke starts its action, arms the resolution and turns to the puck.
TEST_F(PokeTest, APokeStartsAimedAtWhereThePuckWillBe)
{
    struct Case {
        float puckX;
        int anim;
    };
    // Loose puck ahead, to his right, to his left: the reach rows.
    const Case cases[] = {
        {0.0f, ANM_REACH_FOR_PUCK_1200}, {3.0f, ANM_REACH_FOR_PUCK_0300}, {-3.0f, ANM_REACH_FOR_PUCK_0900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puckX);
        Scene& s = Ice();
        tSkater& poker = *s.skaters[0][0];
        Scene::Place(poker, 0.0f, 0.0f, kUp, ANM_STAND);
        LayPuck(c.puckX, 1.5f);
        NextTableCycle();
        clearEvents();
        poker.InitiatePokeCheck(false);
        EXPECT_EQ(poker.m_eCurrentAction, A_POKING);
        EXPECT_EQ(poker.m_eCurrentStateMachine, SM_POKING);
        EXPECT_EQ(poker.m_nActionTemp, 0);
        EXPECT_TRUE(Plays(poker, c.anim));
        EXPECT_TRUE(poker.fpBipedPuckResolveCallback == &tPlayer::BipedPuckPokeCheckResolveCallback);
        EXPECT_TRUE(poker.fpAnimCleanupCallback == &tPerson::AfterStickCheck);
        s.Frame();
        EXPECT_EQ(Heard(ET_STICK_CHECK_INITIATED), 1);
    }
}

// The resolution: only the puck sphere counts, and only once.
TEST_F(PokeTest, OnlyThePuckSphereResolvesAndOnlyOnce)
{
    Scene& s = Ice();
    tSkater& poker = *s.skaters[0][0];
    tSkater& carrier = *s.skaters[1][0];
    Scene::Place(poker, 0.0f, 0.0f, kUp, ANM_STAND);
    Scene::Place(carrier, 0.0f, 1.5f, kDown, ANM_STAND);
    GivePuck(carrier);
    NextTableCycle();
    poker.InitiatePokeCheck(false);
    float scale = 1.0f;
    tCollisionContact body = Touch(poker, false);
    EXPECT_FALSE(poker.BipedPuckPokeCheckResolveCallback(&body, scale));
    EXPECT_EQ(s.puck->pOwner, &carrier);
    EXPECT_TRUE(poker.fpBipedPuckResolveCallback != nullptr);  // still armed

    tCollisionContact puckSphere = Touch(poker, true);
    EXPECT_FALSE(poker.BipedPuckPokeCheckResolveCallback(&puckSphere, scale));
    EXPECT_EQ(s.puck->pOwner, nullptr);
    EXPECT_EQ(poker.m_nActionTemp, 1);
    EXPECT_TRUE(poker.fpBipedPuckResolveCallback == nullptr);
    EXPECT_EQ(poker.bCanCollideWithPuckJointSphere, 0);
    EXPECT_FLOAT_EQ(scale, 1.0f);

    // A second touch finds the poke spent.
    GivePuck(carrier);
    EXPECT_FALSE(poker.BipedPuckPokeCheckResolveCallback(&puckSphere, scale));
    EXPECT_EQ(s.puck->pOwner, &carrier);
    s.Frame();
    EXPECT_EQ(Heard(ET_STICK_CHECK_SUCCEEDED), 1);
    const Posted* e = Last(ET_STICK_CHECK_SUCCEEDED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->subType, 3);
    EXPECT_EQ(e->team, 0);
    EXPECT_EQ(e->players[0], carrier.nRosterNumber + 256);
    EXPECT_EQ(e->players[1], poker.nRosterNumber);
    EXPECT_EQ(e->bytes[0], 8);
    EXPECT_EQ(e->bytes[1], 8);
}

// Against whom the poke acts.
TEST_F(PokeTest, ThePokeActsOnAnOpposingCarrierAndCutsAPass)
{
    struct Case {
        const char* what;
        bool mate, shielding, diving, passing;
        bool knockedOff, stumbles, cut;
    };
    const Case cases[] = {
        {"opposing carrier", false, false, false, false, true, false, false},
        {"own man", true, false, false, false, false, false, false},
        {"opposing carrier, diving", false, false, true, false, true, false, false},
        {"shielded", false, true, false, false, false, true, false},
        // A dive goes on past the shield, but a shielded puck cannot be poked.
        {"shielded, diving", false, true, true, false, false, false, false},
        {"a pass going by", false, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tSkater& poker = *s.skaters[0][0];
        tSkater& carrier = c.mate ? *s.skaters[0][1] : *s.skaters[1][0];
        Scene::Place(poker, 0.0f, 0.0f, kUp, ANM_STAND);
        Scene::Place(carrier, 0.0f, 1.5f, kDown, ANM_STAND);
        if (c.passing) {
            // Going by him fast, on its way to a man up the ice.
            Scene::Place(*s.skaters[1][1], 0.0f, 10.0f, kDown, ANM_STAND);
            LayPuck(0.0f, 1.0f);
            s.puck->Current().v4Velocity = bVector4(0.0f, 15.0f, 0.0f, 0.0f);
            s.puck->m_eReleaseType = RT_PASS;
            s.puck->m_nCollidedSinceRelease = 0;
            s.puck->m_pPassTarget = s.skaters[1][1];
            s.puck->m_pPassClock->Reset(0.0f, 2.0f, 1.0f);
            s.puck->m_pPassClock->Start();
            s.puck->m_pTeamInControl = &s.teams[1];
        } else {
            GivePuck(carrier);
        }
        if (c.shielding) {
            carrier.m_eCurrentAction = A_GUARD_PUCK;
            carrier.m_nActionTemp = 1;
        }
        NextTableCycle();
        poker.InitiatePokeCheck(false);
        poker.m_nActionSubState = c.diving ? 1 : 0;
        float scale = 1.0f;
        tCollisionContact touch = Touch(poker, true);
        const bool taken = poker.BipedPuckPokeCheckResolveCallback(&touch, scale);
        EXPECT_EQ(taken, c.stumbles);
        if (!c.passing) {
            EXPECT_EQ(s.puck->pOwner == nullptr, c.knockedOff);
        }
        EXPECT_EQ(poker.m_eCurrentAction, c.stumbles ? A_FALLDOWN : A_POKING);
        if (c.stumbles) {
            EXPECT_EQ(poker.m_eCurrentStateMachine, SM_FALLDOWN);
            EXPECT_EQ(carrier.m_nActionTemp, 0);  // his window is spent
        }
        // A dive that takes the puck takes the man down with it.
        EXPECT_EQ(carrier.m_eCurrentAction == A_FALLDOWN, c.diving && c.knockedOff);
        if (c.cut) {
            EXPECT_EQ(s.puck->m_pPassTarget, nullptr);
            EXPECT_EQ(s.puck->m_pTeamInControl, nullptr);
            EXPECT_NE(s.puck->m_pPassClock->eStatus, CLOCK_ON);
            EXPECT_EQ(poker.m_pDisablePickup->eStatus, CLOCK_ON);
        }
        s.Frame();
        EXPECT_EQ(Heard(ET_STICK_CHECK_SUCCEEDED), c.knockedOff ? 1 : 0);
        EXPECT_EQ(Heard(ET_GUARD_PUCK_SUCCEEDED), c.shielding ? 1 : 0);
        carrier.m_eCurrentAction = A_NONE;
    }
}

// ---------------------------------------------------------------------------
// The goalie's poke.

// His poke starts at frame 1 of its animation; the diving poke his decision
// asked for is played when the puck lies beyond his standing reach.
TEST_F(PokeTest, TheGoaliesPokeStartsAtFrameOneAndDivesWhenAskedFar)
{
    struct Case {
        int checkKind;
        float puckOut;  // metres out in front of him
        bool dives;
    };
    const Case cases[] = {{4, 2.5f, true}, {4, 1.5f, false}, {3, 2.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checkKind << " " << c.puckOut);
        Scene& s = Ice();
        tGoalie& g = *s.goalies[0];
        LayPuck(0.0f, -22.5f + c.puckOut);
        g.m_nActionTemp = c.checkKind;
        NextTableCycle();
        g.InitiatePokeCheck(false);
        EXPECT_EQ(g.m_eCurrentAction, A_POKING);
        EXPECT_EQ(g.m_nActionTemp, 0);
        EXPECT_EQ(g.m_nActionSubState, c.dives ? 1 : 0);
        if (c.dives) {
            EXPECT_TRUE(Plays(g, ANM_RDYBUT_GPOKE_DIVE_FORWARDS));
        }
        DadiAnimSkeletonQ* a = g.pAnimations[0]->pAASQActive;
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(g.pAnimations[0]->fTvalue * a->Interval.end, 1.0f, 1e-4f);
    }
}

// In the corner the goalie pokes from the post; otherwise the stream picks
// the stab or the sweep.
TEST_F(PokeTest, TheGoaliesPokeTable)
{
    Scene& s = Ice();
    tGoalie& g = *s.goalies[0];
    g.NewStateMachine(SM_GUARD_CORNER, 0);
    EXPECT_EQ(g.ChoosePokeCheckAnim(), GlovePostPokeChecks);
    g.m_eCurrentStateMachine = SM_GUARD_CORNER;
    g.m_nStateVariable = 3;
    EXPECT_EQ(g.ChoosePokeCheckAnim(), GlovePostPokeChecks);
    g.m_nStateVariable = 1;
    EXPECT_EQ(g.ChoosePokeCheckAnim(), BlockerPostPokeChecks);
    g.m_eCurrentStateMachine = SM_NONE;
    g.m_nActionTemp = 0;
    for (int n = 0; n < 6; ++n) {
        const unsigned seed = g_unGameRandomSeed;
        const bool even = GameRandomDebug(100, __FILE__, __LINE__) % 2 == 0;
        g_unGameRandomSeed = seed;
        EXPECT_EQ(g.ChoosePokeCheckAnim(), even ? RdyPokeChecks : RdySweepPokeChecks);
    }
}

// ---------------------------------------------------------------------------
// The test disc and the physics.

// Every row of the stick-check and celebration tables is on the disc, long
// enough that its contact frame comes before the link frames.
TEST_F(PokeTest, EveryStickCheckRowIsOnTheDiscAndReachesItsContactFrame)
{
    for (const tPokeGlue* table : {ForwardPokeChecks, BackwardPokeChecks, DivingPokeChecks, ReachForPuck,
                                   RdyPokeChecks, RdySweepPokeChecks, RdyDivePokeChecks, BlockerPostPokeChecks,
                                   GlovePostPokeChecks}) {
        for (int row = 0; row < NUM_POKE_ROWS; ++row) {
            SCOPED_TRACE(AnimIndexName(table[row].anim));
            DadiAnimSkeletonQ* a = OwnAnimation(table[row].anim);
            ASSERT_NE(a, nullptr);
            // The contact frame, then the link frames.
            EXPECT_GT(a->Interval.end, table[row].frame + 4.0f);
        }
    }
    for (int anim : slashinganims) {
        DadiAnimSkeletonQ* a = OwnAnimation(anim);
        ASSERT_NE(a, nullptr) << AnimIndexName(anim);
        EXPECT_GT(a->Interval.end, 8.0f + 4.0f) << AnimIndexName(anim);
    }
    for (int anim : {ANM_POKE_STUMBLE_FORMARD, ANM_POKE_STUMBLE_BACKWARD, ANM_GOAL_CELEB_3, ANM_GOAL_CELEB_4,
                     ANM_GOAL_CELEB_5, ANM_DISAPPOINTMENT_1})
        EXPECT_NE(OwnAnimation(anim), nullptr) << AnimIndexName(anim);
}

// A computer skater pokes a standing carrier in front of him through the
// real physics: the stick's puck sphere meets the puck once, the puck comes
// off and the check is credited once.
TEST_F(PokeTest, APokeThroughThePhysicsKnocksThePuckOffOnce)
{
    Scene& s = Ice();
    tSkater& poker = *s.skaters[0][0];
    tSkater& carrier = *s.skaters[1][0];
    // The carrier skates across him, the puck on his blade 1.7 m straight
    // ahead of the poker.
    Scene::Place(carrier, 0.0f, 2.5f, 0x0000, ANM_STAND);
    s.Frame();
    const bVector3 blade = carrier.GetStickBladeInWorldSpace();
    LayPuck(blade.x, blade.y);
    ASSERT_TRUE(carrier.PickupPuck(s.puck, false));
    Scene::Place(poker, blade.x, blade.y - 1.7f, kUp, ANM_STAND);
    s.Frame();
    clearEvents();
    NextTableCycle();
    poker.InitiatePokeCheck(false);
    for (int frame = 0; frame < 40 && poker.m_eCurrentAction == A_POKING; ++frame)
        s.Frame();
    EXPECT_EQ(carrier.pMyPuck, nullptr);
    EXPECT_EQ(Heard(ET_STICK_CHECK_SUCCEEDED), 1);
    EXPECT_EQ(Heard(ET_STICK_CHECK_FAILED), 0);
}

}  // namespace

namespace {

// The goalie's poke reaches a loose puck only within half a metre of his
// stick in the plane, and sends it away.
TEST_F(PokeTest, TheGoaliesPokeReachesALoosePuckWithinHalfAMetre)
{
    struct Case {
        float off;
        bool reaches;
    };
    const Case cases[] = {{0.3f, true}, {0.49f, true}, {0.51f, false}, {0.8f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        Scene& s = Ice();
        tGoalie& g = *s.goalies[0];
        LayPuck(0.0f, -20.0f);
        NextTableCycle();
        g.InitiatePokeCheck(false);
        // Out beyond the blade along the stick, so the blade is the nearest.
        const bVector3 blade = g.GetStickBladeInWorldSpace();
        const bVector3 hand = g.GetJointCentre(eBJI_R_Hand);
        const float dx = blade.x - hand.x, dy = blade.y - hand.y, len = std::hypot(dx, dy);
        LayPuck(blade.x + c.off * dx / len, blade.y + c.off * dy / len);
        NextTableCycle();
        g.aPokeCheck();
        EXPECT_EQ(g.m_nActionTemp == 1, c.reaches);
        const bVector4& v = s.puck->Current().v4Velocity;
        if (c.reaches) {
            EXPECT_NEAR(std::hypot(v.x, v.y), 8.0f, 1e-3f);
            EXPECT_EQ(g.m_pDisablePickup->eStatus, CLOCK_ON);
        } else {
            EXPECT_FLOAT_EQ(std::hypot(v.x, v.y), 0.0f);
        }
        EXPECT_EQ(s.puck->pOwner, nullptr);
    }
}

// Against a carrier the knock-away is tried first; a carrier who cannot be
// poked then keeps the puck and is not tripped either.
TEST_F(PokeTest, TheGoaliesPokeKnocksAwayFirstAndNeverTripsAnUnpokeableCarrier)
{
    struct Case {
        const char* what;
        bool shielding;
        bool knocked;
    };
    const Case cases[] = {{"pokeable", false, true}, {"shielding the puck", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tGoalie& g = *s.goalies[0];
        tSkater& carrier = *s.skaters[1][0];
        NextTableCycle();
        g.InitiatePokeCheck(false);
        const bVector3 blade = g.GetStickBladeInWorldSpace();
        // He stands on the goalie's blade, the puck under it.
        Scene::Place(carrier, blade.x, blade.y + 0.3f, kDown, ANM_STAND);
        LayPuck(blade.x, blade.y);
        s.puck->pOwner = &carrier;
        carrier.pMyPuck = s.puck;
        if (c.shielding) {
            carrier.m_eCurrentAction = A_GUARD_PUCK;
            carrier.pAnimations[0]->fTvalue = 0.9f;  // past the goalie's window
        }
        NextTableCycle();
        g.aPokeCheck();
        EXPECT_EQ(s.puck->pOwner == nullptr, c.knocked);
        EXPECT_EQ(g.m_nActionTemp == 1, c.knocked);
        EXPECT_NE(carrier.m_eCurrentAction, A_FALLDOWN);
        s.Frame();
        EXPECT_EQ(Heard(ET_STICK_CHECK_SUCCEEDED), c.knocked ? 1 : 0);
        carrier.m_eCurrentAction = A_NONE;
    }
}

// Through the frames: a goalie's poke at a loose puck in front of him clears
// it out of his crease.
TEST_F(PokeTest, AGoaliesPokeClearsALoosePuckThroughTheFrames)
{
    Scene& s = Ice();
    tGoalie& g = *s.goalies[0];
    s.Frame();
    const bVector3 blade = g.GetStickBladeInWorldSpace();
    LayPuck(blade.x, blade.y + 0.3f);
    NextTableCycle();
    g.InitiatePokeCheck(false);
    for (int frame = 0; frame < 30 && g.m_nActionTemp != 1; ++frame)
        s.Frame();
    ASSERT_EQ(g.m_nActionTemp, 1);
    s.Run(20);
    const bVector4& at = s.puck->Current().v4Position;
    EXPECT_GT(std::hypot(at.x - blade.x, at.y - blade.y), 2.0f);
    EXPECT_FALSE(g.HasPuck());
}

}  // namespace

namespace {

// Through the frames: a slash at a man within reach of the stick catches
// him in the swing and puts him down. The physics does not yet test sticks
// against bodies, so the stick meeting him is reported as the physics
// reports a contact, while the swing can hurt.
TEST_F(PokeTest, ASlashThroughTheFramesTripsTheMan)
{
    Scene& s = Ice();
    tSkater& slasher = *s.skaters[0][0];
    tSkater& target = *s.skaters[1][0];
    Scene::Place(slasher, 0.0f, 0.0f, kUp, ANM_STAND);
    Scene::Place(target, 0.3f, 1.3f, kDown, ANM_STAND);
    s.Frame();
    NextTableCycle();
    slasher.InitiateSlash(&target, false);
    bool down = false, reported = false;
    for (int frame = 0; frame < 60 && !down; ++frame) {
        s.Frame();
        if (!reported && slasher.m_eCurrentAction == A_SLASHING && slasher.CheckTriggerRange(1.0f, 8.0f)) {
            const bVector3 blade = slasher.GetStickBladeInWorldSpace();
            tPhysicsEventSystem::Report(ET_STICKHITPLAYER, &slasher, &target, blade, 1.0f, 0);
            reported = true;
        }
        down = target.m_eCurrentAction == A_FALLDOWN;
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(down);
    EXPECT_EQ(Heard(ET_STICKHITPLAYER), 1);
}

}  // namespace
