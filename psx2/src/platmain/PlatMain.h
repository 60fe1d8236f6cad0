// The console half of start-up and the frame's resident tasks.
#pragma once

class tTask;

void platReboot();
void platStartUp();
void mainStartUp();

// The I/O processor's modules, in load order.
extern const char* sIrxModules[11];

void TimingTASK(tTask* task, float time, float dt);
void EndFrameTASK(tTask* task, float time, float dt);

extern tTask* TimingTask;
extern tTask* EndFrameTask;
extern tTask* HardwarePadTask;
// The cycle counter read at the start of each frame.
extern unsigned int ticktock;
