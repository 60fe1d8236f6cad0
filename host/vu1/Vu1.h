// Vector unit 1 as the display lists drive it.
//
// The microcode programs are C++ functions over VU1's 16 KB data memory that
// leave GIF packets in that memory and kick them to the GS (XGKICK, PATH1).
// Programs are registered by name. The microcode the game links into its
// lists is a small program block naming the program: the block's own VIF
// codes upload it with MPG, and an MPG of a block makes the named program
// current. MSCAL, MSCALF and MSCNT (or a write to VU1's start register) then
// run the current program; the micro address they carry is handed to the
// program as its entry point, so a program can offer several entries.
//
// Data memory is addressed in quadwords (0-1023); addresses wrap as the
// hardware's do.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t VU1_DATA_QUADWORDS = 1024;

// ---- For the programs -------------------------------------------------------

// Data memory, VU1_DATA_QUADWORDS quadwords; reached through vu1Word.
alignas(16) extern uint32_t vu1DataMemory[VU1_DATA_QUADWORDS * 4];

// The four 32-bit words of the quadword at `address` (wrapped). Inline: the
// programs and UNPACK reach every vertex through it.
inline uint32_t* vu1Word(uint32_t address) { return &vu1DataMemory[(address % VU1_DATA_QUADWORDS) * 4]; }
inline float* vu1Float(uint32_t address) { return reinterpret_cast<float*>(vu1Word(address)); }
// TOP and ITOP as the VIF set them when the program was started (XTOP, XITOP).
uint32_t vu1Top();
uint32_t vu1Itop();
// XGKICK: sends the GIF packet that starts at `address` (up to the tag with
// end-of-packet set, wrapping at the end of memory) on PATH1. A packet with
// no end within the whole memory is reported and not sent.
void vu1Kick(uint32_t address);
// XGKICK of a packet a program built outside data memory (the clipped
// triangles of host/vu1/Vu1Clip.h): `quadwords` quadwords of whole GIF tags,
// the last with end-of-packet, sent on PATH1 like a kick from data memory.
void vu1KickBuffer(const void* packet, size_t quadwords);
// The entry MSCNT continues at; defaults to the entry last started.
void vu1SetContinueEntry(uint32_t entry);

// A program: `entry` is the micro address of the MSCAL (or the continue entry).
using Vu1Program = void (*)(uint32_t entry);
// Names are at most 23 characters. Returns false for a duplicate or bad name.
bool vu1RegisterProgram(const char* name, Vu1Program program);
// Null when no program has that name.
Vu1Program vu1FindProgram(const char* name);

// ---- The program block ------------------------------------------------------

// "VU1P" as the block's first data word.
constexpr uint32_t VU1_PROGRAM_MAGIC = 0x50315556u;

// 48 bytes: one quadword of VIF codes (three NOPs and an MPG of the two
// quadwords that follow, to micro address 0), then the magic word, a zero
// word and the program's name, NUL-padded. A list links it with a REF of
// three quadwords; the start and end symbols of a linked program are the
// block's first and last quadwords.
struct alignas(16) Vu1ProgramBlock {
    uint32_t vif[4];
    uint32_t magic;
    uint32_t reserved;
    char name[24];
};
static_assert(sizeof(Vu1ProgramBlock) == 48, "a program block is three quadwords");

constexpr Vu1ProgramBlock vu1MakeProgramBlock(const char* name)
{
    Vu1ProgramBlock block{};
    block.vif[0] = block.vif[1] = block.vif[2] = 0;
    block.vif[3] = 0x4A000000u | (4u << 16);    // MPG of 4 doublewords at 0
    block.magic = VU1_PROGRAM_MAGIC;
    block.reserved = 0;
    for (int i = 0; i < 23 && name[i]; ++i)
        block.name[i] = name[i];
    return block;
}

// ---- For VIF1 and the host ---------------------------------------------------

// MPG: `doublewords` 64-bit words of microcode for micro address `address`.
// Returns false (reported) when the data is not a block naming a registered
// program; the current program is then none.
bool vu1LoadMicrocode(uint32_t address, const uint32_t* words, size_t doublewords);
// Starts the current program at `entry` with the given TOP and ITOP; reports
// a start with no program loaded and returns false.
bool vu1Run(uint32_t entry, uint32_t top, uint32_t itop);
// MSCNT: the current program at its continue entry.
bool vu1Continue(uint32_t top, uint32_t itop);
// A write to VU1's start register (the CPU starting VU1 directly, e.g. from
// the vertical-blank handler): runs the current program at `entry` with TOP
// and ITOP as they stand. Thread-safe against running transfers.
void vu1Start(uint32_t entry);
// The current program's name, or "" when none is loaded.
const char* vu1CurrentProgram();
// Clears data memory, TOP/ITOP and the current program.
void vu1Reset();
