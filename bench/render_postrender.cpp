// Late overlay drawing: a frame's worth of effect quads batched by texture
// and blend mode, then drawn through the whole path (display list, VIF1,
// the solid program on VU1, the GS rasteriser) at 512 x 448.
#include <benchmark/benchmark.h>

#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"

namespace {

// Quads of 4 world units, about 40 pixels across, in a grid over the view.
void AddQuads(postRender& batcher, int count)
{
    const int modes[4] = {0, 1, 4, 6};
    for (int i = 0; i < count; ++i) {
        if (i % 48 == 0)
            batcher.setTextureAndAlpha(nullptr, modes[(i / 48) % 4]);
        float x = -40.0f + static_cast<float>(i % 20) * 4.0f;
        float z = 30.0f - static_cast<float>((i / 20) % 15) * 2.0f;
        bVector3 a(x, 0, z), b(x + 4, 0, z), c(x + 4, 0, z - 4), d(x, 0, z - 4);
        batcher.addRectangle(&a, &b, &c, &d, 0x60000000u | static_cast<unsigned>(i * 2654435761u >> 8));
    }
}

void BM_PostRenderFrame(benchmark::State& state)
{
    IAMPAL = 0;
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    ParallelRenderOn();
    // The start-up resets VU1; the next list must link its program again.
    ResetVU1code();
    postRender batcher;
    Dadi2PointCamera camera;
    bVector3 position(0.0f, -60.0f, 20.0f), target(0.0f, 0.0f, 15.0f);
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    DadiView view;
    view.SetCamera(&camera);
    bMatrix4x4 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int quads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        view.BeginFrame();
        AddQuads(batcher, quads);
        batcher.drawAll(identity);
        benchmark::DoNotOptimize(RenderVUdb());
        batcher.EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    ParallelRenderOff();
}
BENCHMARK(BM_PostRenderFrame)->Arg(48)->Arg(480)->Arg(2400)->Unit(benchmark::kMillisecond);

// Batching alone: claiming clusters and packing vertices, split quads included.
void BM_PostRenderBatching(benchmark::State& state)
{
    postRender batcher;
    bVector2 u0(0, 0), u1(1, 0), u2(1, 1), u3(0, 1);
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            batcher.setTextureAndAlpha(nullptr, i % 3);
            bVector3 a(0, 0, 0), b(static_cast<float>(1 + i % 6), 0, 0), c(1, 1, 0), d(0, 1, 0);
            batcher.addRectangle(&a, &b, &c, &d, &u0, &u1, &u2, &u3, 0x80FFFFFFu, 1);
        }
        batcher.EndFrame();
    }
}
BENCHMARK(BM_PostRenderBatching);

} // namespace
