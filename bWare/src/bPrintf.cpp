/*
 * Formats printf-style text, with extra conversions for two- and three-component vectors and 16.16
 * fixed-point numbers, and sends it to a console line buffer or a caller's string. The public
 * functions pick a pair of sinks and, for strings, a destination, then call _bOutput, which walks
 * the format through a packed state table, converts one argument at a time and writes the result
 * through the sinks. Sinks, destination, conversion buffer and line position are file-wide state,
 * so one formatting call must end before another starts. NestedOutput is the exception: it lets a
 * vector conversion re-enter _bOutput for its components.
 */
#include "bWare/inc/bPrintf.h"

#include <cstdint>
#include <cstring>

#include "bWare/inc/bDebug.h"
#include "bWare/inc/bVector.h"

char bPutCharBuffer[bPUTCHAR_BUFFER_SIZE];
// Index of the next byte to write in bPutCharBuffer; it is back at 0 once an outermost console
// call has ended.
int bPutCharBufferPos = 0;

namespace {

// The format parser is a state machine driven by one packed table.
enum CharClass {
    // The class values are the row numbers of kNextState, so the two must keep the same order. The
    // largest, 8, still fits the low nibble of a table entry.
    CH_REGULAR = 0,
    CH_PERCENT = 1,
    CH_DOT = 2,
    CH_STAR = 3,
    // Zero has a class of its own because it is a flag right after '%' but an ordinary digit
    // inside a width or precision.
    CH_ZERO = 4,
    CH_DIGIT = 5,
    CH_FLAG = 6,
    CH_SIZE = 7,
    CH_TYPE = 8,
};

// The values are the column numbers of kNextState and are stored in a high nibble. Falling back to
// ST_NORMAL prints the current character, which is how "%%" yields one '%' and how a malformed
// conversion such as "%5q" yields just "q".
enum ParseState {
    ST_NORMAL = 0,
    ST_PERCENT = 1,
    ST_FLAG = 2,
    ST_WIDTH = 3,
    ST_DOT = 4,
    ST_PRECIS = 5,
    ST_SIZE = 6,
    ST_TYPE = 7,
};

// Has to be constexpr because MakeStateTable runs it at compile time, once for each character in
// the table's range.
constexpr int ClassOf(char c) {
    switch (c) {
    case ' ': case '#': case '+': case '-':
        return CH_FLAG;
    case '%':
        return CH_PERCENT;
    case '*':
        return CH_STAR;
    case '.':
        return CH_DOT;
    case '0':
        return CH_ZERO;
    case 'F': case 'I': case 'L': case 'N': case 'h': case 'l':
        return CH_SIZE;
    case 'B': case 'C': case 'E': case 'G': case 'S': case 'X': case 'b': case 'c': case 'd': case 'e':
    case 'f': case 'g': case 'i': case 'n': case 'o': case 'p': case 's': case 't': case 'u': case 'v':
    case 'w': case 'x': case 'y': case 'z':
        return CH_TYPE;
    default:
        return (c >= '1' && c <= '9') ? CH_DIGIT : CH_REGULAR;
    }
}

// Next state by class (rows) and current state (columns).
constexpr unsigned char kNextState[9][8] = {
    //           NORMAL     PERCENT     FLAG       WIDTH      DOT        PRECIS     SIZE       TYPE
    /* REGULAR */ {ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL},
    /* PERCENT */ {ST_PERCENT, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_PERCENT},
    /* DOT     */ {ST_NORMAL, ST_DOT, ST_DOT, ST_DOT, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL},
    /* STAR    */ {ST_NORMAL, ST_WIDTH, ST_WIDTH, ST_NORMAL, ST_PRECIS, ST_NORMAL, ST_NORMAL, ST_NORMAL},
    /* ZERO    */ {ST_NORMAL, ST_FLAG, ST_FLAG, ST_WIDTH, ST_PRECIS, ST_PRECIS, ST_NORMAL, ST_NORMAL},
    /* DIGIT   */ {ST_NORMAL, ST_WIDTH, ST_WIDTH, ST_WIDTH, ST_PRECIS, ST_PRECIS, ST_NORMAL, ST_NORMAL},
    /* FLAG    */ {ST_NORMAL, ST_FLAG, ST_FLAG, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL, ST_NORMAL},
    /* SIZE    */ {ST_NORMAL, ST_SIZE, ST_SIZE, ST_SIZE, ST_SIZE, ST_SIZE, ST_SIZE, ST_NORMAL},
    /* TYPE    */ {ST_NORMAL, ST_TYPE, ST_TYPE, ST_TYPE, ST_TYPE, ST_TYPE, ST_TYPE, ST_NORMAL},
};

// One byte per character from ' ' to 'z': the low nibble is the character's
// class, the high nibble of entry (class * 8 + state) the next state.
struct StateTable {
    // The 91 character entries also leave room for the transitions, whose 9 * 8 = 72 indices run
    // from 0 to 71.
    unsigned char entry[0x7A - 0x20 + 1];
};

constexpr StateTable MakeStateTable() {
    StateTable t{};
    // This pass assigns whole bytes, so it has to come before the one that adds the high nibbles.
    for (int c = 0x20; c <= 0x7A; ++c) {
        t.entry[c - 0x20] = static_cast<unsigned char>(ClassOf(static_cast<char>(c)));
    }
    for (int cls = 0; cls <= CH_TYPE; ++cls) {
        for (int st = 0; st <= ST_TYPE; ++st) {
            // The two nibbles of an entry are unrelated. Class 8 in state 1 gives index 65, whose
            // low nibble is the class of 'a' (0x61 - 0x20 = 65) and whose high nibble becomes
            // ST_TYPE.
            int i = cls * 8 + st;
            t.entry[i] = static_cast<unsigned char>(t.entry[i] | (kNextState[cls][st] << 4));
        }
    }
    return t;
}

constexpr StateTable statetable = MakeStateTable();
static_assert(sizeof(statetable.entry) == 91, "one entry per character from blank to 'z'");

enum {
    FL_SIGN = 0x1,
    FL_SIGNSP = 0x2,
    FL_LEFT = 0x4,
    FL_LEADZERO = 0x8,
    FL_LONG = 0x10,
    FL_SHORT = 0x20,
    FL_ALTERNATE = 0x80,
    FL_NEGATIVE = 0x100,
    // Asks for a leading '0' on an octal number, added only if the digits do not already start
    // with one.
    FL_FORCEOCTAL = 0x200,
    // Marks a conversion that may take a '-', '+' or blank prefix; without it those flags have no
    // effect.
    FL_SIGNED = 0x400,
    FL_EXPONENT = 0x800,
    // Tells the common output step at the end of a conversion to print nothing, because the
    // conversion wrote its own text or has none.
    FL_WRITTEN = 0x1000,
};

// Large enough for any double in fixed notation (309 integer digits) with the
// longest fraction we allow; precisions beyond the caps are cut to them.
constexpr int CVTBUF_SIZE = 512;
// Integer digits are built backwards from offset 510 of cvtbuf, so 400 of them plus a forced octal
// zero still fit.
constexpr int MAX_INT_PRECISION = 400;
constexpr int MAX_FRACTION_DIGITS = 128;
// Widths beyond this are taken as this, so that the digits cannot overflow.
constexpr int MAX_WIDTH = 100000000;

// Shared by the number and character conversions. Doubles are built from the front, integers and
// fixed-point values from the back, so a returned pointer holds good only until the next
// conversion.
char cvtbuf[CVTBUF_SIZE];

// Each text is exactly NAN_TEXT_LENGTH characters long, which is why positive infinity carries a
// trailing blank.
const char* const _nan_table[] = {"-1.#INF", "1.#INF ", "1.#QNAN", "1.#SNAN"};
constexpr int NAN_TEXT_LENGTH = 7;

// The sinks. A string destination with room -1 has no limit; a null
// destination only counts.
void (*_stuff_char)(char c, int* count) = nullptr;
// Takes an explicit length, so the text need not be terminated; string arguments cut by a
// precision and digits in cvtbuf rely on that.
void (*_stuff_str)(const char* s, int length, int* count) = nullptr;
char* destStr = nullptr;
int destRoom = -1;
char bPrintfChannel = 0;
// Number of _bOutput calls in progress; above 1 while vector components are being formatted.
int outputDepth = 0;

void _std_out_char(char c, int* count) {
    bPutCharBuffer[bPutCharBufferPos] = c;
    // The mask works as a wrap only if bPUTCHAR_BUFFER_SIZE is a power of two.
    bPutCharBufferPos = (bPutCharBufferPos + 1) & (bPUTCHAR_BUFFER_SIZE - 1);
    // The last byte is kept for the terminator. When the text reaches it, the line is closed and
    // the next character starts again at the front.
    if (bPutCharBufferPos == bPUTCHAR_BUFFER_SIZE - 1) {
        bPutCharBuffer[bPutCharBufferPos] = 0;
        bPutCharBufferPos = 0;
    }
    ++*count;
}

void _std_out_str(const char* s, int length, int* count) {
    for (int i = 0; i < length; ++i) {
        _std_out_char(s[i], count);
    }
}

void _str_out_char(char c, int* count) {
    if (destStr != nullptr && destRoom != 0) {
        *destStr++ = c;
        if (destRoom > 0) {
            --destRoom;
        }
    }
    // Counts characters that were dropped too, so the total is the length the full text would have
    // had.
    ++*count;
}

void _str_out_str(const char* s, int length, int* count) {
    for (int i = 0; i < length; ++i) {
        _str_out_char(s[i], count);
    }
}

void StuffRepeated(char c, int n, int* count) {
    for (int i = 0; i < n; ++i) {
        _stuff_char(c, count);
    }
}

// Formats through the current sinks from inside a conversion.
int NestedOutput(char channel, const char* format, ...) {
    // The sinks are put back after the nested call because the outer one goes on writing through
    // them. destStr and destRoom are deliberately left advanced, so the outer text continues right
    // after the nested text.
    auto savedChar = _stuff_char;
    auto savedStr = _stuff_str;
    va_list args;
    va_start(args, format);
    int n = _bOutput(channel, format, args);
    va_end(args);
    _stuff_char = savedChar;
    _stuff_str = savedStr;
    return n;
}

// Digits of value in the given radix, built backwards to end at 'end'.
// Returns the first character.
char* ConvertInteger(unsigned long long value, unsigned radix, bool upper, int precision, char* end) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    // Precision is a minimum digit count: 5 with precision 3 gives "005". Zero with precision 0
    // gives no digits at all, and the result then equals end.
    while (precision-- > 0 || value != 0) {
        *--p = digits[value % radix];
        value /= radix;
    }
    return p;
}

// One decimal digit from a quotient. Beyond 2^53 the subtractions leave
// residues of many units, so the quotient is held to a digit before it is
// converted; ordinary values never reach the limits.
int DigitOf(double quotient) {
    // Written as a negated comparison so that a NaN quotient also yields 0 instead of reaching the
    // integer cast.
    if (!(quotient >= 0.0)) {
        return 0;
    }
    return quotient >= 9.0 ? 9 : static_cast<int>(quotient);
}

// Adds one to the last digit of text[0, length), carrying over '.' and '9's.
// text[-1] must be writable: a carry out of the first digit grows a '1' there.
// Returns the new start.
char* RoundUp(char* text, int length) {
    // Works from the last digit to the left. "9.99" turns into "0.00" and then gets a '1' in
    // front, giving "10.00"; "1.29" stops at "1.30".
    for (int i = length - 1; i >= 0; --i) {
        if (text[i] == '.') {
            continue;
        }
        if (text[i] != '9') {
            ++text[i];
            return text;
        }
        text[i] = '0';
    }
    *--text = '1';
    return text;
}

// Fixed or exponent notation of a non-negative finite double into buffer
// (which starts one byte after cvtbuf, room for a carry). Returns the text
// start and sets its length.
char* ConvertDouble(double value, int precision, int flags, char letter, int* length) {
    // Skips one byte so that RoundUp can put a carried '1' at cvtbuf[0].
    char* const start = cvtbuf + 1;
    char* p = start;

    int exponent = 0;
    // Zero must stay out of here, since multiplying it by ten never reaches 1 and the second loop
    // would not end.
    if ((flags & FL_EXPONENT) && value != 0.0) {
        // Divides until the value is below 1, one step too far, and the next loop takes that step
        // back. 250 goes to 0.25 with exponent 3, then to 2.5 with exponent 2.
        while (value >= 1.0) {
            value /= 10.0;
            ++exponent;
        }
        while (value < 1.0) {
            value *= 10.0;
            --exponent;
        }
    }

    // The largest power of ten not above the value; digitCount stays 0 when
    // the value is below 1. The multiplication stops short of infinity.
    double power = 1.0;
    int digitCount = 1;
    while (power < value && power <= 1.7976931348623157e308 / 10.0) {
        power *= 10.0;
        ++digitCount;
    }
    // The search may overshoot by one step. For 250 it stops at power 1000 with four digits, and
    // this brings it back to 100 and three.
    if (power > value) {
        power /= 10.0;
        --digitCount;
    }
    if (digitCount == 0) {
        *p++ = '0';
    }
    for (int i = 0; i < digitCount; ++i) {
        // Takes the leading digit and subtracts its share, so after the loop value holds only the
        // fraction. 250 gives 2, 5 and 0.
        int digit = DigitOf(value / power);
        value -= digit * power;
        *p++ = static_cast<char>('0' + digit);
        power /= 10.0;
    }

    if (precision > 0 || (flags & FL_ALTERNATE)) {
        *p++ = '.';
    }
    for (int i = 0; i < precision; ++i) {
        value *= 10.0;
        int digit = DigitOf(value);
        value -= digit;
        *p++ = static_cast<char>('0' + digit);
    }

    char* text = start;
    // value is now the part left after the last digit. A remainder of one half or more rounds away
    // from zero, so 1.5 with precision 0 becomes "2".
    if (value * 10.0 >= 5.0) {
        // The exponent is left as it was, so 9.9996 shows as 10.000e+000.
        text = RoundUp(start, static_cast<int>(p - start));
    }

    if (flags & FL_EXPONENT) {
        int e = exponent < 0 ? -exponent : exponent;
        *p++ = letter;
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = static_cast<char>('0' + e / 100 % 10);
        *p++ = static_cast<char>('0' + e / 10 % 10);
        *p++ = static_cast<char>('0' + e % 10);
    }
    *length = static_cast<int>(p - text);
    // After a carry the text starts one byte earlier, and the length, measured from that start,
    // already includes the extra digit.
    return text;
}

// A 16.16 fixed-point value (already made non-negative) in decimal.
char* ConvertFixed(unsigned int value, int precision, int flags, int* length) {
    unsigned int whole = value >> 16;
    unsigned int fraction = value & 0xFFFF;

    // The precision must not exceed MAX_FRACTION_DIGITS; the 'z' conversion cuts it before the
    // call.
    char fractionDigits[MAX_FRACTION_DIGITS];
    for (int i = 0; i < precision; ++i) {
        // Multiplying by ten moves the next decimal digit above bit 16. For 0x8000, one half, the
        // product is 0x50000: the digit is 5 and nothing remains.
        fraction *= 10;
        fractionDigits[i] = static_cast<char>('0' + (fraction >> 16));
        fraction &= 0xFFFF;
    }
    // Looks one digit ahead to round. 0xFFFF with precision 2 gives "99" and a next digit of 9, so
    // both digits turn to '0' and the carry goes into whole, showing 1.00.
    if (((fraction * 10) >> 16) >= 5) {
        int i = precision - 1;
        while (i >= 0 && fractionDigits[i] == '9') {
            fractionDigits[i--] = '0';
        }
        if (i >= 0) {
            ++fractionDigits[i];
        } else {
            ++whole;
        }
    }

    // Built from the back because the number of integer digits is not known until ConvertInteger
    // has run.
    char* end = cvtbuf + CVTBUF_SIZE;
    char* p = end;
    for (int i = precision - 1; i >= 0; --i) {
        *--p = fractionDigits[i];
    }
    if (precision > 0 || (flags & FL_ALTERNATE)) {
        *--p = '.';
    }
    p = ConvertInteger(whole, 10, false, 1, p);
    *length = static_cast<int>(end - p);
    return p;
}

}  // namespace

// Both sinks must be set before the call, as they start out null and are not chosen here. Returns
// the number of characters produced, including those a full string destination dropped.
int _bOutput(char channel, const char* format, va_list args) {
    bPrintfChannel = channel;
    ++outputDepth;

    int count = 0;
    int state = ST_NORMAL;
    int flags = 0;
    int width = 0;
    int precision = -1;
    char prefix[2];
    int prefixLength = 0;
    const char* text = cvtbuf;
    int textLength = 0;

    for (char c; (c = *format) != 0; ++format) {
        // Characters outside blank to 'z', including bytes above 0x7F whether char is signed or
        // not, have no table entry and count as ordinary text.
        int cls = (c >= 0x20 && c <= 0x7A) ? (statetable.entry[c - 0x20] & 0x0F) : CH_REGULAR;
        // The current class picks the row and the old state the column. In "%d" the 'd' has class
        // 8 and the state is 1, so entry 65 leads to ST_TYPE.
        state = statetable.entry[cls * 8 + state] >> 4;

        switch (state) {
        case ST_NORMAL:
            _stuff_char(c, &count);
            break;

        // Clears what the previous conversion left behind; a stale FL_WRITTEN, for instance, would
        // silence the next one.
        case ST_PERCENT:
            flags = 0;
            width = 0;
            prefixLength = 0;
            precision = -1;
            text = cvtbuf;
            textLength = 0;
            break;

        case ST_FLAG:
            switch (c) {
            case '+': flags |= FL_SIGN; break;
            case ' ': flags |= FL_SIGNSP; break;
            case '-': flags |= FL_LEFT; break;
            case '0': flags |= FL_LEADZERO; break;
            case '#': flags |= FL_ALTERNATE; break;
            }
            break;

        case ST_WIDTH:
            if (c == '*') {
                width = va_arg(args, int);
                if (width < 0) {
                    flags |= FL_LEFT;
                    // The lowest int has no positive counterpart, so it is replaced by the cap
                    // instead of being negated.
                    width = width == -2147483647 - 1 ? MAX_WIDTH : -width;
                }
                if (width > MAX_WIDTH) {
                    width = MAX_WIDTH;
                }
            } else if (width < MAX_WIDTH) {
                // The limit is tested before the digit is added, so width reaches 999999999 at
                // most, which still fits an int.
                width = width * 10 + (c - '0');
            }
            break;

        case ST_DOT:
            // A dot without digits therefore means precision 0, whereas -1 stands for no precision
            // given and selects each conversion's default.
            precision = 0;
            break;

        case ST_PRECIS:
            if (c == '*') {
                precision = va_arg(args, int);
                if (precision < 0) {
                    // A negative '*' precision counts as not given. The vector conversions depend
                    // on this when they pass their own -1 on to the components.
                    precision = -1;
                }
            } else if (precision < MAX_WIDTH) {
                precision = precision * 10 + (c - '0');
            }
            break;

        case ST_SIZE:
            // The other size letters are accepted and have no effect.
            if (c == 'h') {
                flags |= FL_SHORT;
            } else if (c == 'l') {
                flags |= FL_LONG;
            }
            break;

        case ST_TYPE: {
            char* const end = cvtbuf + CVTBUF_SIZE - 2;
            unsigned long long integer = 0;
            unsigned radix = 0;
            bool upper = false;

            switch (c) {
            case 'd':
            case 'i': {
                int v = va_arg(args, int);
                if (flags & FL_SHORT) {
                    v = static_cast<short>(v);
                }
                flags |= FL_SIGNED;
                if (v < 0) {
                    flags |= FL_NEGATIVE;
                    // Negating as unsigned also handles the lowest int, whose magnitude 2147483648
                    // does not fit an int.
                    integer = 0u - static_cast<unsigned int>(v);
                } else {
                    integer = static_cast<unsigned int>(v);
                }
                radix = 10;
                break;
            }
            case 'u': {
                unsigned int v = va_arg(args, unsigned int);
                // With 'h' only the low 16 bits count, so 70000 prints as 4464.
                integer = (flags & FL_SHORT) ? static_cast<unsigned short>(v) : v;
                radix = 10;
                break;
            }
            case 'o':
                integer = va_arg(args, unsigned int);
                radix = 8;
                if (flags & FL_ALTERNATE) {
                    flags |= FL_FORCEOCTAL;
                }
                break;
            case 'b':
                integer = va_arg(args, unsigned int);
                radix = 2;
                break;
            case 'p':
                // The whole address, at least eight digits.
                integer = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
                precision = 8;
                radix = 16;
                upper = true;
                // The letter also goes into the "0X" prefix when '#' is given.
                c = 'X';
                break;
            case 'X':
            case 'x':
                integer = va_arg(args, unsigned int);
                radix = 16;
                upper = c == 'X';
                break;

            case 'c':
                cvtbuf[0] = static_cast<char>(va_arg(args, int));
                text = cvtbuf;
                textLength = 1;
                break;

            case 's': {
                const char* s = va_arg(args, const char*);
                if (s == nullptr) {
                    s = "(null)";
                } else if (!bIsValidPointer(s)) {
                    s = "(badptr)";
                }
                int n = 0;
                // The precision is tested before the character is read, so an unterminated string
                // is never read past its precision.
                while ((precision < 0 || n < precision) && s[n] != 0) {
                    ++n;
                }
                text = s;
                textLength = n;
                break;
            }

            case 'n': {
                int* where = va_arg(args, int*);
                // A bad pointer is not written through.
                if (bIsValidPointer(where)) {
                    *where = count;
                }
                flags |= FL_WRITTEN;
                break;
            }

            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G': {
                double v = va_arg(args, double);
                std::uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                // An exponent field of all ones means infinity or NaN. These skip the digit loops
                // and leave FL_SIGNED unset, as their text already carries any minus sign.
                if (((bits >> 52) & 0x7FF) == 0x7FF) {
                    std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
                    text = high == 0xFFF00000u ? _nan_table[0] : high == 0x7FF00000u ? _nan_table[1] : _nan_table[2];
                    textLength = NAN_TEXT_LENGTH;
                    break;
                }
                flags |= FL_SIGNED;
                // The sign is decided before rounding, so -0.0004 with the default precision
                // prints as "-0.000", while negative zero compares equal to 0 and gets no minus.
                if (v < 0.0) {
                    v = -v;
                    flags |= FL_NEGATIVE;
                }
                if (precision < 0) {
                    precision = 3;
                }
                if (precision > MAX_FRACTION_DIGITS) {
                    precision = MAX_FRACTION_DIGITS;
                }
                char letter = 'e';
                // 'g' and 'G' use the same exponent notation as 'e' and 'E'; only 'f' is fixed.
                if (c != 'f') {
                    flags |= FL_EXPONENT;
                    letter = (c == 'E' || c == 'G') ? 'E' : 'e';
                }
                text = ConvertDouble(v, precision, flags, letter, &textLength);
                break;
            }

            case 'z': {
                unsigned int v = va_arg(args, unsigned int);
                flags |= FL_SIGNED;
                if (v >= 0x7FFFFFFFu) {
                    // Turns the two's complement bits into a magnitude: 0xFFFE8000 becomes
                    // 0x00018000 and prints as -1.50.
                    v = 0u - v;
                    flags |= FL_NEGATIVE;
                }
                if (precision < 0) {
                    precision = 2;
                }
                if (precision > MAX_FRACTION_DIGITS) {
                    precision = MAX_FRACTION_DIGITS;
                }
                text = ConvertFixed(v, precision, flags, &textLength);
                break;
            }

            case 'v':
            case 'y': {
                // The digit that follows is part of the conversion.
                char digit = format[1];
                // At the end of the format the pointer must stay put, or the loop's own increment
                // would step over the terminator.
                if (digit != 0) {
                    ++format;
                }
                // Fetched even when the digit turns out to be invalid, so the arguments that
                // follow stay in step.
                const void* p = va_arg(args, const void*);
                flags |= FL_WRITTEN;
                if (!bIsValidPointer(p)) {
                    const char* bad = "bPrintf:invalid pointer";
                    _stuff_str(bad, static_cast<int>(std::strlen(bad)), &count);
                } else if (digit != '2' && digit != '3') {
                    const char* bad = c == 'v' ? "bPrintf:invalid bVector" : "bPrintf:invalid bFixVector";
                    _stuff_str(bad, static_cast<int>(std::strlen(bad)), &count);
                } else if (c == 'v' && digit == '2') {
                    const bVector2* v = static_cast<const bVector2*>(p);
                    // Width and precision apply to each component, not to the bracketed whole, and
                    // the other flags are not passed on. The nested call counts from zero, so its
                    // result is added.
                    count += NestedOutput(channel, "[%*.*f,%*.*f]", width, precision, static_cast<double>(v->x),
                                          width, precision, static_cast<double>(v->y));
                } else if (c == 'v') {
                    const bVector3* v = static_cast<const bVector3*>(p);
                    count += NestedOutput(channel, "[%*.*f,%*.*f,%*.*f]", width, precision,
                                          static_cast<double>(v->x), width, precision, static_cast<double>(v->y),
                                          width, precision, static_cast<double>(v->z));
                } else if (digit == '2') {
                    const int* v = static_cast<const int*>(p);
                    // The components are 16.16 fixed-point integers, so they go through 'z', with
                    // two decimals by default.
                    count += NestedOutput(channel, "[%*.*z,%*.*z]", width, precision, v[0], width, precision, v[1]);
                } else {
                    const int* v = static_cast<const int*>(p);
                    count += NestedOutput(channel, "[%*.*z,%*.*z,%*.*z]", width, precision, v[0], width, precision,
                                          v[1], width, precision, v[2]);
                }
                break;
            }

            default:
                // 'B', 'C', 'S', 't' and 'w' end a conversion but have no converter.
                flags |= FL_WRITTEN;
                break;
            }

            // A nonzero radix marks the integer conversions, which share the digit building below.
            if (radix != 0) {
                if (precision < 0) {
                    // One digit at least, so that a plain zero prints as "0".
                    precision = 1;
                } else {
                    // An explicit precision turns zero padding off: "%08.3d" with 5 gives five
                    // blanks and "005".
                    flags &= ~FL_LEADZERO;
                    if (precision > MAX_INT_PRECISION) {
                        precision = MAX_INT_PRECISION;
                    }
                }
                char* digits = ConvertInteger(integer, radix, upper, precision, end);
                // The test for an empty result comes first because *digits is not a digit when
                // nothing was built. 8 with "%#o" gives "010".
                if ((flags & FL_FORCEOCTAL) && (digits == end || *digits != '0')) {
                    *--digits = '0';
                }
                if (radix == 16 && (flags & FL_ALTERNATE) && integer != 0) {
                    prefix[0] = '0';
                    prefix[1] = c;
                    prefixLength = 2;
                }
                text = digits;
                textLength = static_cast<int>(end - digits);
            }

            if (!(flags & FL_WRITTEN)) {
                if (flags & FL_SIGNED) {
                    if (flags & FL_NEGATIVE) {
                        prefix[0] = '-';
                        prefixLength = 1;
                    } else if (flags & FL_SIGN) {
                        prefix[0] = '+';
                        prefixLength = 1;
                    } else if (flags & FL_SIGNSP) {
                        prefix[0] = ' ';
                        prefixLength = 1;
                    }
                }
                // The prefix counts towards the width: -42 with "%06d" has 6 - 2 - 1 = 3 to fill
                // and gives "-00042".
                int padding = width - textLength - prefixLength;
                if (padding < 0) {
                    padding = 0;
                }
                if (!(flags & (FL_LEFT | FL_LEADZERO))) {
                    StuffRepeated(' ', padding, &count);
                }
                // The prefix goes out after blanks but before zeros, otherwise a sign would land
                // in the middle of the number. '-' wins over '0', so left-aligned text is never
                // zero-filled.
                _stuff_str(prefix, prefixLength, &count);
                if ((flags & FL_LEADZERO) && !(flags & FL_LEFT)) {
                    StuffRepeated('0', padding, &count);
                }
                _stuff_str(text, textLength, &count);
                if (flags & FL_LEFT) {
                    StuffRepeated(' ', padding, &count);
                }
            }
            break;
        }
        }
    }

    // Only the outermost call ends the console line: a vector's components
    // are formatted by a nested call in the middle of it.
    if (--outputDepth == 0 && _stuff_char == _std_out_char && bPutCharBufferPos > 0) {
        bPutCharBuffer[bPutCharBufferPos] = 0;
        bPutCharBufferPos = 0;
    }
    return count;
}

int bVPrintf(char channel, const char* format, va_list args) {
    // Sets the sinks on each call, because an earlier string call leaves its own in place.
    _stuff_char = _std_out_char;
    _stuff_str = _std_out_str;
    return _bOutput(channel, format, args);
}

int bVPrintf(const char* format, va_list args) {
    return bVPrintf(0, format, args);
}

int bPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = bVPrintf(0, format, args);
    va_end(args);
    return n;
}

int bVSNPrintf(char* buffer, int size, const char* format, va_list args) {
    _stuff_char = _str_out_char;
    _stuff_str = _str_out_str;
    // Room for the text, the terminator excluded; no buffer or no room
    // means counting only.
    destStr = size > 0 ? buffer : nullptr;
    // With size 4, the value 12345 under "%d" stores "123" and a terminator, and the call returns
    // 5. A result of size or more therefore means the text was cut.
    destRoom = size > 0 ? size - 1 : 0;
    int n = _bOutput(0, format, args);
    // destStr has moved along with the output and now points just behind the last stored
    // character; the byte held back from destRoom takes the terminator.
    if (destStr != nullptr) {
        *destStr = 0;
    }
    destStr = nullptr;
    return n;
}

int bSNPrintf(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = bVSNPrintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int bVSPrintf(char* buffer, const char* format, va_list args) {
    _stuff_char = _str_out_char;
    _stuff_str = _str_out_str;
    destStr = buffer;
    // No limit applies, so the buffer must hold the whole text and its terminator. A null buffer
    // only counts.
    destRoom = -1;
    int n = _bOutput(0, format, args);
    if (destStr != nullptr) {
        *destStr = 0;
    }
    // Drops the caller's pointer, so no reference to its buffer outlives the call.
    destStr = nullptr;
    return n;
}

int bSPrintf(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = bVSPrintf(buffer, format, args);
    va_end(args);
    return n;
}
