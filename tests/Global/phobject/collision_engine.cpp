/*
 * Checks how the collision engine pairs kinds of body, registers the ice and boards, hands out ids
 * to people, masks pairs of people and stops a puck pinned between a person and a net. The engines
 * keep their state in static members, so the fixture builds everything before a test and takes it
 * down in reverse afterwards. Tests read the static tables directly. The squeeze tests fill the
 * shared contact list by hand and then call the handler themselves.
 */
#include <gtest/gtest.h>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

// The match's start and stop, as far as physics goes.
class CollisionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        // Must follow the physics engine's start, because the ice and boards are counted in its
        // nNumStaticObjects.
        InitStaticPhysicsObjects();
    }
    void TearDown() override
    {
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }
};

// A body that is nothing but its kind, for pairing.
class tKindOnly : public tBasePhysicsObject {
public:
    explicit tKindOnly(eObjectID kind) : tBasePhysicsObject(kind) {}
};

TEST_F(CollisionEngineTest, GamePairsAreFilledAndOthersStayNull)
{
    const int n = tBaseCollisionEngine::nNumObjectTypes;
    // Stops here on a different count, since SqueezeTest also passes 13 to _Initialize.
    ASSERT_EQ(n, 13);
    // Both tables are flat n by n arrays indexed by first kind * n + second kind, so (boards,
    // puck) and (puck, boards) are separate entries.
    const eObjectID filled[][2] = {
        {oidBoards, oidPuck},   {oidBoards, oidVirtualPuck}, {oidIceSurface, oidPuck},
        {oidIceSurface, oidVirtualPuck}, {oidNet, oidPuck}, {oidProp, oidPuck},
        {oidBiped, oidBiped}, {oidBiped, oidBoards}, {oidBiped, oidNet}, {oidBiped, oidProp}, {oidBiped, oidPuck},
        {oidBoards, oidProp}, {oidIceSurface, oidProp}, {oidNet, oidProp},
    };
    for (const auto& p : filled) {
        EXPECT_NE(tBaseCollisionEngine::DetectionFunctionTable[p[0] * n + p[1]], nullptr) << p[0] << "," << p[1];
        EXPECT_NE(tBaseCollisionEngine::ResponseFunctionTable[p[0] * n + p[1]], nullptr) << p[0] << "," << p[1];
    }
    // Includes reversed forms of filled pairs, such as (puck, boards) and (puck, biped): those
    // pairs are filled in one order only. Of the same-kind pairs listed in this test, only biped
    // with biped has functions.
    const eObjectID empty[][2] = {
        {oidPuck, oidPuck}, {oidIceSurface, oidBoards}, {oidPuck, oidVirtualPuck}, {oidNet, oidNet},
        {oidArrow, oidArrow}, {oidBoards, oidArrow},     {oidParticle, oidPuck},  {oidPuck, oidBoards},
        {oidBiped, oidIceSurface}, {oidBiped, oidVirtualPuck}, {oidPuck, oidBiped}, {oidProp, oidProp},
    };
    for (const auto& p : empty) {
        EXPECT_EQ(tBaseCollisionEngine::DetectionFunctionTable[p[0] * n + p[1]], nullptr) << p[0] << "," << p[1];
        EXPECT_EQ(tBaseCollisionEngine::ResponseFunctionTable[p[0] * n + p[1]], nullptr) << p[0] << "," << p[1];
    }
    EXPECT_EQ(tBaseCollisionEngine::MultipleContactException, &tCollisionEngine::MultipleContactExceptionHandler);
}

TEST_F(CollisionEngineTest, StaticBodiesRegisterAndLeave)
{
    ASSERT_NE(ice, nullptr);
    ASSERT_NE(boards, nullptr);
    EXPECT_EQ(ice->id, oidIceSurface);
    EXPECT_EQ(boards->id, oidBoards);
    EXPECT_EQ(tPhysicsEngine::nNumStaticObjects, 2);
    EXPECT_TRUE(ice->bStaticObject);
    EXPECT_TRUE(boards->bStaticObject);
    // The ice is the plane z = 0 facing up.
    EXPECT_EQ(ice->plane.v4Normal.x, 0.0f);
    EXPECT_EQ(ice->plane.v4Normal.y, 0.0f);
    EXPECT_EQ(ice->plane.v4Normal.z, 1.0f);
    EXPECT_EQ(ice->plane.v4Point.z, 0.0f);
    CleanupStaticPhysicsObjects();
    EXPECT_EQ(ice, nullptr);
    EXPECT_EQ(boards, nullptr);
    EXPECT_EQ(tPhysicsEngine::nNumStaticObjects, 0);
    // Building the bodies again must work without restarting the engines, and it leaves TearDown a
    // pair to clean up.
    InitStaticPhysicsObjects();
    EXPECT_EQ(tPhysicsEngine::nNumStaticObjects, 2);
}

TEST_F(CollisionEngineTest, BipedIdsRunOutAndComeBack)
{
    for (int i = 0; i < tCollisionEngine::MAX_BIPED_IDS; ++i)
        EXPECT_EQ(tCollisionEngine::GrabID(), i);
    // An empty pool answers -1, the same value the other id functions treat as no id.
    EXPECT_EQ(tCollisionEngine::GrabID(), -1);
    tCollisionEngine::ReleaseID(5);
    EXPECT_EQ(tCollisionEngine::GrabID(), 5);
    EXPECT_EQ(tCollisionEngine::GrabID(), -1);
    tCollisionEngine::ReleaseID(20);
    tCollisionEngine::ReleaseID(2);
    // The ids return in the reverse of their release, so a queue serving the first released id
    // first would fail here.
    EXPECT_EQ(tCollisionEngine::GrabID(), 2);
    EXPECT_EQ(tCollisionEngine::GrabID(), 20);
    // A new match hands every id out again.
    tCollisionEngine::Shutdown();
    tCollisionEngine::Initialize();
    // All ids were out before the restart, so 0 shows that the pool was refilled.
    EXPECT_EQ(tCollisionEngine::GrabID(), 0);
}

TEST_F(CollisionEngineTest, LinkedAnimationSwitchesAPairOffUntilBothRowsReset)
{
    // The table is 21 by 21 with the first id as the row: (3, 7) is entry 70 and (7, 3) is entry
    // 150.
    auto entry = [](int i, int j) { return tCollisionEngine::ValidBipedBipedCollisions[i * 21 + j]; };
    for (int i = 0; i < 21 * 21; ++i)
        ASSERT_EQ(tCollisionEngine::ValidBipedBipedCollisions[i], 1);
    tCollisionEngine::SetValidBipedBipedCollision(3, 7, 0);
    EXPECT_EQ(entry(3, 7), 0);
    EXPECT_EQ(entry(7, 3), 0);
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(3, 7));
    // A reset restores only the row of the given id, while the set above wrote both mirrored
    // entries. Both people must therefore be reset before the table is symmetric again.
    tCollisionEngine::ResetValidBipedBipedCollisions(3);
    EXPECT_EQ(entry(3, 7), 1);
    EXPECT_EQ(entry(7, 3), 0);
    tCollisionEngine::ResetValidBipedBipedCollisions(7);
    EXPECT_EQ(entry(7, 3), 1);
    EXPECT_TRUE(tCollisionEngine::BipedsMayCollide(7, 3));
}

TEST_F(CollisionEngineTest, ABodyWithoutAnIdCollidesWithNoPerson)
{
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(-1, 0));
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(4, -1));
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(-1, -1));
    // Invalid ids write nothing, not even next to the table.
    const unsigned char before = tCollisionEngine::ValidBipedBipedCollisions[0];
    // Unchecked, the pair (-1, 0) would index entries -21 and -1, both in front of the table.
    tCollisionEngine::SetValidBipedBipedCollision(-1, 0, 0);
    tCollisionEngine::ResetValidBipedBipedCollisions(-1);
    tCollisionEngine::ReleaseID(-1);
    EXPECT_EQ(tCollisionEngine::ValidBipedBipedCollisions[0], before);
    // Releasing -1 must not put it into the pool, so the first id handed out is still 0.
    EXPECT_EQ(tCollisionEngine::GrabID(), 0);
}

class SqueezeTest : public CollisionEngineTest {
protected:
    void SetUp() override
    {
        CollisionEngineTest::SetUp();
        puck = new tPhysicsPuck();
        puck->Teleport(bVector3(1.0f, 2.0f, 0.0127f));
        puck->SetVelocityVector(bVector3(5.0f, 0.0f, 0.0f));
        // The trial state is filled directly because the tests read it after the handler runs; the
        // speed matches the velocity's length.
        puck->Trial().v4Velocity = bVector4(5.0f, 0.0f, 0.0f, 0.0f);
        puck->Trial().v4Momentum = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
        puck->Trial().rSpeed = 5.0f;
    }
    void TearDown() override
    {
        // The contacts refer to the puck, so the base engine is restarted to drop them before the
        // puck is deleted. Initialising it again leaves it ready for the parent's TearDown.
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(13);
        delete puck;
        CollisionEngineTest::TearDown();
    }
    // Adds a contact to the shared list with the puck as second body, the order used by the
    // (biped, puck) and (net, puck) table entries. Only the contact type is set.
    void Touch(tBasePhysicsObject* o, eCollisionState state)
    {
        tCollisionContact* c = tBaseCollisionEngine::AllocateCollisionContact(o, puck);
        c->ContactType = state;
    }
    tPhysicsPuck* puck = nullptr;
    // Held by value, so both bodies outlive TearDown and the contacts made with them.
    tKindOnly biped{oidBiped};
    tKindOnly net{oidNet};
};

TEST_F(SqueezeTest, PuckPinnedBetweenPersonAndNetIsStopped)
{
    // The two contacts differ in type on purpose: penetrating and colliding both count as
    // touching.
    Touch(&biped, ecs_Penetrating);
    Touch(&net, ecs_Colliding);
    tCollisionEngine::MultipleContactExceptionHandler(&tBaseCollisionEngine::ContactList);
    EXPECT_TRUE(puck->bBeingSqueezed);
    // The person, not the net, is recorded as the squeezer; the pointers are compared as plain
    // addresses because their types differ.
    EXPECT_EQ(reinterpret_cast<void*>(puck->pSqueezer), static_cast<void*>(&biped));
    EXPECT_EQ(puck->Trial().v4Velocity.x, 0.0f);
    EXPECT_EQ(puck->Trial().v4Momentum.x, 0.0f);
    EXPECT_EQ(puck->Trial().rSpeed, 0.0f);
}

TEST_F(SqueezeTest, OneSideAloneOrFreeContactsChangeNothing)
{
    struct Case {
        eCollisionState bipedState;  // ecs_Free with skip = no contact at all
        bool withBiped;
        eCollisionState netState;
        bool withNet;
    };
    // The first two rows leave out one side altogether; the last two have both sides, but one
    // contact is free.
    const Case cases[] = {
        {ecs_Colliding, false, ecs_Colliding, true},
        {ecs_Colliding, true, ecs_Colliding, false},
        {ecs_Free, true, ecs_Colliding, true},
        {ecs_Colliding, true, ecs_Free, true},
    };
    for (const Case& k : cases) {
        // Empties the contact list for each case. Otherwise the net from the first row would still
        // be there when the second adds the person, and together they would squeeze the puck.
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(13);
        if (k.withBiped)
            Touch(&biped, k.bipedState);
        if (k.withNet)
            Touch(&net, k.netState);
        tCollisionEngine::MultipleContactExceptionHandler(&tBaseCollisionEngine::ContactList);
        EXPECT_FALSE(puck->bBeingSqueezed);
        EXPECT_EQ(puck->pSqueezer, nullptr);
        EXPECT_EQ(puck->Trial().v4Velocity.x, 5.0f);
    }
}

}  // namespace
