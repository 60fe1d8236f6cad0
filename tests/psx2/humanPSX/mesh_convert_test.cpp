// Converting skinned meshes into VU1 strips: the strip arithmetic, the packet
// buffers word for word, and the vertex converters.
#include "mesh_support.h"

#include "host/dma/Dma.h"

using namespace meshtest;

namespace {

struct StripCase {
    bool head;
    unsigned int indices;
    std::vector<unsigned int> strips;
    unsigned int expanded;
};

class MeshConvertTest : public ::testing::Test {
protected:
    void SetUp() override { HumanMaterials::Initialize(); }
};

} // namespace

TEST_F(MeshConvertTest, ClustersAreCutIntoStripsThatShareTwoVertices)
{
    const StripCase cases[] = {
        {false, 62, {62}, 62},
        {false, 124, {64, 62}, 126},
        // A third strip would hold fewer than 3 vertices.
        {false, 125, {64, 63}, 127},
        {false, 63, {63}, 63},
        {false, 64, {64}, 64},
        {false, 65, {64, 3}, 67},
        {false, 126, {64, 64}, 128},
        {false, 127, {64, 64, 3}, 131},
        // Too short for a triangle: nothing to draw.
        {false, 2, {}, 0},
        {false, 0, {}, 0},
        {true, 48, {48}, 48},
        {true, 94, {48, 48}, 96},
        {true, 95, {48, 48, 3}, 99},
        {true, 49, {48, 3}, 51},
        {true, 1, {}, 0},
    };
    for (const StripCase& c : cases) {
        BodyPacketCluster body(c.indices, 0, 1);
        HeadPacketCluster head(c.indices, 0);
        BonePacketCluster& cluster = c.head ? static_cast<BonePacketCluster&>(head) : body;
        const unsigned int stripMax = c.head ? 48 : 64;
        ASSERT_EQ(cluster.m_NumStrips, c.strips.size()) << c.indices;
        for (unsigned int k = 0; k < c.strips.size(); ++k)
            EXPECT_EQ(cluster.StripVerts(k, stripMax), c.strips[k]) << c.indices << " strip " << k;
        EXPECT_EQ(cluster.GetExpandedNumVerts(), c.expanded) << c.indices;
    }
}

TEST_F(MeshConvertTest, StripSizesFollowTheBoneCount)
{
    BodyPacketCluster body(3, 0, 1);
    HeadPacketCluster head(3, 0);
    // Positions 12n + 4, UVs and normals 4n + 4 each, closing codes 8; the
    // joint block 4n + 4 with two bones, 8n + 4 with three.
    EXPECT_EQ(body.CalcStripSize(64, 1), 1300u);
    EXPECT_EQ(body.CalcStripSize(64, 2), 1560u);
    EXPECT_EQ(body.CalcStripSize(64, 3), 1816u);
    EXPECT_EQ(body.CalcStripSize(3, 1), 80u);
    // A head strip has room for its own return tag, rounded to quadwords.
    EXPECT_EQ(head.CalcStripSize(48, 2), 1184u);
    EXPECT_EQ(head.CalcStripSize(3, 2), 96u);
}

// The fixture's strip 2, 0, 1 for each bone count: the buffer as the
// tables give it, word for word.
TEST_F(MeshConvertTest, FixtureClustersBecomeTheExpectedVifStream)
{
    Bytes bytes = FixtureChunk();
    bChunk chunk = ChunkOf(bytes);
    PolySkel mesh;
    ASSERT_TRUE(mesh.BuildFrom(&chunk));
    EXPECT_EQ(mesh.pMatTable[0].nMaterialIndex, matSkates);
    mesh.ConvertPSX();

    const std::vector<uint32_t> positions = {Bits(7), Bits(8), Bits(9), Bits(1), Bits(2), Bits(3),
                                             Bits(4), Bits(5), Bits(6)};
    // u, v x 4096 as signed halves.
    const std::vector<uint32_t> uvs = {0x00000000, 0xFC000800, 0x00001000};
    // Normal x, y, z x 16 and the first joint x 4.
    const std::vector<uint32_t> normals = {0x04000000, 0x0400F010, 0x00100000};
    struct Expected {
        uint32_t size;
        std::vector<uint32_t> joints;   // the joint block with its UNPACK, if any
        uint32_t mscal;
    } expected[3] = {
        {96, {}, 0x14000040},
        // Second joint x 4, first weight x 32768.
        {112, {0x6503C0C8, 0x00000000, 0x80000000, 0x40000004}, 0x14000080},
        // ... then third joint x 4, second weight x 32768.
        {128,
         {0x6D03C0C8, 0x00000000, 0x00000004, 0x80000000, 0x40000004, 0x40000004, 0x80000000},
         0x140000C0},
    };
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        ASSERT_EQ(mesh.bonePacket[p].count, 1);
        BonePacketCluster* cluster = mesh.bonePacket[p].clusters[0];
        ASSERT_EQ(cluster->m_BufferSize, expected[p].size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cluster->m_DisplayPacketBuffer) % 32, 0u);
        std::vector<uint32_t> want = {0x60000000u | (expected[p].size / 16 - 1), 0, 0x680380C5};
        want.insert(want.end(), positions.begin(), positions.end());
        want.insert(want.end(), expected[p].joints.begin(), expected[p].joints.end());
        want.push_back(0x650380CB);
        want.insert(want.end(), uvs.begin(), uvs.end());
        want.push_back(0x6E0380CE);
        want.insert(want.end(), normals.begin(), normals.end());
        want.push_back(0x04000003);
        want.push_back(expected[p].mscal);
        want.resize(expected[p].size / 4, 0);
        EXPECT_EQ(Words(cluster->m_DisplayPacketBuffer, 0, cluster->m_BufferSize), want);
    }
}

TEST_F(MeshConvertTest, LaterStripsStartAtTheLastTwoVerticesOfTheOneBefore)
{
    std::vector<_SkelVertex4> vertices = NumberedVertices(200);
    std::vector<uint16_t> indices(125);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(199 - i);
    BodyPacketCluster cluster(125, 0, 1);
    cluster.ConvertCluster(indices.data(), vertices.data(), 1);
    // 1300 for the first strip, 12 x 63 + 4 + 2 x 256 + 8 = 1280 for the second.
    ASSERT_EQ(cluster.m_BufferSize, (1300u + 1280u + 23u) & ~15u);
    const uint8_t* b = cluster.m_DisplayPacketBuffer;
    EXPECT_EQ(Words(b, 0, 4)[0], 0x60000000u | (cluster.m_BufferSize / 16 - 1));
    // Strip 0: 64 positions, the first one vertex 199.
    EXPECT_EQ(Words(b, 8, 16), (std::vector<uint32_t>{0x684080C5, Bits(199)}));
    EXPECT_EQ(Words(b, 8 + 1300 - 8, 8 + 1300), (std::vector<uint32_t>{0x04000040, 0x14000040}));
    // Strip 1: 63 positions from index 62 (vertex 137).
    EXPECT_EQ(Words(b, 8 + 1300, 8 + 1300 + 8), (std::vector<uint32_t>{0x683F80C5, Bits(137)}));
    EXPECT_EQ(Words(b, 8 + 1300 + 4 + 62 * 12, 8 + 1300 + 4 + 63 * 12), (std::vector<uint32_t>{Bits(75), 0, 0}));
    EXPECT_EQ(Words(b, 8 + 2580 - 8, 8 + 2580), (std::vector<uint32_t>{0x0400003F, 0x14000040}));
    for (uint32_t at = 8 + 2580; at < cluster.m_BufferSize; ++at)
        EXPECT_EQ(b[at], 0) << at;
}

TEST_F(MeshConvertTest, HeadStripsArePacketsOfTheirOwnWithoutProgramCalls)
{
    std::vector<HeadVertex> vertices(94);
    for (int i = 0; i < 94; ++i) {
        vertices[static_cast<size_t>(i)] = {};
        vertices[static_cast<size_t>(i)].pos[0] = static_cast<float>(i);
    }
    // One vertex in full: u, v x 512; joints; weights packed as a normal.
    HeadVertex& v = vertices[46];
    v.u = 256;
    v.v = -128;
    v.joint[0] = 2;
    v.joint[1] = 3;
    v.Norm = NORMAL_Z;
    v.Weights = 0x3FFu | 0u << 11;   // first weight 1, second 0
    std::vector<uint16_t> indices(94);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(i);

    HeadPacketCluster cluster(94, 7);
    cluster.ConvertCluster(indices.data(), vertices.data(), 2);
    ASSERT_EQ(cluster.m_NumStrips, 2u);
    ASSERT_NE(cluster.m_PacketList, nullptr);
    EXPECT_EQ(cluster.m_PacketList[0], 0u);
    EXPECT_EQ(cluster.m_PacketList[1], 1184u);
    ASSERT_EQ(cluster.m_BufferSize, 2368u);
    const uint8_t* b = cluster.m_DisplayPacketBuffer;
    for (uint32_t start : {0u, 1184u}) {
        SCOPED_TRACE(start);
        // Each strip returns on its own: 1184 / 16 - 1 quadwords follow its tag.
        EXPECT_EQ(Words(b, start, start + 12), (std::vector<uint32_t>{0x60000049, 0, 0x68308095}));
        // Joint block at 149 + 48, UVs at 149 + 96, normals at 149 + 144.
        EXPECT_EQ(Words(b, start + 12 + 576, start + 16 + 576), (std::vector<uint32_t>{0x6530C0C5}));
        EXPECT_EQ(Words(b, start + 16 + 768, start + 20 + 768), (std::vector<uint32_t>{0x653080F5}));
        EXPECT_EQ(Words(b, start + 20 + 960, start + 24 + 960), (std::vector<uint32_t>{0x6E308125}));
        // The strip ends with its normals: no ITOP or MSCAL, zero padding.
        for (uint32_t at = start + 24 + 1152; at < start + 1184; ++at)
            EXPECT_EQ(b[at], 0) << at;
    }
    // Strip 1 starts at vertex 46, the one set in full.
    const uint32_t s1 = 1184 + 8;
    EXPECT_EQ(Words(b, s1 + 4, s1 + 8)[0], Bits(46));
    EXPECT_EQ(Words(b, s1 + 4 + 576 + 4, s1 + 4 + 576 + 8)[0], 0x8000000Cu);
    EXPECT_EQ(Words(b, s1 + 4 + 768 + 8, s1 + 4 + 768 + 12)[0], 0xFC000800u);
    EXPECT_EQ(Words(b, s1 + 4 + 960 + 12, s1 + 4 + 960 + 16)[0], 0x08100000u);
}

TEST_F(MeshConvertTest, PackedNormalsUnpackToSignedFractions)
{
    struct Case {
        uint32_t packed;
        float x, y, z;
    } cases[] = {
        {0, 0, 0, 0},
        {0x3FF, 1, 0, 0},
        {0x400, -1024.0f / 1023.0f, 0, 0},
        {0x3FFu << 11, 0, 1, 0},
        {0x401u << 11, 0, -1, 0},
        {0x1FFu << 22, 0, 0, 1},
        {0x201u << 22, 0, 0, -1},
        {0xFFFFFFFFu, -1.0f / 1023.0f, -1.0f / 1023.0f, -1.0f / 511.0f},
    };
    for (const Case& c : cases) {
        bVector3 n;
        ConvertXBoxPackedVertex(&n, c.packed);
        EXPECT_FLOAT_EQ(n.x, c.x) << std::hex << c.packed;
        EXPECT_FLOAT_EQ(n.y, c.y) << std::hex << c.packed;
        EXPECT_FLOAT_EQ(n.z, c.z) << std::hex << c.packed;
    }
}

TEST_F(MeshConvertTest, BodyVertexJointsAndWeightsAreScaledBack)
{
    Bytes bytes = FixtureVertices();
    GenericSkelVertex v;
    SkelVertexConverter(&v, bytes.data(), 2);
    EXPECT_EQ(v.vert.x, 7.0f);
    EXPECT_EQ(v.indices[0], 1);
    EXPECT_EQ(v.indices[1], 0);
    EXPECT_EQ(v.indices[2], 1);
    EXPECT_EQ(v.weights[2], 1.0f);
    SkelVertexConverter(&v, bytes.data(), 0);
    EXPECT_FLOAT_EQ(v.weights[1], 16384.0f / 32767.0f);
    EXPECT_FLOAT_EQ(v.normal.y, -1.0f);
    EXPECT_EQ(v.u, 0.5f);
    EXPECT_EQ(v.v, -0.25f);
}

TEST_F(MeshConvertTest, ConversionHappensOnceAndLetsGoOfTheSource)
{
    Bytes bytes = FixtureChunk();
    bChunk chunk = ChunkOf(bytes);
    PolySkel mesh;
    ASSERT_TRUE(mesh.BuildFrom(&chunk));
    mesh.ConvertPSX();
    EXPECT_EQ(mesh.converted, 1);
    EXPECT_EQ(mesh.pMemBlock, nullptr);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(mesh.pPacket[p].pVertList, nullptr);
        EXPECT_EQ(mesh.pPacket[p].pCluster[0].pIB, nullptr);
    }
    BonePacketCluster* first = mesh.bonePacket[0].clusters[0];
    mesh.ConvertPSX();
    EXPECT_EQ(mesh.bonePacket[0].clusters[0], first);
    // The buffers are read by DMA where they lie.
    EXPECT_NE(dmaAddress(first->m_DisplayPacketBuffer), 0u);

    mesh.ReleaseRest();
    EXPECT_EQ(mesh.converted, 0);
    for (auto& group : mesh.bonePacket) {
        EXPECT_EQ(group.count, 0);
        EXPECT_EQ(group.clusters, nullptr);
    }
    EXPECT_EQ(mesh.NumJoints, 0);
    EXPECT_EQ(mesh.name, nullptr);
}

TEST_F(MeshConvertTest, ReflectedMaterialsAreChosenByName)
{
    struct Case {
        const char* name;
        int goalie;
        bool reflected;
    } cases[] = {
        {"Skates", 0, true},       {"SKATES", 0, true},       {"pants", 0, true},
        {"Socks", 0, true},        {"SkateStyle0", 0, true},  {"sockstyle3", 0, true},
        {"skatestyle4", 0, false}, {"sockstyle9", 0, false},  {"Pads", 0, false},
        {"Jersey", 0, false},      {"skates", 1, true},       {"PADS", 1, true},
        {"Pants", 1, false},       {"SkateStyle0", 1, false}, {"socks", 1, false},
    };
    for (const Case& c : cases) {
        PolySkel mesh;
        mesh.NumMaterials = 1;
        mesh.pMatTable = static_cast<_MatEntry*>(bMalloc(sizeof(_MatEntry), 0));
        *mesh.pMatTable = {};
        std::strncpy(mesh.pMatTable[0].szMatName, c.name, sizeof mesh.pMatTable[0].szMatName - 1);
        // The flag lands on the human material the entry names, whatever its
        // own name; the name alone decides.
        mesh.pMatTable[0].nMaterialIndex = matJersey;
        MaterialInfo* material = HumanMaterials::GetMaterialByIndex(matJersey);
        material->m_uFlags = HM_HIDDEN;
        mesh.BuildReflection(c.goalie);
        EXPECT_EQ(material->m_uFlags, c.reflected ? HM_HIDDEN : HM_HIDDEN | HM_NOT_REFLECTED)
            << c.name << " goalie " << c.goalie;
        material->m_uFlags = 0;
    }
}
