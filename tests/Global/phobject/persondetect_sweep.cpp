// The swept sphere-sphere test, and the fixture's posing that the other
// person tests rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/phobject/PersonCollision.h"
#include "biped_fixture.h"

namespace {

struct SweepCase {
    const char* what;
    float rA;
    bVector3 A0, A1;
    float rB;
    bVector3 B0, B1;
    bool hit;
    float t1, t2;
};

TEST(SphereSphereSweep, TableOfMotions)
{
    const bVector3 o(0.0f, 0.0f, 0.0f);
    const SweepCase cases[] = {
        // Overlapping (or exactly touching) at the start: both times 0.
        {"overlap at start", 0.5f, o, bVector3(5.0f, 0.0f, 0.0f), 0.5f, bVector3(0.5f, 0.0f, 0.0f),
         bVector3(0.5f, 0.0f, 0.0f), true, 0.0f, 0.0f},
        {"touching at start", 0.5f, o, o, 0.5f, bVector3(1.0f, 0.0f, 0.0f), bVector3(9.0f, 0.0f, 0.0f), true, 0.0f,
         0.0f},
        // Head-on along x: centres 2.5 apart close at 4 per interval; in at
        // distance 1 (t = 0.375), out at distance -1 (t = 0.875).
        {"head on", 0.5f, o, bVector3(2.0f, 0.0f, 0.0f), 0.5f, bVector3(2.5f, 0.0f, 0.0f),
         bVector3(0.5f, 0.0f, 0.0f), true, 0.375f, 0.875f},
        // Only B moves, and the roots lie beyond the interval: returned as they are.
        {"late", 0.25f, o, o, 0.25f, bVector3(4.5f, 0.0f, 0.0f), bVector3(3.5f, 0.0f, 0.0f), true, 4.0f, 5.0f},
        // Moving apart: both roots lie before the interval.
        {"receding", 0.25f, o, o, 0.25f, bVector3(1.5f, 0.0f, 0.0f), bVector3(2.5f, 0.0f, 0.0f), true, -2.0f,
         -1.0f},
        // Side by side at the same velocity: never closer.
        {"parallel", 0.5f, o, bVector3(3.0f, 0.0f, 0.0f), 0.5f, bVector3(0.0f, 2.0f, 0.0f),
         bVector3(3.0f, 2.0f, 0.0f), false, -7.0f, -7.0f},
        // Passing 2 m to the side of a sphere whose reach is 1 m.
        {"miss sideways", 0.5f, o, o, 0.5f, bVector3(-5.0f, 2.0f, 0.0f), bVector3(5.0f, 2.0f, 0.0f), false, -7.0f,
         -7.0f},
        // Grazing at exactly the sum of the radii: discriminant 0, a miss.
        {"graze", 0.5f, o, o, 0.5f, bVector3(-5.0f, 1.0f, 0.0f), bVector3(5.0f, 1.0f, 0.0f), false, -7.0f, -7.0f},
        // Height counts: 1 m above, reach 0.5.
        {"over", 0.25f, o, o, 0.25f, bVector3(-1.0f, 0.0f, 1.0f), bVector3(1.0f, 0.0f, 1.0f), false, -7.0f, -7.0f},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.what);
        float t1 = -7.0f, t2 = -7.0f;
        EXPECT_EQ(SphereSphereSweep(c.rA, c.A0, c.A1, c.rB, c.B0, c.B1, t1, t2), c.hit);
        EXPECT_NEAR(t1, c.t1, 1e-5f);
        EXPECT_NEAR(t2, c.t2, 1e-5f);
        EXPECT_LE(t1, t2);
        EXPECT_FALSE(std::isnan(t1));
        EXPECT_FALSE(std::isnan(t2));
    }
}

TEST(SphereSphereSweep, SymmetricInItsTwoSpheres)
{
    const bVector3 A0(0.3f, -0.2f, 0.1f), A1(1.3f, 0.4f, 0.1f);
    const bVector3 B0(2.0f, 0.5f, 0.0f), B1(0.5f, 0.1f, 0.05f);
    float t1 = 0, t2 = 0, u1 = 0, u2 = 0;
    ASSERT_TRUE(SphereSphereSweep(0.2f, A0, A1, 0.1f, B0, B1, t1, t2));
    ASSERT_TRUE(SphereSphereSweep(0.1f, B0, B1, 0.2f, A0, A1, u1, u2));
    EXPECT_NEAR(t1, u1, 1e-5f);
    EXPECT_NEAR(t2, u2, 1e-5f);
    // At t1 the centres are exactly the sum of the radii apart.
    const float dx = (B0.x + t1 * (B1.x - B0.x)) - (A0.x + t1 * (A1.x - A0.x));
    const float dy = (B0.y + t1 * (B1.y - B0.y)) - (A0.y + t1 * (A1.y - A0.y));
    const float dz = (B0.z + t1 * (B1.z - B0.z)) - (A0.z + t1 * (A1.z - A0.z));
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.3f, 1e-4f);
}

class PersonFixture : public BipedFixture {};

TEST_F(PersonFixture, PlacedSpheresLandWhereAsked)
{
    struct Case {
        eObjectType type;
        int sphere;
    };
    const Case cases[] = {{SKATER, 0}, {SKATER, 40}, {GOALIE, 33}, {GOALIE, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sphere);
        tPhysicsBiped* b = MakeBiped(c.type, bVector3(1.0f, 2.0f, 0.0f));
        Move(b, bVector3(1.0f, 2.0f, 0.0f), bVector3(1.5f, 2.0f, 0.0f));
        PlaceSphere(b, c.sphere, bVector3(3.0f, 4.0f, 0.5f), bVector3(3.25f, 4.0f, 0.25f));
        b->BuildCollisionSpheres(b->nNumStickCollisionSpheres, false);
        const bVector4& w0 = b->GetWorldSpaceCollisionSpheresT0()[c.sphere];
        const bVector4& w1 = b->GetWorldSpaceCollisionSpheresT1()[c.sphere];
        EXPECT_NEAR(w0.x, 3.0f, 1e-5f);
        EXPECT_NEAR(w0.y, 4.0f, 1e-5f);
        EXPECT_NEAR(w0.z, 0.5f, 1e-5f);
        EXPECT_NEAR(w1.x, 3.25f, 1e-5f);
        EXPECT_NEAR(w1.z, 0.25f, 1e-5f);
        EXPECT_EQ(w1.w, b->CollisionSphereList[c.sphere].rRadius);
        EXPECT_NEAR(b->v4CollisionSphereVelocities[c.sphere].x, 0.25f / Dt(), 1e-2f);
        // A sphere on a parked joint stays overhead.
        const int other = c.sphere == 0 ? 1 : 0;
        EXPECT_GT(b->GetWorldSpaceCollisionSpheresT1()[other].z, 5.0f);
    }
}

}  // namespace
