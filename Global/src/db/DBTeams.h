// The team table: the default teams of the teams file, then 16 custom teams
// and 16 teams created inside a season, each with ratings derived from its
// players.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBManager.h"

// One team; also the record of the teams file and of the save images.
struct tFETeam {
    uint32_t id;
    char city[32];
    char name[32];  // nickname
    char fullName[40];
    char abbr[4];   // three letters and NUL
    char stadium[40];
    char hometown[32];
    uint8_t division;  // 0 to 5
    uint8_t numUniforms;
    int8_t hotSpotX;   // shooting hot spot
    int8_t hotSpotY;
    uint8_t sprayStartR;
    uint8_t sprayStartG;
    uint8_t sprayStartB;
    uint8_t sprayStartA;
    uint8_t sprayEndR;
    uint8_t sprayEndG;
    uint8_t sprayEndB;
    uint8_t sprayEndA;
    uint8_t established;
    uint8_t velmontCups;
    uint8_t conferenceChamps;
    uint8_t divisionChamps;
    uint8_t check;
    uint8_t deke;
    uint8_t coaching;
    uint8_t temp;
    uint8_t passing;   // derived
    uint8_t shooting;  // derived
    uint8_t nicknameID;  // spoken team name
    uint8_t experience;
    uint8_t stadiumIndex;  // home arena
    uint8_t teamLogoIndex;
    uint16_t attributes;
    int8_t offense;  // derived
    int8_t defense;  // derived
    int8_t goalie;   // derived
    int8_t overall;  // derived
};
static_assert(sizeof(tFETeam) == 216, "a team record is 216 bytes");
static_assert(offsetof(tFETeam, abbr) == 108, "team layout");
static_assert(offsetof(tFETeam, division) == 184, "team layout");
static_assert(offsetof(tFETeam, established) == 196, "team layout");
static_assert(offsetof(tFETeam, attributes) == 210, "team layout");
static_assert(offsetof(tFETeam, overall) == 215, "team layout");

constexpr int FE_TEAM_SIZE = 216;
void ReadFETeam(const uint8_t* in, tFETeam* out);  // 216 bytes
void WriteFETeam(const tFETeam& in, uint8_t* out);

constexpr int NUM_DIVISIONS = 6;
// The team attributes word of a team the users made.
constexpr uint16_t TEAM_ATTRIBUTES_CREATED = 532;

// Every team index's home arena.
constexpr int HOME_STADIUM_REMAP_SIZE = 84;
extern const uint8_t gHomeStadiumRemap[HOME_STADIUM_REMAP_SIZE];

// Weights of the lines in a team's ratings.
extern unsigned forwardLineWeighting[4];
extern unsigned defenseLineWeighting[3];
extern unsigned goalieWeighting;

class cDBPlayers;
class cDBRosters;
struct tFERoster;
struct tFERosterStats;
struct tFEStory;
struct tFEHockeyBag;
struct tFELineup;
struct tGameSettings;

class cDBTeams : public cDB {
public:
    static cDBTeams* mDBTeamssInstance;

    tFETeam* mTeamDB = nullptr;  // D defaults, 16 custom, 16 season teams
    cDBPlayers* mDBPlayer = nullptr;
    cDBRosters* mDBRoster = nullptr;
    uint32_t mDefaultTeamCount = 0;
    uint32_t mUsableTeamCount = 0;  // default teams with a name and an abbreviation
    uint32_t mCustomTeamCount = 0;
    uint32_t mSeasonCustomTeamCount = 0;
    tGameSettings* mFranchiseSettings = nullptr;  // one per custom team

    cDBTeams(const char* name, cDBPlayers* players, cDBRosters* rosters);
    ~cDBTeams() override;

    // Null for an index outside the filled parts of the table.
    tFETeam* GetTeam(int index);
    uint32_t GetTableSize() const { return mDefaultTeamCount + DB_SPARE_TEAMS; }

    int CreateTeam(tFETeam* team);
    int LoadTeam(tFETeam* team, tFERoster* roster, tFERosterStats* stats, tFEStory* story, tFEHockeyBag* bag,
                 tFELineup* lineup);
    int LoadSeasonTeam(tFETeam* team, tFERoster* roster, tFERosterStats* stats, tFELineup* lineup);
    void DeleteTeam(unsigned customSlot);
    void DeleteSeasonTeam(unsigned n);

    void CalcOneTeamAttributes(int team);
    void CalcAllTeamsAttributes();

    void BackupCustomTeams() {}
    void RestoreCustomTeams() {}
    // The file's teams again, as they were read at start, and no custom or
    // season teams; the ratings are to be recomputed once the rosters and
    // line-ups are the file's too.
    void ReloadDatabase();

private:
    // Custom slot k or season slot k as a table index.
    uint32_t CustomIndex(uint32_t k) const { return mDefaultTeamCount + k; }
    uint32_t SeasonIndex(uint32_t k) const { return mDefaultTeamCount + DB_CUSTOM_TEAMS + k; }
    void CheckDefaultRecord(uint32_t index);
    // Reads and checks the first count records of a teams file image.
    void TakeDefaultTeams(const uint8_t* image, uint32_t count, const char* name);
};
