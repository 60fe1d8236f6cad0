// What the online kit's fuzz targets share: the kit's memory from the C heap
// and a failed invariant that stops the run with its name.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

namespace onlinekitfuzz {

inline void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
inline void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
inline void Free(void* block) { std::free(block); }

inline void InstallHooks()
{
    cMemoryManager::s_fcnOnlineKitMalloc = Malloc;
    cMemoryManager::s_fcnOnlineKitRealloc = Realloc;
    cMemoryManager::s_fcnOnlineKitFree = Free;
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnRealloc = Realloc;
    cMemoryManager::s_fcnFree = Free;
}

[[noreturn]] inline void Broken(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

}  // namespace onlinekitfuzz
