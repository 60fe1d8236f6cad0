// Triangles: the reference set-up, and the quick one every frame's
// thousands of small triangles take (planes of the attributes in use,
// edges walked row by row without a division, rows handed to the span
// loops a batch at a time).
#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>

#include "host/gs/GsPrimitive.h"

namespace gsraster {

namespace {

struct Edge {
    int64_t x0, y0, dx, dy;
    // First pixel at or right of the edge on sample row y (12.4).
    int64_t pixelAt(int64_t y) const { return ceilDiv(x0 * dy + (y - y0) * dx, 16 * dy); }
};

} // namespace

// The set-up as first written: every attribute's plane, a general sort and
// two divisions per row. The quick set-up below must draw exactly what this
// draws; tests switch between them.
void drawTriangleReference(Drawer& dr, const Vtx& v0, const Vtx& v1, const Vtx& v2, bool gouraud)
{
    int64_t dx1 = v1.x - v0.x, dy1 = v1.y - v0.y, dx2 = v2.x - v0.x, dy2 = v2.y - v0.y;
    int64_t area = dx1 * dy2 - dx2 * dy1;
    if (area == 0)
        return;

    Planes& p = dr.planes;
    p.x0 = v0.x;
    p.y0 = v0.y;
    double inv = 1.0 / static_cast<double>(area);
    for (int i = 0; i < A_COUNT; ++i) {
        double d1 = v1.a[i] - v0.a[i], d2 = v2.a[i] - v0.a[i];
        p.v0[i] = v0.a[i];
        p.gx[i] = (d1 * static_cast<double>(dy2) - d2 * static_cast<double>(dy1)) * inv;
        p.gy[i] = (d2 * static_cast<double>(dx1) - d1 * static_cast<double>(dx2)) * inv;
    }
    if (!gouraud)
        flatColour(p, v2);
    dr.setSteps();

    const Vtx* s[3] = {&v0, &v1, &v2};
    std::sort(s, s + 3, [](const Vtx* a, const Vtx* b) { return a->y < b->y; });
    const Vtx &top = *s[0], &mid = *s[1], &bottom = *s[2];
    Edge longEdge{top.x, top.y, bottom.x - top.x, bottom.y - top.y};
    Edge upper{top.x, top.y, mid.x - top.x, mid.y - top.y};
    Edge lower{mid.x, mid.y, bottom.x - mid.x, bottom.y - mid.y};
    int64_t cross = static_cast<int64_t>(mid.x - top.x) * (bottom.y - top.y) -
                    static_cast<int64_t>(mid.y - top.y) * (bottom.x - top.x);
    bool midOnLeft = cross < 0;

    int64_t yFirst = std::max<int64_t>(ceilDiv(top.y, 16), dr.d->scy0);
    int64_t yEnd = std::min<int64_t>(ceilDiv(bottom.y, 16), int64_t{dr.d->scy1} + 1);
    for (int64_t py = yFirst; py < yEnd; ++py) {
        int64_t y = py * 16;
        const Edge& shortEdge = y < mid.y ? upper : lower;
        int64_t xl, xr;
        if (midOnLeft) {
            xl = shortEdge.pixelAt(y);
            xr = longEdge.pixelAt(y);
        } else {
            xl = longEdge.pixelAt(y);
            xr = shortEdge.pixelAt(y);
        }
        xl = std::max<int64_t>(xl, -1);
        xr = std::min<int64_t>(xr, 4096);
        if (xl < xr)
            dr.run(static_cast<int>(py), static_cast<int>(xl), static_cast<int>(xr));
    }
}

namespace {

// Window position of a vertex (12.4).
struct Point {
    int64_t x, y;
};

// One edge walked row by row: the first pixel at or right of it on a sample
// row is ceil(num / den), num growing by `step` a row. The quotient comes from
// a multiplication by the reciprocal: the edge's x on a row it spans lies
// within +-4096 pixels, so the product is within 2^-40 of num / den, while a
// quotient that is not whole is at least 1 / den (2^-21) from the next
// integer; only a whole quotient can come out one too high, and the integer
// check puts that right.
struct EdgeWalk {
    int64_t num, step, den;
    double inv;

    void start(const Point& a, const Point& b, int64_t y)
    {
        int64_t dx = b.x - a.x, dy = b.y - a.y;
        num = a.x * dy + (y - a.y) * dx;
        step = 16 * dx;
        den = 16 * dy;
        inv = 1.0 / static_cast<double>(den);
    }
    int64_t pixel() const
    {
        double f = static_cast<double>(num) * inv;
        int64_t q = static_cast<int64_t>(f);
        q += static_cast<double>(q) < f;
        q -= (q - 1) * den >= num;
        return q;
    }
};

// ceil(v / 16) by a shift.
inline int64_t ceil16(int64_t v) { return -((-v) >> 4); }

#if defined(__SSE2__)
// The reference's plane arithmetic on a pair of attributes at once: the same
// IEEE operations in the same order on each lane, so the same bits.
struct PlanePairs {
    __m128d fdx1, fdy1, fdx2, fdy2, inv;

    void make(Planes& p, int i, __m128d a0, __m128d a1, __m128d a2) const
    {
        const __m128d d1 = _mm_sub_pd(a1, a0), d2 = _mm_sub_pd(a2, a0);
        _mm_storeu_pd(p.v0 + i, a0);
        _mm_storeu_pd(p.gx + i, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, fdy2), _mm_mul_pd(d2, fdy1)), inv));
        _mm_storeu_pd(p.gy + i, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, fdx1), _mm_mul_pd(d1, fdx2)), inv));
    }
};

// R, G, B, A of a vertex as two pairs of doubles.
inline void colourPairs(const GsVertex& x, __m128d* rg, __m128d* ba)
{
    uint32_t rgba;
    std::memcpy(&rgba, &x.r, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(rgba)), zero), zero);
    *rg = _mm_cvtepi32_pd(c);
    *ba = _mm_cvtepi32_pd(_mm_srli_si128(c, 8));
}

// Planes of the attributes the state uses, by the reference's arithmetic.
// Attributes go in pairs of plane order (R G, B A, F Z, S T, Q and U, U V);
// a lane the state does not use is given zero and its plane goes unread.
void trianglePlanes(Drawer& dr, const GsVertex* const v[3], int64_t dx1, int64_t dy1, int64_t dx2, int64_t dy2,
                    int64_t area, bool gouraud)
{
    const DrawState& d = *dr.d;
    const unsigned needs = dr.needs;
    Planes& p = dr.planes;
    p.x0 = static_cast<double>(static_cast<int>(v[0]->x) - d.ofx);
    p.y0 = static_cast<double>(static_cast<int>(v[0]->y) - d.ofy);
    PlanePairs pp;
    pp.inv = _mm_set1_pd(1.0 / static_cast<double>(area));
    pp.fdx1 = _mm_set1_pd(static_cast<double>(dx1));
    pp.fdy1 = _mm_set1_pd(static_cast<double>(dy1));
    pp.fdx2 = _mm_set1_pd(static_cast<double>(dx2));
    pp.fdy2 = _mm_set1_pd(static_cast<double>(dy2));

    __m128d rg[3], ba[3];
    if (gouraud) {
        for (int k = 0; k < 3; ++k)
            colourPairs(*v[k], &rg[k], &ba[k]);
        pp.make(p, A_R, rg[0], rg[1], rg[2]);
        pp.make(p, A_B, ba[0], ba[1], ba[2]);
    } else {
        colourPairs(*v[2], &rg[2], &ba[2]);
        _mm_storeu_pd(p.v0 + A_R, rg[2]);
        _mm_storeu_pd(p.v0 + A_B, ba[2]);
        const __m128d zero = _mm_setzero_pd();
        for (int i : {A_R, A_B}) {
            _mm_storeu_pd(p.gx + i, zero);
            _mm_storeu_pd(p.gy + i, zero);
        }
    }
    if (needs & (NEED_FOG | NEED_Z)) {
        __m128d fz[3];
        for (int k = 0; k < 3; ++k) {
            const double fog = (needs & NEED_FOG) ? v[k]->fog : 0.0;
            const double z = (needs & NEED_Z) ? static_cast<double>(std::min<uint32_t>(v[k]->z, d.zMax)) : 0.0;
            fz[k] = _mm_set_pd(z, fog);
        }
        pp.make(p, A_F, fz[0], fz[1], fz[2]);
    }
    if (needs & NEED_STQ) {
        __m128d st[3], q[3];
        for (int k = 0; k < 3; ++k) {
            st[k] = _mm_cvtps_pd(_mm_setr_ps(v[k]->s, v[k]->t, 0.0f, 0.0f));
            q[k] = _mm_set_sd(v[k]->q);
        }
        pp.make(p, A_S, st[0], st[1], st[2]);
        pp.make(p, A_Q, q[0], q[1], q[2]);
    }
    if (needs & NEED_UV) {
        __m128d uv[3];
        for (int k = 0; k < 3; ++k)
            uv[k] = _mm_set_pd(v[k]->v, v[k]->u);
        pp.make(p, A_U, uv[0], uv[1], uv[2]);
    }
}

// A vertex's attributes as three quads of plane order: R G B A, F Z S T and
// Q U V with the spare at zero. Every conversion is exact.
AVX2_FN __attribute__((always_inline)) inline void vertexQuads(const GsVertex& x, uint32_t zMax, __m256d quad[3])
{
    uint32_t rgba, uv;
    std::memcpy(&rgba, &x.r, 4);
    std::memcpy(&uv, &x.u, 4);
    quad[0] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(rgba))));
    const __m128d fz = _mm_setr_pd(x.fog, static_cast<double>(std::min(x.z, zMax)));
    // S and T apart: the vertex was just stored in two halves, S in the
    // first and T in the second, and one load across both would wait for
    // the stores to reach the cache.
    const __m128d sd = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(&x.s), _mm_load_ss(&x.t)));
    quad[1] = _mm256_insertf128_pd(_mm256_castpd128_pd256(fz), sd, 1);
    const __m128d ud = _mm_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_cvtsi32_si128(static_cast<int>(uv))));
    const __m128d qd = _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(&x.q));
    quad[2] = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_unpacklo_pd(qd, ud)),
                                   _mm_unpackhi_pd(ud, _mm_setzero_pd()), 1);
}

// PlanePairs::make() on four attributes of the three corners; returns their
// x gradients.
AVX2_FN __attribute__((always_inline)) inline __m256d makeQuad(Planes& p, int i, __m256d a0, __m256d a1, __m256d a2,
                                                               __m256d fdx1, __m256d fdy1, __m256d fdx2, __m256d fdy2,
                                                               __m256d inv)
{
    const __m256d d1 = _mm256_sub_pd(a1, a0), d2 = _mm256_sub_pd(a2, a0);
    const __m256d gx = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d1, fdy2), _mm256_mul_pd(d2, fdy1)), inv);
    _mm256_storeu_pd(p.v0 + i, a0);
    _mm256_storeu_pd(p.gx + i, gx);
    _mm256_storeu_pd(p.gy + i, _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d2, fdx1), _mm256_mul_pd(d1, fdx2)), inv));
    return gx;
}

// trianglePlanes() four attributes at a time, every attribute whether the
// state uses it or not (a quad costs what a pair does, and the planes not in
// use go unread): the same IEEE operations in the same order on each lane.
// Sets the steps quickStepsAvx2() would give, from the gradients still in
// registers, and returns the colour steps for the fast loops' lanes.
// inverseArea: 1.0 / area, from the division the row walk shares.
AVX2_FN __m128i trianglePlanesAvx2(Drawer& dr, const GsVertex* const v[3], int64_t dx1, int64_t dy1, int64_t dx2,
                                   int64_t dy2, double inverseArea, bool gouraud)
{
    const DrawState& d = *dr.d;
    Planes& p = dr.planes;
    p.x0 = static_cast<double>(static_cast<int>(v[0]->x) - d.ofx);
    p.y0 = static_cast<double>(static_cast<int>(v[0]->y) - d.ofy);
    const __m256d inv = _mm256_set1_pd(inverseArea);
    const __m256d fdx1 = _mm256_set1_pd(static_cast<double>(dx1)), fdy1 = _mm256_set1_pd(static_cast<double>(dy1));
    const __m256d fdx2 = _mm256_set1_pd(static_cast<double>(dx2)), fdy2 = _mm256_set1_pd(static_cast<double>(dy2));
    // Each corner's quads named apart, not kept in an array: an array
    // indexed by corner went to the stack and came back for every quad.
    __m256d a0[3], a1[3], a2[3];
    vertexQuads(*v[0], d.zMax, a0);
    vertexQuads(*v[1], d.zMax, a1);
    vertexQuads(*v[2], d.zMax, a2);
    __m256d gxRgba = _mm256_setzero_pd();
    if (gouraud) {
        gxRgba = makeQuad(p, A_R, a0[0], a1[0], a2[0], fdx1, fdy1, fdx2, fdy2, inv);
    } else {
        _mm256_storeu_pd(p.v0 + A_R, a2[0]);
        _mm256_storeu_pd(p.gx + A_R, gxRgba);
        _mm256_storeu_pd(p.gy + A_R, gxRgba);
    }
    const __m256d gxFzst = makeQuad(p, A_F, a0[1], a1[1], a2[1], fdx1, fdy1, fdx2, fdy2, inv);
    const __m256d gxQuv = makeQuad(p, A_Q, a0[2], a1[2], a2[2], fdx1, fdy1, fdx2, fdy2, inv);
    // Zero over zero differences: the spare's gradients are zeros of either sign.
    p.gx[A_COUNT] = p.gy[A_COUNT] = 0.0;
    return stepsOfQuads(p, gxRgba, gxFzst, gxQuv, dr.needs, dr.steps);
}

// Both edges of a row at once, the long one in lane 0 and the short one in lane 1:
// EdgeWalk's arithmetic in double, where every value is a whole number
// below 2^40 and so exact, and the same quotient correction.
struct EdgePair {
    __m128d num = _mm_setzero_pd(), step = _mm_setzero_pd(), den = _mm_setzero_pd(), inv = _mm_setzero_pd();

    // Lane 0 walks the long edge (top to bottom), lane 1 the short edge from
    // a to b; both from sample row y. One division gives both reciprocals.
    void start(const Point& top, const Point& bottom, const Point& a, const Point& b, int64_t y)
    {
        const int64_t dxl = bottom.x - top.x, dyl = bottom.y - top.y, dxs = b.x - a.x, dys = b.y - a.y;
        num = _mm_setr_pd(static_cast<double>(top.x * dyl + (y - top.y) * dxl),
                          static_cast<double>(a.x * dys + (y - a.y) * dxs));
        step = _mm_setr_pd(static_cast<double>(16 * dxl), static_cast<double>(16 * dxs));
        den = _mm_setr_pd(static_cast<double>(16 * dyl), static_cast<double>(16 * dys));
        inv = _mm_div_pd(_mm_set1_pd(1.0), den);
    }
    // The short edge goes on from a to b.
    void startShort(const Point& a, const Point& b, int64_t y)
    {
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        const __m128d d = _mm_set_sd(static_cast<double>(16 * dy));
        num = _mm_unpacklo_pd(num, _mm_set_sd(static_cast<double>(a.x * dy + (y - a.y) * dx)));
        step = _mm_unpacklo_pd(step, _mm_set_sd(static_cast<double>(16 * dx)));
        den = _mm_unpacklo_pd(den, d);
        inv = _mm_unpacklo_pd(inv, _mm_div_sd(_mm_set_sd(1.0), d));
    }
    // The first pixels at or right of the edges, in the two low lanes,
    // clamped to the scissor's columns [lo, hi): a span clamped at either end
    // stays as empty as before, and one that is not comes out clipped.
    __m128i pixels(__m128d lo, __m128d hi) const
    {
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d f = _mm_mul_pd(num, inv);
        __m128d q = _mm_cvtepi32_pd(_mm_cvttpd_epi32(f));
        q = _mm_add_pd(q, _mm_and_pd(_mm_cmplt_pd(q, f), one));
        q = _mm_sub_pd(q, _mm_and_pd(_mm_cmpge_pd(_mm_mul_pd(_mm_sub_pd(q, one), den), num), one));
        q = _mm_min_pd(_mm_max_pd(q, lo), hi);
        return _mm_cvttpd_epi32(q);
    }
    void next() { num = _mm_add_pd(num, step); }
};

// The AVX2 row walk: two rows at once, lanes {long edge, short edge} of the
// first row then of the second, so that the four pixels go out as the two
// rows' ranges in one store. EdgePair's arithmetic on each lane, so the same
// bits. The short edge's lanes come from the upper edge (top to middle) on
// rows above the middle vertex's and from the lower edge (middle to bottom)
// below: both are walked from the first row, the upper in `upper` and the
// lower in `lower` (their long edge's lanes the same), and each row takes its
// lanes from one. An edge that no row takes may be flat: its lanes then hold
// infinities and NaNs, which go unread.
struct EdgeRows {
    __m256d upper, lower;            // numerators of the two rows
    __m256d upperStep, lowerStep;    // two rows' steps
    __m256d upperDen, lowerDen, upperInv, lowerInv;
    __m256d row, middle;             // the rows' numbers, lane by lane; the middle vertex's first row

    // Edges from sample row 16 * y; dens: the edges' den, inverses their
    // reciprocals (long, upper, lower in lanes 1-3).
    AVX2_FN __attribute__((always_inline)) void start(const Point& top, const Point& mid, const Point& bottom, int64_t y,
                                                      int64_t yMid, __m256d dens, __m256d inverses)
    {
        const int64_t dxl = bottom.x - top.x, dyl = bottom.y - top.y;
        const int64_t dxu = mid.x - top.x, dyu = mid.y - top.y;
        const int64_t dxb = bottom.x - mid.x, dyb = bottom.y - mid.y;
        const int64_t sy = 16 * y;
        const int64_t numL = top.x * dyl + (sy - top.y) * dxl, numU = top.x * dyu + (sy - top.y) * dxu,
                      numB = mid.x * dyb + (sy - mid.y) * dxb;
        const double l = static_cast<double>(numL), u = static_cast<double>(numU), b = static_cast<double>(numB);
        const double sl = static_cast<double>(16 * dxl), su = static_cast<double>(16 * dxu),
                     sb = static_cast<double>(16 * dxb);
        // Every value a whole number far below 2^53: the sums are exact,
        // the numerators of the second row what a step from the first gives.
        upper = _mm256_setr_pd(l, u, l + sl, u + su);
        lower = _mm256_setr_pd(l, b, l + sl, b + sb);
        upperStep = _mm256_setr_pd(2 * sl, 2 * su, 2 * sl, 2 * su);
        lowerStep = _mm256_setr_pd(2 * sl, 2 * sb, 2 * sl, 2 * sb);
        upperDen = _mm256_permute4x64_pd(dens, _MM_SHUFFLE(2, 1, 2, 1));
        lowerDen = _mm256_permute4x64_pd(dens, _MM_SHUFFLE(3, 1, 3, 1));
        upperInv = _mm256_permute4x64_pd(inverses, _MM_SHUFFLE(2, 1, 2, 1));
        lowerInv = _mm256_permute4x64_pd(inverses, _MM_SHUFFLE(3, 1, 3, 1));
        const double first = static_cast<double>(y);
        row = _mm256_setr_pd(first, first, first + 1, first + 1);
        middle = _mm256_set1_pd(static_cast<double>(yMid));
    }

    // EdgePair::pixels() of the two rows: the long edge's then the short
    // edge's pixel of the first row, then of the second.
    AVX2_FN __attribute__((always_inline)) __m128i pixels(__m256d lo, __m256d hi) const
    {
        const __m256d below = _mm256_cmp_pd(row, middle, _CMP_GE_OQ);
        const __m256d num = _mm256_blendv_pd(upper, lower, below), den = _mm256_blendv_pd(upperDen, lowerDen, below),
                      inv = _mm256_blendv_pd(upperInv, lowerInv, below);
        const __m256d one = _mm256_set1_pd(1.0);
        const __m256d f = _mm256_mul_pd(num, inv);
        __m256d q = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(f));
        q = _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(q, f, _CMP_LT_OS), one));
        q = _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(_mm256_mul_pd(_mm256_sub_pd(q, one), den), num, _CMP_GE_OS), one));
        q = _mm256_min_pd(_mm256_max_pd(q, lo), hi);
        return _mm256_cvttpd_epi32(q);
    }

    AVX2_FN __attribute__((always_inline)) void next()
    {
        upper = _mm256_add_pd(upper, upperStep);
        lower = _mm256_add_pd(lower, lowerStep);
        row = _mm256_add_pd(row, _mm256_set1_pd(2.0));
    }
};
#else
// A vertex's attributes as the planes take them, in plane order.
struct Attributes {
    double a[A_COUNT];
};

// Planes of the attributes the state uses, by the reference's arithmetic.
void trianglePlanes(Drawer& dr, const GsVertex* const v[3], int64_t dx1, int64_t dy1, int64_t dx2, int64_t dy2,
                    int64_t area, bool gouraud)
{
    const DrawState& d = *dr.d;
    const unsigned needs = dr.needs;
    Attributes at[3];
    for (int k = 0; k < 3; ++k) {
        double* a = at[k].a;
        const GsVertex& x = *v[k];
        a[A_R] = x.r;
        a[A_G] = x.g;
        a[A_B] = x.b;
        a[A_A] = x.a;
        if (needs & NEED_FOG)
            a[A_F] = x.fog;
        if (needs & NEED_Z)
            a[A_Z] = static_cast<double>(std::min<uint32_t>(x.z, d.zMax));
        if (needs & NEED_STQ) {
            a[A_S] = x.s;
            a[A_T] = x.t;
            a[A_Q] = x.q;
        }
        if (needs & NEED_UV) {
            a[A_U] = x.u;
            a[A_V] = x.v;
        }
    }
    Planes& p = dr.planes;
    p.x0 = static_cast<double>(static_cast<int>(v[0]->x) - d.ofx);
    p.y0 = static_cast<double>(static_cast<int>(v[0]->y) - d.ofy);
    const double inv = 1.0 / static_cast<double>(area);
    const double fdx1 = static_cast<double>(dx1), fdy1 = static_cast<double>(dy1);
    const double fdx2 = static_cast<double>(dx2), fdy2 = static_cast<double>(dy2);
    auto plane = [&](int i) {
        double a0 = at[0].a[i];
        double d1 = at[1].a[i] - a0, d2 = at[2].a[i] - a0;
        p.v0[i] = a0;
        p.gx[i] = (d1 * fdy2 - d2 * fdy1) * inv;
        p.gy[i] = (d2 * fdx1 - d1 * fdx2) * inv;
    };
    if (gouraud) {
        for (int i = A_R; i <= A_A; ++i)
            plane(i);
    } else {
        for (int i = A_R; i <= A_A; ++i) {
            p.v0[i] = at[2].a[i];
            p.gx[i] = 0.0;
            p.gy[i] = 0.0;
        }
    }
    if (needs & NEED_FOG)
        plane(A_F);
    if (needs & NEED_Z)
        plane(A_Z);
    if (needs & NEED_STQ)
        for (int i = A_S; i <= A_Q; ++i)
            plane(i);
    if (needs & NEED_UV)
        for (int i = A_U; i <= A_V; ++i)
            plane(i);
}

#endif

// What both triangle set-ups start from: the corners in window space sorted
// top to bottom, and the rows the triangle covers inside the scissor.
struct TriangleRows {
    const GsVertex* v[3];
    int64_t dx1, dy1, dx2, dy2, area;   // corners 1 and 2 less corner 0; twice the signed area
    Point top, mid, bottom;
    int64_t yFirst, yMid, yEnd;   // rows above yMid sample above the middle corner: the upper edge
    int64_t xMin, xMax;           // the corners' leftmost and rightmost x
    int64_t xFirst, xLast;        // the pixel columns between them inside the scissor's
    bool midOnLeft;
};

// False where the triangle draws nothing: no area, no row inside the
// scissor's, or no pixel column between its corners' inside the scissor's
// (a sliver between two columns, as many of a match's far triangles are),
// so nothing is set up.
__attribute__((always_inline)) inline bool triangleRows(const DrawState& d, const GsVertex* v0, const GsVertex* v1,
                                                        const GsVertex* v2, TriangleRows& t)
{
    const Point p0{static_cast<int>(v0->x) - d.ofx, static_cast<int>(v0->y) - d.ofy};
    const Point p1{static_cast<int>(v1->x) - d.ofx, static_cast<int>(v1->y) - d.ofy};
    const Point p2{static_cast<int>(v2->x) - d.ofx, static_cast<int>(v2->y) - d.ofy};
    t.dx1 = p1.x - p0.x, t.dy1 = p1.y - p0.y, t.dx2 = p2.x - p0.x, t.dy2 = p2.y - p0.y;
    t.area = t.dx1 * t.dy2 - t.dx2 * t.dy1;
    if (t.area == 0)
        return false;

    // An insertion sort keeps vertices of equal y in their order, as the
    // reference's sort does. Each swap turns the triangle over: `flipped`
    // counts them, so that the sorted corners' cross product is the area,
    // negated when flipped.
    Point top = p0, mid = p1, bottom = p2;
    bool flipped = false;
    if (mid.y < top.y) {
        std::swap(top, mid);
        flipped = !flipped;
    }
    if (bottom.y < mid.y) {
        std::swap(mid, bottom);
        flipped = !flipped;
        if (mid.y < top.y) {
            std::swap(top, mid);
            flipped = !flipped;
        }
    }
    t.yFirst = std::max<int64_t>(ceil16(top.y), d.scy0);
    t.yEnd = std::min<int64_t>(ceil16(bottom.y), int64_t{d.scy1} + 1);
    if (t.yFirst >= t.yEnd)
        return false;
    // A pixel is drawn only where its sample point lies in the triangle, and
    // so at or right of the leftmost corner and left of the rightmost (a
    // sample there lies on right edges only).
    const int64_t xMin = std::min({p0.x, p1.x, p2.x}), xMax = std::max({p0.x, p1.x, p2.x});
    t.xFirst = std::max<int64_t>(ceil16(xMin), d.scx0);
    t.xLast = std::min<int64_t>((xMax - 1) >> 4, d.scx1);
    if (t.xFirst > t.xLast)
        return false;
    t.xMin = xMin, t.xMax = xMax;
    t.v[0] = v0, t.v[1] = v1, t.v[2] = v2;
    t.top = top, t.mid = mid, t.bottom = bottom;
    t.midOnLeft = (t.area < 0) != flipped;
    t.yMid = std::min(std::max(ceil16(mid.y), t.yFirst), t.yEnd);
    return true;
}

// The triangle set-up every frame's thousands of small triangles take: planes
// for the attributes in use only, the vertices sorted by three comparisons and
// the edges walked row by row without a division.
__attribute__((always_inline)) inline void triangleWith(Drawer& dr, const GsVertex* v0, const GsVertex* v1,
                                                        const GsVertex* v2, bool gouraud)
{
    const DrawState& d = *dr.d;
    TriangleRows t;
    if (!triangleRows(d, v0, v1, v2, t))
        return;
    const Point &top = t.top, &mid = t.mid, &bottom = t.bottom;
    const int64_t yMid = t.yMid, yEnd = t.yEnd;
    const bool midOnLeft = t.midOnLeft;
    int64_t py = t.yFirst;
    trianglePlanes(dr, t.v, t.dx1, t.dy1, t.dx2, t.dy2, t.area, gouraud);
    dr.setSteps();
#if defined(__SSE2__)
    constexpr int kBatch = Drawer::kMostRows;
    int32_t ranges[kBatch][2];   // a row's pixels: the long edge's, then the short edge's
    // The rows' pixel ranges are worked out a batch at a time before their
    // spans are drawn: the edges' vector state then lives across no span
    // call, where every vector register would be saved and restored a row.
    // The rows lie inside the scissor's (yFirst, yEnd above), and the edges
    // come out clipped to its columns.
    EdgePair edges;
    const bool upperFirst = py < yMid;
    edges.start(top, bottom, upperFirst ? top : mid, upperFirst ? mid : bottom, 16 * py);
    const __m128d lo = _mm_set1_pd(d.scx0), hi = _mm_set1_pd(d.scx1 + 1.0);
    // The lane of the row's left edge: the short one where the middle vertex
    // is on the left.
    const int leftLane = midOnLeft ? 1 : 0;
    int queued = 0;
    int64_t queuedFrom = py;
    // The rows above the middle vertex, then those below. Written without
    // lambdas: the AVX2 walk's span starts inline only into AVX2 code, and a
    // lambda of an AVX2 function is not.
    for (int64_t end = upperFirst ? yMid : yEnd;; end = yEnd) {
        for (; py < end; ++py) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(ranges[queued]), edges.pixels(lo, hi));
            edges.next();
            if (++queued == kBatch) {
                dr.runRows<false>(static_cast<int>(queuedFrom), ranges, queued, leftLane);
                queuedFrom += queued;
                queued = 0;
            }
        }
        if (py >= yEnd)
            break;
        edges.startShort(mid, bottom, 16 * py);
    }
    dr.runRows<false>(static_cast<int>(queuedFrom), ranges, queued, leftLane);
#else
    EdgeWalk longEdge, shortEdge;
    longEdge.start(top, bottom, 16 * py);
    auto rows = [&](int64_t end) {
        for (; py < end; ++py) {
            int64_t xl = longEdge.pixel(), xr = shortEdge.pixel();
            if (midOnLeft)
                std::swap(xl, xr);
            xl = std::max<int64_t>(xl, -1);
            xr = std::min<int64_t>(xr, 4096);
            if (xl < xr)
                dr.run(static_cast<int>(py), static_cast<int>(xl), static_cast<int>(xr));
            longEdge.num += longEdge.step;
            shortEdge.num += shortEdge.step;
        }
    };
    if (py < yMid) {
        shortEdge.start(top, mid, 16 * py);
        rows(yMid);
    }
    if (py < yEnd) {
        shortEdge.start(mid, bottom, 16 * py);
        rows(yEnd);
    }
#endif
}

} // namespace

#if defined(__SSE2__)
namespace {

// Whether any of the first n rows of a walk's ranges holds a pixel (see
// Drawer::runRows()).
inline bool anyPixel(const int32_t (*ranges)[2], int n, int left)
{
    for (int i = 0; i < n; ++i)
        if (ranges[i][left] < ranges[i][left ^ 1])
            return true;
    return false;
}

// Up to BATCH rows' ranges from row py on, two rows a store, stopping at
// the triangle's end row; how many were queued. A function of its own, not
// a lambda: a lambda does not take its caller's target, and the row walk is
// AVX2 code.
template <int BATCH>
AVX2_FN NO_SLP_VECTORIZE __attribute__((always_inline)) inline int queueRowBatch(EdgeRows& rows, __m256d lo, __m256d hi,
                                                                int32_t (*ranges)[2], int64_t& py, int64_t yEnd)
{
    int queued = 0;
    do {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ranges[queued]), rows.pixels(lo, hi));
        rows.next();
        queued += 2;
        py += 2;
    } while (queued < BATCH && py < yEnd);
    return queued;
}

} // namespace

// The triangles whose rows tinyRanges() works out: every row in one vector,
// every column a step, and the corners close enough that the edge functions
// below stay far inside 32 bits (about 2^18 at most).
constexpr int kTinyRows = 8, kTinyColumns = 8;
constexpr int64_t kTinyExtent = 16 * 16;   // of the corners, across and down, 12.4

inline bool isTiny(const TriangleRows& t)
{
    return t.yEnd - t.yFirst <= kTinyRows && t.xLast - t.xFirst < kTinyColumns && t.xMax - t.xMin <= kTinyExtent &&
           t.bottom.y - t.top.y <= kTinyExtent;
}

// F (below) of an edge from a down to b at column 16x of rows 16y - yTop.
AVX2_FN __attribute__((always_inline)) inline void tinyEdge(const Point& a, const Point& b, int64_t yTop, int64_t x16,
                                                            __m256i rowY, __m256i* f, __m256i* step)
{
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    *f = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>((x16 - a.x) * dy)),
                          _mm256_mullo_epi32(_mm256_sub_epi32(rowY, _mm256_set1_epi32(static_cast<int>(a.y - yTop))),
                                             _mm256_set1_epi32(static_cast<int>(dx))));
    *step = _mm256_set1_epi32(static_cast<int>(16 * dy));
}

// How many of the columns k = 0, 1, ... columns - 1 have f + k * step < 0,
// lane by lane, without a loop over them (whose trip count, one to eight,
// no branch predicts). An edge runs down, so step >= 0: F grows along the
// row, and the count is ceil(-f / step) clamped to [0, columns]. f and step
// are whole numbers below 2^24 in size, exact in float, and so is the count:
// step is at most 16 * kTinyExtent = 2^12, so where -f / step is not whole
// it lies at least 2^-12 above or below a whole number, and the division
// rounds a quotient of at most 8 (above that the clamp decides) by at most
// 2^-21, which cannot carry it across one. A flat edge (step 0) is only ever in the lanes of rows
// past the triangle's, which go unread; its quotient's infinity still goes
// to `columns`, and 0 / 0's NaN, like any quotient of f >= 0, to zero.
AVX2_FN __attribute__((always_inline)) inline __m256i tinyColumnsLeftOf(__m256i f, __m256i step, __m256 columns)
{
    const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_setzero_si256(), f)),
                                   _mm256_cvtepi32_ps(step));
    // max takes its second operand where the first is NaN.
    const __m256 count = _mm256_min_ps(_mm256_max_ps(_mm256_ceil_ps(q), _mm256_setzero_ps()), columns);
    return _mm256_cvttps_epi32(count);
}

// The rows' ranges of a tiny triangle, as the edge walk gives them, without
// a division: an edge from a down to b passes right of pixel column x on
// sample row y exactly where
//   F(x, y) = (16x - a.x) * (b.y - a.y) - (16y - a.y) * (b.x - a.x) < 0,
// that is where x lies left of the walk's pixel of the edge, so that the
// columns of the box [xFirst, xLast] where F < 0, counted from xFirst, come
// to the walk's pixel clamped to the box. Every pixel the triangle draws lies
// in the box (its corners' x bound each edge's on the rows it spans), so a
// row with pixels gets the walk's range, clamped to the scissor's columns as
// the walk clamps it, and a row without stays without. Eight rows from
// yFirst in the lanes (those past yEnd go unread), the long edge's pixel in
// ranges[i][0] and the short edge's in ranges[i][1], as the walk has them;
// returns the rows with a pixel as bits.
AVX2_FN NO_SLP_VECTORIZE __attribute__((always_inline)) inline unsigned tinyRanges(const TriangleRows& t, int leftLane,
                                                                                   int32_t (*ranges)[2])
{
    const Point &top = t.top, &mid = t.mid, &bottom = t.bottom;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // 16y - top.y of each lane's row; rows above yMid take the upper edge.
    const __m256i rowY = _mm256_add_epi32(_mm256_slli_epi32(lane, 4), _mm256_set1_epi32(static_cast<int>(16 * t.yFirst - top.y)));
    const __m256i upper = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(t.yMid - t.yFirst)), lane);
    const int64_t x16 = 16 * t.xFirst;
    __m256i fLong, stepLong, fUpper, stepUpper, fLower, stepLower;
    tinyEdge(top, bottom, top.y, x16, rowY, &fLong, &stepLong);
    tinyEdge(top, mid, top.y, x16, rowY, &fUpper, &stepUpper);
    tinyEdge(mid, bottom, top.y, x16, rowY, &fLower, &stepLower);
    __m256i fShort = _mm256_blendv_epi8(fLower, fUpper, upper);
    const __m256i stepShort = _mm256_blendv_epi8(stepLower, stepUpper, upper);
    // Plus the columns of the box where F < 0.
    const __m256 columns = _mm256_set1_ps(static_cast<float>(t.xLast - t.xFirst + 1));
    const __m256i first = _mm256_set1_epi32(static_cast<int>(t.xFirst));
    const __m256i longAt = _mm256_add_epi32(first, tinyColumnsLeftOf(fLong, stepLong, columns));
    const __m256i shortAt = _mm256_add_epi32(first, tinyColumnsLeftOf(fShort, stepShort, columns));
    // Rows 0 1 4 5 and 2 3 6 7 in pairs of {long, short}.
    const __m256i lo = _mm256_unpacklo_epi32(longAt, shortAt), hi = _mm256_unpackhi_epi32(longAt, shortAt);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ranges[0]), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ranges[4]), _mm256_permute2x128_si256(lo, hi, 0x31));
    // Left and right edges' pixels by a blend: which edge is left goes with
    // the triangle's turn, which no branch predicts.
    const __m256i shortLeft = _mm256_set1_epi32(-leftLane);
    const __m256i drawn = _mm256_cmpgt_epi32(_mm256_blendv_epi8(shortAt, longAt, shortLeft),
                                             _mm256_blendv_epi8(longAt, shortAt, shortLeft));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(drawn))) & ((1u << (t.yEnd - t.yFirst)) - 1);
}

bool gTinyTriangles = true;

// The depth buffer's rows as the hidden test reads them: what the state's
// format and address give every row, worked out once for the triangle and
// not again for each row and each group of eight.
struct DepthRows {
    const uint16_t* tables;   // the page's offsets, rows of 64
    uint32_t base, pageRow, pageUnits, unitMask, rowShift, rowMask;
    __m256i valueMask;
    bool halves;

    AVX2_FN __attribute__((always_inline)) explicit DepthRows(const DrawState& d)
    {
        halves = d.zBits == 16;
        tables = halves ? (d.zpsm == GS_PSMZ16 ? &gsPageTables.z16[0][0] : &gsPageTables.z16s[0][0])
                        : &gsPageTables.z32[0][0];
        rowShift = halves ? 6 : 5;
        rowMask = (1u << rowShift) - 1;
        pageUnits = halves ? 4096 : 2048;
        base = d.zbp * (halves ? 128 : 64);
        pageRow = d.fbw * pageUnits;
        unitMask = halves ? GS_HALF_MASK : GS_WORD_MASK;
        valueMask = _mm256_set1_epi32(halves ? 0xFFFF : d.zBits == 24 ? 0xFFFFFF : -1);
    }
};

// Whether every pixel of a tiny triangle fails the depth test against the
// buffer as it stands, whatever its planes give, so that it can end before
// them (a frame's hidden surfaces: the back of a model, what lies behind the
// boards). A pixel's depth is its plane's value at the row's first pixel,
// stepped along the row by a step rounded to 1/65536; the plane's value at a
// pixel inside the triangle lies between the corners' depths, and on a row
// of at most eight pixels across a box of sixteen the rounding of the planes
// and the steps comes to far less than one, so no pixel's depth exceeds the
// highest corner's by one. A triangle whose pixels all fail writes nothing,
// so the spans would have read these same depths. rows: the rows with a
// pixel, as tinyRanges() gives them.
AVX2_FN NO_SLP_VECTORIZE __attribute__((always_inline)) inline bool tinyHiddenByDepth(const DrawState& d,
                                                                                   const TriangleRows& t,
                                                                                   const int32_t (*ranges)[2],
                                                                                   unsigned rows, int leftLane)
{
    const uint64_t highest = std::min<uint64_t>(std::max({t.v[0]->z, t.v[1]->z, t.v[2]->z}), d.zMax) + 1;
    // The least depth in the buffer that fails against `highest`.
    const uint64_t failing = d.ztst == GS_ZTST_GEQUAL ? highest + 1 : highest;
    if (failing > d.zMax)
        return false;
    const __m256i least = _mm256_set1_epi32(static_cast<int>(failing));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const DepthRows z(d);
    const GsWord* const words = gsMemoryWords();
    const uint32_t halfBit = z.halves ? 1u : 0u;
    for (; rows != 0; rows &= rows - 1) {
        const int i = std::countr_zero(rows);
        const int x0 = ranges[i][leftLane], x1 = ranges[i][leftLane ^ 1];
        const uint32_t uy = static_cast<uint32_t>(t.yFirst + i);
        const uint16_t* const offsets = z.tables + ((uy & z.rowMask) << 6);
        const uint32_t rowBase = z.base + (uy >> z.rowShift) * z.pageRow;
        for (int x = x0 & ~7; x < x1; x += 8) {
            const uint32_t ux = static_cast<uint32_t>(x);
            // Eight pixels aligned to 8 lie in the same half of their words.
            const uint32_t unit = (rowBase + (ux >> 6) * z.pageUnits + offsets[ux & 63]) & z.unitMask;
            const __m256i raw = loadOctet32(words + (unit >> halfBit));
            const __m256i old = _mm256_and_si256(_mm256_srl_epi32(raw, halfShift((unit & halfBit) != 0)), z.valueMask);
            const __m256i covered = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(x0 - x), lane),
                                                        _mm256_cmpgt_epi32(_mm256_set1_epi32(x1 - x), lane));
            const __m256i fails = _mm256_cmpeq_epi32(_mm256_max_epu32(old, least), old);
            if (!_mm256_testc_si256(fails, covered))
                return false;
        }
    }
    return true;
}

// The rows of a tiny triangle worked out from its edge functions, every row
// in one go: no batch follows. Out of line, as the walk below is: each keeps
// a frame and registers of its own, where one function for both kept the
// walk's state across the tiny triangles' set-up, with a spill for nearly
// every value. Without the straight-line vectoriser, as triangleAvx2().
AVX2_FN NO_SLP_VECTORIZE __attribute__((noinline)) void tinyTriangleAvx2(Drawer& dr, const TriangleRows& t,
                                                                        bool gouraud)
{
    const DrawState& d = *dr.d;
    const int leftLane = t.midOnLeft ? 1 : 0;
    static_assert(kTinyRows <= Drawer::kMostRows && kTinyRows <= kTinyMostRows,
                  "a tiny triangle's rows are more than a batch");
    alignas(32) int32_t ranges[kTinyRows][2];
    ++gStats.tinyTriangles;
    const unsigned drawnRows = tinyRanges(t, leftLane, ranges);
    if (drawnRows == 0)
        return;
    if (d.zRead && tinyHiddenByDepth(d, t, ranges, drawnRows, leftLane)) {
        ++gStats.hiddenTriangles;
        return;
    }
    const int count = static_cast<int>(t.yEnd - t.yFirst);
    dr.prefetchRows(static_cast<int>(t.yFirst), ranges, count, leftLane);
    dr.setLanes(trianglePlanesAvx2(dr, t.v, t.dx1, t.dy1, t.dx2, t.dy2, 1.0 / static_cast<double>(t.area), gouraud));
    if (dr.tinySpans) {
        // Rows 0, 2, 4 and 6 share the first row's parity; SCANMSK hides
        // those of one parity.
        const unsigned first = static_cast<unsigned>(t.yFirst) & 1u, hidden = dr.hiddenRows;
        const unsigned hiddenMask = 0x55u * ((hidden >> first) & 1u) | 0xAAu * ((hidden >> (first ^ 1u)) & 1u);
        const TinyRows tr{ranges, static_cast<int>(t.yFirst), count, leftLane, drawnRows & ~hiddenMask};
        ++gStats.tinyRowsTogether;
        dr.tinySpans(d, dr.planes, dr.steps, dr.lanes, tr);
        return;
    }
    dr.runRows<true>(static_cast<int>(t.yFirst), ranges, count, leftLane);
}

// Every other triangle's rows walked a batch at a time. Without the
// straight-line vectoriser: it packs the corners' x and y into vectors only
// to take them out again for the integer arithmetic, some ten instructions a
// triangle more than the scalar code. The planes are made four attributes at
// a time, and the rows walked two at a time.
AVX2_FN NO_SLP_VECTORIZE __attribute__((noinline)) void walkedTriangleAvx2(Drawer& dr, const TriangleRows& t,
                                                                          bool gouraud)
{
    const DrawState& d = *dr.d;
    const int leftLane = t.midOnLeft ? 1 : 0;
    constexpr int kBatch = Drawer::kMostRows;
    alignas(32) int32_t ranges[kBatch][2];
    int64_t py = t.yFirst;
    const Point &top = t.top, &mid = t.mid, &bottom = t.bottom;
    // One division for the planes and the three edges.
    const __m256d dens = _mm256_setr_pd(static_cast<double>(t.area), static_cast<double>(16 * (bottom.y - top.y)),
                                        static_cast<double>(16 * (mid.y - top.y)),
                                        static_cast<double>(16 * (bottom.y - mid.y)));
    const __m256d inverses = _mm256_div_pd(_mm256_set1_pd(1.0), dens);

    // The rows' ranges a batch at a time, as the SSE2 walk queues them;
    // two rows a store, so the last store may go one row past the
    // triangle's, which is not drawn.
    EdgeRows rows;
    rows.start(top, mid, bottom, t.yFirst, t.yMid, dens, inverses);
    const __m256d lo = _mm256_set1_pd(d.scx0), hi = _mm256_set1_pd(d.scx1 + 1.0);
    int queued = queueRowBatch<kBatch>(rows, lo, hi, ranges, py, t.yEnd);
    // The first batch comes before the planes: a triangle that covers
    // no pixel's sample point though it reaches a sample row and column
    // (about one in four of a match's that come this far, the crowd's
    // and the far players' slivers) ends here without them.
    if (py >= t.yEnd && !anyPixel(ranges, static_cast<int>(t.yEnd - t.yFirst), leftLane))
        return;
    dr.prefetchRows(static_cast<int>(t.yFirst), ranges, static_cast<int>(std::min<int64_t>(queued, t.yEnd - t.yFirst)),
                    leftLane);
    dr.setLanes(trianglePlanesAvx2(dr, t.v, t.dx1, t.dy1, t.dx2, t.dy2, _mm256_cvtsd_f64(inverses), gouraud));

    int64_t queuedFrom = t.yFirst;
    while (py < t.yEnd) {
        // A whole batch with rows after it.
        dr.runRows<true>(static_cast<int>(queuedFrom), ranges, queued, leftLane);
        queuedFrom += queued;
        queued = queueRowBatch<kBatch>(rows, lo, hi, ranges, py, t.yEnd);
        dr.prefetchRows(static_cast<int>(queuedFrom), ranges, static_cast<int>(std::min<int64_t>(queued, t.yEnd - queuedFrom)),
                        leftLane);
    }
    dr.runRows<true>(static_cast<int>(queuedFrom), ranges, static_cast<int>(t.yEnd - queuedFrom), leftLane);
}

// The rows a triangle covers, and the set-up of its kind. In line in both
// callers below, so that a triangle kicked alone is set up without the strip
// loop's state kept around it.
AVX2_FN NO_SLP_VECTORIZE __attribute__((always_inline)) inline void triangleAvx2(Drawer& dr, const GsVertex* v0,
                                                                               const GsVertex* v1, const GsVertex* v2,
                                                                               bool gouraud)
{
    TriangleRows t;
    if (!triangleRows(*dr.d, v0, v1, v2, t))
        return;
    if (gTinyTriangles && isTiny(t))
        tinyTriangleAvx2(dr, t, gouraud);
    else
        walkedTriangleAvx2(dr, t, gouraud);
}

AVX2_FN NO_SLP_VECTORIZE void drawTriangleAvx2(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2,
                                               bool gouraud)
{
    triangleAvx2(dr, v0, v1, v2, gouraud);
}

AVX2_FN NO_SLP_VECTORIZE void drawStripAvx2(Drawer& dr, const GsVertex* v, uint64_t drawn, bool gouraud)
{
    for (; drawn != 0; drawn &= drawn - 1) {
        const int i = std::countr_zero(drawn);
        triangleAvx2(dr, v + i, v + i + 1, v + i + 2, gouraud);
    }
}
#endif

// Out of line as the AVX2 one is: the caller then sets up no frame for it.
__attribute__((noinline)) void drawTriangleSse(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2,
                                               bool gouraud)
{
    triangleWith(dr, v0, v1, v2, gouraud);
}

} // namespace gsraster
