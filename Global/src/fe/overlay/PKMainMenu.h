// The main menu: its one entry, ARCADE, starts a single match.
#pragma once

#include "Global/src/fe/Package.h"

class cPKMainMenu : public cPackage {
public:
    explicit cPKMainMenu(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
};
