// The match-up before loading: both teams with their logos; accept leaves
// the menus for the match.
#pragma once

#include "Global/src/fe/Package.h"

class cPKMatchup : public cPackage {
public:
    explicit cPKMatchup(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The flow has been asked for the match; asked once.
    bool mbRequested;
};
