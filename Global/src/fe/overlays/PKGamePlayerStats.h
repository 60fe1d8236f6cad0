// The current match's statistics of one side's skaters or goalies
// ("stats_ingame.fng"), opened from the pause menu on the side of the pad
// that paused; the triggers switch between the sides.
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"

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

class cPKGamePlayerStats : public cPKStatsList {
public:
    explicit cPKGamePlayerStats(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    void InitializeList(FECodeListBox* list);
    void UpdatePlayerType();
    void UpdateAll();
    void Sort() override;
    eSortField ColumnCode(unsigned column) const override;

    FEString* mHeadingString;
    FEString* mPlayersString;
    FEString* mHelpToggleString;
    FEImage* mLogoImage;
    unsigned mDisplayType;  // the side shown: 0 home, 1 away
    unsigned mDisplayTypeCount;
    ePlayerType mPlayerType;
    eLeague mLeague;
    cDBGame* mDBGame;

protected:
    void NameText(unsigned row, char* out, size_t size) override;
    void StatText(unsigned column, unsigned row, char* out, size_t size) override;
    const char* NameColumnHelp() const override;

private:
    void UpdateHeader();
    // The roster slot of a row, NO_ENTRY past the end of the list.
    uint32_t RowSlot(unsigned row) const;
    unsigned TeamIndex() const;
};
