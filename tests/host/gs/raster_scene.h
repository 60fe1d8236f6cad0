// A small drawing scene for the rasteriser tests: a 64 x 64 frame at page 0,
// a depth buffer at page 32, everything written through the GS registers,
// and golden-image comparison of the result.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/video/Png.h"

namespace rastertest {

constexpr int kSize = 64;
constexpr uint32_t kFramePage = 0;
constexpr uint32_t kDepthPage = 32;
constexpr uint32_t kTextureBlock = 64 * 32;   // page 64
constexpr uint32_t kClutBlock = 96 * 32;      // page 96

// PRIM attribute bits.
constexpr uint64_t IIP = gsPut(GS_PRIM_IIP, 1), TME = gsPut(GS_PRIM_TME, 1), FGE = gsPut(GS_PRIM_FGE, 1),
                   ABE = gsPut(GS_PRIM_ABE, 1), FST = gsPut(GS_PRIM_FST, 1), CTXT2 = gsPut(GS_PRIM_CTXT, 1);

inline uint64_t frameReg(uint32_t fbp, uint32_t fbw, int psm, uint32_t fbmsk = 0) { return gsFrame(fbp, fbw, psm, fbmsk); }
// ZBUF as the GS tests write it: the depth format's low four bits.
inline uint64_t zbufReg(uint32_t zbp, int psm, bool zmsk) { return gsZbuf(zbp, psm & 0xF, zmsk); }
inline uint64_t scissorReg(int x0, int x1, int y0, int y1)
{
    return gsScissor(uint32_t(x0), uint32_t(x1), uint32_t(y0), uint32_t(y1));
}
inline uint64_t testReg(bool ate, int atst, int aref, int afail, bool date, int datm, bool zte, int ztst)
{
    return gsTest(ate, atst, uint32_t(aref), afail, date, datm != 0, zte, ztst);
}
inline uint64_t alphaReg(int a, int b, int c, int d, int fix = 0) { return gsAlpha(a, b, c, d, uint32_t(fix)); }
inline uint64_t tex0Reg(uint32_t tbp, uint32_t tbw, int psm, int tw, int th, bool tcc, int tfx, uint32_t cbp = 0,
                        int cpsm = 0, int csm = 0, int csa = 0, int cld = 0)
{
    return gsTex0(tbp, tbw, psm, uint32_t(tw), uint32_t(th), tcc, tfx, cbp, cpsm, csm, uint32_t(csa), cld);
}
inline uint64_t tex1Reg(bool mmagLinear, int mmin, bool lcm = false, int l = 0, int k = 0)
{
    return gsPut(GS_TEX1_LCM, lcm) | gsPut(GS_TEX1_MMAG, mmagLinear) | gsPut(GS_TEX1_MMIN, uint64_t(mmin)) |
           gsPut(GS_TEX1_L, uint64_t(l)) | gsPut(GS_TEX1_K, uint64_t(uint32_t(k)));
}
inline uint64_t clampReg(int wms, int wmt, int minu, int maxu, int minv, int maxv)
{
    return gsPut(GS_CLAMP_WMS, uint64_t(wms)) | gsPut(GS_CLAMP_WMT, uint64_t(wmt)) | gsPut(GS_CLAMP_MINU, uint64_t(minu)) |
           gsPut(GS_CLAMP_MAXU, uint64_t(maxu)) | gsPut(GS_CLAMP_MINV, uint64_t(minv)) |
           gsPut(GS_CLAMP_MAXV, uint64_t(maxv));
}
inline uint64_t texaReg(int ta0, bool aem, int ta1)
{
    return gsPut(GS_TEXA_TA0, uint64_t(ta0)) | gsPut(GS_TEXA_AEM, aem) | gsPut(GS_TEXA_TA1, uint64_t(ta1));
}

inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

inline uint64_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct Scene {
    explicit Scene(int framePsm = GS_PSMCT32, int depthPsm = GS_PSMZ32)
    {
        gsReset();
        gsClearLocalMemory();
        psm = framePsm;
        reg(GS_PRMODECONT, 1);
        reg(GS_FRAME_1, frameReg(kFramePage, 1, framePsm));
        reg(GS_ZBUF_1, zbufReg(kDepthPage, depthPsm, true));
        reg(GS_XYOFFSET_1, 0);
        reg(GS_SCISSOR_1, scissorReg(0, kSize - 1, 0, kSize - 1));
        reg(GS_TEST_1, testReg(false, 1, 0, 0, false, 0, true, 1));
        reg(GS_ALPHA_1, alphaReg(0, 1, 0, 1));
        reg(GS_COLCLAMP, 1);
        reg(GS_TEX1_1, tex1Reg(false, 0));
        reg(GS_CLAMP_1, 0);
        reg(GS_TEXA, texaReg(0, false, 0x80));
    }

    int psm;
    uint32_t fbw = 1;   // frame width in 64-pixel units, as FRAME_1 was set

    void reg(int r, uint64_t v) { gsWriteRegister(r, v); }
    void prim(int type, uint64_t attributes = 0) { reg(GS_PRIM, uint64_t(type) | attributes); }
    void colour(uint32_t c, float q = 1.0f) { reg(GS_RGBAQ, c | floatBits(q) << 32); }
    void st(float s, float t) { reg(GS_ST, floatBits(s) | floatBits(t) << 32); }
    void uv(int u16, int v16) { reg(GS_UV, uint64_t(u16 & 0x3FFF) | uint64_t(v16 & 0x3FFF) << 16); }
    void fog(int f) { reg(GS_FOG, uint64_t(f) << 56); }
    // Position in pixels (12.4 after scaling) with a drawing kick.
    void xyz(double x, double y, uint32_t z = 0)
    {
        uint64_t fx = uint64_t(int(x * 16.0)) & 0xFFFF, fy = uint64_t(int(y * 16.0)) & 0xFFFF;
        reg(GS_XYZ2, fx | fy << 16 | uint64_t(z) << 32);
    }
    void vertex(double x, double y, uint32_t c, uint32_t z = 0)
    {
        colour(c);
        xyz(x, y, z);
    }

    // Raw frame pixel as stored (32-bit word, 16-bit half, ...).
    uint32_t raw(int x, int y) const { return gsReadPixel(psm, kFramePage * 32, fbw, x, y); }
    uint32_t depth(int x, int y, int zpsm = GS_PSMZ32) const { return gsReadPixel(zpsm, kDepthPage * 32, 1, x, y); }

    // The frame as RGBA8888 (16-bit channels widened by a shift, the alpha
    // bit as 0 or 0x80; the 24-bit formats show their top byte as alpha).
    uint32_t pixel(int x, int y) const
    {
        uint32_t v = raw(x, y);
        if (gsBitsPerPixel(psm) != 16) {
            if (gsBitsPerPixel(psm) == 24)
                v |= gsLoadWord(gsRowAddress(psm, kFramePage * 32, fbw, y).at(x)) & 0xFF000000u;
            return v;
        }
        return ((v & 0x1F) << 3) | ((v >> 5 & 0x1F) << 11) | ((v >> 10 & 0x1F) << 19) | ((v & 0x8000) ? 0x80000000u : 0);
    }

    // Texels are written straight into local memory in the format's layout.
    void texel(int texPsm, uint32_t bp, uint32_t bw, int x, int y, uint32_t v) { gsWritePixel(texPsm, bp, bw, x, y, v); }
};

// Golden image of a frame: the colour on the left (opaque), the alpha as
// grey on the right, so both show when the PNG is viewed.
inline std::vector<uint32_t> goldenImage(const Scene& s)
{
    std::vector<uint32_t> img(kSize * 2 * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint32_t p = s.pixel(x, y);
            uint32_t a = p >> 24;
            img[y * kSize * 2 + x] = (p & 0xFFFFFF) | 0xFF000000u;
            img[y * kSize * 2 + kSize + x] = a | a << 8 | a << 16 | 0xFF000000u;
        }
    return img;
}

// Compares the frame with tests/gs/golden/<name>.png; KREXPRO_UPDATE_GOLDEN=1
// writes the golden instead. A mismatch leaves the picture drawn beside the
// build for inspection.
inline void expectGolden(const Scene& s, const std::string& name)
{
    std::vector<uint32_t> img = goldenImage(s);
    std::string path = std::string(KREXPRO_TEST_DATA_DIR) + "/golden/" + name + ".png";
    const char* update = std::getenv("KREXPRO_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(pngWriteRGBA(path.c_str(), img.data(), kSize * 2, kSize)) << path;
        return;
    }
    std::vector<uint32_t> golden;
    int w = 0, h = 0;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &golden, &w, &h)) << "missing golden " << path;
    ASSERT_EQ(w, kSize * 2);
    ASSERT_EQ(h, kSize);
    int differ = 0, first = -1;
    for (size_t i = 0; i < img.size(); ++i)
        if (img[i] != golden[i]) {
            if (first < 0)
                first = int(i);
            ++differ;
        }
    if (differ) {
        std::string actual = name + ".actual.png";
        pngWriteRGBA(actual.c_str(), img.data(), kSize * 2, kSize);
        ADD_FAILURE() << name << ": " << differ << " pixels differ from the golden image; first at (" << first % (kSize * 2)
                      << ", " << first / (kSize * 2) << "): got 0x" << std::hex << img[first] << ", want 0x"
                      << golden[first] << "; actual picture in " << actual;
    }
}

} // namespace rastertest
