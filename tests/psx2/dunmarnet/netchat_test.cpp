// The lobby's chat lines: messages wrapped by the font's widths at 270.0,
// the ring that drops its oldest line, reading from the oldest to the
// newest, and a chat that is not alive taking nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/fe/resources/Font.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "psx2/src/platFE/platResources/PlatFont.h"

namespace {

// A font whose printable characters are each `advance` wide (a character
// alone measures its advance: no offset, ink as wide as the pen moves), and
// one more glyph, `wideCode`, of `wideAdvance`.
class TestFont {
public:
    explicit TestFont(float advance, short wideCode = 0, float wideAdvance = 0.0f)
    {
        std::vector<tTTGlyph> glyphs;
        if (wideCode != 0 && wideCode < ' ')
            glyphs.push_back(glyph(wideCode, wideAdvance));
        for (short c = ' '; c < 127; ++c)
            glyphs.push_back(c == wideCode ? glyph(c, wideAdvance) : glyph(c, advance));
        const int bytes = static_cast<int>(sizeof(tTTFontHeader) + glyphs.size() * sizeof(tTTGlyph));
        auto* header = static_cast<tTTFontHeader*>(bMalloc(bytes, __FILE__, __LINE__, 0));
        std::memset(header, 0, sizeof *header);
        header->mNumGlyphs = static_cast<int32_t>(glyphs.size());
        header->mGlyph = reinterpret_cast<tTTGlyph*>(header + 1);
        std::memcpy(header->mGlyph, glyphs.data(), glyphs.size() * sizeof(tTTGlyph));
        font.SetFontHeader(header);
    }
    rPlatFont font;

private:
    static tTTGlyph glyph(short code, float advance)
    {
        tTTGlyph g{};
        g.mID = code;
        g.mWidth = advance;
        g.mAdvance = advance;
        return g;
    }
};

std::vector<std::string> Lines(cNetChat& chat)
{
    std::vector<std::string> lines;
    for (cNetChatLine* line = chat.GetFirstChatLine(); line; line = chat.GetNextChatLine(line)) {
        EXPECT_EQ(line->mszName, nullptr);
        lines.emplace_back(line->mszString);
    }
    return lines;
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

}  // namespace

// Each character is 25 wide, 10.0 once scaled: "ab: " is 40.0, and the 23rd
// character of the text brings the first line to 270.0.
TEST(NetChatWrapping, MessagesBreakWhereTheWidthIsReachedBeforeAWordCharacter)
{
    struct Case {
        const char* what;
        std::string name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string x22 = Repeat('x', 22);
    const Case cases[] = {
        {"an empty message is the prefix alone", "ab", "", {"ab: "}},
        {"a short message is one line", "ab", "hello there", {"ab: hello there"}},
        {"a message that ends on the limit is not broken", "ab", x22 + "y", {"ab: " + x22 + "y"}},
        {"the character at the limit gives way to '-' and opens the next line", "ab", x22 + "yzzz",
         {"ab: " + x22 + "-", "yzzz"}},
        {"a space at the limit stays and opens the next line too", "ab", x22 + " zzz", {"ab: " + x22 + " ", " zzz"}},
        {"a character followed by a space runs on over the space", "ab", x22 + "y zzz",
         {"ab: " + x22 + "y ", " zzz"}},
        {"a character at the limit runs on over a space before the end", "ab", x22 + "y ", {"ab: " + x22 + "y "}},
        {"every line after the first starts at 0 wide", "ab", x22 + "y" + Repeat('z', 27) + "w",
         {"ab: " + x22 + "-", "y" + Repeat('z', 25) + "-", "zzw"}},
        {"a prefix already at the limit pushes the first character over", Repeat('n', 25), "hi",
         {Repeat('n', 25) + ": -", "hi"}},
        {"a wide prefix before a space breaks after the space", Repeat('n', 25), "h i",
         {Repeat('n', 25) + ": h ", " i"}},
    };
    TestFont font(25.0f);
    for (const Case& c : cases) {
        cNetChat chat;
        ASSERT_EQ(chat.Init(8, 64, &font.font), 0);
        chat.ReceiveChatString(c.name.c_str(), c.text.c_str());
        EXPECT_EQ(Lines(chat), c.lines) << c.what;
        EXPECT_EQ(chat.mbIsDirty, 1) << c.what;
        chat.Purge();
    }
}

TEST(NetChatWrapping, LinesThatFillTheirStorageAreCutWhereTheyAreFull)
{
    TestFont font(1.0f);
    cNetChat chat;
    ASSERT_EQ(chat.Init(8, 10, &font.font), 0);
    chat.ReceiveChatString("bob", "0123456789abcdefghij");
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"bob: 01234", "56789abcde", "fghij"}));
    // A name longer than the line keeps what fits.
    chat.Purge();
    ASSERT_EQ(chat.Init(8, 10, &font.font), 0);
    chat.ReceiveChatString("averyverylongname", "ok");
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"averyveryl", "ok"}));
    chat.Purge();

    // Without a font nothing has a width: only full lines break.
    ASSERT_EQ(chat.Init(8, 6, nullptr), 0);
    chat.ReceiveChatString("al", "abcdefgh");
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"al: ab", "cdefgh"}));
    chat.Purge();
}

TEST(NetChatWrapping, ALineIsMeasuredAsItIsDrawnNotCharacterByCharacter)
{
    // Every character moves the pen 25 (10.0 scaled), but a space has no
    // ink: measured alone it would be 0 wide, and a line of words would
    // run on far past the limit. "ab: " and 11 "x " pairs make 26
    // characters, 260.0; the 27th reaches 270.0.
    TestFont font(25.0f);
    for (tTTGlyph* g = font.font.GetGlyph(' '); g; g = nullptr)
        g->mWidth = 0.0f;
    cNetChat chat;
    ASSERT_EQ(chat.Init(8, 120, &font.font), 0);
    std::string words;
    for (int i = 0; i < 20; ++i)
        words += "x ";
    chat.ReceiveChatString("ab", (words + "yz").c_str());
    std::string first = "ab: ";
    for (int i = 0; i < 11; ++i)
        first += "x ";
    const std::vector<std::string> lines = Lines(chat);
    ASSERT_GE(lines.size(), 2u);
    // The break falls on the 12th 'x' (a space follows it, so the line
    // runs on over that space), not after all 20 pairs.
    EXPECT_EQ(lines[0], first + "x ");
    chat.Purge();
}

TEST(NetChatWrapping, ACharacterWiderThanALineStillMovesOn)
{
    // 'W' alone is 400.0: a line that holds nothing else takes it.
    TestFont font(25.0f, 'W', 1000.0f);
    cNetChat chat;
    ASSERT_EQ(chat.Init(8, 64, &font.font), 0);
    chat.ReceiveChatString("ab", "WWa");
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"ab: -", "W-", "Wa"}));
    chat.Purge();
}

TEST(NetChatWrapping, BytesAboveSevenBitsAreMeasuredAsNegativeCharacters)
{
    // The byte 0xE9 widens to -23, the font's glyph for it 1000 wide.
    TestFont font(25.0f, -23, 1000.0f);
    cNetChat chat;
    ASSERT_EQ(chat.Init(8, 64, &font.font), 0);
    chat.ReceiveChatString("ab", "caf\xE9s");
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"ab: caf-", "\xE9s"}));
    chat.Purge();
}

TEST(NetChatRing, TheOldestLinesGiveWayAndReadingGoesOldestToNewest)
{
    TestFont font(25.0f);
    cNetChat chat;
    ASSERT_EQ(chat.Init(3, 32, &font.font), 0);
    for (int i = 1; i <= 5; ++i)
        chat.ReceiveChatString("p", std::to_string(i).c_str());
    EXPECT_EQ(chat.mnNumStrings, 3);
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"p: 3", "p: 4", "p: 5"}));
    // A second reading starts again at the oldest.
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"p: 3", "p: 4", "p: 5"}));
    // A line that is not of the ring reads nothing.
    cNetChatLine stranger;
    chat.GetFirstChatLine();
    EXPECT_EQ(chat.GetNextChatLine(&stranger), nullptr);
    EXPECT_EQ(chat.GetNextChatLine(nullptr), nullptr);
    // One message over several lines pushes out as many.
    chat.ReceiveChatString("p", (Repeat('x', 30)).c_str());
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"p: 5", "p: " + Repeat('x', 23) + "-", Repeat('x', 7)}));
    chat.Purge();
}

TEST(NetChatLife, AChatThatIsNotAliveHoldsAndSendsNothing)
{
    cNetChat chat;
    EXPECT_EQ(chat.GetFirstChatLine(), nullptr);
    EXPECT_EQ(chat.SendChatString("hello"), 1) << "before Init";
    chat.ReceiveChatString("p", "ignored");
    EXPECT_EQ(chat.mnNumStrings, 0);
    EXPECT_EQ(chat.mbIsDirty, 0);

    TestFont font(25.0f);
    ASSERT_EQ(chat.Init(4, 32, &font.font), 0);
    EXPECT_EQ(chat.GetFirstChatLine(), nullptr) << "no lines yet";
    chat.ReceiveChatString("p", "one");
    ASSERT_NE(chat.GetFirstChatLine(), nullptr);
    chat.Purge();
    EXPECT_EQ(chat.mbIsAlive, 0);
    EXPECT_EQ(chat.mLines, nullptr);
    EXPECT_EQ(chat.GetFirstChatLine(), nullptr);
    chat.ReceiveChatString("p", "after purge");
    EXPECT_EQ(chat.GetFirstChatLine(), nullptr);
    EXPECT_EQ(chat.SendChatString("hello"), 1) << "after Purge";
    chat.Purge();  // a second purge has nothing to free

    // A new Init starts over; one over a live ring frees the old ring first.
    ASSERT_EQ(chat.Init(2, 16, &font.font), 0);
    chat.ReceiveChatString("p", "two");
    ASSERT_EQ(chat.Init(2, 16, &font.font), 0);
    EXPECT_EQ(chat.GetFirstChatLine(), nullptr);
    chat.Purge();

    // Sizes that could hold nothing are refused.
    EXPECT_EQ(chat.Init(0, 16, &font.font), -1);
    EXPECT_EQ(chat.Init(4, 0, &font.font), -1);
    EXPECT_EQ(chat.mbIsAlive, 0);
}
