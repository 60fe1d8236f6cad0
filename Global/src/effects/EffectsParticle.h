// A particle emitter of the effect system, built from one sfx_Effect record:
// a fixed pool of particles emitted from up to two positions that follow the
// emitter's target, moved along the record's key frames and drawn by the
// scene renderer's particle drawer.
#pragma once

#include "Global/src/effects/EffectSystem.h"
#include "bWare/inc/bVector.h"

class DadiTexture;
class tPuck;

struct PlatParticle {
    int key;            // current key frame
    float keyLifeLeft;
    float keyLength;
    float lifetime;     // negative while the particle waits to be born
    int basePosIndex;   // the emit position it belongs to
    bVector3 sPos;      // the emitter position it is drawn from
    bVector3 vPos;      // offset from sPos
    bVector3 vVel;
    bVector3 vDir;      // unit direction of emission
    bVector4 cDiffuse;  // red, green, blue, alpha; 1.0 draws as 128
    float Angle;        // degrees
    float iRot, dRot;
    float size;         // half-diagonal, metres
    float iScale, dScale;
    float iSpeed, dSpeed;
    float tFrame;
    int tIndexX;        // texture grid column
    int tIndexY;        // texture grid row
    PlatParticle* pNext;
};

class tEffectsParticle : public NewFX {
public:
    static constexpr int MAX_POSITIONS = 2;

    // An empty effect with no record and no pool, for the drawer's own use.
    tEffectsParticle() {}
    tEffectsParticle(sfx_Effect* fx, bVector3* pos, tPlayer* player, cScriptObject* object, float delay);
    ~tEffectsParticle() override;

    void Render() override;
    void Update(float dt) override;
    bool isFinished() override;
    bool ForceFinish() override;
    void SetPos(bVector3* pos) override;
    void NextSequence() override;
    FX_TYPE GetType() override { return SFX_tEffectsParticle; }

    void Setup(sfx_Effect* fx);
    void Emitter(float step);
    void EmitFountain(float step);
    void EmitDistFountain(float step);
    void AddPart(PlatParticle* p);
    PlatParticle* ForceFreeParticle();
    int NumLive() const;

    PlatParticle* pFree = nullptr;
    PlatParticle* pActive = nullptr;  // the first live particle
    PlatParticle* pPool = nullptr;
    sfx_Effect* attribs = nullptr;
    DadiTexture* pParticleTexture = nullptr;
    tPuck* pActivePuck = nullptr;
    int mnIndexAndTeamData = -1;
    cScriptObject* pScriptObject = nullptr;
    bVector3 vCurrentPos[MAX_POSITIONS];
    bVector3 lastPos[MAX_POSITIONS];
    int numPositions = 0;
    int currentPosIndex = 0;
    bool bEmit = false;
    bool bEmitForever = false;
    float emitRate = 0.0f;
    float emitStep = 0.0f;
    float emitDistLeft[MAX_POSITIONS] = {};
    float dDelta[MAX_POSITIONS] = {};
    float uStep = 1.0f;  // one grid cell in texture coordinates
    float vStep = 1.0f;
    float glowMax = 0.0f, glowTime = 0.0f, glowVal = 0.0f;
    int glowHandle = -1;
    EffectGroup* partOfGroup = nullptr;
    int itemInGroup = 0;
    void (*ParticleUpdateFunc)(tEffectsParticle*, float) = nullptr;

private:
    void AddGlow(const bVector3& at);
    void RemoveGlow();
};

// The full update of every live particle, and the cheap one of a lone
// single-key particle.
void tEffectsPlatUpdateParts(tEffectsParticle* fx, float dt);
void QuickParticleUpdate(tEffectsParticle* fx, float dt);
