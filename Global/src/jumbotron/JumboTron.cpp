#include "Global/src/jumbotron/JumboTron.h"

#include "Global/src/eventman/EventManager.h"
#include "bWare/inc/bMemory.h"

bool tJumboTron::m_bInitialized = false;
tJumboTron* g_pJumboTron = nullptr;

namespace {

constexpr int JUMBOTRON_HANDLER_PRIORITY = 1000;

}  // namespace

void tJumboTron::Initialize()
{
    if (g_pJumboTron == nullptr)
        bNEW(tJumboTron)();
    m_bInitialized = true;
}

tJumboTron::tJumboTron()
{
    g_pJumboTron = this;
    if (pEventManager != nullptr)
        m_pEventHandler = pEventManager->AddEventHandler(EventHandler, this, JUMBOTRON_HANDLER_PRIORITY,
                                                         ED_JUMBOTRON, 1);
}

tJumboTron::~tJumboTron()
{
    if (m_pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    if (g_pJumboTron == this)
        g_pJumboTron = nullptr;
}

int tJumboTron::EventHandler(void* object, tEvent* event)
{
    tJumboTron* board = static_cast<tJumboTron*>(object);
    switch (event->m_type) {
    case ET_ANIM_JUMBOTRON_BEGIN:
        board->m_bRunDynamicAnim = true;
        break;
    case ET_JUMBOTRON_LOAD_ANIM:
        // A board not found in the arena shows nothing: the request is
        // answered at once, so that a cinematic waiting for it goes on.
        if (!board->m_bGeoInitialized && pEventManager != nullptr)
            pEventManager->MakeEvent(ET_JUMBOTRON_ANIM_LOADED);
        break;
    default:
        break;
    }
    return 0;
}
