// Game clocks: lists and status, counting, pausing by task state, expiry and
// callbacks, and the period clock's display.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/ee/ee.h"

namespace {

// TraversebList gives the position of the clock counted from 1, or 0 if it is not in the list, so
// any non-zero result means that it was found.
bool InList(const bList& list, const tClock& clock) { return list.TraversebList(&clock) != 0; }

// The status and the list agree: on and paused clocks are active, the others
// inactive.
void ExpectListMatchesStatus(const tClock& clock)
{
    // CLOCK_OFF and CLOCK_DONE are the inactive ones. Both lists are checked, so a clock that is
    // in both or in neither fails as well.
    bool active = clock.eStatus == CLOCK_ON || clock.eStatus == CLOCK_PAUSED;
    EXPECT_EQ(InList(tClockManager::ActiveList, clock), active);
    EXPECT_EQ(InList(tClockManager::InactiveList, clock), !active);
}

// A copy of what the callback saw at the moment it ran. Looking at the clock after the update
// could not show whether its status and counter were set before or after the call.
struct Expiry {
    unsigned long param1;
    unsigned long param2;
    float counter;  // the clock's counter when the callback ran
    eCLOCK_STATUS status;
};
// Callbacks are plain functions with no object of their own, so their results go into a global.
// SetUp empties it, and tests that loop over cases empty it again for each case.
std::vector<Expiry> gExpiries;

tClock* ClockOf(unsigned long param) { return reinterpret_cast<tClock*>(param); }
unsigned long ParamOf(tClock* clock) { return reinterpret_cast<unsigned long>(clock); }

// Treats param1 as the address of a clock and reads through it. A test whose clock can expire with
// this callback must therefore set ulCallbackParam1 to ParamOf of that clock before the update.
void RecordExpiry(unsigned long param1, unsigned long param2)
{
    tClock* clock = ClockOf(param1);
    gExpiries.push_back({param1, param2, clock->counter, clock->eStatus});
}

class ClockTest : public ::testing::Test {
protected:
    // The length of one video field, about 0.0167 seconds at 59.94 fields a second. Each call of
    // Frame moves unscaled time on by this much.
    static double FieldSeconds() { return 1.0 / eeFieldRate(); }

    void SetUp() override
    {
        gExpiries.clear();
        // The order matters: Initialize registers an event handler and a task, so the event
        // manager and the task manager must both exist before it runs.
        events = new tEventManager();
        tasks = new tTaskManager(nTS_INGAME);
        tClockManager::Initialize();
        // Tasks with lower numbers run first. At 52, events are delivered after the clocks have
        // counted at 2, so a change of state reaches the clocks only once the frame's counting is
        // done.
        tasks->CreateTask(tEventManager::SendAllPostedEvents, "Send all Posted Events", 52, -1);
    }

    void TearDown() override
    {
        delete tasks;
        delete events;
        // Some tests point these globals at objects on their own stack, which are gone by now.
        // Clearing them keeps the next test from reading dead objects.
        pTheGame = nullptr;
        tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
        cDBGame::mDBGameInstance = nullptr;
        // Every test's clocks are gone with its scope.
        EXPECT_TRUE(tClockManager::ActiveList.IsEmpty());
        EXPECT_TRUE(tClockManager::InactiveList.IsEmpty());
    }

    // Runs one whole scheduler frame: a field passes, the clocks count it, and posted events are
    // delivered after that. Tests that depend on this order use it instead of Update.
    void Frame()
    {
        eeWaitVBlank();
        tasks->RunAllTasks();
    }

    // The state takes effect within the frame, as a request from a task would.
    void FrameChangingState(int state)
    {
        tasks->NewState(state, 65535, 0);
        Frame();
    }

    // Calls the clock task's function directly with a chosen time step. No field passes and no
    // events are delivered, so a step such as 0.5 can be compared exactly.
    static void Update(float dt) { tClockManager::Update(nullptr, 0.0f, dt); }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
};

} // namespace

TEST_F(ClockTest, InitializeRegistersTheHandlerAndTheTask)
{
    ASSERT_NE(tClockManager::pEventHandler, nullptr);
    EXPECT_EQ(tClockManager::pEventHandler->m_Priority, 0);
    EXPECT_EQ(tClockManager::pEventHandler->m_DestMask, ED_CLOCK_MANAGER);
    EXPECT_EQ(tClockManager::pEventHandler->m_Permanent, 1);
    EXPECT_FALSE(tClockManager::pEventHandler->m_bObjectForm);

    tTask* task = tClockManager::pClockManagerTask;
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->szName, "Update Clocks");
    EXPECT_EQ(task->nPriority, 2);
    // A mask of -1 has every bit set, so this task runs in every state, pauses included. Stopping
    // for a pause is decided for each clock by its own nActiveStates.
    EXPECT_EQ(task->nValidStates, -1);
    EXPECT_EQ(task->func, &tClockManager::Update);
}

TEST_F(ClockTest, NewClockIsOffAtTheFrontOfTheInactiveList)
{
    tClock first(1.0f, 5.0f, -1.0f, nTS_INGAME, RecordExpiry, true);
    tClock second(0.0f, 2.0f, 1.0f, -1, nullptr, false);
    EXPECT_EQ(first.counter, 1.0f);
    EXPECT_EQ(first.end, 5.0f);
    EXPECT_EQ(first.fTimeScale, -1.0f);
    EXPECT_EQ(first.nActiveStates, nTS_INGAME);
    EXPECT_EQ(first.CompletionCallback, &RecordExpiry);
    EXPECT_EQ(first.bRealTime, 1);
    EXPECT_EQ(first.eStatus, CLOCK_OFF);
    // The positions count from 1, so the clock made last comes first and the earlier one has moved
    // to second place.
    EXPECT_EQ(tClockManager::InactiveList.TraversebList(&second), 1);
    EXPECT_EQ(tClockManager::InactiveList.TraversebList(&first), 2);

    tClock* made = new tClock(0.0f, 1.0f, 1.0f, -1, nullptr, false);
    made->Start();
    // Deleting a running clock must take it out of the active list, or the next update would walk
    // into freed memory.
    delete made;
    EXPECT_EQ(tClockManager::ActiveList.CountElements(), 0);
    EXPECT_EQ(tClockManager::InactiveList.CountElements(), 2);
}

TEST_F(ClockTest, OperationsKeepStatusAndListTogether)
{
    tClock clock(0.0f, 10.0f, 1.0f, nTS_INGAME, nullptr, false);
    tClock other(0.0f, 10.0f, 1.0f, -1, nullptr, false);
    // Started first, so that `clock` has to be put in front of it and the check of the list's head
    // means something.
    other.Start();

    clock.Start();
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
    EXPECT_EQ(tClockManager::ActiveList.GetHead(), &clock);
    ExpectListMatchesStatus(clock);

    clock.Stop();
    EXPECT_EQ(clock.eStatus, CLOCK_OFF);
    ExpectListMatchesStatus(clock);

    clock.Start();
    // Reset loads a new counter, end and rate, but it also switches a running clock off. A caller
    // that wants it to go on must call Start afterwards.
    clock.Reset(3.0f, 4.0f, -1.0f);
    EXPECT_EQ(clock.eStatus, CLOCK_OFF);
    EXPECT_EQ(clock.counter, 3.0f);
    EXPECT_EQ(clock.end, 4.0f);
    EXPECT_EQ(clock.fTimeScale, -1.0f);
    ExpectListMatchesStatus(clock);

    clock.Start();
    // Init goes further than Reset: it replaces the state mask, the callback and the real-time
    // flag too. It likewise leaves the clock off.
    clock.Init(1.0f, 2.0f, 1.0f, -1, RecordExpiry, true);
    EXPECT_EQ(clock.eStatus, CLOCK_OFF);
    EXPECT_EQ(clock.nActiveStates, -1);
    EXPECT_EQ(clock.bRealTime, 1);
    ExpectListMatchesStatus(clock);

    // Starting a clock that is already on leaves it where it is.
    clock.Start();
    other.Stop();
    // Stopping and starting `other` brings it to the front. If the second clock.Start() put its
    // clock into the list again, `clock` would become the head and the last check would fail.
    other.Start();
    EXPECT_EQ(tClockManager::ActiveList.GetHead(), &other);
    clock.Start();
    EXPECT_EQ(tClockManager::ActiveList.GetHead(), &other);
}

TEST_F(ClockTest, ClockCountsByItsRateEachFrame)
{
    tClock up(0.0f, 100.0f, 1.0f, -1, nullptr, false);
    tClock down(50.0f, 0.0f, -1.0f, -1, nullptr, false);
    tClock slow(0.0f, 100.0f, 0.5f, -1, nullptr, false);
    tClock off(0.0f, 100.0f, 1.0f, -1, nullptr, false);
    up.Start();
    down.Start();
    slow.Start();
    Frame();
    Frame();
    EXPECT_NEAR(up.counter, 2 * FieldSeconds(), 1e-5);
    EXPECT_NEAR(down.counter, 50.0 - 2 * FieldSeconds(), 1e-5);
    // At a rate of 0.5, two fields add up to the length of one. The clock that was never started
    // stays at exactly 0.
    EXPECT_NEAR(slow.counter, FieldSeconds(), 1e-5);
    EXPECT_EQ(off.counter, 0.0f);
}

TEST_F(ClockTest, ClockPausesOutsideItsStatesAndCountsOnAfterwards)
{
    tClock clock(0.0f, 100.0f, 1.0f, nTS_INGAME, nullptr, false);
    clock.Start();
    Frame();
    float before = clock.counter;
    EXPECT_GT(before, 0.0f);

    // The request is only posted here. Within this frame the clock counts one more field and is
    // paused afterwards, when the event is delivered.
    FrameChangingState(nTS_USERPAUSE);
    EXPECT_EQ(clock.eStatus, CLOCK_PAUSED);
    ExpectListMatchesStatus(clock);
    // The pause's first frame still counted: the clocks ran at priority 2,
    // before the request was delivered.
    float paused = clock.counter;
    EXPECT_NEAR(paused, before + FieldSeconds(), 1e-5);
    Frame();
    Frame();
    EXPECT_EQ(clock.counter, paused);

    FrameChangingState(nTS_INGAME);
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
    // The frame that brings the resume adds nothing, because the clocks had their turn while this
    // one was still paused. The extra field at the start of the pause and the missing one at its
    // end balance out.
    EXPECT_EQ(clock.counter, paused);
    Frame();
    EXPECT_NEAR(clock.counter, paused + FieldSeconds(), 1e-5);
}

TEST_F(ClockTest, PausedClockThatIsStoppedStaysOff)
{
    tClock clock(0.0f, 100.0f, 1.0f, nTS_INGAME, nullptr, false);
    clock.Start();
    FrameChangingState(nTS_USERPAUSE);
    ASSERT_EQ(clock.eStatus, CLOCK_PAUSED);
    // Stopping takes the clock out of the active list, so the return to nTS_INGAME must not find
    // it and switch it on again as it would a paused clock.
    clock.Stop();
    ExpectListMatchesStatus(clock);
    float stopped = clock.counter;

    FrameChangingState(nTS_INGAME);
    Frame();
    EXPECT_EQ(clock.eStatus, CLOCK_OFF);
    EXPECT_EQ(clock.counter, stopped);
}

TEST_F(ClockTest, StartingAPausedClockRunsItWhateverItsMask)
{
    tClock clock(0.0f, 100.0f, 1.0f, nTS_INGAME, nullptr, false);
    clock.Start();
    FrameChangingState(nTS_USERPAUSE);
    ASSERT_EQ(clock.eStatus, CLOCK_PAUSED);
    // The mask is applied when a change of state arrives, not on each count. A Start during the
    // pause therefore runs the clock at once, although nTS_USERPAUSE is not in its mask.
    clock.Start();
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
    float before = clock.counter;
    Frame();
    EXPECT_NEAR(clock.counter, before + FieldSeconds(), 1e-5);
}

TEST_F(ClockTest, RealTimeClockIgnoresTheGameSpeed)
{
    tNormalGame game;
    cDBGame database;
    tGameSettings settings = {};
    // A speed setting of 20 makes game time run at 1.08 times real time during live play, which is
    // the factor expected of the normal clock below.
    settings.speed = 20;
    database.mGameSettings = &settings;
    cDBGame::mDBGameInstance = &database;
    pTheGame = &game;
    tGame::ePlaySubState = PSS_GAME_PLAY;

    tClock normal(0.0f, 100.0f, 1.0f, -1, nullptr, false);
    tClock real(0.0f, 100.0f, 1.0f, -1, nullptr, true);
    tClock realDown(10.0f, 0.0f, -1.0f, -1, nullptr, true);
    normal.Start();
    real.Start();
    realDown.Start();
    Frame();
    EXPECT_NEAR(normal.counter, 1.08 * FieldSeconds(), 1e-5);
    EXPECT_NEAR(real.counter, FieldSeconds(), 1e-5);
    // Real time replaces only the length of the step. The clock's own rate still applies, so this
    // one counts down by a plain field.
    EXPECT_NEAR(realDown.counter, 10.0 - FieldSeconds(), 1e-5);

    // Outside live play both kinds count alike.
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    float normalBefore = normal.counter;
    float realBefore = real.counter;
    Frame();
    EXPECT_NEAR(normal.counter - normalBefore, FieldSeconds(), 1e-5);
    EXPECT_NEAR(real.counter - realBefore, FieldSeconds(), 1e-5);
}

// The step is added first and the test follows: a negative rate expires at or below the end, a
// zero or positive one at or above it. So 0.6 - 0.5 = 0.1 is still short of 0, while a count-down
// from 2 to 5 is already past its end at 1.5.
TEST_F(ClockTest, ExpiryTestFollowsTheSignOfTheRate)
{
    const struct {
        const char* what;
        float counter;
        float end;
        float scale;
        bool expires;
    } cases[] = {
        {"count-up reaching its end", 0.0f, 0.5f, 1.0f, true},
        {"count-up short of its end", 0.0f, 0.6f, 1.0f, false},
        {"count-down reaching its end", 0.5f, 0.0f, -1.0f, true},
        {"count-down short of its end", 0.6f, 0.0f, -1.0f, false},
        {"still clock at its end", 2.0f, 2.0f, 0.0f, true},
        {"still clock with its end below", 2.0f, 1.0f, 0.0f, true},
        {"still clock with its end above", 2.0f, 3.0f, 0.0f, false},
        {"count-down with its end above", 2.0f, 5.0f, -1.0f, true},
        {"count-up with its end below", 2.0f, -5.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gExpiries.clear();
        tClock clock(c.counter, c.end, c.scale, -1, RecordExpiry, false);
        clock.ulCallbackParam1 = ParamOf(&clock);
        clock.ulCallbackParam2 = 77;
        clock.Start();
        Update(0.5f);
        if (c.expires) {
            EXPECT_EQ(clock.eStatus, CLOCK_DONE);
            // The counter is set to the end itself and does not keep the overshoot. For the
            // count-down from 2 towards 5 this means a jump up from 1.5 to 5.
            EXPECT_EQ(clock.counter, c.end);
            ASSERT_EQ(gExpiries.size(), 1u);
            EXPECT_EQ(gExpiries[0].param1, ParamOf(&clock));
            EXPECT_EQ(gExpiries[0].param2, 77u);
            // Done and at its end before the callback hears of it.
            EXPECT_EQ(gExpiries[0].status, CLOCK_DONE);
            EXPECT_EQ(gExpiries[0].counter, c.end);
        } else {
            EXPECT_EQ(clock.eStatus, CLOCK_ON);
            // Exact equality is possible because the expected value is worked out with the same
            // float operations as the clock's own step.
            EXPECT_EQ(clock.counter, c.counter + 0.5f * c.scale);
            EXPECT_TRUE(gExpiries.empty());
        }
        ExpectListMatchesStatus(clock);
    }
}

TEST_F(ClockTest, ClockWithoutCallbackJustStopsAtItsEnd)
{
    tClock clock(0.0f, 1.0f, 1.0f, -1, nullptr, false);
    clock.Start();
    // 0 + 3 overshoots the end of 1, so the counter is set back to 1. The missing callback must be
    // skipped, not called.
    Update(3.0f);
    EXPECT_EQ(clock.eStatus, CLOCK_DONE);
    EXPECT_EQ(clock.counter, 1.0f);
    // A finished clock is in the inactive list, so further updates pass it by and the counter
    // stays put.
    Update(3.0f);
    EXPECT_EQ(clock.counter, 1.0f);
}

// A step of more than 100 seconds is replaced by a fixed 33.33, whatever its size: 150 and 1000
// both give the same result. Exactly 100 still counts in full, so the comparison must be a strict
// one.
TEST_F(ClockTest, HugeFrameCountsAsAThirdOf100Seconds)
{
    const struct {
        float dt;
        float step;
    } cases[] = {{150.0f, 33.333332f}, {1000.0f, 33.333332f}, {100.0f, 100.0f}, {40.0f, 40.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        // The end is far beyond any of these steps, so the counter shows the step itself and not a
        // clamped value.
        tClock clock(0.0f, 1e9f, 1.0f, -1, nullptr, false);
        clock.Start();
        Update(c.dt);
        EXPECT_EQ(clock.counter, c.step);
    }
}

TEST_F(ClockTest, DoneClockStartedAgainExpiresAtTheNextUpdate)
{
    tClock clock(0.0f, 1.0f, 1.0f, -1, RecordExpiry, false);
    clock.ulCallbackParam1 = ParamOf(&clock);
    clock.Start();
    Update(2.0f);
    ASSERT_EQ(gExpiries.size(), 1u);
    // Start does not touch the counter, which still stands at the end of 1. Even a step of 0.01
    // takes it past the end, so the callback runs a second time.
    clock.Start();
    Update(0.01f);
    EXPECT_EQ(gExpiries.size(), 2u);
    EXPECT_EQ(clock.eStatus, CLOCK_DONE);
}

// A restart runs the clock afresh whatever it was doing: off, counting
// part-way, or done (where a plain Start would expire it again at once).
TEST_F(ClockTest, RestartRunsTheClockAfreshFromAnyStatus)
{
    enum Before { Off, PartWay, Done };
    struct Case {
        const char* name;
        Before before;
        bool countdown;
    } cases[] = {
        {"off, up", Off, false},       {"part-way, up", PartWay, false},  {"done, up", Done, false},
        {"off, down", Off, true},      {"part-way, down", PartWay, true}, {"done, down", Done, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gExpiries.clear();
        // Counts from 5 down to 1, so neither its values nor, for a count-up restart, its
        // direction match what the restart must set. A step of 1 leaves it running at 4; a step of
        // 10 finishes it at 1.
        tClock clock(5.0f, 1.0f, -1.0f, -1, RecordExpiry, false);
        clock.ulCallbackParam1 = ParamOf(&clock);
        if (c.before != Off) {
            clock.Start();
            Update(c.before == Done ? 10.0f : 1.0f);
            ASSERT_EQ(clock.eStatus, c.before == Done ? CLOCK_DONE : CLOCK_ON);
        }
        // The cases that begin with a finished clock have already recorded one expiry, which must
        // not be counted as the restart's own.
        gExpiries.clear();

        if (c.countdown)
            RestartCountdown(&clock, 2.0f);
        else
            RestartClock(&clock, 2.0f);
        EXPECT_EQ(clock.eStatus, CLOCK_ON);
        ExpectListMatchesStatus(clock);
        EXPECT_EQ(clock.counter, c.countdown ? 2.0f : 0.0f);
        EXPECT_EQ(clock.end, c.countdown ? 0.0f : 2.0f);
        EXPECT_EQ(clock.fTimeScale, c.countdown ? -1.0f : 1.0f);

        // 1.5 of the 2 seconds have passed, so nothing may happen yet. The next step brings the
        // total to 2.5 and must cause exactly one expiry.
        Update(1.5f);
        EXPECT_TRUE(gExpiries.empty()) << "it expires two seconds after the restart, not before";
        Update(1.0f);
        ASSERT_EQ(gExpiries.size(), 1u);
        EXPECT_EQ(clock.eStatus, CLOCK_DONE);
    }
    // An owner whose clock was never made may restart it all the same.
    RestartClock(nullptr, 1.0f);
    RestartCountdown(nullptr, 1.0f);
}

namespace {

// Reset leaves the clock off, so Start must follow it. Both run inside the update that has just
// marked this clock as done.
void RestartOwnClock(unsigned long param1, unsigned long)
{
    tClock* clock = ClockOf(param1);
    clock->Reset(10.0f, 0.0f, -1.0f);
    clock->Start();
}

// The second clock that the callbacks below act on. It is a global because they are plain
// functions and cannot be handed a local of the test, and tests that allocate it must delete it
// before they end.
tClock* gOther = nullptr;

void StopOther(unsigned long, unsigned long) { gOther->Stop(); }

void DeleteOther(unsigned long, unsigned long)
{
    delete gOther;
    // The null tells the test that the clock is gone, so it neither looks at it nor deletes it
    // twice.
    gOther = nullptr;
}

void StartOther(unsigned long, unsigned long) { gOther->Start(); }

void MakeClock(unsigned long, unsigned long)
{
    gOther = new tClock(0.0f, 5.0f, 1.0f, -1, nullptr, false);
    gOther->Start();
}

} // namespace

TEST_F(ClockTest, CallbackRestartingItsOwnClockRunsItFromTheNewValues)
{
    tClock clock(0.0f, 1.0f, 1.0f, -1, RestartOwnClock, false);
    clock.ulCallbackParam1 = ParamOf(&clock);
    clock.Start();
    Update(1.5f);
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
    // Exactly 10 shows two things: the update does not put the old end or CLOCK_DONE back after
    // the callback, and it does not count the restarted clock again in the same pass.
    EXPECT_EQ(clock.counter, 10.0f);
    EXPECT_EQ(clock.fTimeScale, -1.0f);
    ExpectListMatchesStatus(clock);
    Update(0.5f);
    EXPECT_EQ(clock.counter, 9.5f);
}

TEST_F(ClockTest, CallbackMayStopOrDeleteTheClockAfterItsOwn)
{
    const struct {
        const char* what;
        tClockCallback callback;
    } cases[] = {{"stop", StopOther}, {"delete", DeleteOther}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tClock last(0.0f, 100.0f, 1.0f, -1, nullptr, false);
        gOther = new tClock(0.0f, 100.0f, 1.0f, -1, nullptr, false);
        tClock expiring(0.0f, 0.1f, 1.0f, -1, c.callback, false);
        // Each Start puts its clock at the front, so starting them in this order gives the list
        // expiring, gOther, last. The callback then removes the very clock that the update would
        // visit next.
        last.Start();
        gOther->Start();
        expiring.Start();
        ASSERT_EQ(tClockManager::ActiveList.GetHead(), &expiring);
        ASSERT_EQ(expiring.GetNext(), gOther);

        Update(0.5f);
        EXPECT_EQ(expiring.eStatus, CLOCK_DONE);
        // One step and no more: the walk must reach the clock behind the removed one without
        // skipping it or counting it twice.
        EXPECT_EQ(last.counter, 0.5f);
        EXPECT_EQ(last.eStatus, CLOCK_ON);
        if (gOther) {
            EXPECT_EQ(gOther->eStatus, CLOCK_OFF);
            // It was stopped before its turn came, so this update added nothing to it.
            EXPECT_EQ(gOther->counter, 0.0f);
            ExpectListMatchesStatus(*gOther);
            delete gOther;
            gOther = nullptr;
        }
        EXPECT_EQ(tClockManager::ActiveList.CountElements(), 1);
    }
}

TEST_F(ClockTest, ClockStartedOrMadeByACallbackCountsFromTheNextUpdate)
{
    const struct {
        const char* what;
        tClockCallback callback;
        bool makes;
    } cases[] = {{"started", StartOther, false}, {"made", MakeClock, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tClock expiring(0.0f, 0.1f, 1.0f, -1, c.callback, false);
        // StartOther needs a clock that already exists, whereas MakeClock creates one itself
        // during the update.
        if (!c.makes)
            gOther = new tClock(0.0f, 5.0f, 1.0f, -1, nullptr, false);
        expiring.Start();

        Update(0.5f);
        ASSERT_NE(gOther, nullptr);
        EXPECT_EQ(gOther->eStatus, CLOCK_ON);
        // Start puts a clock at the front of the list, where the walk has already been, so the
        // step that is still in progress must not be added to it.
        EXPECT_EQ(gOther->counter, 0.0f);
        Update(0.5f);
        EXPECT_EQ(gOther->counter, 0.5f);
        // The clock is on the heap in both cases. It has to go before the next case and before
        // TearDown, which expects both lists to be empty.
        delete gOther;
        gOther = nullptr;
    }
}

TEST_F(ClockTest, OtherEventsLeaveClocksAlone)
{
    tClock clock(0.0f, 100.0f, 1.0f, nTS_INGAME, nullptr, false);
    clock.Start();
    tEvent* event = events->MakeEvent(ET_GOAL);
    // The subtype is the one that would pause this clock if it came with a change of state. The
    // handler must look at the event's type first and ignore the subtype of a goal.
    event->SubType = nTS_USERPAUSE;
    EXPECT_EQ(tClockManager::EventHandler(event), 0);
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
}

TEST_F(ClockTest, PeriodClockDisplayInMinutesSecondsAndTenths)
{
    // The value is rounded to whole tenths before it is split up, so the carry runs through: 59.96
    // becomes 60.0 and shows as 1:00.0, never as 0:60.0. The ratio is applied before that: 90 * 20
    // / 3 is 600 seconds, or 10:00.0. Minutes are not turned into hours.
    const struct {
        float counter;
        float ratio;
        int minutes;
        int seconds;
        int tenths;
    } cases[] = {
        {754.96f, 1.0f, 12, 35, 0},
        {0.04f, 1.0f, 0, 0, 0},
        {0.05f, 1.0f, 0, 0, 1},
        {59.94f, 1.0f, 0, 59, 9},
        {59.96f, 1.0f, 1, 0, 0},
        {180.0f, 1.0f, 3, 0, 0},
        {90.0f, 20.0f / 3.0f, 10, 0, 0},  // a three-minute period shown as twenty
        {3599.9f, 1.0f, 59, 59, 9},
        {6000.0f, 1.0f, 100, 0, 0},
    };
    tGameClock clock(0.0f, 0.0f, -1.0f, nTS_INGAME, nullptr, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        clock.m_fDisplayRatio = c.ratio;
        // None of the expected values is negative, so an output that was left unwritten shows up
        // as a failure.
        int minutes = -1, seconds = -1, tenths = -1;
        clock.CalcDisplayValues(c.counter, &minutes, &seconds, &tenths);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(tenths, c.tenths);
        // The out-pointer form stores nothing.
        EXPECT_EQ(clock.m_fPrevClockCount, 0.0f);
    }
}

TEST_F(ClockTest, CountDownPeriodExpiresWhenTheDisplayShowsZero)
{
    tGameClock clock(0.04f, 0.0f, -1.0f, nTS_INGAME, nullptr, true);
    clock.m_bCountDown = 1;
    clock.m_fPeriodLen = 180.0f;
    // The form without arguments stores the display in the clock and returns whether there is
    // still time left. 0.04 rounds to 0.0, so the period is over although the counter has not yet
    // reached 0.
    EXPECT_FALSE(clock.CalcDisplayValues());
    EXPECT_EQ(clock.m_nDisplayMinutes, 0);
    EXPECT_EQ(clock.m_nDisplaySeconds, 0);
    EXPECT_EQ(clock.m_nDisplayTenths, 0);
    EXPECT_EQ(clock.m_fPrevClockCount, 0.04f);
    EXPECT_TRUE(clock.PeriodHasExpired());

    clock.counter = 754.96f;
    EXPECT_TRUE(clock.CalcDisplayValues());
    EXPECT_EQ(clock.m_nDisplayMinutes, 12);
    EXPECT_EQ(clock.m_nDisplaySeconds, 35);
    EXPECT_EQ(clock.m_nDisplayTenths, 0);
    EXPECT_FALSE(clock.PeriodHasExpired());
}

// Counting up, the period is over when the counter itself reaches m_fPeriodLen. 179.99 would round
// to 180.0 in tenths but has not expired, so the rounding that ends a count-down plays no part
// here.
TEST_F(ClockTest, CountUpPeriodExpiresAtItsLength)
{
    const struct {
        float counter;
        bool expired;
    } cases[] = {{0.0f, false}, {179.99f, false}, {180.0f, true}, {200.0f, true}};
    // The end is out of reach, so the clock never finishes by itself. The end of the period comes
    // from m_fPeriodLen alone.
    tGameClock clock(0.0f, 1e31f, 1.0f, nTS_INGAME, nullptr, true);
    clock.m_fPeriodLen = 180.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        clock.counter = c.counter;
        EXPECT_EQ(clock.CalcDisplayValues(), !c.expired);
        EXPECT_EQ(clock.PeriodHasExpired(), c.expired);
    }
}

TEST_F(ClockTest, PeriodClockRunsDownThroughTheScheduler)
{
    tGameClock clock(0.1f, 0.0f, -1.0f, nTS_INGAME, RecordExpiry, true);
    clock.ulCallbackParam1 = ParamOf(&clock);
    clock.m_bCountDown = 1;
    clock.Start();
    int frames = 0;
    // The limit of 100 frames turns a clock that never expires into a failed check instead of an
    // endless loop.
    while (clock.eStatus == CLOCK_ON && frames < 100) {
        Frame();
        ++frames;
    }
    // 0.1 s is six fields of 1/59.94 s.
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(clock.eStatus, CLOCK_DONE);
    EXPECT_EQ(clock.counter, 0.0f);
    EXPECT_EQ(gExpiries.size(), 1u);
    // Brings the stored display up to the final counter of 0 before the clock is asked whether the
    // period is over.
    clock.CalcDisplayValues();
    EXPECT_TRUE(clock.PeriodHasExpired());
}
