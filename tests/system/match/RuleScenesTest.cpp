// The rulebook in whole matches on the test disc: a human's pad plays a
// skater through the pad library, the situation is staged in live play and
// the match's rules, referee and monitor call it (tests/system/match/RuleScenes.h).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "host/ee/ee.h"
#include "tests/system/match/DriverPrograms.h"
#include "tests/system/match/MatchFixture.h"
#include "tests/system/match/RuleScenes.h"

namespace {

// Frames of so many seconds at the field rate.
long Seconds(float seconds) { return std::lround(seconds * eeFieldRate()); }

class RuleScene : public MatchTest {
protected:
    void Play(eRuleScene scene, int period = 1)
    {
        std::string why;
        ASSERT_TRUE(PlayRuleScene(driver, scene, &run, &why, period)) << why;
    }

    // The events seen since the scene was staged.
    std::vector<tSeenEvent> Since(tEventType type) const
    {
        return EventsSince(driver, type, run.stagedFrame);
    }

    // The whistle the scene waited for, by its reason.
    void ExpectWhistle(tFaceoffReason reason)
    {
        const std::vector<tSeenEvent> whistles = Since(ET_WHISTLE_BLOWN);
        ASSERT_EQ(whistles.size(), 1u);
        EXPECT_EQ(whistles[0].subType, reason);
        EXPECT_EQ(whistles[0].frame, run.whistleFrame);
    }

    // The faceoff after the whistle was at the zone's spot.
    void ExpectFaceoffAt(tFaceoffZone zone)
    {
        bVector3 spot;
        tNormalGame::GetFaceoffXY(zone, spot);
        const std::vector<tSeenEvent> drops = Since(ET_PUCKDROPPED);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_NEAR(drops[0].x, spot.x, 0.01f) << "zone " << zone;
        EXPECT_NEAR(drops[0].y, spot.y, 0.01f) << "zone " << zone;
    }

    // What a recorded series went through from the staging on, without the
    // frames.
    static std::vector<int> Values(const std::vector<std::pair<long, int>>& changes)
    {
        std::vector<int> values;
        for (const auto& [frame, value] : changes)
            values.push_back(value);
        return values;
    }

    // The frame the series took the value (the first time); -1 for never.
    static long FrameOf(const std::vector<std::pair<long, int>>& changes, int value)
    {
        for (const auto& [frame, v] : changes)
            if (v == value)
                return frame;
        return -1;
    }

    // The main bar announced the stoppage as the whistle went (its event is
    // heard in the step after), and took it down again before the faceoff.
    void ExpectMainBarAtTheWhistle(eMainBarMessage message)
    {
        EXPECT_EQ(Values(run.mainBar), (std::vector<int>{MainBM_none, message, MainBM_none}));
        ASSERT_EQ(run.mainBar.size(), 3u);
        EXPECT_GE(run.mainBar[1].first, run.whistleFrame);
        EXPECT_LE(run.mainBar[1].first - run.whistleFrame, 1);
        EXPECT_LE(run.mainBar[2].first, run.dropFrame);
    }

    tRuleSceneRun run;
};

// The scenes whose calls depend on the end the sides attack, played in the
// first period and again in the second, when the sides have changed ends.
class RuleSceneAtEitherEnd : public RuleScene, public ::testing::WithParamInterface<int> {};

std::string PeriodName(const ::testing::TestParamInfo<int>& info) { return "Period" + std::to_string(info.param); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Periods, RuleSceneAtEitherEnd, ::testing::Values(1, 2), PeriodName);

// The carrier takes the puck over the blue line with a team-mate ahead of
// him: offside at once, no delay, and the faceoff in the neutral zone on
// that side of centre.
TEST_P(RuleSceneAtEitherEnd, ACarriedEntryBehindATeamMateIsOffsideAtOnce)
{
    Play(RS_CARRIED_OFFSIDE, GetParam());
    EXPECT_EQ(pHome->m_nDirection, GetParam() == 1 ? 1 : -1);
    ASSERT_GE(run.crossFrame, 0) << "the puck never crossed the blue line";
    ExpectWhistle(FR_OFFSIDE);
    EXPECT_EQ(Since(ET_WHISTLE_BLOWN)[0].team, eHOME);
    EXPECT_LE(run.whistleFrame - run.crossFrame, 1) << "a carried entry is whistled on the check that sees it";
    EXPECT_EQ(Values(run.delayedOffside), (std::vector<int>{eDOF_NONE}));
    EXPECT_GT(run.puckAtWhistle[1] * static_cast<float>(pHome->m_nDirection), 7.37f);
    ExpectFaceoffAt(tNormalGame::GetNeutralZoneFaceoffZone(run.puckAtWhistle[0], run.puckAtWhistle[1]));
    EXPECT_EQ(tNormalGame::GetNeutralZoneFaceoffZone(run.puckAtWhistle[0], run.puckAtWhistle[1]),
              pHome->m_nDirection > 0 ? FACEOFF_ZONE_8 : FACEOFF_ZONE_6);
    ExpectMainBarAtTheWhistle(MainBM_OFFSIDE);
}

// The dump crosses the blue line with a team-mate already over it: the
// offside is delayed, and as he stays in the zone and the puck stays there
// too it is whistled when eight seconds of the match's time have passed;
// the faceoff is in the neutral zone on that side of centre.
TEST_F(RuleScene, ADumpBehindATeamMateWhoStaysInTheZoneIsOffsideAfterTheDelay)
{
    Play(RS_DELAYED_OFFSIDE);
    ASSERT_GE(run.crossFrame, 0) << "the puck never crossed the blue line";
    ExpectWhistle(FR_OFFSIDE);
    EXPECT_EQ(Since(ET_WHISTLE_BLOWN)[0].team, eHOME);
    // The check that sees the puck over the line runs in the step after.
    EXPECT_EQ(Values(run.delayedOffside), (std::vector<int>{eDOF_NONE, eDOF_HOME, eDOF_NONE}));
    ASSERT_EQ(run.delayedOffside.size(), 3u);
    EXPECT_EQ(run.delayedOffside[1].first, run.crossFrame + 1);
    EXPECT_NEAR(static_cast<float>(run.whistleFrame - run.delayedOffside[1].first),
                Seconds(8.0f) / run.playTimeScale, 2.0f);
    EXPECT_GT(run.puckAtWhistle[1] * static_cast<float>(pHome->m_nDirection), 7.37f) << "the puck stayed in the zone";
    const tFaceoffZone zone = tNormalGame::GetNeutralZoneFaceoffZone(run.puckAtWhistle[0], run.puckAtWhistle[1]);
    EXPECT_EQ(zone == FACEOFF_ZONE_8 || zone == FACEOFF_ZONE_9, pHome->m_nDirection > 0) << "zone " << zone;
    ExpectFaceoffAt(zone);
    ExpectMainBarAtTheWhistle(MainBM_OFFSIDE);
}

// The clearance from home's half raises the puck's icing flag; the defender
// standing in its path takes it short of the goal line, and the flag goes
// with his touch: no icing, play goes on.
TEST_F(RuleScene, AClearanceADefenderTakesIsNoIcing)
{
    Play(RS_ICING_CANCELLED);
    ASSERT_GE(run.releaseFrame, 0);
    EXPECT_EQ(Values(run.icingFlags), (std::vector<int>{eIF_NONE, eIF_RELEASED_HOME, eIF_NONE}));
    EXPECT_LT(run.crossFrame, 0) << "the puck crossed the goal line";
    EXPECT_TRUE(Since(ET_WHISTLE_BLOWN).empty());
    EXPECT_TRUE(tGame::PlayOn());
    ASSERT_NE(pPuck->pOwner, nullptr);
    EXPECT_EQ(pPuck->pOwner->nTeamType, eAWAY);
    EXPECT_EQ(pPuck->pOwner->nRosterNumber, run.otherRoster);
    for (const tSeenEvent& e : Since(ET_PUCK_ICING_POTENTIAL))
        EXPECT_NE(e.subType, 0) << "icing stood at frame " << e.frame;
    EXPECT_EQ(Values(run.mainBar), (std::vector<int>{MainBM_none}));
}

// The clearance crosses the far goal line untouched: the flag becomes icing
// there, and when the defender takes the puck the whistle blows at once,
// with the faceoff at the end-zone spot of home's end on the side the puck
// was cleared from.
TEST_P(RuleSceneAtEitherEnd, AnIcedPuckTakenByADefenderIsWhistledBackToTheClearersEnd)
{
    Play(RS_ICING_WHISTLED, GetParam());
    ASSERT_GE(run.crossFrame, 0) << "the puck never crossed the goal line";
    EXPECT_EQ(Values(run.icingFlags), (std::vector<int>{eIF_NONE, eIF_RELEASED_HOME, eIF_ICING_HOME, eIF_NONE}));
    ASSERT_GE(run.icingFlags.size(), 3u);
    EXPECT_LE(std::labs(run.icingFlags[2].first - run.crossFrame), 1) << "icing stands when the puck is over the line";
    ExpectWhistle(FR_ICING);
    const std::vector<tSeenEvent> taken = Since(ET_TURNOVER);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0].players[0], eAWAY * 256 + run.otherRoster);
    // The take stops play; the whistle is blown in the next step.
    EXPECT_GE(run.whistleFrame, taken[0].frame);
    EXPECT_LE(run.whistleFrame - taken[0].frame, 1);
    std::vector<int> potential;
    for (const tSeenEvent& e : Since(ET_PUCK_ICING_POTENTIAL))
        potential.push_back(e.subType);
    EXPECT_EQ(potential, (std::vector<int>{0, ICING_RESOLVED}));
    // Cleared from x = -3 in home's end: the spot on that side of it.
    const tFaceoffZone clearersEnd = pHome->m_nDirection > 0 ? FACEOFF_ZONE_2 : FACEOFF_ZONE_4;
    ExpectFaceoffAt(clearersEnd);
    ExpectMainBarAtTheWhistle(MainBM_ICING);
}

// Checks on players without the puck fill the meter until the referee calls
// it: the penalty is delayed while away keeps the puck and whistled when
// home takes it; the offender sits out the power play from the faceoff (a
// tenth of a period of play) and comes back when it runs out.
TEST_F(RuleScene, AMeterPenaltyIsDelayedServedAndRunsOut)
{
    Play(RS_METER_PENALTY);
    // The first check lands within a second of the faceoff, when the referee
    // lets everything go; each later one fills the meter, less what it lost
    // in the meantime, until the one that takes it to the top is called.
    ASSERT_GE(run.meterAtHits.size(), 3u);
    EXPECT_EQ(run.meterAtHits[0], 0.0f);
    for (size_t i = 1; i + 1 < run.meterAtHits.size(); ++i) {
        EXPECT_GT(run.meterAtHits[i], run.meterAtHits[i - 1]) << "check " << i;
        EXPECT_LT(run.meterAtHits[i], g_fInfractionMeterMax) << "check " << i;
    }
    EXPECT_EQ(run.meterAtHits.back(), g_fInfractionMeterMax);
    const std::vector<tSeenEvent> calls = Since(ET_CALL_PENALTY);
    ASSERT_EQ(calls.size(), 1u);
    const int reason = calls[0].subType;
    EXPECT_GE(reason, ePR_INTERFERENCE);
    EXPECT_LT(reason, ePR_NUM_PENALTY_REASONS);
    EXPECT_EQ(calls[0].team, eHOME);
    EXPECT_EQ(calls[0].players[0], run.humanRoster);

    const std::vector<tSeenEvent> delayed = Since(ET_DELAYED_PENALTY);
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_EQ(delayed[0].team, eHOME);
    EXPECT_EQ(delayed[0].players[0], run.humanRoster);
    EXPECT_EQ(delayed[0].subType, reason);
    EXPECT_LE(delayed[0].frame - calls[0].frame, 1);
    // Away had the puck from the call until it was left loose: no whistle
    // then, and none in the power play either.
    ExpectWhistle(FR_PENALTY);
    EXPECT_GT(run.whistleFrame, run.looseFrame);
    EXPECT_EQ(Since(ET_WHISTLE_BLOWN)[0].team, eHOME);
    // Home took the puck in the away end: the faceoff is there.
    const tFaceoffZone zone = tNormalGame::GetEndZoneFaceoffZone(run.puckAtWhistle[0], run.puckAtWhistle[1]);
    EXPECT_EQ(zone, pHome->m_nDirection > 0 ? FACEOFF_ZONE_4 : FACEOFF_ZONE_2);
    ExpectFaceoffAt(zone);

    // The main bar tells of the delayed penalty from the call until the
    // penalty is given at the whistle.
    EXPECT_EQ(Values(run.mainBar), (std::vector<int>{MainBM_none, MainBM_DELAYED_PENALTY, MainBM_none}));
    EXPECT_LE(std::labs(FrameOf(run.mainBar, MainBM_DELAYED_PENALTY) - delayed[0].frame), 1);
    ASSERT_EQ(run.mainBar.size(), 3u);
    EXPECT_LE(run.mainBar[2].first - run.whistleFrame, 1);

    const std::vector<tSeenEvent> served = Since(ET_PENALTY);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0].team, eHOME);
    EXPECT_EQ(served[0].players[0], run.humanRoster);
    EXPECT_EQ(served[0].subType, reason);
    EXPECT_EQ(served[0].subType2, 1);

    // The power play: home a skater short, away on fire.
    EXPECT_EQ(run.servingInBox, 1);
    EXPECT_EQ(run.servingMeter, 0.0f) << "the meter starts again from nothing";
    EXPECT_FALSE(run.servingOffenderOnIce);
    EXPECT_EQ(run.servingOnIce[eHOME], 5);
    EXPECT_EQ(run.servingOnIce[eAWAY], 6);
    EXPECT_FALSE(run.servingOnFire[eHOME]);
    EXPECT_TRUE(run.servingOnFire[eAWAY]);

    const std::vector<tSeenEvent> expired = Since(ET_PENALTY_EXPIRED);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0].team, eHOME);
    EXPECT_EQ(expired[0].players[0], run.humanRoster);
    // A tenth of the 1-minute period of the match's own time (the game
    // speed's), counted in play from the draw.
    long drawn = -1;
    for (const tFlowStep& step : driver.Flow())
        if (drawn < 0 && step.frame > run.dropFrame && step.sub == PSS_GAME_PLAY)
            drawn = step.frame;
    ASSERT_GE(drawn, 0);
    EXPECT_NEAR(static_cast<float>(expired[0].frame - drawn), Seconds(6.0f) / run.playTimeScale, 2.0f);

    // Back to even: the box empty, the offender on the ice, the fire out.
    EXPECT_EQ(pHome->m_pPenaltyBox->nNumActivePenalties, 0);
    EXPECT_EQ(pHome->m_nNumOnIcePlayers, 6);
    const tPlayer* offender = pHome->GetOnIcePlayerFromRosterNumber(run.humanRoster);
    ASSERT_NE(offender, nullptr);
    EXPECT_EQ(offender->m_pPenaltyBoxEntry, nullptr);
    EXPECT_FALSE(pAway->m_bOnFire);
}

// The goalie catches a long shot and holds it: the monitor calls the
// stoppage for the smothered puck, and the faceoff is at the end-zone spot
// of the goalie's end.
TEST_F(RuleScene, ASmotheredPuckStopsPlay)
{
    Play(RS_SMOTHERED_PUCK);
    const std::vector<tSeenEvent> saves = Since(ET_GOALIE_SAVE);
    ASSERT_FALSE(saves.empty()) << "the goalie never caught the shot";
    EXPECT_TRUE(Since(ET_GOAL).empty());
    const std::vector<tSeenEvent> breaks = Since(ET_BREAKINPLAY);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].subType, FR_GOALIE_SMOTHER);
    EXPECT_EQ(breaks[0].team, eAWAY) << "the side holding the puck";
    ExpectWhistle(FR_GOALIE_SMOTHER);
    EXPECT_EQ(Since(ET_WHISTLE_BLOWN)[0].team, eAWAY);
    EXPECT_EQ(Values(run.mainBar), (std::vector<int>{MainBM_none})) << "no stoppage of the main bar's";
    // He held it before the whistle: at least half a second, at most the
    // five seconds a goalie may keep it in his crease.
    EXPECT_GE(run.whistleFrame - saves[0].frame, Seconds(0.5f));
    EXPECT_LE(run.whistleFrame - saves[0].frame, Seconds(5.0f) + 2);
    const tFaceoffZone zone = tNormalGame::GetEndZoneFaceoffZone(run.puckAtWhistle[0], run.puckAtWhistle[1]);
    EXPECT_EQ(zone == FACEOFF_ZONE_4 || zone == FACEOFF_ZONE_5, pHome->m_nDirection > 0) << "zone " << zone;
    ExpectFaceoffAt(zone);
}

// Each scene computes the same in every process: two runs of it, one with a
// heap of another size (every object elsewhere in memory), play it to the
// same end and leave the match with the same state to the bit.
TEST(MatchDriverProgram, SameRuleSceneInEveryRun)
{
    std::vector<std::string> arguments;
    for (int scene = 0; scene < RS_NUM_RULE_SCENES; ++scene) {
        const std::string name = RuleSceneName(static_cast<eRuleScene>(scene));
        arguments.push_back("--scene " + name);
        arguments.push_back("--scene " + name + " --heap-mb 96");
    }
    const std::vector<DriverRun> runs = RunDriverPrograms(arguments);
    for (size_t i = 0; i < runs.size(); i += 2) {
        SCOPED_TRACE(runs[i].arguments);
        const std::string name = RuleSceneName(static_cast<eRuleScene>(i / 2));
        EXPECT_EQ(runs[i].exitCode, 0) << runs[i].output;
        EXPECT_NE(runs[i].output.find("match_driver: scene " + name + " played after "), std::string::npos)
            << runs[i].output;
        EXPECT_NE(runs[i].output.find(", checksum "), std::string::npos) << runs[i].output;
        EXPECT_NE(runs[i].output.find("match_driver: left, no match, checksum "), std::string::npos) << runs[i].output;
        EXPECT_EQ(runs[i + 1].output, runs[i].output);
    }
}

TEST(MatchDriverProgram, RefusesAnUnknownSceneAndASceneWithAnything)
{
    for (const char* bad : {"--scene nowhere", "--scene", "--scene offside --shoot", "--goalie-shots --scene icing"})
        EXPECT_EQ(RunDriverPrograms({bad})[0].exitCode, 2) << bad;
}
