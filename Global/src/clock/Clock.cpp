/*
 * Keeps the clocks on an active and an inactive list and advances the active ones from a task.
 * Starting, stopping and expiring move a clock between the lists, while a change of game state
 * only switches active clocks between counting and paused. Removals go through Unlink, which
 * shares the position of a running walk with Update so that callbacks may change the lists under
 * it.
 */
#include "Global/src/clock/Clock.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/ee/ee.h"

bList tClockManager::ActiveList;
bList tClockManager::InactiveList;
tEventHandlerNode* tClockManager::pEventHandler = nullptr;
tTask* tClockManager::pClockManagerTask = nullptr;
bNode* tClockManager::pNextClock = nullptr;

namespace {

// A frame longer than 100 s (possible only while booting, when the frame-time
// cap is lifted) advances the clocks by a third of 100 s.
constexpr float MAX_CLOCK_STEP = 100.0f;
constexpr float LONG_FRAME_CLOCK_STEP = 33.333332f;

} // namespace

tClock::tClock(float counter, float end, float timeScale, int activeStates, tClockCallback callback, bool realTime)
{
    // Init's Stop finds the new clock on no list and only sets its status, so the constructor has
    // to link it itself.
    Init(counter, end, timeScale, activeStates, callback, realTime);
    tClockManager::InactiveList.AddHead(this);
}

tClock::~tClock()
{
    // Goes through Unlink rather than a bare Remove, so a clock deleted from a callback does not
    // leave the running walk pointing at it.
    if (IsLinked())
        tClockManager::Unlink(this);
}

void tClock::Init(float counter, float end, float timeScale, int activeStates, tClockCallback callback,
                  bool realTime)
{
    // Stopped before the new values go in, so a running clock leaves the active list first. The
    // two callback parameters keep their values.
    Stop();
    this->counter = counter;
    this->end = end;
    fTimeScale = timeScale;
    nActiveStates = activeStates;
    CompletionCallback = callback;
    bRealTime = realTime ? 1 : 0;
}

void tClock::Start()
{
    if (eStatus != CLOCK_ON) {
        tClockManager::Unlink(this);
        // Added at the head, behind a walk in progress, so a clock started from a callback first
        // counts at the next update.
        tClockManager::ActiveList.AddHead(this);
    }
    eStatus = CLOCK_ON;
}

void tClock::Stop()
{
    // Off and done clocks already sit on the inactive list, so only their status changes.
    if (IsLinked() && (eStatus == CLOCK_ON || eStatus == CLOCK_PAUSED)) {
        tClockManager::Unlink(this);
        tClockManager::InactiveList.AddHead(this);
    }
    eStatus = CLOCK_OFF;
}

void tClock::Reset(float counter, float end, float timeScale)
{
    this->counter = counter;
    this->end = end;
    fTimeScale = timeScale;
    Stop();
}

void RestartClock(tClock* clock, float seconds)
{
    if (clock == nullptr)
        return;
    clock->Reset(0.0f, seconds, 1.0f);
    clock->Start();
}

void RestartCountdown(tClock* clock, float seconds)
{
    if (clock == nullptr)
        return;
    // The negative rate makes Update test for the counter falling to the end value. Any earlier
    // rate of the clock is overwritten.
    clock->Reset(seconds, 0.0f, -1.0f);
    clock->Start();
}

// ---------------------------------------------------------------------------

tGameClock::tGameClock(float counter, float end, float timeScale, int activeStates, tClockCallback callback,
                       bool realTime)
    : tClock(counter, end, timeScale, activeStates, callback, realTime)
{
}

// Works in whole tenths: 65.27 at ratio 1 becomes 653, which splits into 1 minute, 5 seconds and 3
// tenths.
void tGameClock::CalcDisplayValues(float value, int* minutes, int* seconds, int* tenths) const
{
    // Rounded to the nearest tenth of a displayed second.
    int t = static_cast<int>(0.5f + 10.0f * value * m_fDisplayRatio);
    *minutes = t / 600;
    *seconds = (t % 600) / 10;
    *tenths = (t % 6000) % 10;
}

bool tGameClock::CalcDisplayValues()
{
    CalcDisplayValues(counter, &m_nDisplayMinutes, &m_nDisplaySeconds, &m_nDisplayTenths);
    // Stored before the expiry test, which reads this and the display values rather than the live
    // counter.
    m_fPrevClockCount = counter;
    return !PeriodHasExpired();
}

// Judges the last CalcDisplayValues, so call that first. At ratio 1 a countdown ends once the
// counter is below 0.05.
bool tGameClock::PeriodHasExpired() const
{
    // A count-down period ends when the display shows 0:00.0, a moment
    // before the counter itself reaches 0.
    if (m_bCountDown)
        return m_nDisplayMinutes == 0 && m_nDisplaySeconds == 0 && m_nDisplayTenths == 0;
    return m_fPrevClockCount >= m_fPeriodLen;
}

// ---------------------------------------------------------------------------

void tClockManager::Initialize()
{
    if (!pEventManager || !pTaskManager)
        eeFatal("the clock manager needs the event and task managers, which do not exist yet");
    pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_CLOCK_MANAGER, 1);
    pClockManagerTask = pTaskManager->CreateTask(Update, "Update Clocks", 2, -1);
}

void tClockManager::Unlink(tClock* clock)
{
    bNode* node = clock;
    // The successor is read before Remove, while the node still has its links. Outside an update
    // pNextClock is null and nothing matches.
    if (node == pNextClock)
        pNextClock = node->GetNext();
    clock->Remove();
}

void tClockManager::Update(tTask*, float, float dt)
{
    // A step of exactly 100 passes unchanged; 100.5 becomes 33.333332.
    float step = dt > MAX_CLOCK_STEP ? LONG_FRAME_CLOCK_STEP : dt;

    for (bNode* node = ActiveList.GetHead(); node != ActiveList.EndOfList(); node = pNextClock) {
        tClock* clock = static_cast<tClock*>(node);
        // The untyped link: the successor may be the list head.
        pNextClock = node->GetNext();
        if (clock->eStatus == CLOCK_PAUSED)
            continue;

        // The frame time of live play is already scaled by the game speed;
        // real-time clocks undo it.
        float rate = clock->fTimeScale;
        // At a time scale of 0.5, a real 0.02 s arrives as 0.01; dividing the rate by 0.5 restores
        // 0.02.
        if (clock->bRealTime)
            rate /= pTaskManager->GetTimeScale();
        clock->counter += step * rate;

        // A rate of zero uses the upward test.
        bool expired = clock->fTimeScale >= 0.0f ? clock->counter >= clock->end : clock->counter <= clock->end;
        if (!expired)
            continue;

        // The clock is fully settled before its callback runs, and is not touched afterwards
        // because the callback may delete it.
        clock->eStatus = CLOCK_DONE;
        clock->counter = clock->end;
        Unlink(clock);
        InactiveList.AddHead(clock);
        // The callback may restart this clock, make clocks, or start, stop
        // or delete any other.
        if (clock->CompletionCallback)
            clock->CompletionCallback(clock->ulCallbackParam1, clock->ulCallbackParam2);
    }
    pNextClock = nullptr;
}

int tClockManager::EventHandler(tEvent* event)
{
    if (event->m_type != ET_NEW_STATE)
        return 0;
    for (bNode* node = ActiveList.GetHead(); node != ActiveList.EndOfList(); node = node->GetNext()) {
        tClock* clock = static_cast<tClock*>(node);
        // Mask 6 counts in state 4 and pauses in state 1. Clocks on the inactive list are not
        // woken.
        clock->eStatus = (clock->nActiveStates & event->SubType) ? CLOCK_ON : CLOCK_PAUSED;
    }
    return 0;
}
