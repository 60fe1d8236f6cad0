// The console half of start-up and the frame's resident tasks.
#pragma once

class tTask;

void mainStartUp();

void TimingTASK(tTask* task, float time, float dt);
void EndFrameTASK(tTask* task, float time, float dt);

extern tTask* TimingTask;
extern tTask* EndFrameTask;
// The cycle counter read at the start of each frame.
extern unsigned int ticktock;
