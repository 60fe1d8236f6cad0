// The arena's props in a match the computer sides play: a goal swings the
// scoring end's door and lights its torch, and the instant replay shows the
// door at the times the live play recorded, not running its script again.
#include <gtest/gtest.h>

#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "tests/common/ProgramOfItsOwn.h"
#include "tests/system/match/MatchFixture.h"

namespace {

std::string WhereItStands()
{
    char summary[160];
    MatchStateSummary(summary, sizeof summary);
    return summary;
}

int Goals()
{
    const tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    return data->score[0] + data->score[1];
}

tObjectRecord* Prop(const char* name)
{
    for (int i = 0; i < g_Resources.ObjectsNumber; ++i) {
        tObjectRecord& o = g_Resources.ObjectsArr[i];
        if (o.GeometryID >= 0 && !o.Dummy && bStrICmp(g_Resources.GeometryPtrArr[o.GeometryID]->meshName, name) == 0)
            return &o;
    }
    return nullptr;
}

}  // namespace

// The replay it waits for takes minutes of virtual time: a program of its
// own keeps the other matches' seeds as they are.
class ArenaPropsMatch : public MatchTest {
protected:
    void SetUp() override
    {
        if (RunInAProgramOfItsOwn())
            GTEST_SKIP() << "run in a program of its own";
        MatchTest::SetUp();
    }
};

TEST_F(ArenaPropsMatch, AGoalSwingsTheScoringEndsDoorAndTheReplayShowsItAsRecorded)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    setup.periodLength = 2;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES)) << WhereItStands();
    ASSERT_TRUE(g_Resources.Allocated) << "the arena's script is loaded with the match";
    tObjectRecord* doors[2] = {Prop("door_n"), Prop("door_s")};
    ASSERT_TRUE(doors[0] != nullptr && doors[1] != nullptr);
    ASSERT_TRUE(driver.RunUntil([] { return Goals() > 0; }, cMatchDriver::MAX_COMPUTER_MATCH_FRAMES))
        << "no goal: " << WhereItStands();
    const tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    const int team = data->score[0] > 0 ? 0 : 1;
    tObjectRecord* door = doors[team];
    EXPECT_FALSE(door->AnimateInReplay) << "the league's props replay as recorded";
    tObjectRecord* other = doors[1 - team];
    for (int i = 0; i < 10; ++i)
        driver.RunFrame();
    EXPECT_TRUE(door->AnimationIsRunning) << WhereItStands();
    EXPECT_FALSE(other->AnimationIsRunning);
    EXPECT_GT(door->CurrentTime, 0.0f);
    tObjectRecord* torch = Prop(team == 0 ? "torch_n" : "torch_s");
    ASSERT_NE(torch, nullptr);
    EXPECT_TRUE(torch->IsActive());

    // In the replay the door is drawn at the times the packets give (none
    // is -1, not drawn); its live clock stands still meanwhile.
    ASSERT_TRUE(driver.RunUntil([] { return pTaskManager->GetState() == nTS_AUTOREPLAY; }, 40 * 60))
        << WhereItStands();
    const float live = door->CurrentTime;
    bool shown = false;
    for (int i = 0; i < 10 * 60 && pTaskManager->GetState() == nTS_AUTOREPLAY; ++i) {
        driver.RunFrame();
        // The replay shows the play before the goal, the door at rest.
        shown = shown || door->ReplayTime >= 0.0f;
        EXPECT_LE(door->ReplayTime, 3.0f) << "within the swing's three seconds";
    }
    EXPECT_TRUE(shown) << "the replay never posed the door from its packets";
    EXPECT_EQ(door->CurrentTime, live);
}
