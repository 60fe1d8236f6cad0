// The menus' backdrop. Its "TEAM LOGO" and "PLAYER" objects show the team
// and the player model other screens put there through the screen base.
#pragma once

#include "Global/src/fe/Package.h"

class cPKBG : public cPackage {
public:
    explicit cPKBG(const char* packageName);
};
