// One picture of a movie as the player shows it: decoding a 512 x 448
// picture of the test disc's kind, converting it into 16 x 16 blocks, and
// uploading it through the GIF path into the software GS with the sprite
// that shows it. The stream (a 30-picture movie, a key picture every 15)
// plays again from its start whenever it ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Global/tools/DunmarMoviePlayer/ps2/dmMoviePlayerPS2.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/ipu/libmpeg.h"
#include "tools/mkdisc/MovieFiles.h"

namespace {

struct Stream {
    sceMpeg mp;
    Bytes video;
    explicit Stream(const Bytes& v) : video(v)
    {
        sceMpegCreate(&mp, nullptr, 0);
        Rewind();
    }
    ~Stream() { sceMpegDelete(&mp); }
    void Rewind()
    {
        sceMpegReset(&mp);
        sceMpegInputRing(&mp, video.data(), static_cast<int>(video.size()));
        sceMpegInputAdd(&mp, static_cast<int>(video.size()));
    }
    void Next(uint8_t* picture)
    {
        if (sceMpegGetPicture(&mp, picture, 896) < 0) {
            Rewind();
            sceMpegGetPicture(&mp, picture, 896);
        }
    }
};

MovieRecipe Recipe()
{
    MovieRecipe s;
    s.frames = 30;
    s.hue = 3;
    return s;
}

void BM_DecodeAndConvertAPicture(benchmark::State& state)
{
    Stream stream(EncodeMovieVideo(Recipe()));
    std::vector<uint8_t> picture(896 * 1024);
    for (auto _ : state) {
        stream.Next(picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndConvertAPicture)->Unit(benchmark::kMillisecond);

void BM_DecodeConvertAndUploadAPicture(benchmark::State& state)
{
    Stream stream(EncodeMovieVideo(Recipe()));
    // From pool 0, which the DMA reads.
    uint8_t* picture = static_cast<uint8_t*>(bMalloc(896 * 1024, 48));
    uint8_t* packet = static_cast<uint8_t*>(bMalloc(VoBuf::kPacketBytes, 48));
    for (auto _ : state) {
        stream.Next(picture);
        dmMovieBuildImagePacket(packet, VoBuf::kPacketBytes - 64, picture, 512, 448, 512, 448);
        dmaStartChain(DMA_GIF, dmaAddress(packet), 0x105);
    }
    bFree(packet);
    bFree(picture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeConvertAndUploadAPicture)->Unit(benchmark::kMillisecond);

}  // namespace
