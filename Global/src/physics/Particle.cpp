/*
 * Moves point masses through the integrator of their base class, which works on numbered state
 * slots. tParticle integrates position and momentum, and derives velocity and speed from momentum
 * through rOneOverMass. tPhSimpleParticleSystem has no masses: it integrates positions and writes
 * its new velocities directly into the trial slot. In both, a UserForceFunction can supply the
 * derivatives.
 */
#include "Global/src/physics/Particle.h"

#include <cmath>

#include "bWare/inc/bMemory.h"

namespace {

inline float Length3(const bVector4& a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

constexpr float kSmallestDrop = 1e-5f;

}  // namespace

tParticle::tParticle() : tDynamicPhysicsObject(oidParticle, 8, eit_ExplicitRK2) {
    AttachToIntegrator(static_cast<int>(sizeof(tParticleState)), reinterpret_cast<unsigned long*>(SV));
    // Every slot starts defined, so that a step never reads leftovers.
    for (int s = 0; s < 3; ++s) {
        SV[s].a.v4Position = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        SV[s].a.v4Momentum = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        SV[s].b.v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        SV[s].b.v4Force = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        SV[s].rSpeed = 0.0f;
    }
    SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    rMass = 1.0f;
    rOneOverMass = 1.0f;
    bNoIntegrate = 0;
    CalculateDerrivedQuantities(nCurrState);
}

tParticle::~tParticle() {}

void tParticle::Integrate(float dt) {
    ExplicitRK2Step(dt);
}

// With z set to 0, the height of the particle plays no part in its grouping position.
void tParticle::BuildWorldPartitioningInfo() {
    const bVector4& p = SV[nCurrState].a.v4Position;
    _v3Position = bVector3(p.x, p.y, 0.0f);
}

// Without a force function the slot's v4Force keeps its value, which is zero from the constructor
// unless something else wrote it.
void tParticle::CalculateDerrivatives(int state) {
    if (UserForceFunction) {
        UserForceFunction(*this, state);
    }
}

void tParticle::CalculateDerrivedQuantities(int state) {
    tParticleState& st = SV[state];
    const bVector4& p = st.a.v4Momentum;
    // Uses the stored inverse, so rMass and rOneOverMass must be changed together: a mass of 2
    // needs 0.5.
    st.b.v4Velocity = bVector4(p.x * rOneOverMass, p.y * rOneOverMass, p.z * rOneOverMass, p.w * rOneOverMass);
    st.rSpeed = Length3(st.b.v4Velocity);
}

// Goes the opposite way to CalculateDerrivedQuantities, from velocity to momentum, so that the
// next derivation gives the same velocity back.
void tParticle::SetVelocityVector(const bVector3& v) {
    tParticleState& st = SV[nCurrState];
    // The fourth word of a bVector3 is not carried by its copies, so it
    // cannot be trusted to hold anything: the w lane gets 0.
    st.b.v4Velocity = bVector4(v.x, v.y, v.z, 0.0f);
    const bVector4& u = st.b.v4Velocity;
    st.a.v4Momentum = bVector4(u.x * rMass, u.y * rMass, u.z * rMass, u.w * rMass);
    st.rSpeed = Length3(u);
}

void tParticle::AddWorldSpaceImpulse(const bVector3& J, int state) {
    tParticleState& st = SV[state];
    st.a.v4Momentum.x += J.x;
    st.a.v4Momentum.y += J.y;
    st.a.v4Momentum.z += J.z;
    // Velocity and speed must follow the changed momentum at once: an impulse of 4 along x on a
    // mass of 2 adds 2 to v.x.
    CalculateDerrivedQuantities(state);
}

void tParticle::TradePotentialEnergyForKinetic(float dh, float g) {
    float magnitude = std::fabs(dh);
    // The negated test also turns away a NaN drop.
    if (!(magnitude > kSmallestDrop)) {
        return;
    }
    float sign = dh >= 0.0f ? 1.0f : -1.0f;
    // A positive dh makes the particle fall faster: dh = 0.2 with g = 10 takes sqrt(4) = 2 from z,
    // and -0.2 adds 2. The next CalculateDerrivedQuantities on this slot replaces the change, as
    // momentum does not hold it.
    SV[nCurrState].b.v4Velocity.z -= sign * std::sqrt(2.0f * g * magnitude);
}

tPhSimpleParticleSystem::tPhSimpleParticleSystem(unsigned numParticles)
    : tDynamicPhysicsObject(oidSimpleParticleSystem, static_cast<int>(4 * numParticles), eit_Euler),
      uNumParticles(numParticles) {
    // One block holds two slots of N positions and N velocities. For N = 3 that is 12 vectors,
    // with slot 1 starting at vector 6, 96 bytes in.
    unsigned vectors = 4 * numParticles;
    int bytes = static_cast<int>((vectors ? vectors : 1) * sizeof(bVector4));
    bVector4* block = static_cast<bVector4*>(bMalloc(bytes, 0x10));
    for (unsigned i = 0; i < vectors; ++i) {
        block[i] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    SV[0] = block;
    SV[1] = block + 2 * numParticles;
    // Only the current and trial slots exist; the spare index points past
    // the block and is never used.
    AttachToIntegrator(static_cast<int>(numParticles * 32), reinterpret_cast<unsigned long*>(block));
}

tPhSimpleParticleSystem::~tPhSimpleParticleSystem() {
    // SV[1] points into the same block and must not be freed by itself.
    bFree(SV[0]);
    SV[0] = nullptr;
    SV[1] = nullptr;
}

void tPhSimpleParticleSystem::Integrate(float dt) {
    // CalculateDerrivatives receives no time step and reads it from here, so it must be set before
    // the step runs.
    rDeltaTime = dt;
    ExplicitEulerStep(dt);
}

void tPhSimpleParticleSystem::BuildWorldPartitioningInfo() {}

void tPhSimpleParticleSystem::CalculateDerrivatives(int state) {
    if (UserForceFunction) {
        // A user function replaces the built-in friction and gravity completely; the trial
        // velocities are then not written here.
        UserForceFunction(*this, state);
        return;
    }
    // The new velocities go straight into the trial slot; the positions
    // still move with the old ones, which is the Euler step.
    const bVector4* from = Velocities(nCurrState);
    bVector4* to = Velocities(nTrialState);
    float dt = rDeltaTime;
    for (unsigned i = 0; i < uNumParticles; ++i) {
        const bVector4& v = from[i];
        // The coefficients are added, so negative ones slow: with dt = 0.01 and rFriction = -2, a
        // v.x of 5 becomes 4.9.
        to[i] = bVector4(v.x + dt * rFriction * v.x, v.y + dt * rFriction * v.y,
                         v.z + dt * (rGravity + rFriction * v.z), v.w + dt * rAngularFriction * v.w);
    }
}

// Nothing to derive: velocity is stored directly, without a momentum.
void tPhSimpleParticleSystem::CalculateDerrivedQuantities(int) {}
