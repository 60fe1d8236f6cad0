// The puck as a rigid body: a flat cylinder that slides with linear drag on
// the ice, falls when airborne, spins down slowly and is steered onto its
// carrier's stick while carried. It also notices when it has come to rest
// inside a net.
#pragma once

#include "Global/src/physics/AABBTree.h"
#include "Global/src/physics/CollisionTests.h"
#include "Global/src/physics/RigidBody.h"
#include "Global/src/gRender/DrawablePuck.h"

class tPhysicsNet;
class tPhysicsBiped;

extern float rMaxPuckSpeed;
extern float tkPuckFriction;
extern float rPuckGravity;
extern float g_fAngularVelocityDampeningCoefficient;
extern float g_fMaxAngularSpeed;
extern int gAllowGoals;

// The carrier's side of carrying, answered by the biped body: its puck
// joint at the interpolation fraction t of the physics interval (joint
// rotation as a world matrix without translation, joint centre in world
// space, and the carrier's world translation). Until bipeds are registered
// a carried puck keeps its pose and only has its motion cleared.
struct tPuckCarrierQueries {
    bool (*PuckJoint)(const tPlayer* carrier, float t, bMatrix4x4& rotation, bVector3& centre,
                      bVector3& carrierTranslation) = nullptr;
};

class tPhysicsPuck : public tRigidBody, public tDrawablePuck {
public:
    // The collision functions get the physics part.
    static tPhysicsPuck* FromBody(tBasePhysicsObject* body)
    {
        return static_cast<tPhysicsPuck*>(static_cast<tRigidBody*>(static_cast<tDynamicPhysicsObject*>(body)));
    }
    tPhysicsPuck();
    ~tPhysicsPuck() override;

    static void PrePhysicsTask(tBasePhysicsObject* object, float dt);
    static void PostPhysicsTask(tBasePhysicsObject* object);
    static void PuckForceFunction(tDynamicPhysicsObject& object, int state);
    // A carried puck feels nothing: its carrier moves it.
    static void PuckForceFunction2(tDynamicPhysicsObject& object, int state);

    // x and y of the current slot, in a static the next call overwrites.
    bVector2& GetPositionVector2();
    bVector2& GetVelocityVector2();
    // Trial slot; the rim or face that reaches lowest stays on the ice.
    void AdjustPositionVector(const bVector4& d);
    void RebuildWorldMatrix(int state);
    void SetScale(float scale);
    void ClampSpeed();
    void ClampAngularVelocity();
    void DrivePhysicsFromAnimation(float dt);
    void TestIfInNet();

    tRigidBodyState& Current() { return SV[nCurrState]; }
    tRigidBodyState& Trial() { return SV[nTrialState]; }

    unsigned char bSetRollingOrFlatMode = 0;
    unsigned char bSendPuckOverGlassEvent = 0;
    unsigned char bCanCollideWithBoards = 1;
    unsigned char bCanCollideWithIce = 1;
    unsigned char bCanCollideWithSkates = 1;
    unsigned char bBeingSqueezed = 0;
    unsigned char bIceFriction = 1;
    unsigned char bGoalPending = 0;
    tPhysicsNet* m_pPuckPushedThroughNet = nullptr;
    unsigned char bIsPuckHungUpOnNet = 0;
    tPhysicsBiped* pSqueezer = nullptr;
    tCylinder cylinder;
    tPhysicsNet* pMyNet = nullptr;
    tAABB aabb;
    tAABB aabb2;
    unsigned char bAllowPuckPointSeeking = 0;
    unsigned char bStuckOnTopOfNet = 0;
    // The position at the start of the frame, before the step moved it.
    bVector3 m_v3PrevPosition;

    static tPuckCarrierQueries CarrierQueries;
};
