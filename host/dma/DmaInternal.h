// What the DMA, VIF1, VU1 and GIF path code share: the report of malformed
// transfers and the lock that keeps the machine to one caller at a time.
//
// A fault is counted and reported on the warning stream; after a
// burst of reports the rest are only counted, so a list that is broken every
// frame cannot flood the output.
#pragma once

#include <mutex>

// printf-style; the message names the unit and what was wrong.
void dmaFault(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dmaResetFaults();

// Held while a transfer runs or VU1 is started: the vertical-blank handler
// may start VU1 while the main thread sends a list.
std::recursive_mutex& dmaMachineMutex();
