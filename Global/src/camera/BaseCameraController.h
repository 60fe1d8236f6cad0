// What every camera controller answers the rest of the game: the heading
// that turns pad sticks into directions on the ice as seen from the camera.
#pragma once

#include "bWare/inc/bVector.h"

class tBaseCameraController {
public:
    virtual ~tBaseCameraController() = default;

    // The view's heading on the ice less a quarter turn, so that pushing the
    // stick up moves away from the camera. Recomputed from the world-to-camera
    // matrix while bRemapAngleValid is set; otherwise the last heading any
    // controller computed (0 before the first).
    unsigned short GetJoystickAngleRemapValue();

    bool bRemapAngleValid = false;
    bMatrix4x4 mWorldToCamera{};  // the render camera's, as of the last camera update

    // Shared by all controllers: a controller that has never been thought
    // answers the heading of the last one that was.
    inline static unsigned short aPrevAngle = 0;
};
