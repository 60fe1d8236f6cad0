// The gameplay camera's modes: each init sets the easing and makes the
// render camera, each think fills the desired values from the mode's tables
// for the zoom level.
#pragma once

class tGameplayCameraController;

void DefaultShutdown(tGameplayCameraController* camera);
void ExperimentalCameraInit(tGameplayCameraController* camera);
void ExperimentalCameraThink(tGameplayCameraController* camera, float dt);

void SideCameraInit(tGameplayCameraController* camera);
void SideCameraThink(tGameplayCameraController* camera, float dt);
void OverheadCameraInit(tGameplayCameraController* camera);
void OverheadCameraThink(tGameplayCameraController* camera, float dt);
void IceCameraInit(tGameplayCameraController* camera);
void IceCameraThink(tGameplayCameraController* camera, float dt);
void SkillsCompCameraInit(tGameplayCameraController* camera);
void SkillsCompCameraThink(tGameplayCameraController* camera, float dt);

// The seek speeds of a mode (pitch, distance and field of view follow at
// once; target and screen place ease at the given fractions), every
// tolerance 0.003125, and a new render camera.
void InitGameplayCameraMode(tGameplayCameraController* camera, float targetSeekSpeed, float screenSeekSpeed);
