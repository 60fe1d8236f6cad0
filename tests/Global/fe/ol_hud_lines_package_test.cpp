// The line-change objects as the disc writes them, played by the engine:
// the panels come and go, the marker stands over the chosen line and keeps
// its place while it is hidden.
#include "tests/Global/fe/ol_hud_lines_Fixture.h"

namespace {

using hudlines::HudLinesTest;

class HudLinesPackage : public HudLinesTest {
protected:
    void SetUp() override
    {
        HudLinesTest::SetUp();
        // The display's package on the screen, its scripts played by the engine.
        delete hud;
        ASSERT_EQ(engine.PushPackage("hud_team_display.fng", 0, 0xFF, nullptr), package);
        hud = MakeHud();
        Human(eHOME, 0);
    }

    // A display frame, then the engine's, which plays the scripts set.
    void Shown(int frames = 10)
    {
        for (int i = 0; i < frames; ++i) {
            Frame();
            engine.Update(20);
        }
    }
    const FEObjData& Data(const char* name) { return *Object(name)->pData; }
};

TEST_F(HudLinesPackage, ThePanelAppearsAndTheMarkerFollowsTheChosenLine)
{
    Shown();
    EXPECT_EQ(Data("HOME OFF LINE CHANGE").Col.a, 0) << "no panel before the faceoff";
    EXPECT_EQ(Data("gr_Home_menuSelector").Col.a, 0);
    StartFaceoff();
    Shown(45);
    EXPECT_EQ(Data("HOME OFF LINE CHANGE").Col.a, 255);
    const FEObjData& marker = Data("gr_Home_menuSelector");
    EXPECT_EQ(marker.Col.a, 255);
    const float first = marker.Pos.y;
    Press(0, PAD_BUTTON_DOWN);
    Shown();
    const float second = Data("gr_Home_menuSelector").Pos.y;
    EXPECT_GT(second, first) << "the marker moves down the panel";
    const float lineGap = second - first;
    Press(0, PAD_BUTTON_DOWN);
    Shown();
    EXPECT_FLOAT_EQ(Data("gr_Home_menuSelector").Pos.y, first + 2 * lineGap);

    tasks->SetState(nTS_USERPAUSE, 0);
    Shown();
    EXPECT_EQ(Data("HOME OFF LINE CHANGE").Col.a, 0);
    EXPECT_EQ(Data("gr_Home_menuSelector").Col.a, 0);
    tasks->SetState(nTS_INGAME, 0);
    Shown();
    EXPECT_EQ(Data("HOME OFF LINE CHANGE").Col.a, 255);
    EXPECT_EQ(Data("gr_Home_menuSelector").Col.a, 255);
    EXPECT_FLOAT_EQ(Data("gr_Home_menuSelector").Pos.y, first + 2 * lineGap) << "back over the same line";

    Press(0, PAD_BUTTON_CROSS);
    Shown();
    EXPECT_EQ(Data("HOME OFF LINE CHANGE").Col.a, 0) << "the forwards' panel leaves";
    EXPECT_EQ(Data("HOME DEF LINE CHANGE").Col.a, 255) << "the pairs' comes";
    EXPECT_FLOAT_EQ(Data("gr_Home_menuSelector").Pos.y, first) << "on the best pair, the first";
}

TEST_F(HudLinesPackage, TheCoachMenuShowsTheStyleInPlay)
{
    Post(ET_CALL_COACH, eHOME);
    Shown();
    EXPECT_EQ(Data("HOME COACH").Col.a, 255);
    const float first = Data("HOME CURSOR POSITION").Pos.y;
    Post(ET_COACH_UP, eHOME);
    Shown();
    EXPECT_NE(Data("HOME CURSOR POSITION").Pos.y, first);
    EXPECT_GT(Data("HOME STYLE").Col.r, Data("HOME STYLE 2").Col.r) << "the style in play is lit";
    Post(ET_HIDE_COACH, eHOME);
    Shown();
    EXPECT_EQ(Data("HOME COACH").Col.a, 0);
}

}  // namespace
