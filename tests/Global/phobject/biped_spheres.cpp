// Sphere tables and lists, and the world-space spheres built from synthetic
// joint matrices.
#include <cstring>
#include <vector>

#include "Global/src/phobject/PhysicsBiped.h"
#include "puck_fixture.h"

namespace {

// One row of expected facts for one person type: the combined list must be nb entries equal to
// body, then ns entries equal to stick, and after them a single puck joint entry.
struct ListCase {
    eObjectType type;
    const tHeirarchicalSphere* list;
    const tHeirarchicalSphere* body;
    int nb;
    const tHeirarchicalSphere* stick;
    int ns;
};

// Argument a comes from the combined list and b from a separate table. Only a has its w checked,
// and against 1: a row vector times a matrix picks up the translation row only when w is 1. The
// comparisons are exact because nothing is computed here.
void ExpectSameSphere(const tHeirarchicalSphere& a, const tHeirarchicalSphere& b)
{
    EXPECT_EQ(a.v4Location.x, b.v4Location.x);
    EXPECT_EQ(a.v4Location.y, b.v4Location.y);
    EXPECT_EQ(a.v4Location.z, b.v4Location.z);
    EXPECT_EQ(a.v4Location.w, 1.0f);
    EXPECT_EQ(a.rRadius, b.rRadius);
    EXPECT_EQ(a.nJointIndex, b.nJointIndex);
}

// The offset goes in the fourth row because points are row vectors multiplied from the left. The
// braces zero the other elements first, so the rotation part is the identity.
bMatrix4x4 Translation(float x, float y, float z)
{
    bMatrix4x4 m{};
    m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    return m;
}

}  // namespace

class BipedSpheres : public RinkFixture {};

TEST_F(BipedSpheres, ListsHoldBodyThenStickThenPuckJoint)
{
    const ListCase cases[] = {
        {SKATER, PlayerSphereList, PlayerBodySpheres, NUM_PLAYER_BODY_SPHERES, PlayerStickSpheres,
         NUM_PLAYER_STICK_SPHERES},
        {GOALIE, GoalieSphereList, GoalieBodySpheres, NUM_GOALIE_BODY_SPHERES, GoalieStickSpheres,
         NUM_GOALIE_STICK_SPHERES},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.type);
        tPhysicsBiped b(c.type);
        EXPECT_EQ(b.CollisionSphereList, c.list);
        EXPECT_EQ(b.nNumBodyCollisionSpheres, c.nb);
        EXPECT_EQ(b.nNumStickCollisionSpheres, c.ns);
        for (int i = 0; i < c.nb; ++i)
            ExpectSameSphere(c.list[i], c.body[i]);
        for (int i = 0; i < c.ns; ++i)
            ExpectSameSphere(c.list[c.nb + i], c.stick[i]);
        // Index nb + ns is the slot right after the last stick sphere, which is why the list size
        // below has a + 1.
        EXPECT_EQ(c.list[c.nb + c.ns].nJointIndex, eBJI_Puck);
        EXPECT_EQ(c.list[c.nb + c.ns].rRadius, 0.0f);
    }
    EXPECT_EQ(PLAYER_SPHERE_LIST_SIZE, NUM_PLAYER_BODY_SPHERES + NUM_PLAYER_STICK_SPHERES + 1);
    EXPECT_EQ(MAX_BIPED_COLLISION_SPHERES, 82);
}

TEST_F(BipedSpheres, StickSpheresRideTheStickHandAndBodySpheresDoNot)
{
    // With the whole stick on one joint, one matrix poses all of it. The build tests below rely on
    // this: they turn that joint alone and still expect plain translations for the body spheres.
    for (const tHeirarchicalSphere& s : PlayerStickSpheres)
        EXPECT_EQ(s.nJointIndex, eBJI_R_Prop);
    for (const tHeirarchicalSphere& s : GoalieStickSpheres)
        EXPECT_EQ(s.nJointIndex, eBJI_R_Prop);
    for (const tHeirarchicalSphere& s : PlayerBodySpheres) {
        EXPECT_NE(s.nJointIndex, eBJI_R_Prop);
        // The index selects a matrix in a joint buffer, so it must lie from 0 to eBJI_NumJoints -
        // 1.
        EXPECT_GE(s.nJointIndex, 0);
        EXPECT_LT(s.nJointIndex, eBJI_NumJoints);
        EXPECT_GT(s.rRadius, 0.0f);
    }
    for (const tHeirarchicalSphere& s : GoalieBodySpheres) {
        EXPECT_NE(s.nJointIndex, eBJI_R_Prop);
        EXPECT_GE(s.nJointIndex, 0);
        EXPECT_LT(s.nJointIndex, eBJI_NumJoints);
        EXPECT_GT(s.rRadius, 0.0f);
    }
    // Spot checks at the ends of the tables and on the joint names.
    EXPECT_EQ(PlayerBodySpheres[0].nJointIndex, eBJI_Head);
    // Pins the number behind the enum name as well, so renumbering the joints shows up here.
    EXPECT_EQ(PlayerBodySpheres[0].nJointIndex, 12);
    EXPECT_EQ(PlayerBodySpheres[11].nJointIndex, 10);  // Spine2
    EXPECT_EQ(PlayerBodySpheres[33].nJointIndex, eBJI_Pelvis);
    EXPECT_FLOAT_EQ(PlayerBodySpheres[33].v4Location.z, -0.108145f);
    EXPECT_EQ(GoalieBodySpheres[10].nJointIndex, 21);  // L_Finger11
    EXPECT_FLOAT_EQ(GoalieBodySpheres[60].rRadius, 0.157f);
    EXPECT_FLOAT_EQ(GoalieStickSpheres[2].v4Location.x, 0.229691f);
    EXPECT_FLOAT_EQ(GoalieStickSpheres[0].rRadius, 0.08f);
    EXPECT_FLOAT_EQ(PlayerStickSpheres[14].v4Location.y, -1.48059f);
}

// Gives each test a skater whose joints and body both differ between T0 and T1, so a result taken
// from the wrong end gives a different number.
class BipedSphereBuild : public RinkFixture {
protected:
    void SetUp() override
    {
        RinkFixture::SetUp();
        b = new tPhysicsBiped(SKATER);
        // Joint buffer T0: every joint at the body origin; T1: every joint
        // 1 m along x, and the stick hand turned a quarter turn.
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
            b->JointMatrixBuffers[b->nJointBufferIndexT0][j] = Translation(0.0f, 0.0f, 0.0f);
            b->JointMatrixBuffers[b->nJointBufferIndexT1][j] = Translation(1.0f, 0.0f, 0.0f);
        }
        bMatrix4x4& hand = b->JointMatrixBuffers[b->nJointBufferIndexT1][eBJI_R_Prop];
        // With row vectors this maps (x, y) to (-y, x), so a point at (0, -0.16) lands on (0.16,
        // 0). The translation row is left as it was, keeping the hand 1 m along x.
        hand.m11 = 0.0f;
        hand.m12 = 1.0f;
        hand.m21 = -1.0f;
        hand.m22 = 0.0f;
        // Marks the cached centres of both buffers as stale, so the first build has to read the
        // matrices written above.
        b->nObjectSpaceCollisionSpheresValid[0] = b->nObjectSpaceCollisionSpheresValid[1] = 0;
        // The body at T0 stands at (10, 0, 0), at T1 at (10.5, 2, 0).
        b->Teleport(bVector3(10.0f, 0.0f, 0.0f));
        // These edits come after Teleport, which places the body, and touch only the matrix
        // WorldMatrix points at. The T0 end keeps x = 10 and y = 0.
        b->WorldMatrix->m42 = 2.0f;
        b->WorldMatrix->m41 = 10.5f;
        tPhysicsEngine::rNormalizedT0 = 0.0f;
        tPhysicsEngine::rNormalizedT1 = 1.0f;
        // A rate of 4 means an interval of 0.25 s, which turns the distance between the two ends
        // into the velocities checked below.
        tPhysicsEngine::rOneOverIntervalTime = 4.0f;
    }
    void TearDown() override
    {
        // The body has to go before the base teardown, since the engine deletes bodies still
        // registered when it shuts down.
        delete b;
        RinkFixture::TearDown();
    }
    tPhysicsBiped* b = nullptr;
};

TEST_F(BipedSphereBuild, WorldCentresFollowJointsAndBodyAtBothEnds)
{
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    EXPECT_EQ(b->m_bSpheresOrientationAndPositionDirty, 0);
    const bVector4* w0 = b->GetWorldSpaceCollisionSpheresT0();
    const bVector4* w1 = b->GetWorldSpaceCollisionSpheresT1();
    // Stick spheres are left out of this loop because their joint is also turned at T1, so a plain
    // sum of offsets does not hold for them.
    for (int i = 0; i < NUM_PLAYER_BODY_SPHERES; ++i) {
        SCOPED_TRACE(i);
        const bVector4& loc = PlayerSphereList[i].v4Location;
        EXPECT_FLOAT_EQ(w0[i].x, loc.x + 10.0f);
        EXPECT_FLOAT_EQ(w0[i].y, loc.y);
        EXPECT_FLOAT_EQ(w1[i].x, loc.x + 1.0f + 10.5f);
        EXPECT_FLOAT_EQ(w1[i].y, loc.y + 2.0f);
        EXPECT_FLOAT_EQ(w1[i].z, loc.z);
        // In the built spheres w carries the radius, not the 1 that the list entries hold.
        EXPECT_EQ(w0[i].w, PlayerSphereList[i].rRadius);
        EXPECT_EQ(w1[i].w, PlayerSphereList[i].rRadius);
        // From T0 to T1 a body sphere moves 1 + 0.5 = 1.5 m in x and 2 m in y; times 4 that is 6
        // and 8 m/s.
        EXPECT_NEAR(b->v4CollisionSphereVelocities[i].x, 6.0f, 1e-4f);
        EXPECT_NEAR(b->v4CollisionSphereVelocities[i].y, 8.0f, 1e-4f);
    }
    // Stick sphere 5 hangs 0.16 m down the shaft; the quarter turn of the
    // hand swings it onto +x (row vector times matrix).
    const int s5 = NUM_PLAYER_BODY_SPHERES + 5;
    // The sum is 11.66. At T0 the hand is not turned, so the same sphere is still at y = -0.16
    // there.
    EXPECT_FLOAT_EQ(w1[s5].x, 0.16f + 1.0f + 10.5f);
    EXPECT_NEAR(w1[s5].y, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(w0[s5].y, -0.16f);
}

TEST_F(BipedSphereBuild, HalfwayThroughTheFrameInterpolatesThePose)
{
    // The fractions blend only the joint pose: joint x runs from 0 to 1, giving 0.25 and 0.5. The
    // body ends are used as they stand, so 10 and 10.5 stay whole.
    tPhysicsEngine::rNormalizedT0 = 0.25f;
    tPhysicsEngine::rNormalizedT1 = 0.5f;
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    const bVector4& loc = PlayerSphereList[0].v4Location;
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT0()[0].x, loc.x + 0.25f + 10.0f);
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT1()[0].x, loc.x + 0.5f + 10.5f);
}

TEST_F(BipedSphereBuild, CleanSpheresAreNotRebuilt)
{
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    // Bytes in the full list, puck joint slot included, so the comparison covers every sphere and
    // not just the first.
    const int n = (NUM_PLAYER_BODY_SPHERES + NUM_PLAYER_STICK_SPHERES + 1) * static_cast<int>(sizeof(bVector4));
    std::vector<unsigned char> before(n);
    std::memcpy(before.data(), b->GetWorldSpaceCollisionSpheresT1(), n);
    // A new pose without the body moving: nothing is redone.
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        b->JointMatrixBuffers[b->nJointBufferIndexT1][j].m41 = 5.0f;
    // A stale joint cache alone does not cause a rebuild while the body is clean. The mark stays
    // set, though, so the later dirty build reads the new x of 5.
    b->nObjectSpaceCollisionSpheresValid[b->nJointBufferIndexT1] = 0;
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    EXPECT_EQ(std::memcmp(before.data(), b->GetWorldSpaceCollisionSpheresT1(), n), 0);
    // Once it moves, the new pose shows.
    b->m_bSpheresOrientationAndPositionDirty = 1;
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT1()[0].x, PlayerSphereList[0].v4Location.x + 5.0f + 10.5f);
}

TEST_F(BipedSphereBuild, ObjectSpaceCentresAreCachedPerJointBuffer)
{
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    // The same joint buffers are still valid: a dirty body reuses their
    // centres even if the matrices were scribbled on.
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        b->JointMatrixBuffers[b->nJointBufferIndexT1][j].m41 = 5.0f;
    b->m_bSpheresOrientationAndPositionDirty = 1;
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    // The joint part is still 1, not 5. Code that replaces joint matrices must therefore clear
    // nObjectSpaceCollisionSpheresValid as well as set the dirty flag.
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT1()[0].x, PlayerSphereList[0].v4Location.x + 1.0f + 10.5f);
}

TEST_F(BipedSphereBuild, FewerStickSpheresLeaveTheRestAlone)
{
    const int first = NUM_PLAYER_BODY_SPHERES + 4;
    // A marker far from the skater, who stands near x = 10, so any write to this slot would show.
    // It is the first stick sphere beyond the four asked for.
    b->GetWorldSpaceCollisionSpheresT1()[first].x = -99.0f;
    b->BuildCollisionSpheres(4, false);
    EXPECT_EQ(b->GetWorldSpaceCollisionSpheresT1()[first].x, -99.0f);
    EXPECT_NE(b->GetWorldSpaceCollisionSpheresT1()[first - 1].x, 0.0f);
}

TEST_F(BipedSphereBuild, PuckJointSphereTakesTheRadiusItIsGiven)
{
    const int p = NUM_PLAYER_BODY_SPHERES + NUM_PLAYER_STICK_SPHERES;
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, false);
    b->fPuckJointRadius = 0.3f;
    // Clean spheres: only the puck joint sphere is redone.
    b->GetWorldSpaceCollisionSpheresT1()[0].x = -99.0f;
    // The body is clean by now, so passing true redoes just the last slot. The marker in sphere 0
    // has to survive.
    b->BuildCollisionSpheres(NUM_PLAYER_STICK_SPHERES, true);
    // The radius is written into the shared PlayerSphereList entry as well as into the w of this
    // body's sphere.
    EXPECT_EQ(PlayerSphereList[p].rRadius, 0.3f);
    EXPECT_EQ(b->GetWorldSpaceCollisionSpheresT1()[p].w, 0.3f);
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT1()[p].x, 1.0f + 10.5f);
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT1()[p].y, 2.0f);
    EXPECT_EQ(b->GetWorldSpaceCollisionSpheresT1()[0].x, -99.0f);

    // One sphere alone, from the cached centres.
    b->fPuckJointRadius = 0.2f;
    b->bCanCollideWithPuckJointSphere = 1;
    b->BuildCollisionSphere(0);
    // Replaces the -99 marker with 1 + 10.5 plus the sphere's own offset, although the body was
    // never marked dirty again.
    EXPECT_FLOAT_EQ(b->GetWorldSpaceCollisionSpheresT1()[0].x, PlayerSphereList[0].v4Location.x + 1.0f + 10.5f);
    // Asking for sphere 0 alone also brings the puck joint's list radius up to date, from 0.3 to
    // 0.2.
    EXPECT_EQ(PlayerSphereList[p].rRadius, 0.2f);
}

TEST_F(BipedSpheres, GoalieSpheresUseTheGoalieRanges)
{
    tPhysicsBiped g(GOALIE);
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
        // Both buffers get the same pose, so the result does not depend on which one serves as T0
        // or T1.
        g.JointMatrixBuffers[0][j] = Translation(0.0f, 0.0f, 1.0f);
        g.JointMatrixBuffers[1][j] = Translation(0.0f, 0.0f, 1.0f);
    }
    g.nObjectSpaceCollisionSpheresValid[0] = g.nObjectSpaceCollisionSpheresValid[1] = 0;
    g.Teleport(bVector3(0.0f, 25.0f, 0.0f));
    g.fPuckJointRadius = 0.05f;
    tPhysicsEngine::rNormalizedT0 = 0.0f;
    tPhysicsEngine::rNormalizedT1 = 1.0f;
    g.BuildCollisionSpheres(NUM_GOALIE_STICK_SPHERES, true);
    // The goalie's own counts give the puck joint slot; the skater's counts would point elsewhere
    // in the list.
    const int p = NUM_GOALIE_BODY_SPHERES + NUM_GOALIE_STICK_SPHERES;
    const bVector4* w1 = g.GetWorldSpaceCollisionSpheresT1();
    EXPECT_EQ(GoalieSphereList[p].nJointIndex, eBJI_Puck);
    EXPECT_EQ(w1[p].w, 0.05f);
    // y = 25 comes from the body alone and z = 1 from the joint alone, so each transform is
    // checked on its own axis.
    EXPECT_FLOAT_EQ(w1[p].y, 25.0f);
    EXPECT_FLOAT_EQ(w1[p].z, 1.0f);
    // The slot just before the puck joint must hold the last stick sphere, which shows the stick
    // range ends where it should.
    EXPECT_EQ(w1[p - 1].w, GoalieStickSpheres[NUM_GOALIE_STICK_SPHERES - 1].rRadius);
    EXPECT_FLOAT_EQ(w1[60].z, GoalieBodySpheres[60].v4Location.z + 1.0f);
}
