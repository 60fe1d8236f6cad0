// Where the goalie stands between shots, and how he foresees a save: the
// moment his save joint meets the puck and where his whole body is then.

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/glogic_predict.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// Chooses a standing spot from a forecast of the puck, and poses a chosen save ahead of time to
// learn where and when it meets the shot. SetDefaultSavePosition first fills
// m_v3FuturePuckPosition, then either takes the corner spot or works out a depth along the line
// from the goal centre, leaving the result in m_v2BestSavePosition and m_vDesiredXY;
// CalculateDistanceToSave later walks him towards that stored spot. The save methods share static
// state: the transform and flags in tSaveAnimData and the two save-start matrices. While posing
// they borrow WorldMatrix, the clean-up callback and sometimes the animation slots, and must put
// each back before returning.
float gGoalieCreaseAISpeedMultiplier = 0.3f;
float gGoalieCreaseUserSpeedMultiplier = 0.4f;
float sfBlockPassBlockerY = 0.0f;

namespace {

constexpr float kGoalLineY = tNet::GOAL_LINE_Y;
constexpr float kPostX = tNet::POST_X;
constexpr float kFrameTime = 0.033333335f;  // one animation frame
// Half the goal mouth's width and more: the triangle a shot must pass
// through to beat him, on the goal line either side of the middle.
constexpr float kCoverHalfWidth = 1.2306f;
constexpr float kCoverNarrowHalfWidth = 0.35f;
// The net mouth's width, and how far a pass must be from crossing it.
constexpr float kNetMouth = 1.758f;
// Used either side of x = 0 when testing whether a pass crosses the mouth, so the tested stretch
// of goal line is 5.516 long.
constexpr float kGoalMouthHalfX = 2.758f;
constexpr unsigned short kHeadTrackTurn = 0x58E3;
// A foot's joint centre sits above the blade that meets the puck.
constexpr float kFootAboveIce = 0.13f;
// A distance returned in place of a real one when the shot's path gives no point to measure to.
constexpr float kNoSave = 999.0f;

// Stands in for the root motion of a save without an animation, so that ThroughSave hands back the
// point it was given.
const bMatrix4x4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// p x m, the matrices taking row vectors.
bVector3 Transform(const bMatrix4x4& m, const bVector3& p)
{
    // The fourth row is added unscaled, so this moves points, not directions: a direction passed
    // through it would pick up the translation as well.
    return bVector3(p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41, p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42,
                    p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43);
}

// From the goalie's world into his frame at the save's start, moved by the
// save's root motion, and back to the world.
bVector3 ThroughSave(const bMatrix4x4& w2l, const bMatrix4x4& motion, const bMatrix4x4& l2w, const bVector3& p)
{
    return Transform(l2w, Transform(motion, Transform(w2l, p)));
}


// Angles are 16-bit fractions of a full turn, so 0x4000 is 90 degrees, along +y, and 0xC000 is 270
// degrees, along -y. With direction 1 his own goal line lies at negative y and out of the net is
// +y; any other value is treated as -1.
unsigned short OutOfNet(int dir)
{
    return dir == 1 ? 0x4000 : 0xC000;
}



bool Registered(int handle)
{
    return pVtab != nullptr && pVtab->IsRegistered(handle);
}

bPolar Entry(int from, const bVector2& fromAt, int to, const bVector2& toAt)
{
    return EntryBetween(from, fromAt, to, toAt);
}

// How fast two objects close on each other, from the table when both have
// a row there.
float ClosingSpeed(int from, const bVector2& fromAt, const bVector2& fromVel, int to, const bVector2& toAt,
                   const bVector2& toVel)
{
    if (Registered(from) && Registered(to))
        return pVtab->GetClosingSpeedEntry(from, to);
    const float dx = toAt.x - fromAt.x, dy = toAt.y - fromAt.y;
    const float d = std::hypot(dx, dy);
    // Two objects at the same spot have no line between them; returning zero here avoids a
    // division by zero.
    if (d <= 0.0f)
        return 0.0f;
    // The relative velocity is projected on the line between them and negated, so closing is
    // positive and parting negative. A skater 10 away from a resting net, heading straight at it
    // at 5, gives -(-5 * 10) / 10 = 5.
    return -((toVel.x - fromVel.x) * dx + (toVel.y - fromVel.y) * dy) / d;
}


// The animation and frame mTransform was last worked out for: a transform
// kept clean from another save's animation is not this one's.
int gTransformAnim = -1;
float gTransformFrame = -1.0f;

// Writes the shared transform together with the animation and frame it belongs to. Writing
// mTransform without these two would let CalculateSaveTimeAndPosition reuse a matrix that belongs
// to another pose.
void SetSaveTransform(tPerson& p, int anim, float frame)
{
    p.CalculateAnimationTransform(tSaveAnimData::mTransform, anim, frame);
    gTransformAnim = anim;
    gTransformFrame = frame;
}

}  // namespace

// Puts the shared save state back to "no save chosen". Identity matrices make ThroughSave leave
// points unmoved, the shot speed of -1 makes the travel time come out as zero, and the dirty flag
// with animation -1 forces the transform to be worked out before its next use.
void tGoalie::ResetSaveRecords()
{
    tSaveAnimData::mTransform = kIdentity;
    s_m4Local2WorldFromSaveStart = kIdentity;
    s_m4World2LocalFromSaveStart = kIdentity;
    tSaveAnimData::nSaveZone = -1;
    tSaveAnimData::fShotSpeed = -1.0f;
    tSaveAnimData::bTransformDirty = 1;
    tSaveAnimData::bIsBigSave = 0;
    tSaveAnimData::vShootAtLocation = bVector3(0.0f, 0.0f, 0.0f);
    gTransformAnim = -1;
    gTransformFrame = -1.0f;
}

// Returns how long the puck needs to reach the save joint, or, with bCalcTimeToStartSave, how long
// he can still wait before starting. It also leaves the meeting point in vShootAtLocation. A puck
// 12 away at speed 30 takes 0.4 s; an impact at frame 6 costs 0.2 s of animation, leaving 0.2 s to
// wait. A negative result means the start is already late. Without a save or a puck it returns
// zero and leaves the meeting point alone.
float tGoalie::CalculateSaveTimeAndPosition(bool bUpdateLocal2World, bool bCalcTimeToStartSave)
{
    const tSaveAnimData* save = m_pCurrentSaveInfo;
    if (save == nullptr || pPuck == nullptr)
        return 0.0f;
    const bVector3 puck = PuckPosition3(*pPuck);

    bMatrix4x4 w2l, l2w;
    // With the flag set, the frame is taken from where he stands now; otherwise the matrices
    // stored at the save's start are used, which is needed once the save is under way and his own
    // position has moved on.
    if (bUpdateLocal2World) {
        CalculateWorld2LocalAndLocal2World(w2l, l2w);
    } else {
        w2l = s_m4World2LocalFromSaveStart;
        l2w = s_m4Local2WorldFromSaveStart;
    }

    // The joint at the impact frame, posed where he stands; a record without
    // an animation is never posed and keeps the joint where it is now.
    const int anim = PickSaveAnim(save);
    const eBipedJointIndex joint = static_cast<eBipedJointIndex>(save->nJointIndex);
    bMatrix4x4* const world = WorldMatrix;
    bMatrix4x4 startWorld = l2w;
    // The joint is posed through a copy of the chosen start frame, so that the root motion can be
    // applied separately below. WorldMatrix points at a local variable from here on, so no return
    // may come before it is restored.
    WorldMatrix = &startWorld;
    bVector3 at(0.0f, 0.0f, 0.0f);
    // Starting an animation, even in the look-ahead slots, drops the clean-up
    // of the one he really plays.
    const tAnimCleanupCallback cleanup = fpAnimCleanupCallback;
    if (anim > 0)
        GetJointCentreFuture(anim, save->fImpactFrame, joint, at);
    else if (joint >= 0 && joint < eBJI_NumJoints)
        at = GetJointCentre(joint);
    fpAnimCleanupCallback = cleanup;
    WorldMatrix = world;

    // The transform is reused only when it is clean and belongs to this animation at this very
    // impact frame. Any one of the three tests failing means it is worked out again.
    if (anim > 0 && (tSaveAnimData::bTransformDirty || gTransformAnim != anim || gTransformFrame != save->fImpactFrame)) {
        SetSaveTransform(*this, anim, save->fImpactFrame);
        tSaveAnimData::bTransformDirty = 0;
    }
    const bMatrix4x4& motion = anim > 0 ? tSaveAnimData::mTransform : kIdentity;
    const bVector3 impact = ThroughSave(w2l, motion, l2w, at);
    tSaveAnimData::vShootAtLocation = impact;

    // The distance is measured from where the shot is expected to leave: for a pass, the target's
    // action spot, and for a wraparound, the carrier's. Both lie on the ice, so z is zero.
    // Otherwise it is the puck's own position.
    bVector3 from = puck;
    if (pPuck->m_pPassTarget != nullptr && pPuck->m_eReleaseType == RT_PASS) {
        const bVector2& spot = pPuck->m_pPassTarget->m_v2ActionXY;
        from = bVector3(spot.x, spot.y, 0.0f);
    } else if (pPuck->pOwner != nullptr && pPuck->pOwner->m_eCurrentAction == A_WRAPAROUND) {
        const bVector2& spot = pPuck->pOwner->m_v2ActionXY;
        from = bVector3(spot.x, spot.y, 0.0f);
    }
    const bVector3 d = impact - from;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A save chosen without a shot speed has no travel time to wait on.
    float time = tSaveAnimData::fShotSpeed > 0.0f ? distance / tSaveAnimData::fShotSpeed : 0.0f;
    if (bCalcTimeToStartSave)
        time -= save->fImpactFrame * kFrameTime;
    return time;
}

// Fills m_v4SaveCollisionSpheres and vShootAtLocation with his body as the save will have it. With
// bSaveAlreadyStarted, t is the time since the save began; without it, t is the time left before
// the start, and a negative t says how late he is. It relies on the stored save-start matrices
// being those of the current save.
void tGoalie::CalculateFutureCollisionSpheres(float t, bool bSaveAlreadyStarted)
{
    const tSaveAnimData* save = m_pCurrentSaveInfo;
    if (save == nullptr)
        return;
    const int anim = PickSaveAnim(save);

    // The real animation pointers are kept here while the slots point into the look-ahead buffer.
    // NewAnimState and Animate then act on the buffer, and the save or skating he is really
    // playing is not replaced.
    tAnimation* slots[NUM_BIPED_ANIMATIONS];
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
        slots[i] = pAnimations[i];
    bMatrix4x4 motion = kIdentity;
    const tAnimCleanupCallback cleanup = fpAnimCleanupCallback;
    if (anim > 0) {
        ResetAnimationFutureBuffer();
        for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
            pAnimations[i] = &spAnimationFutureBuffer[i];
        NewAnimState(anim, false, true);
        tAnimation* probe = pAnimations[0];
        const DadiAnimSkeletonQ* skeleton = probe != nullptr ? probe->pAASQActive : nullptr;
        const float frames = skeleton != nullptr ? skeleton->Interval.end - skeleton->Interval.start : 0.0f;
        float T = 0.0f;
        if (frames > 0.0f) {
            const float duration = frames / 30.0f;
            if (bSaveAlreadyStarted) {
                T = t / duration;
            } else {
                // Lateness is turned into frames and taken off the impact frame. With 30 frames,
                // impact at 12 and t = -0.1, the duration is 1 s, late is 3 and T is 9 / 30 = 0.3.
                // A start in good time has late = 0 and shows the impact frame itself.
                const float late = t < 0.0f ? (-t / duration) * frames : 0.0f;
                T = (save->fImpactFrame - late) / frames;
            }
            // Past the end he holds the last frame; a start so late that it
            // would fall before the first frame poses the first.
            T = std::clamp(T, 0.0f, 1.0f);
        }
        SetSaveTransform(*this, anim, T * frames);
        // The transform now belongs to frame T * frames, which need not be the impact frame, so it
        // is marked dirty for CalculateSaveTimeAndPosition to work out afresh.
        tSaveAnimData::bTransformDirty = 1;
        motion = tSaveAnimData::mTransform;
        // The time must be set before Animate, which poses the skeleton that the sphere and joint
        // positions below are read from.
        if (probe != nullptr)
            probe->fTvalue = T;
        Animate();
    }

    // Posed where he stood when the save began, then carried by the save's
    // root motion.
    bMatrix4x4* const world = WorldMatrix;
    bMatrix4x4 startWorld = s_m4Local2WorldFromSaveStart;
    WorldMatrix = &startWorld;
    const bMatrix4x4& w2l = s_m4World2LocalFromSaveStart;
    const bMatrix4x4& l2w = s_m4Local2WorldFromSaveStart;
    if (m_v4SaveCollisionSpheres != nullptr && CollisionSphereList != nullptr) {
        // Body and stick spheres plus one more; both arrays must hold at least this many entries.
        const int count = nNumBodyCollisionSpheres + nNumStickCollisionSpheres + 1;
        for (int i = 0; i < count; ++i) {
            const tHeirarchicalSphere& s = CollisionSphereList[i];
            const bVector3 local(s.v4Location.x, s.v4Location.y, s.v4Location.z);
            const bVector3 at = GetPosition(static_cast<eBipedJointIndex>(s.nJointIndex), local);
            m_v4SaveCollisionSpheres[i].pos = ThroughSave(w2l, motion, l2w, at);
            m_v4SaveCollisionSpheres[i].radius = s.rRadius;
        }
    }
    const int joint = save->nJointIndex;
    if (joint >= 0 && joint < eBJI_NumJoints) {
        bVector3 at = ThroughSave(w2l, motion, l2w, GetJointCentre(static_cast<eBipedJointIndex>(joint)));
        if (joint == eBJI_L_Foot || joint == eBJI_R_Foot)
            at.z -= kFootAboveIce;
        tSaveAnimData::vShootAtLocation = at;
    }
    WorldMatrix = world;

    // Undoes the redirection under the same test that made it. The positions have all been read by
    // now, so the slots and buffers can go back.
    if (anim > 0) {
        for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
            pAnimations[i] = slots[i];
        FlipBuffers();
    }
    fpAnimCleanupCallback = cleanup;
}

// Tells whether he can still cover the shot, by testing points against a wedge from the puck to
// the goal line. His centre or either foot inside is enough. If only the save's target point is
// inside, the answer is still yes, but bIsBigSave is raised; nothing here lowers it again.
bool tGoalie::CanRecoverForSave(const bVector3* pV3SaveTarget, const bVector3* pV3ShotTarget)
{
    if (!m_bInPositionForSave || pPuck == nullptr)
        return false;
    const int dir = AttackDirection(*this);
    tNet* net = GetMyNet();
    const float goalLine = net != nullptr ? net->m_fGoalLine : -kGoalLineY * static_cast<float>(dir);

    // The apex: the puck, or halfway to a carrier nearer the net than it.
    bVector3 apex = PuckPosition3(*pPuck);
    if (tPlayer* owner = pPuck->pOwner) {
        const bVector4& o = owner->Current().a.v4Position;
        if (std::fabs(o.y) < std::fabs(apex.y))
            apex = bVector3((apex.x + o.x) * 0.5f, (apex.y + o.y) * 0.5f, (apex.z + o.z) * 0.5f);
    }

    float first = kCoverHalfWidth, second = kCoverHalfWidth;
    if (pV3ShotTarget != nullptr) {
        // A known aim narrows one side of the wedge. With direction 1, a left zone makes it run
        // from x = 0.35 to x = -1.2306 on the goal line instead of reaching 1.2306 both ways.
        const int zone = ChooseShotZone(*pV3ShotTarget);
        if (zone & szLeft)
            first = kCoverNarrowHalfWidth;
        else if (zone & szRight)
            second = kCoverNarrowHalfWidth;
    }
    // Multiplying by the direction keeps a and b in the same turning order at both ends of the
    // rink. The signs tested in the inside check depend on that order.
    const float d = static_cast<float>(dir);
    bVector2 a(first * d - apex.x, goalLine - apex.y);
    bVector2 b(-second * d - apex.x, goalLine - apex.y);

    // From near the goal line the far side of the triangle is pulled in.
    if (net != nullptr) {
        const bPolar toNet = Entry(pPuck->m_VThandle, bVector2(apex.x, apex.y), net->m_VThandle,
                                   Planar(net->Current().v4Position));
        const unsigned short ang = toNet.a;
        // Sharp means the line from puck to net lies within 0x1000, or 22.5 degrees, of the goal
        // line's own direction, or that the puck is already beyond that line.
        const bool sharp = dir == -1 ? (ang < 0x1000 || ang > 0x7000) : (ang < 0x9000 || ang >= 0xF000);
        if (sharp) {
            const bool apexPositive = apex.x >= 0.0f;
            bVector2& moved = (a.x >= 0.0f) != apexPositive ? a : b;
            moved.y += moved.y < 0.0f ? 0.15f : -0.15f;
        }
    }

    auto inside = [&](const bVector3& q) {
        // A point behind the goal line is judged as if it were on it, so a foot inside the net
        // still counts. The two cross products must then have opposite signs; a point exactly on
        // an edge is outside.
        const float qy = std::fabs(q.y) > kGoalLineY ? goalLine : q.y;
        const float vx = q.x - apex.x, vy = qy - apex.y;
        return a.x * vy - a.y * vx < 0.0f && b.x * vy - b.y * vx > 0.0f;
    };
    const bVector4& me = Current().a.v4Position;
    const bool body = inside(bVector3(me.x, me.y, me.z)) || inside(GetJointCentre(eBJI_L_Foot)) ||
                      inside(GetJointCentre(eBJI_R_Foot));
    if (body)
        return true;
    if (pV3SaveTarget != nullptr && inside(*pV3SaveTarget)) {
        tSaveAnimData::bIsBigSave = 1;
        return true;
    }
    return false;
}

// Returns how far he will be, after time t, from where the path from v3PuckPos to v3Target passes
// him. He is first moved towards m_v2BestSavePosition, then the path is cut with an upright plane
// through him that faces the puck.
float tGoalie::CalculateDistanceToSave(bVector3& v3PuckPos, bVector3& v3Target, float t) const
{
    const float speed = m_fDesiredSpeed * (m_pController != nullptr ? gGoalieCreaseUserSpeedMultiplier
                                                                      : gGoalieCreaseAISpeedMultiplier);
    const bVector4& me = SV[nCurrState].a.v4Position;
    bVector2 r(me.x, me.y);
    const float toBest = Distance2D(r, m_v2BestSavePosition);
    if (toBest > 0.0f) {
        // The step is a fraction of the way. With the spot 2 away and speed * t = 0.5 he covers
        // 0.25 of it; the stored distance caps the step so that a long t does not carry him past
        // the spot.
        const float step = std::min(speed * t, m_fDist2BestSavePosition) / toBest;
        r = bVector2(r.x + (m_v2BestSavePosition.x - r.x) * step, r.y + (m_v2BestSavePosition.y - r.y) * step);
    }

    const bVector3 puck = pPuck != nullptr ? PuckPosition3(*pPuck) : v3PuckPos;
    const float nx = puck.x - r.x, ny = puck.y - r.y;
    const float len = std::hypot(nx, ny);
    if (len <= 0.0f)
        return kNoSave;
    const bVector4 plane(nx / len, ny / len, 0.0f, -(r.x * nx + r.y * ny) / len);
    bVector3 hit(0.0f, 0.0f, 0.0f);
    float along = 0.0f;
    if (!CalculateRayPlaneIntersect(plane, v3PuckPos, v3Target, hit, along))
        return kNoSave;
    // A crossing behind the goal line is of no use to him, so the path is cut with the goal line
    // instead. That plane is dir * y + kGoalLineY = 0, which is y = -kGoalLineY for direction 1.
    if (std::fabs(hit.y) <= kGoalLineY)
        return Distance2D(r, bVector2(hit.x, hit.y));
    const int dir = m_pTeam != nullptr && m_pTeam->m_nDirection == -1 ? -1 : 1;
    const bVector4 goalLine(0.0f, static_cast<float>(dir), 0.0f, kGoalLineY);
    if (!CalculateRayPlaneIntersect(goalLine, v3PuckPos, v3Target, hit, along))
        return kNoSave;
    return Distance2D(r, bVector2(hit.x, hit.y));
}

// Refreshes the spot he should hold, the point he is sent to and his distances to the spot and
// both posts. The forecast of the puck must come first, since both the corner choice and the depth
// are built on it.
void tGoalie::SetDefaultSavePosition(bool bForceUpdate)
{
    const bVector4& me = Current().a.v4Position;
    tNet* net = GetMyNet();
    // Outside live play, or without a puck or net, his present place becomes the target, so he has
    // nowhere to go. The post distances are not touched on this path.
    if (tGame::ePlaySubState != PSS_GAME_PLAY || pPuck == nullptr || net == nullptr) {
        m_v2BestSavePosition = bVector2(me.x, me.y);
        m_vDesiredXY = m_v2BestSavePosition;
        m_fDist2BestSavePosition = 0.0f;
        m_fSideDist2BestSavePosition = 0.0f;
        return;
    }
    tPuck& puck = *pPuck;
    const int dir = AttackDirection(*this);
    const float d = static_cast<float>(dir);
    const bVector4& puckAt = puck.Current().v4Position;
    const bVector4& puckVel = puck.Current().v4Velocity;
    const bVector2 netAt = Planar(net->Current().v4Position);
    const bPolar toPuck = Entry(net->m_VThandle, netAt, puck.m_VThandle, Planar(puckAt));

    bool mayGuardCorner = true;
    bool force = bForceUpdate;
    // A local copy, because a carrier close to the net shortens it below, and the shortened value
    // is then also used to foresee the other attackers.
    float lookAhead = gGPlayerLookAhead;
    {
        tVirtualPuck ahead(&puck);
        ahead.Update(gGPuckLookAhead, 0.0f);
        const bVector4& aheadAt = ahead.Current().a.v4Position;
        tPlayer* owner = puck.pOwner;
        if (owner == this) {
            m_v3FuturePuckPosition = bVector3(me.x, me.y > 0.0f ? me.y - 0.25f : me.y + 0.25f, puckAt.z);
        } else if (puck.IsPassInProgress()) {
            // False means the pass would cross the goal mouth. He must then neither tuck into the
            // corner nor wait for the usual distance test before moving.
            mayGuardCorner = SetPassSavePosition(&m_v3FuturePuckPosition);
            if (!mayGuardCorner)
                force = true;
        } else if (owner == nullptr) {
            m_v3FuturePuckPosition = bVector3(aheadAt.x, aheadAt.y, aheadAt.z);
            // A slow loose puck is led by a further quarter of a second of its present velocity,
            // on top of the simulated look-ahead.
            if (puck.Current().rSpeed < 15.0f) {
                m_v3FuturePuckPosition.x += 0.25f * puckVel.x;
                m_v3FuturePuckPosition.y += 0.25f * puckVel.y;
            }
            force = true;
        } else if (owner->m_eCurrentAction == A_WRAPAROUND) {
            m_v3FuturePuckPosition = bVector3(owner->m_v2ActionXY.x, owner->m_v2ActionXY.y, 0.0f);
        } else {
            // Close to the net the carrier's own skating says less about
            // where the shot comes from.
            if (toPuck.r < gGPuckNearNetDistance)
                lookAhead = lookAhead * toPuck.r / (gGPuckNearNetDistance * gGPuckNearNetDistance);
            const bVector4& v = owner->Current().b.v4Velocity;
            m_v3FuturePuckPosition = bVector3(aheadAt.x + lookAhead * v.x, aheadAt.y + lookAhead * v.y, aheadAt.z);
        }
    }
    SetObjectOfInterest(m_v3FuturePuckPosition, kHeadTrackTurn);

    if (mayGuardCorner && ShouldGuardCorner(mayGuardCorner)) {
        SetGuardCornerSavePosition();
        m_v2BestSavePosition = m_vDesiredXY;
        m_fDist2BestSavePosition = Distance2D(Planar(me), m_v2BestSavePosition);
    } else {
        const float goalY = -kGoalLineY * d;
        // Measured from the middle of the goal line, so r and a describe the line on which he will
        // stand between the goal's centre and the expected puck.
        const bVector2 fromGoal(m_v3FuturePuckPosition.x, m_v3FuturePuckPosition.y - goalY);
        bPolar seen;
        bToPolar(&seen, &fromGoal);
        float r = seen.r;
        unsigned short a = seen.a;
        if (puck.pOwner != nullptr && puck.pOwner->m_eCurrentAction == A_SLAPSHOT)
            r += 1.0f;

        // Other attackers near the net draw him back towards his posts: each
        // in turn halves the distance towards the one he would have at them.
        const bool breakaway = pGameMonitor != nullptr && pGameMonitor->mCurrentSituation == PSIT_BREAKAWAY;
        tTeam* others = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
        if (!breakaway && others != nullptr) {
            for (int i = 0; i < others->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
                tPlayer* o = others->m_aNowPlaying[i];
                if (o == nullptr || o == puck.pOwner)
                    continue;
                const bVector4& oAt = o->Current().a.v4Position;
                const bVector4& oVel = o->Current().b.v4Velocity;
                const bPolar toO = Entry(net->m_VThandle, netAt, o->m_VThandle, Planar(oAt));
                const float c = ClosingSpeed(net->m_VThandle, netAt, bVector2(0.0f, 0.0f), o->m_VThandle,
                                             Planar(oAt), Planar(oVel));
                // The attacker's expected distance from the net after the look-ahead; closing
                // speed is positive when he approaches, so it shortens the reach.
                const float reach = toO.r - c * lookAhead;
                if (reach <= kGoalLineY) {
                    // The squared cosine weakens attackers at a wide angle from the puck. With r =
                    // 10 and reach = 4, one on the same line gives (10 + 4) / 2 = 7, one 60
                    // degrees off gives (10 + 1) / 2 = 5.5. The minimum means nobody can draw him
                    // further out.
                    const float cs = bCos(static_cast<unsigned short>(a - toO.a));
                    r = std::min(r, (r + cs * cs * reach) * 0.5f);
                }
            }
        }

        const unsigned short out = OutOfNet(dir);
        const int off = bAngleDelta(a, out);
        // Within 78.75 degrees of straight out the cosine stays clear of zero. Head on, the factor
        // is 1 - 1 / 1.758, about 0.43; past roughly 55 degrees it turns negative and the clamp
        // below brings him to the minimum distance. A full fatigue meter keeps the whole depth, an
        // empty one half.
        if (std::abs(off) < 0x3800) {
            r = r * (1.0f - 1.0f / (kNetMouth * bCos(static_cast<unsigned short>(off)))) * gGDistanceFromShooter *
                (0.5f + 0.5f * m_fFatigueMeter / gFatigueLevelMax);
        } else {
            r = 1.0548f;
        }
        // The puck is in the half away from his net, so its angle is ignored and he waits 1
        // straight out from the goal's centre.
        if (puckAt.y * d > 0.0f) {
            r = 1.0f;
            a = out;
        } else {
            r = std::clamp(r, gGMinDistanceFromGoaline, gGInFrontOfNetDistance);
        }

        bVector2 best(r * bCos(a), goalY + r * bSin(a));
        // An expected puck behind the net would put the spot behind it too; he is held on the goal
        // line instead.
        if (std::fabs(best.y) > std::fabs(net->m_fGoalLine))
            best.y = net->m_fGoalLine;
        m_v2BestSavePosition = best;
        m_fDist2BestSavePosition = Distance2D(Planar(me), best);
        const float offBest = Distance2D(m_vDesiredXY, best);
        // Small changes in the ideal spot leave his present destination alone. Loose pucks,
        // dangerous passes and the caller's own request get past that test through force.
        if (force || (offBest > gGUpdateDesiredXYDist && m_bUpdateDesiredXY)) {
            // A tired goalie settles for a spot near the ideal one, on the
            // side he was already going to.
            const float slack = gGDistanceFromIdeal * (1.0f - m_fFatigueMeter / gFatigueLevelMax);
            bVector2 dest = best;
            if (offBest > 0.0f) {
                dest.x += (m_vDesiredXY.x - best.x) / offBest * slack;
                dest.y += (m_vDesiredXY.y - best.y) / offBest * slack;
            }
            // Keeps his destination at least gGoalLineDelta in front of the line; multiplying by d
            // makes the offset point out of the net at either end.
            if (std::fabs(net->m_fGoalLine) < std::fabs(dest.y) + gGoalLineDelta)
                dest.y = net->m_fGoalLine + gGoalLineDelta * d;
            m_vDesiredXY = dest;
        }
    }

    // How far across the line to the puck he stands from the spot and from
    // each post: the steps the crease machine takes.
    const bPolar meToPuck = Entry(m_VThandle, Planar(me), puck.m_VThandle, Planar(puckAt));
    const unsigned short fromPuck = static_cast<unsigned short>(meToPuck.a + 0x8000);
    // Takes the part of a distance that lies square to the puck's line. A post 2 away and 30
    // degrees off that line is 1 across, while one straight along it is 0.
    auto across = [&](float distance, const bVector2& to) {
        const unsigned short toward = bATan(to.x - me.x, to.y - me.y);
        return std::fabs(distance * bSin(static_cast<unsigned short>(fromPuck - toward)));
    };
    m_fSideDist2BestSavePosition = across(m_fDist2BestSavePosition, m_vDesiredXY);
    const bVector2 blocker(kPostX * d, -kGoalLineY * d), glove(-kPostX * d, -kGoalLineY * d);
    m_fDist2BlockerPost = Distance2D(Planar(me), blocker);
    m_fSideDist2BlockerPost = across(m_fDist2BlockerPost, blocker);
    m_fDist2GlovePost = Distance2D(Planar(me), glove);
    m_fSideDist2GlovePost = across(m_fDist2GlovePost, glove);
}

// Writes the point to defend against a pass and returns whether he may still guard the corner.
// False comes from a path that crosses the goal mouth, or from a missing puck or output pointer;
// in the latter case nothing is written.
bool tGoalie::SetPassSavePosition(bVector3* pos)
{
    if (pos == nullptr || pPuck == nullptr)
        return false;
    tPuck& puck = *pPuck;
    tNet* net = GetMyNet();
    const int dir = AttackDirection(*this);
    const float goalLine = net != nullptr ? net->m_fGoalLine : -kGoalLineY * static_cast<float>(dir);
    const bVector4& at = puck.Current().v4Position;
    const bVector4& vel = puck.Current().v4Velocity;
    pos->z = 0.0f;

    auto crosses = [&](float x1, float y1, tSegCheck& s) {
        s = {at.x, at.y, x1, y1, -kGoalMouthHalfX, goalLine, kGoalMouthHalfX, goalLine, 0.0f, 0.0f};
        return SegmentsIntersect(s, true);
    };
    // Every answer goes through here so that no point beyond the goal line is given out; such a y
    // is pulled to his own goal line.
    auto answer = [&](float x, float y, bool result) {
        pos->x = x;
        pos->y = std::fabs(y) > kGoalLineY ? goalLine : y;
        return result;
    };

    tPlayer* target = puck.m_pPassTarget;
    if (target != nullptr && net != nullptr) {
        const bPolar toTarget =
            Entry(net->m_VThandle, Planar(net->Current().v4Position), target->m_VThandle, Planar(target->Current().a.v4Position));
        // A target in front of the goal line, less than 90 degrees from straight out, settles the
        // matter before any crossing test: his shot is what matters.
        if (std::abs(bAngleDelta(OutOfNet(dir), toTarget.a)) < 0x4000)
            return answer(target->m_v2ActionXY.x, target->m_v2ActionXY.y, true);
    }
    tSegCheck s;
    if (puck.pOwner == nullptr) {
        // A loose puck is followed for half a second at its present velocity. If that misses the
        // mouth, the pass target's spot is used, or the puck itself when there is no target.
        if (!crosses(at.x + 0.5f * vel.x, at.y + 0.5f * vel.y, s)) {
            if (target != nullptr)
                return answer(target->m_v2ActionXY.x, target->m_v2ActionXY.y, true);
            return answer(at.x, at.y, true);
        }
        // Where it crosses the mouth, a sixth of the way back out to the puck.
        return answer(s.Ix + (at.x - s.Ix) / 6.0f, s.Iy + (at.y - s.Iy) / 6.0f, false);
    }
    tPlayer* mate = puck.pOwner->m_pPassTarget;
    // Without a chosen team-mate the segment starts and ends at the puck; with one, it ends where
    // he will be in 0.2 s.
    bVector2 to(at.x, at.y);
    if (mate != nullptr) {
        const bVector4& m = mate->Current().a.v4Position;
        const bVector4& mv = mate->Current().b.v4Velocity;
        to = bVector2(m.x + 0.2f * mv.x, m.y + 0.2f * mv.y);
    }
    if (!crosses(to.x, to.y, s))
        return answer(to.x, to.y, true);
    return answer(at.x, at.y, false);
}

// Sets only the destination and body direction; SetDefaultSavePosition copies the destination into
// the best spot afterwards. Of the expected puck position only the sign of x matters, and exactly
// zero counts as the negative side.
void tGoalie::SetGuardCornerSavePosition()
{
    tNet* net = GetMyNet();
    if (net == nullptr || pPuck == nullptr)
        return;
    tPuck& puck = *pPuck;
    const int dir = AttackDirection(*this);
    m_vDesiredXY.y = net->m_fGoalLine;

    bVector3 expected(0.0f, 0.0f, 0.0f);
    const bVector4& at = puck.Current().v4Position;
    tPlayer* owner = puck.pOwner;
    if (puck.IsPassInProgress()) {
        SetPassSavePosition(&expected);
    } else if (owner == nullptr || puck.m_pPossessionClock == nullptr || puck.m_pPossessionClock->counter <= 1.0f) {
        expected = bVector3(at.x, at.y, at.z);
    } else if (owner->Current().fSpeed < 3.0f) {
        expected = bVector3(puck.m_v2DampenedPosition.x, puck.m_v2DampenedPosition.y, 0.0f);
    } else if (owner->m_eCurrentAction == A_WRAPAROUND) {
        expected = bVector3(owner->m_v2ActionXY.x, owner->m_v2ActionXY.y, 0.0f);
    } else {
        expected = bVector3(at.x, at.y, at.z);
    }

    // A tenth of a metre in front of the goal line against the post on the
    // puck's side, turned 45 degrees towards the puck's side of the rink.
    m_vDesiredXY.y += 0.1f * static_cast<float>(dir);
    const unsigned short base = OutOfNet(dir);
    m_vDesiredXY.x = expected.x > 0.0f ? 0.58f : -0.58f;
    // The same turn points to opposite sides at the two ends, hence the pairing. With direction 1
    // and the puck at positive x, 0x4000 - 0x2000 = 0x2000, halfway between +y and +x.
    const bool turnLeft = (dir == -1 && expected.x > 0.0f) || (dir == 1 && expected.x <= 0.0f);
    m_aDesiredBodyDirection = static_cast<unsigned short>(base + (turnLeft ? 0x2000 : -0x2000));
}

// Places him beside the post on the puck's side and turns him according to the pass direction. It
// sets the destination, the body direction and x and y of the expected puck, but not
// m_v2BestSavePosition.
void tGoalie::SetBlockPassSavePosition(const bVector2&, const bVector2& v2PassDirection)
{
    tNet* net = GetMyNet();
    if (net == nullptr || pPuck == nullptr)
        return;
    const int dir = AttackDirection(*this);
    m_vDesiredXY.y = net->m_fGoalLine + sfBlockPassBlockerY * static_cast<float>(dir);
    const bVector2& puckAt = pPuck->m_v2DampenedPosition;
    m_v3FuturePuckPosition.x = puckAt.x;
    m_v3FuturePuckPosition.y = puckAt.y;

    // Square to the lane: a pass towards the middle turns him out to meet
    // it, one along the rink or away from the middle turns him back in.
    const float toMiddle = puckAt.x > 0.0f ? -1.0f : (puckAt.x < 0.0f ? 1.0f : 0.0f);
    const float len = std::hypot(v2PassDirection.x, v2PassDirection.y);
    // The share of the pass that runs towards the middle, from -1 to 1; a pass without length
    // counts as 0, like one straight along the rink.
    const float k = len > 0.0f ? toMiddle * v2PassDirection.x / len : 0.0f;
    // In 16-bit angles, k = 1 gives 2048 or 11.25 degrees, k = 0 gives -4096 or -22.5, and k = -1
    // gives -10240 or -56.25. The sign is mirrored below for the other side or end.
    int turn = static_cast<int16_t>(static_cast<int>(k * 6144.0f - 4096.0f));
    m_vDesiredXY.x = puckAt.x > 0.0f ? 0.53f : -0.53f;
    if ((dir == -1 && puckAt.x > 0.0f) || (dir == 1 && puckAt.x <= 0.0f))
        turn = -turn;
    m_aDesiredBodyDirection = static_cast<unsigned short>(OutOfNet(dir) + turn);
}
