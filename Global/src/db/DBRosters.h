// Rosters and their accumulated statistics, for every team index, with the
// free agents of the season modes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"

// Roster slots 0 and 1 hold the goalies, 2 to 22 the skaters; the 24th entry
// of every array is a spare.
constexpr int FE_ROSTER_ENTRIES = 24;
constexpr int FE_ROSTER_SLOTS = 23;
constexpr int FE_ROSTER_GOALIE_SLOTS = 2;
constexpr int FE_ROSTER_MAX_SKATERS = 21;

// Player-table indexes, not uids.
struct tFERoster {
    uint16_t players[FE_ROSTER_ENTRIES];  // 0xFFFF = empty
    uint8_t jerseys[FE_ROSTER_ENTRIES];
    uint32_t captainIndex;  // roster slot of the captain
};
static_assert(sizeof(tFERoster) == 76, "a roster is 76 bytes");

struct tPlayerTotalStats {
    uint8_t gamesPlayed;
    uint8_t goals;
    uint8_t assists;
    uint8_t onFireGoals;
    float secondsPlayed;
    float timeOfPossesion;
    uint16_t passesAttempted;
    uint16_t passesSucceeded;
    uint16_t steals;
    uint16_t shots;
    uint16_t hits;
    uint16_t hitsReceived;
    uint8_t penalties;
    uint8_t fightsWon;
    uint8_t fightsLost;
    uint8_t gameStar;
    uint16_t ppGoals;
    uint16_t ppAssists;
    uint16_t shGoals;
    uint16_t shAssists;
    uint8_t gwg;
    uint8_t gwgOT;
    uint8_t gtg;
    uint8_t postsHit;
    uint16_t penaltyMinutes;
    tPositionStats u;

    // Goals against per second played; 0 without time played.
    float gaa() const;
};
static_assert(sizeof(tPlayerTotalStats) == 56, "player totals are 56 bytes");
static_assert(offsetof(tPlayerTotalStats, penaltyMinutes) == 40, "player totals layout");
static_assert(offsetof(tPlayerTotalStats, u) == 42, "player totals layout");

struct tFETradeSummary {
    uint8_t fromTeam;
    uint8_t toTeam;
    uint16_t fromPlayers[3];  // player indexes in memory, uids in the season save
    uint16_t toPlayers[3];
    uint16_t count;
    uint16_t month;
    uint16_t day;
};
static_assert(sizeof(tFETradeSummary) == 20, "a trade summary is 20 bytes");

constexpr int FE_ROSTER_TRADES = 10;

// Entry n of every array belongs to roster slot n.
struct tFERosterStats {
    tPlayerTotalStats season[FE_ROSTER_ENTRIES];
    tPlayerTotalStats playoff[FE_ROSTER_ENTRIES];
    uint8_t timesTraded[FE_ROSTER_ENTRIES];
    tFETradeSummary trades[FE_ROSTER_TRADES];  // unused entries all 0xFF
};
static_assert(sizeof(tFERosterStats) == 2912, "roster statistics are 2912 bytes");
static_assert(offsetof(tFERosterStats, trades) == 2712, "roster statistics layout");

struct tFEFreeAgent {
    uint16_t player;  // player index
    uint16_t jersey;
    tPlayerTotalStats season;
    tPlayerTotalStats playoff;
};
static_assert(sizeof(tFEFreeAgent) == 116, "a free agent is 116 bytes");

// A record of the rosters file: player uids, 0xFFFF or unknown ones ignored.
constexpr int FE_ROSTER_FILE_UIDS = 40;
struct tFERosterFileRecord {
    uint16_t uids[FE_ROSTER_FILE_UIDS];
};
static_assert(sizeof(tFERosterFileRecord) == 80, "a rosters file record is 80 bytes");

// Little-endian from/to a file or a save image, at the sizes asserted above.
void ReadFERoster(const uint8_t* in, tFERoster* out);
void WriteFERoster(const tFERoster& in, uint8_t* out);
void ReadPlayerTotalStats(const uint8_t* in, tPlayerTotalStats* out);
void WritePlayerTotalStats(const tPlayerTotalStats& in, uint8_t* out);
void ReadFETradeSummary(const uint8_t* in, tFETradeSummary* out);
void WriteFETradeSummary(const tFETradeSummary& in, uint8_t* out);
void ReadFERosterStats(const uint8_t* in, tFERosterStats* out);
void WriteFERosterStats(const tFERosterStats& in, uint8_t* out);
void ReadFEFreeAgent(const uint8_t* in, tFEFreeAgent* out);
void WriteFEFreeAgent(const tFEFreeAgent& in, uint8_t* out);
void ReadFERosterFileRecord(const uint8_t* in, tFERosterFileRecord* out);
void WriteFERosterFileRecord(const tFERosterFileRecord& in, uint8_t* out);

struct tFEPlayer;
class cDBPlayers;

class cDBRosters : public cDB {
public:
    static constexpr int NUM_FREE_AGENTS = 644;
    static constexpr int MAX_CREATED_FREE_AGENTS = 20;
    static constexpr int NUM_ALLSTAR_TEAMS = 2;
    static constexpr int FIRST_ALLSTAR_TEAM = 36;

    static cDBRosters* mDBRostersInstance;

    tFERoster* mRosterDB = nullptr;
    tFERosterStats* mRosterStatsDB = nullptr;
    tFERoster* mBackupRosterDB = nullptr;
    tFERosterStats* mBackupRosterStatsDB = nullptr;
    tFERoster* mBackupAllStarRosters = nullptr;
    tFERosterStats* mBackupAllStarRosterStats = nullptr;
    tFEFreeAgent* mFreeAgentDB = nullptr;
    tFEFreeAgent* mBackupFreeAgentDB = nullptr;
    cDBPlayers* mDBPlayer = nullptr;
    int32_t mDefaultRosterCount = 0;
    int32_t mCustomRosterCount = 0;
    int32_t mSeasonCustomRosterCount = 0;
    int32_t mFreeAgentCount = 0;
    int32_t mCreatedFreeAgentCount = 0;

    cDBRosters(const char* name, cDBPlayers* players);
    ~cDBRosters() override;

    tFERoster* GetRoster(unsigned team) { return &mRosterDB[team]; }
    tFERosterStats* GetRosterStats(unsigned team) { return &mRosterStatsDB[team]; }
    int GetTableSize() const { return mDefaultRosterCount + DB_SPARE_TEAMS; }

    int CreateRoster(tFERoster* roster, tFERosterStats* stats);
    int CreateSeasonRoster(tFERoster* roster, tFERosterStats* stats);
    void DeleteRoster(unsigned customSlot);
    void DeleteSeasonRoster(unsigned n);

    int AddPlayer(unsigned team, unsigned playerIndex);
    int GetPlayerCount(unsigned team, ePlayerType type);
    unsigned GetRosterIndex(unsigned team, unsigned uid);
    bool IsPlayerDressed(unsigned team, unsigned short uid);
    int GetBestGoalie(unsigned team);
    void CalcTeamPlayersAttributes(unsigned team);
    void UpdateJerseyNumber(unsigned team);
    unsigned char PickNewJerseyNumber(unsigned team, unsigned char from);

    void UpdatePlayerSeasonStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23]);
    void UpdatePlayerPlayoffStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23]);
    void UpdatePlayerFranchiseStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23]);

    void BuildFreeAgentList();
    int AddFreeAgent(unsigned playerIndex);
    int SignFreeAgents(unsigned team, unsigned slot, unsigned freeAgent);
    void SetFreeAgent(tFEFreeAgent* list, unsigned count);

    void ClearStats();
    void ClearRoster();
    void ReloadDatabase();
    // The default teams' players rated and given their special heads, as
    // at start (after the players and rosters come from the files).
    void PrepareRosteredPlayers();
    // The custom and season teams' rosters emptied, and none counted.
    void ClearCustomRosters();
    void BackupRoster();
    void RestoreRoster();
    void BackupFreeAgent();
    void RestoreFreeAgent();

private:
    enum eStatsKind { eSEASON_STATS, ePLAYOFF_STATS, eFRANCHISE_STATS };
    void UpdatePlayerStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23], eStatsKind kind);
    void EmptyRoster(unsigned team);
    void EmptyStats(unsigned team);
    // Places the players of the rosters file records into the default
    // rosters, then their preferred jerseys.
    void BuildDefaultRosters(const uint8_t* image, int records);
    unsigned char NextFreeJersey(unsigned team, unsigned char from);
};
