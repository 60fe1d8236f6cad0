#include "Global/src/animation/Animator.h"

tAnimController gAnimController;

namespace {
bool gGameplayAnimsLoaded = false;
bool gSetupBusy = false;
}

void AnimatorEnsureGameplayAnimsLoaded()
{
    gGameplayAnimsLoaded = true;
}

void AnimatorBeginSetup()
{
    gSetupBusy = true;
}

int AnimatorSetupStatus()
{
    // The set-up completes in the frame after it began.
    int busy = gSetupBusy ? 1 : 0;
    gSetupBusy = false;
    return busy;
}

void AnimatorFinishSetup()
{
    gSetupBusy = false;
}

void tAnimController::SetupAnimList(const char* inventoryName, bool gameplay)
{
    m_szInventory = inventoryName;
    m_bGameplay = gameplay;
    ++m_nSetups;
}
