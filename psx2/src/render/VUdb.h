// Double-buffered VU1 display lists. While parallel rendering is on the CPU
// appends frame N's drawing to one list while VIF1 and VU1 draw frame N-1's
// from the other; "PSXparallel" closes the written list once a frame, hands
// it to VIF1 and starts the next one.
#pragma once

#include <cstdint>

// 1 while parallel rendering is on.
extern int underSJC;

constexpr int VUDB_BYTES = 1040000;
// 16 bytes of each list stay free for the closing tag.
constexpr int VUDB_USABLE_BYTES = VUDB_BYTES - 16;

extern uint64_t* VUdb0;
extern uint64_t* VUdb1;
// [0] the finished list (handed over last), [1] the list being written.
extern uint64_t* VUdbP[2];
extern uint64_t* VUdbPBottom[2];
// Every packet builder writes at CURdbP and advances it by whole quadwords
// (two 64-bit words); it never passes CURdbPBottom.
extern uint64_t* CURdbP;
extern uint64_t* CURdbPBottom;

extern int currentProgram;
extern int codeP;
extern int codePdb;
extern int bCheckForDuplicateProgramLinks;

// Work that did not fit in the list being written and was dropped, and the
// lists handed to VIF1 and dropped since start-up.
extern uint32_t nVUdbDroppedPackets;
extern uint32_t nVUdbListsSent;
extern uint32_t nVUdbListsDropped;

// Per-object constants read by the programs at VU addresses 0, 0x24 and
// 0x25 of each half: three 4 x 4 matrices (set by the transform code), the
// near-plane distance of the active camera and the ambient multiplier.
extern float VU1Matrices[3][16];
extern float VU1NearZ;
extern float ambMUL[4];

void ParallelRenderOn();
void ParallelRenderOff();
void SetUpVUdb();
// Once a frame: closes and hands over the written list. 1 when one was closed.
int RenderVUdb();

// Room for `quadwords` more in the list being written; when there is none
// the caller drops its work for this frame and it is counted. Inline: every
// packet builder asks before every packet, the crowd for each spectator.
inline bool VUdbRoom(int quadwords)
{
    if (CURdbP && CURdbPBottom && CURdbP + 2 * quadwords <= CURdbPBottom)
        return true;
    ++nVUdbDroppedPackets;
    return false;
}

uint64_t* LinkVU1Program(int id, uint64_t* pointer);
void LoadVU1Program(int id);
void ResetVU1code();
void SetDB(int base, int offset);
uint64_t* SetDBinplace(uint64_t* pointer, int base, int offset);
uint64_t* BuildBothDmaMatrices(uint64_t* pointer);
