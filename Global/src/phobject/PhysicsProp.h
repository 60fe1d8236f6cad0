// A loose piece of equipment as a free rigid body: so far the net's water
// bottle, which stands on the roof until the puck knocks it flying, then
// tumbles under gravity and drag and settles.
#pragma once

#include "Global/src/physics/RigidBody.h"
#include "Global/src/phobject/PhysicsDrawables.h"

class tPhysicsProp : public tDrawableProp, public tRigidBody {
public:
    // A free prop with no person.
    tPhysicsProp(const tMatrix3x3& orientation, const bVector4& position, ePropType type);
    ~tPhysicsProp() override;

    static void ForceFunction(tDynamicPhysicsObject& body, int slot);
    static void PrePhysicsTask(tBasePhysicsObject* object, float dt);
    static void PostPhysicsTask(tBasePhysicsObject* object);
    // The hooks and the collision functions get the rigid-body part.
    static tPhysicsProp* FromBody(tBasePhysicsObject* body) { return static_cast<tPhysicsProp*>(static_cast<tRigidBody*>(body)); }

    void InitCollisionSpheres();
    void BuildCollisionSpheres(unsigned first, unsigned last);
    void BuildCollisionSpheresT1(unsigned first, unsigned last);
    void RebuildWorldMatrix(int slot);
    void AdjustPositionVector(const bVector4& d);
    void SetInertiaTensor(ePropType type);

    tRigidBodyState& Current() { return SV[nCurrState]; }
    tRigidBodyState& Trial() { return SV[nTrialState]; }

    bVector3 v3ScaleComponents;
    float fExtraScale = 1.0f;
    bVector4* pv4ObjectSpaceCollisionSpheres = nullptr;
    bVector4* pv4WorldSpaceCollisionSpheresT0 = nullptr;
    bVector4* pv4WorldSpaceCollisionSpheresT1 = nullptr;
    float* prCollisionSphereRadii = nullptr;
    unsigned uNumCollisionSpheres = 0;
    int nJointID = -1;
    unsigned char bSleepingFlag = 0;

    static const float rRadii[ebp_NumProps];
    static const float rMasses[ebp_NumProps];
    static const float tkPropLinearDrag[ebp_NumProps];
    static const float tkPropAngularDrag[ebp_NumProps];
    static const float tkPropGravity[ebp_NumProps];
    static const float tkRestEnergy[ebp_NumProps];
    static bVector4 v4CentreOfMassOffset[ebp_NumProps];
    static bVector4 v4LaunchVelocity[ebp_NumProps];
    static bVector3 v3LaunchAngularVelocity[ebp_NumProps];
};
