// The main menu: ARCADE starts a single match, OPTIONS opens the options
// hub.
#pragma once

#include "Global/src/fe/Package.h"

class cPKMainMenu : public cPackage {
public:
    explicit cPKMainMenu(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

private:
    // HOCKEY SCHOOL: the lessons load at once, for the pad that chose it.
    void StartHockeySchool(unsigned padMask);
};
