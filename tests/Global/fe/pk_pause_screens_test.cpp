// The pause menu's screens on the real path (the test disc's packages, the
// screen engine, the package manager): the pause menu and its quit
// confirmation, the options hub from the main menu, the tie-breaker, the
// auto-launch screens, and the pad-side table the pause screens share.
#include <string>
#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/objects/OBMenu.h"
#include "Global/src/fe/overlays/PKAutoLaunchPackage.h"
#include "Global/src/fe/overlays/PKOptions.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKReplay.h"
#include "Global/src/ai/Game.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/fe/overlays/PKTieBreaker.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

// Fixture for screens opened in the pause or from the main menu. A fresh game database replaces
// the shared one for the length of a test, with no pad on a side. The task and event managers are
// made on demand by Paused(), so a test that needs neither can leave it out. The engine, package
// manager and front-end manager come from ScrTest.
class PkPauseScreensTest : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        manager.mFEngInterface = &game;
        // cPackage::mDBGame is static and outlives the test, so the pointer found here is kept for
        // TearDown to put back.
        savedDB = cPackage::mDBGame;
        db = new cDBGame;
        cPackage::mDBGame = db;
        for (int& side : db->GetGameData()->padSides)
            side = eNO_SIDES;
        g_iPausedPadIndex = PAUSED_BY_NOBODY;
    }
    // The base tears down while the task manager, event manager and database still exist; they are
    // deleted after it. The statics set by these tests are then reset, because the next test in
    // the same process would otherwise start with a pausing pad, an auto-launch flag or a pad link
    // left over.
    void TearDown() override
    {
        ScrTest::TearDown();
        delete tasks;
        tasks = nullptr;
        delete events;
        events = nullptr;
        delete db;
        cPackage::mDBGame = savedDB;
        g_bAutoLaunch_ManageTeamMenu = 0;
        g_bAutoLaunch_UserInfo = 0;
        g_iPausedPadIndex = PAUSED_BY_NOBODY;
        cNetPadManager::m_bConnected = false;
    }

    // The match stands in the pause, as START leaves it.
    void Paused()
    {
        // The event manager is made once and kept for the whole test, but the task manager is new
        // at each call. A test that pauses in a loop therefore has to delete tasks at the end of a
        // pass, or the previous one is lost.
        if (events == nullptr)
            events = new tEventManager;
        tasks = new tTaskManager(nTS_USERPAUSE);
        // Current and pending state start out equal, so a pending state that differs later can
        // only come from what the test did next.
        tasks->nCurrentState = tasks->nPendingState = nTS_USERPAUSE;
    }

    // Queued and not yet delivered: the engine's message queue holds it.
    bool Queued(const char* message) const
    {
        // Messages are held by hash, not by name, so the name is hashed for the comparison. Ask
        // before engine.ProcessMessageQueue() or a Tick.
        for (FEMinNode* n = engine.MsgQ.head; n != nullptr; n = n->next)
            if (static_cast<FEMessageNode*>(n)->MsgID == FEHashUpper(message))
                return true;
        return false;
    }
    // A push or switch to the named package waits among the engine's commands.
    bool CommandFor(const char* name) const
    {
        // A command may have no name, so null is ruled out before the comparison.
        for (FENode* n = engine.PackageCommands.GetHead(); n != nullptr; n = n->GetNext())
            if (n->GetName() != nullptr && FEStricmp(n->GetName(), name) == 0)
                return true;
        return false;
    }
    // Gives printable text when the package or its current button is null, so callers can compare
    // the result without checking for either.
    static const char* Current(FEPackage* pkg)
    {
        return pkg != nullptr && pkg->pCurrentButton != nullptr ? pkg->pCurrentButton->GetName() : "<none>";
    }
    // Locked means two things at once: the button is disabled and its current script is the one
    // that shows it so. A button that is not found reads false, the same as one that can be
    // chosen.
    static bool Unselectable(FEPackage* pkg, const char* button)
    {
        FEObject* o = pkg->FindObjectByName(button);
        return o != nullptr && o->IsButtonDisabled() && o->pCurrentScript != nullptr &&
               o->pCurrentScript->ID == FEHashUpper("UNSELECTABLE");
    }

    // The frame as the match loads it, with the options menu shown as a
    // pause shows it.
    FEPackage* OpenPauseMenu()
    {
        Paused();
        if (Open("pause_menu_frame.fng") == nullptr)
            return nullptr;
        // Opening the frame does not bring up the menu; this message does. It goes through the
        // engine's queue and the menu is a package of its own, so three frames run before the menu
        // is looked up. The result is null if it is not up by then, which callers assert on.
        engine.QueueMessage(FEHashUpper("PAUSE MENU BEGIN"), nullptr, nullptr, nullptr, 0);
        for (int i = 0; i < 3; ++i)
            Tick(1.0f / 60);
        return Active("pause_menu_options.fng");
    }

    // Owned by the fixture; cPackage::mDBGame points to it until TearDown.
    cDBGame* db = nullptr;
    // Not owned, only handed back.
    cDBGame* savedDB = nullptr;
    // Null until Paused(), and again after a looping test has deleted it at the end of a pass.
    // TearDown deletes what remains, which does nothing on null.
    tTaskManager* tasks = nullptr;
    // Null until the first Paused(), so a test that posts events has to pause beforehand.
    tEventManager* events = nullptr;
};

// Walks the menu with pad 0 and ends on NO; the YES branch is in the next test. The wrap is seen
// in both packages: STATISTICS, up to RESUME GAME, up to QUIT GAME in the menu, and NO, YES, NO in
// the question.
TEST_F(PkPauseScreensTest, PauseMenuOpensOnResumeWrapsToQuitAndTheConfirmationOpensOnNo)
{
    FEPackage* menu = OpenPauseMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pParentPackage, Active("pause_menu_frame.fng"));
    EXPECT_STREQ(Current(menu), "resume_game_button");
    // The entries whose screens are still to come cannot be chosen.
    // CONTROLLERS waits for a pausing pad on a side.
    for (const char* button : {"controllers_button", "replay_button"})
        EXPECT_TRUE(Unselectable(menu, button)) << button;
    for (const char* button : {"resume_game_button", "stats_button", "options_button", "game_options_button",
                               "choose_sides_button", "team_options_button", "edit_lines_button",
                               "soundtrack_button", "quit_game_button"})
        EXPECT_FALSE(menu->FindObjectByName(button)->IsButtonDisabled()) << button;

    // Down goes to STATISTICS; up twice wraps round to QUIT GAME, the last.
    Tap(0, FE_DOWN);
    EXPECT_STREQ(Current(menu), "stats_button");
    Tick(0.5f);
    Tap(0, FE_UP);
    Tick(0.5f);
    Tap(0, FE_UP);
    EXPECT_STREQ(Current(menu), "quit_game_button");
    Tick(0.5f);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    Tick(1.0f / 60);
    FEPackage* confirm = Active("overlay_end_game.fng");
    ASSERT_NE(confirm, nullptr);
    // Opening on NO means that a second accept straight after the one on QUIT GAME closes the
    // question instead of ending the match.
    EXPECT_STREQ(Current(confirm), "no_button");
    // Looks for one word of the message, so the rest of the wording on the disc may differ.
    EXPECT_NE(TextOf("overlay_end_game.fng", "MESSAGE").find("quit"), std::string::npos)
        << TextOf("overlay_end_game.fng", "MESSAGE");
    Tick(0.5f);
    Tap(0, FE_DOWN);
    EXPECT_STREQ(Current(confirm), "yes_button");
    Tick(0.5f);
    Tap(0, FE_DOWN);
    EXPECT_STREQ(Current(confirm), "no_button") << "the two answers wrap";
    // NO closes the question and leaves the match paused.
    Tick(0.5f);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("overlay_end_game.fng"), nullptr);
    EXPECT_NE(Active("pause_menu_options.fng"), nullptr);
    EXPECT_EQ(manager.mState, eFE_IDLE) << "nothing left the match";
}

// Leaving a pause shows in two places. Quitting asks the front-end manager for eFE_EXIT_GAME and
// leaves the task state in the pause; resuming asks the task manager for nTS_INGAME and leaves the
// front end idle. Both are checked in each row, so a press that sets off the wrong one fails.
TEST_F(PkPauseScreensTest, YesQuitsTheMatchAndStartOnTheMenuResumesIt)
{
    struct Case {
        const char* what;
        // In the quit row, up wraps from RESUME GAME to QUIT GAME, accept opens the question on
        // NO, down reaches YES and accept confirms.
        std::vector<uint32_t> presses;  // after the menu has shown
        int flowState;                  // asked of the front end
        int taskState;                  // asked of the task manager
    } cases[] = {
        {"quit, confirmed", {FE_UP, FE_ACCEPT, FE_DOWN, FE_ACCEPT}, eFE_EXIT_GAME, nTS_USERPAUSE},
        {"START on the menu", {FE_START}, eFE_IDLE, nTS_INGAME},
        {"RESUME GAME", {FE_ACCEPT}, eFE_IDLE, nTS_INGAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEPackage* menu = OpenPauseMenu();
        ASSERT_NE(menu, nullptr);
        cPKPauseMenuNew* pause = static_cast<cPKPauseMenuNew*>(pk->FindPackage("pause_menu_frame.fng"));
        // Paused() puts the task manager straight into the pause without coming from a match, so
        // the state before it is filled in by hand. The two resuming rows expect this same value
        // as the pending state.
        pause->mulPreviousState = nTS_INGAME;
        for (uint32_t press : c.presses) {
            Tick(0.5f);
            Tap(0, press);
            Tick(1.0f / 60);
            Tick(1.0f / 60);
        }
        EXPECT_EQ(manager.mState, c.flowState);
        EXPECT_EQ(tasks->nPendingState, c.taskState);
        if (c.taskState == nTS_INGAME) {
            Tick(1.0f / 60);
            EXPECT_EQ(Active("pause_menu_options.fng"), nullptr) << "the menu goes with the pause";
            EXPECT_EQ(g_iPausedPadIndex, PAUSED_BY_NOBODY);
        }
        // The fixture lasts for all rows, so what a row changed is undone here: the exit request,
        // the open packages and the task manager, which goes last because the packages were opened
        // with it in place.
        manager.mState = eFE_IDLE;
        pk->FreeAllPackages();
        delete tasks;
        tasks = nullptr;
    }
}

// REPLAY needs three things together: at least three frames kept, playback enabled and a period
// clock that has moved. The first row has them all and each later row takes one away, so a failing
// row names the condition that is not respected.
TEST_F(PkPauseScreensTest, ReplayIsOfferedOnlyWithAReplayToShowAndOpensItForThePressingPad)
{
    struct Case {
        const char* what;
        unsigned framesKept;
        int playbackEnabled;
        bool clockRun;
        bool offered;
    } cases[] = {
        {"frames kept, playback on, the clock has run", 3, 1, true, true},
        {"withdrawn for the faceoff", 3, 0, true, false},
        {"too few frames", 2, 1, true, false},
        {"the period's clock has not run", 3, 1, false, false},
    };
    // No frames are recorded into this buffer; the rows set its frame count directly. It is a
    // local reached through a global pointer, so the pointer has to be cleared before the test
    // returns.
    cReplayBuffer ring;
    ring.InitBuffer(64 * 1024);
    pNewReplayBuffer = &ring;
    tGameClock clock(60.0f, 0.0f, 1.0f, nTS_INGAME, nullptr, false);
    tGameClock* savedClock = tGame::pGameClock;
    tGame::pGameClock = &clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ring.mnFramenum = c.framesKept;
        ring.mbPlaybackEnabled = c.playbackEnabled;
        clock.m_fPeriodLen = 60.0f;
        // The clock counts down from the period length. With 60 of 60 left it has not run; with 42
        // left, 18 seconds have gone.
        clock.counter = c.clockRun ? 42.0f : 60.0f;
        // A value pad 0 cannot leave by accident: finding 0 after the accept shows that the press
        // stored its own pad.
        tReplayCameraController::nReplayPadIndex = 5;
        FEPackage* menu = OpenPauseMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Unselectable(menu, "replay_button"), !c.offered);
        if (c.offered) {
            // Down skips what cannot be chosen: OPTIONS, GAME OPTIONS, CHOOSE
            // SIDES, TEAM OPTIONS, EDIT LINES, SOUNDTRACK, then REPLAY.
            for (int i = 0; i < 8; ++i) {
                // Eight downs are STATISTICS, the six entries named above and then REPLAY.
                // CONTROLLERS is passed over because no pad is on a side here; were it open, the
                // count would be nine.
                Tick(0.5f);
                Tap(0, FE_DOWN);
            }
            EXPECT_STREQ(Current(menu), "replay_button");
            Tick(0.5f);
            Tap(0, FE_ACCEPT);
            EXPECT_EQ(tasks->nPendingState, nTS_USERREPLAY);
            EXPECT_EQ(tReplayCameraController::nReplayPadIndex, 0) << "the pad that pressed it";
            Tick(1.0f / 60);
            Tick(1.0f / 60);
            EXPECT_EQ(Active("pause_menu_options.fng"), nullptr) << "the menu makes way for the replay";
        }
        pk->FreeAllPackages();
        delete tasks;
        tasks = nullptr;
    }
    // Both globals point to locals of this test and must let go of them before they are destroyed.
    tGame::pGameClock = savedClock;
    pNewReplayBuffer = nullptr;
}

// Drives the overlay by calling NotificationMessage directly, which lets the test choose the pad
// mask of each message. One bit stands for one pad, and the overlay answers only when the bit of
// nReplayPadIndex is in the mask.
TEST_F(PkPauseScreensTest, TheReplayOverlayAnswersItsPadHidesTheDisplayAndLeavesForThePauseMenu)
{
    Paused();
    ASSERT_NE(Open("replay_overlay.fng"), nullptr);
    auto* overlay = dynamic_cast<cPKReplay*>(pk->FindPackage("replay_overlay.fng"));
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->mReplayHelp, nullptr);
    cARDirector director;
    // Set before the replay so that both halves can be seen: the overlay turns it off on entry, 0
    // below, and brings back the earlier 1 on leaving.
    director.mbIsBeCameraman = 1;
    tReplayCameraController::nReplayPadIndex = 2;

    // The replay begins.
    tasks->nCurrentState = tasks->nPendingState = nTS_USERREPLAY;
    // Changing the task state by hand tells the overlay nothing; it learns of the replay from this
    // event, which carries the state entered and the state left. The event is delivered by
    // SendAllPostedEvents, so the checks come after that call.
    tEvent* begin = pEventManager->MakeEvent(ET_NEW_STATE);
    begin->SubType = nTS_USERREPLAY;
    begin->SubType2 = nTS_USERPAUSE;
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 1.0f / 60);
    EXPECT_EQ(cPKReplay::mReplayHelpOpen, 1);
    EXPECT_EQ(director.mbIsBeCameraman, 0) << "cameraman mode is off for the user replay";
    EXPECT_TRUE(Queued("HUD HIDE"));

    const unsigned toggle = FEHashUpper("TOGGLE");
    struct Press {
        const char* what;
        unsigned message;
        unsigned pads;
        int helpOpen;
    } presses[] = {
        {"another pad is not heard", toggle, 1u << 1, 1},
        {"the replay pad hides the help", toggle, 1u << 2, 0},
        {"and shows it again", toggle, 1u << 2 | 1u << 4, 1},
    };
    // The rows build on one another, since the help state carries over. It is open from the start
    // of the replay, pad 1 leaves it at 1, pad 2 turns it to 0, and the last mask, 0x14, holds
    // pads 2 and 4 and turns it back to 1: a second pad in the mask does not get in the way.
    for (const Press& p : presses) {
        overlay->NotificationMessage(p.message, nullptr, p.pads, nullptr);
        EXPECT_EQ(cPKReplay::mReplayHelpOpen, p.helpOpen) << p.what;
    }
    overlay->NotificationMessage(FEHashUpper("Quit Replay"), nullptr, 1u << 3, nullptr);
    EXPECT_EQ(tasks->nPendingState, nTS_USERREPLAY) << "START of another pad quits nothing";

    overlay->NotificationMessage(FEHashUpper("Quit Replay"), nullptr, 1u << 2, nullptr);
    EXPECT_EQ(tasks->nPendingState, nTS_USERPAUSE);
    EXPECT_EQ(cPKReplay::mReplayHelpOpen, 0);
    EXPECT_TRUE(Queued("HUD SHOW"));
    EXPECT_EQ(director.mbIsBeCameraman, 1) << "cameraman mode as it was";

    // Outside the replay TOGGLE opens nothing.
    tasks->nCurrentState = tasks->nPendingState = nTS_USERPAUSE;
    // The mask is that of the replay pad, which was heard before, so here it is the task state
    // that keeps the help closed.
    overlay->NotificationMessage(toggle, nullptr, 1u << 2, nullptr);
    EXPECT_EQ(cPKReplay::mReplayHelpOpen, 0);
    pARDirector = nullptr;
}

// Enters the hub the way a player does, from the main menu, then checks which of its entries are
// locked, where it opens, what it remembers of the pressing pads and that back returns to the main
// menu.
TEST_F(PkPauseScreensTest, MainMenuOptionsOpensTheHubOnGameOptionsWithTheEntriesToComeLocked)
{
    FEPackage* menu = Open("main_menu.fng");
    ASSERT_NE(menu, nullptr);
    cPackage* screen = pk->FindPackage("main_menu.fng");
    ASSERT_NE(screen->mpDefaultMenu, nullptr);
    EXPECT_EQ(screen->mpDefaultMenu->m_iNumItems, 9);  // through ONLINE, FRANCHISE, HOCKEY SCHOOL, MOVIES
    Tap(0, FE_DOWN);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(manager.mFEArea, eFE_OPTIONS);
    FEPackage* hub = Active("main_options.fng");
    ASSERT_NE(hub, nullptr);
    Tick(1.0f / 60);
    cPackage* options = pk->FindPackage("main_options.fng");
    ASSERT_NE(dynamic_cast<cPKOptions*>(options), nullptr);
    EXPECT_EQ(options->mButtonSoundEvents[ePKS_UP], unsigned(ET_SE_MENU_GEN_TOGGLE_MED));
    unsigned buttons = 0;
    // Goes through the buttons the package really has instead of a fixed list. A button not named
    // below is expected to be locked, so giving an entry its screen means adding its name here.
    for (unsigned i = 0; i < hub->ButtonMap.Count; ++i) {
        FEObject* b = hub->ButtonMap.GetButton(i);
        ASSERT_NE(b, nullptr);
        const std::string name = b->GetName();
        const bool hasScreen = name == "game_options_button" || name == "display_options_button" ||
                               name == "sound_options_button" || name == "advanced_options_button" ||
                               name == "controllers_button" || name == "save_load_button" ||
                               name == "soundtrack_button" || name == "manage_team_button";
        EXPECT_EQ(Unselectable(hub, b->GetName()), !hasScreen) << b->GetName();
        ++buttons;
    }
    // Without this, an empty button map would skip the loop and pass.
    EXPECT_GT(buttons, 0u);
    EXPECT_STREQ(Current(hub), "game_options_button") << "GAME OPTIONS first";
    // The hub keeps the pads that pressed a button for the screens it opens.
    options->NotificationMessage(FEHashUpper("Button_Pressed"), nullptr, 0x24, nullptr);
    // 0x24 has bits 2 and 5 set, so pads 2 and 5 are kept.
    EXPECT_EQ(cPackage::mScratchData.padMask, 0x24u);
    Tap(2, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("main_options.fng"), nullptr);
    EXPECT_NE(Active("main_menu.fng"), nullptr);
}

// Builds the screen's object directly, without opening its package, and sends it messages by hand.
// This covers the stored choice, the summary picked and the part the package name plays in the
// constructor; the next test goes through the disc's own screen.
TEST_F(PkPauseScreensTest, TieBreakerStoresTheChoiceAndPicksTheSummaryByUsers)
{
    manager.mFEArea = eFE_ARCADE;
    cPKTieBreaker tie("tiebreaker.fng");
    EXPECT_EQ(tie.mButtonSoundEvents[ePKS_UP], unsigned(ET_SE_MENU_GEN_TOGGLE_MED));
    EXPECT_EQ(tie.mButtonSoundEvents[ePKS_DOWN], unsigned(ET_SE_MENU_GEN_TOGGLE_MED));
    struct Choice {
        const char* message;
        uint32_t tieBreaker;
    } choices[] = {{"Shootout", 1}, {"Sudden Death", 0}};
    for (const Choice& c : choices) {
        // 2 is neither of the choices, so finding 1 or 0 afterwards shows that the message stored
        // it.
        db->GetGameData()->tieBreaker = 2;
        // Choosing takes the button sounds away, so the one for up is set again to let the next
        // pass see it go.
        tie.SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
        tie.NotificationMessage(FEHashUpper(c.message), nullptr, 1, nullptr);
        EXPECT_EQ(db->GetGameData()->tieBreaker, c.tieBreaker) << c.message;
        EXPECT_EQ(tie.mButtonSoundEvents[ePKS_UP], 0u) << c.message;
        EXPECT_EQ(tie.mButtonSoundEvents[ePKS_DOWN], 0u) << c.message;
    }

    // The user summary needs pads on opposite sides. Two pads both on HOME, or a single pad on
    // AWAY, get the team summary.
    struct Sides {
        std::vector<int> sides;  // pads 0.. in order
        const char* expected;
        const char* other;
    } cases[] = {
        {{eHOME, eAWAY}, "Go To User Period Summary", "Go To Team Period Summary"},
        {{eHOME, eHOME}, "Go To Team Period Summary", "Go To User Period Summary"},
        {{eNO_SIDES, eAWAY}, "Go To Team Period Summary", "Go To User Period Summary"},
    };
    for (const Sides& c : cases) {
        // Pads a row does not list must be on no side, or the sides from the row before would
        // still count.
        for (int& side : db->GetGameData()->padSides)
            side = eNO_SIDES;
        for (size_t pad = 0; pad < c.sides.size(); ++pad)
            db->GetGameData()->padSides[pad] = c.sides[pad];
        tie.NotificationMessage(FEHashUpper("Pick Package"), nullptr, 1, nullptr);
        EXPECT_TRUE(Queued(c.expected)) << c.expected;
        EXPECT_FALSE(Queued(c.other)) << c.expected;
        // Empties the queue; otherwise the message of this row would still be found in the next,
        // where it may be the one that must be absent.
        engine.ProcessMessageQueue();
    }

    // The same name in three spellings of upper and lower case: under this name the constructor
    // does not set the toggle sound, and case makes no difference.
    for (const char* name : {"unlockedItems.fng", "UNLOCKEDITEMS.FNG", "unlockeditems.fng"}) {
        cPKTieBreaker unlocked(name);
        EXPECT_NE(unlocked.mButtonSoundEvents[ePKS_UP], unsigned(ET_SE_MENU_GEN_TOGGLE_MED)) << name;
    }
}

// One pad on HOME and nobody opposite leads to the team summary. Down moves from SUDDEN DEATH to
// SHOOTOUT, so the stored value goes from 2, which is no choice, to 1.
TEST_F(PkPauseScreensTest, TieBreakerOnTheDiscGoesOnToThePeriodSummary)
{
    manager.mFEArea = eFE_ARCADE;
    db->GetGameData()->tieBreaker = 2;
    db->GetGameData()->padSides[0] = eHOME;
    FEPackage* tie = Open("tiebreaker.fng");
    ASSERT_NE(tie, nullptr);
    Tick(1.0f / 60);
    EXPECT_STREQ(Current(tie), "sudden_death_button");
    Tick(0.5f);
    Tap(0, FE_DOWN);
    EXPECT_STREQ(Current(tie), "shootout_button");
    Tick(0.5f);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    Tick(1.0f / 60);
    EXPECT_EQ(db->GetGameData()->tieBreaker, 1u);
    EXPECT_EQ(Active("tiebreaker.fng"), nullptr);
    EXPECT_NE(Active("period_team_summary.fng"), nullptr);
}

TEST_F(PkPauseScreensTest, AutoLaunchTakesOneFlagAMessageAndTheLineEditorReturnsToItsHub)
{
    ASSERT_NE(Open("edit_lines.fng"), nullptr);
    cPackage* screen = pk->FindPackage("edit_lines.fng");
    ASSERT_NE(dynamic_cast<cPKAutoLaunchPackage*>(screen), nullptr);
    // With both flags up, each message clears one, the team menu's before the user info's. The
    // message itself does not matter, hence the arbitrary name.
    g_bAutoLaunch_ManageTeamMenu = 1;
    g_bAutoLaunch_UserInfo = 1;
    screen->NotificationMessage(FEHashUpper("anything"), nullptr, 0, nullptr);
    EXPECT_EQ(g_bAutoLaunch_ManageTeamMenu, 0);
    EXPECT_EQ(g_bAutoLaunch_UserInfo, 1) << "the second flag waits for the next message";
    EXPECT_TRUE(Queued("Button_Pressed"));
    engine.ProcessMessageQueue();
    screen->NotificationMessage(FEHashUpper("anything"), nullptr, 0, nullptr);
    EXPECT_EQ(g_bAutoLaunch_UserInfo, 0);
    engine.ProcessMessageQueue();

    struct Case {
        eFE_AREAS area;
        const char* hub;  // null: stays
    } cases[] = {
        {eFE_SEASON, "season_central.fng"},     {eFE_PLAYOFF, "playoffcentral.fng"},
        {eFE_FRANCHISE, "franchise_central.fng"}, {eFE_OPTIONS, "main_options.fng"},
        {eFE_PICKUP_AND_PLAY, nullptr},
    };
    for (const Case& c : cases) {
        manager.mFEArea = c.area;
        // The message is known by the hash of its name, so the letters have to stay exactly as
        // they are here.
        screen->NotificationMessage(FEHashUpper("auto_lauch_manage_team_from_editlines"), nullptr, 0, nullptr);
        if (c.hub != nullptr)
            EXPECT_TRUE(CommandFor(c.hub)) << c.hub;
        else
            EXPECT_EQ(engine.PackageCommands.GetHead(), nullptr) << "no hub in this area";
        // The commands are looked at but not carried out. RemHead takes a node off the list and
        // leaves it to the caller to delete; one left behind would break the last row, which
        // expects an empty list.
        while (FENode* n = engine.PackageCommands.RemHead())
            delete n;
    }
}

// The pause screens read a stored copy of the pad sides, not the game data itself.
// StoreCurrentState takes the copy, so a change to the game data counts only after another call.
TEST_F(PkPauseScreensTest, PadSidesReadNobodysPauseAsNoSideAndTheNetPadsLeaveTheirSides)
{
    for (int pad = 0; pad < 8; ++pad)
        db->GetGameData()->padSides[pad] = pad % 2 == 0 ? eHOME : eAWAY;
    cPKPauseMenuNew::StoreCurrentState();
    // One bit for each pad that has a side: with all eight placed, 0xFF.
    EXPECT_EQ(cPKPauseMenuNew::GetPadsOnSideMask(), 0xFFu);
    EXPECT_EQ(db->mPadSides[3], eAWAY);
    // Nobody paused: no pad, and no side, whatever the pads' sides are.
    EXPECT_EQ(cPKPauseMenuNew::SideOfPad(PAUSED_BY_NOBODY), eNO_SIDES);
    // Pads run from 0 to 7, so 8 is the first index past the table and also reads as no side.
    EXPECT_EQ(cPKPauseMenuNew::SideOfPad(8), eNO_SIDES);
    EXPECT_EQ(cPKPauseMenuNew::SideOfPad(1), eAWAY);

    cNetPadManager::m_bConnected = true;
    // Ending the link takes pads 4 to 7 off their sides in the stored table: 0xFF loses 0xF0 and
    // leaves 0x0F.
    cNetPadManager::Shutdown();
    EXPECT_FALSE(cNetPadManager::m_bConnected);
    EXPECT_EQ(cPKPauseMenuNew::GetPadsOnSideMask(), 0x0Fu) << "the online pads 4-7 play for nobody";
    for (int pad = 4; pad < 8; ++pad)
        EXPECT_EQ(cPKPauseMenuNew::mPadSides[pad], eNO_SIDES);

    for (int& side : db->GetGameData()->padSides)
        side = eNO_SIDES;
    cPKPauseMenuNew::StoreCurrentState();
    EXPECT_EQ(cPKPauseMenuNew::GetPadsOnSideMask(), 0u);
}

// Online, with the pad link up.
class PkPauseOnlineTest : public PkPauseScreensTest {
protected:
    // The pause frame of a linked match, by default one started from the
    // lobby (a match linked by hand is played in the arcade area).
    cPKPauseMenuNew* OpenOnlineFrame(eFE_AREAS area = eFE_ONLINE_EXHIBITION)
    {
        // Area and link are set before the frame opens, so that it comes up as the frame of an
        // online match with its clock showing. The result is the frame's own object; the menu
        // message is not sent, so the options menu is not up yet.
        manager.mFEArea = area;
        cNetPadManager::m_bConnected = true;
        Paused();
        if (Open("pause_menu_frame.fng") == nullptr)
            return nullptr;
        return static_cast<cPKPauseMenuNew*>(pk->FindPackage("pause_menu_frame.fng"));
    }
    // Returns the ID of the script the clock is running, to compare with a hashed name, or 0 if
    // the clock or its script is missing.
    static unsigned ClockScript()
    {
        FEObject* clock = cPackage::FindObject("pause_menu_frame.fng", "PAUSE TIMER");
        return clock != nullptr && clock->pCurrentScript != nullptr ? clock->pCurrentScript->ID : 0;
    }
};

TEST_F(PkPauseOnlineTest, ThePauseClockCountsWholeSecondsGivesEveryPadInputAtZeroAndStartsAgainOnResume)
{
    cPKPauseMenuNew* pause = OpenOnlineFrame();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(ClockScript(), FEHashUpper("SHOW"));
    game.DisableAllOtherJoyPads(3);
    // With the sixtieth already gone this makes half a second. Staying on the half keeps the
    // whole-second steps below away from the edges: 59.5 less 58 is 1.5 and reads 1, then 0.5
    // reads 0, then the clock passes zero. Fractions are cut off, not rounded.
    Tick(0.5f - 1.0f / 60);
    EXPECT_EQ(TextOf("pause_menu_frame.fng", "PAUSE TIMER"), "59") << "59.5 s left reads 59";
    for (int s = 0; s < 58; ++s)
        Tick(1.0f);
    EXPECT_EQ(TextOf("pause_menu_frame.fng", "PAUSE TIMER"), "1");
    EXPECT_FALSE(pause->mbPauseTimedOut);
    EXPECT_EQ(game.m_bJoyPadEnableInput[0], 0) << "the pausing pad alone has the menu";
    Tick(1.0f);
    EXPECT_EQ(TextOf("pause_menu_frame.fng", "PAUSE TIMER"), "0") << "half a second left";
    // A reading of 0 is not yet the end; the time-out comes when the remaining half second is used
    // up.
    EXPECT_FALSE(pause->mbPauseTimedOut);
    Tick(1.0f);
    EXPECT_TRUE(pause->mbPauseTimedOut);
    // Pad 3 alone had input until now. At zero all eight get it back, so the menu no longer
    // depends on the pad that paused.
    for (unsigned pad = 0; pad < 8; ++pad)
        EXPECT_EQ(game.m_bJoyPadEnableInput[pad], 1) << pad;

    // The link goes down: the clock hides.
    cNetPadManager::m_bConnected = false;
    Tick(1.0f / 60);
    EXPECT_EQ(ClockScript(), FEHashUpper("HIDE"));

    cNetPadManager::m_bConnected = true;
    pause->NotificationMessage(0x9e6f788au, nullptr, 1, nullptr);
    // The message restores the full time and clears the time-out together, so the next pause does
    // not begin as one already run out.
    EXPECT_EQ(pause->mPauseTimer, cPKPauseMenuNew::ONLINE_PAUSE_SECONDS);
    EXPECT_FALSE(pause->mbPauseTimedOut);
}

// Both errors are tried in a lobby match and in one linked by hand, which is played in the arcade
// area, since the overlay has to come up in either.
TEST_F(PkPauseOnlineTest, AnOnlineErrorPutsUpItsOverlayWithItsTextUntilAccepted)
{
    struct Case {
        tEventType event;
        const char* words;
        eFE_AREAS area;
    } cases[] = {{ET_ONLINE_DESYNC, "same game", eFE_ONLINE_EXHIBITION},
                 {ET_ONLINE_CONNECTION_LOST, "connection", eFE_ONLINE_EXHIBITION},
                 {ET_ONLINE_DESYNC, "same game", eFE_ARCADE},
                 {ET_ONLINE_CONNECTION_LOST, "connection", eFE_ARCADE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        cPKPauseMenuNew* pause = OpenOnlineFrame(c.area);
        ASSERT_NE(pause, nullptr);
        // Leaves input to pad 0 alone, so that finding it on for all eight pads afterwards is the
        // work of the error.
        game.DisableAllOtherJoyPads(0);
        events->MakeEvent(c.event);
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        EXPECT_TRUE(pause->mbOnlineErrorDetected);
        EXPECT_TRUE(pause->mbIgnoreControllerChanges) << "pads coming and going are not heard meanwhile";
        for (unsigned pad = 0; pad < 8; ++pad)
            EXPECT_EQ(game.m_bJoyPadEnableInput[pad], 1) << pad;
        for (int i = 0; i < 3; ++i)
            Tick(1.0f / 60);
        ASSERT_NE(Active("online_error_overlay.fng"), nullptr) << c.words;
        EXPECT_NE(TextOf("online_error_overlay.fng", "MESSAGE").find(c.words), std::string::npos)
            << TextOf("online_error_overlay.fng", "MESSAGE");
        // Pad 5 had its input off before the error; its accept closes the overlay because the
        // error gave input back.
        Tap(5, FE_ACCEPT);
        Tick(1.0f / 60);
        EXPECT_EQ(Active("online_error_overlay.fng"), nullptr);
        EXPECT_FALSE(pause->mbIgnoreControllerChanges);
        pk->FreeAllPackages();
        delete tasks;
        tasks = nullptr;
    }
}

TEST_F(PkPauseOnlineTest, APauseTheErrorBroughtOnShowsItsMenuOnceTheErrorIsAccepted)
{
    // The error covered the frame before it pushed its menu: accepting the
    // error leaves the player the menu (RESUME GAME, QUIT GAME), not a bare
    // frame.
    cPKPauseMenuNew* pause = OpenOnlineFrame();
    ASSERT_NE(pause, nullptr);
    // Confirms the starting point: the frame is open and its menu has not been pushed, so a menu
    // found at the end came after the error was accepted.
    ASSERT_EQ(Active("pause_menu_options.fng"), nullptr);
    events->MakeEvent(ET_ONLINE_CONNECTION_LOST);
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        Tick(1.0f / 60);
    ASSERT_NE(Active("online_error_overlay.fng"), nullptr);
    Tap(5, FE_ACCEPT);
    for (int i = 0; i < 3; ++i)
        Tick(1.0f / 60);
    EXPECT_EQ(Active("online_error_overlay.fng"), nullptr);
    FEPackage* menu = Active("pause_menu_options.fng");
    ASSERT_NE(menu, nullptr) << "the player is left a bare frame";
    EXPECT_EQ(menu->pParentPackage, Active("pause_menu_frame.fng"));
}

// Pads 4 to 7 are the online ones. Mask 0x01 is pad 0, which exits the game without a report; 0x10
// is pad 4, which returns to the menu and sends one. The link ends in both cases.
TEST_F(PkPauseOnlineTest, LeavingAnOnlineMatchEndsThePadLinkAndAnOnlinePadReportsItsExit)
{
    struct Case {
        unsigned mask;  // the pad that confirmed
        const char* queued;
        unsigned reports;
    } cases[] = {{0x01, "<-evg_exit_game", 0}, {0x10, "<-evg_return_to_menu", 1}};
    for (const Case& c : cases) {
        cPKPauseMenuNew* pause = OpenOnlineFrame();
        ASSERT_NE(pause, nullptr);
        // The counter is static and keeps growing from row to row, so the difference is compared,
        // not the total.
        const unsigned before = cDunmarNetInterface::m_nGameExitsSent;
        pause->NotificationMessage(FEHashUpper("evg_exit_game_confirmed"), nullptr, c.mask, nullptr);
        EXPECT_FALSE(cNetPadManager::m_bConnected) << c.queued;
        EXPECT_TRUE(Queued(c.queued)) << c.queued;
        EXPECT_EQ(cDunmarNetInterface::m_nGameExitsSent - before, c.reports) << c.queued;
        engine.ProcessMessageQueue();
        pk->FreeAllPackages();
        delete tasks;
        tasks = nullptr;
    }
}

}  // namespace
