// The person's animation logic: his four animation slots advanced each
// frame, the events, sounds, facial animations and expressions keyed into
// the playing animation fired as their frames pass, the end-of-animation
// step at the link point, and a look at a joint in another animation's pose.
#include "Global/src/ai/person.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"

namespace {

constexpr uint32_t kEventChannel = 0xA72F5BD4u;
constexpr uint32_t kSoundChannel = 207;
constexpr uint32_t kFacialChannel = 208;
constexpr uint32_t kExpressionChannel = 0x455A9C0Fu;
// Keys delivered per channel and frame; later keys of the same frame wait
// for nobody: they are skipped.
constexpr int kMaxKeysPerFrame = 10;

struct ChannelKeys {
    int count = 0;
    int values[kMaxKeysPerFrame];
    int params[kMaxKeysPerFrame];
};

ChannelKeys Keys(DadiAnimSkeletonQ* skeleton, uint32_t channel, float from, float to)
{
    ChannelKeys k;
    k.count = skeleton->GetChannelValue(channel, from, to, k.values, k.params, nullptr, kMaxKeysPerFrame);
    return k;
}

// A range-capped animation sound is heard only from people near the puck
// (within 2 m), from people a pad controls, and in the hockey school; away
// from play, out of a cinematic or a fight, computer players stay quiet.
bool ShouldPlayAnimSound(const tPerson* p, tSoundEventType type)
{
    if (p->m_pController != nullptr || (pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL))
        return true;
    if (pPuck == nullptr || pVtab == nullptr || tGame::ePlaySubState == PSS_NIS ||
        tGame::ePlaySubState == PSS_FIGHT || !tSFXManager::AnimSoundEffectDoCapRange(type))
        return true;
    const bPolar* toPuck = pVtab->GetEntry(p->m_VThandle, pPuck->m_VThandle);
    return toPuck == nullptr || toPuck->r < 2.0f;
}

// Every key whose frame this update passed, channel by channel.
void FireChannelKeys(tPerson* p, DadiAnimSkeletonQ* skeleton, float from, float to)
{
    const ChannelKeys events = Keys(skeleton, kEventChannel, from, to);
    for (int i = 0; i < events.count && pEventManager; ++i) {
        tEvent* e = pEventManager->MakeEvent(static_cast<tEventType>(events.values[i]));
        if (!e || (p->ObjectType != SKATER && p->ObjectType != GOALIE))
            continue;
        e->SubType = p->nRosterNumber + 256 * p->nTeamType;
        e->SubType2 = 0;
        e->Players[0] = p->pRosterEntry != nullptr ? p->pRosterEntry->uid : DB_EMPTY_UID;
        // The home side is side 0, so the side tells whether his team is pHome.
        e->Team = p->nTeamType == 0 ? 0 : 1;
        const bVector4& at = p->Current().a.v4Position;
        e->v3Location = bVector3(at.x, at.y, at.z);
    }

    if (p->bVisible && p->ObjectType != REFEREE && pSndFX) {
        const ChannelKeys sounds = Keys(skeleton, kSoundChannel, from, to);
        const bVector4& at = p->Current().a.v4Position;
        for (int i = 0; i < sounds.count; ++i) {
            const tSoundEventType type = static_cast<tSoundEventType>(sounds.values[i]);
            if (ShouldPlayAnimSound(p, type))
                pSndFX->PlaySoundEffect(type, bVector3(at.x, at.y, at.z), static_cast<unsigned int>(sounds.params[i]),
                                        p->nRosterNumber, p->nTeamType);
        }
    }

    const ChannelKeys facial = Keys(skeleton, kFacialChannel, from, to);
    for (int i = 0; i < facial.count && pEventManager; ++i) {
        tEvent* e = pEventManager->MakeEvent(ET_ANIM_PLAY_FACIAL_ANIMATION);
        if (!e)
            continue;
        e->SubType = facial.values[i];
        e->Team = p->nTeamType;
        e->Players[0] = p->nRosterNumber;
    }

    const ChannelKeys expressions = Keys(skeleton, kExpressionChannel, from, to);
    for (int i = 0; i < expressions.count; ++i)
        p->SetExpression(expressions.values[i], static_cast<float>(expressions.params[i]));
}

} // namespace

void tPerson::UpdateAnimLogic(float dt)
{
    // Once a blend has completed the older slots have nothing left to show.
    bool complete = false;
    for (tAnimation* slot : pAnimations) {
        if (!slot)
            continue;
        if (complete) {
            slot->bActive = 0;
            continue;
        }
        if (slot->bActive && slot->UpdateBlendRiser(dt))
            complete = true;
    }

    // The two halves of a mixed pair share one clock.
    int result0 = ANIMT_NOTHING, previous = ANIMT_NOTHING;
    float previousT = 0.0f;
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i) {
        tAnimation* slot = pAnimations[i];
        if (!slot || !slot->bActive)
            continue;
        int result;
        if (slot->eAnimMixType == ANIMMIX_SECOND) {
            slot->fTvalue = previousT;
            result = previous;
        } else {
            result = slot->UpdateT(dt);
        }
        if (i == 0)
            result0 = result;
        previous = result;
        previousT = slot->fTvalue;
    }

    tAnimation* slot = pAnimations[0];
    DadiAnimSkeletonQ* skeleton = slot ? slot->pAASQActive : nullptr;

    // A streamed animation holds until its next block has arrived.
    bool steppedBlock = false, waitsForBlock = false;
    if (skeleton && skeleton->Streamed == 1 && result0 == ANIMT_NOTHING) {
        const float before = skeleton->StreamCounter;
        steppedBlock = skeleton->UpdateStreamCounter(30.0f * dt);
        waitsForBlock = skeleton->StreamCounter == before;
        if (waitsForBlock)
            slot->UpdateT(-dt);
    }
    // The cinematic's streams refill a block once nobody animates out of it.
    const tAnimInfo* playing = slot && slot->bActive ? slot->pAnimInfo : nullptr;
    AnimaticLoader::PersonAnimated(this, playing ? playing->eAnimId : ANM_NONE, steppedBlock, waitsForBlock,
                                   result0 == ANIMT_HELD);
    if (!skeleton)
        return;

    FireChannelKeys(this, skeleton, slot->fPrevTvalue * skeleton->Interval.end,
                    slot->fTvalue * skeleton->Interval.end);

    if (result0 == ANIMT_LINK_POINT)
        AnimationLinked();
}

void tPerson::GetJointCentreFuture(int anim, float frame, eBipedJointIndex joint, bVector3& out)
{
    ResetAnimationFutureBuffer();
    tAnimation* saved[NUM_BIPED_ANIMATIONS];
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i) {
        saved[i] = pAnimations[i];
        pAnimations[i] = &spAnimationFutureBuffer[i];
    }
    NewAnimState(anim, false, true);
    tAnimation* probe = pAnimations[0];
    if (probe && probe->pAASQActive) {
        const float span = probe->pAASQActive->Interval.end - probe->pAASQActive->Interval.start;
        probe->fTvalue = span > 0.0f ? frame / span : 0.0f;
    }
    Animate();
    out = GetJointCentre(joint);
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
        pAnimations[i] = saved[i];
    FlipBuffers();
}
