// The game's 36 records (most wins, most goals in a game, ...) with the name
// of each holder. The defaults are built in code.
#pragma once

#include <cstdint>

#include "Global/src/db/DBManager.h"

// One record; stored in the settings save.
struct tFERecord {
    union {
        struct {
            int32_t record;
        } onei;
        struct {
            float recordPerc;
        } onef;
        struct {
            uint16_t succeeded;
            uint16_t attempted;
        } twos;
    } recUnion;
    // The holder, NUL-terminated; a name of 6 to 9 characters runs on into
    // the reserved bytes behind it.
    char userName[6];
    char dummy[22];
};
static_assert(sizeof(tFERecord) == 32, "a record is 32 bytes");

constexpr int FE_RECORD_SIZE = 32;
void ReadFERecord(const uint8_t* in, tFERecord* out);  // 32 bytes
void WriteFERecord(const tFERecord& in, uint8_t* out);

enum eRECORDS : int {
    eMOST_WINS = 0,
    eBEST_WIN_PERCENTAGE = 1,
    eMOST_GAMES_PLAYED = 2,
    eMOST_GOALS_TOTAL = 3,
    eMOST_HITS_TOTAL = 4,
    eMOST_FIGHTS_TOTAL = 5,
    ePLAYMAKER_PASSMASTER = 6,
    eWINNING_STREAK = 7,
    eLOSING_STREAK = 8,
    eGOALS_AGAINST = 9,
    eMOST_VELMONTCUPS = 10,
    eMOST_FRANCHISESWON = 11,
    eMOST_TOURNEYSWON = 12,
    eMOST_GOALSFOR = 13,
    eMOST_GOALS_PER_GAME = 14,
    eMOST_HITS_PER_GAME = 15,
    eMOST_FIGHTS_PER_GAME = 16,
    eMOST_GOALS_IN_A_GAME = 17,
    eMOST_HITS_IN_A_GAME = 18,
    eMOST_SHOTS_IN_A_GAME = 19,
    eMOST_ASSISTS_IN_A_GAME = 20,
    eMOST_FIGHTS_IN_A_GAME = 21,
    eMOST_STEALS_IN_A_GAME = 22,
    eMOST_PP_GOALS_IN_A_GAME = 23,
    eMOST_FACEOFFS_IN_A_GAME = 24,
    eMOST_DEKES_IN_A_GAME = 25,
    eMOST_GUARDPUCKS_IN_A_GAME = 26,
    eMOST_BLOCKEDSHOTS_IN_A_GAME = 27,
    eMOST_PASSES_IN_A_GAME = 28,
    eLARGEST_VICTORYMARGIN = 29,
    eKING_OF_THE_RINK_HIGH_SCORE = 30,
    eKEEP_AWAY_HIGH_SCORE = 31,
    eSHOOTOUT_HIGH_SCORE = 32,
    eSHOOTING_GALLERY_HIGH_SCORE = 33,
    eTIC_TAC_TOE_HIGH_SCORE = 34,
    eOWN_THE_ICE_HIGH_SCORE = 35,
    eNUM_RECORDS = 36,
};
constexpr int eNUM_OVERALL_RECORDS = 17;

// Kinds of record.
enum : uint8_t {
    RECORD_NOT_KEPT = 0,
    RECORD_INT_HIGH = 1,
    RECORD_FLOAT_HIGH = 2,
    RECORD_FLOAT_LOW = 3,
    RECORD_PERCENT_HIGH = 4,
    RECORD_OUT_OF_HIGH = 5,
};

constexpr int TOTAL_GAME_RECORDS = 12;
constexpr int TOTAL_OVERALL_INT_RECORDS = 10;
constexpr int TOTAL_OVERALL_FLOAT_RECORDS = 3;
constexpr int TOTAL_OVERALL_PERCENTAGE_RECORDS = 1;
// Each list ends with -1.
extern const int GameIntEnum[TOTAL_GAME_RECORDS + 1];
extern const int OverallIntEnum[TOTAL_OVERALL_INT_RECORDS + 1];
extern const int OverallFloatEnum[TOTAL_OVERALL_FLOAT_RECORDS + 1];
extern const int OverallPercentageEnum[TOTAL_OVERALL_PERCENTAGE_RECORDS + 1];
extern const int OverallOutOfEnum[1];

struct tFEUser;
struct tUserGameStats;

class cDBRecords : public cDB {
public:
    static cDBRecords* mDBRecordsInstance;

    tFERecord mRecords[eNUM_RECORDS] = {};
    tFERecord mDefaultRecords[eNUM_RECORDS] = {};
    uint8_t mEntryTable[eNUM_RECORDS] = {};

    explicit cDBRecords(const char* name);
    ~cDBRecords() override;

    tFERecord* GetRecord(int index) { return index >= 0 && index < eNUM_RECORDS ? &mRecords[index] : nullptr; }
    void DefaultRecord();
    void UpdateOverallRecords(const tFEUser* user);
    void UpdateGameRecords(const tUserGameStats* stats);
    void ResetTotalRecords();
    void PutDatabase(const tFERecord* records);
    void GetDatabase(tFERecord* records) const;

    // Kinds 1 and 5: the value replaces the record when greater.
    void ShiftRecords(int record, int32_t value, const char* holder);
    // Kinds 2 and 4: when greater; kind 3: when lower or equal.
    void ShiftRecords(int record, float value, const char* holder);
};
