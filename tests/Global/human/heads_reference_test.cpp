// The reference head: its file read into the head mesh, one converted
// cluster per material with a strip, the offset arrays' size, and the
// refusal of a damaged file; offset chunks unpacked in strip order.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/human/ReferenceHead.h"
#include "bWare/inc/bChunk.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/Global/human/heads_fixtures.h"

using namespace headtest;

namespace {

bChunk ChunkOf(Bytes& b)
{
    return bChunk(b.data(), b.data() + b.size(), b.data() + b.size(), "test.phead");
}

class ReferenceHeadTest : public ::testing::Test {
protected:
    void SetUp() override { HumanMaterials::Initialize(); }
    void TearDown() override { head.Release(); }

    bool Build(const HeadFile& file)
    {
        bytes = file.Build();
        bChunk chunk = ChunkOf(bytes);
        return head.BuildFrom(&chunk);
    }

    ReferenceHead head;
    Bytes bytes;
};

}  // namespace

TEST_F(ReferenceHeadTest, BuildsTheMeshFromTheFile)
{
    HeadFile file;
    file.vertices = 60;
    file.joints = 3;
    file.materials = {{"face", Sequence(50)}, {"", {}}, {"HAIR", {0, 1, 2, 3}}, {"Teeth", Sequence(3, 57)},
                      {"Bogus", {}}};
    ASSERT_TRUE(Build(file)) << head.Failure();

    EXPECT_EQ(head.numVertices, 60);
    EXPECT_EQ(head.matFaceIndex, 0);
    EXPECT_EQ(head.matHairIndex, 2);
    EXPECT_EQ(head.matTeethIndex, 3);
    ASSERT_EQ(head.numMaterials, 5);
    EXPECT_EQ(head.materials[0].numIndices, 50);
    EXPECT_EQ(head.materials[1].numIndices, 0);
    EXPECT_EQ(head.materials[1].indices, nullptr);
    EXPECT_EQ(head.materials[3].indices[2], 59);

    PolySkel* mesh = head.m_PolySkel;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->NumJoints, 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(mesh->pJointIndex[j], j) << "joint " << j;
        EXPECT_FLOAT_EQ(mesh->pJoint[j].m42, float(100 * j + 13)) << "joint " << j;
    }
    ASSERT_EQ(mesh->NumMaterials, 5);
    EXPECT_EQ(mesh->pMatTable[0].nMaterialIndex, HumanMaterials::GetMaterialIndex("Face"));
    EXPECT_EQ(mesh->pMatTable[2].nMaterialIndex, HumanMaterials::GetMaterialIndex("Hair"));
    EXPECT_STREQ(mesh->pMatTable[2].szMatName, "HAIR");
    EXPECT_EQ(mesh->pMatTable[1].nMaterialIndex, -1);
    EXPECT_EQ(mesh->pMatTable[4].nMaterialIndex, -1);

    // One cluster group of five entries; no cluster where there is no strip.
    ASSERT_EQ(mesh->bonePacket[1].count, 5);
    EXPECT_EQ(mesh->bonePacket[0].count, 0);
    EXPECT_EQ(mesh->bonePacket[2].count, 0);
    BonePacketCluster** clusters = mesh->bonePacket[1].clusters;
    EXPECT_EQ(clusters[1], nullptr);
    EXPECT_EQ(clusters[4], nullptr);
    ASSERT_NE(clusters[0], nullptr);
    EXPECT_EQ(clusters[0]->m_NumVerts, 50u);
    EXPECT_EQ(clusters[0]->m_MatIndex, 0);
    EXPECT_EQ(clusters[0]->m_NumStrips, 2u);
    EXPECT_EQ(clusters[3]->m_MatIndex, 3);

    // 50 indices send 52 vertices (624 bytes); 4 and 3 indices pad to 48
    // and 48 bytes.
    EXPECT_EQ(head.m_ExprDeltaArraySize, 624u + 48u + 48u);
}

TEST_F(ReferenceHeadTest, OffsetArraySizeFollowsTheStripSplit)
{
    // Indices, then the vertices sent: 48 fit one strip, 94 two of 48,
    // 95 three; every later strip repeats two vertices.
    struct Case { int indices; uint32_t bytes; };
    const Case cases[] = {{1, 0}, {2, 0}, {3, 48}, {47, 576}, {48, 576}, {49, 612 + 12}, {94, 1152}, {95, 1200}};
    for (const Case& c : cases) {
        HeadFile file;
        file.vertices = 100;
        file.materials = {{"Face", Sequence(c.indices)}};
        ASSERT_TRUE(Build(file)) << c.indices;
        EXPECT_EQ(head.m_ExprDeltaArraySize, c.bytes) << c.indices << " indices";
    }
}

TEST_F(ReferenceHeadTest, RefusesADamagedFile)
{
    struct Case {
        const char* what;
        HeadFile file;
        size_t cut = 0;   // bytes taken off the end
    };
    HeadFile good;
    good.materials = {{"Face", {0, 1, 2, 3}}};
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change, size_t cut = 0) {
        Case c{what, good, cut};
        change(c.file);
        cases.push_back(c);
    };
    add("no vertices", [](HeadFile& f) { f.vertices = 0; f.materials.clear(); });
    add("vertex list past the end", [](HeadFile& f) { f.vertices = 0x08000000; f.written = 4; f.materials.clear(); });
    add("no joints", [](HeadFile& f) { f.joints = 0; f.joint1 = 0; });
    add("more joints than the vector unit holds", [](HeadFile& f) { f.joints = 29; });
    add("joint matrices past the end", [](HeadFile& f) { f.joints = 28; }, 64 * 20);
    add("a vertex's first joint outside the head", [](HeadFile& f) { f.joint0 = 2; });
    add("a vertex's second joint negative", [](HeadFile& f) { f.joint1 = -1; });
    add("more materials than bytes", [](HeadFile& f) { f.materialCount = 100; });
    add("a strip past the end", [](HeadFile&) {}, 2);
    add("a strip naming a vertex past the list", [](HeadFile& f) { f.materials[0].strip[2] = 4; });
    add("a name past the end", [](HeadFile& f) { f.materials = {{"Face", {}}}; }, 6);
    add("the header alone", [](HeadFile& f) { f.materials.clear(); }, 0);
    cases.back().cut = cases.back().file.Build().size() - 8;

    for (const Case& c : cases) {
        Bytes b = c.file.Build();
        b.resize(b.size() - c.cut);
        bChunk chunk = ChunkOf(b);
        EXPECT_FALSE(head.BuildFrom(&chunk)) << c.what;
        EXPECT_NE(head.Failure(), nullptr) << c.what;
        EXPECT_FALSE(head.IsBuilt()) << c.what;
        EXPECT_EQ(head.m_ExprDeltaArraySize, 0u) << c.what;
        EXPECT_EQ(head.numMaterials, 0) << c.what;
    }
    // The sound file it was changed from is taken.
    ASSERT_TRUE(Build(good)) << head.Failure();
}

TEST_F(ReferenceHeadTest, LongMaterialNameIsCutAndTheRestIsRead)
{
    HeadFile file;
    file.materials = {{std::string(80, 'x'), {0, 1, 2}}, {"Teeth", {1, 2, 3}}};
    ASSERT_TRUE(Build(file)) << head.Failure();
    EXPECT_EQ(std::string(head.m_PolySkel->pMatTable[0].szMatName), std::string(51, 'x'));
    EXPECT_EQ(head.matTeethIndex, 1);
    EXPECT_EQ(head.materials[1].numIndices, 3);
}

// ---------------------------------------------------------------------------
// Offset chunks

TEST_F(ReferenceHeadTest, FiftyVertexStripGivesFiftyTwoOffsetsPadded)
{
    HeadFile file;
    file.vertices = 50;
    file.materials = {{"Face", Sequence(50)}};
    ASSERT_TRUE(Build(file));
    ASSERT_EQ(head.m_ExprDeltaArraySize, 624u);

    // Vertex n moves by (n, -n, n / 2) units of the packed fields.
    std::vector<uint32_t> packed;
    for (int n = 0; n < 50; ++n)
        packed.push_back(Packed(n, -n, n / 2));
    Bytes chunkBytes = OffsetChunk(packed, 1023.0f, 2046.0f, 511.0f);
    bChunk chunk = ChunkOf(chunkBytes);
    std::vector<FacialExprDelta> out(52 + 8, {-7, -7, -7});
    ASSERT_TRUE(head.ConvertFacialExpression(&chunk, out.data()));

    // 48 offsets, the last two repeated, then vertices 48 and 49.
    std::vector<int> expected;
    for (int n = 0; n < 48; ++n)
        expected.push_back(n);
    for (int n : {46, 47, 48, 49})
        expected.push_back(n);
    for (size_t k = 0; k < expected.size(); ++k) {
        const int n = expected[k];
        EXPECT_FLOAT_EQ(out[k].x, float(n)) << "offset " << k;
        EXPECT_FLOAT_EQ(out[k].y, float(-2 * n)) << "offset " << k;
        EXPECT_FLOAT_EQ(out[k].z, float(n / 2)) << "offset " << k;
    }
    // 52 x 12 = 624 bytes: a multiple of 16, so nothing is written past it.
    EXPECT_FLOAT_EQ(out[52].x, -7.0f);
}

TEST_F(ReferenceHeadTest, MaterialsFollowEachOtherPaddedToSixteenBytes)
{
    HeadFile file;
    file.vertices = 5;
    // No strip for the first material, and a strip of two vertex numbers
    // (no triangle) for the last counts as none; the third visits vertices
    // backwards.
    file.materials = {{"Hair", {}}, {"Face", {1, 2, 3}}, {"Teeth", {4, 0, 2}}, {"Sleeves", {0, 1}}};
    ASSERT_TRUE(Build(file));
    ASSERT_EQ(head.m_ExprDeltaArraySize, 48u + 48u);

    std::vector<uint32_t> packed;
    for (int n = 0; n < 5; ++n)
        packed.push_back(Packed(10 * n + 1, 0, 0));
    Bytes chunkBytes = OffsetChunk(packed, 1023.0f, 1.0f, 1.0f, 0x12345678);
    bChunk chunk = ChunkOf(chunkBytes);
    std::vector<FacialExprDelta> out(96 / 12 + 1, {-7, -7, -7});
    ASSERT_TRUE(head.ConvertFacialExpression(&chunk, out.data()));
    const float* f = &out[0].x;
    const float expected[25] = {11, 0, 0, 21, 0, 0, 31, 0, 0, 0, 0, 0,   // Face, 36 bytes + 12 of padding
                                41, 0, 0, 1, 0, 0, 21, 0, 0, 0, 0, 0,    // Teeth, the same
                                -7};                                     // nothing for Sleeves
    for (int k = 0; k < 25; ++k)
        EXPECT_FLOAT_EQ(f[k], expected[k]) << "float " << k;
}

TEST_F(ReferenceHeadTest, ShortOffsetChunkIsRefused)
{
    HeadFile file;
    file.materials = {{"Face", {0, 1, 2, 3}}};
    ASSERT_TRUE(Build(file));
    std::vector<FacialExprDelta> out(4, {-7, -7, -7});

    // One offset short of the head's four vertices.
    Bytes shortChunk = OffsetChunk({0, 0, 0}, 1, 1, 1);
    bChunk chunk = ChunkOf(shortChunk);
    EXPECT_FALSE(head.ConvertFacialExpression(&chunk, out.data()));
    // A size that claims more than the item holds.
    Bytes lying = OffsetChunk({0, 0, 0, 0}, 1, 1, 1);
    lying[4] = 200;
    bChunk liar = ChunkOf(lying);
    EXPECT_FALSE(head.ConvertFacialExpression(&liar, out.data()));
    EXPECT_FLOAT_EQ(out[0].x, -7.0f);
}
