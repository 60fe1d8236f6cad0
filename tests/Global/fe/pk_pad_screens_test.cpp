// The screens of the pads on the real path (the test disc's packages, the
// screen engine, the package manager). Choose sides: pads moved between the
// sides by their own presses, full sides and wrong-way moves refused, the
// position lock cycle, a pad pulled while the screen is up, a reopened
// screen, accept in a match handing input back to the pausing pad. The
// controller screen: layouts recognised and stepped, vibration, the rows a
// match shows, and what closing stores.
#include <cstring>
#include <string>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/overlays/PKControllerConfig.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKUserControl.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

constexpr uint32_t FE_LOCK = 0x80;  // square: the lock button

// Replaces the database and the pad manager by the test's own, with eight pads that can be plugged
// in and out. A test sets the context, the pausing pad and the plugs before it opens a screen,
// since the screen takes them in as it starts.
class PkPadScreensTest : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        manager.mFEngInterface = &game;
        savedDB = cPackage::mDBGame;
        db = new cDBGame;
        cPackage::mDBGame = db;
        tGameData* data = db->GetGameData();
        for (int pad = 0; pad < 8; ++pad) {
            data->padSides[pad] = eNO_SIDES;
            data->playerLocked[pad] = -1;
            data->padLockedSlot[pad] = 255;
        }
        savedPads = pPadManager;
        pads = new tGlobalPadManager;
        for (int n = 0; n < 8; ++n) {
            // The manager comes with pads of its own; each is replaced by a PlugPad, which the
            // manager then holds. plug[] keeps plain pointers to the same objects, for use until
            // TearDown deletes the manager.
            delete pads->m_aPads[n];
            pads->m_aPads[n] = plug[n] = new PlugPad(n);
        }
        pPadManager = pads;
        g_iPausedPadIndex = PAUSED_BY_NOBODY;
    }
    void TearDown() override
    {
        // Closing a screen writes to the game data and the settings, as the accept and controller
        // tests show, so the packages go while the database and the pads still exist.
        pk->FreeAllPackages();
        ScrTest::TearDown();
        pPadManager = savedPads;
        delete pads;
        delete db;
        cPackage::mDBGame = savedDB;
        manager.mContext = eFE_FRONT_END;
        g_iPausedPadIndex = PAUSED_BY_NOBODY;
    }

    cPKUserControl* OpenScreen()
    {
        if (Open("choose_sides_menu.fng") == nullptr)
            return nullptr;
        Tick(1.0f / 60);
        return dynamic_cast<cPKUserControl*>(pk->FindPackage("choose_sides_menu.fng"));
    }
    void Press(unsigned pad, uint32_t bits)
    {
        Tick(0.5f);
        Tap(pad, bits);
    }
    int Side(int pad) const { return db->GetGameData()->padSides[pad]; }
    static std::string Script(const char* object)
    {
        FEObject* o = cPackage::FindObject("choose_sides_menu.fng", object);
        if (o == nullptr || o->pCurrentScript == nullptr)
            return "<none>";
        // The running script is known by the hash of its name, so the candidates are hashed and
        // compared. For the CONTROLLER GROUP objects, gohome, goaway and Init tell where the icon
        // stands; for the PAD objects, SHOW and HIDE tell whether it is seen.
        for (const char* name : {"Init", "gohome", "goaway", "SHOW", "HIDE"})
            if (o->pCurrentScript->ID == FEHashUpper(name))
                return name;
        return "<other>";
    }
    std::string Label(int pad) const
    {
        // Object names count from 1 and pads from 0: pad 3 has Position_Lock_4.
        return TextOf("choose_sides_menu.fng", ("Position_Lock_" + std::to_string(pad + 1)).c_str());
    }

    cDBGame* db = nullptr;
    cDBGame* savedDB = nullptr;
    tGlobalPadManager* pads = nullptr;
    tGlobalPadManager* savedPads = nullptr;
    PlugPad* plug[8] = {};
};

TEST_F(PkPadScreensTest, EachPadMovesItsOwnIconAndWrongWayMovesAreRefused)
{
    plug[7]->plugged = 0;
    cPKUserControl* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Script("PAD 1"), "SHOW");
    EXPECT_EQ(Script("PAD 8"), "HIDE") << "a pad not plugged in shows no icon";

    Press(0, FE_RIGHT);
    // The sides lie in a row, away to the left, none in the middle, home to the right, and a press
    // moves the icon one place. Bit 0 of usersActive is set while pad 0 has a side.
    EXPECT_EQ(Side(0), eHOME);
    EXPECT_EQ(Script("CONTROLLER GROUP 1"), "gohome");
    EXPECT_TRUE(db->GetGameData()->usersActive & 1);
    EXPECT_EQ(Side(1), eNO_SIDES) << "only the pressing pad moves";

    // The move sound becomes the pad's reject sound; the frame plays it at
    // once, so the move is made here directly.
    screen->mSoundRejectedBits[0] = 0;
    screen->MovePad(cPKUserControl::MOVE_RIGHT, 1u << 0);
    EXPECT_EQ(Side(0), eHOME);
    EXPECT_NE(screen->mSoundRejectedBits[0] & (1u << ePKS_RIGHT), 0u) << "right from home is refused";

    Press(0, FE_LEFT);
    EXPECT_EQ(Side(0), eNO_SIDES);
    EXPECT_EQ(Script("CONTROLLER GROUP 1"), "Init");
    EXPECT_FALSE(db->GetGameData()->usersActive & 1);
    Press(0, FE_LEFT);
    EXPECT_EQ(Side(0), eAWAY);
    EXPECT_EQ(Script("CONTROLLER GROUP 1"), "goaway");
    screen->mSoundRejectedBits[0] = 0;
    screen->MovePad(cPKUserControl::MOVE_LEFT, 1u << 0);
    EXPECT_EQ(Side(0), eAWAY);
    EXPECT_NE(screen->mSoundRejectedBits[0] & (1u << ePKS_LEFT), 0u) << "left from away is refused";
    // A seat stores the number of its pad, and a freed one reads 9, as the test of the pulled pad
    // shows, so this 0 is pad 0 and not an empty seat.
    EXPECT_EQ(db->GetGameData()->slotsOccupiedByPad[eAWAY][0], 0u);
}

TEST_F(PkPadScreensTest, ASixthPadCannotJoinAFullSideAndAReopenedScreenKeepsTheSeats)
{
    cPKUserControl* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    for (unsigned pad = 0; pad < 5; ++pad)
        Press(pad, FE_RIGHT);
    screen->mSoundRejectedBits[5] = 0;
    screen->MovePad(cPKUserControl::MOVE_RIGHT, 1u << 5);
    for (int pad = 0; pad < 5; ++pad) {
        EXPECT_EQ(Side(pad), eHOME) << pad;
        EXPECT_EQ(db->GetGameData()->slotsOccupiedByPad[eHOME][pad], static_cast<uint32_t>(pad));
    }
    EXPECT_EQ(Side(5), eNO_SIDES);
    EXPECT_NE(screen->mSoundRejectedBits[5] & (1u << ePKS_RIGHT), 0u);
    // Pad 5 may take the other side.
    Press(5, FE_LEFT);
    EXPECT_EQ(Side(5), eAWAY);

    // Closed and opened again: the sides stand and the home side is still full.
    pk->FreeAllPackages();
    Tick(1.0f / 60);
    screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    // The sides are kept in the game data and not in the screen. The new screen has to place the
    // icons and count the seats from there; starting from an empty count it would let pad 6 in as
    // a sixth.
    EXPECT_EQ(Script("CONTROLLER GROUP 3"), "gohome");
    EXPECT_EQ(Script("CONTROLLER GROUP 6"), "goaway");
    Press(6, FE_RIGHT);
    EXPECT_EQ(Side(6), eNO_SIDES) << "a sixth pad joined a full side after reopening";
    // One home pad leaves: its seat is free again.
    Press(2, FE_LEFT);
    Press(6, FE_RIGHT);
    EXPECT_EQ(Side(6), eHOME);
    // Pad 6 gets the seat pad 2 left, number 2, and is not added behind the others.
    EXPECT_EQ(db->GetGameData()->slotsOccupiedByPad[eHOME][2], 6u);
}

TEST_F(PkPadScreensTest, TheLockButtonCyclesThePositionsSkippingThoseOfTheSameSide)
{
    cPKUserControl* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Press(0, FE_LOCK);
    EXPECT_EQ(Label(0), " ") << "a pad without a side locks nothing";
    Press(0, FE_RIGHT);
    Press(1, FE_RIGHT);
    Press(2, FE_LEFT);
    Press(1, FE_LOCK);
    EXPECT_EQ(Label(1), "C");
    Press(2, FE_LOCK);
    EXPECT_EQ(Label(2), "C") << "the other side's centre does not count";
    // Pad 0 skips the centre pad 1 holds; after RW comes none, then LD again.
    const char* const expected[] = {"LD", "RD", "LW", "RW", " ", "LD"};
    for (const char* label : expected) {
        Press(0, FE_LOCK);
        EXPECT_EQ(Label(0), label);
    }
    // No team on the ice: the label shows but the pad is not locked.
    EXPECT_EQ(plug[0]->m_Locked, 0);
    EXPECT_EQ(db->GetGameData()->padLocked[0], 0);
    // Back to the middle drops the position.
    Press(0, FE_LEFT);
    EXPECT_EQ(Label(0), " ");
    // -1 is no position. It is dropped together with the side, so an old position is not carried
    // over to the next one.
    EXPECT_EQ(screen->mCurrentLockPosition[0], -1);
}

TEST_F(PkPadScreensTest, APadPulledWhileTheScreenIsUpGoesToTheMiddleAndFreesItsSeat)
{
    cPKUserControl* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Press(3, FE_LEFT);
    Press(3, FE_LOCK);
    ASSERT_EQ(Side(3), eAWAY);
    plug[3]->plugged = 0;
    // Pulling the pad is only noticed when UpdateControllers makes the screen look at the pads
    // again. Queued through the engine, the message needs frames to arrive, hence the two ticks.
    engine.QueueMessage(FEHashUpper("UpdateControllers"), nullptr, Active("choose_sides_menu.fng"),
                        FEMsgTarget(FE_MsgPackage), 0xFFFFFFFFu);
    Tick(1.0f / 60);
    Tick(1.0f / 60);
    EXPECT_EQ(Side(3), eNO_SIDES);
    EXPECT_EQ(Script("PAD 4"), "HIDE");
    EXPECT_EQ(Label(3), " ");
    // 9 is no pad number, as those run from 0 to 7: the seat is free again.
    EXPECT_EQ(db->GetGameData()->slotsOccupiedByPad[eAWAY][0], 9u);
    EXPECT_FALSE(db->GetGameData()->usersActive & (1 << 3));

    plug[3]->plugged = 1;
    // Sent to the screen directly, it acts at once and needs no frame. The pad gets its icon back
    // but not its side: it has to choose again.
    screen->NotificationMessage(FEHashUpper("UpdateControllers"), nullptr, 0, nullptr);
    EXPECT_EQ(Script("PAD 4"), "SHOW") << "back in, the icon returns in the middle";
    EXPECT_EQ(Side(3), eNO_SIDES);
}

TEST_F(PkPadScreensTest, AcceptInAMatchGivesInputBackToThePausingPadAndTheSidesToThePads)
{
    manager.mContext = eFE_IN_GAME;
    g_iPausedPadIndex = 1;
    cPKUserControl* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(game.m_bJoyPadEnableInput[4]) << "every pad moves its icon in a match";
    Press(4, FE_LEFT);
    Press(1, FE_RIGHT);
    // Pad 4 accepts although pad 1 paused, so input going back to pad 1 shows that the pausing pad
    // counts and not the accepting one.
    Press(4, FE_ACCEPT);
    Tick(1.0f / 60);
    // Teams follow the sides: 1 for away, 0 for home and -1 for a pad left in the middle.
    EXPECT_EQ(plug[4]->m_nWhichTeam, 1);
    EXPECT_EQ(plug[1]->m_nWhichTeam, 0);
    EXPECT_EQ(plug[0]->m_nWhichTeam, -1);
    EXPECT_TRUE(game.m_bJoyPadEnableInput[1]);
    EXPECT_FALSE(game.m_bJoyPadEnableInput[4]) << "input goes back to the pausing pad alone";
    EXPECT_EQ(Active("choose_sides_menu.fng"), nullptr);
    EXPECT_EQ(cPKPauseMenuNew::mPadSides[4], eAWAY) << "closing stores the sides for the pause menu";
}

TEST_F(PkPadScreensTest, AcceptBeforeAMatchKeepsTheSidesOnly)
{
    cPKUserControl* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    Press(2, FE_RIGHT);
    // Set by hand so that a binding made by accept would show: with a team it would no longer be
    // -1.
    plug[2]->m_nWhichTeam = -1;
    Press(2, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(Side(2), eHOME);
    EXPECT_EQ(plug[2]->m_nWhichTeam, -1) << "no teams to bind before a match";
    EXPECT_EQ(g_iPausedPadIndex, PAUSED_BY_NOBODY);
}

TEST_F(PkPadScreensTest, ThePauseMenuOpensTheScreenFromItsEntry)
{
    tEventManager events;
    tTaskManager tasks(nTS_USERPAUSE);
    // Current and pending state are equal, so no change of state is waiting while the menu runs.
    tasks.nCurrentState = tasks.nPendingState = nTS_USERPAUSE;
    manager.mContext = eFE_IN_GAME;
    ASSERT_NE(Open("pause_menu_frame.fng"), nullptr);
    // The menu's entries come up in answer to this message, which takes a few frames to go
    // through.
    engine.QueueMessage(FEHashUpper("PAUSE MENU BEGIN"), nullptr, nullptr, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        Tick(1.0f / 60);
    FEPackage* menu = Active("pause_menu_options.fng");
    ASSERT_NE(menu, nullptr);
    // RESUME GAME, STATISTICS, OPTIONS, GAME OPTIONS, then CHOOSE SIDES.
    for (int i = 0; i < 4; ++i)
        Press(0, FE_DOWN);
    ASSERT_NE(menu->pCurrentButton, nullptr);
    EXPECT_STREQ(menu->pCurrentButton->GetName(), "choose_sides_button");
    Press(0, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_NE(Active("choose_sides_menu.fng"), nullptr);
    Press(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("choose_sides_menu.fng"), nullptr);
    EXPECT_NE(Active("pause_menu_options.fng"), nullptr) << "back returns to the pause menu";
    // The event and task managers are locals and end with this function, before TearDown runs, so
    // the screens are closed here while both still exist.
    pk->FreeAllPackages();
}

TEST(ControllerLayouts, EachLayoutIsRecognisedAndAForeignMappingIsLayoutA)
{
    for (uint32_t c = eCTRL_CONFIG_A; c < eCTRL_NUM_CONFIGS; ++c)
        EXPECT_EQ(cPKControllerConfig::MatchConfiguration(gConfigurations[c]), c);
    tFEPad foreign = gConfigurations[eCTRL_CONFIG_C];
    // One changed slot is enough: the mapping is compared as a whole, so layout C with a foreign
    // entry is not taken for C but falls back to A.
    foreign.padMapping[1][7] = PAD_ON_FIRE;
    EXPECT_EQ(cPKControllerConfig::MatchConfiguration(foreign), eCTRL_CONFIG_A);
    // Vibration is no part of the layout.
    tFEPad still = gConfigurations[eCTRL_CONFIG_F];
    still.rumble = 0;
    EXPECT_EQ(cPKControllerConfig::MatchConfiguration(still), eCTRL_CONFIG_F);
}

class PkControllerScreenTest : public PkPadScreensTest {
protected:
    // Deleted so that a test of the controller screen cannot open choose sides through the
    // inherited helper.
    cPKUserControl* OpenScreen() = delete;
    cPKControllerConfig* OpenConfig()
    {
        if (Open("controller_options_menu.fng") == nullptr)
            return nullptr;
        Tick(1.0f / 60);
        return dynamic_cast<cPKControllerConfig*>(pk->FindPackage("controller_options_menu.fng"));
    }
    static std::string Text(const char* object) { return TextOf("controller_options_menu.fng", object); }
    static std::string RowScript(int pad)
    {
        FEObject* o = cPackage::FindObject("controller_options_menu.fng", ("CTRL " + std::to_string(pad + 1)).c_str());
        if (o == nullptr || o->pCurrentScript == nullptr)
            return "<none>";
        for (const char* name : {"Init", "hide", "highlighted", "unhighlighted"})
            if (o->pCurrentScript->ID == FEHashUpper(name))
                return name;
        return "<other>";
    }
    // A reference into the stored record. A test fills it before the screen opens and reads it
    // after the screen has closed, which is when the edits are stored.
    tFEPad& Settings(int pad) { return db->mGameSettings->padMappingArray[pad]; }
};

TEST_F(PkControllerScreenTest, TheFrontEndStepsPadsAndLayoutsAndClosingStoresEveryRow)
{
    // Leaves pads 0 and 2 plugged in, so down goes from 0 to 2 and back to 0, and both the skip
    // and the wrap are seen.
    for (int pad : {1, 3, 4, 5, 6, 7})
        plug[pad]->plugged = 0;
    Settings(0) = gConfigurations[eCTRL_CONFIG_C];
    Settings(0).padMapping[0][6] = PAD_ON_FIRE;  // matches no layout
    Settings(2) = gConfigurations[eCTRL_CONFIG_D];
    Settings(5) = gConfigurations[eCTRL_CONFIG_B];
    Settings(5).rumble = 0;
    cPKControllerConfig* screen = OpenConfig();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mCurrentUser, 0);
    EXPECT_EQ(Text("TYPE"), "TYPE A");
    EXPECT_EQ(Text("USER"), "USER1");
    EXPECT_EQ(RowScript(0), "highlighted");
    EXPECT_EQ(RowScript(2), "unhighlighted");
    EXPECT_EQ(RowScript(1), "hide");

    // Down skips the pads that are not plugged in.
    Press(0, FE_DOWN);
    EXPECT_EQ(screen->mCurrentUser, 2);
    EXPECT_EQ(Text("TYPE"), "TYPE D");
    EXPECT_EQ(Text("USER"), "USER3");
    // Layout D swaps deke and guard puck; the labels show slots 0, 3, 1, 2, 5, 4.
    EXPECT_EQ(Text("buttext_w1"), "PASS");
    EXPECT_EQ(Text("buttext_w2"), "DEKE");
    EXPECT_EQ(Text("buttext_w4"), "GUARD PUCK");
    EXPECT_EQ(Text("buttext_wo5"), "TURBO");
    // Pad 0 does the pressing but the row of pad 2 is edited: in the front end one pad can set
    // another's layout. Three steps right go from D over E and F to A.
    Press(0, FE_RIGHT);
    EXPECT_EQ(Text("TYPE"), "TYPE E");
    Press(0, FE_RIGHT);
    Press(0, FE_RIGHT);
    EXPECT_EQ(Text("TYPE"), "TYPE A") << "past F comes A";
    Press(0, FE_LEFT);
    EXPECT_EQ(Text("TYPE"), "TYPE F");
    // The button that locks a position in choose sides switches the vibration here, for the chosen
    // row.
    Press(0, FE_LOCK);
    EXPECT_EQ(Text("VIBRATION"), "Off");
    Press(0, FE_DOWN);
    EXPECT_EQ(screen->mCurrentUser, 0) << "round to the first plugged pad";

    Press(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("controller_options_menu.fng"), nullptr);
    EXPECT_EQ(std::memcmp(Settings(0).padMapping, gConfigurations[eCTRL_CONFIG_A].padMapping,
                          sizeof Settings(0).padMapping),
              0)
        << "a mapping of no layout is stored as layout A";
    EXPECT_EQ(std::memcmp(Settings(2).padMapping, gConfigurations[eCTRL_CONFIG_F].padMapping,
                          sizeof Settings(2).padMapping),
              0);
    EXPECT_EQ(Settings(2).rumble, 0u);
    EXPECT_EQ(std::memcmp(Settings(5).padMapping, gConfigurations[eCTRL_CONFIG_B].padMapping,
                          sizeof Settings(5).padMapping),
              0)
        << "a pad not plugged in keeps its layout";
    // Pad 5 was out of reach on the screen, so its layout B and its vibration of 0 must come
    // through the storing of every row unchanged.
    EXPECT_EQ(Settings(5).rumble, 0u);
}

TEST_F(PkControllerScreenTest, InAMatchOnlyThePausingPadIsShownAndEdited)
{
    manager.mContext = eFE_IN_GAME;
    g_iPausedPadIndex = 3;
    cPKControllerConfig* screen = OpenConfig();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mCurrentUser, 3);
    EXPECT_EQ(RowScript(3), "highlighted");
    EXPECT_EQ(RowScript(0), "hide");
    EXPECT_EQ(RowScript(4), "hide");
    // The third argument carries the pressing pad as a bit, here pad 3. The message is sent
    // without a key press, so the refusal is the screen's own, marked by the reject bit of the
    // down sound.
    screen->NotificationMessage(FEHashUpper("NEXT USER"), nullptr, 1u << 3, nullptr);
    EXPECT_EQ(screen->mCurrentUser, 3);
    EXPECT_NE(screen->mSoundRejectedBits[0] & (1u << ePKS_DOWN), 0u);
    Press(3, FE_RIGHT);
    EXPECT_EQ(Text("TYPE"), "TYPE B");
    // No accept or back is pressed: closing alone is enough to store the row.
    pk->FreeAllPackages();
    EXPECT_EQ(Settings(3).padMapping[0][0], static_cast<uint32_t>(PAD_SHOT)) << "layout B stored";
}

}  // namespace
