// The scoreboard strip of the heads-up display in a match: the game clock
// (tenths in the last minute), the period, the scores after goals, and the
// formats the strip writes.
#include "tests/Global/fe/OverlayFixture.h"

namespace {

using overlaytest::OverlayFixture;

// Checks the strip's writing at two levels. The plain tests feed tables to the static formatters
// of cOLHud and need no match. The fixture tests open the display, change the match's clock,
// period or scores, then send an event or run a frame and read the objects back with Text and
// Script. What is set before OpenHud is what the display starts from, so the order of those lines
// matters.
class HudClock : public OverlayFixture {};

TEST(HudFormats, TheClockShowsMinutesAndSecondsThenTenthsInTheLastMinute)
{
    struct Case {
        int minutes, seconds, tenths;
        const char* text;  // nullptr: unchanged, nothing written
    } cases[] = {
        {20, 0, 0, "20:00"}, {20, 0, 5, nullptr}, {19, 59, 9, "19:59"}, {9, 5, 0, " 9:05"},
        {1, 0, 0, " 1:00"},  {0, 59, 9, "59.9"},  {0, 59, 9, nullptr},  {0, 59, 8, "59.8"},
        {0, 5, 3, " 5.3"},   {0, 0, 0, " 0.0"},
    };
    // The last written time is carried from row to row, so the order of the table counts. The -1s
    // match no real time and force the first write; 20:00.5 then writes nothing, as tenths do not
    // show above a minute, while 59.8 after 59.9 does.
    int m = -1, s = -1, t = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds << "." << c.tenths);
        char text[16] = "unchanged";
        const bool wrote = cOLHud::FormatClock(c.minutes, c.seconds, c.tenths, &m, &s, &t, text, sizeof text);
        EXPECT_EQ(wrote, c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_STREQ(text, c.text);
        }
    }
}

TEST(HudFormats, APenaltyReadsTheWholeSecondsStillToServe)
{
    // Any started second counts as a whole one and carries into the minutes: 1:59.9 reads 2:00 and
    // 0:00.1 reads 0:01, so 0:00 appears only when nothing is left. Exact seconds such as 1:30.0
    // stay as they are.
    struct Case {
        int minutes, seconds, tenths;
        const char* text;
    } cases[] = {
        {1, 59, 9, "2:00"}, {0, 0, 1, "0:01"}, {0, 0, 0, "0:00"}, {1, 30, 0, "1:30"},
        {0, 59, 1, "1:00"}, {4, 0, 0, "4:00"}, {0, 9, 5, "0:10"},
    };
    for (const Case& c : cases) {
        char text[16];
        cOLHud::FormatPenaltyTime(c.minutes, c.seconds, c.tenths, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.minutes << ":" << c.seconds << "." << c.tenths;
    }
}

TEST(HudFormats, ThePeriodIsNamedAsTheBroadcastNamesIt)
{
    // Overtimes are numbered from the fourth period, so 5 gives 5 - 3 = "2 OT". The shootout flag
    // wins over the number: the same 5 then gives "SO".
    struct Case {
        int period;
        bool shootout;
        const char* text;
    } cases[] = {
        {1, false, "1ST"}, {2, false, "2ND"}, {3, false, "3RD"}, {4, false, "OT"},
        {5, false, "2 OT"}, {7, false, "4 OT"}, {5, true, "SO"}, {0, false, ""},
    };
    for (const Case& c : cases) {
        char text[16];
        cOLHud::FormatPeriod(c.period, c.shootout, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.period;
    }
}

TEST_F(HudClock, TheRegistryBuildsTheDisplayForItsPackageAndItGoesWithThePackage)
{
    cOLHud* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_STREQ(hud->GetName(), olHUD);
    // A new display counts as hidden although its clock has already been given APPEAR.
    EXPECT_EQ(cOLHud::mHUDHidden, 1);
    EXPECT_EQ(cOLHud::mNISHideHud, 1);
    EXPECT_EQ(cOLHud::mIsLineChangesHidden, 1);
    EXPECT_EQ(Script("CLOCK"), "APPEAR");
    EXPECT_EQ(Text("MESSAGE 2"), " ");
    EXPECT_EQ(Text("DEBUG 1"), " ");

    pk->FreePackage(olHUD);
    Frame();
    EXPECT_EQ(cOLHud::gHud, nullptr);
    // The match posts as before, to nobody.
    cOLHud::PostMessageToMainBar(MainBM_OFFSIDE);
    Send(ET_WHISTLE_BLOWN, FR_ICING);
    EXPECT_EQ(cOLHud::gHud, nullptr);
}

TEST_F(HudClock, TheClockCountsDownAndShowsTenthsInTheLastMinute)
{
    OpenHud();
    EXPECT_EQ(Text("TIME"), "20:00");
    EXPECT_EQ(Text("PERIOD"), "1ST");

    struct Step {
        float left;  // seconds on the period clock
        const char* text;
    } steps[] = {
        {1199.5f, "19:59"}, {605.0f, "10:05"}, {60.0f, " 1:00"}, {59.92f, "59.9"}, {42.34f, "42.3"}, {0.0f, " 0.0"},
    };
    for (const Step& s : steps) {
        tGame::pGameClock->counter = s.left;
        // The display values are worked out from the counter, so this has to come after setting it
        // and before the frame.
        tGame::pGameClock->CalcDisplayValues();
        Frame();
        EXPECT_EQ(Text("TIME"), s.text) << s.left;
    }
}

TEST_F(HudClock, PeriodsAndIntermissionsMoveTheClockAndItsPeriod)
{
    OpenHud();
    Send(ET_INTERMISSION);
    EXPECT_EQ(Script("CLOCK"), "LEAVE");
    data().period = 2;
    Send(ET_PERIOD_START);
    EXPECT_EQ(Script("CLOCK"), "APPEAR");
    EXPECT_EQ(Text("PERIOD"), "2ND");
    data().period = 5;
    Send(ET_PERIOD_START);
    EXPECT_EQ(Text("PERIOD"), "2 OT");
    // The period is still 5 here; the event alone turns "2 OT" into "SO".
    Send(ET_SHOOTOUT_START);
    EXPECT_EQ(Text("PERIOD"), "SO");
}

TEST_F(HudClock, PickUpAndPlayShowsNoClockAndNoPeriod)
{
    // Set before opening, because opening is what otherwise brings the clock in.
    manager.mFEArea = eFE_PICKUP_AND_PLAY;
    OpenHud();
    EXPECT_EQ(Script("CLOCK"), "Init") << "the clock never comes in";
    EXPECT_EQ(Text("TIME"), "");
    EXPECT_EQ(Text("PERIOD"), "");
    Send(ET_INTERMISSION);
    EXPECT_EQ(Script("CLOCK"), "Init");
    Send(ET_PERIOD_START);
    EXPECT_EQ(Script("CLOCK"), "Init");
    EXPECT_EQ(Text("PERIOD"), "");
}

TEST_F(HudClock, AGoalWritesTheScoreThatChanged)
{
    data().score[0] = 2;
    data().score[1] = 0;
    OpenHud();
    EXPECT_EQ(Text("HOME TEAM SCORE"), "2");
    EXPECT_EQ(Text("AWAY TEAM SCORE"), "0");

    data().score[1] = 1;
    Send(ET_GOAL, 0, 1);
    EXPECT_EQ(Text("AWAY TEAM SCORE"), "1");
    EXPECT_EQ(Text("HOME TEAM SCORE"), "2");
    // A score the strip already shows is not written again: a text put
    // there by hand stays.
    static_cast<FEString*>(Object("HOME TEAM SCORE"))->SetString("x");
    // Only away's score moves, so only its text may be rewritten.
    data().score[1] = 2;
    Send(ET_GOAL, 0, 1);
    EXPECT_EQ(Text("HOME TEAM SCORE"), "x");
    EXPECT_EQ(Text("AWAY TEAM SCORE"), "2");
}

}  // namespace
