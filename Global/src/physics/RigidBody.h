// The moving body with mass, inertia and orientation (puck, nets, loose
// equipment, the tutorial arrow). Linear and angular momentum are integrated
// with the midpoint step under an adaptive sub-step that halves whenever a
// sub-step makes the rotational energy grow.
#pragma once

#include "Global/src/physics/PhysicsObject.h"
#include "Global/src/physics/Pmath.h"

// One state slot: the 16 integrated floats, their derivative in the next 16,
// then the derived quantities.
struct alignas(16) tRigidBodyState {
    // integrated
    bVector4 v4Position;         // centre of mass, w = 1
    bVector4 v4Momentum;
    bVector4 v4AngularMomentum;  // world frame
    tQuaternion qOrientation;
    // derivative
    bVector4 v4Velocity;
    bVector4 v4Force;            // written by the force function
    bVector4 v4Torque;           // written by the force function
    tQuaternion qOrientationDot;
    // derived
    tMatrix3x3 IWorldInv;
    tMatrix3x3 mOrientation;
    bVector4 v4AngularVelocity;  // w = 0
    float rSpeed;
};
static_assert(sizeof(tRigidBodyState) == 256, "a rigid-body slot is 256 bytes");

class tRigidBody : public tDynamicPhysicsObject {
public:
    tRigidBody();
    ~tRigidBody() override;

    void Integrate(float dt) override;
    // The position on the ice plane (z = 0).
    void BuildWorldPartitioningInfo() override;
    void CalculateDerrivatives(int state) override;
    void CalculateDerrivedQuantities(int state) override;
    // All three slots get the position; nothing else changes.
    virtual void Teleport(const bVector3& position);

    // Every slot at the origin, at rest, unrotated.
    void ResetSV();
    void SetMass(float m);
    void SetBodyInertiaTensor(float Ixx, float Iyy, float Izz);
    void SetBodyInertiaTensor(tMatrix3x3& I);
    void SetInverseBodyInertiaTensor(tMatrix3x3& IInv);
    // The current slot only.
    void SetOrientation(const tQuaternion& q);
    // All three slots.
    void Teleport(const tQuaternion& q);
    // The current slot only.
    void SetVelocityVector(const bVector3& v);
    void SetAngularVelocity(const bVector3& w);
    void AddWorldSpaceImpulseCM(const bVector3& J, int state);
    void AddWorldSpaceImpulse(const bVector3& point, const bVector3& J, int state);
    // From the trial slot, the state being examined for contacts.
    void GetVelocityOfPoint(bVector4& out, const bVector4& point) const;
    float GetEnergy(float g, int state);
    // Turns a drop of dh into vertical speed in the trial slot.
    void TradePotentialEnergyForKinetic(float dh, float g);

    tRigidBodyState& State(int s) { return SV[s]; }
    const tRigidBodyState& State(int s) const { return SV[s]; }

    unsigned char bNoIntegrate = 0;
    tRigidBodyState SV[3];
    float rTimeStepSize;  // persists between calls and frames
    float rMass = 1.0f;
    float rOneOverMass = 1.0f;
    tMatrix3x3 IBody;
    tMatrix3x3 IBodyInv;
};
