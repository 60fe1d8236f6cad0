/*
 * Keeps each team's 19 starters as player uids in one table: default rows first, then 16 custom
 * and 16 season rows. The constructor reads the file into the default rows, clears the places that
 * name a wrong player and fills them from the roster, so the players and rosters must exist before
 * it runs. Repairs work through one shared array, mLineupStatus: UpdateLineupStatus sorts a team's
 * roster into starters and spares, FillSpot picks a spare from it, and Repair alternates the two.
 * Place numbers 0 to 18 let checks and repairs walk a line-up as a flat list.
 */
#include "Global/src/db/DBLineups.h"

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBRosters.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

cDBLineups* cDBLineups::mspInstance = nullptr;

// Takes 38 bytes: 12 forwards, 6 defencemen and the goalie, two bytes each. WriteFELineup has to
// walk the fields in the same order.
void ReadFELineup(const uint8_t* in, tFELineup* out)
{
    cDBByteReader r(in);
    for (tFEForwardLine& l : out->forwards)
        for (uint16_t& uid : l.skaters)
            uid = r.U16();
    for (tFEDefenseLine& d : out->defense)
        for (uint16_t& uid : d.skaters)
            uid = r.U16();
    out->goalie = r.U16();
}

void WriteFELineup(const tFELineup& in, uint8_t* out)
{
    cDBByteWriter w(out);
    for (const tFEForwardLine& l : in.forwards)
        for (uint16_t uid : l.skaters)
            w.U16(uid);
    for (const tFEDefenseLine& d : in.defense)
        for (uint16_t uid : d.skaters)
            w.U16(uid);
    w.U16(in.goalie);
}

namespace {

// The 19 places of a line-up in their order: forward lines, defence pairs,
// goalie.
uint16_t* place(tFELineup* l, int k)
{
    if (k < 12)
        return &l->forwards[k / 3].skaters[k % 3];
    // Two to a pair: k = 15 is pair 3 / 2 = 1, skater 3 % 2 = 1.
    if (k < 18)
        return &l->defense[(k - 12) / 2].skaters[(k - 12) % 2];
    // Callers keep k below LINEUP_STARTERS, since anything from 18 up lands here.
    return &l->goalie;
}

// Must divide k as place does: Repair asks here whom to look for and writes him through place.
ePOSITION placePosition(int k)
{
    if (k < 12)
        return k % 3 == 0 ? eCENTER : eWING;
    return k < 18 ? eDEFENSE : eGOALIE;
}

bool isForward(const tFEPlayer* p) { return p->position == eCENTER || p->position == eWING; }

// The player of that uid on the team's roster, or null.
const tFEPlayer* rosterPlayer(unsigned team, unsigned uid)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || static_cast<int>(team) >= rosters->GetTableSize() || uid == DB_EMPTY_UID)
        return nullptr;
    // Rosters hold player-table indexes and line-ups hold uids, so each index is looked up before
    // the comparison.
    for (uint16_t index : rosters->GetRoster(team)->players) {
        const tFEPlayer* p = players->GetPlayer(index);
        if (p && p->uid == uid)
            return p;
    }
    return nullptr;
}

// Clears every place of the line-up that names nobody of the team's roster,
// a goalie out of the nets or a skater in them, or a player named twice.
// True when the line-up had such a place.
bool clearBadPlaces(unsigned team, tFELineup* l)
{
    // Without the team's roster there is nothing to judge the places by.
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters || !cDBPlayers::mDBPlayersInstance || static_cast<int>(team) >= rosters->GetTableSize())
        return false;
    bool bad = false;
    for (int k = 0; k < LINEUP_STARTERS; ++k) {
        uint16_t* uid = place(l, k);
        if (*uid == DB_EMPTY_UID)
            continue;
        const tFEPlayer* p = rosterPlayer(team, *uid);
        bool twice = false;
        // Only earlier places are compared, so the first naming stands: uid 40 in places 2 and 9
        // loses place 9. A place already cleared no longer matches, so a goalie removed from a
        // forward line can still keep the nets.
        for (int j = 0; j < k; ++j)
            twice = twice || *place(l, j) == *uid;
        // Only goalie against skater is judged; a defenceman on a forward line passes.
        if (!p || twice || p->IsGoalie() != (placePosition(k) == eGOALIE)) {
            *uid = DB_EMPTY_UID;
            bad = true;
        }
    }
    return bad;
}

} // namespace

cDBLineups::cDBLineups(const char* name) : cDB(name, 0, true, FE_LINEUP_SIZE, DB_MAX_DEFAULT_TEAMS)
{
    mspInstance = this;
    bSNPrintf(mFileName, sizeof mFileName, "%s", name ? name : "");
    // The division drops a partial record: 1150 bytes give 30 line-ups and leave 10 bytes unread.
    mDefaultLineupCount = mFileLength > 0 ? static_cast<uint32_t>(mFileLength) / FE_LINEUP_SIZE : 0;
    int bytes = static_cast<int>(GetTableSize() * sizeof(tFELineup));
    // At least one row, so that an empty file does not ask for a block of no bytes.
    int backupBytes = static_cast<int>((mDefaultLineupCount ? mDefaultLineupCount : 1) * sizeof(tFELineup));
    mLineupDB = static_cast<tFELineup*>(bMalloc(bytes, 0x10));
    mBackupLineupDB = static_cast<tFELineup*>(bMalloc(backupBytes, 0x10));
    // Two 0xFF bytes make 0xFFFF, the empty uid, so rows the file does not reach start out empty.
    bMemSet(mLineupDB, 0xFF, bytes);
    bMemSet(mBackupLineupDB, 0xFF, backupBytes);
    cDBMemUsage::mMemUsage += bytes + backupBytes;
    CopyFileLineups(mDBFile, mDefaultLineupCount, name);
    FreeDBFile();
    RepairDefaultLineups();
}

void cDBLineups::RepairDefaultLineups()
{
    // A line-up naming players its team does not have gets the roster's
    // best in those places instead.
    uint32_t bad = 0, first = 0;
    for (uint32_t i = 0; i < mDefaultLineupCount; ++i) {
        // Clearing has to come first: Repair replaces only names missing from the roster and would
        // keep a player named twice.
        if (!clearBadPlaces(i, &mLineupDB[i]))
            continue;
        if (bad++ == 0)
            first = i;
        Repair(i);
    }
    // A mended line-up still counts as unusable: 30 line-ups with 4 bad ones give 26.
    mUsableLineupCount = mDefaultLineupCount - bad;
    // With no line-up left whole the manager stops the program, naming it.
    if (bad > 0 && mUsableLineupCount > 0) {
        char what[160];
        bSNPrintf(what, sizeof what,
                  "%u of its %u line-ups (the first line-up %u) name players not on their team's roster; those "
                  "places are filled from the roster",
                  bad, mDefaultLineupCount, first);
        bReportDataError(mFileName, what);
    }
}

cDBLineups::~cDBLineups()
{
    bFree(mLineupDB);
    bFree(mBackupLineupDB);
    // A newer store may have taken the pointer over; it is then left alone.
    if (mspInstance == this)
        mspInstance = nullptr;
}

void cDBLineups::CopyFileLineups(const uint8_t* image, uint32_t count, const char*)
{
    // Both limits matter: count keeps the read inside the image, and the default count keeps a
    // longer file out of the custom rows.
    for (uint32_t i = 0; i < count && i < mDefaultLineupCount; ++i)
        ReadFELineup(image + i * FE_LINEUP_SIZE, &mLineupDB[i]);
}

void cDBLineups::CreateLineup(const tFELineup* lineup)
{
    if (mCustomLineupCount >= DB_CUSTOM_TEAMS)
        return;
    // With 30 default and 2 custom line-ups the new one goes to row 32. A null line-up still
    // claims its row, which stays as it was.
    if (lineup)
        mLineupDB[mDefaultLineupCount + mCustomLineupCount] = *lineup;
    ++mCustomLineupCount;
}

void cDBLineups::CreateSeasonLineup(const tFELineup* lineup)
{
    if (mCustomSeasonLineupCount >= DB_SEASON_TEAMS)
        return;
    if (lineup)
        mLineupDB[mDefaultLineupCount + DB_CUSTOM_TEAMS + mCustomSeasonLineupCount] = *lineup;
    ++mCustomSeasonLineupCount;
}

// customSlot counts from 0 within the custom rows. Later rows move down to keep them contiguous:
// deleting slot 1 of 4 moves 2 and 3 to 1 and 2 and empties slot 3.
void cDBLineups::DeleteLineup(unsigned customSlot)
{
    if (customSlot >= mCustomLineupCount)
        return;
    tFELineup* area = &mLineupDB[mDefaultLineupCount];
    for (uint32_t k = customSlot; k + 1 < mCustomLineupCount; ++k)
        area[k] = area[k + 1];
    --mCustomLineupCount;
    std::memset(&area[mCustomLineupCount], 0xFF, sizeof(tFELineup));
}

void cDBLineups::DeleteSeasonLineup(unsigned n)
{
    if (n >= mCustomSeasonLineupCount)
        return;
    tFELineup* area = &mLineupDB[mDefaultLineupCount + DB_CUSTOM_TEAMS];
    for (uint32_t k = n; k + 1 < mCustomSeasonLineupCount; ++k)
        area[k] = area[k + 1];
    --mCustomSeasonLineupCount;
    std::memset(&area[mCustomSeasonLineupCount], 0xFF, sizeof(tFELineup));
}

// Pass a real player's uid, as the empty uid would match an empty place.
bool cDBLineups::IsStarter(unsigned team, unsigned uid)
{
    tFELineup* l = GetLineup(team);
    if (!l)
        return false;
    for (int k = 0; k < LINEUP_STARTERS; ++k)
        if (*place(l, k) == uid)
            return true;
    return false;
}

// Overwrites the statuses of whichever team was asked about before. The result counts roster
// players in the line-up, 19 when every place names a different one of them.
int cDBLineups::UpdateLineupStatus(unsigned team)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    int starters = 0;
    bool known = rosters && players && static_cast<int>(team) < rosters->GetTableSize() && GetLineup(team);
    for (int s = 0; s < NUM_STATUS_SLOTS; ++s) {
        const tFEPlayer* p = known ? players->GetPlayer(rosters->GetRoster(team)->players[s]) : nullptr;
        if (!p) {
            mLineupStatus[s] = INVALID;
        } else if (IsStarter(team, p->uid)) {
            mLineupStatus[s] = STARTER;
            ++starters;
        } else {
            mLineupStatus[s] = BLACK_ACE;
        }
    }
    return starters;
}

// Relies on mLineupStatus describing this same team, so UpdateLineupStatus must have run for it
// since the last change.
unsigned short cDBLineups::FillSpot(unsigned team, ePOSITION position)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || static_cast<int>(team) >= rosters->GetTableSize())
        return DB_EMPTY_UID;
    const tFERoster* roster = rosters->GetRoster(team);
    const tFEPlayer* best = nullptr;
    for (int s = 0; s < NUM_STATUS_SLOTS; ++s) {
        if (mLineupStatus[s] != BLACK_ACE)
            continue;
        const tFEPlayer* c = players->GetPlayer(roster->players[s]);
        if (!c)
            continue;
        if (position == eGOALIE) {
            if (c->position == eGOALIE && (!best || c->overall > best->overall))
                best = c;
            continue;
        }
        if (c->position == eGOALIE)
            continue;
        if (!best) {
            // The first spare skater is taken whatever his position, so a skater's place stays
            // empty only when no skater is spare.
            best = c;
        } else if (position == eDEFENSE) {
            // Defencemen first, then the best of the chosen group.
            bool take = best->position == eDEFENSE ? c->position == eDEFENSE && c->overall > best->overall
                                                   : c->position == eDEFENSE || c->overall > best->overall;
            if (take)
                best = c;
        } else if (isForward(best)) {
            // Only the exact position displaces a forward: for a centre's place, a centre rated 70
            // replaces a winger rated 85.
            if (c->position == position && (c->overall > best->overall || best->position != position))
                best = c;
        } else if (isForward(c) || c->overall > best->overall) {
            // Here the best so far is a defenceman, and any forward displaces him, even a lower
            // rated one.
            best = c;
        }
    }
    return best ? best->uid : static_cast<unsigned short>(DB_EMPTY_UID);
}

// Returns 0 when all 19 starters were found on the roster and nothing was touched, otherwise 1,
// even if the team could not be looked up.
int cDBLineups::Repair(unsigned team)
{
    if (UpdateLineupStatus(team) == LINEUP_STARTERS)
        return 0;
    tFELineup* l = GetLineup(team);
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!l || !rosters || !players || static_cast<int>(team) >= rosters->GetTableSize())
        return 1;
    const tFERoster* roster = rosters->GetRoster(team);
    int n = rosters->GetPlayerCount(team, eALL_TYPE);
    for (int k = 0; k < LINEUP_STARTERS; ++k) {
        uint16_t* entry = place(l, k);
        bool onRoster = false;
        for (int s = 0; s < n && s < FE_ROSTER_SLOTS && !onRoster; ++s) {
            const tFEPlayer* p = players->GetPlayer(roster->players[s]);
            onRoster = p && p->uid == *entry;
        }
        if (onRoster)
            continue;
        *entry = FillSpot(team, placePosition(k));
        // Marks the new starter; otherwise the next FillSpot could choose the same spare again.
        UpdateLineupStatus(team);
    }
    return 1;
}

// Rereads the default rows only, without repairing them; custom and season rows stay.
void cDBLineups::ReloadLineups()
{
    uint8_t* image = LoadDBFile(mFileName);
    uint32_t count = mFileLength > 0 ? static_cast<uint32_t>(mFileLength) / FE_LINEUP_SIZE : 0;
    CopyFileLineups(image, count, mFileName);
    FreeDBFile();
}

void cDBLineups::ReloadDefaultLineups()
{
    // Emptied before the read, so a file now shorter leaves no old line-ups behind.
    std::memset(mLineupDB, 0xFF, GetTableSize() * sizeof(tFELineup));
    mCustomLineupCount = 0;
    mCustomSeasonLineupCount = 0;
    ReloadLineups();
    RepairDefaultLineups();
}

// Covers the default rows only; custom and season line-ups are not kept.
void cDBLineups::BackupLineups()
{
    std::memcpy(mBackupLineupDB, mLineupDB, mDefaultLineupCount * sizeof(tFELineup));
}

// Before any BackupLineups the copy is all empty uids, and restoring it would empty every default
// line-up.
void cDBLineups::RestoreLineups()
{
    std::memcpy(mLineupDB, mBackupLineupDB, mDefaultLineupCount * sizeof(tFELineup));
}
