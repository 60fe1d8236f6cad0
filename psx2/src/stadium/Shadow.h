// The players' shadows on the ice. Four fixed lights high above the rink's
// corners each cast a soft shadow of every player: a stick figure of 17
// textured limb quads between 22 points of his skeleton, projected from the
// light onto the ice by the vector unit's shadow program and subtracted
// from the frame, darker the nearer he stands to that light. Overlapping
// shadows darken a pixel once. When the render options ask for it the
// shadows go into an off-screen buffer first and are blurred on their way
// back.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tDrawableBiped;
class DadiTexture;

// The light set.
struct ShadowDesc {
    bool bTrackY;            // each light takes the caster's y
    bool bPuddle;
    float maxDist;           // horizontal distance at which a shadow fades out
    float maxIntensity;
    float puddleDist, puddleIntensity, puddleScale;
    int copyVertColour;      // strength of the blurred copy, out of 128
    int numShadows;          // lights
    float lightHeight;       // metres
    float lightPosition[4][2];
};
extern ShadowDesc fourShadows;
extern ShadowDesc* pShadowDesc;

// One queued shadow.
struct tShadowStruct {
    tDrawableBiped* pBiped;
    int nGreyValue;          // 0 to 128
    bVector3 lightPos;
};
constexpr int MAX_SHADOWS = 76;
extern tShadowStruct shadowArray[MAX_SHADOWS];
extern int nShadowsQueued;

struct PNplane {
    bVector3 normal;
    bVector3 point;
};
// The ice; raised to z 0.05 in an arena without ice.
extern PNplane IcePlane;

// Switches and limits.
extern int ShadowEnable;
extern int bSortShadows;
extern float fShadowLevelCullingValue;   // least strength before scaling, out of 128
extern float fMaxShadowRadius;           // the culling sphere round a caster
extern int bSingleType;                  // blur by one reduced copy (else four offset copies)
extern DadiTexture* shadowTex;           // "bodyq"
extern DadiTexture* limbTex;             // "bodyql"

// The points of the shadow figure and its limb segments.
constexpr int SHADOW_POINTS = 22;
constexpr int SHADOW_SEGMENTS = 17;
constexpr int SHADOW_VERTICES = 4 * SHADOW_SEGMENTS;
extern const uint8_t LimbIndexes[SHADOW_SEGMENTS][2];
// Per segment: the half-widths at its two ends and how far the quad runs on
// past each end (the first point backwards, the second as a negative
// distance forwards).
extern const float OffsetTable[SHADOW_SEGMENTS][4];
// Per segment its four corners (s, t): (s0, t0), (s1, t0), (s0, t1), (s1, t1).
extern const float ShadowUVTable[SHADOW_VERTICES][2];

// Where the shadow program finds its input in vector-unit memory
// (quadwords): the combined clip and screen matrices, the limb table, the
// two player-point buffers and the three output buffers.
constexpr uint32_t SHADOW_VU_CLIP = 0;
constexpr uint32_t SHADOW_VU_SCREEN = 4;
constexpr uint32_t SHADOW_VU_LIMBS = 8;          // LimbIndexes at 8 + 2k, OffsetTable at 9 + 2k
constexpr uint32_t SHADOW_VU_POINTS[2] = {70, 45};
constexpr uint32_t SHADOW_VU_OUTPUT[3] = {100, 350, 600};
constexpr uint32_t SHADOW_VU_TAG = 4;             // from an output buffer
constexpr uint32_t SHADOW_VU_UV = 5;              // every third quadword from there

// The shadow program's work for one frame.
class ShadowRenderer {
public:
    void Init();
    void Fini();
    void DrawShadow(tDrawableBiped* p, bVector3* point, PNplane* Plane, int greyValue);
    void SendPlayerInfo(tDrawableBiped* p);

    uint32_t m_BipedBuffer = SHADOW_VU_POINTS[0];
    uint32_t m_OutputBuffer = SHADOW_VU_OUTPUT[0];
    tDrawableBiped* m_LastPlayerSent = nullptr;
};

// The 22 points of a biped's shadow figure, in world space.
void GetShadowPoints(const tDrawableBiped* p, bVector3 points[SHADOW_POINTS]);

// Offers a caster: queues a shadow from each light that reaches him
// strongly enough. When the queue is full a stronger shadow takes the
// place of the weakest queued.
void AddBipedToShadowArray(tDrawableBiped* p);

// In replays the shadows are cast by the replay's own bipeds: the replay
// handler names the ones it used this frame (n from 0 to
// SHADOW_REPLAY_BIPEDS - 1; null for one unused).
constexpr int SHADOW_REPLAY_BIPEDS = 25;
extern tDrawableBiped* (*pShadowReplayBiped)(int n);

// The last light position handed to the shadows; the drawing casts from its
// fixed arena lights, not from this.
extern bVector3 LightSHADOW;
// Between the arena's set-up and its tear-down.
extern bool bShadowsPrepared;

void CastShadowFrom(bVector3* position);
// At the arena's set-up and tear-down.
void PrepareShadows();
void UnprepareShadows();
// The body of the task "Render Shadow".
void ShadowDraw();
