#include "Global/src/arenascript/TriggerManager.h"

#include <cstdint>
#include <cstring>

#include "bWare/inc/bMemory.h"

TriggerManager gTriggerManager;

void TriggerManager::LoadData(int* block)
{
    ReleaseAll();
    if (block == nullptr || block[1] != RECORD_SIZE || block[0] <= 0)
        return;
    const int64_t bytes = static_cast<int64_t>(block[0]) * RECORD_SIZE;
    if (bytes > INT32_MAX)
        return;
    m_pRecords = static_cast<uint8_t*>(bMalloc(static_cast<int>(bytes), 0));
    std::memcpy(m_pRecords, block + 2, static_cast<size_t>(bytes));
    m_nNumTriggers = block[0];
}

void TriggerManager::ReleaseAll()
{
    if (m_pRecords != nullptr)
        bFree(m_pRecords);
    m_pRecords = nullptr;
    m_nNumTriggers = 0;
}

Trigger* TriggerManager::GetTrigger(const char*) { return nullptr; }
