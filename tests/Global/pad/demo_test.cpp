// The attract demo's exits: inactivity, total play time and a press of
// select, each reported once as ET_EXIT_DEMO with its reason.
#include "PadTestSupport.h"

#include <ostream>

namespace {

// Runs the pad manager against a simulated controller and counts the ET_EXIT_DEMO events that come
// out. A test sets the two timeouts, starts the pads, arms the exit with EnableDemoExit and then
// steps frames of 1/8 s. The timeouts must be in DemoParams before StartPads, because the play
// time clock is already on or off when that returns. The outcome is read twice, from the events
// gathered in gSeenEvents and from DemoParams.mEndReason.
class PadDemoTest : public PadFixture {
protected:
    // A timeout of 0 leaves its clock off, so a test can enable one way out at a time.
    void Start(unsigned int inactive, unsigned int gameplay)
    {
        DemoParams.mInactiveTimeout = inactive;
        DemoParams.mGameplayTimeout = gameplay;
        padHostPlug(0, PADHOST_DUALSHOCK2);
        StartPads();
        ASSERT_TRUE(RunUntilReady(0));
    }

    int Exits(int reason) const { return CountEvents(ET_EXIT_DEMO, reason, 0); }
    // Counts without looking at the reason, so an exit reported for the wrong cause also breaks
    // the checks for none or exactly one.
    int AllExits() const
    {
        int n = 0;
        for (const SeenEvent& e : gSeenEvents)
            n += e.type == ET_EXIT_DEMO;
        return n;
    }
};

TEST_F(PadDemoTest, LaunchDefaults)
{
    DemoParams.Init(0, nullptr);
    EXPECT_EQ(DemoParams.mGameplayTimeout, 300u);
    EXPECT_EQ(DemoParams.mInactiveTimeout, 60u);
    EXPECT_EQ(DemoParams.mStartInDemoMode, 1);
    EXPECT_EQ(DemoParams.mEndReason, DEMO_END_NONE);
    char a0[] = "krexpro", a1[] = "1", a2[] = "0", a3[] = "0", a4[] = "20", a5[] = "90";
    char* argv[] = {a0, a1, a2, a3, a4, a5};
    DemoParams.Init(6, argv);
    EXPECT_EQ(DemoParams.mInactiveTimeout, 20u);
    EXPECT_EQ(DemoParams.mGameplayTimeout, 90u);
    EXPECT_EQ(DemoParams.mStartInDemoMode, 0);
    // One argument fewer drops the play time, and the inactivity time returns to 60 although a4
    // still says 20.
    DemoParams.Init(5, argv);
    EXPECT_EQ(DemoParams.mInactiveTimeout, 60u);
}

TEST_F(PadDemoTest, InactivityEndsTheDemo)
{
    Start(2, 0);
    EXPECT_EQ(manager->m_pDemoTimeoutClock->eStatus, CLOCK_OFF);
    manager->EnableDemoExit();
    // Two seconds of frames of 1/8 s: the clock reaches its end in the 16th.
    Frames(15);
    EXPECT_EQ(AllExits(), 0);
    Frame();
    EXPECT_EQ(Exits(DEMO_INACTIVITY_TIMEOUT), 1);
    EXPECT_EQ(DemoParams.mEndReason, DEMO_INACTIVITY_TIMEOUT);
    // The exit disarms itself when it fires. The 20 frames after it last 2.5 s, longer than the
    // timeout, and still add no second event.
    EXPECT_EQ(manager->m_bCanExitDemo, 0);
    Frames(20);
    EXPECT_EQ(AllExits(), 1);
}

TEST_F(PadDemoTest, PlayTimeEndsTheDemoWhateverThePlayerDoes)
{
    // The play time counts from the manager's creation.
    DemoParams.mInactiveTimeout = 0;
    DemoParams.mGameplayTimeout = 3;
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    EXPECT_EQ(manager->m_pDemoTimeoutClock->eStatus, CLOCK_ON);
    manager->EnableDemoExit();
    EXPECT_EQ(manager->m_pInputCheckClock->eStatus, CLOCK_OFF);
    // 23 frames make 2.875 s, so the 3 s are reached in the 24th. Cross goes down and up
    // throughout to show that activity does not hold this clock back.
    for (int i = 0; i < 23; ++i) {
        Press(0, i & 1 ? PADHOST_CROSS : 0);
        Frame();
    }
    EXPECT_EQ(AllExits(), 0);
    Frame();
    EXPECT_EQ(Exits(DEMO_GAMEPLAY_TIMEOUT), 1);
    EXPECT_EQ(DemoParams.mEndReason, DEMO_GAMEPLAY_TIMEOUT);
}

TEST_F(PadDemoTest, SelectQuitsTheDemo)
{
    Start(0, 0);
    manager->EnableDemoExit();
    Press(0, PADHOST_START);
    Frames(3);
    EXPECT_EQ(AllExits(), 0);
    Press(0, PADHOST_SELECT);
    Frame();
    EXPECT_EQ(Exits(DEMO_QUIT), 1);
    EXPECT_EQ(DemoParams.mEndReason, DEMO_QUIT);
}

TEST_F(PadDemoTest, NothingEndsADisarmedDemo)
{
    Start(1, 0);
    manager->EnableDemoExit();
    manager->DisableDemoExit();
    EXPECT_EQ(manager->m_pInputCheckClock->eStatus, CLOCK_OFF);
    Press(0, PADHOST_SELECT);
    // 20 frames are 2.5 s, well past the 1 s timeout, with select held all the while.
    Frames(20);
    EXPECT_EQ(AllExits(), 0);
    EXPECT_EQ(DemoParams.mEndReason, DEMO_END_NONE);
}

struct ActivityCase {
    const char* name;
    uint16_t buttons;
    uint8_t sticks[4];  // left x, y, right x, y
    bool active;
};

void PrintTo(const ActivityCase& c, std::ostream* os)
{
    *os << c.name;
}

class PadActivityTest : public PadDemoTest, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(PadActivityTest, ActivityRestartsTheInactivityClock)
{
    const ActivityCase& c = GetParam();
    Start(2, 0);
    manager->EnableDemoExit();
    Frames(12);
    // This is the 13th frame. Restarted here, the clock has run only about 1 s of its 2 s when the
    // last 8 frames are over.
    Press(0, c.buttons, c.sticks[0], c.sticks[1], c.sticks[2], c.sticks[3]);
    Frame();
    Press(0, 0);
    // Without activity the demo would have ended 3 frames later.
    Frames(8);
    EXPECT_EQ(AllExits(), c.active ? 0 : 1);
}

// The sticks rest at 128 and count from a distance of 101: 27 and 229 are active, 28 and 228 are
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadActivityTest,
    ::testing::Values(ActivityCase{"nothing", 0, {128, 128, 128, 128}, false},
                      ActivityCase{"cross", PADHOST_CROSS, {128, 128, 128, 128}, true},
                      ActivityCase{"l3Unmapped", PADHOST_L3, {128, 128, 128, 128}, false},
                      ActivityCase{"leftStick27", 0, {27, 128, 128, 128}, true},
                      ActivityCase{"leftStick28", 0, {28, 128, 128, 128}, false},
                      ActivityCase{"rightStick229", 0, {128, 128, 128, 229}, true},
                      ActivityCase{"rightStick228", 0, {128, 128, 128, 228}, false}),
    [](const ::testing::TestParamInfo<ActivityCase>& info) { return std::string(info.param.name); });

} // namespace
