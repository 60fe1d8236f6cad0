#include "tools/mkdisc/IndicatorTextures.h"

#include <cmath>
#include <cstdio>

#include "tools/mkdisc/TextureSamples.h"

namespace {

constexpr uint32_t kOpaque = 0x80u;

uint32_t Rgba(int r, int g, int b, uint32_t a = kOpaque)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | (a & 0xFF) << 24;
}

void Put(Bytes& b, int size, int x, int y, uint32_t v)
{
    const size_t at = 4 * static_cast<size_t>(y * size + x);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// 5 x 7 letters, one row a byte, the leftmost column in bit 4.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
};

const uint8_t* Rows(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return g.rows;
    return kGlyphs[0].rows;
}

// The letter drawn `scale` texels a dot with its top-left at (x0, y0).
void Letter(Bytes& b, int size, char c, int x0, int y0, int scale, uint32_t colour)
{
    const uint8_t* rows = Rows(c);
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
            if (rows[r] & (0x10 >> col))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        Put(b, size, x0 + col * scale + dx, y0 + r * scale + dy, colour);
}

// The users' colours, the computer's grey last.
constexpr int kUserColours[9][3] = {{0, 67, 255},  {180, 0, 0},   {0, 184, 17},   {227, 227, 0},  {210, 120, 0},
                                    {140, 0, 230}, {0, 230, 180}, {220, 0, 220}, {200, 200, 200}};

// A ring on the ice in the user's colour round his number; lit, the ring is
// bright and its middle glows, unlit it is dim and see-through.
Bytes MarkerPixels(int colourIndex, char digit, bool lit)
{
    const int size = 32;
    Bytes b(size * size * 4, 0);
    const int* rgb = kUserColours[colourIndex];
    const float dim = lit ? 1.0f : 0.55f;
    const uint32_t ringAlpha = lit ? kOpaque : 0x50u;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= 11.5f && d <= 15.5f)
                Put(b, size, x, y,
                    Rgba(int(rgb[0] * dim), int(rgb[1] * dim), int(rgb[2] * dim), ringAlpha));
            else if (lit && d < 11.5f)
                Put(b, size, x, y, Rgba(rgb[0] / 2, rgb[1] / 2, rgb[2] / 2, 0x30u));
        }
    Letter(b, size, digit, 11, 9, 2, lit ? Rgba(255, 255, 255) : Rgba(160, 160, 160, 0x60u));
    return b;
}

// The gauge: its upper half a white arrowhead frame that the user's colour
// tints, its lower half a white disc half that the fill fans open over.
Bytes TurboPixels()
{
    const int size = 64;
    Bytes b(size * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (y < 32) {
                // A chevron inside the rim.
                const bool band = std::fabs(std::fabs(dx) - (y - 2.0f)) < 3.0f && y >= 4;
                if ((band && d < 27.0f) || (d >= 27.0f && d <= 31.0f))
                    Put(b, size, x, y, Rgba(255, 255, 255));
            } else if (d <= 31.0f) {
                Put(b, size, x, y, Rgba(255, 255, 255, d >= 27.0f ? kOpaque : 0x68u));
            }
        }
    return b;
}

// The user replay's target on the ice: a white ring with cross hairs that
// the marker's colour tints, see-through between them.
Bytes ReplayTargetPixels()
{
    const int size = 32;
    Bytes b(size * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const bool ring = d >= 12.5f && d <= 15.0f;
            const bool hair = (std::fabs(dx) < 1.0f || std::fabs(dy) < 1.0f) && d >= 4.0f && d <= 15.0f;
            if (ring || hair)
                Put(b, size, x, y, Rgba(255, 255, 255));
        }
    return b;
}

// The hero-item icons: a square in the item's colour with its letter.
Bytes HeroIconPixels(char letter, const int rgb[3])
{
    const int size = 16;
    Bytes b(size * size * 4, 0);
    for (int y = 1; y < size - 1; ++y)
        for (int x = 1; x < size - 1; ++x)
            Put(b, size, x, y, Rgba(rgb[0], rgb[1], rgb[2]));
    Letter(b, size, letter, 6, 4, 1, Rgba(255, 255, 255));
    return b;
}

}  // namespace

void WriteIndicatorTextures(ChunkWriter& w)
{
    for (int k = 0; k <= 8; ++k) {
        char name[24];
        // Marker k + 1 belongs to user k; marker 0 is the computer's.
        const int user = k == 8 ? 8 : k;
        const char digit = static_cast<char>('0' + (k == 8 ? 0 : k + 1));
        std::snprintf(name, sizeof name, "indicatoron%c", digit);
        WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, 32, 32), MarkerPixels(user, digit, true));
        if (k < 8) {
            std::snprintf(name, sizeof name, "indicatoroff%c", digit);
            WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, 32, 32), MarkerPixels(user, digit, false));
        }
    }
    WritePS2Texture(w, "turbo", SampleTextureHeader(PSMCT32, 64, 64), TurboPixels());
    WritePS2Texture(w, "irtarget", SampleTextureHeader(PSMCT32, 32, 32), ReplayTargetPixels());
    struct Icon {
        const char* name;
        char letter;
        int rgb[3];
    };
    static const Icon kIcons[] = {
        {"hi_impact", 'I', {200, 40, 40}}, {"hi_check", 'C', {40, 90, 200}}, {"hi_goalie", 'G', {30, 150, 60}},
        {"hi_pass", 'P', {200, 150, 20}},  {"hi_shoot", 'S', {150, 40, 180}}, {"hi_speed", 'F', {20, 160, 170}},
        {"hi_tough", 'T', {110, 110, 110}},
    };
    for (const Icon& icon : kIcons)
        WritePS2Texture(w, icon.name, SampleTextureHeader(PSMCT32, 16, 16), HeroIconPixels(icon.letter, icon.rgb));
}
