// The heads-up display as the match sees it: the main bar's stoppage
// messages (shown even while the display is hidden), the mini bar's warnings
// (dropped while it is hidden), what each bar plays on the package, the three
// reasons that hide the display, and the overlay events that set the bars,
// all through the real bus.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/overlays/OLHud.h"

namespace {

class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        events = std::make_unique<tEventManager>();
        hud = std::make_unique<cOLHud>();
    }
    void TearDown() override
    {
        hud.reset();
        events.reset();
        cOLFighting::mFightHUDHidden = 1;
    }

    void Send(tEventType type, int subType = 0)
    {
        tEvent* e = pEventManager->MakeEvent(type);
        e->Team = 0;
        e->SubType = subType;
        e->SubType2 = 0;
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }
    // The opening cinematic lets the display show.
    void Shown()
    {
        Send(ET_NIS_HUD_SHOW);
        ASSERT_EQ(cOLHud::mHUDHidden, 0);
    }
    // What the last action played on the package: nothing since `before`
    // plays when `script` is null, else exactly that script on that object.
    void ExpectPlayed(int before, const char* script, const char* object) const
    {
        if (script == nullptr) {
            EXPECT_EQ(hud->mNumPlayed, before);
            return;
        }
        ASSERT_EQ(hud->mNumPlayed, before + 1);
        EXPECT_STREQ(Script(), script);
        EXPECT_STREQ(Object(), object);
    }
    const char* Script(int back = 0) const
    {
        const cOLHud::tPlayed* p = hud->LastPlayed(back);
        return p != nullptr ? p->script : "(nothing)";
    }
    const char* Object(int back = 0) const
    {
        const cOLHud::tPlayed* p = hud->LastPlayed(back);
        return p != nullptr ? p->object : "(nothing)";
    }

    std::unique_ptr<tEventManager> events;
    std::unique_ptr<cOLHud> hud;
};

TEST_F(HudTest, TheDisplayIsTheMatchsWhileItLivesAndStartsHiddenAndEmpty)
{
    EXPECT_EQ(cOLHud::gHud, hud.get());
    EXPECT_EQ(cOLHud::mHUDHidden, 1);
    EXPECT_EQ(cOLHud::mNISHideHud, 1);
    EXPECT_EQ(hud->currentMainMessage, MainBM_none);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
    EXPECT_EQ(hud->mNumPlayed, 0);

    hud.reset();
    EXPECT_EQ(cOLHud::gHud, nullptr);
    // The match posts as before: with no display nothing happens, and the
    // bus no longer calls a display that is gone.
    cOLHud::PostMessageToMainBar(MainBM_OFFSIDE);
    cOLHud::PostMessageToMiniBar(MiniBM_PLAYERSOFFSIDE, true);
    cOLHud::ClearMiniBarMessage(MiniBM_PLAYERSOFFSIDE);
    Send(ET_WHISTLE_BLOWN, FR_ICING);
    EXPECT_EQ(cOLHud::gHud, nullptr);
}

TEST_F(HudTest, TheMainBarShowsEachNewStoppageAndLeavesOrHidesWhenCleared)
{
    // Hidden: a stoppage is announced all the same.
    ASSERT_EQ(cOLHud::mHUDHidden, 1);
    struct Step {
        eMainBarMessage post;
        const char* played;  // nullptr: nothing played
        eMainBarMessage shown;
        const char* text;
    } steps[] = {
        {MainBM_OFFSIDE, "APPEAR", MainBM_OFFSIDE, "offside"},
        {MainBM_OFFSIDE, nullptr, MainBM_OFFSIDE, "offside"},
        {MainBM_ICING, "APPEAR", MainBM_ICING, "icing"},
        {MainBM_none, "LEAVE", MainBM_none, "icing"},
        {MainBM_none, "HIDE", MainBM_none, "icing"},
        {MainBM_TWO_LINE_PASS, "APPEAR", MainBM_TWO_LINE_PASS, "two line pass"},
        {MainBM_DELAYED_PENALTY, "APPEAR", MainBM_DELAYED_PENALTY, "delayed penalty"},
        {MainBM_INJURY, "APPEAR", MainBM_INJURY, "injury"},
        {MainBM_PENALTY, "APPEAR", MainBM_PENALTY, "penalty"},
        {MainBM_NumMessages, nullptr, MainBM_PENALTY, "penalty"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.post);
        const int before = hud->mNumPlayed;
        cOLHud::PostMessageToMainBar(s.post);
        ExpectPlayed(before, s.played, "DELAYED PENALTY");
        EXPECT_EQ(hud->currentMainMessage, s.shown);
        EXPECT_STREQ(hud->mMainText, s.text);
    }
}

TEST_F(HudTest, TheMiniBarDropsWarningsWhileHiddenAndClearsOnlyWhatItShows)
{
    cOLHud::PostMessageToMiniBar(MiniBM_PLAYERSOFFSIDE, true);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none) << "dropped while hidden";
    EXPECT_EQ(hud->mNumPlayed, 0);

    Shown();
    struct Step {
        enum { POST, CLEAR } op;
        eMiniBarMessage msg;
        bool flash;
        const char* played;
        eMiniBarMessage shown;
    } steps[] = {
        {Step::POST, MiniBM_PLAYERSOFFSIDE, true, "APPEAR FLASH", MiniBM_PLAYERSOFFSIDE},
        {Step::POST, MiniBM_PLAYERSOFFSIDE, true, nullptr, MiniBM_PLAYERSOFFSIDE},
        {Step::CLEAR, MiniBM_DELAYEDOFFSIDE, false, nullptr, MiniBM_PLAYERSOFFSIDE},
        {Step::POST, MiniBM_PUCKOUTOFPLAY, false, "APPEAR", MiniBM_PUCKOUTOFPLAY},
        {Step::CLEAR, MiniBM_PUCKOUTOFPLAY, false, "LEAVE", MiniBM_none},
        {Step::CLEAR, MiniBM_none, false, "HIDE", MiniBM_none},
        {Step::POST, MiniBM_none, false, "HIDE", MiniBM_none},
        {Step::POST, MiniBM_FACEOFF, false, "APPEAR", MiniBM_FACEOFF},
        {Step::POST, MiniBM_none, false, "LEAVE", MiniBM_none},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.msg);
        const int before = hud->mNumPlayed;
        if (s.op == Step::POST)
            cOLHud::PostMessageToMiniBar(s.msg, s.flash);
        else
            cOLHud::ClearMiniBarMessage(s.msg);
        ExpectPlayed(before, s.played, "UNDER SCOREBOARD");
        EXPECT_EQ(hud->currentMiniMessage, s.shown);
    }
    EXPECT_STREQ(hud->mMiniText, "face-off");
}

TEST_F(HudTest, TheDisplayShowsOnlyWhenNoCinematicMenuOrLetterBoxHidesIt)
{
    struct Step {
        tEventType event;
        bool hidden;
        const char* broadcast;  // nullptr: no change announced
    } steps[] = {
        {ET_NIS_HUD_SHOW, false, "HUD SHOW"},
        {ET_HUD_HIDE, true, "HUD HIDE"},
        {ET_NIS_HUD_HIDE, true, nullptr},
        {ET_HUD_SHOW, true, nullptr},
        {ET_NIS_HUD_SHOW, false, "HUD SHOW"},
        {ET_LETTERBOX_START, true, "HUD HIDE"},
        {ET_GAME_RESUMED, true, nullptr},
        {ET_LETTERBOX_DONE, false, "HUD SHOW"},
        {ET_FIGHT_START, true, "HUD HIDE"},
        {ET_HUD_SHOW, true, nullptr},
        {ET_NIS_HUD_SHOW, false, "HUD SHOW"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        const int before = hud->mNumPlayed;
        Send(s.event);
        EXPECT_EQ(cOLHud::mHUDHidden, s.hidden ? 1 : 0);
        ExpectPlayed(before, s.broadcast, "");
    }
}

TEST_F(HudTest, ResumingAGameReconsidersTheDisplayOnlyWithoutAFightDisplay)
{
    Shown();
    // The pause menu's hide went unheard; resuming puts things right.
    cOLHud::mGameHideHud = 1;
    cOLFighting::mFightHUDHidden = 0;
    Send(ET_GAME_RESUMED);
    EXPECT_EQ(cOLHud::mHUDHidden, 0) << "the fight display is up: left alone";
    cOLFighting::mFightHUDHidden = 1;
    Send(ET_GAME_RESUMED);
    EXPECT_EQ(cOLHud::mHUDHidden, 1);
}

TEST_F(HudTest, TheOverlayEventsSetTheBars)
{
    Shown();
    struct Step {
        const char* what;
        tEventType event;
        int subType;
        eMainBarMessage main;
        eMiniBarMessage mini;
    } steps[] = {
        {"icing is possible", ET_PUCK_ICING_POTENTIAL, 0, MainBM_none, MiniBM_ICINGPOTENTIAL},
        {"the icing is called off", ET_PUCK_ICING_POTENTIAL, 3, MainBM_none, MiniBM_none},
        {"icing again", ET_PUCK_ICING_POTENTIAL, 1, MainBM_none, MiniBM_ICINGPOTENTIAL},
        {"whistled for icing", ET_WHISTLE_BLOWN, FR_ICING, MainBM_ICING, MiniBM_none},
        {"the faceoff lines up", ET_FACEOFFLINEUP, 0, MainBM_ICING, MiniBM_none},
        {"a goalie covers it", ET_BREAKINPLAY, FR_GOALIE_SMOTHER, MainBM_ICING, MiniBM_FACEOFF},
        {"the puck drops", ET_PUCKDROPPED, 0, MainBM_ICING, MiniBM_none},
        {"the puck on the net", ET_BREAKINPLAY, FR_PUCK_ON_NET, MainBM_ICING, MiniBM_PUCKOUTOFPLAY},
        {"whistled for a two-line pass", ET_WHISTLE_BLOWN, FR_TWO_LINE_PASS, MainBM_TWO_LINE_PASS,
         MiniBM_PUCKOUTOFPLAY},
        {"the faceoff begins", ET_ANIM_FACEOFF_BEGIN, 0, MainBM_TWO_LINE_PASS, MiniBM_none},
        {"another stoppage", ET_BREAKINPLAY, FR_OVER_GLASS, MainBM_TWO_LINE_PASS, MiniBM_none},
        {"over the glass", ET_PUCK_WENT_OVER_GLASS, 0, MainBM_TWO_LINE_PASS, MiniBM_PUCKOUTOFPLAY},
        {"whistled for offside", ET_WHISTLE_BLOWN, FR_OFFSIDE, MainBM_OFFSIDE, MiniBM_PUCKOUTOFPLAY},
        {"a penalty", ET_PENALTY, 0, MainBM_none, MiniBM_PUCKOUTOFPLAY},
        {"a goal's whistle", ET_WHISTLE_BLOWN, FR_GOAL, MainBM_none, MiniBM_PUCKOUTOFPLAY},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Send(s.event, s.subType);
        EXPECT_EQ(hud->currentMainMessage, s.main);
        EXPECT_EQ(hud->currentMiniMessage, s.mini);
    }
}

TEST_F(HudTest, AWhistleTakesDownTheRuleWarnings)
{
    Shown();
    for (eMiniBarMessage warning : {MiniBM_ICINGPOTENTIAL, MiniBM_PLAYERSOFFSIDE, MiniBM_DELAYEDOFFSIDE}) {
        SCOPED_TRACE(warning);
        cOLHud::PostMessageToMiniBar(warning, true);
        Send(ET_WHISTLE_BLOWN, FR_PERIOD_OVER);
        EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
        EXPECT_STREQ(Script(), "LEAVE");
    }
    EXPECT_EQ(hud->currentMainMessage, MainBM_none);
}

// A new match's display takes over before the old one is taken down: only
// the display on the screen answers the bus, and taking the old one down
// leaves the new one in place.
TEST_F(HudTest, OnlyTheDisplayOnTheScreenAnswers)
{
    auto next = std::make_unique<cOLHud>();
    ASSERT_EQ(cOLHud::gHud, next.get());
    Send(ET_NIS_HUD_SHOW);
    Send(ET_PUCK_WENT_OVER_GLASS);
    EXPECT_EQ(next->currentMiniMessage, MiniBM_PUCKOUTOFPLAY);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
    EXPECT_EQ(hud->mNumPlayed, 0);

    hud.reset();
    EXPECT_EQ(cOLHud::gHud, next.get());
    Send(ET_PUCKDROPPED);
    EXPECT_EQ(next->currentMiniMessage, MiniBM_none);
}

}  // namespace
