// cDBManager's save operations: filling each image from the live database
// and rebuilding the database from a loaded one, the custom-team image that
// travels inside the others, and the mode backups that let a season, a
// bracket or an online session change the league and give it back.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

namespace {

// Uids from these up are season copies of players.
constexpr unsigned SEASON_COPY_UID_LAST = 0xFFFE;

// A scratch copy of an image type, from pool 0 rather than the stack (the
// season image is 360 KB).
template <class T>
class cScratch {
public:
    // Only raw zeroed bytes are made here: T's constructor does not run, so T must be a type for
    // which all-zero memory is a usable start. The callers count on the zeros, for example to tell
    // an image that nothing was written to.
    cScratch() : p(static_cast<T*>(bMalloc(sizeof(T), 0x10))) { bMemSet(p, 0, sizeof(T)); }
    // Gives the block back without running T's destructor, so T must not own anything that needs
    // releasing.
    ~cScratch() { bFree(p); }
    // The object owns its block, and a copy would free the same block a second time.
    cScratch(const cScratch&) = delete;
    cScratch& operator=(const cScratch&) = delete;
    T* operator->() { return p; }
    T& operator*() { return *p; }
    T* get() { return p; }

private:
    T* p;
};

// Turns a place in the player table into the player's uid for an image. A place depends on the
// order players were loaded in, while the uid goes with the player. The empty marker stays as it
// is, and an index without a player becomes the empty marker.
unsigned ToUid(cDBPlayers* players, unsigned index)
{
    if (index == DB_EMPTY_UID)
        return DB_EMPTY_UID;
    tFEPlayer* p = players->GetPlayer(static_cast<int>(index));
    return p ? p->uid : DB_EMPTY_UID;
}

// The way back from ToUid. A uid that is not in the table comes out as the empty marker, so the
// players an image brings must be loaded before its rosters are converted.
unsigned ToIndex(cDBPlayers* players, unsigned uid)
{
    if (uid == DB_EMPTY_UID)
        return DB_EMPTY_UID;
    return players->GetPlayerIndex(static_cast<int>(uid));
}

// Converts in place, so it belongs on the copy in an image: the live rosters hold indexes, and
// converting one of those would make its entries point at other players.
void RosterToUids(cDBPlayers* players, tFERoster* r)
{
    for (uint16_t& p : r->players)
        p = static_cast<uint16_t>(ToUid(players, p));
}

// Meant for a roster that has just come from an image and still holds uids. Run twice on the same
// roster, it would look up indexes as if they were uids.
void RosterToIndexes(cDBPlayers* players, tFERoster* r)
{
    for (uint16_t& p : r->players)
        p = static_cast<uint16_t>(ToIndex(players, p));
}

// Passes the player entries on both sides of each trade in use through f and stores the result.
// The same walk serves saving with ToUid and loading with ToIndex.
template <class F>
void ForUsedTradePlayers(tFERosterStats* s, F f)
{
    for (tFETradeSummary& t : s->trades) {
        // A source team of 0xFF marks an unused trade entry, whose player fields mean nothing and
        // must not be looked up.
        if (t.fromTeam == 0xFF)
            continue;
        for (uint16_t& p : t.fromPlayers)
            p = static_cast<uint16_t>(f(p));
        for (uint16_t& p : t.toPlayers)
            p = static_cast<uint16_t>(f(p));
    }
}

// A roster index loaded from a save that does not name a live player leaves
// its slot empty, as the game never keeps a dangling index in a roster.
void DropDeadIndexes(cDBPlayers* players, tFERoster* r)
{
    for (uint16_t& p : r->players) {
        if (p != DB_EMPTY_UID && !players->GetPlayer(p))
            p = DB_EMPTY_UID;
    }
}

// Copies a name into a fixed field, cut to fit and zero-terminated. A null name gives an empty
// field.
void CopyName(char* to, size_t size, const char* from)
{
    // The whole field is cleared first, which supplies the terminator and keeps old bytes after a
    // short name from going into the image and its checksum.
    std::memset(to, 0, size);
    if (!from)
        return;
    size_t n = 0;
    // The test on n + 1 leaves the last byte for the terminator: with a size of 64, a name of 70
    // characters stops at n = 63, and byte 63 stays zero.
    while (n + 1 < size && from[n])
        ++n;
    std::memcpy(to, from, n);
}

// Puts a zero in the last byte of each text field, since text from a file may fill its array to
// the end. Text that is already shorter is not changed.
void TerminateTeam(tFETeam* t)
{
    t->city[sizeof t->city - 1] = 0;
    t->name[sizeof t->name - 1] = 0;
    t->fullName[sizeof t->fullName - 1] = 0;
    t->abbr[sizeof t->abbr - 1] = 0;
    t->stadium[sizeof t->stadium - 1] = 0;
    t->hometown[sizeof t->hometown - 1] = 0;
}

// Every per-team table keeps a team's rows at the team's index, each table
// sized by its own file; a damaged file shorter than the teams file leaves
// the later teams without rows in it.
bool TeamInTables(cDBManager* m, unsigned team)
{
    // The team number must be inside all three tables. A negative number cast to unsigned by the
    // caller becomes a huge one and fails the first comparison.
    return team < m->mDBTeams->GetTableSize() && static_cast<int>(team) < m->mDBRosters->GetTableSize() &&
           team < m->mDBLineups->GetTableSize();
}

}  // namespace

// Replaces the uids of players that were created anew, in the defense lines, the forward lines and
// the goalie place. Entry k of oldUids pairs with entry k of newUids, and a uid without a pair
// stays as it is.
void RemapLineup(tFELineup* l, unsigned short oldUids[], unsigned short newUids[], int n)
{
    auto remap = [&](uint16_t& uid) {
        for (int k = 0; k < n; ++k) {
            if (uid == oldUids[k]) {
                uid = newUids[k];
                // Stopping at the first match keeps a slot from being changed twice. With the
                // pairs 100 to 200 and 200 to 300, a slot holding 100 must end as 200, not go on
                // to 300.
                return;
            }
        }
    };
    for (tFEDefenseLine& d : l->defense)
        for (uint16_t& s : d.skaters)
            remap(s);
    for (tFEForwardLine& f : l->forwards)
        for (uint16_t& s : f.skaters)
            remap(s);
    remap(l->goalie);
}

unsigned cDBManager::CheckSum(void* image, unsigned size)
{
    return SaveImageCheckSum(static_cast<const uint8_t*>(image), size);
}

bool cDBManager::VerifyCheckSum(void* image, eFILE_TYPE type)
{
    // The length comes from the type and not from the caller, so the buffer must hold that many
    // bytes; SetSaveImage compares the sizes before it calls this. A type with size 0 has no image
    // and fails.
    unsigned size = GetSaveImageSize(type);
    if (!image || size == 0)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    // The stored sum is the first four bytes of the image, read as a little-endian number.
    return SaveImageCheckSum(bytes, size) == cDBByteReader(bytes).U32();
}

// Online play takes the league of the disc, default settings and no
// profiles. The stores' own backups get the offline league, as a save made
// meanwhile reads it from there; but they cover only the 30 league teams,
// and a season or bracket may already hold them (its end restores the
// league from before it). So everything online play replaces is also kept
// here, whole, and comes back from here.
//
// Two consoles linked in lock-step must also set their match up from the
// same tables: the players (edited and created ones), the teams (custom
// ones, an arena given to a team), the lines, and the sides, jerseys and
// arena last chosen. Those too are kept here and the disc's put in place.
struct cDBManager::tOnlineKeep {
    // The roster and statistics tables are kept whole, with the custom and season teams' rows,
    // because the stores' own backups stop at the league teams.
    std::vector<tFERoster> rosters;
    std::vector<tFERosterStats> stats;
    int32_t customRosters = 0;
    int32_t seasonRosters = 0;
    // Holds all NUM_FREE_AGENTS entries, whatever agentCount says; the count is put back beside
    // them.
    std::vector<tFEFreeAgent> agents;
    int32_t agentCount = 0;
    int32_t createdAgents = 0;
    std::vector<tFELineup> lineups;
    uint32_t usableLineups = 0;
    uint32_t customLineups = 0;
    uint32_t seasonLineups = 0;
    // The player's own settings. Besides coming back at the end, they are what GetGameFile writes
    // when a save is made during online play.
    tGameSettings settings{};

    // The whole table at its size when online play began. The same number of entries is written
    // back, so the table must still have room for them then.
    std::vector<tFEPlayer> players;
    int32_t customPlayers = 0;
    int32_t seasonCreated[cDBPlayers::MAX_SEASON_CREATED_PLAYERS] = {};
    int32_t seasonCreatedCount = 0;
    std::vector<tFETeam> teams;
    uint32_t usableTeams = 0;
    uint32_t customTeams = 0;
    uint32_t seasonTeams = 0;
    std::vector<tFELine> lines;
    uint32_t usableLines = 0;
    uint32_t customLines = 0;

    // The match's sides as the store holds them.
    uint32_t gameTeams[2] = {};
    uint32_t exhibitionTeams[2] = {};
    uint32_t jerseys[2] = {};
    tOnIce onIce[2] = {};
    tFETeam sideTeams[2] = {};
    tFERoster sideRosters[2] = {};
    // One full set of NUM_ROSTER_SLOTS player records for each side, as copies, so later changes
    // in the store do not reach them.
    std::vector<tFEPlayer> sidePlayers[2];
    unsigned arena = 0;
    unsigned fantasyArena = 0;
};

namespace {

// Takes the copies that RestoreMatchTables later puts back, so a field added to one of the two
// needs its line in the other. It must run before PutDiscMatchTables, which overwrites the same
// tables.
void KeepMatchTables(cDBManager* m, cDBManager::tOnlineKeep* keep)
{
    cDBPlayers* players = m->mDBPlayers;
    keep->players.assign(players->mPlayerDB, players->mPlayerDB + players->GetTableSize());
    keep->customPlayers = players->mCustomPlayerCount;
    std::copy(std::begin(players->mSeasonCreatedPlayers), std::end(players->mSeasonCreatedPlayers),
              keep->seasonCreated);
    keep->seasonCreatedCount = players->mSeasonCreatedPlayerCount;
    cDBTeams* teams = m->mDBTeams;
    keep->teams.assign(teams->mTeamDB, teams->mTeamDB + teams->GetTableSize());
    // The counts go with their tables: they say how much of a table is in use, and restoring the
    // rows without them would leave the two out of step.
    keep->usableTeams = teams->mUsableTeamCount;
    keep->customTeams = teams->mCustomTeamCount;
    keep->seasonTeams = teams->mSeasonCustomTeamCount;
    cDBLines* lines = m->mDBLines;
    keep->lines.assign(lines->mLineDB, lines->mLineDB + lines->GetTableSize());
    keep->usableLines = lines->mUsableLineCount;
    keep->customLines = lines->mCustomLineCount;
    // For rosters and line-ups only the custom and season counts are taken here; EnterOnlineMode
    // copies the rows themselves.
    keep->customRosters = m->mDBRosters->mCustomRosterCount;
    keep->seasonRosters = m->mDBRosters->mSeasonCustomRosterCount;
    keep->customLineups = m->mDBLineups->mCustomLineupCount;
    keep->seasonLineups = m->mDBLineups->mCustomSeasonLineupCount;

    cDBGame* game = m->mDBGame;
    for (int side = 0; side < 2; ++side) {
        keep->gameTeams[side] = game->mGameTeams[side];
        keep->exhibitionTeams[side] = game->mExhibitionTeams[side];
        keep->jerseys[side] = game->mJerseys[side];
        keep->onIce[side] = game->mOnIce[side];
        // The team and roster are copied by value and not kept as pointers, because the store's
        // own objects are filled anew for the online match.
        keep->sideTeams[side] = *game->GetTeam(side);
        keep->sideRosters[side] = *game->GetRoster(side);
        keep->sidePlayers[side].assign(game->mPlayers[side], game->mPlayers[side] + cDBGame::NUM_ROSTER_SLOTS);
    }
    if (pFEManager) {
        keep->arena = pFEManager->mArenaIndex;
        keep->fantasyArena = pFEManager->mUseFantasyArena;
    }
}

// The tables as the disc gives them at start, in the order the stores are
// first built: the players, their rosters, the teams, the lines filled from
// the rosters, the line-ups, then the team ratings; and the sides a match
// starts from at start, in their first jerseys.
void PutDiscMatchTables(cDBManager* m)
{
    m->mDBPlayers->ReloadDatabase();
    m->mDBRosters->ReloadDatabase();
    m->mDBRosters->ClearCustomRosters();
    m->mDBRosters->PrepareRosteredPlayers();
    m->mDBTeams->ReloadDatabase();
    m->mDBLines->ReloadLines();
    m->mDBLineups->ReloadDefaultLineups();
    m->mDBTeams->CalcAllTeamsAttributes();
    cDBGame* game = m->mDBGame;
    game->RandomizeTeams();
    // Set after RandomizeTeams, so that both consoles have these jerseys whatever that call does.
    game->mJerseys[eHOME] = 0;
    game->mJerseys[eAWAY] = 1;
}

// Writes back what KeepMatchTables took, rows and counts together. ExitOnlineMode has by then put
// back the roster and line-up rows that the counts here belong to.
void RestoreMatchTables(cDBManager* m, const cDBManager::tOnlineKeep& keep)
{
    cDBPlayers* players = m->mDBPlayers;
    std::copy(keep.players.begin(), keep.players.end(), players->mPlayerDB);
    players->mCustomPlayerCount = keep.customPlayers;
    std::copy(std::begin(keep.seasonCreated), std::end(keep.seasonCreated), players->mSeasonCreatedPlayers);
    players->mSeasonCreatedPlayerCount = keep.seasonCreatedCount;
    cDBTeams* teams = m->mDBTeams;
    std::copy(keep.teams.begin(), keep.teams.end(), teams->mTeamDB);
    teams->mUsableTeamCount = keep.usableTeams;
    teams->mCustomTeamCount = keep.customTeams;
    teams->mSeasonCustomTeamCount = keep.seasonTeams;
    cDBLines* lines = m->mDBLines;
    std::copy(keep.lines.begin(), keep.lines.end(), lines->mLineDB);
    lines->mUsableLineCount = keep.usableLines;
    lines->mCustomLineCount = keep.customLines;
    m->mDBRosters->mCustomRosterCount = keep.customRosters;
    m->mDBRosters->mSeasonCustomRosterCount = keep.seasonRosters;
    m->mDBLineups->mCustomLineupCount = keep.customLineups;
    m->mDBLineups->mCustomSeasonLineupCount = keep.seasonLineups;

    cDBGame* game = m->mDBGame;
    for (int side = 0; side < 2; ++side) {
        game->mGameTeams[side] = keep.gameTeams[side];
        game->mExhibitionTeams[side] = keep.exhibitionTeams[side];
        game->mJerseys[side] = keep.jerseys[side];
        game->mOnIce[side] = keep.onIce[side];
        *game->GetTeam(side) = keep.sideTeams[side];
        *game->GetRoster(side) = keep.sideRosters[side];
        std::copy(keep.sidePlayers[side].begin(), keep.sidePlayers[side].end(), game->mPlayers[side]);
    }
    if (pFEManager) {
        pFEManager->mArenaIndex = keep.arena;
        pFEManager->mUseFantasyArena = keep.fantasyArena;
    }
}

}  // namespace

// ---- Settings image --------------------------------------------------------

void cDBManager::GetGameFile(tFEGameFile* f, bool fromBackup)
{
    // The image is built from the inside out: the settings record with its own checksum, then the
    // global settings and the league's rosters and line-ups, and at the end a checksum over the
    // whole.
    tFESettingsFile& s = f->settings;
    s.autoSave = mMemCardData.autoSavingEnabled;
    // Online play has no profiles and default settings of its own: a save
    // made meanwhile gets the player's, kept aside.
    int users = mDBUsers->GetDatabase(s.users, SETTINGS_FILE_USERS, mOnlineKeep != nullptr);
    // Past the last user the entries are cleared whole, so that a profile
    // deleted since the last save does not linger on the card.
    for (int i = users; i < SETTINGS_FILE_USERS; ++i)
        std::memset(&s.users[i], 0, sizeof(tFEUser));
    mDBRecords->GetDatabase(s.records);
    mDBGame->GetSettings(&s.settings);
    // While online play runs, the live settings are the session's. The player's kept ones replace
    // them in the file, apart from the user name and password, which are taken from the live copy
    // set aside first.
    if (mOnlineKeep) {
        // The account is the one last logged in with.
        const tGameSettings live = s.settings;
        s.settings = mOnlineKeep->settings;
        std::memcpy(s.settings.userName, live.userName, sizeof live.userName);
        std::memcpy(s.settings.password, live.password, sizeof live.password);
    }
    uint8_t stored[STORED_PASSWORD_SIZE];
    // The password is turned into its stored form before the record's checksum is taken. The sum
    // must cover the stored form, since that is what the loader reads and checks.
    ProtectPassword(s.settings.password, stored);
    std::memcpy(s.settings.password, stored, STORED_PASSWORD_SIZE);
    s.checkSum = ImageCheckSum(s);

    f->globalSettings = *mDBGame->GetGlobalSettings();
    // The backups hold the league as it was before a season, a bracket or an
    // online session changed it; without one of those the live tables are
    // that league.
    bool backedUp = fromBackup && (mBackup > 0 || mOnlineBackupCount > 0);
    // Only the source of the rows changes with backedUp. A save made during a season thus gets the
    // league from before it, not the season's rosters.
    const tFERoster* rosters = backedUp ? mDBRosters->mBackupRosterDB : mDBRosters->mRosterDB;
    for (int t = 0; t < DB_LEAGUE_TEAMS; ++t) {
        // The line-up backup holds only the file's line-ups: with a file
        // shorter than the league, the teams past it have none but the live one.
        bool lineupBackedUp = backedUp && static_cast<uint32_t>(t) < mDBLineups->mDefaultLineupCount;
        // Rosters go into this image as table indexes, not as uids like those of a season.
        // SetGameFile therefore drops the indexes that name no player when it loads them.
        f->tkbRosters[t] = rosters[t];
        f->tkbLineups[t] = lineupBackedUp ? mDBLineups->mBackupLineupDB[t] : mDBLineups->mLineupDB[t];
    }
    // Must stay last: it covers the settings record with its inner checksum as well as the league,
    // so a later change to any field would make the loader refuse the image.
    f->checkSum = ImageCheckSum(*f);
}

namespace {

// Applies a settings record that has passed its checks.
void ApplySettings(cDBManager* m, const tFESettingsFile& s)
{
    // The list of profiles ends at the first empty name, which fits the cleared entries
    // GetGameFile leaves after the last user. With names in entries 0 and 1 and none in entry 2, n
    // is 2.
    int n = 0;
    while (n < SETTINGS_FILE_USERS && s.users[n].name[0] != 0)
        ++n;
    // The profiles there are go first, so that those missing from the file do not stay beside the
    // loaded ones.
    m->mDBUsers->EmptyDatabase();
    m->mDBUsers->PutDatabase(s.users, n);
    m->mDBRecords->PutDatabase(s.records);

    // The changes below are made on a scratch copy, since the record in the image is const and
    // must go on matching its checksum.
    cScratch<tGameSettings> settings;
    *settings = s.settings;
    char plain[STORED_PASSWORD_SIZE];
    // A password that cannot be read back costs only a warning; the profiles, records and other
    // settings of the save are still taken.
    if (!UnprotectPassword(reinterpret_cast<const uint8_t*>(s.settings.password), plain))
        eeWarn("the saved online password was not written by this installation; it is left empty");
    std::memcpy(settings->password, plain, STORED_PASSWORD_SIZE);
    settings->userName[sizeof settings->userName - 1] = 0;
    std::memset(plain, 0, sizeof plain);
    // Runs on the copy before PutSettings, so that the game gets the settings as this check leaves
    // them.
    CheckGameSettings(settings.get(), "settings save");
    m->mDBGame->PutSettings(settings.get());
    m->mDBGame->UpdateSound();
    // The scratch block goes back to the pool on return, so the password in plain form is wiped
    // from it once PutSettings has used it.
    std::memset(settings->password, 0, STORED_PASSWORD_SIZE);
}

}  // namespace

bool cDBManager::SetGameSettingsData(tFESettingsFile* s, bool)
{
    // Takes the settings record alone: profiles, records and game settings, without rosters. The
    // tests come before the first change, so a false result leaves the live data as it was.
    if (!s || ImageCheckSum(*s) != s->checkSum || !ValidateSettingsFile(*s))
        return false;
    ApplySettings(this, *s);
    return true;
}

bool cDBManager::SetGameFile(unsigned, tFEGameFile* f)
{
    if (!f || ImageCheckSum(*f) != f->checkSum)
        return false;
    // A settings record whose own checksum fails would leave the profiles
    // as they were while the league below it is taken: the image is refused
    // whole instead.
    if (ImageCheckSum(f->settings) != f->settings.checkSum) {
        eeWarn("settings save refused: the settings record's own checksum is wrong");
        return false;
    }
    // The last test before anything is written. Up to here a refusal leaves the profiles, settings
    // and league untouched.
    if (!ValidateGameFile(*f))
        return false;
    ApplySettings(this, f->settings);
    *mDBGame->GetGlobalSettings() = f->globalSettings;
    for (int t = 0; t < DB_LEAGUE_TEAMS; ++t) {
        // Each roster is put right in a local copy first, so the live table does not hold a dead
        // index even for a moment.
        tFERoster r = f->tkbRosters[t];
        DropDeadIndexes(mDBPlayers, &r);
        mDBRosters->mRosterDB[t] = r;
        mDBLineups->mLineupDB[t] = f->tkbLineups[t];
    }
    // The profile list has just been rebuilt, so an earlier choice of primary user may stand for
    // somebody else; the choice goes back to the first entry.
    mDBUsers->SetPrimaryUser(0, false);
    return true;
}

// ---- Custom-team image -----------------------------------------------------

void cDBManager::GetCustomTeamsData(int team, tFETeamFile* f, tFEPlayer* players)
{
    // Fills one team's image. When players is given, it must have room for FE_ROSTER_SLOTS records
    // and gets a full record for each slot; without it the roster carries indexes alone.
    tFETeam* t = mDBTeams->GetTeam(team);
    if (!t || !TeamInTables(this, static_cast<unsigned>(team))) {
        // A checksum of 0 marks a slot without a team. The loaders test for it and pass over the
        // slot, whatever its other fields hold.
        f->checkSum = 0;
        return;
    }
    // The team's place counted from the first custom slot, negative for a default team. With 30
    // default teams, team 32 gives k = 2, while team 5 gives -25 and no bag or story is asked for.
    int k = team - static_cast<int>(mDBTeams->mDefaultTeamCount);
    const tFERoster& roster = *mDBRosters->GetRoster(static_cast<unsigned>(team));
    // Record i belongs to roster slot i. An empty slot becomes a zeroed record, and
    // SetCustomTeamsData reads its uid of 0 as nobody there.
    if (players) {
        for (int i = 0; i < FE_ROSTER_SLOTS; ++i) {
            tFEPlayer* p = roster.players[i] == DB_EMPTY_UID ? nullptr : mDBPlayers->GetPlayer(roster.players[i]);
            if (p)
                players[i] = *p;
            else
                std::memset(&players[i], 0, sizeof(tFEPlayer));
        }
    }
    f->team = *t;
    f->lineup = *mDBLineups->GetLineup(static_cast<unsigned>(team));
    // Only the custom slots have a hockey bag and a story; a season team's
    // image carries empty ones.
    const tFEHockeyBag* bag = k >= 0 ? mDBEquipment->GetHockeyBag(static_cast<unsigned>(k)) : nullptr;
    const tFEStory* story = k >= 0 ? mDBStory->GetStory(static_cast<unsigned>(k)) : nullptr;
    if (bag)
        f->hockeyBag = *bag;
    else
        std::memset(&f->hockeyBag, 0, sizeof f->hockeyBag);
    if (story)
        f->story = *story;
    else
        std::memset(static_cast<void*>(&f->story), 0, sizeof f->story);
    f->padding[0] = f->padding[1] = 0;
    // The indexes in this roster hold for the present player table. A load with player records
    // throws them away and fills the slots from the records.
    f->roster = roster;
    std::memcpy(f->stats.jerseys, roster.jerseys, sizeof f->stats.jerseys);
    const tFERosterStats& stats = *mDBRosters->GetRosterStats(static_cast<unsigned>(team));
    // Only the season figures travel, in the field named franchise, and the load puts them back
    // into season. Trades are not part of a team's image.
    for (int i = 0; i < FE_ROSTER_ENTRIES; ++i)
        f->stats.franchise[i] = stats.season[i];
    f->stats.captainIndex = roster.captainIndex;
    f->checkSum = ImageCheckSum(*f);
}

void cDBManager::SetCustomTeamsData(tFETeamFile* f, bool season, tFEPlayer* players)
{
    // Adds the team at the end of the custom teams or of the season teams. A refused image returns
    // without a report, so a caller that must know has to look at the team count.
    if (!f || ImageCheckSum(*f) != f->checkSum || !ValidateTeamFile(*f, players != nullptr))
        return;
    // All records are checked before any player is created, so one bad record refuses the team
    // whole instead of leaving some of its players in the table. Without a list the loop does not
    // run.
    for (int i = 0; players && i < FE_ROSTER_SLOTS; ++i) {
        if (players[i].uid != 0 && !ValidateSavedPlayer(players[i]))
            return;
    }
    uint32_t count = season ? mDBTeams->mSeasonCustomTeamCount : mDBTeams->mCustomTeamCount;
    // With all slots of its kind in use the team is not loaded. Callers that replace teams delete
    // the old ones first.
    if (count >= static_cast<uint32_t>(season ? DB_SEASON_TEAMS : DB_CUSTOM_TEAMS))
        return;
    // Where the team will land: default teams come first, then DB_CUSTOM_TEAMS places for custom
    // teams, then season teams. With 30 default teams and one custom team there, the next custom
    // team is 31. It must be worked out before the load, which changes the count.
    unsigned n = mDBTeams->mDefaultTeamCount + (season ? DB_CUSTOM_TEAMS : 0) + count;

    cScratch<tFERosterStats> stats;
    // Filling with 0xFF makes each fromTeam read as unused. Left at the scratch block's zeros, the
    // entries would look like trades made by team 0.
    std::memset(stats->trades, 0xFF, sizeof stats->trades);
    tFELineup lineup = f->lineup;
    tFETeam team = f->team;
    TerminateTeam(&team);
    cScratch<tFEStory> story;
    *story = f->story;
    tFEHockeyBag bag = f->hockeyBag;
    // The team may land in another place than it was saved from, so the schedule in its story is
    // made to fit the new index n.
    mDBSchedule->ReindexFranchiseSchedule(&story->schedule, n);

    tFERoster roster = f->roster;
    unsigned short oldUids[FE_ROSTER_SLOTS];
    unsigned short newUids[FE_ROSTER_SLOTS];
    int moved = 0;
    if (players) {
        // The saved indexes mean nothing in this table once the players are created anew. All
        // slots start empty and only those whose player gets a place are filled.
        for (uint16_t& p : roster.players)
            p = DB_EMPTY_UID;
        for (int i = 0; i < FE_ROSTER_SLOTS; ++i) {
            if (players[i].uid == 0)
                continue;
            // CreatePlayer works on a copy because it gives the player a new uid. The old uid
            // stays readable in players[i], and the two make the pair for the line-up.
            tFEPlayer copy = players[i];
            int index = mDBPlayers->CreatePlayer(&copy, false);
            // With no room in the player table this player is left out and his slot stays empty;
            // the rest of the team still loads.
            if (index == static_cast<int>(DB_PLAYER_TABLE_FULL))
                continue;
            roster.players[i] = static_cast<uint16_t>(index);
            // The pairs are packed by moved, not by slot: with players in slots 0 and 2 only,
            // entries 0 and 1 are used and moved ends at 2.
            oldUids[moved] = players[i].uid;
            newUids[moved] = copy.uid;
            ++moved;
        }
    } else {
        // Without records the players must already be in the table. For the teams that take part,
        // SetSeasonData and SetTourneyData later write rosters found by uid over this one.
        DropDeadIndexes(mDBPlayers, &roster);
    }
    // Jerseys and captain come from the statistics part of the image and replace those that came
    // with the roster.
    std::memcpy(roster.jerseys, f->stats.jerseys, sizeof roster.jerseys);
    for (int i = 0; i < FE_ROSTER_ENTRIES; ++i)
        stats->season[i] = f->stats.franchise[i];
    roster.captainIndex = f->stats.captainIndex;

    if (season)
        mDBTeams->LoadSeasonTeam(&team, &roster, stats.get(), &lineup);
    else
        mDBTeams->LoadTeam(&team, &roster, stats.get(), story.get(), &bag, &lineup);
    tFELineup* loaded = mDBLineups->GetLineup(n);
    // The line-up names its players by uid, so after new players are created it still holds the
    // old uids. They are replaced in the table's own row, once the load has put it there.
    if (players && moved > 0 && loaded)
        RemapLineup(loaded, oldUids, newUids, moved);
    if (season)
        mDBTeams->CalcOneTeamAttributes(static_cast<int>(n));
}

// ---- Franchise image -------------------------------------------------------

void cDBManager::GetFranchiseData(tFEFranchiseFile* f)
{
    // GetCustomTeamsData leaves the player records alone for a slot without a team, so they must
    // be zero beforehand to make the image and its checksum definite.
    bMemSet(f, 0, sizeof *f);
    for (int n = 0; n < FRANCHISE_TEAMS; ++n)
        GetCustomTeamsData(static_cast<int>(mDBTeams->mDefaultTeamCount) + n, &f->customTeams[n],
                           &f->customTeamPlayers[FE_ROSTER_SLOTS * n]);
    f->checkSum = ImageCheckSum(*f);
}

bool cDBManager::SetFranchiseData(tFEFranchiseFile* f)
{
    if (!f || ImageCheckSum(*f) != f->checkSum || !ValidateFranchiseFile(*f))
        return false;
    // The loaded teams replace the custom teams there are. Each goes with
    // its roster's created players, line, line-up, story and bag, so that no
    // table keeps rows of a team that is gone.
    while (mDBTeams->mCustomTeamCount > 0) {
        // Slot 0 is deleted again and again while the teams behind it move up. DeleteTeam has to
        // lower the count, or the loop would not end.
        mDBTeams->DeleteTeam(0);
        mDBRosters->DeleteRoster(0);
        mDBLines->DeleteLine(0);
        mDBLineups->DeleteLineup(0);
        mDBStory->DeleteStory(0);
    }
    for (int n = 0; n < FRANCHISE_TEAMS; ++n) {
        // Empty slots are passed over and each team is added at the end, so gaps close: teams
        // saved in slots 0 and 2 come back as custom teams 0 and 1.
        if (f->customTeams[n].checkSum != 0)
            SetCustomTeamsData(&f->customTeams[n], false, &f->customTeamPlayers[FE_ROSTER_SLOTS * n]);
    }
    return true;
}

// ---- Season and tournament images ------------------------------------------

namespace {

// Removes the season teams with their rosters and line-ups but leaves the season's player copies,
// so the loaders can call it after the saved players are in the table.
void DeleteSeasonTeamsOnly(cDBManager* m)
{
    while (m->mDBTeams->mSeasonCustomTeamCount > 0) {
        m->mDBTeams->DeleteSeasonTeam(0);
        m->mDBRosters->DeleteSeasonRoster(0);
        m->mDBLineups->DeleteSeasonLineup(0);
    }
}

// Copies out the players whose uid lies in the season-copy range, both ends included, and returns
// how many. The search starts behind the default players, and max is the room in out.
unsigned CollectSeasonCopies(cDBPlayers* players, tFEPlayer* out, unsigned max)
{
    unsigned n = 0;
    for (int i = players->mDefaultPlayerCount; i < players->GetTableSize() && n < max; ++i) {
        unsigned uid = players->mPlayerDB[i].uid;
        if (uid >= SEASON_COPY_PLAYER_UID && uid <= SEASON_COPY_UID_LAST)
            out[n++] = players->mPlayerDB[i];
    }
    return n;
}

// Players from a season or tournament image keep their saved uids. A uid
// already in the table (a season still running) is not loaded twice.
void LoadSavedPlayers(cDBPlayers* players, const tFEPlayer* list, unsigned count, bool seasonCreated)
{
    for (unsigned i = 0; i < count; ++i) {
        if (players->GetPlayerIndex(list[i].uid) != DB_EMPTY_UID)
            continue;
        // The list is const and the load functions take a pointer they may write through, so each
        // gets a copy.
        tFEPlayer copy = list[i];
        if (seasonCreated)
            players->LoadSeasonCreatedPlayer(&copy);
        else
            players->LoadSeasonPlayer(&copy);
    }
}

// Copies one team's live rows into the image and converts the copies from indexes to uids. A team
// without rows in the tables leaves the image's fields as they were.
void SaveTeamRows(cDBManager* m, unsigned team, tFERoster* roster, tFERosterStats* stats, tFELineup* lineup)
{
    if (!TeamInTables(m, team))
        return;
    *roster = *m->mDBRosters->GetRoster(team);
    RosterToUids(m->mDBPlayers, roster);
    *stats = *m->mDBRosters->GetRosterStats(team);
    ForUsedTradePlayers(stats, [&](unsigned p) { return ToUid(m->mDBPlayers, p); });
    // The line-up is copied as it is, since its entries are uids already. A null pointer means the
    // caller's image has no line-ups.
    if (lineup)
        *lineup = *m->mDBLineups->GetLineup(team);
}

// The reverse of SaveTeamRows. The image's players must be in the table by now, or their roster
// and trade entries turn into empty ones.
void LoadTeamRows(cDBManager* m, unsigned team, const tFERoster& roster, const tFERosterStats& stats,
                  const tFELineup* lineup)
{
    if (!TeamInTables(m, team))
        return;
    tFERoster* r = m->mDBRosters->GetRoster(team);
    *r = roster;
    RosterToIndexes(m->mDBPlayers, r);
    tFERosterStats* s = m->mDBRosters->GetRosterStats(team);
    *s = stats;
    ForUsedTradePlayers(s, [&](unsigned p) { return ToIndex(m->mDBPlayers, p); });
    if (lineup)
        *m->mDBLineups->GetLineup(team) = *lineup;
}

void CopyImpactPlayersOut(cDBGame* game, tFEImpactPlayer* out)
{
    const tFEImpactPlayer* in = game->GetTeamImpactPlayer();
    for (int i = 0; i < cDBGame::NUM_TEAM_IMPACT_PLAYERS; ++i)
        out[i] = in[i];
}

void CopyImpactPlayersIn(cDBGame* game, const tFEImpactPlayer* in)
{
    tFEImpactPlayer* out = game->GetTeamImpactPlayer();
    for (int i = 0; i < cDBGame::NUM_TEAM_IMPACT_PLAYERS; ++i)
        out[i] = in[i];
}

// The bracket that runs, when it is of that kind.
cDBDataTree* Bracket(eTourneyType type)
{
    // One instance pointer serves both playoffs and round robin, so the type decides whether it is
    // the bracket asked for; otherwise the result is null, as without a bracket.
    cDBDataTree* b = cDBDataTree::mDBDataTreeInstance;
    return b && cDBDataTree::mType == type ? b : nullptr;
}

}  // namespace

void cDBManager::GetSeasonData(tFESeasonFile* f, char* name)
{
    // Saves a season, the playoffs or both. With neither, the image is left untouched, which is
    // how GetSaveImage sees that there is nothing to save. The caller must pass a zeroed image, as
    // the fields of a missing part are not written.
    cDBSeason* s = cDBSeason::mDBSeasonInstance;
    cDBDataTree* p = Bracket(eTourney_PLAYOFF);
    if (!s && !p)
        return;

    CopyName(f->name, sizeof f->name, name);
    // The two flags give three cases: a season alone has both at 0, a season in its playoffs has
    // seasonOver at 1, and playoffs without a season have both at 1.
    if (s) {
        f->seasonOver = 0;
        f->userTeams = s->mUserTeams;
    } else {
        f->playoffOnly = 1;
    }
    if (p) {
        f->seasonOver = 1;
        f->userTeams = p->mUserTeams;
    }
    if (s) {
        std::memcpy(f->seasonTeams, s->mTeams, sizeof f->seasonTeams);
        std::memcpy(static_cast<void*>(f->seasonTeamStats), s->mTeamStats, sizeof f->seasonTeamStats);
        std::memcpy(f->seasonConferences, s->mConferences, sizeof f->seasonConferences);
        std::memcpy(f->divisions, s->mDivisions, sizeof f->divisions);
        CopyImpactPlayersOut(mDBGame, f->impactPlayers);
        f->schedule = mDBSchedule->mData;
        f->playoffLength = static_cast<uint8_t>(s->mPlayoffLength);
        f->tradeDeadline = s->mTradeDeadline;
        f->tradeLogic = s->mTradeLogic;
    }
    // With both running, the bracket's best-of count takes the place of the season's playoff
    // length, as they share one field.
    if (p) {
        std::memcpy(f->playoffTeams, p->mTeams, sizeof p->mTeams);
        std::memcpy(static_cast<void*>(f->playoffTeamStats), p->mTeamStats, sizeof p->mTeamStats);
        std::memcpy(f->playoffConferences, p->mConferences, sizeof f->playoffConferences);
        std::memcpy(static_cast<void*>(f->matchups), p->mMatchups, sizeof f->matchups);
        f->playoffLength = static_cast<uint8_t>(p->mBestOfGamesCount);
        f->round = static_cast<uint8_t>(p->mCurrentRound);
        CopyImpactPlayersOut(mDBGame, f->impactPlayers);
    }

    // Row n belongs to teams[n], not to team n. While a season exists its list is used even in the
    // playoffs, and SetSeasonData must pick the list by the same rule.
    const uint32_t* teams = s ? s->mTeams : p->mTeams;
    int teamCount = s ? SEASON_FILE_TEAMS : BRACKET_TEAMS;
    for (int n = 0; n < teamCount; ++n)
        SaveTeamRows(this, teams[n], &f->rosters[n], &f->rosterStats[n], &f->lineups[n]);
    f->numCustomTeamPlayers =
        static_cast<uint16_t>(CollectSeasonCopies(mDBPlayers, f->customTeamPlayers, SEASON_FILE_COPIED_PLAYERS));
    // Season teams sit behind the default teams and the DB_CUSTOM_TEAMS custom places. No player
    // list is passed, as the season copies are already in customTeamPlayers.
    for (int k = 0; k < DB_SEASON_TEAMS; ++k) {
        f->customTeams[k].checkSum = 0;
        GetCustomTeamsData(static_cast<int>(mDBTeams->mDefaultTeamCount) + DB_CUSTOM_TEAMS + k, &f->customTeams[k],
                           nullptr);
    }

    std::memcpy(static_cast<void*>(f->freeAgents), mDBRosters->mFreeAgentDB, sizeof f->freeAgents);
    int agents = mDBRosters->mFreeAgentCount;
    if (agents > cDBRosters::NUM_FREE_AGENTS)
        agents = cDBRosters::NUM_FREE_AGENTS;
    // The count is held between 0 and the size of the list, since the loops here and in the loader
    // run up to it.
    f->freeAgentsCount = static_cast<uint16_t>(agents < 0 ? 0 : agents);
    // The list was copied whole, but only the counted entries stand for players and are turned
    // into uids.
    for (int i = 0; i < f->freeAgentsCount; ++i)
        f->freeAgents[i].player = static_cast<uint16_t>(ToUid(mDBPlayers, f->freeAgents[i].player));

    std::memset(static_cast<void*>(f->customPlayers), 0, sizeof f->customPlayers);
    int created = 0;
    // Two counters are used, so a missing player leaves no hole: i walks the live list and created
    // the places filled in the image.
    for (int i = 0; i < mDBPlayers->mSeasonCreatedPlayerCount && created < cDBPlayers::MAX_SEASON_CREATED_PLAYERS;
         ++i) {
        tFEPlayer* pl = mDBPlayers->GetSeasonCreatedPlayer(i);
        if (pl)
            f->customPlayers[created++] = *pl;
    }
    f->customPlayersCount = static_cast<uint16_t>(created);
    f->checkSum = ImageCheckSum(*f);
}

bool cDBManager::SetSeasonData(tFESeasonFile* f)
{
    // All tests come first, because below this point the running season, the bracket and the
    // league tables are overwritten step by step with no way back.
    if (!f || ImageCheckSum(*f) != f->checkSum || !ValidateSeasonFile(*f))
        return false;
    cDBSeason* s = nullptr;
    if (!f->playoffOnly) {
        // A new season enters backup mode before anything of the league changes.
        s = cDBSeason::mDBSeasonInstance ? cDBSeason::mDBSeasonInstance : new cDBSeason;
        std::memcpy(s->mTeams, f->seasonTeams, sizeof s->mTeams);
        std::memcpy(static_cast<void*>(s->mTeamStats), f->seasonTeamStats, sizeof s->mTeamStats);
        std::memcpy(s->mConferences, f->seasonConferences, sizeof s->mConferences);
        std::memcpy(s->mDivisions, f->divisions, sizeof s->mDivisions);
        s->mUserTeams = f->userTeams;
        s->mPlayoffLength = f->playoffLength;
        // Any value other than 0 in the file becomes 1, so the live flags hold just the two
        // values.
        s->mTradeDeadline = f->tradeDeadline ? 1 : 0;
        s->mTradeLogic = f->tradeLogic ? 1 : 0;
        CopyImpactPlayersIn(mDBGame, f->impactPlayers);
        mDBSchedule->mData = f->schedule;
    }
    // The image's playoff part is only read (and only checked) when it says
    // the playoffs run; a bracket that exists without them is left alone.
    if (f->seasonOver || f->playoffOnly) {
        cDBDataTree* p = Bracket(eTourney_PLAYOFF);
        // The 7 is a starting value; the best-of count is set from the file a few lines below.
        if (!p)
            p = new cDBPlayoff(7, BRACKET_TEAMS);
        std::memcpy(p->mTeams, f->playoffTeams, sizeof p->mTeams);
        p->mUserTeams = f->userTeams;
        std::memcpy(static_cast<void*>(p->mTeamStats), f->playoffTeamStats, sizeof p->mTeamStats);
        std::memcpy(p->mConferences, f->playoffConferences, sizeof p->mConferences);
        std::memcpy(static_cast<void*>(p->mMatchups), f->matchups, sizeof p->mMatchups);
        p->mBestOfGamesCount = f->playoffLength;
        p->mCurrentRound = f->round;
        CopyImpactPlayersIn(mDBGame, f->impactPlayers);
    }
    // Players come before teams and rosters: the rosters name them by uid, and a uid not yet in
    // the table would turn into an empty slot.
    LoadSavedPlayers(mDBPlayers, f->customTeamPlayers, f->numCustomTeamPlayers, false);
    LoadSavedPlayers(mDBPlayers, f->customPlayers, f->customPlayersCount, true);
    // The image names its teams by index. Those of a running season must go, so that the loaded
    // ones start at the first season slot again and match the indexes they were saved under.
    DeleteSeasonTeamsOnly(this);
    for (tFETeamFile& t : f->customTeams) {
        if (t.checkSum != 0)
            SetCustomTeamsData(&t, true, nullptr);
    }

    const uint32_t* teams = f->playoffOnly ? f->playoffTeams : f->seasonTeams;
    int teamCount = f->playoffOnly ? BRACKET_TEAMS : SEASON_FILE_TEAMS;
    // Comes after the season teams are loaded, because it needs their rows and replaces the
    // rosters they brought with ones found by uid.
    for (int n = 0; n < teamCount; ++n)
        LoadTeamRows(this, teams[n], f->rosters[n], f->rosterStats[n], &f->lineups[n]);

    struct tAgents {
        tFEFreeAgent list[cDBRosters::NUM_FREE_AGENTS];
    };
    // The list is converted in a separate block, so the image keeps its uids and SetFreeAgent gets
    // indexes.
    cScratch<tAgents> agents;
    for (int i = 0; i < f->freeAgentsCount; ++i) {
        agents->list[i] = f->freeAgents[i];
        agents->list[i].player = static_cast<uint16_t>(ToIndex(mDBPlayers, f->freeAgents[i].player));
    }
    mDBRosters->SetFreeAgent(agents->list, f->freeAgentsCount);
    // Ratings come last, when the rosters are in place. Playoffs without a season have no season
    // object to do it.
    if (s)
        s->CalcTeamAttributes();
    return true;
}

void cDBManager::GetTourneyData(tFETourneyFile* f, char* name)
{
    // Without a round robin running nothing is written, and GetSaveImage takes the untouched image
    // as nothing to save.
    cDBDataTree* b = Bracket(eTourney_ROUND_ROBIN);
    if (!b)
        return;
    CopyName(f->name, sizeof f->name, name);
    f->userTeams = b->mUserTeams;
    std::memcpy(f->tourneyTeams, b->mTeams, sizeof f->tourneyTeams);
    std::memcpy(static_cast<void*>(f->tourneyTeamStats), b->mTeamStats, sizeof f->tourneyTeamStats);
    std::memcpy(f->tourneyConferences, b->mConferences, sizeof f->tourneyConferences);
    std::memcpy(f->tourneyGroups, b->mGroups, sizeof f->tourneyGroups);
    std::memcpy(static_cast<void*>(f->matchups), b->mMatchups, sizeof f->matchups);
    f->tourneyLength = static_cast<uint16_t>(b->mBestOfGamesCount);
    f->round = static_cast<uint16_t>(b->mCurrentRound);
    for (int n = 0; n < BRACKET_TEAMS; ++n) {
        unsigned team = b->mTeams[n];
        if (!TeamInTables(this, team))
            continue;
        f->rosters[n] = *mDBRosters->GetRoster(team);
        RosterToUids(mDBPlayers, &f->rosters[n]);
        // The trade entries go as they are: a tournament has no trades.
        f->rosterStats[n] = *mDBRosters->GetRosterStats(team);
    }
    // As with a season, the copied players travel with the image so that the rosters' uids can be
    // found again on load.
    f->numCustomTeamPlayers =
        static_cast<uint16_t>(CollectSeasonCopies(mDBPlayers, f->customTeamPlayers, SEASON_FILE_COPIED_PLAYERS));
    for (int k = 0; k < DB_SEASON_TEAMS; ++k)
        GetCustomTeamsData(static_cast<int>(mDBTeams->mDefaultTeamCount) + DB_CUSTOM_TEAMS + k, &f->customTeams[k],
                           nullptr);
    f->checkSum = ImageCheckSum(*f);
}

bool cDBManager::SetTourneyData(tFETourneyFile* f)
{
    if (!f || ImageCheckSum(*f) != f->checkSum || !ValidateTourneyFile(*f))
        return false;
    // A running round robin is reused and filled from the file; otherwise one is made, whose
    // best-of count of 7 is replaced below.
    cDBDataTree* b = Bracket(eTourney_ROUND_ROBIN);
    if (!b)
        b = new cDBTourney(7, BRACKET_TEAMS);
    b->mUserTeams = f->userTeams;
    std::memcpy(b->mTeams, f->tourneyTeams, sizeof b->mTeams);
    std::memcpy(static_cast<void*>(b->mTeamStats), f->tourneyTeamStats, sizeof b->mTeamStats);
    std::memcpy(b->mConferences, f->tourneyConferences, sizeof b->mConferences);
    std::memcpy(b->mGroups, f->tourneyGroups, sizeof b->mGroups);
    std::memcpy(static_cast<void*>(b->mMatchups), f->matchups, sizeof b->mMatchups);
    b->mBestOfGamesCount = f->tourneyLength;
    b->mCurrentRound = f->round;

    // The same order as for a season: players first, then the old season teams out and the saved
    // ones in, and the rosters by uid at the end.
    LoadSavedPlayers(mDBPlayers, f->customTeamPlayers, f->numCustomTeamPlayers, false);
    DeleteSeasonTeamsOnly(this);
    for (tFETeamFile& t : f->customTeams) {
        if (t.checkSum != 0)
            SetCustomTeamsData(&t, true, nullptr);
    }
    for (int n = 0; n < BRACKET_TEAMS; ++n) {
        unsigned team = f->tourneyTeams[n];
        if (!TeamInTables(this, team))
            continue;
        tFERoster* r = mDBRosters->GetRoster(team);
        *r = f->rosters[n];
        RosterToIndexes(mDBPlayers, r);
        *mDBRosters->GetRosterStats(team) = f->rosterStats[n];
    }
    return true;
}

// ---- Card bytes ------------------------------------------------------------

namespace {

template <class T>
bool FillImage(uint8_t* image, unsigned size, void (*write)(const T&, uint8_t*), T* f)
{
    // The writer is given no length, so the buffer must be known to match before it runs.
    if (size != sizeof(T))
        return false;
    write(*f, image);
    return true;
}

}  // namespace

bool cDBManager::GetSaveImage(eFILE_TYPE type, uint8_t* image, unsigned size, const char* name, bool fromBackup)
{
    if (!image || size != GetSaveImageSize(type))
        return false;
    char saveName[64];
    // A null name becomes an empty one here, and the local copy gives the fill functions the
    // writable string they ask for.
    CopyName(saveName, sizeof saveName, name);
    switch (type) {
    case eSETTINGS_FILE: {
        cScratch<tFEGameFile> f;
        GetGameFile(f.get(), fromBackup);
        return FillImage(image, size, WriteGameFile, f.get());
    }
    case eSEASON_FILE: {
        cScratch<tFESeasonFile> f;
        GetSeasonData(f.get(), saveName);
        // Both fields are tested because a running season may be saved without a name; its
        // checksum then still shows that the image was filled.
        if (f->checkSum == 0 && f->name[0] == 0)
            return false;  // no season and no playoffs: nothing to save
        return FillImage(image, size, WriteSeasonFile, f.get());
    }
    case eTOURNEY_FILE: {
        cScratch<tFETourneyFile> f;
        GetTourneyData(f.get(), saveName);
        if (f->checkSum == 0 && f->name[0] == 0)
            return false;
        return FillImage(image, size, WriteTourneyFile, f.get());
    }
    case eFRANCHISE_FILE: {
        cScratch<tFEFranchiseFile> f;
        GetFranchiseData(f.get());
        return FillImage(image, size, WriteFranchiseFile, f.get());
    }
    default:
        return false;
    }
}

bool cDBManager::SetSaveImage(eFILE_TYPE type, const uint8_t* image, unsigned size)
{
    // The test for 0 is needed by itself: a type without an image has size 0, and a caller passing
    // 0 would otherwise get through.
    if (!image || GetSaveImageSize(type) == 0 || size != GetSaveImageSize(type))
        return false;
    // The raw bytes are checked before they are decoded. The set functions then check the decoded
    // image's checksum and contents again before they change anything. The cast is needed for the
    // parameter's type; the bytes are only read.
    if (!VerifyCheckSum(const_cast<uint8_t*>(image), type))
        return false;
    switch (type) {
    case eSETTINGS_FILE: {
        cScratch<tFEGameFile> f;
        ReadGameFile(image, f.get());
        return SetGameFile(0, f.get());
    }
    case eSEASON_FILE: {
        cScratch<tFESeasonFile> f;
        ReadSeasonFile(image, f.get());
        return SetSeasonData(f.get());
    }
    case eTOURNEY_FILE: {
        cScratch<tFETourneyFile> f;
        ReadTourneyFile(image, f.get());
        return SetTourneyData(f.get());
    }
    case eFRANCHISE_FILE: {
        cScratch<tFEFranchiseFile> f;
        ReadFranchiseFile(image, f.get());
        return SetFranchiseData(f.get());
    }
    default:
        return false;
    }
}

// ---- Mode backups ----------------------------------------------------------

void cDBManager::BackupMode()
{
    // Only the outermost call takes the backups. A playoff begun inside a season raises the count
    // from 1 to 2 and copies nothing, or the season's league would replace the one from before it.
    if (mBackup == 0) {
        mDBTeams->BackupCustomTeams();
        mDBRosters->BackupRoster();
        mDBLines->BackupLines();
        mDBLineups->BackupLineups();
        mDBPlayers->BackupPlayers();
        mDBEquipment->BackupHockeyBags();
        mDBGame->Backup();
        // Follows BackupRoster, so that the backup is taken while the figures from before the mode
        // are still there.
        mDBRosters->ClearStats();
    }
    ++mBackup;
}

void cDBManager::RestoreMode()
{
    // A call without a matching BackupMode does nothing, which also keeps the count from falling
    // below zero.
    if (mBackup == 0)
        return;
    // Inner modes just count down: from 2 the first call gives 1 and returns, and the second gives
    // 0 and brings the league back.
    if (--mBackup != 0)
        return;
    // What the mode added, its created players, teams and player copies, is removed before the
    // stores put their backups back.
    mDBPlayers->ResetSeasonCreatedPlayers();
    DeleteSeasonTeamsOnly(this);
    mDBPlayers->DeleteSeasonPlayers();
    mDBTeams->RestoreCustomTeams();
    mDBRosters->RestoreRoster();
    mDBLines->RestoreLines();
    mDBLineups->RestoreLineups();
    mDBGame->InitSoundSettings();
    // The team ratings are worked out from the restored tables, so this stays after the restores.
    mDBTeams->CalcAllTeamsAttributes();
}

// Frees what is still kept if the manager goes while online play runs. It is defined here because
// tOnlineKeep is a complete type only in this file.
cDBManager::~cDBManager() { delete mOnlineKeep; }

void cDBManager::EnterOnlineMode()
{
    // Online play may be entered more than once; only the first entry keeps the league, since
    // later ones would find the disc's tables in place.
    if (mOnlineBackupCount == 0) {
        delete mOnlineKeep;
        mOnlineKeep = new tOnlineKeep;
        tOnlineKeep& keep = *mOnlineKeep;
        cDBRosters* rosters = mDBRosters;
        const size_t teams = static_cast<size_t>(rosters->GetTableSize());
        keep.rosters.assign(rosters->mRosterDB, rosters->mRosterDB + teams);
        keep.stats.assign(rosters->mRosterStatsDB, rosters->mRosterStatsDB + teams);
        keep.agents.assign(rosters->mFreeAgentDB, rosters->mFreeAgentDB + cDBRosters::NUM_FREE_AGENTS);
        keep.agentCount = rosters->mFreeAgentCount;
        keep.createdAgents = rosters->mCreatedFreeAgentCount;
        keep.lineups.assign(mDBLineups->mLineupDB, mDBLineups->mLineupDB + mDBLineups->GetTableSize());
        keep.usableLineups = mDBLineups->mUsableLineupCount;
        // Settings lent to a match are the player's own, whatever is live.
        mDBGame->GetSettings(&keep.settings);
        // The last of the copies. Everything after this changes live data, so anything more to be
        // kept has to be taken above.
        KeepMatchTables(this, &keep);

        // Inside a season the stores' backups hold the league from before
        // it, for the season's end: they stay so.
        if (mBackup == 0)
            mDBGame->Backup();
        mDBGame->SetDefaultGameSettings(false);
        mDBGame->ResetGameData();
        if (mBackup == 0) {
            mDBRosters->BackupRoster();
            mDBRosters->BackupFreeAgent();
            mDBLineups->BackupLineups();
        }
        // Overwrites the live tables, so it comes after both the copies kept here and the stores'
        // backups.
        PutDiscMatchTables(this);
        // The profiles are backed up before they are emptied; a save made meanwhile reads them
        // from that backup.
        mDBUsers->BackupUsers();
        mDBUsers->EmptyDatabase();
    }
    ++mOnlineBackupCount;
}

void cDBManager::ExitOnlineMode()
{
    if (mOnlineBackupCount == 0)
        return;
    // Leaving an inner level changes nothing; the league comes back when the count reaches 0.
    if (--mOnlineBackupCount != 0)
        return;
    // Settings still lent to an online match end with online play.
    mDBGame->TakeBackOwnSettings();
    if (!mOnlineKeep)
        return;
    const tOnlineKeep& keep = *mOnlineKeep;
    mDBGame->RestoreSettings(keep.settings, true);
    cDBRosters* rosters = mDBRosters;
    // The kept rows go over the live tables entry for entry, so custom and season rows return with
    // the league's.
    std::copy(keep.rosters.begin(), keep.rosters.end(), rosters->mRosterDB);
    std::copy(keep.stats.begin(), keep.stats.end(), rosters->mRosterStatsDB);
    std::copy(keep.agents.begin(), keep.agents.end(), rosters->mFreeAgentDB);
    rosters->mFreeAgentCount = keep.agentCount;
    rosters->mCreatedFreeAgentCount = keep.createdAgents;
    std::copy(keep.lineups.begin(), keep.lineups.end(), mDBLineups->mLineupDB);
    mDBLineups->mUsableLineupCount = keep.usableLineups;
    RestoreMatchTables(this, keep);
    mDBUsers->RestoreUsers();
    delete mOnlineKeep;
    // The pointer must be null again, because GetGameFile takes a kept league as the sign that
    // online play is running.
    mOnlineKeep = nullptr;
}
