// A played game's team statistics ("spn_game_summary.fng" and
// "spn_playoff_summary.fng"): the sixteen comparison rows of a game stored
// in the season schedule, the franchise or a playoff or tournament bracket,
// with both teams' names and logos and, in a series, the triggers stepping
// through its played games.
#pragma once

#include <cstddef>
#include <cstdint>

enum eSIDES : int;
#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEImage;
class FEString;
class cDBDataTree;
struct tFEGame;

class cPKGameSummary : public cPackage {
public:
    explicit cPKGameSummary(const char* packageName);
    ~cPKGameSummary() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    void InitializeList(FECodeListBox* list);
    // Finds the game the scratch record names, shows its teams and fills
    // the list.
    void UpdateData();
    // Played games of the series shown, counted from its first.
    unsigned GetMatchupGameCount();
    // The side's value of the row as 16-bit text into out (size units with
    // the terminator); empty without a game or outside the rows.
    void GetStats(eSIDES side, unsigned row, short* out, size_t size);

    FEString* mTeamName[2];  // home, away
    FEString* mNumberFont;
    FEString* mHeadingFont;
    FEImage* mArrowDownImage;
    FEImage* mArrowUpImage;
    FEImage* mHomeLogo;
    FEImage* mAwayLogo;
    FEString* mGameNumber;
    FECodeListBox* mStatsList;
    int mRowIndex;
    int mTotalGames;
    tFEGame* mGame;

private:
    bool InSeries() const;
    // The bracket the shown game belongs to in this area; null when there
    // is none of that kind.
    cDBDataTree* Bracket() const;
    void StepGame(bool forward, unsigned padMask);
    void SetArrows();
    void ShowTeam(int side, unsigned teamIndex);
};
