// Geometry, arena data, cameras, crowd, meshes and morph targets, from
// hand-made bytes.
#include "InventoryTestSupport.h"

#include "psx2/dadi/inc/DadiXBoxMorphTarget.h"
#include "psx2/dadi/inc/PolySkel.h"

using namespace invtest;

namespace {

// Strip data: one strip record {4, sector 3, texture 0, material 7, flags 8}
// then 12 bytes of vertex data; 36 bytes in all.
Bytes StripData()
{
    // The leading 1 is the strip count. It takes 4 bytes and the record 20, so the vertex data
    // starts at byte 24 and the last byte is 35. The fix-up tests depend on these offsets.
    return Cat({U32(1), U32(4), U32(3), U32(0), U32(7), U32(8), Zeros(12)});
}

Bytes Geometry(const Bytes& subChunks)
{
    return Chunk(0x80020200, subChunks);
}

// The sub-chunks come in an order the loader accepts: the vertices before the blend list that
// indexes them, and the strip data before the fix-ups that point into it.
Bytes FullGeometry()
{
    // Blend and fix-up lists are both a run of 8-byte pairs, but only the blend list starts with a
    // count. The fix-up pairs are {vertex index, byte offset}, and their number follows from the
    // chunk's size: 16 bytes give 2.
    return Geometry(Cat({
        Chunk(0x20207, Cat({U32(0x99), Str("Goal", 8)})),
        Chunk(0x20201, Cat({Floats({0, 0, 0, 1, 2, 3, 4, 5, 6}), Zeros(5)})),  // 3 vertices and 5 stray bytes
        Chunk(0x20209, Cat({U32(2), U32(0), F32(1.0f), U32(2), F32(0.5f)})),
        Chunk(0x20208, Cat({Floats({-1, -2, -3, 0, 1, 2, 3, 0, 0.5f, 0.25f, 0.125f, 0}), F32(9.0f)})),
        Chunk(0x20000, StripData()),
        Chunk(0x20001, Cat({U32(5), U32(24), U32(6), U32(35)})),
        Chunk(0x20A00, Str("a light, skipped")),
    }));
}

} // namespace

TEST_F(InventoryTest, GeometryWithEverySubChunk)
{
    ASSERT_EQ(Load(FullGeometry()), 1);
    ASSERT_EQ(Group()->geometries.CountElements(), 1);
    DadiGeometry* g = Group()->LastGeometry();
    EXPECT_EQ(g->ID, 0x99u);
    EXPECT_STREQ(g->name, "Goal");
    EXPECT_EQ(g->isAlloc, 0);

    // The vertex chunk holds 41 bytes. At 12 bytes a vertex that makes 3, and the 5 left over are
    // ignored rather than reported.
    ASSERT_EQ(g->numVerts, 3);
    EXPECT_EQ(g->vertList[1].x, 1.0f);
    EXPECT_EQ(g->vertList[2].z, 6.0f);
    // The file stores only x, y and z, so the pad of a loaded vertex has to be filled in as zero.
    EXPECT_EQ(g->vertList[2].pad, 0.0f);

    ASSERT_EQ(g->numBlendVertices, 2);
    // Index 2 is the highest that three vertices allow, so this entry sits right at the accepted
    // limit.
    EXPECT_EQ(g->blendList[1].vertexIndex, 2);
    EXPECT_EQ(g->blendList[1].weight, 0.5f);

    // The extents chunk is 13 floats: the box's minimum and maximum and the sphere's centre at
    // four floats each, then the radius. The fourth float of each group is padding here.
    ASSERT_NE(g->boundingBox, nullptr);
    EXPECT_EQ(g->boundingBox->pmin.y, -2.0f);
    EXPECT_EQ(g->boundingBox->pmax.z, 3.0f);
    ASSERT_NE(g->boundingSphere, nullptr);
    EXPECT_EQ(g->boundingSphere->centre.z, 0.125f);
    EXPECT_EQ(g->boundingSphere->radius, 9.0f);

    ASSERT_NE(g->pGeo, nullptr);
    EXPECT_EQ(g->pGeo->uNumStrips, 1u);
    EXPECT_EQ(g->NumStrips, 1u);
    EXPECT_EQ(g->pStripFrst[0].ulNumVerticies, 4u);
    EXPECT_EQ(g->pStripFrst[0].ulMatrialID, 7u);
    // The size covers the strip count too: 4 + 20 + 12 = 36.
    EXPECT_EQ(g->geoSize, 36u);

    ASSERT_EQ(g->numFixupVerts, 2);
    // The vertex indexes 5 and 6 are beyond the three vertices and are still kept. The byte offset
    // is what gets checked, against the strip data.
    EXPECT_EQ(g->fixupList[1].vertexIndx, 6u);
    EXPECT_EQ(g->GetFixupAddress(0), reinterpret_cast<uint8_t*>(g->pGeo) + 24);
    // Offset 35 is the last byte of the 36-byte strip data. The damaged case further down uses 36,
    // the first offset that is refused.
    EXPECT_EQ(g->GetFixupAddress(1), reinterpret_cast<uint8_t*>(g->pGeo) + 35);
    // An index outside 0 to numFixupVerts - 1 gives null on either side, so callers can tell a bad
    // index from an address.
    EXPECT_EQ(g->GetFixupAddress(2), nullptr);
    EXPECT_EQ(g->GetFixupAddress(-1), nullptr);
    EXPECT_TRUE(Group()->lights.IsEmpty());
}

TEST_F(InventoryTest, DamagedGeometryIsRefused)
{
    // Several cases sit just past a limit. A blend count of 3 needs 24 bytes and finds 8, two
    // strip records need 44 bytes and find 24, and fix-up offset 36 is one past the end. Blend
    // indexes are tried with the vertex list before and after them, because either order must
    // catch an index with no vertex. An index of -1 is refused even without a vertex list.
    struct Case {
        const char* what;
        Bytes file;
        const char* report;
    } cases[] = {
        {"data outside a geometry", Chunk(0x20207, Cat({U32(1), Str("x")})), "outside a geometry"},
        {"name unterminated", Geometry(Chunk(0x20207, Cat({U32(1), Bytes{'x', 'y'}}))), "cut short"},
        {"blend count too large", Geometry(Chunk(0x20209, Cat({U32(3), U32(0), F32(1)}))), "blend list's count"},
        {"blend index past the vertices",
         Geometry(Cat({Chunk(0x20201, Floats({0, 0, 0})), Chunk(0x20209, Cat({U32(1), U32(1), F32(1)}))})),
         "not in the vertex list"},
        {"vertex list shorter than an earlier blend list",
         Geometry(Cat({Chunk(0x20209, Cat({U32(1), U32(1), F32(1)})), Chunk(0x20201, Floats({0, 0, 0}))})),
         "shorter than the blend list needs"},
        {"negative blend index", Geometry(Chunk(0x20209, Cat({U32(1), U32(0xFFFFFFFF), F32(1)}))),
         "not in the vertex list"},
        {"extents short", Geometry(Chunk(0x20208, Floats({1, 2, 3}))), "extents are cut short"},
        {"strip count too large", Geometry(Chunk(0x20000, Cat({U32(2), Zeros(20)}))), "strip count"},
        {"fix-ups first", Geometry(Chunk(0x20001, Cat({U32(0), U32(0)}))), "before their strip data"},
        {"fix-up past the strip data",
         Geometry(Cat({Chunk(0x20000, StripData()), Chunk(0x20001, Cat({U32(0), U32(36)}))})),
         "points past the strip data"},
    };
    for (Case& c : cases) {
        // The report text is what tells the cases apart: it shows that the intended check fired
        // and not some other one.
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find(c.report), std::string::npos) << c.what << ": " << text;
        for (DadiGeometry* g : Elements(Group()->geometries)) {
            // What is left is consistent: every blend entry names a vertex.
            for (int i = 0; i < g->numBlendVertices && g->vertList; ++i)
                EXPECT_LT(g->blendList[i].vertexIndex, g->numVerts) << c.what;
            // A refused sub-chunk must leave its fields as if it had been absent, so no half-read
            // list, box or name stays behind on the geometry.
            EXPECT_EQ(g->numFixupVerts, 0) << c.what;
            EXPECT_EQ(g->boundingBox, nullptr) << c.what;
            EXPECT_EQ(g->name, nullptr) << c.what;
        }
        // The loop above walks the whole group, so it is emptied here to keep one case's geometry
        // out of the next case's checks.
        inventory->FlushInventory("test");
    }
}

TEST_F(InventoryTest, SectorDataNamedPositionsAndCameraFlashes)
{
    // A vertex record is 32 bytes: four floats, the 64-bit visable value at byte 16 and 8 bytes of
    // filler.
    Bytes vertex = Cat({Floats({1, 2, 3, 0}), U64(7), Zeros(8)});
    // A face record is 72 bytes: three 64-bit indexes, 40 bytes of filler and visable at byte 64.
    // The indexes 4 to 6 exceed the two vertices and are still accepted.
    Bytes face = Cat({U64(4), U64(5), U64(6), Zeros(40), U64(9)});
    Bytes sector = Chunk(0x20002, Cat({U64(2), U64(1), vertex, vertex, face}));
    // Each named position takes 32 bytes: four floats, the hash and 12 bytes of filler. The
    // payload is 69 bytes, so it gives 2 entries and the 5 spare bytes are dropped.
    Bytes named = Chunk(0x20501, Cat({Floats({1.5f, -27, 0, 0}), U32(0xAB), Zeros(12), Floats({-1.5f, 27, 0, 0}),
                                      U32(0xCD), Zeros(12), Zeros(5)}));
    Bytes flashes = Chunk(0x20500, Zeros(40));
    ASSERT_EQ(Load(Cat({sector, named, flashes})), 1);

    // Sector and named-position pointers are fields of the inventory, while the bytes behind them
    // come from the group's file. That is why a flush of the group has to reset them.
    ASSERT_EQ(inventory->numSectorVerts, 2);
    ASSERT_EQ(inventory->numSectorFaces, 1);
    EXPECT_EQ(inventory->sectorVerticies[1].vertex[2], 3.0f);
    EXPECT_EQ(inventory->sectorVerticies[1].visable, 7);
    EXPECT_EQ(inventory->sectorFaces[0].faceIdx[2], 6);
    EXPECT_EQ(inventory->sectorFaces[0].visable, 9);

    ASSERT_EQ(inventory->numNamedGeos, 2);
    EXPECT_EQ(inventory->namedGeoPos[1].hashName, 0xCDu);
    EXPECT_EQ(inventory->namedGeoPos[1].position[1], 27.0f);

    // dataSize is a count of records, not bytes: the 40-byte flash chunk gives 2.
    EXPECT_EQ(Group()->dataSize, 2u);
    EXPECT_NE(Group()->data, nullptr);

    // They belong to the group: flushing it forgets them.
    inventory->FlushInventory("test");
    EXPECT_EQ(inventory->numSectorVerts, 0);
    EXPECT_EQ(inventory->sectorVerticies, nullptr);
    EXPECT_EQ(inventory->numNamedGeos, 0);
    EXPECT_EQ(inventory->namedGeoPos, nullptr);
}

TEST_F(InventoryTest, SectorCountsThatDoNotFitAreRefused)
{
    // Two vertices need 64 bytes and find 32, and one face needs 72 and finds 71. The huge count
    // is chosen for overflow: 0x0800000000000001 * 32 wraps in 64 bits to 32, exactly the bytes
    // present, so a check that multiplies first would let it through.
    struct Case {
        const char* what;
        Bytes payload;
    } cases[] = {
        {"too many vertices", Cat({U64(2), U64(0), Zeros(32)})},
        {"too many faces", Cat({U64(0), U64(1), Zeros(71)})},
        {"negative count", Cat({U64(0xFFFFFFFFFFFFFFFFull), U64(0)})},
        {"huge count", Cat({U64(0x0800000000000001ull), U64(0), Zeros(32)})},
        {"counts cut short", U64(0)},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(Chunk(0x20002, c.payload));
        EXPECT_NE(text.find("sector counts"), std::string::npos) << c.what << ": " << text;
        // Both the pointer and the count must stay clear, since code that walks the vertices
        // relies on the two agreeing.
        EXPECT_EQ(inventory->sectorVerticies, nullptr) << c.what;
        EXPECT_EQ(inventory->numSectorVerts, 0) << c.what;
    }
}

TEST_F(InventoryTest, CameraAnimationIsNamedInLowerCaseAndFoundByHash)
{
    // A key is ten floats, 40 bytes: position at 0 to 2, orientation at 3 to 6, fovy at 8 and the
    // target distance at 9.
    Bytes key1 = Floats({0, -20, 5, 1, 0, 0, 0, 2000, 1500, 12000});
    Bytes key2 = Floats({1, -19, 5, 0.5f, 0.5f, 0.5f, 0.5f, 2100, 1600, 11000});
    // The 20-byte record starts with the key count and the ticks per frame. The name and the keys
    // follow as sub-chunks of their own.
    Bytes camera = Chunk(0x80020700, Cat({Chunk(0x11, Cat({U32(2), F32(1.5f), U32(0xDEAD), U32(0), U32(0)})),
                                          Chunk(0x12, Str("Cam01.MAX", 12)), Chunk(0x13, Cat({key1, key2}))}));
    ASSERT_EQ(Load(camera), 1);
    // The lookup hashes the cleaned name, so "Cam01.MAX" is found as "cam01": lower case, with the
    // extension cut off.
    CameraAnimation* c = Group()->FindCamera(static_cast<int>(bStringHash("cam01")));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numKeys, 2);
    EXPECT_EQ(c->ticksPerFrame, 1.5f);
    EXPECT_STREQ(c->name, "cam01");
    EXPECT_EQ(c->cameraKeys[1].position[0], 1.0f);
    EXPECT_EQ(c->cameraKeys[1].orientation[3], 0.5f);
    EXPECT_EQ(c->cameraKeys[1].fovy, 1600.0f);
    EXPECT_EQ(c->cameraKeys[0].targetDistance, 12000.0f);
    EXPECT_EQ(Group()->FindCamera(12345), nullptr);
}

TEST_F(InventoryTest, DamagedCamerasAreRefused)
{
    // This record promises 3 keys, 120 bytes, while the first case supplies 80, enough for only 2.
    Bytes record = Cat({U32(3), F32(1), Zeros(12)});
    Bytes negative = Cat({U32(0xFFFFFFFF), F32(1), Zeros(12)});
    // The last case is 19 bytes long, one less than the record needs. The negative count comes
    // with an empty key chunk, so it has to be refused for its sign.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"keys short", Chunk(0x80020700, Cat({Chunk(1, record), Chunk(2, Str("c", 4)), Chunk(3, Zeros(80))}))},
        {"negative count", Chunk(0x80020700, Cat({Chunk(1, negative), Chunk(2, Str("c", 4)), Chunk(3, {})}))},
        {"no keys chunk", Chunk(0x80020700, Cat({Chunk(1, record), Chunk(2, Str("c", 4))}))},
        {"no name", Chunk(0x80020700, Chunk(1, record))},
        {"record short", Chunk(0x80020700, Chunk(1, Zeros(19)))},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find("damaged file"), std::string::npos) << c.what;
        // A camera is kept whole or not at all: one whose record was good but whose name or keys
        // failed must not stay in the list.
        EXPECT_TRUE(Group()->cameras.IsEmpty()) << c.what;
    }
}

TEST_F(InventoryTest, CrowdSeatBlock)
{
    // Header: 2 people at 28 (8 + 20), 1 path at 76 (28 + 48), counted from the header.
    Bytes header = Cat({U32(2), U32(0), U32(1), U32(28), U32(76)});
    // A person is 24 bytes: four floats, the seat mask at 16 and the path index at 20. The first
    // one's 0xFFFFFFFF reads back as path index -1.
    Bytes people = Cat({Floats({1000, 2000, 500, 90}), U32(1), U32(0xFFFFFFFF), Floats({-1000, 2500, 3500, 270}),
                        U32(2), U32(0)});
    Bytes path = Cat({U32(2), F32(0)});
    ASSERT_EQ(Load(Chunk(0x26100, Cat({header, people, path}))), 1);
    std::vector<tCrowdSeatBlock*> blocks = Objects<tCrowdSeatBlock>(Group()->crowd);
    ASSERT_EQ(blocks.size(), 1u);
    tCrowdSeatBlock* b = blocks[0];
    EXPECT_EQ(b->numPeople, 2u);
    EXPECT_EQ(b->numPaths, 1u);
    EXPECT_EQ(b->firstPerson[1].y, 2500.0f);
    EXPECT_EQ(b->firstPerson[0].pathIndex, -1);
    EXPECT_EQ(b->firstPerson[1].seatMask, 2);
    EXPECT_EQ(b->pathBytes, 8u);
    // File offsets count from the chunk header, so the 8 header bytes come off to reach the
    // payload: 76 - 8 = 68.
    EXPECT_EQ(b->firstPath, b->payload + 68);
    // 20 bytes of header fields, 48 of people and 8 of path make 76. The path bytes are what
    // remains after offset 68.
    EXPECT_EQ(b->payloadSize, 76u);
}

TEST_F(InventoryTest, DamagedCrowdBlocksAreRefused)
{
    Bytes people = Zeros(48);
    // With 48 bytes of people the chunk ends at 76, counted from its header. Three people would
    // end at 28 + 72 = 100. One person at 30 would fit, so only the alignment is wrong there. A
    // path offset of 76 is the end itself and passes in the other cases; 77 does not. The huge
    // count is an overflow trap: 28 + 0xFFFFFFFF * 24 wraps in 32 bits to 4.
    struct Case {
        const char* what;
        Bytes header;
    } cases[] = {
        {"people before the payload", Cat({U32(2), U32(0), U32(0), U32(4), U32(76)})},
        {"people past the chunk", Cat({U32(3), U32(0), U32(0), U32(28), U32(76)})},
        {"people off a word boundary", Cat({U32(1), U32(0), U32(0), U32(30), U32(76)})},
        {"path past the chunk", Cat({U32(2), U32(0), U32(0), U32(28), U32(77)})},
        {"huge count", Cat({U32(0xFFFFFFFF), U32(0), U32(0), U32(28), U32(76)})},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(Chunk(0x26100, Cat({c.header, people})));
        EXPECT_NE(text.find("crowd"), std::string::npos) << c.what << ": " << text;
        EXPECT_TRUE(Group()->crowd.IsEmpty()) << c.what;
    }
}

TEST_F(InventoryTest, MorphTargetCopiesItsVertices)
{
    // The count is followed by one 16-bit index per vertex and then three floats per vertex.
    // Indexes are signed, so 0xFFFF reads back as -1.
    Bytes file = Chunk(0x2060E, Cat({U32(2), U16(5), U16(0xFFFF), Floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})}));
    ASSERT_EQ(Load(file), 1);
    std::vector<DadiPSX2BaseGeo*> geos = Elements(Group()->baseGeometries);
    ASSERT_EQ(geos.size(), 1u);
    ASSERT_EQ(geos[0]->GetType(), PSX2_MorphTarget);
    DadiXBoxMorphTarget* target = static_cast<DadiXBoxMorphTarget*>(geos[0]);
    EXPECT_EQ(target->NumVerts, 2);
    EXPECT_EQ(target->pIndex[0], 5);
    EXPECT_EQ(target->pIndex[1], -1);
    EXPECT_EQ(target->pVert[5], 0.6f);
    EXPECT_EQ(target->bStatic, 0);
    // Copies: not inside the image.
    uint8_t* image = static_cast<uint8_t*>(Group()->invmemory.GetHead()->memory);
    uint8_t* index = reinterpret_cast<uint8_t*>(target->pIndex);
    // The kept image has 32 bytes in front of the file's own bytes, so the range to stay clear of
    // is 32 + file.size() long.
    EXPECT_TRUE(index < image || index >= image + 32 + file.size());

    // Three vertices need at least 6 bytes of indexes and 36 of floats, 42 in all, and only 41 are
    // there. A second group is used because the first still holds the good target.
    std::string text = LoadDamaged(Chunk(0x2060E, Cat({U32(3), Zeros(41)})), "other");
    EXPECT_NE(text.find("morph target"), std::string::npos) << text;
    EXPECT_TRUE(Group("other")->baseGeometries.IsEmpty());
}

namespace {

// A skinned mesh with one material, one joint and one packet of three
// vertices and one cluster. The geometry block (292 bytes): name at 0,
// material at 64, joint record at 128, joint index at 256, packet at 260,
// cluster at 276, index buffer at 284.
Bytes SkinnedMesh(uint16_t lastIndex = 2, int8_t matIndex = 0, uint32_t indexAt = 284, int32_t packets = 1,
                  size_t vertexBytes = 108)
{
    // The default arguments give a valid mesh, and each parameter spoils one thing. The packet and
    // the cluster hold offsets from the start of the block, so a change to any size before them
    // means changing 276 and 284 as well.
    Bytes block = Cat({
        Str("Mesh", 64),
        Cat({U32(9), U32(2), U32(0xDEAD), Str("Skin", 52)}),
        Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 1.0f, 1}), Zeros(64),
        U32(5),
        Cat({U16(3), Bytes{1, 1}, U32(276), U32(0), U32(0)}),
        Cat({U16(3), Bytes{static_cast<uint8_t>(matIndex), 0}, U32(indexAt)}),
        Cat({U16(0), U16(1), U16(lastIndex), U16(0)}),
    });
    Bytes vertices;
    // A vertex is 36 bytes: position, four bytes, the first weight at 16, filler and the uv pair
    // at 28. Three of them make the default of 108.
    for (int v = 0; v < 3; ++v)
        vertices = Cat({vertices, Floats({static_cast<float>(v), 0, 0}), Bytes{0, 0, 0, 0}, U16(32767), Zeros(6),
                        U32(0), Floats({0.5f, 0.25f})});
    // A smaller vertexBytes cuts the last vertex short; the default leaves the data as it is.
    vertices.resize(vertexBytes, 0);
    return Chunk(0x5850736B, Cat({U32(1), U32(1), U32(static_cast<uint32_t>(packets)), U32(292), block, vertices}));
}

} // namespace

TEST_F(InventoryTest, SkinnedMeshIsReadIntoItsOwnCopies)
{
    ASSERT_EQ(Load(SkinnedMesh()), 1);
    std::vector<DadiPSX2BaseGeo*> geos = Elements(Group()->baseGeometries);
    ASSERT_EQ(geos.size(), 1u);
    ASSERT_EQ(geos[0]->GetType(), PSX2_PolySkel);
    PolySkel* mesh = static_cast<PolySkel*>(geos[0]);
    EXPECT_EQ(pPolySkel, mesh);
    EXPECT_STREQ(mesh->name, "Mesh");
    EXPECT_EQ(mesh->ID, bStringHash("Mesh"));
    ASSERT_EQ(mesh->NumMaterials, 1);
    EXPECT_STREQ(mesh->pMatTable[0].szMatName, "Skin");
    EXPECT_EQ(mesh->pMatTable[0].Flags, 2);
    // The material record holds 0xDEAD right after its flags, yet the pointer must be null: no
    // value from the file may end up as an address.
    EXPECT_EQ(mesh->pMatTable[0].pTexture, nullptr);
    ASSERT_EQ(mesh->NumJoints, 1);
    // m42 is the second element of the fourth row, float 13 of the joint record.
    EXPECT_EQ(mesh->pJoint[0].m42, 0.25f);
    EXPECT_EQ(mesh->pJointIndex[0], 5);
    ASSERT_EQ(mesh->NumPackets, 1);
    PolySkelPacket& packet = mesh->pPacket[0];
    EXPECT_EQ(packet.NumVerts, 3);
    ASSERT_EQ(packet.NumClusters, 1);
    EXPECT_EQ(packet.pCluster[0].NumIndices, 3);
    // pIB comes from the cluster's offset 284, and the value 2 is the last vertex the packet has.
    EXPECT_EQ(packet.pCluster[0].pIB[2], 2);
    EXPECT_EQ(packet.pVertList[2].Vert[0], 2.0f);
    EXPECT_EQ(packet.pVertList[1].Weight[0], 32767);
    EXPECT_EQ(packet.pVertList[1].uv[1], 0.25f);

    // A second mesh takes its place in pPolySkel; both stay in the group.
    ASSERT_EQ(Load(SkinnedMesh()), 1);
    EXPECT_EQ(Group()->baseGeometries.CountElements(), 2);
    // The first mesh is still alive in the group, so the second must have a different address.
    EXPECT_NE(pPolySkel, mesh);
    inventory->FlushInventory("test");
    // The global points at a mesh the group owns, so a flush that destroys the mesh has to clear
    // it too.
    EXPECT_EQ(pPolySkel, nullptr);
}

TEST_F(InventoryTest, DamagedSkinnedMeshesAreRefused)
{
    // Vertex index 3 is one past the last of three. An index buffer at 285 would end at 291,
    // inside the 292-byte block, so only its odd offset is wrong; at 288 it would end at 294.
    // Vertex data of 100 bytes falls short of 108, and a table count of 100 cannot fit a 64-byte
    // block.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"index past the packet's vertices", SkinnedMesh(3)},
        {"material past the table", SkinnedMesh(2, 1)},
        {"negative material", SkinnedMesh(2, -1)},
        {"index buffer off a 16-bit boundary", SkinnedMesh(2, 0, 285)},
        {"index buffer past the block", SkinnedMesh(2, 0, 288)},
        {"no packets", SkinnedMesh(2, 0, 284, 0)},
        {"four packets", SkinnedMesh(2, 0, 284, 4)},
        {"vertices short", SkinnedMesh(2, 0, 284, 1, 100)},
        {"header only", Chunk(0x5850736B, Cat({U32(1), U32(1), U32(1), U32(1000)}))},
        {"block too small for its tables", Chunk(0x5850736B, Cat({U32(100), U32(0), U32(1), U32(64), Zeros(64)}))},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find("skinned mesh"), std::string::npos) << c.what << ": " << text;
        EXPECT_TRUE(Group()->baseGeometries.IsEmpty()) << c.what;
        // The global must not be set before the mesh has passed its checks, or a refused mesh
        // would stay reachable through it.
        EXPECT_EQ(pPolySkel, nullptr) << c.what;
    }
}
