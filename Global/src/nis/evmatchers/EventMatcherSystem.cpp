#include "Global/src/nis/evmatchers/EventMatcherSystem.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

cEventMatcherSystem* pEventMatcher = nullptr;

cEventMatcherSystem::cEventMatcherSystem()
{
    pEventMatcher = this;
}

cEventMatcherSystem::~cEventMatcherSystem()
{
    if (m_pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    if (m_pTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(m_pTask);
    if (pEventMatcher == this)
        pEventMatcher = nullptr;
}

void cEventMatcherSystem::Init()
{
    m_nNumMatchers = NUM_MATCHERS;
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, this, 0, ED_EVMATCHER, 1);
    m_pTask = pTaskManager->CreateTask(Update, "Evmatcher", 18, nTS_INGAME);
}

int cEventMatcherSystem::EventHandler(void*, tEvent*)
{
    return 0;
}

void cEventMatcherSystem::Update(tTask*, float, float) {}
