// Start-up of the base library and its debug services: the breakpoint trap
// used for unrecoverable errors, a pointer check, and the cycle-counter ticker.
#pragma once

void bWareInit();
void bInitTicker();

// Stops the program: used where nothing sensible can follow (memory
// exhausted, fatal disc error, missing resources).
[[noreturn]] void bBreak();

using bAssertCallbackFn = void (*)(const char* expression, const char* file, int line);
void bSetAssertCallback(bAssertCallbackFn callback);
bAssertCallbackFn bGetAssertCallback();

// True when p could be the address of program data: at or above 0x80000 and
// below the top of the user address space. It cannot prove a pointer good,
// only catch small integers and wild values passed as pointers.
bool bIsValidPointer(const void* p);

// The development monitor's version on a host-link kit, 0 elsewhere.
int bGetMonitorVersion();

// The CPU cycle counter (300 MHz, 32 bits; wraps every 14.3 s).
unsigned int bGetTicker();
// Milliseconds between two ticker readings, across one wrap.
float bGetTickerDifference(unsigned int earlier, unsigned int later);
