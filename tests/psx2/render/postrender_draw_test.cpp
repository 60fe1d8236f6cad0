// The post-render batcher's drawing: the packets it appends to the display
// list (chunking, registers, the clusters drawn by each drawAll) and the
// picture the solid program and the GS make of it over a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "host/cdvd/cdvd.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/iop/iop.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/psx2/render/batch_picture.h"

namespace {

bMatrix4x4 Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// One solid-program packet as found in the list.
struct Packet {
    int count;              // vertices (the output tag's NLOOP)
    uint64_t prim;
    std::vector<std::pair<uint64_t, uint64_t>> registers;   // A+D (value, register)
    bool matrices;
    const void* stq;
    const void* xyzw;
};

// Walks the list from `from` to `to` and collects the solid packets: the
// CNT block (register set-up, matrices, output tag), two REFS and the MSCAL.
std::vector<Packet> Packets(const uint64_t* from, const uint64_t* to)
{
    std::vector<Packet> out;
    const uint64_t* p = from;
    Packet current{};
    while (p < to) {
        const uint64_t tag = p[0];
        const uint32_t qwc = tag & 0xFFFF;
        const int id = static_cast<int>((tag >> 28) & 7);
        const uint32_t vifHigh = static_cast<uint32_t>(p[1] >> 32);
        if (id == DMA_TAG_REFS) {
            const void* data = dmaResolve(static_cast<uint32_t>(tag >> 32), qwc * 16u);
            EXPECT_NE(data, nullptr);
            if ((vifHigh & 0x3FF) == 0x29)
                current.stq = data;
            else
                current.xyzw = data;
            p += 2;
            continue;
        }
        if (id != DMA_TAG_CNT) {
            p += 2;
            continue;
        }
        if (qwc == 0 && (vifHigh >> 24) == VIF_MSCAL) {
            out.push_back(current);
            current = Packet{};
            p += 2;
            continue;
        }
        // Inside the CNT block: an optional DIRECT A+D packet, then unpacks.
        const uint64_t* q = p + 2;
        const uint64_t* end = q + 2 * qwc;
        if ((vifHigh >> 24) == VIF_DIRECT) {
            const int n = static_cast<int>(q[0] & 0x7FFF);
            for (int i = 0; i < n; ++i)
                current.registers.push_back({q[2 + 2 * i], q[3 + 2 * i]});
            q += 2 + 2 * n;
        }
        while (q < end) {
            const uint32_t unpack = static_cast<uint32_t>(q[1] >> 32);
            const int num = static_cast<int>((unpack >> 16) & 0xFF);
            if ((unpack & 0x3FF) == 0x28) {
                current.count = static_cast<int>(q[2] & 0x7FFF);
                current.prim = (q[2] >> 47) & 0x7FF;
            } else {
                current.matrices = true;
            }
            q += 2 + 2 * num;
        }
        p = end;
    }
    return out;
}

bool Has(const Packet& p, uint64_t reg, uint64_t value)
{
    for (const auto& r : p.registers)
        if (r.second == reg && r.first == value)
            return true;
    return false;
}

bool HasRegister(const Packet& p, uint64_t reg)
{
    for (const auto& r : p.registers)
        if (r.second == reg)
            return true;
    return false;
}

class PostRenderDraw : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    postRender* batcher = nullptr;

    void SetUp() override
    {
        StartOnTestDiscTree();
        manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        batcher = new postRender;
    }
    void TearDown() override
    {
        delete batcher;
        ParallelRenderOff();
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // A strip of n points in one cluster.
    void addStrip(int n)
    {
        int rgba[4] = {200, 100, 50, 128};
        bVector2 uv(0.0f, 0.0f);
        for (int i = 0; i < n; ++i) {
            bVector3 p(static_cast<float>(i) * 0.1f, 0.0f, static_cast<float>(i % 2));
            batcher->newAddTriStripPoint(&p, &uv, rgba, i == 0);
        }
    }
};

TEST_F(PostRenderDraw, ClustersGoInChunksOfSixtyTwoThatShareTwoVertices)
{
    struct Case {
        int verts;
        std::vector<int> chunks;
    };
    const Case cases[] = {{3, {3}}, {61, {61}}, {62, {62}}, {63, {62, 3}}, {122, {62, 62}}, {123, {62, 62, 3}},
                          {192, {62, 62, 62, 12}}};
    for (const Case& c : cases) {
        batcher->EndFrame();
        batcher->setTexture(nullptr);
        addStrip(c.verts);
        ASSERT_EQ(postDATAp->numVerts[0], c.verts);
        uint64_t* start = CURdbP;
        ResetVU1code();
        bMatrix4x4 m = Identity();
        batcher->drawAll(m);
        std::vector<Packet> packets = Packets(start, CURdbP);
        ASSERT_EQ(packets.size(), c.chunks.size()) << c.verts;
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].count, c.chunks[i]) << c.verts << " chunk " << i;
            // Each chunk starts 60 vertices after the last, in place.
            EXPECT_EQ(packets[i].xyzw, &postDATAp->xyzwP[0][60 * i]) << c.verts << " chunk " << i;
            EXPECT_EQ(packets[i].stq, &postDATAp->stqrgbaP[0][60 * i]) << c.verts << " chunk " << i;
            // Matrices with the first two packets: one per buffer half.
            EXPECT_EQ(packets[i].matrices, i < 2) << c.verts << " chunk " << i;
            // Untextured: the first chunk says so with 0xDEAD (no TEX0 write),
            // later ones with 0xDEAD0.
            EXPECT_EQ(packets[i].prim, VU_PRIM_UNTEXTURED);
            EXPECT_EQ(HasRegister(packets[i], 0x06), i > 0);
        }
        // The first chunk carries the cluster's blend and test.
        EXPECT_TRUE(Has(packets[0], 0x42, 0x44));
        EXPECT_TRUE(Has(packets[0], 0x47, POSTRENDER_DEFAULT_TEST));
        for (size_t i = 1; i < packets.size(); ++i)
            EXPECT_FALSE(HasRegister(packets[i], 0x42));
        batcher->EndFrame();
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PostRenderDraw, TexturedClustersSendTheirTextureOnceAndSkipFreeClusters)
{
    ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
    DadiTexture* glow = tTextureManager::GetTexture("glow");
    ASSERT_NE(glow, nullptr);
    bVector3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    bVector2 u0(0, 0), u1(1, 0), u2(1, 1), u3(0, 1);
    batcher->setTextureAndAlpha(glow, 1);
    for (int q = 0; q < 20; ++q)   // 80 vertices: two chunks
        batcher->addRectangle(&a, &b, &c, &d, &u0, &u1, &u2, &u3, 0x80FFFFFFu, 0);
    batcher->setTexture(nullptr);   // claimed, left empty: nothing to draw
    batcher->setTextureAndAlpha(glow, 6);
    batcher->setTest(0x3001);
    batcher->addRectangle(&a, &b, &c, &d, &u0, &u1, &u2, &u3, 0x80FFFFFFu, 0);
    postDATAp->psxTEX[2] = 0x1234;   // a TEX0 given in place of the texture's

    uint64_t* start = CURdbP;
    bMatrix4x4 m = Identity();
    batcher->drawAll(m);
    std::vector<Packet> packets = Packets(start, CURdbP);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].prim, VU_PRIM_TEXTURED);
    EXPECT_TRUE(Has(packets[0], 0x06, glow->TEX0));
    EXPECT_TRUE(HasRegister(packets[0], 0x3F));
    EXPECT_TRUE(Has(packets[0], 0x42, 0x48));
    EXPECT_TRUE(packets[1].registers.empty());
    EXPECT_TRUE(Has(packets[2], 0x06, 0x1234));
    EXPECT_TRUE(Has(packets[2], 0x42, 0x2A));
    // The blend differs from the last one passed: the cluster's own test.
    EXPECT_TRUE(Has(packets[2], 0x47, 0x3001));
    EXPECT_EQ(postDATAp->startCluster, currentCluster + 1);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PostRenderDraw, SecondDrawAllDrawsOnlyWhatCameSince)
{
    bVector3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    for (uint32_t colour : {0x80FF0000u, 0x8000FF00u}) {
        batcher->setTextureAndAlpha(nullptr, colour == 0x80FF0000u ? 1 : 4);
        batcher->addRectangle(&a, &b, &c, &d, colour);
    }
    bMatrix4x4 m = Identity();
    uint64_t* start = CURdbP;
    batcher->drawAll(m);
    EXPECT_EQ(Packets(start, CURdbP).size(), 2u);
    EXPECT_EQ(postDATAp->startCluster, 2);

    batcher->setTextureAndAlpha(nullptr, 1);   // a new cluster after those drawn
    EXPECT_EQ(currentCluster, 2);
    batcher->addRectangle(&a, &b, &c, &d, 0x800000FFu);
    start = CURdbP;
    batcher->drawAll(m);
    std::vector<Packet> second = Packets(start, CURdbP);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].xyzw, postDATAp->xyzwP[2]);
}

// A scene of flat panels drawn straight to the GS, then the batch: textured
// and untextured quads in several blend modes, a split quad, a long strip
// and a floor quad reaching behind the camera.
void AppendSprite(int x0, int y0, int x1, int y1, uint32_t abgr)
{
    const tGsAD writes[] = {
        {6, 0x00},   // sprite
        {static_cast<uint64_t>(abgr) | 0x3F800000ull << 32, 0x01},
        {static_cast<uint64_t>((1792 + x0) << 4) | static_cast<uint64_t>((1824 + y0) << 4) << 16 | 1ull << 32, 0x05},
        {static_cast<uint64_t>((1792 + x1) << 4) | static_cast<uint64_t>((1824 + y1) << 4) << 16 | 1ull << 32, 0x05},
    };
    ASSERT_TRUE(AddGsRegisterBlock(writes, 4, vifCode(VIF_NOP, 0, 0)));
}

void DrawScene()
{
    AppendSprite(0, 200, 512, 448, 0x80B0A8A0u);   // ice
    for (int i = 0; i < 8; ++i)                      // boards
        AppendSprite(i * 64, 180, i * 64 + 56, 220, i % 2 ? 0x802020C0u : 0x80E0E0E0u);
}

void FillBatch(postRender& batcher, DadiTexture* glow, DadiTexture* puck)
{
    bVector2 u0(0, 0), u1(1, 0), u2(1, 1), u3(0, 1);
    // A glow, additive and split into cells (its first edge is 20 long).
    {
        batcher.setTextureAndAlpha(glow, 1);
        bVector3 a(-32, 0, 22), b(-12, 0, 22), c(-12, 0, 2), d(-32, 0, 2);
        batcher.addRectangle(&a, &b, &c, &d, &u0, &u1, &u2, &u3, 0x80FFC080u, 1);
    }
    // A puck picture, normal blending, whole.
    {
        batcher.setTextureAndAlpha(puck, 0);
        bVector3 a(12, 0, 22), b(30, 0, 22), c(30, 0, 4), d(12, 0, 4);
        batcher.addRectangle(&a, &b, &c, &d, &u0, &u1, &u2, &u3, 0x80808080u, 0);
    }
    // Three overlapping additive panels on the ice.
    batcher.setTextureAndAlpha(nullptr, 1);
    const uint32_t colours[3] = {0x80C00000u, 0x8000C000u, 0x800000C0u};
    for (int i = 0; i < 3; ++i) {
        float x = -14.0f + 7.0f * static_cast<float>(i);
        bVector3 a(x, -20, 0.5f), b(x + 12, -20, 0.5f), c(x + 12, -8, 0.5f), d(x, -8, 0.5f);
        batcher.addRectangle(&a, &b, &c, &d, colours[i]);
    }
    // A darkening patch.
    batcher.setTextureAndAlpha(nullptr, 4);
    {
        bVector3 a(-6, 8, 0.25f), b(6, 8, 0.25f), c(6, 20, 0.25f), d(-6, 20, 0.25f);
        batcher.addRectangle(&a, &b, &c, &d, 0x60000000u);
    }
    // A ribbon of 130 points, sent in three chunks.
    batcher.setTextureAndAlpha(nullptr, 0);
    for (int i = 0; i < 130; ++i) {
        float t = static_cast<float>(i) / 129.0f;
        float x = -40.0f + 80.0f * t;
        float z = 28.0f + 3.0f * std::sin(t * 12.0f);
        bVector3 p(x, 5.0f, z + (i % 2 ? 1.5f : 0.0f));
        int rgba[4] = {static_cast<int>(255 * t), 128, static_cast<int>(255 * (1 - t)), 128};
        bVector2 uv(0, 0);
        batcher.newAddTriStripPoint(&p, &uv, rgba, i == 0);
    }
    // A floor quad from behind the camera to the goal line: its cells behind
    // the camera are not drawn, the rest are.
    batcher.setTextureAndAlpha(nullptr, 0);
    {
        bVector3 a(-30, -90, 0.1f), b(-30, -10, 0.1f), c(-26, -10, 0.1f), d(-26, -90, 0.1f);
        batcher.addRectangle(&a, &b, &c, &d, &u0, &u1, &u2, &u3, 0x80206020u, 1);
    }
}

TEST_F(PostRenderDraw, QuadsOverASceneMatchTheGoldenPicture)
{
    ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
    DadiTexture* glow = tTextureManager::GetTexture("glow");
    DadiTexture* puck = tTextureManager::GetTexture("apuck01");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(puck, nullptr);

    // The sky is the view's background.
    GoldenPicture picture;
    ASSERT_NO_FATAL_FAILURE(TakeBatchPicture(*batcher, bVector3(0.0f, -60.0f, 25.0f), bVector3(0.0f, 0.0f, 8.0f),
                                             0x00102840u,
                                             [&] {
                                                 DrawScene();
                                                 FillBatch(*batcher, glow, puck);
                                             },
                                             &picture));
    auto channel = [](uint32_t c, int n) { return static_cast<int>((c >> (8 * n)) & 0xFF); };
    const uint32_t ice = picture.at(256, 420);
    // The additive glow lifts the red board behind it towards white.
    EXPECT_GT(channel(picture.at(100, 195), 1), channel(picture.at(220, 195), 1) + 60);
    // The darkening patch takes three quarters of the ice away.
    EXPECT_LT(channel(picture.at(256, 247), 0), channel(ice, 0) / 2);
    // Additive panels: red and blue ends saturate their own channel.
    EXPECT_EQ(channel(picture.at(150, 330), 0), 255);
    EXPECT_EQ(channel(picture.at(350, 330), 2), 255);
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "postrender_scene.png");
}

} // namespace
