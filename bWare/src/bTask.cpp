/*
 * Creates the task slot pool once; later calls leave it alone.
 */
#include "bWare/inc/bTask.h"

#include "bWare/inc/bSlotPool.h"

SlotPool* bTaskSlotPool = nullptr;

void bInitTasks(int numTasks)
{
    if (!bTaskSlotPool)
        bTaskSlotPool = bNewSlotPool(16, numTasks, "BTASK", 0x10);
}
