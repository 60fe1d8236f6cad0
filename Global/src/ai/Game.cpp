#include "Global/src/ai/Game.h"

tPlaySubState tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
tGameClock* tGame::pGameClock = nullptr;

tGame* pTheGame = nullptr;

#include <new>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMemory.h"

tGame::tGame()
{
    tPhysicsEngine::Initialize();
    tCollisionEngine::Initialize();
    tCollisionEngine::gRinkType = RinkType_Default;
    InitStaticPhysicsObjects();
}

tGame::~tGame()
{
    CleanupStaticPhysicsObjects();
    tCollisionEngine::Shutdown();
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
