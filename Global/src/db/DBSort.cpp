// The statistics sort: the lists each key builds, the comparisons that are
// the game's vocabulary of statistics, and the exchange sort that orders
// every list largest first.
#include "Global/src/db/DBSort.h"

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"
#include "bWare/inc/bMemory.h"

// Ranks players, teams, users and match sides by one statistic at a time. A Sort overload stores
// the key and the selection in the members, and RunKey looks the key up in kSortKeys, has a Build
// method list the matching records, exchanges them into order and copies the resulting indexes
// into the member arrays. The getters then read those arrays by rank in either direction, so a
// Sort has to come before them and the getter has to suit the key, since the lists share one
// mCount. The key, the league and the player type are static and stay set between sorts. QuickSort
// is separate: it orders a caller's array of player ids in place with one of the public
// comparators.
cDBSort* cDBSort::mDBSortInstance = nullptr;
// Counts Acquire calls not yet matched by Release; the shared instance is deleted when it reaches
// zero.
uint32_t cDBSort::mReferenceCount = 0;
// LastName and FirstName are static and have no object to ask, so they read the key from here to
// decide whether to break ties.
eSortField cDBSort::mField = eSORT_LAST_NAME;
eLeague cDBSort::mLeague = eSEASON_LEAGUE;
ePlayerType cDBSort::mPlayerType = eALL_TYPE;

// One candidate during a sort. The record pointer leads into the live stores and is used just for
// comparing; only a and b are copied into the results, so nothing keeps the pointer after RunKey
// returns.
struct cDBSort::tEntry {
    uint32_t a;  // roster slot, player index, team, user or side
    uint32_t b;  // player index of a roster entry, team of a league player
    const void* record;  // what the key's comparator reads; null: never moved
};

namespace {

// Which list a key builds, and so which record its comparator reads.
enum eSortList : int {
    eLIST_NONE,
    eLIST_TEAM_ROSTER,            // tFEPlayer
    eLIST_MATCH_ROSTER,           // tPlayerGameStats
    eLIST_ROSTER_STATS,           // tPlayerTotalStats
    eLIST_LEAGUE_PLAYERS,         // tFEPlayer
    eLIST_LEAGUE_PLAYER_TOTALS,   // tPlayerTotalStats
    eLIST_LEAGUE_TEAM_NAMES,      // tFETeam
    eLIST_LEAGUE_TEAM_TOTALS,     // tTeamTotalStats
    eLIST_USERS_GAME,             // tUserGameStats
    eLIST_USERS_TOTAL,            // tFEUser
    eLIST_SIDES,                  // tTeamGameStats
};

// True means a belongs after b and the two are to be exchanged. It has to be false for equal
// values, otherwise equal entries would be exchanged for nothing.
typedef bool (*tRecordComparator)(const void* a, const void* b);

// The two halves must agree: compare casts the untyped record pointer to one fixed type, and list
// decides which type the pointer really has.
struct tSortKey {
    eSortList list;
    tRecordComparator compare;
};

// Turns a typed comparator into the common untyped signature. F is a template argument, so each
// use yields a plain function whose address can stand in the constant table. The cast is unchecked
// and relies on R being the record type of the key's list.
template <class R, bool (*F)(const R&, const R&)>
bool On(const void* a, const void* b)
{
    return F(*static_cast<const R*>(a), *static_cast<const R*>(b));
}

// The same adapter for the public player comparators, which take non-const pointers; the
// const_cast is there only to match that signature.
template <tPlayerComparator F>
bool OnPlayer(const void* a, const void* b)
{
    return F(const_cast<tFEPlayer*>(static_cast<const tFEPlayer*>(a)),
             const_cast<tFEPlayer*>(static_cast<const tFEPlayer*>(b)));
}

// A percentage with nothing to divide by is 0.
float Pct(float part, float whole)
{
    // The zero test keeps a division by zero from producing an infinity or a NaN, which would
    // upset the ordering. 3 goals on 12 shots give 25, and 0 on 0 gives 0, level with a player who
    // shot and never scored.
    return whole == 0.0f ? 0.0f : 100.0f * part / whole;
}

// Pct without the factor of 100. The scale makes no difference to the order, because a key
// compares its values only with each other.
float Ratio(float part, float whole)
{
    return whole == 0.0f ? 0.0f : part / whole;
}

// Signed bytes from the first; a name that ends first compares equal.
// Returns -1 when a's character is lower at the first difference, 1 when
// higher, 0 when none was found.
int CompareNames(const char* a, const char* b, int size)
{
    // The loop stops at the shorter name, so "Smith" and "Smithson" give 0; callers that care
    // about this compare the lengths as well. The size bound covers a name that fills its array
    // without a terminator.
    for (int i = 0; i < size && a[i] != 0 && b[i] != 0; ++i) {
        // The signed cast fixes the order whatever the platform's plain char is: bytes from 128 up
        // become negative and so rank below the ASCII letters.
        signed char ca = static_cast<signed char>(a[i]);
        signed char cb = static_cast<signed char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

// Length of a name in a fixed array, at most size when there is no terminator. The name
// comparators use it to tell a full match from one name being the beginning of the other.
int NameLength(const char* s, int size)
{
    int n = 0;
    while (n < size && s[n] != 0)
        ++n;
    return n;
}

// "Most" comparators: true when a's value is strictly smaller than b's.
#define MOST(NAME, REC, VALUE)                                                                                         \
    auto NAME##Value(const REC& r) { return VALUE; }                                                                   \
    bool NAME(const REC& a, const REC& b) { return NAME##Value(a) < NAME##Value(b); }

// Goals against averages put the lowest first.
#define LEAST(NAME, REC, VALUE)                                                                                        \
    auto NAME##Value(const REC& r) { return VALUE; }                                                                   \
    bool NAME(const REC& a, const REC& b) { return NAME##Value(a) > NAME##Value(b); }

// Figures the records do not keep: the list stays in its built order.
#define NEVER(NAME, REC)                                                                                               \
    bool NAME(const REC&, const REC&) { return false; }

// A side's or a player's match figures.
MOST(MostPlayerGameAssists, tPlayerGameStats, r.assists)
MOST(MostPlayerGameBreakaways, tPlayerGameStats, r.u.p.breakAwayGoals)
MOST(MostPlayerGameFaceoffs, tPlayerGameStats, r.u.p.faceoffsTaken)
MOST(MostPlayerGameFights, tPlayerGameStats, r.fightsWon + r.fightsLost)
MOST(MostPlayerGameGoals, tPlayerGameStats, r.goals)
MOST(MostPlayerGameHits, tPlayerGameStats, r.hits)
MOST(MostPlayerGameHitsReceived, tPlayerGameStats, r.hitsReceived)
MOST(MostPlayerGameTimeOnIce, tPlayerGameStats, r.timeOnIce)
MOST(MostPlayerGame1Timer, tPlayerGameStats, r.u.p.oneTimerGoals)
MOST(MostPlayerGame1TimerPercentage, tPlayerGameStats, Pct(r.u.p.oneTimerGoals, r.u.p.oneTimers))
MOST(MostPlayerGamePasses, tPlayerGameStats, r.passesSucceeded)
MOST(MostPlayerGamePassPercentage, tPlayerGameStats, Pct(r.passesSucceeded, r.passesAttempted))
MOST(MostPlayerGamePlusMinus, tPlayerGameStats, r.u.p.plusMinus)
MOST(MostPlayerGamePoints, tPlayerGameStats, r.goals + r.assists)
MOST(MostPlayerGameScoringPercentage, tPlayerGameStats, Pct(r.goals, r.shots))
MOST(MostPlayerGameShots, tPlayerGameStats, r.shots)
MOST(MostPlayerGameSteals, tPlayerGameStats, r.steals)
MOST(MostPlayerGameShotsAgainst, tPlayerGameStats, r.u.g.shotsAgainst)
MOST(MostPlayerGameGoalsAgainst, tPlayerGameStats, r.u.g.goalsAgainst)
LEAST(MostPlayerGameGAA, tPlayerGameStats, r.gaa())
MOST(MostPlayerGameSavePercentage, tPlayerGameStats,
     Ratio(static_cast<float>(r.u.g.shotsAgainst - r.u.g.goalsAgainst), r.u.g.shotsAgainst))
MOST(MostPlayerGameBreakawayShotsAgainst, tPlayerGameStats, r.u.g.breakAwayShotsAgainst)
MOST(MostPlayerGameBreakawayGoalsAgainst, tPlayerGameStats, r.u.g.breakAwayGoalsAgainst)
MOST(MostPlayerGameTimeOfPossession, tPlayerGameStats, r.timeOfPossesion)
MOST(MostPlayerGamePPGoals, tPlayerGameStats, r.ppGoals)
MOST(MostPlayerGamePPAssists, tPlayerGameStats, r.ppAssists)
MOST(MostPlayerGamePPPoints, tPlayerGameStats, r.ppGoals + r.ppAssists)
MOST(MostPlayerGameSHGoals, tPlayerGameStats, r.shGoals)
MOST(MostPlayerGameSHAssists, tPlayerGameStats, r.shAssists)
MOST(MostPlayerGameSHPoints, tPlayerGameStats, r.shGoals + r.shAssists)
MOST(MostPlayerGamePIMs, tPlayerGameStats, r.penalties)
MOST(MostPlayerGamePostsHit, tPlayerGameStats, r.postsHit)
MOST(MostPlayerGameBlockShots, tPlayerGameStats, r.u.p.blockShots)
MOST(MostPlayerGameBlockPasses, tPlayerGameStats, r.u.p.blockPasses)

// A player's season or playoff totals.
MOST(MostPlayerTotalGamesPlayed, tPlayerTotalStats, r.gamesPlayed)
MOST(MostPlayerTotalGoals, tPlayerTotalStats, r.goals)
MOST(MostPlayerTotalAssists, tPlayerTotalStats, r.assists)
MOST(MostPlayerTotalPoints, tPlayerTotalStats, r.goals + r.assists)
MOST(MostPlayerTotal1Timer, tPlayerTotalStats, r.u.p.oneTimerGoals)
MOST(MostPlayerTotal1TimerPercentage, tPlayerTotalStats, Pct(r.u.p.oneTimerGoals, r.u.p.oneTimers))
MOST(MostPlayerTotalHits, tPlayerTotalStats, r.hits)
MOST(MostPlayerTotalHitsReceived, tPlayerTotalStats, r.hitsReceived)
MOST(MostPlayerTotalPasses, tPlayerTotalStats, r.passesSucceeded)
MOST(MostPlayerTotalPassPercentage, tPlayerTotalStats, Pct(r.passesSucceeded, r.passesAttempted))
MOST(MostPlayerTotalShots, tPlayerTotalStats, r.shots)
MOST(MostPlayerTotalGWG, tPlayerTotalStats, r.gwg)
MOST(MostPlayerTotalGTG, tPlayerTotalStats, r.gtg)
MOST(MostPlayerTotalScoringPercentage, tPlayerTotalStats, Pct(r.goals, r.shots))
MOST(MostPlayerTotalFaceoffs, tPlayerTotalStats, r.u.p.faceoffsWon)
MOST(MostPlayerTotalFaceoffPercentage, tPlayerTotalStats, Pct(r.u.p.faceoffsWon, r.u.p.faceoffsTaken))
MOST(MostPlayerTotalBreakaways, tPlayerTotalStats, r.u.p.breakAwayGoals)
MOST(MostPlayerTotalBlockShots, tPlayerTotalStats, r.u.p.blockShots)
MOST(MostPlayerTotalBlockPasses, tPlayerTotalStats, r.u.p.blockPasses)
MOST(MostPlayerTotalPlusMinus, tPlayerTotalStats, r.u.p.plusMinus)
MOST(MostPlayerTotalFights, tPlayerTotalStats, r.fightsWon + r.fightsLost)
MOST(MostPlayerTotalPIMS, tPlayerTotalStats, r.penaltyMinutes)
MOST(MostPlayerTotalSteals, tPlayerTotalStats, r.steals)
MOST(MostPlayerTotalStars, tPlayerTotalStats, r.gameStar)
MOST(MostPlayerTotalShotsAgainst, tPlayerTotalStats, r.u.g.shotsAgainst)
MOST(MostPlayerTotalGoalsAgainst, tPlayerTotalStats, r.u.g.goalsAgainst)
MOST(MostPlayerTotalBreakawayShotsAgainst, tPlayerTotalStats, r.u.g.breakAwayShotsAgainst)
MOST(MostPlayerTotalBreakawayGoalsAgainst, tPlayerTotalStats, r.u.g.breakAwayGoalsAgainst)
LEAST(MostPlayerTotalGAA, tPlayerTotalStats, r.gaa())
MOST(MostPlayerTotalSavePercentage, tPlayerTotalStats,
     Ratio(static_cast<float>(r.u.g.shotsAgainst - r.u.g.goalsAgainst), r.u.g.shotsAgainst))
MOST(MostPlayerTotalShutout, tPlayerTotalStats, r.u.g.shutout)
MOST(MostPlayerTotalWins, tPlayerTotalStats, r.u.g.wins)
MOST(MostPlayerTotalLosses, tPlayerTotalStats, r.u.g.losses)
MOST(MostPlayerTotalTies, tPlayerTotalStats, r.u.g.ties)
MOST(MostPlayerTotalWinPercentage, tPlayerTotalStats,
     Ratio(static_cast<float>(r.u.g.ties + 2 * r.u.g.wins), 2.0f * r.gamesPlayed))
MOST(MostPlayerTotalPPGoals, tPlayerTotalStats, r.ppGoals)
MOST(MostPlayerTotalPPAssists, tPlayerTotalStats, r.ppAssists)
MOST(MostPlayerTotalPPPoints, tPlayerTotalStats, r.ppGoals + r.ppAssists)
MOST(MostPlayerTotalSHGoals, tPlayerTotalStats, r.shGoals)
MOST(MostPlayerTotalSHAssists, tPlayerTotalStats, r.shAssists)
MOST(MostPlayerTotalSHPoints, tPlayerTotalStats, r.shGoals + r.shAssists)
MOST(MostPlayerTotalPostsHit, tPlayerTotalStats, r.postsHit)

// A user slot's match figures.
bool GameUserName(const tUserGameStats& a, const tUserGameStats& b)
{
    // True for the alphabetically lower name, which moves it back: the built order runs from Z to
    // A, and reading it in the direction opposite to eDESCENDANT gives A to Z.
    return CompareNames(a.name, b.name, sizeof a.name) < 0;
}
// Fights count wins only here, while the player records add wins and losses. The goals against
// average is scaled to 3600 units of ice time: 2 goals in 1800 give 4.0. A slot without ice time
// gets 0 and, as the lowest average goes first, ranks ahead of anyone who conceded.
MOST(MostUserGameAssists, tUserGameStats, r.assists)
MOST(MostUserGameBreakaways, tUserGameStats, r.breakawayGoals)
MOST(MostUserGameFaceoffs, tUserGameStats, r.faceoffsSucceeded)
MOST(MostUserGameFaceoffPercentage, tUserGameStats, Pct(r.faceoffsSucceeded, r.faceoffsAttempted))
MOST(MostUserGameFights, tUserGameStats, r.fightsWon)
MOST(MostUserGameGoals, tUserGameStats, r.goals)
MOST(MostUserGameHits, tUserGameStats, r.hitsSucceeded)
MOST(MostUserGameGuardPuck, tUserGameStats, r.guardPuck)
MOST(MostUserGameDeke, tUserGameStats, r.deke)
MOST(MostUserGameStickCheck, tUserGameStats, r.steals)
MOST(MostUserGameHitsReceived, tUserGameStats, r.hitsReceived)
MOST(MostUserGameTimeOnIce, tUserGameStats, r.timeOnIce)
MOST(MostUserGame1Timer, tUserGameStats, r.oneTimerGoals)
MOST(MostUserGame1TimerPercentage, tUserGameStats, Pct(r.oneTimerGoals, r.oneTimersAttempted))
MOST(MostUserGamePasses, tUserGameStats, r.passesSucceeded)
MOST(MostUserGamePassPercentage, tUserGameStats, Pct(r.passesSucceeded, r.passesAttempted))
MOST(MostUserGamePlusMinus, tUserGameStats, r.plusMinus)
MOST(MostUserGamePoints, tUserGameStats, r.goals + r.assists)
MOST(MostUserGameScoringPercentage, tUserGameStats, Pct(r.goals, r.shots))
MOST(MostUserGameShots, tUserGameStats, r.shots)
MOST(MostUserGameSteals, tUserGameStats, r.steals)
MOST(MostUserGameShotsAgainst, tUserGameStats, r.shotsAgainst)
MOST(MostUserGameGoalsAgainst, tUserGameStats, r.goalsAgainst)
LEAST(MostUserGameGAA, tUserGameStats, Ratio(3600.0f * r.goalsAgainst, r.timeOnIce))
MOST(MostUserGameSavePctg, tUserGameStats,
     Pct(static_cast<float>(r.shotsAgainst - r.goalsAgainst), r.shotsAgainst))
MOST(MostUserGameBreakawayShotsAgainst, tUserGameStats, r.breakAwayShotsAgainst)
MOST(MostUserGameBreakawayGoalsAgainst, tUserGameStats, r.breakAwayGoalsAgainst)
MOST(MostUserGameTimeOfPossession, tUserGameStats, r.timeOfPossesion)
MOST(MostUserGamePPGoals, tUserGameStats, r.ppGoals)
MOST(MostUserGamePPAssists, tUserGameStats, r.ppAssists)
MOST(MostUserGamePPPoints, tUserGameStats, r.ppGoals + r.ppAssists)
MOST(MostUserGameSHGoals, tUserGameStats, r.shGoals)
MOST(MostUserGameSHAssists, tUserGameStats, r.shAssists)
MOST(MostUserGameSHPoints, tUserGameStats, r.shGoals + r.shAssists)
MOST(MostUserGamePIMS, tUserGameStats, r.penalties)
MOST(MostUserGameBlockShots, tUserGameStats, r.blockShots)
MOST(MostUserGameBlockPasses, tUserGameStats, r.blockPasses)
MOST(MostUserGamePostsHit, tUserGameStats, r.postsHit)

// A user profile's career.
bool TotalUserName(const tFEUser& a, const tFEUser& b)
{
    // Same direction as the match names: the alphabetically highest profile name comes first in
    // the built order.
    return CompareNames(a.name, b.name, sizeof a.name) < 0;
}
// A profile has no field for losses, so they are what remains of the games after wins and ties: 20
// played, 11 won and 3 tied give 6. The win percentage here ignores ties, whereas a goalie's
// season figure counts a tie as half a win: 5 wins and 2 ties in 10 games give 12 / 20, or 0.6.
MOST(MostUserTotalGamesPlayed, tFEUser, r.gamesPlayed)
MOST(MostUserTotalGoals, tFEUser, r.goals)
MOST(MostUserTotalAssists, tFEUser, r.assists)
MOST(MostUserTotalPoints, tFEUser, r.goals + r.assists)
MOST(MostUserTotal1Timer, tFEUser, r.oneTimerGoals)
MOST(MostUserTotal1TimerPercentage, tFEUser, Pct(r.oneTimerGoals, r.oneTimersAttempted))
MOST(MostUserTotalHits, tFEUser, r.hitsSucceeded)
MOST(MostUserTotalHitsReceived, tFEUser, r.hitsReceived)
MOST(MostUserTotalPasses, tFEUser, r.passesSucceeded)
MOST(MostUserTotalPassPercentage, tFEUser, Pct(r.passesSucceeded, r.passesAttempted))
MOST(MostUserTotalShots, tFEUser, r.shots)
NEVER(MostUserTotalGWG, tFEUser)
NEVER(MostUserTotalGTG, tFEUser)
MOST(MostUserTotalScoringPercentage, tFEUser, Pct(r.goals, r.shots))
MOST(MostUserTotalFaceoffs, tFEUser, r.faceoffsSucceeded)
MOST(MostUserTotalFaceoffPercentage, tFEUser, Pct(r.faceoffsSucceeded, r.faceoffsAttempted))
MOST(MostUserTotalBreakaways, tFEUser, r.breakaways)
MOST(MostUserTotalBlockShots, tFEUser, r.blockShots)
MOST(MostUserTotalBlockPasses, tFEUser, r.blockPasses)
MOST(MostUserTotalPlusMinus, tFEUser, r.plusMinus)
MOST(MostUserTotalFights, tFEUser, r.fightsWon)
MOST(MostUserTotalPIMS, tFEUser, r.penalties)
MOST(MostUserTotalSteals, tFEUser, r.steals)
NEVER(MostUserTotalStars, tFEUser)
MOST(MostUserTotalShotsAgainst, tFEUser, r.shotsAgainst)
MOST(MostUserTotalGoalsAgainst, tFEUser, r.goalsAgainst)
MOST(MostUserTotalBreakawayShotsAgainst, tFEUser, r.breakAwayShotsAgainst)
MOST(MostUserTotalBreakawayGoalsAgainst, tFEUser, r.breakAwayGoalsAgainst)
LEAST(MostUserTotalGAA, tFEUser, Ratio(3600.0f * r.goalsAgainst, r.timeOnIce))
MOST(MostUserTotalSavePercentage, tFEUser, Pct(static_cast<float>(r.shotsAgainst - r.goalsAgainst), r.shotsAgainst))
NEVER(MostUserTotalShutout, tFEUser)
MOST(MostUserTotalWins, tFEUser, r.wins)
MOST(MostUserTotalLosses, tFEUser, static_cast<uint16_t>(r.gamesPlayed - r.wins - r.ties))
MOST(MostUserTotalTies, tFEUser, r.ties)
MOST(MostUserTotalWinPercentage, tFEUser, Pct(r.wins, r.gamesPlayed))
MOST(MostUserTotalPPGoals, tFEUser, r.ppGoals)
MOST(MostUserTotalPPAssists, tFEUser, r.ppAssists)
MOST(MostUserTotalPPPoints, tFEUser, r.ppGoals + r.ppAssists)
MOST(MostUserTotalSHGoals, tFEUser, r.shGoals)
MOST(MostUserTotalSHAssists, tFEUser, r.shAssists)
MOST(MostUserTotalSHPoints, tFEUser, r.shGoals + r.shAssists)
MOST(MostUserTotalPostsHit, tFEUser, r.postsHit)
MOST(MostUserTotalTrivia, tFEUser, r.triviaPoints)

// The two sides' match totals.
MOST(MostTeamGameGoals, tTeamGameStats, r.goals)
MOST(MostTeamGameAssists, tTeamGameStats, r.assists)
MOST(MostTeamGame1Timer, tTeamGameStats, r.oneTimerGoals)
MOST(MostTeamGame1TimerPercentage, tTeamGameStats, Pct(r.oneTimerGoals, r.oneTimers))
MOST(MostTeamGameHits, tTeamGameStats, r.hits)
MOST(MostTeamGamePasses, tTeamGameStats, r.passesSucceeded)
MOST(MostTeamGamePassPercentage, tTeamGameStats, Pct(r.passesSucceeded, r.passesAttempted))
MOST(MostTeamGameShots, tTeamGameStats, r.shots)
MOST(MostTeamGameScoringPercentage, tTeamGameStats, Pct(r.goals, r.shots))
MOST(MostTeamGameFaceoffs, tTeamGameStats, r.faceoffsSucceeded)
MOST(MostTeamGameFaceoffPercentage, tTeamGameStats, Pct(r.faceoffsSucceeded, r.faceoffsAttempted))
MOST(MostTeamGameTimeOfPossession, tTeamGameStats, r.possessionTime)

// The league's teams.
bool TeamName(const tFETeam& a, const tFETeam& b)
{
    // Compares the city alone, so two teams with the same city count as equal and are not
    // exchanged with each other.
    return CompareNames(a.city, b.city, sizeof a.city) < 0;
}

// The totals record has no ties field, so ties are the games left after wins, losses and overtime
// losses: 82 - 45 - 25 - 5 = 7. Any code that updates the totals must keep these four counters
// consistent for the result to hold.
uint8_t TeamTies(const tTeamTotalStats& r)
{
    // The subtraction is done in int; the cast brings it back to the width of the counters it came
    // from.
    return static_cast<uint8_t>(r.gamesPlayed - r.wins - r.losses - r.OTlosses);
}

// Points decide; equal points go to the team with more wins.
bool FewerPoints(unsigned pointsA, unsigned winsA, unsigned pointsB, unsigned winsB)
{
    // With 95 points each, a team with 40 wins ranks behind one with 43. Equal points and equal
    // wins give false both ways, so such a pair is not exchanged.
    return pointsA == pointsB ? winsA < winsB : pointsA < pointsB;
}

// Orders the small win-loss records by points: two for a win, one for an overtime loss and one for
// a tie. Five wins, three losses, one overtime loss and one tie make 10 + 1 + 1 = 12. Ties are
// read directly here, since this record stores them.
bool FewerRecordPoints(const tFETeamRecord& a, const tFETeamRecord& b)
{
    return FewerPoints(2 * a.wins + a.OTlosses + a.ties, a.wins, 2 * b.wins + b.OTlosses + b.ties, b.wins);
}

// The win percentage is the share of possible points and not of games won: 45 wins, 5 overtime
// losses and 7 ties in 82 games give 102 of 164, about 62.2.
MOST(MostTeamTotalGamesPlayed, tTeamTotalStats, r.gamesPlayed)
MOST(MostTeamTotalWins, tTeamTotalStats, r.wins)
MOST(MostTeamTotalWinPercentage, tTeamTotalStats,
     Pct(static_cast<float>(2 * r.wins + r.OTlosses + TeamTies(r)), 2.0f * r.gamesPlayed))
MOST(MostTeamTotalTies, tTeamTotalStats, TeamTies(r))
MOST(MostTeamTotalLosses, tTeamTotalStats, r.losses)
MOST(MostTeamTotalOTLosses, tTeamTotalStats, r.OTlosses)
MOST(MostTeamTotalGoals, tTeamTotalStats, r.goals)
MOST(MostTeamTotalGoalsAgainst, tTeamTotalStats, r.goalsAgainst)
bool MostTeamTotalPoints(const tTeamTotalStats& a, const tTeamTotalStats& b)
{
    // Points are held in a byte. A team that wins all 82 games has 164, which fits; the limit is
    // 255, so a longer season or more points for a win would need a wider type here and on the
    // next line.
    uint8_t pa = static_cast<uint8_t>(2 * a.wins + a.OTlosses + TeamTies(a));
    uint8_t pb = static_cast<uint8_t>(2 * b.wins + b.OTlosses + TeamTies(b));
    return FewerPoints(pa, a.wins, pb, b.wins);
}
// The percentages divide season sums by season sums, so a game with many attempts weighs more than
// one with few; they are not averages of per-game percentages.
MOST(MostTeamTotal1Timer, tTeamTotalStats, r.oneTimerGoals)
MOST(MostTeamTotal1TimerPercentage, tTeamTotalStats, Pct(r.oneTimerGoals, r.oneTimers))
MOST(MostTeamTotalHits, tTeamTotalStats, r.hitsSucceeded)
MOST(MostTeamTotalHitsReceived, tTeamTotalStats, r.hitsSucceeded)
MOST(MostTeamTotalSteals, tTeamTotalStats, r.steals)
MOST(MostTeamTotalPasses, tTeamTotalStats, r.passesSucceeded)
MOST(MostTeamTotalPassPercentage, tTeamTotalStats, Pct(r.passesSucceeded, r.passesAttempted))
MOST(MostTeamTotalShots, tTeamTotalStats, r.shots)
MOST(MostTeamTotalScoringPercentage, tTeamTotalStats, Pct(r.goals, r.shots))
MOST(MostTeamTotalFaceoffs, tTeamTotalStats, r.faceoffsWon)
MOST(MostTeamTotalFaceoffPercentage, tTeamTotalStats, Pct(r.faceoffsWon, r.faceoffsTaken))
MOST(MostTeamTotalWinningStreak, tTeamTotalStats, r.winningStreak)
MOST(MostTeamTotalLosingStreak, tTeamTotalStats, r.losingStreak)
MOST(MostTeamTotalLongestWinningStreak, tTeamTotalStats, r.longestWinningStreak)
MOST(MostTeamTotalLongestLosingStreak, tTeamTotalStats, r.longestLosingStreak)
bool MostTeamTotalHomeRecord(const tTeamTotalStats& a, const tTeamTotalStats& b)
{
    // Ranks by the points taken at home alone, with home wins as the tie-break; the overall record
    // plays no part.
    return FewerRecordPoints(a.homeRecord, b.homeRecord);
}
bool MostTeamTotalAwayRecord(const tTeamTotalStats& a, const tTeamTotalStats& b)
{
    return FewerRecordPoints(a.awayRecord, b.awayRecord);
}
bool MostTeamTotalLastVsConference(const tTeamTotalStats& a, const tTeamTotalStats& b)
{
    // Uses the record against conference opponents, by the same points rule as the home and away
    // records.
    return FewerRecordPoints(a.vsConference, b.vsConference);
}
bool MostTeamTotalLast10GamesPoints(const tTeamTotalStats& a, const tTeamTotalStats& b)
{
    return FewerRecordPoints(a.last10Games, b.last10Games);
}

#undef MOST
#undef LEAST
#undef NEVER

// Placeholder for keys that sort nothing. RunKey returns before building a list, and as Sort has
// already set mCount to 0, the getters then report no entry. It also holds the key's place so that
// later entries keep their index.
constexpr tSortKey kNone = {eLIST_NONE, nullptr};

// These macros tie each comparator to the adapter for its record type. All but PLAYER and PTOTAL
// fix the list too; those two take it as an argument because the same comparators serve both a
// roster and the whole league.
#define PLAYER(LIST, F) {LIST, OnPlayer<cDBSort::F>}
#define PGAME(F) {eLIST_MATCH_ROSTER, On<tPlayerGameStats, F>}
#define PTOTAL(LIST, F) {LIST, On<tPlayerTotalStats, F>}
#define UGAME(F) {eLIST_USERS_GAME, On<tUserGameStats, F>}
#define UTOTAL(F) {eLIST_USERS_TOTAL, On<tFEUser, F>}
#define TGAME(F) {eLIST_SIDES, On<tTeamGameStats, F>}
#define TTOTAL(F) {eLIST_LEAGUE_TEAM_TOTALS, On<tTeamTotalStats, F>}

// The player-record keys of a roster or of the league. The goalie ratings
// share the skater rating places.
#define PLAYER_KEYS(LIST)                                                                                              \
    PLAYER(LIST, LastName), PLAYER(LIST, FirstName), PLAYER(LIST, JerseyNumber), PLAYER(LIST, BestOverall),           \
        PLAYER(LIST, BestSpeed), PLAYER(LIST, BestShooting), PLAYER(LIST, BestPassing), PLAYER(LIST, BestChecking),   \
        PLAYER(LIST, BestAggression), PLAYER(LIST, BestBalance), PLAYER(LIST, BestStamina), PLAYER(LIST, BestSpeed),  \
        PLAYER(LIST, BestPassing), PLAYER(LIST, BestChecking), PLAYER(LIST, BestShooting)

// The totals keys of a roster or of the league, up to the ties.
#define TOTAL_KEYS_TO_TIES(L)                                                                                          \
    PTOTAL(L, MostPlayerTotalGamesPlayed), PTOTAL(L, MostPlayerTotalGoals), PTOTAL(L, MostPlayerTotalAssists),        \
        PTOTAL(L, MostPlayerTotalPoints), PTOTAL(L, MostPlayerTotal1Timer), PTOTAL(L, MostPlayerTotal1TimerPercentage), \
        PTOTAL(L, MostPlayerTotalHits), PTOTAL(L, MostPlayerTotalHitsReceived), PTOTAL(L, MostPlayerTotalPasses),     \
        PTOTAL(L, MostPlayerTotalPassPercentage), PTOTAL(L, MostPlayerTotalShots), PTOTAL(L, MostPlayerTotalGWG),     \
        PTOTAL(L, MostPlayerTotalGTG), PTOTAL(L, MostPlayerTotalScoringPercentage), PTOTAL(L, MostPlayerTotalFaceoffs), \
        PTOTAL(L, MostPlayerTotalFaceoffPercentage), PTOTAL(L, MostPlayerTotalBreakaways),                            \
        PTOTAL(L, MostPlayerTotalBlockShots), PTOTAL(L, MostPlayerTotalBlockPasses),                                  \
        PTOTAL(L, MostPlayerTotalPlusMinus), PTOTAL(L, MostPlayerTotalFights), PTOTAL(L, MostPlayerTotalPIMS),        \
        PTOTAL(L, MostPlayerTotalSteals), PTOTAL(L, MostPlayerTotalStars), PTOTAL(L, MostPlayerTotalShotsAgainst),    \
        PTOTAL(L, MostPlayerTotalGoalsAgainst), PTOTAL(L, MostPlayerTotalBreakawayShotsAgainst),                      \
        PTOTAL(L, MostPlayerTotalBreakawayGoalsAgainst), PTOTAL(L, MostPlayerTotalGAA),                               \
        PTOTAL(L, MostPlayerTotalSavePercentage), PTOTAL(L, MostPlayerTotalShutout), PTOTAL(L, MostPlayerTotalWins),  \
        PTOTAL(L, MostPlayerTotalLosses), PTOTAL(L, MostPlayerTotalTies)

// The totals keys are split after the ties because the league's run of keys has one extra, unused
// key at that point and the roster's run does not. One undivided macro could not serve both.
#define TOTAL_KEYS_FROM_WIN_PCTG(L)                                                                                    \
    PTOTAL(L, MostPlayerTotalWinPercentage), PTOTAL(L, MostPlayerTotalPPGoals), PTOTAL(L, MostPlayerTotalPPAssists),  \
        PTOTAL(L, MostPlayerTotalPPPoints), PTOTAL(L, MostPlayerTotalSHGoals), PTOTAL(L, MostPlayerTotalSHAssists),   \
        PTOTAL(L, MostPlayerTotalSHPoints), PTOTAL(L, MostPlayerTotalPostsHit)

// Indexed directly by eSortField, so the entries must stand in the order of the enumerators. The
// count check after the table notices a missing or extra entry but not two exchanged ones; a new
// key has to be inserted at the same place in both.
const tSortKey kSortKeys[] = {
    PLAYER_KEYS(eLIST_TEAM_ROSTER),
    {eLIST_LEAGUE_TEAM_NAMES, On<tFETeam, TeamName>},
    PLAYER_KEYS(eLIST_LEAGUE_PLAYERS),

    PGAME(MostPlayerGameAssists), PGAME(MostPlayerGameBreakaways), PGAME(MostPlayerGameFaceoffs),
    // The faceoff percentage of a match sorts by faceoffs taken.
    PGAME(MostPlayerGameFaceoffs), PGAME(MostPlayerGameFights), PGAME(MostPlayerGameGoals), PGAME(MostPlayerGameHits),
    PGAME(MostPlayerGameHitsReceived), PGAME(MostPlayerGameTimeOnIce), PGAME(MostPlayerGame1Timer),
    PGAME(MostPlayerGame1TimerPercentage), PGAME(MostPlayerGamePasses), PGAME(MostPlayerGamePassPercentage),
    PGAME(MostPlayerGamePlusMinus), PGAME(MostPlayerGamePoints), PGAME(MostPlayerGameScoringPercentage),
    PGAME(MostPlayerGameShots), PGAME(MostPlayerGameSteals), PGAME(MostPlayerGameShotsAgainst),
    PGAME(MostPlayerGameGoalsAgainst), PGAME(MostPlayerGameGAA), PGAME(MostPlayerGameSavePercentage),
    PGAME(MostPlayerGameBreakawayShotsAgainst), PGAME(MostPlayerGameBreakawayGoalsAgainst),
    PGAME(MostPlayerGameTimeOnIce), PGAME(MostPlayerGameTimeOfPossession), PGAME(MostPlayerGamePPGoals),
    PGAME(MostPlayerGamePPAssists), PGAME(MostPlayerGamePPPoints), PGAME(MostPlayerGameSHGoals),
    PGAME(MostPlayerGameSHAssists), PGAME(MostPlayerGameSHPoints), PGAME(MostPlayerGamePIMs),
    PGAME(MostPlayerGamePostsHit), PGAME(MostPlayerGameBlockShots), PGAME(MostPlayerGameBlockPasses),

    TOTAL_KEYS_TO_TIES(eLIST_ROSTER_STATS),
    TOTAL_KEYS_FROM_WIN_PCTG(eLIST_ROSTER_STATS),

    UGAME(GameUserName), UGAME(MostUserGameAssists), UGAME(MostUserGameBreakaways), UGAME(MostUserGameFaceoffs),
    UGAME(MostUserGameFaceoffPercentage), UGAME(MostUserGameFights), UGAME(MostUserGameGoals), UGAME(MostUserGameHits),
    UGAME(MostUserGameGuardPuck), UGAME(MostUserGameDeke), UGAME(MostUserGameStickCheck),
    UGAME(MostUserGameHitsReceived), UGAME(MostUserGameTimeOnIce), UGAME(MostUserGame1Timer),
    UGAME(MostUserGame1TimerPercentage), UGAME(MostUserGamePasses), UGAME(MostUserGamePassPercentage),
    UGAME(MostUserGamePlusMinus), UGAME(MostUserGamePoints), UGAME(MostUserGameScoringPercentage),
    UGAME(MostUserGameShots), UGAME(MostUserGameSteals), UGAME(MostUserGameShotsAgainst),
    UGAME(MostUserGameGoalsAgainst), UGAME(MostUserGameGAA), UGAME(MostUserGameSavePctg),
    UGAME(MostUserGameBreakawayShotsAgainst), UGAME(MostUserGameBreakawayGoalsAgainst), UGAME(MostUserGameTimeOnIce),
    UGAME(MostUserGameTimeOfPossession), UGAME(MostUserGamePPGoals), UGAME(MostUserGamePPAssists),
    UGAME(MostUserGamePPPoints), UGAME(MostUserGameSHGoals), UGAME(MostUserGameSHAssists),
    UGAME(MostUserGameSHPoints), UGAME(MostUserGamePIMS), UGAME(MostUserGameBlockShots),
    UGAME(MostUserGameBlockPasses), UGAME(MostUserGamePostsHit),

    UTOTAL(TotalUserName), UTOTAL(MostUserTotalGamesPlayed), UTOTAL(MostUserTotalGoals), UTOTAL(MostUserTotalAssists),
    UTOTAL(MostUserTotalPoints), UTOTAL(MostUserTotal1Timer), UTOTAL(MostUserTotal1TimerPercentage),
    UTOTAL(MostUserTotalHits), UTOTAL(MostUserTotalHitsReceived), UTOTAL(MostUserTotalPasses),
    UTOTAL(MostUserTotalPassPercentage), UTOTAL(MostUserTotalShots), UTOTAL(MostUserTotalGWG),
    UTOTAL(MostUserTotalGTG), UTOTAL(MostUserTotalScoringPercentage), UTOTAL(MostUserTotalFaceoffs),
    UTOTAL(MostUserTotalFaceoffPercentage), UTOTAL(MostUserTotalBreakaways), UTOTAL(MostUserTotalBlockShots),
    UTOTAL(MostUserTotalBlockPasses), UTOTAL(MostUserTotalPlusMinus), UTOTAL(MostUserTotalFights),
    UTOTAL(MostUserTotalPIMS), UTOTAL(MostUserTotalSteals), UTOTAL(MostUserTotalStars),
    UTOTAL(MostUserTotalShotsAgainst), UTOTAL(MostUserTotalGoalsAgainst), UTOTAL(MostUserTotalBreakawayShotsAgainst),
    UTOTAL(MostUserTotalBreakawayGoalsAgainst), UTOTAL(MostUserTotalGAA), UTOTAL(MostUserTotalSavePercentage),
    UTOTAL(MostUserTotalShutout), UTOTAL(MostUserTotalWins), UTOTAL(MostUserTotalLosses), UTOTAL(MostUserTotalTies),
    UTOTAL(MostUserTotalWinPercentage), UTOTAL(MostUserTotalPPGoals), UTOTAL(MostUserTotalPPAssists),
    UTOTAL(MostUserTotalPPPoints), UTOTAL(MostUserTotalSHGoals), UTOTAL(MostUserTotalSHAssists),
    UTOTAL(MostUserTotalSHPoints), UTOTAL(MostUserTotalPostsHit), UTOTAL(MostUserTotalTrivia),

    TGAME(MostTeamGameGoals), TGAME(MostTeamGameAssists), TGAME(MostTeamGame1Timer),
    TGAME(MostTeamGame1TimerPercentage), TGAME(MostTeamGameHits), kNone, TGAME(MostTeamGamePasses),
    TGAME(MostTeamGamePassPercentage), TGAME(MostTeamGameShots), TGAME(MostTeamGameScoringPercentage),
    TGAME(MostTeamGameFaceoffs), TGAME(MostTeamGameFaceoffPercentage), TGAME(MostTeamGameTimeOfPossession),
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,

    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,

    TOTAL_KEYS_TO_TIES(eLIST_LEAGUE_PLAYER_TOTALS),
    kNone,
    TOTAL_KEYS_FROM_WIN_PCTG(eLIST_LEAGUE_PLAYER_TOTALS),

    TTOTAL(MostTeamTotalGamesPlayed), TTOTAL(MostTeamTotalWins), TTOTAL(MostTeamTotalWinPercentage),
    TTOTAL(MostTeamTotalTies), TTOTAL(MostTeamTotalLosses), TTOTAL(MostTeamTotalOTLosses), TTOTAL(MostTeamTotalGoals),
    TTOTAL(MostTeamTotalGoalsAgainst), kNone, TTOTAL(MostTeamTotalPoints), TTOTAL(MostTeamTotal1Timer),
    TTOTAL(MostTeamTotal1TimerPercentage), TTOTAL(MostTeamTotalHits), TTOTAL(MostTeamTotalHitsReceived),
    TTOTAL(MostTeamTotalSteals), TTOTAL(MostTeamTotalPasses), TTOTAL(MostTeamTotalPassPercentage),
    TTOTAL(MostTeamTotalShots), TTOTAL(MostTeamTotalScoringPercentage), TTOTAL(MostTeamTotalFaceoffs),
    TTOTAL(MostTeamTotalFaceoffPercentage), TTOTAL(MostTeamTotalWinningStreak), TTOTAL(MostTeamTotalLosingStreak),
    TTOTAL(MostTeamTotalLongestWinningStreak), TTOTAL(MostTeamTotalLongestLosingStreak),
    TTOTAL(MostTeamTotalHomeRecord), TTOTAL(MostTeamTotalAwayRecord), TTOTAL(MostTeamTotalLastVsConference),
    TTOTAL(MostTeamTotalLast10GamesPoints),
};

#undef PLAYER
#undef PGAME
#undef PTOTAL
#undef UGAME
#undef UTOTAL
#undef TGAME
#undef TTOTAL
#undef PLAYER_KEYS
#undef TOTAL_KEYS_TO_TIES
#undef TOTAL_KEYS_FROM_WIN_PCTG

// Every key has its entry: the table is sized by its entries, so a short or
// long one fails here rather than leaving the last keys zero, which would
// read as "sorts nothing" and hide the slip.
static_assert(sizeof(kSortKeys) / sizeof(kSortKeys[0]) == eSORT_COUNT, "one entry per key");

// ePLAYER_TYPE means skaters, and any type other than the two tested lets everybody through. The
// pointer is read without a test, so callers check it for null first.
bool PlayerFits(const tFEPlayer* p, ePlayerType type)
{
    if (type == eGOALIE_TYPE)
        return p->position == eGOALIE;
    if (type == ePLAYER_TYPE)
        return p->position != eGOALIE;
    return true;
}

}  // namespace

// The biggest list: the draft's pool, cut to the league-player list.
constexpr unsigned kMaxEntries = cDBSort::LEAGUE_PLAYERS;

// Clears every result array, so a getter called before the first sort finds a count of 0.
cDBSort::cDBSort()
    : mSimulatorData(0), mTeamID(0), mSide(eHOME), mCount(0), mRoster{}, mRosterIndexes{}, mPlayerGameStats{},
      mPlayerTotalStats{}, mUserDBIndexes{}, mTeamDBIndexes{}, mLeaguePlayers{}, mLeagueTeams{}
{
    // The object registers itself, and Acquire depends on this because it does not keep the
    // pointer that new returns.
    mDBSortInstance = this;
    cDBMemUsage::mMemUsage += MEM_USAGE;
}

// Gives back the same MEM_USAGE the constructor added, keeping the shared memory total balanced.
cDBSort::~cDBSort()
{
    // The pointer is cleared only if it still refers to this object; destroying an older instance
    // must not unregister a newer one.
    if (mDBSortInstance == this)
        mDBSortInstance = nullptr;
    cDBMemUsage::mMemUsage -= MEM_USAGE;
}

// Creates the shared sorter on first use and counts the caller. Each call needs a matching
// Release, or the instance stays alive.
cDBSort* cDBSort::Acquire()
{
    ++mReferenceCount;
    if (!mDBSortInstance)
        new cDBSort;
    return mDBSortInstance;
}

// The last matching call deletes the instance, after which pointers obtained from Acquire, and
// those returned by GetLeaguePlayer, are no longer valid.
void cDBSort::Release()
{
    // Without this test an extra call would wrap the unsigned count from 0 to 4294967295, and the
    // instance would in practice not be deleted again.
    if (mReferenceCount > 0)
        --mReferenceCount;
    // The destructor resets mDBSortInstance, so a later Acquire builds a new sorter.
    if (mReferenceCount == 0 && mDBSortInstance)
        delete mDBSortInstance;
}

// Sorts for one side of the match. The player type and the league are not parameters here: roster
// keys use whatever an earlier sort left in them, so call an overload that sets them when they
// matter.
void cDBSort::Sort(eSIDES side, eSortField field)
{
    // Emptying the result first means that a key that is out of range, or that sorts nothing,
    // leaves no entries rather than those of the previous sort.
    mCount = 0;
    mSide = side;
    mField = field;
    RunKey();
}

// Sorts across a league. The player type filter stays as the last sort set it, which affects the
// player keys but not the team or user keys.
void cDBSort::Sort(eLeague league, eSortField field)
{
    mCount = 0;
    mField = field;
    mLeague = league;
    RunKey();
}

// As above, with the goalie or skater filter given explicitly.
void cDBSort::Sort(eLeague league, ePlayerType type, eSortField field)
{
    mCount = 0;
    mField = field;
    mLeague = league;
    mPlayerType = type;
    RunKey();
}

// The fullest form for one side. With simulator set, the team and the match figures come from the
// simulated game instead of the live one, for this call only.
void cDBSort::Sort(eSIDES side, ePlayerType type, eSortField field, eLeague league, bool simulator)
{
    mCount = 0;
    mSide = side;
    mPlayerType = type;
    mField = field;
    mLeague = league;
    mSimulatorData = simulator ? 1 : 0;
    RunKey();
    // Cleared straight away because the other overloads never touch the flag; left at 1, it would
    // send their roster sorts to the simulated game too.
    mSimulatorData = 0;
}

// Sorts one team's roster by its database index. The index applies to the rating and season total
// keys; for a match roster key SortTeam takes the team from mSide instead.
void cDBSort::Sort(unsigned teamIndex, ePlayerType type, eSortField field, eLeague league)
{
    mCount = 0;
    mTeamID = teamIndex;
    mField = field;
    mPlayerType = type;
    mLeague = league;
    RunKey();
}

// Runs the stored key in three steps: build the list, order it, copy the indexes out. Each Sort
// overload ends up here and must have set its members first.
void cDBSort::RunKey()
{
    // mField indexes the table below, so a value outside it has to be turned away before the
    // lookup.
    if (mField < 0 || mField >= eSORT_COUNT)
        return;
    const tSortKey& key = kSortKeys[mField];
    if (key.list == eLIST_NONE)
        return;

    // On the stack and not initialised: only the first n entries hold anything. It has room for
    // the biggest list, so the builders must not write more than kMaxEntries.
    tEntry list[kMaxEntries];
    unsigned n = 0;
    switch (key.list) {
    case eLIST_TEAM_ROSTER:
    case eLIST_MATCH_ROSTER:
    case eLIST_ROSTER_STATS:
        n = BuildRoster(list, key.list);
        break;
    case eLIST_LEAGUE_PLAYERS:
    case eLIST_LEAGUE_PLAYER_TOTALS:
        n = BuildLeaguePlayers(list, key.list);
        break;
    case eLIST_LEAGUE_TEAM_NAMES:
    case eLIST_LEAGUE_TEAM_TOTALS:
        n = BuildLeagueTeams(list, key.list);
        break;
    case eLIST_USERS_GAME:
    case eLIST_USERS_TOTAL:
        n = BuildUsers(list, key.list);
        break;
    case eLIST_SIDES:
        // Without a match store n stays 0 and the result is empty. Otherwise there are exactly two
        // entries, 0 for home and 1 for away.
        if (cDBGame* game = cDBGame::mDBGameInstance) {
            list[0] = {0, 0, &game->mTeamsGameStats[eHOME]};
            list[1] = {1, 0, &game->mTeamsGameStats[eAWAY]};
            n = 2;
        }
        break;
    case eLIST_NONE:
        break;
    }

    // The exchange sort: each place against every later one. A missing
    // record never moves.
    for (unsigned i = 0; i + 1 < n; ++i) {
        // With 3, 5, 9 the first place takes 5 and then 9, leaving 9, 3, 5; the second place takes
        // 5, giving 9, 5, 3. Equal values may still change places when a larger one jumps over
        // them: 2a, 2b, 3 becomes 3, 2b, 2a. The cost grows with the square of n; 30 teams take
        // 435 comparisons.
        for (unsigned j = i + 1; j < n; ++j) {
            // The null tests come first because the comparators dereference their arguments. An
            // entry without a record keeps its place in the list and the others are ordered around
            // it.
            if (list[i].record && list[j].record && key.compare(list[i].record, list[j].record)) {
                tEntry t = list[i];
                list[i] = list[j];
                list[j] = t;
            }
        }
    }

    // Copies the ranks into the array that belongs to the key's list. The other arrays keep what
    // earlier sorts left there.
    for (unsigned k = 0; k < n; ++k) {
        switch (key.list) {
        case eLIST_TEAM_ROSTER:
            // Only these keys store the player indexes as well as the slots, so GetPlayer is meant
            // for use after a team roster key; after the match or totals keys use GetRosterIndex.
            mRoster.players[k] = static_cast<uint16_t>(list[k].b);
            mRosterIndexes[k] = list[k].a;
            break;
        case eLIST_MATCH_ROSTER:
        case eLIST_ROSTER_STATS:
            mRosterIndexes[k] = list[k].a;
            break;
        case eLIST_LEAGUE_PLAYERS:
        case eLIST_LEAGUE_PLAYER_TOTALS:
            // For teams' players this is roster slot and team; for free agents and the draft pool
            // it is player index and 0. The caller has to know the league sorted to read the pair.
            mLeaguePlayers[k] = {list[k].a, list[k].b};
            break;
        case eLIST_LEAGUE_TEAM_NAMES:
        case eLIST_LEAGUE_TEAM_TOTALS:
            mLeagueTeams[k] = list[k].a;
            break;
        case eLIST_USERS_GAME:
        case eLIST_USERS_TOTAL:
            mUserDBIndexes[k] = list[k].a;
            break;
        case eLIST_SIDES:
            mTeamDBIndexes[k] = list[k].a;
            break;
        case eLIST_NONE:
            break;
        }
    }
    // Set last, once the arrays are filled; until then Entry reports no entry for any rank.
    mCount = n;
}

// Finds the database index of the team whose roster is to be sorted. The result may be out of
// range or DB_EMPTY_UID, so BuildRoster tests it against the table size before using it.
unsigned cDBSort::SortTeam() const
{
    cDBSimulator* sim = cDBSimulator::mDBSimulatorInstance;
    // Also taken when the simulator was asked for but does not exist; the sort then falls back to
    // the live match or the given team.
    if (!mSimulatorData || !sim) {
        cDBGame* game = cDBGame::mDBGameInstance;
        // A match key has to use the team that is playing, because the match figures are stored by
        // side; the other roster keys use the team passed to Sort.
        if (kSortKeys[mField].list == eLIST_MATCH_ROSTER)
            return game && (mSide == eHOME || mSide == eAWAY) ? game->mGameTeams[mSide] : DB_EMPTY_UID;
        return mTeamID;
    }
    // The simulated game names its teams by their place in the league's
    // list of the mode.
    const tFEGame& g = sim->mSimulatedGame;
    // A place in the mode's team list, not yet a database index, except in the cases below that
    // return it unchanged.
    unsigned place = mSide == eHOME ? g.homeTeam : g.awayTeam;
    if (mLeague == ePLAYOFF_LEAGUE || mLeague == eTOURNEY_LEAGUE) {
        cDBDataTree* bracket = cDBDataTree::mDBDataTreeInstance;
        // The bound protects the array, as the place comes from a game record whose 8-bit field
        // can hold up to 255.
        return bracket && place < cDBDataTree::MAX_TEAMS ? bracket->mTeams[place] : DB_EMPTY_UID;
    }
    if (mLeague == eSEASON_LEAGUE) {
        // The all-star teams play outside the season's list.
        auto allStar = [](unsigned t) { return t == 36 || t == 37; };
        // If either side is team 36 or 37, both numbers are already database indexes and must not
        // go through the season's list.
        if (allStar(g.homeTeam) || allStar(g.awayTeam))
            return place;
        cDBSeason* season = cDBSeason::mDBSeasonInstance;
        return season && place < cDBSeason::NUM_TEAMS ? season->mTeams[place] : DB_EMPTY_UID;
    }
    return place;
}

// Lists the players of one team who pass the type filter, each with the record the key compares.
// Returns the number of entries, at most one per roster slot and 0 when a needed store or the team
// is missing.
unsigned cDBSort::BuildRoster(tEntry* list, int kind) const
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    unsigned team = SortTeam();
    if (!rosters || !players || team >= static_cast<unsigned>(rosters->GetTableSize()))
        return 0;
    cDBGame* game = cDBGame::mDBGameInstance;
    // Null unless the simulator was asked for, so the tests below can use this one pointer to
    // choose between simulated and live figures.
    cDBSimulator* sim = mSimulatorData ? cDBSimulator::mDBSimulatorInstance : nullptr;
    // The live figures are addressed through game and mSide, so both must be valid before the
    // loop. Simulated figures do not need the live match.
    if (kind == eLIST_MATCH_ROSTER && !sim && (!game || (mSide != eHOME && mSide != eAWAY)))
        return 0;

    const tFERoster* roster = rosters->GetRoster(team);
    tFERosterStats* stats = rosters->GetRosterStats(team);
    unsigned n = 0;
    for (unsigned slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
        uint16_t index = roster->players[slot];
        // A slot whose index has no player record is left out, so n can be smaller than the slot
        // number; that is why the slot is stored in the entry.
        const tFEPlayer* p = players->GetPlayer(index);
        if (!p || !PlayerFits(p, mPlayerType))
            continue;
        // The player record itself serves the rating and name keys; the two other kinds replace it
        // below. Simulated figures are looked up by player index, live ones by roster slot.
        // Playoff totals are used for the playoff league and season totals for any other.
        const void* record = p;
        if (kind == eLIST_MATCH_ROSTER)
            record = sim ? static_cast<const void*>(sim->GetPlayerStats(mSide, index))
                         : &game->mPlayerGameStats[mSide][slot];
        else if (kind == eLIST_ROSTER_STATS)
            record = mLeague == ePLAYOFF_LEAGUE ? &stats->playoff[slot] : &stats->season[slot];
        list[n++] = {slot, index, record};
    }
    return n;
}

// Lists players across a league, or from the free agents or the draft pool, and stops adding at
// kMaxEntries. Which players are found depends on mLeague; a league with no matching store gives
// 0.
unsigned cDBSort::BuildLeaguePlayers(tEntry* list, int kind) const
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players)
        return 0;
    unsigned n = 0;

    // Players off the rosters: a list of player-table indexes.
    auto addPlayer = [&](unsigned index) {
        // The type filter is not applied here: free agents and draft players are listed whatever
        // mPlayerType holds. Indexes without a record are skipped.
        const tFEPlayer* p = players->GetPlayer(static_cast<int>(index));
        if (p && n < kMaxEntries)
            list[n++] = {index, 0, p};
    };
    if (mLeague == eFREE_AGENCY || mLeague == eFANTASY_DRAFT) {
        // These players are listed without a roster slot, and the season and playoff totals are
        // kept by slot, so a totals key has nothing to read.
        if (kind != eLIST_LEAGUE_PLAYERS)
            return 0;
        if (mLeague == eFREE_AGENCY) {
            // The loop is bounded both by the stored count and by the table's capacity, so a count
            // that is too large cannot run past the array.
            int count = rosters->mFreeAgentCount;
            for (int i = 0; i < count && i < cDBRosters::NUM_FREE_AGENTS; ++i)
                addPlayer(rosters->mFreeAgentDB[i].player);
        } else if (cDBDraft* draft = cDBDraft::mDBDraftInstance) {
            // The pool can be longer than the list: the best come first.
            for (unsigned i = 0; i < draft->mPlayerCount && i < cDBDraft::MAX_PLAYERS; ++i)
                addPlayer(draft->mPlayers[i]);
        }
        return n;
    }

    // Stays null with a count of 0 when the mode's store is missing, in which case the loop over
    // the teams does not run.
    const uint32_t* teams = nullptr;
    unsigned teamCount = 0;
    if (mLeague == eSEASON_LEAGUE) {
        if (cDBSeason* season = cDBSeason::mDBSeasonInstance) {
            teams = season->mTeams;
            teamCount = cDBSeason::NUM_TEAMS;
        }
    } else if (mLeague == ePLAYOFF_LEAGUE || mLeague == eTOURNEY_LEAGUE) {
        cDBDataTree* bracket = cDBDataTree::mDBDataTreeInstance;
        // Playoffs and tournaments share this store, so the type has to confirm that a playoff is
        // loaded before its teams are taken as playoff teams.
        if (bracket && mLeague == ePLAYOFF_LEAGUE && cDBDataTree::mType == eTourney_PLAYOFF) {
            teams = bracket->mTeams;
            teamCount = cDBDataTree::MAX_TEAMS;
        } else if (bracket && mLeague == eTOURNEY_LEAGUE) {
            teams = bracket->mTeams;
            // A tournament can have fewer teams than the array holds; the clamp guards against a
            // stored count above it.
            teamCount = bracket->mTeamCount < cDBDataTree::MAX_TEAMS ? bracket->mTeamCount : cDBDataTree::MAX_TEAMS;
        }
    }

    for (unsigned t = 0; t < teamCount; ++t) {
        unsigned team = teams[t];
        // Places that hold no valid team index are passed over, as the index is used for the
        // roster table next.
        if (team >= static_cast<unsigned>(rosters->GetTableSize()))
            continue;
        const tFERoster* roster = rosters->GetRoster(team);
        tFERosterStats* stats = rosters->GetRosterStats(team);
        // Once the list is full the remaining teams add nothing, so earlier teams take precedence
        // when there are more players than room.
        for (unsigned slot = 0; slot < FE_ROSTER_SLOTS && n < kMaxEntries; ++slot) {
            const tFEPlayer* p = players->GetPlayer(roster->players[slot]);
            if (!p || !PlayerFits(p, mPlayerType))
                continue;
            const void* record = p;
            if (kind == eLIST_LEAGUE_PLAYER_TOTALS)
                record = mLeague == ePLAYOFF_LEAGUE ? &stats->playoff[slot] : &stats->season[slot];
            // Slot and team together identify the player, since the slot alone repeats in every
            // team.
            list[n++] = {slot, team, record};
        }
    }
    return n;
}

// Lists the teams of the season or of the bracket with their totals or, for the name key, their
// team records. A playoff needs a bracket of the playoff type; leagues other than season, playoff
// and tournament give an empty list unless handled above.
unsigned cDBSort::BuildLeagueTeams(tEntry* list, int kind) const
{
    cDBTeams* teamStore = cDBTeams::mDBTeamssInstance;
    unsigned n = 0;
    auto add = [&](unsigned team, const tTeamTotalStats* totals) {
        const void* record = totals;
        // The name comparator reads a tFETeam, so the totals pointer must be replaced here.
        // Without a team store the record is null: the teams are still listed, in their built
        // order.
        if (kind == eLIST_LEAGUE_TEAM_NAMES)
            record = teamStore ? teamStore->GetTeam(static_cast<int>(team)) : nullptr;
        list[n++] = {team, 0, record};
    };
    if (mLeague == eSEASON_LEAGUE) {
        if (cDBSeason* season = cDBSeason::mDBSeasonInstance)
            for (unsigned i = 0; i < cDBSeason::NUM_TEAMS; ++i)
                add(season->mTeams[i], &season->mTeamStats[i]);
        return n;
    }
    cDBDataTree* bracket = cDBDataTree::mDBDataTreeInstance;
    if (!bracket)
        return 0;
    unsigned count = 0;
    // The playoff takes every place in the bracket. For a tournament the totals key takes only the
    // teams taking part, clamped to the array, while the name key takes all places.
    if (mLeague == ePLAYOFF_LEAGUE && cDBDataTree::mType == eTourney_PLAYOFF)
        count = cDBDataTree::MAX_TEAMS;
    else if (mLeague == eTOURNEY_LEAGUE)
        count = kind == eLIST_LEAGUE_TEAM_NAMES || bracket->mTeamCount > cDBDataTree::MAX_TEAMS
                    ? cDBDataTree::MAX_TEAMS
                    : bracket->mTeamCount;
    // The two arrays run in parallel: the totals at place i belong to the team at place i.
    for (unsigned i = 0; i < count; ++i)
        add(bracket->mTeams[i], &bracket->mTeamStats[i]);
    return n;
}

// Lists match slots or saved profiles, depending on the key. The stored number is a slot in the
// first case and a profile index in the second, so the caller must read it to suit the key.
unsigned cDBSort::BuildUsers(tEntry* list, int kind) const
{
    unsigned n = 0;
    if (kind == eLIST_USERS_GAME) {
        cDBGame* game = cDBGame::mDBGameInstance;
        if (!game)
            return 0;
        // Inactive slots are left out, so the stored numbers may have gaps: with slots 0 and 2
        // active the list holds 0 and 2.
        for (unsigned slot = 0; slot < cDBGame::NUM_USERS; ++slot)
            if (game->IsUserActive(static_cast<int>(slot)))
                list[n++] = {slot, 0, &game->mUsersGameStats[slot]};
        return n;
    }
    cDBUsers* users = cDBUsers::mDBUsersInstance;
    if (!users)
        return 0;
    int count = users->GetUserCount();
    // Bounded by both the reported count and the table size. A profile without a record is still
    // listed but is not moved.
    for (int i = 0; i < count && i < cDBUsers::MAX_USERS; ++i)
        list[n++] = {static_cast<uint32_t>(i), 0, users->GetUser(i)};
    return n;
}

// Turns a rank into a position in the result arrays. Going the other way costs no new sort, as the
// position is simply mirrored: with 5 entries, rank 0 is position 0 in descending order and
// position 4 in the other.
unsigned cDBSort::Entry(unsigned n, eSortDirection dir) const
{
    // Also covers an empty result, where mCount - 1 - n would wrap around.
    if (n >= mCount)
        return NO_ENTRY;
    return dir == eDESCENDANT ? n : mCount - 1 - n;
}

// The roster slot at a rank, for use after any of the roster keys. The test against the array size
// also screens the NO_ENTRY that Entry can return.
uint32_t cDBSort::GetRosterIndex(unsigned n, eSortDirection dir) const
{
    unsigned i = Entry(n, dir);
    return i < FE_ROSTER_SLOTS ? mRosterIndexes[i] : NO_ENTRY;
}

// Resolves the stored index through the player table at the time of the call, so the pointer
// reflects the table as it is now. Null when the rank or the player store is missing.
tFEPlayer* cDBSort::GetPlayer(unsigned n, eSortDirection dir) const
{
    unsigned i = Entry(n, dir);
    if (i >= FE_ROSTER_SLOTS || !cDBPlayers::mDBPlayersInstance)
        return nullptr;
    return cDBPlayers::mDBPlayersInstance->GetPlayer(mRoster.players[i]);
}

// A match slot or a profile index, according to the users key last sorted; the limit is the 16
// places tested here.
uint32_t cDBSort::GetUserIndex(unsigned n, eSortDirection dir) const
{
    unsigned i = Entry(n, dir);
    return i < 16 ? mUserDBIndexes[i] : NO_ENTRY;
}

// The database index of the team at a rank, limited to 30 places.
uint32_t cDBSort::GetLeagueTeam(unsigned n, eSortDirection dir) const
{
    unsigned i = Entry(n, dir);
    return i < 30 ? mLeagueTeams[i] : NO_ENTRY;
}

// Returns a pointer into the sorter's own array. The next league player sort overwrites what it
// points to, so copy the pair to keep it.
tPlayerRelation* cDBSort::GetLeaguePlayer(unsigned n, eSortDirection dir)
{
    unsigned i = Entry(n, dir);
    return i < static_cast<unsigned>(LEAGUE_PLAYERS) ? &mLeaguePlayers[i] : nullptr;
}

namespace {

// Null without a player store. The comparators answer false for a null player, so missing records
// behave as equal to everything.
tFEPlayer* PlayerOf(unsigned short id)
{
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    return players ? players->GetPlayer(id) : nullptr;
}

// Partitions the range around a pivot, larger players to the left, then sorts both parts. With 3,
// 9, 5 the pivot is 9: 3 and 9 change places, giving 9, 3, 5, and the right part 3, 5 is exchanged
// in the next call to give 9, 5, 3.
void QuickSortRange(unsigned short* ids, int lo, int hi, tPlayerComparator cmp)
{
    // Keeps the record and not the position, so the pivot stays the same while the ids move.
    // Taking the middle one splits an already ordered list evenly.
    tFEPlayer* pivot = PlayerOf(ids[(lo + hi) / 2]);
    int i = lo;
    int j = hi;
    while (i <= j) {
        // Skips players that already rank ahead of the pivot. The limit at hi is needed because
        // missing records count as equal to everyone, so the comparator alone cannot be relied on
        // to stop the scan.
        while (i < hi && cmp(pivot, PlayerOf(ids[i])))
            ++i;
        while (j > lo && cmp(PlayerOf(ids[j]), pivot))
            --j;
        // Both indexes move on after an exchange, even between equal players; without that, two
        // equal players would keep the loop running for ever. The relative order of equal players
        // is therefore not kept.
        if (i <= j) {
            unsigned short t = ids[i];
            ids[i] = ids[j];
            ids[j] = t;
            ++i;
            --j;
        }
    }
    // Here j is below i, so the two parts do not overlap, and each is shorter than the range,
    // which ends the recursion.
    if (lo < j)
        QuickSortRange(ids, lo, j, cmp);
    if (i < hi)
        QuickSortRange(ids, i, hi, cmp);
}

}  // namespace

// Sorts the ids in place, largest first; a null array or comparator, or fewer than two ids,
// changes nothing. It does not set mField, so with LastName or FirstName the tie-break depends on
// the key of the most recent Sort.
void cDBSort::QuickSort(unsigned short* ids, int count, tPlayerComparator cmp)
{
    if (ids && count > 1 && cmp)
        QuickSortRange(ids, 0, count - 1, cmp);
}

// A missing player record compares as nothing: the pair keeps its order.
#define BEST_BY(NAME, VALUE)                                                                                           \
    bool cDBSort::NAME(tFEPlayer* a, tFEPlayer* b)                                                                     \
    {                                                                                                                  \
        if (!a || !b)                                                                                                  \
            return false;                                                                                              \
        auto value = [](tFEPlayer* p) { return VALUE; };                                                               \
        return value(a) < value(b);                                                                                    \
    }

// All of these put the highest value first, so JerseyNumber runs from the highest number down
// unless the list is read in the other direction. Balance and stamina compare the first element of
// their arrays, the rest of the ratings go through GetAttribute.
BEST_BY(BestOverall, GetAttribute(p, eFE_OVERALL))
BEST_BY(BestSpeed, GetAttribute(p, eFE_SPEED))
BEST_BY(BestPassing, GetAttribute(p, eFE_PASSING))
BEST_BY(BestChecking, GetAttribute(p, eFE_CHECKING))
BEST_BY(BestAggression, GetAttribute(p, eFE_AGGRESSION))
BEST_BY(BestShooting, GetAttribute(p, eFE_SHOOTING))
BEST_BY(BestBalance, p->balance[0])
BEST_BY(BestStamina, p->stamina[0])
BEST_BY(JerseyNumber, p->jerseyNum)

#undef BEST_BY

bool cDBSort::LastName(tFEPlayer* a, tFEPlayer* b)
{
    // Tested before any field is read, because QuickSort can pass null for an id without a record.
    if (!a || !b)
        return false;
    int c = CompareNames(a->lastName, b->lastName, sizeof a->lastName);
    if (c != 0)
        return c < 0;
    // Equal last names fall back on the first name, but only for this key; the league's last name
    // key has its own number and gets no tie-break. The length test is needed because CompareNames
    // also gives 0 for "Smith" and "Smithson". The key test also ends the mutual calls: FirstName
    // calls back only under eSORT_FIRST_NAME, and mField cannot be both.
    if (mField == eSORT_LAST_NAME &&
        NameLength(a->lastName, sizeof a->lastName) == NameLength(b->lastName, sizeof b->lastName))
        return FirstName(a, b);
    return false;
}

bool cDBSort::FirstName(tFEPlayer* a, tFEPlayer* b)
{
    if (!a || !b)
        return false;
    // As with last names, true for the lower name, so the built order runs from Z to A.
    int c = CompareNames(a->firstName, b->firstName, sizeof a->firstName);
    if (c != 0)
        return c < 0;
    // The mirror of the tie-break in LastName: equal first names are decided by last name, and if
    // those match too, LastName returns false under this key and the pair stays as it is.
    if (mField == eSORT_FIRST_NAME &&
        NameLength(a->firstName, sizeof a->firstName) == NameLength(b->firstName, sizeof b->firstName))
        return LastName(a, b);
    return false;
}
