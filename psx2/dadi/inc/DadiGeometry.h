// A geometry of the asset inventory: vertices with their blend weights, the
// bounding volumes and the console strip data. The chunk loaders fill it;
// arrays that outlive the loaded file image belong to the inventory group
// that loaded it (the geometry owns nothing: isAlloc 0).
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"

// A vertex of the blend list, as stored.
struct BlendedVertex {
    int32_t vertexIndex;
    float weight;
};
static_assert(sizeof(BlendedVertex) == 8, "a blended vertex is 8 bytes");

struct arPARALELIPIPED {
    bVector3 pmin;
    bVector3 pmax;
};

struct arSPHERE {
    bVector3 centre;
    float radius;
};

// The strip data: a count, then the strip records, then what they describe.
struct DCGeo {
    uint32_t uNumStrips;
};

struct DCStrip {
    uint32_t ulNumVerticies;
    uint32_t sector;
    uint32_t ulTextureID;
    uint32_t ulMatrialID;
    uint32_t ulFlags;
};
static_assert(sizeof(DCStrip) == 20, "a strip record is 20 bytes");

// A vertex fix-up: the offset is counted from the start of the strip data.
struct ULong2 {
    uint32_t vertexIndx;
    uint32_t offset;
};
static_assert(sizeof(ULong2) == 8, "a fix-up record is 8 bytes");

// The extents payload as stored: the box's two corners (x, y, z and a pad
// word each), then the sphere's centre (the same) and its radius.
constexpr int DADI_GEOMETRY_EXTENTS_SIZE = 52;

class DadiGeometry : public DadiAtom {
public:
    bVector3* vertList = nullptr;
    int numVerts = 0;
    int numBlendVertices = 0;
    BlendedVertex* blendList = nullptr;
    arPARALELIPIPED* boundingBox = nullptr;
    arSPHERE* boundingSphere = nullptr;
    DCGeo* pGeo = nullptr;
    uint32_t NumStrips = 0;
    DCStrip* pStripFrst = nullptr;
    ULong2* fixupList = nullptr;
    int numFixupVerts = 0;

    // Bytes of strip data behind pGeo: every fix-up offset lies below it.
    uint32_t geoSize = 0;
    // The volumes that boundingBox and boundingSphere point at.
    arPARALELIPIPED box;
    arSPHERE sphere;

    // The address a fix-up stands for (pGeo + its offset), or null for an
    // index out of range. The offsets stay offsets: the loader checked them
    // against the strip data instead of turning them into pointers.
    uint8_t* GetFixupAddress(int index) const
    {
        if (index < 0 || index >= numFixupVerts || !pGeo)
            return nullptr;
        return reinterpret_cast<uint8_t*>(pGeo) + fixupList[index].offset;
    }
};
