// Compiling the largest arena script of the test disc (the first rink, with
// its includes and both event lists) from memory: the loader compiles a whole
// script within one frame between reads, so this must stay far inside the
// 16.7 ms of a frame.
#include <benchmark/benchmark.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Global/src/arenascript/ScriptParser.h"

namespace {

std::map<std::string, std::string> gTexts;

bool FromMemory(const char* path, const unsigned char** bytes, int* size)
{
    std::string name(path);
    name = name.substr(std::string(sScriptDataFolderName).size());
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = gTexts.find(name);
    if (it == gTexts.end())
        return false;
    *bytes = reinterpret_cast<const unsigned char*>(it->second.data());
    *size = static_cast<int>(it->second.size());
    return true;
}

void LoadTexts()
{
    for (const char* name : {"RINK_1.TXT", "COMMON.TXT", "CROWD.TXT", "HORNS.TXT", "EVENTTYPE.LST", "SOUNDEVENT.LST"}) {
        std::ifstream in(std::string(KREXPRO_TEST_DISC_DIR) + "/KREXPRO/STADII/ASCRIPTS/" + name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        gTexts[name] = all.str();
    }
}

void BM_CompileLargestScript(benchmark::State& state)
{
    LoadTexts();
    gScriptTextSource = FromMemory;
    int length = 0;
    for (auto _ : state) {
        ParserError = false;
        auto parser = std::make_unique<cScriptParser>("rink_1.txt");
        parser->CompileStep();
        length = parser->CodeLength();
        benchmark::DoNotOptimize(length);
    }
    gScriptTextSource = nullptr;
    if (ParserError || length < 10)
        state.SkipWithError("the script did not compile");
    size_t bytes = 0;
    for (const auto& t : gTexts)
        bytes += t.second.size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["elements"] = length;
}
BENCHMARK(BM_CompileLargestScript)->Unit(benchmark::kMicrosecond);

}  // namespace
