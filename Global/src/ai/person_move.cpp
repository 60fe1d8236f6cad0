// The person's movement step: his movement state turned into a velocity or
// a placement of his physics body, the turning of his direction of travel
// and of his body, and the frame tests and look-ahead transforms that the
// actions ask of his playing animation.
#include "Global/src/ai/person.h"

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "bWare/inc/bMath.h"

namespace {

// A goalie slides about his crease at a share of his speed; a human gets a
// little more so that the pad feels responsive.
constexpr float kGoalieCreaseUserSpeedMultiplier = 0.4f;
constexpr float kGoalieCreaseAISpeedMultiplier = 0.3f;

// Linked playback may close at most this much of the gap to the partner in
// one frame, so that a bad start never snaps a body across the ice.
constexpr float kMaxLinkedStep = 0.2f;
constexpr int kMaxLinkedTurn = 4096;

// An off-target turn never creeps: every millisecond step is at least this.
constexpr int kMinTurnStep = 10;

// A skater whose body faces 45 degrees or more away from his travel turns
// his travel slowly: he is pivoting, not carving.
constexpr int kPivotAngle = 8192;
constexpr float kPivotSeekPercent = 0.0075f;

inline bVector3 Along(unsigned short heading, float speed)
{
    return bVector3(bCos(heading) * speed, bSin(heading) * speed, 0.0f);
}

// One millisecond step of a turn: a share of the remaining angle, at least
// kMinTurnStep and at most maxStep units, signed as the remaining angle.
inline int TurnStep(int diff, float seek, int maxStep)
{
    int step = static_cast<int>(seek * static_cast<float>(diff));
    if (diff >= 0)
        return std::max(std::min(step, maxStep), kMinTurnStep);
    return std::min(std::max(step, -maxStep), -kMinTurnStep);
}

// The animation a slot samples, or null for an empty slot.
inline DadiAnimSkeletonQ* SlotSkeleton(const tAnimation* slot)
{
    return slot ? slot->pAASQActive : nullptr;
}

} // namespace

void tPerson::SetMovementState()
{
    const tAnimation* slot = pAnimations[0];
    if (slot && slot->pAnimInfo)
        m_eMoveState = slot->pAnimInfo->MovementState;
}

void tPerson::SetVelocity(const bVector3& v)
{
    tPhysicsBiped::SetVelocity(v);
    if (std::fabs(v.x) > 0.00001f || std::fabs(v.y) > 0.00001f)
        m_aActualDirection = bATan(v.x, v.y);
    else
        m_aActualDirection = static_cast<unsigned short>(m_aCurrentBodyDirection + (m_bBackwards ? 32768 : 0));
}

void tPerson::SetOrientationT0(unsigned short a)
{
    tPhysicsBiped::SetOrientationT0(a);
    m_aCurrentBodyDirection = GetOrientationT1();
}

void tPerson::SetOrientationT1(unsigned short a)
{
    tPhysicsBiped::SetOrientationT1(a);
    m_aCurrentBodyDirection = GetOrientationT1();
}

void tPerson::TurnBodyToDesired(float dt)
{
    if (m_eMoveState == MS_PLAYBACK_LINKED)
        return;
    const tAnimation* slot = pAnimations[0];
    DadiAnimSkeletonQ* skeleton = SlotSkeleton(slot);
    if (skeleton && slot->pAnimInfo && slot->pAnimInfo->nApplyRootRotation) {
        const float end = skeleton->Interval.end;
        unsigned short prev = 0, now = 0;
        skeleton->GetRootRotation(&prev, slot->fPrevTvalue * end);
        skeleton->GetRootRotation(&now, slot->fTvalue * end);
        const int change = bAngleDelta(now, prev);
        m_aDesiredBodyDirection =
            static_cast<unsigned short>(m_aCurrentBodyDirection + (bHandedness == 1 ? -change : change));
        SetOrientationT1(m_aDesiredBodyDirection);
    } else if (m_aCurrentBodyDirection != m_aDesiredBodyDirection) {
        const int maxStep = GetTurnMaxStep();
        const float seek = GetTurnBodySeekPercent();
        const int steps = static_cast<int>(1000.0f * dt);
        unsigned short h = m_aCurrentBodyDirection;
        // No early stop: a body on target keeps stepping to and fro by the
        // least step for the rest of the frame.
        for (int i = 0; i < steps; ++i) {
            int diff = bAngleDelta(m_aDesiredBodyDirection, h);
            if (m_nTurnHint < 0 && diff > 0)
                diff = -diff;
            else if (m_nTurnHint > 0 && diff < 0)
                diff = -diff;
            h = static_cast<unsigned short>(h + TurnStep(diff, seek, maxStep));
        }
        SetOrientationT1(h);
    }
    // The hint counts the frames for which a turn direction is forced.
    if (m_nTurnHint > 0)
        --m_nTurnHint;
    else if (m_nTurnHint < 0)
        ++m_nTurnHint;
}

// The skating physics: speed towards the desired speed, then the direction
// of travel towards the desired direction in millisecond steps.
static void ProcessSkating(tPerson* p, float dt)
{
    if (p->m_fDesiredSpeed > p->m_fMaxSpeed)
        p->m_fDesiredSpeed = p->m_fMaxSpeed;
    const float s = p->Current().fSpeed;
    const float desired = p->m_fDesiredSpeed;
    float v;
    if (p->m_eCurrentStateMachine == SM_FORWARDSKATING && (p->m_nStateVariable == FS_INLINE_POSITIVE || p->m_nStateVariable == FS_INLINE_NEGATIVE)) {
        // In an inline turn the more turn is left, the harder he brakes.
        const int left = std::abs(static_cast<int>(bAngleDelta(p->m_aDesiredDirection, p->m_aActualDirection)));
        v = std::max(0.0f, s - dt * 8.0f * static_cast<float>(left) / 32768.0f);
    } else if (s == desired) {
        v = s;
    } else if (s < desired) {
        if (s < 0.5f * p->m_fMaxSpeed)
            p->m_fAcceleration = g_fTuneStandStillAccel;
        else if (p->IsTurboBurst())
            p->m_fAcceleration = gTurboAcceleration;
        v = std::min(desired, s + p->m_fAcceleration * dt);
    } else {
        const float braking = std::fabs(desired) <= 0.001f ? p->m_fDeceleration : gTurboDeceleration;
        v = std::max(desired, s - braking * dt);
    }

    unsigned short h = p->m_aActualDirection;
    const int maxStep = p->GetTurnMaxStep();
    float seek = p->GetTurnSeekPercent();
    if (!p->m_bBackwards && std::abs(static_cast<int>(bAngleDelta(p->m_aCurrentBodyDirection, h))) >= kPivotAngle)
        seek = kPivotSeekPercent;
    const int steps = static_cast<int>(1000.0f * dt);
    for (int i = 0; i < steps; ++i) {
        const int diff = bAngleDelta(p->m_aDesiredDirection, h);
        if (diff == 0)
            break;
        h = static_cast<unsigned short>(h + TurnStep(diff, seek, maxStep));
    }
    p->SetVelocity(Along(h, v));

    // A skating cycle plays slower for a slow skater, never below half its
    // speed and never faster than authored.
    tAnimation* slot = p->pAnimations[0];
    DadiAnimSkeletonQ* skeleton = SlotSkeleton(slot);
    if (!skeleton || !slot->pAnimInfo || !slot->pAnimInfo->nScaleAnimSpeedToMatchTranslation)
        return;
    const float first = skeleton->Interval.start, last = skeleton->Interval.end;
    if (last <= 0.0f)
        return;
    bVector2 a, b;
    skeleton->GetRootTranslation(&a, first);
    skeleton->GetRootTranslation(&b, last);
    const float authored = std::hypot(b.x - a.x, b.y - a.y) / (last / 30.0f);
    if (authored > 0.0f)
        slot->fTimeScale = std::clamp(v / authored, 0.5f, 1.0f);
}

// Both people play halves of one two-person animation authored in one
// space; this one is placed where his half stands relative to his partner's.
static void ProcessLinkedPlayback(tPerson* p)
{
    tPerson* partner = p->m_pLinkedPerson;
    if (!partner || partner->m_eCurrentAction != A_LINKED_ANIMATION)
        return;
    const tAnimation* own = p->pAnimations[0];
    const tAnimation* theirs = partner->pAnimations[0];
    DadiAnimSkeletonQ* ownSkeleton = SlotSkeleton(own);
    DadiAnimSkeletonQ* partnerSkeleton = SlotSkeleton(theirs);
    if (!ownSkeleton || !partnerSkeleton)
        return;

    auto rootAt = [](DadiAnimSkeletonQ* skeleton, const tAnimation* slot, bool mirrored, bVector2& p,
                     unsigned short& r) {
        skeleton->GetRootTranslation(&p, slot->fTvalue * skeleton->Interval.end);
        skeleton->GetRootRotation(&r, slot->fTvalue * skeleton->Interval.end);
        if (mirrored) {
            unsigned short r0;
            skeleton->GetRootRotation(&r0, 0.0f);
            r = static_cast<unsigned short>(2 * r0 - r);
        }
    };
    bVector2 pP, pS;
    unsigned short rP, rS;
    rootAt(partnerSkeleton, theirs, partner->bHandedness == 1, pP, rP);
    rootAt(ownSkeleton, own, p->bHandedness == 1, pS, rS);

    const float ox = pS.x - pP.x, oy = pS.y - pP.y;
    const unsigned short partnerHeading = partner->GetOrientationT1();
    unsigned short a = static_cast<unsigned short>(partnerHeading - rP);
    if (p->bHandedness == 1) {
        // The pair is reflected about the line the animation starts along,
        // not about the partner's facing of the moment, which has turned.
        unsigned short rP0;
        partnerSkeleton->GetRootRotation(&rP0, 0.0f);
        a = static_cast<unsigned short>(a + 2 * (rP0 - bATan(ox, oy)));
    }
    const float c = bCos(a), s = bSin(a);
    const bVector4& partnerAt = partner->Current().a.v4Position;
    const bVector4& at = p->Current().a.v4Position;
    float mx = partnerAt.x + ox * c - oy * s - at.x;
    float my = partnerAt.y + ox * s + oy * c - at.y;
    const float length = std::hypot(mx, my);
    if (length > kMaxLinkedStep) {
        mx *= kMaxLinkedStep / length;
        my *= kMaxLinkedStep / length;
    }
    p->Teleport(bVector3(at.x + mx, at.y + my, at.z));

    const unsigned short target = static_cast<unsigned short>(rS - rP + partnerHeading);
    const int turn = std::clamp(static_cast<int>(bAngleDelta(target, p->m_aCurrentBodyDirection)), -kMaxLinkedTurn,
                                kMaxLinkedTurn);
    p->SetOrientationT1(static_cast<unsigned short>(p->m_aCurrentBodyDirection + turn));
    p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
}

void tPerson::ProcessMovementState()
{
    const float dt = gfElapsedTime;
    const float speed = Current().fSpeed;
    const bVector4& position = Current().a.v4Position;
    tAnimation* slot = pAnimations[0];
    DadiAnimSkeletonQ* skeleton = SlotSkeleton(slot);
    const float end = skeleton ? skeleton->Interval.end : 0.0f;

    switch (m_eMoveState) {
    case MS_ANIMATIC: {
        if (!skeleton)
            return;
        const float t = slot->fTvalue * end;
        bVector2 root;
        unsigned short r;
        skeleton->GetRootTranslation(&root, t);
        skeleton->GetRootRotation(&r, t);
        // A cinematic shot from the other end plays the same file turned
        // half about the centre spot.
        if (gFlipAnimatic) {
            root.x = -root.x;
            root.y = -root.y;
            r = static_cast<unsigned short>(r + 32768);
        }
        Teleport(bVector3(root.x, root.y, 0.0f));
        SetOrientationT1(r);
        m_aDesiredDirection = m_aDesiredBodyDirection = r;
        SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        m_fDesiredSpeed = 0.0f;
        return;
    }
    case MS_BLOCKPASS:
        SetVelocity(Along(m_aActualDirection,
                          ObjectType == GOALIE ? 0.0f : std::max(0.0f, speed - m_fActionTemp * dt)));
        return;
    case MS_COASTING:
        SetVelocity(Along(m_aActualDirection, std::max(0.0f, speed - tweakCoastDeceleration * dt)));
        return;
    case MS_STUMBLE:
        SetVelocity(Along(m_aActualDirection, std::max(0.0f, speed - tweakStumbleDeceleration * dt)));
        return;
    case MS_BODYSLIDE:
        // Still in the air, he keeps what the physics gave him.
        if (GetJointCentre(eBJI_Bip01).z <= 0.5f)
            SetVelocity(Along(m_aActualDirection, std::max(0.0f, speed - tweakSlideDeceleration * dt)));
        return;
    case MS_GOALIESLIDE: {
        const float dx = m_vDesiredXY.x - position.x, dy = m_vDesiredXY.y - position.y;
        const float d = std::hypot(dx, dy);
        if (d > 0.01f && dt > 0.0f) {
            const float share = m_pController ? kGoalieCreaseUserSpeedMultiplier : kGoalieCreaseAISpeedMultiplier;
            SetVelocity(Along(bATan(dx, dy), std::min({d / dt, m_fDesiredSpeed, m_fMaxSpeed}) * share));
        } else {
            SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        }
        return;
    }
    case MS_HITTING:
        SetVelocity(Along(m_aActualDirection, std::max(tweakMinHittingSpeed, speed - tweakHittingDeceleration * dt)));
        return;
    case MS_NOMOVEMENT:
        SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        m_fDesiredSpeed = 0.0f;
        return;
    case MS_PLAYBACK: {
        if (!skeleton || dt <= 0.0f)
            return;
        bVector2 now, prev;
        unsigned short rPrev;
        skeleton->GetRootTranslation(&now, slot->fTvalue * end);
        skeleton->GetRootTranslation(&prev, slot->fPrevTvalue * end);
        skeleton->GetRootRotation(&rPrev, slot->fPrevTvalue * end);
        const float dx = now.x - prev.x, dy = now.y - prev.y;
        unsigned short h = bATan(dx, dy);
        if (bHandedness == 1)
            h = static_cast<unsigned short>(2 * rPrev - h);
        h = static_cast<unsigned short>(h + (m_aCurrentBodyDirection - rPrev));
        bVector3 v = Along(h, std::hypot(dx, dy) / dt);
        v.x += m_v3PlaybackAdditiveVelocity.x;
        v.y += m_v3PlaybackAdditiveVelocity.y;
        SetVelocity(v);
        return;
    }
    case MS_PLAYBACK_LINKED:
        ProcessLinkedPlayback(this);
        return;
    case MS_SKATING:
        ProcessSkating(this, dt);
        return;
    case MS_SLIDETODEST: {
        const float dx = m_vDesiredXY.x - position.x, dy = m_vDesiredXY.y - position.y;
        if (dx * dx + dy * dy > 0.01f)
            SetVelocity(bVector3(4.0f * dx, 4.0f * dy, 0.0f));
        else
            SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        return;
    }
    default:
        return;
    }
}

bool tPerson::CheckTrigger(float frame)
{
    const tAnimation* slot = pAnimations[0];
    DadiAnimSkeletonQ* skeleton = SlotSkeleton(slot);
    if (!skeleton)
        return false;
    const float end = skeleton->Interval.end;
    return slot->fPrevTvalue * end <= frame && frame <= slot->fTvalue * end;
}

bool tPerson::CheckTriggerRange(float first, float last)
{
    const tAnimation* slot = pAnimations[0];
    DadiAnimSkeletonQ* skeleton = SlotSkeleton(slot);
    if (!skeleton)
        return false;
    const float cur = slot->fTvalue * skeleton->Interval.end;
    return first <= cur && cur <= last;
}

bool tPerson::CheckTriggerGreaterThan(float frame)
{
    const tAnimation* slot = pAnimations[0];
    DadiAnimSkeletonQ* skeleton = SlotSkeleton(slot);
    return skeleton && frame <= slot->fTvalue * skeleton->Interval.end;
}

int tPerson::GetSkatePhase()
{
    const tAnimation* slot = pAnimations[0];
    if (!slot)
        return 0;
    return (slot->fTvalue <= 0.25f || slot->fTvalue >= 0.75f) ? 1 : 0;
}

bool tPerson::NearPoint(const bVector2& point, float radius, float* distance)
{
    const bVector4& at = Current().a.v4Position;
    const float dx = point.x - at.x, dy = point.y - at.y;
    const float d2 = dx * dx + dy * dy;
    if (distance)
        *distance = std::sqrt(d2);
    return d2 <= radius * radius;
}

namespace {

bMatrix4x4 RotationZ(unsigned short a, float tx, float ty)
{
    const float c = bCos(a), s = bSin(a);
    bMatrix4x4 m{};
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    m.m33 = 1.0f;
    m.m41 = tx;
    m.m42 = ty;
    m.m44 = 1.0f;
    return m;
}

} // namespace

void tPerson::CalculateAnimationTransform(bMatrix4x4& out, int anim, float frame)
{
    out = RotationZ(0, 0.0f, 0.0f);
    if (anim <= 0 || anim >= tAnimController::NUM_ANIMS || !gAnimController.pAnimList[anim])
        return;
    const tAnimInfo* info = gAnimController.pAnimList[anim];
    DadiAnimSkeletonQ* skeleton = nBodyType == 1 ? info->pAASQ_L : nBodyType == 2 ? info->pAASQ_S : info->pAASQ;
    if (!skeleton)
        return;
    bVector2 p0, p1;
    unsigned short r0, r1;
    skeleton->GetRootTranslation(&p0, 0.0f);
    skeleton->GetRootRotation(&r0, 0.0f);
    skeleton->GetRootTranslation(&p1, frame);
    skeleton->GetRootRotation(&r1, frame);
    // The displacement since frame 0 seen from the start's own heading.
    const float c = bCos(r0), s = bSin(r0);
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    out = RotationZ(static_cast<unsigned short>(r1 - r0), dx * c + dy * s, -dx * s + dy * c);
}

void tPerson::CalculateWorld2LocalAndLocal2World(bMatrix4x4& world2Local, bMatrix4x4& local2World)
{
    const bVector4& at = Current().a.v4Position;
    const unsigned short h = GetOrientationT1();
    local2World = RotationZ(h, at.x, at.y);
    local2World.m43 = at.z;
    const float c = bCos(h), s = bSin(h);
    world2Local = RotationZ(static_cast<unsigned short>(-h), -(at.x * c + at.y * s), -(-at.x * s + at.y * c));
    world2Local.m43 = -at.z;
}
