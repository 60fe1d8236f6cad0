// The base of every runtime object, and the memory hooks through which the
// runtime and the online service kit get all their memory. The application
// installs the hooks before the runtime is initialised.
#pragma once

#include <cstddef>

class cMemoryManager {
public:
    using tMalloc = void* (*)(unsigned int size);
    using tRealloc = void* (*)(void* block, unsigned int size);
    using tFree = void (*)(void* block);

    static tMalloc s_fcnMalloc;
    static tRealloc s_fcnRealloc;
    static tFree s_fcnFree;
    static tMalloc s_fcnOnlineKitMalloc;
    static tRealloc s_fcnOnlineKitRealloc;
    static tFree s_fcnOnlineKitFree;

    // Through s_fcnMalloc; a missing hook is a programming error.
    static void* Allocate(size_t size);
    // Through s_fcnFree, or the global delete when it is not set.
    static void Release(void* block);
};

class cRootObject {
public:
    virtual ~cRootObject() = default;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
    static void* operator new[](size_t size) noexcept;
    static void operator delete[](void* block);
};

// The online service kit's allocation: its own hooks when set, else the
// runtime's (allocation and reallocation), else null.
void* NetRuntimeOnlineKitMalloc(unsigned int size);
void* NetRuntimeOnlineKitRealloc(void* block, unsigned int size);
void NetRuntimeOnlineKitFree(void* block);
