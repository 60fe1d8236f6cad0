// The locale table read from its file, damaged files refused, and the game
// texts' small formatters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/FELocaleManager.h"
#include "Global/src/fe/FEStrings.h"
#include "host/ee/ee.h"
#include "tests/Global/fe/ArchiveTestSupport.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/FEResourceFiles.h"

namespace {

using archivetest::Word;

// Written from the file's table: D, N, filler up to D, the ids, the texts.
Bytes HandMade(uint32_t d, const std::vector<std::pair<uint32_t, std::u16string>>& texts)
{
    Bytes b;
    Word(b, d);
    Word(b, uint32_t(texts.size()));
    // The filler runs from byte 8, after the two header words, up to D, so with d = 20 there are
    // twelve bytes of 0xAA. They are not zero, so a reader that took the ids from byte 8 instead
    // of from D would find wrong ones. d must be at least 8, since a smaller one would cut the
    // header short.
    b.resize(d, 0xAA);
    for (const auto& t : texts)
        Word(b, t.first);
    for (const auto& t : texts) {
        for (char16_t c : t.second) {
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
        }
        b.push_back(0);
        b.push_back(0);
        // Padding is measured from D, not from the start of the file. An empty text is two bytes
        // of terminator and gets two more, so the next text starts on a 4-byte step.
        if ((b.size() - d) % 4)
            b.resize(b.size() + 2, 0);
    }
    return b;
}

// A null pointer gives an empty string, so a missing id fails a comparison instead of crashing. It
// also means that null and an empty text look alike here, and a test that must tell them apart has
// to look at the pointer itself.
std::u16string Text(const short* s)
{
    std::u16string out;
    for (; s != nullptr && *s; ++s)
        out.push_back(char16_t(static_cast<unsigned short>(*s)));
    return out;
}

}  // namespace

class ResLocaleTest : public archivetest::ArchiveDiscTest {
protected:
    // The same bytes go under two names, so that a test can load them by path or through the
    // language's own file name.
    void Use(const Bytes& file) { UseDisc({{"FE/LOCALE/LOC2004.LEN", file}, {"FE/LOCALE/X.BIN", file}}); }
    FELocaleManager table;
};

TEST_F(ResLocaleTest, TextsAreFoundByTheirIds)
{
    // "odd" and its terminator fill 8 bytes: the next text follows directly;
    // "even" needs one 16-bit filler.
    Use(HandMade(20, {{7, u"odd"}, {9, u"even"}, {7, u"second seven"}, {11, u""}, {0x80000000u, u"\u00e9t\u00e9"}}));
    ASSERT_TRUE(table.Load("FE/LOCALE/X.BIN"));
    EXPECT_EQ(table.m_uNodeCount, 5u);
    EXPECT_EQ(Text(table.GetStringFromHashID(7)), u"odd");          // the first of equal ids
    EXPECT_EQ(Text(table.GetStringFromHashID(9)), u"even");
    EXPECT_EQ(Text(table.GetStringFromHashID(0x80000000u)), u"\u00e9t\u00e9");
    // An empty text is still found: its pointer leads to a terminator, while an unknown id such as
    // 12 gives null.
    ASSERT_NE(table.GetStringFromHashID(11), nullptr);
    EXPECT_EQ(table.GetStringFromHashID(11)[0], 0);
    EXPECT_EQ(table.GetStringFromHashID(12), nullptr);
    // The casts make the distances count in bytes: "odd" takes 6 + 2 = 8, "even" takes 8 + 2 + 2 =
    // 12.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(table.m_iStringArray[1]) -
                  reinterpret_cast<const uint8_t*>(table.m_iStringArray[0]), 8);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(table.m_iStringArray[2]) -
                  reinterpret_cast<const uint8_t*>(table.m_iStringArray[1]), 12);
}

TEST_F(ResLocaleTest, AnEmptyFileLoadsAndFindsNothing)
{
    Use(HandMade(8, {}));
    ASSERT_TRUE(table.LoadLocaleFile(LOC_ENGLISH));
    EXPECT_EQ(table.m_bFileLoaded, 1);
    EXPECT_EQ(table.GetStringFromHashID(0), nullptr);
    // Not on this disc: the table stays as it was.
    EXPECT_FALSE(table.LoadLocaleFile(LOC_FRENCH));
    // The flag follows the last attempt, so a failed load clears it even after an earlier one
    // succeeded.
    EXPECT_EQ(table.m_bFileLoaded, 0);
    EXPECT_FALSE(table.LoadLocaleFile(LOC_MAXIMUM));
}

TEST_F(ResLocaleTest, DamagedFilesAreRefusedAndTheTableKept)
{
    eeSetWarningsQuiet(true);
    // The good file is 36 bytes: header to 8, ids to 16, "one" to 24, "two!" to 36. Its last four
    // bytes are the final terminator and its filler, so cutting them leaves "two!" running into
    // the end of the file.
    const Bytes good = HandMade(8, {{1, u"one"}, {2, u"two!"}});
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"shorter than its header", Bytes(good.begin(), good.begin() + 6)},
        {"D below the header", good},
        {"D past the end", good},
        {"more ids than the file holds", good},
        {"a text without its terminator", Bytes(good.begin(), good.end() - 4)},
        {"fewer texts than ids", good},
    };
    // The patches go by position in the table above, so a case added in the middle shifts them.
    // Here D becomes 4, inside the 8-byte header.
    cases[1].file[0] = 4;
    cases[2].file[0] = 200;
    // With N = 255 the ids alone would need 1020 bytes, and only 28 follow D.
    cases[3].file[4] = 0xFF;
    cases[5].file[4] = 3;   // three ids: the third id's word is the first text
    for (const Case& c : cases) {
        UseDisc({{"FE/LOCALE/GOOD.BIN", good}, {"FE/LOCALE/BAD.BIN", c.file}});
        // A fresh table for each case first takes the good file, so "two!" found afterwards can
        // only have outlived the refused load.
        FELocaleManager t;
        ASSERT_TRUE(t.Load("FE/LOCALE/GOOD.BIN")) << c.what;
        EXPECT_FALSE(t.Load("FE/LOCALE/BAD.BIN")) << c.what;
        EXPECT_EQ(Text(t.GetStringFromHashID(2)), u"two!") << c.what;
    }
}

TEST(ResLocaleDisc, TheTestDiscsEnglishTextsLoad)
{
    StartOnTestDiscTree();
    FELocaleManager::Initialize();
    FELocaleManager* table = FELocaleManager::mpFELocaleManager;
    ASSERT_TRUE(table->LoadLocaleFile(LOC_ENGLISH));
    for (const auto& [key, text] : FELocaleTexts()) {
        // Each character becomes one 16-bit unit with no decoding, which is right only while the
        // texts are plain ASCII.
        std::u16string wide(text.begin(), text.end());
        EXPECT_EQ(Text(table->GetStringFromHashID(FEHashUpper(key.c_str()))), wide) << key;
    }
    LeaveTestDiscTree();
}

TEST(ResTexts, OrdinalSuffixes)
{
    const struct {
        unsigned n;
        // 11 to 13 take "th" in spite of their last digit, while 21, 22, 31 and 101 follow it
        // again.
        const char* suffix;
    } cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},   {11, "th"},  {12, "th"}, {13, "th"},
                 {19, "th"}, {20, "th"}, {21, "st"}, {22, "nd"},  {31, "st"},  {0, "th"},  {101, "st"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetNumberPostfix(c.n), c.suffix) << c.n;
}

TEST(ResTexts, TablesAreBuiltFromTheNamedTexts)
{
    EXPECT_STREQ(gPeriodStrings[0], "1ST PERIOD");
    EXPECT_STREQ(gPeriodStrings[3], "OVERTIME");
    // EXPECT_EQ on C strings compares addresses: the table must point at the named text itself,
    // not at an equal copy.
    EXPECT_EQ(gPeriodStrings[0], str_FirstPeriod);
    EXPECT_STREQ(str_LineNameStrings[3], "4th");
    EXPECT_STREQ(str_LineNameStrings[10], "PK2");
    EXPECT_STREQ(RecordStrings[0], "MOST VICTORIOUS");
    EXPECT_STREQ(RecordStrings[35], "OWN THE ICE");
    EXPECT_EQ(PenaltyTextMapper::msMap[6].text, str_OL_PENALTY_FIGHTING);
}

TEST(ResTexts, PenaltyTextsGetTheirMinutesUnderFullLengthPeriods)
{
    cDBGame* saved = cDBGame::mDBGameInstance;
    cDBGame db;
    tGameSettings settings{};
    db.mGameSettings = &settings;
    cDBGame::mDBGameInstance = &db;
    const struct {
        ePenaltyReason reason;
        int clockType, periodLength;
        const char* text;
    } cases[] = {
        {ePR_FIGHTING, 0, 20, "Fighting (5:00)"},
        {ePR_ROUGHING, 0, 20, "Roughing (2:00)"},
        {ePR_GOALIE_INTERFERENCE, 1, 5, "Goalie Interference (2:00)"},
        {ePR_CROSSCHECK, 0, 5, "Crosschecking"},
        {ePR_NUM_PENALTY_REASONS, 0, 5, "?"},
        {ePR_NUM_PENALTY_REASONS, 0, 20, "? (2:00)"},
    };
    // Minutes appear with a period length of 20, or with clockType 1 at length 5, but not with
    // clockType 0 at length 5. A reason outside the table reads "?" and follows the same rule.
    for (const auto& c : cases) {
        settings.clockType = uint8_t(c.clockType);
        settings.periodLength = uint8_t(c.periodLength);
        char out[64];
        EXPECT_EQ(PenaltyTextMapper::GetPenaltyText(c.reason, out, sizeof out), out);
        EXPECT_STREQ(out, c.text);
    }
    // A small buffer gets what fits, terminated.
    settings.periodLength = 20;
    char small[8];
    // Filled with 'x', the buffer has no zero byte of its own, so the terminator after the seven
    // letters must come from the call.
    std::memset(small, 'x', sizeof small);
    PenaltyTextMapper::GetPenaltyText(ePR_INTERFERENCE, small, sizeof small);
    EXPECT_STREQ(small, "Interfe");
    // settings was declared after db and is destroyed before it, so db must let go of it here. The
    // global must likewise stop pointing at db before this function returns.
    db.mGameSettings = nullptr;
    cDBGame::mDBGameInstance = saved;
}
