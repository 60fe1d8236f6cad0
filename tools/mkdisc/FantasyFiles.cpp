// The fantasy arenas' character packs "player/characters/*.pck": each a
// body mesh "player" over the 33-joint skeleton, head included, and the one
// texture "Home" it wears (laid out as PeopleFiles.h gives). The park's
// working men skate in plain clothes on the common skates, its big keeper in
// pads; the pond's children are slighter and wear winter clothes and their
// own skates; the roller rink's street crowd wears loud colours and skates.
#include <cmath>
#include <string>

#include "tools/mkdisc/PeopleFiles.h"
#include "tools/mkdisc/TextureSamples.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

constexpr int kSize = 64;

struct Rgb8 {
    int r, g, b;
};

enum Pattern { PLAIN, CHECKED, STRIPED, STUDDED };

struct Character {
    const char* pack;
    BodyLook look;
    Pattern shirtPattern;
    Rgb8 shirt, shirt2, pants, socks, skin, hair, glove, boot, pads;
    bool hat;       // the crown is the hat's colour (shirt2), not hair
    bool mohawk;    // a band of hair over the crown only
};

constexpr Rgb8 kPale = {0xE8, 0xB8, 0x98}, kTan = {0xC0, 0x88, 0x60}, kDark = {0x80, 0x58, 0x40};

BodyLook Look(bool goalie, bool ownSkates, double girth)
{
    BodyLook look;
    look.goalie = goalie;
    look.character = true;
    look.ownSkates = ownSkates;
    look.girth = girth;
    return look;
}

const Character kCharacters[] = {
    // The park.
    {"WorkingJoe.pck", Look(false, false, 1.05), CHECKED, {0xC0, 0x20, 0x20}, {0x30, 0x10, 0x10},
     {0x30, 0x48, 0x80}, {0x70, 0x70, 0x70}, kTan, {0x50, 0x30, 0x18}, {0x90, 0x68, 0x30},
     {0x30, 0x30, 0x30}, {0, 0, 0}, true, false},
    {"Cooter.pck", Look(false, false, 1.0), PLAIN, {0x58, 0x68, 0x30}, {0xE0, 0x70, 0x10},
     {0x60, 0x48, 0x30}, {0xE0, 0xE0, 0xD0}, kPale, {0xC8, 0x98, 0x40}, {0x70, 0x50, 0x30},
     {0x30, 0x30, 0x30}, {0, 0, 0}, true, false},
    {"Hoss.pck", Look(true, false, 1.2), CHECKED, {0x20, 0x20, 0x20}, {0xE8, 0xE8, 0xE8},
     {0x38, 0x30, 0x28}, {0x38, 0x30, 0x28}, kDark, {0x20, 0x18, 0x10}, {0x80, 0x50, 0x20},
     {0x30, 0x30, 0x30}, {0x98, 0x68, 0x30}, false, false},
    // The pond.
    {"InnocentKid.pck", Look(false, true, 0.8), PLAIN, {0x60, 0xB0, 0xE8}, {0xD0, 0x20, 0x20},
     {0x28, 0x30, 0x60}, {0xF0, 0xF0, 0xF0}, kPale, {0xE0, 0xC0, 0x60}, {0xF0, 0xF0, 0xF0},
     {0xF0, 0xF0, 0xF0}, {0, 0, 0}, true, false},
    {"SpoiledBrat.pck", Look(false, true, 0.8), STRIPED, {0x60, 0x20, 0x80}, {0xE0, 0xB8, 0x30},
     {0x18, 0x18, 0x18}, {0x60, 0x20, 0x80}, kPale, {0x30, 0x20, 0x10}, {0xE0, 0xB8, 0x30},
     {0xE0, 0xB8, 0x30}, {0, 0, 0}, false, false},
    {"ChildGoalie.pck", Look(true, true, 0.8), PLAIN, {0xF0, 0x80, 0x20}, {0x20, 0x20, 0x20},
     {0x28, 0x30, 0x60}, {0xF0, 0x80, 0x20}, kTan, {0x60, 0x38, 0x18}, {0xF0, 0xF0, 0xF0},
     {0x20, 0x20, 0x20}, {0xF0, 0xF0, 0xF0}, true, false},
    {"SpoiledBratGoalie.pck", Look(true, true, 0.8), STRIPED, {0x60, 0x20, 0x80}, {0xE0, 0xB8, 0x30},
     {0x18, 0x18, 0x18}, {0x60, 0x20, 0x80}, kPale, {0x30, 0x20, 0x10}, {0xE0, 0xB8, 0x30},
     {0xE0, 0xB8, 0x30}, {0x60, 0x20, 0x80}, false, false},
    // The roller rink.
    {"Sundowner.pck", Look(false, true, 1.0), STRIPED, {0xF8, 0xC8, 0x20}, {0xF0, 0x60, 0x10},
     {0x48, 0x70, 0xB0}, {0xF0, 0xF0, 0xF0}, kTan, {0xE8, 0xD0, 0x80}, {0xF0, 0x60, 0x10},
     {0xF0, 0x60, 0x10}, {0, 0, 0}, true, false},
    {"StreetPunk.pck", Look(false, true, 0.95), STUDDED, {0x18, 0x18, 0x18}, {0xC8, 0xC8, 0xD0},
     {0x30, 0x40, 0x70}, {0xC0, 0x10, 0x10}, kPale, {0x20, 0xE0, 0x20}, {0x18, 0x18, 0x18},
     {0xC0, 0x10, 0x10}, {0, 0, 0}, false, true},
    {"SunGoalie.pck", Look(true, true, 1.1), STRIPED, {0xF8, 0xC8, 0x20}, {0xF0, 0x60, 0x10},
     {0x48, 0x70, 0xB0}, {0xF8, 0xC8, 0x20}, kTan, {0xE8, 0xD0, 0x80}, {0xF0, 0x60, 0x10},
     {0xF0, 0x60, 0x10}, {0xF8, 0xC8, 0x20}, true, false},
    {"StreetPunkGoalie.pck", Look(true, true, 1.1), STUDDED, {0x18, 0x18, 0x18}, {0xC8, 0xC8, 0xD0},
     {0x30, 0x40, 0x70}, {0xC0, 0x10, 0x10}, kPale, {0x20, 0xE0, 0x20}, {0x18, 0x18, 0x18},
     {0xC0, 0x10, 0x10}, {0x18, 0x18, 0x18}, false, true},
};

uint32_t Texel(Rgb8 c)
{
    // GS word order: red in the low byte; alpha 0x80 draws fully.
    return uint32_t(c.r & 255) | uint32_t(c.g & 255) << 8 | uint32_t(c.b & 255) << 16 | 0x80u << 24;
}

bool In(const TextureRegion& r, int x, int y)
{
    return x >= r.u0 * kSize && x < r.u1 * kSize && y >= r.v0 * kSize && y < r.v1 * kSize;
}

Rgb8 ShirtAt(const Character& c, int x, int y)
{
    switch (c.shirtPattern) {
    case CHECKED: return ((x / 4 + y / 4) % 2 == 0) ? c.shirt : c.shirt2;
    case STRIPED: return (y / 3) % 2 == 0 ? c.shirt : c.shirt2;
    case STUDDED: return (x % 6 == 2 && y % 6 == 2) ? c.shirt2 : c.shirt;
    default: return c.shirt;
    }
}

// The head region: u runs round the head from the seam at the back, the
// face at its middle; v runs down from the crown to the neck.
Rgb8 HeadAt(const Character& c, int x, int y)
{
    const TextureRegion& r = kCharacterHead;
    const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
    const double across = (u - r.u0) / (r.u1 - r.u0), down = (v - r.v0) / (r.v1 - r.v0);
    const double fromFront = across - 0.5;   // -0.5 to 0.5, 0 facing forward
    const Rgb8 crown = c.hat ? c.shirt2 : c.hair;
    if (c.mohawk)
        return (down < 0.3 && fromFront > -0.06 && fromFront < 0.06) || (down < 0.3 && (fromFront < -0.4 || fromFront > 0.4))
                   ? c.hair : c.skin;
    if (down < 0.25)
        return crown;
    // Hair (or the hat) down the back of the head.
    if ((fromFront < -0.3 || fromFront > 0.3) && down < 0.6)
        return crown;
    const Rgb8 dark = {0x10, 0x10, 0x10}, mouth = {0x90, 0x28, 0x28};
    if (down >= 0.36 && down < 0.46 && (std::abs(fromFront - 0.07) < 0.035 || std::abs(fromFront + 0.07) < 0.035))
        return dark;   // eyes
    if (down >= 0.68 && down < 0.76 && std::abs(fromFront) < 0.07)
        return mouth;
    return c.skin;
}

Rgb8 ColourAt(const Character& c, int x, int y)
{
    if (In(kCharacterBody, x, y) || In(kCharacterSleeves, x, y))
        return ShirtAt(c, x, y);
    if (In(kCharacterPants, x, y))
        return c.pants;
    if (In(kCharacterSocks, x, y))
        return c.socks;
    if (In(kCharacterSkin, x, y))
        return c.skin;
    if (In(kCharacterPads, x, y))
        return (y % 4 == 0) ? c.shirt2 : c.pads;   // the pads' ribs
    if (In(kCharacterHead, x, y))
        return HeadAt(c, x, y);
    if (In(kCharacterGlove, x, y))
        return c.glove;
    if (In(kCharacterBoot, x, y))
        return c.boot;
    return {0xC0, 0xC0, 0xC8};   // the blade (or wheels)
}

Bytes CharacterPixels(const Character& c)
{
    Bytes b(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t t = Texel(ColourAt(c, x, y));
            for (int i = 0; i < 4; ++i)
                b[4 * (y * kSize + x) + i] = static_cast<uint8_t>(t >> (8 * i));
        }
    return b;
}

}  // namespace

void AddFantasyFiles(DiscBuilder& disc)
{
    for (const Character& c : kCharacters) {
        const std::string path = std::string("player/characters/") + c.pack;
        ChunkWriter w;
        WritePS2Texture(w, "Home", SampleTextureHeader(PSMCT32, kSize, kSize), CharacterPixels(c));
        // The characters always draw at full detail, but the medium body is
        // enough for a whole person under one small texture.
        const PolySkelDesc mesh = BodyMesh(c.look, 2);
        const std::string tooLarge = MeshTooLarge(mesh);
        if (!tooLarge.empty()) {
            disc.Refuse(path + ": the character's mesh has " + tooLarge);
            continue;
        }
        WritePolySkel(w, mesh);
        disc.Add(path, w.Finish());
    }
}
