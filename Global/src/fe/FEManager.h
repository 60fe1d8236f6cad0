// The front-end owner, which drives the flow of the whole program. Game,
// render, sound and database code read where the program stands from it.
#pragma once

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

class cFEManager {
public:
    eFE_CONTEXT mContext = eFE_FRONT_END;
    eFE_AREAS mFEArea = eFE_NO_AREA;

    bool IsDemoMode() const { return (mContext & eFE_DEMO_MODE) != 0; }
};

// Null until the front end exists.
extern cFEManager* pFEManager;
