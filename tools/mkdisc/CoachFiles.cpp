// The coaches' uniforms: "player/coach00.ps2" to "player/coach06.ps2", each
// holding the texture "coach00" to "coach06". A coach's suit is one colour of
// his own with a lighter band across the chest and darker cuffs, so that the
// two coaches of a match always look apart.
#include <cstdio>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

constexpr int kCoaches = 7;
constexpr int kSize = 64;

struct Rgb8 {
    int r, g, b;
};

// Suit colours, all distinct.
const Rgb8 kSuits[kCoaches] = {{40, 40, 48},  {96, 24, 24},  {24, 48, 96}, {60, 60, 60},
                               {88, 70, 40},  {20, 70, 40},  {70, 30, 80}};

uint32_t Texel(Rgb8 c, int shade)
{
    auto channel = [shade](int v) {
        const int s = v + shade;
        return static_cast<uint32_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    };
    // GS word order: red in the low byte; alpha 0x80 draws fully.
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | 0x80u << 24;
}

Bytes UniformPixels(int coach)
{
    Bytes b(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int shade = 0;
            if (y >= 20 && y < 28)
                shade = 60;  // chest band
            else if (y >= 56)
                shade = -30;  // cuffs and trouser hems
            const uint32_t t = Texel(kSuits[coach], shade);
            for (int i = 0; i < 4; ++i)
                b[4 * (y * kSize + x) + i] = static_cast<uint8_t>(t >> (8 * i));
        }
    }
    return b;
}

}  // namespace

void AddCoachFiles(DiscBuilder& disc)
{
    for (int coach = 0; coach < kCoaches; ++coach) {
        char file[32], texture[16];
        std::snprintf(file, sizeof file, "player/coach%02d.ps2", coach);
        std::snprintf(texture, sizeof texture, "coach%02d", coach);
        ChunkWriter w;
        WritePS2Texture(w, texture, SampleTextureHeader(PSMCT32, kSize, kSize), UniformPixels(coach));
        disc.Add(file, w.Finish());
    }
}
