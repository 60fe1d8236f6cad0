#include "Global/src/lights/LightManager.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"

tLightManager* pLightManager = nullptr;

tLightManager::tLightManager()
{
    pLightManager = this;
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_RENDERER, 1);
    m_pUpdateTask = pTaskManager->CreateTask(Update, "Light Manager Update", 13, -1);
    m_pDrawTask = pTaskManager->CreateTask(Draw, "Light Manager Draw", 13, -1);
}

void tLightManager::DumpInventory()
{
    theInventory.FlushInventory("lightmaps");
}

void tLightManager::Update(tTask*, float, float) {}
void tLightManager::Draw(tTask*, float, float) {}

int tLightManager::EventHandler(tEvent*)
{
    return 0;
}
