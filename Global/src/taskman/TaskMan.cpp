/*
 * Runs the game's tasks once per frame in priority order and hands each one the time since its
 * last run. Tasks live in a slot pool and sit in one of three lists: active, inactive or waiting
 * for deletion. A state change arrives as an event, and SetState then moves tasks between the
 * lists by their state masks. Timers built on the cycle counter supply the time, but while
 * cNetPadManager sends events a fixed step replaces it. The event manager must exist before the
 * task manager is made.
 */
#include "Global/src/taskman/TaskMan.h"

#include <initializer_list>
#include <new>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"
#include "host/ee/ee.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

tTaskManager* pTaskManager = nullptr;
// The constructor sets this global and the destructor frees it, so only one manager may exist at a
// time.
SlotPool* TaskSlotPool = nullptr;
// 1/40 s: 40 lock-step passes make one second of task time at a time scale of 1.
float g_fDeterministicFrameTime = 0.025f;

namespace {

constexpr float CYCLES_PER_SECOND = 300000000.0f;
// 1/15 s: no task steps further than this in one frame, so a long stall
// (a load, a paused console) does not throw the game forward.
constexpr float MAX_FRAME_TIME = 0.06666667f;
// 1/120 s: outside the menus a task never sees a frame shorter than this.
constexpr float MIN_FRAME_TIME = 0.008333334f;
// The menus may run two passes within one counter tick; they still get a
// positive step.
constexpr float MIN_MENU_FRAME_TIME = 0.0001f;
constexpr int INITIAL_TASK_SLOTS = 70;

tTask* AsTask(bNode* node) { return static_cast<tTask*>(node); }

// Sorted insertion: non-zero while the newcomer's priority is greater, so it
// lands before the first task of equal or greater priority and therefore runs
// before the tasks of equal priority that were already there.
int check_flip(bNode* newNode, bNode* listNode)
{
    return AsTask(newNode)->nPriority > AsTask(listNode)->nPriority;
}

float TickerMilliseconds(unsigned int start) { return GetTickerDifference(start, GetTicker()) * 1000.0f; }

} // namespace

unsigned int GetTicker() { return eeGetCycleCount(); }

float GetTickerDifference(unsigned int earlier, unsigned int later)
{
    // A later reading below the earlier one means the 32-bit counter went round. At 300 million
    // cycles a second that happens about every 14.3 s, so a longer gap loses whole turns.
    unsigned int count = later >= earlier ? later - earlier : 0xFFFFFFFFu - earlier + later;
    return static_cast<float>(count) / CYCLES_PER_SECOND;
}

void InitTicker() {}

// ---------------------------------------------------------------------------

void tTaskTimer::Go()
{
    m_bIsTimeFrozen = 0;
    // Takes a fresh reading, so time spent stopped is not counted. On a running timer this also
    // discards what passed since the last Update.
    m_ulTickerCount = GetTicker();
}

void tTaskTimer::Stop() { m_bIsTimeFrozen = 1; }

void tTaskTimer::Reset()
{
    m_ulTickerCount = GetTicker();
    m_nRunningSeconds = 0;
    m_fFractionalSeconds = 0.0f;
    m_nOldRunningSeconds = 0;
    m_fOldFractionalSeconds = 0.0f;
    // Leaves the timer frozen; it counts nothing until Go is called.
    m_bIsTimeFrozen = 1;
}

void tTaskTimer::Update()
{
    m_nOldRunningSeconds = m_nRunningSeconds;
    m_fOldFractionalSeconds = m_fFractionalSeconds;

    // A frozen timer reads its own stored count, so the difference is zero. The old values still
    // catch up, and the elapsed time becomes zero too.
    unsigned int reading = m_bIsTimeFrozen ? m_ulTickerCount : GetTicker();
    m_fFractionalSeconds += GetTickerDifference(m_ulTickerCount, reading);
    m_ulTickerCount = reading;

    // Whole seconds are carried out of the fraction, which keeps it small and precise. From 0.98,
    // a step of 0.05 gives 1.03, stored as one more second and 0.03.
    if (m_fFractionalSeconds >= 1.0f) {
        int whole = static_cast<int>(m_fFractionalSeconds);
        m_nRunningSeconds += whole;
        m_fFractionalSeconds -= static_cast<float>(whole);
    }
}

// ---------------------------------------------------------------------------

tTaskManager::tTaskManager(int initialState)
{
    if (!pEventManager)
        eeFatal("the task manager needs the event manager, which does not exist yet");

    nCurrentState = initialState;
    nPendingState = initialState;
    bProfile = 0;
    ActiveList = new bList;
    InactiveList = new bList;
    ToBeDeletedList = new bList;
    // Needs the lists and nCurrentState set above: it walks the former and starts the timers named
    // by the latter.
    ResetSystemTime();
    pEventHandler = pEventManager->AddEventHandler(EventHandler, this, 10000, ED_ALL, 1);
    pTaskManager = this;
    nFrameCounter = 0;
    TaskSlotPool = bNewSlotPool(sizeof(tTask), INITIAL_TASK_SLOTS, "taskman", 0x10);
    if (!TaskSlotPool)
        eeFatalMemory("out of memory for the task slots");
}

tTaskManager::~tTaskManager()
{
    for (bList* list : {ActiveList, InactiveList, ToBeDeletedList}) {
        while (!list->IsEmpty())
            DestroyTask(AsTask(list->RemoveHead()));
        delete list;
    }
    ActiveList = InactiveList = ToBeDeletedList = nullptr;

    if (pEventManager && pEventHandler)
        pEventManager->RemoveEventHandler(pEventHandler);
    pEventHandler = nullptr;

    // Goes last, because DestroyTask returns each slot to this pool.
    bDeleteSlotPool(TaskSlotPool);
    TaskSlotPool = nullptr;
    if (pTaskManager == this)
        pTaskManager = nullptr;
}

void tTaskManager::InsertActive(tTask* task) { ActiveList->AddSorted(check_flip, task); }

void tTaskManager::UnlinkTask(tTask* task)
{
    // Keeps a running pass intact: if the task to be removed is the next in line, the pass moves
    // on to its successor. This must come before Remove, while the link is still valid.
    if (task == pNextTask)
        pNextTask = task->GetNext();
    task->Remove();
}

void tTaskManager::DestroyTask(tTask* task)
{
    // The task was built with placement new in a pool slot, so its destructor is called by hand
    // and the slot freed separately.
    task->~tTask();
    bFree(TaskSlotPool, task);
}

void tTaskManager::DestroyDeletedTasks()
{
    while (!ToBeDeletedList->IsEmpty())
        DestroyTask(AsTask(ToBeDeletedList->RemoveHead()));
}

tTask* tTaskManager::CreateTask(tTaskFunction func, const char* name, int priority, int validStates)
{
    void* slot = bOMalloc(TaskSlotPool);
    if (!slot)
        eeFatalMemory("out of memory for a task");
    tTask* task = new (slot) tTask;

    int length = 0;
    if (name) {
        // Copies at most NAME_SIZE - 1 characters, leaving room for the terminator; a null name
        // becomes an empty one.
        while (length < tTask::NAME_SIZE - 1 && name[length] != '\0') {
            task->szName[length] = name[length];
            ++length;
        }
    }
    task->szName[length] = '\0';

    task->nPriority = priority;
    task->nValidStates = validStates;
    task->func = func;
    task->nEnabled = 1;

    if (validStates & nCurrentState)
        InsertActive(task);
    else
        InactiveList->AddHead(task);

    // Starts from the present, so the first step does not cover all the time before the task
    // existed.
    task->fLastExecutedTime = cNetPadManager::m_bSendingEvents ? m_fLockStepTime : GetSystemTime();
    return task;
}

void tTaskManager::DeleteTask(tTask* task)
{
    if (!task)
        return;
    UnlinkTask(task);
    // Only parked here, because the task may be the one now running; DestroyDeletedTasks frees it
    // later.
    ToBeDeletedList->AddHead(task);
}

void tTaskManager::RunAllTasks()
{
    ++nFrameCounter;

    m_SystemTimer.Update();
    for (tTaskTimer& timer : m_aTaskTimers)
        timer.Update();
    if (cNetPadManager::m_bSendingEvents)
        m_fLockStepTime += g_fDeterministicFrameTime;

    unsigned int passStart = bProfile ? GetTicker() : 0;

    for (bNode* node = ActiveList->GetHead(); node != ActiveList->EndOfList(); node = pNextTask) {
        tTask* task = AsTask(node);
        // Fetched before the task runs, since the task may remove itself. A task inserted between
        // the two waits for the next frame: with 10 running and 30 next, a new 20 is passed over,
        // while a new 40 still runs.
        pNextTask = task->GetNext();
        // fLastExecutedTime stands still for a disabled task, so its first real-time step after
        // enabling spans the whole pause, subject to the clamp.
        if (!task->nEnabled)
            continue;

        // Tasks earlier in the pass may change the state, the front end's
        // context or the lock-step switch, so every rule is read afresh.
        bool lockStep = cNetPadManager::m_bSendingEvents;
        float now = GetSystemTime();
        float dt = lockStep ? g_fDeterministicFrameTime : now - task->fLastExecutedTime;
        dt *= GetTimeScale();
        // Clamped after scaling, so the limits hold for the step the task really gets. After a 0.5
        // s stall in a match it gets 1/15 s, and the rest is dropped, not caught up later.
        dt = ClampFrameTime(dt);
        task->fLastExecutedTime = lockStep ? task->fLastExecutedTime + dt : now;

        if (!bProfile) {
            task->func(task, task->fLastExecutedTime, dt);
            continue;
        }
        unsigned int start = GetTicker();
        task->func(task, task->fLastExecutedTime, dt);
        // The task may have deleted itself; it is not destroyed before the
        // end of the pass, so its statistics can still be written.
        float ms = TickerMilliseconds(start);
        if (task->nExecutionCount == 0 || ms < task->fMinExecutionTime)
            task->fMinExecutionTime = ms;
        if (task->nExecutionCount == 0 || ms > task->fMaxExecutionTime)
            task->fMaxExecutionTime = ms;
        ++task->nExecutionCount;
        // Holds a running sum of milliseconds; dividing by nExecutionCount gives the mean.
        task->fAverageExecutionTime += ms;
        task->fLastExecutionTime = ms;
        task->fSumOfSquaresExecutionTime += ms * ms;
    }
    pNextTask = nullptr;

    if (bProfile) {
        float ms = TickerMilliseconds(passStart);
        if (nExecutionCount == 0 || ms > fMaxExecutionTime) {
            // On a new slowest pass, each active task's latest time is saved, showing how that
            // pass was spent.
            for (bNode* node = ActiveList->GetHead(); node != ActiveList->EndOfList(); node = node->GetNext())
                AsTask(node)->fWorstCaseTime = AsTask(node)->fLastExecutionTime;
            fMaxExecutionTime = ms;
        }
        if (nExecutionCount == 0 || ms < fMinExecutionTime)
            fMinExecutionTime = ms;
        ++nExecutionCount;
        fAverageExecutionTime += ms;
        fSumOfSquaresExecutionTime += ms * ms;
    }

    DestroyDeletedTasks();
}

float tTaskManager::ClampFrameTime(float dt) const
{
    // The boot screens count real time across the long start-up loads, so
    // the cap is lifted for them; the attract demo plays like a match and
    // keeps it.
    bool booting = pFEManager && (pFEManager->mContext & eFE_BOOTING_MODE) && !pFEManager->IsDemoMode();
    if (!booting && dt > MAX_FRAME_TIME)
        dt = MAX_FRAME_TIME;

    // In these two states a short step passes unchanged: 0.005 s stays 0.005, while elsewhere it
    // is raised to 1/120 s.
    if (nCurrentState == nTS_FRONTEND || nCurrentState == nTS_INTERMISSION) {
        if (dt <= 0.0f)
            dt = MIN_MENU_FRAME_TIME;
    } else if (dt <= MIN_FRAME_TIME) {
        dt = MIN_FRAME_TIME;
    }
    return dt;
}

tEvent* tTaskManager::NewState(int state, int extra, int purge)
{
    tEvent* event = pEventManager->MakeEvent(ET_NEW_STATE);
    event->SubType = state;
    event->SubType2 = nCurrentState;
    event->d.TwoLongs[0] = purge;
    event->d.TwoLongs[1] = extra;
    // Only the pending state changes here. nCurrentState and the lists follow when EventHandler
    // receives the event.
    nPendingState = state;
    return event;
}

void tTaskManager::SetState(int state, int purge)
{
    nCurrentState = state;
    nPendingState = state;

    // A value that is not one of the state bits is taken, but runs no timer.
    for (int bit = 0; bit < NUM_TASK_STATES; ++bit) {
        // Tests for equality, so exactly one timer runs, and only if state is a single bit.
        if (state == (1 << bit))
            m_aTaskTimers[bit].Go();
        else
            m_aTaskTimers[bit].Stop();
    }

    bList* leaving = purge ? ToBeDeletedList : InactiveList;
    for (bNode* node = ActiveList->GetHead(); node != ActiveList->EndOfList();) {
        tTask* task = AsTask(node);
        node = node->GetNext();
        // A task stays if its mask shares a bit with the state: mask 6 survives state 4 but not
        // state 1.
        if (!(task->nValidStates & state)) {
            UnlinkTask(task);
            leaving->AddHead(task);
        }
    }

    for (bNode* node = InactiveList->GetHead(); node != InactiveList->EndOfList();) {
        tTask* task = AsTask(node);
        node = node->GetNext();
        if (task->nValidStates & state) {
            task->Remove();
            // fLastExecutedTime is not refreshed, so the first real-time step covers the whole
            // rest until ClampFrameTime cuts it.
            InsertActive(task);
        } else if (purge) {
            task->Remove();
            ToBeDeletedList->AddHead(task);
        }
    }

    DestroyDeletedTasks();
}

int tTaskManager::EventHandler(void* manager, tEvent* event)
{
    if (event->m_type == ET_NEW_STATE)
        static_cast<tTaskManager*>(manager)->SetState(event->SubType, event->d.TwoLongs[0]);
    return 0;
}

float tTaskManager::GetTimeScale() const
{
    // Looks at the pending state, so the speed setting stops applying as soon as leaving the match
    // is requested.
    if (nPendingState != nTS_INGAME || !pTheGame || tGame::ePlaySubState != PSS_GAME_PLAY)
        return 1.0f;
    // Without a match database there is no speed setting to apply.
    cDBGame* db = cDBGame::mDBGameInstance;
    if (!db || !db->GetGameSettings())
        return 1.0f;
    // Speed 0 gives 0.85, 10 gives 0.965 and 20 gives 1.08.
    return 0.85f + 0.23f * static_cast<float>(db->GetGameSettings()->speed) / 20.0f;
}

float tTaskManager::GetStateElapsedTime(int mask) const
{
    if (cNetPadManager::m_bSendingEvents)
        return g_fDeterministicFrameTime * GetTimeScale();

    const tTaskTimer* timer = &m_SystemTimer;
    for (int bit = 0; bit < NUM_TASK_STATES; ++bit) {
        // The lowest set bit wins: mask 6 picks timer 1. A mask without a known bit falls back to
        // the system timer.
        if (mask & (1 << bit)) {
            timer = &m_aTaskTimers[bit];
            break;
        }
    }
    // Seconds and fractions are subtracted separately to keep precision. Going from 0 s and 0.98
    // to 1 s and 0.03 gives 1 - 0.95 = 0.05.
    float elapsed = static_cast<float>(timer->m_nRunningSeconds - timer->m_nOldRunningSeconds) +
                    (timer->m_fFractionalSeconds - timer->m_fOldFractionalSeconds);
    return elapsed * GetTimeScale();
}

float tTaskManager::GetSystemTime() const
{
    return static_cast<float>(m_SystemTimer.m_nRunningSeconds) + m_SystemTimer.m_fFractionalSeconds;
}

void tTaskManager::ResetSystemTime()
{
    for (tTaskTimer& timer : m_aTaskTimers)
        timer.Reset();
    m_SystemTimer.Reset();

    float now = GetSystemTime();
    m_fLockStepTime = now;
    // The clock is back at zero, so an old time stamp would make the next step negative.
    for (bList* list : {ActiveList, InactiveList})
        for (bNode* node = list->GetHead(); node != list->EndOfList(); node = node->GetNext())
            AsTask(node)->fLastExecutedTime = now;

    m_SystemTimer.Go();
    for (int bit = 0; bit < NUM_TASK_STATES; ++bit)
        if (nCurrentState & (1 << bit))
            m_aTaskTimers[bit].Go();
}
