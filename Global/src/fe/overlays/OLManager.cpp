#include "Global/src/fe/overlays/OLManager.h"

#include "Global/src/FEng/FEngine.h"
#include "Global/src/eventman/EventManager.h"

const char* olPOWERPLAY = "powerplay_overlay.fng";
const char* olSCOREBOARD = "scoreboard_overlay.fng";
const char* olSTORY = "story_overlays.fng";

cOLManager* cOLManager::s_pInstance = nullptr;

cOLManager::cOLManager(FEngine* engine) : m_pFEng(engine)
{
    // A program starts its front end once; a second one (a test starting the
    // program again) takes the first one's place on the bus rather than
    // pushing every card twice.
    if (s_pInstance != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(s_pInstance->m_hOverlayEventHandler);
    s_pInstance = this;
    // Permanent: the manager outlives every state change of the program.
    if (pEventManager != nullptr)
        m_hOverlayEventHandler = pEventManager->AddEventHandler(OverlayEventHandler, 3, ED_ALL, 1);
}

int cOLManager::OverlayEventHandler(tEvent* event)
{
    cOLManager* self = s_pInstance;
    if (self == nullptr || event == nullptr)
        return 0;
    self->m_pCurrentEvent = event;
    const char* push = nullptr;
    switch (event->m_type) {
    case ET_SHOW_POWERPLAY_OVERLAY:
        push = olPOWERPLAY;
        break;
    case ET_SHOW_SCORE_OVERLAY:
        push = olSCOREBOARD;
        break;
    case ET_GAME_STORY:
        push = olSTORY;
        break;
    default:
        break;
    }
    if (push != nullptr && self->m_pFEng != nullptr)
        self->m_pFEng->QueuePackagePush(push, nullptr, 0);
    self->m_pCurrentEvent = nullptr;
    return 0;
}
