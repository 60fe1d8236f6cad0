// Single triangle strips laid out like arena vertices, sent to the stadium
// vector-unit programs one packet each: the ice planes and the goal nets'
// netting use them.
//
// A vertex is three quadwords: S, T, Q and a spare word; R, G, B as floats
// (128.0 is full intensity) and an alpha word whose low byte counts; X, Y, Z
// and a W word whose bit 0x8000 marks a vertex that closes no triangle. The
// vertices are read where they lie, so they must stay unchanged until the
// display list has been drawn, and must be in memory DMA can read.
//
// One packet: a program link (when another program is resident), the three
// matrices unpacked to VU quadwords 0-11 relative to TOPS (so every half of
// the double buffer gets its own), then the strip block: the split-triangle
// GIF tag at 0x27, the strip's GIF tag at 0x28, the vertices from 0x29, and
// MSCAL 0.
#pragma once

#include <cstdint>

#include "host/gs/libgraph.h"

// While 0 neither sender emits anything.
extern int StripEnable;

// `numTri` is the strip's vertex count. `updateMat` above 0 starts a batch:
// the matrices are taken afresh from the transform state (with 1 the
// combined and clip matrices are rebuilt first); with 0 the batch's matrices
// are sent again. The full form sends local-to-view, view-to-screen and
// view-to-outer-clip for the clipping program; `flat` non-zero draws the
// strip untextured.
void renderSimpleStripF(void* dataP, int numTri, int updateMat, int flat);
// The fast form: local-to-screen, view-to-screen and FinalClip, for the
// program without clipping.
void renderSimpleStripFF(void* dataP, int numTri, int updateMat);
// renderSimpleStripFF as the prop drawer calls its strip senders.
void renderSimpleStripFFProp(void* dataP, int numTri, int updateMat, int);

// GIF tags of the strip block (low 64 bits; the register list is ST, RGBAQ,
// XYZF2 in both, the form the arena programs then write their depth in).
// The strip tag's NLOOP is added per strip.
// Gouraud shaded and blended; textured, or flat colour (the _FLAT tags).
constexpr uint64_t STRIP_SPLIT_TAG =
    gsGifTag(3, true, GS_GIF_PACKED, 3, true, gsPrim(GS_TRIANGLE, true, true, false, true));
constexpr uint64_t STRIP_SPLIT_TAG_FLAT =
    gsGifTag(3, true, GS_GIF_PACKED, 3, true, gsPrim(GS_TRIANGLE, true, false, false, true));
constexpr uint64_t STRIP_TAG = gsGifTag(0, true, GS_GIF_PACKED, 3, true, gsPrim(GS_TRISTRIP, true, true, false, true));
constexpr uint64_t STRIP_TAG_FLAT =
    gsGifTag(0, true, GS_GIF_PACKED, 3, true, gsPrim(GS_TRISTRIP, true, false, false, true));
constexpr uint64_t STRIP_REGISTERS = gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZF2});

// VU addresses relative to TOP, as the stadium programs read them.
constexpr uint32_t STRIP_VU_MATRICES = 0x00;   // three 4 x 4 matrices, rows
constexpr uint32_t STRIP_VU_SPLIT_TAG = 0x27;
constexpr uint32_t STRIP_VU_TAG = 0x28;
constexpr uint32_t STRIP_VU_VERTICES = 0x29;

// A longer strip goes out in several packets, each starting with the last
// two vertices of the one before, so that the strip carries on.
constexpr int STRIP_MAX_PACKET_VERTS = 84;

// List quadwords of one packet, program link included.
constexpr int STRIP_PACKET_QUADWORDS = 1 + 13 + 5;
