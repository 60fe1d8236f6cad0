#include "host/gs/GsRaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/gs/GsBands.h"
#include "host/gs/GsFill.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsTexel.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// ---------------------------------------------------------------------------
// Register fields

inline uint32_t field(uint64_t value, int lo, int count)
{
    return static_cast<uint32_t>((value >> lo) & ((uint64_t{1} << count) - 1));
}

enum { ZTST_NEVER, ZTST_ALWAYS, ZTST_GEQUAL, ZTST_GREATER };
enum { ATST_NEVER, ATST_ALWAYS, ATST_LESS, ATST_LEQUAL, ATST_EQUAL, ATST_GEQUAL, ATST_GREATER, ATST_NOTEQUAL };
enum { AFAIL_KEEP, AFAIL_FB_ONLY, AFAIL_ZB_ONLY, AFAIL_RGB_ONLY };
enum { TFX_MODULATE, TFX_DECAL, TFX_HIGHLIGHT, TFX_HIGHLIGHT2 };
enum { WRAP_REPEAT, WRAP_CLAMP, WRAP_REGION_CLAMP, WRAP_REGION_REPEAT };
enum { BLEND_CS = 0, BLEND_CD = 1, BLEND_ZERO = 2 };
enum { BLEND_AS = 0, BLEND_AD = 1, BLEND_FIX = 2 };

bool isIndexed(int psm)
{
    return psm == GS_PSMT8 || psm == GS_PSMT4 || psm == GS_PSMT8H || psm == GS_PSMT4HL || psm == GS_PSMT4HH;
}

bool isFourBit(int psm) { return psm == GS_PSMT4 || psm == GS_PSMT4HL || psm == GS_PSMT4HH; }

// ---------------------------------------------------------------------------
// Addressing of a whole buffer (textures and CLUTs are read at any (x, y)).

struct Surface {
    const uint16_t* table;   // page offsets, rows of (1 << xShift)
    uint32_t base;           // buffer start in the format's unit
    uint32_t pagesPerRow;
    uint32_t pageUnits;
    uint32_t xShift, yShift; // page size in pixels, log2
    uint32_t mask;

    uint32_t at(uint32_t x, uint32_t y) const
    {
        uint32_t page = (y >> yShift) * pagesPerRow + (x >> xShift);
        uint32_t inPage = table[((y & ((1u << yShift) - 1)) << xShift) | (x & ((1u << xShift) - 1))];
        return (base + page * pageUnits + inPage) & mask;
    }
};

Surface makeSurface(int psm, uint32_t bp, uint32_t bw)
{
    Surface s{};
    switch (psm) {
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S:
        s.table = psm == GS_PSMCT16 ? &gsPageTables.ct16[0][0]
                : psm == GS_PSMCT16S ? &gsPageTables.ct16s[0][0]
                : psm == GS_PSMZ16 ? &gsPageTables.z16[0][0] : &gsPageTables.z16s[0][0];
        s.base = bp * 128;
        s.pagesPerRow = bw;
        s.pageUnits = 4096;
        s.xShift = 6;
        s.yShift = 6;
        s.mask = GS_HALF_MASK;
        break;
    case GS_PSMT8:
        s.table = &gsPageTables.t8[0][0];
        s.base = bp * 256;
        s.pagesPerRow = gsPagesPerRow8(bw);
        s.pageUnits = 8192;
        s.xShift = 7;
        s.yShift = 6;
        s.mask = GS_BYTE_MASK;
        break;
    case GS_PSMT4:
        s.table = &gsPageTables.t4[0][0];
        s.base = bp * 512;
        s.pagesPerRow = gsPagesPerRow8(bw);
        s.pageUnits = 16384;
        s.xShift = 7;
        s.yShift = 7;
        s.mask = GS_NIBBLE_MASK;
        break;
    default:
        s.table = (psm == GS_PSMZ32 || psm == GS_PSMZ24) ? &gsPageTables.z32[0][0] : &gsPageTables.ct32[0][0];
        s.base = bp * 64;
        s.pagesPerRow = bw;
        s.pageUnits = 2048;
        s.xShift = 6;
        s.yShift = 5;
        s.mask = GS_WORD_MASK;
        break;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Colour conversions. Colours travel as 0xAABBGGRR words, as PSMCT32 stores
// them.

inline uint32_t packRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

// 5-bit channels widen by a plain shift: the hardware does not replicate the
// high bits into the low ones.
inline uint32_t rgb16to32(uint32_t c)
{
    return ((c & 0x1F) << 3) | ((c & 0x3E0) << 6) | ((c & 0x7C00) << 9);
}

// TEXA: 24- and 16-bit texels get their alpha from TA0/TA1; with AEM a
// black texel (R = G = B = 0) is transparent whatever its alpha bit says.
struct Texa {
    uint32_t ta0, ta1;
    bool aem;
};

inline uint32_t expand24(uint32_t c, const Texa& t)
{
    c &= 0xFFFFFF;
    uint32_t a = (t.aem && c == 0) ? 0 : t.ta0;
    return c | (a << 24);
}

inline uint32_t expand16(uint32_t c, const Texa& t)
{
    uint32_t rgb = rgb16to32(c);
    uint32_t a = (t.aem && (c & 0x7FFF) == 0) ? 0 : ((c & 0x8000) ? t.ta1 : t.ta0);
    return rgb | (a << 24);
}

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// ---------------------------------------------------------------------------
// The CLUT buffer: 512 halves. A 32-bit entry i keeps its low half at i and
// its high half at i + 256, which is why a 16-bit CLUT can address 512
// entries and a 32-bit one 256.

uint16_t gClut[512];
uint32_t gCbp0, gCbp1;
uint32_t gClutVersion = 1;

// The CLUT buffer this thread decodes palettes from: the live one, or the
// copy a queued primitive took with its registers (null: the live one). A
// version names one content of the buffer whichever copy holds it.
thread_local const uint16_t* gDrawClut;
thread_local uint32_t gDrawClutVersion;
inline const uint16_t* drawClut() { return gDrawClut ? gDrawClut : gClut; }
inline uint32_t drawClutVersion() { return gDrawClut ? gDrawClutVersion : gClutVersion; }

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
bool loadClutPairs32(uint32_t base, const ClutOffsets& o, uint32_t entries, uint32_t first)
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
        __m128i* toLow = reinterpret_cast<__m128i*>(&gClut[(first + i) & 255]);
        __m128i* toHigh = reinterpret_cast<__m128i*>(&gClut[((first + i) & 255) + 256]);
        changed = _mm_or_si128(changed, _mm_xor_si128(_mm_loadu_si128(toLow), low));
        changed = _mm_or_si128(changed, _mm_xor_si128(_mm_loadu_si128(toHigh), high));
        _mm_storeu_si128(toLow, low);
        _mm_storeu_si128(toHigh, high);
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xFFFF;
}
#endif

void loadClut(const GsRegs& regs, uint64_t tex0)
{
    int psm = static_cast<int>(field(tex0, 20, 6));
    uint32_t cbp = field(tex0, 37, 14);
    int cpsm = static_cast<int>(field(tex0, 51, 4));
    bool csm2 = field(tex0, 55, 1) != 0;
    uint32_t csa = field(tex0, 56, 5);
    bool clut32 = cpsm == GS_PSMCT32 || cpsm == GS_PSMCT24;
    if (!clut32 && cpsm != GS_PSMCT16 && cpsm != GS_PSMCT16S)
        cpsm = GS_PSMCT16;

    uint32_t entries = isFourBit(psm) ? 16 : 256;
    uint64_t texclut = regs.r[GS_TEXCLUT];
    Surface surf = makeSurface(cpsm, cbp, csm2 ? field(texclut, 0, 6) : 1);
    uint32_t unit = clut32 ? 4 : 2;
#if defined(__SSE2__)
    if (!csm2 && clut32) {
        const ClutOffsets& o = csm1Offsets(cpsm, entries);
        if (o.pairs && surf.base + o.hi <= surf.mask) {
            gsBandsClutLoading(uint64_t{surf.base + o.lo} * unit, uint64_t{surf.base + o.hi} * unit + unit);
            // Equal contents keep their version: what was decoded from them still holds.
            if (loadClutPairs32(surf.base, o, entries, csa * 16))
                ++gClutVersion;
            return;
        }
    }
#endif
    uint32_t at[256], lo = ~0u, hi = 0;
    if (csm2) {
        uint32_t cou = field(texclut, 6, 6) * 16, cov = field(texclut, 12, 10);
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
    // Queued primitives keep the buffer as it was (their copy of it); only
    // one that draws where the entries come from must be drawn first.
    gsBandsClutLoading(uint64_t{lo} * unit, uint64_t{hi} * unit + unit);
    if (clut32) {
        const uint32_t first = csa * 16;
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t c = gsLoadWord(at[i]);
            uint32_t e = (first + i) & 255;
            gClut[e] = static_cast<uint16_t>(c);
            gClut[e + 256] = static_cast<uint16_t>(c >> 16);
        }
    } else {
        for (uint32_t i = 0; i < entries; ++i)
            gClut[(csa * 16 + i) & 511] = static_cast<uint16_t>(gsLoadHalf(at[i]));
    }
    ++gClutVersion;
}

// A texture's palette as RGBA words, and what it was built from: the CLUT
// buffer's version, the entry count and format, the offset and TEXA.
struct Palette {
    uint64_t key = 0;
    alignas(16) uint32_t colours[256] = {};
};

// Every kept drawing state has a palette of its own (see StateCache);
// palette() looks for one built from the same key before building it again.
void findPalette(Palette& out, uint64_t key);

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

// ---------------------------------------------------------------------------
// Decoded drawing state

enum TexelKind { KIND_CT32, KIND_CT24, KIND_CT16, KIND_T8, KIND_T4, KIND_T8H, KIND_T4HL, KIND_T4HH };

struct TexState {
    Surface surf;
    int kind;
    int psm;
    uint32_t widthMask, heightMask;
    int wms, wmt;
    int minu, maxu, minv, maxv;
    int tfx;
    bool tcc;
    bool magLinear, minLinear;
    bool lcm;
    int lodL;
    float lodK;
    float scaleU, scaleV;   // 16 x size: S/Q and T/Q to 1/16 texels
    Texa texa;
    const uint32_t* pal;
};

struct DrawState {
    // frame
    int fpsm;
    int fbBits;             // 32, 24 or 16
    uint32_t fbp, fbw;      // blocks, 64-pixel units
    uint32_t fbmsk;         // in the frame format's own bits
    uint32_t alphaBits;     // the alpha bits of the frame format
    bool fbRead;
    // depth
    int zpsm;
    int zBits;
    uint32_t zbp;
    uint32_t zMax;
    bool zRead;             // depth test that needs the buffer
    bool zWrite;
    int ztst;
    bool zNever;
    // pixel tests
    bool ate;
    int atst, aref, afail;
    bool date;
    uint32_t datm;
    // blending
    bool abe, pabe, colclamp;
    int ba, bb, bc, bd;
    int fix;
    uint32_t fba;
    bool dither;
    int dimx[4][4];
    // rest
    int scx0, scx1, scy0, scy1;
    int fogR, fogG, fogB;
    bool fge, tme, fst, iip;
    int scanmsk;
    int ofx, ofy;
    TexState tex;
};

uint32_t frameMask16(uint32_t m)
{
    return ((m >> 3) & 0x1F) | ((m >> 6) & 0x3E0) | ((m >> 9) & 0x7C00) | ((m >> 16) & 0x8000);
}

int texelKind(int psm)
{
    switch (psm) {
    case GS_PSMCT24: case GS_PSMZ24: return KIND_CT24;
    case GS_PSMCT16: case GS_PSMCT16S: case GS_PSMZ16: case GS_PSMZ16S: return KIND_CT16;
    case GS_PSMT8: return KIND_T8;
    case GS_PSMT4: return KIND_T4;
    case GS_PSMT8H: return KIND_T8H;
    case GS_PSMT4HL: return KIND_T4HL;
    case GS_PSMT4HH: return KIND_T4HH;
    default: return KIND_CT32;
    }
}

void decodeTexture(const GsRegs& regs, int ctx, TexState& t, Palette& pal)
{
    uint64_t tex0 = regs.r[GS_TEX0_1 + ctx];
    uint64_t clamp = regs.r[GS_CLAMP_1 + ctx];
    uint64_t tex1 = regs.r[GS_TEX1_1 + ctx];
    uint64_t texa = regs.r[GS_TEXA];

    t.psm = static_cast<int>(field(tex0, 20, 6));
    if (!gsIsValidPsm(t.psm))
        t.psm = GS_PSMCT32;
    t.kind = texelKind(t.psm);
    t.surf = makeSurface(t.psm, field(tex0, 0, 14), field(tex0, 14, 6));
    // Sizes above 1024 do not exist; the field's larger values read as 1024.
    uint32_t tw = std::min<uint32_t>(field(tex0, 26, 4), 10), th = std::min<uint32_t>(field(tex0, 30, 4), 10);
    t.widthMask = (1u << tw) - 1;
    t.heightMask = (1u << th) - 1;
    t.scaleU = static_cast<float>(16u << tw);
    t.scaleV = static_cast<float>(16u << th);
    t.tcc = field(tex0, 34, 1) != 0;
    t.tfx = static_cast<int>(field(tex0, 35, 2));

    t.wms = static_cast<int>(field(clamp, 0, 2));
    t.wmt = static_cast<int>(field(clamp, 2, 2));
    t.minu = static_cast<int>(field(clamp, 4, 10));
    t.maxu = static_cast<int>(field(clamp, 14, 10));
    t.minv = static_cast<int>(field(clamp, 24, 10));
    t.maxv = static_cast<int>(field(clamp, 34, 10));

    t.lcm = field(tex1, 0, 1) != 0;
    t.magLinear = field(tex1, 5, 1) != 0;
    uint32_t mmin = field(tex1, 6, 3);
    // Only level 0 is sampled: the mip-map filters keep their in-level part.
    t.minLinear = mmin == 1 || mmin == 4 || mmin == 5;
    t.lodL = static_cast<int>(field(tex1, 19, 2));
    int k = static_cast<int>(field(tex1, 32, 12));
    if (k & 0x800)
        k -= 0x1000;
    t.lodK = static_cast<float>(k) / 16.0f;

    t.texa.ta0 = field(texa, 0, 8);
    t.texa.aem = field(texa, 15, 1) != 0;
    t.texa.ta1 = field(texa, 32, 8);

    t.pal = nullptr;
    if (isIndexed(t.psm))
        t.pal = palette(t.psm, static_cast<int>(field(tex0, 51, 4)), field(tex0, 56, 5), t.texa, pal);
}

void decodeState(const GsRegs& regs, uint64_t prim, DrawState& d, Palette& pal)
{
    int ctx = static_cast<int>(field(prim, 9, 1));
    d.iip = field(prim, 3, 1) != 0;
    d.tme = field(prim, 4, 1) != 0;
    d.fge = field(prim, 5, 1) != 0;
    d.abe = field(prim, 6, 1) != 0;
    d.fst = field(prim, 8, 1) != 0;

    uint64_t frame = regs.r[GS_FRAME_1 + ctx];
    uint64_t zbuf = regs.r[GS_ZBUF_1 + ctx];
    uint64_t test = regs.r[GS_TEST_1 + ctx];
    uint64_t alpha = regs.r[GS_ALPHA_1 + ctx];
    uint64_t scissor = regs.r[GS_SCISSOR_1 + ctx];
    uint64_t xyoffset = regs.r[GS_XYOFFSET_1 + ctx];

    d.fpsm = static_cast<int>(field(frame, 24, 6));
    if (!gsIsValidPsm(d.fpsm) || gsBitsPerPixel(d.fpsm) < 16)
        d.fpsm = GS_PSMCT32;
    d.fbBits = gsBitsPerPixel(d.fpsm);
    d.fbp = field(frame, 0, 9) * 32;
    d.fbw = field(frame, 16, 6);
    uint32_t fbmsk = field(frame, 32, 32);
    if (d.fbBits == 16) {
        d.fbmsk = frameMask16(fbmsk);
        d.alphaBits = 0x8000;
    } else if (d.fbBits == 24) {
        d.fbmsk = fbmsk | 0xFF000000u;   // the top byte is not the frame's
        d.alphaBits = 0xFF000000u;
    } else {
        d.fbmsk = fbmsk;
        d.alphaBits = 0xFF000000u;
    }

    d.zpsm = 0x30 | static_cast<int>(field(zbuf, 24, 4));
    if (!gsIsValidPsm(d.zpsm))
        d.zpsm = GS_PSMZ32;
    d.zBits = gsBitsPerPixel(d.zpsm);
    d.zMax = d.zBits == 32 ? 0xFFFFFFFFu : d.zBits == 24 ? 0xFFFFFFu : 0xFFFFu;
    d.zbp = field(zbuf, 0, 9) * 32;
    bool zmsk = field(zbuf, 32, 1) != 0;

    d.ate = field(test, 0, 1) != 0;
    d.atst = static_cast<int>(field(test, 1, 3));
    d.aref = static_cast<int>(field(test, 4, 8));
    d.afail = static_cast<int>(field(test, 12, 2));
    d.date = field(test, 14, 1) != 0 && d.fbBits != 24;
    d.datm = field(test, 15, 1);
    bool zte = field(test, 16, 1) != 0;
    d.ztst = zte ? static_cast<int>(field(test, 17, 2)) : ZTST_ALWAYS;
    d.zNever = d.ztst == ZTST_NEVER;
    d.zRead = d.ztst == ZTST_GEQUAL || d.ztst == ZTST_GREATER;
    d.zWrite = !zmsk;
    if (d.ate && d.atst == ATST_ALWAYS)
        d.ate = false;

    d.ba = static_cast<int>(field(alpha, 0, 2));
    d.bb = static_cast<int>(field(alpha, 2, 2));
    d.bc = static_cast<int>(field(alpha, 4, 2));
    d.bd = static_cast<int>(field(alpha, 6, 2));
    d.fix = static_cast<int>(field(alpha, 32, 8));
    d.pabe = field(regs.r[GS_PABE], 0, 1) != 0;
    d.colclamp = field(regs.r[GS_COLCLAMP], 0, 1) != 0;
    d.fba = field(regs.r[GS_FBA_1 + ctx], 0, 1) ? 0x80 : 0;
    d.dither = field(regs.r[GS_DTHE], 0, 1) != 0 && d.fbBits == 16;
    uint64_t dimx = regs.r[GS_DIMX];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int v = static_cast<int>(field(dimx, y * 16 + x * 4, 3));
            d.dimx[y][x] = v >= 4 ? v - 8 : v;
        }

    d.fbRead = d.abe || d.date || d.fbmsk != 0 || (d.ate && d.afail == AFAIL_RGB_ONLY);

    d.scx0 = static_cast<int>(field(scissor, 0, 11));
    d.scx1 = static_cast<int>(field(scissor, 16, 11));
    d.scy0 = static_cast<int>(field(scissor, 32, 11));
    d.scy1 = static_cast<int>(field(scissor, 48, 11));
    d.ofx = static_cast<int>(field(xyoffset, 0, 16));
    d.ofy = static_cast<int>(field(xyoffset, 32, 16));

    uint64_t fogcol = regs.r[GS_FOGCOL];
    d.fogR = static_cast<int>(field(fogcol, 0, 8));
    d.fogG = static_cast<int>(field(fogcol, 8, 8));
    d.fogB = static_cast<int>(field(fogcol, 16, 8));
    d.scanmsk = static_cast<int>(field(regs.r[GS_SCANMSK], 0, 2));

    if (d.tme)
        decodeTexture(regs, ctx, d.tex, pal);
}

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
void fogAndDepth(const Planes& p, double dx, double dy, unsigned needs, SpanValues& s)
{
    auto at = [&](int i) { return p.v0[i] + p.gx[i] * dx + p.gy[i] * dy; };
    if (needs & NEED_FOG)
        s.f = toFixed(at(A_F), -256.0, 512.0);
    if (needs & NEED_Z) {
        double z = std::min(std::max(at(A_Z), 0.0), 4294967295.0);
        s.z = floorToInt(z * 65536.0);
    }
}

SpanValues evaluate(const Planes& p, int px, int py, unsigned needs)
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

// The general loop's span start: the fast loops' one plus fog, unpacked.
SpanValues evaluateQuick(const Planes& p, int px, int py, unsigned needs)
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

// The fast loops' span start where the machine has AVX2: out of line, as
// the loops are SSE2 code, and still some twenty instructions fewer than the
// pairs inlined.
AVX2_FN __attribute__((noinline)) LaneStart startLanesAvx2(const Planes& p, int px, int py, unsigned needs)
{
    return lanesAvx2(p, _mm256_set1_pd(16.0 * px - p.x0), _mm256_set1_pd(16.0 * py - p.y0), needs);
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

bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool gEvaluateHasAvx2 = detectAvx2();
SpanValues (*gEvaluate)(const Planes&, int, int, unsigned) = gEvaluateHasAvx2 ? evaluateAvx2 : evaluateQuick;
bool gStartLanesAvx2 = gEvaluateHasAvx2;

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

// Fixed-point interpolants step with wrapping arithmetic: absurd gradients
// from garbage vertices must not be undefined behaviour, and both pixel loops
// wrap the same way.
inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// ---------------------------------------------------------------------------
// Texture sampling

inline int wrapCoord(int c, int mode, uint32_t sizeMask, int lo, int hi)
{
    switch (mode) {
    case WRAP_REPEAT: return c & static_cast<int>(sizeMask);
    case WRAP_CLAMP: return c < 0 ? 0 : (c > static_cast<int>(sizeMask) ? static_cast<int>(sizeMask) : c);
    case WRAP_REGION_CLAMP: return c < lo ? lo : (c > hi ? hi : c);
    default: return (c & lo) | hi;
    }
}

inline uint32_t fetch(const TexState& t, int kind, uint32_t u, uint32_t v)
{
    uint32_t a = t.surf.at(u, v);
    switch (kind) {
    case KIND_CT32: return gsLoadWord(a);
    case KIND_CT24: return expand24(gsLoadWord(a), t.texa);
    case KIND_CT16: return expand16(gsLoadHalf(a), t.texa);
    case KIND_T8: return t.pal[gsLoadByte(a)];
    case KIND_T4: return t.pal[gsLoadNibble(a)];
    case KIND_T8H: return t.pal[gsLoadWord(a) >> 24];
    case KIND_T4HL: return t.pal[(gsLoadWord(a) >> 24) & 15];
    default: return t.pal[gsLoadWord(a) >> 28];
    }
}

// Spreads RGBA into four 16-bit lanes so that all channels are weighted by
// one multiplication.
inline uint64_t spread(uint32_t c) { return (c & 0x00FF00FFu) | (uint64_t{c & 0xFF00FF00u} << 24); }
inline uint32_t unspread(uint64_t x) { return static_cast<uint32_t>(x & 0x00FF00FFu) | static_cast<uint32_t>((x >> 24) & 0xFF00FF00u); }

// Bilinear weights have 4 fraction bits, the precision of U and V.
inline uint32_t bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fu, uint32_t fv)
{
    uint64_t top = spread(c00) * (16 - fu) + spread(c10) * fu;
    uint64_t bottom = spread(c01) * (16 - fu) + spread(c11) * fu;
    uint64_t mixed = top * (16 - fv) + bottom * fv;
    return unspread((mixed >> 8) & 0x00FF00FF00FF00FFull);
}

// u16, v16: texel coordinates in 1/16 texels. Texel centres lie at +8.
template <int KIND>
inline uint32_t sample(const TexState& t, int u16, int v16, bool linear)
{
    int kind = KIND < 0 ? t.kind : KIND;
    if (!linear) {
        uint32_t u = static_cast<uint32_t>(wrapCoord(u16 >> 4, t.wms, t.widthMask, t.minu, t.maxu));
        uint32_t v = static_cast<uint32_t>(wrapCoord(v16 >> 4, t.wmt, t.heightMask, t.minv, t.maxv));
        return fetch(t, kind, u & 2047, v & 2047);
    }
    int uu = u16 - 8, vv = v16 - 8;
    uint32_t fu = uu & 15, fv = vv & 15;
    uint32_t u0 = static_cast<uint32_t>(wrapCoord(uu >> 4, t.wms, t.widthMask, t.minu, t.maxu)) & 2047;
    uint32_t u1 = static_cast<uint32_t>(wrapCoord((uu >> 4) + 1, t.wms, t.widthMask, t.minu, t.maxu)) & 2047;
    uint32_t v0 = static_cast<uint32_t>(wrapCoord(vv >> 4, t.wmt, t.heightMask, t.minv, t.maxv)) & 2047;
    uint32_t v1 = static_cast<uint32_t>(wrapCoord((vv >> 4) + 1, t.wmt, t.heightMask, t.minv, t.maxv)) & 2047;
    return bilerp(fetch(t, kind, u0, v0), fetch(t, kind, u1, v0), fetch(t, kind, u0, v1), fetch(t, kind, u1, v1), fu, fv);
}

// Float texture coordinate to 1/16 texels, floor, saturated well outside any
// texture so that Q = 0 or huge S/T cannot overflow.
inline int texel16(float c)
{
    if (!(c > -1048576.0f))
        return -1048576;
    if (!(c < 1048576.0f))
        return 1048576;
    int i = static_cast<int>(c);
    return (static_cast<float>(i) > c) ? i - 1 : i;
}

// LOD decides between the magnification and the minification filter.
inline bool linearAt(const TexState& t, float q)
{
    float lod = t.lodK;
    if (!t.lcm) {
        float aq = std::fabs(q);
        float l2 = aq > 0.0f ? -std::log2(aq) : 64.0f;
        lod += l2 * static_cast<float>(1 << t.lodL);
    }
    return lod > 0.0f ? t.minLinear : t.magLinear;
}

// ---------------------------------------------------------------------------
// The span loop: one row of pixels with the whole pixel pipeline.

enum TexPath { TEX_NONE, TEX_CT32, TEX_T8, TEX_ANY };
enum FilterPath { FILTER_NEAREST, FILTER_LINEAR, FILTER_LOD };

inline bool alphaPasses(int atst, int a, int ref)
{
    switch (atst) {
    case ATST_NEVER: return false;
    case ATST_ALWAYS: return true;
    case ATST_LESS: return a < ref;
    case ATST_LEQUAL: return a <= ref;
    case ATST_EQUAL: return a == ref;
    case ATST_GEQUAL: return a >= ref;
    case ATST_GREATER: return a > ref;
    default: return a != ref;
    }
}

inline int blendChannel(const DrawState& d, int cs, int cd, int c)
{
    int a = d.ba == BLEND_CS ? cs : (d.ba == BLEND_CD ? cd : 0);
    int b = d.bb == BLEND_CS ? cs : (d.bb == BLEND_CD ? cd : 0);
    int dd = d.bd == BLEND_CS ? cs : (d.bd == BLEND_CD ? cd : 0);
    return (((a - b) * c) >> 7) + dd;
}

template <bool FB32, int TEX, int FILTER, bool PERSP>
void drawSpan(const DrawState& d, int y, int x0, int x1, SpanValues v, const SpanSteps& st)
{
    constexpr int KIND = TEX == TEX_CT32 ? KIND_CT32 : (TEX == TEX_T8 ? KIND_T8 : -1);
    const TexState& t = d.tex;
    GsRowAddress fr = gsRowAddress(d.fpsm, d.fbp, d.fbw, static_cast<uint32_t>(y));
    GsRowAddress zr = gsRowAddress(d.zpsm, d.zbp, d.fbw, static_cast<uint32_t>(y));
    const int* dither = d.dimx[y & 3];
    const float s0 = v.s, t0 = v.t, q0 = v.q;

    for (int x = x0, i = 0; x < x1; ++x, ++i, v.r = wrapAdd(v.r, st.r), v.g = wrapAdd(v.g, st.g), v.b = wrapAdd(v.b, st.b),
             v.a = wrapAdd(v.a, st.a), v.f = wrapAdd(v.f, st.f), v.z += st.z, v.u = wrapAdd(v.u, st.u), v.v = wrapAdd(v.v, st.v)) {
        // Depth test first: a pixel that fails it changes nothing.
        int64_t zf = v.z >> 16;
        uint32_t z = zf < 0 ? 0 : (zf > d.zMax ? d.zMax : static_cast<uint32_t>(zf));
        uint32_t za = 0;
        if (d.zRead || d.zWrite)
            za = zr.at(static_cast<uint32_t>(x));
        if (d.zRead) {
            uint32_t old = d.zBits == 16 ? gsLoadHalf(za) : (gsLoadWord(za) & d.zMax);
            if (d.ztst == ZTST_GEQUAL ? z < old : z <= old)
                continue;
        }

        int r = clamp255(v.r >> 16), g = clamp255(v.g >> 16), b = clamp255(v.b >> 16), a = clamp255(v.a >> 16);

        if constexpr (TEX != TEX_NONE) {
            int u16, v16;
            float q = 1.0f;
            if constexpr (PERSP) {
                float fi = static_cast<float>(i);
                float s = s0 + st.s * fi, tt = t0 + st.t * fi;
                q = q0 + st.q * fi;
                u16 = texel16(s / q * t.scaleU);
                v16 = texel16(tt / q * t.scaleV);
            } else {
                u16 = v.u >> 16;
                v16 = v.v >> 16;
            }
            bool linear = FILTER == FILTER_LINEAR || (FILTER == FILTER_LOD && linearAt(t, q));
            uint32_t c = sample<KIND>(t, u16, v16, linear);
            int tr = static_cast<int>(c & 0xFF), tg = static_cast<int>((c >> 8) & 0xFF);
            int tb = static_cast<int>((c >> 16) & 0xFF), ta = static_cast<int>(c >> 24);
            switch (t.tfx) {
            case TFX_MODULATE:
                r = std::min((r * tr) >> 7, 255);
                g = std::min((g * tg) >> 7, 255);
                b = std::min((b * tb) >> 7, 255);
                if (t.tcc)
                    a = std::min((a * ta) >> 7, 255);
                break;
            case TFX_DECAL:
                r = tr;
                g = tg;
                b = tb;
                if (t.tcc)
                    a = ta;
                break;
            case TFX_HIGHLIGHT:
            case TFX_HIGHLIGHT2:
                r = std::min(((r * tr) >> 7) + a, 255);
                g = std::min(((g * tg) >> 7) + a, 255);
                b = std::min(((b * tb) >> 7) + a, 255);
                if (t.tcc)
                    a = t.tfx == TFX_HIGHLIGHT ? std::min(ta + a, 255) : ta;
                break;
            }
        }

        if (d.fge) {
            int f = clamp255(v.f >> 16);
            r = (f * r + (255 - f) * d.fogR) >> 8;
            g = (f * g + (255 - f) * d.fogG) >> 8;
            b = (f * b + (255 - f) * d.fogB) >> 8;
        }

        bool fbWrite = true, zWrite = d.zWrite, alphaWrite = true;
        if (d.ate && !alphaPasses(d.atst, a, d.aref)) {
            switch (d.afail) {
            case AFAIL_KEEP: continue;
            case AFAIL_FB_ONLY: zWrite = false; break;
            case AFAIL_ZB_ONLY: fbWrite = false; break;
            default: zWrite = false; alphaWrite = false; break;
            }
        }

        uint32_t fa = fr.at(static_cast<uint32_t>(x));
        uint32_t old = 0;
        if (d.fbRead)
            old = (FB32 || d.fbBits != 16) ? gsLoadWord(fa) : gsLoadHalf(fa);
        if (d.date && ((old & (FB32 || d.fbBits == 32 ? 0x80000000u : 0x8000u)) != 0) != (d.datm != 0))
            continue;

        if (fbWrite) {
            if (d.abe && (!d.pabe || (a & 0x80))) {
                int cr, cg, cb, ad;
                if (FB32 || d.fbBits != 16) {
                    cr = static_cast<int>(old & 0xFF);
                    cg = static_cast<int>((old >> 8) & 0xFF);
                    cb = static_cast<int>((old >> 16) & 0xFF);
                    ad = (FB32 || d.fbBits == 32) ? static_cast<int>(old >> 24) : 0x80;
                } else {
                    cr = static_cast<int>((old & 0x1F) << 3);
                    cg = static_cast<int>(((old >> 5) & 0x1F) << 3);
                    cb = static_cast<int>(((old >> 10) & 0x1F) << 3);
                    ad = (old & 0x8000) ? 0x80 : 0;
                }
                int c = d.bc == BLEND_AS ? a : (d.bc == BLEND_AD ? ad : d.fix);
                r = blendChannel(d, r, cr, c);
                g = blendChannel(d, g, cg, c);
                b = blendChannel(d, b, cb, c);
            }
            if (!FB32 && d.dither) {
                int dm = dither[x & 3];
                r += dm;
                g += dm;
                b += dm;
            }
            if (d.colclamp) {
                r = clamp255(r);
                g = clamp255(g);
                b = clamp255(b);
            } else {
                r &= 0xFF;
                g &= 0xFF;
                b &= 0xFF;
            }
            uint32_t outA = static_cast<uint32_t>(a) | d.fba;
            uint32_t keep = d.fbmsk | (alphaWrite ? 0 : d.alphaBits);
            if (FB32 || d.fbBits != 16) {
                uint32_t out = packRGBA(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b), outA & 0xFF);
                gsStoreWord(fa, (out & ~keep) | (old & keep));
            } else {
                uint32_t out = (static_cast<uint32_t>(r) >> 3) | ((static_cast<uint32_t>(g) >> 3) << 5) |
                               ((static_cast<uint32_t>(b) >> 3) << 10) | (((outA >> 7) & 1) << 15);
                gsStoreHalf(fa, (out & ~keep) | (old & keep));
            }
        }

        if (zWrite) {
            if (d.zBits == 16)
                gsStoreHalf(za, z);
            else if (d.zBits == 24)
                gsStoreWord(za, (gsLoadWord(za) & 0xFF000000u) | z);
            else
                gsStoreWord(za, z);
        }
    }
}

typedef void (*SpanFunction)(const DrawState&, int, int, int, SpanValues, const SpanSteps&);

template <bool FB32, int TEX, int FILTER>
SpanFunction pickPersp(bool persp)
{
    return persp ? drawSpan<FB32, TEX, FILTER, true> : drawSpan<FB32, TEX, FILTER, false>;
}

template <bool FB32, int TEX>
SpanFunction pickFilter(int filter, bool persp)
{
    switch (filter) {
    case FILTER_NEAREST: return pickPersp<FB32, TEX, FILTER_NEAREST>(persp);
    case FILTER_LINEAR: return pickPersp<FB32, TEX, FILTER_LINEAR>(persp);
    default: return pickPersp<FB32, TEX, FILTER_LOD>(persp);
    }
}

template <bool FB32>
SpanFunction pickTexture(const DrawState& d)
{
    if (!d.tme)
        return drawSpan<FB32, TEX_NONE, FILTER_NEAREST, false>;
    const TexState& t = d.tex;
    int filter = t.magLinear == t.minLinear ? (t.magLinear ? FILTER_LINEAR : FILTER_NEAREST) : FILTER_LOD;
    if (t.kind == KIND_CT32)
        return pickFilter<FB32, TEX_CT32>(filter, !d.fst);
    if (t.kind == KIND_T8)
        return pickFilter<FB32, TEX_T8>(filter, !d.fst);
    return pickFilter<FB32, TEX_ANY>(filter, !d.fst);
}

// ---------------------------------------------------------------------------
// The fast span: the states most of a frame is drawn with (a PSMCT32,
// PSMCT16 or PSMCT16S frame with any mask, any depth format, alpha and
// destination alpha test, no fog, untextured or PSMCT32/PSMCT16(S)/PSMT8/
// PSMT4 textures with one filter) in groups of four pixels. Depth addressing
// stays scalar; colour interpolation, the texture function and blending run
// four pixels at a time, and texels come from the texel fetch (GsTexel) a
// block of pixels at a time. Every operation is the one the general loop
// above performs, so both draw the same bits (a test holds them to it).

thread_local GsRasterStats gStats;

#if defined(__SSE2__)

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
thread_local FastColour gFastColour;

bool textureIsFrame(const DrawState& d);

FastColour fastColour(const DrawState& d, bool tme)
{
    FastColour f;
    f.tfx = d.tex.tfx;
    f.tme = tme;
    f.tcc = d.tex.tcc;
    f.abe = d.abe;
    f.pabe = d.pabe;
    f.colclamp = d.colclamp;
    f.standard = d.ba == BLEND_CS && d.bb == BLEND_CD && d.bc == BLEND_AS && d.bd == BLEND_CD;
    f.aCs = laneIf(d.ba == BLEND_CS);
    f.aCd = laneIf(d.ba == BLEND_CD);
    f.bCs = laneIf(d.bb == BLEND_CS);
    f.bCd = laneIf(d.bb == BLEND_CD);
    f.dCs = laneIf(d.bd == BLEND_CS);
    f.dCd = laneIf(d.bd == BLEND_CD);
    f.cAs = laneIf(d.bc == BLEND_AS);
    f.cAd = laneIf(d.bc == BLEND_AD);
    f.cFix = d.bc != BLEND_AS && d.bc != BLEND_AD ? _mm_set1_epi16(static_cast<short>(d.fix)) : _mm_setzero_si128();
    f.fba = _mm_set1_epi32(static_cast<int>(d.fba << 24));
    f.textureIsFrame = tme && textureIsFrame(d);
    f.pageRowMask = d.fbBits == 16 ? 63 : 31;
    f.general = d.fbBits == 32 ? pickTexture<true>(d) : pickTexture<false>(d);
    return f;
}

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
bool spanReadsOtherRows(const DrawState& d, uint32_t pageRowMask, int y, int x0, int x1, int32_t v,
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
    static constexpr int tfx = TFX_MODULATE;
    static constexpr bool tme = true, tcc = true, abe = true, pabe = false, colclamp = true;
    static constexpr bool standard = BLEND == PLAIN_STANDARD, additive = BLEND == PLAIN_ADDITIVE;
    static constexpr bool copy = false, subtract = false;
    static constexpr bool date = false, datm = false;

    static bool takes(const DrawState& d)
    {
        const bool blend = BLEND == PLAIN_STANDARD
                               ? d.ba == BLEND_CS && d.bb == BLEND_CD && d.bc == BLEND_AS && d.bd == BLEND_CD
                               : d.ba == BLEND_CS && d.bb == BLEND_ZERO && d.bc == BLEND_AS && d.bd == BLEND_CD;
        return blend && d.tme && d.tex.tfx == TFX_MODULATE && d.tex.tcc && d.abe && !d.pabe && d.colclamp && !d.date &&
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
    static constexpr int tfx = TFX_DECAL;
    static constexpr bool tme = true, tcc = true, abe = true, pabe = false;
    static constexpr bool standard = false, additive = false;
    static constexpr bool copy = BLEND == COPY_SOURCE, subtract = BLEND == COPY_SUBTRACT;
    static constexpr bool date = false, datm = false;
    bool colclamp;

    static bool takes(const DrawState& d)
    {
        const bool blend = BLEND == COPY_SOURCE
                               ? d.ba == BLEND_CS && d.bb == BLEND_ZERO && d.bd == BLEND_ZERO
                               : d.ba == BLEND_CD && d.bb == BLEND_CS && d.bd == BLEND_ZERO && !d.pabe;
        return blend && d.bc == BLEND_FIX && d.fix == 128 && d.tme && d.tex.tfx == TFX_DECAL && d.tex.tcc && d.abe &&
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
        case TFX_MODULATE: {
            __m128i m = _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(cf, ct), 7), c255);
            cs = md.tcc ? m : select16(rgb, m, cf);
            break;
        }
        case TFX_DECAL:
            cs = md.tcc ? ct : select16(rgb, ct, cf);
            break;
        default: {
            __m128i af = broadcastAlpha(cf);
            __m128i m = _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(cf, ct), 7), af), c255);
            __m128i alpha = !md.tcc ? cf : (md.tfx == TFX_HIGHLIGHT ? _mm_min_epi16(_mm_add_epi16(ct, af), c255) : ct);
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
    case ATST_NEVER: return 0;
    case ATST_ALWAYS: return 0xF;
    case ATST_LESS: return bits(_mm_cmpgt_epi32(ref, a));
    case ATST_LEQUAL: return bits(_mm_cmpgt_epi32(a, ref)) ^ 0xF;
    case ATST_EQUAL: return bits(_mm_cmpeq_epi32(a, ref));
    case ATST_GEQUAL: return bits(_mm_cmpgt_epi32(ref, a)) ^ 0xF;
    case ATST_GREATER: return bits(_mm_cmpgt_epi32(a, ref));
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
const LaneMasks kLaneMasks;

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

// One row of a buffer with the page geometry known at compile time: pages
// 64 pixels wide, PAGE_UNITS units each.
template <uint32_t PAGE_UNITS, uint32_t MASK>
struct FastRow {
    const uint16_t* offsets;
    uint32_t base;
    uint32_t at(uint32_t x) const { return (base + (x >> 6) * PAGE_UNITS + offsets[x & 63]) & MASK; }
};

// Row y of a 16-bit depth buffer, in halves.
inline FastRow<4096, GS_HALF_MASK> depthRow16(const DrawState& d, uint32_t uy)
{
    return {d.zpsm == GS_PSMZ16 ? gsPageTables.z16[uy & 63] : gsPageTables.z16s[uy & 63],
            d.zbp * 128 + (uy >> 6) * d.fbw * 4096};
}

// Z is linear along a span, so when its two ends are within the format's
// range every pixel between is, and the loops can skip the clamp.
inline bool spanDepthInRange(int64_t zStart, int64_t zStep, int x0, int x1, int64_t zMax)
{
    const int64_t zFirst = zStart >> 16, zLast = (zStart + (x1 - 1 - x0) * zStep) >> 16;
    return zFirst >= 0 && zLast >= 0 && zFirst <= zMax && zLast <= zMax;
}

// The texture of the fast state, for the texel fetch.
thread_local GsTexelSampler gTexelSampler;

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

// Four 16-bit pixels aligned to 4 as 32-bit lanes, from the words that hold
// them (see fastSpan): the odd half of each word when odd.
inline __m128i halvesOf(__m128i raw, bool odd)
{
    return odd ? _mm_srli_epi32(raw, 16) : _mm_and_si128(raw, _mm_set1_epi32(0xFFFF));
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
    __m128i keep = odd ? _mm_set1_epi32(0xFFFF) : _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    __m128i put = odd ? _mm_slli_epi32(pixels, 16) : _mm_and_si128(pixels, _mm_set1_epi32(0xFFFF));
    __m128i merged = select16(mask, _mm_or_si128(_mm_and_si128(raw, keep), put), raw);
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
        if (m.afail == AFAIL_KEEP || m.afail == AFAIL_ZB_ONLY)
            fbLive &= pass;
        if (m.afail != AFAIL_ZB_ONLY)
            zLive &= pass;
    }
    out = _mm_or_si128(out, m.fba);
    if (m.afail == AFAIL_RGB_ONLY && pass != 0xF) {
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

SpanLanes spanLanes(const SpanSteps& st) { return spanLanes(_mm_setr_epi32(st.r, st.g, st.b, st.a)); }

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
template <int ZK>
inline bool drawnAsGeneral(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st)
{
    const FastColour& f = gFastColour;
    if (!f.textureIsFrame)
        return false;
    if (spanReadsOtherRows(d, f.pageRowMask, s.y, s.x0, s.x1, s.v.v, st))
        return false;
    f.general(d, s.y, s.x0, s.x1, evaluateQuick(p, s.x0, s.y, fastNeeds(d)), st);
    return true;
}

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
    const bool zRead = d.zRead, zWrite = d.zWrite, greater = d.ztst == ZTST_GREATER;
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

// Format, filter and coordinates are the texel fetch's business; the frame
// is 32 or 16 bits.
typedef void (*FastSpanFunction)(const DrawState&, const FastSpan&, const Planes&, const SpanSteps&, const SpanLanes&);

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

// The texture laid out as the frame from the same base: texel (u, v) is
// pixel (u, v). The fast span checks each span's rows (see
// spanReadsOtherRows).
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
    bool regions = t.wmt >= WRAP_REGION_CLAMP;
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

// The depth side of a span inside one aligned group of four pixels at xs
// (see shortSpan): the words that hold its depths, the depths it would
// write, and the live pixels (of `live`) that pass the depth test.
struct ShortDepth {
    __m128i zRaw, zNew;
    uint32_t za;
    bool zOdd;
};

template <int ZK>
__attribute__((always_inline)) inline unsigned shortDepth(const DrawState& d, const LaneStart& v, const SpanSteps& st,
                                                          uint32_t uy, int x0, int x1, unsigned live, ShortDepth& sd)
{
    const int xs = x0 & ~3;
    const int lead = x0 - xs;
    const uint32_t ux = static_cast<uint32_t>(xs);
    // Depth, lane k at z + k steps (see fastSpan).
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
        __m128i pass = d.ztst == ZTST_GREATER ? _mm_cmpgt_epi32(newS, oldS)
                                              : _mm_xor_si128(_mm_cmpgt_epi32(oldS, newS), _mm_set1_epi32(-1));
        live &= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(pass)));
    }
    return live;
}

// The frame address (word or half) of the first pixel of the group at ux.
template <bool FB16>
__attribute__((always_inline)) inline uint32_t shortFrameAddress(const DrawState& d, uint32_t uy, uint32_t ux)
{
    if (FB16) {
        const uint16_t* offsets = d.fpsm == GS_PSMCT16 ? gsPageTables.ct16[uy & 63] : gsPageTables.ct16s[uy & 63];
        return (d.fbp * 128 + (uy >> 6) * d.fbw * 4096 + (ux >> 6) * 4096 + offsets[ux & 63]) & GS_HALF_MASK;
    }
    return (d.fbp * 64 + (uy >> 5) * d.fbw * 2048 + (ux >> 6) * 2048 + gsPageTables.ct32[uy & 31][ux & 63]) & GS_WORD_MASK;
}

// The texels of a span inside one aligned group of four pixels.
__attribute__((always_inline)) inline __m128i shortTexels(const LaneStart& v, const SpanSteps& st, int x0, int x1)
{
    const int xs = x0 & ~3;
    alignas(16) uint32_t texels[GS_TEXEL_BLOCK];
    gsTexelFetch(gTexelSampler, texelCoords(v, st, xs - x0), std::min(GS_TEXEL_BLOCK, x1 - xs), texels);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(texels));
}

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

// ---------------------------------------------------------------------------
// The common states' spans eight pixels a group where the machine has AVX2:
// a 256-bit register holds two groups of four pixels side by side (pixels
// 0-3 of the group in its low half, 4-7 in its high half), each half laid out
// as the four-pixel loop lays out its one group, so that every lane goes
// through the operations it goes through there and comes out the same.

bool gSpansAvx2 = gEvaluateHasAvx2;

AVX2_FN inline __m256i halvesTogether(__m128i lo, __m128i hi)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Eight pixels aligned to 8 of a row sit at words +0, +1, +4, +5, +8, +9,
// +12 and +13 of the first one's word in every colour and depth layout: the
// 32-bit pixels themselves, or the 16-bit ones in the same half of each word.
AVX2_FN inline __m256i loadOctet32(const GsWord* p) { return halvesTogether(loadQuad32(p), loadQuad32(p + 8)); }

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
    case ATST_NEVER: return 0;
    case ATST_ALWAYS: return 0xFF;
    case ATST_LESS: return octetBits(_mm256_cmpgt_epi32(ref, a));
    case ATST_LEQUAL: return octetBits(_mm256_cmpgt_epi32(a, ref)) ^ 0xFF;
    case ATST_EQUAL: return octetBits(_mm256_cmpeq_epi32(a, ref));
    case ATST_GEQUAL: return octetBits(_mm256_cmpgt_epi32(ref, a)) ^ 0xFF;
    case ATST_GREATER: return octetBits(_mm256_cmpgt_epi32(a, ref));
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
    static_assert(M::tfx == TFX_MODULATE && M::tme && M::tcc && M::abe && !M::pabe && M::colclamp &&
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
        if (m.afail == AFAIL_KEEP || m.afail == AFAIL_ZB_ONLY)
            fbLive &= pass;
        if (m.afail != AFAIL_ZB_ONLY)
            zLive &= pass;
    }
    out = _mm256_or_si256(out, fba);
    if (m.afail == AFAIL_RGB_ONLY && pass != 0xFF) {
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

// Eight 16-bit depths as 32-bit lanes from the words that hold them: the odd
// half of each word when odd.
AVX2_FN inline __m256i octetHalves(__m256i raw, bool odd)
{
    return odd ? _mm256_srli_epi32(raw, 16) : _mm256_and_si256(raw, _mm256_set1_epi32(0xFFFF));
}

// The words of eight 16-bit depths with the depths (32-bit lanes) put in
// their halves.
AVX2_FN inline __m256i octetHalvesPut(__m256i raw, __m256i depths, bool odd)
{
    return odd ? _mm256_blend_epi16(raw, _mm256_slli_epi32(depths, 16), 0xAA) : _mm256_blend_epi16(raw, depths, 0x55);
}

// plainSpanAvx2() of a span that is not drawn as the general loop draws it.
// ONE_BLOCK: its groups' texels are one fetch's (x1 - xs at most
// GS_TEXEL_BLOCK), so the loop makes no call and keeps its state in
// registers.
template <int ZK, class M, bool ONE_BLOCK>
AVX2_FN __attribute__((always_inline)) inline void plainGroupsAvx2(const DrawState& d, const FastSpan& s,
                                                                  const SpanSteps& st, const SpanLanes& ln)
{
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
    gsTexelFetch(gTexelSampler, texelCoords(v, st, -lead), std::min(GS_TEXEL_BLOCK, x1 - xs), texels);
    int texelBlock = 0;
    const M md = M::of(d, f);
    ++gStats.plainSpans;
    ++gStats.wideSpans;
    const uint32_t uy = static_cast<uint32_t>(y);
    const FastRow<2048, GS_WORD_MASK> fr{gsPageTables.ct32[uy & 31], d.fbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<2048, GS_WORD_MASK> zr{gsPageTables.z32[uy & 31], d.zbp * 64 + (uy >> 5) * d.fbw * 2048};
    const FastRow<4096, GS_HALF_MASK> zr16 = depthRow16(d, uy);
    const bool zRead = d.zRead, zWrite = d.zWrite, greater = d.ztst == ZTST_GREATER;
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

    static_assert(PREFETCH_DISTANCE >= GS_TEXEL_BLOCK, "a span of one block is long");
    const bool longSpan = !ONE_BLOCK && x1 - x0 > static_cast<int>(PREFETCH_DISTANCE);
    for (int x = xs; x < x1; x += 8, z += 8 * st.z) {
        const uint32_t ux = static_cast<uint32_t>(x);
        if (longSpan) {
            __builtin_prefetch(words + fr.at(ux + PREFETCH_DISTANCE), 1);
            // 16-bit depths share their words with the next eight pixels'.
            if (ZK == ZK_16 && (x & 15) == 0)
                __builtin_prefetch(words + (zr16.at(ux + PREFETCH_DISTANCE) >> 1), 1);
            else if (ZK != ZK_NONE)
                __builtin_prefetch(words + zr.at(ux + PREFETCH_DISTANCE), 1);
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
            const int block = static_cast<int>(offset / GS_TEXEL_BLOCK);
            if (!ONE_BLOCK && block != texelBlock) {
                texelBlock = block;
                const int first = block * GS_TEXEL_BLOCK;
                gsTexelFetch(gTexelSampler, texelCoords(v, st, first - lead), std::min(GS_TEXEL_BLOCK, x1 - xs - first),
                             texels);
            }
            const __m256i zero = _mm256_setzero_si256();
            const __m256i tx = _mm256_load_si256(reinterpret_cast<const __m256i*>(texels + offset % GS_TEXEL_BLOCK));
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

// fastSpan() for a PlainModes state (32-bit frame), eight pixels a group.
template <int ZK, class M>
AVX2_FN void plainSpanAvx2(const DrawState& d, const FastSpan& s, const Planes& p, const SpanSteps& st,
                           const SpanLanes& ln)
{
    if (drawnAsGeneral<ZK>(d, s, p, st))
        return;
    if (s.x1 - (s.x0 & ~7) <= GS_TEXEL_BLOCK)
        plainGroupsAvx2<ZK, M, true>(d, s, st, ln);
    else
        plainGroupsAvx2<ZK, M, false>(d, s, st, ln);
}

// shortSpan() for a PlainModes state where the machine has AVX2: the four
// pixels shaded in one 256-bit register, pixels 0-1 in its low half and 2-3
// in its high half.
template <int ZK, class M>
AVX2_FN void plainShortAvx2(const DrawState& d, const FastSpan& s, const Planes&, const SpanSteps& st,
                            const SpanLanes& ln)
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
    const __m256i ct = _mm256_cvtepu8_epi16(shortTexels(v, st, x0, x1));

    FrameQuad<false> frame;
    frame.load(frameAt);
    const M md = M::of(d, gFastColour);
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

// The loops of a PlainModes state: with AVX2 eight pixels a group, and the
// short span in one register.
template <bool SHORT, int ZK, class M>
FastSpanFunction plainLoop()
{
    if (gSpansAvx2)
        return SHORT ? plainShortAvx2<ZK, M> : plainSpanAvx2<ZK, M>;
    return spanLoop<SHORT, ZK, true, false, M>();
}

// The loops of a CopyModes state: with AVX2 eight pixels a group; a span
// inside one group of four keeps the four-pixel pass.
template <bool SHORT, class M>
FastSpanFunction copyLoop(const DrawState& d)
{
    const bool fb16 = d.fbBits == 16;
    if (gSpansAvx2 && !SHORT)
        return fb16 ? copySpanAvx2<true, M> : copySpanAvx2<false, M>;
    return fb16 ? spanLoop<SHORT, ZK_NONE, true, true, M>() : spanLoop<SHORT, ZK_NONE, true, false, M>();
}

template <bool SHORT, int ZK>
FastSpanFunction pickTextureLoop(const DrawState& d)
{
    if constexpr (ZK == ZK_NONE) {
        if (CopyModes<COPY_SOURCE>::takes(d))
            return copyLoop<SHORT, CopyModes<COPY_SOURCE>>(d);
        if (CopyModes<COPY_SUBTRACT>::takes(d))
            return copyLoop<SHORT, CopyModes<COPY_SUBTRACT>>(d);
    }
    if (PlainModes<PLAIN_STANDARD>::takes(d))
        return plainLoop<SHORT, ZK, PlainModes<PLAIN_STANDARD>>();
    if (PlainModes<PLAIN_ADDITIVE>::takes(d))
        return plainLoop<SHORT, ZK, PlainModes<PLAIN_ADDITIVE>>();
    if (d.fbBits == 16)
        return d.tme ? spanLoop<SHORT, ZK, true, true>() : spanLoop<SHORT, ZK, false, true>();
    return d.tme ? spanLoop<SHORT, ZK, true, false>() : spanLoop<SHORT, ZK, false, false>();
}

// One loop per depth kind, texturing and frame format (32 or 16 bits), the
// plain states' eight and the copies' four: 28 of each kind, and beside them
// the plain states' and the copies' AVX2 loops.
template <bool SHORT>
FastSpanFunction pickLoop(const DrawState& d)
{
    if (!d.zRead && !d.zWrite)
        return pickTextureLoop<SHORT, ZK_NONE>(d);
    switch (d.zBits) {
    case 32: return pickTextureLoop<SHORT, ZK_32>(d);
    case 24: return pickTextureLoop<SHORT, ZK_24>(d);
    default: return pickTextureLoop<SHORT, ZK_16>(d);
    }
}

FastSpanFunction pickFast(const DrawState& d) { return pickLoop<false>(d); }

// The short-span twin of the fast loop the state takes. Not for a texture
// that is the frame itself, whose spans the fast loop checks one by one.
FastSpanFunction pickShort(const DrawState& d)
{
    if (d.fge || (d.tme && textureIsFrame(d)))
        return nullptr;
    return pickLoop<true>(d);
}

#endif

bool gGenericOnly = false;
bool gReferenceSetup = false;

bool isFast(const DrawState& d)
{
#if defined(__SSE2__)
    return !gGenericOnly && fastEligible(d);
#else
    (void)d;
    return false;
#endif
}

// The general loop of a state; a state the fast loop takes has it too, for
// the spans the fast one leaves to it.
SpanFunction pickSpan(const DrawState& d) { return d.fbBits == 32 ? pickTexture<true>(d) : pickTexture<false>(d); }

// ---------------------------------------------------------------------------
// Primitive set-up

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
        return lanesAvx2(p, _mm256_set1_pd(16.0 * px - p.x0), _mm256_set1_pd(16.0 * py - p.y0), NEEDS ? NEEDS : needs);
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

    // The spans of `count` rows from y inside the scissor's rows, each
    // already clipped to its columns: row i from ranges[i][left] to
    // ranges[i][left ^ 1] (exclusive; none where that is not above). What
    // every span looks up is held across the batch. AVX2: called from AVX2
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
        FastSpan s;
        for (int i = 0; i < count; ++i, ++y) {
            const int x0 = ranges[i][left], x1 = ranges[i][left ^ 1];
            if (x0 >= x1 || rowHidden(hidden, y))
                continue;
            s.v = FastStart<AVX2>::template at<NEEDS>(planes, x0, y, needs);
            s.y = y;
            s.x0 = x0;
            s.x1 = x1;
            if (x1 - (x0 & ~3) <= narrowMost) {
                ++gStats.shortSpans;
                narrow(state, s, planes, steps, lanes);
            } else {
                wide(state, s, planes, steps, lanes);
            }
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

Vtx convert(const DrawState& d, const GsVertex& v)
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

void flatPlanes(Planes& p, const Vtx& ref, const Vtx& values)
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
void flatColour(Planes& p, const Vtx& last)
{
    for (int i : {A_R, A_G, A_B, A_A}) {
        p.v0[i] = last.a[i];
        p.gx[i] = 0.0;
        p.gy[i] = 0.0;
    }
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

struct Edge {
    int64_t x0, y0, dx, dy;
    // First pixel at or right of the edge on sample row y (12.4).
    int64_t pixelAt(int64_t y) const { return ceilDiv(x0 * dy + (y - y0) * dx, 16 * dy); }
};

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
AVX2_FN inline void vertexQuads(const GsVertex& x, uint32_t zMax, __m256d quad[3])
{
    uint32_t rgba, uv;
    uint64_t st;
    std::memcpy(&rgba, &x.r, 4);
    std::memcpy(&st, &x.s, 8);
    std::memcpy(&uv, &x.u, 4);
    quad[0] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(rgba))));
    const __m128d fz = _mm_setr_pd(x.fog, static_cast<double>(std::min(x.z, zMax)));
    const __m128d sd = _mm_cvtps_pd(_mm_castsi128_ps(_mm_cvtsi64_si128(static_cast<long long>(st))));
    quad[1] = _mm256_insertf128_pd(_mm256_castpd128_pd256(fz), sd, 1);
    const __m128d ud = _mm_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_cvtsi32_si128(static_cast<int>(uv))));
    const __m128d qd = _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(&x.q));
    quad[2] = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_unpacklo_pd(qd, ud)),
                                   _mm_unpackhi_pd(ud, _mm_setzero_pd()), 1);
}

// PlanePairs::make() on four attributes; returns their x gradients.
AVX2_FN inline __m256d makeQuad(Planes& p, int i, const __m256d a[3][3], int q, __m256d fdx1, __m256d fdy1,
                                __m256d fdx2, __m256d fdy2, __m256d inv)
{
    const __m256d d1 = _mm256_sub_pd(a[1][q], a[0][q]), d2 = _mm256_sub_pd(a[2][q], a[0][q]);
    const __m256d gx = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d1, fdy2), _mm256_mul_pd(d2, fdy1)), inv);
    _mm256_storeu_pd(p.v0 + i, a[0][q]);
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
    __m256d a[3][3];
    for (int k = 0; k < 3; ++k)
        vertexQuads(*v[k], d.zMax, a[k]);
    __m256d gxRgba = _mm256_setzero_pd();
    if (gouraud) {
        gxRgba = makeQuad(p, A_R, a, 0, fdx1, fdy1, fdx2, fdy2, inv);
    } else {
        _mm256_storeu_pd(p.v0 + A_R, a[2][0]);
        _mm256_storeu_pd(p.gx + A_R, gxRgba);
        _mm256_storeu_pd(p.gy + A_R, gxRgba);
    }
    const __m256d gxFzst = makeQuad(p, A_F, a, 1, fdx1, fdy1, fdx2, fdy2, inv);
    const __m256d gxQuv = makeQuad(p, A_Q, a, 2, fdx1, fdy1, fdx2, fdy2, inv);
    // Zero over zero differences: the spare's gradients are zeros of either sign.
    p.gx[A_COUNT] = p.gy[A_COUNT] = 0.0;
    return stepsOfQuads(p, gxRgba, gxFzst, gxQuv, dr.needs, dr.steps);
}

bool gPlanesAvx2 = gEvaluateHasAvx2;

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
    if (std::max<int64_t>(ceil16(xMin), d.scx0) > std::min<int64_t>((xMax - 1) >> 4, d.scx1))
        return false;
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
    constexpr int kBatch = 16;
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

#if defined(__SSE2__)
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

// Without the straight-line vectoriser: it packs the corners' x and y into
// vectors only to take them out again for the integer arithmetic, some ten
// instructions a triangle more than the scalar code. The planes are made four
// attributes at a time, and the rows walked two at a time.
AVX2_FN NO_SLP_VECTORIZE void drawTriangleAvx2(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2, bool gouraud)
{
    const DrawState& d = *dr.d;
    TriangleRows t;
    if (!triangleRows(d, v0, v1, v2, t))
        return;
    const Point &top = t.top, &mid = t.mid, &bottom = t.bottom;
    // One division for the planes and the three edges.
    const __m256d dens = _mm256_setr_pd(static_cast<double>(t.area), static_cast<double>(16 * (bottom.y - top.y)),
                                        static_cast<double>(16 * (mid.y - top.y)),
                                        static_cast<double>(16 * (bottom.y - mid.y)));
    const __m256d inverses = _mm256_div_pd(_mm256_set1_pd(1.0), dens);

    // The rows' ranges a batch at a time, as the SSE2 walk queues them; two
    // rows a store, so the last store may go one row past the triangle's,
    // which is not drawn.
    EdgeRows rows;
    rows.start(top, mid, bottom, t.yFirst, t.yMid, dens, inverses);
    const __m256d lo = _mm256_set1_pd(d.scx0), hi = _mm256_set1_pd(d.scx1 + 1.0);
    const int leftLane = t.midOnLeft ? 1 : 0;
    constexpr int kBatch = 16;
    int32_t ranges[kBatch][2];
    int64_t py = t.yFirst;
    int queued = queueRowBatch<kBatch>(rows, lo, hi, ranges, py, t.yEnd);
    // The first batch comes before the planes: a triangle that covers no
    // pixel's sample point though it reaches a sample row and column (about
    // one in four of a match's that come this far, the crowd's and the far
    // players' slivers) ends here without them.
    if (py >= t.yEnd && !anyPixel(ranges, static_cast<int>(t.yEnd - t.yFirst), leftLane))
        return;
    dr.setLanes(trianglePlanesAvx2(dr, t.v, t.dx1, t.dy1, t.dx2, t.dy2, _mm256_cvtsd_f64(inverses), gouraud));

    int64_t queuedFrom = t.yFirst;
    while (py < t.yEnd) {
        // A whole batch with rows after it.
        dr.runRows<true>(static_cast<int>(queuedFrom), ranges, queued, leftLane);
        queuedFrom += queued;
        queued = queueRowBatch<kBatch>(rows, lo, hi, ranges, py, t.yEnd);
    }
    dr.runRows<true>(static_cast<int>(queuedFrom), ranges, static_cast<int>(t.yEnd - queuedFrom), leftLane);
}
#endif

// Out of line as the AVX2 one is: the caller then sets up no frame for it.
__attribute__((noinline)) void drawTriangleSse(Drawer& dr, const GsVertex* v0, const GsVertex* v1, const GsVertex* v2,
                                               bool gouraud)
{
    triangleWith(dr, v0, v1, v2, gouraud);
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

void drawSprite(Drawer& dr, const Vtx& a, const Vtx& b)
{
    if (a.x == b.x || a.y == b.y)
        return;
    Planes& p = dr.planes;
    p.x0 = a.x;
    p.y0 = a.y;
    for (int i = 0; i < A_COUNT; ++i) {
        p.v0[i] = b.a[i];
        p.gx[i] = 0.0;
        p.gy[i] = 0.0;
    }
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
// matched, on the writer's thread.
std::atomic<const GsRegs*> gLiveRegs{nullptr};
uint64_t gLiveGeneration = 1;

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
    FastColour colour{};
    GsTexelSampler sampler{};
#endif
    unsigned needs = 0;          // attributes the pixels use
    unsigned hiddenRows = 0;     // Drawer::hiddenRows of the state
    bool drawsNothing = false;   // every pixel fails a test that keeps nothing
    Palette palette;             // the state's texture's, when indexed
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

void findPalette(Palette& out, uint64_t key)
{
    for (const KeptState& k : gCache.kept)
        if (k.palette.key == key && &k.palette != &out) {
            out = k.palette;
            return;
        }
}

// The loops' copies of what a fast state gives them.
void makeCurrent(KeptState& k)
{
    gCache.current = &k;
    k.lastUse = ++gCache.uses;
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
    k.drawsNothing = d.zNever || (d.ate && d.atst == ATST_NEVER && d.afail == AFAIL_KEEP);
#if defined(__SSE2__)
    k.fastSpan = k.fast ? pickFast(d) : nullptr;
    k.shortSpan = k.fast ? pickShort(d) : nullptr;
    if (k.fast) {
        k.colour = fastColour(d, d.tme);
        if (d.tme)
            k.sampler = texelSampler(d);
    }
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
    if (diff == 0 && live && gCache.generation == gLiveGeneration)
        return k;
    diff |= stateDiffers(k.regs, regs);
    gCache.generation = live ? gLiveGeneration : 0;
    if (diff != 0)
        switchState(regs, prim, clutVersion);
    return *gCache.current;
}

} // namespace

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
    dr.planes.v0[A_COUNT] = dr.planes.gx[A_COUNT] = dr.planes.gy[A_COUNT] = 0.0;
    dr.d = &d;
    dr.span = k.span;
    dr.reference = gReferenceSetup;
    dr.needs = k.needs;
    dr.hiddenRows = k.hiddenRows;
#if defined(__SSE2__)
    dr.fastSpan = k.fastSpan;
    dr.shortSpan = gReferenceSetup ? nullptr : k.shortSpan;
#endif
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

void gsTex0Written(const GsRegs& regs, int context, uint64_t tex0)
{
    (void)context;   // CBP0/CBP1 and the CLUT buffer are shared by both contexts
    int psm = static_cast<int>(field(tex0, 20, 6));
    if (!isIndexed(psm))
        return;
    uint32_t cbp = field(tex0, 37, 14);
    switch (field(tex0, 61, 3)) {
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

GsRasterStats gsRasterStats() { return gStats; }

void gsRasterUseGeneralPath(bool on)
{
    gsBandsFlush();
    gGenericOnly = on;
    gCache.invalidate();
    ++gClutVersion;   // drawing threads keep their own decoded state, keyed on it
}

void gsRasterUseReferenceSetup(bool on) { gReferenceSetup = on; }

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

void gsRasterReset()
{
    std::memset(gClut, 0, sizeof(gClut));
    gCbp0 = 0;
    gCbp1 = 0;
    ++gClutVersion;
    gCache.invalidate();
}

const uint16_t* gsClutBuffer() { return gClut; }
uint32_t gsClutVersion() { return gClutVersion; }

void gsRasterDrawWithClut(const uint16_t* clut, uint32_t version)
{
    gDrawClut = clut;
    gDrawClutVersion = version;
}
