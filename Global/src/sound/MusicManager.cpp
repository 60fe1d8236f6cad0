#include "Global/src/sound/MusicManager.h"

#include "Global/src/eventman/EventManager.h"

cKrexMusicManager* g_pMusicManager = nullptr;

cMusicManager::cMusicManager() {}
bool cMusicManager::Initialize(const char*, bool) { return true; }
void cMusicManager::TurnOffAllCategories() {}
bool cMusicManager::FindCategoryByName(const char*, unsigned int&) { return false; }

cKrexMusicManager::cKrexMusicManager() {}
bool cKrexMusicManager::Initialize(const char* cartridge, bool unused) { return cMusicManager::Initialize(cartridge, unused); }
void cKrexMusicManager::SetMusicMode(eMUSIC_MODE mode) { m_musicMode = mode; }
void cKrexMusicManager::SetFrontEndVolume(float) {}
void cKrexMusicManager::SetInGameVolume(float) {}
void cKrexMusicManager::PlayFrontEndStream() {}
void cKrexMusicManager::PlayFrontEndSoundtrack() {}
void cKrexMusicManager::PlayInGameSoundtrack() {}
void cKrexMusicManager::StopMusic() {}
void cKrexMusicManager::StopSoundtrack() {}
void cKrexMusicManager::FadeOutMusic(unsigned int) {}
bool cKrexMusicManager::IsMusicPlaying() { return false; }
bool cKrexMusicManager::IsSoundtrackPlaying() { return false; }
bool cKrexMusicManager::IsLicensedPlaying() { return false; }

void cKrexMusicManager::PlayArenaStream(eMUSIC_TYPE cue)
{
    // The switched-off player's answer comes before the soundtrack's rule:
    // a soundtrack that cannot sound would never report its tune begun.
    if (cue == MUSIC_INTRO && pEventManager != nullptr)
        pEventManager->MakeEvent(ET_INTRO_MUSIC_BEGUN);
}
