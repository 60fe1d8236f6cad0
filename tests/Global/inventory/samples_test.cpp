// The test disc's sample chunk files: what the loaders build from them, read
// through the disc's archive or its folder, with either policy; and damaged
// copies of them, which must be refused without a read out of bounds.
#include "InventoryTestSupport.h"

#include <cmath>
#include <filesystem>

#include "psx2/dadi/inc/DadiXBoxMorphTarget.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "tools/mkdisc/ChunkSamples.h"

using namespace invtest;

namespace {

std::string DiscName(const std::string& path)
{
    // The loaders are asked for backslash names, while the groups keep the slash spelling:
    // "samples/crowd.bin" is loaded as "samples\crowd.bin" but looked up with
    // Group("samples/crowd.bin").
    std::string name = path;
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

// Holds the loads and the checks apart, so that the archive test and the folder test compare
// against the same Sample...() descriptions. The checks only look at groups already loaded, so a
// load of all the samples has to come first. An ASSERT that fails in a helper ends that helper
// alone: the test is marked failed, but its caller goes on.
class ChunkSamplesTest : public InventoryTest {
protected:
    // Loads every sample into a group named after its file.
    void LoadAll(unsigned flags)
    {
        // The group name is the unconverted path, which the checks use to find the group. The
        // first file that fails to load ends the loop, and the checks then report the missing
        // groups through their ASSERT_NE on Group().
        for (const ChunkSampleFile& file : ChunkSampleFiles())
            ASSERT_EQ(inventory->LoadFile(DiscName(file.path).c_str(), file.path.c_str(), flags), 1) << file.path;
    }

    void CheckMaterials()
    {
        Inventory* g = Group("samples/materials.bin");
        ASSERT_NE(g, nullptr);
        std::vector<SampleTexture> textures = SampleTextures();
        std::vector<DadiTexture*> loaded = Elements(g->textures);
        ASSERT_EQ(loaded.size(), textures.size());
        for (size_t i = 0; i < textures.size(); ++i) {
            char name[64];
            // The expected name is made in a scratch buffer because LowerCaseNoExtension edits in
            // place; a sample name must fit in 64 bytes with its terminator. The ID is the hash of
            // this shortened, lower-case name, so the hash is taken after the edit.
            std::strcpy(name, textures[i].name.c_str());
            LowerCaseNoExtension(name);
            EXPECT_STREQ(loaded[i]->name, name);
            EXPECT_EQ(loaded[i]->ID, bStringHash(name));
            EXPECT_EQ(std::memcmp(&loaded[i]->data, &textures[i].header, 16), 0);
            EXPECT_EQ(std::memcmp(loaded[i]->pTexels, textures[i].pixels.data(), textures[i].pixels.size()), 0);
        }
        std::vector<MaterialDesc> materials = SampleMaterials();
        std::vector<HockeyMat*> mats = Elements(g->materials);
        // Materials are compared by position, so the group must keep them in file order. The count
        // is asserted first because the loop indexes both lists with m.
        ASSERT_EQ(mats.size(), materials.size());
        for (size_t m = 0; m < materials.size(); ++m) {
            EXPECT_EQ(mats[m]->materialID, materials[m].id);
            // A material without a name must have a null pointer, not an empty string, and
            // EXPECT_STREQ treats those two as different.
            if (materials[m].name.empty())
                EXPECT_EQ(mats[m]->materialName, nullptr);
            else
                EXPECT_STREQ(mats[m]->materialName, materials[m].name.c_str());
            std::vector<HockeyTexture*> maps = Elements(mats[m]->textureList);
            ASSERT_EQ(maps.size(), materials[m].maps.size());
            for (size_t k = 0; k < maps.size(); ++k) {
                const TextureMapDesc& d = materials[m].maps[k];
                EXPECT_EQ(maps[k]->type, d.type);
                EXPECT_EQ(maps[k]->amount, d.amount);
                EXPECT_EQ(maps[k]->value, d.value);
                EXPECT_EQ(maps[k]->colour, d.colour);
                // Every map of the samples names a texture of the file,
                // by name or by id.
                ASSERT_NE(maps[k]->pTexture, nullptr);
                // This holds for maps that refer by name too: textID must end up as the ID of the
                // texture that was found.
                EXPECT_EQ(maps[k]->pTexture->ID, maps[k]->textID);
            }
        }
    }

    void CheckGeometry()
    {
        Inventory* g = Group("samples/geometry.bin");
        ASSERT_NE(g, nullptr);
        GeometryDesc d = SampleGeometry();
        DadiGeometry* geo = g->LastGeometry();
        ASSERT_NE(geo, nullptr);
        EXPECT_EQ(geo->ID, d.id);
        EXPECT_STREQ(geo->name, d.name.c_str());
        ASSERT_EQ(geo->numVerts, static_cast<int>(d.vertices.size()));
        for (size_t i = 0; i < d.vertices.size(); ++i) {
            // Exact float comparison is right here, since the values are copied through the file
            // as bits and never computed.
            EXPECT_EQ(geo->vertList[i].x, d.vertices[i][0]);
            EXPECT_EQ(geo->vertList[i].z, d.vertices[i][2]);
        }
        ASSERT_EQ(geo->numBlendVertices, static_cast<int>(d.blend.size()));
        EXPECT_EQ(geo->blendList[2].vertexIndex, d.blend[2].vertexIndex);
        EXPECT_EQ(geo->boundingSphere->radius, d.radius);
        EXPECT_EQ(geo->boundingBox->pmax.z, d.boxMax[2]);
        ASSERT_EQ(geo->NumStrips, d.strips.size());
        EXPECT_EQ(geo->pStripFrst[1].ulTextureID, d.strips[1].ulTextureID);
        ASSERT_EQ(geo->numFixupVerts, static_cast<int>(d.fixups.size()));
        // A fix-up's address holds the strip data's byte at its offset.
        const size_t stripBytes = 4 + 20 * d.strips.size();
        EXPECT_EQ(*geo->GetFixupAddress(1), d.stripData[d.fixups[1].offset - stripBytes]);

        std::vector<NamedGeoPos> named = SampleNamedPositions();
        // Named positions and sector data are read from the main inventory, not from the file's
        // group g; the camera flashes below are in the group.
        ASSERT_EQ(inventory->numNamedGeos, static_cast<int64_t>(named.size()));
        EXPECT_EQ(inventory->namedGeoPos[1].hashName, named[1].hashName);
        EXPECT_EQ(inventory->namedGeoPos[1].position[1], named[1].position[1]);
        ASSERT_EQ(inventory->numSectorVerts, static_cast<int64_t>(SampleSectorVertices().size()));
        ASSERT_EQ(inventory->numSectorFaces, static_cast<int64_t>(SampleSectorFaces().size()));
        EXPECT_EQ(inventory->sectorVerticies[2].vertex[0], 2.0f);
        EXPECT_EQ(inventory->sectorFaces[1].visable, 6);
        Bytes flashes = SampleCameraFlashes();
        // dataSize counts 16-byte records, not bytes, so the byte length is divided here but used
        // whole in the memcmp.
        ASSERT_EQ(g->dataSize, flashes.size() / 16);
        EXPECT_EQ(std::memcmp(g->data, flashes.data(), flashes.size()), 0);
    }

    void CheckMeshes()
    {
        Inventory* g = Group("samples/meshes.bin");
        ASSERT_NE(g, nullptr);
        std::vector<DadiPSX2BaseGeo*> geos = Elements(g->baseGeometries);
        ASSERT_EQ(geos.size(), 2u);
        // The type is asserted before the cast because static_cast checks nothing: a wrong type
        // would make every read below meaningless. The skinned mesh comes first in the file's
        // group and the morph target second.
        ASSERT_EQ(geos[0]->GetType(), PSX2_PolySkel);
        PolySkel* mesh = static_cast<PolySkel*>(geos[0]);
        PolySkelDesc d = SamplePolySkel();
        EXPECT_STREQ(mesh->name, d.name.c_str());
        ASSERT_EQ(mesh->NumMaterials, 2);
        EXPECT_STREQ(mesh->pMatTable[1].szMatName, "Jersey");
        ASSERT_EQ(mesh->NumJoints, 3);
        EXPECT_EQ(mesh->pJoint[2].m42, 0.5f);
        EXPECT_EQ(mesh->pJointIndex[2], 7);
        // The expected numbers from here on are written out by hand to match SamplePolySkel();
        // changing that sample means changing them too. Counts are asserted before the last
        // element is read, so a short table stops the check instead of being overrun.
        ASSERT_EQ(mesh->NumPackets, 2);
        EXPECT_EQ(mesh->pPacket[1].BoneCount, 2);
        ASSERT_EQ(mesh->pPacket[1].NumClusters, 2);
        EXPECT_EQ(mesh->pPacket[1].pCluster[1].MatIndex, 1);
        EXPECT_EQ(mesh->pPacket[1].pCluster[1].NumIndices, 3);
        EXPECT_EQ(mesh->pPacket[1].pCluster[1].pIB[0], 3);
        EXPECT_EQ(mesh->pPacket[1].pVertList[3].Vert[2], 1.0f);

        ASSERT_EQ(geos[1]->GetType(), PSX2_MorphTarget);
        DadiXBoxMorphTarget* morph = static_cast<DadiXBoxMorphTarget*>(geos[1]);
        ASSERT_EQ(morph->NumVerts, 3);
        EXPECT_EQ(morph->pIndex[2], 17);
        EXPECT_EQ(morph->pVert[4], -0.02f);
    }

    void CheckAnimations()
    {
        Inventory* g = Group("samples/anim.bin");
        ASSERT_NE(g, nullptr);
        TreeDesc t = SampleTree();
        DadiTreeES* tree = g->FindTree("skater");
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->NumNodes, t.nodes.size());
        EXPECT_EQ(tree->pNodeList[0].TRANS.z, 1.0f);
        // -0.02 has no exact binary form, so it is compared within a few units in the last place;
        // 1.0, 0.625 and 0.5 are exact and can use EXPECT_EQ.
        EXPECT_FLOAT_EQ(tree->pNodeList[2].TRANS.y, -0.02f);
        EXPECT_EQ(tree->pNodeList[1].ROTQ.r, 0.625f);
        EXPECT_EQ(tree->pNodeList[1].ROTQ.i, 0.5f);
        ASSERT_EQ(tree->pNodeList[2].NumVertIndexList, 3u);
        EXPECT_EQ(tree->pNodeList[2].pVertIndexList[2], 4u);
        // A node without vertex indices has a null list, unlike node 2 with its three.
        EXPECT_EQ(tree->pNodeList[1].pVertIndexList, nullptr);

        AnimationDesc a = SampleAnimation();
        DadiAnimSkeletonQ* anim = g->FindAnimation("skate_forward");
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->ID, a.record.ID);
        EXPECT_EQ(anim->Interval.end, 3.0f);
        ASSERT_EQ(anim->NumJoints, a.rotationKeys.size());
        for (size_t j = 0; j < a.rotationKeys.size(); ++j) {
            // Key counts may differ from joint to joint, so both the rotation and the translation
            // count are asserted per joint before their keys are indexed. The sample must describe
            // translation keys for as many joints as rotation keys, since j runs over the latter.
            ASSERT_EQ(anim->NumRotKeys[j], a.rotationKeys[j].size());
            for (size_t k = 0; k < a.rotationKeys[j].size(); ++k) {
                EXPECT_EQ(anim->pSkeletonJointDataCQ[j][k].ri, a.rotationKeys[j][k].ri);
                EXPECT_EQ(anim->pSkeletonJointDataCQ[j][k].rk, a.rotationKeys[j][k].rk);
            }
            ASSERT_EQ(anim->NumTransKeys[j], a.translationKeys[j].size());
            for (size_t k = 0; k < a.translationKeys[j].size(); ++k)
                EXPECT_EQ(anim->pSkeletonJointDataT[j][k].t.x, a.translationKeys[j][k][0]);
        }
        ASSERT_EQ(anim->NumChannels, 2u);
        EXPECT_EQ(anim->pChannel[1]->id, 9u);
        EXPECT_EQ(anim->pChannel[0]->pChannelData[1].value, 4);
        ASSERT_EQ(anim->NumHandyLeft, 2u);
        EXPECT_EQ(anim->pHandyLeft[1].frame, 2.0f);
        ASSERT_EQ(anim->NumRootRotationKeys, 3u);
        // 65000 lies above 32767, so a signed 16-bit reading would give -536 and fail.
        EXPECT_EQ(anim->pRootRotation[0], 65000);
        ASSERT_EQ(anim->NumRootTranslationKeys, 4u);
        EXPECT_EQ(anim->pRootTranslation[3].y, 0.5f);

        DadiAnimSkeletonQ* nis = g->FindAnimation("nisplayer01");
        ASSERT_NE(nis, nullptr);
        EXPECT_EQ(nis->Locked, 0);
        std::vector<std::vector<cSkeletonJointListCQ>> next = SampleNextRotationKeys();
        for (size_t j = 0; j < next.size(); ++j)
            for (size_t k = 0; k < next[j].size(); ++k)
                EXPECT_EQ(nis->pNextSkeletonJointDataCQ[j][k].rj, next[j][k].rj);
        // The same joint and key holds 5.0 in the next set and 2.0 in the current one, so swapping
        // the two sets, or pointing both at one buffer, would show.
        EXPECT_EQ(nis->pNextSkeletonJointDataT[1][2].t.y, 5.0f);
        EXPECT_EQ(nis->pSkeletonJointDataT[1][2].t.y, 2.0f);
    }

    void CheckCamerasCrowdAndResources()
    {
        Inventory* cams = Group("samples/camera.bin");
        ASSERT_NE(cams, nullptr);
        // Cameras are found by the hash of their name, passed as an int; the cast keeps the hash's
        // 32 bits.
        CameraAnimation* c = cams->FindCamera(static_cast<int>(bStringHash("camera01")));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->numKeys, 3);
        EXPECT_EQ(c->cameraKeys[1].fovx, 2100.0f);
        CameraAnimation* fight = cams->FindCamera(static_cast<int>(bStringHash("fightcam")));
        ASSERT_NE(fight, nullptr);
        EXPECT_EQ(fight->ticksPerFrame, 2.0f);

        Inventory* crowd = Group("samples/crowd.bin");
        ASSERT_NE(crowd, nullptr);
        std::vector<tCrowdSeatBlock*> blocks = Objects<tCrowdSeatBlock>(crowd->crowd);
        ASSERT_EQ(blocks.size(), 1u);
        CrowdDesc d = SampleCrowd();
        ASSERT_EQ(blocks[0]->numPeople, d.people.size());
        EXPECT_EQ(blocks[0]->firstPerson[2].y, -30000.0f);
        EXPECT_EQ(blocks[0]->pathBytes, d.paths.size());

        Inventory* res = Group("samples/restable.bin");
        ASSERT_NE(res, nullptr);
        std::vector<ResourceDesc> resources = SampleResources();
        std::vector<tResItem*> items = Objects<tResItem>(res->feResTable);
        ASSERT_EQ(items.size(), resources.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->hash, resources[i].hash);
            EXPECT_EQ(items[i]->type, resources[i].type);
            ASSERT_EQ(items[i]->size, static_cast<int>(resources[i].data.size()));
            // An empty resource has nothing to compare, and its vector's data() may be null, which
            // memcmp must not be given even for zero bytes.
            if (items[i]->size) {
                EXPECT_EQ(std::memcmp(items[i]->data, resources[i].data.data(), items[i]->size), 0);
            }
        }
        // Only the material before the table was reached.
        std::vector<HockeyMat*> mats = Elements(res->materials);
        ASSERT_EQ(mats.size(), 1u);
        EXPECT_EQ(mats[0]->materialID, 1u);
    }

    void CheckAll()
    {
        // Each check runs even if an earlier one gave up, so one run shows the failures of all the
        // sample kinds.
        CheckMaterials();
        CheckGeometry();
        CheckMeshes();
        CheckAnimations();
        CheckCamerasCrowdAndResources();
    }
};

} // namespace

TEST_F(ChunkSamplesTest, ThroughTheDiscArchiveWithEitherPolicy)
{
    DiscBuilder disc;
    AddChunkSamples(disc);
    Bytes image;
    std::string error;
    ASSERT_TRUE(disc.BuildImage(&image, &error)) << error;
    char message[200];
    ASSERT_TRUE(cdvdInsertImageMemory(image.data(), static_cast<long>(image.size()), message, sizeof message));
    // Order matters: the image is inserted and the file layer started before the archive's
    // directory is read from it, and the directory is there before LoadAll asks for the first
    // file.
    bFileInit();
    bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    for (unsigned flags : {0x10u, 0x40u, 0xFFFFFFFFu}) {
        // A failure names its round by the flag in decimal: 16, 64 or 4294967295.
        SCOPED_TRACE(flags);
        LoadAll(flags);
        CheckAll();
        // Emptying the inventory between rounds makes the next CheckAll see objects loaded with
        // its own flags, not leftovers of the round before.
        inventory->FlushAllInventories();
    }
}

TEST_F(ChunkSamplesTest, FromTheTestDiscFolderInTheBackground)
{
    const std::filesystem::path root = KREXPRO_TEST_DISC_DIR;
    ASSERT_TRUE(std::filesystem::exists(root / "KREXPRO" / "SAMPLES")) << root;
    // The host folder stands in for the disc here, and no archive directory is loaded, so the
    // samples are read as separate files.
    iopSetHostDirectory(root.c_str());
    bFileInit();
    gAsyncLoads = 1;
    // Static, so that the callback can count without capturing anything. A static keeps its value
    // when the test is repeated in one process, hence the reset on its own line.
    static int loaded;
    loaded = 0;
    for (const ChunkSampleFile& file : ChunkSampleFiles())
        inventory->LoadFileAsync(DiscName(file.path).c_str(), file.path.c_str(), [](unsigned) { ++loaded; }, nullptr,
                                 0, 0x10);
    // The loads are only queued until now; the count and the groups mean nothing before Drain has
    // finished them.
    Drain();
    EXPECT_EQ(loaded, static_cast<int>(ChunkSampleFiles().size()));
    CheckAll();
}

TEST_F(ChunkSamplesTest, DamagedCopiesAreRefusedWithoutReadingOutOfBounds)
{
    // Every sample cut short at many lengths, and with single bytes changed
    // at every position (sizes, counts and offsets among them), parsed from
    // memory the sanitiser watches, with either policy. The sanitiser build
    // is the real assertion: no read past the file, none of a freed image.
    eeSetWarningsQuiet(true);
    for (const ChunkSampleFile& file : ChunkSampleFiles()) {
        SCOPED_TRACE(file.path);
        // Whole, the file gives the same objects with either policy.
        EXPECT_EQ(ParseOnHeap(file.data, false), ParseOnHeap(file.data, true));
        // The step grows with the length: cuts 0 to 16 are all tried, then 18, 20 and so on, and
        // at 160 the step is 11. Early headers are covered densely while a large file still takes
        // few runs.
        for (size_t cut = 0; cut < file.data.size(); cut += 1 + cut / 16) {
            // A copy of exactly cut bytes, so that a read past the cut also leaves the buffer.
            // Parity then picks one policy per cut.
            Bytes damaged(file.data.begin(), file.data.begin() + cut);
            ParseOnHeap(damaged, cut % 2 == 0);
        }
        for (size_t at = 0; at < file.data.size(); ++at) {
            // 0xFF and 0x80 in the top byte of a little-endian size make it huge, or negative if
            // signed; adding one gives a near miss, such as 12 becoming 13. The cast wraps 0xFF to
            // 0.
            for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80), uint8_t(file.data[at] + 1)}) {
                Bytes damaged = file.data;
                damaged[at] = value;
                // The result is not compared, because some changes, such as one in a pixel, leave
                // a file that still parses.
                ParseOnHeap(damaged, at % 2 == 0);
            }
        }
    }
    // After all those parses, no group may be left behind.
    EXPECT_TRUE(inventory->inventories.IsEmpty());
}
