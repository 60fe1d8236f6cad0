// The drawing state decoded from the register file: frame, depth, pixel
// tests, blending, scissor, fog and the texture of the primitive's context.
#include "host/gs/GsRasterState.h"

namespace gsraster {

namespace {

// Depth formats share the kind of the colour format with the same texel size, since only their
// addresses differ and those come from the surface. The default takes in the 32-bit formats,
// colour and depth alike.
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

// For an indexed format t.pal points into the caller's pal, so pal must outlive t and must not be
// refilled while t is still drawn with.
void decodeTexture(const GsRegs& regs, int ctx, TexState& t, Palette& pal)
{
    uint64_t tex0 = regs.r[GS_TEX0_1 + ctx];
    uint64_t clamp = regs.r[GS_CLAMP_1 + ctx];
    uint64_t tex1 = regs.r[GS_TEX1_1 + ctx];
    uint64_t texa = regs.r[GS_TEXA];

    t.psm = static_cast<int>(gsField(tex0, GS_TEX0_PSM));
    // Replaced before the kind and the surface are made, so that both agree on the same format.
    if (!gsIsValidPsm(t.psm))
        t.psm = GS_PSMCT32;
    t.kind = texelKind(t.psm);
    t.surf = makeSurface(t.psm, gsField(tex0, GS_TEX0_TBP0), gsField(tex0, GS_TEX0_TBW));
    // Sizes above 1024 do not exist; the field's larger values read as 1024.
    uint32_t tw = std::min<uint32_t>(gsField(tex0, GS_TEX0_TW), 10), th = std::min<uint32_t>(gsField(tex0, GS_TEX0_TH), 10);
    // With TW = 8 the mask is 255 and scaleU is 4096: 256 texels counted in sixteenths of a texel.
    t.widthMask = (1u << tw) - 1;
    t.heightMask = (1u << th) - 1;
    t.scaleU = static_cast<float>(16u << tw);
    t.scaleV = static_cast<float>(16u << th);
    t.tcc = gsField(tex0, GS_TEX0_TCC) != 0;
    t.tfx = static_cast<int>(gsField(tex0, GS_TEX0_TFX));

    t.wms = static_cast<int>(gsField(clamp, GS_CLAMP_WMS));
    t.wmt = static_cast<int>(gsField(clamp, GS_CLAMP_WMT));
    t.minu = static_cast<int>(gsField(clamp, GS_CLAMP_MINU));
    t.maxu = static_cast<int>(gsField(clamp, GS_CLAMP_MAXU));
    t.minv = static_cast<int>(gsField(clamp, GS_CLAMP_MINV));
    t.maxv = static_cast<int>(gsField(clamp, GS_CLAMP_MAXV));

    t.lcm = gsField(tex1, GS_TEX1_LCM) != 0;
    t.magLinear = gsField(tex1, GS_TEX1_MMAG) != 0;
    uint32_t mmin = gsField(tex1, GS_TEX1_MMIN);
    // Only level 0 is sampled: the mip-map filters keep their in-level part.
    t.minLinear = mmin == 1 || mmin == 4 || mmin == 5;
    t.lodL = static_cast<int>(gsField(tex1, GS_TEX1_L));
    int k = static_cast<int>(gsField(tex1, GS_TEX1_K));
    // K is a 12-bit two's complement number with four fraction bits: 0xFF0 becomes -16, which is
    // -1.0 as lodK.
    if (k & 0x800)
        k -= 0x1000;
    t.lodK = static_cast<float>(k) / 16.0f;

    t.texa.ta0 = gsField(texa, GS_TEXA_TA0);
    t.texa.aem = gsField(texa, GS_TEXA_AEM) != 0;
    t.texa.ta1 = gsField(texa, GS_TEXA_TA1);

    // Stays null for direct colour formats. TEXA has to be decoded by now, because 16-bit CLUT
    // entries are expanded with it and it is part of the palette's key.
    t.pal = nullptr;
    if (isIndexed(t.psm))
        t.pal = palette(t.psm, static_cast<int>(gsField(tex0, GS_TEX0_CPSM)), gsField(tex0, GS_TEX0_CSA), t.texa, pal);
}

} // namespace

// The context bit of prim picks one of two neighbouring registers, hence the "_1 + ctx" indices.
// The attributes come from prim alone, not from regs. Later fields build on earlier ones, above
// all on fbBits, so the order matters.
void decodeState(const GsRegs& regs, uint64_t prim, DrawState& d, Palette& pal)
{
    int ctx = static_cast<int>(gsField(prim, GS_PRIM_CTXT));
    d.iip = gsField(prim, GS_PRIM_IIP) != 0;
    d.tme = gsField(prim, GS_PRIM_TME) != 0;
    d.fge = gsField(prim, GS_PRIM_FGE) != 0;
    d.abe = gsField(prim, GS_PRIM_ABE) != 0;
    d.fst = gsField(prim, GS_PRIM_FST) != 0;

    uint64_t frame = regs.r[GS_FRAME_1 + ctx];
    uint64_t zbuf = regs.r[GS_ZBUF_1 + ctx];
    uint64_t test = regs.r[GS_TEST_1 + ctx];
    uint64_t alpha = regs.r[GS_ALPHA_1 + ctx];
    uint64_t scissor = regs.r[GS_SCISSOR_1 + ctx];
    uint64_t xyoffset = regs.r[GS_XYOFFSET_1 + ctx];

    d.fpsm = static_cast<int>(gsField(frame, GS_FRAME_PSM));
    if (!gsIsValidPsm(d.fpsm) || gsBitsPerPixel(d.fpsm) < 16)
        d.fpsm = GS_PSMCT32;
    d.fbBits = gsBitsPerPixel(d.fpsm);
    // FBP counts pages and 32 blocks make a page, so FBP 3 becomes block 96, the unit texture and
    // CLUT bases are given in.
    d.fbp = gsField(frame, GS_FRAME_FBP) * 32;
    d.fbw = gsField(frame, GS_FRAME_FBW);
    uint32_t fbmsk = gsField(frame, GS_FRAME_FBMSK);
    if (d.fbBits == 16) {
        d.fbmsk = gsFrameMask16(fbmsk);
        d.alphaBits = 0x8000;
    } else if (d.fbBits == 24) {
        d.fbmsk = fbmsk | 0xFF000000u;   // the top byte is not the frame's
        d.alphaBits = 0xFF000000u;
    } else {
        d.fbmsk = fbmsk;
        d.alphaBits = 0xFF000000u;
    }

    // The register holds only the low four bits of the format: 1 becomes 0x31, the 24-bit depth
    // format.
    d.zpsm = 0x30 | static_cast<int>(gsField(zbuf, GS_ZBUF_PSM));
    if (!gsIsValidPsm(d.zpsm))
        d.zpsm = GS_PSMZ32;
    d.zBits = gsBitsPerPixel(d.zpsm);
    d.zMax = d.zBits == 32 ? 0xFFFFFFFFu : d.zBits == 24 ? 0xFFFFFFu : 0xFFFFu;
    d.zbp = gsField(zbuf, GS_ZBUF_ZBP) * 32;
    bool zmsk = gsField(zbuf, GS_ZBUF_ZMSK) != 0;

    d.ate = gsField(test, GS_TEST_ATE) != 0;
    d.atst = static_cast<int>(gsField(test, GS_TEST_ATST));
    d.aref = static_cast<int>(gsField(test, GS_TEST_AREF));
    d.afail = static_cast<int>(gsField(test, GS_TEST_AFAIL));
    // A 24-bit frame stores no alpha to test, so the destination alpha test is dropped.
    d.date = gsField(test, GS_TEST_DATE) != 0 && d.fbBits != 24;
    d.datm = gsField(test, GS_TEST_DATM);
    bool zte = gsField(test, GS_TEST_ZTE) != 0;
    d.ztst = zte ? static_cast<int>(gsField(test, GS_TEST_ZTST)) : GS_ZTST_ALWAYS;
    d.zNever = d.ztst == GS_ZTST_NEVER;
    // NEVER and ALWAYS are settled without the stored depth, so only the two comparisons need it
    // loaded.
    d.zRead = d.ztst == GS_ZTST_GEQUAL || d.ztst == GS_ZTST_GREATER;
    d.zWrite = !zmsk;
    // A test that cannot fail is dropped here, before fbRead is worked out; otherwise a leftover
    // AFAIL of RGB_ONLY would force a needless frame read.
    if (d.ate && d.atst == GS_ATST_ALWAYS)
        d.ate = false;

    d.ba = static_cast<int>(gsField(alpha, GS_ALPHA_A));
    d.bb = static_cast<int>(gsField(alpha, GS_ALPHA_B));
    d.bc = static_cast<int>(gsField(alpha, GS_ALPHA_C));
    d.bd = static_cast<int>(gsField(alpha, GS_ALPHA_D));
    d.fix = static_cast<int>(gsField(alpha, GS_ALPHA_FIX));
    d.pabe = gsField(regs.r[GS_PABE], GS_ONE_BIT) != 0;
    d.colclamp = gsField(regs.r[GS_COLCLAMP], GS_ONE_BIT) != 0;
    d.fba = gsField(regs.r[GS_FBA_1 + ctx], GS_ONE_BIT) ? 0x80 : 0;
    d.dither = gsField(regs.r[GS_DTHE], GS_ONE_BIT) != 0 && d.fbBits == 16;
    uint64_t dimx = regs.r[GS_DIMX];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int v = static_cast<int>(gsField(dimx, gsDimxEntry(x, y)));
            // Entries are 3-bit two's complement, -4 to 3: a field of 5 gives -3.
            d.dimx[y][x] = v >= 4 ? v - 8 : v;
        }

    // Whether old pixels are needed to make the new ones. A 24-bit frame always reads, since its
    // mask has the top byte set.
    d.fbRead = d.abe || d.date || d.fbmsk != 0 || (d.ate && d.afail == GS_AFAIL_RGB_ONLY);

    d.scx0 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX0));
    d.scx1 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX1));
    d.scy0 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY0));
    d.scy1 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY1));
    // Kept with four fraction bits, so 0x8000 stands for 2048 pixels.
    d.ofx = static_cast<int>(gsField(xyoffset, GS_XYOFFSET_OFX));
    d.ofy = static_cast<int>(gsField(xyoffset, GS_XYOFFSET_OFY));

    uint64_t fogcol = regs.r[GS_FOGCOL];
    d.fogR = static_cast<int>(gsField(fogcol, GS_FOGCOL_FCR));
    d.fogG = static_cast<int>(gsField(fogcol, GS_FOGCOL_FCG));
    d.fogB = static_cast<int>(gsField(fogcol, GS_FOGCOL_FCB));
    d.scanmsk = static_cast<int>(gsField(regs.r[GS_SCANMSK], GS_SCANMSK_MSK));

    // Without texturing d.tex and pal keep whatever they held, so d.tex may be used only when
    // d.tme is set.
    if (d.tme)
        decodeTexture(regs, ctx, d.tex, pal);
}

} // namespace gsraster
