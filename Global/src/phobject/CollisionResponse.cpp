/*
 * Resolves contacts of pucks and props with ice, boards, nets and each other. A typical response
 * moves the body out along the contact normal, computes an impulse from the approach speed and
 * applies it to the trial state. The normal points from o1 to o2, a negative penetration depth is
 * overlap, and a negative normal speed means approach. One contact may be answered repeatedly, so
 * nResponseCount limits impact events, sounds and replay packets to the first answer.
 */
#include "Global/src/phobject/CollisionResponse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/physics/ps2math.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/sound/Sound.h"

const float tkIcePuckCoeffOfRestitution = 0.2f;
const float tkIcePropCoeffOfRestitution = 0.2f;
const float tkBoardsPropCoefficientOfRestitution = 0.275f;
const float tkPropPuckCoefficientOfRestitution = 0.275f;
const float gfNetCoefficientOfRestitution = 0.06f;
const float gfPostCoefficientOfRestitution = 0.1f;
const float tkNetPuckFriction = 0.5f;
const float tkGoalPostPuckFriction = 0.2f;

namespace {

constexpr float kBoardsPuckRestitution = 0.2f;
constexpr float kBoardsPuckFriction = 0.1f;
constexpr float kNetPropRestitution = 0.3f;
// Holds 1 + restitution in one number: a normal speed of -10 changes by 11 and ends at 1.
constexpr float kBoardsVirtualPuckFactor = 1.1f;
// Contacts are left this far apart so that the next test starts clear.
constexpr float kSlack = 0.0001f;
// A puck that bounces at all leaves the ice at least this fast; slower
// bounces would chatter as a string of tiny colliding contacts.
constexpr float kMinReboundSpeed = 0.09f;
constexpr float kReportImpulse = 0.5f;
constexpr float kPropSoundImpulse = 0.85f;
constexpr float kBoardsHeight = 1.2f;
constexpr float kRippleSpeedLimit = 40.0f;
constexpr float kWaterBottleReach = 0.3f;
// The frame answers a creeping puck as if it arrived at this speed, so it
// bounces off instead of resting against a post.
constexpr float kMinFrameApproachSpeed = -0.5f;
constexpr float kStuckOnNetSpeed = 1.0f;
constexpr float kRoofNormalTolerance = 0.01f;
constexpr float kRoofPushOff = 0.707f;

inline float Dot3(const bVector4& a, const bVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline bVector4 Cross3(const bVector4& a, const bVector4& b)
{
    return bVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

inline bVector4 Scale(const bVector4& v, float s)
{
    return bVector4(v.x * s, v.y * s, v.z * s, v.w * s);
}

inline bVector3 To3(const bVector4& v)
{
    return bVector3(v.x, v.y, v.z);
}

// Gives the share that spin adds to the inverse mass at the contact point. With r from the body's
// centre to the contact, the inverse inertia turns r x n into a spin w, and w x r along n is the
// result. A hit whose line passes through the centre has r parallel to n, so it gives 0 and only
// the mass counts.
float EffectiveInverseInertia(tRigidBody* body, const tCollisionContact* c)
{
    const tRigidBodyState& st = body->State(body->nTrialState);
    const bVector4& n = c->v4Normal;
    const bVector4 r(c->v4Location.x - st.v4Position.x, c->v4Location.y - st.v4Position.y,
                     c->v4Location.z - st.v4Position.z, 0.0f);
    bVector4 w;
    Mult(w, st.IWorldInv, Cross3(r, n));
    return Dot3(n, Cross3(w, r));
}

void WakeProp(tPhysicsProp* prop)
{
    prop->bSleepingFlag = 0;
    prop->bNoIntegrate = 0;
}

// Call this once position and impulse are final: the matrix is rebuilt from the trial state, and
// the replay packet is stored with the contact's time within the frame.
void Answered(tPhysicsPuck* puck, const tCollisionContact* c)
{
    puck->RebuildWorldMatrix(puck->nTrialState);
    puck->StoreReplayPacket(c->rIntraFrameTime);
}

void Answered(tPhysicsProp* prop, const tCollisionContact* c)
{
    prop->RebuildWorldMatrix(prop->nTrialState);
    prop->StoreReplayPacket(c->rIntraFrameTime);
}

void KeepReboundSpeed(tRigidBodyState& st, float mass)
{
    // Also catches a puck still moving down: velocities of 0.05 and -0.3 both become 0.09.
    // Momentum is set with velocity so that the two stay in step.
    if (st.v4Velocity.z < kMinReboundSpeed) {
        st.v4Velocity.z = kMinReboundSpeed;
        st.v4Momentum.z = kMinReboundSpeed * mass;
    }
}

// The hit cell's free corners start moving with the puck, along y only.
void RippleSidePanel(tPhysicsNet* net, tNetMesh* side, unsigned tag, float vy)
{
    side->bIsRippling = 1;
    vy = std::clamp(vy, -kRippleSpeedLimit, kRippleSpeedLimit);
    const int cols = side->nNumMeshColumns;
    const int rows = side->nNumMeshRows;
    // A mesh with cols vertices across has cols - 1 cells in a row: with 10 columns, tag 20 is row
    // 20 / 9 = 2 and column 20 - 18 = 2.
    const int row = static_cast<int>(tag) / (cols - 1);
    const int column = static_cast<int>(tag) - row * (cols - 1);
    // Only inner vertices have entries, cols - 2 per row, so a cell's corners lie at its own row
    // and column and at one less. With 10 columns, cell 2, 2 reaches indexes 9, 10, 17 and 18 in a
    // tall enough mesh. The range test drops corners on the rim, so cell 0, 0 moves just index 0.
    for (int pr = row - 1; pr <= row; ++pr) {
        for (int pc = column - 1; pc <= column; ++pc) {
            if (pr < 0 || pr >= rows - 2 || pc < 0 || pc >= cols - 2)
                continue;
            bVector4& v = side->V[static_cast<unsigned>(pr * (cols - 2) + pc)];
            v.x = 0.0f;
            v.y = vy;
            v.z = 0.0f;
        }
    }
    (void)net;
}

// A contact's word-sized extra field cannot hold a cache record's address
// on this machine; the record is found again by the contact's two boxes.
const tBBCollisionInfo* ContactBoxRecord(tPhysicsNet* net, tPhysicsPuck* puck, const tCollisionContact* c)
{
    // A second feature index of 2 means a post, with the first naming one of four post boxes; 1
    // means a node of the net's box tree. Other values give null, which CR_NetPuck accepts.
    if (c->nFeatureIndex2 == 2 && c->nFeatureIndex1 < 4) {
        static_assert(offsetof(tOBB, v4Pos) == offsetof(tAABB, v4Pos) && offsetof(tOBB, v4Dim) == offsetof(tAABB, v4Dim),
                      "an oriented box starts like an axis-aligned one");
        const tAABB* box = reinterpret_cast<const tAABB*>(&net->PostOBB[c->nFeatureIndex1]);
        return tBaseCollisionEngine::GetBBInfo(box, &puck->aabb2);
    }
    tAABBTree* tree = net->pAABBTree;
    if (c->nFeatureIndex2 == 1 && tree && tree->pTree && c->nFeatureIndex1 < tree->uMaxElements)
        return tBaseCollisionEngine::GetBBInfo(&tree->pTree[c->nFeatureIndex1].aabb, &puck->aabb);
    return nullptr;
}

}  // namespace

// Returns the normal impulse and writes the full one, friction included, to J without applying it.
// When the contact is not approaching, the result is 0 and J is left unwritten, so test the result
// before using J.
float CalculateCollisionImpulse(tRigidBody* body, const tCollisionContact* c, float e, float mu, bVector4& J)
{
    const float vn = c->rNormalSpeed;
    if (vn >= 0.0f)
        return 0.0f;
    // With e = 0.2, a normal speed of -10, inverse mass 4 and a spin share of 2, jn = 1.2 * 10 / 6
    // = 2.
    const float jn = -(1.0f + e) * vn / (body->rOneOverMass + EffectiveInverseInertia(body, c));
    const bVector4& t = c->v4TangentialVelocity;
    const float tLength = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    bVector4 f(0.0f, 0.0f, 0.0f, 0.0f);
    // Friction opposes the slide with the smaller of mu * jn and mass times slide speed, the
    // amount that would cancel the slide. With jn = 2, mu = 0.1 and mass 0.25, a slide of 4 meets
    // 0.2, while a slide of 0.4 meets 0.25 * 0.4 = 0.1.
    if (tLength != 0.0f)
        f = Scale(t, -std::min(mu * jn, body->rMass * tLength) / tLength);
    const bVector4& n = c->v4Normal;
    J = bVector4(n.x * jn + f.x, n.y * jn + f.y, n.z * jn + f.z, n.w * jn + f.w);
    return jn;
}

float ApplyCollisionImpulse(tRigidBody* body, const tCollisionContact* c, float e)
{
    const float vn = c->rNormalSpeed;
    if (vn >= 0.0f)
        return 0.0f;
    const float jn = -(1.0f + e) * vn / (body->rOneOverMass + EffectiveInverseInertia(body, c));
    body->AddWorldSpaceImpulse(To3(c->v4Location), To3(Scale(c->v4Normal, jn)), body->nTrialState);
    return jn;
}

// Pushes a along the normal and b against it with equal strength, so total momentum is kept. The
// normal must point from b to a, which is why CR_PropPuck passes the puck first.
float ApplyCollisionImpulse(tRigidBody* a, tRigidBody* b, const tCollisionContact* c, float e)
{
    const float vn = c->rNormalSpeed;
    if (vn >= 0.0f)
        return 0.0f;
    const float jn = -(1.0f + e) * vn /
                     (a->rOneOverMass + b->rOneOverMass + EffectiveInverseInertia(a, c) + EffectiveInverseInertia(b, c));
    a->AddWorldSpaceImpulse(To3(c->v4Location), To3(Scale(c->v4Normal, jn)), a->nTrialState);
    b->AddWorldSpaceImpulse(To3(c->v4Location), To3(Scale(c->v4Normal, -jn)), b->nTrialState);
    return jn;
}

void CR_IcePuck(tCollisionContact* c, bool)
{
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(c->o2);
    const float depth = c->rPenetrationDepth;
    const bVector4& n = c->v4Normal;
    // Only an overlap is corrected: a depth of -0.02 lifts the puck by 0.02, while a puck still
    // above the ice is not pulled down. The contact point moves along, so the impulse below keeps
    // the same lever arm.
    if (depth < 0.0f) {
        puck->TradePotentialEnergyForKinetic(depth, rPuckGravity);
        const bVector4 push = Scale(n, -depth);
        puck->AdjustPositionVector(push);
        c->MoveLocation(push);
    }
    puck->nRestingContactFlag |= 1u << c->ContactType;
    tRigidBodyState& st = puck->Trial();
    if (c->ContactType == ecs_RestingContact) {
        st.v4Velocity.z = 0.0f;
        st.v4Momentum.z = 0.0f;
        // Extra info 0 is a puck lying flat, its centre half a thickness above the ice; otherwise
        // the centre is a full radius up.
        st.v4Position.z = c->nExtraInfo == 0 ? tDrawablePuck::rHalfHeight : tDrawablePuck::rRadius;
    } else if (c->ContactType == ecs_Colliding) {
        const float jn = ApplyCollisionImpulse(puck, c, tkIcePuckCoeffOfRestitution);
        KeepReboundSpeed(puck->Trial(), puck->rMass);
        if (c->nResponseCount == 0) {
            Answered(puck, c);
            if (jn > kReportImpulse)
                tPhysicsEventSystem::Report(ET_PUCKHITICE, c->o1, c->o2, To3(c->v4Location), jn, 0);
        }
    }
    // A puck on its rim keeps rolling; flat or sliding, its tumble dies.
    if (c->nExtraInfo != 2)
        puck->bSetRollingOrFlatMode = 1;
}

void CR_IceVirtualPuck(tCollisionContact* c, bool)
{
    tVirtualPuck* vp = tVirtualPuck::FromBody(c->o2);
    const float depth = c->rPenetrationDepth;
    const bVector4& n = c->v4Normal;
    vp->TradePotentialEnergyForKinetic(depth, rPuckGravity);
    tParticleState& st = vp->Trial();
    st.a.v4Position.x -= depth * n.x;
    st.a.v4Position.y -= depth * n.y;
    st.a.v4Position.z -= depth * n.z;
    c->MoveLocation(Scale(n, -depth));
    vp->nRestingContactFlag |= 1u << c->ContactType;
    if (c->ContactType == ecs_RestingContact) {
        st.b.v4Velocity.z = 0.0f;
        st.a.v4Momentum.z = 0.0f;
        st.a.v4Position.z = tDrawablePuck::rHalfHeight;
    } else if (c->ContactType == ecs_Colliding) {
        // The virtual puck is answered as a particle, without a spin share, so the inverse mass
        // alone sets the impulse. A normal speed of -10 ends at 2.
        const float jz = -(1.0f + tkIcePuckCoeffOfRestitution) * c->rNormalSpeed / vp->rOneOverMass;
        vp->AddWorldSpaceImpulse(bVector3(0.0f, 0.0f, jz), vp->nTrialState);
        if (st.b.v4Velocity.z < kMinReboundSpeed) {
            st.b.v4Velocity.z = kMinReboundSpeed;
            st.a.v4Momentum.z = kMinReboundSpeed * vp->rMass;
        }
    }
}

void CR_BoardsPuck(tCollisionContact* c, bool)
{
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(c->o2);
    puck->bSetRollingOrFlatMode = 1;
    const bVector4 push = Scale(c->v4Normal, -c->rPenetrationDepth);
    puck->AdjustPositionVector(push);
    c->MoveLocation(push);
    // A puck with an owner is only kept out of the boards: it gets no bounce, event or replay
    // packet here.
    if (puck->pOwner)
        return;
    float jn = 0.0f;
    if (c->ContactType == ecs_Colliding) {
        bVector4 J;
        jn = CalculateCollisionImpulse(puck, c, kBoardsPuckRestitution, kBoardsPuckFriction, J);
        if (jn != 0.0f)
            puck->AddWorldSpaceImpulse(To3(c->v4Location), To3(J), puck->nTrialState);
    }
    if (c->nResponseCount != 0)
        return;
    // A hit at a height of 1.2 or lower counts as boards, above that as glass. Contacts that are
    // not colliding leave jn at 0 and report nothing.
    if (jn > kReportImpulse)
        tPhysicsEventSystem::Report(c->v4Location.z <= kBoardsHeight ? ET_PUCKHITBOARDS : ET_PUCKHITGLASS, c->o1,
                                    c->o2, To3(c->v4Location), jn, 0);
    Answered(puck, c);
}

void CR_BoardsVirtualPuck(tCollisionContact* c, bool)
{
    tVirtualPuck* vp = tVirtualPuck::FromBody(c->o2);
    const bVector4& n = c->v4Normal;
    const float depth = c->rPenetrationDepth;
    tParticleState& st = vp->Trial();
    st.a.v4Position.x -= depth * n.x;
    st.a.v4Position.y -= depth * n.y;
    st.a.v4Position.z -= depth * n.z;
    const float j = -kBoardsVirtualPuckFactor * c->rNormalSpeed / vp->rOneOverMass;
    vp->AddWorldSpaceImpulse(bVector3(n.x * j, n.y * j, n.z * j), vp->nTrialState);
}

void CR_NetPuck(tCollisionContact* c, bool)
{
    tPhysicsNet* net = tPhysicsNet::FromBody(c->o1);
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(c->o2);

    // This feature marks a goal and gives no push. It is handled before the squeeze test, so a
    // pinned puck can still set bGoalPending.
    if (c->nFeatureIndex2 == 3) {
        puck->bGoalPending = 1;
        if (pEventManager) {
            tEvent* ev = pEventManager->MakeEvent(ET_PUCK_WENT_IN_NET);
            const tPhysicsNet* scored = puck->pMyNet;
            std::memcpy(ev->d.EightBytes, &scored, sizeof(scored));
        }
        return;
    }
    // The puck was stopped between a person and a net; an impulse from the frame would drive it
    // back into the person.
    if (puck->bBeingSqueezed)
        return;

    const bVector4& n = c->v4Normal;
    const bool first = c->nResponseCount == 0;
    const tBBCollisionInfo* info = ContactBoxRecord(net, puck, c);
    // Moves the puck to 0.0001 clear of the surface if its box record shows no overlap from the
    // start of the interval, or if it has an owner and this is the first answer. A missing record
    // does not count as the first case.
    if ((info && info->flags != eBB_OverlapAtStartOfInterval) || (puck->pOwner && first))
        puck->AdjustPositionVector(Scale(n, kSlack - c->rPenetrationDepth));

    const eNetMaterialType material = net->GetCollisionMaterial(c);
    if (first) {
        tNetMesh* side = net->pNetMeshes[0];
        tAABBTree* tree = net->pAABBTree;
        if (material == NM_NetMesh && !puck->pOwner && side && tree && c->nFeatureIndex1 < tree->uMaxElements) {
            const unsigned tag = tree->pTree[c->nFeatureIndex1].uTag;
            // Tags from TOP_MESH_TAG upward are not cells of the side panel, and a panel already
            // rippling is not started again.
            if (tag < tNetMesh::TOP_MESH_TAG && !side->bIsRippling)
                RippleSidePanel(net, side, tag, puck->Trial().v4Velocity.y);
        }
        Answered(puck, c);
    }

    puck->nRestingContactFlag |= 1u << c->ContactType;
    tRigidBodyState& st = puck->Trial();
    if (c->ContactType == ecs_RestingContact) {
        st.v4Momentum.z = 0.0f;
        st.v4Velocity.z = 0.0f;
        st.v4Position.z += n.z * (kSlack - c->rPenetrationDepth);
        if (st.rSpeed < kStuckOnNetSpeed)
            puck->bStuckOnTopOfNet = 1;
        return;
    }

    float jn = 0.0f;
    if (c->rNormalSpeed < 0.0f) {
        const bool netting = material == NM_NetMesh;
        const float e = netting ? gfNetCoefficientOfRestitution : gfPostCoefficientOfRestitution;
        const float mu = netting ? tkNetPuckFriction : tkGoalPostPuckFriction;
        // Written back to the contact because CalculateCollisionImpulse reads it there: -0.1
        // becomes -0.5, while -20 stays.
        c->rNormalSpeed = std::min(c->rNormalSpeed, kMinFrameApproachSpeed);
        puck->AdjustPositionVector(Scale(n, kSlack - c->rPenetrationDepth));
        // The moved point sets the lever arm for both the spin share and the applied impulse, so
        // the shift has to come before CalculateCollisionImpulse.
        c->MoveLocation(Scale(n, -tDrawablePuck::rRadius));
        bVector4 J;
        jn = CalculateCollisionImpulse(puck, c, e, mu, J);
        puck->AddWorldSpaceImpulse(To3(c->v4Location), To3(J), puck->nTrialState);
    }

    if (!first || puck->pOwner || !(jn > kReportImpulse))
        return;
    // The bottle need not be touched itself: a hard enough hit on the net within 0.3 of it will
    // do. Squared distances are compared, against 0.09, and a copy of the normal is handed over so
    // the contact keeps its own.
    if (tPhysicsProp* bottle = net->pWaterBottle) {
        const bVector4& b = bottle->Trial().v4Position;
        const float dx = b.x - c->v4Location.x, dy = b.y - c->v4Location.y, dz = b.z - c->v4Location.z;
        if (dx * dx + dy * dy + dz * dz <= kWaterBottleReach * kWaterBottleReach) {
            bVector4 normal = c->v4Normal;
            net->WaterBottleHitByPuck(jn, normal);
        }
    }
    tPhysicsEventSystem::Report(material == NM_NetMesh ? ET_PUCKHITNET : ET_PUCKHITPOST, nullptr, nullptr,
                                To3(c->v4Location), jn, material);
}

void CR_PropPuck(tCollisionContact* c, bool)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(c->o1);
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(c->o2);
    WakeProp(prop);
    const bVector4& n = c->v4Normal;
    const float depth = c->rPenetrationDepth;
    // Both bodies take the full correction in opposite directions: at a depth of -0.02 each moves
    // 0.0201, which leaves them 0.0202 apart.
    prop->AdjustPositionVector(Scale(n, depth - kSlack));
    puck->AdjustPositionVector(Scale(n, kSlack - depth));
    float jn = 0.0f;
    if (c->ContactType != ecs_SeparatingPenetration)
        jn = ApplyCollisionImpulse(puck, prop, c, tkPropPuckCoefficientOfRestitution);
    if (c->nResponseCount != 0)
        return;
    // The bottle itself travels in o1 (an address does not fit the word);
    // the word names the kind. Location and strength are set so that a
    // recycled record never carries an earlier hit's values.
    if (prop->PropID == ebp_WaterBottle)
        tPhysicsEventSystem::Report(ET_PUCKHITWATERBOTTLE, c->o1, c->o2, To3(c->v4Location), jn, prop->PropID);
    Answered(puck, c);
    Answered(prop, c);
}

void CR_IceProp(tCollisionContact* c, bool)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(c->o2);
    const float depth = c->rPenetrationDepth;
    prop->TradePotentialEnergyForKinetic(depth, rPuckGravity);
    const bVector4 push = Scale(c->v4Normal, kSlack - depth);
    prop->AdjustPositionVector(push);
    c->MoveLocation(push);
    WakeProp(prop);
    tRigidBodyState& st = prop->Trial();
    if (c->ContactType == ecs_RestingContact) {
        st.v4Velocity.z = 0.0f;
        st.v4Momentum.z = 0.0f;
        // Sets the prop down on its first collision sphere, scaled. Resting props leave here,
        // before the impulse, sound and replay packet.
        st.v4Position.z = prop->fExtraScale * prop->prCollisionSphereRadii[0];
        return;
    }
    const float jn = c->rNormalSpeed < 0.0f ? ApplyCollisionImpulse(prop, c, tkIcePropCoeffOfRestitution) : 0.0f;
    if (c->ContactType != ecs_Colliding || c->nResponseCount != 0)
        return;
    if (jn > kPropSoundImpulse && pSndFX) {
        tSoundEventType sound = ET_SE_ANIM_GLOVE_HIT_ICE;
        bool play = true;
        switch (prop->PropID) {
        case ebp_RightGlove:
        case ebp_LeftGlove:
            sound = ET_SE_ANIM_GLOVE_HIT_ICE;
            break;
        case ebp_Helmet:
            sound = ET_SE_ANIM_HELMET_HIT_ICE;
            break;
        case ebp_Stick:
            sound = ET_SE_ANIM_STICK_HIT_ICE;
            break;
        default:
            play = false;
            break;
        }
        if (play)
            pSndFX->PlaySoundEffect(sound, To3(c->v4Location), static_cast<unsigned>(jn), -1, -1);
    }
    Answered(prop, c);
}

void CR_BoardsProp(tCollisionContact* c, bool)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(c->o2);
    const bVector4 push = Scale(c->v4Normal, kSlack - c->rPenetrationDepth);
    prop->AdjustPositionVector(push);
    c->MoveLocation(push);
    ApplyCollisionImpulse(prop, c, tkBoardsPropCoefficientOfRestitution);
    if (c->nResponseCount != 0)
        return;
    // Position and impulse are handled at every answer, while waking and recording are needed only
    // once per contact.
    WakeProp(prop);
    Answered(prop, c);
}

void CR_NetProp(tCollisionContact* c, bool)
{
    tPhysicsNet* net = tPhysicsNet::FromBody(c->o1);
    tPhysicsProp* prop = tPhysicsProp::FromBody(c->o2);
    // Even a prop moving away at 1 is treated as arriving at -0.5, so ApplyCollisionImpulse does
    // not return early and the prop is pushed off the net.
    c->rNormalSpeed = std::min(c->rNormalSpeed, kMinFrameApproachSpeed);
    bVector4& n = c->v4Normal;
    // On a flat roof the normal points straight up and a prop could settle there. Tilting it by 45
    // degrees keeps its length near 1, as 0.707 * 0.707 * 2 is about 1, and the sign of
    // nWhichEndOfIce picks the direction along y. Since n refers to the contact's own normal, the
    // push and the impulse both follow the tilt.
    if (std::fabs(n.z - 1.0f) <= kRoofNormalTolerance) {
        n.y = kRoofPushOff * static_cast<float>(net->nWhichEndOfIce);
        n.z = kRoofPushOff;
    }
    const bVector4 push = Scale(n, kSlack - c->rPenetrationDepth);
    prop->AdjustPositionVector(push);
    c->MoveLocation(push);
    ApplyCollisionImpulse(prop, c, kNetPropRestitution);
    if (c->nResponseCount != 0)
        return;
    WakeProp(prop);
    Answered(prop, c);
}
