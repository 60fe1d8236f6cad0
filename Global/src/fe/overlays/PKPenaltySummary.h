// The penalties of one period of the current match
// ("stats_penalty_summary.fng"), a block of lines a penalty: the time, the
// player, his team and the offence. The triggers step through the periods
// played so far.
#pragma once

#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEString;
class cDBPlayers;
class cDBRosters;
class cDBSummary;
class cDBTeams;
struct tPIMSummary;

class cPKPenaltySummary : public cPackage {
public:
    explicit cPKPenaltySummary(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // Answers only for its own list.
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void InitList();

    FECodeListBox* mPenaltyList;
    int mPeriod;
    cDBSummary* mDBSummary;
    cDBPlayers* mDBPlayers;
    cDBRosters* mDBRosters;
    cDBTeams* mDBTeams;
    FEString* mListString;
    FEString* mHeading;
    FEObject* mUpArrow;
    FEObject* mDownArrow;
    unsigned char mEmptyList;

private:
    void ShowHeading();
    bool InShownPeriod(const tPIMSummary& pim) const;
    bool FindLine(unsigned row, tPIMSummary* pim, unsigned* line) const;
};
