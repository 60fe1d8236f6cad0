// The kernel's threads: a game thread runs only while the main thread waits
// for the blank, until it blocks, so that what it has done by then depends
// only on what the main thread gave it.
#include <gtest/gtest.h>

#include <vector>

#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/ee/eeThread.h"

namespace {

// Checks when kernel threads get to run, by what they write down. A test starts an entry function
// with a Log, lets blanks pass, then compares the steps and the thread's state. The Log needs no
// lock, since a thread runs only while the main thread is inside eeWaitVBlank. It lives on the
// test's stack, so each test finishes or terminates its thread before returning.
struct Log {
    std::vector<int> steps;
    int sema = -1;
    bool stop = false;
};

// Logs 1 before each sleep and 9 on the way out. The stop flag is read only after a wake-up, so
// ending it takes the flag, WakeupThread and one more blank.
void sleeper(void* p)
{
    Log* log = static_cast<Log*>(p);
    while (!log->stop) {
        log->steps.push_back(1);
        SleepThread();
    }
    log->steps.push_back(9);
}

void waiter(void* p)
{
    Log* log = static_cast<Log*>(p);
    log->steps.push_back(1);
    WaitSema(log->sema);
    log->steps.push_back(2);
}

void yielder(void* p)
{
    Log* log = static_cast<Log*>(p);
    for (int i = 0; i < 3; ++i) {
        log->steps.push_back(i);
        eeThreadYield();
    }
}

int start(void (*entry)(void*), Log& log)
{
    ThreadParam param;
    param.entry = entry;
    param.initPriority = 50;
    const int id = CreateThread(&param);
    // Id 1 is the main thread's, so a created thread must get a higher one.
    EXPECT_GT(id, 1);
    EXPECT_EQ(StartThread(id, &log), 0);
    return id;
}

TEST(EeThreads, AThreadRunsOnlyInTheBlankWaitAndUntilItSleeps)
{
    Log log;
    const int id = start(sleeper, log);
    EXPECT_TRUE(log.steps.empty()) << "started, but not yet given the processor";
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({1}));
    // The states seen in these tests are 4 asleep, 5 waiting on a semaphore, 6 ended and 0 once
    // deleted.
    EXPECT_EQ(eeThreadState(id), 4);
    // Asleep, it stays so over blanks until woken.
    eeWaitVBlank();
    EXPECT_EQ(log.steps.size(), 1u);
    EXPECT_EQ(WakeupThread(id), 0);
    EXPECT_EQ(log.steps.size(), 1u) << "woken, it waits for the next blank";
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({1, 1}));
    log.stop = true;
    WakeupThread(id);
    eeWaitVBlank();
    EXPECT_EQ(log.steps.back(), 9);
    EXPECT_EQ(eeThreadState(id), 6);
    EXPECT_EQ(DeleteThread(id), 0);
    EXPECT_EQ(eeThreadState(id), 0);
}

TEST(EeThreads, AWakeUpSentWhileRunningEndsTheNextSleepAtOnce)
{
    Log log;
    const int id = start(sleeper, log);
    // Woken before it has run: the wake-up is kept.
    EXPECT_EQ(WakeupThread(id), 0);
    eeWaitVBlank();
    // Both steps fall in one blank: the first sleep uses up the kept wake-up and returns at once,
    // the second one blocks.
    EXPECT_EQ(log.steps, std::vector<int>({1, 1}));
    log.stop = true;
    WakeupThread(id);
    eeWaitVBlank();
    EXPECT_EQ(DeleteThread(id), 0);
}

TEST(EeThreads, ASemaphoreWaitGivesWayUntilTheMainThreadSignals)
{
    Log log;
    log.sema = CreateSema(0, 1);
    const int id = start(waiter, log);
    eeWaitVBlank();
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({1}));
    EXPECT_EQ(eeThreadState(id), 5);
    SignalSema(log.sema);
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({1, 2}));
    // The waiter took the one signal, so the count is back at 0.
    EXPECT_EQ(eeSemaCount(log.sema), 0);
    DeleteThread(id);
    DeleteSema(log.sema);
}

TEST(EeThreads, AYieldingThreadMakesOneStepABlankAndHeldThreadsNone)
{
    Log log;
    const int id = start(yielder, log);
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({0}));
    eeHoldThreads(true);
    eeWaitVBlank();
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({0}));
    eeHoldThreads(false);
    eeWaitVBlank();
    EXPECT_EQ(log.steps, std::vector<int>({0, 1}));
    // The first of these blanks logs step 2 and yields again; the second resumes the thread only
    // to leave its loop and end.
    eeWaitVBlank();
    eeWaitVBlank();
    EXPECT_EQ(eeThreadState(id), 6);
    DeleteThread(id);
}

TEST(EeThreads, TerminatingASleepingThreadUnwindsItAndItCanBeDeleted)
{
    Log log;
    const int id = start(sleeper, log);
    eeWaitVBlank();
    EXPECT_EQ(DeleteThread(id), -1) << "a sleeping thread is not deleted";
    EXPECT_EQ(TerminateThread(id), 0);
    EXPECT_EQ(eeThreadState(id), 6);
    // Neither a second 1 nor the closing 9 was logged, so the code after SleepThread did not run.
    EXPECT_EQ(log.steps, std::vector<int>({1})) << "it never ran past its sleep";
    EXPECT_EQ(DeleteThread(id), 0);
    EXPECT_EQ(WakeupThread(id), -1);
}

TEST(EeThreads, BadCallsAreRefused)
{
    ThreadParam none;
    EXPECT_EQ(CreateThread(&none), -1);
    EXPECT_EQ(CreateThread(nullptr), -1);
    EXPECT_EQ(StartThread(12345, nullptr), -1);
    EXPECT_EQ(SleepThread(), -1) << "the main thread has nobody to wake it";
    EXPECT_EQ(GetThreadId(), 1);
}

}  // namespace
