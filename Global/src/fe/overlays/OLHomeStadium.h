// The home-arena chooser: five arena names in a carousel, the middle one
// selected with its preview picture; the user steps left and right and
// accepts an arena as the club's home.
#pragma once

#include "Global/src/fe/Package.h"

class FEImage;
class FEString;
struct tFETeam;

class cOLHomeStadium : public cPackage {
public:
    static constexpr int SLOTS = 5;
    static constexpr int SELECTED = 2;  // the middle slot

    explicit cOLHomeStadium(const char* packageName);
    ~cOLHomeStadium() override;

    // "NEXT STADIUM", "PREV STADIUM", "ACCEPT STADIUM".
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // The next arena a club may choose from `from`, stepping up for a
    // positive step and down otherwise, round the table; `from` itself when
    // no other can be chosen.
    static int ChooseStadium(int from, int step);

    FEString* mStadiumName;
    FEImage* mPreview;
    FEString* mNameList[SLOTS];
    int mCurrentStadium[SLOTS];
    tFETeam* mTeam;

private:
    void ShowSelected();
    void ShowSlot(int slot);
    void CopySlotText(int to, int from);
};
