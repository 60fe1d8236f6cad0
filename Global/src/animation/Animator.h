// The animator: the thin layer between the people drawables and the
// animation core. At load time it loads the animation package into "anims",
// links the animation rows, finds the skater and goalie skeleton trees and
// makes the one skeleton driver that everybody shares. Every frame it poses
// a person's skeleton from the animations the person plays, in one pass or in
// two stages split across the frame's tasks.
#pragma once

#include <cstdint>

#include "Global/src/animation/Animation.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"

class DadiTreeES;
class Inventory;
class tEvent;
class tEventHandlerNode;

enum eObjectType : int {
    GOALIE = 0,
    SKATER = 1,
    REFEREE = 2,
    COACH = 3,
    MASCOT = 4,
    MORPHEUS = 5,
    BENCH = 6,
};

constexpr int NUM_BIPED_JOINTS = 33;
constexpr int NUM_BIPED_ANIMATIONS = 4;

// The drawable half of a person, as far as the animator reads and writes it.
class tDrawableBiped {
public:
    tAnimation* pAnimations[NUM_BIPED_ANIMATIONS] = {};  // newest first
    eObjectType ObjectType = SKATER;
    uint8_t bHandedness = 0;             // non-zero: drawn mirrored
    uint8_t bIsBenchGuy = 0;
    uint8_t bTrackObjectOfInterest = 0;  // the head follows mHeadMatrix
    // Who the person is: the roster slot on his side (-1 for nobody's, such
    // as a body not yet given a person) and the side's team type. Events
    // name him as nRosterNumber + 256 x nTeamType.
    int16_t nRosterNumber = -1;
    int nTeamType = 0;
    bMatrix4x4 mHeadMatrix{};
    // The animator writes buffer nJointBufferIndexT1; the other one keeps the
    // previous pose.
    bMatrix4x4 PhysicsMatrixBuffers[2][NUM_BIPED_JOINTS]{};
    int nJointBufferIndexT0 = 0;
    int nJointBufferIndexT1 = 1;
    unsigned uDrawAttributes = 0;      // what is drawn with the person, indicators included
    unsigned short aArrowAngle = 0;    // heading of his pointer to an off-screen arrow
};

// The pending second stage of a split update.
struct _UpdateTOKEN {
    uint8_t bReady = 0;
    float Frame = 0.0f;
    tDrawableBiped* pBip = nullptr;
};

extern DadiAnimSkeletonDriverQ* pAnimDriver_01;
extern DadiTreeES* pTES_01s;            // skater tree: everybody but goalies
extern DadiTreeES* pTES_01g;            // goalie tree
extern _DRIVERCONTEXTALPHA DriverContext_01;
extern _UpdateTOKEN UpdateTOKEN;
extern Inventory* pINV_SKATER;          // the inventory last searched for a tree
extern unsigned ulLoadingCount;         // pending package loads
extern uint8_t g_bGameplayAnimsSwappedOut;
extern int bRenderBenchGuys;
extern int bAnimationMirroring;
extern tEventHandlerNode* pAnimatorEventHandlerNode;

// Set-up.
void AnimatorBeginSetup();
void AnimatorLoadCompletionCB(unsigned param);
// True while the package is loading.
bool AnimatorSetupStatus();
void AnimatorFinishSetup();
void AnimatorEnsureGameplayAnimsLoaded();
int AnimatorEventHandler(tEvent* event);

// Per frame, one person at a time.
void AnimatorUpdate(tDrawableBiped* biped);
void AnimatorUpdateS1(tDrawableBiped* biped);
// Does nothing unless a first stage is pending.
void AnimatorUpdateS2();
void KillAnimatorUpdateToken();
void AnimatorUpdateEnd(tDrawableBiped* biped);

// Drawing.
void AnimatorRenderStart();
void AnimatorRenderEnd();
void AnimatorRender(tDrawableBiped* biped);

// Queues a person for this frame's people drawing.
void QueueForDrawing(tDrawableBiped* biped);
// The people queued since the last AnimatorRenderStart.
int NumQueuedForDrawing();
tDrawableBiped* QueuedForDrawing(int index);

// A group is about to be freed: the trees and the driver let go of what it
// held.
void AnimatorForgetInventory(Inventory* group);
