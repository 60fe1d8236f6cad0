// The world-space frustum planes of a camera that stands away from the
// origin and looks along a turned axis: a sphere, cylinder or point is
// placed just inside and just outside each plane in the camera's own frame
// and carried into the world, so that a plane with a wrong sign, a wrong
// offset or a wrong axis puts one of them on the wrong side.
#include <gtest/gtest.h>

#include <cmath>

#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

using MS = DadiMatrixSystem;

constexpr float kPi = 3.14159265f;
constexpr unsigned short kFov90 = 16384;
constexpr float kAspect = 0.875f;
constexpr float kNearZ = 0.5f;

// Where the planes of the projection below lie in the camera's frame
// (x right, y down, z ahead): the screen's side edges are 250 pixels from
// the centre at a projection distance of 500 and a horizontal scale of
// 0.875, so x = +-z / 1.75; its top and bottom edges 250 x 0.9333 pixels
// away at a vertical scale of 0.9333, so y = +-z / 2; the near plane at the
// near depth.
constexpr float kSideSlope = 1.0f / 1.75f;
constexpr float kVerticalSlope = 0.5f;

struct Vec {
    float x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(float s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return (1.0f / std::sqrt(Dot(a, a))) * a; }

// A camera at `position` heading `yaw` degrees from the +y axis towards +x,
// pitched up by `pitch` and rolled clockwise by `roll`.
struct Camera {
    const char* name;
    Vec position;
    float yaw, pitch, roll;
};

const Camera kCameras[] = {
    {"behind the blue line, turned and looking down", {30.0f, -45.0f, 12.0f}, 35.0f, -15.0f, 0.0f},
    {"in the far corner, looking back and up, rolled", {-80.0f, 120.0f, 3.0f}, 200.0f, 10.0f, 20.0f},
    {"high above the side, looking across", {150.0f, 60.0f, 90.0f}, -95.0f, -40.0f, -10.0f},
};

// The camera's axes in the world.
struct Frame {
    Vec origin, right, down, ahead;

    Vec ToWorld(Vec v) const { return origin + v.x * right + v.y * down + v.z * ahead; }
};

Frame FrameOf(const Camera& c)
{
    const float yaw = c.yaw * kPi / 180.0f, pitch = c.pitch * kPi / 180.0f, roll = c.roll * kPi / 180.0f;
    const Vec ahead = {std::cos(pitch) * std::sin(yaw), std::cos(pitch) * std::cos(yaw), std::sin(pitch)};
    const Vec right0 = Unit(Cross(ahead, {0.0f, 0.0f, 1.0f}));
    const Vec down0 = Cross(ahead, right0);
    const Vec right = std::cos(roll) * right0 + std::sin(roll) * down0;
    const Vec down = -std::sin(roll) * right0 + std::cos(roll) * down0;
    return {c.position, right, down, ahead};
}

// World to view for row vectors: the view coordinates are the offsets from
// the camera along its axes.
bMatrix4x4 WorldToView(const Frame& f)
{
    const Vec p = f.origin;
    return bMatrix4x4{f.right.x, f.down.x, f.ahead.x, 0.0f,
                      f.right.y, f.down.y, f.ahead.y, 0.0f,
                      f.right.z, f.down.z, f.ahead.z, 0.0f,
                      -Dot(p, f.right), -Dot(p, f.down), -Dot(p, f.ahead), 1.0f};
}

// Each plane as a point on it and its outward unit normal, in the camera's
// frame. The points sit off the screen's axes so that every coordinate
// counts.
struct Plane {
    const char* name;
    int index;
    Vec onPlane;
    Vec outward;
};

const Plane kPlanes[] = {
    {"right edge", 0, {kSideSlope * 20.0f, 2.0f, 20.0f}, Unit({1.0f, 0.0f, -kSideSlope})},
    {"left edge", 1, {-kSideSlope * 20.0f, -3.0f, 20.0f}, Unit({-1.0f, 0.0f, -kSideSlope})},
    {"edge at y = -z / 2", 2, {1.5f, -kVerticalSlope * 20.0f, 20.0f}, Unit({0.0f, -1.0f, -kVerticalSlope})},
    {"edge at y = z / 2", 3, {-2.5f, kVerticalSlope * 20.0f, 20.0f}, Unit({0.0f, 1.0f, -kVerticalSlope})},
    {"near", 4, {0.3f, -0.2f, kNearZ}, {0.0f, 0.0f, -1.0f}},
};

// A margin far above the rounding of world coordinates in the hundreds.
constexpr float kMargin = 0.05f;

class WorldFrustumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bMatrix4x4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        MS::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
        bMatrix4x4 projection;
        arBuildProjectionMatrix(projection, kFov90, kAspect, 500.0f, kNearZ, 2300.0f, 64511.0f, 0.0f);
        MS::SetTransform(ARESTRANSFORMSTATE_PROJECTION, projection);
    }
    static Frame LookFrom(const Camera& c)
    {
        const Frame f = FrameOf(c);
        bMatrix4x4 view = WorldToView(f);
        MS::SetTransform(ARESTRANSFORMSTATE_VIEW, view);
        return f;
    }
    // The point `outside` beyond the plane (negative: inside), in the world.
    static bVector3 Beyond(const Frame& f, const Plane& p, float outside)
    {
        const Vec w = f.ToWorld(p.onPlane + outside * p.outward);
        return bVector3(w.x, w.y, w.z);
    }
};

TEST_F(WorldFrustumTest, SpheresJustInsideAndJustOutsideEveryPlane)
{
    const float radius = 1.0f;
    for (const Camera& camera : kCameras) {
        const Frame f = LookFrom(camera);
        for (const Plane& plane : kPlanes) {
            // Its centre beyond the plane by less than its radius: it still
            // reaches in. By more: it is wholly outside.
            bVector3 reaching = Beyond(f, plane, radius - kMargin);
            bVector3 outside = Beyond(f, plane, radius + kMargin);
            bVector3 inside = Beyond(f, plane, -kMargin);
            EXPECT_EQ(MS::IsSphereInFrustum(&reaching, radius), 1) << camera.name << ", " << plane.name;
            EXPECT_EQ(MS::IsSphereInFrustum(&outside, radius), 0) << camera.name << ", " << plane.name;
            EXPECT_EQ(MS::IsSphereInFrustum(&inside, 0.0f), 1) << camera.name << ", " << plane.name;
            bVector3 point = Beyond(f, plane, kMargin);
            EXPECT_EQ(MS::IsSphereInFrustum(&point, 0.0f), 0) << camera.name << ", " << plane.name;
        }
    }
}

TEST_F(WorldFrustumTest, PlanesAreUnitAndFaceTheViewAxis)
{
    for (const Camera& camera : kCameras) {
        const Frame f = LookFrom(camera);
        // Far along the view axis everything is inside: there is no far plane.
        for (float distance : {10.0f, 2000.0f, 100000.0f}) {
            const Vec w = f.ToWorld({0.0f, 0.0f, distance});
            bVector3 centre(w.x, w.y, w.z);
            EXPECT_EQ(MS::IsSphereInFrustum(&centre, 0.0f), 1) << camera.name << " at " << distance;
        }
        for (const Plane& plane : kPlanes) {
            const bVector4& p = MS::arClipFrustum[plane.index];
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f, 1e-5f) << camera.name << ", " << plane.name;
            // The world normal is the camera-frame inward normal turned
            // into the world.
            const Vec inward = (-1.0f) * plane.outward;
            const Vec n = inward.x * f.right + inward.y * f.down + inward.z * f.ahead;
            EXPECT_NEAR(p.x, n.x, 1e-4f) << camera.name << ", " << plane.name;
            EXPECT_NEAR(p.y, n.y, 1e-4f) << camera.name << ", " << plane.name;
            EXPECT_NEAR(p.z, n.z, 1e-4f) << camera.name << ", " << plane.name;
        }
    }
}

TEST_F(WorldFrustumTest, CylindersTakeTheSideMarginOnTheSidesAndNearAndTheHeightAtTopAndBottom)
{
    for (const Camera& camera : kCameras) {
        const Frame f = LookFrom(camera);
        for (const Plane& plane : kPlanes) {
            const bool vertical = plane.index == 2 || plane.index == 3;
            bVector3 centre = Beyond(f, plane, 1.0f);
            const float reaches = 1.0f + kMargin, short_ = 1.0f - kMargin, huge = 50.0f;
            // The margin that counts for this plane reaches in; the other
            // one never helps.
            const float inR = vertical ? short_ : reaches, inH = vertical ? reaches : short_;
            EXPECT_EQ(MS::IsCylinderInFrustum(&centre, inR, inH), 1) << camera.name << ", " << plane.name;
            const float outR = vertical ? huge : short_, outH = vertical ? short_ : huge;
            EXPECT_EQ(MS::IsCylinderInFrustum(&centre, outR, outH), 0) << camera.name << ", " << plane.name;
        }
    }
}

TEST_F(WorldFrustumTest, NearPlaneMarginAndScreenCentreFollowTheCamera)
{
    const Plane& near = kPlanes[4];
    for (const Camera& camera : kCameras) {
        const Frame f = LookFrom(camera);
        bVector3 behind = Beyond(f, near, 0.3f);
        EXPECT_EQ(MS::IsWithinNearPlane(&behind, 0.3f + kMargin), 1) << camera.name;
        EXPECT_EQ(MS::IsWithinNearPlane(&behind, 0.3f - kMargin), 0) << camera.name;
        bVector3 front = Beyond(f, near, -kMargin);
        EXPECT_EQ(MS::IsWithinNearPlane(&front, 0.0f), 1) << camera.name;

        // A point straight ahead lands on the screen's centre; one straight
        // behind is clipped.
        MS::RebuildCTM(0);
        const Vec ahead = f.ToWorld({0.0f, 0.0f, 25.0f});
        bVector3 p(ahead.x, ahead.y, ahead.z);
        bVector2 screen;
        EXPECT_EQ(MS::IsLocalClipped(&p, &screen), 0) << camera.name;
        EXPECT_NEAR(screen.x, 2048.0f, 1.0f) << camera.name;
        EXPECT_NEAR(screen.y, 2048.0f, 1.0f) << camera.name;
        const Vec back = f.ToWorld({0.0f, 0.0f, -25.0f});
        bVector3 q(back.x, back.y, back.z);
        EXPECT_EQ(MS::IsLocalClipped(&q, nullptr), 1) << camera.name;
    }
}

}  // namespace
