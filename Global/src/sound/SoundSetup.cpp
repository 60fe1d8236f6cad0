#include "Global/src/sound/SoundSetup.h"

#include "Global/src/sound/CrowdSound.h"
#include "Global/src/sound/MusicManager.h"
#include "bSound/src/Psx2/bSound.h"

cSoundSetup g_soundSetup;

void cSoundSetup::UpdateGameFromSettings()
{
    // A crowd turned all the way down stays off rather than being mixed at nothing.
    tCrowdSound* crowd = tCrowdSound::m_pCrowdInstance;
    if (crowd != nullptr && bSnd != nullptr && bSnd->GetCategoryVolume(CT_CROWD) > 0.0f)
        crowd->SetOn(true);
}

void cSoundSetup::SetMusicModeFromSettings(unsigned int value)
{
    if (g_pMusicManager == nullptr)
        return;
    if (value == 0)
        g_pMusicManager->SetMusicMode(eMM_NORMAL);
    else if (value == 1)
        g_pMusicManager->SetMusicMode(eMM_SOUNDTRACK);
}
