#include "Global/src/gRender/SprayManager.h"

#include "Global/src/taskman/TaskMan.h"

tSprayManager* pSprayManager = nullptr;
int bDrawSpray = 1;

tSprayManager::tSprayManager()
{
    pSprayManager = this;
    m_pUpdateTask = pTaskManager->CreateTask(Update, "Update Skate Spray", 24, nTS_INGAME);
    m_pRenderTask = pTaskManager->CreateTask(Render, "Render Skate Spray", 41, nTS_INGAME);
}

tSprayManager::~tSprayManager()
{
    if (pTaskManager != nullptr) {
        pTaskManager->DeleteTask(m_pUpdateTask);
        pTaskManager->DeleteTask(m_pRenderTask);
    }
    if (pSprayManager == this)
        pSprayManager = nullptr;
}

void tSprayManager::Update(tTask*, float, float) {}
void tSprayManager::Render(tTask*, float, float) {}
