// When the player leaves a finished match, its result goes into the mode it
// belonged to: the season's schedule and standings with the computer
// clubs' trades, the playoff series, the tournament group, or the story.
#include "tests/Global/db/postgame_support.h"

namespace {

using dbtest::BracketCalls;
using dbtest::FakePlayoff;
using dbtest::FakeSeason;
using dbtest::FakeTourney;
using dbtest::PostGameTest;

class PostGameModesTest : public PostGameTest {
protected:
    void TearDown() override
    {
        // A season takes its playoff bracket with it: the bracket goes first.
        delete bracket;
        delete season;
        PostGameTest::TearDown();
    }
    // The home player of slot 3 scores twice and is the player of the game.
    void HomeStarScoresTwice()
    {
        game->mPlayerGameStats[eHOME][3].goals = 2;
        game->mPlayerGameStats[eAWAY][5].assists = 1;
        game->mTeamsGameStats[eHOME].shots = 31;
        game->mTeamsGameStats[eAWAY].shots = 22;
        game->mTeamsGameStats[eHOME].goals = 3;
        game->mTeamsGameStats[eAWAY].goals = 2;
        game->mStarPlayer.relation = {3, eHOME};
    }
    void ExpectResult(const tFEGame& g, unsigned outcome, unsigned ot)
    {
        EXPECT_EQ(g.homeScore, 3u);
        EXPECT_EQ(g.awayScore, 2u);
        EXPECT_EQ(g.outcome, outcome);
        EXPECT_EQ(g.ot, ot);
        EXPECT_EQ(g.gameStats[eHOME].shots, 31);
        EXPECT_EQ(g.gameStats[eAWAY].shots, 22);
        EXPECT_EQ(g.starTeam, 0u);
        EXPECT_EQ(g.starRoster, game->mPlayers[eHOME][3].uid);
    }
    void MakeSeason()
    {
        season = new FakeSeason;
        for (unsigned i = 0; i < cDBSeason::NUM_TEAMS; ++i)
            season->mTeams[i] = i;
        season->mTeams[2] = HOME_TEAM;
        season->mTeams[HOME_TEAM] = 2;
        season->mTeams[7] = AWAY_TEAM;
        season->mTeams[AWAY_TEAM] = 7;
    }

    FakeSeason* season = nullptr;
    cDBDataTree* bracket = nullptr;
};

TEST_F(PostGameModesTest, ASeasonGameGoesIntoTheScheduleTheStandingsAndTheRosters)
{
    MakeSeason();
    front.mFEArea = eFE_SEASON;
    schedule->mData.mDefaultGamesCount = 10;
    schedule->mData.mGameIndex = 5;
    for (unsigned i = 0; i < 10; ++i)
        schedule->mData.mGamesDB[i] = Unplayed(2, 7);
    HomeStarScoresTwice();
    Final(3, 2, 4);

    game->PostGameStatsUpdates();
    const tFEGame& g = schedule->mData.mGamesDB[5];
    ExpectResult(g, 1, 1);
    EXPECT_EQ(schedule->mData.mGamesDB[4].outcome, tFEGame::NOT_PLAYED);
    EXPECT_EQ(schedule->mData.mGamesDB[6].outcome, tFEGame::NOT_PLAYED);

    // The standings of the season's places 2 and 7.
    EXPECT_EQ(season->mTeamStats[2].gamesPlayed, 1);
    EXPECT_EQ(season->mTeamStats[2].wins, 1);
    EXPECT_EQ(season->mTeamStats[7].gamesPlayed, 1);
    EXPECT_EQ(season->mTeamStats[7].OTlosses, 1);

    // Each side's players in their own team's season block.
    EXPECT_EQ(Season(HOME_TEAM, 3).goals, 2);
    EXPECT_EQ(Season(HOME_TEAM, 3).gamesPlayed, 1);
    EXPECT_EQ(Season(AWAY_TEAM, 5).assists, 1);
    EXPECT_EQ(Season(AWAY_TEAM, 3).goals, 0);
    // The empty slots of the match reach nobody, not even the spare entry.
    EXPECT_EQ(Season(HOME_TEAM, 23).gamesPlayed, 0);
    EXPECT_EQ(Season(HOME_TEAM, 10).gamesPlayed, 0);

    // Six trading passes with six trades allowed, then back to two.
    ASSERT_EQ(season->tradeCalls.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(season->tradeCalls[i], 606u);
        EXPECT_EQ(season->tradingFlags[i], 1);
    }
    EXPECT_EQ(season->mTradePerDay, MAX_TRADE_PER_DAY);
    EXPECT_EQ(season->mMaxTradePerDay, MAX_TRADE_PER_DAY);
    EXPECT_EQ(season->mAITrading, 0);
}

TEST_F(PostGameModesTest, TheAllStarGameWritesOnlyItsOwnRecord)
{
    MakeSeason();
    front.mFEArea = eFE_SEASON;
    schedule->mData.mDefaultGamesCount = 10;
    schedule->mData.mGameIndex = 5;
    schedule->mData.mGamesDB[5] = Unplayed(2, 7);
    game->SetGameType(eALLSTAR_GAME, 2);
    HomeStarScoresTwice();
    Final(3, 2);

    game->PostGameStatsUpdates();
    ExpectResult(schedule->mData.mAllStarGame, 1, 0);
    EXPECT_EQ(schedule->mData.mGamesDB[5].outcome, tFEGame::NOT_PLAYED);
    EXPECT_EQ(season->mTeamStats[2].gamesPlayed, 0);
    EXPECT_EQ(Season(HOME_TEAM, 3).goals, 0);
    EXPECT_TRUE(season->tradeCalls.empty());
}

TEST_F(PostGameModesTest, OtherAreasLeaveTheSchedulesAlone)
{
    MakeSeason();
    schedule->mData.mDefaultGamesCount = 1;
    schedule->mData.mGamesDB[0] = Unplayed(2, 7);
    for (eFE_AREAS area : {eFE_ARCADE, eFE_PICKUP_AND_PLAY, eFE_ONLINE_EXHIBITION}) {
        front.mFEArea = area;
        Final(3, 2);
        game->PostGameStatsUpdates();
        EXPECT_EQ(schedule->mData.mGamesDB[0].outcome, tFEGame::NOT_PLAYED);
        EXPECT_TRUE(season->tradeCalls.empty());
    }
}

class PlayoffPostGameTest : public PostGameModesTest {
protected:
    void SetUp() override
    {
        PostGameModesTest::SetUp();
        front.mFEArea = eFE_PLAYOFF;
        playoff = new FakePlayoff;
        bracket = playoff;
        for (unsigned i = 0; i < 16; ++i)
            playoff->mTeams[i] = 20 + i;
        playoff->mTeams[4] = HOME_TEAM;
        playoff->mTeams[9] = AWAY_TEAM;
        playoff->mBestOfGamesCount = 5;
        playoff->mCurrentRound = 1;
        // Series 5: home team (place 4) against the away team (place 9).
        tPlayoffMatchup& m = playoff->mMatchups[5];
        m.matchupSet = 1;
        for (tFEGame& g : m.games)
            g = Unplayed(4, 9);
        m.games[0].outcome = 1;
        m.games[1].outcome = 0;
        HomeStarScoresTwice();
        Final(3, 2);
    }
    FakePlayoff* playoff = nullptr;
};

TEST_F(PlayoffPostGameTest, TheSeriesNextGameIsRecordedAndTheRoundGameSimulated)
{
    game->PostGameStatsUpdates();
    const tPlayoffMatchup& m = playoff->mMatchups[5];
    ExpectResult(m.games[2], 1, 0);
    EXPECT_EQ(m.games[3].outcome, tFEGame::NOT_PLAYED);
    EXPECT_EQ(playoff->mTeamStats[4].wins, 1);
    EXPECT_EQ(playoff->mTeamStats[9].losses, 1);
    EXPECT_EQ(Playoff(HOME_TEAM, 3).goals, 2);
    EXPECT_EQ(Season(HOME_TEAM, 3).goals, 0);
    EXPECT_EQ(Playoff(AWAY_TEAM, 5).assists, 1);

    const std::vector<std::vector<unsigned>> expected = {
        {BracketCalls::SIMULATE_ROUND_GAME, 1, 2, 0},
        {BracketCalls::SET_MATCHUPS, 0, 0},
    };
    EXPECT_EQ(playoff->calls.log, expected);
}

TEST_F(PlayoffPostGameTest, WhenTheUsersAreDoneTheRestOfTheRoundIsSimulated)
{
    playoff->userMatchupsDone = true;
    game->PostGameStatsUpdates();
    // Every game number of the round, then the next matchups twice: once by
    // the round, once after it.
    ASSERT_EQ(playoff->calls.log.size(), 5u + 2u);
    for (unsigned n = 0; n < 5; ++n)
        EXPECT_EQ(playoff->calls.log[n], (std::vector<unsigned>{BracketCalls::SIMULATE_ROUND_GAME, 1, n, 0}));
    EXPECT_EQ(playoff->calls.log[5][0], static_cast<unsigned>(BracketCalls::SET_MATCHUPS));
    EXPECT_EQ(playoff->calls.log[6][0], static_cast<unsigned>(BracketCalls::SET_MATCHUPS));
}

TEST_F(PlayoffPostGameTest, ASeriesWithNoOpenGameIsLeftAsItIs)
{
    // All of the first five games played; the sixth is past the series.
    tPlayoffMatchup& m = playoff->mMatchups[5];
    for (int n = 0; n < 5; ++n)
        m.games[n].outcome = 1;
    game->PostGameStatsUpdates();
    EXPECT_EQ(m.games[5].outcome, tFEGame::NOT_PLAYED);
    EXPECT_EQ(playoff->mTeamStats[4].gamesPlayed, 0);
    EXPECT_TRUE(playoff->calls.log.empty());
    EXPECT_EQ(Playoff(HOME_TEAM, 3).goals, 0);
}

TEST_F(PlayoffPostGameTest, ATournamentBracketIsNotAPlayoff)
{
    delete bracket;
    bracket = nullptr;
    FakeTourney* tourney = new FakeTourney;
    bracket = tourney;
    game->PostGameStatsUpdates();
    EXPECT_TRUE(tourney->calls.log.empty());
}

class TourneyPostGameTest : public PostGameModesTest {
protected:
    void SetUp() override
    {
        PostGameModesTest::SetUp();
        front.mFEArea = eFE_TOURNEY;
        tourney = new FakeTourney;
        bracket = tourney;
        for (unsigned i = 0; i < 16; ++i)
            tourney->mTeams[i] = 20 + i;
        // Group 0 of places 0 to 3: the home team is place 1, the away team
        // place 2, and place 2 is a user's team.
        tourney->mTeams[1] = HOME_TEAM;
        tourney->mTeams[2] = AWAY_TEAM;
        tourney->mUserTeams = 1u << 2;
        tPlayoffMatchup& m = tourney->mMatchups[0];
        m.matchupSet = 1;
        const unsigned pairs[6][2] = {{0, 1}, {2, 3}, {3, 1}, {1, 2}, {0, 2}, {0, 3}};
        for (int n = 0; n < 6; ++n)
            m.games[n] = Unplayed(pairs[n][0], pairs[n][1]);
        m.games[0].outcome = 1;
        m.games[1].outcome = 0;
        HomeStarScoresTwice();
        Final(3, 2);
    }
    FakeTourney* tourney = nullptr;
};

TEST_F(TourneyPostGameTest, AGroupGameGoesToTheAwayUserTeamsNextOpenGame)
{
    game->PostGameStatsUpdates();
    const tPlayoffMatchup& m = tourney->mMatchups[0];
    // Game 2 is the first open game of the group and the home team's next;
    // the away user team's next open game is this match, game 3.
    ExpectResult(m.games[3], 1, 0);
    EXPECT_EQ(m.games[2].outcome, tFEGame::NOT_PLAYED);
    // Tournament games count in the season block.
    EXPECT_EQ(Season(HOME_TEAM, 3).goals, 2);
    EXPECT_EQ(Playoff(HOME_TEAM, 3).goals, 0);
    // The group round simulates with game number 0.
    ASSERT_FALSE(tourney->calls.log.empty());
    EXPECT_EQ(tourney->calls.log[0], (std::vector<unsigned>{BracketCalls::SIMULATE_ROUND_GAME, 0, 0, 0}));
}

TEST_F(TourneyPostGameTest, WithoutAUserAwayTeamTheHomeTeamsGameIsTaken)
{
    tourney->mUserTeams = 1u << 1;
    game->PostGameStatsUpdates();
    const tPlayoffMatchup& m = tourney->mMatchups[0];
    ExpectResult(m.games[2], 1, 0);
    EXPECT_EQ(m.games[3].outcome, tFEGame::NOT_PLAYED);
}

TEST_F(TourneyPostGameTest, AGroupWithNoOpenGameOfTheTeamRecordsNothing)
{
    tPlayoffMatchup& m = tourney->mMatchups[0];
    m.games[3].outcome = 0;
    m.games[4].outcome = 0;
    game->PostGameStatsUpdates();
    EXPECT_TRUE(tourney->calls.log.empty());
    EXPECT_EQ(Season(HOME_TEAM, 3).goals, 0);
}

TEST_F(TourneyPostGameTest, AfterTheGroupsTheSeriesNextGameIsTaken)
{
    tourney->mCurrentRound = 1;
    tourney->mBestOfGamesCount = 3;
    tPlayoffMatchup& group = tourney->mMatchups[0];
    group.matchupOver = 1;
    tPlayoffMatchup& m = tourney->mMatchups[2];
    m.matchupSet = 1;
    for (tFEGame& g : m.games)
        g = Unplayed(1, 2);
    m.games[0].outcome = 0;
    game->PostGameStatsUpdates();
    ExpectResult(m.games[1], 1, 0);
    EXPECT_EQ(tourney->calls.log[0], (std::vector<unsigned>{BracketCalls::SIMULATE_ROUND_GAME, 1, 1, 0}));
}

// Records which story game results were processed.
class CountingStory : public cDBStory {
public:
    explicit CountingStory(const char* name) : cDBStory(name) {}
    int processed = 0;
    int homeScoreSeen = -1;
    void ProcessGameResults(tFEStory* story, unsigned index, tGameData* data) override
    {
        cDBStory::ProcessGameResults(story, index, data);
        ++processed;
        homeScoreSeen = data->score[eHOME];
    }
};

class FranchisePostGameTest : public PostGameModesTest {
protected:
    void SetUp() override
    {
        PostGameModesTest::SetUp();
        delete stories;
        counting = new CountingStory(dbtest::kNoTable);
        stories = counting;
        front.mFEArea = eFE_FRANCHISE;
        for (int i = 0; i < 12; ++i)
            stories->CreateStory(nullptr);
        schedule->mData.mDefaultGamesCount = FRANCHISE_GAMES;
        schedule->mData.mGameIndex = 4;
        HomeStarScoresTwice();
    }
    CountingStory* counting = nullptr;
};

TEST_F(FranchisePostGameTest, TheStoryTeamsWinIsAWinWhereverItPlayed)
{
    struct Case {
        unsigned storyTeam;
        int home, away;
        unsigned outcome;
    };
    const Case cases[] = {
        {HOME_TEAM, 3, 2, 1},
        {AWAY_TEAM, 3, 2, 0},
        {AWAY_TEAM, 2, 3, 1},
        {HOME_TEAM, 2, 3, 0},
    };
    for (const Case& c : cases) {
        stories->SetCurrentCustomTeamIndex(c.storyTeam);
        schedule->mData.mGamesDB[4] = Unplayed(HOME_TEAM, AWAY_TEAM);
        Final(c.home, c.away);
        game->PostGameStatsUpdates();
        EXPECT_EQ(schedule->mData.mGamesDB[4].outcome, c.outcome) << "story team " << c.storyTeam;
        EXPECT_EQ(schedule->mData.mGamesDB[4].homeScore, static_cast<unsigned>(c.home));
    }
}

TEST_F(FranchisePostGameTest, TheStoryTakesTheResultAndTheScheduleIsCopiedBack)
{
    stories->SetCurrentCustomTeamIndex(AWAY_TEAM);
    schedule->mData.mGamesDB[4] = Unplayed(HOME_TEAM, AWAY_TEAM);
    Final(2, 5);
    tFEStory* story = stories->GetStory(AWAY_TEAM);
    // At the top level with no task done the game earns nothing new: the
    // last game's flags are cleared.
    story->teamEquipmentLevel = 5;
    story->flags = 3;
    game->PostGameStatsUpdates();

    EXPECT_EQ(counting->processed, 1);
    EXPECT_EQ(counting->homeScoreSeen, 2);
    EXPECT_EQ(story->flags, 0u);
    // The story's copy of the schedule holds the result.
    EXPECT_EQ(story->schedule.mGameIndex, 4u);
    EXPECT_EQ(story->schedule.mGamesDB[4].outcome, 1u);
    EXPECT_EQ(story->schedule.mGamesDB[4].awayScore, 5u);
    EXPECT_EQ(story->teamStats.gamesPlayed, 1);
    EXPECT_EQ(story->teamStats.wins, 1);
    // Both teams' players count the match.
    EXPECT_EQ(Season(HOME_TEAM, 3).goals, 2);
    EXPECT_EQ(Season(AWAY_TEAM, 5).assists, 1);
}

}  // namespace
