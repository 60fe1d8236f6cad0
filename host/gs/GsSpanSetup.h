// Interpolation: the attributes of a primitive as planes over window space,
// evaluated at each span's start and stepped along it. The plain double
// code is the reference; the SSE2 and AVX2 forms do the same IEEE operations
// in the same order and so give the same bits. Private to the rasteriser.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gsraster {

// ---------------------------------------------------------------------------
// Interpolation. Attributes are planes over window space evaluated in double
// at each span start, then stepped in fixed point (colour and fog 16.16, Z
// with 16 fraction bits, U/V 16.16 in 1/16 texels) or as start + i * step in
// single precision (S, T, Q) along the span.

enum { A_R, A_G, A_B, A_A, A_F, A_Z, A_S, A_T, A_Q, A_U, A_V, A_COUNT };

struct Vtx {
    int x, y;             // window coordinates, 12.4
    double a[A_COUNT];
};

// One spare element after the attributes lets the span starts read them four
// at a time (R-A, F-T, Q-V and the spare); the spare is kept at zero.
struct Planes {
    double x0, y0;            // reference point, 12.4 units
    double v0[A_COUNT + 1];   // value at the reference
    double gx[A_COUNT + 1];   // change per 1/16 pixel
    double gy[A_COUNT + 1];
};

struct SpanValues {
    int32_t r, g, b, a, f;
    int64_t z;
    float s, t, q;
    int32_t u, v;
};

struct SpanSteps {
    int32_t r, g, b, a, f;
    int64_t z;
    float s, t, q;
    int32_t u, v;
};

// floor() for the finite, range-limited values used here, without the
// library call (this runs for every span).
inline int64_t floorToInt(double v)
{
    int64_t i = static_cast<int64_t>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

inline int32_t toFixed(double v, double lo, double hi)
{
    v = std::min(std::max(v, lo), hi);
    return static_cast<int32_t>(floorToInt(v * 65536.0));
}

// Rounds to nearest, halves away from zero, as llround() does, for |v| below
// 2^62: v minus its truncation is exact in double, so comparing it with a
// half decides exactly where the library would.
inline int64_t roundHalfAway(double v)
{
    int64_t i = static_cast<int64_t>(v);
    double frac = v - static_cast<double>(i);
    return i + (frac >= 0.5) - (frac <= -0.5);
}

inline int64_t libraryRound(double v) { return std::llround(v); }

template <int64_t (*ROUND)(double)>
inline int32_t stepFixed(double perPixel, double limit)
{
    perPixel = std::min(std::max(perPixel, -limit), limit);
    return static_cast<int32_t>(ROUND(perPixel * 65536.0));
}

// Which attributes a state uses; the others are left at zero.
enum { NEED_COLOUR = 1, NEED_FOG = 2, NEED_Z = 4, NEED_STQ = 8, NEED_UV = 16, NEED_ALL = 31 };

// Fog and Z of a span start (dx, dy from the planes' reference point).
inline void fogAndDepth(const Planes& p, double dx, double dy, unsigned needs, SpanValues& s)
{
    auto at = [&](int i) { return p.v0[i] + p.gx[i] * dx + p.gy[i] * dy; };
    if (needs & NEED_FOG)
        s.f = toFixed(at(A_F), -256.0, 512.0);
    if (needs & NEED_Z) {
        double z = std::min(std::max(at(A_Z), 0.0), 4294967295.0);
        s.z = floorToInt(z * 65536.0);
    }
}

inline SpanValues evaluate(const Planes& p, int px, int py, unsigned needs)
{
    const double dx = 16.0 * px - p.x0, dy = 16.0 * py - p.y0;
    auto at = [&](int i) { return p.v0[i] + p.gx[i] * dx + p.gy[i] * dy; };
    SpanValues s{};
    if (needs & NEED_COLOUR) {
        s.r = toFixed(at(A_R), -256.0, 512.0);
        s.g = toFixed(at(A_G), -256.0, 512.0);
        s.b = toFixed(at(A_B), -256.0, 512.0);
        s.a = toFixed(at(A_A), -256.0, 512.0);
    }
    fogAndDepth(p, dx, dy, needs, s);
    if (needs & NEED_STQ) {
        s.s = static_cast<float>(at(A_S));
        s.t = static_cast<float>(at(A_T));
        s.q = static_cast<float>(at(A_Q));
    }
    if (needs & NEED_UV) {
        s.u = toFixed(at(A_U), -32768.0, 32767.0);
        s.v = toFixed(at(A_V), -32768.0, 32767.0);
    }
    return s;
}

// Steps of the attributes in needs (the others stay zero; the pixel loops
// never look at them).
// Steps of fog and Z, which every set-up works out one at a time.
template <int64_t (*ROUND)(double)>
inline void fogAndDepthSteps(const Planes& p, unsigned needs, SpanSteps& s)
{
    if (needs & NEED_FOG)
        s.f = stepFixed<ROUND>(p.gx[A_F] * 16.0, 1024.0);
    if (needs & NEED_Z) {
        double dz = std::min(std::max(p.gx[A_Z] * 16.0, -4294967296.0), 4294967296.0);
        s.z = ROUND(dz * 65536.0);
    }
}

template <int64_t (*ROUND)(double)>
SpanSteps stepsWith(const Planes& p, unsigned needs)
{
    SpanSteps s{};
    s.r = stepFixed<ROUND>(p.gx[A_R] * 16.0, 1024.0);
    s.g = stepFixed<ROUND>(p.gx[A_G] * 16.0, 1024.0);
    s.b = stepFixed<ROUND>(p.gx[A_B] * 16.0, 1024.0);
    s.a = stepFixed<ROUND>(p.gx[A_A] * 16.0, 1024.0);
    fogAndDepthSteps<ROUND>(p, needs, s);
    if (needs & NEED_STQ) {
        s.s = static_cast<float>(p.gx[A_S] * 16.0);
        s.t = static_cast<float>(p.gx[A_T] * 16.0);
        s.q = static_cast<float>(p.gx[A_Q] * 16.0);
    }
    if (needs & NEED_UV) {
        s.u = stepFixed<ROUND>(p.gx[A_U] * 16.0, 32767.0);
        s.v = stepFixed<ROUND>(p.gx[A_V] * 16.0, 32767.0);
    }
    return s;
}


#if defined(__SSE2__)
// evaluate() two attributes at a time: the same IEEE operations in the same
// order, so the same bits.
inline __m128d planePair(const Planes& p, int i, __m128d dx, __m128d dy)
{
    return _mm_add_pd(_mm_add_pd(_mm_loadu_pd(p.v0 + i), _mm_mul_pd(_mm_loadu_pd(p.gx + i), dx)),
                      _mm_mul_pd(_mm_loadu_pd(p.gy + i), dy));
}

// toFixed() of a pair, in the two low lanes.
inline __m128i fixedPair(__m128d v, double lo, double hi)
{
    v = _mm_mul_pd(_mm_min_pd(_mm_max_pd(v, _mm_set1_pd(lo)), _mm_set1_pd(hi)), _mm_set1_pd(65536.0));
    __m128i i = _mm_cvttpd_epi32(v);
    __m128i above = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(i), v)), _MM_SHUFFLE(3, 3, 2, 0));
    return _mm_add_epi32(i, above);
}

// A span start as the fast loops take it: colour as one vector of R, G, B,
// A in 16.16, the rest as evaluate() gives it.
struct LaneStart {
    __m128i rgba;
    int64_t z;
    float s, t, q;
    int32_t u, v;
};

// A span start of evaluate() done two attributes at a time, inlined into
// the fast loops so that it goes from the planes to the lanes in registers:
// the same operations on the same values, so the same bits.
__attribute__((always_inline)) inline LaneStart startLanesSse(const Planes& p, int px, int py, unsigned needs)
{
    const double fdx = 16.0 * px - p.x0, fdy = 16.0 * py - p.y0;
    const __m128d dx = _mm_set1_pd(fdx), dy = _mm_set1_pd(fdy);
    LaneStart s;
    s.rgba = _mm_unpacklo_epi64(fixedPair(planePair(p, A_R, dx, dy), -256.0, 512.0),
                                fixedPair(planePair(p, A_B, dx, dy), -256.0, 512.0));
    s.z = 0;
    s.s = s.t = s.q = 0.0f;
    s.u = s.v = 0;
    if (needs & NEED_Z) {
        const __m128d fz = planePair(p, A_F, dx, dy);
        double z = std::min(std::max(_mm_cvtsd_f64(_mm_unpackhi_pd(fz, fz)), 0.0), 4294967295.0);
        s.z = floorToInt(z * 65536.0);
    }
    if (needs & NEED_STQ) {
        __m128 st = _mm_cvtpd_ps(planePair(p, A_S, dx, dy));
        s.s = _mm_cvtss_f32(st);
        s.t = _mm_cvtss_f32(_mm_shuffle_ps(st, st, 1));
        s.q = _mm_cvtss_f32(_mm_cvtpd_ps(planePair(p, A_Q, dx, dy)));
    }
    if (needs & NEED_UV) {
        __m128i uv = fixedPair(planePair(p, A_U, dx, dy), -32768.0, 32767.0);
        s.u = _mm_cvtsi128_si32(uv);
        s.v = _mm_cvtsi128_si32(_mm_shuffle_epi32(uv, 1));
    }
    return s;
}

// The general loop's span start: the fast loops' one plus fog, unpacked
// (inline: the fast loops' spans handed to the general loop start with it).
inline SpanValues evaluateQuick(const Planes& p, int px, int py, unsigned needs)
{
    const LaneStart l = startLanesSse(p, px, py, needs);
    SpanValues s{};
    s.r = _mm_cvtsi128_si32(l.rgba);
    s.g = _mm_cvtsi128_si32(_mm_shuffle_epi32(l.rgba, 1));
    s.b = _mm_cvtsi128_si32(_mm_shuffle_epi32(l.rgba, 2));
    s.a = _mm_cvtsi128_si32(_mm_shuffle_epi32(l.rgba, 3));
    if (needs & NEED_FOG) {
        const __m128d dx = _mm_set1_pd(16.0 * px - p.x0), dy = _mm_set1_pd(16.0 * py - p.y0);
        s.f = _mm_cvtsi128_si32(fixedPair(planePair(p, A_F, dx, dy), -256.0, 512.0));
    }
    s.z = l.z;
    s.s = l.s;
    s.t = l.t;
    s.q = l.q;
    s.u = l.u;
    s.v = l.v;
    return s;
}

#define AVX2_FN __attribute__((target("avx2")))
// gcc's straight-line vectoriser can be turned off for one function; clang
// has no such switch, and its code is left as it vectorises it.
#if defined(__clang__)
#define NO_SLP_VECTORIZE
#else
#define NO_SLP_VECTORIZE __attribute__((optimize("no-tree-slp-vectorize")))
#endif

// evaluateQuick() four attributes at a time: again the same IEEE operations
// in the same order on each lane.
AVX2_FN inline __m256d planeQuad(const Planes& p, int i, __m256d dx, __m256d dy)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(p.v0 + i), _mm256_mul_pd(_mm256_loadu_pd(p.gx + i), dx)),
                         _mm256_mul_pd(_mm256_loadu_pd(p.gy + i), dy));
}

// toFixed() of four lanes, each with its own limits. The clamped values
// are whole numbers once rounded toward minus infinity, which truncation then
// keeps: floorToInt()'s integer without its correction.
AVX2_FN inline __m128i fixedQuad(__m256d v, __m256d lo, __m256d hi)
{
    v = _mm256_mul_pd(_mm256_min_pd(_mm256_max_pd(v, lo), hi), _mm256_set1_pd(65536.0));
    return _mm256_cvttpd_epi32(_mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// The Z of a span start from its plane's value: clamped as std::min and
// std::max clamp (minsd and maxsd give their second operand where either is
// NaN), then floorToInt() by rounding toward minus infinity.
AVX2_FN inline int64_t depthAvx2(__m128d z)
{
    z = _mm_min_sd(_mm_set_sd(4294967295.0), _mm_max_sd(_mm_setzero_pd(), z));
    z = _mm_mul_sd(z, _mm_set_sd(65536.0));
    return _mm_cvttsd_si64(_mm_round_sd(z, z, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// startLanesSse() four attributes at a time: R G B A, F Z S T and Q U V.
AVX2_FN __attribute__((always_inline)) inline LaneStart lanesAvx2(const Planes& p, __m256d dx, __m256d dy, unsigned needs)
{
    LaneStart s;
    s.rgba = fixedQuad(planeQuad(p, A_R, dx, dy), _mm256_set1_pd(-256.0), _mm256_set1_pd(512.0));
    s.z = 0;
    s.s = s.t = s.q = 0.0f;
    s.u = s.v = 0;
    if (needs & (NEED_Z | NEED_STQ)) {
        const __m256d fzst = planeQuad(p, A_F, dx, dy);
        if (needs & NEED_Z) {
            const __m128d fz = _mm256_castpd256_pd128(fzst);
            s.z = depthAvx2(_mm_unpackhi_pd(fz, fz));
        }
        if (needs & NEED_STQ) {
            const __m128 st = _mm256_cvtpd_ps(fzst);
            s.s = _mm_cvtss_f32(_mm_movehl_ps(st, st));
            s.t = _mm_cvtss_f32(_mm_shuffle_ps(st, st, 3));
        }
    }
    if (needs & (NEED_STQ | NEED_UV)) {
        const __m256d quv = planeQuad(p, A_Q, dx, dy);
        if (needs & NEED_STQ)
            s.q = _mm_cvtss_f32(_mm256_cvtpd_ps(quv));
        if (needs & NEED_UV) {
            const __m128i uv = fixedQuad(quv, _mm256_set1_pd(-32768.0), _mm256_set1_pd(32767.0));
            s.u = _mm_extract_epi32(uv, 1);
            s.v = _mm_extract_epi32(uv, 2);
        }
    }
    return s;
}

// lanesAvx2() of the span start at pixel (px, py).
AVX2_FN __attribute__((always_inline)) inline LaneStart spanStartAvx2(const Planes& p, int px, int py, unsigned needs)
{
    return lanesAvx2(p, _mm256_set1_pd(16.0 * px - p.x0), _mm256_set1_pd(16.0 * py - p.y0), needs);
}

// The fast loops' span start where the machine has AVX2: out of line, as
// the loops are SSE2 code, and still some twenty instructions fewer than the
// pairs inlined.
LaneStart startLanesAvx2(const Planes& p, int px, int py, unsigned needs);
SpanValues evaluateAvx2(const Planes& p, int px, int py, unsigned needs);

// Whether the machine has AVX2; and whether the span starts, the triangle
// planes and the common states' loops use it (gsRasterForceSse turns them to
// the SSE2 code).
extern const bool gEvaluateHasAvx2;
extern bool gStartLanesAvx2;
extern bool gPlanesAvx2;
extern bool gSpansAvx2;
// Whether the AVX2 triangle set-up works the rows of the smallest triangles
// out from their edge functions (gsRasterUseTinyTriangles).
extern bool gTinyTriangles;

// The span start of the fast loops: the same bits either way.
__attribute__((always_inline)) inline LaneStart startLanes(const Planes& p, int px, int py, unsigned needs)
{
    if (gStartLanesAvx2)
        return startLanesAvx2(p, px, py, needs);
    return startLanesSse(p, px, py, needs);
}

// A span as the row walk hands it to the fast loops: its row, its pixels
// [x0, x1) and the attributes at x0, started by the walk itself (which
// inlines the start where it runs AVX2 code) so that the loops begin with
// their first group.
struct FastSpan {
    LaneStart v;
    int y, x0, x1;
};

// stepFixed<roundHalfAway>() of a pair of planes' x gradients, for limits
// whose fixed-point steps fit 31 bits (colour, fog, U/V): there the 32-bit
// truncation is the 64-bit one, and the fraction is exact in double.
inline __m128i stepPair(const double* gx, double limit)
{
    __m128d v = _mm_mul_pd(_mm_loadu_pd(gx), _mm_set1_pd(16.0));
    v = _mm_mul_pd(_mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-limit)), _mm_set1_pd(limit)), _mm_set1_pd(65536.0));
    const __m128i i = _mm_cvttpd_epi32(v);
    const __m128d frac = _mm_sub_pd(v, _mm_cvtepi32_pd(i));
    const __m128i up = _mm_castpd_si128(_mm_cmpge_pd(frac, _mm_set1_pd(0.5)));
    const __m128i down = _mm_castpd_si128(_mm_cmple_pd(frac, _mm_set1_pd(-0.5)));
    // The compare masks are -1 in 64-bit lanes: subtracting one adds one.
    const __m128i adjust = _mm_shuffle_epi32(_mm_sub_epi32(down, up), _MM_SHUFFLE(3, 3, 2, 0));
    return _mm_add_epi32(i, adjust);
}

// stepsWith<roundHalfAway>() two attributes at a time.
SpanSteps quickSteps(const Planes& p, unsigned needs);

// stepPair() on four gradients, each lane with its own limit.
AVX2_FN inline __m128i stepQuad(__m256d gx, __m256d limit)
{
    __m256d v = _mm256_mul_pd(gx, _mm256_set1_pd(16.0));
    v = _mm256_mul_pd(_mm256_min_pd(_mm256_max_pd(v, _mm256_sub_pd(_mm256_setzero_pd(), limit)), limit),
                      _mm256_set1_pd(65536.0));
    const __m128i i = _mm256_cvttpd_epi32(v);
    const __m256d frac = _mm256_sub_pd(v, _mm256_cvtepi32_pd(i));
    const __m256i up = _mm256_castpd_si256(_mm256_cmp_pd(frac, _mm256_set1_pd(0.5), _CMP_GE_OQ));
    const __m256i down = _mm256_castpd_si256(_mm256_cmp_pd(frac, _mm256_set1_pd(-0.5), _CMP_LE_OQ));
    const __m256i adjust = _mm256_permutevar8x32_epi32(_mm256_sub_epi32(down, up), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    return _mm_add_epi32(i, _mm256_castsi256_si128(adjust));
}

// quickSteps() four attributes at a time, from the x gradients of R G B A,
// F Z S T and Q U V (and the spare) as they stand in p. A lane whose
// attribute the state does not use may hold anything (its plane was never
// made) and is dropped.
// The colour steps go in with one store: the fast loops' lanes load them back
// whole, which four separate stores would stall.
static_assert(offsetof(SpanSteps, g) == offsetof(SpanSteps, r) + 4 && offsetof(SpanSteps, a) == offsetof(SpanSteps, r) + 12,
              "colour steps not side by side");

// fogAndDepthSteps<roundHalfAway>()'s Z step from the x gradient in the low
// lane, without a branch: the gradient is finite, so min and max clamp as
// std::min and std::max do, and every value below is a whole number or a
// fraction of one far below 2^53, so truncating, taking the fraction and
// adding the correction in double are exact.
AVX2_FN inline int64_t depthStepAvx2(__m128d gz)
{
    __m128d v = _mm_mul_sd(gz, _mm_set_sd(16.0));
    v = _mm_min_sd(_mm_max_sd(v, _mm_set_sd(-4294967296.0)), _mm_set_sd(4294967296.0));
    v = _mm_mul_sd(v, _mm_set_sd(65536.0));
    const __m128d whole = _mm_round_sd(v, v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m128d frac = _mm_sub_sd(v, whole);
    const __m128d one = _mm_set_sd(1.0);
    const __m128d up = _mm_and_pd(_mm_cmpge_sd(frac, _mm_set_sd(0.5)), one);
    const __m128d down = _mm_and_pd(_mm_cmple_sd(frac, _mm_set_sd(-0.5)), one);
    return _mm_cvttsd_si64(_mm_sub_sd(_mm_add_sd(whole, up), down));
}

// Returns the colour steps as they went into s, R G B A.
AVX2_FN inline __m128i stepsOfQuads(const Planes& p, __m256d gxRgba, __m256d gxFzst, __m256d gxQuv, unsigned needs,
                                    SpanSteps& s)
{
    s = SpanSteps{};
    const __m128i rgba = stepQuad(gxRgba, _mm256_set1_pd(1024.0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&s.r), rgba);
    fogAndDepthSteps<roundHalfAway>(p, needs & NEED_FOG, s);
    if (needs & NEED_Z) {
        const __m128d fz = _mm256_castpd256_pd128(gxFzst);
        s.z = depthStepAvx2(_mm_unpackhi_pd(fz, fz));
    }
    if (needs & NEED_STQ) {
        const __m256d gxStqu = _mm256_permute2f128_pd(gxFzst, gxQuv, 0x21);
        const __m128 stq = _mm256_cvtpd_ps(_mm256_mul_pd(gxStqu, _mm256_set1_pd(16.0)));
        s.s = _mm_cvtss_f32(stq);
        s.t = _mm_cvtss_f32(_mm_shuffle_ps(stq, stq, 1));
        s.q = _mm_cvtss_f32(_mm_shuffle_ps(stq, stq, 2));
    }
    if (needs & NEED_UV) {
        const __m128i quv = stepQuad(gxQuv, _mm256_set1_pd(32767.0));
        s.u = _mm_extract_epi32(quv, 1);
        s.v = _mm_extract_epi32(quv, 2);
    }
    return rgba;
}

SpanSteps quickStepsAvx2(const Planes& p, unsigned needs);
#else
SpanValues evaluateQuick(const Planes& p, int px, int py, unsigned needs);
SpanSteps quickSteps(const Planes& p, unsigned needs);
#endif

// The span start of the general loop and the steps of the quick set-up, for
// the instruction set in use.
extern SpanValues (*gEvaluate)(const Planes&, int, int, unsigned);
extern SpanSteps (*gQuickSteps)(const Planes&, unsigned);

// Fixed-point interpolants step with wrapping arithmetic: absurd gradients
// from garbage vertices must not be undefined behaviour, and both pixel loops
// wrap the same way.
inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

} // namespace gsraster
