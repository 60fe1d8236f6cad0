/*
 * Turns screen-space vertices in VU1 data memory, a colour and a position quadword each, into one
 * GIF packet and kicks it, without transforming or clipping.
 */
#include <cstdint>

#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "host/gs/libgraph.h"

void vu1TestTriangles(uint32_t)
{
    uint32_t top = vu1Top();
    uint32_t count = vu1Word(top)[0] & 0x7FFFu;
    // The packet follows the input: 3 vertices fill top + 1 to top + 6, so the tag goes at top +
    // 7.
    uint32_t out = top + 1 + 2 * count;

    // PACKED, end of packet, PRIM given: triangles with Gouraud shading.
    constexpr uint64_t kPrim = gsPrim(GS_TRIANGLE, true);
    uint64_t tagLow = gsGifTag(count, true, GS_GIF_PACKED, 2, true, kPrim);
    uint64_t tagHigh = gsGifRegisters({GS_RGBAQ, GS_XYZ2});
    uint32_t* tag = vu1Word(out);
    tag[0] = static_cast<uint32_t>(tagLow);
    tag[1] = static_cast<uint32_t>(tagLow >> 32);
    tag[2] = static_cast<uint32_t>(tagHigh);
    tag[3] = 0;

    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* colour = vu1Word(top + 1 + 2 * i);
        const float* position = vu1Float(top + 2 + 2 * i);
        uint32_t* rgbaq = vu1Word(out + 1 + 2 * i);
        for (int c = 0; c < 4; ++c)
            rgbaq[c] = colour[c] & 0xFFu;
        uint32_t* xyz = vu1Word(out + 2 + 2 * i);
        // 100.5 becomes 1608 in 12.4; the mask makes coordinates below 0 or from 4096 up wrap.
        xyz[0] = vu1ToFixed4(position[0]) & 0xFFFFu;
        xyz[1] = vu1ToFixed4(position[1]) & 0xFFFFu;
        xyz[2] = vu1ToDepth(position[2]);
        xyz[3] = 0;
    }
    vu1Kick(out);
}
