// A head morph target: offsets for a set of vertices, copied out of its chunk.
#pragma once

#include <cstdint>

#include "psx2/dadi/inc/DadiPSX2BaseGeo.h"

class bChunk;

class DadiXBoxMorphTarget : public DadiPSX2BaseGeo {
public:
    int64_t NumVerts = 0;
    int16_t* pIndex = nullptr;  // NumVerts vertex numbers
    float* pVert = nullptr;     // NumVerts offsets of x, y, z
    uint8_t bStatic = 0;

    ~DadiXBoxMorphTarget() override;
    arGeoType GetType() override { return PSX2_MorphTarget; }

    // Reads the chunk {count, count vertex numbers, count offsets}; false,
    // with nothing kept, when the counts do not fit the chunk.
    bool BuildFrom(bChunk* chunk);
};
