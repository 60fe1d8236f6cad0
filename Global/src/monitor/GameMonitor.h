// Watches a match as a commentator would: turns the raw match events and a
// look at puck and players once a frame into play-by-play events, follows a
// shot until its outcome is known, feeds the colour-commentary memory and
// calls the two stoppages the referee cannot see from his spot: a puck
// stuck on top of a net and a puck frozen by a goalie.
#pragma once

#include <cstdint>

#include "Global/src/monitor/ColorCommentaryMemory.h"
#include "bWare/inc/bList.h"

class tClock;
class tEvent;
class tEventHandlerNode;
class tTask;
class cGameSentence2;

class tPlayer;
class tTeam;

// One story line of the table: its kind is 1 a player, 2 a goalie, 3 a team
// story; the side and the player it tells of are written when it qualifies,
// and keep the last qualification's values.
struct tStoryEvent {
    uint8_t nId;
    float fScore;   // the higher the better
    uint8_t bUsed;  // told already in this match
    uint8_t nType;
    uint8_t nTeam;      // 0 home, 1 away
    int8_t nPlayerId;   // roster number; -1 for a team story
    cGameSentence2* pSentence;  // what the commentary would say; may be null
};

// The story kinds of tStoryEvent::nType.
constexpr uint8_t STORY_PLAYER = 1;
constexpr uint8_t STORY_GOALIE = 2;
constexpr uint8_t STORY_TEAM = 3;

constexpr int NUM_GAME_STORIES = 73;
// Every story the presentation can tell, by row number.
extern tStoryEvent GameStoryList[NUM_GAME_STORIES];

// The story chosen at a stoppage; none when pStory is null.
struct tGameStory {
    tStoryEvent* pStory = nullptr;

    // The side the story is about; null without a story.
    tTeam* GetTeam() const;
    // That side's player the story names; null for a team story or without
    // one.
    tPlayer* GetPlayer() const;
};

// How a shot ended: the sub-type of ET_PBYP_SHOT_RESULT.
enum tShotResult {
    SHOT_RESULT_TIMEOUT = 0,
    SHOT_RESULT_GOAL = 1,
    SHOT_RESULT_SAVED = 2,
    SHOT_RESULT_BLOCKED = 3,
    SHOT_RESULT_DEFLECTED = 4,
    SHOT_RESULT_OVER = 5,
    SHOT_RESULT_WIDE = 6,
    SHOT_RESULT_OUT = 7,
};

// The puck carrier the event matchers last saw.
struct cEventMatcherMonitor {
    tPlayer* mpOwner = nullptr;
};

// Hit and shot strengths the commentary calls big, small, weak and hard;
// derived once at start-up from the players' hit and shot tuning as shipped.
extern float gBigHitIntensity;
extern float gSmallHitIntensity;
extern float gWeakShotSpeed;
extern float gHardShotSpeed;
// A dump is worth a word once it has come this much nearer the net.
extern float gPuckTravelDistanceForDumpComment;

class tGameMonitor {
public:
    // In a hockey-school lesson the monitor listens to nothing: only the
    // memory and the breakaway clock are made.
    tGameMonitor();
    virtual ~tGameMonitor();
    tGameMonitor(const tGameMonitor&) = delete;
    tGameMonitor& operator=(const tGameMonitor&) = delete;

    // Both listen on the game monitor's destination at priority 2. The event
    // matchers' handler is registered last so that it hears a puck contact
    // while the shot it ends is still pending.
    static int PlayByPlayEventHandler(tEvent* event);
    static int EvMatcherMonitorEventHandler(tEvent* event);
    // The task "Play Monitor".
    static void Update(tTask* task, float time, float dt);

    // Announces a shot as ET_PBYP_SHOT.
    void PBYP_SendShotEvent(tEvent* shot);
    // Ends the pending shot with that outcome, what ended it being `cause`.
    void PBYP_SendShotResultEvent(tEvent* cause, tShotResult result, int extra);
    // 0 in the attacker's own half, rising to 2.5 in the slot he attacks;
    // direction is the attacking side's.
    static float PBYP_ChooseExcitementLevel(const tEvent* event, int direction);
    bool IsGoodScoringChance();

    // Every story of the table may be told again: a new match begins.
    void ResetStoryLine();
    // Picks the best story not told yet in this match, while the story-line
    // window is open; the result's pStory is null when there is none.
    tGameStory* CheckForGameStory();

    cColorCommentaryMemory ColorCommentaryMemory;
    cEventMatcherMonitor mEventMatcherMonitor;
    // The puck carrier's attacking situation (a tPlayerSituation) as of the
    // last update; the shot, pass and goalie decisions read it.
    int mCurrentSituation = 0;
    tClock* pBreakAwayClock = nullptr;  // owned
    uint8_t bStoryLineActive = 0;
    tGameStory mGameStory;

    // There is one monitor a match.
    static tTask* pUpdateTask;
    static tEventHandlerNode* pPlayByPlayEventHandlerNode;
    static tEventHandlerNode* pEvMatcherMonitorEventHandlerNode;
    static tClock* pShotResultClock;       // time left for the pending shot's outcome
    static tClock* pCheckSendEventsClock;  // cool-down between the polled comments
    static tEvent* pCurrentShotEvent;      // the pending shot, locked; null when none
    // Locked events waiting for an outcome: the pending shot and dumps.
    static bPList<tEvent> mMonitoredEventList;

private:
    void OnEvent(tEvent* event);
    void HitComment(tEvent* event);
    void GoalScored(tEvent* event);
    void PuckHitPlayer(tEvent* event);
    // A team-mate turned the pending shot: a copy naming him is posted, and
    // followed in its place once it is heard.
    void Deflected(tEvent* contact, tPlayer* deflector);
    void ShotDeflected(tEvent* deflection);
    void ShotTaken(tEvent* event);
    void WinsDraw(tEvent* event);
    void PossessionChange(tEvent* event);
    void PassComment(tEvent* event);
    // Locks the event and keeps it in the list until its outcome is known.
    void Watch(tEvent* event);
    // The pending shot leaves the list and is let go, with no outcome told.
    void DropPendingShot();
    // Every waiting event is let go.
    void ReleaseMonitoredEvents();
    void ReleaseMonitoredEvent(tEvent* event);

    // The frame's steps.
    void WatchCarrier();
    void CountDownTone();
    void StoryLineWindow();
    // The story choice's steps.
    void PickUpAndPlayStory();
    void WatchMonitoredEvents();
    // True when the dump is done with.
    bool WatchDump(tEvent* dump);
    void WatchPendingShot(tEvent* shot);
    void WatchSituation();
    void PolledComments();
    void CallStoppages();
};

extern tGameMonitor* pGameMonitor;
