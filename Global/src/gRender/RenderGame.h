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

class RenderTweak {
public:
    // This frame's detail options from the settings and the active camera.
    static void SetOptionsForThisFrame();
};
