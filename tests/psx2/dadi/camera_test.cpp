// The render library's cameras: projection and clip matrices, the Blinn
// placements, the two-point camera with roll and the matrix camera.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Game.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

// Absolute tolerance for rotation elements and for distances of a few tens. Checks at larger
// distances use wider or relative ones.
constexpr float kTight = 1e-4f;

// (p, 1) x m.
bVector3 Apply(const bMatrix4x4& m, const bVector3& p)
{
    // Points are row vectors, so the translation is read from the fourth row. The w column is left
    // out, which suits the view matrices tested here but would be wrong for a projection.
    return bVector3(p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41, p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42,
                    p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43);
}

// A tolerance of 0 asks for exact equality, used for values a camera should hand back untouched.
void ExpectNear(const bVector3& got, const bVector3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

bool Finite(const bMatrix4x4& m)
{
    // Walks all sixteen elements from m11 on, which relies on the matrix keeping them next to each
    // other as plain floats.
    const float* f = &m.m11;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return true;
}

float Length(const bVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Distance at which the screen offsets of the Blinn cameras are measured: 320 over the tangent of
// half the field of view. Angles are 16 bits to a full turn, so 16384 is 90 degrees, its half is
// 45 degrees with tangent 1, and the result is 320.
float FocalLength(unsigned short fovY)
{
    float s, c;
    bSinCos(&s, &c, static_cast<unsigned short>(fovY >> 1));
    return 320.0f / (s / c);
}

// Pins the two globals that the projection depends on, so that the expected numbers do not change
// with what ran before, and puts them back afterwards.
class Cameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPal = IAMPAL;
        savedAspect = fAspectRatio;
        IAMPAL = 0;
        fAspectRatio = 0.857f;
    }
    void TearDown() override
    {
        IAMPAL = savedPal;
        fAspectRatio = savedAspect;
        // The field-of-view test ends on a case with a game, which is destroyed here.
        if (pTheGame)
            DestroyGame();
    }
    int savedPal = 0;
    float savedAspect = 0.0f;
};

// Constructing a camera is enough to fill the device values and the shared clip matrices. The
// 90-degree default has a half-angle tangent of 1, hence a projection distance of 500.
TEST_F(Cameras, DefaultCameraProjectsAtFiveHundredWithTheScreenAsInnerClip)
{
    struct Case {
        int pal;
        float height;
    };
    for (Case c : {Case{0, 448.0f}, Case{1, 512.0f}}) {
        IAMPAL = c.pal;
        Dadi2PointCamera camera;
        EXPECT_EQ(camera.fovX, 16384);
        EXPECT_EQ(camera.fovY, 16384);
        EXPECT_FLOAT_EQ(camera.nearZ, 0.5f);
        EXPECT_FLOAT_EQ(camera.farZ, 2300.0f);
        EXPECT_FLOAT_EQ(camera.nearW, 2.0f);
        EXPECT_EQ(camera.changed, 1u);
        EXPECT_NEAR(DadiDevice::dev_scrz, 500.0f, 0.01f);
        EXPECT_FLOAT_EQ(DadiDevice::dev_nearz, 0.5f);
        EXPECT_FLOAT_EQ(DadiDevice::dev_farz, 2300.0f);
        EXPECT_FLOAT_EQ(DadiDevice::dev_nearb, 64511.0f);
        // The projection scales x by the distance and the aspect ratio.
        EXPECT_NEAR(DadiMatrixSystem::arV2S.m11, 500.0f * fAspectRatio, 0.01f);
        // Inner clip: the screen; outer: the whole drawing area; middle 1024.
        const float scrz = DadiDevice::dev_scrz;
        EXPECT_FLOAT_EQ(DadiMatrixSystem::arV2innerClip.m11, 2.0f * scrz * fAspectRatio / 512.0f) << c.pal;
        EXPECT_FLOAT_EQ(DadiMatrixSystem::arV2innerClip.m22, 2.0f * scrz / c.height) << c.pal;
        EXPECT_FLOAT_EQ(DadiMatrixSystem::arV2outerClip.m22, 2.0f * scrz / 4096.0f);
        EXPECT_FLOAT_EQ(DadiMatrixSystem::arV2middleClip.m22, 2.0f * scrz / 1024.0f);
    }
}

// The near plane moves out by the same factor as the projection distance, but only if a game
// exists and its sub-state is one of the two cinematic ones. For 45 degrees the factor is 1 /
// tan(22.5 degrees) = 2.4142, so 0.5 becomes 1.2071 and 500 becomes 1207.1. The first case has a
// cinematic state without a game and must keep 0.5.
TEST_F(Cameras, FieldOfViewMovesTheNearPlaneOnlyInCinematics)
{
    struct Case {
        bool game;
        tPlaySubState state;
        float nearZ;
    };
    const Case cases[] = {
        {false, PSS_NIS, 0.5f},
        {true, PSS_GAME_PLAY, 0.5f},
        {true, PSS_NIS, 1.2071f},
        {true, PSS_GAME_NIS, 1.2071f},
    };
    // The sub-state is static and the fixture does not save it, so the test restores it itself.
    // The loop uses EXPECT rather than ASSERT, so a failed check still reaches the restore.
    const tPlaySubState saved = tGame::ePlaySubState;
    for (const Case& c : cases) {
        if (c.game && !pTheGame)
            CreateGame();
        if (!c.game && pTheGame)
            DestroyGame();
        // Set after the game is created or destroyed, so that nothing done there to the state can
        // upset the case.
        tGame::ePlaySubState = c.state;
        DadiMatrixCamera camera;
        camera.SetFOV(8192, 8192);
        EXPECT_NEAR(camera.nearZ, c.nearZ, 1e-3f) << c.game << " " << c.state;
        unsigned short h = 0, v = 0;
        camera.GetFOV(&h, &v);
        EXPECT_EQ(h, 8192);
        EXPECT_EQ(v, 8192);
        // A 45-degree view projects further: 500 / tan(22.5 degrees).
        EXPECT_NEAR(DadiDevice::dev_scrz, 500.0f / std::tan(3.14159265f / 8.0f), 0.05f);
        EXPECT_FLOAT_EQ(DadiDevice::dev_nearz, camera.nearZ);
    }
    tGame::ePlaySubState = saved;
}

TEST_F(Cameras, NearWidthRebuildsTheClipMatricesAndMarksTheChange)
{
    DadiMatrixCamera camera;
    // Cleared by hand so that the 1 checked below can come only from SetNearWidth.
    camera.changed = 0;
    // The clip matrices are shared by all cameras, so the starting value is read after this camera
    // has been constructed.
    const float before = DadiMatrixSystem::arV2innerClip.m43;
    camera.SetNearWidth(8.0f);
    EXPECT_EQ(camera.changed, 1u);
    EXPECT_FLOAT_EQ(camera.nearW, 8.0f);
    // A wider near width puts the clip near plane further out.
    EXPECT_LT(DadiMatrixSystem::arV2innerClip.m43, before);
    // Both getters hand out the address of the camera's own matrix, so a caller holding the
    // pointer sees later updates.
    EXPECT_EQ(camera.GetWorldToCameraMatrix(), &camera.W2C);
    EXPECT_EQ(camera.GetWorldToCameraMatrixAX(), &camera.W2C_AX);
}

// One placement: the camera stands at the given distance from the target, which should show at
// offset (sx, sy) from the middle of the picture. The direction need not have unit length; (0, 1,
// -1) is used as it is.
struct BlinnCase {
    bVector3 target;
    bVector3 direction;
    float sx, sy;
    float distance;
};

// The first two have no offset, so their sight line is the direction itself, and UpdateA and
// UpdateB can be compared on them. The other two move the target off centre on both axes.
const BlinnCase kBlinnCases[] = {
    {bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 1.0f, -1.0f), 0.0f, 0.0f, 20.0f},
    {bVector3(10.0f, -30.0f, 2.0f), bVector3(0.0f, 1.0f, -1.0f), 0.0f, 0.0f, 150.0f},
    {bVector3(5.0f, 5.0f, 0.0f), bVector3(1.0f, 2.0f, -0.5f), 60.0f, 60.0f, 300.0f},
    {bVector3(-40.0f, 12.0f, 1.0f), bVector3(-1.0f, 0.2f, -0.3f), -100.0f, 40.0f, 80.0f},
};

TEST_F(Cameras, BlinnModeTwoPutsTheTargetOnTheSightLine)
{
    DadiBlinnMode2Camera camera;
    const float f = FocalLength(camera.fovY);
    for (const BlinnCase& c : kBlinnCases) {
        camera.UpdateA(c.target, c.direction, bVector2(c.sx, c.sy), c.distance);
        bVector3 view = Apply(camera.W2C, c.target);
        // The ray through the offset is (sx, sy, f), and the target lies on it at the full
        // distance, not at that depth. For the third case, with f = 320, len is sqrt(3600 + 3600 +
        // 102400) = 331.06, which puts the target at about (54.4, 54.4, 290.0).
        float len = std::sqrt(c.sx * c.sx + c.sy * c.sy + f * f);
        ExpectNear(view, bVector3(c.distance * c.sx / len, c.distance * c.sy / len, c.distance * f / len), 1e-3f,
                   "target in view");
        bVector3 target;
        camera.GetTarget(&target);
        ExpectNear(target, c.target, 0.0f, "target kept");
        // The position the camera reports is where the view starts.
        bVector3 position;
        camera.GetPosition(&position);
        ExpectNear(Apply(camera.W2C, position), bVector3(0.0f, 0.0f, 0.0f), 1e-3f, "position at view origin");
        EXPECT_NEAR(Length(position - c.target), c.distance, 1e-3f * c.distance);
        // A level horizon: the right axis has no height.
        EXPECT_NEAR(camera.W2C.m31, 0.0f, kTight);
        EXPECT_EQ(camera.GetCameraMatrix(), &camera.W2C);
    }
}

// UpdateB fixes the camera's height as if it had backed straight away from the target along the
// direction, whatever the screen offset. For the first case the unit direction has z = -0.7071, so
// at distance 20 the camera stands 14.14 above the target.
TEST_F(Cameras, BlinnModeTwoUpdateBKeepsTheHeightOfTheStraightBackPlacement)
{
    DadiBlinnMode2Camera a, b;
    for (const BlinnCase& c : kBlinnCases) {
        b.UpdateB(c.target, c.direction, bVector2(c.sx, c.sy), c.distance);
        bVector3 position;
        b.GetPosition(&position);
        bVector3 d;
        bNormalize(&d, &c.direction);
        EXPECT_NEAR(position.z - c.target.z, -c.distance * d.z, 1e-3f * c.distance);
        if (c.sx == 0.0f && c.sy == 0.0f) {
            // The sight line is the direction itself: the same as UpdateA.
            a.UpdateA(c.target, c.direction, bVector2(c.sx, c.sy), c.distance);
            const float* pa = &a.W2C.m11;
            const float* pb = &b.W2C.m11;
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(pa[i], pb[i], 1e-3f) << i;
        }
    }
}

// Here the caller gives the position, and the camera has to turn so that the target shows at the
// offset. Position and level horizon are checked for every case, the place of the target only for
// those without a sideways offset.
TEST_F(Cameras, BlinnModeThreeLooksFromThePositionWithALevelHorizon)
{
    struct Case {
        bVector3 target, position;
        float sx, sy;
    };
    const Case cases[] = {
        {bVector3(0.0f, 0.0f, 0.0f), bVector3(100.0f, -16000.0f, 13000.0f), 0.0f, 5.0f},
        {bVector3(0.0f, 0.0f, 0.0f), bVector3(100.0f, -16000.0f, 13000.0f), 5.0f, 5.0f},
        {bVector3(30.0f, 20.0f, 0.0f), bVector3(-500.0f, 200.0f, 300.0f), 0.0f, -40.0f},
        {bVector3(30.0f, 20.0f, 0.0f), bVector3(-500.0f, 200.0f, 300.0f), 80.0f, 30.0f},
        {bVector3(0.0f, 0.0f, 50.0f), bVector3(0.0f, -800.0f, 10.0f), 0.0f, 0.0f},
    };
    DadiBlinnMode3Camera camera;
    const float f = FocalLength(camera.fovY);
    for (const Case& c : cases) {
        camera.Update(c.target, c.position, bVector2(c.sx, c.sy));
        EXPECT_NEAR(camera.W2C.m31, 0.0f, kTight) << "level horizon";
        // Wider than elsewhere because floats near 16000 are about 0.001 apart, and the products
        // of such coordinates carry that error into the result.
        ExpectNear(Apply(camera.W2C, c.position), bVector3(0.0f, 0.0f, 0.0f), 1e-2f, "position at view origin");
        bVector3 got;
        camera.GetPosition(&got);
        ExpectNear(got, c.position, 0.0f, "position kept");
        if (c.sx == 0.0f) {
            bVector3 view = Apply(camera.W2C, c.target);
            // Stops the test if the target is behind the camera, since the scale and the
            // tolerances below are multiples of this depth.
            ASSERT_GT(view.z, 0.0f);
            // Similar triangles: an offset of sy at distance f grows to k * sy at the target's
            // depth. In the first case the depth is about 20613, k is 64.4 and the expected y
            // about 322.
            const float k = view.z / f;
            EXPECT_NEAR(view.x, 0.0f, 1e-3f * view.z);
            EXPECT_NEAR(view.y, k * c.sy, 1e-3f * view.z);
        }
    }
}

// In camera axes a point's coordinates are (-view z, view x, -view y): x
// back towards the camera, y right, z up.
void ExpectCameraAxesMatchTheView(DadiCamera& camera, const char* what)
{
    // The origin shows the translation by itself; the other points mix all three axes, so a
    // swapped or negated axis cannot pass.
    const bVector3 points[] = {bVector3(0.0f, 0.0f, 0.0f), bVector3(12.0f, -7.0f, 3.0f),
                               bVector3(-250.0f, 90.0f, -4.0f), bVector3(1.0f, 1.0f, 40.0f)};
    for (const bVector3& p : points) {
        const bVector3 view = Apply(camera.W2C, p);
        // Grows with the distance, as float error does; the added 1 keeps it above zero for a
        // point at the camera itself.
        const float scale = 1e-4f * (1.0f + Length(view));
        ExpectNear(Apply(camera.W2C_AX, p), bVector3(-view.z, view.x, -view.y), scale, what);
    }
    // Checked separately because Apply does not read the fourth column.
    EXPECT_FLOAT_EQ(camera.W2C_AX.m44, 1.0f) << what;
}

TEST_F(Cameras, BlinnPlacementsKeepTheirCameraAxesCurrent)
{
    DadiBlinnMode2Camera two;
    // Checked before any update, so the constructor must leave the two matrices in agreement.
    ExpectCameraAxesMatchTheView(two, "mode 2 as made");
    for (const BlinnCase& c : kBlinnCases) {
        two.UpdateA(c.target, c.direction, bVector2(c.sx, c.sy), c.distance);
        ExpectCameraAxesMatchTheView(two, "mode 2 UpdateA");
        // The target lies ahead: backward-negative in camera axes.
        EXPECT_LT(Apply(two.W2C_AX, c.target).x, 0.0f);
        // Follows UpdateA on the same camera: in the off-centre cases, axes left over from the
        // first placement would no longer match the new view.
        two.UpdateB(c.target, c.direction, bVector2(c.sx, c.sy), c.distance);
        ExpectCameraAxesMatchTheView(two, "mode 2 UpdateB");
    }

    DadiBlinnMode3Camera three;
    ExpectCameraAxesMatchTheView(three, "mode 3 as made");
    three.Update(bVector3(30.0f, 20.0f, 0.0f), bVector3(-500.0f, 200.0f, 300.0f), bVector2(80.0f, 30.0f));
    ExpectCameraAxesMatchTheView(three, "mode 3");
    // The camera stands at the origin of its own axes.
    ExpectNear(Apply(three.W2C_AX, bVector3(-500.0f, 200.0f, 300.0f)), bVector3(0.0f, 0.0f, 0.0f), 1e-2f,
               "position at the axes' origin");
}

// Fixes the view convention with a camera 10 units south of the origin: x runs right, y runs down
// the picture and z runs ahead. The setters are followed by UpdateMatrix before the matrices are
// read.
TEST_F(Cameras, TwoPointCameraLooksFromPositionToTarget)
{
    Dadi2PointCamera camera;
    bVector3 position(0.0f, -10.0f, 0.0f), target(0.0f, 0.0f, 0.0f);
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    camera.UpdateMatrix();
    ExpectNear(Apply(camera.W2C, bVector3(0.0f, 0.0f, 0.0f)), bVector3(0.0f, 0.0f, 10.0f), kTight, "origin ahead");
    ExpectNear(Apply(camera.W2C, bVector3(1.0f, 0.0f, 0.0f)), bVector3(1.0f, 0.0f, 10.0f), kTight, "+x right");
    ExpectNear(Apply(camera.W2C, bVector3(0.0f, 0.0f, 1.0f)), bVector3(0.0f, -1.0f, 10.0f), kTight, "up is -y");
    // In camera axes the target lies backward-negative: x points at the camera.
    ExpectNear(Apply(camera.W2C_AX, bVector3(0.0f, 0.0f, 0.0f)), bVector3(-10.0f, 0.0f, 0.0f), kTight, "axes");
    // This kind of camera has no matrix to hand out, unlike the Blinn mode 2 and matrix cameras,
    // so callers must expect null.
    EXPECT_EQ(camera.GetCameraMatrix(), nullptr);
    bVector3 got;
    camera.GetPosition(&got);
    ExpectNear(got, position, 0.0f, "position");
}

// Since view y points down, a roll of 16384, a quarter turn, carries world +x from the right of
// the picture to its lower edge.
TEST_F(Cameras, TwoPointRollTurnsThePictureAboutTheLineOfSight)
{
    struct Case {
        unsigned short roll;
        bVector3 rightOfWorld;   // where world +x lands, relative to the target
    };
    // Camera south of the target looking north: world +x is screen right.
    const Case cases[] = {
        {0, bVector3(1.0f, 0.0f, 0.0f)},
        {16384, bVector3(0.0f, 1.0f, 0.0f)},
        {32768, bVector3(-1.0f, 0.0f, 0.0f)},
        {49152, bVector3(0.0f, -1.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        Dadi2PointCamera camera;
        bVector3 position(30.0f, -60.0f, 20.0f), target(30.0f, 40.0f, 20.0f);
        camera.SetPosition(&position);
        camera.SetTarget(&target);
        // The roll is a plain field with no setter call, so it takes effect in UpdateMatrix.
        camera.Rotation = c.roll;
        camera.UpdateMatrix();
        EXPECT_TRUE(Finite(camera.W2C));
        // The camera stays where it is and the target straight ahead.
        ExpectNear(Apply(camera.W2C, position), bVector3(0.0f, 0.0f, 0.0f), 1e-3f, "position");
        ExpectNear(Apply(camera.W2C, target), bVector3(0.0f, 0.0f, 100.0f), 1e-3f, "target");
        // One unit along world +x from the target, so the offset left after the roll has length 1
        // at the unchanged depth of 100.
        bVector3 side = Apply(camera.W2C, bVector3(31.0f, 40.0f, 20.0f));
        ExpectNear(side, bVector3(c.rightOfWorld.x, c.rightOfWorld.y, 100.0f), 1e-3f, "roll");
    }
}

TEST_F(Cameras, MatrixCameraInvertsItsCameraToWorldMatrix)
{
    // Camera axes of a camera at (5, -20, 3) looking along +y: back is -y,
    // right is +x, up is +z; the translation row is the position in them.
    const bVector3 position(5.0f, -20.0f, 3.0f);
    // Rows are back, right and up, then the translation (20, 5, 3). The world position comes from
    // turning that row back: 20 * (0, -1, 0) + 5 * (1, 0, 0) + 3 * (0, 0, 1) = (5, -20, 3).
    bMatrix4x4 c2w = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                      -position.y, position.x, position.z, 1.0f};
    DadiMatrixCamera camera(&c2w);
    camera.UpdateMatrix();
    bVector3 got;
    camera.GetPosition(&got);
    ExpectNear(got, position, kTight, "position from C2W");
    ExpectNear(Apply(camera.W2C, position), bVector3(0.0f, 0.0f, 0.0f), kTight, "position at view origin");
    ExpectNear(Apply(camera.W2C, bVector3(5.0f, 0.0f, 3.0f)), bVector3(0.0f, 0.0f, 20.0f), kTight, "ahead");
    ExpectNear(Apply(camera.W2C, bVector3(6.0f, -20.0f, 3.0f)), bVector3(1.0f, 0.0f, 0.0f), kTight, "right");
    // The pointer leads to the camera's own matrix, not to the one passed in.
    EXPECT_EQ(camera.GetCameraMatrix(), &camera.C2W);
    // The target is reported as zero, although the sight line does not pass through the origin; it
    // cannot be used as the point looked at.
    camera.GetTarget(&got);
    ExpectNear(got, bVector3(0.0f, 0.0f, 0.0f), 0.0f, "target");

    // Null is the identity: camera axes are world axes.
    DadiMatrixCamera plain(nullptr);
    plain.UpdateMatrix();
    // Back is world +x here, so a point at x = -1 lies one unit ahead.
    ExpectNear(Apply(plain.W2C, bVector3(-1.0f, 0.0f, 0.0f)), bVector3(0.0f, 0.0f, 1.0f), kTight, "identity");
    plain.SetCameraMatrix(&c2w);
    plain.UpdateMatrix();
    ExpectNear(Apply(plain.W2C, position), bVector3(0.0f, 0.0f, 0.0f), kTight, "set matrix");
}

// With the sight line parallel to world z, the cross product that would give a level right axis
// has zero length, and normalising it would fill the matrix with NaN. Which way the picture is
// turned is then arbitrary, so the test asks only for finite values and for the target to lie
// ahead.
TEST_F(Cameras, LookingStraightUpOrDownStaysFinite)
{
    Dadi2PointCamera two;
    bVector3 above(0.0f, 0.0f, 50.0f), below(0.0f, 0.0f, -50.0f), origin(0.0f, 0.0f, 0.0f);
    for (bVector3* from : {&above, &below}) {
        two.SetPosition(from);
        two.SetTarget(&origin);
        two.UpdateMatrix();
        EXPECT_TRUE(Finite(two.W2C));
        EXPECT_TRUE(Finite(two.W2C_AX));
        EXPECT_NEAR(Apply(two.W2C, origin).z, 50.0f, 1e-3f);
    }

    DadiBlinnMode2Camera two2;
    for (float z : {-1.0f, 1.0f}) {
        two2.UpdateA(origin, bVector3(0.0f, 0.0f, z), bVector2(0.0f, 0.0f), 100.0f);
        EXPECT_TRUE(Finite(two2.W2C));
        EXPECT_NEAR(Apply(two2.W2C, origin).z, 100.0f, 1e-3f);
        two2.UpdateB(origin, bVector3(0.0f, 0.0f, z), bVector2(30.0f, 10.0f), 100.0f);
        EXPECT_TRUE(Finite(two2.W2C));
    }

    DadiBlinnMode3Camera three;
    for (bVector3* from : {&above, &below}) {
        // With and without a sideways offset, as both have to cope with the vertical view.
        for (float sx : {0.0f, 25.0f}) {
            three.Update(origin, *from, bVector2(sx, 10.0f));
            EXPECT_TRUE(Finite(three.W2C));
            // The offset makes the depth smaller than the distance of 50, so only its sign is
            // checked.
            EXPECT_GT(Apply(three.W2C, origin).z, 0.0f);
        }
    }
}

} // namespace
