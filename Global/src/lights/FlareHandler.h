// The arena's flares: soft glows and halos at fixed points of the arena,
// camera-facing squares drawn additively that turn slowly as they cross the
// screen. They come with the arena's strip geometry. Lights of the light set
// may ask for a flare of their own; none is made for them.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class bChunk;
class DadiTexture;

enum FlareType : int {
    FT_Glow = 0,
    FT_LensFlare = 1,
    FT_Halo = 2,
    FT_None = 3,
};

struct FlareNode {
    bVector3 vPos;        // metres
    uint32_t colour = 0;  // alpha << 24 | red << 16 | green << 8 | blue
    float fSize = 0.0f;   // half the square's diagonal, in view units
    FlareType type = FT_Glow;  // not filled by loading
};

// One record of an arena's light block, as stored (little-endian).
struct FlareRecord {
    float kind;  // 0 glow, 2 halo, anything else is no flare
    uint32_t unused0[3];
    int32_t red, green, blue, alpha;
    float x, y, z;
    uint32_t unused1;
};
static_assert(sizeof(FlareRecord) == 48, "a light-block record is 48 bytes");

class FlareHandler {
public:
    // Clears the arrays and texture pointers without freeing them.
    static void Init();
    // Frees the arrays and fetches the two textures again.
    static void Reset();
    // Builds the flares from an arena's light block: the count word and its
    // records, `bytes` long. 1 when built; 0 when the count does not fit
    // the block, which is then refused and leaves no flares.
    static int LoadFrom(const void* block, int bytes);
    // The light block as a chunk's payload.
    static int LoadFrom(bChunk* block);
    // The flare records of a block by kind; both 0 when the count does not
    // fit the block.
    static void CountLights(const char* block, int bytes, int& halos, int& glows);
    // Draws every flare; once a frame before the post-render batch.
    static void Render();
    // Adds one flare's square to the post-render batch; the float is ignored.
    static void AddFace(FlareNode* node, float);
    // A flare for a light: none is made, so the light carries no flare.
    static FlareNode* AddItem(FlareType type, const bVector3& position, const bVector3& colour, float size);
    static void KillFlare(FlareNode* flare);

    static FlareNode* glows;
    static FlareNode* halos;
    static int numGlows;
    static int numHalos;
    static bVector3* vertices;  // only ever freed and counted
    static int numVerts;
    static DadiTexture* pGlowTex;  // "glow"
    static DadiTexture* pHaloTex;  // "flare1"
    static bMatrix4x4 viewMatrix;  // world to view, taken when drawing
    static float FlareRotateScale;
};
