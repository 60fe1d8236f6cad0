// Frame time of rigid models through the whole drawing path: the game's
// packets into the display list, DMA and VIF1, the VU1 lit program and the
// GS rasteriser, at 512 x 448. 50 models of 500 textured triangles each.
// The argument is the GS's drawing threads; a frame ends when its drawing is
// done.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "bench/common/ReferenceLoop.h"
#include "host/gs/GsRaster.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// Builds a sphere in memory, passes it through the game's own model loader, and draws that single
// mesh kModels times a frame in a flat grid facing the camera. Each timed frame writes the
// matrices, queues the models in the display list, sends the list, then waits for the transfer and
// the drawing threads before the clock is read. The two drawing switches and the thread count are
// process-wide, so RenderRigidModels sets them on entry and returns them to their usual values at
// the end.
constexpr int kModels = 50;
// A band has 26 columns of 2 vertices, 52 in all; a strip of 52 makes 50 triangles, and 10 bands
// make 500.
constexpr int kBands = 10, kSegments = 25;   // 2 x 25 triangles a band: 500

// Appends raw bytes without padding, so the order of the calls is the block's layout. The
// destination is taken from data() after the resize, which may move the buffer.
void Put(std::vector<uint8_t>& b, const void* p, size_t n)
{
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}

// A textured sphere of radius 6 as one ".SLD" block: one strip per band.
std::vector<uint8_t> SphereFile()
{
    // Parallel arrays: entry i of each describes the same vertex, and each ends with 10 x 26 x 2 =
    // 520 entries.
    std::vector<SLDVector> xyzw, stq, normals;
    for (int band = 0; band < kBands; ++band) {
        // The last column repeats the first one's angle but with s = 1 instead of 0, so the seam
        // closes without the texture running backwards.
        for (int column = 0; column <= kSegments; ++column) {
            const float a = 6.2831853f * static_cast<float>(column) / kSegments;
            // Alternating between the band's two edges gives the zigzag order a triangle strip
            // needs.
            for (int side = 0; side < 2; ++side) {
                const float p = 3.1415926f * static_cast<float>(band + side) / kBands;
                const float n[3] = {std::sin(p) * std::cos(a), std::sin(p) * std::sin(a), std::cos(p)};
                // The first two vertices of a band are marked not to draw, so no triangle joins it
                // to the end of the band before.
                xyzw.push_back({6.0f * n[0], 6.0f * n[1], 6.0f * n[2], column == 0 ? SLD_NO_DRAW : 0u});
                const float s = static_cast<float>(column) / kSegments, t = static_cast<float>(band + side) / kBands;
                SLDVector v{s, t, 1.0f, 0x80};
                uint32_t bits[3];
                std::memcpy(bits, &v, 12);
                // Overwrites the lowest mantissa byte of s, t and q with 0x80. The values barely
                // move: 1.0f, 0x3F800000, becomes 0x3F800080, about 1.000015.
                for (uint32_t& w : bits)
                    w = (w & ~0xFFu) | 0x80u;
                std::memcpy(&v, bits, 12);
                stq.push_back(v);
                normals.push_back({n[0], n[1], n[2], 0});
            }
        }
    }
    std::vector<uint8_t> b;
    const SLDBlockHeader header{SLD_MAGIC, 0, 1};
    Put(b, &header, sizeof header);
    SLDObjectHeader object{};
    std::strcpy(object.name, "sphere");
    object.numClusters = 1;
    Put(b, &object, sizeof object);
    const SLDClusterHeader cluster{0, static_cast<uint32_t>(xyzw.size())};
    Put(b, &cluster, sizeof cluster);
    // The cluster header gives one vertex count for all three arrays, which follow it whole, one
    // after the other, at 16 bytes a vertex.
    Put(b, xyzw.data(), xyzw.size() * 16);
    Put(b, stq.data(), stq.size() * 16);
    Put(b, normals.data(), normals.size() * 16);
    const uint32_t names = 1;
    Put(b, &names, 4);
    char name[SLD_NAME_BYTES] = "sphere";
    Put(b, name, sizeof name);
    // The size is known only now and covers the whole block, header included. It replaces the 0
    // written in the header's second word, at byte 4.
    const uint32_t size = static_cast<uint32_t>(b.size());
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

// stripsTogether: whether the GIF draws a strip's triangles latched in one run
// together (as it does) or kicks them one by one, for the difference;
// tinyRowsTogether: whether a tiny triangle's rows are drawn in one call (as
// they are) or handed to the span loops one by one.
void RenderRigidModels(benchmark::State& state, bool stripsTogether, bool tinyRowsTogether = true)
{
    gsGifDrawStripsTogether(stripsTogether);
    gsRasterDrawTinyRowsTogether(tinyRowsTogether);
    IAMPAL = 0;
    loadingBarON = 0;
    nFrameDelayCount = 0;
    DadiDevice::m_RefreshBuffer = 1;
    gsReset();
    gsSetDrawingThreads(static_cast<int>(state.range(0)));
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    tTextureManager* manager = new tTextureManager;
    ParallelRenderOn();
    ResetVU1code();

    // A 64 x 64 true-colour texture kept in video memory.
    DadiTextureData header{-1, 1, PSMCT32, 64, 64, 6, 6, 0};
    std::vector<uint32_t> texels(64 * 64);
    // Red climbs by 7 a texel and wraps at 256, green by 4 a row: texel 64 has red 192 and green
    // 4. Alpha 0x80 is the GS's 1.0.
    for (int i = 0; i < 64 * 64; ++i)
        texels[i] = static_cast<uint32_t>((i * 7) & 0xFF) | static_cast<uint32_t>((i / 64) * 4) << 8 | 0x80u << 24;
    DadiTexture* texture = new DadiTexture(&header, texels.data(), false);
    {
        // A throwaway texture without texels, used only to work out the block count, which has to
        // be stored before CopyToVram is called.
        DadiTexture probe(&header, nullptr, false);
        texture->data.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(&probe));
    }
    manager->CopyToVram(texture, false);

    std::vector<uint8_t> file = SphereFile();
    geomSOLID* sphere = loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL);
    if (!sphere) {
        state.SkipWithError("the sphere did not load");
        gsGifDrawStripsTogether(true);
        return;
    }
    // TEX0 holds the texture's address in video memory, so it is read after the upload.
    sphere->psxTEX[0] = texture->TEX0;

    DadiView* view = new DadiView;
    Dadi2PointCamera* camera = new Dadi2PointCamera;
    bVector3 position(0.0f, -140.0f, 0.0f), target(0.0f, 0.0f, 0.0f);
    camera->SetPosition(&position);
    camera->SetTarget(&target);
    camera->UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);

    std::vector<bMatrix4x4> places;
    for (int i = 0; i < kModels; ++i) {
        // Ten across and five up, centred on the origin: model 13 stands at x = -24, z = -16.
        // Spheres 12 wide at a spacing of 16 never overlap.
        const float x = -72.0f + 16.0f * static_cast<float>(i % 10), z = -32.0f + 16.0f * static_cast<float>(i / 10);
        places.push_back(bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1});
    }

    cReferenceLoop reference;
    // What the rasteriser saw, on this thread (one drawing thread: all of it).
    const GsRasterStats statsBefore = gsRasterStats();
    int64_t frames = 0;
    double frameSeconds = 0;
    for (auto _ : state) {
        // Sampled before the clock starts, so the reference loop's time stays out of frameSeconds.
        reference.SampleBetween(state, frames++);
        const auto start = std::chrono::steady_clock::now();
        DadiDevice::BeginFrame(0);
        // Both calls return the new write position in the display list, which must be stored back
        // or the next packet would overwrite theirs.
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        CURdbP = BuildBothDmaMatrices(CURdbP);
        for (bMatrix4x4& m : places)
            RenderSOLIDinplace(sphere, reinterpret_cast<float (*)[4]>(&m), nullptr, LM_DIRECTIONAL, 0);
        RenderVUdb();
        WaitForDataTransfer();
        // The end of the transfer does not mean the end of drawing when other threads rasterise;
        // without this wait the clock would stop too early.
        gsFinishDrawing();
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (frames > 0) {
        reference.Report(state, frameSeconds * 1e6 / static_cast<double>(frames));
        // With two or four drawing threads this thread's statistics would miss part of the work,
        // so they are reported for one thread only.
        if (state.range(0) == 1) {
            const GsRasterStats after = gsRasterStats();
            const double perFrame = 1.0 / static_cast<double>(frames);
            state.counters["primitives"] = benchmark::Counter(
                static_cast<double>(after.fastPrimitives + after.generalPrimitives - statsBefore.fastPrimitives -
                                    statsBefore.generalPrimitives) * perFrame);
            state.counters["tiny"] =
                benchmark::Counter(static_cast<double>(after.tinyTriangles - statsBefore.tinyTriangles) * perFrame);
            state.counters["strip_runs"] =
                benchmark::Counter(static_cast<double>(after.stripRuns - statsBefore.stripRuns) * perFrame);
            state.counters["hidden"] =
                benchmark::Counter(static_cast<double>(after.hiddenTriangles - statsBefore.hiddenTriangles) * perFrame);
            state.counters["together"] = benchmark::Counter(
                static_cast<double>(after.tinyRowsTogether - statsBefore.tinyRowsTogether) * perFrame);
            state.counters["short_spans"] =
                benchmark::Counter(static_cast<double>(after.shortSpans - statsBefore.shortSpans) * perFrame);
            state.counters["plain_spans"] =
                benchmark::Counter(static_cast<double>(after.plainSpans - statsBefore.plainSpans) * perFrame);
        }
    }
    // 50 x 2 x 25 x 10 = 25000 triangles a frame, a fixed figure and not a rate.
    state.counters["triangles"] = benchmark::Counter(kModels * 2.0 * kSegments * kBands, benchmark::Counter::kDefaults);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    ParallelRenderOff();
    gsSetDrawingThreads(1);
    gsGifDrawStripsTogether(true);
    gsRasterDrawTinyRowsTogether(true);
    removeSOLID(sphere);
    delete camera;
    delete view;
    // The texture gives its space back through the manager, so this has to come before the manager
    // is deleted.
    manager->FreeSpace(texture);
    delete texture;
    delete manager;
    pTextureManager = nullptr;
}
void BM_RenderRigidModels(benchmark::State& state) { RenderRigidModels(state, true); }
void BM_RenderRigidModelsOneByOne(benchmark::State& state) { RenderRigidModels(state, false); }
void BM_RenderRigidModelsRowsApart(benchmark::State& state) { RenderRigidModels(state, true, false); }
// Arg becomes state.range(0), the thread count. The two comparison runs use one thread, where the
// rasteriser's counters are also reported.
BENCHMARK(BM_RenderRigidModels)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRigidModelsOneByOne)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRigidModelsRowsApart)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
