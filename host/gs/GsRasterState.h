// The rasteriser's view of the drawing state: what the register file says
// about the frame, the depth buffer, the pixel tests, blending and the
// texture, decoded once for the thousands of primitives drawn with it, and
// the addressing and colour conversions every stage shares. Private to the
// rasteriser's files (GsRaster*.cpp, GsSpan*.cpp, GsTriangle.cpp, GsClut.cpp).
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/gs/GsMemory.h"
#include "host/gs/GsRaster.h"
#include "host/gs/GsState.h"

namespace gsraster {


inline bool isIndexed(int psm)
{
    return psm == GS_PSMT8 || psm == GS_PSMT4 || psm == GS_PSMT8H || psm == GS_PSMT4HL || psm == GS_PSMT4HH;
}

inline bool isFourBit(int psm) { return psm == GS_PSMT4 || psm == GS_PSMT4HL || psm == GS_PSMT4HH; }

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

inline Surface makeSurface(int psm, uint32_t bp, uint32_t bw)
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
// entries and a 32-bit one 256. Its version changes with every load that may
// change it (GsClut.cpp).

extern uint16_t gClut[512];
extern uint32_t gClutVersion;

// The CLUT buffer this thread decodes palettes from: the live one, or the
// copy a queued primitive took with its registers (null: the live one). A
// version names one content of the buffer whichever copy holds it.
inline thread_local const uint16_t* gDrawClut;
inline thread_local uint32_t gDrawClutVersion;
inline const uint16_t* drawClut() { return gDrawClut ? gDrawClut : gClut; }
inline uint32_t drawClutVersion() { return gDrawClut ? gDrawClutVersion : gClutVersion; }

// A texture's palette as RGBA words, and what it was built from: the CLUT
// buffer's version, the entry count and format, the offset and TEXA.
struct Palette {
    uint64_t key = 0;
    alignas(16) uint32_t colours[256] = {};
};

// Every kept drawing state has a palette of its own (see StateCache, GsRaster.cpp);
// palette() looks for one built from the same key before building it again.
void findPalette(Palette& out, uint64_t key);

// The palette of an indexed texture (psm) whose CLUT has format cpsm and
// starts at entry csa * 16 of the buffer: out's colours, rebuilt only where
// out (or another kept state's palette) was built from something else.
const uint32_t* palette(int psm, int cpsm, uint32_t csa, const Texa& texa, Palette& out);

// Clears the CLUT buffer and the load registers CBP0/CBP1.
void resetClut();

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

// A texture coordinate (whole texels) wrapped as CLAMP's mode says.
inline int wrapCoord(int c, int mode, uint32_t sizeMask, int lo, int hi)
{
    switch (mode) {
    case GS_WRAP_REPEAT: return c & static_cast<int>(sizeMask);
    case GS_WRAP_CLAMP: return c < 0 ? 0 : (c > static_cast<int>(sizeMask) ? static_cast<int>(sizeMask) : c);
    case GS_WRAP_REGION_CLAMP: return c < lo ? lo : (c > hi ? hi : c);
    default: return (c & lo) | hi;
    }
}

// Decodes the registers of PRIM's context (prim: PRIM attributes) into d;
// an indexed texture's palette is built into pal.
void decodeState(const GsRegs& regs, uint64_t prim, DrawState& d, Palette& pal);

// Primitives and spans drawn on this thread (gsRasterStats).
inline thread_local GsRasterStats gStats;

} // namespace gsraster
