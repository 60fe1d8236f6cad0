// Slot pools: fixed-size objects handed out in constant time from one block,
// growing by chained blocks when they run dry. The record and its slots share
// one bMalloc block.
#pragma once

#include "bWare/inc/bList.h"

struct SlotPoolEntry {
    SlotPoolEntry* Next;
};

enum SlotPoolFlags {
    SLOTPOOL_FLAG_OVERFLOW_IF_FULL = 1,
    SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY = 2,
    SLOTPOOL_FLAG_WARN_IF_OVERFLOW = 4,
    SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE = 8,
};

class SlotPool : public bNode {
public:
    SlotPool* NextSlotPool;
    const char* DebugName;
    SlotPoolEntry* FreeSlots;
    int Flags;
    int NumAllocatedSlots;
    int MostNumAllocatedSlots;
    int MemoryPool;
    int NumSlots;
    int SlotSize;
    int TotalNumSlots;

    // Slot sizes are rounded to this grain, which keeps every free slot's
    // link word aligned.
    static constexpr int SLOT_GRAIN = static_cast<int>(sizeof(void*));

    // One slot, zeroed unless the flags say otherwise; grows the pool when
    // it may. Null when the pool is empty and may not grow.
    void* Malloc();
    // The slot goes to the front of the free list; null is ignored.
    void Free(void* slot);
    // Every slot of every block is free again, each block's list in slot
    // order; nothing is in use afterwards.
    void FlushSlotPool();

    char* Slots() { return reinterpret_cast<char*>(this) + HeaderSize(); }
    static int HeaderSize();
};

class SlotPoolManager {
public:
    int Initialized;
    bTList<SlotPool> SlotPoolList;

    SlotPoolManager();
    // Forgets the pools without freeing them: at exit pool 0 may be gone.
    ~SlotPoolManager();
    SlotPool* NewSlotPool(int slotSize, int numSlots, const char* debugName, int memoryFlags);
};

extern SlotPoolManager TheSlotPoolManager;

SlotPool* bNewSlotPool(int slotSize, int numSlots, const char* debugName, int memoryFlags);
void bDeleteSlotPool(SlotPool* pool);
void* bOMalloc(SlotPool* pool);
void bFree(SlotPool* pool, void* slot);
