// Trades between two teams' rosters, by a user or among the computer clubs
// of a season: the checks that keep both rosters legal, fair and balanced,
// and the exchange itself with its logs, jerseys and line-ups.
#pragma once

#include <cstdint>
#include <vector>

#include "Global/src/db/DBGame.h"

struct tFEPlayer;

enum eTradeError : int {
    eTRADE_OK = 0,
    eTRADE_TEAM1_MINIMUM_PLAYERS = 1,
    eTRADE_TEAM2_MINIMUM_PLAYERS = 2,
    eTRADE_TEAM1_MAXIMUM_PLAYERS = 3,
    eTRADE_TEAM2_MAXIMUM_PLAYERS = 4,
    eTRADE_TEAM1_MINIMUM_GOALIES = 5,
    eTRADE_TEAM2_MINIMUM_GOALIES = 6,
    eTRADE_TEAM1_MAXIMUM_GOALIES = 7,
    eTRADE_TEAM2_MAXIMUM_GOALIES = 8,
    eTRADE_REJECTED_UNFAIR = 9,
    eTRADE_REJECTED_HOLDOUT = 10,
    eTRADE_REJECTED_NOT_BALANCED = 11,
    eTRADE_REJECTED_SATISFIED = 12,
    eTRADE_REJECTED_STOPPED = 13,
    // A list that names an empty or unknown slot, a slot twice, or more
    // players than a trade log can hold.
    eTRADE_REJECTED_INVALID_LIST = 14,
    // The two sides give different numbers of players: only pairs can be
    // exchanged, so such a trade could never be the one that was checked.
    eTRADE_REJECTED_UNEQUAL = 15,
};

struct tTradeError {
    eTradeError error;
    uint32_t team;  // 1: the first team's check failed, 0: the second's
};

// Rating tolerance of a trade of one, two and three players each way.
extern unsigned int g1PlayerDelta;
extern unsigned int g2PlayerDelta;
extern unsigned int g3PlayerDelta;

constexpr unsigned TRADE_MAX_PLAYERS = 3;
constexpr unsigned TRADE_STYLES = 9;

class cDBTrade {
public:
    static cDBTrade* mDBTradeInstance;
    // The date written into the trade logs; the caller sets it first.
    static unsigned int mMonth;
    static unsigned int mDay;

    uint32_t mTeamIndex1 = 0;
    uint32_t mTeamType1 = 0;  // 0 computer, 1 user
    unsigned* mPlayerList1 = nullptr;
    uint32_t mPlayerCount1 = 0;
    uint32_t mTeamIndex2 = 0;
    uint32_t mTeamType2 = 0;
    unsigned* mPlayerList2 = nullptr;
    uint32_t mPlayerCount2 = 0;
    tTradeError mError = {eTRADE_OK, 0};
    uint8_t mLogic = 0;  // apply the fairness and balance checks

    // Lists hold roster slots (0-22). When the trade is made each list is
    // reordered in place, goalie slots first.
    tTradeError Trade(unsigned team1, unsigned* list1, unsigned count1, unsigned team2, unsigned* list2,
                      unsigned count2);
    bool IsTradeFair();
    bool IsTeamBalanced();
    void ExecuteTrade();
    int GetTradingPlayerCount(ePlayerType type, unsigned team, const unsigned* list, unsigned count) const;
    static unsigned GetPlayerStyle(const tFEPlayer* player);
    void UpdateJerseyNumbers(unsigned team);

    // The text a screen shows for an outcome.
    static const char* ErrorText(eTradeError error);

private:
    bool ListIsValid(unsigned team, const unsigned* list, unsigned count) const;
    // The skaters of a team by style, before and after the trade; the
    // score by which a computer club judges the change.
    int BalanceScore(unsigned team, const unsigned* given, unsigned givenCount, unsigned otherTeam,
                     const unsigned* received, unsigned receivedCount) const;
};

// One proposed or executed computer trade.
struct tTradeData {
    uint32_t mTeam1;
    uint32_t mPlayers1[TRADE_MAX_PLAYERS];  // slots while pending; the players now in them once made
    uint32_t mPlayerCount1;
    uint32_t mTeam2;
    uint32_t mPlayers2[TRADE_MAX_PLAYERS];
    uint32_t mPlayerCount2;
    uint32_t mMonth;
    uint32_t mDay;
};
static_assert(sizeof(tTradeData) == 48, "a trade record is 48 bytes");

// The computer clubs' trades: the proposals of one attempt and the trades
// made since the screens last reported them.
class cAITrading {
public:
    static std::vector<tTradeData> mTrades;
    static std::vector<tTradeData> mExecutedTrades;
    static uint32_t mTradeExecuted;

    tTradeData mCurrentTrade = {};

    // Players uids computer trades never move.
    static bool IsProtected(unsigned uid);
    static void CreateLists();
    // Fills the current trade's players for its two teams and proposes it.
    void PickPlayers();
    void ProcessTrades(unsigned month, unsigned day);
    static void ResetExecutedTrades();
};
