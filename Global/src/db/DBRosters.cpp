/*
 * Holds team rosters, the players' season and playoff totals and the free agents, and moves
 * players between them. A roster slot stores an index into the player table, not a uid, while
 * lineups and match data go by uid, so methods translate through cDBPlayers, which must be filled
 * first. The table starts with the default rosters from the file, followed by a block of custom
 * ones and a block of season ones; both blocks fill from their start and close up on deletion.
 * Slots 0 and 1 are meant for goalies, the others for skaters.
 */
#include "Global/src/db/DBRosters.h"

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

cDBRosters* cDBRosters::mDBRostersInstance = nullptr;

namespace {

constexpr const char* kRostersFile = "fe\\rosters.db";
constexpr int kRosterFileRecordSize = 80;

// Default rosters whose players wear special head models.
struct tForcedHead {
    uint8_t team;
    uint8_t headID;
};
const tForcedHead kForcedHeads[] = {
    {87, 11}, {88, 13}, {89, 10}, {90, 12}, {91, 18}, {92, 15}, {93, 19}, {94, 16}, {95, 14}, {96, 21}, {97, 20},
};

// The objects are zeroed raw memory with no constructor run, so T must be plain data. A count of 0
// still asks bMalloc for one byte. Zero does not mean empty in a roster, where player index 0 is a
// real entry, so slots must be set to DB_EMPTY_UID afterwards.
template <class T>
T* AllocTable(int count)
{
    int bytes = count * static_cast<int>(sizeof(T));
    T* table = static_cast<T*>(bMalloc(bytes > 0 ? bytes : 1, 0x10));
    bMemSet(table, 0, bytes);
    cDBMemUsage::mMemUsage += bytes;
    return table;
}

}  // namespace

// The order of the reads is the byte layout: players, jerseys, captain. WriteFERoster has to
// change in step with it.
void ReadFERoster(const uint8_t* in, tFERoster* out)
{
    cDBByteReader r(in);
    for (uint16_t& p : out->players)
        p = r.U16();
    r.Bytes(out->jerseys, FE_ROSTER_ENTRIES);
    out->captainIndex = r.U32();
}

void WriteFERoster(const tFERoster& in, uint8_t* out)
{
    cDBByteWriter w(out);
    for (uint16_t p : in.players)
        w.U16(p);
    w.Bytes(in.jerseys, FE_ROSTER_ENTRIES);
    w.U32(in.captainIndex);
}

// Reads the first 54 bytes of a 56-byte record; the last two are filler. ReadFERosterStats and
// ReadFEFreeAgent step by 56, so a field added here must fit into those two bytes, or their
// offsets have to move as well.
void ReadPlayerTotalStats(const uint8_t* in, tPlayerTotalStats* out)
{
    cDBByteReader r(in);
    out->gamesPlayed = r.U8();
    out->goals = r.U8();
    out->assists = r.U8();
    out->onFireGoals = r.U8();
    out->secondsPlayed = r.F32();
    out->timeOfPossesion = r.F32();
    out->passesAttempted = r.U16();
    out->passesSucceeded = r.U16();
    out->steals = r.U16();
    out->shots = r.U16();
    out->hits = r.U16();
    out->hitsReceived = r.U16();
    out->penalties = r.U8();
    out->fightsWon = r.U8();
    out->fightsLost = r.U8();
    out->gameStar = r.U8();
    out->ppGoals = r.U16();
    out->ppAssists = r.U16();
    out->shGoals = r.U16();
    out->shAssists = r.U16();
    out->gwg = r.U8();
    out->gwgOT = r.U8();
    out->gtg = r.U8();
    out->postsHit = r.U8();
    out->penaltyMinutes = r.U16();
    // The skater and goalie views share these 12 bytes; on this
    // little-endian machine the goalie view's fields carry either.
    out->u.g.shotsAgainst = r.U16();
    out->u.g.goalsAgainst = r.U16();
    out->u.g.breakAwayShotsAgainst = r.U16();
    out->u.g.breakAwayGoalsAgainst = r.U16();
    out->u.g.wins = r.U8();
    out->u.g.losses = r.U8();
    out->u.g.shutout = r.U8();
    out->u.g.ties = r.U8();
}

void WritePlayerTotalStats(const tPlayerTotalStats& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U8(in.gamesPlayed);
    w.U8(in.goals);
    w.U8(in.assists);
    w.U8(in.onFireGoals);
    w.F32(in.secondsPlayed);
    w.F32(in.timeOfPossesion);
    w.U16(in.passesAttempted);
    w.U16(in.passesSucceeded);
    w.U16(in.steals);
    w.U16(in.shots);
    w.U16(in.hits);
    w.U16(in.hitsReceived);
    w.U8(in.penalties);
    w.U8(in.fightsWon);
    w.U8(in.fightsLost);
    w.U8(in.gameStar);
    w.U16(in.ppGoals);
    w.U16(in.ppAssists);
    w.U16(in.shGoals);
    w.U16(in.shAssists);
    w.U8(in.gwg);
    w.U8(in.gwgOT);
    w.U8(in.gtg);
    w.U8(in.postsHit);
    w.U16(in.penaltyMinutes);
    w.U16(in.u.g.shotsAgainst);
    w.U16(in.u.g.goalsAgainst);
    w.U16(in.u.g.breakAwayShotsAgainst);
    w.U16(in.u.g.breakAwayGoalsAgainst);
    w.U8(in.u.g.wins);
    w.U8(in.u.g.losses);
    w.U8(in.u.g.shutout);
    w.U8(in.u.g.ties);
    // Fills the record up to 56 bytes: the fields before the union take 42 and the union 12.
    w.Zero(2);
}

void ReadFETradeSummary(const uint8_t* in, tFETradeSummary* out)
{
    cDBByteReader r(in);
    out->fromTeam = r.U8();
    out->toTeam = r.U8();
    for (uint16_t& p : out->fromPlayers)
        p = r.U16();
    for (uint16_t& p : out->toPlayers)
        p = r.U16();
    out->count = r.U16();
    out->month = r.U16();
    out->day = r.U16();
}

void WriteFETradeSummary(const tFETradeSummary& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U8(in.fromTeam);
    w.U8(in.toTeam);
    for (uint16_t p : in.fromPlayers)
        w.U16(p);
    for (uint16_t p : in.toPlayers)
        w.U16(p);
    w.U16(in.count);
    w.U16(in.month);
    w.U16(in.day);
}

// The offsets follow from the parts: 24 entries of 56 bytes make 1344 for the season, as many
// again for the playoffs reach 2688, the 24 timesTraded bytes end at 2712, and the 20-byte trades
// come after them.
void ReadFERosterStats(const uint8_t* in, tFERosterStats* out)
{
    for (int i = 0; i < FE_ROSTER_ENTRIES; ++i)
        ReadPlayerTotalStats(in + i * 56, &out->season[i]);
    for (int i = 0; i < FE_ROSTER_ENTRIES; ++i)
        ReadPlayerTotalStats(in + 1344 + i * 56, &out->playoff[i]);
    bMemCpy(out->timesTraded, in + 2688, FE_ROSTER_ENTRIES);
    for (int i = 0; i < FE_ROSTER_TRADES; ++i)
        ReadFETradeSummary(in + 2712 + i * 20, &out->trades[i]);
}

void WriteFERosterStats(const tFERosterStats& in, uint8_t* out)
{
    for (int i = 0; i < FE_ROSTER_ENTRIES; ++i)
        WritePlayerTotalStats(in.season[i], out + i * 56);
    for (int i = 0; i < FE_ROSTER_ENTRIES; ++i)
        WritePlayerTotalStats(in.playoff[i], out + 1344 + i * 56);
    bMemCpy(out + 2688, in.timesTraded, FE_ROSTER_ENTRIES);
    for (int i = 0; i < FE_ROSTER_TRADES; ++i)
        WriteFETradeSummary(in.trades[i], out + 2712 + i * 20);
}

// Two 16-bit fields fill bytes 0 to 3, so the season totals start at 4 and the playoff totals at 4
// + 56 = 60; a whole entry takes 116 bytes.
void ReadFEFreeAgent(const uint8_t* in, tFEFreeAgent* out)
{
    cDBByteReader r(in);
    out->player = r.U16();
    out->jersey = r.U16();
    ReadPlayerTotalStats(in + 4, &out->season);
    ReadPlayerTotalStats(in + 60, &out->playoff);
}

void WriteFEFreeAgent(const tFEFreeAgent& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U16(in.player);
    w.U16(in.jersey);
    WritePlayerTotalStats(in.season, out + 4);
    WritePlayerTotalStats(in.playoff, out + 60);
}

void ReadFERosterFileRecord(const uint8_t* in, tFERosterFileRecord* out)
{
    cDBByteReader r(in);
    for (uint16_t& uid : out->uids)
        uid = r.U16();
}

void WriteFERosterFileRecord(const tFERosterFileRecord& in, uint8_t* out)
{
    cDBByteWriter w(out);
    for (uint16_t uid : in.uids)
        w.U16(uid);
}

// Divides by secondsPlayed as stored: 3 goals in 3600 give about 0.00083, so the result is per
// unit of that time and not per game. A goalie who has not played gets 0 instead of a division by
// zero.
float tPlayerTotalStats::gaa() const
{
    if (secondsPlayed == 0.0f)
        return 0.0f;
    return static_cast<float>(u.g.goalsAgainst) / secondsPlayed;
}

// The order is binding. The file's length sets the number of default rosters, the slots must be
// marked empty before BuildDefaultRosters fills those it has players for, and the image may be
// freed only after that. PrepareRosteredPlayers comes last because it walks the finished rosters.
cDBRosters::cDBRosters(const char* name, cDBPlayers* players)
    : cDB(name, 0, true, kRosterFileRecordSize, DB_MAX_DEFAULT_TEAMS), mDBPlayer(players)
{
    mDBRostersInstance = this;
    // One 80-byte record is one roster; the division drops a partial record at the end of the
    // file.
    mDefaultRosterCount = mFileLength / kRosterFileRecordSize;
    int teams = GetTableSize();
    mRosterDB = AllocTable<tFERoster>(teams);
    mRosterStatsDB = AllocTable<tFERosterStats>(teams);
    mFreeAgentDB = AllocTable<tFEFreeAgent>(NUM_FREE_AGENTS);
    mBackupFreeAgentDB = AllocTable<tFEFreeAgent>(NUM_FREE_AGENTS);
    mBackupRosterDB = AllocTable<tFERoster>(DB_LEAGUE_TEAMS);
    mBackupRosterStatsDB = AllocTable<tFERosterStats>(DB_LEAGUE_TEAMS);
    mBackupAllStarRosters = AllocTable<tFERoster>(NUM_ALLSTAR_TEAMS);
    mBackupAllStarRosterStats = AllocTable<tFERosterStats>(NUM_ALLSTAR_TEAMS);

    for (int team = 0; team < teams; ++team) {
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
            mRosterDB[team].players[slot] = DB_EMPTY_UID;
        // Unused trades are marked with 0xFF bytes, since zeros would read as a trade between team
        // 0 and itself.
        bMemSet(mRosterStatsDB[team].trades, 0xFF, sizeof mRosterStatsDB[team].trades);
    }
    ClearRoster();
    for (int i = 0; i < NUM_FREE_AGENTS; ++i)
        mFreeAgentDB[i].player = DB_EMPTY_UID;

    BuildDefaultRosters(mDBFile, mDefaultRosterCount);
    FreeDBFile();
    PrepareRosteredPlayers();
}

// Works on the player table's own entries, so the ratings and heads show wherever these players
// are used. A forced head goes to the whole roster: with the entry {87, 11}, each player of roster
// 87 gets headID 11. Entries for rosters the file does not have are passed over.
void cDBRosters::PrepareRosteredPlayers()
{
    for (int team = 0; team < mDefaultRosterCount; ++team) {
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            tFEPlayer* p = mDBPlayer->GetPlayer(mRosterDB[team].players[slot]);
            if (p)
                cDBPlayers::CalcOverall(p);
        }
    }
    for (const tForcedHead& head : kForcedHeads) {
        if (head.team >= mDefaultRosterCount)
            continue;
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            tFEPlayer* p = mDBPlayer->GetPlayer(mRosterDB[head.team].players[slot]);
            if (p)
                p->headID = head.headID;
        }
    }
}

cDBRosters::~cDBRosters()
{
    // A newer object that has taken over the instance pointer keeps it.
    if (mDBRostersInstance == this)
        mDBRostersInstance = nullptr;
    bFree(mRosterDB);
    bFree(mRosterStatsDB);
    bFree(mFreeAgentDB);
    bFree(mBackupFreeAgentDB);
    bFree(mBackupRosterDB);
    bFree(mBackupRosterStatsDB);
    bFree(mBackupAllStarRosters);
    bFree(mBackupAllStarRosterStats);
}

// Turns the file's uids into player table indexes and sorts them into goalie and skater slots in
// file order. It writes only the slots it finds a player for, so the rosters must be emptied
// before the call, and records must not exceed the default part of the table.
void cDBRosters::BuildDefaultRosters(const uint8_t* image, int records)
{
    // Every uid of the file is looked up: one pass over the players gives
    // each uid the first slot that holds it, as GetPlayerIndex finds it, so
    // that the file costs its length and not its length times the players.
    constexpr int kUids = 0x10000;
    uint16_t* slotOf = static_cast<uint16_t*>(bMalloc(kUids * sizeof(uint16_t), 0x18));
    bMemSet(slotOf, 0xFF, kUids * sizeof(uint16_t));
    // Running from the end makes the lowest index win for a repeated uid: if entries 5 and 9 share
    // one, 9 is written first and 5 then replaces it.
    for (int i = mDBPlayer->GetTableSize(); i-- > 0;)
        slotOf[mDBPlayer->mPlayerDB[i].uid] = static_cast<uint16_t>(i);
    // A player entry that itself carries the empty uid must not turn the file's padding into a
    // player.
    slotOf[DB_EMPTY_UID] = DB_EMPTY_UID;

    for (int n = 0; n < records; ++n) {
        tFERosterFileRecord record;
        ReadFERosterFileRecord(image + n * kRosterFileRecordSize, &record);
        tFERoster* roster = &mRosterDB[n];
        int goalies = 0;
        int skaters = 0;
        bool overflow = false;
        int unknown = 0;
        for (uint16_t uid : record.uids) {
            unsigned index = slotOf[uid];
            if (index == DB_EMPTY_UID) {
                // Padding passes silently; only real uids without a player are counted for the
                // report.
                unknown += uid != DB_EMPTY_UID;
                continue;
            }
            tFEPlayer* p = mDBPlayer->GetPlayer(static_cast<int>(index));
            if (p->IsGoalie()) {
                // Goalies past the two goalie slots run on into the skater
                // slots, but never past the roster's last slot.
                if (goalies >= FE_ROSTER_SLOTS) {
                    overflow = true;
                    continue;
                }
                roster->players[goalies++] = static_cast<uint16_t>(index);
            } else if (skaters < FE_ROSTER_MAX_SKATERS) {
                // Skaters start behind the goalie slots, and those past FE_ROSTER_MAX_SKATERS are
                // left out without a report.
                roster->players[FE_ROSTER_GOALIE_SLOTS + skaters++] = static_cast<uint16_t>(index);
            }
        }
        if (overflow) {
            char what[80];
            bSNPrintf(what, sizeof what, "roster record %d: goalies beyond the roster's slots dropped", n);
            bReportDataError(kRostersFile, what);
        }
        if (unknown > 0) {
            char what[96];
            bSNPrintf(what, sizeof what, "roster record %d: %d player uids not in the player table dropped", n, unknown);
            bReportDataError(kRostersFile, what);
        }
    }
    bFree(slotOf);
    // The jerseys wait for a second pass, so that each one belongs to the player who holds the
    // slot in the end.
    for (int team = 0; team < records; ++team) {
        tFERoster* roster = &mRosterDB[team];
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            tFEPlayer* p = mDBPlayer->GetPlayer(roster->players[slot]);
            if (p)
                roster->jerseys[slot] = p->jerseyNum;
        }
    }
}

void cDBRosters::EmptyRoster(unsigned team)
{
    // Zeroing has to come first: it also sets the players to 0, which is a valid index, and the
    // loop then marks the slots empty.
    bMemSet(&mRosterDB[team], 0, sizeof(tFERoster));
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
        mRosterDB[team].players[slot] = DB_EMPTY_UID;
}

void cDBRosters::EmptyStats(unsigned team)
{
    bMemSet(&mRosterStatsDB[team], 0, sizeof(tFERosterStats));
    bMemSet(mRosterStatsDB[team].trades, 0xFF, sizeof mRosterStatsDB[team].trades);
}

// Appends to the custom block: with 100 default and 3 custom rosters the new one lands at table
// index 103. If no roster is given, the slots are emptied; if no stats are given, those already in
// that place stay. A full block returns DB_ROSTER_TABLE_FULL and changes nothing.
int cDBRosters::CreateRoster(tFERoster* roster, tFERosterStats* stats)
{
    if (mCustomRosterCount >= DB_CUSTOM_TEAMS)
        return static_cast<int>(DB_ROSTER_TABLE_FULL);
    unsigned team = static_cast<unsigned>(mDefaultRosterCount + mCustomRosterCount);
    if (roster) {
        mRosterDB[team] = *roster;
    } else {
        for (uint16_t& p : mRosterDB[team].players)
            p = DB_EMPTY_UID;
    }
    if (stats)
        mRosterStatsDB[team] = *stats;
    ++mCustomRosterCount;
    return static_cast<int>(DB_OK);
}

// Works like CreateRoster in the block behind the custom one, which starts at a fixed distance
// however many custom places are in use. Here a null roster leaves the place untouched, so it
// relies on ClearRoster and DeleteSeasonRoster having emptied it.
int cDBRosters::CreateSeasonRoster(tFERoster* roster, tFERosterStats* stats)
{
    if (mSeasonCustomRosterCount >= DB_SEASON_TEAMS)
        return static_cast<int>(DB_ROSTER_TABLE_FULL);
    unsigned team = static_cast<unsigned>(mDefaultRosterCount + DB_CUSTOM_TEAMS + mSeasonCustomRosterCount);
    if (roster)
        mRosterDB[team] = *roster;
    if (stats)
        mRosterStatsDB[team] = *stats;
    ++mSeasonCustomRosterCount;
    return static_cast<int>(DB_OK);
}

// customSlot counts from the first custom roster, not from the start of the table. The roster's
// players are deleted before the later rosters slide down over it, because their indexes are lost
// afterwards. With 3 custom rosters, deleting 0 moves 1 and 2 to 0 and 1 and empties place 2, so a
// table index held elsewhere for a later roster is then one too high.
void cDBRosters::DeleteRoster(unsigned customSlot)
{
    if (customSlot >= static_cast<unsigned>(mCustomRosterCount))
        return;
    unsigned first = static_cast<unsigned>(mDefaultRosterCount);
    unsigned team = first + customSlot;
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
        unsigned index = mRosterDB[team].players[slot];
        if (index != DB_EMPTY_UID)
            mDBPlayer->DeletePlayer(index);
    }
    unsigned last = first + static_cast<unsigned>(mCustomRosterCount) - 1;
    for (unsigned t = team; t < last; ++t) {
        mRosterDB[t] = mRosterDB[t + 1];
        mRosterStatsDB[t] = mRosterStatsDB[t + 1];
    }
    --mCustomRosterCount;
    EmptyRoster(last);
    EmptyStats(last);
}

// Closes the gap as DeleteRoster does, but leaves the roster's players in the player table.
void cDBRosters::DeleteSeasonRoster(unsigned n)
{
    if (n >= static_cast<unsigned>(mSeasonCustomRosterCount))
        return;
    unsigned first = static_cast<unsigned>(mDefaultRosterCount + DB_CUSTOM_TEAMS);
    unsigned last = first + static_cast<unsigned>(mSeasonCustomRosterCount) - 1;
    for (unsigned t = first + n; t < last; ++t) {
        mRosterDB[t] = mRosterDB[t + 1];
        mRosterStatsDB[t] = mRosterStatsDB[t + 1];
    }
    --mSeasonCustomRosterCount;
    EmptyRoster(last);
    EmptyStats(last);
}

// Takes the first empty slot of the player's kind: 0 or 1 for a goalie, 2 to 22 for a skater. An
// index without a player gives the same code as a full roster, and there is no check whether the
// player is already on it.
int cDBRosters::AddPlayer(unsigned team, unsigned playerIndex)
{
    tFEPlayer* p = mDBPlayer->GetPlayer(static_cast<int>(playerIndex));
    if (!p)
        return static_cast<int>(DB_ROSTER_SLOTS_FULL);
    int first = p->IsGoalie() ? 0 : FE_ROSTER_GOALIE_SLOTS;
    int end = p->IsGoalie() ? FE_ROSTER_GOALIE_SLOTS : FE_ROSTER_SLOTS;
    tFERoster* roster = &mRosterDB[team];
    for (int slot = first; slot < end; ++slot) {
        if (roster->players[slot] != DB_EMPTY_UID)
            continue;
        roster->players[slot] = static_cast<uint16_t>(playerIndex);
        roster->jerseys[slot] = p->jerseyNum;
        return static_cast<int>(DB_OK);
    }
    return static_cast<int>(DB_ROSTER_SLOTS_FULL);
}

int cDBRosters::GetPlayerCount(unsigned team, ePlayerType type)
{
    int count = 0;
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
        tFEPlayer* p = mDBPlayer->GetPlayer(mRosterDB[team].players[slot]);
        if (!p)
            continue;
        // A type other than eALL_TYPE and eGOALIE_TYPE counts skaters, because both sides are then
        // false for a non-goalie and so agree.
        if (type == eALL_TYPE || (type == eGOALIE_TYPE) == p->IsGoalie())
            ++count;
    }
    return count;
}

// The slots hold indexes, hence the trip through the player table to compare uids. DB_EMPTY_UID
// means not found and must be tested for before the result is used as a slot.
unsigned cDBRosters::GetRosterIndex(unsigned team, unsigned uid)
{
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
        tFEPlayer* p = mDBPlayer->GetPlayer(mRosterDB[team].players[slot]);
        if (p && p->uid == uid)
            return static_cast<unsigned>(slot);
    }
    return DB_EMPTY_UID;
}

// Lineups hold uids, so the values compare directly. Without a lineup the answer is false for
// everybody, and UpdatePlayerStats then credits no skater.
bool cDBRosters::IsPlayerDressed(unsigned team, unsigned short uid)
{
    cDBLineups* lineups = cDBLineups::mspInstance;
    tFELineup* lineup = lineups ? lineups->GetLineup(team) : nullptr;
    if (!lineup)
        return false;
    for (const tFEForwardLine& line : lineup->forwards) {
        for (uint16_t s : line.skaters) {
            if (s == uid)
                return true;
        }
    }
    for (const tFEDefenseLine& pair : lineup->defense) {
        for (uint16_t s : pair.skaters) {
            if (s == uid)
                return true;
        }
    }
    return lineup->goalie == uid;
}

// Returns a slot, 0 or 1, not a player. Equal ratings go to slot 0, and 0 is also the answer when
// both slots are empty, so the slot still has to be checked.
int cDBRosters::GetBestGoalie(unsigned team)
{
    tFERoster* roster = &mRosterDB[team];
    if (roster->players[1] == DB_EMPTY_UID)
        return 0;
    if (roster->players[0] == DB_EMPTY_UID)
        return 1;
    tFEPlayer* first = mDBPlayer->GetPlayer(roster->players[0]);
    tFEPlayer* second = mDBPlayer->GetPlayer(roster->players[1]);
    if (!first)
        return second ? 1 : 0;
    if (!second)
        return 0;
    return first->overall < second->overall ? 1 : 0;
}

void cDBRosters::CalcTeamPlayersAttributes(unsigned team)
{
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
        tFEPlayer* p = mDBPlayer->GetPlayer(mRosterDB[team].players[slot]);
        if (p)
            cDBPlayers::CalcOverall(p);
    }
}

// The starting number itself is stepped over first. A start of 50 has the fewest two-digit
// choices, the 24 even numbers from 52 to 98, which is still one more than the 23 slots, so a
// start below 100 does not lead to a number above 99. Empty slots count with whatever jersey they
// hold.
unsigned char cDBRosters::NextFreeJersey(unsigned team, unsigned char from)
{
    // Low numbers look upward and high ones downward, in steps of two; a
    // roster of 23 cannot wear all 128 numbers of one parity, so this ends.
    int step = from < 51 ? 2 : -2;
    const tFERoster* roster = &mRosterDB[team];
    unsigned n = from;
    for (;;) {
        // The mask keeps n within a byte: going down, 1 is followed by 255, and going up, 254 is
        // followed by 0.
        n = (n + static_cast<unsigned>(step)) & 0xFF;
        bool worn = false;
        for (int slot = 0; slot < FE_ROSTER_SLOTS && !worn; ++slot)
            worn = roster->jerseys[slot] == n;
        if (!worn)
            return static_cast<unsigned char>(n);
    }
}

// Only proposes a number; the roster is not changed.
unsigned char cDBRosters::PickNewJerseyNumber(unsigned team, unsigned char from)
{
    return NextFreeJersey(team, from);
}

// Settles clashes pair by pair: the lower-rated player changes, and at equal ratings the one in
// the later slot. If players rated 80 and 75 both wear 9, the 75 moves to 11 if that is free. No
// slot wears the new number, so pairs already settled stay settled. Only the roster's jersey
// changes, not the player's own jerseyNum, and slots without a player are left alone.
void cDBRosters::UpdateJerseyNumber(unsigned team)
{
    tFERoster* roster = &mRosterDB[team];
    for (int i = 0; i < FE_ROSTER_SLOTS; ++i) {
        for (int j = i + 1; j < FE_ROSTER_SLOTS; ++j) {
            if (roster->jerseys[i] != roster->jerseys[j])
                continue;
            tFEPlayer* a = mDBPlayer->GetPlayer(roster->players[i]);
            tFEPlayer* b = mDBPlayer->GetPlayer(roster->players[j]);
            if (!a || !b)
                continue;
            int renumber = a->overall < b->overall ? i : j;
            roster->jerseys[renumber] = NextFreeJersey(team, roster->jerseys[renumber]);
        }
    }
}

void cDBRosters::UpdatePlayerSeasonStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23])
{
    UpdatePlayerStats(team, stats, players, eSEASON_STATS);
}

void cDBRosters::UpdatePlayerPlayoffStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23])
{
    UpdatePlayerStats(team, stats, players, ePLAYOFF_STATS);
}

// Franchise games are added to the season totals; what sets them apart is the stop at 100 games in
// UpdatePlayerStats.
void cDBRosters::UpdatePlayerFranchiseStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23])
{
    UpdatePlayerStats(team, stats, players, eFRANCHISE_STATS);
}

// Adds one match to the totals. stats and players run in parallel over 23 places, with a null
// player for an unused one. A second call for the same match counts it twice. Skaters are checked
// against the lineup as it stands now, so the call has to come before the lineup is changed again.
void cDBRosters::UpdatePlayerStats(unsigned team, tPlayerGameStats stats[23], tFEPlayer* players[23],
                                   eStatsKind kind)
{
    tFERosterStats* block = &mRosterStatsDB[team];
    for (int i = 0; i < FE_ROSTER_SLOTS; ++i) {
        const tFEPlayer* p = players[i];
        if (!p)
            continue;
        const tPlayerGameStats& m = stats[i];
        // A goalie needs time on the ice, so one who sat out earns no game; a skater needs only a
        // place in the lineup and gets a game even without ice time.
        if (p->IsGoalie() ? m.timeOnIce == 0.0f : !IsPlayerDressed(team, p->uid))
            continue;
        // The match holds copies of the players: find the table's own by uid.
        // A player no longer on the roster lands in the spare 24th entry.
        unsigned index = mDBPlayer->GetPlayerIndex(p->uid);
        int r = FE_ROSTER_SLOTS;
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            // For an unknown player the index equals the mark of an empty slot; without the first
            // test he would match a vacant slot instead of going to the spare entry.
            if (index != DB_EMPTY_UID && mRosterDB[team].players[slot] == index) {
                r = slot;
                break;
            }
        }
        tPlayerTotalStats& t = kind == ePLAYOFF_STATS ? block->playoff[r] : block->season[r];
        // An entry that has reached 100 games takes nothing more, goals included; one at 99 still
        // takes this match and is then closed.
        if (kind == eFRANCHISE_STATS && t.gamesPlayed >= 100)
            continue;
        // The casts here and below keep the low bits, so a counter that outgrows its width starts
        // over: a byte at 250 plus 10 becomes 4.
        t.gamesPlayed = static_cast<uint8_t>(t.gamesPlayed + 1);
        t.secondsPlayed += m.timeOnIce;
        t.goals = static_cast<uint8_t>(t.goals + m.goals);
        t.assists = static_cast<uint8_t>(t.assists + m.assists);
        t.shots = static_cast<uint16_t>(t.shots + m.shots);
        t.passesAttempted = static_cast<uint16_t>(t.passesAttempted + m.passesAttempted);
        t.passesSucceeded = static_cast<uint16_t>(t.passesSucceeded + m.passesSucceeded);
        t.penalties = static_cast<uint8_t>(t.penalties + m.penalties);
        t.penaltyMinutes = static_cast<uint16_t>(t.penaltyMinutes + m.penaltyMinutes);
        t.fightsWon = static_cast<uint8_t>(t.fightsWon + m.fightsWon);
        t.fightsLost = static_cast<uint8_t>(t.fightsLost + m.fightsLost);
        t.gameStar = static_cast<uint8_t>(t.gameStar + m.gameStar);
        t.hits = static_cast<uint16_t>(t.hits + m.hits);
        t.hitsReceived = static_cast<uint16_t>(t.hitsReceived + m.hitsReceived);
        t.ppGoals = static_cast<uint16_t>(t.ppGoals + m.ppGoals);
        t.ppAssists = static_cast<uint16_t>(t.ppAssists + m.ppAssists);
        t.shGoals = static_cast<uint16_t>(t.shGoals + m.shGoals);
        t.shAssists = static_cast<uint16_t>(t.shAssists + m.shAssists);
        t.gwg = static_cast<uint8_t>(t.gwg + m.gwg);
        t.gwgOT = static_cast<uint8_t>(t.gwgOT + m.gwgOT);
        t.gtg = static_cast<uint8_t>(t.gtg + m.gtg);
        // The two views lie over the same bytes, so only the one for the player's role may be
        // added to; adding to the other would spoil its figures.
        if (p->IsGoalie()) {
            t.u.g.shotsAgainst = static_cast<uint16_t>(t.u.g.shotsAgainst + m.u.g.shotsAgainst);
            t.u.g.goalsAgainst = static_cast<uint16_t>(t.u.g.goalsAgainst + m.u.g.goalsAgainst);
            t.u.g.breakAwayShotsAgainst =
                static_cast<uint16_t>(t.u.g.breakAwayShotsAgainst + m.u.g.breakAwayShotsAgainst);
            t.u.g.breakAwayGoalsAgainst =
                static_cast<uint16_t>(t.u.g.breakAwayGoalsAgainst + m.u.g.breakAwayGoalsAgainst);
            t.u.g.wins = static_cast<uint8_t>(t.u.g.wins + m.u.g.wins);
            t.u.g.losses = static_cast<uint8_t>(t.u.g.losses + m.u.g.losses);
            t.u.g.shutout = static_cast<uint8_t>(t.u.g.shutout + m.u.g.shutout);
            t.u.g.ties = static_cast<uint8_t>(t.u.g.ties + m.u.g.ties);
        } else {
            t.steals = static_cast<uint16_t>(t.steals + m.steals);
            t.u.p.oneTimers = static_cast<uint16_t>(t.u.p.oneTimers + m.u.p.oneTimers);
            t.u.p.oneTimerGoals = static_cast<uint8_t>(t.u.p.oneTimerGoals + m.u.p.oneTimerGoals);
            t.u.p.blockPasses = static_cast<uint8_t>(t.u.p.blockPasses + m.u.p.blockPasses);
            t.u.p.faceoffsTaken = static_cast<uint16_t>(t.u.p.faceoffsTaken + m.u.p.faceoffsTaken);
            t.u.p.faceoffsWon = static_cast<uint8_t>(t.u.p.faceoffsWon + m.u.p.faceoffsWon);
            t.u.p.blockShots = static_cast<uint8_t>(t.u.p.blockShots + m.u.p.blockShots);
            t.u.p.plusMinus = static_cast<int16_t>(t.u.p.plusMinus + m.u.p.plusMinus);
            t.u.p.breakaways = static_cast<uint8_t>(t.u.p.breakaways + m.u.p.breakaways);
            t.u.p.breakAwayGoals = static_cast<uint8_t>(t.u.p.breakAwayGoals + m.u.p.breakAwayGoals);
        }
    }
}

// Lists the default players that pass IsTKBPlayer and are on no default roster, in player table
// order, until the list is full. Custom and season rosters are not searched, so a player who is
// only on one of those is still listed. The old list is backed up before it is overwritten.
void cDBRosters::BuildFreeAgentList()
{
    BackupFreeAgent();
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    int defaultTeams = teams ? static_cast<int>(teams->mDefaultTeamCount) : mDefaultRosterCount;
    // Without this cap a larger team count would carry the search past the default rosters and
    // into the custom ones.
    if (defaultTeams > mDefaultRosterCount)
        defaultTeams = mDefaultRosterCount;
    bMemSet(mFreeAgentDB, 0, NUM_FREE_AGENTS * static_cast<int>(sizeof(tFEFreeAgent)));
    for (int i = 0; i < NUM_FREE_AGENTS; ++i)
        mFreeAgentDB[i].player = DB_EMPTY_UID;
    int count = 0;
    for (int index = 0; index < mDBPlayer->mDefaultPlayerCount && count < NUM_FREE_AGENTS; ++index) {
        tFEPlayer* p = mDBPlayer->GetPlayer(index);
        if (!p || !IsTKBPlayer(p->uid))
            continue;
        bool rostered = false;
        for (int team = 0; team < defaultTeams && !rostered; ++team) {
            for (int slot = 0; slot < FE_ROSTER_SLOTS && !rostered; ++slot)
                rostered = mRosterDB[team].players[slot] == index;
        }
        if (rostered)
            continue;
        mFreeAgentDB[count].player = static_cast<uint16_t>(index);
        mFreeAgentDB[count].jersey = p->jerseyNum;
        ++count;
    }
    mFreeAgentCount = count;
}

// Appends behind the last entry, within two limits: the whole list and the share for created
// players. It returns 1 or 0, not a DB_ code. An index without a player is still entered, with
// jersey 0.
int cDBRosters::AddFreeAgent(unsigned playerIndex)
{
    if (mCreatedFreeAgentCount >= MAX_CREATED_FREE_AGENTS || mFreeAgentCount >= NUM_FREE_AGENTS)
        return 0;
    tFEPlayer* p = mDBPlayer->GetPlayer(static_cast<int>(playerIndex));
    tFEFreeAgent* entry = &mFreeAgentDB[mFreeAgentCount];
    bMemSet(entry, 0, sizeof(tFEFreeAgent));
    entry->player = static_cast<uint16_t>(playerIndex);
    entry->jersey = p ? p->jerseyNum : 0;
    ++mFreeAgentCount;
    ++mCreatedFreeAgentCount;
    return 1;
}

// Swaps instead of copying: the roster's player, jersey and both sets of totals go to the agent's
// entry and the agent's come back, so neither side's totals are lost. Signing into an empty slot
// leaves an empty entry in the list, and mFreeAgentCount does not shrink. Indexes out of range
// return 0 before anything is changed.
int cDBRosters::SignFreeAgents(unsigned team, unsigned slot, unsigned freeAgent)
{
    if (team >= static_cast<unsigned>(GetTableSize()) || slot >= static_cast<unsigned>(FE_ROSTER_SLOTS) ||
        freeAgent >= static_cast<unsigned>(NUM_FREE_AGENTS))
        return 0;
    tFERoster* roster = &mRosterDB[team];
    tFERosterStats* stats = &mRosterStatsDB[team];
    tFEFreeAgent* agent = &mFreeAgentDB[freeAgent];

    uint16_t player = roster->players[slot];
    roster->players[slot] = agent->player;
    agent->player = player;
    uint8_t jersey = roster->jerseys[slot];
    roster->jerseys[slot] = static_cast<uint8_t>(agent->jersey);
    agent->jersey = jersey;
    tPlayerTotalStats season = stats->season[slot];
    stats->season[slot] = agent->season;
    agent->season = season;
    tPlayerTotalStats playoff = stats->playoff[slot];
    stats->playoff[slot] = agent->playoff;
    agent->playoff = playoff;

    // The lineup may still name the released player, so it is repaired after the swap. The result
    // of Repair is passed on, or 0 if there are no lineups.
    cDBLineups* lineups = cDBLineups::mspInstance;
    return lineups ? lineups->Repair(team) : 0;
}

// A longer list is cut to NUM_FREE_AGENTS. Entries past count keep their old contents, so readers
// have to go by mFreeAgentCount.
void cDBRosters::SetFreeAgent(tFEFreeAgent* list, unsigned count)
{
    BackupFreeAgent();
    if (count > static_cast<unsigned>(NUM_FREE_AGENTS))
        count = NUM_FREE_AGENTS;
    bMemCpy(mFreeAgentDB, list, static_cast<int>(count * sizeof(tFEFreeAgent)));
    mFreeAgentCount = static_cast<int32_t>(count);
}

// Reaches the default and custom rosters but not the season ones, and leaves the spare 24th entry,
// timesTraded and the trades as they are.
void cDBRosters::ClearStats()
{
    for (int team = 0; team < mDefaultRosterCount + DB_CUSTOM_TEAMS; ++team) {
        bMemSet(mRosterStatsDB[team].season, 0, FE_ROSTER_SLOTS * static_cast<int>(sizeof(tPlayerTotalStats)));
        bMemSet(mRosterStatsDB[team].playoff, 0, FE_ROSTER_SLOTS * static_cast<int>(sizeof(tPlayerTotalStats)));
    }
}

// Empties the league teams and the whole season block; the other default rosters and the custom
// ones are kept. The roster counts are not changed here.
void cDBRosters::ClearRoster()
{
    for (unsigned team = 0; team < DB_LEAGUE_TEAMS; ++team) {
        EmptyRoster(team);
        EmptyStats(team);
    }
    for (int k = 0; k < DB_SEASON_TEAMS; ++k) {
        unsigned team = static_cast<unsigned>(mDefaultRosterCount + DB_CUSTOM_TEAMS + k);
        EmptyRoster(team);
        EmptyStats(team);
    }
}

// Rebuilds the default rosters and keeps the custom ones. The default slots are all emptied first,
// so a shorter file leaves the remaining rosters empty and not with their old players. Ratings and
// forced heads are not redone here; that is the work of PrepareRosteredPlayers.
void cDBRosters::ReloadDatabase()
{
    uint8_t* image = LoadDBFile(kRostersFile);
    int records = mFileLength / kRosterFileRecordSize;
    // The table was sized for the first file; a longer one cannot grow it.
    if (records > mDefaultRosterCount)
        records = mDefaultRosterCount;
    for (int team = 0; team < mDefaultRosterCount; ++team) {
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
            mRosterDB[team].players[slot] = DB_EMPTY_UID;
        bMemSet(mRosterStatsDB[team].trades, 0xFF, sizeof mRosterStatsDB[team].trades);
    }
    ClearRoster();
    bMemSet(mFreeAgentDB, 0, NUM_FREE_AGENTS * static_cast<int>(sizeof(tFEFreeAgent)));
    for (int i = 0; i < NUM_FREE_AGENTS; ++i)
        mFreeAgentDB[i].player = DB_EMPTY_UID;
    BuildDefaultRosters(image, records);
    FreeDBFile();
}

// The range runs over the custom and the season block together, which is why both counts go back
// to 0. Unlike DeleteRoster, this leaves the players in the player table.
void cDBRosters::ClearCustomRosters()
{
    for (int team = mDefaultRosterCount; team < GetTableSize(); ++team) {
        EmptyRoster(static_cast<unsigned>(team));
        EmptyStats(static_cast<unsigned>(team));
    }
    mCustomRosterCount = 0;
    mSeasonCustomRosterCount = 0;
}

// There is one backup, so a second call replaces the first. It covers the league teams and the
// all-star teams; RestoreRoster passes over the same all-star teams beyond the table, so the two
// stay matched.
void cDBRosters::BackupRoster()
{
    bMemCpy(mBackupRosterDB, mRosterDB, DB_LEAGUE_TEAMS * static_cast<int>(sizeof(tFERoster)));
    bMemCpy(mBackupRosterStatsDB, mRosterStatsDB, DB_LEAGUE_TEAMS * static_cast<int>(sizeof(tFERosterStats)));
    for (int k = 0; k < NUM_ALLSTAR_TEAMS; ++k) {
        int team = FIRST_ALLSTAR_TEAM + k;
        if (team >= GetTableSize())
            continue;
        mBackupAllStarRosters[k] = mRosterDB[team];
        mBackupAllStarRosterStats[k] = mRosterStatsDB[team];
    }
}

// Needs an earlier BackupRoster: the backup tables start as zeros, and a zero slot means player 0,
// not an empty one.
void cDBRosters::RestoreRoster()
{
    bMemCpy(mRosterDB, mBackupRosterDB, DB_LEAGUE_TEAMS * static_cast<int>(sizeof(tFERoster)));
    bMemCpy(mRosterStatsDB, mBackupRosterStatsDB, DB_LEAGUE_TEAMS * static_cast<int>(sizeof(tFERosterStats)));
    for (int k = 0; k < NUM_ALLSTAR_TEAMS; ++k) {
        int team = FIRST_ALLSTAR_TEAM + k;
        if (team >= GetTableSize())
            continue;
        mRosterDB[team] = mBackupAllStarRosters[k];
        mRosterStatsDB[team] = mBackupAllStarRosterStats[k];
    }
}

// BuildFreeAgentList and SetFreeAgent both call this before they overwrite the list, so only the
// latest replaced list can be brought back. The entries are copied, the counts are not.
void cDBRosters::BackupFreeAgent()
{
    bMemCpy(mBackupFreeAgentDB, mFreeAgentDB, NUM_FREE_AGENTS * static_cast<int>(sizeof(tFEFreeAgent)));
}

// Puts back the whole table, used entries or not; mFreeAgentCount keeps its present value.
void cDBRosters::RestoreFreeAgent()
{
    bMemCpy(mFreeAgentDB, mBackupFreeAgentDB, NUM_FREE_AGENTS * static_cast<int>(sizeof(tFEFreeAgent)));
}
