/*
 * Places textures in the GS's video memory, sends their texels there and sets the registers that
 * select them. Lasting textures are placed by AllocateSpace in one area, tracked by two linked
 * lists: the placed textures in address order, and the gaps between them. Short-lived ones fill
 * one half of a cache area from its start until a flush ends the batch and normally switches
 * halves. Packets go through PutQuad, either into the bound display list or into a small staging
 * buffer that is started on VIF1 at once; mImmediate chooses between them. A texture's block
 * counts must be known before it is placed, and its TEX0 is built from the placement.
 */
#include "psx2/src/texture/tTextureManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "bWare/inc/bSlotPool.h"
#include "host/dma/Dma.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/stadium/Stadium.h"
#include "host/ee/ee.h"
#include "host/gs/libgraph.h"

tTextureManager* pTextureManager = nullptr;

namespace {

constexpr uint32_t VIF_NOP = 0x00000000u;
constexpr uint32_t VIF_FLUSH = 0x11000000u;
// The number of quadwords that follow is ORed into the low bits, as in VIF_DIRECT | 6.
constexpr uint32_t VIF_DIRECT = 0x50000000u;
// Chain mode from memory, with the upper 64 bits of the DMA tags passed to VIF1 as well. The FLUSH
// and DIRECT codes sit in those bits, so without the tag transfer the data would reach VIF1 with
// no command in front of it.
constexpr uint32_t VIF1_CHAIN_WITH_TAGS = 0x145;
// An image GIF tag counts at most this many quadwords.
constexpr int GIF_MAX_NLOOP = static_cast<int>(GS_GIFTAG_NLOOP.mask());
// Two 64-bit words make a quadword, so the pointer arithmetic on mStaging uses twice this number.
constexpr int STAGING_QUADWORDS = 256;

// Builds the low half of a tag quadword; the VIF codes go in the high half. A null address gives
// 0, for tags such as CNT, RET and END that take none.
uint64_t DmaQuad(DmaTagId id, int qwc, const void* address)
{
    return dmaTag(id, static_cast<uint32_t>(qwc), address ? dmaAddress(address) : 0);
}

// The GS's order of the 32 blocks in a page, row by row, for the two page shapes.
constexpr uint8_t kBlocksWide[32] = {
    0, 1, 4, 5, 16, 17, 20, 21, 2, 3, 6, 7, 18, 19, 22, 23,
    8, 9, 12, 13, 24, 25, 28, 29, 10, 11, 14, 15, 26, 27, 30, 31,
};
constexpr uint8_t kBlocksTall[32] = {
    0, 2, 8, 10, 1, 3, 9, 11, 4, 6, 12, 14, 5, 7, 13, 15,
    16, 18, 24, 26, 17, 19, 25, 27, 20, 22, 28, 30, 21, 23, 29, 31,
};

// Page and block sizes are in pixels. The arrangement is indexed by row * blocksPerRow + column
// and gives the block's place in the page's memory order, 0 to 31.
struct PageShape {
    int pageW, pageH, blockW, blockH, blocksPerRow, blocksPerColumn;
    const uint8_t* arrangement;
};

// The shape depends on the bits per pixel alone. An unknown depth returns false and leaves the
// shape unset, which CalcVramBlocksRequired turns into a size of 0.
bool ShapeOf(int storageMode, PageShape* shape)
{
    switch (DadiBitsPerPixel(storageMode)) {
    case 32:
    case 24:
        *shape = {64, 32, 8, 8, 8, 4, kBlocksWide};
        return true;
    case 16:
        *shape = {64, 64, 16, 8, 4, 8, kBlocksTall};
        return true;
    case 8:
        *shape = {128, 64, 16, 16, 8, 4, kBlocksWide};
        return true;
    case 4:
        *shape = {128, 128, 32, 16, 4, 8, kBlocksTall};
        return true;
    default:
        return false;
    }
}

int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// Blocks one level of w x h pixels covers: whole pages, less the blocks of
// the last page that lie after the last block used in the page's order.
int LevelBlocks(const PageShape& s, int w, int h)
{
    if (w <= 0 || h <= 0)
        return 0;
    const int pages = CeilDiv(w, s.pageW) * CeilDiv(h, s.pageH);
    const int columns = (w % s.pageW) ? CeilDiv(w % s.pageW, s.blockW) : s.blocksPerRow;
    const int rows = (h % s.pageH) ? CeilDiv(h % s.pageH, s.blockH) : s.blocksPerColumn;
    // The last row and column used on the last page decide how much of its tail is spare. For 64 x
    // 64 at 8 bits: one page, 4 columns, 4 rows, index 3 * 8 + 4 - 1 = 27, which holds 15, so 32 -
    // (31 - 15) = 16 blocks.
    return pages * 32 - (31 - s.arrangement[(rows - 1) * s.blocksPerRow + columns - 1]);
}

// The divisions round down: 64 x 64 at 8 bits is 256 quadwords, but an image of under 16 bytes
// gives 0, and LoadImageinplace counts that as a dropped packet.
int ImageQuadwords(int bits, int w, int h)
{
    switch (bits) {
    case 32:
    case 24:
        return w * h * 4 / 16;
    case 16:
        return w * h * 2 / 16;
    case 8:
        return w * h / 16;
    case 4:
        return w * h / 2 / 16;
    default:
        return 0;
    }
}

bool IsIndexed(int storageMode)
{
    return storageMode == PSMT8 || storageMode == PSMT4;
}

}  // namespace

tTextureManager::tTextureManager()
    : poolVramGap(nullptr), mEventHandler(nullptr), mTexChainStart(nullptr), mTexChainEnd(nullptr),
      mTexListHead(nullptr),
      mCurrTexListSize(0), mIsCacheHigh(0), mHighBufferLock(0), mRefusedUploads(0), mDroppedListPackets(0),
      mListWrite(nullptr), mListBottom(nullptr), mStaging(nullptr), mStagingWrite(nullptr), mImmediate(false)
{
    // Set before the handler is registered, because the static EventHandler reaches the manager
    // through this pointer.
    pTextureManager = this;
    poolVramGap = bNewSlotPool(sizeof(tVramGap), 128, "tVramGap Pool", 0);
    // Immediate uploads are built here; pool 0 is DMA-visible memory.
    mStaging = static_cast<uint64_t*>(bMalloc(STAGING_QUADWORDS * 16, 0x40));
    ResetGaps();
    if (pEventManager)
        mEventHandler = pEventManager->AddEventHandler(EventHandler, 1, ED_RENDERER, 1);
}

tTextureManager::~tTextureManager()
{
    if (pEventManager && mEventHandler)
        pEventManager->RemoveEventHandler(mEventHandler);
    FlushTextureCache(false);
    FreeAllVRAM();
    // FreeAllVRAM ends by making one gap for the whole area, so the gap list is not empty here and
    // must be handed back before its pool is deleted.
    while (!lGapList.IsEmpty())
        bFree(poolVramGap, lGapList.RemoveHead());
    bDeleteSlotPool(poolVramGap);
    bFree(mStaging);
    if (pTextureManager == this)
        pTextureManager = nullptr;
}

// The node must be one that AllocateSpace made. The list's end node holds no texture, so callers
// compare with EndOfList before they come here.
DadiTexture* tTextureManager::TextureOf(bNode* node)
{
    return static_cast<DadiTexture*>(static_cast<bPNode*>(node)->Object);
}

// The gap covers start up to, but not including, end. prev and next are its neighbours in the
// allocation list, not in the gap list; the caller links it into lGapList itself.
tVramGap* tTextureManager::NewGap(int start, int end, bNode* prev, bNode* next)
{
    void* slot = bOMalloc(poolVramGap);
    if (!slot)
        eeFatalMemory("tTextureManager: out of memory for video-memory gaps");
    tVramGap* gap = new (slot) tVramGap;
    gap->pPrev = prev;
    gap->pNext = next;
    gap->nStart = start;
    gap->nEnd = end;
    gap->nSize = end - start;
    return gap;
}

void tTextureManager::ResetGaps()
{
    while (!lGapList.IsEmpty())
        bFree(poolVramGap, lGapList.RemoveHead());
    // The end node stands for both borders of the area. The single gap spans everything, so the
    // allocation list must be empty when this runs.
    bNode* head = AllocationList.EndOfList();
    lGapList.AddTail(NewGap(PERM_START, PERM_END, head, head));
}

int tTextureManager::CalcVramBlocksRequired(DadiTexture* texture)
{
    PageShape shape;
    const int mode = texture->data.pixelFormat & 0x3F;
    // The number of levels beyond the first, held at 6 so that level stays within 0 to 6, the
    // range GetVramBlocksRequired accepts.
    const int extraLevels = std::min((texture->data.pixelFormat >> 12) & 15, 6);
    int total = 0;
    if (ShapeOf(mode, &shape)) {
        int w = texture->data.width, h = texture->data.height;
        for (int level = 0; level <= extraLevels; ++level) {
            const int blocks = LevelBlocks(shape, w, h);
            texture->BlockInfo[level][0] = static_cast<int16_t>(blocks);
            // The level's offset from the texture's first block, taken before its own blocks are
            // added.
            texture->BlockInfo[level][1] = static_cast<int16_t>(total);
            total += blocks;
            w /= 2;
            h /= 2;
        }
    }
    // The palette follows the last level. A 64 x 64 texture at 8 bits with one level has 16 blocks
    // of pixels, so its palette offset is 16 and the total below becomes 20.
    texture->nClutStartOffset = static_cast<int16_t>(total);
    if (DadiBitsPerPixel(mode) == 8)
        total += 4;
    else if (DadiBitsPerPixel(mode) == 4)
        total += 1;
    texture->nTotalBlocksRequired = static_cast<int16_t>(total);
    texture->data.sizeOver64 = static_cast<int16_t>(total);
    return total;
}

// A negative level asks for the whole texture, palette included; 0 to 6 asks for one level's
// pixels. A negative stored total means the size has not been worked out yet, so the first call
// does that.
int tTextureManager::GetVramBlocksRequired(DadiTexture* texture, int level)
{
    if (texture->nTotalBlocksRequired < 0)
        CalcVramBlocksRequired(texture);
    if (level < 0)
        return texture->nTotalBlocksRequired;
    if (level > 6)
        return 0;
    return std::max<int>(texture->BlockInfo[level][0], 0);
}

// Reads nStartBlock and, for indexed formats, nClutStartBlock, so the result goes stale when the
// texture is placed elsewhere.
uint64_t tTextureManager::BuildTex0(const DadiTexture* texture)
{
    const DadiTextureData& d = texture->data;
    const int mode = d.pixelFormat & 0x3F;
    // Colour with alpha, MODULATE. An indexed texture loads its CLUT and keeps its CBP0 (CLD 2); the
    // others carry CLD 1, which a texture without a CLUT leaves unused.
    uint64_t tex0 = gsTex0(static_cast<uint32_t>(texture->nStartBlock), d.widthOver64, mode, d.log2width, d.log2height,
                           true, 0);
    if (IsIndexed(mode))
        tex0 |= gsPut(GS_TEX0_CBP, static_cast<uint64_t>(texture->nClutStartBlock)) | gsPut(GS_TEX0_CLD, 2);
    else
        tex0 |= gsPut(GS_TEX0_CLD, 1);
    return tex0;
}

bool tTextureManager::AllocateSpace(DadiTexture* texture)
{
    if (texture->isInVram && texture->pAllocationNode)
        return true;
    const int count = GetVramBlocksRequired(texture, -1);
    if (count <= 0)
        return false;
    // First fit: the lowest gap that is large enough is taken, even if a later one would fit more
    // closely.
    tVramGap* gap = lGapList.GetHead();
    while (gap != lGapList.EndOfList() && gap->nSize < count)
        gap = gap->GetNext();
    if (gap == lGapList.EndOfList())
        return false;

    bNode* head = AllocationList.EndOfList();
    // The texture takes the top end of the gap, so the gap keeps its start and its place in the
    // list. From a gap of 1000 to 1100, a 20-block texture gets block 1080 and leaves 1000 to
    // 1080; with a palette offset of 16 its palette is at 1096.
    gap->nEnd -= count;
    gap->nSize -= count;
    texture->nStartBlock = static_cast<int16_t>(gap->nEnd);
    texture->nClutStartBlock = static_cast<int16_t>(gap->nEnd + texture->nClutStartOffset);

    bPNode* node = bPNode::Malloc();
    if (!node)
        eeFatalMemory("tTextureManager: out of memory for allocation nodes");
    node->Object = texture;
    bNode* above = gap->pNext;
    // Inserting just before the gap's upper neighbour keeps the allocation list in address order,
    // which the neighbour lookups in FreeSpace rely on.
    node->AddBefore(above);
    gap->pNext = node;
    texture->pAllocationNode = node;
    // pPrevGap and pNextGap have three states: a gap that touches the texture, EndMarker at a
    // border of the area, or null where another texture touches it. Both sides of a contact are
    // updated together.
    if (above == head) {
        texture->pNextGap = EndMarker();
    } else {
        texture->pNextGap = nullptr;
        TextureOf(above)->pPrevGap = nullptr;
    }

    // The gap was used up, so the texture now touches whatever lay below it. The lower neighbour
    // must drop its pointer before the gap goes back to the pool.
    if (gap->nSize == 0) {
        if (gap->pPrev == head) {
            texture->pPrevGap = EndMarker();
        } else {
            texture->pPrevGap = nullptr;
            TextureOf(gap->pPrev)->pNextGap = nullptr;
        }
        gap->Remove();
        bFree(poolVramGap, gap);
    } else {
        texture->pPrevGap = gap;
    }
    return true;
}

// The upper gap survives and takes over the lower one's start and lower neighbour; its upper
// neighbour already points to it. With gaps 1000 to 1080 and 1080 to 1200, the upper becomes 1000
// to 1200 and the lower one is freed.
void tTextureManager::MergeGaps(tVramGap* below, tVramGap* above)
{
    above->nStart = below->nStart;
    above->nSize = above->nEnd - above->nStart;
    above->pPrev = below->pPrev;
    if (below->pPrev != AllocationList.EndOfList())
        TextureOf(below->pPrev)->pNextGap = above;
    below->Remove();
    bFree(poolVramGap, below);
}

// Returns the texture's blocks and joins them with the gaps on either side, so that two gaps never
// touch. Semi-permanent textures and textures without a node are left alone.
void tTextureManager::FreeSpace(DadiTexture* texture)
{
    if (!texture || texture->isSemiPerm || !texture->pAllocationNode)
        return;
    bNode* head = AllocationList.EndOfList();
    bNode* node = texture->pAllocationNode;
    // The neighbours are read now because they are needed for the gap links, and the node is gone
    // by the end.
    bNode* prevNode = node->GetPrev();
    bNode* nextNode = node->GetNext();
    const int start = texture->nStartBlock;
    const int end = start + texture->nTotalBlocksRequired;
    tVramGap* below = texture->pPrevGap;
    tVramGap* above = texture->pNextGap;

    if (IsGap(below) && IsGap(above)) {
        // The upper gap first grows down over the freed blocks, so it touches the lower one when
        // the two are merged.
        above->nStart = start;
        above->pPrev = prevNode;
        MergeGaps(below, above);
    } else if (IsGap(below)) {
        below->nEnd = end;
        below->nSize = end - below->nStart;
        below->pNext = nextNode;
        if (nextNode != head)
            TextureOf(nextNode)->pPrevGap = below;
    } else if (IsGap(above)) {
        above->nStart = start;
        above->nSize = above->nEnd - start;
        above->pPrev = prevNode;
        if (prevNode != head)
            TextureOf(prevNode)->pNextGap = above;
    } else {
        // Textures (or the ends of the area) on both sides: a gap of its own.
        tVramGap* gap = NewGap(start, end, prevNode, nextNode);
        // The new gap goes in before the first gap with a higher start, which keeps lGapList
        // sorted by address for the first-fit search.
        tVramGap* at = lGapList.GetHead();
        while (at != lGapList.EndOfList() && at->nStart < start)
            at = at->GetNext();
        gap->AddBefore(at);
        if (prevNode != head)
            TextureOf(prevNode)->pNextGap = gap;
        if (nextNode != head)
            TextureOf(nextNode)->pPrevGap = gap;
    }

    node->Remove();
    bPNode::Free(node);
    texture->pAllocationNode = nullptr;
    texture->pPrevGap = texture->pNextGap = nullptr;
    texture->isInVram = 0;
}

// Empties the list without joining gaps one by one, since ResetGaps rebuilds them as one at the
// end. Unlike FreeSpace it takes semi-permanent textures too.
void tTextureManager::FreeAllVRAM()
{
    while (!AllocationList.IsEmpty()) {
        bPNode* node = AllocationList.GetHead();
        DadiTexture* texture = TextureOf(node);
        texture->pAllocationNode = nullptr;
        texture->pPrevGap = texture->pNextGap = nullptr;
        node->Remove();
        bPNode::Free(node);
    }
    ResetGaps();
}

void tTextureManager::PrintAllVRAM()
{
    // Kept silent: it only makes sure every placed texture knows its size.
    for (bPNode* node = AllocationList.GetHead(); node != AllocationList.EndOfList(); node = node->GetNext())
        GetVramBlocksRequired(TextureOf(node), -1);
}

// The sum over all gaps, not the largest piece: two gaps of 10 blocks give 20, yet AllocateSpace
// has no place for a texture of 15.
int tTextureManager::FreeBlocks() const
{
    int blocks = 0;
    for (tVramGap* gap = lGapList.GetHead(); gap != lGapList.EndOfList(); gap = gap->GetNext())
        blocks += gap->nSize;
    return blocks;
}

int tTextureManager::GapCount() const
{
    return lGapList.CountElements();
}

DadiTexture* tTextureManager::CopyToVram(DadiTexture* texture, bool inList)
{
    if (texture->isInVram)
        return texture;
    if (!AllocateSpace(texture)) {
        // No room: the texture is not drawn rather than overwriting another.
        PrintAllVRAM();
        ++mRefusedUploads;
        return texture;
    }
    Upload(texture, inList);
    // TEX0 holds the block numbers that AllocateSpace has just chosen, so it can't be built
    // earlier.
    texture->TEX0 = BuildTex0(texture);
    texture->isInVram = 1;
    return texture;
}

DadiTexture* tTextureManager::VramOnlyTexture(DadiTexture* texture, bool inList)
{
    CopyToVram(texture, inList);
    // Texels referenced by a list must live until the list has run.
    if (!inList || !ListBound()) {
        texture->isInCore = 0;
        if (texture->isAlloc)
            bFree(texture->pTexels);
        texture->isAlloc = 0;
        texture->pTexels = nullptr;
    }
    return texture;
}

// Each call makes a new object with its own placement in video memory, and the caller gets it even
// when there was no room for the upload.
DadiTexture* tTextureManager::CloneVramOnlyTexture(DadiTexture* texture, bool inList)
{
    DadiTexture* clone = new DadiTexture(&texture->data, texture->pTexels, false);
    return VramOnlyTexture(clone, inList);
}

bool tTextureManager::CheckCacheSpace(DadiTexture* texture, bool inList)
{
    // This also fills in the block total and palette offset that DoCachedUpload uses, so the check
    // must come first.
    const int count = GetVramBlocksRequired(texture, -1);
    // Room is measured in the current half. With a half of 100 blocks, 90 in use and 20 wanted,
    // the batch is flushed and the texture starts the next one.
    const uint32_t capacity = mIsCacheHigh ? CACHE_HIGH_BLOCKS : CACHE_LOW_BLOCKS;
    if (capacity < mCurrTexListSize + count)
        FlushTextureCache(inList);
    // Read again because a flush may have switched halves, and the two have sizes of their own.
    const uint32_t room = mIsCacheHigh ? CACHE_HIGH_BLOCKS : CACHE_LOW_BLOCKS;
    if (count <= 0 || uint32_t(count) > room) {
        // Larger than the half it would go in: it would spill into the next
        // area, so it is not drawn.
        ++mRefusedUploads;
        return false;
    }
    if (!mTexListHead && inList && ListBound()) {
        if (!ListRoom(1))
            return false;
        // The first texture of a batch reserves one quadword here, ahead of the drawing that uses
        // the batch. FlushTextureCache writes the real tag into it once all the batch's textures
        // are known.
        mTexChainStart = ListWrite();
        PutQuad(uint64_t(VIF_NOP) << 32 | uint64_t(0x50000000u), 0);
    }
    return true;
}

void tTextureManager::DoCachedUpload(DadiTexture* texture, bool inList)
{
    // Textures are packed one after another, so the blocks used so far give the next free one.
    const int start = (mIsCacheHigh ? CACHE_HIGH_START : CACHE_LOW_START) + static_cast<int>(mCurrTexListSize);
    texture->nStartBlock = static_cast<int16_t>(start);
    texture->nClutStartBlock = static_cast<int16_t>(start + texture->nClutStartOffset);
    texture->isCached = 1;
    texture->NextCachedTex = mTexListHead;
    mTexListHead = texture;
    mCurrTexListSize += texture->nTotalBlocksRequired;
    // With a bound list the texels are not sent yet: the flush writes the uploads for the whole
    // batch. TEX0 can be set already, because the CALL runs ahead of the drawing.
    if (!inList || !ListBound())
        Upload(texture, false);
    texture->TEX0 = BuildTex0(texture);
}

void tTextureManager::CachedUploadTexture(DadiTexture* texture, bool inList)
{
    if (!texture || texture->isCached || texture->isInVram)
        return;
    if (!CheckCacheSpace(texture, inList))
        return;
    DoCachedUpload(texture, inList);
    if (!inList)
        WaitForDataTransfer();
}

void tTextureManager::CachedUploadTextureMultiBlock(DadiTexture* texture, bool inList)
{
    if (!texture || texture->isInVram)
        return;
    // The texture is written from the start of the low half, over what a batch may have there, so
    // the pending batch is closed first. The texture itself is not entered in the cache list: each
    // call uploads it again, and a later batch in the low half overwrites it.
    FlushTextureCache(inList);
    const int count = GetVramBlocksRequired(texture, -1);
    if (count <= 0 || count > MULTIBLOCK_BLOCKS) {
        ++mRefusedUploads;
        return;
    }
    texture->nStartBlock = CACHE_LOW_START;
    texture->nClutStartBlock = static_cast<int16_t>(CACHE_LOW_START + texture->nClutStartOffset);
    Upload(texture, inList);
    texture->TEX0 = BuildTex0(texture);
}

// Closes the batch. With an empty list it returns at once and the halves are not switched.
void tTextureManager::FlushTextureCache(bool inList)
{
    if (!mTexListHead)
        return;
    if (inList && ListBound() && mTexChainStart) {
        // The upload chain sits in the list's flow: a NEXT skips it, and the
        // CALL placed where the batch began runs it.
        int needed = 2;
        for (DadiTexture* t = mTexListHead; t; t = t->NextCachedTex)
            needed += LoadQuadwords(t);
        if (ListRoom(needed)) {
            // The order in memory is NEXT, the uploads, RET. The CALL jumps to the quadword after
            // the NEXT, RET returns to the list after the CALL, and when the list's own flow gets
            // here the NEXT jumps past the uploads. Its target is known only after the RET is
            // written, so it is filled in last.
            uint64_t* next = ListWrite();
            PutQuad(0, 0);
            mTexChainStart[0] = DmaQuad(DMA_TAG_CALL, 0, ListWrite());
            for (DadiTexture* t = mTexListHead; t; t = t->NextCachedTex)
                LoadImageAndPalette(t, t->NextCachedTex == nullptr);
            PutQuad(DmaQuad(DMA_TAG_RET, 0, nullptr), 0);
            next[0] = DmaQuad(DMA_TAG_NEXT, 0, ListWrite());
            mTexChainEnd = ListWrite();
        } else {
            // No room for the batch's uploads: the CALL becomes an empty
            // CNT, so the list flows on and the batch is not uploaded.
            mTexChainStart[0] = DmaQuad(DMA_TAG_CNT, 0, nullptr);
            mRefusedUploads += mTexListHead ? 1 : 0;
        }
    }
    for (DadiTexture* t = mTexListHead; t;) {
        // The link is saved before it is cleared, or the walk would end at the first texture.
        DadiTexture* following = t->NextCachedTex;
        t->isCached = 0;
        t->NextCachedTex = nullptr;
        t = following;
    }
    mTexListHead = nullptr;
    mTexChainStart = nullptr;
    mCurrTexListSize = 0;
    // The next batch goes to the other half, so its uploads leave the blocks of the batch just
    // closed alone, unless the lock holds it in the high half.
    mIsCacheHigh = mHighBufferLock ? 1 : !mIsCacheHigh;
}

void tTextureManager::LockToHighBuffer()
{
    // Must come first: the open batch has block numbers in the current half and a count that
    // belongs to it. The half is set by hand afterwards, since a flush of an empty cache changes
    // nothing.
    FlushTextureCache(true);
    mIsCacheHigh = 1;
    mHighBufferLock = 1;
}

int tTextureManager::LoadQuadwords(const DadiTexture* texture)
{
    const int bits = texture->data.BitsPerPixel();
    const int qwc = ImageQuadwords(bits, texture->data.width, texture->data.height);
    // One 8-quadword load, two more quadwords per further image piece.
    int quadwords = 8 + 2 * ((std::max(qwc, 1) - 1) / GIF_MAX_NLOOP);
    // The palette is a load of its own: CNT tag, GIF tag, four registers, image tag and REF tag
    // make 8 quadwords.
    if (bits == 8 || bits == 4)
        quadwords += 8;
    return quadwords;
}

void tTextureManager::Upload(DadiTexture* texture, bool inList)
{
    if (inList && ListBound()) {
        if (ListRoom(LoadQuadwords(texture)))
            LoadImageAndPalette(texture, true);
        return;
    }
    DMAC::LoadImageToSpecifiedBlock(texture, texture->nStartBlock, texture->nClutStartBlock);
}

void tTextureManager::LoadImageAndPalette(DadiTexture* texture, bool last)
{
    (void)last;
    const DadiTextureData& d = texture->data;
    const int bits = d.BitsPerPixel();
    if (!texture->pTexels || bits == 0)
        return;
    const uint8_t* texels = static_cast<const uint8_t*>(texture->pTexels);
    // The palette address is rounded up to 16 bytes because DMA reads whole quadwords: 100 bytes
    // of pixels put it at offset 112.
    const int pixelBytes = d.PixelArraySize();
    // The palette sits after the pixels on the next quadword.
    const uint8_t* clut = texels + ((pixelBytes + 15) & ~15);
    if (bits == 8)
        LoadImageinplace(16, 16, PSMCT32, clut, texture->nClutStartBlock, 64, true);
    else if (bits == 4)
        LoadImageinplace(8, 2, PSMCT32, clut, texture->nClutStartBlock, 4, true);
    LoadImageinplace(d.width, d.height, d.pixelFormat, texels, texture->nStartBlock,
                     ImageQuadwords(bits, d.width, d.height), false);
}

void tTextureManager::LoadImageinplace(int width, int height, int format, const void* texels, int block,
                                       int quadwords, bool isPalette)
{
    if (quadwords <= 0 || !dmaAddress(texels)) {
        ++mDroppedListPackets;
        return;
    }
    // Indexed pages are 128 pixels wide, so their buffer width is even; a
    // 32- or 16-bit texture keeps its own so it stays inside its blocks.
    const int bits = DadiBitsPerPixel(format);
    const int minWidth = (bits == 8 || bits == 4) ? 2 : 1;
    const int bufferWidth = isPalette ? 2 : std::max(width / 64, minWidth);
    const uint64_t bitbltbuf = gsBitbltbuf(0, 0, 0, static_cast<uint32_t>(block), static_cast<uint32_t>(bufferWidth), format);
    const uint8_t* data = static_cast<const uint8_t*>(texels);

    // FLUSH makes VIF1 wait for earlier drawing to finish, so that the upload does not replace
    // texels still in use. The 6 quadwords are the GIF tag, its four registers and the first image
    // tag.
    PutQuad(DmaQuad(DMA_TAG_CNT, 6, nullptr), uint64_t(VIF_DIRECT | 6) << 32 | VIF_FLUSH);
    PutQuad(gsGifTag(4, false, GS_GIF_PACKED, 1), GS_AD);
    PutQuad(bitbltbuf, GS_BITBLTBUF);
    PutQuad(0, GS_TRXPOS);
    PutQuad(uint64_t(width) | uint64_t(height) << 32, GS_TRXREG);
    // Writing TRXDIR starts the transfer, with 0 meaning from main memory to video memory, so it
    // has to follow the registers that describe the image.
    PutQuad(0, GS_TRXDIR);
    for (int done = 0; done < quadwords;) {
        // NLOOP has 15 bits, so a longer image is split: 40000 quadwords go as 32767 and then
        // 7233. The GS carries on with the same transfer from one piece to the next.
        const int piece = std::min(quadwords - done, GIF_MAX_NLOOP);
        // The first image tag is covered by the DIRECT above; a later one needs a CNT and a DIRECT
        // of its own.
        if (done > 0)
            PutQuad(DmaQuad(DMA_TAG_CNT, 1, nullptr), uint64_t(VIF_DIRECT | 1) << 32 | VIF_NOP);
        PutQuad(gsGifTag(piece, true, GS_GIF_IMAGE, 0), 0);
        // The texels are read where they lie when the chain runs, so they must stay in place and
        // unchanged until then.
        PutQuad(DmaQuad(DMA_TAG_REF, piece, data + size_t(done) * 16), uint64_t(VIF_DIRECT | piece) << 32 | VIF_NOP);
        done += piece;
    }
}

// Takes three quadwords: the DMA tag, the GIF tag and the register. Room for all of them is
// checked first, so a write is either whole or left out.
void tTextureManager::SendGSadinline(int reg, uint64_t value)
{
    if (!ListBound() || !ListRoom(3))
        return;
    PutQuad(DmaQuad(DMA_TAG_CNT, 2, nullptr), uint64_t(VIF_DIRECT | 2) << 32 | VIF_FLUSH);
    PutQuad(0x1000000000008001ull, GS_AD);
    PutQuad(value, static_cast<uint64_t>(reg));
}

void tTextureManager::SendGSad_auto(int reg, uint64_t value)
{
    SendGSad(reg, value, underSJC != 0);
}

void tTextureManager::SendGSad(int reg, uint64_t value, bool inList)
{
    if (inList && ListBound()) {
        SendGSadinline(reg, value);
        return;
    }
    BeginImmediate();
    PutQuad(DmaQuad(DMA_TAG_END, 2, nullptr), uint64_t(VIF_DIRECT | 2) << 32 | VIF_FLUSH);
    PutQuad(0x1000000000008001ull, GS_AD);
    PutQuad(value, static_cast<uint64_t>(reg));
    dmaWaitChannel(DMA_VIF1);
    dmaStartChain(DMA_VIF1, dmaAddress(mStaging), VIF1_CHAIN_WITH_TAGS);
    // From here PutQuad and ListRoom work on the bound list again; left set, later list packets
    // would land in the staging buffer.
    mImmediate = false;
}

void tTextureManager::SetTextureEnv(DadiTexture* texture, bool inList, int lodK)
{
    if (texture)
        SetTextureEnvFast(texture, inList, lodK, true, true);
}

void tTextureManager::SetTextureEnvFast(DadiTexture* texture, bool inList, int lodK, bool useStoredTex0,
                                        bool waitFirst)
{
    (void)lodK;
    // A caller that has moved the texture without refreshing TEX0 passes useStoredTex0 as false to
    // have it built from the current placement.
    const uint64_t tex0 = useStoredTex0 ? texture->TEX0 : BuildTex0(texture);
    if (inList && ListBound()) {
        // The GS keeps texels in a buffer of its own. Without TEXFLUSH, drawing after an upload
        // could still use what the same blocks held before.
        SendGSadinline(GS_TEXFLUSH, 0);
        SendGSadinline(GS_TEX0_1, tex0);
        return;
    }
    // The staging buffer is refilled from its start, so a chain still being read from it would be
    // overwritten. Pass waitFirst as false only when VIF1 is known to be idle.
    if (waitFirst)
        dmaWaitChannel(DMA_VIF1);
    BeginImmediate();
    PutQuad(DmaQuad(DMA_TAG_END, 5, nullptr), uint64_t(VIF_DIRECT | 5) << 32 | VIF_FLUSH);
    PutQuad(gsGifTag(4, true, GS_GIF_PACKED, 1), GS_AD);
    PutQuad(0, GS_TEXFLUSH);
    PutQuad(tex0, GS_TEX0_1);
    PutQuad(uint64_t(0x80) << 32, GS_TEXA);
    PutQuad(0x160, GS_TEX1_1);
    dmaStartChain(DMA_VIF1, dmaAddress(mStaging), VIF1_CHAIN_WITH_TAGS);
    mImmediate = false;
}

void tTextureManager::BindDisplayList(uint64_t** writePointer, uint64_t* bottom)
{
    // The address of the owner's write pointer is kept, not its value, so PutQuad moves the
    // owner's position along and both can add to the same list in turn.
    mListWrite = writePointer;
    mListBottom = bottom;
}

bool tTextureManager::ListRoom(int quadwords)
{
    uint64_t* at = mImmediate ? mStagingWrite : (mListWrite ? *mListWrite : nullptr);
    uint64_t* bottom = mImmediate ? mStaging + 2 * STAGING_QUADWORDS : mListBottom;
    // The bottom is the first word past the buffer, so filling it exactly is allowed: with 510 of
    // the staging buffer's 512 words used, one quadword fits and two do not. A refusal is counted
    // as a dropped packet.
    if (at && at + 2 * size_t(quadwords) <= bottom)
        return true;
    ++mDroppedListPackets;
    return false;
}

// Does no check of its own: the caller must have asked ListRoom, or be writing a short packet
// after BeginImmediate.
void tTextureManager::PutQuad(uint64_t lo, uint64_t hi)
{
    uint64_t*& at = mImmediate ? mStagingWrite : *mListWrite;
    at[0] = lo;
    at[1] = hi;
    at += 2;
}

void tTextureManager::BeginImmediate()
{
    mImmediate = true;
    mStagingWrite = mStaging;
}

int tTextureManager::EventHandler(tEvent* event)
{
    if (event->m_type == ET_FREE_ALL_TEXTURES && pTextureManager)
        pTextureManager->PrintAllVRAM();
    return 0;
}

// The smallest k with 2^k >= n: 5 gives 3, 8 gives 3, and 1 or less gives 0. The limit of 30 keeps
// the shift inside a positive int.
int tTextureManager::RoundUpLog2(int n)
{
    int k = 0;
    while (k < 30 && (1 << k) < n)
        ++k;
    return k;
}

DadiTexture* tTextureManager::GetTexture(const char* name)
{
    if (!name)
        return nullptr;
    // The first match wins, so a texture in the "textures" group hides one of the same name in the
    // places searched after it.
    if (Inventory* group = theInventory.FindInventory("textures"))
        if (DadiTexture* t = group->FindTexture(name))
            return t;
    if (DadiTexture* t = theInventory.FindTexture(bStringHash(name)))
        return t;
    if (DadiTexture* t = FindFeTexture(name))
        return t;
    if (DadiTexture* t = FindStadiumTexture(name))
        return t;
    return FindOtherTexture(name);
}

void tTextureManager::SetPaletteAlphaFind(DadiTexture* texture, int alpha, uint32_t colour, uint32_t match)
{
    const int bits = texture->data.BitsPerPixel();
    if ((bits != 8 && bits != 4) || !texture->pTexels)
        return;
    const int entries = bits == 8 ? 256 : 16;
    uint8_t* clut = static_cast<uint8_t*>(texture->pTexels) + ((texture->data.PixelArraySize() + 15) & ~15);
    for (int i = 0; i < entries; ++i) {
        uint32_t v;
        std::memcpy(&v, clut + 4 * i, 4);
        // A match of 0xDEAD compares red, green and blue with colour and ignores alpha; another
        // value must equal the whole entry, and colour is then unused. With 0xDEAD, colour
        // 0x112233 and alpha 0x40, the entry 0x80112233 becomes 0x40112233. Only the palette in
        // main memory changes, so a copy already uploaded keeps its old alpha.
        const bool hit = match == 0xDEAD ? (v & 0xFFFFFFu) == (colour & 0xFFFFFFu) : v == match;
        if (hit) {
            v = (v & 0xFFFFFFu) | uint32_t(alpha & 255) << 24;
            std::memcpy(clut + 4 * i, &v, 4);
        }
    }
}

DadiTexture* tTextureManager::CreateEmptyBackTexture()
{
    constexpr int TEXEL_BYTES = 0x10400;
    void* texels = bMalloc(TEXEL_BYTES, "texture", 0, 0x20);
    if (!texels)
        eeFatalMemory("tTextureManager: out of memory for the empty back texture");
    std::memset(texels, 0, TEXEL_BYTES);
    DadiTextureData header{};
    header.vramOver64 = -1;
    DadiTexture* texture = new DadiTexture(&header, texels, true);
    static char emptyBackName[] = "empty back";
    texture->name = emptyBackName;
    // The ID is the hash of the name, the same hash GetTexture uses to search the inventory.
    texture->ID = bStringHash(emptyBackName);
    return texture;
}

DadiTexture* tTextureManager::MakeMipMapTexture(DadiTexture* texture, int level, bool refresh)
{
    if (!texture || level <= 0 || texture->data.pixelFormat != PSMT8 || !texture->pTexels)
        return nullptr;
    const int step = 2 * level;
    // A texture whose PseudoMipMap points to itself has no reduced copy. An existing copy is
    // returned as it is, whatever level is asked for, unless refresh is set.
    DadiTexture* mip = texture->PseudoMipMap != texture ? texture->PseudoMipMap : nullptr;
    if (mip && !refresh)
        return mip;
    DadiTextureData header = texture->data;
    // At level 2 the step is 4, so a 128 x 64 texture becomes 32 x 16 and its logarithms go from 7
    // and 6 to 5 and 4.
    header.width = static_cast<int16_t>(texture->data.width / step);
    header.height = static_cast<int16_t>(texture->data.height / step);
    header.widthOver64 = static_cast<int16_t>(std::max(texture->data.widthOver64 / step, 1));
    header.sizeOver64 = static_cast<int16_t>(texture->data.sizeOver64 / step);
    header.log2width = static_cast<int16_t>(std::max(texture->data.log2width - level, 0));
    header.log2height = static_cast<int16_t>(std::max(texture->data.log2height - level, 0));
    header.vramOver64 = -1;
    if (header.width <= 0 || header.height <= 0)
        return nullptr;
    if (!mip) {
        void* texels = bMalloc(header.TextureSize(), 0x10);
        if (!texels)
            eeFatalMemory("tTextureManager: out of memory for a mip-map");
        mip = new DadiTexture(&header, texels, true);
        mip->PrevTex = texture;
        texture->PseudoMipMap = mip;
    }
    const uint8_t* src = static_cast<const uint8_t*>(texture->pTexels);
    uint8_t* dst = static_cast<uint8_t*>(mip->pTexels);
    // One texel in each step is taken over and none are averaged, because they are palette indices
    // and a mean of two indices is no colour between them. With step 2 and a width of 128, x = 3,
    // y = 1 reads index 2 * 128 + 6 = 262.
    for (int y = 0; y < header.height; ++y)
        for (int x = 0; x < header.width; ++x)
            dst[y * header.width + x] = src[(y * step) * texture->data.width + x * step];
    // 256 palette entries of 4 bytes; the copy has its own palette, so later changes to the
    // original's do not reach it without a refresh.
    std::memcpy(mip->GetClut(), texture->GetClut(), 1024);
    return mip;
}

void tTextureManager::RemoveMipMapTexture(DadiTexture* mip)
{
    if (!mip)
        return;
    // Pointing the base texture back at itself marks it as having no copy, so MakeMipMapTexture
    // makes a new one next time.
    if (mip->PrevTex)
        mip->PrevTex->PseudoMipMap = mip->PrevTex;
    // The blocks are given back before the delete, because the allocation node points to the
    // texture.
    FreeSpace(mip);
    delete mip;
}
