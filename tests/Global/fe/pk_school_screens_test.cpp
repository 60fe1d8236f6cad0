// The hockey school's screens on the real path (the test disc's packages,
// the screen engine, the package manager): the lesson menu's check marks
// and cursor, choosing a lesson and leaving the school, the instructions of
// the current lesson, and the tip of the lesson just passed.
#include <string>
#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/packages/PKHockeySchool.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

struct Posted {
    tEventType type;
    int subType;
};

class SchoolScreens : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        manager.mFEngInterface = &game;
        manager.mFEArea = eFE_TUTORIAL;
        events = new tEventManager;
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
        tasks = new tTaskManager(nTS_USERPAUSE);
        tasks->nCurrentState = tasks->nPendingState = nTS_USERPAUSE;
        tTutorial::ClearCompleted();
        gLastUnfinishedLessonPicked = eTUTORIAL_NONE;
    }
    void TearDown() override
    {
        ScrTest::TearDown();
        tTutorial::ClearCompleted();
        gLastUnfinishedLessonPicked = eTUTORIAL_NONE;
        delete tasks;
        events->RemoveEventHandler(recorder);
        delete events;
    }
    static int Record(void* self, tEvent* e)
    {
        static_cast<SchoolScreens*>(self)->posted.push_back({e->m_type, e->SubType});
        return 0;
    }
    std::vector<Posted> Deliver()
    {
        posted.clear();
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 1.0f / 60);
        return posted;
    }
    static int Count(const std::vector<Posted>& p, tEventType type)
    {
        int n = 0;
        for (const Posted& e : p)
            n += e.type == type;
        return n;
    }
    static const char* Current(FEPackage* pkg)
    {
        return pkg != nullptr && pkg->pCurrentButton != nullptr ? pkg->pCurrentButton->GetName() : "<none>";
    }
    static bool Plays(const char* package, const char* object, const char* script)
    {
        FEObject* o = cPackage::FindObject(package, object);
        return o != nullptr && o->pCurrentScript != nullptr && o->pCurrentScript->ID == FEHashUpper(script);
    }
    FEPackage* OpenMenu()
    {
        FEPackage* menu = Open("hockeyschool.fng");
        for (int i = 0; i < 3; ++i)
            Tick(1.0f / 60);
        return menu;
    }
    // Lets the engine's button lock-out after a press run out.
    void Settle() { Tick(0.5f); }

    tEventManager* events = nullptr;
    tEventHandlerNode* recorder = nullptr;
    tTaskManager* tasks = nullptr;
    std::vector<Posted> posted;
};

TEST_F(SchoolScreens, TheMenuMarksTheLessonsPassedAndStartsOnTheFirstStillToDo)
{
    for (int lesson : {0, 1, 3, 16})
        tTutorial::mTutorialCompleted[lesson] = 1;
    FEPackage* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    for (int lesson = 0; lesson < eTUTORIAL_NUM_TUTORIALS; ++lesson) {
        const std::string mark = "CHECKMARK " + std::to_string(lesson + 1);
        const bool done = lesson == 0 || lesson == 1 || lesson == 3 || lesson == 16;
        EXPECT_TRUE(Plays("hockeyschool.fng", mark.c_str(), done ? "SHOW" : "HIDE")) << mark;
    }
    EXPECT_STREQ(Current(menu), "WRIST BUTTON");
}

// Where the cursor starts: the first lesson once all are done; the lesson
// left unfinished, once; otherwise the first lesson still to do.
TEST_F(SchoolScreens, TheCursorReturnsToTheLessonLeftUnfinishedOnce)
{
    tTutorial::mTutorialCompleted[0] = 1;
    gLastUnfinishedLessonPicked = eTUTORIAL_ONETIMER;
    EXPECT_EQ(cPKHockeySchool::ChooseLesson(), eTUTORIAL_ONETIMER);
    EXPECT_EQ(gLastUnfinishedLessonPicked, eTUTORIAL_NONE);
    EXPECT_EQ(cPKHockeySchool::ChooseLesson(), eTUTORIAL_PASSING);
    for (uint8_t& done : tTutorial::mTutorialCompleted)
        done = 1;
    gLastUnfinishedLessonPicked = eTUTORIAL_ONETIMER;
    EXPECT_EQ(cPKHockeySchool::ChooseLesson(), eTUTORIAL_SKATING) << "all done: back to the first";

    tTutorial::ClearCompleted();
    gLastUnfinishedLessonPicked = eTUTORIAL_FAKESHOT;
    EXPECT_STREQ(Current(OpenMenu()), "FAKE BUTTON");
}

TEST_F(SchoolScreens, ChoosingALessonStartsItAndLeavesTheMenu)
{
    FEPackage* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_STREQ(Current(menu), "SKATING BUTTON");
    Deliver();
    Settle();
    Tap(0, FE_DOWN);
    Settle();
    Tap(0, FE_DOWN);
    ASSERT_STREQ(Current(menu), "WRIST BUTTON");
    Settle();
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    const std::vector<Posted> p = Deliver();
    ASSERT_EQ(Count(p, ET_TUTORIAL_SELECT), 1);
    for (const Posted& e : p) {
        if (e.type == ET_TUTORIAL_SELECT) {
            EXPECT_EQ(e.subType, eTUTORIAL_WRISTSHOT);
        }
    }
    EXPECT_EQ(gLastUnfinishedLessonPicked, eTUTORIAL_WRISTSHOT);
    EXPECT_EQ(tasks->nPendingState, nTS_INGAME);
    EXPECT_EQ(Active("hockeyschool.fng"), nullptr);
}

TEST_F(SchoolScreens, LeavingTheSchoolAsksFirst)
{
    FEPackage* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // Up from the first lesson wraps round to EXIT.
    Settle();
    Tap(0, FE_UP);
    ASSERT_STREQ(Current(menu), "EXIT BUTTON");
    Settle();
    Tap(0, FE_ACCEPT);
    for (int i = 0; i < 3; ++i)
        Tick(1.0f / 60);
    ASSERT_NE(Active("overlay_1a.fng"), nullptr);
    EXPECT_EQ(TextOf("overlay_1a.fng", "MESSAGE"), str_EXIT_TUTORIAL_MESSAGE);
    EXPECT_EQ(Requested(), eFE_IDLE);
    // Back keeps the school.
    Settle();
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("overlay_1a.fng"), nullptr);
    EXPECT_EQ(Requested(), eFE_IDLE);
    // Asked again and accepted, the school ends.
    Settle();
    Tap(0, FE_ACCEPT);
    for (int i = 0; i < 3; ++i)
        Tick(1.0f / 60);
    ASSERT_NE(Active("overlay_1a.fng"), nullptr);
    Settle();
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(Requested(), eFE_EXIT_GAME);
}

class SchoolInstructions : public SchoolScreens {
protected:
    void SetUp() override
    {
        SchoolScreens::SetUp();
        school = new tTutorial;
        pTheGame = school;
    }
    void TearDown() override
    {
        pTheGame = nullptr;
        delete school;
        SchoolScreens::TearDown();
    }
    tTutorial* school = nullptr;
};

TEST_F(SchoolInstructions, ShowTheCurrentLessonsTitleAndItsInstructionsAlone)
{
    school->eTutorialType = eTUTORIAL_SLAPSHOT;
    ASSERT_NE(Open("tutorial.fng"), nullptr);
    Tick(1.0f / 60);
    EXPECT_EQ(TextOf("tutorial.fng", "TITLE"), "SLAP SHOT");
    for (int lesson = 0; lesson < eTUTORIAL_NUM_TUTORIALS; ++lesson)
        EXPECT_TRUE(Plays("tutorial.fng", gTutorialInstructionObjects[lesson], lesson == 3 ? "SHOW" : "HIDE"))
            << gTutorialInstructionObjects[lesson];
}

// Accept plays the lesson; back returns to the lesson menu without it.
TEST_F(SchoolInstructions, AcceptStartsTheLessonAndBackReturnsToTheMenu)
{
    const struct {
        const char* what;
        uint32_t press;
        int hidden;
        int pending;
        bool menu;
    } cases[] = {
        {"accept", FE_ACCEPT, 1, nTS_INGAME, false},
        {"back", FE_BACK, 0, nTS_USERPAUSE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tasks->nCurrentState = tasks->nPendingState = nTS_USERPAUSE;
        ASSERT_NE(Open("tutorial.fng"), nullptr);
        Deliver();
        Settle();
        Tap(0, c.press);
        // The panel fades out first.
        EXPECT_NE(Active("tutorial.fng"), nullptr);
        for (int i = 0; i < 4; ++i)
            Tick(1.0f / 60);
        EXPECT_EQ(Active("tutorial.fng"), nullptr);
        EXPECT_EQ(Count(Deliver(), ET_TUTORIAL_OVERLAY_HIDE), c.hidden);
        EXPECT_EQ(tasks->nPendingState, c.pending);
        EXPECT_EQ(Active("hockeyschool.fng") != nullptr, c.menu);
        if (FEPackage* menu = Active("hockeyschool.fng"))
            engine.QueuePackagePop(menu);
        Tick(1.0f / 60);
    }
}

// The index already names the lesson after the one passed: the tip is the
// one before it, and after the last lesson the seventeenth.
TEST_F(SchoolInstructions, TheTipsShowTheLessonJustPassed)
{
    const struct {
        int index;
        const char* group;
    } cases[] = {{eTUTORIAL_PASSING, "grp_tip1"}, {eTUTORIAL_SLAPSHOT, "grp_tip3"}, {eTUTORIAL_SKATING, "grp_tip17"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        school->eTutorialType = c.index;
        Deliver();
        ASSERT_NE(Open("tutorial_tips.fng"), nullptr);
        EXPECT_EQ(Count(Deliver(), ET_TUTORIAL_TIP), 1);
        for (int k = 1; k <= eTUTORIAL_NUM_TUTORIALS; ++k) {
            const std::string group = "grp_tip" + std::to_string(k);
            EXPECT_EQ(Plays("tutorial_tips.fng", group.c_str(), "appear"), group == c.group) << group;
        }
        // X goes on to the lesson menu; closing the tips ends the tip.
        Settle();
        Tap(0, FE_ACCEPT);
        Tick(1.0f / 60);
        EXPECT_EQ(Active("tutorial_tips.fng"), nullptr);
        EXPECT_NE(Active("hockeyschool.fng"), nullptr);
        EXPECT_EQ(Count(Deliver(), ET_TUTORIAL_TIP_OVER), 1);
        engine.QueuePackagePop(Active("hockeyschool.fng"));
        Tick(1.0f / 60);
    }
}

// The lesson movie: over a paused lesson it holds the movie-player state
// while it plays and gives it back when it leaves, and then the pause menu
// shows the tip; where it holds no state (in the front end) the screen shows
// the tip itself. Either way the movie's end makes one tip at most, and a
// second end changes nothing.
TEST_F(SchoolInstructions, TheLessonMovieHoldsTheMoviePlayerStateAndLeavesTheTipToThePause)
{
    const struct {
        const char* what;
        int state;
        int playing;
        int tips;
    } cases[] = {
        {"over the paused lesson", nTS_USERPAUSE, nTS_MOVIEPLAYER, 0},
        {"in the front end", nTS_FRONTEND, nTS_FRONTEND, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        school->eTutorialType = eTUTORIAL_PASSING;
        tasks->nCurrentState = tasks->nPendingState = c.state;
        ASSERT_NE(Open("tutorial_movie.fng"), nullptr);
        Tick(1.0f / 60);
        Deliver();
        EXPECT_EQ(tasks->nPendingState, c.playing);
        EXPECT_NE(Active("tutorial_movie.fng"), nullptr) << "the movie waits for its end";
        FEObject* movie = cPackage::FindObject("tutorial_movie.fng", "movie");
        ASSERT_NE(movie, nullptr);
        ASSERT_EQ(movie->Type, FE_Movie);
        EXPECT_NE(movie->Handle, 0u);
        for (int end = 0; end < 2; ++end)
            engine.QueueMessage(FEHashUpper("Movie Finished"), movie, nullptr, nullptr, 0);
        for (int i = 0; i < 3; ++i)
            Tick(1.0f / 60);
        EXPECT_EQ(Active("tutorial_movie.fng"), nullptr);
        EXPECT_EQ(tasks->nPendingState, c.state) << "the state is given back";
        EXPECT_EQ(Count(Deliver(), ET_TUTORIAL_TIP), c.tips);
        EXPECT_EQ(Active("tutorial_tips.fng") != nullptr, c.tips == 1);
        if (FEPackage* tips = Active("tutorial_tips.fng"))
            engine.QueuePackagePop(tips);
        Tick(1.0f / 60);
        Deliver();
    }
}

}  // namespace
