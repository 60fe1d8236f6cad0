/*
 * Tests the transform state, frustum and clip tests, matrix stack and matrix builders of the
 * matrix system. SetTransform stores a world, view or projection matrix; a world change reaches
 * the combined local matrices only through RebuildCTM, while view and projection changes refresh
 * the world-to-screen matrix and the frustum planes at once. The state is static and shared by the
 * tests, so the fixture puts back known transforms and an empty stack before each of its tests.
 * The expected numbers follow from that fixture's projection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

using MS = DadiMatrixSystem;

constexpr bMatrix4x4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A quarter of the 65536 steps of an unsigned short, so a full turn spans the 16-bit range.
constexpr unsigned short kFov90 = 16384;

// The offset goes in the fourth row because points are row vectors multiplied on the left, as in
// Transform.
bMatrix4x4 Translation(float x, float y, float z) {
    bMatrix4x4 m = kIdentity;
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    return m;
}

// m44 stays 1, so w is not scaled and the factor still shows after a divide by w.
bMatrix4x4 Scale(float s) {
    bMatrix4x4 m = kIdentity;
    m.m11 = s;
    m.m22 = s;
    m.m33 = s;
    return m;
}

// Compares exactly, with no tolerance, so it suits copies and results without rounding. A NaN in
// either matrix makes them differ.
bool SameMatrix(const bMatrix4x4& a, const bMatrix4x4& b) {
    const float fa[16] = {a.m11, a.m12, a.m13, a.m14, a.m21, a.m22, a.m23, a.m24,
                          a.m31, a.m32, a.m33, a.m34, a.m41, a.m42, a.m43, a.m44};
    const float fb[16] = {b.m11, b.m12, b.m13, b.m14, b.m21, b.m22, b.m23, b.m24,
                          b.m31, b.m32, b.m33, b.m34, b.m41, b.m42, b.m43, b.m44};
    for (int n = 0; n < 16; ++n) {
        if (fa[n] != fb[n])
            return false;
    }
    return true;
}

// An independent row-vector product, p times m, with no divide by w. Applying matrix A and then B
// therefore equals one transform by A * B.
bVector4 Transform(const bVector4& p, const bMatrix4x4& m) {
    return bVector4(p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + p.w * m.m41,
                    p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + p.w * m.m42,
                    p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + p.w * m.m43,
                    p.x * m.m14 + p.y * m.m24 + p.z * m.m34 + p.w * m.m44);
}

// Every test starts from the identity transforms and the camera projection
// of the numeric cases: 90 degrees, aspect 0.875, projection distance 500,
// depths 0.5 to 2300 mapped to 64511 down to 0.
class MatrixSystemTest : public ::testing::Test {
protected:
    // The aspect ratio is saved before it is overwritten so that TearDown can restore it.
    // RebuildCTM has to follow the SetTransform calls, or arCTM would still hold the previous
    // test's transforms. Resetting MS_SP empties the stack but leaves the old entries in place.
    void SetUp() override {
        savedAspect = fAspectRatio;
        fAspectRatio = 0.875f;
        bMatrix4x4 identity = kIdentity;
        MS::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
        MS::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
        // Besides filling the matrix, this records the projection distance and depth range in
        // DadiDevice, as ProjectionOfTheNumericCase checks.
        arBuildProjectionMatrix(projection, kFov90, 0.875f, 500.0f, 0.5f, 2300.0f, 64511.0f, 0.0f);
        MS::SetTransform(ARESTRANSFORMSTATE_PROJECTION, projection);
        MS::RebuildCTM(0);
        MS::MS_SP = 0;
    }
    void TearDown() override { fAspectRatio = savedAspect; }

    // Screen position and depth of a view-space point through arCTM.
    bVector4 Screen(float x, float y, float z) {
        // arCTM goes from local space to screen, so the argument counts as a view-space point only
        // while the world and view matrices are identities. The returned w is the undivided one.
        bVector4 c = Transform(bVector4(x, y, z, 1), MS::arCTM);
        return bVector4(c.x / c.w, c.y / c.w, c.z / c.w, c.w);
    }

    bMatrix4x4 projection;
    float savedAspect = 0.0f;
};

// Setting the world matrix stores arL2W alone, which lets a caller change it without paying for
// the combined matrices. Until RebuildCTM runs, arCTM still describes the old world matrix.
TEST_F(MatrixSystemTest, WorldTransformWaitsForRebuild) {
    bMatrix4x4 before = MS::arCTM;
    bMatrix4x4 w2sBefore = MS::arW2S;
    bMatrix4x4 world = Translation(1, 2, 3);
    MS::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    EXPECT_TRUE(SameMatrix(MS::arL2W, world));
    EXPECT_TRUE(SameMatrix(MS::arCTM, before));
    EXPECT_TRUE(SameMatrix(MS::arW2S, w2sBefore));

    MS::RebuildCTM(0);
    EXPECT_FALSE(SameMatrix(MS::arCTM, before));
    EXPECT_TRUE(SameMatrix(MS::arCTM, MS::arL2S));
    // local_screen is the raw float copy that the packet code projects with, so it has to match
    // arL2S after every rebuild.
    EXPECT_EQ(std::memcmp(local_screen, &MS::arL2S, sizeof(local_screen)), 0);
}

TEST_F(MatrixSystemTest, RebuildCombinesLocalFirst) {
    // World translates by (1, 0, 0), view scales by 2: (1, 0, 0) goes to 2
    // and then 4 in view space.
    bMatrix4x4 world = Translation(1, 0, 0);
    bMatrix4x4 view = Scale(2);
    MS::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    MS::SetTransform(ARESTRANSFORMSTATE_VIEW, view);
    MS::RebuildCTM(0);
    // Applying the view first would give 1 * 2 + 1 = 3 instead of (1 + 1) * 2 = 4, so the value 4
    // fixes the order.
    bVector4 v = Transform(bVector4(1, 0, 0, 1), MS::arL2V);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.w, 1.0f);

    bVector4 direct = Transform(Transform(v, kIdentity), projection);
    bVector4 combined = Transform(bVector4(1, 0, 0, 1), MS::arL2S);
    EXPECT_FLOAT_EQ(combined.x, direct.x);
    EXPECT_FLOAT_EQ(combined.z, direct.z);
    EXPECT_FLOAT_EQ(combined.w, direct.w);
}

// RebuildCTM is not called here: setting the view is enough to update arW2S and the frustum.
TEST_F(MatrixSystemTest, ViewAndProjectionRebuildScreenAndFrustum) {
    bMatrix4x4 view = Translation(0, 0, 5);
    MS::SetTransform(ARESTRANSFORMSTATE_VIEW, view);
    // A world point at z = 5 is now 10 in front of the camera.
    bVector4 s = Transform(bVector4(0, 0, 5, 1), MS::arW2S);
    EXPECT_FLOAT_EQ(s.w, 10.0f);
    // The planes take world points. The view adds 5 to z, so -4.4 lands at depth 0.6, beyond the
    // near depth 0.5, and -4.6 lands at 0.4, short of it.
    bVector3 nearCentre(0, 0, -4.4f);
    EXPECT_EQ(MS::IsWithinNearPlane(&nearCentre, 0.0f), 1);
    bVector3 behind(0, 0, -4.6f);
    EXPECT_EQ(MS::IsWithinNearPlane(&behind, 0.0f), 0);
}

TEST_F(MatrixSystemTest, UnknownTransformTypesAreIgnored) {
    bMatrix4x4 before[] = {MS::arL2W, MS::arW2V, MS::arV2S, MS::arW2S};
    bMatrix4x4 other = Scale(3);
    // These values lie outside the world, view and projection states, on either side of their
    // range, and must leave the stored matrices untouched.
    for (int type : {0, 4, -1}) {
        MS::SetTransform(static_cast<_ARESTRANSFORMSTATETYPE>(type), other);
        EXPECT_TRUE(SameMatrix(MS::arL2W, before[0]));
        EXPECT_TRUE(SameMatrix(MS::arW2V, before[1]));
        EXPECT_TRUE(SameMatrix(MS::arV2S, before[2]));
        EXPECT_TRUE(SameMatrix(MS::arW2S, before[3]));
    }
}

TEST_F(MatrixSystemTest, ProjectionOfTheNumericCase) {
    bVector4 centre = Screen(0, 0, 10);
    EXPECT_FLOAT_EQ(centre.x, 2048.0f);
    EXPECT_FLOAT_EQ(centre.y, 2048.0f);
    // Screen depth is linear in 1 / z, not in z: 64511 * (1/10 - 1/2300) / (1/0.5 - 1/2300) is
    // about 3212.2. Nearer points get larger values.
    EXPECT_NEAR(centre.z, 3212.2f, 0.05f);
    EXPECT_NEAR(Screen(0, 0, 0.5f).z, 64511.0f, 0.5f);
    EXPECT_NEAR(Screen(0, 0, 2300.0f).z, 0.0f, 0.5f);
    // One view unit sideways at depth 10 covers 500 * 0.875 / 10 = 43.75 pixels; the vertical
    // scale uses 0.93333334 in place of the aspect ratio.
    EXPECT_FLOAT_EQ(Screen(1, 0, 10).x, 2048.0f + 43.75f);
    EXPECT_FLOAT_EQ(Screen(0, 1, 10).y, 2048.0f + 500.0f * 0.93333334f / 10.0f);

    EXPECT_EQ(DadiDevice::dev_scrz, 500.0f);
    EXPECT_EQ(DadiDevice::dev_nearz, 0.5f);
    EXPECT_EQ(DadiDevice::dev_farz, 2300.0f);
    EXPECT_EQ(DadiDevice::dev_nearb, 64511.0f);
    EXPECT_EQ(DadiDevice::dev_farb, 0.0f);
}

TEST_F(MatrixSystemTest, FrustumPlanesAreUnitAndMeetTheScreenEdges) {
    for (int n = 0; n < MS::NUM_CLIP_PLANES; ++n) {
        const bVector4& p = MS::arClipFrustum[n];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f, 1e-6f) << "plane " << n;
    }
    // At 90 degrees the side planes are 250 pixels from the centre and the
    // top and bottom ones 250 x 0.93333 pixels: map those offsets back into
    // view space at depth 10 and they lie on the planes.
    const float z = 10.0f;
    // Works out to 250 * 10 / 437.5 = 5.714 view units; the vertical offset below comes to 5, as
    // its 0.93333334 factors cancel.
    const float side = 250.0f * z / (500.0f * 0.875f);
    const float vertical = 250.0f * 0.93333334f * z / (500.0f * 0.93333334f);
    const struct {
        int plane;
        bVector3 onPlane;
    } cases[] = {
        {0, bVector3(side, 0, z)},
        {1, bVector3(-side, 0, z)},
        {2, bVector3(0, -vertical, z)},
        {3, bVector3(0, vertical, z)},
        {4, bVector3(0, 0, 0.5f)},
    };
    for (const auto& c : cases) {
        const bVector4& p = MS::arClipFrustum[c.plane];
        // The plane equation gives a signed distance, because the normals have unit length. It is
        // zero on the plane and positive inside, which the sphere, cylinder and near plane tests
        // rely on.
        float d = p.x * c.onPlane.x + p.y * c.onPlane.y + p.z * c.onPlane.z + p.w;
        EXPECT_NEAR(d, 0.0f, 1e-3f) << "plane " << c.plane;
        float centre = p.x * 0 + p.y * 0 + p.z * z + p.w;
        EXPECT_GT(centre, 0.0f) << "plane " << c.plane << " faces inward";
    }
}

// Normalising a zero normal would divide by zero and spread NaN through the plane. A zero-length
// normal must be skipped, leaving x, y and z at 0 and w a number.
TEST_F(MatrixSystemTest, DegeneratePlanesAreLeftAlone) {
    // A view matrix of zeros makes every plane's normal zero.
    bMatrix4x4 zero{};
    MS::SetTransform(ARESTRANSFORMSTATE_VIEW, zero);
    for (int n = 0; n < MS::NUM_CLIP_PLANES; ++n) {
        EXPECT_EQ(MS::arClipFrustum[n].x, 0.0f);
        EXPECT_EQ(MS::arClipFrustum[n].y, 0.0f);
        EXPECT_EQ(MS::arClipFrustum[n].z, 0.0f);
        EXPECT_FALSE(std::isnan(MS::arClipFrustum[n].w));
    }
}

TEST_F(MatrixSystemTest, SpheresAgainstTheFrustum) {
    // The right plane crosses depth 10 at x = 5.714.
    const struct {
        const char* name;
        bVector3 centre;
        float radius;
        int inside;
    } cases[] = {
        {"in front", bVector3(0, 0, 10), 1.0f, 1},
        {"behind the camera, small", bVector3(0, 0, -5), 1.0f, 0},
        {"behind the camera, reaching through", bVector3(0, 0, -5), 6.0f, 1},
        {"straddling the right side", bVector3(6, 0, 10), 0.5f, 1},
        {"just off the right side", bVector3(7, 0, 10), 0.5f, 0},
        {"straddling the left side", bVector3(-6, 0, 10), 0.5f, 1},
        {"above the top", bVector3(0, 12, 10), 0.5f, 0},
        {"far away, no far plane", bVector3(0, 0, 1e6f), 1.0f, 1},
    };
    for (const auto& c : cases) {
        bVector3 centre = c.centre;
        EXPECT_EQ(MS::IsSphereInFrustum(&centre, c.radius), c.inside) << c.name;
    }
}

// The height is the margin for the top and bottom planes and the radius is the margin for the side
// and near planes. At y = 12 the centre is about 6.3 outside, so height 7 keeps it and radius 5
// does not help. At x = 7 it is about 1.1 outside, which radius 1.5 covers and height 5 does not.
TEST_F(MatrixSystemTest, CylindersUseTheHeightForTopAndBottom) {
    const struct {
        const char* name;
        bVector3 centre;
        float r, h;
        int inside;
    } cases[] = {
        {"centred", bVector3(0, 0, 10), 0.1f, 0.1f, 1},
        {"above the top, tall", bVector3(0, 12, 10), 0.1f, 7.0f, 1},
        {"above the top, wide only", bVector3(0, 12, 10), 5.0f, 0.1f, 0},
        {"beside, wide", bVector3(7, 0, 10), 1.5f, 0.1f, 1},
        {"beside, tall only", bVector3(7, 0, 10), 0.1f, 5.0f, 0},
        {"behind, tall only", bVector3(0, 0, -5), 0.1f, 50.0f, 0},
    };
    for (const auto& c : cases) {
        bVector3 centre = c.centre;
        EXPECT_EQ(MS::IsCylinderInFrustum(&centre, c.r, c.h), c.inside) << c.name;
    }
}

// The second argument is how far behind the near plane a point may lie. At z = 0.3 the point is
// 0.2 behind, so 0.1 is too little and 0.3 is enough; a point exactly on the plane passes with no
// margin.
TEST_F(MatrixSystemTest, NearPlaneMargin) {
    bVector3 p(0, 0, 0.3f);  // 0.2 in front of the near plane's wrong side
    EXPECT_EQ(MS::IsWithinNearPlane(&p, 0.0f), 0);
    EXPECT_EQ(MS::IsWithinNearPlane(&p, 0.1f), 0);
    EXPECT_EQ(MS::IsWithinNearPlane(&p, 0.3f), 1);
    bVector3 q(0, 0, 0.5f);
    EXPECT_EQ(MS::IsWithinNearPlane(&q, 0.0f), 1);
}

TEST_F(MatrixSystemTest, ClipTestIncludesTheBoundary) {
    // Turns w into -1 for any point. No coordinate can lie between -w and w when w is negative, so
    // the point passes only because ClipTest uses the magnitude of w, which it also writes out as
    // 1.
    bMatrix4x4 flipW = kIdentity;
    flipW.m44 = -1.0f;
    const struct {
        const char* name;
        bVector3 p;
        const bMatrix4x4* m;
        int inside;
        float w;
    } cases[] = {
        {"origin", bVector3(0, 0, 0), &kIdentity, 1, 1.0f},
        {"corner", bVector3(1, -1, 1), &kIdentity, 1, 1.0f},
        {"past x", bVector3(1.0001f, 0, 0), &kIdentity, 0, 1.0f},
        {"past -z", bVector3(0, 0, -1.0001f), &kIdentity, 0, 1.0f},
        {"negative w made positive", bVector3(0.5f, 0.5f, -1), &flipW, 1, 1.0f},
    };
    for (const auto& c : cases) {
        bVector3 p = c.p;
        // Filled with 9s so that an output left unwritten shows up, including for points that fail
        // the test.
        bVector4 out(9, 9, 9, 9);
        // The cast only fits the parameter type. kIdentity is a constant, so ClipTest must read
        // the matrix and never write to it.
        EXPECT_EQ(MS::ClipTest(&p, const_cast<bMatrix4x4*>(c.m), &out), c.inside) << c.name;
        EXPECT_EQ(out.x, c.p.x) << c.name;
        EXPECT_EQ(out.w, c.w) << c.name;
        EXPECT_EQ(MS::ClipTest(&p, const_cast<bMatrix4x4*>(c.m), nullptr), c.inside) << c.name;
    }
}

TEST_F(MatrixSystemTest, ClipMatrixWindowInPixels) {
    // A 100 x 80 pixel window: its edges are 50 and 40 pixels from the
    // centre, its depth from nearW / (2 tan 45) = 0.5 to the far depth.
    bMatrix4x4 clip;
    // The projection distance 500 and far depth 2300 are not arguments, so they must come from
    // state left by the projection built in SetUp. Build the projection before a clip matrix.
    arBuildClipMatrix(clip, 100.0f, 80.0f, kFov90, 1.0f);
    const float z = 10.0f;
    const float pixelX = z / (500.0f * 0.875f);  // view units per pixel sideways
    // The vertical scale here is the plain projection distance, without the 0.93333334 that the
    // screen projection applies. At depth 10 a pixel is 0.02 units high, and about 0.0229 wide.
    const float pixelY = z / 500.0f;
    const struct {
        const char* name;
        bVector3 p;
        int inside;
    } cases[] = {
        {"centre", bVector3(0, 0, z), 1},
        {"49 pixels right", bVector3(49 * pixelX, 0, z), 1},
        {"51 pixels right", bVector3(51 * pixelX, 0, z), 0},
        {"39 pixels up", bVector3(0, -39 * pixelY, z), 1},
        {"41 pixels down", bVector3(0, 41 * pixelY, z), 0},
        {"just beyond the near depth", bVector3(0, 0, 0.51f), 1},
        {"just before it", bVector3(0, 0, 0.49f), 0},
        {"before the far depth", bVector3(0, 0, 2299.0f), 1},
        {"beyond it", bVector3(0, 0, 2310.0f), 0},
    };
    for (const auto& c : cases) {
        bVector3 p = c.p;
        EXPECT_EQ(MS::ClipTest(&p, &clip, nullptr), c.inside) << c.name;
    }
}

TEST_F(MatrixSystemTest, InnerOuterClassification) {
    arBuildClipMatrix(MS::arV2innerClip, 512.0f, 448.0f, kFov90, 1.0f);
    arBuildClipMatrix(MS::arV2outerClip, 4096.0f, 4096.0f, kFov90, 1.0f);
    // Combines the two view-to-clip matrices with the local-to-view matrix into arL2innerClip and
    // arL2outerClip, so it has to run after both are built. World and view are identities here,
    // which lets the cases use view coordinates.
    MS::RebuildCCM(0);
    const float perPixel = 10.0f / (500.0f * 0.875f);
    const struct {
        const char* name;
        // The half widths are 256 and 2048 pixels. An offset of 100 is inside the first volume,
        // 300 is inside the second alone, and 3000 is inside neither.
        float x;
        int result;
    } cases[] = {
        {"on the screen", 100 * perPixel, 1},
        {"off the screen, inside the drawing area", 300 * perPixel, 2},
        {"outside both", 3000 * perPixel, 4},
    };
    for (const auto& c : cases) {
        bVector4 out(0, 0, 0, 0);
        EXPECT_EQ(MS::IsLocalClipped(c.x, 0.0f, 10.0f, &MS::arL2innerClip, &MS::arL2outerClip, &out),
                  c.result)
            << c.name;
        // out holds the coordinates in the first volume whatever the answer.
        EXPECT_FLOAT_EQ(out.w, 10.0f) << c.name;
        // Clip x equals w at the edge of the volume. For 100 pixels it is 10 * 100 / 256 = 3.906
        // against a w of 10.
        EXPECT_FLOAT_EQ(out.x, c.x * 2.0f * 500.0f * 0.875f / 512.0f) << c.name;
    }
}

TEST_F(MatrixSystemTest, ScreenCoordinatesUseTheCurrentLocalToView) {
    arBuildClipMatrix(MS::arV2innerClip, 512.0f, 448.0f, kFov90, 1.0f);
    bMatrix4x4 world = Translation(0, 0, 10);
    MS::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    MS::RebuildCTM(0);
    bVector4 out;
    MS::GetScreenCoordinates(0, 0, 0, &out);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.w, 10.0f);
    // RebuildCCM is not called in this test, so arL2innerClip has to be read after the calls
    // above, which must have brought it up to date.
    bVector4 inner = Transform(bVector4(0, 0, 0, 1), MS::arL2innerClip);
    EXPECT_FLOAT_EQ(out.z, inner.z);
}

TEST_F(MatrixSystemTest, LocalOriginAgainstTheScreen) {
    // Screen x = 2048 + 43.75 x at depth 10; whole pixels from 1024 to 3072
    // are on screen.
    const struct {
        // Positions are cut down to whole pixels before the range check: 3072.5 becomes 3072 and
        // passes, 3073.5 becomes 3073 and fails. The extra half pixel keeps rounding errors away
        // from the whole numbers. Depth has its own inclusive limits, with 1 and 65534 accepted.
        const char* name;
        float x, y, z;
        int clipped;
        float screenX;
    } cases[] = {
        {"centre", 0, 0, 10, 0, 2048},
        {"at 3072", 1024.5f / 43.75f, 0, 10, 0, 3072},
        {"at 3073", 1025.5f / 43.75f, 0, 10, 1, 3073},
        {"at 1024", -1023.5f / 43.75f, 0, 10, 0, 1024},
        {"at 1023", -1024.5f / 43.75f, 0, 10, 1, 1023},
        {"too near", 0, 0, 0.5f, 1, 2048},
        {"at distance 1", 0, 0, 1.0f, 0, 2048},
        {"far", 0, 0, 65534.0f, 0, 2048},
        {"too far", 0, 0, 65535.0f, 1, 2048},
    };
    for (const auto& c : cases) {
        bVector3 p(c.x, c.y, c.z);
        bVector2 screen(0, 0);
        EXPECT_EQ(MS::IsLocalClipped(&p, &screen), c.clipped) << c.name;
        // The position is written even when the point is clipped, and a null output changes
        // nothing but the writing.
        EXPECT_EQ(screen.x, c.screenX) << c.name;
        EXPECT_EQ(MS::IsLocalClipped(&p, nullptr), c.clipped) << c.name;
    }
}

// A null point stands for (0, 0, 0), so the answer depends on the world translation alone: 10 in
// front of the camera is visible, 10 behind it is clipped. Both pointers may be null together.
TEST_F(MatrixSystemTest, NullPointIsTheLocalOrigin) {
    bMatrix4x4 world = Translation(0, 0, 10);
    MS::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    MS::RebuildCTM(0);
    bVector2 screen(0, 0);
    EXPECT_EQ(MS::IsLocalClipped(nullptr, &screen), 0);
    EXPECT_EQ(screen.x, 2048.0f);
    EXPECT_EQ(screen.y, 2048.0f);

    world = Translation(0, 0, -10);
    MS::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    MS::RebuildCTM(0);
    EXPECT_EQ(MS::IsLocalClipped(nullptr, nullptr), 1);
}

// Pushing duplicates the top entry one place higher and does not read arCTM. Popping lowers MS_SP
// first and then loads the entry it now points at, so what was written to the abandoned entry is
// dropped.
TEST_F(MatrixSystemTest, PushCopiesAndPopLoadsTheCurrentMatrix) {
    MS::MS[0] = Translation(1, 2, 3);
    MS::PushMatrix();
    EXPECT_EQ(MS::MS_SP, 1);
    EXPECT_TRUE(SameMatrix(MS::MS[1], MS::MS[0]));
    MS::MS[1] = Scale(4);
    MS::PushMatrix();
    EXPECT_EQ(MS::MS_SP, 2);
    EXPECT_TRUE(SameMatrix(MS::MS[2], Scale(4)));

    MS::PopMatrix();
    EXPECT_EQ(MS::MS_SP, 1);
    EXPECT_TRUE(SameMatrix(MS::arCTM, Scale(4)));
    // This pop tells the two entries apart: entry 1 holds the scale and entry 0 the translation,
    // and arCTM must receive entry 0.
    MS::PopMatrix();
    EXPECT_EQ(MS::MS_SP, 0);
    EXPECT_TRUE(SameMatrix(MS::arCTM, Translation(1, 2, 3)));
    // SetUp resets only MS_SP, so the entry itself has to be put back by hand.
    MS::MS[0] = kIdentity;
}

TEST_F(MatrixSystemTest, StackHoldsThirtyTwoEntries) {
    // Entry 0 is in use from the start, which leaves room for 31 pushes; MS_SP then indexes the
    // last of the 32 entries.
    for (int n = 0; n < MS::MATRIX_STACK_SIZE - 1; ++n)
        MS::PushMatrix();
    EXPECT_EQ(MS::MS_SP, 31);
    for (int n = 0; n < MS::MATRIX_STACK_SIZE - 1; ++n)
        MS::PopMatrix();
    EXPECT_EQ(MS::MS_SP, 0);
}

using MatrixSystemDeathTest = MatrixSystemTest;

// EXPECT_DEATH runs its statement in a child process, so the pushes do not move MS_SP in this one.
// From an empty stack the first 31 pushes fit and the 32nd must stop the program.
TEST_F(MatrixSystemDeathTest, RunningOffTheStackStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MS::PopMatrix(), "matrix stack is empty");
    EXPECT_DEATH(
        {
            for (int n = 0; n < MS::MATRIX_STACK_SIZE; ++n)
                MS::PushMatrix();
        },
        "matrix stack is full");
}

TEST(MatrixBuilders, ParallelProjection) {
    bMatrix4x4 m;
    // Without perspective, w stays 1 and depth is linear: 0 to 65535 is mapped to 65535 down to 0,
    // so 1000 becomes 64535. Around the centre 2048, x is scaled by 0.89 and y by 1.12, which
    // takes 100 to 89 and -50 to -56.
    EXPECT_EQ(arBuildParallelMatrix(m, 640, 480, 0, 65535, 65535, 0), 0);
    const struct {
        bVector4 in, out;
    } cases[] = {
        {bVector4(0, 0, 0, 1), bVector4(2048, 2048, 65535, 1)},
        {bVector4(100, -50, 65535, 1), bVector4(2048 + 89, 2048 - 56, 0, 1)},
        {bVector4(-10, 10, 1000, 1), bVector4(2048 - 8.9f, 2048 + 11.2f, 64535, 1)},
    };
    for (const auto& c : cases) {
        bVector4 r = Transform(c.in, m);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.z, c.out.z);
        EXPECT_FLOAT_EQ(r.w, c.out.w);
    }
    // Another depth range: 10..20 onto 100..300.
    arBuildParallelMatrix(m, 0, 0, 10, 20, 100, 300);
    EXPECT_FLOAT_EQ(Transform(bVector4(0, 0, 10, 1), m).z, 100.0f);
    EXPECT_FLOAT_EQ(Transform(bVector4(0, 0, 20, 1), m).z, 300.0f);
}

TEST(MatrixBuilders, HeadingMatrixFrame) {
    bVector3 position(0, 0, 10), target(0, 0, 0), up(0, 1, 0);
    bMatrix4x4 m;
    // The first row is the direction from target to position, (0, 0, 1), and the up vector ends up
    // as the third row. The fourth row is the position dotted with each axis, which gives 10, 0,
    // 0. The inputs lie along the axes, so an exact comparison works.
    bFillHeadingMatrix(m, position, target, up);
    const bMatrix4x4 expected = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 1};
    EXPECT_TRUE(SameMatrix(m, expected));

    // Any frame is orthonormal, and row 3 is the position
    // in the frame's own axes.
    bVector3 p2(3, -4, 2), t2(-1, 5, 0.5f), up2(0, 0, 1);
    // The direction (4, -9, 1.5) is not perpendicular to this up vector, so an orthonormal result
    // shows that up is adjusted to the frame instead of being copied in.
    bFillHeadingMatrix(m, p2, t2, up2);
    const float rows[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            float dot = rows[a][0] * rows[b][0] + rows[a][1] * rows[b][1] + rows[a][2] * rows[b][2];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f);
        }
    }
    EXPECT_NEAR(m.m41, p2.x * m.m11 + p2.y * m.m12 + p2.z * m.m13, 1e-5f);
    EXPECT_NEAR(m.m42, p2.x * m.m21 + p2.y * m.m22 + p2.z * m.m23, 1e-5f);
    EXPECT_NEAR(m.m43, p2.x * m.m31 + p2.y * m.m32 + p2.z * m.m33, 1e-5f);
    EXPECT_EQ(m.m14, 0.0f);
    EXPECT_EQ(m.m44, 1.0f);
    // X points from the target to the position.
    bVector3 toPosition = p2 - t2;
    // The dot products above would also accept a reversed X axis; the sign here rules that out.
    EXPECT_GT(toPosition.x * m.m11 + toPosition.y * m.m12 + toPosition.z * m.m13, 0.0f);
}

}  // namespace
