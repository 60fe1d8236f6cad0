// Point masses without orientation: the single particle (the look-ahead
// puck is one) and the batch of massless points the visual effects fling.
#pragma once

#include "Global/src/physics/PhysicsObject.h"

// Integrated part 8 floats (a), its derivative the next 8 (b).
struct alignas(16) tParticleState {
    struct {
        bVector4 v4Position;
        bVector4 v4Momentum;
    } a;
    struct {
        bVector4 v4Velocity;
        bVector4 v4Force;
    } b;
    float rSpeed;
};
static_assert(sizeof(tParticleState) == 80, "a particle slot is 80 bytes");

class tParticle : public tDynamicPhysicsObject {
public:
    tParticle();
    ~tParticle() override;

    // The midpoint step; bNoIntegrate is left to the owner.
    void Integrate(float dt) override;
    void BuildWorldPartitioningInfo() override;
    void CalculateDerrivatives(int state) override;
    void CalculateDerrivedQuantities(int state) override;

    // The current slot; all four words of v are copied.
    void SetVelocityVector(const bVector3& v);
    void AddWorldSpaceImpulse(const bVector3& J, int state);
    // Works on the current slot and leaves momentum alone, unlike the rigid
    // body's.
    void TradePotentialEnergyForKinetic(float dh, float g);

    tParticleState& State(int s) { return SV[s]; }

    tParticleState SV[3];
    unsigned char bNoIntegrate = 0;
    float rMass = 1.0f;
    float rOneOverMass = 1.0f;
};

// N points, each a position (w = spin angle) and a velocity (w = spin rate);
// a slot is the N positions followed by the N velocities.
class tPhSimpleParticleSystem : public tDynamicPhysicsObject {
public:
    explicit tPhSimpleParticleSystem(unsigned numParticles);
    ~tPhSimpleParticleSystem() override;

    void Integrate(float dt) override;
    void BuildWorldPartitioningInfo() override;
    void CalculateDerrivatives(int state) override;
    void CalculateDerrivedQuantities(int state) override;

    bVector4* Positions(int s) { return reinterpret_cast<bVector4*>(pState[s]); }
    bVector4* Velocities(int s) { return reinterpret_cast<bVector4*>(pState[s]) + uNumParticles; }

    bVector4* SV[2] = {nullptr, nullptr};
    float rDeltaTime = 0.0f;
    float rFriction = 0.0f;
    float rAngularFriction = 0.0f;
    float rGravity = 0.0f;
    unsigned uNumParticles;
};
