// The replay variants of the event matchers: each is a script builder with a
// priority and an optional test. The manager keeps them all and picks the
// variant that films a play.
#pragma once

class cDirScript;
class cEventMatcher;
class tEvent;
class tEventHandlerNode;

typedef int (*tCanReplayFunc)(void* matcher);
typedef void (*tBuildReplayFunc)(void* matcher, cDirScript* script, float* time);

class cAutoReplay {
public:
    // Registers itself with the matcher (its 1-based number there) and with
    // the manager's table.
    cAutoReplay(cEventMatcher* matcher, int priority, tCanReplayFunc canReplay, tBuildReplayFunc buildReplay);
    cAutoReplay(const cAutoReplay&) = delete;
    cAutoReplay& operator=(const cAutoReplay&) = delete;

    // The builder on the given matcher (its own when null); one more use.
    void BuildReplay(cEventMatcher* matcher, cDirScript* script, float* time);

    tCanReplayFunc mfnCanReplay = nullptr;
    tBuildReplayFunc mfnBuildReplay = nullptr;
    int mnId = 0;
    int mnGroupId = 0;
    int mnNumUsed = 0;
    int mnPriority = 0;
    cEventMatcher* mpEventMatcher = nullptr;
};

class cAutoReplayManager {
public:
    static constexpr int MAX_REPLAYS = 75;

    cAutoReplayManager();
    // Frees every variant.
    ~cAutoReplayManager();
    cAutoReplayManager(const cAutoReplayManager&) = delete;
    cAutoReplayManager& operator=(const cAutoReplayManager&) = delete;
    void Init() {}

    // Takes the variant into the table (and owns it); false when full.
    bool Add(cAutoReplay* replay);
    // The best eligible variant: of the given matcher's kind, or (null) of
    // every matcher that matched. Higher priority wins, then fewer uses;
    // on a full tie the later one replaces the kept one one time in four.
    cAutoReplay* FindReplay(cEventMatcher* matcher);
    static int EventHandler(void* manager, tEvent* event);

    int mnNumReplays = 0;
    cAutoReplay* mpReplays[MAX_REPLAYS] = {};
    bool mbIsUserReplay = false;
    tEventHandlerNode* mpEventHandler = nullptr;
};

extern cAutoReplayManager* pAutoReplayManager;
