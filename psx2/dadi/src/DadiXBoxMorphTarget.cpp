/*
 * Loads a morph target from a chunk holding a 32-bit count, then that many 16-bit indices, then
 * three floats per vertex, into two arrays which the object owns.
 */
#include "psx2/dadi/inc/DadiXBoxMorphTarget.h"

#include <cstring>

#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"

DadiXBoxMorphTarget::~DadiXBoxMorphTarget()
{
    bFree(pIndex);
    bFree(pVert);
}

bool DadiXBoxMorphTarget::BuildFrom(bChunk* chunk)
{
    uint32_t count;
    if (!chunk->Read(0, &count))
        return false;
    // The 64-bit products cannot wrap. Ten vertices need 20 + 120 bytes.
    uint64_t indexBytes = 2ull * count;
    uint64_t offsetBytes = 12ull * count;
    if (!chunk->Holds(4, indexBytes + offsetBytes))
        return false;

    NumVerts = count;
    if (count == 0)
        return true;
    pIndex = static_cast<int16_t*>(bMalloc(static_cast<int>(indexBytes), 0));
    pVert = static_cast<float*>(bMalloc(static_cast<int>(offsetBytes), 0));
    std::memcpy(pIndex, chunk->GetData() + 4, indexBytes);
    std::memcpy(pVert, chunk->GetData() + 4 + indexBytes, offsetBytes);
    return true;
}
