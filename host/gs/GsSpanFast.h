// The fast span loops: the states most of a frame is drawn with, four pixels
// at a time with SSE2 (GsSpanFast.cpp), or eight with AVX2 for the commonest
// of them (GsSpanFastAvx2.cpp), bit for bit what the general loop draws.
// The pieces both share, inlined into their loops. Private to the rasteriser.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/gs/GsRasterState.h"
#include "host/gs/GsSpanGeneral.h"
#include "host/gs/GsSpanSetup.h"
#include "host/gs/GsTexel.h"

#if defined(__SSE2__)
#include <immintrin.h>

namespace gsraster {

// ---------------------------------------------------------------------------
// The fast span: the states most of a frame is drawn with (a PSMCT32,
// PSMCT16 or PSMCT16S frame with any mask, any depth format, alpha and
// destination alpha test, no fog, untextured or PSMCT32/PSMCT16(S)/PSMT8/
// PSMT4 textures with one filter) in groups of four pixels. Depth addressing
// stays scalar; colour interpolation, the texture function and blending run
// four pixels at a time, and texels come from the texel fetch (GsTexel) a
// block of pixels at a time. Every operation is the one the general loop
// (GsSpanGeneral.cpp) performs, so both draw the same bits (a test holds them
// to it).

enum ZKind { ZK_NONE, ZK_32, ZK_24, ZK_16 };

// Pixels ahead of the current group whose frame and depth columns are
// fetched early.
constexpr uint32_t PREFETCH_DISTANCE = 32;

inline __m128i broadcastAlpha(__m128i p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF); }

// mask ? a : b, lane by lane.
inline __m128i select16(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// The vertex colours of a group of four pixels, one pixel's R G B A (16.16)
// a vector: kept per pixel rather than per channel, a group takes five
// registers (with its step) instead of eight and no transposing to become
// pixels.
struct GroupColours {
    __m128i c0, c1, c2, c3;

    // Four steps on.
    __attribute__((always_inline)) void step(__m128i rgba4)
    {
        c0 = _mm_add_epi32(c0, rgba4);
        c1 = _mm_add_epi32(c1, rgba4);
        c2 = _mm_add_epi32(c2, rgba4);
        c3 = _mm_add_epi32(c3, rgba4);
    }

    // As two vectors of RGBA in 16-bit lanes (pixels 0-1 and 2-3), clamped
    // to 0-255.
    __attribute__((always_inline)) void toPairs(__m128i* lo, __m128i* hi) const
    {
        const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
        const __m128i p01 = _mm_packs_epi32(_mm_srai_epi32(c0, 16), _mm_srai_epi32(c1, 16));
        const __m128i p23 = _mm_packs_epi32(_mm_srai_epi32(c2, 16), _mm_srai_epi32(c3, 16));
        *lo = _mm_min_epi16(_mm_max_epi16(p01, zero), c255);
        *hi = _mm_min_epi16(_mm_max_epi16(p23, zero), c255);
    }
};

struct FastColour {
    int tfx;
    bool tme, tcc, abe, pabe, colclamp;
    bool standard;   // (Cs - Cd) * As + Cd, the blend nearly everything uses
    // Blend operands chosen by masks: A = Cs & aCs | Cd & aCd, and so on.
    __m128i aCs, aCd, bCs, bCd, dCs, dCd, cAs, cAd, cFix;
    __m128i fba;
    // The texture is the frame itself, in its format and width (a buffer
    // filtered into a corner of itself): a span may read a texel its own
    // earlier pixels wrote, which only the general loop sees in order, so
    // such spans go to it.
    bool textureIsFrame;
    uint32_t pageRowMask;   // rows of a page of the frame, less one
    SpanFunction general;
};

inline __m128i laneIf(bool on) { return on ? _mm_set1_epi32(-1) : _mm_setzero_si128(); }

// Built when the state is decoded, for the spans drawn with it.
inline thread_local FastColour gFastColour;

// The fast loops' constants of a state, built when it is decoded.
FastColour fastColour(const DrawState& d, bool tme);

// Whether the texels a span at row y reads all lie in other rows of the
// frame's pages than y: a texel and a pixel of one buffer share an address
// only at the same place in a page (the bases are the same and the page
// tables one-to-one). Known for a span whose V does not change along it.
// Whether texel row `row` and pixels [x0, x1) of frame row y lie in pages of
// their buffer apart from each other (local memory wraps round after 512
// pages). Pages are 64 pixels wide in both frame formats, and texels lie
// in the first 1024 columns whatever the wrap mode: 16 pages from the
// row's first, the later ones those of the next rows where the buffer is
// narrower.
inline bool pagesApart(const DrawState& d, uint32_t pageRowMask, uint32_t row, int y, int x0, int x1)
{
    constexpr uint32_t kPages = GS_LOCAL_MEMORY_BYTES / GS_PAGE_BYTES;
    const uint32_t pageShift = pageRowMask == 63 ? 6 : 5;
    const uint32_t texelFirst = (row >> pageShift) * d.fbw;
    const uint32_t frameFirst = (static_cast<uint32_t>(y) >> pageShift) * d.fbw + (static_cast<uint32_t>(x0) >> 6);
    const uint32_t texelPages = 16, framePages = (static_cast<uint32_t>(x1 - 1) >> 6) - (static_cast<uint32_t>(x0) >> 6) + 1;
    return (frameFirst - texelFirst) % kPages >= texelPages && (texelFirst - frameFirst) % kPages >= framePages;
}

// v: the span start's V (16.16), as the walk starts it.
inline bool spanReadsOtherRows(const DrawState& d, uint32_t pageRowMask, int y, int x0, int x1, int32_t v,
                               const SpanSteps& st)
{
    if (!d.fst || st.v != 0)
        return false;
    const TexState& t = d.tex;
    const int v16 = v >> 16;
    // Another row of a page, or a row of other pages (a buffer halved into
    // its own top rows reads rows a page or more below).
    auto apart = [&](int row) {
        uint32_t wrapped = static_cast<uint32_t>(wrapCoord(row, t.wmt, t.heightMask, t.minv, t.maxv)) & 2047;
        return (wrapped & pageRowMask) != (static_cast<uint32_t>(y) & pageRowMask) ||
               pagesApart(d, pageRowMask, wrapped, y, x0, x1);
    };
    if (!t.magLinear)
        return apart(v16 >> 4);
    return apart((v16 - 8) >> 4) && apart(((v16 - 8) >> 4) + 1);
}

// The modes a fast loop tests for every group of pixels, copied out of the
// state once a span: the loops store through vector pointers, which may
// alias anything, so fields left in the state would be read again and again.
// The alpha test and FBA, which every loop takes from the state.
struct TestModes {
    bool ate;
    int atst, afail;
    __m128i fba;

    __attribute__((always_inline)) void takeTests(const DrawState& d, const FastColour& f)
    {
        ate = d.ate;
        atst = d.atst;
        afail = d.afail;
        fba = f.fba;
    }
};

struct PixelModes : TestModes {
    static constexpr bool masked = true;     // the frame mask may be set
    static constexpr bool additive = false;  // known to blend Cs * As + Cd
    static constexpr bool copy = false;      // known to blend to Cs itself
    static constexpr bool subtract = false;  // known to blend to Cd - Cs
    int tfx;
    bool tme, tcc, abe, pabe, colclamp, standard;
    bool date, datm;

    __attribute__((always_inline)) static PixelModes of(const DrawState& d, const FastColour& f)
    {
        PixelModes m;
        m.takeTests(d, f);
        m.tfx = f.tfx;
        m.tme = f.tme;
        m.tcc = f.tcc;
        m.abe = f.abe;
        m.pabe = f.pabe;
        m.colclamp = f.colclamp;
        m.standard = f.standard;
        m.date = d.date;
        m.datm = d.datm != 0;
        return m;
    }
};

// The states most of a match's pixels are drawn with, their modes fixed when
// the loop is compiled: textured, MODULATE with the texture's alpha, COLCLAMP,
// no PABE, no destination alpha test and no frame mask on a 32-bit frame,
// blended as BLEND says: (Cs - Cd) * As + Cd or the additive Cs * As + Cd.
// The alpha test stays the state's.
enum PlainBlend { PLAIN_STANDARD, PLAIN_ADDITIVE };

template <int BLEND>
struct PlainModes : TestModes {
    static constexpr bool masked = false;
    static constexpr int tfx = GS_TFX_MODULATE;
    static constexpr bool tme = true, tcc = true, abe = true, pabe = false, colclamp = true;
    static constexpr bool standard = BLEND == PLAIN_STANDARD, additive = BLEND == PLAIN_ADDITIVE;
    static constexpr bool copy = false, subtract = false;
    static constexpr bool date = false, datm = false;

    static bool takes(const DrawState& d)
    {
        const bool blend = BLEND == PLAIN_STANDARD
                               ? d.ba == GS_BLEND_CS && d.bb == GS_BLEND_CD && d.bc == GS_BLEND_AS && d.bd == GS_BLEND_CD
                               : d.ba == GS_BLEND_CS && d.bb == GS_BLEND_ZERO && d.bc == GS_BLEND_AS && d.bd == GS_BLEND_CD;
        return blend && d.tme && d.tex.tfx == GS_TFX_MODULATE && d.tex.tcc && d.abe && !d.pabe && d.colclamp && !d.date &&
               d.fbmsk == 0 && d.fbBits == 32;
    }

    __attribute__((always_inline)) static PlainModes of(const DrawState& d, const FastColour& f)
    {
        PlainModes m;
        m.takeTests(d, f);
        return m;
    }
};

// The states a buffer is copied with, sprite by sprite, as the players'
// shadows are blurred and laid on the frame: textured, DECAL with the
// texture's alpha, no frame mask, no destination alpha test, no depth, and a
// blend with FIX = 128 that leaves either the texel itself, Cs * 128 >> 7,
// or the frame less the texel, (Cd - Cs) * 128 >> 7. On either frame format.
// PABE changes nothing in a copy, as any colour it keeps is Cs; the
// subtraction is compiled without it. COLCLAMP (for the subtraction and the
// dither), the alpha test and FBA stay the state's.
enum CopyBlend { COPY_SOURCE, COPY_SUBTRACT };

template <int BLEND>
struct CopyModes : TestModes {
    static constexpr bool masked = false;
    static constexpr int tfx = GS_TFX_DECAL;
    static constexpr bool tme = true, tcc = true, abe = true, pabe = false;
    static constexpr bool standard = false, additive = false;
    static constexpr bool copy = BLEND == COPY_SOURCE, subtract = BLEND == COPY_SUBTRACT;
    static constexpr bool date = false, datm = false;
    bool colclamp;

    static bool takes(const DrawState& d)
    {
        const bool blend = BLEND == COPY_SOURCE
                               ? d.ba == GS_BLEND_CS && d.bb == GS_BLEND_ZERO && d.bd == GS_BLEND_ZERO
                               : d.ba == GS_BLEND_CD && d.bb == GS_BLEND_CS && d.bd == GS_BLEND_ZERO && !d.pabe;
        return blend && d.bc == GS_BLEND_FIX && d.fix == 128 && d.tme && d.tex.tfx == GS_TFX_DECAL && d.tex.tcc && d.abe &&
               !d.date && d.fbmsk == 0 && !d.zRead && !d.zWrite;
    }

    __attribute__((always_inline)) static CopyModes of(const DrawState& d, const FastColour& f)
    {
        CopyModes m;
        m.takeTests(d, f);
        m.colclamp = d.colclamp;
        return m;
    }
};

inline __m128i either(__m128i x, __m128i mx, __m128i y, __m128i my)
{
    return _mm_or_si128(_mm_and_si128(x, mx), _mm_and_si128(y, my));
}

// Dither offsets (zero in the alpha lanes) added to two pixels; without
// COLCLAMP the channels wrap, with it packing saturates them.
template <class M>
inline __m128i ditherPair(const M& m, __m128i c, __m128i dm)
{
    c = _mm_add_epi16(c, dm);
    return m.colclamp ? c : _mm_and_si128(c, _mm_set1_epi16(0xFF));
}

// Two pixels (RGBA 16-bit lanes): vertex colour cf, texel ct, frame cd,
// shaded as the modes md say with the blend operands of f. With DITHER (16-bit frames) dm, the pixels' dither offsets in the colour
// lanes, is added after blending and before the clamp or the wrap, as the
// general loop does.
template <bool DITHER, class M>
__attribute__((always_inline)) inline __m128i shadePair(const M& md, const FastColour& f, __m128i cf, __m128i ct,
                                                       __m128i cd, __m128i dm)
{
    const __m128i rgb = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i c255 = _mm_set1_epi16(255);
    __m128i cs = cf;
    if (md.tme) {
        switch (md.tfx) {
        case GS_TFX_MODULATE: {
            __m128i m = _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(cf, ct), 7), c255);
            cs = md.tcc ? m : select16(rgb, m, cf);
            break;
        }
        case GS_TFX_DECAL:
            cs = md.tcc ? ct : select16(rgb, ct, cf);
            break;
        default: {
            __m128i af = broadcastAlpha(cf);
            __m128i m = _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(cf, ct), 7), af), c255);
            __m128i alpha = !md.tcc ? cf : (md.tfx == GS_TFX_HIGHLIGHT ? _mm_min_epi16(_mm_add_epi16(ct, af), c255) : ct);
            cs = select16(rgb, m, alpha);
            break;
        }
        }
    }
    if (!md.abe)
        return DITHER ? ditherPair(md, cs, dm) : cs;
    __m128i as = broadcastAlpha(cs);
    // (A - B) * C >> 7 as the high half of ((A - B) << 7) * (C << 2): both
    // fit 16 bits and the product's floor matches the arithmetic shift.
    __m128i v;
    if (md.standard) {
        v = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(cs, cd), 7), _mm_slli_epi16(as, 2)), cd);
    } else if (md.additive) {
        v = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(cs, 7), _mm_slli_epi16(as, 2)), cd);
    } else if (md.copy) {
        // The product with FIX = 128 is the operand itself: ((x << 7) * 512) >> 16.
        v = cs;
    } else if (md.subtract) {
        v = _mm_sub_epi16(cd, cs);
    } else {
        __m128i c = _mm_or_si128(either(as, f.cAs, broadcastAlpha(cd), f.cAd), f.cFix);
        __m128i diff = _mm_sub_epi16(either(cs, f.aCs, cd, f.aCd), either(cs, f.bCs, cd, f.bCd));
        v = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(diff, 7), _mm_slli_epi16(c, 2)), either(cs, f.dCs, cd, f.dCd));
    }
    if (!DITHER && !md.colclamp)
        v = _mm_and_si128(v, _mm_set1_epi16(0xFF));   // packing saturates what is left
    if (md.pabe)
        v = select16(_mm_cmpeq_epi16(_mm_and_si128(as, _mm_set1_epi16(0x80)), _mm_setzero_si128()), cs, v);
    v = select16(rgb, v, cs);
    return DITHER ? ditherPair(md, v, dm) : v;
}

inline __m128i lanesOf(const uint32_t* v)
{
    return _mm_setr_epi32(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
}

// The pixels (bit k for lane k) whose alpha, 0-255 in 32-bit lanes, passes
// the alpha test against ref.
inline unsigned alphaPassMask(int atst, __m128i a, __m128i ref)
{
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(m))); };
    switch (atst) {
    case GS_ATST_NEVER: return 0;
    case GS_ATST_ALWAYS: return 0xF;
    case GS_ATST_LESS: return bits(_mm_cmpgt_epi32(ref, a));
    case GS_ATST_LEQUAL: return bits(_mm_cmpgt_epi32(a, ref)) ^ 0xF;
    case GS_ATST_EQUAL: return bits(_mm_cmpeq_epi32(a, ref));
    case GS_ATST_GEQUAL: return bits(_mm_cmpgt_epi32(ref, a)) ^ 0xF;
    case GS_ATST_GREATER: return bits(_mm_cmpgt_epi32(a, ref));
    default: return bits(_mm_cmpeq_epi32(a, ref)) ^ 0xF;
    }
}

// Lane masks for the 16 combinations of four live pixels.
struct LaneMasks {
    __m128i m[16];
    LaneMasks()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = _mm_setr_epi32(i & 1 ? -1 : 0, i & 2 ? -1 : 0, i & 4 ? -1 : 0, i & 8 ? -1 : 0);
    }
};
inline const LaneMasks kLaneMasks;

// Four pixels aligned to 4 of a 32-bit row sit at words +0, +1, +4 and +5 of
// the first one's address, in both the colour and the depth layouts.
inline __m128i loadQuad32(const GsWord* p)
{
    const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(p + 4)));
}

inline void storeQuad32(GsWord* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    _mm_storeh_pd(reinterpret_cast<double*>(p + 4), _mm_castsi128_pd(v));
}

// The shift of a word's 16-bit half, as a count the vector shifts take: the
// half a pixel lies in goes with its column, which no branch predicts.
inline __m128i halfShift(bool odd) { return _mm_cvtsi32_si128(static_cast<int>(odd) << 4); }

// One row of a buffer with the page geometry known at compile time: pages
// 64 pixels wide, PAGE_UNITS units each.
template <uint32_t PAGE_UNITS, uint32_t MASK>
struct FastRow {
    const uint16_t* offsets;
    uint32_t base;
    uint32_t at(uint32_t x) const { return (base + (x >> 6) * PAGE_UNITS + offsets[x & 63]) & MASK; }
};

// Row y of a 16-bit depth buffer, in halves. S: the DrawState, or a copy of
// the fields the short pass reads (ShortState).
template <class S>
inline FastRow<4096, GS_HALF_MASK> depthRow16(const S& d, uint32_t uy)
{
    return {d.zpsm == GS_PSMZ16 ? gsPageTables.z16[uy & 63] : gsPageTables.z16s[uy & 63],
            d.zbp * 128 + (uy >> 6) * d.fbw * 4096};
}

AVX2_FN inline __m256i halvesTogether(__m128i lo, __m128i hi)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Eight pixels aligned to 8 of a row sit at words +0, +1, +4, +5, +8, +9,
// +12 and +13 of the first one's word in every colour and depth layout: the
// 32-bit pixels themselves, or the 16-bit ones in the same half of each word.
AVX2_FN inline __m256i loadOctet32(const GsWord* p) { return halvesTogether(loadQuad32(p), loadQuad32(p + 8)); }

// Eight 16-bit depths as 32-bit lanes from the words that hold them: the odd
// half of each word when odd.
AVX2_FN inline __m256i octetHalves(__m256i raw, bool odd)
{
    return _mm256_and_si256(_mm256_srl_epi32(raw, halfShift(odd)), _mm256_set1_epi32(0xFFFF));
}

// The depths a state's test reads of the eight pixels aligned to 8 from
// column ux of row uy, as 32-bit lanes.
AVX2_FN inline __m256i octetDepthsRead(const DrawState& d, uint32_t uy, uint32_t ux)
{
    GsWord* const words = gsMemoryWords();
    if (d.zBits == 16) {
        const uint32_t half = depthRow16(d, uy).at(ux);
        return octetHalves(loadOctet32(words + (half >> 1)), (half & 1) != 0);
    }
    const FastRow<2048, GS_WORD_MASK> zr{gsPageTables.z32[uy & 31], d.zbp * 64 + (uy >> 5) * d.fbw * 2048};
    const __m256i raw = loadOctet32(words + zr.at(ux));
    return d.zBits == 24 ? _mm256_and_si256(raw, _mm256_set1_epi32(0xFFFFFF)) : raw;
}

// Z is linear along a span, so when its two ends are within the format's
// range every pixel between is, and the loops can skip the clamp.
inline bool spanDepthInRange(int64_t zStart, int64_t zStep, int x0, int x1, int64_t zMax)
{
    const int64_t zFirst = zStart >> 16, zLast = (zStart + (x1 - 1 - x0) * zStep) >> 16;
    // Taken as unsigned, a negative end lies above the largest depth, so one
    // compare an end does both of its tests. The two are joined without a
    // jump: what is left is the one jump on the result, which nearly every
    // span passes, where four chained jumps were often guessed wrong.
    const uint64_t most = static_cast<uint64_t>(zMax);
    return (static_cast<uint64_t>(zFirst) <= most) & (static_cast<uint64_t>(zLast) <= most);
}

// The texture of the fast state, for the texel fetch.
inline thread_local GsTexelSampler gTexelSampler;

// The texel fetch's sampler for a fast state's texture.
GsTexelSampler texelSampler(const DrawState& d);

// Four 16-bit pixels aligned to 4 as 32-bit lanes, from the words that hold
// them (see fastSpan, GsSpanFast.cpp): the odd half of each word when odd.
inline __m128i halvesOf(__m128i raw, bool odd)
{
    return _mm_and_si128(_mm_srl_epi32(raw, halfShift(odd)), _mm_set1_epi32(0xFFFF));
}

inline __m128i loadHalfQuad(const GsHalf* p)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8)));
}

// The words of four 16-bit pixels with the pixels (32-bit lanes) put in
// their halves where mask is set.
inline void storeHalfQuad(GsHalf* p, __m128i raw, __m128i pixels, bool odd, __m128i mask)
{
    const __m128i shift = halfShift(odd), half = _mm_set1_epi32(0xFFFF);
    __m128i put = _mm_sll_epi32(_mm_and_si128(pixels, half), shift);
    __m128i merged = select16(mask, _mm_or_si128(_mm_andnot_si128(_mm_sll_epi32(half, shift), raw), put), raw);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), merged);
    _mm_storeh_pd(reinterpret_cast<double*>(p + 8), _mm_castsi128_pd(merged));
}

// 5:5:5:1 colours (32-bit lanes) as the RGBA words the general loop reads
// them as: channels shifted up, alpha 0x80 or 0.
inline __m128i widenFrame16(__m128i c)
{
    __m128i r = _mm_slli_epi32(_mm_and_si128(c, _mm_set1_epi32(0x1F)), 3);
    __m128i g = _mm_slli_epi32(_mm_and_si128(c, _mm_set1_epi32(0x3E0)), 6);
    __m128i b = _mm_slli_epi32(_mm_and_si128(c, _mm_set1_epi32(0x7C00)), 9);
    __m128i a = _mm_slli_epi32(_mm_and_si128(c, _mm_set1_epi32(0x8000)), 16);
    return _mm_or_si128(_mm_or_si128(r, g), _mm_or_si128(b, a));
}

// RGBA words packed to 5:5:5:1, each channel's top bits.
inline __m128i packFrame16(__m128i c)
{
    __m128i r = _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x1F));
    __m128i g = _mm_and_si128(_mm_srli_epi32(c, 6), _mm_set1_epi32(0x3E0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(c, 9), _mm_set1_epi32(0x7C00));
    __m128i a = _mm_and_si128(_mm_srli_epi32(c, 16), _mm_set1_epi32(0x8000));
    return _mm_or_si128(_mm_or_si128(r, g), _mm_or_si128(b, a));
}

// Four pixels' depth from z and its step (16.16): lanes z01 and z23 hold
// z + k steps, whose whole part is the depth when the group stays inside
// the buffer's range; otherwise each is clamped to it.
__attribute__((always_inline)) inline __m128i depthLanes(bool inRange, __m128i z01, __m128i z23, int64_t z, int64_t step,
                                                         uint32_t zMax)
{
    if (inRange)
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi64(z01, 16)),
                                               _mm_castsi128_ps(_mm_srli_epi64(z23, 16)), _MM_SHUFFLE(2, 0, 2, 0)));
    uint32_t zv[4];
    for (int k = 0; k < 4; ++k) {
        int64_t zf = (z + k * step) >> 16;
        zv[k] = zf < 0 ? 0 : (zf > zMax ? zMax : static_cast<uint32_t>(zf));
    }
    return lanesOf(zv);
}

// The texel fetch's coordinates for the pixel `from` pixels after the span
// start: U/V stepped there (wrapping as the span's own steps do), S/T/Q
// left for the fetch to step by its index.
inline GsTexelCoords texelCoords(const LaneStart& v, const SpanSteps& st, int from)
{
    GsTexelCoords c;
    c.u = wrapAdd(v.u, wrapMul(from, st.u));
    c.v = wrapAdd(v.v, wrapMul(from, st.v));
    c.du = st.u;
    c.dv = st.v;
    c.s = v.s;
    c.t = v.t;
    c.q = v.q;
    c.ds = st.s;
    c.dt = st.t;
    c.dq = st.q;
    c.index = static_cast<float>(from);
    return c;
}

// The alpha test looks at the source alpha before FBA; a pixel that fails
// it keeps what its AFAIL says: fbLive and zLive lose the lanes it stops.
template <class M>
__attribute__((always_inline)) inline __m128i alphaTested(const M& m, __m128i out, __m128i old,
                                                          __m128i aref, unsigned& fbLive, unsigned& zLive)
{
    unsigned pass = 0xF;
    if (m.ate) {
        pass = alphaPassMask(m.atst, _mm_srli_epi32(out, 24), aref);
        if (m.afail == GS_AFAIL_KEEP || m.afail == GS_AFAIL_ZB_ONLY)
            fbLive &= pass;
        if (m.afail != GS_AFAIL_ZB_ONLY)
            zLive &= pass;
    }
    out = _mm_or_si128(out, m.fba);
    if (m.afail == GS_AFAIL_RGB_ONLY && pass != 0xF) {
        const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        out = select16(kLaneMasks.m[pass], out, _mm_or_si128(_mm_andnot_si128(alphaByte, out), _mm_and_si128(alphaByte, old)));
    }
    return out;
}

// Four pixels' new depth written where mask is set: 16-bit depth into its
// halves, 24-bit keeping each word's top byte.
template <int ZK>
__attribute__((always_inline)) inline void storeDepth(uint32_t za, bool zOdd, __m128i zRaw, __m128i zNew, __m128i mask)
{
    if (ZK == ZK_16) {
        storeHalfQuad(gsMemoryHalves() + (za & ~1u), zRaw, zNew, zOdd, mask);
    } else if (ZK == ZK_24) {
        __m128i put = _mm_or_si128(_mm_and_si128(zRaw, _mm_set1_epi32(static_cast<int>(0xFF000000u))), zNew);
        storeQuad32(gsMemoryWords() + za, select16(mask, put, zRaw));
    } else {
        storeQuad32(gsMemoryWords() + za, select16(mask, zNew, zRaw));
    }
}

// Per-primitive constants of the fast loops: rgba one step and rgba4 four
// steps of each colour channel (vector additions wrap as wrapAdd() and
// wrapMul() do).
struct SpanLanes {
    __m128i rgba;    // one step of R G B A
    __m128i rgba4;   // four steps: a group of pixels
};

// rgba: the colour steps as one vector, R G B A.
inline SpanLanes spanLanes(__m128i rgba) { return {rgba, _mm_slli_epi32(rgba, 2)}; }

inline SpanLanes spanLanes(const SpanSteps& st) { return spanLanes(_mm_setr_epi32(st.r, st.g, st.b, st.a)); }

// The colours of a group of four pixels aligned to 4 whose first lies lead
// (0-3) pixels before the span start: pixel k is start + (k - lead) steps,
// the general loop's value for it (additions wrap alike in any order).
__attribute__((always_inline)) inline GroupColours groupColours(const LaneStart& v, const SpanLanes& ln, int lead)
{
    const __m128i back = _mm_add_epi32(_mm_and_si128(ln.rgba, laneIf(lead & 1)),
                                       _mm_and_si128(_mm_add_epi32(ln.rgba, ln.rgba), laneIf(lead & 2)));
    GroupColours c;
    c.c0 = _mm_sub_epi32(v.rgba, back);
    c.c1 = _mm_add_epi32(c.c0, ln.rgba);
    c.c2 = _mm_add_epi32(c.c1, ln.rgba);
    c.c3 = _mm_add_epi32(c.c2, ln.rgba);
    return c;
}

// The attributes a fast loop's span start needs.
inline unsigned fastNeeds(const DrawState& d)
{
    return NEED_COLOUR | (d.zRead || d.zWrite ? NEED_Z : 0) | (d.tme ? (d.fst ? NEED_UV : NEED_STQ) : 0);
}

// Dither offsets of row y for a group of four pixels aligned to 4 (lane k
// is column k), pixels 0-1 in lo and 2-3 in hi, zero in the alpha lanes;
// zero everywhere without dithering.
inline void ditherLanes(const DrawState& d, int y, __m128i* lo, __m128i* hi)
{
    if (!d.dither) {
        *lo = *hi = _mm_setzero_si128();
        return;
    }
    const int* dimx = d.dimx[y & 3];
    const short k0 = static_cast<short>(dimx[0]), k1 = static_cast<short>(dimx[1]);
    const short k2 = static_cast<short>(dimx[2]), k3 = static_cast<short>(dimx[3]);
    *lo = _mm_setr_epi16(k0, k0, k0, 0, k1, k1, k1, 0);
    *hi = _mm_setr_epi16(k2, k2, k2, 0, k3, k3, k3, 0);
}

// The frame pixels of a group of four aligned to 4, either frame format:
// read as the RGBA words the general loop reads them as (old), written back
// under the frame mask where a lane mask is set. In 16-bit layouts the four
// pixels are halves +0, +2, +8 and +10 of the first, the odd half of a word
// for the right half of a block.
template <bool FB16>
struct FrameQuad {
    GsWord* fp;
    GsHalf* hp;
    bool odd;
    __m128i raw, old;

    // a: the first pixel's word (32-bit frame) or half (16-bit frame).
    __attribute__((always_inline)) void load(uint32_t a)
    {
        if (FB16) {
            hp = gsMemoryHalves() + (a & ~1u);
            odd = (a & 1) != 0;
            raw = loadHalfQuad(hp);
            old = widenFrame16(halvesOf(raw, odd));
        } else {
            fp = gsMemoryWords() + a;
            old = loadQuad32(fp);
        }
    }

    __attribute__((always_inline)) void store(__m128i out, uint32_t fbmsk, __m128i live) const
    {
        if (FB16) {
            __m128i packed = packFrame16(out);
            if (fbmsk != 0) {
                const __m128i keep = _mm_set1_epi32(static_cast<int>(fbmsk));
                packed = _mm_or_si128(_mm_andnot_si128(keep, packed), _mm_and_si128(keep, halvesOf(raw, odd)));
            }
            storeHalfQuad(hp, raw, packed, odd, live);
        } else {
            if (fbmsk != 0) {
                const __m128i keep = _mm_set1_epi32(static_cast<int>(fbmsk));
                out = _mm_or_si128(_mm_andnot_si128(keep, out), _mm_and_si128(keep, old));
            }
            storeQuad32(fp, select16(live, out, old));
        }
    }
};

// The destination alpha test: a pixel whose frame alpha bit (bit 31 of old,
// as FrameQuad reads either format) is not DATM keeps everything it has.
template <class M>
__attribute__((always_inline)) inline void destinationAlphaTested(const M& m, __m128i old, unsigned& fbLive,
                                                                  unsigned& zLive)
{
    if (!m.date)
        return;
    const unsigned set = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(old)));
    const unsigned pass = m.datm ? set : set ^ 0xF;
    fbLive &= pass;
    zLive &= pass;
}

// A textured span of a state whose texture is its own frame: drawn by the
// general loop, pixel after pixel, unless its texels lie on other rows than
// the span writes. Returns whether it was. The walk's span start has the V
// that decides; the general loop's start is made only for the general loop.
// Only the first test is in line in the loops: the rest is rare, and in line
// it would make the compiler split the loops themselves instead.
bool drawnAsGeneralOutOfLine(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st);

template <int ZK>
inline bool drawnAsGeneral(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st)
{
    if (!gFastColour.textureIsFrame)
        return false;
    return drawnAsGeneralOutOfLine(d, s, p, st);
}

// Format, filter and coordinates are the texel fetch's business; the frame
// is 32 or 16 bits.
typedef void (*FastSpanFunction)(const DrawState&, const FastSpan&, const Planes&, const SpanSteps&, const SpanLanes&);

// The texture laid out as the frame from the same base: texel (u, v) is
// pixel (u, v). The fast span checks each span's rows (see
// spanReadsOtherRows).
bool textureIsFrame(const DrawState& d);

// Whether the fast loops draw the state at all.
bool fastEligible(const DrawState& d);

// What the short pass reads of the state, copied out once for the rows of
// a triangle: the pass's stores go through pointers that may alias anything,
// so fields left in the state would be read again span after span.
struct ShortState {
    uint32_t fbp, fbw, zbp, zMax;
    int fpsm, zpsm, ztst, aref;
    bool zRead, zWrite;

    __attribute__((always_inline)) static ShortState of(const DrawState& d)
    {
        return {d.fbp, d.fbw, d.zbp, d.zMax, d.fpsm, d.zpsm, d.ztst, d.aref, d.zRead, d.zWrite};
    }
};

// The depth side of a span inside one aligned group of four pixels at xs
// (see shortSpan, GsSpanFast.cpp): the words that hold its depths, the depths it would
// write, and the live pixels (of `live`) that pass the depth test.
struct ShortDepth {
    __m128i zRaw, zNew;
    uint32_t za;
    bool zOdd;
};

template <int ZK, class S>
__attribute__((always_inline)) inline unsigned shortDepth(const S& d, const LaneStart& v, const SpanSteps& st,
                                                          uint32_t uy, int x0, int x1, unsigned live, ShortDepth& sd)
{
    const int xs = x0 & ~3;
    const int lead = x0 - xs;
    const uint32_t ux = static_cast<uint32_t>(xs);
    // Depth, lane k at z + k steps (see fastSpan, GsSpanFast.cpp).
    const int64_t z = v.z - lead * st.z;
    const bool zInRange = spanDepthInRange(v.z, st.z, x0, x1, d.zMax);
    sd.zNew = depthLanes(zInRange, _mm_set_epi64x(z + st.z, z), _mm_set_epi64x(z + 3 * st.z, z + 2 * st.z), z, st.z,
                         d.zMax);
    sd.zRaw = _mm_setzero_si128();
    sd.za = 0;
    sd.zOdd = false;
    __m128i zOld = _mm_setzero_si128();
    if (ZK == ZK_16) {
        sd.za = depthRow16(d, uy).at(ux);
        const GsHalf* p = gsMemoryHalves() + (sd.za & ~1u);
        sd.zOdd = (sd.za & 1) != 0;
        sd.zRaw = loadHalfQuad(p);
        zOld = halvesOf(sd.zRaw, sd.zOdd);
    } else if (ZK != ZK_NONE) {
        sd.za = (d.zbp * 64 + (uy >> 5) * d.fbw * 2048 + (ux >> 6) * 2048 + gsPageTables.z32[uy & 31][ux & 63]) & GS_WORD_MASK;
        sd.zRaw = loadQuad32(gsMemoryWords() + sd.za);
        zOld = ZK == ZK_24 ? _mm_and_si128(sd.zRaw, _mm_set1_epi32(0xFFFFFF)) : sd.zRaw;
    }
    if (ZK != ZK_NONE && d.zRead) {
        const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
        __m128i newS = _mm_xor_si128(sd.zNew, sign), oldS = _mm_xor_si128(zOld, sign);
        __m128i pass = d.ztst == GS_ZTST_GREATER ? _mm_cmpgt_epi32(newS, oldS)
                                              : _mm_xor_si128(_mm_cmpgt_epi32(oldS, newS), _mm_set1_epi32(-1));
        live &= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(pass)));
    }
    return live;
}

// The frame address (word or half) of the first pixel of the group at ux.
template <bool FB16, class S>
__attribute__((always_inline)) inline uint32_t shortFrameAddress(const S& d, uint32_t uy, uint32_t ux)
{
    if (FB16) {
        const uint16_t* offsets = d.fpsm == GS_PSMCT16 ? gsPageTables.ct16[uy & 63] : gsPageTables.ct16s[uy & 63];
        return (d.fbp * 128 + (uy >> 6) * d.fbw * 4096 + (ux >> 6) * 4096 + offsets[ux & 63]) & GS_HALF_MASK;
    }
    return (d.fbp * 64 + (uy >> 5) * d.fbw * 2048 + (ux >> 6) * 2048 + gsPageTables.ct32[uy & 31][ux & 63]) & GS_WORD_MASK;
}

// Asks for the cache lines of a span's first and last pixels in the frame
// and, where the state uses it, the depth buffer. A batch of rows asks for
// all of its lines before its first span is drawn, so that their misses
// overlap instead of stalling each span at its first pixel; rows 2k and
// 2k + 1 share their lines in every layout, so one of a pair asks.
__attribute__((always_inline)) inline void prefetchSpanEnds(const DrawState& d, uint32_t uy, uint32_t x0, uint32_t xl)
{
    // A span within one group of eight has one line of each.
    const bool both = ((x0 ^ xl) & ~7u) != 0;
    if (d.fbBits == 16) {
        const GsHalf* halves = gsMemoryHalves();
        __builtin_prefetch(halves + shortFrameAddress<true>(d, uy, x0), 1);
        if (both)
            __builtin_prefetch(halves + shortFrameAddress<true>(d, uy, xl), 1);
    } else {
        const GsWord* words = gsMemoryWords();
        __builtin_prefetch(words + shortFrameAddress<false>(d, uy, x0), 1);
        if (both)
            __builtin_prefetch(words + shortFrameAddress<false>(d, uy, xl), 1);
    }
    if (!d.zRead && !d.zWrite)
        return;
    if (d.zBits == 16) {
        const FastRow<4096, GS_HALF_MASK> zr = depthRow16(d, uy);
        __builtin_prefetch(gsMemoryHalves() + zr.at(x0), 1);
        if (both)
            __builtin_prefetch(gsMemoryHalves() + zr.at(xl), 1);
    } else {
        const FastRow<2048, GS_WORD_MASK> zr{gsPageTables.z32[uy & 31], d.zbp * 64 + (uy >> 5) * d.fbw * 2048};
        __builtin_prefetch(gsMemoryWords() + zr.at(x0), 1);
        if (both)
            __builtin_prefetch(gsMemoryWords() + zr.at(xl), 1);
    }
}

// The texels of a span inside one aligned group of four pixels.
__attribute__((always_inline)) inline __m128i shortTexels(const LaneStart& v, const SpanSteps& st, int x0, int x1)
{
    const int xs = x0 & ~3;
    alignas(16) uint32_t texels[GS_TEXEL_BLOCK];
    gsTexelFetch(gTexelSampler, texelCoords(v, st, xs - x0), std::min(GS_TEXEL_BLOCK, x1 - xs), texels);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(texels));
}

// The rows of a tiny triangle, handed to the state's loops at once: rows y
// to y + count - 1 (count at most kTinyMostRows), row i from
// ranges[i][left] to ranges[i][left ^ 1] (exclusive); bit i of `rows` set
// for the rows drawn (with pixels, and not hidden by SCANMSK).
constexpr int kTinyMostRows = 8;
struct TinyRows {
    const int32_t (*ranges)[2];
    int y, count, left;
    unsigned rows;
};

typedef void (*TinySpansFunction)(const DrawState&, const Planes&, const SpanSteps&, const SpanLanes&,
                                  const TinyRows&);

// The AVX2 loop that draws a tiny triangle's rows in one call, for a fast
// state whose spans take the AVX2 plain loops; null for any other.
TinySpansFunction pickAvx2Tiny(const DrawState& d);

// The fast loop of a state, and (null where it has none) its short-span
// twin. texture: the state's sampler where it has a texture, whose copy
// (see GsTexelCopies) a loop may read in line, or null.
FastSpanFunction pickFast(const DrawState& d, const GsTexelSampler* texture);
FastSpanFunction pickShort(const DrawState& d);

// The AVX2 loop of one of the common states (SHORT: for spans inside one
// group of four), or null where the state takes the loops of four.
// texture: as pickFast takes it.
FastSpanFunction pickAvx2Loop(const DrawState& d, bool shortSpan, const GsTexelSampler* texture);

} // namespace gsraster
#endif
