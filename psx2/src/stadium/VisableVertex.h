// The arena's sector visibility data: vertices and faces with their
// visibility words. Only the sizes are fixed by the file; the layout inside
// the records is their users'.
#pragma once

#include <cstdint>

struct VisableVertex {
    float vertex[4];     // x, y, z and the pad word of a stored vector
    int64_t visable;
    uint8_t pad[8];
};
static_assert(sizeof(VisableVertex) == 32, "a sector vertex is 32 bytes");

struct VisableFace {
    int64_t faceIdx[8];
    int64_t visable;
};
static_assert(sizeof(VisableFace) == 72, "a sector face is 72 bytes");
