// A human choosing his side's lines with the pad: the marker moves round
// the panel, the choose button takes the line, and the choices go into the
// side's team.
#include "tests/Global/fe/ol_hud_lines_Fixture.h"

namespace {

using hudlines::HudLinesTest;
using hudlines::STICK_DOWN;
using hudlines::STICK_REST;
using hudlines::STICK_UP;

// Each test starts with pad 0 on the manual home side, 42 frames into a faceoff, and drives the
// marker with presses. The away side has no human unless a test adds one, so the computer picks
// for it. The forwards are chosen first and the pairs after them, and a choice shows in the team
// as soon as it is taken. Frames spent in SetUp and in presses count towards the display's time
// limits.
class HudLinesHumans : public HudLinesTest {
protected:
    void SetUp() override
    {
        HudLinesTest::SetUp();
        Human(eHOME, 0);
        StartFaceoff();
        Run(0.7f);
    }
};

TEST_F(HudLinesHumans, TheMarkerGoesRoundThePanelBothWays)
{
    // The marker starts on 0 with four lines, so up wraps to 3 and down from 3 wraps to 0.
    struct Step {
        unsigned button;
        int position;
    } steps[] = {
        {PAD_BUTTON_UP, 3}, {PAD_BUTTON_UP, 2}, {PAD_BUTTON_DOWN, 3}, {PAD_BUTTON_DOWN, 0}, {PAD_BUTTON_DOWN, 1},
    };
    for (const Step& s : steps) {
        Press(0, s.button);
        EXPECT_EQ(Lines(eHOME).miSelectorPos, s.position);
        char position[24], text[32];
        std::snprintf(position, sizeof position, "line %d", s.position + 1);
        std::snprintf(text, sizeof text, "OFF HOME LC %d", s.position + 1);
        EXPECT_TRUE(Plays("gr_Home_menuSelector", position));
        EXPECT_TRUE(Plays(text, "HIGHLIGHT"));
    }
    // The last step leaves the marker on the second line, so the first must have lost its
    // highlight.
    EXPECT_TRUE(Plays("OFF HOME LC 1", "Init"));
}

TEST_F(HudLinesHumans, TheChosenLineAndPairGoIntoTheTeam)
{
    // Two steps down from 0 reach position 2, the third line, CHK.
    Press(0, PAD_BUTTON_DOWN);
    Press(0, PAD_BUTTON_DOWN);
    Press(0, PAD_BUTTON_CROSS);
    EXPECT_EQ(teams[0].m_eForwardLine, CHK);
    ASSERT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive);
    EXPECT_EQ(Lines(eHOME).mnNumLines, 3);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 0) << "the pairs start on the best pair";
    EXPECT_FLOAT_EQ(Lines(eHOME).mfEndTime, 7.8f);
    Press(0, PAD_BUTTON_UP);
    // With three pairs the wrap is from 0 to 2, not to 3 as it was for the forwards.
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 2) << "up from the first pair goes to the third";
    Press(0, PAD_BUTTON_CROSS);
    EXPECT_EQ(teams[0].m_eDefensiveLine, DP3);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Done);
    EXPECT_EQ(Lines(eHOME).mbSelected, 1);
    EXPECT_TRUE(Plays("HOME DEF LINE CHANGE", "LEAVE"));
    EXPECT_EQ(teams[0].m_bLineChangePending, 1);
    // The computer side finishes at its limit; then the display ends.
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 0);
    // Home is done after 52 frames, about 0.87 s, but the end event waits for the away side too.
    // Another 2.5 s takes the display past the computer's picks, and the event must come just
    // once.
    Run(2.5f);
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 1);
}

// The choose button is whatever the player's layout puts first.
TEST_F(HudLinesHumans, TheChooseButtonIsTheFirstOfThePadsLayout)
{
    // The layout is changed with the panel already open, so the display has to read it at the time
    // of the press.
    settings().padMappingArray[0].padMapping[0][0] = PAD_SHOT;
    // Moving off the first line makes the line taken, SC2, differ from the starting position.
    Press(0, PAD_BUTTON_DOWN);
    Press(0, PAD_BUTTON_CROSS);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Offensive) << "cross passes; it chooses nothing here";
    Press(0, PAD_BUTTON_SQUARE);
    EXPECT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive);
    EXPECT_EQ(teams[0].m_eForwardLine, SC2);
}

TEST_F(HudLinesHumans, AStickHeldOverMovesTheMarkerOneLine)
{
    // Hold is called with the same stick each frame; twenty frames over still count as one move.
    for (int i = 0; i < 20; ++i) {
        hand[0]->Hold(0, STICK_DOWN);
        Frame();
    }
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 1);
    hand[0]->Hold(0, STICK_REST);
    Frame();
    hand[0]->Hold(0, STICK_UP);
    Frame();
    // A second frame held up must not move again, or the marker would wrap from 0 to 3.
    hand[0]->Hold(0, STICK_UP);
    Frame();
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 0) << "back at rest, the stick counts again";
}

// Only the side's own pads choose for it.
TEST_F(HudLinesHumans, APadOfTheOtherSideMovesNothing)
{
    Human(eAWAY, 1);
    // Home still has its controller for pad 0, but the pad now names the other side, and that is
    // enough to stop it.
    hand[0]->m_nWhichTeam = eAWAY;  // the pad changed sides at the pause
    Press(0, PAD_BUTTON_DOWN);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 0);
    hand[0]->m_nWhichTeam = eHOME;
    Press(1, PAD_BUTTON_DOWN);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 0);
    // Exactly one step: pad 1 moved its own side, and the earlier press on pad 0 did not move it.
    EXPECT_EQ(Lines(eAWAY).miSelectorPos, 1);
}

TEST_F(HudLinesHumans, AnAutomaticSideTakesTheComputersPickAtTheAutomaticWindowEvenWithAHuman)
{
    // This one starts without the fixture's human.
    TearDown();
    // Calls the base SetUp directly, because this class's own would start the faceoff while home
    // is still manual.
    HudLinesTest::SetUp();
    SetLineChanges(eHOME, hudlines::LINES_AUTO);
    Human(eHOME, 0);
    // At 60 the line is under the 70 its weakest player needs, so the pick is the first of the
    // full lines, position 1.
    RestForwardLine(0, 0, 60, 60, 60);
    StartFaceoff();
    EXPECT_FLOAT_EQ(Lines(eHOME).mfEndTime, 1.4f);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 1) << "the first line is tired";
    // The 1.3 s and the two frames of the press come to about 1.33 s, still inside the 1.4 s
    // window, so the marker is checked before the pick is taken. The last 0.1 s passes the limit.
    Run(1.3f);
    Press(0, PAD_BUTTON_DOWN);
    EXPECT_EQ(Lines(eHOME).miSelectorPos, 1) << "the pad does not steer an automatic side";
    Run(0.1f);
    EXPECT_EQ(teams[0].m_eForwardLine, SC2);
    // The pairs get a window of the same length after the forwards: 1.4 + 1.4 = 2.8.
    EXPECT_FLOAT_EQ(Lines(eHOME).mfEndTime, 2.8f);
}

}  // namespace
