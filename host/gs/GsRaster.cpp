// The drawing kick: the decoded states kept for the register files they came
// from, points, lines and sprites, the choice of triangle set-up, and the
// rasteriser's switches.
#include "host/gs/GsRaster.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/gs/GsBands.h"
#include "host/gs/GsFill.h"
#include "host/gs/GsPrimitive.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gsraster {
namespace {

bool gGenericOnly = false;
bool gReferenceSetup = false;
bool gTinyRowsTogether = true;

bool isFast(const DrawState& d)
{
#if defined(__SSE2__)
    return !gGenericOnly && fastEligible(d);
#else
    (void)d;
    return false;
#endif
}

void drawPoint(Drawer& dr, const Vtx& v)
{
    flatPlanes(dr.planes, v, v);
    dr.setSteps();
    int px = static_cast<int>(floorDiv(v.x + 8, 16)), py = static_cast<int>(floorDiv(v.y + 8, 16));
    dr.run(py, px, px + 1);
}

void drawLine(Drawer& dr, const Vtx& a, const Vtx& b, bool gouraud)
{
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0)
        return;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    Planes& p = dr.planes;
    p.x0 = a.x;
    p.y0 = a.y;
    double len = static_cast<double>(xMajor ? dx : dy);
    for (int i = 0; i < A_COUNT; ++i) {
        p.v0[i] = a.a[i];
        double g = (b.a[i] - a.a[i]) / len;
        p.gx[i] = xMajor ? g : 0.0;
        p.gy[i] = xMajor ? 0.0 : g;
    }
    if (!gouraud)
        flatColour(p, b);
    dr.setSteps();

    // Major coordinate from the start vertex towards the end one, the end
    // itself left out.
    int64_t m0 = xMajor ? a.x : a.y, m1 = xMajor ? b.x : b.y;
    int64_t n0 = xMajor ? a.y : a.x;
    int64_t dm = m1 - m0, dn = xMajor ? dy : dx;
    int64_t first, last;
    if (dm > 0) {
        first = ceilDiv(m0, 16);
        last = ceilDiv(m1, 16) - 1;
    } else {
        first = floorDiv(m1, 16) + 1;
        last = floorDiv(m0, 16);
    }
    for (int64_t m = first; m <= last; ++m) {
        // Minor coordinate at the sample, rounded to nearest.
        int64_t num = n0 * dm + (16 * m - m0) * dn;   // minor * dm
        int64_t den = dm;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        int64_t n = floorDiv(num + 8 * den, 16 * den);
        int px = static_cast<int>(xMajor ? m : n), py = static_cast<int>(xMajor ? n : m);
        dr.run(py, px, px + 1);
    }
}

inline void drawTriangle(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2, bool gouraud)
{
#if defined(__SSE2__)
    if (gPlanesAvx2) {
        drawTriangleAvx2(dr, v0, v1, v2, gouraud);
        return;
    }
#endif
    drawTriangleSse(dr, v0, v1, v2, gouraud);
}

// The triangles of a strip whose bits are set in `drawn` (see
// gsDrawTriangleStrip), with the set-up chosen.
void drawStrip(Drawer& dr, const GsVertex* v, uint64_t drawn, bool gouraud)
{
#if defined(__SSE2__)
    if (gPlanesAvx2 && !gReferenceSetup) {
        drawStripAvx2(dr, v, drawn, gouraud);
        return;
    }
#endif
    for (; drawn != 0; drawn &= drawn - 1) {
        const int i = std::countr_zero(drawn);
        if (gReferenceSetup)
            drawTriangleReference(dr, convert(*dr.d, v[i]), convert(*dr.d, v[i + 1]), convert(*dr.d, v[i + 2]), gouraud);
        else
            drawTriangle(dr, &v[i], &v[i + 1], &v[i + 2], gouraud);
    }
}

void drawSprite(Drawer& dr, const Vtx& a, const Vtx& b)
{
    if (a.x == b.x || a.y == b.y)
        return;
    Planes& p = dr.planes;
    flatPlanes(p, a, b);
    // Texture coordinates run from one corner to the other; Q is the last
    // vertex's, like colour, Z and fog.
    double w = static_cast<double>(b.x - a.x), h = static_cast<double>(b.y - a.y);
    for (int i : {A_S, A_U}) {
        p.v0[i] = a.a[i];
        p.gx[i] = (b.a[i] - a.a[i]) / w;
    }
    for (int i : {A_T, A_V}) {
        p.v0[i] = a.a[i];
        p.gy[i] = (b.a[i] - a.a[i]) / h;
    }
    dr.setSteps();

    int64_t x0 = ceilDiv(std::min(a.x, b.x), 16), x1 = ceilDiv(std::max(a.x, b.x), 16);
    int64_t y0 = ceilDiv(std::min(a.y, b.y), 16), y1 = ceilDiv(std::max(a.y, b.y), 16);
    y0 = std::max<int64_t>(y0, dr.d->scy0);
    y1 = std::min<int64_t>(y1, int64_t{dr.d->scy1} + 1);
    x0 = std::max<int64_t>(x0, -1);
    x1 = std::min<int64_t>(x1, 4096);
    for (int64_t y = y0; y < y1; ++y)
        dr.run(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
}

// The decoded state is kept while the registers it comes from stay the same,
// so the thousands of small triangles of a model share one decode.
// The first kStatePairs pairs are neighbours in the register file, so the
// compare takes them two at a time.
constexpr int kStateRegisters[] = {
    GS_TEX0_1, GS_TEX0_2, GS_CLAMP_1, GS_CLAMP_2, GS_TEX1_1, GS_TEX1_2, GS_XYOFFSET_1, GS_XYOFFSET_2,
    GS_SCISSOR_1, GS_SCISSOR_2, GS_ALPHA_1, GS_ALPHA_2, GS_DIMX, GS_DTHE, GS_COLCLAMP, GS_TEST_1, GS_TEST_2,
    GS_PABE, GS_FBA_1, GS_FBA_2, GS_FRAME_1, GS_FRAME_2, GS_ZBUF_1, GS_ZBUF_2, GS_SCANMSK, GS_TEXA, GS_FOGCOL,
};
constexpr int kStateCount = sizeof(kStateRegisters) / sizeof(kStateRegisters[0]);
constexpr int kStatePairs = 12;

constexpr bool statePairsAreNeighbours()
{
    for (int j = 0; j < kStatePairs; ++j)
        if (kStateRegisters[2 * j + 1] != kStateRegisters[2 * j] + 1)
            return false;
    return true;
}
static_assert(statePairsAreNeighbours(), "a pair of state registers apart in the file");

// Non-zero where any of the state registers differs from its cached value.
// One pass without a branch per register: nearly every primitive finds the
// state unchanged, even after a write (the same value again).
inline uint64_t stateDiffers(const uint64_t* cached, const GsRegs& regs)
{
    uint64_t diff = 0;
    int i = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
#pragma GCC unroll 16
    for (; i < 2 * kStatePairs; i += 2)
        acc = _mm_or_si128(acc, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cached + i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(&regs.r[kStateRegisters[i]]))));
    diff = static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(acc, _mm_setzero_si128())) ^ 0xFFFF);
#endif
#pragma GCC unroll 32
    for (; i < kStateCount; ++i)
        diff |= cached[i] ^ regs.r[kStateRegisters[i]];
    return diff;
}

// The register file the writer keeps, and how many state writes it has had.
// Drawing threads read the pointer (to find that their copies are not it)
// while the writer may set it; the count is only read where the pointer
// matched, on the writer's thread. The pointer, read for every primitive
// drawn, has a line of its own, away from the writer's counts.
alignas(64) std::atomic<const GsRegs*> gLiveRegs{nullptr};
alignas(64) uint64_t gLiveGeneration = 1;

// A decoded state with what the loops take from it, and the registers, PRIM
// attributes and CLUT version it was decoded from.
struct KeptState {
    bool valid = false;
    bool fast = false;
    uint64_t prim = 0;
    uint32_t clutVersion = 0;
    uint64_t lastUse = 0;   // when it last became the current state
    uint64_t regs[kStateCount] = {};
    DrawState state{};
    SpanFunction span = nullptr;
#if defined(__SSE2__)
    FastSpanFunction fastSpan = nullptr;
    FastSpanFunction shortSpan = nullptr;
    TinySpansFunction tinySpans = nullptr;
    FastColour colour{};
    GsTexelSampler sampler{};
#endif
    unsigned needs = 0;          // attributes the pixels use
    unsigned hiddenRows = 0;     // Drawer::hiddenRows of the state
    bool drawsNothing = false;   // every pixel fails a test that keeps nothing
    Palette palette;             // the state's texture's, when indexed
    // The bytes its frame and depth buffers may be drawn into within the
    // scissor (begin and end of each; the depth's empty when not written).
    uint64_t writes[4] = {};
};

constinit const KeptState kNoState{};

// The states decoded last. A frame goes back and forth between a handful
// (a player's skin, kit and shadow; the crowd; the ice) far more often than
// it meets a new one, so going back to one is a compare and a copy of what
// the loops read, not a decode. A match frame goes round some ten states
// between decodes of new ones: eight kept re-decoded some 480 of them a
// frame, sixteen none.
struct StateCache {
    static constexpr int kKept = 16;
    KeptState kept[kKept];
    // The state drawn with now, at first a constant that matches nothing:
    // a pointer into the cache itself would make each thread's cache need
    // initialising code, checked on every use.
    const KeptState* current = &kNoState;
    // The live file's write count when the current state's registers were
    // last found equal to it; 0 when they came from another file (or never
    // matched).
    uint64_t generation = 0;
    uint64_t uses = 0;

    void invalidate()
    {
        for (KeptState& k : kept) {
            k.valid = false;
            k.palette.key = 0;
        }
    }
};
constinit thread_local StateCache gCache;


} // namespace

void findPalette(Palette& out, uint64_t key)
{
    for (const KeptState& k : gCache.kept)
        if (k.palette.key == key && &k.palette != &out) {
            out = k.palette;
            return;
        }
}

namespace {


// The buffers this thread last stamped as drawn (see gsMemoryWritten): a
// state that draws into others stamps them as it becomes current, so that
// copies made of them before are made again.
constinit thread_local uint64_t tStamped[4] = {};
// Set as the thread takes up drawing: the state its next primitive draws
// with stamps its buffers (stateFor), whether it becomes current or already
// is. Not at the take-up itself, where the thread may still wait at a fence
// while others fetch from copies of those buffers as they were before it.
constinit thread_local bool tStampDue = false;

void stampWrites(const KeptState& k)
{
    gsMemoryWritten(k.writes[0], k.writes[1]);
    gsMemoryWritten(k.writes[2], k.writes[3]);
    std::copy(std::begin(k.writes), std::end(k.writes), tStamped);
    tStampDue = false;
}

// The loops' copies of what a fast state gives them.
void makeCurrent(KeptState& k)
{
    gCache.current = &k;
    k.lastUse = ++gCache.uses;
    ++gsMemoryEpoch;
    if (!std::equal(std::begin(k.writes), std::end(k.writes), tStamped))
        stampWrites(k);
#if defined(__SSE2__)
    if (k.fast) {
        gFastColour = k.colour;
        if (k.state.tme)
            gTexelSampler = k.sampler;
    }
#endif
}

// The state decoded afresh into k.
void decodeInto(KeptState& k, const GsRegs& regs, uint64_t prim, uint32_t clutVersion)
{
    k.valid = true;
    k.prim = prim;
    k.clutVersion = clutVersion;
    for (int i = 0; i < kStateCount; ++i)
        k.regs[i] = regs.r[kStateRegisters[i]];
    decodeState(regs, prim, k.state, k.palette);
    k.span = pickSpan(k.state);
    k.fast = isFast(k.state);
    const DrawState& d = k.state;
    k.needs = NEED_COLOUR | (d.fge ? NEED_FOG : 0) | (d.zRead || d.zWrite ? NEED_Z : 0) |
              (d.tme ? (d.fst ? NEED_UV : NEED_STQ) : 0);
    k.hiddenRows = d.scanmsk == 2 ? 2u : d.scanmsk == 3 ? 1u : 0u;
    k.drawsNothing = d.zNever || (d.ate && d.atst == GS_ATST_NEVER && d.afail == GS_AFAIL_KEEP);
    const uint32_t scw = static_cast<uint32_t>(d.scx1 + 1), sch = static_cast<uint32_t>(d.scy1 + 1);
    gsRectangleBytes(d.fpsm, d.fbp, d.fbw, 0, 0, scw, sch, &k.writes[0], &k.writes[1]);
    k.writes[2] = k.writes[3] = 0;
    if (d.zWrite)
        gsRectangleBytes(d.zpsm, d.zbp, d.fbw, 0, 0, scw, sch, &k.writes[2], &k.writes[3]);
#if defined(__SSE2__)
    // The sampler before the loops: whether the texture may have a copy
    // picks the loop that reads it.
    if (k.fast) {
        k.colour = fastColour(d, d.tme);
        if (d.tme) {
            k.sampler = texelSampler(d);
            GsTexelSampler& t = k.sampler;
            t.paletteKey = t.palette ? k.palette.key : 0;
            // A texture this state draws into is not copied while it does.
            const uint64_t begin = uint64_t{t.firstPage} * GS_PAGE_BYTES, end = (uint64_t{t.lastPage} + 1) * GS_PAGE_BYTES;
            for (int i = 0; i < 4; i += 2)
                if (begin < k.writes[i + 1] && k.writes[i] < end)
                    t.copyable = false;
        }
    }
    k.fastSpan = k.fast ? pickFast(d, d.tme ? &k.sampler : nullptr) : nullptr;
    k.shortSpan = k.fast ? pickShort(d) : nullptr;
    k.tinySpans = k.shortSpan ? pickAvx2Tiny(d) : nullptr;
#endif
}

// A kept state for changed registers, decoded afresh where none matches
// (into the one unused longest); out of line, as few primitives come here.
__attribute__((noinline)) void switchState(const GsRegs& regs, uint64_t prim, uint32_t clutVersion)
{
    KeptState* oldest = &gCache.kept[0];
    for (KeptState& k : gCache.kept) {
        if (k.valid && k.prim == prim && k.clutVersion == clutVersion && &k != gCache.current &&
            stateDiffers(k.regs, regs) == 0) {
            makeCurrent(k);
            return;
        }
        if (!k.valid || (oldest->valid && k.lastUse < oldest->lastUse))
            oldest = &k;
    }
    decodeInto(*oldest, regs, prim, clutVersion);
    makeCurrent(*oldest);
}

const KeptState& stateFor(const GsRegs& regs, uint64_t prim)
{
    prim &= 0x378;   // IIP, TME, FGE, ABE, FST, CTXT: AA1 and FIX change nothing drawn
    const uint32_t clutVersion = drawClutVersion();
    const KeptState& k = *gCache.current;
    uint64_t diff = (k.prim ^ prim) | (k.clutVersion ^ clutVersion) | !k.valid;
    const bool live = &regs == gLiveRegs.load(std::memory_order_relaxed);
    // Nothing written to the live file since its registers last matched.
    if (diff != 0 || !live || gCache.generation != gLiveGeneration) {
        diff |= stateDiffers(k.regs, regs);
        gCache.generation = live ? gLiveGeneration : 0;
        if (diff != 0)
            switchState(regs, prim, clutVersion);
    }
    // The first primitive since a take-up, whatever state it draws with.
    if (tStampDue) [[unlikely]]
        stampWrites(*gCache.current);
    return *gCache.current;
}

} // namespace
} // namespace gsraster

using namespace gsraster;

namespace gsraster {
namespace {

// A Drawer for the kept state's loops.
void startDrawer(Drawer& dr, const KeptState& k)
{
    dr.planes.v0[A_COUNT] = dr.planes.gx[A_COUNT] = dr.planes.gy[A_COUNT] = 0.0;
    dr.d = &k.state;
    dr.span = k.span;
    dr.reference = gReferenceSetup;
    dr.needs = k.needs;
    dr.hiddenRows = k.hiddenRows;
#if defined(__SSE2__)
    dr.fastSpan = k.fastSpan;
    dr.shortSpan = gReferenceSetup ? nullptr : k.shortSpan;
    dr.tinySpans = gReferenceSetup || !gTinyRowsTogether ? nullptr : k.tinySpans;
#endif
}

} // namespace
} // namespace gsraster

void gsDrawPrimitive(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices)
{
    // Only sprites can be flat fills.
    if (primType == GS_SPRITE && !gGenericOnly && gsFillPrimitive(regs, primAttributes, primType, vertices))
        return;
    const KeptState& k = stateFor(regs, primAttributes);
    if (k.drawsNothing)
        return;

    ++(k.fast ? gStats.fastPrimitives : gStats.generalPrimitives);
    const DrawState& d = k.state;
    Drawer dr;
    startDrawer(dr, k);
    switch (primType) {
    case GS_POINT:
        drawPoint(dr, convert(d, vertices[0]));
        break;
    case GS_LINE:
    case GS_LINESTRIP:
        drawLine(dr, convert(d, vertices[0]), convert(d, vertices[1]), d.iip);
        break;
    case GS_TRIANGLE:
    case GS_TRISTRIP:
    case GS_TRIFAN:
        if (gReferenceSetup)
            drawTriangleReference(dr, convert(d, vertices[0]), convert(d, vertices[1]), convert(d, vertices[2]), d.iip);
        else
            drawTriangle(dr, &vertices[0], &vertices[1], &vertices[2], d.iip);
        break;
    case GS_SPRITE:
        drawSprite(dr, convert(d, vertices[0]), convert(d, vertices[1]));
        break;
    default:
        break;
    }
}

void gsDrawTriangleStrip(const GsRegs& regs, uint64_t primAttributes, const GsVertex* vertices, int count,
                         uint64_t drawn)
{
    // None past the vertices given.
    if (count < 66)
        drawn &= count < 3 ? 0 : (uint64_t{1} << (count - 2)) - 1;
    if (drawn == 0)
        return;
    const KeptState& k = stateFor(regs, primAttributes);
    if (k.drawsNothing)
        return;
    ++gStats.stripRuns;
    (k.fast ? gStats.fastPrimitives : gStats.generalPrimitives) += static_cast<uint64_t>(std::popcount(drawn));
    Drawer dr;
    startDrawer(dr, k);
    drawStrip(dr, vertices, drawn, k.state.iip);
}

GsRasterStats gsRasterStats() { return gStats; }

void gsRasterUseGeneralPath(bool on)
{
    gsBandsFlush();
    gGenericOnly = on;
    gCache.invalidate();
    ++gClutVersion;   // drawing threads keep their own decoded state, keyed on it
}

void gsRasterUseReferenceSetup(bool on) { gReferenceSetup = on; }

void gsRasterUseTinyTriangles(bool on)
{
#if defined(__SSE2__)
    gsBandsFlush();
    gTinyTriangles = on;
#else
    (void)on;
#endif
}

void gsRasterDrawTinyRowsTogether(bool on)
{
    gsBandsFlush();
    gTinyRowsTogether = on;
}

void gsRasterStateWritten(const GsRegs& live)
{
    if (gLiveRegs.load(std::memory_order_relaxed) != &live)
        gLiveRegs.store(&live, std::memory_order_relaxed);
    ++gLiveGeneration;
}

void gsRasterForceSse(bool on)
{
#if defined(__SSE2__)
    gsBandsFlush();
    gEvaluate = on || !gEvaluateHasAvx2 ? evaluateQuick : evaluateAvx2;
    gStartLanesAvx2 = !on && gEvaluateHasAvx2;
    gPlanesAvx2 = !on && gEvaluateHasAvx2;
    gSpansAvx2 = !on && gEvaluateHasAvx2;
    gCache.invalidate();   // its loops were picked for the other instruction set
    ++gClutVersion;        // and so were the drawing threads'
    gQuickSteps = on || !gEvaluateHasAvx2 ? quickSteps : quickStepsAvx2;
#else
    (void)on;
#endif
}

void gsRasterNewBatch()
{
    ++gsMemoryEpoch;
    tStampDue = true;
}

void gsRasterReset()
{
    resetClut();
    gCache.invalidate();
}
