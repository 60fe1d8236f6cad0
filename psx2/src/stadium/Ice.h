// The ice surface: the arena's ice strips made flat and partly transparent,
// and the three full-rink planes below them that dirty the ice as each
// period runs down.
#pragma once

enum IcePlanesIndex : int {
    ICE_INDEX_CLOUD = 0,
    ICE_INDEX_SCRATCH = 1,
    ICE_INDEX_OBSCURE = 2,
};

void SetIceTransparency(int alpha);
void CreateIcePlaneGeometry();
void CleanupIcePlaneGeometry();
void UpdateIcePlanes(float dt);
void RenderIcePlane(IcePlanesIndex index);
void ResetIcePlaneRGB(int plane, int rgb);
void ResetIcePlaneRGBA(int plane, int rgb, int alpha);
// Kept empty: a new period starts from the planes' own ramp.
void ResetIceToCleanState();
