// The event matchers watch the match's events for plays worth a replay.
#pragma once

class tEvent;
class tEventHandlerNode;
class tTask;

class cEventMatcherSystem {
public:
    static constexpr int NUM_MATCHERS = 21;

    cEventMatcherSystem();
    // Leaves the event bus and the scheduler.
    ~cEventMatcherSystem();
    cEventMatcherSystem(const cEventMatcherSystem&) = delete;
    cEventMatcherSystem& operator=(const cEventMatcherSystem&) = delete;

    // Makes the matchers, the event handler and the task "Evmatcher".
    void Init();

    static int EventHandler(void* system, tEvent* event);
    static void Update(tTask* task, float time, float dt);

    int m_nNumMatchers = 0;
    tEventHandlerNode* m_pEventHandler = nullptr;
    tTask* m_pTask = nullptr;
};

extern cEventMatcherSystem* pEventMatcher;
