// The whole-screen effects on screen, frame by frame as the main loop runs
// them (the list built in one frame drawn in the next, the grab read back at
// the end of the frame that drew it): a goal seen from one camera cut to
// another by a fade and by the logo wipe, the letter box's bars, and the
// depth of field softening the far side of the goal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/Global/gRender/GoalScene.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/ModelFiles.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr bool kOldScene = false;
constexpr bool kNewScene = true;
// The two scenes' clear colours (0xRRGGBB): the cut shows in the background
// too.
constexpr uint32_t kBlueClear = 0x00183050u;
constexpr uint32_t kGreenClear = 0x00184018u;

// The scripted camera of a cinematic: it knows how far its subject is.
class tFocusCamera : public tBaseCameraController {
public:
    explicit tFocusCamera(Dadi2PointCamera* camera, float distance) : mDistance(distance) { arCamera = camera; }
    eCameraControllerType GetType() override { return eCT_MAX; }
    int Think(float) override { return 0; }
    float GetTargetDistance() override { return mDistance; }
    bool IsTargetDistanceValid() override { return true; }

private:
    float mDistance;
};

struct InState {
    tTaskManager* saved = pTaskManager;
    tTaskManager manager;
    explicit InState(int state) : manager(state) { pTaskManager = &manager; }
    ~InState() { pTaskManager = saved; }
    InState(const InState&) = delete;
    InState& operator=(const InState&) = delete;
};

class ScreenEffectsPicture : public GoalScene {
protected:
    tGame* savedGame = nullptr;

    void SetUp() override
    {
        GoalScene::SetUp();
        if (HasFatalFailure())
            return;
        // The arena's set-up makes the transition's work buffer.
        ASSERT_NE(Transit.m_pWorkBuffer, nullptr);
        ASSERT_NE(tTextureManager::GetTexture("logowipekrex"), nullptr);
        ASSERT_NE(tTextureManager::GetTexture("logowipedunmar"), nullptr);
        fullgeom = 1;
        savedGame = pTheGame;
        pTheGame = nullptr;
        g_letterBox.Stop();
        ASSERT_NO_FATAL_FAILURE(BeginFrameOverTheClearColour(kBlueClear));
    }
    void TearDown() override
    {
        Transit.StartTransition(TS_None, 0.0f);
        g_letterBox.Stop();
        pTheGame = savedGame;
        GoalScene::TearDown();
    }

    // The old scene: the goal's side from close by.
    void SceneA()
    {
        DadiDevice::argxSetBackgroundColor(kBlueClear);
        LookAt(bVector3(1.5f, -21.4f, 2.0f), bVector3(-0.1f, -24.3f, 0.45f));
    }
    // The new scene: the goal mouth from out front.
    void SceneB()
    {
        DadiDevice::argxSetBackgroundColor(kGreenClear);
        LookAt(bVector3(-1.2f, -17.5f, 1.6f), bVector3(0.3f, -24.6f, 0.5f));
    }

    // One frame of the main loop: the list built in the frame before goes
    // to the GS and its picture is taken; this frame's scene is drawn, then
    // the late tasks in their order (depth of field and the grab, the 2-D
    // effects, the letter box); the frame ends, which reads back a grab.
    GoldenPicture Frame(bool newScene, const std::function<void()>& late = {})
    {
        EXPECT_EQ(RenderVUdb(), 1);
        WaitForDataTransfer();
        EXPECT_EQ(dmaFaultCount(), 0u);
        const GoldenPicture p = GoldenDrawBuffer();
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        manager->SendGSad(0x42, 0x44, true);
        if (newScene)
            SceneB();
        else
            SceneA();
        net->Draw();
        if (late)
            late();
        DadiDevice::argxEndFrame(0);
        DadiDevice::BeginFrame(0);
        return p;
    }

    static void Effects(float dt)
    {
        g_depthOfField.Update(dt);
        Effect2D::UpdateCapture(dt);
        Effect2D::Update(dt);
        g_letterBox.Update(dt);
    }
};

// A clear colour as the picture holds it: red in the low byte, opaque.
uint32_t Pixel(uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u;
}

// Pixels within `tolerance` per channel of a picture colour.
int CountNear(const GoldenPicture& p, uint32_t pixel, int tolerance)
{
    int n = 0;
    for (uint32_t c : p.rgba)
        n += GoldenChannelDifference(c, pixel) <= tolerance;
    return n;
}

TEST_F(ScreenEffectsPicture, AFadeHalfWayShowsBothScenes)
{
    InState state(nTS_INGAME);
    Frame(kOldScene);
    const GoldenPicture a = Frame(kOldScene);
    // The cut: this frame still shows the old scene and grabs it.
    Frame(kOldScene, [] {
        Transit.StartTransition(TS_Fade, 8 * kFrame);
        Effects(kFrame);
    });
    // From the next frame the new scene shows under the frozen one.
    for (int i = 0; i < 3; ++i)
        Frame(kNewScene, [] { Effects(kFrame); });
    const GoldenPicture half = Frame(kNewScene, [] { Effects(kFrame); });
    for (int i = 0; i < 4; ++i)
        Frame(kNewScene, [] { Effects(kFrame); });
    Frame(kNewScene, [] { Effects(kFrame); });
    EXPECT_FALSE(Transit.m_bInTransition);
    const GoldenPicture after = Frame(kNewScene, [] { Effects(kFrame); });

    // The old scene's blue and the new one's green are each the clear
    // colour of their whole background; half way, their mix is.
    EXPECT_GT(CountNear(a, Pixel(kBlueClear), 2), 20000);
    EXPECT_GT(CountNear(after, Pixel(kGreenClear), 2), 20000);
    EXPECT_EQ(CountNear(after, Pixel(kBlueClear), 8), 0);
    // The frozen frame is 256 x 256 stretched over the screen: colours off
    // by a little from filtering.
    int both = 0;
    for (int y = 0; y < half.h; ++y)
        for (int x = 0; x < half.w; ++x) {
            if (a.at(x, y) != Pixel(kBlueClear) || after.at(x, y) != Pixel(kGreenClear))
                continue;
            // Half of each.
            both += GoldenChannelDifference(half.at(x, y), Pixel(0x183834)) <= 3;
        }
    EXPECT_GT(both, 10000);
    // The whole screen is covered, the last row and column too.
    EXPECT_NE(half.at(511, 447), after.at(511, 447));
    ExpectMatchesGolden(half, KREXPRO_TEST_DATA_DIR, "screen_effects_fade_half.png");
}

TEST_F(ScreenEffectsPicture, TheLogoWipeCoversTheCutAndUncoversTheNewScene)
{
    InState state(nTS_INGAME);
    // The slide path with the first logo.
    unsigned int seed = 1;
    do {
        bDefaultSeed = seed++;
        LogoConfigure(eTransit_LogoEnter);
    } while (LogoGetPath() != 0 || LogoGetLogo() != 0);
    Frame(kOldScene);
    Frame(kOldScene);
    // 40 frames of 1/60 s: the frames below are at a quarter, just past
    // half and three quarters of the way.
    Frame(kOldScene, [] {
        Transit.StartTransition(TS_Logo, 40 * kFrame);
        Effects(kFrame);
    });
    std::vector<GoldenPicture> shots;
    for (int i = 2; i <= 40; ++i) {
        GoldenPicture p = Frame(kNewScene, [] { Effects(kFrame); });
        // The picture of the list built i - 1 frames in.
        if (i == 11 || i == 22 || i == 31)
            shots.push_back(p);
    }
    ASSERT_EQ(shots.size(), 3u);
    // A quarter of the way the frozen old scene is still under the logo;
    // past half way the new scene shows around it.
    EXPECT_GT(CountNear(shots[0], Pixel(kBlueClear), 6), 1000);
    EXPECT_EQ(CountNear(shots[0], Pixel(kGreenClear), 6), 0);
    EXPECT_GT(CountNear(shots[2], Pixel(kGreenClear), 2), 1000);
    EXPECT_EQ(CountNear(shots[2], Pixel(kBlueClear), 6), 0);
    // The red plate of the first logo, in every shot.
    for (const GoldenPicture& p : shots)
        EXPECT_GT(CountNear(p, Pixel(0xAA141E), 6), 5000);
    ExpectMatchesGolden(shots[0], KREXPRO_TEST_DATA_DIR, "screen_effects_logo_1.png");
    ExpectMatchesGolden(shots[1], KREXPRO_TEST_DATA_DIR, "screen_effects_logo_2.png");
    ExpectMatchesGolden(shots[2], KREXPRO_TEST_DATA_DIR, "screen_effects_logo_3.png");
}

TEST_F(ScreenEffectsPicture, WhereTheFadeCurveOvershootsTheLogoIsDrawnOpaqueNotBeyond)
{
    InState state(nTS_INGAME);
    // Leaving on the zoom path: at 0.625 of the way the alpha curve stands
    // at 1.019; drawn at more than full weight the plate's colour would be
    // pushed past its own.
    unsigned int seed = 1;
    do {
        bDefaultSeed = seed++;
        LogoConfigure(eTransit_LogoEnter);
    } while (LogoGetPath() != 1 || LogoGetLogo() != 0);
    LogoConfigure(eTransit_LogoExit);
    Frame(kNewScene);
    Frame(kNewScene);
    Frame(kNewScene, [] {
        Transit.StartTransition(TS_Logo, 8 * kFrame);
        Effects(kFrame);
    });
    for (int i = 2; i <= 5; ++i)
        Frame(kNewScene, [] { Effects(kFrame); });
    ASSERT_NEAR(Transit.m_fElapsed / Transit.m_fLength, 0.625f, 1e-4f);
    const GoldenPicture p = Frame(kNewScene, [] { Effects(kFrame); });
    EXPECT_GT(CountNear(p, Pixel(0xAA141E), 0), 20000) << "the plate exactly in its own colour";
}

TEST_F(ScreenEffectsPicture, TheBarsHalfAndFullyDownAndTheBlurBehindTheFocus)
{
    InState state(nTS_INGAME);
    Frame(kNewScene);
    Frame(kNewScene);
    const GoldenPicture plain = Frame(kNewScene);
    g_letterBox.Start();
    Frame(kNewScene, [] { Effects(kFrame); });
    const GoldenPicture full = Frame(kNewScene, [] { Effects(kFrame); });
    g_letterBox.FadeOff();
    // Half the bar's height gone.
    const int half = static_cast<int>(fNISBarHeight / 2.0f);
    for (int i = 0; i < half; ++i)
        Frame(kNewScene, [] { Effects(kFrame); });
    const GoldenPicture halfDown = Frame(kNewScene, [] { Effects(kFrame); });

    // Bars from the top and bottom edges, the height of the display over
    // 9.5 (47 of 448 lines), black across the whole width.
    const int bar = static_cast<int>(fNISBarHeight);
    for (int x : {0, 200, 511}) {
        EXPECT_EQ(full.at(x, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(full.at(x, bar - 1) & 0xFFFFFF, 0u);
        EXPECT_EQ(full.at(x, bar + 1), plain.at(x, bar + 1));
        EXPECT_EQ(full.at(x, 447) & 0xFFFFFF, 0u);
        EXPECT_EQ(full.at(x, 448 - bar) & 0xFFFFFF, 0u);
        EXPECT_EQ(full.at(x, 448 - bar - 2), plain.at(x, 448 - bar - 2));
        EXPECT_EQ(halfDown.at(x, bar - 1), plain.at(x, bar - 1));
        EXPECT_EQ(halfDown.at(x, 0) & 0xFFFFFF, 0u);
    }
    ExpectMatchesGolden(full, KREXPRO_TEST_DATA_DIR, "screen_effects_bars_full.png");
    ExpectMatchesGolden(halfDown, KREXPRO_TEST_DATA_DIR, "screen_effects_bars_half.png");

    // A cinematic camera whose subject is the goal's front: what lies
    // behind the focus, 4 m past the subject, is softened, what is in
    // front stays sharp.
    g_letterBox.Start();
    g_depthOfField.Initialize();
    tFocusCamera focus(&camera, 3.0f);
    tCameraManager::controllerList.AddHead(&focus);
    Frame(kNewScene, [] { Effects(kFrame); });
    const GoldenPicture soft = Frame(kNewScene, [] { Effects(kFrame); });
    const float focusDepth = g_depthOfField.m_fZDepth;
    tCameraManager::controllerList.Remove(&focus);
    Frame(kNewScene, [] { Effects(kFrame); });
    const GoldenPicture sharp = Frame(kNewScene, [] { Effects(kFrame); });
    // The same scene each frame: the depth buffer holds what it held.
    const uint32_t depthBlock = static_cast<uint32_t>(GetDepthBuffer()) * 32;
    int changed = 0, nearKept = 0, nearChanged = 0;
    for (int y = bar + 1; y < 448 - bar - 1; ++y)
        for (int x = 0; x < 512; ++x) {
            const int d = GoldenChannelDifference(soft.at(x, y), sharp.at(x, y));
            const bool nearer = static_cast<float>(gsReadPixel(GS_PSMZ16S, depthBlock, 8, x, y)) >= focusDepth;
            changed += d > 6;
            nearKept += nearer && d == 0;
            nearChanged += nearer && d != 0;
        }
    EXPECT_GT(changed, 500);
    EXPECT_GT(nearKept, 200) << "the goal's front in focus";
    EXPECT_EQ(nearChanged, 0);
    ExpectMatchesGolden(soft, KREXPRO_TEST_DATA_DIR, "screen_effects_depth_of_field.png");
}

} // namespace
