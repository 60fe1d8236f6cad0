// Frame time of the arena's passes from the side camera at 512 x 448: the
// solid, reflected, transparent and glass passes calling the subsets'
// chains from the display list, DMA and VIF1 reading the vertices in place,
// the stadium programs on VU1 and the GS rasteriser, with the side camera's
// cubes on. The arena is generated here, laid out like an arena strip file:
// ice, boards, seats in tiers, the boards' reflection, glass, banners and a
// roof. The second run sends the GS nothing, to show what the rasteriser
// costs; the third builds the chains afresh every frame, as after a camera
// change. A frame of the game has one field, 16.68 ms, for everything.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Global/src/gRender/RenderGame.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/GifPath.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"

namespace {

constexpr double kFieldMs = 1000.0 / 59.94;
constexpr int kMaterials = 6;
enum { M_ICE, M_BOARDS, M_SEATS, M_GLASS, M_ROOF, M_BANNER };

uint32_t Bits(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

struct P {
    float x, y, z, s, t;
};

// The strip words of a generated arena.
class ArenaWriter {
public:
    // A strip of quads between two rows of points (a and b, alternating).
    void Strip(uint32_t material, uint32_t flags, const std::vector<P>& a, const std::vector<P>& b, float shade)
    {
        uint32_t header[STRIP_MATERIAL_WORDS] = {Bits(STRIP_MATERIAL_MARK)};
        header[STRIP_MATERIAL_INDEX_WORD] = material;
        words.insert(words.end(), header, header + STRIP_MATERIAL_WORDS);
        uint32_t strip[STRIP_HEADER_WORDS] = {};
        strip[STRIP_FLAGS_WORD] = flags;
        strip[STRIP_COUNT_WORD] = static_cast<uint32_t>(2 * a.size());
        words.insert(words.end(), strip, strip + STRIP_HEADER_WORDS);
        for (size_t i = 0; i < a.size(); ++i)
            for (const P& p : {a[i], b[i]}) {
                const uint32_t v[STRIP_VERTEX_WORDS] = {Bits(p.s), Bits(p.t), Bits(1.0f), STAD_ALPHA_OPAQUE,
                                        Bits(shade), Bits(shade), Bits(shade), STAD_ALPHA_OPAQUE,
                                        Bits(p.x), Bits(p.y), Bits(p.z), 0};
                words.insert(words.end(), v, v + STRIP_VERTEX_WORDS);
            }
    }

    // A band round the rink at distance d from the boards' line, from
    // height z0 to z1 stepping back by dd, in strips of at most 40 quads.
    void Band(uint32_t material, uint32_t flags, float d0, float d1, float z0, float z1, float shade, bool mirrored)
    {
        const float hx = 13.0f, hy = 28.0f;
        const float corners[5][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}};
        bool first = true;
        for (int side = 0; side < 4; ++side) {
            const float ax = corners[side][0], ay = corners[side][1];
            const float bx = corners[side + 1][0], by = corners[side + 1][1];
            const int segments = static_cast<int>((ax == bx ? by - ay : bx - ax) / 1.0f);
            const int n = segments < 0 ? -segments : segments;
            for (int start = 0; start < n; start += 40) {
                std::vector<P> low, high;
                const int end = start + 40 < n ? start + 40 : n;
                for (int k = start; k <= end; ++k) {
                    const float f = static_cast<float>(k) / static_cast<float>(n);
                    const float x = ax + (bx - ax) * f, y = ay + (by - ay) * f;
                    // Outwards from the rink.
                    const float ox = x == hx ? 1.0f : x == -hx ? -1.0f : 0.0f;
                    const float oy = y == hy ? 1.0f : y == -hy ? -1.0f : 0.0f;
                    const float zl = mirrored ? -z0 : z0, zh = mirrored ? -z1 : z1;
                    const float s = static_cast<float>(k) * 0.5f;
                    low.push_back({x + ox * d0, y + oy * d0, zl, s, 0.0f});
                    high.push_back({x + ox * d1, y + oy * d1, zh, s, 1.0f});
                }
                Strip(material, first ? flags : 0, low, high, shade);
                first = false;
            }
        }
    }

    std::vector<uint32_t> words;
};

std::vector<uint32_t> GenerateArena()
{
    ArenaWriter w;
    // Solid: boards and twelve tiers of seats.
    w.Band(M_BOARDS, 0, 0.0f, 0.0f, 0.0f, 1.07f, 110, false);
    for (int tier = 0; tier < 12; ++tier) {
        const float d = 1.5f + 1.2f * static_cast<float>(tier), z = 1.5f + 0.8f * static_cast<float>(tier);
        w.Band(M_SEATS, 0, d, d + 1.2f, z, z + 0.8f, static_cast<float>(60 + 5 * tier), false);
    }
    // The boards under the ice.
    w.Band(M_BOARDS, STRIP_FLAG_REFLECTED, 0.0f, 0.0f, 0.0f, 1.07f, 70, true);
    // Roof, banners, glass, ice, transparent roof.
    for (int row = 0; row < 8; ++row) {
        std::vector<P> a, b;
        for (int k = 0; k <= 10; ++k) {
            const float x = -30.0f + 6.0f * static_cast<float>(k), y0 = -45.0f + 11.25f * static_cast<float>(row);
            a.push_back({x, y0, 22.0f, static_cast<float>(k), 0});
            b.push_back({x, y0 + 11.25f, 22.0f, static_cast<float>(k), 1});
        }
        w.Strip(M_ROOF, row == 0 ? STRIP_FLAG_ROOF : 0, a, b, 90);
    }
    w.Band(M_BANNER, STRIP_FLAG_TRANSPARENT, 14.0f, 14.0f, 10.0f, 12.0f, 128, false);
    w.Band(M_GLASS, STRIP_FLAG_GLASS, 0.0f, 0.0f, 1.07f, 2.8f, 128, false);
    for (int row = 0; row < 28; ++row) {
        std::vector<P> a, b;
        for (int k = 0; k <= 26; ++k) {
            const float x = -13.0f + static_cast<float>(k), y0 = -28.0f + 2.0f * static_cast<float>(row);
            a.push_back({x, y0, 0.0f, static_cast<float>(k) / 26.0f, static_cast<float>(row) / 28.0f});
            b.push_back({x, y0 + 2.0f, 0.0f, static_cast<float>(k) / 26.0f, static_cast<float>(row + 1) / 28.0f});
        }
        w.Strip(M_ICE, row == 0 ? STRIP_FLAG_ICE : 0, a, b, 128);
    }
    std::vector<P> a = {{-30, -45, 24, 0, 0}, {30, -45, 24, 1, 0}}, b = {{-30, 45, 24, 0, 1}, {30, 45, 24, 1, 1}};
    w.Strip(M_ROOF, STRIP_FLAG_ROOF, a, b, 128);
    const uint32_t end[STRIP_HEADER_WORDS] = {Bits(STRIP_END_MARK), Bits(STRIP_END_MARK), Bits(STRIP_END_MARK), 0};
    w.words.insert(w.words.end(), end, end + STRIP_HEADER_WORDS);
    return w.words;
}

DadiTexture* Checked(uint32_t a, uint32_t b, uint32_t alpha)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = 1;
    h.pixelFormat = PSMCT32;
    h.width = 32;
    h.height = 32;
    h.log2width = 5;
    h.log2height = 5;
    uint32_t* texels = static_cast<uint32_t*>(bMalloc(32 * 32 * 4, 0x10));
    for (int i = 0; i < 32 * 32; ++i)
        texels[i] = alpha << 24 | (((i % 32) / 4 + (i / 32) / 4) % 2 ? a : b);
    return new DadiTexture(&h, texels, true);
}

void DiscardGif(const void*, int, int) {}

void RenderArena(benchmark::State& state, bool raster, bool rebuildEveryFrame)
{
    gsReset();
    tTextureManager* manager = new tTextureManager;
    SetRefreshScreen(true);
    StartBuildingDisplayLists();
    const int savedFullgeom = fullgeom;
    fullgeom = 0;

    // The side camera: high on the far side, looking across the rink.
    Dadi2PointCamera* camera = new Dadi2PointCamera;
    bVector3 eye(-24.0f, 0.0f, 9.0f), target(0.0f, 0.0f, 0.0f);
    camera->ComputeFrustum();
    camera->SetPosition(&eye);
    camera->SetTarget(&target);
    camera->UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);
    bMatrix4x4 world{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);

    const std::vector<uint32_t> words = GenerateArena();
    geoStripStruct geo{};
    geo.howmany = static_cast<int>(words.size());
    geo.dataf = static_cast<float*>(bMalloc(geo.howmany * 4, 0x10));
    std::memcpy(geo.dataf, words.data(), words.size() * 4);
    geo.numMaterials = kMaterials;
    std::vector<uint64_t> tex0(kMaterials);
    geo.tex0List = tex0.data();
    std::vector<DadiTexture*> textures = {Checked(0xE8E4E0, 0xD8D4D0, 0x80), Checked(0xF0F0F0, 0x2020C0, 0x80),
                                          Checked(0x304060, 0x203050, 0x80), Checked(0x807060, 0x908070, 0x30),
                                          Checked(0x404040, 0x303030, 0x80), Checked(0x2080F0, 0xF0F0F0, 0x60)};

    StadiumGeoManager& m = stadiumGeoManager;
    m.AttachToGeoStripStruct(&geo);
    m.FindAllSubsets();
    m.SetTexturesToClamp();
    m.InitializeCameraCubes();
    m.ToggleCameraCube(true, &CameraCubes.sideCubes);

    const GifSink previous = raster ? nullptr : gifPathSetSink(DiscardGif);
    for (auto _ : state) {
        DadiDevice::BeginFrame(0);
        for (int i = 0; i < kMaterials; ++i) {
            manager->CachedUploadTexture(textures[static_cast<size_t>(i)], true);
            tex0[static_cast<size_t>(i)] = textures[static_cast<size_t>(i)]->TEX0;
        }
        if (rebuildEveryFrame)
            m.m_bRebuildDMAPackets = true;
        m.RebuildDMAPacketsIfNeeded();
        DadiMatrixSystem::RebuildCTM(0);
        DadiMatrixSystem::RebuildCCM(0);
        manager->SendGSad(0x47, 0x517FB, true);
        manager->SendGSad(0x42, 0x44, true);
        m.RenderStadiumGeometry(false);
        m.RenderReflectedStadiumGeometry();
        m.RenderTransparentGeometry(false);
        m.RenderGlassPasses();
        RenderVUdb();
        WaitForDataTransfer();
        DadiDevice::argxEndFrame(0);
    }
    if (!raster)
        gifPathSetSink(previous);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["limit_ms"] = kFieldMs;

    m.ToggleCameraCube(false, &CameraCubes.sideCubes);
    m.DetachFromGeoStripStruct();
    for (DadiTexture* t : textures) {
        manager->FreeSpace(t);
        delete t;
    }
    bFree(geo.dataf);
    delete camera;
    fullgeom = savedFullgeom;
    ParallelRenderOff();
    SetRefreshScreen(false);
    delete manager;
    pTextureManager = nullptr;
}

void BM_RenderArenaSideView(benchmark::State& state) { RenderArena(state, true, false); }
void BM_RenderArenaSideViewNoRaster(benchmark::State& state) { RenderArena(state, false, false); }
void BM_RenderArenaSideViewRebuilt(benchmark::State& state) { RenderArena(state, true, true); }

BENCHMARK(BM_RenderArenaSideView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderArenaSideViewNoRaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderArenaSideViewRebuilt)->Unit(benchmark::kMillisecond);

}  // namespace
