// A whole season on the test disc's league: the 1,230 games of the 82-game
// schedule simulated with their box scores and added to the standings and
// the rosters, then the sixteen-team playoffs to a champion, as SIMULATE
// SEASON and the playoff hub's SIMULATE ROUND do it.
#include <benchmark/benchmark.h>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonModes.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "host/iop/iop.h"

namespace {

struct LeagueDatabase {
    cDBManager* db = nullptr;
    LeagueDatabase()
    {
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bSetFilePathRoot("KREXPRO\\");
        bFileInit();
        db = new cDBManager;
    }
};

void BM_SeasonAndPlayoffs(benchmark::State& state)
{
    static LeagueDatabase league;
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        bSetRandomSeed(seed++, &bDefaultSeed);
        cDBSeason* season = new cDBSeason;
        league.db->mDBSchedule->CreateSchedule(82);
        season->Create(nullptr, nullptr, nullptr);
        state.ResumeTiming();

        unsigned games = season->SimulateGames(1230, true);
        season->CreatePlayoff();
        cDBDataTree* playoff = cDBDataTree::mDBDataTreeInstance;
        for (unsigned round = 0; playoff && playoff->GetChampion() < 0 && round < 8; ++round)
            playoff->SimulateRound(playoff->mCurrentRound, true);
        benchmark::DoNotOptimize(games);

        state.PauseTiming();
        delete season;  // and its playoffs
        state.ResumeTiming();
    }
    state.counters["games"] = benchmark::Counter(1230.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SeasonAndPlayoffs)->Unit(benchmark::kMillisecond);

}  // namespace
