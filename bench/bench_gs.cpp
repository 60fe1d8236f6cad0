// Drawing speed of the GS rasteriser at the game's NTSC frame size: 512 x 448
// of PSMCT32 with a depth buffer, textured, Gouraud-shaded, alpha-blended and
// depth-tested triangles, as a match frame draws them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/common/GsDrawEnvironment.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsBands.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsPrivileged.h"
#include "host/gs/GsRaster.h"
#include "host/gs/libgraph.h"

namespace {

constexpr int kWidth = kBenchWidth, kHeight = kBenchHeight;
// Just past a 32-bit depth buffer of 448 lines (pages 224-335): a texture the
// depth test writes over could not take the fast loop.
constexpr uint32_t kTextureBlock = 336 * 32;
constexpr uint32_t kClutBlock = 12288;

enum TextureKind { TEX_OFF, TEX_CT32, TEX_T8 };

uint64_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The game's draw environment with a texture of the kind asked for.
void setUp(int zpsm, int texture, bool bilinear)
{
    SetUpGsDrawEnvironment(zpsm, bilinear);
    if (texture == TEX_CT32) {
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x)
                gsWritePixel(GS_PSMCT32, kTextureBlock, 4, x, y, (x * 7) | (y * 3) << 8 | ((x ^ y) & 0xFF) << 16 | 0x60u << 24);
        gsWriteRegister(GS_TEX0_1, gsTex0(kTextureBlock, 4, GS_PSMCT32, 8, 8, true, 0));
    } else if (texture == TEX_T8) {
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x)
                gsWritePixel(GS_PSMT8, kTextureBlock, 4, x, y, (x + y * 3) & 0xFF);
        for (uint32_t i = 0; i < 256; ++i)
            gsWritePixel(GS_PSMCT32, kClutBlock, 1, i % 16, i / 16, i | (255 - i) << 8 | (i * 5 & 0xFF) << 16 | 0x60u << 24);
        gsWriteRegister(GS_TEX0_1, gsTex0(kTextureBlock, 4, GS_PSMT8, 8, 8, true, 0, kClutBlock, GS_PSMCT32, 0, 0, 1));
    }
}

void vertex(float x, float y, uint32_t colour, float s, float t, float q, uint32_t z)
{
    gsWriteRegister(GS_RGBAQ, colour | floatBits(q) << 32);
    gsWriteRegister(GS_ST, floatBits(s * q) | floatBits(t * q) << 32);
    uint64_t fx = uint64_t((2048 - kWidth / 2 + x) * 16.0f), fy = uint64_t((2048 - kHeight / 2 + y) * 16.0f);
    gsWriteRegister(GS_XYZ2, fx | fy << 16 | uint64_t(z) << 32);
}

// One quad as two triangles of a strip; Q falls towards the bottom so the
// texture is drawn in perspective.
void quad(float x0, float y0, float x1, float y1, uint32_t z, float texScale)
{
    vertex(x0, y0, 0x80FF8040, 0.0f, 0.0f, 1.0f, z);
    vertex(x1, y0, 0x8040FF80, texScale, 0.0f, 1.0f, z);
    vertex(x0, y1, 0x808040FF, 0.0f, texScale, 0.5f, z);
    vertex(x1, y1, 0x80FFFFFF, texScale, texScale, 0.5f, z);
}

// Arguments: texture kind, bilinear, depth format.
void BM_FullScreenTriangles(benchmark::State& state)
{
    int texture = static_cast<int>(state.range(0));
    bool bilinear = state.range(1) != 0;
    int zpsm = static_cast<int>(state.range(2));
    setUp(zpsm, texture, bilinear);
    uint64_t prim = GS_TRISTRIP | 1 << 3 | (texture != TEX_OFF ? 1 << 4 : 0) | 1 << 6;
    uint32_t z = 100;
    for (auto _ : state) {
        gsWriteRegister(GS_PRIM, prim);
        quad(0, 0, kWidth, kHeight, z, 2.0f);
        z += 1;   // GEQUAL passes every pixel every time
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    state.SetLabel("pixels/s = items/s");
}
BENCHMARK(BM_FullScreenTriangles)
    ->ArgNames({"tex", "bilinear", "zpsm"})
    ->Args({TEX_CT32, 0, GS_PSMZ24})
    ->Args({TEX_CT32, 1, GS_PSMZ24})
    ->Args({TEX_T8, 0, GS_PSMZ24})
    ->Args({TEX_T8, 1, GS_PSMZ24})
    ->Args({TEX_CT32, 0, GS_PSMZ32})
    ->Args({TEX_CT32, 0, GS_PSMZ16S})
    ->Args({TEX_CT32, 1, GS_PSMZ16S})
    ->Args({TEX_OFF, 0, GS_PSMZ24})
    ->Unit(benchmark::kMillisecond);

// The same screen covered by 16 x 16 quads: 1792 triangles a frame, so the
// per-triangle set-up shows.
void BM_SmallTriangles(benchmark::State& state)
{
    setUp(GS_PSMZ16S, TEX_CT32, state.range(0) != 0);
    uint32_t z = 100;
    for (auto _ : state) {
        gsWriteRegister(GS_PRIM, GS_TRISTRIP | 1 << 3 | 1 << 4 | 1 << 6);
        for (int y = 0; y < kHeight; y += 16)
            for (int x = 0; x < kWidth; x += 16) {
                gsWriteRegister(GS_PRIM, GS_TRISTRIP | 1 << 3 | 1 << 4 | 1 << 6);
                quad(float(x), float(y), float(x + 16), float(y + 16), z, 0.0625f);
            }
        z += 1;
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * (kWidth / 16) * (kHeight / 16) * 2, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmallTriangles)->ArgName("bilinear")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- random triangles of a match frame's sizes ----

// One PACKED GIF list of independent triangles (RGBAQ, ST, XYZ2 per vertex)
// scattered over the screen, each of about `area` pixels, as the game's
// models send them: Gouraud colours, alpha below 0x80, perspective Q and
// about one texel per pixel. The same seed gives the same list every run.
struct TriangleList {
    std::vector<uint64_t> qwords;   // two words a quadword
    double pixels = 0;              // summed areas of the triangles
    int triangles = 0;
};

TriangleList makeTriangles(double area, int count, uint32_t seed, uint64_t prim)
{
    std::mt19937 random(seed);
    auto unit = [&random] { return static_cast<double>(random()) / 4294967296.0; };   // [0, 1)
    TriangleList list;
    list.triangles = count;
    // The 15-bit NLOOP holds up to 32767 vertices: a tag per 10000 triangles.
    constexpr int kPerTag = 10000;
    for (int first = 0; first < count; first += kPerTag) {
        int n = std::min(kPerTag, count - first);
        uint64_t tag = gsGifTag(static_cast<uint32_t>(n * 3), false, GS_GIF_PACKED, 3, true, prim);
        list.qwords.push_back(tag);
        list.qwords.push_back(uint64_t(GS_RGBAQ) | uint64_t(GS_ST) << 4 | uint64_t(GS_XYZ2) << 8);
        for (int k = 0; k < n; ++k) {
            // A random shape scaled to the area; slivers are redrawn so the
            // size stays what the benchmark says.
            double x[3], y[3], a;
            do {
                for (int v = 0; v < 3; ++v)
                    x[v] = unit() * 2 - 1, y[v] = unit() * 2 - 1;
                a = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
            } while (a < 0.25);
            double scale = std::sqrt(area / a);
            double margin = 2 * scale + 1;
            double cx = margin + unit() * (kWidth - 2 * margin), cy = margin + unit() * (kHeight - 2 * margin);
            double u0 = unit() * 0.5, v0 = unit() * 0.5;
            list.pixels += area;
            for (int v = 0; v < 3; ++v) {
                double px = cx + x[v] * scale, py = cy + y[v] * scale;
                float q = static_cast<float>(0.5 + unit() * 0.5);
                uint32_t r = random() & 0xFF, g = random() & 0xFF, b = random() & 0xFF, al = random() & 0x7F;
                list.qwords.push_back(r | uint64_t(g) << 32);
                list.qwords.push_back(b | uint64_t(al) << 32);
                float s = static_cast<float>(u0 + (px - cx) / 256.0) * q, t = static_cast<float>(v0 + (py - cy) / 256.0) * q;
                list.qwords.push_back(floatBits(s) | floatBits(t) << 32);
                list.qwords.push_back(floatBits(q));
                uint64_t fx = uint64_t(std::lround((2048 - kWidth / 2 + px) * 16)),
                         fy = uint64_t(std::lround((2048 - kHeight / 2 + py) * 16));
                list.qwords.push_back(fx | fy << 32);
                list.qwords.push_back(100);   // Z: GEQUAL passes every pixel every run
            }
        }
    }
    return list;
}

// Arguments: kind (texture and filter), pixels a triangle (one: many cover
// no sample at all, as the crowd's and the far players' do). Every triangle is
// Gouraud-shaded, alpha-blended and depth-tested (GEQUAL, passing) on a
// 24-bit depth buffer, sent as one GIF list through PATH3. Every triangle
// has the same Z, so the test reads and passes every pixel every run.
enum RandomKind { RANDOM_UNTEXTURED, RANDOM_CT32_NEAREST, RANDOM_CT32_BILINEAR, RANDOM_T8_NEAREST, RANDOM_T8_BILINEAR };

void BM_RandomTriangles(benchmark::State& state)
{
    int kind = static_cast<int>(state.range(0));
    int area = static_cast<int>(state.range(1));
    static const int kTexture[] = {TEX_OFF, TEX_CT32, TEX_CT32, TEX_T8, TEX_T8};
    bool bilinear = kind == RANDOM_CT32_BILINEAR || kind == RANDOM_T8_BILINEAR;
    setUp(GS_PSMZ24, kTexture[kind], bilinear);
    // About two million pixels a run, and never fewer than 1000 triangles
    // nor more than the 400000 of five pixels, whose list the allocator holds.
    int count = std::clamp(2000000 / area, 1000, 400000);
    uint64_t prim = GS_TRIANGLE | 1 << 3 | (kind != RANDOM_UNTEXTURED ? 1 << 4 : 0) | 1 << 6;
    TriangleList list = makeTriangles(area, count, 0x5EED0000u + static_cast<uint32_t>(area), prim);
    const int qwc = static_cast<int>(list.qwords.size() / 2);
    for (auto _ : state) {
        gsGifTransfer(list.qwords.data(), qwc, GIF_PATH3);
        gsGifEndOfList(GIF_PATH3);
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * list.triangles, benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * list.pixels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RandomTriangles)
    ->ArgNames({"kind", "pixels"})
    ->ArgsProduct({{RANDOM_UNTEXTURED, RANDOM_CT32_NEAREST, RANDOM_CT32_BILINEAR, RANDOM_T8_NEAREST, RANDOM_T8_BILINEAR},
                   {1, 5, 20, 200}})
    ->Unit(benchmark::kMillisecond);

// ---- the shadow blur's copies ----

// A 16-bit (PSMCT16S) screen-sized buffer filtered by full-screen bilinear
// sprites, as the blurred shadows are: stretched over the 32-bit frame with
// a subtractive blend (target 32), or halved into its own corner (target 16).
// Arguments: target, general (1 draws through the general pixel loop, for
// comparison).
constexpr uint32_t kShadowPage = 400;   // 56 pages past the CLUT

void BM_ShadowCopy(benchmark::State& state)
{
    const bool into16 = state.range(0) == 16;
    SetUpGsDrawEnvironment(GS_PSMZ24, true);
    for (uint32_t y = 0; y < uint32_t(kHeight); ++y)
        for (uint32_t x = 0; x < uint32_t(kWidth); ++x)
            gsWritePixel(GS_PSMCT16S, kShadowPage * 32, kWidth / 64, x, y, ((x * 3) ^ (y * 5)) & 0x7FFF);
    gsRasterUseGeneralPath(state.range(1) != 0);
    if (into16)
        gsWriteRegister(GS_FRAME_1, uint64_t(kShadowPage) | uint64_t(kWidth / 64) << 16 | uint64_t(GS_PSMCT16S) << 24);
    gsWriteRegister(GS_ZBUF_1, uint64_t(224) | uint64_t(GS_PSMZ24 & 0xF) << 24 | uint64_t(1) << 32);
    gsWriteRegister(GS_TEST_1, uint64_t(1) << 16 | uint64_t(1) << 17);   // depth always passes, not written
    // (Cd - Cs) * 128 >> 7 + 0 into the frame; a plain copy into the buffer.
    gsWriteRegister(GS_ALPHA_1, into16 ? uint64_t(0) | uint64_t(2) << 2 | uint64_t(2) << 4 | uint64_t(2) << 6 | uint64_t(128) << 32
                                       : uint64_t(1) | uint64_t(0) << 2 | uint64_t(2) << 4 | uint64_t(2) << 6 | uint64_t(128) << 32);
    gsWriteRegister(GS_TEX0_1, uint64_t(kShadowPage * 32) | uint64_t(kWidth / 64) << 14 | uint64_t(GS_PSMCT16S) << 20 |
                                   uint64_t(9) << 26 | uint64_t(9) << 30 | uint64_t(1) << 34 | uint64_t(1) << 35);
    gsWriteRegister(GS_TEX1_1, uint64_t(1) << 5 | uint64_t(1) << 6);
    gsWriteRegister(GS_CLAMP_1, uint64_t(1) | uint64_t(1) << 2);
    const uint64_t x0 = (2048 - kWidth / 2) * 16, y0 = (2048 - kHeight / 2) * 16;
    const uint64_t w = into16 ? kWidth / 2 : kWidth, h = into16 ? kHeight / 2 : kHeight;
    const uint64_t u1 = into16 ? kWidth : kWidth / 2, v1 = into16 ? kHeight : kHeight / 2;
    for (auto _ : state) {
        gsWriteRegister(GS_PRIM, GS_SPRITE | 1 << 4 | 1 << 6 | 1 << 8);
        gsWriteRegister(GS_RGBAQ, 0x80808080u);
        gsWriteRegister(GS_UV, 0);
        gsWriteRegister(GS_XYZ2, x0 | y0 << 16);
        gsWriteRegister(GS_UV, (u1 * 16) | (v1 * 16) << 16);
        gsWriteRegister(GS_XYZ2, (x0 + w * 16) | (y0 + h * 16) << 16);
        gsBandsFlush();
    }
    gsRasterUseGeneralPath(false);
    state.SetItemsProcessed(state.iterations() * int64_t(w * h));
    state.SetLabel("pixels/s = items/s");
}
BENCHMARK(BM_ShadowCopy)->ArgNames({"target", "general"})->ArgsProduct({{32, 16}, {0, 1}})->Unit(benchmark::kMillisecond);

// The display's read-out, as a window pays for it every field: a 512 x 448
// true-colour frame through circuit 1 into the picture, its memory out of
// this core's caches as the drawing threads leave it (`cold`).
// `bothCircuits`: the game's own setting, both circuits showing the frame
// at a fixed alpha of 255.
void readDisplay(benchmark::State& state, bool bothCircuits)
{
    gsReset();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            gsWritePixel(GS_PSMCT32, 0, kWidth / 64, x, y, x * 3 | y << 8 | (x ^ y) << 16 | 0x80u << 24);
    gsWritePrivileged(GS_PMODE, gsPmode(true, bothCircuits, true, false, false, 0xFF));
    for (int k = 0; k < (bothCircuits ? 2 : 1); ++k) {
        gsWritePrivileged(k ? GS_DISPFB2 : GS_DISPFB1, gsDispfb(0, kWidth / 64, GS_PSMCT32));
        gsWritePrivileged(k ? GS_DISPLAY2 : GS_DISPLAY1, gsDisplay(636, 25, 3, 0, kWidth * 4 - 1, kHeight - 1));
    }
    const bool cold = state.range(0) != 0;
    std::vector<uint64_t> elsewhere(cold ? (16u << 20) / 8 : 0);
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (uint64_t& v : elsewhere)
                v += 1;
            state.ResumeTiming();
        }
        if (!gsReadDisplay(&picture, &w, &h)) {
            state.SkipWithError("no picture");
            break;
        }
        sum += picture[static_cast<size_t>(w) * static_cast<size_t>(h) / 2];
    }
    benchmark::DoNotOptimize(sum);
    state.counters["pixels"] = static_cast<double>(w) * h;
    gsReset();
}
void BM_ReadDisplay(benchmark::State& state) { readDisplay(state, false); }
void BM_ReadDisplayBothCircuits(benchmark::State& state) { readDisplay(state, true); }
BENCHMARK(BM_ReadDisplay)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDisplayBothCircuits)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
