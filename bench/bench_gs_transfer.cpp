// Texture and CLUT uploads into GS local memory as the game sends them every
// frame: an A+D packet opening a host-to-local transfer, then the texels in
// an IMAGE packet through the GIF channel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"

namespace {

struct Upload {
    int psm;
    uint32_t bp, bw, w, h;
};

// A 256 x 256 8-bit texture, a 128 x 128 32-bit one, a 256-colour CLUT and
// a 256 x 256 4-bit texture.
const Upload kUploads[] = {
    {GS_PSMT8, 4096, 4, 256, 256},
    {GS_PSMCT32, 6144, 2, 128, 128},
    {GS_PSMCT32, 12288, 1, 16, 16},
    {GS_PSMT4, 8192, 4, 256, 256},
};

uint64_t gifTag(uint32_t nloop, int flg, int nreg) { return gsGifTag(nloop, true, flg, nreg); }

struct Packets {
    std::vector<uint64_t> setup, image;
};

Packets buildPackets(const Upload& u)
{
    Packets p;
    p.setup = {gifTag(4, GS_GIF_PACKED, 1), GS_AD,
               gsBitbltbuf(0, 0, 0, u.bp, u.bw, u.psm), GS_BITBLTBUF,
               0, GS_TRXPOS,
               gsTrxreg(u.w, u.h), GS_TRXREG,
               0, GS_TRXDIR};
    size_t bytes = size_t(u.w) * u.h * gsBitsPerPixel(u.psm) / 8;
    size_t qwords = (bytes + 15) / 16;
    p.image.assign(2 + qwords * 2, 0);
    p.image[0] = gifTag(uint32_t(qwords), 2, 0);
    uint32_t s = 12345;
    auto* data = reinterpret_cast<uint8_t*>(p.image.data() + 2);
    for (size_t i = 0; i < bytes; ++i) {
        s = s * 1664525u + 1013904223u;
        data[i] = uint8_t(s >> 24);
    }
    return p;
}

void BM_Upload(benchmark::State& state, int which)
{
    gsReset();
    const Upload& u = kUploads[which];
    Packets p = buildPackets(u);
    for (auto _ : state) {
        gsGifTransfer(p.setup.data(), int(p.setup.size() / 2), GIF_PATH3);
        gsGifTransfer(p.image.data(), int(p.image.size() / 2), GIF_PATH3);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(u.w) * u.h * gsBitsPerPixel(u.psm) / 8);
}
// The same upload to each page-aligned place of local memory in turn, each
// time from another copy of the texels, as a match streams its textures: the
// 4 MB written and the 4 MB read lie mostly outside the caches.
void BM_UploadStreamed(benchmark::State& state, int which)
{
    gsReset();
    const Upload& u = kUploads[which];
    const uint32_t bytes = u.w * u.h * static_cast<uint32_t>(gsBitsPerPixel(u.psm)) / 8;
    const uint32_t places = GS_LOCAL_MEMORY_BYTES / bytes;
    std::vector<Packets> packets;
    for (uint32_t i = 0; i < places; ++i) {
        Upload at = u;
        at.bp = i * (bytes / GS_BLOCK_BYTES);
        packets.push_back(buildPackets(at));
    }
    uint32_t next = 0;
    for (auto _ : state) {
        const Packets& p = packets[next];
        next = next + 1 == places ? 0 : next + 1;
        gsGifTransfer(p.setup.data(), int(p.setup.size() / 2), GIF_PATH3);
        gsGifTransfer(p.image.data(), int(p.image.size() / 2), GIF_PATH3);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK_CAPTURE(BM_UploadStreamed, T8_256x256, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UploadStreamed, CT32_128x128, 1)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Upload, T8_256x256, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Upload, CT32_128x128, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Upload, CLUT_16x16, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Upload, T4_256x256, 3)->Unit(benchmark::kMicrosecond);

} // namespace
