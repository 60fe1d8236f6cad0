// The frame time each task is handed: scaling, cap, floors, lock-step play,
// the state timers and the system time.
#include "tests/Global/taskman/TaskManFixture.h"

using FrameTimeTest = SchedulerTest;

namespace {
// Absolute slack in seconds for times that come from the clock and pass through floats. It is far
// smaller than one field, so a frame too many or too few still fails.
constexpr double kTolerance = 1e-5;
}

// CreateTask stamps a new task with the current system time, so even its first dt is a full field
// here: the blank in Frame falls between the creation and the run.
TEST_F(FrameTimeTest, TaskGetsTheTimeSinceItsOwnLastRun)
{
    Make(1, 1, -1);
    Frame();
    Frame();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].dt, FieldSeconds(), kTolerance);
    EXPECT_NEAR(runs[1].dt, FieldSeconds(), kTolerance);
    EXPECT_FLOAT_EQ(runs[1].time, tasks->GetSystemTime());
    EXPECT_NEAR(runs[1].time, 2 * FieldSeconds(), kTolerance);

    // A task skipped for a pass gets both frames at its next run.
    tTask* skipped = Make(2, 2, -1);
    // Made after two frames, the task is stamped with the present time. A stamp of zero would add
    // those two fields to its first dt.
    EXPECT_EQ(skipped->fLastExecutedTime, tasks->GetSystemTime());
    // A disabled task is passed over without a new stamp, so its time keeps adding up. One skipped
    // frame plus the next give the second entry below two fields, while the first task still sees
    // one.
    skipped->nEnabled = 0;
    Frame();
    skipped->nEnabled = 1;
    runs.clear();
    Frame();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].dt, FieldSeconds(), kTolerance);
    EXPECT_NEAR(runs[1].dt, 2 * FieldSeconds(), kTolerance);
}

// With no time gone by since a task's last run, it is handed a small minimum instead of zero. The
// minimum depends on the state: 0.0001 s in the front end and intermission, 1/120 s in the other
// states listed.
TEST_F(FrameTimeTest, TwoPassesInOneTickGetTheFloorOfTheState)
{
    const struct {
        int state;
        float floor;
    } cases[] = {
        {nTS_FRONTEND, 0.0001f},      {nTS_INTERMISSION, 0.0001f}, {nTS_INGAME, 0.008333334f},
        {nTS_USERPAUSE, 0.008333334f}, {nTS_LIMBO, 0.008333334f},   {nTS_AUTOREPLAY, 0.008333334f},
        {nTS_CD_ERROR, 0.008333334f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Start(c.state);
        Make(1, 1, -1);
        Frame();
        runs.clear();
        // Called without Frame, so no vertical blank passes and the measured time is zero.
        // Whatever dt is recorded comes from the floor alone.
        tasks->RunAllTasks();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].dt, c.floor);
        // The run time stays the system time; the floor does not move it on.
        EXPECT_FLOAT_EQ(runs[0].time, tasks->GetSystemTime());
    }
}

// A task that was not valid for a long time would get the whole gap as one dt at its next run. The
// cap cuts that to 1/15 s, except when booting is the front end's sole context bit: with the demo
// bit added the cap is back.
TEST_F(FrameTimeTest, TaskInactiveForTenSecondsIsCappedUnlessBooting)
{
    const struct {
        const char* what;
        bool frontEnd;
        int context;
        bool capped;
    } cases[] = {
        {"no front end yet", false, 0, true},
        {"front end", true, eFE_FRONT_END, true},
        {"in game", true, eFE_IN_GAME, true},
        {"booting", true, eFE_BOOTING_MODE, false},
        {"booting in the attract demo", true, eFE_BOOTING_MODE | eFE_DEMO_MODE, true},
    };
    // Ten seconds at 60 fields a second, far above the cap of 1/15 s, which is four such fields.
    const int fields = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(nTS_FRONTEND);
        frontEnd.mContext = static_cast<eFE_CONTEXT>(c.context);
        pFEManager = c.frontEnd ? &frontEnd : nullptr;
        // Valid in game only, so it sits inactive through the wait. The state change below makes
        // it active but leaves its old stamp, and the uncapped case relies on that to see all 600
        // fields.
        Make(1, 1, nTS_INGAME);
        for (int i = 0; i < fields; ++i)
            eeWaitVBlank();
        ChangeState(nTS_INGAME);
        tasks->RunAllTasks();
        ASSERT_EQ(runs.size(), 1u);
        if (c.capped)
            EXPECT_EQ(runs[0].dt, 0.06666667f);
        else
            EXPECT_NEAR(runs[0].dt, fields * FieldSeconds(), 1e-3);
    }
}

// The game speed changes the time scale only while all the conditions hold together: in game
// requested, a match, the game-play sub-state and a match database. The three speeds fit 0.85 +
// 0.0115 * speed, so speed 10 gives 0.85 + 0.115 = 0.965.
TEST_F(FrameTimeTest, TimeScaleAppliesOnlyInLivePlay)
{
    const struct {
        const char* what;
        int pendingState;
        bool match;
        tPlaySubState subState;
        bool database;
        int speed;
        float scale;
    } cases[] = {
        {"live play, speed 10", nTS_INGAME, true, PSS_GAME_PLAY, true, 10, 0.965f},
        {"live play, speed 20", nTS_INGAME, true, PSS_GAME_PLAY, true, 20, 1.08f},
        {"live play, speed 0", nTS_INGAME, true, PSS_GAME_PLAY, true, 0, 0.85f},
        {"automatic replay", nTS_AUTOREPLAY, true, PSS_GAME_PLAY, true, 10, 1.0f},
        {"user replay", nTS_USERREPLAY, true, PSS_GAME_PLAY, true, 10, 1.0f},
        {"pause", nTS_USERPAUSE, true, PSS_GAME_PLAY, true, 10, 1.0f},
        {"no match", nTS_INGAME, false, PSS_GAME_PLAY, true, 10, 1.0f},
        {"faceoff", nTS_INGAME, true, PSS_DOING_FACEOFF, true, 10, 1.0f},
        {"shootout", nTS_INGAME, true, PSS_SHOOTOUT, true, 10, 1.0f},
        {"no match database", nTS_INGAME, true, PSS_GAME_PLAY, false, 10, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.pendingState);
        // LivePlay sets up the full set of conditions and the lines below take one away, so they
        // have to come after it.
        LivePlay(c.speed);
        if (!c.match)
            pTheGame = nullptr;
        tGame::ePlaySubState = c.subState;
        if (!c.database)
            cDBGame::mDBGameInstance = nullptr;
        EXPECT_NEAR(tasks->GetTimeScale(), c.scale, 1e-6);

        Make(1, 1, -1);
        Frame();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR(runs[0].dt, FieldSeconds() * c.scale, kTolerance);
    }
}

// The scale is chosen by the pending state, not the current one. NewState sets the pending state
// at once, but the current state waits for the event to be delivered, which this test never does.
TEST_F(FrameTimeTest, TimeScaleFollowsTheRequestedStateAtOnce)
{
    Start(nTS_USERPAUSE);
    LivePlay(10);
    EXPECT_EQ(tasks->GetTimeScale(), 1.0f);
    tasks->NewState(nTS_INGAME, 65535, 0);
    EXPECT_EQ(tasks->GetState(), nTS_USERPAUSE);
    EXPECT_NEAR(tasks->GetTimeScale(), 0.965f, 1e-6);
}

// During the exchange the agreed frame time replaces the measured one, and the time scale still
// applies: 0.03 s becomes 0.03 * 0.965 = 0.02895 s in live play. Neither the floor nor the clock
// plays a part.
TEST_F(FrameTimeTest, LockStepPlayHandsEveryTaskTheFixedFrameTime)
{
    const struct {
        const char* what;
        bool livePlay;
        float scale;
    } cases[] = {{"stoppage", false, 1.0f}, {"live play at speed 10", true, 0.965f}};
    // The stoppage has to come first. Start rebuilds the managers but leaves the match and
    // database that LivePlay sets, so they would carry over into a later case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(nTS_INGAME);
        if (c.livePlay)
            LivePlay(10);
        cNetPadManager::m_bSendingEvents = true;
        g_fDeterministicFrameTime = 0.03f;
        tTask* task = Make(1, 1, -1);
        float created = task->fLastExecutedTime;

        Frame();
        tasks->RunAllTasks();  // same tick: still a full step
        ASSERT_EQ(runs.size(), 2u);
        // Computed with the same float product as the scheduler's, so the runs can be compared
        // exactly; the table's value is checked with a tolerance.
        float step = 0.03f * tasks->GetTimeScale();
        EXPECT_NEAR(step, 0.03f * c.scale, 1e-6);
        EXPECT_EQ(runs[0].dt, step);
        EXPECT_EQ(runs[1].dt, step);
        // Run times advance by the steps, not by the clock.
        EXPECT_EQ(runs[0].time, created + step);
        EXPECT_EQ(runs[1].time, created + step + step);
        // The front end is not the current state here, yet its timer reports the step: in
        // lock-step play the mask makes no difference.
        EXPECT_EQ(tasks->GetStateElapsedTime(nTS_FRONTEND), step);
        cNetPadManager::m_bSendingEvents = false;
    }
}

// Two linked consoles whose own clocks run apart (one frame of this
// console's lasts one field, the other's three) hand a task made during the
// exchange the same run times.
TEST_F(FrameTimeTest, ATaskMadeDuringLockStepPlayStartsFromTheAgreedTime)
{
    // Plays one console's side from a fresh scheduler and returns the run times of the task made
    // halfway.
    auto console = [&](int fieldsPerFrame) {
        Start(nTS_INGAME);
        Make(1, 1, -1);
        for (int i = 0; i < 5; ++i)
            Frame();
        // Puts the system time back to zero after the ordinary frames, so that the exchange counts
        // from the same point on both consoles.
        tasks->ResetSystemTime();
        cNetPadManager::m_bSendingEvents = true;
        g_fDeterministicFrameTime = 0.02f;
        // Waits for all but the last field itself, as Frame waits for one more: with three fields
        // a frame, two here and one there.
        auto frame = [&] {
            for (int field = 1; field < fieldsPerFrame; ++field)
                eeWaitVBlank();
            Frame();
        };
        for (int i = 0; i < 10; ++i)
            frame();
        // Ten steps have been agreed by now, so the task must be stamped 10 * 0.02 = 0.2 s. A
        // stamp from the clock would differ, as 10 fields have passed on one console and 30 on the
        // other.
        Make(2, 2, -1);
        runs.clear();
        for (int i = 0; i < 3; ++i)
            frame();
        cNetPadManager::m_bSendingEvents = false;
        std::vector<float> times;
        for (const TaskRun& run : runs)
            if (run.id == 2)
                times.push_back(run.time);
        return times;
    };
    const std::vector<float> quick = console(1);
    const std::vector<float> slow = console(3);
    ASSERT_EQ(quick.size(), 3u);
    EXPECT_EQ(quick, slow);
    EXPECT_NEAR(quick[0], 11 * 0.02f, 1e-5) << "ten frames before it was made and its first";
}

// Each state has its own timer, and it reads zero once a frame has passed in another state. A mask
// with several bits is answered by its lowest one, and a mask without a state bit by the system
// timer.
TEST_F(FrameTimeTest, StateElapsedTimeIsTheLastFrameOfThatStateOnly)
{
    Start(nTS_INGAME);
    Frame();
    EXPECT_NEAR(tasks->GetStateElapsedTime(nTS_INGAME), FieldSeconds(), kTolerance);

    ChangeState(nTS_USERPAUSE);
    Frame();
    const struct {
        const char* what;
        int mask;
        double elapsed;
    } cases[] = {
        {"the paused game", nTS_INGAME, 0.0},
        {"the pause", nTS_USERPAUSE, FieldSeconds()},
        {"front end, never current", nTS_FRONTEND, 0.0},
        {"lowest bit of several: in game", nTS_INGAME | nTS_USERPAUSE, 0.0},
        {"lowest bit of several: pause", nTS_USERPAUSE | nTS_MOVIEPLAYER, FieldSeconds()},
        {"no state bit: the system timer", 0, FieldSeconds()},
        {"beyond the state bits: the system timer", 2048, FieldSeconds()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(tasks->GetStateElapsedTime(c.mask), c.elapsed, kTolerance);
    }
}

TEST_F(FrameTimeTest, StateElapsedTimeIsScaledInLivePlay)
{
    Start(nTS_INGAME);
    LivePlay(10);
    Frame();
    EXPECT_NEAR(tasks->GetStateElapsedTime(nTS_INGAME), FieldSeconds() * 0.965, kTolerance);
}

// The tasks' stamps must go back together with the clock. If the active task kept its stamp of
// five fields, its next run would seem to come before its last one.
TEST_F(FrameTimeTest, ResetSystemTimeRestartsFromZero)
{
    tTask* active = Make(1, 1, -1);
    tTask* inactive = Make(2, 1, nTS_INGAME);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_NEAR(tasks->GetSystemTime(), 5 * FieldSeconds(), kTolerance);

    tasks->ResetSystemTime();
    EXPECT_EQ(tasks->GetSystemTime(), 0.0f);
    EXPECT_EQ(active->fLastExecutedTime, 0.0f);
    EXPECT_EQ(inactive->fLastExecutedTime, 0.0f);
    EXPECT_EQ(tasks->m_SystemTimer.m_bIsTimeFrozen, 0);
    EXPECT_EQ(tasks->m_aTaskTimers[0].m_bIsTimeFrozen, 0);  // front end, current
    // The in-game timer stays frozen because that state is not current; the reset must not set it
    // going.
    EXPECT_EQ(tasks->m_aTaskTimers[1].m_bIsTimeFrozen, 1);

    runs.clear();
    Frame();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].dt, FieldSeconds(), kTolerance);
    EXPECT_NEAR(runs[0].time, FieldSeconds(), kTolerance);
    EXPECT_NEAR(tasks->GetStateElapsedTime(nTS_FRONTEND), FieldSeconds(), kTolerance);
    EXPECT_EQ(tasks->GetStateElapsedTime(nTS_INGAME), 0.0f);
}

namespace {
// Spends exactly one field inside the task, which gives the profiler a known time to measure.
void WaitOneField(tTask*, float, float) { eeWaitVBlank(); }
} // namespace

// Times are kept in milliseconds, and runs made before bProfile is set are not counted, hence two
// runs after three frames.
TEST_F(FrameTimeTest, ProfilingMeasuresEachTaskAndThePass)
{
    tTask* slow = tasks->CreateTask(WaitOneField, "slow", 1, -1);
    tTask* fast = Make(2, 2, -1);
    Frame();
    EXPECT_EQ(slow->nExecutionCount, 0);  // off unless switched on
    EXPECT_EQ(tasks->nExecutionCount, 0);

    tasks->bProfile = 1;
    Frame();
    Frame();
    const double fieldMs = FieldSeconds() * 1000.0;
    EXPECT_EQ(slow->nExecutionCount, 2);
    EXPECT_NEAR(slow->fLastExecutionTime, fieldMs, 1e-3);
    EXPECT_NEAR(slow->fMinExecutionTime, fieldMs, 1e-3);
    EXPECT_NEAR(slow->fMaxExecutionTime, fieldMs, 1e-3);
    // This field holds the sum of the runs, two fields after two runs; a mean needs a division by
    // nExecutionCount.
    EXPECT_NEAR(slow->fAverageExecutionTime, 2 * fieldMs, 2e-3);
    EXPECT_NEAR(slow->fSumOfSquaresExecutionTime, 2 * fieldMs * fieldMs, 0.1);
    EXPECT_NEAR(slow->fWorstCaseTime, fieldMs, 1e-3);
    EXPECT_EQ(fast->nExecutionCount, 2);
    // Headless time moves with the vertical blanks, so a task that waits for none measures exactly
    // zero.
    EXPECT_EQ(fast->fMaxExecutionTime, 0.0f);

    EXPECT_EQ(tasks->nExecutionCount, 2);
    // The pass lasts as long as its slow task. The blank that Frame waits for comes before
    // RunAllTasks and is not counted.
    EXPECT_NEAR(tasks->fMaxExecutionTime, fieldMs, 1e-3);
    EXPECT_NEAR(tasks->fMinExecutionTime, fieldMs, 1e-3);
    EXPECT_NEAR(tasks->fAverageExecutionTime, 2 * fieldMs, 2e-3);
}
