// Two skaters meeting head-on along the boards with a loose puck between
// them, through the whole physics step: bodies, sticks, skates, the puck,
// the boards and the ice together.
#include <cmath>
#include <vector>

#include "biped_fixture.h"

namespace {

// A skater standing upright, facing along y (+1 or -1): legs under the
// pelvis, arms at the sides, the stick hands in front and the puck joint on
// the ice ahead of the stick.
void Stand(tPhysicsBiped* b, float facing)
{
    struct Joint {
        int index;
        float x, ahead, z;
    };
    const Joint pose[] = {
        {eBJI_Bip01, 0.0f, 0.0f, 1.0f},        {eBJI_Pelvis, 0.0f, 0.0f, 1.0f},
        {eBJI_Spine, 0.0f, 0.0f, 1.15f},       {eBJI_L_Thigh, -0.1f, 0.0f, 0.9f},
        {eBJI_L_Calf, -0.1f, 0.0f, 0.5f},      {eBJI_L_Foot, -0.1f, 0.05f, 0.1f},
        {eBJI_R_Thigh, 0.1f, 0.0f, 0.9f},      {eBJI_R_Calf, 0.1f, 0.0f, 0.5f},
        {eBJI_R_Foot, 0.1f, 0.05f, 0.1f},      {eBJI_Spine1, 0.0f, 0.0f, 1.3f},
        {eBJI_Spine2, 0.0f, 0.0f, 1.4f},       {eBJI_Neck, 0.0f, 0.0f, 1.55f},
        {eBJI_Head, 0.0f, 0.0f, 1.65f},        {eBJI_Head_Prop, 0.0f, 0.0f, 1.75f},
        {eBJI_L_Clavicle, -0.1f, 0.0f, 1.45f}, {eBJI_L_UpperArm, -0.2f, 0.0f, 1.4f},
        {eBJI_L_Forearm, -0.25f, 0.1f, 1.15f}, {eBJI_L_Hand, -0.2f, 0.3f, 1.0f},
        {eBJI_L_Finger0, -0.2f, 0.32f, 1.0f},  {eBJI_L_Finger01, -0.2f, 0.34f, 1.0f},
        {eBJI_L_Finger1, -0.2f, 0.32f, 0.98f}, {eBJI_L_Finger11, -0.2f, 0.34f, 0.98f},
        {eBJI_L_Prop, -0.2f, 0.35f, 1.0f},     {eBJI_R_Clavicle, 0.1f, 0.0f, 1.45f},
        {eBJI_R_UpperArm, 0.2f, 0.0f, 1.4f},   {eBJI_R_Forearm, 0.25f, 0.1f, 1.15f},
        {eBJI_R_Hand, 0.2f, 0.35f, 0.8f},      {eBJI_R_Finger0, 0.2f, 0.37f, 0.8f},
        {eBJI_R_Finger01, 0.2f, 0.39f, 0.8f},  {eBJI_R_Finger1, 0.2f, 0.37f, 0.78f},
        {eBJI_R_Finger11, 0.2f, 0.39f, 0.78f}, {eBJI_R_Prop, 0.2f, 0.4f, 0.96f},
        {eBJI_Puck, 0.0f, 0.9f, 0.02f},
    };
    static_assert(std::size(pose) == NUM_BIPED_JOINTS, "every joint placed");
    for (const Joint& j : pose) {
        const bVector3 at(j.x * facing, j.ahead * facing, j.z);
        b->JointMatrixBuffers[0][j.index] = bMatrix4x4();
        b->JointMatrixBuffers[0][j.index].m11 = b->JointMatrixBuffers[0][j.index].m22 = 1.0f;
        b->JointMatrixBuffers[0][j.index].m33 = b->JointMatrixBuffers[0][j.index].m44 = 1.0f;
        b->JointMatrixBuffers[0][j.index].m41 = at.x;
        b->JointMatrixBuffers[0][j.index].m42 = at.y;
        b->JointMatrixBuffers[0][j.index].m43 = at.z;
        b->JointMatrixBuffers[1][j.index] = b->JointMatrixBuffers[0][j.index];
    }
    // The stick runs along the hand joint's -y: point it forward and down so
    // that the blade lies on the ice ahead of the skater.
    for (bMatrix4x4* m : {&b->JointMatrixBuffers[0][eBJI_R_Prop], &b->JointMatrixBuffers[1][eBJI_R_Prop]}) {
        m->m11 = facing;
        m->m12 = m->m13 = 0.0f;
        m->m21 = 0.0f;
        m->m22 = -0.8f * facing;
        m->m23 = 0.6f;
        m->m31 = 0.0f;
        m->m32 = -0.6f * facing;
        m->m33 = -0.8f;
    }
    b->nObjectSpaceCollisionSpheresValid[0] = b->nObjectSpaceCollisionSpheresValid[1] = 0;
    b->m_bSpheresOrientationAndPositionDirty = 1;
}

float Distance2D(const bVector4& a, const bVector4& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool Finite(const bVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

class PersonScene : public BipedFixture {};

TEST_F(PersonScene, TwoSkatersCollideAlongTheBoardsOverALoosePuck)
{
    // 1.5 m off the side boards, 4 m apart, closing at 6 m/s each.
    const float x = RINK_HALF_WIDTH - 1.5f;
    tPhysicsBiped* a = MakeBiped(SKATER, bVector3(x, -2.0f, 0.0f));
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(x, 2.0f, 0.0f));
    Stand(a, 1.0f);
    Stand(b, -1.0f);
    a->nRosterNumber = 3;
    b->nRosterNumber = 5;
    b->nTeamType = 1;
    for (tBipedState& s : a->SV)
        s.b.v4Velocity = bVector4(0.0f, 6.0f, 0.0f, 0.0f);
    for (tBipedState& s : b->SV)
        s.b.v4Velocity = bVector4(0.0f, -6.0f, 0.0f, 0.0f);
    // The puck lies where the first skater's blade will sweep through it.
    const bVector3 spot(x + 0.35f, 0.0f, tDrawablePuck::rHalfHeight);
    tPhysicsPuck* puck = MakePuck(spot, spot);
    for (tRigidBodyState* s : {&puck->Current(), &puck->Trial()})
        s->v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);

    const float momentumBefore = tPhysicsBiped::MASS * (a->Current().b.v4Velocity.y + b->Current().b.v4Velocity.y);
    float closest = 100.0f;
    bool met = false;
    bVector4 puckBefore = puck->Current().v4Position;
    for (int frame = 0; frame < 60; ++frame) {
        Run(1);
        // Nothing here moves faster than 6 m/s, so even a full rebound off a
        // blade keeps the puck well under 12 m/s: it never jumps.
        const bVector4& puckNow = puck->Current().v4Position;
        EXPECT_LT(std::hypot(puckNow.x - puckBefore.x, puckNow.y - puckBefore.y, puckNow.z - puckBefore.z), 0.2f)
            << frame;
        puckBefore = puckNow;
        const bVector4& pa = a->Current().a.v4Position;
        const bVector4& pb = b->Current().a.v4Position;
        ASSERT_TRUE(Finite(pa) && Finite(pb) && Finite(puck->Current().v4Position)) << frame;
        ASSERT_TRUE(Finite(a->Current().b.v4Velocity) && Finite(b->Current().b.v4Velocity)) << frame;
        closest = std::fmin(closest, Distance2D(pa, pb));
        // The two 0.5 m bodies never overlap by more than the 1 cm the
        // response lets stand (and its 1 mm slack).
        EXPECT_GE(Distance2D(pa, pb), 1.0f - 0.011f) << frame;
        // Nobody goes through the boards, and the puck stays in the rink.
        for (const bVector4* p : {&pa, &pb})
            EXPECT_LT(std::fabs(p->x), RINK_HALF_WIDTH) << frame;
        EXPECT_LT(std::fabs(puck->Current().v4Position.x), RINK_HALF_WIDTH) << frame;
        EXPECT_GE(puck->Current().v4Position.z, 0.0f) << frame;
        // Pushes and impulses between two people are equal and opposite.
        const float momentum = tPhysicsBiped::MASS * (a->Current().b.v4Velocity.y + b->Current().b.v4Velocity.y);
        EXPECT_NEAR(momentum, momentumBefore, 1e-3f) << frame;
        met = met || a->Current().b.v4Velocity.y < 0.0f;
    }
    ASSERT_TRUE(met) << "the skaters never met (closest " << closest << " m)";
    // They bounced: each now moves back the way he came, slower.
    EXPECT_LT(a->Current().b.v4Velocity.y, 0.0f);
    EXPECT_GT(b->Current().b.v4Velocity.y, 0.0f);
    EXPECT_LT(std::fabs(a->Current().b.v4Velocity.y), 6.0f);
    // Sideways motion comes only from the pushes, which are along the line
    // between them.
    EXPECT_NEAR(a->Current().b.v4Velocity.x, -b->Current().b.v4Velocity.x, 1e-4f);

    // One body check, naming both people; the puck was hit by somebody.
    EXPECT_EQ(CountPosted(ET_PERSONHITPERSON), 1);
    const tEvent* hit = FirstPosted(ET_PERSONHITPERSON);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE((hit->Players[0] == 3 && hit->Players[1] == 256 + 5) ||
                (hit->Players[0] == 256 + 5 && hit->Players[1] == 3));
    EXPECT_GT(hit->Intensity, 25.0f);
    EXPECT_GE(CountPosted(ET_PUCKHITPLAYER), 1);
    EXPECT_EQ(CountPosted(ET_PLAYERHITBOARDS), 0);
}

TEST_F(PersonScene, SkaterDrivenIntoTheBoardsStopsAtThem)
{
    const float x = RINK_HALF_WIDTH - 1.0f;
    tPhysicsBiped* a = MakeBiped(SKATER, bVector3(x, 0.0f, 0.0f));
    Stand(a, 1.0f);
    for (tBipedState& s : a->SV)
        s.b.v4Velocity = bVector4(8.0f, 0.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 30; ++frame) {
        Run(1);
        ASSERT_TRUE(Finite(a->Current().a.v4Position)) << frame;
        // No body sphere ends a frame more than a centimetre into the boards
        // (the body joints are not rotated, so a sphere sits at the body's
        // position plus its joint's place plus its own offset).
        const bVector4& p = a->Current().a.v4Position;
        for (int i = 0; i < a->nNumBodyCollisionSpheres; ++i) {
            const tHeirarchicalSphere& s = a->CollisionSphereList[i];
            const bMatrix4x4& joint = a->JointMatrixBuffers[a->nJointBufferIndexT1][s.nJointIndex];
            const bVector3 q(p.x + joint.m41 + s.v4Location.x, p.y + joint.m42 + s.v4Location.y,
                             p.z + joint.m43 + s.v4Location.z);
            const int zone = tCollisionEngine::CalculateCollisionZone(q, s.rRadius);
            if (zone == 4)
                continue;
            bVector3 n;
            const float clearance = tCollisionEngine::CalculateBoardContactInformation(n, q, zone, s.rRadius);
            EXPECT_GT(clearance, -0.01f) << "frame " << frame << " sphere " << i;
        }
    }
    // He comes off the boards (restitution 0.1) and the hit is reported once.
    EXPECT_LE(a->Current().b.v4Velocity.x, 0.0f);
    EXPECT_EQ(CountPosted(ET_PLAYERHITBOARDS), 1);
}
