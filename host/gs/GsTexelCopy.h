// The copies' fetch of eight pixels (see GsTexelCopies in GsTexel.h), in
// line: for the texel fetch itself and for the span loops that take a
// group's texels from a copy as they draw it, without a call and a buffer
// between them. Only for the GS's own files that fetch with AVX2.
#pragma once

#if defined(__SSE2__)
#include <cstring>

#include <immintrin.h>

#include "host/gs/GsTexel.h"

#ifndef AVX2_FN
#define AVX2_FN __attribute__((target("avx2")))
#endif
#ifndef AVX2_INLINE
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#endif

namespace gstexel {

// As texel16x4 (GsTexel.cpp), with the floor done by rounding: within the
// clamp every float's floor is a whole number the conversion gives exactly.
AVX2_INLINE __m256i texel16x8(__m256 c)
{
    c = _mm256_min_ps(_mm256_max_ps(c, _mm256_set1_ps(-1048576.0f)), _mm256_set1_ps(1048576.0f));
    return _mm256_cvttps_epi32(_mm256_round_ps(c, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

AVX2_INLINE __m256i load8(const int32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
AVX2_INLINE __m256i load8(const uint32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }

// The weights of the bilinear mixes. The horizontal one multiplies byte
// pairs (16 - fu, fu), which a 16-bit 16 + 255 fu holds as fu < 16; the
// vertical one 16-bit channels by fv and 16 - fv. Each pixel has 8 bytes
// (4 channels) in the mixes; one byte shuffle spreads the low 16 bits of
// 32-bit lanes 0 and 1 (LOW) or 2 and 3 of each half over them.
AVX2_INLINE __m256i horizontalWeights(const GsTexelSampler& s, __m256i fu)
{
    return _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(fu, 8), fu), load8(s.lanes.sixteens));
}

template <bool LOW>
AVX2_INLINE __m256i spreadWeights(__m256i w)
{
    constexpr char a = LOW ? 0 : 8, b = LOW ? 4 : 12;
    return _mm256_shuffle_epi8(w, _mm256_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b,
                                                   b + 1, a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b,
                                                   b + 1, b, b + 1));
}

// The weights of eight pixels' bilinear mix spread over their channels:
// the colours' byte unpacks put pixels 0-1 and 4-5 in the low lanes, 2-3
// and 6-7 in the high ones. A sprite's span keeps the vertical ones, and
// sometimes the horizontal ones, for the whole run.
struct ColumnWeights8 {
    __m256i lo, hi;
};
struct RowWeights8 {
    __m256i lo, hi, loLess, hiLess;   // fv and 16 - fv
};

AVX2_INLINE ColumnWeights8 columnWeightsOf(const GsTexelSampler& s, __m256i fu)
{
    const __m256i w = horizontalWeights(s, fu);
    return {spreadWeights<true>(w), spreadWeights<false>(w)};
}

AVX2_INLINE RowWeights8 rowWeightsOf(const GsTexelSampler& s, __m256i fv)
{
    const __m256i sixteens = load8(s.lanes.sixteens);
    const __m256i lo = spreadWeights<true>(fv), hi = spreadWeights<false>(fv);
    return {lo, hi, _mm256_sub_epi16(sixteens, lo), _mm256_sub_epi16(sixteens, hi)};
}

// Texel coordinates (1/16 texels) less half a texel, where a bilinear
// pixel's left or upper corner is.
AVX2_INLINE __m256i corner8(const GsTexelSampler& s, __m256i t) { return _mm256_sub_epi32(t, load8(s.lanes.eight)); }

// The reciprocal of a run's Q where Q has no step and is a power of two
// whose reciprocal is a normal float, else zero. S / Q and S * (1 / Q) are
// then the same float for every S (both are the exact quotient rounded
// once), so the run multiplies where it would divide. A front end's
// pictures all have a Q of 1; a match's perspective runs hardly ever.
inline float exactReciprocalOfQ(const GsTexelCoords& c)
{
    if (c.dq != 0.0f)
        return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &c.q, 4);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    if ((bits & 0x7FFFFF) != 0 || exponent == 0 || exponent >= 254)
        return 0.0f;
    return 1.0f / c.q;
}

// Texel coordinates (1/16 texels) of eight pixels, stepping to the next
// eight: with S/T/Q from their index, with UV from the stepped u and v.
// ONE_Q: a perspective run whose Q is one power of two (see
// exactReciprocalOfQ), divided by multiplying.
template <bool PERSP, bool ONE_Q = false>
struct Coords8 {
    __m256i uu, vv, uStep, vStep;
    __m256 index;
    __m256 reciprocal;

    // From pixel `first` of the run on; a perspective run's may be moved
    // on by seek.
    AVX2_INLINE Coords8(const GsTexelCoords& c, int first)
    {
        const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        if constexpr (PERSP) {
            seek(c, first);
            if constexpr (ONE_Q)
                reciprocal = _mm256_set1_ps(exactReciprocalOfQ(c));
        } else {
            // The wrapping products of the pixels' steps from the start.
            const __m256i k = _mm256_add_epi32(_mm256_set1_epi32(first), iota);
            uu = _mm256_add_epi32(_mm256_set1_epi32(c.u), _mm256_mullo_epi32(k, _mm256_set1_epi32(c.du)));
            vv = _mm256_add_epi32(_mm256_set1_epi32(c.v), _mm256_mullo_epi32(k, _mm256_set1_epi32(c.dv)));
            // Eight steps as a vector shift (the same wrapping product).
            uStep = _mm256_slli_epi32(_mm256_set1_epi32(c.du), 3);
            vStep = _mm256_slli_epi32(_mm256_set1_epi32(c.dv), 3);
        }
    }

    // The index steps by whole numbers, which the float sums hold exactly,
    // so that any pixel's is the one stepping would give it.
    AVX2_INLINE void seek(const GsTexelCoords& c, int first)
    {
        static_assert(PERSP, "a UV run steps from its start");
        index = _mm256_add_ps(_mm256_set1_ps(c.index + static_cast<float>(first)), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    }

    AVX2_INLINE void next(const GsTexelSampler& s, const GsTexelCoords& c, __m256i* tu, __m256i* tv)
    {
        if constexpr (PERSP) {
            __m256 ss = _mm256_add_ps(_mm256_set1_ps(c.s), _mm256_mul_ps(_mm256_set1_ps(c.ds), index));
            __m256 tt = _mm256_add_ps(_mm256_set1_ps(c.t), _mm256_mul_ps(_mm256_set1_ps(c.dt), index));
            if constexpr (ONE_Q) {
                // Q + 0 * index is Q in every lane.
                ss = _mm256_mul_ps(ss, reciprocal);
                tt = _mm256_mul_ps(tt, reciprocal);
            } else {
                const __m256 q = _mm256_add_ps(_mm256_set1_ps(c.q), _mm256_mul_ps(_mm256_set1_ps(c.dq), index));
                ss = _mm256_div_ps(ss, q);
                tt = _mm256_div_ps(tt, q);
            }
            *tu = texel16x8(_mm256_mul_ps(ss, _mm256_load_ps(s.lanes.scaleU)));
            *tv = texel16x8(_mm256_mul_ps(tt, _mm256_load_ps(s.lanes.scaleV)));
            index = _mm256_add_ps(index, _mm256_set1_ps(8.0f));
        } else {
            *tu = _mm256_srai_epi32(uu, 16);
            *tv = _mm256_srai_epi32(vv, 16);
            uu = _mm256_add_epi32(uu, uStep);
            vv = _mm256_add_epi32(vv, vStep);
        }
    }

    // A perspective run on one texel row (see oneRowOf in GsTexel.cpp): the
    // v that next gives every pixel, by its operations on the first eight,
    // before the first next.
    AVX2_INLINE __m256i row(const GsTexelSampler& s, const GsTexelCoords& c) const
    {
        __m256 tt = _mm256_add_ps(_mm256_set1_ps(c.t), _mm256_mul_ps(_mm256_set1_ps(c.dt), index));
        if constexpr (ONE_Q)
            tt = _mm256_mul_ps(tt, reciprocal);
        else
            tt = _mm256_div_ps(tt, _mm256_add_ps(_mm256_set1_ps(c.q), _mm256_mul_ps(_mm256_set1_ps(c.dq), index)));
        return texel16x8(_mm256_mul_ps(tt, _mm256_load_ps(s.lanes.scaleV)));
    }
};

// ---------------------------------------------------------------------------
// Fetches from a resolved copy (see GsTexelCopies in GsTexel.h): the same
// coordinates, weights and mix as the texture's own fetches (GsTexel.cpp),
// from texel words laid out row by row with a column and a row more on
// either side. Where the wrap leaves the corners of a pixel's left column
// the copy's column is the wrapped one plus one, and its right neighbour
// holds the texel the wrap gives one column on: repeated, the next column
// round; clamped, the clamp of the next. A bilinear pixel's corners of a
// row are then one 64-bit load.

// The copy's column (or row) of texel coordinate i: REPEAT masks it, a
// clamp holds it to [lowest, size], where a bilinear corner's -1 stands for
// a left corner clamped to 0 whose right one is 0 too.
template <bool REPEAT, bool LINEAR>
AVX2_INLINE __m256i copyIndex(const int32_t* size, __m256i i)
{
    const __m256i one = _mm256_set1_epi32(1);
    if constexpr (REPEAT)
        return _mm256_add_epi32(_mm256_and_si256(i, load8(size)), one);
    const __m256i lowest = LINEAR ? _mm256_set1_epi32(-1) : _mm256_setzero_si256();
    return _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(i, lowest), load8(size)), one);
}

// Corners (left, right) of two pixels of one row, a 64-bit load each, as
// one 128-bit lane.
AVX2_INLINE __m128i cornerPairs(const uint32_t* row, int32_t a, int32_t b)
{
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(first), reinterpret_cast<const double*>(row + b)));
}

// One row's corners of eight pixels spread and weighed as mix8 (GsTexel.cpp)
// weighs them: pixels 0-1 and 4-5 in lo, 2-3 and 6-7 in hi, each pixel's
// left and right texels' bytes interleaved as the byte unpacks of mix8
// leave them.
AVX2_INLINE void rowPairs(const uint32_t* row, const int32_t* at, const ColumnWeights8& wu, __m256i* lo, __m256i* hi)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i p0145 = _mm256_setr_m128i(cornerPairs(row, at[0], at[1]), cornerPairs(row, at[4], at[5]));
    const __m256i p2367 = _mm256_setr_m128i(cornerPairs(row, at[2], at[3]), cornerPairs(row, at[6], at[7]));
    *lo = _mm256_maddubs_epi16(_mm256_shuffle_epi8(p0145, interleave), wu.lo);
    *hi = _mm256_maddubs_epi16(_mm256_shuffle_epi8(p2367, interleave), wu.hi);
}

template <bool LINEAR, bool REPEAT>
AVX2_INLINE __m256i copyTexels8(const GsTexelSampler& s, const uint32_t* copy, __m256i tu, __m256i tv)
{
    const __m256i pitch = _mm256_add_epi32(load8(s.lanes.size[0]), _mm256_set1_epi32(3));
    alignas(32) int32_t at[8];
    if constexpr (LINEAR) {
        tu = corner8(s, tu);
        tv = corner8(s, tv);
        const __m256i iu = copyIndex<REPEAT, true>(s.lanes.size[0], _mm256_srai_epi32(tu, 4));
        const __m256i iv = copyIndex<REPEAT, true>(s.lanes.size[1], _mm256_srai_epi32(tv, 4));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(iv, pitch), iu));
        const ColumnWeights8 wu = columnWeightsOf(s, _mm256_and_si256(tu, load8(s.lanes.fifteen)));
        __m256i topLo, topHi, botLo, botHi;
        rowPairs(copy, at, wu, &topLo, &topHi);
        rowPairs(copy + s.widthMask + 3, at, wu, &botLo, &botHi);
        const RowWeights8 wv = rowWeightsOf(s, _mm256_and_si256(tv, load8(s.lanes.fifteen)));
        const __m256i lo =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(topLo, wv.loLess), _mm256_mullo_epi16(botLo, wv.lo)), 8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(topHi, wv.hiLess), _mm256_mullo_epi16(botHi, wv.hi)), 8);
        return _mm256_packus_epi16(lo, hi);
    } else {
        const __m256i iu = copyIndex<REPEAT, false>(s.lanes.size[0], _mm256_srai_epi32(tu, 4));
        const __m256i iv = copyIndex<REPEAT, false>(s.lanes.size[1], _mm256_srai_epi32(tv, 4));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(iv, pitch), iu));
        return _mm256_setr_epi32(static_cast<int>(copy[at[0]]), static_cast<int>(copy[at[1]]),
                                 static_cast<int>(copy[at[2]]), static_cast<int>(copy[at[3]]),
                                 static_cast<int>(copy[at[4]]), static_cast<int>(copy[at[5]]),
                                 static_cast<int>(copy[at[6]]), static_cast<int>(copy[at[7]]));
    }
}

} // namespace gstexel
#endif
