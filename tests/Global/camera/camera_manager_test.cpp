// The camera manager through the event bus: the stack across pauses,
// replays and play, camera requests, zoom, goals, and the cameras that end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/net.h"
#include "Global/src/camera/AutoReplayCameraController.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/DebugCameraController.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/db/DBGame.h"
#include "bWare/inc/bMemory.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/tutorial/Tutorial.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiView.h"
#include "tests/Global/camera/CameraTestSupport.h"
#include "tools/mkdisc/CameraFiles.h"

namespace {

using camtest::Hash;
using camtest::kFrame;
using camtest::LoadCameras;
using camtest::SameMatrix;
using camtest::Track;

tBaseCameraController* Top()
{
    return tCameraManager::GetCameraController();
}

// Returned as the base type, as Top() does, so tests can compare the two pointers and reach
// arCamera the same way.
tBaseCameraController* Debug()
{
    return gDebugCameraController;
}

// Builds a fresh manager, view and settings database for each test. Requests travel as events: a
// helper makes the event, and Deliver hands it to the manager, which changes its controller stack.
// Tests then read the result from the manager's static members and from the controller on top.
// Those statics outlive the fixture, so TearDown has to put them back by hand.
class CameraManager : public camtest::BusFixture {
protected:
    // The order matters. The database must be swapped in and filled before the manager is made and
    // the view registered, because the first test expects cs_SIDE and zoom 2 from these settings
    // without calling Init itself.
    void SetUp() override
    {
        BusFixture::SetUp();
        savedDB = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->camera = cs_SIDE;
        db.GetGameSettings()->cameraZoom = 2;
        view = new DadiView;
        manager = new tCameraManager;
        tCameraManager::RegisterView(view);
        LoadCameras("maxcam", CameraPackAnimations());
    }
    void TearDown() override
    {
        // Shutdown empties the stack while the manager and the view still exist. The static
        // pointers to the view, the manager and the fixture's database are then cleared or
        // restored, so that the next test does not start with pointers to destroyed objects.
        tCameraManager::Shutdown();
        tCameraManager::activeView = nullptr;
        delete manager;
        pCameraManager = nullptr;
        delete view;
        cDBGame::mDBGameInstance = savedDB;
        BusFixture::TearDown();
    }

    // One frame of the camera task, then the frame's event delivery.
    void Frame(float dt = kFrame)
    {
        // The manager's own task is passed in, as its first parameter holds the manager's address.
        // The update runs before the delivery, so an end that a camera reports while thinking is
        // handled within the same Frame call.
        tCameraManager::Update(tCameraManager::UpdateTask, 0.0f, dt);
        Deliver();
    }
    // The meaning of a and b depends on the kind. For eCT_GAMEPLAY they are the camera state and
    // its extra data, so (cs_SKILLSCOMP, 3) arrives as eState and nExtraData. For eCT_MAX, a is
    // the hash of an animation's name.
    static void Select(eCameraControllerType type, int a, int b)
    {
        tEvent* e = pEventManager->MakeEvent(ET_CAMERA_SELECT);
        e->SubType = type;
        e->d.TwoLongs[0] = a;
        e->d.TwoLongs[1] = b;
        Deliver();
    }
    // The level is sent as it is, out-of-range values included, since keeping it within bounds is
    // the manager's part.
    static void Zoom(int level)
    {
        pEventManager->MakeEvent(ET_CAMERA_ZOOM)->SubType = level;
        Deliver();
    }
    // Live play through the side camera.
    tGameplayCameraController* Play()
    {
        // The camera returned belongs to the manager's stack. The pointer holds until a later
        // selection, pop or rebuild replaces that camera, so callers must not read through it
        // after that.
        Select(eCT_GAMEPLAY, cs_SIDE, 0);
        EXPECT_EQ(Top()->GetType(), eCT_GAMEPLAY);
        return static_cast<tGameplayCameraController*>(Top());
    }
    // Gives text in every case, never null: an empty string when the top is of another kind,
    // "(none)" when an animation camera has nothing to play. A failed string comparison then shows
    // which of the two happened.
    static const char* AnimationOnTop()
    {
        if (Top()->GetType() != eCT_MAX)
            return "";
        const CameraAnimation* a = static_cast<tMaxCameraController*>(Top())->animation;
        return a != nullptr ? a->name : "(none)";
    }

    cDBGame db;
    cDBGame* savedDB = nullptr;
    DadiView* view = nullptr;
    tCameraManager* manager = nullptr;
};

TEST_F(CameraManager, AfterTheViewIsRegisteredTheDebugCameraFilmsAlone)
{
    EXPECT_EQ(pCameraManager, manager);
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
    EXPECT_EQ(Top(), Debug());
    EXPECT_EQ(view->GetCamera(), Debug()->arCamera);
    ASSERT_NE(tCameraManager::pEmergencyCameraController, nullptr);
    EXPECT_NE(Top(), tCameraManager::pEmergencyCameraController) << "the kept holding camera is never stacked";
    EXPECT_EQ(tCameraManager::gameCamera, cs_SIDE) << "from the settings";
    EXPECT_EQ(tCameraManager::nZoomLevel, 2);
    EXPECT_EQ(tCameraManager::UpdateTask->lTaskParameter[0], reinterpret_cast<uintptr_t>(manager));

    db.GetGameSettings()->camera = cs_OVERHEAD;
    db.GetGameSettings()->cameraZoom = 4;
    // Init reads the settings again, so the values changed above reach the manager without
    // building a new one.
    tCameraManager::Init();
    EXPECT_EQ(tCameraManager::gameCamera, cs_OVERHEAD);
    EXPECT_EQ(tCameraManager::nZoomLevel, 4);
}

TEST_F(CameraManager, TheTaskThinksTheTopControllerAlone)
{
    tDebugCameraController* debug = gDebugCameraController;
    // The flag is cleared as a marker: a controller that thinks sets it to 1, so it shows
    // afterwards whether this one was thought.
    debug->bRemapAngleValid = 0;
    debug->phi = 0x4000;  // moved, but placed only when thought
    // The holding camera is pushed while the debug camera still stands at its old place, (10, 0,
    // 0). It therefore takes over the view along -x and not the one the new phi would give.
    tCameraManager::PushCameraController();
    tBaseCameraController* hold = Top();
    ASSERT_NE(hold, debug);
    // A value unlike the 0x4000 expected below, so a leftover angle cannot satisfy that check.
    tBaseCameraController::aPrevAngle = 0x1234;
    Frame();
    EXPECT_EQ(hold->bRemapAngleValid, 1);
    EXPECT_EQ(debug->bRemapAngleValid, 0) << "below the top nothing is thought";
    EXPECT_TRUE(camtest::Near(camtest::PositionOf(debug->arCamera), 10.0f, 0.0f, 0.0f));
    // Stick input follows the camera on top: the debug camera's view from
    // +x looks along -x.
    EXPECT_EQ(Top()->GetJoystickAngleRemapValue(), 0x4000);

    tCameraManager::PopCameraController();
    Frame();
    EXPECT_EQ(debug->bRemapAngleValid, 1);
    // With a full circle of 0x10000, phi 0x4000 is a quarter turn: the camera goes from (10, 0, 0)
    // to (0, 10, 0). It gets there only now, because back on top it is thought and so placed. The
    // looser tolerance allows for rounding in the trigonometry.
    EXPECT_TRUE(camtest::Near(camtest::PositionOf(debug->arCamera), 0.0f, 10.0f, 0.0f, 1e-3f));
}

TEST_F(CameraManager, TheFrontEndsChoiceThreeIsTheDebugCamera)
{
    Play();
    // The state alone decides here: eCT_INVALID as the kind does not stop the choice. The 99 is
    // not passed on either, as the overhead camera chosen below ends up with extra data -1.
    tCameraManager::FESelectController(eCT_INVALID, cs_EXPERIMENTAL, 99);
    EXPECT_EQ(Top(), Debug());
    EXPECT_EQ(tCameraManager::gameCamera, cs_DEBUG);
    EXPECT_EQ(tCameraManager::StackDepth(), 1) << "a choice replaces the top";

    tCameraManager::FESelectController(eCT_INVALID, cs_OVERHEAD, 99);
    ASSERT_EQ(Top()->GetType(), eCT_GAMEPLAY);
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->eState, cs_OVERHEAD);
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->nExtraData, -1);
    EXPECT_EQ(tCameraManager::gameCamera, cs_OVERHEAD);
    EXPECT_EQ(view->GetCamera(), Top()->arCamera);
}

TEST_F(CameraManager, AFightAsksForTheSkillsCameraByEvent)
{
    Play();
    Select(eCT_GAMEPLAY, cs_SKILLSCOMP, 3);
    ASSERT_EQ(Top()->GetType(), eCT_GAMEPLAY);
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->eState, cs_SKILLSCOMP);
    // Unlike a choice from the front end, the event's second number reaches the camera unchanged.
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->nExtraData, 3);
    EXPECT_EQ(tCameraManager::gameCamera, cs_SKILLSCOMP);
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
    // The faceoff after the fight takes the choice from the settings again.
    tCameraManager::Init();
    EXPECT_EQ(tCameraManager::gameCamera, cs_SIDE);

    // The director's camera commands have no camera to go to yet.
    tBaseCameraController* top = Top();
    pEventManager->MakeEvent(ET_AIRCAM_CMD)->SubType = 1;
    Deliver();
    EXPECT_EQ(Top(), top);
}

TEST_F(CameraManager, RestoringTheDebugCameraOverItselfChangesNothing)
{
    // This leaves gameCamera at cs_DEBUG, which is what the restore below looks up. The push and
    // the selection then make the stack two deep with the debug camera on top, so a needless pop
    // or push would show in the depth or in the node under the head.
    tCameraManager::FESelectController(eCT_GAMEPLAY, cs_EXPERIMENTAL, 0);
    tCameraManager::PushCameraController();
    tCameraManager::SelectController(eCT_DEBUG, 0, -1);
    ASSERT_EQ(tCameraManager::StackDepth(), 2);
    bPNode* below = tCameraManager::controllerList.GetHead()->GetNext();

    tCameraManager::SelectController(eCT_GAMEPLAY, cs_RESTORE_PREVIOUS, -1);
    EXPECT_EQ(tCameraManager::StackDepth(), 2);
    EXPECT_EQ(Top(), Debug());
    EXPECT_EQ(tCameraManager::controllerList.GetHead()->GetNext(), below) << "not even the stack's nodes change";
    EXPECT_EQ(tCameraManager::gameCamera, cs_DEBUG);
}

TEST_F(CameraManager, RestoringBuildsTheChosenCameraWithTheMatchsDefaultData)
{
    tCameraManager::gameCamera = cs_OVERHEAD;
    // A restore takes the state from gameCamera and the extra data from the running match. The 42
    // given here is ignored: the camera gets 0 without a match and 3 with the regular one below.
    tCameraManager::SelectController(eCT_GAMEPLAY, cs_RESTORE_PREVIOUS, 42);
    ASSERT_EQ(Top()->GetType(), eCT_GAMEPLAY);
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->eState, cs_OVERHEAD);
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->nExtraData, 0) << "no match: extra data 0";

    tNormalGame match;
    pTheGame = &match;
    tCameraManager::SelectController(eCT_GAMEPLAY, cs_RESTORE_PREVIOUS, 42);
    EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->nExtraData, 3) << "a regular match's default";
    // The match is a local object, so the global must let go of it before the test ends.
    pTheGame = nullptr;

    // The debug camera chosen, with another camera on top: restored.
    tCameraManager::gameCamera = cs_DEBUG;
    tCameraManager::SelectController(eCT_GAMEPLAY, cs_RESTORE_PREVIOUS, -1);
    EXPECT_EQ(Top(), Debug());
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
}

TEST_F(CameraManager, UnknownKindsAndStatesChangeNothing)
{
    tGameplayCameraController* playing = Play();
    const int chosen = tCameraManager::gameCamera;
    // The state sent along is a valid one, cs_ICE, so the kind is the only reason for a refusal.
    // The next loop turns this round, with a valid kind and bad states.
    for (int type : {-1, int(eCT_NUMCAMS), int(eCT_INVALID), 42}) {
        Select(static_cast<eCameraControllerType>(type), cs_ICE, 0);
        EXPECT_EQ(Top(), playing) << "kind " << type;
    }
    for (int state : {-1, int(cs_NUMSTATES), 8, 100}) {
        Select(eCT_GAMEPLAY, state, 0);
        EXPECT_EQ(Top(), playing) << "state " << state;
        EXPECT_EQ(tCameraManager::gameCamera, chosen);
    }
    // A damaged setting names no camera: restoring it keeps the camera.
    for (int setting : {int(cs_NUMSTATES), int(cs_RESTORE_PREVIOUS), 9}) {
        tCameraManager::gameCamera = setting;
        tCameraManager::SelectController(eCT_GAMEPLAY, cs_RESTORE_PREVIOUS, -1);
        EXPECT_EQ(Top(), playing) << "setting " << setting;
    }
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
    EXPECT_EQ(playing->eState, cs_SIDE) << "still alive";
}

TEST_F(CameraManager, ZoomIsTakenAtOnceAndKeptWithinItsLevels)
{
    tGameplayCameraController* playing = Play();
    struct Case {
        int asked, kept;
    };
    // The kept range is 0 to 4: -3 becomes 0 and 9 becomes 4, while -1 and 5 test the first values
    // past each end. The step from {4, 4} to {5, 4} leaves the level as it was and still has to
    // ask for a cut.
    const Case cases[] = {{-3, 0}, {9, 4}, {2, 2}, {0, 0}, {4, 4}, {5, 4}, {-1, 0}};
    for (const Case& c : cases) {
        // Cleared before each request, so the 1 found afterwards must come from this zoom event.
        // No frame runs in between that could use the flag up.
        playing->pblock->bCutTransition = 0;
        Zoom(c.asked);
        EXPECT_EQ(tCameraManager::nZoomLevel, c.kept) << c.asked;
        EXPECT_EQ(playing->pblock->bCutTransition, 1) << "the new zoom without easing";
    }
    // This replaces the gameplay camera, so from here on the zoom event finds none to pass the cut
    // to and just stores the level.
    tCameraManager::SelectController(eCT_DEBUG, 0, -1);
    Zoom(3);
    EXPECT_EQ(tCameraManager::nZoomLevel, 3) << "kept for the next gameplay camera";
}

TEST_F(CameraManager, AFinishedCameraIsReportedOnceAndItsLastViewHeld)
{
    LoadCameras("maxcam", {{160.0f, "short", Track(10, 0.0f, 0.1f)}});
    Select(eCT_MAX, Hash("short"), -1);
    ASSERT_EQ(Top()->GetType(), eCT_MAX);
    // Six frames of 0.05 s, 0.30 s in all, leave the animation still running; the seventh ends it.
    for (int frame = 0; frame < 6; ++frame)
        Frame(0.05f);
    ASSERT_EQ(sCameraDone, 0);
    // Copied by value, because the camera that owns this matrix is replaced in the next frame. The
    // holding camera must show exactly this view later.
    const bMatrix4x4 last = *Top()->arCamera->GetWorldToCameraMatrix();
    Frame(0.05f);
    EXPECT_EQ(sCameraDone, 1);
    ASSERT_EQ(Top()->GetType(), eCT_EMERGENCY);
    tBaseCameraController* hold = Top();
    EXPECT_EQ(view->GetCamera(), hold->arCamera);
    EXPECT_EQ(tCameraManager::StackDepth(), 1) << "the holding camera replaced the finished one";
    for (int frame = 0; frame < 30; ++frame)
        Frame(0.05f);
    EXPECT_EQ(sCameraDone, 1) << "exactly once";
    EXPECT_EQ(Top(), hold);
    EXPECT_TRUE(SameMatrix(*hold->arCamera->GetWorldToCameraMatrix(), last));
}

TEST_F(CameraManager, ACameraWithNothingToPlayEndsAtOnceHoldingTheViewItReplaced)
{
    tCameraManager::gameCamera = cs_DEBUG;
    tDebugCameraController* debug = gDebugCameraController;
    debug->rho = 30.0f;
    debug->theta = 6000;
    // Changing rho and theta does not move the camera until it is placed. The unusual position
    // makes sure the view held later is the one replaced and not a default one.
    debug->Place();
    const bMatrix4x4 before = *debug->arCamera->GetWorldToCameraMatrix();
    for (eCameraControllerType type : {eCT_MAX, eCT_MAX_RANDOM, eCT_MAX_SPLIT}) {
        SCOPED_TRACE(type);
        // Each round starts from the same debug view, otherwise the second and third kinds would
        // take over the view of the holding camera left by the round before.
        tCameraManager::SelectController(eCT_DEBUG, 0, -1);
        sCameraDone = 0;
        Select(type, Hash("no such camera"), -1);
        Frame();
        EXPECT_EQ(sCameraDone, 1);
        ASSERT_EQ(Top()->GetType(), eCT_EMERGENCY);
        EXPECT_TRUE(SameMatrix(*Top()->arCamera->GetWorldToCameraMatrix(), before));
    }
}

TEST_F(CameraManager, APauseFromPlayShowsThePauseCameraOfTheKindOfMatch)
{
    struct Case {
        const char* what;
        int pause;
        bool school;
        const char* camera;
    };
    // The animation follows the kind of match and not the kind of pause: user pause and
    // intermission share pausecam01 in a regular match, while the school has its own.
    const Case cases[] = {
        {"regular match, user pause", nTS_USERPAUSE, false, "pausecam01"},
        {"regular match, intermission", nTS_INTERMISSION, false, "pausecam01"},
        {"hockey school, user pause", nTS_USERPAUSE, true, "pause_krin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGame* match = c.school ? static_cast<tGame*>(new tTutorial) : static_cast<tGame*>(new tNormalGame);
        pTheGame = match;
        tGameplayCameraController* playing = Play();
        NewState(c.pause);
        EXPECT_EQ(tCameraManager::StackDepth(), 2) << "the hold was replaced by the pause camera";
        EXPECT_STREQ(AnimationOnTop(), c.camera);
        EXPECT_EQ(gPreviousPauseCamera, c.school ? 1 : 0);
        // The node after the head is the entry just below the top. The gameplay camera must wait
        // there as the same object, since the pause is stacked over it and does not replace it.
        EXPECT_EQ(bPList<tBaseCameraController>::ObjectOf(tCameraManager::controllerList.GetHead()->GetNext()),
                  playing);
        // Play resumes while the match still exists, so the pause camera is popped before pTheGame
        // is cleared and the match deleted. The next case then starts one camera deep again.
        NewState(nTS_INGAME);
        pTheGame = nullptr;
        delete match;
    }
}

TEST_F(CameraManager, ThePauseCameraLoopsForAsLongAsThePause)
{
    Play();
    NewState(nTS_USERPAUSE);
    ASSERT_STREQ(AnimationOnTop(), "pausecam01");
    tMaxCameraController* pause = static_cast<tMaxCameraController*>(Top());
    // Enough frames for three full runs of the animation. A camera that did not loop would have
    // ended after the first and been replaced by a holding one; a looping one keeps its time below
    // totalTime.
    const int frames = static_cast<int>(3.0f * pause->totalTime / kFrame);
    for (int frame = 0; frame < frames; ++frame)
        Frame();
    EXPECT_EQ(sCameraDone, 0);
    EXPECT_EQ(Top(), pause);
    EXPECT_LT(pause->time, pause->totalTime);
}

TEST_F(CameraManager, BackFromThePauseDuringAFightTheFightsCameraStays)
{
    tFightManager fights;
    tFight fight;
    fights.pCurrentFight = &fight;
    struct Case {
        tFightState state;
        bool rebuilt;
    };
    // From FS_INITIALIZED to FS_WINNER the fight's camera must survive the pause. Before and after
    // that, the gameplay camera is built anew on the way back to play.
    const Case cases[] = {{FS_NOT_STARTED, true}, {FS_INITIALIZED, false}, {FS_ACTIVE, false},
                          {FS_WINNER, false},     {FS_OVER, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fight.eFightState = c.state;
        tGameplayCameraController* playing = Play();
        // A mark no new gameplay camera has.
        playing->bFocusOnNet = 1;
        NewState(nTS_USERPAUSE);
        ASSERT_EQ(Top()->GetType(), eCT_MAX);
        NewState(nTS_INGAME);
        EXPECT_EQ(tCameraManager::StackDepth(), 1) << "the pause camera is popped";
        ASSERT_EQ(Top()->GetType(), eCT_GAMEPLAY);
        // The mark is checked and not the address, as a rebuilt camera could be allocated where
        // the old one stood. A 0 means a new camera, a 1 the one from before the pause.
        EXPECT_EQ(static_cast<tGameplayCameraController*>(Top())->bFocusOnNet, c.rebuilt ? 0 : 1);
    }
}

TEST_F(CameraManager, TheStackFollowsPausesReplaysAndPlay)
{
    Play();
    struct Step {
        int state;
        int depth;
        eCameraControllerType top;
    };
    // Each row starts from the stack the row before left, so the order of rows is part of the
    // test. The same state can act in opposite ways: nTS_USERPAUSE pushes when it comes from play,
    // pops when it comes from the user replay, and changes nothing when it comes from the
    // intermission.
    const Step steps[] = {
        {nTS_USERPAUSE, 2, eCT_MAX},        // [play, pause]
        {nTS_USERREPLAY, 3, eCT_REPLAY},    // [play, pause, replay]
        {nTS_USERPAUSE, 2, eCT_MAX},        // back to the menu
        {nTS_INGAME, 1, eCT_GAMEPLAY},      // play again
        {nTS_AUTOREPLAY, 2, eCT_AUTOREPLAY},
        {nTS_USERPAUSE, 3, eCT_MAX},        // paused during the replay
        {nTS_AUTOREPLAY, 2, eCT_AUTOREPLAY},
        {nTS_INGAME, 1, eCT_GAMEPLAY},
        {nTS_LIMBO, 1, eCT_GAMEPLAY},       // no rule: nothing happens
        {nTS_INGAME, 1, eCT_GAMEPLAY},
        {nTS_INTERMISSION, 2, eCT_MAX},     // [play, pause]
        {nTS_USERPAUSE, 2, eCT_MAX},        // paused in the intermission: the same camera
        {nTS_INTERMISSION, 2, eCT_MAX},
        {nTS_INGAME, 1, eCT_GAMEPLAY},
    };
    for (const Step& s : steps) {
        NewState(s.state);
        EXPECT_EQ(tCameraManager::StackDepth(), s.depth) << "state " << s.state;
        EXPECT_EQ(Top()->GetType(), s.top) << "state " << s.state;
        // The view has to be moved to the new top after every push, pop or replacement, otherwise
        // it would go on filming through a camera that is covered or gone.
        EXPECT_EQ(view->GetCamera(), Top()->arCamera) << "state " << s.state;
    }
}

TEST_F(CameraManager, ACinematicPausedGoesOnWhereItStoodWhenPlayResumes)
{
    Select(eCT_MAX, Hash("introcam01"), -1);
    tMaxCameraController* intro = static_cast<tMaxCameraController*>(Top());
    ASSERT_EQ(intro->GetType(), eCT_MAX);
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    // Ten frames have run, so the time is above zero and an animation started over from the
    // beginning would be noticed.
    const float time = intro->time;
    NewState(nTS_USERPAUSE);
    ASSERT_STREQ(AnimationOnTop(), "pausecam01");
    for (int frame = 0; frame < 200; ++frame)
        Frame();
    NewState(nTS_INGAME);
    EXPECT_EQ(Top(), intro) << "not a gameplay camera: nothing is rebuilt";
    EXPECT_FLOAT_EQ(intro->time, time) << "it was not thought while paused";
    EXPECT_EQ(view->GetCamera(), intro->arCamera);
    Frame();
    // One frame adds exactly one step, so the 200 frames of the pause are not made up for on
    // return.
    EXPECT_FLOAT_EQ(intro->time, time + kFrame);
    EXPECT_EQ(sCameraDone, 0);
}

TEST_F(CameraManager, TheUserReplayHasItsOrbitingCameraAndTheAutomaticOneTheDirectorsCamera)
{
    NewState(nTS_USERPAUSE);
    Frame();
    NewState(nTS_USERREPLAY);
    ASSERT_EQ(Top()->GetType(), eCT_REPLAY);
    auto* orbit = dynamic_cast<tReplayCameraController*>(Top());
    ASSERT_NE(orbit, nullptr);
    ASSERT_NE(orbit->DrawTargetIconTask, nullptr);
    EXPECT_EQ(orbit->DrawTargetIconTask->nValidStates, nTS_USERREPLAY) << "the marker is drawn in the replay only";
    Frame();
    EXPECT_EQ(view->GetCamera(), orbit->arCamera);
    EXPECT_EQ(sCameraDone, 0) << "the replay's camera does not end";

    NewState(nTS_USERPAUSE);
    NewState(nTS_INGAME);
    Frame();
    NewState(nTS_AUTOREPLAY);
    EXPECT_NE(dynamic_cast<tAutoReplayCameraController*>(Top()), nullptr) << "the director's camera";
    EXPECT_EQ(tCameraManager::StackDepth(), 2);
    NewState(nTS_INGAME);

    // A player who took the camera gets the user replay camera.
    NewState(nTS_USERPAUSE);
    NewState(nTS_INGAME);
    ASSERT_EQ(tCameraManager::StackDepth(), 1);
    cARDirector director;
    // This flag makes the automatic replay use the user replay's camera, so the top has type
    // eCT_REPLAY although the state is nTS_AUTOREPLAY. Leaving the replay must pop that type too,
    // or the stack would stay two deep.
    director.mbIsBeCameraman = 1;
    NewState(nTS_AUTOREPLAY);
    EXPECT_EQ(Top()->GetType(), eCT_REPLAY);
    EXPECT_EQ(tCameraManager::StackDepth(), 2);
    NewState(nTS_INGAME);
    EXPECT_EQ(tCameraManager::StackDepth(), 1) << "popped as a replay camera";
    // The director is a local object, so the global pointer must not outlive it.
    pARDirector = nullptr;
}

TEST_F(CameraManager, AGoalFocusesTheGameplayCameraOnTheNetTheScorersAttack)
{
    tNormalGame match;
    pTheGame = &match;
    CreateNets();
    tTeam home, away;
    home.m_nDirection = 1;
    away.m_nDirection = -1;
    pHome = &home;
    pAway = &away;
    struct Case {
        int team;
        int homeDirection;
        tNet* net;
    };
    // The scorer's direction picks the net, 1 for the positive and -1 for the negative one. With
    // home direction 1, team 1 is the away team with direction -1, so its goal focuses the
    // negative net. With the ends changed, the same goal focuses the positive one.
    const Case cases[] = {{0, 1, pPositiveNet}, {1, 1, pNegativeNet}, {0, -1, pNegativeNet}, {1, -1, pPositiveNet}};
    for (const Case& c : cases) {
        home.m_nDirection = c.homeDirection;
        away.m_nDirection = -c.homeDirection;
        // A new camera for each case, so the focus set by the goal before cannot pass for this
        // one's.
        tGameplayCameraController* playing = Play();
        tEvent* goal = pEventManager->MakeEvent(ET_GOAL);
        goal->Team = c.team;
        Deliver();
        EXPECT_EQ(playing->bFocusOnNet, 1);
        EXPECT_EQ(playing->pFocusNet, c.net) << "team " << c.team << ", home direction " << c.homeDirection;
    }
    // Another camera on top takes no notice.
    tCameraManager::SelectController(eCT_DEBUG, 0, -1);
    pEventManager->MakeEvent(ET_GOAL)->Team = 0;
    Deliver();
    EXPECT_EQ(Top(), Debug());
    pHome = pAway = nullptr;
    DestroyNets();
    pTheGame = nullptr;
}

TEST_F(CameraManager, EveryControllerTheManagerReplacesOrPopsIsFreed)
{
    LoadCameras("nis", {{160.0f, "camera01", Track(10, 0.0f, 0.1f)}, {160.0f, "camera02", Track(10, 0.0f, 0.1f)}});
    // Once round everything, so that pools made on first use are there.
    auto round = [this] {
        // One round takes the stack through play, pause, both replays and the three animation
        // kinds, and ends with the debug camera alone. Every round must finish in the same state,
        // or the memory counts could not be compared.
        Play();
        NewState(nTS_USERPAUSE);
        NewState(nTS_USERREPLAY);
        Frame();
        NewState(nTS_USERPAUSE);
        NewState(nTS_INGAME);
        NewState(nTS_AUTOREPLAY);
        NewState(nTS_INGAME);
        Select(eCT_MAX, Hash("introcam01"), -1);
        Select(eCT_MAX_RANDOM, 0, -1);
        Select(eCT_MAX_SPLIT, 0, -1);
        for (int frame = 0; frame < 20; ++frame)
            Frame(0.05f);
        // Two pushes and one pop leave a holding camera over the base one. The front end's choice
        // then replaces only the top, so Shutdown has two controllers to free and not just one.
        tCameraManager::PushCameraController();
        tCameraManager::PushCameraController();
        tCameraManager::PopCameraController();
        tCameraManager::FESelectController(eCT_GAMEPLAY, cs_OVERHEAD, 0);
        tCameraManager::Shutdown();
        tCameraManager::FrontEndHack();
        // Events still waiting would otherwise take up memory when it is counted and be delivered
        // in the next round.
        pEventManager->FlushUnusedEvents();
    };
    round();
    // Counted after a first full round, so memory taken once on first use is already part of the
    // figure. Three more rounds must then give back all they take.
    const int before = bCountFreeMemory(0);
    for (int i = 0; i < 3; ++i)
        round();
    EXPECT_EQ(bCountFreeMemory(0), before);
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
}

TEST_F(CameraManager, PushedHoldingCamerasComeOffAgainButNeverTheLastCamera)
{
    tGameplayCameraController* playing = Play();
    tCameraManager::PushCameraController();
    EXPECT_EQ(tCameraManager::StackDepth(), 2);
    EXPECT_EQ(Top()->GetType(), eCT_EMERGENCY);
    tCameraManager::PopCameraController();
    EXPECT_EQ(Top(), playing);
    EXPECT_EQ(view->GetCamera(), playing->arCamera);
    // With one camera left the pop is refused, so the top stays valid and the view keeps its
    // camera.
    tCameraManager::PopCameraController();
    EXPECT_EQ(Top(), playing) << "the stack is never left empty";
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
}

TEST_F(CameraManager, AfterAMatchTheFrontEndHasTheDebugCameraAlone)
{
    Play();
    NewState(nTS_USERPAUSE);
    // Shutdown clears the whole stack, here the pause camera and the play camera under it. The
    // position queries then return false, while asking for the top still gives the emergency
    // controller, which is kept outside the stack.
    tCameraManager::Shutdown();
    EXPECT_EQ(tCameraManager::StackDepth(), 0);
    bVector3 v;
    EXPECT_FALSE(tCameraManager::GetLookAtVector(v));
    EXPECT_FALSE(tCameraManager::GetCameraPosition(v));
    EXPECT_EQ(Top(), tCameraManager::pEmergencyCameraController) << "an empty stack still answers";
    tCameraManager::FrontEndHack();
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
    EXPECT_EQ(Top(), Debug());
    EXPECT_EQ(view->GetCamera(), Debug()->arCamera);
}

TEST_F(CameraManager, TheListenerAsksWhereTheCameraIsAndWhereItLooks)
{
    gDebugCameraController->Place();
    bVector3 at, look;
    ASSERT_TRUE(tCameraManager::GetCameraPosition(at));
    ASSERT_TRUE(tCameraManager::GetLookAtVector(look));
    EXPECT_TRUE(camtest::Near(at, 10.0f, 0.0f, 0.0f));
    // The look-at result is a direction of length one and not a point: from (10, 0, 0) towards the
    // centre it is (-1, 0, 0).
    EXPECT_TRUE(camtest::Near(look, -1.0f, 0.0f, 0.0f));
}

TEST_F(CameraManager, AHoldingCameraGivenACameraFrameFilmsFromItsPlaceTowardsItsTarget)
{
    // Off to the side of the near end, above the boards, aimed at centre
    // ice: the heading matrix writes the place into the frame's translation
    // row in the frame's own axes, which is how a matrix camera reads it.
    bVector3 eye(9.5f, -18.0f, 6.0f);
    bVector3 centre(0.0f, 0.0f, 0.0f);
    bVector3 up(0.0f, 0.0f, 1.0f);
    bMatrix4x4 frame;
    bFillHeadingMatrix(frame, eye, centre, up);
    // The length is about 21.22, so the expected direction is roughly (-0.448, 0.848, -0.283). It
    // is worked out here without the matrix code that it checks.
    const float length = std::sqrt(9.5f * 9.5f + 18.0f * 18.0f + 6.0f * 6.0f);
    const float toCentre[3] = {-9.5f / length, 18.0f / length, -6.0f / length};

    tCameraManager::SelectController(eCT_EMERGENCY, 0, -1);
    ASSERT_EQ(Top()->GetType(), eCT_EMERGENCY);
    static_cast<tEmergencyCameraController*>(Top())->MatrixCamera()->SetCameraMatrix(&frame);
    Frame();
    bVector3 at, look;
    ASSERT_TRUE(tCameraManager::GetCameraPosition(at));
    ASSERT_TRUE(tCameraManager::GetLookAtVector(look));
    EXPECT_TRUE(camtest::Near(at, 9.5f, -18.0f, 6.0f, 1e-3f));
    EXPECT_TRUE(camtest::Near(look, toCentre[0], toCentre[1], toCentre[2], 1e-4f));

    // A holding camera made over it keeps that view: the copy inverts the
    // view matrix, the place included, not just its rotation.
    tCameraManager::SelectController(eCT_EMERGENCY, 0, -1);
    Frame();
    ASSERT_TRUE(tCameraManager::GetCameraPosition(at));
    ASSERT_TRUE(tCameraManager::GetLookAtVector(look));
    EXPECT_TRUE(camtest::Near(at, 9.5f, -18.0f, 6.0f, 1e-3f));
    EXPECT_TRUE(camtest::Near(look, toCentre[0], toCentre[1], toCentre[2], 1e-4f));

    // The same place in a frame with the world's axes for its own (a key
    // with no rotation) is a camera whose back is +x: it looks level along
    // -x, past centre ice.
    bMatrix4x4 unturned{};
    // With only the diagonal set to 1 the frame's axes are the world's. Its translation row
    // therefore reads the same in both, and (9.5, -18, 6) can be written in directly, unlike in
    // the turned frame above.
    unturned.m11 = unturned.m22 = unturned.m33 = unturned.m44 = 1.0f;
    unturned.m41 = 9.5f;
    unturned.m42 = -18.0f;
    unturned.m43 = 6.0f;
    static_cast<tEmergencyCameraController*>(Top())->MatrixCamera()->SetCameraMatrix(&unturned);
    Frame();
    ASSERT_TRUE(tCameraManager::GetCameraPosition(at));
    ASSERT_TRUE(tCameraManager::GetLookAtVector(look));
    EXPECT_TRUE(camtest::Near(at, 9.5f, -18.0f, 6.0f));
    EXPECT_TRUE(camtest::Near(look, -1.0f, 0.0f, 0.0f));
}

TEST_F(CameraManager, ThePackThatCannotBeReadDoesNotHoldTheStartUp)
{
    // Dropping the pack leaves the load with nothing to find. The status must then say that no
    // loading is under way, or a start-up waiting on it would never go on.
    theInventory.FlushInventory("maxcam");
    tCameraManager::BeginLoadingCameraAnimations();
    EXPECT_FALSE(tCameraManager::StatusCameraAnimationLoading());
    db.GetGameSettings()->camera = cs_ICE;
    db.GetGameSettings()->cameraZoom = 1;
    // Finishing still takes the camera and zoom from the settings, although no animation arrived.
    tCameraManager::FinishLoadingCameraAnimations();
    EXPECT_EQ(tCameraManager::gameCamera, cs_ICE);
    EXPECT_EQ(tCameraManager::nZoomLevel, 1);
    // The pause camera then has nothing to play and ends at once.
    Play();
    NewState(nTS_USERPAUSE);
    Frame();
    EXPECT_EQ(sCameraDone, 1);
    EXPECT_EQ(Top()->GetType(), eCT_EMERGENCY);
}

}  // namespace
