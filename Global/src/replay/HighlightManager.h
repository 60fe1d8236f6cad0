// The match's highlights: plays the event matchers kept, each a locked
// stretch of the recording with a priority, a type, a copy of the matcher
// that saw it and the players who were on the ice. At stoppages the manager
// chooses which to show and writes the director's script for the reel; the
// instant replay of the current play is written the same way from the live
// recording.
#pragma once

#include "Global/src/db/DBGame.h"

class cAutoReplay;
class cDirScript;
class cEventMatcher;
class tEvent;
class tEventHandlerNode;

// Highlight types (bits); queue masks combine them, mask 1 is the current play.
enum eHighlightType {
    eHighlight_CurrentPlay = 1,
    eHighlight_BigHit = 2,
    eHighlight_BigSave = 4,
    eHighlight_BlockedPass = 8,
    eHighlight_Penalty = 16,
    eHighlight_GoalPost = 32,
    eHighlight_GoalOfGame = 128,
};

enum eHighlightSeries {
    eHighlight_Series_None = 0,
    eHighlight_Series_Single = 1,
    eHighlight_Series_Series = 2,
};

extern bool gbHighlightsEnabled;

class cHighlight {
public:
    cHighlight() = default;
    ~cHighlight();
    cHighlight(const cHighlight&) = delete;
    cHighlight& operator=(const cHighlight&) = delete;

    // Keeps a copy of the matcher and who was on the ice; false (nothing
    // kept) when the copy cannot be made.
    bool Create(int lockId, cEventMatcher* matcher, int priority, int type);
    // Writes the highlight's segment at time *t; false (nothing written)
    // when the script has no room left for all of it.
    bool Queue(cDirScript* script, float* t);
    // Frees the copy and the locked stretch.
    void Destroy();

    int mHid = 0;
    bool mbIsAlive = false;
    int mnPriority = 0;
    int mnLockId = 0;
    int mnHighlightType = 0;
    cEventMatcher* mpMatcher = nullptr;
    tOnIce mOnIce[2] = {};
    bool mbIsPlayed = false;
};

struct cHighlight_GoalOfGame {
    int mnTeamId = -1;
    int mnRosterId = 0;
    int mnTeamGoalNum = 0;
    int mnPlayerGoalNum = 0;
};

class cHighlightChooser {
public:
    // Zeroes the counters; either team.
    void Reset();
    // Picks series, team and type from the counters.
    void Choose();

    int mnTeamNumSaves[2] = {};
    int mnTotalNumSaves = 0;
    int mnTeamNumHits[2] = {};
    int mnTotalNumHits = 0;
    int mnTeamNumGoalposts[2] = {};
    int mnTotalNumPenalties = 0;
    int mnTotalNumGoalsOfGame = 0;
    int mnRosterNum = 0;
    int mnNumQueued = 0;
    eHighlightSeries meChosenSeries = eHighlight_Series_None;
    int mnChosenTeam = -1;
    int mnChosenType = 0;
    int mnChosenRosterNum = 0;
    int mnLastChosenType = 0;
};

class cHighlightManager {
public:
    cHighlightManager();
    ~cHighlightManager();
    cHighlightManager(const cHighlightManager&) = delete;
    cHighlightManager& operator=(const cHighlightManager&) = delete;

    void Init(int slots);

    cHighlight* GetFreeHighlight(int priority);
    cHighlight* RemoveLowerHighlight(int priority);
    cHighlight* FindFirstHighlightByType(int type);
    int QueueHighlights(int mask);
    void QueueCurrentHighlight();
    void RemoveHighlights();
    static int EventHandler(void* manager, tEvent* event);

    cHighlight_GoalOfGame mtGoalOfGame;
    cHighlightChooser mtChooser;
    int mnNumLoops = 0;
    int mnNumHighlights = 0;
    cHighlight* mpHighlights = nullptr;
    cAutoReplay* mpCurrentReplay = nullptr;
    tEventHandlerNode* mpEventHandler = nullptr;
};

extern cHighlightManager* pHighlightManager;
