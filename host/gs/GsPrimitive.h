// What the set-up of every primitive shares: its vertices in window space,
// and the Drawer that hands its rows to the span loops of the state.
// Private to the rasteriser.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/gs/GsRasterState.h"
#include "host/gs/GsSpanFast.h"
#include "host/gs/GsSpanGeneral.h"
#include "host/gs/GsSpanSetup.h"

namespace gsraster {

inline int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

#if defined(__SSE2__)
// The fast loops' span start as the row walk makes it: in line where the
// walk is AVX2 code (an AVX2 function inlined into it), else the start
// either instruction set takes. NEEDS: the attributes, where known when
// compiled (zero: `needs` says).
template <bool AVX2>
struct FastStart {
    template <unsigned NEEDS>
    __attribute__((always_inline)) static LaneStart at(const Planes& p, int px, int py, unsigned needs)
    {
        return startLanes(p, px, py, NEEDS ? NEEDS : needs);
    }
};

template <>
struct FastStart<true> {
    // With the triangle walk's options, so that it inlines there.
    template <unsigned NEEDS>
    AVX2_FN NO_SLP_VECTORIZE static LaneStart at(const Planes& p, int px, int py,
                                                                                     unsigned needs)
    {
        return spanStartAvx2(p, px, py, NEEDS ? NEEDS : needs);
    }
};
#endif

struct Drawer {
    const DrawState* d;
    SpanFunction span;
    unsigned needs;
    bool reference;   // evaluate as the reference set-up does
    unsigned hiddenRows;   // rows SCANMSK hides: bit 0 for the even ones, bit 1 for the odd
    Planes planes;
    SpanSteps steps;
#if defined(__SSE2__)
    FastSpanFunction fastSpan;    // null where the state takes the general loop
    FastSpanFunction shortSpan;   // null where spans of one group take `fastSpan` too
    TinySpansFunction tinySpans;  // a tiny triangle's rows at once; null where the state has none
    SpanLanes lanes;
#endif

    // Steps of the attributes in use; the reference rounds them with the
    // library, the quick set-up without (the same values).
    void setSteps()
    {
        steps = reference ? stepsWith<libraryRound>(planes, NEED_ALL) : gQuickSteps(planes, needs);
        setLanes();
    }

    // The fast loops' constants from the steps (where the set-up wrote the
    // steps itself).
    void setLanes()
    {
#if defined(__SSE2__)
        if (fastSpan)
            lanes = spanLanes(steps);
#endif
    }
#if defined(__SSE2__)
    // setLanes() from the colour steps still in a register, R G B A.
    void setLanes(__m128i rgbaSteps)
    {
        if (fastSpan)
            lanes = spanLanes(rgbaSteps);
    }
#endif

    // x1 exclusive; clipped to the scissor here.
    void run(int y, int x0, int x1)
    {
        if (y < d->scy0 || y > d->scy1)
            return;
        runInRows(y, x0, x1);
    }

    static bool rowHidden(unsigned hidden, int y) { return ((hidden >> (y & 1)) & 1) != 0; }

    // run() on a row already known to lie inside the scissor's rows.
    void runInRows(int y, int x0, int x1)
    {
        const int32_t range[1][2] = {{std::max(x0, d->scx0), std::min(x1, d->scx1 + 1)}};
        runRows<false>(y, range, 1, 0);
    }

    // The most rows runRows() takes at once.
    static constexpr int kMostRows = 16;

    // The spans of `count` (at most kMostRows) rows from y inside the
    // scissor's rows, each already clipped to its columns: row i from
    // ranges[i][left] to ranges[i][left ^ 1] (exclusive; none where that is
    // not above). What every span looks up is held across the batch. AVX2: called from AVX2
    // code, which then starts the fast loops' spans in line.
    template <bool AVX2>
    __attribute__((always_inline)) void runRows(int y, const int32_t (*ranges)[2], int count, int left)
    {
#if defined(__SSE2__)
        if (fastSpan) {
            // The AVX2 walk starts spans with code made for the state's
            // attributes, which tests none of them a span. A fast state has
            // colour, no fog, and depth, S/T/Q or U/V as it uses them:
            // `needs` are the loops' attributes.
            if constexpr (AVX2) {
                switch (needs) {
                case NEED_COLOUR: return runFastRows<AVX2, NEED_COLOUR>(y, ranges, count, left);
                case NEED_COLOUR | NEED_Z: return runFastRows<AVX2, NEED_COLOUR | NEED_Z>(y, ranges, count, left);
                case NEED_COLOUR | NEED_STQ: return runFastRows<AVX2, NEED_COLOUR | NEED_STQ>(y, ranges, count, left);
                case NEED_COLOUR | NEED_Z | NEED_STQ:
                    return runFastRows<AVX2, NEED_COLOUR | NEED_Z | NEED_STQ>(y, ranges, count, left);
                case NEED_COLOUR | NEED_UV: return runFastRows<AVX2, NEED_COLOUR | NEED_UV>(y, ranges, count, left);
                case NEED_COLOUR | NEED_Z | NEED_UV:
                    return runFastRows<AVX2, NEED_COLOUR | NEED_Z | NEED_UV>(y, ranges, count, left);
                default: break;
                }
            }
            return runFastRows<AVX2, 0>(y, ranges, count, left);
        }
#endif
        const unsigned hidden = hiddenRows;
        for (int i = 0; i < count; ++i, ++y) {
            const int x0 = ranges[i][left], x1 = ranges[i][left ^ 1];
            if (x0 < x1 && !rowHidden(hidden, y))
                runGeneral(y, x0, x1);
        }
    }

#if defined(__SSE2__)
    // runRows() of a state with fast loops; NEEDS as FastStart takes it.
    template <bool AVX2, unsigned NEEDS>
    __attribute__((always_inline)) void runFastRows(int y, const int32_t (*ranges)[2], int count, int left)
    {
        // Spans within one group of four take the short loop where the
        // state has one (a narrowest span is one group: never without).
        const unsigned hidden = hiddenRows;
        const FastSpanFunction wide = fastSpan, narrow = shortSpan ? shortSpan : fastSpan;
        const int narrowMost = shortSpan ? 4 : 0;
        const DrawState& state = *d;
        // The AVX2 triangle walk asks before its planes are made.
        if constexpr (!AVX2)
            prefetchRows(y, ranges, count, left);
        // Every span's start before the first is drawn: the starts then
        // share the planes in registers and overlap one another, where one
        // made between two spans would wait for the last span's return.
        // A row without pixels is started too and then dropped: which rows
        // those are no branch predicts.
        FastSpan spans[kMostRows];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const int x0 = ranges[i][left], x1 = ranges[i][left ^ 1];
            FastSpan& s = spans[n];
            s.v = FastStart<AVX2>::template at<NEEDS>(planes, x0, y + i, needs);
            s.y = y + i;
            s.x0 = x0;
            s.x1 = x1;
            n += x0 < x1 && !rowHidden(hidden, y + i);
        }
        for (int i = 0; i < n; ++i) {
            const FastSpan& s = spans[i];
            if (s.x1 - (s.x0 & ~3) <= narrowMost) {
                ++gStats.shortSpans;
                narrow(state, s, planes, steps, lanes);
            } else {
                wide(state, s, planes, steps, lanes);
            }
        }
    }

    // Asks for the frame and depth lines of `count` rows from y (ranges as
    // runRows() takes them) ahead of their spans, so that their misses
    // overlap one another and whatever is done before the spans are drawn.
    __attribute__((always_inline)) void prefetchRows(int y, const int32_t (*ranges)[2], int count, int left) const
    {
        // The first row and every even one after it; an empty row asks for
        // lines it will not use, which costs less than the branch.
        for (int i = 0; i < count; i = i == 0 ? 1 + ((y + 1) & 1) : i + 2) {
            const int x0 = ranges[i][left], x1 = ranges[i][left ^ 1];
            prefetchSpanEnds(*d, static_cast<uint32_t>(y + i), static_cast<uint32_t>(x0), static_cast<uint32_t>(x1 - 1));
        }
    }
#endif

    // Out of line: its span start's frame would otherwise be set up for
    // every span of the fast loops too.
    __attribute__((noinline)) void runGeneral(int y, int x0, int x1)
    {
        span(*d, y, x0, x1, reference ? evaluate(planes, x0, y, needs) : gEvaluate(planes, x0, y, needs), steps);
    }
};

inline Vtx convert(const DrawState& d, const GsVertex& v)
{
    Vtx o;
    o.x = static_cast<int>(v.x) - d.ofx;
    o.y = static_cast<int>(v.y) - d.ofy;
    o.a[A_R] = v.r;
    o.a[A_G] = v.g;
    o.a[A_B] = v.b;
    o.a[A_A] = v.a;
    o.a[A_F] = v.fog;
    o.a[A_Z] = static_cast<double>(std::min<uint32_t>(v.z, d.zMax));
    o.a[A_S] = v.s;
    o.a[A_T] = v.t;
    o.a[A_Q] = v.q;
    o.a[A_U] = v.u;
    o.a[A_V] = v.v;
    return o;
}

inline void flatPlanes(Planes& p, const Vtx& ref, const Vtx& values)
{
    p.x0 = ref.x;
    p.y0 = ref.y;
    for (int i = 0; i < A_COUNT; ++i) {
        p.v0[i] = values.a[i];
        p.gx[i] = 0.0;
        p.gy[i] = 0.0;
    }
}

// Colour (and fog) of the last vertex for flat shading.
inline void flatColour(Planes& p, const Vtx& last)
{
    for (int i : {A_R, A_G, A_B, A_A}) {
        p.v0[i] = last.a[i];
        p.gx[i] = 0.0;
        p.gy[i] = 0.0;
    }
}

// The set-up as first written: every attribute's plane, a general sort and
// two divisions per row. The quick set-up must draw exactly what this
// draws; tests switch between them.
void drawTriangleReference(Drawer& dr, const Vtx& v0, const Vtx& v1, const Vtx& v2, bool gouraud);

// The quick set-up, with the AVX2 or the SSE2 code. drawStripAvx2() sets up
// the triangles of a strip whose bits are set in `drawn`, bit i for the one
// of vertices v[i], v[i + 1] and v[i + 2].
#if defined(__SSE2__)
void drawTriangleAvx2(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2, bool gouraud);
void drawStripAvx2(Drawer& dr, const GsVertex* v, uint64_t drawn, bool gouraud);
#endif
void drawTriangleSse(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2, bool gouraud);

} // namespace gsraster
