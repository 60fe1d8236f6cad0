// The I/O processor's heap as the main processor reaches it: blocks of I/O
// processor memory for data the main side sends there by SIF DMA.
#pragma once

// Once, before the first allocation; 0.
int sceSifInitIopHeap();
// The I/O processor address of a new block of `bytes` (64-byte aligned), or 0
// when the heap cannot hold it.
unsigned int sceSifAllocIopHeap(int bytes);
// Frees a block; 0, or -1 for an address no block starts at.
int sceSifFreeIopHeap(unsigned int address);

// ---- Host side ----
// Bytes still free in the heap (tests).
int iopHeapFreeBytes();
