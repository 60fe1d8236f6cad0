#include "psx2/src/stadium/StadiumStrips.h"

#include <cstring>

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"

int StripEnable = 1;

namespace {

constexpr int kVertexQuadwords = 3;
constexpr int kOverlap = 2;

// The matrices of the current batch, one set per form: a batch of the fast
// form must not pick up the view-space matrices of the full one.
struct tStripBatch {
    bMatrix4x4 m[3];
    bool started = false;
};
tStripBatch gFullBatch;
tStripBatch gFastBatch;

void StartBatch(tStripBatch& batch, int updateMat, bool full)
{
    if (updateMat == 1) {
        DadiMatrixSystem::RebuildCTM(0);
        DadiMatrixSystem::RebuildCCM(0);
        // FinalClip is local-to-outer-clip; another drawer may have left it
        // with its own local transform.
        if (!full)
            FinalClip = DadiMatrixSystem::arL2outerClip;
    }
    if (full) {
        batch.m[0] = DadiMatrixSystem::arL2V;
        batch.m[1] = DadiMatrixSystem::arV2S;
        batch.m[2] = DadiMatrixSystem::arV2outerClip;
    } else {
        batch.m[0] = DadiMatrixSystem::arCTM;
        batch.m[1] = DadiMatrixSystem::arV2S;
        batch.m[2] = FinalClip;
    }
    batch.started = true;
}

// One packet of `count` vertices at `vertices` (count <= STRIP_MAX_PACKET_VERTS).
void EmitPacket(const tStripBatch& batch, int program, const uint8_t* vertices, int count, bool flat)
{
    CURdbP = LinkVU1Program(program, CURdbP);

    uint64_t* p = CURdbP;
    p[0] = dmaTag(DMA_TAG_CNT, 12, 0);
    // The strip block carries no STCYCL of its own: the matrices set the
    // plain cycle for both.
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_V4_32, 12, STRIP_VU_MATRICES, false, true));
    std::memcpy(p + 2, batch.m, sizeof batch.m);
    p += 2 + 2 * 12;

    const uint32_t quadwords = static_cast<uint32_t>(kVertexQuadwords * count);
    p[0] = dmaTag(DMA_TAG_CNT, 2, 0);
    p[1] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifUnpack(VIF_V4_32, 2, STRIP_VU_SPLIT_TAG, false, true));
    p[2] = flat ? STRIP_SPLIT_TAG_FLAT : STRIP_SPLIT_TAG;
    p[3] = STRIP_REGISTERS;
    p[4] = (flat ? STRIP_TAG_FLAT : STRIP_TAG) + static_cast<uint64_t>(count);
    p[5] = STRIP_REGISTERS;
    p[6] = dmaTag(DMA_TAG_REFS, quadwords, dmaAddress(vertices));
    p[7] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifUnpack(VIF_V4_32, quadwords, STRIP_VU_VERTICES, false, true));
    p[8] = dmaTag(DMA_TAG_CNT, 0, 0);
    p[9] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_MSCAL, 0, 0));
    CURdbP = p + 10;
}

void SendStrip(tStripBatch& batch, bool full, void* dataP, int numTri, int updateMat, bool flat)
{
    if (!StripEnable || !dataP || numTri < 1 || !CURdbP)
        return;
    if (updateMat > 0 || !batch.started)
        StartBatch(batch, updateMat, full);
    // The vertices are read in place by DMA: they must lie in memory it can
    // reach, on a quadword boundary.
    const uint32_t address = dmaAddress(dataP);
    if (address == 0 || (address & 0xF) != 0) {
        ++nVUdbDroppedPackets;
        return;
    }
    const int program = full ? VU1_STAD : VU1_STAD2;
    const uint8_t* vertices = static_cast<const uint8_t*>(dataP);
    int first = 0;
    for (;;) {
        const int count = numTri - first < STRIP_MAX_PACKET_VERTS ? numTri - first : STRIP_MAX_PACKET_VERTS;
        if (!VUdbRoom(STRIP_PACKET_QUADWORDS))
            return;
        EmitPacket(batch, program, vertices + static_cast<size_t>(first) * 16 * kVertexQuadwords, count, flat);
        if (first + count >= numTri)
            return;
        first += count - kOverlap;
    }
}

} // namespace

void renderSimpleStripF(void* dataP, int numTri, int updateMat, int flat)
{
    SendStrip(gFullBatch, true, dataP, numTri, updateMat, flat != 0);
}

void renderSimpleStripFF(void* dataP, int numTri, int updateMat)
{
    SendStrip(gFastBatch, false, dataP, numTri, updateMat, false);
}

void renderSimpleStripFFProp(void* dataP, int numTri, int updateMat, int) { renderSimpleStripFF(dataP, numTri, updateMat); }
