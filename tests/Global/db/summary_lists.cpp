// The match summary's goal and penalty lists.
#include <gtest/gtest.h>

#include "Global/src/db/DBSummary.h"

namespace {

// Builds a goal with the fields the tests vary. The rest start at zero, and thisGame serves as a
// serial number to check the order by.
tGoalSummary Goal(uint8_t scorer, uint32_t thisGame, uint16_t time)
{
    tGoalSummary g = {};
    g.teamIndex = 17;
    g.goalPlayerIndex = scorer;
    g.assist1PlayerIndex = 255;
    g.assist2PlayerIndex = 255;
    g.period = 1;
    g.time = time;
    g.thisGame = thisGame;
    return g;
}

// Creating a summary also makes it the current instance. Both lists have their room from the
// start, before anything is added.
TEST(SummaryLists, StartEmptyWithRoomForThirty)
{
    cDBSummary summary;
    EXPECT_EQ(cDBSummary::mDBSummaryInstance, &summary);
    EXPECT_EQ(summary.mGoalsSummary.mCurrentSize, 0u);
    EXPECT_EQ(summary.mGoalsSummary.mMaxSize, 30u);
    EXPECT_EQ(summary.mGoalsSummary.mGrowingSize, 10u);
    EXPECT_EQ(summary.mPIMsSummary.mCurrentSize, 0u);
    EXPECT_EQ(summary.mPIMsSummary.mMaxSize, 30u);
}

// Growth happens when an entry no longer fits: the 31st goal takes the room from 30 to 40, and the
// 41st from 40 to 50. Earlier goals must survive both moves.
TEST(SummaryLists, TheThirtyFirstGoalGrowsTheListByTenKeepingOrder)
{
    cDBSummary summary;
    for (uint16_t n = 0; n < 31; ++n)
        summary.AddGoal(Goal(static_cast<uint8_t>(n % 23), n + 1u, static_cast<uint16_t>(60 * n)));
    EXPECT_EQ(summary.mGoalsSummary.mCurrentSize, 31u);
    EXPECT_EQ(summary.mGoalsSummary.mMaxSize, 40u);
    for (uint16_t n = 0; n < 31; ++n) {
        tGoalSummary g = summary.GetGoal(n);
        EXPECT_EQ(g.thisGame, n + 1u);
        EXPECT_EQ(g.time, 60 * n);
        EXPECT_EQ(g.assist1PlayerIndex, 255);
        EXPECT_EQ(g.assist2PlayerIndex, 255);
    }
    // Adds the 32nd to the 41st goal, just enough for a second growth.
    for (int n = 31; n < 41; ++n)
        summary.AddGoal(Goal(1, static_cast<uint32_t>(n + 1), 0));
    EXPECT_EQ(summary.mGoalsSummary.mMaxSize, 50u);
    EXPECT_EQ(summary.GetGoal(0).thisGame, 1u);
    EXPECT_EQ(summary.GetGoal(40).thisGame, 41u);
}

// Thirty-five entries force one growth to 40. Clearing resets the counts but not the room, and the
// next goal goes to index 0.
TEST(SummaryLists, ClearAllKeepsTheRoom)
{
    cDBSummary summary;
    for (int n = 0; n < 35; ++n) {
        summary.AddGoal(Goal(2, 1, 0));
        tPIMSummary pim = {};
        pim.reason = ePR_FIGHTING;
        pim.playerIndex = static_cast<uint8_t>(n);
        summary.AddPIM(pim);
    }
    EXPECT_EQ(summary.mPIMsSummary.mMaxSize, 40u);
    EXPECT_EQ(summary.GetPIM(34).playerIndex, 34);
    summary.ClearAll();
    EXPECT_EQ(summary.mGoalsSummary.mCurrentSize, 0u);
    EXPECT_EQ(summary.mPIMsSummary.mCurrentSize, 0u);
    EXPECT_EQ(summary.mGoalsSummary.mMaxSize, 40u);
    summary.AddGoal(Goal(5, 1, 0));
    EXPECT_EQ(summary.GetGoal(0).goalPlayerIndex, 5);
}

}  // namespace
