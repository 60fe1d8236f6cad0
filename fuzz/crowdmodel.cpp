// Spectator model files ("models\h*.bin", "models\l*.bin"): arbitrary bytes
// loaded as the first file of a level and, when that is accepted, again as
// a later animation of it; then everything the crowd's drawing reads is
// walked: every strip's texture coordinates and colours, every vertex's
// position index against the frame, every frame of every animation. A
// refused file that left anything behind, an index past the frame, a read
// past what was kept or memory of the pool not given back stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/src/stadium/CrowdModel.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

volatile uint32_t gTouched;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "crowdmodel: %s\n", what);
    std::abort();
}

uint32_t WalkModel(const CrowdModel& m)
{
    uint32_t sum = 0;
    uint64_t vertices = 0;
    for (uint32_t s = 0; s < m.m_NumStrips; ++s) {
        const uint32_t n = m.m_NumVerts[s];
        if (n == 0 || n > CrowdStripCapacity(m.m_NumVerticesInVertList))
            Broken("a strip does not fit the crowd program's buffers");
        if (m.m_CumulativeNumVerts[s] != vertices)
            Broken("a strip's first vertex is not after the strips before it");
        const uint32_t* stq = m.GetSTQArray(s);
        const uint8_t* rgb = m.GetRGBValues(s);
        for (uint32_t i = 0; i < n; ++i) {
            if ((stq[4 * i + 3] & 0x7FFFu) >= m.m_NumVerticesInVertList)
                Broken("a vertex names a position past the frame");
            sum += stq[4 * i] + rgb[3 * i] + rgb[3 * i + 2];
        }
        // The colours are sent in whole quadwords.
        sum += rgb[(3 * n + 15) / 16 * 16 - 1];
        vertices += n;
    }
    if (vertices != m.m_TotalVertices)
        Broken("the strips do not hold the model's vertices");
    for (uint32_t a = 0; a < m.m_NumAnims; ++a) {
        if (!m.HasAnim(a)) {
            if (m.m_NumFrames[a] != 0)
                Broken("an animation left out still counts frames");
            continue;
        }
        for (uint32_t f = 0; f < m.m_NumFrames[a]; ++f) {
            const int8_t* p = m.GetAnimVerticies(a, f);
            sum += static_cast<uint8_t>(p[0]) + static_cast<uint8_t>(p[m.m_SizeOfAnimFrame - 1]);
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    if (size > filefuzz::kMaxInput)
        return 0;
    uint8_t* image = filefuzz::CopyInput(data, size);
    const int freeBefore = bCountFreeMemory(0);
    {
        CrowdModel model(3);
        const bool base = model.LoadBaseModel(image, static_cast<int>(size), "fuzz.bin");
        if (!base && (model.HasStrips() || model.HasAnim(0) || model.m_TotalVertices != 0))
            Broken("a refused first file left something behind");
        const bool later = model.LoadAndPrepAnimFile(2, image, static_cast<int>(size), "fuzz.bin");
        if (later != base)
            Broken("a file accepted as the first is refused as a later one of itself, or the other way");
        gTouched = gTouched + WalkModel(model);
        // A later file on its own, without a first: always refused.
        CrowdModel alone(2);
        if (alone.LoadAndPrepAnimFile(1, image, static_cast<int>(size), "fuzz.bin"))
            Broken("a later file was taken without the level's first");
    }
    if (bCountFreeMemory(0) != freeBefore)
        Broken("the model's memory was not all given back");
    if (size && std::memcmp(image, data, size) != 0)
        Broken("the file image was changed");
    std::free(image);
    return 0;
}
