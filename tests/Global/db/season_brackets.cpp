// The brackets with results written by hand: seeding, home ice, series of
// one to seven games, the rounds of 16, 8 and 4 teams, the tournament's
// groups, the teams' bracket records and when a user's team is done.
#include <gtest/gtest.h>

#include <memory>

#include "Global/src/db/DBSeasonModes.h"

namespace {

// Team-table indexes of the two conferences, best seed first.
constexpr unsigned kConf0[8] = {40, 41, 42, 43, 44, 45, 46, 47};
constexpr unsigned kConf1[8] = {50, 51, 52, 53, 54, 55, 56, 57};

template <class Bracket>
class BracketTest : public ::testing::Test {
protected:
    void Start(unsigned bestOf, unsigned teams = 16)
    {
        bracket = std::make_unique<Bracket>(bestOf, teams);
        bracket->SetTeams(kConf0, kConf1);
    }
    unsigned B(unsigned team) const { return static_cast<unsigned>(bracket->GetBracketIndex(team)); }
    // Game n of a matchup, written as played with the team given the win.
    void Win(unsigned matchup, unsigned n, unsigned team, bool ot = false, bool tie = false)
    {
        tFEGame* g = bracket->GetGame(matchup, n);
        ASSERT_NE(g, nullptr);
        bool home = g->homeTeam == B(team);
        g->homeScore = tie ? 2 : home ? winnerGoals : 1;
        g->awayScore = tie ? 2 : home ? 1 : winnerGoals;
        g->ot = ot;
        g->outcome = tie ? 2 : home ? 1 : 0;
        g->gameStats[0].goals = static_cast<uint8_t>(g->homeScore);
        g->gameStats[1].goals = static_cast<uint8_t>(g->awayScore);
        bracket->UpdateTeamTotalStats(g);
    }
    // The team wins the series in the fewest games, then the bracket moves on.
    void TakeSeries(unsigned matchup, unsigned team)
    {
        unsigned need = bracket->mBestOfGamesCount / 2 + 1;
        for (unsigned n = 0; n < need; ++n)
            Win(matchup, n, team);
        bracket->SetMatchups();
    }
    unsigned Home(unsigned m, unsigned n) { return bracket->mTeams[bracket->GetGame(m, n)->homeTeam]; }
    unsigned Away(unsigned m, unsigned n) { return bracket->mTeams[bracket->GetGame(m, n)->awayTeam]; }

    std::unique_ptr<Bracket> bracket;
    unsigned winnerGoals = 3;
};

using PlayoffTest = BracketTest<cDBPlayoff>;
using TourneyTest = BracketTest<cDBTourney>;

TEST_F(PlayoffTest, TeamsAreKeptAscendingAndSeededByBracketIndex)
{
    bracket = std::make_unique<cDBPlayoff>(7, 16);
    const unsigned c0[8] = {12, 3, 7, 30, 2, 9, 11, 4};
    const unsigned c1[8] = {20, 1, 25, 22, 5, 8, 0, 6};
    bracket->SetTeams(c0, c1);
    for (unsigned i = 1; i < 16; ++i)
        EXPECT_LT(bracket->mTeams[i - 1], bracket->mTeams[i]);
    EXPECT_EQ(bracket->mTeams[bracket->mConferences[0][0]], 12u);
    EXPECT_EQ(bracket->mTeams[bracket->mConferences[1][1]], 1u);
    EXPECT_EQ(bracket->mTeams[bracket->mGroups[1][0]], 2u);
    EXPECT_EQ(bracket->mTeams[bracket->mGroups[2][3]], 22u);
    EXPECT_EQ(bracket->mCurrentRound, 0u);
    EXPECT_EQ(bracket->GetTeamTotalStats(99), nullptr);
    EXPECT_EQ(bracket->GetTeamMatchupIndex(99), 0u);
}

TEST_F(PlayoffTest, FirstRoundPairsOneWithEightAndHomeIceFollowsTheSeriesLength)
{
    struct Case {
        unsigned bestOf;
        const char* firstAtHome;
    };
    for (const Case& c : {Case{7, "FFSSFSF"}, Case{5, "FFSSF"}, Case{3, "FSF"}, Case{1, "F"}}) {
        SCOPED_TRACE(c.bestOf);
        bracket.reset();
        Start(c.bestOf);
        for (unsigned k = 0; k < 4; ++k) {
            EXPECT_EQ(Home(k, 0), kConf0[k]);
            EXPECT_EQ(Away(k, 0), kConf0[7 - k]);
            EXPECT_EQ(Home(7 + k, 0), kConf1[k]);
            EXPECT_EQ(Away(7 + k, 0), kConf1[7 - k]);
        }
        for (unsigned n = 0; n < c.bestOf; ++n)
            EXPECT_EQ(Home(3, n), c.firstAtHome[n] == 'F' ? kConf0[3] : kConf0[4]) << "game " << n;
        if (c.bestOf < 7) {
            EXPECT_EQ(bracket->mMatchups[3].games[c.bestOf].homeTeam, 0u);  // past the series: unused
        EXPECT_EQ(bracket->GetGame(4, 0), nullptr);  // no second round yet
        EXPECT_EQ(bracket->GetGame(15, 0), nullptr);
        }
        EXPECT_EQ(bracket->GetGame(0, 7), nullptr);
    }
}

TEST_F(PlayoffTest, ASeriesEndsAtItsWinsNeededAndWinnersAreReseeded)
{
    Start(7);
    for (unsigned n = 0; n < 3; ++n)
        Win(0, n, kConf0[0]);
    EXPECT_EQ(bracket->MatchupWinner(0), -1);  // three of seven decide nothing
    EXPECT_FALSE(bracket->IsMatchupWon(0));
    Win(0, 3, kConf0[0]);
    EXPECT_EQ(bracket->MatchupWinner(0), static_cast<int>(B(kConf0[0])));
    EXPECT_TRUE(bracket->IsMatchupWon(0));
    EXPECT_EQ(bracket->GetGame(0, 4)->outcome, tFEGame::NOT_PLAYED);

    // Seeds 1, 7, 3 and 5 go through: 1 v 7 and 3 v 5.
    TakeSeries(1, kConf0[6]);
    TakeSeries(2, kConf0[2]);
    TakeSeries(3, kConf0[4]);
    EXPECT_EQ(bracket->GetGame(4, 0), nullptr);  // conference 1 still plays
    for (unsigned m : {7u, 8u, 9u, 10u})
        TakeSeries(m, bracket->mTeams[bracket->GetGame(m, 0)->homeTeam]);
    EXPECT_EQ(bracket->mCurrentRound, 1u);
    bracket.get();
    EXPECT_EQ(Home(4, 0), kConf0[0]);
    EXPECT_EQ(Away(4, 0), kConf0[6]);
    EXPECT_EQ(Home(5, 0), kConf0[2]);
    EXPECT_EQ(Away(5, 0), kConf0[4]);
    EXPECT_TRUE(bracket->IsMatchupInRound(12));
    EXPECT_FALSE(bracket->IsMatchupInRound(0));
}

TEST_F(PlayoffTest, TheFinalListsConferenceZerosChampionFirstWithoutASeason)
{
    Start(1);
    unsigned loser = 0;
    for (unsigned round = 0; round < 3; ++round) {
        const unsigned* list = nullptr;
        unsigned count = bracket->RoundMatchups(round, &list);
        for (unsigned k = 0; k < count; ++k) {
            // The away team wins everything.
            unsigned away = Away(list[k], 0);
            if (round == 1 && list[k] == 11)
                loser = Home(11, 0);
            TakeSeries(list[k], away);
        }
    }
    ASSERT_EQ(bracket->mCurrentRound, 3u);
    unsigned champ0 = bracket->mTeams[bracket->MatchupWinner(6)];
    unsigned champ1 = bracket->mTeams[bracket->MatchupWinner(13)];
    EXPECT_EQ(Home(14, 0), champ0);
    EXPECT_EQ(Away(14, 0), champ1);
    bracket->mUserTeams = 1u << B(champ1) | 1u << B(loser);
    // Eliminated in the second round: its last matchup is that round's.
    EXPECT_EQ(bracket->GetTeamMatchupIndex(loser), 11u);
    EXPECT_TRUE(bracket->IsUserTeamDone(loser));
    EXPECT_FALSE(bracket->IsUserTeamDone(champ1));
    EXPECT_FALSE(bracket->AreAllUserTeamsDone());
    EXPECT_FALSE(bracket->AreUserMatchupsDone(3));
    EXPECT_EQ(bracket->GetChampion(), -1);
    TakeSeries(14, champ1);
    EXPECT_EQ(bracket->GetChampion(), static_cast<int>(champ1));
    EXPECT_TRUE(bracket->IsUserTeamDone(champ1));
    EXPECT_TRUE(bracket->AreAllUserTeamsDone());
    EXPECT_EQ(bracket->GetUserTeamCount(), 2u);
}

TEST_F(PlayoffTest, SmallerBracketsStartLater)
{
    Start(3, 8);
    EXPECT_EQ(bracket->mInitialRound, 2u);
    EXPECT_EQ(bracket->GetGame(0, 0), nullptr);  // no first round to play
    EXPECT_EQ(bracket->mCurrentRound, 1u);
    EXPECT_EQ(Home(4, 0), kConf0[0]);
    EXPECT_EQ(Away(4, 0), kConf0[3]);
    EXPECT_EQ(Home(12, 0), kConf1[1]);
    EXPECT_EQ(bracket->GetTeamMatchupIndex(kConf0[3]), 4u);

    bracket.reset();
    Start(5, 4);
    EXPECT_EQ(bracket->mInitialRound, 3u);
    EXPECT_EQ(bracket->GetGame(4, 0), nullptr);
    EXPECT_EQ(bracket->mCurrentRound, 2u);
    EXPECT_EQ(Home(6, 0), kConf0[0]);
    EXPECT_EQ(Away(13, 0), kConf1[1]);
    TakeSeries(6, kConf0[1]);
    TakeSeries(13, kConf1[0]);
    EXPECT_EQ(bracket->mCurrentRound, 3u);
    TakeSeries(14, kConf1[0]);
    EXPECT_EQ(bracket->GetChampion(), static_cast<int>(kConf1[0]));
}

TEST_F(PlayoffTest, TheRecordsOfABracketGame)
{
    Start(7);
    Win(0, 0, kConf0[0], true);  // the top seed wins at home in overtime
    const tTeamTotalStats* w = bracket->GetTeamTotalStats(kConf0[0]);
    const tTeamTotalStats* l = bracket->GetTeamTotalStats(kConf0[7]);
    EXPECT_EQ(w->wins, 1);
    EXPECT_EQ(w->homeRecord.wins, 1);
    EXPECT_EQ(l->OTlosses, 1);
    EXPECT_EQ(l->losses, 0);
    EXPECT_EQ(l->awayRecord.OTlosses, 1);
    EXPECT_EQ(l->goalsAgainst, 3);
    EXPECT_EQ(w->vsConference.wins, 1);

    // A tie is a tie in the records, but the series still gives it to the
    // second-listed team.
    Win(0, 1, kConf0[0], true, true);
    EXPECT_EQ(w->wins, 1);
    EXPECT_EQ(w->gamesPlayed, 2);
    EXPECT_EQ(l->wins, 0);
    EXPECT_EQ(w->last10Games.ties, 1);
    Win(0, 2, kConf0[7]);
    Win(0, 3, kConf0[7]);
    Win(0, 4, kConf0[7]);
    EXPECT_EQ(bracket->MatchupWinner(0), static_cast<int>(B(kConf0[7])));
}

TEST_F(PlayoffTest, LastTenCountsTheLatestRoundsFirstAndNoMoreThanTen)
{
    Start(7);
    // Seed 1 needs seven games in each of the first two rounds.
    for (unsigned n = 0; n < 7; ++n)
        Win(0, n, n < 3 ? kConf0[7] : kConf0[0]);
    for (unsigned m : {1u, 2u, 3u, 7u, 8u, 9u, 10u})
        TakeSeries(m, Home(m, 0));
    bracket->SetMatchups();
    ASSERT_EQ(bracket->mCurrentRound, 1u);
    for (unsigned n = 0; n < 5; ++n)
        Win(4, n, n < 3 ? Away(4, 0) : kConf0[0]);
    const tFETeamRecord& r = bracket->GetTeamTotalStats(kConf0[0])->last10Games;
    // Second round: 2 wins, 3 losses; then the first round's last five
    // games: four wins and a loss.
    EXPECT_EQ(r.wins + r.losses + r.OTlosses + r.ties, 10);
    EXPECT_EQ(r.wins, 6);
    EXPECT_EQ(r.losses, 4);
}

TEST_F(PlayoffTest, ABracketWithoutUserTeamsIsDone)
{
    Start(7);
    EXPECT_TRUE(bracket->AreAllUserTeamsDone());
    EXPECT_TRUE(bracket->AreUserMatchupsDone(0));
    bracket->mUserTeams = 1u << B(kConf1[2]);
    EXPECT_FALSE(bracket->AreUserMatchupsDone(0));
    EXPECT_TRUE(bracket->AreUserMatchupsDone(1));
}

TEST_F(TourneyTest, GroupsPlayARoundRobinAndFeedTheQuarterfinals)
{
    Start(3);
    const unsigned expect[6][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {0, 3}, {2, 1}};
    for (unsigned n = 0; n < 6; ++n) {
        EXPECT_EQ(Home(0, n), kConf0[expect[n][0]]);
        EXPECT_EQ(Away(0, n), kConf0[expect[n][1]]);
        EXPECT_EQ(Home(1, n), kConf0[4 + expect[n][0]]);
        EXPECT_EQ(Home(8, n), kConf1[4 + expect[n][0]]);
    }
    EXPECT_EQ(bracket->GetGamesCount(), 6u);
    EXPECT_EQ(bracket->GetGame(2, 0), nullptr);

    // Group 0: the home side wins every game but one; all played but the
    // last, the group stays open whatever the points.
    for (unsigned m : {0u, 1u, 7u, 8u})
        for (unsigned n = 0; n < 6; ++n)
            if (!(m == 0 && n == 5))
                Win(m, n, Home(m, n));
    bracket->SetMatchups();
    EXPECT_EQ(bracket->MatchupWinner(0), -1);
    EXPECT_EQ(bracket->mCurrentRound, 0u);
    Win(0, 5, Home(0, 5));
    bracket->SetMatchups();
    ASSERT_EQ(bracket->mCurrentRound, 1u);
    // Winners: t0 (3 wins), runners-up t2 (2 wins); in each group likewise.
    EXPECT_EQ(Home(2, 0), kConf0[0]);
    EXPECT_EQ(Away(2, 0), kConf0[6]);
    EXPECT_EQ(Home(3, 0), kConf0[4]);
    EXPECT_EQ(Away(3, 0), kConf0[2]);
    EXPECT_EQ(Home(3, 1), kConf0[4]);  // best of 3: home, home, away
    EXPECT_EQ(Away(3, 2), kConf0[4]);
    EXPECT_EQ(bracket->GetGamesCount(), 3u);
    // Third and fourth of a group are out.
    bracket->mUserTeams = 1u << B(kConf0[1]) | 1u << B(kConf0[0]);
    EXPECT_TRUE(bracket->IsUserTeamDone(kConf0[1]));
    EXPECT_FALSE(bracket->IsUserTeamDone(kConf0[0]));
}

TEST_F(TourneyTest, StandingsCountTiesAndHeadToHeadPoints)
{
    Start(7);
    Win(0, 0, kConf0[0], true, true);  // t0 v t1 tied after overtime
    const tTeamTotalStats* a = bracket->GetTeamTotalStats(kConf0[0]);
    const tTeamTotalStats* b = bracket->GetTeamTotalStats(kConf0[1]);
    EXPECT_EQ(a->wins, 0);
    EXPECT_EQ(b->wins, 0);
    EXPECT_EQ(a->gamesPlayed - a->wins - a->losses - a->OTlosses, 1);
    EXPECT_EQ(bracket->PointsWon(kConf0[0], kConf0[1]), 0u);  // the group is not decided yet
    for (unsigned n = 1; n < 6; ++n)
        Win(0, n, Home(0, n));
    bracket->MatchupWinner(0);
    EXPECT_EQ(bracket->PointsWon(kConf0[0], kConf0[1]), 1u);
    EXPECT_EQ(bracket->PointsWon(kConf0[1], kConf0[0]), 1u);
    EXPECT_EQ(bracket->PointsWon(kConf0[0], kConf0[2]), 2u);
    EXPECT_EQ(bracket->PointsWon(kConf0[2], kConf0[0]), 0u);
    // Equal on everything: each ranks first.
    EXPECT_TRUE(bracket->IsTeamBetter(kConf0[5], kConf0[6]));
    EXPECT_TRUE(bracket->IsTeamBetter(kConf0[6], kConf0[5]));
    EXPECT_TRUE(bracket->IsTeamBetter(kConf0[0], kConf0[1]));  // more points
    EXPECT_FALSE(bracket->IsTeamBetter(kConf0[3], kConf0[0]));
}

TEST_F(TourneyTest, KnockoutsToAFinalThatListsTheLowerRankedChampionFirst)
{
    Start(1);
    for (unsigned m : {0u, 1u, 7u, 8u})
        for (unsigned n = 0; n < 6; ++n)
            Win(m, n, Home(m, n));
    bracket->SetMatchups();
    ASSERT_EQ(bracket->mCurrentRound, 1u);
    // The group winners go through, t4 by more goals than t0.
    winnerGoals = 6;
    TakeSeries(3, kConf0[4]);
    winnerGoals = 3;
    for (unsigned m : {2u, 9u, 10u})
        TakeSeries(m, Home(m, 0));
    ASSERT_EQ(bracket->mCurrentRound, 2u);
    EXPECT_EQ(Home(4, 0), kConf0[4]);
    EXPECT_EQ(Away(4, 0), kConf0[0]);
    TakeSeries(4, kConf0[4]);
    winnerGoals = 9;  // conference 1's champion ranks better
    TakeSeries(11, Home(11, 0));
    ASSERT_EQ(bracket->mCurrentRound, 3u);
    unsigned first = Home(14, 0), second = Away(14, 0);
    EXPECT_EQ(first, kConf0[4]);
    EXPECT_TRUE(bracket->IsTeamBetter(second, first));
    EXPECT_FALSE(bracket->IsTeamBetter(first, second));
    bracket->mUserTeams = 1u << B(first);
    EXPECT_FALSE(bracket->AreAllUserTeamsDone());
    TakeSeries(14, first);
    EXPECT_EQ(bracket->GetChampion(), static_cast<int>(first));
    EXPECT_TRUE(bracket->AreAllUserTeamsDone());
}

}  // namespace
