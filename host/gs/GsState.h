// The Graphics Synthesizer's state shared by its parts: the register file
// (kept as the raw 64-bit values the game wrote, decoded where used), the
// vertices that drawing kicks hand to the rasteriser, and the local memory.
#pragma once

#include <cstdint>

#include "host/gs/libgraph.h"

// A field of a register value, as the decoders take it (every field fits 32 bits).
inline uint32_t gsField(uint64_t value, GsField f) { return static_cast<uint32_t>(gsGet(value, f)); }

struct GsRegs {
    uint64_t r[GS_NUM_REGISTERS];
    uint64_t priv[GS_NUM_PRIVILEGED];
};

// One vertex as the drawing kick leaves it: the values of RGBAQ, ST, UV and
// FOG at the kick, and the XYZ written.
struct GsVertex {
    uint16_t x, y;      // 12.4 fixed point, primitive coordinates (before XYOFFSET)
    uint32_t z;
    uint8_t r, g, b, a;
    float s, t, q;
    uint16_t u, v;      // 10.4 fixed point texel coordinates
    uint8_t fog;
};

constexpr int GS_LOCAL_MEMORY_BYTES = 4 * 1024 * 1024;
