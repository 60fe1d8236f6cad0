// The vertical-blank clock and the main loop's frames: headless in virtual
// time, in a window in real time. Either way a pass of the main loop lasts
// at least a field, and the frames --frames counts are the fields the loop
// ran in, as screenshots and pad scripts count them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/ee/ee.h"

namespace {

class VBlankClock : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = eeGetConfig();
        const char* folder = eeUserDirectory();
        userDirectory_ = folder ? folder : "";
        fieldsBefore_ = eeGetVBlankCount();
    }

    // Back to the headless console the other tests run on, its field count
    // where it was (the kernel delivers only blanks past the last it did).
    void TearDown() override
    {
        eeConfig config = saved_;
        config.userDirectory = userDirectory_.empty() ? nullptr : userDirectory_.c_str();
        eeInit(config);
        while (eeGetVBlankCount() < fieldsBefore_)
            eeWaitVBlank();
    }

    void Start(bool headless, bool pal, long frameLimit)
    {
        eeConfig config = saved_;
        config.headless = headless;
        config.pal = pal;
        config.frameLimit = frameLimit;
        config.userDirectory = userDirectory_.empty() ? nullptr : userDirectory_.c_str();
        eeInit(config);
    }

    static double FieldSeconds() { return 1.0 / eeFieldRate(); }

    eeConfig saved_;
    std::string userDirectory_;
    unsigned int fieldsBefore_ = 0;
};

TEST_F(VBlankClock, AWindowsWaitEndsInTheNextFieldNeverBefore)
{
    for (bool pal : {false, true}) {
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        Start(false, pal, -1);
        EXPECT_DOUBLE_EQ(eeFieldRate(), pal ? 50.0 : 60000.0 / 1001.0);
        for (int i = 0; i < 6; ++i) {
            unsigned int before = eeGetVBlankCount();
            unsigned int field = eeWaitVBlank();
            double seconds = eeRealSeconds();
            EXPECT_GT(field, before);
            // The clock read as the wait ends says the field it waited for
            // (a main loop that then finds no new blank would wait again),
            // and that field has started.
            EXPECT_GE(eeGetVBlankCount(), field);
            EXPECT_GE(seconds, field * FieldSeconds() - 1e-9);
            EXPECT_NEAR(eeConsoleSeconds(), eeRealSeconds(), 0.05);
        }
    }
}

// A pass of the main loop that never waits for the blank (a loading bar's)
// lasts a field all the same: headless the clock moves on one, in a window
// the pass sleeps to the next one instead of running as fast as it can.
TEST_F(VBlankClock, APassThatDoesNotWaitLastsAField)
{
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        Start(headless, false, -1);
        eeMainLoopShouldExit();
        unsigned int first = eeGetVBlankCount();
        auto started = std::chrono::steady_clock::now();
        for (int pass = 1; pass <= 5; ++pass) {
            unsigned int before = eeGetVBlankCount();
            EXPECT_FALSE(eeMainLoopShouldExit());
            EXPECT_GT(eeGetVBlankCount(), before) << "pass " << pass;
        }
        if (headless) {
            EXPECT_EQ(eeGetVBlankCount() - first, 5u);
        } else {
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            EXPECT_GE(seconds, 4 * FieldSeconds());
        }
        EXPECT_EQ(eeMainLoopFrames(), 6);
        // Every pass kept up: none was late.
        EXPECT_EQ(eeMainLoopLateFields(), 0);
    }
}

// Passes of every kind: one that waits once, one that waits for nothing, a
// slow one that takes more than two fields without waiting. Headless each
// is one frame and one field. In a window the slow pass misses fields (the
// TV shows its picture again), and each of them counts: the run ends at the
// frame limit as many fields after the first pass as it lasts headless.
TEST_F(VBlankClock, FramesAreTheFieldsTheMainLoopRanIn)
{
    constexpr long kLimit = 14;
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        Start(headless, false, kLimit);
        eeMainLoopShouldExit();
        unsigned int first = eeGetVBlankCount();
        long passes = 1;
        bool ended = false;
        while (!ended && passes < 100) {
            switch (passes % 3) {
            case 0: eeWaitVBlank(); break;
            case 1: break;
            case 2:
                if (!headless)
                    std::this_thread::sleep_for(std::chrono::duration<double>(2.3 * FieldSeconds()));
                break;
            }
            ended = eeMainLoopShouldExit();
            ++passes;
        }
        unsigned int fields = eeGetVBlankCount() - first;
        ASSERT_TRUE(ended);
        EXPECT_EQ(eeMainLoopFrames(), kLimit);
        EXPECT_EQ(eeMainLoopPasses(), passes);
        if (headless) {
            EXPECT_EQ(passes, kLimit);
            EXPECT_EQ(fields, static_cast<unsigned int>(kLimit - 1));
            EXPECT_EQ(eeMainLoopLateFields(), 0);
        } else {
            // The fields the slow passes missed are the ones the run
            // reports late: the frames beyond the passes, and the last
            // pass's beyond the limit.
            EXPECT_GE(eeMainLoopLateFields(), kLimit - passes);
            EXPECT_GT(eeMainLoopLateFields(), 0);
            // Fewer passes than frames, and the frames the fields: the
            // last pass may run past the limit by the fields it missed.
            EXPECT_LT(passes, kLimit);
            EXPECT_GE(fields, static_cast<unsigned int>(kLimit - 1));
            EXPECT_LE(fields, static_cast<unsigned int>(kLimit - 1 + 5));
        }
    }
}

// Headless fields follow the clock only while something holds pacing. The
// front end drops the online screens in an order of its own when a match
// loads (the screen below going first), and a blocking wait may start and
// end inside a screen's life: however the holds end, the fields are virtual
// again once the last one has.
TEST_F(VBlankClock, HeadlessFieldsFollowTheClockWhileAnythingHoldsPacing)
{
    Start(true, false, -1);
    auto fieldsTake = [](int fields) {
        auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < fields; ++i)
            eeWaitVBlank();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    EXPECT_FALSE(eeRealTimePacing());
    eeHoldRealTimePacing();  // the network's screen
    eeHoldRealTimePacing();  // the room above it
    EXPECT_TRUE(eeRealTimePacing());
    EXPECT_GE(fieldsTake(6), 5 * FieldSeconds());
    eeReleaseRealTimePacing();  // the screen below goes first
    EXPECT_TRUE(eeRealTimePacing()) << "the room is still up";
    eeHoldRealTimePacing();  // a negotiation while the match loads
    eeReleaseRealTimePacing();
    EXPECT_TRUE(eeRealTimePacing());
    eeReleaseRealTimePacing();
    EXPECT_FALSE(eeRealTimePacing());
    // A thousand virtual fields last far less than their 16 real seconds.
    EXPECT_LT(fieldsTake(1000), 2.0);
    // A stray release takes no later hold with it.
    eeReleaseRealTimePacing();
    eeHoldRealTimePacing();
    EXPECT_TRUE(eeRealTimePacing());
    eeReleaseRealTimePacing();
    EXPECT_FALSE(eeRealTimePacing());
}

} // namespace
