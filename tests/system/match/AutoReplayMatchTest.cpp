// Automatic replays in a match the computer sides play: after a goal the
// instant replay runs through the auto-replay camera and the match goes on
// with the same score; at the end the goal of the game is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/common/ProgramOfItsOwn.h"
#include "tests/system/match/MatchFixture.h"

namespace {

std::string WhereItStands()
{
    char summary[160];
    MatchStateSummary(summary, sizeof summary);
    return summary;
}

int TaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : 0;
}

int Goals()
{
    const tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    return data->score[0] + data->score[1];
}

}  // namespace

// Its match runs in a program of its own, so that the minutes of replays it
// plays leave the other matches' seeds (drawn from the virtual time) alone.
class AutoReplayMatch : public MatchTest {
protected:
    void SetUp() override
    {
        if (RunInAProgramOfItsOwn())
            GTEST_SKIP() << "run in a program of its own";
        MatchTest::SetUp();
    }
};

TEST_F(AutoReplayMatch, AGoalIsReplayedThenTheFaceoffFollowsAndTheGoalOfTheGameEndsTheMatch)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    setup.periodLength = 2;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return Goals() > 0; }, cMatchDriver::MAX_COMPUTER_MATCH_FRAMES))
        << "no goal: " << WhereItStands();
    const long goalFrame = driver.Frames();
    const tGameData before = *cDBGame::mDBGameInstance->GetGameData();

    // Within 40 s of the goal its replay runs, filmed by the auto-replay
    // camera from a script the director is playing.
    ASSERT_TRUE(driver.RunUntil([] { return TaskState() == nTS_AUTOREPLAY; }, 40 * 60)) << WhereItStands();
    ASSERT_NE(pARDirector, nullptr);
    EXPECT_NE(pARDirector->mpScript, nullptr);
    driver.RunFrame();
    EXPECT_EQ(tCameraManager::GetCameraController()->GetType(), eCT_AUTOREPLAY);
    const std::vector<tSeenEvent> begun = driver.EventsOf(ET_AUTO_REPLAY_BEGIN);
    ASSERT_FALSE(begun.empty());
    EXPECT_EQ(begun.back().subType, 1) << "the current play";
    EXPECT_GE(begun.back().frame, goalFrame);

    // The replay ends by itself, the scripter takes the match back and the
    // faceoff follows with the score the goal left.
    ASSERT_TRUE(driver.RunUntil([] { return TaskState() == nTS_INGAME; }, 40 * 60)) << WhereItStands();
    int ends = 0;
    for (const tSeenEvent& e : driver.EventsOf(ET_AUTO_REPLAY_END))
        ends += e.frame >= goalFrame;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(cDBGame::mDBGameInstance->GetGameData()->score[0], before.score[0]);
    EXPECT_EQ(cDBGame::mDBGameInstance->GetGameData()->score[1], before.score[1]);
    const size_t drops = driver.EventsOf(ET_PUCKDROPPED).size();
    ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_PUCKDROPPED).size() > drops; }, 60 * 60))
        << WhereItStands();

    ASSERT_TRUE(driver.RunToPostGame(cMatchDriver::MAX_COMPUTER_MATCH_FRAMES)) << WhereItStands();
    // Every replay that began ended, and none of the scripter's waits ran
    // out of time waiting for one.
    EXPECT_EQ(driver.EventsOf(ET_AUTO_REPLAY_END).size(), driver.EventsOf(ET_AUTO_REPLAY_BEGIN).size());
    ASSERT_NE(pScripter, nullptr);
    EXPECT_EQ(pScripter->m_nWaitsTimedOut, 0);
    // A match with a goal keeps the goal that decided it.
    ASSERT_NE(pHighlightManager, nullptr);
    EXPECT_GT(pHighlightManager->mtGoalOfGame.mnTeamGoalNum, 0);
}
