// Small stand-ins for the season modes' stores: the season, the playoff and
// tournament brackets and the story store, each recording what the
// database asks of it.
#pragma once

#include <vector>

#include "Global/src/db/DBSeasonModes.h"

namespace dbtest {

class FakeSeason : public cDBSeason {
public:
    // The trade limits in force at each call.
    std::vector<uint32_t> tradeCalls;
    std::vector<uint8_t> tradingFlags;
    void ExecuteAITrades() override
    {
        tradeCalls.push_back(mTradePerDay * 100 + mMaxTradePerDay);
        tradingFlags.push_back(mAITrading);
    }
};

// What a bracket was asked to do, in order.
struct BracketCalls {
    std::vector<std::vector<unsigned>> log;  // {kind, round, game}
    enum { SIMULATE_ROUND, SIMULATE_ROUND_GAME, SET_MATCHUPS };
};

template <class Base>
class FakeBracket : public Base {
public:
    template <class... Args>
    explicit FakeBracket(Args... args) : Base(args...)
    {
    }
    bool userMatchupsDone = false;
    BracketCalls calls;

    int MatchupWinner(unsigned) override { return -1; }
    void SetMatchups() override { calls.log.push_back({BracketCalls::SET_MATCHUPS, 0, 0}); }
    bool AreUserMatchupsDone(unsigned) override { return userMatchupsDone; }
    bool IsMatchupInRound(unsigned) override { return true; }
    bool IsUserTeamDone(unsigned) override { return false; }
    void SimulateRoundGame(unsigned round, unsigned game, bool withUsers) override
    {
        calls.log.push_back({BracketCalls::SIMULATE_ROUND_GAME, round, game, withUsers ? 1u : 0u});
    }
    void SetRound1() override {}
    void SetRound2() override {}
    void SetRound3() override {}
    void SetRound4() override {}
};

class FakePlayoff : public FakeBracket<cDBPlayoff> {
public:
    FakePlayoff() : FakeBracket<cDBPlayoff>(7u, 16u) {}
};

class FakeTourney : public FakeBracket<cDBTourney> {
public:
    FakeTourney() : FakeBracket<cDBTourney>(7u, 16u) {}
};

}  // namespace dbtest
