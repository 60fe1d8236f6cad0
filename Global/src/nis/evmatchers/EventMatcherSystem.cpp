/*
 * Runs the play matchers of a match: it builds them into a table ordered by priority, feeds them
 * events in that order, and keeps the latest goal that ties the score or takes a one-goal lead as
 * the goal of the game. Init fills the table, then registers the handler and the task; the handler
 * passes events to TriggerEvent, which ignores them until Init has set mbAlive. Match flags last
 * until a faceoff ends, so a goal can use a match found earlier in the same play. The handler node
 * and task are static, shared between system objects, and the destructor releases them.
 */
#include "Global/src/nis/evmatchers/EventMatcherSystem.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/evmatchers/EventMatchers.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/taskman/TaskMan.h"

cEventMatcherSystem* pEventMatcher = nullptr;
tEventHandlerNode* cEventMatcherSystem::pEventHandlerNode = nullptr;
tTask* cEventMatcherSystem::pUpdateTask = nullptr;

namespace {

constexpr int GOAL_OF_GAME_PRIORITY = 9998;
// With a goal at 100 s of recording the highlight runs from 95 to 101. A goal before 5 s gives a
// negative start, which CreateHighlight takes as its default of two seconds before now.
constexpr float GOAL_OF_GAME_LEAD = 5.0f;
constexpr float GOAL_OF_GAME_TAIL = 1.0f;
constexpr float WHISTLE_AFTER_GOAL = 1.0f;

}  // namespace

cEventMatcherSystem::cEventMatcherSystem()
{
    pEventMatcher = this;
}

cEventMatcherSystem::~cEventMatcherSystem()
{
    for (cEventMatcher*& m : mpEventMatchers) {
        delete m;
        m = nullptr;
    }
    // The task and the handler both hold this object's address, so they have to go before it does.
    // Clearing the static pointers lets a later Init register again.
    if (pUpdateTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(pUpdateTask);
    pUpdateTask = nullptr;
    if (pEventHandlerNode != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(pEventHandlerNode);
    pEventHandlerNode = nullptr;
    mbAlive = 0;
    // A newer system may have taken over the global pointer, so it is cleared only while it still
    // points here.
    if (pEventMatcher == this)
        pEventMatcher = nullptr;
}

void cEventMatcherSystem::Init()
{
    mbAlive = 1;
    mpActiveMatcher = nullptr;
    mnNumMatchers = 0;
    // The order of these calls decides the slot order among matchers of equal priority. The false
    // argument leaves replay registration on.
    AddEventMatcher(new cEventMatcher_CloseGoal(eEVMATCHER_CLOSEGOAL, "clsgoal", false));
    AddEventMatcher(new cEventMatcher_Onetimer(eEVMATCHER_ONETIMER, "1timer", false));
    AddEventMatcher(new cEventMatcher_Brkaway(eEVMATCHER_BRKAWAY_GOAL, "brkaway", false));
    AddEventMatcher(new cEventMatcher_CoolGoal(eEVMATCHER_COOLGOAL, "coolgl", false));
    AddEventMatcher(new cEventMatcher_DeflectionGoal(eEVMATCHER_DEFLECTION, "defgl", false));
    AddEventMatcher(new cEventMatcher_Turnover_Goal(eEVMATCHER_TURNOVER_GOAL, "turnover", false));
    AddEventMatcher(new cEventMatcher_ReboundGoal(eEVMATCHER_REBOUND_GOAL, "rebgoal", false));
    AddEventMatcher(new cEventMatcher_Wraparound(eEVMATCHER_WRAPAROUND, "wrap", false));
    AddEventMatcher(new cEventMatcher_GiveNGo_Goal(eEVMATCHER_GIVENGO_GOAL, "givego", false));
    AddEventMatcher(new cEventMatcher_BadAngle_Goal(eEVMATCHER_BADANGLE_GOAL, "badangle", false));
    AddEventMatcher(new cEventMatcher_PointShot_Goal(eEVMATCHER_POINTSHOT_GOAL, "ptgoal", false));
    AddEventMatcher(new cEventMatcher_OneManRush_Goal(eEVMATCHER_ONEMANRUSH_GOAL, "onemanrush", false));
    AddEventMatcher(new cEventMatcher_Breakout_Goal(eEVMATCHER_BREAKOUT_GOAL, "brkout", false));
    AddEventMatcher(new cEventMatcher_Generic_Goal(eEVMATCHER_GENERIC_GOAL, "gengoal", false));
    AddEventMatcher(new cEventMatcher_Unmatched_Goal(eEVMATCHER_UNMATCHED_GOAL, "unmatched", false));
    AddEventMatcher(new cEventMatcher_Quick_Goal(eEVMATCHER_QUICK_GOAL, "quickgl", false));
    AddEventMatcher(new cEventMatcher_BigHit(eEVMATCHER_BIGHIT, "hit", false));
    AddEventMatcher(new cEventMatcher_BigSave(eEVMATCHER_BIGSAVE, "save", false));
    AddEventMatcher(new cEventMatcher_Penalty(eEVMATCHER_PENALTY, "penalty", false));
    AddEventMatcher(new cEventMatcher_PassBlock(eEVMATCHER_PASSBLOCK, "passblk", false));
    AddEventMatcher(new cEventMatcher_Pokecheck(eEVMATCHER_POKECHECK, "pokechk", false));
    AddEventMatcher(new cEventMatcher_Goalpost(eEVMATCHER_GOALPOST, "goalpost", false));
    if (pEventHandlerNode == nullptr && pEventManager != nullptr && pTheGame != nullptr &&
        pTheGame->GetGameType() == GT_NORMAL)
        pEventHandlerNode = pEventManager->AddEventHandler(EventHandler, this, 2, ED_EVMATCHER, 1);
    if (pUpdateTask == nullptr && pTaskManager != nullptr) {
        pUpdateTask = pTaskManager->CreateTask(UpdateTask, "Evmatcher", 18, nTS_INGAME);
        // The handler gets the system as an argument, but the task carries it in its first
        // parameter.
        if (pUpdateTask != nullptr)
            pUpdateTask->lTaskParameter[0] = reinterpret_cast<uintptr_t>(this);
    }
}

void cEventMatcherSystem::AddEventMatcher(cEventMatcher* matcher)
{
    if (matcher == nullptr)
        return;
    // A matcher already in the table is left alone, not deleted, because the table owns that same
    // pointer.
    for (cEventMatcher* m : mpEventMatchers)
        if (m == matcher)
            return;
    // Finds the first slot of lower priority. With 9, 5, 5 in the table, a 7 goes to slot 1 and
    // gives 9, 7, 5, 5; another 5 finds none lower and goes after its equals. A priority changed
    // after insertion does not move the matcher.
    int at = -1;
    for (int i = 0; i < MAX_MATCHERS && at < 0; ++i)
        if (mpEventMatchers[i] != nullptr && mpEventMatchers[i]->mnPriority < matcher->mnPriority)
            at = i;
    if (at < 0) {
        for (int i = 0; i < MAX_MATCHERS && at < 0; ++i)
            if (mpEventMatchers[i] == nullptr)
                at = i;
        if (at < 0) {
            // A full table keeps the matchers it has.
            delete matcher;
            return;
        }
        mpEventMatchers[at] = matcher;
    } else {
        // Slots fill from the front without gaps, so an occupied last slot means there is no room
        // to shift. The new matcher is deleted because the caller has handed it over.
        if (mpEventMatchers[MAX_MATCHERS - 1] != nullptr) {
            delete matcher;
            return;
        }
        // Works from the end down so that no pointer is overwritten before it has been moved.
        for (int i = MAX_MATCHERS - 1; i > at; --i)
            mpEventMatchers[i] = mpEventMatchers[i - 1];
        mpEventMatchers[at] = matcher;
    }
    ++mnNumMatchers;
}

int cEventMatcherSystem::EventHandler(void* system, tEvent* event)
{
    cEventMatcherSystem* self = static_cast<cEventMatcherSystem*>(system);
    // The reset comes before the event is passed on, so matchers see this event from their
    // starting state.
    if (event->m_type == ET_NIS_DONE)
        for (cEventMatcher* m : self->mpEventMatchers)
            if (m != nullptr)
                m->Reset();
    self->TriggerEvent(event);
    return 0;
}

int cEventMatcherSystem::TriggerEvent(tEvent* event)
{
    if (!mbAlive)
        return 0;
    const float now = EvmNow();
    for (cEventMatcher* m : mpEventMatchers) {
        if (m == nullptr)
            continue;
        // Set ahead of the matcher's own TriggerEvent, so a matcher completing on this goal
        // already has a whistle time one second ahead.
        if (event->m_type == ET_GOAL)
            m->mWhistle.mfTime = now + WHISTLE_AFTER_GOAL;
        // A new play begins: the old pattern and match are dropped before the matcher sees the
        // event.
        if (event->m_type == ET_FACEOFF_OVER) {
            m->mFaceoff.mpPlayer = nullptr;
            ExtractPuckEventData(m->mFaceoff, event);
            m->mnCurstate = 0;
            m->mbIsMatched = 0;
        }
        if (m->TriggerEvent(event)) {
            // Only the state starts again here. The event records stay, since GetTeam and
            // GetRosterNum read them after the match.
            m->mbIsMatched = 1;
            m->mfMatchTime = now;
            m->mnCurstate = 0;
        }
    }
    if (event->m_type != ET_GOAL || pGameData == nullptr)
        return 0;
    const int side = event->Team != 0 ? 1 : 0;
    // The stored score is taken as not yet counting this goal. From 2-2 the scorer gets 3 against
    // 2 and passes; from 1-2 it ties and passes; from 3-2 it gets 4 against 2 and the earlier
    // choice stands.
    const int n = pGameData->score[side] + 1;
    const int other = pGameData->score[1 - side];
    if (n != other && n != other + 1)
        return 0;
    if (pHighlightManager != nullptr)
        if (cHighlight* old = pHighlightManager->FindFirstHighlightByType(eHighlight_GoalOfGame))
            old->Destroy();
    // The first matched slot wins, so with several matches the higher priority makes the
    // highlight.
    for (cEventMatcher* m : mpEventMatchers) {
        if (m != nullptr && m->mbIsMatched) {
            m->CreateHighlight(GOAL_OF_GAME_PRIORITY, eHighlight_GoalOfGame, now - GOAL_OF_GAME_LEAD,
                               now + GOAL_OF_GAME_TAIL);
            break;
        }
    }
    if (pHighlightManager != nullptr) {
        cHighlight_GoalOfGame& g = pHighlightManager->mtGoalOfGame;
        g.mnTeamId = event->Team;
        g.mnRosterId = event->Players[0];
        g.mnTeamGoalNum = n;
        g.mnPlayerGoalNum = -1;
    }
    return 0;
}

void cEventMatcherSystem::UpdateTask(tTask*, float, float) {}
