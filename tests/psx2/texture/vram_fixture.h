// A fresh texture manager for every test, and textures of a chosen size
// whose pixels (when asked for) live in pool 0, where DMA can read them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/src/texture/tTextureManager.h"

namespace vramtest {

// Builds just the header fields that the block accounting and uploads need; the rest stay zero.
inline DadiTextureData Header(int format, int width, int height)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    // Rounded up, so a width of 100 gives 2.
    h.widthOver64 = static_cast<int16_t>((width + 63) / 64);
    h.pixelFormat = static_cast<int16_t>(format);
    h.width = static_cast<int16_t>(width);
    h.height = static_cast<int16_t>(height);
    int lw = 0, lh = 0;
    // Finds the smallest power of two that holds the size: 1120 gives 11, as 2^10 = 1024 is too
    // small.
    while ((1 << lw) < width)
        ++lw;
    while ((1 << lh) < height)
        ++lh;
    h.log2width = static_cast<int16_t>(lw);
    h.log2height = static_cast<int16_t>(lh);
    return h;
}

// Pixel bytes (then the palette) follow a pattern of the seed.
inline DadiTexture* MakeTexture(int format, int width, int height, bool withPixels = false, uint32_t seed = 1)
{
    DadiTextureData h = Header(format, width, height);
    if (!withPixels)
        return new DadiTexture(&h, nullptr, false);
    // The palette starts at the next multiple of 16 after the pixels, so 8 pixel bytes leave a gap
    // of 8. The extra 16 bytes cover that gap.
    const int bytes = h.TextureSize() + 16;
    uint8_t* pixels = static_cast<uint8_t*>(bMalloc(bytes, 0x10));
    for (int i = 0; i < bytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after a few steps.
        pixels[i] = static_cast<uint8_t>(seed >> 24);
    }
    return new DadiTexture(&h, pixels, true);
}

// Copied byte by byte so that any offset works, aligned or not. The texture must have pixels, and
// the four bytes must lie inside them.
inline uint32_t StoredWord(const DadiTexture* t, int byteOffset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(t->pTexels) + byteOffset, 4);
    return v;
}

class VramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fault counts, registers and GS memory would otherwise carry over from the test before.
        dmaReset();
        gsReset();
        manager = new tTextureManager;
    }
    void TearDown() override
    {
        // Video memory is given back while the textures placed in it still
        // exist; the manager's records point at them.
        manager->FreeAllVRAM();
        for (DadiTexture* t : textures)
            delete t;
        textures.clear();
        // Deleted last, because deleting a cached texture flushes the manager's cache.
        delete manager;
    }
    // The fixture deletes this texture, so a test must not. A test that wants to delete one itself
    // calls MakeTexture.
    DadiTexture* Texture(int format, int width, int height, bool withPixels = false, uint32_t seed = 1)
    {
        textures.push_back(MakeTexture(format, width, height, withPixels, seed));
        return textures.back();
    }
    // The manager's address in the type of a gap, which the gap links use for an edge of the area.
    // It is only compared, never read as a gap.
    tVramGap* Marker() { return reinterpret_cast<tVramGap*>(manager); }

    // The permanent area is covered exactly by the gaps and the allocations,
    // in address order, and every texture's gap links agree with its neighbours.
    void ExpectConsistent()
    {
        // Blocks from `start` up to but not including `end`. `who` is a tVramGap when `gap` is
        // set, otherwise a DadiTexture.
        struct Span { int start, end; bool gap; const void* who; };
        std::vector<Span> spans;
        for (tVramGap* g = manager->lGapList.GetHead(); g != manager->lGapList.EndOfList(); g = g->GetNext()) {
            ASSERT_EQ(g->nSize, g->nEnd - g->nStart);
            ASSERT_GT(g->nSize, 0);
            spans.push_back({g->nStart, g->nEnd, true, g});
        }
        int lastTextureEnd = 0;
        for (bPNode* n = manager->AllocationList.GetHead(); n != manager->AllocationList.EndOfList();
             n = n->GetNext()) {
            DadiTexture* t = static_cast<DadiTexture*>(n->Object);
            ASSERT_EQ(t->pAllocationNode, n);
            ASSERT_GE(t->nStartBlock, lastTextureEnd) << "allocations out of order";
            lastTextureEnd = t->nStartBlock + t->nTotalBlocksRequired;
            spans.push_back({t->nStartBlock, lastTextureEnd, false, t});
        }
        // Gaps and allocations come from separate lists; sorting them together lets one walk check
        // that each span begins where the last ended.
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
        int at = tTextureManager::PERM_START;
        for (size_t i = 0; i < spans.size(); ++i) {
            ASSERT_EQ(spans[i].start, at) << "hole or overlap at block " << at;
            at = spans[i].end;
            if (i > 0) {
                ASSERT_FALSE(spans[i].gap && spans[i - 1].gap) << "two gaps not merged at " << spans[i].start;
            }
            if (!spans[i].gap) {
                const DadiTexture* t = static_cast<const DadiTexture*>(spans[i].who);
                // A link names the neighbouring gap, is null beside another texture, and is the
                // marker at the edge. A texture at PERM_START with a gap above it has the marker
                // below and that gap above.
                const void* below = i == 0 ? Marker() : spans[i - 1].gap ? spans[i - 1].who : nullptr;
                const void* above = i + 1 == spans.size() ? Marker() : spans[i + 1].gap ? spans[i + 1].who : nullptr;
                ASSERT_EQ(static_cast<const void*>(t->pPrevGap), below) << "block " << t->nStartBlock;
                ASSERT_EQ(static_cast<const void*>(t->pNextGap), above) << "block " << t->nStartBlock;
            }
        }
        // Catches blocks missing at the top, which have no following span to reveal them.
        ASSERT_EQ(at, tTextureManager::PERM_END);
    }

    tTextureManager* manager = nullptr;
    std::vector<DadiTexture*> textures;
};

}  // namespace vramtest
