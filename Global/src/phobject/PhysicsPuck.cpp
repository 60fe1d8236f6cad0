/*
 * Simulates the puck in two modes. PrePhysicsTask clears the flags of the last step and picks the
 * mode: a free puck is integrated under gravity and ice friction, while one with an owner is not
 * integrated and takes its pose and velocity from the carrier's animation in
 * DrivePhysicsFromAnimation. PostPhysicsTask then damps tumbling, rebuilds the world matrix and
 * checks whether a loose puck lies in a net. Velocity, momentum and speed are stored side by side
 * and have to agree.
 */
#include "Global/src/phobject/PhysicsPuck.h"

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/net.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/ps2math.h"
#include "Global/src/phobject/PhysicsNet.h"

float rMaxPuckSpeed = 67.0f;
// Force per unit of speed, not a ratio to weight: at a speed of 20 the pull is 0.15 * 20 = 3.
float tkPuckFriction = 0.15f;
float rPuckGravity = 9.8f;
float g_fAngularVelocityDampeningCoefficient = -0.002f;
float g_fMaxAngularSpeed = 300.0f;
int gAllowGoals = 1;

tPuckCarrierQueries tPhysicsPuck::CarrierQueries;

namespace {

constexpr float kPuckMass = 0.454f;
// Beyond this height a rising puck is turned back down: nothing up there
// for it to hit, and the cameras should not chase it into the rafters.
constexpr float kCeilingHeight = 10.0f;
constexpr float kCeilingFallSpeed = -5.0f;
// Further than this from the stick point, a carried puck has snagged.
constexpr float kHungUpDistance = 1.2f;
// The tumbling left after each frame with a flat or rolling contact.
constexpr float kRollingDamping = 0.25f;
// The goal line, and the in-net test's margin beyond it.
constexpr float kGoalLineY = 23.856f;
constexpr float kInNetMaxHeight = 0.1f;

constexpr unsigned kRestingBit = 1u << ecs_RestingContact;
constexpr unsigned kCollidingBit = 1u << ecs_Colliding;
constexpr unsigned kSeparatingPenetrationBit = 1u << ecs_SeparatingPenetration;

float Length3(const bVector4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

// Mass grows with the cube of the scale, so a scale of 2 would give 0.454 * 8 = 3.632. It is set
// before the inertia tensor, which is built from it.
tPhysicsPuck::tPhysicsPuck()
{
    id = oidPuck;
    PrePhysicsFunction = PrePhysicsTask;
    PostPhysicsFunction = PostPhysicsTask;
    UserForceFunction = PuckForceFunction;

    const float s = v3Scale.x;
    SetMass(kPuckMass * s * s * s);
    bVector3 k2;
    RadiiOfGyration_SolidCylinderZ(k2, 2.0f * rHalfHeight, rRadius);
    SetBodyInertiaTensor(k2.x * rMass, k2.y * rMass, k2.z * rMass);
    for (int slot = 0; slot < 3; ++slot)
        CalculateDerrivedQuantities(slot);

    cylinder.v4Axis = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    cylinder.rRadius = rRadius;
    cylinder.rHalfHeight = rHalfHeight;
    aabb.v4Pos = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    aabb.v4Dim = bVector4(rRadius, rRadius, rRadius, 0.0f);
    aabb2.v4Pos = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    aabb2.v4Dim = bVector4(0.8f * rRadius, 0.8f * rRadius, 0.8f * rRadius, 0.0f);
    m_v3PrevPosition = bVector3(0.0f, 0.0f, 0.0f);
    bIsVirtualPuck = 0;

    tPhysicsEngine::AddObject(this, false, false);
}

tPhysicsPuck::~tPhysicsPuck()
{
    tPhysicsEngine::RemoveObject(this);
}

void tPhysicsPuck::PrePhysicsTask(tBasePhysicsObject* object, float dt)
{
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(object);
    puck->bStuckOnTopOfNet = 0;
    puck->bIsPuckHungUpOnNet = 0;
    puck->bBeingSqueezed = 0;
    puck->bGoalPending = 0;
    puck->m_pPuckPushedThroughNet = nullptr;

    tRigidBodyState& cur = puck->Current();
    puck->m_v3PrevPosition = bVector3(cur.v4Position.x, cur.v4Position.y, cur.v4Position.z);

    puck->UserForceFunction = PuckForceFunction;
    if (puck->pOwner) {
        // A carried puck gets zero force and no integration. Seeking is switched on again here at
        // each step, so code that turns it off must do so after this.
        puck->UserForceFunction = PuckForceFunction2;
        puck->bAllowPuckPointSeeking = 1;
        puck->bNoIntegrate = 1;
    } else {
        puck->bNoIntegrate = 0;
        puck->ClampSpeed();
        puck->ClampAngularVelocity();
    }
    puck->bSetRollingOrFlatMode = 0;
    // Allows for the top speed rather than the present one, since a hit can speed the puck up
    // within the step. At dt = 1/60 this adds about 1.12.
    puck->rRadiusOfInfluence = rRadius + rMaxPuckSpeed * dt;

    // Only a rising puck is turned, and its horizontal velocity is kept: at height 10.5 and
    // climbing at 3, it leaves with -5.
    if (cur.v4Position.z > kCeilingHeight && cur.v4Velocity.z > 0.0f)
        puck->SetVelocityVector(bVector3(cur.v4Velocity.x, cur.v4Velocity.y, kCeilingFallSpeed));
}

// Picks the loads from the contact flags. A resting puck has no weight; otherwise weight applies,
// and ice friction acts only with a contact flag set, so a puck in flight keeps its horizontal
// speed. Drag uses the velocity of the state asked for.
void tPhysicsPuck::PuckForceFunction(tDynamicPhysicsObject& object, int state)
{
    tPhysicsPuck& puck = *tPhysicsPuck::FromBody(&object);
    tRigidBodyState& st = puck.SV[state];
    const unsigned F = puck.nRestingContactFlag;
    float fx = 0.0f, fy = 0.0f, fz = 0.0f;
    bool drag;
    if (F & kRestingBit) {
        drag = puck.bIceFriction;
    } else {
        drag = puck.bIceFriction && (F & (kCollidingBit | kSeparatingPenetrationBit));
        fz = -rPuckGravity * puck.rMass;
    }
    if (drag) {
        fx = -tkPuckFriction * st.v4Velocity.x;
        fy = -tkPuckFriction * st.v4Velocity.y;
    }
    st.v4Force = bVector4(fx, fy, fz, 0.0f);
    const float c = g_fAngularVelocityDampeningCoefficient;
    st.v4Torque = bVector4(c * st.v4AngularVelocity.x, c * st.v4AngularVelocity.y, c * st.v4AngularVelocity.z, 0.0f);
}

// Loads are cleared, not left alone, so the slot cannot keep those from when the puck was free.
void tPhysicsPuck::PuckForceFunction2(tDynamicPhysicsObject& object, int state)
{
    tPhysicsPuck& puck = *tPhysicsPuck::FromBody(&object);
    puck.SV[state].v4Force = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    puck.SV[state].v4Torque = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void tPhysicsPuck::PostPhysicsTask(tBasePhysicsObject* object)
{
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(object);
    tRigidBodyState& cur = puck->Current();
    if (puck->bSendPuckOverGlassEvent) {
        puck->bSendPuckOverGlassEvent = 0;
        if (pEventManager) {
            tEvent* ev = pEventManager->MakeEvent(ET_PUCK_WENT_OVER_GLASS);
            ev->v3Location = bVector3(cur.v4Position.x, cur.v4Position.y, cur.v4Position.z);
        }
    }
    if (puck->bSetRollingOrFlatMode) {
        tMatrix3x3 Rt;
        // The transpose of a rotation is its inverse, so this takes the spin into the puck's own
        // frame. There x and y are tumbling and z is spin about the axis: (4, 0, 30) becomes (1,
        // 0, 30), and a flat puck goes on spinning.
        Transpose(Rt, cur.mOrientation);
        bVector4 local;
        Mult(local, cur.v4AngularVelocity, Rt);
        local.x *= kRollingDamping;
        local.y *= kRollingDamping;
        bVector4 world;
        Mult(world, local, cur.mOrientation);
        puck->SetAngularVelocity(bVector3(world.x, world.y, world.z));
    }
    puck->RebuildWorldMatrix(puck->nCurrState);
    puck->TestIfInNet();
}

// Returns shared static storage: the next call, for whichever puck, overwrites it, so copy the
// value before asking again.
bVector2& tPhysicsPuck::GetPositionVector2()
{
    static bVector2 v;
    v = bVector2(Current().v4Position.x, Current().v4Position.y);
    return v;
}

bVector2& tPhysicsPuck::GetVelocityVector2()
{
    static bVector2 v;
    v = bVector2(Current().v4Velocity.x, Current().v4Velocity.y);
    return v;
}

void tPhysicsPuck::AdjustPositionVector(const bVector4& d)
{
    tRigidBodyState& st = Trial();
    const tMatrix3x3& R = st.mOrientation;
    // How far the tilted puck reaches below its centre: rHalfHeight when flat, rRadius on edge
    // with its x axis upright. Adding the two rim terms gives at least the true reach, so the push
    // cannot leave the puck below the ice.
    const float lowest = rRadius * (std::fabs(R.m13) + std::fabs(R.m23)) + rHalfHeight * std::fabs(R.m33);
    st.v4Position.x += d.x;
    st.v4Position.y += d.y;
    st.v4Position.z = std::max(st.v4Position.z + d.z, lowest);
}

void tPhysicsPuck::RebuildWorldMatrix(int state)
{
    const tRigidBodyState& st = SV[state];
    RecomposeMatrix(WorldMatrix, st.mOrientation, v3Scale,
                    bVector3(st.v4Position.x, st.v4Position.y, st.v4Position.z));
}

void tPhysicsPuck::SetScale(float)
{
    v3Scale = bVector3(1.0f, 1.0f, 1.0f);
    RebuildWorldMatrix(nCurrState);
}

void tPhysicsPuck::ClampSpeed()
{
    const tRigidBodyState& st = Current();
    if (!(st.rSpeed > rMaxPuckSpeed))
        return;
    const float k = rMaxPuckSpeed / st.rSpeed;
    SetVelocityVector(bVector3(st.v4Velocity.x * k, st.v4Velocity.y * k, st.v4Velocity.z * k));
}

void tPhysicsPuck::ClampAngularVelocity()
{
    const tRigidBodyState& st = Current();
    const float w = Length3(st.v4AngularVelocity);
    if (!(w > g_fMaxAngularSpeed))
        return;
    const float k = g_fMaxAngularSpeed / w;
    SetAngularVelocity(bVector3(st.v4AngularVelocity.x * k, st.v4AngularVelocity.y * k, st.v4AngularVelocity.z * k));
}

// Takes the pose from the carrier's joint at t, the fraction of the frame reached, or 1 if the
// frame time is zero. With no owner, no query or a failed one, only the spin is cleared.
void tPhysicsPuck::DrivePhysicsFromAnimation(float dt)
{
    tRigidBodyState& cur = Current();
    bMatrix4x4 rotation;
    bVector3 p, carrier;
    const float t = tPhysicsEngine::rFrameTime > 0.0f ? tPhysicsEngine::rT1 / tPhysicsEngine::rFrameTime : 1.0f;
    if (pOwner && CarrierQueries.PuckJoint && CarrierQueries.PuckJoint(pOwner, t, rotation, p, carrier)) {
        WorldMatrix = rotation;
        WorldMatrix.m41 += carrier.x;
        WorldMatrix.m42 += carrier.y;
        WorldMatrix.m43 += carrier.z;
        tMatrix3x3& R = cur.mOrientation;
        R.m11 = rotation.m11, R.m12 = rotation.m12, R.m13 = rotation.m13;
        R.m21 = rotation.m21, R.m22 = rotation.m22, R.m23 = rotation.m23;
        R.m31 = rotation.m31, R.m32 = rotation.m32, R.m33 = rotation.m33;
        MatrixToQuaternion(cur.qOrientation, R);

        if (tGame::ePlaySubState == PSS_NIS) {
            p.z = std::max(p.z, rHalfHeight);
            Teleport(p);
            cur.v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
            cur.v4Momentum = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
            cur.rSpeed = 0.0f;
        } else if (bAllowPuckPointSeeking) {
            p.z = std::max(p.z, rHalfHeight);
            bVector4 v(0.0f, 0.0f, 0.0f, 0.0f);
            // The velocity that covers the gap in one step: 0.5 away at dt = 1/60 gives 30. A gap
            // of 1.5 would need 90 and is cut to 67, so the puck lags behind. A zero dt gives no
            // velocity instead of a division by zero.
            if (dt > 0.0f)
                v = bVector4((p.x - cur.v4Position.x) / dt, (p.y - cur.v4Position.y) / dt,
                             (p.z - cur.v4Position.z) / dt, 0.0f);
            const float speed = Length3(v);
            if (speed > rMaxPuckSpeed) {
                const float k = rMaxPuckSpeed / speed;
                v = bVector4(v.x * k, v.y * k, v.z * k, 0.0f);
            }
            cur.v4Velocity = v;
            cur.v4Momentum = bVector4(rMass * v.x, rMass * v.y, rMass * v.z, 0.0f);
            cur.rSpeed = Length3(v);
        } else {
            // With seeking off the position is only measured, not corrected; a large gap raises
            // the flag that PrePhysicsTask clears at the next step.
            const float dx = p.x - cur.v4Position.x, dy = p.y - cur.v4Position.y, dz = p.z - cur.v4Position.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > kHungUpDistance)
                bIsPuckHungUpOnNet = 1;
        }
    }
    cur.v4AngularVelocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    cur.v4AngularMomentum = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void tPhysicsPuck::TestIfInNet()
{
    if (pOwner || tGame::ePlaySubState != PSS_GAME_PLAY || bGoalPending)
        return;
    const tRigidBodyState& cur = Current();
    // Cheap test first: the puck's centre must be two radii beyond the goal line, at either end of
    // the rink since y is taken without its sign.
    if (std::fabs(cur.v4Position.y) < kGoalLineY + 2.0f * rOfficialPuckRadius)
        return;
    tPhysicsNet* net = nullptr;
    if (pPositiveNet && pPositiveNet->nWorldPartitionNumber == nWorldPartitionNumber)
        net = pPositiveNet;
    else if (pNegativeNet && pNegativeNet->nWorldPartitionNumber == nWorldPartitionNumber)
        net = pNegativeNet;
    if (!net || cur.v4Position.z > kInNetMaxHeight || !gAllowGoals || !net->IsPointInsideNet(cur.v4Position))
        return;
    // Records the net and stops the puck dead. PrePhysicsTask clears the record at the start of
    // the next step, so it must be read before then.
    m_pPuckPushedThroughNet = net;
    SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
}
