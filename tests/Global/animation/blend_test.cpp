// Blend times between animations: explicit edges first, else the default
// time of the animation being entered.
#include <gtest/gtest.h>

#include "Global/src/animation/AnimBlend.h"
#include "Global/src/animation/animlist.h"

namespace {

// Rows are compared with EXPECT_EQ, not a tolerance, so each literal must round to exactly the
// float held in the tables. A changed time needs the same literal here.
TEST(BlendAmounts, EdgesAndDefaults)
{
    struct Case {
        int from, to;
        float seconds;
    };
    // A row without an edge shows the target's default, whatever the source is. ANM_INLINE_L_PF
    // has an edge to ANM_SKATE_PF only, so going to ANM_SKATE gives 0.2, the same as entering
    // ANM_SKATE from an index outside the table.
    const Case cases[] = {
        {ANM_INLINE_R_TURBO, ANM_SKATE_TURBO_WP, 0.33333334f},
        {ANM_INLINE_R_TURBO, ANM_STAND, 0.2f},              // no edge: the default of ANM_STAND
        {ANM_SKATE, ANM_INLINE_L, 0.3f},                    // edges run one way only
        {ANM_INLINE_L, ANM_SKATE, 0.33333334f},
        {ANM_INLINE_L, ANM_SKATE_WP, 0.33333334f},
        {ANM_INLINE_R, ANM_SKATE, 0.33333334f},
        {ANM_INLINE_L_PF, ANM_SKATE_PF, 0.33333334f},
        {ANM_INLINE_R_PF, ANM_SKATE_PF, 0.33333334f},
        {ANM_INLINE_L_TURBO, ANM_SKATE_TURBO, 0.33333334f},
        {ANM_INLINE_L_PF, ANM_SKATE, 0.2f},                 // an edge source, another target
        {ANM_STAND, ANM_SMALL_BIG_KNOCKOUT, 0.0f},
        {ANM_PASS1200, ANM_MED_BIG_KNOCKOUT, 0.0f},
        {ANM_STAND, ANM_PASS1200, 0.1f},                    // in no list
        {ANM_NONE, ANM_SLAPSHOT_RELEASE_0500, 0.033333335f},
        {ANM_SKATE, ANM_BIG_HIT1_LEFT, 0.06666667f},
        {ANM_SKATE, ANM_RDYBUT_SAVE_LOW_BLOCKER_EXTREME, 0.06666667f},
        {ANM_SKATE, ANM_MED_GRAB3, 0.06666667f},
        {ANM_SKATE, ANM_SKATE_CASUAL_02, 0.26666668f},
        {ANM_SKATE, ANM_ACCELERATE_WP, 0.3f},
        {ANM_SKATE, ANM_DISAPPOINTMENT_2, 0.4f},
        {ANM_SKATE, ANM_FE_IDLE4, 0.5f},
        {ANM_SKATE, ANM_RDY_IDLE_FACEOFF, 1.0f},
        {ANM_SKATE, ANM_MED_GRAB_KNOCKOUT_REACTION, 0.2f},
        {ANM_SKATE, ANM_NIS_PLAYER22, 0.1f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tAnimBlendManager::GetBlendAmount(c.from, c.to), c.seconds)
            << AnimIndexName(c.from) << " -> " << AnimIndexName(c.to);
}

TEST(BlendAmounts, DefaultTimesCountPerGroup)
{
    // How many animations carry each default time.
    struct Group {
        float seconds;
        int count;
    };
    // The 0.1 group is left out here and counted separately below. These nine counts add up to
    // 194.
    const Group groups[] = {{0.0f, 2},  {0.033333335f, 5}, {0.06666667f, 116}, {0.2f, 46}, {0.26666668f, 2},
                            {0.3f, 7},  {0.4f, 5},         {0.5f, 4},          {1.0f, 7}};
    int listed = 0;
    for (const Group& g : groups) {
        int count = 0;
        // The comparison adds 0 or 1, and it is exact, so an entry that is off by one rounding
        // step drops out of its group.
        for (int a = 0; a < ANM_NUMBER_ANIMS_IN_BUILD; ++a)
            count += tAnimBlendManager::m_aDefaultBlendAmounts[a] == g.seconds;
        EXPECT_EQ(count, g.count) << g.seconds;
        listed += count;
    }
    int plain = 0;
    for (int a = 0; a < ANM_NUMBER_ANIMS_IN_BUILD; ++a)
        plain += tAnimBlendManager::m_aDefaultBlendAmounts[a] == 0.1f;
    // The ten values differ, so no animation is counted twice. The sum reaches the table size only
    // if every entry holds one of them; a stray default time fails here.
    EXPECT_EQ(plain + listed, ANM_NUMBER_ANIMS_IN_BUILD);
}

TEST(BlendAmounts, EdgesSortedBySourceLaterInsertionsFirst)
{
    // Both sort rules show in the first two rows: they share the source ANM_INLINE_L, and the
    // ANM_SKATE_WP edge precedes ANM_SKATE because it was inserted later.
    const int expected[10][2] = {
        {ANM_INLINE_L, ANM_SKATE_WP},
        {ANM_INLINE_L, ANM_SKATE},
        {ANM_INLINE_R, ANM_SKATE_WP},
        {ANM_INLINE_R, ANM_SKATE},
        {ANM_INLINE_L_PF, ANM_SKATE_PF},
        {ANM_INLINE_R_PF, ANM_SKATE_PF},
        {ANM_INLINE_L_TURBO, ANM_SKATE_TURBO_WP},
        {ANM_INLINE_L_TURBO, ANM_SKATE_TURBO},
        {ANM_INLINE_R_TURBO, ANM_SKATE_TURBO_WP},
        {ANM_INLINE_R_TURBO, ANM_SKATE_TURBO},
    };
    for (int p = 0; p < 10; ++p) {
        EXPECT_EQ(tAnimBlendManager::m_aBlendEdges[p].m_nFromAnimID, expected[p][0]) << p;
        EXPECT_EQ(tAnimBlendManager::m_aBlendEdges[p].m_nToAnimID, expected[p][1]) << p;
        EXPECT_EQ(tAnimBlendManager::m_aBlendEdges[p].m_fBlendAmount, 0.33333334f);
    }
    // Each index is the first row of that source's run in the edge table. ANM_INLINE_R starts at 2
    // after two ANM_INLINE_L rows, while the PF sources have one row each and so sit at 4 and 5.
    const int index[][2] = {{ANM_INLINE_L, 0},    {ANM_INLINE_R, 2},       {ANM_INLINE_L_PF, 4},
                            {ANM_INLINE_R_PF, 5}, {ANM_INLINE_L_TURBO, 6}, {ANM_INLINE_R_TURBO, 8}};
    int withEdges = 0;
    for (int a = 0; a < ANM_NUMBER_ANIMS_IN_BUILD; ++a)
        withEdges += tAnimBlendManager::m_aBlendEdgeIndicies[a] != tAnimBlendManager::NO_EDGE;
    // Together with the six lookups below, this shows that every other animation is marked
    // NO_EDGE.
    EXPECT_EQ(withEdges, 6);
    for (const auto& i : index)
        EXPECT_EQ(tAnimBlendManager::m_aBlendEdgeIndicies[i[0]], i[1]);
}

TEST(BlendAmounts, RebuildingGivesTheSameTables)
{
    const float before = tAnimBlendManager::GetBlendAmount(ANM_INLINE_R, ANM_SKATE);
    // A second call must start the tables afresh. Edges added on top of the old ones would shift
    // the rows, which the check of the last row, 9, is there to notice.
    tAnimBlendManager::InitBlendAmounts();
    EXPECT_EQ(tAnimBlendManager::GetBlendAmount(ANM_INLINE_R, ANM_SKATE), before);
    EXPECT_EQ(tAnimBlendManager::m_aBlendEdges[9].m_nFromAnimID, ANM_INLINE_R_TURBO);
}

TEST(BlendAmounts, IndicesOutsideTheTable)
{
    // A source outside the table, below or one past the end, has no edges, so the target's default
    // applies.
    EXPECT_EQ(tAnimBlendManager::GetBlendAmount(-1, ANM_STAND), 0.2f);
    EXPECT_EQ(tAnimBlendManager::GetBlendAmount(ANM_NUMBER_ANIMS_IN_BUILD, ANM_SKATE), 0.2f);
    // This source does have edges, but none leads to 9999, and that target has no default entry
    // either. The result is then 0.1.
    EXPECT_EQ(tAnimBlendManager::GetBlendAmount(ANM_INLINE_L, 9999), 0.1f);
}

} // namespace
