// Game-time clocks: counters that all advance once per frame in the task
// "Update Clocks", count only in the task states of their own mask, pause by
// themselves when the game leaves those states, and call a function when they
// reach their end value.
#pragma once

#include "bWare/inc/bList.h"

class tEvent;
class tEventHandlerNode;
class tTask;

enum eCLOCK_STATUS {
    CLOCK_OFF = 0,     // stopped; in the inactive list
    CLOCK_ON = 1,      // counting; in the active list
    CLOCK_DONE = 2,    // reached its end; in the inactive list
    CLOCK_PAUSED = 3,  // in the active list, but the current state is not in its mask
};

typedef void (*tClockCallback)(unsigned long param1, unsigned long param2);

class tClock : public bTNode<tClock> {
public:
    tClock(float counter, float end, float timeScale, int activeStates, tClockCallback callback, bool realTime);
    virtual ~tClock();
    tClock(const tClock&) = delete;
    tClock& operator=(const tClock&) = delete;

    void Init(float counter, float end, float timeScale, int activeStates, tClockCallback callback, bool realTime);
    // A done clock continues from its end value and so expires again at the
    // next update unless it was reset; a paused clock counts whatever its
    // mask says.
    void Start();
    void Stop();
    // Sets the values and stops the clock: a reset clock is off until started.
    void Reset(float counter, float end, float timeScale);

    unsigned long ulCallbackParam1 = 0;  // handed to the callback; the owner sets them
    unsigned long ulCallbackParam2 = 0;
    tClockCallback CompletionCallback = nullptr;
    float counter = 0.0f;
    float fTimeScale = 0.0f;  // change per second; its sign also chooses the expiry test
    float end = 0.0f;
    eCLOCK_STATUS eStatus = CLOCK_OFF;
    int nActiveStates = 0;        // task states in which the clock counts; -1 for all
    unsigned char bRealTime = 0;  // ignores the game-speed factor of live play
};

// Whether a clock exists and is counting.
inline bool ClockRunning(const tClock* clock)
{
    return clock != nullptr && clock->eStatus == CLOCK_ON;
}

// Starts a clock afresh: counting up from 0 to `seconds`, or down from
// `seconds` to 0, at one unit a second. Nothing for a null clock, so that an
// owner whose clock was never made needs no test of its own.
void RestartClock(tClock* clock, float seconds);
void RestartCountdown(tClock* clock, float seconds);

// The match's period clock, with the display in minutes, seconds and tenths.
class tGameClock : public tClock {
public:
    tGameClock(float counter, float end, float timeScale, int activeStates, tClockCallback callback,
               bool realTime);

    // Computes and stores the display values; true while the period has not
    // expired.
    bool CalcDisplayValues();
    // The same computation for any value; stores nothing.
    void CalcDisplayValues(float value, int* minutes, int* seconds, int* tenths) const;
    bool PeriodHasExpired() const;

    int m_nDisplayMinutes = 0;
    int m_nDisplaySeconds = 0;
    int m_nDisplayTenths = 0;
    float m_fDisplayRatio = 1.0f;  // displayed seconds per counter unit
    float m_fPeriodLen = 0.0f;     // in counter units
    float m_fPrevClockCount = 0.0f;  // the counter at the last display computation
    unsigned char m_bCountDown = 0;
};

class tClockManager {
public:
    // Registers the state-change handler and creates the task "Update Clocks".
    // Clocks made before this simply do not count until then.
    static void Initialize();
    static void Update(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    // Moves a clock out of whichever list holds it, keeping a running update
    // walk valid.
    static void Unlink(tClock* clock);

    static bList ActiveList;    // on and paused clocks
    static bList InactiveList;  // off and done clocks
    static tEventHandlerNode* pEventHandler;
    static tTask* pClockManagerTask;

private:
    // The clock the running update goes on with; a clock leaving the active
    // list steps it past, so a callback may stop or delete any clock.
    static bNode* pNextClock;
};
