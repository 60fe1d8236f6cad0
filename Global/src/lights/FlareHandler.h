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

class bChunk;

class FlareHandler {
public:
    // Clears the arrays and texture pointers without freeing them.
    static void Init();
    // Frees the arrays and fetches the two textures again.
    static void Reset();
    // Builds the flares from an arena's light block; returns 1.
    static int LoadFrom(bChunk* block);
    static void CountLights(char* block, int& halos, int& glows);
    // Draws every flare; once a frame before the post-render batch.
    static void Render();
    // A flare for a light: none is made, so the light carries no flare.
    static FlareNode* AddItem(FlareType type, const bVector3& position, const bVector3& colour, float size);
    static void KillFlare(FlareNode* flare);
};
