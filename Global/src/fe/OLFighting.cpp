#include "Global/src/fe/OLFighting.h"

#include "Global/src/eventman/EventManager.h"

cOLFighting::cOLFighting()
{
    // Registered for good, like the heads-up display: it takes its listener
    // off the bus itself when it goes.
    if (pEventManager != nullptr) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 1);
    }
    gFighting = this;
    mFightingState = FIGHT_OVER;
}

cOLFighting::~cOLFighting()
{
    if (mEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
    if (gFighting == this)
        gFighting = nullptr;
}

void cOLFighting::FightOver()
{
    mFightingState = FIGHT_OVER;
}

int cOLFighting::EventHandler(void* object, tEvent* event)
{
    if (object == nullptr || event == nullptr || object != gFighting)
        return 0;
    switch (event->m_type) {
    case ET_FIGHT_COUNTDOWN:
        mFightingState = FIGHT_COUNTDOWN;
        // Nothing is shown to count down: the fight starts at once.
        MakeClearedEvent(ET_FIGHT_COUNTDOWN_FINISHED);
        mFightingState = FIGHT_INPROGRESS;
        break;
    case ET_FIGHT_WINNER:
        FightOver();
        break;
    default:
        break;
    }
    return 0;
}
