// Every camera of the match is a controller that owns one render camera and
// moves it once a frame; the camera manager keeps them on a stack and films
// through the top one. Here: the base, the holding camera that freezes a
// view, and the parameter block through which cameras ease into new values.
#pragma once

#include "bWare/inc/bVector.h"

class DadiCamera;
class DadiMatrixCamera;
class DadiView;

// The kinds of camera controller, as GetType answers and SelectController
// is asked for them.
enum eCameraControllerType : int {
    eCT_EMERGENCY = 0,
    eCT_DEBUG = 1,
    eCT_GAMEPLAY = 2,
    eCT_MAX = 3,
    eCT_MAX_RANDOM = 4,  // asked for only: the camera answers eCT_MAX
    eCT_MAX_SPLIT = 5,
    eCT_REPLAY = 6,
    eCT_AUTOREPLAY = 7,
    eCT_NUMCAMS = 8,
    eCT_INVALID = 9,
};

class tBaseCameraController {
public:
    tBaseCameraController() = default;
    tBaseCameraController(const tBaseCameraController&) = delete;
    tBaseCameraController& operator=(const tBaseCameraController&) = delete;
    virtual ~tBaseCameraController() = default;

    virtual eCameraControllerType GetType() = 0;
    // The distance to what the camera looks at, for depth of field.
    virtual float GetTargetDistance() { return 0.0f; }
    virtual bool IsTargetDistanceValid() { return false; }
    // Moves the camera for this frame; non-zero once the controller has
    // finished (an animated camera at the end of its animation).
    virtual int Think(float dt) = 0;

    // The render view films through this controller's camera from now on.
    void AttachCameraToView(DadiView* view);

    // The view's heading on the ice less a quarter turn, so that pushing the
    // stick up moves away from the camera. Recomputed from the camera's
    // world-to-camera matrix once the manager has thought this controller;
    // otherwise the last heading any controller computed (0 before the first).
    unsigned short GetJoystickAngleRemapValue();

    DadiCamera* arCamera = nullptr;  // made and deleted by the subclass
    unsigned char bDrawRoof = 1;
    unsigned char bRemapAngleValid = 0;

    inline static unsigned short aPrevAngle = 0;
};

// Holds one view still: the view of another camera at the moment it was
// made, or, with nothing to copy, the rink from 100 m straight above.
class tEmergencyCameraController : public tBaseCameraController {
public:
    tEmergencyCameraController();
    ~tEmergencyCameraController() override;

    eCameraControllerType GetType() override { return eCT_EMERGENCY; }
    int Think(float dt) override;

    void SetEmergencyMatrix(tBaseCameraController* source);

    DadiMatrixCamera* MatrixCamera();
};

// Points a matrix camera where another controller's camera looks, with the
// same field of view, so that it shows exactly that camera's last image.
void CopyCameraView(DadiMatrixCamera* camera, tBaseCameraController* source);

// Eases n float parameters towards their desired values: each frame closes
// its seek-speed fraction of the remaining gap, or, after a cut, jumps. The
// four parallel arrays belong to the caller; the block keeps its own
// bookkeeping arrays beside them.
class tCameraParameterBlock {
public:
    tCameraParameterBlock(float* parameter, float* desired, float* seekSpeed, float* tolerance, int n);
    tCameraParameterBlock(const tCameraParameterBlock&) = delete;
    tCameraParameterBlock& operator=(const tCameraParameterBlock&) = delete;
    virtual ~tCameraParameterBlock();

    // The smoothing is per frame: dt takes no part.
    void Update(float dt);

    unsigned char bCutTransition = 0;
    int nNumParameters = 0;
    float* pfParameter = nullptr;
    float* pfDesiredParameter = nullptr;
    float* pfDeltaParameter = nullptr;
    float* pfOldDesiredParameter = nullptr;
    float* pfDeltaDesiredParameter = nullptr;
    float* pfParameterSeekSpeed = nullptr;
    float* pfTolerance = nullptr;
    float* pfDeltaTolerance = nullptr;
};

// The whole field of view, in angle units, that shows a half-width a at
// distance b.
float CalculateDesiredFOV(float a, float b);
