// Whole-screen effects as the display list carries them: the transition's
// states, grab and read-back, its fades and the logo wipe's paths; the letter
// box's frames and single event; the depth of field's focus and its skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/physics/ps2math.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bVector.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/DisplayListWalk.h"

namespace {

// The cache's first page, where the grab goes.
constexpr uint64_t kCachePage = 10240 / 32;
// A sprite copy's window: 1792 pixels x 16.
constexpr uint64_t kCopyOrigin = 1792 * 16;

const Transition_Style kFadeLikeStyles[] = {
    TS_Fade, TS_ZoomIn, TS_ZoomInSpin, TS_ZoomOut, TS_ZoomOutSpin, TS_StencilIrisIn, TS_StencilIrisOut,
    TS_StencilLeftRight, TS_StencilRadial, TS_NumTransitions, TS_VerticalSplitScreen, TS_LoadingIndicator,
};

std::vector<uint64_t> Values(const std::vector<ListEvent>& list, int reg)
{
    std::vector<uint64_t> out;
    for (const ListEvent& e : list)
        if (e.isRegister && e.reg == reg)
            out.push_back(e.value);
    return out;
}

// The blend values of the sprite copies in a list: the ALPHA written by each
// copy packet (the one just before its PRIM 0x156).
std::vector<uint64_t> CopyBlends(const std::vector<ListEvent>& list)
{
    std::vector<uint64_t> out;
    uint64_t alpha = 0;
    for (const ListEvent& e : list) {
        if (!e.isRegister)
            continue;
        if (e.reg == GS_ALPHA_1)
            alpha = e.value;
        if (e.reg == GS_PRIM && e.value == 0x156)
            out.push_back(alpha);
    }
    return out;
}

int PostedOfType(tEventType type)
{
    int n = 0;
    for (tEvent* e = tEventManager::PostedEventList.GetHead();
         e != reinterpret_cast<tEvent*>(&tEventManager::PostedEventList.HeadNode); e = static_cast<tEvent*>(e->Next))
        n += e->m_type == type;
    return n;
}

// A subclass standing for the match object: only its kind is asked.
class KindOfGame : public tGame {
public:
    explicit KindOfGame(int type) : mType(type) {}
    int GetGameType() const override { return mType; }
    void DrawTask() override {}
    void DrawPuck() override {}
    void DrawNets() override {}
    int GameEventHandler(tEvent*) override { return 0; }
    void MainLoopTask(tTask*, float, float) override {}

private:
    int mType;
};

// A camera that knows (or not) how far away its subject is.
class tFocusCamera : public tBaseCameraController {
public:
    tFocusCamera(bool valid, float distance) : mValid(valid), mDistance(distance)
    {
        camera.ComputeFrustum();
        bVector3 p(0.0f, -20.0f, 3.0f), t(0.0f, 0.0f, 1.0f);
        camera.SetPosition(&p);
        camera.SetTarget(&t);
        camera.UpdateMatrix();
        arCamera = &camera;
    }
    eCameraControllerType GetType() override { return eCT_MAX; }
    int Think(float) override { return 0; }
    float GetTargetDistance() override { return mDistance; }
    bool IsTargetDistanceValid() override { return mValid; }
    Dadi2PointCamera camera;

private:
    bool mValid;
    float mDistance;
};

class ScreenEffects : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    tEventManager* events = nullptr;

    void SetUp() override
    {
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        if (!pEventManager)
            events = new tEventManager();
        pEventManager->FlushEventQueue();
        Transit.Initialize();
        g_letterBox.Stop();
    }
    void TearDown() override
    {
        Transit.StartTransition(TS_None, 0.0f);
        Transit.Cleanup();
        g_letterBox.Stop();
        pEventManager->FlushEventQueue();
        if (events) {
            delete events;
            pEventManager = nullptr;
        }
        ParallelRenderOff();
        delete manager;
        pTextureManager = nullptr;
        IAMPAL = 1;
    }

    // What `draw` adds to the list being built.
    template <class F>
    std::vector<ListEvent> Listed(F draw)
    {
        uint64_t* start = CURdbP;
        draw();
        // Cached uploads wait for the batch's end to be chained in.
        manager->FlushTextureCache(true);
        return ReadList(start, CURdbP);
    }

    // A transition started and its frame grabbed and read back, as two
    // frames' ends make it.
    void StartGrabbed(Transition_Style style, float length)
    {
        Transit.StartTransition(style, length);
        Transit.UpdateCapture(0.0f);
        Transit.PostSyncCaptureFrame();
        Transit.PostSyncCaptureFrame();
        ASSERT_TRUE(Transit.m_bFrameBufferCaptured);
    }
};

TEST_F(ScreenEffects, ARunningTransitionIsOnlyReplacedByAnotherStyleOrStopped)
{
    Transit.StartTransition(TS_Fade, 0.5f);
    Transit.Update(0.2f);
    Transit.StartTransition(TS_Fade, 2.0f);
    EXPECT_FLOAT_EQ(Transit.m_fElapsed, 0.2f) << "the fade keeps running";
    EXPECT_FLOAT_EQ(Transit.m_fLength, 0.5f);
    EXPECT_FALSE(Transit.WouldStartTransition(TS_Fade));
    EXPECT_TRUE(Transit.WouldStartTransition(TS_Logo));

    Transit.StartTransition(TS_Logo, 0.666f);
    EXPECT_EQ(Transit.m_tStyle, TS_Logo);
    EXPECT_EQ(Transit.m_fElapsed, 0.0f);
    EXPECT_TRUE(Transit.m_bSignalCaptureToOSB) << "a new style grabs a new frame";

    Transit.StartTransition(TS_None, 0.0f);
    EXPECT_FALSE(Transit.m_bInTransition);
    EXPECT_FALSE(Transit.m_bSignalCaptureToOSB);
    EXPECT_EQ(Transit.m_tStyle, TS_None);
    EXPECT_TRUE(Transit.WouldStartTransition(TS_Fade));
    // Stopped, it draws nothing however long it is updated.
    EXPECT_TRUE(Listed([] { Transit.Update(0.1f); }).empty());
}

TEST_F(ScreenEffects, TheGrabIsReadBackOnlyAfterTheFrameThatDrewIt)
{
    // What the GS left at the cache's start when the grab's list was drawn.
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            gsWritePixel(GS_PSMCT32, kCachePage * 32, 4, x, y, 0x80000000u | x | y << 8 | (x ^ y) << 16);
    const uint32_t* texels = static_cast<const uint32_t*>(Transit.m_pWorkBuffer->pTexels);
    ASSERT_EQ(texels[0], 0xFFFFFFFFu) << "the work buffer starts filled with 0xFF";

    Transit.StartTransition(TS_Fade, 0.5f);
    const std::vector<ListEvent> grab = Listed([] { Transit.UpdateCapture(0.0f); });
    EXPECT_FALSE(Transit.m_bSignalCaptureToOSB);
    EXPECT_TRUE(Transit.m_bSignalPostSyncCapture);
    // The frame copied into a 256-wide buffer at the cache's first page,
    // the whole screen onto 256 x 256, then the frame buffer back.
    const std::vector<uint64_t> frames = Values(grab, GS_FRAME_1);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], kCachePage | 4ull << 16);
    EXPECT_EQ(frames.back(), static_cast<uint64_t>(GetListFrameBuffer()) | 8ull << 16);
    const std::vector<uint64_t> xyz = Values(grab, GS_XYZ2);
    ASSERT_EQ(xyz.size(), 2u);
    EXPECT_EQ(xyz[1] & 0xFFFFFFFF, (kCopyOrigin + 256 * 16) | (kCopyOrigin + 256 * 16) << 16);
    EXPECT_EQ(CopyBlends(grab), std::vector<uint64_t>{0x80000000A8ull});

    // The end of the grab's own frame: its list is not drawn yet.
    Transit.PostSyncCaptureFrame();
    EXPECT_TRUE(Transit.m_bFrameBufferCaptured);
    EXPECT_EQ(texels[0], 0xFFFFFFFFu);
    // The end of the next frame: read back.
    Transit.PostSyncCaptureFrame();
    EXPECT_EQ(texels[0], 0x80000000u);
    EXPECT_EQ(texels[255 * 256 + 3], 0x80000000u | 3u | 255u << 8 | (3u ^ 255u) << 16);
    EXPECT_EQ(texels[256 * 256 - 1], 0x80000000u | 255u | 255u << 8);
    // Nothing more is read: the buffer keeps the grab.
    gsWritePixel(GS_PSMCT32, kCachePage * 32, 4, 0, 0, 0x12345678u);
    Transit.PostSyncCaptureFrame();
    EXPECT_EQ(texels[0], 0x80000000u);
    EXPECT_TRUE(Transit.m_bFrameBufferCaptured);
}

TEST_F(ScreenEffects, NothingFrozenIsDrawnBeforeTheGrabHasBeenRead)
{
    Transit.StartTransition(TS_Fade, 0.5f);
    Transit.UpdateCapture(0.0f);
    EXPECT_TRUE(CopyBlends(Listed([] { Transit.Update(0.1f); })).empty());
    Transit.PostSyncCaptureFrame();
    EXPECT_EQ(CopyBlends(Listed([] { Transit.Update(0.1f); })).size(), 1u);
}

TEST_F(ScreenEffects, EveryStyleButTheLogoIsAFade)
{
    for (Transition_Style style : kFadeLikeStyles) {
        SCOPED_TRACE(style);
        Transit.StartTransition(TS_None, 0.0f);
        StartGrabbed(style, 0.5f);
        // A quarter of the way: weight 96 of 128; half way: 64.
        EXPECT_EQ(CopyBlends(Listed([] { Transit.Update(0.125f); })), std::vector<uint64_t>{96ull << 32 | 100});
        EXPECT_EQ(CopyBlends(Listed([] { Transit.Update(0.125f); })), std::vector<uint64_t>{64ull << 32 | 100});
        // At its very end it still draws (weight 0); past it, it is over.
        EXPECT_EQ(CopyBlends(Listed([] { Transit.Update(0.25f); })), std::vector<uint64_t>{100ull});
        EXPECT_TRUE(Listed([] { Transit.Update(0.01f); }).empty());
        EXPECT_FALSE(Transit.m_bInTransition);
        EXPECT_EQ(Transit.m_tStyle, TS_None);
        EXPECT_FALSE(Transit.m_bFrameBufferCaptured);
    }
}

TEST_F(ScreenEffects, TheFrozenFrameCoversTheWholeScreen)
{
    for (int pal : {0, 1}) {
        SCOPED_TRACE(pal);
        DadiDevice::resY = pal ? 512 : 448;
        Transit.StartTransition(TS_None, 0.0f);
        StartGrabbed(TS_Fade, 1.0f);
        const std::vector<ListEvent> list = Listed([] { Transit.Update(0.5f); });
        const std::vector<uint64_t> xyz = Values(list, GS_XYZ2);
        ASSERT_EQ(xyz.size(), 2u);
        EXPECT_EQ(xyz[0] & 0xFFFFFFFF, kCopyOrigin | kCopyOrigin << 16);
        const uint64_t right = kCopyOrigin + 512 * 16, bottom = kCopyOrigin + static_cast<uint64_t>(DadiDevice::resY) * 16;
        EXPECT_EQ(xyz[1] & 0xFFFFFFFF, right | bottom << 16);
        // Read from the whole of the 256 x 256 buffer at the cache's start,
        // into the frame being drawn.
        const std::vector<uint64_t> uv = Values(list, 0x03);
        ASSERT_EQ(uv.size(), 2u);
        EXPECT_EQ(uv[1], 4096ull | 4096ull << 16);
        const std::vector<uint64_t> tex0 = Values(list, 0x06);
        ASSERT_FALSE(tex0.empty());
        EXPECT_EQ(tex0.back() & 0x3FFF, kCachePage * 32);
        EXPECT_EQ(Values(list, GS_FRAME_1).front() & 0x1FF, static_cast<uint64_t>(GetListFrameBuffer()));
    }
    DadiDevice::resY = 448;
}

TEST_F(ScreenEffects, WithoutAnArenaNothingIsGrabbedOrDrawn)
{
    Transit.Cleanup();
    Transit.StartTransition(TS_Fade, 0.5f);
    EXPECT_TRUE(Listed([] { Transit.UpdateCapture(0.0f); }).empty());
    Transit.PostSyncCaptureFrame();
    Transit.PostSyncCaptureFrame();
    EXPECT_FALSE(Transit.m_bFrameBufferCaptured);
    EXPECT_TRUE(Listed([] { Transit.Update(0.1f); }).empty());
    EXPECT_TRUE(Transit.m_bInTransition) << "the fade's time still runs";
}

TEST(LogoWipe, KeysAtTheStartAndTheEndOfEachPath)
{
    Transit.StartTransition(TS_None, 0.0f);
    const float justBelowOne = std::nextafter(1.0f, 0.0f);
    // Enter and exit of a path: the enter's random path is forced by
    // seeding until it comes up.
    for (int path : {0, 1}) {
        SCOPED_TRACE(path);
        unsigned int seed = 1;
        do {
            bDefaultSeed = seed++;
            LogoConfigure(eTransit_LogoEnter);
        } while (LogoGetPath() != path);
        float x, y, sx, sy, rot, alpha;
        LogoInterpolate(0.0f, &x, &y, &sx, &sy, &rot, &alpha);
        if (path == 0) {
            EXPECT_FLOAT_EQ(x, -350.0f);
            EXPECT_FLOAT_EQ(y, 240.0f);
            EXPECT_FLOAT_EQ(sx, 740.0f * 1.7f);
            EXPECT_FLOAT_EQ(sy, 600.0f);
        } else {
            EXPECT_FLOAT_EQ(x, 320.0f);
            EXPECT_FLOAT_EQ(y, 100.0f);
            EXPECT_FLOAT_EQ(sx, 0.0f);
            EXPECT_FLOAT_EQ(sy, 0.0f);
        }
        EXPECT_FLOAT_EQ(rot, 45.0f);
        EXPECT_FLOAT_EQ(alpha, 1.0f);
        LogoInterpolate(justBelowOne, &x, &y, &sx, &sy, &rot, &alpha);
        EXPECT_NEAR(x, path == 0 ? 1000.0f : 320.0f, 0.01f);
        EXPECT_NEAR(y, 240.0f, 0.01f);
        EXPECT_NEAR(alpha, path == 0 ? 1.0f : 0.0f, 1e-4f);
        if (path == 0) {
            EXPECT_NEAR(sy, 600.0f, 0.01f);
        } else {
            // The zoom is a straight ramp to 1200, not the table's keys.
            EXPECT_NEAR(sy, 1200.0f, 0.01f);
            EXPECT_NEAR(sx, 1.7f * 1200.0f, 0.02f);
            LogoInterpolate(0.25f, &x, &y, &sx, &sy, &rot, &alpha);
            EXPECT_FLOAT_EQ(sy, 300.0f);
            EXPECT_FLOAT_EQ(y, 270.0f) << "a key's own value at its segment's start";
        }
        // t past the end stays on the last key.
        float x1, y1, sx1, sy1, rot1, alpha1;
        LogoInterpolate(1.0f, &x, &y, &sx, &sy, &rot, &alpha);
        LogoInterpolate(7.0f, &x1, &y1, &sx1, &sy1, &rot1, &alpha1);
        EXPECT_EQ(x, x1);
        EXPECT_EQ(alpha, alpha1);

        // The exit runs the same path backwards, with the same logo, and
        // draws nothing from the random stream.
        const int logo = LogoGetLogo();
        const unsigned int before = bDefaultSeed;
        LogoConfigure(eTransit_LogoExit);
        EXPECT_EQ(bDefaultSeed, before);
        EXPECT_EQ(LogoGetPath(), path);
        EXPECT_EQ(LogoGetLogo(), logo);
        EXPECT_EQ(LogoGetType(), eTransit_LogoExit);
        LogoInterpolate(0.0f, &x, &y, &sx, &sy, &rot, &alpha);
        EXPECT_FLOAT_EQ(x, path == 0 ? 1000.0f : 320.0f);
        EXPECT_FLOAT_EQ(alpha, path == 0 ? 1.0f : 0.0f);
        if (path == 1) {
            EXPECT_FLOAT_EQ(sy, 1200.0f) << "leaving, the zoom starts big";
        }
        LogoInterpolate(justBelowOne, &x, &y, &sx, &sy, &rot, &alpha);
        EXPECT_NEAR(x, path == 0 ? -350.0f : 320.0f, 0.01f);
        EXPECT_NEAR(alpha, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(LogoGetDuration(), 0.666f);
    }
}

TEST(LogoWipe, TheEnterDrawsPathAndLogoFromTheDefaultStream)
{
    Transit.StartTransition(TS_None, 0.0f);
    bool seen[2][2] = {};
    for (unsigned int seed = 1; seed < 64; ++seed) {
        bDefaultSeed = seed;
        unsigned int copy = seed;
        const int path = bRandom(2, &copy);
        const int logo = bRandom(2, &copy);
        LogoConfigure(eTransit_LogoEnter);
        EXPECT_EQ(bDefaultSeed, copy) << "two draws";
        EXPECT_EQ(LogoGetPath(), path);
        EXPECT_EQ(LogoGetLogo(), logo);
        EXPECT_STREQ(LogoGetTextureName(), logo == 0 ? "logowipekrex" : "logowipedunmar");
        EXPECT_FLOAT_EQ(LogoGetDuration(), 0.666f);
        seen[path][logo] = true;
    }
    EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]);

    // While a wipe runs a new choice changes nothing and draws nothing.
    LogoConfigure(eTransit_LogoEnter);
    const int path = LogoGetPath(), logo = LogoGetLogo();
    Transit.StartTransition(TS_Logo, LogoGetDuration());
    const unsigned int before = bDefaultSeed;
    LogoConfigure(eTransit_LogoExit);
    LogoConfigure(eTransit_LogoEnter);
    EXPECT_EQ(bDefaultSeed, before);
    EXPECT_EQ(LogoGetType(), eTransit_LogoEnter);
    EXPECT_EQ(LogoGetPath(), path);
    EXPECT_EQ(LogoGetLogo(), logo);
    // A fade running does not hold a wipe back.
    Transit.StartTransition(TS_None, 0.0f);
    Transit.StartTransition(TS_Fade, 0.5f);
    LogoConfigure(eTransit_LogoExit);
    EXPECT_EQ(LogoGetType(), eTransit_LogoExit);
    Transit.StartTransition(TS_None, 0.0f);
}

TEST(LogoWipe, TheSplineOvershootsBetweenKeysAndTheCornersStandUpright)
{
    Transit.StartTransition(TS_None, 0.0f);
    unsigned int seed = 1;
    do {
        bDefaultSeed = seed++;
        LogoConfigure(eTransit_LogoEnter);
    } while (LogoGetPath() != 1);
    LogoConfigure(eTransit_LogoExit);
    // Leaving on the zoom path the alpha keys run 0, 0.7, 1, 1, 1: between
    // the second and third 1 the curve rises above 1.
    float x, y, sx, sy, rot, alpha;
    LogoInterpolate(0.625f, &x, &y, &sx, &sy, &rot, &alpha);
    EXPECT_NEAR(alpha, 1.01875f, 1e-5f);
    LogoInterpolate(0.375f, &x, &y, &sx, &sy, &rot, &alpha);
    EXPECT_NEAR(alpha, 0.89375f, 1e-5f);

    // Turned by the 45 degrees the interpolation adds, a w x h box comes out
    // upright at 0.7071 of its size.
    bVector2 c[4];
    LogoGetPoints(c, 100.0f, 50.0f, 200.0f, 80.0f, 45.0f);
    const float hw = 0.70710678f * 100.0f, hh = 0.70710678f * 40.0f;
    const float want[4][2] = {{100 + hw, 50 + hh}, {100 + hw, 50 - hh}, {100 - hw, 50 - hh}, {100 - hw, 50 + hh}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, want[i][0], 0.01f) << i;
        EXPECT_NEAR(c[i].y, want[i][1], 0.01f) << i;
    }
    // No turn at all: the corners lie on the axes.
    LogoGetPoints(c, 0.0f, 0.0f, 20.0f, 10.0f, 0.0f);
    EXPECT_NEAR(c[0].x, 10.0f, 1e-4f);
    EXPECT_NEAR(c[0].y, 0.0f, 1e-4f);
    EXPECT_NEAR(c[1].y, -5.0f, 1e-4f);
    EXPECT_NEAR(c[3].y, 5.0f, 1e-4f);
}

TEST_F(ScreenEffects, TheLetterBoxFadesAPixelAFrameAndSaysSoOnce)
{
    const struct {
        int resY;
        int frames;
    } cases[] = {{448, 48}, {512, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resY);
        // The display chosen after start-up is the one the bars follow.
        DadiDevice::resY = c.resY;
        g_letterBox.Start();
        EXPECT_FLOAT_EQ(g_letterBox.m_fBarHeight, static_cast<float>(c.resY) / 9.5f);
        EXPECT_FLOAT_EQ(g_letterBox.m_fScreenY, static_cast<float>(c.resY));
        // Visible, they stay whatever the frame time.
        g_letterBox.Update(1.0f);
        EXPECT_FLOAT_EQ(g_letterBox.m_fBarHeight, static_cast<float>(c.resY) / 9.5f);
        g_letterBox.FadeOff();
        int frames = 0;
        while (g_letterBox.m_lbState != LBS_INACTIVE && frames < 1000) {
            EXPECT_EQ(PostedOfType(ET_LETTERBOX_DONE), 0);
            g_letterBox.Update(0.5f);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(PostedOfType(ET_LETTERBOX_DONE), 1);
        g_letterBox.Update(0.016f);
        EXPECT_EQ(PostedOfType(ET_LETTERBOX_DONE), 1);
        pEventManager->FlushEventQueue();
    }
    DadiDevice::resY = 448;

    // Stopped in the middle of the fade: gone, and no event.
    g_letterBox.Start();
    g_letterBox.FadeOff();
    for (int i = 0; i < 10; ++i)
        g_letterBox.Update(0.016f);
    g_letterBox.Stop();
    EXPECT_EQ(g_letterBox.m_lbState, LBS_INACTIVE);
    EXPECT_TRUE(Listed([] { g_letterBox.Update(0.016f); }).empty());
    EXPECT_EQ(PostedOfType(ET_LETTERBOX_DONE), 0);
}

TEST_F(ScreenEffects, TheBarsAreTwoBlackStripsExceptInTheHockeySchool)
{
    tGame* saved = pTheGame;
    for (int type : {GT_NORMAL, GT_TUTORIAL}) {
        SCOPED_TRACE(type);
        KindOfGame game(type);
        pTheGame = &game;
        g_letterBox.Start();
        const std::vector<ListEvent> shown = Listed([] { g_letterBox.Update(0.016f); });
        if (type == GT_TUTORIAL) {
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_EQ(Values(shown, GS_TEST_1), std::vector<uint64_t>{0x5076A});
            EXPECT_EQ(Values(shown, GS_ALPHA_1), std::vector<uint64_t>{0x80000000A8ull});
        }
        // The school still runs the states and says when they are done.
        g_letterBox.FadeOff();
        for (int i = 0; i < 60; ++i)
            g_letterBox.Update(0.016f);
        EXPECT_EQ(g_letterBox.m_lbState, LBS_INACTIVE);
        EXPECT_EQ(PostedOfType(ET_LETTERBOX_DONE), 1);
        pEventManager->FlushEventQueue();
    }
    pTheGame = saved;
}

TEST(LetterBoxStrip, TenColumnsFromTheLeftEdgeEachATopAndABottomVertex)
{
    const struct {
        int resX, resY;
    } cases[] = {{512, 448}, {512, 512}, {640, 480}};
    for (const auto& c : cases) {
        DadiDevice::resX = c.resX;
        DadiDevice::resY = c.resY;
        bVector3 strip[20];
        UpdateStrip(strip, 10.0f, 57.5f);
        for (int i = 0; i < 10; ++i) {
            const float x = static_cast<float>(2048 - c.resX / 2 + i * (c.resX / 8));
            EXPECT_EQ(strip[2 * i].x, x);
            EXPECT_EQ(strip[2 * i + 1].x, x);
            EXPECT_EQ(strip[2 * i].y, 10.0f + static_cast<float>(2048 - c.resY / 2));
            EXPECT_EQ(strip[2 * i + 1].y, 57.5f + static_cast<float>(2048 - c.resY / 2));
            EXPECT_EQ(strip[2 * i].z, 4096.0f);
            EXPECT_EQ(strip[2 * i + 1].pad, 1.0f);
        }
        // One eighth of the width past the right edge.
        EXPECT_EQ(strip[18].x, static_cast<float>(2048 + c.resX / 2 + c.resX / 8));
    }
    DadiDevice::resX = 512;
    DadiDevice::resY = 448;
}

TEST_F(ScreenEffects, TheBlurNeedsACameraThatKnowsItsTarget)
{
    g_depthOfField.Initialize();
    const struct {
        const char* name;
        bool valid;
        bool active;
        bool drawn;
    } cases[] = {
        {"gameplay camera", false, true, false},
        {"scripted camera", true, true, true},
        {"after the arena's clean-up", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tFocusCamera camera(c.valid, 15.0f);
        tCameraManager::controllerList.AddHead(&camera);
        camera.camera.UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.camera.W2C);
        g_depthOfField.m_bDOFActive = c.active;
        g_depthOfField.m_fZDepth = 3500.0f;
        const std::vector<ListEvent> list = Listed([] { g_depthOfField.Update(0.016f); });
        tCameraManager::controllerList.Remove(&camera);
        if (!c.drawn) {
            EXPECT_TRUE(list.empty());
            EXPECT_EQ(g_depthOfField.m_fZDepth, 3500.0f) << "the focus is not taken either";
            continue;
        }
        // The focus 4 m past the subject, 19 m along the view, through the
        // projection.
        bVector3 p(0.0f, -20.0f, 3.0f), t(0.0f, 0.0f, 1.0f);
        bVector3 d = t - p;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const bVector4 focus(p.x + d.x / len * 19.0f, p.y + d.y / len * 19.0f, p.z + d.z / len * 19.0f, 1.0f);
        bVector4 view, screen;
        Mult(view, focus, DadiMatrixSystem::arW2V);
        Mult(screen, view, DadiMatrixSystem::arV2S);
        EXPECT_NEAR(g_depthOfField.m_fZDepth, screen.z / screen.w, std::fabs(screen.z / screen.w) * 1e-4f);
        // Between what the depth buffer holds at the near and far planes.
        EXPECT_GT(g_depthOfField.m_fZDepth, std::min(DadiDevice::dev_nearb, DadiDevice::dev_farb));
        EXPECT_LT(g_depthOfField.m_fZDepth, std::max(DadiDevice::dev_nearb, DadiDevice::dev_farb));
        // Shrunk to 512 x 224 at the cache's start, then back over the frame
        // at the focus depth with the depth test "greater".
        EXPECT_EQ(CopyBlends(list), (std::vector<uint64_t>{0x80000000A8ull, 0x80000000A8ull}));
        const std::vector<uint64_t> frames = Values(list, GS_FRAME_1);
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0], kCachePage | 8ull << 16);
        EXPECT_EQ(frames[1] & 0x1FF, static_cast<uint64_t>(GetListFrameBuffer()));
        const std::vector<uint64_t> tests = Values(list, GS_TEST_1);
        ASSERT_EQ(tests.size(), 3u);
        EXPECT_EQ(tests[0], 0x30000u);
        EXPECT_EQ(tests[1], 0x70000u);
        // Then the late drawing's own test again, and no filtering left on.
        EXPECT_EQ(tests[2], 0x517FBu);
        EXPECT_EQ(Values(list, 0x14).back(), 0u);
        const std::vector<uint64_t> xyz = Values(list, GS_XYZ2);
        ASSERT_EQ(xyz.size(), 4u);
        EXPECT_EQ(xyz[1] & 0xFFFFFFFF, (kCopyOrigin + 512 * 16) | (kCopyOrigin + 224 * 16) << 16);
        EXPECT_EQ(xyz[3] >> 32, static_cast<uint64_t>(static_cast<uint32_t>(g_depthOfField.m_fZDepth)));
        const std::vector<uint64_t> uv = Values(list, 0x03);
        ASSERT_EQ(uv.size(), 4u);
        EXPECT_EQ(uv[2], 16ull | 16ull << 16);
        EXPECT_EQ(uv[3], (511ull * 16) | (223ull * 16) << 16);
    }
    tFocusCamera none(false, 15.0f);
    tCameraManager::controllerList.AddHead(&none);
    EXPECT_EQ(CalculateDepthOfField(), 0.0f);
    tCameraManager::controllerList.Remove(&none);
    g_depthOfField.Cleanup();
}

} // namespace
