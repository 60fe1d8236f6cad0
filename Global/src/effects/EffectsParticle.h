// A particle effect as the renderer sees it: the live particles, the
// effect's record and its texture with the size of one frame of the
// texture's animation grid.
#pragma once

#include "bWare/inc/bVector.h"

class DadiTexture;
struct sfx_Effect;

struct PlatParticle {
    bVector3 sPos;      // the emitter position it is drawn from
    bVector3 vPos;      // offset from sPos
    bVector4 cDiffuse;  // red, green, blue, alpha; 1.0 draws as 128
    float Angle;        // degrees
    float size;         // half-diagonal, metres
    int tIndexX;        // texture grid column
    int tIndexY;        // texture grid row
    PlatParticle* pNext;
};

class tEffectsParticle {
public:
    PlatParticle* pActive = nullptr;  // the first live particle
    sfx_Effect* attribs = nullptr;
    DadiTexture* pParticleTexture = nullptr;
    float uStep = 1.0f;  // one grid cell in texture coordinates
    float vStep = 1.0f;
};
