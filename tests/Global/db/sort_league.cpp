// The statistics sort over a whole league: every player of the season's,
// the playoff's or the tournament's teams, the free agents and the draft
// pool, the league's teams by their totals, and a simulated match's box
// score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Global/src/db/DBSort.h"
#include "Global/src/db/DBTeams.h"
#include "tests/Global/db/postgame_season_fakes.h"
#include "tests/Global/db/teams_support.h"

namespace {

using dbtest::FakePlayoff;
using dbtest::FakeSeason;
using dbtest::FakeTourney;
using dbtest::SmallLeagueTest;

// A rating that differs from team to team and slot to slot.
int RatingOf(unsigned team, int slot)
{
    // Gives ratings from 10 to 98. Slots 0 to 3 of team 0 get 10, 47, 84 and 32. As 37 and 89
    // share no factor, the 23 slots of one team never tie, but ratings do repeat across a league.
    return static_cast<int>((team * 23 + static_cast<unsigned>(slot)) * 37 % 89) + 10;
}

// Checks lists that cDBSort builds across teams. Each test fills rosters, makes the season,
// bracket, draft or simulator it needs, calls Sort and reads the entries back by rank. The sorter
// is not handed these objects but finds the ones that exist, so a test decides what can be listed
// by what it creates. A player entry is a team index with a roster slot, except for free agents
// and the draft, where the slot field holds a player index.
class SortLeagueTest : public SmallLeagueTest {
protected:
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        sort = cDBSort::Acquire();
    }
    void TearDown() override
    {
        // The sorter is given back before the league's stores are taken down.
        cDBSort::Release();
        // A season takes its playoff bracket with it: the bracket goes first.
        delete bracket;
        // Tests that make no season or bracket leave these null, and deleting null does nothing.
        delete season;
        SmallLeagueTest::TearDown();
    }
    // Full rosters for teams [first, first + count): goalies in 0 and 1.
    void FillTeams(unsigned first, unsigned count)
    {
        for (unsigned t = first; t < first + count; ++t)
            for (int slot = 0; slot < 23; ++slot)
                Put(t, slot, slot < 2 ? eGOALIE : eWING, RatingOf(t, slot));
    }
    void MakeSeason()
    {
        // Place i holds team 29 - i, so place 7 is team 22. Places and team indexes differ, which
        // exposes a sort that mixes them up.
        season = new FakeSeason;
        // The season lists its teams in its own order.
        for (unsigned i = 0; i < cDBSeason::NUM_TEAMS; ++i)
            season->mTeams[i] = cDBSeason::NUM_TEAMS - 1 - i;
    }
    tFEPlayer* PlayerOf(const tPlayerRelation& r)
    {
        return players->GetPlayer(rosters->GetRoster(r.teamIndex)->players[r.rosterIndex]);
    }
    // Every listed player exists, fits the type, and the list runs from the
    // best rating down.
    void ExpectLeagueByOverall(unsigned count, ePlayerType type)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(sort->mCount, count);
        // Above any rating, since an overall is far smaller, so the first entry always passes.
        int last = 1000;
        for (unsigned n = 0; n < count; ++n) {
            tFEPlayer* p = PlayerOf(*sort->GetLeaguePlayer(n, eDESCENDANT));
            ASSERT_NE(p, nullptr);
            // The two comparisons must agree: goalies when goalies are asked for, and others when
            // skaters are.
            EXPECT_TRUE(type == eALL_TYPE || (p->position == eGOALIE) == (type == eGOALIE_TYPE));
            // Equal ratings may follow each other, as 690 players share at most 89 ratings.
            EXPECT_LE(p->overall, last) << "entry " << n;
            last = p->overall;
        }
    }

    cDBSort* sort = nullptr;
    FakeSeason* season = nullptr;
    cDBDataTree* bracket = nullptr;
};

TEST_F(SortLeagueTest, TheSeasonListsAllItsPlayersByRating)
{
    FillTeams(0, 30);
    MakeSeason();
    sort->Sort(eSEASON_LEAGUE, eALL_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    // 30 teams of 23 players make 690; the two goalies of each make 60 and the 21 skaters 630.
    ExpectLeagueByOverall(690, eALL_TYPE);
    sort->Sort(eSEASON_LEAGUE, eGOALIE_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    ExpectLeagueByOverall(60, eGOALIE_TYPE);
    sort->Sort(eSEASON_LEAGUE, ePLAYER_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    ExpectLeagueByOverall(630, ePLAYER_TYPE);
    // Reading upwards from entry 0 is reading the same list from its end, entry 629 of 630.
    // Ratings are compared here, not players.
    EXPECT_EQ(PlayerOf(*sort->GetLeaguePlayer(0, eASCENDANT))->overall,
              PlayerOf(*sort->GetLeaguePlayer(629, eDESCENDANT))->overall);

    // Outside a season there is no league to list.
    delete season;
    // Cleared so that TearDown does not delete the season a second time.
    season = nullptr;
    sort->Sort(eSEASON_LEAGUE, eALL_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    EXPECT_EQ(sort->mCount, 0u);
}

TEST_F(SortLeagueTest, LeagueTotalsComeFromTheSeasonOrThePlayoffBlock)
{
    FillTeams(0, 16);
    MakeSeason();
    for (unsigned i = 0; i < cDBSeason::NUM_TEAMS; ++i)
        season->mTeams[i] = i;  // teams 16 on have empty rosters
    // The season and playoff blocks get different leaders, so the result shows which block was
    // read.
    rosters->GetRosterStats(4)->season[5].goals = 30;
    rosters->GetRosterStats(9)->season[12].goals = 20;
    rosters->GetRosterStats(2)->playoff[3].goals = 7;
    sort->Sort(eSEASON_LEAGUE, ePLAYER_TYPE, eSORT_LEAGUE_PLAYER_TOTAL_GOALS);
    // 16 teams of 21 skaters give 336; the 14 teams with empty rosters add nothing.
    ASSERT_EQ(sort->mCount, 16u * 21u);
    EXPECT_EQ(sort->GetLeaguePlayer(0, eDESCENDANT)->teamIndex, 4u);
    EXPECT_EQ(sort->GetLeaguePlayer(0, eDESCENDANT)->rosterIndex, 5u);
    EXPECT_EQ(sort->GetLeaguePlayer(1, eDESCENDANT)->teamIndex, 9u);

    FakePlayoff* playoff = new FakePlayoff;
    // Hands the bracket to TearDown, which deletes it before the season.
    bracket = playoff;
    for (unsigned i = 0; i < 16; ++i)
        playoff->mTeams[i] = i;
    sort->Sort(ePLAYOFF_LEAGUE, ePLAYER_TYPE, eSORT_LEAGUE_PLAYER_TOTAL_GOALS);
    ASSERT_EQ(sort->mCount, 16u * 21u);
    // Seven playoff goals put team 2 first, although team 4 has 30 in its season block.
    EXPECT_EQ(sort->GetLeaguePlayer(0, eDESCENDANT)->teamIndex, 2u);
    EXPECT_EQ(sort->GetLeaguePlayer(0, eDESCENDANT)->rosterIndex, 3u);

    // The totals keys know no free agents, draft or franchise list.
    for (eLeague league : {eFRANCHISE_LEAGUE, eFREE_AGENCY, eFANTASY_DRAFT}) {
        // The playoff sort left 336 entries, so a count of 0 shows that a sort with nothing to
        // list clears the old count.
        sort->Sort(league, ePLAYER_TYPE, eSORT_LEAGUE_PLAYER_TOTAL_GOALS);
        EXPECT_EQ(sort->mCount, 0u) << "league " << league;
    }
}

TEST_F(SortLeagueTest, TheTournamentListsItsFirstTeamsAndThePlayoffNeedsAPlayoffBracket)
{
    FillTeams(0, 6);
    FakeTourney* tourney = new FakeTourney;
    bracket = tourney;
    // Teams 4 and 5 have full rosters and a place in the bracket but lie past this count, so a
    // list that ignored it would grow beyond 4 * 23 = 92.
    tourney->mTeamCount = 4;
    for (unsigned i = 0; i < 16; ++i)
        tourney->mTeams[i] = i;
    sort->Sort(eTOURNEY_LEAGUE, eALL_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    ExpectLeagueByOverall(4 * 23, eALL_TYPE);
    for (unsigned n = 0; n < sort->mCount; ++n)
        EXPECT_LT(sort->GetLeaguePlayer(n, eDESCENDANT)->teamIndex, 4u);

    // The bracket that exists is a tournament's, and it does not stand in for a playoff one.
    sort->Sort(ePLAYOFF_LEAGUE, eALL_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    EXPECT_EQ(sort->mCount, 0u);
}

TEST_F(SortLeagueTest, FreeAgentsAndTheDraftAreListedByPlayerIndex)
{
    std::vector<unsigned> indexes;
    // The ratings come out as 40, 61 and 42, so the best is neither first nor last and the order
    // in the pool cannot pass for a sorted one.
    for (int i = 0; i < 3; ++i)
        indexes.push_back(players->GetPlayerIndex(Put(0, -1, eCENTER, 40 + 20 * (i % 2) + i)));
    for (int i = 0; i < 3; ++i)
        rosters->mFreeAgentDB[i].player = static_cast<uint16_t>(indexes[static_cast<size_t>(i)]);
    rosters->mFreeAgentCount = 3;
    sort->Sort(eFREE_AGENCY, ePLAYER_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);  // 40, 61, 42
    ASSERT_EQ(sort->mCount, 3u);
    // The slot field holds the player's index here and the team stays 0, so the roster lookup in
    // PlayerOf does not apply.
    EXPECT_EQ(sort->GetLeaguePlayer(0, eDESCENDANT)->rosterIndex, indexes[1]);
    EXPECT_EQ(sort->GetLeaguePlayer(0, eDESCENDANT)->teamIndex, 0u);
    EXPECT_EQ(sort->GetLeaguePlayer(0, eASCENDANT)->rosterIndex, indexes[0]);

    sort->Sort(eFRANCHISE_LEAGUE, ePLAYER_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    EXPECT_EQ(sort->mCount, 0u);
}

TEST_F(SortLeagueTest, ADraftPoolLongerThanTheListIsCutToIt)
{
    cDBDraft* draft = new cDBDraft;
    for (unsigned i = 0; i < 700; ++i) {
        // Ratings run from 5 to 94 and repeat every 90 players, so the pool is far from sorted
        // when it goes in.
        uint16_t uid = Put(0, -1, eDEFENSE, static_cast<int>(i % 90) + 5);
        draft->mPlayers[i] = static_cast<uint16_t>(players->GetPlayerIndex(uid));
    }
    draft->mPlayerCount = 700;
    // Marks the array that follows the league players, so that a list written past its end shows
    // up as a changed value.
    for (uint32_t& t : sort->mLeagueTeams)
        t = 0xABCD;

    sort->Sort(eFANTASY_DRAFT, eALL_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
    ASSERT_EQ(sort->mCount, static_cast<uint32_t>(cDBSort::LEAGUE_PLAYERS));
    int last = 1000;
    for (unsigned n = 0; n < sort->mCount; ++n) {
        // The entry is looked up directly as a player index, as draft players are listed without a
        // roster.
        const tFEPlayer* p = players->GetPlayer(static_cast<int>(sort->GetLeaguePlayer(n, eDESCENDANT)->rosterIndex));
        ASSERT_NE(p, nullptr);
        ASSERT_LE(p->overall, last);
        last = p->overall;
    }
    // The list that follows the league players is untouched.
    for (uint32_t t : sort->mLeagueTeams)
        EXPECT_EQ(t, 0xABCDu);
    delete draft;
}

TEST_F(SortLeagueTest, TeamTotalsRankByPointsWithWinsBreakingTies)
{
    MakeSeason();
    // Figures are stored by place in the season, while the sort returns team indexes, so the
    // checks go through mTeams.
    tTeamTotalStats* s = season->mTeamStats;
    // 12 points from 5 wins and 2 overtime losses; 12 points from 6 wins;
    // 11 points from 4 wins and the 3 ties the other games leave.
    s[0] = {};
    // Ties are not stored but are what the other results leave of the games played. Place 0 has 10
    // - 5 - 3 - 2 = 0 and place 2 has 10 - 4 - 3 = 3.
    s[0].gamesPlayed = 10;
    s[0].wins = 5;
    s[0].losses = 3;
    s[0].OTlosses = 2;
    s[1] = {};
    s[1].gamesPlayed = 10;
    s[1].wins = 6;
    s[1].losses = 4;
    s[2] = {};
    s[2].gamesPlayed = 10;
    s[2].wins = 4;
    s[2].losses = 3;
    s[2].hitsSucceeded = 50;
    s[1].hitsSucceeded = 20;

    sort->Sort(eSEASON_LEAGUE, eSORT_LEAGUE_TEAM_TOTAL_POINTS);
    ASSERT_EQ(sort->mCount, 30u);
    // Places 0 and 1 both have 12 points, and six wins against five put place 1 first.
    EXPECT_EQ(sort->GetLeagueTeam(0, eDESCENDANT), season->mTeams[1]);
    EXPECT_EQ(sort->GetLeagueTeam(1, eDESCENDANT), season->mTeams[0]);
    EXPECT_EQ(sort->GetLeagueTeam(2, eDESCENDANT), season->mTeams[2]);

    sort->Sort(eSEASON_LEAGUE, eSORT_LEAGUE_TEAM_TOTAL_TIES);
    EXPECT_EQ(sort->GetLeagueTeam(0, eDESCENDANT), season->mTeams[2]);

    // Hits received are ranked by the hits the team gave.
    sort->Sort(eSEASON_LEAGUE, eSORT_LEAGUE_TEAM_TOTAL_HITS_RECEIVED);
    EXPECT_EQ(sort->GetLeagueTeam(0, eDESCENDANT), season->mTeams[2]);
    EXPECT_EQ(sort->GetLeagueTeam(1, eDESCENDANT), season->mTeams[1]);
}

TEST_F(SortLeagueTest, RecordKeysCountTwoForAWinAndOneForAnOvertimeLossOrTie)
{
    MakeSeason();
    tTeamTotalStats* s = season->mTeamStats;
    s[3].homeRecord = {3, 0, 0, 0};   // 6
    // Two wins count four and the last two fields one each, which makes 6, level with place 3. Its
    // three wins put place 3 ahead.
    s[4].homeRecord = {2, 0, 1, 1};   // 6, fewer wins
    s[5].homeRecord = {1, 0, 4, 2};   // 8
    // The second field adds nothing, so five wins give 10. This is a different record from the
    // home one and does not affect the first sort.
    s[6].last10Games = {5, 5, 0, 0};  // 10
    sort->Sort(eSEASON_LEAGUE, eSORT_LEAGUE_TEAM_TOTAL_HOME_RECORD);
    EXPECT_EQ(sort->GetLeagueTeam(0, eDESCENDANT), season->mTeams[5]);
    EXPECT_EQ(sort->GetLeagueTeam(1, eDESCENDANT), season->mTeams[3]);
    EXPECT_EQ(sort->GetLeagueTeam(2, eDESCENDANT), season->mTeams[4]);
    sort->Sort(eSEASON_LEAGUE, eSORT_LEAGUE_TEAM_TOTAL_LAST_10_GAMES);
    EXPECT_EQ(sort->GetLeagueTeam(0, eDESCENDANT), season->mTeams[6]);
}

TEST_F(SortLeagueTest, TeamNamesSortByCityAndTheTournamentNameListHasSixteenTeams)
{
    // The three records take team indexes 0, 1 and 2 in the order they are created, so Boston is
    // 0, Atlanta 1 and Chicago 2.
    cDBTeams teams(dbtest::kNoTable, players, rosters);
    const char* cities[] = {"Boston", "Atlanta", "Chicago"};
    for (const char* city : cities) {
        tFETeam t = {};
        std::strcpy(t.city, city);
        ASSERT_EQ(teams.CreateTeam(&t), static_cast<int>(DB_OK));
    }
    FakeTourney* tourney = new FakeTourney;
    bracket = tourney;
    tourney->mTeamCount = 8;
    for (unsigned i = 0; i < 16; ++i)
        tourney->mTeams[i] = i;

    // The name list takes all 16 bracket places although the tournament counts 8 teams. The totals
    // sort at the end keeps to the 8.
    sort->Sort(eTOURNEY_LEAGUE, eSORT_TEAM_NAME);
    ASSERT_EQ(sort->mCount, 16u);
    // Descending order runs from the end of the alphabet: Chicago, Boston, Atlanta.
    EXPECT_EQ(sort->GetLeagueTeam(0, eDESCENDANT), 2u);
    EXPECT_EQ(sort->GetLeagueTeam(1, eDESCENDANT), 0u);
    EXPECT_EQ(sort->GetLeagueTeam(2, eDESCENDANT), 1u);
    // Teams without a record keep their places.
    EXPECT_EQ(sort->GetLeagueTeam(15, eDESCENDANT), 15u);

    sort->Sort(eTOURNEY_LEAGUE, eSORT_LEAGUE_TEAM_TOTAL_WINS);
    EXPECT_EQ(sort->mCount, 8u);
}

TEST_F(SortLeagueTest, ASimulatedMatchListsTheSimulatorsFiguresForTheSeasonTeam)
{
    FillTeams(0, 30);
    MakeSeason();
    cDBSimulator sim;
    sim.mSimulatedGame.homeTeam = 2;
    sim.mSimulatedGame.awayTeam = 7;  // the season's eighth team: team 22
    unsigned team = season->mTeams[7];
    ASSERT_EQ(team, 22u);
    const tFERoster* roster = rosters->GetRoster(team);
    // The simulator's line-up holds the team's skaters in its own order.
    for (int k = 0; k < 21; ++k) {
        // Entry k holds slot 22 - k, from 22 down to 2. The sorter has to match players to find a
        // slot, as the entry number is not one.
        sim.mPlayers[eAWAY][k] = players->GetPlayer(roster->players[22 - k]);
        sim.mPlayerStats[eAWAY][k].goals = 0;
    }
    sim.mPlayerStats[eAWAY][0].goals = 1;  // slot 22
    sim.mPlayerStats[eAWAY][10].goals = 4;  // slot 12

    sort->Sort(eAWAY, ePLAYER_TYPE, eSORT_PLAYER_GAME_GOALS, eSEASON_LEAGUE, true);
    // The simulator switch applies to that one sort and is off again afterwards.
    EXPECT_EQ(sort->mSimulatorData, 0);
    ASSERT_EQ(sort->mCount, 21u);
    // Four goals at entry 10 belong to slot 22 - 10 = 12, and the single goal at entry 0 to slot
    // 22.
    EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), 12u);
    EXPECT_EQ(sort->GetRosterIndex(1, eDESCENDANT), 22u);

    // An all-star game names the teams themselves.
    sim.mSimulatedGame.homeTeam = 36;
    // Home 36 is no place among the season's 30, so 3 is taken as the team index itself. As a
    // season place it would mean team 26.
    sim.mSimulatedGame.awayTeam = 3;
    sort->Sort(eAWAY, eALL_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE, true);
    ASSERT_EQ(sort->mCount, 23u);
    EXPECT_EQ(sort->GetPlayer(0, eDESCENDANT), players->GetPlayer(rosters->GetRoster(3)->players[sort->GetRosterIndex(0, eDESCENDANT)]));
    int best = 0;
    for (int slot = 0; slot < 23; ++slot)
        best = std::max(best, RatingOf(3, slot));
    EXPECT_EQ(sort->GetPlayer(0, eDESCENDANT)->overall, best);
}

TEST_F(SortLeagueTest, ASimulatedBracketGameFindsItsTeamInTheBracket)
{
    FillTeams(0, 20);
    FakePlayoff* playoff = new FakePlayoff;
    bracket = playoff;
    for (unsigned i = 0; i < 16; ++i)
        playoff->mTeams[i] = i + 4;
    cDBSimulator sim;
    // The bracket's places start at team 4, so place 9 leads to 9 + 4 = 13, whose roster the
    // result must come from.
    sim.mSimulatedGame.homeTeam = 9;  // bracket place 9: team 13
    const tFERoster* roster = rosters->GetRoster(13);
    sim.mPlayers[eHOME][0] = players->GetPlayer(roster->players[0]);
    sim.mPlayers[eHOME][1] = players->GetPlayer(roster->players[1]);
    // The goalie in slot 1 faced more shots, 30 against 12, so a list left in slot order would
    // fail.
    sim.mPlayerStats[eHOME][1].u.g.shotsAgainst = 30;
    sim.mPlayerStats[eHOME][0].u.g.shotsAgainst = 12;

    sort->Sort(eHOME, eGOALIE_TYPE, eSORT_PLAYER_GAME_SHOTS_AGAINST, ePLAYOFF_LEAGUE, true);
    ASSERT_EQ(sort->mCount, 2u);
    EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), 1u);
    // Without the switch the live match is listed, and there is none here.
    sort->Sort(eHOME, eGOALIE_TYPE, eSORT_PLAYER_GAME_SHOTS_AGAINST, ePLAYOFF_LEAGUE, false);
    EXPECT_EQ(sort->mCount, 0u);
}

TEST_F(SortLeagueTest, ATeamsTotalsComeFromItsPlayoffBlockInThePlayoffs)
{
    FillTeams(2, 1);
    // Slot 4 leads the season block and slot 6 the playoff block, so the first entry tells which
    // block was read.
    rosters->GetRosterStats(2)->season[4].goals = 9;
    rosters->GetRosterStats(2)->playoff[6].goals = 3;
    // The unsigned 2u chooses the form of Sort that takes a team index instead of a side of the
    // match.
    sort->Sort(2u, ePLAYER_TYPE, eSORT_PLAYER_TOTAL_GOALS, eSEASON_LEAGUE);
    EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), 4u);
    sort->Sort(2u, ePLAYER_TYPE, eSORT_PLAYER_TOTAL_GOALS, ePLAYOFF_LEAGUE);
    EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), 6u);
    // Any other league reads the season block.
    sort->Sort(2u, ePLAYER_TYPE, eSORT_PLAYER_TOTAL_GOALS, eTOURNEY_LEAGUE);
    EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), 4u);
}

}  // namespace
