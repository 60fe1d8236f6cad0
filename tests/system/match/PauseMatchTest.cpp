// The pause menu over a match the driver plays with its screens running:
// START pauses for its pad alone, a pulled side pad forces the pause, the
// controller overlay and then choose sides, choose sides from the menu moves
// a pad off its team, and with one-minute periods every intermission brings
// the period summary (the tie after the third, with the tie-breaker left to
// the players, the tie-breaker) before play goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/match/MatchFixture.h"

namespace {

std::string TopScreen()
{
    if (pFEManager == nullptr || pFEManager->mFEng == nullptr)
        return "<none>";
    const FENode* top = pFEManager->mFEng->PackList.Packages.GetTail();
    return top != nullptr && top->GetName() != nullptr ? top->GetName() : "<none>";
}

int TaskState() { return pTaskManager->GetState(); }

class PauseMatch : public MatchTest {
protected:
    void EnterToLivePlay(const std::vector<tMatchPad>& pads)
    {
        tMatchSetup setup;
        setup.area = eFE_ARCADE;
        setup.pads = pads;
        setup.screens = true;
        driver.Enter(setup);
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
            << "no live play: stuck at " << cMatchDriver::WhereItStands();
        // A second into play.
        for (int i = 0; i < 60; ++i)
            driver.RunFrame();
    }
    void Play(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(driver.PlayPadScript(script, &error)) << error;
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            driver.RunFrame();
    }
    static float Clock() { return tGame::pGameClock != nullptr ? tGame::pGameClock->counter : -1.0f; }
};

TEST_F(PauseMatch, StartPausesForThatPadAloneAndResumeGameGoesOn)
{
    EnterToLivePlay({tMatchPad{0, 0, -1}, tMatchPad{1, 1, -1}});
    Play("0 1 start\n5 1 -\n");
    Run(60);
    ASSERT_EQ(TaskState(), nTS_USERPAUSE) << cMatchDriver::WhereItStands();
    EXPECT_EQ(g_iPausedPadIndex, 1u);
    EXPECT_EQ(TopScreen(), "pause_menu_options.fng");
    const std::string paused = cMatchDriver::WhereItStands();
    const float clock = Clock();
    // The other side's pad has no say in the menu: its START resumes nothing.
    Play("0 0 start\n5 0 -\n20 0 cross\n25 0 -\n");
    Run(200);
    EXPECT_EQ(TaskState(), nTS_USERPAUSE);
    EXPECT_EQ(Clock(), clock);
    EXPECT_EQ(cMatchDriver::WhereItStands(), paused) << "nothing moves in the pause";
    for (unsigned pad = 0; pad < 8; ++pad)
        EXPECT_EQ(pFEManager->mFEngInterface->m_bJoyPadEnableInput[pad], pad == 1 ? 1 : 0) << pad;

    // RESUME GAME, the menu's current entry.
    Play("0 1 cross\n5 1 -\n");
    Run(30);
    EXPECT_EQ(TaskState(), nTS_INGAME);
    EXPECT_EQ(g_iPausedPadIndex, PAUSED_BY_NOBODY);
    Run(120);
    EXPECT_NE(Clock(), clock) << "the clock runs again";
    EXPECT_NE(TopScreen(), "pause_menu_options.fng");
}

TEST_F(PauseMatch, GameOptionsFromThePauseKeepThePeriodLengthAndTheMatchResumes)
{
    EnterToLivePlay({tMatchPad{0, 0, -1}});
    tGameSettings* settings = cDBGame::mDBGameInstance->GetGameSettings();
    const uint8_t minutes = settings->periodLength;
    const uint8_t skill = settings->skillLevel;
    Play("0 0 start\n5 0 -\n");
    Run(60);
    ASSERT_EQ(TopScreen(), "pause_menu_options.fng") << cMatchDriver::WhereItStands();
    const float clock = Clock();
    // RESUME, STATISTICS, OPTIONS, GAME OPTIONS.
    Play("0 0 down\n5 0 -\n30 0 down\n35 0 -\n60 0 down\n65 0 -\n90 0 cross\n95 0 -\n");
    Run(150);
    ASSERT_EQ(TopScreen(), "game_options_menu.fng");
    // The period length is locked in a match: the menu opens below it, and
    // right steps the row that is current instead.
    Play("0 0 right\n5 0 -\n");
    Run(30);
    EXPECT_EQ(settings->periodLength, minutes);
    EXPECT_EQ(settings->skillLevel, (skill + 1) % 4);
    Play("0 0 triangle\n5 0 -\n");
    Run(30);
    EXPECT_EQ(TopScreen(), "pause_menu_options.fng");
    EXPECT_EQ(Clock(), clock);
    Play("0 0 start\n5 0 -\n");
    Run(150);
    EXPECT_EQ(TaskState(), nTS_INGAME);
    EXPECT_NE(Clock(), clock) << "the clock runs again";
    EXPECT_EQ(settings->skillLevel, (skill + 1) % 4) << "back kept the change";
}

TEST_F(PauseMatch, APulledSidePadPausesAndTheControllerOverlayWaitsForIt)
{
    EnterToLivePlay({tMatchPad{0, 0, -1}, tMatchPad{1, 1, -1}});
    Play("0 1 unplug\n");
    Run(60);
    ASSERT_EQ(TaskState(), nTS_USERPAUSE) << cMatchDriver::WhereItStands();
    EXPECT_EQ(g_iPausedPadIndex, 1u) << "paused on the pulled pad's behalf";
    EXPECT_EQ(TopScreen(), "controller_overlay.fng");
    // Accept is refused while the pad is out.
    Play("0 0 cross\n5 0 -\n");
    Run(40);
    EXPECT_EQ(TopScreen(), "controller_overlay.fng");
    // Back in, and accepted: straight on to the sides, still paused.
    Play("0 1 plug\n60 0 cross\n65 0 -\n");
    Run(120);
    EXPECT_EQ(TopScreen(), "choose_sides_menu.fng");
    EXPECT_EQ(TaskState(), nTS_USERPAUSE);
    // The sides accepted: the pause menu again, still paused.
    Play("0 1 cross\n5 1 -\n");
    Run(60);
    EXPECT_EQ(TopScreen(), "pause_menu_options.fng");
    EXPECT_EQ(TaskState(), nTS_USERPAUSE);
    Play("0 1 cross\n5 1 -\n");
    Run(30);
    EXPECT_EQ(TaskState(), nTS_INGAME);
}

// A match left with its pause screens still to hear their last words (a
// side pad pulled while the screens were not running): the next match's
// pause menu hears none of them, and its pausing pad resumes it.
TEST_F(PauseMatch, TheNextMatchsPauseMenuHearsNothingSaidToTheLastOnes)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    setup.pads = {tMatchPad{0, 0, -1}};
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: stuck at " << cMatchDriver::WhereItStands();
    Play("0 0 unplug\n");
    Run(30);
    ASSERT_EQ(TaskState(), nTS_USERPAUSE) << "the pulled pad paused the first match";
    driver.Leave();

    EnterToLivePlay({tMatchPad{0, 0, -1}, tMatchPad{1, 1, -1}});
    Play("0 1 start\n5 1 -\n");
    Run(60);
    ASSERT_EQ(TaskState(), nTS_USERPAUSE) << cMatchDriver::WhereItStands();
    EXPECT_EQ(TopScreen(), "pause_menu_options.fng");
    Play("0 1 cross\n5 1 -\n");
    Run(30);
    EXPECT_EQ(TaskState(), nTS_INGAME);
    EXPECT_EQ(g_iPausedPadIndex, PAUSED_BY_NOBODY);
}

// A match left after its intermission asked for the score card while its
// screens were not running: the next match starts without that card.
TEST_F(PauseMatch, TheNextMatchStartsWithoutTheCardsTheLastOneAskedFor)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return pGameData->period == 2 && tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no second period: stuck at " << cMatchDriver::WhereItStands();
    driver.Leave();

    EnterToLivePlay({tMatchPad{0, 0, -1}});
    std::string screens;
    bool card = false;
    for (const FEPackage* p = pFEManager->mFEng->PackList.GetFirstPackage(); p != nullptr; p = p->GetNext()) {
        screens += std::string(p->GetName()) + " ";
        card = card || std::string(p->GetName()) == "scoreboard_overlay.fng";
    }
    EXPECT_FALSE(card) << "the last match's score card is up: " << screens;
}

TEST_F(PauseMatch, ChooseSidesFromThePauseTakesAPadAwayFromItsTeam)
{
    EnterToLivePlay({tMatchPad{0, 0, -1}, tMatchPad{1, 1, -1}});
    ASSERT_EQ(pHome->m_nNumberControllers, 1);
    ASSERT_EQ(pAway->m_nNumberControllers, 1);
    Play("0 0 start\n5 0 -\n");
    Run(60);
    ASSERT_EQ(TopScreen(), "pause_menu_options.fng") << cMatchDriver::WhereItStands();
    // RESUME, STATISTICS, OPTIONS, GAME OPTIONS, CONTROLLERS, CHOOSE SIDES.
    std::string downs;
    for (int i = 0; i < 5; ++i)
        downs += std::to_string(i * 30) + " 0 down\n" + std::to_string(i * 30 + 5) + " 0 -\n";
    Play(downs + "150 0 cross\n155 0 -\n");
    Run(200);
    ASSERT_EQ(TopScreen(), "choose_sides_menu.fng");
    // Every pad moves its own icon: the away pad (on the left) steps to the
    // middle, and the pausing pad accepts.
    Play("0 1 right\n5 1 -\n40 0 cross\n45 0 -\n");
    Run(100);
    EXPECT_EQ(TopScreen(), "pause_menu_options.fng");
    EXPECT_EQ(TaskState(), nTS_USERPAUSE);
    EXPECT_EQ(pHome->m_nNumberControllers, 1);
    EXPECT_EQ(pAway->m_nNumberControllers, 0) << "the away pad left its team";
    // CHOOSE SIDES is still the current entry; START resumes.
    Play("0 0 start\n5 0 -\n");
    Run(30);
    EXPECT_EQ(TaskState(), nTS_INGAME);
}

TEST_F(PauseMatch, EachIntermissionShowsItsSummaryAndATieTheTieBreakerBeforePlayGoesOn)
{
    // A season match: its overtime ends with the fourth period.
    tMatchSetup setup;
    setup.pads = {tMatchPad{0, 0, -1}};
    setup.screens = true;
    setup.periodLength = 1;
    setup.tieBreakerSetting = 2;
    driver.Enter(setup);
    struct Seen {
        int period;
        std::vector<std::string> screens;  // on top, in turn
        float clock;
        bool clockStood;
    };
    std::vector<Seen> seen;
    bool inIntermission = false;
    driver.SetFrameWatch([&] {
        if (TaskState() != nTS_INTERMISSION) {
            inIntermission = false;
            return;
        }
        const std::string top = TopScreen();
        if (!inIntermission) {
            seen.push_back({pGameData->period, {}, Clock(), true});
            inIntermission = true;
        }
        Seen& s = seen.back();
        if (s.screens.empty() || s.screens.back() != top)
            s.screens.push_back(top);
        s.clockStood = s.clockStood && Clock() == s.clock;
    });
    ASSERT_TRUE(driver.RunToPostGame()) << cMatchDriver::WhereItStands();
    driver.SetFrameWatch(nullptr);
    EXPECT_EQ(pGameData->score[0], pGameData->score[1]) << "nobody plays to score";
    ASSERT_GE(seen.size(), 3u);
    const char* expected[3] = {"period_team_summary.fng", "period_team_summary.fng", "tiebreaker.fng"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].period, i + 2) << i;
        EXPECT_NE(std::find(seen[i].screens.begin(), seen[i].screens.end(), expected[i]), seen[i].screens.end())
            << "after period " << i + 1;
        EXPECT_TRUE(seen[i].clockStood) << "after period " << i + 1;
    }
    EXPECT_GT(driver.IntermissionFrames(), 0);
}

}  // namespace
