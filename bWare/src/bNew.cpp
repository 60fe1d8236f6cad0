// Objects of the game come from pool 0, 32-byte aligned, from the high end.
// Memory asked for before pool 0 exists, by a host thread (the standard
// library's threads, audio and input callbacks) or by the host's own work on
// the main thread (under eeHostHeap), comes from the system heap,
// and each block goes back to where it came from.
#include "bWare/inc/bMemory.h"

#include "host/ee/ee.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The strictest alignment the pool flags can express; stricter requests go to the system heap.
constexpr std::size_t LARGEST_POOL_ALIGNMENT = 128;

// Rounds up to the next alignment the pool offers: 48 gives 64, and the 0 passed by the plain
// forms of new gives 32.
int FlagsForAlignment(std::size_t alignment)
{
    if (alignment <= 32)
        return BMALLOC_ALIGN_32;
    if (alignment <= 64)
        return BMALLOC_ALIGN_64;
    return BMALLOC_ALIGN_128;
}

[[noreturn]] void NewFailed(std::size_t size)
{
    char message[120];
    std::snprintf(message, sizeof message, "out of memory: operator new could not find %zu bytes", size);
    eeFatalMemory(message);
}

void* SystemNew(std::size_t size, std::size_t alignment)
{
    // malloc may answer a zero size with null, which the caller would take for a failure.
    if (size == 0)
        size = 1;
    // malloc already meets this alignment. The 0 from the plain forms also ends here, which keeps
    // it out of the division below.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // aligned_alloc wants a whole number of alignment units.
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // The sum wraps for sizes near the top of size_t, leaving rounded too small. Normally it only
    // grows: 300 bytes at alignment 256 become 512.
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(alignment, rounded);
}

void* GameNew(std::size_t size, std::size_t alignment, bool nothrow)
{
    // MemoryInitialized drops back to 0 when pool 0 is destroyed at exit, so later requests take
    // the system path too.
    if (MemoryInitialized && eeIsMainThread() && !eeUsingHostHeap() && alignment <= LARGEST_POOL_ALIGNMENT) {
        // bMalloc takes an int, so a larger size must be stopped before the cast changes its
        // value.
        if (size > static_cast<std::size_t>(INT_MAX))
            NewFailed(size);
        return bMalloc(static_cast<int>(size), FlagsForAlignment(alignment));
    }
    void* p = SystemNew(size, alignment);
    // With nothrow the null goes back to the caller; otherwise the program ends here.
    if (!p && !nothrow)
        NewFailed(size);
    return p;
}

void GameDelete(void* p)
{
    if (!p)
        return;
    // The address alone decides the owner, so a block may be freed on another thread or in another
    // phase than the one that made it. free also accepts blocks from aligned_alloc.
    if (!bFreeIfPoolMemory(p))
        std::free(p);
}

} // namespace

// Empty on purpose: the call from bInitPlatformMemory makes the linker keep this object file, and
// with it the operators below, even when it sits in a static library.
void bLinkOperatorNew() {}

void* operator new(std::size_t size) { return GameNew(size, 0, false); }
void* operator new[](std::size_t size) { return GameNew(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return GameNew(size, 0, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return GameNew(size, 0, true); }

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return GameNew(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return GameNew(size, static_cast<std::size_t>(alignment), false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GameNew(size, static_cast<std::size_t>(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GameNew(size, static_cast<std::size_t>(alignment), true);
}

// The size and alignment passed to the forms below go unused, since the address finds the heap and
// a pool block's header holds its size.
void operator delete(void* p) noexcept { GameDelete(p); }
void operator delete[](void* p) noexcept { GameDelete(p); }
void operator delete(void* p, std::size_t) noexcept { GameDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { GameDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { GameDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { GameDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept { GameDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { GameDelete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { GameDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { GameDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { GameDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { GameDelete(p); }
