/*
 * Builds the DMA source chains for texture uploads, and starts and waits for the channels that
 * carry them. An upload assembles its GIF tags and register writes in one of two scratchpad areas,
 * points REF tags at the texels in main memory, then waits for the GIF channel and starts the
 * chain. Texels and palette are not copied, so they must stay in place and unchanged until that
 * channel is idle again. The upload itself returns without waiting for its own transfer.
 */
#include "psx2/src/render/DMAC.h"

#include <cstdio>
#include <cstring>

#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

namespace DMAC {

const uint64_t dmac_bases[10] = {
    0x10008000, 0x10009000, 0x1000A000, 0x1000B000, 0x1000B400,
    0x1000C000, 0x1000C400, 0x1000C800, 0x1000D000, 0x1000D400,
};

} // namespace DMAC

// The upload flips this before it picks an area, so from the initial 0 the first packet is built
// in area 1, at offset 0x3400.
int packetBlockToggle = 0;

namespace {

// Two 1 KB packet areas in the scratchpad, so that one packet can be built
// while the other is still being sent.
constexpr uint32_t kPacketAreaOffset[2] = {0x3000, 0x3400};
// An image sent in a single run takes 9 quadwords: 6 of set-up and 3 for the run. Seven such
// images and the END tag make 7 * 9 + 1 = 64, exactly one area.
constexpr int kPacketAreaQuadwords = 64;
// The GIF tag counts its quadwords in 15 bits, so longer images are split into runs.
constexpr uint32_t kMaxImageRun = 32767;

int gLastArea = 0;

struct PacketWriter {
    uint64_t* q;
    int used = 0;
    bool overflow = false;

    uint64_t* next()
    {
        // A full area drops the write and leaves a mark, so callers can keep writing and test
        // `overflow` once before sending.
        if (used >= kPacketAreaQuadwords) {
            overflow = true;
            return nullptr;
        }
        uint64_t* p = q + 2 * used;
        ++used;
        return p;
    }
    void put(uint64_t low, uint64_t high)
    {
        if (uint64_t* p = next()) {
            p[0] = low;
            p[1] = high;
        }
    }
};

// Quadwords of one image level.
uint32_t imageQuadwords(int format, int width, int height)
{
    // The product is 64-bit so that large sizes cannot overflow an int. The divisions round down:
    // 64 by 64 in format 19 gives 4096 / 16 = 256, while 4 by 4 in format 20 gives 0 and the
    // caller skips that level.
    uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    switch (format) {
    case 0: case 1: return static_cast<uint32_t>(pixels * 4 / 16);
    case 2: return static_cast<uint32_t>(pixels * 2 / 16);
    case 19: return static_cast<uint32_t>(pixels / 16);
    case 20: return static_cast<uint32_t>(pixels / 2 / 16);
    default: return 0;
    }
}

// GS host-to-local transfer of `qwc` quadwords at `texels` into a buffer at
// `block`; the texels are referenced, not copied.
void addRefLoadImage(PacketWriter& w, const uint8_t* texels, uint32_t qwc, int block, int bufferWidth,
                     int format, int width, int height)
{
    w.put(dmaTag(DMA_TAG_CNT, 5, 0), 0);
    w.put(gsGifTagAD(4, false), GS_AD);
    w.put(gsBitbltbuf(0, 0, 0, static_cast<uint32_t>(block), static_cast<uint32_t>(bufferWidth), format), GS_BITBLTBUF);
    w.put(0, GS_TRXPOS);
    w.put(gsTrxreg(static_cast<uint32_t>(width), static_cast<uint32_t>(height)), GS_TRXREG);
    // Writing TRXDIR starts the transfer, so it must come after the registers that describe it.
    w.put(0, GS_TRXDIR);
    uint32_t done = 0;
    while (done < qwc) {
        uint32_t run = qwc - done < kMaxImageRun ? qwc - done : kMaxImageRun;
        bool last = done + run == qwc;
        w.put(dmaTag(DMA_TAG_CNT, 1, 0), 0);
        w.put(gsGifTag(run, last, GS_GIF_IMAGE, 0), 0);
        uint32_t address = dmaAddress(texels + static_cast<size_t>(done) * 16);
        if (address == 0) {
            eeWarn("texture upload: the texels are not in memory the DMA controller can read");
            w.overflow = true;
            return;
        }
        w.put(dmaTag(DMA_TAG_REF, run, address), 0);
        done += run;
    }
}

} // namespace

namespace DMAC {

int LastPacketArea() { return gLastArea; }

void FastSync(int channel, int)
{
    if (dmaChannelBusy(channel))
        dmaWaitChannel(channel);
}

void SyncVif1Dma() { FastSync(DMA_VIF1, 2); }

void SendChain(int channel, const void* tag, uint32_t control, bool wait)
{
    if (wait)
        FastSync(channel, 1 << channel);
    if (reinterpret_cast<uintptr_t>(tag) & 15) {
        char message[96];
        std::snprintf(message, sizeof message, "DMA chain on channel %d starts at an unaligned tag", channel);
        eeFatal(message);
    }
    // The host's DMA addresses are used as they are: scratchpad addresses
    // already carry the SPR form and main memory is mapped by registration.
    uint32_t address = dmaAddress(tag);
    if (address == 0)
        eeFatal("DMA chain starts outside memory the DMA controller can read");
    // A control of 0 selects plain chain mode, 0x105; any other value gets the start bit 0x100
    // added.
    dmaStartChain(channel, address, control ? control | 0x100 : 0x105);
}

void LoadImageToVram(DadiTexture* texture)
{
    LoadImageToSpecifiedBlock(texture, texture->nStartBlock, texture->nClutStartBlock);
}

void LoadImageToSpecifiedBlock(DadiTexture* texture, int block, int clutBlock)
{
    if (!texture || !texture->pTexels)
        return;
    packetBlockToggle ^= 1;
    gLastArea = packetBlockToggle;
    uint8_t* area = dmaScratchpad() + kPacketAreaOffset[gLastArea];
    PacketWriter w{reinterpret_cast<uint64_t*>(area)};

    const DadiTextureData& h = texture->data;
    int format = h.pixelFormat & 0x3F;
    int levels = (h.pixelFormat >> 12) & 0xF;
    if (levels > 6)
        levels = 6;
    // Mip levels go where the block map puts them.
    if (levels > 0 && texture->BlockInfo[levels][1] < 0)
        tTextureManager::CalcVramBlocksRequired(texture);
    bool indexed = format == 19 || format == 20;
    int width = h.width, height = h.height;
    int bufferWidth = h.widthOver64;
    if (indexed && bufferWidth < 2)
        bufferWidth = 2;
    if (bufferWidth < 1)
        bufferWidth = 1;

    const uint8_t* texels = static_cast<const uint8_t*>(texture->pTexels);
    size_t offset = 0;
    // Both sides halve per level and the loop ends when either reaches 0: 64 by 8 goes up as 64x8,
    // 32x4, 16x2 and 8x1 at most, even if the header asks for more levels.
    for (int level = 0; level <= levels && width > 0 && height > 0; ++level) {
        uint32_t qwc = imageQuadwords(format, width, height);
        int levelBlock = block + (level > 0 && texture->BlockInfo[level][1] >= 0 ? texture->BlockInfo[level][1] : 0);
        int levelWidth = bufferWidth >> level;
        // Indexed formats have pages 128 pixels wide, hence their minimum of 2 units of 64: a
        // buffer width of 2 would halve to 1 at level 1 and is raised to 2 again.
        if (levelWidth < (indexed ? 2 : 1))
            levelWidth = indexed ? 2 : 1;
        if (qwc > 0)
            addRefLoadImage(w, texels + offset, qwc, levelBlock, levelWidth, format, width, height);
        offset += static_cast<size_t>(qwc) * 16;
        width /= 2;
        height /= 2;
    }
    if (indexed) {
        // The palette follows the texels, 16-byte aligned: 256 or 16 colours.
        offset = (offset + 15) & ~static_cast<size_t>(15);
        bool eight = format == 19;
        addRefLoadImage(w, texels + offset, eight ? 64 : 4, clutBlock, 1, 0, eight ? 16 : 8, eight ? 16 : 2);
    }
    w.put(dmaTag(DMA_TAG_END, 0, 0), 0);
    if (w.overflow) {
        eeWarn("texture upload packet does not fit its scratchpad area: upload dropped");
        return;
    }
    // Waiting this late lets the packet be built while the previous upload is still going out.
    FastSync(DMA_GIF, 4);
    SendChain(DMA_GIF, area, CHCR_CHAIN, false);
}

} // namespace DMAC

void WaitForDataTransfer()
{
    DMAC::FastSync(DMA_VIF1, 2);
    DMAC::FastSync(DMA_GIF, 4);
}
