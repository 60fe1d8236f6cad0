// The holding camera, the parameter block and the field-of-view helper.
#include <gtest/gtest.h>

#include <functional>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/DebugCameraController.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "tests/Global/camera/CameraTestSupport.h"

namespace {

using camtest::Near;
using camtest::PositionOf;
using camtest::SameMatrix;

TEST(HoldingCamera, WithNothingToCopyItLooksFromHighAboveCentreIce)
{
    tEmergencyCameraController hold;
    hold.SetEmergencyMatrix(nullptr);
    EXPECT_TRUE(Near(PositionOf(hold.arCamera), 0.0f, 0.0f, 100.0f));
    // The orientation is the identity: the camera's axes are the world's.
    const bMatrix4x4& ax = *hold.arCamera->GetWorldToCameraMatrixAX();
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float* m = &ax.m11;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(m[i * 4 + j], identity[i][j]) << i << ", " << j;
}

TEST(HoldingCamera, ShowsTheSameImageAsTheCameraItCopiesInTheNextFrame)
{
    // A camera away from the origin, turned and tilted, with a narrow view.
    tDebugCameraController source;
    source.rho = 17.0f;
    source.theta = 3000;
    source.phi = 41000;
    source.target[0] = 4.0f;
    source.target[1] = -9.0f;
    source.target[2] = 1.5f;
    source.fovX = 9000;
    source.fovY = 7000;
    source.Place();

    tEmergencyCameraController hold;
    hold.SetEmergencyMatrix(&source);
    EXPECT_EQ(hold.Think(camtest::kFrame), 0);

    EXPECT_TRUE(SameMatrix(*hold.arCamera->GetWorldToCameraMatrix(), *source.arCamera->GetWorldToCameraMatrix()));
    unsigned short fovX = 0, fovY = 0;
    hold.arCamera->GetFOV(&fovX, &fovY);
    EXPECT_EQ(fovX, 9000);
    EXPECT_EQ(fovY, 7000);
    bVector3 where;
    source.arCamera->GetPosition(&where);
    EXPECT_TRUE(Near(PositionOf(hold.arCamera), where.x, where.y, where.z, 1e-3f));
}

// A controller round any render camera, placed by the case before the hold
// copies it.
class tPlacedCamera : public tBaseCameraController {
public:
    explicit tPlacedCamera(DadiCamera* camera) { arCamera = camera; }
    eCameraControllerType GetType() override { return eCT_GAMEPLAY; }
    int Think(float) override { return 0; }
};

TEST(HoldingCamera, HoldsTheViewOfEveryKindOfCamera)
{
    // The gameplay camera's placement (a target put at a point of the
    // screen from a direction and a distance), the automatic replay's (a
    // position turned to see a target at a point of the screen), and an
    // animated camera's ready matrix; each away from the origin, turned and
    // with a narrow view.
    DadiBlinnMode2Camera gameplayA, gameplayB;
    DadiBlinnMode3Camera replay;
    bMatrix4x4 c2w{};
    // Looking along +y from (5, -20, 3): back is -y, right +x, up +z.
    c2w.m12 = -1.0f;
    c2w.m21 = 1.0f;
    c2w.m33 = 1.0f;
    c2w.m41 = 20.0f;
    c2w.m42 = 5.0f;
    c2w.m43 = 3.0f;
    c2w.m44 = 1.0f;
    DadiMatrixCamera animated(&c2w);
    struct Case {
        const char* what;
        DadiCamera* camera;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"gameplay, UpdateA", &gameplayA,
         [&] {
             gameplayA.UpdateA(bVector3(3.0f, -12.0f, 0.5f), bVector3(0.2f, 1.0f, -0.6f), bVector2(10.0f, -40.0f),
                               18.0f);
         }},
        {"gameplay, UpdateB", &gameplayB,
         [&] {
             gameplayB.UpdateB(bVector3(3.0f, -12.0f, 0.5f), bVector3(0.2f, 1.0f, -0.6f), bVector2(10.0f, -40.0f),
                               18.0f);
         }},
        {"automatic replay", &replay,
         [&] { replay.Update(bVector3(-4.0f, 22.0f, 1.0f), bVector3(9.0f, 5.0f, 6.0f), bVector2(-30.0f, 25.0f)); }},
        {"animated", &animated, [&] { animated.UpdateMatrix(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.camera->SetFOV(11000, 8000);
        c.place();
        tPlacedCamera source(c.camera);
        tEmergencyCameraController hold;
        hold.SetEmergencyMatrix(&source);
        hold.Think(camtest::kFrame);
        EXPECT_TRUE(SameMatrix(*hold.arCamera->GetWorldToCameraMatrix(), *c.camera->GetWorldToCameraMatrix(), 1e-3f));
        EXPECT_TRUE(SameMatrix(*hold.arCamera->GetWorldToCameraMatrixAX(), *c.camera->GetWorldToCameraMatrixAX(),
                               1e-3f));
        bVector3 where;
        c.camera->GetPosition(&where);
        EXPECT_TRUE(Near(PositionOf(hold.arCamera), where.x, where.y, where.z, 1e-3f));
        unsigned short fovX = 0, fovY = 0;
        hold.arCamera->GetFOV(&fovX, &fovY);
        EXPECT_EQ(fovX, 11000);
        EXPECT_EQ(fovY, 8000);
    }
}

TEST(HoldingCamera, NeverFinishes)
{
    tEmergencyCameraController hold;
    hold.SetEmergencyMatrix(nullptr);
    for (int frame = 0; frame < 600; ++frame)
        ASSERT_EQ(hold.Think(camtest::kFrame), 0) << "frame " << frame;
    EXPECT_EQ(hold.GetType(), eCT_EMERGENCY);
    EXPECT_FALSE(hold.IsTargetDistanceValid());
}

TEST(ParameterBlock, ACutReachesTheDesiredValuesAndTheNextUpdateEasesAgain)
{
    float current[3] = {0.0f, 0.0f, 0.0f};
    float desired[3] = {10.0f, -4.0f, 2.0f};
    float seek[3] = {0.5f, 0.25f, 1.0f};
    float tolerance[3] = {0.1f, 0.2f, 0.3f};
    tCameraParameterBlock block(current, desired, seek, tolerance, 3);
    EXPECT_FLOAT_EQ(block.pfDeltaTolerance[1], 0.4f);

    block.bCutTransition = 1;
    block.Update(camtest::kFrame);
    EXPECT_EQ(block.bCutTransition, 0);
    EXPECT_FLOAT_EQ(current[0], 10.0f);
    EXPECT_FLOAT_EQ(current[1], -4.0f);
    EXPECT_FLOAT_EQ(current[2], 2.0f);
    EXPECT_FLOAT_EQ(block.pfOldDesiredParameter[0], 10.0f);

    desired[0] = 20.0f;
    desired[1] = 0.0f;
    desired[2] = 5.0f;
    block.Update(camtest::kFrame);
    EXPECT_FLOAT_EQ(current[0], 15.0f) << "half the gap at seek speed 0.5";
    EXPECT_FLOAT_EQ(current[1], -3.0f) << "a quarter of the gap";
    EXPECT_FLOAT_EQ(current[2], 5.0f) << "seek speed 1 follows exactly";
    // The smoothing is per frame: a longer frame closes no more of the gap.
    block.Update(1.0f);
    EXPECT_FLOAT_EQ(current[0], 17.5f);
}

TEST(FieldOfView, TwiceTheAngleOfTheHalfWidthOverTheDistance)
{
    EXPECT_FLOAT_EQ(CalculateDesiredFOV(10.0f, 10.0f), 16384.0f) << "a quarter turn";
    EXPECT_FLOAT_EQ(CalculateDesiredFOV(0.0f, 10.0f), 0.0f);
    const float narrow = CalculateDesiredFOV(1.0f, 10.0f);
    EXPECT_GT(narrow, 0.0f);
    EXPECT_LT(narrow, CalculateDesiredFOV(2.0f, 10.0f));
}

}  // namespace
