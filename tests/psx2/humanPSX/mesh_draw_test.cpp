// Drawing converted skinned meshes: the pose upload, the clusters' calls
// with their texture words, the head's expression streams, and where the
// packets go.
#include "mesh_support.h"

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/platmain/PlatMain.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"
#include "tests/psx2/texture/vram_fixture.h"

using namespace meshtest;

namespace {

constexpr uint64_t TEX0_A = 0x1122334455667788ull;
constexpr uint64_t TEX0_B = 0x0102030405060708ull;
constexpr uint64_t TEX0_MIP = 0x0A0B0C0D0E0F1011ull;

uint64_t Tag(uint64_t id, uint64_t qwc, uint32_t address) { return qwc | id << 28 | uint64_t(address) << 32; }
uint64_t Pair(uint32_t low, uint32_t high) { return low | uint64_t(high) << 32; }

class MeshDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HumanMaterials::Initialize();
        for (int m = 0; m < materialCount; ++m) {
            humanMaterials[m].m_uFlags = 0;
            humanMaterials[m].m_pTexture = nullptr;
        }
        for (DadiTexture* t : {&textureA, &textureB, &mip}) {
            t->isInVram = 1;   // resident already: the cached upload has nothing to do
            t->PseudoMipMap = nullptr;
        }
        textureA.TEX0 = TEX0_A;
        textureB.TEX0 = TEX0_B;
        mip.TEX0 = TEX0_MIP;
        savedUnderSJC = underSJC;
    }
    void TearDown() override
    {
        for (int m = 0; m < materialCount; ++m) {
            humanMaterials[m].m_uFlags = 0;
            humanMaterials[m].m_pTexture = nullptr;
        }
        underSJC = savedUnderSJC;
    }

    // A body mesh whose material entry m names human material humans[m];
    // one three-vertex cluster per entry of `clusters` (its material entry),
    // all with one bone.
    void MakeBody(PolySkel& mesh, const std::vector<int>& humans, const std::vector<int>& clusters)
    {
        mesh.NumMaterials = static_cast<int32_t>(humans.size());
        mesh.pMatTable = static_cast<_MatEntry*>(bMalloc(static_cast<int>(humans.size() * sizeof(_MatEntry)), 0));
        for (size_t m = 0; m < humans.size(); ++m) {
            mesh.pMatTable[m] = {};
            mesh.pMatTable[m].nMaterialIndex = humans[m];
        }
        std::vector<_SkelVertex4> vertices = NumberedVertices(3);
        const uint16_t strip[3] = {0, 1, 2};
        mesh.bonePacket[0].count = static_cast<int>(clusters.size());
        mesh.bonePacket[0].clusters = static_cast<BonePacketCluster**>(
            bMalloc(static_cast<int>(clusters.size() * sizeof(BonePacketCluster*)), 0));
        for (size_t c = 0; c < clusters.size(); ++c) {
            auto* cluster = new BodyPacketCluster(3, clusters[c], 1);
            cluster->ConvertCluster(strip, vertices.data(), 1);
            mesh.bonePacket[0].clusters[c] = cluster;
        }
    }

    // A head mesh of one material per cluster, each cluster `indices` long.
    void MakeHead(PolySkel& mesh, const std::vector<int>& humans, unsigned int indices)
    {
        mesh.NumMaterials = static_cast<int32_t>(humans.size());
        mesh.pMatTable = static_cast<_MatEntry*>(bMalloc(static_cast<int>(humans.size() * sizeof(_MatEntry)), 0));
        std::vector<HeadVertex> vertices(indices);
        std::vector<uint16_t> strip(indices);
        for (unsigned int i = 0; i < indices; ++i) {
            vertices[i] = {};
            strip[i] = static_cast<uint16_t>(i);
        }
        mesh.bonePacket[0].count = static_cast<int>(humans.size());
        mesh.bonePacket[0].clusters = static_cast<BonePacketCluster**>(
            bMalloc(static_cast<int>(humans.size() * sizeof(BonePacketCluster*)), 0));
        for (size_t m = 0; m < humans.size(); ++m) {
            mesh.pMatTable[m] = {};
            mesh.pMatTable[m].nMaterialIndex = humans[m];
            auto* cluster = new HeadPacketCluster(indices, static_cast<int>(m));
            cluster->ConvertCluster(strip.data(), vertices.data(), 2);
            mesh.bonePacket[0].clusters[m] = cluster;
        }
    }

    // Joints j driven by skeleton joint j, posed at the origin.
    void GivePose(PolySkel& mesh, int joints)
    {
        mesh.NumJoints = joints;
        mesh.pJoint = static_cast<bMatrix4x4*>(bMalloc(joints * static_cast<int>(sizeof(bMatrix4x4)), 0));
        mesh.pJointIndex = static_cast<int32_t*>(bMalloc(joints * static_cast<int>(sizeof(int32_t)), 0));
        for (int j = 0; j < joints; ++j)
            mesh.pJointIndex[j] = j;
        posed.assign(33, bMatrix4x4{});
        world = {};
        mesh.pJM = posed.data();
        mesh.pWM = &world;
    }

    uint32_t BufferOf(PolySkel& mesh, int c)
    {
        return dmaAddress(mesh.bonePacket[0].clusters[c]->m_DisplayPacketBuffer);
    }

    // Render into a plain buffer; the quadwords written.
    std::vector<uint64_t> Draw(PolySkel& mesh, PolySkelMorph* morph, int detail, bool reflection)
    {
        packet.assign(2 * 256, 0xCDCDCDCDCDCDCDCDull);
        PolySkelPacketBuilder out(packet.data(), 256);
        mesh.RenderInto(&out, morph, detail, reflection);
        return std::vector<uint64_t>(packet.data(), out.At());
    }

    DadiTexture textureA, textureB, mip;
    std::vector<uint64_t> packet;
    std::vector<bMatrix4x4> posed;
    bMatrix4x4 world = {};
    int savedUnderSJC = 0;
};

// The call with a texture word (32 bytes), and without one (16 bytes).
std::vector<uint64_t> CallWithTexture(uint32_t buffer, uint64_t tex0)
{
    return {Tag(5, 1, buffer), Pair(0x6C01C000, static_cast<uint32_t>(tex0)), Pair(static_cast<uint32_t>(tex0 >> 32), 6),
            Pair(1, 0)};
}

std::vector<uint64_t> CallWithoutTexture(uint32_t buffer) { return {Tag(5, 0, buffer), Pair(0x6001C000, 4)}; }

std::vector<uint64_t> Join(std::initializer_list<std::vector<uint64_t>> parts)
{
    std::vector<uint64_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

namespace {

// A stand-in for the player program that only records what each start finds:
// the entry, TOP, ITOP and the first quadwords of a body strip.
struct ProbeStart {
    uint32_t entry, top, itop;
    std::vector<uint32_t> strip;
};
std::vector<ProbeStart> gProbeStarts;

void Probe(uint32_t entry)
{
    ProbeStart start{entry, vu1Top(), vu1Itop(), {}};
    for (uint32_t q = 197; q < 210; ++q) {
        const uint32_t* w = vu1Word(vu1Top() + q);
        start.strip.insert(start.strip.end(), w, w + 4);
    }
    gProbeStarts.push_back(start);
}

void LoadProbe()
{
    static const bool registered = vu1RegisterProgram("mesh_test_probe", Probe);
    (void)registered;
    static const Vu1ProgramBlock block = vu1MakeProgramBlock("mesh_test_probe");
    ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    gProbeStarts.clear();
}

// No display list is being built: packets go out from the scratchpad at
// once, to the recording program.
void SendAtOnce()
{
    StartBuildingDisplayLists();
    ParallelRenderOff();
    underSJC = 0;
    LoadProbe();
}

} // namespace

TEST_F(MeshDrawTest, ClustersWithoutADrawableMaterialAreSkipped)
{
    humanMaterials[matSkates].m_pTexture = &textureA;
    humanMaterials[matJersey].m_pTexture = &textureA;
    humanMaterials[matJersey].m_uFlags = HM_HIDDEN;
    humanMaterials[matPants].m_pTexture = nullptr;
    humanMaterials[matSocks].m_pTexture = &textureB;
    humanMaterials[matSocks].m_uFlags = HM_NOT_REFLECTED;
    // Entries: 0 skates, 1 jersey (hidden), 2 pants (no texture), 3 socks
    // (not reflected), 4 a name outside the human table.
    PolySkel mesh;
    MakeBody(mesh, {matSkates, matJersey, matPants, matSocks, -1}, {1, 2, 4, 0, 3});

    EXPECT_EQ(Draw(mesh, nullptr, 1, false),
              Join({CallWithTexture(BufferOf(mesh, 3), TEX0_A), CallWithTexture(BufferOf(mesh, 4), TEX0_B)}));
    EXPECT_EQ(mesh.pMatTable[0].pTexture, &textureA);
    EXPECT_EQ(mesh.pMatTable[3].pTexture, &textureB);
    EXPECT_EQ(mesh.pMatTable[1].pTexture, nullptr);

    // The reflection pass leaves out the socks.
    EXPECT_EQ(Draw(mesh, nullptr, 1, true), CallWithTexture(BufferOf(mesh, 3), TEX0_A));
}

TEST_F(MeshDrawTest, TheTextureIsSentOnlyWhenItChanges)
{
    humanMaterials[matSkates].m_pTexture = &textureA;
    humanMaterials[matSocks].m_pTexture = &textureA;
    humanMaterials[matPants].m_pTexture = &textureB;
    humanMaterials[matJersey].m_pTexture = &textureB;
    humanMaterials[matJersey].m_uFlags = HM_HIDDEN;
    PolySkel mesh;
    // Skates, socks (same texture), hidden jersey, pants, skates again.
    MakeBody(mesh, {matSkates, matSocks, matPants, matJersey}, {0, 1, 3, 2, 0});
    EXPECT_EQ(Draw(mesh, nullptr, 1, false),
              Join({CallWithTexture(BufferOf(mesh, 0), TEX0_A), CallWithoutTexture(BufferOf(mesh, 1)),
                    CallWithTexture(BufferOf(mesh, 3), TEX0_B), CallWithTexture(BufferOf(mesh, 4), TEX0_A)}));
    // Every Render starts without a texture.
    EXPECT_EQ(Draw(mesh, nullptr, 1, false).size(), 2u * (2 + 1 + 2 + 2));
}

TEST_F(MeshDrawTest, ReducedDetailDrawsWithTheReducedCopy)
{
    humanMaterials[matSkates].m_pTexture = &textureA;
    humanMaterials[matPants].m_pTexture = &textureB;
    textureA.PseudoMipMap = &mip;
    PolySkel mesh;
    MakeBody(mesh, {matSkates, matPants}, {0, 1});
    EXPECT_EQ(Draw(mesh, nullptr, 0, false),
              Join({CallWithTexture(BufferOf(mesh, 0), TEX0_MIP), CallWithTexture(BufferOf(mesh, 1), TEX0_B)}));
    EXPECT_EQ(Draw(mesh, nullptr, -1, false)[1], Pair(0x6C01C000, static_cast<uint32_t>(TEX0_MIP)));
    EXPECT_EQ(Draw(mesh, nullptr, 1, false)[1], Pair(0x6C01C000, static_cast<uint32_t>(TEX0_A)));
    // The entry keeps the material's own texture.
    EXPECT_EQ(mesh.pMatTable[0].pTexture, &textureA);
}

TEST_F(MeshDrawTest, ATextureIsMadeResidentThroughTheFrameCache)
{
    dmaReset();
    gsReset();
    underSJC = 0;
    tTextureManager* saved = pTextureManager;
    tTextureManager* manager = new tTextureManager;
    DadiTexture* texture = vramtest::MakeTexture(PSMCT32, 32, 32, true);
    humanMaterials[matSkates].m_pTexture = texture;
    PolySkel mesh;
    MakeBody(mesh, {matSkates}, {0, 0});

    std::vector<uint64_t> drawn = Draw(mesh, nullptr, 1, false);
    EXPECT_TRUE(texture->isCached);
    EXPECT_EQ(texture->nStartBlock, tTextureManager::GetCacheStart());
    ASSERT_EQ(drawn.size(), 2u * 3);
    // The TEX0 sent is the one the upload gave the texture.
    EXPECT_EQ(texture->TEX0 & 0x3FFF, static_cast<uint64_t>(texture->nStartBlock));
    EXPECT_EQ(drawn[1], Pair(0x6C01C000, static_cast<uint32_t>(texture->TEX0)));
    EXPECT_EQ(drawn[2], Pair(static_cast<uint32_t>(texture->TEX0 >> 32), 6));
    EXPECT_EQ(dmaFaultCount(), 0u);

    manager->FreeAllVRAM();
    delete texture;
    delete manager;
    pTextureManager = saved;
}

TEST_F(MeshDrawTest, AHeadClusterOfTwoStripsCallsTheProgramBetweenThem)
{
    humanMaterials[matFace].m_pTexture = &textureA;
    PolySkel mesh;
    MakeHead(mesh, {matFace}, 94);
    HeadPacketCluster* cluster = static_cast<HeadPacketCluster*>(mesh.bonePacket[0].clusters[0]);
    uint8_t* streamA = static_cast<uint8_t*>(bMalloc(96 * 12, 0));
    PolySkelMorph morph = {{streamA, nullptr}};

    const std::vector<uint64_t> drawn = Draw(mesh, &morph, 1, false);
    const uint32_t buffer = BufferOf(mesh, 0);
    const uint32_t a = dmaAddress(streamA);
    // The block of zeros stands in for the missing stream, read in place.
    const uint32_t zeroes = dmaAddress(Zeroes);
    ASSERT_NE(zeroes, 0u);
    // 48 vertices: 36 quadwords of offsets, ITOP 48, unpacked to 149 + 4n and 149 + 5n.
    const std::vector<uint64_t> expected = Join({
        CallWithTexture(buffer, TEX0_A),
        {Tag(3, 36, a), Pair(0x04000030, 0x68308155)},
        {Tag(3, 36, zeroes), Pair(0, 0x68308185)},
        {Tag(5, 0, buffer + 1184), Pair(0, 0x14000100)},
        {Tag(3, 36, a + 576), Pair(0x04000030, 0x68308155)},
        {Tag(3, 36, zeroes), Pair(0, 0x68308185)},
        {Tag(1, 0, 0), Pair(0, 0x14000100)},
    });
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(cluster->DrawQuadwords(true), expected.size() / 2);
    // Render worked on a copy of the caller's stream pointers.
    EXPECT_EQ(morph.stream[0], streamA);

    // Straight from the cluster, the morph pointers move past it.
    packet.assign(2 * 16, 0);
    PolySkelPacketBuilder out(packet.data(), 16);
    cluster->DrawCluster(out, false, 0, &morph);
    EXPECT_EQ(morph.stream[0], streamA + 96 * 12);
    EXPECT_EQ(morph.stream[1], nullptr);
    EXPECT_EQ(packet[0], Tag(5, 0, buffer));
    EXPECT_EQ(packet[1], Pair(0x6001C000, 4));
    bFree(streamA);
}

TEST_F(MeshDrawTest, SkippedHeadClustersStillAdvanceTheStreams)
{
    humanMaterials[matHair].m_pTexture = &textureA;
    humanMaterials[matFace].m_pTexture = &textureB;
    humanMaterials[matTeeth].m_pTexture = &textureB;
    humanMaterials[matTeeth].m_uFlags = HM_HIDDEN;
    PolySkel mesh;
    // Hair (not reflected in this pass), teeth (hidden), face; each 5 vertices:
    // 60 bytes of offsets, 64 with the rounding.
    humanMaterials[matHair].m_uFlags = HM_NOT_REFLECTED;
    MakeHead(mesh, {matHair, matTeeth, matFace}, 5);
    uint8_t* streamA = static_cast<uint8_t*>(bMalloc(3 * 64, 0));
    uint8_t* streamB = static_cast<uint8_t*>(bMalloc(3 * 64, 0));
    PolySkelMorph morph = {{streamA, streamB}};
    std::vector<uint64_t> drawn = Draw(mesh, &morph, 1, true);
    ASSERT_EQ(drawn.size(), 2u * 5);
    EXPECT_EQ(drawn[0], Tag(5, 1, BufferOf(mesh, 2)));
    // 5 vertices: 4 quadwords, 5 vectors (64 / 12).
    EXPECT_EQ(drawn[4], Tag(3, 4, dmaAddress(streamA + 128)));
    EXPECT_EQ(drawn[5], Pair(0x04000005, 0x680580A9));
    EXPECT_EQ(drawn[6], Tag(3, 4, dmaAddress(streamB + 128)));
    EXPECT_EQ(drawn[7], Pair(0, 0x680580AE));
    EXPECT_EQ(drawn[8], Tag(1, 0, 0));
    bFree(streamA);
    bFree(streamB);
}

TEST_F(MeshDrawTest, ThePoseCarriesJointsWorldLightsAndTheDoubleBufferHeaders)
{
    PolySkel mesh;
    mesh.NumJoints = 2;
    mesh.pJoint = static_cast<bMatrix4x4*>(bMalloc(2 * sizeof(bMatrix4x4), 0));
    mesh.pJointIndex = static_cast<int32_t*>(bMalloc(2 * sizeof(int32_t), 0));
    mesh.pJointIndex[0] = 5;
    mesh.pJointIndex[1] = 32;
    std::vector<bMatrix4x4> posed(33);
    for (int j = 0; j < 33; ++j) {
        float* f = reinterpret_cast<float*>(&posed[static_cast<size_t>(j)]);
        for (int i = 0; i < 16; ++i)
            f[i] = static_cast<float>(100 * j + i);
    }
    bMatrix4x4 world;
    float* w = reinterpret_cast<float*>(&world);
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<float>(-i);
    mesh.pJM = posed.data();
    mesh.pWM = &world;
    float* nl = reinterpret_cast<float*>(&normal_light);
    float* lc = reinterpret_cast<float*>(&light_color);
    float* ctm = reinterpret_cast<float*>(&DadiMatrixSystem::arCTM);
    for (int i = 0; i < 16; ++i) {
        nl[i] = 0.5f * static_cast<float>(i);
        lc[i] = 0.25f * static_cast<float>(i);
        ctm[i] = 2.0f * static_cast<float>(i);
    }

    std::vector<uint64_t> buffer(2 * 64, 0);
    PolySkelPacketBuilder out(buffer.data(), 64);
    mesh.WritePose(out, 0.75f);
    ASSERT_EQ(out.At() - buffer.data(), 2 * 36);
    EXPECT_EQ(mesh.PoseQuadwords(), 36u);

    std::vector<uint32_t> words(buffer.size() * 2);
    std::memcpy(words.data(), buffer.data(), 36 * 16);
    std::vector<uint32_t> want = {
        // The mesh's joints where they lie: STCYCL 1,1 and 8 quadwords to 197.
        0x30000008, dmaAddress(mesh.pJoint), 0x01000101, 0x6C08C0C5,
        // 4J + 26 quadwords follow: ITOP J and 8 quadwords to 309.
        0x10000022, 0, 0x04000002, 0x6C088135,
    };
    for (int j : {5, 32})
        for (int i = 0; i < 16; ++i)
            want.push_back(Bits(static_cast<float>(100 * j + i)));
    want.push_back(0x6C0F81A5);
    for (int i = 0; i < 16; ++i)
        want.push_back(Bits(static_cast<float>(-i)));
    for (int i = 0; i < 12; ++i)
        want.push_back(Bits(0.5f * static_cast<float>(i)));
    for (int i = 0; i < 16; ++i)
        want.push_back(Bits(0.25f * static_cast<float>(i)));
    for (int i = 0; i < 16; ++i)
        want.push_back(Bits(2.0f * static_cast<float>(i)));
    want.insert(want.end(), {0x11000000, 0x14000000, 0x60010071, Bits(0.75f)});
    for (uint32_t header : {114u, 569u}) {
        want.insert(want.end(), {0x60014000 | header, 4, 0x6C044000 | (header + 1)});
        want.insert(want.end(), {2, 0x10000000, 14, 0, 0, 0, 63, 0, 0, 0, 6, 0, 0x8000, 0x302E4000, 0x412, 0});
    }
    want.push_back(0);
    words.resize(want.size());
    EXPECT_EQ(words, want);
}

TEST_F(MeshDrawTest, PacketsGoIntoTheDisplayListWhileItIsBuilt)
{
    StartBuildingDisplayLists();
    humanMaterials[matSkates].m_pTexture = &textureA;
    PolySkel mesh;
    MakeBody(mesh, {matSkates}, {0, 0});
    GivePose(mesh, 1);

    uint64_t* start = CURdbP;
    mesh.SetPose(1.0f);
    ASSERT_EQ(CURdbP, start + 2 * 32);
    EXPECT_EQ(start[0], Tag(3, 4, dmaAddress(mesh.pJoint)));
    mesh.Render(nullptr, 1, false);
    ASSERT_EQ(CURdbP, start + 2 * (32 + 2 + 1));
    EXPECT_EQ(start[64], Tag(5, 1, BufferOf(mesh, 0)));
    EXPECT_EQ(start[68], Tag(5, 0, BufferOf(mesh, 1)));

    // Without a pose to send nothing is written; nor with more joints than
    // the vector unit holds.
    mesh.pJM = nullptr;
    mesh.SetPose(1.0f);
    EXPECT_EQ(CURdbP, start + 2 * 35);
    mesh.pJM = posed.data();
    mesh.NumJoints = PolySkel::MAX_JOINTS + 1;
    mesh.SetPose(1.0f);
    EXPECT_EQ(CURdbP, start + 2 * 35);
    mesh.NumJoints = 1;
    ParallelRenderOff();
}

TEST_F(MeshDrawTest, WithoutADisplayListThePacketsAreSentAtOnce)
{
    SendAtOnce();
    humanMaterials[matSkates].m_pTexture = &textureA;
    PolySkel mesh;
    MakeBody(mesh, {matSkates}, {0});
    GivePose(mesh, 2);

    const unsigned faults = dmaFaultCount();
    const int frame = VU1frame;
    mesh.SetPose(0.5f);
    EXPECT_NE(VU1frame, frame);
    // The pose went through VIF1: the headers and the weight were written
    // where they belong and ITOP carried the joint count.
    EXPECT_EQ(vif1Registers().itops, 2u);
    EXPECT_EQ(vu1Word(114)[0], 4u);
    EXPECT_EQ(vu1Word(569 + 4)[1], 0x302E4000u);
    EXPECT_EQ(vu1Float(113)[0], 0.5f);
    mesh.Render(nullptr, 1, false);
    EXPECT_EQ(VU1frame, frame);
    // The cluster's strip went in with its own ITOP.
    EXPECT_EQ(vif1Registers().itops, 3u);
    EXPECT_EQ(dmaFaultCount(), faults);
    ResetVU1code();
    ASSERT_EQ(gProbeStarts.size(), 2u);
    EXPECT_EQ(gProbeStarts[1].entry, 0x40u);
}

TEST_F(MeshDrawTest, AHeadClusterLongerThanAScratchpadHalfIsSentInPieces)
{
    SendAtOnce();
    humanMaterials[matFace].m_pTexture = &textureA;
    PolySkel mesh;
    // 4000 vertices: 87 strips, the last of 44; 263 quadwords of calls and
    // stream uploads, more than the 255 a half has room for.
    MakeHead(mesh, {matFace}, 4000);
    ASSERT_EQ(mesh.bonePacket[0].clusters[0]->m_NumStrips, 87u);
    ASSERT_GT(mesh.bonePacket[0].clusters[0]->DrawQuadwords(true), 255u);

    // The pose sets the write cycle the strips are unpacked with.
    GivePose(mesh, 1);
    mesh.SetPose(1.0f);
    const unsigned faults = dmaFaultCount();
    const int frame = VU1frame;
    mesh.Render(nullptr, 1, false);
    // Two halves, each closed and sent; VIF1 carried on across them.
    EXPECT_EQ(VU1frame, frame);
    EXPECT_EQ(dmaFaultCount(), faults);
    EXPECT_EQ(vif1Registers().itops, 44u);
    ResetVU1code();
    // The pose, then one head draw per strip, the last of 44 vertices.
    ASSERT_EQ(gProbeStarts.size(), 1u + 87u);
    int heads = 0;
    for (const ProbeStart& start : gProbeStarts)
        heads += start.entry == 0x100;
    EXPECT_EQ(heads, 87);
    EXPECT_EQ(gProbeStarts.back().itop, 44u);
}

TEST_F(MeshDrawTest, AConvertedStripLandsInVuMemoryWhereTheProgramReadsIt)
{
    SendAtOnce();
    humanMaterials[matSkates].m_pTexture = &textureA;
    Bytes bytes = FixtureChunk();
    bChunk chunk = ChunkOf(bytes);
    PolySkel mesh;
    ASSERT_TRUE(mesh.BuildFrom(&chunk));
    mesh.ConvertPSX();
    posed.assign(33, bMatrix4x4{});
    mesh.pJM = posed.data();
    mesh.pWM = &world;
    const unsigned faults = dmaFaultCount();
    mesh.SetPose(1.0f);
    mesh.Render(nullptr, 1, false);
    EXPECT_EQ(dmaFaultCount(), faults);
    ResetVU1code();

    // The matrix program, then one draw per cluster, by its bone count.
    ASSERT_EQ(gProbeStarts.size(), 4u);
    EXPECT_EQ(gProbeStarts[0].entry, 0u);
    EXPECT_EQ(gProbeStarts[0].itop, 2u);
    const uint32_t entries[3] = {0x40, 0x80, 0xC0};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(gProbeStarts[1 + b].entry, entries[b]);
        EXPECT_EQ(gProbeStarts[1 + b].itop, 3u);
    }
    // The three-bone strip 2, 0, 1, quadword by quadword from 197.
    auto quad = [](uint32_t at) {
        const std::vector<uint32_t>& s = gProbeStarts[3].strip;
        return std::vector<uint32_t>(s.begin() + 4 * (at - 197), s.begin() + 4 * (at - 197) + 4);
    };
    using Q = std::vector<uint32_t>;
    EXPECT_EQ(quad(197), (Q{Bits(7), Bits(8), Bits(9), 0}));
    EXPECT_EQ(quad(199), (Q{Bits(4), Bits(5), Bits(6), 0}));
    // Second joint x 4, first weight, third joint x 4, second weight.
    EXPECT_EQ(quad(200), (Q{0, 0, 4, 0}));
    EXPECT_EQ(quad(201), (Q{0, 32768, 4, 16384}));
    EXPECT_EQ(quad(202), (Q{4, 16384, 0, 32768}));
    // u, v x 4096, signed.
    EXPECT_EQ(quad(204), (Q{2048, 0xFFFFFC00u, 0, 0}));
    // Normal x 16 (signed) and the first joint x 4.
    EXPECT_EQ(quad(207), (Q{16, 0xFFFFFFF0u, 0, 4}));
    EXPECT_EQ(quad(208), (Q{0, 0, 16, 0}));
}
