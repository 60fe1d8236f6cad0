#include "Global/src/fe/overlay/PKDemoExit.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "psx2/src/demo/PSX2DemoParameters.h"

namespace {
const unsigned EXIT_DEMO_DONE = FEHashUpper("evg_exit_demo_done");
}

cPKDemoExit::cPKDemoExit(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mbSent(false)
{
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    SetButtonSound(ePKS_BUTTON0, ET_SE_MENU_ACCEPT);
}

void cPKDemoExit::Service(float deltaTime)
{
    if (screens::AnyInput())
        mfElapsedSeconds = 0.0f;
    else
        mfElapsedSeconds += deltaTime;
    // After an online match the player is still logged in, and the lobby
    // comes next: ending the program would throw both away.
    if (mbSent || !DemoParams.mStartInDemoMode || FEInOnlineArea() || mfElapsedSeconds < IDLE_SECONDS)
        return;
    mbSent = true;
    // Every screen hears it, as a package script's game message.
    if (cPKManager* manager = cPKManager::mpPKManagerInstance)
        manager->NotificationMessage(EXIT_DEMO_DONE, nullptr, 0, screens::OwnPackage(*this));
}

void cPKDemoExit::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    // The card stands where a default screen would, and ends the program on
    // the closing message as that one does.
    if (Message == EXIT_DEMO_DONE && pFEManager)
        pFEManager->SetState(eFE_SHUTDOWN);
}
