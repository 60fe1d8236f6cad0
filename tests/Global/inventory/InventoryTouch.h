// Reads every byte that the objects of a group point at, as far as their
// counts say they reach. Under the address sanitiser a loader that let an
// object point past its data, or into an image that was freed, shows here.
// Used by the tests and by the chunk fuzz target.
#pragma once

#include <cstdint>
#include <cstring>

#include "Global/src/inventory/Inventory.h"
#include "psx2/dadi/inc/DadiXBoxMorphTarget.h"
#include "psx2/dadi/inc/PolySkel.h"

namespace invtouch {

// Folds bytes into a sum so that the reads cannot be optimised away.
inline uint32_t Sum(const void* p, uint64_t n)
{
    // A null pointer adds nothing whatever n says, so callers can pass optional arrays unchecked.
    // A non-null one must cover all n bytes.
    if (!p)
        return 0;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    // Unsigned, so long blocks wrap harmlessly; the bytes 1, 2 give 1 * 31 + 2 = 33.
    uint32_t s = 0;
    for (uint64_t i = 0; i < n; ++i)
        s = s * 31 + b[i];
    return s;
}

inline uint32_t Str(const char* s)
{
    // The terminator is read as well, and a string without one sends strlen past its block.
    return s ? Sum(s, std::strlen(s) + 1) : 0;
}

template <class T, class F>
void EachNode(bTList<T>& list, F f)
{
    bList& nodes = list;
    // Next is read after f returns, so f must not free or unlink the node.
    for (bNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->Next)
        f(static_cast<T*>(n));
}

// The list nodes here only point at their objects through an untyped cast, so the caller has to
// name the T that the list really holds.
template <class T, class F>
void EachObject(bPTList& list, F f)
{
    for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
        f(static_cast<T*>(n->Object));
}

inline uint32_t Animation(DadiAnimSkeletonQ* a)
{
    uint32_t s = Str(a->AnimName);
    for (uint32_t j = 0; j < a->NumJoints; ++j) {
        // The two counts are read through Sum first, because they set how far the key reads below
        // reach.
        s += Sum(&a->NumRotKeys[j], 4) + Sum(&a->NumTransKeys[j], 4);
        // Six bytes per rotation key and sixteen per translation key: 10 of each read 60 and 160
        // bytes. The ull suffix keeps the product in 64 bits.
        s += Sum(a->pSkeletonJointDataCQ[j], 6ull * a->NumRotKeys[j]);
        s += Sum(a->pSkeletonJointDataT[j], 16ull * a->NumTransKeys[j]);
        // The Next tables are optional and share the key counts above. The table itself is tested
        // because indexing a null one would fault before Sum saw the entry.
        if (a->pNextSkeletonJointDataCQ)
            s += Sum(a->pNextSkeletonJointDataCQ[j], 6ull * a->NumRotKeys[j]);
        if (a->pNextSkeletonJointDataT)
            s += Sum(a->pNextSkeletonJointDataT[j], 16ull * a->NumTransKeys[j]);
    }
    s += Sum(a->pRootRotation, 2ull * a->NumRootRotationKeys);
    s += Sum(a->pRootTranslation, 8ull * a->NumRootTranslationKeys);
    s += Sum(a->pHandyLeft, 8ull * a->NumHandyLeft) + Sum(a->pHandyRight, 8ull * a->NumHandyRight);
    // Channel pointers are followed without a null test, so each one below NumChannels must be
    // set.
    for (uint32_t c = 0; c < a->NumChannels; ++c)
        s += Sum(a->pChannel[c]->pChannelData, 16ull * a->pChannel[c]->numKeys);
    return s;
}

inline uint32_t Tree(DadiTreeES* t)
{
    uint32_t s = Sum(t->pVertListTRANSF, t->VertListTRANSFSize);
    for (uint32_t n = 0; n < t->NumNodes; ++n)
        s += Sum(&t->pNodeList[n].TRANS, 12) + Sum(&t->pNodeList[n].ROTQ, 16) +
             Sum(&t->pNodeList[n].MatrixNodeES, 64) +
             Sum(t->pNodeList[n].pVertIndexList, 4ull * t->pNodeList[n].NumVertIndexList);
    return s;
}

inline uint32_t BaseGeometry(DadiPSX2BaseGeo* g)
{
    // The type picks the cast: whatever is not a morph target is read as a PolySkel.
    if (g->GetType() == PSX2_MorphTarget) {
        auto* m = static_cast<DadiXBoxMorphTarget*>(g);
        return Sum(m->pIndex, 2ull * m->NumVerts) + Sum(m->pVert, 12ull * m->NumVerts);
    }
    auto* p = static_cast<PolySkel*>(g);
    uint32_t s = Str(p->name) + Sum(p->pMatTable, sizeof(_MatEntry) * uint64_t(p->NumMaterials)) +
                 Sum(p->pJoint, 64ull * p->NumJoints) + Sum(p->pJointIndex, 4ull * p->NumJoints);
    for (int i = 0; i < p->NumPackets; ++i) {
        PolySkelPacket& packet = p->pPacket[i];
        s += Sum(packet.pVertList, 36ull * packet.NumVerts);
        for (int c = 0; c < packet.NumClusters; ++c) {
            PolyCluster& cluster = packet.pCluster[c];
            // Going through MatIndex to the name makes an index outside pMatTable show up as a bad
            // read.
            s += Sum(cluster.pIB, 2ull * cluster.NumIndices) + Str(p->pMatTable[cluster.MatIndex].szMatName);
            // Every index names a vertex of its packet.
            for (int k = 0; k < cluster.NumIndices; ++k)
                s += Sum(&packet.pVertList[cluster.pIB[k]], 36);
        }
    }
    return s;
}

inline uint32_t Group(Inventory* g)
{
    uint32_t s = 0;
    EachNode(g->textures, [&](DadiTexture* t) { s += Str(t->name) + Sum(t->pTexels, t->data.TextureSize()); });
    EachNode(g->materials, [&](HockeyMat* m) {
        s += Str(m->materialName);
        // The texture pointer is only tested for being set, not followed.
        EachNode(m->textureList, [&](HockeyTexture* t) { s += Str(t->textureName) + (t->pTexture ? 1 : 0); });
    });
    EachNode(g->geometries, [&](DadiGeometry* geo) {
        s += Str(geo->name) + Sum(geo->vertList, 16ull * geo->numVerts);
        // Each blend entry is read before its vertexIndex is used, then the 16-byte vertex it
        // names. Without a vertList there is nothing to index.
        for (int i = 0; i < geo->numBlendVertices; ++i) {
            s += Sum(&geo->blendList[i], 8);
            if (geo->vertList)
                s += Sum(&geo->vertList[geo->blendList[i].vertexIndex], 16);
        }
        s += Sum(geo->pGeo, geo->geoSize);
        if (geo->pGeo)
            s += Sum(geo->pStripFrst, 20ull * geo->NumStrips);
        // Each fixup address is dereferenced, so it has to land in readable memory.
        for (int i = 0; i < geo->numFixupVerts; ++i)
            s += *geo->GetFixupAddress(i);
        if (geo->boundingBox)
            s += Sum(geo->boundingBox, sizeof(arPARALELIPIPED)) + Sum(geo->boundingSphere, sizeof(arSPHERE));
    });
    EachObject<DadiTreeES>(g->animtrees, [&](DadiTreeES* t) { s += Tree(t); });
    EachObject<DadiAnimSkeletonQ>(g->animations, [&](DadiAnimSkeletonQ* a) { s += Animation(a); });
    EachObject<CameraAnimation>(g->cameras,
                                [&](CameraAnimation* c) { s += Str(c->name) + Sum(c->cameraKeys, 40ull * c->numKeys); });
    EachObject<tCrowdSeatBlock>(g->crowd, [&](tCrowdSeatBlock* c) {
        s += Sum(c->payload, c->payloadSize) + Sum(c->firstPerson, 24ull * c->numPeople) + Sum(c->firstPath, c->pathBytes);
    });
    EachObject<tResItem>(g->feResTable, [&](tResItem* r) { s += Sum(r->data, r->size); });
    EachNode(g->baseGeometries, [&](DadiPSX2BaseGeo* b) { s += BaseGeometry(b); });
    // dataSize counts 16-byte units: 3 means 48 bytes.
    s += Sum(g->data, 16ull * g->dataSize);
    return s;
}

// Reads the arrays held by the master inventory itself, then every group on its list, so groups
// loaded earlier are read again too.
inline uint32_t Everything(MasterInventory& m)
{
    uint32_t s = Sum(m.sectorVerticies, 32ull * m.numSectorVerts) + Sum(m.sectorFaces, 72ull * m.numSectorFaces) +
                 Sum(m.namedGeoPos, 32ull * m.numNamedGeos);
    EachNode(m.inventories, [&](Inventory* g) { s += Group(g); });
    return s;
}

} // namespace invtouch
