// Benchmarks start like the game: a headless console with pool 0 filled.
#include <benchmark/benchmark.h>

#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"

int main(int argc, char** argv)
{
    eeConfig config;
    config.headless = true;
    config.heapMegabytes = 256;
    eeInit(config);
    bEntryPoint();
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
