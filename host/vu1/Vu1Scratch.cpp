// "ScratchVU1Draw": the ice scratches. Input (absolute VU addresses):
//   0-3    local to outer clip, rows
//   4-7    local to screen, rows
//   8      R, G, B as integers, the lines' height z as a float
//   for each input buffer B (9, 347 and 685):
//     B+1, B+2   constants of the program
//     B+3        the GIF tag for the strip (PRIM triangle strip, ST, RGBAQ,
//                then XYZF2 or XYZ2, the depth written in the form it
//                names); NLOOP is filled in per line
//     B+9        word 0 the vertex count (two per point), word 1 the alpha
//     B+14+6p    word 0 point p's alpha byte (not used: the line's alpha
//                counts)
//     B+15+3v    words 0 and 1: vertex v's x and y in millimetres; a point's
//                two edge points are vertices 2p and 2p+1
// Entry 0 takes the constants (nothing to do: they stay where they are).
// Entry 0x10 draws the line whose buffer ITOP names (ITOP = B+9) as a strip
// of quads between its points: s runs 0 to 1 across the line, t one unit
// per point. The strip is written over the buffer from B+3 and kicked from
// there; triangles that cross the clip cube are clipped (Vu1Clip.h).
#include <cstdint>

#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

constexpr uint32_t kClip = 0;
constexpr uint32_t kScreen = 4;
constexpr uint32_t kColour = 8;
constexpr uint32_t kCountFromItop = 0;
constexpr uint32_t kPointsFromItop = 6;    // B+15
constexpr uint32_t kMaxVertices = 2 * 20;

void DrawLine()
{
    const uint32_t itop = vu1Itop();
    // ITOP is B+9; the strip's tag is at B+3.
    const uint32_t tagAddress = itop - 6;
    uint32_t vertices = vu1Word(itop + kCountFromItop)[0] & 0xFFFFu;
    if (vertices > kMaxVertices)
        vertices = kMaxVertices;
    const float alpha = static_cast<float>(vu1Word(itop + kCountFromItop)[1] & 0xFFu);

    // Everything is read before the strip is written over the input.
    float xy[kMaxVertices][2];
    for (uint32_t v = 0; v < vertices; ++v) {
        const uint32_t* in = vu1Word(itop + kPointsFromItop + 3 * v);
        xy[v][0] = static_cast<float>(static_cast<int32_t>(in[0])) / 1000.0f;
        xy[v][1] = static_cast<float>(static_cast<int32_t>(in[1])) / 1000.0f;
    }
    const Vu1Matrix clipMatrix = vu1ReadMatrix(kClip);
    const Vu1Matrix screen = vu1ReadMatrix(kScreen);
    const uint32_t* colour = vu1Word(kColour);
    const float z = vu1BitsFloat(colour[3]);

    uint32_t* tag = vu1Word(tagAddress);
    tag[0] = (tag[0] & ~0x7FFFu) | 0x8000u | vertices;
    const Vu1Depth depth = vu1DepthOfTag(tag);
    Vu1StripClipper clipper(tag, true, depth);
    Vu1StripCursor cursor;
    for (uint32_t v = 0; v < vertices; ++v) {
        const float local[4] = {xy[v][0], xy[v][1], z, 1.0f};
        Vu1ClipVertex& vertex = clipper.Next(cursor);
        float* a = vertex.attr;
        vu1Transform(a + VU1_SCREEN_X, local, screen);
        vu1Transform(vertex.clip, local, clipMatrix);
        a[VU1_S] = static_cast<float>(v & 1u);
        a[VU1_T] = static_cast<float>(v >> 1);
        a[VU1_Q] = 1.0f;
        a[VU1_RED] = static_cast<float>(colour[0]);
        a[VU1_GREEN] = static_cast<float>(colour[1]);
        a[VU1_BLUE] = static_cast<float>(colour[2]);
        a[VU1_ALPHA] = alpha;
        const bool draws = clipper.Close(cursor, false);
        uint32_t* out = vu1Word(tagAddress + 1 + 3 * v);
        vu1WriteVertex(out, vu1Word(tagAddress + 2 + 3 * v), vu1Word(tagAddress + 3 + 3 * v), a, draws, false, depth);
    }
    vu1Kick(tagAddress);
    clipper.Kick();
}

} // namespace

void vu1Scratch(uint32_t entry)
{
    if (entry == VU1_SCRATCH_DRAW_ENTRY)
        DrawLine();
}
