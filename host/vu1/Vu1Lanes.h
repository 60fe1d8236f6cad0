// Eight strip vertices at a time, one in each lane of an AVX2 register: the
// programs' AVX2 builds load eight vertices' quadwords turned into eight
// lanes of each word, do every step of the one-vertex code on all eight at
// once and write the results back a vertex at a time. Every lane does the
// same float operations in the same order as the one-vertex code
// (vu1WriteVertex, Vu1StripClipper's faces), so every bit comes out the
// same; eight vertices' long chains of dependent steps run side by side
// instead of one after the other.
//
// Only for functions built with the "avx2" target.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "host/vu1/Vu1Vertex.h"

constexpr int VU1_LANES = 8;

// r[j] holds vertex j's quadword in its low half and vertex j + 4's in its
// high half: one transpose in each half gives lanes 0-3 and 4-7 their
// vertices in order, word c of every vertex in out[c].
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1TransposeLanes(const __m256 r[4], __m256 out[4])
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t2 = _mm256_unpackhi_ps(r[0], r[1]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    out[0] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    out[1] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    out[2] = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    out[3] = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// Word c of the quadword at `first` + k x `stride` words, for vertex k, in
// lane k of out[c].
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1LoadLanes(const uint32_t* first, uint32_t stride,
                                                                     __m256 out[4])
{
    const float* f = reinterpret_cast<const float*>(first);
    __m256 r[4];
    #pragma GCC unroll 16
    for (uint32_t j = 0; j < 4; ++j)
        r[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + j * stride)),
                                    _mm_loadu_ps(f + (j + 4) * stride), 1);
    vu1TransposeLanes(r, out);
}

// Word c of the quadword at at[k] in lane k of out[c].
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1GatherLanes(const uint32_t* const at[VU1_LANES],
                                                                       __m256 out[4])
{
    __m256 r[4];
#pragma GCC unroll 4
    for (uint32_t j = 0; j < 4; ++j)
        r[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(at[j]))),
                                    _mm_loadu_ps(reinterpret_cast<const float*>(at[j + 4])), 1);
    vu1TransposeLanes(r, out);
}

// The way back: lane k of in[c] becomes word c of the quadword at `first` +
// k x `stride` words, for the first `count` vertices.
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1StoreLanes(uint32_t* first, uint32_t stride,
                                                                      const __m256 in[4], uint32_t count)
{
    float* f = reinterpret_cast<float*>(first);
    const __m256 t0 = _mm256_unpacklo_ps(in[0], in[1]), t1 = _mm256_unpacklo_ps(in[2], in[3]);
    const __m256 t2 = _mm256_unpackhi_ps(in[0], in[1]), t3 = _mm256_unpackhi_ps(in[2], in[3]);
    const __m256 r[4] = {_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
                         _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2))};
    #pragma GCC unroll 16
    for (uint32_t j = 0; j < 4; ++j) {
        if (j < count)
            _mm_storeu_ps(f + j * stride, _mm256_castps256_ps128(r[j]));
        if (j + 4 < count)
            _mm_storeu_ps(f + (j + 4) * stride, _mm256_extractf128_ps(r[j], 1));
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256 vu1LanesInt(__m256i x) { return _mm256_castsi256_ps(x); }

// Eight vertices as the clipper and vu1WriteVertex see them: lane k of
// a[VU1_ATTRIBUTES + c] is clip coordinate c of vertex k, lane k of a[i]
// attribute i. Kept in memory a batch at a time, so that the rare triangle
// to cut can take its corners from it.
struct Vu1Lanes {
    static constexpr int kClip = VU1_ATTRIBUTES;
    static constexpr int kValues = VU1_ATTRIBUTES + 4;
    alignas(32) float a[kValues][VU1_LANES];

    // Vertex k's record for the clipper.
    void Record(int k, Vu1ClipVertex& out) const
    {
        for (int c = 0; c < 4; ++c)
            out.clip[c] = a[kClip + c][k];
        for (int i = 0; i < VU1_ATTRIBUTES; ++i)
            out.attr[i] = a[i][k];
    }
};

// Vu1StripClipper's faces of eight clip positions: bit k set where vertex
// k is inside the cube (|x|, |y| and |z| not above w, w at least the
// smallest float above 0; a NaN fails), the test that tells nearly every
// vertex's faces are none.
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t vu1InsideLanes(const __m256 clip[4])
{
    const __m256 magnitude = vu1LanesInt(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 w = clip[3];
    __m256 inside = _mm256_cmp_ps(_mm256_and_ps(clip[0], magnitude), w, _CMP_LE_OQ);
    inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_and_ps(clip[1], magnitude), w, _CMP_LE_OQ));
    inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_and_ps(clip[2], magnitude), w, _CMP_LE_OQ));
    inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_set1_ps(0x1p-149f), w, _CMP_LE_OQ));
    return static_cast<uint32_t>(_mm256_movemask_ps(inside));
}

// Bit k set where vertex k's flags word (lane k of `flags`) marks it as
// closing no triangle.
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t vu1NoDrawingLanes(__m256 flags)
{
    static_assert(VU1_NO_DRAWING == 1u << 15, "the flag is bit 15");
    return static_cast<uint32_t>(_mm256_movemask_ps(vu1LanesInt(_mm256_slli_epi32(_mm256_castps_si256(flags), 16))));
}

// vu1OneNaN a lane at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 vu1OneNaNLanes(__m256 x)
{
    return _mm256_or_ps(x, _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
}

// vu1WriteVertex (not clipped) of the first `count` of eight vertices with
// the attributes in `lanes`, vertex k's three quadwords at `first` + 12k
// words; bit k of `draws` its drawing flag.
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1WriteLanes(uint32_t* first, const Vu1Lanes& lanes,
                                                                      uint32_t draws, Vu1Depth depth,
                                                                      uint32_t count)
{
    __m256 a[VU1_ATTRIBUTES];
    #pragma GCC unroll 16
    for (int i = 0; i < VU1_ATTRIBUTES; ++i)
        a[i] = _mm256_load_ps(lanes.a[i]);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 w = a[VU1_SCREEN_W];
    // q = 1 / w, or 0 for a w of 0; a NaN w gives a NaN q.
    const __m256 q = _mm256_and_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), w), _mm256_cmp_ps(w, zero, _CMP_NEQ_UQ));
    const __m256 stq[4] = {vu1OneNaNLanes(_mm256_mul_ps(a[VU1_S], q)), vu1OneNaNLanes(_mm256_mul_ps(a[VU1_T], q)),
                           vu1OneNaNLanes(_mm256_mul_ps(a[VU1_Q], q)), zero};
    vu1StoreLanes(first, 12, stq, count);
    // Channels 0 to 255, truncated: MAXPS gives 0 for a NaN and anything
    // not above 0.
    const __m256 most = _mm256_set1_ps(255.0f);
    __m256 rgba[4];
    #pragma GCC unroll 16
    for (int c = 0; c < 4; ++c)
        rgba[c] = vu1LanesInt(_mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(a[VU1_RED + c], zero), most)));
    vu1StoreLanes(first + 4, 12, rgba, count);
    // X and Y times q in 12.4, their low 16 bits (a saturated lane has
    // every kept bit set, as vu1WriteVertex argues).
    const __m256 sixteen = _mm256_set1_ps(16.0f), high = _mm256_set1_ps(2147483520.0f);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    __m256 xyz[4];
    __m256i fixed[3];
    __m256 divided[3];
    #pragma GCC unroll 16
    for (int c = 0; c < 3; ++c) {
        divided[c] = _mm256_mul_ps(a[VU1_SCREEN_X + c], q);
        const __m256 scaled = _mm256_mul_ps(divided[c], sixteen);
        fixed[c] = _mm256_or_si256(_mm256_cvttps_epi32(scaled),
                                   _mm256_castps_si256(_mm256_cmp_ps(scaled, high, _CMP_GE_OS)));
    }
    xyz[0] = vu1LanesInt(_mm256_and_si256(fixed[0], low16));
    xyz[1] = vu1LanesInt(_mm256_and_si256(fixed[1], low16));
    const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(divided[2], zero, _CMP_GT_OS));
    if (depth == Vu1Depth::Full32) {
        const __m256 top = _mm256_set1_ps(2147483648.0f);
        const __m256 upper = _mm256_cmp_ps(divided[2], top, _CMP_GE_OS);
        const __m256i truncated =
            _mm256_xor_si256(_mm256_cvttps_epi32(_mm256_sub_ps(divided[2], _mm256_and_ps(upper, top))),
                             _mm256_and_si256(_mm256_castps_si256(upper),
                                              _mm256_set1_epi32(static_cast<int>(0x80000000u))));
        const __m256i saturated =
            _mm256_castps_si256(_mm256_cmp_ps(divided[2], _mm256_set1_ps(4294967040.0f), _CMP_GE_OS));
        xyz[2] = vu1LanesInt(_mm256_or_si256(_mm256_and_si256(truncated, above), saturated));
    } else {
        xyz[2] = vu1LanesInt(_mm256_and_si256(fixed[2], _mm256_and_si256(above, _mm256_set1_epi32(0x0FFFFFF0))));
    }
    // The drawing flag from bit k of `draws`.
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i closesNone = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(draws)), bits),
                                                  _mm256_setzero_si256());
    xyz[3] = vu1LanesInt(_mm256_and_si256(closesNone, _mm256_set1_epi32(static_cast<int>(VU1_NO_DRAWING))));
    vu1StoreLanes(first + 8, 12, xyz, count);
}

// A matrix's elements, each in all eight lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1SpreadMatrix(__m256 out[4][4], const Vu1Matrix& m)
{
#pragma GCC unroll 16
    for (int r = 0; r < 4; ++r)
#pragma GCC unroll 16
        for (int c = 0; c < 4; ++c)
            out[r][c] = _mm256_set1_ps(m.m[r][c]);
}

// vu1TransformRows3 a lane at a time: out[c] = in0 x m[0][c] + in1 x m[1][c] + in2 x
// m[2][c], first row first.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 vu1Rows3Lanes(const __m256 in[3], const __m256 m[4][4], int c)
{
    __m256 out = _mm256_mul_ps(in[0], m[0][c]);
    out = _mm256_add_ps(out, _mm256_mul_ps(in[1], m[1][c]));
    return _mm256_add_ps(out, _mm256_mul_ps(in[2], m[2][c]));
}

// vu1TransformLanes and vu1TransformPointLanes a lane at a time: lane k of
// in[r] is vertex k's r, m[r][c] the matrix element in all eight lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1TransformLanes(const __m256 in[4], const __m256 m[4][4],
                                                                       __m256 out[4])
{
    #pragma GCC unroll 16
    for (int c = 0; c < 4; ++c)
        out[c] = _mm256_add_ps(vu1Rows3Lanes(in, m, c), _mm256_mul_ps(in[3], m[3][c]));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void vu1TransformPointLanes(const __m256 in[3], const __m256 m[4][4],
                                                                            __m256 out[4])
{
    #pragma GCC unroll 16
    for (int c = 0; c < 4; ++c)
        out[c] = _mm256_add_ps(vu1Rows3Lanes(in, m, c), m[3][c]);
}

// A normal divided by its length a lane at a time, only where the length
// is above 0 (not for a NaN either), as the one-vertex code divides.
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1NormaliseLanes(__m256 n[3])
{
    __m256 sum = _mm256_add_ps(_mm256_mul_ps(n[0], n[0]), _mm256_mul_ps(n[1], n[1]));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(n[2], n[2]));
    const __m256 length = _mm256_sqrt_ps(sum);
    const __m256 divides = _mm256_cmp_ps(length, _mm256_setzero_ps(), _CMP_GT_OQ);
    #pragma GCC unroll 16
    for (int c = 0; c < 3; ++c)
        n[c] = _mm256_blendv_ps(n[c], _mm256_div_ps(n[c], length), divides);
}

// A batch's screen and clip positions into its lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1StorePositionLanes(Vu1Lanes& out, const __m256 screen[4],
                                                                           const __m256 clip[4])
{
    #pragma GCC unroll 16
    for (int c = 0; c < 4; ++c) {
        _mm256_store_ps(out.a[VU1_SCREEN_X + c], screen[c]);
        _mm256_store_ps(out.a[Vu1Lanes::kClip + c], clip[c]);
    }
}

// The strip of `count` vertices from `first` on (three quadwords each,
// none past the end of data memory) eight at a time: shade(from, done,
// lanes) fills the attributes and clip positions of vertices done to
// done + 7 into `lanes` (a program whose vertices are rewritten in place
// loads them from `from`), returning those that close no triangle (bit k
// for vertex k); the clipper closes each vertex and the batch is written
// in register form. A last batch of fewer loads what follows the strip in
// data memory into its spare lanes and writes only its own vertices back;
// where data memory ends first, it loads from a copy.
template <class Shade>
[[gnu::target("avx2"), gnu::always_inline]] inline void vu1DrawLanes(uint32_t* first, uint32_t count,
                                                                     Vu1StripClipper& clipper, Vu1Depth depth,
                                                                     const Shade& shade)
{
    Vu1StripCursor cursor;
    Vu1Lanes lanes[2];
    int current = 0;
    for (uint32_t done = 0; done < count; done += VU1_LANES, current ^= 1) {
        const uint32_t n = count - done < VU1_LANES ? count - done : VU1_LANES;
        uint32_t* vertices = first + 12 * done;
        alignas(32) uint32_t copy[12 * VU1_LANES];
        const uint32_t* from = vertices;
        if (vertices + 12 * VU1_LANES > vu1DataMemory + 4 * VU1_DATA_QUADWORDS) {
            std::memset(copy, 0, sizeof copy);
            std::memcpy(copy, vertices, 48 * n);
            from = copy;
        }
        Vu1Lanes& batch = lanes[current];
        const Vu1Lanes& before = lanes[current ^ 1];
        const uint32_t noDrawing = shade(from, done, batch);
        __m256 clip[4];
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            clip[c] = _mm256_load_ps(batch.a[Vu1Lanes::kClip + c]);
        const uint32_t inside = vu1InsideLanes(clip);
        const uint32_t all = (1u << n) - 1;
        uint32_t draws;
        if ((inside & all) == all && (cursor.faces & 0x7F7Fu) == 0) {
            // The common case: every triangle the batch ends has its three
            // corners inside.
            draws = ~noDrawing & all;
            cursor.faces = n >= 3 ? 0 : cursor.faces << 8 * n;
        } else {
            draws = 0;
            for (uint32_t j = 0; j < n; ++j) {
                uint32_t faces = 0;
                if (!(inside >> j & 1)) {
                    const float c[4] = {batch.a[Vu1Lanes::kClip][j], batch.a[Vu1Lanes::kClip + 1][j],
                                        batch.a[Vu1Lanes::kClip + 2][j], batch.a[Vu1Lanes::kClip + 3][j]};
                    faces = Vu1StripClipper::Faces(c);
                }
                const auto corner = [&](uint32_t back, Vu1ClipVertex& record) {
                    if (back <= j)
                        batch.Record(static_cast<int>(j - back), record);
                    else
                        before.Record(static_cast<int>(VU1_LANES + j - back), record);
                };
                if (clipper.CloseWith(cursor, faces, noDrawing >> j & 1, corner))
                    draws |= 1u << j;
            }
        }
        vu1WriteLanes(vertices, batch, draws, depth, n);
    }
}
