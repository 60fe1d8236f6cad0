// The thin layer between the render code and the DMA controller: starting
// source chains, waiting for channels and for the GS paths, and the two
// immediate texture uploads over the GIF channel.
#pragma once

#include <cstdint>

class DadiTexture;

namespace DMAC {

// Channel register bases in the console's order.
extern const uint64_t dmac_bases[10];

// Channel control values the render code uses.
constexpr uint32_t CHCR_CHAIN = 0x105;       // from memory, chain mode, start
constexpr uint32_t CHCR_CHAIN_TTE = 0x145;   // the same with tag transfer

// Waits for a channel when it is busy; returns at once when it is idle.
void FastSync(int channel, int mask);
void SyncVif1Dma();
// Starts a source chain at `tag` on a channel. A tag that is not 16-byte
// aligned stops the program; so does one outside memory DMA can read.
void SendChain(int channel, const void* tag, uint32_t control, bool wait);

// Immediate uploads of a texture's texels, mip levels and palette.
void LoadImageToVram(DadiTexture* texture);
void LoadImageToSpecifiedBlock(DadiTexture* texture, int block, int clutBlock);

// The scratchpad area the last upload packet was built in (0 or 1).
int LastPacketArea();

} // namespace DMAC

// Waits until every GS path is idle.
void WaitForDataTransfer();

// Which of the two scratchpad packet areas the next upload takes.
extern int packetBlockToggle;
