// What every camera controller answers the rest of the game: the heading
// that turns pad sticks into directions on the ice as seen from the camera.
#pragma once

#include "bWare/inc/bVector.h"

// The kinds of camera controller, as GetType answers and SelectController
// is asked for them.
enum eCameraControllerType : int {
    eCT_EMERGENCY = 0,
    eCT_DEBUG = 1,
    eCT_GAMEPLAY = 2,
    eCT_MAX = 3,
    eCT_MAX_RANDOM = 4,
    eCT_MAX_SPLIT = 5,
    eCT_REPLAY = 6,
    eCT_AUTOREPLAY = 7,
    eCT_NUMCAMS = 8,
    eCT_INVALID = 9,
};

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
