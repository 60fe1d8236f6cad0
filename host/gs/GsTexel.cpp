#include "host/gs/GsTexel.h"

#include "host/gs/GsMemory.h"
#include "host/gs/GsTexelCopy.h"
#include "host/ee/ee.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// The wrap modes of both axes as a fetch is compiled for them: nearly every
// texture repeats or clamps on both, and a fetch that knows it tests no mode
// per coordinate. WRAPS_ANY reads the modes from the sampler.
enum { WRAPS_REPEAT = GS_TEXEL_WRAPS_REPEAT, WRAPS_CLAMP = GS_TEXEL_WRAPS_CLAMP, WRAPS_ANY = GS_TEXEL_WRAPS_ANY, WRAPS_KINDS };

template <int WRAPS>
constexpr int wrapModeOf(int mode)
{
    return WRAPS == WRAPS_REPEAT ? GS_WRAP_REPEAT : WRAPS == WRAPS_CLAMP ? GS_WRAP_CLAMP : mode;
}

// Page geometry of each format in its own unit: a page is 1 << xShift by
// 1 << yShift texels and 1 << pageShift units.
constexpr bool isHalf(int format) { return format == GS_TEXEL_CT16 || format == GS_TEXEL_CT16S; }
constexpr bool isWord(int format)
{
    return format == GS_TEXEL_CT32 || format == GS_TEXEL_CT24 || format == GS_TEXEL_T8H || format == GS_TEXEL_T4HL ||
           format == GS_TEXEL_T4HH;
}
// The palette index in the top bits of a word.
constexpr bool isHighIndex(int format) { return format == GS_TEXEL_T8H || format == GS_TEXEL_T4HL || format == GS_TEXEL_T4HH; }
constexpr uint32_t highIndexShift(int format) { return format == GS_TEXEL_T4HH ? 28 : 24; }
constexpr uint32_t highIndexMask(int format) { return format == GS_TEXEL_T8H ? 255 : 15; }

// Colours in the palette of a format (0: none).
constexpr int paletteEntries(int format)
{
    return format == GS_TEXEL_T8 || format == GS_TEXEL_T8H ? 256
         : format == GS_TEXEL_T4 || format == GS_TEXEL_T4HL || format == GS_TEXEL_T4HH ? 16
                                                                                       : 0;
}

// The words of a sampler's copy (see GsTexelCopies), with room for the 8
// its rows' last stores may write past it.
inline size_t copyWords(const GsTexelSampler& s) { return size_t{s.widthMask + 3} * (s.heightMask + 3) + 8; }

// The largest texture copied: 512 x 512 texels.
constexpr size_t kMostCopyWords = size_t{515} * 515;

template <int FORMAT>
struct Geometry {
    static constexpr uint32_t xShift = isWord(FORMAT) || isHalf(FORMAT) ? 6 : 7;
    static constexpr uint32_t yShift = isWord(FORMAT) ? 5 : FORMAT == GS_TEXEL_T4 ? 7 : 6;
    static constexpr uint32_t pageShift = isWord(FORMAT) ? 11 : isHalf(FORMAT) ? 12 : FORMAT == GS_TEXEL_T8 ? 13 : 14;
    static constexpr uint32_t mask = isWord(FORMAT)        ? GS_WORD_MASK
                                   : isHalf(FORMAT)        ? GS_HALF_MASK
                                   : FORMAT == GS_TEXEL_T8 ? GS_BYTE_MASK
                                                           : GS_NIBBLE_MASK;
    static const uint16_t* table()
    {
        return isWord(FORMAT)           ? &gsPageTables.ct32[0][0]
             : FORMAT == GS_TEXEL_CT16  ? &gsPageTables.ct16[0][0]
             : FORMAT == GS_TEXEL_CT16S ? &gsPageTables.ct16s[0][0]
             : FORMAT == GS_TEXEL_T8    ? &gsPageTables.t8[0][0]
                                        : &gsPageTables.t4[0][0];
    }
};

template <int FORMAT>
GsTexelSwizzle buildSwizzle()
{
    using G = Geometry<FORMAT>;
    GsTexelSwizzle s{};
    const uint16_t* table = G::table();
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < 8; ++i) {
            // Bits beyond the page are left out, so an index may carry them.
            uint32_t x = (i << (3 * k)) & ((1u << G::xShift) - 1), y = (i << (3 * k)) & ((1u << G::yShift) - 1);
            s.x[k][i] = table[x];
            s.y[k][i] = table[y << G::xShift];
        }
    return s;
}

constexpr uint32_t kUnitMasks[GS_TEXEL_FORMATS] = {
    Geometry<GS_TEXEL_CT32>::mask,  Geometry<GS_TEXEL_T8>::mask,  Geometry<GS_TEXEL_T4>::mask,
    Geometry<GS_TEXEL_CT16>::mask,  Geometry<GS_TEXEL_CT16S>::mask, Geometry<GS_TEXEL_CT24>::mask,
    Geometry<GS_TEXEL_T8H>::mask,   Geometry<GS_TEXEL_T4HL>::mask, Geometry<GS_TEXEL_T4HH>::mask};

// The page tables are constant-initialised, so they are ready here.
const GsTexelSwizzle kSwizzles[GS_TEXEL_FORMATS] = {buildSwizzle<GS_TEXEL_CT32>(), buildSwizzle<GS_TEXEL_T8>(),
                                                    buildSwizzle<GS_TEXEL_T4>(), buildSwizzle<GS_TEXEL_CT16>(),
                                                    buildSwizzle<GS_TEXEL_CT16S>(), buildSwizzle<GS_TEXEL_CT24>(),
                                                    buildSwizzle<GS_TEXEL_T8H>(), buildSwizzle<GS_TEXEL_T4HL>(),
                                                    buildSwizzle<GS_TEXEL_T4HH>()};

#if defined(__SSE2__)

inline uint32_t wrapMul(uint32_t a, int32_t b) { return a * static_cast<uint32_t>(b); }

// ---------------------------------------------------------------------------
// SSE2: coordinates and the bilinear mix four pixels at a time, the page
// table read per texel.

inline __m128i select128(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// Float texture coordinate to 1/16 texels, floored and saturated as the
// general loop's texel16() does it.
inline __m128i texel16x4(__m128 c)
{
    c = _mm_min_ps(_mm_max_ps(c, _mm_set1_ps(-1048576.0f)), _mm_set1_ps(1048576.0f));
    __m128i i = _mm_cvttps_epi32(c);
    __m128 above = _mm_cmpgt_ps(_mm_cvtepi32_ps(i), c);
    return _mm_add_epi32(i, _mm_castps_si128(above));
}

// Texel coordinates wrapped four at a time, as the general loop's wrapCoord().
template <int WRAPS>
struct Wrap4 {
    int mode;
    __m128i size, lo, hi;
    Wrap4(int m, uint32_t sizeMask, int l, int h)
        : mode(m), size(_mm_set1_epi32(static_cast<int>(sizeMask))), lo(_mm_set1_epi32(l)), hi(_mm_set1_epi32(h)) {}

    __m128i operator()(__m128i c) const
    {
        __m128i r;
        switch (wrapModeOf<WRAPS>(mode)) {
        case GS_WRAP_REPEAT:
            r = _mm_and_si128(c, size);
            // Texture sizes stop at 1024: a fetch compiled for the mode has
            // no bit past the size to clear.
            if (WRAPS != WRAPS_ANY)
                return r;
            break;
        case GS_WRAP_CLAMP: {
            __m128i under = _mm_cmpgt_epi32(_mm_setzero_si128(), c), over = _mm_cmpgt_epi32(c, size);
            r = _mm_andnot_si128(under, select128(over, size, c));
            if (WRAPS != WRAPS_ANY)
                return r;
            break;
        }
        case GS_WRAP_REGION_CLAMP: {
            __m128i under = _mm_cmpgt_epi32(lo, c), over = _mm_cmpgt_epi32(c, hi);
            r = select128(under, lo, select128(over, hi, c));
            break;
        }
        default:
            r = _mm_or_si128(_mm_and_si128(c, lo), hi);
            break;
        }
        return _mm_and_si128(r, _mm_set1_epi32(2047));
    }
};

// A texel address in two parts: the page's start (plus the buffer base) and
// the index into the page table; u and v give one share of each.
template <int FORMAT>
struct Parts4 {
    __m128i page, index;
};

template <int FORMAT>
inline Parts4<FORMAT> partsU4(__m128i u)
{
    using G = Geometry<FORMAT>;
    return {_mm_slli_epi32(_mm_srli_epi32(u, G::xShift), G::pageShift), _mm_and_si128(u, _mm_set1_epi32((1 << G::xShift) - 1))};
}

template <int FORMAT>
inline Parts4<FORMAT> partsV4(__m128i v, __m128i pagesPerRow, __m128i base)
{
    using G = Geometry<FORMAT>;
    // Page row (< 64) times pages per row (< 64) fits the 16-bit multiply.
    return {_mm_add_epi32(base, _mm_slli_epi32(_mm_mullo_epi16(_mm_srli_epi32(v, G::yShift), pagesPerRow), G::pageShift)),
            _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32((1 << G::yShift) - 1)), G::xShift)};
}

// A 16-bit texel widened as the general loop's expand16() does it: 5-bit
// channels by a plain shift, the alpha from TEXA.
inline uint32_t widen16(const GsTexelSampler& s, uint32_t c)
{
    uint32_t rgb = ((c & 0x1F) << 3) | ((c & 0x3E0) << 6) | ((c & 0x7C00) << 9);
    uint32_t a = (s.aem && (c & 0x7FFF) == 0) ? 0 : ((c & 0x8000) ? s.ta1 : s.ta0);
    return rgb | a;
}

// A 24-bit texel with TA0 as its alpha, as the general loop's expand24().
inline uint32_t widen24(const GsTexelSampler& s, uint32_t c)
{
    c &= 0xFFFFFF;
    return c | ((s.aem && c == 0) ? 0 : s.ta0);
}

// The texel at unit address a as stored, through the palette for the
// indexed formats: the 16- and 24-bit ones are widened after.
template <int FORMAT>
inline uint32_t storedTexel(const GsTexelSampler& s, uint32_t a)
{
    if constexpr (FORMAT == GS_TEXEL_CT32 || FORMAT == GS_TEXEL_CT24)
        return gsMemoryWords()[a];
    else if constexpr (isHighIndex(FORMAT))
        return s.palette[(gsMemoryWords()[a] >> highIndexShift(FORMAT)) & highIndexMask(FORMAT)];
    else if constexpr (isHalf(FORMAT))
        return gsMemoryHalves()[a];
    else if constexpr (FORMAT == GS_TEXEL_T8)
        return s.palette[gsLocalMemory()[a]];
    else
        return s.palette[(gsLocalMemory()[a >> 1] >> ((a & 1) * 4)) & 15];
}

// Colour of the texel at unit address a.
template <int FORMAT>
inline uint32_t texelAt(const GsTexelSampler& s, uint32_t a)
{
    if constexpr (FORMAT == GS_TEXEL_CT24)
        return widen24(s, storedTexel<FORMAT>(s, a));
    else if constexpr (isHalf(FORMAT))
        return widen16(s, storedTexel<FORMAT>(s, a));
    else
        return storedTexel<FORMAT>(s, a);
}

template <int FORMAT>
inline __m128i fetch4(const GsTexelSampler& s, const Parts4<FORMAT>& pu, const Parts4<FORMAT>& pv)
{
    using G = Geometry<FORMAT>;
    alignas(16) uint32_t at[4], in[4], out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(pv.page, pu.page));
    _mm_store_si128(reinterpret_cast<__m128i*>(in), _mm_or_si128(pv.index, pu.index));
    const uint16_t* table = G::table();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        out[k] = texelAt<FORMAT>(s, (at[k] + table[in[k]]) & G::mask);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
}

// The bilinear mix of two pixels' texels (16-bit lanes): exact integer
// arithmetic, each product and sum below 65536.
inline __m128i mix4(__m128i c00, __m128i c10, __m128i c01, __m128i c11, __m128i fu, __m128i fv)
{
    const __m128i sixteen = _mm_set1_epi16(16);
    __m128i gu = _mm_sub_epi16(sixteen, fu), gv = _mm_sub_epi16(sixteen, fv);
    __m128i top = _mm_add_epi16(_mm_mullo_epi16(c00, gu), _mm_mullo_epi16(c10, fu));
    __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(c01, gu), _mm_mullo_epi16(c11, fu));
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, gv), _mm_mullo_epi16(bottom, fv)), 8);
}

// Per-pixel weights (32-bit lanes) spread over each pixel's four channel
// lanes: pixels 0-1 and 2-3.
inline void spreadWeights(__m128i w, __m128i* lo, __m128i* hi)
{
    __m128i h = _mm_packs_epi32(w, w);
    h = _mm_unpacklo_epi16(h, h);
    *lo = _mm_unpacklo_epi32(h, h);
    *hi = _mm_unpackhi_epi32(h, h);
}

template <int FORMAT, bool LINEAR, bool PERSP, int WRAPS>
void blockSse(const GsTexelSampler& s, const GsTexelCoords& c, int count, uint32_t* out)
{
    const Wrap4<WRAPS> wu(s.wms, s.widthMask, s.minu, s.maxu), wv(s.wmt, s.heightMask, s.minv, s.maxv);
    const __m128i pagesPerRow = _mm_set1_epi32(static_cast<int>(s.pagesPerRow));
    const __m128i base = _mm_set1_epi32(static_cast<int>(s.base));
    __m128i uu = _mm_setr_epi32(c.u, static_cast<int>(c.u + wrapMul(1, c.du)), static_cast<int>(c.u + wrapMul(2, c.du)),
                                static_cast<int>(c.u + wrapMul(3, c.du)));
    __m128i vv = _mm_setr_epi32(c.v, static_cast<int>(c.v + wrapMul(1, c.dv)), static_cast<int>(c.v + wrapMul(2, c.dv)),
                                static_cast<int>(c.v + wrapMul(3, c.dv)));
    const __m128i u4 = _mm_set1_epi32(static_cast<int>(wrapMul(4, c.du))), v4 = _mm_set1_epi32(static_cast<int>(wrapMul(4, c.dv)));
    __m128 index = _mm_add_ps(_mm_set1_ps(c.index), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    const __m128 s0 = _mm_set1_ps(c.s), t0 = _mm_set1_ps(c.t), q0 = _mm_set1_ps(c.q);
    const __m128 ds = _mm_set1_ps(c.ds), dt = _mm_set1_ps(c.dt), dq = _mm_set1_ps(c.dq);
    const __m128 scaleU = _mm_set1_ps(s.scaleU), scaleV = _mm_set1_ps(s.scaleV);

    for (int j = 0; j < count; j += 4) {
        __m128i tu, tv;
        if constexpr (PERSP) {
            __m128 q = _mm_add_ps(q0, _mm_mul_ps(dq, index));
            __m128 ss = _mm_add_ps(s0, _mm_mul_ps(ds, index));
            __m128 tt = _mm_add_ps(t0, _mm_mul_ps(dt, index));
            tu = texel16x4(_mm_mul_ps(_mm_div_ps(ss, q), scaleU));
            tv = texel16x4(_mm_mul_ps(_mm_div_ps(tt, q), scaleV));
            index = _mm_add_ps(index, _mm_set1_ps(4.0f));
        } else {
            tu = _mm_srai_epi32(uu, 16);
            tv = _mm_srai_epi32(vv, 16);
            uu = _mm_add_epi32(uu, u4);
            vv = _mm_add_epi32(vv, v4);
        }
        __m128i texels;
        if constexpr (LINEAR) {
            // Texel centres lie at +8/16: mix the four around (u - 8, v - 8).
            tu = _mm_sub_epi32(tu, _mm_set1_epi32(8));
            tv = _mm_sub_epi32(tv, _mm_set1_epi32(8));
            const __m128i iu = _mm_srai_epi32(tu, 4), iv = _mm_srai_epi32(tv, 4), one = _mm_set1_epi32(1);
            const Parts4<FORMAT> u0 = partsU4<FORMAT>(wu(iu)), u1 = partsU4<FORMAT>(wu(_mm_add_epi32(iu, one)));
            const Parts4<FORMAT> v0 = partsV4<FORMAT>(wv(iv), pagesPerRow, base);
            const Parts4<FORMAT> v1 = partsV4<FORMAT>(wv(_mm_add_epi32(iv, one)), pagesPerRow, base);
            __m128i q00 = fetch4<FORMAT>(s, u0, v0), q10 = fetch4<FORMAT>(s, u1, v0);
            __m128i q01 = fetch4<FORMAT>(s, u0, v1), q11 = fetch4<FORMAT>(s, u1, v1);
            __m128i fuLo, fuHi, fvLo, fvHi;
            spreadWeights(_mm_and_si128(tu, _mm_set1_epi32(15)), &fuLo, &fuHi);
            spreadWeights(_mm_and_si128(tv, _mm_set1_epi32(15)), &fvLo, &fvHi);
            const __m128i zero = _mm_setzero_si128();
            __m128i lo = mix4(_mm_unpacklo_epi8(q00, zero), _mm_unpacklo_epi8(q10, zero), _mm_unpacklo_epi8(q01, zero),
                              _mm_unpacklo_epi8(q11, zero), fuLo, fvLo);
            __m128i hi = mix4(_mm_unpackhi_epi8(q00, zero), _mm_unpackhi_epi8(q10, zero), _mm_unpackhi_epi8(q01, zero),
                              _mm_unpackhi_epi8(q11, zero), fuHi, fvHi);
            texels = _mm_packus_epi16(lo, hi);
        } else {
            texels = fetch4<FORMAT>(s, partsU4<FORMAT>(wu(_mm_srai_epi32(tu, 4))),
                                    partsV4<FORMAT>(wv(_mm_srai_epi32(tv, 4)), pagesPerRow, base));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), texels);
    }
}

// ---------------------------------------------------------------------------
// AVX2: eight pixels at a time; the in-page offset comes from the swizzle
// tables by permutes, and each texel by a load of its own (see
// storedTexels4). The helpers the copies' fetch shares with it are
// GsTexelCopy.h's.

using gstexel::ColumnWeights8;
using gstexel::Coords8;
using gstexel::RowWeights8;
using gstexel::columnWeightsOf;
using gstexel::copyTexels8;
using gstexel::corner8;
using gstexel::cornerPairs;
using gstexel::copyIndex;
using gstexel::exactReciprocalOfQ;
using gstexel::horizontalWeights;
using gstexel::load8;
using gstexel::rowWeightsOf;
using gstexel::spreadWeights;
using gstexel::texel16x8;

AVX2_INLINE __m256i select256(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

struct Wrap8 {
    int mode;
    __m256i size, lo, hi;
};

// The wrap of one axis (0 u, 1 v). The constants are read from the sampler
// where they are used: a run of a few pixels pays for no set-up.
AVX2_INLINE Wrap8 wrap8Of(const GsTexelSampler& s, int axis)
{
    return {axis == 0 ? s.wms : s.wmt, load8(s.lanes.size[axis]), load8(s.lanes.lo[axis]), load8(s.lanes.hi[axis])};
}

template <int WRAPS>
AVX2_INLINE __m256i wrap8(const Wrap8& w, __m256i c)
{
    __m256i r;
    switch (wrapModeOf<WRAPS>(w.mode)) {
    case GS_WRAP_REPEAT:
        r = _mm256_and_si256(c, w.size);
        // Texture sizes stop at 1024: a fetch compiled for the mode has no
        // bit past the size to clear.
        if (WRAPS != WRAPS_ANY)
            return r;
        break;
    case GS_WRAP_CLAMP:
        r = _mm256_min_epi32(_mm256_max_epi32(c, _mm256_setzero_si256()), w.size);
        if (WRAPS != WRAPS_ANY)
            return r;
        break;
    case GS_WRAP_REGION_CLAMP: {
        // Not min/max: with MINU > MAXU the lower bound wins, as in wrapCoord().
        __m256i under = _mm256_cmpgt_epi32(w.lo, c), over = _mm256_cmpgt_epi32(c, w.hi);
        r = select256(under, w.lo, select256(over, w.hi, c));
        break;
    }
    default:
        r = _mm256_or_si256(_mm256_and_si256(c, w.lo), w.hi);
        break;
    }
    return _mm256_and_si256(r, _mm256_set1_epi32(2047));
}

// The swizzle tables of one axis in registers.
struct Axis8 {
    __m256i t0, t1, t2;
};

AVX2_INLINE Axis8 axisOf(const uint32_t (*t)[8]) { return {load8(t[0]), load8(t[1]), load8(t[2])}; }

// In-page offset share of a coordinate of BITS in-page bits: the permutes
// use the low three bits of each lane, the tables ignore bits past the
// page. A table that would only see bits past the page holds the origin's
// offset, 0, and is skipped.
template <uint32_t BITS>
AVX2_INLINE __m256i swizzle8(const Axis8& a, __m256i c)
{
    static_assert(BITS > 3 && BITS <= 9, "two or three tables");
    __m256i o = _mm256_permutevar8x32_epi32(a.t0, c);
    o = _mm256_xor_si256(o, _mm256_permutevar8x32_epi32(a.t1, _mm256_srli_epi32(c, 3)));
    if constexpr (BITS > 6)
        o = _mm256_xor_si256(o, _mm256_permutevar8x32_epi32(a.t2, _mm256_srli_epi32(c, 6)));
    return o;
}

// Whether a format's x and y shares of the in-page offset have no bit in
// common, so that their XOR is their sum. Then each axis' page and share
// are added once, and a texel's address is one sum of an x and a y part,
// which a bilinear fetch's four corners share pairwise. The indexed formats'
// columns move the x bits by the row, so their shares overlap.
constexpr bool sharesAdd(int format) { return format != GS_TEXEL_T8 && format != GS_TEXEL_T4; }

// One axis' part of a texel address: the page's start (with the buffer base
// on the y axis) and the in-page share, or where the shares add (see
// sharesAdd), their sum in `page` and no `offset`.
struct Parts8 {
    __m256i page, offset;
};

template <int FORMAT>
AVX2_INLINE Parts8 parts8(__m256i page, __m256i offset)
{
    if constexpr (sharesAdd(FORMAT))
        return {_mm256_add_epi32(page, offset), _mm256_setzero_si256()};
    else
        return {page, offset};
}

template <int FORMAT>
AVX2_INLINE Parts8 partsU8(const Axis8& a, __m256i u)
{
    using G = Geometry<FORMAT>;
    return parts8<FORMAT>(_mm256_slli_epi32(_mm256_srli_epi32(u, G::xShift), G::pageShift), swizzle8<G::xShift>(a, u));
}

template <int FORMAT>
AVX2_INLINE Parts8 partsV8(const Axis8& a, __m256i v, __m256i pagesPerRow, __m256i base)
{
    using G = Geometry<FORMAT>;
    __m256i row = _mm256_mullo_epi16(_mm256_srli_epi32(v, G::yShift), pagesPerRow);
    return parts8<FORMAT>(_mm256_add_epi32(base, _mm256_slli_epi32(row, G::pageShift)), swizzle8<G::yShift>(a, v));
}

// The unit address of the texel at the parts' x and y, wrapped into local memory.
template <int FORMAT>
AVX2_INLINE __m256i address8(const GsTexelSampler& s, const Parts8& pu, const Parts8& pv)
{
    __m256i a = _mm256_add_epi32(pv.page, pu.page);
    if constexpr (!sharesAdd(FORMAT))
        a = _mm256_add_epi32(a, _mm256_xor_si256(pv.offset, pu.offset));
    return _mm256_and_si256(a, load8(s.lanes.unitMask));
}

// The stored texel of one lane, whose unit address is in the low half.
template <int FORMAT>
AVX2_INLINE int laneTexel(const GsTexelSampler& s, uint64_t lane)
{
    const uint32_t a = static_cast<uint32_t>(lane);
    if constexpr (isHalf(FORMAT)) {
        // The word that starts at the half (past the memory's last half,
        // its slack), which goes into the lane as loaded; widen16x8 leaves
        // out its top half.
        int32_t word;
        std::memcpy(&word, gsLocalMemory() + 2 * size_t{a}, 4);
        return word;
    } else {
        return static_cast<int>(storedTexel<FORMAT>(s, a));
    }
}

// The stored texels (see storedTexel) at the first `wanted` (1 to 4) of
// four lanes' unit addresses, each loaded by itself: on the machine the
// match is timed on a gather costs more than the lanes' loads and inserts,
// a lane no pixel wants costs nothing, and the indexed formats' palette
// entries come straight from their indices, where gathers would build a
// vector of the indices first. The lanes not wanted come back zero.
template <int FORMAT>
AVX2_INLINE __m128i storedTexels4(const GsTexelSampler& s, __m128i a, int wanted)
{
    const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(a));
    __m128i r = _mm_cvtsi32_si128(laneTexel<FORMAT>(s, lo));
    if (wanted > 1)
        r = _mm_insert_epi32(r, laneTexel<FORMAT>(s, lo >> 32), 1);
    if (wanted > 2) {
        const uint64_t hi = static_cast<uint64_t>(_mm_extract_epi64(a, 1));
        r = _mm_insert_epi32(r, laneTexel<FORMAT>(s, hi), 2);
        if (wanted > 3)
            r = _mm_insert_epi32(r, laneTexel<FORMAT>(s, hi >> 32), 3);
    }
    return r;
}

// How many of the lanes of each half of eight a fetch loads, from the
// first: a run's last pixels want fewer than eight.
struct Wanted8 {
    int low = 4, high = 4;
};

template <int FORMAT>
AVX2_INLINE __m256i storedTexels8(const GsTexelSampler& s, __m256i a, Wanted8 wanted)
{
    const __m128i low = storedTexels4<FORMAT>(s, _mm256_castsi256_si128(a), wanted.low);
    if (wanted.high == 0)
        return _mm256_zextsi128_si256(low);
    return _mm256_setr_m128i(low, storedTexels4<FORMAT>(s, _mm256_extracti128_si256(a, 1), wanted.high));
}

// 16-bit texels in the low halves of eight words widened as widen16()
// does it; the top halves are left out.
template <bool AEM>
AVX2_INLINE __m256i widen16x8(const GsTexelSampler& s, __m256i c)
{
    // Red and blue shifted by 3 and 9 at once: the texel's red and blue
    // times 8 + 512 put red at bits 3-7 and blue at 19-23, and the other
    // two shifted copies only within bits 9-18 (no carry past them), which
    // the mask clears.
    const __m256i redBlue = _mm256_madd_epi16(_mm256_and_si256(c, load8(s.lanes.redBlue16)), load8(s.lanes.redBlueTimes));
    const __m256i green = _mm256_slli_epi32(_mm256_and_si256(c, load8(s.lanes.green16)), 6);
    const __m256i rgb = _mm256_or_si256(_mm256_and_si256(redBlue, load8(s.lanes.redBlue32)), green);
    // TA1 where the texel's A bit, moved to the lane's sign, is set.
    __m256i alpha = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(load8(s.lanes.ta0)),
                                                         _mm256_castsi256_ps(load8(s.lanes.ta1)),
                                                         _mm256_castsi256_ps(_mm256_slli_epi32(c, 16))));
    if constexpr (AEM)
        alpha = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(c, load8(s.lanes.colour16)), _mm256_setzero_si256()), alpha);
    return _mm256_or_si256(rgb, alpha);
}

// AEM: the sampler's AEM, known when the fetch is compiled (see blockAvx2).
template <int FORMAT, bool AEM>
AVX2_INLINE __m256i fetch8(const GsTexelSampler& s, const Parts8& pu, const Parts8& pv, Wanted8 wanted = {})
{
    const __m256i c = storedTexels8<FORMAT>(s, address8<FORMAT>(s, pu, pv), wanted);
    if constexpr (FORMAT == GS_TEXEL_CT24) {
        const __m256i rgb = _mm256_and_si256(c, _mm256_set1_epi32(0xFFFFFF));
        __m256i alpha = load8(s.lanes.ta0);
        if constexpr (AEM)
            alpha = _mm256_andnot_si256(_mm256_cmpeq_epi32(rgb, _mm256_setzero_si256()), alpha);
        return _mm256_or_si256(rgb, alpha);
    } else if constexpr (isHalf(FORMAT)) {
        return widen16x8<AEM>(s, c);
    } else {
        return c;
    }
}

// Bilinear mix of eight pixels: the horizontal pairs by byte multiply-adds,
// then the rows in 16-bit lanes; every sum is exact.
AVX2_INLINE __m256i mix8(__m256i c00, __m256i c10, __m256i c01, __m256i c11, const ColumnWeights8& wu, const RowWeights8& wv)
{
    __m256i topLo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(c00, c10), wu.lo);
    __m256i topHi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(c00, c10), wu.hi);
    __m256i botLo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(c01, c11), wu.lo);
    __m256i botHi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(c01, c11), wu.hi);
    __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(topLo, wv.loLess), _mm256_mullo_epi16(botLo, wv.lo)), 8);
    __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(topHi, wv.hiLess), _mm256_mullo_epi16(botHi, wv.hi)), 8);
    return _mm256_packus_epi16(lo, hi);
}

// A fetch of eight pixels in two shares: the texel columns (u) and rows (v)
// of its corners, the rows with their fractions. A sprite's span keeps one
// row share for the whole run (see groupRun). Nearest: only u0, v0.
struct Columns8 {
    Parts8 u0, u1;
};
struct Rows8 {
    Parts8 v0, v1;
    __m256i fv;
    // A sprite's run on texel centres: the lower row weighs nothing, and
    // the mix gives the same bits with the upper row's texels in its place,
    // so its loads are left out (the vertical magnification of the
    // post-process passes samples every other pixel row so).
    bool upperOnly;
};

// The horizontal weights of eight pixels at texel coordinates tu.
AVX2_INLINE ColumnWeights8 columnWeights(const GsTexelSampler& s, __m256i tu)
{
    return columnWeightsOf(s, _mm256_and_si256(corner8(s, tu), load8(s.lanes.fifteen)));
}

// The x part of the address (page and in-page share summed: see
// sharesAdd) of the column right of a PSMCT32 texel's, from the texel's.
// The swizzle spreads x's bits 0-5 over address bits 0, 2, 3, 6, 8 and 10,
// in order, and x's page over bits 11 up: adding one to the part with the
// gaps between those bits filled adds one to x. Where the wrap does not
// step on (from the last column to the first, whose part is 0, or clamped
// to the same column) that is made good. iu: the unwrapped column; left:
// the wrapped one.
template <int WRAPS>
AVX2_INLINE __m256i nextColumn(const GsTexelSampler& s, const Wrap8& w, __m256i iu, __m256i left, __m256i part)
{
    static_assert(WRAPS != WRAPS_ANY, "a wrap known when compiled");
    const __m256i gaps = load8(s.lanes.columnGaps);
    const __m256i next = _mm256_andnot_si256(gaps, _mm256_add_epi32(_mm256_or_si256(part, gaps), load8(s.lanes.one)));
    if constexpr (WRAPS == WRAPS_REPEAT)
        return _mm256_andnot_si256(_mm256_cmpeq_epi32(left, w.size), next);
    // Clamped, the next column is the same unless 0 <= iu < size.
    const __m256i steps = _mm256_andnot_si256(_mm256_cmpeq_epi32(iu, w.size), _mm256_cmpeq_epi32(iu, left));
    return select256(steps, next, part);
}

template <int FORMAT, bool LINEAR, int WRAPS>
AVX2_INLINE Columns8 columns8(const GsTexelSampler& s, __m256i tu)
{
    const Axis8 ax = axisOf(s.lanes.swizzle[0]);
    const Wrap8 wu = wrap8Of(s, 0);
    if constexpr (LINEAR) {
        const __m256i iu = _mm256_srai_epi32(corner8(s, tu), 4);
        const __m256i left = wrap8<WRAPS>(wu, iu);
        Columns8 u;
        u.u0 = partsU8<FORMAT>(ax, left);
        if constexpr (FORMAT == GS_TEXEL_CT32 && WRAPS != WRAPS_ANY)
            u.u1 = parts8<FORMAT>(nextColumn<WRAPS>(s, wu, iu, left, u.u0.page), _mm256_setzero_si256());
        else
            u.u1 = partsU8<FORMAT>(ax, wrap8<WRAPS>(wu, _mm256_add_epi32(iu, load8(s.lanes.one))));
        return u;
    } else {
        Columns8 u{};
        u.u0 = partsU8<FORMAT>(ax, wrap8<WRAPS>(wu, _mm256_srai_epi32(tu, 4)));
        return u;
    }
}

template <int FORMAT, bool LINEAR, int WRAPS>
AVX2_INLINE Rows8 rows8(const GsTexelSampler& s, __m256i tv)
{
    const Axis8 ay = axisOf(s.lanes.swizzle[1]);
    const Wrap8 wv = wrap8Of(s, 1);
    const __m256i pagesPerRow = load8(s.lanes.pagesPerRow), base = load8(s.lanes.base);
    if constexpr (LINEAR) {
        tv = corner8(s, tv);
        const __m256i iv = _mm256_srai_epi32(tv, 4);
        return {partsV8<FORMAT>(ay, wrap8<WRAPS>(wv, iv), pagesPerRow, base),
                partsV8<FORMAT>(ay, wrap8<WRAPS>(wv, _mm256_add_epi32(iv, load8(s.lanes.one))), pagesPerRow, base),
                _mm256_and_si256(tv, load8(s.lanes.fifteen)), false};
    } else {
        Rows8 v{};
        v.v0 = partsV8<FORMAT>(ay, wrap8<WRAPS>(wv, _mm256_srai_epi32(tv, 4)), pagesPerRow, base);
        return v;
    }
}

// Texels of eight pixels from their corners' shares and, bilinear, the
// mix's weights; the row weights, unless the run keeps them (ROW_WEIGHTS),
// from the rows' fractions after the loads: the compiler keeps to the
// source's order, and made before, they would hold registers the addresses
// need across the loads. Only the lanes wanted are loaded.
template <int FORMAT, bool LINEAR, bool AEM, bool ROW_WEIGHTS>
AVX2_INLINE __m256i texels8(const GsTexelSampler& s, const Columns8& u, const Rows8& v, const ColumnWeights8& wu,
                            const RowWeights8& wv, Wanted8 wanted)
{
    if constexpr (LINEAR) {
        const __m256i c00 = fetch8<FORMAT, AEM>(s, u.u0, v.v0, wanted), c10 = fetch8<FORMAT, AEM>(s, u.u1, v.v0, wanted);
        if (ROW_WEIGHTS && v.upperOnly)
            return mix8(c00, c10, c00, c10, wu, wv);
        const __m256i c01 = fetch8<FORMAT, AEM>(s, u.u0, v.v1, wanted), c11 = fetch8<FORMAT, AEM>(s, u.u1, v.v1, wanted);
        return mix8(c00, c10, c01, c11, wu, ROW_WEIGHTS ? wv : rowWeightsOf(s, v.fv));
    } else {
        return fetch8<FORMAT, AEM>(s, u.u0, v.v0, wanted);
    }
}

// The lanes a group of eight from pixel j of a run of count wants: more
// than four.
AVX2_INLINE Wanted8 groupWanted(int count, int j) { return {4, std::min(4, count - j - 4)}; }

// Whether every pixel of a perspective run has one v: T and Q have no step,
// so T + dT * i and Q + dQ * i are T and Q plus a zero for every index i.
// The zeros' signs follow i's, which may differ across the run; that can
// change the sign of a zero T, which no texel coordinate keeps, but also
// that of a zero Q, which would turn T / Q from one infinity to the other:
// so Q is not zero. A picture drawn square to the screen with S/T/Q (every
// front-end picture) is so; the run then reads its rows once, as a sprite's
// UV run does.
inline bool oneRowOf(const GsTexelCoords& c) { return c.dt == 0.0f && c.dq == 0.0f && c.q != 0.0f; }

// A run's last one to four pixels (most runs have no more) with u and v
// side by side: lanes 0-3 carry the four pixels' u, lanes 4-7 their v. One
// divide, floor and wrap then serve both axes, and a bilinear pixel's two
// texels of a row come from one fetch of eight lanes: eight lanes of work
// where eight pixels' code would do sixteen.

// x in lanes 0-3, y in lanes 4-7.
AVX2_INLINE __m256 pair(float x, float y) { return _mm256_setr_m128(_mm_set1_ps(x), _mm_set1_ps(y)); }
AVX2_INLINE __m256i pair(int32_t x, int32_t y) { return _mm256_setr_m128i(_mm_set1_epi32(x), _mm_set1_epi32(y)); }

// Texel coordinates (1/16 texels) of pixels first to first + 3, u then v,
// by the same operations as Coords8. Its index steps by whole numbers,
// which the float sums hold exactly, so adding the offset at once is the
// same.
template <bool PERSP>
AVX2_INLINE __m256i coordsUV(const GsTexelSampler& s, const GsTexelCoords& c, int first)
{
    const __m256i step = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    if constexpr (PERSP) {
        const __m256 index = _mm256_add_ps(_mm256_set1_ps(c.index), _mm256_cvtepi32_ps(step));
        const __m256 q = _mm256_add_ps(_mm256_set1_ps(c.q), _mm256_mul_ps(_mm256_set1_ps(c.dq), index));
        const __m256 st = _mm256_add_ps(pair(c.s, c.t), _mm256_mul_ps(pair(c.ds, c.dt), index));
        return texel16x8(_mm256_mul_ps(_mm256_div_ps(st, q), _mm256_load_ps(s.lanes.scaleUV)));
    } else {
        return _mm256_srai_epi32(_mm256_add_epi32(pair(c.u, c.v), _mm256_mullo_epi32(step, pair(c.du, c.dv))), 16);
    }
}

// Texel coordinates wrapped, u then v: one wrap unless the axes' modes are
// read from the sampler and differ.
template <int WRAPS>
AVX2_INLINE __m256i wrapUV(const GsTexelSampler& s, __m256i c)
{
    const Wrap8 wu{s.wms, load8(s.lanes.sizeUV), load8(s.lanes.loUV), load8(s.lanes.hiUV)};
    const __m256i u = wrap8<WRAPS>(wu, c);
    if (WRAPS != WRAPS_ANY || s.wms == s.wmt)
        return u;
    const Wrap8 wv{s.wmt, wu.size, wu.lo, wu.hi};
    return _mm256_blend_epi32(u, wrap8<WRAPS>(wv, c), 0xF0);
}

// The bilinear mix of four pixels by mix8's sums: `top` holds the upper
// row's left texels in lanes 0-3 and right ones in 4-7, `bottom` the lower
// row's, f the fractions, u then v.
AVX2_INLINE __m128i mixUV(const GsTexelSampler& s, __m256i top, __m256i bottom, __m256i f)
{
    // Each pixel's left and right texels byte by byte, as mix8 unpacks
    // them: pixels 0-1 in the low half, 2-3 in the high one.
    const __m256i pairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3,
                                           11, 4, 12, 5, 13, 6, 14, 7, 15);
    top = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(top, _MM_SHUFFLE(3, 1, 2, 0)), pairs);
    bottom = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(bottom, _MM_SHUFFLE(3, 1, 2, 0)), pairs);
    // Each pixel's weights over its eight bytes: the fractions of pixels
    // 0-1 (u then v) in the low half, 2-3 in the high one.
    f = _mm256_permute4x64_epi64(f, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i sixteens = load8(s.lanes.sixteens);
    const __m256i wu = spreadWeights<true>(horizontalWeights(s, f));
    const __m256i wv = spreadWeights<false>(f);
    const __m256i gv = _mm256_sub_epi16(sixteens, wv);
    __m256i m = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_maddubs_epi16(top, wu), gv),
                                 _mm256_mullo_epi16(_mm256_maddubs_epi16(bottom, wu), wv));
    m = _mm256_srli_epi16(m, 8);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(m, m), _MM_SHUFFLE(3, 1, 2, 0)));
}

template <int FORMAT, bool LINEAR, bool PERSP, int WRAPS, bool AEM>
AVX2_INLINE __m128i lastTexels(const GsTexelSampler& s, const GsTexelCoords& c, int first, int pixels)
{
    const Axis8 ax = axisOf(s.lanes.swizzle[0]), ay = axisOf(s.lanes.swizzle[1]);
    const __m256i pagesPerRow = load8(s.lanes.pagesPerRow), base = load8(s.lanes.base);
    __m256i t = coordsUV<PERSP>(s, c, first);
    if constexpr (LINEAR) {
        t = _mm256_sub_epi32(t, load8(s.lanes.eight));
        const __m256i i = _mm256_srai_epi32(t, 4);
        const __m256i near = wrapUV<WRAPS>(s, i), far = wrapUV<WRAPS>(s, _mm256_add_epi32(i, load8(s.lanes.one)));
        // u0 then u1, and v0 then v1, of the four pixels; then v0 and v1
        // each for both.
        const Parts8 u = partsU8<FORMAT>(ax, _mm256_permute2x128_si256(near, far, 0x20));
        const Parts8 v = partsV8<FORMAT>(ay, _mm256_permute2x128_si256(near, far, 0x31), pagesPerRow, base);
        const Parts8 v0 = {_mm256_permute4x64_epi64(v.page, 0x44), _mm256_permute4x64_epi64(v.offset, 0x44)};
        const Parts8 v1 = {_mm256_permute4x64_epi64(v.page, 0xEE), _mm256_permute4x64_epi64(v.offset, 0xEE)};
        const Wanted8 wanted{pixels, pixels};
        return mixUV(s, fetch8<FORMAT, AEM>(s, u, v0, wanted), fetch8<FORMAT, AEM>(s, u, v1, wanted),
                     _mm256_and_si256(t, load8(s.lanes.fifteen)));
    } else {
        // Lanes 4-7 of u and 4-7 of v (here v again) make addresses no
        // load reads.
        const __m256i w = wrapUV<WRAPS>(s, _mm256_srai_epi32(t, 4));
        const Parts8 u = partsU8<FORMAT>(ax, w);
        const Parts8 v = partsV8<FORMAT>(ay, _mm256_permute2x128_si256(w, w, 0x11), pagesPerRow, base);
        return _mm256_castsi256_si128(fetch8<FORMAT, AEM>(s, u, v, {pixels, 0}));
    }
}

// What a run's pixels share, known before its loop: ROWS, one texel row
// (UV with no step in v, as every sprite's span); WEIGHTS, one set of
// horizontal weights as well (a step in u of an even number of 1/16 texels
// with no fraction: eight steps are whole texels); NARROW, besides, eight
// pixels' corners within eight texel columns (see narrowTexels8).
// PAIRS, besides, a 16-bit texture reduced to half its width (see
// pairTexels8).
enum { SHARES_NONE, SHARES_ROWS, SHARES_WEIGHTS, SHARES_NARROW, SHARES_PAIRS };

// A magnified sprite's run (SHARES_NARROW): its pixels' left corners step
// by whole texels every eight pixels, and within eight pixels lie at most
// six texel columns right of the first pixel's. Each row's eight columns
// from the first pixel's on are read once, and every pixel takes its two
// texels from them by lane, where texels8 reads each texel for every pixel
// and corner. The columns are wrapped each by itself, so these are
// texels8's texels for every mode. The pixels' lanes among the columns are
// the same in every group of eight, whose first columns step by whole
// texels (u does not wrap around within the run: see sharesOf).
struct NarrowColumns8 {
    __m256i first, step, left, right;
};

AVX2_INLINE NarrowColumns8 narrowColumnsOf(const GsTexelSampler& s, const GsTexelCoords& c, __m256i tu)
{
    const __m256i iu = _mm256_srai_epi32(corner8(s, tu), 4);
    const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(iu));
    const __m256i left = _mm256_sub_epi32(iu, first);
    // Eight steps of an even number of 1/16 texels, in texels.
    return {_mm256_add_epi32(first, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), _mm256_set1_epi32(c.du >> 17), left,
            _mm256_add_epi32(left, load8(s.lanes.one))};
}

// UPPER_ONLY: the run's v.upperOnly.
template <int FORMAT, int WRAPS, bool AEM, bool UPPER_ONLY>
AVX2_INLINE __m256i narrowTexels8(const GsTexelSampler& s, const NarrowColumns8& n, const Rows8& v,
                                  const ColumnWeights8& wu, const RowWeights8& wv)
{
    const Parts8 u = partsU8<FORMAT>(axisOf(s.lanes.swizzle[0]), wrap8<WRAPS>(wrap8Of(s, 0), n.first));
    const __m256i top = fetch8<FORMAT, AEM>(s, u, v.v0);
    const __m256i bottom = UPPER_ONLY ? top : fetch8<FORMAT, AEM>(s, u, v.v1);
    return mix8(_mm256_permutevar8x32_epi32(top, n.left), _mm256_permutevar8x32_epi32(top, n.right),
                _mm256_permutevar8x32_epi32(bottom, n.left), _mm256_permutevar8x32_epi32(bottom, n.right), wu, wv);
}

// The groups of a magnified sprite's run (see groupRun); returns the first
// pixel not done.
template <int FORMAT, int WRAPS, bool AEM, bool UPPER_ONLY>
AVX2_INLINE int narrowRun(const GsTexelSampler& s, NarrowColumns8 n, const Rows8& v, const ColumnWeights8& wu,
                          const RowWeights8& wv, int count, uint32_t* out)
{
    int j = 0;
    for (; count - j > 4; j += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), narrowTexels8<FORMAT, WRAPS, AEM, UPPER_ONLY>(s, n, v, wu, wv));
        n.first = _mm256_add_epi32(n.first, n.step);
    }
    return j;
}

// Eight pixels of a bilinear perspective run on one row (see oneRowOf)
// whose left corners lie within the seven texel columns from the first
// pixel's, as a picture drawn near its size has them: each row's eight
// columns from that one on are read once, wrapped each by itself, and every
// pixel takes its two texels from them by lane, as narrowTexels8 does. These
// are texels8's texels, read from the columns themselves. False, with
// nothing done, where the corners lie further apart or out of order.
template <int FORMAT, int WRAPS, bool AEM>
AVX2_INLINE bool perspectiveNarrowTexels8(const GsTexelSampler& s, __m256i tu, const Rows8& v, const RowWeights8& wv,
                                          __m256i* texels)
{
    const __m256i iu = _mm256_srai_epi32(corner8(s, tu), 4);
    const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(iu));
    const __m256i left = _mm256_sub_epi32(iu, first);
    // 0 to 6 in every lane (a negative one is a large unsigned number).
    const __m256i six = _mm256_set1_epi32(6);
    if (!_mm256_testc_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(left, six), left), _mm256_set1_epi32(-1)))
        return false;
    const NarrowColumns8 n{_mm256_add_epi32(first, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), _mm256_setzero_si256(),
                           left, _mm256_add_epi32(left, load8(s.lanes.one))};
    const ColumnWeights8 wu = columnWeights(s, tu);
    *texels = v.upperOnly ? narrowTexels8<FORMAT, WRAPS, AEM, true>(s, n, v, wu, wv)
                          : narrowTexels8<FORMAT, WRAPS, AEM, false>(s, n, v, wu, wv);
    return true;
}

// A 16-bit sprite's run reduced to half its width (SHARES_PAIRS): a step
// of two texels, so that eight pixels' corners are sixteen neighbouring
// texel columns of the run's rows, pixel k's left one the group's first
// plus 2 k. Within a block a 16-bit texel row of sixteen columns fills
// every other 8 bytes of 64 of its memory, columns 0-7 in the low halves
// of words and 8-15 in the top ones: loads of the two blocks' rows the
// sixteen columns lie in read them, where texels8 loads each corner by
// itself, and every pixel takes its two by lane. The post-process passes
// halve their buffers so, alone on the drawing thread. A group whose
// columns leave the texture, or whose loads would leave memory, takes
// texels8. (A magnified sprite's run, which loads each column once,
// gains too little by loads for the work of picking its texels.)

// Where columns lie in two blocks' rows (see rowLoad), for each place of
// the first one in its block's row: their lane, whether in the second
// block (at the sign), and the shift that brings each to the word's low
// half.
struct alignas(32) ColumnLanes {
    int32_t lane[8], second[8], shift[8];
};

// Columns first + offset(pixel) of eight pixels.
template <class Offset>
constexpr std::array<ColumnLanes, 16> columnLanes(Offset offset)
{
    std::array<ColumnLanes, 16> lanes{};
    for (int place = 0; place < 16; ++place)
        for (int pixel = 0; pixel < 8; ++pixel) {
            const int column = place + offset(pixel);
            // rowLoad leaves columns 2-3 in lanes 4-5 and 4-5 in 2-3: bits
            // 1 and 2 of the column swap.
            lanes[place].lane[pixel] = (column & 1) | (column & 2) << 1 | (column & 4) >> 1;
            lanes[place].second[pixel] = column & 16 ? -1 : 0;
            lanes[place].shift[pixel] = column & 8 ? 16 : 0;
        }
    return lanes;
}

// The pixels' left and right columns.
constexpr std::array<ColumnLanes, 16> kPairLanes[2] = {columnLanes([](int pixel) { return 2 * pixel; }),
                                                       columnLanes([](int pixel) { return 2 * pixel + 1; })};

// Address part (in halves) of texel column `column`, a multiple of 16, of
// a 16-bit format: its page's, and its block's within the page.
AVX2_INLINE uint32_t blockColumnShare(const GsTexelSampler& s, int32_t column)
{
    const uint32_t c = static_cast<uint32_t>(column);
    return ((c >> 6) << 12) + s.lanes.swizzle[0][1][(c >> 3) & 7];
}

// The half addresses of the loads of a group's columns first to
// first + 15 in a sprite's rows: row then block. False where the columns
// leave the texture or the loads memory.
struct RowLoads {
    uint32_t at[2][2];
};

AVX2_INLINE bool rowLoadsOf(const GsTexelSampler& s, const Rows8& v, int32_t first, RowLoads* loads)
{
    if (first < 0 || first + 15 > static_cast<int32_t>(s.widthMask))
        return false;
    const int32_t block = first & ~15;
    const uint32_t x0 = blockColumnShare(s, block), x1 = blockColumnShare(s, block + 16);
    // The rows' parts: the same in every lane of a sprite's run.
    const uint32_t y0 = static_cast<uint32_t>(_mm256_cvtsi256_si32(v.v0.page));
    const uint32_t y1 = static_cast<uint32_t>(_mm256_cvtsi256_si32(v.v1.page));
    // Every load of 32 halves within memory: then the addresses need no
    // wrap either.
    constexpr uint32_t last = GS_HALF_MASK + 1 - 32;
    const uint32_t y = std::max(y0, y1);
    if (y > last || x1 > last - y)
        return false;
    *loads = {{{y0 + x0, y0 + x1}, {y1 + x0, y1 + x1}}};
    return true;
}

// The sixteen texels of a block's row at half address a: column i in the
// low half of lane i, 8 + i in the top half, lanes 2-3 and 4-5 swapped.
AVX2_INLINE __m256i rowLoad(uint32_t a)
{
    const uint8_t* at = gsLocalMemory() + 2 * size_t{a};
    return _mm256_unpacklo_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
}

// Eight columns' texels of a row, widened, from the loads of its two blocks.
template <bool AEM>
AVX2_INLINE __m256i pickTexels(const GsTexelSampler& s, const ColumnLanes& l, __m256i first, __m256i second)
{
    const __m256i lane = load8(l.lane);
    const __m256 a = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(first, lane));
    const __m256 b = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(second, lane));
    const __m256i picked = _mm256_castps_si256(_mm256_blendv_ps(a, b, _mm256_castsi256_ps(load8(l.second))));
    return widen16x8<AEM>(s, _mm256_srlv_epi32(picked, load8(l.shift)));
}

// Texels of pixels j to j + 7 of a halved sprite's run by loads; false,
// with nothing done, where texels8 must fetch them.
template <bool AEM>
AVX2_INLINE bool pairTexels8(const GsTexelSampler& s, int32_t first, int j, const Rows8& v, const ColumnWeights8& wu,
                             const RowWeights8& wv, __m256i* texels)
{
    first += 2 * j;
    RowLoads loads;
    if (!rowLoadsOf(s, v, first, &loads))
        return false;
    const ColumnLanes &left = kPairLanes[0][first & 15], &right = kPairLanes[1][first & 15];
    const __m256i a0 = rowLoad(loads.at[0][0]), b0 = rowLoad(loads.at[0][1]);
    const __m256i c00 = pickTexels<AEM>(s, left, a0, b0), c10 = pickTexels<AEM>(s, right, a0, b0);
    if (v.upperOnly) {
        *texels = mix8(c00, c10, c00, c10, wu, wv);
        return true;
    }
    const __m256i a1 = rowLoad(loads.at[1][0]), b1 = rowLoad(loads.at[1][1]);
    *texels = mix8(c00, c10, pickTexels<AEM>(s, left, a1, b1), pickTexels<AEM>(s, right, a1, b1), wu, wv);
    return true;
}

// A perspective run's group of eight from pixel j that would write past
// the run's last group of eight (ending at `end`) is moved back to end
// there, its earlier pixels fetched again.
template <bool ONE_Q>
AVX2_INLINE void keepInRun(Coords8<true, ONE_Q>& at, const GsTexelCoords& c, int end, int& j)
{
    if (j + 8 > end) {
        j = end - 8;
        at.seek(c, j);
    }
}

// Texels of the run's groups of eight from pixel `first` on, while more
// than four pixels are left; returns the first pixel not done. A group
// that would write past the run's last group of eight (a perspective run
// that starts past its first pixel: see leadOf) is moved back to end
// there, its earlier pixels fetched again. Only the stepped coordinates
// (and what SHARES keeps) live across the loop; every constant is read
// where it is used, from the sampler and the coordinates.
template <int FORMAT, bool LINEAR, bool PERSP, int WRAPS, bool AEM, int SHARES, bool ONE_Q = false>
AVX2_INLINE int groupRun(const GsTexelSampler& s, const GsTexelCoords& c, int first, int count, uint32_t* out)
{
    const int end = (count + 7) & ~7;
    Coords8<PERSP, ONE_Q> at(c, first);
    Rows8 rows{};
    ColumnWeights8 wu{};
    RowWeights8 wv{};
    if constexpr (SHARES != SHARES_NONE) {
        __m256i tv;
        if constexpr (PERSP)
            tv = at.row(s, c);
        else
            tv = _mm256_set1_epi32(c.v >> 16);
        rows = rows8<FORMAT, LINEAR, WRAPS>(s, tv);
        rows.upperOnly = LINEAR && ((_mm256_cvtsi256_si32(tv) - 8) & 15) == 0;
        wv = rowWeightsOf(s, rows.fv);
    }
    if constexpr (SHARES >= SHARES_WEIGHTS)
        wu = columnWeights(s, _mm256_srai_epi32(at.uu, 16));
    int j = first;
    if constexpr (SHARES == SHARES_NARROW) {
        const NarrowColumns8 n = narrowColumnsOf(s, c, _mm256_srai_epi32(at.uu, 16));
        return rows.upperOnly ? narrowRun<FORMAT, WRAPS, AEM, true>(s, n, rows, wu, wv, count, out)
                              : narrowRun<FORMAT, WRAPS, AEM, false>(s, n, rows, wu, wv, count, out);
    }
    if constexpr (SHARES == SHARES_PAIRS) {
        const int32_t first = ((c.u >> 16) - 8) >> 4;
        for (__m256i tu, tv; count - j > 4; j += 8) {
            at.next(s, c, &tu, &tv);
            __m256i texels;
            if (!pairTexels8<AEM>(s, first, j, rows, wu, wv, &texels))
                texels = texels8<FORMAT, LINEAR, AEM, true>(s, columns8<FORMAT, LINEAR, WRAPS>(s, tu), rows, wu, wv,
                                                            groupWanted(count, j));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), texels);
        }
        return j;
    }
    if constexpr (SHARES == SHARES_NONE) {
        // Two groups at a time, both groups' coordinates and addresses made
        // before either's loads, so that one group's long chain of
        // arithmetic runs while the other waits for its texels.
        for (; count - j > 12 && j + 16 <= end; j += 16) {
            __m256i tuA, tvA, tuB, tvB;
            at.next(s, c, &tuA, &tvA);
            at.next(s, c, &tuB, &tvB);
            const Rows8 rowsA = rows8<FORMAT, LINEAR, WRAPS>(s, tvA), rowsB = rows8<FORMAT, LINEAR, WRAPS>(s, tvB);
            const Columns8 columnsA = columns8<FORMAT, LINEAR, WRAPS>(s, tuA), columnsB = columns8<FORMAT, LINEAR, WRAPS>(s, tuB);
            ColumnWeights8 wuA{}, wuB{};
            if constexpr (LINEAR) {
                wuA = columnWeights(s, tuA);
                wuB = columnWeights(s, tuB);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                                texels8<FORMAT, LINEAR, AEM, false>(s, columnsA, rowsA, wuA, wv, Wanted8{}));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 8),
                                texels8<FORMAT, LINEAR, AEM, false>(s, columnsB, rowsB, wuB, wv, groupWanted(count, j + 8)));
        }
    }
    for (__m256i tu, tv; count - j > 4; j += 8) {
        if constexpr (PERSP)
            keepInRun(at, c, end, j);
        at.next(s, c, &tu, &tv);
        if constexpr (PERSP && LINEAR && SHARES == SHARES_ROWS) {
            __m256i texels;
            if (perspectiveNarrowTexels8<FORMAT, WRAPS, AEM>(s, tu, rows, wv, &texels)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), texels);
                continue;
            }
        }
        if constexpr (SHARES == SHARES_NONE)
            rows = rows8<FORMAT, LINEAR, WRAPS>(s, tv);
        const Columns8 columns = columns8<FORMAT, LINEAR, WRAPS>(s, tu);
        if constexpr (LINEAR && SHARES < SHARES_WEIGHTS)
            wu = columnWeights(s, tu);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            texels8<FORMAT, LINEAR, AEM, SHARES != SHARES_NONE>(s, columns, rows, wu, wv,
                                                                                 groupWanted(count, j)));
    }
    return j;
}

// What a UV run shares (see SHARES_NONE).
template <int FORMAT, bool LINEAR, int WRAPS>
AVX2_INLINE int sharesOf(const GsTexelSampler& s, const GsTexelCoords& c, int count)
{
    if (c.dv != 0)
        return SHARES_NONE;
    if (!LINEAR || (c.du & 0x1FFFF) != 0)
        return SHARES_ROWS;
    // Two whole texels a step while u does not wrap around within the run,
    // in a mode that leaves coordinates within the texture as they are.
    if (isHalf(FORMAT) && c.du == (32 << 16) && wrapModeOf<WRAPS>(s.wms) <= GS_WRAP_CLAMP &&
        int64_t{c.u} + int64_t{c.du} * (count + 7) <= int64_t{INT32_MAX})
        return SHARES_PAIRS;
    // Steps of up to 12/16 texel put a group's last left corner at most
    // (15 + 7 * 12) / 16 = 6 columns past its first, while u does not
    // wrap around within the run (its texel coordinate would step back).
    const bool narrow = c.du >= 0 && c.du <= (12 << 16) &&
                        int64_t{c.u} + int64_t{c.du} * (count + 7) <= int64_t{INT32_MAX};
    return narrow ? SHARES_NARROW : SHARES_WEIGHTS;
}

// The pixels of a run that lie before its span's start (a negative index),
// which no one reads: a span's first run starts on the group of eight its
// first pixel lies in.
inline int leadOf(const GsTexelCoords& c, int count)
{
    if (!(c.index < 0.0f))
        return 0;
    if (c.index <= static_cast<float>(-count))
        return count;
    int lead = static_cast<int>(-c.index);
    return static_cast<float>(lead) < -c.index ? lead + 1 : lead;
}

template <int FORMAT, bool LINEAR, bool PERSP, int WRAPS, bool AEM>
AVX2_INLINE void blockRun(const GsTexelSampler& s, const GsTexelCoords& c, int count, uint32_t* out)
{
    // A UV run's shares step from its first pixel.
    const int first = PERSP ? leadOf(c, count) : 0;
    int j = first;
    if (count - first > 4) {
        if constexpr (PERSP) {
            const bool oneQ = exactReciprocalOfQ(c) != 0.0f;
            if (oneRowOf(c))
                j = oneQ ? groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_ROWS, true>(s, c, first, count, out)
                         : groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_ROWS>(s, c, first, count, out);
            else
                j = oneQ ? groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_NONE, true>(s, c, first, count, out)
                         : groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_NONE>(s, c, first, count, out);
        } else {
            switch (sharesOf<FORMAT, LINEAR, WRAPS>(s, c, count)) {
            case SHARES_NONE: j = groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_NONE>(s, c, 0, count, out); break;
            case SHARES_ROWS: j = groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_ROWS>(s, c, 0, count, out); break;
            case SHARES_WEIGHTS:
                if constexpr (LINEAR)
                    j = groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_WEIGHTS>(s, c, 0, count, out);
                break;
            case SHARES_NARROW:
                if constexpr (LINEAR)
                    j = groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_NARROW>(s, c, 0, count, out);
                break;
            default:
                if constexpr (LINEAR && isHalf(FORMAT))
                    j = groupRun<FORMAT, LINEAR, PERSP, WRAPS, AEM, SHARES_PAIRS>(s, c, 0, count, out);
                break;
            }
        }
    }
    if (j < count) {
        // The last pixels' four on a multiple of four where they fit there,
        // as a short span's loop reads them (with one load of four, which
        // takes them from the store only if both start at one place), else
        // moved back where they would write past the run's last group of
        // eight.
        int last = j & ~3;
        if (count - last > 4)
            last = std::min(j, ((count + 7) & ~7) - 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last),
                         lastTexels<FORMAT, LINEAR, PERSP, WRAPS, AEM>(s, c, last, count - last));
    }
}

// The formats whose alpha comes from TA0 and TA1 take AEM as their run's
// constant rather than testing it at every texel.
constexpr bool expandsAlpha(int format) { return isHalf(format) || format == GS_TEXEL_CT24; }

template <int FORMAT, bool LINEAR, bool PERSP, int WRAPS>
AVX2_FN void blockAvx2(const GsTexelSampler& s, const GsTexelCoords& c, int count, uint32_t* out)
{
    if (expandsAlpha(FORMAT) && s.aem)
        blockRun<FORMAT, LINEAR, PERSP, WRAPS, expandsAlpha(FORMAT)>(s, c, count, out);
    else
        blockRun<FORMAT, LINEAR, PERSP, WRAPS, false>(s, c, count, out);
}

// ---------------------------------------------------------------------------
// Fetches from a resolved copy: eight pixels by copyTexels8 (GsTexelCopy.h),
// which the span loops share.

// Four pixels from `first` on, u and v side by side as in lastTexels.
template <bool LINEAR, bool PERSP, bool REPEAT>
AVX2_INLINE __m128i copyTexels4(const GsTexelSampler& s, const uint32_t* copy, const GsTexelCoords& c, int first)
{
    __m256i t = coordsUV<PERSP>(s, c, first);
    if constexpr (LINEAR)
        t = _mm256_sub_epi32(t, load8(s.lanes.eight));
    const __m256i i = copyIndex<REPEAT, LINEAR>(s.lanes.sizeUV, _mm256_srai_epi32(t, 4));
    const uint32_t pitch = s.widthMask + 3;
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at),
                    _mm_add_epi32(_mm_mullo_epi32(_mm256_extracti128_si256(i, 1), _mm_set1_epi32(static_cast<int>(pitch))),
                                  _mm256_castsi256_si128(i)));
    if constexpr (LINEAR) {
        // Left texels to lanes 0-3, right ones to 4-7, as mixUV takes them.
        const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const __m256i top = _mm256_setr_m128i(cornerPairs(copy, at[0], at[1]), cornerPairs(copy, at[2], at[3]));
        const __m256i bottom =
            _mm256_setr_m128i(cornerPairs(copy + pitch, at[0], at[1]), cornerPairs(copy + pitch, at[2], at[3]));
        return mixUV(s, _mm256_permutevar8x32_epi32(top, apart), _mm256_permutevar8x32_epi32(bottom, apart),
                     _mm256_and_si256(t, load8(s.lanes.fifteen)));
    } else {
        return _mm_setr_epi32(static_cast<int>(copy[at[0]]), static_cast<int>(copy[at[1]]), static_cast<int>(copy[at[2]]),
                              static_cast<int>(copy[at[3]]));
    }
}

// Groups of eight from the run's first pixel a span reads (see leadOf)
// while more than four are left, and its last four as blockRun takes them;
// a group that would write past the run's last group of eight is moved
// back to end there, as in groupRun.
template <bool LINEAR, bool PERSP, bool REPEAT, bool ONE_Q>
AVX2_INLINE void copyRun(const GsTexelSampler& s, const uint32_t* copy, const GsTexelCoords& c, int count, uint32_t* out)
{
    const int end = (count + 7) & ~7;
    int j = PERSP ? leadOf(c, count) : 0;
    if (count - j > 4) {
        Coords8<PERSP, ONE_Q> at(c, j);
        for (__m256i tu, tv; count - j > 4; j += 8) {
            if constexpr (PERSP)
                keepInRun(at, c, end, j);
            at.next(s, c, &tu, &tv);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), copyTexels8<LINEAR, REPEAT>(s, copy, tu, tv));
        }
    }
    if (j < count) {
        int last = j & ~3;
        if (count - last > 4)
            last = std::min(j, end - 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last), copyTexels4<LINEAR, PERSP, REPEAT>(s, copy, c, last));
    }
}

template <bool LINEAR, bool PERSP, bool REPEAT>
AVX2_FN void copyBlockAvx2(const GsTexelSampler& s, const uint32_t* copy, const GsTexelCoords& c, int count, uint32_t* out)
{
    if (PERSP && exactReciprocalOfQ(c) != 0.0f)
        copyRun<LINEAR, PERSP, REPEAT, PERSP>(s, copy, c, count, out);
    else
        copyRun<LINEAR, PERSP, REPEAT, false>(s, copy, c, count, out);
}

// Pixels 0-3 of each run (see gsTexelFetchQuads), two runs a group of
// eight: the first run's in lanes 0-3, the next one's in 4-7, each lane by
// the operations coordsUV gives it (Coords8's), so that a run's texels are
// those its own fetch gives. An odd last run fills both halves.
template <bool LINEAR, bool PERSP, bool REPEAT>
AVX2_FN void copyQuadsAvx2(const GsTexelSampler& s, const uint32_t* copy, const GsTexelCoords* c, int runs, uint32_t* out)
{
    for (int r = 0; r < runs; r += 2) {
        const GsTexelCoords& a = c[r];
        const GsTexelCoords& b = c[r + 1 < runs ? r + 1 : r];
        __m256i tu, tv;
        if constexpr (PERSP) {
            const __m256 index = _mm256_add_ps(pair(a.index, b.index), _mm256_setr_ps(0, 1, 2, 3, 0, 1, 2, 3));
            const __m256 q = _mm256_add_ps(pair(a.q, b.q), _mm256_mul_ps(pair(a.dq, b.dq), index));
            const __m256 ss = _mm256_add_ps(pair(a.s, b.s), _mm256_mul_ps(pair(a.ds, b.ds), index));
            const __m256 tt = _mm256_add_ps(pair(a.t, b.t), _mm256_mul_ps(pair(a.dt, b.dt), index));
            tu = texel16x8(_mm256_mul_ps(_mm256_div_ps(ss, q), _mm256_load_ps(s.lanes.scaleU)));
            tv = texel16x8(_mm256_mul_ps(_mm256_div_ps(tt, q), _mm256_load_ps(s.lanes.scaleV)));
        } else {
            const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
            tu = _mm256_srai_epi32(_mm256_add_epi32(pair(a.u, b.u), _mm256_mullo_epi32(k, pair(a.du, b.du))), 16);
            tv = _mm256_srai_epi32(_mm256_add_epi32(pair(a.v, b.v), _mm256_mullo_epi32(k, pair(a.dv, b.dv))), 16);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * r), copyTexels8<LINEAR, REPEAT>(s, copy, tu, tv));
    }
}

// A copy's rows, each texel by the nearest fetch of the format at its
// wrapped place: eight at a time, the last eight of a row running into the
// next row's first (made afterwards) or the copy's slack.
template <int FORMAT, int WRAPS, bool AEM>
AVX2_FN void resolveAvx2(const GsTexelSampler& s, uint32_t* out)
{
    const int width = static_cast<int>(s.widthMask) + 3, height = static_cast<int>(s.heightMask) + 3;
    const __m256i iota = _mm256_setr_epi32(-1, 0, 1, 2, 3, 4, 5, 6);
    for (int j = 0; j < height; ++j) {
        const Rows8 rows = rows8<FORMAT, false, WRAPS>(s, _mm256_set1_epi32((j - 1) * 16));
        for (int i = 0; i < width; i += 8) {
            const __m256i tu = _mm256_slli_epi32(_mm256_add_epi32(iota, _mm256_set1_epi32(i)), 4);
            const Columns8 columns = columns8<FORMAT, false, WRAPS>(s, tu);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j * width + i),
                                texels8<FORMAT, false, AEM, false>(s, columns, rows, ColumnWeights8{}, RowWeights8{}, Wanted8{}));
        }
    }
}

template <int FORMAT, int WRAPS>
AVX2_FN void resolveFormatAvx2(const GsTexelSampler& s, uint32_t* out)
{
    if (expandsAlpha(FORMAT) && s.aem)
        resolveAvx2<FORMAT, WRAPS, expandsAlpha(FORMAT)>(s, out);
    else
        resolveAvx2<FORMAT, WRAPS, false>(s, out);
}

// ---------------------------------------------------------------------------
// Dispatch

typedef void (*BlockFunction)(const GsTexelSampler&, const GsTexelCoords&, int, uint32_t*);

// A fetch for each format, filter and coordinate kind, and for the formats
// a match draws most with, one for each of the common wrap pairs; the
// others take their WRAPS_ANY fetch for every pair.
#define TEXEL_WRAPS_ANY(fn, F, L, P) {fn<F, L, P, WRAPS_ANY>, fn<F, L, P, WRAPS_ANY>, fn<F, L, P, WRAPS_ANY>}
#define TEXEL_WRAPS(fn, F, L, P) {fn<F, L, P, WRAPS_REPEAT>, fn<F, L, P, WRAPS_CLAMP>, fn<F, L, P, WRAPS_ANY>}
#define TEXEL_FORMAT(fn, wraps, F) {{wraps(fn, F, false, false), wraps(fn, F, false, true)}, \
                                    {wraps(fn, F, true, false), wraps(fn, F, true, true)}}
#define TEXEL_TABLE(fn)                                                                                   \
    {TEXEL_FORMAT(fn, TEXEL_WRAPS, GS_TEXEL_CT32), TEXEL_FORMAT(fn, TEXEL_WRAPS, GS_TEXEL_T8),            \
     TEXEL_FORMAT(fn, TEXEL_WRAPS_ANY, GS_TEXEL_T4), TEXEL_FORMAT(fn, TEXEL_WRAPS, GS_TEXEL_CT16),        \
     TEXEL_FORMAT(fn, TEXEL_WRAPS, GS_TEXEL_CT16S), TEXEL_FORMAT(fn, TEXEL_WRAPS_ANY, GS_TEXEL_CT24),     \
     TEXEL_FORMAT(fn, TEXEL_WRAPS_ANY, GS_TEXEL_T8H), TEXEL_FORMAT(fn, TEXEL_WRAPS_ANY, GS_TEXEL_T4HL),   \
     TEXEL_FORMAT(fn, TEXEL_WRAPS_ANY, GS_TEXEL_T4HH)}

const BlockFunction kSse[GS_TEXEL_FORMATS][2][2][WRAPS_KINDS] = TEXEL_TABLE(blockSse);
const BlockFunction kAvx2[GS_TEXEL_FORMATS][2][2][WRAPS_KINDS] = TEXEL_TABLE(blockAvx2);

bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// The tables as flat lists, which a sampler's kind indexes.
constexpr int KINDS = GS_TEXEL_FORMATS * 2 * 2 * WRAPS_KINDS;
const BlockFunction* const kSseKinds = &kSse[0][0][0][0];
const BlockFunction* const kAvx2Kinds = &kAvx2[0][0][0][0];

const bool gHasAvx2 = detectAvx2();
const BlockFunction* gBlocks = gHasAvx2 ? kAvx2Kinds : kSseKinds;

// Copies' fetches by filter, coordinates and wrap (repeat, clamp), and
// their resolves by format and wrap.
typedef void (*CopyFunction)(const GsTexelSampler&, const uint32_t*, const GsTexelCoords&, int, uint32_t*);
#define COPY_WRAPS(L, P) {copyBlockAvx2<L, P, true>, copyBlockAvx2<L, P, false>}
const CopyFunction kCopies[2][2][2] = {{COPY_WRAPS(false, false), COPY_WRAPS(false, true)},
                                       {COPY_WRAPS(true, false), COPY_WRAPS(true, true)}};
typedef void (*QuadsFunction)(const GsTexelSampler&, const uint32_t*, const GsTexelCoords*, int, uint32_t*);
#define QUADS_WRAPS(L, P) {copyQuadsAvx2<L, P, true>, copyQuadsAvx2<L, P, false>}
const QuadsFunction kQuads[2][2][2] = {{QUADS_WRAPS(false, false), QUADS_WRAPS(false, true)},
                                       {QUADS_WRAPS(true, false), QUADS_WRAPS(true, true)}};
typedef void (*ResolveFunction)(const GsTexelSampler&, uint32_t*);
#define RESOLVES(F) {resolveFormatAvx2<F, WRAPS_REPEAT>, resolveFormatAvx2<F, WRAPS_CLAMP>}
const ResolveFunction kResolves[GS_TEXEL_FORMATS][2] = {
    RESOLVES(GS_TEXEL_CT32), RESOLVES(GS_TEXEL_T8),   RESOLVES(GS_TEXEL_T4),   RESOLVES(GS_TEXEL_CT16), RESOLVES(GS_TEXEL_CT16S),
    RESOLVES(GS_TEXEL_CT24), RESOLVES(GS_TEXEL_T8H), RESOLVES(GS_TEXEL_T4HL), RESOLVES(GS_TEXEL_T4HH)};

GsTexelCopies gCopies = GS_COPIES_WORTHWHILE;
// Whether fetches look for copies at all: only the AVX2 fetch has them.
bool gCopiesOn = gHasAvx2;

void updateCopiesOn() { gCopiesOn = gCopies != GS_COPIES_NONE && gBlocks == kAvx2Kinds; }

#endif

} // namespace

#if defined(__SSE2__)

// What a copy is of.
struct GsTexelCopyKey {
    uint32_t base = 0, pagesPerRow = 0, widthMask = 0, heightMask = 0;
    int format = -1, wraps = 0;
    uint32_t ta0 = 0, ta1 = 0;
    bool aem = false;
    bool operator==(const GsTexelCopyKey&) const = default;
};

namespace {

// A texture's copy: made by one thread, then only read, by every thread
// that draws from the texture while its pages hold what was copied. Freed
// by the last of its holders (the shared table and the threads' caches).
struct SharedCopy {
    uint64_t stamp = 0;        // gsWatchPages' when made
    uint64_t paletteKey = 0;   // the palette it was made with (indexed formats)
    uint32_t palette[256];
    size_t words = 0;
    std::atomic<uint32_t> holders{1};
    std::unique_ptr<uint32_t[]> texels;
};

void letGo(SharedCopy* c)
{
    if (c && c->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete c;
}

// Whether a copy was made with the palette a sampler reads through: the
// same key means the same colours; a match loads its CLUTs anew every
// frame, mostly with the same colours, so other keys are compared colour
// by colour.
bool samePalette(const SharedCopy& c, uint64_t knownKey, const GsTexelSampler& s)
{
    const int entries = paletteEntries(s.format);
    return entries == 0 || knownKey == s.paletteKey ||
           std::memcmp(c.palette, s.palette, sizeof(uint32_t) * static_cast<size_t>(entries)) == 0;
}

// Whether none of the texture's pages was written since the copy was made.
bool pagesAsCopied(const SharedCopy& c, const GsTexelSampler& s)
{
    return gsPagesStamp(s.firstPage, s.lastPage) <= c.stamp;
}

uint32_t setOf(const GsTexelSampler& s, uint32_t sets)
{
    return (s.base ^ (s.base >> 6) ^ (s.base >> 12) ^ static_cast<uint32_t>(s.format)) % sets;
}

GsTexelCopyKey keyOf(const GsTexelSampler& s)
{
    return {s.base, s.pagesPerRow, s.widthMask, s.heightMask, s.format, s.wraps, s.ta0, s.ta1, s.aem};
}

// The latest copy of each texture and palette, for every drawing thread: a
// texture that several threads' stripes fetch from is copied once, by the
// first of them to find it worth it, while the others read the texture
// itself until the copy is there. Threads a CLUT load apart (it waits for no
// drawing) each find their palette's. Sets of a few by the texture's
// address, as the threads' caches; the one used longest ago makes room.
// Made at start and never destroyed: drawing may go on as the program
// exits.
struct CopyTable {
    static constexpr int kSets = 64, kWays = 4;
    // Words it holds (4 MB): a match frame's copies a few times over.
    static constexpr size_t kMostWords = size_t{1} << 20;
    struct Slot {
        GsTexelCopyKey key;
        SharedCopy* copy = nullptr;   // held by the table
        bool making = false;          // a thread is making copy (its palette set)
        uint64_t lastUse = 0;
    };
    std::mutex lock;
    Slot slots[kSets][kWays];
    size_t words = 0;
    uint64_t uses = 0;
};
static_assert(std::is_trivially_destructible_v<std::mutex>, "the table outlives the program's objects");
constinit CopyTable gTable;
// Moves on with every copy the table takes: a thread that found no copy
// of a texture there looks again only then.
std::atomic<uint64_t> gTableVersion{1};
std::atomic<uint64_t> gCopiesMade{0};

// A texture's set in the table: palettes apart, so that the copies of one
// texture with many palettes do not push each other out.
CopyTable::Slot* tableSet(const GsTexelSampler& s)
{
    uint32_t set = setOf(s, CopyTable::kSets);
    if (const int entries = paletteEntries(s.format))
        set ^= (s.palette[1] ^ (s.palette[1] >> 8) ^ s.palette[entries - 1] ^ (s.palette[entries - 1] >> 16)) %
               CopyTable::kSets;
    return gTable.slots[set];
}

// The slot for a texture and the sampler's palette, or null; under the
// table's lock.
CopyTable::Slot* tableSlot(const GsTexelSampler& s, const GsTexelCopyKey& key)
{
    for (CopyTable::Slot& slot : std::span(tableSet(s), CopyTable::kWays))
        if (slot.copy && slot.key == key && samePalette(*slot.copy, slot.copy->paletteKey, s))
            return &slot;
    return nullptr;
}

void dropFromTable(CopyTable::Slot& slot)
{
    if (slot.copy)
        gTable.words -= slot.copy->words;
    letGo(slot.copy);
    slot.copy = nullptr;
}

} // namespace

// A thread's entry for a texture: the copy it reads, held while it is the
// texture's, and how much was fetched without one.
struct GsTexelCopy {
    GsTexelCopyKey key;
    SharedCopy* shared = nullptr;
    const uint32_t* texels = nullptr;   // shared's, while the thread reads it
    uint64_t paletteKey = 0;            // the last palette found to hold shared's colours
    uint64_t fetched = 0;   // pixels fetched without a copy since it last had or lost one
    uint64_t tableSeen = 0; // gTableVersion when the table last had none for it
    uint64_t lastUse = 0;
};

namespace {

// Each thread's entries: sets of a few, found by the texture's address, the
// one used longest ago in a set making room for a new texture. A match
// frame fetches from some hundred textures; its streamed ones are written
// anew every frame, and copied again the first time they are worth it.
struct CopyCache {
    static constexpr int kSets = 64, kWays = 4;
    // Words of copies a thread holds (4 MB): those the table has let go of
    // live on until their threads let go of them too.
    static constexpr size_t kMostWords = size_t{1} << 20;
    GsTexelCopy copies[kSets][kWays];
    size_t words = 0;
    uint64_t uses = 0;
};
// Made by a thread's first look for a copy (every thread of the program
// would otherwise carry its room), in the system heap like all that the
// copies hold: on the game's own thread, operator new would take them from
// the game's pool 0. Freed when the thread ends, and not made again: what
// the thread draws after that (the game's thread finishes the queued drawing
// as the program exits, once its thread's objects are gone) reads the
// textures themselves.
constinit thread_local CopyCache* tCopies = nullptr;
constinit thread_local bool tCopiesGone = false;

void release(CopyCache& cache, GsTexelCopy& e)
{
    if (!e.shared)
        return;
    cache.words -= e.shared->words;
    letGo(e.shared);
    e.shared = nullptr;
    e.texels = nullptr;
    e.fetched = 0;
    // Samplers still pointing at its texels look again.
    ++gsMemoryEpoch;
}

// The owner's destructor runs at the thread's end only once the thread has
// touched it: copyCache sets `owns` when it makes the cache.
struct CopiesOwner {
    bool owns = false;
    ~CopiesOwner()
    {
        if (tCopies)
            for (auto& set : tCopies->copies)
                for (GsTexelCopy& e : set)
                    release(*tCopies, e);
        delete tCopies;
        tCopies = nullptr;
        tCopiesGone = true;
        // Samplers still pointing into the cache look again, and find none.
        ++gsMemoryEpoch;
    }
};
thread_local CopiesOwner tCopiesOwner;

CopyCache* copyCache()
{
    if (!tCopies && !tCopiesGone) {
        eeHostHeap hostHeap;
        tCopies = new CopyCache;
        tCopiesOwner.owns = true;
    }
    return tCopies;
}

// The thread's entry for a sampler's texture, its copy let go of where the
// texture's memory has been written since it was made or its palette is
// another; none once the thread's copies are gone.
__attribute__((noinline)) GsTexelCopy* copyEntry(const GsTexelSampler& s)
{
    CopyCache* const found = copyCache();
    if (!found)
        return nullptr;
    CopyCache& cache = *found;
    GsTexelCopy* set = cache.copies[setOf(s, CopyCache::kSets)];
    const GsTexelCopyKey key = keyOf(s);
    GsTexelCopy* e = nullptr;
    for (int w = 0; w < CopyCache::kWays && !e; ++w)
        if (set[w].key == key)
            e = &set[w];
    if (!e) {
        e = &set[0];
        for (int w = 1; w < CopyCache::kWays; ++w)
            if (set[w].lastUse < e->lastUse)
                e = &set[w];
        release(cache, *e);
        e->key = key;
        e->fetched = 0;
        e->tableSeen = 0;
        // Another sampler may still hold this entry for the texture it had.
        ++gsMemoryEpoch;
    }
    e->lastUse = ++cache.uses;
    if (e->shared) {
        if (pagesAsCopied(*e->shared, s) && samePalette(*e->shared, e->paletteKey, s))
            e->paletteKey = s.paletteKey;
        else
            release(cache, *e);
    }
    return e;
}

// The entry takes up a copy the table holds (held once more for it); the
// thread lets go of the copies it used longest ago while it holds more than
// its share.
void takeUp(CopyCache& cache, GsTexelCopy& e, SharedCopy* c, uint64_t paletteKey)
{
    e.shared = c;
    e.texels = c->texels.get();
    e.paletteKey = paletteKey;
    e.fetched = 0;
    cache.words += c->words;
    while (cache.words > CopyCache::kMostWords) {
        GsTexelCopy* oldest = nullptr;
        for (auto& set : cache.copies)
            for (GsTexelCopy& o : set)
                if (o.shared && &o != &e && (!oldest || o.lastUse < oldest->lastUse))
                    oldest = &o;
        if (!oldest)
            break;
        release(cache, *oldest);
    }
}

// Under the table's lock: the entry takes up the slot's copy, held once
// more for it.
void takeUpFromTable(CopyCache& cache, GsTexelCopy& e, CopyTable::Slot& slot, const GsTexelSampler& s)
{
    slot.lastUse = ++gTable.uses;
    slot.copy->holders.fetch_add(1, std::memory_order_relaxed);
    takeUp(cache, e, slot.copy, s.paletteKey);
}

// The table's copy of the texture and palette, if it still holds them, for
// the entry.
bool takeFromTable(CopyCache& cache, GsTexelCopy& e, const GsTexelSampler& s)
{
    std::lock_guard<std::mutex> held(gTable.lock);
    CopyTable::Slot* slot = tableSlot(s, e.key);
    if (!slot || slot->making || !pagesAsCopied(*slot->copy, s))
        return false;
    takeUpFromTable(cache, e, *slot, s);
    return true;
}

// Claims the making of a texture's copy with the sampler's palette in the
// table, for `c` (its palette set): false when another thread is making it,
// or when the table holds it (which the entry then takes up), or when every
// slot of its set is being made.
bool claimInTable(CopyCache& cache, GsTexelCopy& e, const GsTexelSampler& s, SharedCopy* c)
{
    std::lock_guard<std::mutex> held(gTable.lock);
    CopyTable::Slot* slot = tableSlot(s, e.key);
    if (slot && slot->making)
        return false;
    if (slot && pagesAsCopied(*slot->copy, s)) {
        takeUpFromTable(cache, e, *slot, s);
        return false;
    }
    if (!slot) {
        CopyTable::Slot* set = tableSet(s);
        for (int w = 0; w < CopyTable::kWays; ++w)
            if (!set[w].making && (!slot || set[w].lastUse < slot->lastUse))
                slot = &set[w];
        if (!slot)
            return false;
    }
    dropFromTable(*slot);
    slot->key = e.key;
    slot->copy = c;
    slot->making = true;
    slot->lastUse = ++gTable.uses;
    return true;
}

// Hands a copy the thread has made to the table, which makes room for it
// by letting go of the copies used longest ago.
void putInTable(const GsTexelSampler& s, SharedCopy* c)
{
    std::lock_guard<std::mutex> held(gTable.lock);
    CopyTable::Slot* slot = nullptr;
    for (CopyTable::Slot& o : std::span(tableSet(s), CopyTable::kWays))
        if (o.copy == c)
            slot = &o;
    slot->making = false;
    gTable.words += c->words;
    while (gTable.words > CopyTable::kMostWords) {
        CopyTable::Slot* oldest = nullptr;
        for (auto& set : gTable.slots)
            for (CopyTable::Slot& o : set)
                if (o.copy && !o.making && &o != slot && (!oldest || o.lastUse < oldest->lastUse))
                    oldest = &o;
        if (!oldest)
            break;
        dropFromTable(*oldest);
    }
    gTableVersion.fetch_add(1, std::memory_order_release);
}

// Makes the texture's copy from memory as it is now, unless another thread
// is making it or has made it: its pages watched first, so that any later
// write stamps them; then handed to the table.
__attribute__((noinline)) void makeCopy(CopyCache& cache, GsTexelCopy& e, const GsTexelSampler& s)
{
    SharedCopy* c;
    {
        eeHostHeap hostHeap;
        c = new SharedCopy;
    }
    if (const int entries = paletteEntries(s.format)) {
        std::memcpy(c->palette, s.palette, sizeof(uint32_t) * static_cast<size_t>(entries));
        c->paletteKey = s.paletteKey;
    }
    if (!claimInTable(cache, e, s, c)) {
        delete c;
        return;
    }
    {
        eeHostHeap hostHeap;
        c->texels.reset(new uint32_t[copyWords(s)]);
    }
    c->stamp = gsWatchPages(s.firstPage, s.lastPage);
    kResolves[s.format][s.wraps == WRAPS_CLAMP](s, c->texels.get());
    c->words = copyWords(s);
    // One holder for the table, one for the entry.
    c->holders.store(2, std::memory_order_relaxed);
    takeUp(cache, e, c, s.paletteKey);
    putInTable(s, c);
    gCopiesMade.fetch_add(1, std::memory_order_relaxed);
    ++gsMemoryEpoch;
}

// The copy a copyable sampler's fetch reads from now, if any: its entry
// found again once the epoch has moved on; the table's copy taken up once
// there is one; a copy made once it is worth it (a quarter of its words'
// worth of pixels fetched) and no other thread is making it.
__attribute__((noinline)) const uint32_t* copyOf(const GsTexelSampler& s, int count)
{
    if (s.copyEpoch != gsMemoryEpoch) {
        s.copy = copyEntry(s);
        if (!s.copy)
            return nullptr;
        s.copyEpoch = gsMemoryEpoch;
    }
    GsTexelCopy& e = const_cast<GsTexelCopy&>(*s.copy);
    if (e.texels)
        return e.texels;
    CopyCache& cache = *tCopies;
    const uint64_t version = gTableVersion.load(std::memory_order_acquire);
    if (e.tableSeen != version) {
        e.tableSeen = version;
        if (takeFromTable(cache, e, s)) {
            s.copyEpoch = gsMemoryEpoch;
            return e.texels;
        }
    }
    e.fetched += static_cast<uint64_t>(count);
    if (gCopies != GS_COPIES_ALWAYS && e.fetched * 4 < copyWords(s))
        return nullptr;
    makeCopy(cache, e, s);
    // Another thread's copy to come: counted for again meanwhile.
    e.fetched = 0;
    s.copyEpoch = gsMemoryEpoch;
    return e.texels;
}

} // namespace

namespace {

// The copy a fetch of `count` pixels reads from, if any: none where the
// texture is not copied; its entry's, while the epoch has not moved on;
// else copyOf's.
__attribute__((always_inline)) inline const uint32_t* currentCopy(const GsTexelSampler& sampler, int count)
{
    if (!sampler.copyable || !gCopiesOn)
        return nullptr;
    const GsTexelCopy* c = sampler.copy;
    return sampler.copyEpoch == gsMemoryEpoch && c->texels ? c->texels : copyOf(sampler, count);
}

} // namespace

void gsTexelFetch(const GsTexelSampler& sampler, const GsTexelCoords& coords, int count, uint32_t* out)
{
    gsTexelFetchFrom(sampler, currentCopy(sampler, count), coords, count, out);
}

const uint32_t* gsTexelCopyFor(const GsTexelSampler& sampler, int count)
{
    return currentCopy(sampler, count);
}

void gsTexelFetchFrom(const GsTexelSampler& sampler, const uint32_t* copy, const GsTexelCoords& coords, int count,
                      uint32_t* out)
{
    if (copy)
        kCopies[sampler.linear][sampler.persp][sampler.wraps == WRAPS_CLAMP](sampler, copy, coords, count, out);
    else
        gBlocks[sampler.kind](sampler, coords, count, out);
}

bool gsTexelFetchQuads(const GsTexelSampler& sampler, const GsTexelCoords* coords, int runs, uint32_t* out)
{
    // No pixels counted towards a copy not yet worth making: the runs' own
    // fetches count them.
    const uint32_t* texels = currentCopy(sampler, 0);
    if (!texels)
        return false;
    kQuads[sampler.linear][sampler.persp][sampler.wraps == WRAPS_CLAMP](sampler, texels, coords, runs, out);
    return true;
}

bool gsTexelHasAvx2() { return gHasAvx2; }

void gsTexelForceSse(bool on)
{
    gBlocks = on || !gHasAvx2 ? kSseKinds : kAvx2Kinds;
    updateCopiesOn();
}

void gsTexelUseCopies(GsTexelCopies use)
{
    gCopies = use;
    updateCopiesOn();
}

uint64_t gsTexelCopiesMade() { return gCopiesMade.load(std::memory_order_relaxed); }

#else

const uint32_t* gsTexelCopyFor(const GsTexelSampler&, int) { return nullptr; }
bool gsTexelFetchQuads(const GsTexelSampler&, const GsTexelCoords*, int, uint32_t*) { return false; }
bool gsTexelHasAvx2() { return false; }
void gsTexelForceSse(bool) {}
void gsTexelUseCopies(GsTexelCopies) {}
uint64_t gsTexelCopiesMade() { return 0; }

#endif

const GsTexelSwizzle& gsTexelSwizzle(int format) { return kSwizzles[format]; }

namespace {

template <class T>
void fill8(T (&lanes)[8], T value)
{
    std::fill(lanes, lanes + 8, value);
}

// Lanes 0-3 for u, 4-7 for v.
template <class T>
void fillHalves(T (&lanes)[8], T u, T v)
{
    std::fill(lanes, lanes + 4, u);
    std::fill(lanes + 4, lanes + 8, v);
}

} // namespace

void gsTexelPrepare(GsTexelSampler& s)
{
    s.wraps = s.wms == GS_WRAP_REPEAT && s.wmt == GS_WRAP_REPEAT ? WRAPS_REPEAT
            : s.wms == GS_WRAP_CLAMP && s.wmt == GS_WRAP_CLAMP   ? WRAPS_CLAMP
                                                           : WRAPS_ANY;
#if defined(__SSE2__)
    s.kind = ((s.format * 2 + s.linear) * 2 + s.persp) * WRAPS_KINDS + s.wraps;
    static_assert(sizeof kSse / sizeof(BlockFunction) == KINDS, "one fetch a kind");
#endif
    // The pages the texture lies in: from its base to the page of its last
    // texel (rows of pages of pagesPerRow, a texel past the row's width on
    // a later page); none copied where they run past the end of memory.
    const bool word = isWord(s.format), half = isHalf(s.format), t8 = s.format == GS_TEXEL_T8;
    const uint32_t xShift = word || half ? 6 : 7, yShift = word ? 5 : s.format == GS_TEXEL_T4 ? 7 : 6;
    const uint64_t first = word ? uint64_t{s.base} * 4 : half ? uint64_t{s.base} * 2 : t8 ? s.base : s.base / 2;
    const uint64_t lastPage = uint64_t{s.heightMask >> yShift} * s.pagesPerRow + (s.widthMask >> xShift);
    const uint64_t end = first + (lastPage + 1) * GS_PAGE_BYTES;
    s.firstPage = static_cast<uint32_t>(first / GS_PAGE_BYTES);
    s.lastPage = static_cast<uint32_t>((end - 1) / GS_PAGE_BYTES);
    s.copyable = s.wraps != WRAPS_ANY && end <= GS_LOCAL_MEMORY_BYTES && copyWords(s) <= kMostCopyWords &&
                 (paletteEntries(s.format) == 0 || s.palette);
    s.copy = nullptr;
    s.copyEpoch = 0;
    // A vector at a time: a state is prepared for every primitive that
    // changes it.
    GsTexelSampler::Lanes& l = s.lanes;
    fill8(l.size[0], static_cast<int32_t>(s.widthMask));
    fill8(l.size[1], static_cast<int32_t>(s.heightMask));
    fill8(l.lo[0], s.minu);
    fill8(l.lo[1], s.minv);
    fill8(l.hi[0], s.maxu);
    fill8(l.hi[1], s.maxv);
    fill8(l.pagesPerRow, static_cast<int32_t>(s.pagesPerRow));
    fill8(l.base, static_cast<int32_t>(s.base));
    fill8(l.ta0, s.ta0);
    fill8(l.ta1, s.ta1);
    fill8(l.scaleU, s.scaleU);
    fill8(l.scaleV, s.scaleV);
    const GsTexelSwizzle& sw = kSwizzles[s.format];
    std::memcpy(l.swizzle[0], sw.x, sizeof sw.x);
    std::memcpy(l.swizzle[1], sw.y, sizeof sw.y);
    fillHalves(l.sizeUV, static_cast<int32_t>(s.widthMask), static_cast<int32_t>(s.heightMask));
    fillHalves(l.loUV, s.minu, s.minv);
    fillHalves(l.hiUV, s.maxu, s.maxv);
    fillHalves(l.scaleUV, s.scaleU, s.scaleV);
    fill8(l.unitMask, kUnitMasks[s.format]);
    fill8(l.one, 1u);
    fill8(l.eight, 8u);
    fill8(l.fifteen, 15u);
    fill8(l.sixteens, 0x00100010u);
    fill8(l.redBlue16, 0x7C1Fu);
    fill8(l.redBlueTimes, 8u + 512u);
    fill8(l.redBlue32, 0xF800F8u);
    fill8(l.green16, 0x3E0u);
    fill8(l.colour16, 0x7FFFu);
    fill8(l.columnGaps, 0x2B2u);
}
