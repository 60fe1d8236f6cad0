// The per-match render state and the render set-up of the initial load.
#pragma once

#include <cstdint>

#include "psx2/src/humanPSX/HumanHelper.h"
// fullgeom, the arena's full-geometry switch, which the render options read.
#include "psx2/src/stadium/Stadium.h"
// Skates leave ice scratches; off while a cinematic plays.
extern bool bTrackScratches;

// Ice scratches, the arena the front end chose, the player renderer's game
// elements, in that order; RenderGameDESTROY undoes them in reverse.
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

// How far out (the match's camera zoom) each saving starts: an option is
// the saving while the zoom is at or below its limit; -1 never saves.
struct CameraLODSettings {
    int32_t nModelLODZoomLimit;
    int32_t nLowResFaceZoomLimit;
    int32_t nLowResJerseyZoomLimit;
    int32_t nSkipBlurShadowZoomLimit;
    int32_t nSkipIceScratchesZoomLimit;
    int32_t nSkipReflectionsZoomLimit;
};
extern const CameraLODSettings camNIS, camICE, camSIDE, camOVERHEAD;

// Per-frame switches that trade detail for speed by how far the camera is
// from the players; the people, shadow, scratch and bench renderers read
// them.
class RenderTweak {
public:
    // This frame's detail options from the match's zoom and game camera
    // (cinematic detail outside live play and in full geometry); without a
    // front end or task manager to ask, full models and no effects.
    static void SetOptionsForThisFrame();
    static int GetPlayerModelLOD();
    static bool UseLowResFace();
    static bool UseLowResJersey();
    static bool PerformShadowBlur();
    static bool RenderPlayerReflections();
    static bool RenderIceScratches();
    static float GetShadowScalingFactor();
};
