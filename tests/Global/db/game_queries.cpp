// The match store's small queries: period blocks, users, results and cups,
// and the team match totals as stored in the season images.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"

namespace {

// Checks cDBGame by writing raw match state into its records and reading the answers back through
// its query methods. The fixture builds a new store for each test and keeps the pointer from
// GetGameData, so a test can set period, score or pad sides directly and then call a single query.
// Sides are numbered 0 for home and 1 for away, and 3 means a pad on neither. The final test needs
// no store: it turns 28 stored bytes into a stats record and back.
class GameQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new cDBGame;
        data = game->GetGameData();
    }
    void TearDown() override { delete game; }

    cDBGame* game = nullptr;
    tGameData* data = nullptr;
};

TEST_F(GameQueriesTest, ResetGameDataLeavesAFreshMatch)
{
    // Every value written here differs from the one expected after the reset, so a field that the
    // reset skipped would show up.
    data->period = 3;
    data->score[0] = 4;
    data->usersActive = 0xFF;
    data->injured[1][7] = 1;
    game->mUsersGameStats[2].goals = 3;
    game->mTeamsPeriodsStats[1][2].shots = 9;
    game->ResetGameData();
    EXPECT_EQ(data->period, 1);
    EXPECT_EQ(data->score[0], 0);
    EXPECT_EQ(data->usersActive, 0);
    EXPECT_EQ(data->injured[1][7], 0);
    EXPECT_EQ(data->gameType, eREGULAR_GAME);
    EXPECT_EQ(data->winningFactor, eTIMES_1);
    EXPECT_EQ(game->mUsersGameStats[2].goals, 0);
    EXPECT_EQ(game->mTeamsPeriodsStats[1][2].shots, 0);
    for (int i = 0; i < 8; ++i) {
        // A fresh match is not all zeros: 0 in padSides would put the pad on the home side, so the
        // reset has to write 3, 255 and 100 after any clearing.
        EXPECT_EQ(game->mUsersGameStats[i].userIndex, 255u);
        EXPECT_EQ(data->padSides[i], 3);
        EXPECT_EQ(data->padLockedSlot[i], 255);
        EXPECT_EQ(data->turbo[i], 100.0f);
    }
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(data->slotsOccupiedByUser[side][k], eUSER_NONE);
}

TEST_F(GameQueriesTest, ConstructionState)
{
    // Construction publishes the store and its match data through two globals, which must be the
    // same objects the fixture holds.
    EXPECT_EQ(cDBGame::mDBGameInstance, game);
    EXPECT_EQ(pGameData, data);
    for (int pad = 0; pad < 8; ++pad)
        EXPECT_EQ(game->mPadSides[pad], 3);
    EXPECT_EQ(game->mJerseys[0], 0u);
    EXPECT_EQ(game->mJerseys[1], 1u);
    EXPECT_EQ(game->mTimeOutAvailable[0], 1);
    EXPECT_EQ(game->mTimeOutAvailable[1], 1);
    EXPECT_EQ(std::memcmp(game->GetGameSettings(), game->mBackupGameSettings, sizeof(tGameSettings)), 0);
    EXPECT_GT(game->mMemUsage, 0u);
}

TEST_F(GameQueriesTest, PeriodBlocks)
{
    // Periods count from 1 and the stored blocks from 0, so period 3 is found at index 2. The
    // period under way is answered from the current block instead.
    data->period = 5;
    EXPECT_EQ(game->GetTeamPeriodStats(1, 5), &game->mTeamsCurPeriodStats[1]);
    EXPECT_EQ(game->GetTeamPeriodStats(0, 1), &game->mTeamsPeriodsStats[0][0]);
    EXPECT_EQ(game->GetTeamPeriodStats(0, 3), &game->mTeamsPeriodsStats[0][2]);
    EXPECT_EQ(game->GetTeamPeriodStats(1, 4), &game->mTeamsPeriodsStats[1][3]);
    // Period 2 is now under way, so asking for it gives the current block and not stored index 1.
    // Leaving the period out means the same.
    data->period = 2;
    EXPECT_EQ(game->GetTeamPeriodStats(1, 2), &game->mTeamsCurPeriodStats[1]);
    EXPECT_EQ(game->GetTeamPeriodStats(1), &game->mTeamsCurPeriodStats[1]);
}

TEST_F(GameQueriesTest, UserSlots)
{
    // usersActive holds one bit per pad: activating 3 and 7 gives 0x88, and dropping 3 leaves
    // 0x80. A pad of -1 must simply be inactive.
    EXPECT_EQ(game->IsUserActive(3), 0);
    game->ActivateUser(3);
    game->ActivateUser(7);
    EXPECT_NE(game->IsUserActive(3), 0);
    EXPECT_NE(game->IsUserActive(7), 0);
    EXPECT_EQ(game->IsUserActive(-1), 0);
    game->DeactivateUser(3);
    EXPECT_EQ(game->IsUserActive(3), 0);
    EXPECT_EQ(data->usersActive, 1 << 7);
}

TEST_F(GameQueriesTest, DidUserWinByPadSide)
{
    struct Case {
        int side;
        int home, away;
        int expected;
    };
    // Results are 1 for a win, 0 for a loss, 2 for a tie and 3 for a pad on no side. Away at 1-3
    // gives 1; side 3 gives 3 whatever the score.
    const Case cases[] = {
        {0, 3, 1, 1}, {0, 1, 3, 0}, {1, 1, 3, 1}, {1, 3, 1, 0}, {0, 2, 2, 2}, {1, 0, 0, 2}, {3, 5, 0, 3}, {3, 0, 5, 3},
    };
    for (const Case& c : cases) {
        data->padSides[4] = c.side;
        data->score[0] = c.home;
        data->score[1] = c.away;
        EXPECT_EQ(game->DidUserWin(4), c.expected) << c.side << " " << c.home << "-" << c.away;
    }
}

TEST_F(GameQueriesTest, CupTests)
{
    struct Case {
        eGAME_TYPE type;
        // Says which side can take the cup: 0 home, 1 away, 2 either. At 3-1 the home side leads,
        // so 0 and 2 can succeed but 1 cannot.
        uint32_t possibleWinner;
        int home, away;
        uint32_t homeTeam, awayTeam;
        bool dunmar, velmont;
    };
    // The two answers do not exclude each other: the Velmont row with either side able to win
    // expects both to be true.
    const Case cases[] = {
        {eDUNMAR_CUP_GAME, 0, 3, 1, 4, 5, true, false},
        {eDUNMAR_CUP_GAME, 1, 3, 1, 4, 5, false, false},
        {eDUNMAR_CUP_GAME, 2, 1, 3, 4, 5, true, false},
        {eDUNMAR_CUP_GAME, 0, 2, 2, 4, 5, true, false},  // a tie counts as a home lead
        {eVELMONT_CUP_GAME, 0, 3, 1, 4, 5, false, true},  // league team leads
        {eVELMONT_CUP_GAME, 2, 3, 1, 4, 5, true, true},
        {eVELMONT_CUP_GAME, 1, 0, 2, 4, 31, true, false},  // custom team leads
        {eVELMONT_CUP_GAME, 1, 0, 2, 4, 29, false, true},
        {eVELMONT_CUP_GAME, 0, 0, 2, 4, 29, false, false},
        {eREGULAR_GAME, 2, 3, 1, 4, 5, false, false},
        {eFRANCHISE_CUP_GAME, 2, 3, 1, 4, 5, false, false},
    };
    for (const Case& c : cases) {
        game->SetGameType(c.type, c.possibleWinner);
        data->score[0] = c.home;
        data->score[1] = c.away;
        game->mGameTeams[0] = c.homeTeam;
        game->mGameTeams[1] = c.awayTeam;
        EXPECT_EQ(game->IsDunmarCupWon(false), c.dunmar) << c.type << " " << c.possibleWinner << " " << c.awayTeam;
        EXPECT_EQ(game->IsVelmontCupWon(false), c.velmont) << c.type << " " << c.possibleWinner << " " << c.awayTeam;
    }
}

TEST_F(GameQueriesTest, LocksAndTurbo)
{
    for (int i = 0; i < 8; ++i) {
        data->padLocked[i] = 1;
        data->turbo[i] = 3.0f;
    }
    game->ResetAllLockStates();
    game->ResetUserTurbo();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(data->padLocked[i], 0);
        EXPECT_EQ(data->turbo[i], 100.0f);
    }
}

TEST(TeamGameStatsRecord, ReadsAndWritesTheStoredLayout)
{
    // 28 bytes as a season image stores them.
    const uint8_t bytes[28] = {
        31, 4, 6, 0, 1, 3, 20, 11,      // shots .. faceoffsSucceeded
        0x2C, 0x01, 0xF4, 0x00,         // passesAttempted 300, passesSucceeded 244
        17, 5, 12, 2, 1, 4, 0, 3,       // hits .. shChances
        0x00, 0x00, 0x48, 0x43,         // possessionTime 200.0
        2, 1, 1, 2,                     // breakaways and fights
    };
    tTeamGameStats stats;
    ReadTeamGameStats(bytes, &stats);
    EXPECT_EQ(stats.shots, 31);
    EXPECT_EQ(stats.goals, 4);
    EXPECT_EQ(stats.faceoffsSucceeded, 11);
    EXPECT_EQ(stats.passesAttempted, 300);
    EXPECT_EQ(stats.passesSucceeded, 244);
    EXPECT_EQ(stats.hits, 17);
    EXPECT_EQ(stats.goalsAgainst, 2);
    EXPECT_EQ(stats.shChances, 3);
    EXPECT_EQ(stats.possessionTime, 200.0f);
    EXPECT_EQ(stats.breakawayAttempts, 2);
    EXPECT_EQ(stats.fightsTotal, 2);

    uint8_t out[28];
    // The filler byte occurs nowhere in the source bytes, so any position the writer skips fails
    // the comparison. That comparison also covers the fields not checked by name above.
    std::memset(out, 0xAA, sizeof(out));
    WriteTeamGameStats(stats, out);
    EXPECT_EQ(std::memcmp(out, bytes, sizeof(bytes)), 0);
}

}  // namespace
