// "solid_VU1_code": unlit solid geometry (rigid models drawn plainly and the
// post-render batches). Input relative to TOP:
//   0-3    clip matrix, 4-7 object matrix, 8-11 world-to-screen matrix
//   0x28   the output GIF tag as the CPU built it (NLOOP = vertex count)
//   0x29+  per vertex: texture-and-colour (u, v, q as floats whose low 8
//          bits carry red, green and blue; word 3 alpha), a normal quadword
//          this program skips, the position (x, y, z; bit 15 of word 3 set
//          means the vertex draws no triangle)
// Each vertex is rewritten in place as ST, RGBAQ and XYZF2 and the strip is
// kicked from 0x28. A triangle is drawn only when all three of its vertices
// lie inside the clip matrix's unit cube; the GS's scissor does the rest.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/vu1/Vu1Programs.h"

namespace {

constexpr uint32_t kClip = 0;
constexpr uint32_t kObject = 4;
constexpr uint32_t kScreen = 8;
constexpr uint32_t kGifTag = 0x28;
constexpr uint32_t kFirstVertex = 0x29;
constexpr uint32_t kNoDrawing = 0x8000u;

struct Matrix {
    float m[4][4];
};

Matrix ReadMatrix(uint32_t address)
{
    Matrix out;
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(out.m[r], vu1Float(address + r), 16);
    return out;
}

// Row vector times matrix, summed from row 0 as the vector unit's
// accumulator does.
void Transform(float out[4], const float in[4], const Matrix& m)
{
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

bool InsideClip(const float c[4])
{
    return c[3] > 0.0f && std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3] && std::fabs(c[2]) <= c[3];
}

// FTOI4: 12.4 fixed point, truncated and saturated as the vector unit does.
uint32_t ToFixed4(float value)
{
    float scaled = value * 16.0f;
    if (!(scaled > -2147483648.0f))
        return 0x80000000u;
    if (scaled >= 2147483520.0f)
        return 0x7FFFFFFFu;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float Float(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

void vu1Solid(uint32_t)
{
    const uint32_t top = vu1Top();
    const Matrix clip = ReadMatrix(top + kClip);
    const Matrix object = ReadMatrix(top + kObject);
    const Matrix screen = ReadMatrix(top + kScreen);
    const uint32_t count = vu1Word(top + kGifTag)[0] & 0x7FFFu;

    bool inside[2] = {true, true};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(top + kFirstVertex + 3 * i);
        uint32_t* rgba = vu1Word(top + kFirstVertex + 3 * i + 1);
        uint32_t* xyz = vu1Word(top + kFirstVertex + 3 * i + 2);

        const float* position = reinterpret_cast<const float*>(xyz);
        const float local[4] = {position[0], position[1], position[2], 1.0f};
        const bool noDrawing = (xyz[3] & kNoDrawing) != 0;
        float world[4], projected[4], clipped[4];
        Transform(world, local, object);
        Transform(projected, world, screen);
        Transform(clipped, world, clip);
        const bool in = InsideClip(clipped);
        const bool draws = !noDrawing && in && inside[0] && inside[1];
        inside[1] = inside[0];
        inside[0] = in;

        const float q = projected[3] != 0.0f ? 1.0f / projected[3] : 0.0f;
        const uint32_t u = stq[0], v = stq[1], w = stq[2], a = stq[3];
        rgba[0] = u & 0xFFu;
        rgba[1] = v & 0xFFu;
        rgba[2] = w & 0xFFu;
        rgba[3] = a & 0xFFu;
        stq[0] = Bits(Float(u) * q);
        stq[1] = Bits(Float(v) * q);
        stq[2] = Bits(Float(w) * q);
        stq[3] = 0;
        const float depth = projected[2] * q;
        xyz[0] = ToFixed4(projected[0] * q) & 0xFFFFu;
        xyz[1] = ToFixed4(projected[1] * q) & 0xFFFFu;
        xyz[2] = depth > 0.0f ? ToFixed4(depth) & 0x0FFFFFF0u : 0u;
        xyz[3] = draws ? 0u : kNoDrawing;
    }
    vu1Kick(top + kGifTag);
}
