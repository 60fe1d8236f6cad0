/*
 * Checks the angle that turns the pad's stick into rink directions for the current view. A
 * controller derives it from its view matrix when its remap flag is set and otherwise repeats the
 * last angle computed, which all controllers share through aPrevAngle. The camera manager supplies
 * a holding camera when its list is empty, so there is a controller to ask.
 */
#include <gtest/gtest.h>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "psx2/dadi/inc/DadiCamera.h"

namespace {

// A controller whose camera's view matrix the test sets directly.
class tFixedCamera : public tBaseCameraController {
public:
    tFixedCamera() { arCamera = &camera; }
    eCameraControllerType GetType() override { return eCT_EMERGENCY; }
    int Think(float) override { return 0; }
    void Look(float m13, float m23)
    {
        camera.W2C.m13 = m13;
        camera.W2C.m23 = m23;
    }
    DadiMatrixCamera camera;
};

class JoystickRemap : public ::testing::Test {
protected:
    // The angle is static and outlives a test, so it is cleared on both sides.
    void SetUp() override { tBaseCameraController::aPrevAngle = 0; }
    void TearDown() override { tBaseCameraController::aPrevAngle = 0; }
};

TEST_F(JoystickRemap, TheViewHeadingLessAQuarterTurn)
{
    struct Case {
        float m13, m23;
        unsigned short angle;
    };
    // Along +x the heading is 0, and taking off a quarter turn, 0x4000, wraps to 0xC000. Along -x
    // it is 0x8000 - 0x4000 = 0x4000.
    const Case cases[] = {
        {0.0f, 1.0f, 0x0000},   // looking along +y: the stick's up is +y
        {1.0f, 0.0f, 0xC000},   // looking along +x
        {0.0f, -1.0f, 0x8000},  // looking along -y
        {-1.0f, 0.0f, 0x4000},
    };
    tFixedCamera camera;
    camera.bRemapAngleValid = true;
    for (const Case& c : cases) {
        camera.Look(c.m13, c.m23);
        EXPECT_EQ(camera.GetJoystickAngleRemapValue(), c.angle) << c.m13 << ", " << c.m23;
    }
}

TEST_F(JoystickRemap, AControllerNeverThoughtAnswersTheLastHeading)
{
    tFixedCamera thought;
    thought.bRemapAngleValid = true;
    thought.Look(1.0f, 0.0f);
    tFixedCamera idle;
    idle.Look(-1.0f, 0.0f);  // ignored: its remap flag is clear
    // The order matters: idle is asked before and after thought has stored its angle.
    EXPECT_EQ(idle.GetJoystickAngleRemapValue(), 0) << "nothing computed yet";
    EXPECT_EQ(thought.GetJoystickAngleRemapValue(), 0xC000);
    EXPECT_EQ(idle.GetJoystickAngleRemapValue(), 0xC000);
}

TEST_F(JoystickRemap, TheManagerAlwaysHasAControllerToAsk)
{
    ASSERT_TRUE(tCameraManager::controllerList.IsEmpty());
    tBaseCameraController* fallback = tCameraManager::GetCameraController();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, tCameraManager::pEmergencyCameraController) << "the kept holding camera";
    EXPECT_EQ(fallback->GetJoystickAngleRemapValue(), 0);
    tFixedCamera top;
    tCameraManager::controllerList.AddHead(&top);
    EXPECT_EQ(tCameraManager::GetCameraController(), &top);
    // The list holds a pointer to a local, so it is taken out before top is destroyed.
    tCameraManager::controllerList.Remove(&top);
}

}  // namespace
