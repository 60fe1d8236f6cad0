#include "Global/src/fe/FEManager.h"

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/main/main.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/platmain/PlatMain.h"

cFEManager* pFEManager = nullptr;
uint32_t gDebugPickupAndPlayMode = 0;

void cFEManager::SetArenaIndex()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    if (game && game->mTeams)
        mArenaIndex = game->mTeams[eHOME].stadiumIndex;
}

cFEManager* cFEManager::Create()
{
    cFEManager* manager = bNEW(cFEManager)();
    pFEManager = manager;
    // The boot screens run before the first menu; the context says so until
    // the initial data is in.
    manager->mContext = eFE_BOOTING_MODE;
    manager->mState = eFES_BOOT;
    manager->mpStateMachineTask = pTaskManager->CreateTask(StateMachine, "FE StateMachine", 45, -1);
    return manager;
}

void cFEManager::StateMachine(tTask*, float, float dt)
{
    if (pFEManager != nullptr)
        pFEManager->Update(dt);
}

void cFEManager::Update(float)
{
    switch (mState) {
    case eFES_BOOT:
        PlatStartInitialLoad();
        mState = eFES_INITIAL_LOAD;
        break;
    case eFES_INITIAL_LOAD:
        // Polled once a frame, as the boot screens do while they show.
        if (PlatInitialDataLoaded() != 0)
            break;
        PlatFinishInitialLoad();
        GlobalInitialLoad();
        mContext = eFE_FRONT_END;
        mState = eFES_FRONT_END;
        break;
    case eFES_FRONT_END:
    case eFES_IN_GAME:
        break;
    }
}

void cFEManager::EnterGame()
{
    if (mState != eFES_FRONT_END)
        return;
    // The load screen's sound: the arena's crowd region comes in and one of
    // the loading samples plays while the match is set up.
    if (pSound != nullptr)
        pSound->BeginLoadScreen();
    gameINIT();
    // The arena's sound regions load behind the match's first frames.
    if (pEventManager != nullptr)
        pEventManager->MakeEvent(ET_ARENA_LOADCOMMON);
    mContext = eFE_IN_GAME;
    mState = eFES_IN_GAME;
    pTaskManager->NewState(nTS_INGAME, 65535, 0);
}

void cFEManager::LeaveGame()
{
    if (mState != eFES_IN_GAME)
        return;
    gameDESTROY();
    // The front end's own sounds were let go for the match.
    if (pEventManager != nullptr)
        pEventManager->MakeEvent(ET_LOAD_FE_SOUND);
    mContext = eFE_FRONT_END;
    mState = eFES_FRONT_END;
    pTaskManager->NewState(nTS_FRONTEND, 65535, 0);
}

const char* FEStateName(eFE_STATE state)
{
    switch (state) {
    case eFES_BOOT: return "boot";
    case eFES_INITIAL_LOAD: return "initial load";
    case eFES_FRONT_END: return "menus";
    case eFES_IN_GAME: return "match";
    }
    return "unknown";
}
