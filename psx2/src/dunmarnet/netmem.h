// The memory hooks the online interface gives the network runtime and the
// online service kit: all of it comes from the game's pool.
#pragma once

void* NetRuntimeMallocMethod(unsigned int size);
void* NetRuntimeReallocMethod(void* block, unsigned int size);
void NetRuntimeFreeMethod(void* block);
void* OnlinekitMallocMethod(unsigned int size);
void* OnlinekitReallocMethod(void* block, unsigned int size);
void OnlinekitFreeMethod(void* block);
// Installs the six as the runtime's hooks.
void InstallNetMemoryHooks();
