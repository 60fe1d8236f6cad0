// The arena programs: "stad_VU1_code" (the full one, for view-space
// matrices) and "stad_VU1_code2" (the fast one, for combined matrices).
// Input relative to TOP:
//   0-3    full: local to view;          fast: local to screen
//   4-7    view to screen (the fast program does not need it)
//   8-11   full: view to outer clip;     fast: local to outer clip
//   0x27   the GIF tag for split triangles (PRIM triangle)
//   0x28   the strip's GIF tag (NLOOP = vertex count; ST, RGBAQ, XYZ2)
//   0x29+  per vertex: S, T, Q and a spare word; R, G, B as floats and an
//          alpha word whose low byte counts; X, Y, Z and a W word whose bit
//          15 marks a vertex that closes no triangle
// The three matrices sit where the arena's own packets put them in each
// half of the double buffer, so the single-strip packets and the arena
// chains share one layout.
// Each vertex is rewritten in place as ST, RGBAQ and XYZ2 and the strip is
// kicked from 0x28. The strip draws a triangle only when all three of its
// vertices lie inside the clip matrix's unit cube. The full program also
// clips a triangle that crosses the cube (Vu1Clip.h) and draws the part
// inside as extra triangles after the strip, a list modelled on the
// split-triangle tag; the fast one drops it. The GS's scissor does the rest.
#include <cstdint>

#include "host/vu1/Vu1Vertex.h"
#include "host/vu1/Vu1Programs.h"

namespace {

constexpr uint32_t kFirst = 0;
constexpr uint32_t kViewToScreen = 4;
constexpr uint32_t kClip = 8;
constexpr uint32_t kSplitTag = 0x27;
constexpr uint32_t kStripTag = 0x28;
constexpr uint32_t kFirstVertex = 0x29;

// `full`: view-space matrices, and triangles that cross the clip cube are
// clipped to it and drawn with the split-triangle tag; otherwise combined
// matrices, and such triangles are dropped.
void RunStadium(bool full)
{
    const uint32_t top = vu1Top();
    const Vu1Matrix first = vu1ReadMatrix(top + kFirst);
    const Vu1Matrix viewToScreen = vu1ReadMatrix(top + kViewToScreen);
    const Vu1Matrix clipMatrix = vu1ReadMatrix(top + kClip);
    const uint32_t count = vu1Word(top + kStripTag)[0] & 0x7FFFu;
    Vu1StripClipper clipper(vu1Word(top + kSplitTag), full, Vu1Depth::Full32);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(top + kFirstVertex + 3 * i);
        uint32_t* rgba = vu1Word(top + kFirstVertex + 3 * i + 1);
        uint32_t* xyz = vu1Word(top + kFirstVertex + 3 * i + 2);

        const float local[4] = {vu1BitsFloat(xyz[0]), vu1BitsFloat(xyz[1]), vu1BitsFloat(xyz[2]), 1.0f};
        const bool noDrawing = (xyz[3] & VU1_NO_DRAWING) != 0;
        Vu1ClipVertex& vertex = clipper.Next();
        float* v = vertex.attr;
        if (full) {
            float view[4];
            vu1Transform(view, local, first);
            vu1Transform(v + VU1_SCREEN_X, view, viewToScreen);
            vu1Transform(vertex.clip, view, clipMatrix);
        } else {
            vu1Transform(v + VU1_SCREEN_X, local, first);
            vu1Transform(vertex.clip, local, clipMatrix);
        }
        v[VU1_S] = vu1BitsFloat(stq[0]);
        v[VU1_T] = vu1BitsFloat(stq[1]);
        v[VU1_Q] = vu1BitsFloat(stq[2]);
        v[VU1_RED] = vu1BitsFloat(rgba[0]);
        v[VU1_GREEN] = vu1BitsFloat(rgba[1]);
        v[VU1_BLUE] = vu1BitsFloat(rgba[2]);
        v[VU1_ALPHA] = static_cast<float>(rgba[3] & 0xFFu);
        const bool draws = clipper.Close(noDrawing);
        vu1WriteVertex(stq, rgba, xyz, v, draws, false, Vu1Depth::Full32);
    }
    vu1Kick(top + kStripTag);
    clipper.Kick();
}

} // namespace

void vu1Stadium(uint32_t) { RunStadium(true); }
void vu1StadiumFast(uint32_t) { RunStadium(false); }
