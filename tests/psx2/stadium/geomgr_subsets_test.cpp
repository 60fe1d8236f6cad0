// The arena strip data split into its seven subsets by the flags of the
// strip after each material header, the clamp flag of each material group,
// and the bytes the chains are counted at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/psx2/stadium/geomgr_fixture.h"

using namespace geomgr;

namespace {

constexpr uint32_t R = STRIP_FLAG_REFLECTED;
constexpr uint32_t ROOF = STRIP_FLAG_ROOF;
constexpr uint32_t T = STRIP_FLAG_TRANSPARENT;
constexpr uint32_t G = STRIP_FLAG_GLASS;
constexpr uint32_t ICE = STRIP_FLAG_ICE;

struct Expected {
    int first;  // the strip whose material header starts the subset; -1 none
    int count;
};

TEST_F(GeoManagerTest, SubsetsFollowTheFlagRules)
{
    // Subsets in the order stadiumGeo, reflectGeo, roofGeo, stadiumTransGeo,
    // glassTransGeo, iceGeo, roofTransGeo.
    const struct {
        const char* name;
        std::vector<uint32_t> flags;  // one strip per material header
        Expected sets[7];
    } cases[] = {
        {"all seven in order",
         {0, 0, R, 0, ROOF, T, 0, G, 0, ICE, ROOF},
         {{0, 2}, {2, 2}, {4, 1}, {5, 2}, {7, 2}, {9, 1}, {10, 1}}},
        {"no glass: the transparent geometry runs up to the ice",
         {0, ROOF, T, ICE, 0},
         {{0, 1}, {-1, 0}, {1, 1}, {2, 1}, {-1, 0}, {3, 2}, {-1, 0}}},
        {"no reflection: the roof follows the solid geometry",
         {0, 0, ROOF, T},
         {{0, 2}, {-1, 0}, {2, 1}, {3, 1}, {-1, 0}, {-1, 0}, {-1, 0}}},
        {"flags out of turn are ignored",
         {T, G, ICE, R, ROOF | T, 0},
         {{0, 3}, {3, 1}, {4, 0}, {4, 2}, {-1, 0}, {-1, 0}, {-1, 0}}},
        {"one header starts several subsets",
         {R | ROOF, 0, T | G | ICE, 0},
         {{0, 0}, {0, 0}, {0, 2}, {2, 0}, {2, 0}, {2, 2}, {-1, 0}}},
        {"the roof flag after the ice starts the transparent roof",
         {0, ROOF, T, G, ICE, 0, ROOF, 0},
         {{0, 1}, {-1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 2}}},
        {"solid only", {0, 0, 0}, {{0, 3}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}},
    };
    for (const auto& c : cases) {
        StripData data;
        for (uint32_t f : c.flags)
            data.Row(0, f, 3);
        Geometry g(data, 1);
        Load(g);
        for (int k = 0; k < 7; ++k) {
            const std::string what = std::string(c.name) + ": " + kSubsets[k]->m_szName;
            EXPECT_EQ(kSubsets[k]->m_nStripCount, c.sets[k].count) << what;
            if (c.sets[k].first < 0)
                EXPECT_EQ(kSubsets[k]->m_pData, nullptr) << what;
            else
                EXPECT_EQ(kSubsets[k]->m_pData, g.Material(c.sets[k].first)) << what;
        }
        ClearManager();
    }
}

TEST_F(GeoManagerTest, StripsWithoutAHeaderNeitherCountNorSwitch)
{
    // The reflected flag on a strip with no material header of its own is
    // not read: only the strip after a header decides.
    StripData data;
    data.Row(0, 0, 3).Row(StripData::kNoHeader, R, 3).Row(0, 0, 3).Row(1, R, 3).Row(StripData::kNoHeader, 0, 4);
    Geometry g(data, 2);
    Load(g);
    EXPECT_EQ(stadiumGeo.m_nStripCount, 2);
    EXPECT_EQ(stadiumGeo.m_pData, g.Material(0));
    EXPECT_EQ(reflectGeo.m_nStripCount, 1);
    EXPECT_EQ(reflectGeo.m_pData, g.Material(3));
}

TEST_F(GeoManagerTest, AnotherArenasSubsetsAreForgotten)
{
    StripData full;
    for (uint32_t f : {0u, R, ROOF, T, G, ICE, ROOF})
        full.Row(0, f, 3);
    Geometry first(full, 1);
    Load(first);
    ASSERT_EQ(roofTransGeo.m_nStripCount, 1);
    stadiumGeoManager.DetachFromGeoStripStruct();

    // The next arena has solid geometry only: nothing may still point into
    // the strips of the one before.
    StripData solid;
    solid.Row(0, 0, 3).Row(0, 0, 3);
    Geometry second(solid, 1);
    Load(second);
    EXPECT_EQ(stadiumGeo.m_nStripCount, 2);
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(kSubsets[k]->m_pData, nullptr) << kSubsets[k]->m_szName;
        EXPECT_EQ(kSubsets[k]->m_nStripCount, 0) << kSubsets[k]->m_szName;
    }
}

TEST_F(GeoManagerTest, DataWithoutAnEndStopsAtItsLastWholeStrip)
{
    StripData data;
    data.Row(0, 0, 3).Row(0, R, 3).Row(0, ROOF, 3);
    Geometry g(data, 1);
    // The words end inside the third strip's vertices, and there is no end
    // record: the walks stop at the second strip.
    g.geo.howmany = g.strips[2].vertices + 20;
    Load(g);
    EXPECT_EQ(stadiumGeo.m_nStripCount, 1);
    EXPECT_EQ(reflectGeo.m_nStripCount, 1);
    EXPECT_EQ(roofGeo.m_pData, nullptr);
    EXPECT_EQ(countTriGeom(&g.geo), 16 + 2 * 80);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    EXPECT_EQ(stadiumGeoManager.m_bRebuildDMAPackets, false);
}

TEST_F(GeoManagerTest, TexturesClampWhenEveryCoordinateIsNearTheTexture)
{
    // Each group is one material header with its strips; the flag goes on
    // the strip after the header and is set or cleared whatever it was.
    const struct {
        const char* name;
        float s, t;  // one vertex's coordinates; the others are at 0.5
        bool clamp;
    } cases[] = {
        {"within", 0.5f, 0.5f, true},
        {"at the edges of the margin", -0.03f, 1.03f, true},
        {"s of 1.04", 1.04f, 0.5f, false},
        {"t of 1.04", 0.5f, 1.04f, false},
        {"s below -0.03", -0.04f, 0.5f, false},
        {"t below -0.03", 0.5f, -0.04f, false},
    };
    for (const auto& c : cases) {
        std::vector<Vertex> odd = {{0, 0, 1}, {0, 0, 0}, {1, 0, 1}};
        odd[1].s = c.s;
        odd[1].t = c.t;
        StripData data;
        // Group of material 0, flagged in the file: two strips, the second
        // (with no header) holding the odd vertex.
        data.Row(0, STRIP_FLAG_CLAMP, 3).Strip(StripData::kNoHeader, 0, odd);
        // Group of material 1, within, not flagged.
        data.Row(1, 0, 4);
        Geometry g(data, 2);
        Load(g);
        stadiumGeoManager.SetTexturesToClamp();
        EXPECT_EQ((g.Flags(0) & STRIP_FLAG_CLAMP) != 0, c.clamp) << c.name;
        EXPECT_EQ(g.Flags(1) & STRIP_FLAG_CLAMP, 0u) << c.name;
        EXPECT_NE(g.Flags(2) & STRIP_FLAG_CLAMP, 0u) << c.name;
        ClearManager();
    }
}

TEST_F(GeoManagerTest, AHeaderWithoutMaterialStaysInTheGroupBeforeIt)
{
    std::vector<Vertex> outside = {{0, 0, 1}, {0, 0, 0}, {1, 0, 1}};
    outside[2].s = 2.0f;
    StripData data;
    data.Row(3, STRIP_FLAG_CLAMP, 3).Strip(0xFFFFFFFFu, STRIP_FLAG_CLAMP, outside).Row(4, 0, 3);
    Geometry g(data, 5);
    Load(g);
    stadiumGeoManager.SetTexturesToClamp();
    // The coordinate under the material-less header spoils material 3's
    // group; that header itself is neither set nor cleared.
    EXPECT_EQ(g.Flags(0) & STRIP_FLAG_CLAMP, 0u);
    EXPECT_NE(g.Flags(1) & STRIP_FLAG_CLAMP, 0u);
    EXPECT_NE(g.Flags(2) & STRIP_FLAG_CLAMP, 0u);
    // Strips before the first group belong to none.
    StripData lead;
    lead.Strip(0xFFFFFFFFu, 0, outside).Row(0, 0, 3);
    Geometry h(lead, 1);
    ClearManager();
    Load(h);
    stadiumGeoManager.SetTexturesToClamp();
    EXPECT_EQ(h.Flags(0) & STRIP_FLAG_CLAMP, 0u);
    EXPECT_NE(h.Flags(1) & STRIP_FLAG_CLAMP, 0u);
}

TEST_F(GeoManagerTest, ChainsAreCountedPerStripAndMaterialChange)
{
    const struct {
        const char* name;
        std::vector<uint32_t> materials;
        int bytes;
    } cases[] = {
        {"no strips", {}, 16},
        {"one strip", {0}, 16 + 80},
        {"one material", {2, 2, 2}, 16 + 3 * 80},
        {"changes between consecutive strips", {0, 0, 1, 0, 1}, 16 + 5 * 80 + 3 * 80},
    };
    for (const auto& c : cases) {
        StripData data;
        for (uint32_t m : c.materials)
            data.Row(m, 0, 4);
        Geometry g(data, 3);
        EXPECT_EQ(countTriGeom(&g.geo), c.bytes) << c.name;
    }
    EXPECT_EQ(countTriGeom(nullptr), 16);
    // A strip the unpack cannot carry in one block is counted in blocks of
    // at most 85 vertices that share two.
    StripData longStrip;
    longStrip.Row(0, 0, 85).Row(0, 0, 86).Row(0, 0, 168).Row(0, 0, 169);
    Geometry g(longStrip, 1);
    EXPECT_EQ(countTriGeom(&g.geo), 16 + (1 + 2 + 2 + 3) * 80);
}

TEST_F(GeoManagerTest, AttachingSizesThePacketBufferFromTheCount)
{
    StripData data;
    data.Row(0, 0, 3).Row(1, 0, 3);
    Geometry g(data, 2);
    stadiumGeoManager.AttachToGeoStripStruct(&g.geo);
    EXPECT_EQ(stadiumGeoManager.m_pGSP, &g.geo);
    EXPECT_EQ(stadiumGeoManager.m_nCountTriGeomInBytes, 16 + 3 * 80 + 64000);
    EXPECT_NE(stadiumGeoManager.m_pPacketBuffer, nullptr);
    EXPECT_TRUE(stadiumGeoManager.m_bRebuildDMAPackets);
    stadiumGeoManager.DetachFromGeoStripStruct();
    EXPECT_EQ(stadiumGeoManager.m_pGSP, nullptr);
    EXPECT_EQ(stadiumGeoManager.m_pPacketBuffer, nullptr);
}

}  // namespace
