// The crowd's share of a frame with 4,000 spectators: the fans' moods, half
// of each group stepped on its animation clock (and a new animation chosen
// from the mood tables whenever one runs out), and the same with a wave
// going round. It runs once a frame; aim well under 200 us on one core.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "Global/src/db/DBManager.h"
#include "bWare/inc/bMath.h"

namespace {

constexpr int kSpectators = 4000;

// Rows of seats round the rink, one in five a visiting fan.
void SeatTheCrowd()
{
    for (int a = 0; a < NUM_CROWD_ANIMS; ++a)
        AnimInfo[a].NumFrames = static_cast<int16_t>(16 * (8 + (a % 3) * 4));
    bSetRandomSeed(1, &bDefaultSeed);
    AllocateCrowdMemory(kSpectators);
    pPersonMatrix = new bMatrix4x4[kSpectators]();
    for (int i = 0; i < kSpectators; ++i) {
        const float a = 6.2831853f * static_cast<float>(i % 400) / 400.0f;
        const float r = 30.0f + 0.8f * static_cast<float>(i / 400);
        bMatrix4x4& m = pPersonMatrix[i];
        m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
        m.m41 = r * std::cos(a);
        m.m42 = r * std::sin(a);
        m.m43 = 0.5f * static_cast<float>(i / 400);
        g_pCrowdPersons[i].Index = static_cast<uint16_t>(i);
        g_pCrowdPersons[i].iTeam = static_cast<uint16_t>(i % 5 == 0);
    }
    InitCrowdAI();
    InitAnglePos();
}

void BM_CrowdStep4000Spectators(benchmark::State& state)
{
    SeatTheCrowd();
    HomeFans.fExcitement = 6.0f;
    AwayFans.fExcitement = -6.0f;
    for (auto _ : state) {
        UpdateCrowdAI(1.0f / 30.0f);
        // Keep the moods moving through their tables.
        if (std::fabs(HomeFans.fExcitement) < 1.0f)
            HomeFans.fExcitement = 12.0f;
        benchmark::DoNotOptimize(g_pCrowdPersons[0].Anim);
    }
    RemoveCrowdMemory();
}
BENCHMARK(BM_CrowdStep4000Spectators)->Unit(benchmark::kMicrosecond);

void BM_CrowdStep4000SpectatorsDuringAWave(benchmark::State& state)
{
    SeatTheCrowd();
    for (auto _ : state) {
        if (HomeFans.WaveTime == 0)
            HomeFans.StartWave();
        UpdateCrowdAI(1.0f / 30.0f);
        benchmark::DoNotOptimize(g_pCrowdPersons[0].Anim);
    }
    RemoveCrowdMemory();
}
BENCHMARK(BM_CrowdStep4000SpectatorsDuringAWave)->Unit(benchmark::kMicrosecond);

} // namespace
