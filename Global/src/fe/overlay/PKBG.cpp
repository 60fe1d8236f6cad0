#include "Global/src/fe/overlay/PKBG.h"

cPKBG::cPKBG(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    // A backdrop coming back shows no player until a screen asks for one.
    ResetPlayerModel();
}
