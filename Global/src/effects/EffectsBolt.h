// A lightning bolt as the renderer sees it: a ring of links from which the
// drawing starts at firstLink, each link's position along the bolt, its
// sideways jiggle and its texture grid cell.
#pragma once

#include "bWare/inc/bVector.h"

class DadiTexture;
struct sfx_Bolt;

struct tEffectsBoltLink {
    float jiggle;     // -1 to 1: how far sideways, as a share of the spread
    int tIndexX;      // texture grid column
    int tIndexY;      // texture grid row
    float linearPos;  // 0 at the start of the bolt, 1 at its end
    bVector3 pos;
    tEffectsBoltLink* next;  // the last link's next is the first
};

class tEffectsBolt {
public:
    DadiTexture* pParticleTexture = nullptr;
    sfx_Bolt* attribs = nullptr;
    int numLinks = 0;
    tEffectsBoltLink* firstLink = nullptr;
    float uStep = 1.0f;  // one grid cell in texture coordinates
    float vStep = 1.0f;
};
