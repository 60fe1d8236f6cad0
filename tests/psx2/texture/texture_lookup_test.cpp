// Finding a texture by name: the scene's own textures first, then every
// loaded group by the name's hash, then the front end's textures, then the
// arena's material textures and its other textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "vram_fixture.h"

namespace {

// Where a test texture was put.
enum eSource { SCENE, GROUP, FRONT_END, ARENA_MATERIAL, ARENA_OTHER, NONE };
// Indexed by eSource, so the order must follow the enum. Comparing these strings makes a failure
// print the place instead of a number.
const char* const kSourceNames[] = {"scene", "group", "front end", "arena material", "arena other", "none"};

// A material name that fills its whole 40-character field, without a
// terminator.
constexpr char kLongMaterial[] = "boards_advertising_panel_left_corner_top";
// sizeof counts the literal's terminator too: 40 characters and one more byte make 41.
static_assert(sizeof kLongMaterial == 41, "the name fills the field exactly");

// The lookup works on global state, so whatever a test registers must be withdrawn again before
// its textures are deleted.
class TextureLookupTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These textures are in `loose` as well, so the front end's list has to let go of them
        // before the last loop deletes them.
        for (DadiTexture* t : frontEnd)
            TrackFeTexture(t, false, FMTT_IMAGES);
        ClearOtherTextures();
        // The geometry points into this fixture's own arrays, which end with the test.
        StadiumGEOMETRY = geoStripStruct{};
        // The groups delete the textures they hold.
        theInventory.FlushInventory("textures");
        theInventory.FlushInventory("loadyInv");
        for (DadiTexture* t : loose)
            delete t;
    }

    // A texture named so (the name must outlive it; null for none),
    // recorded as coming from `source`.
    DadiTexture* Make(char* name, eSource source)
    {
        DadiTexture* t = vramtest::MakeTexture(PSMCT32, 16, 16);
        t->name = name;
        // The hash is taken from the exact spelling, so "hashonly" and "HASHONLY" differ for a
        // lookup by ID. An unnamed texture gets 0.
        t->ID = name ? bStringHash(name) : 0;
        sourceOf.push_back({t, source});
        return t;
    }
    // Neither this texture nor the one from InGroup goes into `loose`: flushing the inventory
    // deletes it, and a second delete would follow.
    void InScene(char* name) { theInventory.ActivateInventory("textures")->textures.AddTail(Make(name, SCENE)); }
    void InGroup(char* name) { theInventory.ActivateInventory("loadyInv")->textures.AddTail(Make(name, GROUP)); }
    DadiTexture* InFrontEnd(char* name)
    {
        DadiTexture* t = Make(name, FRONT_END);
        TrackFeTexture(t, true, FMTT_IMAGES);
        // Kept in two lists for two duties: `frontEnd` to untrack it, `loose` to delete it.
        frontEnd.push_back(t);
        loose.push_back(t);
        return t;
    }
    void InArenaMaterial(const char* name)
    {
        // The old count is the new index, so both arrays fill from 0. They have room for eight
        // materials.
        const int i = StadiumGEOMETRY.numMaterials++;
        // Copies 40 bytes at most. A shorter name is ended by the zeros already in the row, while
        // kLongMaterial fills the row and leaves no terminator.
        std::memcpy(materialNames[i], name, std::min(std::strlen(name), sizeof materialNames[i]));
        // Found by its material name; the texture itself may be unnamed.
        materialTextures[i] = Make(nullptr, ARENA_MATERIAL);
        loose.push_back(materialTextures[i]);
        // Set on each call, because clearing StadiumGEOMETRY also drops these pointers.
        StadiumGEOMETRY.nameList = materialNames;
        StadiumGEOMETRY.texList = materialTextures;
    }
    void InArenaOther(char* name)
    {
        DadiTexture* t = Make(name, ARENA_OTHER);
        ASSERT_TRUE(AddOtherTexture(name, t));
        loose.push_back(t);
    }

    // Turns a lookup into the place that answered. Textures are matched by address, since several
    // share one name and the arena materials have none.
    eSource Found(const char* name)
    {
        DadiTexture* t = tTextureManager::GetTexture(name);
        if (!t)
            return NONE;
        for (const auto& s : sourceOf)
            if (s.texture == t)
                return s.source;
        // Fails the test outright, because returning NONE alone would satisfy a case that expects
        // nothing to be found.
        ADD_FAILURE() << name << " found a texture the test did not make";
        return NONE;
    }

    struct Made {
        DadiTexture* texture;
        eSource source;
    };
    // Only a record of where each texture was put; it owns none of them.
    std::vector<Made> sourceOf;
    // Textures still tracked at the end of the test. One that untracks them itself must clear this
    // list.
    std::vector<DadiTexture*> frontEnd;
    // Textures the fixture has to delete because no inventory group does.
    std::vector<DadiTexture*> loose;
    char materialNames[8][40] = {};
    DadiTexture* materialTextures[8] = {};
};

// Writable arrays because a texture's name is a char*, and static so that they outlive the
// textures.
char kShared[] = "shared";
char kHashOnly[] = "hashonly";
char kLogo[] = "logo";
char kIce[] = "ice_mat";
char kScoreboard[] = "scoreboard";

TEST_F(TextureLookupTest, EachPlaceIsAskedInTurn)
{
    // Each name starts one or more places further down the search: "shared" is everywhere,
    // "hashonly" begins at the group, "logo" at the front end, "ice_mat" at the materials and
    // "scoreboard" only among the others. A wrong order therefore shows up as the wrong source.
    InScene(kShared);
    InGroup(kShared);
    InGroup(kHashOnly);
    InFrontEnd(kShared);
    InFrontEnd(kHashOnly);
    InFrontEnd(kLogo);
    InArenaMaterial("shared");
    InArenaMaterial("logo");
    InArenaMaterial("ice_mat");
    InArenaMaterial(kLongMaterial);
    InArenaOther(kShared);
    InArenaOther(kIce);
    InArenaOther(kScoreboard);

    // The two near misses of the long name, one character longer and one shorter, show that a full
    // 40-character field is compared exactly and not as a prefix.
    const struct {
        const char* name;
        eSource expected;
    } cases[] = {
        {"shared", SCENE},
        {"SHARED", SCENE},             // the scene's group ignores case
        {"hashonly", GROUP},           // the hash of the exact name
        {"HASHONLY", FRONT_END},       // no hash matches; the front end ignores case
        {"logo", FRONT_END},
        {"LOGO.TGA", FRONT_END},       // front-end names are compared without extension
        {"logo.tga", FRONT_END},
        {"ice_mat", ARENA_MATERIAL},   // the materials before the other textures
        {"Ice_Mat", ARENA_MATERIAL},
        {kLongMaterial, ARENA_MATERIAL},
        {"boards_advertising_panel_left_corner_top2", NONE},
        {"boards_advertising_panel_left_corner_to", NONE},
        {"scoreboard", ARENA_OTHER},
        {"SCOREBOARD", ARENA_OTHER},
        {"scoreboard.tga", NONE},      // only the front end drops extensions
        {"nowhere", NONE},
        {"", NONE},
        {nullptr, NONE},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(kSourceNames[Found(c.name)], kSourceNames[c.expected]) << (c.name ? c.name : "(null)");
}

TEST_F(TextureLookupTest, ATextureGoneFromOnePlaceIsFoundInTheNext)
{
    // "logo" is in three places, and each step below removes the one that answered last.
    InFrontEnd(kLogo);
    InArenaMaterial("logo");
    InArenaOther(kLogo);
    InArenaOther(kScoreboard);
    EXPECT_STREQ(kSourceNames[Found("logo")], kSourceNames[FRONT_END]);

    TrackFeTexture(frontEnd[0], false, FMTT_IMAGES);
    // Emptied so that TearDown does not untrack it again; the texture is still in `loose` and gets
    // deleted there.
    frontEnd.clear();
    EXPECT_STREQ(kSourceNames[Found("logo")], kSourceNames[ARENA_MATERIAL]);

    StadiumGEOMETRY = geoStripStruct{};
    EXPECT_STREQ(kSourceNames[Found("logo")], kSourceNames[ARENA_OTHER]);

    ClearOtherTextures();
    EXPECT_EQ(numOthers, 0);
    EXPECT_EQ(Found("logo"), NONE);
    EXPECT_EQ(Found("scoreboard"), NONE);
}

TEST_F(TextureLookupTest, TheArenasOtherTexturesKeepNameTextureAndWord)
{
    char longName[] = "a_very_long_other_texture_name_over_thirty";
    // Made by hand instead of through InArenaOther, because the test needs the pointers and sets
    // TEX0 before adding.
    DadiTexture* board = Make(kScoreboard, ARENA_OTHER);
    DadiTexture* named = Make(longName, ARENA_OTHER);
    loose.push_back(board);
    loose.push_back(named);
    // Must be set before AddOtherTexture, which stores the word beside the name and the texture.
    board->TEX0 = 0x1122334455ull;
    ASSERT_TRUE(AddOtherTexture(kScoreboard, board));
    ASSERT_TRUE(AddOtherTexture(longName, named));
    EXPECT_EQ(numOthers, 2);
    EXPECT_STREQ(Othernames[0], "scoreboard");
    EXPECT_EQ(OthersInVRAM[0], board);
    EXPECT_EQ(OthersPTEX[0], 0x1122334455ull);
    // Kept to its 30 characters: found by those, not by the whole name.
    EXPECT_EQ(std::memcmp(Othernames[1], longName, 30), 0);
    EXPECT_EQ(FindOtherTexture("a_very_long_other_texture_name"), named);
    // The search compares the whole argument, so the longer name does not match its own shortened
    // entry.
    EXPECT_EQ(FindOtherTexture(longName), nullptr);

    EXPECT_FALSE(AddOtherTexture(nullptr, board));
    EXPECT_FALSE(AddOtherTexture(kScoreboard, nullptr));
    // The same name and texture are added repeatedly: duplicates are accepted and each takes a
    // place. A refusal ends the test, so the loop cannot run forever.
    while (numOthers < MAX_OTHER_TEXTURES)
        ASSERT_TRUE(AddOtherTexture(kIce, board));
    EXPECT_FALSE(AddOtherTexture(kLogo, board));
    // The refused entry must not be findable, so a full table is left as it was.
    EXPECT_EQ(FindOtherTexture("logo"), nullptr);
}

TEST_F(TextureLookupTest, FrontEndTexturesAreCountedByKindWhileTracked)
{
    // The totals are compared with their values at the start, while the counts by kind and the
    // list length are expected to start at zero.
    const int countBefore = gFeTexCountTotal, memBefore = gFeTexMemTotal;
    DadiTexture* image = vramtest::MakeTexture(PSMCT32, 16, 16);   // 1024 bytes
    DadiTexture* glyphs = vramtest::MakeTexture(PSMT8, 32, 16);    // 512 bytes and a 1024-byte palette
    loose.push_back(image);
    loose.push_back(glyphs);
    TrackFeTexture(image, true, FMTT_IMAGES);
    TrackFeTexture(glyphs, true, FMTT_FONTS);
    EXPECT_EQ(gFeTexCount[FMTT_IMAGES], 1);
    EXPECT_EQ(gFeTexMem[FMTT_IMAGES], 1024);
    EXPECT_EQ(gFeTexCount[FMTT_FONTS], 1);
    EXPECT_EQ(gFeTexMem[FMTT_FONTS], 512 + 1024);
    EXPECT_EQ(gFeTexCountTotal, countBefore + 2);
    EXPECT_EQ(gFeTexMemTotal, memBefore + 1024 + 512 + 1024);
    EXPECT_EQ(FeTrackedTextureCount(), 2);

    // Untracking moves the last entry into the freed place; a texture not
    // tracked, or null, changes nothing.
    TrackFeTexture(image, false, FMTT_IMAGES);
    // Repeated on purpose: if it were counted again, the image count would fall to -1 and the
    // memory to -1024.
    TrackFeTexture(image, false, FMTT_IMAGES);
    TrackFeTexture(nullptr, false, FMTT_IMAGES);
    EXPECT_EQ(gFeTexCount[FMTT_IMAGES], 0);
    EXPECT_EQ(gFeTexMem[FMTT_IMAGES], 0);
    EXPECT_EQ(FeTrackedTextureCount(), 1);
    // The glyphs moved from place 1 to place 0 when the image left, so this also shows that a
    // moved entry can still be found and removed.
    TrackFeTexture(glyphs, false, FMTT_FONTS);
    EXPECT_EQ(gFeTexCountTotal, countBefore);
    EXPECT_EQ(gFeTexMemTotal, memBefore);
    EXPECT_EQ(FeTrackedTextureCount(), 0);
}

TEST_F(TextureLookupTest, AFullFrontEndListTakesNoMore)
{
    // These textures are deleted by the test itself, so they are not put in `loose`.
    std::vector<DadiTexture*> many;
    for (int i = 0; i < FE_MAX_TRACKED_TEXTURES; ++i) {
        many.push_back(vramtest::MakeTexture(PSMCT32, 16, 16));
        TrackFeTexture(many.back(), true, FMTT_VRAM);
    }
    EXPECT_EQ(FeTrackedTextureCount(), FE_MAX_TRACKED_TEXTURES);
    const int counted = gFeTexCount[FMTT_VRAM];
    // Named, unlike the textures that fill the list, so that FindFeTexture can show it was not
    // taken.
    DadiTexture* extra = Make(kLogo, FRONT_END);
    loose.push_back(extra);
    TrackFeTexture(extra, true, FMTT_VRAM);
    // A refused texture must not be counted, because untracking it later would change nothing and
    // the count would stay too high.
    EXPECT_EQ(gFeTexCount[FMTT_VRAM], counted);
    EXPECT_EQ(FindFeTexture("logo"), nullptr);
    // Untracked before it is deleted, since the list holds plain pointers. The extra texture needs
    // no untracking because it never got in.
    for (DadiTexture* t : many) {
        TrackFeTexture(t, false, FMTT_VRAM);
        delete t;
    }
    EXPECT_EQ(FeTrackedTextureCount(), 0);
    EXPECT_EQ(gFeTexCount[FMTT_VRAM], 0);
}

}  // namespace
