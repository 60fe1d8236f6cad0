// The save images: the five fixed-size records that go to the memory card,
// each led by a checksum word. In memory they are plain structs; on the card
// they are little-endian bytes, written and read field by field by the
// functions below, so that the byte layout never depends on the compiler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"

enum eFILE_TYPE : uint32_t {
    eSETTINGS_FILE = 0,
    eSEASON_FILE = 1,
    eTOURNEY_FILE = 2,
    eFRANCHISE_FILE = 3,
    eFILE_TYPE_COUNT = 4,
};

constexpr unsigned FE_GAME_FILE_SIZE = 9164;
constexpr unsigned FE_SETTINGS_FILE_SIZE = 4844;
constexpr unsigned FE_TEAM_FILE_SIZE = 3140;
constexpr unsigned FE_FRANCHISE_FILE_SIZE = 31804;
constexpr unsigned FE_SEASON_FILE_SIZE = 369124;
constexpr unsigned FE_TOURNEY_FILE_SIZE = 198412;
constexpr unsigned PLAYOFF_MATCHUP_SIZE = 452;

// Bytes of the image of that type; 0 for anything else.
unsigned GetSaveImageSize(unsigned type);

// One series (or tournament group) of a bracket, kept byte for byte in the
// season and tournament images.
constexpr int PLAYOFF_MATCHUP_GAMES = 7;
constexpr int PLAYOFF_MATCHUPS = 15;
struct tPlayoffMatchup {
    uint16_t matchupSet;
    uint16_t matchupOver;
    tFEGame games[PLAYOFF_MATCHUP_GAMES];
};
static_assert(sizeof(tPlayoffMatchup) == PLAYOFF_MATCHUP_SIZE, "a matchup is 452 bytes");

void ReadPlayoffMatchup(const uint8_t* in, tPlayoffMatchup* out);  // 452 bytes
void WritePlayoffMatchup(const tPlayoffMatchup& in, uint8_t* out);
void ReadFEImpactPlayer(const uint8_t* in, tFEImpactPlayer* out);  // 120 bytes
void WriteFEImpactPlayer(const tFEImpactPlayer& in, uint8_t* out);
void ReadScheduleData(const uint8_t* in, tScheduleData* out);  // 78,828 bytes
void WriteScheduleData(const tScheduleData& in, uint8_t* out);

constexpr int SETTINGS_FILE_USERS = 16;
struct tFESettingsFile {
    uint32_t checkSum;  // over bytes 4 to 4,843 of this record
    uint16_t palMode;   // the caller's; the database neither writes nor reads it
    uint16_t autoSave;
    tFEUser users[SETTINGS_FILE_USERS];  // ends at the first entry with an empty name
    tFERecord records[eNUM_RECORDS];
    tGameSettings settings;  // the password in its stored form, never plain
};
static_assert(sizeof(tFESettingsFile) == FE_SETTINGS_FILE_SIZE, "the settings record is 4,844 bytes");
static_assert(offsetof(tFESettingsFile, users) == 8, "settings file layout");
static_assert(offsetof(tFESettingsFile, records) == 2696, "settings file layout");
static_assert(offsetof(tFESettingsFile, settings) == 3848, "settings file layout");

struct tFEGameFile {
    uint32_t checkSum;
    tFESettingsFile settings;
    tGlobalSettings globalSettings;
    tFERoster tkbRosters[DB_LEAGUE_TEAMS];  // player-table indexes
    tFELineup tkbLineups[DB_LEAGUE_TEAMS];
};
static_assert(sizeof(tFEGameFile) == FE_GAME_FILE_SIZE, "the settings image is 9,164 bytes");
static_assert(offsetof(tFEGameFile, globalSettings) == 4848, "settings image layout");
static_assert(offsetof(tFEGameFile, tkbRosters) == 5744, "settings image layout");
static_assert(offsetof(tFEGameFile, tkbLineups) == 8024, "settings image layout");

struct tFEStats {
    uint8_t jerseys[FE_ROSTER_ENTRIES];
    tPlayerTotalStats franchise[FE_ROSTER_ENTRIES];  // the roster's season totals
    uint32_t captainIndex;
};
static_assert(sizeof(tFEStats) == 1372, "team image statistics are 1,372 bytes");

// A custom team. Inside the larger images a checksum of 0 marks an unused
// entry.
struct tFETeamFile {
    uint32_t checkSum;
    tFEStats stats;
    tFETeam team;
    tFERoster roster;  // player indexes at the time of saving
    tFELineup lineup;  // uids
    tFEHockeyBag hockeyBag;
    uint8_t padding[2];
    tFEStory story;
};
static_assert(sizeof(tFETeamFile) == FE_TEAM_FILE_SIZE, "a team image is 3,140 bytes");

constexpr int FRANCHISE_TEAMS = 5;
struct tFEFranchiseFile {
    uint32_t checkSum;
    tFEPlayer customTeamPlayers[FRANCHISE_TEAMS * FE_ROSTER_SLOTS];  // team n's at 23 x n
    tFETeamFile customTeams[FRANCHISE_TEAMS];
};
static_assert(sizeof(tFEFranchiseFile) == FE_FRANCHISE_FILE_SIZE, "the franchise image is 31,804 bytes");

constexpr int SEASON_FILE_TEAMS = 30;
constexpr int SEASON_FILE_COPIED_PLAYERS = 368;
constexpr int BRACKET_TEAMS = 16;

struct tFESeasonFile {
    uint32_t checkSum;
    char name[64];
    uint32_t userTeams;
    uint16_t seasonOver;   // 1 while the playoffs run
    uint16_t playoffOnly;  // 1 without a regular season
    uint32_t seasonTeams[SEASON_FILE_TEAMS];
    tTeamTotalStats seasonTeamStats[SEASON_FILE_TEAMS];
    uint32_t seasonConferences[2][15];
    uint32_t divisions[NUM_DIVISIONS][5];
    uint32_t playoffTeams[SEASON_FILE_TEAMS];  // 16 used
    tTeamTotalStats playoffTeamStats[SEASON_FILE_TEAMS];  // 16 used
    uint32_t playoffConferences[2][8];
    tPlayoffMatchup matchups[PLAYOFF_MATCHUPS];
    tScheduleData schedule;
    uint8_t playoffLength;
    uint8_t round;
    uint8_t tradeDeadline;
    uint8_t tradeLogic;
    tFERoster rosters[SEASON_FILE_TEAMS];  // uids
    tFERosterStats rosterStats[SEASON_FILE_TEAMS];  // trade players as uids
    tFELineup lineups[SEASON_FILE_TEAMS];
    tFEPlayer customTeamPlayers[SEASON_FILE_COPIED_PLAYERS];  // uids 32768 and up
    uint16_t numCustomTeamPlayers;
    uint8_t padding[2];
    tFETeamFile customTeams[DB_SEASON_TEAMS];
    tFEFreeAgent freeAgents[cDBRosters::NUM_FREE_AGENTS];  // uids
    tFEPlayer customPlayers[cDBPlayers::MAX_SEASON_CREATED_PLAYERS];
    tFEImpactPlayer impactPlayers[cDBGame::NUM_TEAM_IMPACT_PLAYERS];
    uint16_t freeAgentsCount;
    uint16_t customPlayersCount;
};
static_assert(sizeof(tFESeasonFile) == FE_SEASON_FILE_SIZE, "the season image is 369,124 bytes");

struct tFETourneyFile {
    uint32_t checkSum;
    char name[64];
    uint32_t tourneyTeams[BRACKET_TEAMS];
    uint32_t userTeams;
    tTeamTotalStats tourneyTeamStats[BRACKET_TEAMS];
    uint32_t tourneyConferences[2][8];
    uint32_t tourneyGroups[4][4];
    tPlayoffMatchup matchups[PLAYOFF_MATCHUPS];
    uint16_t tourneyLength;
    uint16_t round;
    tFERoster rosters[BRACKET_TEAMS];  // uids
    tFERosterStats rosterStats[SEASON_FILE_TEAMS];  // 16 used
    tFEPlayer customTeamPlayers[SEASON_FILE_COPIED_PLAYERS];
    uint16_t numCustomTeamPlayers;
    uint8_t padding[2];
    tFETeamFile customTeams[DB_SEASON_TEAMS];
};
static_assert(sizeof(tFETourneyFile) == FE_TOURNEY_FILE_SIZE, "the tournament image is 198,412 bytes");

// Struct <-> card bytes. The images that hold a story or a schedule are not
// standard-layout in C++ terms, so their byte offsets are fixed by these
// functions (and checked by the tests), not by the compiler. The writers leave every padding byte zero, so the
// checksum of a written image depends on its fields alone.
void ReadSettingsFile(const uint8_t* in, tFESettingsFile* out);
void WriteSettingsFile(const tFESettingsFile& in, uint8_t* out);
void ReadGameFile(const uint8_t* in, tFEGameFile* out);
void WriteGameFile(const tFEGameFile& in, uint8_t* out);
void ReadTeamFile(const uint8_t* in, tFETeamFile* out);
void WriteTeamFile(const tFETeamFile& in, uint8_t* out);
void ReadFranchiseFile(const uint8_t* in, tFEFranchiseFile* out);
void WriteFranchiseFile(const tFEFranchiseFile& in, uint8_t* out);
void ReadSeasonFile(const uint8_t* in, tFESeasonFile* out);
void WriteSeasonFile(const tFESeasonFile& in, uint8_t* out);
void ReadTourneyFile(const uint8_t* in, tFETourneyFile* out);
void WriteTourneyFile(const tFETourneyFile& in, uint8_t* out);

// The checksum rule of every image: the bitwise NOT of the 32-bit sum of the
// little-endian words after word 0 (size / 4 - 1 of them).
unsigned SaveImageCheckSum(const uint8_t* image, unsigned size);

// The checksum of a struct image, taken over its card bytes.
unsigned ImageCheckSum(const tFESettingsFile& f);
unsigned ImageCheckSum(const tFEGameFile& f);
unsigned ImageCheckSum(const tFETeamFile& f);
unsigned ImageCheckSum(const tFEFranchiseFile& f);
unsigned ImageCheckSum(const tFESeasonFile& f);
unsigned ImageCheckSum(const tFETourneyFile& f);

// The online password in a save: 2 bytes of key check, then the password
// (at most 30 characters, zero-padded to 30 bytes) enciphered as one block
// under the installation's own key. A save from another installation, or one
// whose field was altered, gives back an empty password. Without a key (no
// user directory) the password is not saved at all.
constexpr int STORED_PASSWORD_SIZE = 32;
constexpr int STORED_PASSWORD_MAX_LENGTH = 30;
void ProtectPassword(const char plain[STORED_PASSWORD_SIZE], uint8_t stored[STORED_PASSWORD_SIZE]);
// False (and plain emptied) when the stored form is not one this
// installation wrote.
bool UnprotectPassword(const uint8_t stored[STORED_PASSWORD_SIZE], char plain[STORED_PASSWORD_SIZE]);

// The kind of the bracket that runs (cDBDataTree::mType, DBSeasonModes.h).
enum eTourneyType : uint32_t {
    eTourney_ROUND_ROBIN = 0,
    eTourney_PLAYOFF = 1,
};

// Checks beyond the checksum: every count within its array, every index
// within its table, every name terminated. False (with a warning naming the
// field) when the image must be refused. The caller has checked the size and
// the checksum.
bool ValidateSettingsFile(const tFESettingsFile& f);
bool ValidateGameFile(const tFEGameFile& f);
bool ValidateTeamFile(const tFETeamFile& f, bool withPlayers);
bool ValidateFranchiseFile(const tFEFranchiseFile& f);
bool ValidateSeasonFile(const tFESeasonFile& f);
bool ValidateTourneyFile(const tFETourneyFile& f);
bool ValidateSavedPlayer(const tFEPlayer& p);

// Every defence entry, then every forward entry, then the goalie: an entry
// equal to oldUids[k] (the first such k < n) becomes newUids[k].
void RemapLineup(tFELineup* l, unsigned short oldUids[], unsigned short newUids[], int n);
