#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"

void IceCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, 0.1f, 0.1f);
}

void IceCameraThink(tGameplayCameraController*, float) {}
