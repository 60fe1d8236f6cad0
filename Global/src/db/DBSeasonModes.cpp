// The season modes: the running season's standings and progress, the two
// kinds of bracket, the match simulator and the draft's pool.
#include "Global/src/db/DBSeasonModes.h"

#include <cmath>
#include <cstring>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSort.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBTrade.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMath.h"

namespace {
// Runs a league season and its knockout or round-robin bracket, and fills in the box scores of
// simulated games. cDBSeason counts teams by season slot and cDBDataTree by bracket index; both
// keep mTeams to turn these back into team-table indexes. A simulated game goes through Simulate,
// which binds the two teams, then Service, which computes it; the mode then adds the result to its
// totals and the rosters. A bracket builds a round once the one before it is decided. Modes and
// simulator find each other through static instance pointers, so the order of construction and
// destruction matters.
constexpr unsigned kMatchupGames = PLAYOFF_MATCHUP_GAMES;

// A mode changes the league's rosters, statistics and players; the backup
// lets them come back as they were when the mode ends. Stores built on
// their own (without the manager) have nothing to back up.
void EnterMode()
{
    if (pDBManager)
        pDBManager->BackupMode();
}

// Counterpart of EnterMode. The destructors of the season and of the bracket call it, so each mode
// object pairs one backup with one restore.
void LeaveMode()
{
    if (pDBManager)
        pDBManager->RestoreMode();
}

// Null when the team table is not there or the index lies past its end, so callers must test the
// result before they read a field.
tFETeam* TeamRecord(unsigned team)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    return teams && team < teams->GetTableSize() ? teams->GetTeam(static_cast<int>(team)) : nullptr;
}

// The conference of a team-table index, from its division.
unsigned TeamConference(unsigned team)
{
    const tFETeam* t = TeamRecord(team);
    // Divisions 0 to 2 belong to conference 0 and the later ones to conference 1; a team without a
    // record counts as conference 0.
    return t && t->division >= 3 ? 1 : 0;
}

void ResetImpactPlayers()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    if (!game)
        return;
    for (unsigned n = 0; n < 75; ++n)
        if (tFEImpactPlayer* p = game->GetTeamImpactPlayer(n))
            p->ResetTeamImpactPlayers();
}

unsigned Ties(const tTeamTotalStats& t)
{
    // Ties are what remains of the games played: 10 played with 5 wins, 3 losses and 1 overtime
    // loss leave 1. Totals that do not add up would go negative here, and the clamp turns that
    // into 0 instead of a huge unsigned count.
    int ties = int(t.gamesPlayed) - t.wins - t.losses - t.OTlosses;
    return ties > 0 ? static_cast<unsigned>(ties) : 0;
}

// Wins count two, overtime losses and ties one; kept in a byte.
unsigned StandingPoints(const tTeamTotalStats& t)
{
    // 40 wins, 5 overtime losses and 3 ties make 88.
    return (2u * t.wins + t.OTlosses + Ties(t)) & 0xFFu;
}

// The standings comparison of the season and the tournament: points, wins,
// head-to-head points, then goals; equal on all four, the first ranks above.
template <class H2HA, class H2HB>
bool RanksAbove(const tTeamTotalStats* ta, const tTeamTotalStats* tb, H2HA h2hA, H2HB h2hB)
{
    // A missing record ranks below one that exists; with both missing the answer is false.
    if (!ta || !tb)
        return ta != nullptr;
    unsigned pa = StandingPoints(*ta), pb = StandingPoints(*tb);
    if (pa != pb)
        return pa > pb;
    if (ta->wins != tb->wins)
        return ta->wins > tb->wins;
    // Head-to-head points come in as callables and are worked out only here, once points and wins
    // have tied, because each call walks the games of the whole schedule or bracket.
    unsigned ha = h2hA(), hb = h2hB();
    if (ha != hb)
        return ha > hb;
    // Answering true on equal goals keeps ExchangeSort from swapping two teams that are level on
    // everything.
    return ta->goals >= tb->goals;
}

// Adds the simulator's box score of both sides to the rosters.
void AddSimulatedPlayers(cDBSimulator* sim, unsigned home, unsigned away, bool playoff)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    // An unbound game was not computed, so the simulator's arrays may still hold the numbers of
    // the game before it.
    if (!rosters || !sim->mBound)
        return;
    // These are team-table indexes, as the rosters need, not the slots or bracket indexes that the
    // game record carries.
    const unsigned teams[2] = {home, away};
    for (int side = 0; side < 2; ++side) {
        if (teams[side] >= static_cast<unsigned>(rosters->GetTableSize()))
            continue;
        if (playoff)
            rosters->UpdatePlayerPlayoffStats(teams[side], sim->mPlayerStats[side], sim->mPlayers[side]);
        else
            rosters->UpdatePlayerSeasonStats(teams[side], sim->mPlayerStats[side], sim->mPlayers[side]);
    }
}
}  // namespace

// ---------------------------------------------------------------------------

cDBSeason* cDBSeason::mDBSeasonInstance = nullptr;

// Registers itself as the running season, backs up the league, clears the roster statistics and
// deals the teams into conferences and divisions. The lists hold season slots; here a slot equals
// the team-table index, because mTeams starts out counting 0, 1, 2 and so on until Create replaces
// it.
cDBSeason::cDBSeason()
{
    mDBSeasonInstance = this;
    mSchedule = cDBSchedule::mDBScheduleInstance;
    cDBMemUsage::mMemUsage += sizeof mTeamStats;
    // The backup has to come before ClearStats, or the restore at the end of the mode would bring
    // back rosters already emptied of their statistics.
    EnterMode();
    if (cDBRosters* rosters = cDBRosters::mDBRostersInstance)
        rosters->ClearStats();
    unsigned inConference[2] = {};
    unsigned inDivision[NUM_DIVISIONS] = {};
    for (unsigned n = 0; n < NUM_TEAMS; ++n) {
        mTeams[n] = n;
        const tFETeam* t = TeamRecord(n);
        // A league without its team records still gets five teams to a
        // division.
        unsigned division = t ? t->division : n / 5;
        // An out-of-range division is put into the last one, so that the counters and lists below
        // are not indexed past their end.
        if (division >= NUM_DIVISIONS)
            division = NUM_DIVISIONS - 1;
        unsigned conference = division >= 3 ? 1 : 0;
        // A conference takes 15 teams and a division 5. A surplus team is left out of the full
        // list but keeps its slot in mTeams.
        if (inConference[conference] < 15)
            mConferences[conference][inConference[conference]++] = n;
        if (inDivision[division] < 5)
            mDivisions[division][inDivision[division]++] = n;
    }
}

cDBSeason::~cDBSeason()
{
    if (mDBSeasonInstance == this)
        mDBSeasonInstance = nullptr;
    LeaveMode();
    // The season owns the playoffs that followed it.
    if (cDBDataTree::mDBDataTreeInstance && cDBDataTree::mType == eTourney_PLAYOFF)
        delete cDBDataTree::mDBDataTreeInstance;
    // The bracket's destructor clears mPlayoff through mDBSeasonInstance, which was set to null
    // above, so the pointer is cleared here as well.
    mPlayoff = nullptr;
}

// A null list keeps what the constructor dealt. Conferences and divisions arrive flattened: entry
// 17 of the conferences goes to conference 1, place 2, and entry 17 of the divisions to division
// 3, place 2.
void cDBSeason::Create(const unsigned* teams, const unsigned* conferences, const unsigned* divisions)
{
    if (teams)
        for (unsigned n = 0; n < NUM_TEAMS; ++n)
            mTeams[n] = teams[n];
    if (conferences)
        for (unsigned n = 0; n < 30; ++n)
            mConferences[n / 15][n % 15] = conferences[n];
    if (divisions)
        for (unsigned n = 0; n < NUM_DIVISIONS * 5; ++n)
            mDivisions[n / 5][n % 5] = divisions[n];
    ResetImpactPlayers();
    // The players of clubs outside the season become free agents, so mTeams must be filled before
    // this runs.
    BuildFreeAgentList();
    mSeasonCreated = 1;
}

// Finds the season slot of a team-table index, or -1. The team totals, the user bits, the
// conference and division lists and the games of the schedule are keyed by slot, so the public
// methods that take a team go through here first.
int cDBSeason::SlotOf(unsigned team) const
{
    for (unsigned i = 0; i < NUM_TEAMS; ++i)
        if (mTeams[i] == team)
            return static_cast<int>(i);
    return -1;
}

// A team outside the season comes back unchanged and looks like a slot; ask IsTeamInSeason first
// where the difference matters.
unsigned cDBSeason::GetMappedTeamIndex(unsigned team) const
{
    int slot = SlotOf(team);
    return slot < 0 ? team : static_cast<unsigned>(slot);
}

bool cDBSeason::IsTeamInSeason(unsigned team) const
{
    return SlotOf(team) >= 0;
}

// mUserTeams holds one bit for each slot, not for each team-table index: slot 3 is the bit worth
// 8.
bool cDBSeason::IsUserTeam(unsigned team) const
{
    int slot = SlotOf(team);
    return slot >= 0 && (mUserTeams & (1u << slot)) != 0;
}

unsigned cDBSeason::SlotConference(unsigned slot) const
{
    if (slot >= NUM_TEAMS)
        return 0;
    if (TeamRecord(mTeams[slot]))
        return TeamConference(mTeams[slot]);
    // Without the team's record, the list that holds the slot.
    for (unsigned i = 0; i < 15; ++i)
        if (mConferences[1][i] == slot)
            return 1;
    return 0;
}

void cDBSeason::CalcTeamAttributes()
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    if (!teams)
        return;
    for (uint32_t team : mTeams)
        if (team < teams->GetTableSize())
            teams->CalcOneTeamAttributes(static_cast<int>(team));
}

// Null for a team outside the season. The pointer leads into mTeamStats itself, so a change made
// through it changes the standings.
tTeamTotalStats* cDBSeason::GetTeamTotalStats(unsigned team)
{
    int slot = SlotOf(team);
    return slot < 0 ? nullptr : &mTeamStats[slot];
}

const tTeamTotalStats* cDBSeason::GetTeamTotalStats(unsigned team) const
{
    int slot = SlotOf(team);
    return slot < 0 ? nullptr : &mTeamStats[slot];
}

// The game names its sides by slot, so they index mTeamStats directly. A game with a side outside
// the season's slots is left out of the standings altogether. AddGame is told the side: 0 for
// home, 1 for away.
void cDBSeason::UpdateTeamTotalStats(const tFEGame* game)
{
    if (!game || game->homeTeam >= NUM_TEAMS || game->awayTeam >= NUM_TEAMS)
        return;
    const cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    mTeamStats[game->homeTeam].AddGame(game, 0, schedule);
    mTeamStats[game->awayTeam].AddGame(game, 1, schedule);
    UpdateVsConference(game, game->homeTeam);
    UpdateVsConference(game, game->awayTeam);
}

// Adds a played game to the slot's record against its own conference. UpdateTeamTotalStats calls
// it once for each side, and an opponent missing from the slot's conference list leaves the record
// alone.
void cDBSeason::UpdateVsConference(const tFEGame* game, unsigned slot)
{
    if (!game || !game->IsPlayed() || slot >= NUM_TEAMS || (game->homeTeam != slot && game->awayTeam != slot))
        return;
    bool home = game->homeTeam == slot;
    unsigned opponent = home ? game->awayTeam : game->homeTeam;
    const uint32_t* conference = mConferences[SlotConference(slot)];
    bool inside = false;
    for (unsigned i = 0; i < 15; ++i)
        inside = inside || conference[i] == opponent;
    if (!inside)
        return;
    unsigned own = home ? game->homeScore : game->awayScore;
    unsigned other = home ? game->awayScore : game->homeScore;
    tFETeamRecord& r = mTeamStats[slot].vsConference;
    // Win and tie are tested before the overtime flag, so that flag only decides which kind of
    // loss is counted.
    if (own > other)
        ++r.wins;
    else if (own == other)
        ++r.ties;
    else if (game->ot)
        ++r.OTlosses;
    else
        ++r.losses;
}

unsigned cDBSeason::Points(unsigned team) const
{
    const tTeamTotalStats* t = GetTeamTotalStats(team);
    return t ? StandingPoints(*t) : 0;
}

// The points a team would have after winning the rest of its games: 80 points after 70 of 82 games
// give 80 + 2 * 12 = 104. Without a schedule the length is 0 and the result is the present points.
unsigned cDBSeason::MaxPoints(unsigned team) const
{
    const tTeamTotalStats* t = GetTeamTotalStats(team);
    if (!t)
        return 0;
    unsigned length = mSchedule ? mSchedule->mData.mLength : 0;
    unsigned left = length > t->gamesPlayed ? length - t->gamesPlayed : 0;
    return StandingPoints(*t) + 2 * left;
}

// The points a has taken from b in their played games: two for a win, one for any other game that
// went to overtime, otherwise none. The schedule names slots, so both teams are translated first,
// and a may have been at home or away, hence the two branches. No schedule or a team outside the
// season gives 0.
unsigned cDBSeason::PointsWon(unsigned a, unsigned b) const
{
    if (!mSchedule)
        return 0;
    int sa = SlotOf(a), sb = SlotOf(b);
    if (sa < 0 || sb < 0)
        return 0;
    unsigned points = 0;
    for (unsigned i = 0; i < mSchedule->GetGameCount(); ++i) {
        const tFEGame* g = mSchedule->GetGame(i);
        if (!g->IsPlayed())
            continue;
        if (g->homeTeam == unsigned(sa) && g->awayTeam == unsigned(sb))
            points += g->homeScore > g->awayScore ? 2 : g->ot ? 1 : 0;
        else if (g->awayTeam == unsigned(sa) && g->homeTeam == unsigned(sb))
            points += g->awayScore > g->homeScore ? 2 : g->ot ? 1 : 0;
    }
    return points;
}

bool cDBSeason::IsTeamBetter(unsigned a, unsigned b) const
{
    return RanksAbove(GetTeamTotalStats(a), GetTeamTotalStats(b), [&] { return PointsWon(a, b); },
                      [&] { return PointsWon(b, a); });
}

namespace {
// The exchange sort of the standings over a list of season slots.
template <class Better>
void ExchangeSort(uint32_t* list, unsigned count, Better better)
{
    // Each place is compared with the ones after it, and the two change places when the front one
    // is not better. The comparison should answer true for equals, as RanksAbove does, or level
    // entries would be swapped for nothing.
    for (unsigned i = 0; i + 1 < count; ++i)
        for (unsigned j = i + 1; j < count; ++j)
            if (!better(list[i], list[j])) {
                uint32_t t = list[i];
                list[i] = list[j];
                list[j] = t;
            }
}
}  // namespace

void cDBSeason::SortDivisions()
{
    auto better = [this](uint32_t x, uint32_t y) {
        // An entry that is not a valid slot loses to a valid one and so sinks to the end of the
        // list.
        return x < NUM_TEAMS && y < NUM_TEAMS ? IsTeamBetter(mTeams[x], mTeams[y]) : x < NUM_TEAMS;
    };
    for (auto& division : mDivisions)
        ExchangeSort(division, 5, better);
}

void cDBSeason::SortConferences()
{
    // The conference lists are filled by rank inside the divisions, so the divisions have to be in
    // order first.
    SortDivisions();
    // Rebuilds each conference list rank by rank across its three divisions, which puts the
    // division leaders at places 0 to 2. Conference 1, rank 2, d = 1 is place 7, taken from place
    // 2 of division 4.
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned rank = 0; rank < 5; ++rank)
            for (unsigned d = 0; d < 3; ++d)
                mConferences[c][rank * 3 + d] = mDivisions[c * 3 + d][rank];
    auto better = [this](uint32_t x, uint32_t y) {
        return x < NUM_TEAMS && y < NUM_TEAMS ? IsTeamBetter(mTeams[x], mTeams[y]) : x < NUM_TEAMS;
    };
    // The three division leaders stay ahead of the rest.
    for (auto& conference : mConferences) {
        ExchangeSort(conference, 3, better);
        ExchangeSort(conference + 3, 12, better);
    }
}

// Gives the place from 1 to 15, or 0 when the team is not found. It sorts the stored lists on the
// way, so code that reads mConferences or mDivisions afterwards sees the new order.
unsigned cDBSeason::GetConferenceStanding(unsigned team)
{
    int slot = SlotOf(team);
    if (slot < 0)
        return 0;
    SortConferences();
    for (const auto& conference : mConferences)
        for (unsigned i = 0; i < 15; ++i)
            if (conference[i] == unsigned(slot))
                return i + 1;
    return 0;
}

namespace {
// Where a slot stands in a list; -1 when it is not in it.
int PlaceIn(const uint32_t* list, unsigned count, unsigned slot)
{
    for (unsigned i = 0; i < count; ++i)
        if (list[i] == slot)
            return static_cast<int>(i);
    return -1;
}
}  // namespace

// Reads the conference list in the order the last sort left it and does not sort by itself, so the
// lists must be current. A team in the first eight passes when nobody from the ninth place down
// can overtake it: with 90 points, a ninth team on 80 with 6 games left could reach 92 and blocks
// it, while one with 4 games left stops at 88.
bool cDBSeason::HasTeamClinchedPlayoff(unsigned team) const
{
    int slot = SlotOf(team);
    if (slot < 0)
        return false;
    const uint32_t* conference = mConferences[SlotConference(unsigned(slot))];
    int place = PlaceIn(conference, 15, unsigned(slot));
    if (place < 0 || place > 7)
        return false;
    unsigned points = Points(team);
    for (unsigned i = 8; i < 15; ++i)
        if (conference[i] < NUM_TEAMS && MaxPoints(mTeams[conference[i]]) > points)
            return false;
    return true;
}

// Compares the team's present points with the best total that each other team of its conference
// can still reach. Like the playoff check it relies on lists that have been sorted already.
bool cDBSeason::HasTeamClinchedConference(unsigned team) const
{
    int slot = SlotOf(team);
    if (slot < 0)
        return false;
    const uint32_t* conference = mConferences[SlotConference(unsigned(slot))];
    int place = PlaceIn(conference, 15, unsigned(slot));
    if (place < 0)
        return false;
    unsigned points = Points(team);
    unsigned length = mSchedule ? mSchedule->mData.mLength : 0;
    for (unsigned i = 0; i < 15; ++i) {
        if (int(i) == place || conference[i] >= NUM_TEAMS)
            continue;
        unsigned other = mTeams[conference[i]];
        unsigned best = MaxPoints(other);
        bool gamesLeft = mTeamStats[conference[i]].gamesPlayed < length;
        // A rival that can only draw level still blocks the title while it has games left, because
        // the tie-breaks may change, or when it already stands ahead in the list. One that has
        // finished level and behind does not.
        if (best > points || (best == points && (gamesLeft || int(i) < place)))
            return false;
    }
    return true;
}

// Finds the division by looking for the slot in each list, then weighs the team's present points
// against what the other four can reach. A rival that can only draw level blocks the title when it
// stands ahead in the stored order.
bool cDBSeason::HasTeamClinchedDivision(unsigned team) const
{
    int slot = SlotOf(team);
    if (slot < 0)
        return false;
    for (const auto& division : mDivisions) {
        int place = PlaceIn(division, 5, unsigned(slot));
        if (place < 0)
            continue;
        unsigned points = Points(team);
        for (unsigned i = 0; i < 5; ++i) {
            if (int(i) == place || division[i] >= NUM_TEAMS)
                continue;
            unsigned best = MaxPoints(mTeams[division[i]]);
            if (best > points || (best == points && int(i) < place))
                return false;
        }
        return true;
    }
    return false;
}

bool cDBSeason::HasUserTeamClinchedPlayoff() const
{
    for (unsigned n = 0; n < NUM_TEAMS; ++n)
        if ((mUserTeams & (1u << n)) && HasTeamClinchedPlayoff(mTeams[n]))
            return true;
    return false;
}

// Goes by the user bits and hands slots, not team-table indexes, to the schedule. Without a
// schedule nothing is left to play and the answer is true.
bool cDBSeason::AreAllUserTeamsDone() const
{
    if (!mSchedule)
        return true;
    for (unsigned n = 0; n < NUM_TEAMS; ++n)
        if ((mUserTeams & (1u << n)) && !mSchedule->IsTeamDone(n))
            return false;
    return true;
}

// Refills the two all-star rosters from the season's leaders. The first pass takes two goalies a
// side into places 0 and 1; the second takes 13 forwards into places 2 to 14 and six defensemen
// into places 15 to 20. Simulate calls it before an all-star game, so the selection follows the
// statistics of that moment.
void cDBSeason::BuildAllStarTeams()
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || unsigned(rosters->GetTableSize()) <= ALL_STAR_AWAY)
        return;
    const unsigned length = mSchedule ? mSchedule->mData.mLength : 0;
    // In a season of 82 games a player needs 82 / 4 - 1 = 19 games to be picked.
    const unsigned need = length / 4 - 1;  // unsigned: nobody counts below four games
    const bool world = mSchedule && mSchedule->mData.mAllStarType == eWORLD_ALL_STAR;
    const unsigned stars[2] = {ALL_STAR_HOME, ALL_STAR_AWAY};
    for (unsigned t : stars) {
        tFERoster* r = rosters->GetRoster(t);
        for (int s = 0; s < FE_ROSTER_ENTRIES; ++s) {
            // 0xFFFF marks an empty place. Without clearing the rosters first, players of an
            // earlier selection would stay in places that are not filled this time.
            r->players[s] = 0xFFFF;
            r->jerseys[s] = 0;
        }
    }
    unsigned goalies[2] = {}, forwards[2] = {}, defense[2] = {};
    cDBSort* sort = cDBSort::Acquire();
    for (int pass = 0; pass < 2 && sort; ++pass) {
        sort->Sort(eSEASON_LEAGUE, pass == 0 ? eGOALIE_TYPE : ePLAYER_TYPE,
                   pass == 0 ? eSORT_LEAGUE_PLAYER_TOTAL_GAA : eSORT_LEAGUE_PLAYER_TOTAL_POINTS);
        for (unsigned k = 0; k < sort->mCount; ++k) {
            if (pass == 0 && goalies[0] >= 2 && goalies[1] >= 2)
                break;
            if (pass == 1 && forwards[0] >= 13 && forwards[1] >= 13 && defense[0] >= 6 && defense[1] >= 6)
                break;
            tPlayerRelation* rel = sort->GetLeaguePlayer(k, eDESCENDANT);
            if (!rel || rel->teamIndex >= unsigned(rosters->GetTableSize()) || rel->rosterIndex >= FE_ROSTER_SLOTS)
                continue;
            tFERoster* from = rosters->GetRoster(rel->teamIndex);
            uint16_t index = from->players[rel->rosterIndex];
            tFEPlayer* p = players->GetPlayer(index);
            if (!p || rosters->GetRosterStats(rel->teamIndex)->season[rel->rosterIndex].gamesPlayed < need)
                continue;
            int slot = SlotOf(rel->teamIndex);
            // The world format sends North American players to the home side and the others to the
            // away side. Otherwise conference 1 plays at home, and players of conference 0 or of a
            // team outside the season go to the away side.
            unsigned side = world ? (p->northAmerican ? 0 : 1)
                                  : (slot >= 0 && SlotConference(unsigned(slot)) == 1 ? 0 : 1);
            tFERoster* to = rosters->GetRoster(stars[side]);
            int place = -1;
            if (p->position == eGOALIE) {
                if (goalies[side] < 2)
                    place = int(goalies[side]++);
            } else if (p->position == eDEFENSE) {
                if (defense[side] < 6)
                    place = 15 + int(defense[side]++);
            } else if (forwards[side] < 13) {
                place = 2 + int(forwards[side]++);
            }
            // No place was given because that position is full on the player's side; the walk goes
            // on, since the other side may still need one.
            if (place < 0)
                continue;
            to->players[place] = index;
            to->jerseys[place] = from->jerseys[rel->rosterIndex];
        }
    }
    if (sort)
        cDBSort::Release();
    // The rosters have just changed, so the team ratings and the line-ups worked out from them are
    // renewed before anything plays with them.
    for (unsigned t : stars) {
        if (cDBTeams* teams = cDBTeams::mDBTeamssInstance)
            teams->CalcOneTeamAttributes(int(t));
        if (cDBLineups::mspInstance)
            cDBLineups::mspInstance->Repair(t);
    }
}

// Collects the free agents from two sources: first the default players that IsTKBPlayer accepts
// and that are on no default roster, then the players of clubs left out of the season. The list
// ends at NUM_FREE_AGENTS, so when it fills up the later clubs' players are the ones missing.
void cDBSeason::BuildFreeAgentList()
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    if (!rosters || !players || !teams)
        return;
    struct tList {
        tFEFreeAgent agents[cDBRosters::NUM_FREE_AGENTS];
    };
    tList* list = new tList();
    unsigned count = 0;
    const unsigned defaultTeams = teams->mDefaultTeamCount;
    // Looks through the full roster of each default team, so a player under contract is not
    // offered as a free agent too.
    auto onDefaultRoster = [&](unsigned index) {
        for (unsigned t = 0; t < defaultTeams && t < unsigned(rosters->GetTableSize()); ++t)
            for (int s = 0; s < FE_ROSTER_SLOTS; ++s)
                if (rosters->GetRoster(t)->players[s] == index)
                    return true;
        return false;
    };
    for (int i = 0; i < players->mDefaultPlayerCount && count < cDBRosters::NUM_FREE_AGENTS; ++i) {
        tFEPlayer* p = players->GetPlayer(i);
        if (!p || !IsTKBPlayer(p->uid) || onDefaultRoster(unsigned(i)))
            continue;
        list->agents[count].player = static_cast<uint16_t>(i);
        list->agents[count].jersey = p->jerseyNum;
        ++count;
    }
    for (unsigned t = 0; t < NUM_TEAMS && t < unsigned(rosters->GetTableSize()); ++t) {
        if (IsTeamInSeason(t))
            continue;
        const tFERoster* r = rosters->GetRoster(t);
        for (int s = 0; s < FE_ROSTER_SLOTS && count < cDBRosters::NUM_FREE_AGENTS; ++s) {
            if (r->players[s] == 0xFFFF)
                continue;
            list->agents[count].player = r->players[s];
            list->agents[count].jersey = r->jerseys[s];
            ++count;
        }
    }
    // The array is deleted right after this call, so nothing may hold on to the pointer once
    // SetFreeAgent has returned.
    rosters->SetFreeAgent(list->agents, count);
    delete list;
}

// Months count from 0, so October is 9. A season runs over New Year, and each case therefore names
// the months that lie past the deadline: setting 0 is reached in November, December and January to
// May, setting 3 from February to September. One user team whose last game lies past it is enough.
bool cDBSeason::IsTradeDeadlineReached() const
{
    if (!mSchedule)
        return false;
    for (unsigned n = 0; n < NUM_TEAMS; ++n) {
        if (!(mUserTeams & (1u << n)))
            continue;
        const tFEGame* g = mSchedule->GetLastGame(n);
        if (!g)
            continue;
        unsigned m = g->month;
        bool reached = false;
        switch (mDeadlineDate) {
        case 0: reached = m < 5 || m > 9; break;
        case 1: reached = m < 5 || m > 10; break;
        case 2: reached = m < 9; break;
        case 3: reached = m >= 1 && m <= 8; break;
        case 4: reached = m >= 2 && m <= 8; break;
        default: reached = m >= 3 && m <= 8; break;
        }
        if (reached)
            return true;
    }
    return false;
}

void cDBSeason::ExecuteAITrades()
{
    if (!mAITrading || !mTradeLogic || (mTradeDeadline && IsTradeDeadlineReached()))
        return;
    cAITrading::CreateLists();
    cDBSchedule* schedule = mSchedule ? mSchedule : cDBSchedule::mDBScheduleInstance;
    const tFEGame* today = schedule ? schedule->GetGame(schedule->GetLastUnplayedGameIndex()) : nullptr;
    // The clubs settle in before the first trades of the season.
    constexpr unsigned kOctober = 9;
    constexpr unsigned kFirstTradingDay = 15;
    if (!today || (today->month == kOctober && today->day < kFirstTradingDay))
        return;
    const unsigned month = today->month;
    const unsigned day = today->day;
    // mTradeMonth and mTradeDay remember the day that last saw trading. A further call on that day
    // uses up one of mTradePerDay and is turned away at 0, while a call on another day fills the
    // counter again from mMaxTradePerDay.
    const bool tradingDay = month == mTradeMonth && day == mTradeDay;
    if (tradingDay && mTradePerDay == 0)
        return;

    cAITrading trading;
    trading.mCurrentTrade.mTeam1 = mTeams[bRandom(static_cast<int>(NUM_TEAMS), &bDefaultSeed)];
    // A club cannot trade with itself, so the partner is drawn again until it differs. The loop
    // ends only because mTeams holds more than one distinct team.
    do {
        trading.mCurrentTrade.mTeam2 = mTeams[bRandom(static_cast<int>(NUM_TEAMS), &bDefaultSeed)];
    } while (trading.mCurrentTrade.mTeam2 == trading.mCurrentTrade.mTeam1);
    trading.PickPlayers();
    trading.ProcessTrades(month, day);

    if (tradingDay) {
        --mTradePerDay;
    } else {
        mTradePerDay = mMaxTradePerDay;
        mTradeMonth = month;
        mTradeDay = day;
    }
}

bool cDBSeason::CreatePlayoff()
{
    // One bracket at a time: a running one is kept, never replaced.
    if (cDBDataTree::mDBDataTreeInstance)
        return false;
    for (unsigned n = 0; n < NUM_TEAMS; ++n)
        if (HasTeamClinchedDivision(mTeams[n]))
            if (tFETeam* t = TeamRecord(mTeams[n]))
                ++t->divisionChamps;
    // The constructor registers the bracket in mDBDataTreeInstance, which is what blocks a second
    // one; the season's destructor deletes it.
    mPlayoff = new cDBPlayoff(mPlayoffLength, cDBDataTree::MAX_TEAMS);
    SortConferences();
    // The sorted conference lists hold season slots in seed order, while SetTeams expects
    // team-table indexes, so the first eight of each are translated.
    unsigned conf[2][8];
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 8; ++i)
            conf[c][i] = mConferences[c][i] < NUM_TEAMS ? mTeams[mConferences[c][i]] : mConferences[c][i];
    bool ok = mPlayoff->SetTeams(conf[0], conf[1]);
    // The user bits cannot be copied: in the season a bit stands for a slot, in the bracket for an
    // index into its own mTeams. This has to follow SetTeams, which fills and sorts that array.
    mPlayoff->mUserTeams = 0;
    for (unsigned i = 0; i < cDBDataTree::MAX_TEAMS; ++i)
        if (IsUserTeam(mPlayoff->mTeams[i]))
            mPlayoff->mUserTeams |= 1u << i;
    return ok;
}

// Plays the open games before index end, which is cut to the length of the schedule, and returns
// how many were computed. Unless withUsers is set, a game with a user's slot on either side is
// left for the user to play.
unsigned cDBSeason::SimulateGames(unsigned end, bool withUsers)
{
    if (!mSchedule)
        return 0;
    if (end > mSchedule->GetGameCount())
        end = mSchedule->GetGameCount();
    unsigned simulated = 0;
    // Held for the whole loop, so one simulator serves the games instead of being built and
    // destroyed for each.
    cDBSimulator* sim = cDBSimulator::Acquire();
    for (unsigned i = mSchedule->GetLastUnplayedGameIndex(); i < end; ++i) {
        tFEGame* g = mSchedule->GetGame(i);
        if (g->outcome != tFEGame::NOT_PLAYED)
            continue;
        if (!withUsers && g->homeTeam < NUM_TEAMS && g->awayTeam < NUM_TEAMS &&
            ((mUserTeams >> g->homeTeam) & 1u || (mUserTeams >> g->awayTeam) & 1u))
            continue;
        sim->Simulate(g, eSIM_SEASON);
        sim->Service();
        // When the simulator could not bind the teams the game comes back unplayed, and nothing
        // may be added to the totals.
        if (!g->IsPlayed())
            continue;
        UpdateTeamTotalStats(g);
        // The team totals above go by the slots in the game, but the rosters go by team-table
        // index, which the simulator worked out while binding.
        AddSimulatedPlayers(sim, sim->mHomeTeam, sim->mAwayTeam, false);
        ++simulated;
    }
    cDBSimulator::Release();
    return simulated;
}

// The remaining games are simulated only after the user teams have finished, so no game of theirs
// is taken away. The result tells whether the schedule is complete, and is true without a
// schedule.
bool cDBSeason::FinishSimulatingSeason()
{
    if (!mSchedule)
        return true;
    if (AreAllUserTeamsDone())
        SimulateGames(mSchedule->GetGameCount(), true);
    return mSchedule->AreAllGamesPlayed();
}

// ---------------------------------------------------------------------------

cDBDataTree* cDBDataTree::mDBDataTreeInstance = nullptr;
eTourneyType cDBDataTree::mType = eTourney_PLAYOFF;

cDBDataTree::cDBDataTree(eTourneyType type, unsigned bestOf, unsigned teamCount)
    : mTeamCount(teamCount), mBestOfGamesCount(bestOf)
{
    mType = type;
    mDBDataTreeInstance = this;
    EnterMode();
    // The first round that is played: 16 teams start in round 1, 8 in round 2 and 4 in round 3.
    // The playoff's SetRound methods use it to leave out earlier rounds.
    mInitialRound = teamCount == 16 ? 1 : teamCount == 8 ? 2 : teamCount == 4 ? 3 : (teamCount ? 16 / teamCount : 1);
    // The mark is set explicitly because an outcome of 0 stands for an away win, as DecideScore
    // writes it.
    for (tPlayoffMatchup& m : mMatchups)
        for (tFEGame& g : m.games)
            g.outcome = tFEGame::NOT_PLAYED;
    cDBMemUsage::mMemUsage += 7804;
}

cDBDataTree::~cDBDataTree()
{
    LeaveMode();
    if (mDBDataTreeInstance == this)
        mDBDataTreeInstance = nullptr;
    // Clears the season's pointer to this bracket so that it does not dangle. Only the addresses
    // are compared, since the derived part is already gone when the base destructor runs.
    if (cDBSeason* s = cDBSeason::mDBSeasonInstance)
        if (s->mPlayoff == static_cast<const void*>(this))
            s->mPlayoff = nullptr;
}

// Takes eight team-table indexes for each conference, in seed order, and turns the bracket over to
// its own numbering. From here on mConferences, mGroups and the games hold bracket indexes, and
// mTeams leads back to the team table.
bool cDBDataTree::SetTeams(const unsigned* conference0, const unsigned* conference1)
{
    if (!conference0 || !conference1)
        return false;
    for (unsigned i = 0; i < 8; ++i) {
        mConferences[0][i] = conference0[i];
        mConferences[1][i] = conference1[i];
        mTeams[i] = conference0[i];
        mTeams[8 + i] = conference1[i];
    }
    // After this sort a bracket index is a team's place among the entrants in team-table order: if
    // team 12 lands in mTeams[5], its entry in the conference list becomes 5 below. Translating
    // before the sort would give indexes that no longer fit.
    ExchangeSort(mTeams, MAX_TEAMS, [](uint32_t a, uint32_t b) { return a <= b; });
    for (auto& conference : mConferences)
        for (uint32_t& entry : conference) {
            int b = GetBracketIndex(entry);
            entry = b < 0 ? 0 : static_cast<uint32_t>(b);
        }
    // Each conference splits into two groups of four, its first four places and its last four.
    for (unsigned k = 0; k < 4; ++k) {
        mGroups[0][k] = mConferences[0][k];
        mGroups[1][k] = mConferences[0][4 + k];
        mGroups[2][k] = mConferences[1][k];
        mGroups[3][k] = mConferences[1][4 + k];
    }
    SetMatchups();
    return true;
}

int cDBDataTree::GetBracketIndex(unsigned team) const
{
    for (unsigned i = 0; i < MAX_TEAMS; ++i)
        if (mTeams[i] == team)
            return static_cast<int>(i);
    return -1;
}

// Null for a matchup that has not been set up yet, as well as for numbers out of range.
tFEGame* cDBDataTree::GetGame(unsigned matchup, unsigned n)
{
    if (matchup >= NUM_MATCHUPS || n >= kMatchupGames || !mMatchups[matchup].matchupSet)
        return nullptr;
    return &mMatchups[matchup].games[n];
}

bool cDBDataTree::IsUserTeam(unsigned team) const
{
    int i = GetBracketIndex(team);
    return i >= 0 && (mUserTeams & (1u << i)) != 0;
}

unsigned cDBDataTree::GetUserTeamCount() const
{
    unsigned n = 0;
    for (unsigned i = 0; i < MAX_TEAMS; ++i)
        n += (mUserTeams >> i) & 1u;
    return n;
}

bool cDBDataTree::AreAllUserTeamsDone()
{
    const unsigned count = mTeamCount < MAX_TEAMS ? mTeamCount : MAX_TEAMS;
    for (unsigned i = 0; i < count; ++i)
        if ((mUserTeams & (1u << i)) != 0 && !IsUserTeamDone(mTeams[i]))
            return false;
    return true;
}

bool cDBDataTree::IsMatchupWon(unsigned matchup) const
{
    return matchup < NUM_MATCHUPS && mMatchups[matchup].matchupOver != 0;
}

tTeamTotalStats* cDBDataTree::GetTeamTotalStats(unsigned team)
{
    int i = GetBracketIndex(team);
    return i < 0 ? nullptr : &mTeamStats[i];
}

unsigned cDBDataTree::GetGamesCount() const
{
    // The tournament's groups play six games each.
    unsigned n = mCurrentRound == 0 && mType == eTourney_ROUND_ROBIN ? 6 : mBestOfGamesCount;
    return n < kMatchupGames ? n : kMatchupGames;
}

// Gives the first undecided matchup in which the team plays, or else the last decided one. It
// looks at the games one by one because a group matchup holds four teams, and its first game names
// only two of them.
unsigned cDBDataTree::GetTeamMatchupIndex(unsigned team) const
{
    int b = GetBracketIndex(team);
    // A team outside the bracket plays no matchup (not bracket index 0's).
    if (b < 0)
        return 0;
    unsigned index = static_cast<unsigned>(b);
    unsigned last = 0;
    for (unsigned m = 0; m < NUM_MATCHUPS; ++m) {
        const tPlayoffMatchup& mu = mMatchups[m];
        if (!mu.matchupSet)
            continue;
        bool plays = false;
        for (unsigned g = 0; g < GetGamesCount() && !plays; ++g)
            plays = mu.games[g].homeTeam == index || mu.games[g].awayTeam == index;
        if (!plays)
            continue;
        if (!mu.matchupOver)
            return m;
        last = m;
    }
    return last;
}

// The game names bracket indexes, which index mTeamStats directly. The totals have to be counted
// for each game once, while the last ten games are worked out anew on each call.
void cDBDataTree::UpdateTeamTotalStats(const tFEGame* game)
{
    if (!game || game->homeTeam >= MAX_TEAMS || game->awayTeam >= MAX_TEAMS)
        return;
    // A tied game is a tie in the totals, as in the season's.
    mTeamStats[game->homeTeam].AddGame(game, 0, nullptr);
    mTeamStats[game->awayTeam].AddGame(game, 1, nullptr);
    UpdateVsConference(game, game->homeTeam);
    UpdateVsConference(game, game->awayTeam);
    UpdateLast10Games();
}

namespace {
// The result of a played game for one team: 1 won, 0 tied, -1 lost.
int ResultFor(const tFEGame& g, unsigned index)
{
    unsigned own = g.homeTeam == index ? g.homeScore : g.awayScore;
    unsigned other = g.homeTeam == index ? g.awayScore : g.homeScore;
    return own > other ? 1 : own == other ? 0 : -1;
}

void Count(tFETeamRecord& r, int result, bool ot)
{
    if (result > 0)
        ++r.wins;
    else if (result == 0)
        ++r.ties;
    else if (ot)
        ++r.OTlosses;
    else
        ++r.losses;
}
}  // namespace

void cDBDataTree::UpdateVsConference(const tFEGame* game, unsigned index)
{
    if (!game->IsPlayed() || index >= MAX_TEAMS)
        return;
    unsigned opponent = game->homeTeam == index ? game->awayTeam : game->homeTeam;
    const uint32_t* conference = mConferences[TeamConference(mTeams[index])];
    for (unsigned i = 0; i < 8; ++i)
        if (conference[i] == opponent) {
            Count(mTeamStats[index].vsConference, ResultFor(*game, index), game->ot);
            return;
        }
}

// Throws the old counts away and counts again from the stored games, so calling it twice does not
// count a game twice.
void cDBDataTree::UpdateLast10Games()
{
    unsigned counted[MAX_TEAMS] = {};
    for (tTeamTotalStats& t : mTeamStats)
        t.last10Games = {};
    const unsigned games = GetGamesCount();
    // For any one team a later round has a higher matchup number, for example 0, 4, 6 and 14 in
    // the playoffs. Walking matchups and games backwards therefore meets its latest games first,
    // and counted stops each team at ten.
    for (unsigned m = NUM_MATCHUPS; m-- > 0;) {
        if (!mMatchups[m].matchupSet)
            continue;
        for (unsigned n = games; n-- > 0;) {
            const tFEGame& g = mMatchups[m].games[n];
            if (!g.IsPlayed())
                continue;
            const unsigned sides[2] = {g.homeTeam, g.awayTeam};
            for (unsigned index : sides)
                if (index < MAX_TEAMS && counted[index] < 10) {
                    ++counted[index];
                    Count(mTeamStats[index].last10Games, ResultFor(g, index), g.ot);
                }
        }
    }
}

// Plays game 1 of each matchup, then game 2, and so on; matchups decided on the way are passed
// over by SimulateGames. The next round is built only after the loop, so the current round and its
// number of games hold still while it runs.
void cDBDataTree::SimulateRound(unsigned round, bool withUsers)
{
    unsigned games = GetGamesCount();
    for (unsigned g = 0; g < games; ++g)
        SimulateRoundGame(round, g, withUsers);
    SetMatchups();
}

// Turns the bracket index of the final's winner back into a team-table index, and gives -1 until
// the final has been decided.
int cDBDataTree::GetChampion()
{
    if (!mMatchups[FINAL].matchupSet || !mMatchups[FINAL].matchupOver)
        return -1;
    int w = MatchupWinner(FINAL);
    return w >= 0 && unsigned(w) < MAX_TEAMS ? static_cast<int>(mTeams[w]) : -1;
}

unsigned cDBDataTree::RoundMatchups(unsigned round, const unsigned** list) const
{
    // In both tables conference 0 has matchups 0 to 6 and conference 1 has 7 to 13, so adding 7
    // gives the same pairing in the other conference; 14 is the final. The first row of kCounts
    // belongs to the tournament and the second to the playoffs.
    static const unsigned kPlayoff[4][8] = {{0, 1, 2, 3, 7, 8, 9, 10}, {4, 5, 11, 12}, {6, 13}, {14}};
    static const unsigned kTourney[4][4] = {{0, 1, 7, 8}, {2, 3, 9, 10}, {4, 11}, {14}};
    static const unsigned kCounts[2][4] = {{4, 4, 2, 1}, {8, 4, 2, 1}};
    if (round > 3) {
        *list = nullptr;
        // A round past the last gives a null list with a count of 0, so a caller that loops by the
        // count does not touch the list.
        return 0;
    }
    bool playoff = mType == eTourney_PLAYOFF;
    *list = playoff ? kPlayoff[round] : kTourney[round];
    return kCounts[playoff ? 1 : 0][round];
}

bool cDBDataTree::IsMatchupInRound(unsigned matchup)
{
    const unsigned* list = nullptr;
    unsigned count = RoundMatchups(mCurrentRound, &list);
    for (unsigned k = 0; k < count; ++k)
        if (list[k] == matchup)
            return true;
    return false;
}

void cDBDataTree::SetMatchups()
{
    // Every open matchup decided, then each round built as soon as the one
    // before it is.
    for (unsigned m = 0; m < NUM_MATCHUPS; ++m)
        if (!mMatchups[m].matchupOver && mMatchups[m].matchupSet)
            MatchupWinner(m);
    SetRound1();
    SetRound2();
    SetRound3();
    SetRound4();
}

void cDBDataTree::SimulateRoundGame(unsigned round, unsigned game, bool withUsers)
{
    const unsigned* list = nullptr;
    unsigned count = RoundMatchups(round, &list);
    SimulateGames(list, count, game, withUsers, mType == eTourney_PLAYOFF ? eSIM_PLAYOFF : eSIM_TOURNEY);
}

// The loser of a decided matchup is done; its winner is done only when it was the final. This
// takes MatchupWinner's answer as a bracket index, which fits a series but not a group matchup, so
// the tournament handles its groups before coming here.
bool cDBDataTree::DoneAfter(unsigned matchup, unsigned team)
{
    int w = MatchupWinner(matchup);
    if (w < 0)
        return false;
    if (mTeams[w] != team)
        return true;
    return matchup == FINAL;
}

// A best of seven needs 7 / 2 + 1 = 4 wins, a best of three needs 2.
unsigned cDBDataTree::WinsNeeded() const
{
    return mBestOfGamesCount / 2 + 1;
}

// Returns the bracket index of the series winner, or -1 while it is open. It is more than a query:
// matchupOver is set when a side has enough wins, and that flag stops further games and lets the
// next round be built.
int cDBDataTree::SeriesWinner(unsigned matchup)
{
    if (matchup >= NUM_MATCHUPS)
        return -1;
    tPlayoffMatchup& mu = mMatchups[matchup];
    unsigned need = WinsNeeded();
    unsigned games = mBestOfGamesCount < kMatchupGames ? mBestOfGamesCount : kMatchupGames;
    // Nobody can have enough wins before the game with that number has been played, in a best of
    // seven the fourth, so the count is not even started.
    if (need > games || !mu.games[need - 1].IsPlayed())
        return -1;
    // The first game names the two teams; home and away change later in the series, which is why a
    // win for a is looked for on both sides below.
    unsigned a = mu.games[0].homeTeam, b = mu.games[0].awayTeam;
    unsigned winsA = 0, winsB = 0;
    for (unsigned n = 0; n < games; ++n) {
        const tFEGame& g = mu.games[n];
        if (!g.IsPlayed())
            continue;
        bool forA = (g.homeTeam == a && g.homeScore > g.awayScore) || (g.awayTeam == a && g.awayScore > g.homeScore);
        ++(forA ? winsA : winsB);
    }
    if (winsA >= need) {
        mu.matchupOver = 1;
        return static_cast<int>(a);
    }
    if (winsB >= need) {
        mu.matchupOver = 1;
        return static_cast<int>(b);
    }
    mu.matchupOver = 0;
    return -1;
}

// Sets up the games of a series between two bracket indexes. homeFirst says game by game whether
// the first team plays at home and must have as many entries as the series has games. Results
// already stored are wiped, so the SetRound methods return before building a round that is already
// set.
void cDBDataTree::BuildSeries(unsigned matchup, unsigned first, unsigned second, const bool* homeFirst)
{
    tPlayoffMatchup& mu = mMatchups[matchup];
    mu.matchupSet = 1;
    mu.matchupOver = 0;
    unsigned games = mBestOfGamesCount < kMatchupGames ? mBestOfGamesCount : kMatchupGames;
    for (unsigned n = 0; n < games; ++n) {
        tFEGame& g = mu.games[n];
        // Clearing leaves the outcome at 0, the value of an away win, so the game has to be marked
        // as not played below.
        std::memset(static_cast<void*>(&g), 0, sizeof g);
        g.homeTeam = homeFirst[n] ? first : second;
        g.awayTeam = homeFirst[n] ? second : first;
        g.outcome = tFEGame::NOT_PLAYED;
    }
}

// Plays game number n in each of the listed matchups that is set up and still open. Games already
// played stay as they are, and without withUsers so do those of the user teams.
void cDBDataTree::SimulateGames(const unsigned* matchups, unsigned count, unsigned n, bool withUsers, int simType)
{
    if (n >= kMatchupGames)
        return;
    cDBSimulator* sim = cDBSimulator::Acquire();
    for (unsigned k = 0; k < count; ++k) {
        unsigned m = matchups[k];
        tPlayoffMatchup& mu = mMatchups[m];
        if (mu.matchupOver || !mu.matchupSet)
            continue;
        tFEGame& g = mu.games[n];
        if (g.homeTeam >= MAX_TEAMS || g.awayTeam >= MAX_TEAMS)
            continue;
        // The user bits are looked up by team-table index, so the game's bracket indexes go
        // through mTeams first.
        if (!withUsers && (IsUserTeam(mTeams[g.homeTeam]) || IsUserTeam(mTeams[g.awayTeam])))
            continue;
        if (g.outcome != tFEGame::NOT_PLAYED)
            continue;
        sim->Simulate(&g, static_cast<eSIM_TYPE>(simType));
        sim->Service();
        if (!g.IsPlayed())
            continue;
        UpdateTeamTotalStats(&g);
        AddSimulatedPlayers(sim, mTeams[g.homeTeam], mTeams[g.awayTeam], simType == eSIM_PLAYOFF);
        // Asking for the winner after each game sets matchupOver as soon as a series is decided,
        // so its remaining games are not played.
        MatchupWinner(m);
    }
    cDBSimulator::Release();
}

bool cDBDataTree::AllSet(std::initializer_list<unsigned> matchups) const
{
    for (unsigned m : matchups)
        if (!mMatchups[m].matchupSet)
            return false;
    return true;
}

bool cDBDataTree::AllOver(std::initializer_list<unsigned> matchups) const
{
    for (unsigned m : matchups)
        if (!mMatchups[m].matchupOver)
            return false;
    return true;
}

// ---------------------------------------------------------------------------

namespace {
// Home ice of the listed-first team, game by game.
constexpr bool kHome7[7] = {true, true, false, false, true, false, true};
// A series of three stops after the third entry: home, away, home.
constexpr bool kHome3[7] = {true, false, true, true, true, true, true};
}  // namespace

cDBPlayoff::cDBPlayoff(unsigned bestOf, unsigned teamCount) : cDBDataTree(eTourney_PLAYOFF, bestOf, teamCount)
{
    ResetImpactPlayers();
}

void cDBPlayoff::Build(unsigned matchup, unsigned first, unsigned second)
{
    // Lengths other than three use the start of the seven-game pattern: a best of five goes home,
    // home, away, away, home.
    BuildSeries(matchup, first, second, mBestOfGamesCount == 3 ? kHome3 : kHome7);
}

// The first game is enough to look at here, because the same two teams meet throughout a playoff
// series.
unsigned cDBPlayoff::GetTeamMatchupIndex(unsigned team) const
{
    int b = GetBracketIndex(team);
    // A team outside the bracket plays no matchup (not bracket index 0's).
    if (b < 0)
        return 0;
    unsigned index = static_cast<unsigned>(b);
    unsigned last = 0;
    for (unsigned m = 0; m < NUM_MATCHUPS; ++m) {
        const tPlayoffMatchup& mu = mMatchups[m];
        const tFEGame& first = mu.games[0];
        if (!mu.matchupSet || (first.homeTeam != index && first.awayTeam != index))
            continue;
        if (!mu.matchupOver)
            return m;
        last = m;
    }
    return last;
}

int cDBPlayoff::MatchupWinner(unsigned matchup)
{
    return SeriesWinner(matchup);
}

namespace {
// Orders bracket indexes by their seed in a conference list.
void BySeed(unsigned* teams, unsigned count, const uint32_t* conference)
{
    auto seed = [&](unsigned t) {
        for (unsigned i = 0; i < 8; ++i)
            if (conference[i] == t)
                return i;
        // A team missing from the list gets 8, one behind the last seed, and is sorted to the end.
        return 8u;
    };
    for (unsigned i = 0; i + 1 < count; ++i)
        for (unsigned j = i + 1; j < count; ++j)
            if (seed(teams[j]) < seed(teams[i])) {
                unsigned t = teams[i];
                teams[i] = teams[j];
                teams[j] = t;
            }
}
}  // namespace

void cDBPlayoff::SetRound1()
{
    // A bracket that starts later has no first round.
    if (mInitialRound > 1 || AllSet({0, 1, 2, 3, 7, 8, 9, 10}))
        return;
    // The seeds meet from the outside in, place k against place 7 - k, with the better one listed
    // first and so at home first. Conference 1 with k = 2 is matchup 9, the third seed against the
    // sixth.
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned k = 0; k < 4; ++k)
            Build(7 * c + k, mConferences[c][k], mConferences[c][7 - k]);
    mCurrentRound = 0;
}

void cDBPlayoff::SetRound2()
{
    // Round 2 is built once; building it again would wipe the games played in it.
    if (mInitialRound > 2 || AllSet({4, 5, 11, 12}))
        return;
    unsigned survivors[2][4];
    for (unsigned c = 0; c < 2; ++c) {
        for (unsigned k = 0; k < 4; ++k) {
            // A bracket of eight teams starts here, so the first four seeds of each conference
            // stand in for first-round winners.
            if (mInitialRound == 2) {
                survivors[c][k] = mConferences[c][k];
                continue;
            }
            // One open series is enough to leave, and nothing has been built by then, so the round
            // appears for both conferences at once.
            if (!mMatchups[7 * c + k].matchupOver)
                return;
            int w = MatchupWinner(7 * c + k);
            if (w < 0)
                return;
            survivors[c][k] = unsigned(w);
        }
        // The winners are put back in seed order, so the best one left meets the worst. If seeds
        // 1, 3, 5 and 7 advance, 1 plays 7 and 3 plays 5.
        BySeed(survivors[c], 4, mConferences[c]);
    }
    for (unsigned c = 0; c < 2; ++c) {
        Build(7 * c + 4, survivors[c][0], survivors[c][3]);
        Build(7 * c + 5, survivors[c][1], survivors[c][2]);
    }
    mCurrentRound = 1;
}

void cDBPlayoff::SetRound3()
{
    if (AllSet({6, 13}))
        return;
    unsigned finalists[2][2];
    for (unsigned c = 0; c < 2; ++c) {
        for (unsigned k = 0; k < 2; ++k) {
            if (mInitialRound == 3) {
                finalists[c][k] = mConferences[c][k];
                continue;
            }
            // Matchups 4 and 5 feed 6, and 11 and 12 feed 13. A bracket of four teams has no such
            // matchups and takes its first two seeds above.
            unsigned m = 7 * c + 4 + k;
            if (!mMatchups[m].matchupSet || !mMatchups[m].matchupOver)
                return;
            int w = MatchupWinner(m);
            if (w < 0)
                return;
            finalists[c][k] = unsigned(w);
        }
        // The better seed goes to the front, because Build gives the first team the home games of
        // the pattern.
        BySeed(finalists[c], 2, mConferences[c]);
    }
    for (unsigned c = 0; c < 2; ++c)
        Build(7 * c + 6, finalists[c][0], finalists[c][1]);
    mCurrentRound = 2;
}

void cDBPlayoff::SetRound4()
{
    if (mMatchups[FINAL].matchupSet || !mMatchups[6].matchupOver || !mMatchups[13].matchupOver)
        return;
    int a = MatchupWinner(6), b = MatchupWinner(13);
    if (a < 0 || b < 0)
        return;
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    // The two champions come from different conferences and have no common seeding, so the
    // season's standings decide who is listed first and starts at home. Without a season the
    // champion of conference 0 stays first.
    if (season && !season->IsTeamBetter(mTeams[a], mTeams[b])) {
        int t = a;
        a = b;
        b = t;
    }
    Build(FINAL, unsigned(a), unsigned(b));
    mCurrentRound = 3;
}

// Answers false as soon as an undecided matchup of the round has a user team in it. The first game
// is enough to tell, since it names both teams of the series.
bool cDBPlayoff::AreUserMatchupsDone(unsigned round)
{
    const unsigned* list = nullptr;
    unsigned count = RoundMatchups(round, &list);
    for (unsigned k = 0; k < count; ++k) {
        const tPlayoffMatchup& mu = mMatchups[list[k]];
        if (mu.matchupOver)
            continue;
        const tFEGame& g = mu.games[0];
        if ((g.homeTeam < MAX_TEAMS && IsUserTeam(mTeams[g.homeTeam])) ||
            (g.awayTeam < MAX_TEAMS && IsUserTeam(mTeams[g.awayTeam])))
            return false;
    }
    return true;
}

// Once the final is over everyone is done. Before that the team's latest matchup counts: while it
// is open the team still plays, and afterwards DoneAfter looks at who won it.
bool cDBPlayoff::IsUserTeamDone(unsigned team)
{
    if (mMatchups[FINAL].matchupOver)
        return true;
    unsigned m = GetTeamMatchupIndex(team);
    if (!mMatchups[m].matchupOver)
        return false;
    return DoneAfter(m, team);
}

// ---------------------------------------------------------------------------

namespace {
// The round robin of a group, by place inside the group, home team first.
constexpr unsigned kGroupGames[6][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {0, 3}, {2, 1}};
}  // namespace

void cDBTourney::Build(unsigned matchup, unsigned first, unsigned second)
{
    BuildSeries(matchup, first, second, kHome7);
}

// The same ranking as in the season, worked out from the bracket's own totals and games.
bool cDBTourney::IsTeamBetter(unsigned a, unsigned b)
{
    return RanksAbove(GetTeamTotalStats(a), GetTeamTotalStats(b), [&] { return PointsWon(a, b); },
                      [&] { return PointsWon(b, a); });
}

unsigned cDBTourney::PointsWon(unsigned a, unsigned b) const
{
    int ia = GetBracketIndex(a), ib = GetBracketIndex(b);
    if (ia < 0 || ib < 0)
        return 0;
    unsigned points = 0;
    for (const tPlayoffMatchup& mu : mMatchups) {
        if (!mu.matchupOver)
            continue;
        for (unsigned n = 0; n < 6; ++n) {
            const tFEGame& g = mu.games[n];
            bool between = (g.homeTeam == unsigned(ia) && g.awayTeam == unsigned(ib)) ||
                           (g.homeTeam == unsigned(ib) && g.awayTeam == unsigned(ia));
            if (!between || !g.IsPlayed())
                continue;
            if (ResultFor(g, unsigned(ia)) > 0)
                points += 2;
            else if (g.ot)
                points += 1;
        }
    }
    return points;
}

void cDBTourney::SortBracketList(uint32_t* list, unsigned count)
{
    ExchangeSort(list, count, [this](uint32_t x, uint32_t y) {
        return x < MAX_TEAMS && y < MAX_TEAMS ? IsTeamBetter(mTeams[x], mTeams[y]) : x < MAX_TEAMS;
    });
}

// Each conference list holds two groups, places 0 to 3 and 4 to 7, which are ranked apart. Places
// 0, 1, 4 and 5 are then the teams that go on.
void cDBTourney::SortGroups()
{
    for (auto& conference : mConferences) {
        SortBracketList(conference, 4);
        SortBracketList(conference + 4, 4);
    }
}

// Ranks the eight teams of a conference as a single list, after which its halves no longer stand
// for the groups. SetRound3 calls it when round 2 has long been paired, and uses the order only to
// seed two winners.
void cDBTourney::SortConferences()
{
    for (auto& conference : mConferences)
        SortBracketList(conference, 8);
}

void cDBTourney::SortGroupings()
{
    for (auto& group : mGroups)
        SortBracketList(group, 4);
}

void cDBTourney::SetRound1()
{
    if (AllSet({0, 1, 7, 8}))
        return;
    unsigned groups = mTeamCount / 8;
    if (groups > 2)
        groups = 2;
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned k = 0; k < groups; ++k) {
            tPlayoffMatchup& mu = mMatchups[7 * c + k];
            mu.matchupSet = 1;
            mu.matchupOver = 0;
            for (unsigned n = 0; n < 6; ++n) {
                tFEGame& g = mu.games[n];
                std::memset(static_cast<void*>(&g), 0, sizeof g);
                // The table gives places inside a group and 4 * k moves to the second one: with k
                // = 1 and n = 3 places 5 and 7 of the conference list meet. The six pairs let each
                // team play the other three once.
                g.homeTeam = mConferences[c][4 * k + kGroupGames[n][0]];
                g.awayTeam = mConferences[c][4 * k + kGroupGames[n][1]];
                g.outcome = tFEGame::NOT_PLAYED;
            }
        }
}

void cDBTourney::SetRound2()
{
    if (!AllOver({0, 1, 7, 8}) || AllSet({2, 3, 9, 10}))
        return;
    // The pairings read the first two places of each group, so the groups must be ranked first.
    // The winner of one group then meets the runner-up of the other, and neither can meet the team
    // from its own group yet.
    SortGroups();
    for (unsigned c = 0; c < 2; ++c) {
        Build(7 * c + 2, mConferences[c][0], mConferences[c][5]);
        Build(7 * c + 3, mConferences[c][4], mConferences[c][1]);
    }
    mCurrentRound = 1;
}

void cDBTourney::SetRound3()
{
    if (!AllOver({2, 3, 9, 10}) || AllSet({4, 11}))
        return;
    // The round counter has left 0 by now, so these are real series winners given as bracket
    // indexes.
    int w[2][2] = {{MatchupWinner(2), MatchupWinner(3)}, {MatchupWinner(9), MatchupWinner(10)}};
    for (auto& c : w)
        if (c[0] < 0 || c[1] < 0)
            return;
    SortConferences();
    for (unsigned c = 0; c < 2; ++c) {
        unsigned t[2] = {unsigned(w[c][0]), unsigned(w[c][1])};
        BySeed(t, 2, mConferences[c]);
        Build(c == 0 ? 4 : 11, t[0], t[1]);
    }
    mCurrentRound = 2;
}

void cDBTourney::SetRound4()
{
    if (!AllOver({4, 11}) || mMatchups[FINAL].matchupSet)
        return;
    int a = MatchupWinner(4), b = MatchupWinner(11);
    if (a < 0 || b < 0)
        return;
    // The lower-ranked champion is listed first.
    if (IsTeamBetter(mTeams[a], mTeams[b])) {
        int t = a;
        a = b;
        b = t;
    }
    Build(FINAL, unsigned(a), unsigned(b));
    mCurrentRound = 3;
}

int cDBTourney::MatchupWinner(unsigned matchup)
{
    if (matchup >= NUM_MATCHUPS)
        return -1;
    // A group has no single winner. In the group round 0 only says that its six games have been
    // played, and must not be taken for bracket index 0; -1 means games are left. Later rounds are
    // series and go to SeriesWinner.
    if (mCurrentRound == 0) {
        tPlayoffMatchup& mu = mMatchups[matchup];
        for (unsigned n = 0; n < 6; ++n)
            if (mu.games[n].outcome == tFEGame::NOT_PLAYED)
                return -1;
        mu.matchupOver = 1;
        return 0;
    }
    return SeriesWinner(matchup);
}

// Looks through the single games, unlike the playoff version, because a user team may turn up in
// any of the six games of a group. Only games not yet played count against the round.
bool cDBTourney::AreUserMatchupsDone(unsigned round)
{
    const unsigned* list = nullptr;
    unsigned count = RoundMatchups(round, &list);
    unsigned games = GetGamesCount();
    for (unsigned k = 0; k < count; ++k) {
        const tPlayoffMatchup& mu = mMatchups[list[k]];
        if (mu.matchupOver)
            continue;
        for (unsigned n = 0; n < games; ++n) {
            const tFEGame& g = mu.games[n];
            if (g.outcome != tFEGame::NOT_PLAYED || g.homeTeam >= MAX_TEAMS || g.awayTeam >= MAX_TEAMS)
                continue;
            if (IsUserTeam(mTeams[g.homeTeam]) || IsUserTeam(mTeams[g.awayTeam]))
                return false;
        }
    }
    return true;
}

bool cDBTourney::IsUserTeamDone(unsigned team)
{
    if (mMatchups[FINAL].matchupOver)
        return true;
    unsigned m = GetTeamMatchupIndex(team);
    if (!mMatchups[m].matchupOver)
        return false;
    // These are the group matchups, for which MatchupWinner names no team. The standings decide
    // instead: a team in the first two of its group goes on, and the others are done.
    if (m == 0 || m == 1 || m == 7 || m == 8) {
        SortGroups();
        int b = GetBracketIndex(team);
        for (const auto& conference : mConferences)
            for (unsigned p : {0u, 1u, 4u, 5u})
                if (conference[p] == unsigned(b))
                    return false;
        return true;
    }
    return DoneAfter(m, team);
}

// ---------------------------------------------------------------------------

namespace {
// Tuning of the simulator.
constexpr int gStartingLineIndex = 3;
// AssignPoints compares slots with these limits: slots 0 to 2 get the first-line bonus, 3 to 9
// lose 10, 10 to 14 lose 35 and the rest lose 45.
constexpr int gSecondLineIndex = 10;
constexpr int gThirdLineIndex = 15;
constexpr int gFirstLineScoringAdjust = 15;
constexpr int gFirstLinePassingAdjust = 5;
constexpr int gSecondLineScoringAdjust = -10;
constexpr int gThirdLineScoringAdjust = -35;
constexpr int gFourthLineScoringAdjust = -45;
// Written as a positive number but taken off the shooting of defensemen, unlike the line
// adjustments, which carry their own sign and are added.
constexpr int gDefensemanScoringAdjust = 20;
// The floor under adjusted shooting and passing, so that a weak skater keeps a small chance to
// score or assist.
constexpr int minScoringAttribute = 5;
constexpr int gShotAttrGoalMultiplier = 5;
constexpr int gPassAttrAssistMultiplier = 4;
constexpr float gAssistPercentage = 0.85f;
constexpr float g2ndAssistPercentage = 0.65f;
constexpr float gGoalieAssistPercentage = 0.012f;
constexpr float gPowerPlayGoalPercentage = 0.65f;
// Rolled before the power-play chance in AssignPoints, and only while the side has a penalty kill
// left.
constexpr float gShortHandedGoalPercentage = 0.1f;
constexpr float gBreakawayGoalPercentage = 0.2f;
constexpr float gOneTimerGoalPercentage = 0.45f;
constexpr int gBasePossession = 10;
constexpr float gRandomPossession = 5.0f;
constexpr int gMaxPimsPerGame = 4;
constexpr int gMaxSimFightsPerGame = 3;
constexpr float gFightsPerGameAvg = 1.2f;
constexpr float gFightsPerGameDeviation = 1.5f;
constexpr float gFightAggressionInfluence = 0.2f;
constexpr int gAggressionMultiplier = 12;
constexpr float gAverageAggressionRating = 45.0f;
constexpr int gMaxPuckOutOfPlayPerGame = 6;
constexpr unsigned gChanceForWingerFaceoff = 10;
constexpr int additionalGoalsAmount = 4;

constexpr int kIceSlots = 18;        // skaters who get ice time
constexpr float kPlaysAbove = 0.35f;  // minutes: a slot that plays
// Higher than the limit for playing at all. A skater who starts with 4.17 minutes and loses half a
// minute seven times is down to 0.67: he still gets statistics but no more penalties or fights.
constexpr float kFightsAbove = 0.85f;

int Draw(int n)
{
    // Callers use the result as 0 to n - 1. An empty range gives 0, so a rating total of 0 can be
    // passed in without a test.
    return n > 0 ? bRandom(n, &bDefaultSeed) : 0;
}

float Draw(float f)
{
    return bRandom(f, &bDefaultSeed);
}

int Round(float x)
{
    // Rounds halves up for positive values. Slightly negative ones, which AssignShots can pass in,
    // come out as 0 because the cast cuts towards zero.
    return static_cast<int>(x + 0.5f);
}

// Goals of a row of the score tables: low, high.
struct GoalRange {
    int low, high;
};

GoalRange ScoreRow(int offense, bool legend)
{
    // Five rating points make a row: 1 to 5 is row 0 and 86 to 90 is row 17. A rating of 0, used
    // when the team's record is missing, also lands in row 0.
    int row = (offense - 1) / 5;
    if (row > 19)
        row = 19;
    if (row < 0)
        row = 0;
    // Here a rating up to 75 gives 1 to 4 goals, 76 to 90 gives 2 to 5 and anything higher 2 to 6.
    // On the legend table below, 2 to 6 takes a rating of 96.
    if (!legend)
        return row <= 14 ? GoalRange{1, 4} : row <= 17 ? GoalRange{2, 5} : GoalRange{2, 6};
    if (row <= 15)
        return {1, 3};
    if (row == 16)
        return {1, 4};
    if (row == 17)
        return {2, 4};
    if (row == 18)
        return {2, 5};
    return {2, 6};
}

eLeague SimLeague(uint32_t type)
{
    return type == eSIM_SEASON ? eSEASON_LEAGUE : type == eSIM_PLAYOFF ? ePLAYOFF_LEAGUE : eTOURNEY_LEAGUE;
}

// A weighted walk over slots 0..count-1: passed slots are skipped (their
// weight taken off r when subtract says so); it stops at the first other
// slot whose weight reaches r, else at the last slot it could have chosen.
template <class Weight, class Passed>
int Walk(int count, float r, Weight weight, Passed passed, bool subtractPassed)
{
    int last = -1;
    for (int slot = 0; slot < count; ++slot) {
        float w = static_cast<float>(weight(slot));
        if (passed(slot)) {
            if (subtractPassed)
                r -= w;
            continue;
        }
        // A slot without weight is not chosen, even when r is 0.
        if (w <= 0.0f)
            continue;
        last = slot;
        // With weights 5, 0, 3 and r = 6 the first slot takes 5 off r, the second is passed over
        // and the third is chosen, since 3 reaches the remaining 1.
        if (!(w < r))
            return slot;
        r -= w;
    }
    // Reached when r is larger than the weights on offer; the last slot with weight is taken then.
    // -1 means that there was none, and callers have to test for it.
    return last;
}
}  // namespace

cDBSimulator* cDBSimulator::mDBSimulatorInstance = nullptr;
uint32_t cDBSimulator::mReferenceCount = 0;

cDBSimulator::cDBSimulator()
{
    mDBSimulatorInstance = this;
    if (cDBGame* game = cDBGame::mDBGameInstance)
        mGameSettings = game->GetGameSettings();
    // Holds the shared sorter for the simulator's lifetime, because Sort reads its instance
    // pointer directly. The destructor gives it back.
    cDBSort::Acquire();
}

cDBSimulator::~cDBSimulator()
{
    if (mDBSimulatorInstance == this)
        mDBSimulatorInstance = nullptr;
    cDBSort::Release();
}

cDBSimulator* cDBSimulator::Acquire()
{
    ++mReferenceCount;
    // The constructor stores itself in mDBSimulatorInstance, so the result of new needs no
    // assignment.
    if (!mDBSimulatorInstance)
        new cDBSimulator;
    return mDBSimulatorInstance;
}

// Balances one Acquire. The last one deletes the simulator, whose destructor clears the instance
// pointer, so pointers taken earlier are no good afterwards; the count does not go below 0.
void cDBSimulator::Release()
{
    if (mReferenceCount > 0)
        --mReferenceCount;
    if (mReferenceCount == 0 && mDBSimulatorInstance)
        delete mDBSimulatorInstance;
}

// Finds the player's line of the box score by uid, since the slots follow the shuffled line-up and
// not the roster. Null when he was not in the game.
tPlayerGameStats* cDBSimulator::GetPlayerStats(eSIDES side, unsigned short player)
{
    if ((side != eHOME && side != eAWAY) || !cDBPlayers::mDBPlayersInstance)
        return nullptr;
    unsigned uid = cDBPlayers::mDBPlayersInstance->GetPlayerID(player);
    for (int slot = 0; slot < SLOTS; ++slot)
        if (mPlayers[side][slot] && mPlayers[side][slot]->uid == uid)
            return &mPlayerStats[side][slot];
    return nullptr;
}

// Only prepares the game: it copies the record, notes the kind and turns slots or bracket indexes
// into team-table indexes. The computing happens in Service, so a call to that must follow.
void cDBSimulator::Simulate(tFEGame* game, eSIM_TYPE type)
{
    mGame = game;
    mSimulatedGame = game ? *game : tFEGame{};
    mState = eDECIDE_SCORE;
    mSimType = static_cast<uint32_t>(type);
    mBound = false;
    if (!game)
        return;
    const unsigned home = game->homeTeam, away = game->awayTeam;
    auto allStar = [](unsigned t) { return t == cDBSeason::ALL_STAR_HOME || t == cDBSeason::ALL_STAR_AWAY; };
    switch (type) {
    case eSIM_SEASON:
        if (cDBSeason* season = cDBSeason::mDBSeasonInstance) {
            if (allStar(home) || allStar(away)) {
                // The all-star teams are named by team-table index already and need no
                // translation, but their rosters are picked afresh first.
                season->BuildAllStarTeams();
                mHomeTeam = home;
                mAwayTeam = away;
                mBound = true;
            } else if (home < cDBSeason::NUM_TEAMS && away < cDBSeason::NUM_TEAMS) {
                mHomeTeam = season->mTeams[home];
                mAwayTeam = season->mTeams[away];
                mBound = true;
            }
        }
        break;
    case eSIM_PLAYOFF:
    case eSIM_TOURNEY: {
        cDBDataTree* bracket = cDBDataTree::mDBDataTreeInstance;
        eTourneyType want = type == eSIM_PLAYOFF ? eTourney_PLAYOFF : eTourney_ROUND_ROBIN;
        // The running bracket has to be of the kind asked for, or its mTeams would translate the
        // indexes into the wrong teams.
        if (bracket && cDBDataTree::mType == want && home < cDBDataTree::MAX_TEAMS &&
            away < cDBDataTree::MAX_TEAMS) {
            mHomeTeam = bracket->mTeams[home];
            mAwayTeam = bracket->mTeams[away];
            mBound = true;
        }
        break;
    }
    }
    // Without both teams' rosters there is nothing to simulate.
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (mBound && (!rosters || mHomeTeam >= unsigned(rosters->GetTableSize()) ||
                   mAwayTeam >= unsigned(rosters->GetTableSize())))
        mBound = false;
}

void cDBSimulator::Service()
{
    // The state returns to idle below, so a second Service without a new Simulate does not play
    // the game again.
    if (mState == eIDLE)
        return;
    // A game whose teams were not found stays as it was, not played.
    if (mBound)
        Compute();
    mState = eIDLE;
}

bool cDBSimulator::Plays(eSIDES side, int slot) const
{
    return mExtraPlayerStats[side][slot].fIceTime > kPlaysAbove;
}

// Stays 0 until CalculateIcetime has counted the active skaters, so the steps that walk the
// line-up must come after it.
int cDBSimulator::Visited(eSIDES side) const
{
    int n = mExtraTeamStats[side].nActivePlayers;
    return n < SKATER_SLOTS ? n : SKATER_SLOTS;
}

int cDBSimulator::Score(eSIDES side) const
{
    return side == eHOME ? static_cast<int>(mSimulatedGame.homeScore) : static_cast<int>(mSimulatedGame.awayScore);
}

// Computes the whole game in a fixed order: line-ups, score, ice time, penalties and fights, then
// the player statistics that are made to fit the score, and last the team sums. Later steps read
// what earlier ones left in the extra stats, so the order cannot be changed freely.
void cDBSimulator::Compute()
{
    std::memset(static_cast<void*>(mPlayerStats), 0, sizeof mPlayerStats);
    const eSIDES sides[2] = {eHOME, eAWAY};
    for (eSIDES s : sides) {
        mExtraTeamStats[s] = {};
        for (tExtraPlayerStats& e : mExtraPlayerStats[s])
            e = {};
        // A line-up may be shorter than the one of the game before, whose players would otherwise
        // stay in the slots behind it.
        for (int slot = 0; slot < SLOTS; ++slot) {
            mPlayers[s][slot] = nullptr;
            mRosterIndex[s][slot] = 0;
        }
        mPlayerCount[s] = 0;
        Sort(s, eSORT_ATTRIBUTE_OVERALL);
    }
    // Needs the line-ups from Sort, because the starting goalies can take goals off the score.
    DecideScore();
    CalculateIcetime(eHOME);
    CalculateIcetime(eAWAY);
    const bool penalties = !mGameSettings || mGameSettings->penalties;
    const bool fighting = !mGameSettings || mGameSettings->fighting;
    // Penalties and fights take ice time away, so both come before the times are written out and
    // summed below. Without game settings both are on.
    if (penalties)
        AssignPims();
    if (fighting)
        AssignFights();
    for (eSIDES s : sides) {
        for (int slot = 0; slot < mPlayerCount[s]; ++slot) {
            float ice = mExtraPlayerStats[s][slot].fIceTime;
            // Minutes become whole seconds: a first-group skater with 29.17 minutes gets about
            // 1750. The sum of the minutes is what AssignPlusMinus draws from, so it must be ready
            // before AssignPoints.
            mPlayerStats[s][slot].timeOnIce = static_cast<float>(static_cast<uint16_t>(static_cast<int>(60.0f * ice)));
            mExtraTeamStats[s].fTotalIceTime += ice;
        }
        mPlayerStats[s][STARTER].timeOnIce = 1.0f;
    }
    AssignPoints(eHOME);
    AssignPoints(eAWAY);
    for (eSIDES s : sides) {
        int total = 0;
        for (int slot = 0; slot < Visited(s); ++slot) {
            tExtraPlayerStats& e = mExtraPlayerStats[s][slot];
            e.nDefensiveRating = 0;
            if (!Plays(s, slot) || !mPlayers[s][slot])
                continue;
            // A defenseman's minute weighs twice a forward's: 20 minutes give 80 against 40.
            // AssignBlockShots picks players by this rating.
            float k = mPlayers[s][slot]->position == eDEFENSE ? 4.0f : 2.0f;
            e.nDefensiveRating = static_cast<int>(k * e.fIceTime);
            total += e.nDefensiveRating;
        }
        mExtraTeamStats[s].nDefensiveRating = total;
    }
    AssignBlockShots(eHOME);
    AssignBlockShots(eAWAY);
    AssignHits(eHOME);
    AssignHits(eAWAY);
    // Adds to the faceoffs already counted for penalties and fights, so it has to follow both.
    AssignFaceoffs();
    AssignSpecialStats();
    // Sums the player lines, so it comes after the steps that write goals, shots, hits and
    // faceoffs.
    AssignTeamStats();
    PickGameStar();
    // The caller's record changes only here, when the result is complete; until then the work is
    // done on the copy.
    if (mGame)
        *mGame = mSimulatedGame;
}

// Fills one side's line-up: skaters from the front in falling order of the given field, goalies in
// the STARTER and BACKUP slots. The order matters later, as ice time and scoring bonuses go by
// slot.
void cDBSimulator::Sort(eSIDES side, int field)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    cDBSort* sort = cDBSort::mDBSortInstance;
    if (!rosters || !players)
        return;
    const unsigned team = side == eHOME ? mHomeTeam : mAwayTeam;
    const tFERoster* roster = rosters->GetRoster(team);
    // The line-ups are those of the league the game belongs to, whatever
    // screen asked for it.
    const eLeague league = SimLeague(mSimType);
    float shuffleChance = 0.45f, backupChance = 0.13f;
    // Playoff line-ups are steadier: the shuffle falls from 45 to 13.5 percent and the backup's
    // start from 13 to 2.6 percent.
    if (league == ePLAYOFF_LEAGUE) {
        shuffleChance = 0.45f * 0.3f;
        backupChance = 0.13f * 0.2f;
    }
    int count = 0;
    if (sort) {
        sort->Sort(side, ePLAYER_TYPE, static_cast<eSortField>(field), league, true);
        for (unsigned i = 0; i < sort->mCount && count < SKATER_SLOTS; ++i) {
            tFEPlayer* p = sort->GetPlayer(i, eDESCENDANT);
            if (!p)
                continue;
            mPlayers[side][count] = p;
            mRosterIndex[side][count] = sort->GetRosterIndex(i, eDESCENDANT);
            ++count;
        }
    }
    mPlayerCount[side] = count;

    // Now and then a skater from slot 18 or later, who would get no ice time, trades places with
    // one of the first 18. That takes at least 19 skaters, and the roster index has to move along
    // with the player.
    if (Draw(1.0f) < shuffleChance && count >= 19) {
        int a = Draw(18);
        int b = 18 + Draw(count - 18);
        tFEPlayer* p = mPlayers[side][a];
        mPlayers[side][a] = mPlayers[side][b];
        mPlayers[side][b] = p;
        uint32_t r = mRosterIndex[side][a];
        mRosterIndex[side][a] = mRosterIndex[side][b];
        mRosterIndex[side][b] = r;
    }

    // Roster places 0 and 1 are the goalies. The better of the two starts, and the roll below may
    // then turn them round.
    mPlayers[side][STARTER] = players->GetPlayer(roster->players[0]);
    mRosterIndex[side][STARTER] = 0;
    tFEPlayer* backup = players->GetPlayer(roster->players[1]);
    if (!backup)
        return;
    mPlayers[side][BACKUP] = backup;
    mRosterIndex[side][BACKUP] = 1;
    auto swapGoalies = [&] {
        tFEPlayer* p = mPlayers[side][STARTER];
        mPlayers[side][STARTER] = mPlayers[side][BACKUP];
        mPlayers[side][BACKUP] = p;
        uint32_t r = mRosterIndex[side][STARTER];
        mRosterIndex[side][STARTER] = mRosterIndex[side][BACKUP];
        mRosterIndex[side][BACKUP] = r;
    };
    // A missing first goalie also makes the backup the starter.
    if (!mPlayers[side][STARTER] || mPlayers[side][STARTER]->overall < backup->overall)
        swapGoalies();
    if (Draw(1.0f) < backupChance)
        swapGoalies();
}

void cDBSimulator::DecideScore()
{
    const bool legend = mGameSettings && mGameSettings->skillLevel == 3;
    const tFETeam* home = TeamRecord(mHomeTeam);
    const tFETeam* away = TeamRecord(mAwayTeam);
    GoalRange rh = ScoreRow(home ? home->offense : 0, legend);
    GoalRange ra = ScoreRow(away ? away->offense : 0, legend);
    // Adding 1 makes the upper bound reachable: a row of 1 to 4 draws 0 to 3 on top of 1.
    int h = rh.low + Draw(rh.high - rh.low + 1);
    int a = ra.low + Draw(ra.high - ra.low + 1);

    auto saveChance = [&](eSIDES side) {
        const tFEPlayer* g = mPlayers[side][STARTER];
        if (!g)
            return 0;
        // A goalie rated 80 takes a goal off the other side in 30 of 100 games; one rated 60 or
        // less does so in 10.
        return g->overall >= 61 ? int(g->overall) - 50 : 10;
    };
    if (Draw(100) < saveChance(eHOME) && a > 0)
        --a;
    if (Draw(100) < saveChance(eAWAY) && h > 0)
        --h;

    mSimulatedGame.ot = 0;
    if (h == a) {
        mSimulatedGame.ot = 1;
        // In the playoffs one side gets the overtime goal. Elsewhere two of the four draws add no
        // goal and the game stays tied.
        int d = Draw(mSimType == eSIM_PLAYOFF ? 2 : 4);
        if (d == 0)
            ++h;
        else if (d == 1)
            ++a;
    }
    // One game in seven has its score turned round, which lets the weaker side win more often.
    if (Draw(7) == 0) {
        int t = h;
        h = a;
        a = t;
    }
    // The outcome is 1 for a home win, 0 for an away win and 2 for a tie. It is also what makes
    // the game count as played.
    mSimulatedGame.outcome = h > a ? 1 : a > h ? 0 : 2;
    // A game decided in regulation gives its winner 0 to 3 more goals. An overtime game is left
    // alone, since it can end only level or one goal apart.
    if (!mSimulatedGame.ot) {
        int extra = Draw(additionalGoalsAmount);
        if (h > a)
            h += extra;
        else
            a += extra;
    }
    mSimulatedGame.homeScore = static_cast<uint32_t>(h);
    mSimulatedGame.awayScore = static_cast<uint32_t>(a);
}

void cDBSimulator::CalculateIcetime(eSIDES side)
{
    const float base = 50.0f / 3.0f;
    const int slots = mPlayerCount[side] < kIceSlots ? mPlayerCount[side] : kIceSlots;
    for (int slot = 0; slot < slots; ++slot) {
        // Four skaters get 1.75 shares, five get 1.25, five 0.75 and four 0.25, which is 18 shares
        // of 50 / 3 minutes, or 300 in all: five skaters for 60 minutes. The formulas that divide
        // ice time by 300 rest on this sum.
        float k = slot < 4 ? 1.75f : slot < 9 ? 1.25f : slot < 14 ? 0.75f : 0.25f;
        mExtraPlayerStats[side][slot].fIceTime = k * base;
        ++mExtraTeamStats[side].nActivePlayers;
    }
}

// Rates the skaters with enough ice time left by their aggression and sums them up for each side.
// The ratings depend on ice time, which penalties and fights reduce, so they are worked out again
// after such changes.
void cDBSimulator::AggressionRatings()
{
    for (int s = 0; s < 2; ++s) {
        eSIDES side = static_cast<eSIDES>(s);
        unsigned total = 0;
        for (int slot = 0; slot < Visited(side); ++slot) {
            tExtraPlayerStats& e = mExtraPlayerStats[side][slot];
            const tFEPlayer* p = mPlayers[side][slot];
            e.nAggressionRating = p && e.fIceTime > kFightsAbove
                                      ? static_cast<uint16_t>(p->aggressive[0] * gAggressionMultiplier)
                                      : 0;
            total += e.nAggressionRating;
        }
        mExtraTeamStats[side].nAggressionRating = static_cast<uint16_t>(total);
    }
}

void cDBSimulator::AssignPims()
{
    AggressionRatings();
    int n = Draw(gMaxPimsPerGame + 1);
    const int h = mExtraTeamStats[eHOME].nAggressionRating;
    const int a = mExtraTeamStats[eAWAY].nAggressionRating;
    // Nobody aggressive on the ice: no penalty.
    if (h + a == 0)
        n = 0;
    // A penalty brings one more faceoff. Both sides always get the same number added, which
    // AssignFaceoffs counts on.
    mExtraTeamStats[eHOME].nFaceoffs += n;
    mExtraTeamStats[eAWAY].nFaceoffs += n;
    for (int k = 0; k < n; ++k) {
        // The rougher side is penalised more often: ratings of 9000 and 6000 send 60 percent of
        // the penalties to the home side.
        eSIDES pen = Draw(h + a) < h ? eHOME : eAWAY;
        eSIDES other = pen == eHOME ? eAWAY : eHOME;
        // The penalty is a short-handed chance for one side and a power play for the other.
        // AssignPoints uses both counts to limit special-team goals.
        ++mExtraTeamStats[pen].nShortHanded;
        ++mExtraTeamStats[other].nPowerPlays;
        float r = static_cast<float>(Draw(mExtraTeamStats[pen].nAggressionRating));
        int slot = Walk(
            Visited(pen), r, [&](int s) { return mExtraPlayerStats[pen][s].nAggressionRating; },
            [](int) { return false; }, false);
        if (slot < 0)
            continue;
        tPlayerGameStats& st = mPlayerStats[pen][slot];
        ++st.penalties;
        st.penaltyMinutes = static_cast<uint8_t>(st.penaltyMinutes + 2);
        // Time in the box is taken off the ice time that the later steps share their totals by.
        mExtraPlayerStats[pen][slot].fIceTime -= 0.5f;
    }
}

void cDBSimulator::AssignFights()
{
    AggressionRatings();
    const int active = mExtraTeamStats[eHOME].nActivePlayers + mExtraTeamStats[eAWAY].nActivePlayers;
    const float total = float(mExtraTeamStats[eHOME].nAggressionRating) + float(mExtraTeamStats[eAWAY].nAggressionRating);
    const float avg = active > 0 ? total / float(active) / float(gAggressionMultiplier) - gAverageAggressionRating
                                 : -gAverageAggressionRating;
    // An average aggression of 50 lies 5 above the norm: 0.5 + 0.2 * 1.2 * 5 plus a random -1.5 to
    // 1.5 gives 0.2 to 3.2, so 0 to 3 fights. Calm teams can come out negative, which means none.
    int n = static_cast<int>(0.5f + gFightAggressionInfluence * gFightsPerGameAvg * avg +
                             Draw(2.0f * gFightsPerGameDeviation) - gFightsPerGameDeviation);
    if (n > gMaxSimFightsPerGame)
        n = gMaxSimFightsPerGame;
    if (n <= 0)
        return;
    mExtraTeamStats[eHOME].nFaceoffs += n;
    mExtraTeamStats[eAWAY].nFaceoffs += n;
    for (int k = 0; k < n; ++k) {
        int fighters[2];
        bool ok = true;
        for (int s = 0; s < 2 && ok; ++s) {
            eSIDES side = static_cast<eSIDES>(s);
            // A side with nobody to fight has no fight.
            if (mExtraTeamStats[side].nAggressionRating == 0) {
                ok = false;
                break;
            }
            float r = static_cast<float>(Draw(mExtraTeamStats[side].nAggressionRating));
            fighters[s] = Walk(
                Visited(side), r, [&](int slot) { return mExtraPlayerStats[side][slot].nAggressionRating; },
                [&](int slot) { return !(mExtraPlayerStats[side][slot].fIceTime > kFightsAbove); }, true);
            ok = fighters[s] >= 0;
        }
        if (!ok)
            return;
        for (int s = 0; s < 2; ++s) {
            tPlayerGameStats& st = mPlayerStats[s][fighters[s]];
            ++st.penalties;
            st.penaltyMinutes = static_cast<uint8_t>(st.penaltyMinutes + 5);
        }
        int hr = mExtraPlayerStats[eHOME][fighters[0]].nAggressionRating;
        int ar = mExtraPlayerStats[eAWAY][fighters[1]].nAggressionRating;
        // The more aggressive fighter is likelier to win: ratings of 900 and 600 give the home
        // player 60 percent.
        int winner = Draw(hr + ar) < hr ? 0 : 1;
        ++mPlayerStats[winner][fighters[winner]].fightsWon;
        mExtraPlayerStats[winner][fighters[winner]].fIceTime -= 0.5f;
        ++mPlayerStats[winner ^ 1][fighters[winner ^ 1]].fightsLost;
        // The winner has just lost ice time and may have dropped below the limit, so the ratings
        // are renewed before the next pair is drawn.
        AggressionRatings();
    }
}

// Spreads one side's goals over its skaters with assists and plus-minus. It first rates the
// skaters, then deals out shots and passes by these ratings, and then goes goal by goal, raising
// shots and passes where a scorer or passer has too few. The other side's starter is charged with
// the goals.
void cDBSimulator::AssignPoints(eSIDES side)
{
    const eSIDES other = side == eHOME ? eAWAY : eHOME;
    const int goals = Score(side);
    mPlayerStats[other][STARTER].u.g.goalsAgainst = static_cast<uint16_t>(goals);

    tExtraTeamStats& team = mExtraTeamStats[side];
    team.nScoringRating = 0;
    team.nAssistRating = 0;
    team.fShootingRating = 0.0f;
    const int visited = Visited(side);
    for (int slot = 0; slot < visited; ++slot) {
        tExtraPlayerStats& e = mExtraPlayerStats[side][slot];
        const tFEPlayer* p = mPlayers[side][slot];
        e.nScoringRating = e.nAssistingRating = 0;
        e.fShootingRating = 0.0f;
        if (!p || !Plays(side, slot))
            continue;
        // A forward in slot 1 with shooting 80 and 29 minutes gets (80 + 15) * 5 + 29 = 504. A
        // defenseman in slot 16 with shooting 70 and 4 minutes gets 70 - 20 - 45 = 5, so 5 * 5 + 4
        // = 29.
        int shoot = p->shooting[0] - (p->position == eDEFENSE ? gDefensemanScoringAdjust : 0);
        int pass = p->passing[0];
        if (slot < gStartingLineIndex) {
            shoot += gFirstLineScoringAdjust;
            pass += gFirstLinePassingAdjust;
        } else {
            int adjust = slot < gSecondLineIndex  ? gSecondLineScoringAdjust
                         : slot < gThirdLineIndex ? gThirdLineScoringAdjust
                                                  : gFourthLineScoringAdjust;
            shoot += adjust;
            pass += adjust;
        }
        if (shoot < minScoringAttribute)
            shoot = minScoringAttribute;
        if (pass < minScoringAttribute)
            pass = minScoringAttribute;
        e.nScoringRating = shoot * gShotAttrGoalMultiplier + Round(e.fIceTime);
        e.nAssistingRating = pass * gPassAttrAssistMultiplier + Round(e.fIceTime);
        e.fShootingRating = 3.0f * float(shoot);
        team.nScoringRating += e.nScoringRating;
        team.nAssistRating += e.nAssistingRating;
        team.fShootingRating += e.fShootingRating;
    }
    // Both read the team ratings summed above, and both must come before the goals, which compare
    // themselves with the shots and passes already given.
    AssignShots(side);
    AssignPasses(side);

    // Copies are used up goal by goal, while the counts in the team stay whole for
    // AssignTeamStats.
    int ppLeft = team.nPowerPlays;
    int shLeft = team.nShortHanded;
    tPlayerGameStats* stats = mPlayerStats[side];
    tExtraPlayerStats* extra = mExtraPlayerStats[side];
    // Gives a player an assist. kind is a set of bits: 2 is a power-play goal, 4 a short-handed
    // one, 16 a one-timer and 32 a breakaway. Completed passes are raised when needed, so they do
    // not fall below the assists.
    auto credit = [&](int slot, int kind) {
        tPlayerGameStats& a = stats[slot];
        ++a.assists;
        if (kind & 2)
            ++a.ppAssists;
        else if (kind & 4)
            ++a.shAssists;
        if (a.passesSucceeded < a.assists) {
            ++a.passesAttempted;
            ++a.passesSucceeded;
        }
    };
    for (int g = 0; g < goals; ++g) {
        int kind = 1;
        if (shLeft > 0 && Draw(1.0f) < gShortHandedGoalPercentage)
            kind = 4;
        if (kind != 4 && ppLeft > 0 && Draw(1.0f) < gPowerPlayGoalPercentage)
            kind = 2;
        // 45 percent of the goals are one-timers, and 20 percent of the others breakaways, which
        // makes 11 percent of the total. A goal cannot be both.
        if (Draw(1.0f) < gOneTimerGoalPercentage)
            kind |= 16;
        else if (Draw(1.0f) < gBreakawayGoalPercentage)
            kind |= 32;
        // A power-play goal ends a power play and a short-handed one a
        // penalty kill, so neither outnumbers its chances; any other goal
        // still lets the clock run down one of them.
        if (kind & 2)
            --ppLeft;
        else if (shLeft > 0)
            --shLeft;
        else if (ppLeft > 0)
            --ppLeft;

        float r = static_cast<float>(Draw(team.nScoringRating));
        int scorer = Walk(
            visited, r, [&](int s) { return extra[s].nScoringRating; }, [](int) { return false; }, false);
        if (scorer < 0)
            scorer = 0;  // a line-up without a rated skater: the first slot scores
        tPlayerGameStats& sc = stats[scorer];
        ++sc.goals;
        // Keeps a scorer's shots from falling below his goals: a first goal without a shot on
        // record adds 1 to 3 shots.
        if (sc.goals >= sc.shots)
            sc.shots = static_cast<uint8_t>(sc.shots + 1 + Draw(3));
        if (kind & 2)
            ++sc.ppGoals;
        if (kind & 4)
            ++sc.shGoals;
        if (kind & 16) {
            if (sc.u.p.oneTimerGoals < sc.u.p.oneTimers)
                ++sc.u.p.oneTimerGoals;
        } else if (kind & 32) {
            // Breakaways are raised along with the goals from them, for the scorer and for the
            // goalie, so goals do not outnumber attempts on either side.
            if (sc.u.p.breakAwayGoals >= sc.u.p.breakaways)
                ++sc.u.p.breakaways;
            tPlayerGameStats& goalie = mPlayerStats[other][STARTER];
            if (goalie.u.g.breakAwayGoalsAgainst >= goalie.u.g.breakAwayShotsAgainst)
                ++goalie.u.g.breakAwayShotsAgainst;
            ++goalie.u.g.breakAwayGoalsAgainst;
            ++sc.u.p.breakAwayGoals;
        }

        int first = -1, second = -1;
        if (Draw(1.0f) < gAssistPercentage) {
            if (Draw(1.0f) <= gGoalieAssistPercentage && mPlayers[side][STARTER]) {
                first = STARTER;
            } else {
                int range = team.nAssistRating - extra[scorer].nAssistingRating;
                if (range > 0)
                    first = Walk(
                        visited, static_cast<float>(Draw(range)), [&](int s) { return extra[s].nAssistingRating; },
                        [&](int s) { return s == scorer; }, true);
            }
            if (first >= 0)
                credit(first, kind);
        }
        // A second assist needs a first one, is not given on short-handed goals, and otherwise
        // comes in 65 percent of the cases.
        if (first >= 0 && !(kind & 4) && Draw(1.0f) < g2ndAssistPercentage) {
            // A goalie who had the first assist has no part in the skaters' rating total, so
            // nothing is taken off for him.
            int firstRating = first < SKATER_SLOTS ? extra[first].nAssistingRating : 0;
            int range = team.nAssistRating - extra[scorer].nAssistingRating - firstRating;
            if (range > 0)
                second = Walk(
                    visited, static_cast<float>(Draw(range)), [&](int s) { return extra[s].nAssistingRating; },
                    [&](int s) { return s == scorer || s == first; }, true);
            if (second >= 0)
                credit(second, kind);
        }
        // The scorer and the passers were on the ice for certain; each -1 is filled by
        // AssignPlusMinus.
        int list[5] = {scorer, first, second, -1, -1};
        AssignPlusMinus(side, kind, list);
    }
}

void cDBSimulator::AssignPlusMinus(eSIDES side, int kind, int* list)
{
    // A power-play goal changes nobody's plus-minus.
    if (kind & 2)
        return;
    // Fills the open entries of a list with skaters drawn by ice time, then adds delta to each one
    // counted. The budget shrinks by the time of those already on the list, so the draw covers
    // just the skaters still to choose from.
    auto onIce = [&](eSIDES s, int* l, int counted, int delta) {
        float budget = mExtraTeamStats[s].fTotalIceTime;
        const int visited = Visited(s);
        for (int e = 0; e < counted; ++e) {
            if (l[e] == -1) {
                float r = Draw(budget > 0.0f ? budget : 0.0f);
                // Slots already on the list are passed without their time.
                auto listed = [&](int slot) {
                    for (int k = 0; k < 4 && k < counted; ++k)
                        if (l[k] == slot)
                            return true;
                    return false;
                };
                int chosen = -1, last = -1;
                for (int slot = 0; slot < visited; ++slot) {
                    if (listed(slot))
                        continue;
                    float ice = mExtraPlayerStats[s][slot].fIceTime;
                    if (ice <= 0.0f)
                        continue;
                    last = slot;
                    if (r <= ice) {
                        chosen = slot;
                        break;
                    }
                    r -= ice;
                }
                // When the draw runs past the end, the last eligible slot is taken; with none left
                // the entry stays -1 and is passed over.
                l[e] = chosen >= 0 ? chosen : last;
                if (l[e] < 0)
                    continue;
            }
            int slot = l[e];
            if (slot < SKATER_SLOTS)
                budget -= mExtraPlayerStats[s][slot].fIceTime;
            const tFEPlayer* p = mPlayers[s][slot];
            // A goalie can be on the list through an assist, but he keeps goalie statistics and
            // gets no plus-minus.
            if (p && p->position != eGOALIE)
                mPlayerStats[s][slot].u.p.plusMinus = static_cast<int16_t>(mPlayerStats[s][slot].u.p.plusMinus + delta);
        }
    };
    // A side that scores short-handed counts four players instead of five.
    onIce(side, list, (kind & 4) ? 4 : 5, 1);
    int others[5] = {-1, -1, -1, -1, -1};
    onIce(side == eHOME ? eAWAY : eHOME, others, 5, -1);
}

void cDBSimulator::AssignShots(eSIDES side)
{
    const eSIDES other = side == eHOME ? eAWAY : eHOME;
    tExtraTeamStats& team = mExtraTeamStats[side];
    // Between 10 and 40 shots for the side.
    const float shotsTotal = 25.0f + Draw(30.0f) - 15.0f;
    // Between -2 and 14 percent of the shots become breakaways, so at 40 shots about 5 or 6 at
    // most, and sometimes none.
    int budget = Round(shotsTotal * (0.06f + Draw(0.16f) - 0.08f));
    tPlayerGameStats& goalie = mPlayerStats[other][STARTER];
    team.nShots = 0;
    for (int slot = 0; slot < Visited(side); ++slot) {
        const tFEPlayer* p = mPlayers[side][slot];
        if (!p || !Plays(side, slot))
            continue;
        const tExtraPlayerStats& e = mExtraPlayerStats[side][slot];
        tPlayerGameStats& st = mPlayerStats[side][slot];
        // Ice time deals out 60 percent of the shots and the shooting rating 40. With 30 shots,
        // 29.17 minutes give 1.75, rounded to 2, and a tenth of the team's rating gives 1.2,
        // rounded to 1: 3 shots.
        int shots = Round(0.6f * shotsTotal * e.fIceTime / 300.0f);
        if (team.fShootingRating > 0.0f)
            shots += Round(0.4f * shotsTotal * e.fShootingRating / team.fShootingRating);
        st.shots = static_cast<uint8_t>(shots);
        st.u.p.oneTimers = static_cast<uint16_t>(Round(float(shots) * (0.45f + Draw(0.5f) - 0.25f)));
        if (budget > 0 && shots >= 3 && p->position != eDEFENSE) {
            int n = budget < shots / 2 ? Draw(budget) : 1;
            st.u.p.breakaways = static_cast<uint8_t>(st.u.p.breakaways + n);
            goalie.u.g.breakAwayShotsAgainst = static_cast<uint16_t>(goalie.u.g.breakAwayShotsAgainst + n);
            budget -= n;
        }
        team.nShots += shots;
    }
    // The goalie faces the sum of the rounded shares, which may differ a little from the total
    // drawn above.
    goalie.u.g.shotsAgainst = static_cast<uint16_t>(team.nShots);
}

void cDBSimulator::AssignPasses(eSIDES side)
{
    // The goalie's 2 to 21 completed passes are set aside first, and the skaters share the rest of
    // the 55 to 124.
    const int goalieCompleted = Draw(20) + 2;
    const int completedTotal = (Draw(70) + 55) - goalieCompleted;
    const tExtraTeamStats& team = mExtraTeamStats[side];
    for (int slot = 0; slot < Visited(side); ++slot) {
        const tFEPlayer* p = mPlayers[side][slot];
        if (!p || !Plays(side, slot))
            continue;
        int completed = Round(0.6f * float(completedTotal) * mExtraPlayerStats[side][slot].fIceTime / 300.0f);
        if (team.nAssistRating > 0)
            completed += Round(0.4f * float(completedTotal) * float(p->passing[0]) / float(team.nAssistRating));
        // Attempts lie up to 30 percent above the completed passes. With few passes the cast cuts
        // that surplus away, so one miss is then added half of the time.
        int attempted = static_cast<int>(float(completed) * (1.0f + Draw(0.3f)));
        if (attempted == completed)
            attempted += Draw(2);
        mPlayerStats[side][slot].passesSucceeded = static_cast<uint8_t>(completed);
        mPlayerStats[side][slot].passesAttempted = static_cast<uint8_t>(attempted);
    }
    tPlayerGameStats& goalie = mPlayerStats[side][STARTER];
    goalie.passesAttempted = static_cast<uint8_t>(static_cast<int>(float(goalieCompleted) * (1.0f + Draw(0.3f))));
    goalie.passesSucceeded = static_cast<uint8_t>(goalieCompleted);
}

// Hands out 0 to 3 blocked shots and 0 to 2 blocked passes one at a time, each to a skater drawn
// by defensive rating. Compute must have filled these ratings; a side without any gets nothing.
void cDBSimulator::AssignBlockShots(eSIDES side)
{
    const int total = mExtraTeamStats[side].nDefensiveRating;
    auto give = [&](int count, bool shots) {
        for (int k = 0; k < count; ++k) {
            if (total <= 0)
                return;
            int slot = Walk(
                Visited(side), static_cast<float>(Draw(total)),
                [&](int s) { return mExtraPlayerStats[side][s].nDefensiveRating; }, [](int) { return false; },
                false);
            if (slot < 0)
                return;
            tPlayerGameStats& st = mPlayerStats[side][slot];
            if (shots)
                ++st.u.p.blockShots;
            else
                ++st.u.p.blockPasses;
        }
    };
    give(Draw(4), true);
    give(Draw(3), false);
}

void cDBSimulator::AssignHits(eSIDES side)
{
    const eSIDES other = side == eHOME ? eAWAY : eHOME;
    tExtraTeamStats& team = mExtraTeamStats[side];
    team.fCheckingRating = 0.0f;
    for (int slot = 0; slot < Visited(side); ++slot) {
        tExtraPlayerStats& e = mExtraPlayerStats[side][slot];
        e.fCheckingRating = 0.0f;
        if (!mPlayers[side][slot] || !Plays(side, slot))
            continue;
        e.fCheckingRating = 4.0f * float(mPlayers[side][slot]->checking[0]);
        team.fCheckingRating += e.fCheckingRating;
    }
    const int active = team.nActivePlayers > 0 ? team.nActivePlayers : 1;
    // Draws 35 to 84 hits and shifts them by the line-up's average checking: an average of 84 adds
    // 25 * 14 / 70 = 5, and one below 70 takes some away.
    const float hitsTotal = float(Draw(50) + 35) +
                            float(static_cast<int>(25.0f * (team.fCheckingRating / (4.0f * float(active)) - 70.0f) / 70.0f));
    for (int slot = 0; slot < Visited(side); ++slot) {
        const tFEPlayer* p = mPlayers[side][slot];
        if (!p || !Plays(side, slot))
            continue;
        const tExtraPlayerStats& e = mExtraPlayerStats[side][slot];
        // Ice time deals out 30 percent of the hits and checking 70 percent. The 0.5 is there
        // because the cast below cuts off the fraction.
        float h = 0.3f * hitsTotal * e.fIceTime / 300.0f + 0.5f;
        if (team.fCheckingRating > 0.0f)
            h += 0.7f * hitsTotal * e.fCheckingRating / team.fCheckingRating;
        tPlayerGameStats& st = mPlayerStats[side][slot];
        st.hits = static_cast<uint16_t>(static_cast<int>(h));
        // Steals follow from hits: 40 to 100 percent of them for a defenseman, 10 to 70 percent
        // for the others.
        float share = (p->position == eDEFENSE ? 0.4f : 0.1f) + Draw(0.6f);
        st.steals = static_cast<uint8_t>(static_cast<int>(h * share));
    }
    for (int slot = 0; slot < Visited(other); ++slot) {
        if (!mPlayers[other][slot] || !Plays(other, slot))
            continue;
        // The other side takes these same hits, shared by ice time alone.
        mPlayerStats[other][slot].hitsReceived =
            static_cast<uint16_t>(Round(mExtraPlayerStats[other][slot].fIceTime / 300.0f * hitsTotal));
    }
}

// Picks up to six takers for each side and splits the game's faceoffs between them, always one
// taker against another, so that both sides end with the same number taken.
void cDBSimulator::AssignFaceoffs()
{
    int takers[2][6];
    int used[2];
    for (int s = 0; s < 2; ++s) {
        eSIDES side = static_cast<eSIDES>(s);
        int fallback[6];
        int n = 0;
        for (int slot = 0; slot < 6 && slot < Visited(side); ++slot)
            if (mPlayers[side][slot] && Plays(side, slot) && mPlayers[side][slot]->position != eGOALIE)
                fallback[n++] = slot;
        // A short line-up repeats the takers it has.
        for (int k = 0; k < 6; ++k)
            takers[s][k] = n ? fallback[k % n] : 0;
        int found = 0;
        for (int slot = 0; slot < Visited(side) && found < 6; ++slot) {
            const tFEPlayer* p = mPlayers[side][slot];
            if (!p || !Plays(side, slot))
                continue;
            // Centers are taken as they come in the line-up, and a winger steps in one time out of
            // ten.
            if (p->position == eCENTER ||
                (p->position == eWING && unsigned(Draw(100)) < gChanceForWingerFaceoff))
                takers[s][found++] = slot;
        }
        // At least three takers are used. With one center found, the entries behind him still hold
        // the first skaters from the fallback list.
        used[s] = found < 3 ? 3 : found;
    }
    // Each goal brings a faceoff, and 3 to 8 more come on top of those for penalties and fights.
    const int extra = Draw(gMaxPuckOutOfPlayPerGame) + 3 + Score(eHOME) + Score(eAWAY);
    mExtraTeamStats[eHOME].nFaceoffs += extra;
    mExtraTeamStats[eAWAY].nFaceoffs += extra;
    // Both sides have had the same amounts added throughout, so one side's count stands for the
    // game.
    int left = mExtraTeamStats[eAWAY].nFaceoffs;
    while (left > 0) {
        // Half of what is left goes to one pair at a time, and the last three or fewer together:
        // 20 faceoffs are dealt as 10, 5, 2 and 3. From three on, w lies between 1 and c - 1, so
        // each taker wins at least one.
        int c = left < 4 ? left : left / 2;
        int h = takers[0][Draw(used[0])];
        int a = takers[1][Draw(used[1])];
        int w = c >= 3 ? Draw(c - 1) + 1 : Draw(2);
        if (w > c)
            w = c;
        tPlayerGameStats& hs = mPlayerStats[eHOME][h];
        tPlayerGameStats& as = mPlayerStats[eAWAY][a];
        hs.u.p.faceoffsTaken = static_cast<uint16_t>(hs.u.p.faceoffsTaken + c);
        as.u.p.faceoffsTaken = static_cast<uint16_t>(as.u.p.faceoffsTaken + c);
        hs.u.p.faceoffsWon = static_cast<uint8_t>(hs.u.p.faceoffsWon + w);
        as.u.p.faceoffsWon = static_cast<uint8_t>(as.u.p.faceoffsWon + c - w);
        left -= c;
    }
}

// Gives the starters their decision and shutout and one scorer the deciding goal. It has to follow
// AssignPoints, since the scorer is drawn from players who have goals.
void cDBSimulator::AssignSpecialStats()
{
    const int h = Score(eHOME), a = Score(eAWAY);
    if (a == 0)
        mPlayerStats[eHOME][STARTER].u.g.shutout = 1;
    if (h == 0)
        mPlayerStats[eAWAY][STARTER].u.g.shutout = 1;
    // Picks one of the skaters with a goal, each as likely as the next, or -1 when nobody scored.
    auto pickScorer = [&](eSIDES side, int slots) {
        int list[SKATER_SLOTS];
        int n = 0;
        for (int slot = 0; slot < slots && slot < SKATER_SLOTS; ++slot)
            if (mPlayerStats[side][slot].goals > 0)
                list[n++] = slot;
        return n ? list[Draw(n)] : -1;
    };
    if (h == a) {
        // A tie with goals names one tying scorer, from a side drawn at random.
        if (mSimulatedGame.ot && h > 0) {
            eSIDES side = Draw(2) == 0 ? eHOME : eAWAY;
            int slot = pickScorer(side, mPlayerCount[side]);
            if (slot >= 0)
                mPlayerStats[side][slot].gtg = 1;
        }
        mPlayerStats[eHOME][STARTER].u.g.ties = 1;
        mPlayerStats[eAWAY][STARTER].u.g.ties = 1;
        return;
    }
    eSIDES winner = h > a ? eHOME : eAWAY;
    eSIDES loser = winner == eHOME ? eAWAY : eHOME;
    int slot = pickScorer(winner, SKATER_SLOTS);
    if (slot >= 0) {
        mPlayerStats[winner][slot].gwg = 1;
        if (mSimulatedGame.ot)
            mPlayerStats[winner][slot].gwgOT = 1;
    }
    mPlayerStats[winner][STARTER].u.g.wins = 1;
    mPlayerStats[loser][STARTER].u.g.losses = 1;
}

void cDBSimulator::AssignTeamStats()
{
    for (int s = 0; s < 2; ++s) {
        tTeamGameStats& t = mSimulatedGame.gameStats[s];
        t = {};
        unsigned shots = 0, goals = 0, ps = 0, pa = 0, steals = 0, pp = 0, sh = 0, brk = 0, fw = 0, ft = 0, hits = 0,
                 pims = 0, otg = 0, ot = 0, fow = 0, foa = 0;
        for (int slot = 0; slot < SLOTS; ++slot) {
            const tPlayerGameStats& p = mPlayerStats[s][slot];
            shots += p.shots;
            goals += p.goals;
            ps += p.passesSucceeded;
            pa += p.passesAttempted;
            steals += p.steals;
            pp += p.ppGoals;
            sh += p.shGoals;
            fw += p.fightsWon;
            ft += p.fightsWon + p.fightsLost;
            hits += p.hits & 0xFF;
            pims += p.penalties;
            // Only skater slots are read here, because the goalies keep their numbers in the other
            // half of u.
            if (slot < SKATER_SLOTS) {
                brk += p.u.p.breakaways;
                otg += p.u.p.oneTimerGoals;
                ot += p.u.p.oneTimers & 0xFF;
                fow += p.u.p.faceoffsWon;
                foa += p.u.p.faceoffsTaken & 0xFF;
            }
        }
        t.shots = static_cast<uint8_t>(shots);
        t.goals = static_cast<uint8_t>(goals);
        t.passesSucceeded = static_cast<uint16_t>(ps);
        t.passesAttempted = static_cast<uint16_t>(pa);
        t.steals = static_cast<uint8_t>(steals);
        t.ppGoals = static_cast<uint8_t>(pp);
        t.shGoals = static_cast<uint8_t>(sh);
        t.breakawayAttempts = static_cast<uint8_t>(brk);
        t.fightsWon = static_cast<uint8_t>(fw);
        t.fightsTotal = static_cast<uint8_t>(ft);
        t.hits = static_cast<uint8_t>(hits);
        t.pims = static_cast<uint8_t>(pims);
        t.oneTimerGoals = static_cast<uint8_t>(otg);
        t.oneTimers = static_cast<uint8_t>(ot);
        t.faceoffsSucceeded = static_cast<uint8_t>(fow);
        t.faceoffsAttempted = static_cast<uint8_t>(foa);
        // A side that scores more has the puck longer. In a 3-2 game the winner gets 3600 * 13
        // seconds divided by 27 to 32, roughly 24 to 29 minutes.
        t.possessionTime = 3600.0f * float(gBasePossession + int(goals)) /
                           (2.2f * float(gBasePossession) + float(Score(eHOME) + Score(eAWAY)) + Draw(gRandomPossession));
        t.ppChances = static_cast<uint8_t>(mExtraTeamStats[s].nPowerPlays);
        t.shChances = static_cast<uint8_t>(mExtraTeamStats[s].nShortHanded);
    }
    // Needs the goals of both sides, so it stands after the loop.
    mSimulatedGame.gameStats[eHOME].goalsAgainst = mSimulatedGame.gameStats[eAWAY].goals;
    mSimulatedGame.gameStats[eAWAY].goalsAgainst = mSimulatedGame.gameStats[eHOME].goals;
}

// The star comes from the winning side, or from the home side after a tie. Without a game object
// or a score above 0, slot 0 is chosen.
void cDBSimulator::PickGameStar()
{
    const eSIDES side = mSimulatedGame.awayScore > mSimulatedGame.homeScore ? eAWAY : eHOME;
    cDBGame* game = cDBGame::mDBGameInstance;
    float best = 0.0f;
    int chosen = 0;
    for (int slot = 0; slot < SLOTS && game; ++slot) {
        if (!mPlayers[side][slot])
            continue;
        float score = game->GetPlayerScore(mPlayers[side][slot], &mPlayerStats[side][slot]);
        if (score > best) {
            best = score;
            chosen = slot;
        }
    }
    mSimulatedGame.starTeam = side == eAWAY ? 1 : 0;
    mPlayerStats[side][chosen].gameStar = 1;
    mSimulatedGame.starRoster = 0;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    // starRoster receives the player's uid, found through his roster place, and stays 0 when the
    // tables are missing.
    if (rosters && players && mRosterIndex[side][chosen] < FE_ROSTER_ENTRIES) {
        const tFERoster* r = rosters->GetRoster(side == eHOME ? mHomeTeam : mAwayTeam);
        if (const tFEPlayer* p = players->GetPlayer(r->players[mRosterIndex[side][chosen]]))
            mSimulatedGame.starRoster = p->uid;
    }
}
