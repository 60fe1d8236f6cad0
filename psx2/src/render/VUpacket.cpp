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

constexpr uint32_t kStcyclContinuous = 4u << 8 | 4u;
// One quadword written, then two skipped: the streams interleave per vertex.
constexpr uint32_t kStcyclEveryThird = 1u << 8 | 3u;

constexpr uint32_t kAddrMatrices = 0;
constexpr uint32_t kAddrGifTag = 0x28;
constexpr uint32_t kAddrStq = 0x29;
constexpr uint32_t kAddrXyzw = 0x2B;

uint64_t vifPair(uint32_t low, uint32_t high) { return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32; }

uint64_t OutputGifTagLow(int count, uint64_t prim)
{
    // PACKED, end of packet, PRIM given, three registers.
    return static_cast<uint64_t>(count & 0x7FFF) | 1ull << 15 | 1ull << 46 | (prim & 0x7FF) << 47 | 3ull << 60;
}
constexpr uint64_t kOutputRegisters = 0x412;   // ST, RGBAQ, XYZF2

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
    p[1] = nRegs ? vifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_DIRECT, 0, static_cast<uint32_t>(1 + nRegs)))
                 : vifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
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
        p[0] = vifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
        p[1] = vifPair(vifCode(VIF_STCYCL, 0, kStcyclContinuous), vifUnpack(VIF_V4_32, 12, kAddrMatrices, false, true));
        std::memcpy(p + 2, clip, 64);
        std::memcpy(p + 10, m, 64);
        std::memcpy(p + 18, ctm, 64);
        p += 26;
    }
    p[0] = vifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
    p[1] = vifPair(vifCode(VIF_STCYCL, 0, kStcyclContinuous), vifUnpack(VIF_V4_32, 1, kAddrGifTag, false, true));
    p[2] = OutputGifTagLow(count, prim);
    p[3] = kOutputRegisters;
    p += 4;

    p[0] = dmaTag(DMA_TAG_REFS, static_cast<uint32_t>(count), dmaAddress(stq));
    p[1] = vifPair(vifCode(VIF_STCYCL, 0, kStcyclEveryThird),
                   vifUnpack(VIF_V4_32, static_cast<uint32_t>(count), kAddrStq, false, true));
    p[2] = dmaTag(DMA_TAG_REFS, static_cast<uint32_t>(count), dmaAddress(xyzw));
    p[3] = vifPair(vifCode(VIF_STCYCL, 0, kStcyclEveryThird),
                   vifUnpack(VIF_V4_32, static_cast<uint32_t>(count), kAddrXyzw, false, true));
    p[4] = dmaTag(DMA_TAG_CNT, 0, 0);
    p[5] = vifPair(vifCode(VIF_STCYCL, 0, kStcyclContinuous), vifCode(VIF_MSCAL, 0, 0));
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
