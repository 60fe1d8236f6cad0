// The team comparison's rows and the current match's list of them: the
// away side's value on the left, the home side's on the right, quotients
// of nothing 0, possession in whole seconds, and scrolling with its arrows.
#include <cmath>
#include <limits>
#include <string>

#include "Global/src/fe/overlays/PKGameTeamStats.h"
#include "Global/src/fe/overlays/PKSummaryText.h"
#include "tests/Global/fe/pk_summary_Fixture.h"

using namespace pkgtest;
using namespace sumtest;

namespace {

// A refused row comes back as a marker no real row produces, so a refusal cannot pass for an empty
// value.
std::string Value(const tTeamGameStats& s, unsigned row)
{
    char text[32];
    if (!FormatTeamComparisonValue(s, row, text, sizeof text))
        return "<no row>";
    return text;
}

TEST(TeamComparisonRows, EachRowShowsItsFigures)
{
    // The figures are chosen to give exact quotients: 3 of 8 shots is 37.5, 300 of 400 passes
    // 75.0, 9 of 12 faceoffs 75.0.
    tTeamGameStats s = {};
    s.goals = 3;
    s.shots = 8;
    s.oneTimerGoals = 2;
    s.oneTimers = 5;
    s.hits = 11;
    s.steals = 4;
    s.fightsWon = 1;
    s.fightsTotal = 2;
    s.ppGoals = 1;
    s.ppChances = 3;
    s.shGoals = 1;
    s.pims = 6;
    s.breakawayGoals = 2;
    s.breakawayAttempts = 5;
    s.passesSucceeded = 300;
    s.passesAttempted = 400;
    s.faceoffsSucceeded = 9;
    s.faceoffsAttempted = 12;
    s.possessionTime = 125.7f;
    // The position in this table is the row number. Rows 2, 12 and 14 are percentages worked out
    // from counts that stand in other rows.
    const char* const expected[NUM_TEAM_COMPARISON_ROWS] = {"3",  "8",  "37.5", "2/5", "11",   "4",   "1/2",  "1/3",
                                                            "1",  "6",  "2/5",  "300", "75.0", "9/12", "75.0", "2:05"};
    for (unsigned row = 0; row < NUM_TEAM_COMPARISON_ROWS; ++row)
        EXPECT_EQ(Value(s, row), expected[row]) << TeamComparisonLabel(row);
    // Valid rows are 0 to 15. One past the end, the formatter answers false and the label is null,
    // so callers must check both before use.
    EXPECT_EQ(Value(s, NUM_TEAM_COMPARISON_ROWS), "<no row>");
    EXPECT_EQ(TeamComparisonLabel(NUM_TEAM_COMPARISON_ROWS), nullptr);
    // Row 5 shows the steals field under this label.
    EXPECT_STREQ(TeamComparisonLabel(5), "Stick Checks");
    EXPECT_STREQ(TeamComparisonLabel(15), "Time of Possession");
}

TEST(TeamComparisonRows, QuotientsOfNothingAreNought)
{
    const tTeamGameStats s = {};
    // All three percentage rows have a divisor of zero here and must print 0.0 and not a NaN.
    EXPECT_EQ(Value(s, 2), "0.0");
    EXPECT_EQ(Value(s, 12), "0.0");
    EXPECT_EQ(Value(s, 14), "0.0");
}

TEST(TeamComparisonRows, PossessionCountsWholeSeconds)
{
    // Fractions are cut off, so 59.9 stays under a minute. Negative values and NaN count as 0.
    // Infinity is held at ten million seconds: 166666 x 60 + 40 = 10000000, which still fits the
    // 16 characters given.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {125.7f, "2:05"},
        {59.9f, "0:59"},
        {60.0f, "1:00"},
        {0.5f, "0:00"},
        {-3.0f, "0:00"},
        {std::numeric_limits<float>::quiet_NaN(), "0:00"},
        {std::numeric_limits<float>::infinity(), "166666:40"},  // a damaged figure stays printable
    };
    for (const auto& c : cases) {
        char text[16];
        FormatPossession(c.seconds, text, sizeof text);
        EXPECT_EQ(std::string(text), c.shown) << c.seconds;
    }
}

constexpr const char* PKG = "stats_menu.fng";

class TeamStatsTest : public SummaryTest {
protected:
    cPKGameTeamStats* OpenStats()
    {
        if (!Open(PKG))
            return nullptr;
        return dynamic_cast<cPKGameTeamStats*>(pk->FindPackage(PKG));
    }
};

TEST_F(TeamStatsTest, TheAwaySideIsOnTheLeftAndTheHomeSideOnTheRight)
{
    game->GetTeamGameStats(eHOME)->goals = 4;
    game->GetTeamGameStats(eHOME)->shots = 10;
    game->GetTeamGameStats(eAWAY)->goals = 1;
    // A goal without a shot gives the away side a zero divisor in a live list, next to the home
    // side's 4 of 10, 40.0.
    game->GetTeamGameStats(eAWAY)->shots = 0;
    game->GetTeamGameStats(eAWAY)->possessionTime = 125.7f;
    cPKGameTeamStats* screen = OpenStats();
    ASSERT_NE(screen, nullptr);
    FECodeListBox* list = screen->mStatsList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mulNumTotalRows, 16u);
    // Column 0 is the away side, column 1 the label and column 2 the home side. The values differ
    // between the sides, so exchanged columns would fail.
    const struct {
        unsigned row;
        const char* away;
        const char* label;
        const char* home;
    } rows[] = {{0, "1", "Goals", "4"}, {1, "0", "Shots", "10"}, {2, "0.0", "Shooting %", "40.0"}};
    for (const auto& r : rows) {
        EXPECT_EQ(Cell(list, 0, r.row), r.away);
        EXPECT_EQ(Cell(list, 1, r.row), r.label);
        EXPECT_EQ(Cell(list, 2, r.row), r.home);
    }
    // The last row scrolls into view with the figures of the moment.
    for (int i = 0; i < 8; ++i)
        Tap(0, FE_DOWN);
    // Row 15 is the last of the sixteen. The home side's possession was never set and reads 0:00.
    EXPECT_EQ(Cell(list, 1, 15), "Time of Possession");
    EXPECT_EQ(Cell(list, 0, 15), "2:05");
    EXPECT_EQ(Cell(list, 2, 15), "0:00");
}

TEST_F(TeamStatsTest, TheArrowsFollowTheFirstVisibleRow)
{
    cPKGameTeamStats* screen = OpenStats();
    ASSERT_NE(screen, nullptr);
    FECodeListBox* list = screen->mStatsList;
    ASSERT_NE(list, nullptr);
    // The furthest first row. It must be over 1, so that there is at least one position with rows
    // hidden both above and below, where both arrows pulse.
    const int beyond = static_cast<int>(list->mulNumTotalRows - list->mulNumVisibleRows);
    ASSERT_GT(beyond, 1);
    EXPECT_EQ(ScriptOf(PKG, "ARROW UP"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "ARROW DOWN"), "PULSE");
    // Two presses more than the list can take. The screen keeps its own row index beside the
    // list's, and neither may count on past the end.
    for (int i = 1; i <= beyond + 2; ++i) {
        Tap(0, FE_DOWN);
        const int first = i < beyond ? i : beyond;
        EXPECT_EQ(screen->mRowIndex, first);
        EXPECT_EQ(static_cast<int>(list->mulCurrentVirtualRow), first) << "the list and the screen in step";
        EXPECT_EQ(ScriptOf(PKG, "ARROW UP"), "PULSE");
        EXPECT_EQ(ScriptOf(PKG, "ARROW DOWN"), first == beyond ? "HIDE" : "PULSE");
    }
    // The first press up must move at once to beyond - 1. Had the surplus presses been counted,
    // the index would lag behind the list here.
    for (int i = beyond - 1; i >= 0; --i) {
        Tap(0, FE_UP);
        EXPECT_EQ(screen->mRowIndex, i);
        EXPECT_EQ(static_cast<int>(list->mulCurrentVirtualRow), i);
    }
    EXPECT_EQ(ScriptOf(PKG, "ARROW UP"), "HIDE");
    EXPECT_EQ(ScriptOf(PKG, "ARROW DOWN"), "PULSE");
}

TEST_F(TeamStatsTest, ARowOutsideTheListReadsMissingAndAnotherListIsNotAnswered)
{
    cPKGameTeamStats* screen = OpenStats();
    ASSERT_NE(screen, nullptr);
    // The screen writes 16-bit characters, unlike the row formatter, so the checks look at single
    // characters.
    short text[16];
    screen->GetStats(eHOME, 16, text, 16);
    EXPECT_EQ(text[0], 'M');
    // The buffer still holds the text of the call before, so a 0 in front proves that the
    // terminator was written.
    screen->GetStats(eNO_SIDES, 0, text, 16);
    EXPECT_EQ(text[0], 0) << "a side without a team has no figures";
    FECodeListBox other;
    EXPECT_FALSE(screen->SetCellData(&other, 0, 0));
}

}  // namespace
