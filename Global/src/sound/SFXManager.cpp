#include "Global/src/sound/SFXManager.h"

const bVector3 g_vCenterOfIce(8.0f, 0.0f, 0.0f);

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

void tSFXManager::Update(float) {}

void tSFXManager::ResetFrequencyTimers() {}

void tSFXManager::Play_FE_SFX(tSoundEventType, unsigned int) {}

void tSFXManager::Play_FE_Notification(unsigned int) {}

unsigned int GetEventFromHash(unsigned int)
{
    return 0;
}
