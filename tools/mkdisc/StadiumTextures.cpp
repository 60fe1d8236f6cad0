// The arenas' textures: one per material of the geometry, painted by name,
// the ribbon boards' further frames, a texture no material names (the
// arena scripts' video board), the net's; the ambient light maps; and the
// ice, scratch, shimmer, halo and environment textures of "textures".
//
// The ice carries the rink's markings at their places in metres: the
// texture is laid once over the rink from board to board, so a texel's
// centre is a point of the rink.
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/JumbotronFiles.h"
#include "tools/mkdisc/ModelFiles.h"
#include "tools/mkdisc/StadiumFiles.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

constexpr uint32_t OPAQUE = 0x80u;

uint32_t Rgb(int r, int g, int b, uint32_t alpha = OPAQUE)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | (alpha & 255) << 24;
}

uint32_t Scale(uint32_t colour, float f)
{
    auto c = [&](int shift) {
        const float v = static_cast<float>((colour >> shift) & 255) * f;
        return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    return Rgb(c(0), c(8), c(16), colour >> 24);
}

// Deterministic noise in [0, 1) for a texel.
float Noise(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

void PutWord(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Palette entries sit in the console's order: bits 3 and 4 of an index swapped.
int PaletteSlot(int index) { return (index & 0xE7) | ((index & 8) << 1) | ((index & 16) >> 1); }

using Painter = std::function<uint32_t(int x, int y)>;

void TrueColour(ChunkWriter& w, const std::string& name, int width, int height, const Painter& colourAt)
{
    Bytes b(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PutWord(b, static_cast<size_t>(4 * (y * width + x)), colourAt(x, y));
    WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, width, height), b);
}

// Seat colour of each arena.
uint32_t SeatColour(const std::string& arena)
{
    if (arena == "school")
        return Rgb(0x30, 0x50, 0xA8);
    if (arena == "roller")
        return Rgb(0x28, 0x80, 0x48);
    return Rgb(0xB0, 0x20, 0x28);
}

// The boards' panel, 2.4 m along and the boards' height tall: the top rail,
// white boards, the yellow kick plate; `ads` adds three coloured panels.
uint32_t BoardTexel(int x, int y, bool ads)
{
    if (y < 3)
        return Rgb(0xC8, 0xD0, 0xD8);
    if (y >= 25)
        return Rgb(0xE0, 0xB8, 0x28);
    if (x == 0)
        return Rgb(0xC0, 0xC0, 0xC4);   // the seam between panels
    if (ads && y >= 7 && y < 21) {
        static const uint32_t panels[3] = {Rgb(0xC0, 0x20, 0x20), Rgb(0x20, 0x40, 0xB0), Rgb(0x20, 0x90, 0x40)};
        const int p = (x - 2) / 21, px = (x - 2) % 21;
        if (x >= 2 && p < 3 && px < 19)
            return (y >= 12 && y < 16 && px >= 3 && px < 16) ? Rgb(0xF8, 0xF8, 0xF8) : panels[p];
    }
    return Rgb(0xF0, 0xF0, 0xF2);
}

// The ribbon boards: bright blocks on a dark face that move a quarter of
// the texture each frame.
uint32_t RibbonTexel(int x, int y, int frame)
{
    const int u = (x + 16 * frame) % 64;
    if (y < 2 || y >= 14)
        return Rgb(0x18, 0x18, 0x20);
    const bool letter = (u % 8) < 6 && ((u / 8 + y / 4) % 3) != 0;
    if (!letter)
        return Rgb(0x10, 0x10, 0x18);
    return (u < 32) ? Rgb(0xF8, 0xC0, 0x20) : Rgb(0x40, 0xC0, 0xF8);
}

bool PaintMaterial(ChunkWriter& w, const std::string& arena, const std::string& name)
{
    if (name == "ice" || name == "sportcourt") {
        const int width = IceTextureWidth(arena);
        WritePS2Texture(w, name, SampleTextureHeader(PSMT8, width, kIceTextureHeight), IcePixels(width, name == "ice"));
        return true;
    }
    if (name == "boards" || name == "boardads") {
        TrueColour(w, name, 64, 32, [&](int x, int y) { return BoardTexel(x, y, name == "boardads"); });
        return true;
    }
    if (name.compare(0, 4, "anim") == 0 && name.size() == 9) {
        const int frame = (name[7] - '0') * 10 + (name[8] - '0') - 1;
        TrueColour(w, name, 64, 16, [&](int x, int y) { return RibbonTexel(x, y, frame); });
        return true;
    }
    struct Simple {
        const char* name;
        int width, height;
        Painter paint;
    };
    const uint32_t seat = SeatColour(arena);
    const Simple simple[] = {
        // Clear glass with its seams: the seams go in the glass's second
        // pass (alpha above 64), the pane in its first.
        {"Glass", 32, 32,
         [](int x, int y) {
             if (x < 1 || x > 30)
                 return Rgb(0xB0, 0xC0, 0xC8, 100);
             return Rgb(0xD8, 0xE8, 0xF0, static_cast<uint32_t>(18 + 6 * Noise(x / 8, y / 8, 1)));
         }},
        {"woodboards", 32, 32,
         [](int x, int y) {
             const float grain = 0.85f + 0.15f * Noise(x / 4, y, 2);
             return (y % 8 == 0) ? Rgb(0x50, 0x30, 0x18) : Scale(Rgb(0xA8, 0x70, 0x40), grain);
         }},
        {"snowbank", 32, 32, [](int x, int y) { return Scale(Rgb(0xF0, 0xF4, 0xFC), 0.88f + 0.12f * Noise(x, y, 3)); }},
        {"snow", 32, 32, [](int x, int y) { return Scale(Rgb(0xE8, 0xEE, 0xF8), 0.9f + 0.1f * Noise(x, y, 4)); }},
        {"concourse", 32, 32, [](int x, int y) { return Scale(Rgb(0x40, 0x42, 0x48), 0.85f + 0.15f * Noise(x, y, 5)); }},
        // One row of seats per texture height: backs, seats, the step.
        {"seats", 64, 32,
         [seat](int x, int y) {
             if (y >= 24)
                 return Rgb(0x58, 0x58, 0x5C);
             if (x % 8 == 7)
                 return Rgb(0x20, 0x20, 0x24);
             return y < 16 ? seat : Scale(seat, 0.7f);
         }},
        {"wall", 32, 32,
         [](int x, int y) { return (y % 16 == 0) ? Rgb(0x28, 0x2A, 0x34) : Scale(Rgb(0x48, 0x4C, 0x5C), 0.9f + 0.1f * Noise(x, y, 6)); }},
        {"roof", 32, 32,
         [](int x, int y) { return (x % 16 < 2 || y % 16 < 2) ? Rgb(0x60, 0x60, 0x68) : Rgb(0x20, 0x20, 0x28); }},
        {"scoreboard", 64, 32,
         [](int x, int y) {
             if (x < 2 || x > 61 || y < 2 || y > 29)
                 return Rgb(0x10, 0x10, 0x10);
             if (y < 10)
                 return (x / 4) % 2 ? Rgb(0xF0, 0x30, 0x20) : Rgb(0x20, 0x20, 0x20);
             return Rgb(0x20 + x, 0x30 + y * 2, 0x90);
         }},
        // Dark threads 25 cm apart, clear between.
        {"safetynet", 32, 32,
         [](int x, int y) { return (x % 8 == 0 || y % 8 == 0) ? Rgb(0x30, 0x30, 0x30) : Rgb(0, 0, 0, 0); }},
        {"fence", 32, 32,
         [](int x, int y) { return ((x + y) % 8 == 0 || (x - y + 64) % 8 == 0) ? Rgb(0x90, 0x90, 0x98) : Rgb(0, 0, 0, 0); }},
        // A pennant: the cloth above, a point below, clear round it.
        {"banner", 32, 64,
         [seat](int x, int y) {
             const float half = y < 44 ? 16.0f : 16.0f * (63 - y) / 20.0f;
             if (std::fabs(x + 0.5f - 16.0f) > half)
                 return Rgb(0, 0, 0, 0);
             if (std::fabs(x + 0.5f - 16.0f) > half - 2.0f || y < 2)
                 return Rgb(0xE0, 0xB0, 0x30);
             return (y > 12 && y < 28 && x > 8 && x < 24) ? Rgb(0xF0, 0xF0, 0xF0) : seat;
         }},
        {"treetops", 32, 32,
         [](int x, int y) {
             const float half = 15.0f * static_cast<float>(y + 1) / 32.0f;
             if (std::fabs(x + 0.5f - 16.0f) > half)
                 return Rgb(0, 0, 0, 0);
             return Scale(Rgb(0x20, 0x58, 0x30), 0.8f + 0.2f * Noise(x, y, 7));
         }},
        // Night sky, the tree line, snow at its foot; t runs down.
        {"skyline", 64, 32,
         [](int x, int y) {
             const int treeTop = 14 + static_cast<int>(6.0f * Noise(x / 2, 0, 8));
             if (y >= 28)
                 return Rgb(0xD8, 0xE0, 0xEC);
             if (y >= treeTop)
                 return Rgb(0x14, 0x30, 0x1C);
             return Rgb(0x10 + y, 0x18 + y * 2, 0x40 + y * 3);
         }},
        {"pole", 32, 32, [](int x, int) { return Scale(Rgb(0x90, 0x94, 0x98), 0.8f + 0.2f * (x % 8) / 8.0f); }},
        {"lamp", 32, 32, [](int, int y) { return y > 24 ? Rgb(0xFF, 0xF8, 0xE0) : Rgb(0x70, 0x70, 0x78); }},
        {"bench", 32, 32, [](int x, int y) { return (y % 8 == 0) ? Rgb(0x10, 0x18, 0x30) : Scale(Rgb(0x28, 0x38, 0x68), 0.9f + 0.1f * Noise(x, y, 9)); }},
    };
    for (const Simple& s : simple) {
        if (name == s.name) {
            TrueColour(w, name, s.width, s.height, s.paint);
            return true;
        }
    }
    return false;
}

// Distance of a point from a circle's line.
float FromCircle(float x, float y, float cx, float cy, float r) { return std::fabs(std::hypot(x - cx, y - cy) - r); }

} // namespace

int IceTextureWidth(const std::string& arena) { return arena == "rink" ? 256 : 128; }

Bytes IcePixels(int width, bool ice)
{
    enum { SURFACE, RED, BLUE, CREASE };
    const int w = width, h = kIceTextureHeight;
    // Thin lines (goal lines, circles) half a texel's diagonal wide at
    // least, so that they show without gaps.
    const float thin = std::fmax(0.03f, 0.5f * std::hypot(2.0f * RINK_HALF_WIDTH / w, 2.0f * RINK_HALF_LENGTH / h));
    const float lineHalf = 0.1524f;         // the red and blue lines, 30.5 cm wide
    const float circleRadius = 4.572f;
    const float creaseRadius = 1.83f;
    const float endSpotX = 5.938f, endSpotY = 18.375f;   // the end-zone faceoff spots
    const float neutralSpot = 6.035f;
    Bytes b(static_cast<size_t>(w * h + 1024));
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const float x = -RINK_HALF_WIDTH + (col + 0.5f) * 2.0f * RINK_HALF_WIDTH / w;
            const float y = -RINK_HALF_LENGTH + (row + 0.5f) * 2.0f * RINK_HALF_LENGTH / h;
            const float ax = std::fabs(x), ay = std::fabs(y);
            int index = SURFACE;
            {
                const float crease = std::hypot(x, ay - RINK_GOAL_LINE_Y);
                if (crease <= creaseRadius && ay <= RINK_GOAL_LINE_Y)
                    index = crease > creaseRadius - thin ? RED : CREASE;
                if (ay <= lineHalf || std::fabs(ay - RINK_GOAL_LINE_Y) <= thin)
                    index = RED;
                if (std::fabs(ay - RINK_BLUE_LINE_Y) <= lineHalf)
                    index = BLUE;
                if (FromCircle(x, y, 0.0f, 0.0f, circleRadius) <= thin)
                    index = BLUE;
                // The end-zone circles with their hash marks.
                if (FromCircle(ax, ay, endSpotX, endSpotY, circleRadius) <= thin)
                    index = RED;
                if (std::fabs(std::fabs(ax - endSpotX) - 0.85f) <= thin && std::fabs(ay - endSpotY) >= circleRadius &&
                    std::fabs(ay - endSpotY) <= circleRadius + 0.61f)
                    index = RED;
                if (std::hypot(x, y) <= lineHalf)
                    index = BLUE;
                if (std::hypot(ax - endSpotX, ay - endSpotY) <= 0.305f || std::hypot(ax - neutralSpot, ay - neutralSpot) <= 0.305f)
                    index = RED;
            }
            b[static_cast<size_t>(row * w + col)] = static_cast<uint8_t>(index);
        }
    }
    const size_t clut = static_cast<size_t>(w * h);
    PutWord(b, clut + 4 * PaletteSlot(SURFACE), ice ? Rgb(0xEC, 0xF2, 0xF8) : Rgb(0x48, 0x58, 0x6C));
    PutWord(b, clut + 4 * PaletteSlot(RED), Rgb(0xC8, 0x18, 0x20));
    PutWord(b, clut + 4 * PaletteSlot(BLUE), Rgb(0x18, 0x38, 0xB0));
    PutWord(b, clut + 4 * PaletteSlot(CREASE), Rgb(0x88, 0xC8, 0xF0));
    return b;
}

Bytes StadiumTextureFile(const std::string& name)
{
    const std::vector<std::string> materials = StadiumMaterialNames(name);
    if (materials.empty())
        return {};
    ChunkWriter w;
    for (const std::string& material : materials)
        if (!PaintMaterial(w, name, material))
            return {};
    for (int frame = 2; frame <= kRibbonFrames; ++frame) {
        char frameName[16];
        std::snprintf(frameName, sizeof frameName, "anim12_%02d", frame);
        PaintMaterial(w, name, frameName);
    }
    // Shown by the arena scripts, named by no material.
    TrueColour(w, "videoboard", 32, 32, [](int x, int y) { return Rgb(0x20 + 4 * x, 0x20 + 4 * y, 0x80); });
    WriteJumbotronTextures(w);
    WriteNetTextures(w);
    return w.Finish();
}

// Brightest over centre ice, falling off toward the ends and the boards;
// grey, so every channel reads alike.
Bytes StadiumLightMapFile(const std::string& name)
{
    const bool outdoor = name == "park" || name == "pond";
    ChunkWriter w;
    TrueColour(w, name, 16, 32, [&](int x, int y) {
        const float dx = (x + 0.5f - 8.0f) / 8.0f, dy = (y + 0.5f - 16.0f) / 16.0f;
        const float fall = 1.0f - 0.5f * (dx * dx + dy * dy);
        const int level = static_cast<int>((outdoor ? 100.0f : 120.0f) + 30.0f * fall);
        return Rgb(level, level, level);
    });
    return w.Finish();
}

void WriteArenaSceneTextures(ChunkWriter& w)
{
    // Fine scratches (added to the ice) and soft cloud (added, and laid
    // under the ice to dull it).
    TrueColour(w, "icetest_01", 64, 64, [](int x, int y) {
        const bool scratch = (x * 3 + y * 7) % 23 == 0 || (x * 5 - y * 2 + 640) % 31 == 0;
        const int v = scratch ? 90 + static_cast<int>(60 * Noise(x, y, 10)) : static_cast<int>(12 * Noise(x, y, 11));
        return Rgb(v, v, v);
    });
    TrueColour(w, "icetest_02", 64, 64, [](int x, int y) {
        const float v = 0.5f * Noise(x / 8, y / 8, 12) + 0.3f * Noise(x / 4, y / 4, 13) + 0.2f * Noise(x, y, 14);
        const int c = 96 + static_cast<int>(96.0f * v);
        return Rgb(c, c, c + 8);
    });
    // A skate's line: plain white; the line's own strength fades it, and at
    // 2.4 cm wide it needs no softer edge.
    TrueColour(w, "scratch", 16, 16, [](int, int) { return Rgb(0xFF, 0xFF, 0xFF); });
    // Diagonal gloss bands the shimmer pass slides over the glass.
    TrueColour(w, "glassshimmer", 64, 64, [](int x, int y) {
        const float band = 0.5f + 0.5f * std::cos(static_cast<float>(x + y) * 3.14159265f / 16.0f);
        const int v = static_cast<int>(40.0f + 200.0f * band * band * band);
        return Rgb(v, v, v);
    });
    // The halo of a roof light: a ring fading both ways.
    TrueColour(w, "flare1", 32, 32, [](int x, int y) {
        const float d = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f) / 16.0f;
        const float ring = std::fmax(0.0f, 1.0f - std::fabs(d - 0.7f) / 0.25f);
        return Rgb(255, 255, 255, static_cast<uint32_t>(128.0f * ring * ring));
    });
    // The lit models' environment map: bright above, dark ice below.
    TrueColour(w, "helmetr", 32, 32, [](int x, int y) {
        const int v = y < 14 ? 220 - 6 * y : 60 + x;
        return Rgb(v, v, v + 10);
    });
}
