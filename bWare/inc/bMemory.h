// The one allocator of the program: a first-fit, address-ordered free list
// (a MemoryPool) that carves from the high end of free memory by default and
// from the low end on request, with alignment chosen per call. Pool 0 gets
// one large block at start-up; the overlay pools lend it more at run time.
#pragma once

#include "bWare/inc/bList.h"

#include <new>

// Allocation flags: bits 0-2 pool number (always 0), 8 low end, 0x10/0x20/0x40
// alignment 32/64/128 (16 when none is given; the largest bit wins).
enum {
    BMALLOC_POOL_MASK = 7,
    BMALLOC_LOW_END = 8,
    BMALLOC_ALIGN_32 = 0x10,
    BMALLOC_ALIGN_64 = 0x20,
    BMALLOC_ALIGN_128 = 0x40,
};

// A free block's record, written into the free memory itself. A free block is
// never smaller than this record.
struct FreeBlock : public bTNode<FreeBlock> {
    int Size;         // bytes in the block, record included
    int MagicNumber;  // FREE_BLOCK_MAGIC whenever a free block is written

    static constexpr int FREE_BLOCK_MAGIC = 0x44443333;
};

// Every pointer that bMalloc returns follows one of these.
struct AllocationHeader {
    unsigned char FrontPadding;  // bytes between the raw block and this header
    unsigned char Unused[3];
    unsigned int SizeAndPool;    // Size in the low 30 bits, PoolNum in the top 2
    int Size() const { return static_cast<int>(SizeAndPool & 0x3FFFFFFFu); }
    int PoolNum() const { return static_cast<int>(SizeAndPool >> 30); }
};
static_assert(sizeof(AllocationHeader) == 8, "allocation header is 8 bytes");

class MemoryPool {
public:
    bTList<FreeBlock> FreeBlockList;

    MemoryPool() {}
    ~MemoryPool();

    // Raw requests are rounded to this grain and never below the free-block
    // record, so that every remainder can hold one.
    static constexpr int GRAIN = 8;
    static constexpr int MIN_BLOCK = static_cast<int>(sizeof(FreeBlock));
    // The header keeps a block's size in 30 bits.
    static constexpr int MAX_BLOCK = 0x3FFFFFF8;

    // Takes a raw block of at least size bytes (the size taken goes to
    // *actual); null when no free block fits.
    void* AllocateMemory(int size, int lowEnd, int* actual);
    // Gives a raw block back, merging it with free neighbours.
    void AddFreeMemory(void* block, int size);
    // Takes [p, p + size) out of the free memory; false (and nothing done)
    // when the range does not lie wholly inside one free block.
    bool RemoveMemory(void* p, int size);

    // Lends a range to the pool, or withdraws it again. The range is trimmed
    // to the grain; Owns() answers for it while it is lent.
    void AddRange(void* p, int size);
    bool RemoveRange(void* p, int size);

    int CountFreeMemory() const;
    int LargestFreeBlock() const;
    // The largest request that these flags can still be met with.
    int LargestMalloc(int flags) const;
    // True when p lies inside memory this pool has been given.
    bool Owns(const void* p) const;

    // Ranges of memory handed to the pool (start-up block, lent overlay slots).
    static constexpr int MAX_RANGES = 8;
    struct Range { char* Start; int Size; };
    Range Ranges[MAX_RANGES] = {};
    int NumRanges = 0;
};

extern MemoryPool MemoryPools[1];
extern int MemoryInitialized;

// Hands one block of heap to pool 0; called once by the entry point. Later
// calls return the same block and change nothing.
void* bInitPlatformMemory();

void* bMalloc(int size, int flags);
void* bMalloc(int size, const char* name, int line, int flags);
void bFree(void* p);
void* bRealloc(void* p, int size, const char* name, int line, int flags);
int bCountFreeMemory(int flags);
int bLargestMalloc(int flags);
void bAddMemory(void* p, int size, int pool);
void bRemoveMemory(void* p, int size, int pool);
void* bDebugMalloc(int size, const char* name, int line);
void bMarkMemory();
void bCheckMarkedMemory();
void bInitTrackingMemory();

// The allocation algorithm over a given pool; bMalloc applies it to pool
// (flags & 7). Tests drive it over pools of their own. Unlike bMalloc it
// returns null when the pool cannot meet the request.
void* bMallocFromPool(MemoryPool* pool, int size, int flags);
void bFreeToPool(MemoryPool* pool, void* p);

// Frees p when it lies in pool 0's memory and returns true; returns false and
// leaves p alone otherwise. operator delete uses it to tell pool blocks from
// blocks of the system heap.
bool bFreeIfPoolMemory(void* p);

// Defined beside the replaced operator new; start-up calls it so that the
// linker always takes that file, even when a library linked before the game
// (a sanitizer's runtime) offers an operator new of its own.
void bLinkOperatorNew();

void bMemCpy(void* dst, const void* src, int n);
void bMemSet(void* dst, int value, int n);

// Objects of the game are made in pool 0 and constructed in place.
#define bNEW(T) new (bMalloc(sizeof(T), 0x10)) T
