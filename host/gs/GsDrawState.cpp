// The drawing state decoded from the register file: frame, depth, pixel
// tests, blending, scissor, fog and the texture of the primitive's context.
#include "host/gs/GsRasterState.h"

namespace gsraster {

namespace {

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

} // namespace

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

} // namespace gsraster
