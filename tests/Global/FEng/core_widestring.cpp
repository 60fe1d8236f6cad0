#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEWideString.h"

namespace {
// Null and empty both give an empty vector, so a test that must tell them apart checks GetString()
// as well. The cast to unsigned keeps a command character such as 0x8100 from comparing as a
// negative short.
std::vector<unsigned short> Chars(const short* s)
{
    std::vector<unsigned short> out;
    for (; s && *s; ++s)
        out.push_back(static_cast<unsigned short>(*s));
    return out;
}

// Goes through unsigned char so that byte 0xE9 becomes 0x00E9 and not 0xFFE9. The pointer is read
// at once, so it must not be null.
std::vector<unsigned short> Plain(const char* s)
{
    std::vector<unsigned short> out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

std::vector<unsigned short> Cat(std::vector<unsigned short> a, const std::vector<unsigned short>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(FEWideString, MarkupConvertsToCommandCharacters)
{
    struct Case {
        const char* source;
        std::vector<unsigned short> expected;
    } cases[] = {
        {"\\r\\", {0x8100}},
        {"\\q5\\", Plain("\\q5\\")},
        {"\\sr300\\", {0x872C}},
        {"\\sr255\\", {0x87FF}},
        {"end\\", Plain("end\\")},
        {"\\cseta128\\", {0xC380}},
        {"\\cset7\\", {0xC207}},
        {"\\cmod\\\\cadd\\", {0xC100, 0xC400}},
        {"\\wa9\\\\w8\\\\a7\\", {0x8609, 0x8508, 0x8407}},
        {"\\sg1\\\\sb2\\\\g3\\\\b4\\", {0x8801, 0x8902, 0x8203, 0x8304}},
        {"\\R1\\", Plain("\\R1\\")},  // keywords are lower case
        {"\\r12x\\", Plain("\\r12x\\")},
        {"a\\\\r\\", Cat(Plain("a\\"), {0x8100})},
        {"Goal \\sr255\\scored", Cat(Cat(Plain("Goal "), {0x87FF}), Plain("scored"))},
        {"", {}},
    };
    for (const Case& c : cases) {
        FEWideString s;
        // Unknown or unclosed markup still returns true, so the result does not tell whether a
        // command was found.
        EXPECT_TRUE(s.ConvertToSpecial(c.source)) << c.source;
        EXPECT_EQ(Chars(s.GetString()), c.expected) << c.source;
    }
    FEWideString goal;
    goal.ConvertToSpecial("Goal \\sr255\\scored");
    // Five characters of "Goal ", one command and six of "scored" make 12.
    EXPECT_EQ(goal.GetLength(), 12u);
}

TEST(FEWideString, WideSourceConvertsAlikeAndNullGivesEmpty)
{
    FEWideString src("x\\b16\\y");
    FEWideString s;
    EXPECT_TRUE(s.ConvertToSpecial(src.GetString()));
    EXPECT_EQ(Chars(s.GetString()), (std::vector<unsigned short>{'x', 0x8310, 'y'}));
    // The cast picks the wide overload, since a bare nullptr would fit both. Null leaves a real
    // but empty buffer here, whereas assigning null keeps the old text.
    EXPECT_TRUE(s.ConvertToSpecial(static_cast<const short*>(nullptr)));
    ASSERT_NE(s.GetString(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
}

TEST(FEWideString, AssignmentsAndTheLengthLimit)
{
    FEWideString s;
    // A default-constructed string has no buffer at all, so readers of GetString() must expect
    // null.
    EXPECT_EQ(s.GetString(), nullptr);
    s = "abc";
    EXPECT_EQ(Chars(s.GetString()), Plain("abc"));
    s = static_cast<const char*>(nullptr);  // changes nothing
    EXPECT_EQ(Chars(s.GetString()), Plain("abc"));
    s = "\xE9";  // a byte becomes its value 0..255
    EXPECT_EQ(Chars(s.GetString()), (std::vector<unsigned short>{0xE9}));

    std::string longest(FE_WIDESTRING_MAX_LENGTH, 'm');
    EXPECT_TRUE(s.Assign(longest.c_str()));
    EXPECT_EQ(s.GetLength(), 2047u);
    std::string tooLong(FE_WIDESTRING_MAX_LENGTH + 1, 'n');
    EXPECT_FALSE(s.Assign(tooLong.c_str()));
    EXPECT_EQ(s.GetLength(), 2047u);  // unchanged
    // A cut-off copy of the refused text would also be 2047 long, so the first character is what
    // proves that the old text survived.
    EXPECT_EQ(static_cast<char>(s.GetString()[0]), 'm');
    // Without markup nothing shrinks, so 2048 characters stay over the limit and conversion fails
    // as Assign does.
    EXPECT_FALSE(s.ConvertToSpecial(tooLong.c_str()));
    // Markup shrinks the text: 2048 source characters that convert to fewer fit.
    std::string marked = "\\r\\" + std::string(2044, 'k');
    EXPECT_TRUE(s.ConvertToSpecial(marked.c_str()));
    EXPECT_EQ(s.GetLength(), 2045u);

    FEWideString copy(s);
    EXPECT_EQ(copy.GetLength(), 2045u);
    // Each string has a buffer of its own, so changing one cannot alter the other.
    EXPECT_NE(copy.GetString(), s.GetString());
    FEWideString none;
    copy = none;  // a source without a buffer changes nothing
    EXPECT_EQ(copy.GetLength(), 2045u);
}

TEST(FEWideString, BuffersGoBackToThePool)
{
    // The pool is shared by the whole program, so the test compares with the count at its start
    // and does not expect zero.
    unsigned before = s_WideStringPool.GetNumNodes();
    {
        FEWideString a("first");
        FEWideString b("second");
        // Replacing a text must not leave its old buffer behind, or the final count would stay
        // above the first.
        a = "a longer text than before";
        EXPECT_GE(s_WideStringPool.GetNumNodes(), 1u);
    }
    EXPECT_EQ(s_WideStringPool.GetNumNodes(), before);
}

TEST(FEWideString, BoundedCopies)
{
    short dst[8];
    // The filler shows which elements a copy has written.
    for (short& c : dst)
        c = 0x7777;
    // The bound counts the terminator: 4 leaves room for "abc" and the zero.
    CopyString(dst, "abcdefghij", 4);
    EXPECT_EQ(Chars(dst), Plain("abc"));
    EXPECT_EQ(dst[4], 0x7777);  // nothing past the bound
    // This differs from FEWideString, which widens bytes as unsigned: 0x80 becomes 0xFF80 here.
    CopyString(dst, "\x80\xFF", 8);  // bytes widen as signed
    EXPECT_EQ(static_cast<unsigned short>(dst[0]), 0xFF80);
    EXPECT_EQ(static_cast<unsigned short>(dst[1]), 0xFFFF);
    CopyString(dst, static_cast<const char*>(nullptr), 8);
    EXPECT_EQ(dst[0], 0);
    dst[0] = 5;
    // With a bound of 0 there is no room even for the terminator, so the 5 must stay.
    CopyString(dst, "abc", 0);
    EXPECT_EQ(dst[0], 5);
    CopyString(static_cast<short*>(nullptr), "abc", 4);

    short wide[] = {'w', 'x', 'y', 'z', 0};
    CopyString(dst, wide, 3);
    EXPECT_EQ(Chars(dst), Plain("wx"));
    CopyString(dst, wide);
    EXPECT_EQ(Chars(dst), Plain("wxyz"));
    EXPECT_EQ(GetStringLength(wide), 4u);
    EXPECT_EQ(GetStringLength(nullptr), 0u);
}

TEST(FEColor, PackingClampsAndUnpacks)
{
    // The packed order from the high byte down is alpha, red, green, blue, so 0x80 is the alpha of
    // 128.
    FEColor c(0x80FF0000u);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 128);
    EXPECT_EQ(static_cast<unsigned int>(c), 0x80FF0000u);
    // Components are held unclamped and limited to 0..255 on packing: 300 becomes FF and -5
    // becomes 00. In the second case 30, 0, 10 and 20 give 1E, 00, 0A and 14.
    struct Case {
        FEColor colour;
        unsigned int packed;
    } cases[] = {
        {FEColor(300, 0, 0, 255), 0xFFFF0000u},
        {FEColor(-5, 10, 20, 30), 0x1E000A14u},
        {FEColor(1, 2, 3, -1), 0x00010203u},
    };
    for (const Case& k : cases)
        EXPECT_EQ(static_cast<unsigned int>(k.colour), k.packed);
    FEColor sum(10, 20, 30, 40);
    // Sums and differences are not clamped, so 10 + 250 stays 260 and 20 - 30 stays -10.
    sum += FEColor(250, -30, 0, 1);
    EXPECT_EQ(sum, FEColor(260, -10, 30, 41));
    EXPECT_EQ(FEColor(5, 5, 5, 5) - FEColor(10, 0, 5, 1), FEColor(-5, 5, 0, 4));
}

TEST(FEColor, ModulateTruncatesOnTheUnitScale)
{
    // Each product is divided by 255, so white times white stays 255, and 128 * 128 / 255 = 64.25
    // gives 64.
    struct Case {
        FEColor a, b, expected;
    } cases[] = {
        {FEColor(255, 128, 0, 255), FEColor(128, 255, 255, 128), FEColor(128, 128, 0, 128)},
        {FEColor(255, 255, 255, 255), FEColor(255, 255, 255, 255), FEColor(255, 255, 255, 255)},
        // Inputs are clamped to 0..255 first.
        {FEColor(400, -20, 128, 64), FEColor(255, 255, 128, 64), FEColor(255, 0, 64, 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Modulate(c.b), c.expected);
}

TEST(FEColor, WideStringCommandsDriveTheColour)
{
    const FEColor base(200, 100, 50, 255);
    // Commands 0x81 to 0x84 set one component each, 0x85 sets the three colours and 0x86 all four,
    // while 0x87 to 0x89 set one colour and zero the other two. Mode 0xC100 multiplies with the
    // base (200 * 128 / 255 gives 100), 0xC200 takes the current colour but the base's alpha,
    // 0xC300 takes all of the current colour, and 0xC400 adds without a clamp, hence alpha 510.
    struct Case {
        std::vector<unsigned short> commands;
        FEColor current;
        FEColor out;
        unsigned int modeHigh;
    } cases[] = {
        // The default mode modulates the base by the current colour.
        {{0x8780}, FEColor(128, 0, 0, 255), FEColor(100, 0, 0, 255), 0xC100},
        {{0xC200, 0x8810}, FEColor(0, 16, 0, 255), FEColor(0, 16, 0, 255), 0xC200},
        {{0xC300, 0x8640}, FEColor(64, 64, 64, 64), FEColor(64, 64, 64, 64), 0xC300},
        {{0xC400, 0x8505}, FEColor(5, 5, 5, 255), FEColor(205, 105, 55, 510), 0xC400},
        {{0xC200, 0x8401}, FEColor(255, 255, 255, 1), FEColor(255, 255, 255, 255), 0xC200},
        {{0xC300, 0x8101, 0x8202, 0x8303}, FEColor(1, 2, 3, 255), FEColor(1, 2, 3, 255), 0xC300},
        {{0xC300, 0x89AA}, FEColor(0, 0, 0xAA, 255), FEColor(0, 0, 0xAA, 255), 0xC300},
    };
    for (const Case& c : cases) {
        FEColor current(255, 255, 255, 255);
        FEColor out;
        unsigned int mode = 0;
        // Current colour and mode carry over from one command to the next, so the order of the
        // characters matters.
        for (unsigned short ch : c.commands)
            HandleWideStringCommand(static_cast<short>(ch), out, current, base, mode);
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(mode & 0xFFFF, c.modeHigh);
        // A command is a negative short, so 0xC100 widens to 0xFFFFC100; comparisons with a plain
        // command value need the mask used above.
        EXPECT_EQ(mode >> 16, 0xFFFFu);  // held sign-extended
    }
}

namespace {
const short kHello[] = {'H', 'i', 0};
// Separates two failures: null with loaded true means the text is missing, while loaded false
// means there are no texts to search.
const short* FakeLookup(unsigned int hash, bool& loaded)
{
    loaded = hash != FEHashUpper("NOLOCALE");
    return hash == FEHashUpper("HELLO") ? kHello : nullptr;
}
}  // namespace

TEST(FEString, TextsLookedUpOrSetAsTyped)
{
    FEString s;
    EXPECT_EQ(s.Type, FE_String);
    s.SetString("\\sr255\\");
    EXPECT_EQ(Chars(s.GetString()), Plain("\\sr255\\"));  // no conversion

    // The hook is global, so it is saved here and restored below. Only EXPECT checks stand
    // between, because a failed ASSERT would return early and leave the fake in place.
    FELookupStringFn saved = gFELookupString;
    gFELookupString = FakeLookup;
    s.SetLookupID("hello");  // lookup type 0: text unchanged
    EXPECT_EQ(Chars(s.GetString()), Plain("\\sr255\\"));
    // Changing the type looks up the ID already stored, so no second SetLookupID is needed.
    // "hello" finds the text because the hash ignores case.
    s.SetLookupType(1);
    EXPECT_EQ(Chars(s.GetString()), Plain("Hi"));
    s.SetLookupID("Missing");
    char expect[64];
    // The placeholder shows the hash, not the name, and starts with the 0x87FF command character.
    std::snprintf(expect, sizeof expect, "ID 0x%08X MISSING", FEHashUpper("Missing"));
    EXPECT_EQ(Chars(s.GetString()), Cat({0x87FF}, Plain(expect)));
    s.SetLookupID("NoLocale");
    EXPECT_EQ(Chars(s.GetString()), Cat({0x87FF}, Plain("Locale File Not Loaded")));
    s.SetLookupID(nullptr);
    EXPECT_EQ(s.LookupHash, 0u);
    gFELookupString = saved;

    s.SetString("copy me");
    s.Justification = 2;
    s.Leading = -3;
    // The clone copies settings and text but gets its own buffer and its own GUID. It belongs to
    // the caller, who deletes it below.
    FEObject* c = s.Clone();
    ASSERT_EQ(c->Type, FE_String);
    FEString* cs = static_cast<FEString*>(c);
    EXPECT_EQ(Chars(cs->GetString()), Plain("copy me"));
    EXPECT_NE(cs->GetString(), s.GetString());
    EXPECT_EQ(cs->LookupType, 1);
    EXPECT_EQ(cs->Justification, 2);
    EXPECT_EQ(cs->Leading, -3);
    EXPECT_NE(cs->GUID, s.GUID);
    delete c;
}
