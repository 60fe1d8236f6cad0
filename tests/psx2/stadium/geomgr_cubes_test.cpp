// Camera cubes: the pairs as set up, switching them on and off through the
// list of applied pairs, and what applying one does to the strips: alpha 64
// inside the see-through box, a culled mark on strips wholly in the removal
// box or above 4.5 m, the ice left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/dma/Dma.h"
#include "tests/psx2/stadium/geomgr_fixture.h"

using namespace geomgr;

namespace {

constexpr float kAny = 999999.0f;

struct Box {
    float minX, maxX, minY, maxY, minZ, maxZ;
};

Box SeeThrough(const TwoCubes& c) { return {c.transMINX, c.transMAXX, c.transMINY, c.transMAXY, c.transMINZ, c.transMAXZ}; }
Box Removal(const TwoCubes& c) { return {c.delMINX, c.delMAXX, c.delMINY, c.delMAXY, c.delMINZ, c.delMAXZ}; }

void ExpectBox(const Box& got, const Box& want, const char* what)
{
    EXPECT_FLOAT_EQ(got.minX, want.minX) << what;
    EXPECT_FLOAT_EQ(got.maxX, want.maxX) << what;
    EXPECT_FLOAT_EQ(got.minY, want.minY) << what;
    EXPECT_FLOAT_EQ(got.maxY, want.maxY) << what;
    EXPECT_FLOAT_EQ(got.minZ, want.minZ) << what;
    EXPECT_FLOAT_EQ(got.maxZ, want.maxZ) << what;
}

TEST_F(GeoManagerTest, CameraCubesAreSetUpForEachGameplayCamera)
{
    CameraCubes.sideCubes.currState = 1;
    stadiumGeoManager.InitializeCameraCubes();
    const struct {
        const char* name;
        const TwoCubes& pair;
        Box see, remove;
    } cases[] = {
        {"rafters", CameraCubes.rafterCubes, {0, 0, 0, 0, 0, 0}, {-90, 90, -90, 90, 8, 50}},
        {"side", CameraCubes.sideCubes, {-20, -9, -27.432f, 27.432f, 0.25f, 30}, {-kAny, -8, -kAny, kAny, 0.5f, kAny}},
        {"ice", CameraCubes.iceCubes, {-kAny, kAny, -100, -22.8f, 0.2f, 16}, {-kAny, kAny, -kAny, -28.932f, -100, 100}},
        {"overhead", CameraCubes.overheadCubes, {-kAny, kAny, -100, -22.8f, 0.2f, 30},
         {-kAny, kAny, -kAny, -28.932f, -100, 100}},
    };
    for (const auto& c : cases) {
        ExpectBox(SeeThrough(c.pair), c.see, c.name);
        ExpectBox(Removal(c.pair), c.remove, c.name);
        EXPECT_EQ(c.pair.currState, 0) << c.name;
    }
    // The skills pairs are never used: their boxes hold no point.
    for (const TwoCubes* skills : {&CameraCubes.skillsiceCubes, &CameraCubes.skillsoverheadCubes}) {
        EXPECT_FLOAT_EQ(skills->transMINY, 100);
        EXPECT_FLOAT_EQ(skills->transMAXY, 15);
        EXPECT_FLOAT_EQ(skills->delMINY, kAny);
        EXPECT_FLOAT_EQ(skills->delMAXY, 16);
    }
}

// Solid strips, in order:
//   0  behind the side camera's boards, low: x -12 to -10, z 0.6 to 1.6
//   1  the same x, one vertex down at z 0.4
//   2  high in the stands on the far side: x 10 to 12, z 5 to 6
//   3  on the rink, x -1 to 1, z 0 to 1
//   4  a strip with no vertices
// then the ice: one strip high at the side camera's boards.
class CullTest : public GeoManagerTest {
protected:
    void SetUp() override
    {
        GeoManagerTest::SetUp();
        stadiumGeoManager.InitializeCameraCubes();
        StripData data;
        data.Strip(0, 0, {{-12, 0, 0.6f}, {-12, 0, 1.6f}, {-10, 0, 0.6f}, {-10, 0, 1.6f}});
        data.Strip(0, 0, {{-12, 0, 0.4f}, {-12, 0, 1.6f}, {-10, 0, 0.6f}});
        data.Strip(0, 0, {{10, 0, 5}, {10, 0, 6}, {12, 0, 5}});
        data.Strip(0, 0, {{-1, 0, 0}, {-1, 0, 1}, {1, 0, 0}, {1, 0, 1}});
        data.Strip(0, 0, {});
        data.Strip(0, STRIP_FLAG_ROOF, {{0, 0, 10}, {0, 0, 11}, {1, 0, 10}});
        data.Strip(0, STRIP_FLAG_TRANSPARENT, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
        data.Strip(0, STRIP_FLAG_ICE, {{-12, 0, 6}, {-12, 0, 7}, {-10, 0, 6}});
        geometry = new Geometry(data, 1, {0x1234});
        Load(*geometry);
        ASSERT_EQ(stadiumGeo.m_nStripCount, 5);
        ASSERT_EQ(iceGeo.m_nStripCount, 1);
    }
    void TearDown() override
    {
        GeoManagerTest::TearDown();
        delete geometry;
    }
    Geometry* geometry = nullptr;
};

TEST_F(CullTest, SideCubesMakeTheNearBoardsSeeThroughAndDropWhatIsBehindThem)
{
    Geometry& g = *geometry;
    EXPECT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &CameraCubes.sideCubes));
    EXPECT_EQ(CameraCubes.sideCubes.currState, 1);
    EXPECT_TRUE(stadiumGeoManager.m_bRebuildDMAPackets);

    // All of strip 0 lies below x -8 and above z 0.5: removed; its vertices
    // at x -10 and -12 between z 0.25 and 30 are see-through.
    EXPECT_EQ(g.CullMark(0), 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.Alpha(0, i), 0x3F800040u) << i;
    // Strip 1 has a vertex at z 0.4, outside the removal box: it stays, and
    // that vertex is still inside the see-through box.
    EXPECT_EQ(g.CullMark(1), 0.0f);
    EXPECT_EQ(g.Alpha(1, 0), 0x3F800040u);
    // Strip 2 is on the far side but wholly above 4.5 m: removed, opaque.
    EXPECT_EQ(g.CullMark(2), 1.0f);
    EXPECT_EQ(g.Alpha(2, 0), 0x3F800080u);
    // The rink stays as it is.
    EXPECT_EQ(g.CullMark(3), 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.Alpha(3, i), 0x3F800080u) << i;
    // No vertices: nothing keeps it.
    EXPECT_EQ(g.CullMark(4), 1.0f);
    // The roof is removed too, the transparent geometry on the rink is not.
    EXPECT_EQ(g.CullMark(5), 1.0f);
    EXPECT_EQ(g.CullMark(6), 0.0f);
    // The ice is never touched, even where every rule would remove it.
    EXPECT_EQ(g.CullMark(7), 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.Alpha(7, i), 0x3F800080u) << i;

    // Off: every mark cleared, every alpha back to the loaded word.
    EXPECT_TRUE(stadiumGeoManager.ToggleCameraCube(false, &CameraCubes.sideCubes));
    EXPECT_EQ(CameraCubes.sideCubes.currState, 0);
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(g.CullMark(s), 0.0f) << s;
    EXPECT_EQ(g.Alpha(0, 0), 0x3F800080u);
    EXPECT_EQ(g.Alpha(1, 0), 0x3F800080u);
}

TEST_F(CullTest, BoxesAreOpenAtTheirBounds)
{
    // A vertex on a bound is outside the box: x -9 is the see-through
    // box's edge, x -8 the removal box's.
    Geometry& g = *geometry;
    float* v = g.VertexAt(0, 0);
    v[8] = -9.0f;
    float* w = g.VertexAt(0, 2);
    w[8] = -8.0f;
    ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &CameraCubes.sideCubes));
    EXPECT_EQ(g.Alpha(0, 0), 0x3F800080u);
    EXPECT_EQ(g.Alpha(0, 1), 0x3F800040u);
    EXPECT_EQ(g.CullMark(0), 0.0f);
}

TEST_F(CullTest, SwitchingAPairTwiceIsRefused)
{
    Geometry& g = *geometry;
    TwoCubes& side = CameraCubes.sideCubes;
    EXPECT_FALSE(stadiumGeoManager.ToggleCameraCube(false, &side));
    EXPECT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &side));
    EXPECT_EQ(pListOfCubes[0], &side);
    stadiumGeoManager.m_bRebuildDMAPackets = false;

    // Again on: refused, and the strips are not re-culled (a mark put back
    // by hand stays).
    g.Header(0)[0] = 0.0f;
    EXPECT_FALSE(stadiumGeoManager.ToggleCameraCube(true, &side));
    EXPECT_EQ(g.CullMark(0), 0.0f);
    EXPECT_FALSE(stadiumGeoManager.m_bRebuildDMAPackets);

    // Off and on again applies it afresh.
    EXPECT_TRUE(stadiumGeoManager.ToggleCameraCube(false, &side));
    EXPECT_EQ(pListOfCubes[0], nullptr);
    EXPECT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &side));
    EXPECT_EQ(g.CullMark(0), 1.0f);
    EXPECT_FALSE(stadiumGeoManager.ToggleCameraCube(false, nullptr));
}

TEST_F(CullTest, ThePairAppliedLastDecides)
{
    Geometry& g = *geometry;
    ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &CameraCubes.sideCubes));
    ASSERT_EQ(g.CullMark(0), 1.0f);
    // The ice camera's pair keeps the side boards; the side pair stays in
    // the list beside it.
    ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &CameraCubes.iceCubes));
    EXPECT_EQ(pListOfCubes[0], &CameraCubes.sideCubes);
    EXPECT_EQ(pListOfCubes[1], &CameraCubes.iceCubes);
    EXPECT_EQ(g.CullMark(0), 0.0f);
    EXPECT_EQ(g.Alpha(0, 0), 0x3F800080u);
    // Still above 4.5 m: gone with any pair.
    EXPECT_EQ(g.CullMark(2), 1.0f);
    // Switching the ice pair off restores everything, though the side pair
    // is still on.
    ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(false, &CameraCubes.iceCubes));
    EXPECT_EQ(g.CullMark(2), 0.0f);
    EXPECT_EQ(CameraCubes.sideCubes.currState, 1);
}

TEST_F(CullTest, RestoringCopiesTheSpareWordBack)
{
    // The loaded alpha lives in the vertex's fourth texture word: whatever
    // it holds (the ice's transparency, say) comes back.
    Geometry& g = *geometry;
    float* v = g.VertexAt(3, 0);
    const uint32_t faint = 0x3F800065u;
    std::memcpy(v + 3, &faint, 4);
    stadiumGeoManager.CullSubSet(&stadiumGeo, true, &CameraCubes.sideCubes);
    EXPECT_EQ(g.Alpha(3, 0), faint);
    stadiumGeoManager.CullSubSet(&stadiumGeo, false, nullptr);
    EXPECT_EQ(g.Alpha(3, 0), faint);
    EXPECT_EQ(g.Alpha(0, 0), 0x3F800080u);
    // The ice, asked directly, is still left alone.
    stadiumGeoManager.CullSubSet(&iceGeo, true, &CameraCubes.sideCubes);
    EXPECT_EQ(g.CullMark(7), 0.0f);
    EXPECT_EQ(g.Alpha(7, 0), 0x3F800080u);
}

TEST_F(CullTest, CulledStripsLeaveTheRebuiltChain)
{
    Geometry& g = *geometry;
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    // Texture block, five strip blocks (the empty one is not sent: four)
    // and the RET.
    auto quadwords = [](const stadiumSubSet& set) {
        int n = 1;
        while (set.m_pDMAPacket[n - 1].w[0] != 0x60000000u)
            ++n;
        return n;
    };
    EXPECT_EQ(quadwords(stadiumGeo), 5 + 4 * 5 + 1);
    ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &CameraCubes.sideCubes));
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    // Strips 1 and 3 are left.
    EXPECT_EQ(quadwords(stadiumGeo), 5 + 2 * 5 + 1);
    EXPECT_EQ(stadiumGeo.m_pDMAPacket[5 + 3].w[1], dmaAddress(g.VertexAt(1, 0)));
    EXPECT_EQ(stadiumGeo.m_pDMAPacket[10 + 3].w[1], dmaAddress(g.VertexAt(3, 0)));
}

}  // namespace
