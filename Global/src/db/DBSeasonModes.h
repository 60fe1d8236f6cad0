// The season modes' stores as the database sees them: the running season,
// the bracket of a playoff or tournament, the match simulator and the
// fantasy draft. The database records played games into them and the
// statistics sort lists their teams and figures; the season modes derive
// them and give the operations only they can answer.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Global/src/db/DBDraft.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonTypes.h"

// The trades the computer clubs may make on one day of a season.
constexpr uint32_t MAX_TRADE_PER_DAY = 2;

class cDBPlayoff;

// The running season: its 30 teams with their totals, conferences and
// divisions, and the computer clubs' trading. While one exists the database
// runs in backup mode, so that the league comes back as it was when the
// season ends.
class cDBSeason {
public:
    static constexpr unsigned NUM_TEAMS = 30;
    static constexpr unsigned ALL_STAR_HOME = 36;
    static constexpr unsigned ALL_STAR_AWAY = 37;
    static cDBSeason* mDBSeasonInstance;

    cDBSchedule* mSchedule = nullptr;
    uint32_t mTeams[NUM_TEAMS] = {};  // team-table indexes; a game's team bytes index this list
    uint32_t mUserTeams = 0;          // bit n: the team of slot n is a user's
    uint32_t mConferences[2][15] = {};
    uint32_t mDivisions[NUM_DIVISIONS][5] = {};
    tTeamTotalStats mTeamStats[NUM_TEAMS] = {};
    uint32_t mPlayoffLength = 7;
    cDBPlayoff* mPlayoff = nullptr;
    uint32_t mDeadlineDate = 5;
    uint8_t mTradeLogic = 1;
    uint8_t mTradeDeadline = 1;
    uint8_t mTradeDeadlineMessageDisplayed = 0;
    uint8_t mAITrading = 0;
    uint8_t mSeasonCreated = 0;
    uint8_t mFantasyDraft = 0;
    uint32_t mTradeMonth = 0;
    uint32_t mTradeDay = 0;
    uint32_t mTradePerDay = MAX_TRADE_PER_DAY;
    uint32_t mMaxTradePerDay = MAX_TRADE_PER_DAY;

    // Slot n holds team n, in the conference and division of its record,
    // until the season is set up. Every roster's statistics start at 0.
    cDBSeason();
    virtual ~cDBSeason();
    cDBSeason(const cDBSeason&) = delete;
    cDBSeason& operator=(const cDBSeason&) = delete;

    // Each list that is given replaces the season's (30 slots, 2 x 15
    // conference slots, 6 x 5 division slots).
    void Create(const unsigned* teams, const unsigned* conferences, const unsigned* divisions);

    // The slot of a team-table index, or the index itself when it has none.
    unsigned GetMappedTeamIndex(unsigned team) const;
    bool IsTeamInSeason(unsigned team) const;
    bool IsUserTeam(unsigned team) const;
    // Null for a team that does not play the season.
    tTeamTotalStats* GetTeamTotalStats(unsigned team);
    const tTeamTotalStats* GetTeamTotalStats(unsigned team) const;
    // Adds a played schedule game to both teams' totals.
    void UpdateTeamTotalStats(const tFEGame* game);
    void UpdateVsConference(const tFEGame* game, unsigned slot);
    // Rates the season's 30 teams again from their rosters and line-ups.
    void CalcTeamAttributes();

    // Standings. Points are kept in a byte, as the screens show them.
    unsigned Points(unsigned team) const;
    unsigned MaxPoints(unsigned team) const;
    void SortDivisions();
    void SortConferences();
    // 1-15 after sorting; 0 for a team outside the season.
    unsigned GetConferenceStanding(unsigned team);
    bool IsTeamBetter(unsigned a, unsigned b) const;
    unsigned PointsWon(unsigned a, unsigned b) const;
    // On the lists as they stand: the caller sorts first.
    bool HasTeamClinchedPlayoff(unsigned team) const;
    bool HasTeamClinchedConference(unsigned team) const;
    bool HasTeamClinchedDivision(unsigned team) const;
    bool HasUserTeamClinchedPlayoff() const;
    // Every user slot has played all its games.
    bool AreAllUserTeamsDone() const;

    // The two all-star teams (36 and 37) from the league's best.
    void BuildAllStarTeams();
    // The players nobody in the season holds become its free agents.
    void BuildFreeAgentList();
    bool IsTradeDeadlineReached() const;
    // The sixteen best teams go into a playoff bracket; false when the
    // bracket could not be made (one is already running).
    bool CreatePlayoff();
    // Simulates every game still to play when the users' teams have played
    // all theirs; true when the schedule is complete.
    bool FinishSimulatingSeason();
    // Simulates the unplayed games before schedule index end, in order,
    // leaving the users' games unless withUsers; the number simulated.
    unsigned SimulateGames(unsigned end, bool withUsers);

    // At most one trade attempt among two computer clubs, on the date of the
    // schedule's first unplayed game: one on a new day, then as many more
    // that day as mMaxTradePerDay allows.
    virtual void ExecuteAITrades();

    // The conference (0 or 1) of a slot's team.
    unsigned SlotConference(unsigned slot) const;
    int SlotOf(unsigned team) const;
};

// The bracket of a playoff or a tournament: the data the database records
// played games into, and the operations each kind of bracket defines.
class cDBDataTree {
public:
    static constexpr unsigned MAX_TEAMS = 16;
    static constexpr unsigned NUM_MATCHUPS = PLAYOFF_MATCHUPS;
    static constexpr unsigned FINAL = 14;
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

    // The two conferences' teams (team-table indexes, eight each, best seed
    // first); the first round is built from them.
    bool SetTeams(const unsigned* conference0, const unsigned* conference1);

    // Bracket index of a team-table index; -1 when it is not in the bracket.
    int GetBracketIndex(unsigned team) const;
    // Null when the matchup is not set or n is past its games.
    tFEGame* GetGame(unsigned matchup, unsigned n);
    bool IsUserTeam(unsigned team) const;
    unsigned GetUserTeamCount() const;
    // Every user team of the bracket is done (out, or through to the end);
    // true for a bracket without a user team.
    bool AreAllUserTeamsDone();
    bool IsMatchupWon(unsigned matchup) const;
    tTeamTotalStats* GetTeamTotalStats(unsigned team);
    // Games in a series of the current round.
    unsigned GetGamesCount() const;
    // The open series the team plays, else the last one it played; 0 when none.
    unsigned GetTeamMatchupIndex(unsigned team) const;
    // Adds a played game to both teams' totals.
    void UpdateTeamTotalStats(const tFEGame* game);
    // Every game number of the round, then the next matchups.
    void SimulateRound(unsigned round, bool withUsers);
    // The winner of the final as a team-table index; -1 while it is open.
    int GetChampion();

    // The rules of each kind of bracket.
    virtual int MatchupWinner(unsigned) { return -1; }
    // Decides every open matchup, then builds the next rounds.
    virtual void SetMatchups();
    virtual bool AreUserMatchupsDone(unsigned) { return false; }
    // The matchup is one of the current round's.
    virtual bool IsMatchupInRound(unsigned matchup);
    virtual bool IsUserTeamDone(unsigned) { return false; }
    // Game number n of every open matchup of the round, simulated as the
    // bracket's kind of game.
    virtual void SimulateRoundGame(unsigned round, unsigned game, bool withUsers);
    virtual void SetRound1() {}
    virtual void SetRound2() {}
    virtual void SetRound3() {}
    virtual void SetRound4() {}

    // The matchups of a round (0-3) in their order; the count.
    unsigned RoundMatchups(unsigned round, const unsigned** list) const;

protected:
    // Only as a playoff or a tournament.
    cDBDataTree(eTourneyType type, unsigned bestOf, unsigned teamCount);

    unsigned WinsNeeded() const;
    // Done once its series is decided: beaten, or through the final.
    bool DoneAfter(unsigned matchup, unsigned team);
    // The series decision both kinds share: the first team of game 0
    // against the second; a tie goes to the second.
    int SeriesWinner(unsigned matchup);
    // Sets a series between two bracket indexes; homeFirst[g] says whether
    // the first team is at home in game g.
    void BuildSeries(unsigned matchup, unsigned first, unsigned second, const bool* homeFirst);
    // Simulates game number n of every open matchup in the list.
    void SimulateGames(const unsigned* matchups, unsigned count, unsigned n, bool withUsers, int simType);
    void UpdateVsConference(const tFEGame* game, unsigned index);
    void UpdateLast10Games();
    bool AllSet(std::initializer_list<unsigned> matchups) const;
    bool AllOver(std::initializer_list<unsigned> matchups) const;
};

// The league's playoffs: a series is found by its first game alone.
class cDBPlayoff : public cDBDataTree {
public:
    cDBPlayoff(unsigned bestOf, unsigned teamCount);
    unsigned GetTeamMatchupIndex(unsigned team) const;

    int MatchupWinner(unsigned matchup) override;
    bool AreUserMatchupsDone(unsigned round) override;
    bool IsUserTeamDone(unsigned team) override;
    void SetRound1() override;
    void SetRound2() override;
    void SetRound3() override;
    void SetRound4() override;

private:
    void Build(unsigned matchup, unsigned first, unsigned second);
};

// The tournament: four groups of four, then knockout series.
class cDBTourney : public cDBDataTree {
public:
    cDBTourney(unsigned bestOf, unsigned teamCount) : cDBDataTree(eTourney_ROUND_ROBIN, bestOf, teamCount) {}

    int MatchupWinner(unsigned matchup) override;
    bool AreUserMatchupsDone(unsigned round) override;
    bool IsUserTeamDone(unsigned team) override;
    void SetRound1() override;
    void SetRound2() override;
    void SetRound3() override;
    void SetRound4() override;

    // Team-table indexes; equal on everything counts the first as better.
    bool IsTeamBetter(unsigned a, unsigned b);
    unsigned PointsWon(unsigned a, unsigned b) const;
    void SortGroups();
    void SortConferences();
    void SortGroupings();

private:
    void Build(unsigned matchup, unsigned first, unsigned second);
    void SortBracketList(uint32_t* list, unsigned count);
};

enum eSIM_TYPE : int {
    eSIM_SEASON = 0,
    eSIM_PLAYOFF = 1,
    eSIM_TOURNEY = 2,
};

enum eSIMULATOR_STATE : int {
    eIDLE = 0,
    eDECIDE_SCORE = 1,
    eASSIGN_STATS = 2,
};

// A side's working totals while a game is simulated.
struct tExtraTeamStats {
    float fTotalIceTime;
    int32_t nActivePlayers;
    int32_t nShots;
    int32_t nPowerPlays;
    int32_t nShortHanded;
    int32_t nFaceoffs;
    float fCheckingRating;
    float fReceiveCheckRating;
    float fShootingRating;
    uint16_t nAggressionRating;
    int32_t nAssistRating;
    int32_t nDefensiveRating;
    int32_t nScoringRating;
};

// A line-up slot's working ratings while a game is simulated.
struct tExtraPlayerStats {
    float fIceTime;
    float fCheckingRating;
    float fReceiveCheckRating;
    float fShootingRating;
    uint16_t nAggressionRating;
    int32_t nAssistingRating;
    int32_t nDefensiveRating;
    int32_t nScoringRating;
};

struct tGameSettings;

// The match simulator: the result and the whole box score of a game nobody
// plays, from the teams' and players' ratings. Shared by reference count.
class cDBSimulator {
public:
    static constexpr int SLOTS = 23;
    static constexpr int SKATER_SLOTS = 21;
    static constexpr int STARTER = 21;
    static constexpr int BACKUP = 22;
    static cDBSimulator* mDBSimulatorInstance;
    static uint32_t mReferenceCount;

    tFEGame* mGame = nullptr;
    tFEGame mSimulatedGame = {};  // its team bytes index the season's or the bracket's list
    uint32_t mHomeTeam = 0;
    uint32_t mAwayTeam = 0;
    eSIMULATOR_STATE mState = eIDLE;
    uint32_t mSimType = eSIM_SEASON;
    int32_t mPlayerCount[2] = {};
    tFEPlayer* mPlayers[2][SLOTS] = {};
    uint32_t mRosterIndex[2][SLOTS] = {};
    tGameSettings* mGameSettings = nullptr;
    tPlayerGameStats mPlayerStats[2][SLOTS] = {};
    tExtraTeamStats mExtraTeamStats[2] = {};
    tExtraPlayerStats mExtraPlayerStats[2][SLOTS] = {};
    bool mBound = false;  // the game's teams were found

    // Reseeds the shared random stream from the clock.
    cDBSimulator();
    virtual ~cDBSimulator();
    cDBSimulator(const cDBSimulator&) = delete;
    cDBSimulator& operator=(const cDBSimulator&) = delete;

    // The sharing protocol: Acquire takes a reference (creating the
    // simulator when there is none), Release gives it back.
    static cDBSimulator* Acquire();
    static void Release();

    void Simulate(tFEGame* game, eSIM_TYPE type);
    // Computes the bound game in one call; nothing while idle.
    void Service();

    // The statistics of a player (player-table index) in a side's line-up;
    // null when he is not in it.
    tPlayerGameStats* GetPlayerStats(eSIDES side, unsigned short player);

private:
    void Compute();
    void Sort(eSIDES side, int field);
    void DecideScore();
    void CalculateIcetime(eSIDES side);
    void PickGameStar();
    void AssignTeamStats();
    void AssignSpecialStats();
    void AssignShots(eSIDES side);
    void AssignPoints(eSIDES side);
    void AssignPlusMinus(eSIDES side, int kind, int* list);
    void AssignPasses(eSIDES side);
    void AssignPims();
    void AssignHits(eSIDES side);
    void AssignFights();
    void AssignFaceoffs();
    void AssignBlockShots(eSIDES side);
    void AggressionRatings();
    int Score(eSIDES side) const;
    bool Plays(eSIDES side, int slot) const;
    int Visited(eSIDES side) const;
};
