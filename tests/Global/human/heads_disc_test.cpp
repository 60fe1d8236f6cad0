// The test disc's head files through the game's own readers: the reference
// head and its expressions, and the league players' faces, shapes and masks.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/bWare/FileTestSupport.h"

namespace {

class HeadDiscTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        // The host directory is set before the file system starts, and the databases come last
        // because their files are read from that disc. The rosters are built on the player
        // database, so it is made first.
        FileSystemTest::SetUp();
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        HumanMaterials::Initialize();
        players = new cDBPlayers("fe\\players.db");
        rosters = new cDBRosters("fe\\rosters.db", players);
    }
    void TearDown() override
    {
        // The loaders, expressions and head are globals that outlive the fixture, so they are let
        // go while the file system is still up. The rosters go before the players they were built
        // on.
        faceGeoLoader.Close();
        faceTextureLoader.Close();
        maskTextureLoader.Close();
        FreeExpressions();
        referenceHead.Release();
        delete rosters;
        delete players;
        FileSystemTest::TearDown();
    }

    static void* Loaded(ItemLoader& loader, tFEPlayer* player)
    {
        // The first call starts the read, and null comes back until the item is there, so the loop
        // serves the file system and asks again. It ends early once the loader is idle: null then
        // means that there is nothing for this player. The limit of 1000 rounds keeps a stuck read
        // from hanging the test.
        void* item = loader.LoadItem(player, 0);
        for (int i = 0; i < 1000 && item == nullptr && loader.IsBusy(); ++i) {
            bServiceFileSystem();
            item = loader.LoadItem(player, 0);
        }
        return item;
    }
    tFEPlayer* RosterPlayer(unsigned team, int slot)
    {
        // A roster slot holds a key into the player database, not the player himself.
        return players->GetPlayer(rosters->GetRoster(team)->players[slot]);
    }

    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
};

}  // namespace

TEST_F(HeadDiscTest, ReferenceHeadAndExpressionsLoad)
{
    ASSERT_TRUE(LoadReferenceHead("Heads/reference.phead")) << LoadReferenceHeadFailure();
    ReferenceHead* head = GetReferenceHead();
    ASSERT_NE(head, nullptr);
    EXPECT_GE(head->matFaceIndex, 0);
    EXPECT_GE(head->matHairIndex, 0);
    EXPECT_GE(head->matTeethIndex, 0);
    EXPECT_LE(head->m_PolySkel->NumJoints, MAX_HEAD_JOINTS);
    EXPECT_GT(head->m_ExprDeltaArraySize, 0u);
    // Every material with a strip is packed for drawing, strip by strip.
    const PolySkel* mesh = head->m_PolySkel;
    ASSERT_EQ(mesh->bonePacket[1].count, head->numMaterials);
    for (int i = 0; i < head->numMaterials; ++i) {
        const auto* cluster = static_cast<const HeadPacketCluster*>(mesh->bonePacket[1].clusters[i]);
        // A material without indices keeps its place with a null cluster, so cluster i and
        // material i stay a pair.
        ASSERT_EQ(cluster != nullptr, head->materials[i].numIndices > 0) << mesh->pMatTable[i].szMatName;
        if (cluster == nullptr)
            continue;
        EXPECT_NE(cluster->m_DisplayPacketBuffer, nullptr) << mesh->pMatTable[i].szMatName;
        EXPECT_NE(cluster->m_PacketList, nullptr) << mesh->pMatTable[i].szMatName;
        EXPECT_GT(cluster->m_BufferSize, 0u) << mesh->pMatTable[i].szMatName;
    }
    // The face is long enough to be sent in more than one strip.
    EXPECT_GT(mesh->bonePacket[1].clusters[head->matFaceIndex]->m_NumStrips, 1u);
    // No separate call loads the expressions here: loading the reference head has to bring them
    // along.
    for (int e = 0; e < NUM_HEAD_EXPRESSIONS; ++e) {
        ASSERT_NE(GetExpression(e), nullptr) << expressionNames[e];
        EXPECT_NE(GetExpression(e)->deltas, nullptr) << expressionNames[e];
    }
    // Expressions differ from one another.
    EXPECT_NE(std::memcmp(GetExpression(0)->deltas, GetExpression(7)->deltas, head->m_ExprDeltaArraySize), 0);
}

TEST_F(HeadDiscTest, LeaguePlayersHaveFacesShapesAndMasks)
{
    // The head comes first because the face shapes are unpacked against it.
    ASSERT_TRUE(LoadReferenceHead("Heads/reference.phead")) << LoadReferenceHeadFailure();
    const unsigned defaultItem = JerseyLoader::GetHash("default");
    ASSERT_TRUE(faceGeoLoader.Init(kFaceGeoPack, 19));
    ASSERT_TRUE(faceTextureLoader.Init(kFaceTexturePack, 23));
    ASSERT_TRUE(maskTextureLoader.Init(kMaskTexturePack, 4));
    // An item missing from a pack is replaced by the one under the loader's default hash. Zero
    // turns this off for masks, so a player without one gets null.
    faceGeoLoader.DefaultHashValue = defaultItem;
    faceTextureLoader.DefaultHashValue = defaultItem;
    maskTextureLoader.DefaultHashValue = 0;

    // The first team's first goalie has all three; the database's face id
    // names the same items.
    tFEPlayer* goalie = RosterPlayer(0, 0);
    ASSERT_NE(goalie, nullptr);
    ASSERT_TRUE(goalie->IsGoalie());
    EXPECT_EQ(goalie->faceID, JerseyLoader::GetHash(goalie));
    EXPECT_TRUE(faceTextureLoader.IsItemInFile(goalie->faceID));
    DadiTexture* face = static_cast<DadiTexture*>(Loaded(faceTextureLoader, goalie));
    ASSERT_NE(face, nullptr);
    // A missing face would come back as the default one, not as null, so the id is what proves
    // that the goalie's own texture was found.
    EXPECT_NE(face->ID, bStringHash("default"));
    EXPECT_EQ(face->data.width, 64);
    EXPECT_NE(Loaded(faceGeoLoader, goalie), nullptr);
    EXPECT_NE(Loaded(maskTextureLoader, goalie), nullptr);

    // A player of the last league team has none of his own: the default
    // face and shape, and no mask.
    tFEPlayer* other = RosterPlayer(29, 0);
    ASSERT_NE(other, nullptr);
    DadiTexture* fallback = static_cast<DadiTexture*>(Loaded(faceTextureLoader, other));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->ID, bStringHash("default"));
    EXPECT_NE(Loaded(faceGeoLoader, other), nullptr);
    EXPECT_EQ(Loaded(maskTextureLoader, other), nullptr);
}
