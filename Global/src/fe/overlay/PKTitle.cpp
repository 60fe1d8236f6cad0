#include "Global/src/fe/overlay/PKTitle.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/SFXManager.h"

namespace {

// The title is where a player first hears the game: the front end's music
// starts with it, in the mode the settings chose, unless it plays already
// (back from the attract demo or the menus it goes on). The menus that
// follow keep it playing.
void StartFrontEndMusic()
{
    cKrexMusicManager* music = g_pMusicManager;
    if (music == nullptr || music->IsMusicPlaying() || music->IsSoundtrackPlaying())
        return;
    music->PlayFrontEndStream();
    music->PlayFrontEndSoundtrack();
}

} // namespace

cPKTitle::cPKTitle(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mbRequested(false)
{
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    SetButtonSound(ePKS_START, ET_SE_MENU_ACCEPT);
}

void cPKTitle::Service(float deltaTime)
{
    if (!mbMusicStarted) {
        mbMusicStarted = true;
        StartFrontEndMusic();
    }
    // Idle time counts from the last frame any button was held.
    if (screens::AnyInput())
        mfElapsedSeconds = 0.0f;
    else
        mfElapsedSeconds += deltaTime;
    if (!mbRequested && mfElapsedSeconds >= IDLE_SECONDS && pFEManager) {
        mbRequested = true;
        pFEManager->SetState(eFE_START_DEMO);
    }
}

void cPKTitle::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned START = FEHashUpper("Pad_Start");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    if ((Message != START && Message != ACCEPT) || !screens::FromOwnPackage(*this, pPackage))
        return;
    mfElapsedSeconds = 0.0f;
    if (mbRequested || !pFEManager || (pFEManager->mContext & eFE_BOOTING_MODE) == 0)
        return;
    mbRequested = true;
    pFEManager->SetState(eFE_EXIT_BOOTING);
}
