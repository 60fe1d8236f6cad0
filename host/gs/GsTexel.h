// Texel fetching for the rasteriser's fast pixel loop: a run of up to
// GS_TEXEL_BLOCK pixels of one span is textured at once, its swizzled texel
// addresses computed four (SSE2) or eight (AVX2) at a time.
// The AVX2 code is chosen at run time, so one build serves every x86-64
// machine; both paths do the same integer and IEEE float operations as the
// general pixel loop and give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

// Texture formats the block fetch reads. The indexed ones go through the
// palette, which is already expanded to RGBA words; the 16-bit ones widen
// their 5:5:5:1 texels with TEXA's alphas, the 24-bit one takes TA0. The
// 24-bit one and the indices in a word's top bits (T8H, T4HL, T4HH) are laid
// out as PSMCT32.
enum GsTexelFormat {
    GS_TEXEL_CT32, GS_TEXEL_T8, GS_TEXEL_T4, GS_TEXEL_CT16, GS_TEXEL_CT16S,
    GS_TEXEL_CT24, GS_TEXEL_T8H, GS_TEXEL_T4HL, GS_TEXEL_T4HH, GS_TEXEL_FORMATS
};

// Both axes' wrap modes as the fetches are compiled for them
// (GsTexelSampler::wraps): repeated, clamped, or any other pair.
enum GsTexelWraps { GS_TEXEL_WRAPS_REPEAT, GS_TEXEL_WRAPS_CLAMP, GS_TEXEL_WRAPS_ANY };

// What the fetch needs of the texture of a drawing state, filled when the
// state is decoded.
struct GsTexelSampler {
    int format;              // GsTexelFormat
    bool linear;             // bilinear, otherwise nearest
    bool persp;              // coordinates from S/T/Q, otherwise from UV
    uint32_t base;           // buffer start in the format's unit (word, byte, nibble)
    uint32_t pagesPerRow;
    int wms, wmt;            // wrap modes as CLAMP_n gives them
    uint32_t widthMask, heightMask;   // size less one, at most 1023
    int minu, maxu, minv, maxv;
    float scaleU, scaleV;    // 16 x size: S/Q and T/Q to 1/16 texels
    const uint32_t* palette; // the indexed formats' colours
    uint32_t ta0, ta1;       // the 16- and 24-bit formats' alphas, in bits 24-31
    bool aem;                // black 16- and 24-bit texels transparent
    int wraps;               // both axes' wrap modes as one of the fetches' kinds (gsTexelPrepare)
    int kind;                // the fetch for all of the above, found once by gsTexelPrepare
    uint64_t paletteKey;     // what the indexed formats' palette was built from (0: none)
    // Whether the texture may be fetched from a resolved copy (see
    // GsTexelCopies): set by gsTexelPrepare where the copies serve its
    // format, wraps and size, cleared by a state that draws into it.
    bool copyable;
    uint32_t firstPage, lastPage;   // the pages of local memory the texture lies in
    // The cache's entry for it, looked up again once gsMemoryEpoch has moved
    // on since copyEpoch (GsTexel.cpp).
    mutable const struct GsTexelCopy* copy;
    mutable uint64_t copyEpoch;
    // The constants above that the AVX2 fetch reads, eight lanes each, and
    // the format's swizzle tables (see GsTexelSwizzle), made once per state
    // by gsTexelPrepare so that a short run starts without setting them up.
    struct Lanes {
        int32_t size[2][8], lo[2][8], hi[2][8];   // u then v: wrap size mask, region bounds
        int32_t pagesPerRow[8], base[8];
        uint32_t ta0[8], ta1[8];
        float scaleU[8], scaleV[8];
        uint32_t swizzle[2][3][8];   // x then y
        // The same for a run's last pixels, which carry u in lanes 0-3 and
        // v in lanes 4-7.
        int32_t sizeUV[8], loUV[8], hiUV[8];
        float scaleUV[8];
        // Constants of the fetch's arithmetic. The compiler builds each
        // anew in every call, three instructions a vector, where a load
        // from here costs none.
        uint32_t unitMask[8];                        // the format's address mask
        uint32_t one[8], eight[8], fifteen[8];
        uint32_t sixteens[8];                        // 16 in each 16-bit half
        // 16-bit texels: red and blue, their multiplier (a 16-bit one in the
        // low half) and their widened places; green; RGB.
        uint32_t redBlue16[8], redBlueTimes[8], redBlue32[8], green16[8], colour16[8];
        uint32_t columnGaps[8];                      // PSMCT32's address bits no texel column sets
    };
    alignas(32) Lanes lanes;
};

// Fills sampler.lanes from the other fields; before the first fetch.
void gsTexelPrepare(GsTexelSampler& sampler);

// Texture coordinates of a run. Pixel k of the run takes, with UV,
// u + k * du (16.16 fixed point of 1/16 texels, wrapping arithmetic) and,
// with S/T/Q, s + ds * i (and so on) with i = index + k, the pixel's index
// from the span start as a float.
struct GsTexelCoords {
    int32_t u, v, du, dv;
    float s, t, q, ds, dt, dq;
    float index;
};

constexpr int GS_TEXEL_BLOCK = 32;

// Texels of `count` pixels (1 to GS_TEXEL_BLOCK) as RGBA words into out,
// which has room for GS_TEXEL_BLOCK: up to the next multiple of 8 past count
// may be written. Pixels of a negative index lie before the span, whose
// first run starts on the group of eight its first pixel is in: no one
// reads them, and a perspective run may leave them out (their words then
// hold anything).
void gsTexelFetch(const GsTexelSampler& sampler, const GsTexelCoords& coords, int count, uint32_t* out);

// The texture's copy (see GsTexelCopies) that gsTexelFetch of `count`
// pixels reads, made now where that fetch would make it (its pixels
// counted towards it as that fetch counts them), or null where it has none:
// for a loop that takes its texels from the copy itself (GsTexelCopy.h).
const uint32_t* gsTexelCopyFor(const GsTexelSampler& sampler, int count);
// gsTexelFetch with its copy looked up already (gsTexelCopyFor's): from
// `copy` where it is not null, else from the texture in memory.
void gsTexelFetchFrom(const GsTexelSampler& sampler, const uint32_t* copy, const GsTexelCoords& coords, int count,
                      uint32_t* out);

// Texels of pixels 0 to 3 of each of `runs` runs (at most
// GS_TEXEL_QUAD_RUNS) into out[4 * r] to out[4 * r + 3], as gsTexelFetch
// gives them, in one call: the short rows of a tiny triangle. Only from the
// texture's copy (see GsTexelCopies), which nothing drawn can change while
// it is read: true where it has one, or one is made as gsTexelFetch would
// make it (no pixel counted towards it); false, with nothing written, where
// the runs are to be fetched one by one.
constexpr int GS_TEXEL_QUAD_RUNS = 8;
bool gsTexelFetchQuads(const GsTexelSampler& sampler, const GsTexelCoords* coords, int runs, uint32_t* out);

// Whether this machine runs the AVX2 fetch, and a switch that forces the
// SSE2 one (tests draw through both).
bool gsTexelHasAvx2();
void gsTexelForceSse(bool on);

// A texture that many pixels are fetched from is first resolved into a copy
// of its texels as the fetch mixes them (palettes looked up, 16- and 24-bit
// texels widened), row after row, with a column and a row more on either
// side: word (j * (w + 2) + i) of a w x h texture is the texel the wrap
// gives at (i - 1, j - 1). A bilinear pixel's two texels of a row are then
// side by side whatever the wrap, and no address is swizzled. The AVX2
// fetch keeps one copy per texture for every drawing thread, made by the
// first thread that finds it worth it and made again once its memory has
// been written (gsMemoryWritten); the pictures are the same bits.
// GS_COPIES_WORTHWHILE (the default) copies a texture once a quarter of its
// texels' worth of pixels have been fetched from it; tests copy every
// texture at its first fetch, or none.
enum GsTexelCopies { GS_COPIES_NONE, GS_COPIES_WORTHWHILE, GS_COPIES_ALWAYS };
void gsTexelUseCopies(GsTexelCopies use);
// Copies made so far by every thread, for measuring and tests.
uint64_t gsTexelCopiesMade();

// In-page texel offset of a format as the XOR of its x and y parts, three
// bits of the in-page coordinate to a table of 8: the swizzle only moves and
// XORs address bits, so this is exact. Exposed for the tests.
struct GsTexelSwizzle {
    uint32_t x[3][8], y[3][8];
};
const GsTexelSwizzle& gsTexelSwizzle(int format);
