// GS register writes sent as one GIF packet of A+D pairs: the GIF tag, then
// each write as its value and its register. Most go into the display list as
// a DMA CNT block of their own whose VIF DIRECT hands the packet to the GIF;
// some blocks carry the packet ahead of their other VIF codes.
#pragma once

#include <cstdint>

// One A+D write as the GIF reads it.
struct tGsAD {
    uint64_t data;
    uint64_t reg;
};

// How the GIF tag lists the writes: one loop per write with the one A+D
// descriptor, or every write in one loop with a descriptor each (at most 16),
// as the arena's and the bench's texture blocks send them.
enum eGsADLoops { GS_AD_LOOP_PER_WRITE, GS_AD_ONE_LOOP };

// The VIF codes a block may start with before its DIRECT: wait for VIF1's
// earlier work, or for every path to the GS. A block that need not wait
// starts with a NOP (0).
constexpr uint32_t GS_PACKET_FLUSH = 0x11000000u;
constexpr uint32_t GS_PACKET_FLUSHA = 0x13000000u;

// Quadwords of a whole block of `count` writes: the DMA tag, the GIF tag and
// one per write.
constexpr int GsRegisterBlockQuadwords(int count) { return count + 2; }

// The GIF tag (packed, end of packet) and the writes at p, which is on a
// quadword boundary; returns the quadword after the last write.
uint64_t* PutGsRegisterWrites(uint64_t* p, const tGsAD* writes, int count, eGsADLoops loops = GS_AD_LOOP_PER_WRITE);

// A whole block at p: the DMA CNT tag, `flush` and the DIRECT, then the GIF
// packet; returns the quadword after it.
uint64_t* PutGsRegisterBlock(uint64_t* p, const tGsAD* writes, int count, uint32_t flush = GS_PACKET_FLUSH,
                             eGsADLoops loops = GS_AD_LOOP_PER_WRITE);

// The same appended at CURdbP. When the list has no room the writes are
// dropped (and counted) and the answer is false.
bool AddGsRegisterBlock(const tGsAD* writes, int count, uint32_t flush = GS_PACKET_FLUSH,
                        eGsADLoops loops = GS_AD_LOOP_PER_WRITE);
bool AddGsRegister(uint64_t reg, uint64_t value, uint32_t flush = GS_PACKET_FLUSH);
