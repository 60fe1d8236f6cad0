// A fight in a whole match on the test disc (tests/system/match/FightScene.h): the
// human's check starts it, its cinematics and exchanges run through the
// match's own scripter, the human's presses win it, and play goes on from
// the faceoff after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/handling.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "tests/system/match/FightScene.h"
#include "tests/system/match/MatchFixture.h"

namespace {

// Played in the first period and in the second, when the sides have
// changed ends.
class FightScene : public MatchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        std::string why;
        ASSERT_TRUE(PlayRuleScene(driver, RS_FIGHT, &run, &why, GetParam())) << why;
        ASSERT_EQ(pHome->m_nDirection, GetParam() == 1 ? 1 : -1);
    }

    // The events of that type seen since the staging.
    std::vector<tSeenEvent> Since(tEventType type) const
    {
        return EventsSince(driver, type, run.stagedFrame);
    }
    int Human() const { return run.humanRoster; }
    int Carrier() const { return run.otherRoster + 256; }

    tRuleSceneRun run;
};

TEST_P(FightScene, TheHumansCheckStopsPlayForAFight)
{
    const std::vector<tSeenEvent> hits = Since(ET_HIT_SUCCEEDED);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].players[0], Carrier());
    EXPECT_EQ(hits[0].players[1], Human());
    const std::vector<tSeenEvent> stops = Since(ET_BREAKINPLAY);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].subType, FR_FIGHT);
    EXPECT_EQ(stops[0].players[0], Human()) << "the hitter starts it";
    EXPECT_EQ(stops[0].players[1], Carrier());
    const std::vector<tSeenEvent> whistles = Since(ET_WHISTLE_BLOWN);
    ASSERT_EQ(whistles.size(), 1u);
    EXPECT_EQ(whistles[0].subType, FR_FIGHT);
    EXPECT_GE(whistles[0].frame, hits[0].frame);
}

TEST_P(FightScene, TheFightRunsThroughItsScenesAndExchangesToTheHumansKnockout)
{
    ASSERT_EQ(Since(ET_FIGHT_START).size(), 1u);
    EXPECT_EQ(Since(ET_FIGHT_COUNTDOWN_FINISHED).size(), 1u);
    // The fight sub-state ran between the whistle and the result.
    const std::vector<tFlowStep>& flow = driver.Flow();
    EXPECT_TRUE(std::any_of(flow.begin(), flow.end(), [&](const tFlowStep& s) {
        return s.frame > run.whistleFrame && s.sub == PSS_FIGHT;
    }));
    // Three exchanges, each won by the human's presses: one point of
    // health each, and the punch shown by its own scene.
    const std::vector<tSeenEvent> punches = Since(ET_FIGHT_START_PUNCH);
    ASSERT_EQ(punches.size(), 3u);
    for (const tSeenEvent& p : punches) {
        EXPECT_EQ(p.team, 0);
        EXPECT_EQ(p.players[0], Human() & 0xFF);
    }
    EXPECT_EQ(Since(ET_FIGHT_PUNCH).size(), 3u);
    int pressed = 0;
    for (const tSeenEvent& e : Since(ET_FIGHT_TRYPUNCH))
        pressed += e.subType == 0;
    EXPECT_GE(pressed, 3 * 6) << "six presses an exchange at fight length 3";
    const std::vector<std::string>& scripts = driver.ScriptsEnded();
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "beginFightScript"), 1);
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "fightPunchScript"), 3);

    const std::vector<tSeenEvent> results = Since(ET_FIGHT_WINNER);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].team, 0);
    EXPECT_GT(results[0].frame, punches.back().frame);
}

// The fight's scenes are the ones of who started it, who punched with how
// many punches, and who won: the home human started it, threw the three
// punches and won. The start and the punches are filmed from the end his
// side attacks in the first period, so in the second they are the other
// end's scenes.
TEST_P(FightScene, TheFightsScenesFollowWhoStartedPunchedAndWon)
{
    std::vector<int> kinds;
    for (const tSeenEvent& e : Since(ET_ANIMATIC_STARTED))
        if (IsFightAnimatic(e.subType2))
            kinds.push_back(e.subType2);
    const bool home = GetParam() == 1;
    EXPECT_EQ(kinds, (std::vector<int>{home ? ANIMATIC_HOME_BEGIN_FIGHT : ANIMATIC_AWAY_BEGIN_FIGHT,
                                       home ? ANIMATIC_HOME_FIGHT_PUNCH_1 : ANIMATIC_AWAY_FIGHT_PUNCH_1,
                                       home ? ANIMATIC_HOME_FIGHT_PUNCH_2 : ANIMATIC_AWAY_FIGHT_PUNCH_2,
                                       home ? ANIMATIC_HOME_FIGHT_PUNCH_3 : ANIMATIC_AWAY_FIGHT_PUNCH_3,
                                       ANIMATIC_END_FIGHT_HOME_WINNER}));
}

// Through the fight the fighters stand squared up at the fight spot, each a
// step back into his own half facing the other: after the fight's opening
// scene and again after a punch's.
TEST_P(FightScene, TheFightersSquareUpAtTheFightSpot)
{
    const float d = static_cast<float>(pHome->m_nDirection);
    for (int exchange = 0; exchange < 2; ++exchange) {
        SCOPED_TRACE(exchange == 0 ? "the first exchange" : "after a punch");
        const tFightSceneStance& stance = LastFightStance(exchange);
        ASSERT_TRUE(stance.seen);
        // The check was at centre ice.
        EXPECT_FLOAT_EQ(stance.spot[0], 0.0f);
        EXPECT_FLOAT_EQ(stance.spot[1], 0.0f);
        for (int side = 0; side < 2; ++side) {
            const float back = side == 0 ? d : -d;
            EXPECT_NEAR(stance.at[side][0], stance.spot[0], 0.05f) << side;
            EXPECT_NEAR(stance.at[side][1], stance.spot[1] - back * gFighterDistanceApart, 0.05f) << side;
            EXPECT_EQ(stance.facing[side], back > 0.0f ? 0x4000 : 0xC000) << side;
        }
    }
}

TEST_P(FightScene, PlayGoesOnFromTheFaceoffWithTheWinnersSideOnFire)
{
    ASSERT_GE(run.dropFrame, 0);
    ASSERT_NE(pFightManager, nullptr);
    EXPECT_EQ(pFightManager->nNumFights, 1);
    EXPECT_EQ(pFightManager->nFightThreshHold, 2 * gPlayerStressFightThreshold + gFightThresholdAddedPerFight);
    EXPECT_EQ(pFightManager->pCurrentFight->eFightState, FS_NOT_STARTED);
    EXPECT_FALSE(pFightManager->IsFightInProgress());
    EXPECT_TRUE(pHome->m_bOnFire) << "a knockout sets the winner's side on fire";
    EXPECT_FALSE(pAway->m_bOnFire);
    // The sides were made anew for the faceoff: no fighter is left over.
    EXPECT_EQ(pFightManager->GetFighter(0), nullptr);
    EXPECT_EQ(pFightManager->GetFighter(1), nullptr);
    EXPECT_GT(run.dropFrame, Since(ET_FIGHT_WINNER)[0].frame);
}

std::string PeriodName(const ::testing::TestParamInfo<int>& info) { return "Period" + std::to_string(info.param); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Periods, FightScene, ::testing::Values(1, 2), PeriodName);
