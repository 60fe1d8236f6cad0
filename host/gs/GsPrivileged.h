// The Graphics Synthesizer as the CPU reaches it directly, not through a
// GIF packet: its privileged registers (the display circuits, CSR, the
// signal and label IDs), memory-mapped on the console, and the FIFO a
// local-to-host transfer is read back through.
#pragma once

#include <cstdint>

#include "host/gs/libgraph.h"

// CSR bits the host models.
constexpr uint64_t GS_CSR_SIGNAL = 1u << 0;
constexpr uint64_t GS_CSR_FINISH = 1u << 1;
constexpr uint64_t GS_CSR_HSINT = 1u << 2;
constexpr uint64_t GS_CSR_VSINT = 1u << 3;
constexpr uint64_t GS_CSR_EDWINT = 1u << 4;
constexpr uint64_t GS_CSR_FLUSH = 1u << 8;
constexpr uint64_t GS_CSR_RESET = 1u << 9;
constexpr uint64_t GS_CSR_FIELD = 1u << 13;
constexpr uint64_t GS_CSR_FIFO_EMPTY = 1u << 14;

// Privileged registers (GsPrivilegedRegister). Writing CSR clears the event
// bits written as 1 and resets the GS (registers, not memory) on RESET;
// SIGLBLID is also written by SIGNAL and LABEL. Reading CSR gives the event
// bits, a FIFO that is always empty and the field of the vertical blank count.
void gsWritePrivileged(int reg, uint64_t value);
uint64_t gsReadPrivileged(int reg);

// Local-to-host transfer: copies up to qwc quadwords of the pending transfer's
// data to out (the last quadword zero-padded) and returns how many were
// given; 0 when no local-to-host transfer is pending.
int gsReadTransferData(void* out, int qwc);
