// The vertical-blank interrupt and semaphores the display device paces on.
#include <gtest/gtest.h>

#include <thread>

#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"

namespace {

// Checks that blanks reach interrupt handlers and semaphores through the kernel. Waiting for the
// blank makes blanks due, and eeDeliverVBlanks hands them over and returns their number. The
// handlers report through file-wide variables, so each test sets its own before adding a handler.
int gCalls = 0;
int countBlank(int) { ++gCalls; return 0; }

TEST(VBlankInterrupt, HandlersRunOncePerFieldWhileEnabled)
{
    gCalls = 0;
    // Takes up blanks still due from earlier, or the exact counts below would include them.
    eeDeliverVBlanks();
    int id = AddIntcHandler(INTC_VBLANK_S, countBlank, 0);
    ASSERT_GT(id, 0);
    DisableIntc(INTC_VBLANK_S);
    eeWaitVBlank();
    // A blank passing while the interrupt is disabled is used up: the later total is 3, not 4.
    EXPECT_EQ(eeDeliverVBlanks(), 1u);
    EXPECT_EQ(gCalls, 0);
    EnableIntc(INTC_VBLANK_S);
    for (int i = 0; i < 3; ++i)
        eeWaitVBlank();
    EXPECT_EQ(eeDeliverVBlanks(), 3u);
    EXPECT_EQ(gCalls, 3);
    EXPECT_EQ(eeDeliverVBlanks(), 0u);
    EXPECT_EQ(RemoveIntcHandler(INTC_VBLANK_S, id), 0);
    eeWaitVBlank();
    eeDeliverVBlanks();
    EXPECT_EQ(gCalls, 3);
}

int gSema = -1;
int signalEveryBlank(int) { iSignalSema(gSema); return 0; }

TEST(VBlankInterrupt, WaitingOnTheMainThreadLetsBlanksPass)
{
    gSema = CreateSema(0, 1);
    ASSERT_GE(gSema, 0);
    int id = AddIntcHandler(INTC_VBLANK_S, signalEveryBlank, 0);
    EnableIntc(INTC_VBLANK_S);
    eeDeliverVBlanks();
    unsigned before = eeGetVBlankCount();
    // The count is 0, so this returns only because a blank passes inside the wait and its handler
    // signals.
    EXPECT_EQ(WaitSema(gSema), gSema);
    EXPECT_EQ(eeGetVBlankCount() - before, 1u);
    RemoveIntcHandler(INTC_VBLANK_S, id);
    DeleteSema(gSema);
}

TEST(Semaphores, CountsStopAtTheMaximumAndWakeOtherThreads)
{
    int s = CreateSema(0, 1);
    SignalSema(s);
    SignalSema(s);
    EXPECT_EQ(eeSemaCount(s), 1);
    EXPECT_EQ(PollSema(s), s);
    EXPECT_EQ(PollSema(s), -1);
    int result = -2;
    std::thread waiter([&] { result = WaitSema(s); });
    SignalSema(s);
    waiter.join();
    EXPECT_EQ(result, s);
    EXPECT_EQ(DeleteSema(s), s);
    EXPECT_EQ(eeSemaCount(s), -1);
    EXPECT_EQ(SignalSema(s), -1);
}

} // namespace
