// A regular match on the real rink with its database, for the coach's
// handling of his goalie: both sides computer-driven, the third period of
// twenty minutes on a clock counting down, an arcade match, the pull time,
// handicap, goalie energy and pending change as they start.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {

class GoalieManagementTest : public SceneFixture {
protected:
    static constexpr float PERIOD = 1200.0f;

    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        db = new cDBGame;
        cDBGame::mDBGameInstance = db;
        settings().periodLength = 20;
        data().period = 3;
        savedPullTime = gfTimeToPullGoalie;
        savedPullStdDev = gfTimeToPullGoalieStdDev;
        savedHandicap = gHomeGoalieHandicap;
        savedMaxHandicap = gMaxHandicap;
        savedEnergy[0] = gfGoalieFatigue[0];
        savedEnergy[1] = gfGoalieFatigue[1];
        savedBigSave = tSaveAnimData::bIsBigSave;
        gfTimeToPullGoalie = 60.0f;
        gHomeGoalieHandicap = 0;
        gMaxHandicap = 10;
        tSaveAnimData::bIsBigSave = 0;
        Build(skatersPerSide);
        game = static_cast<tNormalGame*>(pTheGame);
        home().ResetGoaliePerformance();
        away().ResetGoaliePerformance();
    }
    void TearDown() override
    {
        home().ResetGoaliePerformance();
        scene.reset();
        delete db;
        cDBGame::mDBGameInstance = savedGame;
        gfTimeToPullGoalie = savedPullTime;
        gfTimeToPullGoalieStdDev = savedPullStdDev;
        gHomeGoalieHandicap = savedHandicap;
        gMaxHandicap = savedMaxHandicap;
        gfGoalieFatigue[0] = savedEnergy[0];
        gfGoalieFatigue[1] = savedEnergy[1];
        tSaveAnimData::bIsBigSave = savedBigSave;
        SceneFixture::TearDown();
    }

    tGameSettings& settings() { return *db->GetGameSettings(); }
    tGameData& data() { return *db->GetGameData(); }
    tTeam& home() { return scene->teams[0]; }
    tTeam& away() { return scene->teams[1]; }
    tTeam& side(int s) { return scene->teams[s]; }
    tGoalie& goalie(int s) { return *scene->goalies[s]; }
    void Area(eFE_AREAS area) { pFEManager->mFEArea = area; }
    void Score(int homeGoals, int awayGoals)
    {
        data().score[0] = homeGoals;
        data().score[1] = awayGoals;
    }
    void TimeLeft(float seconds) { tGame::pGameClock->counter = seconds; }
    // Match time t seconds into the period being played.
    void AtMatchTime(float t)
    {
        data().period = 1 + static_cast<int>(t / PERIOD);
        TimeLeft(PERIOD - (t - PERIOD * static_cast<float>(data().period - 1)));
    }

    int skatersPerSide = 3;
    cDBGame* db = nullptr;
    tNormalGame* game = nullptr;

private:
    cDBGame* savedGame = nullptr;
    float savedPullTime = 0.0f, savedPullStdDev = 0.0f;
    int savedHandicap = 0, savedMaxHandicap = 0;
    float savedEnergy[2] = {};
    uint8_t savedBigSave = 0;
};

}  // namespace aitest
