// The arena's flares: soft glows and halos at fixed points of the arena.
// Lights of the light set may ask for a flare of their own; none is made for
// them.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

enum FlareType : int {
    FT_Glow = 0,
    FT_LensFlare = 1,
    FT_Halo = 2,
    FT_None = 3,
};

struct FlareNode {
    bVector3 vPos;
    uint32_t colour = 0;  // alpha << 24 | red << 16 | green << 8 | blue
    float fSize = 0.0f;
    FlareType type = FT_Glow;
};

class FlareHandler {
public:
    // A flare for a light: none is made, so the light carries no flare.
    static FlareNode* AddItem(FlareType type, const bVector3& position, const bVector3& colour, float size);
    static void KillFlare(FlareNode* flare);
};
