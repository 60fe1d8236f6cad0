// Frame time of a screen showing four turning logo models of about 1,000
// triangles each (the test disc's extruded logo with 250 segments round the
// rim): the console layer's packets into the display list, DMA and VIF1,
// the VU1 plain solid program and the GS rasteriser at 512 x 448, with the
// GS drawing on one thread. A frame ends when its drawing is done.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bWare/inc/bStrings.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/platFE/FEPSX2GeoManager.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tools/mkdisc/FE3DLogoFiles.h"
#include "tools/mkdisc/FEResourceFiles.h"

namespace {

constexpr int kLogos = 4;

void BM_FrontEndLogoModels(benchmark::State& state)
{
    IAMPAL = 0;
    loadingBarON = 0;
    nFrameDelayCount = 0;
    DadiDevice::m_RefreshBuffer = 1;
    gsReset();
    gsSetDrawingThreads(1);
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    tTextureManager* manager = new tTextureManager;
    ParallelRenderOn();
    ResetVU1code();

    CFEPSX2GeoManager geo;
    FE3DLogoShape shape;
    shape.segments = 250;
    shape.faceTexture = bStringHash("face");
    shape.rimTexture = bStringHash("rim");
    Bytes item = FE3DLogoItem("bench_3d", shape);
    Bytes face = FEImageItem("face.tga", PSMT8, 64, 64, FELogoPixels(64, 5, false));
    Bytes rim = FEImageItem("rim.tga", PSMT8, 16, 16, FESolidPixels(16, 16, 0x80B0B0B0u, 0x80FFFFFFu));
    void* model = geo.CreateGeometry(item.data(), static_cast<unsigned>(item.size()));
    void* faceTexture = geo.CreateTexture(face.data(), static_cast<unsigned>(face.size()), shape.faceTexture);
    void* rimTexture = geo.CreateTexture(rim.data(), static_cast<unsigned>(rim.size()), shape.rimTexture);
    if (!model || !faceTexture || !rimTexture) {
        state.SkipWithError("the logo did not build");
        return;
    }
    geo.ConnectTexture(model, faceTexture, 0);
    geo.ConnectTexture(model, rimTexture, 1);

    float turn = 0.0f;
    for (auto _ : state) {
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        for (int i = 0; i < kLogos; ++i) {
            SFEGeoRenderProperties p;
            p.ulFlags = FEGEO_PARALLEL;
            const float c = std::cos(turn + i), s = std::sin(turn + i);
            const float x = -180.0f + 120.0f * static_cast<float>(i);
            p.stTransform = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, 0, 0.5f, 1};
            geo.Render(model, &p);
        }
        RenderVUdb();
        WaitForDataTransfer();
        gsFinishDrawing();
        DadiDevice::argxEndFrame(0);
        turn += 0.05f;
    }
    state.counters["triangles"] = benchmark::Counter(kLogos * FE3DLogoTriangles(shape), benchmark::Counter::kDefaults);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    geo.DestroyGeometry(model);
    geo.DestroyTexture(faceTexture);
    geo.DestroyTexture(rimTexture);
    ParallelRenderOff();
    delete manager;
    pTextureManager = nullptr;
}
BENCHMARK(BM_FrontEndLogoModels)->Unit(benchmark::kMillisecond);

}  // namespace
