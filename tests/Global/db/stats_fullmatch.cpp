// One whole match from the opening faceoff to the final whistle, as the box
// score and the summary screens would show it.
#include <gtest/gtest.h>

#include "Global/src/db/DBAwards.h"
#include "Global/src/db/DBStats.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;
using dbtest::Users;

constexpr int HOME = eHOME;
constexpr int AWAY = eAWAY;

TEST_F(MatchTest, AThreeTwoHomeWinWithSpecialTeamsGoals)
{
    const std::vector<int> homeLine = {2, 3, 4, 5, 6};
    const std::vector<int> awayLine = {2, 3, 4, 5, 6};
    m->Human(0, HOME);
    m->Human(1, AWAY);
    for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
            m->G(side, slot).timeOnIce = 0.3f;
    m->EnterArena();
    m->PeriodStart();

    // First period: away opens the scoring at 15:40; home draws level.
    m->At(1, 20, 0);
    m->Faceoff(HOME, 2, 2, 0, 1);
    m->At(1, 15, 40);
    m->Shot(AWAY, 3, 1);
    m->Goal(AWAY, 3, 4, -1, Users{1});
    m->At(1, 6, 2);
    m->Shot(HOME, 5);
    m->Goal(HOME, 5, 2, 3, Users{8, 0});
    m->Intermission();

    // Second period: away takes a roughing penalty at 8:00 and home scores
    // on the power play at 7:10; home takes a boarding penalty at 4:00 and
    // scores short-handed at 3:12 of the second.
    m->PeriodStart();
    m->At(2, 8, 0);
    m->Penalty(AWAY, 6, ePR_ROUGHING, 1);
    m->OnIce(AWAY, {2, 3, 4, 5}, 0);
    m->At(2, 7, 10);
    m->Shot(HOME, 4, 0);
    m->Goal(HOME, 4, 2, -1, Users{0});
    m->OnIce(AWAY, awayLine, 0);
    m->At(2, 4, 0);
    m->Penalty(HOME, 6, ePR_BOARDING);
    m->OnIce(HOME, {2, 3, 4, 5}, 0);
    m->At(2, 3, 12);
    m->Shot(HOME, 2, 0);
    m->Goal(HOME, 2, -1, -1, Users{0});
    m->OnIce(HOME, homeLine, 0);
    m->Intermission();

    // Third period: away pulls its goalie and scores with the extra man.
    m->PeriodStart();
    m->OnIce(AWAY, {2, 3, 4, 5, 6, 7}, -1);
    m->At(3, 0, 45);
    m->Shot(AWAY, 7);
    m->Goal(AWAY, 7);
    m->Whistle(FR_GAME_OVER);

    EXPECT_EQ(m->Score(HOME), 3);
    EXPECT_EQ(m->Score(AWAY), 2);
    // Box score.
    EXPECT_EQ(m->T(HOME).shots, 3);
    EXPECT_EQ(m->T(AWAY).shots, 2);
    EXPECT_EQ(m->T(HOME).ppGoals, 1);
    EXPECT_EQ(m->T(HOME).shGoals, 1);
    EXPECT_EQ(m->T(HOME).ppChances, 1);
    EXPECT_EQ(m->T(AWAY).ppChances, 1);
    EXPECT_EQ(m->T(HOME).pims, 2);
    EXPECT_EQ(m->T(AWAY).pims, 2);
    EXPECT_EQ(m->T(HOME).assists, 1);  // user 0 set up the computer's goal
    // The store's strength rule counts a side without its goalie one player
    // short: away's six skaters against five and a goalie score
    // "short-handed".
    EXPECT_EQ(m->T(AWAY).shGoals, 1);
    EXPECT_EQ(m->T(AWAY).ppGoals, 0);

    // Periods.
    EXPECT_EQ(m->game->mTeamsPeriodsStats[HOME][0].goals, 1);
    EXPECT_EQ(m->game->mTeamsPeriodsStats[HOME][1].goals, 2);
    EXPECT_EQ(m->game->mTeamsPeriodsStats[AWAY][0].goals, 1);
    EXPECT_EQ(m->game->mTeamsPeriodsStats[AWAY][1].shots, 0);
    EXPECT_EQ(m->CP(AWAY).goals, 1);  // the third period is still open

    // Players: plus/minus changes at even strength and short-handed only.
    // Home's first line: -1, +1, (power play), +1 for the four on the ice
    // short-handed, -1 at the end; slot 6 was in the box for the +1.
    EXPECT_EQ(m->G(HOME, 5).u.p.plusMinus, 0);
    EXPECT_EQ(m->G(HOME, 6).u.p.plusMinus, -1);
    EXPECT_EQ(m->G(AWAY, 6).u.p.plusMinus, 0);
    EXPECT_EQ(m->G(AWAY, 7).u.p.plusMinus, 1);  // the extra skater
    EXPECT_EQ(m->G(HOME, 2).goals, 1);
    EXPECT_EQ(m->G(HOME, 2).assists, 2);
    EXPECT_EQ(m->G(HOME, 2).shGoals, 1);
    EXPECT_EQ(m->G(HOME, 2).ppAssists, 1);
    EXPECT_EQ(m->G(HOME, 4).ppGoals, 1);

    // Goalies: away's third-period goal went in with home's goalie in net.
    EXPECT_EQ(m->G(HOME, 0).u.g.shotsAgainst, 2);
    EXPECT_EQ(m->G(HOME, 0).u.g.goalsAgainst, 2);
    EXPECT_EQ(m->G(AWAY, 0).u.g.shotsAgainst, 3);
    EXPECT_EQ(m->G(AWAY, 0).u.g.goalsAgainst, 3);
    EXPECT_EQ(m->G(HOME, 0).u.g.wins, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.losses, 1);
    // The game-winner is home's third goal, the short-handed one.
    EXPECT_EQ(m->G(HOME, 2).gwg, 1);
    EXPECT_EQ(m->G(HOME, 4).gwg + m->G(HOME, 5).gwg, 0);

    // Users.
    EXPECT_EQ(m->U(0).goals, 2);
    EXPECT_EQ(m->U(0).assists, 1);
    EXPECT_EQ(m->U(0).shGoals, 1);
    EXPECT_EQ(m->U(0).goalsAgainst, 2);
    EXPECT_EQ(m->U(1).goals, 1);
    EXPECT_EQ(m->U(1).goalsAgainst, 3);
    EXPECT_EQ(m->U(1).penaltyMinutes, 2);
    EXPECT_STREQ(m->U(0).name, "USER 1");

    // Summary, in the order things happened.
    const cDBSummary& summary = m->game->mSummary;
    ASSERT_EQ(summary.mGoalsSummary.mCurrentSize, 5u);
    const int strengths[5] = {0, 0, 1, 2, 2};
    const int periods[5] = {1, 1, 2, 2, 3};
    const int times[5] = {15 * 60 + 40, 6 * 60 + 2, 7 * 60 + 10, 3 * 60 + 12, 45};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(summary.GetGoal(i).strength, strengths[i]) << i;
        EXPECT_EQ(summary.GetGoal(i).period, periods[i]) << i;
        EXPECT_EQ(summary.GetGoal(i).time, times[i]) << i;
    }
    EXPECT_EQ(summary.GetGoal(4).emptynetgoal, 0);
    EXPECT_EQ(summary.GetGoal(4).goalie, 255);  // the scoring side's own net was empty
    ASSERT_EQ(summary.mPIMsSummary.mCurrentSize, 2u);
    EXPECT_EQ(summary.GetPIM(0).team, AWAY);
    EXPECT_EQ(summary.GetPIM(1).team, HOME);

    // The player of the game: home's two-way defenceman in slot 2.
    EXPECT_EQ(m->game->mStarPlayer.relation.teamIndex, static_cast<uint32_t>(HOME));
    EXPECT_EQ(m->game->mStarPlayer.relation.rosterIndex, 2u);
    EXPECT_EQ(m->G(HOME, 2).gameStar, 1);
}

}  // namespace
