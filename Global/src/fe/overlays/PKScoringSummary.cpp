/*
 * Lists the goals of one period as blocks of text lines in a single list. InitList adds up the
 * block lengths to size the list; SetCellData later gets a row, has FindLine walk the same blocks
 * to the goal and the line within it, and Line turns that into text and colour. Counting and
 * lookup both rely on BlockLength and on the same period filter, so they must change together. The
 * goals are read from the summary database afresh for each cell.
 */
#include "Global/src/fe/overlays/PKScoringSummary.h"

#include <cstdio>
#include <cstring>

#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/PKPeriodSummary.h"
#include "Global/src/fe/overlays/PKSummarySupport.h"
#include "Global/src/fe/overlays/PKSummaryText.h"

namespace {

constexpr unsigned RED = 0xFFFF0000u;
constexpr unsigned CYAN = 0xFF00FFFFu;
constexpr unsigned YELLOW = 0xFFFFF000u;
constexpr unsigned WHITE = 0xFFFFFFFFu;
constexpr uint8_t NO_ASSIST = 255;
constexpr size_t LINE_TEXT = 128;

bool HasHeader(const tGoalSummary& g)
{
    return g.strength != 0 || g.emptynetgoal != 0;
}

unsigned BlockLength(const tGoalSummary& g)
{
    return 6u + (HasHeader(g) ? 1u : 0u) + (g.assist2PlayerIndex != NO_ASSIST ? 1u : 0u);
}

// The goals of one of the team's roster slots in its season or playoff
// totals; 0 for a team or slot the tables do not hold.
int TotalGoals(unsigned teamIndex, unsigned slot, bool playoff)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    // The bounds are tested before GetRosterStats because both indices come straight from a goal
    // record.
    if (!rosters || !rosters->mRosterStatsDB || slot >= static_cast<unsigned>(FE_ROSTER_ENTRIES) ||
        teamIndex >= static_cast<unsigned>(rosters->GetTableSize()))
        return 0;
    const tFERosterStats* stats = rosters->GetRosterStats(teamIndex);
    return playoff ? stats->playoff[slot].goals : stats->season[slot].goals;
}

}  // namespace

cPKScoringSummary::cPKScoringSummary(const char* packageName)
    : cPKPeriodList(packageName, "Leave Scoring Summary", "QUIT SCORING SUMMARY"), mScoreList(nullptr)
{
    // Found before Open(): InitList and SetCellData both work on mScoreList, and SetCellData
    // refuses every list while it is null.
    mScoreList = summary::FindList(*this, "ScoreList");
    Open();
}

void cPKScoringSummary::InitList()
{
    unsigned rows = 0;
    const unsigned count = mDBSummary ? mDBSummary->mGoalsSummary.mCurrentSize : 0u;
    for (unsigned i = 0; i < count; ++i) {
        const tGoalSummary g = mDBSummary->GetGoal(i);
        // Goal records count periods from 1, mPeriod from 0.
        if (g.period == mPeriod + 1)
            rows += BlockLength(g);
    }
    FillList(mScoreList, rows);
}

bool cPKScoringSummary::FindLine(unsigned row, tGoalSummary* goal, unsigned* line) const
{
    const unsigned count = mDBSummary ? mDBSummary->mGoalsSummary.mCurrentSize : 0u;
    for (unsigned i = 0; i < count; ++i) {
        const tGoalSummary g = mDBSummary->GetGoal(i);
        if (g.period != mPeriod + 1)
            continue;
        const unsigned length = BlockLength(g);
        if (row < length) {
            *goal = g;
            // A block without a header line starts at the team's line.
            *line = HasHeader(g) ? row : row + 1;
            return true;
        }
        row -= length;
    }
    return false;
}

void cPKScoringSummary::GetGoalsThisYear(const tGoalSummary* goal, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (!goal)
        return;
    // This game's goals are added to the stored total: 2 in the game on top of 10 stored show 12.
    const int game = static_cast<int>(goal->thisGame);
    switch (pFEManager ? pFEManager->mFEArea : eFE_NO_AREA) {
    case eFE_ARCADE: std::snprintf(out, size, str_GOALS_THIS_GAME, game); break;
    case eFE_FRANCHISE:
        // In a franchise only the user's team gets the running total; an opponent's scorer shows
        // the goals of this game.
        if (goal->teamIndex == mScratchData.teamIndex)
            std::snprintf(out, size, str_GOALS_THIS_FRANCHISE,
                          game + TotalGoals(goal->teamIndex, goal->goalPlayerIndex, false));
        else
            std::snprintf(out, size, str_GOALS_THIS_GAME, game);
        break;
    case eFE_SEASON:
    case eFE_TOURNEY:
        std::snprintf(out, size, str_GOALS_THIS_SEASON, game + TotalGoals(goal->teamIndex, goal->goalPlayerIndex, false));
        break;
    case eFE_PLAYOFF:
        std::snprintf(out, size, str_GOALS_THIS_PLAYOFFS, game + TotalGoals(goal->teamIndex, goal->goalPlayerIndex, true));
        break;
    default: break;
    }
}

bool cPKScoringSummary::Line(const tGoalSummary& g, unsigned line, char* out, size_t size, unsigned* colour)
{
    out[0] = 0;
    char name[48];
    int jersey = 0;
    switch (line) {
    case 0:
        *colour = RED;
        // An empty net takes precedence over the strength, and a strength of 3 or more falls back
        // to the first text.
        std::snprintf(out, size, "%s",
                      g.emptynetgoal != 0 ? str_OL_GOAL_EMPTYNET : str_OL_GOAL_TEAMSTRENGTH[g.strength < 3 ? g.strength : 0]);
        return true;
    case 1:
        *colour = CYAN;
        periodsummary::TeamFullName(g.teamIndex, out, size);
        return true;
    case 2: {
        *colour = WHITE;
        int minutes = 0, seconds = 0;
        periodsummary::ElapsedTime(periodsummary::DisplayedPeriodLength(), g.time, &minutes, &seconds);
        std::snprintf(out, size, str_TIME_OF_GOAL, minutes, seconds);
        return true;
    }
    case 3:
        *colour = YELLOW;
        periodsummary::PlayerOf(g.teamIndex, g.goalPlayerIndex, &jersey, name, sizeof name);
        std::snprintf(out, size, str_SCORED_BY, jersey, name);
        return true;
    case 4:
        *colour = CYAN;
        GetGoalsThisYear(&g, out, size);
        return true;
    case 5:
        // The unassisted form takes the assisted one's white: a cell the
        // list reuses would keep whatever colour its last line had.
        *colour = WHITE;
        if (g.assist1PlayerIndex == NO_ASSIST) {
            std::snprintf(out, size, "%s", str_OL_UNASSISTED);
            return true;
        }
        periodsummary::PlayerOf(g.teamIndex, g.assist1PlayerIndex, &jersey, name, sizeof name);
        std::snprintf(out, size, str_ASSIST1, jersey, name);
        if (g.assist2PlayerIndex != NO_ASSIST)
            std::snprintf(out + std::strlen(out), size - std::strlen(out), ",");
        return true;
    case 6:
        *colour = WHITE;
        if (g.assist2PlayerIndex != NO_ASSIST) {
            periodsummary::PlayerOf(g.teamIndex, g.assist2PlayerIndex, &jersey, name, sizeof name);
            std::snprintf(out, size, str_ASSIST2, jersey, name);
        }
        return true;
    default:
        return false;
    }
}

bool cPKScoringSummary::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    if (!list || list != mScoreList)
        return false;
    if (mEmptyList)
        return true;
    char text[LINE_TEXT];
    text[0] = 0;
    tGoalSummary goal{};
    unsigned line = 0;
    unsigned colour = 0;
    const bool coloured = FindLine(row, &goal, &line) && Line(goal, line, text, sizeof text, &colour);
    WriteLine(list, column, row, text, coloured ? &colour : nullptr, false);
    return true;
}

