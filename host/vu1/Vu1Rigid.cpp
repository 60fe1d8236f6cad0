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
// kicked from 0x28. The strip draws a triangle only when all three of its
// vertices lie inside the clip matrix's unit cube. A triangle wholly beyond
// one face of the cube is dropped; one that crosses the cube (a model seen
// from close up, cut by the near face) is clipped to it (Vu1Clip.h) and the
// part inside drawn as extra triangles: a triangle-list packet built on the
// host, not in data memory (the polygons of a whole packet need not fit the
// free half of the double buffer), kicked after the strip.
#include <cmath>
#include <cstdint>

#include "host/vu1/Vu1Vertex.h"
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

enum class Lighting { Unlit, Ambient, Directional, Environment };

// The normal turned into world space by the object matrix and made unit
// length (the matrix may scale).
void WorldNormal(float out[3], const float n[3], const Vu1Matrix& object)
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
    const Vu1Matrix clip = vu1ReadMatrix(top + kClip);
    const Vu1Matrix object = vu1ReadMatrix(top + kObject);
    const Vu1Matrix screen = vu1ReadMatrix(top + kScreen);
    const Vu1Matrix lights = vu1ReadMatrix(top + kLights);   // rows 0-2 used
    const Vu1Matrix colours = vu1ReadMatrix(top + kColours);
    const float* ambMul = vu1Float(top + kAmbMul);
    const uint32_t* tag = vu1Word(top + kGifTag);
    const uint32_t count = tag[0] & 0x7FFFu;
    // Triangles that cross the cube are only met close up: the clipped list
    // is filled (and sent after the strip) only then.
    Vu1StripClipper clipper(tag, true, Vu1Depth::Fog24);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(top + kFirstVertex + 3 * i);
        uint32_t* slot = vu1Word(top + kFirstVertex + 3 * i + 1);
        uint32_t* xyz = vu1Word(top + kFirstVertex + 3 * i + 2);

        const float* position = reinterpret_cast<const float*>(xyz);
        const float local[4] = {position[0], position[1], position[2], 1.0f};
        const bool noDrawing = (xyz[3] & VU1_NO_DRAWING) != 0;
        Vu1ClipVertex& vertex = clipper.Next();
        float* v = vertex.attr;
        float world[4];
        vu1Transform(world, local, object);
        vu1Transform(v + VU1_SCREEN_X, world, screen);
        vu1Transform(vertex.clip, world, clip);
        const uint32_t u = stq[0], w = stq[2], a = stq[3];
        const uint32_t t = stq[1];
        float base[3] = {static_cast<float>(u & 0xFFu), static_cast<float>(t & 0xFFu),
                         static_cast<float>(w & 0xFFu)};
        v[VU1_S] = vu1BitsFloat(u);
        v[VU1_T] = vu1BitsFloat(t);
        v[VU1_Q] = vu1BitsFloat(w);
        v[VU1_ALPHA] = static_cast<float>(a & 0xFFu);
        float* rgb = v + VU1_RED;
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
                v[VU1_S] = 0.5f + 0.5f * r[0];
                v[VU1_T] = 0.5f - 0.5f * r[2];
                v[VU1_Q] = 1.0f;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = base[c];
            }
        }

        const bool draws = clipper.Close(noDrawing);
        vu1WriteVertex(stq, slot, xyz, v, draws, false, Vu1Depth::Fog24);
    }
    vu1Kick(top + kGifTag);
    clipper.Kick();
}

} // namespace

void vu1Solid(uint32_t) { RunRigid(Lighting::Unlit); }
void vu1SolidAmbient(uint32_t) { RunRigid(Lighting::Ambient); }
void vu1SolidLit(uint32_t) { RunRigid(Lighting::Directional); }
void vu1SolidEnvironment(uint32_t) { RunRigid(Lighting::Environment); }
