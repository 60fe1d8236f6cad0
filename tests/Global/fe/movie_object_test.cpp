// The front-end movie object: names into paths, sound and looping, the
// hockey school's lesson movies, and the movie-player task state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/objects/FEMovie.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/tools/DunmarMoviePlayer/ps2/dmMoviePlayerPS2.h"

namespace {

struct Mapped {
    std::string path;
    bool sound, loop;
};

// The path is written into a local 256-byte buffer and copied into the string before returning, so
// the result does not point into a dead stack frame.
Mapped Map(const char* name)
{
    char path[256];
    Mapped m;
    cFEMovie::MoviePath(name, path, sizeof path, &m.sound, &m.loop);
    m.path = path;
    return m;
}

TEST(FEMovieObject, NamesBecomePathsUnderTheMovieFolder)
{
    struct Case {
        const char* name;
        const char* path;
        bool sound, loop;
    };
    // The extension test ignores case and wants exactly three letters: "BG.AVI" loses ".AVI" and
    // gains ".pss", while "clip.mpeg" keeps its four. The stem keeps its own case. The silent loop
    // goes with the whole name, so "bg.avi2" has sound and does not loop.
    const Case cases[] = {
        {"bg.avi", "moviepal\\bg.pss", false, true},
        {"BG.AVI", "moviepal\\BG.pss", false, true},
        {"FireLogo.avi", "moviepal\\FireLogo.pss", false, true},
        {"makingof.avi", "moviepal\\makingof.pss", true, false},
        {"intro", "moviepal\\intro", true, false},        // no extension: as it is
        {"clip.mpeg", "moviepal\\clip.mpeg", true, false}, // not a three-letter one
        {"bg.avi2", "moviepal\\bg.avi2", true, false},
    };
    for (const Case& c : cases) {
        const Mapped m = Map(c.name);
        EXPECT_EQ(m.path, c.path) << c.name;
        EXPECT_EQ(m.sound, c.sound) << c.name;
        EXPECT_EQ(m.loop, c.loop) << c.name;
    }
}

TEST(FEMovieObject, TheSchoolMoviePlaysTheRunningLessonsOrTheLastOutsideALesson)
{
    // Expected paths come from the same name table the code uses, so the test checks which entry
    // is picked and not how it is spelt.
    const auto lessonPath = [](int index) {
        return std::string("moviepal\\hschool\\") + tTutorial::sTutorialMovieNames[index] + ".pss";
    };
    tGame* saved = pTheGame;
    pTheGame = nullptr;
    EXPECT_EQ(Map("hschool1.avi").path, lessonPath(16)) << "no game";
    std::unique_ptr<tTutorial> school(new tTutorial);
    pTheGame = school.get();
    struct Case {
        int lesson;
        int index;
    };
    // Lessons 1 to 17 map to index lesson - 1, so 5 gives 4. Values outside that range, 0, 18 and
    // -1, fall back to index 16, the entry that lesson 17 has by right.
    for (const Case c : {Case{1, 0}, Case{5, 4}, Case{17, 16}, Case{0, 16}, Case{18, 16}, Case{-1, 16}}) {
        school->eTutorialType = c.lesson;
        const Mapped m = Map("HSchool1.AVI");
        EXPECT_EQ(m.path, lessonPath(c.index)) << c.lesson;
        EXPECT_TRUE(m.sound);
        EXPECT_FALSE(m.loop);
    }
    // The global is put back before the unique_ptr frees the tutorial at the end of the scope, so
    // it does not point at a deleted game.
    pTheGame = saved;
}

TEST(FEMovieObject, OutsideTheFrontEndTheMovieHoldsTheMoviePlayerState)
{
    tEventManager* savedEvents = pEventManager;
    tTaskManager* savedTasks = pTaskManager;
    auto* events = new tEventManager;
    // The task manager starts in the front-end state, so the first movie is built there. NewState
    // below then asks for the in-game state, and the second movie has a state to remember and to
    // give back when its scope ends.
    auto* tasks = new tTaskManager(nTS_FRONTEND);
    pEventManager = events;
    pTaskManager = tasks;
    {
        cFEMovie inFrontEnd;
        EXPECT_EQ(pTaskManager->nPendingState, nTS_FRONTEND) << "front-end movies leave the state alone";
    }
    EXPECT_EQ(pTaskManager->nPendingState, nTS_FRONTEND);
    tasks->NewState(nTS_INGAME, 0xFFFF, 0);
    {
        cFEMovie lesson;
        EXPECT_EQ(lesson.nPrevTaskState, static_cast<unsigned>(nTS_INGAME));
        EXPECT_EQ(pTaskManager->nPendingState, nTS_MOVIEPLAYER);
        // The lesson's movie is missing here: a player that is done at once.
        EXPECT_TRUE(lesson.Init("hschool1.avi"));
        EXPECT_TRUE(lesson.bRunning);
        EXPECT_FALSE(lesson.Update(0.5f));
        EXPECT_EQ(lesson.fLastTime, 0.5f);
    }
    EXPECT_EQ(pTaskManager->nPendingState, nTS_INGAME) << "the state it came from is asked for again";
    delete tasks;
    delete events;
    pTaskManager = savedTasks;
    pEventManager = savedEvents;
}

TEST(FEMovieObject, TheEnginesMovieObjectIsForgottenWithIt)
{
    // The instance pointer is set by hand. Deleting the second object must leave it, and deleting
    // the first must null it, or it would point at freed memory.
    FEMovie* movie = new FEMovie;
    FEMovie::s_pInstance = movie;
    FEMovie* other = new FEMovie;
    delete other;
    EXPECT_EQ(FEMovie::s_pInstance, movie) << "only its own destruction clears it";
    delete movie;
    EXPECT_EQ(FEMovie::s_pInstance, nullptr);
}

}  // namespace
