// The jersey archive "jerseys/jerseys.cmn": default items and each league
// team's home and away sets. Every texture is 8-bit with a small palette
// and every item is compressed, which keeps the archive small.
#include "tools/mkdisc/JerseyFiles.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/fe/resources/FontInfo.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/League.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

// The chunks of a font item: the metrics, then the glyph image. Ids the
// chunk loaders do not take; the jersey loader reads the item by offsets.
constexpr uint32_t kFontItemChunk = 0x80028100;
constexpr uint32_t kFontMetricsChunk = 0x00028101;

// Colours are packed with red in the low byte and carry no alpha until a palette is built, when
// this is put in the top byte. On the PS2 an alpha of 0x80 is fully opaque.
constexpr uint32_t kOpaque = 0x80u << 24;
constexpr uint32_t kWhite = 0xF0F0F0;
constexpr uint32_t kNearBlack = 0x181818;

// Sizes: the jersey and its small twin, the gear.
constexpr int kJerseySize = 128;
// JerseyPixels works in 64ths of the texture, so this size gives one texel to each unit and the
// full size two.
constexpr int kJerseySmallSize = kJerseySize / 2;
constexpr int kGearSize = 32;

// Glyphs are drawn from 5 x 7 cells, scaled and outlined.
struct GlyphStyle {
    // Texels to a side for each dot of the 5 x 7 cell.
    int scale;
    // Texels of outline added on each of the four sides.
    int outline;
};
// A number glyph is 5 * 10 + 2 * 3 = 56 texels wide and 7 * 10 + 2 * 3 = 76 high.
constexpr GlyphStyle kNumberStyle = {10, 3};
// A letter glyph is 5 * 4 + 2 * 2 = 24 texels wide and 7 * 4 + 2 * 2 = 32 high.
constexpr GlyphStyle kLetterStyle = {4, 2};
// With a clear column after each glyph this holds four numbers (57 texels each) or ten letters (25
// each) in a row.
constexpr int kFontTextureWidth = 256;

// Indexed by the digit's value, so the rows must stay in order from 0 to 9.
const char* const kDigitCells[10][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},
};

// Indexed by the letter's distance from 'A', so the order must stay alphabetical.
const char* const kLetterCells[26][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"},
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."},
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
};

// Scales each of the three colour bytes by the percentage, rounding down and stopping at 255 so
// that a bright channel cannot spill into the next. Shade(0x303030, 45) takes 48 * 45 / 100 = 21
// and gives 0x151515. The top byte of the result is zero, ready for an alpha.
uint32_t Shade(uint32_t rgb, int percent)
{
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int c = static_cast<int>((rgb >> (8 * i)) & 255) * percent / 100;
        out |= static_cast<uint32_t>(c > 255 ? 255 : c) << (8 * i);
    }
    return out;
}

uint32_t Hsv(double hue, double s, double v)
{
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double c = v * s, x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    auto byte = [m](double v) { return static_cast<uint32_t>(std::lround((v + m) * 255.0)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// The console keeps 8-bit palettes with the second and third groups of each
// 32 entries swapped: bits 3 and 4 of an index trade places.
int PaletteSlot(int i)
{
    // Entries 0 to 7 and 24 to 31 of each group stay put, while 8 goes to 16 and 16 to 8. Of the
    // palettes here only the jersey's is long enough to be affected: its ninth colour, J_GREY,
    // lands in slot 16.
    return (i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1);
}

// Pixels then a 256-entry palette; entries not given are transparent black.
Bytes Palettised(int width, int height, const std::vector<uint32_t>& palette,
                 const std::function<uint8_t(int, int)>& indexAt)
{
    // indexAt returns plain palette indices; the slot swap is applied to the palette below and not
    // to the pixels. The palette may hold at most 256 colours, as the buffer ends after 256
    // entries of four bytes.
    const size_t pixels = static_cast<size_t>(width) * height;
    Bytes b(pixels + 1024, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b[static_cast<size_t>(y) * width + x] = indexAt(x, y);
    for (size_t i = 0; i < palette.size(); ++i) {
        const size_t at = pixels + 4 * static_cast<size_t>(PaletteSlot(static_cast<int>(i)));
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<uint8_t>(palette[i] >> (8 * k));
    }
    return b;
}

// The pixels must come from Palettised with the same width and height, since the header is made
// from these numbers alone. A 32 x 32 texture is 1024 index bytes and 1024 palette bytes.
Bytes TextureItem(const std::string& name, int width, int height, const Bytes& pixels)
{
    ChunkWriter w;
    WritePS2Texture(w, name, SampleTextureHeader(PSMT8, width, height), pixels);
    return w.Finish();
}

// ---------------------------------------------------------------------------
// Jerseys: the regions of the body meshes' jersey texture, in 64ths.

enum JerseyIndex : uint8_t { J_BODY, J_YOKE, J_BAND, J_ACCENT, J_SLEEVE, J_PANTS, J_SOCK, J_SOCK_BAND, J_GREY };

// Design fills this by position, so reordering the fields means reordering both of its lists.
struct JerseyDesign {
    uint32_t body, yoke, band, accent, sleeve, pants, sock, sockBand;
};

// Both sets share the darkened second colour for the pants and the first colour for the socks;
// what changes is the upper body and its trim.
JerseyDesign Design(const JerseyColours& c, bool home)
{
    // Home mostly white with the team's colour for trim, away the team's
    // colour with white trim.
    if (home)
        return {kWhite, c.primary, c.primary, c.secondary, kWhite, Shade(c.secondary, 45), c.primary, kWhite};
    return {c.primary, c.secondary, kWhite, c.secondary, c.primary, Shade(c.secondary, 45), c.primary, kWhite};
}

Bytes JerseyPixels(int size, const JerseyDesign& d)
{
    // The order must match JerseyIndex, because the function below returns those values as palette
    // indices. The fixed grey at the end belongs to no part of the design.
    const std::vector<uint32_t> palette = {
        d.body | kOpaque, d.yoke | kOpaque, d.band | kOpaque,     d.accent | kOpaque, d.sleeve | kOpaque,
        d.pants | kOpaque, d.sock | kOpaque, d.sockBand | kOpaque, 0x808080u | kOpaque,
    };
    return Palettised(size, size, palette, [size](int x, int y) -> uint8_t {
        // Texel positions become 64ths, so the large and small jerseys get the same layout: x = 70
        // at size 128 and x = 35 at size 64 both give u = 35, the sleeve side.
        const int u = x * 64 / size, v = y * 64 / size;
        if (v < 32) {
            if (u < 32) {   // the body: yoke, a band above the hem with a thin accent line
                if (v < 5)
                    return J_YOKE;
                // Tested before the band, whose rows 24 to 28 include this one; the other way
                // round the accent line would vanish.
                if (v == 26)
                    return J_ACCENT;
                return (v >= 24 && v < 29) ? J_BAND : J_BODY;
            }
            if (v >= 19 && v < 24)   // the sleeves, a band at the elbow
                return v == 21 ? J_ACCENT : J_BAND;
            return J_SLEEVE;
        }
        // Rows 32 to 47 hold the pants on the left and the socks on the right.
        if (v < 48) {
            if (u < 32)
                return J_PANTS;
            return (v >= 34 && v < 38) ? J_SOCK_BAND : J_SOCK;
        }
        if (v < 56) {   // the style stripes: the jersey's, then the socks'
            if (u < 32)
                return (v == 51 || v == 52) ? J_ACCENT : J_BAND;
            return (v == 51 || v == 52) ? J_SOCK : J_SOCK_BAND;
        }
        // The last eight rows, 56 to 63, are filler in a neutral grey.
        return J_GREY;
    });
}

// ---------------------------------------------------------------------------
// Goalie gear, helmet and glove: 32 x 32 in the team's colours.

enum GearKind { G_BLADE, G_SHAFT, G_MASK, G_PADS, G_BLOCKER, G_TRAPPER, G_HELMET, G_GLOVE };

// Each kind is a pattern computed from the texel's position, so no source images are needed. Main
// and trim are passed in by the caller, while white and near-black are the same for every team.
Bytes GearPixels(GearKind kind, uint32_t main, uint32_t trim)
{
    // The order must match the enum below, whose values are used as palette indices.
    const std::vector<uint32_t> palette = {main | kOpaque, trim | kOpaque, kWhite | kOpaque, kNearBlack | kOpaque};
    enum : uint8_t { MAIN, TRIM, WHITE, DARK };
    return Palettised(kGearSize, kGearSize, palette, [kind](int x, int y) -> uint8_t {
        switch (kind) {
        case G_BLADE:
            // The first eight rows are trim; below them the dark tape covers rows 8, 9, 16, 17, 24
            // and 25.
            return y < 8 ? TRIM : (y % 8 < 2 ? DARK : WHITE);   // tape wound round the blade
        case G_SHAFT:
            return (y % 16 < 3) ? TRIM : MAIN;
        case G_MASK: {
            const int dx = x - 16, dy = y - 16;
            // Squared distances avoid a root: 49 is a radius of seven texels round the centre.
            // Inside it every third row and column is a dark bar.
            if (dx * dx + dy * dy < 49)
                return (x % 3 == 0 || y % 3 == 0) ? DARK : WHITE;   // the cage
            return (y < 6 || (x > 13 && x < 18)) ? TRIM : MAIN;
        }
        case G_PADS:
            // The pattern repeats after 16 rows, so it appears twice: four rows of main, two of
            // trim and ten of white.
            return y % 16 < 4 ? MAIN : (y % 16 < 6 ? TRIM : WHITE);
        case G_BLOCKER:
            // A border three texels wide in the main colour; inside it, diagonal trim stripes come
            // from the sum of x and y.
            return (x < 3 || y < 3 || x >= 29 || y >= 29) ? MAIN : ((x + y) % 12 < 2 ? TRIM : WHITE);
        case G_TRAPPER: {
            const int dx = x - 16, dy = y - 16;
            // A white pocket of radius 8 with a trim ring out to radius 10.
            return dx * dx + dy * dy < 64 ? WHITE : (dx * dx + dy * dy < 100 ? TRIM : MAIN);
        }
        case G_HELMET:
            // The centre stripe is tested first and so runs through the dark rim in rows 27 to 31.
            return (x >= 14 && x < 18) ? TRIM : (y > 26 ? DARK : MAIN);
        case G_GLOVE:
        // Sharing a branch with the glove gives every value of kind a colour to return.
        default:
            if (y < 6)
                return WHITE;   // the cuff
            return (y > 16 && x % 8 < 2) ? TRIM : MAIN;
        }
    });
}

// ---------------------------------------------------------------------------
// Fonts

struct FontLayout {
    // The character code of the first record, the number of records, and the glyph height in
    // texels with its outline.
    int first, count, height;
    int textureHeight;
    // One for each character of the run, drawn or not, so a character's record is found at its
    // code minus first.
    std::vector<tUVTable> records;
    Bytes pixels;   // with palette
};

// Lays the glyphs out in rows on the font texture. The boxes keep a clear
// row below them: no glyph reaches the texture's last row.
FontLayout MakeFont(int first, int count, GlyphStyle style, uint32_t fill, uint32_t outline,
                    const std::function<const char* const*(int)>& cellsOf)
{
    // The outline is part of the glyph's box. The cell adds one clear column and one clear row,
    // which keep neighbours from touching.
    const int glyphW = 5 * style.scale + 2 * style.outline, glyphH = 7 * style.scale + 2 * style.outline;
    const int cellW = glyphW + 1, cellH = glyphH + 1;
    const int perRow = kFontTextureWidth / cellW;
    FontLayout font;
    font.first = first;
    font.count = count;
    font.height = glyphH;
    int glyphCount = 0;
    // Counts the characters that have a pattern; the others take a record but no room on the
    // texture.
    for (int i = 0; i < count; ++i)
        glyphCount += cellsOf(first + i) != nullptr;
    // The rows of cells and a clear row below them, in a texture whose
    // height is a power of two.
    const int rows = (glyphCount + perRow - 1) / perRow;
    int texH = 8;
    // The extra row keeps the last texture row clear. Ten glyphs in the number style need 3 rows
    // of 77 plus 1, or 232, giving 256; 26 in the letter style need 3 of 33 plus 1, or 100, giving
    // 128.
    while (texH < rows * cellH + 1)
        texH *= 2;
    font.textureHeight = texH;
    std::vector<uint8_t> texels(static_cast<size_t>(kFontTextureWidth) * texH, kLetterClear);

    // Kept apart from i so that characters with no pattern leave no hole among the cells.
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        tUVTable r{};
        const char* const* cells = cellsOf(first + i);
        if (cells == nullptr) {
            // A gap character has just an advance; its texture box and pixel width stay zero.
            r.printWidth = kLetterGapAdvance;
            font.records.push_back(r);
            continue;
        }
        // In the number style, with four to a row, the fifth drawn glyph (placed = 4) goes to left
        // 0, top 77.
        const int left = (placed % perRow) * cellW, top = (placed / perRow) * cellH;
        ++placed;
        auto ink = [&](int gx, int gy) {   // glyph texel inside the scaled cell pattern
            gx -= style.outline;
            gy -= style.outline;
            // The outline search asks about texels outside the pattern, so this must come before
            // the cells are indexed. It also makes everything beyond the pattern count as empty.
            if (gx < 0 || gy < 0 || gx >= 5 * style.scale || gy >= 7 * style.scale)
                return false;
            // Each character of a cell covers scale x scale texels: in the number style, texel
            // (52, 72) less the outline is (49, 69), which is column 4 of row 6, the last dot.
            return cells[gy / style.scale][gx / style.scale] == '#';
        };
        for (int gy = 0; gy < glyphH; ++gy)
            for (int gx = 0; gx < glyphW; ++gx) {
                uint8_t index = kLetterClear;
                if (ink(gx, gy)) {
                    index = kLetterFill;
                } else {
                    // A texel is outline when any inked texel lies within the outline's width of
                    // it across and down. The area searched is square, so corners come out square
                    // too. The search stops at the first hit.
                    for (int oy = -style.outline; oy <= style.outline && index == kLetterClear; ++oy)
                        for (int ox = -style.outline; ox <= style.outline; ++ox)
                            if (ink(gx + ox, gy + oy)) {
                                index = kLetterOutline;
                                break;
                            }
                }
                texels[static_cast<size_t>(top + gy) * kFontTextureWidth + left + gx] = index;
            }
        // Texture coordinates are fractions of the whole texture and cover the glyph with its
        // outline, leaving out the clear column and row of its cell.
        r.u0 = static_cast<float>(left) / kFontTextureWidth;
        r.v0 = static_cast<float>(top) / texH;
        r.u1 = static_cast<float>(left + glyphW) / kFontTextureWidth;
        r.v1 = static_cast<float>(top + glyphH) / texH;
        // The advance is one texel more than the drawn width, 57 against 56 in the number style,
        // so printed glyphs stand one texel apart.
        r.printWidth = static_cast<int16_t>(glyphW + 1);
        r.pixelWidth = static_cast<int16_t>(glyphW);
        font.records.push_back(r);
    }
    // Listed in the order clear, fill, outline, which the kLetter index constants must follow. The
    // clear entry has zero alpha, so the ice or cloth behind shows through.
    const std::vector<uint32_t> palette = {0, fill | kOpaque, outline | kOpaque};
    font.pixels = Palettised(kFontTextureWidth, texH, palette, [&texels](int x, int y) {
        return texels[static_cast<size_t>(y) * kFontTextureWidth + x];
    });
    return font;
}

// Wraps the metrics and the glyph image in one outer chunk, metrics first. Since the item is read
// by offsets, neither the order of these writes nor the width of a field can change unless the
// reader changes with it.
Bytes FontItem(const std::string& name, const FontLayout& font)
{
    ChunkWriter w;
    w.Begin(kFontItemChunk);
    // The metrics: 8 bytes the reader skips, the character run, the records.
    Bytes metrics(8, 0);
    PutU16(metrics, static_cast<uint32_t>(font.first));
    PutU16(metrics, static_cast<uint32_t>(font.count));
    PutU16(metrics, static_cast<uint32_t>(font.height));
    // Brings the run's description to four 16-bit values, so the records start 16 bytes in. Each
    // is four floats and two 16-bit widths, 20 bytes.
    PutU16(metrics, 0);
    for (const tUVTable& r : font.records) {
        PutF32(metrics, r.u0);
        PutF32(metrics, r.v0);
        PutF32(metrics, r.u1);
        PutF32(metrics, r.v1);
        PutU16(metrics, static_cast<uint16_t>(r.printWidth));
        PutU16(metrics, static_cast<uint16_t>(r.pixelWidth));
    }
    w.Leaf(kFontMetricsChunk, metrics);
    WritePS2Texture(w, name + "_tex", SampleTextureHeader(PSMT8, kFontTextureWidth, font.textureHeight), font.pixels);
    w.End();
    return w.Finish();
}

// The lookup indexes the digit table directly, so the run set by kNumbersFirst and kNumbersCount
// must lie within '0' to '9'.
Bytes NumbersFont(const std::string& name, uint32_t fill, uint32_t outline)
{
    return FontItem(name, MakeFont(kNumbersFirst, kNumbersCount, kNumberStyle, fill, outline,
                                   [](int c) { return kDigitCells[c - '0']; }));
}

// Unlike the numbers, this run may contain characters with no pattern; the lookup returns null for
// them and MakeFont records a gap.
Bytes LettersFont(const std::string& name, uint32_t fill, uint32_t outline)
{
    return FontItem(name, MakeFont(kLettersFirst, kLettersCount, kLetterStyle, fill, outline,
                                   [](int c) -> const char* const* {
                                       return (c >= 'A' && c <= 'Z') ? kLetterCells[c - 'A'] : nullptr;
                                   }));
}

// ---------------------------------------------------------------------------
// Sets

struct NamedItem {
    std::string name;
    // Builds the item's bytes when called, so a list of names can be made and searched without
    // drawing a texture.
    std::function<Bytes()> make;
};

// The pattern must take exactly two strings. "%s_%s_sm" with "ABC" and "H" gives "ABC_H_sm"; a
// result over 63 characters is cut.
std::string Format(const char* pattern, const std::string& a, const std::string& b)
{
    char out[64];
    std::snprintf(out, sizeof out, pattern, a.c_str(), b.c_str());
    return out;
}

// The item patterns by kind, as the jersey loader names them.
const char* const kPatterns[bt_Back] = {
    "%s_%s",          "%s_%s_sm",         "%s_G%sStickBlade", "%s_G%sStick", "%s_G%sMask",
    "%s_G%sPads",     "%s_G%sBlocker",    "%s_G%sGlove",      "HE%s%sA",     "gl_%s%s",
    "%s_%s09",        "%s_%sAZ",
};
// Runs in step with the six bt_ kinds from bt_GoalieBlade on: g is added to that kind for the name
// and indexes this table for the picture.
constexpr GearKind kGoalieGear[6] = {G_BLADE, G_SHAFT, G_MASK, G_PADS, G_BLOCKER, G_TRAPPER};

// Makes the six items that change with the jersey: two jersey sizes, helmet, glove, numbers and
// letters. The goalie kinds come from GoalieItems, as they do not depend on the jersey.
std::vector<NamedItem> SetItems(const std::string& team, const std::string& jersey, const JerseyColours& c,
                                bool home)
{
    const JerseyDesign d = Design(c, home);
    // Light jerseys carry numbers in the team's colour, dark ones white.
    const uint32_t fill = home ? c.primary : kWhite;
    // The outline is a dark form of the second colour in both sets, so it stands out from the
    // fill.
    const uint32_t outline = home ? Shade(c.secondary, 50) : Shade(c.secondary, 40);
    const uint32_t gearMain = home ? kWhite : c.primary;
    const uint32_t gearTrim = home ? c.primary : c.secondary;
    std::vector<NamedItem> items;
    // The finished name is handed to make as well, so the name inside the texture chunk agrees
    // with the one the item is listed under.
    auto add = [&](int kind, const std::string& second, std::function<Bytes(const std::string&)> make) {
        const std::string name = Format(kPatterns[kind], team, second);
        // Captured by value because the function runs after SetItems has returned.
        items.push_back({name, [make, name] { return make(name); }});
    };
    add(bt_PlayerJersey, jersey, [d](const std::string& n) {
        return TextureItem(n, kJerseySize, kJerseySize, JerseyPixels(kJerseySize, d));
    });
    add(bt_PlayerJerseyLR, jersey, [d](const std::string& n) {
        return TextureItem(n, kJerseySmallSize, kJerseySmallSize, JerseyPixels(kJerseySmallSize, d));
    });
    add(bt_Helmet, jersey, [gearMain, gearTrim](const std::string& n) {
        return TextureItem(n, kGearSize, kGearSize, GearPixels(G_HELMET, gearMain, gearTrim));
    });
    add(bt_PlayerGlove, jersey, [gearMain, gearTrim](const std::string& n) {
        return TextureItem(n, kGearSize, kGearSize, GearPixels(G_GLOVE, gearMain, gearTrim));
    });
    add(bt_Numbers, jersey, [fill, outline](const std::string& n) { return NumbersFont(n, fill, outline); });
    add(bt_Letters, jersey, [fill, outline](const std::string& n) { return LettersFont(n, fill, outline); });
    return items;
}

// A team's goalie gear, worn with every jersey of the team: the first
// goalie's (code "") in the team's colour, the second's (code "2") white
// with the team's colour as trim.
std::vector<NamedItem> GoalieItems(const std::string& team, const std::string& goalie, const JerseyColours& c)
{
    const uint32_t main = goalie.empty() ? c.primary : kWhite;
    const uint32_t trim = goalie.empty() ? c.secondary : c.primary;
    std::vector<NamedItem> items;
    for (int g = 0; g < 6; ++g) {
        // With team "ABC" the mask is "ABC_GMask" for the first goalie and "ABC_G2Mask" for the
        // second.
        const std::string name = Format(kPatterns[bt_GoalieBlade + g], team, goalie);
        items.push_back({name, [g, main, trim, name] {
                             return TextureItem(name, kGearSize, kGearSize, GearPixels(kGoalieGear[g], main, trim));
                         }});
    }
    return items;
}

// The defaults: a plain grey jersey with white lettering, black gear.
std::vector<NamedItem> DefaultItems()
{
    // Given as first and second colour. With the away design this makes a mid-grey body, a dark
    // yoke and a white band.
    const JerseyColours grey = {0x707070, 0x303030};
    const JerseyDesign d = Design(grey, false);
    std::vector<NamedItem> items;
    auto add = [&](const char* name, std::function<Bytes(const std::string&)> make) {
        const std::string n = name;
        items.push_back({n, [make, n] { return make(n); }});
    };
    // These names are complete and are used without the patterns. The table is indexed by the same
    // bt_ kinds.
    const char* const* names = JerseyLoader::DEFAULT_ITEMS;
    add(names[bt_PlayerJersey], [d](const std::string& n) {
        return TextureItem(n, kJerseySize, kJerseySize, JerseyPixels(kJerseySize, d));
    });
    add(names[bt_PlayerJerseyLR], [d](const std::string& n) {
        return TextureItem(n, kJerseySmallSize, kJerseySmallSize, JerseyPixels(kJerseySmallSize, d));
    });
    for (int g = 0; g < 6; ++g)
        add(names[bt_GoalieBlade + g], [g](const std::string& n) {
            return TextureItem(n, kGearSize, kGearSize, GearPixels(kGoalieGear[g], kWhite, kNearBlack));
        });
    add(names[bt_Helmet], [](const std::string& n) {
        return TextureItem(n, kGearSize, kGearSize, GearPixels(G_HELMET, kNearBlack, 0x505050));
    });
    add(names[bt_PlayerGlove], [](const std::string& n) {
        return TextureItem(n, kGearSize, kGearSize, GearPixels(G_GLOVE, kNearBlack, 0x505050));
    });
    add(names[bt_Numbers], [](const std::string& n) { return NumbersFont(n, kWhite, kNearBlack); });
    add(names[bt_Letters], [](const std::string& n) { return LettersFont(n, kWhite, kNearBlack); });
    return items;
}

// The single list behind both JerseyItem and JerseyArchive, so an item looked up by name is made
// by the same function as the one in the archive. It holds 12 defaults, then 24 items a team: six
// for each jersey and six for each goalie.
std::vector<NamedItem> AllItems()
{
    std::vector<NamedItem> items = DefaultItems();
    for (unsigned t = 0; t < kLeagueLeagueTeams; ++t) {
        // The teams file gives league team t logo t.
        const std::string code = gLogoNames[t];
        const JerseyColours colours = TeamJerseyColours(t);
        for (bool home : {true, false})
            for (NamedItem& item : SetItems(code, home ? "H" : "A", colours, home))
                items.push_back(std::move(item));
        for (const char* goalie : {"", "2"})
            for (NamedItem& item : GoalieItems(code, goalie, colours))
                items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

JerseyColours TeamJerseyColours(unsigned team)
{
    // Hues spread by the golden angle so that neighbours in the league
    // differ; every other team a shade deeper. The second colour sits well
    // round the wheel and darker.
    const double hue = std::fmod(team * 137.508, 360.0);
    const double value = team % 2 ? 0.72 : 0.88;
    // The second hue can reach nearly 510 here; Hsv wraps it.
    return {Hsv(hue, 0.85, value), Hsv(hue + 150.0, 0.75, 0.45)};
}

// Gives one name for each kind, in the order of the bt_ values, so a caller can index the result
// by kind.
std::vector<std::string> JerseySetItemNames(const std::string& team, const std::string& jersey)
{
    std::vector<std::string> names;
    for (int kind = 0; kind < bt_Back; ++kind) {
        // Goalie gear is shared by a team's jerseys, so its names leave out the jersey code; the
        // empty string selects the first goalie's set.
        const bool goalie = kind >= bt_GoalieBlade && kind <= bt_GoalieTrapper;
        names.push_back(Format(kPatterns[kind], team, goalie ? "" : jersey));
    }
    return names;
}

std::vector<std::string> JerseyDefaultItemNames()
{
    return std::vector<std::string>(JerseyLoader::DEFAULT_ITEMS, JerseyLoader::DEFAULT_ITEMS + bt_Back);
}

// Lists every item on each call but draws just the one that matches. An unknown name gives empty
// bytes.
Bytes JerseyItem(const std::string& name)
{
    for (const NamedItem& item : AllItems())
        if (item.name == name)
            return item.make();
    return {};
}

Bytes JerseyArchive()
{
    ArchiveWriter archive;
    // Entries are filed under the loader's own hash of the name, so the spelling must match what
    // the loader asks for exactly. Each item's bytes are made here, one after another.
    for (const NamedItem& item : AllItems())
        archive.Add(JerseyLoader::GetHash(item.name.c_str()), item.make(), ArchiveWriter::STREAM);
    return archive.Write();
}

void AddJerseyFiles(DiscBuilder& disc)
{
    disc.Add(kJerseyArchivePath, JerseyArchive());
}
