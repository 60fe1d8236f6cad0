// The allocator: carving, fitting, coalescing and withdrawing over pools of
// the tests' own (exact addresses), and the entry points over pool 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "tests/host/iop/HostTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under the address sanitizer the pool marks a block's slack and free memory
// as nobody's; a test that looks at them on purpose says so first.
void LookInside(void* p, int bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    // The mark is lifted for exactly these bytes. Without the sanitizer there is nothing to lift,
    // and the casts in the other branch keep the unused parameters from raising warnings.
    ASAN_UNPOISON_MEMORY_REGION(p, static_cast<size_t>(bytes));
#else
    (void)p;
    (void)bytes;
#endif
}

constexpr int GRAIN = MemoryPool::GRAIN;
constexpr int MIN_BLOCK = MemoryPool::MIN_BLOCK;
constexpr uintptr_t UNLINKED = bNode::MARKER_UNLINKED;

using Blocks = std::vector<std::pair<int, int>>;  // (offset, size) of each free block

// Integer division drops the remainder, so adding GRAIN - 1 first rounds up and leaves exact
// multiples alone: with a grain of 8, 60 becomes 67 / 8 * 8 = 64, and 64 stays 64.
int RoundToGrain(int n) { return (n + GRAIN - 1) / GRAIN * GRAIN; }

// The raw block bMalloc takes for a request: request + A + 4, on the grain.
int RawSizeFor(int size, int alignment) { return std::max(RoundToGrain(size + alignment + 4), MIN_BLOCK); }

// The header ends where the caller's memory begins, so p must be a pointer the allocator handed
// out and has not taken back. A release may write a free-block record over these bytes, which is
// why the tests read Size() before they free.
const AllocationHeader* HeaderOf(const void* p)
{
    // Through an integer: the header lies before the object the compiler
    // knows about.
    return reinterpret_cast<const AllocationHeader*>(reinterpret_cast<uintptr_t>(p) - sizeof(AllocationHeader));
}

// As an integer, an address can be tested for alignment with % and compared with UNLINKED without
// being followed.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A pool over a buffer of its own: nothing else allocates from it, so every
// address is known.
class OwnPoolTest : public ::testing::Test {
protected:
    static constexpr int BUFFER_SIZE = 4096;
    // Aligned to 128, the largest alignment the pool tests ask for, so that an offset that is a
    // multiple of 16, 32, 64 or 128 is an address that is one too. Without this the padding tables
    // would depend on where the fixture happens to lie.
    alignas(128) char buffer[BUFFER_SIZE];
    // Holds no memory until a test lends it part of the buffer. Tests that run a table make a new
    // pool for each case instead, as what one case leaves in the free list would shift the
    // addresses of the next.
    MemoryPool pool;

    char* At(int offset) { return buffer + offset; }
    int OffsetOf(const void* p) const { return static_cast<int>(static_cast<const char*>(p) - buffer); }
    void Lend(int offset, int size) { pool.AddRange(At(offset), size); }

    // The free list is a ring closed by HeadNode, which is no block itself, so the walk ends on
    // coming back to it. Each record lies at the start of the memory it describes, so the node's
    // own offset is the block's offset.
    Blocks BlocksOf(const MemoryPool& p) const
    {
        Blocks result;
        for (const bNode* n = p.FreeBlockList.HeadNode.Next; n != &p.FreeBlockList.HeadNode; n = n->Next)
            result.emplace_back(OffsetOf(n), static_cast<const FreeBlock*>(n)->Size);
        return result;
    }
    Blocks FreeBlocks() const { return BlocksOf(pool); }

    // Cutting, merging and withdrawing all change block records; this finds one left without its
    // number. An empty list passes.
    static bool AllMagicNumbersSet(const MemoryPool& p)
    {
        for (const bNode* n = p.FreeBlockList.HeadNode.Next; n != &p.FreeBlockList.HeadNode; n = n->Next)
            if (static_cast<const FreeBlock*>(n)->MagicNumber != 0x44443333)
                return false;
        return true;
    }
};

// The highest bit is tested first, so the largest alignment wins when several are set: 0x30 gives
// 64 and 0x70 gives 128. With none of the three set the alignment is 16.
int AlignmentOf(int flags) { return (flags & 0x40) ? 128 : (flags & 0x20) ? 64 : (flags & 0x10) ? 32 : 16; }

// AllocateMemory is called directly, so no header or padding comes into it and the pool's own
// rounding is seen. The size taken comes back through the last argument and must match the drop in
// free memory: a request for 100 takes 104 and leaves 1944 of 2048.
TEST_F(OwnPoolTest, RawRequestsRoundToTheGrainAndTheSmallestBlock)
{
    struct Case { int request; int actual; };
    const Case cases[] = {
        {0, MIN_BLOCK},
        {1, MIN_BLOCK},
        {MIN_BLOCK - 1, MIN_BLOCK},
        {MIN_BLOCK, MIN_BLOCK},
        {MIN_BLOCK + 1, MIN_BLOCK + GRAIN},
        {100, 104},
        {1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        MemoryPool fresh;
        fresh.AddRange(buffer, 2048);
        // No case expects -1, so a call that failed to store the size would be noticed.
        int actual = -1;
        void* p = fresh.AllocateMemory(c.request, 1, &actual);
        EXPECT_EQ(p, buffer);
        EXPECT_EQ(actual, c.actual);
        EXPECT_EQ(fresh.CountFreeMemory(), 2048 - c.actual);
    }
}

// The second argument picks the end, 0 for high and 1 for low. The high request cuts [960, 1024)
// off the upper block, whose record stays at 512 and shrinks to 448. The low request takes [0,
// 64), so the lower block's record has to move up to 64, with 192 bytes left.
TEST_F(OwnPoolTest, HighEndTakesTheTopOfTheHighestBlockAndLowEndTheBottomOfTheLowest)
{
    Lend(0, 256);
    Lend(512, 512);
    ASSERT_EQ(FreeBlocks(), (Blocks{{0, 256}, {512, 512}}));

    int actual = 0;
    void* high = pool.AllocateMemory(64, 0, &actual);
    EXPECT_EQ(OffsetOf(high), 1024 - 64);
    EXPECT_EQ(FreeBlocks(), (Blocks{{0, 256}, {512, 448}}));

    void* low = pool.AllocateMemory(64, 1, &actual);
    EXPECT_EQ(OffsetOf(low), 0);
    EXPECT_EQ(FreeBlocks(), (Blocks{{64, 192}, {512, 448}}));
    EXPECT_TRUE(AllMagicNumbersSet(pool));

    // Too big for either block.
    EXPECT_EQ(pool.AllocateMemory(1024, 0, &actual), nullptr);
    EXPECT_EQ(pool.AllocateMemory(1024, 1, &actual), nullptr);
    // A search that fails must not have cut or unlinked anything on its way through the list.
    EXPECT_EQ(FreeBlocks(), (Blocks{{64, 192}, {512, 448}}));
}

// A cut must leave either nothing or at least MIN_BLOCK bytes, since the rest needs room for a
// record of its own. A request for 64 can therefore use a block of exactly 64 or of 64 +
// MIN_BLOCK, but not one of 64 + GRAIN, and the search goes on to the next block.
TEST_F(OwnPoolTest, BlocksTooSmallToLeaveARecordArePassedOver)
{
    // The walk meets the near-fit block first; a big block lies beyond it.
    struct Case { bool lowEnd; int blockSize; int request; bool takesNearBlock; };
    const int r = 64;
    const Case cases[] = {
        {true, r + GRAIN, r, false},
        {true, r + MIN_BLOCK - GRAIN, r, false},
        {true, r, r, true},
        {true, r + MIN_BLOCK, r, true},
        {false, r + GRAIN, r, false},
        {false, r + MIN_BLOCK - GRAIN, r, false},
        {false, r, r, true},
        {false, r + MIN_BLOCK, r, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lowEnd " << c.lowEnd << " block " << c.blockSize);
        MemoryPool fresh;
        // The low-end walk starts at the bottom and the high-end walk at the top, so the near
        // block changes places with the big one to be met first in both.
        const int nearAt = c.lowEnd ? 0 : 2048;
        const int bigAt = c.lowEnd ? 2048 : 0;
        fresh.AddRange(At(nearAt), c.blockSize);
        fresh.AddRange(At(bigAt), 1024);

        int actual = 0;
        char* p = static_cast<char*>(fresh.AllocateMemory(c.request, c.lowEnd, &actual));
        // A low-end request gets the start of a block, a high-end one its end less the request.
        // From the big block at 0 that is 1024 - 64 = 960; from a near block of exactly 64 at 2048
        // it is 2048 itself.
        int expected;
        if (c.takesNearBlock)
            expected = c.lowEnd ? nearAt : nearAt + c.blockSize - c.request;
        else
            expected = c.lowEnd ? bigAt : bigAt + 1024 - c.request;
        EXPECT_EQ(OffsetOf(p), expected);
    }
}

// With nothing left over there is no record to keep, so the block leaves the list altogether. It
// is the sole block, so both ends must give the same address.
TEST_F(OwnPoolTest, AnExactFitUnlinksTheBlockAndMarksItsLinks)
{
    for (int lowEnd = 0; lowEnd <= 1; ++lowEnd) {
        SCOPED_TRACE(lowEnd);
        MemoryPool fresh;
        fresh.AddRange(buffer, 256);
        int actual = 0;
        void* p = fresh.AllocateMemory(256, lowEnd, &actual);
        EXPECT_EQ(p, buffer);
        EXPECT_TRUE(fresh.FreeBlockList.IsEmpty());
        // The old record lies in the first bytes of the block just handed out. Nothing has written
        // there since, so its links still show the marker that unlinking put in them.
        const bNode* record = reinterpret_cast<const bNode*>(buffer);
        EXPECT_EQ(Address(record->Next), UNLINKED);
        EXPECT_EQ(Address(record->Prev), UNLINKED);
    }
}

TEST_F(OwnPoolTest, FreedNeighboursMergeInEveryOrder)
{
    // Four 64-byte blocks from the bottom of [0, 1024), then some of them
    // given back in the order of each case.
    struct Case { std::vector<int> order; Blocks expected; };
    // Releasing block 3, [192, 256), joins it to the free tail at 256 and gives {192, 832}. In {0,
    // 2, 1} the last release fills the gap between two free blocks and has to join both sides at
    // once. In {1, 3} blocks 0 and 2 stay in use, so the two free blocks remain apart.
    const Case cases[] = {
        {{0, 1}, {{0, 128}, {256, 768}}},
        {{1, 0}, {{0, 128}, {256, 768}}},
        {{0, 2, 1}, {{0, 192}, {256, 768}}},
        {{2, 0, 1}, {{0, 192}, {256, 768}}},
        {{3}, {{192, 832}}},
        {{1, 3}, {{64, 64}, {192, 832}}},
        {{0, 1, 2, 3}, {{0, 1024}}},
        {{3, 2, 1, 0}, {{0, 1024}}},
        {{1, 3, 0, 2}, {{0, 1024}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.order));
        MemoryPool fresh;
        fresh.AddRange(buffer, 1024);
        void* blocks[4];
        int actual = 0;
        for (void*& b : blocks)
            b = fresh.AllocateMemory(64, 1, &actual);
        // The low-end requests lie back to back, so blocks[i] starts at 64 * i, which the offsets
        // in the table rely on.
        ASSERT_EQ(BlocksOf(fresh), (Blocks{{256, 768}}));

        // AllocateMemory gives out raw memory, so the caller has to name the size again on
        // release, and it must be the size actually taken.
        for (int i : c.order)
            fresh.AddFreeMemory(blocks[i], 64);
        EXPECT_EQ(BlocksOf(fresh), c.expected);
        EXPECT_TRUE(AllMagicNumbersSet(fresh));
    }
}

// Withdrawing from the middle cuts a free block in two, and each remainder needs room for a
// record. Starting at GRAIN would strand too few bytes in front, and stopping GRAIN short of the
// end too few behind, so both are refused. {512, 1024} is refused because it runs to 1536, past
// the block's end at 1024.
TEST_F(OwnPoolTest, RemovingMemoryLeavesNothingOrAWholeRecordOnEachSide)
{
    struct Case { int offset; int size; bool removed; Blocks expected; };
    const Case cases[] = {
        {0, 256, true, {{256, 768}}},
        {768, 256, true, {{0, 768}}},
        {256, 256, true, {{0, 256}, {512, 512}}},
        {0, 1024, true, {}},
        {MIN_BLOCK, 1024 - 2 * MIN_BLOCK, true, {{0, MIN_BLOCK}, {1024 - MIN_BLOCK, MIN_BLOCK}}},
        {GRAIN, 256, false, {{0, 1024}}},
        {0, 1024 - GRAIN, false, {{0, 1024}}},
        {512, 1024, false, {{0, 1024}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
        MemoryPool fresh;
        fresh.AddRange(buffer, 1024);
        EXPECT_EQ(fresh.RemoveMemory(At(c.offset), c.size), c.removed);
        EXPECT_EQ(BlocksOf(fresh), c.expected);
        EXPECT_TRUE(AllMagicNumbersSet(fresh));
    }
}

TEST_F(OwnPoolTest, RemovingARangeThatIsNotWhollyFreeChangesNothing)
{
    Lend(0, 1024);
    int actual = 0;
    void* used = pool.AllocateMemory(64, 1, &actual);  // [0, 64)
    ASSERT_EQ(OffsetOf(used), 0);
    // The first range starts on the block in use, the second, [32, 96), straddles its end. Both
    // hold free bytes as well, and a refused call must not take even those.
    EXPECT_FALSE(pool.RemoveMemory(At(0), 256));
    EXPECT_FALSE(pool.RemoveMemory(At(32), 64));
    EXPECT_EQ(FreeBlocks(), (Blocks{{64, 960}}));
}

// The pointer is the first aligned address that leaves 8 bytes for the header after the raw start,
// and the padding is what remains in front of the header. At alignment 32, start 0 gives pointer
// 32 and padding 24; start 24 also gives pointer 32, with no padding.
TEST_F(OwnPoolTest, PointersAreAlignedAndHeadersDescribeTheRawBlock)
{
    // Low-end requests from memory starting at `start`, so that the raw
    // block's address and the padding are known.
    struct Case { int flags; int start; int padding; };
    const Case cases[] = {
        {BMALLOC_LOW_END, 0, 8},
        {BMALLOC_LOW_END, 8, 0},
        {BMALLOC_LOW_END | 0x10, 0, 24},
        {BMALLOC_LOW_END | 0x10, 8, 16},
        {BMALLOC_LOW_END | 0x10, 16, 8},
        {BMALLOC_LOW_END | 0x10, 24, 0},
        {BMALLOC_LOW_END | 0x20, 0, 56},
        {BMALLOC_LOW_END | 0x20, 56, 0},
        {BMALLOC_LOW_END | 0x40, 0, 120},
        {BMALLOC_LOW_END | 0x40, 64, 56},
        {BMALLOC_LOW_END | 0x40, 120, 0},
        {BMALLOC_LOW_END | 0x30, 0, 56},   // the largest alignment bit wins
        {BMALLOC_LOW_END | 0x70, 0, 120},
    };
    // For 40 bytes the raw sizes at alignments 16, 32, 64 and 128 are 64, 80, 112 and 176, all
    // different, so a wrong choice of alignment shows in the header's size too.
    const int size = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << std::dec << " start " << c.start);
        MemoryPool fresh;
        fresh.AddRange(At(c.start), 1024);
        const int alignment = AlignmentOf(c.flags);
        char* p = static_cast<char*>(bMallocFromPool(&fresh, size, c.flags));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(OffsetOf(p), c.start + c.padding + 8);
        EXPECT_EQ(Address(p) % static_cast<uintptr_t>(alignment), 0u);
        const AllocationHeader* header = HeaderOf(p);
        EXPECT_EQ(header->FrontPadding, c.padding);
        EXPECT_EQ(header->PoolNum(), 0);
        EXPECT_EQ(header->Size(), RawSizeFor(size, alignment));
        EXPECT_EQ(fresh.CountFreeMemory(), 1024 - header->Size());

        // The release gets nothing but the pointer and must find the raw start through the padding
        // in the header. If it left the padding out, the free memory would not come back as one
        // block of 1024.
        bFreeToPool(&fresh, p);
        EXPECT_EQ(fresh.CountFreeMemory(), 1024);
        EXPECT_EQ(fresh.FreeBlockList.CountElements(), 1);
    }
}

// Seventeen sizes from 0 to 96 share 3840 bytes. At alignment 128 they need 816 + 17 * 132 = 3060
// bytes plus rounding, so no request may fail. The highest range ends at 120 + 3840 = 3960, still
// inside the buffer.
TEST_F(OwnPoolTest, EverySizeAndAlignmentFromEitherEndFitsInsideItsBlock)
{
    const int flagSets[] = {0, 0x10, 0x20, 0x40, 8, 0x18, 0x28, 0x48};
    for (int flags : flagSets) {
        const uintptr_t alignment = static_cast<uintptr_t>(AlignmentOf(flags));
        for (int start = 0; start < 128; start += GRAIN) {
            MemoryPool fresh;
            fresh.AddRange(At(start), 3840);
            std::vector<char*> live;
            for (int size = 0; size <= 96; size += 6) {
                char* p = static_cast<char*>(bMallocFromPool(&fresh, size, flags));
                ASSERT_NE(p, nullptr);
                const AllocationHeader* header = HeaderOf(p);
                // Stepping back over the 8-byte header and the padding gives the raw start. On a
                // grain of 8 the padding is at most the alignment less 8, so header and padding
                // together never exceed the alignment, and request + A + 4 is enough.
                const char* raw = p - 8 - header->FrontPadding;
                EXPECT_EQ(Address(p) % alignment, 0u) << "flags " << flags << " size " << size;
                EXPECT_LE(p + size, raw + header->Size());
                EXPECT_LT(header->FrontPadding, alignment);
                live.push_back(p);
            }
            // Freed in a shuffled order, the pool must come back whole.
            for (size_t i = 0; i < live.size(); i += 2)
                bFreeToPool(&fresh, live[i]);
            // The blocks between these are free by now, so these releases find free memory on both
            // sides to merge with.
            for (size_t i = 1; i < live.size(); i += 2)
                bFreeToPool(&fresh, live[i]);
            EXPECT_EQ(BlocksOf(fresh), (Blocks{{start, 3840}}));
        }
    }
}

// A request needs its own size plus alignment plus 4, so the answer is the block less those two:
// 104 - 32 - 4 = 68 for flag 0x10. Results below 16 are reported as 0, so 48 - 36 = 12 gives 0
// while 56 - 36 = 20 stands.
TEST_F(OwnPoolTest, LargestMallocIsTheLargestRequestThatStillFits)
{
    struct Case { int largest; int flags; int expected; };
    const Case cases[] = {
        {104, 0x10, 68},
        {104, 0x20, 36},
        {104, 0x00, 84},
        {48, 0x10, 0},
        {48, 0x00, 28},
        {56, 0x10, 20},
        {32, 0x00, 0},  // 12 bytes would be left: below 16 counts as none
        {1024, 0x10, 988},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.largest << " flags " << c.flags);
        MemoryPool fresh;
        fresh.AddRange(At(0), c.largest);
        fresh.AddRange(At(2048), 24);  // a smaller block elsewhere changes nothing
        EXPECT_EQ(fresh.LargestFreeBlock(), c.largest);
        EXPECT_EQ(fresh.LargestMalloc(c.flags), c.expected);
        if (c.expected == 0)
            continue;
        // The answer fits, and one byte more does not.
        MemoryPool other;
        // This lends the same bytes that the first pool holds and writes a new record over its old
        // one, so the first pool must not be used from here on.
        other.AddRange(At(0), c.largest);
        // For 104 bytes and flag 0x10, 69 + 36 = 105 rounds up to 112 and is refused, while 68 +
        // 36 takes the block exactly. The refusal comes first, as it must leave the block there
        // for the second call.
        EXPECT_EQ(bMallocFromPool(&other, c.expected + 1, c.flags), nullptr);
        EXPECT_NE(bMallocFromPool(&other, c.expected, c.flags), nullptr);
    }
}

// Free blocks and lent ranges are recorded separately. Lending the upper half joins it to the
// lower one as a single free block of 1024, yet two ranges remain listed, and Owns() goes by the
// ranges.
TEST_F(OwnPoolTest, LentRangesMergeAndCanBeWithdrawnAgain)
{
    Lend(0, 512);
    Lend(512, 512);  // an overlay slot right above the pool
    EXPECT_EQ(FreeBlocks(), (Blocks{{0, 1024}}));
    EXPECT_EQ(pool.NumRanges, 2);
    EXPECT_TRUE(pool.Owns(At(700)));

    int actual = 0;
    void* low = pool.AllocateMemory(64, 1, &actual);
    ASSERT_EQ(OffsetOf(low), 0);

    // The upper half is by now part of the free block [64, 1024), which has to be cut at 512,
    // leaving 448 bytes.
    EXPECT_TRUE(pool.RemoveRange(At(512), 512));
    EXPECT_EQ(FreeBlocks(), (Blocks{{64, 448}}));
    EXPECT_EQ(pool.NumRanges, 1);
    EXPECT_FALSE(pool.Owns(At(700)));
    EXPECT_TRUE(pool.Owns(At(100)));

    // Lent again and used: it cannot be withdrawn, and stays the pool's.
    Lend(512, 512);
    void* high = pool.AllocateMemory(64, 0, &actual);
    EXPECT_EQ(OffsetOf(high), 1024 - 64);
    // The block at 960 is in use, so the withdrawal is refused as a whole: the free list stays as
    // it was and Owns() still answers yes.
    EXPECT_FALSE(pool.RemoveRange(At(512), 512));
    EXPECT_EQ(FreeBlocks(), (Blocks{{64, 896}}));
    EXPECT_TRUE(pool.Owns(At(700)));

    pool.AddFreeMemory(high, 64);
    EXPECT_TRUE(pool.RemoveRange(At(512), 512));
    EXPECT_EQ(FreeBlocks(), (Blocks{{64, 448}}));
}

TEST_F(OwnPoolTest, LentRangesAreTrimmedToTheGrain)
{
    Lend(3, 100);  // [3, 103) holds the whole grains [8, 96)
    EXPECT_EQ(FreeBlocks(), (Blocks{{8, 88}}));
    ASSERT_EQ(pool.NumRanges, 1);
    EXPECT_EQ(pool.Ranges[0].Start, At(8));
    EXPECT_EQ(pool.Ranges[0].Size, 88);
    EXPECT_FALSE(pool.Owns(At(4)));
    EXPECT_TRUE(pool.Owns(At(8)));
    EXPECT_TRUE(pool.Owns(At(95)));
    EXPECT_FALSE(pool.Owns(At(96)));

    Lend(1024, MIN_BLOCK - 1);  // too small to hold a record
    EXPECT_EQ(pool.NumRanges, 1);

    // The numbers are the untrimmed ones used for lending. Withdrawal has to trim them in the same
    // way to arrive at the range that starts at 8.
    EXPECT_TRUE(pool.RemoveRange(At(3), 100));
    EXPECT_TRUE(pool.FreeBlockList.IsEmpty());
    EXPECT_EQ(pool.NumRanges, 0);
}

// Pool 0 serves the whole program, and the test framework allocates from it
// too; these tests compare states taken with nothing allocated in between.

TEST(PoolZero, SecondStartUpCallChangesNothing)
{
    ASSERT_EQ(MemoryInitialized, 1);
    int before = bCountFreeMemory(0);
    // The pool is already running when a test begins, so a second call has to return the block it
    // has. Lending that block again would put memory in use back on the free list.
    void* block = bInitPlatformMemory();
    int after = bCountFreeMemory(0);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(MemoryPools[0].Owns(block));
    EXPECT_EQ(Address(block) % 128, 0u);
    EXPECT_EQ(MemoryPools[0].Ranges[0].Start, block);
}

// Even an empty request needs room for its header and alignment, 0 + 16 + 4 = 20 bytes or more,
// and its pointer must be one that can be freed. Freeing null has to be accepted too.
TEST(PoolZero, ZeroBytesGiveAValidAlignedBlock)
{
    void* p = bMalloc(0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % 16, 0u);
    EXPECT_GE(HeaderOf(p)->Size(), 20);
    EXPECT_EQ(HeaderOf(p)->PoolNum(), 0);
    bFree(p);
    bFree(nullptr);
}

TEST(PoolZero, FreeMemoryCountsTheRawBlock)
{
    int before = bCountFreeMemory(0);
    void* p = bMalloc(100, 0x10);
    int during = bCountFreeMemory(0);
    // Read before the release, while the header still stands. For 100 bytes at alignment 32 the
    // raw size is 136, and the count must fall by that amount rather than by 100.
    int raw = HeaderOf(p)->Size();
    bFree(p);
    int after = bCountFreeMemory(0);
    EXPECT_EQ(raw, RawSizeFor(100, 32));
    EXPECT_EQ(before - during, raw);
    EXPECT_EQ(after, before);
}

TEST(PoolZero, LargestMallocCanBeMet)
{
    int largest = bLargestMalloc(0x10);
    ASSERT_GT(largest, 0);
    void* p = bMalloc(largest, 0x10);
    // The block may be the largest the pool had, so it is given back before an expectation lets
    // the framework allocate.
    bool aligned = Address(p) % 32 == 0;
    bFree(p);
    EXPECT_TRUE(aligned);
}

TEST(PoolZero, ReallocCopiesTheSmallerOfTheNewSizeAndTheOldUsableSize)
{
    struct Case { int oldSize; int newSize; };
    const Case cases[] = {{100, 40}, {40, 200}, {64, 64}, {7, 3}, {3, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldSize << " -> " << c.newSize);
        unsigned char* old = static_cast<unsigned char*>(bMalloc(c.oldSize, BMALLOC_LOW_END));
        // What the caller can use is the raw block less its padding and the 8 header bytes, which
        // may be more than was asked for: 40 bytes take a raw block of 64 and can use 56 or 48 of
        // it. Growing to 200 must copy that many, not 40.
        const int oldUsable = HeaderOf(old)->Size() - HeaderOf(old)->FrontPadding - 8;
        LookInside(old, oldUsable);
        std::memset(old, 0xAB, static_cast<size_t>(oldUsable));

        // bMalloc depends only on the free list, so the block bRealloc takes
        // is the one a probe of the same size and flags took just before.
        // What the probe leaves there (its pattern, and the free-block record
        // its release wrote) must survive beyond the copied bytes.
        unsigned char* probe = static_cast<unsigned char*>(bMalloc(c.newSize, 0));
        const int probeUsable = HeaderOf(probe)->Size() - HeaderOf(probe)->FrontPadding - 8;
        LookInside(probe, probeUsable);
        std::memset(probe, 0x5A, static_cast<size_t>(probeUsable));
        bFree(probe);
        // Must hold the largest newSize in the table, 1000 bytes.
        static unsigned char before[1024];
        // Releasing the probe put the sanitizer's mark back on its bytes, so it has to be lifted
        // once more before they are saved.
        LookInside(probe, c.newSize);
        std::memcpy(before, probe, static_cast<size_t>(c.newSize));

        unsigned char* fresh = static_cast<unsigned char*>(bRealloc(old, c.newSize, "test", 1, 0));
        const int copied = std::min(c.newSize, oldUsable);
        int copiedBytes = 0;
        int untouchedBytes = 0;
        // Bytes below the copied count must carry the old block's pattern, and the rest must be
        // what the probe left. Asking that the rest differ from 0xAB makes a copy that ran too far
        // show up as a short count.
        for (int i = 0; i < c.newSize; ++i) {
            if (i < copied && fresh[i] == 0xAB)
                ++copiedBytes;
            if (i >= copied && fresh[i] == before[i] && before[i] != 0xAB)
                ++untouchedBytes;
        }
        bool sameBlock = fresh == probe;
        // The release comes before ASSERT_TRUE, which leaves the test on failure and would
        // otherwise leave the block allocated.
        bFree(fresh);
        ASSERT_TRUE(sameBlock);
        EXPECT_EQ(copiedBytes, copied);
        EXPECT_EQ(untouchedBytes, c.newSize - copied);
    }
}

// Null with size 0 has nothing to release or allocate and gives null. Null with a size acts as a
// new request under the given flags, and a block with size 0 is released, so the free count must
// end where it began.
TEST(PoolZero, ReallocOfNullOrToZero)
{
    EXPECT_EQ(bRealloc(nullptr, 0, nullptr, 0, 0), nullptr);

    int before = bCountFreeMemory(0);
    void* p = bRealloc(nullptr, 64, nullptr, 0, 0x20);
    bool aligned = Address(p) % 64 == 0;
    void* gone = bRealloc(p, 0, nullptr, 0, 0x20);
    int after = bCountFreeMemory(0);
    EXPECT_TRUE(aligned);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(after, before);
}

TEST(PoolZero, MemoryCanBeLentAndWithdrawn)
{
    // The slot is aligned and its size is a multiple of the grain, so trimming takes nothing and
    // the count rises by all 8192 bytes.
    alignas(128) static char slot[8192];
    int before = bCountFreeMemory(0);
    bAddMemory(slot, sizeof slot, 0);
    int lent = bCountFreeMemory(0);
    bool ownedWhileLent = MemoryPools[0].Owns(slot + 100);
    // Withdrawn before the expectations run: if the framework had a block in the slot, the
    // withdrawal would stop the program.
    bRemoveMemory(slot, sizeof slot, 0);
    int after = bCountFreeMemory(0);
    bool ownedAfter = MemoryPools[0].Owns(slot + 100);

    EXPECT_EQ(lent, before + static_cast<int>(sizeof slot));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ownedWhileLent);
    EXPECT_FALSE(ownedAfter);
}

TEST(PoolZero, DebugMallocUsesTheSystemHeap)
{
    void* p = bDebugMalloc(64, "test", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(MemoryPools[0].Owns(p));
    // The block does not belong to the pool, so it goes back through std::free and not through
    // bFree.
    std::free(p);
    // These three calls are made without a check on their effect; the test asks no more than that
    // they return.
    bMarkMemory();
    bCheckMarkedMemory();
    bInitTrackingMemory();
}

TEST(MemoryDeathTest, ExhaustionStopsTheProgramNamingTheSize)
{
    // A death test runs its statement in a child process, so the parent's pool is untouched. 512
    // << 20 is 536870912, and the message must name this size as requested, without the room added
    // for header and alignment.
    EXPECT_DEATH(bMalloc(512 << 20, 0x10),
                 "out of memory: bMalloc could not find 536870912 bytes \\(flags 0x10; largest free block [0-9]+ bytes\\)");
    // The largest answer fills its block, so one byte more needs another grain. It is worked out
    // inside the statement, from the same free list the request then meets.
    EXPECT_DEATH(bMalloc(bLargestMalloc(0x10) + 1, 0x10), "out of memory: bMalloc could not find");
}

// The twice-freed block has a pool of its own, made inside the statement. The pointer into
// notABlock has zeros where a header would lie. The last range starts 64 bytes below a live
// block's pointer and ends 192 above it, so it covers bytes in use.
TEST(MemoryDeathTest, MisuseStopsTheProgram)
{
    EXPECT_DEATH(bMalloc(16, 1), "bMalloc: there is no memory pool 1");
    EXPECT_DEATH(
        {
            alignas(128) static char area[1024];
            MemoryPool own;
            own.AddRange(area, sizeof area);
            void* p = bMallocFromPool(&own, 64, 0);
            bFreeToPool(&own, p);
            bFreeToPool(&own, p);
        },
        "freed twice");
    alignas(16) static char notABlock[64] = {};
    EXPECT_DEATH(bFree(notABlock + 16), "is not an allocated block");
    EXPECT_DEATH(
        {
            void* p = bMalloc(64, BMALLOC_LOW_END);
            bRemoveMemory(static_cast<char*>(p) - 64, 256, 0);
        },
        "bRemoveMemory: the 256 bytes at .* are not wholly free in pool 0");
}

struct alignas(64) Aligned64 { char bytes[64]; };
struct alignas(128) Aligned128 { char bytes[128]; };
struct alignas(256) Aligned256 { char bytes[256]; };

// Plain new asks for alignment 32, so an int takes 4 + 32 + 4 = 40 raw bytes. Types with a
// stricter alignment get theirs from the pool up to 128.
TEST(OperatorNew, ObjectsOfTheMainThreadComeFromPoolZero)
{
    int* one = new int(7);
    int* many = new int[1000];
    int* quiet = new (std::nothrow) int(3);
    Aligned64* a64 = new Aligned64;
    Aligned128* a128 = new Aligned128;
    Aligned256* a256 = new Aligned256;

    EXPECT_TRUE(MemoryPools[0].Owns(one));
    EXPECT_EQ(Address(one) % 32, 0u);
    EXPECT_EQ(HeaderOf(one)->Size(), RawSizeFor(sizeof(int), 32));
    EXPECT_TRUE(MemoryPools[0].Owns(many));
    EXPECT_TRUE(MemoryPools[0].Owns(quiet));
    EXPECT_TRUE(MemoryPools[0].Owns(a64));
    EXPECT_EQ(Address(a64) % 64, 0u);
    EXPECT_TRUE(MemoryPools[0].Owns(a128));
    EXPECT_EQ(Address(a128) % 128, 0u);
    // Beyond what the pool aligns to, the system heap serves.
    EXPECT_FALSE(MemoryPools[0].Owns(a256));
    EXPECT_EQ(Address(a256) % 256, 0u);

    // The same delete expressions serve both heaps, so the release has to find out for itself
    // where a block came from.
    delete one;
    delete[] many;
    delete quiet;
    delete a64;
    delete a128;
    delete a256;
}

// Takes the block's address, not the pointer: the block has been freed, and
// only where it lay is looked at.
bool InFreeMemory(uintptr_t address)
{
    // A released block may have merged with its neighbours, so the address is looked for anywhere
    // inside a free block and not just at its start.
    const bNode* head = &MemoryPools[0].FreeBlockList.HeadNode;
    for (const bNode* n = head->Next; n != head; n = n->Next) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(n);
        if (address >= start && address < start + static_cast<const FreeBlock*>(n)->Size)
            return true;
    }
    return false;
}

TEST(OperatorNew, BlocksGoBackToWhereTheyCameFromWhicheverThreadFreesThem)
{
    int* fromMain = new int(1);
    const uintptr_t fromMainAddress = reinterpret_cast<uintptr_t>(fromMain);
    int* fromHost = nullptr;
    // The new thread allocates one block and frees one of the main thread's. Allocation goes by
    // the calling thread, release by the heap the block lies in.
    std::thread host([&] {
        fromHost = new int(2);
        delete fromMain;
    });
    host.join();

    // Looked at first, before an allocation on this thread could take the same spot again.
    EXPECT_TRUE(InFreeMemory(fromMainAddress));
    ASSERT_NE(fromHost, nullptr);
    EXPECT_FALSE(MemoryPools[0].Owns(fromHost));
    EXPECT_EQ(*fromHost, 2);
    delete fromHost;
}

TEST(OperatorNew, TheHostsOwnWorkOnTheMainThreadUsesTheSystemHeap)
{
    int* host = nullptr;
    {
        // While such an object lives, new on this thread uses the system heap. Scopes may nest, so
        // the end of the inner one must not switch back to pool 0 while the outer one still holds.
        eeHostHeap hostHeap;
        host = new int(4);
        {
            eeHostHeap nested;
        }
        // Still inside the outer scope after a nested one has ended.
        int* again = new int(5);
        EXPECT_FALSE(MemoryPools[0].Owns(again));
        delete again;
    }
    int* game = new int(6);
    const uintptr_t gameAddress = reinterpret_cast<uintptr_t>(game);
    EXPECT_FALSE(MemoryPools[0].Owns(host));
    EXPECT_TRUE(MemoryPools[0].Owns(game));
    // Each goes back to its own heap, whoever frees it.
    delete host;
    delete game;
    EXPECT_TRUE(InFreeMemory(gameAddress));
}

// Where a disc image lies on the host must not move anything in the game's
// heap: the game's buffers would fall elsewhere, and its loads would take
// other paths and end in other fields.
TEST(OperatorNew, ADiscsPathLeavesTheGameHeapAsItWas)
{
    const ScratchFolder folder("heap");
    const Bytes image = MakeImage({{"KREXPRO/A.BIN", Pattern(100, 1)}});
    // The names differ in length, so a path kept in the game's heap would take a different amount
    // of it for each.
    for (const std::string name : {"d.iso", "a-much-longer-name-for-the-same-disc-image.iso"}) {
        SCOPED_TRACE(name);
        folder.Write(name, image);
        // Counted after the image file is written, so that only inserting and ejecting lie between
        // the counts. The temporary path is gone again before the next count.
        const int before = bCountFreeMemory(0);
        char error[256] = "";
        ASSERT_TRUE(cdvdInsertImage((folder.path / name).c_str(), error, sizeof error)) << error;
        EXPECT_EQ(bCountFreeMemory(0), before);
        cdvdEjectImage();
        EXPECT_EQ(bCountFreeMemory(0), before);
    }
}

// The cases mix aligned and unaligned offsets with lengths that are multiples of 16, multiples of
// 4 or neither, and length 0.
TEST(MemCopy, CopiesLikeMemcpyOnEveryPath)
{
    struct Case { int dst; int src; int n; };
    const Case cases[] = {
        {0, 0, 0},  {0, 0, 4},  {0, 0, 16}, {0, 0, 36}, {0, 0, 64}, {4, 8, 20},
        {1, 0, 16}, {0, 1, 16}, {0, 0, 15}, {3, 5, 33}, {4, 4, 2},  {8, 0, 100},
    };
    alignas(16) unsigned char source[160];
    // As 7 is odd, the 160 bytes all get different values, so a byte taken from the wrong place is
    // noticed.
    for (int i = 0; i < 160; ++i)
        source[i] = static_cast<unsigned char>(i * 7 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dst << " " << c.src << " " << c.n);
        alignas(16) unsigned char got[160];
        alignas(16) unsigned char want[160];
        std::memset(got, 0xCC, sizeof got);
        std::memset(want, 0xCC, sizeof want);
        bMemCpy(got + c.dst, source + c.src, c.n);
        std::memcpy(want + c.dst, source + c.src, static_cast<size_t>(c.n));
        // The arrays are compared whole, so a write before or after the requested bytes shows
        // against the 0xCC fill.
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0);
    }
}

// The value is cut to its low byte: 0x1AB fills with 0xAB, -1 with 0xFF and 0x100 with 0.
TEST(MemCopy, FillsWithTheLowByteOnEveryPath)
{
    struct Case { int offset; int n; int value; };
    const Case cases[] = {
        {0, 0, 0x11}, {0, 4, 0x1AB}, {0, 64, 0x7F}, {0, 20, -1},
        {1, 16, 0x55}, {0, 15, 0x22}, {4, 36, 0x100}, {2, 3, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.n << " " << c.value);
        alignas(16) unsigned char got[128];
        alignas(16) unsigned char want[128];
        std::memset(got, 0xCC, sizeof got);
        std::memset(want, 0xCC, sizeof want);
        bMemSet(got + c.offset, c.value, c.n);
        std::memset(want + c.offset, c.value & 0xFF, static_cast<size_t>(c.n));
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0);
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// A request for 40 takes a raw block of 64, so p[40] still lies inside it, in the slack the pool
// has to mark itself. The volatile pointer keeps the compiler from dropping a read whose result is
// unused.
TEST(PoolZeroDeathTest, TheSanitizerSeesPastABlockAndIntoFreedMemory)
{
    EXPECT_DEATH(
        {
            volatile char* p = static_cast<char*>(bMalloc(40, 0));
            (void)p[40];
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            volatile char* p = static_cast<char*>(bMalloc(40, 0));
            bFree(const_cast<char*>(p));
            (void)p[0];
        },
        "use-after-poison");
}
#endif
