// The match object as the rest of the program sees it from outside: the
// current play sub-state and the period clock. The match's own logic fills
// this class in.
#pragma once

class tGameClock;

// The match's play sub-states. The numbers are compared all over the program
// (cameras, physics, scripts), so they never move.
enum tPlaySubState {
    PSS_SETUP_PLAYER_INTRO = 0,
    PSS_WARP_TO_FACEOFF = 1,
    PSS_DROP_PUCK = 2,
    PSS_DOING_FACEOFF = 3,
    PSS_GAME_PLAY = 4,
    PSS_SHOOTOUT = 5,
    PSS_BLOW_WHISTLE = 6,
    PSS_POST_WHISTLE = 7,
    PSS_GAME_NIS_START = 8,
    PSS_GAME_NIS = 9,
    PSS_NIS = 10,
    PSS_FIGHT = 11,
    PSS_START_COUNTDOWN = 12,
    PSS_START = 13,
    // Hockey-school lessons only.
    PSS_TUTORIAL_START = 14,
    PSS_TUTORIAL_WAIT_CYCLE = 15,
    PSS_TUTORIAL_FAILED = 16,
    PSS_TUTORIAL_COMPLETED = 17,
    PSS_TUTORIAL_RESET = 18,
    PSS_TUTORIAL_END = 19,
};

// The match's general play state; live play is the normal one.
enum tGamePlayState {
    GPS_NORMAL = 0,
};

// Why play stopped; only the reasons the database tests are named.
enum tFaceoffReason {
    FR_SHOOTOUT_GAME_OVER = 7,
    FR_GAME_OVER = 9,
};

class tGame {
public:
    // The match brings the physics, the collision engine and the ice and
    // boards up with it and takes them down when it ends.
    tGame();
    ~tGame();

    // True while the puck is live: normal play, in play or in a shootout.
    static bool PlayOn()
    {
        return eGamePlayState == GPS_NORMAL && (ePlaySubState == PSS_GAME_PLAY || ePlaySubState == PSS_SHOOTOUT);
    }

    inline static tGamePlayState eGamePlayState = GPS_NORMAL;
    // Class-wide: there is never more than one match, and code that has no
    // match object at hand still asks what the play is doing.
    static tPlaySubState ePlaySubState;
    static tGameClock* pGameClock;  // the period clock
};

// The current match; null outside a match.
extern tGame* pTheGame;

// Makes the match object into pTheGame and returns it.
tGame* CreateGame();
// Destroys the match object and clears pTheGame.
void DestroyGame();
