/*
 * Describes textures held in main memory and reads, clears and copies their pixels. The storage
 * mode gives the bits per pixel, from which the sizes of the pixel array and the palette follow.
 * The palette sits directly behind the pixels in the same block, so GetClut depends on the header
 * being right. The texture frees that block only if it was told that it owns it.
 */
#include "psx2/dadi/inc/DadiTexture.h"

#include <cstring>

#include "bWare/inc/bMemory.h"
#include "psx2/src/texture/tTextureManager.h"
#include "bWare/inc/bBytes.h"

// An unknown mode gives 0, which makes both sizes 0, lets ColourAt return 0 and ends CopyRegion at
// its first pixel.
int DadiBitsPerPixel(int storageMode)
{
    switch (storageMode) {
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

int DadiTextureData::BitsPerPixel() const
{
    return DadiBitsPerPixel(pixelFormat);
}

int DadiTextureData::PixelArraySize() const
{
    if (width < 0 || height < 0)
        return 0;
    // At most 32767 x 32767 x 32 bits: held in 64 bits, then fits an int.
    return static_cast<int>(static_cast<int64_t>(width) * height * BitsPerPixel() / 8);
}

// Palette entries take four bytes: 16 of them make 64 bytes and 256 make 1024. Other depths have
// no palette.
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

// The header is copied but the pixels are only pointed to, so they must stay valid as long as the
// texture uses them.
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

// Expects the pixels right behind the header in one block. The texture does not own them, so the
// caller keeps and frees that block.
DadiTexture::DadiTexture(DadiTextureData* header)
    : DadiTexture(header, reinterpret_cast<uint8_t*>(header) + sizeof(DadiTextureData), false)
{
}

DadiTexture::DadiTexture()
{
    std::memset(&data, 0, sizeof data);
    data.vramOver64 = -1;
    pTexels = nullptr;
    isInCore = 0;
    isInVram = 0;
    isReady = 1;
    isAlloc = 0;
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
    // A texture starts out as its own PseudoMipMap, not with a null pointer.
    PseudoMipMap = this;
    PrevTex = NextCachedTex = nullptr;
}

DadiTexture::~DadiTexture()
{
    if (isAlloc)
        bFree(pTexels);
    // No cache entry may outlive its texture: the cache chain links it.
    if (isCached && pTextureManager)
        pTextureManager->FlushTextureCache(false);
}

// Swaps header, pixels and ownership only; the video memory state and the block numbers keep their
// values.
void DadiTexture::SetTextureInfo(const DadiTextureData* header, void* pixels, bool owns)
{
    data = *header;
    pTexels = pixels;
    isAlloc = owns ? 1 : 0;
    isInCore = 1;
}

uint8_t* DadiTexture::GetClut() const
{
    // For a 64 x 64 picture of 8 bits the palette starts at byte 4096.
    return static_cast<uint8_t*>(pTexels) + data.PixelArraySize();
}

// Each texture finds its own palette, so the picture sizes may differ. The byte count comes from
// this texture, so the source palette must be at least as large.
void DadiTexture::CopyClut(const DadiTexture* from)
{
    std::memcpy(GetClut(), from->GetClut(), data.ClutSize());
}

void DadiTexture::Clear()
{
    uint8_t fill = 0;
    if (data.pixelFormat == PSMT8) {
        // The first transparent palette entry, so a cleared picture shows nothing.
        const uint8_t* clut = GetClut();
        for (int i = 0; i < 256; ++i) {
            uint32_t colour;
            std::memcpy(&colour, clut + 4 * i, 4);
            // True just when the top byte, the alpha, is zero. If no entry qualifies, the fill
            // stays 0.
            if (colour <= 0x00FFFFFFu) {
                fill = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    std::memset(pTexels, fill, data.PixelArraySize());
}

namespace {

uint32_t Expand5(uint32_t v)
{
    // Stretches 0..31 to 0..255, rounding down: 31 gives 255 and 16 gives 131.
    return (v & 31) * 255 / 31;
}

// The console keeps 256-entry palettes in blocks of eight entries whose
// second and third groups are swapped, so bits 3 and 4 of an index trade places.
int SwizzleIndex(int i)
{
    // Index 12 becomes 20 and 20 becomes 12, while 0 to 7 and 24 to 31 stay put.
    return (i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1);
}

// One axis of a region copy: a negative coordinate counts from the far edge
// and walks backwards, which mirrors the copy.
struct Walk {
    int start;
    int step;
};

Walk AxisWalk(int c, int size)
{
    if (c >= 0)
        return {c, 1};
    // With size 64, -16 becomes 48 and the walk starts at 47; -64 becomes 0, then 64, and starts
    // at 63. The size must be positive or the loop would not end.
    while (c < 1)
        c += size;
    return {c - 1, -1};
}

bool Before(int c, int end, int step)
{
    return step > 0 ? c < end : c > end;
}

}  // namespace

uint32_t DadiTexture::ColourAt(int x, int y) const
{
    const int w = data.width, h = data.height;
    if (w <= 0 || h <= 0 || !pTexels)
        return 0;
    // Coordinates past the edge wrap round: x = 70 in a width of 64 reads column 6. They must not
    // be negative, since % keeps the sign.
    x %= w;
    y %= h;
    const int n = x + y * w;
    const uint8_t* pixels = static_cast<const uint8_t*>(pTexels);
    const uint8_t* clut = GetClut();
    switch (data.BitsPerPixel()) {
    case 32:
        return bLoad32(pixels + 4 * n);
    case 24: {
        const uint8_t* p = pixels + 3 * n;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    case 16: {
        uint32_t v = bLoad16(pixels + 2 * n);
        // Bit 15 becomes full alpha, so 0x801F yields 0xFF0000FF.
        return Expand5(v) | Expand5(v >> 5) << 8 | Expand5(v >> 10) << 16 | ((v & 0x8000) ? 0xFF000000u : 0);
    }
    case 8:
        return bLoad32(clut + 4 * SwizzleIndex(pixels[n]));
    case 4: {
        uint8_t pair = pixels[n / 2];
        // Even columns use the low half of the byte and odd columns the high half.
        int index = (x & 1) ? pair >> 4 : pair & 15;
        return bLoad32(clut + 4 * index);
    }
    default:
        return 0;
    }
}

// Copies pixels but not the palette, skipping transparent ones where the format has alpha. Both
// textures must have the same pixel depth, as the source's is used for each. Nothing is clipped,
// so the region must fit in both. The result is always 1.
int DadiTexture::CopyRegion(DadiTexture* dest, int destX, int destY, int srcX, int srcY, int width,
                            int height) const
{
    const int bits = data.BitsPerPixel();
    const Walk sx = AxisWalk(srcX, data.width), sy = AxisWalk(srcY, data.height);
    const Walk dx = AxisWalk(destX, dest->data.width), dy = AxisWalk(destY, dest->data.height);
    // The end is exclusive in the direction of the walk: start 47 and width 16 going backwards end
    // at 31, covering 47 to 32.
    const int endX = sx.start + width * sx.step, endY = sy.start + height * sy.step;
    const uint8_t* src = static_cast<const uint8_t*>(pTexels);
    uint8_t* dst = static_cast<uint8_t*>(dest->pTexels);
    const uint8_t* clut = GetClut();
    const int64_t srcRowBytes = int64_t(data.width) * bits / 8;
    const int64_t dstRowBytes = int64_t(dest->data.width) * bits / 8;
    // 4-bit pixels go a byte (two pixels) at a time.
    const int colStep = bits == 4 ? 2 : 1;

    for (int r = sy.start, dr = dy.start; Before(r, endY, sy.step); r += sy.step, dr += dy.step) {
        const uint8_t* srow = src + r * srcRowBytes;
        uint8_t* drow = dst + dr * dstRowBytes;
        for (int c = sx.start, dc = dx.start; Before(c, endX, sx.step);
             c += colStep * sx.step, dc += colStep * dx.step) {
            switch (bits) {
            case 32: {
                uint32_t v = bLoad32(srow + 4 * c);
                if (v & 0x7F000000u)
                    std::memcpy(drow + 4 * dc, &v, 4);
                break;
            }
            case 24:
                std::memcpy(drow + 3 * dc, srow + 3 * c, 3);
                break;
            case 16:
                // The high byte's top bit is the pixel's single alpha bit.
                if (srow[2 * c + 1] & 0x80)
                    std::memcpy(drow + 2 * dc, srow + 2 * c, 2);
                break;
            case 8:
                if (clut[4 * srow[c] + 3])
                    drow[dc] = srow[c];
                break;
            case 4: {
                // Each nibble is judged by its own palette entry, so a
                // transparent half never overwrites its neighbour's pixel.
                uint8_t pair = srow[c / 2];
                uint8_t& out = drow[dc / 2];
                if (clut[4 * (pair & 15) + 3])
                    out = static_cast<uint8_t>((out & 0xF0) | (pair & 0x0F));
                if (clut[4 * (pair >> 4) + 3])
                    out = static_cast<uint8_t>((out & 0x0F) | (pair & 0xF0));
                break;
            }
            default:
                return 1;
            }
        }
    }
    return 1;
}
