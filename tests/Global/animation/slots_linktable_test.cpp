// The animation link table: one row per animation index, its columns and the
// rows the rest of the game names by value.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Global/src/animation/animlist.h"

namespace {

// Checks the constant animation tables: animLink and animScale, which share the animation index,
// and animNames, which the name columns of animLink index. The tests pin index values, count rows
// per movement state and play descriptor, and compare listed rows and exceptions with the table.
// Col widens each cell to int64_t, so enum and plain integer columns compare alike. Playable rows
// run from 1 to 582; rows 0 and 583 have no name and are left out of the loops. Nothing is
// modified, so the tests do not depend on their order.
int64_t Col(int row, eAnimLinkColumn c)
{
    return animLink[row][c];
}

std::string NameOf(int64_t nameIndex)
{
    if (nameIndex < 0 || nameIndex >= numAnimNames)
        return "<none>";
    return animNames[nameIndex];
}

// Inserting or removing a row shifts every index after it, which these fixed values reveal. The
// NIS players take 561 to 582, the 22 rows counted as MS_ANIMATIC with PD_HOLD further down.
TEST(AnimLinkTable, IndicesOtherSubsystemsUseByValue)
{
    EXPECT_EQ(ANM_NONE, 0);
    EXPECT_EQ(ANM_FE_IDLE1, 1);
    EXPECT_EQ(ANM_REFEREE_IDLE, 11);
    EXPECT_EQ(ANM_STAND, 20);
    EXPECT_EQ(ANM_NIS_PLAYER1, 561);
    EXPECT_EQ(ANM_NIS_PLAYER22, 582);
    EXPECT_EQ(ANM_NUMBER_ANIMS_IN_BUILD, 583);
    EXPECT_STREQ(AnimIndexName(ANM_STAND), "ANM_STAND");
    // The count itself still has a name. The first index without one is 584.
    EXPECT_STREQ(AnimIndexName(ANM_NUMBER_ANIMS_IN_BUILD), "ANM_NUMBER_ANIMS_IN_BUILD");
    EXPECT_EQ(AnimIndexName(-1), nullptr);
    EXPECT_EQ(AnimIndexName(584), nullptr);
}

TEST(AnimLinkTable, InlineSourcesAreOrderedForTheBlendEdgeIndex)
{
    // The blend edges are sorted by source; the edge index the blend tables
    // expose depends on these six rows being in this order.
    EXPECT_LT(ANM_INLINE_L, ANM_INLINE_R);
    EXPECT_LT(ANM_INLINE_R, ANM_INLINE_L_PF);
    EXPECT_LT(ANM_INLINE_L_PF, ANM_INLINE_R_PF);
    EXPECT_LT(ANM_INLINE_R_PF, ANM_INLINE_L_TURBO);
    EXPECT_LT(ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO);
}

TEST(AnimLinkTable, RowsByMovementStateAndPlayDescriptor)
{
    // Counts the rows for each pair of movement state and play descriptor; a new pair starts at 0.
    std::map<std::pair<int64_t, int64_t>, int> counts;
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row)
        ++counts[{Col(row, ALC_MOVEMENT_STATE), Col(row, ALC_PLAY_DESCRIPTOR)}];

    struct Group {
        tMoveState ms;
        tPlayDescriptor pd;
        int rows;
    };
    const Group groups[] = {
        {MS_SKATING, PD_CYCLE, 35},      {MS_SKATING, PD_LINK, 26},       {MS_COASTING, PD_CYCLE, 3},
        {MS_COASTING, PD_LINK, 90},      {MS_COASTING, PD_HOLD, 5},       {MS_NOMOVEMENT, PD_CYCLE, 19},
        {MS_NOMOVEMENT, PD_LINK, 108},   {MS_NOMOVEMENT, PD_HOLD, 6},     {MS_PLAYBACK, PD_CYCLE, 1},
        {MS_PLAYBACK, PD_LINK, 100},     {MS_PLAYBACK, PD_HOLD, 108},     {MS_PLAYBACK_LINKED, PD_LINK, 4},
        {MS_ANIMATIC, PD_HOLD, 22},      {MS_BLOCKPASS, PD_CYCLE, 3},     {MS_BLOCKPASS, PD_LINK, 6},
        {MS_BLOCKPASS, PD_HOLD, 3},      {MS_GOALIESLIDE, PD_CYCLE, 4},   {MS_GOALIESLIDE, PD_LINK, 21},
        {MS_GOALIESLIDE, PD_HOLD, 2},    {MS_SLIDETODEST, PD_CYCLE, 3},   {MS_SLIDETODEST, PD_LINK, 2},
        {MS_SLIDETODEST, PD_HOLD, 3},    {MS_STUMBLE, PD_LINK, 6},        {MS_NONE, PD_NONE, 2},
    };
    int total = 0;
    for (const Group& g : groups) {
        // Looking up a pair the table lacks inserts it with a count of 0, which then differs from
        // the expected number and fails here.
        EXPECT_EQ(counts[std::make_pair(int64_t{g.ms}, int64_t{g.pd})], g.rows) << "movement state " << g.ms << " descriptor " << g.pd;
        total += g.rows;
    }
    // The expected counts must add up to the playable rows, 583 - 1 = 582, so a slip in the list
    // above is noticed too.
    EXPECT_EQ(total, 582);
    // With equal sizes, the table holds no pair that the 24 groups leave out.
    EXPECT_EQ(counts.size(), std::size(groups));
}

TEST(AnimLinkTable, EveryPlayableRowNamesAnAnimationAndFallsBackToDx)
{
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row) {
        SCOPED_TRACE(AnimIndexName(row));
        // These two are assertions because the index is used on animNames just below; a bad one
        // must stop the test first.
        ASSERT_GE(Col(row, ALC_MAIN_NAME), 0);
        ASSERT_LT(Col(row, ALC_MAIN_NAME), numAnimNames);
        EXPECT_STREQ(AnimRowAnimName(row), animNames[Col(row, ALC_MAIN_NAME)]);
        EXPECT_EQ(NameOf(Col(row, ALC_FALLBACK_NAME)), "dx");
        // -1 stands for no name. No playable row names an L or S variant, which is why the set-up
        // tests expect all three animation pointers of a record to be equal.
        EXPECT_EQ(Col(row, ALC_VARIANT_L_NAME), -1);
        EXPECT_EQ(Col(row, ALC_VARIANT_S_NAME), -1);
        EXPECT_EQ(Col(row, ALC_UNUSED), 0);
        EXPECT_TRUE(Col(row, ALC_APPLY_ROOT_ROTATION) == 0 || Col(row, ALC_APPLY_ROOT_ROTATION) == 1);
    }
    // The rows at both ends exist in the table but carry no name, and AnimRowAnimName answers null
    // for them.
    for (int row : {0, 583}) {
        EXPECT_EQ(Col(row, ALC_MAIN_NAME), -1);
        EXPECT_EQ(AnimRowAnimName(row), nullptr);
    }
}

TEST(AnimLinkTable, NamesAreDistinctAndShort)
{
    std::set<std::string> seen;
    for (int i = 0; i < numAnimNames; ++i) {
        // insert reports false in second when the name is already in the set, so a duplicate fails
        // with its text.
        EXPECT_TRUE(seen.insert(animNames[i]).second) << animNames[i];
        // At most 15 characters, so a name and its terminator fit in 16 bytes.
        EXPECT_LT(std::strlen(animNames[i]), 16u) << animNames[i];
    }
    // The set-up looks for these two when a row's own animation is missing, so both have to be
    // listed.
    EXPECT_TRUE(seen.count("dx"));
    EXPECT_TRUE(seen.count(kDefaultAnimName));
}

TEST(AnimLinkTable, SampleRows)
{
    struct Sample {
        eAnimIndex row;
        const char* name;
        int rootRotation;
        tMoveState ms;
        tPlayDescriptor pd;
    };
    // An animation name need not resemble its index: ANM_PASS1200 plays "pass000".
    const Sample samples[] = {
        {ANM_FE_IDLE1, "fend411m", 0, MS_NOMOVEMENT, PD_LINK},
        {ANM_REFEREE_DROP_PUCK, "ref401", 1, MS_PLAYBACK, PD_LINK},
        {ANM_STAND, "skat031", 0, MS_SKATING, PD_CYCLE},
        {ANM_SKATE_WP, "skat007", 0, MS_SKATING, PD_CYCLE},
        {ANM_STOP_FORWARD, "stop005", 1, MS_PLAYBACK, PD_LINK},
        {ANM_PASS1200, "pass000", 0, MS_COASTING, PD_LINK},
        {ANM_RDYRDY_SAVE_HIGH_BLOCKER_FAR, "gsrdy14", 1, MS_PLAYBACK, PD_HOLD},
        {ANM_NIS_PLAYER1, "NISPlayer01", 0, MS_ANIMATIC, PD_HOLD},
        {ANM_NIS_PLAYER22, "NISPlayer22", 0, MS_ANIMATIC, PD_HOLD},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(AnimIndexName(s.row));
        EXPECT_STREQ(AnimRowAnimName(s.row), s.name);
        EXPECT_EQ(Col(s.row, ALC_APPLY_ROOT_ROTATION), s.rootRotation);
        EXPECT_EQ(Col(s.row, ALC_MOVEMENT_STATE), s.ms);
        EXPECT_EQ(Col(s.row, ALC_PLAY_DESCRIPTOR), s.pd);
    }
}

// No animation is called "~dx", so these rows always go on to the fallback or the default.
// Comparing whole sets catches a row that gained the name as well as one that lost it.
TEST(AnimLinkTable, UnavailableRowsNameTildeDx)
{
    const std::set<int> expected = {ANM_PASS_FLIP,      ANM_GRAB_PUCK_1200, ANM_GRAB_PUCK_0900, ANM_GRAB_PUCK_0300,
                                    ANM_CROSSCHECK_DIVE, ANM_HIPCHECK_0900, ANM_HIPCHECK_0300};
    std::set<int> found;
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row) {
        // Building a string from null is undefined, so this relies on each playable row having a
        // name.
        if (std::string(AnimRowAnimName(row)) == "~dx")
            found.insert(row);
    }
    EXPECT_EQ(found, expected);
}

TEST(AnimLinkTable, PhaseSpeedAndRootRotationColumns)
{
    // Lists only the exceptions; each playable row not named here must have PH_NONE. The two
    // tables below work the same way, with 0 and 1.0 as the usual values.
    const std::map<int, tPhase> phases = {
        {ANM_SIDESTEP_L, PH_RIGHT},
        {ANM_SIDESTEP_R, PH_RIGHT},
        {ANM_ACCELERATE_WP, PH_LEFT},
        {ANM_BLUELINE_RIGHT_WP_BRIDGE, PH_RIGHT},
        {ANM_BLUELINE_LEFT_WP_BRIDGE, PH_RIGHT},
        {ANM_SKATEBACKWARDS_CROSSOVER_LEFT, PH_RIGHT},
        {ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, PH_LEFT},
    };
    const std::set<int> followsSpeed = {
        ANM_SKATE,      ANM_SKATE_WP,        ANM_SKATE_PF,        ANM_SKATE_TURBO,    ANM_SKATE_TURBO_WP,
        ANM_SKATE_BOARDS_L, ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02, ANM_TURN_L,     ANM_TURN_R,
        ANM_TURN_L_WP,  ANM_TURN_R_WP,       ANM_SKATEBACKWARDS,  ANM_SKATEBACKWARDS_LEFT, ANM_SKATEBACKWARDS_RIGHT,
    };
    const std::map<int, float> scales = {
        {ANM_FACE_DRAW, 1.25f},
        {ANM_FACE_SHOOT, 1.25f},
        {ANM_SKATEBACKWARDS_TRANSITION_CW, 1.35f},
        {ANM_SKATEBACKWARDS_TRANSITION_CCW, 1.35f},
    };
    int rootRotationRows = 0;
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row) {
        SCOPED_TRACE(AnimIndexName(row));
        auto p = phases.find(row);
        EXPECT_EQ(Col(row, ALC_PHASE), p == phases.end() ? PH_NONE : p->second);
        EXPECT_EQ(Col(row, ALC_SCALE_SPEED_TO_TRANSLATION), followsSpeed.count(row) ? 1 : 0);
        auto s = scales.find(row);
        // Compared exactly, since the scale is a stored constant and not a computed value.
        EXPECT_EQ(animScale[row], s == scales.end() ? 1.0f : s->second);
        // The column holds only 0 or 1, so the sum is the number of rows that apply root rotation.
        rootRotationRows += static_cast<int>(Col(row, ALC_APPLY_ROOT_ROTATION));
    }
    EXPECT_EQ(rootRotationRows, 167);
}

}  // namespace
