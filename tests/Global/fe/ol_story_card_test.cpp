// The story card: the story line becomes a numbered card, drawn on its
// template with this match's figures, shown by "appear"; five seconds on
// the package's timeline tells the screen to play "disappear" and the
// package goes.
#include <cstring>

#include "Global/src/fe/overlays/OLStory.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

// Checks how the story screen turns a story line into a card: which card id it picks, which
// template it fills and with what text, and how long the card stays. A test sets the period,
// clock, figures and random seed, names the story with Story and then opens the package; the order
// matters, because the screen chooses and fills its card as it opens. IdNow asks an open screen
// for the choice again without reopening it. Some kinds choose between two cards with one draw
// from bDefaultSeed, so tests that open such a card set the seed first.
constexpr const char* kStory = "story_overlays.fng";

class StoryCard : public OverlayMatch {
protected:
    // Null when the package has no screen of this class. The pointer is good until Close, which
    // frees the package, so a loop over cases takes a new one each time.
    cOLStory* OpenStory()
    {
        Open(kStory);
        return ScreenOf<cOLStory>(kStory);
    }
    void Close()
    {
        pk->FreeAllPackages();
        RunFrames(1);
    }
    // What the card would be for the current story, from the open screen.
    int IdNow(cOLStory* screen) { return screen->GetOverlayId(&monitor->mGameStory); }
};

TEST_F(StoryCard, EveryStoryKindHasItsCardWithoutAChanceDraw)
{
    Story(16, 0);
    cOLStory* screen = OpenStory();
    ASSERT_NE(screen, nullptr);
    SetPeriod(2);
    const struct {
        std::initializer_list<uint8_t> kinds;
        int id;
    } cases[] = {
        {{15}, 501}, {{16}, 506}, {{17}, 607}, {{19}, 612}, {{20}, 505}, {{21}, 503}, {{22}, 611}, {{25}, 610},
        {{33}, 402}, {{37}, 406}, {{38}, 404}, {{39, 43, 44, 45, 46, 47, 48}, 403}, {{49}, 310}, {{50}, 309},
        {{51, 54, 55, 56, 63}, 301}, {{52, 70, 71}, 308}, {{53, 57}, 302}, {{58, 59, 64, 68, 69}, 303},
        {{60, 65, 66}, 305}, {{61}, 304}, {{62}, 312}, {{67}, 311}, {{72}, 313}, {{73, 100, 255}, 0},
    };
    for (const auto& c : cases)
        for (uint8_t kind : c.kinds) {
            Story(kind, 0);
            // A known seed before each call: finding it unchanged afterwards shows that the kind
            // has one fixed card here and used no random number, which would shift the draws that
            // follow.
            bDefaultSeed = 12345;
            EXPECT_EQ(IdNow(screen), c.id) << "kind " << int(kind);
            EXPECT_EQ(bDefaultSeed, 12345u) << "kind " << int(kind) << " draws nothing";
        }
    // A shot in this period turns the drought into the time since it.
    game->mTeamsCurPeriodStats[0].shots = 2;
    // With no shots in the period kind 21 gave 503 in the table above; with two it gives 504.
    Story(21, 0);
    EXPECT_EQ(IdNow(screen), 504);
}

TEST_F(StoryCard, FirstPeriodStoriesOfTheGeneralKindsCompareShotsWithoutADraw)
{
    Story(0, 0);
    cOLStory* screen = OpenStory();
    ASSERT_NE(screen, nullptr);
    // In period 1 these kinds have the single card 601; from period 2 on, kind 0 draws between
    // two, as the next test shows.
    SetPeriod(1);
    for (uint8_t kind : {0, 5, 13, 23, 24, 26}) {
        Story(kind, 1);
        bDefaultSeed = 777;
        EXPECT_EQ(IdNow(screen), 601) << "kind " << int(kind);
        EXPECT_EQ(bDefaultSeed, 777u);
    }
}

TEST_F(StoryCard, TheChoiceOfTwoCardsIsOneDrawFromTheSharedStream)
{
    Story(0, 0);
    cOLStory* screen = OpenStory();
    ASSERT_NE(screen, nullptr);
    const struct {
        uint8_t kind;
        int period;
        // Overtimes share one pair of cards: periods 4, 5 and 7 give 604 or 614.
        int ifEven, ifOdd;
    } cases[] = {
        {0, 2, 602, 612}, {7, 3, 603, 613}, {26, 4, 604, 614}, {0, 5, 604, 614}, {0, 7, 604, 614},
        {14, 1, 501, 608}, {14, 3, 501, 608}, {27, 2, 401, 403}, {42, 1, 401, 403},
    };
    for (const auto& c : cases)
        for (unsigned seed : {2u, 3u, 1000u, 1001u}) {
            SetPeriod(c.period);
            Story(c.kind, 0);
            // The expected card comes from the same generator run on a copy of the seed, so the
            // test does not depend on which seeds draw 0. The copy also ends at the exact state
            // after one draw, so a second draw by the screen would leave bDefaultSeed different.
            unsigned expectedSeed = seed;
            const int drawn = bRandom(2, &expectedSeed);
            bDefaultSeed = seed;
            EXPECT_EQ(IdNow(screen), drawn == 0 ? c.ifEven : c.ifOdd) << "kind " << int(c.kind) << " seed " << seed;
            EXPECT_EQ(bDefaultSeed, expectedSeed) << "one number drawn";
        }
}

TEST_F(StoryCard, HitsComparisonInTheFirstHalfOfAPeriodAndThePeriodsHitsLaterWhenAhead)
{
    Match(0).hits = 9;
    Match(1).hits = 4;
    game->mTeamsCurPeriodStats[0].hits = 5;
    game->mTeamsCurPeriodStats[1].hits = 1;
    SetPeriod(2);
    const struct {
        // The clock counts down from 300, so 300 is the start of the period and 150 its middle.
        // 151 and 150 still give the comparison 605 and 149 gives 606; with 10 s left the away
        // side, behind 1 to 5 in the period, stays on 605.
        float counter;
        int side;
        int id;
    } cases[] = {
        {PERIOD_SECONDS, 0, 605},        {PERIOD_SECONDS * 0.5f + 1, 0, 605}, {PERIOD_SECONDS * 0.5f, 0, 605},
        {PERIOD_SECONDS * 0.5f - 1, 0, 606}, {10, 0, 606},                     {10, 1, 605},
    };
    for (const auto& c : cases) {
        clock->counter = c.counter;
        Story(18, c.side);
        cOLStory* screen = OpenStory();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->m_iOverlayId, c.id) << "counter " << c.counter << " side " << c.side;
        // Both cards use the 608 template, so the title, the figures and the bottom part tell them
        // apart: 5 and 1 are the period's hits, 9 and 4 the match's.
        if (c.id == 606) {
            EXPECT_EQ(TextOf(kStory, "608_title"), "HITS THIS PERIOD");
            EXPECT_EQ(TextOf(kStory, "608_home_stat"), "5");
            EXPECT_EQ(TextOf(kStory, "608_away_stat"), "1");
            EXPECT_EQ(ScriptOf(kStory, "608_bottom"), "hide");
        } else {
            EXPECT_EQ(TextOf(kStory, "608_title"), "HITS");
            EXPECT_EQ(TextOf(kStory, "608_home_stat"), "9");
            EXPECT_EQ(ScriptOf(kStory, "608_bottom"), "show");
        }
        Close();
    }
}

TEST_F(StoryCard, ComparisonCardsShowBothSidesWhateverTheStorySide)
{
    Play(3, 8);
    tTeamGameStats& h = Match(0);
    tTeamGameStats& a = Match(1);
    h.shots = 17;
    a.shots = 9;
    h.pims = 4;
    a.pims = 12;
    h.ppGoals = 1;
    h.ppChances = 3;
    a.ppChances = 2;
    h.faceoffsSucceeded = 11;
    h.faceoffsAttempted = 20;
    a.faceoffsSucceeded = 9;
    a.faceoffsAttempted = 20;
    h.possessionTime = 125.9f;
    a.possessionTime = 61.0f;
    const std::string homeCity = teams->GetTeam(3)->city, awayCity = teams->GetTeam(8)->city;
    const struct {
        uint8_t kind;
        int period;
        // The seed matters only to kind 14, which draws between its team card and the comparison;
        // seed 1 leads to the comparison.
        unsigned seed;
        const char *title, *home, *away;
    } cases[] = {
        {0, 1, 0, "SHOTS ON GOAL", "17", "9"},       {17, 2, 0, "PENALTY MINUTES", "4", "12"},
        {14, 2, 1, "POWERPLAY", "1/3", "0/2"},       {25, 2, 0, "FACEOFFS", "11/20", "9/20"},
        {22, 2, 0, "TIME OF POSSESSION", "2:05", "1:01"},
    };
    for (const auto& c : cases)
        for (int side : {0, 1}) {
            SetPeriod(c.period);
            bDefaultSeed = c.seed;
            // The story's side changes and the expected texts do not: the home column belongs to
            // the home club even when the story is about the visitors.
            Story(c.kind, side);
            ASSERT_NE(OpenStory(), nullptr);
            EXPECT_EQ(ScriptOf(kStory, "ol_608"), "appear") << c.title;
            EXPECT_EQ(ScriptOf(kStory, "ol_101"), "Init") << "only the card shown plays";
            EXPECT_EQ(TextOf(kStory, "608_title"), c.title);
            EXPECT_EQ(TextOf(kStory, "608_home_team"), homeCity);
            EXPECT_EQ(TextOf(kStory, "608_away_team"), awayCity);
            EXPECT_EQ(TextOf(kStory, "608_home_stat"), c.home) << c.title;
            EXPECT_EQ(TextOf(kStory, "608_away_stat"), c.away) << c.title;
            Close();
        }
}

TEST_F(StoryCard, ThirdPeriodTablesHaveFourColumns)
{
    for (int side = 0; side < 2; ++side) {
        // Finished periods are stored by index and the running one apart, with shots first and
        // goals third. For the home side 8, 6 and 3 shots add up to 17, and for the away side 9, 5
        // and 5 to 19; goals are 1, 0, 1 and 2, 1, 1.
        game->mTeamsPeriodsStats[side][0] = {static_cast<uint16_t>(8 + side), 0, static_cast<uint16_t>(1 + side), 0};
        game->mTeamsPeriodsStats[side][1] = {static_cast<uint16_t>(6 - side), 0, static_cast<uint16_t>(side), 0};
        game->mTeamsCurPeriodStats[side] = {static_cast<uint16_t>(3 + 2 * side), 0, 1, 0};
    }
    SetPeriod(3);
    const struct {
        unsigned seed;
        const char* title;
        const char *home[4], *away[4];
    } cases[] = {
        {2, "Shots On Goal", {"8", "6", "3", "17"}, {"9", "5", "5", "19"}},
        {3, "Goals", {"1", "0", "1", "2"}, {"2", "1", "1", "4"}},
    };
    for (const auto& c : cases) {
        // Seed 2 draws the table of shots and seed 3 the table of goals.
        bDefaultSeed = c.seed;
        Story(0, 0);
        cOLStory* screen = OpenStory();
        ASSERT_NE(screen, nullptr);
        RunFrames(1);  // the package lays the table out for its columns
        EXPECT_EQ(ScriptOf(kStory, "ol_604"), "appear");
        EXPECT_EQ(TextOf(kStory, "sog_title"), c.title);
        const char* titles[4] = {"1st", "2nd", "3rd", "Total"};
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k + 1);
            EXPECT_EQ(TextOf(kStory, ("sog_title" + n).c_str()), titles[k]);
            EXPECT_EQ(TextOf(kStory, ("sog_home_score" + n).c_str()), c.home[k]) << c.title << " column " << n;
            EXPECT_EQ(TextOf(kStory, ("sog_away_score" + n).c_str()), c.away[k]) << c.title << " column " << n;
        }
        EXPECT_EQ(ScriptOf(kStory, "sog_title4"), "show");
        EXPECT_EQ(ScriptOf(kStory, "sog_home_score5"), "hide") << "a fifth column is not laid out";
        Close();
    }
}

TEST_F(StoryCard, ThirdOvertimeTableCountsEveryOvertimeOnce)
{
    // The store keeps periods 1 to 3 apart, every finished overtime in one
    // block, and the running period on its own.
    const uint16_t shots[2][6] = {{10, 7, 9, 2, 3, 1}, {6, 8, 5, 4, 1, 2}};
    for (int side = 0; side < 2; ++side) {
        for (int p = 0; p < 3; ++p)
            game->mTeamsPeriodsStats[side][p].shots = shots[side][p];
        // The block holds the two finished overtimes, 2 + 3 = 5 for the home side, and the running
        // one adds 1, so the OT column reads 6 and the total 10 + 7 + 9 + 6 = 32. Adding the block
        // once for each overtime would count the 5 twice.
        game->mTeamsPeriodsStats[side][3].shots = static_cast<uint16_t>(shots[side][3] + shots[side][4]);
        game->mTeamsCurPeriodStats[side].shots = shots[side][5];
    }
    SetPeriod(6);
    bDefaultSeed = 2;
    Story(3, 1);
    ASSERT_NE(OpenStory(), nullptr);
    RunFrames(1);
    const char* titles[5] = {"1st", "2nd", "3rd", "OT", "Total"};
    const char* home[5] = {"10", "7", "9", "6", "32"};
    const char* away[5] = {"6", "8", "5", "7", "26"};
    for (int k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k + 1);
        EXPECT_EQ(TextOf(kStory, ("sog_title" + n).c_str()), titles[k]);
        EXPECT_EQ(TextOf(kStory, ("sog_home_score" + n).c_str()), home[k]) << "column " << n;
        EXPECT_EQ(TextOf(kStory, ("sog_away_score" + n).c_str()), away[k]) << "column " << n;
    }
    EXPECT_EQ(ScriptOf(kStory, "sog_away_score5"), "show");
}

TEST_F(StoryCard, PlayerCardsNameThePlayerAndCountInWords)
{
    Play(4, 11);
    constexpr int ROSTER = 5;
    const tFEPlayer* player = game->GetPlayer(1, ROSTER);
    ASSERT_NE(player, nullptr);
    char expectedName[64];
    // The precision limits each name to its field, which need not end in a zero.
    std::snprintf(expectedName, sizeof expectedName, "#%d %.*s %.*s", player->jerseyNum,
                  static_cast<int>(sizeof player->firstName), player->firstName,
                  static_cast<int>(sizeof player->lastName), player->lastName);
    const struct {
        uint8_t kind;
        unsigned seed;
        // Fills in the match figures, the first argument, and the period figures, the second; a
        // lambda without captures converts to this plain function pointer.
        void (*set)(tPlayerGameStats&, tPlayerGameStats&);
        const char* sentence;
    } cases[] = {
        {51, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.goals = 1; }, "has scored one goal tonight"},
        {53, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.assists = 2; }, "has scored two assists tonight"},
        {52, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.shots = 12; }, "has 12 shots on goal tonight"},
        {58, 0, [](tPlayerGameStats&, tPlayerGameStats&) {}, "held pointless tonight"},
        {64, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.goals = 1, s.assists = 2; },
         "has scored three points tonight"},
        {61, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.hits = 0; }, "has thrown no hits tonight"},
        {60, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.penaltyMinutes = 1; },
         "has one penalty minute tonight"},
        {62, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.u.p.faceoffsWon = 7, s.u.p.faceoffsTaken = 12; },
         "has won 7 of 12 faceoffs tonight"},
        {72, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.hitsReceived = 10; },
         "has been hit 10 times tonight"},
        {50, 0, [](tPlayerGameStats&, tPlayerGameStats&) {}, "has recorded a hat trick tonight"},
        {49, 0, [](tPlayerGameStats&, tPlayerGameStats&) {}, "has scored the go-ahead goal"},
        {67, 0, [](tPlayerGameStats&, tPlayerGameStats&) {}, "has scored the game-tying goal"},
        {37, 0, [](tPlayerGameStats&, tPlayerGameStats&) {}, "has not allowed any goals tonight"},
        // Goalies: saves are shots less goals, never below none.
        {27, 2, [](tPlayerGameStats& s, tPlayerGameStats&) { s.u.g.shotsAgainst = 2, s.u.g.goalsAgainst = 3; },
         "has made no saves tonight"},
        {39, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.u.g.shotsAgainst = 1; }, "1 shot faced, 1 save"},
        {44, 0, [](tPlayerGameStats& s, tPlayerGameStats&) { s.u.g.shotsAgainst = 14, s.u.g.goalsAgainst = 2; },
         "14 shots faced, 12 saves"},
        {33, 0, [](tPlayerGameStats& s, tPlayerGameStats& period) {
             // 20 in the match and 4 in the period: the sentence says four, so it is the period's
             // figures that are read.
             s.u.g.shotsAgainst = 20;
             period.u.g.shotsAgainst = 4;
         }, "has made four saves in this period"},
    };
    for (const auto& c : cases) {
        SetPeriod(2);
        tPlayerGameStats& match = PlayerMatch(1, ROSTER);
        tPlayerGameStats& period = *game->GetPlayerPeriodStats(1, ROSTER);
        // Both sets are cleared before the case fills its own, or the goal of the first row would
        // spoil the pointless night of kind 58.
        match = {};
        period = {};
        c.set(match, period);
        bDefaultSeed = c.seed;
        Story(c.kind, 1, ROSTER);
        ASSERT_NE(OpenStory(), nullptr);
        EXPECT_EQ(ScriptOf(kStory, "ol_101"), "appear");
        EXPECT_EQ(TextOf(kStory, "101_text1"), expectedName) << "kind " << int(c.kind);
        EXPECT_EQ(TextOf(kStory, "101_text2"), c.sentence) << "kind " << int(c.kind);
        EXPECT_EQ(TextOf(kStory, "101_text3"), " ");
        Close();
    }
}

TEST_F(StoryCard, ShutoutCountsTheTimeLeftInTheMatch)
{
    const struct {
        int period;
        float counter;
        const char* sentence;
    } cases[] = {
        {1, 100.0f, "is 11:40 away from a shutout"},  // 100 s and two periods of 300
        {2, 59.5f, "is 5:59 away from a shutout"},    // 359.5 s, no tenths shown
        {3, 42.0f, "is 0:42 away from a shutout"},
        {4, 42.0f, "is 0:42 away from a shutout"},
    };
    for (const auto& c : cases) {
        SetPeriod(c.period);
        // Time left is the clock's count and 300 s for each regulation period still to come. From
        // period 3 on nothing is added: in period 4 a plain (3 - period) * 300 would take 300 s
        // off the 42.
        clock->counter = c.counter;
        Story(38, 0, 1);
        ASSERT_NE(OpenStory(), nullptr);
        EXPECT_EQ(TextOf(kStory, "101_text2"), c.sentence) << "period " << c.period;
        Close();
    }
}

TEST_F(StoryCard, TeamCardsUpperCaseTheWholeTitle)
{
    Play(14, 2);
    // The titles below spell this name out, so a change of the league's data stops the test here
    // instead of at each title.
    ASSERT_STREQ(teams->GetTeam(14)->name, "Comets");
    const std::string other = teams->GetTeam(2)->name;
    tTeamGameStats& s = Match(0);
    s.ppGoals = 1;
    s.ppChances = 3;
    s.shots = 21;
    s.passesSucceeded = 30;
    s.passesAttempted = 41;
    Match(1).shots = 11;
    // Three shots this period send kind 21 to the card with the time of the last one; 754.9 s is
    // cut to 754, which is 12 * 60 + 34.
    game->mTeamsCurPeriodStats[0].shots = 3;
    game->mTeamsCurPeriodStats[0].lastShotTime = 754.9f;
    const struct {
        uint8_t kind;
        const char *title, *sentence;
    } cases[] = {
        {15, "COMETS POWERPLAY", "1 for 3 tonight"},
        {16, "COMETS PASSING ACCURACY", "made 30 of 41 pass attempts this game"},
        {21, "COMETS SHOT DROUGHT", "no shots on goal since 12:34 of this period"},
    };
    for (const auto& c : cases) {
        SetPeriod(2);
        Story(c.kind, 0);
        ASSERT_NE(OpenStory(), nullptr);
        EXPECT_EQ(TextOf(kStory, "101_text1"), c.title);
        EXPECT_EQ(TextOf(kStory, "101_text2"), c.sentence);
        Close();
    }
    // Apart from the table because the sentence holds the other club's name, known only at run
    // time; the story side's 21 shots come before the opponent's 11.
    Story(20, 0);
    ASSERT_NE(OpenStory(), nullptr);
    EXPECT_EQ(TextOf(kStory, "101_text1"), "COMETS SHOOTING GALLERY");
    EXPECT_EQ(TextOf(kStory, "101_text2"), "outshooting " + other + " 21-11 tonight");
}

TEST_F(StoryCard, CardShowsForFiveSecondsThenDisappearsAndThePackageGoes)
{
    Story(16, 0);
    cOLStory* screen = OpenStory();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_iTemplateId, 101);
    EXPECT_EQ(ScriptOf(kStory, "ol_101"), "appear");
    RunSeconds(0.1f);
    EXPECT_GT(AlphaOf(kStory, "ol_101"), 0) << "fading in";
    EXPECT_LT(AlphaOf(kStory, "ol_101"), 255) << "fading in";
    // The runs add up to 4.8 s, then 5.1 s, past the five seconds, then 5.2 s in the middle of the
    // fade and 5.8 s when the package has gone.
    RunSeconds(4.7f);
    EXPECT_EQ(ScriptOf(kStory, "ol_101"), "appear") << "still up after 4.8 s";
    EXPECT_EQ(AlphaOf(kStory, "ol_101"), 255);
    EXPECT_EQ(Object(kStory, "ol_101")->pData->Col.r, 255) << "the card keeps its own colour";
    RunSeconds(0.3f);
    EXPECT_EQ(ScriptOf(kStory, "ol_101"), "disappear") << "the timeline's end takes it away";
    RunSeconds(0.1f);
    EXPECT_LT(AlphaOf(kStory, "ol_101"), 255) << "fading out";
    RunSeconds(0.6f);
    EXPECT_FALSE(IsUp(kStory));
    EXPECT_EQ(pk->FindPackage(kStory), nullptr) << "the screen goes with its package";
}

TEST_F(StoryCard, StoryBeyondTheTableShowsNothingAndLeaves)
{
    Story(73, 0);
    cOLStory* screen = OpenStory();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_iOverlayId, 0);
    EXPECT_EQ(screen->m_pTemplate, nullptr);
    // AlphaOf gives -1 for an object it cannot find, so 0 means that the card is there and hidden.
    for (const char* card : {"ol_101", "ol_604", "ol_608"})
        EXPECT_EQ(AlphaOf(kStory, card), 0) << card;
    // One second is far short of the five a card stays, so the screen leaves without waiting out a
    // card's time.
    RunSeconds(1.0f);
    EXPECT_FALSE(IsUp(kStory));
}

TEST_F(StoryCard, CardPausesWithTheMatch)
{
    Story(16, 0);
    ASSERT_NE(OpenStory(), nullptr);
    RunSeconds(2.0f);
    Post(ET_GAME_PAUSED);
    EXPECT_TRUE(IsIdle(kStory));
    RunSeconds(10.0f);
    EXPECT_TRUE(IsIdle(kStory)) << "paused, the timeline does not run out";
    Post(ET_GAME_RESUMED);
    EXPECT_TRUE(IsUp(kStory));
    // 2 s before the pause and 2.5 s after it make 4.5 s, still inside the five; the last 2 s
    // reach 6.5 s, beyond the fade as well. Counting the 10 s of pause would have ended the card
    // already.
    RunSeconds(2.5f);
    EXPECT_EQ(ScriptOf(kStory, "ol_101"), "appear") << "the time paused does not count";
    RunSeconds(2.0f);
    EXPECT_FALSE(IsUp(kStory));
}

}  // namespace
}  // namespace olstory
