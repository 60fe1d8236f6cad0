#include "psx2/src/render/VUpacket.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/libvu0.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VUdb.h"
#include "host/gs/libgraph.h"

bMatrix4x4 FinalClip = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
bMatrix4x4 FinalClipIn = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

namespace {

// GS registers written through A+D.

// The 2-D packets: GS register descriptors of their packed GIF tags. They
// draw with the output strips' primitives or, for single triangles, the
// untextured triangle (Gouraud, alpha blended).
constexpr uint64_t kGifST = 0x2;
constexpr uint64_t kGifRGBAQ = 0x1;
constexpr uint64_t kGifXYZ2 = 0x5;
constexpr uint64_t kPrimTriangle = 0x4B;
// NLOOP is 15 bits.
constexpr int kMaxGifLoops = 0x7FFF;

// Front-end screens are laid out 640 pixels wide about the centre; the
// drawing space is 512 wide.
constexpr float kFrontEndLeft = 1728.0f;
constexpr float kScreenLeft = 1792.0f;
constexpr float kFrontEndScale = 0.8f;

float FrontEndX(float x) { return kScreenLeft + kFrontEndScale * (x - kFrontEndLeft); }

// Opens a CNT block of one GIF packet of `quadwords` (tag included) in the
// list; null when it does not fit. The FLUSH keeps the drawing behind the
// vector unit's earlier output.
uint64_t* Begin2DPacket(int quadwords, int loops, uint64_t prim, int nRegs, uint64_t regs)
{
    if (!VUdbRoom(1 + quadwords))
        return nullptr;
    uint64_t* p = CURdbP;
    p[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>(quadwords), 0);
    p[1] = VuVifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_DIRECT, 0, static_cast<uint32_t>(quadwords)));
    p[2] = gsGifTag(static_cast<uint32_t>(loops), true, GS_GIF_PACKED, nRegs, true, prim);
    p[3] = regs;
    CURdbP = p + 2 + 2 * quadwords;
    return p + 4;
}

void PutWords(uint64_t* q, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    q[0] = a | static_cast<uint64_t>(b) << 32;
    q[1] = c | static_cast<uint64_t>(d) << 32;
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// A packed colour as the four ints of a packed RGBAQ.
void PutColour(uint64_t* q, unsigned int colour)
{
    PutWords(q, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF, colour >> 24);
}

// Three float words as they are and a zero: texture coordinates with Q, or a
// vector already in register form (its padding word is not the caller's).
void PutThreeWords(uint64_t* q, const bVector3& v) { PutWords(q, FloatBits(v.x), FloatBits(v.y), FloatBits(v.z), 0); }

// A point in 12.4 fixed point. The fourth word stays 0: its bit 15 would
// stop the vertex from drawing.
void PutXYZ2(uint64_t* q, float x, float y, float z)
{
    const sceVu0FVECTOR v = {x, y, z, 0.0f};
    sceVu0IVECTOR fixed;
    sceVu0FTOI4Vector(fixed, v);
    PutWords(q, static_cast<uint32_t>(fixed[0]), static_cast<uint32_t>(fixed[1]), static_cast<uint32_t>(fixed[2]), 0);
}

// The textured quad of both screen mappings. Depth goes in as z / 16 so that
// the fixed-point conversion gives the depth register z itself.
void TexRect(bVector3* const points[4], bVector3* const stq[4], unsigned int colour, bool frontEnd)
{
    uint64_t* q = Begin2DPacket(13, 4, VU_PRIM_TEXTURED, 3, kGifST | kGifRGBAQ << 4 | kGifXYZ2 << 8);
    if (!q)
        return;
    for (int v = 0; v < 4; ++v, q += 6) {
        const bVector3& p = *points[v];
        PutThreeWords(q, *stq[v]);
        PutColour(q + 2, colour);
        PutXYZ2(q + 4, frontEnd ? FrontEndX(p.x) : p.x, p.y, p.z / 16.0f);
    }
}

} // namespace

void MakeVUpacketAlphainplace(void* xyzw, void* stq, int count, unsigned long tex0, unsigned long alpha,
                              unsigned long test, float (*ctm)[4], float (*m)[4], float (*clip)[4], int index)
{
    tGsAD regs[4];
    int nRegs = 0;
    uint64_t prim = VU_PRIM_TEXTURED;
    if (tex0 == VU_TEX0_UNTEXTURED) {
        prim = VU_PRIM_UNTEXTURED;
        if (alpha) {
            regs[nRegs++] = {alpha, GS_ALPHA_1};
            regs[nRegs++] = {test, GS_TEST_1};
        }
    } else if (tex0) {
        if (tex0 == VU_TEX0_UNTEXTURED_NEXT)
            prim = VU_PRIM_UNTEXTURED;
        regs[nRegs++] = {0, GS_TEXFLUSH};
        regs[nRegs++] = {tex0, GS_TEX0_1};
        if (alpha)
            regs[nRegs++] = {alpha, GS_ALPHA_1};
        regs[nRegs++] = {test, GS_TEST_1};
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
    if (nRegs)
        p = PutGsRegisterWrites(p, regs, nRegs);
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

void StripInplace(bVector3* points, int count, unsigned int colour)
{
    // Fewer points draw nothing; more do not fit one GIF packet.
    if (count < 1 || count > kMaxGifLoops)
        return;
    uint64_t* q = Begin2DPacket(1 + 2 * count, count, VU_PRIM_UNTEXTURED, 2, kGifRGBAQ | kGifXYZ2 << 4);
    if (!q)
        return;
    for (int v = 0; v < count; ++v, q += 4) {
        PutColour(q, colour);
        PutXYZ2(q + 2, points[v].x, points[v].y, points[v].z);
    }
}

void TexRectSTQinplace(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                       bVector3* stq2, bVector3* stq3, unsigned int colour)
{
    bVector3* const points[4] = {p0, p1, p2, p3};
    bVector3* const stq[4] = {stq0, stq1, stq2, stq3};
    TexRect(points, stq, colour, false);
}

void TexRectSTQinplaceFE(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                         bVector3* stq2, bVector3* stq3, unsigned int colour)
{
    bVector3* const points[4] = {p0, p1, p2, p3};
    bVector3* const stq[4] = {stq0, stq1, stq2, stq3};
    TexRect(points, stq, colour, true);
}

void TexRectSTQinplace2(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                        bVector3* stq2, bVector3* stq3, bVector4* colour)
{
    uint64_t* q = Begin2DPacket(13, 4, VU_PRIM_TEXTURED, 3, kGifST | kGifRGBAQ << 4 | kGifXYZ2 << 8);
    if (!q)
        return;
    const bVector3* points[4] = {p0, p1, p2, p3};
    const bVector3* stq[4] = {stq0, stq1, stq2, stq3};
    for (int v = 0; v < 4; ++v, q += 6) {
        PutThreeWords(q, *stq[v]);
        std::memcpy(q + 2, colour, 16);
        PutThreeWords(q + 4, *points[v]);
    }
}

void DualModeDrawRectWithTex(bVector3* p0, bVector3* p1, bVector3* p2, bVector3* p3, bVector3* stq0, bVector3* stq1,
                             bVector3* stq2, bVector3* stq3, unsigned int colour)
{
    if (underSJC) {
        TexRectSTQinplaceFE(p0, p1, p3, p2, stq0, stq1, stq3, stq2, colour);
        return;
    }
    const bVector3* points[4] = {p0, p1, p2, p3};
    const bVector3* stq[4] = {stq0, stq1, stq2, stq3};
    float corners[4][3];
    float uv[4][2];
    for (int v = 0; v < 4; ++v) {
        corners[v][0] = points[v]->x;
        corners[v][1] = points[v]->y;
        corners[v][2] = points[v]->z;
        uv[v][0] = stq[v]->x;
        uv[v][1] = stq[v]->y;
    }
    arDrawRectangle2D(corners, uv, colour);
}

void DualModeDrawTriNoTex(bVector3& a, bVector3& b, bVector3& c, unsigned int colour)
{
    if (!underSJC) {
        const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pc[3] = {c.x, c.y, c.z};
        arDrawTriangle2DNoTex(pa, pb, pc, colour);
        return;
    }
    // Depth as the immediate triangle takes it: the register gets z itself.
    uint64_t* q = Begin2DPacket(7, 3, kPrimTriangle, 2, kGifRGBAQ | kGifXYZ2 << 4);
    if (!q)
        return;
    const bVector3* points[3] = {&a, &b, &c};
    for (int v = 0; v < 3; ++v, q += 4) {
        PutColour(q, colour);
        PutXYZ2(q + 2, FrontEndX(points[v]->x), points[v]->y, points[v]->z / 16.0f);
    }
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
