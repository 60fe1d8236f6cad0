/*
 * Checks the string helpers and the debug helpers against fixed inputs and exact results. Many of
 * the string tests walk a table of cases and name the failing input in the message. Comparison
 * results are checked by value and not just by sign, so a change that keeps the ordering can still
 * fail here. The debug tests cover the limits of valid pointers, the conversion of ticks to
 * milliseconds and the death of the program on a break.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bWare/inc/bDebug.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"

namespace {

// The hash starts at 0xFFFFFFFF and takes each byte as hash * 33 + byte, modulo 2^32. For "ab",
// 'a' gives 0xFFFFFFDF + 0x61 = 0x40, then 0x40 * 33 + 0x62 = 0x8A2.
TEST(bStringHash, KnownValues) {
    struct {
        const char* s;
        unsigned int hash;
    } const cases[] = {
        {"", 0xFFFFFFFFu},
        {"abc", 0x00011D45u},
        // 0xFFFFFFFF * 33 = 0xFFFFFFDF (mod 2^32); + 'A'.
        {"A", 0x00000020u},
        {"ab", 0x000008A2u},
        // Bytes are taken unsigned: + 255, not - 1.
        {"\xff", 0x000000DEu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bStringHash(c.s), c.hash) << '"' << c.s << '"';
    }
    // No case folding and no separator handling.
    EXPECT_NE(bStringHash("ABC"), bStringHash("abc"));
    EXPECT_NE(bStringHash("A/B"), bStringHash("A\\B"));
}

TEST(bStrings, LengthAndCopy) {
    EXPECT_EQ(bStrLen(nullptr), 0);
    EXPECT_EQ(bStrLen(""), 0);
    EXPECT_EQ(bStrLen("hockey"), 6);

    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(bStrCpy(buffer, "abc"), buffer);
    EXPECT_STREQ(buffer, "abc");
    // The terminator lands at index 3, and the byte after it must keep its old value.
    EXPECT_EQ(buffer[4], 'X');
}

TEST(bStrings, NCopyNeverPadsNorTerminatesAFullCopy) {
    struct {
        int n;
        const char expected[7];
    } const cases[] = {
        {0, "XXXXXX"},
        {2, "abXXXX"},
        {3, "abcXXX"},
        // The terminator is copied, nothing after it.
        {5, {'a', 'b', 'c', 0, 'X', 'X', 0}},
    };
    for (const auto& c : cases) {
        char buffer[7] = "XXXXXX";
        EXPECT_EQ(bStrNCpy(buffer, "abc", c.n), buffer);
        // Compares all seven bytes with memcmp, since a string comparison would stop at the
        // terminator copied into the middle of the last case.
        EXPECT_EQ(std::memcmp(buffer, c.expected, sizeof buffer), 0) << "n = " << c.n;
    }
}

TEST(bStrings, Compare) {
    EXPECT_EQ(bStrCmp("abc", "abc"), 0);
    EXPECT_EQ(bStrCmp("a", "b"), -1);
    EXPECT_EQ(bStrCmp("b", "a"), 1);
    // The shorter string supplies its terminator, so the result is 0 - 'c' = -99.
    EXPECT_EQ(bStrCmp("ab", "abc"), -'c');
    EXPECT_EQ(bStrCmp("abc", "ab"), 'c');
    // Characters are signed: 0xE9 is below 'a'.
    EXPECT_EQ(bStrCmp("\xe9", "a"), -23 - 'a');

    EXPECT_EQ(bStrICmp("Hello", "hELLO"), 0);
    EXPECT_EQ(bStrICmp("a", "B"), 'A' - 'B');
    // Shows that letters are folded to upper case: folding to lower case would give -'d' = -100
    // and not -68.
    EXPECT_EQ(bStrICmp("abc", "ABCD"), -'D');
}

// At the first difference the result depends on whether either string goes on after it. "abc"
// against "ab" differs at index 2, where 'c' meets the terminator and neither goes on, so the
// result is 'c' - 0 = 99.
TEST(bStrings, NCompareReturnValues) {
    struct {
        const char* a;
        const char* b;
        int n;
        int expected;
    } const cases[] = {
        {"abc", "abd", 2, 0},
        {"abc", "abd", 0, 0},
        {"ab", "ab", 10, 0},
        // Neither continues past the difference: the difference itself.
        {"abc", "abd", 3, 'c' - 'd'},
        {"abc", "ab", 5, 'c'},
        {"ab", "abc", 5, -'c'},
        // a continues after the difference: 1, although 'a' < 'b'.
        {"ax", "bx", 2, 1},
        {"ax", "b", 2, 1},
        // Only b continues: -1, although 'b' > 'a'.
        {"b", "ax", 2, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bStrNCmp(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b << " / " << c.n;
    }
}

TEST(bStrings, Concatenate) {
    char buffer[16];
    EXPECT_EQ(bStrCat(buffer, "ab", "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");
    // The destination is also the first source, so the text already there must survive while "ef"
    // is appended.
    EXPECT_STREQ(bStrCat(buffer, buffer, "ef"), "abcdef");
    EXPECT_STREQ(bStrCat(buffer, "", ""), "");
}

TEST(bStrings, CaseOfAsciiLettersOnly) {
    EXPECT_EQ(bToUpper('a'), 'A');
    EXPECT_EQ(bToUpper('z'), 'Z');
    EXPECT_EQ(bToLower('A'), 'a');
    EXPECT_EQ(bToLower('Z'), 'z');
    const char unchanged[] = {'A', '`', '{', '@', '[', '1', '\xe9', '\xc9', 0};
    // Starts at the second entry, because 'A' is a letter and bToLower does change it. The
    // punctuation marks are the direct neighbours of the two letter ranges.
    for (const char* p = unchanged + 1; *p != 0; ++p) {
        EXPECT_EQ(bToUpper(*p), *p);
        EXPECT_EQ(bToLower(*p), *p);
    }
    EXPECT_EQ(bToUpper('A'), 'A');
    EXPECT_EQ(bToLower('a'), 'a');
}

TEST(bStrings, ToLongTakesLeadingDigitsOnly) {
    // A sign or a space counts as a non-digit and ends the number before it starts, giving 0. The
    // last value is one more than a signed 32-bit integer can hold.
    struct {
        const char* s;
        long value;
    } const cases[] = {
        {"123abc", 123}, {"007", 7}, {"-5", 0}, {"+5", 0}, {" 5", 0}, {"", 0}, {"x9", 0}, {"2147483648", 2147483648L},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bStrToLong(c.s), c.value) << '"' << c.s << '"';
    }
}

// Both ends of the valid range are tested from each side: 0x80000 and 0x7FFFFFFFFFFF are the first
// and last addresses accepted.
TEST(bDebug, ValidPointers) {
    int local = 0;
    static int global = 0;
    EXPECT_FALSE(bIsValidPointer(nullptr));
    EXPECT_FALSE(bIsValidPointer(reinterpret_cast<void*>(0x7FFFF)));
    EXPECT_TRUE(bIsValidPointer(reinterpret_cast<void*>(0x80000)));
    EXPECT_TRUE(bIsValidPointer(&local));
    EXPECT_TRUE(bIsValidPointer(&global));
    EXPECT_TRUE(bIsValidPointer(reinterpret_cast<void*>(0x00007FFFFFFFFFFFull)));
    EXPECT_FALSE(bIsValidPointer(reinterpret_cast<void*>(0x0000800000000000ull)));
    EXPECT_FALSE(bIsValidPointer(reinterpret_cast<void*>(~0ull)));
}

TEST(bDebug, TickerDifferenceInMilliseconds) {
    // 300000 ticks make one millisecond, so 150000000 ticks are 500. In the wrap case the start
    // lies 150000 ticks before zero and the end 150000 after it, again 300000 in all.
    EXPECT_FLOAT_EQ(bGetTickerDifference(0, 300000), 1.0f);
    EXPECT_FLOAT_EQ(bGetTickerDifference(1000, 1000 + 150000000), 500.0f);
    // Across the counter's wrap.
    EXPECT_FLOAT_EQ(bGetTickerDifference(0xFFFFFFFFu - 149999u, 150000u), 1.0f);
    EXPECT_FLOAT_EQ(bGetTickerDifference(5, 5), 0.0f);

    unsigned int before = bGetTicker();
    // Lets time pass between the two readings, so that the difference can be required to be above
    // zero.
    eeWaitVBlank();
    unsigned int after = bGetTicker();
    EXPECT_GT(bGetTickerDifference(before, after), 0.0f);
}

TEST(bDebug, MonitorVersionOnlyWithHostLink) {
    EXPECT_EQ(bGetMonitorVersion(), eeGetConfig().hostLink ? 3 : 0);
}

TEST(bDebugDeathTest, BreakStopsTheProgram) {
    // The threadsafe style runs the test program afresh for the death check instead of carrying on
    // in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(bBreak(), "breakpoint trap");
}

}  // namespace
