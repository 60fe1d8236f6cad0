// The team comparisons and match summaries drawn by the front end from the
// test disc, over a synthetic match between two of its league's teams: the
// current match's team statistics, the period summary, the scoring and the
// penalty summary, and a season game's summary.
#include "tests/Global/fe/int_Fixture.h"

#include <functional>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBSummary.h"
#include "tests/common/DBManagerTeardown.h"

namespace inttest {
namespace {

// Five screens are drawn over one fixed match, and each frame is compared with a stored picture.
// Start brings up the front end, then the stores and the clock, and calls Match to fill in the
// figures; Shows loads a package, runs a few frames and compares the drawing. The tests share
// Match, so changing a number there can alter several pictures at once. Settings particular to one
// screen go between Start and Shows.
constexpr unsigned HOME = 17, AWAY = 0;

class SummaryPicture : public FrontEndOnDisc {
protected:
    // Each test calls this first. A failed assertion in here returns only from Start, not from the
    // test.
    void Start()
    {
        StartFrontEnd(false);
        ASSERT_TRUE(started);
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
        game->SetTeamIndex(eHOME, HOME);
        game->SetTeamIndex(eAWAY, AWAY);
        // The clock pointer is global, so the former one is kept for TearDown to put back.
        savedClock = tGame::pGameClock;
        tGame::pGameClock = &clock;
        clock.m_fDisplayRatio = 1.0f;
        // The summaries show time since the period's start: with 1200 seconds, a goal recorded at
        // 754 is 446 seconds in, or 7:26.
        clock.m_fPeriodLen = 1200.0f;
        Match();
    }
    void TearDown() override
    {
        // The fixture's clock is a member and dies with it, so the global pointer must let go of
        // it here.
        tGame::pGameClock = savedClock;
        // The season test leaves its game in this shared pointer; clearing it keeps the next test
        // from finding it.
        cPackage::mScratchData.game = nullptr;
        // The screens go with the front end, before the stores they read.
        FrontEndOnDisc::TearDown();
        DeleteDBManagerForTest(db);
    }
    // Two periods played: figures of both sides, two goals and two
    // penalties in the second.
    void Match()
    {
        tGameData& data = *game->GetGameData();
        data.period = 2;
        tTeamGameStats& h = *game->GetTeamGameStats(eHOME);
        tTeamGameStats& a = *game->GetTeamGameStats(eAWAY);
        // Both sides are cleared first, so a figure not set below is zero, such as the away side's
        // power-play goals.
        h = {};
        a = {};
        h.goals = 2;
        h.shots = 17;
        h.hits = 8;
        h.steals = 5;
        h.passesSucceeded = 61;
        h.passesAttempted = 80;
        // The sides share the same 14 face-offs: 9 won here and 5 by the away side.
        h.faceoffsSucceeded = 9;
        h.faceoffsAttempted = 14;
        h.possessionTime = 431.5f;
        h.ppGoals = 1;
        h.ppChances = 2;
        a.goals = 1;
        a.shots = 9;
        a.oneTimerGoals = 1;
        a.oneTimers = 3;
        a.hits = 12;
        a.fightsWon = 1;
        a.fightsTotal = 1;
        a.passesSucceeded = 40;
        a.passesAttempted = 66;
        a.faceoffsSucceeded = 5;
        a.faceoffsAttempted = 14;
        a.possessionTime = 288.2f;
        a.pims = 4;
        tGoalSummary g = {};
        g.teamIndex = HOME;
        g.goalPlayerIndex = 5;
        g.assist1PlayerIndex = 6;
        g.assist2PlayerIndex = 7;
        g.period = 2;
        g.time = 754;
        g.thisGame = 1;
        game->mSummary.AddGoal(g);
        // The record is filled in again for the away goal, which keeps the period and thisGame
        // from the first one.
        g.teamIndex = AWAY;
        g.goalPlayerIndex = 9;
        // 255 marks an assist that nobody made.
        g.assist1PlayerIndex = 255;
        g.assist2PlayerIndex = 255;
        g.strength = 1;
        g.time = 212;
        game->mSummary.AddGoal(g);
        tPIMSummary p = {};
        p.teamIndex = HOME;
        p.playerIndex = 4;
        p.reason = ePR_ROUGHING;
        p.period = 2;
        p.time = 500;
        game->mSummary.AddPIM(p);
        // The second penalty reuses the record too and so stays in period 2.
        p.teamIndex = AWAY;
        p.playerIndex = 12;
        p.reason = ePR_BOARDING;
        p.time = 240;
        game->mSummary.AddPIM(p);
    }
    void Shows(const char* package, const char* golden)
    {
        pk->LoadPackage(package);
        ASSERT_NE(engine.PackList.FindPackage(package), nullptr);
        // The screen gets three frames to run before its picture is taken.
        RunFrames(3);
        const GoldenPicture p = DrawFrame(448);
        ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, golden);
    }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
    tGameClock clock{0.0f, 0.0f, 1.0f, -1, nullptr, false};
    tGameClock* savedClock = nullptr;
};

TEST_F(SummaryPicture, TheMatchsTeamStatistics)
{
    Start();
    Shows("stats_menu.fng", "pk_team_stats_ntsc.png");
}

TEST_F(SummaryPicture, ThePeriodSummary)
{
    Start();
    Shows("period_team_summary.fng", "pk_period_summary_ntsc.png");
}

TEST_F(SummaryPicture, TheScoringSummary)
{
    Start();
    // The area is set before the package loads, so the screen opens with it already in place.
    feManager.mFEArea = eFE_ARCADE;
    Shows("stats_scoring_summary.fng", "pk_scoring_summary_ntsc.png");
}

TEST_F(SummaryPicture, ThePenaltySummary)
{
    Start();
    Shows("stats_penalty_summary.fng", "pk_penalty_summary_ntsc.png");
}

TEST_F(SummaryPicture, ASeasonGamesSummary)
{
    Start();
    feManager.mFEArea = eFE_SEASON;
    // The screen still holds on to this game after the test body has ended, until TearDown. A
    // static object outlives both.
    static tFEGame stored = {};
    // Teams 4 and 11 and the 3-2 score differ from the current match's teams 17 and 0 and its 2-1,
    // so the picture tells the stored game from the match.
    stored.homeTeam = 4;
    stored.awayTeam = 11;
    stored.outcome = 1;
    stored.homeScore = 3;
    stored.awayScore = 2;
    // The team figures are copied from Match, so only the teams and the result are particular to
    // this game.
    stored.gameStats[eHOME] = *game->GetTeamGameStats(eHOME);
    stored.gameStats[eAWAY] = *game->GetTeamGameStats(eAWAY);
    cPackage::mScratchData.game = &stored;
    Shows("spn_game_summary.fng", "pk_game_summary_ntsc.png");
}

}  // namespace
}  // namespace inttest
