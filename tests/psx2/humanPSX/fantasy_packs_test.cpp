// The test disc's eleven character packs: a whole person each, dressed
// entirely by the fantasy dressing rules with the one texture of the pack.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/psx2/humanPSX/fantasy_fixture.h"

namespace {

// The two flags say what the loaded mesh must hold: goalie decides whether the blocker, glove and
// pads have to be there or have to be missing, child decides which width record the pack feeds.
struct Pack {
    const char* file;
    bool goalie;
    bool child;
};
// All four mixes of man or child, skater or goalie must stay represented. A mix without a pack
// would leave its width record at the starting 0 or 1e9, and the comparison at the end would then
// pass without having measured anything.
const Pack kPacks[] = {
    {"WorkingJoe.pck", false, false},      {"Cooter.pck", false, false},
    {"Hoss.pck", true, false},             {"InnocentKid.pck", false, true},
    {"SpoiledBrat.pck", false, true},      {"ChildGoalie.pck", true, true},
    {"SpoiledBratGoalie.pck", true, true}, {"Sundowner.pck", false, false},
    {"StreetPunk.pck", false, false},      {"SunGoalie.pck", true, false},
    {"StreetPunkGoalie.pck", true, false},
};

// Shares the global material table, the common skate texture, the fantasy handler and the
// inventory with the rest of the test program, so what a test leaves in them is undone in
// TearDown.
class FantasyPacksTest : public FantasyDiscTest {
protected:
    void SetUp() override
    {
        FantasyDiscTest::SetUp();
        savedSkates = HumanPLAYER.pSKATE_TEX_P;
    }
    void TearDown() override
    {
        // The table still points at textures of the loaded characters, so it is emptied before the
        // assets behind them are released.
        Bare();
        // A test may have put the address of one of its own locals here, and that local is gone by
        // now.
        HumanPLAYER.pSKATE_TEX_P = savedSkates;
        g_FantasyHandler.ReleaseAssets();
        // An ASSERT that fails inside the pack loop leaves the test before its own flush, so the
        // pack may still be loaded here.
        theInventory.FlushInventory("fantasytest");
        FantasyDiscTest::TearDown();
    }

    // Takes the texture from every material but leaves the visibility flags as they are.
    static void Bare()
    {
        for (int m = 0; m < materialCount; ++m)
            HumanMaterials::SetMaterialTexture(static_cast<signed char>(m), nullptr);
    }

    static PolySkel* MeshOf(Inventory* inventory)
    {
        // The mesh goes by the name "player" in every pack, whatever the pack file is called.
        return tHumanPSX::GetGeoObject(inventory, "player", 0);
    }

    DadiTexture* savedSkates = nullptr;
};

// Half the person's width at rest: how far any vertex lies to either side.
float HalfWidth(const PolySkel* mesh)
{
    // Vert[1] is the sideways coordinate. Vertices at -0.4 and 0.3 give 0.4, and a mesh without
    // vertices gives 0.
    float most = 0.0f;
    for (int p = 0; p < mesh->NumPackets; ++p)
        for (int v = 0; v < mesh->pPacket[p].NumVerts; ++v)
            most = std::fmax(most, std::fabs(mesh->pPacket[p].pVertList[v].Vert[1]));
    return most;
}

// The packs are loaded one at a time under the same inventory name and flushed before the next, so
// that a lookup cannot be answered by the pack before.
TEST_F(FantasyPacksTest, EachPackIsOneWholePersonInTheCharacterMaterials)
{
    // What the fantasy dressing gives the character's texture (and the
    // skates), the goalie's gear only to goalies.
    const std::set<std::string> worn = {"jersey", "sleeves", "pants", "socks", "leftglove", "rightglove",
                                        "skates", "fanthelmet"};
    const std::set<std::string> gear = {"blocker", "glove", "pads"};
    // The widest child and the slightest man, skaters and goalies apart.
    float widestChild[2] = {0, 0}, slightestMan[2] = {1e9f, 1e9f};
    for (const Pack& pack : kPacks) {
        const std::string path = std::string("player/characters/") + pack.file;
        ASSERT_EQ(theInventory.LoadFile(path.c_str(), "fantasytest", 16), 1) << path;
        Inventory* inventory = theInventory.FindInventory("fantasytest");
        ASSERT_NE(inventory, nullptr);
        EXPECT_NE(inventory->FindTexture("Home"), nullptr) << path;
        PolySkel* mesh = MeshOf(inventory);
        ASSERT_NE(mesh, nullptr) << path;

        std::set<std::string> names;
        for (int m = 0; m < mesh->NumMaterials; ++m) {
            std::string name = mesh->pMatTable[m].szMatName;
            // The expected sets are in lower case while meshes may spell a name like fantHelmet,
            // so the copy is lowered before it is looked up.
            for (char& c : name)
                c = static_cast<char>(bToLower(c));
            EXPECT_GE(HumanMaterials::GetMaterialIndex(name.c_str()), 0) << path << ": " << name;
            EXPECT_TRUE(worn.count(name) || (pack.goalie && gear.count(name))) << path << ": " << name;
            names.insert(name);
        }
        EXPECT_TRUE(names.count("fanthelmet")) << path << ": the character has its own head";
        EXPECT_TRUE(names.count("skates")) << path;
        // Checked in both directions: a goalie lacking his pads fails, and so does a skater who
        // has them.
        for (const std::string& g : gear)
            EXPECT_EQ(names.count(g) == 1, pack.goalie) << path << ": " << g;
        // Each joint of the mesh names a joint of the shared skeleton, so an index outside it
        // would pose the mesh from a joint that does not exist.
        for (int j = 0; j < mesh->NumJoints; ++j) {
            EXPECT_GE(mesh->pJointIndex[j], 0) << path;
            EXPECT_LT(mesh->pJointIndex[j], PolySkel::SKELETON_JOINTS) << path;
        }

        const float width = HalfWidth(mesh);
        // The goalie flag serves as the index, 0 for skaters and 1 for goalies. Children keep
        // their maximum and men their minimum.
        float& record = pack.child ? widestChild[pack.goalie] : slightestMan[pack.goalie];
        record = pack.child ? std::fmax(record, width) : std::fmin(record, width);
        theInventory.FlushInventory("fantasytest");
    }
    // Comparing the widest child with the slightest man covers every pairing of the two at once.
    EXPECT_LT(widestChild[0], slightestMan[0]) << "the pond's children are slighter than the men";
    EXPECT_LT(widestChild[1], slightestMan[1]) << "and their keepers than the men's";
}

// Every material of every character gets a texture from the dressing rules,
// so that nobody of a fantasy arena is drawn half dressed.
TEST_F(FantasyPacksTest, DressingRulesCoverEveryCharacterMaterial)
{
    // Serves as a marker only: the test compares its address to tell the common skates from a
    // character's own texture.
    DadiTexture common;
    HumanPLAYER.pSKATE_TEX_P = &common;
    for (unsigned arena : {81u, 82u, 83u}) {
        // The load takes no argument that names the arena, so the index has to be set first.
        frontEnd.SetArenaIndex(arena);
        g_FantasyHandler.LoadRequiredAssets();
        ASSERT_TRUE(g_FantasyHandler.m_bFantasyDescValid) << arena;
        for (int side = 0; side < 2; ++side)
            for (int slot : {0, 4, -1}) {
                // The slot number stands for the role as well: 0 is the goalie, 4 a skater and -1
                // the referee.
                tDrawableBiped biped(slot == 0 ? GOALIE : slot < 0 ? REFEREE : SKATER);
                biped.nTeamType = side;
                biped.nRosterNumber = static_cast<int16_t>(slot < 0 ? 3 : slot);
                PolySkel* mesh = slot < 0 ? g_FantasyHandler.GetRefPolySkel() : g_FantasyHandler.GetBipPolySkel(&biped);
                DadiTexture* look = slot < 0 ? g_FantasyHandler.GetRefTexture() : g_FantasyHandler.GetPlayerTexture(&biped);
                const bool ownSkates =
                    slot < 0 ? g_FantasyHandler.RefUsesOwnSkateTexture() : g_FantasyHandler.BipedUsesOwnSkateTexture(&biped);
                ASSERT_NE(mesh, nullptr);
                // Without this, a texture left by the person dressed before could hide a material
                // the rules missed.
                Bare();
                if (slot < 0)
                    HumanHelper::DrawRefUpdateTextures(&biped);
                else if (slot == 0)
                    HumanHelper::DrawGoalieUpdateTextures(&biped);
                else
                    HumanHelper::DrawPlayerUpdateStylesAndTextures(&biped, 3);
                for (int m = 0; m < mesh->NumMaterials; ++m) {
                    const char* name = mesh->pMatTable[m].szMatName;
                    // An unknown name gives index -1 and so a null entry, which ends the test here
                    // instead of being dereferenced below.
                    const MaterialInfo* info = HumanMaterials::GetMaterialByIndex(HumanMaterials::GetMaterialIndex(name));
                    ASSERT_NE(info, nullptr) << name;
                    const bool skates = bStrICmp(name, "skates") == 0;
                    // Skates are the one exception: they take the common texture unless the
                    // character brings his own, while everything else must carry the character's
                    // look.
                    EXPECT_EQ(info->m_pTexture, skates && !ownSkates ? &common : look)
                        << "arena " << arena << " side " << side << " slot " << slot << ": " << name;
                }
            }
        EXPECT_EQ(g_FantasyHandler.RefUsesOwnSkateTexture(), arena != 81u) << "only the park skates on the common skates";
    }
}

}  // namespace
