// The current match's statistics of the people at the pads
// ("user_stats_ingame.fng").
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"

class FECodeListBox;
class FEImage;
class FEString;

constexpr unsigned GAME_USER_COLUMNS = 28;
extern const eSortField gGameUserSortingFiels[GAME_USER_COLUMNS];

void FormatUserGameStat(const tUserGameStats& stats, eSortField code, char* out, size_t size);

class cPKGameUserStats : public cPKStatsList {
public:
    explicit cPKGameUserStats(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    void InitializeList(FECodeListBox* list);
    void Sort() override;
    eSortField ColumnCode(unsigned column) const override;

    FEImage* mLogoImage;
    unsigned mDisplayType;  // always the home side
    cDBGame* mDBGame;

protected:
    void NameText(unsigned row, char* out, size_t size) override;
    void StatText(unsigned column, unsigned row, char* out, size_t size) override;
    const char* NameColumnHelp() const override;
    // Without a set-cell callback the lists fill what they show.
    void RefillRows() override { FillRows(); }

private:
    // The match's user of a row, NO_ENTRY past the end of the list.
    uint32_t RowUser(unsigned row) const;
};
