// Three-dimensional models in screens: the cache that loads them by item
// hash and draws them on request. Until the models' bundle exists nothing is
// loaded: every request gets handle 0 and slot 0 draws nothing.
#pragma once

#include "bWare/inc/bVector.h"

// A drawing request (96 bytes).
struct SFEGeoRenderProperties {
    unsigned int ulFlags = 0;  // 2: no depth test; 4: parallel projection, else perspective
    bMatrix4x4 stTransform;
    float fRed = 1.0f;
    float fGreen = 1.0f;
    float fBlue = 1.0f;
    float fAlpha = 1.0f;
};
static_assert(sizeof(SFEGeoRenderProperties) == 96, "a drawing request is 96 bytes");

class CFEGeoResourceHandler {
public:
    // The slot of the model of that name hash, 0 when there is none.
    void* LoadGeometry(unsigned hash, bool wait);
    // Draws a ready model, else makes sure it is being loaded; slot 0 does nothing.
    void Render(unsigned int slot, SFEGeoRenderProperties* properties);
    // Starts reading the models the menus show.
    void StartLoad();
};
