// The post-render batcher's clusters: claiming by texture and blend mode,
// the quad limit, exhaustion, subdivision, strips and the frame switch.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/gRender/RenderGame.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUpacket.h"

namespace {

// Drives postRender through its calls and reads the outcome straight from the batch in postDATAp
// and from currentCluster. Choosing a texture or blend mode picks or claims a cluster, adding
// quads or strip points appends vertices to it, and EndFrame swaps the two batches of postDATAdb
// and empties the one swapped in. When all 54 clusters are taken currentCluster becomes -1, and
// additions are dropped until EndFrame. The tests depend on clusters being claimed in rising order
// from 0, so an expected index follows from the calls made before it.
float AsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Texture identities only: the batcher never looks inside a texture until
// it draws.
DadiTexture* FakeTexture(int n) { return reinterpret_cast<DadiTexture*>(static_cast<uintptr_t>(0x1000 + 0x100 * n)); }

// Each test gets a new batcher, whose two batches start out free. The corners form a unit square,
// listed around its edge rather than in strip order.
class PostRenderBatch : public ::testing::Test {
protected:
    postRender* batcher = nullptr;
    bVector3 c0{0.0f, 0.0f, 0.0f}, c1{1.0f, 0.0f, 0.0f}, c2{1.0f, 1.0f, 0.0f}, c3{0.0f, 1.0f, 0.0f};
    bVector2 uv0{0.0f, 0.0f}, uv1{1.0f, 0.0f}, uv2{1.0f, 1.0f}, uv3{0.0f, 1.0f};

    void SetUp() override { batcher = new postRender; }
    void TearDown() override { delete batcher; }

    void addQuad(unsigned int colour = 0x80FFFFFFu) { batcher->addRectangle(&c0, &c1, &c2, &c3, &uv0, &uv1, &uv2, &uv3, colour, 0); }
    int verts(int cluster) const { return postDATAp->numVerts[cluster]; }
    // Sums over the clusters because one call can spill from a full cluster into another, which a
    // count of the current cluster alone would miss.
    int totalVerts() const
    {
        int n = 0;
        for (int c = 0; c < postDATAp->numClusters; ++c)
            n += postDATAp->numVerts[c];
        return n;
    }
};

// Modes 1 and 2 share a code, and 7, 9 and -1 give the same one as mode 0. Modes 3, 5 and 8 set
// bits above the low 32, so the code has to stay 64 bits wide.
TEST(PostRenderModes, AlphaCodesFollowTheBlendModeTable)
{
    const struct {
        int mode;
        uint64_t code;
    } cases[] = {{0, 0x44}, {1, 0x48}, {2, 0x48}, {3, 0x8000000029ull}, {4, 0x46}, {5, 0x80000000E1ull},
                 {6, 0x2A}, {7, 0x44}, {8, 0x8000000009ull}, {9, 0x44}, {-1, 0x44}};
    for (const auto& c : cases)
        EXPECT_EQ(GetAlphaCode(c.mode), c.code) << c.mode;
}

// A built batch is not a free one: its vertex counts stand at capacity and its textures are null,
// which means untextured. A free cluster has POSTRENDER_FREE_CLUSTER and a count of zero.
TEST(PostRenderModes, BuiltBatchIsUntexturedAndFull)
{
    tGeomPostRender* b = BuildGeoPostRender(3, 20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->numClusters, 3);
    EXPECT_EQ(b->next, nullptr);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(b->numVerts[c], 20);
        EXPECT_EQ(b->arTEX[c], nullptr);
        EXPECT_EQ(b->psxTEX[c], 0u);
        EXPECT_EQ(b->regAlpha[c], 0x44u);
        // The vector unit reads the vertices by DMA: quadword-aligned.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->xyzwP[c]) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->stqrgbaP[c]) % 16, 0u);
    }
}

TEST_F(PostRenderBatch, StartsWithEveryClusterFree)
{
    ASSERT_EQ(postDATAp, postDATAdb[0]);
    for (tGeomPostRender* b : postDATAdb) {
        EXPECT_EQ(b->numClusters, 54);
        EXPECT_EQ(b->startCluster, 0);
        for (int c = 0; c < 54; ++c) {
            EXPECT_EQ(b->arTEX[c], POSTRENDER_FREE_CLUSTER);
            EXPECT_EQ(b->numVerts[c], 0);
            EXPECT_EQ(b->regAlpha[c], 0x44u);
            EXPECT_EQ(b->regFBA[c], 0);
        }
    }
    EXPECT_EQ(currentCluster, 0);
}

TEST_F(PostRenderBatch, QuadIsPackedAsAStripWithColourInTheLowBits)
{
    batcher->setTexture(FakeTexture(1));
    ASSERT_EQ(currentCluster, 0);
    EXPECT_EQ(postDATAp->arTEX[0], FakeTexture(1));
    bVector2 a{0.25f, 0.5f}, b{0.75f, 0.5f}, c{0.75f, 1.0f}, d{0.25f, 1.0f};
    batcher->addRectangle(&c0, &c1, &c2, &c3, &a, &b, &c, &d, 0x7F102030u, 1);
    ASSERT_EQ(verts(0), 4);
    EXPECT_EQ(Col, 0x7F102030u);
    // Corners go in the order c0, c1, c3, c2; the first two draw nothing.
    const bVector3* corners[4] = {&c0, &c1, &c3, &c2};
    const bVector2* uvs[4] = {&a, &b, &d, &c};
    for (int i = 0; i < 4; ++i) {
        const _DATA16& p = postDATAp->xyzwP[0][i];
        EXPECT_EQ(AsFloat(p.word[0]), corners[i]->x) << i;
        EXPECT_EQ(AsFloat(p.word[1]), corners[i]->y) << i;
        // 0x8000 marks a vertex that ends no triangle. With it on the first two vertices, a quad
        // draws two triangles at its third and fourth and does not join the quad before it.
        EXPECT_EQ(p.word[3], i < 2 ? 0x8000u : 0u) << i;
        const _DATA16& t = postDATAp->stqrgbaP[0][i];
        // Red, green and blue replace the low byte of the three texture floats, while alpha has a
        // word of its own. Near 1.0 a changed low byte moves a float by at most about 0.00003,
        // hence the tolerance of 1e-4 below.
        EXPECT_EQ(t.word[0] & 0xFF, 0x10u);
        EXPECT_EQ(t.word[1] & 0xFF, 0x20u);
        EXPECT_EQ(t.word[2] & 0xFF, 0x30u);
        EXPECT_EQ(t.word[3], 0x7Fu);
        EXPECT_NEAR(AsFloat(t.word[0]), uvs[i]->x, 1e-4f);
        EXPECT_NEAR(AsFloat(t.word[1]), uvs[i]->y, 1e-4f);
        EXPECT_NEAR(AsFloat(t.word[2]), 1.0f, 1e-4f);
    }

    // The other colour forms pack to the same 0xAARRGGBB.
    int rgba[4] = {0x10, 0x20, 0x30, 0x7F};
    batcher->addRectangle(&c0, &c1, &c2, &c3, &a, &b, &c, &d, rgba);
    // The float form takes channels on the 0 to 255 scale, not 0 to 1: 16.0 becomes 0x10 and 127.0
    // becomes 0x7F.
    batcher->addRectangle(&c0, &c1, &c2, &c3, &a, &b, &c, &d, 16.0f, 32.0f, 48.0f, 127.0f);
    ASSERT_EQ(verts(0), 12);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(std::memcmp(&postDATAp->stqrgbaP[0][i], &postDATAp->stqrgbaP[0][i % 4], 16), 0) << i;
    // Untextured form: zero coordinates apart from the colour.
    batcher->addRectangle(&c0, &c1, &c2, &c3, 0xFF606060u);
    ASSERT_EQ(verts(0), 16);
    // Comparing the whole word, not just its low byte, shows that the coordinate bits are zero.
    EXPECT_EQ(postDATAp->stqrgbaP[0][12].word[0], 0x60u);
    EXPECT_EQ(postDATAp->stqrgbaP[0][12].word[3], 0xFFu);
}

TEST_F(PostRenderBatch, FullClusterMovesToAnotherWithTheSameTextureAndMode)
{
    batcher->setTextureAndAlpha(FakeTexture(1), 1);
    batcher->setTextureAndAlpha(FakeTexture(2), 3);   // cluster 1 in between
    batcher->setTextureAndAlpha(FakeTexture(1), 1);
    ASSERT_EQ(currentCluster, 0);
    // 48 quads of 4 vertices make the limit of 192. The batcher stays on the full cluster until
    // another quad arrives.
    for (int q = 0; q < 48; ++q)
        addQuad();
    EXPECT_EQ(verts(0), 192);
    EXPECT_EQ(currentCluster, 0);
    addQuad();
    EXPECT_EQ(verts(0), 192);
    // Cluster 1 belongs to the other texture, so the 49th quad goes to cluster 2, which takes over
    // the texture, blend code and mode of cluster 0.
    EXPECT_EQ(currentCluster, 2);
    EXPECT_EQ(verts(2), 4);
    EXPECT_EQ(postDATAp->arTEX[2], FakeTexture(1));
    EXPECT_EQ(postDATAp->regAlpha[2], 0x48u);
    EXPECT_EQ(postDATAp->type[2], 1);
    EXPECT_EQ(verts(1), 0);

    // A later request for that texture and mode finds the cluster with room.
    batcher->setTextureAndAlpha(FakeTexture(2), 3);
    EXPECT_EQ(currentCluster, 1);
    EXPECT_EQ(batcher->setTextureAndAlpha(FakeTexture(1), 1), 1);
    EXPECT_EQ(currentCluster, 2);
    // setTexture reuses by texture alone.
    batcher->setTexture(FakeTexture(1));
    // Cluster 0 carries this texture too, but it is full and is passed over.
    EXPECT_EQ(currentCluster, 2);
}

TEST_F(PostRenderBatch, ExhaustionDropsEverythingUntilTheFrameEnds)
{
    // Different textures cannot share a cluster, so these claim 0 to 53 and the next request finds
    // none left.
    for (int t = 0; t < 54; ++t)
        batcher->setTexture(FakeTexture(t));
    ASSERT_EQ(currentCluster, 53);
    batcher->setTexture(FakeTexture(99));
    EXPECT_EQ(currentCluster, -1);
    const int before = totalVerts();
    int rgba[4] = {1, 2, 3, 4};
    addQuad();
    batcher->addRectangle(&c0, &c1, &c2, &c3, 0xFFFFFFFFu);
    batcher->addRectangle(&c0, &c1, &c2, &c3, &uv0, &uv1, &uv2, &uv3, rgba);
    batcher->newAddTriStripPoint(&c0, &uv0, rgba, true);
    // A known texture does not bring it back either.
    batcher->setTexture(FakeTexture(0));
    // Returns 0 when no cluster could be selected, against 1 on success.
    EXPECT_EQ(batcher->setTextureAndAlpha(FakeTexture(0), 0), 0);
    batcher->setAlpha(3);
    batcher->setTest(0);
    EXPECT_EQ(currentCluster, -1);
    EXPECT_EQ(totalVerts(), before);

    // A draw in between restarts the walk at 0 but stays exhausted.
    bMatrix4x4 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    batcher->drawAll(identity);
    // After a draw the next walk starts at currentCluster + 1, which is 0 when currentCluster is
    // -1. That alone must not reopen the batch, as the next request shows.
    EXPECT_EQ(postDATAp->startCluster, 0);
    batcher->setTexture(FakeTexture(0));
    EXPECT_EQ(currentCluster, -1);

    batcher->EndFrame();
    EXPECT_EQ(currentCluster, 0);
    batcher->setTexture(FakeTexture(99));
    // The other batch is empty, so the texture refused before now gets its first cluster.
    EXPECT_EQ(currentCluster, 0);
    addQuad();
    EXPECT_EQ(verts(0), 4);
}

// The cell count depends on the first edge alone: with an edge of 1.0 the quad stays whole
// although its other side is 3 long. The cases fit half the edge rounded down, at least 2 once an
// edge is over 2.0 and at most 8, so 2.5 gives 2, 7.0 gives 3 and 100.0 gives 8.
TEST_F(PostRenderBatch, LongQuadsAreSplitIntoCells)
{
    struct Case {
        float edge;
        int cells;   // per side; 1 means not split
    };
    const Case cases[] = {{1.0f, 1}, {2.0f, 1}, {2.5f, 2}, {5.0f, 2}, {7.0f, 3}, {16.0f, 8}, {100.0f, 8}};
    for (const Case& c : cases) {
        // Two switches return to the same batch, emptied, so the vertex totals below start from
        // zero for each case.
        batcher->EndFrame();
        batcher->EndFrame();
        batcher->setTexture(FakeTexture(1));
        bVector3 a(0.0f, 0.0f, 0.0f), b(c.edge, 0.0f, 0.0f), d(c.edge, 3.0f, 0.0f), e(0.0f, 3.0f, 0.0f);
        batcher->addRectangle(&a, &b, &d, &e, &uv0, &uv1, &uv2, &uv3, 0x80FFFFFFu, 1);
        // 8 by 8 cells make 256 vertices, more than the 192 one cluster holds, so the sum has to
        // run over several clusters.
        EXPECT_EQ(totalVerts(), 4 * c.cells * c.cells) << c.edge;
        // The first cell: its second corner a step along the first edge, its
        // last a step down the left edge, with texture coordinates to match.
        const float step = 1.0f / static_cast<float>(c.cells);
        EXPECT_NEAR(AsFloat(postDATAp->xyzwP[0][1].word[0]), c.edge * step, 1e-4f) << c.edge;
        // Vertex 2 is the cell's lower left corner, not the one opposite the first, because quads
        // are stored in strip order.
        EXPECT_NEAR(AsFloat(postDATAp->xyzwP[0][2].word[1]), 3.0f * step, 1e-4f) << c.edge;
        EXPECT_NEAR(AsFloat(postDATAp->stqrgbaP[0][1].word[0]), step, 1e-3f) << c.edge;
        // Without the switch nothing is split.
        batcher->addRectangle(&a, &b, &d, &e, &uv0, &uv1, &uv2, &uv3, 0x80FFFFFFu, 0);
        EXPECT_EQ(totalVerts(), 4 * c.cells * c.cells + 4) << c.edge;
    }
}

TEST_F(PostRenderBatch, SplitUsesTheGameDivisionOutsideFullGeometry)
{
    const int saved = fullgeom;
    const float savedGame = fDivGame;
    fullgeom = 0;
    fDivGame = 4.0f;
    batcher->setTexture(FakeTexture(1));
    bVector3 a(0.0f, 0.0f, 0.0f), b(13.0f, 0.0f, 0.0f), d(13.0f, 3.0f, 0.0f), e(0.0f, 3.0f, 0.0f);
    // 13 / 4 is 3.25, cut to 3 cells a side, which gives 36 vertices. A divisor of 2 would give 6
    // a side.
    batcher->addRectangle(&a, &b, &d, &e, &uv0, &uv1, &uv2, &uv3, 0x80FFFFFFu, 1);
    EXPECT_EQ(totalVerts(), 4 * 3 * 3);
    // Both globals outlive the test, so they are put back for the tests that run after it.
    fullgeom = saved;
    fDivGame = savedGame;
}

TEST_F(PostRenderBatch, ChangingTheBlendOfAUsedClusterMovesOn)
{
    batcher->setTexture(FakeTexture(1));
    batcher->setAlpha(1);   // nothing added yet: set in place
    EXPECT_EQ(currentCluster, 0);
    EXPECT_EQ(postDATAp->regAlpha[0], 0x48u);
    addQuad();
    // What counts is the register value, not the mode number: modes 1 and 2 both give 0x48, so the
    // quad already added keeps its blend and just the stored type changes.
    batcher->setAlpha(2);   // the same ALPHA value: stays
    EXPECT_EQ(currentCluster, 0);
    EXPECT_EQ(postDATAp->type[0], 2);
    // A cluster has one blend code for all its vertices. Changing it in place would alter the quad
    // already there, so a new cluster with the same texture takes over.
    batcher->setAlpha(4);
    EXPECT_EQ(currentCluster, 1);
    EXPECT_EQ(postDATAp->arTEX[1], FakeTexture(1));
    EXPECT_EQ(postDATAp->regAlpha[1], 0x46u);
    EXPECT_EQ(postDATAp->regAlpha[0], 0x48u);
    addQuad();
    EXPECT_EQ(verts(0), 4);
    EXPECT_EQ(verts(1), 4);
    // Unlike a new blend, a new test is written in place even though cluster 1 already holds a
    // quad, so it applies to that quad as well.
    batcher->setTest(0x30001);
    EXPECT_EQ(postDATAp->regTest[1], 0x30001u);
    EXPECT_EQ(postDATAp->regTest[0], POSTRENDER_DEFAULT_TEST);
}

TEST_F(PostRenderBatch, StripPointsDrawFromTheThirdPointOfEachStrip)
{
    // A null texture is a valid request and claims a cluster for untextured drawing.
    batcher->setTexture(nullptr);
    int rgba[4] = {255, 0, 0, 128};
    for (int strip = 0; strip < 2; ++strip)
        for (int i = 0; i < 5; ++i) {
            bVector3 p(static_cast<float>(i), static_cast<float>(strip), 0.0f);
            // The last argument starts a new strip. Both strips lie back to back in one cluster,
            // and marking points 5 and 6 keeps triangles from forming between the end of the first
            // and the start of the second.
            batcher->newAddTriStripPoint(&p, &uv0, rgba, i == 0);
        }
    ASSERT_EQ(verts(0), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(postDATAp->xyzwP[0][i].word[3], i % 5 < 2 ? 0x8000u : 0u) << i;
        EXPECT_EQ(postDATAp->stqrgbaP[0][i].word[0] & 0xFF, 255u);
        EXPECT_EQ(postDATAp->stqrgbaP[0][i].word[3], 128u);
    }
}

// The reset applies to the batch being switched to, not the one being left, so a finished batch
// keeps its contents until the second EndFrame after it was filled.
TEST_F(PostRenderBatch, EndFrameSwitchesBatchesAndResetsTheNewOne)
{
    batcher->setTextureAndAlpha(FakeTexture(3), 5);
    batcher->setTest(1);
    addQuad();
    tGeomPostRender* first = postDATAp;
    batcher->EndFrame();
    ASSERT_EQ(postDATAp, postDATAdb[1]);
    EXPECT_EQ(first->numVerts[0], 4);   // left for the vector unit to read
    batcher->setTexture(FakeTexture(4));
    addQuad();
    postDATAp->regFBA[0] = 1;
    batcher->EndFrame();
    ASSERT_EQ(postDATAp, first);
    EXPECT_EQ(currentCluster, 0);
    for (int c = 0; c < 54; ++c) {
        EXPECT_EQ(first->arTEX[c], POSTRENDER_FREE_CLUSTER);
        EXPECT_EQ(first->numVerts[c], 0);
        EXPECT_EQ(first->regAlpha[c], 0x44u);
        EXPECT_EQ(first->regTest[c], 0x517FBu);
        EXPECT_EQ(first->psxTEX[c], 0u);
    }
    // The batch just left still has its quad, as the first one did after the first switch.
    EXPECT_EQ(postDATAdb[1]->numVerts[0], 4);
}

// The results fit cheap estimates without a square root: in 3D the longest side plus a quarter of
// the other two, 12 + 7 / 4 = 13.75 where the true length is 13; in 2D the longer side plus half
// the shorter, 4 + 3 / 2 = 5.5 where it is 5. Signs and the order of the axes make no difference.
TEST(PostRenderDistances, QuickDistances)
{
    EXPECT_FLOAT_EQ(qdist3d(0, 0, 0, 3, 4, 12), 13.75f);
    EXPECT_FLOAT_EQ(qdist3d(3, 4, 12, 0, 0, 0), 13.75f);
    EXPECT_FLOAT_EQ(qdist3d(0, 0, 0, -12, 3, -4), 13.75f);
    EXPECT_FLOAT_EQ(qdist(0, 0, 3, 4), 5.5f);
    EXPECT_FLOAT_EQ(qdist(0, 0, -4, 3), 5.5f);
    EXPECT_FLOAT_EQ(qdist3d(1, 1, 1, 1, 1, 1), 0.0f);
}

} // namespace
