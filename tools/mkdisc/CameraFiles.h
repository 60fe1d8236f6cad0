// The test disc's camera animations: the pack "cameras.pck" that start-up
// reads into "maxcam" (the pause and intro cameras), and the key helper that
// every camera animation of the disc is made with.
#pragma once

#include <vector>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/mkdisc.h"

// A key of a camera at `position` looking at `target` with the horizon
// level (world metres), with half fields of view in angle units. The key
// keeps its position in the camera's own axes, as the animated cameras
// read it.
CameraKey CameraKeyLookingAt(const float position[3], const float target[3], float halfFovX, float halfFovY);

// "pausecam01" (a slow arc round centre ice), "pause_krin" (a slow dolly
// along the boards) and "introcam01" (a push-in over centre ice, then a
// hard cut to a view from behind a net).
std::vector<CameraDesc> CameraPackAnimations();
Bytes MakeCameraPack();
void AddCameraFiles(DiscBuilder& disc);
