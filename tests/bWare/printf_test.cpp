/*
 * Checks a printf family against exact text and exact character counts, including where its
 * results differ from the standard library's. Most tests build a table whose entries are formatted
 * as the table is made, through a helper that runs both the writing and the counting-only form; a
 * shared loop then compares text and length. The remaining tests call the functions directly to
 * look at cut-off output, stored counts and the console line buffer. That buffer is global and
 * keeps the last line, so it has to be read before the next console print.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bVector.h"

namespace {

struct Formatted {
    std::string text;
    int count;
};

// Formats into a large buffer, and checks on the way that the counting-only
// form agrees on the length.
Formatted Format(const char* format, ...) {
    char buffer[1024];
    // The fill makes a character that was counted but never written show up as '#' in the text.
    std::memset(buffer, '#', sizeof buffer);
    va_list args;
    va_start(args, format);
    // Formatting uses up the argument list, so the second pass needs its own copy, made before the
    // first pass starts.
    va_list again;
    va_copy(again, args);
    int count = bVSPrintf(buffer, format, args);
    int counted = bVSNPrintf(nullptr, 0, format, again);
    va_end(again);
    va_end(args);
    EXPECT_EQ(count, counted) << "format " << format;
    // The text is cut by the returned count, not at the terminator. A count that is negative or
    // does not fit the buffer gives an empty text, so nothing outside the buffer is read.
    return {std::string(buffer, count >= 0 && count < 1024 ? count : 0), count};
}

// The result is stored already formatted; the format string is kept for the failure message.
struct Case {
    const char* format;
    Formatted got;
    const char* expected;
};

// The arguments are formatted right where the entry is written, so they need not be stored.
// __VA_OPT__ drops the comma when a format takes no arguments.
#define CASE(expected, format, ...) Case{format, Format(format __VA_OPT__(, ) __VA_ARGS__), expected}

// The returned count is compared with the expected length as well, since a right text could still
// come with a wrong count.
void CheckCases(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(cases[i].got.text, cases[i].expected) << "format \"" << cases[i].format << "\"";
        EXPECT_EQ(cases[i].got.count, static_cast<int>(std::strlen(cases[i].expected)))
            << "format \"" << cases[i].format << "\"";
    }
}

TEST(bPrintf, Integers) {
    // With h the value is cut to 16 bits: 70000 - 65536 = 4464, and 65537 becomes 1. The 0x prefix
    // counts towards the width, so %#06x of 26 has four digits after it, and the value 0 gets no
    // prefix. A negative width passed for '*' means left-justified, so -4 gives "7   ".
    const Case cases[] = {
        CASE("7   |", "%-4d|", 7),
        CASE("00ff", "%04x", 255),
        CASE("-42", "%d", -42),
        CASE("-2147483648", "%d", std::numeric_limits<int>::min()),
        CASE("+5 5", "%+d% d", 5, 5),
        CASE("-0042", "%05d", -42),
        CASE("   -42", "%6i", -42),
        CASE("007", "%.3d", 7),
        CASE("-005", "%.3d", -5),
        // A given precision turns zero padding off.
        CASE("  007", "%05.3d", 7),
        // Precision 0 and the value 0 give no digits at all.
        CASE("[]", "[%.0d]", 0),
        CASE("[   ]", "[%3.0d]", 0),
        CASE("4464", "%hd", 70000),
        CASE("1", "%hu", 65537),
        CASE("4294967295", "%u", 4294967295u),
        CASE("7", "%ld", 7),
        CASE("10 010 0", "%o %#o %#o", 8, 8, 0),
        CASE("101", "%b", 5),
        CASE("BEEF beef", "%X %x", 0xBEEF, 0xBEEF),
        CASE("0 0x1a 0XFF", "%#x %#x %#X", 0, 26, 255),
        CASE("0x001a", "%#06x", 26),
        CASE("7    |", "%-05d|", 7),
        CASE("   7", "%*d", 4, 7),
        CASE("7   |", "%*d|", -4, 7),
    };
    CheckCases(cases, std::size(cases));
}

// Pointers print in capitals without a prefix, filled with zeros to eight digits, and longer ones
// keep all their digits. A null string and a very low address each give a fixed text instead of
// being read. Zero padding applies to strings too.
TEST(bPrintf, PointersCharactersAndStrings) {
    char text[] = "abc";
    const Case cases[] = {
        CASE("00001234", "%p", reinterpret_cast<void*>(0x1234)),
        CASE("123456789ABC", "%p", reinterpret_cast<void*>(0x123456789ABCull)),
        CASE("A", "%c", 'A'),
        CASE("  A|A  |", "%3c|%-3c|", 'A', 'A'),
        CASE("(null)", "%s", static_cast<const char*>(nullptr)),
        CASE("(badptr)", "%s", reinterpret_cast<const char*>(0x100)),
        CASE("ab", "%.2s", text),
        CASE("abc", "%.9s", text),
        CASE("  abc|abc  |", "%5s|%-5s|", text, text),
        CASE("00abc", "%05s", text),
    };
    CheckCases(cases, std::size(cases));
}

TEST(bPrintf, FloatingPoint) {
    // Without a precision there are three decimals, and a negative one passed for '*' counts as
    // none given. The exponent has at least three digits, and %g prints like %e. "1.#INF " is
    // seven characters with its trailing space, so a width of 9 adds two spaces in front.
    const Case cases[] = {
        CASE(" 3.14", "%5.2f", 3.14159),
        CASE("1.500", "%f", 1.5),
        CASE("-1.500", "%f", -1.5),
        CASE("0.000", "%f", 0.0),
        CASE("10.0", "%.1f", 9.96),
        // Halves round up, not to even.
        CASE("2.3", "%.1f", 2.25),
        CASE("3", "%.0f", 2.5),
        CASE("2.", "%#.0f", 2.0),
        CASE("1.000", "%.3f", 0.9996),
        CASE("100.00", "%.2f", 99.999),
        CASE("1", "%.0f", 0.7),
        CASE("-003.14", "%07.2f", -3.14159),
        CASE("+2.000", "%+f", 2.0),
        CASE("123456789", "%.0f", 123456789.0),
        CASE("1.500e+003", "%e", 1500.0),
        CASE("1.500E+003", "%E", 1500.0),
        CASE("1.500e+003 1.500E+003", "%g %G", 1500.0, 1500.0),
        CASE("0.000e+000", "%e", 0.0),
        CASE("1.230E-003", "%E", 0.00123),
        CASE("-2.50e+000", "%.2e", -2.5),
        // The rounding carry does not renormalise the exponent.
        CASE("10.000e+000", "%.3e", 9.9996),
        CASE("1.#INF ", "%f", std::numeric_limits<double>::infinity()),
        CASE("-1.#INF", "%e", -std::numeric_limits<double>::infinity()),
        CASE("1.#QNAN", "%f", std::numeric_limits<double>::quiet_NaN()),
        CASE("  1.#INF ", "%9f", std::numeric_limits<double>::infinity()),
        CASE("1.5", "%.*f", 1, 1.5),
        CASE("1.500", "%.*f", -4, 1.5),
    };
    CheckCases(cases, std::size(cases));
}

TEST(bPrintf, LargeDoublesStayInsideTheBuffer) {
    // 309 integer digits; beyond 2^53 the digits are only approximate, but
    // every one is a digit and the text keeps its shape.
    Formatted huge = Format("%f", std::numeric_limits<double>::max());
    // 309 integer digits, the point and three decimals make 313 characters.
    EXPECT_EQ(huge.count, 309 + 4);
    EXPECT_EQ(huge.text.substr(0, 2), "17");
    EXPECT_EQ(huge.text.find_first_not_of("0123456789"), 309u);
    EXPECT_EQ(huge.text[309], '.');
    EXPECT_EQ(huge.text.find_first_not_of("0123456789", 310), std::string::npos);

    Formatted tiny = Format("%e", 4.9406564584124654e-324);
    EXPECT_EQ(tiny.text.substr(tiny.text.size() - 5), "e-324");

    // Precision is capped rather than allowed to run off the work buffer.
    Formatted longFraction = Format("%.1000f", 1.0);
    // Without a cap the text would be 1002 characters long: the digit, the point and 1000
    // decimals.
    EXPECT_GT(longFraction.count, 100);
    EXPECT_LT(longFraction.count, 1000);
    EXPECT_EQ(longFraction.text.substr(0, 6), "1.0000");
}

// The argument is an int with 16 fraction bits: 0x00018000 is 98304 / 65536 = 1.5. Two decimals
// are printed unless a precision is given, and halves round up, so 1.5 without decimals gives "2".
TEST(bPrintf, FixedPoint) {
    const Case cases[] = {
        CASE("1.50", "%z", 0x00018000),
        CASE("1.5", "%.1z", 0x00018000),
        CASE("2", "%.0z", 0x00018000),
        CASE("-0.50", "%z", static_cast<int>(0xFFFF8000u)),
        CASE("-3.25", "%z", -(3 * 65536 + 16384)),
        // 0.99998 rounds up into the integer part.
        CASE("2.00", "%z", 0x0001FFFF),
        CASE(" 2.50", "%5z", 0x00028000),
        CASE("+1.00", "%+z", 0x00010000),
        CASE("0.00", "%z", 0),
        // 0x7FFFFFFF already counts as negative.
        CASE("-32768.00", "%z", 0x7FFFFFFF),
    };
    CheckCases(cases, std::size(cases));
}

// The digit after v or y gives the number of elements, and width and precision apply to each
// element, not to the whole: %6.1v2 pads 1.3 and 2.0 separately. The vector takes one pointer
// argument, so the %d that follows still finds its 5. An address too low to be real gives a
// message in place of the elements.
TEST(bPrintf, Vectors) {
    bVector3 v3(1.0f, -2.5f, 0.25f);
    bVector2 v2(1.25f, 2.0f);
    int fixed[3] = {0x18000, static_cast<int>(0xFFFF0000u), 0x20000};
    const void* bad = reinterpret_cast<const void*>(0x10);
    const Case cases[] = {
        CASE("[1.000,-2.500,0.250]", "%v3", &v3),
        CASE("[   1.3,   2.0]", "%6.1v2", &v2),
        CASE("<[1.250,2.000]>", "<%v2>", &v2),
        CASE("[1.50,-1.00]", "%y2", fixed),
        CASE("[1.5,-1.0,2.0]", "%.1y3", fixed),
        CASE("bPrintf:invalid pointer", "%v3", bad),
        CASE("bPrintf:invalid pointer", "%y2", bad),
        CASE("bPrintf:invalid bVector", "%v4", &v3),
        CASE("bPrintf:invalid bFixVector", "%y5", fixed),
        // The character after 'v' is taken as the digit, whatever it is...
        CASE("abPrintf:invalid bVector b", "a%vx b", &v3),
        // ...but never the terminator.
        CASE("bPrintf:invalid bVector", "%v", &v3),
        CASE("[1.000,-2.500,0.250] 5", "%v3 %d", &v3, 5),
    };
    CheckCases(cases, std::size(cases));
}

// What matters here is which characters are swallowed and which arguments are used up. %S takes no
// argument, so the %d after it still gets the 5. In %5*d the '*' ends the conversion and is
// written, and the d after it is plain text.
TEST(bPrintf, ParserStates) {
    const Case cases[] = {
        CASE("%", "%%"),
        CASE("100%d", "100%%d"),
        // A character with no meaning after '%' ends the conversion and is written.
        CASE("k", "%k"),
        CASE("100", "100%"),
        CASE("%", "%5%"),
        // '*' after width digits is not a width.
        CASE("*d", "%5*d"),
        // Type letters without a converter take no argument and write nothing.
        CASE("[]5", "[%S]%d", 5),
        CASE("7 7", "%Ld %hld", 7, 7),
        CASE(".", "%.."),
        CASE("\xe9t\xe9", "\xe9t\xe9"),
    };
    CheckCases(cases, std::size(cases));
}

// %n writes no text of its own: it stores 3, the length of "abc", and the total of 5 leaves it
// out.
TEST(bPrintf, CountConversionStoresCharactersSoFar) {
    char buffer[16];
    int at = -1;
    int n = bSPrintf(buffer, "abc%nde", &at);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(at, 3);
    EXPECT_STREQ(buffer, "abcde");
    // A bad pointer is not written through.
    EXPECT_EQ(bSPrintf(buffer, "x%n", reinterpret_cast<int*>(0x20)), 1);
}

TEST(bSNPrintf, CutsTextButCountsAll) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size includes the terminator, so 4 leaves room for three digits, while the return value
    // is the full length. The '#' just past the given size shows that nothing was written beyond
    // it.
    EXPECT_EQ(bSNPrintf(buffer, 4, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(buffer[4], '#');

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(bSNPrintf(buffer, 6, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "12345");
    EXPECT_EQ(buffer[6], '#');

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(bSNPrintf(buffer, 1, "%d", 12345), 5);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(bSNPrintf(buffer, 0, "%d", 12345), 5);
    EXPECT_EQ(bSNPrintf(buffer, -3, "%d", 12345), 5);
    // Sizes of zero or less leave no room even for a terminator, so the buffer must be untouched
    // after both calls.
    EXPECT_EQ(buffer[0], '#');

    EXPECT_EQ(bSNPrintf(nullptr, 100, "%s-%d", "abc", 42), 6);
}

TEST(bSNPrintf, CutsInsideNestedConversions) {
    bVector3 v(1.0f, 2.0f, 3.0f);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The full text is 1 + 5 + 1 + 5 + 1 + 5 + 1 = 19 characters. The limit of 7 has to hold
    // inside the vector's own element formatting as well, and cuts after the first number.
    EXPECT_EQ(bSNPrintf(buffer, 7, "%v3", &v), 19);
    EXPECT_STREQ(buffer, "[1.000");
    EXPECT_EQ(buffer[7], '#');
}

TEST(bSPrintf, NullBufferOnlyCounts) {
    EXPECT_EQ(bSPrintf(nullptr, "%s=%5.2f", "pi", 3.14159), 8);
    char buffer[32];
    EXPECT_EQ(bSPrintf(buffer, "%s=%5.2f", "pi", 3.14159), 8);
    EXPECT_STREQ(buffer, "pi= 3.14");
}

// Each call ends its line even without a newline: the position returns to 0, while the text stays
// in the buffer and can be compared.
TEST(bPrintf, ConsoleLineBuffer) {
    EXPECT_EQ(bPrintf("hello %d", 5), 7);
    EXPECT_STREQ(bPutCharBuffer, "hello 5");
    EXPECT_EQ(bPutCharBufferPos, 0);

    // Reaching position 127 ends the line; the rest starts a new one.
    std::string line(127, 'a');
    // The first 127 characters fill a line and are sent off, so the buffer ends with just "xyz",
    // but the return value counts all 130.
    EXPECT_EQ(bPrintf("%sxyz", line.c_str()), 130);
    EXPECT_STREQ(bPutCharBuffer, "xyz");
    EXPECT_EQ(bPutCharBuffer[127], 0);
    EXPECT_EQ(bPutCharBufferPos, 0);

    // A vector's nested formatting does not end the line early.
    bVector3 v(1.0f, 2.0f, 3.0f);
    // "v=" and "!" add three characters to the vector's 19, which makes 22.
    EXPECT_EQ(bPrintf("v=%v3!", &v), 22);
    EXPECT_STREQ(bPutCharBuffer, "v=[1.000,2.000,3.000]!");
}

TEST(bPrintf, ChannelFormsMatch) {
    // bVPrintf takes a va_list, which needs a function with variable arguments around it. The text
    // has to arrive in the same line buffer that bPrintf fills.
    auto viaChannel = [](const char* format, ...) {
        va_list args;
        va_start(args, format);
        int n = bVPrintf(3, format, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(viaChannel("%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(bPutCharBuffer, "12-ab");
}

}  // namespace
