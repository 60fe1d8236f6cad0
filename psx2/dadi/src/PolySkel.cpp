/*
 * Loads a skinned mesh out of a chunk and tears it down again. BuildFrom checks the header, copies
 * the geometry block into pMemBlock and fills the material, joint and packet tables from it, while
 * BuildPacket takes vertices from the chunk data behind the block. Index buffers stay inside
 * pMemBlock, so the block has to live until ConvertPSX has packed the clusters and frees it. A
 * failed load returns a fault text and goes through ReleaseRest, which the destructor shares.
 */
#include "psx2/dadi/inc/PolySkel.h"

#include <cstring>

#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/humanPSX/HumanMaterials.h"

PolySkel* pPolySkel = nullptr;

namespace {

constexpr int MESH_NAME_SIZE = 64;
constexpr int JOINT_RECORD_SIZE = 128;

template <class T>
T* AllocArray(uint64_t count, int flags = 0)
{
    // An empty table becomes a null pointer, so loops over it must go by the count.
    if (count == 0)
        return nullptr;
    return static_cast<T*>(bMalloc(static_cast<int>(count * sizeof(T)), flags));
}

bool InBlock(uint64_t offset, uint64_t bytes, uint64_t blockSize)
{
    // Subtracting instead of adding keeps a huge offset from wrapping round. With offset 90, bytes
    // 20 and a block of 100, only 10 remain and the test fails.
    return offset <= blockSize && bytes <= blockSize - offset;
}

} // namespace

PolySkel::~PolySkel()
{
    ReleaseRest();
    // A mesh that is not the current one leaves the global alone.
    if (pPolySkel == this)
        pPolySkel = nullptr;
}

// Copes with a half-built mesh, and leaves counts at zero and pointers null so that a second call
// finds nothing to free.
void PolySkel::ReleaseRest()
{
    for (auto& group : bonePacket) {
        for (int c = 0; c < group.count; ++c)
            delete group.clusters[c];
        bFree(group.clusters);
        group.count = 0;
        group.clusters = nullptr;
    }
    for (int p = 0; p < NumPackets && pPacket; ++p) {
        // The clusters' pIB pointers are not freed here, since they point into pMemBlock.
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
    // Lets ConvertPSX run again after another load.
    converted = 0;
}

// Returns null on success or the fault text. Arrays allocated before a fault stay in the packet
// for the caller to release, and vertexOffset moves on to the next packet's vertices.
const char* PolySkel::BuildPacket(bChunk* chunk, const PolySkelPacketRecord& stored, uint64_t blockSize,
                                  unsigned int bones, PolySkelPacket* packet, uint64_t* vertexOffset)
{
    packet->NumVerts = stored.NumVerts;
    packet->BoneCount = stored.BoneCount;
    packet->NumClusters = stored.NumClusters;
    // The sign is tested first because a negative count would turn into a huge unsigned size in
    // the product.
    if (stored.NumClusters < 0 || !InBlock(stored.pCluster, 8ull * stored.NumClusters, blockSize))
        return "a packet's cluster table lies outside the geometry block";
    uint64_t vertexBytes = 36ull * stored.NumVerts;
    if (!chunk->Holds(*vertexOffset, vertexBytes))
        return "a packet's vertex list runs past the chunk";
    packet->pVertList = AllocArray<_SkelVertex4>(stored.NumVerts);
    if (vertexBytes)
        std::memcpy(packet->pVertList, chunk->GetData() + *vertexOffset, vertexBytes);
    *vertexOffset += vertexBytes;
    // The vertices of packet p are bound to p + 1 joints, each of which must
    // be one of the mesh's: the draw program looks its matrices up by them.
    for (int v = 0; v < stored.NumVerts; ++v)
        for (unsigned int b = 0; b < bones; ++b) {
            // Vertices store three times the joint number: 6 means joint 2.
            int joint = packet->pVertList[v].BoneIndex[b] / 3;
            if (joint < 0 || joint >= NumJoints)
                return "a vertex names a joint the mesh does not have";
        }

    packet->pCluster = AllocArray<PolyCluster>(stored.NumClusters);
    for (int c = 0; c < stored.NumClusters; ++c) {
        PolyClusterRecord cluster;
        std::memcpy(&cluster, pMemBlock + stored.pCluster + 8ull * c, sizeof cluster);
        if (cluster.MatIndex < 0 || cluster.MatIndex >= NumMaterials)
            return "a cluster names a material the mesh does not have";
        // Index buffers are used in place in the block copy, so they must sit
        // on 16-bit boundaries, as they had to on the console.
        if (cluster.pIB % 2 != 0 || !InBlock(cluster.pIB, 2ull * cluster.NumIndices, blockSize))
            return "a cluster's index buffer lies outside the geometry block";
        uint16_t* indices = reinterpret_cast<uint16_t*>(pMemBlock + cluster.pIB);
        for (int k = 0; k < cluster.NumIndices; ++k)
            if (indices[k] >= stored.NumVerts)
                return "a cluster's strip names a vertex past its packet's list";
        // The index pointer is borrowed from the block, not copied.
        packet->pCluster[c] = {cluster.NumIndices, cluster.MatIndex, cluster.bStripped, indices};
    }
    return nullptr;
}

bool PolySkel::BuildFrom(bChunk* chunk, const char** fault)
{
    const char* ignored;
    if (!fault)
        fault = &ignored;
    PolySkelHeader header;
    if (!chunk->Read(0, &header)) {
        *fault = "the skinned mesh's header is cut short";
        return false;
    }
    // Widened to 64 bits so that the table offsets below are not worked out in 32.
    const int64_t m = header.NumMaterials, j = header.NumJoints, p = header.NumPackets, s = header.BlockSize;
    if (m < 0 || j < 0 || s < 0 || !chunk->Holds(sizeof header, s)) {
        *fault = "the skinned mesh's counts or block size do not fit the chunk";
        return false;
    }
    // One packet per bone count, and the draw program blends at most three.
    if (p < 1 || p > 3) {
        *fault = "the skinned mesh does not have 1 to 3 vertex packets";
        return false;
    }
    if (j > MAX_JOINTS) {
        *fault = "the skinned mesh has more joints than the vector unit holds";
        return false;
    }
    const uint64_t materials = MESH_NAME_SIZE;
    const uint64_t joints = materials + 64 * m;
    const uint64_t jointIndex = joints + JOINT_RECORD_SIZE * j;
    const uint64_t packets = jointIndex + 4 * j;
    // The packet table comes last, so this one test covers the name and the other tables too. With
    // 2 materials and 3 joints, joints start at 192, their indices at 576 and packets at 588, so
    // one packet needs a block of at least 604 bytes.
    if (!InBlock(packets, 16 * p, s)) {
        *fault = "the skinned mesh's tables run past its geometry block";
        return false;
    }

    pMemBlock = AllocArray<uint8_t>(s);
    std::memcpy(pMemBlock, chunk->GetData() + sizeof header, s);
    std::memcpy(meshName, pMemBlock, MESH_NAME_SIZE - 1);
    name = meshName;
    ID = bStringHash(meshName);

    // This count and NumJoints must be set before BuildPacket runs, as it checks clusters and
    // vertices against them.
    NumMaterials = static_cast<int32_t>(m);
    pMatTable = AllocArray<_MatEntry>(m, BMALLOC_ALIGN_32);
    for (int64_t i = 0; i < m; ++i) {
        _MatEntryRecord stored;
        std::memcpy(&stored, pMemBlock + materials + 64 * i, sizeof stored);
        _MatEntry& entry = pMatTable[i];
        entry.Flags = stored.Flags;
        // RenderInto fills this in when a cluster with the material is drawn.
        entry.pTexture = nullptr;
        std::memcpy(entry.szMatName, stored.szMatName, sizeof entry.szMatName);
        entry.szMatName[sizeof entry.szMatName - 1] = 0;
        entry.nMaterialIndex = static_cast<signed char>(HumanMaterials::GetMaterialIndex(entry.szMatName));
    }

    NumJoints = static_cast<int32_t>(j);
    pJoint = AllocArray<bMatrix4x4>(j);
    pJointIndex = AllocArray<int32_t>(j);
    for (int64_t i = 0; i < j; ++i) {
        // Only the matrix at the head of each 128-byte record is kept. WritePose sends this array
        // by reference, so it must outlive the block.
        std::memcpy(&pJoint[i], pMemBlock + joints + JOINT_RECORD_SIZE * i, sizeof(bMatrix4x4));
        std::memcpy(&pJointIndex[i], pMemBlock + jointIndex + 4 * i, 4);
        // WritePose uses this value unchecked to pick a matrix from the pose.
        if (pJointIndex[i] < 0 || pJointIndex[i] >= SKELETON_JOINTS) {
            *fault = "a mesh joint is driven by a joint the skeleton does not have";
            ReleaseRest();
            return false;
        }
    }

    // The packets' vertex lists follow the block, one after another.
    uint64_t vertexOffset = sizeof header + s;
    NumPackets = static_cast<int32_t>(p);
    pPacket = AllocArray<PolySkelPacket>(p);
    // If a packet fails, ReleaseRest still walks all of them and must find null pointers in those
    // not yet built.
    std::memset(pPacket, 0, p * sizeof(PolySkelPacket));
    for (int64_t i = 0; i < p; ++i) {
        PolySkelPacketRecord stored;
        std::memcpy(&stored, pMemBlock + packets + 16 * i, sizeof stored);
        *fault = BuildPacket(chunk, stored, s, static_cast<unsigned int>(i + 1), &pPacket[i], &vertexOffset);
        if (*fault) {
            ReleaseRest();
            return false;
        }
    }
    return true;
}
