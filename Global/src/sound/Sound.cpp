#include "Global/src/sound/Sound.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/MusicManager.h"
#include "bWare/inc/bMemory.h"

tSound* pSound = nullptr;

tSound::tSound()
{
    pSound = this;
    m_szSoundPath = "SOUND\\";
}

void tSound::Initialize()
{
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_SOUND, 1);
    if (g_pMusicManager == nullptr)
        g_pMusicManager = bNEW(cKrexMusicManager)();
    m_bInitialized = true;
}

void tSound::CleanupAfterGame()
{
    m_nArenaRegionsLoaded = 0;
}

void tSound::Update(tTask*, float, float) {}

int tSound::EventHandler(tEvent* event)
{
    switch (event->m_type) {
    case ET_INTRO_MUSIC_STATUS:
        // Asked for by the intro cinematic, which waits for the music to
        // begin; other data words are not requests.
        if (event->d.TwoLongs[0] == 0 && g_pMusicManager != nullptr) {
            g_pMusicManager->PlayArenaStream(MUSIC_INTRO);
            g_pMusicManager->PlayInGameSoundtrack();
        }
        break;
    default:
        break;
    }
    return 0;
}

void SendCommentaryEvent(tCommentGenericSubType topic)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_COMMENTARY_GENERIC);
    if (e != nullptr)
        e->SubType = topic;
}
