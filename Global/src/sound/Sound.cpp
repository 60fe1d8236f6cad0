#include "Global/src/sound/Sound.h"

#include "Global/src/eventman/EventManager.h"

tSound* pSound = nullptr;

tSound::tSound()
{
    pSound = this;
    m_szSoundPath = "SOUND\\";
}

void tSound::Initialize()
{
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_SOUND, 1);
    m_bInitialized = true;
}

void tSound::CleanupAfterGame()
{
    m_nArenaRegionsLoaded = 0;
}

void tSound::Update(tTask*, float, float) {}

int tSound::EventHandler(tEvent*)
{
    return 0;
}
