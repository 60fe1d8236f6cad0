/*
 * Tests how a piece of equipment leaves a person, grows, falls asleep, drops to the ice and is
 * drawn, as a rigid body of its own. The launch tests pose a bare drawable person by hand, build a
 * prop from him and compare its start state with separately worked numbers. The hook tests call
 * the per-step functions directly on a prop without a person, so that one effect shows at a time.
 * The last fixture runs whole frames and ends with a launch from a real physics person. The launch
 * and hook fixtures start the engine before a prop is built and stop it after the last one is
 * gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Global/src/animation/Animator.h"
#include "Global/src/phobject/BipedSpheres.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "tests/Global/phobject/puck_fixture.h"

namespace {

// The offset sits in the fourth row (m41 to m43), as points are row vectors here. A joint matrix
// followed by this one just adds the two offsets.
bMatrix4x4 Translation(float x, float y, float z)
{
    return bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// A person as the launch sees him: a pose in the animator's buffers, a world
// matrix and a velocity. The holding joint is turned a quarter turn about z
// (its x axis along world +y) and scaled by 1.1.
class PropLaunchTest : public ::testing::Test {
protected:
    // Not 1, so that a scale left in shows: a launch speed of 2 along the hand would come out as
    // 2.2.
    static constexpr float kScale = 1.1f;

    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
            // The older pose must not be read.
            person.PhysicsMatrixBuffers[0][j] = Translation(-50, -50, -50);
            // Each row is a joint axis in the person's frame: x goes to (0, 1.1, 0), y to (-1.1,
            // 0, 0) and z to (0, 0, 1.1). The joint itself sits at (0.3, 0.2, 1).
            person.PhysicsMatrixBuffers[1][j] = bMatrix4x4{0,     kScale, 0, 0, -kScale, 0,    0, 0,
                                                           0,     0,      kScale, 0, 0.3f, 0.2f, 1.0f, 1};
        }
        person.nJointBufferIndexT0 = 0;
        person.nJointBufferIndexT1 = 1;
        world = Translation(10, 5, 0);
    }
    void TearDown() override { tPhysicsEngine::Shutdown(); }

    // Point (x, y, z) of the joint's frame in the world.
    static bVector3 JointToWorld(float x, float y, float z)
    {
        // Written out by hand instead of using the engine's matrix code, so that the two can
        // disagree. The origin gives (10.3, 5.2, 1.0) and the point (1, 0, 0) gives (10.3, 6.3,
        // 1.0).
        return bVector3(-y * kScale + 0.3f + 10.0f, x * kScale + 0.2f + 5.0f, z * kScale + 1.0f);
    }

    tDrawableBiped person;
    bMatrix4x4 world;
    // Along world x, while the joint's x axis points along world y, so the person's share of a
    // velocity and the launch's share land in different components.
    const bVector4 skating{5, 0, 0, 0};
};

TEST_F(PropLaunchTest, AGloveLeavesWithThePersonsVelocityPlusTwoAlongTheHand)
{
    for (ePropType type : {ebp_RightGlove, ebp_LeftGlove}) {
        tPhysicsProp glove(&person, world, skating, type);
        const tRigidBodyState& s = glove.Current();
        EXPECT_NEAR(s.v4Velocity.x, 5.0f, 1e-5f);
        EXPECT_NEAR(s.v4Velocity.y, 2.0f, 1e-5f);
        EXPECT_NEAR(s.v4Velocity.z, 0.0f, 1e-5f);
        EXPECT_NEAR(s.v4AngularVelocity.x, 0.0f, 1e-6f);
        const bVector3 hand = JointToWorld(0, 0, 0);
        EXPECT_NEAR(s.v4Position.x, hand.x, 1e-5f);
        EXPECT_NEAR(s.v4Position.y, hand.y, 1e-5f);
        EXPECT_NEAR(s.v4Position.z, hand.z, 1e-5f);
        EXPECT_EQ(glove.nJointID, type == ebp_RightGlove ? eBJI_R_Hand : eBJI_L_Hand);
        EXPECT_EQ(glove.pBiped, &person);
        EXPECT_EQ(glove.id, oidProp);
        EXPECT_FLOAT_EQ(glove.rMass, 0.5f);
        // The joint's scale is kept apart from the orientation. fExtraScale is growth on top of it
        // and starts at 1.
        EXPECT_NEAR(glove.v3ScaleComponents.x, kScale, 1e-5f);
        EXPECT_NEAR(glove.v3ScaleComponents.z, kScale, 1e-5f);
        EXPECT_EQ(glove.fExtraScale, 1.0f);
        EXPECT_EQ(glove.bSleepingFlag, 0);
        EXPECT_EQ(glove.uNumCollisionSpheres, 2u);
    }
}

TEST_F(PropLaunchTest, EachPieceComesOffItsJointAtItsCentreOfMass)
{
    struct Case {
        ePropType type;
        int joint;
        float mass;
    } cases[] = {
        {ebp_Stick, eBJI_R_Prop, 2.0f},
        {ebp_Helmet, eBJI_Head, 1.0f},
    };
    for (const Case& c : cases) {
        // Each piece's own joint, moved so that reading another joint shows.
        person.PhysicsMatrixBuffers[1][c.joint].m43 = 1.5f;
        tPhysicsProp prop(&person, world, skating, c.type);
        const bVector4& com = tPhysicsProp::v4CentreOfMassOffset[c.type];
        // The raised joint is at 1.5 instead of 1.0. JointToWorld multiplies z by 1.1, so the
        // extra half metre goes in divided by it: 0.5 / 1.1 * 1.1 + 1.0 = 1.5.
        const bVector3 expected = JointToWorld(com.x, com.y, com.z + 0.5f / kScale);
        const tRigidBodyState& s = prop.Current();
        EXPECT_NEAR(s.v4Position.x, expected.x, 1e-5f) << c.type;
        EXPECT_NEAR(s.v4Position.y, expected.y, 1e-5f) << c.type;
        EXPECT_NEAR(s.v4Position.z, expected.z, 1e-5f) << c.type;
        EXPECT_EQ(prop.nJointID, c.joint);
        EXPECT_FLOAT_EQ(prop.rMass, c.mass);
        // The orientation is the joint's, without its scale.
        EXPECT_NEAR(s.mOrientation.m12, 1.0f, 1e-5f);
        EXPECT_NEAR(s.mOrientation.m21, -1.0f, 1e-5f);
        // Put back so that in the next pass only that piece's own joint stands at 1.5.
        person.PhysicsMatrixBuffers[1][c.joint].m43 = 1.0f;
    }
}

TEST_F(PropLaunchTest, AHelmetSpinsTheSameWhicheverWayTheHeadFaced)
{
    tPhysicsProp helmet(&person, world, skating, ebp_Helmet);
    const tRigidBodyState& s = helmet.Current();
    // These are world components, not turned with the head. With the joint's quarter turn applied,
    // x and y would read 10.7 and 14.4.
    EXPECT_NEAR(s.v4AngularVelocity.x, 14.4f, 1e-5f);
    EXPECT_NEAR(s.v4AngularVelocity.y, -10.7f, 1e-5f);
    EXPECT_NEAR(s.v4AngularVelocity.z, 6.5f, 1e-5f);
    // 1.5 m/s along the head's x axis, which faces world +y here.
    EXPECT_NEAR(s.v4Velocity.x, 5.0f, 1e-5f);
    EXPECT_NEAR(s.v4Velocity.y, 1.5f, 1e-5f);
}

// The shape depends on the kind of person as well as the piece: skater and referee share the
// one-sphere helmet, while the goalie's has spheres of 0.133 and 0.084. The r1 of a one-sphere row
// is not read.
TEST_F(PropLaunchTest, AGoaliesHelmetIsHisTwoSphereMask)
{
    struct Case {
        eObjectType kind;
        ePropType type;
        unsigned spheres;
        float r0, r1;
    } cases[] = {
        {SKATER, ebp_Helmet, 1, 0.12f, 0},
        {REFEREE, ebp_Helmet, 1, 0.12f, 0},
        {GOALIE, ebp_Helmet, 2, 0.133f, 0.084f},
        {GOALIE, ebp_RightGlove, 2, 0.05f, 0.05f},
        {GOALIE, ebp_Stick, 3, 0.02f, 0.02f},
    };
    for (const Case& c : cases) {
        // Must be set before the prop is built, as the spheres are chosen during construction.
        person.ObjectType = c.kind;
        tPhysicsProp prop(&person, world, skating, c.type);
        // A wrong count ends the test here, because the radii below are indexed on the strength of
        // it.
        ASSERT_EQ(prop.uNumCollisionSpheres, c.spheres) << c.kind << " " << c.type;
        EXPECT_FLOAT_EQ(prop.prCollisionSphereRadii[0], c.r0);
        if (c.spheres > 1) {
            EXPECT_FLOAT_EQ(prop.prCollisionSphereRadii[1], c.r1);
        }
    }
    person.ObjectType = GOALIE;
    tPhysicsProp mask(&person, world, skating, ebp_Helmet);
    EXPECT_FLOAT_EQ(mask.pv4ObjectSpaceCollisionSpheres[1].z, -0.118f);
}

TEST(PropWithoutPerson, AHelmetMadeWithoutAPersonTakesTheSkatersShape)
{
    tPhysicsEngine::Initialize();
    {
        // The inner block ends the helmet's life while the engine is still running.
        tMatrix3x3 I;
        I.SetIdentity();
        // This constructor takes an orientation and a position instead of a joint. With no person
        // to ask for his kind, the helmet gets the single sphere of 0.12.
        tPhysicsProp helmet(I, bVector4(0, 0, 1, 1), ebp_Helmet);
        EXPECT_EQ(helmet.pBiped, nullptr);
        EXPECT_EQ(helmet.nJointID, -1);
        ASSERT_EQ(helmet.uNumCollisionSpheres, 1u);
        EXPECT_FLOAT_EQ(helmet.prCollisionSphereRadii[0], 0.12f);
    }
    tPhysicsEngine::Shutdown();
}

// A free prop at rest, unrotated, for the hooks.
class PropHookTest : public ::testing::Test {
protected:
    void SetUp() override { tPhysicsEngine::Initialize(); }
    void TearDown() override { tPhysicsEngine::Shutdown(); }

    // The caller owns the prop and deletes it. Both velocities are zeroed last, so a test that
    // sets none starts with energy from height alone.
    static tPhysicsProp* Make(ePropType type, float z)
    {
        tMatrix3x3 I;
        I.SetIdentity();
        tPhysicsProp* p = new tPhysicsProp(I, bVector4(0, 0, 0, 1), type);
        p->Teleport(bVector3(1, 2, z));
        p->SetVelocityVector(bVector3(0, 0, 0));
        p->SetAngularVelocity(bVector3(0, 0, 0));
        return p;
    }
};

TEST_F(PropHookTest, AHelmetGrowsToOneAndAHalfInHalfASecondAndStaysAboveTheIce)
{
    tPhysicsProp* helmet = Make(ebp_Helmet, 0.12f);
    const float dt = 1.0f / 60.0f;
    // Thirty steps of 1/60 s add 0.5 to a scale that starts at 1, so it grows by 1 per second.
    for (int frame = 1; frame <= 30; ++frame) {
        tPhysicsProp::PrePhysicsTask(helmet, dt);
        // The sphere grows with the helmet, so the centre has to rise with it: at least 0.12 at
        // the start and 0.18 at a scale of 1.5. The small addend absorbs rounding.
        EXPECT_GE(helmet->Current().v4Position.z + 1e-6f, 0.12f * helmet->fExtraScale) << frame;
        EXPECT_FLOAT_EQ(helmet->Current().v4Position.x, 1.0f);
    }
    EXPECT_NEAR(helmet->fExtraScale, 1.5f, 1e-4f);
    // Once there it stops.
    for (int frame = 0; frame < 60; ++frame)
        tPhysicsProp::PrePhysicsTask(helmet, dt);
    // The last step may run past the limit, but by less than one frame's growth of 1/60.
    EXPECT_LT(helmet->fExtraScale, 1.5f + dt);
    const float grown = helmet->fExtraScale;
    tPhysicsProp::PrePhysicsTask(helmet, dt);
    EXPECT_EQ(helmet->fExtraScale, grown);
    // The reach covers the grown helmet and how far it can move this frame.
    helmet->SetVelocityVector(bVector3(3, 0, 4));
    tPhysicsProp::PrePhysicsTask(helmet, dt);
    // The speed of (3, 0, 4) is 5, so one frame adds 5/60 = 0.083 to the grown radius of about
    // 0.18.
    EXPECT_NEAR(helmet->rRadiusOfInfluence, grown * 0.12f + dt * 5.0f, 1e-5f);
    delete helmet;

    // Other pieces never grow.
    tPhysicsProp* glove = Make(ebp_LeftGlove, 0.05f);
    tPhysicsProp::PrePhysicsTask(glove, dt);
    EXPECT_EQ(glove->fExtraScale, 1.0f);
    EXPECT_NEAR(glove->rRadiusOfInfluence, 0.05f, 1e-6f);
    delete glove;
}

TEST_F(PropHookTest, WhoGoesToSleep)
{
    struct Case {
        ePropType type;
        float z;
        bool sleeps;
    } cases[] = {
        {ebp_Stick, 0.05f, false},       // low energy but not flat on the ice
        {ebp_Stick, 0.03f, true},
        {ebp_RightGlove, 0.05f, true},   // 0.245 J of height
        {ebp_RightGlove, 0.06f, false},  // 0.294 J
        {ebp_Helmet, 0.0f, false},       // one sphere: never
        {ebp_WaterBottle, 0.02f, true},
    };
    for (const Case& c : cases) {
        tPhysicsProp* prop = Make(c.type, c.z);
        tPhysicsProp::PostPhysicsTask(prop);
        EXPECT_EQ(prop->bSleepingFlag != 0, c.sleeps) << c.type << " at " << c.z;
        delete prop;
    }
}

TEST_F(PropHookTest, FallingAsleepStopsTheBodyAndAStandingBottleIsLeftAlone)
{
    tPhysicsProp* glove = Make(ebp_RightGlove, 0.02f);
    // Moving, but slowly: 0.5 * 0.5 * 0.3 * 0.3 = 0.0225 J, plus 0.098 J of height, stays below
    // the 0.245 J at which a glove still sleeps.
    glove->SetVelocityVector(bVector3(0.3f, 0, 0));
    tPhysicsProp::PostPhysicsTask(glove);
    EXPECT_TRUE(glove->bSleepingFlag);
    EXPECT_EQ(glove->Current().v4Velocity.x, 0.0f);
    // Velocity and momentum are separate fields of the state, so falling asleep has to clear both.
    EXPECT_EQ(glove->Current().v4Momentum.x, 0.0f);
    delete glove;

    tPhysicsProp* bottle = Make(ebp_WaterBottle, 0.02f);
    // At this same height a bottle fell asleep in the test above, so it is this flag that makes
    // the hook leave it alone.
    bottle->bNoIntegrate = 1;
    // A marker: rebuilding the matrix would replace it with the bottle's own x, which is 1.
    bottle->WorldMatrix.m41 = 99.0f;
    tPhysicsProp::PostPhysicsTask(bottle);
    EXPECT_FALSE(bottle->bSleepingFlag);
    EXPECT_EQ(bottle->WorldMatrix.m41, 99.0f);
    delete bottle;
}

TEST_F(PropHookTest, GravityStopsWhileAsleepOrRestingButDragDoesNot)
{
    tPhysicsProp* glove = Make(ebp_LeftGlove, 0.5f);
    glove->SetVelocityVector(bVector3(1, 0, -2));
    glove->SetAngularVelocity(bVector3(0, 0, 3));
    // Gravity pulls the 0.5 kg glove down with 4.9 N, and drag at -2 m/s pushes up with 2 * 0.684
    // = 1.368 N. So fz is -3.532 with gravity and 1.368 without it.
    struct Case {
        unsigned char sleeping;
        unsigned resting;
        float fz;
    } cases[] = {
        {0, 0, -9.8f * 0.5f + 2 * 0.684f},
        {1, 0, 2 * 0.684f},
        {0, 1u << ecs_RestingContact, 2 * 0.684f},
        {0, 1u << ecs_Colliding, -9.8f * 0.5f + 2 * 0.684f},
    };
    for (const Case& c : cases) {
        glove->bSleepingFlag = c.sleeping;
        // A mask with one bit per collision state. The resting bit switches gravity off; the
        // colliding bit in the last row does not.
        glove->nRestingContactFlag = c.resting;
        // The drag reads the current slot even when another slot is evaluated.
        tPhysicsProp::ForceFunction(*glove, glove->nTrialState);
        const tRigidBodyState& t = glove->Trial();
        EXPECT_NEAR(t.v4Force.x, -0.684f, 1e-6f);
        EXPECT_NEAR(t.v4Force.z, c.fz, 1e-5f) << int(c.sleeping) << " " << c.resting;
        EXPECT_EQ(t.v4Force.w, 0.0f);
        // Spin is braked too: 3 rad/s times 0.01 gives a torque of 0.03 against the turn.
        EXPECT_NEAR(t.v4Torque.z, -3 * 0.01f, 1e-6f);
    }
    delete glove;
}

TEST_F(PropHookTest, ABottlesDrawnOriginIsBelowItsCentreAlongItsOwnZ)
{
    // Lying on its side: its z axis along world +x.
    tMatrix3x3 R;
    R.SetZero();
    // The rows are the body's axes in the world: x points to -z, y stays and z points to +x.
    R.m13 = -1, R.m22 = 1, R.m31 = 1;
    tPhysicsProp bottle(R, bVector4(0, 0, 0, 1), ebp_WaterBottle);
    bottle.Teleport(bVector3(2, 3, 0.1f));
    bottle.RebuildWorldMatrix(bottle.nCurrState);
    // The shift of 0.225 down the bottle's own z falls along world x here, giving 1.775. A shift
    // along world z would change m43 instead.
    EXPECT_NEAR(bottle.WorldMatrix.m41, 2.0f - 0.225f, 1e-5f);
    EXPECT_NEAR(bottle.WorldMatrix.m42, 3.0f, 1e-5f);
    EXPECT_NEAR(bottle.WorldMatrix.m43, 0.1f, 1e-5f);
    // Drawn half as large again, and larger still as it grows.
    EXPECT_NEAR(bottle.WorldMatrix.m31, 1.5f, 1e-5f);
    bottle.fExtraScale = 2.0f;
    bottle.RebuildWorldMatrix(bottle.nCurrState);
    // The two factors multiply: 1.5 * 2 = 3.
    EXPECT_NEAR(bottle.WorldMatrix.m31, 3.0f, 1e-5f);
}

class PropFallTest : public RinkFixture {};

TEST_F(PropFallTest, ADroppedPieceLandsOnTheIceAndSettles)
{
    struct Case {
        ePropType type;
        float restHeight;  // the lowest sphere's radius, unrotated
        bool sleeps;
    } cases[] = {
        {ebp_RightGlove, 0.05f, true},
        {ebp_Helmet, 0.12f, false},
    };
    for (const Case& c : cases) {
        tMatrix3x3 I;
        I.SetIdentity();
        tPhysicsProp* prop = new tPhysicsProp(I, bVector4(1, 2, 1.0f, 1), c.type);
        // Tracked over all frames, so a piece whose centre dips under the ice and is pushed back
        // out still fails.
        float lowest = 1.0f;
        for (int frame = 0; frame < 240; ++frame) {
            Run(1);
            lowest = std::min(lowest, prop->Current().v4Position.z);
        }
        const float z = prop->Current().v4Position.z;
        // A helmet grows while it lies there.
        const float rest = c.restHeight * prop->fExtraScale;
        EXPECT_GT(lowest, 0.0f) << c.type;
        // The height to reach is 0.05 for the glove and about 0.18 for a helmet grown to 1.5.
        EXPECT_NEAR(z, rest, 0.02f) << c.type;
        EXPECT_LT(std::fabs(prop->Current().v4Velocity.z), 0.2f) << c.type;
        // The helmet has a single sphere and so stays awake even when it lies still.
        EXPECT_EQ(prop->bSleepingFlag != 0, c.sleeps) << c.type;
        delete prop;
    }
}

TEST_F(PropFallTest, KnockedOffARealPersonTheLaunchReadsHisPoseWorldAndVelocity)
{
    tPhysicsBiped person(SKATER);
    // A reference into the newer of the two pose buffers, so the assignment below changes the pose
    // that the launch reads.
    bMatrix4x4& hand = person.PhysicsMatrixBuffers[person.nJointBufferIndexT1][eBJI_R_Hand];
    hand = bMatrix4x4{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.3f, 0.2f, 1.0f, 1};
    *person.WorldMatrix = Translation(10, 5, 0);
    person.Current().b.v4Velocity = bVector4(5, 0, 0, 0);
    // Only the person and the type are passed; the pose, world matrix and velocity are taken from
    // him. The joint's (0.3, 0.2, 1) plus the world's (10, 5, 0) gives the position checked below.
    tPhysicsProp glove(&person, ebp_RightGlove);
    EXPECT_EQ(glove.pBiped, static_cast<tDrawableBiped*>(&person));
    const tRigidBodyState& s = glove.Current();
    EXPECT_NEAR(s.v4Velocity.x, 5.0f, 1e-5f);
    EXPECT_NEAR(s.v4Velocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(s.v4Position.x, 10.3f, 1e-5f);
    EXPECT_NEAR(s.v4Position.y, 5.2f, 1e-5f);
    EXPECT_NEAR(s.v4Position.z, 1.0f, 1e-5f);
}

}  // namespace
