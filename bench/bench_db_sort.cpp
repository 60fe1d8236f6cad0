// The league leader screens sort all 690 players of a season with an
// exchange sort; the draft screen quick-sorts its pool on every column
// change.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBSort.h"

namespace {

// 30 full rosters with ratings spread over the scale.
struct League {
    // Must stay declared before rosters: members are initialised in declaration order, and the
    // rosters are built with this table's pointer.
    std::unique_ptr<cDBPlayers> players = std::make_unique<cDBPlayers>("fe\\no_players_here.db");
    std::unique_ptr<cDBRosters> rosters = std::make_unique<cDBRosters>("fe\\no_rosters_here.db", players.get());
    cDBSeason season;
    std::vector<unsigned short> ids;

    League()
    {
        tFEPlayer p;
        std::memset(&p, 0, sizeof p);
        for (unsigned team = 0; team < cDBSeason::NUM_TEAMS; ++team) {
            season.mTeams[team] = team;
            for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
                p.position = slot < 2 ? eGOALIE : eCENTER;
                // Ratings run from 10 to 98. As 37 and 89 share no factor, 89 consecutive players
                // get different ratings before they repeat; team 1, slot 2 gives 25 * 37 % 89 + 10
                // = 45.
                p.overall = static_cast<uint8_t>((team * 23 + static_cast<unsigned>(slot)) * 37 % 89 + 10);
                // The returned index is the player's identity from here on: the roster slot and
                // the pool both store it.
                int index = players->CreatePlayer(&p, false);
                rosters->GetRoster(team)->players[slot] = static_cast<uint16_t>(index);
                ids.push_back(static_cast<unsigned short>(index));
            }
        }
    }
};

void BM_SortSeasonPlayersByOverall(benchmark::State& state)
{
    League league;
    cDBSort* sort = cDBSort::Acquire();
    for (auto _ : state) {
        sort->Sort(eSEASON_LEAGUE, eALL_TYPE, eSORT_LEAGUE_ATTRIBUTE_OVERALL);
        benchmark::DoNotOptimize(sort->mCount);
    }
    // Pairs with Acquire, and runs while the league still exists, since locals are destroyed only
    // on return.
    cDBSort::Release();
}
BENCHMARK(BM_SortSeasonPlayersByOverall);

void BM_QuickSortPool(benchmark::State& state)
{
    League league;
    for (auto _ : state) {
        // QuickSort reorders the array it is given, so every pass needs a fresh unsorted copy; the
        // copying is part of the measured time.
        std::vector<unsigned short> pool = league.ids;
        cDBSort::QuickSort(pool.data(), static_cast<int>(pool.size()), cDBSort::BestOverall);
        benchmark::DoNotOptimize(pool.data());
    }
}
BENCHMARK(BM_QuickSortPool);

}  // namespace
