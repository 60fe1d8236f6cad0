// The physics body of every person on the ice. It is driven by the person's
// logic and animation: the logic sets a planar velocity and a heading, the
// body slides at that velocity through each step, and its collision shape is
// a set of spheres riding on the joints of the current pose. Contacts push it
// by impulses and can knock pieces of equipment loose as free props.
#pragma once

#include "Global/src/animation/Animator.h"
#include "Global/src/phobject/BipedSpheres.h"
#include "Global/src/phobject/PhysicsDrawables.h"
#include "Global/src/physics/PhysicsObject.h"

class tPuck;
class tPlayer;
class tPhysicsPuck;
class tPhysicsProp;
class tCollisionContact;

struct tBipedSubStateA {
    bVector4 v4Position;  // w = 1
};
struct tBipedSubStateB {
    bVector4 v4Velocity;  // w = 0; the derivative of the position
};
struct tBipedState {
    tBipedSubStateA a;
    tBipedSubStateB b;
    float fSpeed;  // length of the velocity
};
// The integrator steps the first four floats (the position) from the next
// four (the velocity); a slot is 48 bytes.
static_assert(sizeof(tBipedState) == 48, "a biped slot is 48 bytes");

class tPhysicsBiped : public tDynamicPhysicsObject, public tDrawableBiped {
public:
    static constexpr float MAX_SPEED = 20.0f;
    static constexpr float MASS = 90.0f;
    static constexpr float GOAL_LINE_Y = 23.881f;
    static constexpr float NET_RADIUS_MAX = 0.5f;
    static constexpr float NET_RADIUS_MIN = 0.1f;
    static constexpr float NET_RADIUS_RATE = 0.8f;

    explicit tPhysicsBiped(eObjectType type);
    ~tPhysicsBiped() override;

    // tDynamicPhysicsObject.
    void Integrate(float dt) override;
    void BuildWorldPartitioningInfo() override;
    void CalculateDerrivatives(int state) override;
    void CalculateDerrivedQuantities(int state) override;

    virtual void SetOrientationT0(unsigned short a);
    virtual void SetOrientationT1(unsigned short a);
    virtual void SetVelocity(const bVector3& v);
    virtual bool TriggerContactEvent(const tPhysicsBiped* other, const tCollisionContact* c, float invMassSum,
                                     float restitution, float& impulse);
    virtual bool BipedPuckCallback(const tCollisionContact* c, float& impulse);

    unsigned short GetOrientationT1() const { return aAITheta; }

    void ConnectToPhysicsEngine();
    void DisconnectFromPhysicsEngine();
    void AddWorldSpaceImpulse(const bVector3& j, int slot);
    void AdjustPositionVector(const bVector4& d);
    void Teleport(const bVector3& p);
    void AttachProp(ePropType t);
    void DetachProp(ePropType t);

    void InitCollisionSpheres();
    void BuildCollisionSpheres(int numStick, bool withPuckJoint);
    void BuildCollisionSphere(int i);
    bVector4* GetWorldSpaceCollisionSpheresT0() { return v4WorldSpaceCollisionSphereBuffers[nT0WorldSpaceCollisionSphereBufferIndex]; }
    bVector4* GetWorldSpaceCollisionSpheresT1() { return v4WorldSpaceCollisionSphereBuffers[1 - nT0WorldSpaceCollisionSphereBufferIndex]; }

    static void PrePhysicsTask(tBasePhysicsObject* object, float dt);
    static void PostPhysicsTask(tBasePhysicsObject* object);
    // The hooks and the collision functions get the physics part.
    static tPhysicsBiped* FromBody(tBasePhysicsObject* body)
    {
        return static_cast<tPhysicsBiped*>(static_cast<tDynamicPhysicsObject*>(body));
    }

    tBipedState& Current() { return SV[nCurrState]; }
    tBipedState& Trial() { return SV[nTrialState]; }

    // How a carried puck's physics body is found; the game puck installs it
    // when it is made (the physics bodies know nothing of the game's rules).
    static tPhysicsPuck* (*CarriedPuckBody)(tPuck* puck);
    // The body of a player (the puck's carrier, a pass's target); every
    // player installs it when he is made.
    static tPhysicsBiped* (*PlayerBody)(const tPlayer* player);
    // True when `player` is this person.
    bool IsPlayer(const tPlayer* player) const
    {
        return player != nullptr && PlayerBody != nullptr && PlayerBody(player) == this;
    }

    unsigned char bCanCollideWithPuck = 1;
    unsigned char bCanCollideWithBipeds = 1;
    unsigned char bCanCollideWithBoards = 1;
    unsigned char bCanCollideWithNet = 1;
    unsigned char bCanCollideWithProps = 1;
    unsigned char bLockVelocity = 0;
    unsigned char bCanPushPucksThroughNetOpening = 0;
    unsigned char bDetectBipedStickCollisions = 0;
    unsigned char bDetectPuckStickCollisions = 1;
    tPuck* pMyPuck = nullptr;
    tBipedState SV[2];
    int nNumBodyCollisionSpheres = NUM_PLAYER_BODY_SPHERES;
    int nNumStickCollisionSpheres = NUM_PLAYER_STICK_SPHERES;
    tHeirarchicalSphere* CollisionSphereList = nullptr;
    int nCollisionEngineUniqueID = -1;
    float rOneOverMass = 1.0f / MASS;
    unsigned char bUseInterpolatedTheta = 0;
    unsigned short aPrevTheta = 0;
    unsigned char bCanCollideWithPuckJointSphere = 0;
    float fPuckJointRadius = 0.0f;
    unsigned char bIsConnectedToPhysicsEngine = 0;
    unsigned char bDetachProp[ebp_NumProps] = {};
    float rBipedNetCollisionRadius = NET_RADIUS_MAX;
    bVector4* v4ObjectSpaceCollisionSphereBuffers[2] = {nullptr, nullptr};
    bVector4* v4WorldSpaceCollisionSphereBuffers[2] = {nullptr, nullptr};
    bVector4 v4CollisionSphereVelocities[MAX_BIPED_COLLISION_SPHERES];
    unsigned char m_bSpheresOrientationAndPositionDirty = 1;
    int nT0WorldSpaceCollisionSphereBufferIndex = 0;
};
