// Frame time of skinned people through the whole drawing path at 512 x 448:
// 15 posed bipeds with heads (a face shape and an expression on every head)
// and 10 ice reflections, their pose and cluster packets in the display
// list, DMA and VIF1, the player program on VU1 and the GS rasteriser.
// The second run sends the GS nothing, to show what the rasteriser costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/dma/GifPath.h"
#include "host/gs/Gs.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/people/vu1_figure.h"

using namespace peoplefigure;

namespace {

constexpr int kBipeds = 15;
constexpr int kReflections = 10;

void DiscardGif(const void*, int, int) {}

void RenderPeople(benchmark::State& state, bool raster)
{
    tTextureManager* manager = new tTextureManager;
    DadiView* view = new DadiView;
    Dadi2PointCamera* camera = StartPeopleScene(bVector3(0.0f, -11.0f, 4.5f), bVector3(0.0f, 0.0f, 0.6f));
    HumanMaterials::Initialize();

    std::vector<std::vector<uint32_t>> texels;
    std::vector<DadiTexture*> textures;
    const char* dressed[] = {"Jersey", "Pants", "Socks", "Skates", "Sleeves", "RightHand", "LeftHand", "Face", "Hair"};
    for (size_t m = 0; m < sizeof dressed / sizeof dressed[0]; ++m) {
        textures.push_back(CheckedTexture(manager, texels, 0xC02020u + static_cast<uint32_t>(m) * 0x101010u, 0xF0F0F0u, 4));
        HumanMaterials::SetMaterialTexture(static_cast<signed char>(HumanMaterials::GetMaterialIndex(dressed[m])),
                                           textures.back());
    }
    PolySkel* body = MakeFigure(kSkaterMaterials, 0.07f);
    body->BuildReflection(0);
    Head head = MakeHead();

    // Five across, three deep, every other one striding.
    std::vector<std::vector<bMatrix4x4>> poses = {PoseOf(Standing()), PoseOf(Striding())};
    std::vector<bMatrix4x4> worlds, mirrors;
    for (int i = 0; i < kBipeds; ++i) {
        bMatrix4x4 w = Translate(-3.2f + 1.6f * static_cast<float>(i % 5), -1.5f + 2.0f * static_cast<float>(i / 5), 0);
        worlds.push_back(w);
        w.m33 = -1.0f;
        mirrors.push_back(w);
    }

    const GifSink previous = raster ? nullptr : gifPathSetSink(DiscardGif);
    for (auto _ : state) {
        DadiDevice::BeginFrame(0);
        BeginPeople();
        for (int i = 0; i < kBipeds; ++i) {
            std::vector<bMatrix4x4>& pose = poses[static_cast<size_t>(i % 2)];
            body->pJM = pose.data();
            body->pWM = &worlds[static_cast<size_t>(i)];
            body->SetPose(0.0f);
            body->Render(nullptr, 3, false);
            if (i < kReflections) {
                body->pWM = &mirrors[static_cast<size_t>(i)];
                body->SetPose(0.0f);
                body->Render(nullptr, 1, true);
            }
            head.mesh->pJM = pose.data();
            head.mesh->pWM = &worlds[static_cast<size_t>(i)];
            PolySkelMorph morph{{reinterpret_cast<const uint8_t*>(head.shape.data()),
                                 reinterpret_cast<const uint8_t*>(head.expression.data())}};
            head.mesh->SetPose(0.5f);
            head.mesh->Render(&morph, 3, false);
        }
        EndPeople();
        RenderVUdb();
        WaitForDataTransfer();
        DadiDevice::argxEndFrame(0);
    }
    if (!raster)
        gifPathSetSink(previous);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    delete body;
    delete head.mesh;
    TearDownPeopleScene(manager, textures, camera, view);
}

void BM_RenderPeople(benchmark::State& state) { RenderPeople(state, true); }
void BM_RenderPeopleWithoutRaster(benchmark::State& state) { RenderPeople(state, false); }
BENCHMARK(BM_RenderPeople)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPeopleWithoutRaster)->Unit(benchmark::kMillisecond);

} // namespace
