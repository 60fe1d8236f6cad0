#include "Global/src/monitor/GameMonitor.h"

#include "Global/src/taskman/TaskMan.h"

tGameMonitor* pGameMonitor = nullptr;

tGameMonitor::tGameMonitor()
{
    pGameMonitor = this;
    m_pTask = pTaskManager->CreateTask(Update, "Play Monitor", 18, nTS_INGAME);
}

tGameMonitor::~tGameMonitor()
{
    if (pTaskManager != nullptr)
        pTaskManager->DeleteTask(m_pTask);
    if (pGameMonitor == this)
        pGameMonitor = nullptr;
}

void tGameMonitor::Update(tTask*, float, float) {}
