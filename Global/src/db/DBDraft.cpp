/*
 * Runs a fantasy draft: it gathers rostered players and free agents into a pool, empties the
 * rosters and deals the players out in rounds that alternate direction. A turn has two steps:
 * DraftPick chooses a pool index, then SetDraftPick checks it, commits it and moves to the next
 * club; SetDraftedPlayer does both for a player chosen from the sorted list. The pool, mPlayers,
 * stays in overall order, while mSortedPlayers holds the same players in the order chosen for
 * display. Counts and round picks are indexed by draft position, which mRandomTeams turns into a
 * team index. Finish closes the draft, and SetFreeAgent hands over whoever is left.
 */
#include "Global/src/db/DBDraft.h"

#include <cstring>

#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"

// How many players at the front of the pool a random pick draws from at first. PickPlayer cuts it
// to the pool's size and treats 0 as 1.
unsigned int gDraftPickRandomRange = 15;
// A one-shot request: DraftPick writes the reports when this is nonzero and sets it back to 0.
unsigned int gPrintDrafts = 0;

cDBDraft* cDBDraft::mDBDraftInstance = nullptr;

namespace {

// The bytes the draft accounts for in the database's memory counter.
constexpr uint32_t kDraftMemUsage = 54300;
// What a targeted pick looks for first; every value at or above it is
// good enough.
constexpr int kWantedValue = 85;
constexpr unsigned kRandomRounds = 3;        // rounds 0-2 pick at random
constexpr unsigned kGoalieNeedRound = 9;     // a club without a goalie must take one
constexpr unsigned kGoalieChoiceRound = 7;   // a satisfied club without a goalie takes one
constexpr unsigned kSecondGoalieRound = 4;   // random picks may bring a second goalie

enum { kShooting, kPassing, kAggression, kChecking };

cDBPlayers* Players()
{
    return cDBPlayers::mDBPlayersInstance;
}

tFEPlayer* Player(unsigned index)
{
    cDBPlayers* players = Players();
    return players ? players->GetPlayer(static_cast<int>(index)) : nullptr;
}

// Reads element 0 of the rating; any attribute other than the first three counts as checking.
int Value(const tFEPlayer* p, int attribute)
{
    switch (attribute) {
    case kShooting: return p->shooting[0];
    case kPassing: return p->passing[0];
    case kAggression: return p->aggressive[0];
    default: return p->checking[0];
    }
}

// Some fields share a comparator, so sorting by rebound gives the same order as sorting by
// shooting. A field not named here sorts by overall.
tPlayerComparator Comparer(eSortField field)
{
    switch (field) {
    case eSORT_LEAGUE_ATTRIBUTE_SPEED:
    case eSORT_LEAGUE_ATTRIBUTE_AGILITY: return cDBSort::BestSpeed;
    case eSORT_LEAGUE_ATTRIBUTE_SHOOTING:
    case eSORT_LEAGUE_ATTRIBUTE_REBOUND: return cDBSort::BestShooting;
    case eSORT_LEAGUE_ATTRIBUTE_PASSING:
    case eSORT_LEAGUE_ATTRIBUTE_RECOVERY: return cDBSort::BestPassing;
    case eSORT_LEAGUE_ATTRIBUTE_AGGRESSION: return cDBSort::BestAggression;
    case eSORT_LEAGUE_ATTRIBUTE_CHECKING:
    case eSORT_LEAGUE_ATTRIBUTE_PUCK_CONTROL: return cDBSort::BestChecking;
    default: return cDBSort::BestOverall;
    }
}

// The length leaves out the terminator, so successive pieces join into plain text. The cast is
// there because the file calls take a non-const pointer.
void Write(const char* file, const char* text, bool append)
{
    void* data = const_cast<char*>(text);
    int size = static_cast<int>(std::strlen(text));
    if (append)
        bAppendToFile(file, data, size);
    else
        bWriteToFile(file, data, size);
}

const tFETeam* Team(unsigned team)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    return teams ? teams->GetTeam(static_cast<int>(team)) : nullptr;
}

} // namespace

// The order matters: the players are listed while the rosters still hold them, and only then are
// the rosters emptied. The random generator is seeded before the clubs are shuffled.
cDBDraft::cDBDraft()
{
    mDBDraftInstance = this;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    // Kept for the life of the draft and null without a roster store; the code that uses it tests
    // for that.
    mRosters = rosters ? rosters->mRosterDB : nullptr;
    bSetRandomSeed(bGetTicker(), &bDefaultSeed);
    RandomizeTeams(nullptr);
    ListPlayers();
    SortPlayers(eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    EmptyRosters();
    ClearDraft();
    std::memset(mRoundPicks, 0xFF, sizeof mRoundPicks);
    mMemUsage = kDraftMemUsage;
    cDBMemUsage::mMemUsage += static_cast<int>(mMemUsage);
}

cDBDraft::~cDBDraft()
{
    cDBMemUsage::mMemUsage -= static_cast<int>(mMemUsage);
    // Cleared only if it still points here, so destroying an older draft does not unregister a
    // newer one.
    if (mDBDraftInstance == this)
        mDBDraftInstance = nullptr;
}

void cDBDraft::EmptyRosters()
{
    if (cDBRosters* rosters = cDBRosters::mDBRostersInstance)
        rosters->ClearRoster();
}

// Draws without replacement. From 0, 1, 2, 3 a draw of k = 1 puts club 1 in the first position and
// closes the list to 0, 2, 3, so no club comes up twice. A null argument means clubs 0 to TEAMS -
// 1; otherwise the array must hold TEAMS entries.
void cDBDraft::RandomizeTeams(const unsigned* teams)
{
    uint16_t left[TEAMS];
    for (unsigned i = 0; i < TEAMS; ++i)
        left[i] = static_cast<uint16_t>(teams ? teams[i] : i);
    unsigned remaining = TEAMS;
    for (unsigned pos = 0; pos < TEAMS; ++pos) {
        unsigned k = static_cast<unsigned>(bRandom(static_cast<int>(remaining), &bDefaultSeed));
        mRandomTeams[pos] = left[k];
        for (unsigned j = k + 1; j < remaining; ++j)
            left[j - 1] = left[j];
        --remaining;
    }
}

// Only the order changes. The counts and round picks stay with their positions, so a swap belongs
// before the first pick.
void cDBDraft::SwapTeams(unsigned a, unsigned b)
{
    if (a >= TEAMS || b >= TEAMS)
        return;
    uint16_t t = mRandomTeams[a];
    mRandomTeams[a] = mRandomTeams[b];
    mRandomTeams[b] = t;
}

// Gives -1 for a team that is not in the draft; callers use that to reject custom and other
// outside teams.
int cDBDraft::PositionOf(unsigned team) const
{
    for (unsigned pos = 0; pos < TEAMS; ++pos)
        if (mRandomTeams[pos] == team)
            return static_cast<int>(pos);
    return -1;
}

void cDBDraft::ListPlayers()
{
    mPlayerCount = 0;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    if (!rosters)
        return;
    // Empty slots, indexes without a player record and anything beyond MAX_PLAYERS are dropped
    // here, so the pool holds only players that could be looked up.
    auto add = [this](uint16_t player) {
        if (player != DB_EMPTY_UID && Player(player) && mPlayerCount < MAX_PLAYERS)
            mPlayers[mPlayerCount++] = player;
    };
    // Every occupied slot counts, even behind an empty one.
    for (unsigned team = 0; team < TEAMS; ++team)
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
            add(rosters->GetRoster(team)->players[slot]);
    // Season rosters begin after the default teams and the full room for custom teams, not after
    // the custom teams in use.
    const unsigned firstSeasonTeam = teams ? teams->mDefaultTeamCount + DB_CUSTOM_TEAMS : 0;
    for (int n = 0; teams && n < rosters->mSeasonCustomRosterCount && n < DB_SEASON_TEAMS; ++n)
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot)
            add(rosters->GetRoster(firstSeasonTeam + static_cast<unsigned>(n))->players[slot]);
    for (int i = 0; i < rosters->mFreeAgentCount && i < cDBRosters::NUM_FREE_AGENTS; ++i)
        add(rosters->mFreeAgentDB[i].player);

    SortPool();
}

void cDBDraft::SortPool()
{
    for (unsigned i = 0; i < mPlayerCount; ++i) {
        for (unsigned j = i + 1; j < mPlayerCount; ++j) {
            // A true result means the second player belongs in front. Each pass settles position
            // i, comparing it with everyone behind it.
            if (cDBSort::BestOverall(Player(mPlayers[i]), Player(mPlayers[j]))) {
                uint16_t t = mPlayers[i];
                mPlayers[i] = mPlayers[j];
                mPlayers[j] = t;
            }
        }
    }
    std::memcpy(mSortedPlayers, mPlayers, sizeof mSortedPlayers);
}

// Sorts a copy. mPlayers must keep its overall order, since the picks search it from the front and
// mDraftPick is an index into it.
void cDBDraft::SortPlayers(eSortField field)
{
    mSortField = field;
    std::memcpy(mSortedPlayers, mPlayers, mPlayerCount * sizeof *mPlayers);
    cDBSort* sort = cDBSort::Acquire();
    cDBSort::QuickSort(mSortedPlayers, static_cast<int>(mPlayerCount), Comparer(field));
    // Released only if Acquire gave something, to keep the two calls balanced.
    if (sort)
        cDBSort::Release();
}

void cDBDraft::ClearDraft()
{
    // Despite its name, mSkaterCount holds the next free skater slot, so it starts at
    // FIRST_SKATER_SLOT and FULL is compared with a slot number. memset sets single bytes, which
    // suits only one-byte elements.
    std::memset(mSkaterCount, FIRST_SKATER_SLOT, sizeof mSkaterCount);
    std::memset(mGoalieCount, 0, sizeof mGoalieCount);
    if (cDBLines* lines = cDBLines::mDBLinesInstance)
        lines->ClearLines();
}

void cDBDraft::ResetDraft()
{
    // The rosters hold only who was drafted so far: the players still in
    // the pool join them again, or a restarted draft would lose them.
    uint16_t* left = new uint16_t[mPlayerCount ? mPlayerCount : 1];
    // The old pool is saved because ListPlayers overwrites both mPlayers and its count.
    const unsigned leftCount = mPlayerCount;
    std::memcpy(left, mPlayers, leftCount * sizeof *left);
    ListPlayers();
    const unsigned listed = mPlayerCount;
    // Puts back those whom ListPlayers did not find. With 60 drafted players listed and 640 others
    // left in the old pool, it ends at 700. A player found in both lists, such as one still held
    // as a free agent, is added once. Comparing with the first `listed` entries is enough, as
    // those after them come from the old pool itself.
    for (unsigned i = 0; i < leftCount && mPlayerCount < MAX_PLAYERS; ++i) {
        bool known = false;
        for (unsigned k = 0; k < listed && !known; ++k)
            known = mPlayers[k] == left[i];
        if (!known)
            mPlayers[mPlayerCount++] = left[i];
    }
    delete[] left;
    SortPool();
    SortPlayers(eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    // Back to the first club of the first round, moving forward. The shuffled order of the clubs
    // is kept.
    mRoundIndex = 0;
    mTeamIndex = 0;
    mDirection = 1;
    mChoice = ePICK_RANDOM;
    mDraftOver = 0;
    mDraftPick = NO_PICK;
    mPasses = 0;
    std::memset(mRoundPicks, 0xFF, sizeof mRoundPicks);
    // Must follow ListPlayers above, which reads the drafted players from these rosters.
    EmptyRosters();
    ClearDraft();
}

// Tells whether the club at a draft position has a slot for the player. randomPick adds a stricter
// limit on goalies that targeted picks and the final check do not have.
bool cDBDraft::Fits(unsigned position, const tFEPlayer* p, bool randomPick) const
{
    if (!p)
        return false;
    if (!p->IsGoalie())
        return mSkaterCount[position] < FULL;
    // In rounds 0 to 3 a random pick can bring a club's first goalie but not its second.
    if (randomPick && mRoundIndex < kSecondGoalieRound)
        return mGoalieCount[position] == 0;
    return mGoalieCount[position] < FE_ROSTER_GOALIE_SLOTS;
}

// Sets mChoice for the club on turn and touches nothing else. The tests run from the most
// pressing: no skater slots left, then the random opening rounds, then a missing goalie late in
// the draft, and last the weakest attribute.
void cDBDraft::Think()
{
    const unsigned pos = static_cast<unsigned>(mTeamIndex);
    const bool noGoalie = mGoalieCount[pos] == 0;
    // With every skater slot taken, a goalie is the only player who can still fit, whatever the
    // round.
    if (mSkaterCount[pos] >= FULL && mGoalieCount[pos] < FE_ROSTER_GOALIE_SLOTS) {
        mChoice = ePICK_GOALIE;
        return;
    }
    if (mRoundIndex < kRandomRounds) {
        mChoice = ePICK_RANDOM;
        return;
    }
    if (mRoundIndex >= kGoalieNeedRound && noGoalie) {
        mChoice = ePICK_GOALIE;
        return;
    }
    // The club's best of each attribute over the skaters it drafted.
    int best[4] = {};
    // mSkaterCount is the next free slot, so this covers just the skaters drafted so far. If there
    // are none, all four bests stay 0 and the choice falls on a scorer.
    for (unsigned slot = FIRST_SKATER_SLOT; slot < mSkaterCount[pos]; ++slot) {
        const tFEPlayer* p = mRosters ? Player(mRosters[mRandomTeams[pos]].players[slot]) : nullptr;
        if (!p)
            continue;
        for (int a = kShooting; a <= kChecking; ++a)
            if (Value(p, a) > best[a])
                best[a] = Value(p, a);
    }
    int lowest = best[kShooting] < kWantedValue ? best[kShooting] : kWantedValue;
    mChoice = best[kShooting] < kWantedValue ? ePICK_SCORER : ePICK_RANDOM;
    const struct {
        int attribute;
        ePICK_CHOICE choice;
    } needs[] = {{kPassing, ePICK_PLAY_MAKER}, {kAggression, ePICK_GOON}, {kChecking, ePICK_HITTER}};
    for (const auto& n : needs) {
        // The comparison is strict, so a tie goes to the earlier need. Shooting 80, passing 70,
        // aggression 70 and checking 90 choose a scorer at 80, then a playmaker at 70, and
        // aggression does not replace it.
        if (best[n.attribute] < lowest) {
            lowest = best[n.attribute];
            mChoice = n.choice;
        }
    }
    // The lowest value starts no higher than 85, so it is still 85 here only if all four
    // attributes reach that mark.
    if (lowest >= kWantedValue)
        mChoice = mRoundIndex >= kGoalieChoiceRound && noGoalie ? ePICK_GOALIE : ePICK_RANDOM;
}

int cDBDraft::PickBy(int attribute)
{
    const unsigned pos = static_cast<unsigned>(mTeamIndex);
    if (mSkaterCount[pos] >= FULL)
        return PickGoalie();
    // The threshold comes down until a skater reaches it; at 0 any skater
    // does, so a pool without skaters is the only way to find none.
    for (int threshold = kWantedValue; threshold >= 0; --threshold) {
        // The pool is searched from the front at each threshold, so among those at 85 or more the
        // order of the pool decides: a shooter of 86 ahead of one of 91 is taken. Below 85 the
        // highest value wins.
        for (unsigned i = 0; i < mPlayerCount; ++i) {
            const tFEPlayer* p = Player(mPlayers[i]);
            if (p && !p->IsGoalie() && Value(p, attribute) >= threshold)
                return static_cast<int>(i);
        }
    }
    return NO_PICK;
}

int cDBDraft::PickScorer() { return PickBy(kShooting); }
int cDBDraft::PickPlayMaker() { return PickBy(kPassing); }
int cDBDraft::PickGoon() { return PickBy(kAggression); }
int cDBDraft::PickHitter() { return PickBy(kChecking); }

// Takes the first goalie in pool order, or gives NO_PICK when the club's goalie slots are taken or
// the pool has none.
int cDBDraft::PickGoalie()
{
    const unsigned pos = static_cast<unsigned>(mTeamIndex);
    if (mGoalieCount[pos] >= FE_ROSTER_GOALIE_SLOTS)
        return NO_PICK;
    for (unsigned i = 0; i < mPlayerCount; ++i) {
        const tFEPlayer* p = Player(mPlayers[i]);
        if (p && p->IsGoalie())
            return static_cast<int>(i);
    }
    return NO_PICK;
}

// Draws at random from the front of the pool until a player fits, widening the window when luck
// runs out. It returns a pool index and leaves the pool as it is.
int cDBDraft::PickPlayer()
{
    const unsigned pos = static_cast<unsigned>(mTeamIndex);
    if (mPlayerCount == 0)
        return NO_PICK;
    unsigned window = gDraftPickRandomRange < mPlayerCount ? gDraftPickRandomRange : mPlayerCount;
    if (window == 0)
        window = 1;
    unsigned draws = 0;
    for (;;) {
        unsigned i = static_cast<unsigned>(bRandom(static_cast<int>(window), &bDefaultSeed));
        if (Fits(pos, Player(mPlayers[i]), true))
            return static_cast<int>(i);
        // With a window of 15 the 46th failed draw widens it to 16. The draws are not counted
        // afresh, so the next widening comes three failures later, at the 49th.
        if (++draws <= 3 * window)
            continue;
        if (window < mPlayerCount) {
            ++window;
            continue;
        }
        // The whole pool is in the window and still nothing fitted by
        // chance: the first that fits, if any does.
        for (unsigned k = 0; k < mPlayerCount; ++k)
            if (Fits(pos, Player(mPlayers[k]), true))
                return static_cast<int>(k);
        // Reached when nobody in the pool fits; SetDraftPick then lets the club pass.
        return NO_PICK;
    }
}

// Only chooses. The player joins the club when SetDraftPick is called, and calling this again
// before that simply chooses anew.
void cDBDraft::DraftPick()
{
    if (mDraftOver) {
        if (gPrintDrafts) {
            // PrintTeams has to come first: it starts fantasyDraft.txt afresh, and PrintRoundPicks
            // then appends to that file.
            PrintTeams();
            PrintRoundPicks();
            gPrintDrafts = 0;
        }
        return;
    }
    Think();
    switch (mChoice) {
    case ePICK_SCORER: mDraftPick = PickScorer(); break;
    case ePICK_PLAY_MAKER: mDraftPick = PickPlayMaker(); break;
    case ePICK_GOON: mDraftPick = PickGoon(); break;
    case ePICK_HITTER: mDraftPick = PickHitter(); break;
    case ePICK_GOALIE: mDraftPick = PickGoalie(); break;
    default: mDraftPick = PickPlayer(); break;
    }
    if (gPrintDrafts) {
        PrintTeams();
        gPrintDrafts = 0;
    }
}

void cDBDraft::SetDraftPick()
{
    if (mDraftOver)
        return;
    const unsigned pos = static_cast<unsigned>(mTeamIndex);
    // Checked without the random-pick limit, so a targeted pick may bring a second goalie early.
    // The range test also turns NO_PICK away.
    bool valid = mDraftPick >= 0 && static_cast<unsigned>(mDraftPick) < mPlayerCount &&
                 Fits(pos, Player(mPlayers[mDraftPick]), false);
    if (valid) {
        Commit(mDraftPick);
    } else {
        // Nothing in the pool fits the club: it passes this round.
        ++mPasses;
        eeWarn("fantasy draft: a club found no player it could take and passed");
    }
    // Forgotten at once, because the index is stale after the pool closes up. The turn moves on
    // even when the club passed.
    mDraftPick = NO_PICK;
    Advance();
}

// Needs an index that SetDraftPick has already checked, as the player is used here without a null
// test.
void cDBDraft::Commit(int poolIndex)
{
    const unsigned pos = static_cast<unsigned>(mTeamIndex);
    const uint16_t player = mPlayers[poolIndex];
    const tFEPlayer* p = Player(player);
    // The old count is the slot to fill, and the increment reserves it: goalies go in from slot 0
    // and skaters from FIRST_SKATER_SLOT.
    unsigned slot = p->IsGoalie() ? mGoalieCount[pos]++ : mSkaterCount[pos]++;
    if (mRosters) {
        tFERoster& r = mRosters[mRandomTeams[pos]];
        r.players[slot] = player;
        r.jerseys[slot] = p->jerseyNum;
    }
    if (mRoundIndex < ROUNDS)
        mRoundPicks[pos][mRoundIndex] = player;
    // Closes the gap by shifting, which keeps the pool in overall order; moving the last player
    // into the hole would not.
    for (unsigned i = static_cast<unsigned>(poolIndex) + 1; i < mPlayerCount; ++i)
        mPlayers[i - 1] = mPlayers[i];
    --mPlayerCount;
    // Rebuilds the sorted list by the field last used, so the drafted player disappears from it as
    // well.
    SortPlayers(mSortField);
}

// Turns around at each end, so the last club of a round picks first in the next. With four clubs
// the positions run 0, 1, 2, 3, 3, 2, 1, 0, 0.
void cDBDraft::Advance()
{
    mTeamIndex += mDirection;
    if (mTeamIndex >= static_cast<int>(TEAMS) || mTeamIndex < 0) {
        mDirection = -mDirection;
        mTeamIndex = mTeamIndex < 0 ? 0 : static_cast<int>(TEAMS) - 1;
        ++mRoundIndex;
    }
    // An empty pool ends the draft even in the middle of a round.
    if (mPlayerCount == 0 || mRoundIndex >= ROUNDS)
        Finish();
}

// Line-ups and jerseys are put in order for each club before any team attributes are calculated.
// Setting mDraftOver turns later picks away.
void cDBDraft::Finish()
{
    mDraftOver = 1;
    cDBLineups* lineups = cDBLineups::mspInstance;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    for (unsigned pos = 0; pos < TEAMS; ++pos) {
        if (lineups)
            lineups->Repair(mRandomTeams[pos]);
        if (rosters)
            rosters->UpdateJerseyNumber(mRandomTeams[pos]);
    }
    if (cDBTeams* teams = cDBTeams::mDBTeamssInstance)
        for (unsigned pos = 0; pos < TEAMS; ++pos)
            teams->CalcOneTeamAttributes(mRandomTeams[pos]);
}

bool cDBDraft::SetDraftedPlayer(unsigned listIndex)
{
    if (mDraftOver || listIndex >= mPlayerCount)
        return false;
    // The caller's index counts in display order, so the player is looked up again in the pool to
    // get the index a pick needs.
    const uint16_t player = mSortedPlayers[listIndex];
    int poolIndex = NO_PICK;
    for (unsigned i = 0; i < mPlayerCount && poolIndex == NO_PICK; ++i)
        if (mPlayers[i] == player)
            poolIndex = static_cast<int>(i);
    // Tested here because SetDraftPick would count a player who does not fit as a pass and use up
    // the turn. On false the same club is still to pick.
    if (poolIndex == NO_PICK || !Fits(static_cast<unsigned>(mTeamIndex), Player(player), false))
        return false;
    mDraftPick = poolIndex;
    SetDraftPick();
    return true;
}

unsigned cDBDraft::GetRoundPlayerIndex(unsigned team, unsigned round) const
{
    int pos = PositionOf(team);
    if (pos < 0 || round >= ROUNDS)
        return DB_EMPTY_UID;
    // A round the club passed, or has not reached yet, still holds the 0xFF fill, which reads as
    // DB_EMPTY_UID.
    return mRoundPicks[pos][round];
}

unsigned cDBDraft::GetRosterPlayerIndex(unsigned team, unsigned slot) const
{
    // The position serves only to check that the team takes part; the roster table itself is
    // indexed by team.
    if (PositionOf(team) < 0 || slot >= static_cast<unsigned>(FE_ROSTER_SLOTS) || !mRosters)
        return DB_EMPTY_UID;
    return mRosters[team].players[slot];
}

void cDBDraft::SetFreeAgent()
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (!rosters)
        return;
    // The pool is in overall order, so when there are more players than free-agent places, those
    // at the back are left out.
    unsigned count = mPlayerCount < static_cast<unsigned>(cDBRosters::NUM_FREE_AGENTS)
                         ? mPlayerCount
                         : static_cast<unsigned>(cDBRosters::NUM_FREE_AGENTS);
    tFEFreeAgent* list = new tFEFreeAgent[count ? count : 1]();
    for (unsigned i = 0; i < count; ++i) {
        list[i].player = mPlayers[i];
        const tFEPlayer* p = Player(mPlayers[i]);
        list[i].jersey = p ? p->jerseyNum : 0;
    }
    rosters->SetFreeAgent(list, count);
    delete[] list;
}

// Lists the clubs in draft order with every roster slot, an empty one as "missing".
void cDBDraft::PrintTeams()
{
    static const char* const kFile = "fantasyDraft.txt";
    Write(kFile, "FANTASY DRAFT", false);
    char line[96];
    for (unsigned pos = 0; pos < TEAMS; ++pos) {
        const unsigned team = mRandomTeams[pos];
        const tFETeam* t = Team(team);
        bSNPrintf(line, sizeof line, "\n%s\n", t ? t->city : "");
        Write(kFile, line, true);
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            const tFEPlayer* p = mRosters ? Player(mRosters[team].players[slot]) : nullptr;
            if (p)
                bSNPrintf(line, sizeof line, "\t%02d: %c-%s\n", p->overall, p->IsGoalie() ? 'G' : 'F', p->lastName);
            else
                bSNPrintf(line, sizeof line, "\tmissing\n");
            Write(kFile, line, true);
        }
    }
}

void cDBDraft::PrintRoundPicks()
{
    static const char* const kFile = "roundPicks.txt";
    Write(kFile, "Round Draft Picks\n", false);
    char line[96];
    for (unsigned round = 0; round < ROUNDS; ++round) {
        bSNPrintf(line, sizeof line, "[Round %d]\n", static_cast<int>(round));
        Write(kFile, line, true);
        Write("fantasyDraft.txt", line, true);
        // Each round in the order it was drafted.
        const bool forward = round % 2 == 0;
        // Even rounds ran forward and odd ones backward, so round 1 is listed from position TEAMS
        // - 1 down to 0.
        for (unsigned k = 0; k < TEAMS; ++k) {
            const unsigned pos = forward ? k : TEAMS - 1 - k;
            const tFEPlayer* p = mRoundPicks[pos][round] != DB_EMPTY_UID ? Player(mRoundPicks[pos][round]) : nullptr;
            const tFETeam* t = Team(mRandomTeams[pos]);
            if (p)
                bSNPrintf(line, sizeof line, "\t%02d: %c-%s (%s)\n", p->overall, p->IsGoalie() ? 'G' : 'F',
                          p->lastName, t ? t->abbr : "");
            else
                bSNPrintf(line, sizeof line, "\tmissing\n");
            Write(kFile, line, true);
        }
    }
}
