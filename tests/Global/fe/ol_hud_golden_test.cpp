// The heads-up display drawn by the front-end renderer over a match in its
// second period: both logos and scores, the clock and period, the away
// side's power play with its clock, a warning under the scoreboard and a
// stoppage on the main bar.
#include "tests/Global/fe/int_Fixture.h"

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/fe/OverlaySides.h"

namespace inttest {
namespace {

class HudGolden : public FrontEndOnDisc, public OverlaySides {
protected:
    void TearDown() override
    {
        if (started) {
            cPKManager::Shutdown();
            cPKManager::Initialize();
        }
        Undress();
        DestroyGame();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
        cDBGame::mDBGameInstance = savedDb;
        pGameData = savedData;
        cOLHud::mHUDHidden = 1;
        cOLHud::mNISHideHud = 1;
        FrontEndOnDisc::TearDown();
    }

    cDBGame db;
    cDBGame* savedDb = nullptr;
    tGameData* savedData = nullptr;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
};

TEST_F(HudGolden, TheStripOverAPowerPlay)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    savedDb = cDBGame::mDBGameInstance;
    cDBGame::mDBGameInstance = &db;
    savedData = pGameData;
    pGameData = db.GetGameData();
    db.GetGameData()->period = 2;
    db.GetGameData()->score[0] = 3;
    db.GetGameData()->score[1] = 1;
    feManager.mFEArea = eFE_ARCADE;
    events = new tEventManager;
    tasks = new tTaskManager(nTS_INGAME);
    CreateGame();
    tGame::pGameClock->Reset(754.3f, 0.0f, -1.0f);
    tGame::pGameClock->CalcDisplayValues();
    Dress();
    // The home side a man short, 1:23.4 of its penalty left.
    ASSERT_TRUE(teams[0].m_pPenaltyBox->AddPlayerToBox(skaters[0][4], ePR_ROUGHING));
    teams[0].m_pPenaltyBox->aActivePenalties[0]->pPenaltyClock->Reset(0.0f, 83.4f, 1.0f);
    teams[0].m_aNowPlaying[4] = goalies[0];
    teams[0].m_aNowPlaying[5] = nullptr;
    teams[0].m_nNumOnIceSkaters = 4;
    teams[0].m_nNumOnIcePlayers = 5;

    pk->LoadPackage(olHUD);
    ASSERT_NE(cOLHud::gHud, nullptr);
    pEventManager->MakeEvent(ET_NIS_HUD_SHOW);
    pEventManager->MakeEvent(ET_FACEOFFLINEUP);
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    cOLHud::PostMessageToMiniBar(MiniBM_FACEOFF, false);
    cOLHud::PostMessageToMainBar(MainBM_OFFSIDE);
    for (int frame = 0; frame < 40; ++frame) {
        pk->Service(1.0f / 60);
        RunFrames(1);
    }
    const GoldenPicture p = DrawFrame(448);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "ol_hud_ntsc.png");
}

}  // namespace
}  // namespace inttest
