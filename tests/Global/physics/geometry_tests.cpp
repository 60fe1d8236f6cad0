// The primitive tests on hand-computed cases: swept spheres, quads, segments
// against quads, and the puck's cylinder against the ice.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/CollisionTests.h"
#include "Global/src/physics/RigidBody.h"

namespace {

bVector4 P(float x, float y, float z, float w = 0.0f)
{
    return bVector4(x, y, z, w);
}

}  // namespace

TEST(SweepTestSpheresB, Cases)
{
    struct Case {
        const char* name;
        bVector4 a, b, rel;
        float r;
        eSphereSweepFlags flags;
        float result;
    };
    const Case cases[] = {
        // |d1| = r exactly: touching is free.
        {"touch at end", P(0, 0, 0), P(3, 0, 0), P(-1, 0, 0), 2.0f, eSS_Free, 1.0f},
        {"apart throughout", P(0, 0, 0), P(5, 0, 0), P(-1, 0, 0), 2.0f, eSS_Free, 1.0f},
        // Ends 1.5 apart with radii summing to 2: overlap of 0.5 at the end.
        {"overlap at end", P(0, 0, 0), P(3, 0, 0), P(-1.5f, 0, 0), 2.0f, eSS_Overlap, -0.5f},
        // Passes straight through the other centre: a hit inside the interval.
        {"passes through", P(0, 0, 0), P(3, 0, 0), P(-6, 0, 0), 1.0f, eSS_PotentialPenetration, 1.0f},
        // Centres pass each other (d0 . d1 < 0) but 2 m apart sideways.
        {"passes wide", P(0, 0, 0), P(3, 2, 0), P(-6, 0, 0), 1.0f, eSS_Free, 1.0f},
    };
    for (const Case& c : cases) {
        eSphereSweepFlags flags = eSS_Overlap;
        float result = SweepTestSpheresB(c.a, c.b, c.rel, c.r, &flags);
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_FLOAT_EQ(result, c.result) << c.name;
    }
}

TEST(SweepTestSpheres, Cases)
{
    struct Case {
        const char* name;
        bVector4 a0, b0, a1, b1;
        eSphereSweepFlags flags;
        float result;
    };
    const Case cases[] = {
        // No relative motion, centres 1 apart, radii 1 and 1: overlap 1.
        {"still overlap", P(0, 0, 0, 1), P(1, 0, 0, 1), P(0, 0, 0, 1), P(1, 0, 0, 1), eSS_Overlap, -1.0f},
        {"still apart", P(0, 0, 0, 0.5f), P(3, 0, 0, 0.5f), P(0, 0, 0, 0.5f), P(3, 0, 0, 0.5f), eSS_Free, 2.0f},
        // The first sphere travels 10 m past the second, 0.5 m off its path.
        {"fly-by hit", P(-5, 0.5f, 0, 0.25f), P(0, 0, 0, 0.5f), P(5, 0.5f, 0, 0.25f), P(0, 0, 0, 0.5f),
         eSS_PotentialPenetration, -0.25f},
        // Same path 2 m off: the closest approach is 2 m.
        {"fly-by miss", P(-5, 2, 0, 0.25f), P(0, 0, 0, 0.5f), P(5, 2, 0, 0.25f), P(0, 0, 0, 0.5f), eSS_Free, 1.25f},
        // Stops short: the closest point is the end, 3 m away.
        {"stops short", P(-5, 0, 0, 0.25f), P(0, 0, 0, 0.5f), P(-3, 0, 0, 0.25f), P(0, 0, 0, 0.5f), eSS_Free, 2.25f},
        // Moves 0.1 m (less than both radii) into overlap.
        {"small move", P(-0.7f, 0, 0, 0.4f), P(0, 0, 0, 0.5f), P(-0.6f, 0, 0, 0.4f), P(0, 0, 0, 0.5f), eSS_Overlap,
         -0.3f},
    };
    for (const Case& c : cases) {
        eSphereSweepFlags flags = eSS_Overlap;
        float result = SweepTestSpheres(c.a0, c.b0, c.a1, c.b1, &flags);
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_NEAR(result, c.result, 1e-6f) << c.name;
    }
}

class FaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 2 x 1 rectangle in the plane z = 1, wound counter-clockwise from above.
        bVector4 p1 = P(0, 0, 1, 1), p2 = P(2, 0, 1, 1), p3 = P(2, 1, 1, 1), p4 = P(0, 1, 1, 1);
        InitCollisionFace(&face, p1, p2, p3, p4);
    }
    tCollisionFace4 face;
};

TEST_F(FaceTest, InitSetsEdgesAndNormal)
{
    EXPECT_FLOAT_EQ(face.V1.x, 2.0f);
    EXPECT_FLOAT_EQ(face.V2.y, 1.0f);
    EXPECT_FLOAT_EQ(face.V3.x, -2.0f);
    EXPECT_FLOAT_EQ(face.V4.y, -1.0f);
    EXPECT_FLOAT_EQ(face.B.x, face.V1.x);
    EXPECT_FLOAT_EQ(face.C.y, face.V2.y);
    EXPECT_FLOAT_EQ(face.Normal.z, 2.0f);
    EXPECT_FLOAT_EQ(face.UnitNormal.z, 1.0f);
    EXPECT_FLOAT_EQ(face.UnitNormal.x, 0.0f);
    EXPECT_FLOAT_EQ(face.rNormalMultiplier, 1.0f);
}

TEST_F(FaceTest, PointInQuad)
{
    struct Case {
        bVector4 p;
        bool inside;
    };
    const Case cases[] = {
        {P(1, 0.5f, 1), true},  {P(0, 0, 1), true},       {P(2, 1, 1), true},
        {P(-0.01f, 0.5f, 1), false}, {P(1, 1.01f, 1), false}, {P(2.5f, 0.5f, 1), false},
        // Only the projection counts: a point above the face is inside.
        {P(1, 0.5f, 7), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInQuad(c.p, face), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST_F(FaceTest, IntersectLineFace)
{
    struct Case {
        const char* name;
        bVector4 a, b;
        bool hit;
        float t;  // checked when the plane is crossed within [0, 1]
    };
    const Case cases[] = {
        {"straight down through", P(1, 0.5f, 3), P(0, 0, -4), true, 0.5f},
        {"from below", P(0.5f, 0.5f, 0), P(0, 0, 2), true, 0.5f},
        {"crosses the plane outside", P(3, 0.5f, 3), P(0, 0, -4), false, 0.5f},
        {"stops above", P(1, 0.5f, 3), P(0, 0, -1), false, 2.0f},
        {"parallel", P(1, 0.5f, 1), P(1, 0, 0), false, -1.0f},
    };
    for (const Case& c : cases) {
        tCollisionLine line;
        line.A = c.a;
        line.B = c.b;
        float t = -1.0f;
        EXPECT_EQ(IntersectLineFace(face, line, t), c.hit) << c.name;
        EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }
}

// The puck: radius 0.0381 m, half-height 0.0127 m, axis along body z.
class CylinderPlaneTest : public ::testing::Test {
protected:
    static constexpr float R = 0.0381f;
    static constexpr float H = 0.0127f;

    void SetUp() override
    {
        tBaseCollisionEngine::_Initialize(oidNumID);
        cylinder.v4Axis = P(0, 0, 1);
        cylinder.rRadius = R;
        cylinder.rHalfHeight = H;
        ice.v4Normal = P(0, 0, 1);
        ice.v4Point = P(0, 0, 0, 1);
    }
    void TearDown() override { tBaseCollisionEngine::Shutdown(); }

    // The puck's trial slot is what the test reads.
    void Place(float z, float vz, const tQuaternion& q = tQuaternion(1, 0, 0, 0))
    {
        puck.Teleport(q);
        puck.Teleport(bVector3(0.0f, 0.0f, z));
        puck.ToggleStates();
        puck.SetVelocityVector(bVector3(0.5f, 0.0f, vz));
        puck.ToggleStates();
    }

    eCollisionState Test(tCollisionContact** c) { return tBaseCollisionEngine::TestCylinderPlane(c, puck, cylinder, ice); }

    tRigidBody puck;
    tCylinder cylinder;
    tPlane ice;
};

TEST_F(CylinderPlaneTest, FlatPuckCases)
{
    struct Case {
        const char* name;
        float gap;  // bottom face above the ice
        float vz;
        eCollisionState state;
    };
    const Case cases[] = {
        {"just above, falling fast", 0.004f, -2.0f, ecs_Colliding},
        {"just above, falling slowly", 0.004f, -1.0f, ecs_RestingContact},
        {"just above, rising", 0.004f, 1.0f, ecs_SeparatingPenetration},
        {"in the ice, falling", -0.01f, -1.0f, ecs_Penetrating},
        {"in the ice, rising", -0.01f, 1.0f, ecs_SeparatingPenetration},
        {"at the falling threshold", 0.0f, -1.8f, ecs_Colliding},
    };
    for (const Case& c : cases) {
        Place(H + c.gap, c.vz);
        tCollisionContact* contact = nullptr;
        EXPECT_EQ(Test(&contact), c.state) << c.name;
        ASSERT_NE(contact, nullptr) << c.name;
        EXPECT_EQ(contact->ContactType, c.state) << c.name;
        EXPECT_EQ(contact->nExtraInfo, 0) << c.name;
        EXPECT_NEAR(contact->rPenetrationDepth, c.gap, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(contact->rNormalSpeed, c.vz) << c.name;
        EXPECT_FLOAT_EQ(contact->v4TangentialVelocity.x, 0.5f) << c.name;
        EXPECT_FLOAT_EQ(contact->v4TangentialVelocity.z, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(contact->v4Normal.z, 1.0f) << c.name;
        EXPECT_EQ(contact->o1, nullptr) << c.name;
    }
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 6);
}

TEST_F(CylinderPlaneTest, FarAboveIsFreeAndMakesNoContact)
{
    Place(H + 0.006f, -5.0f);
    tCollisionContact* contact = nullptr;
    EXPECT_EQ(Test(&contact), ecs_Free);
    EXPECT_EQ(contact, nullptr);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0);
}

TEST_F(CylinderPlaneTest, GivenContactIsRefreshedNotReplaced)
{
    Place(H + 0.001f, -0.5f);
    tCollisionContact* contact = nullptr;
    ASSERT_EQ(Test(&contact), ecs_RestingContact);
    tCollisionContact* first = contact;
    Place(H - 0.02f, -0.5f);
    EXPECT_EQ(Test(&contact), ecs_Penetrating);
    EXPECT_EQ(contact, first);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 1);
    EXPECT_NEAR(contact->rPenetrationDepth, -0.02f, 1e-6f);
}

TEST_F(CylinderPlaneTest, StandingOnTheRim)
{
    // A quarter turn about x stands the puck on its edge.
    const float h = std::sqrt(0.5f);
    Place(R + 0.002f, -0.5f, tQuaternion(h, h, 0, 0));
    tCollisionContact* contact = nullptr;
    EXPECT_EQ(Test(&contact), ecs_RestingContact);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->nExtraInfo, 1);
    EXPECT_NEAR(contact->rPenetrationDepth, 0.002f, 1e-6f);
}

TEST_F(CylinderPlaneTest, TiltedPuckTouchesWithItsLowestRimPoint)
{
    // Tilted by 30 degrees about x: the lowest rim point lies R sin 30 + H cos 30
    // below the centre, and R cos 30 - H sin 30 to one side along y.
    const float angle = 0.5235988f;
    const float drop = R * std::sin(angle) + H * std::cos(angle);
    const float side = R * std::cos(angle) - H * std::sin(angle);
    const float z = drop + 0.003f;
    Place(z, -0.5f, tQuaternion(std::cos(angle / 2), std::sin(angle / 2), 0, 0));
    tCollisionContact* contact = nullptr;
    EXPECT_EQ(Test(&contact), ecs_Colliding);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->nExtraInfo, 2);
    EXPECT_NEAR(contact->rPenetrationDepth, 0.003f, 1e-5f);
    EXPECT_NEAR(contact->v4Location.z, 0.003f, 1e-5f);
    EXPECT_NEAR(contact->v4Location.x, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(contact->v4Location.y), side, 1e-5f);
}
