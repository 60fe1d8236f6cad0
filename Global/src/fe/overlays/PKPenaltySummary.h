// The penalties of one period of the current match
// ("stats_penalty_summary.fng"), a block of lines a penalty: the time, the
// player, his team and the offence. The triggers step through the periods
// played so far.
#pragma once

#include "Global/src/fe/overlays/PKSummarySupport.h"

class FECodeListBox;
class cDBTeams;
struct tPIMSummary;

class cPKPenaltySummary : public cPKPeriodList {
public:
    explicit cPKPenaltySummary(const char* packageName);

    // Answers only for its own list.
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void InitList() override;

    FECodeListBox* mPenaltyList;
    cDBTeams* mDBTeams;

private:
    bool InShownPeriod(const tPIMSummary& pim) const;
    bool FindLine(unsigned row, tPIMSummary* pim, unsigned* line) const;
};
