// Glyph fonts: the item checked and parsed into native tables, glyph
// lookup, line widths with kerning, text heights, quads with their texture
// insets and clipping, and the indicator fonts' 8-bit measuring.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/FEng/FETypes.h"
#include "Global/src/fe/objects/OBTTFont.h"
#include "Global/src/fe/resources/FELoader.h"
#include "Global/src/fe/resources/Font.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/src/platFE/platResources/PlatFont.h"
#include "tests/Global/fe/ResTestSupport.h"

using namespace restest;

namespace {

// Builds small font items in memory, some good and some damaged on purpose, and compares what the
// parser, the loader and the fonts make of them with figures worked out by hand. Most tests go
// through MakeFont, whose chunk points into the caller's bytes, so the item is kept in a local
// until the font has gone back through FreeFont. The parser test and the indicator font test skip
// that pair and release the parsed header themselves.
rFont* MakeFont(Bytes& item)
{
    cFELoader::FELoaderInit();
    bChunk chunk(item.data(), item.data() + item.size(), item.data() + item.size(), "tiny");
    return cFELoader::mFELoaderInstance->LoadTTFont(&chunk);
}

void FreeFont(rFont* font) { cFELoader::mFELoaderInstance->FreeFont(font); }

// Overwrites four bytes in host order without needing alignment; the word must lie wholly inside
// the vector, which does not grow.
void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

// Written byte by byte from the item's table, not with the disc's writer:
// header at 8 with the glyphs straight after it (offset 28), one pair.
TEST(ResFont, AHandMadeItemParsesIntoNativeTables)
{
    // Eight zero bytes come before the header, so a header field at offset n sits at b[8 + n].
    Bytes b(8, 0);
    auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto f32 = [&u32](float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(v); };
    auto u16 = [&b](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    u32(0x1234);   // mChunkID
    u32(0);        // mChunkSize, set below
    u32(0);        // mHashID
    u32(2);        // glyphs
    u32(1);        // pairs
    u32(28);       // glyphs from the header's first byte
    // Each glyph record takes 32 bytes: two 16-bit words, six floats and one 32-bit word. Two
    // records after the 28-byte header put the pairs at 28 + 64 = 92.
    u32(28 + 64);  // pairs after them
    // The second 16-bit word is the glyph's pair count and the last word the index of its first
    // pair. 'x' has no pairs and must get a null table; 'y' has one, starting at pair 0.
    u16('x'); u16(0); f32(1); f32(2); f32(3); f32(4); f32(5); f32(6); u32(0);
    u16('y'); u16(1); f32(7); f32(8); f32(9); f32(10); f32(11); f32(12); u32(0);
    u32('x'); f32(-0.75f);
    // The size leaves out the 8 leading bytes and the header's first two words: 108 - 16 = 92. It
    // must be set before the picture is appended, because the picture begins where the counted
    // part ends, at 16 + 92 = 108.
    Put32(b, 12, uint32_t(b.size() - 16));
    const Bytes image = Picture("hand.tga", 0x80FFFFFFu);
    b.insert(b.end(), image.begin(), image.end());

    tTTFontItem parsed;
    ASSERT_EQ(ParseTTFontItem(b.data(), b.size(), &parsed), nullptr);
    tTTFontHeader* h = parsed.header;
    EXPECT_EQ(h->mChunkID, 0x1234);
    ASSERT_EQ(h->mNumGlyphs, 2);
    EXPECT_EQ(h->mGlyph[1].mID, 'y');
    EXPECT_EQ(h->mGlyph[1].mAdvance, 11.0f);
    EXPECT_EQ(h->mGlyph[0].mKerningTable, nullptr);
    ASSERT_NE(h->mGlyph[1].mKerningTable, nullptr);
    EXPECT_EQ(h->mGlyph[1].mKerningTable->mGlyph, 'x');
    EXPECT_EQ(h->mGlyph[1].mKerningTable->mXOffset, -0.75f);
    EXPECT_EQ(parsed.imageAt, b.size() - image.size());
    // Native tables: the item itself is left as it was.
    EXPECT_EQ(b[8 + 20], 28);
    bFree(h);
}

TEST(ResFont, DamagedItemsAreRefused)
{
    const Bytes good = TinyFontItem();
    struct Case {
        const char* what;
        size_t at;       // word to overwrite (0: cut the item instead)
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"shorter than its header", 0, 0, 30},
        {"negative glyph count", 8 + 12, 0xFFFFFFFFu, 0},
        {"glyph table past the end", 8 + 12, 100000, 0},
        {"glyph offset past the end", 8 + 20, 0x7FFFFFF0u, 0},
        {"kerning pairs past the end", 8 + 24, 0x7FFFFFF0u, 0},
        {"texture past the end", 8 + 4, 0x00FFFFFFu, 0},
        {"a glyph's pairs outside the font's", 8 + 32 + 32 * 2 + 28, 3, 0},   // 'V' from pair 3, one pair: fits
        {"a glyph's pairs outside the font's", 8 + 32 + 32 * 2 + 28, 4, 0},
        {"glyphs out of order", 8 + 32, 'Z', 0},
    };
    // Every case damages a fresh copy, so one fault cannot hide another.
    for (const Case& c : cases) {
        Bytes b = good;
        if (c.cut)
            b.resize(c.cut);
        else
            Put32(b, c.at, c.value);
        tTTFontItem parsed;
        const char* damage = ParseTTFontItem(b.data(), b.size(), &parsed);
        // The value 3 marks the single case that must be accepted. The font has four pairs, so one
        // pair starting at 3 just fits while one starting at 4 runs past the end.
        const bool fits = c.value == 3;
        if (fits) {
            EXPECT_EQ(damage, nullptr) << c.what;
            bFree(parsed.header);
        } else {
            EXPECT_NE(damage, nullptr) << c.what;
        }
    }
    // A texture that runs short is refused by the loader too.
    eeSetWarningsQuiet(true);
    // Only the picture at the end loses bytes; the glyph and pair tables stay whole, so the
    // refusal has to come from the texture.
    Bytes cut = good;
    cut.resize(cut.size() - 100);
    EXPECT_EQ(MakeFont(cut), nullptr);
    eeSetWarningsQuiet(false);
}

TEST(ResFont, GlyphsAreFoundByBinarySearch)
{
    Bytes item = TinyFontItem();
    rFont* font = MakeFont(item);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyph('A')->mAdvance, 10.0f);
    EXPECT_EQ(font->GetGlyph('V')->mWidth, 9.0f);
    // The font holds only 'A', 'B' and 'V', so these codes fall below the first glyph, in the gap
    // between 'B' and 'V', and above the last, with a negative code as well.
    for (short code : {short(0), short('@'), short('C'), short('W'), short(0x7FFF), short(-5)})
        EXPECT_EQ(font->GetGlyph(code), nullptr) << code;

    tTTGlyph* out[8];
    std::vector<short> text = Wide("A\nB\rZ");
    // Line breaks and characters without a glyph take a null entry, which keeps the cache index in
    // step with the text index. The terminator is also written as null but is not counted.
    EXPECT_EQ(font->GetGlyphs(out, 8, text.data()), 5);
    EXPECT_EQ(out[0], font->GetGlyph('A'));
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], font->GetGlyph('B'));
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(out[4], nullptr);
    EXPECT_EQ(out[5], nullptr);   // the terminator
    tTTGlyph* two[2] = {nullptr, nullptr};
    // With the array full after two entries there is no room for a terminator, so the returned
    // count is the only mark of the end.
    EXPECT_EQ(font->GetGlyphs(two, 2, text.data()), 2);
    FreeFont(font);
}

TEST(ResFont, LineWidthsAddKerningAndEndOnTheLastGlyphsInk)
{
    Bytes item = TinyFontItem();
    rFont* font = MakeFont(item);
    ASSERT_NE(font, nullptr);
    // A pair belongs to the glyph being placed and names the character before it. For "VA" the pen
    // moves 9 past 'V', the two pairs of 'A' that name 'V' add -1.5 + 0.5, then the offset 1 and
    // width 8 of 'A' give 17.
    const struct {
        const char* text;
        float width;
    } cases[] = {
        {"", 0.0f},
        {"A", 1.0f + 8.0f},                       // offset + width, not the advance
        {"B", -1.0f + 6.0f},
        {"AV", 10.0f - 2.0f + 0.0f + 9.0f},       // 'V' after 'A' kerns by -2
        {"VA", 9.0f + (-1.5f + 0.5f) + 1 + 8},    // every pair naming 'V' counts
        {"BA", 7.0f + 3.0f + 9.0f},
        {"AA", 10.0f + 9.0f},                     // no pair names 'A' for 'A'
        {"A\nVVVV", 9.0f},                        // the first line only
        {"A\rV", 10.0f + 9.0f},                   // a carriage return: no glyph; 'V' follows it, no pair
        {"AzV", 10.0f + 9.0f},                    // 'z' has no glyph; 'V' kerns against 'z': none
        {"A ", 9.0f},                             // the space has no glyph: the 'A' ends the line
    };
    for (const auto& c : cases) {
        std::vector<short> text = Wide(c.text);
        EXPECT_FLOAT_EQ(font->GetLineWidth(text.data(), nullptr, 0), c.width) << c.text;
        tTTGlyph* cache[16];
        const int n = font->GetGlyphs(cache, 16, text.data());
        // The glyph cache is only a shortcut: passing it with its count must give the same width
        // as looking each glyph up.
        EXPECT_FLOAT_EQ(font->GetLineWidth(text.data(), cache, n), c.width) << c.text << " (cached)";
    }
    FreeFont(font);
}

TEST(ResFont, TextHeightsAndJustification)
{
    Bytes item = TinyFontItem();
    rFont* font = MakeFont(item);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetTextHeight(Wide("AB").data(), 5), 12.0f);
    EXPECT_EQ(font->GetTextHeight(Wide("A\nB\nV").data(), 5), 3 * 12.0f + 2 * 5.0f);
    // The trailing newline opens a second, empty line. Negative spacing tightens the step between
    // lines, so the height is 12 + (12 - 2) = 22.
    EXPECT_EQ(font->GetTextHeight(Wide("A\n").data(), -2), 12.0f + 10.0f);
    // Bit 1 centres across and bit 2 aligns right; with both set, centring wins. Bits 4 and 8 do
    // the same vertically, and each function ignores the other's bits.
    EXPECT_EQ(font->CalculateXOffset(1 | 2, 30.0f), -15.0f);
    EXPECT_EQ(font->CalculateXOffset(2, 30.0f), -30.0f);
    EXPECT_EQ(font->CalculateXOffset(4 | 8, 30.0f), 0.0f);
    EXPECT_EQ(font->CalculateYOffset(4 | 8, 20.0f), -10.0f);
    EXPECT_EQ(font->CalculateYOffset(8, 20.0f), -20.0f);
    EXPECT_EQ(font->CalculateYOffset(1, 20.0f), 0.0f);
    FreeFont(font);
}

TEST(ResFont, QuadsInsetTheirTextureCoordinates)
{
    Bytes item = TinyFontItem();
    rFont* font = MakeFont(item);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->mfOffsetU, 0.2f / 32);
    EXPECT_FLOAT_EQ(font->mfOffsetV, 0.4f / 16);
    font->mfZValue = 3.0f;
    tFontVertex v[4];
    ASSERT_EQ(font->CreateCharacter(font->GetGlyph('B'), 100.0f, 50.0f, v), 4);
    // The left edge moves in by one offset and the right edge by two. 'B' covers texels 8 to 14,
    // so u runs from 8.2 / 32 to 13.6 / 32.
    const float uL = 8.0f / 32 + 0.2f / 32, uR = 14.0f / 32 - 0.4f / 32;
    const float vT = 0.4f / 16, vB = 12.0f / 16 - 0.8f / 16;
    // Corners go clockwise from the top left. 'B' has offset -1, so a pen at 100 puts its left
    // edge at 99, and its width of 6 ends it at 105.
    const float expect[4][4] = {{99, 50, uL, vT}, {105, 50, uR, vT}, {105, 62, uR, vB}, {99, 62, uL, vB}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.x, expect[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].position.y, expect[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].position.z, 3.0f) << i;
        EXPECT_FLOAT_EQ(v[i].fUV[0], expect[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].fUV[1], expect[i][3]) << i;
    }
    FreeFont(font);
}

TEST(ResFont, ClippedQuadsAreCutWithTheirTextureCoordinates)
{
    Bytes item = TinyFontItem();
    rFont* font = MakeFont(item);
    ASSERT_NE(font, nullptr);
    tTTGlyph* a = font->GetGlyph('A');   // cell 8 x 12, offset 1
    const FERect clip = {10.0f, 0.0f, 100.0f, 100.0f};
    tFontVertex v[4];
    // Wholly left of the rectangle: nothing.
    EXPECT_EQ(font->CreateCharacter(a, 0.0f, 10.0f, v, &clip, nullptr), 0);
    // Straddling the left edge: x 5..13 cut to 10..13.
    ASSERT_EQ(font->CreateCharacter(a, 4.0f, 10.0f, v, &clip, nullptr), 4);
    const float u0 = 0.2f / 32, u1 = 8.0f / 32 - 0.4f / 32;
    EXPECT_FLOAT_EQ(v[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, 13.0f);
    // Five of the glyph's eight units lie left of the clip edge, so u starts five eighths of the
    // way along the inset range, not along the whole cell.
    EXPECT_FLOAT_EQ(v[0].fUV[0], u0 + 5.0f / 8.0f * (u1 - u0));
    EXPECT_FLOAT_EQ(v[1].fUV[0], u1);
    EXPECT_FLOAT_EQ(v[3].fUV[0], v[0].fUV[0]);
    // Scaled by 2 across and 0.5 down: offset 2, width 16, height 6; the
    // bottom edge cut at 14.
    const FERect low = {0.0f, 0.0f, 100.0f, 14.0f};
    const FEPoint scale = {2.0f, 0.5f};
    ASSERT_EQ(font->CreateCharacter(a, 20.0f, 10.0f, v, &low, &scale), 4);
    // The scale applies to the offset as well as the size: 20 + 1 x 2 = 22, and 22 + 8 x 2 = 38.
    EXPECT_FLOAT_EQ(v[0].position.x, 22.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, 38.0f);
    EXPECT_FLOAT_EQ(v[2].position.y, 14.0f);
    const float v0 = 0.4f / 16, v1 = 12.0f / 16 - 0.8f / 16;
    // The scaled glyph runs from 10 to 16 and is cut at 14, so four sixths of its v range remain.
    EXPECT_FLOAT_EQ(v[2].fUV[1], v0 + 4.0f / 6.0f * (v1 - v0));
    // Below the rectangle: nothing.
    EXPECT_EQ(font->CreateCharacter(a, 20.0f, 15.0f, v, &low, &scale), 0);
    FreeFont(font);
}

TEST(ResFont, IndicatorFontsMeasureEightBitText)
{
    cFELoader::FELoaderInit();
    Bytes item = TinyFontItem();
    bChunk chunk(item.data(), item.data() + item.size(), item.data() + item.size(), "ind");
    cOBTTFont font;
    ASSERT_TRUE(cFELoader::mFELoaderInstance->LoadTTFont(&chunk, &font));
    EXPECT_EQ(font.mTextureWidth, 32.0f);
    EXPECT_EQ(font.mTextureHeight, 16.0f);
    EXPECT_EQ(font.GetGlyphInfo('q'), nullptr);
    const tTTGlyph* a = font.GetGlyphInfo('A');
    ASSERT_NE(a, nullptr);
    // The first pair naming the character, not the sum.
    EXPECT_EQ(font.GetKerningOffset(a, 'V'), -1.5f);
    EXPECT_EQ(font.GetKerningOffset(a, 'B'), 3.0f);
    EXPECT_EQ(font.GetKerningOffset(a, 'A'), 0.0f);
    // These widths add full advances, unlike the line widths above, and take only the first
    // matching pair: "VA" is 9 + 10 - 1.5. In "A?V" the '?' has no glyph, adds nothing and leaves
    // 'V' without kerning.
    const struct {
        const char* text;
        float width;
    } cases[] = {{"", 0}, {"A", 10}, {"AV", 10 + 9 - 2}, {"VA", 9 + 10 - 1.5f}, {"AA", 20}, {"A?V", 10 + 9}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(font.GetStringWidth(c.text), c.width) << c.text;
    // The loader filled a font that lives on the stack, so the test deletes the texture and frees
    // the header separately.
    delete font.mTexture;
    bFree(font.mHeader);
}

TEST(ResFont, MovieTexturesAreSizedForTheirFrames)
{
    cFELoader::FELoaderInit();
    // Buffer width follows the power of two above the frame width: 640 goes up to 1024, and 1024 /
    // 64 = 16. Size follows the frame itself at two bytes a pixel, rounded up to 8192-byte pages
    // and counted in 256-byte units: 100 x 100 takes 20000 bytes, three pages, so 96.
    const struct {
        float w, h;
        int widthOver64, log2w, log2h, sizeOver64;
    } cases[] = {
        {512, 448, 8, 9, 9, 1792},
        {100, 100, 2, 7, 7, 96},
        {640, 480, 16, 10, 9, 2400},
    };
    for (const auto& c : cases) {
        DadiTexture* t = cFELoader::mFELoaderInstance->CreateMovieTexture(nullptr, c.w, c.h);
        EXPECT_EQ(t->data.pixelFormat, PSMCT16);
        EXPECT_EQ(t->data.widthOver64, c.widthOver64) << c.w;
        EXPECT_EQ(t->data.log2width, c.log2w) << c.w;
        EXPECT_EQ(t->data.log2height, c.log2h) << c.h;
        EXPECT_EQ(t->data.sizeOver64, c.sizeOver64) << c.w;
        // The texture keeps the frame's own width here; only the log2 fields and the buffer width
        // are rounded up.
        EXPECT_EQ(t->data.width, int(c.w));
        const uint8_t* texels = static_cast<const uint8_t*>(t->pTexels);
        size_t nonZero = 0;
        for (size_t i = 0; i < size_t(2 * c.w * c.h); ++i)
            nonZero += texels[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        delete t;
    }
}
