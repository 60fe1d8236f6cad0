// The front end's picture bundles: procedural panels, arrows, controller
// and card icons, backgrounds and the league's logos, each bundle with its
// "default" item for names it does not hold.
#include "tools/mkdisc/FEResourceFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "Global/src/db/DBFEHelpers.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/JerseyFiles.h"
#include "tools/mkdisc/League.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

// The top byte is alpha, and 0x80 is full strength on the PS2.
constexpr uint32_t kOpaque = 0x80000000u;
constexpr uint32_t kWhite = 0x80FFFFFFu;

// Index 8 goes to slot 16 and 16 to slot 8, while 0 and 24 stay put. Applying it twice gives back
// the index.
int PaletteSlot(int i) { return (i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1); }

// Pixels (indices from indexAt) then the 256-entry palette in console order.
Bytes Indexed(int width, int height, const std::vector<uint32_t>& palette, const std::function<uint8_t(int, int)>& indexAt)
{
    const size_t pixels = size_t(width) * height;
    // Starts zeroed, so palette entries beyond the given colours are transparent black. Colours
    // past the 256th are ignored. indexAt should return only indices the palette defines.
    Bytes b(pixels + 1024, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b[size_t(y) * width + x] = indexAt(x, y);
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        std::memcpy(&b[pixels + 4 * size_t(PaletteSlot(int(i)))], &palette[i], 4);
    return b;
}

// The "default" picture: a magenta and grey check that stands out.
Bytes DefaultPixels(int size)
{
    // Four squares each way at every size. At size 16, x = 5 and y = 0 give 1 + 0, an odd sum, so
    // grey.
    return Indexed(size, size, {0x80FF00FFu, 0x80404040u}, [size](int x, int y) {
        return uint8_t(((x * 4 / size) + (y * 4 / size)) & 1);
    });
}

// A right-pointing arrow on a clear ground.
Bytes ArrowPixels(int size)
{
    // The shape starts a quarter of the way in and narrows to the right. At size 16, column 4 is
    // filled from row 3 to row 12 and column 14 only in rows 7 and 8.
    return Indexed(size, size, {0, kWhite}, [size](int x, int y) {
        const float cy = size / 2.0f;
        const float half = (size - x) * 0.5f;
        return uint8_t(x >= size / 4 && std::fabs(y + 0.5f - cy) <= half * 0.9f ? 1 : 0);
    });
}

// A pad drawn as a rounded body with its number of dots.
Bytes ControllerPixels(int size, int number)
{
    const uint32_t colours[8] = {0x800000FFu, 0x80FF0000u, 0x8000FF00u, 0x8000FFFFu,
                                 0x80FF00FFu, 0x80FFFF00u, 0x80FF8000u, 0x808000FFu};
    // The mask keeps the colour index within the table whatever number is passed, so colours
    // repeat after eight.
    return Indexed(size, size, {0, colours[(number - 1) & 7], kWhite}, [size, number](int x, int y) {
        const int body = (y > size / 4 && y < size * 3 / 4 && x > 2 && x < size - 3) ? 1 : 0;
        const int dotRow = size / 2;
        // Rounds x down to its step of 4, so x == dotX holds only on the first column of a step,
        // and (x - 4) / 4 is the dot's number from 0. At size 32, pad 3 has dots at x = 4, 8 and
        // 12 in rows 15 and 16.
        const int dotX = 4 + ((x - 4) / 4) * 4;
        if (body && y >= dotRow - 1 && y <= dotRow && x == dotX && (x - 4) / 4 < number)
            return uint8_t(2);
        return uint8_t(body);
    });
}

// A memory card with a coloured label.
Bytes CardPixels(int size, uint32_t label)
{
    return Indexed(size, size, {0, 0x80303030u, label}, [size](int x, int y) {
        // At size 32 the card covers columns 6 to 24 and rows 4 to 27, and its label takes the
        // rows above 16.
        if (x < size / 5 || x >= size * 4 / 5 || y < size / 8 || y >= size * 7 / 8)
            return uint8_t(0);
        return uint8_t(y < size / 2 ? 2 : 1);
    });
}

// A vertical wash from one colour to another.
Bytes GradientPixels(int width, int height, uint32_t top, uint32_t bottom)
{
    // Sixty-four shades are blended once into the palette, and the pixels merely choose one by
    // row.
    std::vector<uint32_t> palette(64);
    for (int i = 0; i < 64; ++i) {
        // The alpha of both arguments is ignored: the result is opaque, so callers can pass
        // colours with a zero top byte.
        uint32_t c = kOpaque;
        for (int k = 0; k < 3; ++k) {
            const int a = int(top >> (8 * k)) & 0xFF, b = int(bottom >> (8 * k)) & 0xFF;
            // Dividing by 63 makes the first entry exactly top and the last exactly bottom. The
            // sums are signed because a channel may fall: from 128 to 32, entry 32 is 128 - 48 =
            // 80.
            c |= uint32_t(a + (b - a) * i / 63) << (8 * k);
        }
        palette[size_t(i)] = c;
    }
    // A picture 128 high uses each shade for two rows. One 32 high takes every second shade and
    // ends on entry 62, just short of the bottom colour.
    return Indexed(width, height, palette, [height](int, int y) { return uint8_t(y * 64 / height); });
}

// Drops whatever the top byte held and makes the colour opaque.
uint32_t Rgb(uint32_t bgr) { return kOpaque | (bgr & 0xFFFFFF); }

// A team's logo: a disc of its first colour ringed in its second, with a
// band whose slant tells the teams apart. The record-book logo is square.
Bytes LogoPixels(int size, unsigned team, bool square)
{
    const JerseyColours c = TeamJerseyColours(team);
    // Runs from -2 to 2 and repeats every five teams. Team 7 gives 0, a level band.
    const int slant = int(team % 5) - 2;
    return Indexed(size, size, {0, Rgb(c.primary), Rgb(c.secondary), kWhite}, [=](int x, int y) {
        const float r = size / 2.0f;
        // Measured from pixel centres, which keeps the picture symmetrical at even sizes.
        const float dx = x + 0.5f - r, dy = y + 0.5f - r;
        // The larger of the two distances gives square outlines where the true distance gives
        // round ones, so the same thresholds below serve both shapes.
        const float d = square ? std::fmax(std::fabs(dx), std::fabs(dy)) : std::sqrt(dx * dx + dy * dy);
        // At size 32 the disc ends at 15.5 and the ring starts beyond 12.8. A square logo's
        // outermost pixels lie at exactly 15.5, so its ring reaches the picture's edge.
        if (d > r - 0.5f)
            return uint8_t(0);
        if (d > r * 0.8f)
            return uint8_t(2);
        return uint8_t(std::fabs(dy + slant * dx * 0.25f) < r * 0.2f ? 3 : 1);
    });
}

void AddImage(ArchiveWriter& bundle, const std::string& name, int size, const Bytes& pixels, ArchiveWriter::Mode mode)
{
    // The key is the name up to its first dot, in lower case; a name without a dot is used whole.
    // The texture inside the item keeps the full name.
    std::string key = name.substr(0, name.find('.'));
    for (char& ch : key)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    bundle.Add(key, FEImageItem(name, PSMT8, size, size, pixels), mode);
}

void AddLogos(ArchiveWriter& bundle, int size, bool withRecordLogos, ArchiveWriter::Mode mode)
{
    // The index is checked against both limits before the name is read. A null name ends the loop,
    // leaving later teams without logos.
    for (unsigned t = 0; t < kLeagueTeamCount && t < NUM_LOGO_NAMES && gLogoNames[t] != nullptr; ++t) {
        const std::string code = gLogoNames[t];
        AddImage(bundle, code + ".tga", size, LogoPixels(size, t, false), mode);
        if (withRecordLogos)
            AddImage(bundle, code + "_rec_logo.tga", size, LogoPixels(size, t, true), mode);
    }
}

}  // namespace

// The pixels are passed on as they are, so for PSMT8 they must already have the palette behind the
// index plane, as Indexed lays them out.
Bytes FEImageItem(const std::string& name, int format, int width, int height, const Bytes& pixels)
{
    ChunkWriter w;
    WritePS2Texture(w, name, SampleTextureHeader(format, width, height), pixels);
    return w.Finish();
}

// Makes the logo drawing available outside this file; the 3D logos use it for their faces.
Bytes FELogoPixels(int size, unsigned team, bool square)
{
    return LogoPixels(size, team, square);
}

Bytes FESolidPixels(int width, int height, uint32_t fill, uint32_t border)
{
    // With equal colours the border test is skipped and every pixel has index 0. Otherwise a frame
    // one pixel wide takes index 1.
    return Indexed(width, height, {fill, border}, [=](int x, int y) {
        return uint8_t(border != fill && (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 1 : 0);
    });
}

void AddFEImageFiles(DiscBuilder& disc)
{
    const ArchiveWriter::Mode S = ArchiveWriter::STORED;
    const ArchiveWriter::Mode Z = ArchiveWriter::STREAM;

    // Read whole and used in place: stored items only.
    ArchiveWriter images;
    AddImage(images, "default.tga", 16, DefaultPixels(16), S);
    AddImage(images, "white_panel_16x16.tga", 16, FESolidPixels(16, 16, kWhite, kWhite), S);
    AddImage(images, "black_panel_16x16.tga", 16, FESolidPixels(16, 16, 0x80000000u, 0x80000000u), S);
    AddImage(images, "frame_panel_32x32.tga", 32, FESolidPixels(32, 32, 0x40202020u, kWhite), S);
    AddImage(images, "arrow_16.tga", 16, ArrowPixels(16), S);
    AddImage(images, "arrow_32.tga", 32, ArrowPixels(32), S);
    disc.Add("fe/images.cmn", images.Write());

    // Read item by item in the background: compressed.
    ArchiveWriter asynch;
    AddImage(asynch, "default.tga", 32, DefaultPixels(32), Z);
    for (int pad = 1; pad <= 8; ++pad)
        AddImage(asynch, "controller_" + std::to_string(pad) + ".tga", 32, ControllerPixels(32, pad), Z);
    AddImage(asynch, "card_icon.tga", 32, CardPixels(32, 0x800080FFu), Z);
    AddImage(asynch, "card_icon_empty.tga", 32, CardPixels(32, 0x80808080u), Z);
    AddImage(asynch, "card_icon_error.tga", 32, CardPixels(32, 0x800000FFu), Z);
    AddImage(asynch, "panel_64x64.tga", 64, GradientPixels(64, 64, 0x00804020u, 0x00200804u), Z);
    // Of the bundles built here, this is the one that also holds the square record-book logos.
    AddLogos(asynch, 32, true, Z);
    // The arena chooser's previews: the league clubs' arenas have their own,
    // the others show the default one.
    AddImage(asynch, "default_preview.tga", 32, GradientPixels(32, 32, 0x00808080u, 0x00202020u), Z);
    for (unsigned arena = 0; arena < 30; ++arena) {
        char name[32];
        std::snprintf(name, sizeof name, "arena_preview_%02u.tga", arena);
        // Builds a different top colour for each arena: the remainder by 8 sets the third byte in
        // steps of 0x20, the quotient sets the second. Arena 13 gives 5 and 1, so 0x00A04040.
        const uint32_t hue = 0x00200000u * (arena % 8) + 0x00002000u * (arena / 8 + 1) + 0x40u;
        AddImage(asynch, name, 32, GradientPixels(32, 32, hue, 0x00101010u), Z);
    }
    disc.Add("fe/asynch.cmn", asynch.Write());

    ArchiveWriter bg;
    AddImage(bg, "default.tga", 64, GradientPixels(64, 64, 0x00602010u, 0x00100000u), Z);
    AddImage(bg, "bg_main.tga", 128, GradientPixels(128, 128, 0x00A04020u, 0x00201008u), Z);
    disc.Add("fe/bg.cmn", bg.Write());

    // The same set of logos is drawn anew for each bundle at its own size, rather than scaled from
    // one picture.
    const struct {
        const char* path;
        int size;
    } logoBundles[] = {
        {"fe/loading.cmn", 128}, {"fe/logos_l.cmn", 128}, {"fe/logos_m.cmn", 64}, {"fe/logos_s.cmn", 32},
        {"fe/trans.cmn", 64},    {"fe/logo_hud.cmn", 32}, {"fe/p_logos.cmn", 32},
    };
    for (const auto& b : logoBundles) {
        ArchiveWriter bundle;
        AddImage(bundle, "default.tga", b.size, DefaultPixels(b.size), Z);
        AddLogos(bundle, b.size, false, Z);
        disc.Add(b.path, bundle.Write());
    }

    // Holds nothing but the default picture.
    ArchiveWriter portraits;
    AddImage(portraits, "default.tga", 64, GradientPixels(64, 64, 0x00909090u, 0x00303030u), Z);
    disc.Add("fe/portrait.cmn", portraits.Write());
}
