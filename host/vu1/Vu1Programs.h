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
