// "CrowdVU1Draw": the spectators. Input (absolute VU addresses):
//   0-3    FinalClip: local (world) to outer clip, rows
//   4-7    local (world) to screen, rows
//   8      the three strip-buffer addresses, then 0
//   9      the member-buffer halves: the next one to take, the one in use
//   a member half h: h the light (three floats: half the local ambient
//          less 128 per channel), h+1 to h+4 the member's matrix, from h+5
//          its positions (three signed integers each, 0.02 m per unit)
//   a strip buffer B: B the A+D tag, B+1 TEXFLUSH, B+2 TEX0_1, B+3 the
//          strip's tag, from B+4 three quadwords per vertex: S, T, Q and
//          the position index (bit 15: the vertex closes no triangle); the
//          colour bytes as words; the output slot
// A first-strip entry takes the next member half (the CPU flips halves per
// member, and so does the program: it swaps the two words of 9); a strip
// entry uses the half of the member's first strip. ITOP is the strip's
// vertex count. Each vertex becomes ST, RGBAQ and XYZF2 in its three
// quadwords, the strip's tag gets its loop count, and the buffer is kicked
// from B. Triangles that cross the outer clip cube are clipped (Vu1Clip.h).
#include <cstdint>
#include <utility>

#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

constexpr uint32_t kClip = 0;
constexpr uint32_t kScreen = 4;
constexpr uint32_t kStripBuffers = 8;
constexpr uint32_t kMemberHalves = 9;
constexpr uint32_t kMaxVertices = 255;

void DrawStrip(uint32_t buffer, bool first)
{
    uint32_t* halves = vu1Word(kMemberHalves);
    if (first)
        std::swap(halves[0], halves[1]);
    const uint32_t half = halves[1];
    const uint32_t base = vu1Word(kStripBuffers)[buffer];
    uint32_t count = vu1Itop() & 0x3FFu;
    if (count > kMaxVertices)
        count = kMaxVertices;

    const Vu1Matrix clipMatrix = vu1ReadMatrix(kClip);
    const Vu1Matrix screen = vu1ReadMatrix(kScreen);
    const Vu1Matrix member = vu1ReadMatrix(half + 1);
    const float* light = vu1Float(half);
    float scale[3];
    for (int c = 0; c < 3; ++c)
        scale[c] = (128.0f + 2.0f * light[c]) / 128.0f;

    uint32_t* tag = vu1Word(base + 3);
    tag[0] = (tag[0] & ~0x7FFFu) | 0x8000u | count;
    Vu1StripClipper clipper(tag, true, Vu1Depth::Fog24);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(base + 4 + 3 * i);
        uint32_t* rgb = vu1Word(base + 5 + 3 * i);
        uint32_t* out = vu1Word(base + 6 + 3 * i);
        const uint32_t index = stq[3] & 0x7FFFu;
        const bool noDrawing = (stq[3] & VU1_NO_DRAWING) != 0;
        const uint32_t* p = vu1Word(half + 5 + index);
        const float local[4] = {0.02f * static_cast<float>(static_cast<int32_t>(p[0])),
                                0.02f * static_cast<float>(static_cast<int32_t>(p[1])),
                                0.02f * static_cast<float>(static_cast<int32_t>(p[2])), 1.0f};
        float world[4];
        vu1Transform(world, local, member);
        Vu1ClipVertex& vertex = clipper.Next();
        float* v = vertex.attr;
        vu1Transform(v + VU1_SCREEN_X, world, screen);
        vu1Transform(vertex.clip, world, clipMatrix);
        v[VU1_S] = vu1BitsFloat(stq[0]);
        v[VU1_T] = vu1BitsFloat(stq[1]);
        v[VU1_Q] = vu1BitsFloat(stq[2]);
        v[VU1_RED] = static_cast<float>(rgb[0] & 0xFFu) * scale[0];
        v[VU1_GREEN] = static_cast<float>(rgb[1] & 0xFFu) * scale[1];
        v[VU1_BLUE] = static_cast<float>(rgb[2] & 0xFFu) * scale[2];
        v[VU1_ALPHA] = 128.0f;
        const bool draws = clipper.Close(noDrawing);
        vu1WriteVertex(stq, rgb, out, v, draws, false, Vu1Depth::Fog24);
    }
    vu1Kick(base);
    clipper.Kick();
}

} // namespace

void vu1Crowd(uint32_t entry)
{
    for (uint32_t k = 0; k < 3; ++k) {
        if (entry == CrowdVU1DrawFirstEntries[k])
            return DrawStrip(k, true);
        if (entry == CrowdVU1DrawStripEntries[k])
            return DrawStrip(k, false);
    }
}
