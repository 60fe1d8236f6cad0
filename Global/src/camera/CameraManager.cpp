#include "Global/src/camera/CameraManager.h"

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

tCameraManager* pCameraManager = nullptr;

tCameraManager::tCameraManager()
{
    pCameraManager = this;
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_CAMERA, 1);
    m_pTask = pTaskManager->CreateTask(Update, "cam manager update.", 10, -1);
}

void tCameraManager::Init()
{
    m_nNumGameControllers = 1;
    m_eActive = CAM_GAME;
}

void tCameraManager::SelectController(eCameraControllerType, int, int) {}

void tCameraManager::Shutdown()
{
    m_nNumGameControllers = 0;
    m_eActive = CAM_HOLDING;
}

void tCameraManager::FrontEndHack()
{
    m_eActive = CAM_DEBUG;
}

void tCameraManager::BeginLoadingCameraAnimations()
{
    // The pack is read with the rest of the initial load; nothing stays
    // outstanding once it is asked for.
    m_bLoadingAnimations = false;
    m_bAnimationsRequested = true;
}

void tCameraManager::FinishLoadingCameraAnimations()
{
    m_bLoadingAnimations = false;
    m_bAnimationsLoaded = true;
}

void tCameraManager::Update(tTask*, float, float) {}

int tCameraManager::EventHandler(tEvent*)
{
    return 0;
}

tBaseCameraController* tCameraManager::GetCameraController()
{
    static tEmergencyCameraController noController;
    return spTopController != nullptr ? spTopController : &noController;
}
