// Effects data files: arbitrary bytes parsed by the loader, every record
// read back through the tables (names, texts, key frames, group entries),
// then the file removed. The image lies in memory the sanitiser watches and
// is exactly as large as the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "host/ee/ee.h"

namespace {
volatile uint32_t gTouched;

uint32_t Text(const char* s)
{
    uint32_t h = 0;
    for (; s != nullptr && *s != '\0'; ++s)
        h = h * 31 + static_cast<unsigned char>(*s);
    return h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        eeSetWarningsQuiet(true);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 22))
        return 0;
    auto* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(image, data, size);
    const int handle = PyrodaneLoader(image, static_cast<int>(size), "fuzz.sfx");
    // The records keep nothing of the image.
    std::free(image);
    uint32_t sum = 0;
    for (const char* type : {"sfx_Effect", "sfx_Bolt", "EffectGroup", "StadiumLights", "GameLights"})
        for (int i = 0; i < PyrodaneGetNum(type); ++i)
            sum += Text(PyrodaneGetName(type, i));
    for (int i = 0; i < PyrodaneGetNum("sfx_Effect"); ++i) {
        const auto* fx = static_cast<const sfx_Effect*>(PyrodaneGetStructs("sfx_Effect", i));
        sum += Text(fx->texture);
        for (int k = 0; k < fx->numKeyFrames; ++k)
            sum += fx->Key[k].Colour;
    }
    for (int i = 0; i < PyrodaneGetNum("sfx_Bolt"); ++i)
        sum += Text(static_cast<const sfx_Bolt*>(PyrodaneGetStructs("sfx_Bolt", i))->texture);
    for (int i = 0; i < PyrodaneGetNum("EffectGroup"); ++i) {
        const auto* g = static_cast<const EffectGroup*>(PyrodaneGetStructs("EffectGroup", i));
        for (int k = 0; k < g->numEffects; ++k)
            sum += g->effectList[k].effect != nullptr ? g->effectList[k].effect->amount : 1u;
        for (int k = 0; k < g->numBolts; ++k)
            sum += g->boltList[k].bolt != nullptr ? g->boltList[k].bolt->Links : 1u;
    }
    gTouched = sum;
    PyrodaneRemove(handle);
    return 0;
}
