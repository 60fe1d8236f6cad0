#include "psx2/dadi/inc/PolySkel.h"

#include <cstring>

#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

PolySkel* pPolySkel = nullptr;

namespace {

constexpr int MESH_NAME_SIZE = 64;
constexpr int JOINT_RECORD_SIZE = 128;

template <class T>
T* AllocArray(uint64_t count, int flags = 0)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(bMalloc(static_cast<int>(count * sizeof(T)), flags));
}

bool InBlock(uint64_t offset, uint64_t bytes, uint64_t blockSize)
{
    return offset <= blockSize && bytes <= blockSize - offset;
}

} // namespace

PolySkel::~PolySkel()
{
    ReleaseRest();
    if (pPolySkel == this)
        pPolySkel = nullptr;
}

void PolySkel::ReleaseRest()
{
    for (int p = 0; p < NumPackets && pPacket; ++p) {
        bFree(pPacket[p].pCluster);
        bFree(pPacket[p].pVertList);
    }
    bFree(pPacket);
    bFree(pMatTable);
    bFree(pJoint);
    bFree(pJointIndex);
    bFree(pMemBlock);
    pPacket = nullptr;
    pMatTable = nullptr;
    pJoint = nullptr;
    pJointIndex = nullptr;
    pMemBlock = nullptr;
    NumPackets = NumMaterials = NumJoints = 0;
    name = nullptr;
    converted = 0;
}

bool PolySkel::BuildPacket(bChunk* chunk, const PolySkelPacketRecord& stored, uint64_t blockSize,
                           PolySkelPacket* packet, uint64_t* vertexOffset)
{
    packet->NumVerts = stored.NumVerts;
    packet->BoneCount = stored.BoneCount;
    packet->NumClusters = stored.NumClusters;
    if (stored.NumClusters < 0 || !InBlock(stored.pCluster, 8ull * stored.NumClusters, blockSize))
        return false;
    uint64_t vertexBytes = 36ull * stored.NumVerts;
    if (!chunk->Holds(*vertexOffset, vertexBytes))
        return false;
    packet->pVertList = AllocArray<_SkelVertex4>(stored.NumVerts);
    if (vertexBytes)
        std::memcpy(packet->pVertList, chunk->GetData() + *vertexOffset, vertexBytes);
    *vertexOffset += vertexBytes;

    packet->pCluster = AllocArray<PolyCluster>(stored.NumClusters);
    for (int c = 0; c < stored.NumClusters; ++c) {
        PolyClusterRecord cluster;
        std::memcpy(&cluster, pMemBlock + stored.pCluster + 8ull * c, sizeof cluster);
        // Index buffers are used in place in the block copy, so they must sit
        // on 16-bit boundaries, as they had to on the console.
        if (cluster.MatIndex < 0 || cluster.MatIndex >= NumMaterials || cluster.pIB % 2 != 0 ||
            !InBlock(cluster.pIB, 2ull * cluster.NumIndices, blockSize))
            return false;
        uint16_t* indices = reinterpret_cast<uint16_t*>(pMemBlock + cluster.pIB);
        for (int k = 0; k < cluster.NumIndices; ++k)
            if (indices[k] >= stored.NumVerts)
                return false;
        packet->pCluster[c] = {cluster.NumIndices, cluster.MatIndex, cluster.bStripped, indices};
    }
    return true;
}

bool PolySkel::BuildFrom(bChunk* chunk)
{
    PolySkelHeader header;
    if (!chunk->Read(0, &header))
        return false;
    const int64_t m = header.NumMaterials, j = header.NumJoints, p = header.NumPackets, s = header.BlockSize;
    if (m < 0 || j < 0 || p < 1 || p > 3 || s < 0 || !chunk->Holds(sizeof header, s))
        return false;
    const uint64_t materials = MESH_NAME_SIZE;
    const uint64_t joints = materials + 64 * m;
    const uint64_t jointIndex = joints + JOINT_RECORD_SIZE * j;
    const uint64_t packets = jointIndex + 4 * j;
    if (!InBlock(packets, 16 * p, s))
        return false;

    pMemBlock = AllocArray<uint8_t>(s);
    std::memcpy(pMemBlock, chunk->GetData() + sizeof header, s);
    std::memcpy(meshName, pMemBlock, MESH_NAME_SIZE - 1);
    name = meshName;
    ID = bStringHash(meshName);

    NumMaterials = static_cast<int32_t>(m);
    pMatTable = AllocArray<_MatEntry>(m, BMALLOC_ALIGN_32);
    for (int64_t i = 0; i < m; ++i) {
        _MatEntryRecord stored;
        std::memcpy(&stored, pMemBlock + materials + 64 * i, sizeof stored);
        _MatEntry& entry = pMatTable[i];
        entry.nMaterialIndex = stored.nMaterialIndex;
        entry.Flags = stored.Flags;
        entry.pTexture = nullptr;
        std::memcpy(entry.szMatName, stored.szMatName, sizeof entry.szMatName);
        entry.szMatName[sizeof entry.szMatName - 1] = 0;
    }

    NumJoints = static_cast<int32_t>(j);
    pJoint = AllocArray<bMatrix4x4>(j);
    pJointIndex = AllocArray<int32_t>(j);
    for (int64_t i = 0; i < j; ++i) {
        std::memcpy(&pJoint[i], pMemBlock + joints + JOINT_RECORD_SIZE * i, sizeof(bMatrix4x4));
        std::memcpy(&pJointIndex[i], pMemBlock + jointIndex + 4 * i, 4);
    }

    // The packets' vertex lists follow the block, one after another.
    uint64_t vertexOffset = sizeof header + s;
    NumPackets = static_cast<int32_t>(p);
    pPacket = AllocArray<PolySkelPacket>(p);
    std::memset(pPacket, 0, p * sizeof(PolySkelPacket));
    for (int64_t i = 0; i < p; ++i) {
        PolySkelPacketRecord stored;
        std::memcpy(&stored, pMemBlock + packets + 16 * i, sizeof stored);
        if (!BuildPacket(chunk, stored, s, &pPacket[i], &vertexOffset)) {
            ReleaseRest();
            return false;
        }
    }
    return true;
}
