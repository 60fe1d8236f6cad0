// The front end's resource files on the test disc: the glyph fonts (drawn
// from DejaVu Sans with FreeType at disc-build time), the image bundles with
// their "default" items, the indicator fonts and the English locale file.
// The item layouts are the game's own records (Global/src/fe/resources).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Global/src/fe/resources/Font.h"
#include "tools/mkdisc/mkdisc.h"

// The glyph fonts of "fe\fonts.cmn", by item name; "default" is the medium one.
extern const char* const kFEFontNames[4];
// Their pixel sizes.
extern const int kFEFontSizes[4];

// An image item: the texture chunk named name (the extension kept: the
// loader cuts it) holding a header for format, width x height and the pixels
// (with the palette of indexed formats).
Bytes FEImageItem(const std::string& name, int format, int width, int height, const Bytes& pixels);
// An 8-bit texture of one colour (0xAABBGGRR, alpha 0x80 opaque) with an
// optional border in a second colour; pixels then palette.
Bytes FESolidPixels(int width, int height, uint32_t fill, uint32_t border);
// A team's logo as 8-bit pixels and palette: a disc (or, square, the record
// book's square) in the team's colours.
Bytes FELogoPixels(int size, unsigned team, bool square);

// A glyph font item from its parts: the glyph records (sorted, kerning
// indices into pairs), the pairs, and an 8-bit texture of coverage values.
struct FEGlyphFontDesc {
    std::vector<tTTGlyphRecord> glyphs;
    std::vector<tTTKerningPair> pairs;
    int textureWidth = 0;
    int textureHeight = 0;
    Bytes coverage;                 // textureWidth x textureHeight, 0-255
    std::string textureName;
    int32_t hashID = 0;
};
Bytes FEGlyphFontItem(const FEGlyphFontDesc& font);
// A DejaVu font file's glyphs 32-126 at a pixel size, rasterised unhinted.
// False (with the reason) when FreeType or the font is missing.
bool RasteriseFEFont(const std::string& ttfPath, int pixelSize, const std::string& textureName,
                     FEGlyphFontDesc* out, std::string* error);

// A locale file: D = 8, the ids, then the texts padded to 4 bytes.
Bytes FELocaleFile(const std::vector<std::pair<uint32_t, std::u16string>>& texts);
// Every (key, English text) of the disc's locale file.
std::vector<std::pair<std::string, std::string>> FELocaleTexts();

// "fe\fonts.cmn", "fe/indNormal.ttf", "fe/indImpact.ttf".
void AddFEFontFiles(DiscBuilder& disc);
// "fe\images.cmn", "fe\asynch.cmn" and the bundle of every picture kind.
void AddFEImageFiles(DiscBuilder& disc);
// "FE/LOCALE/LOC2004.LEN".
void AddFELocaleFiles(DiscBuilder& disc);
