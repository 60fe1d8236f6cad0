// The database of the match being played or about to be played: its teams,
// live data, settings and statistics. The settings records and the team match
// totals are stored in the saves, so their layouts are file formats:
// fixed-width fields at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBSummary.h"

// The jukebox part of the settings: which of the tunes play.
struct tJukeboxSaveSettings {
    uint32_t numSongs;
    uint32_t songStatus;  // bit n set = tune n switched on
};
static_assert(sizeof(tJukeboxSaveSettings) == 8, "jukebox settings are 8 bytes");

// One pad's button layout: position k of a row is a pad button (cross,
// square, triangle, circle, L1, R1, L2, R2), the entry the action it gives.
struct tFEPad {
    uint32_t padMapping[2][8];
    uint32_t rumble;
};
static_assert(sizeof(tFEPad) == 68, "a pad mapping is 68 bytes");

// The gameplay tuning block of the settings.
struct tAdvancedSettings {
    int32_t controllerLatency;
    int32_t onFireEffect;
    int32_t onFireTrigger;
    int32_t staminaAffect;
    int32_t playerSpeed;
    float turboSpeed;
    int32_t speedBurstLength;
    int32_t speedBurstPctg;
    float openShotBonus;
    float unused_hotSpotBonus;
    int32_t aggression;
    float hittingPower;
    int32_t fallRecovery;
    int32_t stamina;
    float afterWhistleTime;
    int32_t catchUpLogic;
    int32_t aiLearning;
    int32_t shotBlocking;
    int32_t passBlocking;
    float pokeCheckFrequency;
    float hittingFrequency;
    float dekeFrequency;
    float guardPuckFrequency;
    int32_t shooting;
    int32_t checking;
    int32_t passing;
    int32_t skating;
    int32_t p_toughness;
    int32_t agility;
    int32_t rebound;
    int32_t recovery;
    int32_t puckControl;
    int32_t g_toughness;
    float unused_shotSpeed;
    float shotAccuracy;
    float unused_passSpeed;
    float passAccuracy;
    float passInterceptions;
    float puckCollisions;
    float puckRetention;
    int32_t puckOutOfPlay;
    int32_t shotTargeting;
    int32_t losingFightsOutForGame;
    int32_t losingFightsPenalty;
    int32_t noFakeShot;
    int32_t noOneTimers;
    int32_t fightingDifficulty;
    int32_t fightHealth;
    float punchDamage;
    float blockDamage;
    int32_t fightLength;
    int32_t maxFightsPerGame;
    float g_fatigue;
    float g_rebounds;
    float g_fatigueBonusTime;
    float g_fatigueBonusShots;
    float g_fatigueBonusAttribute;
    float g_fatigueBonusOneTimer;
    int32_t bigHeadPlayer;
    float breakAwayBonus;
    int32_t bigHeadTeam;
    float fakeShotBonus;
    int32_t puckEffect;
    int32_t puckGlow;
    int32_t puckSize;
    int32_t netRipple;
    int32_t crowd;
    int32_t snow;
    int32_t rain;
    int32_t puckShadow;
    int32_t puckElasticity;
    int32_t puckFriction;
    int32_t puckWeight;
    int32_t bulldozerPuck;
    int32_t gravity;
    int32_t boardGive;
    int32_t dominoEffect;
    int32_t glassBrittle;
    int32_t staminaLostDuringFights;
};
static_assert(sizeof(tAdvancedSettings) == 316, "the tuning block is 316 bytes");
static_assert(offsetof(tAdvancedSettings, afterWhistleTime) == 56, "tuning block layout");
static_assert(offsetof(tAdvancedSettings, shotAccuracy) == 136, "tuning block layout");
static_assert(offsetof(tAdvancedSettings, puckShadow) == 276, "tuning block layout");

// The match settings chosen by the players.
struct tGameSettings {
    uint8_t skillLevel;
    uint8_t gameType;
    uint8_t speed;  // game speed 0 to 20: scales the frame time of live play
    uint8_t tradeLogic;
    uint8_t dummy;
    uint8_t penalties;
    uint8_t fighting;
    uint8_t energy;
    uint8_t mercyRule;
    uint8_t mercyGoals;
    uint8_t tieBreaker;
    uint8_t waysToWin;
    uint8_t homeCoaching;
    uint8_t awayCoaching;
    uint16_t faceoffs;
    uint16_t camera;
    uint16_t cameraZoom;
    uint8_t showScoreOverlay;
    uint8_t showTurboMeters;
    uint8_t autoReplay;
    uint8_t showShotMeter;
    uint8_t showHotSpot;
    uint8_t showShotSpeed;
    uint8_t puckShadow;
    uint8_t shotTarget;
    uint8_t puckStreak;
    uint8_t indicator;
    uint8_t offsides;
    uint8_t icing;
    uint8_t twoLinesPass;
    uint8_t ruleSet;
    uint8_t shotAimingHome;
    uint8_t shotAimingAway;
    uint8_t lineChangeHome;
    uint8_t lineChangeAway;
    uint8_t fatigue;
    uint8_t periodLength;  // minutes per period
    uint8_t clockType;
    uint8_t refereeType;
    uint8_t speakerSetting;
    uint8_t sfxVolume;
    uint8_t musicVolume;
    uint8_t musicSetting;
    uint8_t crowdVolume;
    uint8_t announcerVolume;
    uint8_t broadcastVolume;
    uint8_t broadcastSetting;
    uint8_t padding[2];
    uint32_t goalieControl[2];  // per side
    tJukeboxSaveSettings jukebox;
    tFEPad padMappingArray[8];  // per pad
    tAdvancedSettings advanced;
    char userName[32];  // the online account
    char password[32];  // plain only in memory; a save holds it protected
    uint32_t cheatMask;
};
static_assert(sizeof(tGameSettings) == 996, "the settings record is 996 bytes");
static_assert(offsetof(tGameSettings, speed) == 2, "settings layout");
static_assert(offsetof(tGameSettings, faceoffs) == 14, "settings layout");
static_assert(offsetof(tGameSettings, broadcastSetting) == 49, "settings layout");
static_assert(offsetof(tGameSettings, goalieControl) == 52, "settings layout");
static_assert(offsetof(tGameSettings, jukebox) == 60, "settings layout");
static_assert(offsetof(tGameSettings, padMappingArray) == 68, "settings layout");
static_assert(offsetof(tGameSettings, advanced) == 612, "settings layout");
static_assert(offsetof(tGameSettings, userName) == 928, "settings layout");
static_assert(offsetof(tGameSettings, password) == 960, "settings layout");
static_assert(offsetof(tGameSettings, cheatMask) == 992, "settings layout");

// The settings records as the settings save stores them, little-endian:
// 996 and 896 bytes. The password travels as it lies in the record; the save
// protects it.
void ReadGameSettings(const uint8_t* in, tGameSettings* out);
void WriteGameSettings(const tGameSettings& in, uint8_t* out);

// The rules, tuning and cheats a match is played by beyond those an online
// offer names, at the game's defaults. Two linked consoles apply it with the
// offer, so what each player set up on his own console cannot make the two
// play different matches.
void SetDefaultMatchRules(tGameSettings* s);

// Brings a settings record read from a save back into the ranges the game
// indexes with: song count, pad actions, volumes and the tuning block's
// bounds. Each repair is reported against the file; returns false when
// something had to be repaired.
bool CheckGameSettings(tGameSettings* s, const char* fileName);

// Sides of a match.
enum eSIDES : int {
    eHOME = 0,
    eAWAY = 1,
    eSIDES_TOTAL = 2,
    eNO_SIDES = 3,
};

enum eGAME_TYPE : int {
    eREGULAR_GAME = 0,
    eDUNMAR_CUP_GAME = 1,
    eVELMONT_CUP_GAME = 2,
    eFRANCHISE_CUP_GAME = 3,
    eALLSTAR_GAME = 4,
};

// Which players of a roster a count or a sort takes.
enum ePlayerType : int {
    eGOALIE_TYPE = 0,
    ePLAYER_TYPE = 1,  // skaters
    eALL_TYPE = 2,
};

// Arcade winnings multiplier of a match.
enum eFE_WINNINGS : int {
    eTIMES_0 = 0,
    eTIMES_1 = 1,
    eTIMES_2 = 2,
    eTIMES_3 = 3,
    eTIMES_4 = 4,
};

enum eUSER_INDEXES : int {
    eUSER_1 = 0,
    eUSER_2 = 1,
    eUSER_3 = 2,
    eUSER_4 = 3,
    eUSER_5 = 4,
    eUSER_6 = 5,
    eUSER_7 = 6,
    eUSER_8 = 7,
    eUSER_NONE = 9,
};

// The story mode's hero equipment: twenty items, then the markers.
enum eHERO_ITEM : int {
    eHEROITEM_COUNT = 20,
    eHEROITEM_INVALID = 21,
};

enum eSTAR_PLAYER_REASON : int {
    eGAMESTAR_DEFAULT = 0,
    eGAMESTAR_OT_GOAL = 1,
    eGAMESTAR_SCORED_LATE = 2,
    eGAMESTAR_ASSISTED_WINNER = 3,
    eGAMESTAR_HAT_TRICK = 4,
    eGAMESTAR_GOAL_FIGHT = 5,
    eGAMESTAR_GOAL_HITS = 6,
    eGAMESTAR_ASSISTS = 7,
    eGAMESTAR_FIGHT_WIN = 8,
    eGAMESTAR_SHUTOUT = 9,
    eGAMESTAR_GOALIE_WIN = 10,
    eGAMESTAR_GOALIE_LOSS = 11,
    eGAMESTAR_MANY_SHOTS = 12,
    eGAMESTAR_MANY_GOALS = 13,
    eGAMESTAR_OFFENSIVE_STAR = 14,
    eGAMESTAR_SKATER_LOSS = 15,
    eGAMESTAR_DEFENSIVE = 16,
    eGAMESTAR_PP_GOALS = 17,
    eGAMESTAR_MORE_GOALS_THAN_MARGIN = 18,
    eGAMESTAR_MAX = 19,
};

// A player named by roster slot and team (or side).
struct tPlayerRelation {
    uint32_t rosterIndex;
    uint32_t teamIndex;
};

struct tStarPlayer {
    tPlayerRelation relation;  // teamIndex is the side here
    eSTAR_PLAYER_REASON reason;
};

// Roster slots of one side on the ice and on the bench; slots 0 and 1 are
// the goalie slots.
struct tOnIce {
    int32_t skaters[5];
    int32_t bench[5];
    int32_t goalie;
};

// Match figures of one user slot (one per pad).
struct tUserGameStats {
    uint32_t userIndex;  // user profile, 255 = none
    char name[10];
    uint16_t goals;
    uint16_t assists;
    uint16_t winningStreak;
    uint16_t losingStreak;
    uint16_t oneTimerGoals;
    uint16_t oneTimersAttempted;
    uint16_t passesAttempted;
    uint16_t passesSucceeded;
    uint16_t shots;
    uint16_t hitsReceived;
    uint16_t hitsAttempted;
    uint16_t hitsSucceeded;
    uint16_t wins;
    uint16_t penalties;
    uint16_t fightsWon;
    uint16_t fightsLost;
    uint16_t faceoffsAttempted;
    uint16_t faceoffsSucceeded;
    uint16_t breakaways;
    uint16_t breakawayGoals;
    uint16_t shotsAgainst;
    uint16_t goalsAgainst;
    uint16_t breakAwayShotsAgainst;
    uint16_t breakAwayGoalsAgainst;
    float timeOfPossesion;  // seconds
    float timeOnIce;        // seconds
    uint16_t ppGoals;
    uint16_t ppAssists;
    uint16_t shGoals;
    uint16_t shAssists;
    uint16_t plusMinus;
    uint16_t triviaPoints;
    uint16_t onFireGoal;
    uint16_t steals;
    uint16_t penaltyMinutes;
    uint16_t deke;
    uint16_t krex;
    uint16_t guardPuck;
    uint16_t blockPasses;
    uint16_t blockShots;
    uint32_t postsHit;
};

// Match figures of one roster slot.

// The statistics that depend on the player's position, shared by a match's
// and a season's player records.
union tPositionStats {
    struct {
        uint16_t oneTimers;
        uint8_t oneTimerGoals;
        uint8_t blockPasses;
        uint16_t faceoffsTaken;
        uint8_t faceoffsWon;
        uint8_t blockShots;
        int16_t plusMinus;
        uint8_t breakaways;
        uint8_t breakAwayGoals;
    } p;  // skaters
    struct {
        uint16_t shotsAgainst;
        uint16_t goalsAgainst;
        uint16_t breakAwayShotsAgainst;
        uint16_t breakAwayGoalsAgainst;
        uint8_t wins;
        uint8_t losses;
        uint8_t shutout;
        uint8_t ties;
    } g;  // goalies
};
static_assert(sizeof(tPositionStats) == 12, "position statistics are 12 bytes");

struct tPlayerGameStats {
    uint8_t goals;
    uint8_t assists;
    uint8_t gameStar;
    uint8_t onFireGoals;
    uint8_t shots;
    uint8_t steals;
    uint8_t passesAttempted;
    uint8_t passesSucceeded;
    float fFatiguePercent;  // 0 to 100
    uint8_t nHitsToFall;
    uint8_t penaltyMinutes;
    float timeOfPossesion;  // seconds
    float timeOnIce;        // fraction of the match length
    uint16_t hits;
    uint16_t hitsReceived;
    uint8_t fightsWon;
    uint8_t fightsLost;
    uint8_t injured;
    uint8_t penalties;
    uint8_t ppGoals;
    uint8_t ppAssists;
    uint8_t shGoals;
    uint8_t shAssists;
    uint8_t gwg;
    uint8_t gwgOT;
    uint8_t gtg;
    uint8_t postsHit;
    tPositionStats u;

    // Goals against per second of ice time; 0 without ice time.
    float gaa() const;
    // Ice time in seconds of the match length the settings give.
    float calcTimeOnIce() const;
};
static_assert(sizeof(tPlayerGameStats::u) == 12, "the per-kind figures share 12 bytes");

// Match totals of one side. It is stored inside every played game of the
// season schedules, so the layout is part of the save formats.
struct tTeamGameStats {
    uint8_t shots;
    uint8_t goals;
    uint8_t assists;
    uint8_t dummy;
    uint8_t oneTimerGoals;
    uint8_t oneTimers;
    uint8_t faceoffsAttempted;
    uint8_t faceoffsSucceeded;
    uint16_t passesAttempted;
    uint16_t passesSucceeded;
    uint8_t hits;
    uint8_t steals;
    uint8_t pims;
    uint8_t goalsAgainst;
    uint8_t ppGoals;
    uint8_t ppChances;
    uint8_t shGoals;
    uint8_t shChances;
    float possessionTime;  // seconds
    uint8_t breakawayAttempts;
    uint8_t breakawayGoals;
    uint8_t fightsWon;
    uint8_t fightsTotal;
};
static_assert(sizeof(tTeamGameStats) == 28, "team match totals are 28 bytes");
static_assert(offsetof(tTeamGameStats, passesAttempted) == 8, "team match totals layout");
static_assert(offsetof(tTeamGameStats, hits) == 12, "team match totals layout");
static_assert(offsetof(tTeamGameStats, possessionTime) == 20, "team match totals layout");
static_assert(offsetof(tTeamGameStats, fightsTotal) == 27, "team match totals layout");

// 28 bytes little-endian from/to a save image.
void ReadTeamGameStats(const uint8_t* in, tTeamGameStats* out);
void WriteTeamGameStats(const tTeamGameStats& in, uint8_t* out);

struct tTeamPeriodStats {
    uint16_t shots;
    uint16_t hits;
    uint16_t goals;
    float lastShotTime;  // game-clock counter at the side's last shot
};

// The settings kept across matches.
struct tUnlockableStatus {
    uint32_t unlockBits[10];
    uint8_t tracker[256];
};
struct tGlobalSettings {
    tUnlockableStatus unlockables;
    uint32_t gamesPlayedAsTeam[75];
    uint32_t gamesWonAsTeam[75];
};
static_assert(sizeof(tGlobalSettings) == 896, "global settings are 896 bytes");

void ReadGlobalSettings(const uint8_t* in, tGlobalSettings* out);
void WriteGlobalSettings(const tGlobalSettings& in, uint8_t* out);

// The live data of the match.
struct tGameData {
    int32_t period;  // 1 to 3, 4 and above for overtime
    int32_t score[2];
    float fighterHealth[2];
    float fighterEnergy[2];
    int32_t padSides[8];  // 0 home, 1 away, 3 none
    int32_t initialPadSides[8];
    int32_t padLockedSlot[8];  // 255 = none
    int32_t padLocked[8];
    int32_t playerLocked[8];
    int32_t usersActive;  // bit i: user slot i takes part
    float turbo[8];       // 0 to 100
    uint8_t onFire[8];
    eFE_WINNINGS winningFactor;
    eUSER_INDEXES slotsOccupiedByUser[2][6];
    uint32_t slotsOccupiedByPad[2][6];
    uint32_t gameWinnings;
    uint32_t cupWinnings;
    uint32_t winningsLevel;
    uint8_t injured[2][23];
    eGAME_TYPE gameType;
    uint32_t possibleWinner;  // side that can win the cup here, 2 = either
    uint32_t tieBreaker;
};

// The game's pad button bits of the eight mappable buttons (cross, square,
// triangle, circle, L1, R1, L2, R2).
extern const uint32_t gButtonMapping[8];
// The default button layout of every pad.
extern const tFEPad gPadMappingArray;

// Defaults, lower bounds, upper bounds and steps of the tuning block.
extern const tAdvancedSettings gDefaultAdvancedSettings;
extern const tAdvancedSettings gMinSettings;
extern const tAdvancedSettings gMaxSettings;
extern const tAdvancedSettings gSettingGradient;


struct tFEPlayer;
struct tFETeam;
struct tFERoster;
struct tFEImpactPlayer;
struct tStoryTaskTracker;
class tEvent;
class tEventHandlerNode;
class tEventManager;

// Keeps the statistics handler on the event bus for as long as the store
// lives: the bus must not call into a store that is gone, and a second store
// must not count every event twice.
class cDBStatsRegistration {
public:
    explicit cDBStatsRegistration(tEventHandlerNode** node);
    ~cDBStatsRegistration();
    cDBStatsRegistration(const cDBStatsRegistration&) = delete;
    cDBStatsRegistration& operator=(const cDBStatsRegistration&) = delete;

private:
    tEventHandlerNode** mNode;
    tEventManager* mManager;  // the bus the handler was registered with
};

// The one match database: the two teams of the match with private copies of
// their records, who is on the ice, the live data, the settings and every
// statistics counter of the match.
class cDBGame {
public:
    static cDBGame* mDBGameInstance;

    static constexpr int NUM_USERS = 8;
    static constexpr int NUM_ROSTER_SLOTS = 23;
    static constexpr int NUM_TEAM_IMPACT_PLAYERS = 75;
    static constexpr uint32_t EMPTY_UID = 0xFFFF;

    tUserGameStats* mUsersGameStats = nullptr;
    tPlayerGameStats* mPlayerGameStats[2] = {};
    tTeamGameStats* mTeamsGameStats = nullptr;
    tPlayerGameStats* mPlayerPeriodStats[2] = {};
    tTeamPeriodStats mTeamsCurPeriodStats[2] = {};
    tTeamPeriodStats mTeamsPeriodsStats[2][4] = {};  // periods 1 to 3, then all overtime
    uint32_t mGoalsStreak[2] = {};
    uint8_t mPadSides[8] = {};
    uint32_t mGameTeams[2] = {};
    uint32_t mJerseys[2] = {};
    uint32_t mExhibitionTeams[2] = {};
    tOnIce mOnIce[2] = {};
    tGameData* mGameData = nullptr;
    tGameSettings* mGameSettings = nullptr;
    tGameSettings* mBackupGameSettings = nullptr;
    tGlobalSettings* mGlobalSettings = nullptr;
    eHERO_ITEM mHeroItems[2][23] = {};
    uint8_t mImpactPlayer[2][23] = {};
    uint8_t mTimeOutAvailable[2] = {};
    tFEPlayer* mPlayers[2] = {};
    tFETeam* mTeams = nullptr;
    tFERoster* mRosters = nullptr;
    // Allocated like the other records rather than held inline, so that this
    // header does not need the helpers' record layout.
    tFEImpactPlayer* mTeamImpactPlayers = nullptr;
    tStarPlayer mStarPlayer = {};
    cDBSummary mSummary;
    // The story tracker's record includes this header, so the store holds it
    // in its record block like the impact players.
    tStoryTaskTracker* mTaskTracker = nullptr;
    uint8_t mStoryCompletedAlready = 0;
    tEventHandlerNode* mStatsEventHandler = nullptr;
    // Registers the handler above while the store is made.
    cDBStatsRegistration mStatsRegistration{&mStatsEventHandler};
    uint32_t mMemUsage = 0;
    // The player's own settings while an online match has them lent.
    tGameSettings mOwnSettings = {};
    bool mbSettingsLent = false;

    cDBGame();
    ~cDBGame();
    cDBGame(const cDBGame&) = delete;
    cDBGame& operator=(const cDBGame&) = delete;

    // Settings.
    tGameSettings* GetGameSettings() { return mGameSettings; }
    tAdvancedSettings* GetAdvancedSettings() { return &mGameSettings->advanced; }
    tGlobalSettings* GetGlobalSettings() { return mGlobalSettings; }
    tGameData* GetGameData() { return mGameData; }
    void GetSettings(tGameSettings* out) const;
    void PutSettings(const tGameSettings* in);
    void Backup();
    void Restore(bool all);
    // An online match is played with the settings its host offered: the
    // player's own are kept aside from the moment the offer is taken and
    // come back once the match is over or left. The memory card only ever
    // gets the player's own (GetSettings).
    void LendSettingsToMatch();
    void TakeBackOwnSettings();
    bool SettingsLent() const { return mbSettingsLent; }
    // The settings from a copy, the online account kept and, unless `all`,
    // the sound mix.
    void RestoreSettings(const tGameSettings& from, bool all);
    void SetLoginSettings(const char* userName, const char* password);
    bool SetDefaultGameSettings(bool resetJukebox);
    void InitSoundSettings();
    void InitJukeBox();
    void InitGameData();
    void ConfigureGamePads();
    void UpdateSound() {}

    // Queries and small updates.
    tUserGameStats* GetUserGameStats(int slot) { return &mUsersGameStats[slot]; }
    char* GetGameUserName(int slot) { return mUsersGameStats[slot].name; }
    tPlayerGameStats* GetPlayerGameStats(int side, int rosterSlot) { return &mPlayerGameStats[side][rosterSlot]; }
    tPlayerGameStats* GetPlayerPeriodStats(int side, int rosterSlot) { return &mPlayerPeriodStats[side][rosterSlot]; }
    tTeamGameStats* GetTeamGameStats() { return mTeamsGameStats; }
    tTeamGameStats* GetTeamGameStats(int side) { return &mTeamsGameStats[side]; }
    tTeamPeriodStats* GetTeamPeriodStats(int side) { return &mTeamsCurPeriodStats[side]; }
    tTeamPeriodStats* GetTeamPeriodStats(int side, int period);
    tFERoster* GetRoster(int side);
    tFETeam* GetTeam(int side);
    tFEPlayer* GetPlayer(int side, int rosterSlot);
    tFEImpactPlayer* GetTeamImpactPlayer() { return mTeamImpactPlayers; }
    tFEImpactPlayer* GetTeamImpactPlayer(unsigned teamIndex);
    int GetPlayerCount(int side, ePlayerType type) const;
    unsigned GetDeke(int side) const;
    unsigned GetCheck(int side) const;
    bool IsPlayerInjured(int side, int rosterSlot) const { return mGameData->injured[side][rosterSlot] != 0; }
    int IsUserActive(int slot) const;
    void ActivateUser(int slot) { mGameData->usersActive |= 1 << slot; }
    void DeactivateUser(int slot) { mGameData->usersActive &= ~(1 << slot); }
    int DidUserWin(int slot) const;
    // Jerseys the team can wear: those of the team whose logo it carries,
    // with that team's heritage jerseys when asked. A team carrying a custom
    // logo has its two own sets.
    unsigned GetJerseyCount(unsigned teamIndex, bool withHeritage) const;

    // Who is on the ice (outside a match: nobody). The strength compares the
    // sides' players on the ice, a team without its goalie counting one less:
    // 1 more, 2 fewer, 0 equal.
    bool IsEmptyNet(int side) const;
    int GetTeamStrength(int side) const;
    bool IsTwoManAdvantage(int side) const;
    bool IsDunmarCupWon(bool unused = false) const;
    bool IsVelmontCupWon(bool unused = false) const;
    bool IsFranchiseCupWon() const;
    void SetGameType(eGAME_TYPE type, unsigned possibleWinner);
    void ResetAllLockStates();
    void ResetUserTurbo();
    void ResetFantasyTeam(int side);

    // Live statistics: the permanent handler of the statistics destination,
    // registered when the store is made. Always returns 0.
    static int StatsEventHandler(tEvent* e);

    // End of match, run in this order at the final whistle: the game-winning
    // and game-tying goals with the goalies' wins, losses, ties and shutouts;
    // the player of the game (also asked on demand: each call marks its pick
    // and overwrites mStarPlayer); the impact players of a season or playoff.
    void SetEndOfGameStats();
    tPlayerRelation PickPlayerOfTheGame();
    void PickImpactPlayers();
    float GetPlayerScore(tFEPlayer* player, tPlayerGameStats* s);
    // The score argument is not used.
    eSTAR_PLAYER_REASON GetPlayerReason(tFEPlayer* player, tPlayerGameStats* s, float score);

    // Fatigue of a side's roster slots, advanced by the team every frame of
    // play and reset at each period start.
    void UpdateFatigue(eSIDES side, float dt);
    void ResetFatigue(eSIDES side);
    // Records a hit on a player; true when the hit makes him fall.
    bool WillHitFatigue(eSIDES side, unsigned rosterSlot, char strength);
    // Hits left before the player is at the bottom level.
    int GetHitsToFullFatigue(eSIDES side, unsigned rosterSlot);

    // Post-game updates. UpdateUserRecords runs at the final whistle after
    // the awards; PostGameStatsUpdates when the player leaves the finished
    // match, by front-end area.
    void UpdateUserRecords();
    void PostGameStatsUpdates();
    void PostGameSeasonStats();
    void PostGamePlayoffStats();
    void PostGameFranchiseStats();
    void PostGameTourneyStats();

    // Match set-up.
    void SetTeamIndex(eSIDES side, unsigned teamIndex);
    void RandomizeTeams();
    void BackupExhibitionTeams();
    void RestoreExhibitionTeams();
    void CopyGamePlayers(eSIDES side);
    void SetDefaultLine(eSIDES side);
    void SetDefaultOnIcePlayers();
    void SetBenchPlayers(eSIDES side);
    void InitGame();
    void ResetGameData();

private:
    // Every record the store allocates lies in this one block, so that the
    // store frees exactly what it made even when a caller points a record
    // member elsewhere.
    uint8_t* mRecordBlock = nullptr;

    void ApplyRefereePreset(unsigned refereeType, bool withCheckFromBehind);
    // The pad manager's vibration switch of a pad; on when there are no pads
    // yet, as a new pad starts with vibration allowed.
    static bool PadForceFeedbackOn(int pad);
};

// The live data of the current match.
extern tGameData* pGameData;
