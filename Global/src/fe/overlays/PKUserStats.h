// The career totals of the stored user profiles ("user_stats.fng"),
// sortable like the other lists, with deletion of the highlighted profile
// after a confirmation.
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"

class cDBUsers;
class FECodeListBox;
class FEImage;
class FEString;
struct tFEUser;

constexpr unsigned USER_TOTAL_COLUMNS = 25;
extern const eSortField gUserSortingFiels[USER_TOTAL_COLUMNS];

void FormatUserTotalStat(const tFEUser& user, eSortField code, char* out, size_t size);

class cPKUserStats : public cPKStatsList {
public:
    explicit cPKUserStats(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    void InitializeList(FECodeListBox* list);
    void ResetAll();
    void Sort() override;
    eSortField ColumnCode(unsigned column) const override;

    cDBUsers* mDBUsers;
    // This screen asked the message overlay to confirm a deletion, and the
    // answer has not come: another screen's confirmation deletes nothing.
    bool mbDeletePending;

protected:
    void NameText(unsigned row, char* out, size_t size) override;
    void StatText(unsigned column, unsigned row, char* out, size_t size) override;
    const char* NameColumnHelp() const override;
    // Without a set-cell callback the lists fill what they show.
    void RefillRows() override { FillRows(); }

private:
    // The profile of a row, -1 for none.
    int RowUser(unsigned row) const;
};
