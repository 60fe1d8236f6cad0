// The story lines the match monitor picks at stoppages: which row, side and
// player come out of a match's score, goal summary and statistics, when the
// window lets a story be told, and how told stories stay told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace aitest {
namespace {

// The period length in the game clock's units. Tests give clock positions as shares of it.
constexpr float kPeriod = 1200.0f;
// Stands for no story in what Ask() returns and for no side in the row tables. Row numbers start
// at 0, so it cannot be mistaken for one.
constexpr int kNone = -1;

// The fixture swaps in its own database, game clock and front end for the global ones, then builds
// a monitor that reads the match from them. Tests write goals and statistics straight into the
// database and ask for a story with Ask() or AskOnly(). What was told is kept in the global
// GameStoryList, outside the monitor object, so it outlasts a single question.
class StoryLines : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedDb = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        savedClock = tGame::pGameClock;
        tGame::pGameClock = &gameClock;
        savedFE = pFEManager;
        // In any area but pick-up-and-play the stories are chosen from the match itself, which is
        // what most tests here are about.
        frontEnd.mFEArea = eFE_ARCADE;
        pFEManager = &frontEnd;
        gameClock.m_fPeriodLen = kPeriod;
        db.GetGameData()->period = 1;
        for (int side = 0; side < 2; ++side) {
            // Both sides wear the same numbers: skaters 2 and 3 and goalie 1. A number therefore
            // identifies a player just together with his side, and skater index i is roster number
            // 2 + i.
            for (int i = 0; i < 2; ++i) {
                skaters[side][i]->nRosterNumber = static_cast<int16_t>(2 + i);
                skaters[side][i]->m_pTeam = &teams[side];
                // Ordinary skaters by default: the star rows begin to qualify at 80, so a test has
                // to raise a rating on purpose.
                rosters[side][i].overall = 70;
            }
            goalies[side]->nRosterNumber = 1;
            goalies[side]->m_pTeam = &teams[side];
        }
        // A fixed seed keeps the ranking of stories repeatable from run to run.
        g_unGameRandomSeed = 7;
        monitor = std::make_unique<tGameMonitor>();
    }
    void TearDown() override
    {
        // The monitor goes first, while the database, clock and front end it worked with are still
        // installed. The globals are then put back in the reverse order of SetUp().
        monitor.reset();
        for (int side = 0; side < 2; ++side) {
            teams[side].m_pPenaltyBox = nullptr;
            for (tSkater* s : skaters[side])
                s->m_pPenaltyBoxEntry = nullptr;
        }
        pFEManager = savedFE;
        tGame::pGameClock = savedClock;
        cDBGame::mDBGameInstance = savedDb;
        PlayerFixture::TearDown();
    }

    // A goal in the summary and on the scoreboard.
    void Goal(int side, int period, int scorer)
    {
        tGoalSummary g = {};
        g.team = static_cast<uint8_t>(side);
        g.period = static_cast<uint8_t>(period);
        g.goalPlayerIndex = static_cast<uint8_t>(scorer);
        // The summary, the scoreboard and the scorer's tally are separate records, and different
        // rows read different ones. Raising them together keeps the match consistent; none of this
        // adds a shot.
        db.mSummary.AddGoal(g);
        ++db.GetGameData()->score[side];
        ++db.GetPlayerGameStats(side, scorer)->goals;
    }
    void Period(int p) { db.GetGameData()->period = p; }
    tTeamGameStats& Team(int side) { return *db.GetTeamGameStats(side); }
    tPlayerGameStats& Stats(int side, int roster) { return *db.GetPlayerGameStats(side, roster); }
    tPlayerGameStats& GoalieStats(int side) { return Stats(side, 1); }

    // The story told now, window open; kNone when there is none.
    int Ask()
    {
        // The window is forced open, so period, clock and count play no part in the answer.
        // Telling a story has lasting effects: the row is marked and the monitor's count goes up.
        monitor->bStoryLineActive = 1;
        const tGameStory* story = monitor->CheckForGameStory();
        EXPECT_EQ(story, &monitor->mGameStory);
        return story->pStory != nullptr ? story->pStory->nId : kNone;
    }
    // Whether the row qualifies on its own: every other row is marked told.
    int AskOnly(int row)
    {
        // With the other rows marked as told, a better-scoring story cannot hide the one asked
        // for.
        for (tStoryEvent& s : GameStoryList)
            s.bUsed = s.nId == row ? 0 : 1;
        const int told = Ask();
        // The marks made above are taken back, so the same row can be asked again. The row keeps
        // its nTeam and nPlayerId, which the tests read after this call.
        monitor->ResetStoryLine();
        return told;
    }
    const tStoryEvent& Row(int row) const { return GameStoryList[row]; }

    cDBGame db;
    tGameClock gameClock{kPeriod, 0.0f, -1.0f, -1, nullptr, false};
    cFEManager frontEnd;
    std::unique_ptr<tGameMonitor> monitor;

private:
    cDBGame* savedDb = nullptr;
    tGameClock* savedClock = nullptr;
    cFEManager* savedFE = nullptr;
};

TEST_F(StoryLines, TheTableHoldsEveryRowWithItsKindAndScore)
{
    int kinds[4] = {};
    for (int row = 0; row < NUM_GAME_STORIES; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Row(row).nId, row);
        // The rows are grouped by kind: 0 to 26 team, 27 to 48 goalie, 49 to 72 player, which
        // gives the 27, 22 and 24 counted below. Since nId equals the position, Row() and the
        // number returned by Ask() mean the same row.
        EXPECT_EQ(Row(row).nType, row <= 26 ? STORY_TEAM : row <= 48 ? STORY_GOALIE : STORY_PLAYER);
        EXPECT_EQ(Row(row).pSentence == nullptr, row == 22) << "only row 22 has nothing to say";
        ++kinds[Row(row).nType];
    }
    EXPECT_EQ(kinds[STORY_TEAM], 27);
    EXPECT_EQ(kinds[STORY_GOALIE], 22);
    EXPECT_EQ(kinds[STORY_PLAYER], 24);
    // Each row points at its sentence of the commentary's catalogue.
    EXPECT_EQ(Row(0).pSentence, &CC_TeamStory_BigLeadP1);
    EXPECT_EQ(Row(23).pSentence, &CC_TeamStory_ControlGood);
    EXPECT_EQ(Row(27).pSentence, &CC_GStory_Lead_Average);
    EXPECT_EQ(Row(48).pSentence, &CC_GStory_Trail_BreakawayGoal);
    EXPECT_EQ(Row(49).pSentence, &CC_PStory_GoAheadGoal);
    EXPECT_EQ(Row(72).pSentence, &CC_PStory_Checked);
    // A sample of the scores, not the full table. Among qualifying rows the score decides which is
    // told first, so changing one can alter the order other tests rely on.
    const struct {
        int row;
        float score;
    } scores[] = {{0, 9}, {3, 3}, {7, 6}, {22, 1}, {37, 8}, {38, 9}, {49, 9}, {51, 7}, {60, 5}, {65, 4}, {72, 3}};
    for (const auto& s : scores)
        EXPECT_FLOAT_EQ(Row(s.row).fScore, s.score) << "row " << s.row;
}

TEST_F(StoryLines, ABigFirstPeriodLeadIsToldOnceInTheMatch)
{
    for (int k = 0; k < 3; ++k)
        Goal(0, 1, 2);
    // Three goals by one skater qualify several rows at once. Row 0, with a score of 9, comes
    // before the hat trick.
    ASSERT_EQ(Ask(), 0);
    EXPECT_EQ(Row(0).nTeam, 0);
    EXPECT_EQ(Row(0).nPlayerId, -1);
    EXPECT_EQ(Row(0).bUsed, 1);
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 1u);
    EXPECT_EQ(monitor->mGameStory.GetTeam(), pHome);
    EXPECT_EQ(monitor->mGameStory.GetPlayer(), nullptr) << "a team story names nobody";

    // Next best: the hat trick of the scorer.
    ASSERT_EQ(Ask(), 50);
    EXPECT_EQ(monitor->mGameStory.GetPlayer(), skaters[0][0]);
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 2u);
    // Each call uses up another row or finds none left. Whatever remains, row 0 must not come
    // back.
    for (int k = 0; k < 10; ++k)
        EXPECT_NE(Ask(), 0);
}

TEST_F(StoryLines, TakingTheLeadInPeriodTwoIsToldForEitherSide)
{
    // 0-0 after one, home 1-0 up with a period-two goal.
    Period(2);
    Goal(0, 2, 2);
    // Home was level at the start of the period and is now ahead, which is the case the row asks
    // of the home side.
    EXPECT_EQ(AskOnly(5), 5);
    EXPECT_EQ(Row(5).nTeam, 0);

    // Away led 1-0 after one and leads 2-1 having outscored home in period
    // two: no tie at the period's start is asked of away.
    db.mSummary.ClearAll();
    // Clearing the summary leaves the scoreboard alone, so the score must be set back by hand or
    // the two would disagree.
    db.GetGameData()->score[0] = db.GetGameData()->score[1] = 0;
    Goal(1, 1, 3);
    Goal(0, 2, 2);
    // That makes 0-1 after one period and 1-2 now, with period two itself at 1-1; the row still
    // goes to away.
    Goal(1, 2, 3);
    EXPECT_EQ(AskOnly(5), 5);
    EXPECT_EQ(Row(5).nTeam, 1);

    // Home in the same position is not told: it did not start level.
    db.mSummary.ClearAll();
    db.GetGameData()->score[0] = db.GetGameData()->score[1] = 0;
    Goal(0, 1, 3);
    Goal(1, 2, 2);
    // The mirror image: 1-0 after one period and 2-1 now. For home the row asks for a level start,
    // so nothing is told.
    Goal(0, 2, 3);
    EXPECT_EQ(AskOnly(5), kNone);
}

TEST_F(StoryLines, OvertimeGoalsCountWithTheThirdPeriod)
{
    // Away came back from 0-3 in period two to draw level: row 8 needs the
    // side behind at the end of period one.
    Period(2);
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    Goal(1, 2, 2);
    Goal(1, 2, 2);
    Goal(1, 2, 2);
    // Home led 3-0 after one period and it is 3-3 now, so away is the side that was behind and
    // drew level.
    EXPECT_EQ(AskOnly(8), 8);
    EXPECT_EQ(Row(8).nTeam, 1);

    // Goals of the fourth and later periods share the third's slot: the
    // walk reads them without disturbing the earlier periods, and the
    // current overtime's goals are the period's goals.
    db.mSummary.ClearAll();
    db.GetGameData()->score[0] = db.GetGameData()->score[1] = 0;
    // The total comes to 1-5: four away goals in the third period, one in the fourth, and the home
    // goal in the sixth. In the current period home leads 1-0, so both halves of row 13 hold.
    Period(6);
    for (int k = 0; k < 4; ++k)
        Goal(1, 3, 3);
    Goal(1, 4, 3);
    Goal(0, 6, 2);
    EXPECT_EQ(AskOnly(13), 13) << "home trails by four and won this period";
    EXPECT_EQ(Row(13).nTeam, 0);
}

TEST_F(StoryLines, AGoalieWhoFacedNoShotHasNoSaveFraction)
{
    // Each row is given the period and the lead it asks for, and home is outshot 10 to 20, so that
    // the missing shots against the goalie are what keeps it from qualifying.
    const struct {
        int row;
        int period;
        int homeLead;  // > 0 home ahead
    } rows[] = {{27, 1, 1}, {28, 1, 1}, {35, 1, 1}, {39, 3, -1}, {46, 1, -1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        db.mSummary.ClearAll();
        db.GetGameData()->score[0] = db.GetGameData()->score[1] = 0;
        Period(r.period);
        Goal(r.homeLead > 0 ? 0 : 1, r.period, 2);
        Team(0).shots = 10;  // home outshot by away
        Team(1).shots = 20;
        // With shotsAgainst at zero a save fraction would be a division by zero; the row has to be
        // refused before it is worked out.
        GoalieStats(0) = {};
        EXPECT_EQ(AskOnly(r.row), kNone) << "no shots against";
    }
    // With shots against the same goalie qualifies.
    GoalieStats(0).u.g.shotsAgainst = 10;
    // Ten shots and no goals against make a fraction of 10 / 10 = 1.
    GoalieStats(0).u.g.goalsAgainst = 0;
    db.mSummary.ClearAll();
    db.GetGameData()->score[0] = db.GetGameData()->score[1] = 0;
    Period(1);
    Goal(0, 1, 2);
    EXPECT_EQ(AskOnly(35), 35);
    EXPECT_EQ(Row(35).nPlayerId, 1) << "the home goalie";
    EXPECT_EQ(monitor->mGameStory.GetPlayer(), goalies[0]);
}

TEST_F(StoryLines, ARowEnteredByTwoSkatersNamesTheLastOfThem)
{
    Period(2);
    for (int k = 0; k < 2; ++k) {
        // Two goals each for numbers 2 and 3, so both of them meet row 55 on their own.
        Goal(0, 1, 2);
        Goal(0, 1, 3);
    }
    // Whichever entry ranks first, the row names the later skater.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // The seed can change how the entries are ranked, but the row has room for one side and
        // one player, and the later entry replaces the earlier. The name must therefore be number
        // 3 for every seed.
        g_unGameRandomSeed = seed;
        EXPECT_EQ(AskOnly(55), 55);
        EXPECT_EQ(Row(55).nTeam, 0);
        EXPECT_EQ(Row(55).nPlayerId, 3);
    }
    // Away players come after home ones.
    Stats(1, 2).goals = 2;
    db.GetGameData()->score[0] = 0;
    db.GetGameData()->score[1] = 4;
    // The home skaters are taken out of the running, which leaves the away number 2 as the one who
    // qualifies.
    Stats(0, 2).goals = Stats(0, 3).goals = 0;
    db.mSummary.ClearAll();
    EXPECT_EQ(AskOnly(55), 55);
    EXPECT_EQ(Row(55).nTeam, 1);
    EXPECT_EQ(Row(55).nPlayerId, 2);
}

TEST_F(StoryLines, TheWindowOpensByPeriodClockAndCount)
{
    const struct {
        int period;
        unsigned told;
        float elapsed;  // share of the period gone
        bool open;
    } cases[] = {
        {1, 0, 0.5f, false}, {1, 0, 0.8f, true},  {1, 1, 0.9f, false}, {2, 0, 0.05f, false},
        {2, 0, 0.2f, true},  {2, 1, 0.5f, false}, {2, 1, 0.8f, true},  {3, 2, 0.9f, false},
        {4, 1, 0.75f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << ", told " << c.told << ", " << c.elapsed);
        Period(c.period);
        monitor->ColorCommentaryMemory.nNumStoryLineComments = c.told;
        // The clock counts down, so a share gone of 0.8 leaves 1200 * 0.2 = 240 on it.
        gameClock.counter = kPeriod * (1.0f - c.elapsed);
        // The flag starts at the opposite of what is expected, so an Update() that left it
        // untouched would fail each case.
        monitor->bStoryLineActive = 1 - c.open;
        tGameMonitor::Update(nullptr, 0.0f, kFrame);
        EXPECT_EQ(monitor->bStoryLineActive, c.open ? 1 : 0);
    }
}

TEST_F(StoryLines, TwoStoriesCloseThePeriodAndTheNextPeriodOpensIt)
{
    Period(2);
    Goal(0, 2, 2);
    Goal(0, 2, 2);
    Goal(0, 2, 3);
    // At 80 per cent of period two a second story would still be allowed, as the table above
    // shows; here it is the count of two that closes the window.
    gameClock.counter = 0.2f * kPeriod;
    monitor->ColorCommentaryMemory.nNumStoryLineComments = 2;
    tGameMonitor::Update(nullptr, 0.0f, kFrame);
    EXPECT_EQ(monitor->CheckForGameStory()->pStory, nullptr);
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 2u);

    // The period-start event is what sets the count back to zero. It does not move the database on
    // to the next period, which the test does itself below.
    MakeClearedEvent(ET_PERIOD_START, 0);
    Deliver();
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 0u);
    Period(3);
    // Half a period gone with nothing told yet is late enough for a first story.
    gameClock.counter = 0.5f * kPeriod;
    tGameMonitor::Update(nullptr, 0.0f, kFrame);
    ASSERT_EQ(monitor->bStoryLineActive, 1);
    ASSERT_NE(monitor->CheckForGameStory()->pStory, nullptr);
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 1u);
}

TEST_F(StoryLines, NothingQualifyingLeavesTheCountAlone)
{
    // A question without an answer must not use up one of the period's stories, so the count stays
    // at zero and the story names neither side nor player.
    EXPECT_EQ(Ask(), kNone) << "0-0, nothing happened";
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 0u);
    EXPECT_EQ(monitor->mGameStory.GetTeam(), nullptr);
    EXPECT_EQ(monitor->mGameStory.GetPlayer(), nullptr);

    // A story that would qualify is not told with the window shut.
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    // The three goals qualify row 0, as the big-lead test shows. With the window shut it is
    // neither returned nor marked, so it can still be told later.
    monitor->bStoryLineActive = 0;
    EXPECT_EQ(monitor->CheckForGameStory()->pStory, nullptr);
    EXPECT_EQ(Row(0).bUsed, 0);
}

TEST_F(StoryLines, AToldStoryStaysToldUntilANewMonitor)
{
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    ASSERT_EQ(AskOnly(0), 0);
    // AskOnly() has just shown that the row qualifies and has cleared its mark again, so the told
    // state is set here by hand.
    GameStoryList[0].bUsed = 1;
    MakeClearedEvent(ET_PERIOD_START, 0);
    Deliver();
    // The match stays in period one, so row 0 still meets its condition and nothing but the mark
    // can hold it back.
    Period(1);
    EXPECT_EQ(Row(0).bUsed, 1) << "a new period forgets nothing told";
    EXPECT_NE(Ask(), 0);

    // The old monitor is destroyed before the new one is built. Assigning straight away would
    // construct the second while the first still existed.
    monitor.reset();
    monitor = std::make_unique<tGameMonitor>();
    EXPECT_EQ(Row(0).bUsed, 0) << "a new match may tell it again";
    EXPECT_EQ(Ask(), 0);
}

TEST_F(StoryLines, PickUpAndPlayPraisesASkaterAtEveryCall)
{
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    monitor->bStoryLineActive = 0;  // no window in this mode
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        bDefaultSeed = seed;
        // The test draws from its own copy of the seed in the same order as the monitor: first the
        // side, where 50 or more of 100 means away, then one of the two skaters. That predicts the
        // choice without fixing which player each seed gives.
        unsigned expectSeed = seed;
        const int side = bRandom(100, &expectSeed) >= 50 ? 1 : 0;
        const int index = bRandom(2, &expectSeed);
        const tGameStory* story = monitor->CheckForGameStory();
        ASSERT_NE(story->pStory, nullptr);
        EXPECT_EQ(story->pStory->nId, 49);
        EXPECT_EQ(story->pStory->bUsed, 0) << "never marked told";
        EXPECT_EQ(story->GetTeam(), &teams[side]);
        EXPECT_EQ(story->GetPlayer(), skaters[side][index]);
        // Equal seeds at the end show that the monitor made exactly these two draws, no more and
        // no fewer.
        EXPECT_EQ(bDefaultSeed, expectSeed);
    }
    // Six stories were told and none was counted: this mode does not use the limit per period.
    EXPECT_EQ(monitor->ColorCommentaryMemory.nNumStoryLineComments, 0u);
}

TEST_F(StoryLines, PickUpAndPlayWithNoSkaterOnTheIceTellsNothing)
{
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    // With no skaters to choose from, the second draw must not happen, so the expected seed moves
    // on by one draw and not two.
    teams[0].m_nNumOnIceSkaters = teams[1].m_nNumOnIceSkaters = 0;
    bDefaultSeed = 3;
    unsigned expectSeed = 3;
    bRandom(100, &expectSeed);
    EXPECT_EQ(monitor->CheckForGameStory()->pStory, nullptr);
    EXPECT_EQ(bDefaultSeed, expectSeed) << "the side is drawn, no skater is";

    // An empty entry names nobody either.
    teams[0].m_nNumOnIceSkaters = teams[1].m_nNumOnIceSkaters = 2;
    tSkater* kept[2][2];
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 2; ++i) {
            kept[side][i] = skaters[side][i];
            // The counts say two skaters but the entries are empty. Both sides are emptied, so the
            // outcome does not depend on which one is drawn.
            teams[side].m_aNowPlaying[i] = nullptr;
        }
    EXPECT_EQ(monitor->CheckForGameStory()->pStory, nullptr);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 2; ++i)
            teams[side].m_aNowPlaying[i] = kept[side][i];
}

TEST_F(StoryLines, ATeamStoryNeedsItsSidesGoalieOnTheIce)
{
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    Goal(0, 1, 2);
    // A full side here is two skaters and a goalie, three players. Two players with two skaters
    // means the goalie is off.
    teams[0].m_nNumOnIcePlayers = 2;  // home pulled its goalie
    EXPECT_EQ(AskOnly(0), kNone);
    EXPECT_EQ(AskOnly(4), kNone);
    // With the goalie back and nothing else changed the row is told, so his absence was the reason
    // it was refused.
    teams[0].m_nNumOnIcePlayers = 3;
    EXPECT_EQ(AskOnly(0), 0);
}

// One condition a row: the match as the case makes it, the row asked alone.
struct RowCase {
    const char* what;
    int row;
    int side;    // the side told of; kNone when the row must not qualify
    int player;  // the roster number named
    // Takes the base fixture because StoryRows is declared further down. The cases cast it to
    // StoryRows, which holds because Run() passes its own object.
    std::function<void(StoryLines&)> make;
};

// Runs the row tables: a case arranges the match, Run() asks for its one row, and Fresh() wipes
// the match for the next case. The helpers are public, and the base's protected ones are
// republished, because the lambdas reach them through a StoryRows reference, which protected
// access from a test's derived class would not permit.
class StoryRows : public StoryLines {
public:
    void Run(const RowCase& c)
    {
        SCOPED_TRACE(c.what);
        c.make(*this);
        const int told = AskOnly(c.row);
        if (c.side == kNone) {
            EXPECT_EQ(told, kNone);
            return;
        }
        // A wrong row makes the two checks below meaningless, so this stops Run(). It leaves just
        // this function; the calling loop has to look for the failure itself.
        ASSERT_EQ(told, c.row);
        EXPECT_EQ(Row(c.row).nTeam, c.side);
        EXPECT_EQ(Row(c.row).nPlayerId, c.player);
    }
    using StoryLines::Goal;
    using StoryLines::GoalieStats;
    using StoryLines::Period;
    using StoryLines::Stats;
    using StoryLines::Team;
    void Score(int home, int away)
    {
        // Sets the scoreboard alone. The goal summary stays empty, so rows that ask who scored, or
        // in which period, need Goal() instead.
        db.GetGameData()->score[0] = home;
        db.GetGameData()->score[1] = away;
    }
    void PullGoalie(int side) { teams[side].m_nNumOnIcePlayers = 2; }
    void PostHits(int side, int n) { teams[side].m_nPostHits = n; }
    void Rating(int side, int i, int overall) { rosters[side][i].overall = static_cast<uint8_t>(overall); }
    void Clock(float elapsed) { gameClock.counter = kPeriod * (1.0f - elapsed); }
    tGoalie& Goalie(int side) { return *goalies[side]; }
    void Penalize(int side, int i)
    {
        // The fixture owns the box while the team and the skater merely point to it, so the
        // pointers have to be cleared before it is destroyed.
        box = std::make_unique<tPenaltyBox>(&teams[side]);
        teams[side].m_pPenaltyBox = box.get();
        box->AddPlayerToBox(skaters[side][i], ePR_ROUGHING);
    }
    // Back to a goalless first period with nothing counted.
    void Fresh()
    {
        // Comes first so that no skater is still tied to a penalty box while the rest of the match
        // is wiped.
        LeaveBox();
        db.mSummary.ClearAll();
        Score(0, 0);
        Period(1);
        Clock(0.0f);
        for (int side = 0; side < 2; ++side) {
            Team(side) = {};
            // Covers each roster slot, the goalie's included, so goals, saves and penalties from
            // one case cannot qualify a row in another.
            for (int r = 0; r < cDBGame::NUM_ROSTER_SLOTS; ++r)
                Stats(side, r) = {};
            for (int i = 0; i < 2; ++i)
                Rating(side, i, 70);
            goalies[side]->m_bAllowedBadGoal = goalies[side]->m_bAllowedBreakawayGoal = false;
            teams[side].m_nPostHits = 0;
            teams[side].m_nNumOnIcePlayers = 3;
        }
        // Row marks live in a global table and are not part of the match data cleared above.
        monitor->ResetStoryLine();
    }
    void TearDown() override
    {
        // The box must go while the teams and skaters of the base fixture still exist, since their
        // pointers into it are cleared here.
        LeaveBox();
        StoryLines::TearDown();
    }
    void LeaveBox()
    {
        for (int side = 0; side < 2; ++side) {
            teams[side].m_pPenaltyBox = nullptr;
            for (tSkater* s : skaters[side])
                s->m_pPenaltyBoxEntry = nullptr;
        }
        // Comes last, when neither a team nor a skater points into the box any more.
        box.reset();
    }
    std::unique_ptr<tPenaltyBox> box;
};

TEST_F(StoryRows, TeamRows)
{
    const RowCase cases[] = {
        {"losing a three-goal period lead", 3, 0, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             s.Goal(1, 1, 2), s.Goal(1, 1, 2);
             s.Goal(0, 2, 2), s.Goal(0, 2, 2), s.Goal(0, 2, 3);
             // 3-2 overall is S = 1, D = 3 in the period
         }},
        {"away leads early", 4, 1, -1, [](StoryLines& t) { static_cast<StoryRows&>(t).Goal(1, 1, 2); }},
        {"home never draws even", 7, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Goal(1, 1, 2), s.Goal(0, 1, 2);
         }},
        {"back in the game", 10, 1, -1, [](StoryLines& t) {
             // Told of away when home, two down after one, leads by one.
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             s.Goal(1, 1, 2), s.Goal(1, 1, 2);
             s.Goal(0, 2, 2), s.Goal(0, 2, 2), s.Goal(0, 2, 3);
         }},
        {"power play converts", 14, 0, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(2, 0);
             // One goal in three chances is about 0.33 and qualifies; the next case has one in
             // four, 0.25, and does not, so the bound lies between the two.
             s.Team(0).ppGoals = 1, s.Team(0).ppChances = 3;
         }},
        {"one in four is not enough", 14, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(2, 0);
             s.Team(0).ppGoals = 1, s.Team(0).ppChances = 4;
         }},
        {"power play with no chances", 14, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(2, 0);
             // A goal without a chance cannot be turned into a rate, so zero chances must rule the
             // row out whatever the goals say.
             s.Team(0).ppGoals = 1, s.Team(0).ppChances = 0;
         }},
        {"power play blanked", 15, 1, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // Away has had two chances and no goal from them, and is told of while trailing.
             s.Team(1).ppChances = 2;
         }},
        {"passing with no passes", 16, kNone, -1, [](StoryLines& t) { static_cast<StoryRows&>(t).Score(1, 0); }},
        {"passing sharp", 16, 0, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // 18 of 20 passes is 0.9. The case before leaves both counts at zero, where there is
             // no rate to judge.
             s.Team(0).passesAttempted = 20, s.Team(0).passesSucceeded = 18;
         }},
        {"penalty trouble", 17, 0, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 1);
             s.Team(0).shChances = 3, s.Team(1).shChances = 2;
         }},
        {"hitting", 18, 1, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 1);
             s.Team(1).hits = 7, s.Team(0).hits = 3;
         }},
        {"possession", 22, 0, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // Row 22 is the one without a sentence, yet it is chosen like any other. Code that
             // speaks a story must be ready for a null pSentence.
             s.Team(0).possessionTime = 180.0f, s.Team(1).possessionTime = 100.0f;
         }},
        {"faceoffs at two thirds", 25, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // 13 of 20 is 0.65, just under two thirds; one more win, 0.70 in the following case,
             // is enough.
             s.Team(0).faceoffsAttempted = 20, s.Team(0).faceoffsSucceeded = 13;
         }},
        {"faceoffs won", 25, 0, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             s.Team(0).faceoffsAttempted = 20, s.Team(0).faceoffsSucceeded = 14;
         }},
        {"a row never told", 19, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(9, 0);
             // A lopsided score and forty shots are still not enough to bring this row out.
             s.Team(0).shots = 40;
         }},
    };
    for (const RowCase& c : cases) {
        Run(c);
        // The ASSERT inside Run() returns from Run() alone, so without this check the loop would
        // carry on with later cases after a fatal failure.
        if (HasFatalFailure())
            return;
        Fresh();
    }
}

TEST_F(StoryRows, GoalieRows)
{
    // Here player 1 is the goalie's roster number on either side. Rows 27 to 48 split by whether
    // his side leads or trails, so the same event on the ice belongs to different rows. For row 31
    // a 4-1 lead qualifies and a 3-0 lead does not, so a margin of three is not what decides.
    const RowCase cases[] = {
        {"beaten on a breakaway while ahead", 29, 0, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             s.Goalie(0).m_bAllowedBreakawayGoal = true;
         }},
        {"the big easy", 31, 1, 1, [](StoryLines& t) { static_cast<StoryRows&>(t).Score(1, 4); }},
        {"three is not big", 31, kNone, -1, [](StoryLines& t) { static_cast<StoryRows&>(t).Score(0, 3); }},
        {"outshot early", 33, 0, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // Away has outshot home 9 to 4. The next case repeats the figures in period two,
             // where the row no longer applies.
             s.Team(0).shots = 4, s.Team(1).shots = 9;
         }},
        {"outshot later", 33, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             s.Score(1, 0);
             s.Team(0).shots = 4, s.Team(1).shots = 9;
         }},
        {"saved by the posts", 36, 1, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 2);
             // The hits are booked to home, and the story names the goalie at the other end.
             s.PostHits(0, 2);
         }},
        {"a shutout past the middle", 37, 0, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             s.Score(2, 0);
             // Period two with 60 per cent gone is late enough for a 2-0 shutout; the next case
             // changes just the clock, to 40 per cent, and gets nothing.
             s.Clock(0.6f);
         }},
        {"a shutout too early", 37, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             s.Score(2, 0);
             s.Clock(0.4f);
         }},
        {"late shutout", 38, 1, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             // The clock is left at the start of the period: for this row reaching period three is
             // enough.
             s.Period(3);
             s.Score(0, 1);
         }},
        {"every breakaway stopped", 41, 0, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // The attempts are booked to away and no goal came of them, so it is the home goalie
             // who stopped them.
             s.Team(1).breakawayAttempts = 2;
         }},
        {"both goalies bad: the away one is told", 43, 1, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             // Both goalies have let in three, so both meet the row and the away one, entered
             // later, takes it. In the next case, at 2-3, home's is the only one beaten three
             // times.
             s.Score(3, 3);
         }},
        {"the home goalie bad", 43, 0, 1, [](StoryLines& t) { static_cast<StoryRows&>(t).Score(2, 3); }},
        {"a bad goal while behind", 45, 0, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 1);
             s.Goalie(0).m_bAllowedBadGoal = true;
         }},
        {"beaten on a breakaway while behind", 48, 1, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(2, 1);
             // The same flag as in the first case of this table, but on the side that trails,
             // which moves it from row 29 to row 48.
             s.Goalie(1).m_bAllowedBreakawayGoal = true;
         }},
        {"a breakaway goal against the side ahead is not this story", 48, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(2, 1);
             s.Goalie(0).m_bAllowedBreakawayGoal = true;
         }},
        {"average but outshot", 46, 1, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(2, 1);
             s.Team(1).shots = 5, s.Team(0).shots = 10;
             // Eight saves from ten shots make 0.8, while his side is outshot 5 to 10. Both parts
             // are needed for the row.
             s.GoalieStats(1).u.g.shotsAgainst = 10, s.GoalieStats(1).u.g.goalsAgainst = 2;
         }},
        {"a lead without the other goalie", 27, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             s.GoalieStats(0).u.g.shotsAgainst = 10, s.GoalieStats(0).u.g.goalsAgainst = 2;
             // The numbers match the next case exactly, where the row is told. The story compares
             // sides with a goalie in each net, so pulling the other one is enough to lose it.
             s.PullGoalie(1);
         }},
        {"a lead, average", 27, 0, 1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             s.GoalieStats(0).u.g.shotsAgainst = 10, s.GoalieStats(0).u.g.goalsAgainst = 2;
         }},
    };
    for (const RowCase& c : cases) {
        Run(c);
        if (HasFatalFailure())
            return;
        Fresh();
    }
}

TEST_F(StoryRows, PlayerRows)
{
    const RowCase cases[] = {
        {"the go-ahead goal", 49, 0, 3, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             // The score goes 0-1, 1-1, 2-1, so the goal by number 3 is the one that put his side
             // ahead. The order of these calls matters.
             s.Goal(1, 2, 2), s.Goal(0, 2, 2), s.Goal(0, 2, 3);
         }},
        {"the go-ahead goal needs a later period", 49, kNone, -1, [](StoryLines& t) {
             static_cast<StoryRows&>(t).Goal(0, 1, 3);
         }},
        {"up by two", 54, 1, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             // Number 3 makes it 1-0 and number 2 makes it 2-0; the story belongs to the second of
             // them.
             s.Goal(1, 1, 3), s.Goal(1, 1, 2);
         }},
        {"four goals", 51, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             for (int k = 0; k < 4; ++k)
                 s.Goal(0, 1, 2);
         }},
        {"four goals, that told: one goal told", 56, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             for (int k = 0; k < 4; ++k)
                 s.Goal(0, 1, 2);
             s.Stats(0, 2).goals = 4;
             GameStoryList[51].bUsed = 1;
         }},
        {"shots while scoring", 52, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Goal(0, 1, 2);
             // Goal() does not count a shot, so the six are set here in full.
             s.Stats(0, 2).shots = 6;
         }},
        {"three points", 59, 0, 3, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // Assists count as points by themselves, so three of them with no goal are three
             // points. Two assists belong to row 53, in the next case.
             s.Stats(0, 3).assists = 3;
         }},
        {"two assists", 53, 0, 3, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             s.Stats(0, 3).assists = 2;
         }},
        {"won a fight", 60, 1, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 1);
             s.Stats(1, 2).fightsWon = 1;
         }},
        {"faceoffs", 62, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             // Nine wins in ten qualify. Eight in ten, 0.8 exactly, do not, as the next case
             // shows.
             s.Stats(0, 2).u.p.faceoffsTaken = 10, s.Stats(0, 2).u.p.faceoffsWon = 9;
         }},
        {"faceoffs at four in five", 62, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(1, 0);
             s.Stats(0, 2).u.p.faceoffsTaken = 10, s.Stats(0, 2).u.p.faceoffsWon = 8;
         }},
        {"a goal for the trailing side", 63, 1, 3, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             // Home leads 2-0 and number 3 brings it to 2-1: his side is still behind, which sets
             // this apart from the tying goal of row 67.
             s.Goal(0, 1, 2), s.Goal(0, 1, 2), s.Goal(1, 1, 3);
         }},
        {"breakaways missed", 64, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 3);
             // Two breakaways and no goal to show for them, with his side three down.
             s.Stats(0, 2).u.p.breakaways = 2;
         }},
        {"penalties, but in the box", 66, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 1);
             s.Stats(0, 2).penalties = 3;
             // Skater index 0 is number 2, the very player with the three penalties. While he sits
             // in the box he is not told of; the next case is the same without the box.
             s.Penalize(0, 0);
         }},
        {"penalties", 66, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Score(0, 1);
             s.Stats(0, 2).penalties = 3;
         }},
        {"the tying goal", 67, 1, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(2);
             // The away goal makes it 1-1 in period two. The same course of play in period one, in
             // the next case, is not told.
             s.Goal(0, 2, 3), s.Goal(1, 2, 2);
         }},
        {"the tying goal in period one", 67, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Goal(0, 1, 3), s.Goal(1, 1, 2);
         }},
        {"a star without points who lost a fight", 68, 1, 3, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Rating(1, 1, 85);
             // Index 1 above is roster number 3, so the rating and the lost fight belong to the
             // same skater.
             s.Stats(1, 3).fightsLost = 1;
         }},
        {"a star without points late", 69, 0, 2, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(3);
             // Exactly 80 already makes a star; 79 in the next case does not.
             s.Rating(0, 0, 80);
         }},
        {"no star", 69, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Period(3);
             s.Rating(0, 0, 79);
         }},
        {"a checked star", 72, 0, 3, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Rating(0, 1, 90);
             // Eleven checks taken by a skater rated 90, in a goalless first period: this row
             // needs neither a lead nor a late stage of the match.
             s.Stats(0, 3).hitsReceived = 11;
         }},
        {"rows never told", 65, kNone, -1, [](StoryLines& t) {
             auto& s = static_cast<StoryRows&>(t);
             s.Goal(0, 1, 2);
             // A power-play goal by the skater of the leading side is still not enough to bring
             // out row 65.
             s.Stats(0, 2).ppGoals = 1;
         }},
    };
    for (const RowCase& c : cases) {
        Run(c);
        if (HasFatalFailure())
            return;
        Fresh();
    }
}

}  // namespace
}  // namespace aitest
