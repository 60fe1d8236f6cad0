#include "Global/src/sound/Sound.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/MusicManager.h"
#include "bWare/inc/bMemory.h"

const bVector3 g_vCenterOfIce(8.0f, 0.0f, 0.0f);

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

void tSFXManager::PlaySoundEffect(tSoundEventType type, const bVector3& position, unsigned int intensity,
                                  int rosterNumber, int side)
{
    tSoundRequest& r = m_aRequests[m_nRequests % MAX_KEPT_REQUESTS];
    r = tSoundRequest{type, position, intensity, rosterNumber, side};
    ++m_nRequests;
}

const tSoundRequest* tSFXManager::Request(int k) const
{
    if (k < 0 || k >= m_nRequests || k >= MAX_KEPT_REQUESTS)
        return nullptr;
    return &m_aRequests[(m_nRequests - 1 - k) % MAX_KEPT_REQUESTS];
}

bool tSFXManager::AnimSoundEffectDoCapRange(tSoundEventType type)
{
    if (type >= ET_SE_ANIM_BIG_HIT2_FRONT && type <= ET_SE_ANIM_HIT_OVER_BOARDS_BACK)
        return false;  // the big hits, board hits, small hits, stumbles and falls over the boards
    switch (type) {
    case ET_SE_ANIM_GOALIE_POKE:
    case ET_SE_ANIM_PULL_DOWN:
    case ET_SE_ANIM_HIP_CHECK:
        return false;
    default:
        return true;
    }
}

void SendCommentaryEvent(tCommentGenericSubType topic)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_COMMENTARY_GENERIC);
    if (e != nullptr)
        e->SubType = topic;
}
