// The rigid-model programs' inputs for the program tests and benchmarks:
// view space is world space, the clip cube's near face at depth 1 and its
// far face at 1000; the screen has `scale` pixels per unit at depth 1 around
// the GS centre, w = z.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/vu1/Vu1.h"

// Matrices, lights (three directions, then three colours and the ambient
// colour), the ambient multiplier 1 and the output tag for `count` vertices
// drawn with `prim`; the vertices themselves are the caller's.
inline void UploadRigidInputs(uint32_t top, float scale, const float lights[7][4], uint64_t count, uint64_t prim)
{
    const float n = 1.0f, f = 1000.0f;
    const float clip[4][4] = {
        {0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, (f + n) / (f - n), 1}, {0, 0, -2 * f * n / (f - n), 0}};
    const float object[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float screen[4][4] = {{scale, 0, 0, 0}, {0, scale, 0, 0}, {2048, 2048, 1000, 1}, {0, 0, 0, 0}};
    for (uint32_t r = 0; r < 4; ++r) {
        std::memcpy(vu1Float(top + r), clip[r], 16);
        std::memcpy(vu1Float(top + 4 + r), object[r], 16);
        std::memcpy(vu1Float(top + 8 + r), screen[r], 16);
    }
    for (uint32_t r = 0; r < 7; ++r)
        std::memcpy(vu1Float(top + 12 + r), lights[r], 16);
    const float one[4] = {1, 1, 1, 1};
    std::memcpy(vu1Float(top + 0x25), one, 16);
    const uint64_t low = count | 1ull << 15 | 1ull << 46 | prim << 47 | 3ull << 60;
    uint32_t* tag = vu1Word(top + 0x28);
    tag[0] = static_cast<uint32_t>(low), tag[1] = static_cast<uint32_t>(low >> 32), tag[2] = 0x412, tag[3] = 0;
}
