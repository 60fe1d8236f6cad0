#include "Global/src/phobject/PropCollision.h"

#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/IntStack.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsProp.h"

namespace {

// Sinking faster than this onto the ice is a landing, slower a touch.
constexpr float LANDING_SPEED = -1.8f;
// Overlaps deeper than these are pushed apart before anything else is answered.
constexpr float ICE_REAL_PENETRATION = -0.005f;
constexpr float NET_REAL_PENETRATION = -0.01f;
// A sphere leaving the netting this deep inside it is still a penetration.
constexpr float NET_SEPARATING_PENETRATION = -0.001f;

float Dot(const bVector4& a, const bVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The spheres a call looks at: all of them in a test call, the contact's own
// in a refresh call. False when there is nothing to look at.
bool SphereRange(const tPhysicsProp* prop, const tCollisionContact* contact, unsigned& first, unsigned& last)
{
    if (prop->uNumCollisionSpheres == 0 || !prop->prCollisionSphereRadii || !prop->pv4WorldSpaceCollisionSpheresT0 ||
        !prop->pv4WorldSpaceCollisionSpheresT1)
        return false;
    if (!contact) {
        first = 0;
        last = prop->uNumCollisionSpheres - 1;
        return true;
    }
    first = last = contact->nFeatureIndex1;
    return first < prop->uNumCollisionSpheres;
}

// Once a response has moved the prop, its spheres were moved with it and must
// not be rebuilt from the slot again.
bool NeedsRebuild(const tCollisionContact* contact)
{
    return !contact || contact->nResponseCount == 0;
}

// A sleeping prop lies still on the ice or against the boards; an awake
// one has the spheres of the call placed at the end of the interval.
bool AwakeSpheresAtT1(tPhysicsProp* prop, const tCollisionContact* contact, unsigned& first, unsigned& last)
{
    if (prop->bNoIntegrate && prop->bSleepingFlag)
        return false;
    if (!SphereRange(prop, contact, first, last))
        return false;
    if (NeedsRebuild(contact))
        prop->BuildCollisionSpheresT1(first, last);
    return true;
}

float SphereRadius(const tPhysicsProp* prop, unsigned i)
{
    return prop->fExtraScale * prop->prCollisionSphereRadii[i];
}

eCollisionState IceState(float depth, float vz, unsigned spheres, tCollisionContact* c)
{
    if (vz >= 0.0f)
        return ecs_SeparatingPenetration;
    if (depth <= ICE_REAL_PENETRATION) {
        c->bRealPenetration = 1;
        return ecs_Penetrating;
    }
    if (vz < LANDING_SPEED)
        return ecs_Colliding;
    // A single sphere can lie still; several spheres settling one by one
    // keep rocking the prop and are answered as landings.
    return spheres == 1 ? ecs_RestingContact : ecs_Colliding;
}

void NettingLeaf(tPhysicsNet* net, tPhysicsProp* prop, const tAABBTreeElement& node, const tBBCollisionInfo* info,
                 const bVector4& c1, tCollisionContact* c)
{
    if (info->flags == eBB_Overshot) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 0;
        return;
    }
    c->rPenetrationDepth = info->rPenetrationDepth;
    bVector3 n3(0.0f, 0.0f, 0.0f);
    if (node.uTag == tNetMesh::TOP_MESH_TAG) {
        if (net->pNetMeshes[1])
            net->pNetMeshes[1]->BuildBoundingBoxCollisionNormal(n3, 0);
    } else if (net->pNetMeshes[0]) {
        net->pNetMeshes[0]->BuildBoundingBoxCollisionNormal(n3, node.uTag);
    }
    bVector4 n(n3.x, n3.y, n3.z, 0.0f);
    const bVector4 away(c1.x - node.aabb.v4Pos.x, c1.y - node.aabb.v4Pos.y, c1.z - node.aabb.v4Pos.z, 0.0f);
    // From the netting towards the sphere.
    if (Dot(n, away) <= 0.0f)
        n = bVector4(-n.x, -n.y, -n.z, -n.w);
    c->v4Normal = n;
    const tRigidBodyState& trial = prop->Trial();
    // The netting gives; the whole prop is pushed, not the touching sphere.
    c->rNormalSpeed = Dot(n, trial.v4Velocity);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    const float depth = c->rPenetrationDepth;
    if (c->rNormalSpeed < 0.0f) {
        if (depth < NET_REAL_PENETRATION) {
            c->ContactType = ecs_Penetrating;
            c->bRealPenetration = 1;
        } else {
            c->ContactType = ecs_Colliding;
        }
        c->v4Location = trial.v4Position;
        const float vn = c->rNormalSpeed;
        c->v4TangentialVelocity = bVector4(trial.v4Velocity.x - n.x * vn, trial.v4Velocity.y - n.y * vn,
                                           trial.v4Velocity.z - n.z * vn, trial.v4Velocity.w - n.w * vn);
    } else {
        c->ContactType = depth < NET_SEPARATING_PENETRATION ? ecs_SeparatingPenetration : ecs_SeparatingContact;
    }
}

}  // namespace

eCollisionState CT_IceProp(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(o2);
    unsigned first = 0, last = 0;
    if (!AwakeSpheresAtT1(prop, contact, first, last))
        return ecs_Free;

    eCollisionState result = ecs_Free;
    for (unsigned i = first; i <= last; ++i) {
        const bVector4& centre = prop->pv4WorldSpaceCollisionSpheresT1[i];
        const float depth = centre.z - SphereRadius(prop, i);
        if (depth >= 0.0f)
            continue;
        tCollisionContact* c = contact;
        if (!c) {
            c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
            c->nFeatureIndex1 = i;
            c->v4Normal = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
        }
        const bVector4 lowest(centre.x, centre.y, depth, 1.0f);
        bVector4 v;
        static_cast<tRigidBody*>(prop)->GetVelocityOfPoint(v, lowest);
        c->rPenetrationDepth = depth;
        c->rNormalSpeed = v.z;
        c->v4Location = lowest;
        c->rIntraFrameTime = tPhysicsEngine::rT1;
        c->ContactType = IceState(depth, v.z, prop->uNumCollisionSpheres, c);
        MergeContactState(result, c->ContactType);
    }
    return result;
}

eCollisionState CT_BoardsProp(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(o2);
    unsigned first = 0, last = 0;
    if (!AwakeSpheresAtT1(prop, contact, first, last))
        return ecs_Free;

    eCollisionState result = ecs_Free;
    for (unsigned i = first; i <= last; ++i) {
        const bVector4& centre = prop->pv4WorldSpaceCollisionSpheresT1[i];
        const bVector3 q(centre.x, centre.y, centre.z);
        const float r = SphereRadius(prop, i);
        const int zone = tCollisionEngine::CalculateCollisionZone(q, r);
        if (zone == 4)
            continue;
        bVector3 n3(0.0f, 0.0f, 0.0f);
        const float clearance = tCollisionEngine::CalculateBoardContactInformation(n3, q, zone, r);
        const bVector4 n(n3.x, n3.y, n3.z, 0.0f);
        const bVector4 location(q.x, q.y, q.z, 1.0f);
        bVector4 w;
        static_cast<tRigidBody*>(prop)->GetVelocityOfPoint(w, location);
        const float vn = Dot(n, w);
        // Only a sphere in the boards and still moving into them.
        if (!(clearance < 0.0f && vn < 0.0f))
            continue;
        tCollisionContact* c = contact;
        if (!c) {
            c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
            c->nFeatureIndex1 = i;
        }
        c->v4Normal = n;
        c->rNormalSpeed = vn;
        c->rPenetrationDepth = clearance;
        c->v4Location = location;
        c->ContactType = ecs_Colliding;
        c->rIntraFrameTime = tPhysicsEngine::rT1;
        MergeContactState(result, ecs_Colliding);
    }
    return result;
}

eCollisionState CT_NetProp(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsNet* net = tPhysicsNet::FromBody(o1);
    tPhysicsProp* prop = tPhysicsProp::FromBody(o2);
    // The bottle standing on the roof is part of the net until knocked off.
    if (prop->bNoIntegrate)
        return ecs_Free;
    unsigned first = 0, last = 0;
    if (!SphereRange(prop, contact, first, last))
        return ecs_Free;
    tAABBTree* tree = net->pAABBTree;
    tIntStack* stack = tBaseCollisionEngine::OBBTreeStack;
    if (!tree || !tree->pTree || !stack)
        return ecs_Free;
    if (NeedsRebuild(contact))
        prop->BuildCollisionSpheres(first, last);

    const int nodes = static_cast<int>(tree->uMaxElements);
    eCollisionState result = ecs_Free;
    for (unsigned i = first; i <= last; ++i) {
        const bVector4& c0 = prop->pv4WorldSpaceCollisionSpheresT0[i];
        const bVector4& c1 = prop->pv4WorldSpaceCollisionSpheresT1[i];
        const float r = SphereRadius(prop, i);
        // The cache keys its records by the two boxes' addresses, so each
        // sphere keeps one box of its own for the whole interval and a
        // refresh call finds the record of its test call again.
        tAABB& box = prop->aSphereBoxes[i];
        box.v4Pos = c1;
        box.v4Dim = bVector4(r, r, r, 0.0f);
        const bVector4 sweep(c1.x - c0.x, c1.y - c0.y, c1.z - c0.z, 0.0f);

        stack->Reset();
        stack->Push(contact ? static_cast<int>(contact->nFeatureIndex2) : 0);
        while (!stack->IsEmpty()) {
            const int m = stack->Pop();
            if (m < 0 || m >= nodes)
                continue;
            const tAABBTreeElement& node = tree->pTree[m];
            tBBCollisionInfo* info = tBaseCollisionEngine::GetBBInfo(&node.aabb, &box);
            if (!tBaseCollisionEngine::SweepTestAABBIntersection(sweep, info, false))
                continue;
            if (node.nLeftChild != -1 || node.nRightChild != -1) {
                if (node.nLeftChild != -1)
                    stack->Push(node.nLeftChild);
                if (node.nRightChild != -1)
                    stack->Push(node.nRightChild);
                continue;
            }
            tCollisionContact* c = contact;
            if (!c) {
                c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
                c->nFeatureIndex1 = i;
                c->nFeatureIndex2 = static_cast<unsigned>(m);
                // A 64-bit record address does not fit here; the record is
                // found again by its two boxes.
                c->nExtraInfo = 0;
            }
            NettingLeaf(net, prop, node, info, c1, c);
            MergeContactState(result, c->ContactType);
        }
    }
    return result;
}
