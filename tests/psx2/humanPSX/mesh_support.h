// Skinned meshes made by hand for the mesh tests: chunk bytes written from
// the format's tables, and vertex lists in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/Global/inventory/InventoryTestSupport.h"

namespace meshtest {

using invtest::Bytes;
using invtest::Cat;
using invtest::Floats;
using invtest::Str;
using invtest::U16;
using invtest::U32;
using invtest::Zeros;

constexpr uint32_t SKINNED_MESH_ID = 0x5850736B;   // "ksPX"

// Packed normals: (1, -1, 0) and (0, 0, 1).
constexpr uint32_t NORMAL_X_MINUS_Y = 0x3FFu | 0x401u << 11;
constexpr uint32_t NORMAL_Z = 0x1FFu << 22;

// One stored body vertex.
inline Bytes Vertex(float x, float y, float z, int8_t b0, int8_t b1, int8_t b2, int16_t w0, int16_t w1, int16_t w2,
                    uint32_t normal, float u, float v)
{
    return Cat({Floats({x, y, z}), Bytes{static_cast<uint8_t>(b0), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), 0},
                U16(static_cast<uint16_t>(w0)), U16(static_cast<uint16_t>(w1)), U16(static_cast<uint16_t>(w2)), U16(0),
                U32(normal), Floats({u, v})});
}

// The three vertices every packet of the fixture holds.
inline Bytes FixtureVertices()
{
    return Cat({
        Vertex(1, 2, 3, 3, 0, 3, 32767, 16384, 0, NORMAL_X_MINUS_Y, 0.5f, -0.25f),
        Vertex(4, 5, 6, 0, 3, 0, 16384, 32767, 0, NORMAL_Z, 1.0f, 0.0f),
        // Stored joint bytes that are not multiples of 3 truncate.
        Vertex(7, 8, 9, 4, 2, 5, 0, 0, 32767, 0, 0.0f, 0.0f),
    });
}

struct FixtureOptions {
    int32_t joints = 2;
    int32_t jointIndex0 = 5;
    int32_t jointIndex1 = 32;
    int8_t secondBone = 0;   // the second joint byte of vertex 0 (packets 2 and 3 read it)
};

// A mesh "Body" with one material "Skates", two joints driven by skeleton
// joints 5 and 32, and three packets (one, two and three bones) of the same
// three vertices, each with one cluster drawing the strip 2, 0, 1.
// The geometry block: name 0, material 64, joints 128, joint index 384,
// packets 392, clusters 440, index buffer 464; 472 bytes.
inline Bytes FixtureChunk(const FixtureOptions& o = {})
{
    const int32_t j = o.joints;
    Bytes joints;
    for (int i = 0; i < j; ++i)
        joints = Cat({joints, Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0, 0, 1}), Zeros(64)});
    Bytes jointIndex;
    for (int i = 0; i < j; ++i)
        jointIndex = Cat({jointIndex, U32(static_cast<uint32_t>(i == 0 ? o.jointIndex0 : o.jointIndex1))});
    const uint32_t packets = 64 + 64 + 132 * static_cast<uint32_t>(j);
    const uint32_t clusters = packets + 48;
    const uint32_t indices = clusters + 24;
    Bytes block = Cat({
        Str("Body", 64),
        Cat({U32(0x77), U32(2), U32(0xDEAD), Str("Skates", 52)}),
        joints,
        jointIndex,
        Cat({U16(3), Bytes{1, 1}, U32(clusters), U32(0), U32(0)}),
        Cat({U16(3), Bytes{2, 1}, U32(clusters + 8), U32(0), U32(0)}),
        Cat({U16(3), Bytes{3, 1}, U32(clusters + 16), U32(0), U32(0)}),
        Cat({U16(3), Bytes{0, 0}, U32(indices)}),
        Cat({U16(3), Bytes{0, 0}, U32(indices)}),
        Cat({U16(3), Bytes{0, 0}, U32(indices)}),
        Cat({U16(2), U16(0), U16(1), U16(0)}),
    });
    Bytes vertices = FixtureVertices();
    vertices[13] = static_cast<uint8_t>(o.secondBone);
    Bytes payload = Cat({U32(1), U32(static_cast<uint32_t>(j)), U32(3), U32(static_cast<uint32_t>(block.size())), block,
                         vertices, vertices, vertices});
    return Cat({U32(SKINNED_MESH_ID), U32(static_cast<uint32_t>(payload.size())), payload});
}

// A view of chunk bytes the way the inventory hands a chunk to its loader.
inline bChunk ChunkOf(Bytes& bytes)
{
    return bChunk(bytes.data(), bytes.data() + bytes.size(), bytes.data() + bytes.size(), "mesh.bin");
}

// The 32-bit words of a packet buffer from byte `from`.
inline std::vector<uint32_t> Words(const uint8_t* buffer, size_t from, size_t to)
{
    std::vector<uint32_t> words((to - from) / 4);
    std::memcpy(words.data(), buffer + from, to - from);
    return words;
}

inline uint32_t Bits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// Body vertices whose x is their own number, all on joint 0.
inline std::vector<_SkelVertex4> NumberedVertices(int count)
{
    std::vector<_SkelVertex4> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[static_cast<size_t>(i)] = {};
        v[static_cast<size_t>(i)].Vert[0] = static_cast<float>(i);
        v[static_cast<size_t>(i)].Weight[0] = 32767;
    }
    return v;
}

} // namespace meshtest
