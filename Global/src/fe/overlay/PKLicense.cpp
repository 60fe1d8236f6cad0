/*
 * Starts the initial load, polls it each frame, and queues the switch to the title once the load
 * is finished and the minimum time has passed. A flag for each step keeps it from being done
 * twice, however often Service runs.
 */
#include "Global/src/fe/overlay/PKLicense.h"

#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/main/main.h"
#include "psx2/src/platmain/PlatMain.h"

namespace {
const char* const kTitlePackage = "title.fng";
}

cPKLicense::cPKLicense(const char* name) : cPackage(name, 0xFFFFFFFFu)
{
    StartLoad();
}

void cPKLicense::StartLoad()
{
    if (mLoadStarted)
        return;
    mLoadStarted = true;
    PlatStartInitialLoad();
}

void cPKLicense::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    StartLoad();
    mShownSeconds += deltaTime;

    if (!mLoadFinished && PlatInitialDataLoaded() == 0) {
        mLoadFinished = true;
        PlatFinishInitialLoad();
        GlobalInitialLoad();
    }
    if (mTitleQueued || !mLoadFinished || mShownSeconds < MIN_SHOW_SECONDS)
        return;

    // The title takes the legal screen's place, and its pads.
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    FEPackage* own = manager != nullptr ? manager->FindFEPackage(mpPackageName) : nullptr;
    // Returns with mTitleQueued still false, so the switch is tried again on the next frame rather
    // than lost.
    if (engine == nullptr || own == nullptr)
        return;
    engine->QueuePackageSwitch(kTitlePackage, own);
    mTitleQueued = true;
}
