// The statistics sort: orders the players of a team or a league, the
// league's teams, the users and the two sides of the match by one of the
// sort keys, and keeps the order as index lists that the statistics,
// roster and leader screens read front to back or back to front.
#pragma once

#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBRosters.h"

// Every key is bound to one list and one comparison. The comments give the
// first key of each group.
enum eSortField : int {
    // A team's roster by the player records (0).
    eSORT_LAST_NAME,
    eSORT_FIRST_NAME,
    eSORT_JERSEY_NUMBER,
    eSORT_ATTRIBUTE_OVERALL,
    eSORT_ATTRIBUTE_SPEED,
    eSORT_ATTRIBUTE_SHOOTING,
    eSORT_ATTRIBUTE_PASSING,
    eSORT_ATTRIBUTE_CHECKING,
    eSORT_ATTRIBUTE_AGGRESSION,
    eSORT_ATTRIBUTE_BALANCE,
    eSORT_ATTRIBUTE_STAMINA,
    eSORT_ATTRIBUTE_AGILITY,
    eSORT_ATTRIBUTE_RECOVERY,
    eSORT_ATTRIBUTE_PUCK_CONTROL,
    eSORT_ATTRIBUTE_REBOUND,
    // The league's teams by name (15).
    eSORT_TEAM_NAME,
    // The league's players by the player records (16).
    eSORT_LEAGUE_LAST_NAME,
    eSORT_LEAGUE_FIRST_NAME,
    eSORT_LEAGUE_JERSEY_NUMBER,
    eSORT_LEAGUE_ATTRIBUTE_OVERALL,
    eSORT_LEAGUE_ATTRIBUTE_SPEED,
    eSORT_LEAGUE_ATTRIBUTE_SHOOTING,
    eSORT_LEAGUE_ATTRIBUTE_PASSING,
    eSORT_LEAGUE_ATTRIBUTE_CHECKING,
    eSORT_LEAGUE_ATTRIBUTE_AGGRESSION,
    eSORT_LEAGUE_ATTRIBUTE_BALANCE,
    eSORT_LEAGUE_ATTRIBUTE_STAMINA,
    eSORT_LEAGUE_ATTRIBUTE_AGILITY,
    eSORT_LEAGUE_ATTRIBUTE_RECOVERY,
    eSORT_LEAGUE_ATTRIBUTE_PUCK_CONTROL,
    eSORT_LEAGUE_ATTRIBUTE_REBOUND,
    // A side's roster by its match statistics (31).
    eSORT_PLAYER_GAME_ASSISTS,
    eSORT_PLAYER_GAME_BREAKAWAYS,
    eSORT_PLAYER_GAME_FACEOFFS,
    eSORT_PLAYER_GAME_FACEOFF_PCTG,
    eSORT_PLAYER_GAME_FIGHTS,
    eSORT_PLAYER_GAME_GOALS,
    eSORT_PLAYER_GAME_HITS,
    eSORT_PLAYER_GAME_HITS_RECEIVED,
    eSORT_PLAYER_GAME_ICETIME,
    eSORT_PLAYER_GAME_1TIMER,
    eSORT_PLAYER_GAME_1TIMER_PCTG,
    eSORT_PLAYER_GAME_PASSES,
    eSORT_PLAYER_GAME_PASS_PCTG,
    eSORT_PLAYER_GAME_PLUS_MINUS,
    eSORT_PLAYER_GAME_POINTS,
    eSORT_PLAYER_GAME_SCORING_PCTG,
    eSORT_PLAYER_GAME_SHOTS,
    eSORT_PLAYER_GAME_STEALS,
    eSORT_PLAYER_GAME_SHOTS_AGAINST,
    eSORT_PLAYER_GAME_GOALS_AGAINST,
    eSORT_PLAYER_GAME_GAA,
    eSORT_PLAYER_GAME_SAVE_PCTG,
    eSORT_PLAYER_GAME_BREAKAWAY_SHOTS_AGAINST,
    eSORT_PLAYER_GAME_BREAKAWAY_GOALS_AGAINST,
    eSORT_PLAYER_GAME_TIME_ON_ICE,
    eSORT_PLAYER_GAME_TIME_OF_POSSESSION,
    eSORT_PLAYER_GAME_PP_GOALS,
    eSORT_PLAYER_GAME_PP_ASSISTS,
    eSORT_PLAYER_GAME_PP_POINTS,
    eSORT_PLAYER_GAME_SH_GOALS,
    eSORT_PLAYER_GAME_SH_ASSISTS,
    eSORT_PLAYER_GAME_SH_POINTS,
    eSORT_PLAYER_GAME_PIMS,
    eSORT_PLAYER_GAME_POSTS_HIT,
    eSORT_PLAYER_GAME_BLOCK_SHOTS,
    eSORT_PLAYER_GAME_BLOCK_PASSES,
    // A team's roster by its season or playoff totals (67).
    eSORT_PLAYER_TOTAL_GAMES_PLAYED,
    eSORT_PLAYER_TOTAL_GOALS,
    eSORT_PLAYER_TOTAL_ASSISTS,
    eSORT_PLAYER_TOTAL_POINTS,
    eSORT_PLAYER_TOTAL_1TIMER,
    eSORT_PLAYER_TOTAL_1TIMER_PCTG,
    eSORT_PLAYER_TOTAL_HITS,
    eSORT_PLAYER_TOTAL_HITS_RECEIVED,
    eSORT_PLAYER_TOTAL_PASSES,
    eSORT_PLAYER_TOTAL_PASS_PCTG,
    eSORT_PLAYER_TOTAL_SHOTS,
    eSORT_PLAYER_TOTAL_GWG,
    eSORT_PLAYER_TOTAL_GTG,
    eSORT_PLAYER_TOTAL_SCORING_PCTG,
    eSORT_PLAYER_TOTAL_FACEOFFS,
    eSORT_PLAYER_TOTAL_FACEOFF_PCTG,
    eSORT_PLAYER_TOTAL_BREAKAWAYS,
    eSORT_PLAYER_TOTAL_BLOCK_SHOTS,
    eSORT_PLAYER_TOTAL_BLOCK_PASSES,
    eSORT_PLAYER_TOTAL_PLUS_MINUS,
    eSORT_PLAYER_TOTAL_FIGHTS,
    eSORT_PLAYER_TOTAL_PIMS,
    eSORT_PLAYER_TOTAL_STEALS,
    eSORT_PLAYER_TOTAL_STARS,
    eSORT_PLAYER_TOTAL_SHOTS_AGAINST,
    eSORT_PLAYER_TOTAL_GOALS_AGAINST,
    eSORT_PLAYER_TOTAL_BREAKAWAY_SHOTS_AGAINST,
    eSORT_PLAYER_TOTAL_BREAKAWAY_GOALS_AGAINST,
    eSORT_PLAYER_TOTAL_GAA,
    eSORT_PLAYER_TOTAL_SAVE_PCTG,
    eSORT_PLAYER_TOTAL_SO,
    eSORT_PLAYER_TOTAL_WINS,
    eSORT_PLAYER_TOTAL_LOSSES,
    eSORT_PLAYER_TOTAL_TIES,
    eSORT_PLAYER_TOTAL_WIN_PCTG,
    eSORT_PLAYER_TOTAL_PP_GOALS,
    eSORT_PLAYER_TOTAL_PP_ASSISTS,
    eSORT_PLAYER_TOTAL_PP_POINTS,
    eSORT_PLAYER_TOTAL_SH_GOALS,
    eSORT_PLAYER_TOTAL_SH_ASSISTS,
    eSORT_PLAYER_TOTAL_SH_POINTS,
    eSORT_PLAYER_TOTAL_POSTS_HIT,
    // The active user slots by their match figures (109).
    eSORT_USER_GAME_NAME,
    eSORT_USER_GAME_ASSISTS,
    eSORT_USER_GAME_BREAKAWAYS,
    eSORT_USER_GAME_FACEOFFS,
    eSORT_USER_GAME_FACEOFF_PCTG,
    eSORT_USER_GAME_FIGHTS,
    eSORT_USER_GAME_GOALS,
    eSORT_USER_GAME_HITS,
    eSORT_USER_GAME_GUARD_PUCK,
    eSORT_USER_GAME_DEKE,
    eSORT_USER_GAME_STICK_CHECK,
    eSORT_USER_GAME_HITS_RECEIVED,
    eSORT_USER_GAME_ICETIME,
    eSORT_USER_GAME_1TIMER,
    eSORT_USER_GAME_1TIMER_PCTG,
    eSORT_USER_GAME_PASSES,
    eSORT_USER_GAME_PASS_PCTG,
    eSORT_USER_GAME_PLUS_MINUS,
    eSORT_USER_GAME_POINTS,
    eSORT_USER_GAME_SCORING_PCTG,
    eSORT_USER_GAME_SHOTS,
    eSORT_USER_GAME_STEALS,
    eSORT_USER_GAME_SHOTS_AGAINST,
    eSORT_USER_GAME_GOALS_AGAINST,
    eSORT_USER_GAME_GAA,
    eSORT_USER_GAME_SAVE_PCTG,
    eSORT_USER_GAME_BREAKAWAY_SHOTS_AGAINST,
    eSORT_USER_GAME_BREAKAWAY_GOALS_AGAINST,
    eSORT_USER_GAME_TIME_ON_ICE,
    eSORT_USER_GAME_TIME_OF_POSSESSION,
    eSORT_USER_GAME_PP_GOALS,
    eSORT_USER_GAME_PP_ASSISTS,
    eSORT_USER_GAME_PP_POINTS,
    eSORT_USER_GAME_SH_GOALS,
    eSORT_USER_GAME_SH_ASSISTS,
    eSORT_USER_GAME_SH_POINTS,
    eSORT_USER_GAME_PIMS,
    eSORT_USER_GAME_BLOCK_SHOTS,
    eSORT_USER_GAME_BLOCK_PASSES,
    eSORT_USER_GAME_POSTS_HIT,
    // The stored user profiles by their careers (149).
    eSORT_USER_TOTAL_NAME,
    eSORT_USER_TOTAL_GAMES_PLAYED,
    eSORT_USER_TOTAL_GOALS,
    eSORT_USER_TOTAL_ASSISTS,
    eSORT_USER_TOTAL_POINTS,
    eSORT_USER_TOTAL_1TIMER,
    eSORT_USER_TOTAL_1TIMER_PCTG,
    eSORT_USER_TOTAL_HITS,
    eSORT_USER_TOTAL_HITS_RECEIVED,
    eSORT_USER_TOTAL_PASSES,
    eSORT_USER_TOTAL_PASS_PCTG,
    eSORT_USER_TOTAL_SHOTS,
    eSORT_USER_TOTAL_GWG,
    eSORT_USER_TOTAL_GTG,
    eSORT_USER_TOTAL_SCORING_PCTG,
    eSORT_USER_TOTAL_FACEOFFS,
    eSORT_USER_TOTAL_FACEOFF_PCTG,
    eSORT_USER_TOTAL_BREAKAWAYS,
    eSORT_USER_TOTAL_BLOCK_SHOTS,
    eSORT_USER_TOTAL_BLOCK_PASSES,
    eSORT_USER_TOTAL_PLUS_MINUS,
    eSORT_USER_TOTAL_FIGHTS,
    eSORT_USER_TOTAL_PIMS,
    eSORT_USER_TOTAL_STEALS,
    eSORT_USER_TOTAL_STARS,
    eSORT_USER_TOTAL_SHOTS_AGAINST,
    eSORT_USER_TOTAL_GOALS_AGAINST,
    eSORT_USER_TOTAL_BREAKAWAY_SHOTS_AGAINST,
    eSORT_USER_TOTAL_BREAKAWAY_GOALS_AGAINST,
    eSORT_USER_TOTAL_GAA,
    eSORT_USER_TOTAL_SAVE_PCTG,
    eSORT_USER_TOTAL_SO,
    eSORT_USER_TOTAL_WINS,
    eSORT_USER_TOTAL_LOSSES,
    eSORT_USER_TOTAL_TIES,
    eSORT_USER_TOTAL_WIN_PCTG,
    eSORT_USER_TOTAL_PP_GOALS,
    eSORT_USER_TOTAL_PP_ASSISTS,
    eSORT_USER_TOTAL_PP_POINTS,
    eSORT_USER_TOTAL_SH_GOALS,
    eSORT_USER_TOTAL_SH_ASSISTS,
    eSORT_USER_TOTAL_SH_POINTS,
    eSORT_USER_TOTAL_POSTS_HIT,
    eSORT_USER_TOTAL_TRIVIA,
    // The two sides of the match (193).
    eSORT_TEAM_GAME_GOALS,
    eSORT_TEAM_GAME_ASSISTS,
    eSORT_TEAM_GAME_1TIMER,
    eSORT_TEAM_GAME_1TIMER_PCTG,
    eSORT_TEAM_GAME_HITS,
    eSORT_TEAM_GAME_STEALS,
    eSORT_TEAM_GAME_PASSES,
    eSORT_TEAM_GAME_PASS_PCTG,
    eSORT_TEAM_GAME_SHOTS,
    eSORT_TEAM_GAME_SCORING_PCTG,
    eSORT_TEAM_GAME_FACEOFFS,
    eSORT_TEAM_GAME_FACEOFF_PCTG,
    eSORT_TEAM_GAME_TIME_OF_POSSESSION,
    eSORT_TEAM_GAME_FIGHTS,
    eSORT_TEAM_GAME_PP_GOALS,
    eSORT_TEAM_GAME_PP_ASSISTS,
    eSORT_TEAM_GAME_PP_POINTS,
    eSORT_TEAM_GAME_SH_GOALS,
    eSORT_TEAM_GAME_SH_ASSISTS,
    eSORT_TEAM_GAME_SH_POINTS,
    eSORT_TEAM_GAME_PIMS,
    eSORT_TEAM_GAME_BREAKAWAYS,
    // Kept in the key numbering, but they sort nothing (215).
    eSORT_TEAM_TOTAL_GAMES_PLAYED,
    eSORT_TEAM_TOTAL_GOALS,
    eSORT_TEAM_TOTAL_ASSISTS,
    eSORT_TEAM_TOTAL_POINTS,
    eSORT_TEAM_TOTAL_1TIMER,
    eSORT_TEAM_TOTAL_1TIMER_PCTG,
    eSORT_TEAM_TOTAL_HITS,
    eSORT_TEAM_TOTAL_HITS_RECEIVED,
    eSORT_TEAM_TOTAL_PASSES,
    eSORT_TEAM_TOTAL_PASS_PCTG,
    eSORT_TEAM_TOTAL_SHOTS,
    eSORT_TEAM_TOTAL_SCORING_PCTG,
    eSORT_TEAM_TOTAL_FACEOFFS,
    eSORT_TEAM_TOTAL_FACEOFF_PCTG,
    // The league's players by their season or playoff totals (229).
    eSORT_LEAGUE_PLAYER_TOTAL_GAMES_PLAYED,
    eSORT_LEAGUE_PLAYER_TOTAL_GOALS,
    eSORT_LEAGUE_PLAYER_TOTAL_ASSISTS,
    eSORT_LEAGUE_PLAYER_TOTAL_POINTS,
    eSORT_LEAGUE_PLAYER_TOTAL_1TIMER,
    eSORT_LEAGUE_PLAYER_TOTAL_1TIMER_PCTG,
    eSORT_LEAGUE_PLAYER_TOTAL_HITS,
    eSORT_LEAGUE_PLAYER_TOTAL_HITS_RECEIVED,
    eSORT_LEAGUE_PLAYER_TOTAL_PASSES,
    eSORT_LEAGUE_PLAYER_TOTAL_PASS_PCTG,
    eSORT_LEAGUE_PLAYER_TOTAL_SHOTS,
    eSORT_LEAGUE_PLAYER_TOTAL_GWG,
    eSORT_LEAGUE_PLAYER_TOTAL_GTG,
    eSORT_LEAGUE_PLAYER_TOTAL_SCORING_PCTG,
    eSORT_LEAGUE_PLAYER_TOTAL_FACEOFFS,
    eSORT_LEAGUE_PLAYER_TOTAL_FACEOFF_PCTG,
    eSORT_LEAGUE_PLAYER_TOTAL_BREAKAWAYS,
    eSORT_LEAGUE_PLAYER_TOTAL_BLOCK_SHOTS,
    eSORT_LEAGUE_PLAYER_TOTAL_BLOCK_PASSES,
    eSORT_LEAGUE_PLAYER_TOTAL_PLUS_MINUS,
    eSORT_LEAGUE_PLAYER_TOTAL_FIGHTS,
    eSORT_LEAGUE_PLAYER_TOTAL_PIMS,
    eSORT_LEAGUE_PLAYER_TOTAL_STEALS,
    eSORT_LEAGUE_PLAYER_TOTAL_STARS,
    eSORT_LEAGUE_PLAYER_TOTAL_SHOTS_AGAINST,
    eSORT_LEAGUE_PLAYER_TOTAL_GOALS_AGAINST,
    eSORT_LEAGUE_PLAYER_TOTAL_BREAKAWAY_SHOTS_AGAINST,
    eSORT_LEAGUE_PLAYER_TOTAL_BREAKAWAY_GOALS_AGAINST,
    eSORT_LEAGUE_PLAYER_TOTAL_GAA,
    eSORT_LEAGUE_PLAYER_TOTAL_SAVE_PCTG,
    eSORT_LEAGUE_PLAYER_TOTAL_SO,
    eSORT_LEAGUE_PLAYER_TOTAL_WINS,
    eSORT_LEAGUE_PLAYER_TOTAL_LOSSES,
    eSORT_LEAGUE_PLAYER_TOTAL_TIES,
    eSORT_LEAGUE_PLAYER_TOTAL_OVERTIME_LOSSES,
    eSORT_LEAGUE_PLAYER_TOTAL_WIN_PCTG,
    eSORT_LEAGUE_PLAYER_TOTAL_PP_GOALS,
    eSORT_LEAGUE_PLAYER_TOTAL_PP_ASSISTS,
    eSORT_LEAGUE_PLAYER_TOTAL_PP_POINTS,
    eSORT_LEAGUE_PLAYER_TOTAL_SH_GOALS,
    eSORT_LEAGUE_PLAYER_TOTAL_SH_ASSISTS,
    eSORT_LEAGUE_PLAYER_TOTAL_SH_POINTS,
    eSORT_LEAGUE_PLAYER_TOTAL_POSTS_HIT,
    // The league's teams by their totals (272).
    eSORT_LEAGUE_TEAM_TOTAL_GAMES_PLAYED,
    eSORT_LEAGUE_TEAM_TOTAL_WINS,
    eSORT_LEAGUE_TEAM_TOTAL_WIN_PCTG,
    eSORT_LEAGUE_TEAM_TOTAL_TIES,
    eSORT_LEAGUE_TEAM_TOTAL_LOSSES,
    eSORT_LEAGUE_TEAM_TOTAL_OVERTIME_LOSSES,
    eSORT_LEAGUE_TEAM_TOTAL_GOALS,
    eSORT_LEAGUE_TEAM_TOTAL_GOALS_AGAINST,
    eSORT_LEAGUE_TEAM_TOTAL_ASSISTS,
    eSORT_LEAGUE_TEAM_TOTAL_POINTS,
    eSORT_LEAGUE_TEAM_TOTAL_1TIMER,
    eSORT_LEAGUE_TEAM_TOTAL_1TIMER_PCTG,
    eSORT_LEAGUE_TEAM_TOTAL_HITS,
    eSORT_LEAGUE_TEAM_TOTAL_HITS_RECEIVED,
    eSORT_LEAGUE_TEAM_TOTAL_STEALS,
    eSORT_LEAGUE_TEAM_TOTAL_PASSES,
    eSORT_LEAGUE_TEAM_TOTAL_PASS_PCTG,
    eSORT_LEAGUE_TEAM_TOTAL_SHOTS,
    eSORT_LEAGUE_TEAM_TOTAL_SCORING_PCTG,
    eSORT_LEAGUE_TEAM_TOTAL_FACEOFFS,
    eSORT_LEAGUE_TEAM_TOTAL_FACEOFF_PCTG,
    eSORT_LEAGUE_TEAM_TOTAL_WINNING_STREAK,
    eSORT_LEAGUE_TEAM_TOTAL_LOSING_STREAK,
    eSORT_LEAGUE_TEAM_TOTAL_LONGEST_WINNING_STREAK,
    eSORT_LEAGUE_TEAM_TOTAL_LONGEST_LOSING_STREAK,
    eSORT_LEAGUE_TEAM_TOTAL_HOME_RECORD,
    eSORT_LEAGUE_TEAM_TOTAL_AWAY_RECORD,
    eSORT_LEAGUE_TEAM_TOTAL_VS_CONFERENCE,
    eSORT_LEAGUE_TEAM_TOTAL_LAST_10_GAMES,
    eSORT_COUNT,
};
static_assert(eSORT_TEAM_NAME == 15 && eSORT_PLAYER_GAME_ASSISTS == 31 && eSORT_PLAYER_TOTAL_GAMES_PLAYED == 67 &&
                  eSORT_USER_GAME_NAME == 109 && eSORT_USER_TOTAL_NAME == 149 && eSORT_TEAM_GAME_GOALS == 193 &&
                  eSORT_TEAM_TOTAL_GAMES_PLAYED == 215 && eSORT_LEAGUE_PLAYER_TOTAL_GAMES_PLAYED == 229 &&
                  eSORT_LEAGUE_TEAM_TOTAL_GAMES_PLAYED == 272 && eSORT_COUNT == 301,
              "the sort keys keep their numbers: screens store them");

enum eLeague : int {
    eSEASON_LEAGUE = 0,
    ePLAYOFF_LEAGUE = 1,
    eTOURNEY_LEAGUE = 2,
    eFRANCHISE_LEAGUE = 3,
    eFREE_AGENCY = 4,
    eFANTASY_DRAFT = 5,
};

// Lists hold the largest values at the front: eDESCENDANT reads from there.
enum eSortDirection : int {
    eASCENDANT = 0,
    eDESCENDANT = 1,
};

struct tFEPlayer;

// True when a belongs after b, i.e. a's value is the smaller.
typedef bool (*tPlayerComparator)(tFEPlayer* a, tFEPlayer* b);

// One object shared by reference count: the statistics screens, the match
// set-up and the simulator take it and give it back.
class cDBSort {
public:
    static constexpr int LEAGUE_PLAYERS = 690;  // 30 teams of 23
    static constexpr int MEM_USAGE = 8400;
    // The readers' answer for an entry past the end of the list.
    static constexpr uint32_t NO_ENTRY = 0xFFFFFFFFu;

    static cDBSort* mDBSortInstance;
    static uint32_t mReferenceCount;
    static eSortField mField;
    static eLeague mLeague;
    static ePlayerType mPlayerType;

    uint8_t mSimulatorData;
    uint32_t mTeamID;
    eSIDES mSide;
    uint32_t mCount;
    tFERoster mRoster;
    uint32_t mRosterIndexes[23];
    tPlayerGameStats mPlayerGameStats[23];
    tPlayerTotalStats mPlayerTotalStats[23];
    uint32_t mUserDBIndexes[16];
    uint32_t mTeamDBIndexes[30];
    tPlayerRelation mLeaguePlayers[LEAGUE_PLAYERS];
    uint32_t mLeagueTeams[30];

    cDBSort();
    ~cDBSort();
    cDBSort(const cDBSort&) = delete;
    cDBSort& operator=(const cDBSort&) = delete;

    // Takes a reference, creating the object when there is none; Release
    // gives it back and destroys the object with the last reference.
    static cDBSort* Acquire();
    static void Release();

    void Sort(eSIDES side, eSortField field);
    void Sort(eLeague league, eSortField field);
    void Sort(eLeague league, ePlayerType type, eSortField field);
    // simulator: list the simulated match's figures instead of the live one's.
    void Sort(eSIDES side, ePlayerType type, eSortField field, eLeague league, bool simulator);
    void Sort(unsigned teamIndex, ePlayerType type, eSortField field, eLeague league);

    // n counts from 0 in the direction given; past the end: NO_ENTRY or null.
    uint32_t GetRosterIndex(unsigned n, eSortDirection dir) const;
    tFEPlayer* GetPlayer(unsigned n, eSortDirection dir) const;
    uint32_t GetUserIndex(unsigned n, eSortDirection dir) const;
    uint32_t GetLeagueTeam(unsigned n, eSortDirection dir) const;
    tPlayerRelation* GetLeaguePlayer(unsigned n, eSortDirection dir);

    // Sorts player-table indexes in place, largest value first.
    static void QuickSort(unsigned short* ids, int count, tPlayerComparator cmp);

    // The player comparators the draft and the line choice share.
    static bool BestOverall(tFEPlayer* a, tFEPlayer* b);
    static bool BestSpeed(tFEPlayer* a, tFEPlayer* b);
    static bool BestPassing(tFEPlayer* a, tFEPlayer* b);
    static bool BestChecking(tFEPlayer* a, tFEPlayer* b);
    static bool BestAggression(tFEPlayer* a, tFEPlayer* b);
    static bool BestShooting(tFEPlayer* a, tFEPlayer* b);
    static bool BestBalance(tFEPlayer* a, tFEPlayer* b);
    static bool BestStamina(tFEPlayer* a, tFEPlayer* b);
    static bool JerseyNumber(tFEPlayer* a, tFEPlayer* b);
    // Signed-byte comparison; a name that is the start of the other compares
    // equal. Equal last names of equal length fall back to the first names
    // under eSORT_LAST_NAME, and the other way round under eSORT_FIRST_NAME.
    static bool LastName(tFEPlayer* a, tFEPlayer* b);
    static bool FirstName(tFEPlayer* a, tFEPlayer* b);

private:
    struct tEntry;
    void RunKey();
    // The entries of the key's list with the records its comparator reads.
    unsigned BuildRoster(tEntry* list, int kind) const;
    unsigned BuildLeaguePlayers(tEntry* list, int kind) const;
    unsigned BuildLeagueTeams(tEntry* list, int kind) const;
    unsigned BuildUsers(tEntry* list, int kind) const;
    unsigned SortTeam() const;
    unsigned Entry(unsigned n, eSortDirection dir) const;
};
