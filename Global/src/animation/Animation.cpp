/*
 * Ties animation rows to loaded animation data and advances the ones being played. SetupAnimList
 * resolves rows of the link table against an inventory and works out their playing rates; a
 * tAnimation points at such a record, and UpdateT and UpdateBlendRiser move its time and its
 * weight. Live animations also sit in a doubly linked list, so that when an inventory group goes
 * away the records and then the animations can drop their pointers into it.
 */
#include "Global/src/animation/Animation.h"

#include "Global/src/animation/Animator.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/inventory/Inventory.h"

tAnimController gAnimController;

namespace {

// Every live tAnimation, most recently made first.
tAnimation* gLiveAnimations = nullptr;

DadiAnimSkeletonQ* FindAnimation(Inventory* inventory, int64_t nameIndex)
{
    if (inventory == nullptr || nameIndex < 0 || nameIndex >= numAnimNames)
        return nullptr;
    return inventory->FindAnimation(animNames[nameIndex]);
}

// A variant column: its own animation when it names one that is loaded, else
// the row's main animation.
DadiAnimSkeletonQ* FindVariant(Inventory* inventory, int64_t nameIndex, DadiAnimSkeletonQ* main)
{
    if (nameIndex < 0)
        return main;
    DadiAnimSkeletonQ* variant = FindAnimation(inventory, nameIndex);
    if (variant == nullptr)
        return main;
    variant->UseBip01Trans = 1;
    return variant;
}

// Compares addresses and doesn't read anim itself. A null anim counts as held by no group, which
// lets callers pass unset pointers.
bool GroupHolds(Inventory* group, const DadiAnimSkeletonQ* anim)
{
    if (anim == nullptr)
        return false;
    bPTList& list = group->animations;
    for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        if (n->Object == anim)
            return true;
    }
    return false;
}

}  // namespace

tAnimController::tAnimController() : pMemBlock(m_aRecords)
{
    for (int i = 0; i < NUM_ANIMS; ++i) {
        tAnimInfo& r = m_aRecords[i];
        r = tAnimInfo{};
        r.eAnimId = static_cast<eAnimIndex>(i);
        pAnimList[i] = &r;
    }
    // The global controller is the one whose records the game plays from.
    if (this == &gAnimController)
        pInventoryUnloadHook = AnimationInventoryUnloaded;
}

tAnimController::~tAnimController()
{
    // Groups the program frees after this at exit have nobody to tell.
    if (this == &gAnimController && pInventoryUnloadHook == AnimationInventoryUnloaded)
        pInventoryUnloadHook = nullptr;
    pMemBlock = nullptr;
    for (tAnimInfo*& p : pAnimList)
        p = nullptr;
}

void tAnimController::SetupAnimList(const char* inventoryName, bool useDefaults)
{
    Inventory* inv = theInventory.FindInventory(inventoryName);
    for (int i = 1; i < NUM_ANIMS; ++i) {
        tAnimInfo* r = pAnimList[i];
        if (r == nullptr)
            continue;
        const int64_t* row = animLink[i];
        DadiAnimSkeletonQ* a = nullptr;
        // A row that names no main animation skips the useDefaults test and goes on to the
        // fallback and default names either way.
        if (row[ALC_MAIN_NAME] >= 0) {
            a = FindAnimation(inv, row[ALC_MAIN_NAME]);
            if (a == nullptr && !useDefaults)
                continue;
        }
        if (a == nullptr && row[ALC_FALLBACK_NAME] >= 0)
            a = FindAnimation(inv, row[ALC_FALLBACK_NAME]);
        if (a == nullptr && inv != nullptr)
            a = inv->FindAnimation(kDefaultAnimName);
        if (a != nullptr) {
            a->UseBip01Trans = 1;
            r->pAASQ = a;
            float frames = a->Interval.end - a->Interval.start;
            // A single-frame animation would give an infinite rate (and a
            // normalised time that never comes back): it lasts one frame.
            if (!(frames > 0.0f))
                frames = 1.0f;
            // Turns frames at 30 per second into normalised time per second: 45 frames last 1.5
            // seconds, giving 0.667 before the row's animScale factor.
            r->fTscale = animScale[i] * (1.0f / (frames / 30.0f));
            r->pAASQ_L = FindVariant(inv, row[ALC_VARIANT_L_NAME], a);
            r->pAASQ_S = FindVariant(inv, row[ALC_VARIANT_S_NAME], a);
        }
        // Copied even when no animation was found, in which case the record keeps its earlier
        // animation pointers and rate.
        r->nApplyRootRotation = static_cast<int16_t>(row[ALC_APPLY_ROOT_ROTATION]);
        r->MovementState = static_cast<tMoveState>(row[ALC_MOVEMENT_STATE]);
        r->PlayDescriptor = static_cast<tPlayDescriptor>(row[ALC_PLAY_DESCRIPTOR]);
        r->Phase = static_cast<tPhase>(row[ALC_PHASE]);
        r->nScaleAnimSpeedToMatchTranslation = static_cast<int16_t>(row[ALC_SCALE_SPEED_TO_TRANSLATION]);
    }
}

void tAnimController::ForgetInventory(Inventory* group)
{
    for (tAnimInfo* r : pAnimList) {
        if (r == nullptr)
            continue;
        // The main animation goes first, because a variant that is let go falls back to whatever
        // pAASQ holds by now, which may be null.
        if (GroupHolds(group, r->pAASQ))
            r->pAASQ = nullptr;
        if (GroupHolds(group, r->pAASQ_L))
            r->pAASQ_L = r->pAASQ;
        if (GroupHolds(group, r->pAASQ_S))
            r->pAASQ_S = r->pAASQ;
    }
}

// ---------------------------------------------------------------------------

tAnimation::tAnimation()
{
    Link();
}

// Copies the playback state but not the links: the copy enters the live list as an entry of its
// own.
tAnimation::tAnimation(const tAnimation& other)
    : bActive(other.bActive), pAnimInfo(other.pAnimInfo), pAASQActive(other.pAASQActive),
      fTvalue(other.fTvalue), fTimeScale(other.fTimeScale), fPrevTvalue(other.fPrevTvalue),
      fBlendRiser(other.fBlendRiser), fBlendStage(other.fBlendStage),
      fOneOverBlendSpeed(other.fOneOverBlendSpeed), eAnimMixType(other.eAnimMixType),
      ulAnimMixCallbackParam(other.ulAnimMixCallbackParam), AnimMixCallback(other.AnimMixCallback)
{
    Link();
}

tAnimation& tAnimation::operator=(const tAnimation& other)
{
    // The live-list links stay this object's own.
    bActive = other.bActive;
    pAnimInfo = other.pAnimInfo;
    pAASQActive = other.pAASQActive;
    fTvalue = other.fTvalue;
    fTimeScale = other.fTimeScale;
    fPrevTvalue = other.fPrevTvalue;
    fBlendRiser = other.fBlendRiser;
    fBlendStage = other.fBlendStage;
    fOneOverBlendSpeed = other.fOneOverBlendSpeed;
    eAnimMixType = other.eAnimMixType;
    ulAnimMixCallbackParam = other.ulAnimMixCallbackParam;
    AnimMixCallback = other.AnimMixCallback;
    return *this;
}

tAnimation::~tAnimation()
{
    Unlink();
}

void tAnimation::Link()
{
    m_pPrevLive = nullptr;
    m_pNextLive = gLiveAnimations;
    if (gLiveAnimations)
        gLiveAnimations->m_pPrevLive = this;
    gLiveAnimations = this;
}

void tAnimation::Unlink()
{
    if (m_pPrevLive)
        m_pPrevLive->m_pNextLive = m_pNextLive;
    else if (gLiveAnimations == this)
        gLiveAnimations = m_pNextLive;
    if (m_pNextLive)
        m_pNextLive->m_pPrevLive = m_pPrevLive;
    m_pNextLive = m_pPrevLive = nullptr;
}

int tAnimation::UpdateT(float dt)
{
    fPrevTvalue = fTvalue;
    if (pAnimInfo == nullptr)
        return ANIMT_NOTHING;
    float fTscale = pAnimInfo->fTscale;
    float s = fTimeScale * (fTscale * dt);
    switch (pAnimInfo->PlayDescriptor) {
    case PD_CYCLE:
        // The excess carries over the wrap: 0.95 plus a step of 0.1 becomes 0.05, so the cycle
        // keeps its rhythm. A single subtraction suffices for steps up to 1.
        fTvalue += s;
        if (fTvalue > 1.0f) {
            fTvalue -= 1.0f;
            return ANIMT_LOOPED;
        }
        return ANIMT_NOTHING;
    // The link point is a stretch, not an instant: further updates inside it report it again. At
    // an fTscale of 0.5 it begins at 1 - 0.0667 = 0.933.
    case PD_LINK:
        fTvalue += s;
        if (fTvalue > 1.0f)
            fTvalue = 1.0f;
        // The link point is measured at the animation's own speed, so a
        // slowed-down instance links at the same place in the motion.
        if (fTvalue >= 1.0f - kLinkPointTime * fTscale)
            return ANIMT_LINK_POINT;
        return ANIMT_NOTHING;
    case PD_HOLD:
        fTvalue += s;
        // Reaching exactly 1 isn't yet held; the update that would pass it is, as are later ones
        // while time moves forward.
        if (fTvalue > 1.0f) {
            fTvalue = 1.0f;
            return ANIMT_HELD;
        }
        return ANIMT_NOTHING;
    default:
        return ANIMT_NOTHING;
    }
}

bool tAnimation::UpdateBlendRiser(float dt)
{
    bool running;
    if (fBlendStage < 1.0f) {
        fBlendStage += dt * fOneOverBlendSpeed;
        float s = fBlendStage;
        // Smoothstep, which starts and ends with zero slope: a stage of 0.25 gives 0.156 and 0.5
        // gives 0.5.
        fBlendRiser = s <= 1.0f ? s * s * (3.0f - 2.0f * s) : 1.0f;
        // Stays true on the call that completes the stage, so the end is reported one call later
        // at the earliest.
        running = true;
    } else {
        fBlendRiser = 1.0f;
        // A first-of-a-mix animation stays under the callback's control.
        running = eAnimMixType == ANIMMIX_FIRST;
    }

    float m = AnimMixCallback ? AnimMixCallback(ulAnimMixCallbackParam, dt) : 1.0f;
    if (eAnimMixType == ANIMMIX_FIRST) {
        fBlendRiser *= m;
    } else if (eAnimMixType == ANIMMIX_SECOND) {
        // With riser r and callback weight m, the first animation weighs p = r * m and this one (r
        // - p) / (1 - p). Laid down before the first, it keeps r - p once the first covers p of
        // it: r and m of 0.5 give weights 0.25 and 0.333, and 0.333 * 0.75 leaves 0.25. A p of 1
        // would divide by zero, so the weight is set to 1.
        float p = fBlendRiser * m;
        fBlendRiser = p == 1.0f ? 1.0f : (fBlendRiser - p) / (1.0f - p);
    }
    return !running;
}

void tAnimation::ForgetInventory(Inventory* group)
{
    for (tAnimation* a = gLiveAnimations; a != nullptr; a = a->m_pNextLive) {
        if (!GroupHolds(group, a->pAASQActive))
            continue;
        // The global records have already let go of the group; a record of
        // any other controller may still hold it.
        DadiAnimSkeletonQ* relinked = a->pAnimInfo ? a->pAnimInfo->pAASQ : nullptr;
        a->pAASQActive = GroupHolds(group, relinked) ? nullptr : relinked;
    }
}

void AnimationInventoryUnloaded(Inventory* group)
{
    if (group == nullptr)
        return;
    // The records let go first, so that the live animations relink to what is left. The group's
    // animation list must still be intact here, since GroupHolds walks it to recognise the
    // pointers.
    gAnimController.ForgetInventory(group);
    tAnimation::ForgetInventory(group);
    AnimatorForgetInventory(group);
}
