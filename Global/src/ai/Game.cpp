#include "Global/src/ai/Game.h"

tPlaySubState tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
tGameClock* tGame::pGameClock = nullptr;

tGame* pTheGame = nullptr;

#include <new>

#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMemory.h"

tGame::tGame()
{
    tPhysicsEngine::Initialize();
}

tGame::~tGame()
{
    tPhysicsEngine::Shutdown();
}

tGame* CreateGame()
{
    pTheGame = bNEW(tGame)();
    return pTheGame;
}

void DestroyGame()
{
    if (pTheGame == nullptr)
        return;
    pTheGame->~tGame();
    bFree(pTheGame);
    pTheGame = nullptr;
}
