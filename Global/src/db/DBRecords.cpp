/*
 * Keeps a table of best marks with their holders, and lets a finished game or a user's career
 * totals push in new ones. The constructor first gives each record a kind, then fills in the
 * default marks and keeps a copy of them for later resets. The two update methods gather figures
 * and hand them to ShiftRecords, which goes by the record's kind to decide whether a value
 * replaces the standing one. The save path copies the whole table in and out, and two free
 * functions turn a single record to and from its 32 bytes.
 */
#include "Global/src/db/DBRecords.h"

#include <cstddef>
#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBUsers.h"

cDBRecords* cDBRecords::mDBRecordsInstance = nullptr;

// Each list holds eRECORDS indexes up to -1, and the constructor turns it into kinds. Records 5,
// 13, 16, 21 and 30 to 35 are in no list, so they stay RECORD_NOT_KEPT and both ShiftRecords
// ignore them.
const int GameIntEnum[TOTAL_GAME_RECORDS + 1] = {17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, -1};
const int OverallIntEnum[TOTAL_OVERALL_INT_RECORDS + 1] = {0, 2, 3, 4, 6, 7, 8, 10, 11, 12, -1};
const int OverallFloatEnum[TOTAL_OVERALL_FLOAT_RECORDS + 1] = {14, 15, 9, -1};
const int OverallPercentageEnum[TOTAL_OVERALL_PERCENTAGE_RECORDS + 1] = {1, -1};
const int OverallOutOfEnum[1] = {-1};

void ReadFERecord(const uint8_t* in, tFERecord* out)
{
    cDBByteReader r(in);
    // The value is kept as its four bytes: which view applies depends on the
    // record.
    uint32_t bits = r.U32();
    std::memcpy(&out->recUnion, &bits, 4);
    r.Bytes(out->userName, sizeof out->userName);
    r.Bytes(out->dummy, sizeof out->dummy);
}

void WriteFERecord(const tFERecord& in, uint8_t* out)
{
    cDBByteWriter w(out);
    uint32_t bits;
    // Copying the raw bytes works whichever view of the union was written last, so a float mark
    // keeps its exact bit pattern.
    std::memcpy(&bits, &in.recUnion, 4);
    w.U32(bits);
    w.Bytes(in.userName, sizeof in.userName);
    w.Bytes(in.dummy, sizeof in.dummy);
}

namespace {

// Every default record is held by nobody in particular.
constexpr const char* DEFAULT_HOLDER = "DNMR";
// The holder's name may run on from userName into the reserved bytes.
constexpr size_t HOLDER_ROOM = sizeof(tFERecord::userName) + sizeof(tFERecord::dummy);
static_assert(offsetof(tFERecord, dummy) == offsetof(tFERecord, userName) + sizeof(tFERecord::userName),
              "the holder's room is contiguous");

// Games a user must have played before per-game and percentage records count.
constexpr unsigned MIN_GAMES_FOR_AVERAGES = 5;

// Starts from the record itself because the name may cross from userName into dummy: the room is 6
// + 22 = 28 bytes.
char* holderRoom(tFERecord* rec) { return reinterpret_cast<char*>(rec) + offsetof(tFERecord, userName); }

// Copies a name of at most maxChars characters, always terminated inside the
// record.
void setHolder(tFERecord* rec, const char* name, size_t maxChars)
{
    char* room = holderRoom(rec);
    size_t n = 0;
    // The bounds are tested before name[n], so a name that fills its field without a NUL is not
    // read past maxChars. A null name gives an empty holder.
    while (name && n < maxChars && n < HOLDER_ROOM - 1 && name[n])
        ++n;
    std::memcpy(room, name, n);
    room[n] = 0;
}

// Whole-number marks are held as floats too; at these sizes (up to 500) the cast back to int32_t
// is exact.
struct tDefault {
    bool isFloat;
    float value;
};

const tDefault kDefaults[eNUM_RECORDS] = {
    {false, 10},  {true, 80.0f}, {false, 30}, {false, 50},  {false, 500}, {false, 75},  {false, 40},
    {false, 8},   {false, 10},   {true, 3.0f}, {false, 0},  {false, 0},   {false, 0},   {true, 2.0f},
    {true, 4.0f}, {true, 46.0f}, {true, 10.0f}, {false, 6}, {false, 80},  {false, 47},  {false, 4},
    {false, 3},   {false, 35},   {false, 2},  {false, 9},   {false, 8},   {false, 10},  {false, 4},
    {false, 6},   {false, 4},    {false, 55}, {false, 50},  {false, 4},   {false, 10},  {true, 15.0f},
    {true, 13.0f},
};

} // namespace

// The order matters: goals against is first marked RECORD_FLOAT_HIGH by its list and then
// overridden, and mDefaultRecords can be copied only after DefaultRecord has filled mRecords.
cDBRecords::cDBRecords(const char*)
{
    mDBRecordsInstance = this;
    std::memset(mEntryTable, RECORD_NOT_KEPT, sizeof mEntryTable);
    for (const int* e = GameIntEnum; *e >= 0; ++e)
        mEntryTable[*e] = RECORD_INT_HIGH;
    for (const int* e = OverallIntEnum; *e >= 0; ++e)
        mEntryTable[*e] = RECORD_INT_HIGH;
    for (const int* e = OverallFloatEnum; *e >= 0; ++e)
        mEntryTable[*e] = RECORD_FLOAT_HIGH;
    for (const int* e = OverallPercentageEnum; *e >= 0; ++e)
        mEntryTable[*e] = RECORD_PERCENT_HIGH;
    for (const int* e = OverallOutOfEnum; *e >= 0; ++e)
        mEntryTable[*e] = RECORD_OUT_OF_HIGH;
    // A goals-against average is better the lower it is.
    mEntryTable[eGOALS_AGAINST] = RECORD_FLOAT_LOW;
    DefaultRecord();
    std::memcpy(mDefaultRecords, mRecords, sizeof mRecords);
}

cDBRecords::~cDBRecords()
{
    // Leaves the pointer alone if a later object has taken it over.
    if (mDBRecordsInstance == this)
        mDBRecordsInstance = nullptr;
}

// Resets the whole table, single-game records included, where ResetTotalRecords restores only the
// overall ones. Clearing comes first because setHolder writes just the name and its NUL, and the
// tail of a longer old name would stay in the record.
void cDBRecords::DefaultRecord()
{
    std::memset(mRecords, 0, sizeof mRecords);
    for (int i = 0; i < eNUM_RECORDS; ++i) {
        if (kDefaults[i].isFloat)
            mRecords[i].recUnion.onef.recordPerc = kDefaults[i].value;
        else
            mRecords[i].recUnion.onei.record = static_cast<int32_t>(kDefaults[i].value);
        setHolder(&mRecords[i], DEFAULT_HOLDER, sizeof(tFERecord::userName) - 1);
    }
}

void cDBRecords::ShiftRecords(int record, int32_t value, const char* holder)
{
    if (record < 0 || record >= eNUM_RECORDS)
        return;
    uint8_t kind = mEntryTable[record];
    if (kind != RECORD_INT_HIGH && kind != RECORD_OUT_OF_HIGH)
        return;
    // A tie leaves the first holder in place.
    if (value > mRecords[record].recUnion.onei.record) {
        mRecords[record].recUnion.onei.record = value;
        setHolder(&mRecords[record], holder, sizeof(tFEUser::name) - 1);
    }
}

// A tie keeps the holder for the high kinds but hands over the low one: 15 goals against in 5
// games give 3.0, which takes the default mark of 3.0.
void cDBRecords::ShiftRecords(int record, float value, const char* holder)
{
    if (record < 0 || record >= eNUM_RECORDS)
        return;
    uint8_t kind = mEntryTable[record];
    float current = mRecords[record].recUnion.onef.recordPerc;
    bool replace = false;
    if (kind == RECORD_FLOAT_HIGH || kind == RECORD_PERCENT_HIGH)
        replace = value > current;
    else if (kind == RECORD_FLOAT_LOW)
        replace = value <= current;
    if (replace) {
        mRecords[record].recUnion.onef.recordPerc = value;
        setHolder(&mRecords[record], holder, sizeof(tFEUser::name) - 1);
    }
}

void cDBRecords::UpdateOverallRecords(const tFEUser* user)
{
    if (!user)
        return;
    // The profile's name ends inside its field.
    char name[sizeof(tFEUser::name) + 1] = {};
    std::memcpy(name, user->name, sizeof user->name);

    ShiftRecords(eMOST_WINS, static_cast<int32_t>(user->wins), name);
    ShiftRecords(eMOST_GAMES_PLAYED, static_cast<int32_t>(user->gamesPlayed), name);
    ShiftRecords(eMOST_GOALS_TOTAL, static_cast<int32_t>(user->goals), name);
    ShiftRecords(eMOST_HITS_TOTAL, static_cast<int32_t>(user->hitsSucceeded), name);
    ShiftRecords(ePLAYMAKER_PASSMASTER, static_cast<int32_t>(user->assists), name);
    ShiftRecords(eWINNING_STREAK, static_cast<int32_t>(user->winningStreak), name);
    ShiftRecords(eLOSING_STREAK, static_cast<int32_t>(user->losingStreak), name);
    ShiftRecords(eMOST_VELMONTCUPS, static_cast<int32_t>(user->VelmontCupsWon), name);
    ShiftRecords(eMOST_FRANCHISESWON, static_cast<int32_t>(user->franchisesWon), name);
    ShiftRecords(eMOST_TOURNEYSWON, static_cast<int32_t>(user->tourneysWon), name);

    // This also keeps a zero divisor away from the averages below.
    if (user->gamesPlayed < MIN_GAMES_FOR_AVERAGES)
        return;
    float games = static_cast<float>(user->gamesPlayed);
    ShiftRecords(eMOST_GOALS_PER_GAME, static_cast<float>(user->goals) / games, name);
    ShiftRecords(eMOST_HITS_PER_GAME, static_cast<float>(user->hitsSucceeded) / games, name);
    ShiftRecords(eGOALS_AGAINST, static_cast<float>(user->goalsAgainst) / games, name);
    // 12 wins in 15 games give 80.0, which only ties the default mark and changes nothing; 13 wins
    // give about 86.7 and take it.
    ShiftRecords(eBEST_WIN_PERCENTAGE, 100.0f * static_cast<float>(user->wins) / games, name);
}

// The victory margin is taken in signed numbers, so a 2-5 loss offers -3 and cannot beat a mark
// that starts at 4.
void cDBRecords::UpdateGameRecords(const tUserGameStats* stats)
{
    if (!stats)
        return;
    char name[sizeof(stats->name) + 1] = {};
    std::memcpy(name, stats->name, sizeof stats->name);
    // The array's size is fixed, so a row dropped without lowering TOTAL_GAME_RECORDS would become
    // {0, 0} and be offered to record 0, most wins.
    const struct {
        int record;
        int32_t value;
    } updates[TOTAL_GAME_RECORDS] = {
        {eMOST_GOALS_IN_A_GAME, stats->goals},
        {eMOST_HITS_IN_A_GAME, stats->hitsSucceeded},
        {eMOST_SHOTS_IN_A_GAME, stats->shots},
        {eMOST_ASSISTS_IN_A_GAME, stats->assists},
        {eMOST_STEALS_IN_A_GAME, stats->steals},
        {eMOST_PP_GOALS_IN_A_GAME, stats->ppGoals},
        {eMOST_FACEOFFS_IN_A_GAME, stats->faceoffsSucceeded},
        {eMOST_DEKES_IN_A_GAME, stats->deke},
        {eMOST_GUARDPUCKS_IN_A_GAME, stats->guardPuck},
        {eMOST_BLOCKEDSHOTS_IN_A_GAME, stats->blockShots},
        {eMOST_PASSES_IN_A_GAME, stats->blockPasses},
        {eLARGEST_VICTORYMARGIN, static_cast<int32_t>(stats->goals) - static_cast<int32_t>(stats->goalsAgainst)},
    };
    for (const auto& u : updates)
        ShiftRecords(u.record, u.value, name);
}

// Covers records 0 to 16, which come first in eRECORDS; the single-game marks and high scores from
// 17 on keep their values. An overall record added later has to stay inside that leading block.
void cDBRecords::ResetTotalRecords()
{
    std::memcpy(mRecords, mDefaultRecords, eNUM_OVERALL_RECORDS * sizeof(tFERecord));
}

// The caller must supply all 36 entries. Kinds are not part of the save and stay as the
// constructor set them.
void cDBRecords::PutDatabase(const tFERecord* records)
{
    std::memcpy(mRecords, records, sizeof mRecords);
    // Holders from a save end inside their record.
    for (tFERecord& r : mRecords)
        holderRoom(&r)[HOLDER_ROOM - 1] = 0;
}

void cDBRecords::GetDatabase(tFERecord* records) const
{
    std::memcpy(records, mRecords, sizeof mRecords);
}
