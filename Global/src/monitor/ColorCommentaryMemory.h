// What the colour commentator remembers of a match: a ring of time-stamped
// facts (a side and an event or one of the facts below) with counting
// queries over a window, and the counters and flags that the commentary
// needs history for: rebound goals, five-hole goals, power plays about to
// end, a side killing time short-handed, a one-punch fighter, mid-period.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tEvent;
class tPlayer;
class tTeam;

// Facts stored beside ordinary event types in a record's Event.
enum tCOLOR_COMMENTARY_EVENT {
    CC_EVENT_NONE = 10000,
    CC_PASS_FROM_CORNER = 10001,
    CC_PENALTY_STARTED = 10002,
    CC_PENALTY_ENDED = 10003,
    CC_SHOT_BACKHAND = 10004,
    CC_GRAB = 10005,
    CC_PUNCH_LO = 10006,
    CC_COMBO = 10007,
    CC_BAD_PASS_GOALIE = 10008,
    CC_PUCK_HIT_TEAMMATE = 10009,
    CC_PUCK_HIT_OPPONENT = 10010,
    CC_PUCK_HIT_GOALIE = 10011,
    CC_DEFENDERS_OUTNUMBERED_IN_ZONE = 10012,  // never recorded
    CC_NO_DEFENDERS_IN_ZONE = 10013,           // never recorded
    CC_GOAL_INTO_FIVEHOLE = 10014,
    CC_COMMENT_MADE_ABOUT_MANY_HITS = 10015,  // never recorded
    CC_PLAYER_HIT_GOALIE = 10016,
    CC_COMMENT_MADE_PLAYER_HIT_GOALIE = 10017,  // never recorded
    CC_GOALIE_ON_ASS = 10018,
    CC_PLAYER_HELMET_HIT_OFF = 10019,  // never recorded
    CC_PLAYER_GO_OVERBOARD = 10020,
    CC_COMMENT_MADE_GREAT_SAVE = 10022,  // never recorded
    CC_PUNCH_HI = 10023,
    CC_PUCK_HIT_POST = 10024,
    CC_ICING = 10025,
    CC_OFFSIDE = 10026,
};

// One fact.
struct cMemoryRecord {
    float Time;  // memory time it was added
    int32_t Team;  // 0 home, 1 away
    int32_t Event;  // a tEventType or a tCOLOR_COMMENTARY_EVENT
};

// The ring. NumRecords is where the next fact goes, not a count.
class cMemory {
public:
    static constexpr int MEMORY_SIZE = 256;
    // Older than any window a query uses: an erased slot ends every walk.
    static constexpr float ERASED_TIME = -100000.0f;
    // The answer of m_LastEventTime when no fact matched.
    static constexpr float NO_EVENT_TIME = 1e-11f;

    cMemory();

    void AddRecord(int team, int event);
    // Facts of that event (and side, unless team is -1) no older than the
    // window, walking from the newest back to the first older one.
    int GetEventsCount(int team, int event, float window);
    // Facts of that side whose event is either of the two.
    int GetEventsCount2(int team, int eventA, int eventB, float window);

    int32_t NumRecords = 0;
    cMemoryRecord MemoryArr[MEMORY_SIZE] = {};

    // Shared by every memory: the memory clock, set each frame, and the time
    // of the newest fact the last query matched (1e-11: none).
    inline static float CurrentTime = 0.0f;
    inline static float m_LastEventTime = NO_EVENT_TIME;

private:
    // The walk both queries share; anySide takes facts of either side.
    int CountFacts(bool anySide, int team, int eventA, int eventB, float window);
};

// A directed line in Plücker coordinates, for the five-hole test.
class cPluckerLine {
public:
    // Whether the line passes through the triangle p1 p2 p3 (either way round).
    bool Intersects(bVector3& p1, bVector3& p2, bVector3& p3);

    float plucker[6] = {};
    float LengthApprox = 0.0f;
};

// Watches one goalie's legs: did the puck go between them this frame?
class cCheckPuckWentFiveHole {
public:
    bool WentIn();

    uint8_t PuckPositionValid = 0;
    uint8_t PuckPositionWasValid = 0;
    uint8_t WentTrough = 0;  // the puck went through on the last check
    int32_t Team = 0;        // whose goalie: 0 home, 1 away
    bVector3 gPuckPrevPos;
};

class cColorCommentaryMemory : public cMemory {
public:
    // True when a breakaway of the side is remembered from the last 3 s.
    bool Breakaway(int side);
    // Every event that reaches the monitor's play-by-play handler.
    void OnEvent(tEvent* event);
    // The puck touched a player (kind 4 from the monitor).
    void OnPuckHitPlayer(int kind, int side, tPlayer* player);
    void MakeFightCommentary(int side);
    void UpdateFight();
    // Once a frame: the memory clock, five holes, man advantages, mid-period.
    void Update();
    void Erase();

    int32_t GuardPucks[2] = {};
    int32_t ReboundGoals[2] = {};
    int32_t Breakaways[2] = {};
    int32_t Icings[2] = {};
    int32_t Offsides[2] = {};
    int32_t HomeTeamPenalties = 0;
    int32_t AwayTeamPenalties = 0;
    int32_t PassReleaseTeam = -1;  // reset only
    int32_t NumHomePlayers = -1;   // on-ice counts seen last frame; -1 not yet
    int32_t NumAwayPlayers = -1;
    int32_t LastShooterTeam = 0;
    float LastShootTime = 0.0f;
    float LastMultipleHitCommentTime = 1e8f;  // reset only
    float MidPeriodCommentDelay = 0.0f;
    uint32_t nNumStoryLineComments = 0;
    uint8_t bCommentMadeAboutQuickAdvantage = 0;
    uint8_t bCommentMadeAboutNoPunches = 0;
    uint8_t bCommentMadeAboutSamePuch = 0;
    uint8_t bCommentMadeAboutUsingCombo = 0;
    uint8_t bCommentMadeAboutKillingTimeForPenalty = 0;
    uint8_t bCommentMadeAboutMidPeriod = 0;
    uint8_t bManyHitsInARow = 0;
    uint8_t bGoalieInPositionAtTimeOfGoal = 1;
    uint8_t bGoalieMissedPokeAtTimeOfGoal = 0;
    uint8_t bGoalieOutOfCreaseAtTimeOfGoal = 0;
    float FightTime = 0.0f;  // not used
    tTeam* pTeam = nullptr;  // side of the event being recorded
    int32_t PenaltyTeam = 0;
    int32_t PowerplayTeam = 0;
    float PenaltyTime = 1e-11f;  // 1e-11: no man advantage tracked yet
    float LastTimeAnnouncedPowerplayAboutToEnd = 0.0f;
    uint8_t WasGolieScreened = 0;
    uint8_t WasNoDefenders = 0;
    uint8_t WasDefenseOutnumbered = 0;
    uint8_t DoublePenalty = 0;
    uint8_t WasTeamOnFire = 0;
    cCheckPuckWentFiveHole HomeGoalieHole;
    cCheckPuckWentFiveHole AwayGoalieHole;
    bVector3 LastShotPuckDir;

private:
    void RecordBadPassByGoalie(const tEvent* event);
    void RecordShot(const tEvent* event, int side);
    void RecordGoal(const tEvent* event, int side);
    // Grabs, low and high punches and combos of the side within the window.
    void CountFightMoves(int side, float window, int* grabs, int* low, int* high, int* combos);
    // Facts of players leaving and coming back, and DoublePenalty.
    void WatchManAdvantage();
    void AnnouncePowerplayEnding();
    void AnnounceKillingTime();
    void CommentOnMidPeriod();
};
