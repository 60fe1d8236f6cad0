// Texturing speed of the GS fast pixel loop: nearest and bilinear PSMCT32,
// PSMT8 and PSMT4 with a CLUT, on random 200-pixel triangles and on the full
// 512 x 448 screen. Gouraud, alpha-blended, depth-tested GEQUAL into a
// 24-bit depth buffer, as a match frame draws its models. Then the texel
// fetch by itself on runs of a few pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/common/GsDrawEnvironment.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsTexel.h"

namespace {

constexpr int kWidth = kBenchWidth, kHeight = kBenchHeight;
// Frame pages 0-111 (and the other frame buffer up to 223), the 24-bit
// depth buffer 224-335, then the texture and its CLUT.
constexpr uint32_t kTextureBlock = 336 * 32;
constexpr uint32_t kClutBlock = 400 * 32;

// TEX_CT16 only for the fetch by itself: the PSMCT32 texture's memory read
// as 16-bit texels, as a match reads its shadow buffer.
enum TextureKind { TEX_CT32, TEX_T8, TEX_T4, TEX_CT16 };

uint64_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void setUp(int texture, bool bilinear)
{
    SetUpGsDrawEnvironment(GS_PSMZ24, bilinear);
    int psm = texture == TEX_CT32 ? GS_PSMCT32 : texture == TEX_T8 ? GS_PSMT8 : GS_PSMT4;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            uint32_t c = (x * 7) | (y * 3) << 8 | ((x ^ y) & 0xFF) << 16 | 0x60u << 24;
            gsWritePixel(psm, kTextureBlock, 4, x, y, texture == TEX_CT32 ? c : (x + y * 3) & (texture == TEX_T8 ? 0xFF : 0xF));
        }
    for (uint32_t i = 0; i < 256; ++i)
        gsWritePixel(GS_PSMCT32, kClutBlock, 1, i % 16, i / 16, i | (255 - i) << 8 | (i * 5 & 0xFF) << 16 | 0x60u << 24);
    gsWriteRegister(GS_TEX0_1, gsTex0(kTextureBlock, 4, psm, 8, 8, true, 0, kClutBlock, GS_PSMCT32, 0, 0, 1));
}

void vertex(float x, float y, uint32_t colour, float s, float t, float q, uint32_t z)
{
    gsWriteRegister(GS_RGBAQ, colour | floatBits(q) << 32);
    gsWriteRegister(GS_ST, floatBits(s * q) | floatBits(t * q) << 32);
    uint64_t fx = uint64_t((2048 - kWidth / 2 + x) * 16.0f), fy = uint64_t((2048 - kHeight / 2 + y) * 16.0f);
    gsWriteRegister(GS_XYZ2, fx | fy << 16 | uint64_t(z) << 32);
}

struct Tri {
    float x[3], y[3], s[3], t[3], q[3];
    uint32_t colour[3];
};

// Random triangles of about `area` pixels (half the bounding square of side
// sqrt(2 * area)), anywhere on the screen, in perspective.
std::vector<Tri> randomTriangles(int count, double area)
{
    std::vector<Tri> tris(count);
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(seed >> 33);
    };
    auto real = [&next](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() & 0xFFFF) / 65536.0f; };
    float side = static_cast<float>(std::sqrt(2.0 * area));
    for (Tri& t : tris) {
        float x0 = real(0, kWidth - side), y0 = real(0, kHeight - side);
        bool flip = next() & 1;
        float xs[3] = {x0, x0 + side, flip ? x0 + side : x0}, ys[3] = {y0, y0, y0 + side};
        for (int k = 0; k < 3; ++k) {
            t.x[k] = xs[k];
            t.y[k] = ys[k];
            t.s[k] = real(0.0f, 1.0f);
            t.t[k] = real(0.0f, 1.0f);
            t.q[k] = real(0.5f, 1.0f);
            t.colour[k] = 0x80000000u | (next() & 0xFFFFFF);
        }
    }
    return tris;
}

// Arguments: texture kind, bilinear, triangle size in pixels (0: full
// screen), and 1 to force the SSE2 texel fetch on an AVX2 machine.
void BM_TexturedTriangles(benchmark::State& state)
{
    gsTexelForceSse(state.range(3) != 0);
    int texture = static_cast<int>(state.range(0));
    bool bilinear = state.range(1) != 0;
    int size = static_cast<int>(state.range(2));
    setUp(texture, bilinear);
    std::vector<Tri> tris = size ? randomTriangles(2000, size) : std::vector<Tri>{};
    uint64_t prim = GS_TRIANGLE | 1 << 3 | 1 << 4 | 1 << 6;
    uint32_t z = 100;
    for (auto _ : state) {
        gsWriteRegister(GS_PRIM, prim);
        if (size == 0) {
            vertex(0, 0, 0x80FF8040, 0.0f, 0.0f, 1.0f, z);
            vertex(kWidth, 0, 0x8040FF80, 2.0f, 0.0f, 1.0f, z);
            vertex(0, kHeight, 0x808040FF, 0.0f, 2.0f, 0.5f, z);
            vertex(kWidth, 0, 0x8040FF80, 2.0f, 0.0f, 1.0f, z);
            vertex(0, kHeight, 0x808040FF, 0.0f, 2.0f, 0.5f, z);
            vertex(kWidth, kHeight, 0x80FFFFFF, 2.0f, 2.0f, 0.5f, z);
        } else {
            for (const Tri& t : tris)
                for (int k = 0; k < 3; ++k)
                    vertex(t.x[k], t.y[k], t.colour[k], t.s[k], t.t[k], t.q[k], z);
        }
        z += 1;   // GEQUAL passes every pixel every time
    }
    int64_t pixels = size ? int64_t{size} * 2000 : int64_t{kWidth} * kHeight;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetLabel("pixels/s = items/s");
    gsTexelForceSse(false);
}
BENCHMARK(BM_TexturedTriangles)
    ->ArgNames({"tex", "bilinear", "size", "sse"})
    ->ArgsProduct({{TEX_CT32, TEX_T8, TEX_T4}, {0, 1}, {200, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// ---- the fetch by itself ----

// gsTexelFetch alone on runs of `count` pixels from 1024 prepared runs over
// a 256 x 256 texture, one texel a pixel along the run, in a perspective
// that divides by Q from 0.5 to 1. Arguments: texture kind, bilinear, S/T/Q
// (otherwise UV; 2: S/T/Q with a Q of 1 on every run, as a front end's
// pictures have; 3: S/T/Q with steps in T and Q as well, up to a texel a
// pixel in T and Q changing by up to a fifth along a run of 32, as a
// match's surfaces are drawn), pixels a run (0: each run 1 to 15 pixels at random, as a
// match's spans are, so that the fetch cannot foresee where a run ends;
// -1: as 0, from 0 to 7 pixels before the run's first, as a span's first
// run starts on the group of eight its first pixel lies in), 1
// to force the SSE2 fetch, and the wrap mode
// of both axes (0 repeat, 1 clamp, 2 region clamp: the fetch that reads the
// modes from the sampler), and for UV the step in u of a sprite's span in
// 1/16 texels (8: magnified twice, 32: reduced twice), which keeps v, or 0
// for a triangle's steps in u and v; and 1 to put every other sprite span's
// v on a texel row's centre, as a match's post-process passes that magnify
// twice do.
void texelFetch(benchmark::State& state, uint32_t side)
{
    gsTexelForceSse(state.range(4) != 0);
    const int texture = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(3));
    setUp(texture == TEX_CT16 ? TEX_CT32 : texture, false);
    GsTexelSampler s{};
    const GsTexelFormat formats[] = {GS_TEXEL_CT32, GS_TEXEL_T8, GS_TEXEL_T4, GS_TEXEL_CT16};
    const uint32_t unitsPerBlock[] = {64, 256, 512, 128};
    s.format = formats[texture];
    s.linear = state.range(1) != 0;
    s.persp = state.range(2) != 0;
    s.base = kTextureBlock * unitsPerBlock[texture];
    // TBW 4: four 64-wide or two 128-wide pages
    s.pagesPerRow = texture == TEX_CT32 || texture == TEX_CT16 ? 4 : 2;
    s.ta0 = 0x40000000u;
    s.ta1 = 0x80000000u;
    s.widthMask = s.heightMask = side - 1;
    s.wms = s.wmt = static_cast<int>(state.range(5));
    s.maxu = s.maxv = static_cast<int>(side - 1);
    s.scaleU = s.scaleV = 16.0f * static_cast<float>(side);
    static uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x01030507u;
    s.palette = palette;
    gsTexelPrepare(s);
    std::vector<GsTexelCoords> runs(1024);
    std::vector<int> counts(runs.size(), count), leads(runs.size(), 0);
    uint64_t seed = 777;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(seed >> 33);
    };
    for (GsTexelCoords& c : runs) {
        const float q = state.range(2) == 2 ? 1.0f : 0.5f + static_cast<float>(next() % 1000) / 2000.0f;
        c.u = static_cast<int32_t>(next() % (side * 16)) << 16;
        c.v = static_cast<int32_t>(next() % (side * 16)) << 16;
        c.du = 16 << 16;
        c.dv = static_cast<int32_t>(next() % 17) << 12;
        if (state.range(6) != 0) {
            c.du = static_cast<int32_t>(state.range(6)) << 16;
            c.dv = 0;
            if (state.range(7) != 0 && (&c - runs.data()) % 2 == 0)
                c.v = static_cast<int32_t>(next() % 256 * 16 + 8) << 16;
        }
        c.q = q;
        const float size = static_cast<float>(side);
        c.s = static_cast<float>(next() % side) / size * q;
        c.t = static_cast<float>(next() % side) / size * q;
        c.ds = q / size;
        c.dt = 0.0f;
        c.dq = 0.0f;
        if (state.range(2) == 3) {
            // A surface seen at a slant: T and Q step too.
            c.dt = static_cast<float>(static_cast<int>(next() % 33) - 16) / 16.0f * q / size;
            c.dq = static_cast<float>(static_cast<int>(next() % 65) - 32) / 32.0f * q / 512.0f;
        }
        c.index = 0.0f;
        if (count <= 0)
            counts[&c - runs.data()] = static_cast<int>(next() % 15) + 1;
        if (count < 0) {
            const int lead = static_cast<int>(next() % 8);
            c.index = static_cast<float>(-lead);
            leads[&c - runs.data()] = lead;
            counts[&c - runs.data()] += lead;
        }
    }
    alignas(32) uint32_t out[GS_TEXEL_BLOCK];
    size_t k = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        gsTexelFetch(s, runs[k], counts[k], out);
        benchmark::DoNotOptimize(out);
        pixels += counts[k] - leads[k];
        k = (k + 1) & 1023;
    }
    state.SetItemsProcessed(pixels);
    state.SetLabel("pixels/s = items/s");
    gsTexelForceSse(false);
}
void BM_TexelFetch(benchmark::State& state) { texelFetch(state, 256); }
// The same from a texture within one page of memory, as a match's are:
// 32 x 32 texels of PSMCT32, 64 x 64 of PSMT8.
void BM_TexelFetchOnePage(benchmark::State& state)
{
    texelFetch(state, state.range(0) == TEX_CT32 ? 32 : 64);
}
BENCHMARK(BM_TexelFetchOnePage)
    ->ArgNames({"tex", "bilinear", "stq", "run", "sse", "wrap", "sprite", "centred"})
    ->ArgsProduct({{TEX_CT32, TEX_T8}, {1}, {3}, {12, 32, 0, -1}, {0, 1}, {0, 1}, {0}, {0}});
BENCHMARK(BM_TexelFetch)
    ->ArgNames({"tex", "bilinear", "stq", "run", "sse", "wrap", "sprite", "centred"})
    ->ArgsProduct({{TEX_CT32, TEX_T8}, {0, 1}, {1}, {1, 3, 4, 8, 12, 32, 0}, {0}, {0}, {0}, {0}})
    ->Args({TEX_CT32, 1, 0, 32, 0, 0, 0, 0})
    ->Args({TEX_CT32, 1, 1, 4, 1, 0, 0, 0})
    ->Args({TEX_T8, 1, 1, 4, 1, 0, 0, 0})
    ->ArgsProduct({{TEX_CT32, TEX_T8}, {1}, {1}, {4, 12}, {0}, {1, 2}, {0}, {0}})
    ->ArgsProduct({{TEX_CT16}, {1}, {0}, {4, 32}, {0}, {1}, {0}, {0}})
    ->ArgsProduct({{TEX_CT16}, {1}, {0}, {32}, {0}, {1}, {8, 32}, {0}})
    ->Args({TEX_CT16, 1, 0, 32, 0, 1, 8, 1})
    ->ArgsProduct({{TEX_T8}, {1}, {1, 2}, {32}, {0, 1}, {1}, {0}, {0}})
    ->ArgsProduct({{TEX_CT32}, {1}, {3}, {12, 32, 0}, {0, 1}, {0}, {0}, {0}});

} // namespace
