// The DMA controller as the render code drives it: source chains on the
// VIF1 and GIF channels, the scratchpad, and the mapping between the 32-bit
// addresses that DMA tags carry and the program's own memory.
//
// Addresses. A DMA tag has room for a 32-bit address, but the program's
// memory lives anywhere in a 64-bit address space. Memory that DMA may read
// is therefore registered: each registered range is given its own window of
// a 32-bit DMA address space, and dmaAddress() turns a pointer into such a
// range into the address to put in a tag (or in TADR/MADR). The layout of
// that address space:
//   0x00000000-0x000FFFFF  never mapped, so that 0 and small values fault
//   0x00100000-0x6FFFFFFF  registered ranges, each starting on a 1 MB
//                          boundary plus the pointer's own offset within 16
//                          bytes (quadword alignment is kept)
//   0x70000000-0x7FFFFFFF  the scratchpad as the CPU addresses it (offset in
//                          the low 14 bits)
//   bit 31 set             the scratchpad as a tag's SPR bit selects it
// Main memory (pool 0), the display-list buffers inside it, and any static
// data the lists reference in place (VU1 program blocks) must be registered
// once; the scratchpad always is. Addresses are used as they are: code that
// builds tags must not reduce them to a 28-bit physical form.
//
// Transfers run to completion when a channel is started, so a channel reads
// idle as soon as the start returns and waiting on it never blocks. A chain
// that reads outside registered memory, nests calls too deep, uses an
// unknown tag, or never ends (a tag budget runs out) is malformed: it is
// reported once and the rest of it is dropped.
#pragma once

#include <cstddef>
#include <cstdint>

enum DmaChannel {
    DMA_VIF0 = 0, DMA_VIF1 = 1, DMA_GIF = 2, DMA_FROM_IPU = 3, DMA_TO_IPU = 4,
    DMA_SIF0 = 5, DMA_SIF1 = 6, DMA_SIF2 = 7, DMA_FROM_SPR = 8, DMA_TO_SPR = 9,
    DMA_NUM_CHANNELS = 10,
};

// Channel register blocks as the console maps them, and the offsets of the
// registers within a block.
constexpr uint32_t DMA_VIF1_BASE = 0x10009000u;
constexpr uint32_t DMA_GIF_BASE = 0x1000A000u;
enum DmaRegisterOffset {
    DMA_CHCR = 0x00, DMA_MADR = 0x10, DMA_QWC = 0x20, DMA_TADR = 0x30, DMA_ASR0 = 0x40,
    DMA_ASR1 = 0x50, DMA_SADR = 0x80,
};

// CHCR bits.
constexpr uint32_t DMA_CHCR_DIR_FROM_MEMORY = 0x001u;
constexpr uint32_t DMA_CHCR_MODE_CHAIN = 0x004u;
constexpr uint32_t DMA_CHCR_TTE = 0x040u;       // hand each tag's upper 64 bits to the VIF
constexpr uint32_t DMA_CHCR_TIE = 0x080u;       // a tag with IRQ set ends the transfer
constexpr uint32_t DMA_CHCR_STR = 0x100u;       // start / busy

// Source-chain tag ids (bits 28-30 of a tag).
enum DmaTagId {
    DMA_TAG_REFE = 0, DMA_TAG_CNT = 1, DMA_TAG_NEXT = 2, DMA_TAG_REF = 3, DMA_TAG_REFS = 4,
    DMA_TAG_CALL = 5, DMA_TAG_RET = 6, DMA_TAG_END = 7,
};

// The first 64 bits of a tag: quadword count, id, IRQ and address.
constexpr uint64_t dmaTag(DmaTagId id, uint32_t qwc, uint32_t address, bool irq = false)
{
    return static_cast<uint64_t>(qwc & 0xFFFFu) | static_cast<uint64_t>(id) << 28 |
           static_cast<uint64_t>(irq ? 1u : 0u) << 31 | static_cast<uint64_t>(address) << 32;
}

constexpr uint32_t DMA_SCRATCHPAD_BYTES = 16 * 1024;
constexpr uint32_t DMA_SCRATCHPAD_CPU_ADDRESS = 0x70000000u;
constexpr uint32_t DMA_SPR_BIT = 0x80000000u;
// A chain that reads more tags than this in one transfer never ends.
constexpr uint32_t DMA_TAG_BUDGET = 1u << 20;
// Nor does one that moves more data than this (quadwords; 256 MB).
constexpr uint64_t DMA_QUADWORD_BUDGET = 1ull << 24;

// Registers `bytes` of memory at `base` for DMA and returns the DMA address
// of `base`; 0 when the address space is full or the range overlaps one
// already registered. `name` appears in reports.
uint32_t dmaRegisterMemory(const void* base, size_t bytes, const char* name);
// Forgets a range registered with exactly this base. Returns false when none was.
bool dmaUnregisterMemory(const void* base);

// The DMA address of a pointer into registered memory or the scratchpad; 0
// for any other pointer.
uint32_t dmaAddress(const void* pointer);
// The memory behind `bytes` bytes at a DMA address (tag form or CPU form);
// null when any of it lies outside registered memory.
void* dmaResolve(uint32_t address, size_t bytes);

// The 16 KB scratchpad (64-byte aligned).
uint8_t* dmaScratchpad();

// Channel registers by console address (e.g. DMA_VIF1_BASE + DMA_TADR).
// Writing CHCR with STR set runs the transfer before returning.
void dmaWriteRegister(uint32_t address, uint32_t value);
uint32_t dmaReadRegister(uint32_t address);

// Starts a source chain on a channel: TADR = tagAddress, QWC = 0, CHCR =
// control (0x105, or 0x145 with tag transfer) with chain mode and STR set.
// Returns when the chain has ended.
void dmaStartChain(int channel, uint32_t tagAddress, uint32_t control);
// Starts a normal (non-chain) transfer of qwc quadwords from address.
void dmaStartNormal(int channel, uint32_t address, uint32_t qwc, uint32_t control);
bool dmaChannelBusy(int channel);
void dmaWaitChannel(int channel);

// Clears every channel, the VIF1, VU1 and GIF path state (not the GS) and
// the fault counters. Registered memory stays registered.
void dmaReset();
// The library call the game's start-up makes: mode 1 resets the controller
// and every channel (dmaReset); 0 leaves them.
int sceDmaReset(int mode);

// Malformed transfers seen since the last reset (each was reported once).
unsigned dmaFaultCount();
