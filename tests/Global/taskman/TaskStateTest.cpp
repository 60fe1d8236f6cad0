// Task states: requests through the event bus, the switch of the task lists,
// purging and the state timers.
#include "tests/Global/taskman/TaskManFixture.h"

using TaskStateTest = SchedulerTest;

namespace {

struct SeenState {
    int current;  // the scheduler's state while the handler ran
    int requested;
    int previous;
};
std::vector<SeenState> gSeen;

// Registered below the scheduler's own handler, as every game handler is.
int WatchNewState(tEvent* event)
{
    if (event->m_type == ET_NEW_STATE)
        gSeen.push_back({pTaskManager->GetState(), event->SubType, event->SubType2});
    return 0;
}

int gRequest = 0;

void RequestState(tTask* task, float time, float dt)
{
    SchedulerTest::Record(task, time, dt);
    pTaskManager->NewState(gRequest, 65535, 0);
}

} // namespace

TEST_F(TaskStateTest, NewStatePostsTheRequestAndRecordsItAtOnce)
{
    tEvent* event = tasks->NewState(nTS_INGAME, 65535, 1);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->m_type, ET_NEW_STATE);
    EXPECT_EQ(event->SubType, nTS_INGAME);
    EXPECT_EQ(event->SubType2, nTS_FRONTEND);
    EXPECT_EQ(event->d.TwoLongs[0], 1);
    EXPECT_EQ(event->d.TwoLongs[1], 65535);
    EXPECT_TRUE(InList(&tEventManager::PostedEventList, event));

    EXPECT_EQ(tasks->nPendingState, nTS_INGAME);
    EXPECT_EQ(tasks->GetState(), nTS_FRONTEND);
    Deliver();
    EXPECT_EQ(tasks->GetState(), nTS_INGAME);
    EXPECT_EQ(tasks->nPendingState, nTS_INGAME);
}

TEST_F(TaskStateTest, OtherHandlersHearTheChangeWhileTheOldStateHolds)
{
    gSeen.clear();
    events->AddEventHandler(WatchNewState, 9999, ED_ALL, 1);
    ChangeState(nTS_INGAME);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].current, nTS_FRONTEND);
    EXPECT_EQ(tasks->GetState(), nTS_INGAME);
}

TEST_F(TaskStateTest, LaterOfTwoRequestsInOneFrameWins)
{
    gSeen.clear();
    events->AddEventHandler(WatchNewState, 9999, ED_ALL, 1);
    tasks->NewState(nTS_INGAME, 65535, 0);
    tasks->NewState(nTS_USERPAUSE, 65535, 0);
    EXPECT_EQ(tasks->nPendingState, nTS_USERPAUSE);
    EXPECT_EQ(tasks->GetState(), nTS_FRONTEND);

    Deliver();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].requested, nTS_INGAME);
    EXPECT_EQ(gSeen[1].requested, nTS_USERPAUSE);
    // Both were requested while the front end held.
    EXPECT_EQ(gSeen[0].previous, nTS_FRONTEND);
    EXPECT_EQ(gSeen[1].previous, nTS_FRONTEND);
    // The first was already in force when the second was delivered.
    EXPECT_EQ(gSeen[1].current, nTS_INGAME);
    EXPECT_EQ(tasks->GetState(), nTS_USERPAUSE);
}

TEST_F(TaskStateTest, StateChangeMovesTasksByTheirMasks)
{
    tTask* frontEndOnly = Make(1, 1, nTS_FRONTEND);
    tTask* always = Make(2, 2, -1);
    tTask* gameEarly = Make(3, 1, nTS_INGAME);
    tTask* gameLate = Make(4, 3, -646);  // every state but front end, limbo, viewer, movie player

    ChangeState(nTS_INGAME);
    EXPECT_TRUE(InList(tasks->InactiveList, frontEndOnly));
    EXPECT_TRUE(InList(tasks->ActiveList, always));
    EXPECT_TRUE(InList(tasks->ActiveList, gameEarly));
    EXPECT_TRUE(InList(tasks->ActiveList, gameLate));
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{3, 2, 4}));

    runs.clear();
    ChangeState(nTS_FRONTEND);
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2}));
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 4);
}

TEST_F(TaskStateTest, NewSetOfTasksStartsWithTheNextFrame)
{
    // As in the program: the request comes from a task, the bus delivers at
    // 52 and "EndFrame" at 54 runs in every state.
    gRequest = nTS_INGAME;
    Make(1, 10, nTS_FRONTEND, RequestState);
    MakeDelivery();
    Make(2, 30, nTS_INGAME);
    Make(3, 54, -1);
    Make(4, 56, nTS_FRONTEND);
    Make(5, 60, nTS_INGAME);

    Frame();
    // Only a newly valid task placed beyond "EndFrame" still runs this pass.
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(tasks->GetState(), nTS_INGAME);

    runs.clear();
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{2, 3, 5}));
}

TEST_F(TaskStateTest, PassSurvivesTheStateChangeRemovingTheNextTask)
{
    gRequest = nTS_INGAME;
    Make(1, 10, nTS_FRONTEND, RequestState);
    MakeDelivery();
    Make(2, 53, nTS_FRONTEND);  // directly after the delivery, leaves with the front end
    Make(3, 54, -1);
    Make(4, 55, -1);

    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 3, 4}));
}

TEST_F(TaskStateTest, PurgeDestroysEveryTaskInvalidInTheNewState)
{
    tTask* frontEndOnly = Make(1, 1, nTS_FRONTEND);
    Make(2, 2, -1);
    Make(3, 3, nTS_INGAME);
    Make(4, 4, nTS_USERPAUSE);  // inactive and invalid in the new state too
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 4);
    (void)frontEndOnly;

    ChangeState(nTS_INGAME, 1);
    EXPECT_EQ(TaskSlotPool->NumAllocatedSlots, 2);
    EXPECT_TRUE(tasks->InactiveList->IsEmpty());
    EXPECT_TRUE(tasks->ToBeDeletedList->IsEmpty());
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{2, 3}));

    runs.clear();
    ChangeState(nTS_FRONTEND);
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{2}));
}

TEST_F(TaskStateTest, OnlyTheCurrentStateTimerRuns)
{
    Frame();
    EXPECT_NEAR(tasks->GetStateElapsedTime(nTS_FRONTEND), FieldSeconds(), 1e-5);

    ChangeState(nTS_INGAME);
    for (int bit = 0; bit < NUM_TASK_STATES; ++bit)
        EXPECT_EQ(tasks->m_aTaskTimers[bit].m_bIsTimeFrozen, bit == 1 ? 0 : 1) << bit;
    Frame();
    EXPECT_NEAR(tasks->GetStateElapsedTime(nTS_INGAME), FieldSeconds(), 1e-5);
    EXPECT_EQ(tasks->GetStateElapsedTime(nTS_FRONTEND), 0.0f);
}

TEST_F(TaskStateTest, StateValueOfSeveralBitsIsTakenButRunsNoTimer)
{
    Make(1, 1, nTS_INGAME);
    Make(2, 2, nTS_USERPAUSE);
    Make(3, 3, nTS_FRONTEND);

    ChangeState(nTS_INGAME | nTS_USERPAUSE);
    EXPECT_EQ(tasks->GetState(), nTS_INGAME | nTS_USERPAUSE);
    Frame();
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2}));
    for (const tTaskTimer& timer : tasks->m_aTaskTimers)
        EXPECT_EQ(timer.m_bIsTimeFrozen, 1);
    EXPECT_NEAR(tasks->GetStateElapsedTime(0), FieldSeconds(), 1e-5);
}
