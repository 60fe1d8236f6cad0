// A busy menu screen's drawing: 20 groups of 10 images each turned into
// quads in the display list, contexts included, as the front end does once
// a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/fe/FERender.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

void BM_FrontEndImages(benchmark::State& state)
{
    IAMPAL = 0;
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    ParallelRenderOn();
    tTextureManager* manager = new tTextureManager;
    DadiDevice::BeginFrame(0);
    uint64_t* start = CURdbP;

    DadiTextureData header{};
    header.pixelFormat = PSMCT32;
    header.width = 8;
    header.height = 8;
    DadiTexture texture(&header, nullptr, false);
    texture.isInCore = 0;
    texture.isInVram = 1;

    std::vector<FEGroup*> groups;
    std::vector<FEImage*> images;
    for (int g = 0; g < 20; ++g) {
        FEGroup* group = new FEGroup;
        group->SetDataSize(sizeof(FEObjData));
        *group->pData = FEObjData{FEColor(200, 200, 255, 255), {0, 0, 0}, {g * 10.0f, 0, 0}, {0, 0, 0.1f, 0.995f}, {1, 1, 1}};
        groups.push_back(group);
        for (int i = 0; i < 10; ++i) {
            FEImage* image = new FEImage;
            image->SetDataSize(sizeof(FEImageData));
            FEImageData* d = static_cast<FEImageData*>(image->pData);
            *static_cast<FEObjData*>(d) =
                FEObjData{FEColor(255, 255, 255, 255), {0, 0, 0}, {i * 20.0f, 0, 1}, {0, 0, 0, 1}, {16, 16, 1}};
            d->UpperLeft = {0, 0};
            d->LowerRight = {1, 1};
            image->Handle = reinterpret_cast<uintptr_t>(&texture);
            image->RenderContext = static_cast<unsigned short>(g + 1);
            images.push_back(image);
        }
    }

    cFERender render;
    for (auto _ : state) {
        CURdbP = start;
        for (int g = 0; g < 20; ++g)
            render.GenerateRenderContext(static_cast<unsigned short>(g + 1), groups[g]);
        for (FEImage* image : images)
            render.RenderImage(image);
        benchmark::DoNotOptimize(CURdbP);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(images.size()));

    for (FEImage* image : images)
        delete image;
    for (FEGroup* group : groups)
        delete group;
    ParallelRenderOff();
    delete manager;
    pTextureManager = nullptr;
}
BENCHMARK(BM_FrontEndImages);

}  // namespace
