// The event matchers watch the match's events for plays worth a replay. The
// system owns them, feeds them every event in slot order and, at each goal,
// keeps the goal that may decide the game as the goal of the game.
#pragma once

class cEventMatcher;
class tEvent;
class tEventHandlerNode;
class tTask;

class cEventMatcherSystem {
public:
    static constexpr int MAX_MATCHERS = 25;
    // The matchers Init makes.
    static constexpr int NUM_MATCHERS = 22;

    cEventMatcherSystem();
    // Frees the matchers; leaves the event bus and the scheduler.
    ~cEventMatcherSystem();
    cEventMatcherSystem(const cEventMatcherSystem&) = delete;
    cEventMatcherSystem& operator=(const cEventMatcherSystem&) = delete;

    // Makes the matchers (with their replay variants), the event handler
    // (regular matches only) and the task "Evmatcher".
    void Init();
    // Keeps the table ordered by priority, higher first.
    void AddEventMatcher(cEventMatcher* matcher);
    int TriggerEvent(tEvent* event);

    static int EventHandler(void* system, tEvent* event);
    static void UpdateTask(tTask* task, float time, float dt);

    unsigned char mbAlive = 0;
    int mnNumMatchers = 0;
    cEventMatcher* mpEventMatchers[MAX_MATCHERS] = {};
    cEventMatcher* mpActiveMatcher = nullptr;

    static tEventHandlerNode* pEventHandlerNode;
    static tTask* pUpdateTask;
};

extern cEventMatcherSystem* pEventMatcher;
