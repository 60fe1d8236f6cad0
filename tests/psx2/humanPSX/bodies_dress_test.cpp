// The bodies dressed with the textures their files carry: every cluster a
// dressed person shows has a texture to draw with, and the style materials
// show only the pair a player wears.
#include <gtest/gtest.h>

#include <string>

#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/psx2/humanPSX/PeopleFixture.h"
#include "tools/mkdisc/PeopleFiles.h"

namespace {

using BodiesDressTest = PeopleFixture;

// Checks how dressing a person changes the material table in HumanMaterials, which the meshes
// reach by material name. DressSkater and DressGoalie set that table up, and the tests then read
// back the hidden flags and texture pointers. The skater and goalie bodies share the table, so
// each dressing has to undo what the one before it left, and the tests dress people in a row to
// show that it does. The first test looks only at the textures themselves, their size and pixel
// format.
bool Shown(signed char material) { return !(HumanMaterials::GetMaterialByIndex(material)->m_uFlags & HM_HIDDEN); }

// A mesh numbers its materials in its own order, so the entry is turned into a name and the name
// into the table's index.
const MaterialInfo* Human(const PolySkel& mesh, int entry)
{
    return HumanMaterials::GetMaterialByIndex(HumanMaterials::GetMaterialIndex(mesh.pMatTable[entry].szMatName));
}

// The mesh's materials that the table shows, and whether each has a texture.
int ShownWithoutTexture(const PolySkel& mesh, std::string* names)
{
    int missing = 0;
    for (int m = 0; m < mesh.NumMaterials; ++m) {
        const MaterialInfo* info = Human(mesh, m);
        // A hidden material may lack a texture because it is not drawn. An entry with no table
        // info is passed over, not counted.
        if (info != nullptr && !(info->m_uFlags & HM_HIDDEN) && info->m_pTexture == nullptr) {
            ++missing;
            *names += std::string(mesh.pMatTable[m].szMatName) + " ";
        }
    }
    return missing;
}

TEST_F(BodiesDressTest, TheFilesCarryTheirTextures)
{
    struct Case {
        const char* inventory;
        const char* texture;
        int size;
    };
    const Case cases[] = {
        {"player", kBodyJerseyTexture, 64},   {"player", kBodySkateTexture, 32},
        {"player", kBodyGloveTexture, 32},    {"player", kBodySkinTexture, 32},
        {"player", kBodyNumberTexture, 32},   {"goalie", kGoalieJerseyTexture, 64},
        {"goalie", kGoaliePadsTexture, 32},   {"goalie", kGoalieBlockerTexture, 32},
        {"goalie", kGoalieTrapperTexture, 32},
    };
    for (const Case& c : cases) {
        DadiTexture* t = Texture(c.inventory, c.texture);
        // This must be an ASSERT, since the checks after it read through the pointer.
        ASSERT_NE(t, nullptr) << c.inventory << " " << c.texture;
        EXPECT_EQ(t->data.width, c.size) << c.texture;
        EXPECT_EQ(t->data.height, c.size) << c.texture;
        // PSMCT32 holds 32-bit colour directly, without a palette, so a 64 by 64 texture takes
        // 16384 bytes.
        EXPECT_EQ(t->data.pixelFormat, PSMCT32) << c.texture;
    }
}

TEST_F(BodiesDressTest, ADressedSkaterHasATextureForEveryShownMaterial)
{
    struct Case {
        int jerseyStyle, sockStyle;
        bool hands;
    };
    // Jersey and sock styles differ in every case, so swapping the two would be noticed.
    for (const Case& c : {Case{2, 0, false}, Case{0, 3, true}, Case{3, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "jersey " << c.jerseyStyle << " socks " << c.sockStyle
                                        << (c.hands ? " hands" : " gloves"));
        // Nothing is reset between cases: the second has to hide jersey style 2 and the gloves
        // that the first one showed.
        DressSkater(c.jerseyStyle, c.sockStyle, c.hands);
        for (const char* inventory : {"player", "player_m", "player_low"}) {
            PolySkel* mesh = Body(inventory);
            ASSERT_NE(mesh, nullptr);
            std::string names;
            EXPECT_EQ(ShownWithoutTexture(*mesh, &names), 0) << inventory << ": " << names;
        }
        // For jersey 0 and socks 3, JerseyStyle0, NumberStyle0, sockStyle3 and skateStyle3 are
        // shown and the other twelve are hidden.
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(Shown(matJerseyStyle[s]), s == c.jerseyStyle) << "JerseyStyle" << s;
            EXPECT_EQ(Shown(matNumberStyle[s]), s == c.jerseyStyle) << "NumberStyle" << s;
            EXPECT_EQ(Shown(matSockStyle[s]), s == c.sockStyle) << "sockStyle" << s;
            EXPECT_EQ(Shown(matSkateStyle[s]), s == c.sockStyle) << "skateStyle" << s;
        }
        for (signed char m : {matLeftHand, matRightHand})
            EXPECT_EQ(Shown(m), c.hands);
        for (signed char m : {matLeftGlove, matRightGlove})
            EXPECT_EQ(Shown(m), !c.hands);
    }
}

TEST_F(BodiesDressTest, ADressedGoalieHasATextureForEveryShownMaterial)
{
    // A skater dressed before him leaves nothing behind.
    DressSkater(1, 1, true);
    // The goalie wears style 0, so the skater's style 1 must be hidden again, as the last two
    // checks show.
    DressGoalie();
    PolySkel* mesh = Body("goalie");
    ASSERT_NE(mesh, nullptr);
    std::string names;
    EXPECT_EQ(ShownWithoutTexture(*mesh, &names), 0) << names;
    // The pointers are compared, so the material must hold the very texture that the goalie's file
    // gives.
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(matGoaliePads)->m_pTexture, Texture("goalie", kGoaliePadsTexture));
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(matBlocker)->m_pTexture, Texture("goalie", kGoalieBlockerTexture));
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(matTrapper)->m_pTexture, Texture("goalie", kGoalieTrapperTexture));
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(matJersey)->m_pTexture, Texture("goalie", kGoalieJerseyTexture));
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(matLeftGlove)->m_pTexture, nullptr);
    EXPECT_FALSE(Shown(matJerseyStyle[1]));
    EXPECT_TRUE(Shown(matJerseyStyle[0]));
}

} // namespace
