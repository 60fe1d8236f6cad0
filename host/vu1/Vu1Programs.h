// The VU1 programs built into the host, registered by name on first use.
#pragma once

#include <cstdint>

#include "host/vu1/Vu1.h"

// Calls `add` once for every built-in program.
void vu1ForEachBuiltinProgram(void (*add)(const char* name, Vu1Program program));

// "TestTriangles": a Gouraud-shaded triangle list straight from VU memory,
// for checking the DMA, VIF1 and VU1 machinery end to end. Input, relative
// to TOP: word 0 of quadword 0 is the vertex count N; then N pairs of
// quadwords: the colour (R, G, B, A as integers 0-255) and the position
// (x, y, z as floats in the GS's drawing space, w unused). The program writes
// a PACKED GIF packet (RGBAQ, XYZ2 per vertex) after the input, at
// TOP + 1 + 2N, and kicks it.
void vu1TestTriangles(uint32_t entry);
constexpr const char* VU1_TEST_TRIANGLES = "TestTriangles";

// "loadanim_VU1_code": the loading animation, started once per vertical
// blank. Input at VU address 0 (absolute, so the blank handler can start it
// whatever TOP is):
//   0: word 0 the blank count (advanced by the program), word 1 the number
//      of frames, word 2 blanks per frame (at least 1)
//   1: x0, y0, x1, y1 as floats in the GS's drawing space
//   2: FRAME_1 for the buffer on screen (words 0-1), TEST_1 (words 2-3)
//   3: the background's TEX0 (words 0-1), its width and height in texels
//   4 + n: frame n's TEX0 (words 0-1), its width and height in texels
// The program draws the background, then the current frame alpha-blended
// over it, into the buffer on screen; its GIF packet goes at VU1_LOADANIM_OUT.
void vu1LoadingAnimation(uint32_t entry);
constexpr const char* VU1_LOADING_ANIMATION = "loadanim_VU1_code";
constexpr uint32_t VU1_LOADANIM_MAX_FRAMES = 15;
constexpr uint32_t VU1_LOADANIM_OUT = 32;

// "solid_VU1_code": unlit solid geometry, the layout of psx2/src/render/
// VUpacket.h. Each vertex's three quadwords are rewritten in place as ST,
// RGBAQ and XYZF2 and the strip kicked from the output tag. The strip draws
// the triangles wholly inside the clip matrix's unit cube; a triangle that
// crosses the cube is clipped to it and its inside part sent as extra
// triangles after the strip (Vu1Clip.h).
void vu1Solid(uint32_t entry);
constexpr const char* VU1_SOLID_PROGRAM = "solid_VU1_code";

// "solidamb_VU1_code", "solidenv_VU1_code", "solidlit_VU1_code": the same
// layout with lights (see Vu1Rigid.cpp): the vertex colour from the normal
// slot, texture coordinates from an environment map, directional lights.
void vu1SolidAmbient(uint32_t entry);
void vu1SolidEnvironment(uint32_t entry);
void vu1SolidLit(uint32_t entry);
constexpr const char* VU1_SOLIDAMB_PROGRAM = "solidamb_VU1_code";
constexpr const char* VU1_SOLIDENV_PROGRAM = "solidenv_VU1_code";
constexpr const char* VU1_SOLIDLIT_PROGRAM = "solidlit_VU1_code";

// "stad_VU1_code" and "stad_VU1_code2": arena strips (see Vu1Stadium.cpp),
// the first with view-space matrices, the second with combined ones. Each
// vertex's three quadwords become ST, RGBAQ and XYZ2 and the strip is kicked
// from 0x28.
void vu1Stadium(uint32_t entry);
void vu1StadiumFast(uint32_t entry);
constexpr const char* VU1_STADIUM_PROGRAM = "stad_VU1_code";
constexpr const char* VU1_STADIUM_FAST_PROGRAM = "stad_VU1_code2";

// "player_VU1_code" (program 3): skinned people (Vu1Player.cpp), entered at
// the player entries of Vu1Microcode.h.
void vu1Player(uint32_t entry);
constexpr const char* VU1_PLAYER_PROGRAM = "player_VU1_code";
// Tests only: draws strips with the plain one-float-at-a-time formulas the
// vector code must match to the bit.
void vu1PlayerUseScalarShading(bool scalar);

// "ScratchVU1Draw" (program 4): the ice scratches (Vu1Scratch.cpp). Entry 0
// takes the constants at VU addresses 0-8; entry VU1_SCRATCH_DRAW_ENTRY
// (Vu1Microcode.h) draws the line in the input buffer that ITOP names.
void vu1Scratch(uint32_t entry);
constexpr const char* VU1_SCRATCH_PROGRAM = "ScratchVU1Draw";

// "CrowdVU1Draw" (program 1): the spectators (Vu1Crowd.cpp), entered at the
// crowd entries of Vu1Microcode.h.
void vu1Crowd(uint32_t entry);
constexpr const char* VU1_CROWD_PROGRAM = "CrowdVU1Draw";

// "shad_VU1_code" (program 6): the players' shadows (Vu1Shadow.cpp). Input
// (absolute VU addresses):
//   0-3    world to outer clip, rows; 4-7 world to screen, rows
//   8+2k   limb k's two point numbers (words 0 and 1), k from 0 to 16
//   9+2k   limb k's shape: half-widths at its first and second point, how
//          far it runs on backwards past the first and (negated) forwards
//          past the second
//   the points: 22 quadwords of x, y, z in world space
//   per output buffer B: B+4 the strip's GIF tag (68 vertices, ST, RGBAQ,
//   XYZ2), B+5+3v the texture coordinates (s, t) of vertex v
// Entry 0 draws the shadow whose buffer ITOP names: B+0 the plane's normal,
// B+1 a point of the plane, B+2 the light, B+3 word 0 the points' address
// and word 1 the strength (0-128, the quads' grey). Vertex v is written at
// B+5+3v as ST, RGBAQ, XYZ2 and the strip kicked from B+4; the texture
// coordinates are put back afterwards.
void vu1Shadow(uint32_t entry);
constexpr const char* VU1_SHADOW_PROGRAM = "shad_VU1_code";
constexpr uint32_t VU1_SHADOW_CLIP = 0;
constexpr uint32_t VU1_SHADOW_SCREEN = 4;
constexpr uint32_t VU1_SHADOW_LIMBS = 8;
constexpr uint32_t VU1_SHADOW_TAG = 4;
// Metres the shadow is lifted off its plane.
constexpr float VU1_SHADOW_LIFT = 0.02f;
