// The league and team statistics browser ("stats.fng"): one row per skater
// or goalie of one team or of the whole league, of a season, playoff,
// tournament or franchise, sortable on any column in either direction.
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"

class cDBDataTree;
class cDBSeason;
class FECodeListBox;
class FEImage;
class FEString;

// The columns in display order, by their sort codes: the single-team codes
// (which also choose the values) and the league-wide ones.
constexpr unsigned STATS_PLAYER_COLUMNS = 30;
constexpr unsigned STATS_GOALIE_COLUMNS = 20;
extern const eSortField gPlayerSortingFiels[STATS_PLAYER_COLUMNS];
extern const eSortField gGoalieSortingFiels[STATS_GOALIE_COLUMNS];
extern const eSortField gLeaguePlayerSortingFiels[STATS_PLAYER_COLUMNS];
extern const eSortField gLeagueGoalieSortingFiels[STATS_GOALIE_COLUMNS];

// The text of one statistic of a season or playoff record, chosen by its
// single-team sort code; "DEF" for a code the record does not hold.
void FormatPlayerTotalStat(const tPlayerTotalStats& stats, eSortField code, char* out, size_t size);

class cPKStats : public cPKStatsList {
public:
    explicit cPKStats(const char* packageName);
    ~cPKStats() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    static void SetCellCallback(void* data, FECodeListBox* list, unsigned column, unsigned row);
    unsigned GetTeamIndex();
    void InitializeList(FECodeListBox* list);
    void Sort() override;
    void ResetAll();
    void UpdateAll();
    void UpdatePlayerType();
    void UpdateDisplay();

    bool IsLeagueView() const { return mDisplayType == mDisplayTypeCount - 1; }
    // The sort code of a column, of the single-team tables.
    eSortField ColumnCode(unsigned column) const override;

    FEString* mHeadingString;
    FEString* mPlayersString;
    FEString* mHelpToggleString;
    FEImage* mLogoImage;
    unsigned mDisplayType;
    unsigned mDisplayTypeCount;
    ePlayerType mPlayerType;
    eLeague mLeague;
    cDBSeason* mDBSeason;
    cDBDataTree* mDBPlayoff;
    cDBDataTree* mDBTourney;

protected:
    void NameText(unsigned row, char* out, size_t size) override;
    void StatText(unsigned column, unsigned row, char* out, size_t size) override;
    const char* NameColumnHelp() const override;

private:
    // The team and roster slot of a row; false past the end of the list.
    bool RowRecord(unsigned row, unsigned& team, unsigned& slot);
    const tPlayerTotalStats* RowStats(unsigned row);
};
