// The packet chain of each subset, word for word: a texture block where the
// material changes, a strip block per strip referring to its vertices in
// place, a RET at the end; culled strips left out; the seven chains laid
// one after the other in the packet buffer.
#include <gtest/gtest.h>

#include <vector>

#include "host/dma/Dma.h"
#include "tests/psx2/stadium/geomgr_fixture.h"

using namespace geomgr;

namespace {

constexpr uint64_t kTexA = 0x0123456789ABCDEFull;
constexpr uint64_t kTexB = 0x00000A5A5A5A5A5Aull;

void Put64(std::vector<uint32_t>& out, uint64_t low, uint64_t high)
{
    out.push_back(static_cast<uint32_t>(low));
    out.push_back(static_cast<uint32_t>(low >> 32));
    out.push_back(static_cast<uint32_t>(high));
    out.push_back(static_cast<uint32_t>(high >> 32));
}

// The blocks as the hardware reads them, from the packet format.
void TextureBlock(std::vector<uint32_t>& out, uint64_t tex0, uint32_t clamp)
{
    out.insert(out.end(), {0x10000004u, 0u, 0x11000000u, 0x50000004u});
    Put64(out, 0x3000000000008001ull, 0xEEE);
    Put64(out, 0, 0x3F);
    Put64(out, tex0, 0x06);
    Put64(out, clamp, 0x08);
}

void StripBlock(std::vector<uint32_t>& out, const float* vertices, int n)
{
    const uint32_t qwc = 3u * static_cast<uint32_t>(n);
    out.insert(out.end(), {0x10000002u, 0u, 0x01000101u, 0x6C028027u});
    Put64(out, 0x302DC00000008003ull, 0x412);
    Put64(out, 0x302E400000008000ull + static_cast<uint64_t>(n), 0x412);
    out.insert(out.end(), {0x40000000u | qwc, dmaAddress(vertices), 0u, 0x6C008029u | qwc << 16});
    out.insert(out.end(), {0x10000000u, 0u, 0u, 0x14000000u});
}

void Ret(std::vector<uint32_t>& out) { out.insert(out.end(), {0x60000000u, 0u, 0u, 0u}); }

std::vector<uint32_t> Words(const void* from, const void* to)
{
    const uint32_t* a = static_cast<const uint32_t*>(from);
    const uint32_t* b = static_cast<const uint32_t*>(to);
    return std::vector<uint32_t>(a, b);
}

std::vector<uint32_t> Built(stadiumSubSet* set)
{
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    std::vector<gentriDef> buffer(512);
    void* end = stadiumGeoManager.BuildTriGeomDMAPacket(set, buffer.data());
    return Words(buffer.data(), end);
}

TEST_F(GeoManagerTest, TwoMaterialsChainWordForWord)
{
    StripData data;
    data.Row(0, STRIP_FLAG_CLAMP, 3).Row(0, 0, 4).Row(1, 0, 5).Row(1, STRIP_FLAG_CLAMP, 6);
    Geometry g(data, 2, {kTexA, kTexB});
    Load(g);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    EXPECT_FALSE(stadiumGeoManager.m_bRebuildDMAPackets);
    // The first strip of a material decides its clamping; the solid chain
    // is the first in the buffer.
    std::vector<uint32_t> expected;
    TextureBlock(expected, kTexA, 5);
    StripBlock(expected, g.VertexAt(0, 0), 3);
    StripBlock(expected, g.VertexAt(1, 0), 4);
    TextureBlock(expected, kTexB, 0);
    StripBlock(expected, g.VertexAt(2, 0), 5);
    StripBlock(expected, g.VertexAt(3, 0), 6);
    Ret(expected);
    ASSERT_EQ(stadiumGeo.m_pDMAPacket, stadiumGeoManager.m_pPacketBuffer);
    const uint32_t* chain = stadiumGeo.m_pDMAPacket->w;
    EXPECT_EQ(Words(chain, chain + expected.size()), expected);
    // A null subset is the solid geometry.
    EXPECT_EQ(Built(nullptr), expected);
}

TEST_F(GeoManagerTest, CulledStripsAreLeftOutOfTheChain)
{
    StripData data;
    data.Row(0, 0, 3).Row(1, 0, 3).Row(0, 0, 4).Row(0, 0, 5);
    Geometry g(data, 2, {kTexA, kTexB});
    Load(g);
    // The first and second strips are culled: the chain starts with the
    // third, whose material is still drawn as a change; the second's
    // material never reaches the chain.
    g.Header(0)[0] = 1.0f;
    g.Header(1)[0] = 1.0f;
    std::vector<uint32_t> expected;
    TextureBlock(expected, kTexA, 0);
    StripBlock(expected, g.VertexAt(2, 0), 4);
    StripBlock(expected, g.VertexAt(3, 0), 5);
    Ret(expected);
    EXPECT_EQ(Built(&stadiumGeo), expected);

    // Only the second culled: material 0 is drawn on both sides of it
    // without a second texture block.
    g.Header(0)[0] = 0.0f;
    expected.clear();
    TextureBlock(expected, kTexA, 0);
    StripBlock(expected, g.VertexAt(0, 0), 3);
    StripBlock(expected, g.VertexAt(2, 0), 4);
    StripBlock(expected, g.VertexAt(3, 0), 5);
    Ret(expected);
    EXPECT_EQ(Built(&stadiumGeo), expected);
}

TEST_F(GeoManagerTest, SubsetsWithoutStripsAreALoneRet)
{
    // Transparent geometry straight into the ice: no glass.
    StripData data;
    data.Row(0, 0, 3).Row(0, STRIP_FLAG_ROOF, 3).Row(0, STRIP_FLAG_TRANSPARENT, 3).Row(1, STRIP_FLAG_ICE, 4);
    Geometry g(data, 2, {kTexA, kTexB});
    Load(g);
    ASSERT_EQ(glassTransGeo.m_pData, nullptr);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    std::vector<uint32_t> lone;
    Ret(lone);
    for (stadiumSubSet* set : {&glassTransGeo, &reflectGeo, &roofTransGeo}) {
        ASSERT_NE(set->m_pDMAPacket, nullptr) << set->m_szName;
        EXPECT_EQ(Words(set->m_pDMAPacket, set->m_pDMAPacket + 1), lone) << set->m_szName;
    }
    // Every strip of a subset culled leaves the RET alone too.
    g.Header(0)[0] = 1.0f;
    EXPECT_EQ(Built(&stadiumGeo), lone);
}

TEST_F(GeoManagerTest, ChainsFollowEachOtherInTheBuffer)
{
    StripData data;
    for (uint32_t f : {0u, STRIP_FLAG_REFLECTED, STRIP_FLAG_ROOF, STRIP_FLAG_TRANSPARENT, STRIP_FLAG_GLASS,
                       STRIP_FLAG_ICE, STRIP_FLAG_ROOF})
        data.Row(0, f, 3);
    Geometry g(data, 1, {kTexA});
    Load(g);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    // One strip each: texture block, strip block and RET, 11 quadwords, in
    // the order solid, reflected, roof, ice, glass, transparent,
    // transparent roof.
    gentriDef* at = stadiumGeoManager.m_pPacketBuffer;
    for (stadiumSubSet* set : {&stadiumGeo, &reflectGeo, &roofGeo, &iceGeo, &glassTransGeo, &stadiumTransGeo,
                               &roofTransGeo}) {
        EXPECT_EQ(set->m_pDMAPacket, at) << set->m_szName;
        EXPECT_EQ(at[10].w[0], 0x60000000u) << set->m_szName;
        at += 11;
    }
}

TEST_F(GeoManagerTest, ChainsAreRebuiltOnlyWhenAsked)
{
    StripData data;
    data.Row(0, 0, 3);
    Geometry g(data, 1, {kTexA});
    Load(g);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    gentriDef* chain = stadiumGeo.m_pDMAPacket;
    ASSERT_NE(chain, nullptr);
    chain[3].w[0] = 0xDEADBEEFu;
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    EXPECT_EQ(chain[3].w[0], 0xDEADBEEFu);
    stadiumGeoManager.m_bRebuildDMAPackets = true;
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    EXPECT_EQ(chain[3].w[0], static_cast<uint32_t>(kTexA));
    EXPECT_FALSE(stadiumGeoManager.m_bRebuildDMAPackets);
}

TEST_F(GeoManagerTest, StripsTheHardwareCannotTakeInOneBlock)
{
    // No material (0xFFFFFFFF) or one past the file's materials: no texture
    // block, the texture before stays. A strip with no vertices is not
    // sent. A strip longer than one unpack can carry goes in blocks of 85
    // that share two vertices.
    StripData data;
    data.Row(0xFFFFFFFFu, 0, 3).Row(0, 0, 4).Row(7, 0, 3).Row(0, 0, 0).Row(0, 0, 170);
    Geometry g(data, 1, {kTexA});
    Load(g);
    std::vector<uint32_t> expected;
    StripBlock(expected, g.VertexAt(0, 0), 3);
    TextureBlock(expected, kTexA, 0);
    StripBlock(expected, g.VertexAt(1, 0), 4);
    StripBlock(expected, g.VertexAt(2, 0), 3);
    StripBlock(expected, g.VertexAt(4, 0), 85);
    StripBlock(expected, g.VertexAt(4, 83), 85);
    StripBlock(expected, g.VertexAt(4, 166), 4);
    Ret(expected);
    EXPECT_EQ(Built(&stadiumGeo), expected);
}

TEST_F(GeoManagerTest, WithoutTextureWordsNoTextureBlockIsSent)
{
    StripData data;
    data.Row(0, 0, 3).Row(1, 0, 3);
    Geometry g(data, 2);
    Load(g);
    std::vector<uint32_t> expected;
    StripBlock(expected, g.VertexAt(0, 0), 3);
    StripBlock(expected, g.VertexAt(1, 0), 3);
    Ret(expected);
    EXPECT_EQ(Built(&stadiumGeo), expected);
}

TEST_F(GeoManagerTest, DetachedTheManagerBuildsLoneRetsAndForgetsItsChains)
{
    StripData data;
    data.Row(0, 0, 3);
    Geometry g(data, 1, {kTexA});
    Load(g);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    ASSERT_NE(stadiumGeo.m_pDMAPacket, nullptr);
    stadiumGeoManager.DetachFromGeoStripStruct();
    EXPECT_EQ(stadiumGeo.m_pDMAPacket, nullptr);
    std::vector<uint32_t> lone;
    Ret(lone);
    std::vector<gentriDef> buffer(8);
    void* end = stadiumGeoManager.BuildTriGeomDMAPacket(&stadiumGeo, buffer.data());
    EXPECT_EQ(Words(buffer.data(), end), lone);
}

}  // namespace
