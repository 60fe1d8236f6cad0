// The hockey-school game: a match object that runs one of seventeen lessons
// at a time on an almost empty rink, sets each one up from its row of a
// table, and judges what the player does: the lesson's move passes it,
// anything else fails it, a wrong button only gets a word from the coach,
// and fifteen seconds without the move fail it too.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Global/src/ai/Game.h"

class tArrow;
class tClock;
class tEvent;
class tGlobalPad;
class tPlayer;
class tTask;

// The lessons.
enum eTutorial {
    eTUTORIAL_NONE = -1,
    eTUTORIAL_SKATING = 0,
    eTUTORIAL_PASSING = 1,
    eTUTORIAL_WRISTSHOT = 2,
    eTUTORIAL_SLAPSHOT = 3,
    eTUTORIAL_DEKE = 4,
    eTUTORIAL_GUARDPUCK = 5,
    eTUTORIAL_SELECT_PLAYER = 6,
    eTUTORIAL_BODYCHECK = 7,
    eTUTORIAL_STICKCHECK = 8,
    eTUTORIAL_ONETIMER = 9,
    eTUTORIAL_FAKESHOT = 10,
    eTUTORIAL_FAKESHOTPASS = 11,
    eTUTORIAL_DUMPPUCKALONGBOARDS = 12,
    eTUTORIAL_BLOCKPASS = 13,
    eTUTORIAL_BLOCKSHOT = 14,
    eTUTORIAL_SMALLDUMPPUCK = 15,
    eTUTORIAL_BIGDUMPPUCK = 16,
    eTUTORIAL_NUM_TUTORIALS = 17,
};

// Where one player of a lesson starts.
struct tTutorialPlayerData {
    float xInitial;          // metres across the rink
    float yInitial;          // metres along it
    uint16_t orientation;    // 65536 to a turn
    uint32_t uFlags;         // TPD_PRESENT, TPD_WITH_PUCK
};

constexpr uint32_t TPD_PRESENT = 1;
constexpr uint32_t TPD_WITH_PUCK = 2;

// One lesson's set-up.
struct tTutorialData {
    int32_t eTutorialType;  // equal to the row
    int32_t eHomePlay;      // playbook play numbers
    int32_t eAwayPlay;
    uint8_t bPuckActive;    // the puck is seen
    int32_t eCamera;        // camera state of the game-play camera
    int32_t nCamaeraZoom;
    uint8_t bCameraFollowUser;
    tTutorialPlayerData tpdHome[6];  // slot 5 is the goalie
    tTutorialPlayerData tpdAway[6];
};

extern const tTutorialData TutorialInitializationList[eTUTORIAL_NUM_TUTORIALS];

// The lesson last picked in the lesson menu; eTUTORIAL_NONE once a lesson
// has been passed, so that the menu goes on to the first one still to do.
extern int gLastUnfinishedLessonPicked;

// The lesson clock, and how long a failed or passed lesson stands before
// the next step.
constexpr float TUTORIAL_LESSON_TIME = 15.0f;
constexpr float TUTORIAL_FAIL_TIME = 1.0f;
constexpr float TUTORIAL_SUCCESS_TIME = 1.5f;
// The arrow over the next pass receiver, and its bounce.
constexpr float gInitialArrowHeight = 2.8f;
constexpr float gBounceHeight = 2.0f;
constexpr float gBounceVelocity = 2.0f;

class tTutorial : public tGame {
public:
    tTutorial();
    ~tTutorial() override;

    int GetGameType() const override { return GT_TUTORIAL; }
    void DrawTask() override;
    void DrawPuck() override;
    void DrawNets() override;
    int GameEventHandler(tEvent* event) override;
    void MainLoopTask(tTask* task, float realTime, float elapsed) override;

    // The lesson menu's questions.
    static bool TutorialComplete(unsigned lesson);
    // The lowest lesson not completed; -1 (as unsigned) when all are.
    static unsigned GetFirstUncompleteTutorial();
    static bool AllTutorialsComplete();
    // The lesson is the only one not yet completed.
    static bool IsFinalLesson(int lesson);
    // Forgets every completed lesson: the flags otherwise live for the
    // whole run of the program.
    static void ClearCompleted();

    // The steps of the school, public for the screens and the tests.
    void MonitorGameFlow();
    void Setup();
    void InitTutorial();
    void SetInitialPositions();
    void PSS_GamePlay();
    void TutorialFailed();
    void TutorialSucceeded();
    // The lesson the menu asked for; one outside the seventeen is ignored.
    void SelectLesson(int lesson);
    // The lesson index after `lesson`: after the last comes the first.
    static int NextLesson(int lesson);
    // The lesson just passed, once the index has moved past it.
    static int LessonJustPassed(int current);

    tClock* m_pTutorialClock = nullptr;
    int eTutorialType = 0;  // the current lesson
    uint8_t bFinalTutorial = 0;
    int m_nSelectPlayerCount = 0;
    int m_nNumPassesCompleted = 0;
    tArrow* m_pArrow = nullptr;
    tPlayer* m_pPassReceiver = nullptr;
    int m_CheckPointsPassed = 0;
    int m_PreviousZone = 0;
    int m_nFakeShotPassCompleted = 0;
    // How often a wrong button was scolded: the voice may be silent.
    int m_nWrongButtonScolds = 0;

    static uint8_t mTutorialCompleted[eTUTORIAL_NUM_TUTORIALS];
    static const char* const sTutorialMovieNames[eTUTORIAL_NUM_TUTORIALS];

private:
    // The user's player: home slot 0.
    tPlayer* User() const;
    void InitPassingTutorial();
    void SetPlayersToWaiting();
    // The lessons against a second skater stop everybody as they are passed.
    void SucceedWithPlayersWaiting();
    void ScoldWrongButtons(std::initializer_list<int> accepted);
    void LessonEvent(const tEvent& event);
    void StopEveryone();
    void TakePlays(const tTutorialData& row);

    uint8_t m_nSavedIndicator = 0;
    bool m_bIndicatorSaved = false;
    bool m_bMissingPlayReported = false;
};
