// The coach menu: a human opens it during play with left or right, moves
// between the two play styles with up and down, and closes it again; the
// style goes into the side's play-style global.
#include "host/ee/ee.h"
#include "tests/Global/fe/ol_hud_lines_Fixture.h"

namespace {

using hudlines::HudLinesTest;

class HudLinesCoach : public HudLinesTest {
protected:
    void SetUp() override
    {
        HudLinesTest::SetUp();
        // The coach answers only in a regular match. The match keeps the
        // fixture's two sides.
        tTeam* const home = pHome;
        tTeam* const away = pAway;
        // No disc is open: the match's bench figures find no art, which the
        // menu does not need.
        eeSetWarningsQuiet(true);
        CreateGame();
        eeSetWarningsQuiet(false);
        pHome = home;
        pAway = away;
        settings().homeCoaching = 1;
        settings().awayCoaching = 1;
        cOLHud::mNISHideHud = 0;
        Human(eHOME, 0);
    }
    void TearDown() override
    {
        // The sides are the fixture's, not the match's to delete.
        pHome = pAway = nullptr;
        DestroyGame();
        HudLinesTest::TearDown();
    }

    // One frame of play: the display's service of both sides' menus.
    void PlayFrame()
    {
        hud->ServiceCoachingControls(pHome, hud->CoachMenuClosed(eHOME));
        hud->ServiceCoachingControls(pAway, hud->CoachMenuClosed(eAWAY));
        Deliver();
    }
    void Tap(int pad, unsigned buttons)
    {
        hand[pad]->Hold(buttons);
        PlayFrame();
        hand[pad]->Hold(0);
        PlayFrame();
    }
    bool Open(eSIDES side) const { return !hud->CoachMenuClosed(side); }
};

TEST_F(HudLinesCoach, LeftOpensTheMenuOnTheCurrentStyleAndRightClosesIt)
{
    Tap(0, PAD_BUTTON_LEFT);
    EXPECT_EQ(HeardFor(ET_CALL_COACH, eHOME), 1);
    ASSERT_TRUE(Open(eHOME));
    EXPECT_FALSE(Open(eAWAY));
    EXPECT_TRUE(Plays("HOME COACH", "APPEAR"));
    EXPECT_TRUE(Plays("HOME CURSOR POSITION", "POSITION 2"));
    EXPECT_TRUE(Plays("HOME STYLE", "unhighlight"));
    EXPECT_TRUE(Plays("HOME STYLE 2", "highlight"));
    Tap(0, PAD_BUTTON_RIGHT);
    EXPECT_EQ(HeardFor(ET_HIDE_COACH, eHOME), 1);
    EXPECT_FALSE(Open(eHOME));
    EXPECT_TRUE(Plays("HOME COACH", "LEAVE"));
    EXPECT_TRUE(Plays("HOME STYLE 2", "onselect")) << "the style taken flashes as the menu goes";
}

TEST_F(HudLinesCoach, UpAndDownMoveBetweenTheTwoStylesAndStopAtTheEnds)
{
    Tap(0, PAD_BUTTON_LEFT);
    struct Step {
        unsigned button;
        int style;
        const char* cursor;
    } steps[] = {
        {PAD_BUTTON_UP, 1, "POSITION 1"},
        {PAD_BUTTON_UP, 1, "POSITION 1"},
        {PAD_BUTTON_DOWN, 0, "POSITION 2"},
        {PAD_BUTTON_DOWN, 0, "POSITION 2"},
        {PAD_BUTTON_UP, 1, "POSITION 1"},
    };
    for (const Step& s : steps) {
        Tap(0, s.button);
        EXPECT_EQ(gHomePlayStyle, s.style);
        EXPECT_EQ(hud->mCoach[0].mCurrentStyle, s.style);
        EXPECT_TRUE(Plays("HOME CURSOR POSITION", s.cursor));
        EXPECT_TRUE(Plays("HOME STYLE", s.style == 1 ? "highlight" : "unhighlight"));
        EXPECT_TRUE(Plays("HOME STYLE 2", s.style == 1 ? "unhighlight" : "highlight"));
    }
    EXPECT_EQ(gAwayPlayStyle, 0);
    Tap(0, PAD_BUTTON_RIGHT);
    Tap(0, PAD_BUTTON_LEFT);
    EXPECT_EQ(hud->mCoach[0].mCurrentStyle, 1) << "the menu opens on the style in play";
    EXPECT_TRUE(Plays("HOME CURSOR POSITION", "POSITION 1"));
}

// Only the pad that opened the menu steers it.
TEST_F(HudLinesCoach, TheMenuFollowsThePadThatOpenedIt)
{
    Human(eHOME, 2);
    Tap(2, PAD_BUTTON_RIGHT);
    ASSERT_TRUE(Open(eHOME));
    Tap(0, PAD_BUTTON_UP);
    Tap(0, PAD_BUTTON_LEFT);
    EXPECT_EQ(gHomePlayStyle, 0);
    EXPECT_TRUE(Open(eHOME));
    Tap(2, PAD_BUTTON_UP);
    EXPECT_EQ(gHomePlayStyle, 1);
}

TEST_F(HudLinesCoach, TheMenuStaysShutWhenTheMatchIsNotInPlay)
{
    const char* const cases[] = {"coaching off",         "a cinematic hides the display", "a menu hides the display",
                                 "the letter box is down", "a fight is on",                 "a replay runs"};
    for (int i = 0; i < 6; ++i) {
        const char* what = cases[i];
        TearDown();
        SetUp();
        switch (i) {
        case 0:
            settings().homeCoaching = 0;
            break;
        case 1:
            cOLHud::mNISHideHud = 1;
            break;
        case 2:
            cOLHud::mGameHideHud = 1;
            break;
        case 3:
            cOLHud::mLetterBoxHideHud = 1;
            break;
        case 4:
            cOLFighting::mFightingState = FIGHT_INPROGRESS;
            break;
        default:
            tasks->SetState(nTS_USERREPLAY, 0);
            break;
        }
        Tap(0, PAD_BUTTON_LEFT);
        EXPECT_EQ(Heard(ET_CALL_COACH), 0) << what;
        EXPECT_FALSE(Open(eHOME)) << what;
    }
}

TEST_F(HudLinesCoach, AMenuLeftOpenClosesWhenTheSideLosesItsHumansOrTheDisplayHides)
{
    Tap(0, PAD_BUTTON_LEFT);
    ASSERT_TRUE(Open(eHOME));
    teams[0].m_nNumberControllers = 0;
    PlayFrame();
    EXPECT_FALSE(Open(eHOME));
    teams[0].m_nNumberControllers = 1;

    Tap(0, PAD_BUTTON_LEFT);
    ASSERT_TRUE(Open(eHOME));
    Post(ET_GAME_PAUSED);
    EXPECT_FALSE(Open(eHOME));

    Tap(0, PAD_BUTTON_LEFT);
    ASSERT_TRUE(Open(eHOME));
    cOLHud::mHUDHidden = 0;
    Post(ET_HUD_HIDE);
    EXPECT_FALSE(Open(eHOME)) << "hiding the display closes its menus";
}

// A faceoff's line changes take the screen from the menu.
TEST_F(HudLinesCoach, TheLineChangesCloseAnOpenMenu)
{
    Tap(0, PAD_BUTTON_LEFT);
    ASSERT_TRUE(Open(eHOME));
    StartFaceoff();
    Deliver();
    EXPECT_EQ(HeardFor(ET_HIDE_COACH, eHOME), 1);
    EXPECT_FALSE(Open(eHOME));
    EXPECT_EQ(hud->mIsLineChangesHidden, 0);
}

}  // namespace
