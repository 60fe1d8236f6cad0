// Creating, ordering and deleting tasks, and changing the task lists while a
// pass runs.
#include <algorithm>
#include <cstring>
#include <string>

#include "tests/Global/taskman/TaskManFixture.h"

using TaskListTest = SchedulerTest;

// The constructor alone sets the global pointer, makes the slot pool and puts a permanent handler
// on the event bus, through which state changes arrive. Current and pending state start out equal,
// so no change is outstanding.
TEST_F(TaskListTest, ManagerRegistersItselfAndItsHandler)
{
    EXPECT_EQ(pTaskManager, tasks);
    EXPECT_EQ(tasks->GetState(), nTS_FRONTEND);
    EXPECT_EQ(tasks->nPendingState, nTS_FRONTEND);
    EXPECT_EQ(tasks->bProfile, 0);
    EXPECT_EQ(tasks->nFrameCounter, 0);
    ASSERT_NE(tasks->pEventHandler, nullptr);
    EXPECT_EQ(tasks->pEventHandler->m_Priority, 10000);
    EXPECT_EQ(tasks->pEventHandler->m_DestMask, ED_ALL);
    EXPECT_EQ(tasks->pEventHandler->m_Permanent, 1);
    EXPECT_EQ(tasks->pEventHandler->m_Object, tasks);
    EXPECT_TRUE(InList(&tEventManager::EventHandlerList, tasks->pEventHandler));
    ASSERT_NE(TaskSlotPool, nullptr);
    EXPECT_STREQ(TaskSlotPool->DebugName, "taskman");
    EXPECT_EQ(TaskSlotPool->NumSlots, 70);

    Frame();
    Frame();
    EXPECT_EQ(tasks->nFrameCounter, 2);
}

// Leaves one task in each of the three lists, active, inactive and to be deleted, so the
// destructor has to deal with all of them.
TEST_F(TaskListTest, DestructorLeavesTheBusAndFreesEverything)
{
    Make(1, 5, nTS_FRONTEND);
    Make(2, 5, nTS_INGAME);
    tTask* doomed = Make(3, 5, nTS_FRONTEND);
    tasks->DeleteTask(doomed);
    // Fetched now because the manager that holds the pointer is about to go; afterwards it serves
    // only to search the list.
    tEventHandlerNode* handler = tasks->pEventHandler;

    delete tasks;
    // TearDown deletes this pointer too, and deleting null does nothing.
    tasks = nullptr;
    EXPECT_EQ(pTaskManager, nullptr);
    EXPECT_EQ(TaskSlotPool, nullptr);
    EXPECT_FALSE(InList(&tEventManager::EventHandlerList, handler));
    // A state change now reaches no scheduler.
    EXPECT_EQ(tEventManager::EventHandlerList.CountElements(), 0);
}

TEST_F(TaskListTest, NewTaskIsFilledInAndPlacedByItsMask)
{
    // Moves the system time off zero, so that the stamp checked below cannot pass by being left at
    // zero.
    Frame();
    // As a bit mask, -646 has bits 0, 2, 7 and 9 clear and the rest set. Adding the front-end bit
    // makes the task valid in the current state, so it belongs in the active list.
    tTask* valid = tasks->CreateTask(Record, "Update Pads", 3, -646 | nTS_FRONTEND);
    tTask* other = tasks->CreateTask(Record, "Physics", 22, nTS_INGAME);

    EXPECT_STREQ(valid->szName, "Update Pads");
    EXPECT_EQ(valid->nPriority, 3);
    EXPECT_EQ(valid->nValidStates, -646 | nTS_FRONTEND);
    EXPECT_EQ(valid->func, &SchedulerTest::Record);
    EXPECT_EQ(valid->nEnabled, 1);
    EXPECT_FLOAT_EQ(valid->fLastExecutedTime, tasks->GetSystemTime());
    EXPECT_GT(valid->fLastExecutedTime, 0.0f);
    EXPECT_EQ(valid->nExecutionCount, 0);

    EXPECT_TRUE(InList(tasks->ActiveList, valid));
    EXPECT_TRUE(InList(tasks->InactiveList, other));
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 2);
}

// The name buffer keeps one byte for the terminator. A name of exactly 35 characters survives
// whole, one of 40 loses its last five, and a null name is stored as an empty one.
TEST_F(TaskListTest, LongNamesAreCutTo35Characters)
{
    const std::string exact(35, 'a');
    const struct {
        const char* name;
        std::string kept;
    } cases[] = {
        {"FE StateMachine", "FE StateMachine"},
        {"", ""},
        {nullptr, ""},
        {exact.c_str(), exact},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901234"},
    };
    for (const auto& c : cases) {
        tTask* task = tasks->CreateTask(Record, c.name, 1, -1);
        EXPECT_EQ(std::string(task->szName), c.kept) << (c.name ? c.name : "(null)");
        EXPECT_LT(std::strlen(task->szName), static_cast<size_t>(tTask::NAME_SIZE));
    }
}

// Lower numbers run first, and a new task is linked in ahead of those with its own priority. So 2
// (priority 1) and 4 (priority 3) lead, then the three of priority 5 from newest to oldest: 5, 3,
// 1.
TEST_F(TaskListTest, TasksRunByPriorityAndNewcomersBeforeEqualPriorities)
{
    Make(1, 5, -1);
    Make(2, 1, -1);
    Make(3, 5, -1);
    Make(4, 3, -1);
    Make(5, 5, nTS_FRONTEND);
    Make(6, 0, nTS_INGAME);  // not valid now

    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{2, 4, 5, 3, 1}));
}

// Clearing nEnabled makes the pass skip the task without unlinking it, so it comes back between
// its old neighbours. Making it anew would put it ahead of equal priorities.
TEST_F(TaskListTest, DisabledTaskKeepsItsPlace)
{
    Make(1, 1, -1);
    tTask* middle = Make(2, 2, -1);
    Make(3, 3, -1);

    middle->nEnabled = 0;
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 3}));

    runs.clear();
    middle->nEnabled = 1;
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2, 3}));
}

// The id doubles as the priority, so the run order shows that the 30 tasks beyond the first slots
// are linked as well as the others.
TEST_F(TaskListTest, SlotPoolGrowsBeyondItsFirst70Tasks)
{
    for (int i = 0; i < 100; ++i)
        Make(i, i, -1);
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 100);
    EXPECT_GE(TaskSlotPool->TotalNumSlots, 100);
    Frame();
    ASSERT_EQ(runs.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(runs[i].id, i);
}

namespace {

// Task functions are plain function pointers and cannot capture anything, so the tests talk to
// them through these globals. They outlive a test, and each test that sets the pointers has to
// clear them.
tTask* gTarget = nullptr;
tTask* gSecondTarget = nullptr;
int gCreatePriority = 0;
int gCreateMask = -1;

void DeleteSelf(tTask* task, float time, float dt)
{
    SchedulerTest::Record(task, time, dt);
    pTaskManager->DeleteTask(task);
}

// Deletes its targets on each run, so a test should run one pass with it before the pointers are
// set again.
void DeleteTarget(tTask* task, float time, float dt)
{
    SchedulerTest::Record(task, time, dt);
    pTaskManager->DeleteTask(gTarget);
    if (gSecondTarget)
        pTaskManager->DeleteTask(gSecondTarget);
}

void CreateOnce(tTask* task, float time, float dt)
{
    SchedulerTest::Record(task, time, dt);
    // The pointer doubles as the mark that the task has been made, which keeps later passes from
    // making another.
    if (gTarget)
        return;
    gTarget = pTaskManager->CreateTask(SchedulerTest::Record, "made in the pass", gCreatePriority, gCreateMask);
    // An id that no other task in the test has. It is set in time, as the new task cannot run
    // before this function returns.
    gTarget->lTaskParameter[0] = 99;
}

} // namespace

// DeleteTask moves the running task to another list in the middle of the pass. The pass must still
// reach task 3, and the slot comes back when the pass ends: three in use before, two after.
TEST_F(TaskListTest, TaskDeletingItselfRunsOnceAndReturnsItsSlot)
{
    Make(1, 1, -1);
    tTask* self = Make(2, 2, -1, DeleteSelf);
    Make(3, 3, -1);
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 3);

    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(InList(tasks->ActiveList, self));
    EXPECT_TRUE(tasks->ToBeDeletedList->IsEmpty());
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 2);

    runs.clear();
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 3}));
}

// Deleting outside a pass also just moves the task: it will not run again, but its slot stays in
// use until the next pass is over.
TEST_F(TaskListTest, DeletedTaskWaitsInItsListUntilThePassEnds)
{
    tTask* doomed = Make(1, 1, -1);
    Make(2, 2, -1);
    tasks->DeleteTask(doomed);
    EXPECT_TRUE(InList(tasks->ToBeDeletedList, doomed));
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 2);

    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{2}));
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 1);
}

// No pass is run here; delivering the state change empties the list by itself, and an inactive
// task can be deleted like an active one.
TEST_F(TaskListTest, DeletedTaskIsDestroyedByTheNextStateChange)
{
    tTask* doomed = Make(1, 1, nTS_INGAME);  // inactive
    Make(2, 2, -1);
    tasks->DeleteTask(doomed);
    ChangeState(nTS_INGAME);
    EXPECT_TRUE(tasks->ToBeDeletedList->IsEmpty());
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 1);
}

// The pass remembers the next task before it calls the current one, so deleting that next task
// must move the memory on to task 4. Of four slots, three stay in use, or two when the deleter
// goes as well.
TEST_F(TaskListTest, RunningTaskMayDeleteTheTaskAfterIt)
{
    const struct {
        const char* what;
        bool alsoDeleteSelf;
    } cases[] = {{"the next task", false}, {"itself and the next task", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(nTS_FRONTEND);
        Make(1, 1, -1);
        tTask* deleter = Make(2, 2, -1, DeleteTarget);
        gTarget = Make(3, 3, -1);
        gSecondTarget = c.alsoDeleteSelf ? deleter : nullptr;
        Make(4, 4, -1);

        Frame();
        EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2, 4}));
        EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, c.alsoDeleteSelf ? 2 : 3);
        gTarget = gSecondTarget = nullptr;
    }
}

// The pass goes from the running task straight to the one it remembered, so a newcomer linked
// between them waits for the next pass. Priority 20 waits too, since it goes ahead of its equal;
// 25 lands between 20 and 30 and is still reached.
TEST_F(TaskListTest, TaskCreatedInThePassRunsOnlyBeyondTheRememberedTask)
{
    // The running task has priority 10; the one after it, 20.
    const struct {
        const char* where;
        int priority;
        int mask;
        bool runsThisPass;
    } cases[] = {
        {"before the running task", 5, -1, false},
        {"before the running task, equal priority", 10, -1, false},
        {"directly after the running task", 15, -1, false},
        {"before the remembered task, equal priority", 20, -1, false},
        {"beyond the remembered task", 25, -1, true},
        {"invalid in the current state", 25, nTS_INGAME, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Start(nTS_FRONTEND);
        // The pointer left by the last case would stop CreateOnce from making this case's task.
        gTarget = nullptr;
        gCreatePriority = c.priority;
        gCreateMask = c.mask;
        Make(1, 10, -1, CreateOnce);
        Make(2, 20, -1);
        Make(3, 30, -1);

        Frame();
        std::vector<int> order = RunOrder();
        bool ran = std::find(order.begin(), order.end(), 99) != order.end();
        EXPECT_EQ(ran, c.runsThisPass);
        EXPECT_EQ(order.size(), c.runsThisPass ? 4u : 3u);

        runs.clear();
        Frame();
        order = RunOrder();
        ran = std::find(order.begin(), order.end(), 99) != order.end();
        // By the second pass position no longer matters: the new task runs in each case but the
        // one whose mask rules out the current state.
        EXPECT_EQ(ran, c.mask == -1);
    }
    gTarget = nullptr;
}
