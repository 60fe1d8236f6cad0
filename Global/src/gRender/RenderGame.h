// The per-match render state and the render set-up of the initial load.
#pragma once

#include "psx2/src/humanPSX/HumanHelper.h"

// The per-frame full-geometry switch set by the render options.
extern int fullgeom;
// Skates leave ice scratches; off while a cinematic plays.
extern bool bTrackScratches;

// Ice scratches, the arena the front end chose, the player renderer's game
// elements.
void RenderGameINIT();
void RenderGameDESTROY();
bool RenderGameIsSetUp();

// The animation set-up of the initial load: begin, poll (nonzero while
// busy), finish.
void RenderSetupBegin();
int RenderSetupStatus();
void RenderSetupEnd();

enum ePlayerModelLOD : int {
    PM_HIGH = 0,
    PM_MEDIUM = 1,
    PM_LOW = 2,
};

// Per-frame switches that trade detail for speed by how far the camera is
// from the players; the people, shadow, scratch and bench renderers read
// them.
class RenderTweak {
public:
    // This frame's detail options from the settings and the active camera.
    static void SetOptionsForThisFrame();
    static int GetPlayerModelLOD();
    static bool UseLowResFace();
    static bool UseLowResJersey();
    static bool PerformShadowBlur();
    static bool RenderPlayerReflections();
    static bool RenderIceScratches();
    static float GetShadowScalingFactor();
};
