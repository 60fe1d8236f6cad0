// At the final whistle the users' careers take in the match: games, results
// and streaks, cups won, every counted figure, and the records.
#include "tests/Global/db/postgame_support.h"

namespace {

using dbtest::PostGameTest;

// Each row replays the same starting profile with another score. A win takes the winning streak
// from 2 to 3 and clears the losing one, a loss takes the losing streak from 3 to 4 and clears the
// winning one, and a tie clears both.
TEST_F(PostGameTest, AResultMovesTheStreaksAndATieEndsBoth)
{
    struct Case {
        int home, away;
        uint16_t wins, ties, winningStreak, losingStreak;
    };
    // The user plays for the home side; streaks start at 2 won and 3 lost.
    const Case cases[] = {
        {4, 1, 1, 0, 3, 0},
        {1, 4, 0, 0, 0, 4},
        {2, 2, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The users store lives through all the rows, so each figure checked below is set again
        // here; otherwise one row's result could leak into the next.
        tFEUser* p = Join(0, "ANNA", eHOME);
        p->gamesPlayed = 5;
        // Both streaks start above zero so that a reset can be told from a streak that was never
        // touched.
        p->winningStreak = 2;
        p->losingStreak = 3;
        p->wins = 0;
        p->ties = 0;
        Final(c.home, c.away);
        game->UpdateUserRecords();
        EXPECT_EQ(p->gamesPlayed, 6) << c.home << "-" << c.away;
        EXPECT_EQ(p->wins, c.wins) << c.home << "-" << c.away;
        EXPECT_EQ(p->ties, c.ties) << c.home << "-" << c.away;
        EXPECT_EQ(p->winningStreak, c.winningStreak) << c.home << "-" << c.away;
        EXPECT_EQ(p->losingStreak, c.losingStreak) << c.home << "-" << c.away;
    }
}

TEST_F(PostGameTest, AUserOnNoSideOnlyCountsTheGame)
{
    tFEUser* p = Join(0, "ANNA", eHOME);
    // This has to follow Join, which puts the pad on the home side. With the pad on no side, the
    // 3-0 score is nobody's win: the game is counted, but wins stay at 0 and the streak stays at
    // 2.
    game->mGameData->padSides[0] = eNO_SIDES;
    p->winningStreak = 2;
    Final(3, 0);
    game->UpdateUserRecords();
    EXPECT_EQ(p->gamesPlayed, 1);
    EXPECT_EQ(p->wins, 0);
    EXPECT_EQ(p->winningStreak, 2);
}

TEST_F(PostGameTest, TheMatchFiguresAreAddedToTheProfile)
{
    tFEUser* p = Join(2, "BOB", eAWAY);
    // These three fields start above zero to show that match figures are added to the career and
    // don't replace it: 10 + 2 goals give 12, and 100 + 250.5 seconds on ice give 350.5.
    p->goals = 10;
    p->timeOnIce = 100.0f;
    p->postsHit = 1;
    tUserGameStats& s = game->mUsersGameStats[2];
    s.goals = 2;
    s.assists = 3;
    s.shots = 9;
    s.oneTimerGoals = 1;
    s.oneTimersAttempted = 4;
    s.passesAttempted = 30;
    s.passesSucceeded = 21;
    s.hitsSucceeded = 6;
    s.hitsAttempted = 8;
    s.postsHit = 0x10002;  // only the low half is kept
    s.penalties = 2;
    s.penaltyMinutes = 4;
    s.steals = 5;
    s.timeOnIce = 250.5f;
    s.timeOfPossesion = 61.25f;
    s.ppGoals = 1;
    s.shAssists = 1;
    s.plusMinus = 3;
    s.triviaPoints = 40;
    s.blockShots = 2;
    s.faceoffsAttempted = 11;
    s.faceoffsSucceeded = 7;
    Final(1, 2);
    game->UpdateUserRecords();

    EXPECT_EQ(p->goals, 12);
    EXPECT_EQ(p->assists, 3);
    EXPECT_EQ(p->shots, 9);
    EXPECT_EQ(p->oneTimerGoals, 1);
    EXPECT_EQ(p->oneTimersAttempted, 4);
    EXPECT_EQ(p->passesAttempted, 30);
    EXPECT_EQ(p->passesSucceeded, 21);
    EXPECT_EQ(p->hitsSucceeded, 6);
    EXPECT_EQ(p->hitsAttempted, 8);
    // The 1 already in the profile plus the low half of 0x10002, which is 2.
    EXPECT_EQ(p->postsHit, 3);
    EXPECT_EQ(p->penalties, 2);
    EXPECT_EQ(p->penaltyMinutes, 4);
    EXPECT_EQ(p->steals, 5);
    EXPECT_FLOAT_EQ(p->timeOnIce, 350.5f);
    EXPECT_FLOAT_EQ(p->timeOfPossesion, 61.25f);
    EXPECT_EQ(p->ppGoals, 1);
    EXPECT_EQ(p->shAssists, 1);
    EXPECT_EQ(p->plusMinus, 3);
    EXPECT_EQ(p->triviaPoints, 40);
    EXPECT_EQ(p->blockShots, 2);
    EXPECT_EQ(p->faceoffsAttempted, 11);
    EXPECT_EQ(p->faceoffsSucceeded, 7);
    // The user sits on the away side, so 1-2 is a win.
    EXPECT_EQ(p->wins, 1);
}

TEST_F(PostGameTest, InactiveSlotsAndSlotsWithoutAProfileChangeNothing)
{
    tFEUser* p = Join(1, "CARL", eHOME);
    // Only the active flag is taken away: the slot still names CARL's profile and the home side,
    // so a slot wrongly counted would show up as a game played and 4 goals.
    game->DeactivateUser(1);
    game->mUsersGameStats[1].goals = 4;
    // An active slot with no profile, and one naming a profile past the table.
    game->ActivateUser(3);
    game->mUsersGameStats[3].userIndex = 255;
    game->ActivateUser(4);
    game->mUsersGameStats[4].userIndex = 16;
    Final(5, 0);
    game->UpdateUserRecords();
    EXPECT_EQ(p->gamesPlayed, 0);
    EXPECT_EQ(p->goals, 0);
}

// A single-game record is taken from the match figures, while a career record is taken from the
// profile after the match has been added to it.
TEST_F(PostGameTest, TheGameAndOverallRecordsFollowTheProfiles)
{
    tFEUser* anna = Join(0, "ANNA", eHOME);
    tFEUser* bob = Join(1, "BOB", eAWAY);
    // Each beats the record the game starts with.
    anna->gamesPlayed = 40;
    bob->wins = 10;
    game->mUsersGameStats[1].goals = 7;
    Final(0, 7);
    game->UpdateUserRecords();

    const tFERecord* goals = records->GetRecord(eMOST_GOALS_IN_A_GAME);
    EXPECT_EQ(goals->recUnion.onei.record, 7);
    EXPECT_STREQ(goals->userName, "BOB");
    const tFERecord* played = records->GetRecord(eMOST_GAMES_PLAYED);
    // 40 games before the match plus this one; the wins record below likewise is 10 + 1, as the
    // 0-7 score is BOB's win.
    EXPECT_EQ(played->recUnion.onei.record, 41);
    EXPECT_STREQ(played->userName, "ANNA");
    const tFERecord* wins = records->GetRecord(eMOST_WINS);
    EXPECT_EQ(wins->recUnion.onei.record, 11);
    EXPECT_STREQ(wins->userName, "BOB");
}

// The story's stored wins don't include the match being counted, since UpdateUserRecords runs here
// without the story update. So 9 stored wins and a win now make the tenth, while 8 make only the
// ninth. The last row has the tenth win too, but the story was already completed, so no franchise
// is added.
TEST_F(PostGameTest, TheTenthStoryWinTakesTheFranchiseOnce)
{
    front.mFEArea = eFE_FRANCHISE;
    stories->CreateStory(nullptr);
    stories->SetCurrentCustomTeamIndex(0);
    struct Case {
        unsigned storyTeam;  // the home or the away team
        int home, away;
        uint8_t winsBefore;
        bool completedAlready;
        uint16_t franchisesWon;
    };
    const Case cases[] = {
        {HOME_TEAM, 3, 1, 9, false, 1},
        {AWAY_TEAM, 1, 3, 9, false, 1},
        {HOME_TEAM, 3, 1, 8, false, 0},
        {HOME_TEAM, 3, 1, 9, true, 0},
    };
    for (const Case& c : cases) {
        // The current custom team is the story team; with no teams store the
        // custom slot is the team index.
        stories->SetCurrentCustomTeamIndex(c.storyTeam);
        tFEStory* story = stories->GetStory(c.storyTeam);
        ASSERT_NE(story, nullptr);
        story->teamStats.wins = c.winsBefore;
        game->mStoryCompletedAlready = c.completedAlready ? 1 : 0;
        // The user joins the story team's side, so the story team's win is also the user's, at
        // home or away.
        tFEUser* p = Join(0, "ANNA", c.storyTeam == HOME_TEAM ? eHOME : eAWAY);
        p->franchisesWon = 0;
        Final(c.home, c.away);
        game->UpdateUserRecords();
        EXPECT_EQ(p->franchisesWon, c.franchisesWon) << "story team " << c.storyTeam << " wins " << int(c.winsBefore);
    }
}

TEST_F(PostGameTest, CupsCountForTheWinnerOfTheDecidingGame)
{
    tFEUser* winner = Join(0, "ANNA", eHOME);
    tFEUser* loser = Join(1, "BOB", eAWAY);
    front.mFEArea = eFE_PLAYOFF;
    game->SetGameType(eVELMONT_CUP_GAME, 2);
    Final(4, 2);
    game->UpdateUserRecords();
    EXPECT_EQ(winner->VelmontCupsWon, 1);
    EXPECT_EQ(loser->VelmontCupsWon, 0);
    EXPECT_EQ(winner->tourneysWon, 0);

    // The 4-2 score stays in place for the rest of the test; only the area and the game type
    // change, and each further update counts the match again.
    front.mFEArea = eFE_TOURNEY;
    game->SetGameType(eDUNMAR_CUP_GAME, 2);
    game->UpdateUserRecords();
    EXPECT_EQ(winner->tourneysWon, 1);
    EXPECT_EQ(winner->VelmontCupsWon, 1);

    // An ordinary game wins no cup.
    front.mFEArea = eFE_SEASON;
    game->SetGameType(eREGULAR_GAME, 2);
    game->UpdateUserRecords();
    EXPECT_EQ(winner->VelmontCupsWon, 1);
    // One win for each of the three updates: the ordinary game adds to the wins although it brings
    // no cup.
    EXPECT_EQ(winner->wins, 3);
}

}  // namespace
