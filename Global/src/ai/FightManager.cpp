#include "Global/src/ai/FightManager.h"

#include "Global/src/eventman/EventManager.h"
#include "bWare/inc/bMemory.h"

tFightManager* pFightManager = nullptr;

namespace {
// Room for the two fighters' state.
constexpr int kFightRecordSize = 64;
}

tFightManager::tFightManager()
{
    pFightManager = this;
    m_pFightRecord = bMalloc(kFightRecordSize, 0);
    bMemSet(m_pFightRecord, 0, kFightRecordSize);
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, this, 0, ED_AI, 1);
}

tFightManager::~tFightManager()
{
    if (pEventManager != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    bFree(m_pFightRecord);
    if (pFightManager == this)
        pFightManager = nullptr;
}

int tFightManager::EventHandler(void*, tEvent*)
{
    return 0;
}

// The fight itself is not staged yet: a fight stops play and nothing more.
void tFightManager::MonitorFight(float) {}
