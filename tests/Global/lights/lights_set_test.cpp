// The arena light set: handles and the sixteen records, the fall-off of a
// light, body lighting from the first three body lights, the ambient colour
// flat and from a light map, the vector-unit lighting state it writes, the
// glow pools it adds to the post-render batch, and the spline step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/inventory/Inventory.h"
#include "Global/src/lights/IndepLights.h"
#include "Global/src/lights/Point.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Shadow.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

// Builds a loose light description; it joins a set only through AddLight, which copies it. The
// three channels differ so that a swapped channel shows, and the default influence covers bodies
// only, so the glow pool tests must pass LIGHT_STADIUM.
IndepLight PointLight(float x, float y, float z, float range, float fallOff = 0.0f, unsigned influence = LIGHT_BODIES)
{
    IndepLight l;
    l.type = eLIGHT_POINT;
    l.position = bVector3(x, y, z);
    l.range = range;
    l.fallOff = fallOff;
    l.influence = influence;
    l.colour = bVector3(200.0f, 100.0f, 50.0f);
    return l;
}

// Relies on the matrix keeping its sixteen floats contiguous, row after row from m11. r must be 0
// to 3; row 3 of light_color carries the ambient colour, not a light.
const float* Row(const bMatrix4x4& m, int r)
{
    return &m.m11 + 4 * r;
}

// Compares exactly, so a slot must have been cleared, not merely faded to something small.
bool Zero(const bVector4& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f;
}

// Later tests fill in only some fields and lean on these defaults for the rest, so a changed
// default can alter what they check.
TEST(IndepLightTest, NewLightDefaults)
{
    IndepLight l;
    EXPECT_EQ(l.type, eLIGHT_POINT);
    EXPECT_EQ(l.fallOff, 0.0f);
    EXPECT_EQ(l.range, 10.0f);
    EXPECT_EQ(l.influence, unsigned(LIGHT_STADIUMBODIES));
    EXPECT_EQ(l.flareType, FT_None);
    EXPECT_EQ(l.castsShadows, 0);
    EXPECT_EQ(l.castsBumps, 0);
    EXPECT_EQ(l.flare, nullptr);
    EXPECT_EQ(l.colour.x, 0.0f);
    EXPECT_EQ(l.position.z, 0.0f);
}

TEST(IndepLightTest, FallOffBetweenFullColourAndRange)
{
    IndepLight l = PointLight(0.0f, 0.0f, 0.0f, 10.0f, 4.0f);
    // Full colour holds up to fallOff, then fades linearly to nothing at range: at 7 the share is
    // (10 - 7) / (10 - 4) = 0.5. The range itself still counts as lit, though the colour there is
    // zero.
    const struct {
        float x;
        bool lit;
        float k;  // share of the full colour
    } cases[] = {{0.0f, true, 1.0f}, {2.0f, true, 1.0f}, {3.999f, true, 1.0f}, {4.0f, true, 1.0f},
                 {7.0f, true, 0.5f}, {10.0f, true, 0.0f}, {10.001f, false, 0.0f}, {-13.0f, false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Values that no result can have, so that the unlit cases prove the colour is written as
        // zero rather than left alone.
        bVector3 colour(-1.0f, -1.0f, -1.0f), direction(9.0f, 9.0f, 9.0f), point(c.x, 0.0f, 0.0f);
        EXPECT_EQ(l.ColourDirectionAt(&colour, &direction, &point), c.lit);
        EXPECT_NEAR(colour.x, 200.0f * c.k, 1e-3f);
        EXPECT_NEAR(colour.z, 50.0f * c.k, 1e-3f);
        // Direction is not checked out of range, and at the light itself there is no offset to
        // normalise; that case follows the loop.
        if (!c.lit || c.x == 0.0f)
            continue;
        // Towards the light.
        EXPECT_FLOAT_EQ(direction.x, c.x > 0.0f ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(direction.y, 0.0f);
    }
    // At the light's own position the offset has no length, so the expected direction is a fixed
    // +z instead of the result of a division by zero.
    bVector3 colour, direction, at(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(l.ColourDirectionAt(&colour, &direction, &at));
    EXPECT_EQ(direction.x, 0.0f);
    EXPECT_EQ(direction.z, 1.0f);

    // Fall-off reaching the range: no fade to divide by.
    IndepLight hard = PointLight(0.0f, 0.0f, 0.0f, 5.0f, 5.0f);
    // With both distances at 5 the light is a hard step: full colour at 4, and zero but still lit
    // at exactly 5.
    bVector3 edge(0.0f, 5.0f, 0.0f), inside(0.0f, 4.0f, 0.0f);
    ASSERT_TRUE(hard.ColourDirectionAt(&colour, &direction, &edge));
    EXPECT_EQ(colour.x, 0.0f);
    ASSERT_TRUE(hard.ColourDirectionAt(&colour, &direction, &inside));
    EXPECT_EQ(colour.x, 200.0f);
}

// Gives each test a fresh set, so handles start again at 0. The lighting output is global:
// normal_light, light_color and ambMUL are put back afterwards, while col, lig, amb and
// LightSHADOW carry over, so a test should not assume what they hold at its start.
class LightSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set = new IndepLights;
        savedNormal = normal_light;
        savedColour = light_color;
        // Both sides are arrays of four floats, so the size is taken from savedMul and stays right
        // in the copy back.
        std::memcpy(savedMul, ambMUL, sizeof savedMul);
    }
    void TearDown() override
    {
        delete set;
        normal_light = savedNormal;
        light_color = savedColour;
        std::memcpy(ambMUL, savedMul, sizeof savedMul);
    }
    IndepLights* set = nullptr;
    bMatrix4x4 savedNormal, savedColour;
    float savedMul[4];
};

TEST_F(LightSetTest, StartsEmptyWithDefaultAmbients)
{
    EXPECT_EQ(set->numLights, 0);
    EXPECT_EQ(set->unusedLights.CountElements(), 16);
    EXPECT_TRUE(set->activeLights.IsEmpty());
    // The free list starts out in record order, from the first record to the sixteenth.
    EXPECT_EQ(set->unusedLights.GetFirst(), &set->lightList[0]);
    EXPECT_EQ(set->unusedLights.GetLast(), &set->lightList[15]);
    EXPECT_EQ(set->useLightMapOnPlayers, 1);
    EXPECT_EQ(set->bLightsOff, 0);
    EXPECT_EQ(set->ambientMapTexture, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(set->GetAmbient(nullptr, i), 0xFF606060u);
}

// Handles come from a counter that is separate from the record index. A refused add does not
// advance it: after 0 to 15 and one refusal, the next light gets 16 although it takes over the
// record freed by handle 3.
TEST_F(LightSetTest, SeventeenthLightIsRefusedAndHandlesAreNeverReused)
{
    IndepLight d = PointLight(0.0f, 0.0f, 5.0f, 10.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(set->AddLight(&d), i);
    EXPECT_EQ(set->AddLight(&d), -1);
    EXPECT_EQ(set->numLights, 16);
    EXPECT_EQ(set->activeLights.CountElements(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(set->GetLight(i), nullptr) << i;

    // RemoveLight returns -1 even when it removes a light, so the result can't tell success from
    // an unknown handle; GetLight shows what happened.
    EXPECT_EQ(set->RemoveLight(3), -1);
    EXPECT_EQ(set->GetLight(3), nullptr);
    EXPECT_EQ(set->numLights, 15);
    EXPECT_EQ(set->AddLight(&d), 16);
    EXPECT_EQ(set->numLights, 16);
    EXPECT_EQ(set->GetLight(3), nullptr);
    EXPECT_NE(set->GetLight(16), nullptr);
    // The newest light is last in the list.
    EXPECT_EQ(set->activeLights.GetLast()->handle, 16);
}

TEST_F(LightSetTest, AddedLightCopiesTheDescriptionAndCopiesStayOutOfTheLists)
{
    IndepLight d = PointLight(1.0f, 2.0f, 3.0f, 12.0f, 5.0f, LIGHT_EVERYTHING);
    d.type = eLIGHT_SPOT;
    d.direction = bVector3(0.0f, 0.0f, -1.0f);
    d.flareType = FT_Halo;
    d.flarePos = bVector3(1.0f, 2.0f, 2.5f);
    d.flareColour = bVector3(10.0f, 20.0f, 30.0f);
    d.flareSize = 2.9f;
    d.castsBumps = 1;
    // A handle in the description is ignored. The set gives out its own, here 0.
    d.handle = 77;
    const int h = set->AddLight(&d);
    IndepLight* l = set->GetLight(h);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->handle, 0);
    EXPECT_EQ(l->type, eLIGHT_SPOT);
    EXPECT_EQ(l->colour.y, 100.0f);
    EXPECT_EQ(l->direction.z, -1.0f);
    EXPECT_EQ(l->position.z, 3.0f);
    EXPECT_EQ(l->fallOff, 5.0f);
    EXPECT_EQ(l->range, 12.0f);
    EXPECT_EQ(l->influence, unsigned(LIGHT_EVERYTHING));
    EXPECT_EQ(l->flareType, FT_Halo);
    EXPECT_EQ(l->flarePos.z, 2.5f);
    EXPECT_EQ(l->flareColour.x, 10.0f);
    EXPECT_EQ(l->flareSize, 2.9f);
    EXPECT_EQ(l->castsBumps, 1);
    // Lights of the set get no flare of their own.
    EXPECT_EQ(l->flare, nullptr);

    // A copy of a light in the set has its fields but is in no list.
    IndepLight copy = *l;
    EXPECT_EQ(copy.range, 12.0f);
    EXPECT_EQ(copy.handle, l->handle);
    // The copy still carries handle 0 from the original, and adding it gives the next number, 1.
    EXPECT_EQ(set->AddLight(&copy), 1);
    EXPECT_EQ(set->activeLights.CountElements(), 2);
    // Two records are in use and fourteen free. Had the copy taken over the list links of its
    // source, these counts would be off.
    EXPECT_EQ(set->unusedLights.CountElements(), 14);
}

TEST_F(LightSetTest, UnknownHandlesChangeNothing)
{
    IndepLight d = PointLight(1.0f, 2.0f, 3.0f, 10.0f);
    const int h = set->AddLight(&d);
    bVector3 elsewhere(9.0f, 9.0f, 9.0f);
    // Covers a negative handle, the next one to be given out, and one far beyond. Moving or
    // removing any of them must leave the one real light as it was.
    for (int handle : {-1, h + 1, 1000}) {
        EXPECT_EQ(set->RemoveLight(handle), -1);
        set->MoveLight(handle, &elsewhere);
        EXPECT_EQ(set->GetLight(handle), nullptr);
    }
    EXPECT_EQ(set->numLights, 1);
    ASSERT_NE(set->GetLight(h), nullptr);
    EXPECT_EQ(set->GetLight(h)->position.x, 1.0f);
    set->MoveLight(h, &elsewhere);
    EXPECT_EQ(set->GetLight(h)->position.x, 9.0f);

    set->AddLight(&d);
    set->AddLight(&d);
    set->RemoveAllLights();
    EXPECT_EQ(set->numLights, 0);
    EXPECT_TRUE(set->activeLights.IsEmpty());
    EXPECT_EQ(set->unusedLights.CountElements(), 16);
    // Removing all lights frees the records but does not reset the handle counter: 0, 1 and 2 were
    // used, so the next is 3. An old handle therefore can't come to mean a new light.
    EXPECT_EQ(set->AddLight(&d), 3);
}

// LightSHADOW is a single global, so the last shadow caster added or moved decides it. Point
// lights give their position; directional lights give a far point opposite their direction.
TEST_F(LightSetTest, ShadowCastersSetTheShadowLight)
{
    IndepLight point = PointLight(4.0f, -6.0f, 12.0f, 30.0f);
    point.castsShadows = 1;
    const int h = set->AddLight(&point);
    EXPECT_EQ(LightSHADOW.x, 4.0f);
    EXPECT_EQ(LightSHADOW.y, -6.0f);
    EXPECT_EQ(LightSHADOW.z, 12.0f);
    bVector3 moved(1.0f, 2.0f, 20.0f);
    // Moving a caster must refresh the shadow light as well as the record.
    set->MoveLight(h, &moved);
    EXPECT_EQ(LightSHADOW.z, 20.0f);

    // The expected point is the direction times -1000, with z raised by 1: -0.5 gives 500 + 1 =
    // 501. The second light shines upwards, which would put z at -249, and there z is held at 1.
    const struct {
        float dx, dy, dz;
        float x, y, z;
    } cases[] = {{0.1f, 0.2f, -0.5f, -100.0f, -200.0f, 501.0f}, {0.0f, 0.5f, 0.25f, 0.0f, -500.0f, 1.0f}};
    for (const auto& c : cases) {
        IndepLight sun;
        sun.type = eLIGHT_DIRECTIONAL;
        sun.direction = bVector3(c.dx, c.dy, c.dz);
        sun.castsShadows = 1;
        set->AddLight(&sun);
        EXPECT_FLOAT_EQ(LightSHADOW.x, c.x);
        EXPECT_FLOAT_EQ(LightSHADOW.y, c.y);
        EXPECT_FLOAT_EQ(LightSHADOW.z, c.z);
    }
    // A light without shadows leaves it.
    IndepLight plain = PointLight(50.0f, 50.0f, 50.0f, 10.0f);
    // The expected z of 1 is left over from the second directional light above.
    set->AddLight(&plain);
    EXPECT_FLOAT_EQ(LightSHADOW.z, 1.0f);
}

TEST_F(LightSetTest, SetAmbientByIndex)
{
    const bVector3 red(200.0f, 10.0f, 20.5f);
    set->SetAmbient(&red, 2);
    // Colours pack as alpha, red, green, blue with alpha full: 200 is C8, 10 is 0A, and 20.5 comes
    // out as 20, which is 14 in hex.
    EXPECT_EQ(set->GetAmbient(nullptr, 2), 0xFFC80A14u);
    EXPECT_EQ(set->GetAmbient(nullptr, 1), 0xFF606060u);

    const bVector3 blue(1.0f, 2.0f, 3.0f);
    // Indices outside 0 to 3 write nothing, except -1, which is tried separately below because it
    // sets all four.
    for (int index : {7, -2, 4}) {
        set->SetAmbient(&blue, index);
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(set->GetAmbient(nullptr, i), 0xFF010203u) << index << " " << i;
    }
    set->SetAmbient(&blue, -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(set->GetAmbient(nullptr, i), 0xFF010203u) << i;
    // Indices outside 0 to 3 read the first ambient.
    const bVector3 grey(50.0f, 50.0f, 50.0f);
    // The other three ambients still hold blue, so reading grey through 9 and -1 can only come
    // from index 0. Note that -1 means all when writing but the first when reading.
    set->SetAmbient(&grey, 0);
    EXPECT_EQ(set->GetAmbient(nullptr, 9), 0xFF323232u);
    EXPECT_EQ(set->GetAmbient(nullptr, -1), 0xFF323232u);
}

TEST_F(LightSetTest, BodyIsLitByTheFirstThreeBodyLightsInListOrder)
{
    const float colours[5] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
    IndepLight stadiumOnly = PointLight(0.0f, 0.0f, 2.0f, 10.0f, 0.0f, LIGHT_STADIUM);
    IndepLight faraway = PointLight(100.0f, 0.0f, 2.0f, 10.0f);
    stadiumOnly.colour = bVector3(99.0f, 99.0f, 99.0f);
    faraway.colour = bVector3(98.0f, 98.0f, 98.0f);
    // These two go in first on purpose. If a light took a slot before its influence and range were
    // checked, they would push the coloured lights out of slots 0 and 1.
    set->AddLight(&stadiumOnly);
    set->AddLight(&faraway);
    for (float c : colours) {
        // The fade starts at the range itself, so each light reaches the body at full colour and
        // its colour identifies it in the slots.
        IndepLight l = PointLight(c / 10.0f, 0.0f, 4.0f, 50.0f, 50.0f);
        l.colour = bVector3(c, c, c);
        set->AddLight(&l);
    }
    // Each light is 3 above the body and 1 to 5 along x. The first offset is (1, 0, 3), so its
    // unit direction is about (0.316, 0, 0.949).
    bVector3 body(0.0f, 0.0f, 1.0f);
    set->SetupPlayerLighting(&body, 0);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(col[slot].x, colours[slot]);
        EXPECT_EQ(col[slot].w, 0.0f);
        EXPECT_EQ(lig[slot].w, 1.0f);
        // The light matrix holds the unit directions towards each light.
        const float dx = colours[slot] / 10.0f, dz = 3.0f, n = std::sqrt(dx * dx + dz * dz);
        EXPECT_NEAR(Row(normal_light, slot)[0], dx / n, 1e-6f);
        EXPECT_NEAR(Row(normal_light, slot)[2], dz / n, 1e-6f);
        EXPECT_EQ(Row(light_color, slot)[0], colours[slot]);
    }
    // The fourth and fifth lights are not used.
    EXPECT_EQ(Row(light_color, 3)[0], 8388608.0f + 96.0f);
}

TEST_F(LightSetTest, LightAtExactlyItsRangeFillsASlotWithNoColour)
{
    IndepLight l = PointLight(0.0f, 0.0f, 0.0f, 10.0f);
    set->AddLight(&l);
    bVector3 edge(10.0f, 0.0f, 0.0f), beyond(10.01f, 0.0f, 0.0f);
    col[0] = bVector4(5.0f, 5.0f, 5.0f, 5.0f);
    // True means the slot is taken, not that it adds any colour. lig.w is 1 in a taken slot of a
    // point or directional light, even when the colour is black.
    EXPECT_TRUE(PlatLights::SetupPlayerLight(0, set->GetLight(0), &edge));
    EXPECT_EQ(col[0].x, 0.0f);
    EXPECT_FLOAT_EQ(lig[0].x, -1.0f);
    EXPECT_EQ(lig[0].w, 1.0f);
    // Beyond the range the slot is refused and also cleared, so nothing from an earlier body
    // remains in it.
    EXPECT_FALSE(PlatLights::SetupPlayerLight(0, set->GetLight(0), &beyond));
    EXPECT_TRUE(Zero(col[0]));
    EXPECT_TRUE(Zero(lig[0]));

    // Through the whole step: the slot is taken at the edge, left over beyond.
    IndepLight second = PointLight(0.0f, 0.0f, 20.0f, 100.0f, 100.0f);
    // This light is about 22.4 from the body and still at full colour, so red 200 shows which slot
    // it landed in.
    set->AddLight(&second);
    set->SetupPlayerLighting(&edge, 0);
    EXPECT_EQ(col[1].x, 200.0f);
    // A refused light does not use up its slot: the second light moves from slot 1 to slot 0, and
    // the slots left over are cleared.
    set->SetupPlayerLighting(&beyond, 0);
    EXPECT_EQ(col[0].x, 200.0f);
    EXPECT_TRUE(Zero(col[1]));
    EXPECT_TRUE(Zero(lig[2]));
}

TEST_F(LightSetTest, SlotsBeyondThreeAndOtherKinds)
{
    IndepLight sun;
    sun.type = eLIGHT_DIRECTIONAL;
    sun.direction = bVector3(0.0f, 0.6f, -0.8f);
    sun.colour = bVector3(30.0f, 40.0f, 50.0f);
    // Far from the origin, to show that a directional light ignores distance. Its stored direction
    // is turned round to point towards the light: (0, 0.6, -0.8) becomes (0, -0.6, 0.8).
    bVector3 anywhere(1000.0f, 1000.0f, 0.0f);
    EXPECT_TRUE(PlatLights::SetupPlayerLight(2, &sun, &anywhere));
    EXPECT_EQ(col[2].y, 40.0f);
    EXPECT_EQ(col[2].w, 0.0f);
    EXPECT_FLOAT_EQ(lig[2].y, -0.6f);
    EXPECT_FLOAT_EQ(lig[2].z, 0.8f);
    EXPECT_EQ(lig[2].w, 1.0f);
    // Only slots 0 to 2 exist. A slot outside them or a null light is refused.
    EXPECT_FALSE(PlatLights::SetupPlayerLight(3, &sun, &anywhere));
    EXPECT_FALSE(PlatLights::SetupPlayerLight(-1, &sun, &anywhere));
    EXPECT_FALSE(PlatLights::SetupPlayerLight(0, nullptr, &anywhere));

    // A spot light takes its slot and lights nothing through it.
    IndepLight spot = PointLight(0.0f, 0.0f, 0.0f, 1.0f);
    spot.type = eLIGHT_SPOT;
    // Slot 2 still holds the sun from above, so finding zeros proves that the spot light clears
    // it. It is taken even though the body is far outside the spot's range of 1.
    EXPECT_TRUE(PlatLights::SetupPlayerLight(2, &spot, &anywhere));
    EXPECT_TRUE(Zero(col[2]));
    EXPECT_TRUE(Zero(lig[2]));
}

TEST_F(LightSetTest, AmbientGoesToTheVectorUnitWithTheChannelInTheLowBits)
{
    const bVector3 colour(200.0f, 64.0f, 128.0f);
    set->SetAmbient(&colour, -1);
    bVector3 anywhere(0.0f, 0.0f, 0.0f);
    // A marker value: body lighting must leave the alpha in amb.w alone, because SetupLocalAlpha
    // sets that.
    amb.w = 12.0f;
    set->SetupPlayerLighting(&anywhere, 0);
    // Floats from 2^23 up to 2^24 are exactly one apart, so adding 8388608 leaves a whole channel
    // value in the lowest mantissa bits. For 200 the low byte of the word is 0xC8.
    EXPECT_EQ(amb.x, 8388608.0f + 200.0f);
    EXPECT_EQ(amb.y, 8388608.0f + 64.0f);
    EXPECT_EQ(amb.z, 8388608.0f + 128.0f);
    EXPECT_EQ(amb.w, 12.0f);
    uint32_t bits;
    std::memcpy(&bits, &amb.x, 4);
    EXPECT_EQ(bits & 0xFF, 200u);
    // ambMUL holds each channel's distance from 128: 200 gives 72, 64 gives -64 and 128 gives 0.
    EXPECT_EQ(ambMUL[0], 72.0f);
    EXPECT_EQ(ambMUL[1], -64.0f);
    EXPECT_EQ(ambMUL[2], 0.0f);
    // Nothing lights the body: the directions and colours are zero.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(Row(normal_light, r)[c], 0.0f);
            EXPECT_EQ(Row(light_color, r)[c], 0.0f);
        }
    // The biased ambient is also copied to row 3 of the colour matrix, so amb and light_color must
    // be kept in step.
    EXPECT_EQ(Row(light_color, 3)[0], 8388608.0f + 200.0f);

    set->SetupLocalAlpha(64);
    EXPECT_EQ(amb.w, 8388608.0f + 64.0f);
}

TEST_F(LightSetTest, LocalAmbientForArenaGeometryDropsTheLightDirections)
{
    IndepLight l = PointLight(0.0f, 0.0f, 3.0f, 20.0f, 20.0f);
    set->AddLight(&l);
    bVector3 body(1.0f, 0.0f, 0.0f);
    set->SetupPlayerLighting(&body, 0);
    // Makes sure there is a direction to lose; otherwise the check after index 0 would pass
    // without proving anything.
    ASSERT_NE(Row(normal_light, 0)[2], 0.0f);

    const bVector3 heads(10.0f, 20.0f, 30.0f);
    set->SetAmbient(&heads, 2);
    // Index 2 replaces only the ambient and keeps the directions set up for the body. Index 0
    // below also swaps the direction matrix for NULL_light.
    set->SetupLocalAmbient(&body, 2);
    EXPECT_EQ(amb.x, 8388608.0f + 10.0f);
    EXPECT_EQ(ambMUL[2], 30.0f - 128.0f);
    EXPECT_NE(Row(normal_light, 0)[2], 0.0f);

    const bVector3 arena(40.0f, 50.0f, 60.0f);
    set->SetAmbient(&arena, 0);
    set->SetupLocalAmbient(&body, 0);
    EXPECT_EQ(std::memcmp(&normal_light, &NULL_light, sizeof NULL_light), 0);
    EXPECT_EQ(Row(light_color, 3)[1], 8388608.0f + 50.0f);
    // The light's colour stays in its row. Dropping the directions is enough to stop it, as a zero
    // direction gives no contribution.
    EXPECT_EQ(Row(light_color, 0)[0], 200.0f);
}

TEST_F(LightSetTest, DirectionsTurnIntoModelSpace)
{
    lig[0] = bVector4(1.0f, 0.0f, 0.0f, 1.0f);
    // Length 2 on purpose: the matrix row must come out as a unit vector.
    lig[1] = bVector4(0.0f, 0.0f, 2.0f, 1.0f);
    // An empty slot must stay zero, which a plain division by its length would not give.
    lig[2] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    // A model turned a quarter turn about z: its x axis is world y.
    bMatrix4x4 model = {0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f,
                        0.0f, 0.0f, 1.0f, 0.0f, 5.0f, 6.0f, 7.0f, 1.0f};
    // Each direction is dotted with the model's axes. World (1, 0, 0) against x axis (0, 1, 0)
    // gives 0 and against y axis (-1, 0, 0) gives -1. The translation 5, 6, 7 must have no effect
    // on a direction.
    RebuildLightsWithCorrectRotation(model);
    // World +x is the model's -y.
    EXPECT_FLOAT_EQ(Row(normal_light, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(Row(normal_light, 0)[1], -1.0f);
    EXPECT_FLOAT_EQ(Row(normal_light, 1)[2], 1.0f);
    EXPECT_EQ(Row(normal_light, 2)[0], 0.0f);
    // lig stays in world space, so the matrix can be rebuilt for the next model, or without
    // rotation as below, from the same lights.
    EXPECT_EQ(lig[0].x, 1.0f);

    RebuildLightsWithoutRotation();
    EXPECT_FLOAT_EQ(Row(normal_light, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(Row(normal_light, 0)[1], 0.0f);
}

// A 4 x 4 light map whose texel (x, y) holds the word 0x80000000 | y << 8 | x.
class LightMapTest : public LightSetTest {
protected:
    void SetUp() override
    {
        LightSetTest::SetUp();
        Bytes pixels(4 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Each texel spells out its own coordinates, so a wrong lookup shows which texel
                // was read. The formula must match Texel below.
                const uint32_t word = 0x80000000u | uint32_t(y) << 8 | uint32_t(x);
                std::memcpy(&pixels[4 * (y * 4 + x)], &word, 4);
            }
        ChunkWriter w;
        WritePS2Texture(w, "testambmap", SampleTextureHeader(PSMCT32, 4, 4), pixels);
        const Bytes file = w.Finish();
        // The handler list belongs to the global inventory and outlives a test, so the handlers
        // are installed only if it is still empty.
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
        // Must come before the load, which puts the texture into the active inventory. A name of
        // its own lets TearDown flush just this texture.
        theInventory.ActivateInventory("lightmaptest");
        ASSERT_EQ(theInventory.LoadFromMemory(file.data(), int(file.size()), "testambmap.ps2", 0), 1);
    }
    void TearDown() override
    {
        theInventory.FlushInventory("lightmaptest");
        LightSetTest::TearDown();
    }
};

uint32_t Texel(int x, int y)
{
    return 0x80000000u | uint32_t(y) << 8 | uint32_t(x);
}

TEST_F(LightMapTest, MapRowsRunFromTheFarEdgeAndTheNearEdgeWraps)
{
    // The box is 8 units wide over 4 texels, hence the scale of 0.5. Its minimum edges are inside
    // and its maximum edges outside. A NaN coordinate must count as outside too, so the test has
    // to ask whether the point is inside, as every comparison with NaN is false.
    bVector3 min(-4.0f, 0.0f, 0.0f), max(4.0f, 8.0f, 0.0f);
    // The texture was stored without an extension, so the lookup has to drop ".tga".
    char name[] = "testambmap.tga";
    set->SetAmbientLightMap(name, &min, &max);
    ASSERT_NE(set->ambientMapTexture, nullptr);
    EXPECT_EQ(set->BASEambientMapTexture, set->ambientMapTexture);
    EXPECT_EQ(set->ambientMapX, 4);
    EXPECT_EQ(set->ambientMapY, 4);
    EXPECT_EQ(set->ambientMapTrans.x, 0.5f);
    EXPECT_EQ(set->ambientMapTrans.y, 0.5f);

    const struct {
        float x, y;
        uint32_t want;
    } cases[] = {
        {-4.0f, 0.0f, Texel(0, 0)},   // the minimum-y edge: row 4 wraps to row 0
        {1.0f, 0.0f, Texel(2, 0)},    //
        {1.0f, 1.99f, Texel(2, 0)},
        {1.0f, 2.0f, Texel(2, 3)},    // one texel in from the near edge: the last row
        {3.99f, 7.99f, Texel(3, 1)},  // the far edge is the first rows
        {-3.0f, 5.0f, Texel(0, 2)},
    };
    // The column is the whole part of (x + 4) * 0.5, and the row is 4 less the whole part of y *
    // 0.5, modulo 4. For (-3, 5) that is column 0 and row 4 - 2 = 2; for y below 2 it is row 4,
    // which wraps to 0.
    for (const auto& c : cases) {
        bVector3 p(c.x, c.y, 0.0f);
        EXPECT_EQ(set->GetAmbient(&p, 1), c.want) << c.x << ", " << c.y;
    }
    // Outside the box, or with no position: the flat colour.
    for (bVector3 p : {bVector3(4.0f, 1.0f, 0.0f), bVector3(-4.01f, 1.0f, 0.0f), bVector3(0.0f, 8.0f, 0.0f),
                       bVector3(0.0f, -0.01f, 0.0f), bVector3(NAN, 1.0f, 0.0f)})
        EXPECT_EQ(set->GetAmbient(&p, 1), 0xFF606060u) << p.x << ", " << p.y;
    EXPECT_EQ(set->GetAmbient(nullptr, 1), 0xFF606060u);

    // Players take the map only while the set says so.
    bVector3 onMap(1.0f, 0.0f, 0.0f);
    set->SetupPlayerLighting(&onMap, 0);
    // Red is bits 16 to 23 of the word, which are zero in every texel of this map. A red of 0
    // therefore means the map was read, and 96 means the flat colour.
    EXPECT_EQ(amb.x, 8388608.0f + 0.0f);
    set->useLightMapOnPlayers = 0;
    set->SetupPlayerLighting(&onMap, 0);
    EXPECT_EQ(amb.x, 8388608.0f + 96.0f);
}

TEST_F(LightMapTest, MissingOrClearedMapLeavesTheFlatColours)
{
    bVector3 min(0.0f, 0.0f, 0.0f), max(8.0f, 8.0f, 0.0f), p(1.0f, 1.0f, 0.0f);
    char missing[] = "nosuchmap";
    // A name that is not found leaves the set without a map, and GetAmbient falls back to the flat
    // colours.
    set->SetAmbientLightMap(missing, &min, &max);
    EXPECT_EQ(set->ambientMapTexture, nullptr);
    EXPECT_EQ(set->BASEambientMapTexture, nullptr);
    EXPECT_EQ(set->ambientMapX, 0);
    EXPECT_EQ(set->GetAmbient(&p, 0), 0xFF606060u);

    char name[] = "testambmap";
    set->SetAmbientLightMap(name, &min, &max);
    EXPECT_NE(set->GetAmbient(&p, 0), 0xFF606060u);
    // A null name removes the map and resets its box, so the corners may be null as well.
    set->SetAmbientLightMap(nullptr, nullptr, nullptr);
    EXPECT_EQ(set->ambientMapTexture, nullptr);
    EXPECT_EQ(set->ambientMapMax.x, 0.0f);
    EXPECT_EQ(set->GetAmbient(&p, 0), 0xFF606060u);
}

// Pools need the scene textures (for "glow") and a batcher of their own.
class GlowPoolTest : public LightSetTest {
protected:
    void SetUp() override
    {
        LightSetTest::SetUp();
        // The disc tree has to be in place before LoadFile can find textures.ps2.
        StartOnTestDiscTree();
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        glow = tTextureManager::GetTexture("glow");
        ASSERT_NE(glow, nullptr);
        savedBatcher = pPostR;
        // A new batcher starts with no clusters, so the counts in a test cover only what that test
        // added.
        pPostR = new postRender;
    }
    void TearDown() override
    {
        delete pPostR;
        pPostR = savedBatcher;
        theInventory.FlushInventory("textures");
        LeaveTestDiscTree();
        LightSetTest::TearDown();
    }
    // Vertices in clusters of the glow texture.
    int PoolVertices() const
    {
        // Clusters are picked by texture pointer, so geometry batched with other textures does not
        // count as a pool.
        int n = 0;
        for (int c = 0; c < postDATAp->numClusters; ++c)
            if (postDATAp->arTEX[c] == glow)
                n += postDATAp->numVerts[c];
        return n;
    }
    // A pool is a strip of four vertices. The division would hide a stray vertex, so the test per
    // kind of light also checks the remainder.
    int Pools() const { return PoolVertices() / 4; }

    DadiTexture* glow = nullptr;
    postRender* savedBatcher = nullptr;
};

// Reads the bits of a packet word as a float. Copying them avoids both a numeric conversion and an
// aliasing cast.
float Float(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

TEST_F(GlowPoolTest, PoolIsASquareOnTheIceUnderTheLight)
{
    IndepLight l = PointLight(3.0f, 4.0f, 6.0f, 10.0f, 0.0f, LIGHT_STADIUM);
    l.colour = bVector3(200.0f, 100.0f, 50.0f);
    set->AddLight(&l);
    set->SetupStadiumLighting(true);
    ASSERT_EQ(Pools(), 1);
    int c = 0;
    // Has no bound of its own; the check for exactly one pool above guarantees that a matching
    // cluster exists.
    while (postDATAp->arTEX[c] != glow)
        ++c;
    EXPECT_EQ(postDATAp->regAlpha[c], GetAlphaCode(3));
    EXPECT_EQ(postDATAp->regTest[c], 0x51001u);
    // Half-width 8 = sqrt(10^2 - 6^2); strip order c0, c1, c3, c2.
    const struct {
        float x, y, u, v;
    } want[4] = {{-5.0f, 12.0f, 0.0f, 0.0f}, {11.0f, 12.0f, 1.0f, 0.0f}, {-5.0f, -4.0f, 0.0f, 1.0f},
                 {11.0f, -4.0f, 1.0f, 1.0f}};
    // The square is centred under the light at (3, 4): x runs from 3 - 8 = -5 to 11 and y from -4
    // to 12. It lies at 0.04, just above the ice.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const _DATA16& xyz = postDATAp->xyzwP[c][i];
        const _DATA16& stq = postDATAp->stqrgbaP[c][i];
        EXPECT_FLOAT_EQ(Float(xyz.word[0]), want[i].x);
        EXPECT_FLOAT_EQ(Float(xyz.word[1]), want[i].y);
        EXPECT_FLOAT_EQ(Float(xyz.word[2]), 0.04f);
        // The low byte of each texture coordinate carries a colour channel, so the float is
        // slightly off. Near 1.0 a full byte shifts it by about 0.00003, which is inside the
        // tolerance.
        EXPECT_NEAR(Float(stq.word[0]), want[i].u, 1e-4f);
        EXPECT_NEAR(Float(stq.word[1]), want[i].v, 1e-4f);
        EXPECT_EQ(stq.word[0] & 0xFF, 200u);
        EXPECT_EQ(stq.word[1] & 0xFF, 100u);
        EXPECT_EQ(stq.word[2] & 0xFF, 50u);
        EXPECT_EQ(stq.word[3], 128u);
    }
}

TEST_F(GlowPoolTest, PoolsPerKindOfLight)
{
    auto light = [](LIGHT_TYPE type, float range, unsigned influence = LIGHT_STADIUM) {
        IndepLight l = PointLight(0.0f, 0.0f, 1.0f, range, 0.0f, influence);
        l.type = type;
        return l;
    };
    // Pools are counted in two kinds, at most two of each. A spot light uses the spot count; a
    // point light of range 4 to 15 uses the point count; a point light shorter than 4 uses both.
    // Two spots and one short point light therefore give 2 + 1 = 3. In the last case the light
    // hangs at height 1 with range 0.5, so its sphere never meets the ice.
    const struct {
        const char* what;
        std::vector<IndepLight> lights;
        int pools;
    } cases[] = {
        {"three spots give two pools", {light(eLIGHT_SPOT, 5), light(eLIGHT_SPOT, 5), light(eLIGHT_SPOT, 5)}, 2},
        {"a short point light gets a pool of each kind", {light(eLIGHT_POINT, 3)}, 2},
        {"short point lights fill both counts", {light(eLIGHT_POINT, 3), light(eLIGHT_POINT, 3), light(eLIGHT_POINT, 3)}, 4},
        {"spots first leave short point lights their point pools", {light(eLIGHT_SPOT, 5), light(eLIGHT_SPOT, 5), light(eLIGHT_POINT, 3)}, 3},
        {"point light of range 15", {light(eLIGHT_POINT, 15)}, 1},
        {"point light beyond 15", {light(eLIGHT_POINT, 15.5f)}, 0},
        {"range exactly 4 is no short light", {light(eLIGHT_POINT, 4)}, 1},
        {"directional lights have no pool", {light(eLIGHT_DIRECTIONAL, 5)}, 0},
        {"only stadium lights", {light(eLIGHT_SPOT, 5, LIGHT_FULLPLAYERS), light(eLIGHT_POINT, 3, LIGHT_BODIES)}, 0},
        {"a light above its range reaches no ice", {light(eLIGHT_POINT, 0.5f)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clusters pile up in a batcher, so each case needs an empty one, just as it needs a set
        // without the lights of the previous case.
        delete pPostR;
        pPostR = new postRender;
        set->RemoveAllLights();
        for (IndepLight l : c.lights)
            set->AddLight(&l);
        set->SetupStadiumLighting(false);
        EXPECT_EQ(Pools(), c.pools);
        EXPECT_EQ(PoolVertices() % 4, 0);
    }
}

TEST(SplineSeekTest, RunsAlongTheCubicAndArrives)
{
    tCubic1D c;
    c.Val = 2.0f;
    c.dVal = 0.0f;
    c.ValDesired = 6.0f;
    c.dValDesired = 0.0f;
    c.duration = 2.0f;
    // State 2 is a seek yet to start, 1 is running and 0 has arrived. The first step both starts
    // the curve and moves along it.
    c.state = 2;
    // Time is kept as a share of the duration: 1 / 2 = 0.5. With zero speed at both ends the value
    // is 2 + 4 * (3t^2 - 2t^3) = 4.
    cPoint::SplineSeek(&c, 1.0f);  // half way
    EXPECT_EQ(c.state, 1);
    EXPECT_FLOAT_EQ(c.time, 0.5f);
    EXPECT_FLOAT_EQ(c.Val, 4.0f);
    EXPECT_FLOAT_EQ(c.dVal, 6.0f);  // per unit of time: 6t(1 - t) x 4
    // This would take the time to 1.25. Passing the end sets the desired value and speed exactly
    // instead of running on along the cubic.
    cPoint::SplineSeek(&c, 1.5f);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.Val, 6.0f);
    EXPECT_EQ(c.dVal, 0.0f);
    // Once the state is 0, further steps change nothing.
    cPoint::SplineSeek(&c, 1.0f);
    EXPECT_EQ(c.Val, 6.0f);
}

TEST(SplineSeekTest, ThresholdBelowOneStopsEarlyAtTheLastValue)
{
    tCubic1D c;
    c.Val = 0.0f;
    c.ValDesired = 10.0f;
    c.duration = 1.0f;
    // The seek now ends when the time share passes 0.5 rather than 1. The first step reaches 0.25
    // and runs on; the second would reach 0.75 and stops.
    c.arrivalThreshold = 0.5f;
    c.state = 2;
    cPoint::SplineSeek(&c, 0.25f);
    ASSERT_EQ(c.state, 1);
    const float last = c.Val, lastSpeed = c.dVal;
    EXPECT_GT(last, 0.0f);
    EXPECT_LT(last, 5.0f);
    cPoint::SplineSeek(&c, 0.5f);
    EXPECT_EQ(c.state, 0);
    // An early stop keeps the value and speed of the previous step; it does not jump to the
    // desired 10.
    EXPECT_EQ(c.Val, last);
    EXPECT_EQ(c.dVal, lastSpeed);
}

// gLights is shared by the whole program, so its number of lights is not assumed here. What must
// hold is that used and free records add up to 16. useLightMapOnPlayers being 1 shows that the
// constructor ran, as zeroed static storage would give 0.
TEST(GlobalLightSetTest, StartsInitialisedByStaticConstruction)
{
    EXPECT_EQ(gLights.useLightMapOnPlayers, 1);
    EXPECT_EQ(gLights.numLights + gLights.unusedLights.CountElements(), 16);
    EXPECT_EQ(gLights.activeLights.CountElements(), gLights.numLights);
}

}  // namespace
