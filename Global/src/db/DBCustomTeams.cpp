// Custom teams: building one from an existing team, finishing a created
// one, season copies, and deleting them with everything they own.
#include "Global/src/db/DBCustomTeams.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"

namespace {

// Player types, named after the style each one gives.
enum : int32_t {
    // The values index kPlayStyleMap and fill AutoTeamPlayerTypes, so a new or moved type needs
    // its map entry moved with it.
    kSniper = 0,
    kSpeedster = 1,
    kPlaymaker = 2,
    kOffensive = 3,
    kPowerforward = 4,
    kAllaround = 5,
    kDefensive = 6,
    kEnforcer = 7,
    kGrinder = 8,
    kGritty = 9,
    kPuckhandler = 10,
    kStandup = 11,
    kPositional = 12,
    kButterfly = 13,
    kAllaroundGoalie = 14,
};

// F, D and G pair a type with the position kind it is offered to, so one skater type can serve
// both forwards and defenders in the table.
constexpr tAutoTeamPlayerType F(int32_t type)
{
    return {type, eATP_FORWARD};
}
constexpr tAutoTeamPlayerType D(int32_t type)
{
    return {type, eATP_DEFENSE};
}
constexpr tAutoTeamPlayerType G(int32_t type)
{
    return {type, eATP_GOALIE};
}
// Ends a row of AutoTeamPlayerTypes. Its type is one past the last index of kPlayStyleMap, so it
// must be tested for before the map is read.
constexpr tAutoTeamPlayerType kEnd = {AUTO_TEAM_TYPE_END, 0};

// Gives null when the player store does not exist, so callers test the result before using it.
tFEPlayer* PlayerAt(unsigned index)
{
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    return players ? players->GetPlayer(static_cast<int>(index)) : nullptr;
}

// A kind that is neither goalie nor defense is taken as forward, which both centres and wings
// satisfy.
bool Fits(const tFEPlayer* p, int32_t kind)
{
    if (kind == eATP_GOALIE)
        return p->position == eGOALIE;
    if (kind == eATP_DEFENSE)
        return p->position == eDEFENSE;
    return p->position == eCENTER || p->position == eWING;
}

// The spoken name of a surname: the nickname table's entry of that name,
// else its first entry.
uint16_t NicknameOf(const char* lastName)
{
    // The surname may fill its field with no terminator; the extra zeroed byte guarantees one for
    // the lookup.
    char name[sizeof(tFEPlayer::lastName) + 1] = {};
    std::memcpy(name, lastName, sizeof(tFEPlayer::lastName));
    int i = FindPlayerNickNameIndex(name);
    return static_cast<uint16_t>(gPlayerNickNames[i < 0 ? 0 : i].id);
}

// Gives the players of a new team their style: each entry takes the first
// player of its position kind not yet restyled, in roster order.
void RestylePlayers(const tFERoster& roster, eAutoTeamStyle style)
{
    // Marked by roster slot, so a player restyled by one entry is passed over by the later ones.
    bool taken[FE_ROSTER_SLOTS] = {};
    for (int e = 0; e < AUTO_TEAM_TYPES; ++e) {
        const tAutoTeamPlayerType& entry = AutoTeamPlayerTypes[style][e];
        // The rows hold 20 entries and then kEnd. The two places left over are zero, which would
        // read as two more forward snipers if the loop did not stop here.
        if (entry.type >= AUTO_TEAM_TYPE_END || entry.type < 0)
            break;
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            tFEPlayer* p = PlayerAt(roster.players[slot]);
            // An entry that finds no free player of its kind is dropped: with one goalie on the
            // roster, the first goalie entry takes him and the second changes nobody. Players
            // beyond the entries keep the style they were copied with.
            if (!p || taken[slot] || !Fits(p, entry.position))
                continue;
            // The style is stored first and the overall is worked out last, after the base
            // attributes have been rebuilt from the player's height and weight.
            p->playStyle = kPlayStyleMap[entry.type];
            cDBPlayers::CalcBaseAttributes(p, p->heightIn, p->weightLbs);
            cDBPlayers::CalcOverall(p);
            taken[slot] = true;
            break;
        }
    }
}

}  // namespace

// Indexed by player type. Skater types use each of the values 0 to 8 once and goalie types reuse 0
// to 5, so a stored playStyle means something only together with the position: 3 is a sniper on a
// skater and a puckhandler on a goalie.
const uint8_t kPlayStyleMap[AUTO_TEAM_TYPE_END] = {3, 2, 4, 8, 6, 5, 7, 0, 1, 4, 3, 2, 0, 1, 5};

// One row for each eAutoTeamStyle, in the order of that enum. Each row asks for 12 forwards, 6
// defenders and 2 goalies. The order within a row counts, because earlier entries take the players
// in the earlier roster slots.
const tAutoTeamPlayerType AutoTeamPlayerTypes[eATS_COUNT][AUTO_TEAM_TYPES] = {
    {F(kSniper), F(kSniper), F(kSniper), F(kSniper), F(kSpeedster), F(kSpeedster), D(kSpeedster), D(kSpeedster),
     F(kPlaymaker), F(kPlaymaker), D(kPlaymaker), D(kPlaymaker), F(kOffensive), F(kOffensive), D(kOffensive),
     D(kOffensive), F(kPowerforward), F(kAllaround), G(kGritty), G(kPuckhandler), kEnd},
    {F(kPowerforward), F(kPowerforward), F(kPowerforward), F(kPowerforward), F(kAllaround), F(kAllaround),
     D(kAllaround), F(kGrinder), F(kGrinder), D(kGrinder), D(kGrinder), F(kDefensive), F(kDefensive), D(kDefensive),
     D(kDefensive), F(kEnforcer), F(kEnforcer), D(kEnforcer), G(kStandup), G(kPositional), kEnd},
    {F(kSniper), D(kSniper), F(kSpeedster), F(kSpeedster), F(kPlaymaker), D(kPlaymaker), F(kOffensive),
     D(kOffensive), F(kPowerforward), F(kPowerforward), F(kAllaround), D(kAllaround), F(kGrinder), F(kGrinder),
     D(kDefensive), D(kDefensive), F(kEnforcer), F(kEnforcer), G(kAllaroundGoalie), G(kButterfly), kEnd},
};

// Works in stages that depend on each other: the team record first, then copies of the players on
// its roster, then the line-up translated to their uids, and last the restyling and the team's
// attributes.
int AutoBuildTeamFromExisting(const char* name, unsigned team, eAutoTeamStyle style)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    tFETeam* source = teams ? teams->GetTeam(static_cast<int>(team)) : nullptr;
    // The team index is checked against the roster table as well as the team table, because the
    // roster is dereferenced further down without a null test. The style is checked because it
    // selects a table row.
    if (!source || !rosters || !players || team >= static_cast<unsigned>(rosters->GetTableSize()) ||
        style < 0 || style >= eATS_COUNT)
        return static_cast<int>(DB_PLAYER_TABLE_FULL);

    // Edits a local copy, so the source team keeps its own name, logo and division.
    tFETeam t = *source;
    // The name is the user's typing: it is cut to the field.
    if (name)
        bSNPrintf(t.name, sizeof t.name, "%s", name);
    else
        bSNPrintf(t.name, sizeof t.name, "team %d", bRandom(100, &bDefaultSeed));
    std::memcpy(t.city, t.name, sizeof t.city);
    bSNPrintf(t.fullName, sizeof t.fullName, "%s", t.name);
    // Zeroed first so that a short name leaves no letters of the source team's abbreviation:
    // "Bears" gives "Bea", while "Al" gives just "Al".
    std::memset(t.abbr, 0, sizeof t.abbr);
    for (int i = 0; i < 3 && t.city[i]; ++i)
        t.abbr[i] = t.city[i];

    // With bRandom(n) giving 0 to n - 1, as the table pick for the nickname needs, the logo falls
    // in 107 to 148, hotSpotX in -5 to 4 and hotSpotY in 6 to 9.
    t.teamLogoIndex = static_cast<uint8_t>(107 + bRandom(42, &bDefaultSeed));
    t.stadiumIndex = static_cast<uint8_t>(bRandom(30, &bDefaultSeed));
    t.established = 103;
    t.division = static_cast<uint8_t>(bRandom(NUM_DIVISIONS, &bDefaultSeed));
    t.hotSpotX = static_cast<int8_t>(bRandom(10, &bDefaultSeed) - 5);
    t.hotSpotY = static_cast<int8_t>(bRandom(4, &bDefaultSeed) + 6);
    t.nicknameID = static_cast<uint8_t>(gTeamNickNames[bRandom(NUM_TEAM_NICKNAMES, &bDefaultSeed)].id);

    int result = teams->CreateTeam(&t);
    if (result == static_cast<int>(DB_TEAM_TABLE_FULL))
        return result;
    // The new team is the last custom one, and the counts already include it: 40 default teams and
    // 3 custom teams after the creation give index 42.
    unsigned n = teams->mDefaultTeamCount + teams->mCustomTeamCount - 1;

    // Held by value because it is read twice, for copying the players and again for pairing the
    // uids, with roster changes in between.
    const tFERoster sourceRoster = *rosters->GetRoster(team);
    for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
        const tFEPlayer* p = players->GetPlayer(sourceRoster.players[slot]);
        if (!p)
            continue;
        tFEPlayer copy = *p;
        // The spoken name is looked up again from the surname instead of being carried over from
        // the source player.
        copy.nicknameID = NicknameOf(copy.lastName);
        int index = players->CreatePlayer(&copy, false);
        if (index == static_cast<int>(DB_PLAYER_TABLE_FULL)) {
            result = index;
            continue;
        }
        result = rosters->AddPlayer(n, static_cast<unsigned>(index));
        if (result == static_cast<int>(DB_ROSTER_SLOTS_FULL))
            return result;
    }

    // The line-up names the same people by their new uids.
    cDBLineups* lineups = cDBLineups::mspInstance;
    tFELineup* lineup = lineups ? lineups->GetLineup(n) : nullptr;
    const tFELineup* sourceLineup = lineups ? lineups->GetLineup(team) : nullptr;
    if (lineup && sourceLineup) {
        *lineup = *sourceLineup;
        // The two arrays run in parallel: entry i of newUids replaces entry i of oldUids in the
        // line-up, which was first copied whole from the source.
        unsigned short oldUids[FE_ROSTER_SLOTS];
        unsigned short newUids[FE_ROSTER_SLOTS];
        int pairs = 0;
        const tFERoster* built = rosters->GetRoster(n);
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            const tFEPlayer* p = players->GetPlayer(sourceRoster.players[slot]);
            if (!p)
                continue;
            // People are paired by slot: the source's slot 5 with the new roster's slot 5. Where
            // the new slot gives no player, the old uid is mapped to DB_EMPTY_UID.
            const tFEPlayer* copy = players->GetPlayer(built->players[slot]);
            oldUids[pairs] = p->uid;
            newUids[pairs] = copy ? copy->uid : static_cast<unsigned short>(DB_EMPTY_UID);
            ++pairs;
        }
        RemapLineup(lineup, oldUids, newUids, pairs);
    }

    // The team's attributes are calculated after the restyling, when the players have their final
    // ratings.
    RestylePlayers(*rosters->GetRoster(n), style);
    teams->CalcOneTeamAttributes(static_cast<int>(n));
    return result;
}

// Needs the roster to be filled already. Without a line store the team still gets its jerseys,
// ratings and captain, but no default line or line-up.
void InitializeCreatedTeam(unsigned team)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    tFETeam* t = teams ? teams->GetTeam(static_cast<int>(team)) : nullptr;
    if (!t || !rosters || team >= static_cast<unsigned>(rosters->GetTableSize()))
        return;
    t->attributes = TEAM_ATTRIBUTES_CREATED;
    rosters->UpdateJerseyNumber(team);
    rosters->CalcTeamPlayersAttributes(team);
    tFERoster* roster = rosters->GetRoster(team);
    // The captaincy is recorded twice, as a slot in the roster and on the player himself, and the
    // two must name the same man.
    roster->captainIndex = 2;
    if (tFEPlayer* captain = PlayerAt(roster->players[2]))
        captain->AssignCaptaincy();
    teams->CalcOneTeamAttributes(static_cast<int>(team));

    cDBLines* lines = cDBLines::mDBLinesInstance;
    cDBLineups* lineups = cDBLineups::mspInstance;
    if (!lines)
        return;
    // The default line must be set before it is read below, since the whole line-up is copied from
    // it.
    lines->SetDefaultLine(team);
    const tFELine* line = lines->GetLine(team);
    tFELineup* lineup = lineups ? lineups->GetLineup(team) : nullptr;
    if (!line || !lineup)
        return;
    // A created team has only one line's worth of starters: every line is it.
    for (tFEForwardLine& f : lineup->forwards)
        for (int k = 0; k < 3; ++k)
            f.skaters[k] = line->players[k];
    // The line holds its three forwards in players[0] to [2] and its two defenders in [3] and [4].
    for (tFEDefenseLine& d : lineup->defense) {
        d.skaters[0] = line->players[3];
        d.skaters[1] = line->players[4];
    }
    lineup->goalie = line->goalie;
}

// Builds the roster, stats and line-up in local records and hands them over in a single
// LoadSeasonTeam call. A null player array gives an empty roster, and a null line-up an empty one.
int CreateSeasonTeam(tFETeam* team, unsigned short players[23], tFELineup* lineup)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    cDBPlayers* store = cDBPlayers::mDBPlayersInstance;
    if (!teams || !store || !team)
        return 0;

    tFERoster roster;
    std::memset(&roster, 0, sizeof roster);
    // Zero is a usable player index, so an empty slot has to be marked with DB_EMPTY_UID and not
    // left cleared.
    for (uint16_t& p : roster.players)
        p = static_cast<uint16_t>(DB_EMPTY_UID);
    tFERosterStats stats;
    std::memset(&stats, 0, sizeof stats);
    std::memset(stats.trades, 0xFF, sizeof stats.trades);

    unsigned short oldUids[FE_ROSTER_SLOTS];
    unsigned short newUids[FE_ROSTER_SLOTS];
    int pairs = 0;
    for (int i = 0; i < FE_ROSTER_SLOTS && players; ++i) {
        if (players[i] >= DB_EMPTY_UID)
            continue;
        const tFEPlayer* p = store->GetPlayer(players[i]);
        if (!p)
            continue;
        tFEPlayer copy = *p;
        // A season copy is never hopeless at the basics.
        for (uint8_t* rating : {copy.speed, copy.passing, copy.checking, copy.aggressive})
            if (rating[0] < 30)
                rating[0] = 30;
        // Follows the raising of the four ratings so that the overall agrees with them: a speed of
        // 22 has just become 30.
        cDBPlayers::CalcOverall(&copy);
        int index = store->CreateSeasonPlayer(&copy);
        if (index == static_cast<int>(DB_PLAYER_TABLE_FULL))
            continue;
        // Each player keeps the slot he had in the given array, so a skipped entry leaves a gap
        // and nobody moves up.
        roster.players[i] = static_cast<uint16_t>(index);
        roster.jerseys[i] = copy.jerseyNum;
        oldUids[pairs] = p->uid;
        // Read from the copy after CreateSeasonPlayer has had it, so that the pair holds the
        // season uid and not the original one.
        newUids[pairs] = copy.uid;
        ++pairs;
    }

    // All bytes 0xFF make every 16-bit uid 0xFFFF, the mark for nobody.
    tFELineup copyLineup;
    std::memset(&copyLineup, 0xFF, sizeof copyLineup);
    if (lineup)
        copyLineup = *lineup;
    RemapLineup(&copyLineup, oldUids, newUids, pairs);

    // Season teams start after the full room for custom teams, however many exist: 40 default
    // teams, room for 10 custom ones and a second season team give 40 + 10 + 2 - 1 = 51. A team
    // that was not loaded has no entry to calculate.
    if (teams->LoadSeasonTeam(team, &roster, &stats, &copyLineup) == static_cast<int>(DB_OK))
        teams->CalcOneTeamAttributes(
            static_cast<int>(teams->mDefaultTeamCount + DB_CUSTOM_TEAMS + teams->mSeasonCustomTeamCount - 1));
    return 0;
}

int DeleteTeam(int team)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    if (!teams)
        return 0;
    unsigned defaults = teams->mDefaultTeamCount;
    // The signed comparison comes first so that a negative index is rejected before the cast to
    // unsigned could make it huge.
    if (team < static_cast<int>(defaults) || static_cast<unsigned>(team) >= defaults + teams->mCustomTeamCount)
        return 0;
    // The stores below delete by position among the custom teams, not by team-table index.
    unsigned k = static_cast<unsigned>(team) - defaults;

    // The match must not go on naming a custom team: the sides move to
    // league teams.
    cDBGame* game = cDBGame::mDBGameInstance;
    if (game) {
        // Any side at or above the default teams is moved, not just one naming the deleted team,
        // since the indexes of later teams shift as well.
        if (game->mGameTeams[eAWAY] >= defaults)
            game->SetTeamIndex(eAWAY, static_cast<unsigned>(bRandom(DB_LEAGUE_TEAMS, &bDefaultSeed)));
        if (game->mGameTeams[eHOME] >= defaults)
            game->SetTeamIndex(eHOME, static_cast<unsigned>(bRandom(DB_LEAGUE_TEAMS, &bDefaultSeed)));
    }

    // The same k goes to each store, because their custom entries run in parallel and must all
    // close the same gap.
    teams->DeleteTeam(k);
    if (cDBRosters* rosters = cDBRosters::mDBRostersInstance)
        rosters->DeleteRoster(k);
    if (cDBLines* lines = cDBLines::mDBLinesInstance)
        lines->DeleteLine(k);
    if (cDBLineups* lineups = cDBLineups::mspInstance)
        lineups->DeleteLineup(k);
    cDBStory* stories = cDBStory::mDBStoryInstance;
    if (stories)
        stories->DeleteStory(k);
    if (cDBEquipment* equipment = cDBEquipment::mDBEquipmentInstance)
        equipment->DeleteEquipment(k);

    // The later teams moved down a slot: their story games follow them.
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    if (stories && schedule) {
        // The count is already one lower here. Deleting k = 1 of four custom teams leaves three,
        // so slots 1 and 2 are reindexed to defaults + 1 and defaults + 2; deleting the last team
        // reindexes nothing.
        for (unsigned slot = k; slot < teams->mCustomTeamCount; ++slot)
            if (tFEStory* story = stories->GetStory(slot))
                schedule->ReindexFranchiseSchedule(&story->schedule, defaults + slot);
    }

    if (game)
        game->BackupExhibitionTeams();
    return 0;
}

void DeleteCustomSeasonTeams()
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    if (!teams)
        return;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBLineups* lineups = cDBLineups::mspInstance;
    // The count is read once, before the deletions can change it. Entry 0 is deleted each time, as
    // the next team moves into its place, and the three stores are kept in step.
    for (unsigned n = teams->mSeasonCustomTeamCount; n > 0; --n) {
        teams->DeleteSeasonTeam(0);
        if (rosters)
            rosters->DeleteSeasonRoster(0);
        if (lineups)
            lineups->DeleteSeasonLineup(0);
    }
    if (cDBPlayers* players = cDBPlayers::mDBPlayersInstance)
        players->DeleteSeasonPlayers();
}
