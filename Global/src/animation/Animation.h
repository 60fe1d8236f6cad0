// Animation slots and timing: one record per animation row (tAnimInfo) in the
// global controller, filled from the link table against an animation
// inventory, and the playing animation (tAnimation) that a person owns, whose
// normalised time T runs from 0 to 1 and whose blend-in weight rises to 1.
#pragma once

#include <cstdint>

#include "Global/src/animation/animlist.h"

class DadiAnimSkeletonQ;
class Inventory;

struct tAnimInfo {
    eAnimIndex eAnimId = ANM_NONE;
    tMoveState MovementState = MS_NONE;
    tPlayDescriptor PlayDescriptor = PD_CYCLE;
    tPhase Phase = PH_NONE;
    float fTscale = 1.0f;                       // normalised time per second
    int16_t nApplyRootRotation = 0;
    int16_t nScaleAnimSpeedToMatchTranslation = 0;
    DadiAnimSkeletonQ* pAASQ = nullptr;
    DadiAnimSkeletonQ* pAASQ_L = nullptr;
    DadiAnimSkeletonQ* pAASQ_S = nullptr;
};

class tAnimController {
public:
    static constexpr int NUM_ANIMS = ANM_NUMBER_ANIMS_IN_BUILD;

    tAnimController();
    ~tAnimController();
    tAnimController(const tAnimController&) = delete;
    tAnimController& operator=(const tAnimController&) = delete;

    // Fills rows 1-582 from the link table against the named inventory. With
    // useDefaults a row whose animation is missing falls back to its fallback
    // name and then to "skat007"; without it the row is left as it was.
    void SetupAnimList(const char* inventoryName, bool useDefaults);

    // A group is about to be freed: every record that plays one of its
    // animations lets go of it (see AnimationInventoryUnloaded).
    void ForgetInventory(Inventory* group);

    tAnimInfo* pAnimList[NUM_ANIMS];
    tAnimInfo* pMemBlock;

private:
    // The records live inside the controller rather than on the heap: the
    // controller is built before main, when pool 0 has no memory yet.
    tAnimInfo m_aRecords[NUM_ANIMS];
};

extern tAnimController gAnimController;

enum tAnimMixType : int {
    ANIMMIX_NONE = 0,
    ANIMMIX_FIRST = 1,
    ANIMMIX_SECOND = 2,
};

typedef float (*tAnimMixCallback)(uint64_t param, float dt);

// What UpdateT reports to the movement code.
enum {
    ANIMT_NOTHING = 0,
    ANIMT_LOOPED = 1,
    ANIMT_LINK_POINT = 2,
    ANIMT_HELD = 3,
};

// A playing animation. Every live one is known to the animation code, so
// that unloading the inventory its animation came from can relink it.
class tAnimation {
public:
    uint8_t bActive = 0;
    tAnimInfo* pAnimInfo = nullptr;
    DadiAnimSkeletonQ* pAASQActive = nullptr;
    float fTvalue = 0.0f;
    float fTimeScale = 1.0f;
    float fPrevTvalue = 0.0f;
    float fBlendRiser = 0.0f;
    float fBlendStage = 0.0f;
    float fOneOverBlendSpeed = 0.0f;
    tAnimMixType eAnimMixType = ANIMMIX_NONE;
    uint64_t ulAnimMixCallbackParam = 0;
    tAnimMixCallback AnimMixCallback = nullptr;

    tAnimation();
    tAnimation(const tAnimation& other);
    tAnimation& operator=(const tAnimation& other);
    ~tAnimation();

    // Advances T by dt seconds; returns ANIMT_NOTHING, ANIMT_LOOPED,
    // ANIMT_LINK_POINT or ANIMT_HELD.
    int UpdateT(float dt);
    // Advances the blend-in; true once it is over.
    bool UpdateBlendRiser(float dt);

    // Relinks every live animation that samples one of the group's
    // animations to what its record now holds (null when nothing).
    static void ForgetInventory(Inventory* group);

private:
    void Link();
    void Unlink();

    tAnimation* m_pNextLive = nullptr;
    tAnimation* m_pPrevLive = nullptr;
};

// A linked animation reports its link point over its last 4/30 s.
constexpr float kLinkPointTime = 0.13333334f;

// Called by the inventory just before a group is freed.
void AnimationInventoryUnloaded(Inventory* group);
