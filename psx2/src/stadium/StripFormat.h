// The strip-geometry file of the arena and of the spectator models, as it
// lies on the disc. Its readers (the arena's and the crowd's loaders and
// renderers) and its writer (the test-disc builder) take every number of the
// format from here.
//
// The file: a header of two words (howmany, numMaterials), howmany 32-bit
// words of strip data, numMaterials names of STRIP_NAME_BYTES, then the flare
// count with its records and, optionally, the tag "GRTP", a word not read and
// the trigger block (count, record size, records). A spectator model has its
// animation block in place of the flares.
//
// The strip data is a sequence of records: a material header of
// STRIP_MATERIAL_WORDS (word 0 the float STRIP_MATERIAL_MARK, word 2 the
// material index or STRIP_NO_MATERIAL), a strip header of STRIP_HEADER_WORDS
// (cull mark, flags, vertex count n) followed by n vertices of
// STRIP_VERTEX_WORDS, and the end marker: three floats STRIP_END_MARK where a
// header would start.
#pragma once

#include <cstdint>

constexpr int STRIP_FILE_HEADER_BYTES = 8;

constexpr float STRIP_MATERIAL_MARK = 555.0f;
constexpr float STRIP_END_MARK = 666.0f;
constexpr int STRIP_END_MARK_WORDS = 3;

constexpr int STRIP_MATERIAL_WORDS = 8;
constexpr int STRIP_MATERIAL_INDEX_WORD = 2;
constexpr uint32_t STRIP_NO_MATERIAL = 0xFFFFFFFFu;

constexpr int STRIP_HEADER_WORDS = 4;
constexpr int STRIP_CULL_WORD = 0;
constexpr int STRIP_FLAGS_WORD = 1;
constexpr int STRIP_COUNT_WORD = 2;
// Strip-header flags. The first strip of each subset carries its flag, in
// the order the file holds them: solid (none), reflected, roof, transparent,
// glass, ice, transparent roof (the roof flag again).
constexpr uint32_t STRIP_FLAG_ICE = 0x1u;
constexpr uint32_t STRIP_FLAG_GLASS = 0x4u;
constexpr uint32_t STRIP_FLAG_ROOF = 0x8u;
constexpr uint32_t STRIP_FLAG_TRANSPARENT = 0x40u;
constexpr uint32_t STRIP_FLAG_CLAMP = 0x20000u;  // texture coordinates clamped, not repeated
constexpr uint32_t STRIP_FLAG_REFLECTED = 0x100000u;

// A vertex: s, t, q, a spare word; R, G, B, alpha; x, y, z, w. Bit
// VERTEX_NO_TRIANGLE of w marks a vertex that closes no triangle (a strip
// restart, or a broken glass pane).
constexpr int STRIP_VERTEX_WORDS = 12;
constexpr int STRIP_VERTEX_S = 0, STRIP_VERTEX_T = 1, STRIP_VERTEX_Q = 2, STRIP_VERTEX_SPARE = 3;
constexpr int STRIP_VERTEX_R = 4, STRIP_VERTEX_G = 5, STRIP_VERTEX_B = 6, STRIP_VERTEX_ALPHA = 7;
constexpr int STRIP_VERTEX_X = 8, STRIP_VERTEX_Y = 9, STRIP_VERTEX_Z = 10, STRIP_VERTEX_W = 11;
constexpr uint32_t VERTEX_NO_TRIANGLE = 0x8000u;

// Material names are blank-padded, with no terminator when all are used.
constexpr int STRIP_NAME_BYTES = 40;

constexpr int STRIP_FLARE_RECORD_BYTES = 48;
constexpr uint32_t STRIP_TRIGGER_TAG = 0x50545247u;  // "GRTP" as it lies in the file
constexpr int STRIP_TRIGGER_RECORD_BYTES = 56;
constexpr int STRIP_TRIGGER_NAME_BYTES = 32;
