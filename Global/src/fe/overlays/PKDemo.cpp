/*
 * Runs the attract demo's match screen frame by frame. The constructor picks the first camera
 * setting and registers for events; from then on Service follows the elapsed time, the match clock
 * and the pads, while the event handler only changes the demo state. Everything that ends the demo
 * goes through that state, which Service turns into a request to leave the match.
 */
#include "Global/src/fe/overlays/PKDemo.h"

#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/demo/PSX2DemoParameters.h"

cPKDemo::cPKDemo(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mDemoState(eGAME_DEMO), mCameraDone{}, mCradCount(0),
      mEventHandler(nullptr), mEventOwner(nullptr)
{
    SelectCamera(1);
    // Without an event bus both pointers stay null, and the destructor then has nothing to remove.
    if (pEventManager) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
    }
}

cPKDemo::~cPKDemo()
{
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
}

void cPKDemo::SelectCamera(int setting)
{
    tCameraManager::FESelectController(eCT_GAMEPLAY, setting, -1);
    if (tEvent* zoom = MakeClearedEvent(ET_CAMERA_ZOOM))
        zoom->SubType = 3;
}

int cPKDemo::EventHandler(void* object, tEvent* event)
{
    cPKDemo* demo = static_cast<cPKDemo*>(object);
    if (!demo || !event || event->m_type != ET_EXIT_DEMO)
        return 0;
    // A demo-disc run ends its demo only by its own rules.
    if (DemoParams.mStartInDemoMode == 0)
        demo->mDemoState = eMAIN_MENU;
    return 0;
}

void cPKDemo::NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) {}

void cPKDemo::Service(float deltaTime)
{
    mfElapsedSeconds += deltaTime;
    if (mDemoState == eGAME_DEMO && cFEInputs::IsAnyButtonPressed())
        mDemoState = eMAIN_MENU;
    // eDONE is set further down, so a demo that ran its course asks to leave one frame later; a
    // button press asks in the same frame.
    if (mDemoState != eGAME_DEMO) {
        // Asked again every frame until the flow frees the match and this
        // screen with it.
        if (pFEManager)
            pFEManager->SetState(eFE_EXIT_GAME);
        return;
    }

    // Time only counts while the game-play camera shows live play.
    tBaseCameraController* camera = tCameraManager::GetCameraController();
    if (!camera || camera->GetType() != eCT_GAMEPLAY)
        return;
    if (!pTaskManager || pTaskManager->nPendingState != nTS_INGAME)
        return;

    const float t = mfElapsedSeconds;
    if (t > END_TIME) {
        mDemoState = eDONE;
        return;
    }
    const tGameClock* clock = tGame::pGameClock;
    // With the minutes at 0, a display of 2 seconds plays on and one of 1 second ends the demo.
    if (clock && clock->m_nDisplayMinutes == 0 && static_cast<float>(clock->m_nDisplaySeconds) < CLOCK_END_SECONDS) {
        mDemoState = eDONE;
        return;
    }
    // One switch a frame; when both are due the later one goes first.
    if (t > SECOND_CAMERA_TIME && !mCameraDone[1]) {
        mCameraDone[1] = 1;
        SelectCamera(2);
        return;
    }
    if (t > FIRST_CAMERA_TIME && !mCameraDone[0]) {
        mCameraDone[0] = 1;
        SelectCamera(0);
    }
}
