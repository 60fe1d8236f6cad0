// A panel's lines: the energy each shows, the line the display calls best,
// and what the panel's texts and bars show.
#include "tests/Global/fe/ol_hud_lines_Fixture.h"

namespace {

using hudlines::HudLinesTest;

using HudLinesBest = HudLinesTest;

// The line's energy is the players' fatigue weighted by the hits each can
// still take (six for a fresh player).
TEST_F(HudLinesBest, ALinesEnergyIsItsPlayersFatigueByTheHitsTheyCanTake)
{
    struct Case {
        float a, b, c;
        int power, weakest;
    } cases[] = {
        {100, 100, 100, 100, 100},
        {99, 99, 99, 100, 99},  // exactly 99 reads as full
        {99, 99, 98, 98, 98},   // 98.67 reads 98
        {95, 85, 75, 67, 75},   // 6, 4 and 4 hits: (570 + 340 + 300) / 18
        {60, 60, 60, 30, 60},   // three hits each: 540 / 18
    };
    for (const Case& c : cases) {
        RestForwardLine(0, 2, c.a, c.b, c.c);
        StartFaceoff();
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        EXPECT_EQ(Lines(eHOME).mLines[2].mnPower, c.power);
        EXPECT_EQ(Lines(eHOME).mLines[2].mnWeakestPower, c.weakest);
        EXPECT_EQ(Lines(eHOME).mLines[2].meLine, Line_CHK);
        Post(ET_END_FACEOFF_LINECHANGES);
    }
}

// Among the lines whose most tired player is at 70 or more, the strongest;
// the first of equals; line 0 when none qualifies.
TEST_F(HudLinesBest, AHumanStartsOnTheStrongestLineWhosePlayersAreAllFitEnough)
{
    struct Case {
        float lines[4][3];
        int best;
    } cases[] = {
        {{{100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}}, 0},
        {{{80, 80, 80}, {90, 90, 90}, {100, 100, 69}, {85, 85, 85}}, 1},
        {{{70, 70, 70}, {71, 71, 71}, {71, 71, 71}, {50, 100, 100}}, 1},
        {{{60, 60, 60}, {69, 100, 100}, {50, 50, 50}, {0, 100, 100}}, 0},
        {{{50, 50, 50}, {60, 60, 60}, {72, 72, 72}, {100, 100, 100}}, 3},
    };
    Human(eHOME, 0);
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k)
            RestForwardLine(0, k, c.lines[k][0], c.lines[k][1], c.lines[k][2]);
        StartFaceoff();
        SCOPED_TRACE(testing::Message() << "case with best " << c.best);
        EXPECT_EQ(Lines(eHOME).miSelectorPos, c.best);
        char position[24];
        std::snprintf(position, sizeof position, "line %d", c.best + 1);
        EXPECT_TRUE(Plays("gr_Home_menuSelector", position));
        Post(ET_END_FACEOFF_LINECHANGES);
    }
}

TEST_F(HudLinesBest, ThePanelShowsItsTitleLineNamesAndEnergies)
{
    RestForwardLine(0, 1, 50, 50, 50);
    RestPair(0, 2, 80, 80);
    Human(eHOME, 0);
    StartFaceoff();
    EXPECT_EQ(Text("home_off_lines"), "(HOM) Lines");
    EXPECT_EQ(Text("away_def_lines"), "(AWY) Lines");
    const char* names[4] = {"SC1", "SC2", "CHK", "4th"};
    for (int k = 0; k < 4; ++k) {
        char text[32], bar[32];
        std::snprintf(text, sizeof text, "OFF HOME LC %d", k + 1);
        std::snprintf(bar, sizeof bar, "OFF HOME_ENERGY_%d", k + 1);
        EXPECT_EQ(Text(text), names[k]);
        const cOBSlider* slider = Lines(eHOME).mpOffLineEnergySlider[k];
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(static_cast<FEObject*>(slider->mImage), Object(bar));
        EXPECT_EQ(slider->GetIntValue(), k == 1 ? 25 : 100) << text;
        EXPECT_TRUE(Plays(text, k == 0 ? "HIGHLIGHT" : "Init")) << text;
        EXPECT_TRUE(Plays(bar, k == 0 ? "highlight" : "Init")) << bar;
    }
    // The forwards taken, the pairs come up with theirs.
    Run(1.0f);
    Press(0, PAD_BUTTON_CROSS);
    ASSERT_EQ(Lines(eHOME).meLineChangeState, LCS_Defensive);
    const char* pairs[3] = {"DP1", "DP2", "DP3"};
    for (int k = 0; k < 3; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "DEF HOME LC %d", k + 1);
        EXPECT_EQ(Text(text), pairs[k]);
        EXPECT_EQ(Lines(eHOME).mpDefLineEnergySlider[k]->GetIntValue(), k == 2 ? 53 : 100) << text;
    }
}

// The energy bar is cut to the line's energy from its left end.
TEST_F(HudLinesBest, AnEnergyBarIsCutToTheLinesEnergy)
{
    RestForwardLine(0, 3, 50, 50, 50);
    FEObject* bar = Object("OFF HOME_ENERGY_4");
    ASSERT_NE(bar, nullptr);
    const cOBSlider* slider = Lines(eHOME).mpOffLineEnergySlider[3];
    const float fullWidth = slider->mOriginalSize.x;
    const float left = slider->mOriginalPos.x - fullWidth / 2.0f;
    StartFaceoff();
    FEScript* init = bar->FindScript(FE_SCRIPT_INIT);
    ASSERT_NE(init, nullptr);
    const float* size = reinterpret_cast<const float*>(init->GetTrack(FE_TRACK_SIZE)->pKeys[0].pData);
    const float* pos = reinterpret_cast<const float*>(init->GetTrack(FE_TRACK_POSITION)->pKeys[0].pData);
    EXPECT_FLOAT_EQ(size[0], fullWidth * 0.25f);
    EXPECT_FLOAT_EQ(pos[0] - size[0] / 2.0f, left) << "the bar's left end stays put";
    delete hud;
    hud = nullptr;
    EXPECT_FLOAT_EQ(size[0], fullWidth) << "the bar goes back to its authored width with the display";
    hud = MakeHud();
}

}  // namespace
