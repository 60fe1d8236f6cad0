// Skinned body and head meshes. A mesh is read from its chunk into copies of
// its own (the chunk's image may be freed afterwards); converting the packets
// for the vector unit and drawing them come later in the mesh's life.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiPSX2BaseGeo.h"

class bChunk;
class DadiTexture;
class BonePacketCluster;

// The chunk's leading counts as stored.
struct PolySkelHeader {
    int32_t NumMaterials;  // M
    int32_t NumJoints;     // J
    int32_t NumPackets;    // P, 1 to 3
    int32_t BlockSize;     // S, bytes of the geometry block that follows
};
static_assert(sizeof(PolySkelHeader) == 16, "the skinned-mesh header is 16 bytes");

// A material entry as stored in the geometry block.
struct _MatEntryRecord {
    int32_t nMaterialIndex;
    int32_t Flags;
    uint32_t pTexture;
    char szMatName[52];
};
static_assert(sizeof(_MatEntryRecord) == 64, "a stored material entry is 64 bytes");

struct _MatEntry {
    int32_t nMaterialIndex;
    int32_t Flags;
    DadiTexture* pTexture;  // cleared at load; later the texture last used
    char szMatName[52];     // always terminated
};

// A packet as stored; its cluster offset counts from the geometry block's start.
struct PolySkelPacketRecord {
    uint16_t NumVerts;
    int8_t BoneCount;
    int8_t NumClusters;
    uint32_t pCluster;
    uint32_t pVertList;
    uint32_t pRefVerts;
};
static_assert(sizeof(PolySkelPacketRecord) == 16, "a stored packet is 16 bytes");

// A cluster as stored; its index-buffer offset counts from the block's start.
struct PolyClusterRecord {
    uint16_t NumIndices;
    int8_t MatIndex;
    int8_t bStripped;
    uint32_t pIB;
};
static_assert(sizeof(PolyClusterRecord) == 8, "a stored cluster is 8 bytes");

// A body vertex as stored.
struct _SkelVertex4 {
    float Vert[3];
    int8_t BoneIndex[4];   // 3 x the mesh joint number; the fourth is unused
    int16_t Weight[4];     // scaled by 32767; the fourth is unused
    uint32_t Norm;         // packed normal
    float uv[2];
};
static_assert(sizeof(_SkelVertex4) == 36, "a body vertex is 36 bytes");

struct PolyCluster {
    uint16_t NumIndices;
    int8_t MatIndex;        // checked: a material of the mesh
    int8_t bStripped;
    uint16_t* pIB;          // NumIndices vertex numbers, each below the packet's NumVerts
};

struct PolySkelPacket {
    uint16_t NumVerts;
    int8_t BoneCount;
    int8_t NumClusters;
    PolyCluster* pCluster;  // NumClusters clusters (own copy)
    _SkelVertex4* pVertList; // NumVerts vertices (own copy)
};

class PolySkel : public DadiPSX2BaseGeo {
public:
    bMatrix4x4* pWM = nullptr;
    bMatrix4x4* pJM = nullptr;
    struct {
        int count;
        BonePacketCluster** clusters;
    } bonePacket[3] = {};
    uint8_t converted = 0;
    int32_t NumMaterials = 0;
    _MatEntry* pMatTable = nullptr;
    int32_t NumJoints = 0;
    bMatrix4x4* pJoint = nullptr;
    int32_t* pJointIndex = nullptr;
    int32_t NumPackets = 0;
    PolySkelPacket* pPacket = nullptr;
    uint8_t* pMemBlock = nullptr;   // own copy of the geometry block
    char meshName[64] = {};         // name points here

    PolySkel() {}
    ~PolySkel() override;
    arGeoType GetType() override { return PSX2_PolySkel; }

    // Reads a skinned-mesh chunk. False, with nothing kept, when a count,
    // offset or index does not fit the chunk.
    bool BuildFrom(bChunk* chunk);
    void ReleaseRest();

private:
    bool BuildPacket(bChunk* chunk, const PolySkelPacketRecord& stored, uint64_t blockSize,
                     PolySkelPacket* packet, uint64_t* vertexOffset);
};

// The most recently loaded skinned mesh; cleared when that mesh is deleted.
extern PolySkel* pPolySkel;
