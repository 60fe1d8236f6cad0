// The season modes' stores as the database sees them: the running season,
// the bracket of a playoff or tournament, the match simulator and the
// fantasy draft. The database records played games into them and the
// statistics sort lists their teams and figures; the season modes derive
// them and give the operations only they can answer.
#pragma once

#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonTypes.h"

// The trades the computer clubs may make on one day of a season.
constexpr uint32_t MAX_TRADE_PER_DAY = 2;

// The running season: its 30 teams with their totals, conferences and
// divisions, and the computer clubs' trading. While one exists the database
// runs in backup mode, so that the league comes back as it was when the
// season ends. The season modes derive the store that plays it out.
class cDBSeason {
public:
    static constexpr unsigned NUM_TEAMS = 30;
    static cDBSeason* mDBSeasonInstance;

    uint32_t mTeams[NUM_TEAMS] = {};  // team-table indexes; a game's team bytes index this list
    uint32_t mUserTeams = 0;          // bit n: the team of slot n is a user's
    uint32_t mConferences[2][15] = {};
    uint32_t mDivisions[NUM_DIVISIONS][5] = {};
    tTeamTotalStats mTeamStats[NUM_TEAMS] = {};
    uint32_t mPlayoffLength = 7;
    uint8_t mTradeLogic = 1;
    uint8_t mTradeDeadline = 1;
    uint8_t mAITrading = 0;
    uint32_t mTradePerDay = MAX_TRADE_PER_DAY;
    uint32_t mMaxTradePerDay = MAX_TRADE_PER_DAY;

    // Slot n holds team n until the season is set up.
    cDBSeason();
    virtual ~cDBSeason();
    cDBSeason(const cDBSeason&) = delete;
    cDBSeason& operator=(const cDBSeason&) = delete;

    // Null for a team that does not play the season.
    tTeamTotalStats* GetTeamTotalStats(unsigned team);
    // Adds a played schedule game to both teams' totals.
    void UpdateTeamTotalStats(const tFEGame* game);
    // Rates the season's 30 teams again from their rosters and line-ups.
    void CalcTeamAttributes();
    // At most one trade attempt among the computer clubs. Without the season
    // modes' trade logic no trade is made.
    virtual void ExecuteAITrades() {}
};

// The bracket of a playoff or a tournament: the data the database records
// played games into, and the operations each kind of bracket defines.
class cDBDataTree {
public:
    static constexpr unsigned MAX_TEAMS = 16;
    static constexpr unsigned NUM_MATCHUPS = PLAYOFF_MATCHUPS;
    static cDBDataTree* mDBDataTreeInstance;
    static eTourneyType mType;

    uint32_t mTeamCount = MAX_TEAMS;
    uint32_t mBestOfGamesCount = 7;
    uint32_t mCurrentRound = 0;
    uint32_t mInitialRound = 1;
    uint32_t mTeams[MAX_TEAMS] = {};  // team-table indexes; a game's team bytes index this list
    uint32_t mUserTeams = 0;          // bit i: the team of bracket index i is a user's
    uint32_t mConferences[2][8] = {};
    uint32_t mGroups[4][4] = {};
    tPlayoffMatchup mMatchups[NUM_MATCHUPS] = {};
    tTeamTotalStats mTeamStats[MAX_TEAMS] = {};

    // A bracket keeps the database in its backup mode for as long as it
    // exists (the constructor enters it).
    virtual ~cDBDataTree();
    cDBDataTree(const cDBDataTree&) = delete;
    cDBDataTree& operator=(const cDBDataTree&) = delete;

    // Bracket index of a team-table index; -1 when it is not in the bracket.
    int GetBracketIndex(unsigned team) const;
    // Null when the matchup is not set or n is past its games.
    tFEGame* GetGame(unsigned matchup, unsigned n);
    bool IsUserTeam(unsigned team) const;
    // Every user team of the bracket is done (out, or through to the end);
    // true for a bracket without a user team.
    bool AreAllUserTeamsDone();
    tTeamTotalStats* GetTeamTotalStats(unsigned team);
    // Games in a series of the current round.
    unsigned GetGamesCount() const;
    // The open series the team plays, else the last one it played; 0 when none.
    unsigned GetTeamMatchupIndex(unsigned team) const;
    // Adds a played game to both teams' totals.
    void UpdateTeamTotalStats(const tFEGame* game);
    // Every game number of the round, then the next matchups.
    void SimulateRound(unsigned round, bool withUsers);

    // The rules of each kind of bracket. Until the season modes give them, a
    // bracket keeps the state it is given: no matchup is decided, no round is
    // built and nothing is simulated.
    virtual int MatchupWinner(unsigned) { return -1; }
    virtual void SetMatchups() {}
    virtual bool AreUserMatchupsDone(unsigned) { return false; }
    virtual bool IsMatchupInRound(unsigned) { return false; }
    virtual bool IsUserTeamDone(unsigned) { return false; }
    virtual void SimulateRoundGame(unsigned, unsigned, bool) {}
    virtual void SetRound1() {}
    virtual void SetRound2() {}
    virtual void SetRound3() {}
    virtual void SetRound4() {}

protected:
    // Only as a playoff or a tournament.
    cDBDataTree(eTourneyType type, unsigned bestOf, unsigned teamCount);
};

// The league's playoffs: a series is found by its first game alone.
class cDBPlayoff : public cDBDataTree {
public:
    cDBPlayoff(unsigned bestOf, unsigned teamCount) : cDBDataTree(eTourney_PLAYOFF, bestOf, teamCount) {}
    unsigned GetTeamMatchupIndex(unsigned team) const;
};

// The tournament: four groups of four, then knockout series.
class cDBTourney : public cDBDataTree {
public:
    cDBTourney(unsigned bestOf, unsigned teamCount) : cDBDataTree(eTourney_ROUND_ROBIN, bestOf, teamCount) {}
};

// The match simulator's figures that the statistics sort lists.
class cDBSimulator {
public:
    static cDBSimulator* mDBSimulatorInstance;

    tFEGame* mGame = nullptr;
    tFEGame mSimulatedGame = {};  // its team bytes index the season's or the bracket's list
    uint32_t mHomeTeam = 0;
    uint32_t mAwayTeam = 0;
    tFEPlayer* mPlayers[2][23] = {};
    uint32_t mRosterIndex[2][23] = {};
    tPlayerGameStats mPlayerStats[2][23] = {};

    cDBSimulator();
    virtual ~cDBSimulator();
    cDBSimulator(const cDBSimulator&) = delete;
    cDBSimulator& operator=(const cDBSimulator&) = delete;

    // The statistics of a player (player-table index) in a side's line-up;
    // null when he is not in it.
    tPlayerGameStats* GetPlayerStats(eSIDES side, unsigned short player);
};

// The fantasy draft's pool of player-table indexes.
class cDBDraft {
public:
    static constexpr unsigned MAX_PLAYERS = 1702;
    static cDBDraft* mDBDraftInstance;

    uint32_t mPlayerCount = 0;
    uint16_t mPlayers[MAX_PLAYERS] = {};

    cDBDraft();
    virtual ~cDBDraft();
    cDBDraft(const cDBDraft&) = delete;
    cDBDraft& operator=(const cDBDraft&) = delete;
};
