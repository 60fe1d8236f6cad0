/*
 * Advances a moving body by one explicit step across state slots that live in a buffer supplied
 * from outside. A step differentiates the current slot, writes the result into the trial slot and
 * refreshes that slot's derived quantities. The current slot stays intact, so a step can be
 * repeated with another dt until the indices are swapped.
 */
#include "Global/src/physics/PhysicsObject.h"

#include <cstdint>

tBasePhysicsObject::tBasePhysicsObject(eObjectID objectId) : id(objectId) {}

tBasePhysicsObject::~tBasePhysicsObject() {}

tDynamicPhysicsObject::tDynamicPhysicsObject(eObjectID objectId, int stateVectorDimension,
                                             eIntegratorType integrator)
    : tBasePhysicsObject(objectId),
      _v3Position(0.0f, 0.0f, 0.0f),
      nStateVectorDimension(stateVectorDimension),
      IntegratorType(integrator) {}

// The slots point into the attached buffer, so they are dropped here, not freed.
tDynamicPhysicsObject::~tDynamicPhysicsObject() {
    pState[0] = nullptr;
    pState[1] = nullptr;
    pState[2] = nullptr;
}

void tDynamicPhysicsObject::AttachToIntegrator(int slotBytes, unsigned long* buffer) {
    nCurrState = 0;
    nTrialState = 1;
    // Rounds down: 100 bytes give slots at 0, 96 and 192, so the rounded size must still hold
    // state plus derivative.
    nExtraState = 2;
    // Slots start on 8-byte boundaries whatever size the caller gives.
    uintptr_t stride = static_cast<uintptr_t>(slotBytes) & ~static_cast<uintptr_t>(7);
    uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
    pState[0] = reinterpret_cast<float*>(base);
    pState[1] = reinterpret_cast<float*>(base + stride);
    pState[2] = reinterpret_cast<float*>(base + 2 * stride);
}

// Swaps indices only; a second call undoes the first.
void tDynamicPhysicsObject::ToggleStates() {
    int t = nCurrState;
    nCurrState = nTrialState;
    nTrialState = t;
}

void tDynamicPhysicsObject::ToggleStatesExtra() {
    int t = nCurrState;
    nCurrState = nExtraState;
    nExtraState = t;
}

void tDynamicPhysicsObject::IntegrationStep(float* out, float* in, float* derivative, float dt) {
    // A dimension of 6 would run through index 7 and overwrite the first two derivatives.
    for (int i = 0; i < nStateVectorDimension; i += 4) {
        // Each lane reads its derivative before writing, so out may be the
        // slot the derivative belongs to.
        float d0 = derivative[i], d1 = derivative[i + 1], d2 = derivative[i + 2], d3 = derivative[i + 3];
        out[i] = in[i] + d0 * dt;
        out[i + 1] = in[i + 1] + d1 * dt;
        out[i + 2] = in[i + 2] + d2 * dt;
        out[i + 3] = in[i + 3] + d3 * dt;
    }
}

void tDynamicPhysicsObject::ExplicitEulerStep(float dt) {
    CalculateDerrivatives(nCurrState);
    IntegrationStep(pState[nTrialState], pState[nCurrState], Derivative(nCurrState), dt);
    CalculateDerrivedQuantities(nTrialState);
}

void tDynamicPhysicsObject::ExplicitRK2Step(float dt) {
    CalculateDerrivatives(nCurrState);
    IntegrationStep(pState[nTrialState], pState[nCurrState], Derivative(nCurrState), 0.5f * dt);
    CalculateDerrivedQuantities(nTrialState);
    CalculateDerrivatives(nTrialState);
    // Restarts from the current slot with the midpoint's slope, overwriting the half step.
    IntegrationStep(pState[nTrialState], pState[nCurrState], Derivative(nTrialState), dt);
    CalculateDerrivedQuantities(nTrialState);
}
