// The GIF path alone: the packets a VU1 program kicks, strips of ST, RGBAQ
// and XYZF2 vertices (or lists of triangles, as the clipper sends), decoded
// and kicked to the rasteriser, which finds every primitive outside its
// one-pixel scissor: what is left is the decoding, the vertex queue and the
// kicks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/gs/GsSynthesizer.h"

namespace {

constexpr uint32_t kVertices = 42;   // a model's strip
constexpr int kPackets = 400;

uint64_t gifTag(uint32_t nloop, uint64_t prim) { return gsGifTag(nloop, true, GS_GIF_PACKED, 3, true, prim); }

// One packet of kVertices vertices of the given primitive type, textured and
// Gouraud shaded, spread over a 512 x 448 window.
std::vector<uint64_t> buildPacket(uint64_t type, uint32_t seed)
{
    std::vector<uint64_t> p = {gifTag(kVertices, type | 1 << 3 | 1 << 4), 0x412};
    uint32_t s = seed;
    const auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (uint32_t v = 0; v < kVertices; ++v) {
        p.insert(p.end(), {0x3F0000003F000000ull | next() % 4096, 0x3F800000});   // S, T; Q
        p.insert(p.end(), {next() % 256 | uint64_t(next() % 256) << 32, next() % 256 | uint64_t(0x80) << 32});
        const uint64_t x = 2048 * 16 + next() % (512 * 16), y = 2048 * 16 + next() % (448 * 16);
        // A strip's first two vertices close no triangle (ADC).
        const uint64_t adc = type == GS_TRISTRIP && v < 2 ? uint64_t(1) << 47 : 0;
        p.insert(p.end(), {x | y << 32, (next() % 0xFFFFFF) << 4 | adc});
    }
    return p;
}

void BM_GifVertexRuns(benchmark::State& state)
{
    const uint64_t type = static_cast<uint64_t>(state.range(0));
    gsReset();
    gsWriteRegister(GS_SCISSOR_1, 0);
    std::vector<std::vector<uint64_t>> packets;
    for (int i = 0; i < kPackets; ++i)
        packets.push_back(buildPacket(type, static_cast<uint32_t>(i) * 7919u + 1));
    for (auto _ : state)
        for (const std::vector<uint64_t>& p : packets)
            gsGifTransfer(p.data(), static_cast<int>(p.size() / 2), GIF_PATH1);
    state.SetItemsProcessed(state.iterations() * kPackets * kVertices);
}

} // namespace

BENCHMARK(BM_GifVertexRuns)->ArgName("prim")->Arg(GS_TRISTRIP)->Arg(GS_TRIANGLE)->Arg(GS_TRIFAN)
    ->Unit(benchmark::kMicrosecond);
