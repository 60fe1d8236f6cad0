// Rigid bodies: construction, the adaptive midpoint integration, impulses
// and the velocity and energy operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Global/src/physics/RigidBody.h"
#include "Global/src/physics/ps2math.h"

namespace {

// Drives tRigidBody through construction, stepping, impulses, teleports and energy operations, and
// compares its three state slots with values worked out by hand. ConstantForce is installed as
// UserForceFunction and writes the shared gForce and gTorque into the slot being evaluated. It
// also counts its calls: a midpoint sub-step evaluates twice, so the count tells how many
// sub-steps were tried. SetUp clears this shared state, so a test sets its force after that and
// before it integrates. Integrate leaves its result in the trial slot, and the loops over frames
// call ToggleStates to make it current.
int gForceCalls = 0;
bVector4 gForce(0, 0, 0, 0);
bVector4 gTorque(0, 0, 0, 0);

void ConstantForce(tDynamicPhysicsObject& object, int state) {
    ++gForceCalls;
    tRigidBodyState& st = static_cast<tRigidBody&>(object).SV[state];
    st.v4Force = gForce;
    st.v4Torque = gTorque;
}

class RigidBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        gForceCalls = 0;
        gForce = bVector4(0, 0, 0, 0);
        gTorque = bVector4(0, 0, 0, 0);
    }
};

// Reads the first 32 floats of the slot as one array: 16 integrated values and the 16 of the
// derivative behind them. This holds only while those members stay contiguous. The angular
// velocity lies further on and is tested separately.
bool AllFinite(const tRigidBodyState& st) {
    const float* f = &st.v4Position.x;
    for (int i = 0; i < 32; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return std::isfinite(st.v4AngularVelocity.x) && std::isfinite(st.v4AngularVelocity.y) &&
           std::isfinite(st.v4AngularVelocity.z);
}

float Dot3(const bVector4& a, const bVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

TEST_F(RigidBodyTest, ConstructorDefaults) {
    tRigidBody b;
    EXPECT_EQ(b.id, oidRigidBody);
    EXPECT_EQ(b.nStateVectorDimension, 16);
    EXPECT_EQ(b.IntegratorType, eit_ExplicitRK2);
    EXPECT_FLOAT_EQ(b.rTimeStepSize, 1.0f / 180.0f);
    EXPECT_EQ(b.rMass, 1.0f);
    EXPECT_EQ(b.rOneOverMass, 1.0f);
    EXPECT_EQ(b.bNoIntegrate, 0);
    EXPECT_EQ(b.IBody.m22, 1.0f);
    EXPECT_EQ(b.IBodyInv.m12, 0.0f);
    // All three slots must start out valid, since toggling lets each of them change its role.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(b.pState[s], reinterpret_cast<float*>(&b.SV[s]));
        EXPECT_EQ(b.SV[s].v4Position.w, 1.0f);
        EXPECT_EQ(b.SV[s].qOrientation.q0, 1.0f);
        EXPECT_EQ(b.SV[s].mOrientation.m11, 1.0f);
        EXPECT_EQ(b.SV[s].IWorldInv.m33, 1.0f);
        EXPECT_EQ(b.SV[s].rSpeed, 0.0f);
    }
    // The derivative begins 16 floats into the slot.
    EXPECT_EQ(b.Derivative(0), &b.SV[0].v4Velocity.x);
}

TEST_F(RigidBodyTest, ZeroAngularMomentumGrowsTheStepToItsCap) {
    tRigidBody b;
    b.SetVelocityVector(bVector3(1, 0, 0));
    for (int frame = 0; frame < 6; ++frame) {
        b.Integrate(1.0f / 60.0f);
        b.ToggleStates();
    }
    // The first frame already doubles the step from 1/180 to 1/45; the later frames bring it to
    // the cap of 1/30, where it stays.
    EXPECT_FLOAT_EQ(b.rTimeStepSize, 1.0f / 30.0f);
    // Six frames at 1 m/s cover 6/60 = 0.1 whatever the step size, so a grown step must not run
    // past the end of its frame.
    EXPECT_NEAR(b.SV[b.nCurrState].v4Position.x, 0.1f, 1e-5f);
}

TEST_F(RigidBodyTest, SixtiethTakesTwoSubStepsFromTheStart) {
    tRigidBody b;
    b.UserForceFunction = ConstantForce;
    b.Integrate(1.0f / 60.0f);
    // Two midpoint sub-steps (1/180 s, 1/90 s), two force calls each.
    EXPECT_EQ(gForceCalls, 4);
    // Each accepted sub-step doubles the size, 1/180 to 1/90 to 1/45, and 1/180 + 1/90 = 3/180
    // fills the frame exactly.
    EXPECT_FLOAT_EQ(b.rTimeStepSize, 1.0f / 45.0f);
}

TEST_F(RigidBodyTest, GrowingSpinHalvesTheStepDownToItsFloor) {
    tRigidBody b;
    b.UserForceFunction = ConstantForce;
    b.SetAngularVelocity(bVector3(0, 0, 1));
    gTorque = bVector4(0, 0, 100, 0);
    // On a momentum of 1 the torque adds 0.56 in 1/180 s and still 0.28 in 1/360 s, too much
    // change for the step control both times. After the kept 1/360 s, 5/360 s remain, which is
    // 8.33 steps of 1/600 and so takes nine.
    b.Integrate(1.0f / 60.0f);
    // 1/180 rejected, 1/360 rejected but kept once the step fell below the
    // 1/600 floor, then nine sub-steps of at most 1/600 s.
    EXPECT_EQ(gForceCalls, 2 * (1 + 1 + 9));
    EXPECT_FLOAT_EQ(b.rTimeStepSize, 1.0f / 600.0f);
    // A constant torque is integrated exactly whatever the sub-steps.
    EXPECT_NEAR(b.SV[b.nTrialState].v4AngularMomentum.z, 1.0f + 100.0f / 60.0f, 1e-4f);
}

TEST_F(RigidBodyTest, IntegrateLeavesTheCurrentSlotBitIdentical) {
    tRigidBody b;
    b.UserForceFunction = ConstantForce;
    gForce = bVector4(0, 0, -9.8f, 0);
    gTorque = bVector4(0.3f, -0.2f, 0.5f, 0);
    // Unequal moments, an oblique spin and a torque on all axes make every part of the state
    // change during the step, so an unwanted write to the current slot cannot go unnoticed by
    // leaving equal values.
    b.SetBodyInertiaTensor(0.5f, 1.0f, 2.0f);
    b.Teleport(bVector3(1, 2, 3));
    b.SetVelocityVector(bVector3(3, -1, 2));
    b.SetAngularVelocity(bVector3(2, 5, -1));
    tRigidBodyState before;
    // A copy of the raw bytes, because the checks below compare bit patterns and not just float
    // values.
    std::memcpy(&before, &b.SV[b.nCurrState], sizeof(before));
    int current = b.nCurrState;
    b.Integrate(1.0f / 15.0f);
    EXPECT_EQ(b.nCurrState, current);
    // The integrated part and the derived quantities; the derivative block
    // is where the step evaluates its slopes.
    const tRigidBodyState& after = b.SV[b.nCurrState];
    // These 64 bytes are the position, both momenta and the orientation quaternion.
    EXPECT_EQ(std::memcmp(&before.v4Position, &after.v4Position, 64), 0);
    // The sizes stand for the inverse world tensor, the rotation matrix, the angular velocity and
    // the speed, in their order in the slot.
    EXPECT_EQ(std::memcmp(&before.IWorldInv, &after.IWorldInv, 48 + 48 + 16 + 4), 0);
    EXPECT_EQ(before.v4Velocity.x, after.v4Velocity.x);
    EXPECT_NE(b.SV[b.nTrialState].v4Position.x, before.v4Position.x);
    // The three indices must stay a permutation of the slots; if two were equal, one role would
    // overwrite another.
    EXPECT_NE(b.nTrialState, b.nCurrState);
    EXPECT_NE(b.nExtraState, b.nCurrState);
    EXPECT_NE(b.nExtraState, b.nTrialState);
}

TEST_F(RigidBodyTest, NoIntegrateDoesNothing) {
    tRigidBody b;
    b.UserForceFunction = ConstantForce;
    b.bNoIntegrate = 1;
    b.SetVelocityVector(bVector3(1, 1, 1));
    b.Integrate(1.0f / 60.0f);
    EXPECT_EQ(gForceCalls, 0);
    // A step would have put 1/60 here, from the velocity of 1 in the current slot.
    EXPECT_EQ(b.SV[b.nTrialState].v4Position.x, 0.0f);
}

TEST_F(RigidBodyTest, FreeFallIsExactUnderTheMidpointStep) {
    tRigidBody b;
    b.UserForceFunction = ConstantForce;
    b.SetMass(2.0f);
    gForce = bVector4(0, 0, -2.0f * 9.8f, 0);
    b.SetVelocityVector(bVector3(1, 0, 0));
    // The force of -19.6 on mass 2 accelerates by -9.8. Halfway the velocity is -0.49, and 0.1 s
    // at that rate gives the exact fall of -0.049.
    b.Integrate(0.1f);
    const tRigidBodyState& t = b.SV[b.nTrialState];
    EXPECT_NEAR(t.v4Position.z, -0.5f * 9.8f * 0.01f, 1e-6f);
    EXPECT_NEAR(t.v4Position.x, 0.1f, 1e-6f);
    EXPECT_NEAR(t.v4Velocity.z, -0.98f, 1e-5f);
    EXPECT_NEAR(t.v4Momentum.z, -1.96f, 1e-5f);
    // Positions carry 1 in w, and the step must not add anything to it.
    EXPECT_EQ(t.v4Position.w, 1.0f);
}

// A spin about +z turns the body counter-clockwise seen from above: the body's
// x axis (row 0 of the orientation) goes to (cos wt, sin wt, 0).
TEST_F(RigidBodyTest, SpinTurnsTheOrientationTheRightWay) {
    tRigidBody b;
    float w = 2.0f;
    b.SetAngularVelocity(bVector3(0, 0, w));
    float t = 0.0f;
    // Thirty frames make 0.5 s, so the body turns by 2 * 0.5 = 1 radian: m11 ends near 0.540 and
    // m12 near 0.841.
    for (int frame = 0; frame < 30; ++frame) {
        b.Integrate(1.0f / 60.0f);
        b.ToggleStates();
        t += 1.0f / 60.0f;
    }
    // Taken only after the loop, because each toggle changes which slot nCurrState names.
    const tMatrix3x3& R = b.SV[b.nCurrState].mOrientation;
    EXPECT_NEAR(R.m11, std::cos(w * t), 1e-3f);
    EXPECT_NEAR(R.m12, std::sin(w * t), 1e-3f);
    EXPECT_NEAR(R.m33, 1.0f, 1e-5f);
    EXPECT_NEAR(b.SV[b.nCurrState].v4AngularVelocity.z, w, 1e-5f);
}

TEST_F(RigidBodyTest, TeleportLeavesMotionAndOrientationAlone) {
    tRigidBody b;
    tQuaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    b.Teleport(q);
    b.SetVelocityVector(bVector3(1, 2, 3));
    b.SetAngularVelocity(bVector3(4, 5, 6));
    // The motion setters wrote to the current slot only, so the slots differ and each is compared
    // with its own copy.
    tRigidBodyState before[3];
    std::memcpy(before, b.SV, sizeof(before));
    b.Teleport(bVector3(7, 8, 9));
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(b.SV[s].v4Position.x, 7.0f);
        EXPECT_EQ(b.SV[s].v4Position.z, 9.0f);
        EXPECT_EQ(b.SV[s].v4Position.w, 1.0f);
        EXPECT_EQ(std::memcmp(&b.SV[s].v4Momentum, &before[s].v4Momentum, sizeof(bVector4) * 3 + sizeof(tQuaternion)), 0);
        // The velocity starts 64 bytes into the slot, so this covers everything from there up to
        // byte 224: the derivative and both matrices.
        EXPECT_EQ(std::memcmp(&b.SV[s].v4Velocity, &before[s].v4Velocity, 224 - 64), 0);
        EXPECT_EQ(b.SV[s].qOrientation.q1, 0.5f);
    }
}

TEST_F(RigidBodyTest, OrientationSettersReachTheirSlots) {
    tRigidBody b;
    // A half turn about z: it reverses the x axis, hence m11 = -1. SetOrientation changes the
    // current slot only, while Teleport below writes all three.
    tQuaternion half(0, 0, 0, 1);
    b.SetOrientation(half);
    EXPECT_EQ(b.SV[b.nCurrState].mOrientation.m11, -1.0f);
    EXPECT_EQ(b.SV[b.nTrialState].mOrientation.m11, 1.0f);
    b.Teleport(tQuaternion(2, 0, 0, 0));  // normalised on the way in
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(b.SV[s].qOrientation.q0, 1.0f);
        EXPECT_EQ(b.SV[s].mOrientation.m11, 1.0f);
    }
}

TEST_F(RigidBodyTest, AngularVelocityRoundTripsThroughTheTensor) {
    tRigidBody b;
    b.SetBodyInertiaTensor(1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(b.IBodyInv.m22, 0.5f);
    tQuaternion q(0.3f, -0.2f, 0.9f, 0.4f);
    // The squares add up to 0.09 + 0.04 + 0.81 + 0.16 = 1.10, so the raw values are not a rotation
    // yet.
    Normalize(q);
    b.Teleport(q);
    // The tensor and the orientation have to be set first. The spin is turned into momentum
    // through both, and changing either afterwards would leave a momentum that no longer matches
    // this spin.
    b.SetAngularVelocity(bVector3(0.7f, -1.1f, 0.4f));
    tRigidBodyState& st = b.SV[b.nCurrState];
    bVector4 L = st.v4AngularMomentum;
    EXPECT_EQ(L.w, 0.0f);
    // The derived quantities recover the angular velocity from the momentum.
    b.CalculateDerrivedQuantities(b.nCurrState);
    EXPECT_NEAR(st.v4AngularVelocity.x, 0.7f, 1e-5f);
    EXPECT_NEAR(st.v4AngularVelocity.y, -1.1f, 1e-5f);
    EXPECT_NEAR(st.v4AngularVelocity.z, 0.4f, 1e-5f);
    // The body-frame angular momentum is the body-frame spin times IBody.
    bVector4 wBody, LBody;
    tMatrix3x3 Rt;
    // Vectors are multiplied as rows, and the rows of the orientation are the body's axes in the
    // world. The matrix therefore leads from body to world, and its transpose leads back.
    Transpose(Rt, st.mOrientation);
    Mult(wBody, st.v4AngularVelocity, Rt);
    Mult(LBody, L, Rt);
    EXPECT_NEAR(LBody.x, 1.0f * wBody.x, 1e-5f);
    EXPECT_NEAR(LBody.y, 2.0f * wBody.y, 1e-5f);
    EXPECT_NEAR(LBody.z, 3.0f * wBody.z, 1e-5f);
    // The orientation rate follows the spin.
    tQuaternion expect;
    // The second factor is the spin (0.7, -1.1, 0.4) halved and negated, with a scalar part of 0.
    // Sign and factor order belong together: changing just one of them gives another rate.
    Mult(expect, st.qOrientation, tQuaternion(0, -0.35f, 0.55f, -0.2f));
    EXPECT_NEAR(st.qOrientationDot.q0, expect.q0, 1e-6f);
    EXPECT_NEAR(st.qOrientationDot.q3, expect.q3, 1e-6f);
}

TEST_F(RigidBodyTest, Impulses) {
    tRigidBody b;
    b.SetMass(2.0f);
    // Teleport places all three slots, so the trial slot used further down has its centre of mass
    // at (1, 1, 0) as well.
    b.Teleport(bVector3(1, 1, 0));
    b.AddWorldSpaceImpulseCM(bVector3(4, 0, 0), b.nCurrState);
    EXPECT_EQ(b.SV[b.nCurrState].v4Velocity.x, 2.0f);
    EXPECT_EQ(b.SV[b.nCurrState].rSpeed, 2.0f);
    EXPECT_EQ(b.SV[b.nTrialState].v4Velocity.x, 0.0f);
    // Off the centre of mass: (point - position) x J = (1, 0, 0) x (0, 2, 0).
    b.AddWorldSpaceImpulse(bVector3(2, 1, 0), bVector3(0, 2, 0), b.nTrialState);
    // The full impulse goes into the linear momentum even off centre: 2 gives a velocity of 2 / 2
    // = 1. The spin equals the angular momentum because the tensor is still the identity.
    const tRigidBodyState& t = b.SV[b.nTrialState];
    EXPECT_EQ(t.v4Momentum.y, 2.0f);
    EXPECT_EQ(t.v4Velocity.y, 1.0f);
    EXPECT_EQ(t.v4AngularMomentum.z, 2.0f);
    EXPECT_EQ(t.v4AngularVelocity.z, 2.0f);
    EXPECT_EQ(t.v4AngularMomentum.x, 0.0f);
}

TEST_F(RigidBodyTest, VelocityOfAPointComesFromTheTrialSlot) {
    tRigidBody b;
    b.SetVelocityVector(bVector3(9, 9, 9));  // current slot: must not be read
    tRigidBodyState& t = b.SV[b.nTrialState];
    t.v4Position = bVector4(1, 0, 0, 1);
    t.v4Velocity = bVector4(1, 0, 0, 0);
    t.v4AngularVelocity = bVector4(0, 0, 2, 0);
    bVector4 out;
    // The arm is (1, 1, 0) - (1, 0, 0) = (0, 1, 0). The spin adds -2 to the x velocity of 1, and w
    // ends at 0, not at the 1 of the two positions.
    b.GetVelocityOfPoint(out, bVector4(1, 1, 0, 1));
    // (0, 0, 2) x (0, 1, 0) = (-2, 0, 0).
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(out.w, 0.0f);
}

// The energy's rotational term uses R I transpose(R), the mirror of the
// tensor the integration uses: for a rotation that is not its own mirror the
// two differ, and the energy keeps the former.
TEST_F(RigidBodyTest, EnergyUsesTheMirroredTensor) {
    tRigidBody b;
    b.SetMass(2.0f);
    b.SetBodyInertiaTensor(1.0f, 2.0f, 3.0f);
    // Rows (0, 0, 1), (1, 0, 0), (0, 1, 0): x goes to z, y to x, z to y.
    b.Teleport(tQuaternion(0.5f, 0.5f, 0.5f, 0.5f));
    b.SetAngularVelocity(bVector3(1, 0, 0));
    int s = b.nCurrState;
    const tRigidBodyState& st = b.SV[s];
    // World x is the body's y axis (row 1), whose moment is 2, so the true energy is 1/2 * 2 * 1 =
    // 1. The mirrored product reads row 0 instead, (0, 0, 1), and picks the moment 3, which gives
    // 1.5.
    EXPECT_NEAR(0.5f * Dot3(st.v4AngularMomentum, st.v4AngularVelocity), 1.0f, 1e-5f);
    EXPECT_NEAR(b.GetEnergy(0.0f, s), 1.5f, 1e-5f);

    b.SetVelocityVector(bVector3(3, 0, 4));
    // Moving the body keeps its spin, so the rotational 1.5 stays. The sum is 25 + 1.5 + 9.8 =
    // 36.3.
    b.Teleport(bVector3(0, 0, 0.5f));
    // 1/2 m v^2 + rotation + m g z.
    EXPECT_NEAR(b.GetEnergy(9.8f, s), 0.5f * 2.0f * 25.0f + 1.5f + 2.0f * 9.8f * 0.5f, 1e-4f);
}

TEST_F(RigidBodyTest, TradingPotentialEnergy) {
    struct Case {
        float dh, vz;
    } cases[] = {
        {0.0f, 1.0f}, {1e-5f, 1.0f}, {-1e-5f, 1.0f},
        {0.2f, 1.0f - std::sqrt(2.0f * 9.8f * 0.2f)},
        {-0.2f, 1.0f + std::sqrt(2.0f * 9.8f * 0.2f)},
    };
    for (const auto& c : cases) {
        tRigidBody b;
        b.SetMass(3.0f);
        tRigidBodyState& t = b.SV[b.nTrialState];
        // Velocity and momentum are set by hand and must agree: 1 * 3 = 3. Unlike the particle,
        // the body trades energy in the trial slot and updates both values; for 0.2 they become
        // about -0.98 and -2.94.
        t.v4Velocity.z = 1.0f;
        t.v4Momentum.z = 3.0f;
        b.TradePotentialEnergyForKinetic(c.dh, 9.8f);
        EXPECT_FLOAT_EQ(t.v4Velocity.z, c.vz) << c.dh;
        EXPECT_FLOAT_EQ(t.v4Momentum.z, 3.0f * c.vz) << c.dh;
        EXPECT_EQ(b.SV[b.nCurrState].v4Velocity.z, 0.0f);
    }
}

TEST_F(RigidBodyTest, PartitioningPositionLiesOnTheIce) {
    tRigidBody b;
    b.Teleport(bVector3(3, -4, 2));
    b.BuildWorldPartitioningInfo();
    // The height of 2 is dropped; x and y pass through unchanged.
    EXPECT_EQ(b._v3Position.x, 3.0f);
    EXPECT_EQ(b._v3Position.y, -4.0f);
    EXPECT_EQ(b._v3Position.z, 0.0f);
}

// A tumbling asymmetric body: the same inputs give the same bits, and
// nothing leaves the step as NaN.
TEST_F(RigidBodyTest, TumblingIsRepeatableAndFinite) {
    // Each call builds a new body, so the two runs share nothing but gForce and gTorque, which
    // stay the same between them.
    auto run = [](tRigidBodyState& out, float& step) {
        tRigidBody b;
        b.UserForceFunction = ConstantForce;
        b.SetMass(0.17f);
        b.SetBodyInertiaTensor(0.0002f, 0.0002f, 0.0004f);
        b.SetAngularVelocity(bVector3(40, 3, 60));
        b.SetVelocityVector(bVector3(20, 5, 1));
        for (int frame = 0; frame < 600; ++frame) {
            // Every seventh frame is four times as long, so the adaptive step keeps meeting
            // different frame lengths.
            b.Integrate(frame % 7 == 0 ? 1.0f / 15.0f : 1.0f / 60.0f);
            b.ToggleStates();
        }
        std::memcpy(&out, &b.SV[b.nCurrState], sizeof(out));
        step = b.rTimeStepSize;
    };
    gTorque = bVector4(0.0001f, 0, 0, 0);
    tRigidBodyState a, c;
    float stepA = 0, stepC = 0;
    run(a, stepA);
    run(c, stepC);
    // Everything up to the speed; the slot's tail padding carries nothing.
    EXPECT_EQ(std::memcmp(&a, &c, offsetof(tRigidBodyState, rSpeed) + sizeof(float)), 0);
    // The step size carries over from one frame to the next, so it is part of the result that has
    // to repeat.
    EXPECT_EQ(stepA, stepC);
    EXPECT_TRUE(AllFinite(a));
    const tQuaternion& q = a.qOrientation;
    // Integration errors would change the length of the quaternion over 600 frames; it must still
    // be a unit rotation at the end.
    EXPECT_NEAR(q.q0 * q.q0 + q.q1 * q.q1 + q.q2 * q.q2 + q.q3 * q.q3, 1.0f, 1e-5f);
}
