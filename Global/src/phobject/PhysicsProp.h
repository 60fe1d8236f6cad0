// A loose piece of equipment as a free rigid body: a glove, stick or helmet
// knocked off a person, launched from the joint that held it, or the net's
// water bottle, which stands on the roof until the puck knocks it flying.
// Either tumbles under gravity and drag and settles; a loose helmet also
// grows slowly while it lies on the ice, so that it stays easy to see.
#pragma once

#include "Global/src/physics/RigidBody.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/physics/AABBTree.h"

class tPhysicsBiped;

class tPhysicsProp : public tDrawableProp, public tRigidBody {
public:
    static constexpr unsigned MAX_COLLISION_SPHERES = 3;

    // Knocks the piece off the person, from the joint that holds it in his
    // latest pose.
    tPhysicsProp(tPhysicsBiped* person, ePropType type);
    // The same from the pieces of the person the launch reads: his drawable
    // (pose, kind), his world matrix and his current velocity.
    tPhysicsProp(tDrawableBiped* person, const bMatrix4x4& personWorld, const bVector4& personVelocity,
                 ePropType type);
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
    // The box each sphere shows the netting's box tree. The box cache keys
    // its records by box address, so a sphere keeps the same box for the
    // prop's whole life.
    tAABB aSphereBoxes[MAX_COLLISION_SPHERES]{};

    static const int JointID[ebp_NumProps];

    static const float rRadii[ebp_NumProps];
    static const float rMasses[ebp_NumProps];
    static const float tkPropLinearDrag[ebp_NumProps];
    static const float tkPropAngularDrag[ebp_NumProps];
    static const float tkPropGravity[ebp_NumProps];
    static const float tkRestEnergy[ebp_NumProps];
    static bVector4 v4CentreOfMassOffset[ebp_NumProps];
    static bVector4 v4LaunchVelocity[ebp_NumProps];
    static bVector3 v3LaunchAngularVelocity[ebp_NumProps];

private:
    // Common to every constructor once the body is placed and moving.
    void Launch();
};
