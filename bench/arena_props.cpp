// The arena script's share of a match frame with 100 props animating at
// once: every prop's task waiting on its looping animation and every prop
// posed from the test disc's league-rink tracks (a quaternion product and a
// matrix per prop). It runs once a frame; aim well under 200 us on one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "bWare/inc/bMemory.h"

namespace {

constexpr int kProps = 100;

// Play animation 0 looping for ever, and wait for it.
const int32_t kCode[] = {op_push_int, 0, op_command_play_animation, op_push_int, 0, op_set_animation_loop_count,
                         op_end, op_end};

bool BuildWorld()
{
    std::ifstream in(std::string(KREXPRO_TEST_DISC_DIR) + "/KREXPRO/STADII/ASCRIPTS/RINK_1.ANI", std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty())
        return false;
    void* buffer = bMalloc(static_cast<int>(file.size()), 0);
    std::memcpy(buffer, file.data(), file.size());
    g_Resources.pAnimData = new cAnimationData();
    g_Resources.pAnimData->Adopt(buffer, static_cast<int>(file.size()));
    const int tracks = g_Resources.pAnimData->m_NumAnimationInfos;
    if (tracks == 0)
        return false;
    g_Resources.AnimationFramesNumber = 1;
    g_Resources.pAnimFramesArr = new tAnimationRecord[1]{{0, 120}};
    g_Resources.ObjectsNumber = kProps;
    g_Resources.ObjectsArr = new tObjectRecord[kProps];
    g_Resources.TasksNumber = kProps + 2;
    g_Resources.TasksArr = new cTask[kProps + 2];
    for (int i = 0; i < kProps + 2; ++i)
        g_Resources.TasksArr[i].ID = i;
    cTask::pCompiledScript = reinterpret_cast<const tElement*>(kCode);
    cTask::nCompiledScriptLength = static_cast<int32_t>(sizeof kCode / sizeof kCode[0]);
    for (int i = 0; i < kProps; ++i) {
        tObjectRecord& o = g_Resources.ObjectsArr[i];
        o.ScriptID = i;
        o.Slave = false;
        o.AnimationKeysID = i % tracks;
        o.CreateNewTask(0, nullptr);
    }
    g_Resources.Allocated = true;
    return true;
}

void BM_ArenaUpdate100AnimatedProps(benchmark::State& state)
{
    if (!BuildWorld()) {
        state.SkipWithError("the test disc's league rink has no tracks");
        return;
    }
    g_Resources.Update(0.0f);
    for (auto _ : state) {
        g_Resources.Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(g_Resources.ObjectsArr[kProps - 1].mat.m41);
    }
    int running = 0;
    for (int i = 0; i < kProps; ++i)
        running += g_Resources.ObjectsArr[i].AnimationIsRunning ? 1 : 0;
    state.counters["animating"] = running;
    cTask::pCompiledScript = nullptr;
    g_Resources.Deallocate();
}
BENCHMARK(BM_ArenaUpdate100AnimatedProps)->Unit(benchmark::kMicrosecond);

}  // namespace
