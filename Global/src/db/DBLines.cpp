/*
 * Keeps the starting line of each team, five skaters and a goalie named by uid, with the default
 * teams first and the custom teams after them. The constructor and ReloadLines both hand the
 * file's bytes to TakeDefaultLines, which decodes them, empties the places that do not fit the
 * team's roster, and has SetDefaultLine fill the gaps with the best skaters left. The roster and
 * player tables must exist before that, since without them lines are neither checked nor filled. A
 * uid of all one bits marks an empty place throughout, which is why tables are cleared with 0xFF.
 */
#include "Global/src/db/DBLines.h"

#include <cstring>

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

cDBLines* cDBLines::mDBLinesInstance = nullptr;

namespace {

constexpr const char* kLinesFile = "fe\\lines.db";

// The player of that uid on the team's roster, or null.
const tFEPlayer* RosterPlayer(unsigned team, unsigned uid)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || static_cast<int>(team) >= rosters->GetTableSize() || uid == DB_EMPTY_UID)
        return nullptr;
    const tFERoster* roster = rosters->GetRoster(team);
    // The roster holds the numbers GetPlayer takes, while a line holds uids, so each roster player
    // is looked up and his own uid compared.
    for (uint16_t index : roster->players) {
        const tFEPlayer* p = players->GetPlayer(index);
        if (p && p->uid == uid)
            return p;
    }
    return nullptr;
}

// Clears every place of the line that names nobody of the team's roster,
// a player of the wrong kind or one named twice, for the roster to fill.
// True when the line had such a place.
bool ClearBadPlaces(unsigned team, tFELine* line)
{
    // Without the team's roster there is nothing to judge the places by.
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters || !cDBPlayers::mDBPlayersInstance || static_cast<int>(team) >= rosters->GetTableSize())
        return false;
    bool bad = false;
    for (int k = 0; k < 5; ++k) {
        uint16_t& uid = line->players[k];
        if (uid == DB_EMPTY_UID)
            continue;
        const tFEPlayer* p = RosterPlayer(team, uid);
        bool twice = false;
        // Only earlier places are compared, so the first mention of a player stays and the repeat
        // is cleared: in 7, 9, 7 the third place is emptied. Places that were already empty do not
        // make a line bad.
        for (int j = 0; j < k; ++j)
            twice = twice || line->players[j] == uid;
        if (!p || p->IsGoalie() || twice) {
            uid = DB_EMPTY_UID;
            bad = true;
        }
    }
    if (line->goalie != DB_EMPTY_UID) {
        const tFEPlayer* g = RosterPlayer(team, line->goalie);
        if (!g || !g->IsGoalie()) {
            line->goalie = DB_EMPTY_UID;
            bad = true;
        }
    }
    return bad;
}

} // namespace

void ReadFELine(const uint8_t* in, tFELine* out)
{
    cDBByteReader r(in);
    // The order is five skaters and then the goalie, 16 bits each; WriteFELine must keep the same
    // order for a line to survive a round trip.
    for (uint16_t& uid : out->players)
        uid = r.U16();
    out->goalie = r.U16();
}

void WriteFELine(const tFELine& in, uint8_t* out)
{
    cDBByteWriter w(out);
    for (uint16_t uid : in.players)
        w.U16(uid);
    w.U16(in.goalie);
}

cDBLines::cDBLines(const char* name) : cDB(name, 0, true, FE_LINE_SIZE, DB_MAX_DEFAULT_TEAMS)
{
    mDBLinesInstance = this;
    // Whole records only: the division drops a partial record at the end, and an empty file gives
    // no default lines.
    mDefaultLineCount = mFileLength > 0 ? static_cast<uint32_t>(mFileLength) / FE_LINE_SIZE : 0;
    int bytes = static_cast<int>(GetTableSize() * sizeof(tFELine));
    mLineDB = static_cast<tFELine*>(bMalloc(bytes, 0x10));
    mBackupLineDB = static_cast<tFELine*>(bMalloc(bytes, 0x10));
    bMemSet(mLineDB, 0xFF, bytes);
    bMemSet(mBackupLineDB, 0xFF, bytes);
    cDBMemUsage::mMemUsage += 2 * bytes;
    // The lines are decoded from the file's buffer, so it can be freed only after this call.
    TakeDefaultLines(mDBFile, mDefaultLineCount, name);
    FreeDBFile();
}

void cDBLines::TakeDefaultLines(const uint8_t* image, uint32_t count, const char* name)
{
    for (uint32_t i = 0; i < count; ++i)
        ReadFELine(image + i * FE_LINE_SIZE, &mLineDB[i]);
    // A line naming players its team does not have is filled from the
    // roster instead, as an empty one is.
    uint32_t bad = 0, first = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (ClearBadPlaces(i, &mLineDB[i]) && bad++ == 0)
            first = i;
    mUsableLineCount = count - bad;
    // With no line left whole the manager stops the program, naming it.
    if (bad > 0 && mUsableLineCount > 0) {
        char what[160];
        bSNPrintf(what, sizeof what,
                  "%u of its %u lines (the first line %u) name players not on their team's roster; those places "
                  "are filled from the roster",
                  bad, count, first);
        bReportDataError(name, what);
    }
    for (uint32_t i = 0; i < count; ++i)
        SetDefaultLine(i);
}

void cDBLines::ReloadLines()
{
    // The whole table is emptied, custom lines included, and their count starts again from zero.
    // The backup table is left as it is.
    std::memset(mLineDB, 0xFF, GetTableSize() * sizeof(tFELine));
    mCustomLineCount = 0;
    uint32_t count = 0;
    const uint8_t* image = LoadDBFileAgain(kLinesFile, FE_LINE_SIZE, mDefaultLineCount, &count);
    TakeDefaultLines(image, count, kLinesFile);
    FreeDBFile();
}

cDBLines::~cDBLines()
{
    bFree(mLineDB);
    bFree(mBackupLineDB);
    if (mDBLinesInstance == this)
        mDBLinesInstance = nullptr;
}

int cDBLines::CreateLine(tFELine*)
{
    // The line stays empty until SetDefaultLine fills it from the roster.
    if (mCustomLineCount < DB_CUSTOM_TEAMS)
        ++mCustomLineCount;
    // This is the number of custom lines after the call, not an index: the first line gives 1 and
    // sits at mDefaultLineCount. When the table is full nothing is added and the full count comes
    // back.
    return static_cast<int>(mCustomLineCount);
}

void cDBLines::DeleteLine(unsigned customSlot)
{
    if (customSlot >= mCustomLineCount)
        return;
    uint32_t base = mDefaultLineCount;
    // Later lines move down to close the gap: deleting slot 0 of three moves 1 to 0 and 2 to 1.
    // The freed last entry is then emptied, so that the next CreateLine finds no old players in
    // it.
    for (uint32_t k = customSlot; k + 1 < mCustomLineCount; ++k)
        mLineDB[base + k] = mLineDB[base + k + 1];
    --mCustomLineCount;
    std::memset(&mLineDB[base + mCustomLineCount], 0xFF, sizeof(tFELine));
}

bool cDBLines::BestPlayer(const tFEPlayer* a, const tFEPlayer* b)
{
    const unsigned av[] = {a->overall, a->shooting[0], a->speed[0], a->checking[0], a->aggressive[0], a->passing[0]};
    const unsigned bv[] = {b->overall, b->shooting[0], b->speed[0], b->checking[0], b->aggressive[0], b->passing[0]};
    // True means that a ranks below b. The first value that differs decides: with overall equal at
    // 80 and shooting at 70 against 75, the result is true. Complete equality gives false, so
    // equal players are not swapped.
    for (int k = 0; k < 6; ++k)
        if (av[k] != bv[k])
            return av[k] < bv[k];
    return false;
}

void cDBLines::SortBestPlayers(unsigned team, unsigned short order[NUM_SKATER_SLOTS])
{
    // The order is filled in before the tables are checked, so the caller gets valid skater slots
    // even when nothing can be sorted.
    for (int i = 0; i < NUM_SKATER_SLOTS; ++i)
        order[i] = static_cast<unsigned short>(FE_ROSTER_GOALIE_SLOTS + i);
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || static_cast<int>(team) >= rosters->GetTableSize())
        return;
    const tFERoster* roster = rosters->GetRoster(team);
    for (int i = 0; i < NUM_SKATER_SLOTS - 1; ++i) {
        for (int j = i + 1; j < NUM_SKATER_SLOTS; ++j) {
            const tFEPlayer* a = players->GetPlayer(roster->players[order[i]]);
            const tFEPlayer* b = players->GetPlayer(roster->players[order[j]]);
            // Swapping whenever the earlier player is worse puts the best first. A slot without a
            // player is never swapped and keeps its position in the order.
            if (a && b && BestPlayer(a, b)) {
                unsigned short t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
        }
    }
}

void cDBLines::SetDefaultLine(unsigned team)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (team >= GetTableSize() || !rosters || !players || static_cast<int>(team) >= rosters->GetTableSize())
        return;
    tFELine& line = mLineDB[team];
    const tFERoster* roster = rosters->GetRoster(team);
    unsigned short order[NUM_SKATER_SLOTS];
    SortBestPlayers(team, order);

    for (uint16_t& entry : line.players) {
        if (entry != DB_EMPTY_UID)
            continue;
        for (unsigned short slot : order) {
            const tFEPlayer* p = players->GetPlayer(roster->players[slot]);
            if (!p)
                continue;
            bool taken = false;
            // All five places are checked, later ones included, so a skater already named further
            // on is not added twice. If every skater is taken, the place stays empty.
            for (uint16_t other : line.players)
                taken = taken || other == p->uid;
            if (!taken) {
                entry = p->uid;
                break;
            }
        }
    }
    if (line.goalie == DB_EMPTY_UID) {
        if (const tFEPlayer* g = players->GetPlayer(roster->players[0]))
            line.goalie = g->uid;
    }
}

void cDBLines::ClearLines()
{
    std::memset(mLineDB, 0xFF, (mDefaultLineCount + DB_CUSTOM_TEAMS) * sizeof(tFELine));
}

void cDBLines::BackupLines()
{
    // Default lines and the full custom capacity are copied, whatever is in use. RestoreLines must
    // use the same size; the custom line count is not part of the backup.
    std::memcpy(mBackupLineDB, mLineDB, (mDefaultLineCount + DB_CUSTOM_TEAMS) * sizeof(tFELine));
}

void cDBLines::RestoreLines()
{
    std::memcpy(mLineDB, mBackupLineDB, (mDefaultLineCount + DB_CUSTOM_TEAMS) * sizeof(tFELine));
}
