#include "Global/src/phobject/PersonCollision.h"

#include <cmath>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/CollisionTests.h"
#include "Global/src/physics/PhysicsEngine.h"

float tkGoaliePuckRadiusFudge = 1.0f;

namespace {

float MatchPuckCollisions()
{
    if (!pDBManager || !pDBManager->mDBGame || !pDBManager->mDBGame->GetGameSettings())
        return 1.0f;
    return pDBManager->mDBGame->GetAdvancedSettings()->puckCollisions;
}

// The fixed sphere ranges of the skater's layout: the skates and the stick.
// They are applied to every body whatever its layout, goalies included.
constexpr int LEFT_SKATE_FIRST = 14;
constexpr int LEFT_SKATE_LAST = 17;
constexpr int RIGHT_SKATE_FIRST = 23;
constexpr int RIGHT_SKATE_LAST = 26;
constexpr int STICK_FIRST = 34;
constexpr int STICK_LAST = 48;

// Kept between touching spheres so that a response leaves them just apart.
constexpr float SPHERE_SKIN = 0.001f;
// A puck that ends within 1 mm of where it first touched has not gone in.
constexpr float PUCK_AT_REST_SQ = 1e-6f;
// Where the contact sits: a tenth of the puck's radius from its centre
// towards the sphere.
constexpr float PUCK_LOCATION_INSET = 0.1f;

// Each point of a net's frame stands for a circle this wide.
constexpr float NET_POINT_RADIUS = 0.5f;
constexpr float NET_REAL_PENETRATION = -0.01f;

// The reach of the pelvis that the boards are looked for within before any
// sphere of the person is built.
constexpr float BOARDS_COARSE_RADIUS = 2.0f;

// People are a sphere this big to each other, and only tested this close.
constexpr float PERSON_RADIUS = 0.5f;
constexpr float PERSON_TEST_DISTANCE_SQ = 9.0f;
constexpr float PERSON_REAL_PENETRATION = -0.001f;

float Dot3(const bVector4& a, const bVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Dot3(const bVector3& a, const bVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bVector3 Xyz(const bVector4& v)
{
    return bVector3(v.x, v.y, v.z);
}

bVector3 Sub(const bVector3& a, const bVector3& b)
{
    return bVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// a + t (b - a)
bVector3 Lerp(const bVector3& a, const bVector3& b, float t)
{
    return bVector3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// The unit vector along d (w 0); at length 0 the difference itself, so a
// zero normal stays zero and never becomes a non-number.
bVector4 Direction(const bVector3& d, float len)
{
    if (len == 0.0f)
        return bVector4(d.x, d.y, d.z, 0.0f);
    return bVector4(d.x / len, d.y / len, d.z / len, 0.0f);
}

float PuckRadiusFactor(const tPhysicsBiped* person)
{
    if (person->ObjectType == GOALIE)
        return tkGoaliePuckRadiusFudge;
    return PuckCollisionsSetting ? PuckCollisionsSetting() : 1.0f;
}

bool InRange(int i, int first, int last)
{
    return i >= first && i <= last;
}

bool IsSkateSphere(int i)
{
    return InRange(i, LEFT_SKATE_FIRST, LEFT_SKATE_LAST) || InRange(i, RIGHT_SKATE_FIRST, RIGHT_SKATE_LAST);
}

// Whether sphere i may meet the puck at all.
bool PuckMayTouchSphere(const tPhysicsBiped* person, const tPhysicsPuck* puck, int i)
{
    if (IsSkateSphere(i)) {
        // Goalies always stop the puck with their pads.
        if (person->ObjectType != GOALIE && !puck->bCanCollideWithSkates)
            return false;
        if (!person->bDetectPuckStickCollisions)
            return false;
    }
    if (InRange(i, STICK_FIRST, STICK_LAST) && !person->bDetectPuckStickCollisions)
        return false;
    return true;
}

// The puck against sphere i of the person. Null when they do not meet in
// this interval and no contact was made or refreshed.
tCollisionContact* PuckAgainstSphere(tPhysicsBiped* person, tPhysicsPuck* puck, int i, float rp, bool jointSphere,
                                     tCollisionContact* refresh)
{
    if (!PuckMayTouchSphere(person, puck, i))
        return nullptr;
    const bVector4& w0 = person->GetWorldSpaceCollisionSpheresT0()[i];
    const bVector4& w1 = person->GetWorldSpaceCollisionSpheresT1()[i];
    const float ri = w1.w;
    const bVector3 s0 = Xyz(w0);
    const bVector3 s1 = Xyz(w1);
    const bVector3 p0 = Xyz(puck->Current().v4Position);
    const bVector4& p1v = puck->Trial().v4Position;
    const bVector3 p1 = Xyz(p1v);

    float t1 = -1.0f;
    float t2 = -1.0f;
    SphereSphereSweep(rp, p0, p1, ri, s0, s1, t1, t2);
    if (!(t1 >= 0.0f && t1 < 1.0f))
        return nullptr;

    tCollisionContact* c = refresh;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(person, puck);
        c->nFeatureIndex1 = static_cast<unsigned>(i);
    }
    if (t2 > 0.0f && t2 < 1.0f) {
        // The puck goes right through the sphere within the interval: the
        // step is subdivided to find the moment it first touches.
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 0;
        return c;
    }

    // Spheres that already overlap when the interval starts are measured
    // where it ends, since that is where the response pushes the puck: the
    // next look then sees the push. Measured at the start, the overlap never
    // changes, and a puck wedged between two blade spheres was pushed by it
    // again on every pass of the response loop (ten times in a frame).
    const bool overlapping = t1 == 0.0f && t2 == 0.0f;
    const bool atEnd = overlapping && !jointSphere;
    const bVector3 P = atEnd ? p1 : Lerp(p0, p1, t1);
    const bVector3 Q = atEnd ? s1 : Lerp(s0, s1, t1);
    const bVector3 d = Sub(P, Q);
    const float len = std::sqrt(Dot3(d, d));
    const bVector4 n = Direction(d, len);
    const bVector4& u1 = puck->Trial().v4Velocity;
    const bVector4& vs = person->v4CollisionSphereVelocities[i];
    const bVector4 rel(u1.x - vs.x, u1.y - vs.y, u1.z - vs.z, 0.0f);
    c->v4Normal = n;
    c->rNormalSpeed = Dot3(n, rel);
    const float overlap = len - (rp + ri) - SPHERE_SKIN;

    if (jointSphere && overlapping) {
        // The puck sits on the blade: held there, never pushed through.
        c->rPenetrationDepth = overlap;
        c->ContactType = ecs_Colliding;
    } else if (atEnd && overlap >= 0.0f) {
        // Pushed clear already.
        c->rPenetrationDepth = 0.0f;
        c->ContactType = ecs_SeparatingPenetration;
    } else if (c->rNormalSpeed <= 0.0f) {
        // Where the puck ends against where it first touched (the start of
        // the interval when it touched from the start).
        const bVector3 rest = Sub(p1, atEnd ? p0 : P);
        const float restSq = Dot3(rest, rest);
        if (restSq < PUCK_AT_REST_SQ) {
            c->rPenetrationDepth = -std::sqrt(restSq);
            c->ContactType = ecs_Colliding;
        } else {
            c->rPenetrationDepth = overlap;
            c->ContactType = ecs_Penetrating;
            c->bRealPenetration = 1;
        }
    } else {
        // The response still pushes a separating puck by the depth, so it
        // must be this look's, never one left from an earlier look.
        c->rPenetrationDepth = overlap < 0.0f ? overlap : 0.0f;
        c->ContactType = ecs_SeparatingPenetration;
    }
    c->v4TangentialVelocity =
        bVector4(rel.x - n.x * c->rNormalSpeed, rel.y - n.y * c->rNormalSpeed, rel.z - n.z * c->rNormalSpeed, 0.0f);
    const float inset = PUCK_LOCATION_INSET * tDrawablePuck::rRadius;
    c->v4Location = bVector4(p1v.x - inset * n.x, p1v.y - inset * n.y, p1v.z - inset * n.z, p1v.w);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    return c;
}

// Point k of the net (a circle in x and y) against the person's circle.
tCollisionContact* PersonAgainstNetPoint(tPhysicsBiped* person, tPhysicsNet* net, int k, tCollisionContact* refresh)
{
    const bVector4& p0 = person->Current().a.v4Position;
    const bVector4& p1 = person->Trial().a.v4Position;
    const float r = person->rBipedNetCollisionRadius;
    const bVector4 start(p0.x, p0.y, 0.0f, r);
    const bVector4 end(p1.x, p1.y, 0.0f, r);
    const bVector4& q = net->v4BipedCollisionOffsetVectors[k];
    const bVector4 point(q.x, q.y, 0.0f, NET_POINT_RADIUS);

    eSphereSweepFlags flags = eSS_Free;
    const float depth = SweepTestSpheres(point, start, point, end, &flags);
    if (!(depth < 0.0f))
        return nullptr;

    tCollisionContact* c = refresh;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(person, net);
        c->nFeatureIndex1 = static_cast<unsigned>(k);
    }
    if (flags == eSS_PotentialPenetration) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 0;
        return c;
    }
    c->rPenetrationDepth = depth;
    const float dx = end.x - point.x;
    const float dy = end.y - point.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const bVector4 n = len != 0.0f ? bVector4(dx / len, dy / len, 0.0f, 0.0f) : bVector4(dx, dy, 0.0f, 0.0f);
    c->v4Normal = n;
    const bVector4& v = person->Trial().b.v4Velocity;
    c->rNormalSpeed = n.x * v.x + n.y * v.y;
    c->v4Location = bVector4(point.x + NET_POINT_RADIUS * n.x, point.y + NET_POINT_RADIUS * n.y, 0.0f, 1.0f);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    ClassifyOverlap(c, c->rNormalSpeed < 0.0f, depth <= NET_REAL_PENETRATION);
    return c;
}

// Sphere i of the person against the boards, at the end of the interval.
tCollisionContact* SphereAgainstBoards(tPhysicsBiped* person, tBasePhysicsObject* boards, int i,
                                       tCollisionContact* refresh)
{
    const bVector4& q = person->GetWorldSpaceCollisionSpheresT1()[i];
    const bVector3 centre = Xyz(q);
    const int zone = tCollisionEngine::CalculateCollisionZone(centre, q.w);
    if (zone == 4)
        return nullptr;
    bVector3 n3(0.0f, 0.0f, 0.0f);
    const float clearance = tCollisionEngine::CalculateBoardContactInformation(n3, centre, zone, q.w);
    if (!(clearance < 0.0f))
        return nullptr;

    tCollisionContact* c = refresh;
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(person, boards);
        c->nFeatureIndex1 = static_cast<unsigned>(i);
    }
    const bVector4 n(n3.x, n3.y, n3.z, 0.0f);
    c->v4Normal = n;
    c->v4Location = bVector4(q.x, q.y, q.z, 1.0f);
    c->rPenetrationDepth = clearance;
    // The body's own velocity: the whole person is pushed off the boards.
    c->rNormalSpeed = Dot3(n, person->Trial().b.v4Velocity);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    c->ContactType = c->rNormalSpeed < 0.0f ? ecs_Colliding : ecs_SeparatingPenetration;
    return c;
}

}  // namespace

float (*PuckCollisionsSetting)() = MatchPuckCollisions;

bool SphereSphereSweep(float rA, const bVector3& A0, const bVector3& A1, float rB, const bVector3& B0,
                       const bVector3& B1, float& t1, float& t2)
{
    const float R = rA + rB;
    const bVector3 d0 = Sub(B0, A0);
    const bVector3 v = Sub(Sub(B1, B0), Sub(A1, A0));
    const float a = Dot3(v, v);
    const float b = 2.0f * Dot3(v, d0);
    const float c = Dot3(d0, d0);
    const float R2 = R * R;
    if (c <= R2) {
        t1 = t2 = 0.0f;
        return true;
    }
    // Without relative motion the discriminant is 0 and the spheres, apart
    // at the start, stay apart: no division by zero below.
    const float disc = b * b - 4.0f * a * (c - R2);
    if (disc < 1e-16f)
        return false;
    const float root = std::sqrt(disc);
    float u1 = (-b + root) / (2.0f * a);
    float u2 = (-b - root) / (2.0f * a);
    if (u1 > u2) {
        const float t = u1;
        u1 = u2;
        u2 = t;
    }
    t1 = u1;
    t2 = u2;
    return true;
}

eCollisionState CT_BipedPuck(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsBiped* person = tPhysicsBiped::FromBody(o1);
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(o2);

    // Cheap gates before any sphere is built. A coach never touches the
    // puck, and a carrier's own spheres would only fight his carrying.
    if (puck->bBeingSqueezed || person->ObjectType == COACH || person->IsPlayer(puck->pOwner))
        return FreeContact(contact);
    const bool carried = puck->pOwner != nullptr;
    const bool jointFlag = person->bCanCollideWithPuckJointSphere != 0;
    const bool goalie = person->ObjectType == GOALIE;
    if (!((!carried && person->bCanCollideWithPuck) || jointFlag || (goalie && carried)))
        return FreeContact(contact);

    const float rp = PuckRadiusFactor(person) * tDrawablePuck::rRadius;
    const int B = person->nNumBodyCollisionSpheres;
    const int S = person->nNumStickCollisionSpheres;
    const int joint = B + S;

    if (contact) {
        const int i = static_cast<int>(contact->nFeatureIndex1);
        if (i < 0 || i > joint || (i == joint && !jointFlag))
            return FreeContact(contact);
        person->BuildCollisionSphere(i);
        if (!PuckAgainstSphere(person, puck, i, rp, i == joint, contact))
            return FreeContact(contact);
        return contact->ContactType;
    }

    person->BuildCollisionSpheres(S, jointFlag);
    int first = 0;
    int last = jointFlag ? joint : joint - 1;
    if (carried && jointFlag)
        first = joint;
    if (jointFlag) {
        // The blade never reaches below the ice for the puck.
        bVector4& j0 = person->GetWorldSpaceCollisionSpheresT0()[joint];
        bVector4& j1 = person->GetWorldSpaceCollisionSpheresT1()[joint];
        if (j0.z < 0.0f)
            j0.z = j1.z = 0.0f;
    }

    eCollisionState result = ecs_Free;
    for (int i = first; i <= last; ++i) {
        if (const tCollisionContact* c = PuckAgainstSphere(person, puck, i, rp, i == joint, nullptr))
            MergeContactState(result, c->ContactType);
    }
    return result;
}

eCollisionState CT_BipedNet(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsBiped* person = tPhysicsBiped::FromBody(o1);
    tPhysicsNet* net = tPhysicsNet::FromBody(o2);
    // Referees and coaches have this switch cleared so that they can walk
    // through the nets; it has no other reader, so the test honours it.
    if (!person->bCanCollideWithNet)
        return FreeContact(contact);

    if (contact) {
        const int k = static_cast<int>(contact->nFeatureIndex1);
        if (k < 0 || k > 2 || !PersonAgainstNetPoint(person, net, k, contact))
            return FreeContact(contact);
        return contact->ContactType;
    }
    eCollisionState result = ecs_Free;
    for (int k = 0; k < 3; ++k) {
        if (const tCollisionContact* c = PersonAgainstNetPoint(person, net, k, nullptr))
            MergeContactState(result, c->ContactType);
    }
    return result;
}

eCollisionState CT_BipedBoards(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsBiped* person = tPhysicsBiped::FromBody(o1);
    const int B = person->nNumBodyCollisionSpheres;
    const int S = person->nNumStickCollisionSpheres;

    if (contact) {
        const int i = static_cast<int>(contact->nFeatureIndex1);
        if (i < 0 || i > B + S)
            return FreeContact(contact);
        person->BuildCollisionSphere(i);
        if (!SphereAgainstBoards(person, o2, i, contact))
            return FreeContact(contact);
        return contact->ContactType;
    }

    if (!person->bCanCollideWithBoards)
        return FreeContact(contact);
    // One test at the pelvis before the spheres are built: most of the time
    // nobody is near the boards.
    const bVector3 pelvis = person->GetJointCentre(eBJI_Pelvis);
    const int zone = tCollisionEngine::CalculateCollisionZone(pelvis, BOARDS_COARSE_RADIUS);
    if (zone == 4)
        return ecs_Free;
    bVector3 n(0.0f, 0.0f, 0.0f);
    if (tCollisionEngine::CalculateBoardContactInformation(n, pelvis, zone, BOARDS_COARSE_RADIUS) >= 0.0f)
        return ecs_Free;

    person->BuildCollisionSpheres(S, false);
    eCollisionState result = ecs_Free;
    // The body spheres and the stick's first sphere, the one at the hand.
    for (int i = 0; i <= B; ++i) {
        if (const tCollisionContact* c = SphereAgainstBoards(person, o2, i, nullptr))
            MergeContactState(result, c->ContactType);
    }
    return result;
}

eCollisionState CT_BipedBiped(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* contact)
{
    tPhysicsBiped* a = tPhysicsBiped::FromBody(o1);
    tPhysicsBiped* b = tPhysicsBiped::FromBody(o2);
    // Both rows must allow the pair: a linked animation switches both off,
    // and each side restores only its own row when it next thinks. A body
    // left without an id (-1) has no row and never collides with anyone.
    if (!a->bCanCollideWithBipeds || !b->bCanCollideWithBipeds ||
        !tCollisionEngine::BipedsMayCollide(a->nCollisionEngineUniqueID, b->nCollisionEngineUniqueID) ||
        !tCollisionEngine::BipedsMayCollide(b->nCollisionEngineUniqueID, a->nCollisionEngineUniqueID))
        return FreeContact(contact);

    const bVector3 a0 = Xyz(a->Current().a.v4Position);
    const bVector3 a1 = Xyz(a->Trial().a.v4Position);
    const bVector3 b0 = Xyz(b->Current().a.v4Position);
    const bVector3 b1 = Xyz(b->Trial().a.v4Position);
    const bVector3 apart = Sub(b1, a1);
    if (Dot3(apart, apart) > PERSON_TEST_DISTANCE_SQ)
        return FreeContact(contact);

    float t1 = -1.0f;
    float t2 = -1.0f;
    SphereSphereSweep(PERSON_RADIUS, a0, a1, PERSON_RADIUS, b0, b1, t1, t2);
    if (!(t1 >= 0.0f && t1 < 1.0f))
        return FreeContact(contact);

    tCollisionContact* c = contact ? contact : tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
    if (t2 > 0.0f && t2 < 1.0f) {
        c->ContactType = ecs_Penetrating;
        c->bRealPenetration = 0;
        return ecs_Penetrating;
    }
    const bVector3 A = Lerp(a0, a1, t1);
    const bVector3 Bp = Lerp(b0, b1, t1);
    const bVector3 d = Sub(Bp, A);
    const float len = std::sqrt(Dot3(d, d));
    const bVector4 n = Direction(d, len);
    const float depth = len - 2.0f * PERSON_RADIUS;
    const bVector4& va = a->Trial().b.v4Velocity;
    const bVector4& vb = b->Trial().b.v4Velocity;
    const bVector4 rel(vb.x - va.x, vb.y - va.y, vb.z - va.z, 0.0f);
    c->v4Normal = n;
    c->rPenetrationDepth = depth < 0.0f ? depth : 0.0f;
    c->rNormalSpeed = Dot3(n, rel);
    ClassifyOverlap(c, c->rNormalSpeed <= 0.0f, c->rPenetrationDepth <= PERSON_REAL_PENETRATION);
    c->v4TangentialVelocity =
        bVector4(rel.x - n.x * c->rNormalSpeed, rel.y - n.y * c->rNormalSpeed, rel.z - n.z * c->rNormalSpeed, 0.0f);
    c->v4Location = bVector4(A.x + PERSON_RADIUS * n.x, A.y + PERSON_RADIUS * n.y, A.z + PERSON_RADIUS * n.z, 1.0f);
    c->rIntraFrameTime = tPhysicsEngine::rT1;
    return c->ContactType;
}

eCollisionState CT_BipedProp(tBasePhysicsObject*, tBasePhysicsObject*, tCollisionContact* contact)
{
    return FreeContact(contact);
}
