// The equipment's textures: helmets, skates, gloves and shoulder pads in
// five designs of five colours, the sticks, the visors, the mouth, the
// roller blades and the referee's. All 8-bit with a palette, as the texture
// manager's low-resolution companions need.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/EquipmentFiles.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

struct Colour {
    int r, g, b;
};

uint32_t Rgba(Colour c, int alpha = 0x80)
{
    const auto channel = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | static_cast<uint32_t>(alpha) << 24;
}

Colour Shade(Colour c, double k)
{
    return {static_cast<int>(c.r * k), static_cast<int>(c.g * k), static_cast<int>(c.b * k)};
}

// The five colours of every design: the digit after the underscore.
const Colour kBlack = {0x1C, 0x1C, 0x20}, kWhite = {0xEC, 0xEC, 0xE8}, kNavy = {0x1C, 0x2C, 0x78},
             kRed = {0xB4, 0x1C, 0x24}, kGold = {0xE0, 0xA8, 0x20};
const Colour kColours[5] = {kBlack, kWhite, kNavy, kRed, kGold};
// What stands out on each of them.
Colour Trim(int colour) { return colour == 1 ? kNavy : kWhite; }

// Palette entries sit in the console's order: bits 3 and 4 of an index swapped.
int ClutSlot(int index) { return (index & 0xE7) | ((index & 8) << 1) | ((index & 16) >> 1); }

// An 8-bit texture from a colour function; the palette gathers the colours
// as they come (a design keeps to far fewer than 256).
template <typename F> void IndexedTexture(ChunkWriter& w, const std::string& name, int width, int height, F colourAt)
{
    Bytes b(width * height + 1024, 0);
    std::map<uint32_t, int> palette;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colourAt(x, y);
            auto found = palette.find(c);
            if (found == palette.end()) {
                const int index = palette.size() < 256 ? static_cast<int>(palette.size()) : 255;
                found = palette.emplace(c, index).first;
                if (index < 255 || palette.size() == 256)
                    for (int i = 0; i < 4; ++i)
                        b[width * height + 4 * ClutSlot(index) + i] = static_cast<uint8_t>(c >> (8 * i));
            }
            b[y * width + x] = static_cast<uint8_t>(found->second);
        }
    WritePS2Texture(w, name, SampleTextureHeader(PSMT8, width, height), b);
}

std::string Name(const char* prefix, int design, int colour)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d_%d", prefix, design, colour);
    return name;
}

// ---------------------------------------------------------------------------
// Helmets: u round the head from the back, v from the crown down.

uint32_t HelmetTexel(int design, int colour, int x, int y)
{
    const Colour base = kColours[colour], trim = Trim(colour);
    const double u = (x + 0.5) / 64, v = (y + 0.5) / 64;
    // Light from above: the crown a shade brighter than the rim.
    const double light = 1.08 - 0.16 * v;
    Colour c = base;
    switch (design) {
    case 0:   // plain, vents along the crown
        if (v < 0.3 && std::fabs(u - 0.5) < 0.12 && y % 8 < 3 && std::fabs(u - 0.5) > 0.03)
            c = Shade(base, 0.35);
        break;
    case 1:   // a stripe over the crown, front to back
        if (std::fabs(u - 0.5) < 0.04 || u < 0.04 || u > 0.96)
            c = trim;
        break;
    case 2:   // two-tone, the lower half in the trim colour
        if (v > 0.55)
            c = trim;
        break;
    case 3:   // a stripe down each side
        if (std::fabs(u - 0.25) < 0.035 || std::fabs(u - 0.75) < 0.035)
            c = trim;
        break;
    default:  // a band round the brow
        if (v > 0.40 && v < 0.52)
            c = trim;
        break;
    }
    // The rim, edged darker.
    if (v > 0.92)
        c = Shade(c, 0.55);
    return Rgba(Shade(c, light));
}

void HelmetTextures(ChunkWriter& w)
{
    const int list[][2] = {{0, 0}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0},
                           {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 3}, {3, 4}, {4, 2}, {4, 3}, {4, 4}};
    for (const auto& h : list)
        IndexedTexture(w, Name("he", h[0], h[1]), 64, 64,
                       [&](int x, int y) { return HelmetTexel(h[0], h[1], x, y); });
}

// ---------------------------------------------------------------------------
// Skates, laid out as the body's skate texture: the boot (rows 0-19 of 32),
// the blade (20-23), the style stripes (24-31).

const Colour kBoots[5] = {{0x14, 0x14, 0x16}, {0x30, 0x30, 0x34}, {0x14, 0x1C, 0x38}, {0x3C, 0x26, 0x18},
                          {0x18, 0x18, 0x18}};

uint32_t SkateTexel(int design, int colour, int x, int y, bool roller)
{
    const Colour boot = kBoots[design], accent = kColours[colour];
    if (y < 20) {
        if (y < 2)
            return Rgba(Shade(boot, 0.6));   // the collar
        if (y == 8 || y == 9)
            return Rgba(accent);             // the line along the boot
        if (design == 4 && x >= 24)
            return Rgba(kWhite);             // a toe cap
        if (y >= 17)
            return Rgba(Shade(boot, 0.7));   // the sole
        return Rgba(boot);
    }
    if (y < 24) {
        if (roller)   // wheels and the gaps between them
            return Rgba(x % 8 < 6 ? Colour{0xF0, 0xD0, 0x20} : Colour{0x20, 0x20, 0x20});
        if (y == 20)
            return Rgba({0x50, 0x50, 0x58});   // the holder
        return Rgba(y == 21 ? Colour{0xF4, 0xF6, 0xFA} : Colour{0xC4, 0xC8, 0xD0});
    }
    return Rgba((y >= 27 && y < 29) ? accent : Trim(colour));
}

void SkateTextures(ChunkWriter& w)
{
    for (int d = 0; d < 5; ++d)
        for (int c = 0; c < 5; ++c)
            IndexedTexture(w, Name("sk", d, c), 32, 32, [&](int x, int y) { return SkateTexel(d, c, x, y, false); });
}

// ---------------------------------------------------------------------------
// Gloves: v from the cuff to the finger tips, u round the hand.

uint32_t GloveTexel(int design, int colour, int x, int y)
{
    const Colour base = kColours[colour], trim = Trim(colour);
    if (y < 6)
        return Rgba(design == 2 ? base : trim);   // the cuff
    if (y < 8)
        return Rgba(Shade(base, 0.6));
    // The palm's leather on the underside.
    if (x >= 12 && x < 20)
        return Rgba({0x8C, 0x74, 0x58});
    switch (design) {
    case 1:   // a band across the back of the hand
        if (y >= 14 && y < 18)
            return Rgba(trim);
        break;
    case 3:   // the fingers in the trim colour
        if (y >= 22)
            return Rgba(trim);
        break;
    case 4:   // a patch on the thumb side
        if (x < 8 && y < 20)
            return Rgba(trim);
        break;
    default:
        break;
    }
    // The finger rolls, their seams darker.
    return Rgba(y > 16 && x % 8 < 2 ? Shade(base, 0.55) : base);
}

void GloveTextures(ChunkWriter& w)
{
    const int list[][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1},
                           {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
                           {4, 4}};
    for (const auto& g : list)
        IndexedTexture(w, Name("gl", g[0], g[1]), 32, 32,
                       [&](int x, int y) { return GloveTexel(g[0], g[1], x, y); });
}

// ---------------------------------------------------------------------------
// Shoulder pads: moulded caps with stitched panels.

uint32_t ShoulderTexel(int design, int colour, int x, int y)
{
    const Colour base = kColours[colour];
    const bool stitch = (design == 0 && y % 8 == 0) || (design == 1 && x % 8 == 0) ||
                        (design == 2 && (x + y) % 12 == 0) || (design == 3 && (x % 16 == 0 || y % 16 == 0)) ||
                        (design == 4 && (x - 16) * (x - 16) + (y - 16) * (y - 16) < 30);
    return Rgba(stitch ? Shade(base, colour == 0 ? 2.5 : 0.6) : base);
}

void ShoulderTextures(ChunkWriter& w)
{
    for (int d = 0; d < 5; ++d)
        for (int c = 0; c < 5; ++c)
            IndexedTexture(w, Name("sp", d, c), 32, 32, [&](int x, int y) { return ShoulderTexel(d, c, x, y); });
}

// ---------------------------------------------------------------------------
// Sticks: 128 x 64, the shaft in the top half (butt to heel), the blade in
// the bottom half (heel to toe). The first nine have black tape on the blade
// and white at the butt; their "m" twins the other way round.

const Colour kShafts[9] = {{0xC8, 0x98, 0x58}, {0x24, 0x24, 0x28}, {0xA8, 0xAC, 0xB4},
                           {0xB0, 0x20, 0x24}, {0x20, 0x40, 0xA0}, {0xE0, 0xC0, 0x88},
                           {0xE8, 0xE8, 0xE8}, {0x20, 0x80, 0x40}, {0xE8, 0x70, 0x18}};

uint32_t StickTexel(int design, bool swapped, int x, int y)
{
    const Colour shaft = kShafts[design];
    const Colour bladeTape = swapped ? kWhite : Colour{0x18, 0x18, 0x18};
    const Colour butTape = swapped ? Colour{0x18, 0x18, 0x18} : kWhite;
    if (y < 32) {
        if (x < 10)   // the knob of tape at the butt, wound in turns
            return Rgba(x % 3 == 2 ? Shade(butTape, 0.75) : butTape);
        // The maker's mark along the middle of the shaft.
        if (x >= 52 && x < 76 && y >= 12 && y < 20 && (x / 3) % 2 == 0)
            return Rgba(design == 6 ? kBlack : kWhite);
        // Wood shows its grain; the others a gloss line down the edge.
        if (design == 0 || design == 5)
            return Rgba(((x * 7 + y * 13) / 9) % 5 == 0 ? Shade(shaft, 0.82) : shaft);
        return Rgba(y == 4 || y == 5 ? Shade(shaft, 1.35) : shaft);
    }
    // The blade: bare at the heel, then the tape in turns to the toe.
    if (x < 14)
        return Rgba(Shade(shaft, 0.9));
    return Rgba((x - 14) % 6 == 5 ? Shade(bladeTape, swapped ? 0.8 : 1.8) : bladeTape);
}

// ---------------------------------------------------------------------------
// Visors: clear plastic tinted four ways; the top rows are the opaque frame.

void VisorTexture(ChunkWriter& w, const char* name, Colour tint, int alpha)
{
    IndexedTexture(w, name, 64, 64, [&](int x, int y) {
        if (y < 4)
            return Rgba(y == 0 ? Colour{0x60, 0x64, 0x6C} : Colour{0xC8, 0xCC, 0xD4});
        // A streak of light across the plastic.
        const bool glint = std::abs((x - y) - 12) < 3;
        return Rgba(glint ? Shade(tint, 1.4) : tint, glint ? alpha + 0x28 : alpha);
    });
}

} // namespace

void WriteEquipmentTextures(ChunkWriter& w)
{
    // The mouth inside and the row of teeth.
    IndexedTexture(w, "mouth", 16, 16,
                   [](int, int y) { return Rgba({0x70 - 2 * y, 0x18, 0x1C}); });
    IndexedTexture(w, "tooth", 32, 16, [](int x, int y) {
        return Rgba(x % 4 == 3 || y > 13 ? Colour{0xA0, 0x98, 0x88} : Colour{0xF4, 0xF0, 0xE4});
    });
    VisorTexture(w, "visor", {0xE0, 0xEC, 0xF8}, 0x28);
    VisorTexture(w, "visor2", {0x30, 0x30, 0x3C}, 0x58);
    VisorTexture(w, "visor3", {0xE8, 0xB0, 0x30}, 0x40);
    VisorTexture(w, "visor4", {0x30, 0x70, 0xE0}, 0x48);
    for (int swapped = 0; swapped < 2; ++swapped)
        for (int d = 0; d < 9; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "st%02d_0%s", d, swapped ? "m" : "");
            IndexedTexture(w, name, 128, 64, [&](int x, int y) { return StickTexel(d, swapped != 0, x, y); });
        }
    // The roller-rink arena's skates: black boots on bright wheels.
    IndexedTexture(w, "rollblad", 32, 32, [](int x, int y) { return SkateTexel(0, 4, x, y, true); });
}

Bytes EquipmentTexturesFile()
{
    ChunkWriter w;
    HelmetTextures(w);
    SkateTextures(w);
    GloveTextures(w);
    return w.Finish();
}

Bytes EquipmentFETexturesFile()
{
    ChunkWriter w;
    // The equipment screen's undershirt, laid out as a jersey: body, sleeves,
    // the pants' band and the rest.
    IndexedTexture(w, "shirt", 64, 64, [](int x, int y) {
        if (y < 32)
            return Rgba((y < 4 && x < 32) ? Colour{0x70, 0x70, 0x74} : Colour{0x9C, 0x9C, 0xA0});
        return Rgba(y < 48 && x < 32 ? Colour{0x28, 0x28, 0x30} : Colour{0x9C, 0x9C, 0xA0});
    });
    // Its sleeve, an elbow pad showing through.
    IndexedTexture(w, "arm", 32, 32, [](int, int y) {
        return Rgba(y >= 12 && y < 20 ? Colour{0x50, 0x50, 0x58} : Colour{0x9C, 0x9C, 0xA0});
    });
    ShoulderTextures(w);
    return w.Finish();
}

Bytes RefereeTexturesFile()
{
    ChunkWriter w;
    // The referee's skin, on his neck and hands (and the coaches').
    IndexedTexture(w, "ref", 32, 32, [](int, int y) { return Rgba({0xD8 - y / 4, 0xA8 - y / 4, 0x88 - y / 4}); });
    // His jersey, laid out as the players' jerseys: black and white stripes
    // down the body and the sleeves, orange armbands, black pants and socks.
    IndexedTexture(w, "referee00", 64, 64, [](int x, int y) {
        const Colour black = {0x14, 0x14, 0x18}, white = {0xF0, 0xF0, 0xF0}, orange = {0xF0, 0x70, 0x10};
        if (y < 32) {
            if (x >= 32 && y >= 6 && y < 10)
                return Rgba(orange);
            if (y < 3 && x < 32)
                return Rgba(black);   // the collar
            return Rgba((x / 4) % 2 ? black : white);
        }
        if (y < 48)
            return Rgba(black);
        return Rgba(black);
    });
    return w.Finish();
}
