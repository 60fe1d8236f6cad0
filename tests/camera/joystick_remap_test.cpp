/*
 * Checks how a camera's viewing direction becomes the angle that is used to remap the joystick. A
 * controller with its remap flag set computes the angle from its matrix and leaves it in a static
 * shared by all controllers; one without the flag answers with that stored angle. The order of
 * calls therefore matters, and the fixture resets the static around each test.
 */
#include <gtest/gtest.h>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"

namespace {

class JoystickRemap : public ::testing::Test {
protected:
    void SetUp() override { tBaseCameraController::aPrevAngle = 0; }
    void TearDown() override
    {
        tBaseCameraController::aPrevAngle = 0;
        // The manager test leaves this pointing at a local controller that is gone by now.
        tCameraManager::spTopController = nullptr;
    }
};

TEST_F(JoystickRemap, TheViewHeadingLessAQuarterTurn)
{
    struct Case {
        float m13, m23;
        unsigned short angle;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0x0000},   // looking along +y: the stick's up is +y
        {1.0f, 0.0f, 0xC000},   // looking along +x
        {0.0f, -1.0f, 0x8000},  // looking along -y
        {-1.0f, 0.0f, 0x4000},
    };
    tBaseCameraController camera;
    camera.bRemapAngleValid = true;
    // Looking along +x is heading 0, and 0 - 0x4000 wraps to 0xC000 in 16 bits.
    for (const Case& c : cases) {
        camera.mWorldToCamera.m13 = c.m13;
        camera.mWorldToCamera.m23 = c.m23;
        EXPECT_EQ(camera.GetJoystickAngleRemapValue(), c.angle) << c.m13 << ", " << c.m23;
    }
}

TEST_F(JoystickRemap, AControllerNeverThoughtAnswersTheLastHeading)
{
    tBaseCameraController thought;
    thought.bRemapAngleValid = true;
    thought.mWorldToCamera.m13 = 1.0f;
    thought.mWorldToCamera.m23 = 0.0f;
    tBaseCameraController idle;
    idle.mWorldToCamera.m13 = -1.0f;  // ignored: its remap flag is clear
    // Must be asked before the other controller, whose answer replaces the stored angle.
    EXPECT_EQ(idle.GetJoystickAngleRemapValue(), 0) << "nothing computed yet";
    EXPECT_EQ(thought.GetJoystickAngleRemapValue(), 0xC000);
    EXPECT_EQ(idle.GetJoystickAngleRemapValue(), 0xC000);
}

TEST_F(JoystickRemap, TheManagerAlwaysHasAControllerToAsk)
{
    tBaseCameraController* fallback = tCameraManager::GetCameraController();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetJoystickAngleRemapValue(), 0);
    tBaseCameraController top;
    tCameraManager::spTopController = &top;
    EXPECT_EQ(tCameraManager::GetCameraController(), &top);
}

}  // namespace
