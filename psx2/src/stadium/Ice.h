// The ice surface: the arena's ice strips made flat and partly transparent,
// and the three full-rink planes below them that dirty the ice as each
// period runs down.
#pragma once

#include "psx2/src/stadium/StadiumVertex.h"

class DadiTexture;

enum IcePlanesIndex : int {
    ICE_INDEX_CLOUD = 0,
    ICE_INDEX_SCRATCH = 1,
    ICE_INDEX_OBSCURE = 2,
};
constexpr int NUM_ICE_PLANES = 3;

enum eALPHA_MODE : int {
    ALPHA_NORMAL = 0,
    ALPHA_ADDITIVE = 1,
    ALPHA_ROBO_ADDITIVE = 2,
    ALPHA_SRCALPHA_INVSRCALPHA = 3,
};

// A plane is 21 columns across the rink, each one strip of 25 rows of two
// vertices.
constexpr int ICE_PLANE_STRIPS = 21;
constexpr int ICE_PLANE_ROWS = 25;
constexpr int ICE_PLANE_STRIP_VERTICES = 2 * ICE_PLANE_ROWS;

struct IcePlaneDesc {
    int nTexIndex;   // 0 and 2: the cloud texture; 1: the scratch texture
    eALPHA_MODE blendMode;
    VertexDataNew* iceStripGeo[ICE_PLANE_STRIPS];   // owned
};
extern IcePlaneDesc icePlanes[NUM_ICE_PLANES];

extern DadiTexture* pIceTextureCloud;
extern DadiTexture* pIceTextureScratch;
// The planes' colour ramps over a period.
extern float fCloudMin, fCloudMax, fScratchMin, fScratchMax, fValueTest, fObscureMin, fObscureMax;
extern int bRenderIce;
extern int bIcePlaneInitialized;

// Whether the arena the front end chose has an ice surface.
bool ArenaHasIce();

void SetIceTransparency(int alpha);
void CreateIcePlaneGeometry();
void CleanupIcePlaneGeometry();
void CreateIcePlane(int index, int colour, eALPHA_MODE blend, float uScale, float vScale, float z);
void UpdateIcePlanes(float dt);
void RenderIcePlane(IcePlanesIndex index);
void ResetIcePlaneRGB(int plane, int rgb);
void ResetIcePlaneRGBA(int plane, int rgb, int alpha);
// Kept empty: a new period starts from the planes' own ramp.
void ResetIceToCleanState();
