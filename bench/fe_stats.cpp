// The league statistics screen ("stats.fng") on the test disc's league of
// 690 players with a season's totals: the screen opened (package read, the
// league sorted by points, every list filled), a re-sort with its refill,
// and one step of the highlight down the rows with the lists' new cells.
#include <benchmark/benchmark.h>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/PKStats.h"
#include "bWare/inc/bFile.h"
#include "host/iop/iop.h"

namespace {

// The front end as the program has it, on the test disc, with the league's
// database and a season whose players all have totals.
struct StatsScreen {
    cFEManager manager;
    FEngine engine;
    cFEng game;
    cDBManager* db = nullptr;
    cDBSeason* season = nullptr;

    StatsScreen()
    {
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bSetFilePathRoot("KREXPRO\\");
        bFileInit();
        pFEManager = &manager;
        manager.mFEng = &engine;
        manager.mContext = eFE_FRONT_END;
        manager.mFEArea = eFE_SEASON;
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
        cFEInputs::mActivePads = 0xFF;
        cPKManager::Initialize();
        db = new cDBManager;
        season = new cDBSeason;
        for (unsigned team = 0; team < cDBSeason::NUM_TEAMS; ++team) {
            season->mTeams[team] = team;
            for (unsigned slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
                tPlayerTotalStats& s = db->mDBRosters->GetRosterStats(team)->season[slot];
                s.gamesPlayed = static_cast<uint8_t>(60 + (team + slot) % 20);
                s.goals = static_cast<uint8_t>((team * 131 + slot * 17) % 41);
                s.assists = static_cast<uint8_t>((team * 59 + slot * 23) % 43);
                s.shots = static_cast<uint16_t>(s.goals * 4 + slot);
            }
        }
    }
    ~StatsScreen()
    {
        cPKManager::Shutdown();
        engine.PackList.Packages.DeleteAll();
        engine.IdleList.DeleteAll();
        delete season;
        pFEManager = nullptr;
    }
    cPKStats* Open()
    {
        cPKManager::mpPKManagerInstance->LoadPackage("stats.fng");
        return dynamic_cast<cPKStats*>(cPKManager::mpPKManagerInstance->FindPackage("stats.fng"));
    }
    void Close()
    {
        cPKManager::mpPKManagerInstance->FreePackage("stats.fng");
        engine.Update(20);
    }
};

StatsScreen& Screen()
{
    static StatsScreen screen;
    return screen;
}

void BM_OpenLeagueStats(benchmark::State& state)
{
    StatsScreen& s = Screen();
    for (auto _ : state) {
        cPKStats* screen = s.Open();
        benchmark::DoNotOptimize(screen);
        state.PauseTiming();
        if (!screen || screen->mSortedItemsCount != 630)
            state.SkipWithError("the league's 630 skaters are not listed");
        s.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLeagueStats)->Unit(benchmark::kMillisecond);

// A new column sorted and the lists filled again.
void BM_SortAndFill(benchmark::State& state)
{
    StatsScreen& s = Screen();
    cPKStats* screen = s.Open();
    if (!screen) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) {
        screen->UpdateAll();
        benchmark::DoNotOptimize(screen->mSortedItemsCount);
    }
    s.Close();
}
BENCHMARK(BM_SortAndFill)->Unit(benchmark::kMillisecond);

// One row down as the package does it (both lists, then the screen), and
// back up, so that every step scrolls the lists' rings past the view.
void BM_ScrollStep(benchmark::State& state)
{
    StatsScreen& s = Screen();
    cPKStats* screen = s.Open();
    if (!screen) {
        state.SkipWithError("no screen");
        return;
    }
    // The highlight at the view's last row: each step moves the lists.
    const unsigned down = FEHashUpper("Scroll Down"), up = FEHashUpper("Scroll Up");
    for (int i = 0; i < 12; ++i) {
        screen->mNameList->ScrollSelection(0, 1);
        screen->mStatsList->ScrollSelection(0, 1);
        screen->NotificationMessage(down, nullptr, 1, nullptr);
    }
    bool goingDown = true;
    unsigned steps = 0;
    for (auto _ : state) {
        const int d = goingDown ? 1 : -1;
        screen->mNameList->ScrollSelection(0, d);
        screen->mStatsList->ScrollSelection(0, d);
        screen->NotificationMessage(goingDown ? down : up, nullptr, 1, nullptr);
        if (++steps % 200 == 0)
            goingDown = !goingDown;
    }
    s.Close();
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
