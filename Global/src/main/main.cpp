#include "Global/src/main/main.h"

#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bTask.h"
#include "host/ee/ee.h"
#include "psx2/src/platmain/PlatMain.h"

tTask* pEventManagerTask = nullptr;

void bMonitorService()
{
    if (bPSX2PlatformType == 1)
        DoMonitorSyscall(0, 0, 0);
}

void fpsUpdate() {}

void mainINIT()
{
    bWareInit();
    bInitTasks(100);
    bPListInit(5120);

    // The task manager registers its own event handler, so the event
    // manager must exist first.
    bNEW(tEventManager)();
    bNEW(tTaskManager)(nTS_FRONTEND);
    pEventManagerTask = pTaskManager->CreateTask(tEventManager::SendAllPostedEvents,
                                                 "Send all Posted Events", 52, -1);

    mainStartUp();
    tClockManager::Initialize();
}

int GameMain(int, char**)
{
    mainINIT();
    for (;;) {
        bMonitorService();
        fpsUpdate();
        pTaskManager->RunAllTasks();
        if (eeMainLoopShouldExit())
            break;
    }
    return 0;
}
