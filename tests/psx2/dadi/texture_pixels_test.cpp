// Texture headers, palettes and the pixel operations, on small textures
// made in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiTexture.h"

namespace {

// Builds small textures in memory and checks how DadiTexture sizes, clears, reads, copies and
// frees them. Header makes a zeroed header with only the shape fields set, and OwnedTexture puts
// pixels and palette in one zeroed block which the texture frees when deleted. The tests write raw
// bytes or palette words through its helpers, call one operation, then read the result through
// ColourAt or from the bytes. Bytes a test doesn't set stay zero, and several expectations depend
// on that.
DadiTextureData Header(int format, int width, int height)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = static_cast<int16_t>((width + 63) / 64);
    h.pixelFormat = static_cast<int16_t>(format);
    h.width = static_cast<int16_t>(width);
    h.height = static_cast<int16_t>(height);
    return h;
}

// A texture that owns zeroed pixels and palette.
struct OwnedTexture {
    DadiTexture* texture;
    OwnedTexture(int format, int width, int height)
    {
        DadiTextureData h = Header(format, width, height);
        // Pixels and palette share this block, palette last, so the size has to cover both. The 16
        // spare bytes keep the block from being empty for a format whose TextureSize is 0, such as
        // format 5.
        void* pixels = bMalloc(h.TextureSize() + 16, 0x10);
        std::memset(pixels, 0, h.TextureSize() + 16);
        texture = new DadiTexture(&h, pixels, true);
    }
    // Deleting the texture also frees the pixels, because the constructor was given true; a
    // separate free here would release them twice.
    ~OwnedTexture() { delete texture; }
    uint8_t* bytes() { return static_cast<uint8_t*>(texture->pTexels); }
    // The position is a byte offset, not a pixel index: 32-bit pixel i is at 4 * i, and for
    // SetHalf 16-bit pixel i is at 2 * i.
    void SetWord(int at, uint32_t v) { std::memcpy(bytes() + at, &v, 4); }
    void SetHalf(int at, uint16_t v) { std::memcpy(bytes() + at, &v, 2); }
    // Entries are numbered in stored order. An 8-bit ColourAt reorders some indices before it
    // looks here, so index 8 reads entry 16.
    void SetPalette(int entry, uint32_t v) { std::memcpy(texture->GetClut() + 4 * entry, &v, 4); }
    uint32_t Word(int at) { uint32_t v; std::memcpy(&v, bytes() + at, 4); return v; }
};

}  // namespace

TEST(TextureHeader, SizesByFormat)
{
    struct Case { int format; int pixels; int clut; };
    // A 64 by 64 texture has 4096 pixels, so 4 bits each give 2048 bytes, 24 bits give 12288 and
    // 32 bits give 16384. Palettes hold four bytes an entry: 16 entries make 64 bytes, 256 make
    // 1024.
    const Case cases[] = {
        {PSMT4, 2048, 64}, {PSMT8, 4096, 1024}, {PSMCT16, 8192, 0}, {PSMCT32, 16384, 0},
        {PSMCT24, 12288, 0}, {PSMT8H, 4096, 1024}, {PSMT4HL, 2048, 64}, {PSMT4HH, 2048, 64},
        {PSMZ32, 16384, 0}, {PSMZ24, 12288, 0}, {PSMZ16S, 8192, 0}, {PSMCT16S, 8192, 0},
        {5, 0, 0}, {PSMT8 | 0x1000, 0, 0},   // unlisted, and a header with a mip-map count
    };
    for (const Case& c : cases) {
        DadiTextureData h = Header(c.format, 64, 64);
        EXPECT_EQ(h.PixelArraySize(), c.pixels) << c.format;
        EXPECT_EQ(h.ClutSize(), c.clut) << c.format;
        EXPECT_EQ(h.TextureSize(), c.pixels + c.clut) << c.format;
    }
}

TEST(TextureHeader, ConstructorsSetFlagsAndBookkeeping)
{
    // Laid out as a 16-byte header followed by 4 * 4 pixels of four bytes, 64 in all.
    alignas(16) uint8_t block[16 + 64];
    DadiTextureData h = Header(PSMCT32, 4, 4);
    std::memcpy(block, &h, sizeof h);
    // This constructor finds the pixels directly behind the header and takes no ownership, which
    // it must not do here because the block is on the stack.
    DadiTexture overData(reinterpret_cast<DadiTextureData*>(block));
    EXPECT_EQ(overData.pTexels, block + 16);
    EXPECT_TRUE(overData.isInCore);
    EXPECT_TRUE(overData.isReady);
    EXPECT_FALSE(overData.isAlloc);
    EXPECT_FALSE(overData.isInVram || overData.isCached || overData.isSemiPerm);
    EXPECT_EQ(overData.TEX0, 0u);
    EXPECT_EQ(overData.nTotalBlocksRequired, -1);
    EXPECT_EQ(overData.nStartBlock, -1);
    EXPECT_EQ(overData.BlockInfo[6][1], -1);
    EXPECT_EQ(overData.PseudoMipMap, &overData);
    EXPECT_EQ(overData.NextCachedTex, nullptr);
    EXPECT_EQ(overData.pAllocationNode, nullptr);

    // A texture built without data is ready but not in core; giving it a header and pixels below
    // is what brings it in core.
    DadiTexture empty;
    EXPECT_EQ(empty.data.vramOver64, -1);
    EXPECT_EQ(empty.pTexels, nullptr);
    EXPECT_TRUE(empty.isReady);
    EXPECT_FALSE(empty.isInCore);

    empty.SetTextureInfo(&h, block + 16, false);
    EXPECT_TRUE(empty.isInCore);
    EXPECT_EQ(empty.data.width, 4);
    EXPECT_EQ(empty.pTexels, block + 16);
}

TEST(TexturePixels, ClearFillsWithFirstTransparentEntry)
{
    OwnedTexture t(PSMT8, 8, 8);
    // Every entry starts opaque, since the zeroed palette would otherwise make entry 0 the first
    // transparent one.
    for (int i = 0; i < 256; ++i)
        t.SetPalette(i, 0x80FFFFFFu);
    // Entry 5 has colour but a zero top byte, entry 9 is wholly zero. Clear must pick 5: only the
    // top byte counts, and the lowest index wins.
    t.SetPalette(5, 0x00123456u);
    t.SetPalette(9, 0x00000000u);
    t.texture->Clear();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(t.bytes()[i], 5) << i;

    // Now no entry has a zero top byte, not even entry 9 with 0x01, so Clear falls back to index
    // 0. The 0x77 fill shows that the zeros were really written.
    t.SetPalette(5, 0x80123456u);
    t.SetPalette(9, 0x01000000u);
    std::memset(t.bytes(), 0x77, 64);
    t.texture->Clear();
    EXPECT_EQ(t.bytes()[0], 0);
    EXPECT_EQ(t.bytes()[63], 0);

    OwnedTexture c(PSMCT32, 2, 2);
    c.SetWord(4, 0x12345678u);
    c.texture->Clear();
    EXPECT_EQ(c.Word(4), 0u);
}

TEST(TexturePixels, ColourAtByFormat)
{
    OwnedTexture c32(PSMCT32, 16, 2);
    c32.SetWord(4 * 1, 0x80AABBCCu);
    EXPECT_EQ(c32.texture->ColourAt(17, 0), 0x80AABBCCu);   // wraps to column 1
    EXPECT_EQ(c32.texture->ColourAt(1, 2), 0x80AABBCCu);    // wraps to row 0

    // Pixel 1 starts at byte 3. Its first byte ends up in bits 16-23 and its last in bits 0-7,
    // with the top byte left zero.
    OwnedTexture c24(PSMCT24, 2, 2);
    c24.bytes()[3] = 0x11;
    c24.bytes()[4] = 0x22;
    c24.bytes()[5] = 0x33;
    EXPECT_EQ(c24.texture->ColourAt(1, 0), 0x00112233u);

    OwnedTexture c16(PSMCT16, 4, 1);
    // Five-bit channels widen to the full range: 1 becomes 8 and 31 becomes 255, where a plain
    // shift by three would stop at 248. Bit 15 becomes a top byte of 0xFF or 0.
    const struct { uint16_t stored; uint32_t colour; } sixteen[] = {
        {0xFFFF, 0xFFFFFFFFu}, {0x7FFF, 0x00FFFFFFu}, {0x001F, 0x000000FFu}, {0x8000 | (1 << 10), 0xFF080000u},
    };
    for (int i = 0; i < 4; ++i)
        c16.SetHalf(2 * i, sixteen[i].stored);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c16.texture->ColourAt(i, 0), sixteen[i].colour) << i;

    OwnedTexture c8(PSMT8, 4, 1);
    for (int i = 0; i < 256; ++i)
        c8.SetPalette(i, 0x1000u + i);
    // The lookup swaps bits 3 and 4 of the index: 8 goes to entry 16 and 16 to entry 8, while 7
    // has neither bit and 0x18 has both, so they stay put.
    const uint8_t indices[] = {8, 16, 7, 0x18};
    std::memcpy(c8.bytes(), indices, 4);
    EXPECT_EQ(c8.texture->ColourAt(0, 0), 0x1000u + 16);
    EXPECT_EQ(c8.texture->ColourAt(1, 0), 0x1000u + 8);
    EXPECT_EQ(c8.texture->ColourAt(2, 0), 0x1000u + 7);
    EXPECT_EQ(c8.texture->ColourAt(3, 0), 0x1000u + 0x18);

    OwnedTexture c4(PSMT4, 4, 2);
    for (int i = 0; i < 16; ++i)
        c4.SetPalette(i, 0x2000u + i);
    c4.bytes()[0] = 0x21;   // pixels 0 (low) and 1 (high)
    c4.bytes()[3] = 0x43;   // row 1: pixels 2 and 3
    EXPECT_EQ(c4.texture->ColourAt(0, 0), 0x2001u);
    EXPECT_EQ(c4.texture->ColourAt(1, 0), 0x2002u);
    EXPECT_EQ(c4.texture->ColourAt(2, 1), 0x2003u);
    // Column 7 wraps to 3, the high nibble of byte 3.
    EXPECT_EQ(c4.texture->ColourAt(7, 1), 0x2004u);

    // An unlisted format has no pixel size, so its colour reads as 0.
    OwnedTexture other(5, 4, 4);
    EXPECT_EQ(other.texture->ColourAt(1, 1), 0u);
}

TEST(TexturePixels, CopyClutCopiesThePalette)
{
    OwnedTexture a(PSMT4, 8, 8), b(PSMT4, 16, 16);
    for (int i = 0; i < 16; ++i)
        a.SetPalette(i, 0xA0000000u + i);
    b.texture->CopyClut(a.texture);
    EXPECT_EQ(std::memcmp(a.texture->GetClut(), b.texture->GetClut(), 64), 0);
    // The palette follows the pixels: 16 * 16 at half a byte each is 128 bytes. The source's
    // palette sits at 32, so the copy can't rely on equal offsets.
    EXPECT_EQ(b.texture->GetClut(), b.bytes() + 128);
}

TEST(TextureCopyRegion, ForwardCopySkipsTransparentPixels)
{
    OwnedTexture src(PSMCT32, 4, 4), dst(PSMCT32, 8, 8);
    // Each value is its index plus one, which tells where a copied pixel came from; only odd
    // indices get a nonzero alpha.
    for (int i = 0; i < 16; ++i)
        src.SetWord(4 * i, (i % 2 ? 0x7F000000u : 0x00000000u) | uint32_t(i + 1));
    for (int i = 0; i < 64; ++i)
        dst.SetWord(4 * i, 0xDEADu);
    EXPECT_EQ(src.texture->CopyRegion(dst.texture, 2, 3, 1, 1, 2, 2), 1);
    // Source row 1 columns 1-2 land at destination (2,3), (3,3).
    EXPECT_EQ(dst.texture->ColourAt(2, 3), 0x7F000000u | 6);   // index 5: odd, visible
    EXPECT_EQ(dst.texture->ColourAt(3, 3), 0xDEADu);           // index 6: alpha 0, left alone
    // The second row comes from source row 2, column 1: index 2 * 4 + 1 = 9, value 10.
    EXPECT_EQ(dst.texture->ColourAt(2, 4), 0x7F000000u | 10);
    EXPECT_EQ(dst.texture->ColourAt(3, 4), 0xDEADu);
    EXPECT_EQ(dst.texture->ColourAt(1, 3), 0xDEADu);
    EXPECT_EQ(dst.texture->ColourAt(4, 3), 0xDEADu);

    // Visibility looks at bits 24-30 only: a pixel with just bit 31 set is skipped.
    OwnedTexture top(PSMCT32, 2, 1), into(PSMCT32, 2, 1);
    top.SetWord(0, 0x80FFFFFFu);
    top.SetWord(4, 0x01000000u);
    top.texture->CopyRegion(into.texture, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(into.Word(0), 0u);
    EXPECT_EQ(into.Word(4), 0x01000000u);
}

TEST(TextureCopyRegion, NegativeDestinationMirrorsFromTheFarEdge)
{
    OwnedTexture src(PSMCT32, 4, 1), dst(PSMCT32, 4, 1);
    for (int i = 0; i < 4; ++i)
        src.SetWord(4 * i, 0x7F000000u | uint32_t(i + 1));
    // The source is still read left to right while the destination steps left, so values 1, 2, 3
    // land in columns 2, 1, 0 and column 3 is not touched.
    src.texture->CopyRegion(dst.texture, -1, 0, 0, 0, 3, 1);
    // -1 becomes 3 (the first value >= 1), so the walk starts at 2 and steps left.
    EXPECT_EQ(dst.texture->ColourAt(2, 0), 0x7F000001u);
    EXPECT_EQ(dst.texture->ColourAt(1, 0), 0x7F000002u);
    EXPECT_EQ(dst.texture->ColourAt(0, 0), 0x7F000003u);
    EXPECT_EQ(dst.texture->ColourAt(3, 0), 0u);

    OwnedTexture wide(PSMCT32, 4, 1);
    src.texture->CopyRegion(wide.texture, -4, 0, 0, 0, 4, 1);
    // -4 + 4 = 0 is still below 1, so one more width: 4, the walk starts at 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wide.texture->ColourAt(3 - i, 0), 0x7F000000u | uint32_t(i + 1)) << i;
}

TEST(TextureCopyRegion, VisibilityByFormat)
{
    OwnedTexture s16(PSMCT16, 2, 1), d16(PSMCT16, 2, 1);
    // Bit 15 alone decides for 16-bit pixels: 0x7FFF has all its colour bits set and is still
    // skipped.
    s16.SetHalf(0, 0x8001);
    s16.SetHalf(2, 0x7FFF);
    d16.SetHalf(2, 0x1234);
    s16.texture->CopyRegion(d16.texture, 0, 0, 0, 0, 2, 1);
    uint16_t out[2];
    std::memcpy(out, d16.bytes(), 4);
    EXPECT_EQ(out[0], 0x8001);
    EXPECT_EQ(out[1], 0x1234);

    // 8-bit: judged by the raw index's palette entry, without the swap.
    OwnedTexture s8(PSMT8, 2, 1), d8(PSMT8, 2, 1);
    s8.bytes()[0] = 8;
    s8.bytes()[1] = 16;
    // These two entries are each other's swap partners, so a test through the swapped index would
    // copy the second pixel and skip the first.
    s8.SetPalette(8, 0x80000000u);
    s8.SetPalette(16, 0x00FFFFFFu);
    d8.bytes()[1] = 99;
    s8.texture->CopyRegion(d8.texture, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(d8.bytes()[0], 8);
    EXPECT_EQ(d8.bytes()[1], 99);

    OwnedTexture s24(PSMCT24, 1, 1), d24(PSMCT24, 1, 1);
    s24.bytes()[0] = 1;
    s24.texture->CopyRegion(d24.texture, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(d24.bytes()[0], 1);

    // 4-bit: a byte (two pixels) per step; a transparent nibble keeps the
    // destination's pixel.
    OwnedTexture s4(PSMT4, 4, 1), d4(PSMT4, 4, 1);
    s4.bytes()[0] = 0x21;
    s4.bytes()[1] = 0x13;
    // Only entries 1 and 2 are opaque; entry 3 keeps the zero from the constructor and so counts
    // as transparent.
    s4.SetPalette(1, 0x80000000u);
    s4.SetPalette(2, 0x80000000u);
    d4.bytes()[1] = 0xEE;
    s4.texture->CopyRegion(d4.texture, 0, 0, 0, 0, 4, 1);
    EXPECT_EQ(d4.bytes()[0], 0x21);
    EXPECT_EQ(d4.bytes()[1], 0x1E);   // pixel 3 (index 1) copied, pixel 2 (index 3) transparent
}

TEST(TextureLifetime, OwnedPixelsAreFreed)
{
    DadiTextureData h = Header(PSMCT32, 8, 8);
    void* pixels = bMalloc(h.TextureSize(), 0x10);
    ASSERT_NE(pixels, nullptr);
    // Counted after the pixels are allocated but before the texture object is, so a rise can't
    // come from the object alone.
    int before = bCountFreeMemory(0);
    delete new DadiTexture(&h, pixels, true);
    EXPECT_GT(bCountFreeMemory(0), before);
}
