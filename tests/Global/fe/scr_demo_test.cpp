// The attract demo's screen with the real pads, event bus, task states and
// match camera: what ends the demo match, and the camera switches that come
// only while the game-play camera shows live play.
#include "tests/Global/pad/PadTestSupport.h"

#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/PKDemo.h"
#include "psx2/dadi/inc/DadiView.h"

namespace {

// Puts a database, a view, a camera manager and a front-end manager of its own behind the
// program's globals, so that the screen runs against them while a test reads the results directly.
// A test that deletes its screen early must set demo to null, because TearDown deletes it again.
class ScrDemoTest : public PadFixture {
protected:
    void SetUp() override
    {
        PadFixture::SetUp();
        padHostPlug(0, PADHOST_DUALSHOCK2);
        StartPads();
        ASSERT_TRUE(RunUntilReady(0));
        savedDB = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        view = new DadiView;
        cameras = new tCameraManager;
        tCameraManager::RegisterView(view);
        savedFE = pFEManager;
        pFEManager = &fe;
        fe.mState = eFE_IDLE;  // no request yet
        savedClock = tGame::pGameClock;
        // Without a clock, only buttons, events and elapsed time can end the demo. The clock test
        // installs its own.
        tGame::pGameClock = nullptr;
        // The counter is static because the handler is a plain function with no fixture to reach,
        // so it carries over between tests unless cleared.
        sZooms = 0;
        pEventManager->AddEventHandler(CountZoom, 100, ED_ALL, 1);
        // The screen acts on its timers only while this state is in-game, so every test starts in
        // live play.
        tasks->nPendingState = nTS_INGAME;
    }
    void TearDown() override
    {
        // The screen goes first, while the managers it worked with still exist.
        delete demo;
        tGame::pGameClock = savedClock;
        pFEManager = savedFE;
        tCameraManager::Shutdown();
        tCameraManager::activeView = nullptr;
        delete cameras;
        // The global must not keep the address of the manager just deleted.
        pCameraManager = nullptr;
        delete view;
        cDBGame::mDBGameInstance = savedDB;
        PadFixture::TearDown();
    }

    static int CountZoom(tEvent* event)
    {
        if (event->m_type == ET_CAMERA_ZOOM && event->SubType == 3)
            ++sZooms;
        return 0;
    }

    void Start()
    {
        demo = new cPKDemo("demo.fng");
        // Delivers what the constructor posted, so the side camera and the first zoom are already
        // in place when a test looks.
        Deliver();
    }
    // The pads' frame, then the screen's, then the frame's event delivery.
    void Step(float dt)
    {
        Frame(0.0f);
        // Only the screen receives dt; the pads' frame runs with zero. Events posted during
        // Service are delivered within the same step, so the camera and sZooms can be checked
        // right after it.
        demo->Service(dt);
        Deliver();
    }
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    // The game-play camera's setting, -1 when another camera is on top.
    static int CameraSetting()
    {
        tBaseCameraController* c = tCameraManager::GetCameraController();
        // The type is checked before the cast, because a pushed controller of another type has no
        // eState to read.
        if (!c || c->GetType() != eCT_GAMEPLAY)
            return -1;
        return static_cast<tGameplayCameraController*>(c)->eState;
    }

    inline static int sZooms = 0;
    cDBGame db;
    cDBGame* savedDB = nullptr;
    DadiView* view = nullptr;
    tCameraManager* cameras = nullptr;
    cFEManager fe;
    cFEManager* savedFE = nullptr;
    tGameClock* savedClock = nullptr;
    cPKDemo* demo = nullptr;
};

TEST_F(ScrDemoTest, StartsOnTheSideCameraAndRunsUntouched)
{
    Start();
    EXPECT_EQ(CameraSetting(), cs_SIDE);
    EXPECT_EQ(sZooms, 1);
    // Forty seconds stay below the first camera switch at fifty, and whole seconds add up exactly
    // in a float, so the total can be compared for equality.
    for (int i = 0; i < 40; ++i)
        Step(1.0f);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eGAME_DEMO);
    EXPECT_EQ(fe.mState, eFE_IDLE);
    EXPECT_EQ(demo->mfElapsedSeconds, 40.0f);
}

TEST_F(ScrDemoTest, AButtonOnTheFirstFrameEndsTheDemoAndTheRequestRepeats)
{
    Start();
    Press(0, PADHOST_CROSS);
    // No time passes in this step, so the button alone must have ended the demo.
    Step(0.0f);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eMAIN_MENU);
    EXPECT_EQ(fe.mState, eFE_EXIT_GAME);
    // Until the flow frees the screen, it asks again every frame.
    fe.mState = eFE_IDLE;
    Press(0, 0);
    Step(1.0f / 60);
    EXPECT_EQ(fe.mState, eFE_EXIT_GAME);
}

TEST_F(ScrDemoTest, ExitDemoEventCountsOnlyWhenNotStartedInDemoMode)
{
    for (unsigned char demoMode : {0, 1}) {
        // Set before Start, so that the screen has the mode from its construction on.
        DemoParams.mStartInDemoMode = demoMode;
        Start();
        pEventManager->MakeEvent(ET_EXIT_DEMO);
        Deliver();
        Step(1.0f / 60);
        EXPECT_EQ(demo->mDemoState, demoMode ? cPKDemo::eGAME_DEMO : cPKDemo::eMAIN_MENU) << int(demoMode);
        EXPECT_EQ(fe.mState, demoMode ? eFE_IDLE : eFE_EXIT_GAME) << int(demoMode);
        delete demo;
        demo = nullptr;
        fe.mState = eFE_IDLE;
    }
    // The demo's own event handler is gone with it.
    pEventManager->MakeEvent(ET_EXIT_DEMO);
    // Passes if delivering the event to a deleted screen does no harm: a handler left behind would
    // be called on freed memory.
    Deliver();
    DemoParams.mStartInDemoMode = 1;
}

TEST_F(ScrDemoTest, TheClockEndsTheDemoAtOneSecondLeftNotTwo)
{
    tGameClock clock(0.0f, 1200.0f, 1.0f, -1, nullptr, false);
    tGame::pGameClock = &clock;
    const struct {
        int minutes, seconds;
        bool ends;
    } cases[] = {{0, 2, false}, {0, 1, true}, {0, 0, true}, {1, 0, false}, {1, 1, false}};
    // Both parts of the display matter: 0:01 and 0:00 end the demo, but 1:00 and 1:01 do not,
    // although their seconds are just as low.
    for (const auto& c : cases) {
        Start();
        clock.m_nDisplayMinutes = c.minutes;
        clock.m_nDisplaySeconds = c.seconds;
        Step(1.0f);
        EXPECT_EQ(demo->mDemoState, c.ends ? cPKDemo::eDONE : cPKDemo::eGAME_DEMO) << c.minutes << ":" << c.seconds;
        Step(1.0f);
        EXPECT_EQ(fe.mState, c.ends ? eFE_EXIT_GAME : eFE_IDLE);
        delete demo;
        demo = nullptr;
        fe.mState = eFE_IDLE;
    }
}

TEST_F(ScrDemoTest, CamerasSwitchAtFiftyAndAHundredSecondsAndTheDemoEndsAfterHundredFifty)
{
    Start();
    // The steps bring the total to 50, 50.5, 100, 100.5, 150 and 150.5, all exact in a float. Each
    // limit is therefore tested at equality, where nothing happens, and half a second later, where
    // it does.
    Step(50.0f);
    EXPECT_EQ(CameraSetting(), cs_SIDE) << "only after 50 s";
    Step(0.5f);
    EXPECT_EQ(CameraSetting(), cs_ICE);
    EXPECT_EQ(sZooms, 2);
    Step(49.5f);
    EXPECT_EQ(CameraSetting(), cs_ICE);
    Step(0.5f);
    EXPECT_EQ(CameraSetting(), cs_OVERHEAD);
    EXPECT_EQ(sZooms, 3);
    Step(49.5f);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eGAME_DEMO) << "150 s is not yet over";
    EXPECT_EQ(sZooms, 3) << "each switch happens once";
    Step(0.5f);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eDONE);
}

TEST_F(ScrDemoTest, NothingCountsOutsideLivePlayAndTheLaterSwitchComesFirst)
{
    Start();
    // A paused match: the task state asked for is not in-game.
    tasks->nPendingState = nTS_USERPAUSE;
    // Elapsed time still runs while paused; only the switches are held back. After this step and
    // the next the total is 130 s, past both the 50 s and the 100 s mark.
    Step(120.0f);
    EXPECT_EQ(CameraSetting(), cs_SIDE);
    // Another camera over the game-play one.
    tasks->nPendingState = nTS_INGAME;
    tCameraManager::PushCameraController();
    Step(10.0f);
    EXPECT_EQ(CameraSetting(), -1);
    EXPECT_EQ(sZooms, 1);
    tCameraManager::PopCameraController();
    // Live again, with both switches due: one a frame, the later first.
    Step(0.0f);
    EXPECT_EQ(CameraSetting(), cs_OVERHEAD);
    EXPECT_EQ(demo->mCameraDone[1], 1);
    EXPECT_EQ(demo->mCameraDone[0], 0);
    // The ice camera's turn comes one frame late and replaces the overhead one. With the zoom from
    // the start, that makes three.
    Step(0.0f);
    EXPECT_EQ(CameraSetting(), cs_ICE);
    EXPECT_EQ(sZooms, 3);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eGAME_DEMO);
    // Past 150 s the first live frame ends it.
    tasks->nPendingState = nTS_USERPAUSE;
    // The total is now 160 s, yet the demo goes on until a live frame looks at it, even one that
    // adds no time.
    Step(30.0f);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eGAME_DEMO);
    tasks->nPendingState = nTS_INGAME;
    Step(0.0f);
    EXPECT_EQ(demo->mDemoState, cPKDemo::eDONE);
}

}  // namespace
