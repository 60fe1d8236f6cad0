#include "Global/src/fe/overlays/PKPauseMenuNew.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "psx2/src/demo/PSX2DemoParameters.h"

int g_iPausedPadIndex = -1;

cPKPauseMenuNew::cPKPauseMenuNew(const char* name)
    : cPackage(name, 0xFFFFFFFFu), mpvPauseEventHandler(nullptr), mEventOwner(nullptr)
{
    if (pEventManager) {
        mEventOwner = pEventManager;
        mpvPauseEventHandler = pEventManager->AddEventHandler(PauseEventHandler, this, 3, ED_ALL, 0);
    }
}

cPKPauseMenuNew::~cPKPauseMenuNew()
{
    if (mpvPauseEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mpvPauseEventHandler);
}

int cPKPauseMenuNew::PauseEventHandler(void*, tEvent* event)
{
    if (!event)
        return 0;
    switch (event->m_type) {
    case ET_GAMEOVER:
        // A demo disc's launcher hears that the match was played out.
        DemoParams.mEndReason = DEMO_GAMEPLAY_DONE;
        if (pFEManager)
            pFEManager->SetState(eFE_EXIT_GAME);
        break;
    case ET_EXIT_DEMO:
        if (pFEManager)
            pFEManager->SetState(eFE_EXIT_GAME);
        break;
    default:
        break;
    }
    return 0;
}
