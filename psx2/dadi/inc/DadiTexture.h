// Textures of the render library. A texture loaded from an asset file keeps
// its pixels in the loaded data (it does not own them); the texture manager
// fills in the video-memory fields as it places and uploads the texture.
#pragma once

#include <cstdint>

#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiAtom.h"

class bPNode;
struct tVramGap;

// The 16-byte texture header, stored in asset files exactly as held in
// memory: all fields signed 16-bit. Pixels follow it, then the palette of
// indexed formats.
struct DadiTextureData {
    int16_t vramOver64;    // base in 256-byte blocks; -1 when not placed
    int16_t widthOver64;   // buffer width in units of 64 pixels
    int16_t pixelFormat;   // bits 0-5 the storage mode, bits 12-15 extra mip-map levels
    int16_t width;
    int16_t height;
    int16_t log2width;
    int16_t log2height;
    int16_t sizeOver64;    // size in 256-byte blocks

    // Bits per pixel of the storage mode; 0 for any other value (a header
    // with mip-map bits set counts as another value).
    int BitsPerPixel() const;
    // width x height x bits / 8 bytes; 0 for a header with a negative side.
    int PixelArraySize() const;
    // 64 for 4-bit formats, 1024 for 8-bit formats, else 0.
    int ClutSize() const;
    int TextureSize() const { return PixelArraySize() + ClutSize(); }
};
static_assert(sizeof(DadiTextureData) == 16, "the texture header is 16 bytes");

// The storage modes under the names the texture code uses.
enum {
    PSMCT32 = GS_PSMCT32, PSMCT24 = GS_PSMCT24, PSMCT16 = GS_PSMCT16, PSMCT16S = GS_PSMCT16S, PSMT8 = GS_PSMT8,
    PSMT4 = GS_PSMT4, PSMT8H = GS_PSMT8H, PSMT4HL = GS_PSMT4HL, PSMT4HH = GS_PSMT4HH, PSMZ32 = GS_PSMZ32,
    PSMZ24 = GS_PSMZ24, PSMZ16 = GS_PSMZ16, PSMZ16S = GS_PSMZ16S,
};

// Bits per pixel of a storage mode code (bits 0-5 of pixelFormat); 0 for a
// code that is none.
int DadiBitsPerPixel(int storageMode);

class DadiTexture : public DadiAtom {
public:
    DadiTextureData data;
    // Per level (base and up to six mip-maps): blocks needed, block offset.
    int16_t BlockInfo[7][2];
    void* pTexels;            // pixels in main memory, palette right after
    uint64_t TEX0;
    int16_t nTotalBlocksRequired;
    int16_t nStartBlock;
    int16_t nClutStartBlock;
    int16_t nClutStartOffset;
    bPNode* pAllocationNode;
    tVramGap* pPrevGap;
    tVramGap* pNextGap;
    DadiTexture* PseudoMipMap;
    DadiTexture* PrevTex;
    DadiTexture* NextCachedTex;
    uint32_t isInCore : 1;
    uint32_t isInVram : 1;
    uint32_t isReady : 1;
    uint32_t isAlloc : 1;     // the texture owns pTexels and frees it
    uint32_t isSemiPerm : 1;
    uint32_t isCached : 1;

    DadiTexture(const DadiTextureData* header, void* pixels, bool owns);
    // Over loaded data: the pixels follow the 16-byte header.
    explicit DadiTexture(DadiTextureData* header);
    // No pixels yet; only the video-memory base of the header is set.
    DadiTexture();
    ~DadiTexture() override;

    void SetTextureInfo(const DadiTextureData* header, void* pixels, bool owns);

    uint8_t* GetClut() const;
    void CopyClut(const DadiTexture* from);
    void Clear();
    uint32_t ColourAt(int x, int y) const;
    int CopyRegion(DadiTexture* dest, int destX, int destY, int srcX, int srcY, int width, int height) const;

private:
    void ResetBookkeeping();
};
