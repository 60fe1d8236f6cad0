// The current match's team statistics ("stats_menu.fng"): sixteen rows of
// the away side's value, the statistic and the home side's value, scrolled
// a row at a time.
#pragma once

#include <cstddef>

enum eSIDES : int;
#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEImage;
class FEString;

class cPKGameTeamStats : public cPackage {
public:
    explicit cPKGameTeamStats(const char* packageName);
    ~cPKGameTeamStats() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;
    void Activate() override;
    void Deactivate() override;

    void InitializeList(FECodeListBox* list);
    // The side's value of the row as 16-bit text into out (size units with
    // the terminator): "MISSING" for a row outside the list, empty without
    // a match or for a side that is neither home nor away.
    void GetStats(eSIDES side, unsigned row, short* out, size_t size);

    FEString* mNumberFont;
    FEString* mHeadingFont;
    FEImage* mArrowUpImage;
    FEImage* mArrowDownImage;
    int mRowIndex;
    FECodeListBox* mStatsList;

private:
    void SetArrows();
};

// Widens an 8-bit text into out, cut to size units with the terminator.
void WidenInto(const char* text, short* out, size_t size);
