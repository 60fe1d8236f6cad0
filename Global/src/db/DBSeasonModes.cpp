// The parts of the season modes' stores that the database itself relies on:
// their registration, the look-ups and the recording of a played game.
#include "Global/src/db/DBSeasonModes.h"

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"

namespace {
constexpr unsigned kMatchupGames = PLAYOFF_MATCHUP_GAMES;

// A mode changes the league's rosters, statistics and players; the backup
// lets them come back as they were when the mode ends. Stores built on
// their own (without the manager) have nothing to back up.
void EnterMode()
{
    if (pDBManager)
        pDBManager->BackupMode();
}

void LeaveMode()
{
    if (pDBManager)
        pDBManager->RestoreMode();
}
}  // namespace

cDBSeason* cDBSeason::mDBSeasonInstance = nullptr;

cDBSeason::cDBSeason()
{
    mDBSeasonInstance = this;
    EnterMode();
    for (unsigned n = 0; n < NUM_TEAMS; ++n)
        mTeams[n] = n;
}

cDBSeason::~cDBSeason()
{
    if (mDBSeasonInstance == this)
        mDBSeasonInstance = nullptr;
    LeaveMode();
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

tTeamTotalStats* cDBSeason::GetTeamTotalStats(unsigned team)
{
    for (unsigned i = 0; i < NUM_TEAMS; ++i)
        if (mTeams[i] == team)
            return &mTeamStats[i];
    return nullptr;
}

void cDBSeason::UpdateTeamTotalStats(const tFEGame* game)
{
    if (!game || game->homeTeam >= NUM_TEAMS || game->awayTeam >= NUM_TEAMS)
        return;
    const cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    mTeamStats[game->homeTeam].AddGame(game, 0, schedule);
    mTeamStats[game->awayTeam].AddGame(game, 1, schedule);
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
    mInitialRound = teamCount == 16 ? 1 : teamCount == 8 ? 2 : teamCount == 4 ? 3 : (teamCount ? 16 / teamCount : 1);
    for (tPlayoffMatchup& m : mMatchups)
        for (tFEGame& g : m.games)
            g.outcome = tFEGame::NOT_PLAYED;
}

cDBDataTree::~cDBDataTree()
{
    LeaveMode();
    if (mDBDataTreeInstance == this)
        mDBDataTreeInstance = nullptr;
}

int cDBDataTree::GetBracketIndex(unsigned team) const
{
    for (unsigned i = 0; i < MAX_TEAMS; ++i)
        if (mTeams[i] == team)
            return static_cast<int>(i);
    return -1;
}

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

bool cDBDataTree::AreAllUserTeamsDone()
{
    const unsigned count = mTeamCount < MAX_TEAMS ? mTeamCount : MAX_TEAMS;
    for (unsigned i = 0; i < count; ++i)
        if ((mUserTeams & (1u << i)) != 0 && !IsUserTeamDone(mTeams[i]))
            return false;
    return true;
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

unsigned cDBDataTree::GetTeamMatchupIndex(unsigned team) const
{
    int b = GetBracketIndex(team);
    unsigned index = b < 0 ? 0 : static_cast<unsigned>(b);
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

void cDBDataTree::UpdateTeamTotalStats(const tFEGame* game)
{
    if (!game || game->homeTeam >= MAX_TEAMS || game->awayTeam >= MAX_TEAMS)
        return;
    tTeamTotalStats* totals[2] = {&mTeamStats[game->homeTeam], &mTeamStats[game->awayTeam]};
    // A tied game goes to the away side.
    int winner = game->awayScore < game->homeScore ? 0 : 1;
    for (int side = 0; side < 2; ++side) {
        tTeamTotalStats& t = *totals[side];
        tFETeamRecord& place = side == 0 ? t.homeRecord : t.awayRecord;
        t.gamesPlayed = static_cast<uint8_t>(t.gamesPlayed + 1);
        if (side == winner) {
            t.wins = static_cast<uint8_t>(t.wins + 1);
            t.winningStreak = static_cast<uint8_t>(t.winningStreak + 1);
            if (t.longestWinningStreak < t.winningStreak)
                t.longestWinningStreak = t.winningStreak;
            t.losingStreak = 0;
            place.wins = static_cast<uint8_t>(place.wins + 1);
        } else {
            t.winningStreak = 0;
            t.losingStreak = static_cast<uint8_t>(t.losingStreak + 1);
            if (t.longestLosingStreak < t.losingStreak)
                t.longestLosingStreak = t.losingStreak;
            if (game->ot) {
                t.OTlosses = static_cast<uint8_t>(t.OTlosses + 1);
                place.OTlosses = static_cast<uint8_t>(place.OTlosses + 1);
            } else {
                t.losses = static_cast<uint8_t>(t.losses + 1);
                place.losses = static_cast<uint8_t>(place.losses + 1);
            }
        }
        const tTeamGameStats& own = game->gameStats[side];
        const tTeamGameStats& other = game->gameStats[side ^ 1];
        t.shots = static_cast<uint16_t>(t.shots + own.shots);
        t.fightsTotal = static_cast<uint16_t>(t.fightsTotal + own.fightsTotal);
        t.goals = static_cast<uint16_t>(t.goals + own.goals);
        t.goalsAgainst = static_cast<uint16_t>(t.goalsAgainst + other.goals);
        t.oneTimerGoals = static_cast<uint16_t>(t.oneTimerGoals + own.oneTimerGoals);
        t.oneTimers = static_cast<uint16_t>(t.oneTimers + own.oneTimers);
        t.passesAttempted = static_cast<uint16_t>(t.passesAttempted + own.passesAttempted);
        t.passesSucceeded = static_cast<uint16_t>(t.passesSucceeded + own.passesSucceeded);
        t.hitsSucceeded = static_cast<uint16_t>(t.hitsSucceeded + own.hits);
        t.faceoffsWon = static_cast<uint16_t>(t.faceoffsWon + own.faceoffsSucceeded);
        t.faceoffsTaken = static_cast<uint16_t>(t.faceoffsTaken + own.faceoffsAttempted);
        t.steals = static_cast<uint16_t>(t.steals + own.steals);
    }
}

void cDBDataTree::SimulateRound(unsigned round, bool withUsers)
{
    unsigned games = GetGamesCount();
    for (unsigned g = 0; g < games; ++g)
        SimulateRoundGame(round, g, withUsers);
    SetMatchups();
}

unsigned cDBPlayoff::GetTeamMatchupIndex(unsigned team) const
{
    int b = GetBracketIndex(team);
    unsigned index = b < 0 ? 0 : static_cast<unsigned>(b);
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

// ---------------------------------------------------------------------------

cDBSimulator* cDBSimulator::mDBSimulatorInstance = nullptr;

cDBSimulator::cDBSimulator()
{
    mDBSimulatorInstance = this;
}

cDBSimulator::~cDBSimulator()
{
    if (mDBSimulatorInstance == this)
        mDBSimulatorInstance = nullptr;
}

tPlayerGameStats* cDBSimulator::GetPlayerStats(eSIDES side, unsigned short player)
{
    if ((side != eHOME && side != eAWAY) || !cDBPlayers::mDBPlayersInstance)
        return nullptr;
    unsigned uid = cDBPlayers::mDBPlayersInstance->GetPlayerID(player);
    for (int slot = 0; slot < 23; ++slot)
        if (mPlayers[side][slot] && mPlayers[side][slot]->uid == uid)
            return &mPlayerStats[side][slot];
    return nullptr;
}

// ---------------------------------------------------------------------------

cDBDraft* cDBDraft::mDBDraftInstance = nullptr;

cDBDraft::cDBDraft()
{
    mDBDraftInstance = this;
}

cDBDraft::~cDBDraft()
{
    if (mDBDraftInstance == this)
        mDBDraftInstance = nullptr;
}
