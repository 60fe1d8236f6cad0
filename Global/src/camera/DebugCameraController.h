// A free orbit camera on the first pad: the front end's camera, and the
// game camera when the experimental setting is chosen.
#pragma once

#include "Global/src/camera/BaseCameraController.h"

class Dadi2PointCamera;
class tGlobalPad;

class tDebugCameraController : public tBaseCameraController {
public:
    tDebugCameraController();
    ~tDebugCameraController() override;

    eCameraControllerType GetType() override { return eCT_DEBUG; }
    // dt is not used: the frame is timed on the ticker.
    int Think(float dt) override;

    Dadi2PointCamera* TwoPointCamera();
    // The camera at rho from the target, at elevation theta and azimuth phi.
    void Place();
    // The first pad's direction buttons, with R2, R1 or L1 choosing what
    // they move.
    void Steer(tGlobalPad& pad, float dt);

    float rho = 10.0f;              // distance from the target, m
    unsigned short theta = 0;       // elevation
    unsigned short phi = 0;         // azimuth
    unsigned short fovX = 16384;
    unsigned short fovY = 16384;
    float target[3] = {0.0f, 0.0f, 0.0f};

    inline static float fUserControlledZoomRate = 15.0f;
    inline static float fUserControlledTargetMoveRate = 1.0f;
    inline static int nUserControlledRotationRate = 24000;
};
