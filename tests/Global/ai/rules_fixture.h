// A regular match on the real rink with every rule on: a database whose
// settings play offside, icing, two-line passes and penalties (fights
// included), a penalty box a side, the heads-up display up and shown, and
// two skaters and a goalie a side standing still in their own half with the
// puck loose at centre ice. Home attacks +y.
#pragma once

#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/fe/HudPackageStage.h"

namespace aitest {

// A fresh, zero-filled match database in place of whatever the program had,
// given back when it goes.
class ScopedMatchDatabase {
public:
    ScopedMatchDatabase() : saved(cDBGame::mDBGameInstance) { cDBGame::mDBGameInstance = &db; }
    ~ScopedMatchDatabase() { cDBGame::mDBGameInstance = saved; }
    ScopedMatchDatabase(const ScopedMatchDatabase&) = delete;
    ScopedMatchDatabase& operator=(const ScopedMatchDatabase&) = delete;

    cDBGame db;

private:
    cDBGame* saved;
};

class RulesFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        database = std::make_unique<ScopedMatchDatabase>();
        db = &database->db;
        settings().periodLength = 5;
        settings().offsides = 1;
        settings().icing = 1;
        settings().twoLinesPass = 1;
        settings().penalties = 1;
        settings().advanced.losingFightsPenalty = 1;
        data().period = 1;
        Parked(2);
        game = static_cast<tNormalGame*>(pTheGame);
        for (tTeam& side : scene->teams)
            side.m_pPenaltyBox = new tPenaltyBox(&side);
        hudPackage = std::make_unique<overlaytest::HudPackageStage>();
        hud = std::make_unique<cOLHud>(olHUD);
        cOLHud::mNISHideHud = 0;
        cOLHud::mHUDHidden = 0;
        pPuck->m_pTeamInControl = nullptr;
        pPuck->m_v3PrevPosition = bVector3(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        hud.reset();
        hudPackage.reset();
        for (tTeam& side : scene->teams) {
            delete side.m_pPenaltyBox;
            side.m_pPenaltyBox = nullptr;
        }
        // The match reads its database to the end, and the database leaves
        // the bus before the bus goes.
        scene.reset();
        database.reset();
        SceneFixture::TearDown();
    }

    tGameSettings& settings() { return *db->GetGameSettings(); }
    tGameData& data() { return *db->GetGameData(); }
    tTeam& home() { return scene->teams[0]; }
    tTeam& away() { return scene->teams[1]; }
    tSkater& skater(int side, int i) { return *scene->skaters[side][i]; }
    tGoalie& goalie(int side) { return *scene->goalies[side]; }
    tPenaltyBox& box(int side) { return *scene->teams[side].m_pPenaltyBox; }

    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    void Forget()
    {
        Deliver();
        heard.clear();
        posted.clear();
    }
    // The puck at y this step, having been at prevY the step before, moving
    // along y at vy.
    static void PuckAt(float x, float y, float prevY, float vy = 0.0f)
    {
        LayPuck(x, y, 0.0f, vy);
        pPuck->m_v3PrevPosition = bVector3(x, prevY, 0.0f);
    }
    // A skater standing at (x, y).
    static void Stand(tPlayer& p, float x, float y) { Scene::Place(p, x, y, 0x4000, ANM_STAND); }

    std::unique_ptr<ScopedMatchDatabase> database;
    cDBGame* db = nullptr;
    tNormalGame* game = nullptr;
    std::unique_ptr<overlaytest::HudPackageStage> hudPackage;
    std::unique_ptr<cOLHud> hud;
};

}  // namespace aitest
