#include "Global/src/ai/Game.h"

tPlaySubState tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
tGameClock* tGame::pGameClock = nullptr;

tGame* pTheGame = nullptr;
