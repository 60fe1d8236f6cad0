/*
 * Records the tie-breaker picked on the menu and then leads the game on from the screen. A pick
 * arrives as a message and is written straight into the match data; a separate "Pick Package"
 * message later chooses, by the front end's current area, between closing the package and queuing
 * the move to a period summary.
 */
#include "Global/src/fe/overlays/PKTieBreaker.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/taskman/TaskMan.h"

cPKTieBreaker::cPKTieBreaker(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    if (FEStricmp(GetName(), "unlockedItems.fng") != 0) {
        SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
        SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    }
}

cPKTieBreaker::~cPKTieBreaker() = default;

void cPKTieBreaker::Close()
{
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* own = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    if (own == nullptr || pFEManager == nullptr || pFEManager->mFEng == nullptr)
        return;
    // Cleared before the pop is queued, so that the package is not kept on the idle list when it
    // goes.
    own->bUseIdleList = 0;
    pFEManager->mFEng->QueuePackagePop(own);
}

void cPKTieBreaker::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    tGameData* data = mDBGame != nullptr ? mDBGame->GetGameData() : nullptr;
    if (data == nullptr && cDBGame::mDBGameInstance != nullptr)
        data = cDBGame::mDBGameInstance->GetGameData();
    if (Message == FEHashUpper("Sudden Death") || Message == FEHashUpper("Shootout")) {
        // A shootout is stored as 1, sudden death as 0.
        if (data != nullptr)
            data->tieBreaker = Message == FEHashUpper("Shootout") ? 1 : 0;
        // The choice is made: moving on the menu makes no more sound.
        SetButtonSound(ePKS_UP, ET_SE_NONE);
        SetButtonSound(ePKS_DOWN, ET_SE_NONE);
        return;
    }
    if (Message != FEHashUpper("Pick Package") || pFEManager == nullptr)
        return;
    switch (pFEManager->mFEArea) {
    case eFE_MINI_GAMES:
        if (pTaskManager != nullptr)
            pTaskManager->NewState(nTS_USERPAUSE, 0xFFFF, 0);
        Close();
        break;
    case eFE_TUTORIAL:
        Close();
        break;
    default: {
        // The user summary needs at least one user on both sides: with 2 home and 0 away users the
        // team summary follows.
        const char* next = UserCount(eHOME) != 0 && UserCount(eAWAY) != 0 ? "Go To User Period Summary"
                                                                             : "Go To Team Period Summary";
        if (pFEManager->mFEng != nullptr)
            pFEManager->mFEng->QueueMessage(FEHashUpper(next), nullptr, nullptr, nullptr, 0);
        break;
    }
    }
}
