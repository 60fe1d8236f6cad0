#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/FEng/FEHash.h"

namespace {
struct NamedId {
    const char* name;
    unsigned int id;
};

// Ids that package data and the game store as numbers: the hash must give
// exactly these for the names.
const NamedId kStoredIds[] = {
    {"Init", 0x001744B3},           {"INIT", 0x001744B3},          {"Pad_Up", 0x72619778},
    {"Pad_Down", 0x911C0A4B},       {"Pad_Left", 0x9120409E},      {"Pad_Right", 0xB5971BF1},
    {"Pad_Accept", 0x406415E3},     {"Pad_Back", 0x911AB364},      {"Pad_Start", 0xB5AF2461},
    {"Pad_LTrigger", 0x5073EF13},   {"Pad_RTrigger", 0xD9FEEC59},  {"Pad_Button0", 0xC519BFBF},
    {"Pad_Button1", 0xC519BFC0},    {"Pad_Button2", 0xC519BFC1},   {"Pad_Button3", 0xC519BFC2},
    {"Pad_LTrigger_Held", 0x447315AF}, {"Pad_RTrigger_Held", 0x20AD4EB5}, {"Pad_UpRight", 0x6FD81B16},
    {"Pad_DownRight", 0xAB1A49C9},  {"Pad_DownLeft", 0x79891376},  {"Pad_UpLeft", 0x6FFB6F23},
    {"Button_Pressed", 0x0C407210}, {"Button_Enable", 0xB7DFCCA1}, {"Button_Disable", 0x5C7A5C2E},
    {"Button_SetActive", 0xD3D63FE2}, {"Button_Highlight", 0xABC08912}, {"Button_Unhighlight", 0x55D1E635},
    {"Scroll Up", 0xFB814F13},      {"Scroll Down", 0xE10814A6},   {"Scroll Left", 0xE10C4AF9},
    {"Scroll Right", 0x030471AC},   {"", 0xFFFFFFFF},
};
}  // namespace

TEST(FEHash, NamesGiveTheIdsStoredInPackages)
{
    for (const NamedId& c : kStoredIds)
        EXPECT_EQ(FEHashUpper(c.name), c.id) << c.name;
    static_assert(FEHashUpper("INIT") == 1524915u, "usable in constant expressions");
}

TEST(FEHash, OnlyAsciiLettersFold)
{
    EXPECT_EQ(FEHashUpper("pad_up"), FEHashUpper("PAD_UP"));
    // Bytes 0x80 and above are not folded and count as their unsigned value.
    EXPECT_NE(FEHashUpper("\xE9"), FEHashUpper("\xC9"));
    EXPECT_EQ(FEHashUpper("\xE9"), 0xFFFFFFFFu * 33u + 0xE9u);
    // '[' and '{' differ by 32 but are not letters.
    EXPECT_NE(FEHashUpper("{"), FEHashUpper("["));
}

TEST(FEHash, StricmpFoldsLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Menu", "MENU", 0}, {"menu", "menu", 0}, {"", "", 0},       {"a", "b", -1},
        {"B", "a", 1},       {"abc", "ab", 1},    {"ab", "abc", -1}, {"[", "{", -1},
    };
    for (const Case& c : cases) {
        int r = FEStricmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(FEHash, StrInStrMatchesAndKeepsTheEndOfTextRule)
{
    struct Case {
        const char* haystack;
        const char* needle;
        bool found;
    } cases[] = {
        {"main_menu", "menu", true},
        {"main_menu", "main", true},
        {"main_menu", "Menu", false},  // case-sensitive
        {"main_menu", "xyz", false},
        {"", "a", false},
        {"abc", "", false},
        // A comparison that runs into the end of the text counts as a match.
        {"options_men", "menu", true},
        {"m", "menu", true},
        // ... and so does reaching a byte of 0x80 or above.
        {"me\xC0nu", "menu", true},
        {"mex", "menu", false},
        // The first candidate fails, a later one matches.
        {"mmenu", "menu", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FEStrInStr(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
    EXPECT_FALSE(FEStrInStr(nullptr, "a"));
    EXPECT_FALSE(FEStrInStr("a", nullptr));
}

TEST(FEHash, CaseHelpers)
{
    EXPECT_EQ(FELowerCase('A'), 'a');
    EXPECT_EQ(FELowerCase('Z'), 'z');
    EXPECT_EQ(FELowerCase('['), '[');
    EXPECT_EQ(FEUpperCase('a'), 'A');
    EXPECT_EQ(FEUpperCase('z'), 'Z');
    EXPECT_EQ(FEUpperCase('{'), '{');
    EXPECT_EQ(FEUpperCase('1'), '1');
}
