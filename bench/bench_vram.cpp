// Texture memory bookkeeping on the frame's path: a batch of textures placed
// in the cache and flushed into a display list, and permanent allocations
// freed and made again in a fragmented area.
#include <benchmark/benchmark.h>

#include <vector>

#include "bWare/inc/bMemory.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// Fills in a header for a texture not yet placed and wraps it with its texel buffer. The texels
// stay unwritten, as only the bookkeeping is measured.
DadiTexture* MakeTexture(int format, int width, int height)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    // Rounded up to whole units of 64: a width of 32 gives 1, 65 would give 2.
    h.widthOver64 = static_cast<int16_t>((width + 63) / 64);
    h.pixelFormat = static_cast<int16_t>(format);
    h.width = static_cast<int16_t>(width);
    h.height = static_cast<int16_t>(height);
    h.log2width = static_cast<int16_t>(tTextureManager::RoundUpLog2(width));
    h.log2height = static_cast<int16_t>(tTextureManager::RoundUpLog2(height));
    // Asked only once the format and dimensions are set in h.
    void* texels = bMalloc(h.TextureSize() + 16, 0x10);
    return new DadiTexture(&h, texels, true);
}

void BM_CacheBatchIntoList(benchmark::State& state)
{
    tTextureManager* manager = new tTextureManager;
    const int quadwords = 4096;
    uint64_t* list = static_cast<uint64_t*>(bMalloc(quadwords * 16, 0x40));
    uint64_t* write = list;
    // The manager gets the address of write, not its value, so the loop can rewind the list by
    // assigning to write. The end is counted in 64-bit words, two to a quadword.
    manager->BindDisplayList(&write, list + 2 * quadwords);
    std::vector<DadiTexture*> textures;
    for (int i = 0; i < 64; ++i)
        textures.push_back(MakeTexture(i % 2 ? PSMT8 : PSMCT32, 32, 32));
    for (auto _ : state) {
        // Without this rewind each batch would be appended to the last and the list would run out.
        write = list;
        for (DadiTexture* t : textures)
            manager->CachedUploadTexture(t, true);
        manager->FlushTextureCache(true);
        benchmark::DoNotOptimize(write);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(textures.size()));
    // Unbound before the list is freed and write goes out of scope.
    manager->BindDisplayList(nullptr, nullptr);
    for (DadiTexture* t : textures)
        delete t;
    delete manager;
    bFree(list);
}
BENCHMARK(BM_CacheBatchIntoList);

void BM_PermanentChurn(benchmark::State& state)
{
    tTextureManager* manager = new tTextureManager;
    std::vector<DadiTexture*> textures;
    for (int i = 0; i < 96; ++i) {
        // Widths cycle through 8, 16 and 32 and heights through 8 and 16, so six shapes alternate
        // in memory.
        textures.push_back(MakeTexture(PSMCT32, 8 << (i % 3), 8 << (i % 2)));
        manager->AllocateSpace(textures.back());
    }
    size_t next = 0;
    for (auto _ : state) {
        DadiTexture* t = textures[next];
        manager->FreeSpace(t);
        benchmark::DoNotOptimize(manager->AllocateSpace(t));
        // 7 shares no factor with 96, so all textures get a turn before one repeats: 0, 7, ... 91,
        // 2. Each step also moves to the next of the six shapes.
        next = (next + 7) % textures.size();
    }
    // Gives up the placements while the textures still exist.
    manager->FreeAllVRAM();
    for (DadiTexture* t : textures)
        delete t;
    delete manager;
}
BENCHMARK(BM_PermanentChurn);

}  // namespace
