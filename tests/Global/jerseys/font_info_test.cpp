// Bitmap-font metrics: character lookup with case folding, tolerant string
// widths, and the front-end loader making a font from its item.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/fe/resources/FELoader.h"
#include "Global/src/fe/resources/FontInfo.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tests/Global/jerseys/JerseyFixtures.h"

namespace {

using namespace jerseytest;

// A font of characters first .. first + count - 1; record n advances n + 1.
struct TableFont {
    TableFont(int first, int count) : records(size_t(count))
    {
        for (int n = 0; n < count; ++n)
            records[size_t(n)].printWidth = int16_t(n + 1);
        font.uvTable = records.data();
        font.firstAscii = int16_t(first);
        font.numAscii = int16_t(count);
    }
    int Index(const tUVTable* r) const { return r == nullptr ? -1 : int(r - records.data()); }
    std::vector<tUVTable> records;
    tFontInfo font;
};

}  // namespace

TEST(FontInfo, CharactersAreFoundAfterCaseFolding)
{
    TableFont f(' ', 'Z' - ' ' + 1);
    const struct {
        char c;
        eLETTER_CASE letterCase;
        int record;
    } cases[] = {
        {'A', eMIXED_CASE, 'A' - ' '},
        {'a', eUPPER_CASE, 'A' - ' '},
        {'Z', eUPPER_CASE, 'Z' - ' '},
        {' ', eMIXED_CASE, 0},
        {'a', eMIXED_CASE, 32},    // past the font: record 32
        {'A', eLOWER_CASE, 32},    // folded to 'a', past the font
        {'\n', eMIXED_CASE, 32},   // below the first code
        {'[', eUPPER_CASE, 32},    // not a letter: not folded, past the font
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.Index(f.font.GetAsciiEntry(c.c, c.letterCase)), c.record) << c.c << " " << c.letterCase;
}

TEST(FontInfo, OnlyTheLowByteOfTheFirstCodeCounts)
{
    TableFont f(0x100 + 'A', 26);
    EXPECT_EQ(f.Index(f.font.GetAsciiEntry('C', eMIXED_CASE)), 2);
    // A code that is far below wraps to a negative 8-bit index: outside.
    EXPECT_EQ(f.font.StringWidthTolerant("\x01", eMIXED_CASE, 0), 0.0f);
}

TEST(FontInfo, AFontWithoutRecord32GivesTheBlankRecordForAForeignCharacter)
{
    TableFont digits('0', 10);
    EXPECT_EQ(digits.font.GetAsciiEntry('A', eUPPER_CASE), &tFontInfo::BLANK_RECORD);
    // Exactly 32 records: index 32 would lie one past the table.
    TableFont short32(' ', 32);
    EXPECT_EQ(short32.font.GetAsciiEntry('~', eMIXED_CASE), &tFontInfo::BLANK_RECORD);
    TableFont long33(' ', 33);
    EXPECT_EQ(long33.Index(long33.font.GetAsciiEntry('~', eMIXED_CASE)), 32);
    EXPECT_EQ(digits.Index(digits.font.GetAsciiEntry('9', eUPPER_CASE)), 9);
}

TEST(FontInfo, TolerantWidthSkipsCharactersOutsideTheFont)
{
    TableFont f('A', 26);   // 'A' advances 1, 'B' 2, ...
    struct Case {
        const char* text;
        eLETTER_CASE letterCase;
        int extra;
        float width;
    } cases[] = {
        {"", eUPPER_CASE, 0, 0.0f},
        {"ABC", eMIXED_CASE, 0, 6.0f},
        {"abc", eUPPER_CASE, 0, 6.0f},
        {"abc", eMIXED_CASE, 0, 0.0f},     // lower case is outside the font
        {"A B", eUPPER_CASE, 0, 3.0f},     // the blank is below 'A'
        {"O'NEIL", eUPPER_CASE, 0, 15.0f + 14.0f + 5.0f + 9.0f + 12.0f},
        {"AB", eUPPER_CASE, 3, 1.0f + 2.0f + 6.0f},
        {"A-", eUPPER_CASE, 3, 4.0f},      // the extra counts only for characters in the font
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.font.StringWidthTolerant(c.text, c.letterCase, c.extra), c.width) << c.text;
    f.font.scale = 2.0f;
    EXPECT_EQ(f.font.StringWidthTolerant("AB", eUPPER_CASE, 1), 2.0f * (2 + 3));
}

TEST(FELoaderFont, MetricsRecordsAndTextureComeFromTheItem)
{
    cFELoader::FELoaderInit();
    Bytes item = NumbersFont();
    bChunk chunk(item.data(), item.data() + item.size(), item.data() + item.size(), "numbers");
    tFontInfo info;
    info.scale = 3.0f;
    ASSERT_TRUE(cFELoader::mFELoaderInstance->LoadFont(&chunk, &info));
    EXPECT_EQ(info.scale, 1.0f);
    EXPECT_EQ(info.firstAscii, '0');
    EXPECT_EQ(info.numAscii, 10);
    EXPECT_EQ(info.height, kDigitH);
    ASSERT_NE(info.uvTable, nullptr);
    EXPECT_EQ(info.uvTable[7].printWidth, 9);
    EXPECT_EQ(info.uvTable[3].u0, 18.0f / 64);
    EXPECT_EQ(info.uvTable[3].v1, 6.0f / 16);
    ASSERT_NE(info.texture, nullptr);
    EXPECT_EQ(info.GetU(), 64);
    EXPECT_EQ(info.GetV(), 16);
    EXPECT_EQ(info.texture->data.pixelFormat, PSMT8);
    EXPECT_STREQ(info.texture->name, "glyphs");   // cut at its first "."
    // The texels are the item's own.
    const uint8_t* texels = static_cast<const uint8_t*>(info.texture->pTexels);
    EXPECT_GT(texels, item.data());
    EXPECT_LT(texels, item.data() + item.size());
    EXPECT_EQ(texels[6 * 2 + 1 + 64 * 3], DigitTexel(2, 1, 3));
    EXPECT_EQ(info.fontFile.GetAddress(), item.data());

    // The same record made again from a font with more characters grows its
    // glyph table and keeps its texture.
    DadiTexture* texture = info.texture;
    Bytes letters = LettersFont();
    bChunk second(letters.data(), letters.data() + letters.size(), letters.data() + letters.size(), "letters");
    ASSERT_TRUE(cFELoader::mFELoaderInstance->LoadFont(&second, &info));
    EXPECT_EQ(info.numAscii, 'Z' - ' ' + 1);
    EXPECT_GE(info.uvTableCapacity, info.numAscii);
    EXPECT_EQ(info.GetAsciiEntry('z', eUPPER_CASE)->printWidth, kLetterAdvance);
    EXPECT_EQ(info.texture, texture);
    EXPECT_EQ(info.GetU(), 256);
    delete info.texture;
    bFree(info.uvTable);
}

TEST(FELoaderFont, ADamagedItemMakesNoGlyphs)
{
    cFELoader::FELoaderInit();
    eeSetWarningsQuiet(true);
    const Bytes good = NumbersFont();
    struct Case {
        const char* what;
        Bytes item;
    } cases[] = {
        {"shorter than its header", Bytes(good.begin(), good.begin() + 20)},
        {"texels cut short", Bytes(good.begin(), good.end() - 1)},
        {"more records than the item holds", NumbersFont()},
        {"image offset past the end", good},
    };
    // 200 records claimed for 10 written: they run past the item.
    {
        Bytes& b = cases[2].item;
        b[26] = 200;
    }
    {
        Bytes& b = cases[3].item;
        b[15] = 0x7F;   // F
    }
    for (Case& c : cases) {
        bChunk chunk(c.item.data(), c.item.data() + c.item.size(), c.item.data() + c.item.size(), "font");
        tFontInfo info;
        info.texture = new DadiTexture();
        EXPECT_FALSE(cFELoader::mFELoaderInstance->LoadFont(&chunk, &info)) << c.what;
        EXPECT_EQ(info.numAscii, 0) << c.what;
        EXPECT_EQ(info.texture->pTexels, nullptr) << c.what;
        EXPECT_EQ(info.GetU(), 0) << c.what;
        delete info.texture;
        bFree(info.uvTable);
    }
    eeSetWarningsQuiet(false);
}
