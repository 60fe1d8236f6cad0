// The cycle-counter arithmetic and the timers built on it.
#include <gtest/gtest.h>

#include "Global/src/taskman/TaskMan.h"
#include "host/ee/ee.h"

namespace {
// One video field in seconds, the amount a single eeWaitVBlank is expected to add to the cycle
// counter.
double FieldSeconds() { return 1.0 / eeFieldRate(); }
} // namespace

TEST(TickerTest, DifferenceInSecondsWithTheWrapRule)
{
    const struct {
        const char* what;
        unsigned int earlier;
        unsigned int later;
        double seconds;
    } cases[] = {
        {"no time", 1000u, 1000u, 0.0},
        {"one second", 0u, 300000000u, 1.0},
        {"a frame", 100u, 100u + 5005000u, 5005000.0 / 3e8},
        // After a wrap the count is 0xFFFFFFFF - earlier + later.
        {"across the wrap", 0xFFFFFF00u, 0x100u, (0xFFu + 0x100u) / 3e8},
        {"just before the wrap", 0u, 0xFFFFFFFFu, 0xFFFFFFFFu / 3e8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The small fixed part keeps a margin when the expected value is zero, yet stays below one
        // cycle (about 3.3e-9 s). The wrap case therefore tells 0xFF + 0x100 = 511 cycles from the
        // 512 that plain unsigned subtraction would give.
        EXPECT_NEAR(GetTickerDifference(c.earlier, c.later), c.seconds, c.seconds * 1e-6 + 1e-9);
    }
}

TEST(TickerTest, TickerIsTheCycleCounter)
{
    unsigned int before = GetTicker();
    // Two readings in a row can be equal only because the counter stands still between them; here
    // it is the blank that moves it on.
    EXPECT_EQ(before, eeGetCycleCount());
    eeWaitVBlank();
    EXPECT_NEAR(GetTickerDifference(before, GetTicker()), FieldSeconds(), 1e-6);
    InitTicker();
}

TEST(TaskTimerTest, StartsStoppedAtZero)
{
    tTaskTimer timer;
    EXPECT_EQ(timer.m_bIsTimeFrozen, 1);
    EXPECT_EQ(timer.m_nRunningSeconds, 0);
    EXPECT_EQ(timer.m_fFractionalSeconds, 0.0f);
}

TEST(TaskTimerTest, FrozenTimerDoesNotAdvance)
{
    tTaskTimer timer;
    timer.Reset();
    eeWaitVBlank();
    timer.Update();
    EXPECT_EQ(timer.m_fFractionalSeconds, 0.0f);

    // Starting reads the counter afresh: the time while stopped is lost.
    timer.Go();
    eeWaitVBlank();
    timer.Update();
    EXPECT_NEAR(timer.m_fFractionalSeconds, FieldSeconds(), 1e-6);

    timer.Stop();
    eeWaitVBlank();
    timer.Update();
    EXPECT_NEAR(timer.m_fFractionalSeconds, FieldSeconds(), 1e-6);
    // Updating a stopped timer still brings the old value up to the new one, so the difference of
    // the two reads as a step of zero.
    EXPECT_EQ(timer.m_fOldFractionalSeconds, timer.m_fFractionalSeconds);
}

TEST(TaskTimerTest, WholeSecondsMoveOutOfTheFraction)
{
    tTaskTimer timer;
    timer.Reset();
    timer.Go();
    // Half a second away from a whole one, so rounding in the summed fractions cannot tip the
    // count of seconds either way.
    const int fields = 150;  // 2.5 s
    double total = 0.0;
    for (int i = 0; i < fields; ++i) {
        eeWaitVBlank();
        timer.Update();
        total += FieldSeconds();
        EXPECT_GE(timer.m_fFractionalSeconds, 0.0f);
        EXPECT_LT(timer.m_fFractionalSeconds, 1.0f);
    }
    EXPECT_EQ(timer.m_nRunningSeconds, 2);
    EXPECT_NEAR(timer.m_nRunningSeconds + timer.m_fFractionalSeconds, total, 1e-4);

    // The old fields hold the time before the last update.
    double lastStep = (timer.m_nRunningSeconds - timer.m_nOldRunningSeconds) +
                      (timer.m_fFractionalSeconds - timer.m_fOldFractionalSeconds);
    // Both parts are needed because a carry makes the fraction fall: from 0 s + 0.99 to 1 s + 0.01
    // is 1 - 0.98 = 0.02 s.
    EXPECT_NEAR(lastStep, FieldSeconds(), 1e-5);

    timer.Reset();
    EXPECT_EQ(timer.m_bIsTimeFrozen, 1);
    EXPECT_EQ(timer.m_nRunningSeconds, 0);
    EXPECT_EQ(timer.m_fFractionalSeconds, 0.0f);
    EXPECT_EQ(timer.m_nOldRunningSeconds, 0);
    EXPECT_EQ(timer.m_fOldFractionalSeconds, 0.0f);
    EXPECT_EQ(timer.m_ulTickerCount, GetTicker());
}
