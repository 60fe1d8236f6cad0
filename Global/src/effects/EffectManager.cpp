#include "Global/src/effects/EffectManager.h"

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Team.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/IndicatorSprites.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/taskman/TaskMan.h"

tEffectManager* pEffectManager = nullptr;
tTask* tEffectManager::pRenderTask = nullptr;

namespace {
// Every state but the front end, limbo, the viewer, the intermission, a
// movie and the user's pause.
constexpr int kRenderStates =
    ~(nTS_FRONTEND | nTS_LIMBO | nTS_VIEWER | nTS_INTERMISSION | nTS_MOVIEPLAYER | nTS_USERPAUSE);

bool FightUnderWay()
{
    return pFightManager != nullptr && pFightManager->IsFightInProgress();
}
}  // namespace

tEffectManager::tEffectManager(unsigned int large, unsigned int medium, unsigned int small)
    : m_nLarge(large), m_nMedium(medium), m_nSmall(small)
{
    pEffectManager = this;
    if (pTaskManager != nullptr && pRenderTask == nullptr)
        pRenderTask = pTaskManager->CreateTask(Render, "Render Visual Effects", 37, kRenderStates);
    InitializeSpriteList();
}

tEffectManager::~tEffectManager()
{
    if (pRenderTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(pRenderTask);
    pRenderTask = nullptr;
    if (pEffectManager == this)
        pEffectManager = nullptr;
}

void tEffectManager::Render(tTask*, float, float)
{
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_INGAME)
        return;
    if (!tEffectDirector::ShowIndicators || FightUnderWay())
        return;
    if (pHome != nullptr)
        pHome->DrawTeamEffects();
    if (pAway != nullptr)
        pAway->DrawTeamEffects();
}

float Stadium_GetGlassHeight(bVector3*)
{
    return DEFAULT_GLASS_HEIGHT;
}
