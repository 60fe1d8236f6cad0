/*
 * Allocates fixed-size slots from blocks that hold a pool record followed by its slots, with free
 * slots chained through their own memory. The manager rounds the slot size, builds the first block
 * and lists the pool; after that, slots are taken from and returned to the front of the chain.
 * When the chain runs dry, a further block can be linked behind the first, whose record keeps the
 * free chain and the counts. Callers therefore keep using the first block's pointer, also for
 * deletion.
 */
#include "bWare/inc/bSlotPool.h"

#include "bWare/inc/bMemory.h"

#include <cstring>
#include <new>

SlotPoolManager TheSlotPoolManager;

namespace {

// One block of a pool: the record and its slots, with every slot free.
SlotPool* NewSlotPoolBlock(int slotSize, int numSlots, const char* debugName, int memoryFlags)
{
    // Computed in 64 bits so a large product cannot wrap before the size check; it is narrowed
    // only after passing.
    long long bytes = SlotPool::HeaderSize() + static_cast<long long>(slotSize) * numSlots;
    if (bytes > MemoryPool::MAX_BLOCK)
        return nullptr;
    void* block = bMalloc(static_cast<int>(bytes), debugName, 0, memoryFlags);
    if (!block)
        return nullptr;

    SlotPool* pool = new (block) SlotPool;
    pool->NextSlotPool = nullptr;
    pool->DebugName = debugName;
    pool->FreeSlots = nullptr;
    pool->Flags = SLOTPOOL_FLAG_OVERFLOW_IF_FULL | SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY | SLOTPOOL_FLAG_WARN_IF_OVERFLOW |
                  SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE;
    pool->NumAllocatedSlots = 0;
    pool->MostNumAllocatedSlots = 0;
    pool->MemoryPool = memoryFlags;
    pool->NumSlots = numSlots;
    pool->SlotSize = slotSize;
    pool->TotalNumSlots = numSlots;
    // Needs the slot count, slot size and null next link set above, because it walks them to build
    // the free chain.
    pool->FlushSlotPool();
    return pool;
}

} // namespace

int SlotPool::HeaderSize()
{
    // Slots start on a 16-byte boundary, so slots whose size is a multiple of
    // 16 keep the alignment of the 32-byte aligned block.
    return (static_cast<int>(sizeof(SlotPool)) + 15) / 16 * 16;
}

void* SlotPool::Malloc()
{
    if (!FreeSlots && (Flags & SLOTPOOL_FLAG_OVERFLOW_IF_FULL)) {
        // Growth is sized by this first block, so every step adds the same.
        int growth = NumSlots / 4 + 1;
        // A first block of 100 slots grows by 26, and one of 0 slots by 1, so growth always adds a
        // slot.
        SlotPool* extra = NewSlotPoolBlock(SlotSize, growth, DebugName, MemoryPool);
        if (extra) {
            extra->Flags = Flags;
            extra->NextSlotPool = NextSlotPool;
            NextSlotPool = extra;
            FreeSlots = extra->FreeSlots;
            extra->FreeSlots = nullptr;
            TotalNumSlots += growth;
        }
    }
    if (!FreeSlots)
        return nullptr;

    SlotPoolEntry* slot = FreeSlots;
    FreeSlots = slot->Next;
    // Clearing must follow the read of Next, since the link is stored inside the slot.
    if (Flags & SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY)
        std::memset(static_cast<void*>(slot), 0, static_cast<std::size_t>(SlotSize));

    ++NumAllocatedSlots;
    if (NumAllocatedSlots > MostNumAllocatedSlots)
        MostNumAllocatedSlots = NumAllocatedSlots;
    return slot;
}

void SlotPool::Free(void* slot)
{
    if (!slot)
        return;
    // The link overwrites slot contents, so the caller's data is gone after this; the old head is
    // read before FreeSlots changes.
    FreeSlots = new (slot) SlotPoolEntry{FreeSlots};
    --NumAllocatedSlots;
}

void SlotPool::FlushSlotPool()
{
    for (SlotPool* block = this; block; block = block->NextSlotPool) {
        SlotPoolEntry* next = nullptr;
        char* slots = block->Slots();
        // Runs from last to first so that slots are handed out in rising address order: with three
        // slots, slot 0 goes first.
        for (int i = block->NumSlots - 1; i >= 0; --i)
            next = new (slots + static_cast<long>(i) * block->SlotSize) SlotPoolEntry{next};
        block->FreeSlots = next;
    }
    NumAllocatedSlots = 0;
}

SlotPoolManager::SlotPoolManager() : Initialized(1) {}

SlotPoolManager::~SlotPoolManager()
{
    // The pools live in pool 0's memory and are not objects of the heap;
    // they are only forgotten. Pools deleted later skip the list.
    while (!SlotPoolList.IsEmpty())
        SlotPoolList.RemoveHead();
    Initialized = 0;
}

SlotPool* SlotPoolManager::NewSlotPool(int slotSize, int numSlots, const char* debugName, int memoryFlags)
{
    if (slotSize < 0 || numSlots < 0 || slotSize > MemoryPool::MAX_BLOCK)
        return nullptr;
    slotSize = (slotSize + SlotPool::SLOT_GRAIN - 1) / SlotPool::SLOT_GRAIN * SlotPool::SLOT_GRAIN;
    // A requested size of 0 passes the checks and still gets one grain.
    if (slotSize < SlotPool::SLOT_GRAIN)
        slotSize = SlotPool::SLOT_GRAIN;

    SlotPool* pool = NewSlotPoolBlock(slotSize, numSlots, debugName, memoryFlags);
    if (!pool)
        return nullptr;
    if (Initialized == 1)
        SlotPoolList.AddTail(pool);
    return pool;
}

SlotPool* bNewSlotPool(int slotSize, int numSlots, const char* debugName, int memoryFlags)
{
    return TheSlotPoolManager.NewSlotPool(slotSize, numSlots, debugName, memoryFlags);
}

void bDeleteSlotPool(SlotPool* pool)
{
    if (!pool)
        return;
    if (TheSlotPoolManager.Initialized == 1 && pool->IsLinked())
        pool->Remove();
    for (SlotPool* block = pool; block;) {
        // Read first, because the link lies in the block about to be freed.
        SlotPool* next = block->NextSlotPool;
        block->~SlotPool();
        bFree(block);
        block = next;
    }
}

void* bOMalloc(SlotPool* pool) { return pool->Malloc(); }

void bFree(SlotPool* pool, void* slot) { pool->Free(slot); }
