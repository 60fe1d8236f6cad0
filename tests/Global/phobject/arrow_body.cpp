// The hockey school's arrow as a body (placement, gravity, drawn transform)
// and as the lessons see it on screen: drawn through the rigid-model path
// when the camera sees it, otherwise pointed at by its player's indicator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/phobject/PhysicsArrow.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMath.h"
#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"
#include "tools/mkdisc/ModelFiles.h"

namespace {

class ArrowTest : public ::testing::Test {
protected:
    void SetUp() override { tPhysicsEngine::Initialize(); }
    void TearDown() override { tPhysicsEngine::Shutdown(); }
    // Frames of the physics task at 60 Hz.
    static void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    }
};

// The lesson's player and his body, found the way the arrow finds any
// player's drawable. The arrow only hands the player to the body hook, so a
// bare address stands for him.
char gLessonToken;
tPlayer* const gLessonPlayer = reinterpret_cast<tPlayer*>(&gLessonToken);
tPhysicsBiped* gLessonBody = nullptr;
tPhysicsBiped* LessonBody(const tPlayer* player) { return player == gLessonPlayer ? gLessonBody : nullptr; }

// A camera behind the goal line at (0, -20, 5) looking up the ice at
// (0, 0, 1), display lists being built, and the test disc's arrow model
// drawing with a texture that lives in video memory only.
class ArrowOnScreenTest : public ArrowTest {
protected:
    static constexpr uint64_t kArrowTex0 = 0x2468ACE0ull;

    void SetUp() override
    {
        ArrowTest::SetUp();
        StartBuildingDisplayLists();
        camera = new Dadi2PointCamera;
        bVector3 position(0.0f, -20.0f, 5.0f), target(0.0f, 0.0f, 1.0f);
        camera->SetPosition(&position);
        camera->SetTarget(&target);
        camera->UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);

        Bytes file = ArrowModelFile();
        arrow_SOLID = loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL);
        ASSERT_NE(arrow_SOLID, nullptr);
        for (int c = 0; c < arrow_SOLID->numClusters; ++c)
            arrow_SOLID->psxTEX[c] = kArrowTex0;

        savedPlayerBody = tPhysicsBiped::PlayerBody;
        tPhysicsBiped::PlayerBody = LessonBody;
        gLessonBody = new tPhysicsBiped(SKATER);
        gLessonBody->Teleport(bVector3(3.0f, -5.0f, 0.0f));
    }
    void TearDown() override
    {
        delete gLessonBody;
        gLessonBody = nullptr;
        tPhysicsBiped::PlayerBody = savedPlayerBody;
        removeSOLID(arrow_SOLID);
        arrow_SOLID = nullptr;
        delete camera;
        ParallelRenderOff();
        IAMPAL = 1;
        ArrowTest::TearDown();
    }

    // An active arrow at p pointing for the lesson's player, its drawn
    // transform built as the physics step builds it.
    static void Place(tArrow& arrow, const bVector3& p)
    {
        arrow.Teleport(p);
        arrow.pPlayer = gLessonPlayer;
        arrow.bIsActive = 1;
        arrow.aZRotation = 0x3000;
        tArrow::PostPhysicsTask(&arrow);
    }

    // True when the list between from and to carries the matrix (as the
    // model packets upload it).
    static bool ListHoldsMatrix(const uint64_t* from, const uint64_t* to, const bMatrix4x4& m)
    {
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(from);
        const uint8_t* end = reinterpret_cast<const uint8_t*>(to);
        for (const uint8_t* p = begin; p + sizeof m <= end; p += 16)
            if (std::memcmp(p, &m, sizeof m) == 0)
                return true;
        return false;
    }

    Dadi2PointCamera* camera = nullptr;
    tPhysicsBiped* (*savedPlayerBody)(const tPlayer*) = nullptr;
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
    arrow.aYRotation = 0x2000;
    tArrow::PostPhysicsTask(&arrow);
    EXPECT_NEAR(arrow.WorldMatrix.m31, 0.0f, 1e-4f);
    EXPECT_NEAR(arrow.WorldMatrix.m32, -1.0f, 1e-4f);
    EXPECT_NEAR(arrow.WorldMatrix.m33, 0.0f, 1e-4f);
}

TEST_F(ArrowOnScreenTest, InactiveArrowIsNotDrawnAndKeepsClearingTheIndicator)
{
    tArrow arrow(bVector3(0.0f, 0.0f, 2.0f));
    Place(arrow, bVector3(0.0f, 0.0f, 2.0f));
    arrow.bIsActive = 0;
    const uint64_t* before = CURdbP;
    arrow.Draw();
    EXPECT_EQ(CURdbP, before);
    EXPECT_FALSE(arrow.bArrowOnScreen);

    // The player's other draw bits stay; the indicator ones go every frame.
    const unsigned kOther = 0x1u | 0x80000u;
    for (int frame = 0; frame < 3; ++frame) {
        gLessonBody->uDrawAttributes = kOther | tArrow::INDICATOR_DRAW_BITS;
        Run(1);
        EXPECT_EQ(gLessonBody->uDrawAttributes, kOther) << "frame " << frame;
    }
    // Once active the physics step leaves them to the drawing.
    arrow.bIsActive = 1;
    gLessonBody->uDrawAttributes = kOther | tArrow::INDICATOR_DRAW_BITS;
    Run(1);
    EXPECT_EQ(gLessonBody->uDrawAttributes, kOther | tArrow::INDICATOR_DRAW_BITS);
}

TEST_F(ArrowOnScreenTest, SeenByTheCameraItDrawsOtherwiseItTurnsThePlayersIndicator)
{
    const struct {
        const char* name;
        bVector3 at;
        bool seen;
    } cases[] = {
        {"in front of the camera", bVector3(0.0f, 0.0f, 2.0f), true},
        {"in front, off to the side of the centre", bVector3(4.0f, 5.0f, 2.0f), true},
        {"behind the camera", bVector3(0.0f, -30.0f, 2.0f), false},
        {"far off to the side", bVector3(60.0f, 0.0f, 2.0f), false},
        {"beside the camera", bVector3(3.0f, -20.0f, 5.0f), false},
    };
    for (const auto& c : cases) {
        tArrow arrow(c.at);
        Place(arrow, c.at);
        const unsigned short kUntouched = 0x1234;
        gLessonBody->aArrowAngle = kUntouched;
        gLessonBody->uDrawAttributes = 0x1u | tArrow::INDICATOR_DRAW_BITS;
        const uint64_t* before = CURdbP;
        arrow.Draw();
        EXPECT_EQ(arrow.bArrowOnScreen != 0, c.seen) << c.name;
        if (c.seen) {
            EXPECT_GT(CURdbP, before) << c.name;
            EXPECT_TRUE(ListHoldsMatrix(before, CURdbP, arrow.WorldMatrix)) << c.name << ": drawn where it is";
            EXPECT_EQ(gLessonBody->uDrawAttributes, 0x1u) << c.name;
            EXPECT_EQ(gLessonBody->aArrowAngle, kUntouched) << c.name;
        } else {
            EXPECT_EQ(CURdbP, before) << c.name;
            EXPECT_EQ(gLessonBody->uDrawAttributes, 0x1u | tArrow::INDICATOR_DRAW_BITS) << c.name;
            // From the player at (3, -5) towards the arrow.
            EXPECT_EQ(gLessonBody->aArrowAngle, bATan(c.at.x - 3.0f, c.at.y + 5.0f)) << c.name;
        }
    }
}

TEST_F(ArrowOnScreenTest, WithoutAPlayerBodyNothingIsPointed)
{
    tArrow arrow(bVector3(0.0f, -30.0f, 2.0f));
    Place(arrow, bVector3(0.0f, -30.0f, 2.0f));
    gLessonBody->aArrowAngle = 0x1234;
    tPhysicsBiped::PlayerBody = nullptr;   // the players have no bodies yet
    arrow.Draw();
    EXPECT_FALSE(arrow.bArrowOnScreen);
    arrow.pPlayer = nullptr;
    tPhysicsBiped::PlayerBody = LessonBody;
    arrow.Draw();
    EXPECT_EQ(gLessonBody->aArrowAngle, 0x1234);

    // Seen without a player, it still draws.
    Place(arrow, bVector3(0.0f, 0.0f, 2.0f));
    arrow.pPlayer = nullptr;
    const uint64_t* before = CURdbP;
    arrow.Draw();
    EXPECT_TRUE(arrow.bArrowOnScreen);
    EXPECT_GT(CURdbP, before);
}

}  // namespace
