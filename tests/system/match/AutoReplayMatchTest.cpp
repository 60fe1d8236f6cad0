// Automatic replays in a match the computer sides play: after a goal the
// instant replay runs through the auto-replay camera and the match goes on
// with the same score; at the end the goal of the game is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/ReplayBuffer.h"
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
    // A match with a goal keeps the goal that decided it and shows it last.
    ASSERT_NE(pHighlightManager, nullptr);
    EXPECT_GT(pHighlightManager->mtGoalOfGame.mnTeamGoalNum, 0);
    const std::vector<tSeenEvent> reels = driver.EventsOf(ET_AUTO_REPLAY_BEGIN);
    ASSERT_FALSE(reels.empty());
    EXPECT_EQ(reels.back().subType, eHighlight_GoalOfGame);
    EXPECT_GT(reels.back().frame, driver.EventsOf(ET_GOAL).back().frame);
}

// A big hit in live play is kept; the next stoppage shows it as a reel from
// its locked stretch of the recording, around the hit, and the match goes on.
TEST_F(AutoReplayMatch, AStoppageAfterABigHitShowsItsReelFromTheLockedStretch)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES)) << WhereItStands();
    // More than the 4.75 s of play a replayable play needs.
    for (int i = 0; i < 6 * 60; ++i)
        driver.RunFrame();
    ASSERT_TRUE(tGame::PlayOn()) << WhereItStands();
    tPlayer* hitter = cMatchDriver::Player(0, 1);
    tPlayer* victim = cMatchDriver::Player(1, 1);
    ASSERT_NE(hitter, nullptr);
    ASSERT_NE(victim, nullptr);
    const float hitAt = pNewReplayBuffer->mfTime;
    tEvent* hit = MakeClearedEvent(ET_EVM_BIGHIT);
    hit->Players[0] = PersonWord(*victim);
    hit->Players[1] = PersonWord(*hitter);
    driver.RunFrame();
    ASSERT_NE(pHighlightManager->FindFirstHighlightByType(eHighlight_BigHit), nullptr);

    // Stoppages until one shows the reel (a stoppage may tell the match's
    // story instead).
    const auto reelBegun = [&] {
        for (const tSeenEvent& e : driver.EventsOf(ET_AUTO_REPLAY_BEGIN))
            if (e.subType == eHighlight_BigHit)
                return true;
        return false;
    };
    for (int stoppage = 0; stoppage < 4 && !reelBegun(); ++stoppage) {
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, 60 * 60)) << WhereItStands();
        static_cast<tNormalGame*>(pTheGame)->eFaceoffReason = FR_OVER_GLASS;
        tGame::ePlaySubState = PSS_BLOW_WHISTLE;
        driver.RunUntil([&] { return reelBegun(); }, 30 * 60);
    }
    ASSERT_TRUE(reelBegun()) << WhereItStands();
    // Who is on the ice as the reel is queued, its line changes made.
    tOnIce before[2];
    std::memcpy(before, cDBGame::mDBGameInstance->mOnIce, sizeof before);
    ASSERT_TRUE(driver.RunUntil([] { return TaskState() == nTS_AUTOREPLAY; }, 20 * 60)) << WhereItStands();
    float earliest = 1e9f, latest = -1e9f;
    bool locked = true;
    while (TaskState() == nTS_AUTOREPLAY && driver.Frames() < cMatchDriver::MAX_MATCH_FRAMES) {
        driver.RunFrame();
        if (pARDirector->meState != eDS_Parsing)
            continue;
        locked = locked && pARDirector->mnLockId > 1;
        earliest = std::min(earliest, pARDirector->mRHandle.mfPlaybackTime);
        latest = std::max(latest, pARDirector->mRHandle.mfPlaybackTime);
    }
    EXPECT_TRUE(locked) << "the reel plays its lock, not the live recording";
    // The hit's window: 0.9 s before it to 1.15 s after, a frame either way.
    EXPECT_GE(earliest, hitAt - 0.9f - 0.05f);
    EXPECT_LE(latest, hitAt + 1.15f + 0.05f);
    EXPECT_LT(earliest, hitAt);
    EXPECT_GT(latest, hitAt);
    EXPECT_EQ(TaskState(), nTS_INGAME);
    EXPECT_EQ(std::memcmp(before, cDBGame::mDBGameInstance->mOnIce, sizeof before), 0)
        << "the players on the ice before the reel are back";
    EXPECT_EQ(pHighlightManager->FindFirstHighlightByType(eHighlight_BigHit) == nullptr ||
                  pHighlightManager->FindFirstHighlightByType(eHighlight_BigHit)->mbIsPlayed,
              true);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, 60 * 60)) << "the faceoff follows: " << WhereItStands();
}
