#include "Global/src/ai/Brain.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"

const float fSmackActionDurations[NUM_SMACK_ACTIONS] = {
    1.0f,  -1.0f, -1.0f, 0.1f,  -1.0f, 0.5f,  -1.0f, -1.0f, -1.0f, -1.0f, 0.5f,  -1.0f,
    0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.5f,  -1.0f, -1.0f, -1.0f, -1.0f,
    -1.0f, 0.1f,  0.5f,  -1.0f, 0.5f,  0.1f,  -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
};

tBrain* pBrain = nullptr;

namespace {
// A player this close to his spot has arrived.
constexpr float ARRIVED_DISTANCE = 1.0f;
}

// Until the scripts run, a player has no ideas: he skates to his spot and
// waits once there.
int tBrain::Update(tPlayer* player)
{
    if (player == nullptr)
        return 0;
    m_pSkater = player;
    player->m_nNumberIdeas = 0;
    PickIdea();
    return -1;
}

void tBrain::AdjustWeightings() {}

void tBrain::Do_IF(int) {}

void tBrain::PickIdea()
{
    tPlayer* player = m_pSkater;
    // Nothing is decided while the clock is stopped, except in fights and
    // hockey-school lessons, which run without it.
    const bool clockRunning = tGame::pGameClock != nullptr && tGame::pGameClock->eStatus == CLOCK_ON;
    const bool lesson = pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL;
    if (!clockRunning && tGame::ePlaySubState != PSS_FIGHT && !lesson) {
        player->m_eCurrentSmackAction = actWAIT;
        return;
    }

    const bVector4& at = player->Current().a.v4Position;
    const float dx = player->m_vDesiredXY.x - at.x;
    const float dy = player->m_vDesiredXY.y - at.y;
    m_eBrainIdea = dx * dx + dy * dy <= ARRIVED_DISTANCE * ARRIVED_DISTANCE ? actWAIT : actSKATE;

    const float duration = fSmackActionDurations[m_eBrainIdea];
    if (duration >= 0.0f && player->m_pDesireClock != nullptr) {
        player->m_pDesireClock->Reset(0.0f, duration, 1.0f);
        player->m_pDesireClock->Start();
    }
    player->m_eCurrentSmackAction = m_eBrainIdea;
}
