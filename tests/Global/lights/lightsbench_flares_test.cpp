// The arena's flares: the light block's records counted and loaded by kind,
// a count that does not fit its block refused, and the squares drawn into
// the post-render batch, turned by their place on screen, only when the
// camera shows the roof.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/lights/FlareHandler.h"
#include "bWare/inc/bChunk.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/PostRender.h"
#include "tests/Global/lights/SquareTextures.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

FlareRecord Record(float kind, float x, float y, float z, int r = 10, int g = 20, int b = 30, int a = 40)
{
    FlareRecord rec{};
    rec.kind = kind;
    rec.red = r;
    rec.green = g;
    rec.blue = b;
    rec.alpha = a;
    rec.x = x;
    rec.y = y;
    rec.z = z;
    return rec;
}

// The block as the strip file stores it: a count, then the records.
std::vector<char> Block(const std::vector<FlareRecord>& records, int count = -1)
{
    const int32_t n = count >= 0 ? count : static_cast<int32_t>(records.size());
    std::vector<char> out(4 + records.size() * sizeof(FlareRecord));
    std::memcpy(out.data(), &n, 4);
    if (!records.empty())
        std::memcpy(out.data() + 4, records.data(), records.size() * sizeof(FlareRecord));
    return out;
}

class FlareTest : public ::testing::Test {
protected:
    void SetUp() override { FlareHandler::Init(); }
    void TearDown() override { FlareHandler::Reset(); }
};

TEST_F(FlareTest, RecordsCountedByKindOnlyWithAPlaceOffEveryAxis)
{
    // Records that are not flares come first; those after still count.
    const std::vector<FlareRecord> records = {
        Record(1.0f, 1.0f, 1.0f, 1.0f),   // another kind of light
        Record(0.0f, 0.0f, 5.0f, 9.0f),   // on the centre line: never a flare
        Record(2.0f, 3.0f, 0.0f, 9.0f),   // y 0
        Record(0.0f, 3.0f, 5.0f, 0.0f),   // z 0
        Record(0.0f, 3.0f, 5.0f, 9.0f),   // glow
        Record(2.0f, -3.0f, -5.0f, 9.0f), // halo
        Record(0.0f, 4.0f, 6.0f, 9.0f),   // glow
        Record(3.0f, 4.0f, 6.0f, 9.0f),   // another kind
    };
    std::vector<char> block = Block(records);
    int halos = -1, glows = -1;
    FlareHandler::CountLights(block.data(), static_cast<int>(block.size()), halos, glows);
    EXPECT_EQ(glows, 2);
    EXPECT_EQ(halos, 1);

    ASSERT_EQ(FlareHandler::LoadFrom(block.data(), static_cast<int>(block.size())), 1);
    ASSERT_EQ(FlareHandler::numGlows, 2);
    ASSERT_EQ(FlareHandler::numHalos, 1);
    EXPECT_EQ(FlareHandler::glows[0].vPos.x, 3.0f);
    EXPECT_EQ(FlareHandler::glows[1].vPos.y, 6.0f);
    EXPECT_EQ(FlareHandler::halos[0].vPos.y, -5.0f);
    EXPECT_EQ(FlareHandler::glows[0].colour, 40u << 24 | 10u << 16 | 20u << 8 | 30u);
    EXPECT_FLOAT_EQ(FlareHandler::glows[0].fSize, 3.1f);
    EXPECT_FLOAT_EQ(FlareHandler::halos[0].fSize, 2.9f);

    // A block of no flares leaves both arrays empty.
    std::vector<char> none = Block({Record(1.0f, 1.0f, 1.0f, 1.0f)});
    ASSERT_EQ(FlareHandler::LoadFrom(none.data(), static_cast<int>(none.size())), 1);
    EXPECT_EQ(FlareHandler::numGlows, 0);
    EXPECT_EQ(FlareHandler::numHalos, 0);
    EXPECT_EQ(FlareHandler::glows, nullptr);
    EXPECT_EQ(FlareHandler::halos, nullptr);
}

TEST_F(FlareTest, CountThatDoesNotFitTheBlockIsRefused)
{
    const std::vector<FlareRecord> two = {Record(0.0f, 1.0f, 2.0f, 3.0f), Record(2.0f, 1.0f, 2.0f, 3.0f)};
    std::vector<char> good = Block(two);
    ASSERT_EQ(FlareHandler::LoadFrom(good.data(), static_cast<int>(good.size())), 1);
    ASSERT_EQ(FlareHandler::numGlows + FlareHandler::numHalos, 2);

    const struct {
        int count;
        int cut;  // bytes taken off the end
    } cases[] = {
        {3, 0},             // one record more than there is
        {-1, 0},            // a negative count
        {2, 1},             // the last record cut short
        {0x7FFFFFFF, 0},    // a count whose size overflows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<char> bad = Block(two, c.count < 0 ? 0 : c.count);
        if (c.count < 0) {
            const int32_t n = c.count;
            std::memcpy(bad.data(), &n, 4);
        }
        bad.resize(bad.size() - static_cast<size_t>(c.cut));
        int halos = -1, glows = -1;
        FlareHandler::CountLights(bad.data(), static_cast<int>(bad.size()), halos, glows);
        EXPECT_EQ(halos, 0);
        EXPECT_EQ(glows, 0);
        EXPECT_EQ(FlareHandler::LoadFrom(bad.data(), static_cast<int>(bad.size())), 0);
        EXPECT_EQ(FlareHandler::numGlows, 0);
        EXPECT_EQ(FlareHandler::numHalos, 0);
    }
    // Too short for its count word.
    EXPECT_EQ(FlareHandler::LoadFrom(good.data(), 3), 0);

    // The block as a chunk's payload is bounded by the chunk.
    std::vector<char> chunk(8 + good.size());
    const bChunkHeader header{0x1234, static_cast<int32_t>(good.size())};
    std::memcpy(chunk.data(), &header, 8);
    std::memcpy(chunk.data() + 8, good.data(), good.size());
    bChunk view(chunk.data(), chunk.data() + chunk.size(), chunk.data() + chunk.size(), "test.bin");
    EXPECT_EQ(FlareHandler::LoadFrom(&view), 1);
    EXPECT_EQ(FlareHandler::numGlows, 1);
    bChunk cut(chunk.data(), chunk.data() + chunk.size() - 1, chunk.data() + chunk.size(), "test.bin");
    EXPECT_EQ(FlareHandler::LoadFrom(&cut), 0);
    EXPECT_EQ(FlareHandler::numGlows, 0);
}

// The squares need "glow" and "flare1" and a batcher of their own.
class FlareDrawTest : public FlareTest {
protected:
    void SetUp() override
    {
        FlareTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadSquareTextures("flaretest", "flaretest.ps2", {"glow", "flare1"}, 4, 0x80));
        savedBatcher = pPostR;
        pPostR = new postRender;
        savedTrigger = divTrigger;
        divTrigger = 1000.0f;  // whole squares, not split into cells
        savedView = DadiMatrixSystem::arW2V;
        bMatrix4x4 identity{};
        identity.m11 = identity.m22 = identity.m33 = identity.m44 = 1.0f;
        DadiMatrixSystem::arW2V = identity;
    }
    void TearDown() override
    {
        DadiMatrixSystem::arW2V = savedView;
        divTrigger = savedTrigger;
        delete pPostR;
        pPostR = savedBatcher;
        FlareTest::TearDown();
        theInventory.FlushInventory("flaretest");
    }

    // Vertices in clusters of the texture.
    static int Vertices(DadiTexture* texture)
    {
        int n = 0;
        for (int c = 0; c < postDATAp->numClusters; ++c)
            if (postDATAp->arTEX[c] == texture)
                n += postDATAp->numVerts[c];
        return n;
    }
    static int ClusterOf(DadiTexture* texture)
    {
        for (int c = 0; c < postDATAp->numClusters; ++c)
            if (postDATAp->arTEX[c] == texture && postDATAp->numVerts[c] > 0)
                return c;
        return -1;
    }

    postRender* savedBatcher = nullptr;
    float savedTrigger = 0.0f;
    bMatrix4x4 savedView{};
};

TEST_F(FlareDrawTest, DrawnOnlyWhenTheRoofShows)
{
    std::vector<char> block = Block({Record(0.0f, 1.0f, 2.0f, 10.0f), Record(2.0f, 1.0f, 2.0f, 10.0f),
                                     Record(2.0f, -1.0f, 2.0f, 10.0f)});
    ASSERT_EQ(FlareHandler::LoadFrom(block.data(), static_cast<int>(block.size())), 1);
    ASSERT_NE(FlareHandler::pGlowTex, nullptr);
    ASSERT_NE(FlareHandler::pHaloTex, nullptr);
    tBaseCameraController* camera = tCameraManager::GetCameraController();
    ASSERT_NE(camera, nullptr);
    const unsigned char savedRoof = camera->bDrawRoof;

    camera->bDrawRoof = 0;
    FlareHandler::Render();
    EXPECT_EQ(Vertices(FlareHandler::pGlowTex), 0);
    EXPECT_EQ(Vertices(FlareHandler::pHaloTex), 0);

    camera->bDrawRoof = 1;
    FlareHandler::Render();
    camera->bDrawRoof = savedRoof;
    EXPECT_EQ(Vertices(FlareHandler::pGlowTex), 4);
    EXPECT_EQ(Vertices(FlareHandler::pHaloTex), 8);
    const int c = ClusterOf(FlareHandler::pHaloTex);
    ASSERT_GE(c, 0);
    EXPECT_EQ(postDATAp->regTest[c], 0x51001u);
    EXPECT_EQ(postDATAp->regAlpha[c], GetAlphaCode(3));

    // A kind whose texture is missing is not drawn as flat squares.
    delete pPostR;
    pPostR = new postRender;
    FlareHandler::pHaloTex = nullptr;
    FlareHandler::Render();
    EXPECT_EQ(Vertices(FlareHandler::pGlowTex), 4);
    EXPECT_EQ(Vertices(nullptr), 0);
}

// x and y of vertex i of the texture's cluster.
void Corner(int cluster, int i, float* x, float* y)
{
    float xyz[4];
    std::memcpy(xyz, &postDATAp->xyzwP[cluster][i], sizeof xyz);
    *x = xyz[0];
    *y = xyz[1];
}

TEST_F(FlareDrawTest, SquareTurnsWithItsPlaceOnScreen)
{
    FlareHandler::Reset();
    ASSERT_NE(FlareHandler::pGlowTex, nullptr);
    FlareHandler::viewMatrix = DadiMatrixSystem::arW2V;
    // a = cos x size and b = sin x size by the short series. Straight ahead
    // the square stands on a corner (an eighth of a turn); sideways it turns
    // by 8192 x p.x / p.z units of a 65536-unit turn, folded into a quarter
    // turn either side of zero before the series.
    const struct {
        float px;
        float a, b;
    } cases[] = {
        {0.0f, 1.38315f, 1.40931f},
        {2.5f, 1.03617f, 1.64808f},
        {15.0f, -0.61209f, 1.81116f},
        {-25.0f, 0.61209f, -1.81116f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.px);
        delete pPostR;
        pPostR = new postRender;
        ASSERT_TRUE(pPostR->setTextureAndAlpha(FlareHandler::pGlowTex, 3));
        FlareNode node;
        node.vPos = bVector3(c.px, 0.0f, 10.0f);
        node.fSize = 2.0f;
        node.colour = 0x80FFFFFFu;
        FlareHandler::AddFace(&node, 0.0f);
        const int cluster = ClusterOf(FlareHandler::pGlowTex);
        ASSERT_GE(cluster, 0);
        ASSERT_EQ(postDATAp->numVerts[cluster], 4);
        // The batch takes the corners in strip order 0, 1, 3, 2.
        const float want[4][2] = {
            {c.px + c.a, c.b}, {c.px + c.b, -c.a}, {c.px - c.b, c.a}, {c.px - c.a, -c.b}};
        for (int v = 0; v < 4; ++v) {
            float x, y;
            Corner(cluster, v, &x, &y);
            EXPECT_NEAR(x, want[v][0], 1e-4f) << "vertex " << v;
            EXPECT_NEAR(y, want[v][1], 1e-4f) << "vertex " << v;
        }
    }
    // Level with the eye the square does not turn at all.
    FlareNode level;
    level.vPos = bVector3(3.0f, 0.0f, 0.0f);
    level.fSize = 2.0f;
    delete pPostR;
    pPostR = new postRender;
    ASSERT_TRUE(pPostR->setTextureAndAlpha(FlareHandler::pGlowTex, 3));
    FlareHandler::AddFace(&level, 0.0f);
    const int cluster = ClusterOf(FlareHandler::pGlowTex);
    ASSERT_GE(cluster, 0);
    float x, y;
    Corner(cluster, 0, &x, &y);
    EXPECT_NEAR(x, 3.0f + 1.38315f, 1e-4f);
}

} // namespace
