// The players' shadow figure: "bodyq", four quarters of limb shapes the
// shadow program lays along the stick figure's segments, and "bodyql", its
// smaller companion. 8-bit with a palette: clear outside the shape, a soft
// edge the shadow's alpha test leaves out, and a grey core.
#include <cmath>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/StadiumFiles.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

enum : uint8_t { CLEAR = 0, EDGE = 1, CORE = 2, MARKER = 255 };

void PutWord(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Palette entries sit in the console's order: bits 3 and 4 of an index swapped.
int PaletteSlot(int index) { return (index & 0xE7) | ((index & 8) << 1) | ((index & 16) >> 1); }

// How far inside the quarter's shape a point is (> 1 outside), from the
// quarter's own coordinates u across and v along, both 0 to 1.
float ShapeDistance(int quarter, float u, float v)
{
    const float across = std::fabs(u - 0.5f) * 2.0f;
    switch (quarter) {
    case 0: {   // the head: a disc
        return std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
    }
    case 1:     // the ends of the hands and feet: tapering to a round tip
        return std::fmax(across / (1.0f - 0.5f * v), v > 0.75f ? (v - 0.75f) * 4.0f + across * 0.5f : 0.0f);
    case 2: {   // shoulders and chest: wide, rounded at the ends
        const float ends = std::fabs(v - 0.5f) * 2.0f;
        return std::fmax(across, ends > 0.8f ? std::hypot(across * 0.6f, (ends - 0.8f) * 5.0f) : 0.0f);
    }
    default: {  // a limb: a bar with rounded ends
        const float ends = std::fabs(v - 0.5f) * 2.0f;
        return ends > 0.85f ? std::hypot(across, (ends - 0.85f) / 0.15f) : across;
    }
    }
}

Bytes FigurePixels(int size)
{
    const int half = size / 2;
    Bytes b(static_cast<size_t>(size * size + 1024));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Quarters by (s, t): 0 the head (0-0.5, 0-0.5), 1 the tips
            // (0.5-1, 0-0.5), 2 the chest (0-0.5, 0.5-1), 3 the limbs.
            const int quarter = (x >= half ? 1 : 0) + (y >= half ? 2 : 0);
            const float u = (static_cast<float>(x % half) + 0.5f) / static_cast<float>(half);
            const float v = (static_cast<float>(y % half) + 0.5f) / static_cast<float>(half);
            const float d = ShapeDistance(quarter, u, v);
            b[static_cast<size_t>(y * size + x)] = d <= 0.8f ? CORE : d <= 1.0f ? EDGE : CLEAR;
        }
    const size_t clut = static_cast<size_t>(size * size);
    PutWord(b, clut + 4 * PaletteSlot(CLEAR), 0);
    PutWord(b, clut + 4 * PaletteSlot(EDGE), 0x40404040u);
    PutWord(b, clut + 4 * PaletteSlot(CORE), 0x80808080u);
    // The entry the game gives full alpha as it prepares the shadows; no
    // texel of the grey figure uses it.
    PutWord(b, clut + 4 * PaletteSlot(MARKER), 0xFB07017Fu);
    return b;
}

} // namespace

void WriteShadowTextures(ChunkWriter& w)
{
    WritePS2Texture(w, "bodyq", SampleTextureHeader(PSMT8, 64, 64), FigurePixels(64));
    WritePS2Texture(w, "bodyql", SampleTextureHeader(PSMT8, 32, 32), FigurePixels(32));
}
