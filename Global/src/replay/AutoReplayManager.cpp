/*
 * Holds the registered variants of automatic replay and picks the one that suits an event matcher.
 * Variants are built and then passed to Add; FindReplay ranks those that can be shown by priority
 * and then by least use, and BuildReplay has the chosen one write its script and raises the use
 * count that the next search compares. Events keep a flag telling whether a player controls the
 * replay.
 */
#include "Global/src/replay/AutoReplayManager.h"

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/evmatchers/EventMatcher.h"

cAutoReplayManager* pAutoReplayManager = nullptr;

namespace {

// One time in four a variant of equal priority and use replaces the kept one.
constexpr int TIE_RANGE = 100;
constexpr int TIE_TAKE = 25;

}  // namespace

cAutoReplay::cAutoReplay(cEventMatcher* matcher, int priority, tCanReplayFunc canReplay, tBuildReplayFunc buildReplay)
    : mfnCanReplay(canReplay), mfnBuildReplay(buildReplay), mnPriority(priority), mpEventMatcher(matcher)
{
    if (matcher != nullptr)
        mnGroupId = ++matcher->mnNumReplays;
    // This is the index Add will give the variant, provided it is added before another one is
    // constructed.
    mnId = pAutoReplayManager != nullptr ? pAutoReplayManager->mnNumReplays : 0;
}

void cAutoReplay::BuildReplay(cEventMatcher* matcher, cDirScript* script, float* time)
{
    cEventMatcher* on = matcher != nullptr ? matcher : mpEventMatcher;
    if (mfnBuildReplay != nullptr && on != nullptr)
        mfnBuildReplay(on, script, time);
    ++mnNumUsed;
}

cAutoReplayManager::cAutoReplayManager()
{
    pAutoReplayManager = this;
    if (pEventManager != nullptr)
        mpEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_NIS, 1);
}

cAutoReplayManager::~cAutoReplayManager()
{
    for (int i = 0; i < mnNumReplays; ++i) {
        // Variants accepted by Add belong to the manager and are deleted here; one that Add
        // refused remains the caller's.
        delete mpReplays[i];
        mpReplays[i] = nullptr;
    }
    mnNumReplays = 0;
    if (mpEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mpEventHandler);
    if (pAutoReplayManager == this)
        pAutoReplayManager = nullptr;
}

bool cAutoReplayManager::Add(cAutoReplay* replay)
{
    if (replay == nullptr || mnNumReplays >= MAX_REPLAYS)
        return false;
    mpReplays[mnNumReplays++] = replay;
    return true;
}

// With a matcher given, variants of the same matcher type compete and are tested against it; with
// null, each variant's own matcher must already be matched. Returns null when none qualifies.
cAutoReplay* cAutoReplayManager::FindReplay(cEventMatcher* matcher)
{
    cAutoReplay* best = nullptr;
    for (int i = 0; i < mnNumReplays; ++i) {
        cAutoReplay* r = mpReplays[i];
        cEventMatcher* own = r->mpEventMatcher;
        if (own == nullptr)
            continue;
        cEventMatcher* candidate = nullptr;
        if (matcher != nullptr) {
            if (own->meEMType != matcher->meEMType)
                continue;
            candidate = matcher;
        } else {
            if (!own->mbIsMatched)
                continue;
            candidate = own;
        }
        if (r->mfnCanReplay != nullptr && !r->mfnCanReplay(candidate))
            continue;
        // A full tie is drawn as the list is walked, so order matters: of three equal variants,
        // even draws keep the first 9 times in 16, the second 3 and the third 4.
        if (best == nullptr || r->mnPriority > best->mnPriority) {
            best = r;
        } else if (r->mnPriority == best->mnPriority) {
            if (r->mnNumUsed < best->mnNumUsed)
                best = r;
            else if (r->mnNumUsed == best->mnNumUsed && GameRandomDebug(TIE_RANGE, __FILE__, __LINE__) < TIE_TAKE)
                best = r;
        }
    }
    return best;
}

int cAutoReplayManager::EventHandler(void* manager, tEvent* event)
{
    cAutoReplayManager* self = static_cast<cAutoReplayManager*>(manager);
    if (event->m_type == ET_AUTO_REPLAY_START_USER_CONTROL)
        self->mbIsUserReplay = true;
    else if (event->m_type == ET_AUTO_REPLAY_END_USER_CONTROL)
        self->mbIsUserReplay = false;
    return 0;
}
