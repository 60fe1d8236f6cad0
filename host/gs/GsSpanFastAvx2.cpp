// The common states' spans eight pixels a group where the machine has AVX2.
#include <bit>

#include "host/gs/GsSpanFast.h"
#include "host/gs/GsTexelCopy.h"

#if defined(__SSE2__)
namespace gsraster {

namespace {

// ---------------------------------------------------------------------------
// The common states' spans eight pixels a group where the machine has AVX2:
// a 256-bit register holds two groups of four pixels side by side (pixels
// 0-3 of the group in its low half, 4-7 in its high half), each half laid out
// as the four-pixel loop lays out its one group, so that every lane goes
// through the operations it goes through there and comes out the same.

AVX2_FN inline void storeOctet32(GsWord* p, __m256i v)
{
    storeQuad32(p, _mm256_castsi256_si128(v));
    storeQuad32(p + 8, _mm256_extracti128_si256(v, 1));
}

// Lanes whose bit is set in `bits` (bit k for lane k) all ones, the others zero.
AVX2_FN inline __m256i octetLanes(unsigned bits)
{
    const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), lane), lane);
}

AVX2_FN inline unsigned octetBits(__m256i m) { return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }

// alphaPassMask() of eight pixels.
AVX2_FN inline unsigned octetAlphaPasses(int atst, __m256i a, __m256i ref)
{
    switch (atst) {
    case GS_ATST_NEVER: return 0;
    case GS_ATST_ALWAYS: return 0xFF;
    case GS_ATST_LESS: return octetBits(_mm256_cmpgt_epi32(ref, a));
    case GS_ATST_LEQUAL: return octetBits(_mm256_cmpgt_epi32(a, ref)) ^ 0xFF;
    case GS_ATST_EQUAL: return octetBits(_mm256_cmpeq_epi32(a, ref));
    case GS_ATST_GEQUAL: return octetBits(_mm256_cmpgt_epi32(ref, a)) ^ 0xFF;
    case GS_ATST_GREATER: return octetBits(_mm256_cmpgt_epi32(a, ref));
    default: return octetBits(_mm256_cmpeq_epi32(a, ref)) ^ 0xFF;
    }
}

// GroupColours of eight pixels: c0 holds pixel 0 in its low half and pixel 4
// in its high half, c1 pixels 1 and 5, and so on.
struct OctetColours {
    __m256i c0, c1, c2, c3;

    AVX2_FN __attribute__((always_inline)) void step(__m256i rgba8)
    {
        c0 = _mm256_add_epi32(c0, rgba8);
        c1 = _mm256_add_epi32(c1, rgba8);
        c2 = _mm256_add_epi32(c2, rgba8);
        c3 = _mm256_add_epi32(c3, rgba8);
    }

    // As two vectors of RGBA in 16-bit lanes, pixels 0-1 and 4-5 in lo, 2-3
    // and 6-7 in hi (the halves of the texels and frame pixels unpacked to
    // 16 bits), clamped to 0-255.
    AVX2_FN __attribute__((always_inline)) void toPairs(__m256i* lo, __m256i* hi) const
    {
        const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
        const __m256i p01 = _mm256_packs_epi32(_mm256_srai_epi32(c0, 16), _mm256_srai_epi32(c1, 16));
        const __m256i p23 = _mm256_packs_epi32(_mm256_srai_epi32(c2, 16), _mm256_srai_epi32(c3, 16));
        *lo = _mm256_min_epi16(_mm256_max_epi16(p01, zero), c255);
        *hi = _mm256_min_epi16(_mm256_max_epi16(p23, zero), c255);
    }
};

// groupColours() of a group of eight pixels aligned to 8 whose first lies
// lead (0-7) pixels before the span start.
AVX2_FN __attribute__((always_inline)) inline OctetColours octetColours(const LaneStart& v, const SpanLanes& ln, int lead)
{
    const __m128i first = _mm_sub_epi32(v.rgba, _mm_mullo_epi32(ln.rgba, _mm_set1_epi32(lead)));
    const __m256i step = _mm256_broadcastsi128_si256(ln.rgba);
    OctetColours c;
    c.c0 = halvesTogether(first, _mm_add_epi32(first, ln.rgba4));
    c.c1 = _mm256_add_epi32(c.c0, step);
    c.c2 = _mm256_add_epi32(c.c1, step);
    c.c3 = _mm256_add_epi32(c.c2, step);
    return c;
}

// shadePair() of four pixels for a PlainModes state: MODULATE with the
// texture's alpha, then (Cs - Cd) * As >> 7 + Cd or Cs * As >> 7 + Cd, the
// alpha left as the texture function gave it. Neither clamp nor mask follows:
// with COLCLAMP packing saturates.
template <class M>
AVX2_FN __attribute__((always_inline)) inline __m256i shadePlainOctet(__m256i cf, __m256i ct, __m256i cd)
{
    static_assert(M::tfx == GS_TFX_MODULATE && M::tme && M::tcc && M::abe && !M::pabe && M::colclamp &&
                      (M::standard || M::additive),
                  "not a plain state");
    const __m256i cs = _mm256_min_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(cf, ct), 7), _mm256_set1_epi16(255));
    const __m256i as = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(cs, 0xFF), 0xFF);
    const __m256i a = M::standard ? _mm256_sub_epi16(cs, cd) : cs;
    const __m256i v = _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(a, 7), _mm256_slli_epi16(as, 2)), cd);
    return _mm256_blend_epi16(v, cs, 0x88);
}

// alphaTested() of eight pixels.
template <class M>
AVX2_FN __attribute__((always_inline)) inline __m256i octetAlphaTested(const M& m, __m256i out, __m256i old, __m256i aref,
                                                                      __m256i fba, unsigned& fbLive, unsigned& zLive)
{
    unsigned pass = 0xFF;
    if (m.ate) {
        pass = octetAlphaPasses(m.atst, _mm256_srli_epi32(out, 24), aref);
        if (m.afail == GS_AFAIL_KEEP || m.afail == GS_AFAIL_ZB_ONLY)
            fbLive &= pass;
        if (m.afail != GS_AFAIL_ZB_ONLY)
            zLive &= pass;
    }
    out = _mm256_or_si256(out, fba);
    if (m.afail == GS_AFAIL_RGB_ONLY && pass != 0xFF) {
        const __m256i oldAlpha = _mm256_blendv_epi8(out, old, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
        out = _mm256_blendv_epi8(oldAlpha, out, octetLanes(pass));
    }
    return out;
}

// depthLanes() of eight pixels: zA holds pixels 0, 1, 4 and 5 (16.16, in
// 64-bit lanes), zB pixels 2, 3, 6 and 7, so that one shuffle puts the whole
// parts in order.
AVX2_FN __attribute__((always_inline)) inline __m256i octetDepth(bool inRange, __m256i zA, __m256i zB, int64_t z,
                                                                 int64_t step, uint32_t zMax)
{
    if (inRange)
        return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_srli_epi64(zA, 16)),
                                                     _mm256_castsi256_ps(_mm256_srli_epi64(zB, 16)), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i none = _mm_setzero_si128();
    return halvesTogether(depthLanes(false, none, none, z, step, zMax), depthLanes(false, none, none, z + 4 * step, step, zMax));
}

// The words of eight 16-bit depths with the depths (32-bit lanes) put in
// their halves.
AVX2_FN inline __m256i octetHalvesPut(__m256i raw, __m256i depths, bool odd)
{
    const __m128i shift = halfShift(odd);
    const __m256i half = _mm256_sll_epi32(_mm256_set1_epi32(0xFFFF), shift);
    return _mm256_or_si256(_mm256_andnot_si256(half, raw), _mm256_and_si256(half, _mm256_sll_epi32(depths, shift)));
}

// Where a span's texels come from (see plainGroupsAvx2), made for the
// span's run of texel coordinates: fetched a block at a time into a buffer,
// the first block by gsTexelFetch (TexelsFetched) or, the texture's copy
// looked up already and not there, from the texture itself
// (TexelsOfTexture); or taken from the texture's copy group by group as the
// loop draws them (TexelsOfCopy, a bilinear or nearest fetch of S/T/Q or UV,
// repeated or clamped: a group's coordinates, then its texels from them).
struct TexelBlocks {
    static constexpr bool inLine = false;
    explicit TexelBlocks(const GsTexelCoords&) {}
};
struct TexelsFetched : TexelBlocks {
    using TexelBlocks::TexelBlocks;
    AVX2_FN static void fetch(const GsTexelCoords& c, int count, uint32_t* out) { gsTexelFetch(gTexelSampler, c, count, out); }
};
struct TexelsOfTexture : TexelBlocks {
    using TexelBlocks::TexelBlocks;
    AVX2_FN static void fetch(const GsTexelCoords& c, int count, uint32_t* out)
    {
        gsTexelFetchFrom(gTexelSampler, nullptr, c, count, out);
    }
};
template <bool LINEAR, bool PERSP, bool REPEAT>
struct TexelsOfCopy {
    static constexpr bool inLine = true;
    // Stepped from the run's first pixel a group at a time, as the copies'
    // fetch of the run steps them, so that copyTexels8 gives each pixel the
    // texel gsTexelFetch gives it. Every lane reads inside the copy, whatever
    // its coordinates (the wrap holds its column and row to the copy's), so
    // lanes and groups outside the run may be fetched and left unused.
    gstexel::Coords8<PERSP> at;

    AVX2_FN explicit TexelsOfCopy(const GsTexelCoords& c) : at(c, 0) {}
    // The next group's coordinates.
    AVX2_FN __attribute__((always_inline)) void coords(const GsTexelCoords& c, __m256i* tu, __m256i* tv)
    {
        at.next(gTexelSampler, c, tu, tv);
    }
    AVX2_FN __attribute__((always_inline)) static __m256i texels(const uint32_t* copy, __m256i tu, __m256i tv)
    {
        return gstexel::copyTexels8<LINEAR, REPEAT>(gTexelSampler, copy, tu, tv);
    }
};

// plainSpanAvx2() of a span that is not drawn as the general loop draws it.
// ONE_BLOCK: its groups' texels are one fetch's (x1 - xs at most
// GS_TEXEL_BLOCK), so the loop makes no call and keeps its state in
// registers. TEXELS: where they come from; `copy` the texture's copy for
// TexelsOfCopy.
template <int ZK, class M, bool ONE_BLOCK, class TEXELS = TexelsFetched>
AVX2_FN __attribute__((always_inline)) inline void plainGroupsAvx2(const DrawState& d, const FastSpan& s,
                                                                  const SpanSteps& st, const SpanLanes& ln,
                                                                  const uint32_t* copy = nullptr)
{
    static_assert(!(ONE_BLOCK && TEXELS::inLine), "a copy's texels taken in line have no blocks");
    const FastColour& f = gFastColour;
    const int y = s.y, x0 = s.x0, x1 = s.x1;
    const LaneStart& v = s.v;
    // Groups start at a multiple of 8; lane k of a group is pixel x + k.
    const int xs = x0 & ~7;
    const int lead = x0 - xs;
    // The first block's texels before anything else is live, so that no
    // register is saved around the call (a match's spans take one block).
    // No pixel of the span is written before its first live group, where
    // the fetch used to be: the texels are the same. A span whose every
    // group fails the depth test fetches in vain; a match has one in ten,
    // and the saves and restores cost more than their fetches.
    alignas(32) uint32_t texels[GS_TEXEL_BLOCK];
    const GsTexelCoords coords = texelCoords(v, st, -lead);
    if constexpr (!TEXELS::inLine)
        TEXELS::fetch(coords, std::min(GS_TEXEL_BLOCK, x1 - xs), texels);
    int texelBlock = 0;
    const M md = M::of(d, f);
    ++gStats.plainSpans;
    ++gStats.wideSpans;
    const uint32_t uy = static_cast<uint32_t>(y);
    const FastRow<2048, GS_WORD_MASK> fr{gsPageTables.ct32[uy & 31], d.fbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<2048, GS_WORD_MASK> zr{gsPageTables.z32[uy & 31], d.zbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<4096, GS_HALF_MASK> zr16 = depthRow16(d, uy);
    const bool zRead = d.zRead, zWrite = d.zWrite, greater = d.ztst == GS_ZTST_GREATER;
    // Copied out of the state, which the stores below may alias.
    const uint32_t zMax = d.zMax;
    const __m256i aref = _mm256_set1_epi32(d.aref), fba = _mm256_broadcastsi128_si256(md.fba);
    const __m256i rgba8 = _mm256_broadcastsi128_si256(_mm_slli_epi32(ln.rgba, 3));
    GsWord* const words = gsMemoryWords();

    OctetColours colours = octetColours(v, ln, lead);
    const bool gouraud = st.r != 0 || st.g != 0 || st.b != 0 || st.a != 0;

    int64_t z = v.z - lead * st.z;
    const bool zInRange = spanDepthInRange(v.z, st.z, x0, x1, zMax);
    // zA: z + 0, 1, 4 and 5 steps, zB two steps on; made from the step and
    // its shifts in the lanes, which add as the scalar sums do.
    const __m256i zStep = _mm256_set1_epi64x(st.z), none = _mm256_setzero_si256();
    __m256i zA = _mm256_add_epi64(_mm256_set1_epi64x(z),
                                  _mm256_add_epi64(_mm256_blend_epi32(none, zStep, 0xCC),
                                                   _mm256_blend_epi32(none, _mm256_slli_epi64(zStep, 2), 0xF0)));
    __m256i zB = _mm256_add_epi64(zA, _mm256_slli_epi64(zStep, 1));

    // A flat span's colours are made once; a shaded one's group by group.
    __m256i cfLo = _mm256_setzero_si256(), cfHi = _mm256_setzero_si256();
    if (!gouraud)
        colours.toPairs(&cfLo, &cfHi);

    // Taken from the copy in line, a group's texels are fetched while the
    // group before it is drawn, and its coordinates two groups earlier
    // still: each fetch is one long chain of steps that wait on one another
    // (the division, the indices, the loads, the mix), which the processor
    // can then run beside the drawing of the groups before rather than
    // ahead of its own. Every group fetches, the hidden ones too.
    __m256i txNext = _mm256_setzero_si256();              // the next group's texels
    __m256i uNext = txNext, vNext = txNext;               // the coordinates of the group after it
    __m256i uLater = txNext, vLater = txNext;             // and of the one after that
    TEXELS source(coords);
    if constexpr (TEXELS::inLine) {
        source.coords(coords, &uNext, &vNext);
        txNext = TEXELS::texels(copy, uNext, vNext);
        if (xs + 8 < x1)
            source.coords(coords, &uNext, &vNext);
        if (xs + 16 < x1)
            source.coords(coords, &uLater, &vLater);
    }

    static_assert(PREFETCH_DISTANCE >= GS_TEXEL_BLOCK, "a span of one block is long");
    const bool longSpan = !ONE_BLOCK && x1 - x0 > static_cast<int>(PREFETCH_DISTANCE);
    for (int x = xs; x < x1; x += 8, z += 8 * st.z) {
        const uint32_t ux = static_cast<uint32_t>(x);
        const __m256i txInLine = txNext;
        if constexpr (TEXELS::inLine) {
            if (x + 8 < x1)
                txNext = TEXELS::texels(copy, uNext, vNext);
            uNext = uLater;
            vNext = vLater;
            if (x + 24 < x1)
                source.coords(coords, &uLater, &vLater);
        }
        if (longSpan) {
            __builtin_prefetch(words + fr.at(ux + PREFETCH_DISTANCE), 1);
            // 16-bit depths share their words with the next eight pixels':
            // the odd group's line was asked for by the even one before it.
            if (ZK == ZK_16) {
                if ((x & 15) == 0)
                    __builtin_prefetch(words + (zr16.at(ux + PREFETCH_DISTANCE) >> 1), 1);
            } else if (ZK != ZK_NONE) {
                __builtin_prefetch(words + zr.at(ux + PREFETCH_DISTANCE), 1);
            }
        }
        unsigned live = 0xFF;
        if (x < x0)
            live &= 0xFFu << (x0 - x);
        if (x + 8 > x1)
            live &= (1u << (x1 - x)) - 1;

        // Depth. The constants are made where they are used: kept in
        // registers across the loop they would push colours out.
        const __m256i zNew = octetDepth(zInRange, zA, zB, z, st.z, zMax);
        const __m256i z8 = _mm256_set1_epi64x(8 * st.z);
        zA = _mm256_add_epi64(zA, z8);
        zB = _mm256_add_epi64(zB, z8);
        __m256i zRaw = _mm256_setzero_si256();
        uint32_t za = 0;
        bool zOdd = false;
        if (ZK == ZK_16) {
            const uint32_t half = zr16.at(ux);
            za = half >> 1;
            zOdd = (half & 1) != 0;
            zRaw = loadOctet32(words + za);
        } else if (ZK != ZK_NONE) {
            za = zr.at(ux);
            zRaw = loadOctet32(words + za);
        }
        if (ZK != ZK_NONE && zRead) {
            // Unsigned compares; 16- and 24-bit depths compare as they are.
            const __m256i sign = ZK == ZK_32 ? _mm256_set1_epi32(static_cast<int>(0x80000000u)) : _mm256_setzero_si256();
            const __m256i zOld = ZK == ZK_16   ? octetHalves(zRaw, zOdd)
                                 : ZK == ZK_24 ? _mm256_and_si256(zRaw, _mm256_set1_epi32(0xFFFFFF))
                                               : zRaw;
            const __m256i newS = _mm256_xor_si256(zNew, sign), oldS = _mm256_xor_si256(zOld, sign);
            const unsigned oldGreater = octetBits(_mm256_cmpgt_epi32(oldS, newS));
            live &= greater ? octetBits(_mm256_cmpgt_epi32(newS, oldS)) : oldGreater ^ 0xFF;
        }

        if (live) {
            if (gouraud)
                colours.toPairs(&cfLo, &cfHi);
            const unsigned offset = static_cast<unsigned>(x - xs);
            __m256i tx;
            if constexpr (TEXELS::inLine) {
                tx = txInLine;
            } else {
                const int block = static_cast<int>(offset / GS_TEXEL_BLOCK);
                if (!ONE_BLOCK && block != texelBlock) {
                    // A later block's fetch looks its copy up (and counts
                    // towards one) as gsTexelFetch does.
                    texelBlock = block;
                    const int first = block * GS_TEXEL_BLOCK;
                    gsTexelFetch(gTexelSampler, texelCoords(v, st, first - lead), std::min(GS_TEXEL_BLOCK, x1 - xs - first),
                                 texels);
                }
                tx = _mm256_load_si256(reinterpret_cast<const __m256i*>(texels + offset % GS_TEXEL_BLOCK));
            }
            const __m256i zero = _mm256_setzero_si256();
            GsWord* const fp = words + fr.at(ux);
            const __m256i old = loadOctet32(fp);
            const __m256i lo = shadePlainOctet<M>(cfLo, _mm256_unpacklo_epi8(tx, zero), _mm256_unpacklo_epi8(old, zero));
            const __m256i hi = shadePlainOctet<M>(cfHi, _mm256_unpackhi_epi8(tx, zero), _mm256_unpackhi_epi8(old, zero));
            unsigned fbLive = live, zLive = live;
            const __m256i out = octetAlphaTested(md, _mm256_packus_epi16(lo, hi), old, aref, fba, fbLive, zLive);
            // Most groups of a long span are whole.
            storeOctet32(fp, fbLive == 0xFF ? out : _mm256_blendv_epi8(old, out, octetLanes(fbLive)));
            if (ZK != ZK_NONE && zWrite) {
                const __m256i put =
                    ZK == ZK_16   ? octetHalvesPut(zRaw, zNew, zOdd)
                    : ZK == ZK_24 ? _mm256_or_si256(_mm256_and_si256(zRaw, _mm256_set1_epi32(static_cast<int>(0xFF000000u))), zNew)
                                  : zNew;
                storeOctet32(words + za, zLive == 0xFF ? put : _mm256_blendv_epi8(zRaw, put, octetLanes(zLive)));
            }
        }

        if (gouraud)
            colours.step(rgba8);
    }
}

// plainGroupsAvx2() of a span whose texels are fetched a block at a time,
// the first block as TEXELS fetches it.
template <int ZK, class M, class TEXELS>
AVX2_FN __attribute__((always_inline)) inline void blockGroupsAvx2(const DrawState& d, const FastSpan& s,
                                                                  const SpanSteps& st, const SpanLanes& ln)
{
    if (s.x1 - (s.x0 & ~7) <= GS_TEXEL_BLOCK)
        plainGroupsAvx2<ZK, M, true, TEXELS>(d, s, st, ln);
    else
        plainGroupsAvx2<ZK, M, false, TEXELS>(d, s, st, ln);
}

// fastSpan() for a PlainModes state (32-bit frame), eight pixels a group.
template <int ZK, class M>
AVX2_FN void plainSpanAvx2(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st,
                           const SpanLanes& ln)
{
    if (!drawnAsGeneral<ZK>(d, s, p, st))
        blockGroupsAvx2<ZK, M, TexelsFetched>(d, s, st, ln);
}

// fastSpan() for a PlainModes state whose texture may have a copy (see
// GsTexelCopies), which a span takes its texels from group by group where
// it is there: a fetch's call, set-up and tail less a block (a match's
// arena is drawn in spans of about 20 pixels), and each group's fetch run
// beside the groups before it (see plainGroupsAvx2). The copy is looked up
// as the span's first block's fetch looks it up, so that copies are made
// when they were.
template <int ZK, class M, bool LINEAR, bool PERSP, bool REPEAT>
AVX2_FN void plainCopiedSpanAvx2(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st,
                                 const SpanLanes& ln)
{
    if (drawnAsGeneral<ZK>(d, s, p, st))
        return;
    const int count = s.x1 - (s.x0 & ~7);
    if (const uint32_t* copy = gsTexelCopyFor(gTexelSampler, std::min(GS_TEXEL_BLOCK, count))) {
        // Its later blocks would find the same copy (nothing the span draws
        // moves the memory's epoch on), without counting towards it.
        ++gStats.copiedSpans;
        plainGroupsAvx2<ZK, M, false, TexelsOfCopy<LINEAR, PERSP, REPEAT>>(d, s, st, ln, copy);
    } else {
        blockGroupsAvx2<ZK, M, TexelsOfTexture>(d, s, st, ln);
    }
}

// shortSpan() for a PlainModes state where the machine has AVX2: the four
// pixels shaded in one 256-bit register, pixels 0-1 in its low half and 2-3
// in its high half. In line in its loop and in the tiny triangles' rows.
template <int ZK, class M, class S>
AVX2_FN __attribute__((always_inline)) inline void plainShortPass(const S& d, const M& md, const FastSpan& s,
                                                                  const SpanSteps& st, const SpanLanes& ln,
                                                                  const uint32_t* texels = nullptr)
{
    const int y = s.y, x0 = s.x0, x1 = s.x1;
    const LaneStart& v = s.v;
    const uint32_t uy = static_cast<uint32_t>(y);
    const int xs = x0 & ~3;
    const int lead = x0 - xs;
    ShortDepth sd;
    const unsigned live = shortDepth<ZK>(d, v, st, uy, x0, x1, (0xFu << lead) & ((1u << (x1 - xs)) - 1), sd);
    if (!live)
        return;
    // Before the texel fetch, which would make the state's fields be read
    // again: with the depth's address, it shares its arithmetic.
    const uint32_t frameAt = shortFrameAddress<false>(d, uy, static_cast<uint32_t>(xs));

    // Pixel k's colour is the span start less lead - k steps (see
    // groupColours()): pixels 0 and 2 in c02, 1 and 3 in c13.
    const __m128i first = _mm_sub_epi32(v.rgba, _mm_mullo_epi32(ln.rgba, _mm_set1_epi32(lead)));
    const __m256i c02 = halvesTogether(first, _mm_add_epi32(first, _mm_add_epi32(ln.rgba, ln.rgba)));
    const __m256i c13 = _mm256_add_epi32(c02, _mm256_broadcastsi128_si256(ln.rgba));
    const __m256i cf =
        _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(_mm256_srai_epi32(c02, 16), _mm256_srai_epi32(c13, 16)),
                                          _mm256_setzero_si256()),
                         _mm256_set1_epi16(255));
    // The group's texels, fetched already with its triangle's other rows'
    // where `texels` is given.
    const __m256i ct = _mm256_cvtepu8_epi16(
        texels ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels)) : shortTexels(v, st, x0, x1));

    FrameQuad<false> frame;
    frame.load(frameAt);
    ++gStats.plainSpans;
    ++gStats.wideSpans;
    const __m256i shaded = shadePlainOctet<M>(cf, ct, _mm256_cvtepu8_epi16(frame.old));
    __m128i out = _mm_packus_epi16(_mm256_castsi256_si128(shaded), _mm256_extracti128_si256(shaded, 1));
    unsigned fbLive = live, zLive = live;
    out = alphaTested(md, out, frame.old, _mm_set1_epi32(d.aref), fbLive, zLive);
    frame.store(out, 0, kLaneMasks.m[fbLive]);
    if (ZK != ZK_NONE && d.zWrite)
        storeDepth<ZK>(sd.za, sd.zOdd, sd.zRaw, sd.zNew, kLaneMasks.m[zLive]);
}

template <int ZK, class M>
AVX2_FN void plainShortAvx2(const DrawState& d, const FastSpan& s, const Planes&, const SpanSteps& st,
                            const SpanLanes& ln)
{
    plainShortPass<ZK>(d, M::of(d, gFastColour), s, st, ln);
}

// The rows of a tiny triangle of a PlainModes state, drawn in one call: the
// spans' starts made from the planes with the state's attributes known when
// compiled, then each row's span, a short one in line. What the walk's
// runFastRows() and the two loops draw, span by span in the same order.
template <int ZK, class M, unsigned NEEDS>
AVX2_FN NO_SLP_VECTORIZE void plainTinyAvx2(const DrawState& d, const Planes& p, const SpanSteps& st,
                                            const SpanLanes& ln, const TinyRows& t)
{
    static_assert(kTinyMostRows <= GS_TEXEL_QUAD_RUNS, "a tiny triangle's short rows are more than one fetch takes");
    const ShortState state = ShortState::of(d);
    const M md = M::of(d, gFastColour);
    // Only the rows drawn are started: a row's start costs more than the
    // loop's one mispredicted exit, and a tiny triangle's rows are often
    // empty (its box's rows that its slant misses). A start depends on the
    // planes alone, which no span writes, so all are made first: the short
    // rows' texels then come from one fetch where the texture has a copy
    // (which the rows' drawing cannot change), each row's group of four a
    // half of eight lanes, where a fetch a row cost more than its pixels.
    FastSpan spans[kTinyMostRows];
    GsTexelCoords coords[kTinyMostRows];
    int n = 0, shortRows = 0;
    unsigned shortMask = 0;
    for (unsigned r = t.rows; r != 0; r &= r - 1, ++n) {
        const int i = std::countr_zero(r);
        FastSpan& s = spans[n];
        s.x0 = t.ranges[i][t.left];
        s.x1 = t.ranges[i][t.left ^ 1];
        s.y = t.y + i;
        s.v = spanStartAvx2(p, s.x0, s.y, NEEDS);
        if (s.x1 - (s.x0 & ~3) <= 4) {
            shortMask |= 1u << n;
            coords[shortRows++] = texelCoords(s.v, st, (s.x0 & ~3) - s.x0);
        }
    }
    alignas(32) uint32_t texels[4 * GS_TEXEL_QUAD_RUNS];
    const bool fetched = shortRows > 1 && gsTexelFetchQuads(gTexelSampler, coords, shortRows, texels);
    gStats.tinyQuadFetches += fetched;
    for (int k = 0, j = 0; k < n; ++k) {
        const FastSpan& s = spans[k];
        if (shortMask & (1u << k)) {
            ++gStats.shortSpans;
            plainShortPass<ZK>(state, md, s, st, ln, fetched ? texels + 4 * j++ : nullptr);
        } else {
            plainSpanAvx2<ZK, M>(d, s, p, st, ln);
        }
    }
}

// ---------------------------------------------------------------------------
// A buffer's copies (CopyModes) eight pixels a group where the machine has
// AVX2, laid out as plainSpanAvx2() lays out its groups. The colour is the
// texel itself or the frame less the texel, with the texel's alpha: where
// no dither is added that is byte arithmetic on the packed pixels, which is
// what the four-pixel loop's 16-bit lanes come to once packed.

// widenFrame16() of eight pixels.
AVX2_FN inline __m256i widenOctet16(__m256i c)
{
    const __m256i r = _mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x1F)), 3);
    const __m256i g = _mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x3E0)), 6);
    const __m256i b = _mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x7C00)), 9);
    const __m256i a = _mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x8000)), 16);
    return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_or_si256(b, a));
}

// packFrame16() of eight pixels.
AVX2_FN inline __m256i packOctet16(__m256i c)
{
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(c, 3), _mm256_set1_epi32(0x1F));
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(c, 6), _mm256_set1_epi32(0x3E0));
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(c, 9), _mm256_set1_epi32(0x7C00));
    const __m256i a = _mm256_and_si256(_mm256_srli_epi32(c, 16), _mm256_set1_epi32(0x8000));
    return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_or_si256(b, a));
}

// shadePair() of eight pixels of a CopyModes state without dither, packed:
// texels tx, frame old (RGBA words). Cd - Cs packs to zero where negative
// with COLCLAMP and wraps to its low byte without.
template <class M>
AVX2_FN __attribute__((always_inline)) inline __m256i copyOctet(const M& md, __m256i tx, __m256i old)
{
    if constexpr (M::copy) {
        return tx;
    } else {
        const __m256i rgb = md.colclamp ? _mm256_subs_epu8(old, tx) : _mm256_sub_epi8(old, tx);
        return _mm256_blendv_epi8(rgb, tx, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    }
}

// Four pixels of a dithered copy in 16-bit lanes: texels cs, frame cd,
// dither offsets dm (zero in the alpha lanes), which may carry a channel past
// 0-255: clamped by the pack or wrapped only then, as ditherPair() does.
template <class M>
AVX2_FN __attribute__((always_inline)) inline __m256i copyPairsDithered(const M& md, __m256i cs, __m256i cd, __m256i dm)
{
    const __m256i v = M::copy ? cs : _mm256_blend_epi16(_mm256_sub_epi16(cd, cs), cs, 0x88);
    const __m256i c = _mm256_add_epi16(v, dm);
    return md.colclamp ? c : _mm256_and_si256(c, _mm256_set1_epi16(0xFF));
}

// copyOctet() with dither: dmLo holds the offsets of pixels 0-1 and 4-5, dmHi
// of 2-3 and 6-7, as the texels and frame pixels unpack.
template <class M>
AVX2_FN __attribute__((always_inline)) inline __m256i copyOctetDithered(const M& md, __m256i tx, __m256i old,
                                                                       __m256i dmLo, __m256i dmHi)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(
        copyPairsDithered(md, _mm256_unpacklo_epi8(tx, zero), _mm256_unpacklo_epi8(old, zero), dmLo),
        copyPairsDithered(md, _mm256_unpackhi_epi8(tx, zero), _mm256_unpackhi_epi8(old, zero), dmHi));
}

// fastSpan() for a CopyModes state, eight pixels a group; FB16 as there.
// A copy has no depth and takes no colour from its vertices.
template <bool FB16, class M>
AVX2_FN void copySpanAvx2(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st,
                          const SpanLanes&)
{
    const int y = s.y, x0 = s.x0, x1 = s.x1;
    if (drawnAsGeneral<ZK_NONE>(d, s, p, st))
        return;
    const LaneStart& v = s.v;
    const M md = M::of(d, gFastColour);
    ++gStats.plainSpans;
    ++gStats.wideCopySpans;
    const uint32_t uy = static_cast<uint32_t>(y);
    // Rows in words, or (FB16) in halves: the eight pixels of a group are
    // then the same half of each of their words.
    const FastRow<2048, GS_WORD_MASK> fr{gsPageTables.ct32[uy & 31], d.fbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<4096, GS_HALF_MASK> fr16{
        d.fpsm == GS_PSMCT16 ? gsPageTables.ct16[uy & 63] : gsPageTables.ct16s[uy & 63], d.fbp * 128 + (uy >> 6) * d.fbw * 4096};
    const bool dithered = FB16 && d.dither;
    __m256i dmLo = _mm256_setzero_si256(), dmHi = _mm256_setzero_si256();
    if (dithered) {
        // Pixels 4-7 of a group lie in the same columns of the matrix as 0-3.
        __m128i lo, hi;
        ditherLanes(d, y, &lo, &hi);
        dmLo = _mm256_broadcastsi128_si256(lo);
        dmHi = _mm256_broadcastsi128_si256(hi);
    }
    // Copied out of the state, which the stores below may alias.
    const __m256i aref = _mm256_set1_epi32(d.aref), fba = _mm256_broadcastsi128_si256(md.fba);
    GsWord* const words = gsMemoryWords();

    const int xs = x0 & ~7;
    const int lead = x0 - xs;
    alignas(32) uint32_t texels[GS_TEXEL_BLOCK];
    const bool longSpan = x1 - x0 > static_cast<int>(PREFETCH_DISTANCE);
    for (int x = xs; x < x1; x += 8) {
        const uint32_t ux = static_cast<uint32_t>(x);
        if (longSpan)
            __builtin_prefetch(FB16 ? words + (fr16.at(ux + PREFETCH_DISTANCE) >> 1) : words + fr.at(ux + PREFETCH_DISTANCE), 1);
        unsigned live = 0xFF;
        if (x < x0)
            live &= 0xFFu << (x0 - x);
        if (x + 8 > x1)
            live &= (1u << (x1 - x)) - 1;

        // Every group has a live pixel: with no depth test each needs its texels.
        const unsigned offset = static_cast<unsigned>(x - xs);
        if (offset % GS_TEXEL_BLOCK == 0)
            gsTexelFetch(gTexelSampler, texelCoords(v, st, static_cast<int>(offset) - lead),
                         std::min(GS_TEXEL_BLOCK, x1 - x), texels);
        const __m256i tx = _mm256_load_si256(reinterpret_cast<const __m256i*>(texels + offset % GS_TEXEL_BLOCK));

        uint32_t fa;
        bool odd = false;
        if (FB16) {
            const uint32_t half = fr16.at(ux);
            fa = half >> 1;
            odd = (half & 1) != 0;
        } else {
            fa = fr.at(ux);
        }
        GsWord* const fp = words + fa;
        const __m256i raw = loadOctet32(fp);
        const __m256i old = FB16 ? widenOctet16(octetHalves(raw, odd)) : raw;
        const __m256i shaded = dithered ? copyOctetDithered(md, tx, old, dmLo, dmHi) : copyOctet(md, tx, old);
        unsigned fbLive = live, zLive = live;
        const __m256i out = octetAlphaTested(md, shaded, old, aref, fba, fbLive, zLive);
        const __m256i put = FB16 ? octetHalvesPut(raw, packOctet16(out), odd) : out;
        // Most groups of a long span are whole.
        storeOctet32(fp, fbLive == 0xFF ? put : _mm256_blendv_epi8(raw, put, octetLanes(fbLive)));
    }
}

template <int ZK, class M, bool PERSP>
FastSpanFunction copiedLoop(const GsTexelSampler& t)
{
    return t.wraps == GS_TEXEL_WRAPS_CLAMP ? plainCopiedSpanAvx2<ZK, M, true, PERSP, false>
                                           : plainCopiedSpanAvx2<ZK, M, true, PERSP, true>;
}

// The loops of a PlainModes state: eight pixels a group, and the short span
// in one register. A bilinear texture that may have a copy (a match's arena)
// takes the loop that reads it in line. A nearest one keeps the fetch a
// block: its loops would double the code compiled here, for the cheaper
// fetch.
template <int ZK, class M>
FastSpanFunction plainLoop(bool shortSpan, const GsTexelSampler* t)
{
    if (shortSpan)
        return plainShortAvx2<ZK, M>;
    if (!t || !t->copyable || !t->linear)
        return plainSpanAvx2<ZK, M>;
    return t->persp ? copiedLoop<ZK, M, true>(*t) : copiedLoop<ZK, M, false>(*t);
}

// The loops of a CopyModes state: eight pixels a group; a span inside one
// group of four keeps the four-pixel pass.
template <class M>
FastSpanFunction copyLoop(const DrawState& d, bool shortSpan)
{
    if (shortSpan)
        return nullptr;
    return d.fbBits == 16 ? copySpanAvx2<true, M> : copySpanAvx2<false, M>;
}

template <int ZK>
FastSpanFunction pickTextureLoop(const DrawState& d, bool shortSpan, const GsTexelSampler* t)
{
    if constexpr (ZK == ZK_NONE) {
        if (CopyModes<COPY_SOURCE>::takes(d))
            return copyLoop<CopyModes<COPY_SOURCE>>(d, shortSpan);
        if (CopyModes<COPY_SUBTRACT>::takes(d))
            return copyLoop<CopyModes<COPY_SUBTRACT>>(d, shortSpan);
    }
    if (PlainModes<PLAIN_STANDARD>::takes(d))
        return plainLoop<ZK, PlainModes<PLAIN_STANDARD>>(shortSpan, t);
    if (PlainModes<PLAIN_ADDITIVE>::takes(d))
        return plainLoop<ZK, PlainModes<PLAIN_ADDITIVE>>(shortSpan, t);
    return nullptr;
}

template <int ZK, class M>
TinySpansFunction plainTiny(const DrawState& d)
{
    if (d.fst)
        return plainTinyAvx2<ZK, M, NEED_COLOUR | (ZK == ZK_NONE ? 0 : NEED_Z) | NEED_UV>;
    return plainTinyAvx2<ZK, M, NEED_COLOUR | (ZK == ZK_NONE ? 0 : NEED_Z) | NEED_STQ>;
}

template <int ZK>
TinySpansFunction pickTinyLoop(const DrawState& d)
{
    if (PlainModes<PLAIN_STANDARD>::takes(d))
        return plainTiny<ZK, PlainModes<PLAIN_STANDARD>>(d);
    if (PlainModes<PLAIN_ADDITIVE>::takes(d))
        return plainTiny<ZK, PlainModes<PLAIN_ADDITIVE>>(d);
    return nullptr;
}

} // namespace

TinySpansFunction pickAvx2Tiny(const DrawState& d)
{
    // Where the state's loops are the AVX2 plain ones, short spans included
    // (see pickShort()).
    if (!gSpansAvx2 || d.fge || (d.tme && textureIsFrame(d)))
        return nullptr;
    if (!d.zRead && !d.zWrite)
        return pickTinyLoop<ZK_NONE>(d);
    switch (d.zBits) {
    case 32: return pickTinyLoop<ZK_32>(d);
    case 24: return pickTinyLoop<ZK_24>(d);
    default: return pickTinyLoop<ZK_16>(d);
    }
}

FastSpanFunction pickAvx2Loop(const DrawState& d, bool shortSpan, const GsTexelSampler* texture)
{
    if (!d.zRead && !d.zWrite)
        return pickTextureLoop<ZK_NONE>(d, shortSpan, texture);
    switch (d.zBits) {
    case 32: return pickTextureLoop<ZK_32>(d, shortSpan, texture);
    case 24: return pickTextureLoop<ZK_24>(d, shortSpan, texture);
    default: return pickTextureLoop<ZK_16>(d, shortSpan, texture);
    }
}

} // namespace gsraster
#endif
