// Every drawn object appends its constants to the display list, and once a
// frame the list is closed and handed to VIF1, which walks it all.
#include <benchmark/benchmark.h>

#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/VUdb.h"

namespace {

void BM_BuildBothDmaMatrices(benchmark::State& state)
{
    ParallelRenderOn();
    for (auto _ : state) {
        if (!VUdbRoom(64))
            CURdbP = VUdbP[1];
        CURdbP = BuildBothDmaMatrices(CURdbP);
        benchmark::DoNotOptimize(CURdbP);
    }
    ParallelRenderOff();
}
BENCHMARK(BM_BuildBothDmaMatrices);

// A frame of 500 objects' constants handed over and consumed by VIF1.
void BM_HandOverFrame(benchmark::State& state)
{
    IAMPAL = 0;
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    ParallelRenderOn();
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i)
            CURdbP = BuildBothDmaMatrices(CURdbP);
        benchmark::DoNotOptimize(RenderVUdb());
    }
    ParallelRenderOff();
}
BENCHMARK(BM_HandOverFrame);

} // namespace
