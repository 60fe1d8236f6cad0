/*
 * Exercises CT_PropPuck, which tests a puck's motion over an interval against a prop, by calling
 * it directly. The fixture holds a helmet at rest, and Move writes the puck's current and trial
 * states as the start and end of the interval. CT_PropPuck returns a collision state and leaves
 * any contact in the engine's list, where First picks it up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

class PropPuckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        // TouchingTheSphere looks for this value in the contact's rIntraFrameTime.
        tPhysicsEngine::rT1 = 0.75f;
        tMatrix3x3 I;
        I.SetIdentity();
        // A helmet is one sphere about its centre: the simplest prop.
        prop = new tPhysicsProp(I, bVector4(0, 0, 0.12f, 1), ebp_Helmet);
        // All state slots get the same pose and no motion, so the closing speed comes from the
        // puck alone.
        for (tRigidBodyState& s : prop->SV) {
            s.v4Position = bVector4(2.0f, 3.0f, 0.12f, 1.0f);
            s.v4Velocity = bVector4(0, 0, 0, 0);
            s.v4Momentum = bVector4(0, 0, 0, 0);
            s.v4AngularMomentum = bVector4(0, 0, 0, 0);
            s.v4AngularVelocity = bVector4(0, 0, 0, 0);
        }
        puck = new tPhysicsPuck();
        // Centre distance at which puck and sphere just touch: an x offset of -reach + 0.002 means
        // 2 mm of overlap.
        reach = tDrawablePuck::rRadius + prop->fExtraScale * prop->prCollisionSphereRadii[0];
    }
    void TearDown() override
    {
        delete puck;
        delete prop;
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }
    // The puck moves along x at the sphere's height, from x0 to x1 relative
    // to the sphere's centre.
    void Move(float x0, float x1, float vx)
    {
        for (tRigidBodyState* s : {&puck->Current(), &puck->Trial()}) {
            s->v4Velocity = bVector4(vx, 0, 0, 0);
            s->v4AngularVelocity = bVector4(0, 0, 0, 0);
        }
        puck->Current().v4Position = bVector4(2.0f + x0, 3.0f, 0.12f, 1);
        puck->Trial().v4Position = bVector4(2.0f + x1, 3.0f, 0.12f, 1);
    }
    static tCollisionContact* First()
    {
        return static_cast<tCollisionContact*>(tBaseCollisionEngine::ContactList.GetHead());
    }

    tPhysicsProp* prop = nullptr;
    tPhysicsPuck* puck = nullptr;
    float reach = 0.0f;
};

// An overlap of 10 mm at the end exceeds the 5 mm allowance and penetrates, while 4 mm merely
// collides. Going from -0.5 to 0.5 overlaps at neither end but must still be caught, with
// bRealPenetration false.
TEST_F(PropPuckTest, CasesAlongTheLineThroughTheSphere)
{
    struct Case {
        float x0, x1, vx;
        eCollisionState expected;
        bool real;
    } cases[] = {
        {-0.5f, -0.3f, 5.0f, ecs_Free, false},                          // short of it
        {-0.5f, 0.5f, 60.0f, ecs_Penetrating, false},                   // straight through
        {-0.3f, -reach + 0.01f, 5.0f, ecs_Penetrating, true},           // 1 cm in
        {-0.3f, -0.002f, 5.0f, ecs_Penetrating, true},                  // nearly at the centre
        {-0.3f, -reach + 0.004f, 5.0f, ecs_Colliding, false},           // within the 5 mm allowance
    };
    for (const Case& c : cases) {
        // The restart empties the contact list, so the count and First() below belong to this
        // case.
        tCollisionEngine::Shutdown();
        tCollisionEngine::Initialize();
        Move(c.x0, c.x1, c.vx);
        EXPECT_EQ(CT_PropPuck(prop, puck, nullptr), c.expected) << c.x0 << " -> " << c.x1;
        if (c.expected == ecs_Free) {
            EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0);
            continue;
        }
        ASSERT_EQ(tBaseCollisionEngine::nContactCount, 1);
        EXPECT_EQ(First()->nFeatureIndex1, 0u);
        EXPECT_EQ(static_cast<bool>(First()->bRealPenetration), c.real);
    }
}

TEST_F(PropPuckTest, TouchingTheSphere)
{
    // 2 mm into the sphere, still approaching.
    Move(-reach - 0.1f, -reach + 0.002f, 5.0f);
    // The normal points from prop to puck, here -x, so 5 m/s towards the sphere gives a normal
    // speed of -5. Overlap is a negative depth.
    EXPECT_EQ(CT_PropPuck(prop, puck, nullptr), ecs_Colliding);
    tCollisionContact* c = First();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ContactType, ecs_Colliding);
    EXPECT_NEAR(c->v4Normal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(c->v4Normal.y, 0.0f, 1e-6f);
    EXPECT_NEAR(c->rPenetrationDepth, -0.002f, 1e-5f);
    EXPECT_NEAR(c->rNormalSpeed, -5.0f, 1e-4f);
    EXPECT_NEAR(c->v4Location.x, 2.0f + 0.5f * (-reach + 0.002f), 1e-5f);
    EXPECT_EQ(c->rIntraFrameTime, 0.75f);
    EXPECT_EQ(c->o1, static_cast<tBasePhysicsObject*>(static_cast<tRigidBody*>(prop)));

    // Refreshed once it has turned away, still overlapping.
    puck->Trial().v4Velocity = bVector4(-2.0f, 0, 0, 0);
    // Velocity -2 along normal -1 gives +2, so the pair separates. Passing c updates that contact
    // in place, and the count stays at 1.
    EXPECT_EQ(CT_PropPuck(prop, puck, c), ecs_SeparatingPenetration);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 1);

    // And refreshed once it is clear again.
    puck->Trial().v4Position.x = 2.0f - reach - 0.05f;
    EXPECT_EQ(CT_PropPuck(prop, puck, c), ecs_Free);
    EXPECT_EQ(c->ContactType, ecs_Free);
}

TEST_F(PropPuckTest, CarriedPuckPassesProps)
{
    // Merely a non-null value that must not be dereferenced. The same move without an owner gives
    // ecs_Colliding in TouchingTheSphere.
    puck->pOwner = reinterpret_cast<tPlayer*>(0x1000);
    Move(-reach - 0.1f, -reach + 0.002f, 5.0f);
    EXPECT_EQ(CT_PropPuck(prop, puck, nullptr), ecs_Free);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0);
}

}  // namespace
