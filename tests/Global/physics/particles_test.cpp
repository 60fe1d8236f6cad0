// The single particle and the simple particle system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/physics/Particle.h"

namespace {

// Sets the state slots of tParticle and tPhSimpleParticleSystem directly, runs one operation and
// compares the slots afterwards. Integrate starts from the slot at nCurrState and leaves its
// result at nTrialState, so results are read from the trial slot, and ToggleStates is called only
// where a second step must start from the first one's result. Gravity and CountingForce are hooked
// in through UserForceFunction. The call counter is shared by the whole program run, so it is
// zeroed just before it is used.
void Gravity(tDynamicPhysicsObject& object, int state) {
    tParticle& p = static_cast<tParticle&>(object);
    p.SV[state].b.v4Force = bVector4(0, 0, -9.8f * p.rMass, 0);
}

int gSystemForceCalls = 0;
void CountingForce(tDynamicPhysicsObject&, int) { ++gSystemForceCalls; }

}  // namespace

TEST(Particles, ConstructorDefaults) {
    tParticle p;
    EXPECT_EQ(p.id, oidParticle);
    EXPECT_EQ(p.IntegratorType, eit_ExplicitRK2);
    EXPECT_EQ(p.nStateVectorDimension, 8);
    EXPECT_EQ(p.rMass, 1.0f);
    EXPECT_EQ(p.bNoIntegrate, 0);
    // Slots are 80 bytes apart, so pState[2] must lie 160 bytes past SV[0]; a change to the size
    // of tParticleState shows up here.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(reinterpret_cast<char*>(p.pState[s]), reinterpret_cast<char*>(&p.SV[0]) + 80 * s);
    EXPECT_EQ(p.Derivative(1), &p.SV[1].b.v4Velocity.x);
    EXPECT_EQ(p.SV[p.nCurrState].rSpeed, 0.0f);
}

TEST(Particles, VelocityAndImpulse) {
    tParticle p;
    // Mass and inverse mass are separate fields written by hand, so they must be kept reciprocal:
    // momentum uses the 2, the impulse below uses the 0.5.
    p.rMass = 2.0f;
    p.rOneOverMass = 0.5f;
    p.SetVelocityVector(bVector3(3, 0, 4));
    tParticleState& c = p.SV[p.nCurrState];
    EXPECT_EQ(c.a.v4Momentum.x, 6.0f);
    EXPECT_EQ(c.a.v4Momentum.z, 8.0f);
    EXPECT_EQ(c.rSpeed, 5.0f);
    // Only the trial slot changes: 4 * 0.5 adds 2 in y, and its speed is 2 because the (3, 0, 4)
    // went to the current slot alone.
    p.AddWorldSpaceImpulse(bVector3(0, 4, 0), p.nTrialState);
    tParticleState& t = p.SV[p.nTrialState];
    EXPECT_EQ(t.b.v4Velocity.y, 2.0f);
    EXPECT_EQ(t.rSpeed, 2.0f);
    EXPECT_EQ(c.b.v4Velocity.y, 0.0f);
}

TEST(Particles, MidpointFallIsExact) {
    tParticle p;
    p.UserForceFunction = Gravity;
    p.SetVelocityVector(bVector3(1, 2, 0));
    tParticleState before = p.SV[p.nCurrState];
    // With mass 1 the velocity halfway through is -9.8 * 0.25 = -2.45, and 0.5 s at that rate
    // gives z = -1.225, the exact fall. A plain Euler step would leave z at 0.
    p.Integrate(0.5f);
    const tParticleState& t = p.SV[p.nTrialState];
    EXPECT_FLOAT_EQ(t.a.v4Position.x, 0.5f);
    EXPECT_FLOAT_EQ(t.a.v4Position.y, 1.0f);
    EXPECT_FLOAT_EQ(t.a.v4Position.z, -0.5f * 9.8f * 0.25f);
    EXPECT_FLOAT_EQ(t.b.v4Velocity.z, -4.9f);
    const tParticleState& after = p.SV[p.nCurrState];
    // The force is left out of these comparisons, because Gravity writes it into whichever slot is
    // being evaluated.
    EXPECT_EQ(std::memcmp(&before.a, &after.a, sizeof(before.a)), 0);
    EXPECT_EQ(std::memcmp(&before.b.v4Velocity, &after.b.v4Velocity, sizeof(bVector4)), 0);
    EXPECT_EQ(before.rSpeed, after.rSpeed);
}

TEST(Particles, TradingPotentialEnergyTouchesOnlyCurrentVelocity) {
    struct Case {
        float dh, dv;
    } cases[] = {
        {0.2f, -std::sqrt(2.0f * 9.8f * 0.2f)},  // about -1.98 m/s
        {-0.2f, std::sqrt(2.0f * 9.8f * 0.2f)},
        {1e-5f, 0.0f},
        {-1e-5f, 0.0f},
        {0.0f, 0.0f},
    };
    // By the formula, a height change of 1e-5 would still give sqrt(1.96e-4) = 0.014 m/s, yet 0 is
    // expected: changes that small are ignored.
    for (const auto& c : cases) {
        tParticle p;
        p.SetVelocityVector(bVector3(0, 0, 1));
        p.TradePotentialEnergyForKinetic(c.dh, 9.8f);
        const tParticleState& s = p.SV[p.nCurrState];
        EXPECT_FLOAT_EQ(s.b.v4Velocity.z, 1.0f + c.dv) << c.dh;
        EXPECT_EQ(s.a.v4Momentum.z, 1.0f) << c.dh;
    }
    tParticle p;
    p.TradePotentialEnergyForKinetic(0.2f, 9.8f);
    EXPECT_NEAR(p.SV[p.nCurrState].b.v4Velocity.z, -1.98f, 0.001f);
}

TEST(Particles, PartitioningPositionLiesOnTheIce) {
    tParticle p;
    p.SV[p.nCurrState].a.v4Position = bVector4(1, 2, 3, 0);
    p.BuildWorldPartitioningInfo();
    EXPECT_EQ(p._v3Position.x, 1.0f);
    EXPECT_EQ(p._v3Position.y, 2.0f);
    EXPECT_EQ(p._v3Position.z, 0.0f);
}

TEST(ParticleSystem, LayoutOfTheSlots) {
    tPhSimpleParticleSystem s(5);
    EXPECT_EQ(s.id, oidSimpleParticleSystem);
    EXPECT_EQ(s.IntegratorType, eit_Euler);
    EXPECT_EQ(s.nStateVectorDimension, 20);
    EXPECT_EQ(s.uNumParticles, 5u);
    // A slot holds 5 position vectors and then 5 velocity vectors, so the next slot starts 10
    // vectors on. The dimension of 20 is 5 vectors of 4 floats.
    EXPECT_EQ(s.SV[1], s.SV[0] + 10);
    EXPECT_EQ(s.pState[0], &s.SV[0]->x);
    EXPECT_EQ(s.pState[1], &s.SV[1]->x);
    EXPECT_EQ(s.Velocities(0), s.SV[0] + 5);
}

// A particle at rest under gravity: the first step only changes its
// velocity, the next one moves it.
TEST(ParticleSystem, GravityActsOneStepLate) {
    tPhSimpleParticleSystem s(2);
    s.rGravity = -9.8f;
    s.Positions(s.nCurrState)[1] = bVector4(1, 2, 3, 0);
    s.Integrate(0.1f);
    EXPECT_FLOAT_EQ(s.rDeltaTime, 0.1f);
    EXPECT_EQ(s.Positions(s.nTrialState)[1].z, 3.0f);
    EXPECT_FLOAT_EQ(s.Velocities(s.nTrialState)[1].z, -0.98f);
    // Without the toggle the second step would start from rest again and repeat the first result.
    s.ToggleStates();
    s.Integrate(0.1f);
    EXPECT_FLOAT_EQ(s.Positions(s.nTrialState)[1].z, 3.0f - 0.098f);
    EXPECT_FLOAT_EQ(s.Positions(s.nTrialState)[1].x, 1.0f);
    EXPECT_FLOAT_EQ(s.Velocities(s.nTrialState)[1].z, -1.96f);
}

TEST(ParticleSystem, FrictionAndSpin) {
    tPhSimpleParticleSystem s(1);
    s.rFriction = -2.0f;
    s.rAngularFriction = -1.0f;
    s.rGravity = -10.0f;
    s.Positions(s.nCurrState)[0] = bVector4(0, 0, 0, 0.5f);
    s.Velocities(s.nCurrState)[0] = bVector4(10, -5, 4, 8);
    // The coefficients are negative because they are multiplied by the velocity and added.
    // Positions move by the old velocity: x gains 0.1 * 10 = 1, although the new x velocity is 8.
    s.Integrate(0.1f);
    const bVector4& v = s.Velocities(s.nTrialState)[0];
    EXPECT_FLOAT_EQ(v.x, 10.0f + 0.1f * -2.0f * 10.0f);
    EXPECT_FLOAT_EQ(v.y, -5.0f + 0.1f * -2.0f * -5.0f);
    EXPECT_FLOAT_EQ(v.z, 4.0f + 0.1f * (-10.0f + -2.0f * 4.0f));
    EXPECT_FLOAT_EQ(v.w, 8.0f + 0.1f * -1.0f * 8.0f);
    const bVector4& p = s.Positions(s.nTrialState)[0];
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.w, 0.5f + 0.8f);  // the spin angle moves with its rate
}

TEST(ParticleSystem, ForceFunctionReplacesTheBuiltInLaw) {
    tPhSimpleParticleSystem s(1);
    s.rGravity = -9.8f;
    s.UserForceFunction = CountingForce;
    gSystemForceCalls = 0;
    s.Velocities(s.nTrialState)[0] = bVector4(0, 0, 0, 0);
    s.Integrate(0.1f);
    EXPECT_EQ(gSystemForceCalls, 1);
    // The built-in law would have given -0.98 here.
    EXPECT_EQ(s.Velocities(s.nTrialState)[0].z, 0.0f);
}
