// The front-end owner, which drives the flow of the whole program. Game,
// render, sound and database code read where the program stands from it.
#pragma once

#include <cstdint>

class FEngine;
class tTask;
class cPKManager;

// The flow state a screen asks for to end the program.
inline constexpr int eFE_SHUTDOWN = 30;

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

// Where the front end's state machine stands.
enum eFE_STATE : int {
    eFES_BOOT = 0,          // the boot screens start the initial data load
    eFES_INITIAL_LOAD = 1,  // the boot screens wait for it
    eFES_FRONT_END = 2,     // the menus
    eFES_IN_GAME = 3,       // a match (or a hockey-school lesson) is set up
};

class cFEManager {
public:
    // A bare record of where the program stands: the boot state, no task.
    cFEManager() = default;
    cFEManager(const cFEManager&) = delete;
    cFEManager& operator=(const cFEManager&) = delete;

    // The resident front-end owner of the running program: stores itself in
    // pFEManager and creates the task "FE StateMachine" that drives the boot,
    // the menus and the matches.
    static cFEManager* Create();

    bool IsDemoMode() const { return (mContext & eFE_DEMO_MODE) != 0; }

    // The body of the task "FE StateMachine".
    static void StateMachine(tTask* task, float time, float dt);
    void Update(float dt);

    // Sets a match up (gameINIT) and moves the scheduler in game; leaving
    // tears it down (gameDESTROY) and returns to the menus.
    void EnterGame();
    void LeaveGame();

    // The arena of the coming match: the home team's own, or one set by the
    // menus.
    void SetArenaIndex();
    void SetArenaIndex(unsigned arena) { mArenaIndex = arena; }

    // A flow state a screen asked for; the flow acts on it.
    void SetState(int state) { mRequestedFlowState = state; }

    eFE_CONTEXT mContext = eFE_FRONT_END;
    eFE_AREAS mFEArea = eFE_NO_AREA;
    eFE_GAME_CONTEXT mGameContext = eFE_NO_GAME;
    eFE_STATE mState = eFES_BOOT;
    unsigned mArenaIndex = 0;
    // The equipment screen is showing its player model.
    bool mInEquipmentScreen = false;
    tTask* mpStateMachineTask = nullptr;
    int mRequestedFlowState = -1;
    // The screen engine and the package manager, null until made.
    FEngine* mFEng = nullptr;
    cPKManager* mpPKMan = nullptr;
};

// Null until the front end exists.
extern cFEManager* pFEManager;

// The pick-up-and-play kind (0, 1 or 2) the main menu chose.
extern uint32_t gDebugPickupAndPlayMode;

// Names a front-end state for the logs and the end-of-run summary.
const char* FEStateName(eFE_STATE state);
