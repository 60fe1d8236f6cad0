#include "psx2/dadi/inc/DadiTexture.h"

#include "bWare/inc/bMemory.h"

int DadiTextureData::BitsPerPixel() const
{
    switch (pixelFormat) {
    case PSMCT32:
    case PSMZ32:
        return 32;
    case PSMCT24:
    case PSMZ24:
        return 24;
    case PSMCT16:
    case PSMCT16S:
    case PSMZ16:
    case PSMZ16S:
        return 16;
    case PSMT8:
    case PSMT8H:
        return 8;
    case PSMT4:
    case PSMT4HL:
    case PSMT4HH:
        return 4;
    default:
        return 0;
    }
}

int DadiTextureData::PixelArraySize() const
{
    if (width < 0 || height < 0)
        return 0;
    // At most 32767 x 32767 x 32 bits: held in 64 bits, then fits an int.
    return static_cast<int>(static_cast<int64_t>(width) * height * BitsPerPixel() / 8);
}

int DadiTextureData::ClutSize() const
{
    switch (BitsPerPixel()) {
    case 4:
        return 64;
    case 8:
        return 1024;
    default:
        return 0;
    }
}

DadiTexture::DadiTexture(const DadiTextureData* header, void* pixels, bool owns)
{
    data = *header;
    pTexels = pixels;
    isInCore = 1;
    isInVram = 0;
    isReady = 1;
    isAlloc = owns ? 1 : 0;
    isSemiPerm = 0;
    isCached = 0;
    ResetBookkeeping();
}

void DadiTexture::ResetBookkeeping()
{
    TEX0 = 0;
    nTotalBlocksRequired = nStartBlock = nClutStartBlock = nClutStartOffset = -1;
    for (auto& level : BlockInfo)
        level[0] = level[1] = -1;
    pAllocationNode = nullptr;
    pPrevGap = pNextGap = nullptr;
    PseudoMipMap = this;
    PrevTex = NextCachedTex = nullptr;
}

DadiTexture::~DadiTexture()
{
    if (isAlloc)
        bFree(pTexels);
}
