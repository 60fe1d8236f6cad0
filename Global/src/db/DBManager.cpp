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

int cDBMemUsage::mMemUsage = 0;
unsigned int bDefaultSeed = 0x12345678u;
cDBManager* pDBManager = nullptr;
tAdvancedSettings gCurrentAdvancedSettings;

namespace {

// Opens, allocates length + extra zeroed bytes, reads the whole file into the
// start of the block and closes it. A file that does not open reads as empty.
uint8_t* LoadImage(const char* name, int extra, bool lowEnd, int32_t* length)
{
    bFile* file = bOpen(name);
    int size = file ? bFileSize(file) : 0;
    if (size < 0)
        size = 0;
    *length = size;
    int total = size + extra;
    uint8_t* image = static_cast<uint8_t*>(bMalloc(total > 0 ? total : 1, lowEnd ? 0x18 : 0x10));
    bMemSet(image, 0, total);
    cDBMemUsage::mMemUsage += total;
    if (file) {
        if (size > 0)
            bRead(file, image, size);
        bClose(file);
    }
    return image;
}

}  // namespace

cDB::cDB(const char* name, int extra, bool allocateHigh)
    : mExtraAllocation(extra), mAllocateHigh(allocateHigh ? 1 : 0)
{
    mDBFile = LoadImage(name, mExtraAllocation, mAllocateHigh != 0, &mFileLength);
}

cDB::~cDB() { FreeDBFile(); }

uint8_t* cDB::LoadDBFile(const char* name)
{
    mDBFile = LoadImage(name, mExtraAllocation, mAllocateHigh != 0, &mFileLength);
    return mDBFile;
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
    mDBPlayers = bNEW(cDBPlayers)("fe\\players.db");
    mDBRosters = bNEW(cDBRosters)("fe\\rosters.db", mDBPlayers);
    mDBTeams = bNEW(cDBTeams)("fe\\teams.db", mDBPlayers, mDBRosters);
    mDBLines = bNEW(cDBLines)("fe\\lines.db");
    mDBLineups = bNEW(cDBLineups)("fe\\lineups.db");
    mDBSchedule = bNEW(cDBSchedule)("fe\\schedule.db");
    mDBUsers = bNEW(cDBUsers)();
    mDBRecords = bNEW(cDBRecords)("fe\\records.db");
    mDBEquipment = bNEW(cDBEquipment)("fe\\equip.db");
    mDBStory = bNEW(cDBStory)("fe\\story.db");
    mDBGame = bNEW(cDBGame)();
    // Once the line-ups exist the team ratings are recomputed from them.
    mDBTeams->CalcAllTeamsAttributes();

    gCurrentAdvancedSettings = gDefaultAdvancedSettings;
    mMemCardData.autoSavingEnabled = 0;
    mMemCardData.memCardID = 0;
}
