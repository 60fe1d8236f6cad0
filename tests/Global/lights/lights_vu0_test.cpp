// The vector-unit maths the lighting builds its matrices with, and the
// effects' texture look-up that finds the light maps.
#include <gtest/gtest.h>

#include "Global/src/effects/EffectSystem.h"
#include "Global/src/inventory/Inventory.h"
#include "psx2/dadi/inc/libvu0.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/TestDiscTree.h"

namespace {

// Checks three matrix helpers against hand-worked numbers, then looks up a texture loaded from the
// test disc tree by several spellings of its name. The matrix tests need no set-up. The texture
// test works on the shared inventory and disc tree, so it flushes the one and leaves the other
// before it ends.
TEST(LightsVu0Test, ApplyMatrixTakesTheVectorAsARow)
{
    const float m[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    float v[4] = {1.0f, 0.0f, -1.0f, 2.0f};
    float out[4];
    sceVu0ApplyMatrix(out, m, v);
    // Row 0 minus row 2 plus twice row 3.
    const float want[4] = {18.0f, 20.0f, 22.0f, 24.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], want[i]) << i;
    // Output and input are the same array here, so writing v[0] = 18 before the other components
    // had read the old 1 would spoil them.
    sceVu0ApplyMatrix(v, m, v);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i], want[i]) << i;
}

TEST(LightsVu0Test, NormalLightMatrixHoldsUnitDirectionsInItsRows)
{
    const float l0[4] = {3.0f, 0.0f, 4.0f, 1.0f}, l1[4] = {0.0f, 0.0f, 0.0f, 1.0f}, l2[4] = {0.0f, -2.0f, 0.0f, 7.0f};
    float m[4][4];
    // Filled with 9 so that the zeros expected below must have been written by the call.
    for (auto& row : m)
        for (float& f : row)
            f = 9.0f;
    // l0 has length 5, giving 3/5 and 4/5; the zero-length l1 must give a zero row, and the fourth
    // components 1 and 7 are not carried over.
    sceVu0NormalLightMatrix(m, l0, l1, l2);
    const float want[4][4] = {{0.6f, 0.0f, 0.8f, 0.0f}, {0, 0, 0, 0}, {0.0f, -1.0f, 0.0f, 0.0f}, {0, 0, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(m[r][c], want[r][c]) << r << ", " << c;
}

TEST(LightsVu0Test, LightColorMatrixHoldsTheColoursThenTheAmbient)
{
    const float c0[4] = {1, 2, 3, 4}, c1[4] = {5, 6, 7, 8}, c2[4] = {9, 10, 11, 12}, a[4] = {13, 14, 15, 16};
    float m[4][4];
    sceVu0LightColorMatrix(m, c0, c1, c2, a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], float(4 * r + c + 1)) << r << ", " << c;
}

TEST(LightsEffectsTextureTest, FinalTgaIsDroppedAndNothingElse)
{
    StartOnTestDiscTree();
    ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
    DadiTexture* glow = tTextureManager::GetTexture("glow");
    ASSERT_NE(glow, nullptr);
    // Only one ending comes off: "glow.tga.tga" leaves "glow.tga", which finds nothing.
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"glow", true},        {"glow.tga", true}, {"glow.TGA", false}, {"glow.tga.tga", false},
                 {"glow.tg", false},    {".tga", false},    {"", false},         {"tga", false}};
    for (const auto& c : cases)
        EXPECT_EQ(tEffectsGetTexture(c.name), c.found ? glow : nullptr) << c.name;
    EXPECT_EQ(tEffectsGetTexture(nullptr), nullptr);
    theInventory.FlushInventory("textures");
    EXPECT_EQ(tEffectsGetTexture("glow.tga"), nullptr);
    LeaveTestDiscTree();
}

}  // namespace
