// The per-frame cache, and uploads that land in GS memory where the block
// accounting says: texels are read back from the GS's local memory.
#include "vram_fixture.h"

using namespace vramtest;

namespace {

// The texel the GS holds at (x, y) of a texture placed at its start block.
uint32_t GsTexel(const DadiTexture* t, int x, int y)
{
    const int mode = t->data.pixelFormat & 0x3F;
    const int bw = std::max<int>(t->data.width / 64, (mode == PSMT8 || mode == PSMT4) ? 2 : 1);
    return gsReadPixel(mode, static_cast<uint32_t>(t->nStartBlock), static_cast<uint32_t>(bw), x, y);
}

// The texel the texture holds in main memory, as the GS stores it.
uint32_t CoreTexel(const DadiTexture* t, int x, int y)
{
    const uint8_t* p = static_cast<const uint8_t*>(t->pTexels);
    const int n = x + y * t->data.width;
    switch (t->data.BitsPerPixel()) {
    case 32:
        return StoredWord(t, 4 * n);
    case 16:
        return p[2 * n] | p[2 * n + 1] << 8;
    case 8:
        return p[n];
    case 4:
        return (p[n / 2] >> ((n & 1) * 4)) & 15;
    default:
        return 0;
    }
}

void ExpectUploaded(const DadiTexture* t)
{
    int wrong = 0;
    for (int y = 0; y < t->data.height; ++y)
        for (int x = 0; x < t->data.width; ++x)
            wrong += GsTexel(t, x, y) != CoreTexel(t, x, y);
    EXPECT_EQ(wrong, 0) << "texels differ at block " << t->nStartBlock;
    const int entries = t->data.BitsPerPixel() == 8 ? 256 : t->data.BitsPerPixel() == 4 ? 16 : 0;
    const int clutWidth = entries == 256 ? 16 : 8;
    const int clutAt = (t->data.PixelArraySize() + 15) & ~15;
    for (int i = 0; i < entries; ++i)
        ASSERT_EQ(gsReadPixel(PSMCT32, t->nClutStartBlock, 1, i % clutWidth, i / clutWidth),
                  StoredWord(t, clutAt + 4 * i))
            << "palette entry " << i;
}

}  // namespace

TEST_F(VramTest, PermanentUploadsLandWhereTheBlocksSay)
{
    struct Case { int format, width, height; };
    const Case cases[] = {
        {PSMCT32, 32, 32}, {PSMCT32, 64, 64}, {PSMT8, 64, 32}, {PSMT8, 128, 128}, {PSMT4, 32, 32},
        {PSMCT16, 64, 32},
    };
    uint32_t seed = 3;
    for (const Case& c : cases) {
        DadiTexture* t = Texture(c.format, c.width, c.height, true, seed++);
        manager->CopyToVram(t, false);
        ASSERT_TRUE(t->isInVram);
        EXPECT_EQ(t->TEX0 & 0x3FFF, uint64_t(t->nStartBlock));
    }
    for (DadiTexture* t : textures) {
        SCOPED_TRACE(t->data.pixelFormat);
        ExpectUploaded(t);
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(VramTest, VramOnlyTexturesDropTheirPixels)
{
    DadiTexture* t = Texture(PSMCT32, 16, 16, true);
    manager->VramOnlyTexture(t, false);
    EXPECT_TRUE(t->isInVram);
    EXPECT_FALSE(t->isInCore);
    EXPECT_FALSE(t->isAlloc);
    EXPECT_EQ(t->pTexels, nullptr);

    DadiTexture* source = Texture(PSMCT32, 16, 16, true);
    DadiTexture* clone = manager->CloneVramOnlyTexture(source, false);
    textures.push_back(clone);
    EXPECT_NE(clone, source);
    EXPECT_TRUE(clone->isInVram);
    EXPECT_NE(source->pTexels, nullptr);   // the source keeps its own
    EXPECT_FALSE(source->isInVram);
}

TEST_F(VramTest, CacheFillsTheLowHalfThenSwitchesOnFlush)
{
    DadiTexture* a = Texture(PSMCT32, 32, 32, true, 1);   // 16 blocks
    DadiTexture* b = Texture(PSMT8, 64, 32, true, 2);     // 12 blocks
    manager->CachedUploadTexture(a, false);
    manager->CachedUploadTexture(b, false);
    EXPECT_EQ(a->nStartBlock, 10240);
    EXPECT_EQ(b->nStartBlock, 10240 + 16);
    EXPECT_EQ(b->nClutStartBlock, 10240 + 16 + 8);
    EXPECT_TRUE(a->isCached && b->isCached);
    EXPECT_EQ(manager->mTexListHead, b);
    EXPECT_EQ(b->NextCachedTex, a);
    EXPECT_EQ(manager->mCurrTexListSize, 28u);
    EXPECT_EQ(b->TEX0 & 0x3FFF, 10256u);
    ExpectUploaded(a);
    ExpectUploaded(b);

    manager->CachedUploadTexture(a, false);   // already cached: nothing
    EXPECT_EQ(manager->mCurrTexListSize, 28u);

    manager->FlushTextureCache(false);
    EXPECT_FALSE(a->isCached || b->isCached);
    EXPECT_EQ(a->NextCachedTex, nullptr);
    EXPECT_EQ(manager->mTexListHead, nullptr);
    EXPECT_EQ(manager->mCurrTexListSize, 0u);
    EXPECT_TRUE(manager->mIsCacheHigh);
    manager->FlushTextureCache(false);        // empty: stays in the high half
    EXPECT_TRUE(manager->mIsCacheHigh);

    manager->CachedUploadTexture(a, false);
    EXPECT_EQ(a->nStartBlock, 11268);
    ExpectUploaded(a);
}

TEST_F(VramTest, LargeTextureFitsOnlyTheHighHalf)
{
    DadiTexture* small = Texture(PSMCT32, 8, 8);
    DadiTexture* large = Texture(PSMCT32, 16, 1120);   // 1100 blocks
    manager->CachedUploadTexture(small, false);
    manager->CachedUploadTexture(large, false);
    EXPECT_FALSE(small->isCached);   // flushed to make room
    EXPECT_TRUE(large->isCached);
    EXPECT_EQ(large->nStartBlock, 11268);
    EXPECT_EQ(manager->mCurrTexListSize, 1100u);

    // In an empty low half it cannot fit: rather than spill into the other
    // half it is refused and counted.
    manager->FlushTextureCache(false);
    ASSERT_FALSE(manager->mIsCacheHigh);
    manager->CachedUploadTexture(large, false);
    EXPECT_FALSE(large->isCached);
    EXPECT_EQ(manager->mRefusedUploads, 1u);
}

TEST_F(VramTest, CacheLeavesPermanentTexturesAlone)
{
    DadiTexture* t = Texture(PSMCT32, 32, 32);
    manager->CopyToVram(t, false);
    const int16_t start = t->nStartBlock;
    manager->CachedUploadTexture(t, false);
    EXPECT_FALSE(t->isCached);
    EXPECT_EQ(t->nStartBlock, start);
    EXPECT_EQ(manager->mCurrTexListSize, 0u);
}

TEST_F(VramTest, DeletingACachedTextureFlushesTheCache)
{
    DadiTexture* keep = Texture(PSMCT32, 8, 8);
    DadiTexture* gone = MakeTexture(PSMCT32, 8, 8);
    manager->CachedUploadTexture(keep, false);
    manager->CachedUploadTexture(gone, false);
    delete gone;
    EXPECT_EQ(manager->mTexListHead, nullptr);
    EXPECT_FALSE(keep->isCached);
}

TEST_F(VramTest, MultiBlockTexturesGoAtTheCacheStart)
{
    DadiTexture* small = Texture(PSMCT32, 8, 8);
    DadiTexture* big = Texture(PSMCT32, 64, 1280, true);   // 1280 blocks: larger than either half
    manager->CachedUploadTexture(small, false);
    manager->CachedUploadTextureMultiBlock(big, false);
    EXPECT_FALSE(small->isCached);
    EXPECT_EQ(big->nStartBlock, 10240);
    EXPECT_EQ(manager->mCurrTexListSize, 0u);
    ExpectUploaded(big);

    DadiTexture* huge = Texture(PSMCT32, 64, 2400);   // would reach the permanent area
    manager->CachedUploadTextureMultiBlock(huge, false);
    EXPECT_EQ(manager->mRefusedUploads, 1u);
}

// The in-list form: the batch's uploads become a chain that a CALL placed
// where the batch began runs, and that the list's own flow skips.
class VramListTest : public VramTest {
protected:
    void SetUp() override
    {
        VramTest::SetUp();
        list = static_cast<uint64_t*>(bMalloc(kQuadwords * 16, 0x40));
        write = list;
        manager->BindDisplayList(&write, list + 2 * kQuadwords);
    }
    void TearDown() override
    {
        manager->BindDisplayList(nullptr, nullptr);
        bFree(list);
        VramTest::TearDown();
    }
    void Quad(uint64_t lo, uint64_t hi)
    {
        write[0] = lo;
        write[1] = hi;
        write += 2;
    }
    void Run()
    {
        Quad(dmaTag(DMA_TAG_END, 0, 0), 0);
        dmaStartChain(DMA_VIF1, dmaAddress(list), 0x145);
    }
    static constexpr int kQuadwords = 256;
    uint64_t* list = nullptr;
    uint64_t* write = nullptr;
};

TEST_F(VramListTest, BatchUploadsRunFromTheCall)
{
    Quad(dmaTag(DMA_TAG_CNT, 0, 0), 0);   // the list's own work before the batch
    DadiTexture* a = Texture(PSMCT32, 32, 32, true, 11);
    DadiTexture* b = Texture(PSMT4, 32, 16, true, 12);
    manager->CachedUploadTexture(a, true);
    manager->CachedUploadTexture(b, true);
    // Nothing is uploaded until the list runs.
    EXPECT_NE(GsTexel(a, 1, 0), CoreTexel(a, 1, 0));
    ASSERT_EQ(manager->mTexChainStart, list + 2);
    manager->FlushTextureCache(true);

    // CALL to just after the reserved NEXT; two loads for b, one for a; RET; NEXT over them.
    const uint64_t call = list[2];
    EXPECT_EQ((call >> 28) & 7, uint64_t(DMA_TAG_CALL));
    const uint64_t next = list[4];
    EXPECT_EQ((next >> 28) & 7, uint64_t(DMA_TAG_NEXT));
    EXPECT_EQ(uint32_t(call >> 32), dmaAddress(list + 6));
    const int chain = 3 * 8;   // three loads of 8 quadwords
    EXPECT_EQ((list[6 + 2 * chain] >> 28) & 7, uint64_t(DMA_TAG_RET));
    EXPECT_EQ(uint32_t(next >> 32), dmaAddress(list + 6 + 2 * chain + 2));
    EXPECT_EQ(write, list + 6 + 2 * chain + 2);

    Run();
    EXPECT_EQ(dmaFaultCount(), 0u);
    ExpectUploaded(a);
    ExpectUploaded(b);
}

TEST_F(VramListTest, FullListDropsTheBatchAndCountsIt)
{
    manager->BindDisplayList(&write, list + 2 * 10);   // ten quadwords of room
    DadiTexture* a = Texture(PSMCT32, 32, 32, true);
    manager->CachedUploadTexture(a, true);
    manager->FlushTextureCache(true);
    EXPECT_GE(manager->mDroppedListPackets, 1u);
    EXPECT_LE(write, list + 20);
    // The pending CALL became an empty CNT: the list still flows and ends.
    EXPECT_EQ((list[0] >> 28) & 7, uint64_t(DMA_TAG_CNT));
    Run();
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(VramListTest, TextureEnvironmentAndRegisterWrites)
{
    DadiTexture* t = Texture(PSMCT32, 32, 32, true);
    manager->CopyToVram(t, false);
    manager->SetTextureEnv(t, true, 0);
    manager->SetTextureEnv(nullptr, true, 0);
    EXPECT_EQ(write, list + 2 * 6);   // two single-register packets of 3 quadwords
    EXPECT_EQ(list[4], 0u);
    EXPECT_EQ(list[5], 0x3Fu);        // TEXFLUSH
    EXPECT_EQ(list[10], t->TEX0);
    EXPECT_EQ(list[11], 0x06u);       // TEX0_1
    Run();
    EXPECT_EQ(gsRegisters().r[0x06], t->TEX0);

    manager->SetTextureEnv(t, false, 0);
    EXPECT_EQ(gsRegisters().r[0x3B], uint64_t(0x80) << 32);
    EXPECT_EQ(gsRegisters().r[0x14], 0x160u);
}
