#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"

void SideCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, 0.11f, 0.11f);
}

void SideCameraThink(tGameplayCameraController*, float) {}
