// Cameras that play authored camera animations: the pause camera, the
// cinematics' cameras, intro and fight cameras. Each drives a matrix camera
// straight from the keys and reports when its animation has ended.
#pragma once

#include "Global/src/camera/BaseCameraController.h"

struct CameraAnimation;
class DadiMatrixCamera;

// How long before the end an animation counts as finished.
extern float END_LOOK_AHEAD;

// The ids a cinematic's camera may carry to be kept for one arena: the
// arena's own name, or a family of arenas.
struct tStadiumHash {
    tStadiumHash();
    int m_FantasyHash;        // the outdoor venues
    int m_JuniorHash;         // the junior teams' arenas
    int m_StadiumHash[84];    // the lower-cased name of each arena
};
extern tStadiumHash g_StadiumHash;

class tMaxCameraController : public tBaseCameraController {
public:
    // The animation with that id from the cinematic's cameras, else the
    // fight cameras, else the camera pack.
    explicit tMaxCameraController(int id);
    // No animation yet: SelectRandomAnimaticCamera follows.
    tMaxCameraController();
    ~tMaxCameraController() override;

    // One of the loaded cinematic's cameras: the arena's own when it has
    // one, else a generic one drawn from the match stream.
    void SelectRandomAnimaticCamera();

    eCameraControllerType GetType() override { return eCT_MAX; }
    float GetTargetDistance() override { return fTargetDistance; }
    bool IsTargetDistanceValid() override { return bValidTargetDistance != 0; }
    int Think(float dt) override;

    DadiMatrixCamera* MatrixCamera();

    float time = 0.0f;
    float totalTime = 0.0f;
    CameraAnimation* animation = nullptr;
    float fTargetDistance = 0.0f;
    unsigned char bValidTargetDistance = 0;
};

// Alternates frame by frame between the cinematic's "camera01" and
// "camera02".
class tMaxCameraControllerSplit : public tBaseCameraController {
public:
    tMaxCameraControllerSplit();
    ~tMaxCameraControllerSplit() override;

    eCameraControllerType GetType() override { return eCT_MAX_SPLIT; }
    int Think(float dt) override;

    DadiMatrixCamera* MatrixCamera();

    float time = 0.0f;
    float totalTime = 0.0f;
    int cycle = 0;
    CameraAnimation* animationAA = nullptr;
    CameraAnimation* animationBB = nullptr;
};
