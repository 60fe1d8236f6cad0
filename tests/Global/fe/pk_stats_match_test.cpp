// The match's statistics lists: the players of the side of the pad that
// paused (the triggers switch sides), their ice and possession times, the
// success-and-attempt pairs, and the users at the pads.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/overlays/PKGamePlayerStats.h"
#include "Global/src/fe/overlays/PKGameUserStats.h"
#include "tests/Global/fe/pk_stats_Fixture.h"

using namespace statstest;

namespace {

// The tests put figures into the match data or take the fixture's own, open an in-game list, and
// compare its cells with those records through the order in cDBSort.
class StatsMatchTest : public StatsTest {
protected:
    // The side shown is chosen from g_iPausedPadIndex on opening, so a test that cares sets it
    // first. Returns null if the package fails to open or has another type.
    cPKGamePlayerStats* OpenPlayers()
    {
        if (!Open("stats_ingame.fng"))
            return nullptr;
        return dynamic_cast<cPKGamePlayerStats*>(pk->FindPackage("stats_ingame.fng"));
    }
    // Sorted by goals, largest first, with the highlight on the first column.
    void ExpectSideByGoals(cPKGamePlayerStats* s, unsigned side)
    {
        EXPECT_EQ(s->mDisplayType, side);
        EXPECT_EQ(s->mDirection, eDESCENDANT);
        EXPECT_EQ(s->mSortField, 0u);
        EXPECT_EQ(s->mColumnIndex, 0);
        EXPECT_EQ(s->mHeadingList->mulTargetColumn, 0u);
        EXPECT_EQ(Cell(s->mHeadingList, 0, 0), "G");
        // The display number is a side of the match; names and cities need the team playing on
        // that side.
        const unsigned team = side == eHOME ? kHome : kAway;
        EXPECT_EQ(TextOf("stats_ingame.fng", "PLAYER POSITION"), teams->GetTeam(static_cast<int>(team))->city);
        ASSERT_EQ(s->mSortedItemsCount, 21u);
        // Starts above any goal count in the records, so the first row passes; after that each row
        // may equal the one before but not exceed it.
        int last = 1000;
        for (unsigned r = 0; r < 10; ++r) {
            const uint32_t slot = cDBSort::mDBSortInstance->GetRosterIndex(r, eDESCENDANT);
            // A roster has 23 slots, 21 skaters and 2 goalies. Checked before the slot is used to
            // fetch a record.
            ASSERT_LT(slot, 23u);
            const int goals = std::atoi(Cell(s->mStatsList, 0, r).c_str());
            EXPECT_EQ(goals, game->GetPlayerGameStats(static_cast<int>(side), static_cast<int>(slot))->goals);
            EXPECT_EQ(Cell(s->mNameList, 0, r), NameOf(team, slot));
            EXPECT_LE(goals, last);
            last = goals;
        }
    }
};

// With only two sides, either trigger leads to the other one, so left and right are both tried
// from the away side.
TEST_F(StatsMatchTest, ThePausingPadsSideOpensAndTheTriggersSwitchSidesAndBack)
{
    g_iPausedPadIndex = 2;  // the away side's pad
    cPKGamePlayerStats* s = OpenPlayers();
    ASSERT_NE(s, nullptr);
    ExpectSideByGoals(s, eAWAY);
    Tap(0, FEB_ACCEPT);  // ascending; a side step starts descending again
    Tap(0, FEB_RIGHT_TRIGGER1);
    ExpectSideByGoals(s, eHOME);
    Tap(0, FEB_LEFT_TRIGGER1);
    ExpectSideByGoals(s, eAWAY);
    Tap(0, FEB_LEFT_TRIGGER1);
    ExpectSideByGoals(s, eHOME);
}

TEST_F(StatsMatchTest, APadWithoutASideAndNoPadAtAllOpenOnTheAwaySide)
{
    const struct {
        int pad;
        // Only pads 0 and 1 open the home side here. The values -1, 8 and 1000 are no valid pads
        // and must fall back to the away side without being used as an index.
        unsigned side;
    } cases[] = {{0, eHOME}, {1, eHOME}, {2, eAWAY}, {5, eAWAY}, {-1, eAWAY}, {8, eAWAY}, {1000, eAWAY}};
    for (const auto& c : cases) {
        // Read when the screen opens, so each case sets the pad first and then frees the package
        // for the next one.
        g_iPausedPadIndex = c.pad;
        cPKGamePlayerStats* s = OpenPlayers();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->mDisplayType, c.side) << "pad " << c.pad;
        pk->FreeAllPackages();
        Tick(1.0f / 60);
    }
}

TEST_F(StatsMatchTest, GoaliesShowTwentyOneColumnsAndBackOutReturnsToThePauseFrame)
{
    cPKGamePlayerStats* s = OpenPlayers();
    ASSERT_NE(s, nullptr);
    Tap(0, FEB_OPTIONAL1);
    EXPECT_EQ(s->mPlayerType, eGOALIE_TYPE);
    EXPECT_EQ(s->mSortFieldCount, 21u);
    // One side's two goalies, where the league's list has sixty.
    EXPECT_EQ(s->mSortedItemsCount, 2u);
    EXPECT_EQ(TextOf("stats_ingame.fng", "PLAYER TYPE"), "GOALIES");
    EXPECT_EQ(Cell(s->mHeadingList, 0, 0), "SA");
    EXPECT_EQ(Cell(s->mHeadingList, 3, 0), "SV%");
    Tap(0, FEB_BACK);
    // The screen leaves the active packages only after a further frame, so the check waits for
    // one.
    Tick(1.0f / 60);
    EXPECT_EQ(Active("stats_ingame.fng"), nullptr);
}

TEST(StatsMatchFormat, TimesPairsAndQuotientsOfTheMatch)
{
    tPlayerGameStats none{};
    tPlayerGameStats s{};
    s.timeOfPossesion = 59.9f;
    s.u.p.faceoffsWon = 4;
    s.u.p.faceoffsTaken = 9;
    s.u.p.oneTimerGoals = 1;
    s.u.p.oneTimers = 3;
    s.u.p.breakAwayGoals = 2;
    s.u.p.breakaways = 5;
    s.fightsWon = 1;
    s.fightsLost = 1;
    tPlayerGameStats longer{};
    longer.timeOfPossesion = 125.7f;
    tPlayerGameStats goalie{};
    goalie.u.g.shotsAgainst = 20;
    goalie.u.g.goalsAgainst = 25;
    // Possession drops its fraction: 125.7 becomes 125 seconds, 2:05. Pairs show successes over
    // attempts, and fights show wins over all fights, 1 of 1 + 1. Here faceoffs are a pair, while
    // the season totals show the wins alone. Saves may go negative: (20 - 25) / 20 = -0.250.
    const struct {
        const tPlayerGameStats* stats;
        eSortField code;
        const char* text;
    } cases[] = {
        {&s, eSORT_PLAYER_GAME_TIME_OF_POSSESSION, "0:59"},
        {&longer, eSORT_PLAYER_GAME_TIME_OF_POSSESSION, "2:05"},
        {&none, eSORT_PLAYER_GAME_TIME_ON_ICE, "0:00"},
        {&s, eSORT_PLAYER_GAME_FACEOFFS, "4/9"},
        {&s, eSORT_PLAYER_GAME_1TIMER, "1/3"},
        {&s, eSORT_PLAYER_GAME_BREAKAWAYS, "2/5"},
        {&s, eSORT_PLAYER_GAME_FIGHTS, "1/2"},
        {&none, eSORT_PLAYER_GAME_SCORING_PCTG, "0.0"},
        {&none, eSORT_PLAYER_GAME_GAA, "0.00"},
        {&none, eSORT_PLAYER_GAME_SAVE_PCTG, "0.000"},
        {&goalie, eSORT_PLAYER_GAME_SAVE_PCTG, "-0.250"},
        {&s, eSORT_PLAYER_GAME_ICETIME, "DEF"},
    };
    for (const auto& c : cases) {
        char out[32];
        FormatPlayerGameStat(*c.stats, c.code, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.code;
    }
}

// Needs the fixture's match because ice time is stored as a share, which IceShareFor works out
// from seconds, while possession is stored in seconds.
TEST_F(StatsMatchTest, IceTimeTakesTheNearestSecondAndPossessionDropsTheFraction)
{
    const struct {
        float ice, possession;
        const char *toi, *top;
    } cases[] = {
        {59.5f, 59.9f, "1:00", "0:59"},
        {59.4f, 125.7f, "0:59", "2:05"},
        {754.5f, 0.0f, "12:35", "0:00"},
    };
    for (const auto& c : cases) {
        tPlayerGameStats* s = game->GetPlayerGameStats(eHOME, 5);
        s->timeOnIce = IceShareFor(c.ice);
        s->timeOfPossesion = c.possession;
        char out[32];
        FormatPlayerGameStat(*s, eSORT_PLAYER_GAME_TIME_ON_ICE, out, sizeof out);
        EXPECT_STREQ(out, c.toi) << c.ice;
        FormatPlayerGameStat(*s, eSORT_PLAYER_GAME_TIME_OF_POSSESSION, out, sizeof out);
        EXPECT_STREQ(out, c.top) << c.possession;
    }
    // The same text in the list: the player's row, the last two columns.
    tPlayerGameStats* s = game->GetPlayerGameStats(eHOME, 5);
    s->goals = 9;  // the top row
    s->timeOnIce = IceShareFor(59.5f);
    s->timeOfPossesion = 59.9f;
    // Pad 0 opens the home side, where slot 5 was changed above.
    g_iPausedPadIndex = 0;
    ASSERT_NE(Open("stats_ingame.fng"), nullptr);
    auto* screen = dynamic_cast<cPKGamePlayerStats*>(pk->FindPackage("stats_ingame.fng"));
    ASSERT_NE(screen, nullptr);
    // From column 0, 27 steps reach the last of 28 columns, where the right arrow hides.
    for (int i = 0; i < 27; ++i)
        Tap(0, FEB_RIGHT);
    EXPECT_EQ(screen->mHeadingList->mulTargetColumn, 27u);
    EXPECT_EQ(ScriptOf("stats_ingame.fng", "ARROW_RIGHT", {"PULSE", "HIDE"}), "HIDE");
    unsigned row = 0;
    // Looks for the row of slot 5; the bound ends the search if the slot is not listed, and the
    // assertion then fails.
    while (row < screen->mSortedItemsCount && cDBSort::mDBSortInstance->GetRosterIndex(row, eDESCENDANT) != 5)
        ++row;
    ASSERT_EQ(row, 0u) << "the most goals come first";
    EXPECT_EQ(Cell(screen->mStatsList, 26, row), "1:00");
    EXPECT_EQ(Cell(screen->mStatsList, 27, row), "0:59");
    EXPECT_EQ(Cell(screen->mHeadingList, 27, 0), "TOP");
}

TEST_F(StatsMatchTest, TheUsersAreNamedByTheirProfilesOrByTheirPlace)
{
    // The profile has to exist before the screen opens, since the first record refers to it by
    // index 0.
    ASSERT_EQ(users->CreateUser("ANNA"), 1);
    tGameData* data = game->GetGameData();
    data->usersActive = 0x5;  // slots 0 and 2
    tUserGameStats* a = game->GetUserGameStats(0);
    *a = {};
    a->userIndex = 0;
    std::strcpy(a->name, "ANNA");
    a->goals = 1;
    a->faceoffsSucceeded = 3;
    a->faceoffsAttempted = 4;
    tUserGameStats* b = game->GetUserGameStats(2);
    *b = {};
    // Without a profile the name comes from the slot, counted from 1: slot 2 shows as "USER 3",
    // although only two users are active.
    b->userIndex = cDBUsers::NO_USER;
    b->goals = 2;
    b->timeOfPossesion = 125.7f;
    ASSERT_NE(Open("user_stats_ingame.fng"), nullptr);
    auto* s = dynamic_cast<cPKGameUserStats*>(pk->FindPackage("user_stats_ingame.fng"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mSortedItemsCount, 2u);
    // Two goals beat one, so the user in slot 2 stands above the one in slot 0.
    EXPECT_EQ(Cell(s->mNameList, 0, 0), "USER 3");
    EXPECT_EQ(Cell(s->mNameList, 0, 1), "ANNA");
    EXPECT_EQ(Cell(s->mStatsList, 0, 0), "2");
    EXPECT_EQ(Cell(s->mStatsList, 0, 1), "1");
    EXPECT_EQ(Cell(s->mHeadingList, 0, 0), "G");
    // Reversed on the sort column.
    Tap(0, FEB_ACCEPT);
    EXPECT_EQ(s->mDirection, eASCENDANT);
    EXPECT_EQ(Cell(s->mNameList, 0, 0), "ANNA");

    char out[32];
    FormatUserGameStat(*a, eSORT_USER_GAME_FACEOFFS, out, sizeof out);
    EXPECT_STREQ(out, "3/4");
    FormatUserGameStat(*b, eSORT_USER_GAME_TIME_OF_POSSESSION, out, sizeof out);
    EXPECT_STREQ(out, "2:05");
    // This record has no faceoff attempts, so the zero divisor must show as zero.
    FormatUserGameStat(*b, eSORT_USER_GAME_FACEOFF_PCTG, out, sizeof out);
    EXPECT_STREQ(out, "0.0");
}

}  // namespace
