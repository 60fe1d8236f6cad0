/*
 * Moves a person's sliding body through a frame and keeps the sphere positions that contacts are
 * tested against. PrePhysicsTask notes the starting heading and unlocks the velocity; Integrate
 * then fills the trial slot, turns the heading part of the way to its target and marks the spheres
 * dirty, and BuildCollisionSpheres places them again from two joint poses and two world matrices.
 * Hits come back through AddWorldSpaceImpulse and position corrections through
 * AdjustPositionVector. PostPhysicsTask turns the flags raised by DetachProp into loose props and
 * rebuilds the world matrix from the current slot.
 */
#include "Global/src/phobject/PhysicsBiped.h"

#include <cmath>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"

// Both hooks stay null until someone installs them, so Integrate and IsPlayer test them before
// calling.
tPhysicsPuck* (*tPhysicsBiped::CarriedPuckBody)(tPuck* puck) = nullptr;
tPhysicsBiped* (*tPhysicsBiped::PlayerBody)(const tPlayer* player) = nullptr;

namespace {

// All three components are summed; the result is a planar speed because SetVelocity stores z as 0
// and AddWorldSpaceImpulse leaves z alone.
float PlanarLength(const bVector4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// People never skate faster than this, however hard they are hit.
void ClampSpeed(tBipedState& s)
{
    // Scaling x and y by the same factor keeps the direction. A velocity of (15, 20) has length
    // 25, so k is 0.8 and the result is (12, 16), whose length is 20. fSpeed is refreshed even
    // when nothing is clamped, so callers need not do it themselves.
    s.fSpeed = PlanarLength(s.b.v4Velocity);
    if (s.fSpeed > tPhysicsBiped::MAX_SPEED) {
        float k = tPhysicsBiped::MAX_SPEED / s.fSpeed;
        s.b.v4Velocity.x *= k;
        s.b.v4Velocity.y *= k;
        s.fSpeed = tPhysicsBiped::MAX_SPEED;
    }
}

// Vectors are rows here, so the translation sits in m41 to m43 and is added in proportion to v.w:
// a w of 1 moves a point, a w of 0 only turns a direction.
bVector4 RowTimesMatrix(const bVector4& v, const bMatrix4x4& m)
{
    return bVector4(v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + v.w * m.m41,
                    v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + v.w * m.m42,
                    v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + v.w * m.m43,
                    v.x * m.m14 + v.y * m.m24 + v.z * m.m34 + v.w * m.m44);
}

}  // namespace

namespace {

// The physics events name people through these; a body that is not a person
// answers as nobody.
const tPhysicsBiped* PersonOf(const tBasePhysicsObject* body)
{
    // The id has to be checked before the downcast, since FromBody casts without looking at what
    // the body really is.
    if (body == nullptr || body->id != oidBiped)
        return nullptr;
    return tPhysicsBiped::FromBody(const_cast<tBasePhysicsObject*>(body));
}

// Packs team and roster number into one integer, or gives -1 for a body that is no person or has
// no number or team yet. Number 12 of team type 1 becomes 12 + 256 = 268, so roster numbers must
// stay below 256 to keep teams apart.
int PersonIdOfBody(const tBasePhysicsObject* body)
{
    const tPhysicsBiped* person = PersonOf(body);
    if (person == nullptr || person->nRosterNumber < 0 || person->nTeamType < 0)
        return -1;
    return person->nRosterNumber + 256 * person->nTeamType;
}

bool IsGoalieBody(const tBasePhysicsObject* body)
{
    const tPhysicsBiped* person = PersonOf(body);
    return person != nullptr && person->ObjectType == GOALIE;
}

// The index runs over the body spheres, then the stick spheres, then the single puck joint sphere,
// which is why the count has one added. Anything outside that range answers with the prop joint
// instead of reading past the list.
int SphereJointOfBody(const tBasePhysicsObject* body, int sphere)
{
    const tPhysicsBiped* person = PersonOf(body);
    const int count = person ? person->nNumBodyCollisionSpheres + person->nNumStickCollisionSpheres + 1 : 0;
    if (person == nullptr || person->CollisionSphereList == nullptr || sphere < 0 || sphere >= count)
        return tPhysicsEventSystem::eBJI_R_Prop;
    return person->CollisionSphereList[sphere].nJointIndex;
}

} // namespace

tPhysicsBiped::tPhysicsBiped(eObjectType type)
    : tDynamicPhysicsObject(oidBiped, 4, eit_Euler), tDrawableBiped(type)
{

    AttachToIntegrator(static_cast<int>(sizeof(tBipedState)), reinterpret_cast<unsigned long*>(SV));
    // A person has two slots only; nothing ever uses the spare one.
    pState[2] = nullptr;
    for (tBipedState& s : SV) {
        s.a.v4Position = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
        s.b.v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        s.fSpeed = 0.0f;
    }
    // Called from a constructor, these virtual setters run this class's versions even when a
    // derived person is being made.
    SetOrientationT0(0);
    SetOrientationT1(0);
    m_bSpheresOrientationAndPositionDirty = 1;

    // Each person installs the same three functions, so a repeated installation changes nothing.
    tPhysicsEventSystem::PersonQueries.PersonId = PersonIdOfBody;
    tPhysicsEventSystem::PersonQueries.IsGoalie = IsGoalieBody;
    tPhysicsEventSystem::PersonQueries.SphereJoint = SphereJointOfBody;

    InitCollisionSpheres();
    if (ObjectType == GOALIE) {
        nNumBodyCollisionSpheres = NUM_GOALIE_BODY_SPHERES;
        nNumStickCollisionSpheres = NUM_GOALIE_STICK_SPHERES;
        CollisionSphereList = GoalieSphereList;
    } else {
        nNumBodyCollisionSpheres = NUM_PLAYER_BODY_SPHERES;
        nNumStickCollisionSpheres = NUM_PLAYER_STICK_SPHERES;
        CollisionSphereList = PlayerSphereList;
    }
    // The extra element is the puck joint sphere, kept last at index body + stick in the list and
    // in all four buffers.
    const int count = nNumBodyCollisionSpheres + nNumStickCollisionSpheres + 1;
    const int bytes = count * static_cast<int>(sizeof(bVector4));
    for (int b = 0; b < 2; ++b) {
        v4ObjectSpaceCollisionSphereBuffers[b] = static_cast<bVector4*>(bMalloc(bytes, 0x10));
        v4WorldSpaceCollisionSphereBuffers[b] = static_cast<bVector4*>(bMalloc(bytes, 0x10));
        for (int i = 0; i < count; ++i) {
            v4ObjectSpaceCollisionSphereBuffers[b][i] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
            v4WorldSpaceCollisionSphereBuffers[b][i] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    for (bVector4& v : v4CollisionSphereVelocities)
        v = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    nObjectSpaceCollisionSpheresValid[0] = nObjectSpaceCollisionSpheresValid[1] = 0;

    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    rOneOverMass = 1.0f / MASS;
    bCanCollideWithPuck = bCanCollideWithBipeds = bCanCollideWithBoards = bCanCollideWithNet = 1;
    bCanCollideWithProps = 1;
    bDetectBipedStickCollisions = 0;
    bDetectPuckStickCollisions = 1;
    bCanPushPucksThroughNetOpening = 0;
    bLockVelocity = 0;
    aPrevTheta = aAITheta = 0;
    rBipedNetCollisionRadius = NET_RADIUS_MAX;

    // RebuildWorldMatrix is run once per buffer by pointing WorldMatrix at each in turn, so both
    // matrices hold the starting place before any sphere is built from them.
    for (int b = 0; b < 2; ++b) {
        WorldMatrix = &WorldMatrixBuffers[b];
        RebuildWorldMatrix(SV[nCurrState].a.v4Position, aTheta);
    }
    WorldMatrix = &WorldMatrixBuffers[nCurrState];

    // Twice, so that both joint buffers and both sphere arrays hold the
    // starting pose and the first interval sees no jump.
    for (int k = 0; k < 2; ++k) {
        Animate();
        BuildCollisionSpheres(nNumStickCollisionSpheres, true);
    }

    bIsConnectedToPhysicsEngine = 0;
    for (unsigned char& d : bDetachProp)
        d = 0;
    // Bench people stop here: their pose and spheres are set up, but they are not added to the
    // engine and hold no collision id. The destructor makes the same distinction.
    if (ObjectType == BENCH)
        return;
    ConnectToPhysicsEngine();
    nCollisionEngineUniqueID = tCollisionEngine::GrabID();
}

tPhysicsBiped::~tPhysicsBiped()
{
    for (int b = 0; b < 2; ++b) {
        bFree(v4ObjectSpaceCollisionSphereBuffers[b]);
        bFree(v4WorldSpaceCollisionSphereBuffers[b]);
        v4ObjectSpaceCollisionSphereBuffers[b] = v4WorldSpaceCollisionSphereBuffers[b] = nullptr;
    }
    DisconnectFromPhysicsEngine();
    // Bench people never took an id.
    if (ObjectType != BENCH)
        tCollisionEngine::ReleaseID(nCollisionEngineUniqueID);
    nCollisionEngineUniqueID = -1;
}

void tPhysicsBiped::ConnectToPhysicsEngine()
{
    // The flag makes connecting twice harmless to the engine's list, and
    // DisconnectFromPhysicsEngine uses it the same way, which lets the destructor call that on a
    // bench person who was never added.
    if (bIsConnectedToPhysicsEngine)
        return;
    bIsConnectedToPhysicsEngine = 1;
    tPhysicsEngine::AddObject(this, false, false);
    CalculateDerrivedQuantities(nCurrState);
}

void tPhysicsBiped::DisconnectFromPhysicsEngine()
{
    if (!bIsConnectedToPhysicsEngine)
        return;
    bIsConnectedToPhysicsEngine = 0;
    tPhysicsEngine::RemoveObject(this);
}

// Sets the heading at once, whereas SetOrientationT1 only stores a target that Integrate turns
// towards over the frame.
void tPhysicsBiped::SetOrientationT0(unsigned short a)
{
    aTheta = a;
    RebuildWorldMatrix(SV[nCurrState].a.v4Position, a);
}

void tPhysicsBiped::SetOrientationT1(unsigned short a)
{
    aAITheta = a;
}

void tPhysicsBiped::SetVelocity(const bVector3& v)
{
    // A hit on the trial slot raises this lock and the next PrePhysicsTask lowers it, so the
    // velocity asked for by the person's logic is dropped for the rest of a frame in which he was
    // struck.
    if (bLockVelocity)
        return;
    tBipedState& s = SV[nCurrState];
    s.b.v4Velocity = bVector4(v.x, v.y, 0.0f, 0.0f);
    ClampSpeed(s);
}

void tPhysicsBiped::AddWorldSpaceImpulse(const bVector3& j, int slot)
{
    // Impulse times inverse mass is the change of velocity: with a mass of 90, an impulse of 900
    // along x adds 10. The z part of the impulse is ignored, since people only slide in the plane.
    const float dvx = j.x * rOneOverMass;
    const float dvy = j.y * rOneOverMass;
    tBipedState& s = SV[slot];
    s.b.v4Velocity.x += dvx;
    s.b.v4Velocity.y += dvy;
    ClampSpeed(s);
    if (slot != nTrialState)
        return;
    // The spheres of the trial pose move with the body for the rest of the
    // interval, and the person's logic may not undo the hit this frame.
    const int count = nNumBodyCollisionSpheres + nNumStickCollisionSpheres + 1;
    for (int i = 0; i < count; ++i) {
        v4CollisionSphereVelocities[i].x += dvx;
        v4CollisionSphereVelocities[i].y += dvy;
    }
    bLockVelocity = 1;
}

// Shifts the trial position and copies it into the translation of WorldMatrix, which Integrate has
// pointed at the trial buffer. The dirty flag is not raised, so a sphere shows the shift once
// BuildCollisionSphere has been run for it.
void tPhysicsBiped::AdjustPositionVector(const bVector4& d)
{
    bVector4& p = SV[nTrialState].a.v4Position;
    p.x += d.x;
    p.y += d.y;
    p.z += d.z;
    p.w += d.w;
    WorldMatrix->m41 = p.x;
    WorldMatrix->m42 = p.y;
    WorldMatrix->m43 = p.z;
}

// Both slots and both matrices move together. If only one did, BuildCollisionSpheres would see the
// jump as motion within the interval and give the spheres a huge velocity. The velocity and
// heading are kept.
void tPhysicsBiped::Teleport(const bVector3& p)
{
    for (tBipedState& s : SV)
        s.a.v4Position = bVector4(p.x, p.y, p.z, 1.0f);
    for (bMatrix4x4& m : WorldMatrixBuffers) {
        m.m41 = p.x;
        m.m42 = p.y;
        m.m43 = p.z;
    }
    m_bSpheresOrientationAndPositionDirty = 1;
}

// Works out the impulse for a contact and tells whether it is worth an event. A negative normal
// speed means the bodies are closing; otherwise the impulse is left at -1 and the answer is false.
// Two people of mass 90 closing at 2 with no restitution give 2 / (2 / 90) = 90, which passes the
// threshold of 25, but only on the contact's first response, so that one hit is not reported
// repeatedly.
bool tPhysicsBiped::TriggerContactEvent(const tPhysicsBiped*, const tCollisionContact* c, float invMassSum,
                                        float restitution, float& impulse)
{
    impulse = -1.0f;
    if (!(c->rNormalSpeed < 0.0f))
        return false;
    impulse = -(1.0f + restitution) * c->rNormalSpeed / invMassSum;
    return c->nResponseCount == 0 && impulse > 25.0f;
}

bool tPhysicsBiped::BipedPuckCallback(const tCollisionContact*, float&)
{
    return false;
}

// Putting a piece back on means deleting the loose prop that stood for it; with no loose prop
// there is nothing to do.
void tPhysicsBiped::AttachProp(ePropType t)
{
    if (pProps[t] == nullptr)
        return;
    delete pProps[t];
    pProps[t] = nullptr;
}

// Only raises a flag. The prop itself is made in PostPhysicsTask, so no new body appears while the
// step is still running. A helmet stays on a fantasy head.
void tPhysicsBiped::DetachProp(ePropType t)
{
    if (t == ebp_Helmet && bFantasyHead)
        return;
    bDetachProp[t] = 1;
    // Whatever comes off, the replay needs every prop packet from now on.
    if (pEventManager)
        pEventManager->MakeEvent(ET_HELMET_KNOCKED_OFF);
}

// Joins the body and stick tables into one list and closes it with the puck joint sphere. The
// order matters, because the other methods find the stick spheres and the puck joint by counting
// from the start.
void tPhysicsBiped::InitCollisionSpheres()
{
    tHeirarchicalSphere* list;
    const tHeirarchicalSphere* body;
    const tHeirarchicalSphere* stick;
    int nb, ns;
    if (ObjectType == GOALIE) {
        list = GoalieSphereList;
        body = GoalieBodySpheres;
        stick = GoalieStickSpheres;
        nb = NUM_GOALIE_BODY_SPHERES;
        ns = NUM_GOALIE_STICK_SPHERES;
    } else {
        list = PlayerSphereList;
        body = PlayerBodySpheres;
        stick = PlayerStickSpheres;
        nb = NUM_PLAYER_BODY_SPHERES;
        ns = NUM_PLAYER_STICK_SPHERES;
    }
    int n = 0;
    for (int i = 0; i < nb; ++i)
        list[n++] = body[i];
    for (int i = 0; i < ns; ++i)
        list[n++] = stick[i];
    list[n] = BipedPuckJointSpheres[0];
}

// Works in two stages: sphere centres are first carried through the joint matrices of both poses,
// then blended to the interval's start and end and moved to the body's place. Clean spheres are
// not rebuilt, except that a request for the puck joint still refreshes that one, as its radius
// may have changed.
void tPhysicsBiped::BuildCollisionSpheres(int numStick, bool withPuckJoint)
{
    const int B = nNumBodyCollisionSpheres;
    const int S = nNumStickCollisionSpheres;
    tHeirarchicalSphere* list = CollisionSphereList;
    if (withPuckJoint)
        list[B + S].rRadius = fPuckJointRadius;
    if (!m_bSpheresOrientationAndPositionDirty && !withPuckJoint)
        return;
    const int first = m_bSpheresOrientationAndPositionDirty ? 0 : B + S;

    const int buffers[2] = {nJointBufferIndexT0, nJointBufferIndexT1};
    for (int buffer : buffers) {
        // The valid flag spares repeating the joint transforms for a pose already done, as several
        // intervals can share the same two poses.
        if (nObjectSpaceCollisionSpheresValid[buffer] && !withPuckJoint)
            continue;
        nObjectSpaceCollisionSpheresValid[buffer] = 1;
        const int end = B + S + (withPuckJoint ? 1 : 0);
        for (int i = first; i < end; ++i)
            v4ObjectSpaceCollisionSphereBuffers[buffer][i] =
                RowTimesMatrix(list[i].v4Location, JointMatrixBuffers[buffer][list[i].nJointIndex]);
    }

    // WorldMatrix is the end of the interval and the other buffer its start. Only their
    // translations are used below; their rotations are not applied to the centres.
    const bMatrix4x4& atT1 = *WorldMatrix;
    const bMatrix4x4& atT0 = WorldMatrix == &WorldMatrixBuffers[0] ? WorldMatrixBuffers[1] : WorldMatrixBuffers[0];
    const bVector4* o0s = v4ObjectSpaceCollisionSphereBuffers[nJointBufferIndexT0];
    const bVector4* o1s = v4ObjectSpaceCollisionSphereBuffers[nJointBufferIndexT1];
    bVector4* w0s = GetWorldSpaceCollisionSpheresT0();
    bVector4* w1s = GetWorldSpaceCollisionSpheresT1();
    const float t0 = tPhysicsEngine::rNormalizedT0;
    const float t1 = tPhysicsEngine::rNormalizedT1;
    const float inv = tPhysicsEngine::rOneOverIntervalTime;

    auto build = [&](int i) {
        const bVector4& o0 = o0s[i];
        const bVector4& o1 = o1s[i];
        bVector4& w0 = w0s[i];
        bVector4& w1 = w1s[i];
        // With a centre going from x = 0 to 0.4 between the poses, t0 = 0.25 and t1 = 0.5 place it
        // at 0.1 and 0.2, each plus the body's own x at that time. The velocity thus covers both
        // the animation and the slide.
        w0.x = o0.x + (o1.x - o0.x) * t0 + atT0.m41;
        w0.y = o0.y + (o1.y - o0.y) * t0 + atT0.m42;
        w0.z = o0.z + (o1.z - o0.z) * t0 + atT0.m43;
        w1.x = o0.x + (o1.x - o0.x) * t1 + atT1.m41;
        w1.y = o0.y + (o1.y - o0.y) * t1 + atT1.m42;
        w1.z = o0.z + (o1.z - o0.z) * t1 + atT1.m43;
        bVector4& v = v4CollisionSphereVelocities[i];
        v.x = (w1.x - w0.x) * inv;
        v.y = (w1.y - w0.y) * inv;
        v.z = (w1.z - w0.z) * inv;
        // The fourth component carries the radius, so a world-space sphere fits in one vector.
        w0.w = w1.w = list[i].rRadius;
    };
    for (int i = first; i < B + numStick; ++i)
        build(i);
    if (numStick == S && withPuckJoint)
        build(B + S);

    m_bSpheresOrientationAndPositionDirty = 0;
}

// Replaces a single sphere from the present matrices, for use after the body has been shifted. It
// relies on the object-space centres from BuildCollisionSpheres and leaves the sphere's velocity
// as it was.
void tPhysicsBiped::BuildCollisionSphere(int i)
{
    const int B = nNumBodyCollisionSpheres;
    const int S = nNumStickCollisionSpheres;
    tHeirarchicalSphere* list = CollisionSphereList;
    if (bCanCollideWithPuckJointSphere)
        list[B + S].rRadius = fPuckJointRadius;

    const bMatrix4x4& atT1 = *WorldMatrix;
    const bMatrix4x4& atT0 = WorldMatrix == &WorldMatrixBuffers[0] ? WorldMatrixBuffers[1] : WorldMatrixBuffers[0];
    const bVector4& o0 = v4ObjectSpaceCollisionSphereBuffers[nJointBufferIndexT0][i];
    const bVector4& o1 = v4ObjectSpaceCollisionSphereBuffers[nJointBufferIndexT1][i];
    const float t0 = tPhysicsEngine::rNormalizedT0;
    const float t1 = tPhysicsEngine::rNormalizedT1;
    bVector4& w0 = GetWorldSpaceCollisionSpheresT0()[i];
    bVector4& w1 = GetWorldSpaceCollisionSpheresT1()[i];
    w0.x = o0.x + (o1.x - o0.x) * t0 + atT0.m41;
    w0.y = o0.y + (o1.y - o0.y) * t0 + atT0.m42;
    w0.z = o0.z + (o1.z - o0.z) * t0 + atT0.m43;
    w1.x = o0.x + (o1.x - o0.x) * t1 + atT1.m41;
    w1.y = o0.y + (o1.y - o0.y) * t1 + atT1.m42;
    w1.z = o0.z + (o1.z - o0.z) * t1 + atT1.m43;
    w0.w = w1.w = list[i].rRadius;
}

void tPhysicsBiped::PrePhysicsTask(tBasePhysicsObject* object, float dt)
{
    tPhysicsBiped* b = FromBody(object);
    b->aPrevTheta = b->aTheta;
    // The reach is the body's size plus the furthest it can travel in dt at a speed of 20, which
    // equals MAX_SPEED. For dt = 0.02 it is 1.9.
    b->rRadiusOfInfluence = 1.5f + 20.0f * dt;
    b->bLockVelocity = 0;
    if (b->ObjectType != GOALIE)
        return;
    // A goalie's net radius widens while he carries the puck or stands behind
    // the goal line, so he cannot be pinned inside his own net.
    const float y = b->SV[b->nCurrState].a.v4Position.y;
    if (b->pMyPuck != nullptr || std::fabs(y) > GOAL_LINE_Y) {
        // The radius changes gradually, taking 0.4 / 0.8 = 0.5 seconds from one limit to the
        // other, so the goalie is not pushed by a sudden change of size.
        b->rBipedNetCollisionRadius += NET_RADIUS_RATE * dt;
        if (b->rBipedNetCollisionRadius > NET_RADIUS_MAX)
            b->rBipedNetCollisionRadius = NET_RADIUS_MAX;
    } else {
        b->rBipedNetCollisionRadius -= NET_RADIUS_RATE * dt;
        if (b->rBipedNetCollisionRadius < NET_RADIUS_MIN)
            b->rBipedNetCollisionRadius = NET_RADIUS_MIN;
    }
}

void tPhysicsBiped::PostPhysicsTask(tBasePhysicsObject* object)
{
    tPhysicsBiped* b = FromBody(object);
    b->bDetectBipedStickCollisions = 0;
    // A flag is cleared even if the prop is already loose, so knocking off the same piece twice
    // makes one prop.
    for (int t = 0; t < ebp_NumProps; ++t) {
        if (!b->bDetachProp[t])
            continue;
        b->bDetachProp[t] = 0;
        if (b->pProps[t] == nullptr)
            b->pProps[t] = new tPhysicsProp(b, static_cast<ePropType>(t));
    }
    b->RebuildWorldMatrix(b->SV[b->nCurrState].a.v4Position, b->aTheta);
}

void tPhysicsBiped::Integrate(float dt)
{
    ExplicitEulerStep(dt);

    // The drawn heading turns linearly over the frame toward the target, the
    // shorter way round.
    const int d = static_cast<short>(static_cast<unsigned short>(aAITheta - aPrevTheta));
    const float along = tPhysicsEngine::rT1 / tPhysicsEngine::rFrameTime;
    aTheta = static_cast<unsigned short>(aPrevTheta + static_cast<int>(static_cast<float>(d) * along));

    WorldMatrix = &WorldMatrixBuffers[nTrialState];
    RebuildWorldMatrix(SV[nTrialState].a.v4Position, aTheta);

    // The carried puck follows last, once its carrier's trial position, heading and matrix are in
    // place. Its bNoIntegrate flag is lowered just for this call and is left at 1 afterwards.
    if (pMyPuck != nullptr && CarriedPuckBody != nullptr) {
        if (tPhysicsPuck* puck = CarriedPuckBody(pMyPuck)) {
            puck->DrivePhysicsFromAnimation(dt);
            puck->bNoIntegrate = 0;
            puck->Integrate(dt);
            puck->bNoIntegrate = 1;
        }
    }
    m_bSpheresOrientationAndPositionDirty = 1;
}

// Uses the animated pelvis rather than the body's position, dropped to the ice so that
// partitioning works in the plane.
void tPhysicsBiped::BuildWorldPartitioningInfo()
{
    bVector3 p = GetJointCentre(eBJI_Pelvis);
    p.z = 0.0f;
    _v3Position = p;
}

void tPhysicsBiped::CalculateDerrivatives(int)
{
    // The velocity is held constant over an interval: the trial slot keeps
    // the current one.
    SV[nTrialState].b.v4Velocity = SV[nCurrState].b.v4Velocity;
}

void tPhysicsBiped::CalculateDerrivedQuantities(int state)
{
    SV[state].fSpeed = PlanarLength(SV[state].b.v4Velocity);
}
