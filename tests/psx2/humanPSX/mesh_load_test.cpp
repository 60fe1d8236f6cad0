// Reading skinned meshes: the human material of each entry, and meshes the
// drawing could not use safely refused by name.
#include "mesh_support.h"

using namespace meshtest;

namespace {

class MeshLoadTest : public invtest::InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        HumanMaterials::Initialize();
    }
};

} // namespace

TEST_F(MeshLoadTest, MaterialsTakeTheirHumanMaterialByName)
{
    struct Case {
        const char* name;
        int expected;
    } cases[] = {{"Skates", matSkates}, {"FACE", matFace}, {"sockStyle2", matSockStyle02}, {"Mystery", -1}};
    for (const Case& c : cases) {
        Bytes bytes = FixtureChunk();
        // The material's name sits 76 bytes into the block (24 into the chunk).
        std::memset(bytes.data() + 24 + 76, 0, 52);
        std::memcpy(bytes.data() + 24 + 76, c.name, std::strlen(c.name));
        bChunk chunk = ChunkOf(bytes);
        PolySkel mesh;
        ASSERT_TRUE(mesh.BuildFrom(&chunk)) << c.name;
        EXPECT_EQ(mesh.pMatTable[0].nMaterialIndex, c.expected) << c.name;
        EXPECT_EQ(mesh.pMatTable[0].pTexture, nullptr);
        EXPECT_EQ(mesh.pMatTable[0].Flags, 2);
    }
}

TEST_F(MeshLoadTest, TheFixtureLoadsThroughTheInventory)
{
    ASSERT_EQ(Load(FixtureChunk()), 1);
    ASSERT_NE(pPolySkel, nullptr);
    EXPECT_STREQ(pPolySkel->name, "Body");
    EXPECT_EQ(pPolySkel->NumJoints, 2);
    EXPECT_EQ(pPolySkel->pJointIndex[1], 32);
    EXPECT_EQ(pPolySkel->NumPackets, 3);
    // 28 joints still fit the vector unit.
    FixtureOptions most;
    most.joints = 28;
    ASSERT_EQ(Load(FixtureChunk(most)), 1);
    EXPECT_EQ(pPolySkel->NumJoints, 28);
}

TEST_F(MeshLoadTest, MeshesTheDrawingCannotUseAreRefusedNamingTheirFile)
{
    auto with = [](auto change) {
        FixtureOptions o;
        change(o);
        return FixtureChunk(o);
    };
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"29 joints", with([](FixtureOptions& o) { o.joints = 29; }), "more joints"},
        {"a skeleton joint past the last", with([](FixtureOptions& o) { o.jointIndex1 = 33; }), "skeleton"},
        {"a negative skeleton joint", with([](FixtureOptions& o) { o.jointIndex0 = -1; }), "skeleton"},
        // Vertex 0's second joint byte is read by the two- and three-bone packets.
        {"a vertex on joint 2 of 2", with([](FixtureOptions& o) { o.secondBone = 6; }), "joint the mesh"},
        {"a vertex on joint -1", with([](FixtureOptions& o) { o.secondBone = -3; }), "joint the mesh"},
        {"a vertex list cut short", [] {
             Bytes b = FixtureChunk();
             b.resize(b.size() - 4);
             b[4] = static_cast<uint8_t>(b.size() - 8);
             b[5] = static_cast<uint8_t>((b.size() - 8) >> 8);
             return b;
         }(), "vertex list"},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find("damaged.bin"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("skinned mesh"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        EXPECT_TRUE(Group()->baseGeometries.IsEmpty()) << c.what;
        EXPECT_EQ(pPolySkel, nullptr) << c.what;
    }
}

TEST_F(MeshLoadTest, AVertexMayUseAnyJointInTheFirstPacket)
{
    // The one-bone packet reads only the first joint byte: vertex 0's second
    // byte is not a joint there, but the two-bone packet reads it too.
    FixtureOptions o;
    o.secondBone = 6;
    Bytes bytes = FixtureChunk(o);
    // Leave only the first packet: P = 1.
    bytes[16] = 1;
    bChunk chunk = ChunkOf(bytes);
    PolySkel mesh;
    EXPECT_TRUE(mesh.BuildFrom(&chunk));
}
