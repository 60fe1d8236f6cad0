// The season's calendar: the disc's 82 games with their dates, the
// generated seasons of other lengths, and the look-ups the hubs call.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>
#include <set>
#include <string>
#include <utility>

#include "Global/src/db/DBSeasonTypes.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/db/players_files.h"

namespace {



// A schedule file: one record per (date, away, home).
Bytes ScheduleFile(const std::vector<std::tuple<std::string, int, int>>& games)
{
    // A record takes 22 bytes: the date text from byte 0, the away team at byte 20, the home team
    // at byte 21. The loop steps by that literal 22, so the buffer fits only while
    // sizeof(tFEGameExported) is 22 too. The zero fill ends the text: "Oct 10 2003" uses 11 bytes
    // and the rest up to byte 20 stay zero. A date longer than 20 characters would run into the
    // team bytes.
    Bytes file(games.size() * sizeof(tFEGameExported), 0);
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& [date, away, home] = games[i];
        std::memcpy(&file[22 * i], date.data(), date.size());
        file[22 * i + 20] = static_cast<uint8_t>(away);
        file[22 * i + 21] = static_cast<uint8_t>(home);
    }
    return file;
}

// 82 rounds of 15 games, a round every other day from October 8 on, so
// that the months run October to March and January follows December.
Bytes FullSeasonFile()
{
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::tuple<std::string, int, int>> games;
    // Months count from 0 here, so 9 is October, while the day is the calendar day that goes into
    // the text.
    int month = 9, day = 8;
    for (int round = 0; round < 82; ++round) {
        for (int k = 0; k < 15; ++k) {
            // Within a round a runs from round to round + 14 and b from round + 29 down to round +
            // 15, modulo 30, so each of the 30 teams plays exactly once. Round 0 pairs 0-29, 1-28
            // and so on to 14-15.
            int a = (round + k) % 30, b = (round + 29 - k) % 30;
            if (a == b)
                b = (b + 15) % 30;
            games.emplace_back(std::string(kMonths[month]) + " " + std::to_string(day) + " 2003", a, b);
        }
        day += 2;
        // The overshoot carries into the next month, which keeps the two-day step: October 30 + 2
        // gives 32, and 32 - 31 is November 1. The last round falls on March 19.
        if (day > kDays[month]) {
            day -= kDays[month];
            month = (month + 1) % 12;
        }
    }
    return ScheduleFile(games);
}

// Runs cDBSchedule against mounted game files. A test calls Start to supply a schedule file or
// StartWithoutFile to leave it out; until then the schedule pointer is null and the helpers below
// must not be called.
class ScheduleTest : public dbtest::DBFilesTest {
protected:
    void SetUp() override
    {
        DBFilesTest::SetUp();
        // The generator state is global, so it is set before each test; otherwise a generated
        // season would depend on which tests ran earlier.
        bSetRandomSeed(1234, &bDefaultSeed);
    }
    void Start(const Bytes& file)
    {
        // The file has to be in place before Mount, and the schedule is built on the mounted
        // files.
        Put("fe\\schedule.db", file);
        Mount();
        schedule = std::make_unique<cDBSchedule>("fe\\schedule.db");
    }
    void StartWithoutFile()
    {
        Mount();
        schedule = std::make_unique<cDBSchedule>("fe\\schedule.db");
    }
    // Games per team and pairings of the table.
    void Count(unsigned games[30], std::map<std::pair<unsigned, unsigned>, int>* pairs) const
    {
        // The counters are added to, not cleared, so the caller passes a zeroed array, and team
        // numbers must stay below 30. A pair's key has the lower number first, so 3 at 7 and 7 at
        // 3 count as the same pairing. A null pairs skips that part.
        for (unsigned i = 0; i < schedule->GetGameCount(); ++i) {
            const tFEGame* g = schedule->GetGame(i);
            ++games[g->homeTeam];
            ++games[g->awayTeam];
            if (pairs)
                ++(*pairs)[{std::min(g->homeTeam, g->awayTeam), std::max(g->homeTeam, g->awayTeam)}];
        }
    }
    // Games whose team already plays earlier that day.
    unsigned SameDayClashes() const
    {
        std::map<std::pair<unsigned, unsigned>, std::set<unsigned>> days;
        unsigned clashes = 0;
        for (unsigned i = 0; i < schedule->GetGameCount(); ++i) {
            const tFEGame* g = schedule->GetGame(i);
            auto& teams = days[{g->month, g->day}];
            // insert reports false for a team already in that day's set. A game counts once even
            // if both its teams are busy: after 1-2, a game 3-1 on the same day adds one clash.
            if (!teams.insert(g->homeTeam).second || !teams.insert(g->awayTeam).second)
                ++clashes;
        }
        return clashes;
    }

    std::unique_ptr<cDBSchedule> schedule;
};

TEST_F(ScheduleTest, TheDiscsSeasonKeepsItsGamesDatesAndMonthStarts)
{
    Start(FullSeasonFile());
    ASSERT_TRUE(schedule->CreateSchedule(82));
    // 82 rounds of 15 games make 1230.
    ASSERT_EQ(schedule->GetGameCount(), 1230u);
    EXPECT_EQ(schedule->mData.mLength, 82u);
    EXPECT_EQ(schedule->GetGame(0)->month, 9u);
    // The table stores days from 0, so October 8 in the file becomes day 7 of month 9.
    EXPECT_EQ(schedule->GetGame(0)->day, 7u);
    // The month index names the first game of every later month; January
    // counts as later than December.
    EXPECT_EQ(schedule->mData.mMonthIndex[9], 0xFFFF);
    for (unsigned m : {10u, 11u, 0u, 1u, 2u}) {
        SCOPED_TRACE(m);
        unsigned first = schedule->mData.mMonthIndex[m];
        // An unused month holds 0xFFFF, so this stops the test before such a value is used to
        // fetch a game. The game before the first one must lie in another month, which proves that
        // the index names the month's start and not just some game in it.
        ASSERT_LT(first, 1230u);
        EXPECT_EQ(schedule->GetGame(first)->month, m);
        EXPECT_NE(schedule->GetGame(first - 1)->month, m);
    }
    EXPECT_EQ(schedule->mData.mMonthIndex[3], 0xFFFF);  // the file ends in March
    EXPECT_EQ(schedule->mData.mAllStarGame.outcome, tFEGame::NOT_PLAYED);
    EXPECT_EQ(schedule->mData.mAllStarGame.homeTeam, 36u);
}

TEST_F(ScheduleTest, AShortFileGivesAShorterSeasonNotPlayedGames)
{
    Start(ScheduleFile({{"Oct 9 2003", 1, 2}, {"Oct 10 2003", 3, 4}}));
    EXPECT_TRUE(schedule->CreateSchedule(82));
    // The number of games comes from the file's records, not from the 82 asked for, and an index
    // at or past that count yields null.
    EXPECT_EQ(schedule->GetGameCount(), 2u);
    EXPECT_FALSE(schedule->AreAllGamesPlayed());
    EXPECT_EQ(schedule->GetGame(2), nullptr);
}

TEST_F(ScheduleTest, GeneratedSeasonsHaveTheirLengthAndPairings)
{
    // Each game serves two teams, so games is length * 30 / 2: 29 gives 435, which is also every
    // pairing of 30 teams once. 14 gives 210, twice the 105 pairings inside a conference of 15.
    struct Case {
        unsigned length, games;
        bool onceEach, conferenceOnly;
    };
    for (const Case& c : {Case{29, 435, true, false}, Case{14, 210, true, true}, Case{20, 300, false, false},
                          Case{1, 15, false, false}, Case{60, 900, false, false}}) {
        SCOPED_TRACE(c.length);
        StartWithoutFile();
        ASSERT_TRUE(schedule->CreateSchedule(c.length));
        ASSERT_EQ(schedule->GetGameCount(), c.games);
        EXPECT_EQ(schedule->mData.mLength, c.length);
        unsigned games[30] = {};
        std::map<std::pair<unsigned, unsigned>, int> pairs;
        Count(games, &pairs);
        for (unsigned n : games)
            EXPECT_EQ(n, c.length);
        for (const auto& [pair, n] : pairs) {
            EXPECT_NE(pair.first, pair.second);
            if (c.onceEach) {
                EXPECT_EQ(n, 1);
            }
            if (c.conferenceOnly) {
                EXPECT_TRUE(cDBSchedule::IsInConference(pair.first, pair.second));
            }
        }
        if (c.onceEach) {
            EXPECT_EQ(pairs.size(), c.games);
        }
        for (unsigned i = 0; i < schedule->GetGameCount(); ++i)
            EXPECT_EQ(schedule->GetGame(i)->outcome, tFEGame::NOT_PLAYED);
    }
}

TEST_F(ScheduleTest, GeneratedGamesAvoidTheAllStarDayAndDoubleDays)
{
    for (unsigned seed : {1u, 77u, 4242u}) {
        // 81 is the longest generated length, since 82 is taken from the file.
        for (unsigned length : {14u, 29u, 20u, 82u - 1}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " length " << length);
            bSetRandomSeed(seed, &bDefaultSeed);
            StartWithoutFile();
            ASSERT_TRUE(schedule->CreateSchedule(length));
            EXPECT_EQ(SameDayClashes(), 0u);
            std::set<unsigned> months;
            for (unsigned i = 0; i < schedule->GetGameCount(); ++i) {
                const tFEGame* g = schedule->GetGame(i);
                EXPECT_FALSE(schedule->IsAllStarGame(g->month, g->day)) << "game " << i;
                months.insert(g->month);
                if (i > 0) {
                    // Dates never go back inside the season's months.
                    const tFEGame* p = schedule->GetGame(i - 1);
                    // Shifts the months so that they compare in season order: October 9 becomes 0,
                    // December 11 becomes 2, January 0 becomes 3 and April 3 becomes 6. Equal days
                    // are allowed, as several games share a date.
                    auto order = [](unsigned m) { return (m + 3) % 12; };  // October first
                    EXPECT_TRUE(order(p->month) < order(g->month) ||
                                (p->month == g->month && p->day <= g->day))
                        << "game " << i;
                }
            }
            // Even the 14-game season must spread over all seven months, October to April.
            EXPECT_EQ(months, (std::set<unsigned>{9, 10, 11, 0, 1, 2, 3}));
            for (unsigned m : {10u, 11u, 0u, 1u, 2u, 3u})
                EXPECT_EQ(schedule->GetGame(schedule->mData.mMonthIndex[m])->month, m);
        }
    }
}

TEST_F(ScheduleTest, OneSeedGivesOneSchedule)
{
    StartWithoutFile();
    bSetRandomSeed(99, &bDefaultSeed);
    ASSERT_TRUE(schedule->CreateSchedule(20));
    // A copy by value, because the second CreateSchedule writes into the same mData. Seeding again
    // just before that call is what makes the two runs comparable.
    tScheduleData first = schedule->mData;
    bSetRandomSeed(99, &bDefaultSeed);
    ASSERT_TRUE(schedule->CreateSchedule(20));
    EXPECT_EQ(std::memcmp(&first, &schedule->mData, sizeof first), 0);
}

TEST_F(ScheduleTest, LengthsTheTableCannotHoldAreRefused)
{
    StartWithoutFile();
    EXPECT_FALSE(schedule->CreateSchedule(0));
    EXPECT_FALSE(schedule->CreateSchedule(83));
    EXPECT_FALSE(schedule->CreateSchedule(82));  // no file to take the season from
    EXPECT_EQ(schedule->GetGameCount(), 0u);
}

// A small table played by hand for the look-ups.
class ScheduleLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // game: month, day, home, away, played
        const int table[][5] = {{9, 7, 1, 2, 1}, {9, 7, 3, 4, 0}, {9, 8, 1, 3, 0}, {9, 9, 2, 4, 1}, {10, 2, 1, 2, 0}};
        // mDefaultGamesCount is both the next free index and the count, so the rows become games 0
        // to 4 in order. The look-ups rely on the rows being sorted by date.
        for (const auto& r : table) {
            tFEGame& g = s.mData.mGamesDB[s.mData.mDefaultGamesCount++];
            g.month = r[0];
            g.day = r[1];
            g.homeTeam = r[2];
            g.awayTeam = r[3];
            g.outcome = r[4] ? 1 : tFEGame::NOT_PLAYED;
        }
    }
    cDBSchedule s{"fe\\none.db"};
};

TEST_F(ScheduleLookupTest, LookUpsAnswerFromTheTable)
{
    struct Next {
        unsigned team, index;
        bool done;
    };
    // Team 2 has played games 0 and 3, so game 4 is next. Team 9 has no games and gets 5, the game
    // count, which means done.
    for (const Next& n : {Next{1, 2, false}, Next{2, 4, false}, Next{3, 1, false}, Next{4, 1, false},
                          Next{9, 5, true}}) {
        SCOPED_TRACE(n.team);
        EXPECT_EQ(s.GetNextGameIndex(n.team), n.index);
        EXPECT_EQ(s.IsTeamDone(n.team), n.done);
    }
    // "Last unplayed" is the earliest game still open: 1 here, although 2 and 4 are open too. With
    // a team given it works alike, so team 1 gets game 2, not 4.
    EXPECT_EQ(s.GetLastUnplayedGameIndex(), 1u);
    EXPECT_TRUE(s.IsGameReadyToPlay(1));   // 3 and 4 have nothing earlier
    EXPECT_FALSE(s.IsGameReadyToPlay(2));  // team 3 still has game 1
    // Team 1 still has game 2 before it.
    EXPECT_FALSE(s.IsGameReadyToPlay(4));
    EXPECT_EQ(s.GetLastGame(2), s.GetGame(3));
    EXPECT_EQ(s.GetLastGame(3), nullptr);
    EXPECT_EQ(s.GetLastUnplayedGame(1), s.GetGame(2));
    EXPECT_EQ(s.GetGameIndex(4, 9, 7), 1);
    EXPECT_EQ(s.GetGameIndex(4, 9, 8), -1);
    // The result is one past the day's final game: games 0 and 1 are on that day, so 2. A date
    // without games gives -1.
    EXPECT_EQ(s.GetLastGameIndex(9, 7), 2);
    EXPECT_EQ(s.GetLastGameIndex(10, 2), 5);
    EXPECT_EQ(s.GetLastGameIndex(3, 1), -1);

    // The argument is a team, whose next open game becomes the current one. A team that is done
    // gives false and leaves the index alone.
    EXPECT_TRUE(s.SetNextGameIndex(3));
    EXPECT_EQ(s.mData.mGameIndex, 1u);
    EXPECT_FALSE(s.SetNextGameIndex(9));
    EXPECT_EQ(s.mData.mGameIndex, 1u);

    EXPECT_FALSE(s.IsScheduleOver());
    EXPECT_FALSE(s.AreAllGamesPlayed());
    // Any outcome other than NOT_PLAYED counts as played, 0 included. Games 1 and 2 stay open,
    // which separates the two checks below.
    s.mData.mGamesDB[4].outcome = 0;
    EXPECT_TRUE(s.IsScheduleOver());  // the last game decides
    // The index was 1 above and nothing here assigns it, so the look-ups themselves move it to the
    // game count once the season is over.
    EXPECT_EQ(s.mData.mGameIndex, 5u);
    EXPECT_FALSE(s.AreAllGamesPlayed());
}

TEST(ScheduleFranchise, FifteenGamesOnOddDaysOfAugustNeverThirteenOneWay)
{
    cDBSchedule s("fe\\none.db");
    for (unsigned seed = 1; seed < 40; ++seed) {
        bSetRandomSeed(seed, &bDefaultSeed);
        ASSERT_TRUE(s.CreateScheduleFranchise(81));
        // The same object is used for every seed, so each call must start the table afresh instead
        // of adding to it.
        ASSERT_EQ(s.GetGameCount(), 15u);
        unsigned home = 0;
        for (unsigned i = 0; i < 15; ++i) {
            const tFEGame* g = s.GetGame(i);
            EXPECT_EQ(g->month, 7u);
            // Stored days count from 0: the values 1, 3 up to 29 all fit in August. Opponents come
            // in order, 38 to 52.
            EXPECT_EQ(g->day, 1 + 2 * i);
            bool atHome = g->homeTeam == 81;
            home += atHome;
            EXPECT_EQ(atHome ? g->awayTeam : g->homeTeam, 38 + i);
        }
        // With 15 games the two bounds are one rule seen from both sides: 13 home and 2 away still
        // passes, 14 and 1 does not.
        EXPECT_LE(home, 13u);
        EXPECT_GE(home, 2u);
    }
}

TEST(ScheduleConferences, TheFixedTableSplitsTheLeague)
{
    unsigned with1 = 0;
    for (unsigned t = 0; t < 30; ++t)
        with1 += cDBSchedule::IsInConference(1, t);
    // The loop includes team 1 itself, so 15 leaves 14 opponents, the length of the
    // conference-only season above.
    EXPECT_EQ(with1, 15u);
    EXPECT_TRUE(cDBSchedule::IsInConference(0, 4));
    // Neighbouring numbers can belong to different conferences, so membership does not follow
    // ranges such as 0 to 14.
    EXPECT_FALSE(cDBSchedule::IsInConference(0, 1));
    EXPECT_TRUE(cDBSchedule::IsInConference(1, 45));  // unknown teams count as the first conference
}

}  // namespace
