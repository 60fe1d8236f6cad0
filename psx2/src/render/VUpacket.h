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
#include "host/gs/libgraph.h"

// Where the programs read their input, in quadwords from the half's base.
constexpr uint32_t VU_ADDR_MATRICES = 0;
constexpr uint32_t VU_ADDR_AMBMUL = 0x25;
constexpr uint32_t VU_ADDR_GIFTAG = 0x28;
constexpr uint32_t VU_ADDR_STQ = 0x29;
constexpr uint32_t VU_ADDR_NORMAL = 0x2A;
constexpr uint32_t VU_ADDR_XYZW = 0x2B;
// The output tag's registers: ST, RGBAQ, XYZF2.
constexpr uint64_t VU_OUTPUT_REGISTERS = gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZF2});
// STCYCL for a block written straight through, and for one vertex stream
// of three interleaved ones (one quadword written, two skipped).
constexpr uint32_t VU_STCYCL_CONTINUOUS = 4u << 8 | 4u;
constexpr uint32_t VU_STCYCL_EVERY_THIRD = 1u << 8 | 3u;

// Two VIF codes as one 64-bit word, the first in the low half.
inline uint64_t VuVifPair(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32;
}

// The output GIF tag's low word: PACKED, end of packet, PRIM given, three
// registers.
inline uint64_t VuOutputGifTag(int count, uint64_t prim)
{
    return gsGifTag(static_cast<uint32_t>(count), true, GS_GIF_PACKED, 3, true, prim);
}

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
// Local to inner clip (the screen window), rebuilt with FinalClip by the
// drawers that refresh the camera; a point inside it is on the screen.
extern bMatrix4x4 FinalClipIn;

// The post-render packet: positions and texture-and-colour vectors (16 bytes
// each) referenced where they lie, so they must not change until the list
// has been drawn. tex0 0 keeps the current texture and registers; alpha 0
// leaves ALPHA_1 alone. index 0 and 1 also upload the matrices (one upload
// for each half of the double buffer). Appends at CURdbP; when the list is
// full the packet is dropped and counted.
void MakeVUpacketAlphainplace(void* xyzw, void* stq, int count, unsigned long tex0, unsigned long alpha,
                              unsigned long test, float (*ctm)[4], float (*m)[4], float (*clip)[4], int index);

// 2-D drawing into the display list being written: each call appends one
// DIRECT GIF packet at CURdbP (dropped and counted when the list is full).
// Points are in the GS drawing space (screen centre at 2048, 2048); colours
// are packed 0xAARRGGBB. The quads take their four corners in strip order.

// An untextured, Gouraud, alpha-blended triangle strip of `count` points in
// one colour. The whole point goes to 12.4 fixed point, depth included.
void StripInplace(bVector3* points, int count, unsigned int colour);
// A textured quad (texture coordinates s, t, q) as a 4-point strip; the
// depth register gets z itself.
void TexRectSTQinplace(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                       bVector3* stq2, bVector3* stq3, unsigned int colour);
// The same for front-end coordinates laid out 640 pixels wide: x 1728-2368
// lands on the screen's 1792-2304.
void TexRectSTQinplaceFE(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                         bVector3* stq2, bVector3* stq3, unsigned int colour);
// A quad already in register form (points as XYZ2 words, texture
// coordinates as ST words with Q, the colour as four RGBA words), copied as
// it is; the padding word of each point and texture vector is sent as 0.
void TexRectSTQinplace2(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                        bVector3* stq2, bVector3* stq3, bVector4* colour);

// Front-end drawing that works in both rendering modes: into the display
// list while parallel rendering is on (with the front-end x mapping), else
// at once through the display device. The rectangle's corners go round the
// quad; in the immediate mode q is not used (the device draws with Q = 1).
void DualModeDrawRectWithTex(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                             bVector3* stq2, bVector3* stq3, unsigned int colour);
void DualModeDrawTriNoTex(bVector3& a, bVector3& b, bVector3& c, unsigned int colour);

// Quick distances: the largest absolute difference plus a share of the others.
float qdist3d(float x0, float y0, float z0, float x1, float y1, float z1);
float qdist(float x0, float y0, float x1, float y1);
