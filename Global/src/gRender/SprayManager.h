// Skate spray: the ice a blade throws up when it scrapes sideways. Each
// person decides per skate whether it sprays (MakeSpray, on the drawable
// biped) and hands the manager one puff per spraying skate per update; the
// manager keeps the last SPRAY_FRAMES puffs in a ring and ages them out
// after fSprayDuration. The platform draws nothing of them, and the arena
// clears bDrawSpray every frame anyway; only the decisions are visible, as
// the bipeds' bSpraying flags.
#pragma once

#include "bWare/inc/bVector.h"

class tTask;

// One puff: everything a renderer would need to throw its particles.
struct sSprayFrame {
    unsigned int nSeed;  // the puff's particles' random stream
    float fTime;         // age, seconds
    float fSpread;
    float pad;
    bVector3 vBladeTip;  // world positions of the blade's ends
    bVector3 vBladeEnd;
    bVector3 vTipVelocity;  // world launch velocities at those ends
    bVector3 vEndVelocity;
};

constexpr int SPRAY_FRAMES = 100;

class tSprayManager {
public:
    // The 100 frames and the in-game tasks "Update Skate Spray" and "Render
    // Skate Spray".
    tSprayManager();
    ~tSprayManager();
    tSprayManager(const tSprayManager&) = delete;
    tSprayManager& operator=(const tSprayManager&) = delete;

    // A new puff at the head of the ring, the oldest lost when it is full.
    // vVel is the skate's smoothed velocity in the foot's frame, l2w the
    // foot's world matrix, fSprayMag the signed sideways speed.
    void AddSpray(bVector3& vTip, bVector3& vEnd, bVector3& vVel, bMatrix4x4& l2w, float fSprayMag);
    // Ages every live puff by dt and drops those past fSprayDuration.
    void Age(float dt);
    // Hands the live puffs to the platform, as at most two runs of the ring.
    void Draw();

    // The live puffs, oldest first.
    int NumLive() const;
    const sSprayFrame& Live(int n) const;

    static void Update(tTask* task, float time, float dt);
    static void Render(tTask* task, float time, float dt);

    sSprayFrame* m_pFrames = nullptr;
    int m_nHead = 0;  // the next frame written
    int m_nTail = 0;  // the oldest live frame; equal to the head when empty
    tTask* m_pUpdateTask = nullptr;
    tTask* m_pRenderTask = nullptr;
};

extern tSprayManager* pSprayManager;

// The platform's half: nothing is drawn on this console.
void PlatSprayInit();
void PlatSprayStart();
void PlatDrawSpray(sSprayFrame* frames, int count);
void PlatSprayEnd();

// Tuning.
extern float fSprayHeightLimit;  // both blade ends below this: on the ice
extern float fSprayHistCoef;     // weight of the old velocity in the smoothing
extern float fSprayDuration;
extern float fSprayLift;
extern float fSpraySkateInfluence;
extern float fSprayVelocityInfluence;
extern float fSprayOnNisLimit;
extern float fSprayOffNisLimit;
extern float fSprayOnVelocityLimit;
extern float fSprayOffVelocityLimit;
extern float fSpraySpread;
extern float fSprayMinVel;  // squared speeds below: standing still
extern float fSprayMaxVel;
extern float fSprayTeleportVel;  // squared speeds above: a jump, not a skate
// Spray is drawn only while set; the arena's per-frame work clears it.
extern int bDrawSpray;

// The blade's ends and launch directions in the foot joint's frame.
extern const bVector3 vBladeTip;
extern const bVector3 vBladeEnd;
extern const bVector3 vTipVelocity;
extern const bVector3 vEndVelocity;

// Colour ramps (red, green, blue, alpha on a 0-255 scale) a drawn puff
// would follow: at birth and the change over its life, live and in
// cinematics.
extern bVector4 vDefaultSprayColourInit;
extern bVector4 vSprayColourInit;
extern bVector4 vSprayColourDelta;
extern bVector4 vSprayNisInit;
extern bVector4 vSprayNisDelta;
