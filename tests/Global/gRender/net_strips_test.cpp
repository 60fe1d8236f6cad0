// The goal nets' strips: which mesh vertices each strip takes, the texture
// coordinates written once per buffer, the reflection, and one buffer set
// per goal end.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/gRender/RenderGame.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"

namespace {

// Replaces the strip senders with a recorder and checks what DrawNetMesh hands them. Record
// appends each call's pointer, count and third argument to gSent, and the tests then read the
// vertices through those pointers. The strips are not copied, so a later draw into the same buffer
// shows through older entries. Mesh gives vertex i an x of i, so a strip vertex's x names the mesh
// vertex it came from. The fixture empties gSent and sets the senders and fullgeom before each
// test, since all of them are globals.
struct SentStrip {
    const tNetStripVertex* strip;
    int count;
    int first;
};
std::vector<SentStrip> gSent;

void Record(void* strip, int count, int first, int) { gSent.push_back({static_cast<tNetStripVertex*>(strip), count, first}); }

class NetStrips : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSent.clear();
        renderNetStripFull = Record;
        // Left null so that a draw taking the reduced path records nothing unless the test
        // installs a sender.
        renderNetStripFast = nullptr;
        fullgeom = 1;
    }
    void TearDown() override
    {
        renderNetStripFull = nullptr;
        fullgeom = 1;
    }

    // A mesh whose vertex i lies at (i, sign * (100 + i), 2 + i).
    static std::vector<bVector3> Mesh(int count, float sign)
    {
        // With sign -1, vertex 16 lies at (16, -116, 18); the sign of y decides which goal end's
        // buffers the draw fills.
        std::vector<bVector3> v;
        for (int i = 0; i < count; ++i)
            v.emplace_back(static_cast<float>(i), sign * (100.0f + static_cast<float>(i)), 2.0f + static_cast<float>(i));
        return v;
    }
};

TEST_F(NetStrips, TopPanelFollowsTheIndexTableThenItsReflection)
{
    std::vector<bVector3> mesh = Mesh(NET_TOP_VERTS, -1.0f);
    DrawNetMesh(mesh.data(), true, false);
    ASSERT_EQ(gSent.size(), 8u);
    const int lengths[4] = {19, 21, 22, 22};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(gSent[k].count, lengths[k % 4]) << k;
        // The flag is 1 for the opening strip alone, so the other seven, reflections included,
        // share that strip's batch.
        EXPECT_EQ(gSent[k].first, k == 0 ? 1 : 0) << k;
    }
    // Strip 1 starts 16, 16, 7, 17 and ends 25, 26.
    const tNetStripVertex* s1 = gSent[1].strip;
    const int expected[] = {16, 16, 7, 17};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s1[i].x, static_cast<float>(expected[i])) << i;
    EXPECT_EQ(s1[20].x, 26.0f);
    EXPECT_EQ(s1[20].w, 0.0f);
    // The reflection: the same strips, z negated.
    const tNetStripVertex* r1 = gSent[5].strip;
    // Reflections follow the four upright strips, so strip k pairs with k + 4. The first vertex
    // here has z 18 and its mirror -18.
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(r1[i].x, s1[i].x);
        EXPECT_EQ(r1[i].z, -s1[i].z);
        EXPECT_EQ(r1[i].s, s1[i].s);
        EXPECT_EQ(r1[i].t, s1[i].t);
    }
}

TEST_F(NetStrips, TextureCoordinatesRunBySteps)
{
    std::vector<bVector3> mesh = Mesh(NET_TOP_VERTS, -1.0f);
    DrawNetMesh(mesh.data(), true, false);
    const tNetStripVertex* s0 = gSent[0].strip;
    const tNetStripVertex* s2 = gSent[2].strip;
    // Pairs share s; upper rows take the strip's t, lower rows t + 1/6.
    EXPECT_EQ(s0[0].s, 0.0f);
    EXPECT_EQ(s0[1].s, 0.0f);
    EXPECT_FLOAT_EQ(s0[2].s, 1.0f / 15.0f);
    EXPECT_EQ(s0[0].t, 1.0f);
    EXPECT_FLOAT_EQ(s0[1].t, 1.0f + 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(s2[0].t, 1.0f + 2.0f / 6.0f);
    EXPECT_EQ(s0[0].q, 1.0f);
    EXPECT_EQ(s0[0].r, 128.0f);
    EXPECT_EQ(s0[0].a, 0x4B000080u);

    // Without this the side panel's strips would land after the top's eight and the indices below
    // would be wrong.
    gSent.clear();
    std::vector<bVector3> side = Mesh(NET_SIDE_ROWS * NET_SIDE_COLUMNS, -1.0f);
    DrawNetMesh(side.data(), false, false);
    ASSERT_EQ(gSent.size(), 10u);
    const tNetStripVertex* k2 = gSent[2].strip;
    EXPECT_EQ(gSent[2].count, 34);
    // Strip k alternates rows k and k + 1 column by column.
    EXPECT_EQ(k2[0].x, 2.0f * 17.0f);
    EXPECT_EQ(k2[1].x, 3.0f * 17.0f);
    EXPECT_EQ(k2[33].x, 3.0f * 17.0f + 16.0f);
    EXPECT_FLOAT_EQ(k2[2].s, 0.117646f);
    EXPECT_FLOAT_EQ(k2[0].t, 1.0f + 2.0f * 0.166666f);
    // The side panel's steps are rounded decimals: this comes to 1.499932, not 1.5, and the float
    // comparison is tight enough to tell them apart.
    EXPECT_FLOAT_EQ(k2[1].t, 1.0f + 2.0f * 0.166666f + 0.1666f);
}

TEST_F(NetStrips, EachGoalEndKeepsItsOwnBuffers)
{
    std::vector<bVector3> near = Mesh(NET_TOP_VERTS, -1.0f), far = Mesh(NET_TOP_VERTS, 1.0f);
    DrawNetMesh(near.data(), true, false);
    const tNetStripVertex* nearStrip = gSent[0].strip;
    gSent.clear();
    DrawNetMesh(far.data(), true, false);
    EXPECT_NE(gSent[0].strip, nearStrip);
    EXPECT_EQ(gSent[0].strip, GetNetStrips(1, true, false));
    EXPECT_EQ(nearStrip, GetNetStrips(0, true, false));
    // Entry 4 of strip 0 takes mesh vertex 0, hence y of plus or minus 100.
    EXPECT_EQ(gSent[0].strip[4].y, 100.0f);
    EXPECT_EQ(nearStrip[4].y, -100.0f);
    EXPECT_EQ(gSent[0].strip[1].t, nearStrip[1].t);

    // Positions follow the mesh every frame; the look stays.
    for (bVector3& v : near)
        v.z += 10.0f;
    gSent.clear();
    DrawNetMesh(near.data(), true, false);
    // Vertex 0 starts at z 2 and was raised by 10.
    EXPECT_EQ(gSent[0].strip[4].z, 12.0f);
    EXPECT_FLOAT_EQ(gSent[0].strip[1].t, 1.0f + 1.0f / 6.0f);
}

TEST_F(NetStrips, TheFastSenderServesReducedGeometry)
{
    fullgeom = 0;
    std::vector<bVector3> mesh = Mesh(NET_TOP_VERTS, -1.0f);
    DrawNetMesh(mesh.data(), true, false);
    // The full sender is still installed, so an empty record shows that a null fast sender does
    // not fall back to it.
    EXPECT_TRUE(gSent.empty());
    renderNetStripFast = Record;
    DrawNetMesh(mesh.data(), true, false);
    EXPECT_EQ(gSent.size(), 8u);
    renderNetStripFast = nullptr;
}

} // namespace
