/*
 * Keeps the arena's trigger boxes in one global list, filled from a block of raw records and
 * searched by position or name. LoadData appends, so ReleaseAll must run between arenas or the old
 * triggers stay in front.
 */
#include "Global/src/arenascript/TriggerManager.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

TriggerManager gTriggerManager;

namespace {
bVector3 gTriggerCentre;
}

bVector3* Trigger::GetPosition()
{
    const TriggerStruct& t = triggerData;
    gTriggerCentre = bVector3((t.min.x + t.max.x) / 2.0f, (t.min.y + t.max.y) / 2.0f, (t.min.z + t.max.z) / 2.0f);
    return &gTriggerCentre;
}

void TriggerManager::LoadData(const void* block, int length)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (bytes == nullptr || length < 8)
        return;
    const int32_t count = bLoadS32(bytes);
    if (bLoadS32(bytes + 4) != RECORD_SIZE || count <= 0)
        return;
    // Caps the count by what the block can hold: with 130 bytes, 122 follow the header, so 2
    // records are read even if the count says 5.
    const int64_t fit = (static_cast<int64_t>(length) - 8) / RECORD_SIZE;
    const int64_t n = count < fit ? count : fit;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* record = bytes + 8 + i * RECORD_SIZE;
        if (std::memchr(record + offsetof(TriggerStruct, name), 0, sizeof(TriggerStruct::name)) == nullptr)
            continue;
        auto* trigger = new (bMalloc(sizeof(Trigger), 0)) Trigger();
        std::memcpy(&trigger->triggerData, record, RECORD_SIZE);
        triggerList.AddTail(trigger);
    }
}

int TriggerManager::ReleaseAll()
{
    while (!triggerList.IsEmpty()) {
        // Unlinked before it is destroyed, because the links lie inside the trigger. Destructor
        // and bFree match the placement new in LoadData.
        Trigger* trigger = triggerList.RemoveHead();
        trigger->~Trigger();
        bFree(trigger);
    }
    return triggerList.CountElements();
}

Trigger* TriggerManager::GetTrigger(int index)
{
    int n = 0;
    // A negative index matches nothing, as n counts up from 0, and gives null.
    for (Trigger* t = triggerList.GetFirst(); t != nullptr; t = triggerList.GetNextOf(t))
        if (n++ == index)
            return t;
    return nullptr;
}

Trigger* TriggerManager::GetTrigger(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (Trigger* t = triggerList.GetFirst(); t != nullptr; t = triggerList.GetNextOf(t))
        if (bStrICmp(t->triggerData.name, name) == 0)
            return t;
    return nullptr;
}
