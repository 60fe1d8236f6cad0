// The console's layer under the logo cache: a geometry item parsed into one
// block of strips laid out for the vector unit, a texture item copied into a
// texture, and models drawn through the plain solid program with a parallel
// or perspective projection and an optional sphere-mapped reflection pass.
#pragma once

#include <cstdint>

#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"

class DadiTexture;

// A 16-byte vector as the vector unit reads it.
struct alignas(16) tFEGeoVector {
    float v[4];
};

struct SPSX2Strip {
    uint16_t* Indices;   // null for an empty strip
    int32_t NumIndices;  // triangles: the item's index count - 2, 0 when fewer than 3
    // The strip's positions and texture vectors in strip order, as the
    // transfer reads them: a display list refers to them until the frame is
    // drawn, so they are laid out once here rather than gathered per draw.
    tFEGeoVector* pXYZ;
    tFEGeoVector* pSTQ;
};

struct SStripBatch {
    DadiTexture* pTexture;
    DadiTexture* pReflectionMap;
    int32_t Flags;
    uint32_t TextureHash;
    uint32_t ReflectionHash;
    int32_t NumStrips;
    SPSX2Strip* pStrips;
};

struct PSX2StripData {
    int32_t NumVerts;
    int32_t NumBatches;
    tFEGeoVector* pPositions;  // (x, y, z, 1)
    tFEGeoVector* pUVs;        // (u, v, 1, 1), the colour in the low 8 bits of each word
    tFEGeoVector* pNormals;    // (x, y, z, 1)
    SStripBatch* pBatches;
    char StripName[64];
};

// Tuning of the reflection pass.
extern int FEGeoBlendAdditive;
extern int FEGeoVertexColor;
extern int FEGeoAlphaBlend;

class CFEPSX2GeoManager : public IFEPlatGeoManager {
public:
    unsigned int GetRawNumTextures(void* raw, unsigned int size) override;
    unsigned int GetRawTextureHash(void* raw, unsigned int size, unsigned int index) override;
    void* CreateTexture(void* raw, unsigned int size, unsigned int hash) override;
    void DestroyTexture(void* texture) override;
    void* CreateGeometry(void* raw, unsigned int size) override;
    void DestroyGeometry(void* geometry) override;
    void ConnectTexture(void* geometry, void* texture, unsigned int index) override;
    unsigned int GetNumTextures(void* geometry) override;
    unsigned int GetTextureHash(void* geometry, unsigned int index) override;
    void Render(void* geometry, SFEGeoRenderProperties* properties) override;

    // The drawing of the strips with a model matrix, the projection already set.
    static void Render(PSX2StripData* data, const bMatrix4x4& matrix);
    // Where the chunks of a strip of that many vertices start: chunks of at
    // most 62 vertices, consecutive chunks sharing two. Returns the count.
    static int ChunkStarts(int verts, int* starts, int max);
    // The texture a platform texture handle stands for.
    static DadiTexture* TextureOf(void* texture);
};
