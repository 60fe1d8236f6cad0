// The cameras at start-up: the camera-animation pack read into its group
// while the boot screens wait, and the debug camera filming the front end.
#include <gtest/gtest.h>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraAnimation.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/View.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiView.h"
#include "tests/system/spine/SpineSupport.h"

// The pack's inventory is fetched by name, then each camera in it by the hash of its own name.
// Null checks are ASSERTs because the next step dereferences the pointer, while the key count is
// an EXPECT, so a short animation doesn't keep the remaining names from being checked.
TEST(CameraStartUp, ThePackIsReadIntoItsGroupBeforeTheMenus)
{
    StartTheProgram();
    RunUntilMenus();
    EXPECT_FALSE(tCameraManager::StatusCameraAnimationLoading());
    Inventory* pack = theInventory.FindInventory("maxcam");
    ASSERT_NE(pack, nullptr);
    for (const char* name : {"pausecam01", "pause_krin", "introcam01"}) {
        const CameraAnimation* camera = pack->FindCamera(static_cast<int>(bStringHash(name)));
        ASSERT_NE(camera, nullptr) << name;
        // A single key would be a still pose; movement needs at least two.
        EXPECT_GE(camera->numKeys, 2) << name;
    }
}

TEST(CameraStartUp, TheFrontEndFilmsThroughTheDebugCameraAlone)
{
    StartTheProgram();
    RunUntilMenus();
    RunFrames(2);
    EXPECT_EQ(tCameraManager::StackDepth(), 1);
    tBaseCameraController* top = tCameraManager::GetCameraController();
    EXPECT_EQ(top->GetType(), eCT_DEBUG);
    // Being on top of the stack is not enough: the first view must render through this
    // controller's own camera object, hence the pointer comparison.
    EXPECT_EQ(pViewONE->GetRenderView()->GetCamera(), top->arCamera);
}

namespace {

// At file scope because the event handler is a plain function and cannot capture a test's local.
int gCameraDone = 0;

int CountCameraDone(tEvent* event)
{
    if (event->m_type == ET_CAMERA_DONE)
        ++gCameraDone;
    return 0;
}

}  // namespace

TEST(CameraStartUp, APauseInAMatchLoopsThePauseCameraUntilPlayResumes)
{
    StartTheProgram();
    RunUntilMenus();
    struct Case {
        eFE_AREAS area;
        const char* camera;
    };
    // The front-end area decides which animation a pause is expected to play, so each area is
    // paired with its camera's name.
    const Case cases[] = {{eFE_ARCADE, "pausecam01"}, {eFE_TUTORIAL, "pause_krin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        pFEManager->mFEArea = c.area;
        EnterMatchFromMenus();
        RunFrames(2);
        if (c.area == eFE_TUTORIAL) {
            // The school opens its lesson paused, on the coach's words:
            // play resumes before the pause under test.
            ASSERT_EQ(pTaskManager->GetState(), nTS_USERPAUSE);
            pTaskManager->NewState(nTS_INGAME, 0xFFFF, 0);
            RunFrames(2);
        }
        ASSERT_EQ(pTaskManager->GetState(), nTS_INGAME);
        // Taken only once play is running, so the lesson's opening pause is not counted in the
        // depth that the later checks compare with.
        const int depth = tCameraManager::StackDepth();

        pTaskManager->NewState(nTS_USERPAUSE, 0xFFFF, 0);
        RunFrames(1);
        ASSERT_EQ(pTaskManager->GetState(), nTS_USERPAUSE);
        EXPECT_EQ(tCameraManager::StackDepth(), depth + 1);
        tBaseCameraController* top = tCameraManager::GetCameraController();
        ASSERT_EQ(top->GetType(), eCT_MAX);
        // The cast relies on the type check just above, which ends the test for any other kind of
        // controller.
        const CameraAnimation* pause = static_cast<tMaxCameraController*>(top)->animation;
        ASSERT_NE(pause, nullptr);
        EXPECT_STREQ(pause->name, c.camera);

        // Ten seconds paused: the animation goes round more than twice.
        gCameraDone = 0;
        // Looping must not announce an end: one ET_CAMERA_DONE during the 600 frames fails the
        // case.
        tEventHandlerNode* counter = pEventManager->AddEventHandler(CountCameraDone, 100, ED_ALL, 1);
        RunFrames(600);
        pEventManager->RemoveEventHandler(counter);
        EXPECT_EQ(gCameraDone, 0);
        // The same controller object must still be on top, not a fresh one pushed for each round.
        EXPECT_EQ(tCameraManager::GetCameraController(), top);

        pTaskManager->NewState(nTS_INGAME, 0xFFFF, 0);
        RunFrames(1);
        EXPECT_EQ(tCameraManager::StackDepth(), depth) << "the pause camera is gone";

        LeaveMatchToMenus();
        EXPECT_EQ(tCameraManager::StackDepth(), 1);
        EXPECT_EQ(tCameraManager::GetCameraController()->GetType(), eCT_DEBUG);
    }
    // The front-end manager is shared, so the area set by the last case is cleared.
    pFEManager->mFEArea = eFE_NO_AREA;
}
