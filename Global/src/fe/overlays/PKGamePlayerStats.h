// The current match's statistics of one side's skaters or goalies
// ("stats_ingame.fng"), opened from the pause menu on the side of the pad
// that paused; the triggers switch between the sides.
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEImage;
class FEString;

constexpr unsigned GAME_PLAYER_COLUMNS = 28;
constexpr unsigned GAME_GOALIE_COLUMNS = 21;
extern const eSortField gGamePlayerSortingFiels[GAME_PLAYER_COLUMNS];
extern const eSortField gGameGoalieSortingFiels[GAME_GOALIE_COLUMNS];

// The text of one statistic of a match record, chosen by its sort code;
// "DEF" for a code the record does not hold.
void FormatPlayerGameStat(const tPlayerGameStats& stats, eSortField code, char* out, size_t size);

class cPKGamePlayerStats : public cPackage {
public:
    explicit cPKGamePlayerStats(const char* packageName);
    ~cPKGamePlayerStats() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void GetStatsString(unsigned column, unsigned row, short* out, size_t size);
    void InitializeList(FECodeListBox* list);
    void UpdateHilite();
    void UpdatePlayerType();
    void UpdateAll();
    void Sort();
    eSortField ColumnCode(unsigned column) const;

    FEString* mHeadingString;
    FEString* mPlayersString;
    FEString* mStatsTypeString;
    FEString* mRankString;
    FEString* mHelpToggleString;
    FEImage* mLogoImage;
    FEImage* mArrowUpImage;
    FEImage* mArrowDownImage;
    FEImage* mArrowLeftImage;
    FEImage* mArrowRightImage;
    FECodeListBox* mNameList;
    FECodeListBox* mHeadingList;
    FECodeListBox* mStatsList;
    unsigned mDisplayType;  // the side shown: 0 home, 1 away
    unsigned mDisplayTypeCount;
    ePlayerType mPlayerType;
    eLeague mLeague;
    unsigned mSortField;
    unsigned mSortFieldCount;
    unsigned mSortedItemsCount;
    int mColumnIndex;
    int mRowIndex;
    eSortDirection mDirection;
    cDBSort* mDBSort;
    cDBGame* mDBGame;

private:
    void UpdateHeader();
    void UpdateHelpLine();
    void FillLists(bool heading);
    unsigned TeamIndex() const;
};
