/*
 * Builds a VIF1 display list in one of two buffers while the other may still be read, and swaps
 * them in RenderVUdb. Slot 1 of VUdbP is the list being written, slot 0 the one finished before
 * it. CURdbP is the write cursor: functions that append take a pointer and return the moved one,
 * which the caller has to store back, and a packet of theirs that does not fit under CURdbPBottom
 * is counted and left out whole. LoadVU1Program and SetDB bypass the list and send on the channel
 * directly.
 */
#include "psx2/src/render/VUdb.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/texture/tTextureManager.h"

int underSJC = 0;
uint64_t* VUdb0 = nullptr;
uint64_t* VUdb1 = nullptr;
uint64_t* VUdbP[2] = {nullptr, nullptr};
uint64_t* VUdbPBottom[2] = {nullptr, nullptr};
uint64_t* CURdbP = nullptr;
uint64_t* CURdbPBottom = nullptr;
int currentProgram = 0;
int codeP = 0;
int codePdb = 0;
int bCheckForDuplicateProgramLinks = 1;
uint32_t nVUdbDroppedPackets = 0;
uint32_t nVUdbListsSent = 0;
uint32_t nVUdbListsDropped = 0;
float VU1Matrices[3][16] = {};
float VU1NearZ = 0.0f;
float ambMUL[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

constexpr uint32_t kSetDBScratch = 0x3800;

uint64_t vifPair(uint32_t low, uint32_t high) { return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32; }

uint64_t* bottomFor(uint64_t* list) { return list + VUDB_USABLE_BYTES / 8; }

int taskState() { return pTaskManager ? pTaskManager->GetState() : 0; }

// The texture manager appends its in-list uploads to the list being written.
void bindTextureList()
{
    // The address of CURdbP is handed over and not its value, so that appended uploads can move
    // the same cursor.
    if (pTextureManager)
        pTextureManager->BindDisplayList(underSJC ? &CURdbP : nullptr, underSJC ? CURdbPBottom : nullptr);
}

void startList(int index)
{
    CURdbP = VUdbP[index];
    CURdbPBottom = VUdbPBottom[index];
    bindTextureList();
}

// The head packet: the draw environment (and the screen clear) of the
// buffer this list will draw into.
void writeHeadPacket()
{
    // The DMA tag and the DIRECT code both carry this count in quadwords. If it is 10, 160 bytes
    // are copied and the cursor moves 22 words of 8 bytes: 2 for the tag and 20 for the data.
    int count = GetScreenLoopSize() + 1;
    CURdbP[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>(count), 0);
    CURdbP[1] = vifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_DIRECT, 0, static_cast<uint32_t>(count)));
    std::memcpy(CURdbP + 2, GetScreenClearBuffer(), static_cast<size_t>(count) * 16);
    CURdbP += 2 + 2 * count;
}

} // namespace

void ParallelRenderOn()
{
    underSJC = 1;
    if (!VUdb0)
        VUdb0 = static_cast<uint64_t*>(bMalloc(VUDB_BYTES, 0x10));
    if (!VUdb1)
        VUdb1 = static_cast<uint64_t*>(bMalloc(VUDB_BYTES, 0x10));
    SetUpVUdb();
}

void ParallelRenderOff()
{
    underSJC = 0;
    // The lists must not be freed while the channel may still be reading one.
    DMAC::SyncVif1Dma();
    if (VUdb0)
        bFree(VUdb0);
    if (VUdb1)
        bFree(VUdb1);
    VUdb0 = VUdb1 = nullptr;
    VUdbP[0] = VUdbP[1] = nullptr;
    VUdbPBottom[0] = VUdbPBottom[1] = nullptr;
    CURdbP = nullptr;
    CURdbPBottom = nullptr;
    bindTextureList();
}

void SetUpVUdb()
{
    if (!VUdb0 || !VUdb1)
        return;
    VUdbP[0] = VUdb0;
    VUdbP[1] = VUdb1;
    VUdbPBottom[0] = bottomFor(VUdb0);
    VUdbPBottom[1] = bottomFor(VUdb1);
    startList(1);
}

int RenderVUdb()
{
    if (pTextureManager)
        pTextureManager->FlushTextureCache(underSJC != 0);
    WaitForDataTransfer();

    // While a movie plays the list is swapped away unsent, and the new one gets no head packet, so
    // it counts as empty until something is added.
    if (taskState() == nTS_MOVIEPLAYER) {
        codePdb = 0;
        if (VUdbP[0] && VUdbP[1]) {
            uint64_t* finished = VUdbP[1];
            VUdbP[1] = VUdbP[0];
            VUdbP[0] = finished;
            uint64_t* bottom = VUdbPBottom[1];
            VUdbPBottom[1] = VUdbPBottom[0];
            VUdbPBottom[0] = bottom;
            startList(1);
        }
        return 0;
    }
    if (!underSJC)
        return 0;
    if (!CURdbP || CURdbP == VUdbP[1])
        return 0;

    // The closing tag has its own room below the usable end of the list.
    CURdbP[0] = 0x70000000u;
    // The chain is sent with tag transfer on, so this half reaches the VIF as well; zero is two
    // NOPs.
    CURdbP[1] = 0;
    // The buffer about to be refilled may be the one still being read, so the channel must finish
    // before the swap.
    DMAC::SyncVif1Dma();
    codePdb = 0;
    uint64_t* finished = VUdbP[1];
    VUdbP[1] = VUdbP[0];
    VUdbP[0] = finished;
    uint64_t* bottom = VUdbPBottom[1];
    VUdbPBottom[1] = VUdbPBottom[0];
    VUdbPBottom[0] = bottom;
    startList(1);
    writeHeadPacket();

    int state = taskState();
    if (nFrameDelayCount == 0 && DadiDevice::m_RefreshBuffer && !loadingBarON && state != nTS_LIMBO &&
        state != nTS_VIEWER) {
        DMAC::SendChain(DMA_VIF1, finished, DMAC::CHCR_CHAIN_TTE, false);
        ++nVUdbListsSent;
    } else {
        ++nVUdbListsDropped;
    }
    // 1 means that the lists were swapped, whether or not the finished one was sent.
    return 1;
}

uint64_t* LinkVU1Program(int id, uint64_t* pointer)
{
    const tVU1ProgramEntry* entry = GetVU1Program(id);
    if (!entry || !entry->linkable || !pointer)
        return pointer;
    if (bCheckForDuplicateProgramLinks && id == currentProgram)
        return pointer;
    if (!CURdbPBottom || pointer + 2 > CURdbPBottom) {
        ++nVUdbDroppedPackets;
        return pointer;
    }
    const uint8_t* start = reinterpret_cast<const uint8_t*>(entry->start);
    const uint8_t* end = reinterpret_cast<const uint8_t*>(entry->end);
    // The end pointer is the last quadword itself, so 16 is added: a block of 32 bytes has end -
    // start = 16 and counts 2.
    uint32_t count = static_cast<uint32_t>(((end - start) + 16) / 16);
    pointer[0] = dmaTag(DMA_TAG_REF, count, dmaAddress(start));
    // FLUSH first: the upload must wait until VU1 has finished the work
    // linked before it.
    pointer[1] = vifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_NOP, 0, 0));
    currentProgram = id;
    codePdb = id;
    return pointer + 2;
}

void LoadVU1Program(int id)
{
    const void* chain = GetVU1LoadChain(id);
    if (!chain)
        return;
    if (codeP == id) {
        currentProgram = id;
        return;
    }
    DMAC::SyncVif1Dma();
    DMAC::SendChain(DMA_VIF1, chain, DMAC::CHCR_CHAIN_TTE, false);
    currentProgram = id;
    codeP = id;
}

void ResetVU1code()
{
    codeP = 0;
    codePdb = 0;
    // The duplicate check compares with currentProgram, so it must forget too.
    currentProgram = 0;
}

void SetDB(int base, int offset)
{
    // The packet is written to a fixed place in the scratchpad, so an earlier chain has to finish
    // before it is overwritten. BASE and OFFSET travel in the upper half of the END tag.
    DMAC::SyncVif1Dma();
    uint64_t* q = reinterpret_cast<uint64_t*>(dmaScratchpad() + kSetDBScratch);
    q[0] = dmaTag(DMA_TAG_END, 0, 0);
    q[1] = vifPair(vifCode(VIF_BASE, 0, static_cast<uint32_t>(base)), vifCode(VIF_OFFSET, 0, static_cast<uint32_t>(offset)));
    DMAC::SendChain(DMA_VIF1, q, DMAC::CHCR_CHAIN_TTE, false);
}

uint64_t* SetDBinplace(uint64_t* pointer, int base, int offset)
{
    if (!pointer || !CURdbPBottom || pointer + 4 > CURdbPBottom) {
        ++nVUdbDroppedPackets;
        return pointer;
    }
    pointer[0] = dmaTag(DMA_TAG_CNT, 1, 0);
    pointer[1] = vifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_BASE, 0, static_cast<uint32_t>(base)));
    pointer[2] = vifPair(vifCode(VIF_OFFSET, 0, static_cast<uint32_t>(offset)), vifCode(VIF_NOP, 0, 0));
    // The tag counts a whole quadword, so NOPs fill what OFFSET leaves over.
    pointer[3] = vifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_NOP, 0, 0));
    return pointer + 4;
}

uint64_t* BuildBothDmaMatrices(uint64_t* pointer)
{
    // Tag, two halves of (UNPACK + 12 matrix rows), four single constants.
    constexpr int kQuadwords = 1 + 2 * 13 + 4 * 2;
    // The total is 1 + 26 + 8 = 35 quadwords, or 70 words of 8 bytes, checked once here for all
    // the unpacks. The tag does not count itself, so it ends up holding 34.
    if (!pointer || !CURdbPBottom || pointer + 2 * kQuadwords > CURdbPBottom) {
        ++nVUdbDroppedPackets;
        return pointer;
    }
    uint64_t* tag = pointer;
    tag[1] = vifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_STCYCL, 0, 4u << 8 | 4u));
    uint64_t* p = pointer + 2;
    auto unpack = [&p](uint32_t address, const float* values, int quadwords) {
        p[0] = 0;
        // UNPACK sits in the last word of its quadword, so the data after it starts on a quadword
        // boundary.
        p[1] = vifPair(vifCode(VIF_NOP, 0, 0), vifUnpack(VIF_V4_32, static_cast<uint32_t>(quadwords), address));
        std::memcpy(p + 2, values, static_cast<size_t>(quadwords) * 16);
        p += 2 + 2 * quadwords;
    };
    const float nearPlane[4] = {0.0f, 0.0f, VU1NearZ, VU1NearZ};
    // The same data goes to both halves, which lie 512 (0x200) quadwords apart; 0x24 and 0x224 are
    // thus the same place in either half.
    for (uint32_t half : {0u, 512u})
        unpack(half, &VU1Matrices[0][0], 12);
    unpack(0x25, ambMUL, 1);
    unpack(0x225, ambMUL, 1);
    unpack(0x24, nearPlane, 1);
    unpack(0x224, nearPlane, 1);
    // The count is known only now that the data is in place.
    tag[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>((p - pointer) / 2 - 1), 0);
    return p;
}
