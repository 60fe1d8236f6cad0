// Vibration: a rumble event turns the small motor of the game pad's
// controller on for the event's time in seconds of frame time.
#include "PadTestSupport.h"

#include <ostream>

namespace {

// Sends rumble events to the pads and reads the motors back from the simulated controllers. Rumble
// puts the game pad in SubType, the seconds in Intensity and the force flag in the first long,
// then dispatches at once, so the motor can be checked before another frame runs. Frames of 1/8 s
// then use the time up.
class PadRumbleTest : public PadFixture {
protected:
    void Rumble(int gamePad, float seconds, int forced)
    {
        tEvent* event = pEventManager->MakeEvent(ET_RUMBLE_HIT);
        event->SubType = gamePad;
        event->Intensity = seconds;
        event->d.TwoLongs[0] = forced;
        event->d.TwoLongs[1] = 0;
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }

    bool SmallMotorOn(int pad)
    {
        // Both start at a value that is not 0, so a call that left them unwritten would fail the
        // check on the large motor.
        uint8_t small = 0xEE, large = 0xEE;
        EXPECT_TRUE(padHostGetMotors(pad, &small, &large));
        EXPECT_EQ(large, 0);
        return small != 0;
    }
};

TEST_F(PadRumbleTest, HalfASecondOfFrameTime)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    EXPECT_FALSE(SmallMotorOn(0));

    Rumble(0, 0.5f, 0);
    EXPECT_TRUE(SmallMotorOn(0));
    EXPECT_EQ(HardwarePads[0].bRumbleActivated, 1);
    // Four frames of 1/8 s use the time up exactly; the motor stops once it
    // has run out.
    Frames(4);
    EXPECT_TRUE(SmallMotorOn(0));
    Frame();
    EXPECT_FALSE(SmallMotorOn(0));
    EXPECT_EQ(HardwarePads[0].act_direct[0], 0);
}

// A forced event overrides the user's setting. While connected only the low half of the pads
// vibrates, so 3 does and 5 does not.
struct RumbleCase {
    const char* name;
    bool userAllows;
    int forced;
    bool netConnected;
    int hardwarePad;
    ePadHostKind kind;
    bool vibrates;
};

void PrintTo(const RumbleCase& c, std::ostream* os)
{
    *os << c.name;
}

class PadRumbleRuleTest : public PadRumbleTest, public ::testing::WithParamInterface<RumbleCase> {};

TEST_P(PadRumbleRuleTest, WhoVibrates)
{
    const RumbleCase& c = GetParam();
    padHostPlug(c.hardwarePad, c.kind);
    // The cases go up to pad 5, more controllers than two ports hold without multitaps.
    padHostSetMultitap(1, true);
    padHostSetMultitap(0, true);
    StartPads();
    ASSERT_TRUE(RunUntilReady(c.hardwarePad));
    Pad(c.hardwarePad)->m_IsForceFeedBackOn = c.userAllows ? 1 : 0;
    cNetPadManager::m_bConnected = c.netConnected;
    Rumble(c.hardwarePad, 1.0f, c.forced);
    uint8_t small = 0, large = 0;
    ASSERT_TRUE(padHostGetMotors(c.hardwarePad, &small, &large));
    EXPECT_EQ(small != 0, c.vibrates);
    // The manager's own flag has to agree with the motor, also where nothing vibrates.
    EXPECT_EQ(HardwarePads[c.hardwarePad].bRumbleActivated != 0, c.vibrates);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PadRumbleRuleTest,
    ::testing::Values(RumbleCase{"allowed", true, 0, false, 0, PADHOST_DUALSHOCK2, true},
                      RumbleCase{"userOff", false, 0, false, 0, PADHOST_DUALSHOCK2, false},
                      RumbleCase{"userOffForced", false, 1, false, 0, PADHOST_DUALSHOCK2, true},
                      RumbleCase{"onlineLowHalf", true, 0, true, 3, PADHOST_DUALSHOCK2, true},
                      RumbleCase{"onlineHighHalf", true, 0, true, 5, PADHOST_DUALSHOCK2, false},
                      RumbleCase{"offlineHighHalf", true, 0, false, 5, PADHOST_DUALSHOCK2, true},
                      RumbleCase{"noMotors", true, 0, false, 1, PADHOST_DIGITAL, false}),
    [](const ::testing::TestParamInfo<RumbleCase>& info) { return std::string(info.param.name); });

TEST_F(PadRumbleTest, UnboundGamePadIsIgnored)
{
    padHostPlug(0, PADHOST_DUALSHOCK2);
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    // These are forced, so the user's setting cannot be what keeps the motors still.
    Rumble(2, 1.0f, 1);  // no controller behind game pad 2
    Rumble(9, 1.0f, 1);  // no such game pad
    Rumble(-1, 1.0f, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(HardwarePads[i].bRumbleActivated, 0);
    EXPECT_FALSE(SmallMotorOn(0));
}

} // namespace
