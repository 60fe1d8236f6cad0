// The front-end owner, which drives the flow of the whole program from boot
// to shutdown. Game, render, sound and database code read where the program
// stands from it.
#pragma once

#include <cstdint>

#include "Global/src/taskman/TaskMan.h"

class FEngine;
class cFEng;
class cFEInputs;
class cPKManager;
class cOLManager;
class cDBGame;
class tTask;
class tEvent;
class tEventHandlerNode;

// Where the program is; a set of bits.
enum eFE_CONTEXT : int {
    eFE_FRONT_END = 1,
    eFE_LIMBO = 2,
    eFE_IN_GAME = 4,
    eFE_DEMO_MODE = 8,
    eFE_BOOTING_MODE = 16,
};

// The game-mode area chosen in the menus.
enum eFE_AREAS : int {
    eFE_ARCADE = 0,
    eFE_FRANCHISE = 1,
    eFE_SEASON = 2,
    eFE_PLAYOFF = 3,
    eFE_TOURNEY = 4,
    eFE_PICKUP_AND_PLAY = 5,
    eFE_MINI_GAMES = 6,
    eFE_OPTIONS = 7,
    eFE_TUTORIAL = 8,
    eFE_ONLINE_EXHIBITION = 9,
    eFE_ONLINE_TOURNAMENT = 10,
    eFE_NO_AREA = 11,
    eFE_TOTAL_MODE = 11,
};

// The phase of the match the front end is in.
enum eFE_GAME_CONTEXT : int {
    eFE_IN_CODES = 0,
    eFE_PRE_GAME = 1,
    eFE_IN_PERIOD = 2,
    eFE_INTERMISSION = 3,
    eFE_POST_GAME = 4,
    eFE_USERPAUSE = 5,
    eFE_JOIN_GAME = 6,
    eFE_FIGHTING = 7,
    eFE_NO_GAME = 8,
};

// Where the flow stands. The screens' data and other code compare against
// these values, so they never move.
enum eFE_STATE : int {
    eFE_RESTART = 0,
    eFE_BOOTING = 1,
    eFE_EXIT_BOOTING = 2,
    eFE_START_DEMO = 3,
    eFE_RELOAD_FESOUND_AFTER_DEMO = 4,
    eFE_DEMO_RUNNING = 5,
    eFE_INIT_FRONT = 6,
    eFE_EXIT_FRONT = 7,
    eFE_INIT_LOADING = 8,
    eFE_EXIT_LOADING = 9,
    eFE_INIT_GAME = 10,
    eFE_EXIT_GAME = 11,
    eFE_INIT_TUTORIAL = 12,
    eFE_EXIT_TUTORIAL = 13,
    eFE_INIT_POSTGAME = 14,
    eFE_EXIT_POSTGAME = 15,
    eFE_INIT_INFINITE_LOOP = 16,
    eFE_EXIT_INFINITE_LOOP = 17,
    eFE_RUNNING = 18,
    eFE_IDLE = 19,
    eFE_LOAD_FRONT = 20,
    eFE_WAIT_LOAD_FRONT = 21,
    eFE_WAIT_GAME_1 = 22,
    eFE_WAIT_GAME_2 = 23,
    eFE_WAIT_GAME_3 = 24,
    eFE_WAIT_GAME_4 = 25,
    eFE_WAIT_INFINITE_LOOP_1 = 26,
    eFE_WAIT_INFINITE_LOOP_2 = 27,
    eFE_WAIT_TUTORIAL_1 = 28,
    eFE_WAIT_TUTORIAL_2 = 29,
    eFE_SHUTDOWN = 30,
};
inline constexpr int eFE_NUM_STATES = 31;

class cFEManager {
public:
    // A record of where the program stands with every field at its starting
    // value and nothing created: what code that only reads the front end's
    // context (and its tests) needs.
    cFEManager() = default;
    cFEManager(const cFEManager&) = delete;
    cFEManager& operator=(const cFEManager&) = delete;

    // The resident front end of the running program: the engine and its
    // game interface, input, the package manager, texts, resources, the
    // overlay manager, the event handler and the task "FE StateMachine".
    // Stores itself in pFEManager.
    static cFEManager* Create();

    // The task body: one step of the flow a frame.
    static void StateMachine(tTask* task, float time, float deltaTime);
    void RunState(float deltaTime);
    static int GameContextEventHandler(tEvent* event);

    void LoadFrontEnd();
    void ExitGame();
    void SetState(eFE_STATE state);
    void SetContext(eFE_CONTEXT context);
    int IsDemoMode() const { return mContext & eFE_DEMO_MODE; }
    void SetArenaIndex(unsigned arena);
    void SetArenaIndex();

    cFEng* mFEngInterface = nullptr;
    FEngine* mFEng = nullptr;
    cFEInputs* mpInputs = nullptr;
    cPKManager* mpPKMan = nullptr;
    eFE_STATE mState = eFE_BOOTING;
    eFE_CONTEXT mContext = eFE_FRONT_END;
    eFE_GAME_CONTEXT mGameContext = eFE_NO_GAME;
    eFE_AREAS mFEArea = eFE_NO_AREA;
    uint8_t mInstantAction = 0;
    // The match was linked by hand on the link screen: once it is over the
    // front end comes back to that screen, online play still running,
    // instead of the main menu.
    uint8_t mbBackToLinkScreen = 0;
    uint8_t mDelay = 0;
    float mElapsedSeconds = -1.0f;
    tEventHandlerNode* mGameContextEventHandler = nullptr;
    tTask* mStateMachineTask = nullptr;
    uint8_t mPadRemovalProcessing[8] = {};
    char mPortString[20] = {};
    eTASK_STATES mPreviousTaskState = nTS_FRONTEND;
    float mPadInitElapsedSeconds = 0.0f;
    unsigned mArenaIndex = 0;
    unsigned mUseFantasyArena = 0;
    unsigned mArenaWeather = 0;
    uint8_t mInEquipmentScreen = 0;
    float mRebootTimeout[8] = {};
    uint8_t bSoftResetPressed[8] = {};
    cOLManager* mpOLManager = nullptr;

    static cDBGame* mDBGame;
    static uint8_t mbFinishedLoading;

    // The match's set-up and tear-down. The flow's tests run the flow
    // without a match behind it and put their own in.
    static void (*mGameInit)();
    static void (*mGameDestroy)();

private:
    void Construct();
};

// Null until the front end exists.
extern cFEManager* pFEManager;

// The front end is in one of the online areas (an online match or its menus).
inline bool FEInOnlineArea()
{
    return pFEManager != nullptr &&
           (pFEManager->mFEArea == eFE_ONLINE_EXHIBITION || pFEManager->mFEArea == eFE_ONLINE_TOURNAMENT);
}

// The pick-up-and-play kind (0, 1 or 2) the main menu chose.
extern uint32_t gDebugPickupAndPlayMode;

// Names a flow state for the logs and the end-of-run summary.
const char* FEStateName(eFE_STATE state);
