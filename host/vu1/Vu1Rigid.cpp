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
//   0x25   ambient multiplier (x, y, z, x), read with lights in units of 1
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
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/vu1/Vu1Lanes.h"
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
// The match's light manager stores the ambient as 2^23 + channel (0-255)
// and its light colours in channel units, where 128 leaves a colour as it
// is; its ambient multiplier restates that same ambient as an offset from
// 128 for the arena's programs, so it is not applied a second time. Lights
// set by a view alone are in units of 1 and scaled by the multiplier.
constexpr float kAmbientBias = 8388608.0f;
constexpr float kNeutralChannel = 128.0f;

enum class Lighting { Unlit, Ambient, Directional, Environment };

// A matrix as four rows of four lanes.
struct Rows {
    __m128 r[4];
};

Rows LoadRows(uint32_t address)
{
    Rows m;
    for (uint32_t i = 0; i < 4; ++i)
        m.r[i] = _mm_loadu_ps(vu1Float(address + i));
    return m;
}

template <int Lane>
__m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// The sum of in's first three lanes times m's first three rows, first row
// first: what a transform adds its last product to.
__m128 Rows3(__m128 in, const Rows& m)
{
    __m128 out = _mm_mul_ps(Broadcast<0>(in), m.r[0]);
    out = _mm_add_ps(out, _mm_mul_ps(Broadcast<1>(in), m.r[1]));
    return _mm_add_ps(out, _mm_mul_ps(Broadcast<2>(in), m.r[2]));
}

// in x m (row vector), every column at once: each lane adds its four
// products first row first, as vu1Transform does, so every bit is the same.
__m128 Transform(__m128 in, const Rows& m) { return _mm_add_ps(Rows3(in, m), _mm_mul_ps(Broadcast<3>(in), m.r[3])); }

// Transform of a point whose w is 1 (`in`'s w lane is not read): 1 x r[3]
// is r[3] to the bit, so the row is added as it is.
__m128 TransformPoint(__m128 in, const Rows& m) { return _mm_add_ps(Rows3(in, m), m.r[3]); }

// The normal (x, y, z of n) turned into world space by the object matrix
// and made unit length (the matrix may scale); lane 3 is left undefined.
__m128 WorldNormal(__m128 n, const Rows& object)
{
    __m128 out = _mm_mul_ps(Broadcast<0>(n), object.r[0]);
    out = _mm_add_ps(out, _mm_mul_ps(Broadcast<1>(n), object.r[1]));
    out = _mm_add_ps(out, _mm_mul_ps(Broadcast<2>(n), object.r[2]));
    const __m128 squares = _mm_mul_ps(out, out);
    __m128 sum = _mm_add_ss(squares, Broadcast<1>(squares));
    sum = _mm_add_ss(sum, Broadcast<2>(squares));
    const __m128 length = _mm_sqrt_ss(sum);
    if (_mm_comigt_ss(length, _mm_setzero_ps()))
        out = _mm_div_ps(out, Broadcast<0>(length));
    return out;
}

// ---- eight vertices at a time (the AVX2 build, see Vu1Lanes.h) ----

// What the strip's vertices share, every value in all eight lanes: a lane's
// products and sums then take the same operands as the one-vertex code's.
struct LaneConstants {
    __m256 object[4][4], screen[4][4], clip[4][4];
    __m256 light[3][3];    // light l's direction, x, y and z
    __m256 colour[3][3];   // light l's colour, red, green and blue
    __m256 ambient[3], lightScale[3], ambMul[3], eye[3];
};

[[gnu::target("avx2"), gnu::always_inline]] inline void Spread(__m256* out, __m128 in, int lanes)
{
    alignas(16) float f[4];
    _mm_store_ps(f, in);
    for (int c = 0; c < lanes; ++c)
        out[c] = _mm256_set1_ps(f[c]);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void SpreadRows(__m256 out[4][4], const Rows& m)
{
    for (int r = 0; r < 4; ++r)
        Spread(out[r], m.r[r], 4);
}

// WorldNormal a lane at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline void WorldNormalLanes(const __m256 in[3], const __m256 object[4][4],
                                                                         __m256 n[3])
{
    #pragma GCC unroll 16
    for (int c = 0; c < 3; ++c)
        n[c] = vu1Rows3Lanes(in, object, c);
    vu1NormaliseLanes(n);
}

// Eight vertices from `first` (three quadwords each) shaded into `out` as
// the one-vertex loop below shades one; returns the vertices that close no
// triangle (bit k for vertex k).
template <Lighting lighting>
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t ShadeLanes(const uint32_t* first, const LaneConstants& k,
                                                                       Vu1Lanes& out)
{
    __m256 stq[4], slot[4], xyz[4];
    vu1LoadLanes(first, 12, stq);
    vu1LoadLanes(first + 4, 12, slot);
    vu1LoadLanes(first + 8, 12, xyz);
    const uint32_t noDrawing = vu1NoDrawingLanes(xyz[3]);
    __m256 world[4], screen[4], clip[4];
    vu1TransformPointLanes(xyz, k.object, world);
    vu1TransformLanes(world, k.screen, screen);
    vu1TransformLanes(world, k.clip, clip);
    #pragma GCC unroll 16
    for (int c = 0; c < 4; ++c) {
        _mm256_store_ps(out.a[VU1_SCREEN_X + c], screen[c]);
        _mm256_store_ps(out.a[Vu1Lanes::kClip + c], clip[c]);
    }
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    __m256 base[3];
    #pragma GCC unroll 16
    for (int c = 0; c < 3; ++c)
        base[c] = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_castps_si256(stq[c]), low8));
    const __m256 alpha = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_castps_si256(stq[3]), low8));
    __m256 st[3] = {stq[0], stq[1], stq[2]};
    __m256 rgb[3];
    if constexpr (lighting == Lighting::Unlit) {
        #pragma GCC unroll 16
        for (int c = 0; c < 3; ++c)
            rgb[c] = base[c];
    } else if constexpr (lighting == Lighting::Ambient) {
        #pragma GCC unroll 16
        for (int c = 0; c < 3; ++c)
            rgb[c] = _mm256_mul_ps(slot[c], k.ambMul[c]);
    } else {
        __m256 n[3];
        WorldNormalLanes(slot, k.object, n);
        if constexpr (lighting == Lighting::Directional) {
            __m256 light[3] = {k.ambient[0], k.ambient[1], k.ambient[2]};
            #pragma GCC unroll 16
            for (int l = 0; l < 3; ++l) {
                __m256 d = _mm256_mul_ps(n[0], k.light[l][0]);
                d = _mm256_add_ps(d, _mm256_mul_ps(n[1], k.light[l][1]));
                d = _mm256_add_ps(d, _mm256_mul_ps(n[2], k.light[l][2]));
                const __m256 facing = _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_GT_OQ);
                #pragma GCC unroll 16
                for (int c = 0; c < 3; ++c)
                    light[c] = _mm256_add_ps(light[c], _mm256_and_ps(_mm256_mul_ps(d, k.colour[l][c]), facing));
            }
            #pragma GCC unroll 16
            for (int c = 0; c < 3; ++c)
                rgb[c] = _mm256_mul_ps(_mm256_mul_ps(base[c], light[c]), k.lightScale[c]);
        } else {
            __m256 ne = _mm256_mul_ps(n[0], k.eye[0]);
            ne = _mm256_add_ps(ne, _mm256_mul_ps(n[1], k.eye[1]));
            ne = _mm256_add_ps(ne, _mm256_mul_ps(n[2], k.eye[2]));
            const __m256 twice = _mm256_mul_ps(_mm256_set1_ps(2.0f), ne);
            const __m256 half = _mm256_set1_ps(0.5f);
            const __m256 rx = _mm256_sub_ps(_mm256_mul_ps(twice, n[0]), k.eye[0]);
            const __m256 rz = _mm256_sub_ps(_mm256_mul_ps(twice, n[2]), k.eye[2]);
            st[0] = _mm256_add_ps(half, _mm256_mul_ps(half, rx));
            st[1] = _mm256_sub_ps(half, _mm256_mul_ps(half, rz));
            st[2] = _mm256_set1_ps(1.0f);
            #pragma GCC unroll 16
            for (int c = 0; c < 3; ++c)
                rgb[c] = base[c];
        }
    }
    #pragma GCC unroll 16
    for (int c = 0; c < 3; ++c) {
        _mm256_store_ps(out.a[VU1_S + c], st[c]);
        _mm256_store_ps(out.a[VU1_RED + c], rgb[c]);
    }
    _mm256_store_ps(out.a[VU1_ALPHA], alpha);
    return noDrawing;
}

template <Lighting lighting>
struct LaneShader {
    const LaneConstants& k;
    [[gnu::target("avx2"), gnu::always_inline]] uint32_t operator()(const uint32_t* from, uint32_t,
                                                                    Vu1Lanes& out) const
    {
        return ShadeLanes<lighting>(from, k, out);
    }
};

// The constants spread to eight lanes and the strip drawn eight vertices at
// a time. `strip`: the object, screen and clip matrices, the light
// directions by columns, the light colours, and the ambient, the light
// scale, the ambient multiplier and the eye direction.
template <Lighting lighting>
[[gnu::target("avx2"), gnu::flatten]] void DrawStripLanes(uint32_t* first, uint32_t count, const Rows strip[6],
                                                          Vu1StripClipper& clipper)
{
    LaneConstants k;
    SpreadRows(k.object, strip[0]);
    SpreadRows(k.screen, strip[1]);
    SpreadRows(k.clip, strip[2]);
    for (int c = 0; c < 3; ++c) {
        alignas(16) float column[4];
        _mm_store_ps(column, strip[3].r[c]);
        for (int l = 0; l < 3; ++l)
            k.light[l][c] = _mm256_set1_ps(column[l]);
    }
    for (int l = 0; l < 3; ++l)
        Spread(k.colour[l], strip[4].r[l], 3);
    Spread(k.ambient, strip[5].r[0], 3);
    Spread(k.lightScale, strip[5].r[1], 3);
    Spread(k.ambMul, strip[5].r[2], 3);
    Spread(k.eye, strip[5].r[3], 3);
    vu1DrawLanes(first, count, clipper, Vu1Depth::Fog24, LaneShader<lighting>{k});
}

// One loop per lighting, so that no vertex asks which it is; each built
// twice, below (see vu1UseAvx2): the AVX2 build (`Lanes`) draws a strip
// that lies in one piece eight vertices at a time.
template <Lighting lighting, bool Lanes>
[[gnu::always_inline]] inline void RunRigidBody()
{
    const uint32_t top = vu1Top();
    const Rows clip = LoadRows(top + kClip);
    const Rows object = LoadRows(top + kObject);
    const Rows screen = LoadRows(top + kScreen);
    const Rows colours = LoadRows(top + kColours);
    // The light directions by columns: lane l of column c is light l's c.
    Rows lights = LoadRows(top + kLights);   // rows 0-2 used
    const __m128 eye = lights.r[0];
    _MM_TRANSPOSE4_PS(lights.r[0], lights.r[1], lights.r[2], lights.r[3]);
    const __m128 ambMul = _mm_loadu_ps(vu1Float(top + kAmbMul));
    const bool ambientInChannels = _mm_cvtss_f32(colours.r[3]) >= kAmbientBias;
    const __m128 ambient = ambientInChannels ? _mm_sub_ps(colours.r[3], _mm_set1_ps(kAmbientBias)) : colours.r[3];
    const __m128 lightScale = ambientInChannels ? _mm_set1_ps(1.0f / kNeutralChannel) : ambMul;
    const uint32_t* tag = vu1Word(top + kGifTag);
    const uint32_t count = tag[0] & 0x7FFFu;
    // Triangles that cross the cube are only met close up: the clipped list
    // is filled (and sent after the strip) only then.
    Vu1StripClipper clipper(tag, true, Vu1Depth::Fog24);
    // The vertices are reached by pointer unless they wrap past the end of
    // data memory.
    const uint32_t start = (top + kFirstVertex) % VU1_DATA_QUADWORDS;
    // A loop for a strip in one piece and one for a strip that wraps.
    const auto drawVertices = [&](auto inOnePiece) __attribute__((always_inline)) {
        constexpr bool contiguous = decltype(inOnePiece)::value;
        Vu1StripCursor cursor;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t* stq = contiguous ? vu1Word(start) + 12 * i : vu1Word(start + 3 * i);
            uint32_t* slot = contiguous ? stq + 4 : vu1Word(start + 3 * i + 1);
            uint32_t* xyz = contiguous ? stq + 8 : vu1Word(start + 3 * i + 2);

            const bool noDrawing = (xyz[3] & VU1_NO_DRAWING) != 0;
            // The position, w taken as 1 (the fourth word is the vertex's flags).
            const __m128 local = _mm_loadu_ps(reinterpret_cast<const float*>(xyz));
            Vu1ClipVertex& vertex = clipper.Next(cursor);
            float* v = vertex.attr;
            const __m128 world = TransformPoint(local, object);
            _mm_storeu_ps(v + VU1_SCREEN_X, Transform(world, screen));
            _mm_storeu_ps(vertex.clip, Transform(world, clip));
            // The low bytes of s, t and q carry red, green and blue; q's lane
            // gives 0. S, T and Q go in as they are (the fourth word written is
            // red's, stored below).
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stq));
            const __m128 base = _mm_cvtepi32_ps(_mm_and_si128(words, _mm_setr_epi32(0xFF, 0xFF, 0xFF, 0)));
            _mm_storeu_ps(v + VU1_S, _mm_castsi128_ps(words));
            const float alpha = static_cast<float>(stq[3] & 0xFFu);
            const __m128 slotFloats = _mm_loadu_ps(reinterpret_cast<const float*>(slot));
            __m128 rgb;
            if constexpr (lighting == Lighting::Unlit) {
                rgb = base;
            } else if constexpr (lighting == Lighting::Ambient) {
                rgb = _mm_mul_ps(slotFloats, ambMul);
            } else {
                const __m128 n = WorldNormal(slotFloats, object);
                if constexpr (lighting == Lighting::Directional) {
                    // Lane l: the normal's dot product with light l.
                    __m128 d = _mm_mul_ps(Broadcast<0>(n), lights.r[0]);
                    d = _mm_add_ps(d, _mm_mul_ps(Broadcast<1>(n), lights.r[1]));
                    d = _mm_add_ps(d, _mm_mul_ps(Broadcast<2>(n), lights.r[2]));
                    // A light the normal faces away from adds nothing. Its
                    // product is masked to +0 rather than skipped: which
                    // lights a sphere's normals face changes from vertex to
                    // vertex, and a branch on it would be mispredicted at
                    // every turn. Adding +0 leaves the sum as it is (a -0
                    // becomes +0, which the channel clamp makes 0 either way).
                    const __m128 facing = _mm_cmpgt_ps(d, _mm_setzero_ps());
                    __m128 light = ambient;
                    light = _mm_add_ps(light, _mm_and_ps(_mm_mul_ps(Broadcast<0>(d), colours.r[0]),
                                                         Broadcast<0>(facing)));
                    light = _mm_add_ps(light, _mm_and_ps(_mm_mul_ps(Broadcast<1>(d), colours.r[1]),
                                                         Broadcast<1>(facing)));
                    light = _mm_add_ps(light, _mm_and_ps(_mm_mul_ps(Broadcast<2>(d), colours.r[2]),
                                                         Broadcast<2>(facing)));
                    rgb = _mm_mul_ps(_mm_mul_ps(base, light), lightScale);
                } else {
                    // Reflect the eye direction about the normal; the reflected
                    // ray's x and z pick the texel.
                    const __m128 products = _mm_mul_ps(n, eye);
                    __m128 ne = _mm_add_ss(products, Broadcast<1>(products));
                    ne = _mm_add_ss(ne, Broadcast<2>(products));
                    ne = Broadcast<0>(ne);
                    const __m128 r = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.0f), ne), n), eye);
                    alignas(16) float reflected[4];
                    _mm_store_ps(reflected, r);
                    v[VU1_S] = 0.5f + 0.5f * reflected[0];
                    v[VU1_T] = 0.5f - 0.5f * reflected[2];
                    v[VU1_Q] = 1.0f;
                    rgb = base;
                }
            }
            // Red, green, blue and alpha in one store.
            const __m128 blueAlpha = _mm_unpackhi_ps(rgb, _mm_set1_ps(alpha));
            _mm_storeu_ps(v + VU1_RED, _mm_shuffle_ps(rgb, blueAlpha, _MM_SHUFFLE(1, 0, 1, 0)));

            const bool draws = clipper.Close(cursor, noDrawing);
            vu1WriteVertex(stq, slot, xyz, v, draws, false, Vu1Depth::Fog24);
        }
    };
    if (start + 3 * count <= VU1_DATA_QUADWORDS) {
        if constexpr (Lanes) {
            const Rows strip[] = {object, screen, clip, lights, colours,
                                  {{ambient, lightScale, ambMul, eye}}};
            DrawStripLanes<lighting>(vu1Word(start), count, strip, clipper);
        } else {
            drawVertices(std::true_type{});
        }
    } else {
        drawVertices(std::false_type{});
    }
    vu1Kick(top + kGifTag);
    clipper.Kick();
}

template <Lighting lighting>
void RunRigidSse2()
{
    RunRigidBody<lighting, false>();
}

template <Lighting lighting>
[[gnu::target("avx2"), gnu::flatten]] void RunRigidAvx2()
{
    RunRigidBody<lighting, true>();
}

template <Lighting lighting>
void RunRigid()
{
    if (vu1UseAvx2())
        RunRigidAvx2<lighting>();
    else
        RunRigidSse2<lighting>();
}

} // namespace

void vu1Solid(uint32_t) { RunRigid<Lighting::Unlit>(); }
void vu1SolidAmbient(uint32_t) { RunRigid<Lighting::Ambient>(); }
void vu1SolidLit(uint32_t) { RunRigid<Lighting::Directional>(); }
void vu1SolidEnvironment(uint32_t) { RunRigid<Lighting::Environment>(); }
