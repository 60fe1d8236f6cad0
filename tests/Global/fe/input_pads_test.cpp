// The front end's pad words: each front-end action's bit from the button the
// pad manager maps to it, the first rising and falling button, every button
// that came up, the sticks with their dead zone, inactive and missing pads,
// and the auto-repeat filter with its triggers.
#include "tests/Global/pad/PadTestSupport.h"

#include "Global/src/fe/FEInputs.h"

namespace {

// These are the pad's own bits, which differ from the front end's word: the tests below give
// buttons in this form and expect the word in the other.
enum : uint16_t {
    L2 = PADHOST_L2, R2 = PADHOST_R2, L1 = PADHOST_L1, R1 = PADHOST_R1, TRI = PADHOST_TRIANGLE,
    CIR = PADHOST_CIRCLE, CRO = PADHOST_CROSS, SQU = PADHOST_SQUARE, SEL = PADHOST_SELECT,
    STA = PADHOST_START, UP = PADHOST_UP, RIG = PADHOST_RIGHT, DOW = PADHOST_DOWN, LEF = PADHOST_LEFT,
};

// Gives each test two connected pads that have finished starting up, in ports 0 and 1.
class FEInputsTest : public PadFixture {
protected:
    void SetUp() override
    {
        PadFixture::SetUp();
        // cFEInputs keeps its state in static members, so settings from an earlier test would
        // otherwise carry over.
        RestoreDefaults();
        padHostPlug(0, PADHOST_DUALSHOCK2);
        padHostPlug(1, PADHOST_DUALSHOCK2);
        StartPads();
        // A pad is not readable at once after the start, so frames are run until it is. The ports
        // are plugged before StartPads.
        ASSERT_TRUE(RunUntilReady(0));
        ASSERT_TRUE(RunUntilReady(1));
    }
    void TearDown() override
    {
        RestoreDefaults();
        PadFixture::TearDown();
    }
    static void RestoreDefaults()
    {
        // One bit for each pad: 0xFF makes all eight active, 0x01 only pad 0.
        cFEInputs::SetPadsAsActive(0xFF);
        cFEInputs::mAnalogMenuInput = 1;
        cFEInputs::mFilterAutoRepeat = 0;
        cFEInputs::ResetButtonStates();
    }
    // One frame of the pads, then the front end's reading of them.
    bool Step(uint16_t buttons, uint8_t lx = 128, uint8_t ly = 128, uint8_t rx = 128, uint8_t ry = 128,
              float seconds = 0.1f)
    {
        // Drives pad 0 only; pad 1 keeps whatever it was last given. A stick value of 128 is the
        // centre.
        Press(0, buttons, lx, ly, rx, ry);
        Frame();
        // The time passed feeds the auto-repeat. The result says whether a press fired, and stays
        // false while the filter is off, even with a button held.
        return cFEInputs::Service(seconds);
    }
};

TEST_F(FEInputsTest, EachFrontEndActionSetsItsBitInTheButtonWord)
{
    const struct {
        uint16_t buttons;
        // Held buttons add their bits: 0x10 for CRO, 0x1 for UP and 0x1000 for R2 make 0x1011.
        unsigned int word;
    } cases[] = {
        {UP, 0x1},        {DOW, 0x2},          {LEF, 0x4},  {RIG, 0x8},   {CRO, 0x10},
        {TRI, 0x20},      {STA, 0x40},         {SQU, 0x80}, {CIR, 0x100}, {L1, 0x200},
        {L2, 0x400},      {R1, 0x800},         {R2, 0x1000}, {SEL, 0x2000}, {CRO | UP | R2, 0x1011},
    };
    for (const auto& c : cases) {
        // An idle frame between cases, so each one is a new press and not a change from the last.
        Step(0);
        Step(c.buttons);
        EXPECT_EQ(cFEInputs::mButtons[0], c.word) << "buttons " << std::hex << c.buttons;
        EXPECT_EQ(cFEInputs::mButtons[1], 0u) << "the other pad is idle";
    }
}

TEST_F(FEInputsTest, RisingAndFallingTakeTheFirstActionAndIconTakesAll)
{
    Step(CRO | TRI);
    EXPECT_EQ(cFEInputs::mButtons[0], 0x30u);
    EXPECT_EQ(cFEInputs::mRisingButtons[0], 0x10u) << "accept comes before back";
    EXPECT_EQ(cFEInputs::mFallingButtons[0], 0u);
    Step(CRO | TRI);
    EXPECT_EQ(cFEInputs::mRisingButtons[0], 0u) << "only the frame it went down";
    Step(0);
    EXPECT_EQ(cFEInputs::mButtons[0], 0u);
    // Both buttons came up in this frame, but the falling word names only the first, 0x10, while
    // the icon word below has 0x10 and 0x20 together.
    EXPECT_EQ(cFEInputs::mFallingButtons[0], 0x10u);
    EXPECT_EQ(cFEInputs::mIconButtons[0], 0x30u);
    Step(SEL);
    EXPECT_EQ(cFEInputs::mButtons[0], 0x2000u);
    EXPECT_EQ(cFEInputs::mRisingButtons[0], 0u) << "reboot-back is in the button word only";
    // The icon word lasts one frame: the release reported above is gone on the next reading.
    EXPECT_EQ(cFEInputs::mIconButtons[0], 0u);
}

TEST_F(FEInputsTest, SticksHaveADeadZoneAndOnlyTheLeftOneSteersTheMenus)
{
    const struct {
        // Raw bytes become signed values as x - 128 and 127 - y, so a centred 128 gives 0 across
        // but -1 upwards. That is why a stick pushed fully left reads {-128, -1}.
        uint8_t lx, ly, rx, ry;
        // The dead zone is a circle: {150, 100} becomes (22, 27), about 35 long, and both axes
        // read 0. {180, 60} becomes (52, 67), about 85 long, so both are kept, but only 67 passes
        // 64 and sets a direction bit.
        short left[2], right[2];
        unsigned int word;
    } cases[] = {
        {0, 128, 128, 128, {-128, -1}, {0, 0}, 0x4},      // left stick fully left
        {255, 128, 128, 128, {127, -1}, {0, 0}, 0x8},
        {128, 0, 128, 128, {0, 127}, {0, 0}, 0x1},        // pushed up: y grows downwards
        {128, 255, 128, 128, {0, -128}, {0, 0}, 0x2},
        {150, 100, 128, 128, {0, 0}, {0, 0}, 0x0},        // inside the radius of 64
        {180, 60, 128, 128, {52, 67}, {0, 0}, 0x1},       // outside it, past 64 only upwards
        {128, 128, 0, 128, {0, 0}, {-128, -1}, 0x0},      // the right stick is no direction pad
    };
    for (const auto& c : cases) {
        Step(0, c.lx, c.ly, c.rx, c.ry);
        EXPECT_EQ(cFEInputs::mButtons[0], c.word) << int(c.lx) << "," << int(c.ly);
        EXPECT_EQ(cFEInputs::mAnalogStick2[0].x, c.left[0]);
        EXPECT_EQ(cFEInputs::mAnalogStick2[0].y, c.left[1]);
        // The right stick has its own read call, made here after the frame so that it sees the
        // same positions.
        cFEInputs::ReadAnalog1(0);
        EXPECT_EQ(cFEInputs::mAnalogStick1[0].x, c.right[0]);
        EXPECT_EQ(cFEInputs::mAnalogStick1[0].y, c.right[1]);
    }
    cFEInputs::mAnalogMenuInput = 0;
    Step(0, 0, 128);
    EXPECT_EQ(cFEInputs::mButtons[0], 0u) << "analog menu input off";
    EXPECT_EQ(cFEInputs::mAnalogStick2[0].x, -128) << "the stick is still read";
}

TEST_F(FEInputsTest, InactiveAndMissingPadsReadAsIdle)
{
    // Takes effect with the frame inside Step, so both pads hold the button when the front end
    // reads them.
    Press(1, CRO);
    cFEInputs::SetPadsAsActive(0x01);
    Step(CRO);
    EXPECT_EQ(cFEInputs::mButtons[0], 0x10u);
    EXPECT_EQ(cFEInputs::mButtons[1], 0u);
    EXPECT_FALSE(cFEInputs::IsPadPressed(1, PAD_FE_ACCEPT));
    EXPECT_FALSE(cFEInputs::IsPadJustPressed(1, PAD_FE_ACCEPT));
    EXPECT_TRUE(cFEInputs::IsPadPressed(PAD_FE_ACCEPT)) << "the any-pad query ignores the active pads";

    Press(0, 0);
    Frame();
    // Clears the words left by the last reading, so the query below cannot succeed on pad 0's old
    // press.
    cFEInputs::ResetButtonStates();
    EXPECT_FALSE(cFEInputs::IsAnyButtonPressed()) << "pad 1 holds a button but is not active";
    // Releases the button and pushes the left stick fully left, so only the stick can count now.
    Press(1, 0, 0, 128);
    Frame();
    EXPECT_TRUE(cFEInputs::IsAnyButtonPressed()) << "a stick counts on any connected pad";

    padHostUnplug(1);
    Press(0, CRO);
    Frames(3);
    // Makes pad 1 active again: it must now read as idle because it is gone and not because it is
    // masked.
    cFEInputs::SetPadsAsActive(0xFF);
    cFEInputs::Service(0.1f);
    EXPECT_EQ(cFEInputs::mButtons[1], 0u);
    EXPECT_FALSE(cFEInputs::IsPadPressed(1, PAD_FE_ACCEPT));
    EXPECT_TRUE(cFEInputs::IsPadPressed(0, PAD_FE_ACCEPT));

    tGlobalPadManager* saved = pPadManager;
    pPadManager = nullptr;
    // With no manager the reading reports nothing and also wipes the words: pad 0's 0x10 from the
    // reading before must not linger.
    EXPECT_FALSE(cFEInputs::Service(0.1f));
    EXPECT_EQ(cFEInputs::mButtons[0], 0u);
    EXPECT_FALSE(cFEInputs::IsPadPressed(PAD_FE_ACCEPT));
    EXPECT_FALSE(cFEInputs::IsPadPressed(0, PAD_FE_ACCEPT));
    EXPECT_FALSE(cFEInputs::IsAnyButtonPressed());
    // The checks above do not end the test when they fail, so the manager is put back in any case
    // before TearDown.
    pPadManager = saved;
}

// The triggers are plain functions and can capture nothing, so they report through these globals,
// which the test resets itself.
int gTriggerCalls[2];
int gTriggerParam;
bool OnPadZero(int pad) { return pad == 0; }
void CountTrigger(int pad, int, int, int param)
{
    ++gTriggerCalls[pad];
    gTriggerParam = param;
}

TEST_F(FEInputsTest, AutoRepeatTurnsAHeldButtonIntoPulsesAndRunsTheTriggers)
{
    tInputTrigger trigger{OnPadZero, CountTrigger, 0, 0, 77};
    // The list keeps a pointer to this local, so it has to be removed before the test ends.
    cFEInputs::mTriggerList.AddTail(&trigger);
    gTriggerCalls[0] = gTriggerCalls[1] = 0;

    // Off, as the program has it: the word follows the button, no triggers.
    EXPECT_FALSE(Step(CRO));
    EXPECT_EQ(cFEInputs::mButtons[0], 0x10u);
    EXPECT_FALSE(Step(CRO));
    EXPECT_EQ(cFEInputs::mButtons[0], 0x10u);
    EXPECT_EQ(gTriggerCalls[0], 0);

    Step(0);  // no activity: the repeat state starts again
    cFEInputs::mFilterAutoRepeat = 1;
    // 0.1 s frames: down at once, again after 0.2667 s, then every 0.1 s.
    const bool expected[] = {true, false, false, true, true, true};
    int fired = 0;
    // The button is held throughout. It fires at 0 s, not at 0.1 or 0.2, then at 0.3 s as the
    // first frame past 0.2667, and on each frame after that: four pulses in six frames.
    for (bool e : expected) {
        const bool ran = Step(CRO);
        EXPECT_EQ(ran, e) << "frame " << fired;
        // Between pulses the word reads 0 although the button is still down.
        EXPECT_EQ(cFEInputs::mButtons[0], e ? 0x10u : 0u);
        fired += e;
    }
    EXPECT_EQ(gTriggerCalls[0], fired);
    EXPECT_EQ(gTriggerParam, 77);
    EXPECT_EQ(cFEInputs::mWhichPad, 0u);

    // A pad the trigger does not apply to fires without calling it.
    Step(0);
    // Step would drive pad 0, so pad 1 is pressed, framed and read by hand.
    Press(1, CRO);
    Frame();
    EXPECT_TRUE(cFEInputs::Service(0.1f));
    EXPECT_EQ(cFEInputs::mWhichPad, 1u);
    // OnPadZero turns pad 1 away, so CountTrigger is not run, though the press itself still counts
    // as fired.
    EXPECT_EQ(gTriggerCalls[1], 0);
    cFEInputs::mTriggerList.Remove(&trigger);
}

}  // namespace

namespace {

TEST_F(FEInputsTest, InitializeMakesTheTokenOnceAndClearsTheWords)
{
    Step(CRO);
    // A marker: a first Initialize writes 8 back here, while a repeated one leaves the 0. The
    // token is static, so which of the two this is depends on the tests run before.
    cFEInputs::mPadsID[3] = 0;
    cFEInputs::Initialize();
    cFEInputs* token = cFEInputs::mFEInputs;
    ASSERT_NE(token, nullptr);
    if (cFEInputs::mPadsID[3] == 0) {
        // Made by an earlier test: a second call changes nothing.
        EXPECT_EQ(cFEInputs::mButtons[0], 0x10u);
        // Puts the marked entry right by hand, since this call did not, so that the loop at the
        // end holds on both paths.
        cFEInputs::mPadsID[3] = 8;
    } else {
        EXPECT_EQ(cFEInputs::mButtons[0], 0u) << "the words start cleared";
        EXPECT_EQ(cFEInputs::mPadsID[3], 8u);
    }
    cFEInputs::Initialize();
    EXPECT_EQ(cFEInputs::mFEInputs, token) << "once only";
    // Each pad's entry is its bit in the active mask, so pad 3 has 8.
    for (unsigned int pad = 0; pad < 8; ++pad)
        EXPECT_EQ(cFEInputs::mPadsID[pad], 1u << pad);
}

}  // namespace
