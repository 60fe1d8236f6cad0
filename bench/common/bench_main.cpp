// Benchmarks start like the game: a headless console with pool 0 filled.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"

int main(int argc, char** argv)
{
    eeConfig config;
    config.headless = true;
    config.heapMegabytes = 256;
    // A benchmark that starts the whole program never touches the user's
    // own memory cards.
    char userDirectory[] = "/tmp/krexpro-bench-XXXXXX";
    if (mkdtemp(userDirectory))
        config.userDirectory = userDirectory;
    eeInit(config);
    bEntryPoint();
    ::benchmark::Initialize(&argc, argv);
    const bool understood = !::benchmark::ReportUnrecognizedArguments(argc, argv);
    if (understood)
        ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    std::error_code ec;
    if (config.userDirectory)
        std::filesystem::remove_all(config.userDirectory, ec);
    return understood ? 0 : 1;
}
