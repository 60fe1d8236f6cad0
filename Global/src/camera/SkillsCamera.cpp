#include "Global/src/camera/CameraModes.h"
#include "Global/src/camera/GameplayCameraController.h"

void SkillsCompCameraInit(tGameplayCameraController* camera)
{
    InitGameplayCameraMode(camera, 0.11f, 0.11f);
}

void SkillsCompCameraThink(tGameplayCameraController*, float) {}
