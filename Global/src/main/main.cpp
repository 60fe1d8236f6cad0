#include "Global/src/main/main.h"

#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bTask.h"
#include "host/ee/ee.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/platmain/PlatMain.h"

tTask* pEventManagerTask = nullptr;
tTask* pServiceFileSystemTask = nullptr;
tTask* pGlobalPadManagerTask = nullptr;

void ServiceFileSystem(tTask*, float, float)
{
    bServiceFileSystem();
}

void bMonitorService()
{
    if (bPSX2PlatformType == 1)
        DoMonitorSyscall(0, 0, 0);
}

void fpsUpdate() {}

void mainINIT()
{
    platReboot();
    bWareInit();
    bInitTasks(100);
    bFileRoundRobin = 0;

    // With a disc whose archive is there, its directory file lists every
    // packed file; otherwise files are found through the disc's own tree.
    if (bIsThereACDInTheDrive()) {
        char directoryName[256];
        char archiveName[256];
        bSNPrintf(directoryName, sizeof directoryName, "%s%s", bGetFilePathRoot(), "DIR.BIN");
        bSNPrintf(archiveName, sizeof archiveName, "%s%s", bGetFilePathRoot(), "DATA.BIN");
        if (bFileExists(archiveName))
            bLoadDirectoryFile(directoryName, archiveName);
    }

    bPListInit(5120);
    theInventory.InstallStandardLoadHandlers();
    platStartUp();

    // The task manager registers its own event handler, so the event
    // manager must exist first.
    bNEW(tEventManager)();
    bNEW(tTaskManager)(nTS_FRONTEND);
    bNEW(tGlobalPadManager)();
    pGlobalPadManagerTask = pTaskManager->CreateTask(tGlobalPadManager::Update, "Update Pads", 3, -1);
    pEventManagerTask = pTaskManager->CreateTask(tEventManager::SendAllPostedEvents,
                                                 "Send all Posted Events", 52, -1);
    pServiceFileSystemTask = pTaskManager->CreateTask(ServiceFileSystem, "Service File System", 1, -1);

    bNEW(cDBManager)();

    mainStartUp();
    tClockManager::Initialize();
}

int GameMain(int argc, char** argv)
{
    DemoParams.Init(argc, argv);
    // Every data file is named relative to this root.
    bSetFilePathRoot("KREXPRO\\");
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
