// The game database: the table stores, their shared base and the one owner
// that builds them all at start-up.
#pragma once

#include <cstdint>

// Results of the table stores' operations.
enum : uint32_t {
    DB_OK = 0x80000000u,
    DB_PLAYER_TABLE_FULL = 0x80000001u,
    DB_TEAM_TABLE_FULL = 0x80000002u,
    DB_ROSTER_TABLE_FULL = 0x80000003u,
    DB_ROSTER_SLOTS_FULL = 0x80000004u,
};

// Marks an empty entry wherever a player uid or a player-table index is kept.
constexpr uint32_t DB_EMPTY_UID = 0xFFFF;

// Every per-team table keeps its default teams first, then 16 custom teams,
// then 16 teams created inside a season.
constexpr int DB_CUSTOM_TEAMS = 16;
constexpr int DB_SEASON_TEAMS = 16;
constexpr int DB_SPARE_TEAMS = DB_CUSTOM_TEAMS + DB_SEASON_TEAMS;
// The first default teams are the league's.
constexpr int DB_LEAGUE_TEAMS = 30;

// Informational: bytes of every table the stores allocate.
struct cDBMemUsage {
    static int mMemUsage;
};

// What became of a store's file.
enum eDBFileState : uint8_t {
    eDB_FILE_READ = 0,
    eDB_FILE_MISSING = 1,
    eDB_FILE_TOO_LARGE = 2,  // refused unread: more records than the format can index
};

// Team indexes travel in bytes with 255 marking none, so no per-team file
// holds more default teams than leave room for the spare ones.
constexpr int DB_MAX_DEFAULT_TEAMS = 255 - DB_SPARE_TEAMS;

// The base of every table store: the loaded image of its headerless file,
// with zero-filled room behind it for the records the users create.
class cDB {
public:
    uint8_t* mDBFile = nullptr;   // null when the store freed it or has no file
    int32_t mFileLength = 0;      // 0 when the file is missing or refused
    int32_t mExtraAllocation = 0;
    uint8_t mAllocateHigh = 0;    // image from the low end (flags 0x18), for images freed after conversion
    uint8_t mFileState = eDB_FILE_MISSING;
    int32_t mRecordSize = 0;      // 0: the file is not checked against a record size
    int32_t mMaxRecords = 0;      // records the format allows; 0: no limit

    cDB() {}
    // A missing file is not an error for the store: it starts with no
    // default records (the manager decides which files the game needs). A
    // file of more than maxRecords records is refused before it is
    // allocated, and a partial record at its end is reported.
    cDB(const char* name, int extra, bool allocateHigh, int recordSize = 0, int maxRecords = 0);
    virtual ~cDB();
    cDB(const cDB&) = delete;
    cDB& operator=(const cDB&) = delete;

    // Loads the file again into a fresh block and returns it (also in
    // mDBFile); the previous image is the caller's to free.
    uint8_t* LoadDBFile(const char* name);
    // LoadDBFile for a store that reads its file's records into a table
    // sized at start: count gets the whole records, at most `most`.
    const uint8_t* LoadDBFileAgain(const char* name, int recordSize, uint32_t most, uint32_t* count);
    // Frees the current image.
    void FreeDBFile();
};

// The shared default random stream of the base library (the stores draw
// portraits and equipment from it).
extern unsigned int bDefaultSeed;

struct tMemCardData {
    uint8_t autoSavingEnabled;
    uint32_t memCardID;
};

class cDBPlayers;
class cDBRosters;
class cDBTeams;
class cDBLines;
class cDBLineups;
class cDBSchedule;
class cDBUsers;
class cDBRecords;
class cDBEquipment;
class cDBStory;
class cDBGame;
struct tFEPlayer;
struct tFEGameFile;
struct tFESettingsFile;
struct tFESeasonFile;
struct tFETourneyFile;
struct tFEFranchiseFile;
struct tFETeamFile;
enum eFILE_TYPE : uint32_t;  // DBSaveImages.h

// Owns every table store; made once at start-up and never destroyed.
class cDBManager {
public:
    uint32_t mCreateTKBTeam = 0;
    uint32_t mEditTeam = 0;
    uint32_t mEditCustomTeamIndex = 0;
    uint32_t mEditCustomPlayerIndex = 0;
    tMemCardData mMemCardData = {};
    int32_t mChampionshipTeamIndex = 0;
    uint32_t mBackup = 0;
    uint32_t mOnlineBackupCount = 0;
    // What online play replaces, kept whole while it runs (DBSaveImagesManager.cpp).
    struct tOnlineKeep;
    tOnlineKeep* mOnlineKeep = nullptr;
    cDBPlayers* mDBPlayers = nullptr;
    cDBRosters* mDBRosters = nullptr;
    cDBTeams* mDBTeams = nullptr;
    cDBLines* mDBLines = nullptr;
    cDBLineups* mDBLineups = nullptr;
    cDBSchedule* mDBSchedule = nullptr;
    cDBUsers* mDBUsers = nullptr;
    cDBRecords* mDBRecords = nullptr;
    cDBEquipment* mDBEquipment = nullptr;
    cDBStory* mDBStory = nullptr;
    cDBGame* mDBGame = nullptr;

    cDBManager();
    cDBManager(const cDBManager&) = delete;
    ~cDBManager();

    // Save images (DBSaveImages.h). Every Set operation checks the checksum
    // and the image's counts and indexes before it changes anything, and
    // returns false when it refuses the image.
    unsigned CheckSum(void* image, unsigned size);  // card bytes
    bool VerifyCheckSum(void* image, eFILE_TYPE type);  // card bytes of the type's size
    void GetGameFile(tFEGameFile* f, bool fromBackup);
    bool SetGameFile(unsigned unused, tFEGameFile* f);
    bool SetGameSettingsData(tFESettingsFile* s, bool unused);
    void GetSeasonData(tFESeasonFile* f, char* name);
    bool SetSeasonData(tFESeasonFile* f);
    void GetTourneyData(tFETourneyFile* f, char* name);
    bool SetTourneyData(tFETourneyFile* f);
    // The franchise image of the first five custom teams with their players.
    void GetFranchiseData(tFEFranchiseFile* f);
    bool SetFranchiseData(tFEFranchiseFile* f);
    void GetCustomTeamsData(int team, tFETeamFile* f, tFEPlayer* players);
    void SetCustomTeamsData(tFETeamFile* f, bool season, tFEPlayer* players);
    // The card's side: fills size bytes (the type's image size) from the
    // database, or applies card bytes to it. name is the season or
    // tournament save's name. False for a wrong size, a wrong checksum or
    // an image that fails its checks; then nothing has changed.
    bool GetSaveImage(eFILE_TYPE type, uint8_t* image, unsigned size, const char* name, bool fromBackup);
    bool SetSaveImage(eFILE_TYPE type, const uint8_t* image, unsigned size);

    void BackupMode();
    void RestoreMode();
    void EnterOnlineMode();
    void ExitOnlineMode();
    cDBManager& operator=(const cDBManager&) = delete;
};

extern cDBManager* pDBManager;

struct tAdvancedSettings;
// The tuning in force; start-up copies the defaults into it.
extern tAdvancedSettings gCurrentAdvancedSettings;

