// The cameras at start-up: the camera-animation pack read into its group
// while the boot screens wait, and the debug camera filming the front end.
#include <gtest/gtest.h>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/gRender/View.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiView.h"
#include "tests/spine/SpineSupport.h"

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
    EXPECT_EQ(pViewONE->GetRenderView()->GetCamera(), top->arCamera);
}
