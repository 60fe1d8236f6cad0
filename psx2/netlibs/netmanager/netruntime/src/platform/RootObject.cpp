/*
 * Routes the runtime's memory requests through function pointers that have to be set from outside.
 * The new and delete of cRootObject go through cMemoryManager, while the online kit's functions
 * look first at hooks of their own. s_fcnMalloc must be set before the first cRootObject is made,
 * since Allocate has no other source.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTarget.h"

cMemoryManager::tMalloc cMemoryManager::s_fcnMalloc = nullptr;
cMemoryManager::tRealloc cMemoryManager::s_fcnRealloc = nullptr;
cMemoryManager::tFree cMemoryManager::s_fcnFree = nullptr;
cMemoryManager::tMalloc cMemoryManager::s_fcnOnlineKitMalloc = nullptr;
cMemoryManager::tRealloc cMemoryManager::s_fcnOnlineKitRealloc = nullptr;
cMemoryManager::tFree cMemoryManager::s_fcnOnlineKitFree = nullptr;

void* cMemoryManager::Allocate(size_t size)
{
    NETRUNTIME_ASSERT(NULL != s_fcnMalloc);
    return s_fcnMalloc(static_cast<unsigned int>(size));
}

void cMemoryManager::Release(void* block)
{
    // Null stops here, so a free hook need not handle it.
    if (!block)
        return;
    if (s_fcnFree)
        s_fcnFree(block);
    else
        ::operator delete(block);
}

// A hook that answers null makes the new expression give null, which the
// runtime's callers check (-16).
void* cRootObject::operator new(size_t size) noexcept { return cMemoryManager::Allocate(size); }
void cRootObject::operator delete(void* block) { cMemoryManager::Release(block); }
void* cRootObject::operator new[](size_t size) noexcept { return cMemoryManager::Allocate(size); }
void cRootObject::operator delete[](void* block) { cMemoryManager::Release(block); }

// The kit's own hook comes first, then the general one; with neither set the answer is null.
void* NetRuntimeOnlineKitMalloc(unsigned int size)
{
    if (cMemoryManager::s_fcnOnlineKitMalloc)
        return cMemoryManager::s_fcnOnlineKitMalloc(size);
    if (cMemoryManager::s_fcnMalloc)
        return cMemoryManager::s_fcnMalloc(size);
    return nullptr;
}

void* NetRuntimeOnlineKitRealloc(void* block, unsigned int size)
{
    // Chosen separately from the malloc hook, so the two should be set together: a block must be
    // resized by the allocator it came from.
    if (cMemoryManager::s_fcnOnlineKitRealloc)
        return cMemoryManager::s_fcnOnlineKitRealloc(block, size);
    if (cMemoryManager::s_fcnRealloc)
        return cMemoryManager::s_fcnRealloc(block, size);
    return nullptr;
}

void NetRuntimeOnlineKitFree(void* block)
{
    if (!block)
        return;
    if (cMemoryManager::s_fcnOnlineKitFree)
        cMemoryManager::s_fcnOnlineKitFree(block);
    else
        ::operator delete(block);
}
