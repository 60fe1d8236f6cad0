#include "Global/src/db/DBManager.h"

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"

int cDBMemUsage::mMemUsage = 0;
unsigned int bDefaultSeed = 0x12345678u;
cDBManager* pDBManager = nullptr;
tAdvancedSettings gCurrentAdvancedSettings;

namespace {

// Opens, allocates length + extra zeroed bytes, reads the whole file into the
// start of the block and closes it. A file that does not open, or that holds
// more records than the format allows, reads as empty.
uint8_t* LoadImage(cDB* store, const char* name, int32_t* length)
{
    bFile* file = bOpen(name);
    int size = file ? bFileSize(file) : 0;
    if (size < 0)
        size = 0;
    // A file of 2 GB or more does not open; it is there, and too large.
    store->mFileState = file ? eDB_FILE_READ
                             : (bLastOpenError() == BOPEN_TOO_LARGE ? eDB_FILE_TOO_LARGE : eDB_FILE_MISSING);
    const int recordSize = store->mRecordSize;
    if (file && recordSize > 0 && store->mMaxRecords > 0 && size / recordSize > store->mMaxRecords) {
        char what[128];
        bSNPrintf(what, sizeof what, "%d bytes: more than the %d records of %d bytes its format allows; refused", size,
                  store->mMaxRecords, recordSize);
        bReportDataError(name, what);
        store->mFileState = eDB_FILE_TOO_LARGE;
        size = 0;
    } else if (recordSize > 0 && size % recordSize != 0) {
        char what[128];
        bSNPrintf(what, sizeof what, "its size is not a multiple of %d bytes; the partial record at the end is ignored",
                  recordSize);
        bReportDataError(name, what);
    }
    *length = size;
    const int extra = store->mExtraAllocation;
    int total = size + extra;
    uint8_t* image = static_cast<uint8_t*>(bMalloc(total > 0 ? total : 1, store->mAllocateHigh ? 0x18 : 0x10));
    bMemSet(image, 0, total);
    cDBMemUsage::mMemUsage += total;
    if (file) {
        if (size > 0)
            bRead(file, image, size);
        bClose(file);
    }
    return image;
}

// The game cannot run without its league: a table file that is missing,
// empty, too large or of which no record could be taken stops it.
void RequireTable(const cDB* store, const char* name, unsigned taken)
{
    const char* what = nullptr;
    if (store->mFileState == eDB_FILE_MISSING)
        what = "the file is missing";
    else if (store->mFileState == eDB_FILE_TOO_LARGE)
        what = "the file is larger than its format allows";
    else if (store->mFileLength == 0)
        what = "the file is empty";
    else if (taken == 0)
        what = "no record of the file could be taken";
    if (!what)
        return;
    char message[160];
    bSNPrintf(message, sizeof message, "%s: %s; the game cannot run without its league tables", name, what);
    eeFatalDisc(message);
}

unsigned TakenPlayers(const cDBPlayers* players)
{
    unsigned n = 0;
    for (int i = 0; i < players->mDefaultPlayerCount; ++i)
        n += players->mPlayerDB[i].uid != DB_EMPTY_UID;
    return n;
}

unsigned FilledRosters(const cDBRosters* rosters)
{
    unsigned n = 0;
    for (int team = 0; team < rosters->mDefaultRosterCount; ++team) {
        const tFERoster& r = rosters->mRosterDB[team];
        bool any = false;
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
            any = any || r.players[slot] != DB_EMPTY_UID;
        n += any;
    }
    return n;
}

}  // namespace

cDB::cDB(const char* name, int extra, bool allocateHigh, int recordSize, int maxRecords)
    : mExtraAllocation(extra), mAllocateHigh(allocateHigh ? 1 : 0), mRecordSize(recordSize), mMaxRecords(maxRecords)
{
    mDBFile = LoadImage(this, name, &mFileLength);
}

cDB::~cDB() { FreeDBFile(); }

uint8_t* cDB::LoadDBFile(const char* name)
{
    mDBFile = LoadImage(this, name, &mFileLength);
    return mDBFile;
}

const uint8_t* cDB::LoadDBFileAgain(const char* name, int recordSize, uint32_t most, uint32_t* count)
{
    const uint8_t* image = LoadDBFile(name);
    const uint32_t records = mFileLength > 0 ? static_cast<uint32_t>(mFileLength / recordSize) : 0;
    // A longer file than the first cannot grow the table.
    *count = records < most ? records : most;
    return image;
}

void cDB::FreeDBFile()
{
    if (mDBFile)
        bFree(mDBFile);
    mDBFile = nullptr;
}

cDBManager::cDBManager()
{
    pDBManager = this;
    bSetRandomSeed(bGetTicker(), &bDefaultSeed);

    // The rosters turn the roster file's uids into player-table indexes, so
    // the players come first; the teams rate themselves from the rosters and
    // the lines fill themselves from them, so both follow the rosters.
    // Each table the game cannot run without is checked as soon as it is
    // read, so that a damaged one is named itself, not the tables after it
    // that look players up in it.
    mDBPlayers = bNEW(cDBPlayers)("fe\\players.db");
    RequireTable(mDBPlayers, "fe\\players.db", TakenPlayers(mDBPlayers));
    mDBRosters = bNEW(cDBRosters)("fe\\rosters.db", mDBPlayers);
    RequireTable(mDBRosters, "fe\\rosters.db", FilledRosters(mDBRosters));
    mDBTeams = bNEW(cDBTeams)("fe\\teams.db", mDBPlayers, mDBRosters);
    RequireTable(mDBTeams, "fe\\teams.db", mDBTeams->mUsableTeamCount);
    mDBLines = bNEW(cDBLines)("fe\\lines.db");
    RequireTable(mDBLines, "fe\\lines.db", mDBLines->mUsableLineCount);
    mDBLineups = bNEW(cDBLineups)("fe\\lineups.db");
    RequireTable(mDBLineups, "fe\\lineups.db", mDBLineups->mUsableLineupCount);
    mDBSchedule = bNEW(cDBSchedule)("fe\\schedule.db");
    mDBUsers = bNEW(cDBUsers)();
    mDBRecords = bNEW(cDBRecords)("fe\\records.db");
    mDBEquipment = bNEW(cDBEquipment)("fe\\equip.db");
    RequireTable(mDBEquipment, "fe\\equip.db", mDBEquipment->TakenEntries());
    mDBStory = bNEW(cDBStory)("fe\\story.db");
    mDBGame = bNEW(cDBGame)();
    // Once the line-ups exist the team ratings are recomputed from them.
    mDBTeams->CalcAllTeamsAttributes();

    gCurrentAdvancedSettings = gDefaultAdvancedSettings;
    mMemCardData.autoSavingEnabled = 0;
    mMemCardData.memCardID = 0;
}
