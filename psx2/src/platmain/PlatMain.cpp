#include "psx2/src/platmain/PlatMain.h"

#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/pad/PlatPad.h"
#include "host/ee/ee.h"
#include "host/gs/gs.h"

tTask* TimingTask = nullptr;
tTask* EndFrameTask = nullptr;
tTask* HardwarePadTask = nullptr;
unsigned int ticktock = 0;

const char* sIrxModules[11] = {
    "SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX", "SDRDRV.IRX", "MCMAN.IRX",
    "MCSERV.IRX", "DEV9.IRX", "USBD.IRX", "USBKB.IRX", "STREAM.IRX",
};

void platReboot()
{
    char folder[256];
    bSNPrintf(folder, sizeof folder, "%s%s", bGetFilePathRoot(), "IRX\\");
    bRebootPS2(folder, "IOPRP280.IMG", const_cast<char**>(sIrxModules), 11);
}

void platStartUp()
{
    bFileInit();
    PadInit();
}

void TimingTASK(tTask*, float, float)
{
    ticktock = eeGetCycleCount();
}

// Ends the frame: the wait for the vertical blank paces the main loop.
void EndFrameTASK(tTask*, float, float)
{
    sceGsSyncV(0);
}

void mainStartUp()
{
    EndFrameTask = pTaskManager->CreateTask(EndFrameTASK, "EndFrame", 54, -1);
    HardwarePadTask = pTaskManager->CreateTask(PadUpdate, "HardwarePads", 3, -1);
    TimingTask = pTaskManager->CreateTask(TimingTASK, "PSXTimer", 0, -1);
}
