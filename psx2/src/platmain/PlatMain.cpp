#include "psx2/src/platmain/PlatMain.h"

#include "Global/src/taskman/TaskMan.h"
#include "host/ee/ee.h"
#include "host/gs/gs.h"

tTask* TimingTask = nullptr;
tTask* EndFrameTask = nullptr;
unsigned int ticktock = 0;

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
    TimingTask = pTaskManager->CreateTask(TimingTASK, "PSXTimer", 0, -1);
}
