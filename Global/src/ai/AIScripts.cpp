#include "Global/src/ai/AIScripts.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"

const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES] = {
    "ai/plays5.bin", "ai/plays4.bin", "ai/plays3.bin", "ai/smack5.bin", "ai/smack4.bin", "ai/smack3.bin",
};

namespace {
void* gFiles[NUM_AI_SCRIPT_FILES] = {};
int gSizes[NUM_AI_SCRIPT_FILES] = {};
}

void LoadAIScripts()
{
    for (int n = 0; n < NUM_AI_SCRIPT_FILES; ++n) {
        if (gFiles[n] != nullptr)
            continue;
        if (!bFileExists(AIScriptFileNames[n]))
            continue;
        int size = 0;
        gFiles[n] = bGetFile(AIScriptFileNames[n], &size, 0);
        gSizes[n] = gFiles[n] != nullptr ? size : 0;
    }
}

const void* GetAIScriptFile(int index, int* size)
{
    if (index < 0 || index >= NUM_AI_SCRIPT_FILES) {
        *size = 0;
        return nullptr;
    }
    *size = gSizes[index];
    return gFiles[index];
}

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

void tBrain::Update(tPlayer* player)
{
    if (player == nullptr)
        return;
    m_pPlayer = player;
    player->m_nNumberIdeas = 0;
    PickIdea(player);
}

void tBrain::PickIdea(tPlayer* player)
{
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
