// Packets that hand geometry to the solid-geometry vector-unit programs.
//
// VU1 data memory of one half of the double buffer, in quadwords from the
// half's base:
//   0-3    clip matrix (a vertex is drawn only inside its unit cube)
//   4-7    the object's matrix (local to world)
//   8-11   current transform (world to screen)
//   12-14  light directions, 15-18 light colours (lit programs)
//   0x25   ambient multiplier (lit programs)
//   0x28   the output GIF tag (NLOOP = vertex count, PRIM, ST RGBAQ XYZF2)
//   0x29+  three quadwords per vertex: texture-and-colour, normal (lit
//          programs; skipped by the others), position
// The programs rewrite each vertex's three quadwords in place as its ST,
// RGBAQ and XYZF2 and kick the strip from 0x28, so 62 vertices fill a half.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

// A cluster is sent in packets of at most this many vertices; consecutive
// packets share VU_CHUNK_OVERLAP vertices so that the strip carries on.
constexpr int VU_CHUNK_VERTS = 62;
constexpr int VU_CHUNK_OVERLAP = 2;

// Output primitives: triangle strip, Gouraud, alpha blended, with and
// without texture.
constexpr uint64_t VU_PRIM_TEXTURED = 0x5C;
constexpr uint64_t VU_PRIM_UNTEXTURED = 0x4C;

// TEX0 values with a meaning of their own: an untextured first chunk, and
// an untextured later chunk (which lands harmlessly in TEX0_1).
constexpr uint64_t VU_TEX0_UNTEXTURED = 0xDEAD;
constexpr uint64_t VU_TEX0_UNTEXTURED_NEXT = 0xDEAD0;

// The clip matrix sent with each packet.
extern bMatrix4x4 FinalClip;

// The post-render packet: positions and texture-and-colour vectors (16 bytes
// each) referenced where they lie, so they must not change until the list
// has been drawn. tex0 0 keeps the current texture and registers; alpha 0
// leaves ALPHA_1 alone. index 0 and 1 also upload the matrices (one upload
// for each half of the double buffer). Appends at CURdbP; when the list is
// full the packet is dropped and counted.
void MakeVUpacketAlphainplace(void* xyzw, void* stq, int count, unsigned long tex0, unsigned long alpha,
                              unsigned long test, float (*ctm)[4], float (*m)[4], float (*clip)[4], int index);

// Quick distances: the largest absolute difference plus a share of the others.
float qdist3d(float x0, float y0, float z0, float x1, float y1, float z1);
float qdist(float x0, float y0, float x1, float y1);
