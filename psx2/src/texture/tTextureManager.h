// Texture memory on the Graphics Synthesizer: a permanent area kept as an
// address-ordered list of free gaps (first fit, textures taken from the top
// of a gap), and a per-frame cache of two alternating halves for textures
// needed only by the current batch of draws. Uploads go at once on the GIF
// channel or into the display list that the render core binds.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"
#include "psx2/dadi/inc/DadiTexture.h"

class SlotPool;
class tEvent;
class tEventHandlerNode;

// A free run of permanent blocks [nStart, nEnd). pPrev / pNext are the
// allocation nodes just below and above, or the allocation list's head at
// the ends of the area.
struct tVramGap : public bTNode<tVramGap> {
    bNode* pPrev;
    bNode* pNext;
    int32_t nStart;
    int32_t nEnd;
    int32_t nSize;
};

class tTextureManager {
public:
    // GS memory in 256-byte blocks. The frame and depth buffers lie below
    // the cache.
    static constexpr int CACHE_LOW_START = 10240;
    static constexpr int CACHE_LOW_BLOCKS = 1028;
    static constexpr int CACHE_HIGH_START = 11268;
    static constexpr int CACHE_HIGH_BLOCKS = 1172;
    static constexpr int PERM_START = 12441;
    static constexpr int PERM_END = 16383;   // exclusive
    // A texture too large for a half goes at the cache start and may use
    // both halves, never the permanent area.
    static constexpr int MULTIBLOCK_BLOCKS = PERM_START - 1 - CACHE_LOW_START;

    bTList<tVramGap> lGapList;
    SlotPool* poolVramGap;
    tEventHandlerNode* mEventHandler;
    uint64_t* mTexChainStart;   // address word of the pending CALL tag in the list
    uint64_t* mTexChainEnd;
    DadiTexture* mTexListHead;
    uint32_t mCurrTexListSize;
    uint8_t mIsCacheHigh;
    uint8_t mHighBufferLock;
    // One node per permanent texture, in ascending block order.
    bPList<DadiTexture> AllocationList;

    tTextureManager();
    ~tTextureManager();

    // Block counts of every level and the palette; kept in the texture.
    static int CalcVramBlocksRequired(DadiTexture* texture);
    // One level's blocks, or the total with level -1.
    static int GetVramBlocksRequired(DadiTexture* texture, int level);
    static uint64_t BuildTex0(const DadiTexture* texture);

    bool AllocateSpace(DadiTexture* texture);
    void FreeSpace(DadiTexture* texture);
    void MergeGaps(tVramGap* below, tVramGap* above);
    void FreeAllVRAM();
    void PrintAllVRAM();

    DadiTexture* CopyToVram(DadiTexture* texture, bool inList);
    DadiTexture* VramOnlyTexture(DadiTexture* texture, bool inList);
    DadiTexture* CloneVramOnlyTexture(DadiTexture* texture, bool inList);

    void CachedUploadTexture(DadiTexture* texture, bool inList);
    void CachedUploadTextureMultiBlock(DadiTexture* texture, bool inList);
    void FlushTextureCache(bool inList);
    void LockToHighBuffer();
    void ReleaseHighBufferLock() { mHighBufferLock = 0; }
    static int GetCacheStart() { return CACHE_LOW_START; }

    // Upload packets appended to the bound display list.
    void LoadImageAndPalette(DadiTexture* texture, bool last);
    void LoadImageinplace(int width, int height, int format, const void* texels, int block, int quadwords,
                          bool isPalette);

    // Single GS register writes.
    void SendGSadinline(int reg, uint64_t value);
    void SendGSad(int reg, uint64_t value, bool inList);
    // Into the display list while parallel rendering is on, at once otherwise.
    void SendGSad_auto(int reg, uint64_t value);
    void SetTextureEnv(DadiTexture* texture, bool inList, int lodK);
    void SetTextureEnvFast(DadiTexture* texture, bool inList, int lodK, bool useStoredTex0, bool waitFirst);

    // The display list that in-list uploads append to: its write pointer
    // (advanced as packets go in) and the end of its room. Unbound, in-list
    // requests are done at once.
    void BindDisplayList(uint64_t** writePointer, uint64_t* bottom);
    bool ListBound() const { return mListWrite != nullptr; }

    // The texture of that name: the inventory "textures" first, then any
    // group by the name's hash, then the front end's textures, then the
    // arena's material textures and its other textures; null when there is
    // none.
    static DadiTexture* GetTexture(const char* name);
    // A reduced copy of an 8-bit indexed texture (every 2 x level-th texel),
    // linked as its PseudoMipMap; refresh rebuilds an existing one.
    static DadiTexture* MakeMipMapTexture(DadiTexture* texture, int level, bool refresh);
    void RemoveMipMapTexture(DadiTexture* mip);
    // match 0xDEAD: entries whose colour (low 24 bits) is `colour` get
    // `alpha`; otherwise entries equal to `match` do.
    static void SetPaletteAlphaFind(DadiTexture* texture, int alpha, uint32_t colour, uint32_t match);
    static DadiTexture* CreateEmptyBackTexture();
    static int RoundUpLog2(int n);
    static int EventHandler(tEvent* event);
    void StartFrame() {}
    void EndFrame() {}
    void SendTextures() {}
    void DiscardTextureChain() {}
    void ParallelTextureOn() {}
    void ParallelTextureOff() {}

    // Permanent blocks that are free, and the number of gaps.
    int FreeBlocks() const;
    int GapCount() const;

    // Requests refused this run because they had no room: no free gap, a
    // texture too large for the cache, or a full display list.
    uint32_t mRefusedUploads;
    uint32_t mDroppedListPackets;

private:
    tVramGap* EndMarker() { return reinterpret_cast<tVramGap*>(this); }
    bool IsGap(const tVramGap* gap) { return gap && gap != EndMarker(); }
    static DadiTexture* TextureOf(bNode* node);
    tVramGap* NewGap(int start, int end, bNode* prev, bNode* next);
    void ResetGaps();

    bool CheckCacheSpace(DadiTexture* texture, bool inList);
    void DoCachedUpload(DadiTexture* texture, bool inList);
    void Upload(DadiTexture* texture, bool inList);
    // List quadwords one texture's upload packets take.
    static int LoadQuadwords(const DadiTexture* texture);

    // Room in the bound list for n quadwords (false when dropped).
    bool ListRoom(int quadwords);
    uint64_t* ListWrite() { return *mListWrite; }
    void PutQuad(uint64_t lo, uint64_t hi);
    // Single register writes at once are gathered in a staging buffer of
    // pool 0, then sent on VIF1.
    void BeginImmediate();

    uint64_t** mListWrite;
    uint64_t* mListBottom;
    uint64_t* mStaging;
    uint64_t* mStagingWrite;
    bool mImmediate;
};

extern tTextureManager* pTextureManager;
