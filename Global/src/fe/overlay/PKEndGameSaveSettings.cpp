#include "Global/src/fe/overlay/PKEndGameSaveSettings.h"

#include "Global/src/fe/FEManager.h"

cPKEndGameSaveSettings::cPKEndGameSaveSettings(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mbRequested(false)
{
}

void cPKEndGameSaveSettings::Service(float deltaTime)
{
    mfElapsedSeconds += deltaTime;
    // Asked from the screen's first frame, once it is up.
    if (mbRequested || !pFEManager)
        return;
    mbRequested = true;
    pFEManager->SetState(eFE_EXIT_POSTGAME);
}
