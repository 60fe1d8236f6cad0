// A shootout on the real rink (SceneFixture) with the match's database:
// 1-minute periods, the fourth period, no pad given to either side yet.
#pragma once

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {

class ShootoutFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->periodLength = 1;
        tGameData& data = *db.GetGameData();
        data.period = 4;
        for (int pad = 0; pad < tGlobalPadManager::NUM_PADS; ++pad) {
            data.padSides[pad] = 3;
            data.padLocked[pad] = 0;
            data.playerLocked[pad] = -1;
        }
    }
    void TearDown() override
    {
        SceneFixture::TearDown();
        cDBGame::mDBGameInstance = savedGame;
    }

    // Five skaters and a goalie a side, the goalie in slot 5.
    void BuildSides(unsigned seed)
    {
        Build(5, seed);
        game = static_cast<tNormalGame*>(pTheGame);
    }

    cDBGame db;
    cDBGame* savedGame = nullptr;
    tNormalGame* game = nullptr;
};

}  // namespace aitest
