// The heads-up display as the match sees it: the main bar's stoppage
// messages (shown even while the display is hidden), the mini bar's warnings
// (dropped while it is hidden), what each bar plays on the display's package,
// the three reasons that hide the display, and the overlay events that set
// the bars, all through the real bus.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "tests/Global/fe/HudPackageStage.h"

namespace {

// Every test starts with its own bus, package stage and display. The state the display keeps in
// static members is read through cOLHud itself, so the tests check both the object and the class.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bus is made first and dropped last, so it is there for as long as the display lives.
        events = std::make_unique<tEventManager>();
        stage = std::make_unique<overlaytest::HudPackageStage>();
        // A failed load returns from here and the test body is skipped. TearDown still runs, and
        // resetting the display that was never made does nothing.
        ASSERT_TRUE(stage->Loaded());
        hud = std::make_unique<cOLHud>(olHUD);
    }
    void TearDown() override
    {
        // Taken down in the reverse of SetUp's order: the display goes while its package and bus
        // still stand.
        hud.reset();
        stage.reset();
        events.reset();
        // This flag is static and outlives the fixture. ResumingAGame sets it to 0, so it is put
        // back here for whichever test runs next.
        cOLFighting::mFightHUDHidden = 1;
    }

    // Posts one event and delivers it before returning, so the caller can check the result on the
    // next line.
    void Send(tEventType type, int subType = 0)
    {
        // The event is filled in after it is made and before the queue is sent, so the handlers
        // see these fields and not what MakeEvent left in them.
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
        // A fatal check in a helper ends only the helper, so the calling test would carry on with
        // its own checks.
        ASSERT_EQ(cOLHud::mHUDHidden, 0);
    }
    // What an action played on a bar: with `script` null nothing (the bar
    // stays on the "Init" it was put back on), else that script.
    void ExpectPlayed(const char* bar, const char* script) const
    {
        // Only meaningful when the bar was on "Init" beforehand: callers put it back with Rest, or
        // use a freshly loaded package.
        EXPECT_EQ(stage->Script(bar), script != nullptr ? script : "Init");
    }

    std::unique_ptr<tEventManager> events;
    std::unique_ptr<overlaytest::HudPackageStage> stage;
    std::unique_ptr<cOLHud> hud;
};

TEST_F(HudTest, TheDisplayIsTheMatchsWhileItLivesAndStartsHiddenAndEmpty)
{
    EXPECT_EQ(cOLHud::gHud, hud.get());
    EXPECT_EQ(cOLHud::mHUDHidden, 1);
    EXPECT_EQ(cOLHud::mNISHideHud, 1);
    EXPECT_EQ(hud->currentMainMessage, MainBM_none);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
    // The empty bar holds a single space, not an empty text.
    EXPECT_EQ(stage->Text("MESSAGE 2"), " ");
    EXPECT_EQ(stage->Script("DELAYED PENALTY"), "Init");
    EXPECT_EQ(stage->Script("UNDER SCOREBOARD"), "Init");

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
    // The rows are one running sequence: each starts from the message the row before left, so
    // adding or moving a row changes what the later ones expect.
    struct Step {
        eMainBarMessage post;
        // Posting the message already shown plays nothing. Clearing depends on what is up: the
        // first MainBM_none finds icing and plays "LEAVE", the second finds nothing and plays
        // "HIDE".
        const char* played;  // nullptr: nothing played
        // MainBM_NumMessages is the bound and not a message: posting it leaves the penalty in
        // place.
        eMainBarMessage shown;
        // Clearing does not touch the text, so "icing" is still there after both MainBM_none rows.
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
        // Without this, a row that plays nothing would still read the last row's "APPEAR", and a
        // second "APPEAR" in a row could not be told from none.
        stage->Rest("DELAYED PENALTY");
        cOLHud::PostMessageToMainBar(s.post);
        ExpectPlayed("DELAYED PENALTY", s.played);
        EXPECT_EQ(hud->currentMainMessage, s.shown);
        EXPECT_EQ(stage->Text("MESSAGE 2"), s.text);
    }
}

TEST_F(HudTest, TheMiniBarDropsWarningsWhileHiddenAndClearsOnlyWhatItShows)
{
    // The warning is lost, not kept for later: the first row below posts the same one after the
    // display shows and still gets a fresh "APPEAR FLASH".
    cOLHud::PostMessageToMiniBar(MiniBM_PLAYERSOFFSIDE, true);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none) << "dropped while hidden";
    ExpectPlayed("UNDER SCOREBOARD", nullptr);

    Shown();
    // Again a running sequence, this time mixing posts and clears on the same bar.
    struct Step {
        enum { POST, CLEAR } op;
        // A clear acts only when it names the message that is up: clearing the delayed offside
        // leaves the players' offside alone. Clearing MiniBM_none on an empty bar does match, and
        // plays "HIDE".
        eMiniBarMessage msg;
        // Chooses "APPEAR FLASH" over "APPEAR" for a new message. It has no part in the clear
        // rows.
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
        stage->Rest("UNDER SCOREBOARD");
        if (s.op == Step::POST)
            cOLHud::PostMessageToMiniBar(s.msg, s.flash);
        else
            cOLHud::ClearMiniBarMessage(s.msg);
        ExpectPlayed("UNDER SCOREBOARD", s.played);
        EXPECT_EQ(hud->currentMiniMessage, s.shown);
    }
    // The last row took the face-off message down, yet its text stays, as on the main bar.
    EXPECT_EQ(stage->Text("MESSAGE 1"), "face-off");
}

TEST_F(HudTest, TheDisplayShowsOnlyWhenNoCinematicMenuOrLetterBoxHidesIt)
{
    // Each reason is kept apart. After ET_HUD_HIDE and ET_NIS_HUD_HIDE, ET_HUD_SHOW lifts only the
    // first, so the display waits for ET_NIS_HUD_SHOW. A fight's start is likewise undone by
    // ET_NIS_HUD_SHOW and not by ET_HUD_SHOW.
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
        Send(s.event);
        EXPECT_EQ(cOLHud::mHUDHidden, s.hidden ? 1 : 0);
        // Announced once, and only on a change.
        const bool hide = s.broadcast != nullptr && std::strcmp(s.broadcast, "HUD HIDE") == 0;
        const bool show = s.broadcast != nullptr && std::strcmp(s.broadcast, "HUD SHOW") == 0;
        // Counted before Deliver, which empties the queue; otherwise one row's broadcast would be
        // counted again in the next.
        EXPECT_EQ(stage->Queued("HUD HIDE"), hide ? 1 : 0);
        EXPECT_EQ(stage->Queued("HUD SHOW"), show ? 1 : 0);
        stage->Deliver();
        // Checked on the rows without a broadcast too: the package keeps the script of the last
        // change.
        EXPECT_EQ(stage->Script("HUD"), s.hidden ? "HUD HIDE" : "HUD SHOW");
    }
}

TEST_F(HudTest, ResumingAGameReconsidersTheDisplayOnlyWithoutAFightDisplay)
{
    Shown();
    // The pause menu's hide went unheard; resuming puts things right.
    cOLHud::mGameHideHud = 1;
    // Zero means the fight display is up. The flag set above has not yet reached mHUDHidden,
    // because no event has made the display work it out again.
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
    // One stretch of play in order: each row lists both bars, so a message that an event must
    // leave alone is checked as well.
    struct Step {
        const char* what;
        tEventType event;
        // For a potential icing, 0 and 1 put the warning up and 3 takes it down. For whistles and
        // breaks in play it is the reason for the stoppage.
        int subType;
        // A stoppage message outlasts the lineup, the puck drop and the faceoff's start. Here only
        // another whistle with a message of its own replaces it, and ET_PENALTY clears it.
        eMainBarMessage main;
        // A whistle removes the icing warning but not the puck-out-of-play message. FR_OVER_GLASS
        // alone sets nothing: that message comes with ET_PUCK_WENT_OVER_GLASS.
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
        // The period's end has no main bar message, so this shows the warnings going down on the
        // whistle itself, whatever its reason.
        Send(ET_WHISTLE_BLOWN, FR_PERIOD_OVER);
        EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
        // "LEAVE" and not "HIDE" shows that the warning was really up when the whistle came.
        EXPECT_EQ(stage->Script("UNDER SCOREBOARD"), "LEAVE");
    }
    EXPECT_EQ(hud->currentMainMessage, MainBM_none);
}

// A new match's display takes over before the old one is taken down: only
// the display on the screen answers the bus, and taking the old one down
// leaves the new one in place.
TEST_F(HudTest, OnlyTheDisplayOnTheScreenAnswers)
{
    // Local to the test, so it is destroyed before TearDown takes away the stage and the bus.
    auto next = std::make_unique<cOLHud>(olHUD);
    ASSERT_EQ(cOLHud::gHud, next.get());
    // The display must be showing first, or the mini bar would drop the warning sent next.
    Send(ET_NIS_HUD_SHOW);
    Send(ET_PUCK_WENT_OVER_GLASS);
    EXPECT_EQ(next->currentMiniMessage, MiniBM_PUCKOUTOFPLAY);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);

    hud.reset();
    // A display clears gHud only when it is the current one; compare the first test, where the
    // sole display leaves it null.
    EXPECT_EQ(cOLHud::gHud, next.get());
    Send(ET_PUCKDROPPED);
    EXPECT_EQ(next->currentMiniMessage, MiniBM_none);
}

}  // namespace
