// The controllers' configuration: a freshly plugged controller is switched
// from digital to analog mode, its motors aligned and its pressure mode
// entered; controllers without those abilities are used without them; pulling
// one out unbinds its game pad at once and plugging it back starts over.
#include "PadTestSupport.h"

#include <cstring>
#include <ostream>

namespace {

// Adds a recorder of configuration states to the console fixture, for comparing whole paths and
// not just the final state.
class PadConfigTest : public PadFixture {
protected:
    // The distinct configuration states hardware pad `index` goes through,
    // frame by frame, until it rests.
    std::vector<int> StatesUntilReady(int index, int limit = 100)
    {
        // Starts with the state before the first frame. A state held for several frames is listed
        // once, but one that comes back later is listed again, and one entered and left within a
        // single frame does not show. If the limit runs out the list just ends early, so the
        // caller's comparison fails.
        std::vector<int> states{HardwarePads[index].nAttribState};
        for (int i = 0; i < limit && HardwarePads[index].nAttribState != PAD_ATTRIB_READY; ++i) {
            Frame();
            if (HardwarePads[index].nAttribState != states.back())
                states.push_back(HardwarePads[index].nAttribState);
        }
        return states;
    }
};

TEST_F(PadConfigTest, StartUpTableOfPortsAndSlots)
{
    StartPads();
    // Port and slot for each index: slot 0 of both ports comes first, then the remaining slots of
    // port 0, then those of port 1. Index 5 is therefore port 1, slot 1, which the multitap test
    // relies on.
    const int expected[8][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}};
    const unsigned char align[6] = {0, 1, 255, 255, 255, 255};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(HardwarePads[i].nPortNumber, expected[i][0]);
        EXPECT_EQ(HardwarePads[i].nSlotNumber, expected[i][1]);
        // -1 means bound to no game pad. The game pads exist already but report themselves
        // unconnected.
        EXPECT_EQ(HardwarePads[i].nGlobalPadNumber, -1);
        EXPECT_EQ(HardwarePads[i].fRumbleTime, 1.0f);
        EXPECT_EQ(std::memcmp(HardwarePads[i].act_align, align, 6), 0);
        EXPECT_FALSE(Pad(i)->IsConnected());
    }
}

// One kind of controller with the exact state path and the abilities it must end up with.
struct KindCase {
    ePadHostKind kind;
    std::vector<int> states;
    bool analog, pressure;
    int forceFeedBack;
};

// GoogleTest finds this by argument-dependent look-up, so it must stay in KindCase's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << "kind " << c.kind;
}

class PadKindTest : public PadConfigTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PadKindTest, ConfigurationPathForEachKindOfController)
{
    const KindCase& c = GetParam();
    padHostPlug(0, c.kind);
    StartPads();
    // This call also runs the frames, so the checks after it see the finished configuration and
    // must stay below it.
    EXPECT_EQ(StatesUntilReady(0), c.states);
    EXPECT_EQ(padHostIsAnalog(0), c.analog);
    EXPECT_EQ(padHostIsPressureMode(0), c.pressure);
    EXPECT_EQ(HardwarePads[0].bPressureSensitive, c.pressure ? 1 : 0);
    EXPECT_EQ(Pad(0)->m_IsForceFeedBack, c.forceFeedBack);
    EXPECT_TRUE(Pad(0)->IsConnected());
    EXPECT_EQ(HardwarePads[0].nGlobalPadNumber, 0);
}

// The paths differ where an ability is missing. The first two pass 3 and 2 again after the mode
// switch, PADHOST_DUALSHOCK goes from 10 straight to 17 without 15 and 16, and PADHOST_DIGITAL
// leaves 4 for 6 and never gets to the motor states 11 to 13.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PadKindTest,
    ::testing::Values(
        // Digital at first: switched to analog, identified again, then motors
        // and pressure.
        KindCase{PADHOST_DUALSHOCK2, {0, 2, 4, 7, 9, 3, 2, 11, 12, 13, 10, 15, 16, 17}, true, true, 1},
        KindCase{PADHOST_DUALSHOCK, {0, 2, 4, 7, 9, 3, 2, 11, 12, 13, 10, 17}, true, false, 1},
        // Refuses analog mode: used as it is, without vibration.
        KindCase{PADHOST_DIGITAL, {0, 2, 4, 6, 17}, false, false, 0}));

TEST_F(PadConfigTest, DigitalControllerReportsCentredSticksAndNoPressure)
{
    padHostPlug(0, PADHOST_DIGITAL);
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    // The sticks are pushed well off centre, so the 128s below cannot come from the input itself.
    Press(0, PADHOST_L1 | PADHOST_R1 | PADHOST_CROSS, 0, 255, 3, 250);
    Frame();
    tGlobalPad* pad = Pad(0);
    EXPECT_TRUE(pad->IsPressed(PAD_PASS, 1));
    EXPECT_EQ(pad->Analog1x(), 128);
    EXPECT_EQ(pad->Analog1y(), 128);
    EXPECT_EQ(pad->Analog2x(), 128);
    EXPECT_EQ(pad->Analog2y(), 128);
    // Without pressure data the triggers are all or nothing.
    EXPECT_EQ(pad->TriggerLeft(), 256);
    EXPECT_EQ(pad->TriggerRight(), 256);
    Press(0, 0);
    Frame();
    // Releasing the buttons takes the trigger right back to 0, with no value in between.
    EXPECT_EQ(pad->TriggerLeft(), 0);
}

TEST_F(PadConfigTest, AnalogControllerReportsSticksAndPressures)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    PadHostInput input;
    input.buttons = PADHOST_L1 | PADHOST_R2 | PADHOST_SQUARE;
    input.leftX = 10;
    input.leftY = 20;
    input.rightX = 200;
    input.rightY = 220;
    // Must run after the buttons are set and before the two overrides, which would otherwise be
    // overwritten. The differing values 77 and 99 would show up swapped triggers.
    padHostDefaultPressure(&input);
    input.pressure[8] = 77;   // L1
    input.pressure[11] = 99;  // R2
    padHostSetInput(0, input);
    Frame();
    tGlobalPad* pad = Pad(0);
    EXPECT_TRUE(pad->IsPressed(PAD_SHOT, 1));
    EXPECT_TRUE(pad->IsPressed(PAD_BLOCKPUCK, 1));
    EXPECT_TRUE(pad->IsPressed(PAD_CALLCOACH, 1));
    EXPECT_FALSE(pad->IsPressed(PAD_PASS, 1));
    // The numbering is crossed: the left stick arrives as Analog2 and the right one as Analog1.
    EXPECT_EQ(pad->Analog2x(), 10);
    EXPECT_EQ(pad->Analog2y(), 20);
    EXPECT_EQ(pad->Analog1x(), 200);
    EXPECT_EQ(pad->Analog1y(), 220);
    EXPECT_EQ(pad->TriggerLeft(), 77);
    EXPECT_EQ(pad->TriggerRight(), 99);
}

TEST_F(PadConfigTest, InputIsIgnoredUntilConfigured)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    // Held from before the first frame, so the first press seen marks the moment the pad starts to
    // read.
    Press(0, PADHOST_CROSS, 0, 0, 0, 0);
    int firstSeen = -1;
    for (int frame = 0; frame < 60 && firstSeen < 0; ++frame) {
        Frame();
        if (Pad(0)->IsPressed(PAD_PASS, 1)) {
            firstSeen = frame;
            EXPECT_EQ(HardwarePads[0].nAttribState, PAD_ATTRIB_READY);
        } else {
            // The stick is held at 0, so 128 shows that it is masked as well as the buttons.
            EXPECT_EQ(Pad(0)->Analog2x(), 128) << "frame " << frame;
        }
    }
    // The connection change of the first frames restarts the count at 5,
    // but the configuration takes longer than that.
    EXPECT_GT(firstSeen, 5);
}

TEST_F(PadConfigTest, FailedRequestsAreRetried)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    // Run to the motor alignment, then make that request fail once.
    for (int i = 0; i < 100 && HardwarePads[0].nAttribState != 11; ++i)
        Frame();
    // Makes sure the loop stopped at state 11 and did not just run out of frames, or the failure
    // would hit some other request.
    ASSERT_EQ(HardwarePads[0].nAttribState, 11);
    padHostFailRequests(0, 1);
    std::vector<int> states{11};
    for (int i = 0; i < 100 && HardwarePads[0].nAttribState != PAD_ATTRIB_READY; ++i) {
        Frame();
        if (HardwarePads[0].nAttribState != states.back())
            states.push_back(HardwarePads[0].nAttribState);
    }
    // The failed request shows as a step from 12 back to 11. The second try passes, and the rest
    // of the path is the same as without a failure.
    EXPECT_EQ(states, (std::vector<int>{11, 12, 11, 12, 13, 10, 15, 16, 17}));
    EXPECT_TRUE(padHostIsPressureMode(0));
}

TEST_F(PadConfigTest, FailedModeRequestLeavesTheControllerDigital)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    for (int i = 0; i < 100 && HardwarePads[0].nAttribState != 7; ++i)
        Frame();
    ASSERT_EQ(HardwarePads[0].nAttribState, 7);
    // State 7 lies on the path to analog mode. A failure here is not retried like the motor
    // alignment: the pad still becomes ready, but stays digital.
    padHostFailRequests(0, 1);
    ASSERT_TRUE(RunUntilReady(0));
    EXPECT_FALSE(padHostIsAnalog(0));
    Press(0, 0, 0, 0, 0, 0);
    Frame();
    // The stick was pushed to 0, yet a digital pad reports the centre.
    EXPECT_EQ(Pad(0)->Analog2x(), 128);
}

TEST_F(PadConfigTest, UnplugAndReplug)
{
    padHostPlug(1, PADHOST_DUALSHOCK2);
    StartPads();
    ASSERT_TRUE(RunUntilReady(1));
    // The event carries 1 for connected or 0 for disconnected, then the pad number.
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 1, 1), 1);
    Press(1, PADHOST_CROSS);
    Frame();
    // The button has to be down before the unplugging, or the later check that it is released
    // would prove nothing.
    ASSERT_TRUE(Pad(1)->IsPressed(PAD_PASS, 1));

    padHostUnplug(1);
    // A single frame is enough, because Frame runs the hardware update, then the game pads, then
    // the event delivery.
    Frame();
    EXPECT_EQ(HardwarePads[1].nStatus, 0);
    EXPECT_EQ(HardwarePads[1].nGlobalPadNumber, -1);
    EXPECT_EQ(HardwarePads[1].nAttribState, 0);
    EXPECT_FALSE(Pad(1)->IsConnected());
    EXPECT_FALSE(Pad(1)->IsPressed(PAD_PASS, 1));
    EXPECT_EQ(Pad(1)->Analog1x(), 128);
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 0, 1), 1);
    // The pad stays out for ten more frames, and the count must stay at 1: the change is reported,
    // not the condition.
    Frames(10);
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 0, 1), 1);

    padHostPlug(1, PADHOST_DUALSHOCK2);
    Press(1, PADHOST_CROSS);
    std::vector<int> states{HardwarePads[1].nAttribState};
    int connectedAt = -1;
    // Waits for the button and not just for the ready state, since the pad may still be ignoring
    // input when its configuration is done.
    for (int frame = 0; frame < 100 && !(Pad(1)->IsPressed(PAD_PASS, 1)); ++frame) {
        Frame();
        if (connectedAt < 0 && Pad(1)->IsConnected())
            connectedAt = frame;
        if (HardwarePads[1].nAttribState != states.back())
            states.push_back(HardwarePads[1].nAttribState);
    }
    EXPECT_TRUE(Pad(1)->IsPressed(PAD_PASS, 1));
    EXPECT_EQ(states.front(), 0);
    EXPECT_EQ(states.back(), PAD_ATTRIB_READY);
    // The events pile up over the whole test, so this is the first connection plus the second.
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 1, 1), 2);
    EXPECT_GE(connectedAt, 0);
}

TEST_F(PadConfigTest, ConnectionChangeMasksInputForFiveUpdates)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    tGlobalPad* pad = Pad(0);
    // A change the pad has not reported yet: the frame that notices it has
    // already read, the next five read nothing, the sixth reads again.
    pad->m_bConnected = 0;
    Press(0, PADHOST_CROSS);
    Frame();
    EXPECT_TRUE(pad->IsPressed(PAD_PASS, 1));
    // One event from the real connection during start-up and one from the change forced above.
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 1, 0), 2);
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_FALSE(pad->IsPressed(PAD_PASS, 1)) << "update " << i + 1;
    }
    Frame();
    EXPECT_TRUE(pad->IsPressed(PAD_PASS, 1));
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 1, 0), 2);
}

TEST_F(PadConfigTest, MultitapSlotsNeedTheTap)
{
    padHostPlug(5, PADHOST_DUALSHOCK2);
    StartPads();
    // The controller is plugged in all this time, but without the tap on port 1 its slot must stay
    // unconnected.
    Frames(40);
    EXPECT_FALSE(Pad(5)->IsConnected());
    padHostSetMultitap(1, true);
    ASSERT_TRUE(RunUntilReady(5));
    Press(5, PADHOST_START);
    Frame();
    EXPECT_TRUE(Pad(5)->IsPressed(PAD_START, 1));
    padHostSetMultitap(1, false);
    // Only the tap goes away and the controller stays plugged, yet the pad must drop within one
    // frame.
    Frame();
    EXPECT_FALSE(Pad(5)->IsConnected());
}

} // namespace

namespace {

TEST_F(PadConfigTest, MonkeyPressesRandomButtonsButRarelySquare)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    // Set only once the pad is ready, as input is ignored before that.
    gPadMonkey = 1;
    int squares = 0;
    int changes = 0;
    // No button mask equals -1, so the first frame counts as a change.
    int previous = -1;
    for (int i = 0; i < 400; ++i) {
        Frame();
        // The result is tested against the PADHOST bits, so this call returns the pad's raw
        // buttons and not the game's actions.
        int buttons = Pad(0)->IsPressed(0xFFFF, 0);
        // By the odds given below, 400 frames give about 200 squares on the first draw and about 2
        // after the second, so the limit of 12 leaves room for chance.
        squares += (buttons & PADHOST_SQUARE) != 0;
        changes += buttons != previous;
        previous = buttons;
    }
    // A global that outlives the fixture, so it must be cleared or the tests that follow would get
    // random buttons.
    gPadMonkey = 0;
    // Half the frames would have square without the second draw; one in a
    // hundred of those keeps it.
    EXPECT_LT(squares, 12);
    EXPECT_GT(changes, 300);
}

} // namespace
