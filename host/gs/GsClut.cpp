// The CLUT buffer: loaded from local memory as TEX0's CLD asks, and the
// palettes of indexed textures built from it.
#include <algorithm>
#include <cstring>

#include "host/gs/GsBands.h"
#include "host/gs/GsRasterState.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gsraster {

uint16_t gClut[512];
uint32_t gClutVersion = 1;

namespace {

uint32_t gCbp0, gCbp1;

// Entries of a 16 x 16 CLUT are stored with bits 3 and 4 of the index
// swapped: the 8 x 2 block pairs of a 4-bit CLUT come first.
inline uint32_t clutPosition8(uint32_t i) { return (i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1); }

// The pixel of the CLUT buffer entry i comes from: a row from (COU, COV)
// with CSM2, else a 16 x 16 (8-bit textures) or 8 x 2 (4-bit) rectangle.
inline void clutPixel(uint32_t i, uint32_t entries, bool csm2, uint32_t cou, uint32_t cov, uint32_t* x, uint32_t* y)
{
    if (csm2) {
        *x = cou + i;
        *y = cov;
    } else if (entries == 256) {
        *x = clutPosition8(i) & 15;
        *y = clutPosition8(i) >> 4;
    } else {
        *x = i & 7;
        *y = i >> 3;
    }
}

// Without CSM2 every entry lies in the first page of the buffer, at a fixed
// offset from its start whatever the width: the offsets, and their least
// and greatest, per table and entry count.
struct ClutOffsets {
    uint16_t at[256];
    uint32_t lo, hi;
    bool pairs;   // entries 2k and 2k + 1 are neighbouring units, for every k
};

ClutOffsets clutOffsets(int cpsm, uint32_t entries)
{
    ClutOffsets o{};
    Surface surf = makeSurface(cpsm, 0, 1);
    o.lo = ~0u;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t x, y;
        clutPixel(i, entries, false, 0, 0, &x, &y);
        o.at[i] = static_cast<uint16_t>(surf.at(x, y));
        o.lo = std::min<uint32_t>(o.lo, o.at[i]);
        o.hi = std::max<uint32_t>(o.hi, o.at[i]);
    }
    o.pairs = true;
    for (uint32_t i = 0; i < entries; i += 2)
        o.pairs = o.pairs && o.at[i + 1] == o.at[i] + 1;
    return o;
}

const ClutOffsets& csm1Offsets(int cpsm, uint32_t entries)
{
    static const ClutOffsets tables[3][2] = {
        {clutOffsets(GS_PSMCT32, 256), clutOffsets(GS_PSMCT32, 16)},
        {clutOffsets(GS_PSMCT16, 256), clutOffsets(GS_PSMCT16, 16)},
        {clutOffsets(GS_PSMCT16S, 256), clutOffsets(GS_PSMCT16S, 16)},
    };
    int table = (cpsm == GS_PSMCT32 || cpsm == GS_PSMCT24) ? 0 : cpsm == GS_PSMCT16 ? 1 : 2;
    return tables[table][entries == 16];
}

#if defined(__SSE2__)
// A 32-bit CLUT whose entries come in pairs of neighbouring words and do
// not wrap round the end of memory (the usual CSM1 load: 256 entries from
// 16 x 16 pixels, which sit in four blocks in a row): eight entries at a
// time from four 8-byte loads, their low halves to [e, e + 8) and their
// high halves to [e + 256, e + 264). Returns whether any half changed.
bool loadClutPairs32(uint16_t* clut, uint32_t base, const ClutOffsets& o, uint32_t entries, uint32_t first)
{
    const uint8_t* memory = gsLocalMemory();
    auto pair = [&](uint32_t i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(memory + size_t{base + o.at[i]} * 4));
    };
    __m128i changed = _mm_setzero_si128();
    for (uint32_t i = 0; i < entries; i += 8) {
        const __m128i a = _mm_unpacklo_epi64(pair(i), pair(i + 2));
        const __m128i b = _mm_unpacklo_epi64(pair(i + 4), pair(i + 6));
        // Each word's half sign-extended, so that the signed pack keeps it as it is.
        const __m128i low = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                            _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
        const __m128i high = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
        // A multiple of 16 plus a multiple of 8: the eight entries never wrap.
        __m128i* toLow = reinterpret_cast<__m128i*>(&clut[(first + i) & 255]);
        __m128i* toHigh = reinterpret_cast<__m128i*>(&clut[((first + i) & 255) + 256]);
        changed = _mm_or_si128(changed, _mm_xor_si128(_mm_loadu_si128(toLow), low));
        changed = _mm_or_si128(changed, _mm_xor_si128(_mm_loadu_si128(toHigh), high));
        _mm_storeu_si128(toLow, low);
        _mm_storeu_si128(toHigh, high);
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// A CLUT load as TEX0 asks for it, with TEXCLUT as it stood: all it needs,
// so that it can be made later, on another thread, into a copy of the
// buffer.
struct ClutLoad {
    uint64_t tex0, texclut;
};

// Where a load's entries come from: the unit (word or half) of each, and the
// least and greatest of them. A 32-bit CSM1 load whose entries come in pairs
// keeps its offsets table instead of the units.
struct ClutPlan {
    uint32_t at[256];
    uint32_t entries, first, unit, lo, hi;
    bool clut32;
    uint32_t pairsBase;
    const ClutOffsets* pairs;   // the paired load, or null
};

void planClut(const ClutLoad& load, ClutPlan& plan)
{
    const uint64_t tex0 = load.tex0;
    int psm = static_cast<int>(gsField(tex0, GS_TEX0_PSM));
    uint32_t cbp = gsField(tex0, GS_TEX0_CBP);
    int cpsm = static_cast<int>(gsField(tex0, GS_TEX0_CPSM));
    bool csm2 = gsField(tex0, GS_TEX0_CSM) != 0;
    uint32_t csa = gsField(tex0, GS_TEX0_CSA);
    bool clut32 = cpsm == GS_PSMCT32 || cpsm == GS_PSMCT24;
    if (!clut32 && cpsm != GS_PSMCT16 && cpsm != GS_PSMCT16S)
        cpsm = GS_PSMCT16;

    uint32_t entries = isFourBit(psm) ? 16 : 256;
    Surface surf = makeSurface(cpsm, cbp, csm2 ? gsField(load.texclut, GS_TEXCLUT_CBW) : 1);
    plan.entries = entries;
    plan.first = csa * 16;
    plan.clut32 = clut32;
    plan.unit = clut32 ? 4 : 2;
    plan.pairs = nullptr;
#if defined(__SSE2__)
    if (!csm2 && clut32) {
        const ClutOffsets& o = csm1Offsets(cpsm, entries);
        if (o.pairs && surf.base + o.hi <= surf.mask) {
            plan.pairs = &o;
            plan.pairsBase = surf.base;
            plan.lo = surf.base + o.lo;
            plan.hi = surf.base + o.hi;
            return;
        }
    }
#endif
    uint32_t* at = plan.at;
    uint32_t lo = ~0u, hi = 0;
    if (csm2) {
        uint32_t cou = gsField(load.texclut, GS_TEXCLUT_COU) * 16, cov = gsField(load.texclut, GS_TEXCLUT_COV);
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t x, y;
            clutPixel(i, entries, true, cou, cov, &x, &y);
            at[i] = surf.at(x & 2047, y & 2047);
            lo = std::min(lo, at[i]);
            hi = std::max(hi, at[i]);
        }
    } else {
        const ClutOffsets& o = csm1Offsets(cpsm, entries);
        for (uint32_t i = 0; i < entries; ++i)
            at[i] = (surf.base + o.at[i]) & surf.mask;
        // The offsets keep their order unless the buffer runs past the end of memory.
        lo = (surf.base + o.lo) & surf.mask;
        hi = (surf.base + o.hi) & surf.mask;
        if (hi < lo) {
            lo = *std::min_element(at, at + entries);
            hi = *std::max_element(at, at + entries);
        }
    }
    plan.lo = lo;
    plan.hi = hi;
}

// Makes the load into `clut` (512 halves); false when it is known to have
// left them as they were.
bool applyClut(const ClutPlan& plan, uint16_t* clut)
{
#if defined(__SSE2__)
    if (plan.pairs)
        return loadClutPairs32(clut, plan.pairsBase, *plan.pairs, plan.entries, plan.first);
#endif
    if (plan.clut32) {
        for (uint32_t i = 0; i < plan.entries; ++i) {
            uint32_t c = gsLoadWord(plan.at[i]);
            uint32_t e = (plan.first + i) & 255;
            clut[e] = static_cast<uint16_t>(c);
            clut[e + 256] = static_cast<uint16_t>(c >> 16);
        }
    } else {
        for (uint32_t i = 0; i < plan.entries; ++i)
            clut[(plan.first + i) & 511] = static_cast<uint16_t>(gsLoadHalf(plan.at[i]));
    }
    return true;
}

// A load made on a drawing thread, into the copy of the buffer the
// primitives kicked after it draw with.
void loadQueuedClut(const void* state, uint16_t* clut)
{
    ClutPlan plan;
    planClut(*static_cast<const ClutLoad*>(state), plan);
    applyClut(plan, clut);
}

void loadClut(const GsRegs& regs, uint64_t tex0)
{
    const ClutLoad load{tex0, regs.r[GS_TEXCLUT]};
    ClutPlan plan;
    planClut(load, plan);
    // Queued primitives keep the buffer as it was (their copy of it); only
    // those that draw where the entries come from, or host data on its way
    // there, must be done first, and the load then waits in the queue
    // behind them rather than holding this thread up.
    const uint64_t begin = uint64_t{plan.lo} * plan.unit, end = uint64_t{plan.hi} * plan.unit + plan.unit;
    if (gsBandsQueueClutLoad(begin, end, loadQueuedClut, &load, sizeof load, gClutVersion + 1)) {
        ++gClutVersion;
        return;
    }
    // Equal contents keep their version: what was decoded from them still holds.
    if (applyClut(plan, gClut))
        ++gClutVersion;
}

} // namespace

const uint32_t* palette(int psm, int cpsm, uint32_t csa, const Texa& texa, Palette& out)
{
    bool clut32 = cpsm == GS_PSMCT32 || cpsm == GS_PSMCT24;
    uint32_t entries = isFourBit(psm) ? 16 : 256;
    uint64_t key = (uint64_t{drawClutVersion()} << 32) | (uint64_t{entries == 16} << 31) | (uint64_t{clut32} << 30) |
                   (uint64_t{csa} << 24) | (uint64_t{texa.aem} << 16) | (texa.ta1 << 8) | texa.ta0;
    if (key == out.key)
        return out.colours;
    findPalette(out, key);
    if (key == out.key)
        return out.colours;
    out.key = key;
    const uint16_t* clut = drawClut();
    for (uint32_t i = 0; i < entries; ++i) {
        if (clut32) {
            uint32_t e = (csa * 16 + i) & 255;
            out.colours[i] = clut[e] | (uint32_t{clut[e + 256]} << 16);
        } else {
            out.colours[i] = expand16(clut[(csa * 16 + i) & 511], texa);
        }
    }
    return out.colours;
}

void resetClut()
{
    std::memset(gClut, 0, sizeof(gClut));
    gCbp0 = 0;
    gCbp1 = 0;
    ++gClutVersion;
}

} // namespace gsraster

using namespace gsraster;

void gsTex0Written(const GsRegs& regs, int context, uint64_t tex0)
{
    (void)context;   // CBP0/CBP1 and the CLUT buffer are shared by both contexts
    int psm = static_cast<int>(gsField(tex0, GS_TEX0_PSM));
    if (!isIndexed(psm))
        return;
    uint32_t cbp = gsField(tex0, GS_TEX0_CBP);
    switch (gsField(tex0, GS_TEX0_CLD)) {
    case 1:
        loadClut(regs, tex0);
        break;
    case 2:
        loadClut(regs, tex0);
        gCbp0 = cbp;
        break;
    case 3:
        loadClut(regs, tex0);
        gCbp1 = cbp;
        break;
    case 4:
        if (cbp != gCbp0) {
            loadClut(regs, tex0);
            gCbp0 = cbp;
        }
        break;
    case 5:
        if (cbp != gCbp1) {
            loadClut(regs, tex0);
            gCbp1 = cbp;
        }
        break;
    default:
        break;
    }
}

const uint16_t* gsClutBuffer() { return gClut; }
void gsClutTake(const uint16_t* halves) { std::memcpy(gClut, halves, sizeof gClut); }
uint32_t gsClutVersion() { return gClutVersion; }

void gsRasterDrawWithClut(const uint16_t* clut, uint32_t version)
{
    gDrawClut = clut;
    gDrawClutVersion = version;
}
