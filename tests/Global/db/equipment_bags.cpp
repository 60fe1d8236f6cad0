// The equipment catalogue and the custom teams' hockey bags.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBGame.h"
#include "tests/Global/db/players_files.h"
#include "tests/Global/db/teams_support.h"

namespace {

// A catalogue record written at the format's offsets.
Bytes Item(uint8_t id, uint8_t level, uint8_t type, uint8_t goalie)
{
    // A record is 88 bytes: four single bytes, two little-endian 16-bit numbers, a 32-byte brand
    // and three 16-byte names, as 8 + 32 + 3 * 16 = 88. The zero fill supplies the terminators,
    // because the copies below leave them out.
    Bytes b(88, 0);
    b[0] = id;
    b[1] = level;
    b[2] = type;
    b[3] = goalie;
    b[4] = 0x34;  // gameModel 0x1234
    b[5] = 0x12;
    b[6] = 0x78;  // gameTexture 0x5678
    b[7] = 0x56;
    std::memcpy(&b[8], "Brand", 5);
    std::memcpy(&b[40], "fe_model", 8);
    std::memcpy(&b[56], "game_model", 10);
    std::memcpy(&b[72], "game_tex", 8);
    return b;
}

Bytes Catalogue(const std::vector<Bytes>& items)
{
    // Records simply follow one another with no header, so an item's index is its place in the
    // file.
    Bytes all;
    for (const Bytes& i : items)
        all.insert(all.end(), i.begin(), i.end());
    return all;
}

// Each field gets a distinct value so that a swapped offset shows. Writing the record back must
// give the same 88 bytes, unused text space included.
TEST(EquipmentRecord, ReadsTheFieldsAtTheirOffsets)
{
    Bytes b = Item(9, 3, eEQUIPMENT_SKATES, 1);
    tFEEquipment e;
    ReadFEEquipment(b.data(), &e);
    EXPECT_EQ(e.id, 9);
    EXPECT_EQ(e.level, 3);
    EXPECT_EQ(e.type, eEQUIPMENT_SKATES);
    EXPECT_EQ(e.isGoalie, 1);
    EXPECT_EQ(e.gameModel, 0x1234);
    EXPECT_EQ(e.gameTexture, 0x5678);
    EXPECT_STREQ(e.brand, "Brand");
    EXPECT_STREQ(e.feModel, "fe_model");
    EXPECT_STREQ(e.gameModelNameX, "game_model");
    EXPECT_STREQ(e.gameModelTexture, "game_tex");
    Bytes again(88);
    WriteFEEquipment(e, again.data());
    EXPECT_EQ(again, b);
}

// Fixture for the catalogue and the 16 hockey bags. Players and rosters exist from the start
// without table files, but the equipment object is built by each test, because its constructor
// reads the catalogue from the disc the test has prepared.
class EquipmentTest : public dbtest::DBFilesTest {
protected:
    void SetUp() override
    {
        DBFilesTest::SetUp();
        players = new cDBPlayers(dbtest::kNoTable);
        // The rosters are built on the player table, so the players come first here and are
        // deleted after them in TearDown.
        rosters = new cDBRosters(dbtest::kNoTable, players);
    }
    void TearDown() override
    {
        // Still null when a test built no equipment, which delete accepts.
        delete equipment;
        delete rosters;
        delete players;
        DBFilesTest::TearDown();
    }
    void Load(const Bytes& file)
    {
        // The order matters: the file has to be on the disc before it is mounted, and the disc
        // mounted before the constructor reads it.
        Put("fe\\equip.db", file);
        Mount();
        equipment = new cDBEquipment("fe\\equip.db");
    }
    // Every kind at levels 0 to 5 for skaters and goalies: entry index =
    // goalie * 30 + type * 6 + level.
    static Bytes FullCatalogue()
    {
        // The level runs fastest, then the type, then the goalie flag, giving 2 * 5 * 6 = 60
        // items. A goalie item of type 2 at level 3 sits at 30 + 12 + 3 = 45. The id is the same
        // number.
        std::vector<Bytes> items;
        for (uint8_t g = 0; g < 2; ++g)
            for (uint8_t t = 0; t < 5; ++t)
                for (uint8_t l = 0; l < 6; ++l)
                    items.push_back(Item(static_cast<uint8_t>(items.size()), l, t, g));
        return Catalogue(items);
    }
    unsigned BagTotal(const tFEHockeyBag& bag) const
    {
        // The counts are single bytes, so they are added up in a wider type.
        unsigned n = 0;
        for (uint8_t c : bag.equipmentCountX)
            n += c;
        return n;
    }
    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
    cDBEquipment* equipment = nullptr;
};

TEST_F(EquipmentTest, CountsKindsAndKeepsTheLastBasicItemOfEachKind)
{
    // Entries 0 and 2 are both basic skater sticks. The later one replaces the earlier as the
    // default, while both are counted.
    Load(Catalogue({Item(0, 0, eEQUIPMENT_STICK, 0), Item(1, 2, eEQUIPMENT_STICK, 0), Item(2, 0, eEQUIPMENT_STICK, 0),
                    Item(3, 0, eEQUIPMENT_PADS, 1)}));
    EXPECT_EQ(equipment->mDefaultEquipmentCount, 4u);
    // The indexes are goalie flag, kind and level, in that order.
    EXPECT_EQ(equipment->mEquipmentCount[0][eEQUIPMENT_STICK][0], 2u);
    EXPECT_EQ(equipment->mEquipmentCount[0][eEQUIPMENT_STICK][2], 1u);
    EXPECT_EQ(equipment->GetLevel0EquipmentIndex(eEQUIPMENT_STICK, false), 2);
    EXPECT_EQ(equipment->GetLevel0EquipmentIndex(eEQUIPMENT_PADS, true), 3);
    // 255 reports that the catalogue has no basic item of this kind.
    EXPECT_EQ(equipment->GetLevel0EquipmentIndex(eEQUIPMENT_GLOVES, false), 255);
    // Every bag starts with seven basic skater sticks and two goalie pads.
    for (int slot = 0; slot < 16; ++slot) {
        // The sticks go to entry 2, the default found above, and entry 0 is not the one asked for
        // here.
        EXPECT_EQ(equipment->mHockeyBags[slot].equipmentCountX[2], 7);
        EXPECT_EQ(equipment->mHockeyBags[slot].equipmentCountX[3], 2);
    }
    // Four records make 3 the last valid index, so 4 is the first that gives null.
    EXPECT_EQ(equipment->GetEquipment(4), nullptr);
}

TEST_F(EquipmentTest, RecordsOutsideTheKindsAreRefused)
{
    // The first three records each break one limit by one: level 6, type 5 and goalie flag 2. Only
    // the last is valid.
    Load(Catalogue({Item(0, 6, 0, 0), Item(1, 0, 5, 0), Item(2, 0, 0, 2), Item(3, 0, 0, 0)}));
    unsigned counted = 0;
    for (auto& g : equipment->mEquipmentCount)
        for (auto& t : g)
            for (uint32_t c : t)
                counted += c;
    EXPECT_EQ(counted, 1u);
    // The valid record keeps index 3. Refused records are not counted but still take up their
    // place, so indexes go on matching the file.
    EXPECT_EQ(equipment->GetLevel0EquipmentIndex(eEQUIPMENT_GLOVES, false), 3);
}

TEST_F(EquipmentTest, StartingDrawGivesLevelOneItemsOnly)
{
    Load(FullCatalogue());
    for (int slot = 0; slot < 16; ++slot) {
        const tFEHockeyBag& bag = equipment->mHockeyBags[slot];
        unsigned levelOne = 0;
        for (int e = 0; e < 60; ++e) {
            // In this catalogue the remainder by 6 is the level: entry 37 has level 1, being 30 +
            // 6 + 1.
            int level = e % 6;
            if (level == 1)
                levelOne += bag.equipmentCountX[e];
            else if (level == 0)
                EXPECT_EQ(bag.equipmentCountX[e], e < 30 ? 7 : 2);
            else
                EXPECT_EQ(bag.equipmentCountX[e], 0) << "entry " << e;
        }
        // One goalie item and one item for each of five more players.
        EXPECT_EQ(levelOne, 6u);
    }
}

TEST_F(EquipmentTest, PrizeSixtySixRaisesEveryEntryAndDrawsNothing)
{
    Load(FullCatalogue());
    tFEHockeyBag before = equipment->mHockeyBags[4];
    // Each random draw would change the seed, so an unchanged value proves that none was made.
    unsigned seed = bDefaultSeed;
    tFEHockeyBag won = equipment->WinHockeyBag(4, 66);
    // The raise goes straight into the stored bag; the returned bag lists drawn items only and
    // stays empty.
    EXPECT_EQ(BagTotal(won), 0u);
    EXPECT_EQ(bDefaultSeed, seed);
    // No entry can meet the limit of nine here: the basic ones go from 7 to 8 at most, and the
    // level one entries start at 6 or less.
    for (int e = 0; e < 60; ++e)
        EXPECT_EQ(equipment->mHockeyBags[4].equipmentCountX[e], before.equipmentCountX[e] + 1);
}

TEST_F(EquipmentTest, BagsNeverHoldMoreThanNine)
{
    Load(FullCatalogue());
    // The counts are bytes, so this sets all 60 entries to nine.
    std::memset(equipment->mHockeyBags[2].equipmentCountX, 9, 60);
    tFEHockeyBag won = equipment->WinHockeyBag(2, 7);
    // The returned bag still reports the six items drawn, even though the full bag has no room to
    // keep them.
    EXPECT_EQ(BagTotal(won), 6u);
    for (int e = 0; e < 60; ++e)
        EXPECT_EQ(equipment->mHockeyBags[2].equipmentCountX[e], 9);
}

TEST_F(EquipmentTest, ARowOfZeroPercentagesWinsNothing)
{
    Load(FullCatalogue());
    tFEHockeyBag before = equipment->mHockeyBags[0];
    // Row 12 exists but wins nothing, unlike row 15 below, which is out of range. The stored bag
    // must be byte for byte the same.
    tFEHockeyBag won = equipment->WinHockeyBag(0, 12);
    EXPECT_EQ(BagTotal(won), 0u);
    EXPECT_EQ(std::memcmp(&before, &equipment->mHockeyBags[0], sizeof before), 0);
    EXPECT_EQ(BagTotal(equipment->WinHockeyBag(0, 15)), 0u);  // no such row
    EXPECT_EQ(BagTotal(equipment->WinHockeyBag(16, 0)), 0u);  // no such slot
}

TEST_F(EquipmentTest, AFullCustomRosterDrawEnds)
{
    Load(FullCatalogue());
    // 23 players on the first custom team: more skater items than three of
    // each kind could hold.
    tFERoster roster;
    std::memset(&roster, 0xFF, sizeof roster);
    ASSERT_EQ(static_cast<uint32_t>(rosters->CreateRoster(&roster, nullptr)), DB_OK);
    for (int s = 0; s < 23; ++s) {
        tFEPlayer p = dbtest::MakePlayer(0, s < 2 ? 0 : 1);
        // The new player's index is written straight into the roster slot, so the count is checked
        // afterwards to be sure that the draw will see all 23.
        rosters->GetRoster(0)->players[s] = static_cast<uint16_t>(players->CreatePlayer(&p, false));
    }
    ASSERT_EQ(rosters->GetPlayerCount(0, eALL_TYPE), 23);
    // The draw is random, so it is repeated to meet different sequences. The bag is not emptied in
    // between.
    for (int round = 0; round < 20; ++round) {
        tFEHockeyBag won = equipment->WinHockeyBag(0, 3);
        unsigned skaterItems = 0;
        for (int e = 0; e < 30; ++e)
            skaterItems += won.equipmentCountX[e];
        // Five kinds with at most three of each make 15. The draw has to stop there rather than go
        // on looking for an item it may still give.
        EXPECT_LE(skaterItems, 15u);
        EXPECT_GE(BagTotal(won), 1u);
        // One item per player is the upper limit.
        EXPECT_LE(BagTotal(won), 23u);
    }
}

TEST_F(EquipmentTest, DeleteAndRestoreBags)
{
    Load(FullCatalogue());
    // Entry 10 is a level 4 item, which no starting bag contains, so its return to 0 shows that
    // the bag was rebuilt.
    equipment->mHockeyBags[5].equipmentCountX[10] = 4;
    equipment->DeleteEquipment(5);
    EXPECT_EQ(equipment->mHockeyBags[5].equipmentCountX[10], 0);
    EXPECT_EQ(equipment->mHockeyBags[5].equipmentCountX[0], 7);
    EXPECT_EQ(equipment->mHockeyBags[5].equipmentCountX[30], 2);

    tFEHockeyBag given = {};
    given.equipmentCountX[1] = 5;
    // Copied before the call, because SetHockeyBag moves the present contents to the backup of the
    // same slot and then puts the given bag in place.
    tFEHockeyBag old = equipment->mHockeyBags[6];
    equipment->SetHockeyBag(6, &given);
    EXPECT_EQ(equipment->mHockeyBags[6].equipmentCountX[1], 5);
    EXPECT_EQ(std::memcmp(&equipment->mHockeyBagsBackup[6], &old, sizeof old), 0);
}

TEST_F(EquipmentTest, MissingCatalogueGivesEmptyBags)
{
    // A disc is mounted but holds no catalogue. The constructor must cope with that, and with no
    // basic items known the bags do not even get their starting equipment.
    Mount();
    equipment = new cDBEquipment("fe\\equip.db");
    EXPECT_EQ(equipment->mDefaultEquipmentCount, 0u);
    tFEHockeyBag won = equipment->WinHockeyBag(1, 1);
    EXPECT_EQ(BagTotal(won), 0u);
    EXPECT_EQ(BagTotal(equipment->mHockeyBags[1]), 0u);
}

}  // namespace
