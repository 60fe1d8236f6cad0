// One vertex of the arena's strip data as it lies in memory after loading,
// read in place by DMA: texture coordinates, colour, position. The glass,
// the ice and the ice planes write into these records directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "psx2/src/stadium/StripFormat.h"

// The position quadword. Bit VERTEX_NO_TRIANGLE of `w` marks a vertex that
// closes no triangle: a strip restart, or a broken glass pane.
struct triDef {
    float x, y, z;
    uint32_t w;
};
static_assert(sizeof(triDef) == 16, "a position is one quadword");

// The alpha word's high bits are the float 1.0; the low byte is the alpha
// (128 opaque).
constexpr uint32_t VERTEX_ALPHA_BASE = 0x3F800000u;
constexpr uint32_t VERTEX_ALPHA_OPAQUE = 0x3F800080u;

struct VertexDataNew {
    float s, t, q;
    uint32_t texw;   // a copy of the alpha word, to restore it from
    float r, g, b;   // 128.0 is full intensity
    uint32_t a;      // alpha word
    triDef pos;
};
static_assert(sizeof(VertexDataNew) == 4 * STRIP_VERTEX_WORDS, "a vertex is three quadwords");


// A strip as the walkers hand it over: its header words (cull mark, flags,
// vertex count), its vertices, their number (0 for a count of 0 or less)
// and the material of the last material header met (0xFFFFFFFF for none).
struct tStripView {
    uint32_t* header;
    VertexDataNew* vertices;
    int count;
    uint32_t material;
};

// Calls fn(const tStripView&) for up to `strips` strips from `data` (a
// subset's first material header), stopping early at the end marker. The
// data was checked when the file was loaded.
template <class Fn>
void ForEachStrip(float* data, int strips, Fn fn)
{
    if (data == nullptr)
        return;
    uint32_t material = STRIP_NO_MATERIAL;
    float* p = data;
    for (int i = 0; i < strips; ++i) {
        if (p[0] == STRIP_END_MARK && p[1] == STRIP_END_MARK && p[2] == STRIP_END_MARK)
            return;
        if (p[0] == STRIP_MATERIAL_MARK) {
            material = reinterpret_cast<uint32_t*>(p)[STRIP_MATERIAL_INDEX_WORD];
            p += STRIP_MATERIAL_WORDS;
        }
        tStripView strip;
        strip.header = reinterpret_cast<uint32_t*>(p);
        const int n = static_cast<int>(strip.header[STRIP_COUNT_WORD]);
        strip.count = n > 0 ? n : 0;
        strip.vertices = reinterpret_cast<VertexDataNew*>(p + STRIP_HEADER_WORDS);
        strip.material = material;
        fn(static_cast<const tStripView&>(strip));
        p += STRIP_HEADER_WORDS + static_cast<size_t>(strip.count) * STRIP_VERTEX_WORDS;
    }
}
