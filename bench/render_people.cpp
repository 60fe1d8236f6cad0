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

DadiTexture* MakeTexture(tTextureManager* manager, std::vector<std::vector<uint32_t>>& texels, uint32_t a, uint32_t b)
{
    DadiTextureData header{-1, 1, PSMCT32, 32, 32, 5, 5, 0};
    std::vector<uint32_t> pixels(32 * 32);
    for (int i = 0; i < 32 * 32; ++i)
        pixels[static_cast<size_t>(i)] = (((i % 32) / 4 + (i / 32) / 4) % 2 ? a : b) | 0x80000000u;
    texels.push_back(std::move(pixels));
    DadiTexture* t = new DadiTexture(&header, texels.back().data(), false);
    DadiTexture probe(&header, nullptr, false);
    t->data.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(&probe));
    manager->CopyToVram(t, false);
    return t;
}

void DiscardGif(const void*, int, int) {}

void RenderPeople(benchmark::State& state, bool raster)
{
    IAMPAL = 0;
    loadingBarON = 0;
    nFrameDelayCount = 0;
    DadiDevice::m_RefreshBuffer = 1;
    gsReset();
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    tTextureManager* manager = new tTextureManager;
    ParallelRenderOn();
    ResetVU1code();
    HumanMaterials::Initialize();

    std::vector<std::vector<uint32_t>> texels;
    std::vector<DadiTexture*> textures;
    const char* dressed[] = {"Jersey", "Pants", "Socks", "Skates", "Sleeves", "RightHand", "LeftHand", "Face", "Hair"};
    for (size_t m = 0; m < sizeof dressed / sizeof dressed[0]; ++m) {
        textures.push_back(MakeTexture(manager, texels, 0x2020C0u + static_cast<uint32_t>(m) * 0x101010u, 0xF0F0F0u));
        HumanMaterials::SetMaterialTexture(static_cast<signed char>(HumanMaterials::GetMaterialIndex(dressed[m])),
                                           textures.back());
    }
    PolySkel* body = MakeFigure(kSkaterMaterials, 0.07f);
    body->BuildReflection(0);
    Head head = MakeHead();

    DadiView* view = new DadiView;
    Dadi2PointCamera* camera = new Dadi2PointCamera;
    bVector3 position(0.0f, -11.0f, 4.5f), target(0.0f, 0.0f, 0.6f);
    camera->SetPosition(&position);
    camera->SetTarget(&target);
    camera->UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);
    bMatrix4x4 identity = Identity();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    const float lights[3][4] = {{-0.5f, -0.7f, 0.5f, 1}, {0.8f, 0.2f, 0.3f, 1}, {0, 0, 0, 0}};
    const float colours[4][4] = {{110, 105, 95, 0}, {40, 45, 70, 0}, {0, 0, 0, 0},
                                 {8388608.0f + 60, 8388608.0f + 60, 8388608.0f + 66, 8388608.0f + 128}};
    std::memcpy(&normal_light, lights, 48);
    std::memcpy(&light_color, colours, 64);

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
        CURdbP = LinkVU1Program(VU1_PLAYER, CURdbP);
        CURdbP = SetDBinplace(CURdbP, 114, 455);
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
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        RenderVUdb();
        WaitForDataTransfer();
        DadiDevice::argxEndFrame(0);
    }
    if (!raster)
        gifPathSetSink(previous);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    ParallelRenderOff();
    delete body;
    delete head.mesh;
    for (int m = 0; m < materialCount; ++m)
        humanMaterials[m].m_pTexture = nullptr;
    for (DadiTexture* t : textures) {
        manager->FreeSpace(t);
        delete t;
    }
    delete camera;
    delete view;
    delete manager;
    pTextureManager = nullptr;
}

void BM_RenderPeople(benchmark::State& state) { RenderPeople(state, true); }
void BM_RenderPeopleWithoutRaster(benchmark::State& state) { RenderPeople(state, false); }
BENCHMARK(BM_RenderPeople)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPeopleWithoutRaster)->Unit(benchmark::kMillisecond);

} // namespace
