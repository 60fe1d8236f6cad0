// Hand-made head files for the head tests, laid out byte by byte from the
// file's table: the reference head and offset chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/LittleEndian.h"

namespace headtest {

using testbytes::Bytes;
using testbytes::F32;
using testbytes::U16;
using testbytes::U32;

// Packs three signed fields: x and y of 11 bits, z of 10 bits.
inline uint32_t Packed(int x, int y, int z)
{
    return (uint32_t(x) & 0x7FF) | (uint32_t(y) & 0x7FF) << 11 | (uint32_t(z) & 0x3FF) << 22;
}

struct Material {
    std::string name;
    std::vector<uint16_t> strip;
};

// A head of V vertices: vertex n sits at (n, 2n, 3n), blends joints
// joint0 and joint1 (both 0 unless given), and joint j's matrix holds
// 100j + k in element k.
struct HeadFile {
    uint32_t vertices = 4;
    uint32_t joints = 2;
    int16_t joint0 = 0;
    int16_t joint1 = 1;
    std::vector<Material> materials;
    uint32_t materialCount = 0xFFFFFFFFu;   // materials.size() unless set
    uint32_t written = 0xFFFFFFFFu;         // vertices written: all unless set

    Bytes Build() const
    {
        Bytes b;
        U32(b, 0x12345678);   // chunk id and size: neither is used
        U32(b, 0xFFFFFFFF);
        U32(b, vertices);
        for (uint32_t n = 0; n < (written != 0xFFFFFFFFu ? written : vertices); ++n) {
            F32(b, float(n));
            F32(b, float(2 * n));
            F32(b, float(3 * n));
            U32(b, Packed(0, 0, 511));   // normal straight up
            U16(b, 256);                  // u 0.5
            U16(b, 512);                  // v 1.0
            U16(b, uint16_t(joint0));
            U16(b, uint16_t(joint1));
            U16(b, 0);
            U16(b, 0);
            U32(b, Packed(1023, 0, 0));   // weights 1, 0, 0
        }
        U32(b, joints);
        U32(b, 0xDEADBEEF);   // not read
        for (uint32_t j = 0; j < joints; ++j)
            for (int k = 0; k < 16; ++k)
                F32(b, float(100 * j + k));
        U32(b, materialCount != 0xFFFFFFFFu ? materialCount : uint32_t(materials.size()));
        for (const Material& m : materials) {
            U32(b, uint32_t(m.name.size()));
            for (char c : m.name)
                b.push_back(uint8_t(c));
            U32(b, uint32_t(m.strip.size()));
            for (uint16_t i : m.strip)
                U16(b, i);
        }
        return b;
    }
};

// An offset chunk: id, size, a word, the scale, then one packed offset per
// vertex.
inline Bytes OffsetChunk(const std::vector<uint32_t>& packed, float sx, float sy, float sz, uint32_t id = 0x48506F73)
{
    Bytes b;
    U32(b, id);
    U32(b, uint32_t(16 + 4 * packed.size()));
    U32(b, 0);
    F32(b, sx);
    F32(b, sy);
    F32(b, sz);
    for (uint32_t p : packed)
        U32(b, p);
    return b;
}

inline std::vector<uint16_t> Sequence(int count, int first = 0)
{
    std::vector<uint16_t> s;
    for (int n = 0; n < count; ++n)
        s.push_back(uint16_t(first + n));
    return s;
}

} // namespace headtest
