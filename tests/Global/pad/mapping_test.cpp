// The action table: the default button of each of the 57 actions, the
// choice between a pad's own table and the default one, raw masks, and the
// user's mapping written the way the match settings write it.
#include "PadTestSupport.h"

#include "Global/src/db/DBGame.h"

namespace {

// Checks how an action number turns into a button mask and what a pad answers for it. With a
// second argument of 1 a query looks the action up in the table getRemapArray returns; with 0 the
// number itself is the mask. PadMappingTest brings up one controller on pad 0, and its tests press
// buttons, step a frame and query the pad. The constants here serve both as the buttons pressed
// and as the masks expected. The last tests cover the pad index swap and the sides and locks taken
// from the match data.
enum : unsigned int {
    L2 = 0x0001, R2 = 0x0002, L1 = 0x0004, R1 = 0x0008, TRI = 0x0010, CIR = 0x0020, CRO = 0x0040,
    SQU = 0x0080, SEL = 0x0100, L3 = 0x0200, R3 = 0x0400, STA = 0x0800, UP = 0x1000, RIG = 0x2000,
    DOW = 0x4000, LEF = 0x8000,
};

// The action is stored beside its mask so that the test can prove the list is in the order of the
// action numbers.
struct DefaultCase {
    int action;
    unsigned int mask;
};

// Entry i must describe action i, since the test compares by position. Buttons are shared between
// actions, as cross is by passing and selecting a player. PAD_DODGE has two bits, 0xA000 being RIG
// 0x2000 plus LEF 0x8000.
const DefaultCase kDefaults[] = {
    {PAD_UP, UP}, {PAD_DOWN, DOW}, {PAD_LEFT, LEF}, {PAD_RIGHT, RIG}, {PAD_PASS, CRO},
    {PAD_SELECTPLAYER, CRO}, {PAD_BODYCHECK, CIR}, {PAD_SHOT, SQU}, {PAD_DEKE_SHOT, R3},
    {PAD_STICKCHECK, SQU}, {PAD_BLOCKPUCK, L1}, {PAD_DEKE, TRI}, {PAD_GUARDPUCK, CIR}, {PAD_TURBO, R1},
    {PAD_DUMP_ALONG_BOARDS, L1}, {PAD_ON_FIRE, L2}, {PAD_TAUNT, L2}, {PAD_CALLCOACH, R2},
    {PAD_FACEOFF_SWEEP, CRO}, {PAD_FACEOFF_CHECK, CIR}, {PAD_FACEOFF_SLASH, SQU}, {PAD_LIGHT_PUNCH, CRO},
    {PAD_HEAVY_PUNCH, SQU}, {PAD_GRAB, CIR}, {PAD_BLOCK, TRI}, {PAD_DODGE, 0xA000}, {PAD_SELECT, CRO},
    {PAD_CANCEL, TRI}, {PAD_START, STA}, {PAD_FE_UP, UP}, {PAD_FE_DOWN, DOW}, {PAD_FE_LEFT, LEF},
    {PAD_FE_RIGHT, RIG}, {PAD_FE_ACCEPT, CRO}, {PAD_FE_BACK, TRI}, {PAD_FE_START, STA},
    {PAD_FE_OPTIONAL1, SQU}, {PAD_FE_OPTIONAL2, CIR}, {PAD_FE_LEFT_TRIGGER1, L1}, {PAD_FE_LEFT_TRIGGER2, L2},
    {PAD_FE_RIGHT_TRIGGER1, R1}, {PAD_FE_RIGHT_TRIGGER2, R2}, {PAD_FE_REBOOT_START, STA},
    {PAD_FE_REBOOT_BACK, SEL}, {PAD_FE_LEFT_STICK_BUTTON, STA}, {PAD_FE_RIGHT_STICK_BUTTON, SEL},
    {PAD_REPLAY_ZOOM_IN, R1}, {PAD_REPLAY_ZOOM_OUT, L1}, {PAD_REPLAY_FORWARD, CRO},
    {PAD_REPLAY_BACKWARD, SQU}, {PAD_REPLAY_FORWARD_SLOW, CIR}, {PAD_REPLAY_BACKWARD_SLOW, TRI},
    {PAD_REPLAY_GOTO_START, L2}, {PAD_REPLAY_GOTO_END, R2}, {PAD_REPLAY_INCSPEED, L2},
    {PAD_REPLAY_DECSPEED, R2}, {PAD_POSITION_LOCK, SEL},
};

TEST(PadMapping, DefaultTableGivesEveryActionItsButton)
{
    // A new action without an entry here stops the build, before the loop below could read past
    // the list.
    static_assert(sizeof kDefaults / sizeof kDefaults[0] == PAD_NUM_ACTIONS);
    EXPECT_EQ(PAD_NUM_ACTIONS, 57);
    // The game actions run from 4, PAD_PASS, to 17, PAD_CALLCOACH, with both ends included.
    EXPECT_EQ(PAD_BEGIN_GAME_ACTIONS, 4);
    EXPECT_EQ(PAD_END_GAME_ACTIONS, 17);
    for (int i = 0; i < PAD_NUM_ACTIONS; ++i) {
        EXPECT_EQ(kDefaults[i].action, i);
        EXPECT_EQ(defaultPadMapping[i], kDefaults[i].mask) << "action " << i;
    }
}

class PadMappingTest : public PadFixture {
protected:
    // The base set-up must run first, as StartPads works on what it prepares. A failed assertion
    // here keeps the test body from running with a pad that is not ready.
    void SetUp() override
    {
        PadFixture::SetUp();
        padHostPlug(0, PADHOST_DUALSHOCK2);
        StartPads();
        ASSERT_TRUE(RunUntilReady(0));
    }

    // The settings' way of giving a pad a button layout: for each of the
    // eight mappable buttons, the action it plays gets that button's bit.
    void ApplyLayout(tGlobalPad* pad, const tFEPad& layout)
    {
        for (int r = 0; r < 2; ++r) {
            for (int k = 0; k < 8; ++k)
                pad->m_aRemap[layout.padMapping[r][k]] = gButtonMapping[k];
        }
    }
};

TEST_F(PadMappingTest, NewPadStartsWithTheDefaultsAndNoSide)
{
    for (int n = 0; n < tGlobalPadManager::NUM_PADS; ++n) {
        tGlobalPad* pad = manager->m_aPads[n];
        EXPECT_EQ(pad->m_nGlobalPadNumber, n);
        EXPECT_EQ(pad->m_nWhichTeam, -1);
        EXPECT_EQ(pad->m_IsForceFeedBackOn, 1);
        for (int a = 0; a < PAD_NUM_ACTIONS; ++a)
            ASSERT_EQ(pad->m_aRemap[a], defaultPadMapping[a]);
    }
    EXPECT_EQ(manager->m_bUseRemapping, 1);
}

TEST_F(PadMappingTest, QueriesFollowThePadsOwnTableOnlyWhileRemappingIsOn)
{
    tGlobalPad* pad = Pad(0);
    // Shooting moved to cross, passing to square.
    tFEPad layout = gPadMappingArray;
    // Column 0 is cross and column 1 is square, which is the reverse of the defaults for these two
    // actions.
    layout.padMapping[0][0] = PAD_SHOT;
    layout.padMapping[0][1] = PAD_PASS;
    ApplyLayout(pad, layout);
    EXPECT_EQ(pad->m_aRemap[PAD_SHOT], CRO);
    EXPECT_EQ(pad->m_aRemap[PAD_PASS], SQU);

    Press(0, CRO);
    Frame();
    EXPECT_TRUE(pad->IsPressed(PAD_SHOT, 1));
    EXPECT_FALSE(pad->IsPressed(PAD_PASS, 1));

    // No frame runs after the switch, yet the answers change: the table is chosen at the time of
    // the query. The pad's own table is kept and applies again once the flag is back.
    manager->m_bUseRemapping = 0;
    EXPECT_FALSE(pad->IsPressed(PAD_SHOT, 1));
    EXPECT_TRUE(pad->IsPressed(PAD_PASS, 1));
    EXPECT_EQ(pad->getRemapArray(), defaultPadMapping);
    manager->m_bUseRemapping = 1;
    EXPECT_EQ(pad->getRemapArray(), pad->m_aRemap);
}

TEST_F(PadMappingTest, DefaultSettingsLayoutKeepsTheDefaultSkaterButtons)
{
    tGlobalPad* pad = Pad(0);
    ApplyLayout(pad, gPadMappingArray);
    for (int a = PAD_BEGIN_GAME_ACTIONS; a <= PAD_END_GAME_ACTIONS; ++a) {
        if (a == PAD_DEKE_SHOT || a == PAD_ON_FIRE)
            continue;  // not on the eight mappable buttons
        EXPECT_EQ(pad->m_aRemap[a], defaultPadMapping[a]) << "action " << a;
    }
}

TEST_F(PadMappingTest, JustPressedAndJustReleasedSpanOneFrameEach)
{
    tGlobalPad* pad = Pad(0);
    // Square is held for two frames and then left up for two. Each edge shows only in the first
    // frame of its pair.
    struct Step {
        uint16_t buttons;
        bool pressed, justPressed, justReleased;
    } steps[] = {
        {SQU, true, true, false},
        {SQU, true, false, false},
        {0, false, false, true},
        {0, false, false, false},
    };
    for (const Step& s : steps) {
        Press(0, s.buttons);
        Frame();
        EXPECT_EQ(pad->IsPressed(PAD_SHOT, 1) != 0, s.pressed);
        EXPECT_EQ(pad->JustPressed(PAD_SHOT, 1) != 0, s.justPressed);
        EXPECT_EQ(pad->JustReleased(PAD_SHOT, 1) != 0, s.justReleased);
    }
}

TEST_F(PadMappingTest, RawMasksAndTheFirstFiftySevenOfThem)
{
    tGlobalPad* pad = Pad(0);
    // With 0, AnyButtonPressed tries the numbers 0 to 56 as masks. 56 is 0x38, so the bits 0x01 to
    // 0x20 are covered, and cross at 0x40 or start at 0x800 are missed.
    struct Case {
        uint16_t buttons;
        bool anyRemapped, anyRaw;
    } cases[] = {
        {CRO, true, false},   // raw masks 0 to 56 never reach bit 0x40
        {CIR, true, true},    // 0x20 is one of them
        {L2, true, true},
        {STA, true, false},
        {L3, false, false},   // no action uses L3
        {0, false, false},
    };
    for (const Case& c : cases) {
        Press(0, c.buttons);
        Frame();
        EXPECT_EQ(pad->AnyButtonPressed(1) != 0, c.anyRemapped) << std::hex << c.buttons;
        EXPECT_EQ(pad->AnyButtonPressed(0) != 0, c.anyRaw) << std::hex << c.buttons;
    }
    Press(0, STA | UP);
    Frame();
    // The result is the part of the mask that is held, not a plain 1. STA with UP gives 0x1800,
    // while STA with DOW gives 0x0800 because down is not pressed.
    EXPECT_EQ(pad->IsPressed(STA | UP, 0), static_cast<int>(STA | UP));
    EXPECT_EQ(pad->IsPressed(STA | DOW, 0), static_cast<int>(STA));
    // Out of the table: nothing, rather than a read past it.
    EXPECT_EQ(pad->IsPressed(PAD_NUM_ACTIONS, 1), 0);
    EXPECT_EQ(pad->IsPressed(-1, 1), 0);
}

TEST_F(PadMappingTest, DodgeTakesEitherSideButton)
{
    tGlobalPad* pad = Pad(0);
    Press(0, RIG);
    Frame();
    EXPECT_TRUE(pad->JustPressed(PAD_DODGE, 1));
    Press(0, LEF);
    Frame();
    EXPECT_TRUE(pad->IsPressed(PAD_DODGE, 1));
    // Going from right to left keeps some bit of the mask down in both frames, so the action as a
    // whole was not newly pressed.
    EXPECT_FALSE(pad->JustPressed(PAD_DODGE, 1));
}

// The swap moves an index by four places within the eight pads, 3 to 7 and 7 back to 3. It needs a
// connection and a role other than 1; otherwise the index comes back unchanged.
TEST_F(PadMappingTest, RemapPadIndexTradesHalvesOnlineUnlessRoleOne)
{
    struct Case {
        bool connected;
        int role;
        int in, out;
    } cases[] = {
        {false, 2, 0, 0}, {false, 2, 5, 5}, {true, 1, 0, 0}, {true, 1, 6, 6},
        {true, 2, 0, 4},  {true, 2, 3, 7},  {true, 2, 4, 0}, {true, 2, 7, 3}, {true, 0, 1, 5},
    };
    for (const Case& c : cases) {
        cNetPadManager::m_bConnected = c.connected;
        cSession::m_role = c.role;
        EXPECT_EQ(tGlobalPadManager::RemapPadIndex(c.in), c.out)
            << "connected " << c.connected << " role " << c.role << " pad " << c.in;
    }
}

TEST_F(PadMappingTest, InitPadDataTakesSidesAndLocksFromTheMatch)
{
    cDBGame* game = new cDBGame();
    // initPadData is given no game, so the data filled in below has to belong to the instance
    // registered by the constructor.
    ASSERT_EQ(cDBGame::mDBGameInstance, game);
    ASSERT_NE(game->mGameData, nullptr);
    // Only 0 and 1 are sides. Everything else in the list, 2, 3, -1 and 255, must become -1, the
    // value of a pad without a side.
    const int sides[8] = {0, 1, 3, 2, -1, 0, 1, 255};
    const int expected[8] = {0, 1, -1, -1, -1, 0, 1, -1};
    for (int i = 0; i < 8; ++i) {
        game->mGameData->padSides[i] = sides[i];
        // Locks go on the odd pads whatever their side, which shows that a pad without a side
        // still takes its lock.
        game->mGameData->padLocked[i] = i & 1;
    }
    manager->initPadData();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(manager->m_aPads[i]->m_nWhichTeam, expected[i]) << "pad " << i;
        EXPECT_EQ(manager->m_aPads[i]->m_Locked, i & 1) << "pad " << i;
    }
    delete game;
}

} // namespace
