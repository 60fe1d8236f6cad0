// The cooperative frame scheduler. Everything that happens per frame is a
// task: a named callback with a priority and the set of task states in which
// it may run. RunAllTasks runs every enabled active task once, lowest
// priority first, handing each the time since its own last run.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"

class SlotPool;
class tEvent;
class tEventHandlerNode;

// One bit per state; exactly one is current. Task masks combine them, and
// the program writes them as the complement of the excluded bits (-1 = all).
enum eTASK_STATES {
    nTS_FRONTEND = 1,
    nTS_INGAME = 2,
    nTS_LIMBO = 4,
    nTS_USERPAUSE = 8,
    nTS_USERREPLAY = 16,
    nTS_AUTOREPLAY = 32,
    nTS_DEBUG = 64,
    nTS_VIEWER = 128,
    nTS_INTERMISSION = 256,
    nTS_MOVIEPLAYER = 512,
    nTS_CD_ERROR = 1024,
};

constexpr int NUM_TASK_STATES = 11;

class tTask;

// time: the task's new last-run time in seconds of system time; dt: its frame
// time in seconds.
typedef void (*tTaskFunction)(tTask* task, float time, float dt);

class tTask : public bNode, public bVirtualDestructNode {
public:
    static constexpr int NAME_SIZE = 36;

    int nEnabled = 1;                  // 0 keeps the task's place but skips it
    uint64_t lTaskParameter[4] = {};   // the owner's; the scheduler never reads them
    int nPriority = 0;                 // lower runs earlier
    tTaskFunction func = nullptr;
    int nValidStates = 0;              // the states in which the task is active
    float fLastExecutedTime = 0.0f;    // seconds of system time

    // Profiling, in milliseconds; filled only while the manager's bProfile is set.
    int nExecutionCount = 0;
    float fAverageExecutionTime = 0.0f;  // the running sum
    float fMinExecutionTime = 0.0f;
    float fMaxExecutionTime = 0.0f;
    float fLastExecutionTime = 0.0f;
    float fWorstCaseTime = 0.0f;         // this task's time in the slowest pass seen
    float fSumOfSquaresExecutionTime = 0.0f;

    char szName[NAME_SIZE] = {};
    uint64_t uBytesAllocated = 0;
};

// Elapsed time driven by the CPU cycle counter. Whole seconds are kept apart
// from the fraction so that a frame's length stays exact after hours.
class tTaskTimer {
public:
    uint8_t m_bIsTimeFrozen = 1;
    uint32_t m_ulTickerCount = 0;   // counter reading at the last start or update
    int m_nRunningSeconds = 0;
    float m_fFractionalSeconds = 0.0f;  // in [0, 1)
    int m_nOldRunningSeconds = 0;       // the elapsed time before the last update
    float m_fOldFractionalSeconds = 0.0f;

    virtual ~tTaskTimer() {}

    void Go();
    void Stop();
    void Reset();
    void Update();
};

class tTaskManager {
public:
    explicit tTaskManager(int initialState);
    // Destroys every task, leaves the event bus and frees the task slots.
    ~tTaskManager();
    tTaskManager(const tTaskManager&) = delete;
    tTaskManager& operator=(const tTaskManager&) = delete;

    tTask* CreateTask(tTaskFunction func, const char* name, int priority, int validStates);
    // The task stops running at once; it is destroyed at the end of the
    // current pass or at the next state change, whichever comes first.
    void DeleteTask(tTask* task);
    void RunAllTasks();

    // Requests a state change through the event bus; it takes effect when the
    // bus delivers the event. The game passes extra 65535 and purge 0.
    tEvent* NewState(int state, int extra, int purge);
    // Performs a state change at once; only the manager's own handler calls it.
    void SetState(int state, int purge);
    static int EventHandler(void* manager, tEvent* event);

    int GetState() const { return nCurrentState; }
    float GetTimeScale() const;
    float GetStateElapsedTime(int mask) const;
    float GetSystemTime() const;
    void ResetSystemTime();

    bList* ActiveList;      // sorted by ascending priority
    bList* InactiveList;
    bList* ToBeDeletedList;
    tTaskTimer m_SystemTimer;
    // The time both consoles of a lock-step link agree on: the frame times
    // consumed since the exchange reset the clocks. A task made while the
    // exchange runs starts from it, not from this console's own clock.
    float m_fLockStepTime = 0.0f;
    tTaskTimer m_aTaskTimers[NUM_TASK_STATES];  // index = state bit number
    uint8_t bProfile;
    int nCurrentState;
    int nPendingState;   // the last state requested
    int nFrameCounter;
    tEventHandlerNode* pEventHandler;

    // Whole-pass profiling, in milliseconds.
    int nExecutionCount = 0;
    float fAverageExecutionTime = 0.0f;  // the running sum
    float fMinExecutionTime = 0.0f;
    float fMaxExecutionTime = 0.0f;
    float fSumOfSquaresExecutionTime = 0.0f;

private:
    float ClampFrameTime(float dt) const;
    void InsertActive(tTask* task);
    void UnlinkTask(tTask* task);
    void DestroyTask(tTask* task);
    void DestroyDeletedTasks();

    // The task the running pass goes on with; any removal from the active
    // list steps it past the removed task, so a running task may delete or
    // move any other task, the one after it included.
    bNode* pNextTask = nullptr;
};

extern tTaskManager* pTaskManager;
extern SlotPool* TaskSlotPool;

// The lock-step frame time of online play; the online code sets it each frame.
extern float g_fDeterministicFrameTime;

unsigned int GetTicker();
float GetTickerDifference(unsigned int earlier, unsigned int later);
void InitTicker();
