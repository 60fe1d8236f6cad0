// Event bus throughput: batches of events made and delivered in one pass to a
// handful of handlers with mixed destination masks, as in a busy frame of play.
#include <benchmark/benchmark.h>

#include "Global/src/eventman/EventManager.h"

namespace {

int g_Heard;

int CountingHandler(void* object, tEvent* event)
{
    g_Heard += *static_cast<int*>(object) + event->SubType;
    return 0;
}

// A spread of types with narrow and wide routing, including one nobody hears.
const tEventType kTypes[] = {
    ET_PUCKHITBOARDS, ET_PASSCOMPLETED, ET_SHOT, ET_GOALIE_SAVE, ET_HUD_HIDE, ET_NETHITBOARDS,
    ET_PUCK_PICKED_UP, ET_CROWD_EXCITE, ET_GOAL, ET_PULL_GOALIE, ET_HIT_SUCCEEDED, ET_MENU_SELECT,
};

void BM_PostAndDeliver(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    tEventManager* manager = new tEventManager;

    static int objects[8];
    const int masks[8] = {ED_AI, ED_SOUND, ED_STATS | ED_GAME_MONITOR, ED_OVERLAY, ED_CROWD | ED_SOUND,
                          ED_VISUAL_EFFECTS, ED_EVMATCHER | ED_PLAY_ENGINE, ED_ALL};
    for (int i = 0; i < 8; ++i) {
        objects[i] = i;
        manager->AddEventHandler(CountingHandler, &objects[i], 10 * i, masks[i], 1);
    }

    const int numTypes = static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]));
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            tEvent* event = manager->MakeEvent(kTypes[next]);
            event->SubType = i;
            next = next + 1 == numTypes ? 0 : next + 1;
        }
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }
    benchmark::DoNotOptimize(g_Heard);
    state.SetItemsProcessed(state.iterations() * batch);
    delete manager;
}
BENCHMARK(BM_PostAndDeliver)->Arg(64)->Arg(300);

}  // namespace
