// The sound module's mixer at its worst: all 48 voices sounding, each at its
// own pitch (half to twice the output rate) and volumes, one field of
// output (801 frames, the longer of an NTSC field's two lengths) per
// iteration. Voices loop over 4 KB samples of ADPCM noise, so every frame
// decoded is a real one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/iop/sound/Adpcm.h"
#include "host/iop/sound/SoundMixer.h"

namespace {

void BM_MixAField(benchmark::State& state)
{
    std::unique_ptr<uint8_t[]> memory(new uint8_t[SndMixer::kMemoryBytes]());
    std::vector<int16_t> noise(28 * 256);
    uint32_t x = 1;
    for (int16_t& s : noise) {
        x = x * 1103515245u + 12345u;
        s = static_cast<int16_t>(x >> 16) / 4;
    }
    std::vector<uint8_t> sample = adpcmEncode(noise.data(), noise.size(), AdpcmLoop{true, 0});
    SndMixer mixer(memory.get());
    for (int v = 0; v < SndMixer::kVoices; ++v) {
        uint32_t at = 0x95000 + static_cast<uint32_t>(v) * 0x1000;
        std::copy(sample.begin(), sample.end(), memory.get() + at);
        mixer.keyOn(v, at, static_cast<uint16_t>(2048 + v * 128), 0x1000 + v * 100, 0x3000 - v * 100, 26, 10);
    }
    std::vector<int16_t> out(801 * 2);
    for (auto _ : state) {
        mixer.mix(out.data(), 801);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * SndMixer::kVoices * 801);
}
BENCHMARK(BM_MixAField)->Unit(benchmark::kMicrosecond);

} // namespace
