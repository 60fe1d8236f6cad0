/*
 * Runs the screens around a hockey school lesson by turning package messages into game events,
 * task states and package changes. The menu posts the chosen lesson and leaves for the game; the
 * instructions start play or push the menu again; the movie gives way to the tip. A lesson is a
 * number that indexes all four tables and the object arrays. Screens change through the engine's
 * queue: the old package's parent is read first, then the pop is queued, then any push under that
 * same parent.
 */
#include "Global/src/fe/packages/PKHockeySchool.h"

#include <cstdio>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/sound/Speech/HockeySchoolSpeaker.h"
#include "Global/src/taskman/TaskMan.h"

// The four tables run in the same lesson order and must be changed together. Match entries by
// position, not by wording: index 8 is "STICK CHECK" here but "Poke Check Selected" among the
// messages, and index 12 is "BOARDS DUMP" here but "DUMP 3 BUTTON" among the buttons.
const char* const gTutorialTitle[eTUTORIAL_NUM_TUTORIALS] = {
    "SKATING & TURBO", "PASSING",     "WRIST SHOT",   "SLAP SHOT",      "DEKE",        "GUARD PUCK",
    "SELECT PLAYER",   "BODY CHECK",  "STICK CHECK",  "ONE-TIMER",      "FAKE SHOT",   "FAKE SHOT PASS",
    "BOARDS DUMP",     "BLOCK PASS",  "BLOCK SHOT",   "SHORT DUMP",     "CLEARING DUMP",
};

// The extra last entry belongs to no lesson, so a loop over the lessons must stop before it.
const char* const hockeySchoolButtons[eTUTORIAL_NUM_TUTORIALS + 1] = {
    "SKATING BUTTON", "PASS BUTTON",      "WRIST BUTTON",  "SLAP BUTTON",       "DEKE BUTTON",
    "GUARD BUTTON",   "SELECT BUTTON",    "BODY BUTTON",   "STICK BUTTON",      "ONE TIME BUTTON",
    "FAKE BUTTON",    "FAKE PASS BUTTON", "DUMP 3 BUTTON", "BLOCK PASS BUTTON", "BLOCK SHOT BUTTON",
    "DUMP 1 BUTTON",  "DUMP 2 BUTTON",    "EXIT BUTTON",
};

const char* const gTutorialSelectionMessages[eTUTORIAL_NUM_TUTORIALS] = {
    "Skating and Turbo Selected", "Passing Selected",     "Wrist Shot Selected",   "Slap Shot Selected",
    "Deke Selected",              "Guard Puck Selected",  "Select Player Selected", "Body Check Selected",
    "Poke Check Selected",        "One Timer Selected",   "Fake Shot Selected",    "Fake Shot Pass Selected",
    "Dump Boards Selected",       "Block Pass Selected",  "Block Shot Selected",   "Dump Short Selected",
    "Dump Long Selected",
};

const char* const gTutorialInstructionObjects[eTUTORIAL_NUM_TUTORIALS] = {
    "Z_TURBO",       "Z_PASS",        "Z_WRIST SHOT",     "Z_SLAP SHOT",   "Z_DEKE",       "Z_GUARD PUCK",
    "Z_SELECT PLAYER", "Z_BODY CHECK", "Z_STICK CHECK",    "Z_ONE TIMER",   "Z_FAKE SHOT",  "Z_FAKE SHOT PASS",
    "Z_DUMP BOARDS", "Z_BLOCK PASS",  "Z_BLOCK SHOT",     "Z_LESSER DUMP PUCK", "Z_DUMP PUCK",
};

namespace {

const char* const kLessonMenu = "hockeyschool.fng";
const char* const kTips = "tutorial_tips.fng";

// Null until there is a manager, so callers test the result before they queue anything.
FEngine* Engine()
{
    return pFEManager != nullptr ? pFEManager->mFEng : nullptr;
}

// A broadcast to every package.
void Broadcast(const char* message)
{
    if (FEngine* engine = Engine())
        engine->QueueMessage(FEHashUpper(message), nullptr, nullptr, nullptr, 0);
}

void Post(tEventType type, int subType = 0)
{
    MakeClearedEvent(type, 0, subType);
}

void NewTaskState(int state)
{
    if (pTaskManager != nullptr)
        pTaskManager->NewState(state, 65535, 0);
}

// An object that FindObject did not deliver is skipped, so a package may lack some of the named
// objects.
void Play(FEObject* obj, const char* script)
{
    if (obj != nullptr)
        obj->SetScript(FEHashUpper(script));
}

// The cast yields null when no game runs or the game is not a tutorial, and skating stands in. In
// a tutorial the stored number is passed on unchecked, so a caller that indexes a table must test
// its range.
int CurrentLesson()
{
    const tTutorial* school = dynamic_cast<const tTutorial*>(pTheGame);
    return school != nullptr ? school->eTutorialType : eTUTORIAL_SKATING;
}

// The screen's package leaves the engine.
void PopOwn(const cPackage& screen)
{
    FEngine* engine = Engine();
    FEPackage* own = screens::OwnPackage(screen);
    if (engine != nullptr && own != nullptr)
        engine->QueuePackagePop(own);
}

}  // namespace

// ---------------------------------------------------------------------------
// The lesson menu.

cPKHockeySchool::cPKHockeySchool(const char* name) : cPackage(name, 0xFFFFFFFFu)
{
    for (int k = 0; k < eTUTORIAL_NUM_TUTORIALS; ++k) {
        char object[24];
        // Object names count from 1 and lessons from 0: lesson 0 owns "CHECKMARK 1" and lesson 16
        // owns "CHECKMARK 17".
        std::snprintf(object, sizeof object, "CHECKMARK %d", k + 1);
        mCheckMarks[k] = FindObject(object);
    }
    for (ePKS_BUTTON_SOUNDS b : {ePKS_UP, ePKS_RIGHT, ePKS_DOWN, ePKS_LEFT})
        SetButtonSound(b, ET_SE_MENU_GEN_TOGGLE_MED);
}

void cPKHockeySchool::Activate()
{
    if (pTaskManager != nullptr && pTaskManager->GetState() != nTS_USERPAUSE)
        NewTaskState(nTS_USERPAUSE);
}

// Reading the remembered pick also resets it to eTUTORIAL_NONE, so calling this twice can give two
// different lessons. When all lessons are complete it returns before touching the pick.
int cPKHockeySchool::ChooseLesson()
{
    if (tTutorial::AllTutorialsComplete())
        return eTUTORIAL_SKATING;
    if (gLastUnfinishedLessonPicked < 0 || gLastUnfinishedLessonPicked >= eTUTORIAL_NUM_TUTORIALS) {
        gLastUnfinishedLessonPicked = eTUTORIAL_NONE;
        return static_cast<int>(tTutorial::GetFirstUncompleteTutorial());
    }
    const int lesson = gLastUnfinishedLessonPicked;
    gLastUnfinishedLessonPicked = eTUTORIAL_NONE;
    return lesson;
}

// Messages are told apart by hash, and each handled one returns at once. Leaving the school takes
// several: the quit message shows the overlay, the overlay's init message gets the question's
// text, and the accept message changes the manager's state.
void cPKHockeySchool::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    if (Message == FEHashUpper("END GAME OVERLAY INIT")) {
        SetOverlayMessage(eOverlay_1A, str_EXIT_TUTORIAL_MESSAGE);
        return;
    }
    if (Message == FEHashUpper("MENU AT TOP LIMIT")) {
        RejectButtonSoundPadMask(ePKS_UP, 255, 0);
        return;
    }
    if (Message == FEHashUpper("MENU AT BOTTOM LIMIT")) {
        RejectButtonSoundPadMask(ePKS_DOWN, 255, 0);
        return;
    }
    if (Message == FEHashUpper("ACCEPT_SELECTED")) {
        if (pFEManager != nullptr)
            pFEManager->SetState(eFE_EXIT_GAME);
        return;
    }
    if (Message == FEHashUpper("Quit Hockey School")) {
        Broadcast("Show Message Overlay");
        return;
    }
    for (int lesson = 0; lesson < eTUTORIAL_NUM_TUTORIALS; ++lesson) {
        if (Message != FEHashUpper(gTutorialSelectionMessages[lesson]))
            continue;
        // The lesson travels as the event's sub type: "Deke Selected" is entry 4, so the event
        // carries 4. The same number is remembered for ChooseLesson, and only then does the menu
        // leave and play resume.
        Post(ET_TUTORIAL_SELECT, lesson);
        gLastUnfinishedLessonPicked = lesson;
        PopOwn(*this);
        NewTaskState(nTS_INGAME);
        return;
    }
    if (Message == FEHashUpper("INIT CHECKMARKS")) {
        // Finished and unfinished lessons both get a script, so a mark never keeps a state from an
        // earlier showing.
        for (int lesson = 0; lesson < eTUTORIAL_NUM_TUTORIALS; ++lesson)
            Play(mCheckMarks[lesson], tTutorial::TutorialComplete(static_cast<unsigned>(lesson)) ? "SHOW" : "HIDE");
        return;
    }
    if (Message == FEHashUpper("CHOOSE BUTTON")) {
        const int lesson = ChooseLesson();
        // GetFirstUncompleteTutorial's result reaches this point untested, so the range is checked
        // before it indexes the button table.
        if (lesson >= 0 && lesson < eTUTORIAL_NUM_TUTORIALS)
            Broadcast(hockeySchoolButtons[lesson]);
    }
}

// ---------------------------------------------------------------------------
// The instructions.

cPKTutorial::cPKTutorial(const char* name) : cPackage(name, 0xFFFFFFFFu)
{
    FEObject* title = FindObject("TITLE");
    // FindObject returns a general object, so its type is tested before the static cast. A "TITLE"
    // of another type counts as missing.
    mTitleString = title != nullptr && title->Type == FE_String ? static_cast<FEString*>(title) : nullptr;
    for (int k = 0; k < eTUTORIAL_NUM_TUTORIALS; ++k)
        mMessageString[k] = FindObject(gTutorialInstructionObjects[k]);
}

void cPKTutorial::Activate()
{
    mScratchData.flag = 1;
}

void cPKTutorial::Deactivate()
{
    mScratchData.flag = 0;
}

// Accept, choose and back only record what was wanted and start the fade. The screen changes when
// "Overlay Cleared" arrives, which reads those flags.
void cPKTutorial::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    if (Message == FEHashUpper("INIT TEXT")) {
        const int lesson = CurrentLesson();
        if (lesson < 0 || lesson >= eTUTORIAL_NUM_TUTORIALS)
            return;
        if (mTitleString != nullptr)
            mTitleString->GetWideStringToModify() = gTutorialTitle[lesson];
        // One pass shows the current lesson's instructions and hides the other sixteen, whichever
        // were visible before.
        for (int k = 0; k < eTUTORIAL_NUM_TUTORIALS; ++k)
            Play(mMessageString[k], k == lesson ? "SHOW" : "HIDE");
        return;
    }
    if (Message == FEHashUpper("Pad_Accept")) {
        mChoosingLesson = 0;
        Broadcast("Fade Overlay");
        return;
    }
    if (Message == FEHashUpper("Choose Lesson")) {
        mChoosingLesson = 1;
        Broadcast("Fade Overlay");
        return;
    }
    if (Message == FEHashUpper("Pad_Back")) {
        HockeySchool_StopSpeaking();
        // Despite its name, this flag leads to the lesson menu below, just as mChoosingLesson
        // does. What sets this way apart is that the speech is stopped first.
        mReturnToMainMenu = 1;
        Broadcast("Fade Overlay");
        return;
    }
    if (Message == FEHashUpper("Overlay Cleared")) {
        FEngine* engine = Engine();
        FEPackage* own = screens::OwnPackage(*this);
        if (engine == nullptr || own == nullptr)
            return;
        // Parent and controller mask are copied before the pop is queued, so the push below needs
        // nothing from the departing package. The menu opens under the same parent for the same
        // controllers.
        FEPackage* parent = own->pParentPackage;
        const unsigned mask = own->Controllers;
        engine->QueuePackagePop(own);
        // With neither flag set the player accepted the instructions, so the lesson begins.
        // Otherwise both flags are cleared, and the menu replaces this screen without changing the
        // task state here.
        if (!mChoosingLesson && !mReturnToMainMenu) {
            Post(ET_TUTORIAL_OVERLAY_HIDE);
            Broadcast("Fade Overlay");
            NewTaskState(nTS_INGAME);
        } else {
            mChoosingLesson = 0;
            mReturnToMainMenu = 0;
            engine->QueuePackagePush(kLessonMenu, parent, mask);
        }
        return;
    }
    if (Message == FEHashUpper("EXIT")) {
        DisableInputs(true);
        Broadcast("Show Message Overlay");
        SetOverlayMessage(eOverlay_1A, str_TUTORIAL_MAIN_MENU_MESSAGE);
        return;
    }
    // The mask is 4 + 32 = 36, so either of those bits makes the screen ignore the accept. Bit 8,
    // set below, is 256 and lies outside the mask.
    if (Message == FEHashUpper("OVERLAY_PAD_ACCEPT") && (Flags & ((1u << 2) | (1u << 5))) == 0) {
        EnableInputs(true);
        Broadcast("EXIT");
        Flags |= 1u << 8;
    }
}

// ---------------------------------------------------------------------------
// The tips.

int cPKTutorialTips::TipNumber(int currentLesson)
{
    // Tip groups count from 1: when the lesson just passed is 0, the group is "grp_tip1".
    return tTutorial::LessonJustPassed(currentLesson) + 1;
}

cPKTutorialTips::cPKTutorialTips(const char* name) : cPackage(name, 0xFFFFFFFFu)
{
    Post(ET_TUTORIAL_TIP);
    char group[24];
    std::snprintf(group, sizeof group, "grp_tip%d", TipNumber(CurrentLesson()));
    Play(FindObject(name, group), "appear");
}

cPKTutorialTips::~cPKTutorialTips()
{
    // Posting from the destructor ends the tip however the screen is closed.
    Post(ET_TUTORIAL_TIP_OVER);
}

// ---------------------------------------------------------------------------
// The lesson movie.

cPKTutorialMovie::cPKTutorialMovie(const char* name) : cPackage(name, 0xFFFFFFFFu) {}

// Returns the first object of movie type in the package's list, or null when there is none. A
// package with two movies would only have its first one watched.
FEMovie* cPKTutorialMovie::OwnMovie() const
{
    FEPackage* own = screens::OwnPackage(*this);
    if (own == nullptr)
        return nullptr;
    for (FEObject* obj = own->GetFirstObject(); obj != nullptr; obj = obj->GetNext())
        if (obj->Type == FE_Movie)
            return dynamic_cast<FEMovie*>(obj);
    return nullptr;
}

// The work is done on the first call only. mbPauseShowsTip has to be settled before GiveWay reads
// it; without a playable movie it is false, so GiveWay pushes the tips itself.
void cPKTutorialMovie::Service(float)
{
    if (mbLooked)
        return;
    mbLooked = true;
    const FEMovie* movie = OwnMovie();
    // Over a paused lesson the movie holds the movie-player state; leaving
    // it brings the pause menu back, and that is what shows the tip.
    mbPauseShowsTip = movie != nullptr && movie->Handle != 0 && pTaskManager != nullptr &&
                      pTaskManager->nPendingState == nTS_MOVIEPLAYER;
    // Nothing to play: the tip follows at once.
    if (movie == nullptr || movie->Handle == 0)
        GiveWay();
}

// The null test on pObject matters because OwnMovie can return null too, and two nulls would count
// as a match.
void cPKTutorialMovie::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
{
    // The movie plays to its end: START belongs to the pause frame below.
    static const unsigned FINISHED = FEHashUpper("Movie Finished");
    if (Message != FINISHED)
        return;
    // The manager hands every screen every message: only this package's
    // own movie's end counts.
    const bool ownMovie = pObject != nullptr && pObject == OwnMovie();
    if (ownMovie || screens::FromOwnPackage(*this, pPackage))
        GiveWay();
}

void cPKTutorialMovie::GiveWay()
{
    // A second end message must not pop or push again. The flag is set only once engine and
    // package are found, so an attempt that fails here leaves a later message free to try.
    if (mbGaveWay)
        return;
    FEngine* engine = Engine();
    FEPackage* own = screens::OwnPackage(*this);
    if (engine == nullptr || own == nullptr)
        return;
    mbGaveWay = true;
    FEPackage* parent = own->pParentPackage;
    engine->QueuePackagePop(own);
    // When the movie held the movie-player state the pause menu brings up the tip, and a push here
    // would show it twice.
    if (!mbPauseShowsTip)
        engine->QueuePackagePush(kTips, parent, 0xFFFFFFFFu);
}
