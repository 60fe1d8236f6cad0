// The player table: every player of the game, the default ones from the
// players file followed by the slots for players the users create.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBManager.h"

enum ePOSITION : int {
    eGOALIE = 0,
    eCENTER = 1,
    eWING = 2,
    eDEFENSE = 3,
    ePOSITION_COUNT = 4,
};

// One player; also the record of the players file and of the saves.
struct tFEPlayer {
    uint16_t uid;  // 0xFFFF = empty slot
    uint16_t nicknameID;
    char lastName[17];
    char firstName[17];
    char initial[6];
    uint8_t jerseyNum;
    uint8_t position;  // ePOSITION; any non-zero value is a skater
    uint8_t country;
    uint8_t fantasyPlayer;
    uint8_t heightCm;
    uint8_t heightIn;
    uint16_t weightKg;
    uint16_t weightLbs;
    uint8_t leftRight;
    uint8_t skinColor;
    uint8_t playStyle;  // into gGoalieStyles for a goalie, gPlayerStyles otherwise
    uint8_t overall;
    // [0] current rating that every computation reads, [1] base rating.
    uint8_t speed[3];
    uint8_t balance[3];
    uint8_t passing[3];
    uint8_t checking[3];
    uint8_t shooting[3];
    uint8_t aggressive[3];
    uint8_t stamina[3];
    uint8_t visor;
    uint8_t stick;
    uint8_t jerseyStyle;
    uint8_t sockStyle;
    uint8_t northAmerican;
    uint8_t headType;
    uint8_t skates;
    uint8_t headID;  // 255 = none
    uint8_t favoriteShot;
    uint8_t equipment[8];
    uint32_t faceID;
    uint32_t portraitID;
    uint8_t packedMorph[8];
    uint8_t packedJoint[28];

    bool IsGoalie() const { return position == eGOALIE; }
    // The captain's bonus on the current and base ratings.
    void AssignCaptaincy();
    void StripCaptaincy();
};
static_assert(sizeof(tFEPlayer) == 140, "a player record is 140 bytes");
static_assert(offsetof(tFEPlayer, jerseyNum) == 44, "player layout");
static_assert(offsetof(tFEPlayer, weightKg) == 50, "player layout");
static_assert(offsetof(tFEPlayer, speed) == 58, "player layout");
static_assert(offsetof(tFEPlayer, visor) == 79, "player layout");
static_assert(offsetof(tFEPlayer, equipment) == 88, "player layout");
static_assert(offsetof(tFEPlayer, faceID) == 96, "player layout");
static_assert(offsetof(tFEPlayer, packedJoint) == 112, "player layout");

constexpr int FE_PLAYER_SIZE = 140;
// 140 bytes little-endian from/to a file or a save image.
void ReadFEPlayer(const uint8_t* in, tFEPlayer* out);
void WriteFEPlayer(const tFEPlayer& in, uint8_t* out);

// A play style's base ratings.
struct tFEStyle {
    int8_t speed;
    int8_t checking;
    int8_t balance;
    int8_t aggression;
    int8_t passing;
    int8_t shooting;
    int8_t stamina;
};

constexpr int NUM_PLAYER_STYLES = 9;
constexpr int NUM_GOALIE_STYLES = 6;
extern const tFEStyle gEnforcerStyle, gGrinderStyle, gSpeedsterStyle, gSniperStyle, gPlaymakerStyle,
    gAllaroundPlayerStyle, gPowerforwardStyle, gDefensiveStyle, gOffensiveStyle;
extern const tFEStyle gPositionalStyle, gButterflyStyle, gStandupStyle, gPuckhandlerStyle, gGrittyStyle,
    gAllaroundGoalieStyle;
extern const tFEStyle* const gPlayerStyles[NUM_PLAYER_STYLES];
extern const tFEStyle* const gGoalieStyles[NUM_GOALIE_STYLES];

// Weights of the overall rating.
extern float gPlayerSpeedWeighting, gPlayerPassingWeighting, gPlayerShootingWeighting, gPlayerCheckingWeighting,
    gPlayerToughnessWeighting;
extern float gGoalieSpeedWeighting, gGoaliePassingWeighting, gGoalieShootingWeighting, gGoalieCheckingWeighting,
    gGoalieToughnessWeighting;

// Uid ranges of created players: base + slot number among the spare slots.
constexpr uint32_t CREATED_PLAYER_UID = 0x4000;
constexpr uint32_t SEASON_CREATED_PLAYER_UID = 0x6000;
constexpr uint32_t SEASON_COPY_PLAYER_UID = 0x8000;

class cDBPlayers : public cDB {
public:
    static constexpr int NUM_CREATED_PLAYERS = 756;
    static constexpr int MAX_SEASON_CREATED_PLAYERS = 20;

    static cDBPlayers* mDBPlayersInstance;

    tFEPlayer* mPlayerDB = nullptr;        // D default records, then the created slots
    tFEPlayer* mBackupPlayerDB = nullptr;  // the created slots
    int32_t mDefaultPlayerCount = 0;
    int32_t mCustomPlayerCount = 0;
    int32_t mSeasonCreatedPlayers[MAX_SEASON_CREATED_PLAYERS] = {};
    int32_t mSeasonCreatedPlayerCount = 0;
    uint8_t mDBLoaded = 0;

    explicit cDBPlayers(const char* name);
    ~cDBPlayers() override;

    int CreatePlayer(tFEPlayer* p, bool season);
    int CreateSeasonPlayer(tFEPlayer* p) { return CreatePlayer(p, true); }
    int LoadSeasonPlayer(tFEPlayer* p);
    int SeasonCreatePlayer(tFEPlayer* p);
    int LoadSeasonCreatedPlayer(tFEPlayer* p);
    void DeletePlayer(unsigned index);
    void DeleteSeasonPlayers();
    void ResetSeasonCreatedPlayers();

    unsigned GetPlayerIndex(int uid) const;
    unsigned GetPlayerID(int index) const;
    tFEPlayer* GetPlayer(int index) const;
    tFEPlayer* GetSeasonCreatedPlayer(int n) const;
    int GetSeasonCreatedPlayerIndex(int n) const;
    int GetTableSize() const { return mDefaultPlayerCount + NUM_CREATED_PLAYERS; }

    void BackupPlayers();
    // The file's players again, as they were read at start, and no created
    // players: the rosters are to be rebuilt after it.
    void ReloadDatabase();

    static void CalcOverall(tFEPlayer* p);
    static void CalcBaseAttributes(tFEPlayer* p, unsigned heightIn, unsigned weightLbs);
    // Folds the text in place (lower case; blank, '.', '-' and '\'' to '_'),
    // then hashes it.
    static unsigned BuildHash(char* text);
    int GeneratePortrait(tFEPlayer* p);
    void SetPlayerNicknameID(tFEPlayer* p);

private:
    int CreateInSlot(tFEPlayer* p, uint32_t uidBase);
    // Checks a default record from the file; false when it must be refused.
    bool CheckDefaultRecord(int index);
    void PrepareDefaultRecord(tFEPlayer* p);
    // Checks and prepares every default record read from the file.
    void PrepareDefaultRecords();
};
