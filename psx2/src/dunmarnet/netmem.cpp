/*
 * Routes the memory requests of the network runtime and of the online kit to the game's allocator.
 * InstallNetMemoryHooks stores the six functions in cMemoryManager's static pointers, and the two
 * sets differ just in the label they pass along.
 */
#include "psx2/src/dunmarnet/netmem.h"

#include "bWare/inc/bMemory.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

void* NetRuntimeMallocMethod(unsigned int size) { return bMalloc(static_cast<int>(size), "netruntime", 0, 0x10); }

void* NetRuntimeReallocMethod(void* block, unsigned int size)
{
    return bRealloc(block, static_cast<int>(size), "netruntime realloc", 0, 0x10);
}

void NetRuntimeFreeMethod(void* block) { bFree(block); }

void* OnlinekitMallocMethod(unsigned int size) { return bMalloc(static_cast<int>(size), "onlinekit", 0, 0x10); }

void* OnlinekitReallocMethod(void* block, unsigned int size)
{
    return bRealloc(block, static_cast<int>(size), "onlinekit realloc", 0, 0x10);
}

void OnlinekitFreeMethod(void* block) { bFree(block); }

// Each set must be replaced as a whole: a block obtained through bMalloc has to go back through
// bRealloc or bFree.
void InstallNetMemoryHooks()
{
    cMemoryManager::s_fcnMalloc = NetRuntimeMallocMethod;
    cMemoryManager::s_fcnRealloc = NetRuntimeReallocMethod;
    cMemoryManager::s_fcnFree = NetRuntimeFreeMethod;
    cMemoryManager::s_fcnOnlineKitMalloc = OnlinekitMallocMethod;
    cMemoryManager::s_fcnOnlineKitRealloc = OnlinekitReallocMethod;
    cMemoryManager::s_fcnOnlineKitFree = OnlinekitFreeMethod;
}
