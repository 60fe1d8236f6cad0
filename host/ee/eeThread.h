// Threads of the Emotion Engine's kernel as the game uses them.
//
// A thread the game creates runs on a std::thread, but never beside the main
// thread: the kernel here hands the processor to the game's threads only
// while the main thread waits for a vertical blank, one thread at a time in
// the order they were created, each until it blocks (sleeps, waits on a
// semaphore that is not free, or yields). That is when the console's higher
// priority main thread would let them run too, and it makes a run with a
// decoder thread repeat bit for bit: what the thread did by the blank depends
// only on what the main thread gave it, never on the host's scheduler.
#pragma once

struct ThreadParam {
    int status = 0;
    void (*entry)(void* argument) = nullptr;
    void* stack = nullptr;        // the game's own stack memory: unused here
    int stackSize = 0;
    void* gpReg = nullptr;
    int initPriority = 0;
    int currentPriority = 0;
    unsigned int attr = 0;
    unsigned int option = 0;
};

// An id (> 0), or -1 when the parameters are unusable (no entry).
int CreateThread(ThreadParam* param);
// Makes the thread ready; it runs at the next vertical-blank wait. 0 or -1.
int StartThread(int id, void* argument);
// On a game thread: blocks until WakeupThread (a wake-up sent while it was
// running is kept and ends the next sleep at once). 0, or -1 on the main
// thread, which has nobody to wake it.
int SleepThread();
int WakeupThread(int id);
int iWakeupThread(int id);
// Ends a thread where it stands (its stack unwinds); 0 or -1.
int TerminateThread(int id);
// Forgets a thread that has ended or was terminated; 0 or -1.
int DeleteThread(int id);
// The id of the calling game thread, 1 on the main thread.
int GetThreadId();
// Interrupts off and on. Game threads never run beside the main thread, so
// there is nothing to hold off; they answer the previous state (1 = enabled).
int DIntr();
int EIntr();

// ---- Host side ----

// Runs every game thread that can progress, until each has blocked or ended.
// The main thread calls it from its vertical-blank wait.
void eeRunThreads();
// On a game thread: gives the processor back until the next eeRunThreads,
// for a thread that waits on something the main thread must do first.
void eeThreadYield();
// Tests: while held, eeRunThreads runs nobody, as if the game's threads
// could not keep up.
void eeHoldThreads(bool hold);
// True on a thread created with CreateThread.
bool eeOnGameThread();
// The state of a thread for tests: 0 unknown, 1 created, 2 ready, 3 running,
// 4 sleeping, 5 waiting, 6 ended.
int eeThreadState(int id);
