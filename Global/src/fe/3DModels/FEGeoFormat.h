// The items of the three-dimensional logo archive, as stored. A geometry
// item is a chunked file whose strip chunk holds the batches, their strips,
// the strips' index lists and the vertices; a texture item is the render
// library's texture container. The game's reader and the disc builder share
// these records.
#pragma once

#include <cstdint>

// "ptSX" in file order.
constexpr uint32_t FEGEO_STRIP_CHUNK = 0x58537470u;
constexpr uint32_t FEGEO_TEXTURE_CONTAINER = 0x80028000u;
constexpr uint32_t FEGEO_TEXTURE_NAME_CHUNK = 0x00028001u;

// The start of the strip chunk's payload. The vertex section starts at
// payload offset 8 + HeaderLength.
struct XGeoStripHeader {
    int32_t NumBatches;
    int32_t HeaderLength;
    char StripName[64];
};
static_assert(sizeof(XGeoStripHeader) == 72, "the strip header is 72 bytes");

struct XGeoStripBatch {
    int32_t MatIndex;      // hash of the batch's texture item
    char MatName[60];
    int32_t ReflectIndex;  // hash of the reflection texture item, 0 for none
    int32_t mFlags;        // FEGEO_REPEAT_U, FEGEO_REPEAT_V, FEGEO_REFLECT
    int32_t StripCount;
    uint32_t pStrips;      // not read
};
static_assert(sizeof(XGeoStripBatch) == 80, "a strip batch is 80 bytes");

constexpr int32_t FEGEO_REPEAT_U = 1;
constexpr int32_t FEGEO_REPEAT_V = 2;
constexpr int32_t FEGEO_REFLECT = 4;

struct XGeoStrip {
    int32_t NumFaces;  // the number of 16-bit indices of the strip
    int16_t MinIndex;  // equal to MaxIndex: an empty strip without a list
    int16_t MaxIndex;
    uint32_t pIB;      // offset of the index list from payload offset 8
};
static_assert(sizeof(XGeoStrip) == 12, "a strip is 12 bytes");

// The vertex section: a count, a vertex size, then the vertices.
struct XGeoVertexHeader {
    uint32_t NumVerts;
    uint32_t VertSize;  // 32 or 36
};
static_assert(sizeof(XGeoVertexHeader) == 8, "the vertex header is 8 bytes");

struct DadiVertVNT {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(DadiVertVNT) == 32, "a plain vertex is 32 bytes");

struct DadiVertVNCT {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;  // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(DadiVertVNCT) == 36, "a coloured vertex is 36 bytes");
