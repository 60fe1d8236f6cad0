// The general span loop, texture sampling with its filters, and the loop's
// choice by frame format, texture kind and filter.
#include "host/gs/GsSpanGeneral.h"

#include <cmath>

namespace gsraster {

namespace {

// ---------------------------------------------------------------------------
// Texture sampling


// In line in every loop, as sample() below is: the bilinear filter fetches
// four texels a pixel, and this file holds more loops than the inliner's
// growth limits would otherwise take.
__attribute__((always_inline)) inline uint32_t fetch(const TexState& t, int kind, uint32_t u, uint32_t v)
{
    uint32_t a = t.surf.at(u, v);
    switch (kind) {
    case KIND_CT32: return gsLoadWord(a);
    case KIND_CT24: return expand24(gsLoadWord(a), t.texa);
    case KIND_CT16: return expand16(gsLoadHalf(a), t.texa);
    case KIND_T8: return t.pal[gsLoadByte(a)];
    case KIND_T4: return t.pal[gsLoadNibble(a)];
    // The palette index is the top byte of the 32-bit word; the two kinds below take 4 bits each
    // from that same byte, bits 24 to 27 and bits 28 to 31.
    case KIND_T8H: return t.pal[gsLoadWord(a) >> 24];
    case KIND_T4HL: return t.pal[(gsLoadWord(a) >> 24) & 15];
    default: return t.pal[gsLoadWord(a) >> 28];
    }
}

// Spreads RGBA into four 16-bit lanes so that all channels are weighted by
// one multiplication.
inline uint64_t spread(uint32_t c) { return (c & 0x00FF00FFu) | (uint64_t{c & 0xFF00FF00u} << 24); }
// Undoes spread(): red and blue sit in the low two lanes, green and alpha in the high two, which
// the shift by 24 brings back to bits 8 to 15 and 24 to 31.
inline uint32_t unspread(uint64_t x) { return static_cast<uint32_t>(x & 0x00FF00FFu) | static_cast<uint32_t>((x >> 24) & 0xFF00FF00u); }

// Bilinear weights have 4 fraction bits, the precision of U and V.
inline uint32_t bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fu, uint32_t fv)
{
    // Each pair of weights sums to 16, so the two passes together scale by 256. A lane reaches at
    // most 255 * 256 = 65280, which fits 16 bits, so no channel carries into the next.
    uint64_t top = spread(c00) * (16 - fu) + spread(c10) * fu;
    uint64_t bottom = spread(c01) * (16 - fu) + spread(c11) * fu;
    uint64_t mixed = top * (16 - fv) + bottom * fv;
    // The shift moves the low bits of each lane into the top of the one below, and the mask
    // removes them. With c00 = 0, c10 = 255, fu = 4 and fv = 0 a channel gives 255 * 4 * 16 =
    // 16320, and 16320 >> 8 = 63.
    return unspread((mixed >> 8) & 0x00FF00FF00FF00FFull);
}

// u16, v16: texel coordinates in 1/16 texels. Texel centres lie at +8.
template <int KIND>
__attribute__((always_inline)) inline uint32_t sample(const TexState& t, int u16, int v16, bool linear)
{
    // A negative KIND means the kind is read from the state at run time; otherwise it is a
    // constant and the switch in fetch() can fold away.
    int kind = KIND < 0 ? t.kind : KIND;
    if (!linear) {
        uint32_t u = static_cast<uint32_t>(wrapCoord(u16 >> 4, t.wms, t.widthMask, t.minu, t.maxu));
        uint32_t v = static_cast<uint32_t>(wrapCoord(v16 >> 4, t.wmt, t.heightMask, t.minv, t.maxv));
        return fetch(t, kind, u & 2047, v & 2047);
    }
    // Moves the origin to the texel centres, so that the whole part names the left or upper
    // neighbour and the low 4 bits its distance. u16 = 8 gives texel 0 with weight 0 for the next
    // one; u16 = 0 gives -8, which is texel -1 with fu = 8, an even mix of texels -1 and 0.
    int uu = u16 - 8, vv = v16 - 8;
    uint32_t fu = uu & 15, fv = vv & 15;
    uint32_t u0 = static_cast<uint32_t>(wrapCoord(uu >> 4, t.wms, t.widthMask, t.minu, t.maxu)) & 2047;
    // The neighbour is wrapped on its own, after the addition, so that a pair astride the
    // texture's edge takes its second texel from wherever the wrap mode puts it.
    uint32_t u1 = static_cast<uint32_t>(wrapCoord((uu >> 4) + 1, t.wms, t.widthMask, t.minu, t.maxu)) & 2047;
    uint32_t v0 = static_cast<uint32_t>(wrapCoord(vv >> 4, t.wmt, t.heightMask, t.minv, t.maxv)) & 2047;
    uint32_t v1 = static_cast<uint32_t>(wrapCoord((vv >> 4) + 1, t.wmt, t.heightMask, t.minv, t.maxv)) & 2047;
    return bilerp(fetch(t, kind, u0, v0), fetch(t, kind, u1, v0), fetch(t, kind, u0, v1), fetch(t, kind, u1, v1), fu, fv);
}

// Float texture coordinate to 1/16 texels, floor, saturated well outside any
// texture so that Q = 0 or huge S/T cannot overflow.
inline int texel16(float c)
{
    // Written as a negated comparison so that NaN, as from 0 / 0, is caught here too and never
    // reaches the integer conversion.
    if (!(c > -1048576.0f))
        return -1048576;
    if (!(c < 1048576.0f))
        return 1048576;
    // The conversion truncates toward zero, so negative fractions need the correction: -0.5
    // becomes 0, which is greater than -0.5, and so -1.
    int i = static_cast<int>(c);
    return (static_cast<float>(i) > c) ? i - 1 : i;
}

// LOD decides between the magnification and the minification filter.
inline bool linearAt(const TexState& t, float q)
{
    float lod = t.lodK;
    if (!t.lcm) {
        float aq = std::fabs(q);
        // This is log2(1 / |q|), with 64 in place of the infinity that q = 0 would give. For q =
        // 0.25 and lodL = 0 it adds 2 to lodK.
        float l2 = aq > 0.0f ? -std::log2(aq) : 64.0f;
        lod += l2 * static_cast<float>(1 << t.lodL);
    }
    return lod > 0.0f ? t.minLinear : t.magLinear;
}

// ---------------------------------------------------------------------------
// The span loop: one row of pixels with the whole pixel pipeline.

enum TexPath { TEX_NONE, TEX_CT32, TEX_T8, TEX_ANY };
// FILTER_LOD decides for each pixel through linearAt(); the other two are fixed for the whole
// loop.
enum FilterPath { FILTER_NEAREST, FILTER_LINEAR, FILTER_LOD };

inline bool alphaPasses(int atst, int a, int ref)
{
    switch (atst) {
    case GS_ATST_NEVER: return false;
    case GS_ATST_ALWAYS: return true;
    case GS_ATST_LESS: return a < ref;
    case GS_ATST_LEQUAL: return a <= ref;
    case GS_ATST_EQUAL: return a == ref;
    case GS_ATST_GEQUAL: return a >= ref;
    case GS_ATST_GREATER: return a > ref;
    default: return a != ref;
    }
}

// Computes ((A - B) * C >> 7) + D for one channel, where a factor of 128 stands for 1. A selector
// that is neither source nor destination gives 0. With A = source 200, B = D = destination 100 and
// C = 64 the result is (100 * 64 >> 7) + 100 = 150. It may leave 0 to 255; the caller clamps or
// wraps it.
inline int blendChannel(const DrawState& d, int cs, int cd, int c)
{
    int a = d.ba == GS_BLEND_CS ? cs : (d.ba == GS_BLEND_CD ? cd : 0);
    int b = d.bb == GS_BLEND_CS ? cs : (d.bb == GS_BLEND_CD ? cd : 0);
    int dd = d.bd == GS_BLEND_CS ? cs : (d.bd == GS_BLEND_CD ? cd : 0);
    return (((a - b) * c) >> 7) + dd;
}

// Draws pixels x0 up to but not including x1 of row y, with v holding the attributes at x0. The
// template arguments settle the frame format, texture kind, filter and coordinate type, and must
// agree with d, as the pick functions below see to. All other options are tested per pixel. Memory
// is written only after the depth, alpha and destination alpha tests.
template <bool FB32, int TEX, int FILTER, bool PERSP>
void drawSpan(const DrawState& d, int y, int x0, int x1, SpanValues v, const SpanSteps& st)
{
    constexpr int KIND = TEX == TEX_CT32 ? KIND_CT32 : (TEX == TEX_T8 ? KIND_T8 : -1);
    const TexState& t = d.tex;
    GsRowAddress fr = gsRowAddress(d.fpsm, d.fbp, d.fbw, static_cast<uint32_t>(y));
    GsRowAddress zr = gsRowAddress(d.zpsm, d.zbp, d.fbw, static_cast<uint32_t>(y));
    const int* dither = d.dimx[y & 3];
    // S, T and Q are computed as start + i * step from these copies, so rounding errors do not
    // build up along the span.
    const float s0 = v.s, t0 = v.t, q0 = v.q;

    // The stepping stands in the loop header so that a pixel rejected with continue still advances
    // every interpolant.
    for (int x = x0, i = 0; x < x1; ++x, ++i, v.r = wrapAdd(v.r, st.r), v.g = wrapAdd(v.g, st.g), v.b = wrapAdd(v.b, st.b),
             v.a = wrapAdd(v.a, st.a), v.f = wrapAdd(v.f, st.f), v.z += st.z, v.u = wrapAdd(v.u, st.u), v.v = wrapAdd(v.v, st.v)) {
        // Depth test first: a pixel that fails it changes nothing.
        int64_t zf = v.z >> 16;
        // Interpolation can run past either end of the depth range, so the value is clamped to
        // what the format holds, not wrapped.
        uint32_t z = zf < 0 ? 0 : (zf > d.zMax ? d.zMax : static_cast<uint32_t>(zf));
        uint32_t za = 0;
        if (d.zRead || d.zWrite)
            za = zr.at(static_cast<uint32_t>(x));
        if (d.zRead) {
            // For word formats the mask with zMax drops bits that are not depth before the
            // comparison.
            uint32_t old = d.zBits == 16 ? gsLoadHalf(za) : (gsLoadWord(za) & d.zMax);
            if (d.ztst == GS_ZTST_GEQUAL ? z < old : z <= old)
                continue;
        }

        // Drops the 16 fraction bits, then clamps, since steps can carry a colour outside 0 to
        // 255.
        int r = clamp255(v.r >> 16), g = clamp255(v.g >> 16), b = clamp255(v.b >> 16), a = clamp255(v.a >> 16);

        if constexpr (TEX != TEX_NONE) {
            int u16, v16;
            float q = 1.0f;
            if constexpr (PERSP) {
                float fi = static_cast<float>(i);
                float s = s0 + st.s * fi, tt = t0 + st.t * fi;
                q = q0 + st.q * fi;
                // A zero q makes an infinity or NaN here, which texel16() turns into a bound.
                u16 = texel16(s / q * t.scaleU);
                v16 = texel16(tt / q * t.scaleV);
            } else {
                u16 = v.u >> 16;
                v16 = v.v >> 16;
            }
            // Without perspective q stays 1, its logarithm is 0, and lodK alone picks the filter.
            bool linear = FILTER == FILTER_LINEAR || (FILTER == FILTER_LOD && linearAt(t, q));
            uint32_t c = sample<KIND>(t, u16, v16, linear);
            int tr = static_cast<int>(c & 0xFF), tg = static_cast<int>((c >> 8) & 0xFF);
            int tb = static_cast<int>((c >> 16) & 0xFF), ta = static_cast<int>(c >> 24);
            switch (t.tfx) {
            case GS_TFX_MODULATE:
                // A texel value of 128 leaves the colour as it is: 200 * 128 >> 7 = 200, while 200
                // * 255 >> 7 = 398 saturates to 255.
                r = std::min((r * tr) >> 7, 255);
                g = std::min((g * tg) >> 7, 255);
                b = std::min((b * tb) >> 7, 255);
                if (t.tcc)
                    a = std::min((a * ta) >> 7, 255);
                break;
            case GS_TFX_DECAL:
                r = tr;
                g = tg;
                b = tb;
                if (t.tcc)
                    a = ta;
                break;
            case GS_TFX_HIGHLIGHT:
            case GS_TFX_HIGHLIGHT2:
                // The colours add the interpolated alpha, so they must be worked out before a is
                // replaced below.
                r = std::min(((r * tr) >> 7) + a, 255);
                g = std::min(((g * tg) >> 7) + a, 255);
                b = std::min(((b * tb) >> 7) + a, 255);
                if (t.tcc)
                    a = t.tfx == GS_TFX_HIGHLIGHT ? std::min(ta + a, 255) : ta;
                break;
            }
        }

        if (d.fge) {
            // f weights the pixel's own colour and 255 - f the fog colour; alpha is left alone.
            int f = clamp255(v.f >> 16);
            r = (f * r + (255 - f) * d.fogR) >> 8;
            g = (f * g + (255 - f) * d.fogG) >> 8;
            b = (f * b + (255 - f) * d.fogB) >> 8;
        }

        bool fbWrite = true, zWrite = d.zWrite, alphaWrite = true;
        // A failed alpha test does not always drop the pixel: afail chooses which of colour, frame
        // alpha and depth are still written. The default case writes colour only.
        if (d.ate && !alphaPasses(d.atst, a, d.aref)) {
            switch (d.afail) {
            case GS_AFAIL_KEEP: continue;
            case GS_AFAIL_FB_ONLY: zWrite = false; break;
            case GS_AFAIL_ZB_ONLY: fbWrite = false; break;
            default: zWrite = false; alphaWrite = false; break;
            }
        }

        uint32_t fa = fr.at(static_cast<uint32_t>(x));
        uint32_t old = 0;
        // When fbRead is clear, old stays 0. A state that blends, masks frame bits, tests
        // destination alpha or may preserve alpha therefore needs it set, or the kept bits would
        // be stored as 0.
        if (d.fbRead)
            old = (FB32 || d.fbBits != 16) ? gsLoadWord(fa) : gsLoadHalf(fa);
        // Compares the top alpha bit of the stored pixel, bit 31 in 32-bit frames and bit 15 in
        // 16-bit ones, with datm. A mismatch skips the depth write as well.
        if (d.date && ((old & (FB32 || d.fbBits == 32 ? 0x80000000u : 0x8000u)) != 0) != (d.datm != 0))
            continue;

        if (fbWrite) {
            // With pabe set, only pixels whose alpha has bit 7 set are blended; the rest keep
            // their source colour.
            if (d.abe && (!d.pabe || (a & 0x80))) {
                int cr, cg, cb, ad;
                if (FB32 || d.fbBits != 16) {
                    cr = static_cast<int>(old & 0xFF);
                    cg = static_cast<int>((old >> 8) & 0xFF);
                    cb = static_cast<int>((old >> 16) & 0xFF);
                    // A 24-bit frame has no alpha of its own, so 128, a factor of 1, stands in.
                    ad = (FB32 || d.fbBits == 32) ? static_cast<int>(old >> 24) : 0x80;
                } else {
                    // Five-bit channels widen by a shift alone, so 31 becomes 248.
                    cr = static_cast<int>((old & 0x1F) << 3);
                    cg = static_cast<int>(((old >> 5) & 0x1F) << 3);
                    cb = static_cast<int>(((old >> 10) & 0x1F) << 3);
                    ad = (old & 0x8000) ? 0x80 : 0;
                }
                int c = d.bc == GS_BLEND_AS ? a : (d.bc == GS_BLEND_AD ? ad : d.fix);
                r = blendChannel(d, r, cr, c);
                g = blendChannel(d, g, cg, c);
                b = blendChannel(d, b, cb, c);
            }
            // Dither comes after blending but before the clamp, so sums pushed outside 0 to 255
            // are still brought back into range.
            if (!FB32 && d.dither) {
                int dm = dither[x & 3];
                r += dm;
                g += dm;
                b += dm;
            }
            // Without colclamp a channel wraps: 260 becomes 4 and -1 becomes 255.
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
            // Bits set in keep come from the old pixel. The mask is applied to the packed value,
            // so fbmsk and alphaBits must be in the frame format's own layout.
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

        // zWrite may have been cleared by the alpha test. A 24-bit store puts back the word's top
        // byte, which is not depth.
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

// Together with the two functions below, turns run-time choices into template arguments, one per
// level.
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
    // Without a texture the filter and coordinate type do not matter, so one loop serves.
    if (!d.tme)
        return drawSpan<FB32, TEX_NONE, FILTER_NEAREST, false>;
    const TexState& t = d.tex;
    // When both filters agree the level of detail cannot change the outcome, and the loop that
    // works out a logarithm per pixel is avoided.
    int filter = t.magLinear == t.minLinear ? (t.magLinear ? FILTER_LINEAR : FILTER_NEAREST) : FILTER_LOD;
    if (t.kind == KIND_CT32)
        return pickFilter<FB32, TEX_CT32>(filter, !d.fst);
    if (t.kind == KIND_T8)
        return pickFilter<FB32, TEX_T8>(filter, !d.fst);
    // Other texture kinds share a loop that reads the kind from the state.
    return pickFilter<FB32, TEX_ANY>(filter, !d.fst);
}

} // namespace

// Only 32-bit frames may take the true form, which ignores fbBits and never dithers; the other
// form tells 24 and 16 bits apart per pixel. The choice rests on fbBits, tme, fst, the texture
// kind and both filters, so pick again when any of them changes.
SpanFunction pickSpan(const DrawState& d) { return d.fbBits == 32 ? pickTexture<true>(d) : pickTexture<false>(d); }

} // namespace gsraster
