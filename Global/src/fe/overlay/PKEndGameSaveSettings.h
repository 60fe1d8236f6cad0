// The end of a match's post-game screens. Settings are not saved: the
// screen hands the program straight back to the menus.
#pragma once

#include "Global/src/fe/Package.h"

class cPKEndGameSaveSettings : public cPackage {
public:
    explicit cPKEndGameSaveSettings(const char* packageName);

    void Service(float deltaTime) override;

    bool mbRequested;
};
