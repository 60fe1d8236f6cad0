// The league and team statistics browser on a synthetic league: it opens on
// the league's skaters by points, sorts on any column either way, by name on
// the name column, swaps to the goalies, steps through the teams with the
// triggers, and formats every figure without dividing by zero.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/overlays/PKStats.h"
#include "tests/Global/fe/pk_stats_Fixture.h"

using namespace statstest;

namespace {

// The tests drive the browser with taps on pad 0, then compare three things: the screen's own
// fields, the texts and scripts of the package, and the order held by cDBSort with the records
// behind it.
class StatsLeagueTest : public StatsTest {
protected:
    // Returns null when the package does not open or is not a cPKStats, so callers assert on the
    // result before using it. The area, mode and user team must be set before this call, because
    // the opening view depends on them.
    cPKStats* OpenStats()
    {
        if (!Open("stats.fng"))
            return nullptr;
        return dynamic_cast<cPKStats*>(pk->FindPackage("stats.fng"));
    }
    // The visible rows' values of one column, top first.
    std::vector<int> Column(cPKStats* s, unsigned column, unsigned rows = 10)
    {
        std::vector<int> v;
        // The list row at the top of the view is the target row less the highlight's place in the
        // view: with target 14 and highlight 9, the rows read are 5 to 14. The second bound stops
        // at the end of a short list. atoi drops a fraction, so this suits whole-number columns
        // only.
        for (unsigned r = 0; r < rows && r < s->mSortedItemsCount; ++r)
            v.push_back(std::atoi(Cell(s->mStatsList, column, s->mNameList->mulTargetRow - s->mRowIndex + r).c_str()));
        return v;
    }
    std::vector<std::string> Names(cPKStats* s, unsigned rows = 10)
    {
        std::vector<std::string> v;
        for (unsigned r = 0; r < rows && r < s->mSortedItemsCount; ++r)
            v.push_back(Cell(s->mNameList, 0, r));
        return v;
    }
    // The league's best and worst skater points of a block of records.
    std::pair<int, int> PointsRange(bool playoffRecords, unsigned teamCount)
    {
        int best = -1, worst = INT_MAX;
        // Covers roster indexes 0 to teamCount - 1 and skips the goalie slots, since the screen's
        // skater list leaves goalies out. The result is computed straight from the records, so it
        // checks the sort independently.
        for (unsigned t = 0; t < teamCount; ++t)
            for (unsigned slot = FE_ROSTER_GOALIE_SLOTS; slot < FE_ROSTER_SLOTS; ++slot) {
                const tFERosterStats* st = rosters->GetRosterStats(t);
                const tPlayerTotalStats& s = playoffRecords ? st->playoff[slot] : st->season[slot];
                best = std::max(best, s.goals + s.assists);
                worst = std::min(worst, s.goals + s.assists);
            }
        return {best, worst};
    }
    void Press(uint32_t bits) { Tap(0, bits); }
};

// Covers the state before any input: league view, points column, largest first, highlight on the
// top row.
TEST_F(StatsLeagueTest, ASeasonOpensOnTheLeaguesSkatersWithTheMostPointsFirst)
{
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsLeagueView());
    EXPECT_EQ(s->mLeague, eSEASON_LEAGUE);
    // 30 teams with 21 skaters each make 630 rows; the goalies are not counted.
    EXPECT_EQ(s->mSortedItemsCount, 30u * 21u);
    EXPECT_EQ(TextOf("stats.fng", "PLAYER POSITION"), "League");
    EXPECT_EQ(TextOf("stats.fng", "PLAYER TYPE"), "PLAYERS");
    EXPECT_EQ(TextOf("stats.fng", "HELP TOGGLE"), "View Goalies");
    // The highlight stands on the sort column, "PTS".
    EXPECT_EQ(s->mHeadingList->mulTargetColumn, 3u);
    EXPECT_EQ(s->mColumnIndex, 3);
    EXPECT_EQ(Cell(s->mHeadingList, 3, 0), "PTS");
    EXPECT_EQ(TextOf("stats.fng", "STATISTIC TYPE"), "Points");
    EXPECT_EQ(TextOf("stats.fng", "RANK"), "1");
    // The bar's position is the column index plus 2, because position 1 belongs to the name column
    // at index -1. Column 3 therefore stands at position 5.
    EXPECT_EQ(ScriptOf("stats.fng", "VERTICAL BAR", {"POSITION 5"}), "POSITION 5");
    EXPECT_EQ(ScriptOf("stats.fng", "HORIZONTAL BAR", {"POSITION 1"}), "POSITION 1");

    const std::vector<int> points = Column(s, 3);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points[0], PointsRange(false, 30).first);
    EXPECT_GT(points[0], 0) << "the league's totals are there to sort";
    // Sorted when read backwards means largest first, with equal neighbours allowed.
    EXPECT_TRUE(std::is_sorted(points.rbegin(), points.rend()));
    // Each row's name is the player its values belong to.
    for (unsigned r = 0; r < 10; ++r) {
        // The sort gives the team and roster slot of row r. Name and points are both looked up
        // from that pair, so a list that moved its names without its values would fail here.
        const tPlayerRelation* p = cDBSort::mDBSortInstance->GetLeaguePlayer(r, eDESCENDANT);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Cell(s->mNameList, 0, r), NameOf(p->teamIndex, p->rosterIndex)) << r;
        const tPlayerTotalStats& t = rosters->GetRosterStats(p->teamIndex)->season[p->rosterIndex];
        EXPECT_EQ(points[r], t.goals + t.assists) << r;
    }
}

TEST_F(StatsLeagueTest, SortingTheSortColumnAgainReversesItAndAnotherColumnKeepsTheDirection)
{
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    const auto [best, worst] = PointsRange(false, 30);
    // With equal totals everywhere, both directions would look the same and the test would prove
    // nothing.
    ASSERT_LT(worst, best);

    // Accepting on the column that is already the sort column flips the direction.
    Press(FEB_ACCEPT);
    EXPECT_EQ(s->mDirection, eASCENDANT);
    EXPECT_EQ(s->mSortField, 3u);
    std::vector<int> points = Column(s, 3);
    EXPECT_EQ(points[0], worst);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
    // The rank counts from the best player in either direction, so the worst of 630 skaters, now
    // on top, shows 630 and not 1.
    EXPECT_EQ(TextOf("stats.fng", "RANK"), std::to_string(30 * 21)) << "the top row is last of the order";

    Press(FEB_ACCEPT);
    EXPECT_EQ(s->mDirection, eDESCENDANT);
    EXPECT_EQ(Column(s, 3)[0], best);
    EXPECT_EQ(TextOf("stats.fng", "RANK"), "1");

    // One column right is "1T"; sorting it keeps the direction chosen.
    Press(FEB_ACCEPT);
    // Moving the highlight changes only the help line; the sort changes at the next accept. That
    // accept lands on a new column, so it keeps the ascending direction instead of flipping it.
    Press(FEB_RIGHT);
    EXPECT_EQ(TextOf("stats.fng", "STATISTIC TYPE"), "One-Timer Goals");
    Press(FEB_ACCEPT);
    EXPECT_EQ(s->mSortField, 4u);
    EXPECT_EQ(s->mDirection, eASCENDANT);
    const std::vector<int> oneTimers = Column(s, 4);
    EXPECT_TRUE(std::is_sorted(oneTimers.begin(), oneTimers.end()));
}

TEST_F(StatsLeagueTest, TheNameColumnSortsByLastNameLaterLettersFirstUntilReversed)
{
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    // From the points column at index 3, four steps pass 2, 1 and 0 and end on the name column at
    // -1.
    for (int i = 0; i < 4; ++i)
        Press(FEB_LEFT);
    EXPECT_EQ(s->mColumnIndex, -1);
    EXPECT_EQ(TextOf("stats.fng", "STATISTIC TYPE"), "PLAYER");
    EXPECT_EQ(ScriptOf("stats.fng", "ARROW_LEFT", {"PULSE", "HIDE"}), "HIDE");
    EXPECT_EQ(ScriptOf("stats.fng", "VERTICAL BAR", {"POSITION 1"}), "POSITION 1");
    // Further left is refused: the highlight stays.
    Press(FEB_LEFT);
    EXPECT_EQ(s->mColumnIndex, -1);

    // Last names are read through the sort's order because the ordering is by last name alone,
    // while the cells are compared separately with NameOf.
    auto lastNames = [&](eSortDirection dir) {
        std::vector<std::string> v;
        for (unsigned r = 0; r < 10; ++r) {
            const tPlayerRelation* p = cDBSort::mDBSortInstance->GetLeaguePlayer(r, dir);
            v.push_back(cPackage::GetPlayer(p->teamIndex, p->rosterIndex)->lastName);
        }
        return v;
    };
    Press(FEB_ACCEPT);
    // The name column was not the sort column yet, so the first accept keeps the descending
    // direction: later letters come first. The second accept reverses it.
    EXPECT_EQ(s->mDirection, eDESCENDANT);
    std::vector<std::string> names = lastNames(eDESCENDANT);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend())) << names.front() << " .. " << names.back();
    for (unsigned r = 0; r < 10; ++r) {
        const tPlayerRelation* p = cDBSort::mDBSortInstance->GetLeaguePlayer(r, eDESCENDANT);
        EXPECT_EQ(Cell(s->mNameList, 0, r), NameOf(p->teamIndex, p->rosterIndex));
    }
    Press(FEB_ACCEPT);
    EXPECT_EQ(s->mDirection, eASCENDANT);
    names = lastNames(eASCENDANT);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front() << " .. " << names.back();

    // Back on the values, the help line describes the column again.
    Press(FEB_RIGHT);
    EXPECT_EQ(s->mColumnIndex, 0);
    EXPECT_EQ(TextOf("stats.fng", "STATISTIC TYPE"), "Games Played");
}

// Swapping the player type replaces the column set and resets the sort to field 0, so the
// highlight also leaves the points column. Swapping back must restore the skaters' 30 columns and
// 630 rows.
TEST_F(StatsLeagueTest, TheFaceButtonSwapsToTwentyGoalieColumnsSortedByGamesPlayed)
{
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    Press(FEB_OPTIONAL1);
    EXPECT_EQ(s->mPlayerType, eGOALIE_TYPE);
    EXPECT_EQ(s->mSortFieldCount, 20u);
    EXPECT_EQ(s->mHeadingList->mulNumTotalColumns, 20u);
    // Two goalies for each of the 30 teams: 60 rows.
    EXPECT_EQ(s->mSortedItemsCount, 30u * 2u);
    EXPECT_EQ(s->mSortField, 0u);
    EXPECT_EQ(s->mColumnIndex, 0);
    EXPECT_EQ(s->mHeadingList->mulTargetColumn, 0u);
    EXPECT_EQ(TextOf("stats.fng", "PLAYER TYPE"), "GOALIES");
    EXPECT_EQ(TextOf("stats.fng", "HELP TOGGLE"), "View Players");
    EXPECT_EQ(TextOf("stats.fng", "STATISTIC TYPE"), "Games Played");
    const char* headings[] = {"GP", "SA", "GA", "GAA", "SV%", "SO"};
    for (unsigned c = 0; c < 6; ++c)
        EXPECT_EQ(Cell(s->mHeadingList, c, 0), headings[c]);
    const std::vector<int> games = Column(s, 0);
    EXPECT_TRUE(std::is_sorted(games.rbegin(), games.rend()));

    // The goals-against average sorts smallest first in the first direction.
    for (int i = 0; i < 3; ++i)
        Press(FEB_RIGHT);
    // The direction stays descending on a newly chosen column, yet for this figure descending
    // means best first, which is the smallest average. The check below therefore expects rising
    // values.
    Press(FEB_ACCEPT);
    EXPECT_EQ(s->mSortField, 3u);
    EXPECT_EQ(s->mDirection, eDESCENDANT);
    std::vector<double> gaa;
    for (unsigned r = 0; r < 10; ++r)
        gaa.push_back(std::atof(Cell(s->mStatsList, 3, r).c_str()));
    EXPECT_TRUE(std::is_sorted(gaa.begin(), gaa.end()));

    Press(FEB_OPTIONAL1);
    EXPECT_EQ(s->mPlayerType, ePLAYER_TYPE);
    EXPECT_EQ(s->mSortFieldCount, 30u);
    EXPECT_EQ(s->mSortedItemsCount, 30u * 21u);
}

TEST_F(StatsLeagueTest, TheTriggersStepThroughTheTeamsAndTheLeagueAndWrapAtBothEnds)
{
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    Press(FEB_ACCEPT);  // ascending; every step goes back to descending
    // Displays 0 to 29 are the teams and 30 is the league, where the screen starts. A right step
    // from 30 wraps to 0 and a left step from 0 wraps back to 30; the other steps cover plain
    // moves both ways.
    const struct {
        uint32_t trigger;
        unsigned display;
    } steps[] = {
        {FEB_RIGHT_TRIGGER1, 0}, {FEB_LEFT_TRIGGER1, 30}, {FEB_LEFT_TRIGGER1, 29},
        {FEB_LEFT_TRIGGER1, 28}, {FEB_RIGHT_TRIGGER1, 29}, {FEB_RIGHT_TRIGGER1, 30},
    };
    for (const auto& step : steps) {
        Press(step.trigger);
        EXPECT_EQ(s->mDisplayType, step.display);
        // Each step sorts afresh, largest first, and puts the highlight back on the top row,
        // whatever the previous view had.
        EXPECT_EQ(s->mDirection, eDESCENDANT);
        EXPECT_EQ(s->mRowIndex, 0);
        if (step.display == 30) {
            EXPECT_EQ(s->mSortedItemsCount, 30u * 21u);
            EXPECT_EQ(TextOf("stats.fng", "PLAYER POSITION"), "League");
            continue;
        }
        // The display number is a position in the season's team list, not a team index, so it goes
        // through mTeams before any roster or name lookup.
        const unsigned team = season->mTeams[step.display];
        EXPECT_EQ(s->GetTeamIndex(), team);
        EXPECT_EQ(s->mSortedItemsCount, 21u);
        EXPECT_EQ(TextOf("stats.fng", "PLAYER POSITION"), teams->GetTeam(static_cast<int>(team))->city);
        // A team's rows are its own skaters.
        for (unsigned r = 0; r < 10; ++r) {
            // In a team view the sort yields a slot of that one roster, so the team index comes
            // from the screen's display; the league view needs GetLeaguePlayer, which gives both.
            const uint32_t slot = cDBSort::mDBSortInstance->GetRosterIndex(r, eDESCENDANT);
            EXPECT_EQ(Cell(s->mNameList, 0, r), NameOf(team, slot));
        }
    }
}

TEST_F(StatsLeagueTest, AFranchiseShowsTheUsersTeamAndItsTriggersDoNothing)
{
    // Area and team are set before opening, since the screen picks its league and its team from
    // them.
    manager.mFEArea = eFE_FRANCHISE;
    cPackage::mScratchData.teamIndex = 7;
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mLeague, eFRANCHISE_LEAGUE);
    EXPECT_FALSE(s->IsLeagueView());
    EXPECT_EQ(s->GetTeamIndex(), 7u);
    EXPECT_EQ(TextOf("stats.fng", "PLAYER POSITION"), teams->GetTeam(7)->city);
    Press(FEB_RIGHT_TRIGGER1);
    Press(FEB_LEFT_TRIGGER1);
    EXPECT_EQ(s->mDisplayType, 0u);
    EXPECT_EQ(s->GetTeamIndex(), 7u);
}

TEST_F(StatsLeagueTest, APlayoffShowsItsSixteenTeamsFromThePlayoffRecords)
{
    // The mode must be set before the screen opens; it is what turns the league into a playoff
    // here.
    cPackage::mScratchData.mode = 1;
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mLeague, ePLAYOFF_LEAGUE);
    // Sixteen teams plus the league view. The league view is display 16, so one step left lands on
    // display 15, the last playoff team.
    EXPECT_EQ(s->mDisplayTypeCount, 17u);
    EXPECT_TRUE(s->IsLeagueView());
    EXPECT_EQ(s->mSortedItemsCount, 16u * 21u);
    // The first argument selects the playoff records, so totals taken from the season records
    // would not pass unless they happened to agree.
    EXPECT_EQ(Column(s, 3)[0], PointsRange(true, 16).first);
    Press(FEB_LEFT_TRIGGER1);
    EXPECT_EQ(s->mDisplayType, 15u);
    EXPECT_EQ(s->GetTeamIndex(), playoff->mTeams[15]);
}

TEST_F(StatsLeagueTest, TheHighlightFollowsTheRowsAndTheRankCountsThem)
{
    cPKStats* s = OpenStats();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ScriptOf("stats.fng", "ARROW_UP", {"PULSE", "HIDE"}), "HIDE");
    for (int i = 0; i < 3; ++i)
        Press(FEB_DOWN);
    // The highlight's place counts from 0, while the rank and the bar's position count from 1:
    // place 3 shows rank 4 and position 4.
    EXPECT_EQ(s->mRowIndex, 3);
    EXPECT_EQ(s->mNameList->mulTargetRow, 3u);
    EXPECT_EQ(s->mStatsList->mulTargetRow, 3u);
    EXPECT_EQ(TextOf("stats.fng", "RANK"), "4");
    EXPECT_EQ(ScriptOf("stats.fng", "HORIZONTAL BAR", {"POSITION 4"}), "POSITION 4");
    EXPECT_EQ(ScriptOf("stats.fng", "ARROW_DOWN", {"PULSE", "HIDE"}), "PULSE");
    Press(FEB_UP);
    EXPECT_EQ(TextOf("stats.fng", "RANK"), "3");
    EXPECT_EQ(ScriptOf("stats.fng", "HORIZONTAL BAR", {"POSITION 3"}), "POSITION 3");
    // Past the view's last row the lists move and the highlight stays.
    for (int i = 0; i < 12; ++i)
        Press(FEB_DOWN);
    // From row 2, twelve steps reach row 14. The highlight stops at 9, the last of the ten visible
    // rows, so the list has moved by five and its top row is 5. The up arrow pulses because rows
    // now lie above the view.
    EXPECT_EQ(s->mRowIndex, 9);
    EXPECT_EQ(s->mNameList->mulTargetRow, 14u);
    EXPECT_EQ(TextOf("stats.fng", "RANK"), "15");
    EXPECT_EQ(ScriptOf("stats.fng", "ARROW_UP", {"PULSE", "HIDE"}), "PULSE");
    const tPlayerRelation* p = cDBSort::mDBSortInstance->GetLeaguePlayer(14, eDESCENDANT);
    EXPECT_EQ(Cell(s->mNameList, 0, 14), NameOf(p->teamIndex, p->rosterIndex));
}

// Each area opens a fresh screen and sends it three messages: the first asks for the destination,
// the others for the trigger and help displays.
TEST_F(StatsLeagueTest, BackingOutAsksForTheCentralScreenOfTheArea)
{
    const struct {
        eFE_AREAS area;
        const char* destination;
    } cases[] = {
        {eFE_FRANCHISE, "Go To Globe"},
        {eFE_SEASON, "Go To Season Central"},
        {eFE_ARCADE, "Go To Season Central"},
        // The playoff has no user team left to play: its final screen.
        {eFE_PLAYOFF, "Go To Velmont Cup Central"},
        // No round-robin bracket runs: counted as not done.
        {eFE_TOURNEY, "Go To Tourney Central"},
    };
    for (const auto& c : cases) {
        manager.mFEArea = c.area;
        cPKStats* s = OpenStats();
        ASSERT_NE(s, nullptr);
        // Nothing may be left from the previous case, or the comparisons of the whole queue below
        // would fail.
        ASSERT_TRUE(Queued().empty());
        s->NotificationMessage(FEHashUpper("BACK OUT"), nullptr, 1, nullptr);
        EXPECT_EQ(Queued(), std::vector<unsigned>{FEHashUpper(c.destination)}) << c.destination;
        s->NotificationMessage(FEHashUpper("Call For Triggers"), nullptr, 1, nullptr);
        s->NotificationMessage(FEHashUpper("SHOW PLSTATS HELP"), nullptr, 1, nullptr);
        // The queue is not emptied between the messages, so the destination is still its first
        // entry and the order of the rest matters.
        std::vector<unsigned> expected = {FEHashUpper(c.destination)};
        // A franchise shows one team and its triggers do nothing, so no trigger display is asked
        // for.
        if (c.area != eFE_FRANCHISE)
            expected.push_back(FEHashUpper("show triggers"));
        expected.push_back(FEHashUpper(c.area == eFE_FRANCHISE ? "SHOW PLSTATS FRANCHISE" : "SHOW PLSTATS SEASON"));
        EXPECT_EQ(Queued(), expected) << c.destination;
        // Freeing the packages and running one frame lets the next case open the same package
        // anew.
        pk->FreeAllPackages();
        Tick(1.0f / 60);
    }
}

// Calls the formatter directly, without a screen or a database, so each record sets just the
// fields its figures read.
TEST(StatsLeagueFormat, EveryFigureHasItsFormatAndAZeroDivisorShowsZero)
{
    tPlayerTotalStats none{};
    tPlayerTotalStats skater{};
    skater.goals = 3;
    skater.shots = 12;
    skater.u.p.breakAwayGoals = 2;
    skater.u.p.breakaways = 5;
    skater.fightsWon = 3;
    skater.fightsLost = 1;
    skater.u.p.plusMinus = -4;
    skater.u.p.faceoffsWon = 7;
    skater.u.p.faceoffsTaken = 20;
    tPlayerTotalStats goalie{};
    goalie.gamesPlayed = 20;
    goalie.u.g.wins = 10;
    goalie.u.g.ties = 2;
    goalie.u.g.shotsAgainst = 30;
    goalie.u.g.goalsAgainst = 3;
    goalie.secondsPlayed = 2.0f;
    tPlayerTotalStats beaten{};
    beaten.u.g.shotsAgainst = 4;
    beaten.u.g.goalsAgainst = 5;  // a damaged record
    // Worked figures: scoring 3 / 12 = 25.0; faceoffs 7 / 20 = 35.0; wins with a tie as half, (10
    // + 1) / 20 = 0.550; saves (30 - 3) / 30 = 0.900. More goals than shots must go negative, (4 -
    // 5) / 4 = -0.250, and not wrap round. Fights show wins over all fights, 3 of 3 + 1. A code
    // the formatter has no case for gives "DEF".
    const struct {
        const tPlayerTotalStats* stats;
        eSortField code;
        const char* text;
    } cases[] = {
        {&none, eSORT_PLAYER_TOTAL_SCORING_PCTG, "0.0"},
        {&none, eSORT_PLAYER_TOTAL_WIN_PCTG, "0.000"},
        {&none, eSORT_PLAYER_TOTAL_GAA, "0.00"},
        {&none, eSORT_PLAYER_TOTAL_SAVE_PCTG, "0.000"},
        {&none, eSORT_PLAYER_TOTAL_PASS_PCTG, "0.0"},
        {&skater, eSORT_PLAYER_TOTAL_SCORING_PCTG, "25.0"},
        {&skater, eSORT_PLAYER_TOTAL_BREAKAWAYS, "2/5"},
        {&skater, eSORT_PLAYER_TOTAL_FIGHTS, "3/4"},
        {&skater, eSORT_PLAYER_TOTAL_PLUS_MINUS, "-4"},
        {&skater, eSORT_PLAYER_TOTAL_FACEOFFS, "7"},
        {&skater, eSORT_PLAYER_TOTAL_FACEOFF_PCTG, "35.0"},
        {&skater, eSORT_PLAYER_TOTAL_POINTS, "3"},
        {&goalie, eSORT_PLAYER_TOTAL_WIN_PCTG, "0.550"},
        {&goalie, eSORT_PLAYER_TOTAL_SAVE_PCTG, "0.900"},
        {&goalie, eSORT_PLAYER_TOTAL_GAA, "1.50"},
        {&beaten, eSORT_PLAYER_TOTAL_SAVE_PCTG, "-0.250"},
        {&skater, eSORT_PLAYER_TOTAL_POSTS_HIT, "DEF"},
        {&skater, eSORT_LEAGUE_PLAYER_TOTAL_GOALS, "DEF"},
    };
    for (const auto& c : cases) {
        char out[32];
        FormatPlayerTotalStat(*c.stats, c.code, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.code;
    }
}

}  // namespace
