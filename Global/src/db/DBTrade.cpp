/*
 * Checks and carries out swaps of players between two rosters, and works through the trades that
 * computer clubs propose to each other. Trade stores its arguments in the object, runs its checks,
 * and touches the rosters once they have passed; the fairness, balance and exchange steps read
 * those stored arguments, so they depend on it. PickPlayers queues random proposals, and
 * ProcessTrades empties the queue through a local cDBTrade and records what went through. The
 * rating tolerances, the log date and both trade lists are static state shared by all callers.
 */
#include "Global/src/db/DBTrade.h"

#include <cstring>
#include <utility>

#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bMath.h"

// Points of summed overall rating, not points per player. At 2, a computer club trades one player
// rated 80 for one rated 82, but not for one rated 83.
unsigned int g1PlayerDelta = 2;
unsigned int g2PlayerDelta = 4;
unsigned int g3PlayerDelta = 6;

cDBTrade* cDBTrade::mDBTradeInstance = nullptr;
unsigned int cDBTrade::mMonth = 0;
unsigned int cDBTrade::mDay = 0;

namespace {

// Goalies and skaters a roster must keep.
constexpr int kGoaliesPerRoster = 2;
constexpr int kMinSkaters = 18;
// The first count that is refused, not the largest allowed: Trade tests it with >=, so 21 skaters
// pass and 22 do not. Two goalies and 21 skaters fill the 23 roster slots.
constexpr int kMaxSkaters = 22;

// Null stands for a slot without a player, a slot out of range or a database that does not exist
// yet. The team index is not checked here, so callers must have a valid one; ListIsValid tests it
// before its first lookup.
tFEPlayer* RosterPlayer(unsigned team, unsigned slot)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || slot >= static_cast<unsigned>(FE_ROSTER_SLOTS))
        return nullptr;
    return players->GetPlayer(rosters->GetRoster(team)->players[slot]);
}

bool IsSeasonUserTeam(unsigned team)
{
    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    return season && season->IsUserTeam(team);
}

int OverallSum(unsigned team, const unsigned* list, unsigned count)
{
    int sum = 0;
    for (unsigned i = 0; i < count; ++i)
        if (const tFEPlayer* p = RosterPlayer(team, list[i]))
            sum += p->overall;
    return sum;
}

// Listed skaters of a team added into counts per style, times sign.
void CountStyles(unsigned team, const unsigned* list, unsigned count, int sign, int* styles)
{
    for (unsigned i = 0; i < count; ++i) {
        const tFEPlayer* p = RosterPlayer(team, list[i]);
        if (!p || p->IsGoalie())
            continue;
        // The style comes back as a one-bit mask, and a style out of range as 0, so such a skater
        // is counted under no style.
        unsigned bit = cDBTrade::GetPlayerStyle(p);
        for (unsigned s = 0; s < TRADE_STYLES; ++s)
            if (bit & (1u << s))
                styles[s] += sign;
    }
}

// The next entry of a team's running trade count.
uint16_t NextTradeCount(const tFETradeSummary& previous)
{
    // A count of 65535 restarts at 1, whether it was reached by counting or is the all-ones
    // pattern of an entry filled with 0xFF. Adding 1 to it would give 0 in 16 bits.
    if (previous.count == 0xFFFF || previous.count == 65535)
        return 1;
    return static_cast<uint16_t>(previous.count + 1);
}

// Reorders the list in two passes and keeps the order within each group: with 0 a goalie slot and
// 7 and 12 skater slots, {7, 0, 12} becomes {0, 7, 12}. The buffer holds three entries, so count
// must already be within TRADE_MAX_PLAYERS.
void GoaliesFirst(unsigned* list, unsigned count)
{
    unsigned ordered[TRADE_MAX_PLAYERS];
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i)
        if (list[i] < static_cast<unsigned>(FE_ROSTER_GOALIE_SLOTS))
            ordered[n++] = list[i];
    for (unsigned i = 0; i < count; ++i)
        if (list[i] >= static_cast<unsigned>(FE_ROSTER_GOALIE_SLOTS))
            ordered[n++] = list[i];
    std::memcpy(list, ordered, count * sizeof *list);
}

} // namespace

unsigned cDBTrade::GetPlayerStyle(const tFEPlayer* player)
{
    if (!player || player->playStyle >= TRADE_STYLES)
        return 0;
    return 1u << player->playStyle;
}

int cDBTrade::GetTradingPlayerCount(ePlayerType type, unsigned team, const unsigned* list, unsigned count) const
{
    int n = 0;
    for (unsigned i = 0; i < count; ++i) {
        const tFEPlayer* p = RosterPlayer(team, list[i]);
        if (!p)
            continue;
        // Position 0 is the goalie. Comparing the two tests with each other serves both kinds: a
        // skater asked for as ePLAYER_TYPE gives false == false and is counted, a goalie gives
        // false == true and is not.
        if (type == eALL_TYPE || (type == eGOALIE_TYPE) == (p->position == 0))
            ++n;
    }
    return n;
}

bool cDBTrade::ListIsValid(unsigned team, const unsigned* list, unsigned count) const
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters || static_cast<int>(team) >= rosters->GetTableSize())
        return false;
    // The count is limited first because the exchange copies the list into buffers and log fields
    // of three entries. A null list is accepted when its count is 0.
    if (count > TRADE_MAX_PLAYERS || (count != 0 && !list))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!RosterPlayer(team, list[i]))
            return false;
        // A slot named twice would be swapped twice, so the second swap would move the player who
        // had just arrived.
        for (unsigned j = 0; j < i; ++j)
            if (list[j] == list[i])
                return false;
    }
    return true;
}

tTradeError cDBTrade::Trade(unsigned team1, unsigned* list1, unsigned count1, unsigned team2, unsigned* list2,
                            unsigned count2)
{
    mTeamIndex1 = team1;
    mPlayerList1 = list1;
    mPlayerCount1 = count1;
    mTeamIndex2 = team2;
    mPlayerList2 = list2;
    mPlayerCount2 = count2;
    mError = {eTRADE_OK, 0};

    // A bad list is refused before anything is counted, so nothing moves.
    if (team1 == team2 || !ListIsValid(team1, list1, count1) || !ListIsValid(team2, list2, count2) ||
        count1 + count2 == 0) {
        mError = {eTRADE_REJECTED_INVALID_LIST, ListIsValid(team1, list1, count1) ? 0u : 1u};
        return mError;
    }
    // ExecuteTrade swaps slot for slot, so unequal lists would leave players over without a
    // partner.
    if (count1 != count2) {
        mError = {eTRADE_REJECTED_UNEQUAL, 1};
        return mError;
    }

    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    int g1 = GetTradingPlayerCount(eGOALIE_TYPE, team1, list1, count1);
    int s1 = GetTradingPlayerCount(ePLAYER_TYPE, team1, list1, count1);
    int g2 = GetTradingPlayerCount(eGOALIE_TYPE, team2, list2, count2);
    int s2 = GetTradingPlayerCount(ePLAYER_TYPE, team2, list2, count2);
    int skaters1 = rosters->GetPlayerCount(team1, ePLAYER_TYPE);
    int skaters2 = rosters->GetPlayerCount(team2, ePLAYER_TYPE);

    // In a season, two computer clubs may each give at most one goalie and one skater. Three
    // players a side therefore always stop here, and two pass only as one of each kind. A trade
    // with a user's team skips this test.
    if (cDBSeason::mDBSeasonInstance && !IsSeasonUserTeam(team1) && !IsSeasonUserTeam(team2) &&
        (g1 >= 2 || s1 >= 2 || g2 >= 2 || s2 >= 2)) {
        mError = {eTRADE_REJECTED_STOPPED, g1 >= 2 || s1 >= 2 ? 1u : 0u};
        return mError;
    }

    // Both rosters are taken to hold two goalies beforehand. Giving one for none leaves 1, too
    // few. Giving two for none leaves 0, which the test for 1 lets by, but the other side then has
    // 4 and is refused for that. With equal list lengths, a trade passes this block when both
    // sides give the same number of goalies.
    int goalies1 = kGoaliesPerRoster - g1 + g2;
    int goalies2 = kGoaliesPerRoster - g2 + g1;
    if (goalies1 == 1)
        mError = {eTRADE_TEAM1_MINIMUM_GOALIES, 1};
    else if (goalies2 == 1)
        mError = {eTRADE_TEAM2_MINIMUM_GOALIES, 0};
    else if (goalies1 >= 3)
        mError = {eTRADE_TEAM1_MAXIMUM_GOALIES, 1};
    else if (goalies2 >= 3)
        mError = {eTRADE_TEAM2_MAXIMUM_GOALIES, 0};
    if (mError.error != eTRADE_OK)
        return mError;

    int after1 = skaters1 - s1 + s2;
    int after2 = skaters2 - s2 + s1;
    if (after1 < kMinSkaters)
        mError = {eTRADE_TEAM1_MINIMUM_PLAYERS, 1};
    else if (after2 < kMinSkaters)
        mError = {eTRADE_TEAM2_MINIMUM_PLAYERS, 0};
    else if (after1 >= kMaxSkaters)
        mError = {eTRADE_TEAM1_MAXIMUM_PLAYERS, 1};
    else if (after2 >= kMaxSkaters)
        mError = {eTRADE_TEAM2_MAXIMUM_PLAYERS, 0};
    if (mError.error != eTRADE_OK)
        return mError;

    // The tests run in this order and stop at the first failure, so mError keeps the reason of the
    // one that refused. Both look players up through the rosters as they stand and must therefore
    // run before the exchange.
    if (mLogic && (!IsTradeFair() || !IsTeamBalanced()))
        return mError;

    ExecuteTrade();
    // Line-ups are repaired after the swap, since it is the new rosters they have to fit.
    if (cDBLineups* lineups = cDBLineups::mspInstance) {
        lineups->Repair(team1);
        lineups->Repair(team2);
    }
    return mError;
}

// Compares the summed overall ratings of the two lists. A computer club refuses to receive too
// little; a user's team may give away as much as it likes, and between two users nothing is
// unfair. With two players each and a tolerance of 4, 160 against 165 fails because 160 is below
// 161.
bool cDBTrade::IsTradeFair()
{
    int s1 = OverallSum(mTeamIndex1, mPlayerList1, mPlayerCount1);
    int s2 = OverallSum(mTeamIndex2, mPlayerList2, mPlayerCount2);
    int d = 0;
    switch (mPlayerCount1) {
    case 1: d = static_cast<int>(g1PlayerDelta); break;
    case 2: d = static_cast<int>(g2PlayerDelta); break;
    case 3: d = static_cast<int>(g3PlayerDelta); break;
    default: break;
    }
    bool unfair = false;
    if (mTeamType1 == 0 && mTeamType2 == 0)
        unfair = s1 < s2 - d || s1 > s2 + d;
    else if (mTeamType1 != 0 && mTeamType2 == 0)
        unfair = s1 < s2 - d;
    else if (mTeamType1 == 0 && mTeamType2 != 0)
        unfair = s2 < s1 - d;
    if (unfair)
        mError = {eTRADE_REJECTED_UNFAIR, 0};
    return !unfair;
}

// Scores the trade for one team from its skaters per style now and after it; below zero means a
// loss. Received players are looked up on the other team's roster, so this works only while the
// exchange has not been made.
int cDBTrade::BalanceScore(unsigned team, const unsigned* given, unsigned givenCount, unsigned otherTeam,
                           const unsigned* received, unsigned receivedCount) const
{
    // Every skater on the roster counts, wherever an empty slot leaves him.
    int now[TRADE_STYLES] = {};
    for (unsigned slot = FE_ROSTER_GOALIE_SLOTS; slot < static_cast<unsigned>(FE_ROSTER_SLOTS); ++slot) {
        const unsigned one[1] = {slot};
        CountStyles(team, one, 1, 1, now);
    }
    int after[TRADE_STYLES];
    std::memcpy(after, now, sizeof after);
    CountStyles(team, given, givenCount, -1, after);
    CountStyles(otherTeam, received, receivedCount, 1, after);

    // Gaining a style the team lacked, or losing its last skater of one, outweighs everything
    // else: a nonzero score here is final. Trading the only skater of one style for another of a
    // style already present gives -1.
    int score = 0;
    for (unsigned s = 0; s < TRADE_STYLES; ++s) {
        if (now[s] <= 0 && after[s] >= 1)
            ++score;
        else if (now[s] >= 1 && after[s] <= 0)
            --score;
    }
    if (score != 0)
        return score;
    // With no style gained or lost outright, the styles that grew are weighed against those that
    // shrank, whatever the size of the change. Going from 3, 3, 3 to 2, 5, 2 scores 1 - 2 = -1,
    // while a plain one-for-one change of style scores 0 and passes.
    for (unsigned s = 0; s < TRADE_STYLES; ++s) {
        if (after[s] > now[s])
            ++score;
        else if (after[s] < now[s])
            --score;
    }
    return score;
}

bool cDBTrade::IsTeamBalanced()
{
    if (mTeamType1 == 0 &&
        BalanceScore(mTeamIndex1, mPlayerList1, mPlayerCount1, mTeamIndex2, mPlayerList2, mPlayerCount2) < 0) {
        mError = {eTRADE_REJECTED_NOT_BALANCED, 1};
        return false;
    }
    if (mTeamType2 == 0 &&
        BalanceScore(mTeamIndex2, mPlayerList2, mPlayerCount2, mTeamIndex1, mPlayerList1, mPlayerCount1) < 0) {
        mError = {eTRADE_REJECTED_NOT_BALANCED, 0};
        return false;
    }
    return true;
}

void cDBTrade::ExecuteTrade()
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters)
        return;
    tFERoster* r1 = rosters->GetRoster(mTeamIndex1);
    tFERoster* r2 = rosters->GetRoster(mTeamIndex2);
    tFERosterStats* st1 = rosters->GetRosterStats(mTeamIndex1);
    tFERosterStats* st2 = rosters->GetRosterStats(mTeamIndex2);

    // Both teams log the same trade from the first team's point of view. Older entries move down
    // one place and the oldest drops out; player fields the trade does not use keep the 0xFF fill.
    // The running count is each team's own, taken from log[1], which holds the former newest entry
    // after the move.
    tFETradeSummary* logs[2] = {st1->trades, st2->trades};
    for (tFETradeSummary* log : logs) {
        std::memmove(&log[1], &log[0], (FE_ROSTER_TRADES - 1) * sizeof *log);
        std::memset(&log[0], 0xFF, sizeof *log);
        log[0].fromTeam = static_cast<uint8_t>(mTeamIndex1);
        log[0].toTeam = static_cast<uint8_t>(mTeamIndex2);
        log[0].count = NextTradeCount(log[1]);
        log[0].month = static_cast<uint16_t>(mMonth);
        log[0].day = static_cast<uint16_t>(mDay);
    }

    // Entries at the same position are exchanged, so goalie slots must lead both lists for a
    // goalie to land in a goalie slot.
    GoaliesFirst(mPlayerList1, mPlayerCount1);
    GoaliesFirst(mPlayerList2, mPlayerCount2);

    unsigned pairs = mPlayerCount1 < mPlayerCount2 ? mPlayerCount1 : mPlayerCount2;
    for (unsigned k = 0; k < pairs; ++k) {
        unsigned a = mPlayerList1[k];
        unsigned b = mPlayerList2[k];
        // The log has to be written before the swap, while each slot still holds the player being
        // given away.
        for (tFETradeSummary* log : logs) {
            log[0].fromPlayers[k] = r1->players[a];
            log[0].toPlayers[k] = r2->players[b];
        }
        // Raised before the swap so that the count travels with the player: counts of 2 and 0
        // become 3 and 1, and then change rosters along with jerseys and statistics.
        ++st1->timesTraded[a];
        ++st2->timesTraded[b];
        std::swap(r1->players[a], r2->players[b]);
        std::swap(r1->jerseys[a], r2->jerseys[b]);
        std::swap(st1->timesTraded[a], st2->timesTraded[b]);
        std::swap(st1->season[a], st2->season[b]);
        std::swap(st1->playoff[a], st2->playoff[b]);
    }

    // Jerseys came along with their players and may repeat a number already worn on the new team.
    UpdateJerseyNumbers(mTeamIndex1);
    UpdateJerseyNumbers(mTeamIndex2);
    if (cDBTeams* teams = cDBTeams::mDBTeamssInstance) {
        teams->CalcOneTeamAttributes(static_cast<int>(mTeamIndex1));
        teams->CalcOneTeamAttributes(static_cast<int>(mTeamIndex2));
    }
}

void cDBTrade::UpdateJerseyNumbers(unsigned team)
{
    // The rosters' own renumbering looks at every occupied slot, so a
    // player behind an empty slot is not missed.
    if (cDBRosters* rosters = cDBRosters::mDBRostersInstance)
        rosters->UpdateJerseyNumber(team);
}

// The wording takes team 1 as the reader's own side, so a screen that shows these texts must pass
// the user's team first to Trade.
const char* cDBTrade::ErrorText(eTradeError error)
{
    switch (error) {
    case eTRADE_OK: return "Trade done";
    case eTRADE_TEAM1_MINIMUM_PLAYERS: return "Your team would have too few skaters";
    case eTRADE_TEAM2_MINIMUM_PLAYERS: return "Their team would have too few skaters";
    case eTRADE_TEAM1_MAXIMUM_PLAYERS: return "Your team would have too many skaters";
    case eTRADE_TEAM2_MAXIMUM_PLAYERS: return "Their team would have too many skaters";
    case eTRADE_TEAM1_MINIMUM_GOALIES: return "Your team would have too few goalies";
    case eTRADE_TEAM2_MINIMUM_GOALIES: return "Their team would have too few goalies";
    case eTRADE_TEAM1_MAXIMUM_GOALIES: return "Your team would have too many goalies";
    case eTRADE_TEAM2_MAXIMUM_GOALIES: return "Their team would have too many goalies";
    case eTRADE_REJECTED_UNFAIR: return "Trade rejected: not fair";
    case eTRADE_REJECTED_HOLDOUT: return "Trade rejected: the player holds out";
    case eTRADE_REJECTED_NOT_BALANCED: return "Trade rejected: it would unbalance the team";
    case eTRADE_REJECTED_SATISFIED: return "Trade rejected: the team is satisfied";
    case eTRADE_REJECTED_STOPPED: return "Trade stopped";
    case eTRADE_REJECTED_INVALID_LIST: return "Pick a player on each team";
    case eTRADE_REJECTED_UNEQUAL: return "Both teams must give as many players";
    }
    return "Trade refused";
}

// ---------------------------------------------------------------------------

std::vector<tTradeData> cAITrading::mTrades;
std::vector<tTradeData> cAITrading::mExecutedTrades;
uint32_t cAITrading::mTradeExecuted = 0;

namespace {

constexpr unsigned kProtectedUids[] = {2077, 866, 672};
// Indexed by a draw from 0 to 9: one player in three cases of ten, two in four, three in three.
constexpr unsigned kTradeCounts[10] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
constexpr uint8_t kMaxTimesTraded = 3;

// Computer trades run with the tolerances widened; they stay so.
constexpr unsigned kAIDelta1 = 3;
constexpr unsigned kAIDelta2 = 4;
constexpr unsigned kAIDelta3 = 5;

bool HoldsUntradeable(unsigned team, const uint32_t* slots, unsigned count)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    for (unsigned i = 0; i < count; ++i) {
        const tFEPlayer* p = RosterPlayer(team, slots[i]);
        if (!p)
            continue;
        // The count belongs to the player and follows him from team to team, so after three trades
        // he stays where he is, whichever club holds him.
        if (cAITrading::IsProtected(p->uid) || rosters->GetRosterStats(team)->timesTraded[slots[i]] >= kMaxTimesTraded)
            return true;
    }
    return false;
}

} // namespace

bool cAITrading::IsProtected(unsigned uid)
{
    for (unsigned p : kProtectedUids)
        if (p == uid)
            return true;
    return false;
}

void cAITrading::CreateLists()
{
    if (mTrades.capacity() == 0)
        mTrades.reserve(5);
    if (mExecutedTrades.capacity() == 0)
        mExecutedTrades.reserve(50);
}

// Needs mTeam1 and mTeam2 of the current trade to be set. The same count is drawn for both sides,
// then random occupied slots for each.
void cAITrading::PickPlayers()
{
    unsigned count = kTradeCounts[bRandom(10, &bDefaultSeed)];
    mCurrentTrade.mPlayerCount1 = count;
    mCurrentTrade.mPlayerCount2 = count;
    const uint32_t teams[2] = {mCurrentTrade.mTeam1, mCurrentTrade.mTeam2};
    uint32_t* lists[2] = {mCurrentTrade.mPlayers1, mCurrentTrade.mPlayers2};
    for (int side = 0; side < 2; ++side) {
        unsigned occupied[FE_ROSTER_SLOTS];
        unsigned n = 0;
        for (unsigned slot = 0; slot < static_cast<unsigned>(FE_ROSTER_SLOTS); ++slot)
            if (RosterPlayer(teams[side], slot))
                occupied[n++] = slot;
        // A roster too short for the draw proposes what it has; the trade
        // checks then refuse the uneven proposal.
        unsigned take = count < n ? count : n;
        // Draws without repeats: the last free entry replaces the picked one and the range
        // shrinks. From slots 0, 1, 2, 5, picking index 1 takes slot 1 and leaves 0, 5, 2 for the
        // next draw. ListIsValid would refuse a repeated slot.
        for (unsigned k = 0; k < take; ++k) {
            unsigned pick = static_cast<unsigned>(bRandom(static_cast<int>(n - k), &bDefaultSeed));
            lists[side][k] = occupied[pick];
            occupied[pick] = occupied[n - k - 1];
        }
        (side == 0 ? mCurrentTrade.mPlayerCount1 : mCurrentTrade.mPlayerCount2) = take;
    }
    mTrades.push_back(mCurrentTrade);
}

// Both sides count as computer clubs with the logic checks on, so each must find the trade fair
// and balanced. Proposals are taken oldest first and removed before they are judged, so a refused
// one is dropped, not retried.
void cAITrading::ProcessTrades(unsigned month, unsigned day)
{
    cDBTrade trade;
    trade.mLogic = 1;
    trade.mTeamType1 = 0;
    trade.mTeamType2 = 0;
    cDBTrade::mDBTradeInstance = &trade;
    g1PlayerDelta = kAIDelta1;
    g2PlayerDelta = kAIDelta2;
    g3PlayerDelta = kAIDelta3;

    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    while (!mTrades.empty()) {
        mCurrentTrade = mTrades.front();
        mTrades.erase(mTrades.begin());
        tTradeData& t = mCurrentTrade;
        if (season && (season->IsUserTeam(t.mTeam1) || season->IsUserTeam(t.mTeam2)))
            continue;
        if (HoldsUntradeable(t.mTeam1, t.mPlayers1, t.mPlayerCount1) ||
            HoldsUntradeable(t.mTeam2, t.mPlayers2, t.mPlayerCount2))
            continue;
        // ExecuteTrade copies this date into both logs, so it must be set before Trade is called.
        cDBTrade::mMonth = month;
        cDBTrade::mDay = day;
        // Trade reorders its lists in place, so it gets copies. These copies, in their final
        // order, are used below to read the slots back.
        unsigned list1[TRADE_MAX_PLAYERS], list2[TRADE_MAX_PLAYERS];
        for (unsigned k = 0; k < TRADE_MAX_PLAYERS; ++k) {
            list1[k] = t.mPlayers1[k];
            list2[k] = t.mPlayers2[k];
        }
        tTradeError e = trade.Trade(t.mTeam1, list1, t.mPlayerCount1, t.mTeam2, list2, t.mPlayerCount2);
        if (e.error != eTRADE_OK)
            continue;
        ++mTradeExecuted;
        t.mMonth = month;
        t.mDay = day;
        cDBRosters* rosters = cDBRosters::mDBRostersInstance;
        // The slots have already been exchanged, so mPlayers1 now names the players team 1
        // received, and mPlayers2 those team 2 received.
        for (unsigned k = 0; k < t.mPlayerCount1; ++k)
            t.mPlayers1[k] = rosters->GetRoster(t.mTeam1)->players[list1[k]];
        for (unsigned k = 0; k < t.mPlayerCount2; ++k)
            t.mPlayers2[k] = rosters->GetRoster(t.mTeam2)->players[list2[k]];
        mExecutedTrades.push_back(t);
    }
    // The instance pointer refers to the local object above and must not outlive it.
    cDBTrade::mDBTradeInstance = nullptr;
}

void cAITrading::ResetExecutedTrades()
{
    mTradeExecuted = 0;
    mExecutedTrades.clear();
}
