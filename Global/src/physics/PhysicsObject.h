// The bases of every body the physics engine knows. A moving body keeps three
// state slots (current at rT0, trial at rT1, and a spare) and advances by
// writing its trial slot and swapping slot indices; no state is ever copied
// to accept a step.
#pragma once

#include "bWare/inc/bVector.h"

// Body kind; also the row and column of the collision pair tables.
enum eObjectID {
    oidBiped = 0,
    oidBoards = 1,
    oidComplexParticleSystem = 2,
    oidIceSurface = 3,
    oidNet = 4,
    oidParticle = 5,
    oidProp = 6,
    oidPuck = 7,
    oidRigidBody = 8,
    oidArrow = 9,
    oidSimpleParticleSystem = 10,
    oidVerletParticleSystem = 11,
    oidVirtualPuck = 12,
    oidNumID = 13,
};

// Only the Euler and midpoint steps exist; the field records the concrete
// class's choice.
enum eIntegratorType {
    eit_None = 0,
    eit_Euler = 1,
    eit_ExplicitRK2 = 2,
    eit_ExplicitRK4 = 3,
    eit_Trapezoidal = 4,
    eit_Verlet = 5,
};

class tBasePhysicsObject;
class tDynamicPhysicsObject;

typedef void (*tPrePhysicsFunction)(tBasePhysicsObject* object, float frameTime);
typedef void (*tPostPhysicsFunction)(tBasePhysicsObject* object);
// Writes the force (and torque) of the given state slot.
typedef void (*tUserForceFunction)(tDynamicPhysicsObject& object, int state);

class tBasePhysicsObject {
public:
    explicit tBasePhysicsObject(eObjectID objectId);
    virtual ~tBasePhysicsObject();
    tBasePhysicsObject(const tBasePhysicsObject&) = delete;
    tBasePhysicsObject& operator=(const tBasePhysicsObject&) = delete;

    tPrePhysicsFunction PrePhysicsFunction = nullptr;
    tPostPhysicsFunction PostPhysicsFunction = nullptr;
    unsigned char bStaticObject = 0;  // set by tPhysicsEngine::AddObject
    eObjectID id;
};

class tDynamicPhysicsObject : public tBasePhysicsObject {
public:
    tDynamicPhysicsObject(eObjectID objectId, int stateVectorDimension, eIntegratorType integrator);
    ~tDynamicPhysicsObject() override;

    // Leaves the current slot as the state at the start of dt and writes the
    // state at its end into the trial slot.
    virtual void Integrate(float dt) = 0;
    // Refreshes _v3Position (and may change rRadiusOfInfluence) for grouping.
    virtual void BuildWorldPartitioningInfo() = 0;
    virtual void CalculateDerrivatives(int state) = 0;
    virtual void CalculateDerrivedQuantities(int state) = 0;

    // Slot s starts at buffer + s x slotBytes (cut down to a multiple of 8).
    void AttachToIntegrator(int slotBytes, unsigned long* buffer);
    void ToggleStates();
    void ToggleStatesExtra();
    void ExplicitEulerStep(float dt);
    void ExplicitRK2Step(float dt);
    // out[i] = in[i] + derivative[i] x dt over the integrated part, four
    // floats at a time. out may be the slot whose derivative is read.
    void IntegrationStep(float* out, float* in, float* derivative, float dt);

    // The derivative of a slot follows its integrated part.
    float* Derivative(int state) { return pState[state] + nStateVectorDimension; }

    bVector3 _v3Position;
    float rRadiusOfInfluence = 1.0f;
    int nWorldPartitionNumber = -1;
    int nPrevWorldPartitionNumber = -1;
    unsigned char bIsolated = 0;  // set by tPhysicsEngine::AddObject
    int nCurrState = -1;
    int nTrialState = -1;
    int nExtraState = -1;
    float* pState[3] = {nullptr, nullptr, nullptr};
    int nStateVectorDimension;  // a multiple of 4
    tUserForceFunction UserForceFunction = nullptr;
    eIntegratorType IntegratorType;
    unsigned nRestingContactFlag = 0;  // cleared before each collision response
};
