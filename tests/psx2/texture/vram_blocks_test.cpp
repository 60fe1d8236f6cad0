// Block counts per format and the TEX0 word.
#include "vram_fixture.h"

using namespace vramtest;

TEST(VramBlocks, CountsByFormatAndSize)
{
    // `clutOffset` is the number of pixel blocks, after which the palette starts. A block is 256
    // bytes, so 256 palette entries of 4 bytes take 4 blocks and 16 entries take 1; direct-colour
    // formats add nothing and both numbers agree.
    struct Case { int format, width, height, total, clutOffset; };
    // Narrow textures also count to the last block they touch. PSMCT32 at 16 x 1120 spans 35 pages
    // of 64 x 32 texels, and in the last page its strip reaches block 11, giving 34 * 32 + 12 =
    // 1100.
    const Case cases[] = {
        {PSMT8, 256, 256, 256 + 4, 256},   // 2 x 4 pages and the palette
        {PSMT4, 16, 16, 1 + 1, 1},
        {PSMCT32, 32, 32, 16, 16},
        {PSMT8, 64, 32, 8 + 4, 8},
        {PSMCT32, 8, 8, 1, 1},
        {PSMCT32, 64, 32, 32, 32},
        {PSMCT24, 64, 64, 64, 64},
        {PSMCT16, 64, 64, 32, 32},
        {PSMCT16, 16, 8, 1, 1},
        {PSMCT16, 32, 16, 4, 4},
        {PSMCT16, 16, 16, 2, 2},
        {PSMCT32, 16, 8, 2, 2},
        {PSMCT32, 16, 16, 4, 4},
        {PSMT4, 128, 128, 32 + 1, 32},
        {PSMT4, 32, 16, 1 + 1, 1},
        {PSMT8, 128, 64, 32 + 4, 32},
        {PSMCT32, 16, 1120, 1100, 1100},
        {PSMCT32, 100, 40, 4 * 32 - (31 - 16), 4 * 32 - (31 - 16)},   // a part page counted to its last block
    };
    for (const Case& c : cases) {
        std::unique_ptr<DadiTexture> t(MakeTexture(c.format, c.width, c.height));
        EXPECT_EQ(tTextureManager::CalcVramBlocksRequired(t.get()), c.total)
            << c.format << " " << c.width << "x" << c.height;
        // The call also stores its result in the texture, where later steps read it.
        EXPECT_EQ(t->nTotalBlocksRequired, c.total);
        EXPECT_EQ(t->data.sizeOver64, c.total);
        EXPECT_EQ(t->nClutStartOffset, c.clutOffset);
        EXPECT_EQ(t->BlockInfo[0][0], c.clutOffset);
        EXPECT_EQ(t->BlockInfo[0][1], 0);
        // -1 ends the list of levels: there is no second one here.
        EXPECT_EQ(t->BlockInfo[1][0], -1);
    }
}

TEST(VramBlocks, MipLevelsFollowTheBase)
{
    // With 0x2000 set in the format, two smaller levels are counted after the base. In blocks of
    // 16 x 16 texels the levels take 16, 4 and 1, so they start at 0, 16 and 20, and the palette
    // follows at 21.
    std::unique_ptr<DadiTexture> t(MakeTexture(PSMT8 | 0x2000, 64, 64));
    EXPECT_EQ(tTextureManager::CalcVramBlocksRequired(t.get()), 16 + 4 + 1 + 4);
    EXPECT_EQ(t->BlockInfo[0][0], 16);   // 64 x 64
    EXPECT_EQ(t->BlockInfo[1][0], 4);    // 32 x 32
    EXPECT_EQ(t->BlockInfo[1][1], 16);
    EXPECT_EQ(t->BlockInfo[2][0], 1);    // 16 x 16
    EXPECT_EQ(t->BlockInfo[2][1], 20);
    EXPECT_EQ(t->nClutStartOffset, 21);
    EXPECT_EQ(tTextureManager::GetVramBlocksRequired(t.get(), 1), 4);
    // Level -1 asks for everything: 21 pixel blocks and 4 for the palette.
    EXPECT_EQ(tTextureManager::GetVramBlocksRequired(t.get(), -1), 25);
}

TEST(VramBlocks, Tex0Word)
{
    std::unique_ptr<DadiTexture> t(MakeTexture(PSMT8, 128, 64));
    tTextureManager::CalcVramBlocksRequired(t.get());
    // The start blocks are set by hand, as nothing is placed in video memory here.
    t->nStartBlock = 12000;
    t->nClutStartBlock = 12032;
    const uint64_t tex0 = tTextureManager::BuildTex0(t.get());
    EXPECT_EQ(tex0 & 0x3FFF, 12000u);
    // The buffer width is in units of 64 texels: 128 / 64 = 2.
    EXPECT_EQ((tex0 >> 14) & 0x3F, 2u);
    EXPECT_EQ((tex0 >> 20) & 0x3F, uint64_t(PSMT8));
    // Width and height are stored as powers of two: 2^7 = 128 and, below, 2^6 = 64.
    EXPECT_EQ((tex0 >> 26) & 0xF, 7u);
    EXPECT_EQ((tex0 >> 30) & 0xF, 6u);
    EXPECT_EQ((tex0 >> 34) & 1, 1u);
    EXPECT_EQ((tex0 >> 35) & 3, 0u);
    EXPECT_EQ((tex0 >> 37) & 0x3FFF, 12032u);
    EXPECT_EQ((tex0 >> 51) & 0x3FF, 0u);   // 32-bit palette, first layout, offset 0
    EXPECT_EQ(tex0 >> 61, 2u);

    std::unique_ptr<DadiTexture> c(MakeTexture(PSMCT32, 32, 16));
    tTextureManager::CalcVramBlocksRequired(c.get());
    c->nStartBlock = 500;
    // Given although this format has no palette, to show that BuildTex0 leaves the field at 0.
    c->nClutStartBlock = 508;
    const uint64_t direct = tTextureManager::BuildTex0(c.get());
    EXPECT_EQ((direct >> 37) & 0x3FFF, 0u);
    EXPECT_EQ(direct >> 61, 1u);
}

TEST(TextureHelpers, RoundUpLog2)
{
    // The result is the smallest n with 2^n not below the value: 64 gives 6, 65 already needs 7.
    // Zero gives 0, like one.
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {64, 6}, {65, 7}, {1024, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(tTextureManager::RoundUpLog2(c[0]), c[1]) << c[0];
}

TEST(TextureHelpers, PaletteAlphaByColourOrByWholeEntry)
{
    std::unique_ptr<DadiTexture> t(MakeTexture(PSMT4, 4, 4, true));   // 8 pixel bytes, palette at 16
    uint8_t* clut = static_cast<uint8_t*>(t->pTexels) + 16;
    // Alpha is the top byte. The first two entries share a colour and differ only in alpha, so a
    // match by colour must change both.
    const uint32_t entries[4] = {0x80102030u, 0x00102030u, 0x80FFFFFFu, 0x11223344u};
    std::memcpy(clut, entries, sizeof entries);
    tTextureManager::SetPaletteAlphaFind(t.get(), 0x40, 0x102030, 0xDEAD);
    EXPECT_EQ(StoredWord(t.get(), 16), 0x40102030u);
    EXPECT_EQ(StoredWord(t.get(), 20), 0x40102030u);
    EXPECT_EQ(StoredWord(t.get(), 24), 0x80FFFFFFu);
    // Now the whole entry is what matches: 0x11223344 keeps its colour and only its alpha becomes
    // 0x7F.
    tTextureManager::SetPaletteAlphaFind(t.get(), 0x7F, 0, 0x11223344u);
    EXPECT_EQ(StoredWord(t.get(), 28), 0x7F223344u);
    EXPECT_EQ(StoredWord(t.get(), 24), 0x80FFFFFFu);
}

TEST(TextureHelpers, MipMapTakesEveryOtherTexelAndThePalette)
{
    std::unique_ptr<DadiTexture> t(MakeTexture(PSMT8, 8, 8, true));
    tTextureManager::CalcVramBlocksRequired(t.get());
    t->data.log2width = 3;
    t->data.log2height = 3;
    DadiTexture* mip = tTextureManager::MakeMipMapTexture(t.get(), 1, false);
    ASSERT_NE(mip, nullptr);
    EXPECT_EQ(t->PseudoMipMap, mip);
    EXPECT_EQ(mip->PrevTex, t.get());
    EXPECT_EQ(mip->data.width, 4);
    EXPECT_EQ(mip->data.log2width, 2);
    const uint8_t* src = static_cast<const uint8_t*>(t->pTexels);
    const uint8_t* dst = static_cast<const uint8_t*>(mip->pTexels);
    // Texels are picked, not averaged, because they are palette indices. Texel (3, 1) of the mip,
    // byte 7, comes from (6, 2) of the source, byte 22.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(dst[y * 4 + x], src[(2 * y) * 8 + 2 * x]);
    EXPECT_EQ(std::memcmp(mip->GetClut(), t->GetClut(), 1024), 0);
    // Asking again returns the existing mip instead of making a second one.
    EXPECT_EQ(tTextureManager::MakeMipMapTexture(t.get(), 1, false), mip);

    tTextureManager manager;
    manager.RemoveMipMapTexture(mip);
    // A texture without a mip points to itself, not to null.
    EXPECT_EQ(t->PseudoMipMap, t.get());

    std::unique_ptr<DadiTexture> four(MakeTexture(PSMT4, 8, 8, true));
    EXPECT_EQ(tTextureManager::MakeMipMapTexture(four.get(), 1, false), nullptr);
}
