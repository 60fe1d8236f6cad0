// Rigid models drawn through the display lists: the packets (chunking,
// texture words, matrix uploads, culling) and the pictures the lit, ambient
// and environment-mapped programs produce from the test disc's models.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/cdvd/cdvd.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/iop/iop.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/ModelFiles.h"

namespace {

// StripModel adds the cluster number to this, giving distinct nonzero words, so a packet's TEX0
// tells which cluster it came from and the clusters are not skipped for lack of a texture.
constexpr uint64_t kFakeTex0 = 0x123456789ull;
// The models are in metres, the props a few centimetres to a metre in
// size: these pictures blow them up by the inches in a metre.
constexpr float kInch = 0.0254f;

// The translation sits in the fourth row, as for row vectors multiplied from the left, and the one
// scale applies to all three axes.
bMatrix4x4 Placement(float x, float y, float z, float scale = 1.0f)
{
    return bMatrix4x4{scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, y, z, 1};
}

// The result points into the caller's matrix and makes no copy, so it is valid only as long as
// that matrix is. The reference is non-const, so a temporary cannot be passed.
float (*Rows(bMatrix4x4& m))[4] { return reinterpret_cast<float (*)[4]>(&m); }

// A one-object model whose clusters have the given vertex counts, each
// with its own TEX0 word (video-memory-only textures need no manager).
geomSOLID* StripModel(const std::vector<int>& counts)
{
    SLDBlockDesc block;
    SLDObjectDesc object{"strips", {}};
    for (size_t c = 0; c < counts.size(); ++c) {
        SLDClusterDesc cluster;
        // The material number indexes the block's texture list, so one texture name is pushed for
        // each cluster in step with it.
        cluster.material = static_cast<int>(c);
        // The vertices zigzag along x: v = 0, 1, 2, 3 gives (0,0), (0,1), (1,0), (1,1). The first
        // two cannot complete a triangle and carry the no-draw mark, so a strip of 5 vertices
        // draws 3 triangles.
        for (int v = 0; v < counts[c]; ++v) {
            const float x = static_cast<float>(v / 2), y = static_cast<float>(v % 2);
            cluster.positions.push_back({x, y, 0.0f, v < 2 ? SLD_NO_DRAW : 0u});
            cluster.stq.push_back({x / 64.0f, y, 1.0f, 0x80});
            cluster.normals.push_back({0.0f, 0.0f, 1.0f, 0});
        }
        object.clusters.push_back(cluster);
        block.textures.push_back("t");
    }
    block.objects.push_back(object);
    Bytes file = WriteSLDBlock(block);
    geomSOLID* model = loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL);
    // A failed load skips the loop and returns null for the caller to assert on.
    for (size_t c = 0; model && c < counts.size(); ++c)
        model->psxTEX[c] = kFakeTex0 + c;
    return model;
}

// One model packet as read back from the list.
struct Packet {
    uint64_t tex0 = 0;          // 0 when the packet sets no texture
    // Set when the packet's inline data holds the 19-quadword upload to VU address 0.
    bool matrices = false;
    // Vertices in this chunk, counting the two it repeats from the chunk before it.
    int count = 0;
    uint32_t stq = 0, normals = 0, xyzw = 0;   // DMA addresses of the streams
};

// Walks the list from `from` to `to` and collects the model packets; false
// when a tag is not one a model packet holds.
bool ReadPackets(const uint64_t* from, const uint64_t* to, std::vector<Packet>* out)
{
    // The list is read as 64-bit words. A DMA tag is one quadword, so stepping over a tag alone is
    // p += 2. The low half of the tag holds the quadword count in bits 0-15, the id in bits 28-30
    // and an address in the upper 32 bits.
    const uint64_t* p = from;
    Packet current;
    int refs = 0;
    while (p < to) {
        const uint64_t tag = p[0];
        const uint32_t qwc = tag & 0xFFFF;
        const int id = static_cast<int>((tag >> 28) & 7);
        // The data of a REF tag lies at its address and not behind the tag, so only the tag itself
        // is stepped over.
        if (id == DMA_TAG_REF) {   // a program link
            p += 2;
            continue;
        }
        // A packet's three vertex streams are told apart only by their order: texture coordinates,
        // then normals, then positions. A fourth would overwrite the position address, but the
        // count check at the closing tag then rejects the packet.
        if (id == DMA_TAG_REFS) {
            const uint32_t address = static_cast<uint32_t>(tag >> 32);
            (refs == 0 ? current.stq : refs == 1 ? current.normals : current.xyzw) = address;
            ++refs;
            p += 2;
            continue;
        }
        // The called chain is not followed. With a count of zero, the transfer comes back to the
        // quadword right after this tag, which is where the walk goes on.
        if (id == DMA_TAG_CALL && qwc == 0) {   // a texture upload chain
            p += 2;
            continue;
        }
        if (id != DMA_TAG_CNT)
            return false;
        if (qwc == 0) {   // the closing MSCAL
            if (refs != 3)
                return false;
            // Resetting both the packet and the stream count here keeps a texture or matrix flag
            // from leaking into the next packet, which is what lets the tests check that later
            // chunks carry neither.
            out->push_back(current);
            current = Packet();
            refs = 0;
            p += 2;
            continue;
        }
        // The data of a CNT tag follows it in the list, two 64-bit words for each quadword
        // counted.
        const uint64_t* data = p + 2;
        const uint64_t* end = data + 2 * qwc;
        // The scan looks at each quadword in two ways: as a register write, with the register
        // number in the upper half and the value in the lower, and as one whose last 32-bit word
        // is a VIF code.
        for (const uint64_t* q = data; q + 1 < end; q += 2) {
            if (q[1] == 0x06)
                current.tex0 = q[0];
            // In a VIF code, command bits 0x60 mark an UNPACK, bits 16-23 give the number of
            // vectors and the low 10 bits the VU address.
            const uint32_t code = static_cast<uint32_t>(q[1] >> 32);
            if ((code >> 24 & 0x60) == 0x60 && (code & 0x3FF) == 0 && (code >> 16 & 0xFF) == 19)
                current.matrices = true;
            // The quadword after this UNPACK is a GIF tag, whose low 15 bits are the loop count.
            // Masking with 0x7FFF drops the end-of-packet bit above it.
            if ((code >> 24 & 0x60) == 0x60 && (code & 0x3FF) == 0x28)
                current.count = static_cast<int>(q[2] & 0x7FFF);
        }
        p = end;
    }
    // Streams still waiting for their closing tag mean that the range ended in the middle of a
    // packet.
    return refs == 0;
}

// Tests that read the list itself and compare no pictures. They take CURdbP before and after a
// draw, and the words in between are what that draw wrote.
class ModelPackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartBuildingDisplayLists();
        bMatrix4x4 identity = Placement(0, 0, 0);
        // The view transform is global state, so it is set here and does not depend on which test
        // ran before.
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
    }
    void TearDown() override
    {
        ParallelRenderOff();
        IAMPAL = 1;
    }
};

TEST_F(ModelPackets, ClustersAreSentInChunksOf62SharingTwoVertices)
{
    // A chunk holds at most 62 vertices and the next one starts 60 further on, repeating two so
    // that the strip continues unbroken. 122 vertices fit exactly in two chunks (60 + 62), while
    // 123 need a third that starts at 120 and holds the last 3.
    const struct {
        int verts;
        std::vector<int> counts;
        std::vector<int> starts;
    } cases[] = {
        {3, {3}, {0}},
        {62, {62}, {0}},
        {63, {62, 3}, {0, 60}},
        {122, {62, 62}, {0, 60}},
        {123, {62, 62, 3}, {0, 60, 120}},
    };
    for (const auto& c : cases) {
        // The second cluster of 5 vertices is there to show what carries over from one cluster to
        // the next: the packet index does, the texture does not.
        geomSOLID* model = StripModel({c.verts, 5});
        ASSERT_NE(model, nullptr);
        bMatrix4x4 m = Placement(0, 0, 0);
        uint64_t* start = CURdbP;
        ASSERT_EQ(RenderSOLIDScriptinplace(model, Rows(m), nullptr, LM_DIRECTIONAL, 0), 1);
        std::vector<Packet> packets;
        ASSERT_TRUE(ReadPackets(start, CURdbP, &packets)) << c.verts;
        ASSERT_EQ(packets.size(), c.counts.size() + 1) << c.verts;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(packets[i].count, c.counts[i]) << c.verts << " packet " << i;
            // The packets hold addresses into the model's own arrays, not copies of the vertices,
            // so the model has to outlive the sending of the list.
            EXPECT_EQ(packets[i].xyzw, dmaAddress(model->xyzwP[0] + c.starts[i])) << c.verts << " packet " << i;
            EXPECT_EQ(packets[i].stq, dmaAddress(model->stqrgbaP[0] + c.starts[i]));
            EXPECT_EQ(packets[i].normals, dmaAddress(model->normalP[0] + c.starts[i]));
            // Only a cluster's first packet carries its texture.
            EXPECT_EQ(packets[i].tex0, i == 0 ? kFakeTex0 : 0u);
        }
        // The packet index runs on across clusters: matrices go with the
        // first two packets of the draw only.
        for (size_t i = 0; i < packets.size(); ++i)
            EXPECT_EQ(packets[i].matrices, i < 2) << c.verts << " packet " << i;
        EXPECT_EQ(packets.back().tex0, kFakeTex0 + 1);
        EXPECT_EQ(packets.back().count, 5);
        removeSOLID(model);
    }
}

TEST_F(ModelPackets, ClustersWithoutTextureAreSkippedUnlessOverridden)
{
    geomSOLID* model = StripModel({4, 4, 4});
    ASSERT_NE(model, nullptr);
    // With neither a bound texture nor a TEX0 word, the middle cluster counts as untextured. The
    // words ending in +0 and +2 below show that it is the one left out.
    model->psxTEX[1] = 0;
    bMatrix4x4 m = Placement(0, 0, 0);
    uint64_t* start = CURdbP;
    RenderSOLIDScriptinplace(model, Rows(m), nullptr, LM_DIRECTIONAL, 0);
    std::vector<Packet> packets;
    ASSERT_TRUE(ReadPackets(start, CURdbP, &packets));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].tex0, kFakeTex0);
    EXPECT_EQ(packets[1].tex0, kFakeTex0 + 2);
    removeSOLID(model);
}

TEST_F(ModelPackets, SphereCullingSkipsObjectsOutOfViewButNotWideOnes)
{
    // The eye is at y = -100 looking along +y, so an object at y = -300 is 200 units behind it.
    // One at x = 5000 is 100 ahead but 5000 to the side, almost 89 degrees off the view axis.
    Dadi2PointCamera camera;
    bVector3 position(0.0f, -100.0f, 20.0f), target(0.0f, 0.0f, 20.0f);
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    camera.UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);

    geomSOLID* model = StripModel({10});
    ASSERT_NE(model, nullptr);
    const struct {
        float x, y;
        bool wide;
        int drawn;
    } cases[] = {
        {0.0f, 0.0f, false, 1},
        {0.0f, -300.0f, false, 0},   // behind the camera
        {5000.0f, 0.0f, false, 0},   // far to the side
        {5000.0f, 0.0f, true, 1},
        {0.0f, -300.0f, true, 1},
    };
    for (const auto& c : cases) {
        // The flags are assigned and not or-ed in, so the wide flag of one case does not stay on
        // for the next.
        model->uFlags = static_cast<uint8_t>(geomSOLID::LOADED | (c.wide ? geomSOLID::WIDE : 0));
        bMatrix4x4 m = Placement(c.x, c.y, 0.0f);
        uint64_t* start = CURdbP;
        EXPECT_EQ(RenderSOLIDinplace(model, Rows(m), nullptr, LM_DIRECTIONAL, 0), c.drawn) << c.x << " " << c.y;
        // A culled object must leave the list pointer where it was, not just return 0.
        EXPECT_EQ(CURdbP != start, c.drawn == 1) << c.x << " " << c.y;
        // The script path never culls.
        EXPECT_EQ(RenderSOLIDScriptinplace(model, Rows(m), nullptr, LM_DIRECTIONAL, 0), 1);
    }
    // A null model is accepted and counts as not drawn. The camera matrix only serves as a valid
    // argument.
    EXPECT_EQ(RenderSOLIDinplace(nullptr, Rows(camera.W2C), nullptr, LM_DIRECTIONAL, 0), 0);
    removeSOLID(model);
}

TEST(QuickDistance, MatchesTheWorkedCases)
{
    // The exact lengths are 13 and 5. These functions are approximations, and the expected values
    // pin down their result, 0.75 and 0.5 too long here, so an exact square root would fail the
    // test.
    EXPECT_FLOAT_EQ(qdist3d(0, 0, 0, 3, 4, 12), 13.75f);
    EXPECT_FLOAT_EQ(qdist(0, 0, 3, 4), 5.5f);
}

// ---- Pictures -------------------------------------------------------------

class ModelPictures : public ::testing::Test {
protected:
    // Created in SetUp and deleted in TearDown.
    tTextureManager* manager = nullptr;
    Dadi2PointCamera* camera = nullptr;
    DadiView* view = nullptr;

    // The order matters: the disc tree must be in place before the inventory is loaded from it,
    // and list building must be on before the first frame is built. The test body starts with a
    // fresh list already open.
    void SetUp() override
    {
        IAMPAL = 0;
        loadingBarON = 0;
        nFrameDelayCount = 0;
        DadiDevice::m_RefreshBuffer = 1;
        gsReset();
        // Started before the disc is there: no splash.
        _DADI_INIT init{};
        DadiDevice::argxInit(&init);
        StartOnTestDiscTree();
        manager = new tTextureManager;
        ParallelRenderOn();
        ResetVU1code();
        // The second argument is the name the tests later use to find this inventory and to bind
        // the models to it.
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);

        view = new DadiView;   // the default lights
        camera = new Dadi2PointCamera;
        // The eye is 110 units back and looks down by 33 over that distance, about 17 degrees,
        // which brings both rows of models into view.
        bVector3 position(0.0f, -110.0f, 45.0f), target(0.0f, 0.0f, 12.0f);
        camera->SetPosition(&position);
        camera->SetTarget(&target);
        camera->UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);
        // A first frame so that the next list starts with the screen clear.
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        CURdbP = BuildBothDmaMatrices(CURdbP);
        ASSERT_EQ(RenderVUdb(), 1);
        DadiDevice::argxEndFrame(0);
        DadiDevice::BeginFrame(0);
    }
    // Runs after tests that never loaded a prop and after tests that have already freed theirs, so
    // both destroy functions must cope with nothing being loaded. The inventories are flushed
    // while the texture manager still exists.
    void TearDown() override
    {
        PuckDestroy();
        BottleDestroy();
        ParallelRenderOff();
        delete camera;
        delete view;
        theInventory.FlushAllInventories();
        delete manager;
        // This global would otherwise go on pointing at the deleted manager.
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // Sends the list and reads back the buffer it drew into (its head
    // packet names the buffer and clears it).
    GoldenPicture Finish()
    {
        return FinishDisplayListPicture();
    }

    // Models stand in the plane y = 0, so only x and z are given. The scale includes the step from
    // metres to inches: 6 / kInch is about 236.
    struct Placed {
        const char* file;
        float x, z, scale;
    };
    // The six models in two rows of three.
    static constexpr Placed kModels[6] = {
        {"models\\puck2.SLD", -32.0f, 32.0f, 6.0f / kInch}, {"models\\hball.SLD", 0.0f, 32.0f, 6.0f / kInch},
        {"models\\arrow.SLD", 32.0f, 28.0f, 1.0f / kInch},  {"models\\dcup.SLD", -34.0f, -8.0f, 1.0f / kInch},
        {"models\\vcup.SLD", 0.0f, -8.0f, 0.8f / kInch},    {"models\\wbottle.SLD", 34.0f, -8.0f, 2.5f / kInch},
    };

    // Returns void and hands the count back through a pointer because ASSERT_NE can only be used
    // in a function returning void. A failed load ends only this function, and the caller then
    // notices the wrong count.
    void DrawAll(eSLD_LIGHT_MODE mode, int* clusters)
    {
        *clusters = 0;
        for (const Placed& p : kModels) {
            geomSOLID* model = loadSOLID(p.file, 0, mode);
            ASSERT_NE(model, nullptr) << p.file;
            // The inventory name has to be set before the textures are loaded, because that is
            // where they are looked up.
            setSOLIDinvNameall(model, "textures");
            LoadSOLIDTexturesall(model, 0);
            // A file can hold several objects chained through next, and their clusters are counted
            // together.
            for (geomSOLID* o = model; o; o = o->next)
                for (int c = 0; c < o->numClusters; ++c, ++*clusters)
                    EXPECT_NE(o->arTEX[c], nullptr) << p.file << " " << o->nameList[c];
            bMatrix4x4 m = Placement(p.x, 0.0f, p.z, p.scale);
            RenderSOLIDallinplace(model, Rows(m), nullptr, mode);
            models.push_back(model);
        }
    }
    // Models already in the list but not yet sent; they are freed only after Finish, since the
    // packets point into their vertex arrays.
    std::vector<geomSOLID*> models;
    void FreeModels()
    {
        for (geomSOLID* m : models)
            removeSOLID(m);
        // Emptied so that the next lighting mode does not free the same models a second time.
        models.clear();
    }
};

// Before C++17 a static constexpr member that is used by reference, as the range-for in DrawAll
// does, needs this definition outside the class.
constexpr ModelPictures::Placed ModelPictures::kModels[6];

// Counts pixels whose red, green or blue is not zero, ignoring alpha. The right and bottom limits
// are exclusive: for column 2, row 1 of the lit test the window is x 340 to 469 and y 230 to 399.
int CountLit(const GoldenPicture& p, int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            lit += (p.at(x, y) & 0xFFFFFF) != 0;
    return lit;
}

TEST_F(ModelPictures, EveryModelDrawnLitAndUnlit)
{
    const struct {
        eSLD_LIGHT_MODE mode;
        const char* golden;
    } cases[] = {{LM_DIRECTIONAL, "models_lit.png"}, {LM_AMBIENT, "models_ambient.png"}};
    std::vector<GoldenPicture> pictures;
    for (const auto& c : cases) {
        int clusters = 0;
        DrawAll(c.mode, &clusters);
        // The six models have nine clusters between them, whichever mode they are loaded in.
        EXPECT_EQ(clusters, 9);
        GoldenPicture p = Finish();
        // Each model lands in its own part of the screen.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 2; ++row)
                EXPECT_GT(CountLit(p, 40 + column * 150, 30 + row * 200, 170 + column * 150, 200 + row * 200), 300)
                    << c.golden << " column " << column << " row " << row;
        ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, c.golden);
        pictures.push_back(p);
        FreeModels();
    }
    // The lights change the picture.
    int differing = 0;
    for (size_t i = 0; i < pictures[0].rgba.size(); ++i)
        differing += pictures[0].rgba[i] != pictures[1].rgba[i];
    // Catches a lighting mode that is ignored, even if both golden pictures had been made that
    // way.
    EXPECT_GT(differing, 5000);
}

TEST_F(ModelPictures, EnvironmentPassOverTheTrophy)
{
    Inventory* textures = theInventory.FindInventory("textures");
    ASSERT_NE(textures, nullptr);
    // The environment texture is a global that the pass reads, so it must be set before the draw.
    SetEnvMap(textures->FindTexture("envmap"));
    ASSERT_NE(envmapTex, nullptr);
    geomSOLID* cup = loadSOLID("models\\vcup.SLD", 0, LM_DIRECTIONAL);
    ASSERT_NE(cup, nullptr);
    setSOLIDinvNameall(cup, "textures");
    LoadSOLIDTextures(cup, 0);
    bMatrix4x4 m = Placement(0.0f, 0.0f, -5.0f, 1.6f / kInch);
    // The environment pass must leave the global light matrix as it found it, or models drawn
    // later would be lit wrongly. The bytes are compared, so even a rounding difference fails.
    const bMatrix4x4 lightsBefore = normal_light;
    ASSERT_EQ(RenderSOLIDinplace(cup, Rows(m), nullptr, LM_DIRECTIONAL, 0), 1);
    RenderSOLIDenvinplace(cup, Rows(m), 20);
    EXPECT_EQ(std::memcmp(&lightsBefore, &normal_light, sizeof normal_light), 0);
    GoldenPicture p = Finish();
    EXPECT_GT(CountLit(p, 150, 50, 360, 420), 10000);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "vcup_envmap.png");
    // The global points at a texture owned by the inventory, which TearDown flushes.
    SetEnvMap(nullptr);
    removeSOLID(cup);
}

TEST_F(ModelPictures, MagentaTexelsBecomeTransparent)
{
    geomSOLID* arrow = loadSOLID("models\\arrow.SLD", 0, LM_AMBIENT);
    ASSERT_NE(arrow, nullptr);
    setSOLIDinvNameall(arrow, "textures");
    LoadSOLIDTextures(arrow, 0);
    ASSERT_NE(arrow->arTEX[0], nullptr);
    // Palette entry 0 is the magenta of the arrow's bands.
    const uint8_t* clut = arrow->arTEX[0]->GetClut();
    ASSERT_NE(clut, nullptr);
    // Palette entries are four bytes in the order red, green, blue, alpha. Only the alpha has been
    // cleared; the red and blue of the magenta are still there.
    EXPECT_EQ(clut[3], 0u);
    EXPECT_EQ(clut[0], 0xFFu);
    EXPECT_EQ(clut[2], 0xFFu);
    removeSOLID(arrow);
}

TEST_F(ModelPictures, VideoMemoryOnlyTexturesKeepTheirTex0Word)
{
    geomSOLID* bottle = loadSOLID("models\\wbottle.SLD", 0, LM_DIRECTIONAL);
    ASSERT_NE(bottle, nullptr);
    setSOLIDinvNameall(bottle, "textures");
    // Taken before the load so that the drop in free blocks shows the textures really went to
    // video memory. The 1 passed below asks for that: no texture object is kept, only the TEX0
    // word of each cluster.
    const int freeBefore = manager->FreeBlocks();
    LoadSOLIDTexturesall(bottle, 1);
    EXPECT_EQ(bottle->arTEX[0], nullptr);
    EXPECT_EQ(bottle->arTEX[1], nullptr);
    EXPECT_NE(bottle->psxTEX[0], 0u);
    EXPECT_NE(bottle->psxTEX[1], 0u);
    EXPECT_NE(bottle->psxTEX[0], bottle->psxTEX[1]);
    EXPECT_LT(manager->FreeBlocks(), freeBefore);
    removeSOLID(bottle);
}

TEST_F(ModelPictures, ImmediateDrawGoesStraightToTheScreen)
{
    // Outside the lists (front end, loading) the unlit program draws at once.
    ParallelRenderOff();
    geomSOLID* ball = loadSOLID("models\\hball.SLD", 0, LM_DIRECTIONAL);
    ASSERT_NE(ball, nullptr);
    setSOLIDinvNameall(ball, "textures");
    LoadSOLIDTextures(ball, 0);
    // FRAME_1 names the buffer being drawn into. Its base counts pages of 32 blocks, so a base of
    // 112 is block 3584, and the width field counts units of 64 pixels.
    const uint64_t frame = gsRegisters().r[GS_FRAME_1];
    const uint32_t block = static_cast<uint32_t>(frame & 0x1FF) * 32;
    const uint32_t width = static_cast<uint32_t>(frame >> 16 & 0x3F);
    // Samples every second pixel of every second row, a quarter of the screen, so 1000 hits stand
    // for roughly 4000 orange pixels.
    auto orangeTexels = [&] {
        int n = 0;
        for (uint32_t y = 0; y < 448; y += 2)
            for (uint32_t x = 0; x < 512; x += 2) {
                const uint32_t c = gsReadPixel(GS_PSMCT32, block, width, x, y);
                n += (c & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0x40 && (c >> 16 & 0xFF) < 0x40;
            }
        return n;
    };
    const int before = orangeTexels();
    bMatrix4x4 m = Placement(0.0f, 0.0f, 5.0f, 8.0f / kInch);
    // The immediate path clips with the clip matrix as it stands.
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    FinalClip = DadiMatrixSystem::arL2outerClip;
    RenderSOLID(ball, Rows(m), nullptr);
    // The pixels are read back directly, so the transfer must have finished first.
    WaitForDataTransfer();
    EXPECT_EQ(dmaFaultCount(), 0u);
    EXPECT_EQ(before, 0);
    EXPECT_GT(orangeTexels(), 1000);
    removeSOLID(ball);
    // Puts back the state that SetUp left, which TearDown expects to switch off.
    ParallelRenderOn();
}

TEST_F(ModelPictures, UnknownTexturesLeaveClustersUndrawn)
{
    geomSOLID* cup = loadSOLID("models\\dcup.SLD", 0, LM_DIRECTIONAL);
    ASSERT_NE(cup, nullptr);
    // The lines below write to the second cluster's entries, so the model must really have two.
    ASSERT_EQ(cup->numClusters, 2);
    std::strcpy(cup->nameList[1], "no such texture");
    setSOLIDinvNameall(cup, "textures");
    LoadSOLIDTextures(cup, 0);
    EXPECT_NE(cup->arTEX[0], nullptr);
    EXPECT_EQ(cup->arTEX[1], nullptr);
    bMatrix4x4 m = Placement(0.0f, 0.0f, 0.0f);
    uint64_t* before = CURdbP;
    RenderSOLIDScriptinplace(cup, Rows(m), nullptr, LM_DIRECTIONAL, 0);
    std::vector<Packet> packets;
    ASSERT_TRUE(ReadPackets(before, CURdbP, &packets));
    // A cluster's first packet points at the start of its positions, so this one address is enough
    // to tell whether the cluster was drawn.
    for (const Packet& packet : packets)
        EXPECT_NE(packet.xyzw, dmaAddress(cup->xyzwP[1])) << "the untextured cluster is skipped";
    // Without this the loop above would also pass on an empty list.
    EXPECT_FALSE(packets.empty());

    // An inventory that does not exist binds nothing at all.
    setSOLIDinvNameall(cup, "nowhere");
    // Cleared by hand so that the binding from the first load cannot pass for a result of the
    // second.
    cup->arTEX[0] = nullptr;
    LoadSOLIDTextures(cup, 0);
    EXPECT_EQ(cup->arTEX[0], nullptr);
    before = CURdbP;
    RenderSOLIDScriptinplace(cup, Rows(m), nullptr, LM_DIRECTIONAL, 0);
    // ReadPackets appends to the vector, so the packets of the first draw must go.
    packets.clear();
    ASSERT_TRUE(ReadPackets(before, CURdbP, &packets));
    EXPECT_TRUE(packets.empty());
    removeSOLID(cup);
}

// ---- The match's props -------------------------------------------------------

TEST_F(ModelPictures, TrophyFollowsTheFrontEndAreaAndTheTeams)
{
    // PuckInit reads the area through the global pointer, so a local manager stands in and the old
    // one is put back after the loop.
    cFEManager fe;
    cFEManager* savedFe = pFEManager;
    pFEManager = &fe;
    // In a season or the playoffs, a team number of 30 or more on either side brings the dcup, and
    // 29 against 0 still gives the vcup. Franchise and tourney give the dcup even for low numbers,
    // while arcade gives the vcup even for 40 against 41.
    const struct {
        eFE_AREAS area;
        uint32_t home, away;
        const char* trophy;   // the mesh loaded
    } cases[] = {
        {eFE_SEASON, 3, 12, "vcup"},    {eFE_SEASON, 3, 30, "dcup"},    {eFE_PLAYOFF, 31, 2, "dcup"},
        {eFE_PLAYOFF, 29, 0, "vcup"},   {eFE_FRANCHISE, 1, 2, "dcup"},  {eFE_TOURNEY, 1, 2, "dcup"},
        {eFE_ARCADE, 40, 41, "vcup"},   {eFE_NO_AREA, 1, 2, "vcup"},
    };
    cDBGame* savedGame = cDBGame::mDBGameInstance;
    cDBGame game;
    for (const auto& c : cases) {
        fe.mFEArea = c.area;
        game.mGameTeams[0] = c.home;
        game.mGameTeams[1] = c.away;
        cDBGame::mDBGameInstance = &game;
        PuckInit(1);
        geomSOLID* trophy = velmont_SOLID ? velmont_SOLID : dunmar_SOLID;
        ASSERT_NE(trophy, nullptr);
        // Together with the null check above, this means exactly one trophy is loaded. The draw
        // code can tell which by the pointer that is set.
        EXPECT_EQ(velmont_SOLID == nullptr || dunmar_SOLID == nullptr, true);
        EXPECT_STREQ(trophy->meshName, c.trophy) << c.area << " " << c.home << " " << c.away;
        ASSERT_NE(puck_SOLID, nullptr);
        EXPECT_STREQ(puck_SOLID->meshName, "puck");
        PuckDestroy();
        EXPECT_EQ(puck_SOLID, nullptr);
        EXPECT_EQ(velmont_SOLID, nullptr);
        EXPECT_EQ(dunmar_SOLID, nullptr);
    }
    cDBGame::mDBGameInstance = savedGame;
    pFEManager = savedFe;

    PuckInit(PUCK_BALL_ARENA);
    ASSERT_NE(puck_SOLID, nullptr);
    EXPECT_STREQ(puck_SOLID->meshName, "ball");
    // 900 is the height at which moonPuck rests until the puck itself is drawn.
    EXPECT_EQ(moonPuck.z, 900.0f);
    PuckDestroy();
}

TEST_F(ModelPictures, PuckIsDrawnWithItsReflection)
{
    PuckInit(1);
    ASSERT_NE(puck_SOLID, nullptr);
    bVector3 position(0.0f, -40.0f, 12.0f), target(0.0f, 0.0f, 0.0f);
    camera->SetPosition(&position);
    camera->SetTarget(&target);
    camera->UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);

    // The effects pass draws nothing.
    bMatrix4x4 world = Placement(2.0f, 0.0f, 0.0f, 4.0f / kInch);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    uint64_t* before = CURdbP;
    // Passing a point, where the real draw passes null, is what selects the effects pass.
    bVector4 point(0.0f, 0.0f, 0.0f, 1.0f);
    PuckDraw(&point, 0, 0);
    EXPECT_EQ(CURdbP, before);
    EXPECT_EQ(moonPuck.z, 900.0f);

    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    PuckDraw(nullptr, 0, 0);
    std::vector<Packet> packets;
    ASSERT_TRUE(ReadPackets(before, CURdbP, &packets));
    // The puck and its reflection each take (n - 3) / 60 + 1 packets in whole-number division: 62
    // vertices give 1, 63 give 2 and 123 give 3.
    EXPECT_EQ(packets.size(), 2u * static_cast<size_t>((puck_SOLID->numVerts[0] - 3) / 60 + 1));
    // Drawing the puck copies the translation of the world matrix into moonPuck, replacing the
    // resting height of 900.
    EXPECT_EQ(moonPuck.x, 2.0f);
    EXPECT_EQ(moonPuck.z, 0.0f);
    GoldenPicture p = Finish();
    // The puck above the ice line and its reflection below it.
    EXPECT_GT(CountLit(p, 0, 0, 512, 224), 2000);
    EXPECT_GT(CountLit(p, 0, 224, 512, 448), 2000);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "puck_reflection.png");
    PuckDestroy();
}

TEST_F(ModelPictures, TrophyFlagsFallBackToTheLoadedCup)
{
    cFEManager fe;
    cFEManager* savedFe = pFEManager;
    pFEManager = &fe;
    fe.mFEArea = eFE_FRANCHISE;
    PuckInit(1);
    // The area only matters while PuckInit chooses the trophy, so the local manager can be taken
    // away before the draws.
    pFEManager = savedFe;
    ASSERT_EQ(velmont_SOLID, nullptr);
    ASSERT_NE(dunmar_SOLID, nullptr);
    Inventory* textures = theInventory.FindInventory("textures");
    SetEnvMap(textures->FindTexture("envmap"));

    // Only the dunmar cup is loaded, so one of the flags asks for a cup that is not there. Both
    // must end up drawing the one that is.
    for (int flags : {PUCK_DRAW_LEAGUE_TROPHY, PUCK_DRAW_MAKER_CUP}) {
        bMatrix4x4 world = Placement(0.0f, 0.0f, 0.0f);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
        uint64_t* before = CURdbP;
        PuckDraw(nullptr, 0, flags);
        std::vector<Packet> packets;
        ASSERT_TRUE(ReadPackets(before, CURdbP, &packets));
        // The cup's two clusters plainly, then the environment pass, whose
        // first packet alone sets the environment texture.
        ASSERT_GE(packets.size(), 4u) << flags;
        EXPECT_EQ(packets[0].tex0, dunmar_SOLID->arTEX[0]->TEX0);
        EXPECT_EQ(moonPuck.z, 900.0f);
        size_t envPackets = 0;
        // The environment pass brings its own texture coordinates, so its packets differ from the
        // plain ones in the stq address. Its later packets set no texture and are not counted.
        for (const Packet& packet : packets)
            envPackets += packet.stq != dmaAddress(dunmar_SOLID->stqrgbaP[0]) &&
                          packet.stq != dmaAddress(dunmar_SOLID->stqrgbaP[1]) &&
                          packet.tex0 == envmapTex->TEX0;
        EXPECT_EQ(envPackets, 1u) << flags;
    }
    SetEnvMap(nullptr);
    PuckDestroy();
}

TEST_F(ModelPictures, BottleAndArrowLoadTogether)
{
    BottleInit();
    ASSERT_NE(bottle_SOLID, nullptr);
    ASSERT_NE(arrow_SOLID, nullptr);
    // The bottle has two clusters, and both need their texture for the whole of it to be drawn.
    EXPECT_NE(bottle_SOLID->arTEX[0], nullptr);
    EXPECT_NE(bottle_SOLID->arTEX[1], nullptr);
    bMatrix4x4 world = Placement(0.0f, 0.0f, 0.0f, 3.0f / kInch);
    uint64_t* before = CURdbP;
    DrawWaterBottle(world);
    EXPECT_GT(CURdbP - before, 0);
    before = CURdbP;
    DrawArrow(world);
    EXPECT_GT(CURdbP - before, 0);
    // One call frees both props and clears both pointers, just as one BottleInit loaded them.
    BottleDestroy();
    EXPECT_EQ(bottle_SOLID, nullptr);
    EXPECT_EQ(arrow_SOLID, nullptr);
}

} // namespace
