/*
 * Lays out GS register writes as GIF packets, wraps them in DMA and VIF tags, and appends them to
 * the display list at CURdbP once there is room for the whole block.
 */
#include "psx2/src/render/GsRegisterPacket.h"

#include <cstring>

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/src/render/VUdb.h"
#include "host/gs/libgraph.h"

uint64_t* PutGsRegisterWrites(uint64_t* p, const tGsAD* writes, int count, eGsADLoops loops)
{
    const uint64_t n = static_cast<uint64_t>(count);
    if (loops == GS_AD_ONE_LOOP) {
        p[0] = gsGifTag(1, true, GS_GIF_PACKED, static_cast<int>(n));
        p[1] = 0;
        // Each descriptor takes 4 bits of the 64-bit word, hence the limit of 16 writes; two
        // writes give 0xEE.
        for (int i = 0; i < count; ++i)
            p[1] |= static_cast<uint64_t>(GS_AD) << (4 * i);
    } else {
        p[0] = gsGifTag(static_cast<uint32_t>(n), true, GS_GIF_PACKED, 1);
        p[1] = GS_AD;
    }
    std::memcpy(p + 2, writes, sizeof(tGsAD) * static_cast<size_t>(count));
    return p + 2 + 2 * count;
}

uint64_t* PutGsRegisterBlock(uint64_t* p, const tGsAD* writes, int count, uint32_t flush, eGsADLoops loops)
{
    // The DMA tag's own quadword is not counted: one write gives 2 here and 3 for the whole block.
    const uint32_t quadwords = static_cast<uint32_t>(count + 1);
    p[0] = dmaTag(DMA_TAG_CNT, quadwords, 0);
    p[1] = static_cast<uint64_t>(flush) | static_cast<uint64_t>(vifCode(VIF_DIRECT, 0, quadwords)) << 32;
    return PutGsRegisterWrites(p + 2, writes, count, loops);
}

bool AddGsRegisterBlock(const tGsAD* writes, int count, uint32_t flush, eGsADLoops loops)
{
    if (!VUdbRoom(GsRegisterBlockQuadwords(count)))
        return false;
    CURdbP = PutGsRegisterBlock(CURdbP, writes, count, flush, loops);
    return true;
}

bool AddGsRegister(uint64_t reg, uint64_t value, uint32_t flush)
{
    // tGsAD holds the value first, the reverse of the parameters.
    const tGsAD write = {value, reg};
    return AddGsRegisterBlock(&write, 1, flush);
}
