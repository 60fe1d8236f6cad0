// The hockey school's screens: the lesson menu with its check marks and the
// way out, the instructions of the lesson about to be played, the tip of
// the lesson just passed, and the lesson movie that comes before the tip.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"
#include "Global/src/tutorial/Tutorial.h"

class cFEInputs;
class FEMovie;
class FEObject;
class FEString;

class cPKHockeySchool : public cPackage {
public:
    explicit cPKHockeySchool(const char* name);
    ~cPKHockeySchool() override = default;
    void Service(float) override {}
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // The school's lessons are played in the pause's task state.
    void Activate() override;

    // The lesson the cursor starts on: the first lesson when all are done,
    // else the lesson left unfinished (once), else the first still to do.
    static int ChooseLesson();

    cFEInputs* mpInputs = nullptr;
    FEObject* mCheckMarks[eTUTORIAL_NUM_TUTORIALS] = {};
};

class cPKTutorial : public cPackage {
public:
    explicit cPKTutorial(const char* name);
    ~cPKTutorial() override = default;
    void Service(float) override {}
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // Other screens read the scratch flag while the instructions are up.
    void Activate() override;
    void Deactivate() override;

    FEString* mTitleString = nullptr;
    FEObject* mMessageString[eTUTORIAL_NUM_TUTORIALS] = {};
    uint8_t mChoosingLesson = 0;
    uint8_t mReturnToMainMenu = 0;
    uint32_t Flags = 0;
    uint32_t ControlMask = 0xFFFFFFFFu;
    uint8_t bPregame = 1;
    int32_t Controller = 0;
};

class cPKTutorialTips : public cPackage {
public:
    // Opening and closing the tips bracket the coach's tip.
    explicit cPKTutorialTips(const char* name);
    ~cPKTutorialTips() override;
    void Service(float) override {}
    void NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) override {}
    // The tip group shown for the lesson index current when the tips open.
    static int TipNumber(int currentLesson);
};

// The lesson movie between a passed lesson and its tip. Once the movie has
// finished (or when there is none to play) it gives way to the
// tip, shown once: by the pause menu when the movie held the movie-player
// state, else by this screen.
class cPKTutorialMovie : public cPackage {
public:
    explicit cPKTutorialMovie(const char* name);
    void Service(float) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

private:
    void GiveWay();
    FEMovie* OwnMovie() const;
    bool mbGaveWay = false;
    bool mbLooked = false;
    bool mbPauseShowsTip = false;
};

// The lesson titles; the lesson menu's buttons by lesson, the way out last;
// the message each lesson button sends when chosen; the instruction object
// of each lesson. The packages are made from the same names.
extern const char* const gTutorialTitle[eTUTORIAL_NUM_TUTORIALS];
extern const char* const hockeySchoolButtons[eTUTORIAL_NUM_TUTORIALS + 1];
extern const char* const gTutorialSelectionMessages[eTUTORIAL_NUM_TUTORIALS];
extern const char* const gTutorialInstructionObjects[eTUTORIAL_NUM_TUTORIALS];
