/*
 * Checks how a side remembers who touched the puck: slot 0 holds the last toucher, slots 1 and 2
 * the players before him, and -1 marks an empty slot. A reset leaves one player, a change moves
 * the others down, and an update with the credit clock done drops the oldest assist. The second
 * test sets the clock's status by hand instead of letting time pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"

namespace {

using Credits = std::array<int, 3>;

Credits Rosters(const tTeam& team)
{
    return {team.m_aGoalCredits.rosternum[0], team.m_aGoalCredits.rosternum[1], team.m_aGoalCredits.rosternum[2]};
}

TEST(GoalCredits, TouchesShiftTheCreditsDown)
{
    struct Step {
        char op;  // 'r' reset, 'c' change
        int roster;
        Credits after;
    };
    // Each row starts from what the row before it left, so their order matters.
    const std::vector<Step> steps = {
        {'r', 10, {10, -1, -1}},
        {'c', 11, {11, 10, -1}},
        {'c', 12, {12, 11, 10}},
        {'c', 11, {11, 12, -1}},  // the first assist again: no second assist
        {'c', 11, {11, 12, -1}},  // the last toucher again: nothing moves
        {'c', 13, {13, 11, 12}},
        {'c', 14, {14, 13, 11}},
        {'r', 20, {20, -1, -1}},
    };
    tTeam team;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.op == 'r')
            team.GoalCreditsReset(s.roster);
        else
            team.GoalCreditsChange(s.roster);
        EXPECT_EQ(Rosters(team), s.after) << "step " << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(team.m_aGoalCredits.userid[k], 8) << "nobody drives a player the side does not have";
    }
}

TEST(GoalCredits, TheCreditClockRestartsAndStaleAssistsDrop)
{
    // It starts at 0 with a scale of 1, so the 120 and -1 expected below must come from the reset.
    tClock clock(0.0f, 0.0f, 1.0f, -1, nullptr, false);
    tTeam team;
    team.m_pCreditClock = &clock;
    team.GoalCreditsReset(10);
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
    EXPECT_EQ(clock.counter, 120.0f);
    EXPECT_EQ(clock.fTimeScale, -1.0f);
    team.GoalCreditsChange(11);
    team.GoalCreditsChange(12);

    team.GoalCreditsUpdate();  // still counting: nothing drops
    EXPECT_EQ(Rosters(team), (Credits{12, 11, 10}));

    clock.eStatus = CLOCK_DONE;
    team.GoalCreditsUpdate();
    EXPECT_EQ(Rosters(team), (Credits{12, 11, -1}));
    EXPECT_EQ(clock.eStatus, CLOCK_ON);
    EXPECT_EQ(clock.counter, 120.0f);

    clock.eStatus = CLOCK_DONE;
    team.GoalCreditsUpdate();
    EXPECT_EQ(Rosters(team), (Credits{12, -1, -1}));
    // The clock lives on this function's stack, so the team lets go of it before either is
    // destroyed.
    team.m_pCreditClock = nullptr;
}

}  // namespace
