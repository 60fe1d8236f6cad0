// The period summary: its title for every period value and after the
// match, the nine figures of each side in their objects, and "Advance Team
// Stats" resuming play at an intermission or leaving for the pause menu
// after the match; package data that hands the message back to the game
// does not hold the frame.
#include <string>
#include <vector>

#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/overlays/PKPeriodTeamStats.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "tests/Global/fe/pk_summary_Fixture.h"
#include "tools/mkdisc/ArchiveWriter.h"

using namespace pkgtest;
using namespace sumtest;

namespace {

constexpr const char* PKG = "period_team_summary.fng";

// PeriodTitle writes into a buffer of the caller's and is told its size; this turns the result
// into a string that can be compared.
std::string Title(int period, bool gameOver)
{
    char text[32];
    cPKPeriodTeamStats::PeriodTitle(period, gameOver, text, sizeof text);
    return text;
}

TEST(PeriodTitles, EachPeriodValueHasItsTitle)
{
    // The period value is one ahead of the period that ended: 2 gives the 1st, 4 the 3rd. From 5
    // on it is an overtime, numbered period - 4, so 7 gives 3. The values 0 and 1 take the first
    // title too, and a finished match overrides the period altogether.
    const struct {
        int period;
        bool gameOver;
        const char* title;
    } cases[] = {
        {1, false, "End of 1st"},    {2, false, "End of 1st"},    {3, false, "End of 2nd"},
        {4, false, "End of 3rd"},    {5, false, "Overtime (1)"},  {7, false, "Overtime (3)"},
        {0, false, "End of 1st"},    {4, true, "GAME OVER"},      {6, true, "GAME OVER"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Title(c.period, c.gameOver), c.title) << c.period;
}

// Adds the event and task managers that "Advance Team Stats" acts on, and a handler that notes the
// events delivered, so a test can see whether play was resumed.
class PeriodSummaryTest : public SummaryTest {
protected:
    void SetUp() override
    {
        SummaryTest::SetUp();
        // The event manager has to exist before the handler is added to it. The match starts out
        // at an intermission; the test of a finished match changes mGameContext before it opens
        // the screen.
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INTERMISSION);
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
        manager.mContext = eFE_IN_GAME;
        manager.mGameContext = eFE_INTERMISSION;
    }
    void TearDown() override
    {
        // The handler comes off while its event manager still exists, and both managers go before
        // the base fixture is taken down.
        events->RemoveEventHandler(recorder);
        delete tasks;
        delete events;
        SummaryTest::TearDown();
    }
    // A plain function pointer is registered, so the method is static and gets its fixture back
    // through the pointer given to AddEventHandler.
    static int Record(void* self, tEvent* e)
    {
        static_cast<PeriodSummaryTest*>(self)->delivered.push_back(e->m_type);
        return 0;
    }
    int Delivered(tEventType type) const
    {
        int n = 0;
        for (int t : delivered)
            n += t == type;
        return n;
    }
    // Posted events wait in a queue. Tests call this before they read Delivered, or a count of 0
    // would say nothing.
    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    cPKPeriodTeamStats* OpenSummary()
    {
        if (!Open(PKG))
            return nullptr;
        return dynamic_cast<cPKPeriodTeamStats*>(pk->FindPackage(PKG));
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tEventHandlerNode* recorder = nullptr;
    std::vector<int> delivered;
};

TEST_F(PeriodSummaryTest, NineFiguresASideHomeFirst)
{
    data->period = 3;
    tTeamGameStats& home = *game->GetTeamGameStats(eHOME);
    tTeamGameStats& away = *game->GetTeamGameStats(eAWAY);
    // The two halves of each pair differ where it matters, so a swapped quotient would show, as in
    // 40/52 and 7/11. The away side is left mostly at zero and must still be written, as "0" and
    // "0/5".
    home.goals = 2;
    home.shots = 14;
    home.oneTimerGoals = 1;
    home.oneTimers = 4;
    home.hits = 9;
    home.steals = 3;
    home.passesSucceeded = 40;
    home.passesAttempted = 52;
    home.fightsWon = 1;
    home.fightsTotal = 1;
    home.faceoffsSucceeded = 7;
    home.faceoffsAttempted = 11;
    // 125.7 seconds become 2:05 and the away side's 59.9 become 0:59: the fraction is dropped, not
    // rounded.
    home.possessionTime = 125.7f;
    away.goals = 1;
    away.passesAttempted = 5;
    away.fightsTotal = 1;
    away.possessionTime = 59.9f;
    ASSERT_NE(OpenSummary(), nullptr);
    EXPECT_EQ(TextOf(PKG, "PERIOD"), "End of 2nd");
    const struct {
        const char* object;
        const char* shown;
    } cases[] = {
        {"HOME GOALS", "2"},     {"HOME SHOTS", "14"},    {"HOME 1TIMERS", "1/4"},  {"HOME HITS", "9"},
        {"HOME STEALS", "3"},    {"HOME PASSES", "40/52"}, {"HOME FIGHTS", "1/1"},   {"HOME FACEOFFS", "7/11"},
        {"HOME POSSESSION", "2:05"}, {"AWAY GOALS", "1"},  {"AWAY SHOTS", "0"},      {"AWAY PASSES", "0/5"},
        {"AWAY FIGHTS", "0/1"},  {"AWAY POSSESSION", "0:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(PKG, c.object), c.shown) << c.object;

    // "Init" shows the figures of the moment.
    away.goals = 3;
    data->period = 5;
    // The figures changed while the screen was open; the message makes it read the match again,
    // title included.
    pk->NotificationMessage(FEHashUpper("Init"), nullptr, 0, nullptr);
    EXPECT_EQ(TextOf(PKG, "AWAY GOALS"), "3");
    EXPECT_EQ(TextOf(PKG, "PERIOD"), "Overtime (1)");
}

TEST_F(PeriodSummaryTest, AtAnIntermissionAdvancingResumesPlayAndClosesTheScreen)
{
    data->period = 2;
    ASSERT_NE(OpenSummary(), nullptr);
    Tap(0, FE_ACCEPT);
    Deliver();
    EXPECT_EQ(Active(PKG), nullptr);
    EXPECT_EQ(Delivered(ET_GAME_RESUMED), 1);
    // Resuming takes both the event and the task state; a screen that merely closed would leave
    // the match at its intermission.
    EXPECT_EQ(tasks->GetState(), nTS_INGAME);
    EXPECT_EQ(cPackage::mDisabled, 1) << "the front end's inputs rest while play goes on";
}

TEST_F(PeriodSummaryTest, AfterTheMatchAdvancingLeavesThePauseStateAndPlayStopped)
{
    manager.mGameContext = eFE_POST_GAME;
    data->period = 4;
    // Set beforehand so that the 0 expected at the end shows the advance cleared it.
    cPackage::mDisabled = 1;
    ASSERT_NE(OpenSummary(), nullptr);
    EXPECT_EQ(TextOf(PKG, "PERIOD"), "GAME OVER");
    Tap(0, FE_ACCEPT);
    Deliver();
    EXPECT_EQ(Active(PKG), nullptr);
    EXPECT_EQ(Idle(PKG), nullptr);
    // The queue was flushed first, so this shows that no resume was posted for a finished match.
    EXPECT_EQ(Delivered(ET_GAME_RESUMED), 0);
    EXPECT_EQ(tasks->GetState(), nTS_USERPAUSE);
    EXPECT_EQ(cPackage::mDisabled, 0);
}

// Package data whose answer to "Advance Team Stats" is to hand it to the
// game again would pass it back and forth for ever within one frame: the
// screen answers it once a frame.
TEST_F(PeriodSummaryTest, DataThatHandsTheAdvanceBackCannotHoldTheFrame)
{
    // Builds a package under the summary's own name with two answers: the accept button sends the
    // advance message, and the advance message sends itself again.
    FEPackageBuilder b(PKG, PKG);
    const uint32_t advance = FEHashUpper("Advance Team Stats");
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {FEBuildResponse::Value(FE_RespGameMessage, advance)});
    b.PackageResponses().Response(advance, {FEBuildResponse::Value(FE_RespGameMessage, advance)});
    ArchiveWriter writer;
    writer.Add(bStringHash("period_team_summary"), b.Build(), ArchiveWriter::STREAM);
    // The manager is shut down and the file system reset before the new disc is put in, so that
    // the package is read from it. Initialize makes a new manager, and pk has to be pointed at it.
    cPKManager::Shutdown();
    bFileSystemResetForTests();
    cdvdEjectImage();
    bSetFilePathRoot("KREXPRO\\");
    UseDataRootDisc({{"fe/packages.cmn", writer.Write()}});
    cPKManager::Initialize();
    pk = cPKManager::mpPKManagerInstance;

    ASSERT_NE(OpenSummary(), nullptr);
    RecordingScreen* heard = AddRecorder();
    Tap(0, FE_ACCEPT);
    Deliver();
    EXPECT_EQ(Delivered(ET_GAME_RESUMED), 1);
    EXPECT_EQ(heard->Count(advance), 2u) << "the press, and the data's one answer to the screen's";
    // Another frame with no press: the count must stay put, which shows that the message is not
    // merely carried over from frame to frame.
    Tick(1.0f / 60);
    Deliver();
    EXPECT_EQ(Delivered(ET_GAME_RESUMED), 1);
    EXPECT_EQ(heard->Count(advance), 2u);
    EXPECT_NE(Active(PKG), nullptr) << "this data never closes the screen";
}

}  // namespace
