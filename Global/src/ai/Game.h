// The match object: the play states, the period clock, the match's random
// stream and frame times, and the match step that drives everybody on the
// ice once a frame.
#pragma once

#include "Global/src/db/DBGame.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class tClock;
class tEvent;
class tEventHandlerNode;
class tEventManager;
class tGameClock;
class tPerson;
class tPlayer;
class tTeam;
enum ePenaltyReason : int;
class tTask;
class tTaskManager;

// The match's play sub-states. The numbers are compared all over the program
// (cameras, physics, scripts), so they never move.
enum tPlaySubState {
    PSS_SETUP_PLAYER_INTRO = 0,
    PSS_WARP_TO_FACEOFF = 1,
    PSS_DROP_PUCK = 2,
    PSS_DOING_FACEOFF = 3,
    PSS_GAME_PLAY = 4,
    PSS_SHOOTOUT = 5,
    PSS_BLOW_WHISTLE = 6,
    PSS_POST_WHISTLE = 7,
    PSS_GAME_NIS_START = 8,
    PSS_GAME_NIS = 9,
    PSS_NIS = 10,
    PSS_FIGHT = 11,
    PSS_START_COUNTDOWN = 12,
    PSS_START = 13,
    // Hockey-school lessons only.
    PSS_TUTORIAL_START = 14,
    PSS_TUTORIAL_WAIT_CYCLE = 15,
    PSS_TUTORIAL_FAILED = 16,
    PSS_TUTORIAL_COMPLETED = 17,
    PSS_TUTORIAL_RESET = 18,
    PSS_TUTORIAL_END = 19,
};

// The match's general play state; live play is GPS_NORMAL.
enum tGeneralPlayState {
    GPS_SETUP_NORMAL = 0,
    GPS_NORMAL = 1,
    GPS_INTERMISSION = 2,
    GPS_PERIOD_START = 3,
    GPS_SETUP_POST_GAME = 4,
    GPS_POST_GAME = 5,
};

// Why play stopped.
enum tFaceoffReason {
    FR_NONE = 0,
    FR_OVER_GLASS = 1,
    FR_PUCK_ON_NET = 2,
    FR_GOALIE_SMOTHER = 3,
    FR_GOAL = 4,
    FR_SHOOTOUT_GOAL = 5,
    FR_SHOOTOUT_SAVE = 6,
    FR_SHOOTOUT_GAME_OVER = 7,
    FR_PERIOD_OVER = 8,
    FR_GAME_OVER = 9,
    FR_FIGHT = 10,
    FR_PENALTY = 11,
    FR_INJURY = 12,
    FR_OFFSIDE = 13,
    FR_ICING = 14,
    FR_TWO_LINE_PASS = 15,
};

// The thirteen faceoff spots.
enum tFaceoffZone {
    FACEOFF_ZONE_1 = 0,
    FACEOFF_ZONE_2,
    FACEOFF_ZONE_3,
    FACEOFF_ZONE_4,
    FACEOFF_ZONE_5,
    FACEOFF_ZONE_6,
    FACEOFF_ZONE_7,
    FACEOFF_ZONE_8,
    FACEOFF_ZONE_9,
    FACEOFF_ZONE_10,
    FACEOFF_ZONE_11,
    FACEOFF_ZONE_12,
    FACEOFF_ZONE_13,
    NUM_FACEOFF_ZONES
};

// The side a delayed offside stands against.
enum eDelayedOffsideFlag {
    eDOF_NONE = 0,
    eDOF_HOME = 1,
    eDOF_AWAY = 2,
};

enum tGameType {
    GT_NORMAL = 0,
    GT_TUTORIAL = 1,
};


// The match step's frame time (clamped) and the real time it was handed.
extern float gfElapsedTime;
extern float gfRealTime;
// The match's one random stream. Both consoles of an online match share it,
// so every draw of play goes through GameRandomDebug and nothing else.
extern unsigned int g_unGameRandomSeed;
// The stream's value before the step, modulo range (as unsigned), then the
// stream advances. The file and line are for the programmer's eyes only.
int GameRandomDebug(int range, const char* file, int line);
// The next value of the stream as a float in [0, range).
float GameRandomDebug(float range, const char* file, int line);

// A frame longer than this (a load, a breakpoint) would throw everybody
// across the rink in one step; it counts as one frame at 60 Hz instead.
inline constexpr float MAX_MATCH_FRAME_TIME = 0.1f;
inline constexpr float CLAMPED_MATCH_FRAME_TIME = 1.0f / 60.0f;
inline float ClampMatchFrameTime(float elapsed)
{
    return elapsed > MAX_MATCH_FRAME_TIME ? CLAMPED_MATCH_FRAME_TIME : elapsed;
}

// The rule switches (1 on, 0 off): the settings' referee presets write
// them, the match's rules read them.
extern int g_nOffsides;
extern int g_nIcing;
extern int g_nTwoLinePass;

// The pad user ids taking the current faceoff (8: no pad).
extern int g_nFaceoffHomeUserID;
extern int g_nFaceoffAwayUserID;

// The referee and the coaches are people of the match; null until made.
extern tPerson* pReferee;
extern tPerson* pHomeCoach;
extern tPerson* pAwayCoach;

class tGame {
public:
    // The match brings up with it the physics, the collision engine, the ice
    // and boards, its position table, script brain and play engine, its
    // tasks and its event handler; it takes them down when it ends.
    tGame();
    virtual ~tGame();
    tGame(const tGame&) = delete;
    tGame& operator=(const tGame&) = delete;

    // The game-play camera the camera manager starts from.
    virtual int GetDefaultCamera() const { return 0; }
    virtual int GetGameType() const = 0;
    // The side (0 home, 1 away) whose players the winner's cinematics show.
    virtual int GetGameWinner() const { return 0; }
    virtual int GetWinner() const { return 0; }
    virtual void DrawGameEffects() {}
    // The task "Draw Players": queues everybody seen for drawing.
    virtual void DrawTask() = 0;
    virtual void DrawPuck() = 0;
    virtual void DrawNets() = 0;
    virtual void FreeGameEffectsTextures() {}
    // The match's listener on the event bus.
    virtual int GameEventHandler(tEvent* event) = 0;
    // One match step; the task "Call basic AI" runs it every in-game frame.
    virtual void MainLoopTask(tTask* task, float realTime, float elapsed) = 0;
    virtual void QueueGameEffectsTextures() {}
    virtual void Reset() {}

    // Refuses to blow the whistle unless play is live; any other sub-state
    // is taken as asked.
    static bool SetPlaySubState(tPlaySubState s);
    // True while the puck is live: normal play, in play or in a shootout.
    static bool PlayOn()
    {
        return eGeneralPlayState == GPS_NORMAL && (ePlaySubState == PSS_GAME_PLAY || ePlaySubState == PSS_SHOOTOUT);
    }

    float fRunningOutOfTime = 11.0f;
    tFaceoffZone m_eFaceoffZone = FACEOFF_ZONE_1;
    // The match database, its live data and the players' settings; null
    // without a match database.
    cDBGame* pDBGame = nullptr;
    tGameData* pGameData = nullptr;
    tGameSettings* pGameSettings = nullptr;
    // Pick-up-and-play plays by its own rules; the player's settings as
    // they were before, to be given back when the match ends.
    tGameSettings mGameSettingsBackup = {};
    unsigned int nDifficultyLevel = 10;  // skill of the computer side, 0 to gDifficultyLevelMax

    // Class-wide: there is never more than one match, and code that has no
    // match object at hand still asks what the play is doing.
    static tGeneralPlayState eGeneralPlayState;
    static tPlaySubState ePlaySubState;
    static tGameClock* pGameClock;  // the period clock
    static tClock* pSubStateClock;  // times the timed sub-states
    static tTask* pMainLoopTask;    // "Call basic AI"
    static tTask* pMainDrawPlayerTask;
    static tTask* pMainDrawPuckTask;
    static tTask* pMainDrawNetsTask;
    static tTask* pAnimatePlayerTask;
    static tEventHandlerNode* pEventHandlerNode;

protected:
    // Every kind of match starts its step alike: the real time, the clamped
    // frame time and a new cycle of the position table.
    static void BeginStep(float realTime, float elapsed);

private:
    tTaskManager* m_pTaskOwner = nullptr;    // the manager that runs the match's tasks
    tEventManager* m_pEventOwner = nullptr;  // the bus the match listens on
    bool m_bSettingsBackedUp = false;        // mGameSettingsBackup holds the player's settings
};

// A penalty called but not yet served.
struct tPenalty {
    ePenaltyReason eReason;
    int nTeam;  // side of the offender
    int nRosterNumber;
    int nUser;           // controlling user, 8 when none
    bVector3 vLocation;  // where the offender stood
};

// An injury to deal with at the next faceoff.
struct tInjury {
    int nTeam;
    int nRosterNumber;
};

// The regular match.
class tNormalGame : public tGame {
public:
    tNormalGame();
    ~tNormalGame() override;

    int GetDefaultCamera() const override { return 3; }
    int GetGameType() const override { return GT_NORMAL; }
    // A tie shows the away side.
    int GetGameWinner() const override;
    void DrawGameEffects() override {}
    // Both sides, then the referee and the coaches.
    void DrawTask() override;
    void DrawPuck() override;
    // The positive net, then the negative one.
    void DrawNets() override;
    // Turns what happened on the ice into its consequences for the match.
    // Always answers 0.
    int GameEventHandler(tEvent* event) override;
    void MainLoopTask(tTask* task, float realTime, float elapsed) override;

    // The faceoff spot of a zone.
    static void GetFaceoffXY(tFaceoffZone zone, bVector3& out);
    // The end-zone faceoff a released puck's icing is taken at.
    static tFaceoffZone GetIcingFaceoffZone(float x, float y);
    bool IsLineChangesOff() const;
    bool IsRuleOffsidesOn() const;
    bool IsRuleIcingOn() const;
    bool IsRuleTwoLinePassOn() const;

    // The play flow, one step a frame: the general state, and in play the
    // sub-state.
    void MonitorGameFlow();
    void PlayInitializer();
    void PlayController();
    void SetupPeriod();
    void TimeGame();
    bool GameIsOver() const;
    void PSS_WarpToFaceoff();
    // The referee lets the puck go.
    void DropPuck();
    // A stoppage's cinematic starts: the sides line up anew.
    void PrepareForFaceoff();
    void PSS_BlowWhistle();
    // The draw is won (or timed out): the clocks run and play is live.
    void FaceoffWon();
    static bool IsPickUpAndPlay();
    static bool IsRegularSeason();
    // The faceoff spot for a stoppage at (x, y): in the end zone beyond a
    // blue line, else at centre; or the neutral-zone spot of that half.
    static tFaceoffZone GetEndZoneFaceoffZone(float x, float y);
    static tFaceoffZone GetNeutralZoneFaceoffZone(float x, float y);

    // The rules and the shootout, called from the flow.
    void CheckRules();
    void CheckForPenalties();
    void ProcessPenalties();
    void ProcessInjuries();
    // The shootout's attempts, started by the cinematics between them: the
    // first, and each next one after a stoppage.
    void InitShootout();
    void NextShootout();
    // An attempt's live step: it fails when its time is up.
    void PSS_Shootout();
    // A shootout attempt scored for the side (0 home, 1 away).
    void ShootoutGoal(int side);

    // Asks the referee to call a penalty on the offender; true when it is
    // queued for the next whistle.
    bool QueuePenalty(ePenaltyReason reason, tPlayer* offender);

    // Rules.
    // The side's offside this step: 0 nothing, 1 players over the line with
    // the puck outside the zone, 2 a delayed offside begins, 3 the whistle.
    int CheckOffside(tTeam* team);
    // The side's penalty waiting for the whistle; null when none.
    tPenalty* QueuedPenaltyOf(int side);

    tFaceoffReason eFaceoffReason = FR_NONE;
    float m_fLastFaceOffTime = 0.0f;
    int nOffendingTeam = 0;  // 0 home, 1 away
    unsigned char bGoalPending = 0;
    unsigned char bDelayedPenalty = 0;
    unsigned char bOffside = 0;
    int nCycle = 0;
    eDelayedOffsideFlag m_eDelayedOffside = eDOF_NONE;
    tClock* m_pDelayedOffsideClock = nullptr;  // times a delayed offside
    // The match owns the records in both queues.
    bPList<tPenalty> m_aPenaltyQueue;  // called, not yet served
    bPList<tInjury> m_aInjuryQueue;    // to deal with at the next faceoff
    int m_nHomeShootoutGoals = 0;
    int m_nAwayShootoutGoals = 0;
    int m_nHomeShootoutRosterNumbers[5] = {};
    int m_nAwayShootoutRosterNumbers[5] = {};
    int m_nShootoutLevel = 0;  // one attempt a side a level
    int m_nShootoutTeamType = 0;
    int m_nShootoutPlayerIndex = 0;  // shooter 0 to 4

private:
    void RestartPeriodClock(float seconds);
    tFaceoffZone OverGlassFaceoffZone() const;
    // Stores the score and period when the game-state recorder's timer says
    // a packet is due.
    void StoreGamestatePacket(float elapsed) const;
    // Pick-up-and-play plays without rules, penalties, line changes or
    // fatigue, and without the announcers.
    void ForcePickUpAndPlaySettings();
};

// The general play state the previous match step saw.
extern tGeneralPlayState PreviousGPS;

// The current match; null outside a match.
extern tGame* pTheGame;

// The match when it is the regular one, whose rules apply; null in the
// hockey school or outside a match.
inline tNormalGame* RegularMatch()
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL)
        return nullptr;
    return static_cast<tNormalGame*>(pTheGame);
}

// Makes the match the front end asked for into pTheGame and returns it: a
// hockey-school lesson in the tutorial area, the regular match elsewhere; in
// the mini-games area nothing is made and the current match is returned.
tGame* CreateGame();
// Destroys the match object and clears pTheGame.
void DestroyGame();
// The task entries of the match, each handing the frame to the current
// match: "Call basic AI" (the step), "Draw Players", "Draw Pucks" and
// "Draw Nets".
void MainGameLoop(tTask* task, float realTime, float elapsed);
void MainDrawPlayersTask(tTask* task, float realTime, float elapsed);
void MainDrawPuckTask(tTask* task, float realTime, float elapsed);
void MainDrawNetsTask(tTask* task, float realTime, float elapsed);
// "Animate Players": poses each side's seen players, home first, then the
// referee and the coaches when they are seen.
void MainAnimatePlayersTask(tTask* task, float realTime, float elapsed);
// Moves every seen person's animations on by the frame: the hockey school
// runs it in place of the regular step's animation steps.
void DoAnimationUpdate();
// The match's registration on the event bus; 0 without a match.
int GameEventHandlerShim(tEvent* event);
