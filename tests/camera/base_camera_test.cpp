// The holding camera, the parameter block and the field-of-view helper.
#include <gtest/gtest.h>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/DebugCameraController.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "tests/camera/CameraTestSupport.h"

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
    // Walks the matrix as floats from m11, four to a row, and compares only the upper-left 3 by 3
    // part, which holds the rotation.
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
    // Builds the source camera from the values set above, so it has to come before the holding
    // camera copies it.
    source.Place();

    tEmergencyCameraController hold;
    hold.SetEmergencyMatrix(&source);
    // One Think runs between the copy and the comparison, and its 0 means the camera is not
    // finished.
    EXPECT_EQ(hold.Think(camtest::kFrame), 0);

    EXPECT_TRUE(SameMatrix(*hold.arCamera->GetWorldToCameraMatrix(), *source.arCamera->GetWorldToCameraMatrix()));
    // Zeroed first, so that the values checked below can only come from GetFOV.
    unsigned short fovX = 0, fovY = 0;
    hold.arCamera->GetFOV(&fovX, &fovY);
    EXPECT_EQ(fovX, 9000);
    EXPECT_EQ(fovY, 7000);
    bVector3 where;
    source.arCamera->GetPosition(&where);
    EXPECT_TRUE(Near(PositionOf(hold.arCamera), where.x, where.y, where.z, 1e-3f));
}

// A camera placed the way the gameplay camera places its own: a target
// put at a point of the screen from a direction and a distance.
class tPlacedCamera : public tBaseCameraController {
public:
    tPlacedCamera()
    {
        // Points into this same object. A copy of the controller would still point at the camera
        // of the original, so it must not be copied. The member is already constructed when this
        // body runs.
        arCamera = &camera;
        camera.SetFOV(11000, 11000);
        camera.UpdateB(bVector3(3.0f, -12.0f, 0.5f), bVector3(0.2f, 1.0f, -0.6f), bVector2(10.0f, -40.0f), 18.0f);
    }
    eCameraControllerType GetType() override { return eCT_GAMEPLAY; }
    // Does nothing, so the view stays as the constructor placed it.
    int Think(float) override { return 0; }
    DadiBlinnMode2Camera camera;
};

TEST(HoldingCamera, HoldsTheGameplayCamerasViewToo)
{
    tPlacedCamera source;
    tEmergencyCameraController hold;
    hold.SetEmergencyMatrix(&source);
    hold.Think(camtest::kFrame);
    EXPECT_TRUE(SameMatrix(*hold.arCamera->GetWorldToCameraMatrix(), *source.arCamera->GetWorldToCameraMatrix()));
    bVector3 where;
    source.arCamera->GetPosition(&where);
    EXPECT_TRUE(Near(PositionOf(hold.arCamera), where.x, where.y, where.z, 1e-3f));
}

TEST(HoldingCamera, NeverFinishes)
{
    tEmergencyCameraController hold;
    hold.SetEmergencyMatrix(nullptr);
    // ASSERT stops at the first frame that reports an end, instead of failing once for every frame
    // after it.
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
    // The block works on the caller's arrays: the test reads results from current and later steers
    // the block by writing to desired. The tolerance is doubled on the way in, 0.2 becoming 0.4.
    tCameraParameterBlock block(current, desired, seek, tolerance, 3);
    EXPECT_FLOAT_EQ(block.pfDeltaTolerance[1], 0.4f);

    // A cut ignores the seek speeds and lands on the desired values in one update. The flag clears
    // itself, so a cut lasts for a single update.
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
    // Each value moves by its gap times its seek speed: 10 + 10 * 0.5 = 15, -4 + 4 * 0.25 = -3 and
    // 2 + 3 * 1 = 5.
    block.Update(camtest::kFrame);
    EXPECT_FLOAT_EQ(current[0], 15.0f) << "half the gap at seek speed 0.5";
    EXPECT_FLOAT_EQ(current[1], -3.0f) << "a quarter of the gap";
    EXPECT_FLOAT_EQ(current[2], 5.0f) << "seek speed 1 follows exactly";
    // The smoothing is per frame: a longer frame closes no more of the gap.
    block.Update(1.0f);
    // Half of the remaining gap again, 15 + 5 * 0.5, although the time passed in is a full second.
    EXPECT_FLOAT_EQ(current[0], 17.5f);
}

TEST(FieldOfView, TwiceTheAngleOfTheHalfWidthOverTheDistance)
{
    // Angles run to 65536 for a full turn. Equal half width and distance give twice 45 degrees, a
    // quarter turn, or 16384.
    EXPECT_FLOAT_EQ(CalculateDesiredFOV(10.0f, 10.0f), 16384.0f) << "a quarter turn";
    EXPECT_FLOAT_EQ(CalculateDesiredFOV(0.0f, 10.0f), 0.0f);
    const float narrow = CalculateDesiredFOV(1.0f, 10.0f);
    EXPECT_GT(narrow, 0.0f);
    // At the same distance, a wider target must need a wider angle.
    EXPECT_LT(narrow, CalculateDesiredFOV(2.0f, 10.0f));
}

}  // namespace
