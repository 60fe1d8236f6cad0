// Whole matches on the test disc, computer against computer: a season match
// of 1-minute periods from the intro through three periods and overtime to
// its post-game, one with a goal, and the same match in separate processes,
// whose state must come out the same to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/nis/NisScripter.h"
#include "host/ee/ee.h"
#include "tests/system/match/DriverPrograms.h"
#include "tests/system/match/MatchDriver.h"

namespace {

// Frames of live play a period of so many seconds lasts at the field rate.
long LiveFrames(float seconds)
{
    return std::lround(seconds * eeFieldRate());
}

std::vector<std::pair<int, int>> WhistleReasonsByPeriod(const cMatchDriver& driver)
{
    std::vector<std::pair<int, int>> whistles;
    for (const tSeenEvent& e : driver.EventsOf(ET_WHISTLE_BLOWN))
        whistles.emplace_back(e.subType, e.period);
    return whistles;
}

std::string WhereItStands()
{
    char summary[160];
    MatchStateSummary(summary, sizeof summary);
    return summary;
}

// Every player of the match with the game's star mark.
std::vector<std::pair<int, int>> GameStars(const cDBGame& db)
{
    std::vector<std::pair<int, int>> stars;
    for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
            if (db.mPlayerGameStats[side][slot].gameStar != 0)
                stars.emplace_back(side, slot);
    return stars;
}

class WholeMatch : public ::testing::Test {
protected:
    // The cinematics carried every stoppage on what was reported to them:
    // the intro's music began after it was asked for, the video board
    // answered every animation asked of it, and no wait of the scripter ran
    // out its time-out.
    void ExpectNoCinematicWaitTimedOut()
    {
        ASSERT_NE(pScripter, nullptr);
        EXPECT_EQ(pScripter->m_nWaitsTimedOut, 0);
        const std::vector<tSeenEvent> asked = driver.EventsOf(ET_INTRO_MUSIC_STATUS);
        const std::vector<tSeenEvent> begun = driver.EventsOf(ET_INTRO_MUSIC_BEGUN);
        ASSERT_EQ(asked.size(), 1u);
        // Every tune that starts reports itself begun (the front end's and
        // the intermission's music too); the intro's is the first one at or
        // after the ask, once its stream has started to sound.
        const tSeenEvent* intro = nullptr;
        for (const tSeenEvent& e : begun)
            if (e.frame >= asked[0].frame) {
                intro = &e;
                break;
            }
        ASSERT_NE(intro, nullptr);
        EXPECT_LE(intro->frame - asked[0].frame, 60);
        // Each request had its answer before the next was made (the board
        // also announces the intro clip it loads for itself).
        const std::vector<tSeenEvent> requests = driver.EventsOf(ET_JUMBOTRON_LOAD_ANIM);
        const std::vector<tSeenEvent> answers = driver.EventsOf(ET_JUMBOTRON_ANIM_LOADED);
        EXPECT_FALSE(requests.empty());
        EXPECT_GE(answers.size(), requests.size());
        for (size_t i = 0; i < requests.size(); ++i) {
            const long next = i + 1 < requests.size() ? requests[i + 1].frame : 1L << 30;
            bool answered = false;
            for (const tSeenEvent& a : answers)
                answered |= a.frame >= requests[i].frame && a.frame <= next;
            EXPECT_TRUE(answered) << "the request of frame " << requests[i].frame;
        }
    }

    // Every faceoff found both sides lined up by its cinematic: each
    // skater on his spot for the dot, the goalies in their creases, the
    // referee at the dot; one line-up for every drop of the puck.
    void ExpectEveryLineupOnItsSpots()
    {
        const std::vector<tFaceoffLineup>& lineups = driver.Lineups();
        EXPECT_FALSE(lineups.empty());
        EXPECT_EQ(lineups.size(), driver.EventsOf(ET_PUCKDROPPED).size());
        for (const tFaceoffLineup& lineup : lineups) {
            SCOPED_TRACE(testing::Message() << "the faceoff of frame " << lineup.frame << " in zone " << lineup.zone);
            EXPECT_EQ(cMatchDriver::LineupFaults(lineup), "");
            int skaters[2] = {0, 0}, goalies[2] = {0, 0};
            for (const tLinedUpPlayer& p : lineup.players)
                (p.goalie ? goalies : skaters)[p.side] += 1;
            // A side that trails late may face off with its goalie pulled:
            // six skaters, the extra attacker in the goalie's place.
            for (int side = 0; side < 2; ++side) {
                EXPECT_LE(goalies[side], 1) << "side " << side;
                EXPECT_EQ(skaters[side], goalies[side] == 1 ? 5 : 6) << "side " << side;
            }
        }
    }

    void SetUp() override { ASSERT_TRUE(cMatchDriver::StartProgram()) << "the program never reached its menus"; }
    void TearDown() override
    {
        if (driver.InMatch())
            driver.Leave();
        pFEManager->mFEArea = eFE_NO_AREA;
    }

    cDBGame& db() { return *cDBGame::mDBGameInstance; }
    const tPlayerGameStats& Stats(int side, int slot) { return db().mPlayerGameStats[side][slot]; }

    cMatchDriver driver;
};

}  // namespace

TEST_F(WholeMatch, SeasonMatchWithoutGoalsPlaysOvertimeAndEndsTied)
{
    driver.Enter(tMatchSetup{});
    // The line-ups that start; the game star's cinematic at the end puts the
    // star on the ice in their place.
    const tOnIce starting[2] = {db().mOnIce[0], db().mOnIce[1]};
    // The overtime's clock starts from a quarter of the period.
    ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_PERIOD_START).size() == 3; },
                                cMatchDriver::MAX_MATCH_FRAMES))
        << "stuck at " << WhereItStands();
    EXPECT_EQ(WhereItStands().rfind("period 4, clock 0:15.0, score 0-0, play NORMAL/", 0), 0u) << WhereItStands();
    ASSERT_TRUE(driver.RunToPostGame()) << "stuck at " << WhereItStands();

    EXPECT_EQ(driver.EventsOf(ET_GAME_INTRO).size(), 1u);
    // Three periods end on the clock, then the overtime ends the match.
    const std::vector<std::pair<int, int>> whistles = {
        {FR_PERIOD_OVER, 1}, {FR_PERIOD_OVER, 2}, {FR_PERIOD_OVER, 3}, {FR_GAME_OVER, 4}};
    EXPECT_EQ(WhistleReasonsByPeriod(driver), whistles);
    ExpectNoCinematicWaitTimedOut();
    // Odd and even periods end through their own scripts, each into the
    // intermission and the next period's start.
    const std::vector<std::string> scripts = {
        "introScript",       "endPeriodOddScript", "startPeriodScript",  "endPeriodEvenScript",
        "startPeriodScript", "endPeriodOddScript", "startPeriodScript",  "endGameScript"};
    EXPECT_EQ(driver.ScriptsEnded(), scripts);
    std::vector<int> intermissions;
    for (const tSeenEvent& e : driver.EventsOf(ET_INTERMISSION))
        intermissions.push_back(e.subType);
    EXPECT_EQ(intermissions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(driver.EventsOf(ET_PERIOD_START).size(), 3u);
    EXPECT_TRUE(driver.EventsOf(ET_GOAL).empty());

    // A minute of live play each period, a quarter of it in season overtime.
    const std::vector<long>& live = driver.LivePlayFrames();
    ASSERT_EQ(live.size(), 5u);
    for (int period = 1; period <= 3; ++period)
        EXPECT_NEAR(live[period], LiveFrames(60.0f), 2) << "period " << period;
    EXPECT_NEAR(live[4], LiveFrames(15.0f), 2) << "overtime";

    // Every period starts at centre ice; the ends swap after the first and
    // the second period, not before the overtime.
    const std::vector<tSeenEvent> drops = driver.EventsOf(ET_PUCKDROPPED);
    ASSERT_EQ(drops.size(), 4u);
    std::vector<int> directions;
    for (const tSeenEvent& drop : drops) {
        EXPECT_NEAR(drop.x, 0.0f, 0.01f);
        EXPECT_NEAR(drop.y, 0.0f, 0.01f);
        directions.push_back(drop.homeDirection);
    }
    EXPECT_EQ(directions, (std::vector<int>{1, -1, 1, 1}));
    ExpectEveryLineupOnItsSpots();

    // The end: tied after the overtime, the post-game announced once, after
    // the final whistle.
    const std::vector<tSeenEvent> over = driver.EventsOf(ET_GAMEOVER);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_GT(over[0].frame, driver.EventsOf(ET_WHISTLE_BLOWN).back().frame);
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_POST_GAME);
    const tGameData& data = *db().GetGameData();
    EXPECT_EQ(data.period, 4);
    EXPECT_EQ(data.score[0], 0);
    EXPECT_EQ(data.score[1], 0);

    // The awards of a tie: each goalie in net one tie and a shutout, nobody
    // a win or a loss; the star of a drawn match comes from the home side.
    const int goalies[2] = {pHome->m_nCurrentGoalieRosterIndex, pAway->m_nCurrentGoalieRosterIndex};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "home goalie" : "away goalie");
        const auto& g = Stats(side, goalies[side]).u.g;
        EXPECT_EQ(g.ties, 1);
        EXPECT_EQ(g.shutout, 1);
        EXPECT_EQ(g.wins, 0);
        EXPECT_EQ(g.losses, 0);
    }
    // Nobody scores above nothing, so the home side's first roster slot
    // (a goalie's) is the star, for a shutout.
    const tStarPlayer star = db().mStarPlayer;
    EXPECT_EQ(star.relation.teamIndex, static_cast<uint32_t>(eHOME));
    EXPECT_EQ(star.relation.rosterIndex, 0u);
    EXPECT_EQ(star.reason, eGAMESTAR_SHUTOUT);
    EXPECT_EQ(GameStars(db()), (std::vector<std::pair<int, int>>{{eHOME, 0}}));

    // Both starting line-ups played the whole match without a change: three
    // minutes and the quarter-minute of overtime, in shares of the match's
    // three minutes.
    for (int side = 0; side < 2; ++side) {
        const tOnIce& onIce = starting[side];
        std::vector<int> starters(onIce.skaters, onIce.skaters + 5);
        starters.push_back(onIce.goalie);
        for (int slot : starters)
            EXPECT_NEAR(Stats(side, slot).timeOnIce, 195.0f / 180.0f, 0.002f) << "side " << side << " slot " << slot;
    }

    // Leaving keeps the match's record for the screens after it.
    driver.Leave();
    EXPECT_EQ(pTheGame, nullptr);
    EXPECT_EQ(db().GetGameData()->period, 4);
    EXPECT_EQ(Stats(eHOME, goalies[0]).u.g.ties, 1);
}

TEST_F(WholeMatch, AShotIntoTheNetIsTheOneGoalOfAOneNilWin)
{
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: stuck at " << WhereItStands();
    const tPlayer* shooter = pHome->m_aNowPlaying[0];
    const int scorer = shooter->nRosterNumber;
    ASSERT_TRUE(driver.ShootIntoNet(eHOME));

    // The goal, its whistle and the faceoff at centre ice that follows.
    ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_PUCKDROPPED).size() == 2; }, 3000))
        << "no faceoff after the shot: stuck at " << WhereItStands();
    const std::vector<tSeenEvent> goals = driver.EventsOf(ET_GOAL);
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].team, eHOME);
    EXPECT_EQ(goals[0].players[0], eHOME * 256 + scorer);
    const std::vector<std::pair<int, int>> goalWhistle = {{FR_GOAL, 1}};
    EXPECT_EQ(WhistleReasonsByPeriod(driver), goalWhistle);
    EXPECT_GE(driver.EventsOf(ET_WHISTLE_BLOWN)[0].frame, goals[0].frame);
    EXPECT_EQ(pTheGame->m_eFaceoffZone, FACEOFF_ZONE_1);
    const tSeenEvent drop = driver.EventsOf(ET_PUCKDROPPED)[1];
    EXPECT_NEAR(drop.x, 0.0f, 0.01f);
    EXPECT_NEAR(drop.y, 0.0f, 0.01f);
    EXPECT_EQ(db().GetGameData()->score[eHOME], 1);
    EXPECT_EQ(db().GetGameData()->score[eAWAY], 0);
    EXPECT_NE(WhereItStands().find(", score 1-0, "), std::string::npos) << WhereItStands();

    // The lead holds: the match ends with the third period, 1-0.
    ASSERT_TRUE(driver.RunToPostGame()) << "stuck at " << WhereItStands();
    const std::vector<std::pair<int, int>> whistles = {
        {FR_GOAL, 1}, {FR_PERIOD_OVER, 1}, {FR_PERIOD_OVER, 2}, {FR_GAME_OVER, 3}};
    EXPECT_EQ(WhistleReasonsByPeriod(driver), whistles);
    ExpectNoCinematicWaitTimedOut();
    const std::vector<std::string> scripts = {
        "introScript",         "goalScript",        "endPeriodOddScript", "startPeriodScript",
        "endPeriodEvenScript", "startPeriodScript", "endGameScript"};
    EXPECT_EQ(driver.ScriptsEnded(), scripts);
    EXPECT_EQ(driver.EventsOf(ET_GOAL).size(), 1u);
    const tGameData& data = *db().GetGameData();
    EXPECT_EQ(data.period, 3);
    EXPECT_EQ(data.score[eHOME], 1);
    EXPECT_EQ(data.score[eAWAY], 0);

    // The statistics of the final.
    const tTeamGameStats& home = *db().GetTeamGameStats(eHOME);
    const tTeamGameStats& away = *db().GetTeamGameStats(eAWAY);
    EXPECT_EQ(home.goals, 1);
    EXPECT_EQ(away.goals, 0);
    EXPECT_EQ(away.goalsAgainst, 1);
    EXPECT_EQ(home.goalsAgainst, 0);
    ASSERT_EQ(db().mSummary.mGoalsSummary.mCurrentSize, 1u);
    const tGoalSummary goal = db().mSummary.GetGoal(0);
    EXPECT_EQ(goal.team, eHOME);
    EXPECT_EQ(goal.period, 1);
    EXPECT_EQ(goal.goalPlayerIndex, scorer);
    EXPECT_EQ(Stats(eHOME, scorer).goals, 1);
    EXPECT_EQ(Stats(eHOME, scorer).gwg, 1);
    EXPECT_EQ(Stats(eHOME, pHome->m_nCurrentGoalieRosterIndex).u.g.wins, 1);
    EXPECT_EQ(Stats(eHOME, pHome->m_nCurrentGoalieRosterIndex).u.g.shutout, 1);
    EXPECT_EQ(Stats(eAWAY, pAway->m_nCurrentGoalieRosterIndex).u.g.losses, 1);
    EXPECT_EQ(db().mStarPlayer.relation.teamIndex, static_cast<uint32_t>(eHOME));
    EXPECT_EQ(db().mStarPlayer.relation.rosterIndex, static_cast<uint32_t>(scorer));
}

// An arcade match with the tie-breaker: three periods without a goal, then
// the shootout, attempt by attempt, until home has scored three and away
// cannot catch up; the winner takes the match by the one goal.
TEST_F(WholeMatch, ATieGoesToAShootoutThatEndsTheMatch)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    setup.tieBreaker = true;
    // A pad a side, left alone: in each attempt it holds its side's shooter
    // or goalie.
    setup.pads = {{0, eHOME, -1}, {1, eAWAY, -1}};
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::ePlaySubState == PSS_SHOOTOUT; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no shootout: stuck at " << WhereItStands();
    EXPECT_EQ(driver.EventsOf(ET_SHOOTOUT_START).size(), 1u);
    EXPECT_EQ(cMatchDriver::PadPlayer(0), pHome->m_aNowPlaying[0]) << "home's first shooter";
    EXPECT_EQ(cMatchDriver::PadPlayer(1), pAway->m_aNowPlaying[0]) << "away's goalie";
    ASSERT_TRUE(driver.PlayShootout(eHOME)) << "stuck at " << WhereItStands();

    const std::vector<std::pair<int, int>> whistles = {
        {FR_PERIOD_OVER, 1},     {FR_PERIOD_OVER, 2},     {FR_PERIOD_OVER, 3},
        {FR_SHOOTOUT_GOAL, 4},   {FR_SHOOTOUT_SAVE, 4},   {FR_SHOOTOUT_GOAL, 4},
        {FR_SHOOTOUT_SAVE, 4},   {FR_SHOOTOUT_GOAL, 4},   {FR_SHOOTOUT_GAME_OVER, 4}};
    EXPECT_EQ(WhistleReasonsByPeriod(driver), whistles);
    ExpectNoCinematicWaitTimedOut();
    // The shootout's start takes the place of the period's start; each
    // attempt after the first follows its own short script.
    const std::vector<std::string> scripts = {
        "introScript",         "endPeriodOddScript", "startPeriodScript",   "endPeriodEvenScript",
        "startPeriodScript",   "endPeriodOddScript", "shootoutScript",      "nextShootoutScript",
        "nextShootoutScript",  "nextShootoutScript", "nextShootoutScript",  "nextShootoutScript",
        "endGameScript"};
    EXPECT_EQ(driver.ScriptsEnded(), scripts);
    // Home's three shooters scored in turn, away's three ran out of time.
    const std::vector<tSeenEvent> goals = driver.EventsOf(ET_SHOOTOUT_GOAL);
    const std::vector<tSeenEvent> saves = driver.EventsOf(ET_SHOOTOUT_SAVE);
    ASSERT_EQ(goals.size(), 3u);
    ASSERT_EQ(saves.size(), 3u);
    const tNormalGame& game = *static_cast<const tNormalGame*>(pTheGame);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(goals[level].team, eHOME);
        EXPECT_EQ(goals[level].subType2, level);
        EXPECT_EQ(goals[level].players[0], game.m_nHomeShootoutRosterNumbers[level]);
        EXPECT_EQ(saves[level].team, eAWAY);
        EXPECT_EQ(saves[level].subType2, level);
        EXPECT_EQ(saves[level].players[0], eAWAY * 256 + game.m_nAwayShootoutRosterNumbers[level]);
        EXPECT_NEAR(saves[level].frame - goals[level].frame, LiveFrames(5.0f), 200) << "an attempt's time";
    }
    // Five different skaters a side took the attempts, and at the end all
    // six of each side are back on the ice.
    for (const tTeam* side : {pHome, pAway}) {
        SCOPED_TRACE(side->m_nTeamType);
        const int* shooters =
            side == pHome ? game.m_nHomeShootoutRosterNumbers : game.m_nAwayShootoutRosterNumbers;
        for (int k = 0; k < 5; ++k) {
            const tPlayer* p = side->GetPlayerFromRosterNumber(shooters[k]);
            ASSERT_NE(p, nullptr) << k;
            EXPECT_EQ(p->ObjectType, SKATER) << k;
            for (int j = 0; j < k; ++j)
                EXPECT_NE(shooters[j], shooters[k]);
        }
        EXPECT_EQ(side->m_nNumOnIcePlayers, 6);
    }
    EXPECT_TRUE(driver.EventsOf(ET_GOAL).empty()) << "a shootout goal is no goal of the match";
    EXPECT_EQ(driver.EventsOf(ET_GAMEOVER).size(), 1u);
    const tGameData& data = *db().GetGameData();
    EXPECT_EQ(data.period, 4);
    EXPECT_EQ(data.score[eHOME], 1);
    EXPECT_EQ(data.score[eAWAY], 0);
    EXPECT_EQ(db().GetTeamGameStats(eHOME)->goals, 1);
}

// A net belongs to the side attacking it, which changes ends every period:
// the away side scores at -y in the first, the home side at -y in the
// second.
TEST_F(WholeMatch, AGoalCountsForTheSideAttackingThatNet)
{
    struct Case {
        int side;
        int period;
        int home, away;  // the score after it
    };
    const Case cases[] = {{eAWAY, 1, 0, 1}, {eHOME, 2, 1, 1}};
    driver.Enter(tMatchSetup{});
    for (const Case& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.period));
        ASSERT_TRUE(driver.RunUntil([&] { return tGame::PlayOn() && db().GetGameData()->period == c.period; },
                                    cMatchDriver::MAX_MATCH_FRAMES))
            << "stuck at " << WhereItStands();
        tTeam* shooting = c.side == eHOME ? pHome : pAway;
        EXPECT_EQ(shooting->m_nDirection, -1);
        const int scorer = shooting->m_aNowPlaying[0]->nRosterNumber;
        const size_t goalsBefore = driver.EventsOf(ET_GOAL).size();
        const size_t dropsBefore = driver.EventsOf(ET_PUCKDROPPED).size();
        ASSERT_TRUE(driver.ShootIntoNet(c.side));
        ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_PUCKDROPPED).size() > dropsBefore; }, 3000))
            << "no faceoff after the shot: stuck at " << WhereItStands();
        const std::vector<tSeenEvent> goals = driver.EventsOf(ET_GOAL);
        ASSERT_EQ(goals.size(), goalsBefore + 1);
        EXPECT_EQ(goals.back().team, c.side);
        EXPECT_EQ(goals.back().players[0] & 0xFF, scorer);
        EXPECT_EQ(Stats(c.side, scorer).goals, 1);
        EXPECT_EQ(db().GetGameData()->score[eHOME], c.home);
        EXPECT_EQ(db().GetGameData()->score[eAWAY], c.away);
    }
}

// Computer goalies in their crease logic face wrist shots from 10 m: each
// shot ends in a goal, a catch or a stop; every shot finds both goalies in
// position, and a goalie leaves it only throwing himself at a save (from
// which he skates back).
TEST_F(WholeMatch, GoaliesInTheirCreaseLogicFaceWristShotsFromTenMetres)
{
    driver.Enter(tMatchSetup{});
    driver.SetGoalieLogic(true);
    const tShotSeries series = driver.ShootAtGoalies(6);
    ASSERT_EQ(series.shots, 6) << "stuck at " << WhereItStands();
    EXPECT_EQ(series.goals + series.caught + series.stopped, series.shots);
    EXPECT_EQ(static_cast<int>(driver.EventsOf(ET_GOAL).size()), series.goals);
    ASSERT_GT(series.liveFrames, 0);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        EXPECT_EQ(series.outAtShot[side], 0) << "a shot found him out of position";
        EXPECT_EQ(series.leftWithoutSave[side], 0) << "he left his crease but not for a save";
        EXPECT_GT(series.inPosition[side], series.liveFrames / 2);
    }
    // The match goes on to its end as ever.
    ASSERT_TRUE(driver.RunToPostGame()) << "stuck at " << WhereItStands();
}

namespace {

void ExpectAllAlike(const std::vector<DriverRun>& runs)
{
    for (const DriverRun& run : runs) {
        SCOPED_TRACE(run.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("match_driver: post-game after "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("match_driver: left, no match, checksum "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("match_driver: cinematic waits timed out: 0\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("match_driver: picture changes "), std::string::npos) << run.output;
        EXPECT_EQ(run.output, runs[0].output);
    }
}

}  // namespace

// The match computes the same in every process: two runs, and a run with a
// heap of another size (every object elsewhere in memory), end their match
// and leave it with the same state to the bit.
TEST(MatchDriverProgram, SameMatchStateInEveryRunWhateverTheHeap)
{
    ExpectAllAlike(RunDriverPrograms({"--shoot --heap-mb 64", "--shoot --heap-mb 64", "--shoot --heap-mb 96"}));
}

// So does a match decided in a shootout, whose attempts the cinematics start.
TEST(MatchDriverProgram, SameShootoutInEveryRun)
{
    const std::vector<DriverRun> runs = RunDriverPrograms({"--shootout", "--shootout --heap-mb 96"});
    ExpectAllAlike(runs);
    EXPECT_NE(runs[0].output.find(", period 4, "), std::string::npos) << runs[0].output;
    EXPECT_NE(runs[0].output.find(", score 1-0, "), std::string::npos) << runs[0].output;
}

// The computer sides' match decides everything in the match's own random
// stream: two runs, and a run with a heap of another size, play the same
// match to the bit.
TEST(MatchDriverProgram, SameComputerMatchInEveryRunWhateverTheHeap)
{
    const std::vector<DriverRun> runs =
        RunDriverPrograms({"--computer", "--computer --heap-mb 64", "--computer --heap-mb 96"});
    ExpectAllAlike(runs);
    EXPECT_NE(runs[0].output.find("match_driver: computer play: "), std::string::npos) << runs[0].output;
    EXPECT_NE(runs[0].output.find(", off their spots 0\n"), std::string::npos) << runs[0].output;
}

TEST(MatchDriverProgram, RefusesAShotAndAShootoutTogether)
{
    const std::vector<DriverRun> runs = RunDriverPrograms({"--shoot --shootout"});
    EXPECT_EQ(runs[0].exitCode, 2) << runs[0].output;
    for (const char* both : {"--goalie-shots --shoot", "--shootout --goalie-shots", "--computer --shoot"})
        EXPECT_EQ(RunDriverPrograms({both})[0].exitCode, 2) << both;
}

// Goalies in their crease logic facing a series of wrist shots come out
// with the same goals, catches and stops, and the same match, in every run.
TEST(MatchDriverProgram, SameGoalsAndSavesFromTheSameShotsInEveryRun)
{
    const std::vector<DriverRun> runs = RunDriverPrograms({"--goalie-shots", "--goalie-shots --heap-mb 96"});
    ExpectAllAlike(runs);
    EXPECT_NE(runs[0].output.find("match_driver: goalie shots 6, "), std::string::npos) << runs[0].output;
}

// The computer sides play the match on their own, by their playbooks and
// decision scripts: each side carries the puck, passes it and shoots; the
// goalies stop shots and let some in; the whistles go for several reasons,
// every goal and the ends of the periods among them; and the statistics and
// awards of the match come out of what happened on the ice.
TEST_F(WholeMatch, ComputerSidesPlayAWholeMatchOfHockey)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    // Two-minute periods: time enough for each side to do all of it.
    setup.periodLength = 2;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunToPostGame(cMatchDriver::MAX_COMPUTER_MATCH_FRAMES)) << "stuck at " << WhereItStands();
    SCOPED_TRACE(driver.PlaySummary());
    // Every script ran inside its image all match.
    ASSERT_NE(pBrain, nullptr);
    EXPECT_EQ(pBrain->m_nReportedImages, 0);

    const tGameData& data = *db().GetGameData();
    const int score[2] = {data.score[eHOME], data.score[eAWAY]};
    auto countFor = [&](tEventType type, int side) {
        int n = 0;
        for (const tSeenEvent& e : driver.EventsOf(type))
            n += e.team == side;
        return n;
    };
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == eHOME ? "home" : "away");
        EXPECT_GT(countFor(ET_PUCK_PICKED_UP, side), 0);
        EXPECT_GT(countFor(ET_PASSRELEASED, side), 0);
        EXPECT_GT(countFor(ET_PASSCOMPLETED, side), 0);
        EXPECT_GT(countFor(ET_SHOT, side), 0);
        EXPECT_GT(db().GetTeamGameStats(side)->shots, 0);
    }

    // Every goal is one on the scoreboard, with its whistle; somebody
    // scored, and some shots were stopped.
    const int goals = score[eHOME] + score[eAWAY];
    EXPECT_GT(goals, 0);
    EXPECT_EQ(static_cast<int>(driver.EventsOf(ET_GOAL).size()), goals);
    std::set<int> reasons;
    int goalWhistles = 0;
    for (const std::pair<int, int>& whistle : WhistleReasonsByPeriod(driver)) {
        reasons.insert(whistle.first);
        goalWhistles += whistle.first == FR_GOAL;
    }
    // A sudden-death goal in overtime ends the match: its whistle is the
    // game's end, not a goal's.
    const std::vector<tSeenEvent> goalEvents = driver.EventsOf(ET_GOAL);
    const bool overtimeWinner = !goalEvents.empty() && goalEvents.back().period >= 4;
    if (overtimeWinner) {
        EXPECT_EQ(WhistleReasonsByPeriod(driver).back().first, FR_GAME_OVER);
    }
    EXPECT_EQ(goalWhistles + (overtimeWinner ? 1 : 0), goals);
    EXPECT_TRUE(reasons.count(FR_PERIOD_OVER));
    EXPECT_GE(reasons.size(), 3u) << "whistles of several reasons";
    int saves = 0;

    // The statistics agree with the score: each side's goals, its goals
    // against, its scorers' goals, and its goalies' shots and goals against.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == eHOME ? "home" : "away");
        const int other = 1 - side;
        const tTeamGameStats& team = *db().GetTeamGameStats(side);
        EXPECT_EQ(team.goals, score[side]);
        EXPECT_EQ(team.goalsAgainst, score[other]);
        EXPECT_GE(team.shots, team.goals);
        int scorersGoals = 0;
        int goalieGoalsAgainst = 0;
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot) {
            const tPlayerGameStats& p = Stats(side, slot);
            scorersGoals += p.goals;
            if (slot < 2) {
                goalieGoalsAgainst += p.u.g.goalsAgainst;
                EXPECT_GE(p.u.g.shotsAgainst, p.u.g.goalsAgainst) << "goalie slot " << slot;
                saves += p.u.g.shotsAgainst - p.u.g.goalsAgainst;
            }
        }
        EXPECT_EQ(scorersGoals, score[side]);
        EXPECT_EQ(goalieGoalsAgainst, score[other]);
        EXPECT_EQ(countFor(ET_GOAL, side), score[side]);
    }
    EXPECT_GT(saves, 0) << "no shot was stopped";

    // Every faceoff found the sides on their spots, and a centre took every
    // draw when the puck dropped: each side won some, as its statistics
    // count them.
    ExpectEveryLineupOnItsSpots();
    const std::vector<tSeenEvent> draws = driver.EventsOf(ET_WINS_DRAW);
    EXPECT_EQ(draws.size(), driver.EventsOf(ET_PUCKDROPPED).size());
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == eHOME ? "home" : "away");
        EXPECT_GT(countFor(ET_WINS_DRAW, side), 0);
        EXPECT_EQ(db().GetTeamGameStats(side)->faceoffsSucceeded, countFor(ET_WINS_DRAW, side));
    }
    for (const tSeenEvent& draw : draws)
        EXPECT_EQ(draw.players[0] / 256, draw.team) << "frame " << draw.frame;
    ASSERT_EQ(static_cast<int>(db().mSummary.mGoalsSummary.mCurrentSize), goals);

    // The awards follow the result: one of the winner's goalies (the roster's
    // first two slots; a coach may have changed his) a win and one of the
    // loser's a loss, or a tie each; the star plays for the winner.
    auto goaliesTotal = [&](int side, int (*of)(const tPlayerGameStats&)) { return of(Stats(side, 0)) + of(Stats(side, 1)); };
    auto wins = [](const tPlayerGameStats& p) -> int { return p.u.g.wins; };
    auto losses = [](const tPlayerGameStats& p) -> int { return p.u.g.losses; };
    auto ties = [](const tPlayerGameStats& p) -> int { return p.u.g.ties; };
    if (score[eHOME] != score[eAWAY]) {
        const int winner = score[eHOME] > score[eAWAY] ? eHOME : eAWAY;
        EXPECT_EQ(goaliesTotal(winner, wins), 1);
        EXPECT_EQ(goaliesTotal(1 - winner, losses), 1);
        EXPECT_EQ(goaliesTotal(winner, losses) + goaliesTotal(1 - winner, wins), 0);
        EXPECT_EQ(db().mStarPlayer.relation.teamIndex, static_cast<uint32_t>(winner));
        int winningGoals = 0;
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
            winningGoals += Stats(winner, slot).gwg;
        EXPECT_EQ(winningGoals, 1) << "one game-winning goal";
    } else {
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(goaliesTotal(side, ties), 1);
    }
    EXPECT_EQ(GameStars(db()).size(), 1u);
}
