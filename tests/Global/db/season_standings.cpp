// The season's standings with results written by hand: points and their
// tie-breaks, the division leaders' places, the three clinching tests, the
// record against the own conference and the trade deadline. Without the
// league's team records each division holds five slots in order (0-4,
// 5-9, ...), so conference 0 is slots 0-14.
#include <gtest/gtest.h>

#include <memory>

#include "Global/src/db/DBSeasonModes.h"

namespace {

class StandingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        schedule = std::make_unique<cDBSchedule>("fe\\none.db");
        schedule->mData.mLength = 82;
        season = std::make_unique<cDBSeason>();
    }
    void TearDown() override
    {
        season.reset();
        schedule.reset();
    }
    // A played game between two slots, added to the standings.
    void Play(unsigned home, unsigned away, unsigned hs, unsigned as, bool ot = false)
    {
        tFEGame& g = schedule->mData.mGamesDB[schedule->mData.mDefaultGamesCount++];
        g = {};
        g.homeTeam = home;
        g.awayTeam = away;
        g.homeScore = hs;
        g.awayScore = as;
        g.ot = ot;
        g.outcome = hs > as ? 1 : hs < as ? 0 : 2;
        g.gameStats[0].goals = static_cast<uint8_t>(hs);
        g.gameStats[1].goals = static_cast<uint8_t>(as);
        season->UpdateTeamTotalStats(&g);
    }
    void Totals(unsigned slot, unsigned played, unsigned wins, unsigned losses, unsigned otl = 0)
    {
        tTeamTotalStats& t = season->mTeamStats[slot];
        t = {};
        t.gamesPlayed = static_cast<uint8_t>(played);
        t.wins = static_cast<uint8_t>(wins);
        t.losses = static_cast<uint8_t>(losses);
        t.OTlosses = static_cast<uint8_t>(otl);
    }
    unsigned Place(unsigned slot)
    {
        for (unsigned i = 0; i < 15; ++i)
            if (season->mConferences[0][i] == slot)
                return i;
        return 99;
    }

    std::unique_ptr<cDBSchedule> schedule;
    std::unique_ptr<cDBSeason> season;
};

TEST_F(StandingsTest, ANewSeasonListsItsSlotsByDivisionAndConference)
{
    for (unsigned n = 0; n < 30; ++n) {
        EXPECT_EQ(season->mTeams[n], n);
        EXPECT_EQ(season->mDivisions[n / 5][n % 5], n);
        EXPECT_EQ(season->mConferences[n / 15][n % 15], n);
    }
    EXPECT_EQ(season->GetMappedTeamIndex(7), 7u);
    season->mTeams[7] = 40;
    EXPECT_EQ(season->GetMappedTeamIndex(40), 7u);
    EXPECT_EQ(season->GetMappedTeamIndex(7), 7u);  // not in the season: itself
    EXPECT_FALSE(season->IsTeamInSeason(7));
    EXPECT_EQ(season->GetTeamTotalStats(7), nullptr);
    season->mUserTeams = 1u << 7;
    EXPECT_TRUE(season->IsUserTeam(40));
    EXPECT_FALSE(season->IsUserTeam(8));
}

TEST_F(StandingsTest, PointsThenWinsThenHeadToHeadThenGoals)
{
    // Slots 0 and 1: level on points and wins; 0 beat 1 in overtime.
    Play(0, 1, 3, 2, true);
    Play(1, 2, 4, 1);
    Play(3, 0, 2, 1, true);
    EXPECT_EQ(season->Points(0), 3u);
    EXPECT_EQ(season->Points(1), 3u);
    EXPECT_EQ(season->PointsWon(0, 1), 2u);
    EXPECT_EQ(season->PointsWon(1, 0), 1u);  // the overtime loss counts one
    EXPECT_EQ(season->mTeamStats[1].OTlosses, 1);
    EXPECT_EQ(season->mTeamStats[1].losses, 0);
    EXPECT_TRUE(season->IsTeamBetter(0, 1));
    EXPECT_FALSE(season->IsTeamBetter(1, 0));

    // Slots 5 and 6 never met: goals scored decide.
    Play(5, 7, 4, 1);
    Play(6, 8, 2, 1);
    EXPECT_TRUE(season->IsTeamBetter(5, 6));
    EXPECT_FALSE(season->IsTeamBetter(6, 5));

    // Level on all four: each counts as the better, so a sort keeps them.
    Play(10, 12, 3, 1);
    Play(11, 13, 3, 2);
    EXPECT_TRUE(season->IsTeamBetter(10, 11));
    EXPECT_TRUE(season->IsTeamBetter(11, 10));
    season->SortDivisions();
    EXPECT_EQ(season->mDivisions[2][0], 10u);
    EXPECT_EQ(season->mDivisions[2][1], 11u);
    EXPECT_EQ(season->mDivisions[0][0], 0u);
    EXPECT_EQ(season->mDivisions[0][1], 1u);
    EXPECT_EQ(season->mDivisions[1][0], 5u);
}

TEST_F(StandingsTest, TiesCountAPointAndGamesNotPlayedNone)
{
    Play(2, 3, 2, 2, true);
    EXPECT_EQ(season->Points(2), 1u);
    EXPECT_EQ(season->Points(3), 1u);
    EXPECT_EQ(season->PointsWon(2, 3), 1u);
    tFEGame& later = schedule->mData.mGamesDB[schedule->mData.mDefaultGamesCount++];
    later = {};
    later.homeTeam = 2;
    later.awayTeam = 3;
    later.homeScore = 5;
    later.outcome = tFEGame::NOT_PLAYED;
    EXPECT_EQ(season->PointsWon(2, 3), 1u);
}

TEST_F(StandingsTest, DivisionLeadersTakeTheFirstThreePlaces)
{
    // Division 1 (slots 5-9) has the two best teams; the leaders of
    // divisions 0 and 2 win one game each.
    for (int k = 0; k < 3; ++k)
        Play(5, 15 + k, 3, 1);
    for (int k = 0; k < 2; ++k)
        Play(6, 20 + k, 3, 1);
    Play(0, 25, 2, 1);
    Play(10, 26, 4, 1);
    EXPECT_EQ(season->GetConferenceStanding(5), 1u);
    EXPECT_EQ(season->GetConferenceStanding(10), 2u);  // more goals than slot 0
    EXPECT_EQ(season->GetConferenceStanding(0), 3u);
    EXPECT_EQ(season->GetConferenceStanding(6), 4u);   // more points than two leaders
    EXPECT_GT(season->Points(6), season->Points(0));
    EXPECT_EQ(season->GetConferenceStanding(99), 0u);
}

TEST_F(StandingsTest, ClinchingAPlayoffPlace)
{
    schedule->mData.mLength = 10;
    // Slot 7 is eighth with 12 points; the teams below can reach at most 12.
    for (unsigned i = 0; i < 15; ++i)
        season->mConferences[0][i] = i;
    Totals(7, 10, 6, 4);
    for (unsigned i = 8; i < 15; ++i)
        Totals(i, 8, 4, 4);  // 8 points and two games: 12 at most
    EXPECT_TRUE(season->HasTeamClinchedPlayoff(7));
    Totals(14, 8, 4, 3, 1);  // 9 points: 13 at most
    EXPECT_FALSE(season->HasTeamClinchedPlayoff(7));
    EXPECT_FALSE(season->HasTeamClinchedPlayoff(8));  // ninth never has
    EXPECT_FALSE(season->HasTeamClinchedPlayoff(99));
    season->mUserTeams = 1u << 7;
    EXPECT_FALSE(season->HasUserTeamClinchedPlayoff());
    Totals(14, 8, 4, 4);
    EXPECT_TRUE(season->HasUserTeamClinchedPlayoff());
}

TEST_F(StandingsTest, ClinchingTheConferenceAndTheDivision)
{
    schedule->mData.mLength = 10;
    for (unsigned i = 0; i < 15; ++i)
        season->mConferences[0][i] = i;
    for (unsigned i = 0; i < 15; ++i)
        Totals(i, 10, 2, 8);  // 4 points, finished
    Totals(0, 10, 8, 2);      // 16 points
    Totals(1, 10, 8, 2);      // level, finished, below slot 0
    EXPECT_TRUE(season->HasTeamClinchedConference(0));
    EXPECT_FALSE(season->HasTeamClinchedConference(1));  // slot 0 stands above it
    Totals(1, 8, 7, 1);  // 14 points with two games to play: 18 at most
    EXPECT_FALSE(season->HasTeamClinchedConference(0));
    Totals(1, 9, 7, 2);  // 14 points and one game: 16 at most, still to play
    EXPECT_FALSE(season->HasTeamClinchedConference(0));

    // The division (slots 0-4) ranks by standing only.
    Totals(1, 9, 7, 2);
    EXPECT_TRUE(season->HasTeamClinchedDivision(0));
    season->mDivisions[0][0] = 1;
    season->mDivisions[0][1] = 0;
    EXPECT_FALSE(season->HasTeamClinchedDivision(0));  // the rival now stands above
    Totals(1, 10, 7, 3);  // 14 points, finished: beaten
    EXPECT_TRUE(season->HasTeamClinchedDivision(0));
}

TEST_F(StandingsTest, TheRecordAgainstTheOwnConference)
{
    Play(0, 3, 4, 2);         // same conference
    Play(0, 20, 1, 2, true);  // the other conference
    Play(4, 0, 2, 1, true);
    Play(1, 0, 2, 2, true);
    const tFETeamRecord& r = season->mTeamStats[0].vsConference;
    EXPECT_EQ(r.wins, 1);
    EXPECT_EQ(r.OTlosses, 1);
    EXPECT_EQ(r.ties, 1);
    EXPECT_EQ(r.losses, 0);
    EXPECT_EQ(season->mTeamStats[3].vsConference.losses, 1);
    EXPECT_EQ(season->mTeamStats[20].vsConference.wins, 0);
    EXPECT_EQ(season->mTeamStats[0].gamesPlayed, 4);
    EXPECT_EQ(season->mTeamStats[0].homeRecord.OTlosses, 1);
}

TEST_F(StandingsTest, TheTradeDeadlineByTheUsersLastGame)
{
    struct Case {
        unsigned deadline, month;
        bool reached;
    };
    const Case cases[] = {{5, 2, false}, {5, 3, true}, {5, 9, false}, {4, 2, true}, {4, 1, false},
                          {3, 1, true},  {3, 0, false}, {2, 0, true}, {2, 11, false}, {1, 11, true},
                          {1, 10, false}, {0, 10, true}, {0, 9, false}};
    season->mUserTeams = 1u << 4;
    EXPECT_FALSE(season->IsTradeDeadlineReached());  // no game played yet
    tFEGame& g = schedule->mData.mGamesDB[schedule->mData.mDefaultGamesCount++];
    g = {};
    g.homeTeam = 4;
    g.awayTeam = 9;
    g.outcome = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "deadline " << c.deadline << " month " << c.month);
        season->mDeadlineDate = c.deadline;
        g.month = c.month;
        EXPECT_EQ(season->IsTradeDeadlineReached(), c.reached);
    }
    season->mUserTeams = 1u << 5;
    EXPECT_FALSE(season->IsTradeDeadlineReached());
}

TEST_F(StandingsTest, UserTeamsAreDoneWhenTheirGamesAreAllPlayed)
{
    season->mUserTeams = 1u << 2;
    Play(2, 3, 1, 0);
    EXPECT_TRUE(season->AreAllUserTeamsDone());
    tFEGame& g = schedule->mData.mGamesDB[schedule->mData.mDefaultGamesCount++];
    g = {};
    g.homeTeam = 5;
    g.awayTeam = 2;
    g.outcome = tFEGame::NOT_PLAYED;
    EXPECT_FALSE(season->AreAllUserTeamsDone());
    // With a user team still to play nothing is simulated.
    EXPECT_FALSE(season->FinishSimulatingSeason());
    EXPECT_EQ(g.outcome, tFEGame::NOT_PLAYED);
}

TEST_F(StandingsTest, TheSeasonTakesItsPlayoffBracketWithItButNotATournament)
{
    new cDBPlayoff(7, 16);
    ASSERT_NE(cDBDataTree::mDBDataTreeInstance, nullptr);
    season.reset();
    EXPECT_EQ(cDBDataTree::mDBDataTreeInstance, nullptr);
    EXPECT_EQ(cDBSeason::mDBSeasonInstance, nullptr);

    season = std::make_unique<cDBSeason>();
    cDBTourney* tourney = new cDBTourney(7, 16);
    season.reset();
    EXPECT_EQ(cDBDataTree::mDBDataTreeInstance, tourney);
    delete tourney;
}

}  // namespace
