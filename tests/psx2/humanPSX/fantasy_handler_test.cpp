// The fantasy arenas' characters from the test disc: which character every
// roster slot of both sides plays, the skates, and leaving the handler off
// in a league arena.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/psx2/humanPSX/fantasy_fixture.h"

namespace {

// Indexed by FantasyIndex, so the order must follow that enum. These names only label failures.
constexpr const char* kPondPacks[eFI_NUM] = {"InnocentKid.pck", "SpoiledBrat.pck", "ChildGoalie.pck",
                                             "SpoiledBratGoalie.pck"};
// Same order as the pond's list, but these names are also used to build file names in the
// missing-pack test, so they must match the disc's files apart from case.
constexpr const char* kRinkPacks[eFI_NUM] = {"Sundowner.pck", "StreetPunk.pck", "SunGoalie.pck",
                                             "StreetPunkGoalie.pck"};

// Each test picks an arena and then questions the one global handler. The base fixture puts
// frontEnd in place of the game's front end before the test and releases the characters
// afterwards, so nothing loaded here reaches the next test.
class FantasyHandlerTest : public FantasyDiscTest {
protected:
    void Choose(unsigned arena)
    {
        // The arena has to be set first, because the load takes its choice of characters from the
        // front end.
        frontEnd.SetArenaIndex(arena);
        g_FantasyHandler.LoadRequiredAssets();
    }

    // The character a side's roster slot plays, as the renderer asks.
    static FantasyModel* Plays(int side, int slot)
    {
        // Slots 0 and 1 are the goalies on both sides; from 2 up they are skaters.
        tDrawableBiped biped(slot < 2 ? GOALIE : SKATER);
        biped.nTeamType = side;
        biped.nRosterNumber = static_cast<int16_t>(slot);
        PolySkel* mesh = g_FantasyHandler.GetBipPolySkel(&biped);
        DadiTexture* texture = g_FantasyHandler.GetPlayerTexture(&biped);
        // Mesh and texture are asked for separately and must both belong to one entry, so a body
        // paired with another character's clothes finds no match. The null check matters because
        // an entry that was not loaded holds a null mesh, and a biped who plays nobody would
        // otherwise match it.
        for (FantasyModel& model : g_FantasyHandler.m_fantasyModel)
            if (model.pPolySkel == mesh && model.pTexture == texture && mesh != nullptr)
                return &model;
        return nullptr;
    }
    static FantasyModel* Entry(FantasyIndex e) { return &g_FantasyHandler.m_fantasyModel[e]; }

    static bool AnyCharacterLoaded()
    {
        // Looks in the inventories rather than the handler's own table, so a pack left behind
        // after the handler has cleared its entries still counts.
        for (const char* name : FantasyHandler::kInventoryNames)
            if (theInventory.FindInventory(name) != nullptr)
                return true;
        return false;
    }
};

TEST_F(FantasyHandlerTest, PondSidesPlayTheirChildrenAndGoaliesTheirKeepers)
{
    Choose(82);
    ASSERT_TRUE(g_FantasyHandler.m_bFantasyDescValid);
    for (int e = 0; e < eFI_NUM; ++e) {
        const FantasyModel& m = g_FantasyHandler.m_fantasyModel[e];
        ASSERT_NE(m.pPolySkel, nullptr) << kPondPacks[e];
        ASSERT_NE(m.pTexture, nullptr) << kPondPacks[e];
        EXPECT_TRUE(m.pPolySkel->converted) << kPondPacks[e] << ": made ready for drawing";
        EXPECT_EQ(m.bOwnSkateTexture, 1) << kPondPacks[e];
        // Compares each entry with those before it, so every pair is checked once: entry 3 against
        // 0, 1 and 2.
        for (int other = 0; other < e; ++other)
            EXPECT_NE(m.pPolySkel, g_FantasyHandler.m_fantasyModel[other].pPolySkel) << "four characters";
    }
    // The slots sit on the boundaries: 0 and 1 are goalies, 2 is the first skater and 22 the last
    // slot that plays anyone.
    const struct {
        int side, slot;
        FantasyIndex plays;
    } cases[] = {
        {0, 0, eFI_GOALIE_A}, {0, 1, eFI_GOALIE_A}, {0, 2, eFI_PLAYER_A}, {0, 22, eFI_PLAYER_A},
        {1, 0, eFI_GOALIE_B}, {1, 1, eFI_GOALIE_B}, {1, 2, eFI_PLAYER_B}, {1, 9, eFI_PLAYER_B},
        {1, 22, eFI_PLAYER_B},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plays(c.side, c.slot), Entry(c.plays)) << "side " << c.side << " slot " << c.slot;
        // Made as a SKATER even for slots 0 and 1, so the answer has to come from side and slot,
        // not from the biped's type.
        tDrawableBiped biped(SKATER);
        biped.nTeamType = c.side;
        biped.nRosterNumber = static_cast<int16_t>(c.slot);
        EXPECT_TRUE(g_FantasyHandler.BipedUsesOwnSkateTexture(&biped));
    }
    // The referee is the first character.
    EXPECT_EQ(g_FantasyHandler.GetRefPolySkel(), Entry(eFI_PLAYER_A)->pPolySkel);
    EXPECT_EQ(g_FantasyHandler.GetRefTexture(), Entry(eFI_PLAYER_A)->pTexture);
    EXPECT_TRUE(g_FantasyHandler.RefUsesOwnSkateTexture());
}

TEST_F(FantasyHandlerTest, ParkGoaliesAreOneManAndNobodyHasOwnSkates)
{
    Choose(81);
    ASSERT_TRUE(g_FantasyHandler.m_bFantasyDescValid);
    EXPECT_EQ(Plays(0, 0), Entry(eFI_GOALIE_A));
    // Side 1's goalie slots lead to side 0's goalie entry, which is why the eFI_GOALIE_B entry can
    // stay empty below.
    EXPECT_EQ(Plays(1, 0), Entry(eFI_GOALIE_A)) << "both nets";
    EXPECT_EQ(Plays(1, 1), Entry(eFI_GOALIE_A));
    EXPECT_EQ(Plays(0, 7), Entry(eFI_PLAYER_A));
    EXPECT_EQ(Plays(1, 7), Entry(eFI_PLAYER_B));
    EXPECT_EQ(Entry(eFI_GOALIE_B)->pPolySkel, nullptr) << "the fourth character is not loaded";
    EXPECT_EQ(theInventory.FindInventory("invFI3"), nullptr);
    for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < FantasyHandler::NUM_ROSTER_SLOTS; ++slot) {
            tDrawableBiped biped(SKATER);
            biped.nTeamType = side;
            biped.nRosterNumber = static_cast<int16_t>(slot);
            EXPECT_FALSE(g_FantasyHandler.BipedUsesOwnSkateTexture(&biped)) << side << " " << slot;
        }
    EXPECT_FALSE(g_FantasyHandler.RefUsesOwnSkateTexture());
}

TEST_F(FantasyHandlerTest, RollerRinkLoadsItsFourIntoTheirInventories)
{
    Choose(83);
    ASSERT_TRUE(g_FantasyHandler.m_bFantasyDescValid);
    for (int e = 0; e < eFI_NUM; ++e) {
        // Inventory name e and entry e must go together: the entry's texture is the very object
        // its inventory holds as "Home", not an equal one from another pack.
        Inventory* inventory = theInventory.FindInventory(FantasyHandler::kInventoryNames[e]);
        ASSERT_NE(inventory, nullptr) << kRinkPacks[e];
        EXPECT_EQ(inventory->FindTexture("Home"), Entry(FantasyIndex(e))->pTexture) << kRinkPacks[e];
    }
    EXPECT_EQ(Plays(1, 1), Entry(eFI_GOALIE_B));
    EXPECT_EQ(Plays(1, 2), Entry(eFI_PLAYER_B));
}

TEST_F(FantasyHandlerTest, LeagueArenaAfterAFantasyOneLeavesEveryoneDressedNormally)
{
    Choose(83);
    ASSERT_TRUE(g_FantasyHandler.m_bFantasyDescValid);
    // 80 and 84 lie directly on either side of the fantasy arenas 81 to 83, so a range check that
    // is off by one shows here.
    for (unsigned arena : {0u, 17u, 79u, 80u, 84u}) {
        Choose(arena);
        EXPECT_FALSE(g_FantasyHandler.m_bFantasyDescValid) << arena;
        EXPECT_FALSE(AnyCharacterLoaded()) << arena;
        for (int side = 0; side < 2; ++side)
            for (int slot : {0, 1, 2, 22}) {
                tDrawableBiped biped(SKATER);
                biped.nTeamType = side;
                biped.nRosterNumber = static_cast<int16_t>(slot);
                EXPECT_EQ(g_FantasyHandler.GetBipPolySkel(&biped), nullptr);
                EXPECT_EQ(g_FantasyHandler.GetPlayerTexture(&biped), nullptr);
                EXPECT_FALSE(g_FantasyHandler.BipedUsesOwnSkateTexture(&biped));
            }
        EXPECT_EQ(g_FantasyHandler.GetRefPolySkel(), nullptr);
        // Loads characters again so that the next arena in the list also has something to clear;
        // without this only arena 0 would be tested after a fantasy one.
        Choose(81);
    }
}

TEST_F(FantasyHandlerTest, ReleaseDeletesTheCharactersAndChoosingTwiceKeepsOneSet)
{
    Choose(82);
    Choose(82);
    ASSERT_TRUE(g_FantasyHandler.m_bFantasyDescValid);
    for (const char* name : FantasyHandler::kInventoryNames) {
        Inventory* inventory = theInventory.FindInventory(name);
        ASSERT_NE(inventory, nullptr) << name;
        // Counts the skinned meshes in each inventory. If the second load added to the first
        // instead of replacing it, the count would be 2.
        int meshes = 0;
        const bTList<DadiPSX2BaseGeo>& geos = inventory->baseGeometries;
        for (DadiPSX2BaseGeo* g = geos.GetFirst(); g != nullptr; g = geos.GetNextOf(g))
            meshes += g->GetType() == PSX2_PolySkel;
        EXPECT_EQ(meshes, 1) << name << ": the first choice's character is gone";
    }
    g_FantasyHandler.ReleaseAssets();
    EXPECT_FALSE(g_FantasyHandler.m_bFantasyDescValid);
    EXPECT_FALSE(AnyCharacterLoaded());
    EXPECT_EQ(Plays(0, 5), nullptr);
    EXPECT_EQ(g_FantasyHandler.GetRefTexture(), nullptr);
}

TEST_F(FantasyHandlerTest, BipedsOutsideTheSidesPlayNobody)
{
    Choose(82);
    // Each case is one step outside a valid range: sides -1 and 2 around 0 and 1, slots -1 and 23
    // around 0 to 22.
    const struct {
        int side, slot;
    } outside[] = {{-1, 3}, {2, 3}, {0, -1}, {1, 23}};
    for (const auto& c : outside) {
        tDrawableBiped biped(SKATER);
        biped.nTeamType = c.side;
        biped.nRosterNumber = static_cast<int16_t>(c.slot);
        EXPECT_EQ(g_FantasyHandler.GetBipPolySkel(&biped), nullptr) << c.side << " " << c.slot;
        EXPECT_EQ(g_FantasyHandler.GetPlayerTexture(&biped), nullptr);
    }
    EXPECT_EQ(g_FantasyHandler.GetBipPolySkel(nullptr), nullptr);
}

// A character pack missing from the disc: the arena's people are dressed
// as league players rather than drawn without a body or clothes.
TEST_F(FantasyHandlerTest, MissingCharacterLeavesTheHandlerOff)
{
    // A disc of the test's own, holding three of the rink's four packs under the same relative
    // path as the real tree.
    filetest::TempFolder folder;
    // The disc tree names its files as the disc does, in capitals.
    const char* const kFolder = "KREXPRO/PLAYER/CHARACTERS";
    const std::filesystem::path from = std::filesystem::path(KREXPRO_TEST_DISC_DIR) / kFolder;
    std::filesystem::create_directories(folder.path / kFolder);
    for (int e = 0; e < eFI_NUM; ++e) {
        if (e == eFI_PLAYER_B)
            continue;
        std::string name = kRinkPacks[e];
        // "Sundowner.pck" becomes "SUNDOWNER.PCK". On a host that tells case apart, copy_file
        // would not find the mixed-case name and would throw.
        for (char& c : name)
            c = static_cast<char>(bToUpper(c));
        std::filesystem::copy_file(from / name, folder.path / kFolder / name);
    }
    // The host folder is switched and the file system started again before the arena is chosen, so
    // that the load reads from the cut-down disc.
    iopSetHostDirectory(folder.path.string().c_str());
    bFileInit();
    eeSetWarningsQuiet(true);
    Choose(83);
    EXPECT_FALSE(g_FantasyHandler.m_bFantasyDescValid);
    EXPECT_FALSE(AnyCharacterLoaded());
    // This character's pack was there to load, yet its entry is empty too: one missing pack turns
    // off all four, so no side is left half dressed.
    EXPECT_EQ(Entry(eFI_PLAYER_A)->pPolySkel, nullptr);
}

}  // namespace
