// The career totals of the stored user profiles ("user_stats.fng"),
// sortable like the other lists, with deletion of the highlighted profile
// after a confirmation.
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/Package.h"

class cDBUsers;
class FECodeListBox;
class FEImage;
class FEString;
struct tFEUser;

constexpr unsigned USER_TOTAL_COLUMNS = 25;
extern const eSortField gUserSortingFiels[USER_TOTAL_COLUMNS];

void FormatUserTotalStat(const tFEUser& user, eSortField code, char* out, size_t size);

class cPKUserStats : public cPackage {
public:
    explicit cPKUserStats(const char* packageName);
    ~cPKUserStats() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void GetStatsString(unsigned column, unsigned row, short* out, size_t size);
    void InitializeList(FECodeListBox* list);
    void ResetAll();
    void Sort();
    eSortField ColumnCode(unsigned column) const;

    FEString* mStatsTypeString;
    FEImage* mArrowUpImage;
    FEImage* mArrowDownImage;
    FEImage* mArrowLeftImage;
    FEImage* mArrowRightImage;
    FECodeListBox* mNameList;
    FECodeListBox* mHeadingList;
    FECodeListBox* mStatsList;
    unsigned mSortField;
    unsigned mSortFieldCount;
    unsigned mSortedItemsCount;
    int mColumnIndex;
    int mRowIndex;
    eSortDirection mDirection;
    cDBSort* mDBSort;
    cDBUsers* mDBUsers;
    // This screen asked the message overlay to confirm a deletion, and the
    // answer has not come: another screen's confirmation deletes nothing.
    bool mbDeletePending;

private:
    void PositionBars();
    void UpdateHelpLine();
    void FillLists();
    // The profile of a row, -1 for none.
    int RowUser(unsigned row) const;
};
