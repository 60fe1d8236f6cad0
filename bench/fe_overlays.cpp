// The heads-up display's share of a match frame: the frame's events through
// the bus to the display, its service (clock, fire bars, meters, penalty
// clocks), the engine's update of its package and the drawing calls of its
// objects (counted, not rasterised), with a power play on and the clock in
// its last minute, so that every text the strip writes changes.
#include <benchmark/benchmark.h>

#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/FEng/QuietGame.h"
#include "tests/Global/fe/OverlaySides.h"
#include "tools/mkdisc/FEPackageFiles.h"

namespace {

class CountingGame : public QuietGame {
public:
    unsigned long long drawn = 0;
    void RenderObject(FEObject*) override { ++drawn; }
};

void BM_HudMatchFrame(benchmark::State& state)
{
    tEventManager events;
    tTaskManager tasks(nTS_INGAME);
    cDBGame db;
    cDBGame* savedDb = cDBGame::mDBGameInstance;
    cDBGame::mDBGameInstance = &db;
    db.GetGameSettings()->showShotSpeed = 1;
    db.GetGameData()->period = 3;

    CountingGame game;
    FEngine engine;
    engine.pInterface = &game;
    engine.SetNumJoyPads(8);
    engine.SetExecution(true);
    const Bytes image = HudPackage();
    FEPackage* pkg = engine.LoadPackage(image.data(), static_cast<unsigned>(image.size()));
    engine.PackList.AddPackage(pkg);
    pkg->bExecuting = 1;
    cFEManager frontEnd;
    frontEnd.mFEng = &engine;
    frontEnd.mFEArea = eFE_ARCADE;
    cFEManager* savedFE = pFEManager;
    pFEManager = &frontEnd;

    CreateGame();
    tGame::pGameClock->Reset(59.0f, 0.0f, -1.0f);
    OverlaySides sides;
    sides.Dress();
    tTeam (&teams)[2] = sides.teams;
    auto& skaters = sides.skaters;
    auto& goalies = sides.goalies;
    // The home side a man short for two minutes.
    teams[0].m_pPenaltyBox->AddPlayerToBox(skaters[0][4], ePR_ROUGHING);
    tClock* penalty = teams[0].m_pPenaltyBox->aActivePenalties[0]->pPenaltyClock;
    penalty->Reset(0.0f, 120.0f, 1.0f);
    teams[0].m_aNowPlaying[4] = goalies[0];
    teams[0].m_aNowPlaying[5] = nullptr;
    teams[0].m_nNumOnIceSkaters = 4;
    teams[0].m_nNumOnIcePlayers = 5;

    {
        cOLHud hud(olHUD);
        pEventManager->MakeEvent(ET_NIS_HUD_SHOW);
        pEventManager->MakeEvent(ET_FACEOFFLINEUP);
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        unsigned frame = 0;
        for (auto _ : state) {
            // A live-play frame: the clocks run, a shot now and then, the
            // icing warning coming and going.
            tGame::pGameClock->counter = 59.0f - static_cast<float>(frame % 3000) / 60.0f;
            tGame::pGameClock->CalcDisplayValues();
            penalty->counter = static_cast<float>(frame % 7000) / 60.0f;
            teams[1].m_fInfractionMeter = static_cast<float>(frame % 100);
            if (frame % 30 == 0) {
                tEvent* shot = pEventManager->MakeEvent(ET_SHOT);
                shot->Intensity = 40.0f;
            }
            tEvent* icing = pEventManager->MakeEvent(ET_PUCK_ICING_POTENTIAL);
            icing->SubType = frame % 2 == 0 ? 1 : 3;
            tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
            hud.Service(1.0f / 60.0f);
            engine.Update(20);
            engine.Render();
            ++frame;
        }
        state.counters["drawn/frame"] = benchmark::Counter(static_cast<double>(game.drawn) / state.iterations());
    }

    sides.Undress();
    DestroyGame();
    engine.PackList.Packages.DeleteAll();
    pFEManager = savedFE;
    cDBGame::mDBGameInstance = savedDb;
}
BENCHMARK(BM_HudMatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
