// What a save image must satisfy beyond its checksum before the database
// takes anything from it. The checksum only shows that the bytes are the ones
// written; a card can still carry an image made elsewhere, so every count
// that bounds a loop and every index that picks an array entry is checked
// here, and an image that fails is refused whole.
#include "Global/src/db/DBSaveImages.h"

#include <cstring>

#include "Global/src/pad/GlobalPad.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"

namespace {

// Returns false in every case, so a check can warn and fail in one statement, and each caller up
// the chain passes that false on. The value is printed unsigned: a signed -2 cast by its caller
// shows as 4294967294.
bool Refuse(const char* image, const char* what, unsigned value)
{
    char text[160];
    bSNPrintf(text, sizeof text, "%s refused: %s (%u)", image, what, value);
    eeWarn(text);
    return false;
}

// Gives 0 while there is no database or team table. Every index is then out of range, since even 0
// >= 0 holds, so an image whose team indexes are looked at is refused rather than accepted
// unchecked.
unsigned TeamTableSize() { return pDBManager && pDBManager->mDBTeams ? pDBManager->mDBTeams->GetTableSize() : 0; }
// As with the teams, 0 stands for a table that isn't there; roster entries then pass only if they
// equal DB_EMPTY_UID.
unsigned PlayerTableSize()
{
    return pDBManager && pDBManager->mDBPlayers ? static_cast<unsigned>(pDBManager->mDBPlayers->GetTableSize()) : 0;
}

// N comes from the array's own type, so the scan stops at the field's last byte and never runs
// into the next field. It takes arrays only; a plain pointer won't compile.
template <size_t N>
bool Terminated(const char (&text)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (text[i] == 0)
            return true;
    }
    return false;
}

bool CheckPad(const char* image, const tFEPad& pad)
{
    for (const auto& row : pad.padMapping) {
        for (uint32_t action : row) {
            if (action >= PAD_NUM_ACTIONS)
                return Refuse(image, "a user's button gives an unknown action", action);
        }
    }
    return true;
}

bool CheckGame(const char* image, const tFEGame& g)
{
    unsigned teams = TeamTableSize();
    // Both teams are checked whether or not the game was played. The warning gives the home team
    // if that one is out of range, otherwise the away team.
    if (g.homeTeam >= teams || g.awayTeam >= teams)
        return Refuse(image, "a game names a team outside the table", g.homeTeam >= teams ? g.homeTeam : g.awayTeam);
    // The star is named by his player uid, as the post-game update and the
    // simulator write it.
    if (g.starRoster > 0xFFFFu && g.IsPlayed())
        return Refuse(image, "a game's star is not a player", g.starRoster);
    return true;
}

// Looks at the counts and indexes only, not at the games. Callers must run it before they loop
// over mGamesDB, because mDefaultGamesCount bounds that loop; maxGames is the capacity of the
// caller's own game table.
bool CheckScheduleHeader(const char* image, const tScheduleDataA& s, unsigned maxGames)
{
    if (s.mDefaultGamesCount > maxGames)
        return Refuse(image, "schedule game count", s.mDefaultGamesCount);
    // The next game may equal the count, one past the last entry: with 82 games, 82 passes and 83
    // is refused. An empty schedule can only hold 0.
    if (s.mGameIndex > s.mDefaultGamesCount)
        return Refuse(image, "schedule's next game", s.mGameIndex);
    // A month's first game indexes the game table; an empty schedule keeps
    // zeros there.
    for (uint16_t m : s.mMonthIndex) {
        // Compared with the table's capacity, not with the game count: against a count of 0, the
        // zeros of an empty schedule would be refused. 0xFFFF passes as a value that names no
        // game.
        if (m != 0xFFFF && m >= maxGames)
            return Refuse(image, "schedule month index", m);
    }
    return true;
}

bool CheckPlayer(const char* image, const tFEPlayer& p)
{
    // The position has to be checked first, because it decides which style limit applies below.
    if (p.position >= ePOSITION_COUNT)
        return Refuse(image, "player position", p.position);
    // Goalies have their own set of styles, so the same playStyle number can be valid for one
    // position and refused for another.
    unsigned styles = p.position == eGOALIE ? NUM_GOALIE_STYLES : NUM_PLAYER_STYLES;
    if (p.playStyle >= styles)
        return Refuse(image, "player play style", p.playStyle);
    return true;
}

// A roster as player-table indexes (the settings and team images).
bool CheckIndexRoster(const char* image, const tFERoster& r)
{
    unsigned players = PlayerTableSize();
    for (uint16_t p : r.players) {
        // The empty marker is tested before the table size, since an unfilled slot is legal
        // however many players the table holds.
        if (p != DB_EMPTY_UID && p >= players)
            return Refuse(image, "roster player index", p);
    }
    if (r.captainIndex >= FE_ROSTER_ENTRIES)
        return Refuse(image, "captain's roster slot", r.captainIndex);
    return true;
}

// Rosters saved as uids: unknown uids simply leave their slot empty when
// loaded, so only the captain's slot can reach out of the array.
bool CheckUidRoster(const char* image, const tFERoster& r)
{
    if (r.captainIndex >= FE_ROSTER_ENTRIES)
        return Refuse(image, "captain's roster slot", r.captainIndex);
    return true;
}

// Trade entries name their players by uid in a season image, which the
// loader looks up; a tournament image keeps them as table indexes, which
// must then lie inside the table.
bool CheckRosterStats(const char* image, const tFERosterStats& s, bool indexes)
{
    unsigned teams = TeamTableSize();
    unsigned players = PlayerTableSize();
    for (const tFETradeSummary& t : s.trades) {
        // 0xFF in fromTeam marks an entry without a trade; its other fields are not looked at, so
        // they may hold anything.
        if (t.fromTeam == 0xFF)
            continue;
        // toTeam may be 0xFF by itself, and the entry's count and players are still checked then.
        if (t.fromTeam >= teams || (t.toTeam != 0xFF && t.toTeam >= teams))
            return Refuse(image, "trade between teams outside the table", t.fromTeam);
        if (t.count > 3)
            return Refuse(image, "players in one trade", t.count);
        // The flag sits in the loop condition, so the loop doesn't run at all for uids. With
        // indexes, all three slots are checked whatever count says: a trade of one player still
        // needs DB_EMPTY_UID or a valid index in the other two.
        for (int i = 0; indexes && i < 3; ++i) {
            if ((t.fromPlayers[i] != DB_EMPTY_UID && t.fromPlayers[i] >= players) ||
                (t.toPlayers[i] != DB_EMPTY_UID && t.toPlayers[i] >= players))
                return Refuse(image, "traded player index", t.fromPlayers[i]);
        }
    }
    return true;
}

bool CheckMatchups(const char* image, const tPlayoffMatchup (&m)[PLAYOFF_MATCHUPS])
{
    for (const tPlayoffMatchup& mu : m) {
        // Games of a matchup that isn't set are skipped, so leftovers there don't cause a refusal.
        if (!mu.matchupSet)
            continue;
        for (const tFEGame& g : mu.games) {
            // Only outcomes numbered below NOT_PLAYED have their teams and star checked; other
            // entries of the series may be unfilled.
            if (g.outcome < tFEGame::NOT_PLAYED && !CheckGame(image, g))
                return false;
        }
    }
    return true;
}

// Both dimensions are taken from the array, so the same check serves the 2 x 15, 2 x 8 and 4 x 4
// tables and always covers every cell. The limit itself is refused: with 30, 29 is the highest
// value to pass.
template <size_t N, size_t M>
bool CheckBelow(const char* image, const char* what, const uint32_t (&a)[N][M], unsigned limit)
{
    for (const auto& row : a) {
        for (uint32_t v : row) {
            if (v >= limit)
                return Refuse(image, what, v);
        }
    }
    return true;
}

// Takes a pointer and a length because an array can be longer than its used part: playoffTeams has
// 30 entries, of which 16 are checked. The caller must keep n within the array.
bool CheckTeamList(const char* image, const uint32_t* teams, int n)
{
    unsigned size = TeamTableSize();
    for (int i = 0; i < n; ++i) {
        if (teams[i] >= size)
            return Refuse(image, "team index", teams[i]);
    }
    return true;
}

// The caller must have checked count against the array first. Both ends of the uid range are
// included, and a count of 0 passes.
bool CheckCopiedPlayers(const char* image, const tFEPlayer* players, unsigned count, uint32_t low, uint32_t high)
{
    for (unsigned i = 0; i < count; ++i) {
        uint32_t uid = players[i].uid;
        if (uid < low || uid > high)
            return Refuse(image, "saved player uid outside its range", uid);
        // Each uid is compared with all those before it, so a uid stands for one saved player
        // only. A full list of 368 takes 67,528 comparisons.
        for (unsigned j = 0; j < i; ++j) {
            if (players[j].uid == uid)
                return Refuse(image, "saved player uid twice", uid);
        }
        if (!CheckPlayer(image, players[i]))
            return false;
    }
    return true;
}

bool CheckSeasonTeams(const char* image, const tFETeamFile (&teams)[DB_SEASON_TEAMS])
{
    for (const tFETeamFile& t : teams) {
        if (t.checkSum == 0)
            continue;
        // The entry carries its own checksum inside the larger image, taken over its card bytes,
        // and it must match before the team's contents are checked.
        if (t.checkSum != ImageCheckSum(t))
            return Refuse(image, "a season team's own checksum", t.checkSum);
        if (!ValidateTeamFile(t, false))
            return false;
    }
    return true;
}

// The tuning block's floats feed the match's arithmetic, and some become
// integers there; each must lie inside the range its option slider gives
// (a NaN lies inside none).
bool CheckTuning(const char* image, const tAdvancedSettings& a)
{
    // Member pointers let one loop read the same field from the block and from both limit blocks.
    // A float that isn't listed here is not checked.
    static float tAdvancedSettings::* const floats[] = {
        &tAdvancedSettings::turboSpeed,          &tAdvancedSettings::openShotBonus,
        &tAdvancedSettings::unused_hotSpotBonus, &tAdvancedSettings::hittingPower,
        &tAdvancedSettings::afterWhistleTime,    &tAdvancedSettings::pokeCheckFrequency,
        &tAdvancedSettings::hittingFrequency,    &tAdvancedSettings::dekeFrequency,
        &tAdvancedSettings::guardPuckFrequency,  &tAdvancedSettings::unused_shotSpeed,
        &tAdvancedSettings::shotAccuracy,        &tAdvancedSettings::unused_passSpeed,
        &tAdvancedSettings::passAccuracy,        &tAdvancedSettings::passInterceptions,
        &tAdvancedSettings::puckCollisions,      &tAdvancedSettings::puckRetention,
        &tAdvancedSettings::punchDamage,         &tAdvancedSettings::blockDamage,
        &tAdvancedSettings::g_fatigue,           &tAdvancedSettings::g_rebounds,
        &tAdvancedSettings::g_fatigueBonusTime,  &tAdvancedSettings::g_fatigueBonusShots,
        &tAdvancedSettings::g_fatigueBonusAttribute, &tAdvancedSettings::g_fatigueBonusOneTimer,
        &tAdvancedSettings::breakAwayBonus,      &tAdvancedSettings::fakeShotBonus,
    };
    for (float tAdvancedSettings::* field : floats) {
        const float v = a.*field;
        // The condition is written as "not inside" on purpose. For a NaN both comparisons are
        // false, so the negation refuses it; v < min || v > max would let it through. The limits
        // themselves are allowed.
        if (!(v >= gMinSettings.*field && v <= gMaxSettings.*field)) {
            // The table holds no field names, so the warning gives the field's distance from the
            // start of the block: a float 8 bytes in is reported as 8.
            const unsigned at = static_cast<unsigned>(reinterpret_cast<const char*>(&(a.*field)) -
                                                      reinterpret_cast<const char*>(&a));
            return Refuse(image, "a tuning value outside its range, at byte", at);
        }
    }
    return true;
}

}  // namespace

bool ValidateSavedPlayer(const tFEPlayer& p) { return CheckPlayer("team save", p); }

bool ValidateSettingsFile(const tFESettingsFile& f)
{
    const char* image = "settings save";
    // A holder's name may run on into the reserved bytes, but must end
    // inside the record.
    for (const tFERecord& r : f.records) {
        // The record is turned back into its card bytes, so that the name and the reserved bytes
        // after it can be searched as one run. The search starts at byte 4, behind the record's
        // first word.
        uint8_t bytes[FE_RECORD_SIZE];
        WriteFERecord(r, bytes);
        if (std::memchr(bytes + 4, 0, FE_RECORD_SIZE - 4) == nullptr)
            return Refuse(image, "a record holder's name without its end", 0);
    }
    for (const tFEUser& u : f.users) {
        // The list ends at the first empty name, so the pads of later entries are not checked.
        if (u.name[0] == 0)
            break;
        if (!CheckPad(image, u.padMappingArray))
            return false;
    }
    return CheckTuning(image, f.settings.advanced);
}

bool ValidateGameFile(const tFEGameFile& f)
{
    if (!ValidateSettingsFile(f.settings))
        return false;
    for (const tFERoster& r : f.tkbRosters) {
        if (!CheckIndexRoster("settings save", r))
            return false;
    }
    return true;
}

// With withPlayers the image carries the players themselves, as a franchise does, and the saved
// roster indexes are left unchecked. Without it they must fit the current player table.
bool ValidateTeamFile(const tFETeamFile& f, bool withPlayers)
{
    const char* image = "team save";
    const tFETeam& t = f.team;
    if (!Terminated(t.city) || !Terminated(t.name) || !Terminated(t.fullName) || !Terminated(t.abbr) ||
        !Terminated(t.stadium) || !Terminated(t.hometown))
        return Refuse(image, "a team name without its end", 0);
    if (t.division >= NUM_DIVISIONS)
        return Refuse(image, "division", t.division);
    // The statistics keep a captain's slot of their own, apart from the roster's, and this one is
    // checked in both modes.
    if (f.stats.captainIndex >= FE_ROSTER_ENTRIES)
        return Refuse(image, "captain's roster slot", f.stats.captainIndex);
    if (!withPlayers && !CheckIndexRoster(image, f.roster))
        return false;
    const tFEStory& s = f.story;
    if (s.teamEquipmentLevel >= EQUIPMENT_LEVELS)
        return Refuse(image, "equipment level", s.teamEquipmentLevel);
    for (uint8_t wearer : s.heroEquipmentPlayerIndices) {
        // A wearer is a roster slot, not a player index: 0 to 22 of the 23 slots, or 0xFF for
        // nobody.
        if (wearer != 0xFF && wearer >= FE_ROSTER_SLOTS)
            return Refuse(image, "hero equipment wearer", wearer);
    }
    if (!CheckScheduleHeader(image, s.schedule, FRANCHISE_GAMES))
        return false;
    for (unsigned g = 0; g < s.schedule.mDefaultGamesCount; ++g) {
        if (!CheckGame(image, s.schedule.mGamesDB[g]))
            return false;
    }
    return true;
}

bool ValidateFranchiseFile(const tFEFranchiseFile& f)
{
    const char* image = "franchise save";
    for (int n = 0; n < FRANCHISE_TEAMS; ++n) {
        const tFETeamFile& t = f.customTeams[n];
        // An unused entry is skipped together with its 23 players.
        if (t.checkSum == 0)
            continue;
        // A team whose own checksum fails would be skipped on its own; the
        // franchise is refused whole instead, so that a damaged file never
        // loads as a smaller franchise over nothing.
        if (t.checkSum != ImageCheckSum(t))
            return Refuse(image, "a team's own checksum", static_cast<unsigned>(n));
        if (!ValidateTeamFile(t, true))
            return false;
        for (int i = 0; i < FE_ROSTER_SLOTS; ++i) {
            // Team n's players start at 23 x n: slot 5 of team 2 is entry 51, and the last slot of
            // team 4 is 114, the end of the 115 entries.
            const tFEPlayer& p = f.customTeamPlayers[FE_ROSTER_SLOTS * n + i];
            // A uid of 0 marks an empty slot, whose other fields don't matter.
            if (p.uid != 0 && !CheckPlayer(image, p))
                return false;
        }
    }
    return true;
}

bool ValidateSeasonFile(const tFESeasonFile& f)
{
    const char* image = "season save";
    if (f.seasonOver > 1 || f.playoffOnly > 1)
        return Refuse(image, "season state", f.seasonOver > 1 ? f.seasonOver : f.playoffOnly);
    // The three counts are checked before anything else uses them, because they bound the player
    // loops further down.
    if (f.numCustomTeamPlayers > SEASON_FILE_COPIED_PLAYERS)
        return Refuse(image, "copied player count", f.numCustomTeamPlayers);
    if (f.freeAgentsCount > cDBRosters::NUM_FREE_AGENTS)
        return Refuse(image, "free agent count", f.freeAgentsCount);
    if (f.customPlayersCount > cDBPlayers::MAX_SEASON_CREATED_PLAYERS)
        return Refuse(image, "season-created player count", f.customPlayersCount);
    if (!f.playoffOnly) {
        if (!CheckTeamList(image, f.seasonTeams, SEASON_FILE_TEAMS))
            return false;
        // These tables hold positions among the image's own 30 teams, not team-table indexes,
        // hence the fixed limit.
        if (!CheckBelow(image, "conference slot", f.seasonConferences, SEASON_FILE_TEAMS) ||
            !CheckBelow(image, "division slot", f.divisions, SEASON_FILE_TEAMS))
            return false;
        if (!CheckScheduleHeader(image, f.schedule, SCHEDULE_MAX_GAMES))
            return false;
        for (unsigned g = 0; g < f.schedule.mDefaultGamesCount; ++g) {
            if (!CheckGame(image, f.schedule.mGamesDB[g]))
                return false;
        }
    }
    // A season in its playoffs passes through both this block and the one above; a playoff-only
    // image through this one alone, and a season still in its regular games skips it.
    if (f.seasonOver || f.playoffOnly) {
        if (!CheckTeamList(image, f.playoffTeams, BRACKET_TEAMS))
            return false;
        if (!CheckBelow(image, "bracket conference entry", f.playoffConferences, BRACKET_TEAMS))
            return false;
        // Rounds count from 0: 16 teams need four, with 8 + 4 + 2 + 1 = 15 series, which is
        // PLAYOFF_MATCHUPS.
        if (f.round > 3)
            return Refuse(image, "playoff round", f.round);
        if (!CheckMatchups(image, f.matchups))
            return false;
    }
    // Checked even before the playoffs begin. A series has room for seven games, and one of 0
    // games is refused too.
    if (f.playoffLength == 0 || f.playoffLength > PLAYOFF_MATCHUP_GAMES)
        return Refuse(image, "games per series", f.playoffLength);
    for (int n = 0; n < SEASON_FILE_TEAMS; ++n) {
        if (!CheckUidRoster(image, f.rosters[n]) || !CheckRosterStats(image, f.rosterStats[n], false))
            return false;
    }
    if (!CheckCopiedPlayers(image, f.customTeamPlayers, f.numCustomTeamPlayers, SEASON_COPY_PLAYER_UID, 0xFFFE))
        return false;
    // The upper end lies just below the first copied uid, so a created and a copied player can
    // never share a uid.
    if (!CheckCopiedPlayers(image, f.customPlayers, f.customPlayersCount, SEASON_CREATED_PLAYER_UID,
                            SEASON_COPY_PLAYER_UID - 1))
        return false;
    for (const tFEImpactPlayer& ip : f.impactPlayers) {
        if (ip.impactPlayerCount > tFEImpactPlayer::MAX_IMPACT_PLAYERS)
            return Refuse(image, "impact players of a team", ip.impactPlayerCount);
        // Every slot is checked, not just the first impactPlayerCount; -1 is accepted as no
        // player.
        for (int32_t slot : ip.rosterIndex) {
            if (slot < -1 || slot >= FE_ROSTER_ENTRIES)
                return Refuse(image, "impact player's roster slot", static_cast<unsigned>(slot));
        }
    }
    return CheckSeasonTeams(image, f.customTeams);
}

bool ValidateTourneyFile(const tFETourneyFile& f)
{
    const char* image = "tournament save";
    if (f.numCustomTeamPlayers > SEASON_FILE_COPIED_PLAYERS)
        return Refuse(image, "copied player count", f.numCustomTeamPlayers);
    if (!CheckTeamList(image, f.tourneyTeams, BRACKET_TEAMS))
        return false;
    // Both the conferences and the groups refer to the 16 bracket entries, not to the team table.
    if (!CheckBelow(image, "bracket conference entry", f.tourneyConferences, BRACKET_TEAMS) ||
        !CheckBelow(image, "group entry", f.tourneyGroups, BRACKET_TEAMS))
        return false;
    if (f.tourneyLength == 0 || f.tourneyLength > PLAYOFF_MATCHUP_GAMES)
        return Refuse(image, "games per series", f.tourneyLength);
    if (f.round > 3)
        return Refuse(image, "round", f.round);
    if (!CheckMatchups(image, f.matchups))
        return false;
    // rosterStats has 30 entries but only the first 16 are used, so the loop stops there. Passing
    // true has the traded players checked as table indexes.
    for (int n = 0; n < BRACKET_TEAMS; ++n) {
        if (!CheckUidRoster(image, f.rosters[n]) || !CheckRosterStats(image, f.rosterStats[n], true))
            return false;
    }
    if (!CheckCopiedPlayers(image, f.customTeamPlayers, f.numCustomTeamPlayers, SEASON_COPY_PLAYER_UID, 0xFFFE))
        return false;
    return CheckSeasonTeams(image, f.customTeams);
}
