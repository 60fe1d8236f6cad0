#include "Global/src/effects/EffectDirector.h"

#include "Global/src/ai/Team.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

tEffectDirector* pEffectDirector = nullptr;

namespace {
// Effects belong to the arena: not in the front end, limbo, the viewer or
// while a movie plays.
constexpr int kArenaStates = -646;
}

tEffectDirector::tEffectDirector()
{
    pEffectDirector = this;
    m_pUpdateTask = pTaskManager->CreateTask(Update, "Update Visual Effects", 24, kArenaStates);
    m_pRenderTask = pTaskManager->CreateTask(Render, "Render Visual Effects", 37, kArenaStates);
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_VISUAL_EFFECTS, 1);
}

void tEffectDirector::Update(tTask*, float, float) {}
void tEffectDirector::Render(tTask*, float, float) {}

int tEffectDirector::EventHandler(tEvent*)
{
    return 0;
}

bool tEffectDirector::IsFireVisualEffectOn(int side, const tAdvancedSettings* advanced)
{
    const tTeam* team = SideOf(side);
    return team != nullptr && team->m_bOnFire && advanced != nullptr && advanced->onFireEffect == 1;
}
