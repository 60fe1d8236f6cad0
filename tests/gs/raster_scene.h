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
constexpr uint64_t IIP = 1 << 3, TME = 1 << 4, FGE = 1 << 5, ABE = 1 << 6, FST = 1 << 8, CTXT2 = 1 << 9;

inline uint64_t frameReg(uint32_t fbp, uint32_t fbw, int psm, uint32_t fbmsk = 0)
{
    return fbp | uint64_t(fbw) << 16 | uint64_t(psm) << 24 | uint64_t(fbmsk) << 32;
}
inline uint64_t zbufReg(uint32_t zbp, int psm, bool zmsk)
{
    return zbp | uint64_t(psm & 0xF) << 24 | uint64_t(zmsk) << 32;
}
inline uint64_t scissorReg(int x0, int x1, int y0, int y1)
{
    return uint64_t(x0) | uint64_t(x1) << 16 | uint64_t(y0) << 32 | uint64_t(y1) << 48;
}
inline uint64_t testReg(bool ate, int atst, int aref, int afail, bool date, int datm, bool zte, int ztst)
{
    return uint64_t(ate) | uint64_t(atst) << 1 | uint64_t(aref) << 4 | uint64_t(afail) << 12 | uint64_t(date) << 14 |
           uint64_t(datm) << 15 | uint64_t(zte) << 16 | uint64_t(ztst) << 17;
}
inline uint64_t alphaReg(int a, int b, int c, int d, int fix = 0)
{
    return uint64_t(a) | uint64_t(b) << 2 | uint64_t(c) << 4 | uint64_t(d) << 6 | uint64_t(fix) << 32;
}
inline uint64_t tex0Reg(uint32_t tbp, uint32_t tbw, int psm, int tw, int th, bool tcc, int tfx, uint32_t cbp = 0,
                        int cpsm = 0, int csm = 0, int csa = 0, int cld = 0)
{
    return tbp | uint64_t(tbw) << 14 | uint64_t(psm) << 20 | uint64_t(tw) << 26 | uint64_t(th) << 30 |
           uint64_t(tcc) << 34 | uint64_t(tfx) << 35 | uint64_t(cbp) << 37 | uint64_t(cpsm) << 51 |
           uint64_t(csm) << 55 | uint64_t(csa) << 56 | uint64_t(cld) << 61;
}
inline uint64_t tex1Reg(bool mmagLinear, int mmin, bool lcm = false, int l = 0, int k = 0)
{
    return uint64_t(lcm) | uint64_t(mmagLinear) << 5 | uint64_t(mmin) << 6 | uint64_t(l) << 19 |
           uint64_t(uint32_t(k) & 0xFFF) << 32;
}
inline uint64_t clampReg(int wms, int wmt, int minu, int maxu, int minv, int maxv)
{
    return uint64_t(wms) | uint64_t(wmt) << 2 | uint64_t(minu) << 4 | uint64_t(maxu) << 14 | uint64_t(minv) << 24 |
           uint64_t(maxv) << 34;
}
inline uint64_t texaReg(int ta0, bool aem, int ta1) { return uint64_t(ta0) | uint64_t(aem) << 15 | uint64_t(ta1) << 32; }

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
