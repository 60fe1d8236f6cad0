// The base library's pool of timed-callback records. It is created at
// start-up and nothing in the game queues into it.
#pragma once

class SlotPool;

void bInitTasks(int numTasks);
extern SlotPool* bTaskSlotPool;
