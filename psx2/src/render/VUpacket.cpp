#include "psx2/src/render/VUpacket.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/src/render/VUdb.h"

bMatrix4x4 FinalClip = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

namespace {

// GS registers written through A+D.
constexpr uint64_t kRegTex0_1 = 0x06;
constexpr uint64_t kRegTexFlush = 0x3F;
constexpr uint64_t kRegAlpha_1 = 0x42;
constexpr uint64_t kRegTest_1 = 0x47;

} // namespace

void MakeVUpacketAlphainplace(void* xyzw, void* stq, int count, unsigned long tex0, unsigned long alpha,
                              unsigned long test, float (*ctm)[4], float (*m)[4], float (*clip)[4], int index)
{
    std::pair<uint64_t, uint64_t> regs[4];
    int nRegs = 0;
    uint64_t prim = VU_PRIM_TEXTURED;
    if (tex0 == VU_TEX0_UNTEXTURED) {
        prim = VU_PRIM_UNTEXTURED;
        if (alpha) {
            regs[nRegs++] = {alpha, kRegAlpha_1};
            regs[nRegs++] = {test, kRegTest_1};
        }
    } else if (tex0) {
        if (tex0 == VU_TEX0_UNTEXTURED_NEXT)
            prim = VU_PRIM_UNTEXTURED;
        regs[nRegs++] = {0, kRegTexFlush};
        regs[nRegs++] = {tex0, kRegTex0_1};
        if (alpha)
            regs[nRegs++] = {alpha, kRegAlpha_1};
        regs[nRegs++] = {test, kRegTest_1};
    }

    const bool matrices = index == 0 || index == 1;
    int cntQuadwords = (nRegs ? 1 + nRegs : 0) + (matrices ? 1 + 12 : 0) + 2;
    // The CNT block, two REFS tags and the closing CNT.
    if (!VUdbRoom(1 + cntQuadwords + 3))
        return;

    uint64_t* p = CURdbP;
    p[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>(cntQuadwords), 0);
    p[1] = nRegs ? VuVifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_DIRECT, 0, static_cast<uint32_t>(1 + nRegs)))
                 : VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
    p += 2;
    if (nRegs) {
        p[0] = static_cast<uint64_t>(nRegs) | 1ull << 15 | 1ull << 60;
        p[1] = 0xE;   // A+D
        p += 2;
        for (int i = 0; i < nRegs; ++i, p += 2) {
            p[0] = regs[i].first;
            p[1] = regs[i].second;
        }
    }
    if (matrices) {
        p[0] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
        p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifUnpack(VIF_V4_32, 12, VU_ADDR_MATRICES, false, true));
        std::memcpy(p + 2, clip, 64);
        std::memcpy(p + 10, m, 64);
        std::memcpy(p + 18, ctm, 64);
        p += 26;
    }
    p[0] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifUnpack(VIF_V4_32, 1, VU_ADDR_GIFTAG, false, true));
    p[2] = VuOutputGifTag(count, prim);
    p[3] = VU_OUTPUT_REGISTERS;
    p += 4;

    p[0] = dmaTag(DMA_TAG_REFS, static_cast<uint32_t>(count), dmaAddress(stq));
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_EVERY_THIRD),
                   vifUnpack(VIF_V4_32, static_cast<uint32_t>(count), VU_ADDR_STQ, false, true));
    p[2] = dmaTag(DMA_TAG_REFS, static_cast<uint32_t>(count), dmaAddress(xyzw));
    p[3] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_EVERY_THIRD),
                   vifUnpack(VIF_V4_32, static_cast<uint32_t>(count), VU_ADDR_XYZW, false, true));
    p[4] = dmaTag(DMA_TAG_CNT, 0, 0);
    p[5] = VuVifPair(vifCode(VIF_STCYCL, 0, VU_STCYCL_CONTINUOUS), vifCode(VIF_MSCAL, 0, 0));
    CURdbP = p + 6;
}

float qdist3d(float x0, float y0, float z0, float x1, float y1, float z1)
{
    float a = std::fabs(x1 - x0);
    float b = std::fabs(y1 - y0);
    float c = std::fabs(z1 - z0);
    if (a < b)
        std::swap(a, b);
    if (a < c)
        std::swap(a, c);
    return a + (b + c) / 4.0f;
}

float qdist(float x0, float y0, float x1, float y1)
{
    float a = std::fabs(x1 - x0);
    float b = std::fabs(y1 - y0);
    return a + b - (a < b ? a : b) / 2.0f;
}
