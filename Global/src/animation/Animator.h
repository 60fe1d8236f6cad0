// The animator: the thin layer between the people drawables and the
// animation core. At load time it loads the animation package into "anims",
// links the animation rows, finds the skater and goalie skeleton trees and
// makes the one skeleton driver that everybody shares. Every frame it poses
// a person's skeleton from the animations the person plays, in one pass or in
// two stages split across the frame's tasks.
#pragma once

#include <cstdint>

#include "Global/src/animation/Animation.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"

class DadiTreeES;
class Inventory;
class tEvent;
class tEventHandlerNode;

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

// A group is about to be freed: the trees and the driver let go of what it
// held.
void AnimatorForgetInventory(Inventory* group);
