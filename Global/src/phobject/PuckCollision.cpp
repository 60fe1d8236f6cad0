/*
 * Finds and re-evaluates the contacts of the puck and the virtual puck with the ice and the
 * boards, and of the puck with a net and loose props. Each CT_ function runs in two modes: with a
 * null contact it tests the pair and makes contacts, and with an existing one it recomputes that
 * contact in place or frees it. What was touched is stored in the contact's feature indices, so a
 * refresh can go straight back to the same sphere, frame box or netting leaf. Positions come from
 * two state slots: the current slot is the start of the motion and the trial slot its end. Depths
 * are negative when bodies overlap, and normal speeds are negative when they approach.
 */
#include "Global/src/phobject/PuckCollision.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/IntStack.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/VirtualPuck.h"

namespace {

// Without a database, game or game settings the answer is no, and CT_BoardsPuck then answers a
// puck at any height as a board contact.
bool MatchPuckOutOfPlay()
{
    if (!pDBManager || !pDBManager->mDBGame || !pDBManager->mDBGame->GetGameSettings())
        return false;
    return pDBManager->mDBGame->GetAdvancedSettings()->puckOutOfPlay != 0;
}

// A contact goes to a near-miss this close to the surface before it counts
// as a real overlap.
constexpr float DEEP_OVERLAP = -0.001f;
// Landing faster than this is a collision, slower a resting touch.
constexpr float COLLIDING_SPEED = -1.8f;
// The slowest approach the boards answer, so that a puck drifting into them
// is still pushed out.
constexpr float MIN_BOARD_APPROACH = -0.05f;

// Leaves w out, so points with w = 1 and directions with w = 0 can be mixed without changing the
// result.
float Dot(const bVector4& a, const bVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Subtracts w as well, so the difference of two points with equal w is a direction with w = 0.
bVector4 Minus(const bVector4& a, const bVector4& b)
{
    return bVector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

bVector4 Scaled(const bVector4& a, float s)
{
    return bVector4(a.x * s, a.y * s, a.z * s, a.w * s);
}

// Normalised when it has a length; a zero vector stays zero.
bVector4 Unit(const bVector4& v)
{
    // The length comes from x, y and z alone. The exact zero test keeps two coincident centres
    // from causing a division by zero; callers then get a zero normal and a normal speed of 0.
    const float len = std::sqrt(Dot(v, v));
    if (len == 0.0f)
        return v;
    return bVector4(v.x / len, v.y / len, v.z / len, v.w / len);
}

bVector3 Xyz(const bVector4& v)
{
    return bVector3(v.x, v.y, v.z);
}

// Returns the address of the box itself, not a copy. GetBBInfo finds its records by box address,
// so a temporary copy here would lose the record between a test and its refresh.
const tAABB* BoxOf(const tOBB& box)
{
    // Centre and half-extents lead the oriented box in the same layout as an
    // axis-aligned one; the frame boxes are tested without their rotation.
    static_assert(offsetof(tOBB, v4Pos) == offsetof(tAABB, v4Pos) && offsetof(tOBB, v4Dim) == offsetof(tAABB, v4Dim),
                  "an oriented box starts like an axis-aligned one");
    return reinterpret_cast<const tAABB*>(&box);
}

// Family 3: the path crosses the goal-mouth face and ends behind it.
bool GoalMouth(tPhysicsNet* net, tPhysicsPuck* puck, const bVector4& p0, const bVector4& p1, const bVector4& d,
               tCollisionContact* refresh)
{
    // A puck that did not move cannot cross the face, and its zero length would be divided by
    // below.
    const float len = std::sqrt(Dot(d, d));
    if (len == 0.0f)
        return false;
    tCollisionLine line;
    line.A = p0;
    line.B = d;
    line.v4UnitDirection = Scaled(d, 1.0f / len);
    line.rSegmentLength = len;
    float t = 0.0f;
    if (!IntersectLineFace(net->NetOpening, line, t))
        return false;
    // Crossing the face is not enough: the end point must also lie on the side the opening's
    // normal points to, or exactly on the plane. An end point 0.1 along the normal passes, one at
    // -0.1 is refused.
    if (Dot(net->NetOpening.UnitNormal, Minus(p1, net->NetOpening.P1)) < 0.0f)
        return false;
    // Set on a refresh as well as on a test, and not cleared when a later path misses the opening.
    puck->pMyNet = net;
    tCollisionContact* c = refresh;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(net, puck);
        c->nFeatureIndex2 = 3;
    }
    // The contact records a crossing of an open face, so it carries no approach speed and no
    // overlap, just the end of the path.
    c->ContactType = ecs_Colliding;
    c->rNormalSpeed = 0.0f;
    c->rPenetrationDepth = 0.0f;
    c->v4Location = p1;
    return true;
}

// Family 2: box k of the frame (posts, crossbar, goal-mouth box). Null when
// the sweep misses and no contact was made or refreshed.
tCollisionContact* FrameBox(tPhysicsNet* net, tPhysicsPuck* puck, int k, const bVector4& p1, const bVector4& u1, const bVector4& d,
              tCollisionContact* refresh)
{
    // A contact's word-sized extra field cannot hold a cache record's
    // address on this machine; the record is found again by its two boxes,
    // which gives the same record the test call used.
    tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(BoxOf(net->PostOBB[k]), &puck->aabb2);
    // The sweep starts from wherever aabb2 stands, so the caller must have placed it at p0 first;
    // d then carries it to the trial position.
    if (!tBaseCollisionEngine::SweepTestAABBIntersection(d, info, false))
        return nullptr;
    puck->bAllowPuckPointSeeking = 0;
    tCollisionContact* c = refresh;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(net, puck);
        c->nFeatureIndex1 = static_cast<unsigned>(k);
        c->nFeatureIndex2 = 2;
        c->nExtraInfo = 0;
    }
    // An overshot sweep leaves without a normal, speed or depth. bRealPenetration = 0 tells this
    // case apart from the measured overlap further down, which sets it to 1.
    if (info->flags == eBB_Overshot) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 0;
        return c;
    }
    const bVector4& centre = net->PostOBB[k].v4Pos;
    bVector4 n;
    // Each box pushes across its own long axis. The posts drop z, so an offset of (0.3, 0.4, 1.0)
    // gives the normal (0.6, 0.8, 0). The crossbar drops x. Box 3 ignores the puck's position and
    // takes a fixed direction along y, chosen by the end of the ice the net stands at.
    if (k == 0 || k == 1)
        n = bVector4(p1.x - centre.x, p1.y - centre.y, 0.0f, 0.0f);
    else if (k == 2)
        n = bVector4(0.0f, p1.y - centre.y, p1.z - centre.z, 0.0f);
    else
        n = net->nWhichEndOfIce == 1 ? bVector4(0.0f, -1.0f, 0.0f, 0.0f) : bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    n = Unit(n);
    c->v4Normal = n;
    c->rNormalSpeed = Dot(n, u1);
    c->rPenetrationDepth = info->rPenetrationDepth;
    c->v4Location = p1;
    // What remains of the velocity once its part along the normal is removed, that is, the sliding
    // along the surface.
    c->v4TangentialVelocity = Minus(u1, Scaled(n, c->rNormalSpeed));
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    // Tested before the depth, so a puck moving out along the normal of box 3 is let go however
    // deep it overlaps. The other boxes have no such exit. With a speed of exactly 0 the depth
    // decides: -0.002 is a penetration, -0.0005 a collision.
    if (k == 3 && c->rNormalSpeed > 0.0f) {
        c->ContactType = ecs_Free;
    } else if (c->rPenetrationDepth <= DEEP_OVERLAP) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 1;
    } else {
        c->ContactType = ecs_Colliding;
    }
    return c;
}

// Fills in the contact for one leaf of the netting. The contact must already exist, and its type
// is set on every path, which Netting relies on when it reports the state.
void NettingLeaf(tPhysicsNet* net, tPhysicsPuck* puck, const tAABBTreeElement& node, const tBBCollisionInfo* info,
                 const bVector4& p0, const bVector4& p1, const bVector4& u1, tCollisionContact* c)
{
    puck->bAllowPuckPointSeeking = 0;
    if (info->flags == eBB_Overshot) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 0;
        return;
    }
    c->rPenetrationDepth = info->rPenetrationDepth;
    const bool top = node.uTag == tNetMesh::TOP_MESH_TAG;
    // Stays zero when the mesh that owns the leaf is absent. The normal speed is then 0 and the
    // contact is classed as separating.
    bVector3 n3(0.0f, 0.0f, 0.0f);
    if (top && net->pNetMeshes[1])
        net->pNetMeshes[1]->BuildBoundingBoxCollisionNormal(n3, 0);
    else if (!top && net->pNetMeshes[0])
        net->pNetMeshes[0]->BuildBoundingBoxCollisionNormal(n3, node.uTag);
    // The side is judged at p0, the start of the motion, so a puck whose trial position is already
    // behind the netting still gets the normal of the side it came from.
    bVector4 n(n3.x, n3.y, n3.z, 0.0f);
    // Point from the netting towards the puck.
    if (Dot(n, Minus(p0, node.aabb.v4Pos)) <= 0.0f)
        n = Scaled(n, -1.0f);
    c->v4Normal = n;
    c->rNormalSpeed = Dot(n, u1);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    // The order of these tests matters: depth comes first, then speed, then the roof. On the roof
    // with n.z = 0.995, a depth of -0.0005 and a speed of -0.5 is a resting contact; a speed of
    // -2.5 makes it a collision, and a depth of -0.002 a penetration at either speed.
    if (c->rNormalSpeed < 0.0f) {
        if (c->rPenetrationDepth < DEEP_OVERLAP) {
            c->ContactType = ecs_Penetrating;
            c->bRealPenetration = 1;
        } else if (c->rNormalSpeed < COLLIDING_SPEED) {
            c->ContactType = ecs_Colliding;
        } else if (top && std::fabs(n.z - 1.0f) <= 0.01f) {
            // The puck lies on the roof of the net.
            c->ContactType = ecs_RestingContact;
        } else {
            c->ContactType = ecs_Colliding;
        }
        c->v4Location = p1;
        c->v4TangentialVelocity = Minus(u1, Scaled(n, c->rNormalSpeed));
    } else {
        // A puck moving away gets neither a location nor a tangential velocity here, so those
        // fields must not be read for the separating states.
        c->ContactType = c->rPenetrationDepth < DEEP_OVERLAP ? ecs_SeparatingPenetration : ecs_SeparatingContact;
    }
}

// Family 1: walks the netting's box tree from the root (test) or from the
// stored leaf (refresh). Calls found(state) for each leaf contact.
template <typename F>
void Netting(tPhysicsNet* net, tPhysicsPuck* puck, const bVector4& p0, const bVector4& p1, const bVector4& u1,
             const bVector4& d, tCollisionContact* refresh, F found)
{
    // Without a tree or a stack nothing is reported, which a refresh in CT_NetPuck treats as a
    // lost contact.
    tAABBTree* tree = net->pAABBTree;
    tIntStack* stack = tBaseCollisionEngine::OBBTreeStack;
    if (!tree || !tree->pTree || !stack)
        return;
    const int nodes = static_cast<int>(tree->uMaxElements);
    // The netting uses aabb and the frame boxes aabb2, so placing one does not disturb the other.
    puck->aabb.v4Pos = p0;
    // The stack is shared with other collision tests, so whatever an earlier walk left on it is
    // dropped first. For the same reason the found callback must not start another walk.
    stack->Reset();
    stack->Push(refresh ? static_cast<int>(refresh->nFeatureIndex1) : 0);
    while (!stack->IsEmpty()) {
        const int m = stack->Pop();
        // Also discards the -1 that is pushed below for an absent child; without this check it
        // would index in front of the tree.
        if (m < 0 || m >= nodes)
            continue;
        const tAABBTreeElement& node = tree->pTree[m];
        tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&node.aabb, &puck->aabb);
        // A miss on an inner node skips its whole subtree, so a node's box has to enclose those of
        // its children.
        if (!tBaseCollisionEngine::SweepTestAABBIntersection(d, info, false))
            continue;
        if (node.nLeftChild != -1 || node.nRightChild != -1) {
            stack->Push(node.nLeftChild);
            stack->Push(node.nRightChild);
            continue;
        }
        tCollisionContact* c = refresh;
        if (!c) {
            c = tBaseCollisionEngine::AllocateCollisionContact(net, puck);
            // For netting the first index is the leaf's node number and the second the family. In
            // FrameBox the first index is the box number instead, so the family has to be read
            // before the first index means anything.
            c->nFeatureIndex1 = static_cast<unsigned>(m);
            c->nFeatureIndex2 = 1;
            c->nExtraInfo = 0;
        }
        NettingLeaf(net, puck, node, info, p0, p1, u1, c);
        found(c->ContactType);
    }
}

}  // namespace

// The default answer: no carrier may push the puck through, so a carried puck is tested against
// box 3 and not against the posts and crossbar.
bool CarrierWithoutPushThrough(const tPlayer*)
{
    return false;
}

// Both entries can be replaced at run time. The callers check them for null, and a null entry acts
// like an answer of false.
tPuckCollisionQueries PuckCollisionQueries = {MatchPuckOutOfPlay, CarrierWithoutPushThrough};

eCollisionState CT_IcePuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(o2);
    // The cast is unchecked, so the ice has to be the first body and the puck the second.
    const tIceSurface* surface = static_cast<const tIceSurface*>(o1);
    // A carried puck is left to its carrier. The height test spares a puck whose trial centre is
    // more than one radius up the full cylinder test.
    if (puck->pOwner || puck->Trial().v4Position.z > tDrawablePuck::rRadius || !puck->bCanCollideWithIce)
        return FreeContact(contact);
    // The test receives the address of this pointer and can supply a contact when none was passed
    // in. From here on c has to be used, since contact may still be null.
    tCollisionContact* c = contact;
    const eCollisionState r = tBaseCollisionEngine::TestCylinderPlane(&c, *puck, puck->cylinder, surface->plane);
    if (c) {
        c->o1 = o1;
        c->o2 = o2;
        c->rIntraFrameTime = tPhysicsEngine::rT1;
        c->bRealPenetration = 1;
        c->ContactType = r;
    }
    return r;
}

eCollisionState CT_IceVirtualPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tVirtualPuck* vpuck = tVirtualPuck::FromBody(o2);
    const tParticleState& s = vpuck->Trial();
    // The virtual puck is a particle without rotation, so it is taken as lying flat and its
    // underside is half its height below the centre.
    const float depth = s.a.v4Position.z - tDrawablePuck::rHalfHeight;
    const bVector4& v = s.b.v4Velocity;
    if (!(depth < 0.0f && v.z < 0.0f))
        return FreeContact(contact);
    // Either a deep overlap or a fast fall makes a landing. At a depth of -0.002, falling at -0.5
    // is a resting contact and at -2 a collision; at -0.006 it is a collision at either speed.
    const eCollisionState state = (depth <= -0.005f || v.z <= COLLIDING_SPEED) ? ecs_Colliding : ecs_RestingContact;
    tCollisionContact* c = contact ? contact : tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    c->rPenetrationDepth = depth;
    c->rNormalSpeed = v.z;
    // The ice normal is straight up, so dropping z is all it takes to get the sliding part.
    c->v4TangentialVelocity = bVector4(v.x, v.y, 0.0f, v.w);
    c->v4Normal = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    c->v4Location = s.a.v4Position;
    c->ContactType = state;
    c->nExtraInfo = 0;
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    return state;
}

eCollisionState CT_BoardsVirtualPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tVirtualPuck* vpuck = tVirtualPuck::FromBody(o2);
    const tParticleState& s = vpuck->Trial();
    const bVector3 p = Xyz(s.a.v4Position);
    const float r = tDrawablePuck::rRadius;
    const int zone = tCollisionEngine::CalculateCollisionZone(p, r);
    // Zone 4 means that no board is near enough to matter, so no clearance is computed for it.
    if (zone == 4)
        return FreeContact(contact);
    bVector3 n(0.0f, 0.0f, 0.0f);
    const float clearance = tCollisionEngine::CalculateBoardContactInformation(n, p, zone, r);
    const bVector4 n4(n.x, n.y, n.z, 0.0f);
    const float vn = Dot(n4, s.b.v4Velocity);
    // Both conditions are needed: a virtual puck that overlaps the boards but already moves out
    // loses its contact, whereas CT_BoardsPuck keeps one as a separating penetration. Because the
    // test is negated, a NaN also ends as no contact.
    if (!(clearance < 0.0f && vn < 0.0f))
        return FreeContact(contact);
    tCollisionContact* c = contact ? contact : tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    c->v4Normal = n4;
    c->rNormalSpeed = vn < MIN_BOARD_APPROACH ? vn : MIN_BOARD_APPROACH;
    c->rPenetrationDepth = clearance;
    c->v4Location = s.a.v4Position;
    c->ContactType = ecs_Colliding;
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    return ecs_Colliding;
}

// The owner is not checked, so a carried puck is held by the boards too. The zone and clearance
// come from the puck's own variants of the board functions.
eCollisionState CT_BoardsPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(o2);
    if (!puck->bCanCollideWithBoards)
        return FreeContact(contact);
    const tRigidBodyState& s = puck->Trial();
    const bVector4& p1 = s.v4Position;
    const bVector4& u1 = s.v4Velocity;
    const float r = tDrawablePuck::rRadius;
    const bVector3 p = Xyz(p1);
    const int zone = tCollisionEngine::CalculateCollisionZoneForPuck(p, r);
    if (zone == 4)
        return FreeContact(contact);
    bVector3 n3(0.0f, 0.0f, 0.0f);
    const float clearance = tCollisionEngine::CalculateBoardContactInformationForPuck(n3, p, zone, r);
    if (!(clearance < 0.0f))
        return FreeContact(contact);
    bVector3 ground = p;
    // Reached only by a puck that already overlaps the boards in plan. With the out-of-play rule
    // off, the height is not looked at and the boards act as if they had no top.
    if (PuckCollisionQueries.PuckOutOfPlay && PuckCollisionQueries.PuckOutOfPlay() &&
        p1.z > Stadium_GetGlassHeight(&ground)) {
        // Over the glass: the boards ignore the puck until it is dropped back
        // into play.
        puck->bSendPuckOverGlassEvent = 1;
        puck->bCanCollideWithBoards = 0;
        return FreeContact(contact);
    }
    const bVector4 n(n3.x, n3.y, n3.z, 0.0f);
    tCollisionContact* c = contact ? contact : tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    c->v4Normal = n;
    c->rPenetrationDepth = clearance;
    // The clearance is negative here, so the subtraction moves the point along the normal: with a
    // clearance of -0.02 and a normal of (0, 1, 0) it lies 0.02 further in y than the puck's
    // centre.
    c->v4Location = Minus(p1, Scaled(n, clearance));
    c->rNormalSpeed = Dot(n, u1);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    // This has to come before the limit below, which would otherwise turn a puck that is leaving
    // into one that approaches.
    if (c->rNormalSpeed >= 0.0f) {
        c->ContactType = ecs_SeparatingPenetration;
        return c->ContactType;
    }
    // A drift of -0.02 is raised to -0.05, while a shot at -12 keeps its speed.
    if (c->rNormalSpeed > MIN_BOARD_APPROACH)
        c->rNormalSpeed = MIN_BOARD_APPROACH;
    c->v4TangentialVelocity = Minus(u1, Scaled(n, c->rNormalSpeed));
    c->ContactType = ecs_Colliding;
    return ecs_Colliding;
}

eCollisionState CT_NetPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsNet* net = tPhysicsNet::FromBody(o1);
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(o2);
    if (puck->bBeingSqueezed)
        return FreeContact(contact);
    const bool test = contact == nullptr;
    const bVector4 p0 = puck->Current().v4Position;
    const bVector4 p1 = puck->Trial().v4Position;
    const bVector4 u1 = puck->Trial().v4Velocity;
    const bVector4 d(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0f);

    // A refresh looks only at the feature the contact was made for. If the puck no longer meets
    // it, or the family is unknown, the contact is freed.
    if (!test) {
        bool refreshed = false;
        switch (contact->nFeatureIndex2) {
        case 3:
            refreshed = GoalMouth(net, puck, p0, p1, d, contact);
            break;
        case 2:
            puck->aabb2.v4Pos = p0;
            // FrameBox has to be given an existing box number, so an index outside 0 to 3 counts
            // as a miss.
            if (contact->nFeatureIndex1 < 4)
                refreshed = FrameBox(net, puck, static_cast<int>(contact->nFeatureIndex1), p1, u1, d, contact) != nullptr;
            break;
        case 1:
            // The state can be ignored because NettingLeaf has already written it into the
            // contact; being called at all shows that the leaf was still hit.
            Netting(net, puck, p0, p1, u1, d, contact, [&](eCollisionState) { refreshed = true; });
            break;
        default:
            break;
        }
        return refreshed ? contact->ContactType : FreeContact(contact);
    }

    // A penetration wins; otherwise the last feature that made a contact.
    eCollisionState result = ecs_Free;
    // The order of the tests below therefore matters: a collision with the goal mouth followed by
    // a resting contact on the roof returns resting, while a penetration stays whatever follows
    // it. The contacts themselves are all kept.
    auto merge = [&result](eCollisionState s) {
        if (result != ecs_Penetrating)
            result = s;
    };
    if (GoalMouth(net, puck, p0, p1, d, nullptr))
        merge(ecs_Colliding);

    puck->aabb2.v4Pos = p0;
    // A free puck, or one whose carrier may push through, meets the posts and the crossbar and
    // finds the mouth open. Any other carried puck meets box 3 alone, which closes the mouth to
    // it. The netting is tested in both cases.
    const bool mouthOnly = puck->pOwner && !(PuckCollisionQueries.CarrierCanPushThroughNetOpening &&
                                             PuckCollisionQueries.CarrierCanPushThroughNetOpening(puck->pOwner));
    const int first = mouthOnly ? 3 : 0;
    const int last = mouthOnly ? 3 : 2;
    for (int k = first; k <= last; ++k) {
        if (const tCollisionContact* c = FrameBox(net, puck, k, p1, u1, d, nullptr))
            merge(c->ContactType);
    }

    Netting(net, puck, p0, p1, u1, d, nullptr, merge);
    return result;
}

// Treats the puck as a sphere of its own radius and sweeps it against the prop's collision
// spheres, with one contact for each sphere that is hit.
eCollisionState CT_PropPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(o1);
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(o2);
    if (puck->pOwner)
        return FreeContact(contact);
    if (prop->uNumCollisionSpheres == 0 || !prop->prCollisionSphereRadii || !prop->pv4WorldSpaceCollisionSpheresT0 ||
        !prop->pv4WorldSpaceCollisionSpheresT1)
        return FreeContact(contact);
    const bool test = contact == nullptr;
    unsigned first = 0;
    // Depends on the check for zero spheres above: the count is unsigned, and 0 - 1 would wrap
    // round to a huge index.
    unsigned last = prop->uNumCollisionSpheres - 1;
    if (!test) {
        first = last = contact->nFeatureIndex1;
        if (first >= prop->uNumCollisionSpheres)
            return FreeContact(contact);
    }
    // After a response the spheres have been moved along with the prop, and a rebuild would undo
    // that.
    if (test || contact->nResponseCount == 0) {
        prop->BuildCollisionSpheres(first, last);
    }
    const bVector4 p0 = puck->Current().v4Position;
    const bVector4 p1 = puck->Trial().v4Position;
    const bVector4 d = Minus(p1, p0);
    eCollisionState result = ecs_Free;
    for (unsigned i = first; i <= last; ++i) {
        const float r = prop->fExtraScale * prop->prCollisionSphereRadii[i];
        const bVector4& c0 = prop->pv4WorldSpaceCollisionSpheresT0[i];
        const bVector4& c1 = prop->pv4WorldSpaceCollisionSpheresT1[i];
        // Taking the sphere's motion off the puck's lets the sweep treat the sphere as still. If
        // the puck moves 0.5 along x and the sphere 0.2, the sweep covers 0.3.
        const bVector4 rel = Minus(d, Minus(c1, c0));
        eSphereSweepFlags flags = eSS_Free;
        const float s = SweepTestSpheresB(c0, p0, rel, tDrawablePuck::rRadius + r, &flags);
        if (flags == eSS_Free) {
            if (!test)
                contact->ContactType = ecs_Free;
            continue;
        }
        tCollisionContact* c = contact;
        if (!c) {
            c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
            c->nFeatureIndex1 = i;
        }
        // There is no usable normal or depth in this case, so the contact is marked as not
        // measured and the rest is skipped.
        if (flags == eSS_PotentialPenetration) {
            c->ContactType = ecs_Penetrating;
            c->bRealPenetration = 0;
            result = ecs_Penetrating;
            continue;
        }
        // Points from the prop to the puck at the end of the motion. The sign of the speed below
        // depends on this direction.
        const bVector4 n = Unit(bVector4(p1.x - c1.x, p1.y - c1.y, p1.z - c1.z, 0.0f));
        c->v4Normal = n;
        c->v4Location = bVector4((c1.x + p1.x) * 0.5f, (c1.y + p1.y) * 0.5f, (c1.z + p1.z) * 0.5f, 1.0f);
        bVector4 vPuck, vProp;
        // Velocities are taken at the contact point, so the spin of both bodies counts. If the
        // puck moves at -1 and the prop at 0.5 along the normal, they close at -1.5.
        puck->GetVelocityOfPoint(vPuck, c->v4Location);
        static_cast<tRigidBody*>(prop)->GetVelocityOfPoint(vProp, c->v4Location);
        c->rNormalSpeed = Dot(Minus(vPuck, vProp), n);
        c->rPenetrationDepth = s;
        c->rIntraFrameTime = tPhysicsEngine::rT1;
        // The sweep result serves as the depth: -0.006 counts as a deep overlap, -0.002 as a
        // shallow one.
        ClassifyOverlap(c, c->rNormalSpeed < 0.0f, s <= -0.005f);
        if (result != ecs_Penetrating)
            result = c->ContactType;
    }
    return result;
}
