// The rigid-model programs: "solid_VU1_code" (unlit: rigid models drawn
// plainly and the post-render batches; the normal slot is skipped),
// "solidamb_VU1_code" (ambient: the normal slot holds the vertex colour),
// "solidlit_VU1_code" (directional lights) and "solidenv_VU1_code"
// (environment map: texture coordinates from the eye direction reflected
// about the normal). Input relative to TOP:
//   0-3    clip matrix, 4-7 object matrix, 8-11 world-to-screen matrix
//   12-14  light directions, one per row (world space, towards the light);
//          the environment program reads row 0 as the direction to the eye
//   15-18  light colours, one per row, row 3 the ambient colour
//   0x25   ambient multiplier (x, y, z, x)
//   0x28   the output GIF tag as the CPU built it (NLOOP = vertex count)
//   0x29+  per vertex: texture-and-colour (s, t, q as floats whose low 8
//          bits carry red, green and blue; word 3 alpha), the normal (or the
//          colour in the ambient program), the position (bit 15 of word 3:
//          the vertex draws no triangle)
// Colours are 128 for full intensity, as the GS modulates textures.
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
constexpr uint32_t kLights = 12;
constexpr uint32_t kColours = 15;
constexpr uint32_t kAmbMul = 0x25;
constexpr uint32_t kGifTag = 0x28;
constexpr uint32_t kFirstVertex = 0x29;
constexpr uint32_t kNoDrawing = 0x8000u;

enum class Lighting { Unlit, Ambient, Directional, Environment };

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

void Transform(float out[4], const float in[4], const Matrix& m)
{
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

bool InsideClip(const float c[4])
{
    return c[3] > 0.0f && std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3] && std::fabs(c[2]) <= c[3];
}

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

uint32_t Channel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : static_cast<uint32_t>(v);
}

// The normal turned into world space by the object matrix and made unit
// length (the matrix may scale).
void WorldNormal(float out[3], const float n[3], const Matrix& object)
{
    for (int c = 0; c < 3; ++c)
        out[c] = n[0] * object.m[0][c] + n[1] * object.m[1][c] + n[2] * object.m[2][c];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length > 0.0f)
        for (int c = 0; c < 3; ++c)
            out[c] /= length;
}

void RunRigid(Lighting lighting)
{
    const uint32_t top = vu1Top();
    const Matrix clip = ReadMatrix(top + kClip);
    const Matrix object = ReadMatrix(top + kObject);
    const Matrix screen = ReadMatrix(top + kScreen);
    const Matrix lights = ReadMatrix(top + kLights);   // rows 0-2 used
    const Matrix colours = ReadMatrix(top + kColours);
    const float* ambMul = vu1Float(top + kAmbMul);
    const uint32_t count = vu1Word(top + kGifTag)[0] & 0x7FFFu;

    bool inside[2] = {true, true};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(top + kFirstVertex + 3 * i);
        uint32_t* slot = vu1Word(top + kFirstVertex + 3 * i + 1);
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

        const uint32_t u = stq[0], v = stq[1], w = stq[2], a = stq[3];
        float base[3] = {static_cast<float>(u & 0xFFu), static_cast<float>(v & 0xFFu),
                         static_cast<float>(w & 0xFFu)};
        float s = Float(u), t = Float(v), qIn = Float(w);
        float rgb[3];
        const float* slotFloats = reinterpret_cast<const float*>(slot);
        if (lighting == Lighting::Unlit) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = base[c];
        } else if (lighting == Lighting::Ambient) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = slotFloats[c] * ambMul[c];
        } else {
            float n[3];
            WorldNormal(n, slotFloats, object);
            if (lighting == Lighting::Directional) {
                float light[3] = {colours.m[3][0], colours.m[3][1], colours.m[3][2]};
                for (int l = 0; l < 3; ++l) {
                    const float d = n[0] * lights.m[l][0] + n[1] * lights.m[l][1] + n[2] * lights.m[l][2];
                    if (d > 0.0f)
                        for (int c = 0; c < 3; ++c)
                            light[c] += d * colours.m[l][c];
                }
                for (int c = 0; c < 3; ++c)
                    rgb[c] = base[c] * light[c] * ambMul[c];
            } else {
                // Reflect the eye direction about the normal; the reflected
                // ray's x and z pick the texel.
                const float* e = lights.m[0];
                const float ne = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
                const float r[3] = {2.0f * ne * n[0] - e[0], 2.0f * ne * n[1] - e[1], 2.0f * ne * n[2] - e[2]};
                s = 0.5f + 0.5f * r[0];
                t = 0.5f - 0.5f * r[2];
                qIn = 1.0f;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = base[c];
            }
        }

        const float q = projected[3] != 0.0f ? 1.0f / projected[3] : 0.0f;
        slot[0] = Channel(rgb[0]);
        slot[1] = Channel(rgb[1]);
        slot[2] = Channel(rgb[2]);
        slot[3] = a & 0xFFu;
        stq[0] = Bits(s * q);
        stq[1] = Bits(t * q);
        stq[2] = Bits(qIn * q);
        stq[3] = 0;
        const float depth = projected[2] * q;
        xyz[0] = ToFixed4(projected[0] * q) & 0xFFFFu;
        xyz[1] = ToFixed4(projected[1] * q) & 0xFFFFu;
        xyz[2] = depth > 0.0f ? ToFixed4(depth) & 0x0FFFFFF0u : 0u;
        xyz[3] = draws ? 0u : kNoDrawing;
    }
    vu1Kick(top + kGifTag);
}

} // namespace

void vu1Solid(uint32_t) { RunRigid(Lighting::Unlit); }
void vu1SolidAmbient(uint32_t) { RunRigid(Lighting::Ambient); }
void vu1SolidLit(uint32_t) { RunRigid(Lighting::Directional); }
void vu1SolidEnvironment(uint32_t) { RunRigid(Lighting::Environment); }
