// Drawing speed of the GS rasteriser at the game's NTSC frame size: 512 x 448
// of PSMCT32 with a depth buffer, textured, Gouraud-shaded, alpha-blended and
// depth-tested triangles, as a match frame draws them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "host/gs/Gs.h"
#include "host/gs/GsMemory.h"

namespace {

constexpr int kWidth = 512, kHeight = 448;
constexpr uint32_t kTextureBlock = 10240;   // where the game's texture cache starts
constexpr uint32_t kClutBlock = 12288;

enum TextureKind { TEX_OFF, TEX_CT32, TEX_T8 };

uint64_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The game's draw environment: frame at page 0, depth after the two frame
// buffers, the screen centred at (2048, 2048), blending 0x44 and the depth
// test GEQUAL.
void setUp(int zpsm, int texture, bool bilinear)
{
    gsReset();
    gsWriteRegister(GS_PRMODECONT, 1);
    gsWriteRegister(GS_FRAME_1, uint64_t(0) | uint64_t(kWidth / 64) << 16 | uint64_t(GS_PSMCT32) << 24);
    gsWriteRegister(GS_ZBUF_1, uint64_t(224) | uint64_t(zpsm & 0xF) << 24);
    gsWriteRegister(GS_XYOFFSET_1, uint64_t((2048 - kWidth / 2) * 16) | uint64_t((2048 - kHeight / 2) * 16) << 32);
    gsWriteRegister(GS_SCISSOR_1, uint64_t(kWidth - 1) << 16 | uint64_t(kHeight - 1) << 48);
    gsWriteRegister(GS_TEST_1, 0x50000);   // depth test GEQUAL
    gsWriteRegister(GS_ALPHA_1, 0x44);     // (Cs - Cd) * As + Cd
    gsWriteRegister(GS_COLCLAMP, 1);
    gsWriteRegister(GS_TEXA, uint64_t(0x80) << 32);
    gsWriteRegister(GS_TEX1_1, bilinear ? 0x160 : 0);
    if (texture == TEX_CT32) {
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x)
                gsWritePixel(GS_PSMCT32, kTextureBlock, 4, x, y, (x * 7) | (y * 3) << 8 | ((x ^ y) & 0xFF) << 16 | 0x60u << 24);
        gsWriteRegister(GS_TEX0_1, kTextureBlock | uint64_t(4) << 14 | uint64_t(GS_PSMCT32) << 20 | uint64_t(8) << 26 |
                                       uint64_t(8) << 30 | uint64_t(1) << 34);
    } else if (texture == TEX_T8) {
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x)
                gsWritePixel(GS_PSMT8, kTextureBlock, 4, x, y, (x + y * 3) & 0xFF);
        for (uint32_t i = 0; i < 256; ++i)
            gsWritePixel(GS_PSMCT32, kClutBlock, 1, i % 16, i / 16, i | (255 - i) << 8 | (i * 5 & 0xFF) << 16 | 0x60u << 24);
        gsWriteRegister(GS_TEX0_1, kTextureBlock | uint64_t(4) << 14 | uint64_t(GS_PSMT8) << 20 | uint64_t(8) << 26 |
                                       uint64_t(8) << 30 | uint64_t(1) << 34 | uint64_t(kClutBlock) << 37 |
                                       uint64_t(1) << 61);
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

} // namespace
