// Trades on the test disc's league: the checks in their order, what an
// executed trade moves, and the computer clubs' trades through the season's
// post-game update and over a whole simulated season.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBTrade.h"
#include "bWare/inc/bMath.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/Global/db/league_disc_fixture.h"

namespace {

constexpr unsigned kTeamA = 4;
constexpr unsigned kTeamB = 9;

class TradeLeagueTest : public dbtest::LeagueDiscTest {
protected:
    void SetUp() override
    {
        dbtest::LeagueDiscTest::SetUp();
        bSetRandomSeed(2004, &bDefaultSeed);
        // The tolerances, the random seed and the list of executed trades are globals that outlive
        // a test. The game-day test, for one, ends with tolerances of 3, 4 and 5, so without this
        // reset the fairness checks would depend on what ran before.
        g1PlayerDelta = 2;
        g2PlayerDelta = 4;
        g3PlayerDelta = 6;
        cAITrading::ResetExecutedTrades();
    }
    tFERoster* Roster(unsigned team) { return manager->mDBRosters->GetRoster(team); }
    tFERosterStats* Stats(unsigned team) { return manager->mDBRosters->GetRosterStats(team); }
    // A roster entry is the key GetPlayer takes, not the uid inside the player's record. Slots can
    // be empty (0xFFFF), so code that walks a whole roster checks the slot or the result first.
    tFEPlayer* At(unsigned team, unsigned slot) { return manager->mDBPlayers->GetPlayer(Roster(team)->players[slot]); }
    int Skaters(unsigned team) { return manager->mDBRosters->GetPlayerCount(team, ePLAYER_TYPE); }
    // Every skater of a team plays one style.
    void StyleAll(unsigned team, uint8_t style)
    {
        // Slots 0 and 1 belong to the goalies, so skaters run from 2 to 22. With one style
        // everywhere no trade can cost a club its last player of a style, which keeps the balance
        // check out of other tests.
        for (unsigned slot = 2; slot < 23; ++slot)
            if (tFEPlayer* p = At(team, slot))
                p->playStyle = style;
    }
    struct Snapshot {
        tFERoster roster[2];
        tFERosterStats stats[2];
    };
    Snapshot Take()
    {
        Snapshot s;
        s.roster[0] = *Roster(kTeamA);
        s.roster[1] = *Roster(kTeamB);
        s.stats[0] = *Stats(kTeamA);
        s.stats[1] = *Stats(kTeamB);
        return s;
    }
    static bool Same(const Snapshot& a, const Snapshot& b)
    {
        // Compares raw bytes, so a change to players, jersey numbers, statistics, times traded or
        // the trade log counts.
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};

// Checks what the later tests build on: goalies in slots 0 and 1, skaters from slot 2. The bounds
// admit 19 to 21 skaters, clear of the 17 at which a trade is refused.
TEST_F(TradeLeagueTest, TheDiscsRostersHoldTwoGoaliesAndRoomToTrade)
{
    for (unsigned team : {kTeamA, kTeamB}) {
        EXPECT_EQ(manager->mDBRosters->GetPlayerCount(team, eGOALIE_TYPE), 2);
        EXPECT_GE(Skaters(team), 19);
        EXPECT_LT(Skaters(team), 22);
        ASSERT_NE(At(team, 0), nullptr);
        EXPECT_TRUE(At(team, 0)->IsGoalie());
        ASSERT_NE(At(team, 2), nullptr);
        EXPECT_FALSE(At(team, 2)->IsGoalie());
    }
}

// list1 holds slots of team A and list2 slots of team B. Unused entries are zero, which is also a
// goalie's slot, so the counts decide how much of a list is meant. In the team-specific errors,
// team is 1 for the first team of the call and 0 for the second.
struct Proposal {
    const char* what;
    unsigned list1[4];
    unsigned count1;
    unsigned list2[4];
    unsigned count2;
    eTradeError error;
    uint32_t team;
};

TEST_F(TradeLeagueTest, ProposalsAreRefusedInTheOrderOfTheChecksAndMoveNothing)
{
    StyleAll(kTeamA, 0);
    StyleAll(kTeamB, 0);
    // The goalie cases show which error wins when both clubs are affected. One goalie for a skater
    // leaves A with 2 - 1 = 1 and B with 3, and A's shortage is reported. Both goalies for two
    // skaters leave A with none and B with 4, and there B's surplus is reported. The list cases
    // use 23 because the last slot is 22.
    const Proposal proposals[] = {
        {"goalie for a skater", {0}, 1, {2}, 1, eTRADE_TEAM1_MINIMUM_GOALIES, 1},
        {"skater for a goalie", {2}, 1, {1}, 1, eTRADE_TEAM2_MINIMUM_GOALIES, 0},
        {"both goalies for two skaters", {0, 1}, 2, {2, 3}, 2, eTRADE_TEAM2_MAXIMUM_GOALIES, 0},
        {"a slot past the roster", {23}, 1, {2}, 1, eTRADE_REJECTED_INVALID_LIST, 1},
        {"a slot twice", {2, 2}, 2, {3, 4}, 2, eTRADE_REJECTED_INVALID_LIST, 1},
        {"four players", {2, 3, 4, 5}, 4, {2, 3, 4, 5}, 4, eTRADE_REJECTED_INVALID_LIST, 1},
        {"nobody at all", {}, 0, {}, 0, eTRADE_REJECTED_INVALID_LIST, 0},
        {"two for one", {2, 3}, 2, {2}, 1, eTRADE_REJECTED_UNEQUAL, 1},
        {"one for nothing", {2}, 1, {}, 0, eTRADE_REJECTED_UNEQUAL, 1},
    };
    for (const Proposal& p : proposals) {
        SCOPED_TRACE(p.what);
        Snapshot before = Take();
        cDBTrade trade;
        trade.mLogic = 1;
        unsigned l1[4], l2[4];
        // Trade reorders the lists it is given, so it gets copies and the const table stays as
        // written.
        std::memcpy(l1, p.list1, sizeof l1);
        std::memcpy(l2, p.list2, sizeof l2);
        tTradeError e = trade.Trade(kTeamA, l1, p.count1, kTeamB, l2, p.count2);
        EXPECT_EQ(e.error, p.error);
        EXPECT_EQ(e.team, p.team);
        EXPECT_EQ(trade.mError.error, p.error);
        EXPECT_TRUE(Same(before, Take()));
    }
}

TEST_F(TradeLeagueTest, AnEmptySlotIsNotAPlayerToTrade)
{
    // 0xFFFF marks an empty slot. Slot 22 is within the roster's range, so the refusal comes from
    // the missing player and not from the slot number.
    Roster(kTeamB)->players[22] = 0xFFFF;
    unsigned l1[1] = {2}, l2[1] = {22};
    Snapshot before = Take();
    cDBTrade trade;
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_REJECTED_INVALID_LIST);
    EXPECT_TRUE(Same(before, Take()));
}

TEST_F(TradeLeagueTest, FairnessBetweenComputerClubsFollowsTheTolerance)
{
    StyleAll(kTeamA, 0);
    StyleAll(kTeamB, 0);
    // B's player is worth 83 - 80 = 3 points more, one beyond the g1PlayerDelta of 2 that the
    // set-up gives for one-player trades.
    At(kTeamA, 2)->overall = 80;
    At(kTeamB, 2)->overall = 83;
    unsigned l1[1] = {2}, l2[1] = {2};
    cDBTrade trade;
    trade.mLogic = 1;
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_REJECTED_UNFAIR);
    // The computer may not be underpaid by a user...
    trade.mTeamType1 = 1;
    Snapshot before = Take();
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_REJECTED_UNFAIR);
    EXPECT_TRUE(Same(before, Take()));
    // ...but a user may overpay it.
    trade.mTeamType1 = 0;
    trade.mTeamType2 = 1;
    uint16_t a = Roster(kTeamA)->players[2], b = Roster(kTeamB)->players[2];
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_OK);
    EXPECT_EQ(Roster(kTeamA)->players[2], b);
    EXPECT_EQ(Roster(kTeamB)->players[2], a);

    // Back between two computer clubs, now 83 against 80: one point more
    // of tolerance lets it through.
    trade.mTeamType2 = 0;
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_REJECTED_UNFAIR);
    // The limit is inclusive: a gap of 3 is refused at a tolerance of 2 and passes at 3. The trade
    // then undoes the earlier one, so A has its first player back.
    g1PlayerDelta = 3;
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_OK);
    EXPECT_EQ(Roster(kTeamA)->players[2], a);
}

TEST_F(TradeLeagueTest, ATradeLeavingSeventeenSkatersIsRefusedEvenWhenFair)
{
    StyleAll(kTeamA, 0);
    StyleAll(kTeamB, 0);
    // Empties slots from the end until 17 skaters are left; a slot that was already empty uses a
    // step without lowering the count. Slots 2 to 18 make 17, so the loop ends with slot 19 at the
    // latest and slot 2 stays filled for the trade.
    for (unsigned slot = 22; Skaters(kTeamA) > 17; --slot)
        Roster(kTeamA)->players[slot] = 0xFFFF;
    // Equal ratings satisfy the fairness check, so the skater count is what refuses the trade. One
    // for one keeps A at 17: the count afterwards matters, not whether it falls.
    At(kTeamA, 2)->overall = 70;
    At(kTeamB, 2)->overall = 70;
    unsigned l1[1] = {2}, l2[1] = {2};
    cDBTrade trade;
    trade.mLogic = 1;
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_TEAM1_MINIMUM_PLAYERS);
    tTradeError e = trade.Trade(kTeamB, l2, 1, kTeamA, l1, 1);
    EXPECT_EQ(e.error, eTRADE_TEAM2_MINIMUM_PLAYERS);
    EXPECT_EQ(e.team, 0u);
}

TEST_F(TradeLeagueTest, AComputerClubKeepsItsOnlyPlayerOfAStyleUnlessItGainsOne)
{
    StyleAll(kTeamA, 0);
    StyleAll(kTeamB, 0);
    At(kTeamA, 5)->playStyle = 1;  // A's only style 1
    At(kTeamB, 6)->playStyle = 2;  // B's only style 2
    for (unsigned slot : {2u, 5u, 6u}) {
        At(kTeamA, slot)->overall = 75;
        At(kTeamB, slot)->overall = 75;
    }
    cDBTrade trade;
    trade.mLogic = 1;
    // A gives its one style 1 player for a style 0 player, of which it has plenty. It loses a
    // style and gains none, so the computer's club refuses, and the error points to the first
    // side.
    unsigned l1[1] = {5}, l2[1] = {2};
    tTradeError e = trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1);
    EXPECT_EQ(e.error, eTRADE_REJECTED_NOT_BALANCED);
    EXPECT_EQ(e.team, 1u);
    // A user's club may unbalance itself.
    trade.mTeamType1 = 1;
    Snapshot before = Take();
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_OK);
    EXPECT_FALSE(Same(before, Take()));
}

// Each club gives up a style and gets one it did not have: A goes from styles 0 and 1 to 0 and 2,
// B from 0 and 2 to 0 and 1.
TEST_F(TradeLeagueTest, LosingAStyleForOneItLackedIsAcceptedByBothComputerClubs)
{
    StyleAll(kTeamA, 0);
    StyleAll(kTeamB, 0);
    At(kTeamA, 5)->playStyle = 1;
    At(kTeamB, 6)->playStyle = 2;
    At(kTeamA, 5)->overall = 75;
    At(kTeamB, 6)->overall = 75;
    cDBTrade trade;
    trade.mLogic = 1;
    unsigned l1[1] = {5}, l2[1] = {6};
    EXPECT_EQ(trade.Trade(kTeamA, l1, 1, kTeamB, l2, 1).error, eTRADE_OK);
    EXPECT_EQ(At(kTeamA, 5)->playStyle, 2);
    EXPECT_EQ(At(kTeamB, 6)->playStyle, 1);
}

TEST_F(TradeLeagueTest, AnExecutedTradeMovesEverythingThatTravelsWithThePlayers)
{
    // Trade stamps the log entry with these static values. Months count from 0, so 11 is December,
    // as October is 9 in the season tests.
    cDBTrade::mMonth = 11;
    cDBTrade::mDay = 20;
    // These values must follow the players between A's slot 3 and B's slot 4: 7 goals and one
    // earlier trade go to B, 5 playoff assists come to A.
    Stats(kTeamA)->season[3].goals = 7;
    Stats(kTeamB)->season[1].goals = 0;
    Stats(kTeamB)->playoff[4].assists = 5;
    Stats(kTeamA)->timesTraded[3] = 1;
    // A's incoming skater wears the number of A's best skater; the newcomer
    // is rated lower and gets a new number.
    At(kTeamA, 2)->overall = 99;
    At(kTeamB, 4)->overall = 50;
    Roster(kTeamB)->jerseys[4] = Roster(kTeamA)->jerseys[2];
    manager->mDBTeams->GetTeam(kTeamA)->overall = 0;

    const uint16_t aGoalie = Roster(kTeamA)->players[1], aSkater = Roster(kTeamA)->players[3];
    const uint16_t bGoalie = Roster(kTeamB)->players[1], bSkater = Roster(kTeamB)->players[4];
    const uint8_t aGoalieJersey = Roster(kTeamA)->jerseys[1];
    // Taken before the trade because At would afterwards return the newcomer. GetRosterIndex
    // searches by uid, not by roster entry.
    const unsigned aSkaterUid = At(kTeamA, 3)->uid;
    // Skater first in the lists: the exchange pairs the goalies anyway.
    unsigned l1[2] = {3, 1}, l2[2] = {4, 1};
    cDBTrade trade;
    ASSERT_EQ(trade.Trade(kTeamA, l1, 2, kTeamB, l2, 2).error, eTRADE_OK);
    // The lists come back sorted, which puts goalie slots ahead of skaters. Entries are paired by
    // position: 1 with 1 and 3 with 4.
    EXPECT_EQ(l1[0], 1u);
    EXPECT_EQ(l1[1], 3u);
    EXPECT_EQ(l2[0], 1u);
    EXPECT_EQ(l2[1], 4u);

    EXPECT_EQ(Roster(kTeamA)->players[1], bGoalie);
    EXPECT_EQ(Roster(kTeamB)->players[1], aGoalie);
    EXPECT_EQ(Roster(kTeamA)->players[3], bSkater);
    EXPECT_EQ(Roster(kTeamB)->players[4], aSkater);
    EXPECT_EQ(Roster(kTeamB)->jerseys[1], aGoalieJersey);
    EXPECT_EQ(Stats(kTeamB)->season[4].goals, 7);
    EXPECT_EQ(Stats(kTeamA)->playoff[3].assists, 5);
    // The count travels and rises by one: A's slot 3 had 1, so the player shows 2 in B's slot 4,
    // while the newcomers start at 1.
    EXPECT_EQ(Stats(kTeamB)->timesTraded[4], 2);
    EXPECT_EQ(Stats(kTeamA)->timesTraded[3], 1);
    EXPECT_EQ(Stats(kTeamA)->timesTraded[1], 1);

    // The renumbered newcomer and no clash left on either roster.
    EXPECT_NE(Roster(kTeamA)->jerseys[3], Roster(kTeamA)->jerseys[2]);
    for (unsigned team : {kTeamA, kTeamB}) {
        for (unsigned i = 0; i < 23; ++i) {
            for (unsigned j = i + 1; j < 23; ++j) {
                if (At(team, i) && At(team, j)) {
                    EXPECT_NE(Roster(team)->jerseys[i], Roster(team)->jerseys[j]) << team << " " << i << " " << j;
                }
            }
        }
    }

    // Both logs carry the same newest entry, oriented from the first team.
    for (unsigned team : {kTeamA, kTeamB}) {
        const tFETradeSummary& t = Stats(team)->trades[0];
        EXPECT_EQ(t.fromTeam, kTeamA);
        EXPECT_EQ(t.toTeam, kTeamB);
        EXPECT_EQ(t.fromPlayers[0], aGoalie);
        EXPECT_EQ(t.fromPlayers[1], aSkater);
        EXPECT_EQ(t.fromPlayers[2], 0xFFFF);
        EXPECT_EQ(t.toPlayers[0], bGoalie);
        EXPECT_EQ(t.toPlayers[1], bSkater);
        EXPECT_EQ(t.count, 1);
        EXPECT_EQ(t.month, 11);
        EXPECT_EQ(t.day, 20);
    }
    EXPECT_EQ(std::memcmp(&Stats(kTeamA)->trades[0], &Stats(kTeamB)->trades[0], sizeof(tFETradeSummary)), 0);

    // A second trade pushes the first down and counts on.
    unsigned m1[1] = {5}, m2[1] = {5};
    ASSERT_EQ(trade.Trade(kTeamA, m1, 1, kTeamB, m2, 1).error, eTRADE_OK);
    EXPECT_EQ(Stats(kTeamA)->trades[0].count, 2);
    EXPECT_EQ(Stats(kTeamA)->trades[1].fromPlayers[0], aGoalie);

    // The line-ups hold only players of their own roster, and the ratings
    // were worked out again.
    for (unsigned team : {kTeamA, kTeamB}) {
        const tFELineup* l = manager->mDBLineups->GetLineup(team);
        for (const tFEForwardLine& line : l->forwards)
            for (uint16_t uid : line.skaters) {
                // A place in a line may be empty, but the goalie's place below gets no such
                // exception, since each roster still has two goalies.
                if (uid != 0xFFFF) {
                    EXPECT_NE(manager->mDBRosters->GetRosterIndex(team, uid), DB_EMPTY_UID);
                }
            }
        EXPECT_NE(manager->mDBRosters->GetRosterIndex(team, l->goalie), DB_EMPTY_UID);
    }
    EXPECT_EQ(manager->mDBRosters->GetRosterIndex(kTeamA, aSkaterUid), DB_EMPTY_UID);
    EXPECT_GT(manager->mDBTeams->GetTeam(kTeamA)->overall, 0);
}

TEST_F(TradeLeagueTest, ARenumberingReachesPlayersBehindAnEmptySlot)
{
    // Makes a gap between the two clashing players in slots 2 and 22. A search that stopped at the
    // first empty slot would not reach slot 22 and would leave the clash.
    Roster(kTeamA)->players[10] = 0xFFFF;
    At(kTeamA, 2)->overall = 99;
    At(kTeamA, 22)->overall = 40;
    Roster(kTeamA)->jerseys[22] = Roster(kTeamA)->jerseys[2];
    cDBTrade trade;
    trade.UpdateJerseyNumbers(kTeamA);
    EXPECT_NE(Roster(kTeamA)->jerseys[22], Roster(kTeamA)->jerseys[2]);
}

TEST_F(TradeLeagueTest, TwoComputerClubsInASeasonTradeOnePlayerOfEachKindAtMost)
{
    // Trade takes no season argument, yet the one created here brings the limit into force: two
    // skaters for two are stopped, while a goalie and a skater for the same pass.
    cDBSeason* season = new cDBSeason;
    ASSERT_TRUE(manager->mDBSchedule->CreateSchedule(82));
    season->Create(nullptr, nullptr, nullptr);
    StyleAll(kTeamA, 0);
    StyleAll(kTeamB, 0);
    cDBTrade trade;
    unsigned l1[2] = {2, 3}, l2[2] = {2, 3};
    EXPECT_EQ(trade.Trade(kTeamA, l1, 2, kTeamB, l2, 2).error, eTRADE_REJECTED_STOPPED);
    unsigned g1[2] = {0, 3}, g2[2] = {0, 3};
    EXPECT_EQ(trade.Trade(kTeamA, g1, 2, kTeamB, g2, 2).error, eTRADE_OK);
    // With a user's club involved the rule does not apply.
    season->mUserTeams = 1u << season->SlotOf(kTeamA);
    unsigned u1[2] = {4, 5}, u2[2] = {4, 5};
    EXPECT_EQ(trade.Trade(kTeamA, u1, 2, kTeamB, u2, 2).error, eTRADE_OK);
}

// ---------------------------------------------------------------------------

class AITradeTest : public TradeLeagueTest {
protected:
    void SetUp() override
    {
        TradeLeagueTest::SetUp();
        season = new cDBSeason;
        ASSERT_TRUE(manager->mDBSchedule->CreateSchedule(82));
        season->mUserTeams = 1u << kUserSlot;
        season->Create(nullptr, nullptr, nullptr);
        season->mSchedule = manager->mDBSchedule;
    }
    // Every game before n played, so the first unplayed one is n.
    void PlayUpTo(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            manager->mDBSchedule->GetGame(i)->outcome = 1;
    }
    unsigned FirstGameOn(unsigned month, unsigned minDay)
    {
        // Walks the schedule in index order. If no game fits, the test is marked failed and 0
        // returned, because the ASSERT macros need a void function.
        for (unsigned i = 0; i < manager->mDBSchedule->GetGameCount(); ++i) {
            const tFEGame* g = manager->mDBSchedule->GetGame(i);
            if (g->month == month && g->day >= minDay)
                return i;
        }
        ADD_FAILURE() << "no game on that date";
        return 0;
    }
    // Many attempts, as the post-game update makes them.
    void Attempts(int n)
    {
        season->mAITrading = 1;
        // A day allows three attempts, as the allowance test shows. Changing the stored month
        // makes the season open a new day; otherwise the later attempts would end without a draw.
        for (int i = 0; i < n; ++i) {
            season->mTradeMonth = 0;  // a new day each time
            season->ExecuteAITrades();
        }
        season->mAITrading = 0;
    }
    void CheckLegal()
    {
        // Collects players over all 30 clubs, so a player on two rosters is caught as well as one
        // listed twice on the same roster.
        std::set<uint16_t> seen;
        for (unsigned team = 0; team < 30; ++team) {
            EXPECT_EQ(manager->mDBRosters->GetPlayerCount(team, eGOALIE_TYPE), 2) << team;
            int skaters = Skaters(team);
            EXPECT_GE(skaters, 18) << team;
            EXPECT_LT(skaters, 22) << team;
            for (unsigned slot = 0; slot < 23; ++slot) {
                uint16_t p = Roster(team)->players[slot];
                if (p == 0xFFFF)
                    continue;
                EXPECT_TRUE(seen.insert(p).second) << "player " << p << " twice";
                EXPECT_EQ(At(team, slot)->IsGoalie(), slot < 2) << team << " " << slot;
            }
        }
    }
    static constexpr unsigned kUserSlot = 7;
    cDBSeason* season = nullptr;
};

TEST_F(AITradeTest, NoTradesBeforeMidOctoberAfterTheDeadlineOrWithoutTradeLogic)
{
    // The schedule opens in October: its first game is before the 15th.
    ASSERT_EQ(manager->mDBSchedule->GetGame(0)->month, 9u);
    ASSERT_LT(manager->mDBSchedule->GetGame(0)->day, 15u);
    Attempts(200);
    EXPECT_EQ(cAITrading::mTradeExecuted, 0u);

    PlayUpTo(FirstGameOn(11, 0));
    season->mTradeLogic = 0;
    Attempts(200);
    EXPECT_EQ(cAITrading::mTradeExecuted, 0u);

    season->mTradeLogic = 1;
    season->mDeadlineDate = 0;  // reached once the user's next game is outside February to October
    // The user's last game in December counts as past the deadline.
    ASSERT_TRUE(season->IsTradeDeadlineReached());
    Attempts(200);
    EXPECT_EQ(cAITrading::mTradeExecuted, 0u);
    season->mTradeDeadline = 0;
    // The same date and number of attempts as before, with only the deadline rule switched off.
    // That trades now happen shows that the zeros above came from the rules and not from chance.
    Attempts(200);
    EXPECT_GT(cAITrading::mTradeExecuted, 0u);
}

TEST_F(AITradeTest, UserClubsProtectedAndThriceTradedPlayersNeverMove)
{
    PlayUpTo(FirstGameOn(11, 0));
    season->mTradeDeadline = 0;
    const unsigned user = season->mTeams[kUserSlot];
    const tFERoster userRoster = *Roster(user);
    // Give three clubs a protected player and a thrice-traded one.
    const unsigned protectedUids[] = {2077, 866, 672};
    std::set<uint16_t> keep;
    for (unsigned k = 0; k < 3; ++k) {
        unsigned team = season->mTeams[k * 3 + 1];
        // Only the uid in the player's record changes, not the roster entry, so keep stores the
        // entries.
        At(team, 4)->uid = static_cast<uint16_t>(protectedUids[k]);
        Stats(team)->timesTraded[5] = 3;
        keep.insert(Roster(team)->players[4]);
        keep.insert(Roster(team)->players[5]);
    }
    Attempts(600);
    // Without at least one trade, the checks that nobody moved would prove nothing.
    EXPECT_GT(cAITrading::mTradeExecuted, 0u);
    EXPECT_EQ(std::memcmp(&userRoster, Roster(user), sizeof userRoster), 0);
    for (unsigned k = 0; k < 3; ++k) {
        unsigned team = season->mTeams[k * 3 + 1];
        EXPECT_TRUE(keep.count(Roster(team)->players[4]));
        EXPECT_TRUE(keep.count(Roster(team)->players[5]));
    }
    ASSERT_FALSE(cAITrading::mExecutedTrades.empty());
    EXPECT_EQ(cAITrading::mExecutedTrades.size(), cAITrading::mTradeExecuted);
    // Each record names the players now in the traded slots.
    const tTradeData& t = cAITrading::mExecutedTrades.back();
    EXPECT_FALSE(season->IsUserTeam(t.mTeam1));
    EXPECT_EQ(t.mMonth, 11u);
    for (unsigned k = 0; k < t.mPlayerCount1; ++k)
        EXPECT_NE(manager->mDBRosters->GetRosterIndex(t.mTeam1, manager->mDBPlayers->GetPlayer(t.mPlayers1[k])->uid),
                  DB_EMPTY_UID);
    cAITrading::ResetExecutedTrades();
    EXPECT_EQ(cAITrading::mTradeExecuted, 0u);
    EXPECT_TRUE(cAITrading::mExecutedTrades.empty());
    CheckLegal();
}

TEST_F(AITradeTest, TheUsersGameDayMakesSixAttemptsOnTheNextUnplayedDate)
{
    const unsigned n = FirstGameOn(11, 0);
    PlayUpTo(n);
    season->mTradeDeadline = 0;
    const tFEGame* next = manager->mDBSchedule->GetGame(n);
    // The match that was just played is the user's game at index n - 1.
    manager->mDBSchedule->mData.mGameIndex = n - 1;
    tFEGame* played = manager->mDBSchedule->GetGame(n - 1);
    // PlayUpTo marked this game as played, so it is opened again for the post-game update to enter
    // its result.
    played->outcome = tFEGame::NOT_PLAYED;
    const unsigned afterPlayed = n;
    cDBGame* game = manager->mDBGame;
    // The schedule stores season slots and the match club numbers, so the teams go through mTeams.
    game->mGameTeams[eHOME] = season->mTeams[played->homeTeam];
    game->mGameTeams[eAWAY] = season->mTeams[played->awayTeam];
    game->mGameData->score[eHOME] = 3;
    game->mGameData->score[eAWAY] = 1;
    game->PostGameSeasonStats();
    EXPECT_TRUE(played->IsPlayed());
    EXPECT_EQ(manager->mDBSchedule->GetLastUnplayedGameIndex(), afterPlayed);
    // One attempt opens the day and five more follow on it.
    EXPECT_EQ(season->mTradeMonth, next->month);
    EXPECT_EQ(season->mTradeDay, next->day);
    EXPECT_EQ(season->mTradePerDay, MAX_TRADE_PER_DAY);
    EXPECT_EQ(season->mMaxTradePerDay, MAX_TRADE_PER_DAY);
    EXPECT_EQ(season->mAITrading, 0);
    for (const tTradeData& t : cAITrading::mExecutedTrades) {
        EXPECT_EQ(t.mMonth, next->month);
        EXPECT_EQ(t.mDay, next->day);
    }
    EXPECT_LE(cAITrading::mTradeExecuted, 6u);
    // Computer trades leave the tolerances widened.
    EXPECT_EQ(g1PlayerDelta, 3u);
    EXPECT_EQ(g2PlayerDelta, 4u);
    EXPECT_EQ(g3PlayerDelta, 5u);
}

TEST_F(AITradeTest, ADayAllowsOneAttemptAndTheDaysAllowanceMore)
{
    PlayUpTo(FirstGameOn(11, 0));
    season->mTradeDeadline = 0;
    season->mAITrading = 1;
    // The first call opens the day and sets the allowance; two more use it up, which makes three
    // attempts a day.
    season->ExecuteAITrades();
    EXPECT_EQ(season->mTradePerDay, MAX_TRADE_PER_DAY);
    season->ExecuteAITrades();
    season->ExecuteAITrades();
    EXPECT_EQ(season->mTradePerDay, 0u);
    // A random draw would change the seed, so an equal value afterwards shows that the fourth call
    // drew nothing.
    const unsigned seed = bDefaultSeed;
    season->ExecuteAITrades();  // nothing left today: no draw at all
    EXPECT_EQ(bDefaultSeed, seed);
    season->mAITrading = 0;
}

TEST_F(AITradeTest, ASeasonWithComputerTradingKeepsEveryRosterLegal)
{
    season->mTradeDeadline = 0;
    cDBSchedule* schedule = manager->mDBSchedule;
    unsigned total = 0;
    // Day by day: the day's games simulated, then the day's trades.
    for (unsigned i = 0; i < schedule->GetGameCount(); i += 15) {
        season->SimulateGames(i, true);
        season->mAITrading = 1;
        for (int k = 0; k < 3; ++k)
            season->ExecuteAITrades();
        season->mAITrading = 0;
        total += cAITrading::mTradeExecuted;
        cAITrading::ResetExecutedTrades();
    }
    EXPECT_GT(total, 10u);
    CheckLegal();
}

} // namespace
