// The computer's own picks: a line fresh enough stays on, a tired one gives
// way to the best line, and the marker shows the pick while it is made.
#include "tests/Global/fe/ol_hud_lines_Fixture.h"

namespace {

using hudlines::HudLinesTest;

using HudLinesComputer = HudLinesTest;

TEST_F(HudLinesComputer, ATiredLineGivesWayToTheBestLine)
{
    struct Case {
        const char* what;
        float current[3];
        eForward taken;
    } cases[] = {
        {"fresh", {95, 95, 95}, Fourth},
        {"its energy under 90", {89, 100, 100}, SC2},  // 4, 6 and 6 hits: (356 + 1200) / 18 reads 86
        {"one player under 70", {100, 100, 69}, SC2},
        {"tired out", {40, 40, 40}, SC2},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        teams[0].m_eForwardLine = Fourth;
        RestForwardLine(0, 3, c.current[0], c.current[1], c.current[2]);
        RestForwardLine(0, 0, 60, 60, 60);  // the first line is tired too: the best is the second
        StartFaceoff();
        Run(1.0f);
        EXPECT_EQ(Lines(eHOME).miSelectorPos, static_cast<int>(c.taken)) << c.what << ": the marker shows the pick";
        Run(0.5f);
        EXPECT_EQ(teams[0].m_eForwardLine, c.taken) << c.what;
    }
}

TEST_F(HudLinesComputer, WithNoLineFitTheCurrentLineStays)
{
    for (int k = 0; k < 4; ++k)
        RestForwardLine(0, k, 50, 50, 50);
    teams[0].m_eForwardLine = CHK;
    StartFaceoff();
    Run(1.5f);
    EXPECT_EQ(teams[0].m_eForwardLine, CHK);
}

// Pick-up and play has no line changes to show: one line, nothing on screen.
TEST_F(HudLinesComputer, PickUpAndPlayKeepsTheFirstLineAndShowsNoPanel)
{
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    Human(eHOME, 0);
    teams[0].m_eForwardLine = SC2;
    teams[1].m_eForwardLine = CHK;
    StartFaceoff();
    EXPECT_EQ(Lines(eHOME).mnNumLines, 1);
    EXPECT_FALSE(Plays("HOME OFF LINE CHANGE", "APPEAR"));
    Run(8.5f);
    EXPECT_EQ(teams[0].m_eForwardLine, SC1);
    EXPECT_EQ(teams[1].m_eForwardLine, SC1);
    EXPECT_EQ(Heard(ET_END_FACEOFF_LINECHANGES), 1);
}

}  // namespace
