#include "Global/src/camera/BaseCameraController.h"

#include "bWare/inc/bMath.h"

unsigned short tBaseCameraController::GetJoystickAngleRemapValue()
{
    if (bRemapAngleValid)
        aPrevAngle = static_cast<unsigned short>(bATan(mWorldToCamera.m13, mWorldToCamera.m23) - 0x4000);
    return aPrevAngle;
}
