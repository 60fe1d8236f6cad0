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

#include "host/vu1/Vu1Microcode.h"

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
// The current program's name, or "" when none is loaded.
const char* vu1CurrentProgram();
// Clears data memory, TOP/ITOP and the current program.
void vu1Reset();
