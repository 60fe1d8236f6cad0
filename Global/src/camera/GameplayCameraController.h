// The camera of live play: it follows the puck (or the player on the pad,
// or the net after a goal) and takes its pitch, distance, field of view and
// the target's place on the screen from small tables across and along the
// rink. The modes share this class; each fills the desired values its way.
#pragma once

#include "Global/src/camera/BaseCameraController.h"
#include "bWare/inc/bVector.h"

class DadiBlinnMode2Camera;
class tNet;

enum eCameraState : int {
    cs_ICE = 0,
    cs_SIDE = 1,
    cs_OVERHEAD = 2,
    cs_EXPERIMENTAL = 3,  // no camera of its own: served by the debug camera
    cs_SKILLSCOMP = 4,
    cs_NUMSTATES = 5,
    cs_RESTORE_PREVIOUS = 6,  // asked for only: the chosen game camera
    cs_DEBUG = 7,             // asked for only: the debug camera
};

// The camera parameters, one record type used four times (current,
// desired, seek speed, tolerance) with the same layout, so the parameter
// block runs over them as parallel arrays of 12 floats, padding included.
#define CAMERA_PARAMETER_RECORD(name, pitch, distance, fov, target, screen)    \
    struct alignas(16) name {                                                 \
        float pitch = 0.0f;                                                   \
        float distance = 0.0f;                                                \
        float fov = 0.0f;                                                     \
        alignas(16) bVector3 target{0.0f, 0.0f, 0.0f};                        \
        bVector2 screen{0.0f, 0.0f};                                          \
    };                                                                        \
    static_assert(sizeof(name) == 12 * sizeof(float), "a record is 12 floats")

// Pitch and field of view in angle units (a pitch above a half turn looks
// down), distance in metres from the target, target in world metres, screen
// coordinates the target's place on the screen.
CAMERA_PARAMETER_RECORD(tCameraParameters, fPitch, fDistance, fFOV, v3CameraTarget, v2ScreenCoords);
CAMERA_PARAMETER_RECORD(tDesiredCameraParameters, fDesiredPitch, fDesiredDistance, fDesiredFOV,
                        v3DesiredCameraTarget, v2DesiredScreenCoords);
CAMERA_PARAMETER_RECORD(tCameraSeekSpeeds, fPitchSeekSpeed, fDistanceSeekSpeed, fFOVSeekSpeed,
                        v3CameraTargetSeekSpeed, v2ScreenCoordsSeekSpeed);
CAMERA_PARAMETER_RECORD(tCameraSeekTolerances, fPitchSeekTolerance, fDistanceSeekTolerance, fFOVSeekTolerance,
                        v3CameraTargetSeekTolerance, v2ScreenCoordsSeekTolerance);
#undef CAMERA_PARAMETER_RECORD

class tGameplayCameraController;

// A mode's three steps.
struct tCameraState {
    void (*Init)(tGameplayCameraController*);
    void (*Shutdown)(tGameplayCameraController*);
    void (*Think)(tGameplayCameraController*, float dt);
};
extern const tCameraState CameraStates[cs_NUMSTATES];

class tGameplayCameraController : public tBaseCameraController {
public:
    // Only cs_ICE, cs_SIDE, cs_OVERHEAD and cs_SKILLSCOMP are made; the
    // camera manager answers the others.
    tGameplayCameraController(eCameraState state, int extra);
    ~tGameplayCameraController() override;

    eCameraControllerType GetType() override { return eCT_GAMEPLAY; }
    int Think(float dt) override;

    // After a goal: look at that net and narrow the view.
    void SetFocusOnNet(tNet* net);
    // The next frame takes the desired values without easing (a new zoom).
    void UseCutTransition();

    void GetDesiredTargetCoordinates();
    void CalculateSplineParametersX(int& segment, float& t);
    void CalculateSplineParametersY(int& segment, float& t);
    static float CatmullRomInterpolate(float t, int segment, const float* table);
    // 0: nobody controls the puck; 1: the side attacking +y does; 2: the other.
    int CalculatePosessionMode();

    DadiBlinnMode2Camera* BlinnCamera();

    bVector3 v3CameraLookAtInWorldSpace;
    tCameraParameters p;
    tDesiredCameraParameters dp;
    tCameraSeekSpeeds ss;
    tCameraSeekTolerances tol;
    class tCameraParameterBlock* pblock = nullptr;
    eCameraState eState;
    int nExtraData;
    float fDeadZoneX = 0.0f;
    float fDeadZoneY = 0.0f;
    unsigned char bFocusOnNet = 0;
    tNet* pFocusNet = nullptr;
    float fFOVPercent = 1.0f;
};

// Non-zero: the camera follows the player on the pad rather than the puck.
extern int g_nCameraFollowUser;
