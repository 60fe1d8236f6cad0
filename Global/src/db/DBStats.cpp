// The live statistics of the match: one permanent handler on the event bus
// counts every statistic from the events the players and the match post.
// Nothing is ever computed from play on demand; the screens read what was
// counted here.
#include "Global/src/db/DBStats.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

#include <initializer_list>

// Keeps the caller's node pointer and the bus it registered with, because the destructor needs
// both: it writes through the pointer, so the node must outlive this object, and it compares the
// remembered bus with the current one.
cDBStatsRegistration::cDBStatsRegistration(tEventHandlerNode** node) : mNode(node), mManager(pEventManager)
{
    // A store made without a bus (a tool, a test of the settings) counts
    // nothing; the game makes the bus long before the database.
    if (mManager != nullptr)
        *mNode = mManager->AddEventHandler(cDBGame::StatsEventHandler, STATS_HANDLER_PRIORITY, ED_STATS, 1);
}

cDBStatsRegistration::~cDBStatsRegistration()
{
    // A bus that is gone has freed its handler nodes already.
    if (mManager != nullptr && mManager == pEventManager && *mNode != nullptr)
        mManager->RemoveEventHandler(*mNode);
    *mNode = nullptr;
}

namespace {

// Null for any side other than home or away. The globals themselves may also be null, so callers
// test the result before using it.
tTeam* TeamOfSide(int side)
{
    if (side == eHOME)
        return pHome;
    if (side == eAWAY)
        return pAway;
    return nullptr;
}

// The events' roster slots are the low byte of a Players word; all ones is
// the absent player.
int RosterSlot(const tEvent* e, int n)
{
    // The cast sign-extends the low byte, so 0xFF becomes -1 while 0x05 stays 5. The range checks
    // in G and PG then turn a negative slot into a null record.
    return static_cast<int8_t>(e->Players[n] & 0xFF);
}

// The counting state of one event: the store, the acting side and the other.
class cStatsEvent {
public:
    // The other side is found by flipping the lowest bit, which swaps 0 and 1. It is computed even
    // for an event without a valid team, so SidesValid must be asked before t or o is used as an
    // index. The event is referenced, not copied, so this object must not outlive the handler
    // call.
    cStatsEvent(cDBGame* game, const tEvent* e) : g(game), ev(e), t(e->Team), o(e->Team ^ 1) {}

    bool SidesValid() const { return t == eHOME || t == eAWAY; }

    // The match record of a roster slot; null for an absent or impossible
    // slot, so that a missing player is simply not counted.
    tPlayerGameStats* G(int side, int slot) const
    {
        if (slot < 0 || slot >= cDBGame::NUM_ROSTER_SLOTS)
            return nullptr;
        return &g->mPlayerGameStats[side][slot];
    }
    // The same slot rule as G, on the records of the running period, which CloseIntermission
    // clears.
    tPlayerGameStats* PG(int side, int slot) const
    {
        if (slot < 0 || slot >= cDBGame::NUM_ROSTER_SLOTS)
            return nullptr;
        return &g->mPlayerPeriodStats[side][slot];
    }
    // T and CP do not check the side, unlike the slot checks in G and PG. They rely on
    // HandleCounting having rejected an event whose team is neither home nor away.
    tTeamGameStats& T(int side) const { return g->mTeamsGameStats[side]; }
    tTeamPeriodStats& CP(int side) const { return g->mTeamsCurPeriodStats[side]; }
    // The user record of payload byte n; null when no human was involved.
    tUserGameStats* U(int n) const
    {
        // Held as unsigned so that one comparison covers both ends: a negative value would become
        // a huge number and fail the test just as one past the last user does.
        unsigned slot = ev->d.EightBytes[n];
        return slot < static_cast<unsigned>(cDBGame::NUM_USERS) ? &g->mUsersGameStats[slot] : nullptr;
    }
    unsigned UserSlot(int n) const { return ev->d.EightBytes[n]; }
    int P(int n) const { return RosterSlot(ev, n); }
    // The goalie a shot or goal against the side is charged to: none when
    // the side's net is empty or no goalie slot is set.
    tPlayerGameStats* Goalie(int side, bool period) const
    {
        if (g->IsEmptyNet(side))
            return nullptr;
        // An unset slot needs no test here: a negative number is refused by PG or G, which return
        // null.
        int slot = g->mOnIce[side].goalie;
        return period ? PG(side, slot) : G(side, slot);
    }

    cDBGame* g;
    const tEvent* ev;
    int t;
    int o;
};

// Displayed period clock in seconds, as the summaries show it.
uint16_t SummaryTime()
{
    const tGameClock* clock = tGame::pGameClock;
    // For example, a displayed 12:34 gives 12 * 60 + 34 = 754.
    return static_cast<uint16_t>(clock->m_nDisplayMinutes * 60 + clock->m_nDisplaySeconds);
}

// Files one penalty in the match summary, stamped with the current period and displayed time. Both
// CountPenalty and CountFight come through here. An absent player's slot of -1 is stored as 255 by
// the byte cast.
void AddPenaltyRecord(cDBGame* g, int side, int slot, int reason)
{
    tPIMSummary pim = {};
    pim.teamIndex = static_cast<uint8_t>(g->mGameTeams[side]);
    pim.playerIndex = static_cast<uint8_t>(slot);
    pim.reason = static_cast<uint8_t>(reason);
    pim.period = static_cast<uint8_t>(g->mGameData->period);
    pim.time = SummaryTime();
    pim.team = static_cast<uint16_t>(side);
    g->mSummary.AddPIM(pim);
}

bool InArea(eFE_AREAS area)
{
    return pFEManager != nullptr && pFEManager->mFEArea == area;
}

// The event's team is the shooting side. The shot is credited to the shooter, the team, the team's
// current period and the human in payload byte 0, and charged to the other side's goalie in both
// the match and the period records. With an empty net both goalie lookups give null and nobody is
// charged.
void CountShot(const cStatsEvent& s)
{
    const tEvent* e = s.ev;
    if (tPlayerGameStats* shooter = s.G(s.t, s.P(0)))
        ++shooter->shots;
    ++s.T(s.t).shots;
    ++s.CP(s.t).shots;
    s.CP(s.t).lastShotTime = tGame::pGameClock->counter;
    tPlayerGameStats* goalie = s.Goalie(s.o, false);
    if (goalie != nullptr)
        ++goalie->u.g.shotsAgainst;
    if (tPlayerGameStats* periodGoalie = s.Goalie(s.o, true))
        ++periodGoalie->u.g.shotsAgainst;
    tUserGameStats* user = s.U(0);
    if (user != nullptr)
        ++user->shots;
    // Counts only the attempt, in addition to the ordinary shot above. One-timer goals are added
    // in CountGoal.
    if (e->SubType == RT_ONETIMER) {
        ++s.T(s.t).oneTimers;
        if (tPlayerGameStats* shooter = s.G(s.t, s.P(0)))
            ++shooter->u.p.oneTimers;
        if (user != nullptr)
            ++user->oneTimersAttempted;
    }
    if (e->SubType2 == RT_BREAKAWAY && goalie != nullptr)
        ++goalie->u.g.breakAwayShotsAgainst;
}

// Team t is the penalised side, so the power-play chance goes to the other one. A minor adds 2
// minutes to the player, the team and the human. For a fight, only the human's penalty count is
// raised here; CountFight adds the 5 minutes and the players' own penalties.
void CountPenalty(const cStatsEvent& s)
{
    tUserGameStats* user = s.U(0);
    if (user != nullptr)
        ++user->penalties;
    // A fight's minutes come with the fight's outcome.
    if (s.ev->SubType == ePR_FIGHTING)
        return;
    if (user != nullptr)
        user->penaltyMinutes += 2;
    ++s.T(s.o).ppChances;
    if (tPlayerGameStats* p = s.G(s.t, s.P(0))) {
        ++p->penalties;
        p->penaltyMinutes += 2;
    }
    s.T(s.t).pims += 2;
    AddPenaltyRecord(s.g, s.t, s.P(0), s.ev->SubType);
}

void CountFight(const cStatsEvent& s)
{
    // Unlike the other events, a fight carries its slots in words 4 and 5. The winner belongs to
    // the event's team and the loser to the other side, while the humans are still found in
    // payload bytes 0 and 1.
    int winner = s.P(4);
    int loser = s.P(5);
    tPlayerGameStats* w = s.G(s.t, winner);
    tPlayerGameStats* l = s.G(s.o, loser);
    if (w != nullptr)
        ++w->fightsWon;
    if (l != nullptr)
        ++l->fightsLost;
    // Both teams get the fight in their totals but only the winner's gets it as won, so a team's
    // losses are its total less its wins.
    ++s.T(s.t).fightsWon;
    ++s.T(s.t).fightsTotal;
    ++s.T(s.o).fightsTotal;
    if (tUserGameStats* u = s.U(0)) {
        ++u->fightsWon;
        u->penaltyMinutes += 5;
    }
    if (tUserGameStats* u = s.U(1)) {
        ++u->fightsLost;
        u->penaltyMinutes += 5;
    }
    // With the penalties setting at 0 the fight still stands as won and lost above, but the
    // players and teams get no minutes and the summary no record.
    if (s.g->mGameSettings->penalties == 0)
        return;
    // Either fighter may be null for an absent slot; the team minutes below are added regardless,
    // 5 to each side.
    for (tPlayerGameStats* fighter : {w, l}) {
        if (fighter == nullptr)
            continue;
        ++fighter->penalties;
        fighter->penaltyMinutes += 5;
    }
    s.T(s.t).pims += 5;
    s.T(s.o).pims += 5;
    AddPenaltyRecord(s.g, s.t, winner, ePR_FIGHTING);
    AddPenaltyRecord(s.g, s.o, loser, ePR_FIGHTING);
}

// One draw is an attempt for both sides and a success for the winner's: after a single draw the
// winner stands at 1 of 1 and the loser at 0 of 1. The same split is kept for players, teams and
// humans.
void CountFaceoff(const cStatsEvent& s)
{
    tPlayerGameStats* winner = s.G(s.t, s.P(0));
    if (winner != nullptr) {
        ++winner->u.p.faceoffsWon;
        ++winner->u.p.faceoffsTaken;
    }
    if (tPlayerGameStats* loser = s.G(s.o, s.P(1)))
        ++loser->u.p.faceoffsTaken;
    ++s.T(s.t).faceoffsSucceeded;
    ++s.T(s.t).faceoffsAttempted;
    ++s.T(s.o).faceoffsAttempted;
    tUserGameStats* u0 = s.U(0);
    if (u0 != nullptr) {
        ++u0->faceoffsSucceeded;
        ++u0->faceoffsAttempted;
    }
    if (tUserGameStats* u1 = s.U(1))
        ++u1->faceoffsAttempted;
    // A won draw is played back to a team-mate: it counts as a pass.
    if (winner != nullptr)
        ++winner->passesAttempted;
    // Only the attempt is added here. A completion is counted separately, when ET_PASSCOMPLETED
    // arrives.
    ++s.T(s.t).passesAttempted;
    if (u0 != nullptr)
        ++u0->passesAttempted;
}

// The order is the reverse of most events: index 0 is the player who was hit, on the other side,
// and index 1 is the hitter, on the event's team. This holds for the roster slots and the user
// bytes alike.
void CountHit(const cStatsEvent& s)
{
    ++s.T(s.t).hits;
    ++s.CP(s.t).hits;
    if (tPlayerGameStats* hitter = s.G(s.t, s.P(1)))
        ++hitter->hits;
    if (tPlayerGameStats* hit = s.G(s.o, s.P(0)))
        ++hit->hitsReceived;
    if (tUserGameStats* u = s.U(0))
        ++u->hitsReceived;
    if (tUserGameStats* u = s.U(1))
        ++u->hitsSucceeded;
}

// Credits one assisting user: the team's assists count the assists of
// humans other than the scorer.
void CountUserAssist(const cStatsEvent& s, int byte, int strength)
{
    ++s.T(s.t).assists;
    // Used without a null test, so the caller must already have checked that this payload byte
    // holds a valid user slot, as CountGoal does.
    tUserGameStats* u = s.U(byte);
    ++u->assists;
    if (strength == 2)
        ++u->shAssists;
    else if (strength == 1)
        ++u->ppAssists;
}

// Adds the amount to the plus/minus of the skaters the side has on the ice at this moment, so it
// has to run while the line that was out for the goal is still listed. A side without a team
// object is left alone.
void ChangePlusMinus(int side, int amount)
{
    cDBGame* g = cDBGame::mDBGameInstance;
    const tTeam* team = TeamOfSide(side);
    if (team == nullptr)
        return;
    // Bounded by the array size as well as by the team's count, so a count above MAX_ON_ICE cannot
    // read past the list.
    for (int i = 0; i < team->m_nNumOnIceSkaters && i < tTeam::MAX_ON_ICE; ++i) {
        const tPlayer* player = team->m_aNowPlaying[i];
        if (player == nullptr || player->nRosterNumber < 0 || player->nRosterNumber >= cDBGame::NUM_ROSTER_SLOTS)
            continue;
        g->mPlayerGameStats[side][player->nRosterNumber].u.p.plusMinus =
            static_cast<int16_t>(g->mPlayerGameStats[side][player->nRosterNumber].u.p.plusMinus + amount);
    }
}

// Books a goal from the top down: the summary record first, then scorer, teams, goalie, score,
// humans, assists and plus/minus. Several steps depend on this order, because the summary reads
// the scorer's count before it is raised and the hat-trick test reads it after.
void CountGoal(const cStatsEvent& s)
{
    cDBGame* g = s.g;
    const tEvent* e = s.ev;
    const int t = s.t;
    const int o = s.o;
    // Read once so that all the credits for this goal agree. As seen from the scoring side, 2 is
    // short-handed and 1 is a power play; other values get no special count.
    const int strength = g->GetTeamStrength(t);
    const bool breakaway = e->d.EightBytes[3] == RT_BREAKAWAY;
    const int scorerSlot = s.P(0);
    tPlayerGameStats* scorer = s.G(t, scorerSlot);

    tGoalSummary goal = {};
    goal.teamIndex = static_cast<uint8_t>(g->mGameTeams[t]);
    goal.goalPlayerIndex = static_cast<uint8_t>(scorerSlot);
    goal.assist1PlayerIndex = static_cast<uint8_t>(s.P(1));
    goal.assist2PlayerIndex = static_cast<uint8_t>(s.P(2));
    goal.team = static_cast<uint8_t>(t);
    goal.strength = static_cast<uint8_t>(strength);
    goal.period = static_cast<uint8_t>(g->mGameData->period);
    goal.goalie = static_cast<uint8_t>(g->mOnIce[t].goalie);
    goal.opposingGoalie = static_cast<uint8_t>(g->mOnIce[o].goalie);
    goal.emptynetgoal = g->IsEmptyNet(o) ? 1 : 0;
    goal.time = SummaryTime();
    // The scorer's counter has not been raised yet, hence the extra one: with 2 goals so far this
    // record says 3. An absent scorer is given 1.
    goal.thisGame = scorer != nullptr ? scorer->goals + 1u : 1u;
    g->mSummary.AddGoal(goal);

    if (scorer != nullptr) {
        ++scorer->goals;
        if (strength == 2)
            ++scorer->shGoals;
        else if (strength == 1)
            ++scorer->ppGoals;
        if (e->SubType == RT_ONETIMER)
            ++scorer->u.p.oneTimerGoals;
        // Slots 0 and 1 are the goalies', whose records keep the breakaway figures against them
        // instead, so they are left out.
        if (breakaway && scorerSlot >= 2)
            ++scorer->u.p.breakAwayGoals;
        // Tests for equality rather than at least three, so the event is posted once, on the third
        // goal, and a fourth does not repeat it.
        if (scorer->goals == 3 && pEventManager != nullptr) {
            tEvent* hatTrick = pEventManager->MakeEvent(ET_HAT_TRICK);
            hatTrick->Team = t;
            hatTrick->Players[0] = scorerSlot;
        }
    }

    ++s.T(t).goals;
    ++s.CP(t).goals;
    // The conceding team is charged even when its net was empty; only the goalie is spared, by the
    // null from Goalie below.
    ++s.T(o).goalsAgainst;
    g->mGoalsStreak[o] = 0;
    if (breakaway)
        ++s.T(t).breakawayGoals;
    if (strength == 2)
        ++s.T(t).shGoals;
    else if (strength == 1)
        ++s.T(t).ppGoals;

    if (tPlayerGameStats* goalie = s.Goalie(o, false)) {
        ++goalie->u.g.goalsAgainst;
        if (breakaway)
            ++goalie->u.g.breakAwayGoalsAgainst;
    }
    if (tPlayerGameStats* periodGoalie = s.Goalie(o, true))
        ++periodGoalie->u.g.goalsAgainst;

    ++g->mGameData->score[t];

    if (tUserGameStats* u = s.U(0)) {
        ++u->goals;
        if (strength == 2)
            ++u->shGoals;
        else if (strength == 1)
            ++u->ppGoals;
        if (breakaway)
            ++u->breakawayGoals;
    }

    // All active humans on the conceding side are charged, whoever they were controlling: with two
    // of them playing, one goal adds 1 to each.
    for (int pad = 0; pad < cDBGame::NUM_USERS; ++pad)
        if (g->mGameData->padSides[pad] == o && g->IsUserActive(pad))
            ++g->mUsersGameStats[pad].goalsAgainst;

    if (pEventManager != nullptr)
        pEventManager->MakeEvent(ET_UPDATE_HUD);

    // Words 1 and 2 hold the assisting players. An unassisted goal carries -1 there, which G turns
    // into null, so the loop skips it.
    for (int n = 1; n <= 2; ++n) {
        tPlayerGameStats* assistant = s.G(t, s.P(n));
        if (assistant == nullptr)
            continue;
        ++assistant->assists;
        if (strength == 2)
            ++assistant->shAssists;
        else if (strength == 1)
            ++assistant->ppAssists;
    }

    // One human may have controlled several of the players involved, so the slots are compared to
    // credit each human once at most. With slots 0, 1, 1 user 1 gets a single assist; with 0, 0, 1
    // user 0 gets the goal alone and user 1 the assist.
    const unsigned u0 = s.UserSlot(0);
    const unsigned u1 = s.UserSlot(1);
    const unsigned u2 = s.UserSlot(2);
    if (u1 < static_cast<unsigned>(cDBGame::NUM_USERS) && u1 != u0)
        CountUserAssist(s, 1, strength);
    if (u2 < static_cast<unsigned>(cDBGame::NUM_USERS) && u2 != u0 && u2 != u1)
        CountUserAssist(s, 2, strength);

    // The team's and the human's one-timer goals go by the puck's release type, while the scorer's
    // own count above goes by the event's SubType.
    if (pPuck != nullptr && pPuck->m_eReleaseType == RT_ONETIMER) {
        ++s.T(t).oneTimerGoals;
        if (tUserGameStats* u = s.U(0))
            ++u->oneTimerGoals;
    }

    // A power-play goal changes nobody's plus/minus; a short-handed one
    // counts as at even strength.
    if (strength != 1) {
        ChangePlusMinus(t, +1);
        ChangePlusMinus(o, -1);
    }
}

void CloseIntermission(cDBGame* g)
{
    // The old number is kept for filing while the match moves on: when period 2 ends, ended is 2,
    // the figures go to block 1 and the period becomes 3. An ended value of 0 is filed nowhere,
    // but the running figures are still cleared.
    int ended = g->mGameData->period++;
    for (int side = 0; side < 2; ++side) {
        tTeamPeriodStats& current = g->mTeamsCurPeriodStats[side];
        if (ended >= 1 && ended <= 3) {
            g->mTeamsPeriodsStats[side][ended - 1] = current;
        } else if (ended >= 4) {
            // Every overtime period shares the last block.
            tTeamPeriodStats& overtime = g->mTeamsPeriodsStats[side][3];
            // Added rather than copied, so that a second overtime does not overwrite the first: 4
            // shots in period 4 and 3 in period 5 leave 7.
            overtime.shots = static_cast<uint16_t>(overtime.shots + current.shots);
            overtime.hits = static_cast<uint16_t>(overtime.hits + current.hits);
            overtime.goals = static_cast<uint16_t>(overtime.goals + current.goals);
            // The time of a last shot cannot be summed over several periods, so the shared block
            // carries none.
            overtime.lastShotTime = 0.0f;
        }
        // Must follow the filing above, since current refers to the live block and clearing it
        // first would file zeros.
        bMemSet(g->mPlayerPeriodStats[side], 0, sizeof(tPlayerGameStats) * cDBGame::NUM_ROSTER_SLOTS);
        bMemSet(&current, 0, sizeof current);
    }
    // The possession running at the siren would otherwise be lost: it is
    // counted when the puck is released, which does not happen now.
    if (pPuck == nullptr || pPuck->pOwner == nullptr || pPuck->pOwner->m_pController == nullptr)
        return;
    // The cast makes a negative user number large, so the range test below rejects it too.
    unsigned user = static_cast<unsigned>(pPuck->pOwner->GetUserNumber());
    if (user < static_cast<unsigned>(cDBGame::NUM_USERS) && pPuck->m_pPossessionClock != nullptr)
        g->mUsersGameStats[user].timeOfPossesion += pPuck->m_pPossessionClock->counter;
}

// EnterArena copies as many bytes as the match user's name holds; a shorter profile name would be
// read past its end.
static_assert(sizeof(tUserGameStats::name) == sizeof(tFEUser::name), "a match user carries the profile's name");

// Prepares the store for a new match: notes the story state, names the users, empties the summary
// and fixes the pads and the tie-break rule.
void EnterArena(cDBGame* g)
{
    tGameData* data = g->mGameData;
    g->mStoryCompletedAlready = 0;
    if (InArea(eFE_FRANCHISE) && cDBStory::mDBStoryInstance != nullptr) {
        cDBStory* stories = cDBStory::mDBStoryInstance;
        g->mStoryCompletedAlready = stories->IsStoryCompleted(stories->mCurrentCustomTeamIndex) ? 1 : 0;
    }

    for (int i = 0; i < cDBGame::NUM_USERS; ++i) {
        tUserGameStats& user = g->mUsersGameStats[i];
        char* name = user.name;
        const int size = static_cast<int>(sizeof user.name);
        cDBUsers* users = cDBUsers::mDBUsersInstance;
        // The value 255 marks a user without a profile. Such a slot, or one whose index is out of
        // range, gets a numbered name counted from 1, so slot 0 becomes USER 1.
        if (user.userIndex != 255 && users != nullptr && user.userIndex < static_cast<uint32_t>(cDBUsers::MAX_USERS))
            bMemCpy(name, users->GetUser(static_cast<int>(user.userIndex))->name, size);
        else
            bSNPrintf(name, size, "USER %d", i + 1);
    }

    g->mSummary.ClearAll();
    // The handler reads this copy, so the rule for when counting stops is the one in force as the
    // arena was entered.
    data->tieBreaker = g->mGameSettings->tieBreaker;
    for (int pad = 0; pad < 8; ++pad) {
        data->initialPadSides[pad] = data->padSides[pad];
        // A pad without a side loses its bit: for pad 2 the mask is 4, and active bits of 7 become
        // 3.
        if (data->padSides[pad] == eNO_SIDES)
            data->usersActive &= ~(1 << pad);
    }
    g->ConfigureGamePads();
}

// A skill of 0 gives 100 and each step adds 50, so 2 gives 200. The level is remembered so that a
// later change of difficulty can be compared with it.
void SetArcadeWinnings(cDBGame* g)
{
    unsigned skill = g->mGameSettings->skillLevel;
    g->mGameData->gameWinnings = 50 * skill + 100;
    g->mGameData->winningsLevel = skill;
}

// The cases counted in every period, the shootout included, come first.
bool HandleAlways(cDBGame* g, const tEvent* e)
{
    tGameData* data = g->mGameData;
    // True means the event is finished with; false passes it on to HandleCounting. Nothing here
    // looks at the event's team, so events without a side are handled as well.
    switch (e->m_type) {
    case ET_PERIOD_START:
        // Only the first start finds 0 here; from then on CloseIntermission advances the number.
        if (data->period == 0)
            data->period = 1;
        for (int i = 0; i < 8; ++i)
            data->turbo[i] = 100.0f;
        if (InArea(eFE_ARCADE) && data->period == 2)
            SetArcadeWinnings(g);
        return true;
    // Before period 2 the winnings have not been set, so a change then needs no action.
    // Afterwards, going from level 2 to 1 lowers them from 200 to 150, and going back up to 2
    // leaves them at 150.
    case ET_DIFFICULTY_LEVEL_CHANGED:
        // The winnings fall with the difficulty, never rise.
        if (InArea(eFE_ARCADE) && data->period >= 2 && g->mGameSettings->skillLevel < data->winningsLevel)
            SetArcadeWinnings(g);
        return true;
    case ET_INTERMISSION:
        CloseIntermission(g);
        return true;
    case ET_ENTER_ARENA:
        EnterArena(g);
        return true;
    case ET_LEAVE_ARENA:
        bMemSet(data->injured, 0, sizeof data->injured);
        return true;
    case ET_WHISTLE_BLOWN:
        // Any other whistle is consumed without effect. The end-of-game figures are completed
        // before the players are picked and the user records updated.
        if (e->SubType == FR_GAME_OVER || e->SubType == FR_SHOOTOUT_GAME_OVER) {
            g->SetEndOfGameStats();
            g->PickPlayerOfTheGame();
            g->PickImpactPlayers();
            g->UpdateUserRecords();
        }
        return true;
    case ET_GAME_PAUSED:
    case ET_GAME_RESUMED:
        // Outside play the time-on-ice clocks are left alone, so resuming from a pause during a
        // stoppage does not start them.
        if (tGame::PlayOn()) {
            for (int side = 0; side < 2; ++side) {
                tTeam* team = TeamOfSide(side);
                if (team == nullptr)
                    continue;
                if (e->m_type == ET_GAME_PAUSED)
                    team->StopTimeOnIceClocks();
                else
                    team->StartTimeOnIceClocks();
            }
        }
        return true;
    // SubType2 is the pad number, checked against 0 to 7 before it is used as an index.
    case ET_CONTROLLER_STATUS_CHANGED:
        // A disconnected pad leaves its side.
        if (e->SubType == 0 && e->SubType2 >= 0 && e->SubType2 < 8)
            g->mPadSides[e->SubType2] = eNO_SIDES;
        return true;
    default:
        return false;
    }
}

void HandleCounting(cDBGame* g, const tEvent* e)
{
    cStatsEvent s(g, e);
    // Has to come before the switch, because the team records are indexed by side without a
    // further check.
    if (!s.SidesValid())
        return;
    switch (e->m_type) {
    case ET_STATS_SHOT:
        CountShot(s);
        break;
    case ET_BREAKAWAY:
        if (s.P(0) >= 2)
            if (tPlayerGameStats* p = s.G(s.t, s.P(0)))
                ++p->u.p.breakaways;
        ++s.T(s.t).breakawayAttempts;
        if (tUserGameStats* u = s.U(0))
            ++u->breakaways;
        break;
    case ET_PUCK_RELEASED: {
        // Intensity carries the length of the possession on the game clock, and the ratio scales
        // it to displayed time: 1.5 at a ratio of 4 adds 6 seconds.
        float seconds = e->Intensity * tGame::pGameClock->m_fDisplayRatio;
        if (tUserGameStats* u = s.U(0))
            u->timeOfPossesion += seconds;
        if (tPlayerGameStats* p = s.G(s.t, s.P(0)))
            p->timeOfPossesion += seconds;
        s.T(s.t).possessionTime += seconds;
        break;
    }
    case ET_PASSRELEASED:
        if (tPlayerGameStats* p = s.G(s.t, s.P(0)))
            ++p->passesAttempted;
        ++s.T(s.t).passesAttempted;
        if (tUserGameStats* u = s.U(0))
            ++u->passesAttempted;
        break;
    // The completed pass is credited to index 1 of the event, where the release above uses index
    // 0.
    case ET_PASSCOMPLETED:
        if (tPlayerGameStats* p = s.G(s.t, s.P(1)))
            ++p->passesSucceeded;
        ++s.T(s.t).passesSucceeded;
        if (tUserGameStats* u = s.U(1))
            ++u->passesSucceeded;
        break;
    case ET_STICK_CHECK_SUCCEEDED:
        // A goalie's poke at the puck is no steal.
        if (s.P(1) >= 2) {
            ++s.T(s.t).steals;
            if (tPlayerGameStats* p = s.G(s.t, s.P(1)))
                ++p->steals;
            if (tUserGameStats* u = s.U(1))
                ++u->steals;
        }
        break;
    case ET_BLOCKED_PASS:
        if (tPlayerGameStats* p = s.G(s.t, s.P(0)))
            ++p->u.p.blockPasses;
        if (tUserGameStats* u = s.U(0))
            ++u->blockPasses;
        break;
    case ET_BLOCKED_SHOT:
        if (tPlayerGameStats* p = s.G(s.t, s.P(0)))
            ++p->u.p.blockShots;
        if (tUserGameStats* u = s.U(0))
            ++u->blockShots;
        break;
    case ET_PENALTY:
        CountPenalty(s);
        break;
    case ET_GOAL:
        CountGoal(s);
        break;
    // Either event counts as one full hit. Attempts are counted apart from them, by
    // ET_BODY_CHECK_INITIATED below.
    case ET_HIT_SUCCEEDED:
    case ET_HIT_CAUSED_STUMBLE:
        CountHit(s);
        break;
    case ET_BODY_CHECK_INITIATED:
        if (tUserGameStats* u = s.U(0))
            ++u->hitsAttempted;
        break;
    case ET_GUARD_PUCK_SUCCEEDED:
        if (tUserGameStats* u = s.U(0))
            ++u->guardPuck;
        break;
    case ET_DEKE_SUCCEEDED:
        if (tUserGameStats* u = s.U(0))
            ++u->deke;
        break;
    // The human who made the deke is in byte 1 here, but in byte 0 for ET_DEKE_SUCCEEDED.
    case ET_DEKE_CAUSED_STUMBLE:
        if (tUserGameStats* u = s.U(1))
            ++u->deke;
        break;
    case ET_WINS_DRAW:
        CountFaceoff(s);
        break;
    case ET_FIGHT_WINNER:
        CountFight(s);
        break;
    default:
        break;
    }
}

}  // namespace

int cDBGame::StatsEventHandler(tEvent* e)
{
    cDBGame* g = mDBGameInstance;
    // The counting functions use the game clock and the store without testing them, so this check
    // has to stay ahead of both handlers.
    if (g == nullptr || pTheGame == nullptr || tGame::pGameClock == nullptr)
        return 0;
    // Runs before the shootout test so that intermissions, pauses and the final whistle are still
    // handled once counting has stopped.
    if (HandleAlways(g, e))
        return 0;
    // The shootout that settles a tie is not part of the statistics.
    if (g->mGameData->tieBreaker == 1 && g->mGameData->period >= 4)
        return 0;
    HandleCounting(g, e);
    return 0;
}
