// A team's season totals, the scheduled-game and story records, and the
// schedule and story stores' parts that the database calls.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "tests/Global/db/players_files.h"

namespace {

tFEGame Game(unsigned home, unsigned away, unsigned homeScore, unsigned awayScore, bool ot = false)
{
    tFEGame g;
    // The callers set few fields, so the match totals and the star fields must start at zero or
    // they would add stray numbers to the sums.
    std::memset(&g, 0, sizeof g);
    g.homeTeam = home;
    g.awayTeam = away;
    g.homeScore = homeScore;
    g.awayScore = awayScore;
    g.ot = ot ? 1 : 0;
    // The outcome is seen from the home side: 1 is a home win, 0 an away win, 2 a tie. A score of
    // 4 to 5 gives 0, with or without overtime.
    g.outcome = homeScore > awayScore ? 1 : homeScore < awayScore ? 0 : 2;
    return g;
}

TEST(ScheduledGame, BitFieldsSitWhereTheFormatPutsThem)
{
    // The first word packs six fields from the lowest bit up, in 4, 5, 1, 3, 1 and 18 bits, which
    // fills all 32. The values chosen use the top bit of their fields or differ from their
    // neighbours, so a wrong width shows.
    uint8_t b[64] = {};
    // month 11, day 30, ot, outcome 4, starTeam 1, starRoster 0x2ABCD
    uint32_t w0 = 11u | (30u << 4) | (1u << 9) | (4u << 10) | (1u << 13) | (0x2ABCDu << 14);
    // The word is stored low byte first, whatever the byte order of the machine running the test.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(w0 >> (8 * i));
    b[4] = 17;  // homeTeam
    b[5] = 3;   // awayTeam
    b[6] = 5;   // homeScore
    b[7] = 2;   // awayScore
    b[8] = 31;  // home shots
    // The match totals begin at byte 8 and take 28 bytes a side, so the away side starts at 36 and
    // the record ends at 64. Shots come first and goals second.
    b[36 + 1] = 2;  // away goals
    tFEGame g;
    ReadFEGame(b, &g);
    EXPECT_EQ(g.month, 11u);
    EXPECT_EQ(g.day, 30u);
    EXPECT_EQ(g.ot, 1u);
    EXPECT_EQ(g.outcome, 4u);
    // Outcome 4 is a game still to be played, even though this record carries a score.
    EXPECT_FALSE(g.IsPlayed());
    EXPECT_EQ(g.starTeam, 1u);
    EXPECT_EQ(g.starRoster, 0x2ABCDu);
    EXPECT_EQ(g.homeTeam, 17u);
    EXPECT_EQ(g.awayTeam, 3u);
    EXPECT_EQ(g.homeScore, 5u);
    EXPECT_EQ(g.awayScore, 2u);
    EXPECT_EQ(g.gameStats[0].shots, 31);
    EXPECT_EQ(g.gameStats[1].goals, 2);
    uint8_t again[64];
    WriteFEGame(g, again);
    EXPECT_EQ(std::memcmp(again, b, 64), 0);
}

TEST(TeamTotals, RecordFormatRoundTrips)
{
    // Multiplying by 7 gives 64 different byte values, so a field read from the wrong offset or
    // with its bytes swapped cannot match by chance.
    uint8_t b[64];
    for (int i = 0; i < 64; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    tTeamTotalStats t;
    ReadTeamTotalStats(b, &t);
    EXPECT_EQ(t.gamesPlayed, 1);
    EXPECT_EQ(t.shots, b[8] | (b[9] << 8));
    EXPECT_EQ(t.shTimes, b[46] | (b[47] << 8));
    EXPECT_EQ(t.homeRecord.wins, b[48]);
    EXPECT_EQ(t.last10Games.ties, b[63]);
    uint8_t again[64];
    WriteTeamTotalStats(t, again);
    EXPECT_EQ(std::memcmp(again, b, 64), 0);
}

TEST(TeamTotals, WinsLossesAndTiesMoveStreaksAndRecords)
{
    tTeamTotalStats t = {};
    tFEGame win = Game(1, 2, 4, 2);
    win.gameStats[0].shots = 30;
    win.gameStats[0].goals = 4;
    win.gameStats[0].hits = 12;
    win.gameStats[0].faceoffsAttempted = 20;
    win.gameStats[0].faceoffsSucceeded = 11;
    win.gameStats[1].goals = 2;
    // The second argument picks the side whose totals these are, 0 for home and 1 for away. The
    // same game is added twice to show that sums and streaks build up: 30 shots become 60 and the
    // streak reaches 2.
    t.AddGame(&win, 0, nullptr);
    t.AddGame(&win, 0, nullptr);
    EXPECT_EQ(t.wins, 2);
    EXPECT_EQ(t.winningStreak, 2);
    EXPECT_EQ(t.longestWinningStreak, 2);
    EXPECT_EQ(t.homeRecord.wins, 2);
    EXPECT_EQ(t.shots, 60);
    EXPECT_EQ(t.goals, 8);
    EXPECT_EQ(t.goalsAgainst, 4);
    EXPECT_EQ(t.hitsSucceeded, 24);
    EXPECT_EQ(t.hitsAttempted, 0);  // not a field of the match totals
    EXPECT_EQ(t.faceoffsTaken, 40);
    EXPECT_EQ(t.faceoffsWon, 22);

    tFEGame otLoss = Game(1, 2, 4, 5, true);
    t.AddGame(&otLoss, 1, nullptr);  // as the away side they won
    EXPECT_EQ(t.awayRecord.wins, 1);
    // The same game from the home side is an overtime loss. It goes to OTlosses and leaves losses
    // at 0, but it still ends the winning streak and starts a losing one.
    t.AddGame(&otLoss, 0, nullptr);
    EXPECT_EQ(t.OTlosses, 1);
    EXPECT_EQ(t.homeRecord.OTlosses, 1);
    EXPECT_EQ(t.losses, 0);
    EXPECT_EQ(t.winningStreak, 0);
    EXPECT_EQ(t.losingStreak, 1);
    tFEGame loss = Game(1, 2, 0, 3);
    t.AddGame(&loss, 0, nullptr);
    EXPECT_EQ(t.losses, 1);
    // Overtime and regulation losses feed one streak, so one of each makes 2.
    EXPECT_EQ(t.losingStreak, 2);
    EXPECT_EQ(t.longestLosingStreak, 2);

    tFEGame tie = Game(1, 2, 2, 2);
    tTeamTotalStats before = t;
    t.AddGame(&tie, 1, nullptr);
    // A tie ends either streak without starting the other. The copy taken beforehand shows that
    // wins and both kinds of losses stay as they were.
    EXPECT_EQ(t.losingStreak, 0);
    EXPECT_EQ(t.winningStreak, 0);
    EXPECT_EQ(t.awayRecord.ties, before.awayRecord.ties + 1);
    EXPECT_EQ(t.wins, before.wins);
    EXPECT_EQ(t.losses, before.losses);
    EXPECT_EQ(t.OTlosses, before.OTlosses);
    EXPECT_EQ(t.gamesPlayed, before.gamesPlayed + 1);
}

TEST(TeamTotals, LastTenComesFromTheLatestPlayedGamesOfTheSchedule)
{
    cDBSchedule schedule("fe\\schedule.db");
    unsigned n = 0;
    // Games go straight into the store in the order played, oldest first. This bypasses the
    // store's own count, which is why mDefaultGamesCount is set by hand afterwards.
    auto add = [&](tFEGame g) { schedule.mData.mGamesDB[n++] = g; };
    add(Game(5, 6, 1, 0));          // oldest: beyond the last ten
    for (int i = 0; i < 5; ++i)
        add(Game(5, 7, 3, 1));      // 5 wins
    add(Game(5, 7, 1, 2, true));    // overtime loss as the home side
    add(Game(8, 9, 0, 9));          // not the team's
    add(Game(6, 5, 4, 2, true));    // overtime loss as the away side
    add(Game(5, 6, 1, 2));          // loss
    add(Game(5, 6, 2, 2));          // tie
    tFEGame unplayed = Game(5, 6, 0, 0);
    unplayed.outcome = tFEGame::NOT_PLAYED;
    add(unplayed);
    add(Game(7, 5, 0, 1));          // the latest: a win
    schedule.mData.mDefaultGamesCount = n;

    tTeamTotalStats t = {};
    // A stale value that must vanish: the last ten are counted afresh from the schedule, not added
    // to what was there.
    t.last10Games.losses = 50;
    tFEGame latest = schedule.mData.mGamesDB[n - 1];
    // The latest game is already in the schedule and must count once. Going back from it for team
    // 5, skipping the game of 8 and 9 and the unplayed one, gives a win, a tie, a loss, two
    // overtime losses and five wins. That is ten, so the oldest win stays out; with it wins would
    // be 7.
    t.AddGame(&latest, 1, &schedule);
    // Two overtime losses against one in regulation, so that the two
    // tallies cannot stand in for each other.
    EXPECT_EQ(t.last10Games.wins, 6);
    EXPECT_EQ(t.last10Games.OTlosses, 2);
    EXPECT_EQ(t.last10Games.losses, 1);
    EXPECT_EQ(t.last10Games.ties, 1);
}

class ScheduleFileTest : public dbtest::DBFilesTest {};

TEST_F(ScheduleFileTest, ExportedGamesBecomeUnplayedGames)
{
    // An exported game takes 22 bytes: the date as text, then the away team at byte 20 and the
    // home team at 21. The zero fill ends the text.
    Bytes file(3 * 22, 0);
    const char* dates[] = {"Oct 9 2003", "Foo 3 2003", "Jan 31 2004"};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(&file[22 * i], dates[i], std::strlen(dates[i]));
        file[22 * i + 20] = static_cast<uint8_t>(10 + i);  // away
        file[22 * i + 21] = static_cast<uint8_t>(20 + i);  // home
    }
    Put("fe\\schedule.db", file);
    Mount();
    cDBSchedule schedule("fe\\schedule.db");
    EXPECT_EQ(schedule.GetGameCount(), 0u);  // nothing is read at start-up
    EXPECT_EQ(schedule.mData.mAllStarGame.homeTeam, 36u);
    EXPECT_EQ(schedule.mData.mAllStarGame.awayTeam, 37u);
    EXPECT_EQ(schedule.mData.mAllStarGame.outcome, tFEGame::NOT_PLAYED);
    ASSERT_TRUE(schedule.ImportSchedule());
    ASSERT_EQ(schedule.GetGameCount(), 3u);
    const tFEGame* g = schedule.GetGame(0);
    // Months and days are stored from zero, so Oct 9 becomes 9 and 8, and Jan 31 becomes 0 and 30.
    EXPECT_EQ(g->month, 9u);
    EXPECT_EQ(g->day, 8u);
    EXPECT_EQ(g->awayTeam, 10u);
    EXPECT_EQ(g->homeTeam, 20u);
    EXPECT_EQ(g->outcome, tFEGame::NOT_PLAYED);
    EXPECT_EQ(schedule.GetGame(1)->month, 9u);  // an unknown month keeps the previous one
    EXPECT_EQ(schedule.GetGame(2)->month, 0u);
    EXPECT_EQ(schedule.GetGame(2)->day, 30u);
    EXPECT_EQ(schedule.GetGame(3), nullptr);
}

TEST(Stories, CreateAndDeleteKeepTheRecordsPacked)
{
    cDBStory stories("fe\\no_story.db");
    // A null story asks for a fresh record with default values, where 0xFF in the player indices
    // means no player.
    stories.CreateStory(nullptr);
    const tFEStory& fresh = stories.mStory[0];
    EXPECT_EQ(fresh.difficulty, 2);
    EXPECT_EQ(fresh.teamEquipmentLevel, 0);
    EXPECT_EQ(fresh.flags, 0u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(fresh.heroEquipment[i], 0);
        EXPECT_EQ(fresh.heroEquipmentPlayerIndices[i], 0xFF);
    }
    for (int16_t d = 3; d <= 6; ++d) {
        tFEStory s = {};
        s.difficulty = d;
        stories.CreateStory(&s);
    }
    ASSERT_EQ(stories.mFranchiseCount, 5);
    // Places 1 to 4 hold difficulties 3 to 6. Removing place 2 takes out 4, moves 5 and 6 down,
    // and clears the freed last place to zero.
    stories.DeleteStory(2);
    EXPECT_EQ(stories.mFranchiseCount, 4);
    EXPECT_EQ(stories.mStory[2].difficulty, 5);
    EXPECT_EQ(stories.mStory[3].difficulty, 6);
    EXPECT_EQ(stories.mStory[4].difficulty, 0);
    // Four stories are left and twenty more are asked for, but the table holds 16, so the surplus
    // calls must not raise the count.
    for (int i = 0; i < 20; ++i)
        stories.CreateStory(nullptr);
    EXPECT_EQ(stories.mFranchiseCount, 16);
}

TEST(Stories, RecordFormatRoundTrips)
{
    tFEStory s;
    std::memset(&s, 0, sizeof s);
    s.difficulty = -3;
    s.teamEquipmentLevel = 4;
    s.heroEquipment[19] = 1;
    s.heroEquipmentPlayerIndices[0] = 7;
    s.schedule.mGameIndex = 3;
    s.schedule.mDefaultGamesCount = 15;
    s.schedule.mGamesDB[14] = Game(60, 40, 3, 1);
    s.teamStats.wins = 9;
    s.flags = 3;
    // The schedule starts at byte 44 with a header of 108 bytes and 15 games of 64, which ends at
    // 1112. The team totals take 64 more, and the flags fill the last four bytes from 1176 to
    // 1180.
    uint8_t b[1180];
    WriteFEStory(s, b);
    // Minus 3 as a 16-bit number is 0xFFFD, and its low byte is written first.
    EXPECT_EQ(b[0], 0xFD);
    EXPECT_EQ(b[2], 4);
    EXPECT_EQ(b[3 + 19], 1);
    EXPECT_EQ(b[23], 7);
    EXPECT_EQ(b[44], 3);                      // schedule header: mGameIndex
    EXPECT_EQ(b[44 + 108 + 14 * 64 + 4], 60);  // last game's home team
    EXPECT_EQ(b[1112 + 1], 9);                // totals: wins
    EXPECT_EQ(b[1176], 3);
    tFEStory back;
    ReadFEStory(b, &back);
    uint8_t again[1180];
    WriteFEStory(back, again);
    EXPECT_EQ(std::memcmp(again, b, sizeof b), 0);
    EXPECT_EQ(back.schedule.mGamesDB[14].homeScore, 3u);
}

TEST(Stories, CompletionAndFranchiseReindexing)
{
    cDBTeams teams("fe\\no_teams.db", nullptr, nullptr);  // no default teams
    cDBStory stories("fe\\no_story.db");
    stories.CreateStory(nullptr);
    // A story without games must not count as finished just because no unplayed game is found.
    EXPECT_FALSE(stories.IsStoryCompleted(0));  // no games yet
    tScheduleDataFranchise& s = stories.mStory[0].schedule;
    s.mDefaultGamesCount = 2;
    s.mGamesDB[0] = Game(40, 41, 1, 0);
    s.mGamesDB[1] = Game(42, 43, 0, 0);
    s.mGamesDB[1].outcome = tFEGame::NOT_PLAYED;
    EXPECT_FALSE(stories.IsStoryCompleted(0));
    s.mGamesDB[1].outcome = 1;
    EXPECT_TRUE(stories.IsStoryCompleted(0));

    // With no default teams every team number counts as a custom team's: the
    // away side is renumbered first.
    cDBSchedule schedule("fe\\schedule.db");
    // One side of a game is renumbered: 40 against 41 becomes 40 against 9.
    schedule.ReindexFranchiseSchedule(&s, 9);
    EXPECT_EQ(s.mGamesDB[0].awayTeam, 9u);
    EXPECT_EQ(s.mGamesDB[0].homeTeam, 40u);

    stories.SetCurrentCustomTeamIndex(0);
    EXPECT_EQ(stories.GetCurrentDBTeamIndex(), 0u);
    // Home team 0 matches the current team index set above, so the 3 to 1 win belongs in the home
    // record.
    tFEGame g = Game(0, 5, 3, 1);
    stories.UpdateTeamTotalStats(0, &g);
    EXPECT_EQ(stories.mStory[0].teamStats.wins, 1);
    EXPECT_EQ(stories.mStory[0].teamStats.homeRecord.wins, 1);
}

}  // namespace
