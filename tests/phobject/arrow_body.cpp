/*
 * Tests tArrow both as a body in the physics engine and as a marker that is drawn or handed on to
 * its player's indicator. SetUp starts the engine and replaces the arrow's query hooks with small
 * lambdas that record into static members. The tests then run physics frames, or call Draw and
 * PostPhysicsTask directly, and read back the body's state and the records.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/phobject/PhysicsArrow.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMath.h"

namespace {

class ArrowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        // The records are static and keep their values from one test to the next, so each has to
        // be reset here.
        cleared = 0;
        clearedBits = 0;
        drawn = 0;
        // No unsigned short converts to -1, so this value means that the angle hook has not been
        // called.
        angle = -1;
        onScreen = false;
        tArrow::Queries.ClearPlayerDrawBits = [](tPlayer*, unsigned bits) {
            ++cleared;
            clearedBits = bits;
        };
        tArrow::Queries.SetPlayerArrowAngle = [](tPlayer*, unsigned short a) { angle = a; };
        // With the player at the origin, the angle to the arrow depends on the arrow's position
        // alone.
        tArrow::Queries.GetPlayerPosition = [](const tPlayer*, bVector3& p) {
            p = bVector3(0.0f, 0.0f, 0.0f);
            return true;
        };
        tArrow::Queries.IsInViewClipVolume = [](const bVector3&) { return onScreen; };
        tArrow::Queries.DrawArrowModel = [](const bMatrix4x4&) { ++drawn; };
    }
    void TearDown() override
    {
        // Puts the default hooks back so that no later test calls lambdas that write to this
        // fixture.
        tArrow::Queries = tArrowQueries();
        tPhysicsEngine::Shutdown();
    }
    // Frames of the physics task at 60 Hz.
    static void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    }

    // Static because the lambdas capture nothing and so cannot reach members of a test object.
    static inline int cleared;
    static inline unsigned clearedBits;
    static inline int drawn;
    static inline int angle;
    static inline bool onScreen;
    // Never dereferenced: the arrow only hands it to the queries.
    tPlayer* const player = reinterpret_cast<tPlayer*>(0x1000);
};

TEST_F(ArrowTest, ConstructedAsARegisteredUnitBodyAtItsPosition)
{
    tArrow arrow(bVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(arrow.id, oidArrow);
    EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 1);
    EXPECT_EQ(arrow.rMass, 1.0f);
    EXPECT_EQ(arrow.UserForceFunction, &tArrow::ArrowForceFunction);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(arrow.SV[s].v4Position.x, 1.0f);
        EXPECT_EQ(arrow.SV[s].v4Position.z, 3.0f);
    }
    EXPECT_FALSE(arrow.bBounce);
    EXPECT_FALSE(arrow.bIsActive);
    EXPECT_EQ(arrow.pPlayer, nullptr);
}

TEST_F(ArrowTest, LeavesTheEngineWhenDeleted)
{
    {
        // The inner block ends the arrow's life, so its destructor has run before the second count
        // is read.
        tArrow arrow(bVector3(0.0f, 0.0f, 2.0f));
        EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 1);
    }
    EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 0);
}

TEST_F(ArrowTest, FloatsWithoutBounceAndFallsAtItsOwnGravityWithIt)
{
    tArrow still(bVector3(-5.0f, 0.0f, 2.0f));
    tArrow bouncing(bVector3(5.0f, 0.0f, 2.0f));
    bouncing.bBounce = 1;
    // 30 frames at 1/60 s make the half second of t below, in which the bouncing arrow drops 0.5 *
    // g * 0.25, an eighth of its gravity.
    Run(30);
    const float t = 0.5f;
    EXPECT_NEAR(still.Current().v4Position.z, 2.0f, 1e-6f);
    EXPECT_NEAR(bouncing.Current().v4Position.z, 2.0f - 0.5f * tArrow::ARROW_GRAVITY * t * t, 2e-3f);
    EXPECT_NEAR(bouncing.Current().v4Velocity.z, -tArrow::ARROW_GRAVITY * t, 2e-3f);
    EXPECT_EQ(bouncing.Current().v4Velocity.x, 0.0f);
}

TEST_F(ArrowTest, PostPhysicsBuildsTheDrawnTransform)
{
    tArrow arrow(bVector3(1.0f, 2.0f, 3.0f));
    arrow.aZRotation = 0x4000;  // a quarter turn
    tArrow::PostPhysicsTask(&arrow);
    const bMatrix4x4& m = arrow.WorldMatrix;
    // A row vector along x turns onto y.
    EXPECT_NEAR(m.m11, 0.0f, 1e-4f);
    EXPECT_NEAR(m.m12, 1.0f, 1e-4f);
    EXPECT_NEAR(m.m21, -1.0f, 1e-4f);
    EXPECT_NEAR(m.m33, 1.0f, 1e-4f);
    EXPECT_EQ(m.m41, 1.0f);
    EXPECT_EQ(m.m42, 2.0f);
    EXPECT_EQ(m.m43, 3.0f);

    // x first, then y: (0, 0, 1) about x by a quarter turn goes to (0, -1, 0),
    // which a y turn leaves alone.
    arrow.aZRotation = 0;
    arrow.aXRotation = 0x4000;
    // An eighth of a turn about y shows the order. Were y applied first, (0, 0, 1) would gain an x
    // part of about 0.71 in size, which the x turn keeps, and m31 would not be 0.
    arrow.aYRotation = 0x2000;
    tArrow::PostPhysicsTask(&arrow);
    EXPECT_NEAR(arrow.WorldMatrix.m31, 0.0f, 1e-4f);
    EXPECT_NEAR(arrow.WorldMatrix.m32, -1.0f, 1e-4f);
    EXPECT_NEAR(arrow.WorldMatrix.m33, 0.0f, 1e-4f);
}

TEST_F(ArrowTest, InactiveArrowIsNotDrawnAndKeepsClearingTheIndicator)
{
    tArrow arrow(bVector3(0.0f, 10.0f, 2.0f));
    arrow.pPlayer = player;
    onScreen = true;
    arrow.Draw();
    EXPECT_EQ(drawn, 0);
    // One clear for each inactive frame makes 3; the two frames after activation must leave the
    // count there.
    Run(3);
    EXPECT_EQ(cleared, 3);
    EXPECT_EQ(clearedBits, tArrow::INDICATOR_DRAW_BITS);
    arrow.bIsActive = 1;
    Run(2);
    EXPECT_EQ(cleared, 3);
}

TEST_F(ArrowTest, OnScreenItDrawsOffScreenItTurnsThePlayersIndicator)
{
    tArrow arrow(bVector3(0.0f, 10.0f, 2.0f));
    arrow.pPlayer = player;
    arrow.bIsActive = 1;
    onScreen = true;
    arrow.Draw();
    EXPECT_TRUE(arrow.bArrowOnScreen);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(angle, -1);

    onScreen = false;
    arrow.Draw();
    EXPECT_FALSE(arrow.bArrowOnScreen);
    EXPECT_EQ(drawn, 1);
    // The expected angle is that of the offset (0, 10) from player to arrow. The draw count stays
    // at 1, as the off-screen call turns the indicator instead of drawing the model.
    EXPECT_EQ(angle, bATan(0.0f, 10.0f));

    // No player: nothing to point.
    angle = -1;
    arrow.pPlayer = nullptr;
    arrow.Draw();
    EXPECT_EQ(angle, -1);
}

}  // namespace
