// The table of VU1 microcode programs. Each program is a small block that
// names the host's program for it; linking puts a REF to the block into a
// display list, loading sends the program's own chain on VIF1 at once.
#pragma once

#include <cstdint>

struct Vu1ProgramBlock;

enum eVU1Program {
    VU1_CROWD = 1, VU1_LOADANIM = 2, VU1_PLAYER = 3, VU1_SCRATCH = 4, VU1_SHADOW = 6,
    VU1_SOLIDAMB = 7, VU1_SOLIDENV = 8, VU1_SOLID = 9, VU1_SOLIDLIT = 10, VU1_STAD = 11,
    VU1_STAD2 = 12, VU1_NUM_PROGRAMS = 13,
};

struct tVU1ProgramEntry {
    const Vu1ProgramBlock* start;   // the first quadword of the body
    const Vu1ProgramBlock* end;     // its last quadword
    bool linkable;
    bool loadable;
};

// The entry for an id; null for ids with no program (0, 5, out of range).
const tVU1ProgramEntry* GetVU1Program(int id);
// The name of the host program an id runs; "" for none.
const char* GetVU1ProgramName(int id);
// The one-quadword chain that loads a program (REFE to its body); null when
// the program is not loadable.
const void* GetVU1LoadChain(int id);

// Program bodies are referenced by display lists where they lie, so their
// memory is made readable by DMA once, before the first link or load.
void RegisterVU1Code();
