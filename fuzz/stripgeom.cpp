// Strip-geometry files (arena "stadii\*.bin", bench figures): arbitrary
// bytes checked and copied in both modes, converted, then every strip of
// what was kept walked as the arena's drawing walks it. The image lies in
// memory the sanitiser watches and is exactly as large as the input. A
// walk that leaves the strip data, a material index past the names, a
// structure left half filled after a refusal, or memory of the pool not
// given back stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/lights/FlareHandler.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/src/stadium/Stadium.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

volatile uint32_t gTouched;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "stripgeom: %s\n", what);
    std::abort();
}

float FloatAt(const uint32_t* w)
{
    float f;
    std::memcpy(&f, w, 4);
    return f;
}

// The walk the arena's drawing makes, holding every step to the data.
uint32_t Walk(const geoStripStruct& geo, SSGMode mode)
{
    const auto* w = reinterpret_cast<const uint32_t*>(geo.dataf);
    const uint64_t n = static_cast<uint32_t>(geo.howmany);
    uint64_t p = 0;
    uint32_t s = 0;
    int headers = 0;
    bool headerBefore = false;
    for (;;) {
        if (n - p < 3 || p > n)
            Broken("the walk left the strip data before its end marker");
        if (FloatAt(w + p) == STRIP_MATERIAL_MARK) {
            if (n - p < STRIP_MATERIAL_WORDS)
                Broken("a material header past the data");
            const uint32_t material = w[p + STRIP_MATERIAL_INDEX_WORD];
            if (material != STRIP_NO_MATERIAL && material >= static_cast<uint32_t>(geo.numMaterials))
                Broken("a material index past the names");
            ++headers;
            headerBefore = true;
            p += 8;
            continue;
        }
        if (FloatAt(w + p) == STRIP_END_MARK && FloatAt(w + p + 1) == STRIP_END_MARK && FloatAt(w + p + 2) == STRIP_END_MARK)
            break;
        if (mode == SSG_STADIUM && !headerBefore)
            Broken("an arena strip without its material header");
        headerBefore = false;
        if (n - p < 4)
            Broken("a strip header past the data");
        const int32_t count = static_cast<int32_t>(w[p + 2]);
        p += 4;
        for (int32_t v = 0; v < count; ++v, p += 12) {
            if (n - p < 12)
                Broken("a vertex past the data");
            if (w[p + 7] != 0x3F800080u || w[p + 3] != 0x3F800080u)
                Broken("a vertex not converted");
            s = s * 31 + w[p + 4] + w[p + 8];
        }
    }
    if (headers != geo.numStrips)
        Broken("the material headers were miscounted");
    for (int m = 0; m < geo.numMaterials; ++m)
        for (int c = 0; c < 40; ++c)
            s = s * 31 + static_cast<uint8_t>(geo.nameList[m][c]);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    if (size > filefuzz::kMaxInput)
        return 0;

    uint8_t* image = filefuzz::CopyInput(data, size);
    const int freeBefore = bCountFreeMemory(0);
    uint32_t s = 0;
    bool accepted[2] = {false, false};
    for (SSGMode mode : {SSG_MODEL, SSG_STADIUM}) {
        geoStripStruct geo{};
        const bool ok = StripGeomFromImage(mode, image, static_cast<int>(size), "fuzz.bin", &geo);
        accepted[mode] = ok;
        if (!ok) {
            if (geo.dataf || geo.nameList || geo.howmany || geo.numMaterials)
                Broken("a refused file left something behind");
            continue;
        }
        processTriGeom(&geo);
        s += Walk(geo, mode) + static_cast<uint32_t>(gTriggerManager.NumTriggers());
        FreeStripGeom(&geo);
        gTriggerManager.ReleaseAll();
        // The flares the arena's file handed on belong to the next arena
        // set-up, which lets them go.
        FlareHandler::Reset();
    }
    // An arena file is a model file too.
    if (accepted[SSG_STADIUM] && !accepted[SSG_MODEL])
        Broken("a file the arena takes is refused as a model");
    if (bCountFreeMemory(0) != freeBefore)
        Broken("the strip file's memory was not all given back");
    if (size && std::memcmp(image, data, size) != 0)
        Broken("the file image was changed");
    std::free(image);
    gTouched = s;
    return 0;
}
