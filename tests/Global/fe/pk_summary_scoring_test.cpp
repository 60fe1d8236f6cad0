// The scoring summary over a synthetic match: a block of lines a goal of
// the shown period (kind, team, time from the period's start, scorer, his
// goals to date, assistants), the triggers stepping round the periods
// played, the headings of regular and overtime periods, and the way out in
// and outside a match.
#include <string>
#include <vector>

#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/PKScoringSummary.h"
#include "tests/Global/fe/pk_summary_Fixture.h"

using namespace pkgtest;
using namespace sumtest;

namespace {

constexpr const char* PKG = "stats_scoring_summary.fng";
// Passed to Goal in an assistant's place when there is none; with both places NONE the block reads
// "unassisted".
constexpr unsigned NONE = 255;

// The tests fill the match's summary through Add first and open the screen afterwards, then read
// the screen's own fields, its list cells and the scripts its objects run.
class ScoringSummaryTest : public SummaryTest {
protected:
    // Gives nullptr both when the package does not open and when the object found under its name
    // is of another class, so callers assert on the result before they touch the screen.
    cPKScoringSummary* OpenSummary()
    {
        if (!Open(PKG))
            return nullptr;
        return dynamic_cast<cPKScoringSummary*>(pk->FindPackage(PKG));
    }
    FECodeListBox* List() { return ListOf(PKG, "ScoreList"); }
    // Reads column 0 from row 0 down, so a whole stretch of the list can be compared in one
    // expectation and a shifted line shows up at once.
    std::vector<std::string> Lines(unsigned count)
    {
        std::vector<std::string> lines;
        for (unsigned r = 0; r < count; ++r)
            lines.push_back(Cell(List(), 0, r));
        return lines;
    }
    std::string Team(unsigned team) const { return cPackage::GetTeam(team)->fullName; }
    void Add(const tGoalSummary& g) { game->mSummary.AddGoal(g); }
};

TEST_F(ScoringSummaryTest, EveryGoalIsABlockOfLinesEndingWithOneEmptyLine)
{
    // The match counts its periods from 1, while the screen's mPeriod counts from 0: period 2 here
    // is mPeriod 1.
    data->period = 2;
    // The goal's time is the clock's reading, which runs down. With twenty minutes displayed, 1200
    // - 754 = 446 seconds, shown as 7:26.
    Add(Goal(2, 5, 6, 7, 754));                                   // even strength, two assistants
    Add(Goal(2, 8, NONE, NONE, 600, 2));                           // short-handed, unassisted
    Add(Goal(2, 9, 10, NONE, 30, 0, true, AWAY_TEAM));             // into an empty net, one assistant
    Add(Goal(1, 11, NONE, NONE, 100));                             // another period: not shown
    cPKScoringSummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    FECodeListBox* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(screen->mEmptyList, 0);
    // Three blocks of seven lines, each made up differently. The even-strength goal has no heading
    // line but needs a second line for its other assistant; the short-handed and empty-net goals
    // have a heading and a single line for assistants. An unassisted even-strength goal would take
    // six.
    EXPECT_EQ(list->mulNumTotalRows, 7u + 7u + 7u);
    EXPECT_EQ(TextOf(PKG, "HEADING"), "SECOND PERIOD");

    // Rows 0 to 12: the whole first block (0 to 6) and the second (from 7) up to its "unassisted"
    // line. Row 3 and row 11 are the places of the goals to date, which stay in the block as empty
    // lines when there is nothing to show.
    const std::vector<std::string> expected = {
        Team(HOME_TEAM),
        "TIME OF GOAL:  7:26",
        "SCORED BY: " + Player(HOME_TEAM, 5),
        "",  // no totals outside the modes that keep them
        "ASSISTED BY: " + Player(HOME_TEAM, 6) + ",",
        Player(HOME_TEAM, 7),
        "",
        "Shorthanded Goal",
        Team(HOME_TEAM),
        "TIME OF GOAL: 10:00",
        "SCORED BY: " + Player(HOME_TEAM, 8),
        "",
        "unassisted",
    };
    EXPECT_EQ(Lines(static_cast<unsigned>(expected.size())), expected);
    // One sample of each kind of line: team, time, scorer, assistant and goal heading. Row 12,
    // "unassisted", has the assistants' colour, and the heading in row 7 a colour of its own.
    const struct {
        unsigned row;
        unsigned colour;
    } colours[] = {{0, 0xFF00FFFFu}, {1, 0xFFFFFFFFu}, {2, 0xFFFFF000u}, {4, 0xFFFFFFFFu},
                   {7, 0xFFFF0000u}, {12, 0xFFFFFFFFu}};
    for (const auto& c : colours)
        EXPECT_EQ(Colour(list, 0, c.row), c.colour) << "row " << c.row;

    // The list opens at its first row with more rows than it can show, so just the way down is
    // offered.
    EXPECT_EQ(ScriptOf(PKG, "UP_ARROW"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "DOWN_ARROW"), "APPEAR");

    // The rest of the last block scrolls into view.
    for (int i = 0; i < 10; ++i)
        Tap(0, FE_DOWN);
    // Twelve rows are visible, so 21 - 12 = 9 is the furthest first row. Ten presses were sent,
    // and the list must stop there and not scroll past its end.
    EXPECT_EQ(list->mulTargetRow, 21u - 12u) << "the last line stands at the bottom";
    EXPECT_EQ(Cell(list, 0, 13), "");
    // The third block begins at row 14, after the empty line that closes the second.
    EXPECT_EQ(Cell(list, 0, 14), "Empty Net Goal");
    EXPECT_EQ(Colour(list, 0, 14), 0xFFFF0000u);
    EXPECT_EQ(ScriptOf(PKG, "UP_ARROW"), "APPEAR");
    EXPECT_EQ(ScriptOf(PKG, "DOWN_ARROW"), "HIDE");
    EXPECT_EQ(Cell(list, 0, 15), Team(AWAY_TEAM));
    // 1200 - 30 = 1170 seconds, or 19:30.
    EXPECT_EQ(Cell(list, 0, 16), "TIME OF GOAL: 19:30");
    // Again the line of the goals to date, three below the block's heading line plus one, empty
    // but still counted.
    EXPECT_EQ(Cell(list, 0, 18), "");
    // With a single assistant the name has no comma after it and no second name line follows; row
    // 20 is already the closing empty line.
    EXPECT_EQ(Cell(list, 0, 19), "ASSISTED BY: " + Player(AWAY_TEAM, 10));
    EXPECT_EQ(Cell(list, 0, 20), "");
}

// The time counts from the period's start: the displayed length less the
// clock's reading. A reading past the length is damaged and shows 0:00.
TEST_F(ScoringSummaryTest, TheTimeCountsFromThePeriodsDisplayedStart)
{
    // The displayed length is ratio times length. 4 x 300 gives 1200, so a reading of 754 shows
    // 7:26 just as with a real twenty-minute period. With a length of 60, a reading of 59 leaves
    // one second, while 61 and 754 would go below zero and are held at 0:00. Minutes under ten are
    // padded with a space, hence the two blanks after the colon.
    const struct {
        float ratio, length;
        unsigned time;
        const char* shown;
    } cases[] = {
        {1.0f, 1200.0f, 754, "TIME OF GOAL:  7:26"},
        {1.0f, 1200.0f, 1200, "TIME OF GOAL:  0:00"},
        {1.0f, 1200.0f, 0, "TIME OF GOAL: 20:00"},
        {4.0f, 300.0f, 754, "TIME OF GOAL:  7:26"},  // five minutes shown as twenty
        {1.0f, 60.0f, 754, "TIME OF GOAL:  0:00"},
        {1.0f, 60.0f, 61, "TIME OF GOAL:  0:00"},
        {1.0f, 60.0f, 59, "TIME OF GOAL:  0:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Without this the goal of the case before would still hold the first block, and row 1
        // would show its time.
        game->mSummary.ClearAll();
        Add(Goal(1, 5, NONE, NONE, c.time));
        clock.m_fDisplayRatio = c.ratio;
        clock.m_fPeriodLen = c.length;
        ASSERT_NE(OpenSummary(), nullptr);
        EXPECT_EQ(Cell(List(), 0, 1), c.shown);
        // The package is freed and a frame run before the next turn, so that each case reads a
        // newly opened screen and not the rows of the last one.
        pk->FreePackage(PKG);
        Tick(1.0f / 60);
    }
}

// Outside a match the period's length comes from the settings it was
// played with.
TEST_F(ScoringSummaryTest, WithoutAMatchClockTheSettingsGiveThePeriodsLength)
{
    // With no clock to ask, the length has to come from the game settings changed in the loop
    // below.
    tGame::pGameClock = nullptr;
    Add(Goal(1, 5, NONE, NONE, 100));
    // The reading is 100 throughout. Five minutes with clockType 0 gives 300 - 100 = 200 seconds,
    // 3:20. With clockType 1 the same five minutes are displayed as twenty, so 1200 - 100 = 1100
    // seconds, 18:20, the same as a true twenty-minute period.
    const struct {
        uint8_t minutes, clockType;
        const char* shown;
    } cases[] = {{5, 0, "TIME OF GOAL:  3:20"}, {5, 1, "TIME OF GOAL: 18:20"}, {20, 0, "TIME OF GOAL: 18:20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        game->GetGameSettings()->periodLength = c.minutes;
        game->GetGameSettings()->clockType = c.clockType;
        ASSERT_NE(OpenSummary(), nullptr);
        EXPECT_EQ(Cell(List(), 0, 1), c.shown);
        pk->FreePackage(PKG);
        Tick(1.0f / 60);
    }
}

TEST_F(ScoringSummaryTest, GoalsToDateAreCountedAsTheAreaKeepsThem)
{
    // The stored totals do not include the match being played: the screen adds the goal's thisGame
    // to them. Player 5 of either side scores, with different totals, so a mix-up of the sides
    // would show.
    tFERosterStats* home = cDBRosters::mDBRostersInstance->GetRosterStats(HOME_TEAM);
    home->season[5].goals = 10;
    home->playoff[5].goals = 4;
    tGoalSummary g = Goal(1, 5, NONE, NONE, 100);
    g.thisGame = 2;
    tGoalSummary away = Goal(1, 5, NONE, NONE, 200, 0, false, AWAY_TEAM);
    away.thisGame = 2;
    cDBRosters::mDBRostersInstance->GetRosterStats(AWAY_TEAM)->season[5].goals = 7;
    Add(g);
    Add(away);
    // Home: season 10 + 2 = 12, playoff 4 + 2 = 6. Away: season 7 + 2 = 9, and 0 + 2 = 2 in the
    // playoffs, where nothing was stored. In a franchise the side that is not the user's falls
    // back to the goals of this game.
    const struct {
        eFE_AREAS area;
        const char* home;
        const char* away;
    } cases[] = {
        {eFE_ARCADE, "THIS GAME: (2)", "THIS GAME: (2)"},
        {eFE_SEASON, "THIS SEASON: (12)", "THIS SEASON: (9)"},
        {eFE_TOURNEY, "THIS SEASON: (12)", "THIS SEASON: (9)"},
        {eFE_PLAYOFF, "PLAYOFF GOALS: (6)", "PLAYOFF GOALS: (2)"},
        {eFE_FRANCHISE, "FRANCHISE TOTAL: (12)", "THIS GAME: (2)"},  // the user's franchise team is the home side
        {eFE_PICKUP_AND_PLAY, "", ""},
    };
    // Names the home side as the user's team for the franchise case. The scratch record is static
    // and outlives the test, so the index is put back to 0 at the end.
    cPackage::mScratchData.teamIndex = HOME_TEAM;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        manager.mFEArea = c.area;
        ASSERT_NE(OpenSummary(), nullptr);
        // An unassisted even-strength block has six lines, so the second goal starts at row 6 and
        // its total stands at 6 + 3 = 9. The pick-up case keeps the same rows, with empty text.
        EXPECT_EQ(Cell(List(), 0, 3), c.home);
        EXPECT_EQ(Cell(List(), 0, 9), c.away);
        pk->FreePackage(PKG);
        Tick(1.0f / 60);
    }
    cPackage::mScratchData.teamIndex = 0;
}

TEST_F(ScoringSummaryTest, TheTriggersStepRoundThePeriodsPlayedSoFar)
{
    data->period = 3;
    Add(Goal(1, 5, NONE, NONE, 100));
    Add(Goal(3, 6, NONE, NONE, 100));
    cPKScoringSummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mPeriod, 2);
    // Each step starts from where the one before ended, so the order of the table matters. Both
    // wraps are covered: right from 2 to 0, then left from 0 to 2. The second period has no goals
    // and is still stopped at.
    const struct {
        uint32_t trigger;
        int period;
        const char* heading;
        unsigned rows;
    } steps[] = {
        {FE_RTRIGGER, 0, "FIRST PERIOD", 6},  // from the third round to the first
        {FE_LTRIGGER, 2, "THIRD PERIOD", 6},  // and back
        {FE_LTRIGGER, 1, "SECOND PERIOD", 0},
        {FE_LTRIGGER, 0, "FIRST PERIOD", 6},
    };
    for (const auto& s : steps) {
        Tap(0, s.trigger);
        EXPECT_EQ(screen->mPeriod, s.period);
        EXPECT_EQ(TextOf(PKG, "HEADING"), s.heading);
        EXPECT_EQ(List()->mulNumTotalRows, s.rows);
        // The flag must follow the row count in both directions, set on the empty second period
        // and cleared again on the first.
        EXPECT_EQ(screen->mEmptyList, s.rows == 0 ? 1 : 0);
    }
    // With more than one period to choose from, the button is left in its opening script; in the
    // first period it is hidden.
    EXPECT_EQ(ScriptOf(PKG, "PERIOD BUTTON"), "Init");
}

// A period without goals shows the package's own empty text, hides both
// arrows and answers the list's cells without writing them.
TEST_F(ScoringSummaryTest, APeriodWithoutGoalsIsAnEmptyList)
{
    data->period = 2;
    Add(Goal(1, 5, NONE, NONE, 100));
    cPKScoringSummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mEmptyList, 1);
    EXPECT_EQ(List()->mulNumTotalRows, 0u);
    EXPECT_EQ(ScriptOf(PKG, "UP_ARROW"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "DOWN_ARROW"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "summary_empty"), "SHOW");
    // The answer says whether the list belongs to this screen, not whether a cell was written, so
    // it stays true with no goals.
    EXPECT_TRUE(screen->SetCellData(List(), 0, 0));
    // A period with goals takes the empty text away again.
    Tap(0, FE_LTRIGGER);
    EXPECT_EQ(screen->mEmptyList, 0);
    EXPECT_EQ(ScriptOf(PKG, "summary_empty"), "HIDE");
}

TEST_F(ScoringSummaryTest, InTheFirstPeriodTheTriggersAreSilentAndThePeriodChoiceIsHidden)
{
    Add(Goal(1, 5, NONE, NONE, 100));
    cPKScoringSummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ScriptOf(PKG, "PERIOD BUTTON"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "PERIOD TEXT"), "HIDE");
    // Sent straight to the screen with a pad mask in place of Tap, so that the press comes from a
    // pad other than the first: 0x4 is bit 2, which is the index read from mSoundRejectedBits
    // below.
    screen->NotificationMessageBase(FEHashUpper("Pad_RTrigger"), nullptr, 0x4, nullptr);
    EXPECT_EQ(screen->mPeriod, 0);
    EXPECT_EQ(screen->mSoundRejectedBits[2] & (1u << ePKS_R_TRIGGER), 1u << ePKS_R_TRIGGER);
    // Just the right trigger was sent, yet both are marked as refused for that pad; the pads that
    // did not press stay unmarked.
    EXPECT_EQ(screen->mSoundRejectedBits[2] & (1u << ePKS_L_TRIGGER), 1u << ePKS_L_TRIGGER);
    EXPECT_EQ(screen->mSoundRejectedBits[0], 0u);
}

TEST_F(ScoringSummaryTest, OvertimePeriodsAndTieBreakerMatches)
{
    // Without a tie-breaker the screen opens on period - 1, and the overtime number is period - 3,
    // left out when it is 1: period 6 opens on index 5 as "OT 3". With the tie-breaker flag the
    // index is held at 2, whatever the period value.
    const struct {
        int period;
        uint32_t tieBreaker;
        int opens;
        const char* heading;
        int afterRightTrigger;
    } cases[] = {
        {4, 0, 3, "OT", 0},
        {5, 0, 4, "OT 2", 0},
        {6, 0, 5, "OT 3", 0},
        {6, 1, 2, "THIRD PERIOD", 0},  // the shootout's periods are the third
        {2, 0, 1, "SECOND PERIOD", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        data->period = c.period;
        data->tieBreaker = c.tieBreaker;
        cPKScoringSummary* screen = OpenSummary();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mPeriod, c.opens);
        EXPECT_EQ(TextOf(PKG, "HEADING"), c.heading);
        // The screen opens on the last period it offers, so the right trigger must wrap to the
        // first and the left trigger must come back to the same last one.
        Tap(0, FE_RTRIGGER);
        EXPECT_EQ(screen->mPeriod, c.afterRightTrigger);
        Tap(0, FE_LTRIGGER);
        EXPECT_EQ(screen->mPeriod, c.opens);
        pk->FreePackage(PKG);
        Tick(1.0f / 60);
    }
}

TEST_F(ScoringSummaryTest, TieBreakerMatchesStepThroughTheThreeRegularPeriodsOnly)
{
    data->period = 5;
    data->tieBreaker = 1;
    cPKScoringSummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    // Starting from index 2, four presses to the left go 1, 0, 2, 1. The wrap is the point: it
    // lands on 2 and not on 4, although the match's period is 5.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Tap(0, FE_LTRIGGER);
        seen.push_back(screen->mPeriod);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 1}));
}

TEST_F(ScoringSummaryTest, LeavingInAMatchBringsThePauseFrameBackAndOutsideQueuesTheQuit)
{
    pk->LoadPackage("pause_menu_frame.fng");
    Tick(1.0f / 60);
    // Takes the pause frame off the display without freeing it, so that leaving the summary has a
    // loaded frame to bring back. The assertion after it makes sure that a frame found later was
    // really brought back.
    pk->RemPackageFromFeng("pause_menu_frame.fng");
    ASSERT_EQ(Active("pause_menu_frame.fng"), nullptr);
    ASSERT_NE(OpenSummary(), nullptr);
    // Set after the screen has opened, just before the press: it is the context at the time of
    // leaving that decides the way out.
    manager.mContext = eFE_IN_GAME;
    Tap(0, FE_BACK);
    EXPECT_EQ(Active(PKG), nullptr);
    EXPECT_EQ(Idle(PKG), nullptr) << "the summary is not kept idle";
    EXPECT_NE(Active("pause_menu_frame.fng"), nullptr);

    // Outside a match the package's own answer to the quit message closes it.
    manager.mContext = eFE_FRONT_END;
    // The first half put the frame back, so it is removed again; otherwise its absence after the
    // second press would prove nothing.
    pk->RemPackageFromFeng("pause_menu_frame.fng");
    ASSERT_NE(OpenSummary(), nullptr);
    // Listens beside the summary and counts the messages it hears, to show that the quit message
    // went out exactly once.
    RecordingScreen* recorder = AddRecorder();
    Tap(0, FE_BACK);
    EXPECT_EQ(Active(PKG), nullptr);
    EXPECT_EQ(Active("pause_menu_frame.fng"), nullptr);
    EXPECT_EQ(recorder->Count(FEHashUpper("Leave Scoring Summary")), 1u);
}

// Another screen's list is not the summary's to fill.
TEST_F(ScoringSummaryTest, OnlyItsOwnListIsAnswered)
{
    Add(Goal(1, 5, NONE, NONE, 100));
    cPKScoringSummary* screen = OpenSummary();
    ASSERT_NE(screen, nullptr);
    FECodeListBox other;
    EXPECT_FALSE(screen->SetCellData(&other, 0, 0));
    // A null list is refused like a foreign one.
    EXPECT_FALSE(screen->SetCellData(nullptr, 0, 0));
    // The screen's own list is still answered, so the two refusals come from the list passed in
    // and not from the state of the screen.
    EXPECT_TRUE(screen->SetCellData(List(), 0, 0));
}

}  // namespace
