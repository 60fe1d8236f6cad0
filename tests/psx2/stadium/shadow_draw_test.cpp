// Shadows drawn the way the frame draws them: the texture prepared with the
// arena, the task's packets in the display list, the shadow program and the
// GS taking light off the ice once per pixel; in replays the replay's own
// people cast them.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Shadow.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/psx2/stadium/drawn_frame.h"

namespace {

// The clear colour with no alpha: a frame nothing has darkened yet.
constexpr uint32_t kBackground = 0x00A0A0A0u;
// Near the first light, so the shadow is strong enough to measure.
constexpr float kX = -10.0f, kY = 25.0f;

std::vector<tDrawableBiped*> gReplayBipeds;

tDrawableBiped* ReplayBiped(int n)
{
    return n < static_cast<int>(gReplayBipeds.size()) ? gReplayBipeds[static_cast<size_t>(n)] : nullptr;
}

// A figure 1.8 m tall standing at (x, y), arms out along x.
void Stand(tDrawableBiped& b, float x, float y)
{
    b.WorldMatrix->m41 = x, b.WorldMatrix->m42 = y, b.WorldMatrix->m43 = 0.0f;
    auto put = [&](eBipedJointIndex j, float px, float py, float pz) {
        bMatrix4x4& m = b.JointMatrixBuffers[b.nJointBufferIndexT1][j];
        m = bMatrix4x4{};
        m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
        m.m41 = px, m.m42 = py, m.m43 = pz;
    };
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        put(static_cast<eBipedJointIndex>(j), 0.0f, 0.0f, 1.0f);
    put(eBJI_Head, 0.0f, 0.0f, 1.75f);
    put(eBJI_Neck, 0.0f, 0.0f, 1.5f);
    put(eBJI_Pelvis, 0.0f, 0.0f, 1.0f);
    put(eBJI_L_UpperArm, -0.2f, 0.0f, 1.45f);
    put(eBJI_L_Forearm, -0.45f, 0.0f, 1.3f);
    put(eBJI_L_Hand, -0.65f, 0.0f, 1.15f);
    put(eBJI_L_Finger0, -0.72f, 0.0f, 1.1f);
    put(eBJI_R_UpperArm, 0.2f, 0.0f, 1.45f);
    put(eBJI_R_Forearm, 0.45f, 0.0f, 1.3f);
    put(eBJI_R_Hand, 0.65f, 0.0f, 1.15f);
    put(eBJI_R_Finger0, 0.72f, 0.0f, 1.1f);
    put(eBJI_R_Prop, 0.72f, 0.0f, 1.1f);
    put(eBJI_L_Thigh, -0.12f, 0.0f, 0.9f);
    put(eBJI_L_Calf, -0.14f, 0.0f, 0.5f);
    put(eBJI_L_Foot, -0.15f, 0.0f, 0.1f);
    put(eBJI_R_Thigh, 0.12f, 0.0f, 0.9f);
    put(eBJI_R_Calf, 0.14f, 0.0f, 0.5f);
    put(eBJI_R_Foot, 0.15f, 0.0f, 0.1f);
}

class ShadowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pFEManager, nullptr);
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        StartOnTestDiscTree();
        view = new DadiView;
        events = new tEventManager();
        tasks = new tTaskManager(nTS_USERREPLAY);
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        PrepareShadows();
        ASSERT_NE(shadowTex, nullptr);
        ASSERT_NE(limbTex, nullptr);
        RenderTweak::SetOptionsForThisFrame();
        ASSERT_FALSE(RenderTweak::PerformShadowBlur());

        bMatrix4x4 identity{};
        identity.m11 = identity.m22 = identity.m33 = identity.m44 = 1.0f;
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
        bVector3 position(kX + 2.0f, kY - 9.0f, 7.0f), target(kX - 1.0f, kY - 1.0f, 0.0f);
        camera.ComputeFrustum();
        camera.SetPosition(&position);
        camera.SetTarget(&target);
        camera.UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);
        Stand(caster, kX, kY);
        pShadowReplayBiped = ReplayBiped;
        gReplayBipeds.clear();
    }
    void TearDown() override
    {
        pShadowReplayBiped = nullptr;
        gReplayBipeds.clear();
        UnprepareShadows();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
        SetRefreshScreen(false);
        ParallelRenderOff();
        delete view;
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // One frame of shadows over the clear colour.
    GoldenPicture Frame() { return DrawOneFrame(kBackground, ShadowDraw); }

    // Pixels darker than the clear colour, and the darkest.
    static int Darkened(const GoldenPicture& p, int* darkest = nullptr)
    {
        int count = 0, least = 255;
        for (uint32_t c : p.rgba) {
            const int red = static_cast<int>(c & 0xFF);
            count += red < 0xA0;
            least = red < least ? red : least;
        }
        if (darkest != nullptr)
            *darkest = least;
        return count;
    }

    tTextureManager* manager = nullptr;
    DadiView* view = nullptr;
    tTaskManager* tasks = nullptr;
    tEventManager* events = nullptr;
    Dadi2PointCamera camera;
    tDrawableBiped caster{SKATER};
};

TEST_F(ShadowOnScreen, PreparingMakesTheFigureResidentAndSetsTheIce)
{
    EXPECT_NE(shadowTex->TEX0, 0u);
    EXPECT_EQ(IcePlane.normal.z, 1.0f);
    EXPECT_TRUE(bShadowsPrepared);
}

TEST_F(ShadowOnScreen, TheReplaysPeopleCastShadowsOnTheIce)
{
    EXPECT_EQ(Darkened(Frame()), 0) << "no replay person, no shadow";
    gReplayBipeds = {&caster};
    int darkest = 0;
    const int dark = Darkened(Frame(), &darkest);
    EXPECT_GT(dark, 500);
    // Two lights reach him: the nearer takes off 15 of 128 times the
    // figure's grey, the farther less.
    EXPECT_GE(darkest, 0xA0 - 16);
    EXPECT_LT(darkest, 0xA0 - 8);
}

TEST_F(ShadowOnScreen, APixelIsDarkenedOnceHoweverManyShadowsCoverIt)
{
    gReplayBipeds = {&caster};
    const GoldenPicture once = Frame();
    gReplayBipeds = {&caster, &caster, &caster};
    const GoldenPicture thrice = Frame();
    EXPECT_EQ(once.rgba, thrice.rgba);
}

TEST_F(ShadowOnScreen, NothingInPauseOrWhenSwitchedOff)
{
    gReplayBipeds = {&caster};
    pTaskManager->SetState(nTS_USERPAUSE, 0);
    EXPECT_EQ(Darkened(Frame()), 0);
    pTaskManager->SetState(nTS_USERREPLAY, 0);
    ShadowEnable = 0;
    const int off = Darkened(Frame());
    ShadowEnable = 1;
    EXPECT_EQ(off, 0);
    EXPECT_GT(Darkened(Frame()), 500);
}

TEST_F(ShadowOnScreen, LivePlayTakesTheTeamsNotTheReplaysPeople)
{
    gReplayBipeds = {&caster};
    pTaskManager->SetState(nTS_INGAME, 0);
    // No match here: no team to cast any.
    EXPECT_EQ(Darkened(Frame()), 0);
}

} // namespace
