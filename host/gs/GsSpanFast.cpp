// The fast span loops of four pixels a group, their short-span twins, and
// which loop a state takes.
#include "host/gs/GsSpanFast.h"

#if defined(__SSE2__)
namespace gsraster {

FastColour fastColour(const DrawState& d, bool tme)
{
    FastColour f;
    f.tfx = d.tex.tfx;
    f.tme = tme;
    f.tcc = d.tex.tcc;
    f.abe = d.abe;
    f.pabe = d.pabe;
    f.colclamp = d.colclamp;
    f.standard = d.ba == GS_BLEND_CS && d.bb == GS_BLEND_CD && d.bc == GS_BLEND_AS && d.bd == GS_BLEND_CD;
    f.aCs = laneIf(d.ba == GS_BLEND_CS);
    f.aCd = laneIf(d.ba == GS_BLEND_CD);
    f.bCs = laneIf(d.bb == GS_BLEND_CS);
    f.bCd = laneIf(d.bb == GS_BLEND_CD);
    f.dCs = laneIf(d.bd == GS_BLEND_CS);
    f.dCd = laneIf(d.bd == GS_BLEND_CD);
    f.cAs = laneIf(d.bc == GS_BLEND_AS);
    f.cAd = laneIf(d.bc == GS_BLEND_AD);
    f.cFix = d.bc != GS_BLEND_AS && d.bc != GS_BLEND_AD ? _mm_set1_epi16(static_cast<short>(d.fix)) : _mm_setzero_si128();
    f.fba = _mm_set1_epi32(static_cast<int>(d.fba << 24));
    f.textureIsFrame = tme && textureIsFrame(d);
    f.pageRowMask = d.fbBits == 16 ? 63 : 31;
    f.general = pickSpan(d);
    return f;
}

// v: the span start's V (16.16), as the walk starts it.

__attribute__((noinline)) bool drawnAsGeneralOutOfLine(const DrawState& d, const FastSpan& s, const Planes& p,
                                                       const SpanSteps& st)
{
    const FastColour& f = gFastColour;
    if (spanReadsOtherRows(d, f.pageRowMask, s.y, s.x0, s.x1, s.v.v, st))
        return false;
    f.general(d, s.y, s.x0, s.x1, evaluateQuick(p, s.x0, s.y, fastNeeds(d)), st);
    return true;
}

GsTexelSampler texelSampler(const DrawState& d)
{
    const TexState& t = d.tex;
    GsTexelSampler s{};
    switch (t.psm) {
    case GS_PSMT8: s.format = GS_TEXEL_T8; break;
    case GS_PSMT4: s.format = GS_TEXEL_T4; break;
    case GS_PSMCT16: s.format = GS_TEXEL_CT16; break;
    case GS_PSMCT16S: s.format = GS_TEXEL_CT16S; break;
    case GS_PSMCT24: s.format = GS_TEXEL_CT24; break;
    case GS_PSMT8H: s.format = GS_TEXEL_T8H; break;
    case GS_PSMT4HL: s.format = GS_TEXEL_T4HL; break;
    case GS_PSMT4HH: s.format = GS_TEXEL_T4HH; break;
    default: s.format = GS_TEXEL_CT32; break;
    }
    s.linear = t.magLinear;
    s.persp = !d.fst;
    s.base = t.surf.base;
    s.pagesPerRow = t.surf.pagesPerRow;
    s.wms = t.wms;
    s.wmt = t.wmt;
    s.widthMask = t.widthMask;
    s.heightMask = t.heightMask;
    s.minu = t.minu;
    s.maxu = t.maxu;
    s.minv = t.minv;
    s.maxv = t.maxv;
    s.scaleU = t.scaleU;
    s.scaleV = t.scaleV;
    s.palette = t.pal;
    s.ta0 = t.texa.ta0 << 24;
    s.ta1 = t.texa.ta1 << 24;
    s.aem = t.texa.aem;
    gsTexelPrepare(s);
    return s;
}

namespace {

// FB16: a PSMCT16 or PSMCT16S frame, read and written as the RGBA words of
// the 32-bit one and dithered. M: PixelModes, or a PlainModes for a state
// it takes.
template <int ZK, bool TEX, bool FB16, class M = PixelModes>
void fastSpan(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st, const SpanLanes& ln)
{
    const FastColour& f = gFastColour;
    const int y = s.y, x0 = s.x0, x1 = s.x1;
    if (TEX && drawnAsGeneral<ZK>(d, s, p, st))
        return;
    const LaneStart& v = s.v;
    const M md = M::of(d, f);
    gStats.plainSpans += M::masked ? 0 : 1;
    const uint32_t uy = static_cast<uint32_t>(y);
    const FastRow<2048, GS_WORD_MASK> fr{gsPageTables.ct32[uy & 31], d.fbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<4096, GS_HALF_MASK> fr16{
        d.fpsm == GS_PSMCT16 ? gsPageTables.ct16[uy & 63] : gsPageTables.ct16s[uy & 63], d.fbp * 128 + (uy >> 6) * d.fbw * 4096};
    const uint32_t fbmsk = M::masked ? d.fbmsk : 0;
    __m128i ditherLo = _mm_setzero_si128(), ditherHi = _mm_setzero_si128();
    if (FB16)
        ditherLanes(d, y, &ditherLo, &ditherHi);
    // In 16-bit layouts four aligned pixels are halves +0, +2, +8 and +10 of
    // the first, the odd half of a word for the right half of a block.
    const FastRow<2048, GS_WORD_MASK> zr32{
        gsPageTables.z32[uy & 31], d.zbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<4096, GS_HALF_MASK> zr16 = depthRow16(d, uy);
    const bool zRead = d.zRead, zWrite = d.zWrite, greater = d.ztst == GS_ZTST_GREATER;
    const __m128i aref = _mm_set1_epi32(d.aref);
    GsWord* const words = gsMemoryWords();
    GsHalf* const halves = gsMemoryHalves();

    // Groups start at a multiple of 4; lane k of a group is pixel x + k and
    // takes the value the general loop gives it, start + (x + k - x0) steps.
    const int xs = x0 & ~3;
    const int lead = x0 - xs;
    GroupColours colours = groupColours(v, ln, lead);
    const __m128i rgba4 = ln.rgba4;
    const bool gouraud = st.r != 0 || st.g != 0 || st.b != 0 || st.a != 0;
    // Texels are fetched a block at a time, when a block first has a pixel
    // that passed the depth test.
    alignas(16) uint32_t texels[GS_TEXEL_BLOCK];
    int texelBlock = -1;
    const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));

    // Depth in two 64-bit lanes per vector.
    int64_t z = v.z - lead * st.z;
    const bool zInRange = spanDepthInRange(v.z, st.z, x0, x1, d.zMax);
    __m128i z01 = _mm_set_epi64x(z + st.z, z), z23 = _mm_set_epi64x(z + 3 * st.z, z + 2 * st.z);
    const __m128i z4 = _mm_set1_epi64x(4 * st.z);

    __m128i cfLo, cfHi;
    colours.toPairs(&cfLo, &cfHi);

    // A span of a few pixels (most of a model's) has nothing ahead worth
    // fetching early.
    const bool longSpan = x1 - x0 > static_cast<int>(PREFETCH_DISTANCE);
    for (int x = xs; x < x1; x += 4, z += 4 * st.z) {
        const uint32_t ux = static_cast<uint32_t>(x);
        // The swizzle hides the access pattern from the hardware prefetcher:
        // ask for the colour and depth columns of the pixels further on.
        if (longSpan && (x & 7) == 0) {
            if (FB16)
                __builtin_prefetch(halves + fr16.at(ux + PREFETCH_DISTANCE), 1);
            else
                __builtin_prefetch(words + fr.at(ux + PREFETCH_DISTANCE), 1);
            if (ZK == ZK_16)
                __builtin_prefetch(halves + zr16.at(ux + PREFETCH_DISTANCE), 1);
            else if (ZK != ZK_NONE)
                __builtin_prefetch(words + zr32.at(ux + PREFETCH_DISTANCE), 1);
        }
        unsigned live = 0xF;
        if (x < x0)
            live &= 0xFu << (x0 - x);
        if (x + 4 > x1)
            live &= (1u << (x1 - x)) - 1;

        // Depth.
        const __m128i zNew = depthLanes(zInRange, z01, z23, z, st.z, d.zMax);
        z01 = _mm_add_epi64(z01, z4);
        z23 = _mm_add_epi64(z23, z4);
        __m128i zRaw = _mm_setzero_si128(), zOld = _mm_setzero_si128();
        uint32_t za = 0;
        bool zOdd = false;
        if (ZK == ZK_16) {
            za = zr16.at(ux);
            const GsHalf* p = halves + (za & ~1u);
            zOdd = (za & 1) != 0;
            zRaw = loadHalfQuad(p);
            zOld = halvesOf(zRaw, zOdd);
        } else if (ZK != ZK_NONE) {
            za = zr32.at(ux);
            zRaw = loadQuad32(words + za);
            zOld = ZK == ZK_24 ? _mm_and_si128(zRaw, _mm_set1_epi32(0xFFFFFF)) : zRaw;
        }
        if (ZK != ZK_NONE && zRead) {
            __m128i newS = _mm_xor_si128(zNew, sign), oldS = _mm_xor_si128(zOld, sign);
            __m128i pass = greater ? _mm_cmpgt_epi32(newS, oldS) : _mm_xor_si128(_mm_cmpgt_epi32(oldS, newS), _mm_set1_epi32(-1));
            live &= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(pass)));
        }

        if (live) {
            if (gouraud)
                colours.toPairs(&cfLo, &cfHi);
            __m128i ctLo = _mm_setzero_si128(), ctHi = _mm_setzero_si128();
            if constexpr (TEX) {
                const unsigned offset = static_cast<unsigned>(x - xs);
                const int block = static_cast<int>(offset / GS_TEXEL_BLOCK);
                if (block != texelBlock) {
                    texelBlock = block;
                    const int first = block * GS_TEXEL_BLOCK;
                    gsTexelFetch(gTexelSampler, texelCoords(v, st, first - lead), std::min(GS_TEXEL_BLOCK, x1 - xs - first),
                                 texels);
                }
                const __m128i tx = _mm_load_si128(reinterpret_cast<const __m128i*>(texels + offset % GS_TEXEL_BLOCK));
                ctLo = _mm_unpacklo_epi8(tx, _mm_setzero_si128());
                ctHi = _mm_unpackhi_epi8(tx, _mm_setzero_si128());
            }

            FrameQuad<FB16> frame;
            frame.load(FB16 ? fr16.at(ux) : fr.at(ux));
            const __m128i old = frame.old;
            const __m128i zero = _mm_setzero_si128();
            __m128i lo = shadePair<FB16>(md, f, cfLo, ctLo, _mm_unpacklo_epi8(old, zero), ditherLo);
            __m128i hi = shadePair<FB16>(md, f, cfHi, ctHi, _mm_unpackhi_epi8(old, zero), ditherHi);
            __m128i out = _mm_packus_epi16(lo, hi);
            // The alpha test looks at the source alpha before FBA; a pixel
            // that fails it keeps what its AFAIL says.
            unsigned fbLive = live, zLive = live;
            destinationAlphaTested(md, old, fbLive, zLive);
            out = alphaTested(md, out, old, aref, fbLive, zLive);
            const __m128i mask = kLaneMasks.m[zLive];
            frame.store(out, fbmsk, kLaneMasks.m[fbLive]);

            if (ZK != ZK_NONE && zWrite)
                storeDepth<ZK>(za, zOdd, zRaw, zNew, mask);
        }

        if (gouraud)
            colours.step(rgba4);
    }
}

// Words of local memory a buffer may touch: whole pages from its base down
// to the row that holds `height` lines, plus `extraPages` for coordinates
// that run past the buffer's width.
struct WordRange {
    uint64_t begin, end;
    bool overlaps(const WordRange& o) const { return begin < o.end && o.begin < end; }
};

WordRange bufferRange(uint32_t bp, uint32_t pagesPerRow, uint32_t pageHeight, uint32_t height, uint32_t extraPages = 0)
{
    uint64_t rows = (height + pageHeight - 1) / pageHeight;
    uint64_t pages = rows * std::max<uint32_t>(pagesPerRow, 1) + extraPages;
    return {uint64_t{bp} * 64, uint64_t{bp} * 64 + pages * 2048};
}

} // namespace

bool textureIsFrame(const DrawState& d)
{
    const TexState& t = d.tex;
    const uint32_t unitsPerBlock = d.fbBits == 16 ? 128 : 64;
    return t.psm == d.fpsm && t.surf.base == d.fbp * unitsPerBlock && t.surf.pagesPerRow == d.fbw;
}

bool fastEligible(const DrawState& d)
{
    if ((d.fpsm != GS_PSMCT32 && d.fpsm != GS_PSMCT16 && d.fpsm != GS_PSMCT16S) || d.fge)
        return false;
    // The fast loop reads four pixels' depth and colour before writing them;
    // a buffer drawn into while it is read (a depth buffer sharing the frame,
    // a texture inside it) needs the pixel-by-pixel order of the general one.
    uint32_t height = static_cast<uint32_t>(d.scy1) + 1;
    WordRange frame = bufferRange(d.fbp, d.fbw, d.fbBits == 16 ? 64 : 32, height);
    WordRange depth = bufferRange(d.zbp, d.fbw, d.zBits == 16 ? 64 : 32, height);
    if ((d.zRead || d.zWrite) && frame.overlaps(depth))
        return false;
    if (!d.tme)
        return true;
    const TexState& t = d.tex;
    // The texel fetch knows the PSMCT32 (with PSMCT24, PSMT8H, PSMT4HL and
    // PSMT4HH), PSMCT16(S), PSMT8 and PSMT4 layouts (a PSMZ32 texture reads
    // like PSMCT32 but is laid out differently).
    switch (t.psm) {
    case GS_PSMCT32: case GS_PSMCT24: case GS_PSMCT16: case GS_PSMCT16S:
    case GS_PSMT8: case GS_PSMT4: case GS_PSMT8H: case GS_PSMT4HL: case GS_PSMT4HH:
        break;
    default:
        return false;
    }
    if (t.magLinear != t.minLinear)
        return false;
    bool regions = t.wmt >= GS_WRAP_REGION_CLAMP;
    uint32_t texHeight = regions ? 1024 : t.heightMask + 1;
    uint32_t pageHeight = t.kind == KIND_T4 ? 128 : t.kind == KIND_T8 || t.kind == KIND_CT16 ? 64 : 32;
    uint32_t unitsPerBlock = t.kind == KIND_T4 ? 512 : t.kind == KIND_T8 ? 256 : t.kind == KIND_CT16 ? 128 : 64;
    // A texture wider than its buffer width reaches up to 1024 / 64 pages on.
    WordRange texture = bufferRange(t.surf.base / unitsPerBlock, t.surf.pagesPerRow, pageHeight, texHeight, 16);
    // Texels of a whole block of pixels are read before their depth is
    // written, so the texture must not lie in the depth buffer either.
    if (d.zWrite && depth.overlaps(texture))
        return false;
    return !frame.overlaps(texture) || textureIsFrame(d);
}

namespace {

// A span inside one aligned group of four pixels (x1 - (x0 & ~3) <= 4), as
// most rows of a model's small triangles are: the fast loop's one pass for
// that group, the same operations on the same values, without the set-up of
// a loop over many groups.
template <int ZK, bool TEX, bool FB16, class M = PixelModes>
void shortSpan(const DrawState& d, const FastSpan& s, const Planes&, const SpanSteps& st, const SpanLanes& ln)
{
    const int y = s.y, x0 = s.x0, x1 = s.x1;
    const LaneStart& v = s.v;
    const uint32_t uy = static_cast<uint32_t>(y);
    const int xs = x0 & ~3;
    const int lead = x0 - xs;
    const FastColour& f = gFastColour;
    ShortDepth sd;
    const unsigned live = shortDepth<ZK>(d, v, st, uy, x0, x1, (0xFu << lead) & ((1u << (x1 - xs)) - 1), sd);
    if (!live)
        return;
    // Before the texel fetch, which would make the state's fields be read
    // again: with the depth's address, it shares its arithmetic.
    const uint32_t frameAt = shortFrameAddress<FB16>(d, uy, static_cast<uint32_t>(xs));

    __m128i cfLo, cfHi;
    groupColours(v, ln, lead).toPairs(&cfLo, &cfHi);
    __m128i ctLo = _mm_setzero_si128(), ctHi = _mm_setzero_si128();
    if constexpr (TEX) {
        const __m128i tx = shortTexels(v, st, x0, x1);
        ctLo = _mm_unpacklo_epi8(tx, _mm_setzero_si128());
        ctHi = _mm_unpackhi_epi8(tx, _mm_setzero_si128());
    }

    FrameQuad<FB16> frame;
    frame.load(frameAt);
    const __m128i old = frame.old;
    const __m128i zero = _mm_setzero_si128();
    __m128i ditherLo = zero, ditherHi = zero;
    if (FB16)
        ditherLanes(d, y, &ditherLo, &ditherHi);
    const M md = M::of(d, f);
    gStats.plainSpans += M::masked ? 0 : 1;
    __m128i lo = shadePair<FB16>(md, f, cfLo, ctLo, _mm_unpacklo_epi8(old, zero), ditherLo);
    __m128i hi = shadePair<FB16>(md, f, cfHi, ctHi, _mm_unpackhi_epi8(old, zero), ditherHi);
    __m128i out = _mm_packus_epi16(lo, hi);
    unsigned fbLive = live, zLive = live;
    destinationAlphaTested(md, old, fbLive, zLive);
    out = alphaTested(md, out, old, _mm_set1_epi32(d.aref), fbLive, zLive);
    const __m128i mask = kLaneMasks.m[zLive];
    frame.store(out, M::masked ? d.fbmsk : 0, kLaneMasks.m[fbLive]);

    if (ZK != ZK_NONE && d.zWrite)
        storeDepth<ZK>(sd.za, sd.zOdd, sd.zRaw, sd.zNew, mask);
}


// The loop of a state, for spans of many groups or (SHORT) of one.
template <bool SHORT, int ZK, bool TEX, bool FB16, class M = PixelModes>
constexpr FastSpanFunction spanLoop()
{
    if constexpr (SHORT)
        return shortSpan<ZK, TEX, FB16, M>;
    else
        return fastSpan<ZK, TEX, FB16, M>;
}

template <bool SHORT, int ZK>
FastSpanFunction pickTextureLoop(const DrawState& d, const GsTexelSampler* texture)
{
    if (gSpansAvx2)
        if (FastSpanFunction avx2 = pickAvx2Loop(d, SHORT, texture))
            return avx2;
    if constexpr (ZK == ZK_NONE) {
        if (CopyModes<COPY_SOURCE>::takes(d))
            return d.fbBits == 16 ? spanLoop<SHORT, ZK_NONE, true, true, CopyModes<COPY_SOURCE>>()
                                  : spanLoop<SHORT, ZK_NONE, true, false, CopyModes<COPY_SOURCE>>();
        if (CopyModes<COPY_SUBTRACT>::takes(d))
            return d.fbBits == 16 ? spanLoop<SHORT, ZK_NONE, true, true, CopyModes<COPY_SUBTRACT>>()
                                  : spanLoop<SHORT, ZK_NONE, true, false, CopyModes<COPY_SUBTRACT>>();
    }
    if (PlainModes<PLAIN_STANDARD>::takes(d))
        return spanLoop<SHORT, ZK, true, false, PlainModes<PLAIN_STANDARD>>();
    if (PlainModes<PLAIN_ADDITIVE>::takes(d))
        return spanLoop<SHORT, ZK, true, false, PlainModes<PLAIN_ADDITIVE>>();
    if (d.fbBits == 16)
        return d.tme ? spanLoop<SHORT, ZK, true, true>() : spanLoop<SHORT, ZK, false, true>();
    return d.tme ? spanLoop<SHORT, ZK, true, false>() : spanLoop<SHORT, ZK, false, false>();
}

// One loop per depth kind, texturing and frame format (32 or 16 bits), the
// plain states' eight and the copies' four: 28 of each kind, and beside them
// the plain states' and the copies' AVX2 loops.
template <bool SHORT>
FastSpanFunction pickLoop(const DrawState& d, const GsTexelSampler* texture = nullptr)
{
    if (!d.zRead && !d.zWrite)
        return pickTextureLoop<SHORT, ZK_NONE>(d, texture);
    switch (d.zBits) {
    case 32: return pickTextureLoop<SHORT, ZK_32>(d, texture);
    case 24: return pickTextureLoop<SHORT, ZK_24>(d, texture);
    default: return pickTextureLoop<SHORT, ZK_16>(d, texture);
    }
}

} // namespace

FastSpanFunction pickFast(const DrawState& d, const GsTexelSampler* texture) { return pickLoop<false>(d, texture); }

// The short-span twin of the fast loop the state takes. Not for a texture
// that is the frame itself, whose spans the fast loop checks one by one.
FastSpanFunction pickShort(const DrawState& d)
{
    if (d.fge || (d.tme && textureIsFrame(d)))
        return nullptr;
    return pickLoop<true>(d);
}

} // namespace gsraster
#endif
