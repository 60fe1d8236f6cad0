// The permanent area: first fit from the lowest gap, textures from the top
// of a gap, and freeing that keeps free space merged.
#include "vram_fixture.h"

using namespace vramtest;

TEST_F(VramTest, StartsWithOneGapOverTheWholeArea)
{
    // nEnd is one past the last block, so the size is 16383 - 12441 = 3942.
    ASSERT_EQ(manager->GapCount(), 1);
    tVramGap* gap = manager->lGapList.GetHead();
    EXPECT_EQ(gap->nStart, 12441);
    EXPECT_EQ(gap->nEnd, 16383);
    EXPECT_EQ(gap->nSize, 3942);
    EXPECT_EQ(pTextureManager, manager);
    EXPECT_EQ(tTextureManager::GetCacheStart(), 10240);
}

TEST_F(VramTest, TexturesTakeTheTopOfTheLowestFittingGap)
{
    // A block holds 256 bytes: 64 x 32 texels of four bytes make 8192 bytes, or 32 blocks. The
    // 8-bit texture needs 8 for its texels and 4 for its 256 colours, hence the CLUT at +8.
    DadiTexture* a = Texture(PSMCT32, 64, 32);   // 32 blocks
    DadiTexture* b = Texture(PSMT8, 64, 32);     // 12 blocks
    ASSERT_TRUE(manager->AllocateSpace(a));
    EXPECT_EQ(a->nStartBlock, 16383 - 32);
    EXPECT_EQ(a->pNextGap, Marker());
    EXPECT_EQ(a->pPrevGap, manager->lGapList.GetHead());
    ASSERT_TRUE(manager->AllocateSpace(b));
    EXPECT_EQ(b->nStartBlock, 16383 - 32 - 12);
    EXPECT_EQ(b->nClutStartBlock, b->nStartBlock + 8);
    // b now lies between a and the gap. The link is null where the neighbour is a texture, and the
    // marker where the area ends, so a loses its lower gap.
    EXPECT_EQ(a->pPrevGap, nullptr);
    EXPECT_EQ(b->pNextGap, nullptr);
    EXPECT_EQ(manager->FreeBlocks(), 3942 - 44);
    ExpectConsistent();

    // A hole above the big gap: a small texture still goes to the lowest gap
    // that fits, which is the big one.
    manager->FreeSpace(b);
    ExpectConsistent();
    ASSERT_EQ(manager->GapCount(), 1);   // b was next to the big gap
    DadiTexture* c = Texture(PSMCT32, 8, 8);
    DadiTexture* d = Texture(PSMCT32, 8, 8);
    ASSERT_TRUE(manager->AllocateSpace(c));
    ASSERT_TRUE(manager->AllocateSpace(d));
    manager->FreeSpace(c);   // a one-block hole between a and d
    ASSERT_EQ(manager->GapCount(), 2);
    DadiTexture* e = Texture(PSMCT32, 8, 8);
    ASSERT_TRUE(manager->AllocateSpace(e));
    // The hole at 16350 would fit e exactly, but the search starts from the lowest gap: d is at
    // 16349, so e lands at 16348.
    EXPECT_EQ(e->nStartBlock, d->nStartBlock - 1);
    ExpectConsistent();
}

TEST_F(VramTest, ExactFitRemovesTheGapAndFreeingRestoresIt)
{
    // At 32 texels wide it still spans 64-texel pages: 122 pages of 32 blocks, then one row of 8 x
    // 8 blocks reaching six blocks into the next page, 3904 + 6 = 3910. Exactly 32 blocks stay
    // free for t.
    DadiTexture* filler = Texture(PSMCT32, 32, 3912);   // 3910 blocks
    ASSERT_TRUE(manager->AllocateSpace(filler));
    ASSERT_EQ(manager->FreeBlocks(), 32);
    DadiTexture* t = Texture(PSMCT32, 64, 32);
    ASSERT_TRUE(manager->AllocateSpace(t));
    EXPECT_EQ(manager->GapCount(), 0);
    EXPECT_EQ(t->nStartBlock, 12441);
    EXPECT_EQ(t->pPrevGap, Marker());
    EXPECT_EQ(t->pNextGap, nullptr);
    EXPECT_EQ(filler->pPrevGap, nullptr);
    ExpectConsistent();

    manager->FreeSpace(t);
    ASSERT_EQ(manager->GapCount(), 1);
    EXPECT_EQ(manager->lGapList.GetHead()->nStart, 12441);
    EXPECT_EQ(manager->lGapList.GetHead()->nEnd, 12473);
    // Freeing has to mend the neighbour's link too, or filler would go on saying that no gap lies
    // below it.
    EXPECT_EQ(filler->pPrevGap, manager->lGapList.GetHead());
    EXPECT_FALSE(t->isInVram);
    EXPECT_EQ(t->pAllocationNode, nullptr);
    ExpectConsistent();
}

TEST_F(VramTest, FreeingMiddleLeftRightLeavesOneGap)
{
    DadiTexture* right = Texture(PSMCT32, 64, 32);
    DadiTexture* middle = Texture(PSMCT32, 64, 32);
    DadiTexture* left = Texture(PSMCT32, 64, 32);
    for (DadiTexture* t : {right, middle, left})
        ASSERT_TRUE(manager->AllocateSpace(t));
    // Fill the rest so that the three sit between other textures.
    DadiTexture* below = Texture(PSMCT32, 32, 3816);   // 3814 blocks
    ASSERT_TRUE(manager->AllocateSpace(below));
    ASSERT_EQ(manager->GapCount(), 1);   // 32 blocks left at the bottom
    // middle has textures on both sides, so a new gap opens from 16319 to 16351. Freeing left
    // stretches it down to 16287 and freeing right up to 16383; the gap at the bottom makes the
    // count 2 throughout.
    manager->FreeSpace(middle);
    EXPECT_EQ(manager->GapCount(), 2);
    ExpectConsistent();
    manager->FreeSpace(left);
    EXPECT_EQ(manager->GapCount(), 2);
    ExpectConsistent();
    manager->FreeSpace(right);
    ASSERT_EQ(manager->GapCount(), 2);
    tVramGap* top = manager->lGapList.GetTail();
    EXPECT_EQ(top->nStart, 16383 - 96);
    EXPECT_EQ(top->nEnd, 16383);
    EXPECT_EQ(top->pNext, manager->AllocationList.EndOfList());
    EXPECT_EQ(below->pNextGap, top);
    ExpectConsistent();
}

TEST_F(VramTest, RandomAllocationsKeepTheMapExact)
{
    const int sizes[][2] = {{8, 8}, {16, 8}, {64, 32}, {32, 32}, {128, 64}, {64, 64}};
    std::vector<DadiTexture*> live;
    uint32_t seed = 7;
    for (int step = 0; step < 400; ++step) {
        // The fixed seed repeats the same run each time. The top two bits make about three steps
        // in four allocate; the index skips the low bits, which cycle quickly in such a generator.
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 30) != 0 || live.empty()) {
            const int* s = sizes[(seed >> 8) % 6];
            DadiTexture* t = Texture(PSMCT32, s[0], s[1]);
            // A full area may refuse; such a texture never joins live, so it is not freed later.
            if (manager->AllocateSpace(t))
                live.push_back(t);
        } else {
            size_t i = (seed >> 8) % live.size();
            manager->FreeSpace(live[i]);
            live.erase(live.begin() + long(i));
        }
        ExpectConsistent();
        if (HasFatalFailure())
            return;
    }
    for (DadiTexture* t : live)
        manager->FreeSpace(t);
    EXPECT_EQ(manager->GapCount(), 1);
    EXPECT_EQ(manager->FreeBlocks(), 3942);
}

TEST_F(VramTest, NoRoomRefusesTheUploadAndTouchesNothing)
{
    DadiTexture* big = Texture(PSMCT32, 512, 512, true);   // 4096 blocks
    EXPECT_FALSE(manager->AllocateSpace(big));
    EXPECT_EQ(manager->CopyToVram(big, false), big);
    EXPECT_FALSE(big->isInVram);
    EXPECT_EQ(big->pAllocationNode, nullptr);
    // The direct call and the upload were both refused, yet the count is 1.
    EXPECT_EQ(manager->mRefusedUploads, 1u);
    EXPECT_EQ(manager->FreeBlocks(), 3942);
}

TEST_F(VramTest, SemiPermanentTexturesStayAndFreeAllStartsOver)
{
    DadiTexture* keep = Texture(PSMCT32, 64, 32);
    DadiTexture* other = Texture(PSMCT32, 64, 32);
    ASSERT_TRUE(manager->AllocateSpace(keep));
    ASSERT_TRUE(manager->AllocateSpace(other));
    keep->isSemiPerm = 1;
    // Neither call may change anything: the first texture is semi-permanent, the second is null.
    // Both 32-block textures stay counted.
    manager->FreeSpace(keep);
    manager->FreeSpace(nullptr);
    EXPECT_NE(keep->pAllocationNode, nullptr);
    EXPECT_EQ(manager->FreeBlocks(), 3942 - 64);

    other->isInVram = 1;
    // Unlike FreeSpace, this drops semi-permanent textures as well. It clears the allocation nodes
    // but not isInVram, so that flag alone does not prove a texture still has space.
    manager->FreeAllVRAM();
    EXPECT_EQ(manager->GapCount(), 1);
    EXPECT_EQ(manager->FreeBlocks(), 3942);
    EXPECT_TRUE(manager->AllocationList.IsEmpty());
    EXPECT_EQ(keep->pAllocationNode, nullptr);
    EXPECT_EQ(other->pAllocationNode, nullptr);
    EXPECT_TRUE(other->isInVram);   // flags are left as they are
}
