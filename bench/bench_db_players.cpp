// Player lookups by uid walk the whole table; match set-up, the statistics
// updates and the impact players call them many times over.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBPlayers.h"

namespace {

// A table with every created slot filled (no default file).
std::unique_ptr<cDBPlayers> FullTable()
{
    auto players = std::make_unique<cDBPlayers>("fe\\no_players_here.db");
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.position = eWING;
    for (int i = 0; i < cDBPlayers::NUM_CREATED_PLAYERS; ++i)
        players->CreatePlayer(&p, false);
    return players;
}

void BM_GetPlayerIndexLastSlot(benchmark::State& state)
{
    auto players = FullTable();
    int uid = static_cast<int>(CREATED_PLAYER_UID) + cDBPlayers::NUM_CREATED_PLAYERS - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(players->GetPlayerIndex(uid));
}
BENCHMARK(BM_GetPlayerIndexLastSlot);

void BM_GetAttributeLeaguePlayer(benchmark::State& state)
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.uid = 500;
    p.speed[0] = 77;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetAttribute(&p, eFE_SPEED, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetAttributeLeaguePlayer);

}  // namespace
