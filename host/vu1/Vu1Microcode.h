// VU1 as the game's display lists reach it: the block that names a
// microcode program (what a list links and uploads with MPG), the entry
// points that MSCAL carries into the programs with more than one, and VU1's
// start register. The programs themselves are the host's (Vu1Programs.h).
#pragma once

#include <cstdint>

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

// ---- Entry points -----------------------------------------------------------
// Micro addresses (8-byte units), as MSCAL carries them.

// The players' program: the pose upload calls the matrix entry; each strip of
// a body cluster ends with the entry for its bone count; head strips end with
// the head entry.
constexpr uint32_t PlayerVU1MatrixMultiply = 0;
constexpr uint32_t PlayerVU1OneBoneDraw = 0x40;
constexpr uint32_t PlayerVU1TwoBoneDraw = 0x80;
constexpr uint32_t PlayerVU1ThreeBoneDraw = 0xC0;
constexpr uint32_t PlayerVU1HeadDraw = 0x100;
constexpr uint32_t RegularBoneDrawEntryPoints[3] = {PlayerVU1OneBoneDraw, PlayerVU1TwoBoneDraw,
                                                    PlayerVU1ThreeBoneDraw};

// The crowd's program: the first strip of a member in strip buffer 0, 1 or 2,
// and any later strip. The program's listing gives them as byte addresses.
constexpr uint32_t CrowdVU1DrawFirstEntries[3] = {0x558 / 8, 0x570 / 8, 0x588 / 8};
constexpr uint32_t CrowdVU1DrawStripEntries[3] = {0x4F8 / 8, 0x518 / 8, 0x538 / 8};

// The scratches' program: entry 0 takes the constants, this one draws a line.
constexpr uint32_t VU1_SCRATCH_DRAW_ENTRY = 0x10;

// The shadows' program has one entry.
constexpr uint32_t VU1_SHADOW_ENTRY = 0;

// ---- The start register -----------------------------------------------------

// A write to VU1's start register (the CPU starting VU1 directly, e.g. from
// the vertical-blank handler): runs the current program at `entry` with TOP
// and ITOP as they stand. Thread-safe against running transfers.
void vu1Start(uint32_t entry);
