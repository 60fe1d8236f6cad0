// The goals of one period of the current match ("stats_scoring_summary.fng"),
// a block of lines a goal: its kind, the team, the time, the scorer with his
// goals to date and the assistants. The triggers step through the periods
// played so far.
#pragma once

#include <cstddef>

#include "Global/src/fe/overlays/PKSummarySupport.h"

class FECodeListBox;
struct tGoalSummary;

class cPKScoringSummary : public cPKPeriodList {
public:
    explicit cPKScoringSummary(const char* packageName);

    // Answers only for its own list.
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void InitList() override;
    // The scorer's goals to date as the area counts them, into out (size
    // bytes with the terminator); empty in an area that keeps no totals.
    void GetGoalsThisYear(const tGoalSummary* goal, char* out, size_t size);

    FECodeListBox* mScoreList;

private:
    // The line of the shown period's goals at that row: false when no goal
    // has it.
    bool FindLine(unsigned row, tGoalSummary* goal, unsigned* line) const;
    // The text and colour of a goal's line; false for a line that keeps
    // the cell's colour.
    bool Line(const tGoalSummary& goal, unsigned line, char* out, size_t size, unsigned* colour);
};
