// The title, main menu, match-up, save-settings and post-game card screens
// from their packages: what each asks of the flow, what it pushes, and the
// registry building them by name.
#include <typeinfo>

#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/PKBG.h"
#include "Global/src/fe/overlay/PKChooseTeams.h"
#include "Global/src/fe/overlay/PKDemoExit.h"
#include "Global/src/fe/overlay/PKEndGameSaveSettings.h"
#include "Global/src/fe/overlay/PKMainMenu.h"
#include "Global/src/fe/overlay/PKMatchup.h"
#include "Global/src/fe/overlay/PKMovies.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/fe/overlay/PKOnlineNetConfig.h"
#include "Global/src/fe/overlay/PKTitle.h"
#include "Global/src/fe/overlays/PKDemo.h"
#include "Global/src/fe/PKDefault.h"
#include "Global/src/fe/objects/OBMenu.h"
#include "host/ee/ee.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "Global/src/db/DBGame.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

// Plays front-end screens through simulated pad presses and passing time, then checks the state
// asked of the manager, the packages left active and the text they show. The registry test builds
// screens directly by package name; the other tests open a package through the fixture, send Tap
// or Tick, and read Requested, Active or TextOf. The manager's state and area outlive a single
// screen, so the title and demo-exit tables set the state back to idle and free the packages
// between cases. Where a screen must ask only once, the test clears the request by hand and gives
// the screen another chance to make it.
cPackage* CreateScreenForName(const char* lowerName);

TEST(ScrRegistry, OurScreensAreBuiltByTheirPackageNames)
{
    const struct {
        const char* name;
        // A reference, because type_info objects cannot be copied; the ones typeid yields last for
        // the whole program.
        const std::type_info& type;
        // The registered class name is checked apart from the type built, as the two can differ:
        // choose_user_teams.fng is registered as cPKChooseUserTeam but comes out as a cPKDefault.
        const char* className;
    } cases[] = {
        {"title.fng", typeid(cPKTitle), "cPKTitle"},
        {"background.fng", typeid(cPKBG), "cPKBG"},
        {"main_menu.fng", typeid(cPKMainMenu), "cPKMainMenu"},
        {"choose_teams.fng", typeid(cPKChooseTeams), "cPKChooseTeams"},
        {"begin_loading.fng", typeid(cPKMatchup), "cPKMatchup"},
        {"end_game_save_settings.fng", typeid(cPKEndGameSaveSettings), "cPKEndGameSaveSettings"},
        {"demo_exit.fng", typeid(cPKDemoExit), "cPKDemoExit"},
        {"demo.fng", typeid(cPKDemo), "cPKDemo"},
        {"online_netconfig.fng", typeid(cPKOnlineNetConfig), "cPKOnlineNetConfig"},
        // Not ours: still the default screen.
        {"choose_user_teams.fng", typeid(cPKDefault), "cPKChooseUserTeam"},
        {"pkg_menu.fng", typeid(cPKDefault), "cPKDefault"},
    };
    for (const auto& c : cases) {
        cPackage* screen = CreateScreenForName(c.name);
        ASSERT_NE(screen, nullptr);
        // typeid of the dereferenced pointer gives the object's own class and needs an exact
        // match, so a subclass of the expected screen would fail here where a dynamic_cast would
        // let it pass.
        EXPECT_EQ(typeid(*screen), c.type) << c.name;
        EXPECT_STREQ(RegisteredScreenClass(c.name), c.className);
        delete screen;
    }
    EXPECT_EQ(NumRegisteredPackageNames(), 128u) << "the registry's own table is unchanged";
    // demo_exit.fng is built and has a class name above, yet it must not appear among the names
    // listed here: the lookup by name answers for it without an entry in this table.
    for (unsigned i = 0; i < NumRegisteredPackageNames(); ++i)
        EXPECT_STRNE(RegisteredPackageName(i), "demo_exit.fng");
}

class ScrTitleTest : public ScrTest {};

TEST_F(ScrTitleTest, StartOrAcceptOnAnyPadLeavesTheBootScreensOnlyWhenBooting)
{
    const struct {
        int context;
        unsigned pad;
        uint32_t button;
        int expected;
    } cases[] = {
        {eFE_BOOTING_MODE, 0, FE_START, eFE_EXIT_BOOTING},
        {eFE_BOOTING_MODE, 0, FE_ACCEPT, eFE_EXIT_BOOTING},
        {eFE_BOOTING_MODE, 5, FE_START, eFE_EXIT_BOOTING},
        {eFE_BOOTING_MODE, 7, FE_ACCEPT, eFE_EXIT_BOOTING},
        {eFE_BOOTING_MODE, 0, FE_BACK, eFE_IDLE},
        {eFE_BOOTING_MODE, 0, FE_DOWN, eFE_IDLE},
        {eFE_FRONT_END, 0, FE_START, eFE_IDLE},
    };
    for (const auto& c : cases) {
        manager.mContext = static_cast<eFE_CONTEXT>(c.context);
        // Idle again before each case, or the exit asked for by one row would be read as the
        // answer to the next, such as the BACK row that expects nothing.
        manager.mState = eFE_IDLE;
        ASSERT_NE(Open("title.fng"), nullptr);
        Tap(c.pad, c.button);
        EXPECT_EQ(Requested(), c.expected) << "pad " << c.pad << " button " << c.button;
        pk->FreeAllPackages();
    }
}

TEST_F(ScrTitleTest, TwentySecondsWithoutAButtonStartTheDemoOnce)
{
    manager.mContext = eFE_BOOTING_MODE;
    ASSERT_NE(Open("title.fng"), nullptr);
    for (int s = 0; s < 15; ++s)
        Tick(1.0f);
    // Any button held, even one the title does not answer, starts the wait
    // again.
    Tap(3, FE_LEFT);
    // The ticks now add up to 34 seconds since the title opened, but only 19 since the press.
    // Without the restart the demo would have been asked for five seconds into this loop; with it,
    // the single tick after the loop makes the twentieth second.
    for (int s = 0; s < 19; ++s)
        Tick(1.0f);
    EXPECT_EQ(Requested(), eFE_IDLE);
    Tick(1.0f);
    EXPECT_EQ(Requested(), eFE_START_DEMO);
    // With the request cleared, a second one would show. Neither another second nor START, which
    // would normally leave the boot screens, may bring one.
    manager.mState = eFE_IDLE;
    Tick(1.0f);
    Tap(0, FE_START);
    EXPECT_EQ(Requested(), eFE_IDLE) << "asked once; the flow frees the title next";
}

class ScrMenuTest : public ScrTest {};

TEST_F(ScrMenuTest, ArcadeChoosesTheAreaAndPushesTheTeamChoice)
{
    FEPackage* menu = Open("main_menu.fng");
    ASSERT_NE(menu, nullptr);
    cPackage* screen = pk->FindPackage("main_menu.fng");
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->mpDefaultMenu, nullptr);
    EXPECT_EQ(screen->mpDefaultMenu->m_iNumItems, 9);  // through ONLINE, FRANCHISE, HOCKEY SCHOOL, MOVIES
    EXPECT_EQ(manager.mFEArea, eFE_NO_AREA);
    // Down and up again put the selection back on ARCADE, so the accept below still chooses the
    // first entry.
    Tap(1, FE_DOWN);
    Tap(1, FE_UP);
    EXPECT_EQ(Active("choose_teams.fng"), nullptr) << "moving is not choosing";
    Tap(1, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(manager.mFEArea, eFE_ARCADE);
    FEPackage* teams = Active("choose_teams.fng");
    ASSERT_NE(teams, nullptr);
    // The pointer from Open is still good here because pushing a child does not free the menu.
    EXPECT_EQ(menu->Controllers, 0u) << "the menu waits under its child";
    EXPECT_NE(pk->FindPackage("choose_teams.fng"), nullptr);
    // Back on the child returns to the menu.
    Tap(1, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("choose_teams.fng"), nullptr);
}

TEST_F(ScrMenuTest, OnlineFiveDownFromArcadeNamesAMissingDatabase)
{
    ASSERT_NE(Open("main_menu.fng"), nullptr);
    for (int k = 0; k < 5; ++k) {
        Tap(1, FE_DOWN);
        Tick(0.5f);
    }
    Tap(1, FE_ACCEPT);
    Tick(1.0f / 60);
    ASSERT_NE(Active("online_netconfig.fng"), nullptr);
    EXPECT_FALSE(cDunmarNetInterface::m_bRunning) << "nothing to connect with";
    // Real-time pacing is switched on by opening this screen and must be off again once BACK has
    // closed it, so it is checked on both sides of the visit.
    EXPECT_TRUE(eeRealTimePacing()) << "the network's waits are real seconds";
    EXPECT_NE(TextOf("online_netconfig.fng", "netcfg_problem"), "");
    EXPECT_EQ(TextOf("online_netconfig.fng", "netcfg_line1"), "");
    Tap(1, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("online_netconfig.fng"), nullptr);
    EXPECT_FALSE(cDunmarNetInterface::m_bRunning);
    EXPECT_FALSE(eeRealTimePacing());
}

// HOCKEY SCHOOL loads the school at once, the pad that chose it on the
// home side and no other pad on a side.
TEST_F(ScrMenuTest, HockeySchoolLoadsTheSchoolForThePadThatChoseIt)
{
    cDBGame* saved = cDBGame::mDBGameInstance;
    cDBGame db;
    cDBGame::mDBGameInstance = &db;
    // All the pads start on the home side, so the check at the end proves that the other seven are
    // taken off it and not merely left alone.
    for (int& side : db.GetGameData()->padSides)
        side = eHOME;
    FEPackage* menu = Open("main_menu.fng");
    ASSERT_NE(menu, nullptr);
    // Up from ARCADE wraps round to the last entry, MOVIES; HOCKEY SCHOOL
    // stands above it.
    Tap(2, FE_UP);
    // With nine entries, the first press goes from entry 1 to entry 9 and this one to entry 8.
    Tap(2, FE_UP);
    Tick(0.5f);
    Tap(2, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(manager.mFEArea, eFE_TUTORIAL);
    EXPECT_EQ(Requested(), eFE_EXIT_FRONT);
    for (int pad = 0; pad < 8; ++pad)
        EXPECT_EQ(db.GetGameData()->padSides[pad], pad == 2 ? eHOME : eNO_SIDES) << pad;
    // db is a local, so the shared instance pointer must stop pointing at it before the function
    // returns.
    cDBGame::mDBGameInstance = saved;
}

class ScrMatchupTest : public ScrTest {};

TEST_F(ScrMatchupTest, AcceptAsksForTheMatchOnce)
{
    ASSERT_NE(Open("begin_loading.fng"), nullptr);
    Tap(0, FE_DOWN);
    EXPECT_EQ(Requested(), eFE_IDLE);
    Tap(2, FE_ACCEPT);
    EXPECT_EQ(Requested(), eFE_EXIT_FRONT);
    EXPECT_EQ(TextOf("begin_loading.fng", "matchup_help"), "") << "no button hint while the match loads";
    // Clearing the request lets the second accept show whether the card would ask again.
    manager.mState = eFE_IDLE;
    Tap(2, FE_ACCEPT);
    EXPECT_EQ(Requested(), eFE_IDLE);
}

class ScrDemoExitTest : public ScrTest {
protected:
    void TearDown() override
    {
        // DemoParams is global and the tests here change it, so it goes back to 1 for whatever
        // runs next. TearDown also runs when an ASSERT has ended a test early.
        DemoParams.mStartInDemoMode = 1;
        ScrTest::TearDown();
    }
};

TEST_F(ScrDemoExitTest, AcceptGoesOnToTheSaveScreenWhichEndsThePostGame)
{
    DemoParams.mStartInDemoMode = 0;
    FEPackage* card = Open("demo_exit.fng");
    ASSERT_NE(card, nullptr);
    Tick(1.0f / 60, {{4, FE_ACCEPT}});
    ASSERT_NE(Active("end_game_save_settings.fng"), nullptr);
    EXPECT_EQ(card->Controllers, 0u);
    EXPECT_EQ(Requested(), eFE_IDLE) << "the save screen asks from its first frame";
    // The save screen was pushed during the tick before and had not yet run a frame, which is why
    // nothing was asked then. This is its first frame, and the request comes in it.
    Tick(1.0f / 60, {{4, FE_ACCEPT}});
    EXPECT_EQ(Requested(), eFE_EXIT_POSTGAME);
    manager.mState = eFE_IDLE;
    Tick(1.0f / 60);
    EXPECT_EQ(Requested(), eFE_IDLE);
}

TEST_F(ScrDemoExitTest, HalfAMinuteUntouchedEndsOnlyADemoDiscRun)
{
    const struct {
        unsigned char demoMode;
        float touchAt;  // seconds into the wait, or -1 for never
        int after30, after60;
        // Rows that leave the area out get eFE_ARCADE from this initializer.
        eFE_AREAS area = eFE_ARCADE;  // where the match came from
    } cases[] = {
        {1, -1.0f, eFE_SHUTDOWN, eFE_SHUTDOWN},
        {0, -1.0f, eFE_IDLE, eFE_IDLE},
        {1, 20.0f, eFE_IDLE, eFE_SHUTDOWN},
        // After an online match the lobby comes next, however long the
        // card stands untouched.
        {1, -1.0f, eFE_IDLE, eFE_IDLE, eFE_ONLINE_EXHIBITION},
        {1, -1.0f, eFE_IDLE, eFE_IDLE, eFE_ONLINE_TOURNAMENT},
        {1, -1.0f, eFE_SHUTDOWN, eFE_SHUTDOWN, eFE_SEASON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.area));
        DemoParams.mStartInDemoMode = c.demoMode;
        manager.mFEArea = c.area;
        manager.mState = eFE_IDLE;
        ASSERT_NE(Open("demo_exit.fng"), nullptr);
        for (int s = 1; s <= 60; ++s) {
            // The touch takes the place of that second's plain tick. Touched at second 20, the
            // card has waited only 10 seconds at second 30 and stays idle, then reaches its half
            // minute at about second 50, so the check at 60 finds the shutdown. The -1 rows never
            // enter this branch.
            if (c.touchAt >= 0 && s == static_cast<int>(c.touchAt))
                Tick(1.0f, {{0, FE_LEFT}});
            else
                Tick(1.0f);
            // Idle at 29 and shut down at 30 pins the limit to the half minute; a shorter wait
            // would fail here.
            if (s == 29) {
                EXPECT_EQ(Requested(), eFE_IDLE) << int(c.demoMode);
            }
            if (s == 30) {
                EXPECT_EQ(Requested(), c.after30) << int(c.demoMode) << " " << c.touchAt;
            }
        }
        // The state is not cleared inside the loop, so a shutdown asked for at second 30 is still
        // what is read here.
        EXPECT_EQ(Requested(), c.after60) << int(c.demoMode) << " " << c.touchAt;
        pk->FreeAllPackages();
    }
}

TEST_F(ScrMenuTest, UpFromArcadeIsMoviesWhoseScreensLeaveAtTheirEndOrAButton)
{
    ASSERT_NE(Open("main_menu.fng"), nullptr);
    Tap(1, FE_UP);
    Tap(1, FE_ACCEPT);
    Tick(1.0f / 60);
    FEPackage* list = Active("movies.fng");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(RegisteredScreenClass("movies.fng"), "cPKMovies");
    cPackage* screen = pk->FindPackage("movies.fng");
    ASSERT_NE(screen->mpDefaultMenu, nullptr);
    EXPECT_EQ(screen->mpDefaultMenu->m_iNumItems, 3);
    // Each way out: the movie's end, accept, back, START.
    const uint32_t buttons[] = {0, FE_ACCEPT, FE_BACK, FE_START};
    // Zero is no button: it picks the branch that ends the movie by message. Each pass accepts the
    // list's first entry again, so it also shows that the list takes the pad back after the movie
    // closes.
    for (uint32_t button : buttons) {
        Tap(1, FE_ACCEPT);
        Tick(1.0f / 60);
        FEPackage* movie = Active("z_making_of.fng");
        ASSERT_NE(movie, nullptr) << button;
        EXPECT_NE(dynamic_cast<cPKSilentMovie*>(pk->FindPackage("z_making_of.fng")), nullptr);
        FEObject* object = movie->FindObjectByGUID(1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Type, FE_Movie);
        EXPECT_EQ(FEMovie::s_pInstance, object);
        EXPECT_NE(object->Handle, 0u) << "the request became a movie";
        if (button == 0) {
            // Posting the message to the movie object stands for the movie running out, so the
            // test need not play it through. It is only queued here, and the ticks that follow let
            // it be handled.
            engine.QueueMessage(FEHashUpper("Movie Finished"), object, nullptr, nullptr, 0);
            Tick(1.0f / 60);
        } else {
            Tap(1, button);
        }
        Tick(1.0f / 60);
        EXPECT_EQ(Active("z_making_of.fng"), nullptr) << button;
        // Both halves must be gone, the active FEng package and the screen object kept by the
        // package manager.
        EXPECT_EQ(pk->FindPackage("z_making_of.fng"), nullptr);
        EXPECT_NE(Active("movies.fng"), nullptr) << "the list shows again";
    }
    // The second entry plays its own movie.
    Tap(1, FE_DOWN);
    Tap(1, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_NE(Active("z_dunmar sports.fng"), nullptr);
    // The first BACK closes the movie and the second closes the list, which leaves the main menu.
    Tap(1, FE_BACK);
    Tick(1.0f / 60);
    Tap(1, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("movies.fng"), nullptr);
    EXPECT_NE(Active("main_menu.fng"), nullptr);
}
