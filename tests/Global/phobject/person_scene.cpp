// Two skaters meeting head-on along the boards with a loose puck between
// them, through the whole physics step: bodies, sticks, skates, the puck,
// the boards and the ice together.
#include <cmath>
#include <vector>

#include "StandingPose.h"
#include "biped_fixture.h"

namespace {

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
    PoseStanding(a, 1.0f);
    PoseStanding(b, -1.0f);
    a->nRosterNumber = 3;
    a->nTeamType = 0;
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
    PoseStanding(a, 1.0f);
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
