// The moving-body base: slot attachment, slot toggling and the two explicit
// integrators, driven through a small oscillator body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/physics/PhysicsObject.h"

namespace {

// x' = v, v' = -k x in the x lanes of two vectors; the other lanes drift at
// fixed rates so that every lane of the step is seen.
struct alignas(16) OscillatorState {
    // The order of the members matters. The eight floats of x and v are the part that is stepped,
    // matching the default dimension of 8, and the derivative follows in the same lane order. The
    // energy lies outside both. With the alignment the struct takes 80 bytes, a multiple of 8, so
    // array elements and attached slots line up.
    bVector4 x;     // integrated
    bVector4 v;
    bVector4 xDot;  // derivative
    bVector4 vDot;
    float energy;   // derived
};

class tOscillator : public tDynamicPhysicsObject {
public:
    explicit tOscillator(eIntegratorType type = eit_ExplicitRK2, int dimension = 8)
        : tDynamicPhysicsObject(oidRigidBody, dimension, type) {
        // The slots live inside the object, so the state pointers refer to its own memory and the
        // object must stay where it is.
        AttachToIntegrator(static_cast<int>(sizeof(OscillatorState)), reinterpret_cast<unsigned long*>(slots));
        for (OscillatorState& st : slots) {
            st.x = st.v = st.xDot = st.vDot = bVector4(0, 0, 0, 0);
            st.energy = 0.0f;
        }
    }
    void Integrate(float dt) override {
        // Any type other than Euler takes the midpoint step.
        if (IntegratorType == eit_Euler)
            ExplicitEulerStep(dt);
        else
            ExplicitRK2Step(dt);
    }
    void BuildWorldPartitioningInfo() override {}
    // Reads the integrated part of slot s and writes just its derivative part. The call counter
    // lets a test tell a one-stage step from a two-stage one.
    void CalculateDerrivatives(int s) override {
        OscillatorState& st = slots[s];
        ++derivativeCalls;
        st.xDot = bVector4(st.v.x, 1.0f, 2.0f, 3.0f);
        st.vDot = bVector4(-k * st.x.x, -1.0f, 0.0f, 0.5f);
    }
    void CalculateDerrivedQuantities(int s) override {
        OscillatorState& st = slots[s];
        st.energy = 0.5f * (st.v.x * st.v.x + k * st.x.x * st.x.x);
    }

    OscillatorState slots[3];
    // With k = 1 and a start at x = 1, v = 0, the exact solution is x = cos t.
    float k = 1.0f;
    int derivativeCalls = 0;
};

}  // namespace

TEST(ObjectsBase, ConstructorDefaults) {
    tOscillator o;
    EXPECT_EQ(o.id, oidRigidBody);
    EXPECT_EQ(o.PrePhysicsFunction, nullptr);
    EXPECT_EQ(o.PostPhysicsFunction, nullptr);
    EXPECT_EQ(o.bStaticObject, 0);
    EXPECT_EQ(o._v3Position.x, 0.0f);
    EXPECT_EQ(o._v3Position.z, 0.0f);
    EXPECT_EQ(o.rRadiusOfInfluence, 1.0f);
    EXPECT_EQ(o.nWorldPartitionNumber, -1);
    EXPECT_EQ(o.nPrevWorldPartitionNumber, -1);
    EXPECT_EQ(o.bIsolated, 0);
    EXPECT_EQ(o.UserForceFunction, nullptr);
    EXPECT_EQ(o.nRestingContactFlag, 0u);
    EXPECT_EQ(o.IntegratorType, eit_ExplicitRK2);
    EXPECT_EQ(o.nStateVectorDimension, 8);
    EXPECT_EQ(oidNumID, 13);
    EXPECT_EQ(oidVirtualPuck, 12);
    EXPECT_EQ(eit_Verlet, 5);
}

TEST(ObjectsBase, AttachCutsSlotSizeToEightBytes) {
    struct Case {
        // The slot size is rounded down to a multiple of 8: 84 and 87 become 80, while 88 stays. A
        // caller whose struct size is not a multiple of 8 would get slots that do not match its
        // array.
        int slotBytes, stride;
    } cases[] = {{80, 80}, {84, 80}, {87, 80}, {88, 88}, {256, 256}};
    alignas(16) unsigned long buffer[128];
    for (const Case& c : cases) {
        tOscillator o;
        // Attaching again replaces the pointers set by the constructor and puts the indices back
        // to 0, 1, 2.
        o.AttachToIntegrator(c.slotBytes, buffer);
        auto* base = reinterpret_cast<char*>(buffer);
        EXPECT_EQ(reinterpret_cast<char*>(o.pState[0]), base);
        EXPECT_EQ(reinterpret_cast<char*>(o.pState[1]), base + c.stride);
        EXPECT_EQ(reinterpret_cast<char*>(o.pState[2]), base + 2 * c.stride);
        EXPECT_EQ(o.nCurrState, 0);
        EXPECT_EQ(o.nTrialState, 1);
        EXPECT_EQ(o.nExtraState, 2);
    }
}

TEST(ObjectsBase, ToggleRules) {
    tOscillator o;
    o.ToggleStates();
    EXPECT_EQ(o.nCurrState, 1);
    EXPECT_EQ(o.nTrialState, 0);
    o.ToggleStates();
    EXPECT_EQ(o.nCurrState, 0);
    EXPECT_EQ(o.nTrialState, 1);
    EXPECT_EQ(o.nExtraState, 2);
    // Toggle then toggle-extra rotates all three.
    o.ToggleStates();
    // ToggleStates has made the indices (1, 0, 2), and this call swaps current and extra to give
    // (2, 0, 1).
    o.ToggleStatesExtra();
    EXPECT_EQ(o.nCurrState, 2);
    EXPECT_EQ(o.nTrialState, 0);
    EXPECT_EQ(o.nExtraState, 1);
    o.ToggleStates();
    o.ToggleStatesExtra();
    o.ToggleStates();
    o.ToggleStatesExtra();
    // Three rotations bring the slots back: (0, 1, 2), (2, 0, 1), (1, 2, 0) and (0, 1, 2) again.
    EXPECT_EQ(o.nCurrState, 0);
    EXPECT_EQ(o.nTrialState, 1);
    EXPECT_EQ(o.nExtraState, 2);
}

TEST(ObjectsIntegrator, StepsByHand) {
    struct Case {
        const char* name;
        eIntegratorType type;
        float dt;
        // For the midpoint row the full step from the start is x = 1 - 0.05 x 0.1 = 0.995 and v =
        // 0 - 1 x 0.1 = -0.1.
        float x1, v1;  // x lanes of the trial slot
        int derivativeCalls;
    } cases[] = {
        // Euler: x1 = x0 + v0 dt, v1 = v0 - x0 dt.
        {"euler", eit_Euler, 0.1f, 1.0f, -0.1f, 1},
        // Midpoint: half step to (1, -0.05), slope there (-0.05, -1).
        {"midpoint", eit_ExplicitRK2, 0.1f, 0.995f, -0.1f, 2},
        {"euler dt 0", eit_Euler, 0.0f, 1.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tOscillator o(c.type);
        o.slots[0].x = bVector4(1, 10, 20, 30);
        o.slots[0].v = bVector4(0, 40, 50, 60);
        OscillatorState before = o.slots[0];
        o.Integrate(c.dt);
        // The result is left in the trial slot. A step does not toggle, so the caller decides
        // whether to accept it.
        const OscillatorState& t = o.slots[o.nTrialState];
        EXPECT_FLOAT_EQ(t.x.x, c.x1);
        EXPECT_FLOAT_EQ(t.v.x, c.v1);
        // The other lanes move at their fixed rates.
        EXPECT_FLOAT_EQ(t.x.y, 10.0f + 1.0f * c.dt);
        EXPECT_FLOAT_EQ(t.x.w, 30.0f + 3.0f * c.dt);
        EXPECT_FLOAT_EQ(t.v.y, 40.0f - 1.0f * c.dt);
        EXPECT_FLOAT_EQ(t.v.w, 60.0f + 0.5f * c.dt);
        // The energy must belong to the new state, so the derived quantities have to be worked out
        // for the trial slot after the step.
        EXPECT_FLOAT_EQ(t.energy, 0.5f * (c.v1 * c.v1 + c.x1 * c.x1));
        EXPECT_EQ(o.derivativeCalls, c.derivativeCalls);
        // The current slot's integrated part is untouched.
        EXPECT_EQ(std::memcmp(&before.x, &o.slots[0].x, 2 * sizeof(bVector4)), 0);
        EXPECT_EQ(o.nCurrState, 0);
        EXPECT_EQ(o.nTrialState, 1);
    }
}

TEST(ObjectsIntegrator, ZeroDimensionChangesNothing) {
    tOscillator o(eit_Euler, 0);
    o.slots[1].x = bVector4(7, 7, 7, 7);
    // The arguments are output, start, derivative and dt. Slot 0 and its derivative are zero, so
    // stepping even one component would turn a 7 into 0.
    o.IntegrationStep(o.pState[1], o.pState[0], o.Derivative(0), 1.0f);
    EXPECT_EQ(o.slots[1].x.x, 7.0f);
    EXPECT_EQ(o.slots[1].x.w, 7.0f);
}

TEST(ObjectsIntegrator, OutMayBeTheSlotWhoseDerivativeIsRead) {
    tOscillator o;
    o.slots[1].x = bVector4(1, 2, 3, 4);
    o.slots[1].v = bVector4(5, 6, 7, 8);
    o.slots[1].xDot = bVector4(1, 1, 1, 1);
    o.slots[1].vDot = bVector4(2, 2, 2, 2);
    o.IntegrationStep(o.pState[1], o.pState[1], o.Derivative(1), 0.5f);
    // 1 + 0.5 x 1 = 1.5, and in the last lane 8 + 0.5 x 2 = 9.
    EXPECT_EQ(o.slots[1].x.x, 1.5f);
    EXPECT_EQ(o.slots[1].v.w, 9.0f);
    EXPECT_EQ(o.slots[1].xDot.x, 1.0f);  // the derivative itself is not stepped
}

// The midpoint step is second order: halving dt cuts the error about four times.
TEST(ObjectsIntegrator, MidpointIsSecondOrder) {
    auto errorAfter = [](int steps) {
        tOscillator o;
        o.slots[0].x = bVector4(1, 0, 0, 0);
        float dt = 1.0f / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            o.Integrate(dt);
            // Makes the new state the start of the next step. Without it every step would begin
            // again from the same slot.
            o.ToggleStates();
        }
        // Read after the last toggle, so the newest state is in the current slot.
        return std::fabs(o.slots[o.nCurrState].x.x - std::cos(1.0f));
    };
    float coarse = errorAfter(10), fine = errorAfter(20);
    // A first-order method would give a ratio of about 2, which falls outside the band from 3 to
    // 5.
    EXPECT_GT(coarse / fine, 3.0f);
    EXPECT_LT(coarse / fine, 5.0f);
}
