// The console's memory-card widget: the card's name and free space come from
// the card in the current port and slot.
#pragma once

#include "Global/src/fe/OBMemCardBase.h"

class cOBMemCardPS2 : public cOBMemCardBase {
public:
    cOBMemCardPS2() = default;
    ~cOBMemCardPS2() override;

    void GetCardName(char* out) override;
    // "<n> KB Free".
    void GetFreeSpace(char* out) override;
    // Whether the card holds the save folder's shared icon files.
    bool ValidSharedFiles() const;
};
