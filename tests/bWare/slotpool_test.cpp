// Slot pools: creation, growth, zeroing, reuse, the high-water mark,
// flushing and deletion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

namespace {

constexpr int GRAIN = SlotPool::SLOT_GRAIN;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Deletes the pool at the end of a test, pass or fail.
struct PoolGuard {
    // Set to null by a test that has already deleted its pool; the destructor then passes null on,
    // which bDeleteSlotPool accepts.
    SlotPool* pool;
    ~PoolGuard() { bDeleteSlotPool(pool); }
};

TEST(SlotPools, ANewPoolIsRegisteredAndDescribesItself)
{
    SlotPool* pool = bNewSlotPool(12, 8, "test pool", 0x10);
    // The guard takes the pool before the first ASSERT, because a failed ASSERT returns from the
    // test at once and would otherwise leave the pool registered.
    PoolGuard guard{pool};
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->DebugName, "test pool");
    EXPECT_EQ(pool->NumSlots, 8);
    EXPECT_EQ(pool->TotalNumSlots, 8);
    EXPECT_EQ(pool->Flags, 15);
    EXPECT_EQ(pool->MemoryPool, 0x10);
    EXPECT_EQ(pool->NumAllocatedSlots, 0);
    EXPECT_EQ(pool->MostNumAllocatedSlots, 0);
    EXPECT_EQ(pool->NextSlotPool, nullptr);
    EXPECT_TRUE(MemoryPools[0].Owns(pool));
    EXPECT_EQ(Address(pool) % 32, 0u);
    EXPECT_EQ(TheSlotPoolManager.SlotPoolList.GetTail(), pool);

    bDeleteSlotPool(pool);
    // Without this the guard would delete the same pool a second time at the end of the test.
    guard.pool = nullptr;
    EXPECT_EQ(TheSlotPoolManager.SlotPoolList.TraversebList(pool), 0);
    bDeleteSlotPool(nullptr);
}

TEST(SlotPools, SlotSizesRoundUpToTheGrain)
{
    struct Case { int asked; int stored; };
    // The rows fit a grain of 8: 10 goes up to 16, where a grain of 4 would stop at 12, and 17
    // goes to 24, where a grain of 16 would reach 32. A size of 0 still takes one whole grain.
    const Case cases[] = {
        {0, GRAIN}, {1, GRAIN}, {GRAIN, GRAIN}, {10, 16}, {12, 16}, {16, 16}, {17, 24}, {144, 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        SlotPool* pool = bNewSlotPool(c.asked, 4, "sizes", 0x10);
        PoolGuard guard{pool};
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->SlotSize, c.stored);
    }
}

TEST(SlotPools, AFreshPoolHandsOutItsSlotsInOrder)
{
    SlotPool* pool = bNewSlotPool(24, 5, "order", 0x10);
    PoolGuard guard{pool};
    // Five requests use up the first block exactly, so slot i must lie i slot sizes past Slots()
    // and no second block may appear.
    for (int i = 0; i < 5; ++i) {
        char* slot = static_cast<char*>(bOMalloc(pool));
        EXPECT_EQ(slot, pool->Slots() + i * pool->SlotSize);
        EXPECT_EQ(Address(slot) % GRAIN, 0u);
    }
    EXPECT_EQ(pool->NextSlotPool, nullptr);
}

TEST(SlotPools, SixteenByteSlotsKeepSixteenByteAlignment)
{
    // 48 is a multiple of 16, so once the first slot is aligned the rest are too. With 24-byte
    // slots every other one would be 8 bytes off.
    SlotPool* pool = bNewSlotPool(48, 6, "aligned", 0x10);
    PoolGuard guard{pool};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Address(bOMalloc(pool)) % 16, 0u);
}

TEST(SlotPools, GrowthAddsAQuarterOfTheFirstBlockPlusOneEachTime)
{
    struct Case { int slots; int growth; };
    // Growth is slots / 4 + 1 in whole numbers: 8 gives 3, 3 gives 1 and 100 gives 26. The added
    // one is what lets a pool of 0 slots grow at all.
    const Case cases[] = {{8, 3}, {3, 1}, {1, 1}, {4, 2}, {0, 1}, {100, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots);
        SlotPool* pool = bNewSlotPool(16, c.slots, "growth", 0x10);
        PoolGuard guard{pool};
        // A set, so that a slot handed out twice shows up as a size that is too small in the check
        // at the end.
        std::set<void*> handedOut;
        for (int i = 0; i < c.slots; ++i)
            handedOut.insert(bOMalloc(pool));
        EXPECT_EQ(pool->TotalNumSlots, c.slots);
        EXPECT_EQ(pool->NextSlotPool, nullptr);

        // The first request beyond the capacity makes the extra block. The total is kept on the
        // first pool and covers the whole chain, while NumSlots counts a single block.
        handedOut.insert(bOMalloc(pool));
        EXPECT_EQ(pool->TotalNumSlots, c.slots + c.growth);
        SlotPool* firstExtra = pool->NextSlotPool;
        ASSERT_NE(firstExtra, nullptr);
        EXPECT_EQ(firstExtra->NumSlots, c.growth);
        EXPECT_EQ(firstExtra->Flags, pool->Flags);

        // Starts at 1 because the request that caused the growth already took one slot of the new
        // block.
        for (int i = 1; i < c.growth; ++i)
            handedOut.insert(bOMalloc(pool));
        EXPECT_EQ(pool->TotalNumSlots, c.slots + c.growth);

        // The second step adds as much again; the newest block comes first.
        handedOut.insert(bOMalloc(pool));
        EXPECT_EQ(pool->TotalNumSlots, c.slots + 2 * c.growth);
        ASSERT_NE(pool->NextSlotPool, nullptr);
        EXPECT_EQ(pool->NextSlotPool->NumSlots, c.growth);
        EXPECT_EQ(pool->NextSlotPool->NextSlotPool, firstExtra);
        // For 8 slots that is 8 + 3 + 1 = 12 different addresses.
        EXPECT_EQ(handedOut.size(), static_cast<size_t>(c.slots + c.growth + 1));
        EXPECT_EQ(handedOut.count(nullptr), 0u);
        EXPECT_EQ(pool->NumAllocatedSlots, c.slots + c.growth + 1);
    }
}

TEST(SlotPools, DeletingAPoolFreesEveryBlockOfItsChain)
{
    int before = bCountFreeMemory(0);
    SlotPool* pool = bNewSlotPool(40, 4, "chain", 0x10);
    // Growth for 4 slots is 4 / 4 + 1 = 2. The 8 requests beyond the first block therefore need 4
    // extra blocks. No guard is needed, as nothing before the deletion can leave the test early.
    for (int i = 0; i < 12; ++i)
        bOMalloc(pool);
    int blocks = 0;
    for (SlotPool* b = pool; b; b = b->NextSlotPool)
        ++blocks;
    bDeleteSlotPool(pool);
    int after = bCountFreeMemory(0);
    EXPECT_EQ(blocks, 1 + 4);  // 4 slots, then 2 more at a time
    EXPECT_EQ(after, before);
}

TEST(SlotPools, SlotsComeBackZeroedUnlessThePoolSaysOtherwise)
{
    SlotPool* pool = bNewSlotPool(32, 4, "zero", 0x10);
    PoolGuard guard{pool};
    unsigned char* slot = static_cast<unsigned char*>(bOMalloc(pool));
    // Dirties the whole slot, so that the zeros counted later cannot be left over from its first
    // allocation.
    std::memset(slot, 0xFF, 32);
    bFree(pool, slot);
    unsigned char* again = static_cast<unsigned char*>(bOMalloc(pool));
    // Has to stop the test on failure: the byte counts mean something only if the slot that was
    // filled is the one that came back.
    ASSERT_EQ(again, slot);
    int zeros = 0;
    for (int i = 0; i < 32; ++i)
        zeros += again[i] == 0;
    EXPECT_EQ(zeros, 32);

    // The flag is changed on a live pool and must take effect from the next allocation.
    pool->Flags &= ~SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY;
    std::memset(again, 0xFF, 32);
    bFree(pool, again);
    unsigned char* kept = static_cast<unsigned char*>(bOMalloc(pool));
    ASSERT_EQ(kept, slot);
    // Only the free-slot link overwrote the start of the slot.
    int untouched = 0;
    // Skips the bytes of the SlotPoolEntry, which freeing writes at the start of the slot.
    for (int i = static_cast<int>(sizeof(SlotPoolEntry)); i < 32; ++i)
        untouched += kept[i] == 0xFF;
    EXPECT_EQ(untouched, 32 - static_cast<int>(sizeof(SlotPoolEntry)));
}

TEST(SlotPools, TheMostRecentlyFreedSlotComesBackFirst)
{
    SlotPool* pool = bNewSlotPool(16, 4, "reuse", 0x10);
    PoolGuard guard{pool};
    void* a = bOMalloc(pool);
    void* b = bOMalloc(pool);
    // Freed in the order a, b, so the free list must behave as a stack and give b back before a.
    bFree(pool, a);
    bFree(pool, b);
    EXPECT_EQ(bOMalloc(pool), b);
    EXPECT_EQ(bOMalloc(pool), a);
    // Freeing null must not touch the count: a and b are both out again, so it stays at 2.
    bFree(pool, nullptr);
    EXPECT_EQ(pool->NumAllocatedSlots, 2);
}

TEST(SlotPools, TheHighWaterMarkStays)
{
    SlotPool* pool = bNewSlotPool(16, 8, "peak", 0x10);
    PoolGuard guard{pool};
    void* slots[5];
    for (void*& s : slots)
        s = bOMalloc(pool);
    for (int i = 0; i < 3; ++i)
        bFree(pool, slots[i]);
    EXPECT_EQ(pool->NumAllocatedSlots, 2);
    EXPECT_EQ(pool->MostNumAllocatedSlots, 5);
    // Going from 2 to 3 slots in use stays below the peak of 5, so the mark must not move.
    bOMalloc(pool);
    EXPECT_EQ(pool->NumAllocatedSlots, 3);
    EXPECT_EQ(pool->MostNumAllocatedSlots, 5);
}

TEST(SlotPools, FlushingMakesEverySlotFreeInSlotOrder)
{
    SlotPool* pool = bNewSlotPool(16, 6, "flush", 0x10);
    PoolGuard guard{pool};
    std::vector<void*> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back(bOMalloc(pool));
    // Freed out of order, so the free list no longer follows the slots; only rebuilding it can
    // give the order expected below. Slots 1 and 3 are still out when the pool is flushed.
    bFree(pool, slots[2]);
    bFree(pool, slots[0]);

    pool->FlushSlotPool();
    EXPECT_EQ(pool->NumAllocatedSlots, 0);
    // The flush clears the count in use but keeps the peak.
    EXPECT_EQ(pool->MostNumAllocatedSlots, 4);
    // All six slots must come from the first block, including the two that were never freed; if
    // the flush missed those, the pool would grow and the total would pass 6.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bOMalloc(pool), pool->Slots() + i * pool->SlotSize);
    EXPECT_EQ(pool->TotalNumSlots, 6);
}

TEST(SlotPools, APoolThatMayNotGrowRunsDry)
{
    SlotPool* pool = bNewSlotPool(16, 2, "fixed", 0x10);
    PoolGuard guard{pool};
    // Cleared after creation, so the pool has to look at the flag when it runs out, not when it is
    // made.
    pool->Flags &= ~SLOTPOOL_FLAG_OVERFLOW_IF_FULL;
    EXPECT_NE(bOMalloc(pool), nullptr);
    EXPECT_NE(bOMalloc(pool), nullptr);
    EXPECT_EQ(bOMalloc(pool), nullptr);
    EXPECT_EQ(pool->TotalNumSlots, 2);
    EXPECT_EQ(pool->NextSlotPool, nullptr);
    // The refused request is not counted.
    EXPECT_EQ(pool->NumAllocatedSlots, 2);
}

TEST(SlotPools, ImpossibleSizesAreRefused)
{
    EXPECT_EQ(bNewSlotPool(-1, 4, "bad", 0x10), nullptr);
    EXPECT_EQ(bNewSlotPool(16, -4, "bad", 0x10), nullptr);
    // Each value alone is a valid int, but the product is 2^40 bytes, which does not fit in 32
    // bits.
    EXPECT_EQ(bNewSlotPool(1 << 20, 1 << 20, "bad", 0x10), nullptr);
}

} // namespace
