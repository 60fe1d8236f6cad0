// When the faceoff's line changes run, how long each side has for its
// forwards and its defence, and how the display ends.
#include "tests/Global/fe/ol_hud_lines_Fixture.h"

namespace {

using hudlines::HudLinesTest;
using hudlines::LINES_AUTO;
using hudlines::LINES_MANUAL;
using hudlines::LINES_OFF;

using HudLinesWindows = HudLinesTest;

// Both sides are the computer's, fresh on their current lines.
TEST_F(HudLinesWindows, TheComputerTakesItsForwardsAfterTheAutomaticWindowAndItsPairAfterTheLimit)
{
    teams[0].m_eForwardLine = SC2;
    teams[0].m_eDefensiveLine = DP3;
    StartFaceoff();
    ASSERT_EQ(hud->mIsLineChangesHidden, 0);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Offensive);
    EXPECT_TRUE(Plays("HOME OFF LINE CHANGE", "APPEAR"));
    EXPECT_TRUE(Plays("AWAY OFF LINE CHANGE", "APPEAR"));

    // The two checks stand 0.05 s either side of the 1.4 s window, at 1.35 s and 1.45 s. A check
    // on the limit itself would hang on how the float steps add up.
    Run(1.35f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Offensive) << "the forwards are still being chosen at 1.35 s";
    Run(0.1f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive) << "past 1.4 s the forwards are chosen";
    EXPECT_EQ(teams[0].m_eForwardLine, SC2) << "a fresh line stays on";
    EXPECT_TRUE(Plays("HOME OFF LINE CHANGE", "LEAVE"));
    EXPECT_TRUE(Plays("HOME DEF LINE CHANGE", "APPEAR"));

    Run(1.3f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive) << "the pair is still being chosen at 2.75 s";
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 0);
    Run(0.1f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Done);
    EXPECT_EQ(teams[0].m_eDefensiveLine, DP3);
    EXPECT_TRUE(Plays("HOME DEF LINE CHANGE", "LEAVE"));
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 1) << "both sides done: the display ends once";
    EXPECT_EQ(hud->mIsLineChangesHidden, 1);
    EXPECT_EQ(hud->mfLineChangeTime, LINE_CHANGES_ENDED_TIME);
    Run(1.0f);
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 1);
}

TEST_F(HudLinesWindows, NothingIsDecidedBeforeTheWait)
{
    Human(eHOME, 0);
    StartFaceoff();
    // The same press comes at 0.6 s and at 0.7 s, either side of the 0.65 s wait, so only the time
    // can explain why the second one moves the selector.
    Run(0.6f);
    Press(0, PAD_BUTTON_DOWN);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 0) << "a press inside the first 0.65 s moves nothing";
    Run(0.1f);
    Press(0, PAD_BUTTON_DOWN);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 1);
}

// A human who does nothing keeps the line and the pair on the ice.
TEST_F(HudLinesWindows, AnIdleHumanKeepsTheCurrentLineAfterTheManualWindowAndThePairAfterTheNext)
{
    Human(eHOME, 0);
    teams[0].m_eForwardLine = CHK;
    teams[0].m_eDefensiveLine = DP2;
    StartFaceoff();
    // A human's window is 3.9 s, checked at 3.85 s and 3.95 s. No press is made, so the change of
    // state comes from the clock alone.
    Run(3.85f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Offensive);
    Run(0.1f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive);
    EXPECT_EQ(teams[0].m_eForwardLine, CHK);
    // 7.8 s is two windows of 3.9 s counted from the start: the end for the pair is a time on the
    // same clock, not a length that starts afresh at the change.
    EXPECT_FLOAT_EQ(Lines(eHOME).mfEndTime, 7.8f);
    Run(3.75f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive) << "at 7.7 s the pair is still open";
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 0) << "the display waits for the human's side";
    Run(0.2f, 0.05f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Done);
    EXPECT_EQ(teams[0].m_eDefensiveLine, DP2);
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 1);
}

// The end has come by the time StartFaceoff returns, so no Run is needed. Both teams start on
// Fourth and DP3 to make the move to SC1 and DP1 visible.
TEST_F(HudLinesWindows, BothSidesOffEndAtOnceOnTheFirstLineAndPair)
{
    SetLineChanges(eHOME, LINES_OFF);
    SetLineChanges(eAWAY, LINES_OFF);
    for (tTeam& t : teams) {
        t.m_eForwardLine = Fourth;
        t.m_eDefensiveLine = DP3;
    }
    StartFaceoff();
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 1);
    EXPECT_EQ(hud->mIsLineChangesHidden, 1);
    for (const tTeam& t : teams) {
        EXPECT_EQ(t.m_eForwardLine, SC1);
        EXPECT_EQ(t.m_eDefensiveLine, DP1);
        EXPECT_EQ(t.m_bLineChangePending, 1);
    }
    EXPECT_FALSE(Plays("HOME OFF LINE CHANGE", "APPEAR"));
    EXPECT_FALSE(Plays("AWAY OFF LINE CHANGE", "APPEAR"));
}

// Whether the display runs, by the two settings and who plays.
TEST_F(HudLinesWindows, TheDisplayRunsUnlessNoSideHasAnythingToChoose)
{
    // In these rows a manual setting counts only when a human plays that side, and a human on a
    // side that is off counts for nothing. Two automatic sides run the display without a human,
    // yet one automatic side against one that is off does not.
    struct Case {
        uint8_t home, away;
        bool homeHuman, awayHuman;
        bool runs;
    } cases[] = {
        {LINES_OFF, LINES_MANUAL, false, true, true},
        {LINES_OFF, LINES_MANUAL, false, false, false},
        {LINES_MANUAL, LINES_OFF, true, false, true},
        {LINES_MANUAL, LINES_OFF, false, false, false},
        {LINES_AUTO, LINES_AUTO, false, false, true},
        {LINES_OFF, LINES_AUTO, true, false, false},
    };
    for (const Case& c : cases) {
        // gtest has already called SetUp once, so each row tears that fixture down and builds
        // another, and gtest's own TearDown matches the last SetUp. Otherwise the humans and
        // settings of one row could carry into the next.
        TearDown();
        SetUp();
        SetLineChanges(eHOME, c.home);
        SetLineChanges(eAWAY, c.away);
        if (c.homeHuman)
            Human(eHOME, 0);
        if (c.awayHuman)
            Human(eAWAY, 1);
        StartFaceoff();
        SCOPED_TRACE(testing::Message() << "home " << int(c.home) << (c.homeHuman ? " human" : "") << ", away "
                                        << int(c.away) << (c.awayHuman ? " human" : ""));
        EXPECT_EQ(hud->mIsLineChangesHidden, c.runs ? 0 : 1);
        EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), c.runs ? 0 : 1);
    }
}

TEST_F(HudLinesWindows, ASideWithLineChangesOffShowsNothingAndHasOneLine)
{
    SetLineChanges(eHOME, LINES_OFF);
    Human(eAWAY, 1);
    teams[0].m_eForwardLine = SC2;
    teams[0].m_eDefensiveLine = DP2;
    RestPair(0, 1, 60.0f, 100.0f);
    StartFaceoff();
    EXPECT_FALSE(Plays("HOME OFF LINE CHANGE", "APPEAR"));
    EXPECT_TRUE(Plays("AWAY OFF LINE CHANGE", "APPEAR"));
    Frame();
    EXPECT_EQ(Lines(eHOME).mnNumLines, 1);
    EXPECT_EQ(Lines(eAWAY).mnNumLines, 4);
    // 3 s is past the computer's two windows but short of the human's first 3.9 s, so the home
    // side finishes while the display is still up for the away side.
    Run(3.0f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Done);
    EXPECT_EQ(teams[0].m_eForwardLine, SC2) << "a fresh line stays on";
    EXPECT_EQ(teams[0].m_eDefensiveLine, DP1) << "a tired pair gives way to the first";
    EXPECT_FALSE(Plays("HOME DEF LINE CHANGE", "APPEAR"));
}

// The match may cut the display short: the end it posts hides what is up.
TEST_F(HudLinesWindows, AnEndFromTheMatchHidesThePanelsStillOpen)
{
    Human(eHOME, 0);
    StartFaceoff();
    // At 2 s the human is inside the 3.9 s window for forwards and the computer is past its 1.4 s,
    // so the posted end has one panel of each sort to hide.
    Run(2.0f);
    Post(ET_END_FACEOFF_LINECHANGES);
    EXPECT_EQ(hud->mIsLineChangesHidden, 1);
    EXPECT_EQ(hud->mfLineChangeTime, LINE_CHANGES_ENDED_TIME);
    EXPECT_TRUE(Plays("HOME OFF LINE CHANGE", "HIDE"));
    EXPECT_TRUE(Plays("gr_Home_menuSelector", "hide"));
    EXPECT_TRUE(Plays("AWAY DEF LINE CHANGE", "HIDE")) << "the computer had gone on to its pairs";
    const eLineChangeState before = Lines(eHOME).meLineChangeState;
    // The clock would reach 5 s here, beyond the 3.9 s at which the forwards' window closes, so an
    // unchanged state shows that the display has stopped.
    Run(3.0f);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, before) << "nothing runs once the display has ended";
}

// The pause menu hides the panels; the match going on shows them where they were.
TEST_F(HudLinesWindows, PausingHidesThePanelsAndResumingShowsThemAgain)
{
    Human(eHOME, 0);
    StartFaceoff();
    Run(1.0f);
    Press(0, PAD_BUTTON_DOWN);
    ASSERT_EQ(Lines(eHOME).miSelectorPos, 1);
    const float time = hud->mfLineChangeTime;
    tasks->SetState(nTS_USERPAUSE, 0);
    // 5 s is longer than the whole 3.9 s window: if the clock ran on in the pause, the forwards
    // would be closed by the time the match resumes.
    Run(5.0f);
    EXPECT_TRUE(Plays("HOME OFF LINE CHANGE", "HIDE"));
    EXPECT_TRUE(Plays("gr_Home_menuSelector", "hide"));
    EXPECT_FLOAT_EQ(hud->mfLineChangeTime, time) << "the pause stops the display's clock";
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Offensive);
    tasks->SetState(nTS_INGAME, 0);
    Frame();
    EXPECT_TRUE(Plays("HOME OFF LINE CHANGE", "APPEAR"));
    EXPECT_TRUE(Plays("gr_Home_menuSelector", "appear"));
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 1);
}

}  // namespace
