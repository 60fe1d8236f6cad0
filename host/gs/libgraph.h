// The console's graphics library as the game calls it, and the Graphics
// Synthesizer's registers as every packet the game builds addresses them:
// register numbers, pixel formats, primitive types, and where each field
// sits in a register's 64 bits. The software GS decodes with the same
// fields, so a packet and its drawing can never disagree on a layout.
#pragma once

#include <cstdint>
#include <initializer_list>

// Waits for the next vertical blank; returns the field parity (0 or 1).
int sceGsSyncV(int mode);

// General-purpose register addresses (as written through A+D or REGLIST).
enum GsRegister {
    GS_PRIM = 0x00, GS_RGBAQ = 0x01, GS_ST = 0x02, GS_UV = 0x03, GS_XYZF2 = 0x04, GS_XYZ2 = 0x05,
    GS_TEX0_1 = 0x06, GS_TEX0_2 = 0x07, GS_CLAMP_1 = 0x08, GS_CLAMP_2 = 0x09, GS_FOG = 0x0A,
    GS_XYZF3 = 0x0C, GS_XYZ3 = 0x0D, GS_AD = 0x0E, GS_NOP = 0x0F,
    GS_TEX1_1 = 0x14, GS_TEX1_2 = 0x15, GS_TEX2_1 = 0x16, GS_TEX2_2 = 0x17,
    GS_XYOFFSET_1 = 0x18, GS_XYOFFSET_2 = 0x19, GS_PRMODECONT = 0x1A, GS_PRMODE = 0x1B,
    GS_TEXCLUT = 0x1C, GS_SCANMSK = 0x22, GS_MIPTBP1_1 = 0x34, GS_MIPTBP1_2 = 0x35,
    GS_MIPTBP2_1 = 0x36, GS_MIPTBP2_2 = 0x37, GS_TEXA = 0x3B, GS_FOGCOL = 0x3D, GS_TEXFLUSH = 0x3F,
    GS_SCISSOR_1 = 0x40, GS_SCISSOR_2 = 0x41, GS_ALPHA_1 = 0x42, GS_ALPHA_2 = 0x43, GS_DIMX = 0x44,
    GS_DTHE = 0x45, GS_COLCLAMP = 0x46, GS_TEST_1 = 0x47, GS_TEST_2 = 0x48, GS_PABE = 0x49,
    GS_FBA_1 = 0x4A, GS_FBA_2 = 0x4B, GS_FRAME_1 = 0x4C, GS_FRAME_2 = 0x4D, GS_ZBUF_1 = 0x4E,
    GS_ZBUF_2 = 0x4F, GS_BITBLTBUF = 0x50, GS_TRXPOS = 0x51, GS_TRXREG = 0x52, GS_TRXDIR = 0x53,
    GS_HWREG = 0x54, GS_SIGNAL = 0x60, GS_FINISH = 0x61, GS_LABEL = 0x62,
    GS_NUM_REGISTERS = 0x63,
};

// Privileged registers (memory-mapped on the console).
enum GsPrivilegedRegister {
    GS_PMODE = 0, GS_SMODE1, GS_SMODE2, GS_SRFSH, GS_SYNCH1, GS_SYNCH2, GS_SYNCV,
    GS_DISPFB1, GS_DISPLAY1, GS_DISPFB2, GS_DISPLAY2, GS_EXTBUF, GS_EXTDATA, GS_EXTWRITE,
    GS_BGCOLOR, GS_CSR, GS_IMR, GS_BUSDIR, GS_SIGLBLID,
    GS_NUM_PRIVILEGED,
};

// Pixel storage modes.
enum GsPsm {
    GS_PSMCT32 = 0x00, GS_PSMCT24 = 0x01, GS_PSMCT16 = 0x02, GS_PSMCT16S = 0x0A,
    GS_PSMT8 = 0x13, GS_PSMT4 = 0x14, GS_PSMT8H = 0x1B, GS_PSMT4HL = 0x24, GS_PSMT4HH = 0x2C,
    GS_PSMZ32 = 0x30, GS_PSMZ24 = 0x31, GS_PSMZ16 = 0x32, GS_PSMZ16S = 0x3A,
};

// Primitive types (PRIM bits 0-2).
enum GsPrimType {
    GS_POINT = 0, GS_LINE = 1, GS_LINESTRIP = 2, GS_TRIANGLE = 3, GS_TRISTRIP = 4, GS_TRIFAN = 5,
    GS_SPRITE = 6,
};

// A GIF tag's data format (FLG); the fourth value reads as IMAGE.
enum GsGifFormat { GS_GIF_PACKED = 0, GS_GIF_REGLIST = 1, GS_GIF_IMAGE = 2, GS_GIF_DISABLE = 3 };

// Values of the fields that choose a mode.
enum GsZtst { GS_ZTST_NEVER, GS_ZTST_ALWAYS, GS_ZTST_GEQUAL, GS_ZTST_GREATER };
enum GsAtst {
    GS_ATST_NEVER, GS_ATST_ALWAYS, GS_ATST_LESS, GS_ATST_LEQUAL, GS_ATST_EQUAL, GS_ATST_GEQUAL, GS_ATST_GREATER,
    GS_ATST_NOTEQUAL,
};
enum GsAfail { GS_AFAIL_KEEP, GS_AFAIL_FB_ONLY, GS_AFAIL_ZB_ONLY, GS_AFAIL_RGB_ONLY };
enum GsTfx { GS_TFX_MODULATE, GS_TFX_DECAL, GS_TFX_HIGHLIGHT, GS_TFX_HIGHLIGHT2 };
enum GsWrap { GS_WRAP_REPEAT, GS_WRAP_CLAMP, GS_WRAP_REGION_CLAMP, GS_WRAP_REGION_REPEAT };
// ALPHA's A, B and D choose a colour, its C an alpha.
enum GsBlendColour { GS_BLEND_CS = 0, GS_BLEND_CD = 1, GS_BLEND_ZERO = 2 };
enum GsBlendAlpha { GS_BLEND_AS = 0, GS_BLEND_AD = 1, GS_BLEND_FIX = 2 };

// ---------------------------------------------------------------------------
// Register fields: the low bit and the width of each.

struct GsField {
    int lo, count;
    constexpr uint64_t mask() const { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }
};

// The field's value in a register.
constexpr uint64_t gsGet(uint64_t value, GsField f) { return (value >> f.lo) & f.mask(); }
// A field value placed in its register (cut to the field's width).
constexpr uint64_t gsPut(GsField f, uint64_t v) { return (v & f.mask()) << f.lo; }

// GIF tag (the low 64 bits; the high ones hold the register descriptors).
constexpr GsField GS_GIFTAG_NLOOP{0, 15}, GS_GIFTAG_EOP{15, 1}, GS_GIFTAG_PRE{46, 1}, GS_GIFTAG_PRIM{47, 11},
    GS_GIFTAG_FLG{58, 2}, GS_GIFTAG_NREG{60, 4};
// PRIM (and PRMODE, which holds bits 3-10 only).
constexpr GsField GS_PRIM_TYPE{0, 3}, GS_PRIM_IIP{3, 1}, GS_PRIM_TME{4, 1}, GS_PRIM_FGE{5, 1}, GS_PRIM_ABE{6, 1},
    GS_PRIM_AA1{7, 1}, GS_PRIM_FST{8, 1}, GS_PRIM_CTXT{9, 1}, GS_PRIM_FIX{10, 1};
// RGBAQ, ST, UV, XYZ2/XYZ3, XYZF2/XYZF3 and FOG.
constexpr GsField GS_RGBAQ_R{0, 8}, GS_RGBAQ_G{8, 8}, GS_RGBAQ_B{16, 8}, GS_RGBAQ_A{24, 8}, GS_RGBAQ_Q{32, 32};
constexpr GsField GS_ST_S{0, 32}, GS_ST_T{32, 32};
constexpr GsField GS_UV_U{0, 14}, GS_UV_V{16, 14};
constexpr GsField GS_XYZ_X{0, 16}, GS_XYZ_Y{16, 16}, GS_XYZ_Z{32, 32};
constexpr GsField GS_XYZF_Z{32, 24}, GS_XYZF_F{56, 8};
constexpr GsField GS_FOG_F{56, 8};
// TEX0 (TEX2 carries its fields from PSM up).
constexpr GsField GS_TEX0_TBP0{0, 14}, GS_TEX0_TBW{14, 6}, GS_TEX0_PSM{20, 6}, GS_TEX0_TW{26, 4}, GS_TEX0_TH{30, 4},
    GS_TEX0_TCC{34, 1}, GS_TEX0_TFX{35, 2}, GS_TEX0_CBP{37, 14}, GS_TEX0_CPSM{51, 4}, GS_TEX0_CSM{55, 1},
    GS_TEX0_CSA{56, 5}, GS_TEX0_CLD{61, 3};
constexpr GsField GS_CLAMP_WMS{0, 2}, GS_CLAMP_WMT{2, 2}, GS_CLAMP_MINU{4, 10}, GS_CLAMP_MAXU{14, 10},
    GS_CLAMP_MINV{24, 10}, GS_CLAMP_MAXV{34, 10};
constexpr GsField GS_TEX1_LCM{0, 1}, GS_TEX1_MXL{2, 3}, GS_TEX1_MMAG{5, 1}, GS_TEX1_MMIN{6, 3}, GS_TEX1_MTBA{9, 1},
    GS_TEX1_L{19, 2}, GS_TEX1_K{32, 12};
constexpr GsField GS_XYOFFSET_OFX{0, 16}, GS_XYOFFSET_OFY{32, 16};
constexpr GsField GS_TEXCLUT_CBW{0, 6}, GS_TEXCLUT_COU{6, 6}, GS_TEXCLUT_COV{12, 10};
constexpr GsField GS_TEXA_TA0{0, 8}, GS_TEXA_AEM{15, 1}, GS_TEXA_TA1{32, 8};
constexpr GsField GS_FOGCOL_FCR{0, 8}, GS_FOGCOL_FCG{8, 8}, GS_FOGCOL_FCB{16, 8};
constexpr GsField GS_SCISSOR_SCAX0{0, 11}, GS_SCISSOR_SCAX1{16, 11}, GS_SCISSOR_SCAY0{32, 11},
    GS_SCISSOR_SCAY1{48, 11};
constexpr GsField GS_ALPHA_A{0, 2}, GS_ALPHA_B{2, 2}, GS_ALPHA_C{4, 2}, GS_ALPHA_D{6, 2}, GS_ALPHA_FIX{32, 8};
constexpr GsField GS_TEST_ATE{0, 1}, GS_TEST_ATST{1, 3}, GS_TEST_AREF{4, 8}, GS_TEST_AFAIL{12, 2},
    GS_TEST_DATE{14, 1}, GS_TEST_DATM{15, 1}, GS_TEST_ZTE{16, 1}, GS_TEST_ZTST{17, 2};
// DIMX: a 4 x 4 matrix of 3-bit signed entries, four bits apart.
constexpr GsField gsDimxEntry(int x, int y) { return {y * 16 + x * 4, 3}; }
// One bit each: SCANMSK's MSK is two.
constexpr GsField GS_ONE_BIT{0, 1}, GS_SCANMSK_MSK{0, 2};
constexpr GsField GS_FRAME_FBP{0, 9}, GS_FRAME_FBW{16, 6}, GS_FRAME_PSM{24, 6}, GS_FRAME_FBMSK{32, 32};
// ZBUF's PSM holds the depth format's code as the game writes it (GS_PSMZ16S and
// the rest), of which the GS reads the low four bits: every depth format is 0x30
// plus them.
constexpr GsField GS_ZBUF_ZBP{0, 9}, GS_ZBUF_PSM{24, 6}, GS_ZBUF_ZMSK{32, 1};
constexpr GsField GS_BITBLTBUF_SBP{0, 14}, GS_BITBLTBUF_SBW{16, 6}, GS_BITBLTBUF_SPSM{24, 6},
    GS_BITBLTBUF_DBP{32, 14}, GS_BITBLTBUF_DBW{48, 6}, GS_BITBLTBUF_DPSM{56, 6};
constexpr GsField GS_TRXPOS_SSAX{0, 11}, GS_TRXPOS_SSAY{16, 11}, GS_TRXPOS_DSAX{32, 11}, GS_TRXPOS_DSAY{48, 11},
    GS_TRXPOS_DIR{59, 2};
constexpr GsField GS_TRXREG_RRW{0, 12}, GS_TRXREG_RRH{32, 12};
constexpr GsField GS_TRXDIR_XDIR{0, 2};
// Privileged: the display circuits. PMODE: read circuits 1 and 2 on, CRTMD
// (always 1), the blend's alpha from circuit 1 or ALP (MMOD), where its
// output goes (AMOD) and what circuit 2 blends over (SLBG: itself or the
// background colour).
constexpr GsField GS_PMODE_EN1{0, 1}, GS_PMODE_EN2{1, 1}, GS_PMODE_CRTMD{2, 3}, GS_PMODE_MMOD{5, 1},
    GS_PMODE_AMOD{6, 1}, GS_PMODE_SLBG{7, 1}, GS_PMODE_ALP{8, 8};
constexpr GsField GS_DISPFB_FBP{0, 9}, GS_DISPFB_FBW{9, 6}, GS_DISPFB_PSM{15, 5}, GS_DISPFB_DBX{32, 11},
    GS_DISPFB_DBY{43, 11};
constexpr GsField GS_DISPLAY_DX{0, 12}, GS_DISPLAY_DY{12, 11}, GS_DISPLAY_MAGH{23, 4}, GS_DISPLAY_MAGV{27, 2},
    GS_DISPLAY_DW{32, 12}, GS_DISPLAY_DH{44, 11};

// ---------------------------------------------------------------------------
// Register values from their fields, for the packets that set them.

constexpr uint64_t gsGifTag(uint32_t nloop, bool eop, int flg, int nreg, bool pre = false, uint64_t prim = 0)
{
    return gsPut(GS_GIFTAG_NLOOP, nloop) | gsPut(GS_GIFTAG_EOP, eop) | gsPut(GS_GIFTAG_PRE, pre) |
           gsPut(GS_GIFTAG_PRIM, prim) | gsPut(GS_GIFTAG_FLG, static_cast<uint64_t>(flg)) |
           gsPut(GS_GIFTAG_NREG, static_cast<uint64_t>(nreg));
}

constexpr uint64_t gsPrim(int type, bool iip = false, bool tme = false, bool fge = false, bool abe = false,
                          bool aa1 = false, bool fst = false, int ctxt = 0, bool fix = false)
{
    return gsPut(GS_PRIM_TYPE, static_cast<uint64_t>(type)) | gsPut(GS_PRIM_IIP, iip) | gsPut(GS_PRIM_TME, tme) |
           gsPut(GS_PRIM_FGE, fge) | gsPut(GS_PRIM_ABE, abe) | gsPut(GS_PRIM_AA1, aa1) | gsPut(GS_PRIM_FST, fst) |
           gsPut(GS_PRIM_CTXT, static_cast<uint64_t>(ctxt)) | gsPut(GS_PRIM_FIX, fix);
}

// A PACKED tag of nloop A+D writes (its descriptor: GS_AD).
constexpr uint64_t gsGifTagAD(uint32_t nloop, bool eop) { return gsGifTag(nloop, eop, GS_GIF_PACKED, 1); }

// A GIF tag's register descriptors (its high 64 bits), the first register in
// the lowest four bits.
constexpr uint64_t gsGifRegisters(std::initializer_list<int> registers)
{
    uint64_t list = 0;
    int shift = 0;
    for (int r : registers) {
        list |= static_cast<uint64_t>(r & 0xF) << shift;
        shift += 4;
    }
    return list;
}

// fbp in pages (2048 words), fbw in 64-pixel units.
constexpr uint64_t gsFrame(uint32_t fbp, uint32_t fbw, int psm, uint32_t fbmsk = 0)
{
    return gsPut(GS_FRAME_FBP, fbp) | gsPut(GS_FRAME_FBW, fbw) | gsPut(GS_FRAME_PSM, static_cast<uint64_t>(psm)) |
           gsPut(GS_FRAME_FBMSK, fbmsk);
}

// zbp in pages; psm a depth format (GS_PSMZ32 ...).
constexpr uint64_t gsZbuf(uint32_t zbp, int psm, bool zmsk = false)
{
    return gsPut(GS_ZBUF_ZBP, zbp) | gsPut(GS_ZBUF_PSM, static_cast<uint64_t>(psm)) | gsPut(GS_ZBUF_ZMSK, zmsk);
}

// Offsets in 12.4 fixed point.
constexpr uint64_t gsXyoffset(uint32_t ofx, uint32_t ofy)
{
    return gsPut(GS_XYOFFSET_OFX, ofx) | gsPut(GS_XYOFFSET_OFY, ofy);
}

// Inclusive pixel bounds.
constexpr uint64_t gsScissor(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
{
    return gsPut(GS_SCISSOR_SCAX0, x0) | gsPut(GS_SCISSOR_SCAX1, x1) | gsPut(GS_SCISSOR_SCAY0, y0) |
           gsPut(GS_SCISSOR_SCAY1, y1);
}

// (A - B) * C >> 7 + D; A, B, D: 0 Cs, 1 Cd, 2 zero; C: 0 As, 1 Ad, 2 FIX.
constexpr uint64_t gsAlpha(int a, int b, int c, int d, uint32_t fix = 0)
{
    return gsPut(GS_ALPHA_A, static_cast<uint64_t>(a)) | gsPut(GS_ALPHA_B, static_cast<uint64_t>(b)) |
           gsPut(GS_ALPHA_C, static_cast<uint64_t>(c)) | gsPut(GS_ALPHA_D, static_cast<uint64_t>(d)) |
           gsPut(GS_ALPHA_FIX, fix);
}

constexpr uint64_t gsTest(bool ate, int atst, uint32_t aref, int afail, bool date, bool datm, bool zte, int ztst)
{
    return gsPut(GS_TEST_ATE, ate) | gsPut(GS_TEST_ATST, static_cast<uint64_t>(atst)) | gsPut(GS_TEST_AREF, aref) |
           gsPut(GS_TEST_AFAIL, static_cast<uint64_t>(afail)) | gsPut(GS_TEST_DATE, date) |
           gsPut(GS_TEST_DATM, datm) | gsPut(GS_TEST_ZTE, zte) | gsPut(GS_TEST_ZTST, static_cast<uint64_t>(ztst));
}

// tw, th: log2 of the size.
constexpr uint64_t gsTex0(uint32_t tbp, uint32_t tbw, int psm, uint32_t tw, uint32_t th, bool tcc, int tfx,
                          uint32_t cbp = 0, int cpsm = 0, int csm = 0, uint32_t csa = 0, int cld = 0)
{
    return gsPut(GS_TEX0_TBP0, tbp) | gsPut(GS_TEX0_TBW, tbw) | gsPut(GS_TEX0_PSM, static_cast<uint64_t>(psm)) |
           gsPut(GS_TEX0_TW, tw) | gsPut(GS_TEX0_TH, th) | gsPut(GS_TEX0_TCC, tcc) |
           gsPut(GS_TEX0_TFX, static_cast<uint64_t>(tfx)) | gsPut(GS_TEX0_CBP, cbp) |
           gsPut(GS_TEX0_CPSM, static_cast<uint64_t>(cpsm)) | gsPut(GS_TEX0_CSM, static_cast<uint64_t>(csm)) |
           gsPut(GS_TEX0_CSA, csa) | gsPut(GS_TEX0_CLD, static_cast<uint64_t>(cld));
}

constexpr uint64_t gsBitbltbuf(uint32_t sbp, uint32_t sbw, int spsm, uint32_t dbp, uint32_t dbw, int dpsm)
{
    return gsPut(GS_BITBLTBUF_SBP, sbp) | gsPut(GS_BITBLTBUF_SBW, sbw) |
           gsPut(GS_BITBLTBUF_SPSM, static_cast<uint64_t>(spsm)) | gsPut(GS_BITBLTBUF_DBP, dbp) |
           gsPut(GS_BITBLTBUF_DBW, dbw) | gsPut(GS_BITBLTBUF_DPSM, static_cast<uint64_t>(dpsm));
}

constexpr uint64_t gsTrxpos(uint32_t ssax, uint32_t ssay, uint32_t dsax, uint32_t dsay, int dir = 0)
{
    return gsPut(GS_TRXPOS_SSAX, ssax) | gsPut(GS_TRXPOS_SSAY, ssay) | gsPut(GS_TRXPOS_DSAX, dsax) |
           gsPut(GS_TRXPOS_DSAY, dsay) | gsPut(GS_TRXPOS_DIR, static_cast<uint64_t>(dir));
}

constexpr uint64_t gsTrxreg(uint32_t w, uint32_t h) { return gsPut(GS_TRXREG_RRW, w) | gsPut(GS_TRXREG_RRH, h); }

constexpr uint64_t gsPmode(bool en1, bool en2, bool mmod, bool amod, bool slbg, uint32_t alp)
{
    return gsPut(GS_PMODE_EN1, en1) | gsPut(GS_PMODE_EN2, en2) | gsPut(GS_PMODE_CRTMD, 1) | gsPut(GS_PMODE_MMOD, mmod) |
           gsPut(GS_PMODE_AMOD, amod) | gsPut(GS_PMODE_SLBG, slbg) | gsPut(GS_PMODE_ALP, alp);
}

// fbp in pages, fbw in 64-pixel units.
constexpr uint64_t gsDispfb(uint32_t fbp, uint32_t fbw, int psm, uint32_t dbx = 0, uint32_t dby = 0)
{
    return gsPut(GS_DISPFB_FBP, fbp) | gsPut(GS_DISPFB_FBW, fbw) | gsPut(GS_DISPFB_PSM, static_cast<uint64_t>(psm)) |
           gsPut(GS_DISPFB_DBX, dbx) | gsPut(GS_DISPFB_DBY, dby);
}

// magh, magv, dw and dh as the register holds them: one less than the
// magnification and the size.
constexpr uint64_t gsDisplay(uint32_t dx, uint32_t dy, uint32_t magh, uint32_t magv, uint32_t dw, uint32_t dh)
{
    return gsPut(GS_DISPLAY_DX, dx) | gsPut(GS_DISPLAY_DY, dy) | gsPut(GS_DISPLAY_MAGH, magh) |
           gsPut(GS_DISPLAY_MAGV, magv) | gsPut(GS_DISPLAY_DW, dw) | gsPut(GS_DISPLAY_DH, dh);
}
