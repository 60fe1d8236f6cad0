#include "bWare/inc/bMemory.h"

#include "host/ee/ee.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Under AddressSanitizer the pools tell it which of their bytes are not the
// caller's (free memory, alignment padding, the slack after a block), so a
// read past a table's end or of freed memory is reported like one on the
// system heap.
#if defined(__SANITIZE_ADDRESS__)
#define KREXPRO_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KREXPRO_POOL_POISONING 1
#endif
#endif
#ifdef KREXPRO_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

MemoryPool MemoryPools[1];
int MemoryInitialized = 0;

namespace {

constexpr int NUM_MEMORY_POOLS = static_cast<int>(sizeof(MemoryPools) / sizeof(MemoryPools[0]));
constexpr int HEADER_SIZE = static_cast<int>(sizeof(AllocationHeader));
constexpr int LARGEST_ALIGNMENT = 128;
// A request must still fit the header's 30-bit size after alignment slack.
constexpr int MAX_REQUEST = MemoryPool::MAX_BLOCK - LARGEST_ALIGNMENT - HEADER_SIZE;
constexpr int MAX_HEAP_MEGABYTES = 1024;

// The game itself runs on one thread, but the standard library may free on
// a host thread an object the main thread made; one uncontended lock keeps
// the free list whole.
std::mutex sMemoryLock;

void* sPlatformBlock = nullptr;

// Bytes that no caller may touch.
void Poison(void* p, long size)
{
#ifdef KREXPRO_POOL_POISONING
    if (size > 0)
        ASAN_POISON_MEMORY_REGION(p, static_cast<size_t>(size));
#else
    (void)p;
    (void)size;
#endif
}

// Bytes handed to a caller, or a record the pool itself reads and writes.
void Unpoison(void* p, long size)
{
#ifdef KREXPRO_POOL_POISONING
    if (size > 0)
        ASAN_UNPOISON_MEMORY_REGION(p, static_cast<size_t>(size));
#else
    (void)p;
    (void)size;
#endif
}

int AlignmentFor(int flags)
{
    if (flags & BMALLOC_ALIGN_128)
        return 128;
    if (flags & BMALLOC_ALIGN_64)
        return 64;
    if (flags & BMALLOC_ALIGN_32)
        return 32;
    return 16;
}

char* RoundUp(char* p, uintptr_t grain)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return p + ((grain - v % grain) % grain);
}

char* RoundDown(char* p, uintptr_t grain)
{
    return p - reinterpret_cast<uintptr_t>(p) % grain;
}

// A pool's list head reads the destroyed marker once the pool's exit-time
// destructor has run; objects freed after that go down with the process.
bool PoolIsOpen(const MemoryPool* pool)
{
    return pool->FreeBlockList.HeadNode.IsLinked();
}

// The record is the one part of a free block the pool reads; the rest of
// it is nobody's.
FreeBlock* WriteFreeBlock(void* where, int size)
{
    Unpoison(where, static_cast<long>(sizeof(FreeBlock)));
    Poison(static_cast<char*>(where) + sizeof(FreeBlock), size - static_cast<long>(sizeof(FreeBlock)));
    FreeBlock* block = new (where) FreeBlock;
    block->Size = size;
    block->MagicNumber = FreeBlock::FREE_BLOCK_MAGIC;
    return block;
}

AllocationHeader* HeaderOf(void* p)
{
    return reinterpret_cast<AllocationHeader*>(static_cast<char*>(p) - HEADER_SIZE);
}

// The header of a block about to be freed. A block freed twice has its
// header inside free memory; it is read all the same, so that the pool's own
// checks name the mistake.
AllocationHeader* HeaderToRead(const MemoryPool* pool, void* p)
{
    AllocationHeader* header = HeaderOf(p);
    if (pool->Owns(header))
        Unpoison(header, HEADER_SIZE);
    return header;
}

void* MallocLocked(MemoryPool* pool, int size, int flags)
{
    if (size < 0 || size > MAX_REQUEST)
        return nullptr;

    int alignment = AlignmentFor(flags);
    int rawSize = 0;
    // The raw block may start anywhere on the grain; A + 4 spare bytes always
    // leave room to slide the header up to the next aligned address.
    char* block = static_cast<char*>(
        pool->AllocateMemory(size + alignment + 4, flags & BMALLOC_LOW_END, &rawSize));
    if (!block)
        return nullptr;

    int padding = alignment - static_cast<int>((reinterpret_cast<uintptr_t>(block) + HEADER_SIZE) % alignment);
    if (padding == alignment)
        padding = 0;

    AllocationHeader* header = reinterpret_cast<AllocationHeader*>(block + padding);
    header->FrontPadding = static_cast<unsigned char>(padding);
    header->Unused[0] = header->Unused[1] = header->Unused[2] = 0;
    header->SizeAndPool = static_cast<unsigned int>(rawSize) |
                          (static_cast<unsigned int>(flags & BMALLOC_POOL_MASK & 3) << 30);
    char* user = block + padding + HEADER_SIZE;
    Poison(block, padding);
    Poison(user + size, block + rawSize - (user + size));
    return user;
}

[[noreturn]] void BadFree(const void* p)
{
    char message[160];
    std::snprintf(message, sizeof message, "bFree: %p is not an allocated block (a stray pointer, or freed twice)", p);
    eeFatal(message);
}

void FreeLocked(MemoryPool* pool, void* p)
{
    const AllocationHeader* header = HeaderToRead(pool, p);
    int padding = header->FrontPadding;
    int size = header->Size();
    char* block = static_cast<char*>(p) - HEADER_SIZE - padding;
    bool plausible = padding % MemoryPool::GRAIN == 0 && padding <= LARGEST_ALIGNMENT - HEADER_SIZE &&
                     size >= MemoryPool::MIN_BLOCK && size % MemoryPool::GRAIN == 0 &&
                     pool->Owns(block) && pool->Owns(block + size - 1);
    if (!plausible)
        BadFree(p);
    pool->AddFreeMemory(block, size);
}

MemoryPool* PoolOf(int flags)
{
    int number = flags & BMALLOC_POOL_MASK;
    return number < NUM_MEMORY_POOLS ? &MemoryPools[number] : nullptr;
}

[[noreturn]] void NoSuchPool(const char* who, int number)
{
    char message[120];
    std::snprintf(message, sizeof message, "%s: there is no memory pool %d", who, number);
    eeFatal(message);
}

} // namespace

MemoryPool::~MemoryPool()
{
    // The free blocks live in the memory they describe; the list must not
    // delete them, only forget them.
    FreeBlockList.HeadNode.Next = FreeBlockList.HeadNode.Prev = &FreeBlockList.HeadNode;
    // Objects created after this point come from the system heap.
    if (this == &MemoryPools[0])
        MemoryInitialized = 0;
}

void* MemoryPool::AllocateMemory(int size, int lowEnd, int* actual)
{
    if (size < 0 || size > MAX_BLOCK || !PoolIsOpen(this))
        return nullptr;

    size = (size + GRAIN - 1) / GRAIN * GRAIN;
    if (size < MIN_BLOCK)
        size = MIN_BLOCK;
    *actual = size;

    // A block only a little larger than the request is passed over: its
    // remainder could not hold a free-block record.
    bNode* head = &FreeBlockList.HeadNode;
    FreeBlock* found = nullptr;
    for (bNode* n = lowEnd ? head->Next : head->Prev; n != head; n = lowEnd ? n->Next : n->Prev) {
        FreeBlock* candidate = static_cast<FreeBlock*>(n);
        if (candidate->Size == size || candidate->Size >= size + MIN_BLOCK) {
            found = candidate;
            break;
        }
    }
    if (!found)
        return nullptr;

    char* base = reinterpret_cast<char*>(found);
    if (!lowEnd) {
        // Carving from the top leaves the block's record where it is.
        found->Size -= size;
        int remaining = found->Size;
        if (remaining == 0)
            found->Remove();
        Unpoison(base + remaining, size);
        return base + remaining;
    }

    if (found->Size > size)
        WriteFreeBlock(base + size, found->Size - size)->AddAfter(found);
    found->Remove();
    Unpoison(base, size);
    return base;
}

void MemoryPool::AddFreeMemory(void* block, int size)
{
    if (size == 0 || !PoolIsOpen(this))
        return;

    char* start = static_cast<char*>(block);
    bNode* head = &FreeBlockList.HeadNode;
    bNode* after = head->Next;
    while (after != head && reinterpret_cast<char*>(after) <= start)
        after = after->Next;
    bNode* before = after->Prev;
    FreeBlock* next = after != head ? static_cast<FreeBlock*>(after) : nullptr;
    FreeBlock* prev = before != head ? static_cast<FreeBlock*>(before) : nullptr;

    // Memory that is already free would be linked twice and the list would
    // hand it out twice; stop here instead of corrupting everything later.
    if ((next && start + size > reinterpret_cast<char*>(next)) ||
        (prev && reinterpret_cast<char*>(prev) + prev->Size > start)) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "bFree: the %d bytes at %p overlap free memory (freed twice?)", size, block);
        eeFatal(message);
    }

    FreeBlock* freed = WriteFreeBlock(start, size);
    freed->AddBefore(after);

    if (next && start + size == reinterpret_cast<char*>(next)) {
        freed->Size += next->Size;
        next->Remove();
        Poison(next, static_cast<long>(sizeof(FreeBlock)));
    }
    if (prev && reinterpret_cast<char*>(prev) + prev->Size == start) {
        prev->Size += freed->Size;
        freed->Remove();
        Poison(freed, static_cast<long>(sizeof(FreeBlock)));
    }
}

bool MemoryPool::RemoveMemory(void* p, int size)
{
    char* start = static_cast<char*>(p);
    if (size <= 0 || reinterpret_cast<uintptr_t>(start) % GRAIN != 0 || size % GRAIN != 0 || !PoolIsOpen(this))
        return false;
    char* end = start + size;

    bNode* head = &FreeBlockList.HeadNode;
    for (bNode* n = head->Next; n != head; n = n->Next) {
        FreeBlock* block = static_cast<FreeBlock*>(n);
        char* blockStart = reinterpret_cast<char*>(block);
        char* blockEnd = blockStart + block->Size;
        if (start < blockStart || end > blockEnd)
            continue;
        // What stays behind on either side must still be able to hold a record.
        long before = start - blockStart;
        long after = blockEnd - end;
        if ((before != 0 && before < MIN_BLOCK) || (after != 0 && after < MIN_BLOCK))
            continue;

        if (after > 0)
            WriteFreeBlock(end, static_cast<int>(after))->AddAfter(block);
        block->Size = static_cast<int>(before);
        if (before == 0)
            block->Remove();
        Unpoison(start, size);
        return true;
    }
    return false;
}

void MemoryPool::AddRange(void* p, int size)
{
    if (size <= 0)
        return;
    char* start = RoundUp(static_cast<char*>(p), GRAIN);
    char* end = RoundDown(static_cast<char*>(p) + size, GRAIN);
    if (end - start < MIN_BLOCK)
        return;

    for (int i = 0; i < NumRanges; ++i) {
        const Range& r = Ranges[i];
        if (start < r.Start + r.Size && r.Start < end) {
            char message[160];
            std::snprintf(message, sizeof message, "bAddMemory: the %d bytes at %p are already in the pool", size, p);
            eeFatal(message);
        }
    }
    if (NumRanges == MAX_RANGES)
        eeFatal("bAddMemory: a memory pool can be lent no more ranges");

    int length = static_cast<int>(end - start);
    Ranges[NumRanges++] = Range{start, length};
    AddFreeMemory(start, length);
}

bool MemoryPool::RemoveRange(void* p, int size)
{
    if (size <= 0)
        return true;
    char* start = RoundUp(static_cast<char*>(p), GRAIN);
    char* end = RoundDown(static_cast<char*>(p) + size, GRAIN);
    if (end - start < MIN_BLOCK)
        return true;

    int length = static_cast<int>(end - start);
    if (!RemoveMemory(start, length))
        return false;
    for (int i = 0; i < NumRanges; ++i) {
        if (Ranges[i].Start == start && Ranges[i].Size == length) {
            for (int j = i + 1; j < NumRanges; ++j)
                Ranges[j - 1] = Ranges[j];
            --NumRanges;
            Ranges[NumRanges] = Range{};
            break;
        }
    }
    return true;
}

int MemoryPool::CountFreeMemory() const
{
    int total = 0;
    for (const bNode* n = FreeBlockList.HeadNode.Next; n != &FreeBlockList.HeadNode; n = n->Next)
        total += static_cast<const FreeBlock*>(n)->Size;
    return total;
}

int MemoryPool::LargestFreeBlock() const
{
    int largest = 0;
    for (const bNode* n = FreeBlockList.HeadNode.Next; n != &FreeBlockList.HeadNode; n = n->Next) {
        int size = static_cast<const FreeBlock*>(n)->Size;
        if (size > largest)
            largest = size;
    }
    return largest;
}

int MemoryPool::LargestMalloc(int flags) const
{
    if (!PoolIsOpen(this))
        return 0;
    int largest = LargestFreeBlock();
    int result;
    if (flags & BMALLOC_ALIGN_64)
        result = largest - 68;
    else if (flags & BMALLOC_ALIGN_32)
        result = largest - 36;
    else
        result = largest - 20;
    return result < 16 ? 0 : result;
}

bool MemoryPool::Owns(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    for (int i = 0; i < NumRanges; ++i)
        if (c >= Ranges[i].Start && c < Ranges[i].Start + Ranges[i].Size)
            return true;
    return false;
}

void* bInitPlatformMemory()
{
    if (sPlatformBlock)
        return sPlatformBlock;
    bLinkOperatorNew();

    int megabytes = eeGetConfig().heapMegabytes;
    if (megabytes < 1 || megabytes > MAX_HEAP_MEGABYTES) {
        char message[120];
        std::snprintf(message, sizeof message, "a heap of %d MB is out of range (1 to %d MB)", megabytes,
                      MAX_HEAP_MEGABYTES);
        eeFatal(message);
    }
    int bytes = megabytes << 20;
    // The console's main memory: the host hands it over so that its DMA
    // channels can read display lists built anywhere in it.
    void* block = eeAllocateMainMemory(static_cast<std::size_t>(bytes));
    if (!block) {
        char message[120];
        std::snprintf(message, sizeof message, "the system could not give the game %d MB of memory", megabytes);
        eeFatalMemory(message);
    }

    std::lock_guard<std::mutex> lock(sMemoryLock);
    MemoryPools[0].AddRange(block, bytes);
    MemoryInitialized = 1;
    sPlatformBlock = block;
    return block;
}

void* bMalloc(int size, int flags) { return bMalloc(size, nullptr, 0, flags); }

void* bMalloc(int size, const char*, int, int flags)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    if (!MemoryInitialized) {
        char message[120];
        std::snprintf(message, sizeof message, "bMalloc: %d bytes asked for before memory was set up", size);
        eeFatal(message);
    }
    MemoryPool* pool = PoolOf(flags);
    if (!pool)
        NoSuchPool("bMalloc", flags & BMALLOC_POOL_MASK);

    void* p = MallocLocked(pool, size, flags);
    if (!p) {
        // The console stops at a breakpoint here; nothing can go on without
        // the memory.
        char message[200];
        std::snprintf(message, sizeof message,
                      "out of memory: bMalloc could not find %d bytes (flags 0x%x; largest free block %d bytes)",
                      size, static_cast<unsigned>(flags), pool->LargestFreeBlock());
        eeFatalMemory(message);
    }
    return p;
}

void bFree(void* p)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> lock(sMemoryLock);
    int number = HeaderToRead(&MemoryPools[0], p)->PoolNum();
    if (number >= NUM_MEMORY_POOLS)
        BadFree(p);
    FreeLocked(&MemoryPools[number], p);
}

void* bRealloc(void* p, int size, const char* name, int line, int flags)
{
    if (!p)
        return size == 0 ? nullptr : bMalloc(size, name, line, flags);
    if (size == 0) {
        bFree(p);
        return nullptr;
    }

    // The new block is taken while the old one still holds the data.
    void* fresh = bMalloc(size, name, line, flags);
    const AllocationHeader* header = HeaderOf(p);
    int oldUsable = header->Size() - header->FrontPadding - HEADER_SIZE;
    // The old block's size as asked for is not kept: its slack comes along.
    Unpoison(p, oldUsable);
    bMemCpy(fresh, p, size < oldUsable ? size : oldUsable);
    bFree(p);
    return fresh;
}

int bCountFreeMemory(int flags)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    MemoryPool* pool = PoolOf(flags);
    return pool ? pool->CountFreeMemory() : 0;
}

int bLargestMalloc(int flags)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    MemoryPool* pool = PoolOf(flags);
    return pool ? pool->LargestMalloc(flags) : 0;
}

void bAddMemory(void* p, int size, int pool)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    MemoryPool* target = PoolOf(pool);
    if (!target)
        NoSuchPool("bAddMemory", pool & BMALLOC_POOL_MASK);
    target->AddRange(p, size);
}

void bRemoveMemory(void* p, int size, int pool)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    MemoryPool* target = PoolOf(pool);
    if (!target)
        NoSuchPool("bRemoveMemory", pool & BMALLOC_POOL_MASK);
    // The caller is about to reuse the range; if a block in it is still in
    // use, going on would overwrite live objects.
    if (!target->RemoveRange(p, size)) {
        char message[160];
        std::snprintf(message, sizeof message, "bRemoveMemory: the %d bytes at %p are not wholly free in pool %d",
                      size, p, pool & BMALLOC_POOL_MASK);
        eeFatal(message);
    }
}

void* bDebugMalloc(int size, const char*, int)
{
    // There is no debugger to stop in; the block comes from the system heap.
    return std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
}

void bMarkMemory() {}
void bCheckMarkedMemory() {}
void bInitTrackingMemory() {}

void* bMallocFromPool(MemoryPool* pool, int size, int flags)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    return MallocLocked(pool, size, flags);
}

void bFreeToPool(MemoryPool* pool, void* p)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> lock(sMemoryLock);
    FreeLocked(pool, p);
}

bool bFreeIfPoolMemory(void* p)
{
    std::lock_guard<std::mutex> lock(sMemoryLock);
    if (!MemoryPools[0].Owns(p))
        return false;
    FreeLocked(&MemoryPools[0], p);
    return true;
}

void bMemCpy(void* dst, const void* src, int n)
{
    if (n <= 0)
        return;
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);

    if (((reinterpret_cast<uintptr_t>(d) | reinterpret_cast<uintptr_t>(s) | static_cast<uintptr_t>(n)) & 3) == 0) {
        while (n >= 16) {
            uint32_t words[4];
            std::memcpy(words, s, 16);
            std::memcpy(d, words, 16);
            d += 16;
            s += 16;
            n -= 16;
        }
        while (n >= 4) {
            uint32_t word;
            std::memcpy(&word, s, 4);
            std::memcpy(d, &word, 4);
            d += 4;
            s += 4;
            n -= 4;
        }
        return;
    }
    while (n-- > 0)
        *d++ = *s++;
}

void bMemSet(void* dst, int value, int n)
{
    if (n <= 0)
        return;
    unsigned char* d = static_cast<unsigned char*>(dst);
    unsigned char byte = static_cast<unsigned char>(value);

    if (((reinterpret_cast<uintptr_t>(d) | static_cast<uintptr_t>(n)) & 3) == 0) {
        uint32_t word = byte * 0x01010101u;
        uint32_t words[4] = {word, word, word, word};
        while (n >= 16) {
            std::memcpy(d, words, 16);
            d += 16;
            n -= 16;
        }
        while (n >= 4) {
            std::memcpy(d, &word, 4);
            d += 4;
            n -= 4;
        }
        return;
    }
    while (n-- > 0)
        *d++ = byte;
}
