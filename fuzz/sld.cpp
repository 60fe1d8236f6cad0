// Rigid models (".SLD"): arbitrary bytes read as a whole file in both light
// modes and as a single block, then every array of every object read back
// as far as its counts say it reaches. The image lies in memory the
// sanitiser watches and is exactly as large as the input. A model that
// claims more vertex data than the file holds, a name without its end, or
// memory of the pool not given back stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

// Keeps the reads of everything the objects point at from being optimised away.
volatile uint32_t gTouched;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "sld: %s\n", what);
    std::abort();
}

uint32_t Sum(const void* p, uint64_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint32_t s = 0;
    for (uint64_t i = 0; i < n; ++i)
        s = s * 31 + b[i];
    return s;
}

// A name field must end inside its room.
uint32_t Name(const char* name, size_t room)
{
    const void* end = std::memchr(name, 0, room);
    if (!end)
        Broken("a name runs off its field");
    return Sum(name, static_cast<const char*>(end) - name);
}

// What the light mode does not change: the objects, their clusters and the
// positions.
uint32_t Shape(geomSOLID* first)
{
    uint32_t s = static_cast<uint32_t>(GetNumSOLID(first));
    for (geomSOLID* obj = first; obj; obj = obj->next) {
        s = s * 31 + Sum(obj->meshName, sizeof obj->meshName) + static_cast<uint32_t>(obj->numClusters);
        for (int c = 0; c < obj->numClusters; ++c)
            s = s * 31 + static_cast<uint32_t>(obj->numVerts[c]) + static_cast<uint32_t>(obj->materialIndex[c]) +
                Sum(obj->xyzwP[c], 16ull * obj->numVerts[c]) + Sum(obj->nameList[c], SLD_NAME_BYTES);
    }
    return s;
}

// Reads back the whole chain and checks that it claims no more than the
// file holds: every vertex came from 48 bytes of it.
uint32_t Touch(geomSOLID* first, size_t fileSize, eSLD_LIGHT_MODE mode)
{
    uint32_t s = 0;
    uint64_t vertexBytes = 0;
    for (geomSOLID* obj = first; obj; obj = obj->next) {
        if (obj->numClusters < 0 || !(obj->uFlags & geomSOLID::LOADED))
            Broken("an object was not loaded whole");
        if (((obj->uFlags & geomSOLID::AMBIENT) != 0) != (mode == LM_AMBIENT))
            Broken("an object's light mode is not the one asked for");
        s += Name(obj->meshName, sizeof obj->meshName) + Name(obj->invName, sizeof obj->invName);
        if (GetSOLIDObject(first, obj->meshName) == nullptr)
            Broken("an object cannot be found by its own name");
        for (int c = 0; c < obj->numClusters; ++c) {
            const int32_t verts = obj->numVerts[c];
            if (verts < 0)
                Broken("a negative vertex count");
            vertexBytes += 48ull * static_cast<uint64_t>(verts);
            s += Sum(obj->xyzwP[c], 16ull * verts) + Sum(obj->stqrgbaP[c], 16ull * verts) +
                 Sum(obj->normalP[c], 16ull * verts);
            s += Name(obj->nameList[c], SLD_NAME_BYTES) + static_cast<uint32_t>(obj->materialIndex[c]);
            if (obj->clamp[c] > 1)
                Broken("a clamp flag that is neither 0 nor 1");
            s += Sum(&obj->arTEX[c], sizeof obj->arTEX[c]) + Sum(&obj->psxTEX[c], sizeof obj->psxTEX[c]);
        }
        s += Sum(&obj->radius, 4) + Sum(&obj->fAltRadius, 4);
    }
    if (vertexBytes > fileSize)
        Broken("more vertex data than the file holds");
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    // Every byte of the file can become a cluster: keep the models within
    // what the memory pool holds.
    if (size > filefuzz::kMaxInput)
        return 0;

    uint8_t* image = filefuzz::CopyInput(data, size);
    const int length = static_cast<int>(size);
    const int freeBefore = bCountFreeMemory(0);

    uint32_t s = 0;
    uint32_t shapes[2];
    for (eSLD_LIGHT_MODE mode : {LM_DIRECTIONAL, LM_AMBIENT}) {
        geomSOLID* model = loadSOLIDSFromBuffer(image, length, mode, "fuzz.sld");
        shapes[mode == LM_AMBIENT] = Shape(model);
        setSOLIDinvNameall(model, "fuzz");
        // No group of that name: every cluster stays untextured.
        LoadSOLIDTexturesall(model, 0);
        s += Touch(model, size, mode) + static_cast<uint32_t>(GetNumSOLID(model));
        removeSOLID(model);
    }
    // Both modes accept or refuse the same files, and read the same shapes.
    if (shapes[0] != shapes[1])
        Broken("the light modes read different models");
    // The block reader alone, whatever the block's own size field says.
    geomSOLID* block = loadSOLIDFromBuffer(image, length, 0, LM_DIRECTIONAL, "fuzz.sld");
    s += Touch(block, size, LM_DIRECTIONAL);
    removeSOLID(block);

    // A refused file leaves nothing allocated, and neither does a model
    // once removed.
    if (bCountFreeMemory(0) != freeBefore)
        Broken("the models' memory was not all given back");
    // The reader never writes to the file.
    if (size && std::memcmp(image, data, size) != 0)
        Broken("the file image was changed");
    std::free(image);
    gTouched = s;
    return 0;
}
