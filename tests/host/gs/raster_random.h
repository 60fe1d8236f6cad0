// Random drawing for the tests that compare two ways of drawing the same
// thing: a repeatable generator, scenes as lists of register writes, and
// drawing one over a given memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsRaster.h"

namespace rastertest {

struct Random {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
    bool chance(int percent) { return range(0, 99) < percent; }
    float real(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() & 0xFFFFFF) / 16777216.0f; }
};

using Writes = std::vector<std::pair<int, uint64_t>>;

// Local memory after the writes, starting from `memory`, drawn through the
// general pipeline or through whichever the state picks.
inline std::vector<uint8_t> drawWrites(const Writes& scene, const std::vector<uint8_t>& memory, bool general)
{
    gsReset();
    std::memcpy(gsLocalMemory(), memory.data(), memory.size());
    gsRasterUseGeneralPath(general);
    for (const auto& [r, v] : scene)
        gsWriteRegister(r, v);
    gsRasterUseGeneralPath(false);
    return std::vector<uint8_t>(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
}

// Index of the first byte where a and b (of one size) differ; their size when
// none does.
inline size_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    return i;
}

// The first `bytes` of memory random, the rest zero.
inline std::vector<uint8_t> randomMemory(Random& rnd, size_t bytes = GS_LOCAL_MEMORY_BYTES)
{
    std::vector<uint8_t> memory(GS_LOCAL_MEMORY_BYTES);
    for (size_t i = 0; i < bytes; i += 4) {
        uint32_t v = rnd.next();
        std::memcpy(&memory[i], &v, 4);
    }
    return memory;
}

} // namespace rastertest
