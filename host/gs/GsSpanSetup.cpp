// The span starts and steps that are not inlined into the loops, and the
// choice of instruction set they are made with.
#include "host/gs/GsSpanSetup.h"

namespace gsraster {

#if defined(__SSE2__)

AVX2_FN __attribute__((noinline)) LaneStart startLanesAvx2(const Planes& p, int px, int py, unsigned needs)
{
    return spanStartAvx2(p, px, py, needs);
}

AVX2_FN SpanValues evaluateAvx2(const Planes& p, int px, int py, unsigned needs)
{
    const __m256d dx = _mm256_set1_pd(16.0 * px - p.x0), dy = _mm256_set1_pd(16.0 * py - p.y0);
    const LaneStart l = lanesAvx2(p, dx, dy, needs);
    SpanValues s{};
    s.r = _mm_cvtsi128_si32(l.rgba);
    s.g = _mm_extract_epi32(l.rgba, 1);
    s.b = _mm_extract_epi32(l.rgba, 2);
    s.a = _mm_extract_epi32(l.rgba, 3);
    if (needs & NEED_FOG)
        s.f = _mm_cvtsi128_si32(fixedQuad(planeQuad(p, A_F, dx, dy), _mm256_set1_pd(-256.0), _mm256_set1_pd(512.0)));
    s.z = l.z;
    s.s = l.s;
    s.t = l.t;
    s.q = l.q;
    s.u = l.u;
    s.v = l.v;
    return s;
}

namespace {

bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

// One translation unit holds every flag made from the detection, so that
// they are initialised after it.
extern const bool gEvaluateHasAvx2 = detectAvx2();
SpanValues (*gEvaluate)(const Planes&, int, int, unsigned) = gEvaluateHasAvx2 ? evaluateAvx2 : evaluateQuick;
bool gStartLanesAvx2 = gEvaluateHasAvx2;
bool gPlanesAvx2 = gEvaluateHasAvx2;
bool gSpansAvx2 = gEvaluateHasAvx2;

// stepsWith<roundHalfAway>() two attributes at a time. The gradients of
// colour, fog and U/V are finite (integer attributes over a non-zero area),
// so the vector min/max clamp as std::min/std::max do.
SpanSteps quickSteps(const Planes& p, unsigned needs)
{
    SpanSteps s{};
    const __m128i rg = stepPair(p.gx + A_R, 1024.0), ba = stepPair(p.gx + A_B, 1024.0);
    s.r = _mm_cvtsi128_si32(rg);
    s.g = _mm_cvtsi128_si32(_mm_shuffle_epi32(rg, 1));
    s.b = _mm_cvtsi128_si32(ba);
    s.a = _mm_cvtsi128_si32(_mm_shuffle_epi32(ba, 1));
    fogAndDepthSteps<roundHalfAway>(p, needs, s);
    if (needs & NEED_STQ) {
        const __m128 st = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(p.gx + A_S), _mm_set1_pd(16.0)));
        s.s = _mm_cvtss_f32(st);
        s.t = _mm_cvtss_f32(_mm_shuffle_ps(st, st, 1));
        s.q = static_cast<float>(p.gx[A_Q] * 16.0);
    }
    if (needs & NEED_UV) {
        const __m128i uv = stepPair(p.gx + A_U, 32767.0);
        s.u = _mm_cvtsi128_si32(uv);
        s.v = _mm_cvtsi128_si32(_mm_shuffle_epi32(uv, 1));
    }
    return s;
}

AVX2_FN SpanSteps quickStepsAvx2(const Planes& p, unsigned needs)
{
    SpanSteps s;
    stepsOfQuads(p, _mm256_loadu_pd(p.gx + A_R), _mm256_loadu_pd(p.gx + A_F), _mm256_loadu_pd(p.gx + A_Q), needs, s);
    return s;
}

SpanSteps (*gQuickSteps)(const Planes&, unsigned) = gEvaluateHasAvx2 ? quickStepsAvx2 : quickSteps;
#else
SpanValues evaluateQuick(const Planes& p, int px, int py, unsigned needs) { return evaluate(p, px, py, needs); }
SpanValues (*gEvaluate)(const Planes&, int, int, unsigned) = evaluateQuick;
SpanSteps quickSteps(const Planes& p, unsigned needs) { return stepsWith<roundHalfAway>(p, needs); }
SpanSteps (*gQuickSteps)(const Planes&, unsigned) = quickSteps;
#endif

} // namespace gsraster
