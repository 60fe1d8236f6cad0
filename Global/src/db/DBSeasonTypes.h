// The season modes' records that the database stores, saves and updates:
// scheduled games, a team's season totals, the schedule and the story
// franchise records, with the small part of their stores that the database
// itself calls. The records are stored in the save images, so their layouts
// are file formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"

// One scheduled or played game. Word 0 and word 1 hold bit fields counted
// from the least significant bit.
struct tFEGame {
    uint32_t month : 4;       // 0 = January
    uint32_t day : 5;         // day of the month minus one
    uint32_t ot : 1;          // went to overtime
    uint32_t outcome : 3;     // 0 away won, 1 home won, 2 tie, 3 and up not played
    uint32_t starTeam : 1;    // side of the game's star player
    uint32_t starRoster : 18;
    uint32_t homeTeam : 8;
    uint32_t awayTeam : 8;
    uint32_t homeScore : 8;
    uint32_t awayScore : 8;
    tTeamGameStats gameStats[2];  // home, away

    static constexpr uint32_t NOT_PLAYED = 4;
    bool IsPlayed() const { return outcome < 3; }
};
static_assert(sizeof(tFEGame) == 64, "a scheduled game is 64 bytes");
static_assert(offsetof(tFEGame, gameStats) == 8, "scheduled game layout");

void ReadFEGame(const uint8_t* in, tFEGame* out);    // 64 bytes
void WriteFEGame(const tFEGame& in, uint8_t* out);

// Wins, losses, overtime losses and ties of one kind of game.
struct tFETeamRecord {
    uint8_t wins;
    uint8_t losses;
    uint8_t OTlosses;
    uint8_t ties;
};
static_assert(sizeof(tFETeamRecord) == 4, "a win-loss record is 4 bytes");

class cDBSchedule;

// A team's totals over a season, a bracket or a franchise.
struct tTeamTotalStats {
    uint8_t gamesPlayed;
    uint8_t wins;
    uint8_t losses;
    uint8_t OTlosses;
    uint8_t winningStreak;
    uint8_t losingStreak;
    uint8_t longestWinningStreak;
    uint8_t longestLosingStreak;
    uint16_t shots;
    uint16_t fightsTotal;
    uint16_t goals;
    uint16_t goalsAgainst;
    uint16_t oneTimerGoals;
    uint16_t oneTimers;
    uint16_t passesAttempted;
    uint16_t passesSucceeded;
    uint16_t hitsAttempted;
    uint16_t hitsSucceeded;
    uint16_t faceoffsWon;
    uint16_t faceoffsTaken;
    uint16_t steals;
    uint16_t time;
    uint16_t ppGoals;
    uint16_t ppGoalsAgainst;
    uint16_t ppTimes;
    uint16_t shGoals;
    uint16_t shGoalsAgainst;
    uint16_t shTimes;
    tFETeamRecord homeRecord;
    tFETeamRecord awayRecord;
    tFETeamRecord vsConference;
    tFETeamRecord last10Games;

    // Adds one played game from the side's point of view (0 home, 1 away);
    // with a schedule the last-ten record is recounted from it.
    void AddGame(const tFEGame* game, int side, const cDBSchedule* schedule);
};
static_assert(sizeof(tTeamTotalStats) == 64, "team totals are 64 bytes");
static_assert(offsetof(tTeamTotalStats, homeRecord) == 48, "team totals layout");

void ReadTeamTotalStats(const uint8_t* in, tTeamTotalStats* out);  // 64 bytes
void WriteTeamTotalStats(const tTeamTotalStats& in, uint8_t* out);

enum eAllStarType : uint32_t {
    eCONFERENCE_ALL_STAR = 0,
    eWORLD_ALL_STAR = 1,
};

// The schedule header.
struct tScheduleDataA {
    uint32_t mGameIndex;          // the game to be played next
    uint32_t mDefaultGamesCount;  // games in the table
    uint32_t mLength;             // games per team
    uint32_t mAllStarType;        // eAllStarType
    tFEGame mAllStarGame;
    uint16_t mMonthIndex[12];     // first game of each month, 0xFFFF = none
    uint8_t mScheduleOver;
    uint8_t padding[3];
};
static_assert(sizeof(tScheduleDataA) == 108, "the schedule header is 108 bytes");

constexpr unsigned SCHEDULE_MAX_GAMES = 1230;  // 30 teams x 82 games / 2
constexpr unsigned FRANCHISE_GAMES = 15;

struct tScheduleData : tScheduleDataA {
    tFEGame mGamesDB[SCHEDULE_MAX_GAMES];
};
static_assert(sizeof(tScheduleData) == 78828, "a season schedule is 78,828 bytes");

struct tScheduleDataFranchise : tScheduleDataA {
    tFEGame mGamesDB[FRANCHISE_GAMES];
};
static_assert(sizeof(tScheduleDataFranchise) == 1068, "a franchise schedule is 1,068 bytes");

void ReadScheduleHeader(const uint8_t* in, tScheduleDataA* out);  // 108 bytes
void WriteScheduleHeader(const tScheduleDataA& in, uint8_t* out);
void ReadScheduleDataFranchise(const uint8_t* in, tScheduleDataFranchise* out);  // 1,068 bytes
void WriteScheduleDataFranchise(const tScheduleDataFranchise& in, uint8_t* out);

// A game of "fe\schedule.db".
struct tFEGameExported {
    char date[20];  // "Oct 7 2003": month abbreviation, day, year
    uint8_t awayTeam;
    uint8_t homeTeam;
};
static_assert(sizeof(tFEGameExported) == 22, "an exported game is 22 bytes");

void ReadFEGameExported(const uint8_t* in, tFEGameExported* out);  // 22 bytes
void WriteFEGameExported(const tFEGameExported& in, uint8_t* out);

constexpr unsigned HERO_ITEM_COUNT = 20;
constexpr unsigned STORY_LEVELS = 5;
constexpr unsigned STORY_WINS_NEEDED = 10;

// Wins needed for team equipment levels 1-5.
extern const uint8_t kWinsNeededForTeamEquipment[STORY_LEVELS];
// Equipment bonuses by level 0-5: passing, checking and aggression; shooting;
// speed.
extern const uint8_t kTeamEquipmentAttribBonus[STORY_LEVELS + 1];
extern const uint8_t kTeamEquipmentAttribBonusShooting[STORY_LEVELS + 1];
extern const uint8_t kTeamEquipmentAttribBonusSpeed[STORY_LEVELS + 1];
// Per hero item, (attribute, amount) pairs ending with attribute 255;
// attributes 0 speed, 1 passing, 2 checking, 3 aggression, 4 shooting.
extern const uint8_t kHeroItemAttribs[HERO_ITEM_COUNT][13];
extern const uint8_t kHeroItemIsGoalie[HERO_ITEM_COUNT];

// One custom team's story franchise.
struct tFEStory {
    int16_t difficulty;
    uint8_t teamEquipmentLevel;  // 0 to 5
    uint8_t heroEquipment[HERO_ITEM_COUNT];               // 1 = earned
    uint8_t heroEquipmentPlayerIndices[HERO_ITEM_COUNT];  // wearer's roster slot, 0xFF none
    uint8_t padding;
    tScheduleDataFranchise schedule;
    tTeamTotalStats teamStats;
    uint32_t flags;  // bit 0 new equipment earned, bit 1 equipment level raised
};
static_assert(sizeof(tFEStory) == 1180, "a story record is 1,180 bytes");

void ReadFEStory(const uint8_t* in, tFEStory* out);  // 1,180 bytes
void WriteFEStory(const tFEStory& in, uint8_t* out);

enum eStoryTask_Type : int {
    eSTT_GET_N_GOALS = 0,
    eSTT_GET_N_CHECKS = 1,
    eSTT_GET_N_ASSISTS = 2,
    eSTT_GET_N_PASSES = 3,
    eSTT_GET_N_SPINS = 4,
    eSTT_ALLOW_LESS_THAN_N_GOALS = 5,
    eSTT_GET_N_HITS = 6,
    eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES = 7,
    eSTT_GET_N_POINTS = 8,
    eSTT_COUNT = 9,
};

enum eStoryTaskState : int {
    eSTS_IN_PROGRESS = 0,
    eSTS_FAILURE = 1,
    eSTS_SUCCESS = 2,
};

// One task of a story game.
struct cStoryTask {
    eStoryTask_Type mType = eSTT_GET_N_GOALS;
    int32_t mGoal = 0;
    int32_t mCurValue = 0;
    uint32_t mRosterIndex1 = 0xFFFFFFFFu;  // the player the task is about; all ones = the team
    uint32_t mRosterIndex2 = 0xFFFFFFFFu;
    eStoryTaskState mState = eSTS_IN_PROGRESS;
};

class tEvent;
class tEventHandlerNode;

// The task of the current story game: chosen from the game's number,
// scored from the match's events, and worded for the screens. Rebuilt
// before each game, never saved. The match store holds one.
struct tStoryTaskTracker {
    static tStoryTaskTracker* mTaskTracker;
    static constexpr uint32_t NO_PLAYER = 0xFFFFFFFFu;

    tStoryTaskTracker();
    ~tStoryTaskTracker();
    tStoryTaskTracker(const tStoryTaskTracker&) = delete;
    tStoryTaskTracker& operator=(const tStoryTaskTracker&) = delete;

    // Keeps the record and the custom team's database index and sets the
    // task of the schedule's current game (none outside games 0-14).
    void Initialize(tFEStory* story, unsigned dbTeamIndex);
    // The tracker follows the match's events only while a franchise match
    // is on.
    void RegisterEventHandler();
    void UnregisterEventHandler();
    static int EventHandler(void* tracker, tEvent* event);
    void StoryEventHandler(const tEvent* event);
    // The first task in words, written into text (size bytes, cut to fit);
    // empty when there is no task.
    void GetTaskDescription(char* text, unsigned size, bool fullName, bool showLine, bool withPlayer,
                            bool shortForm) const;

    tFEStory* mStory = nullptr;
    uint32_t mDbTeamIndex = 0;
    cStoryTask mCurrentTasks[2];
    int32_t mNumCurrentTasks = 0;
    tEventHandlerNode* mEventHandler = nullptr;

private:
    // The user's side in the current match: 0 at home, 1 away.
    int UserSide() const;
    bool Matches(const cStoryTask& task, unsigned slot) const;
    void Judge(cStoryTask& task);
};

// The season's calendar. The database makes it at start-up and keeps it for
// the whole run; the season modes fill it.
class cDBSchedule : public cDB {
public:
    static cDBSchedule* mDBScheduleInstance;

    tScheduleData mData;
    char mFileName[256];

    explicit cDBSchedule(const char* name);
    ~cDBSchedule();
    cDBSchedule(const cDBSchedule&) = delete;
    cDBSchedule& operator=(const cDBSchedule&) = delete;

    // The n-th game; null when n is not below the count.
    tFEGame* GetGame(unsigned n);
    const tFEGame* GetGame(unsigned n) const;
    unsigned GetGameCount() const { return mData.mDefaultGamesCount; }

    // Converts the file's games into the table; false when there is no file.
    // The count is what the file holds, at most a season's; a file shorter
    // than a whole season is reported.
    bool ImportSchedule();
    void ConvertExportedSchedule(const tFEGameExported* games);

    // A season of n games per team: the file's for 82, else generated (a
    // round robin for 29, one inside each conference for 14, random rounds
    // otherwise) and dated from October to April. False when it cannot be
    // made; the schedule then stays as the file gave it.
    bool CreateSchedule(unsigned gamesPerTeam);
    // A 15-game schedule for a custom team's story franchise.
    bool CreateScheduleFranchise(unsigned customTeam);
    // Team b is in team a's conference of the league's fixed table.
    static bool IsInConference(unsigned a, unsigned b);

    bool IsAllStarGame(unsigned month, unsigned day) const;
    bool IsGameReadyToPlay(int n) const;
    bool AreAllGamesPlayed() const;
    bool IsTeamDone(unsigned team) const;
    bool IsScheduleOver();
    unsigned GetLastUnplayedGameIndex() const;
    unsigned GetNextGameIndex(unsigned team) const;
    bool SetNextGameIndex(unsigned team);
    tFEGame* GetLastUnplayedGame(unsigned team);
    tFEGame* GetLastGame(unsigned team);
    int GetGameIndex(unsigned team, unsigned month, unsigned day) const;
    int GetLastGameIndex(unsigned month, unsigned day) const;

private:
    // Dates a generated table in order, no team twice on a day where a
    // later game can be swapped in, nothing on the all-star day.
    void DateGames(tFEGame* table, unsigned count);
public:

    void SetFranchiseData(const tScheduleDataFranchise& s);
    void GetFranchiseData(tScheduleDataFranchise* s) const;
    // Every game's non-default side (away tested first) gets team.
    void ReindexFranchiseSchedule(tScheduleDataFranchise* s, unsigned team) const;
};

// The story franchises of the custom teams, one per custom slot.
class cDBStory : public cDB {
public:
    static cDBStory* mDBStoryInstance;
    static constexpr unsigned MAX_STORIES = 16;

    tFEStory mStory[MAX_STORIES];
    tFEStory mStoryBackup[MAX_STORIES];
    int32_t mNewFranchiseDifficulty = 2;
    uint32_t mCurrentCustomTeamIndex = 0;
    int32_t mFranchiseCount = 0;

    explicit cDBStory(const char* name);
    ~cDBStory();
    cDBStory(const cDBStory&) = delete;
    cDBStory& operator=(const cDBStory&) = delete;

    // Appends a copy of s, or a fresh record for null. Nothing beyond the
    // sixteenth.
    void CreateStory(const tFEStory* s);
    void DeleteStory(unsigned k);
    tFEStory* GetStory(unsigned k) { return k < MAX_STORIES ? &mStory[k] : nullptr; }
    void SetCurrentCustomTeamIndex(unsigned index) { mCurrentCustomTeamIndex = index; }
    unsigned GetCurrentDBTeamIndex() const;
    // The record's last game has been played.
    bool IsStoryCompleted(unsigned index) const;
    void UpdateTeamTotalStats(unsigned index, const tFEGame* game);
    // Applies a finished franchise game to its record: the equipment level
    // its wins reach, the hero items of the levels and of a completed task.
    virtual void ProcessGameResults(tFEStory* story, unsigned index, tGameData* data);
    // One roster slot's equipment bonuses again, then the team's ratings.
    void UpdatePlayerAttributes(unsigned char slot, unsigned index);
    void UpdatePlayerAttributesA(unsigned char slot, unsigned index);
    // Ten wins.
    bool IsStorySuccess(unsigned index) const;
    // False once three losses in a row (lost set, when given) or more
    // losses than the franchise can afford.
    bool IsStorySuccessAchievable(unsigned index, bool* lost) const;
    unsigned Wins(unsigned index) const;
    unsigned Losses(unsigned index) const;
    // A new custom team with copies of a league team's players, line-up
    // and ratings, and its franchise's 15 games: its custom index, -1 when
    // the tables are full.
    int NewFranchise(unsigned leagueTeam);
    // The record's next game to play (its count once all are played).
    unsigned NextGame(unsigned index) const;
};
