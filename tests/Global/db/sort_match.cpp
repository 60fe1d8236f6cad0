// The statistics sort over the current match: a side's players by their
// match figures, the users by theirs and by their careers, and the two
// sides by their totals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Global/src/db/DBSort.h"
#include "Global/src/db/DBUsers.h"
#include "tests/Global/db/teams_support.h"

namespace {

using dbtest::SmallLeagueTest;

// The two indexes differ from each other and from the side numbers, so a sort that mixes up side
// and team finds no players. Players are put into team 5 or 9, but the match figures are kept
// under eHOME or eAWAY.
constexpr unsigned kHomeTeam = 5;
constexpr unsigned kAwayTeam = 9;

// Gives each test a fresh match between the two teams on top of the small league. A test puts
// players into a team, writes figures straight into the match, sorts, and reads the order back
// through Order or Users. No sort call is handed the match, so it has to exist before the first
// sort.
class SortMatchTest : public SmallLeagueTest {
protected:
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        game = new cDBGame;
        game->mGameTeams[eHOME] = kHomeTeam;
        game->mGameTeams[eAWAY] = kAwayTeam;
        sort = cDBSort::Acquire();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the sort is given back before the match it read is deleted, and
        // the league goes last.
        cDBSort::Release();
        delete game;
        SmallLeagueTest::TearDown();
    }

    // The slot is the roster slot given to Put, so figures and player belong together only if a
    // test uses the same number for both. The reference lets a test write into the match itself.
    tPlayerGameStats& Stats(eSIDES side, int slot) { return game->mPlayerGameStats[side][slot]; }
    tUserGameStats& User(int slot) { return game->mUsersGameStats[slot]; }
    // Reads ranks 0 to mCount - 1, front first. Comparing the whole vector checks the length of
    // the list along with its order, so a player who should have been left out fails the test too.
    std::vector<uint32_t> Order()
    {
        std::vector<uint32_t> v;
        for (unsigned n = 0; n < sort->mCount; ++n)
            v.push_back(sort->GetRosterIndex(n, eDESCENDANT));
        return v;
    }
    // The same walk for user sorts; the values are the match's user slots, not ranks.
    std::vector<uint32_t> Users()
    {
        std::vector<uint32_t> v;
        for (unsigned n = 0; n < sort->mCount; ++n)
            v.push_back(sort->GetUserIndex(n, eDESCENDANT));
        return v;
    }
    // The five-argument form takes a side, while the four-argument form used further down takes a
    // team index such as kHomeTeam.
    void SortSide(eSIDES side, ePlayerType type, eSortField field)
    {
        sort->Sort(side, type, field, eSEASON_LEAGUE, false);
    }

    cDBGame* game = nullptr;
    cDBSort* sort = nullptr;
};

// The values 1, 3 and 2 must give the slots 3, 4, 2. That is neither slot order nor its reverse,
// so a key that compares nothing, or compares the wrong way round, can't pass by luck.
TEST_F(SortMatchTest, EachMatchKeyRanksBySideFigure)
{
    for (int slot = 2; slot < 5; ++slot)
        Put(kAwayTeam, slot, eCENTER, 50);
    // Each case gives slot 2, 3 and 4 the values 1, 3 and 2 of its figure.
    typedef std::function<void(tPlayerGameStats&, int)> Setter;
    struct Case {
        eSortField field;
        Setter set;
    };
    // Some setters shape the values on purpose. Plus/minus becomes -1, 1 and 0, so a negative
    // figure has to rank below zero. Ice time becomes 0.1, 0.3 and 0.2, which would all tie if cut
    // to whole numbers.
    const Case cases[] = {
        {eSORT_PLAYER_GAME_GOALS, [](tPlayerGameStats& s, int v) { s.goals = uint8_t(v); }},
        {eSORT_PLAYER_GAME_ASSISTS, [](tPlayerGameStats& s, int v) { s.assists = uint8_t(v); }},
        {eSORT_PLAYER_GAME_POINTS, [](tPlayerGameStats& s, int v) { s.goals = s.assists = uint8_t(v); }},
        {eSORT_PLAYER_GAME_BREAKAWAYS, [](tPlayerGameStats& s, int v) { s.u.p.breakAwayGoals = uint8_t(v); }},
        {eSORT_PLAYER_GAME_FACEOFFS, [](tPlayerGameStats& s, int v) { s.u.p.faceoffsTaken = uint16_t(v); }},
        {eSORT_PLAYER_GAME_FIGHTS, [](tPlayerGameStats& s, int v) { s.fightsLost = uint8_t(v); }},
        {eSORT_PLAYER_GAME_HITS, [](tPlayerGameStats& s, int v) { s.hits = uint16_t(v); }},
        {eSORT_PLAYER_GAME_HITS_RECEIVED, [](tPlayerGameStats& s, int v) { s.hitsReceived = uint16_t(v); }},
        {eSORT_PLAYER_GAME_ICETIME, [](tPlayerGameStats& s, int v) { s.timeOnIce = 0.1f * v; }},
        {eSORT_PLAYER_GAME_TIME_ON_ICE, [](tPlayerGameStats& s, int v) { s.timeOnIce = 0.1f * v; }},
        {eSORT_PLAYER_GAME_1TIMER, [](tPlayerGameStats& s, int v) { s.u.p.oneTimerGoals = uint8_t(v); }},
        {eSORT_PLAYER_GAME_1TIMER_PCTG,
         [](tPlayerGameStats& s, int v) {
             // With four tries each, the goals give 25, 75 and 50 percent.
             s.u.p.oneTimers = 4;
             s.u.p.oneTimerGoals = uint8_t(v);
         }},
        {eSORT_PLAYER_GAME_PASSES, [](tPlayerGameStats& s, int v) { s.passesSucceeded = uint8_t(v); }},
        {eSORT_PLAYER_GAME_PASS_PCTG,
         [](tPlayerGameStats& s, int v) {
             // One pass arrives out of 9, 7 and 8, about 11, 14 and 12.5 percent. The completed
             // passes tie and the attempts rank the other way round, so only the quotient gives
             // the expected order.
             s.passesAttempted = uint8_t(10 - v);
             s.passesSucceeded = 1;
         }},
        {eSORT_PLAYER_GAME_PLUS_MINUS, [](tPlayerGameStats& s, int v) { s.u.p.plusMinus = int16_t(v - 2); }},
        {eSORT_PLAYER_GAME_SCORING_PCTG,
         [](tPlayerGameStats& s, int v) {
             // Six shots each make the percentages about 17, 50 and 33.
             s.shots = 6;
             s.goals = uint8_t(v);
         }},
        {eSORT_PLAYER_GAME_SHOTS, [](tPlayerGameStats& s, int v) { s.shots = uint8_t(v); }},
        {eSORT_PLAYER_GAME_STEALS, [](tPlayerGameStats& s, int v) { s.steals = uint8_t(v); }},
        {eSORT_PLAYER_GAME_TIME_OF_POSSESSION, [](tPlayerGameStats& s, int v) { s.timeOfPossesion = 7.5f * v; }},
        {eSORT_PLAYER_GAME_PP_GOALS, [](tPlayerGameStats& s, int v) { s.ppGoals = uint8_t(v); }},
        {eSORT_PLAYER_GAME_PP_ASSISTS, [](tPlayerGameStats& s, int v) { s.ppAssists = uint8_t(v); }},
        {eSORT_PLAYER_GAME_PP_POINTS, [](tPlayerGameStats& s, int v) { s.ppAssists = uint8_t(v); }},
        {eSORT_PLAYER_GAME_SH_GOALS, [](tPlayerGameStats& s, int v) { s.shGoals = uint8_t(v); }},
        {eSORT_PLAYER_GAME_SH_ASSISTS, [](tPlayerGameStats& s, int v) { s.shAssists = uint8_t(v); }},
        {eSORT_PLAYER_GAME_SH_POINTS, [](tPlayerGameStats& s, int v) { s.shGoals = uint8_t(v); }},
        // The penalty key counts penalties, not minutes.
        {eSORT_PLAYER_GAME_PIMS,
         [](tPlayerGameStats& s, int v) {
             // The minutes come to 19, 17 and 18, so ranking by them would give 2, 4, 3 instead of
             // 3, 4, 2.
             s.penalties = uint8_t(v);
             s.penaltyMinutes = uint8_t(20 - v);
         }},
        {eSORT_PLAYER_GAME_POSTS_HIT, [](tPlayerGameStats& s, int v) { s.postsHit = uint8_t(v); }},
        {eSORT_PLAYER_GAME_BLOCK_SHOTS, [](tPlayerGameStats& s, int v) { s.u.p.blockShots = uint8_t(v); }},
        {eSORT_PLAYER_GAME_BLOCK_PASSES, [](tPlayerGameStats& s, int v) { s.u.p.blockPasses = uint8_t(v); }},
    };
    const int values[3] = {1, 3, 2};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            // Every setter ranks the slots alike, so a figure left from an earlier case would give
            // the right order even to a key that reads the wrong field. Clearing the record leaves
            // only the figure under test.
            std::memset(&Stats(eAWAY, 2 + i), 0, sizeof(tPlayerGameStats));
            c.set(Stats(eAWAY, 2 + i), values[i]);
        }
        SortSide(eAWAY, ePLAYER_TYPE, c.field);
        EXPECT_EQ(Order(), (std::vector<uint32_t>{3, 4, 2})) << "key " << c.field;
    }
}

// By percentage slot 2 would lead with 100 against 20. The expected order has slot 3 in front
// because 10 faceoffs taken beat 4.
TEST_F(SortMatchTest, TheFaceoffPercentageKeySortsByFaceoffsTaken)
{
    Put(kHomeTeam, 2, eCENTER, 50);
    Put(kHomeTeam, 3, eCENTER, 50);
    Stats(eHOME, 2).u.p.faceoffsTaken = 4;  // 4 of 4 won
    Stats(eHOME, 2).u.p.faceoffsWon = 4;
    Stats(eHOME, 3).u.p.faceoffsTaken = 10;  // 2 of 10 won
    Stats(eHOME, 3).u.p.faceoffsWon = 2;
    SortSide(eHOME, ePLAYER_TYPE, eSORT_PLAYER_GAME_FACEOFF_PCTG);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{3, 2}));
}

TEST_F(SortMatchTest, GoalieKeysPutTheLowestAverageFirstAndCountNoShotsAsNoSaves)
{
    Put(kHomeTeam, 0, eGOALIE, 50);
    Put(kHomeTeam, 1, eGOALIE, 50);
    // The centre must not show up in any of the goalie lists below; the full comparison of Order
    // would reveal slot 2.
    Put(kHomeTeam, 2, eCENTER, 50);
    Stats(eHOME, 0).u.g.goalsAgainst = 4;
    Stats(eHOME, 0).u.g.shotsAgainst = 20;
    // Equal ice time for both goalies makes the averages rank just as the goals do: 1 against 4.
    Stats(eHOME, 0).timeOnIce = 0.5f;
    Stats(eHOME, 1).u.g.goalsAgainst = 1;
    Stats(eHOME, 1).u.g.shotsAgainst = 0;  // impossible, but the figure must stay 0
    Stats(eHOME, 1).timeOnIce = 0.5f;

    SortSide(eHOME, eGOALIE_TYPE, eSORT_PLAYER_GAME_GAA);
    // The same descending read that puts the largest figure first elsewhere gives the lowest
    // average here, so the reversal lies in the key and callers need not change direction. The
    // plain goals-against key below is not reversed.
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1, 0}));
    SortSide(eHOME, eGOALIE_TYPE, eSORT_PLAYER_GAME_GOALS_AGAINST);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 1}));
    // 16 saves of 20 against a goalie without shots: his percentage is 0.
    SortSide(eHOME, eGOALIE_TYPE, eSORT_PLAYER_GAME_SAVE_PCTG);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 1}));
    // 20 shots less 20 goals leaves 0 saves, and slot 1 counts as 0 for want of shots. Equal
    // figures leave the list in slot order.
    Stats(eHOME, 0).u.g.goalsAgainst = 20;  // no saves: 0 too, so neither moves
    SortSide(eHOME, eGOALIE_TYPE, eSORT_PLAYER_GAME_SAVE_PCTG);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 1}));
}

// Only activated slots are listed, and the list holds their slot numbers 1, 3 and 6, not their
// places among the active ones.
TEST_F(SortMatchTest, ActiveUserSlotsSortByTheirMatchFigures)
{
    const int active[] = {1, 3, 6};
    const uint16_t goals[] = {2, 5, 3};
    for (int i = 0; i < 3; ++i) {
        game->ActivateUser(active[i]);
        User(active[i]).goals = goals[i];
        // Assists of 4, 3 and 2 make the points 6, 8 and 5. Slot 1 thereby passes slot 6, so the
        // points order differs from the goals order and a key that ignores assists fails.
        User(active[i]).assists = uint16_t(4 - i);
    }
    User(0).goals = 99;  // not active: not listed

    sort->Sort(eHOME, eSORT_USER_GAME_GOALS);
    EXPECT_EQ(Users(), (std::vector<uint32_t>{3, 6, 1}));
    sort->Sort(eHOME, eSORT_USER_GAME_POINTS);  // 6, 8, 5
    EXPECT_EQ(Users(), (std::vector<uint32_t>{3, 1, 6}));

    // Hits are the successful ones; fights are the ones won.
    User(1).hitsSucceeded = 1;
    // Nine attempts would put slot 1 in front if attempts counted; slot 3 leads with two
    // successful hits against one.
    User(1).hitsAttempted = 9;
    User(3).hitsSucceeded = 2;
    sort->Sort(eHOME, eSORT_USER_GAME_HITS);
    EXPECT_EQ(Users().front(), 3u);
    // Five lost fights must not outrank slot 1's single win. The player key for fights, by
    // contrast, is tested above with lost fights.
    User(6).fightsLost = 5;
    User(1).fightsWon = 1;
    sort->Sort(eHOME, eSORT_USER_GAME_FIGHTS);
    EXPECT_EQ(Users().front(), 1u);

    // Goals against per hour of ice time, lowest first; no ice time is 0.
    User(1).goalsAgainst = 2;
    // The ice time is in seconds: 2 goals * 3600 / 600 gives 12.
    User(1).timeOnIce = 600.0f;  // 12 an hour
    User(3).goalsAgainst = 1;
    User(3).timeOnIce = 1800.0f;  // 2 an hour
    User(6).goalsAgainst = 5;
    // A zero divisor must yield 0, not an error or a huge average. As the lowest average leads,
    // slot 6 comes first in spite of its five goals.
    User(6).timeOnIce = 0.0f;
    sort->Sort(eHOME, eSORT_USER_GAME_GAA);
    EXPECT_EQ(Users(), (std::vector<uint32_t>{6, 3, 1}));
}

// Names follow the largest-first rule too, so BOB precedes ANNA. The list starts out as slots 0,
// 2, so the two have to change places; a comparison that skipped the first character would see
// "NNA" against "OB".
TEST_F(SortMatchTest, UserNamesCompareFromTheFirstCharacter)
{
    game->ActivateUser(0);
    game->ActivateUser(2);
    std::strcpy(User(0).name, "ANNA");
    std::strcpy(User(2).name, "BOB");
    sort->Sort(eHOME, eSORT_USER_GAME_NAME);
    EXPECT_EQ(Users(), (std::vector<uint32_t>{2, 0}));
}

// Home always holds 3 while away runs through 2, 3 and 4, which covers less, equal and greater.
// Only 4 brings away to the front; the tie at 3 keeps home there.
TEST_F(SortMatchTest, TheSidesKeepHomeFirstUnlessAwayIsStrictlyGreater)
{
    tTeamGameStats* t = game->mTeamsGameStats;
    struct Case {
        eSortField field;
        std::function<void(tTeamGameStats&, int)> set;
    };
    const Case cases[] = {
        {eSORT_TEAM_GAME_GOALS, [](tTeamGameStats& s, int v) { s.goals = uint8_t(v); }},
        {eSORT_TEAM_GAME_SHOTS, [](tTeamGameStats& s, int v) { s.shots = uint8_t(v); }},
        {eSORT_TEAM_GAME_PASSES, [](tTeamGameStats& s, int v) { s.passesSucceeded = uint16_t(v); }},
        {eSORT_TEAM_GAME_FACEOFFS, [](tTeamGameStats& s, int v) { s.faceoffsSucceeded = uint8_t(v); }},
        {eSORT_TEAM_GAME_FACEOFF_PCTG,
         [](tTeamGameStats& s, int v) {
             // Ten attempts on both sides make it 30 percent for home against 20, 30 and 40 for
             // away.
             s.faceoffsAttempted = 10;
             s.faceoffsSucceeded = uint8_t(v);
         }},
        {eSORT_TEAM_GAME_TIME_OF_POSSESSION, [](tTeamGameStats& s, int v) { s.possessionTime = float(v); }},
    };
    for (const Case& c : cases) {
        for (int away : {2, 3, 4}) {
            // Clears both sides, so that no figure from the case before can decide the order.
            std::memset(t, 0, 2 * sizeof(tTeamGameStats));
            c.set(t[eHOME], 3);
            c.set(t[eAWAY], away);
            // Both sides are listed although only eHOME is passed.
            sort->Sort(eHOME, c.field);
            ASSERT_EQ(sort->mCount, 2u);
            // The list holds side numbers, 0 for home and 1 for away, not the team indexes 5 and
            // 9.
            uint32_t expected = away > 3 ? 1 : 0;
            EXPECT_EQ(sort->mTeamDBIndexes[0], expected) << "key " << c.field << " away " << away;
            EXPECT_EQ(sort->mTeamDBIndexes[1], 1 - expected);
        }
    }
}

// A key without a sort must set mCount to 0 and leave the index arrays as they were. The first
// sort and the 7 below plant values that would show any write.
TEST_F(SortMatchTest, KeysThatSortNothingLeaveTheListsAlone)
{
    Put(kHomeTeam, 2, eCENTER, 50);
    Put(kHomeTeam, 3, eCENTER, 70);
    sort->Sort(kHomeTeam, ePLAYER_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    ASSERT_EQ(Order(), (std::vector<uint32_t>{3, 2}));
    // A sort of the sides writes only 0 or 1 here, so a 7 that survives proves the entry was not
    // touched.
    sort->mTeamDBIndexes[0] = 7;
    // Held as int because the list also has eSORT_COUNT and a bare 400, which must be ignored like
    // the named keys.
    const int idle[] = {eSORT_TEAM_GAME_STEALS,
                        eSORT_TEAM_GAME_FIGHTS,
                        eSORT_TEAM_GAME_BREAKAWAYS,
                        eSORT_TEAM_TOTAL_GAMES_PLAYED,
                        eSORT_TEAM_TOTAL_FACEOFF_PCTG,
                        eSORT_LEAGUE_PLAYER_TOTAL_OVERTIME_LOSSES,
                        eSORT_LEAGUE_TEAM_TOTAL_ASSISTS,
                        eSORT_COUNT,
                        400};
    for (int field : idle) {
        sort->Sort(eHOME, static_cast<eSortField>(field));
        EXPECT_EQ(sort->mCount, 0u) << "key " << field;
        // The old entry is still in the array but no longer counts, since the valid length is
        // mCount. Code that reads the array directly has to check that first.
        EXPECT_EQ(sort->mRosterIndexes[0], 3u) << "key " << field;
        EXPECT_EQ(sort->mTeamDBIndexes[0], 7u) << "key " << field;
    }
}

// Career sorts need only the user profiles, so this fixture builds neither league nor match. The
// profiles are numbered in order of creation, CAT 0, ABE 1, DAN 2 and BEA 3, which is not
// alphabetical, so a name sort has to move them.
class SortUserTotalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        users = new cDBUsers;
        const char* names[] = {"CAT", "ABE", "DAN", "BEA"};
        for (const char* n : names)
            users->CreateUser(n);
        sort = cDBSort::Acquire();
    }
    void TearDown() override
    {
        // The sort is released while the profiles it read still exist.
        cDBSort::Release();
        delete users;
    }
    // Here the values are profile numbers, not match slots as in the match fixture.
    std::vector<uint32_t> Users()
    {
        std::vector<uint32_t> v;
        for (unsigned n = 0; n < sort->mCount; ++n)
            v.push_back(sort->GetUserIndex(n, eDESCENDANT));
        return v;
    }
    cDBUsers* users = nullptr;
    cDBSort* sort = nullptr;
};

TEST_F(SortUserTotalsTest, ProfilesSortByCareerFiguresAndUnkeptOnesKeepTheirOrder)
{
    // Exactly the four created profiles may exist, because the expected lists below name each one.
    ASSERT_EQ(users->GetUserCount(), 4);
    tFEUser* u[4];
    for (int i = 0; i < 4; ++i)
        u[i] = users->GetUser(i);
    // Games, wins and ties: losses are what is left.
    const uint16_t played[] = {10, 10, 10, 3};
    // Losses are played less wins less ties: 10 - 5 - 1 = 4, 10 - 2 - 0 = 8, 10 - 8 - 2 = 0 and 3
    // - 3 - 0 = 0. The last two tie and stay in profile order.
    const uint16_t wins[] = {5, 2, 8, 3};
    const uint16_t ties[] = {1, 0, 2, 0};
    for (int i = 0; i < 4; ++i) {
        u[i]->gamesPlayed = played[i];
        u[i]->wins = wins[i];
        u[i]->ties = ties[i];
    }
    sort->Sort(eSEASON_LEAGUE, eSORT_USER_TOTAL_LOSSES);  // 4, 8, 0, 0
    EXPECT_EQ(Users(), (std::vector<uint32_t>{1, 0, 2, 3}));
    sort->Sort(eSEASON_LEAGUE, eSORT_USER_TOTAL_WIN_PCTG);  // 50, 20, 80, 100
    // A tied game counts as played but not as won: profile 2 has 8 wins in 10 games, 80 percent,
    // and falls behind profile 3 with 3 out of 3.
    EXPECT_EQ(Users(), (std::vector<uint32_t>{3, 2, 0, 1}));
    sort->Sort(eSEASON_LEAGUE, eSORT_USER_TOTAL_NAME);
    // Largest name first: DAN, CAT, BEA, ABE.
    EXPECT_EQ(Users(), (std::vector<uint32_t>{2, 0, 3, 1}));

    // Unlike the keys that sort nothing, these still list all four profiles. The name sort just
    // before left 2, 0, 3, 1, so the order 0 to 3 shows that the list is built afresh for each
    // sort.
    for (eSortField f : {eSORT_USER_TOTAL_STARS, eSORT_USER_TOTAL_SO, eSORT_USER_TOTAL_GWG, eSORT_USER_TOTAL_GTG}) {
        sort->Sort(eSEASON_LEAGUE, f);
        EXPECT_EQ(Users(), (std::vector<uint32_t>{0, 1, 2, 3})) << "key " << f;
    }
}

// Profile 0 has more received hits, profile 2 more successful ones, so the leader changes with the
// key. Adding both figures up would put profile 0 first, 10 to 4, under the first key as well.
TEST_F(SortUserTotalsTest, HitsCountTheSuccessfulOnesAndReceivedHitsTheirOwn)
{
    users->GetUser(0)->hitsSucceeded = 1;
    users->GetUser(0)->hitsReceived = 9;
    users->GetUser(2)->hitsSucceeded = 4;
    sort->Sort(eSEASON_LEAGUE, eSORT_USER_TOTAL_HITS);
    EXPECT_EQ(Users().front(), 2u);
    sort->Sort(eSEASON_LEAGUE, eSORT_USER_TOTAL_HITS_RECEIVED);
    EXPECT_EQ(Users().front(), 0u);
}

}  // namespace
