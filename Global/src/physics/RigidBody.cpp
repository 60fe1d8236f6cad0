/*
 * Moves a rigid body through time by integrating position, momentum, angular momentum and
 * orientation, and applies impulses and direct state changes to it. Momentum is the primary
 * quantity: CalculateDerrivedQuantities rebuilds velocity, rotation matrix, world inverse inertia
 * and angular velocity from it, so code that changes motion must change momentum too. The three
 * state slots are picked by indices, with setters working on the current slot and contact queries
 * on the trial slot. Mass and inertia must be set before the derived quantities are computed from
 * them.
 */
#include "Global/src/physics/RigidBody.h"

#include <cmath>

#include "Global/src/physics/ps2math.h"

namespace {

constexpr float kInitialTimeStep = 1.0f / 180.0f;
constexpr float kLargestTimeStep = 1.0f / 30.0f;
constexpr float kSmallestTimeStep = 1.0f / 600.0f;
// A sub-step may raise the rotational energy this much (as a ratio, or in
// absolute terms) before it is taken to be the integrator's doing.
constexpr float kEnergyRatioLimit = 1.001f;
constexpr float kEnergyGrowthLimit = 0.001f;
// Time left below this counts as rounding residue, not as another sub-step.
// TradePotentialEnergyForKinetic reuses it as the smallest height change worth acting on.
constexpr float kEndOfInterval = 1e-5f;

inline float Dot3(const bVector4& a, const bVector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float Length3(const bVector4& a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

inline bVector4 Cross3(const bVector4& a, const bVector4& b) {
    return bVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// q x (0, -w/2): the rate of the orientation under the angular velocity w,
// for the row-vector convention in which the matrix of q maps body to world.
inline void OrientationRate(tQuaternion& out, const tQuaternion& q, const bVector4& w) {
    tQuaternion half(0.0f, -0.5f * w.x, -0.5f * w.y, -0.5f * w.z);
    Mult(out, q, half);
}

// transpose(R) . I . R
inline void RotateTensor(tMatrix3x3& out, const tMatrix3x3& R, const tMatrix3x3& I) {
    tMatrix3x3 Rt, tmp;
    Transpose(Rt, R);
    Mult(tmp, Rt, I);
    Mult(out, tmp, R);
}

}  // namespace

tRigidBody::tRigidBody() : tDynamicPhysicsObject(oidRigidBody, 16, eit_ExplicitRK2) {
    // The integrator gets the slots as raw words, so the field order of tRigidBodyState matters:
    // each integrated vector needs its rate at the same place in the next 16 floats.
    AttachToIntegrator(static_cast<int>(sizeof(tRigidBodyState)), reinterpret_cast<unsigned long*>(SV));
    rMass = 1.0f;
    rOneOverMass = 1.0f;
    IBody.SetIdentity();
    IBodyInv.SetIdentity();
    // Must follow the mass and inertia set-up, since it derives velocities through rOneOverMass
    // and IBodyInv, and the latter has no initial value of its own.
    ResetSV();
    bNoIntegrate = 0;
    rTimeStepSize = kInitialTimeStep;
}

tRigidBody::~tRigidBody() {}

void tRigidBody::ResetSV() {
    for (int s = 0; s < 3; ++s) {
        tRigidBodyState& st = SV[s];
        st.v4Position = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
        st.v4Momentum = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        st.v4AngularMomentum = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        st.qOrientation = tQuaternion(1.0f, 0.0f, 0.0f, 0.0f);
        st.v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        st.v4Force = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        st.v4Torque = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        st.qOrientationDot = tQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
        CalculateDerrivedQuantities(s);
    }
}

// m must not be 0. The momentum is kept, so the velocity changes at the next derivation: momentum
// 10 with the mass going from 1 to 2 then gives a speed of 5.
void tRigidBody::SetMass(float m) {
    rMass = m;
    rOneOverMass = 1.0f / m;
}

void tRigidBody::SetBodyInertiaTensor(float Ixx, float Iyy, float Izz) {
    IBody.SetIdentity();
    IBodyInv.SetIdentity();
    IBody.m11 = Ixx;
    IBody.m22 = Iyy;
    IBody.m33 = Izz;
    // Reciprocals invert the tensor only because it is diagonal; none of the three moments may be
    // 0.
    IBodyInv.m11 = 1.0f / Ixx;
    IBodyInv.m22 = 1.0f / Iyy;
    IBodyInv.m33 = 1.0f / Izz;
}

// Sets only the forward tensor, which SetAngularVelocity and GetEnergy read.
// SetInverseBodyInertiaTensor has to supply the matching inverse, or angular momentum and angular
// velocity will disagree.
void tRigidBody::SetBodyInertiaTensor(tMatrix3x3& I) {
    IBody = I;
}

void tRigidBody::SetInverseBodyInertiaTensor(tMatrix3x3& IInv) {
    IBodyInv = IInv;
}

void tRigidBody::SetOrientation(const tQuaternion& q) {
    SV[nCurrState].qOrientation = q;
    // The angular momentum stays as it was, so the angular velocity is derived anew for the turned
    // inertia.
    CalculateDerrivedQuantities(nCurrState);
}

void tRigidBody::Teleport(const tQuaternion& q) {
    for (int s = 0; s < 3; ++s) {
        SV[s].qOrientation = q;
        CalculateDerrivedQuantities(s);
    }
}

void tRigidBody::Teleport(const bVector3& position) {
    for (int s = 0; s < 3; ++s) {
        // No derived quantity depends on the position, so nothing needs recomputing.
        SV[s].v4Position = bVector4(position.x, position.y, position.z, 1.0f);
    }
}

void tRigidBody::SetVelocityVector(const bVector3& v) {
    tRigidBodyState& st = SV[nCurrState];
    st.v4Velocity = bVector4(v.x, v.y, v.z, 0.0f);
    // The momentum has to be set along with the velocity, because the next derivation computes
    // velocity from momentum and would discard a lone change.
    st.v4Momentum = bVector4(rMass * v.x, rMass * v.y, rMass * v.z, 0.0f);
    st.rSpeed = Length3(st.v4Velocity);
}

void tRigidBody::SetAngularVelocity(const bVector3& w) {
    tRigidBodyState& st = SV[nCurrState];
    st.v4AngularVelocity = bVector4(w.x, w.y, w.z, 0.0f);
    tMatrix3x3 worldInertia;
    // Uses the slot's rotation matrix, so the orientation must be set first. Turning the body
    // afterwards keeps this angular momentum and alters the angular velocity.
    RotateTensor(worldInertia, st.mOrientation, IBody);
    Mult(st.v4AngularMomentum, st.v4AngularVelocity, worldInertia);
    st.v4AngularMomentum.w = 0.0f;
    OrientationRate(st.qOrientationDot, st.qOrientation, st.v4AngularVelocity);
}

// An impulse through the centre of mass adds no spin, so refreshing the linear velocity and speed
// is enough.
void tRigidBody::AddWorldSpaceImpulseCM(const bVector3& J, int state) {
    tRigidBodyState& st = SV[state];
    st.v4Momentum.x += J.x;
    st.v4Momentum.y += J.y;
    st.v4Momentum.z += J.z;
    const bVector4& p = st.v4Momentum;
    st.v4Velocity = bVector4(p.x * rOneOverMass, p.y * rOneOverMass, p.z * rOneOverMass, p.w * rOneOverMass);
    st.rSpeed = Length3(st.v4Velocity);
}

void tRigidBody::AddWorldSpaceImpulse(const bVector3& point, const bVector3& J, int state) {
    tRigidBodyState& st = SV[state];
    st.v4Momentum.x += J.x;
    st.v4Momentum.y += J.y;
    st.v4Momentum.z += J.z;
    // The lever arm runs from the centre of mass to the world-space point. An arm of (1, 0, 0) and
    // an impulse of (0, 2, 0) add (0, 0, 2) to the angular momentum.
    bVector4 r(point.x - st.v4Position.x, point.y - st.v4Position.y, point.z - st.v4Position.z, 0.0f);
    bVector4 torque = Cross3(r, bVector4(J.x, J.y, J.z, 0.0f));
    st.v4AngularMomentum.x += torque.x;
    st.v4AngularMomentum.y += torque.y;
    st.v4AngularMomentum.z += torque.z;
    CalculateDerrivedQuantities(state);
}

void tRigidBody::GetVelocityOfPoint(bVector4& out, const bVector4& point) const {
    const tRigidBodyState& st = SV[nTrialState];
    bVector4 r(point.x - st.v4Position.x, point.y - st.v4Position.y, point.z - st.v4Position.z, 0.0f);
    // A point fixed to the body moves with the centre of mass plus the angular velocity crossed
    // with its arm.
    bVector4 spin = Cross3(st.v4AngularVelocity, r);
    out = bVector4(st.v4Velocity.x + spin.x, st.v4Velocity.y + spin.y, st.v4Velocity.z + spin.z, 0.0f);
}

float tRigidBody::GetEnergy(float g, int state) {
    const tRigidBodyState& st = SV[state];
    // R . I . transpose(R): the mirror of the tensor the derived quantities
    // use. Callers compare the result against thresholds tuned with this form.
    const tMatrix3x3& R = st.mOrientation;
    tMatrix3x3 Rt, tmp, M;
    Transpose(Rt, R);
    Mult(tmp, R, IBody);
    Mult(M, tmp, Rt);
    bVector4 wM;
    Mult(wM, st.v4AngularVelocity, M);
    float linear = 0.5f * rMass * st.rSpeed * st.rSpeed;
    float rotational = 0.5f * Dot3(wM, st.v4AngularVelocity);
    float potential = rMass * g * st.v4Position.z;
    return linear + rotational + potential;
}

void tRigidBody::TradePotentialEnergyForKinetic(float dh, float g) {
    float magnitude = std::fabs(dh);
    if (!(magnitude > kEndOfInterval)) {
        return;
    }
    tRigidBodyState& st = SV[nTrialState];
    float sign = dh >= 0.0f ? 1.0f : -1.0f;
    // From rest, falling h gives a speed of sqrt(2gh): dh = 0.5 with g = 9.8 takes 3.13 off the
    // vertical velocity. A negative dh adds speed instead; g must not be negative.
    st.v4Velocity.z -= sign * std::sqrt(2.0f * g * magnitude);
    st.v4Momentum.z = st.v4Velocity.z * rMass;
}

void tRigidBody::BuildWorldPartitioningInfo() {
    const bVector4& p = SV[nCurrState].v4Position;
    _v3Position = bVector3(p.x, p.y, 0.0f);
}

void tRigidBody::CalculateDerrivatives(int state) {
    // The force function fills in force and torque; without one they keep their last values.
    // Velocity, the rate of position, already comes from CalculateDerrivedQuantities, which must
    // have run on this slot.
    if (UserForceFunction) {
        UserForceFunction(*this, state);
    }
    tRigidBodyState& st = SV[state];
    OrientationRate(st.qOrientationDot, st.qOrientation, st.v4AngularVelocity);
}

void tRigidBody::CalculateDerrivedQuantities(int state) {
    tRigidBodyState& st = SV[state];
    const bVector4& p = st.v4Momentum;
    st.v4Velocity = bVector4(p.x * rOneOverMass, p.y * rOneOverMass, p.z * rOneOverMass, p.w * rOneOverMass);
    st.rSpeed = Length3(st.v4Velocity);
    // The order matters from here: the matrix needs a unit quaternion, the world inverse inertia
    // needs the matrix, and the angular velocity needs that inertia.
    Normalize(st.qOrientation);
    QuaternionToMatrix(st.mOrientation, st.qOrientation);
    RotateTensor(st.IWorldInv, st.mOrientation, IBodyInv);
    Mult(st.v4AngularVelocity, st.v4AngularMomentum, st.IWorldInv);
    st.v4AngularVelocity.w = 0.0f;
}

void tRigidBody::Integrate(float dt) {
    if (bNoIntegrate) {
        return;
    }
    float remaining = dt;
    bool first = true;
    // Angular momentum dotted with angular velocity is twice the rotational energy; the factor
    // drops out of the ratio.
    float E0 = Dot3(SV[nCurrState].v4AngularMomentum, SV[nCurrState].v4AngularVelocity);
    for (;;) {
        // With dt = 1/60 and a stored step of 1/180, the first sub-step takes 1/180 and doubles
        // the step to 1/90, which then covers the rest.
        float h = rTimeStepSize < remaining ? rTimeStepSize : remaining;
        ExplicitRK2Step(h);
        const tRigidBodyState& trial = SV[nTrialState];
        float E1 = Dot3(trial.v4AngularMomentum, trial.v4AngularVelocity);
        float ratio = E0 != 0.0f ? E1 / E0 : 0.0f;
        float growth = E1 - E0;
        if (ratio <= kEnergyRatioLimit || growth <= kEnergyGrowthLimit) {
            rTimeStepSize = 2.0f * rTimeStepSize;
            if (rTimeStepSize > kLargestTimeStep) {
                rTimeStepSize = kLargestTimeStep;
            }
        } else {
            rTimeStepSize = 0.5f * rTimeStepSize;
            if (rTimeStepSize >= kSmallestTimeStep) {
                // Retries from the same current state with the halved step; the slots haven't been
                // toggled and E0 still holds.
                continue;
            }
            // At the floor the trial just computed is accepted as it is. A failed step of 1/480
            // halves to 1/960, below 1/600, so the next one uses 1/600.
            rTimeStepSize = kSmallestTimeStep;
        }
        remaining -= h;
        if (first) {
            // The starting state waits in the spare slot while the sub-steps
            // use the other two.
            ToggleStatesExtra();
            first = false;
        }
        ToggleStates();
        if (!(remaining > kEndOfInterval)) {
            break;
        }
        E0 = Dot3(SV[nCurrState].v4AngularMomentum, SV[nCurrState].v4AngularVelocity);
    }
    // Mirrors the first pass's two toggles in reverse order, bringing the starting state back out
    // of the spare slot.
    ToggleStates();
    ToggleStatesExtra();
}
