// A lightning bolt of the effect system: a ring of links stretched between
// two targets, travelling along the bolt, jiggling sideways and animating
// through a texture grid. The drawing starts at firstLink.
#pragma once

#include "Global/src/effects/EffectSystem.h"
#include "bWare/inc/bVector.h"

class DadiTexture;

struct tEffectsBoltLink {
    float jiggle;     // -1 to 1: how far sideways, as a share of the spread
    float jiggleDir;  // +1 or -1
    float tFrame;
    int tIndexX;      // texture grid column
    int tIndexY;      // texture grid row
    float linearPos;  // 0 at the start of the bolt, 1 at its end
    bVector3 pos;
    tEffectsBoltLink* next;  // the last link's next is the first
};

class tEffectsBolt : public NewFX {
public:
    // An empty bolt with no record and no links, for the drawer's own use.
    tEffectsBolt() {}
    // The ends come from the record's targets; pos1 and pos2 are not used.
    tEffectsBolt(sfx_Bolt* bolt, bVector3* pos1, bVector3* pos2, tPlayer* player, cScriptObject* object);
    ~tEffectsBolt() override;

    void Render() override;
    void Update(float dt) override;
    bool isFinished() override;
    FX_TYPE GetType() override { return SFX_tEffectsBolt; }

    void Init(bVector3* start, bVector3* end);

    DadiTexture* pParticleTexture = nullptr;
    sfx_Bolt* attribs = nullptr;
    bVector3 travel;
    bVector3 startPos;
    bVector3 endPos;
    bVector3 direction;
    float length = 0.0001f;
    float segmentPercent = 1.0f;
    tEffectsBoltLink* boltLinks = nullptr;
    int numLinks = 0;
    tEffectsBoltLink* firstLink = nullptr;
    float uStep = 1.0f;  // one grid cell in texture coordinates
    float vStep = 1.0f;
    int mnIndexAndTeamData = -1;
    cScriptObject* pScriptObject = nullptr;

private:
    void Span();
};
