// Whole arcade matches on the test disc, computer against computer, and the
// home coach's handling of his goalie: the away side scoring twice in the
// third, one goal down with time to play he keeps his goalie in net, two
// down inside twice the pull time he pulls him at the goal's whistle and the
// faceoff after it has a sixth skater in the goalie's place, three down the
// goalie is back; and quick goals early get the starter changed, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "tests/system/match/MatchFixture.h"

namespace {

class GoalieManagementMatch : public MatchTest {
protected:
    static std::string Stuck() { return "stuck at " + cMatchDriver::WhereItStands(); }
    static int Period() { return cDBGame::mDBGameInstance->GetGameData()->period; }
    static float TimeLeft() { return tGame::pGameClock->counter; }
    // Live play of the third with no more than `seconds` left.
    bool RunToThirdWith(float seconds)
    {
        return driver.RunUntil(
            [&] { return Period() == 3 && tGame::ePlaySubState == PSS_GAME_PLAY && TimeLeft() <= seconds; },
            cMatchDriver::MAX_MATCH_FRAMES);
    }
    // Through the goal's stoppage to the next live play.
    bool RunToLivePlayAfterGoal(size_t goals)
    {
        return driver.RunUntil(
            [&] { return driver.EventsOf(ET_GOAL).size() == goals && tGame::ePlaySubState == PSS_GAME_PLAY; },
            3000);
    }
    size_t GoalWhistles() const
    {
        size_t n = 0;
        for (const tSeenEvent& e : driver.EventsOf(ET_WHISTLE_BLOWN))
            n += e.subType == FR_GOAL;
        return n;
    }
    // The goalie may stop a shot: what the match has drawn from its random
    // stream, before and in this match, decides where he stands. Shoot
    // again from the next live play until the goal's whistle has gone for
    // the `goals`-th time.
    void ShootUntilGoal(int side, size_t goals)
    {
        for (int attempt = 0; attempt < 5 && GoalWhistles() < goals; ++attempt) {
            if (!tGame::PlayOn()) {
                ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, 3000)) << Stuck();
            }
            ASSERT_TRUE(driver.ShootIntoNet(side));
            driver.RunUntil([&] { return GoalWhistles() == goals; }, 600);
        }
        ASSERT_EQ(GoalWhistles(), goals) << Stuck();
    }
    static int SkatersOnIce(const tTeam& side)
    {
        int n = 0;
        for (int i = 0; i < side.m_nNumOnIcePlayers; ++i)
            n += side.m_aNowPlaying[i]->ObjectType == SKATER;
        return n;
    }
};

}  // namespace

TEST_F(GoalieManagementMatch, TwoDownLateTheHomeSideFacesOffWithASixthSkaterAndThreeDownWithItsGoalieAgain)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    driver.Enter(setup);
    driver.SetGoalieLogic(true);

    // One down with more than the pull time to play: the goalie stays.
    // Shots the goalie stops take some of the margin.
    ASSERT_TRUE(RunToThirdWith(std::min(55.0f, gfTimeToPullGoalie + 15.0f))) << Stuck();
    ASSERT_NO_FATAL_FAILURE(ShootUntilGoal(eAWAY, 1));
    EXPECT_GT(TimeLeft(), gfTimeToPullGoalie);
    ASSERT_TRUE(RunToLivePlayAfterGoal(1)) << Stuck();
    EXPECT_EQ(pHome->m_eIsGoaliePulled, GPR_IN_NET);
    ASSERT_NE(pHome->GetGoalie(), nullptr);
    EXPECT_EQ(pHome->GetGoalie()->nRosterNumber, pHome->m_nCurrentGoalieRosterIndex);
    EXPECT_EQ(SkatersOnIce(*pHome), 5);

    // Two down inside twice the pull time: pulled at the goal's whistle.
    ASSERT_TRUE(driver.RunUntil(
        [] { return tGame::ePlaySubState == PSS_GAME_PLAY && TimeLeft() < 2.0f * gfTimeToPullGoalie - 3.0f; },
        3000))
        << Stuck();
    const float pullTime = gfTimeToPullGoalie;
    // The replays draw from the match's random stream too, so the play
    // after them is the match's own.
    ASSERT_NO_FATAL_FAILURE(ShootUntilGoal(eAWAY, 2));
    EXPECT_LT(TimeLeft(), 2.0f * pullTime);
    EXPECT_EQ(pHome->m_eIsGoaliePulled, GPR_EXTRA_ATTACKER);
    EXPECT_EQ(pAway->m_eIsGoaliePulled, GPR_IN_NET);

    // The faceoff at centre with six home skaters and the goalie on the bench.
    ASSERT_TRUE(RunToLivePlayAfterGoal(2)) << Stuck();
    EXPECT_EQ(pTheGame->m_eFaceoffZone, FACEOFF_ZONE_1);
    EXPECT_EQ(pHome->GetGoalie(), nullptr);
    EXPECT_EQ(pHome->m_nNumOnIceSkaters, 6);
    EXPECT_EQ(SkatersOnIce(*pHome), 6);
    const tPlayer* goalie = pHome->GetPlayerFromRosterNumber(pHome->m_nCurrentGoalieRosterIndex);
    ASSERT_NE(goalie, nullptr);
    EXPECT_GE(goalie->m_nIndex, pHome->m_nNumOnIcePlayers);
    ASSERT_NE(pAway->GetGoalie(), nullptr);

    // Into the empty net: three down is too many, and the goalie is back in
    // net for the faceoff after it.
    ASSERT_TRUE(driver.ShootIntoNet(eAWAY));
    ASSERT_TRUE(driver.RunUntil([&] { return GoalWhistles() == 3; }, 600)) << Stuck();
    EXPECT_EQ(pHome->m_eIsGoaliePulled, GPR_IN_NET);
    ASSERT_TRUE(RunToLivePlayAfterGoal(3)) << Stuck();
    ASSERT_NE(pHome->GetGoalie(), nullptr);
    EXPECT_EQ(pHome->GetGoalie()->nRosterNumber, pHome->m_nCurrentGoalieRosterIndex);
    EXPECT_EQ(SkatersOnIce(*pHome), 5);

    ASSERT_TRUE(driver.RunToPostGame()) << Stuck();
}

// Quick goals against the home goalie in the first, told to his coach by
// the match monitor: by the third at the latest the coach changes him for
// the backup, who takes the net at the faceoff after that goal and keeps it
// however many more go in.
TEST_F(GoalieManagementMatch, QuickGoalsGetTheStarterChangedForTheBackupOnce)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    driver.Enter(setup);
    driver.SetGoalieLogic(true);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::ePlaySubState == PSS_GAME_PLAY; }, cMatchDriver::MAX_MATCH_FRAMES))
        << Stuck();
    const int starter = pHome->m_nCurrentGoalieRosterIndex;
    ASSERT_NE(pHome->GetGoalie(), nullptr);
    ASSERT_EQ(pHome->GetGoalie()->nRosterNumber, starter);
    int backup = -1;
    for (int i = tTeam::FIRST_BENCH_SLOT; i < tTeam::MAX_PLAYERS; ++i)
        if (pHome->m_aNowPlaying[i] != nullptr && pHome->m_aNowPlaying[i]->ObjectType == GOALIE)
            backup = pHome->m_aNowPlaying[i]->nRosterNumber;
    ASSERT_NE(backup, -1) << "no backup goalie dressed";
    ASSERT_NE(backup, starter);

    size_t changedAt = 0;
    for (size_t goal = 1; goal <= 5; ++goal) {
        SCOPED_TRACE(goal);
        ASSERT_TRUE(driver.ShootIntoNet(eAWAY));
        ASSERT_TRUE(RunToLivePlayAfterGoal(goal)) << Stuck();
        const tGoaliePerformance& record = pHome->mGoaliePerformance;
        ASSERT_LE(record.m_nNumGoalieChanges, 1);
        if (changedAt == 0 && record.m_nNumGoalieChanges == 1)
            changedAt = goal;
        const int inNet = changedAt != 0 ? backup : starter;
        EXPECT_EQ(pHome->m_nCurrentGoalieRosterIndex, inNet);
        ASSERT_NE(pHome->GetGoalie(), nullptr);
        EXPECT_EQ(pHome->GetGoalie()->nRosterNumber, inNet);
        // The scorers' record: never a goal against, the streak broken.
        EXPECT_EQ(pAway->mGoaliePerformance.m_nGoals, 0);
        EXPECT_EQ(pAway->mGoaliePerformance.m_nNumGoalieChanges, 0);
    }
    EXPECT_GE(changedAt, 1u);
    EXPECT_LE(changedAt, 3u);
    // The new man's own record counts only the goals since he came in.
    EXPECT_EQ(pHome->mGoaliePerformance.m_nGoals, static_cast<int>(5 - changedAt));
}
