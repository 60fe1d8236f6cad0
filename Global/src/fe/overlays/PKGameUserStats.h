// The current match's statistics of the people at the pads
// ("user_stats_ingame.fng").
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEImage;
class FEString;

constexpr unsigned GAME_USER_COLUMNS = 28;
extern const eSortField gGameUserSortingFiels[GAME_USER_COLUMNS];

void FormatUserGameStat(const tUserGameStats& stats, eSortField code, char* out, size_t size);

class cPKGameUserStats : public cPackage {
public:
    explicit cPKGameUserStats(const char* packageName);
    ~cPKGameUserStats() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void GetStatsString(unsigned column, unsigned row, short* out, size_t size);
    void InitializeList(FECodeListBox* list);
    void Sort();
    eSortField ColumnCode(unsigned column) const;

    FEString* mStatsTypeString;
    FEImage* mLogoImage;
    FEImage* mArrowUpImage;
    FEImage* mArrowDownImage;
    FEImage* mArrowLeftImage;
    FEImage* mArrowRightImage;
    FECodeListBox* mNameList;
    FECodeListBox* mHeadingList;
    FECodeListBox* mStatsList;
    unsigned mDisplayType;  // always the home side
    unsigned mSortField;
    unsigned mSortFieldCount;
    unsigned mSortedItemsCount;
    int mColumnIndex;
    int mRowIndex;
    eSortDirection mDirection;
    cDBSort* mDBSort;
    cDBGame* mDBGame;

private:
    void PositionBars();
    void UpdateHelpLine();
    void FillLists();
};
