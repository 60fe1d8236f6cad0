// The effects data loader: records by type, name and index from big-endian
// images made by hand, their lists resolved within their own file, the
// tables' capacities, removal with the later records moved down, and images
// that lie about their sizes, offsets, counts and names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/lights/LightManager.h"
#include "tests/Global/effects/effects_fixture.h"

using namespace fxtest;

namespace {

// The loader's tables are global, so they are emptied both before and after each test; otherwise
// handles, counts and name lookups would depend on the tests that ran earlier.
class Pyrodane : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
};

// Gives null when no record has the name, since casting a null pointer keeps it null. The tests
// look a record up again after a removal instead of keeping the pointer, because removal moves
// later records.
sfx_Effect* EffectNamed(const char* name)
{
    return static_cast<sfx_Effect*>(PyrodaneGetStructs("sfx_Effect", name));
}

EffectGroup* GroupNamed(const char* name)
{
    return static_cast<EffectGroup*>(PyrodaneGetStructs("EffectGroup", name));
}

}  // namespace

TEST_F(Pyrodane, RecordsBecomeNativeWithTheirListsResolvedWithinTheirFile)
{
    File f;
    f.Versions({"sfx_Effect_VER5", "EffectGroup_VER1"});
    f.Effect("spark", 10, 1, 3, 0.5f, 0x80402010);
    f.Effect("smoke", 4);
    f.Bolt("zap", 0, 1, 100.0f, 4, 1.0f, 2.0f);
    // The effect indices are given in reverse order, 1 then 0, so the entries checked below can
    // only match if each index is really followed: entry 0 must be smoke and entry 1 spark.
    f.Group("both", 0, {1, 0}, {0});
    ASSERT_EQ(Load(f), 0);

    EXPECT_EQ(PyrodaneGetNum("sfx_Effect"), 2);
    EXPECT_EQ(PyrodaneGetNum("sfx_Bolt"), 1);
    EXPECT_EQ(PyrodaneGetNum("EffectGroup"), 1);
    EXPECT_EQ(PyrodaneGetNum("NoSuchType"), 0);
    // Loaded as "spark" and looked up in capitals, so the name comparison has to ignore case.
    const sfx_Effect* spark = EffectNamed("SPARK");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->amount, 10u);
    EXPECT_EQ(spark->flow, SFX_BURST);
    EXPECT_EQ(spark->tMode, SFX_FEET);
    EXPECT_FLOAT_EQ(spark->emitterLife, 1.0f);
    EXPECT_EQ(spark->texture, nullptr);
    ASSERT_EQ(spark->numKeyFrames, 1);
    EXPECT_FLOAT_EQ(spark->Key[0].Duration, 0.5f);
    EXPECT_EQ(spark->Key[0].Colour, 0x80402010u);

    const EffectGroup* g = GroupNamed("both");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->numEffects, 2);
    EXPECT_EQ(g->effectList[0].effect, EffectNamed("smoke"));
    EXPECT_EQ(g->effectList[1].effect, spark);
    EXPECT_FLOAT_EQ(g->effectList[0].delay, 0.25f);
    ASSERT_EQ(g->numBolts, 1);
    EXPECT_EQ(g->boltList[0].bolt, PyrodaneGetStructs("sfx_Bolt", "zap"));
    EXPECT_EQ(PyrodaneGetStructsIndex("sfx_Effect", "smoke"), 1);
    // With two effects loaded the valid indices are 0 and 1. The test asks for 2, one past the
    // end, and for -1, and expects null for both.
    EXPECT_EQ(PyrodaneGetStructs("sfx_Effect", 2), nullptr);
    EXPECT_EQ(PyrodaneGetStructs("sfx_Effect", -1), nullptr);
}

TEST_F(Pyrodane, AGroupBeforeTheEffectsItNamesHasNullEntriesAndAFileCountsFromItsOwnFirstRecord)
{
    File early;
    // References are resolved when the group is read. Its effect comes later in the same file, so
    // the entry stays null and is not filled in afterwards, yet the load succeeds.
    early.Group("early", 0, {0});
    early.Effect("late", 1);
    ASSERT_EQ(Load(early), 0);
    ASSERT_NE(GroupNamed("early"), nullptr);
    EXPECT_EQ(GroupNamed("early")->effectList[0].effect, nullptr);

    // The second file's index 0 is its own first effect, not the first file's.
    File second;
    second.Effect("mine", 2);
    // In the whole table "mine" is record 1, behind "late", but within this file it is index 0.
    // Index 5 lies past the file's single effect and gives a null entry without failing the load.
    second.Group("own", 0, {0, 5});
    ASSERT_EQ(Load(second), 1);
    EXPECT_EQ(GroupNamed("own")->effectList[0].effect, EffectNamed("mine"));
    EXPECT_EQ(GroupNamed("own")->effectList[1].effect, nullptr);
}

TEST_F(Pyrodane, TheLaterFileWinsAndRemovalMovesTheLaterRecordsDown)
{
    // Files a and b both define "shared" and "g", with amounts 11 and 22 to tell them apart. Each
    // group refers to index 1 of its own file, so following the group also shows which file's
    // effect it is tied to.
    File a, b, c;
    a.Effect("a0", 1);
    a.Effect("shared", 11);
    a.Group("g", 0, {1});
    b.Effect("b0", 2);
    b.Effect("shared", 22);
    b.Group("g", 0, {1});
    c.Effect("c0", 3);
    ASSERT_EQ(Load(a), 0);
    ASSERT_EQ(Load(b), 1);
    EXPECT_EQ(EffectNamed("shared")->amount, 22u);
    EXPECT_EQ(GroupNamed("g")->effectList[0].effect->amount, 22u);

    // Removing the later file uncovers the earlier records of the same names, which were hidden
    // but still in the tables.
    PyrodaneRemove(1);
    EXPECT_EQ(EffectNamed("shared")->amount, 11u);
    EXPECT_EQ(GroupNamed("g")->effectList[0].effect->amount, 11u);
    ASSERT_EQ(Load(b), 1);
    ASSERT_EQ(Load(c), 2);
    // Handles 0, 1 and 2 are all taken by now, so a further load is refused with -1.
    EXPECT_EQ(Load(c), -1) << "three files at most";

    // The first file goes: every later record moves down and keeps its name.
    PyrodaneRemove(0);
    // Before the removal the table held a0, shared, b0, shared and c0. Dropping the two records of
    // file a leaves three.
    ASSERT_EQ(PyrodaneGetNum("sfx_Effect"), 3);
    const char* order[] = {"b0", "shared", "c0"};
    const uint32_t amounts[] = {2, 22, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(PyrodaneGetName("sfx_Effect", i), order[i]);
        // Names and amounts are checked side by side because both must move down together; a shift
        // of only one would pair a name with another record's data.
        EXPECT_EQ(static_cast<sfx_Effect*>(PyrodaneGetStructs("sfx_Effect", i))->amount, amounts[i]);
    }
    PyrodaneRemove(0);
    PyrodaneRemove(7);
    EXPECT_EQ(PyrodaneGetNum("sfx_Effect"), 3) << "a handle not in use removes nothing";
    // The freed handle is taken again, and its records come after the others.
    ASSERT_EQ(Load(a), 0);
    // The order is now b0, shared, c0, a0, shared. File a has handle 0 again but its records are
    // at the end, so a handle's number says nothing about table position.
    EXPECT_STREQ(PyrodaneGetName("sfx_Effect", 3), "a0");
    // Handle 1 is file b, whose two records are at the front. Taking them out moves c0 from index
    // 2 to 0 and a0 from 3 to 1.
    PyrodaneRemove(1);
    EXPECT_STREQ(PyrodaneGetName("sfx_Effect", 0), "c0");
    EXPECT_STREQ(PyrodaneGetName("sfx_Effect", 1), "a0");
}

TEST_F(Pyrodane, TablesHoldTheirCapacityAndTypeNamesIgnoreCase)
{
    File f;
    // The names run from e0 to e200, which is 201 records. The surplus one is dropped, and the
    // load still returns its handle instead of failing.
    for (int i = 0; i < 201; ++i)
        f.Effect("e" + std::to_string(i), 1);
    // Built by hand to give the type name in capitals, with 26 zero fields.
    ChunkData upper = f.Record("SFX_EFFECT", "upper", std::vector<uint32_t>(26, 0));
    // The 2 skips the words in front of the fields, the second of which is the name offset. Field
    // 24 is the key list, here an empty one, which is why Key is expected to be null further down.
    upper.Set(2 + 24, upper.List({}, 0));
    ASSERT_EQ(Load(f), 0);
    EXPECT_EQ(PyrodaneGetNum("sfx_Effect"), PYRODANE_MAX_EFFECTS);
    EXPECT_EQ(EffectNamed("e200"), nullptr);
    Clear();
    File g;
    g.Chunk(0x42534658, upper.b);
    ASSERT_EQ(Load(g), 0);
    EXPECT_NE(EffectNamed("upper"), nullptr);
    EXPECT_EQ(EffectNamed("upper")->Key, nullptr);
}

TEST_F(Pyrodane, AVersionListStopsTheWalkAtAnUnknownNameOrElevenNames)
{
    // Each file has one effect before the version list and one after it, so the count shows what
    // happened: 2 means the walk went on, 1 means it stopped at the list. Ten names are still
    // accepted and eleven are not.
    struct Case {
        std::vector<std::string> names;
        int effects;
    } cases[] = {
        {{"sfx_Effect_VER5", "EffectGroup_VER1"}, 2},
        {{"sfx_Effect_VER4"}, 1},
        {{"sfx_effect_VER5"}, 1},  // compared exactly
        {std::vector<std::string>(11, "sfx_Effect_VER5"), 1},
        {std::vector<std::string>(10, "sfx_Effect_VER5"), 2},
    };
    for (const Case& c : cases) {
        // The tables are emptied in each round, so the handle is 0 again and the count belongs to
        // this case alone.
        Clear();
        File f;
        f.Effect("before", 1);
        f.Versions(c.names);
        f.Effect("after", 1);
        EXPECT_EQ(Load(f), 0);
        EXPECT_EQ(PyrodaneGetNum("sfx_Effect"), c.effects) << c.names[0] << " x" << c.names.size();
    }
}

TEST_F(Pyrodane, ADamagedImageKeepsWhatCameBeforeTheDamageAndNeverReadsOutside)
{
    File good;
    good.Effect("first", 1);
    // The offset at which the second chunk starts. The cases below damage bytes relative to it, so
    // the first record stays whole.
    const size_t firstEnd = good.b.size();
    good.Effect("second", 2);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        int kept;
    };
    // A chunk starts with eight header bytes, and bytes 4 to 7 are its size, highest byte first.
    // Writing 0x7F into byte 4 makes the size at least 0x7F000000, far past the image. The bytes
    // FF FF FF F8 read as -8, which would cancel the eight header bytes, so a walk that accepted
    // it would not move forward.
    const Case cases[] = {
        {"a chunk size past the end", [&](Bytes& b) { b[firstEnd + 4] = 0x7F; }, 1},
        {"a negative chunk size", [&](Bytes& b) { b[firstEnd + 4] = 0xFF, b[firstEnd + 5] = 0xFF, b[firstEnd + 6] = 0xFF, b[firstEnd + 7] = 0xF8; }, 1},
        {"cut inside a header", [&](Bytes& b) { b.resize(firstEnd + 5); }, 1},
        {"cut inside the record", [&](Bytes& b) { b.resize(b.size() - 40); }, 1},
        {"a name offset past the end", [&](Bytes& b) { b[firstEnd + 12] = 0x40; }, 1},
        {"a key list count past the end", [&](Bytes& b) { b[firstEnd + 8 + 8 + 4 * 24 + 3] = 0xF0; }, 1},
    };
    for (const Case& c : cases) {
        Clear();
        // Damages a fresh copy each time, so the cases do not add up.
        File f = good;
        c.damage(f.b);
        testing::internal::CaptureStderr();
        // Damage is not a failed load: the file still gets its handle, and the records read before
        // the damage stay usable.
        EXPECT_EQ(Load(f, "damaged.sfx"), 0) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(PyrodaneGetNum("sfx_Effect"), c.kept) << c.what;
        EXPECT_NE(err.find("damaged.sfx"), std::string::npos) << c.what << ": " << err;
        // The first and the last occurrence are at the same position only if the name appears
        // once. The check above has already ruled out that it is absent, where both searches would
        // also agree.
        EXPECT_EQ(err.find("damaged.sfx"), err.rfind("damaged.sfx")) << "named once";
    }
}

TEST_F(Pyrodane, ARecordsOwnCountNeverReachesPastItsList)
{
    File f;
    f.Effect("only", 1);
    // The record claims 50 effects while its list holds one. The count kept must be the list's,
    // because code that loops up to numEffects would otherwise run past the end.
    f.Group("claims", 0, {0}, {}, 50);
    ASSERT_EQ(Load(f), 0);
    EXPECT_EQ(GroupNamed("claims")->numEffects, 1);
}

TEST(EffectsDiscFile, TheTestDiscsGlobalFileHasAGroupForEveryKindTheGameStarts)
{
    // This test does not use the fixture, so it empties the global tables itself, here and again
    // at the end.
    PyrodaneRemoveAll();
    std::ifstream in(std::filesystem::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / "STADII" / "GLOBAL.SFX",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first iterator keep the compiler from reading the line as a
    // function declaration.
    const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::internal::CaptureStderr();
    ASSERT_EQ(PyrodaneLoader(image.data(), static_cast<int>(image.size()), "Stadii\\Global.sfx"), 0);
    // Damaged images are reported on stderr, so an empty capture shows that the loader had no
    // complaint about this file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (eEffect kind : {SFX_SHOT, SFX_ONETIMER, SFX_SLAPSHOT, SFX_PUCKACTIVE, SFX_PUCKKNOCKEDLOOSE, SFX_PUCKIMPACT,
                         SFX_GOAL_LOCATION, SFX_GOAL, SFX_GAME_INTRO, SFX_PLAYER_SMOKE, SFX_HOME_HOTSPOT,
                         SFX_AWAY_HOTSPOT, SFX_PUCK_SHOT_STREAK, SFX_PUCK_PASS_STREAK, SFX_PUCK_TRAIL, SFX_PUCK_BLUR,
                         SFX_PUCK_GLOW_GREEN, SFX_PUCK_GLOW_YELLOW, SFX_PUCK_GLOW_RED, SFX_PUCK_GLOW_BLUE,
                         SFX_PUCK_FIRE, SFX_HOME_PLAYER_FIRE, SFX_FIGHTFIRE_HOME, SFX_FIGHTFIRE_AWAY,
                         SFX_PUCK_TRAIL_BLUE, SFX_PUCK_TRAIL_YELLOW, SFX_PUCK_TRAIL_RED, SFX_PUCK_TRAIL_GREEN,
                         SFX_SWEAT_SPRAY}) {
        const auto* g = static_cast<EffectGroup*>(PyrodaneGetStructs("EffectGroup", gEffectNames[kind]));
        ASSERT_NE(g, nullptr) << gEffectNames[kind];
        // A reference that cannot be resolved becomes a null entry without failing the load, so
        // each entry has to be checked on its own.
        for (int i = 0; i < g->numEffects; ++i)
            EXPECT_NE(g->effectList[i].effect, nullptr) << gEffectNames[kind] << " entry " << i;
        for (int i = 0; i < g->numBolts; ++i)
            EXPECT_NE(g->boltList[i].bolt, nullptr) << gEffectNames[kind] << " bolt " << i;
    }
    EXPECT_NE(PyrodaneGetStructs("EffectGroup", "TORCH"), nullptr);
    // Every flow, render mode and blend mode, a texture grid and a glow.
    bool flows[4] = {}, modes[5] = {}, blends[9] = {}, grid = false, glow = false, loop = false;
    for (int i = 0; i < PyrodaneGetNum("sfx_Effect"); ++i) {
        const auto* fx = static_cast<sfx_Effect*>(PyrodaneGetStructs("sfx_Effect", i));
        // The enum values are used directly as array indices, so the array sizes 4, 5 and 9 have
        // to cover the values these fields can take. Adding a mode means enlarging its array.
        flows[fx->flow] = modes[fx->rMode] = blends[fx->overLay] = true;
        grid |= fx->tRows > 1 && fx->tColumns > 1;
        glow |= fx->Glow != 0;
        loop |= fx->KeyAction == sfx_LOOP;
        ASSERT_NE(fx->texture, nullptr);
    }
    for (bool b : flows)
        EXPECT_TRUE(b);
    for (bool b : modes)
        EXPECT_TRUE(b);
    for (bool b : blends)
        EXPECT_TRUE(b);
    EXPECT_TRUE(grid && glow && loop);
    bool sequential = false, looping = false;
    for (int i = 0; i < PyrodaneGetNum("EffectGroup"); ++i) {
        const auto* g = static_cast<EffectGroup*>(PyrodaneGetStructs("EffectGroup", i));
        sequential |= g->effectsAction == SEQUENTIAL;
        looping |= g->effectsAction == SEQUENTIAL_LOOP;
    }
    EXPECT_TRUE(sequential && looping);
    const auto* lights = static_cast<StadiumLights*>(PyrodaneGetStructs("StadiumLights", "pregame"));
    ASSERT_NE(lights, nullptr);
    // Compares the whole structure byte by byte with the built-in set at index 1, so the two must
    // agree in each field exactly, floats included.
    EXPECT_EQ(std::memcmp(lights, &gBuiltInLightingData.stadiumLights[1], sizeof *lights), 0);
    EXPECT_NE(PyrodaneGetStructs("StadiumLights", "default"), nullptr);
    EXPECT_NE(PyrodaneGetStructs("GameLights", "default"), nullptr);
    PyrodaneRemoveAll();
}
