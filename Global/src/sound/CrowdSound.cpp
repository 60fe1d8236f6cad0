#include "Global/src/sound/CrowdSound.h"

tCrowdSound* tCrowdSound::m_pCrowdInstance = nullptr;
bool tCrowdSound::m_bCrowdOn = false;

tCrowdSound::tCrowdSound() { m_pCrowdInstance = this; }
tCrowdSound::~tCrowdSound()
{
    if (m_pCrowdInstance == this)
        m_pCrowdInstance = nullptr;
}
void tCrowdSound::InitializeTKBCrowd(const char*, const char*, bSlot*) {}
void tCrowdSound::InitializePondCrowd(const char*, const char*, bSlot*, bSlot*) {}
void tCrowdSound::InitializeParkCrowd(const char*, const char*, bSlot*, bSlot*) {}
void tCrowdSound::InitializeRollerCrowd(const char*, const char*, bSlot*, bSlot*) {}
void tCrowdSound::Update(float) {}
void tCrowdSound::ResetFrequencyTimers() {}
void tCrowdSound::Pause(bool) {}
void tCrowdSound::Stop() {}
void tCrowdSound::Close() {}
void tCrowdSound::SetOn(bool on) { m_bCrowdOn = on; }
void tCrowdSound::SetCrowdVolume(float) {}
void tCrowdSound::SetCrowdCategory(tCategoryType) {}
int tCrowdSound::EventHandler(tEvent*) { return 0; }
