/*
 * Stores text as 16-bit characters in buffers drawn from s_WideStringPool and turns backslash
 * colour markup into single command characters. Assignments and conversions first measure the new
 * text, then get a buffer through AllocateString, and write only after that, so a refused text
 * leaves the old one standing. HandleWideStringCommand is the reading side: it decodes one command
 * character and recomputes the output colour, while the caller keeps the current colour and mode
 * from one call to the next.
 */
#include "Global/src/FEng/FEWideString.h"

#include "Global/src/FEng/FEPool.h"

// A keyword that begins a longer one does not shadow it: for "cseta\" the entry cset matches four
// letters, then meets 'a' instead of a digit or backslash, and MatchCommand moves on.
const FEColorKeyword SpecialColorCharacters[13] = {
    {"cmod", FE_CMD_MODE_MODULATE}, {"cset", FE_CMD_MODE_SET}, {"cseta", FE_CMD_MODE_SET_ALPHA},
    {"cadd", FE_CMD_MODE_ADD},      {"wa", FE_CMD_WHITE_ALPHA}, {"sr", FE_CMD_SOLID_RED},
    {"sg", FE_CMD_SOLID_GREEN},     {"sb", FE_CMD_SOLID_BLUE},  {"r", FE_CMD_RED},
    {"g", FE_CMD_GREEN},            {"b", FE_CMD_BLUE},         {"a", FE_CMD_ALPHA},
    {"w", FE_CMD_WHITE},
};

unsigned int GetStringLength(const short* s)
{
    if (!s)
        return 0;
    unsigned int n = 0;
    while (s[n])
        ++n;
    return n;
}

// Signed widening turns byte 0xE9 into 0xFFE9, while Assign turns the same byte into 0x00E9, clear
// of the command characters with their top bit set. The two are not interchangeable above 127.
void CopyString(short* dst, const char* src, unsigned int n)
{
    if (!dst || n == 0)
        return;
    unsigned int i = 0;
    if (src)
        for (; i + 1 < n && src[i]; ++i)
            dst[i] = static_cast<short>(static_cast<signed char>(src[i]));
    dst[i] = 0;
}

void CopyString(short* dst, const short* src, unsigned int n)
{
    if (!dst || n == 0)
        return;
    unsigned int i = 0;
    if (src)
        for (; i + 1 < n && src[i]; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}

void CopyString(short* dst, const short* src)
{
    if (!dst)
        return;
    unsigned int i = 0;
    if (src)
        for (; src[i]; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}

FEWideString::FEWideString(const char* s) : mpsString(nullptr), mulBufferLength(0)
{
    *this = s;
    mulBufferLength = GetLength();
}

FEWideString::FEWideString(const short* s) : mpsString(nullptr), mulBufferLength(0)
{
    *this = s;
    mulBufferLength = GetLength();
}

FEWideString::FEWideString(const FEWideString& s) : mpsString(nullptr), mulBufferLength(0)
{
    *this = s;
    mulBufferLength = GetLength();
}

FEWideString::~FEWideString()
{
    Release();
}

void FEWideString::Release()
{
    s_WideStringPool.Free(mpsString);
    mpsString = nullptr;
    mulBufferLength = 0;
}

unsigned int FEWideString::GetLength() const
{
    return GetStringLength(mpsString);
}

bool FEWideString::SetLength(unsigned int n)
{
    // This compares with the text, not the capacity, and does not cut: asking for 3 with "abcde"
    // held returns true and keeps all five.
    if (n <= GetLength() && mpsString)
        return true;
    if (n > FE_WIDESTRING_MAX_LENGTH)
        return false;
    // The new buffer is obtained before the old one is freed, so a failed allocation leaves text
    // and capacity alone. Pointers from GetString go stale once the buffer is replaced.
    short* buffer = s_WideStringPool.Alloc(n + 1);
    if (!buffer)
        return false;
    CopyString(buffer, mpsString, n + 1);
    s_WideStringPool.Free(mpsString);
    mpsString = buffer;
    mulBufferLength = n;
    return true;
}

short* FEWideString::AllocateString(unsigned int n)
{
    // A larger buffer is kept for shorter text; the null test makes even a length of 0 get room
    // for its terminator.
    if (mulBufferLength < n || !mpsString) {
        if (!SetLength(n))
            return nullptr;
    }
    return mpsString;
}

namespace {
template <class C>
unsigned int Length(const C* s)
{
    unsigned int n = 0;
    while (s[n])
        ++n;
    return n;
}

template <class C>
unsigned int CharValue(C c)
{
    return sizeof(C) == 1 ? static_cast<unsigned char>(c) : static_cast<unsigned short>(c);
}
}  // namespace

bool FEWideString::Assign(const char* s)
{
    if (!s)
        return true;
    unsigned int len = Length(s);
    if (len > FE_WIDESTRING_MAX_LENGTH)
        return false;
    short* d = AllocateString(len);
    if (!d)
        return false;
    for (unsigned int i = 0; i < len; ++i)
        d[i] = static_cast<short>(static_cast<unsigned char>(s[i]));
    d[len] = 0;
    return true;
}

bool FEWideString::Assign(const short* s)
{
    if (!s)
        return true;
    unsigned int len = Length(s);
    if (len > FE_WIDESTRING_MAX_LENGTH)
        return false;
    short* d = AllocateString(len);
    if (!d)
        return false;
    CopyString(d, s, len + 1);
    return true;
}

FEWideString& FEWideString::operator=(const char* s)
{
    Assign(s);
    return *this;
}

FEWideString& FEWideString::operator=(const short* s)
{
    Assign(s);
    return *this;
}

FEWideString& FEWideString::operator=(const FEWideString& s)
{
    // A source that was never assigned has a null buffer and leaves the old text here, rather than
    // clearing it.
    if (this != &s && s.mpsString)
        Assign(s.mpsString);
    return *this;
}

namespace {
// The command character a markup sequence at s (just after its backslash)
// stands for, and the characters it uses after the backslash; 0 when none.
template <class C>
unsigned int MatchCommand(const C* s, unsigned short& code)
{
    for (const FEColorKeyword& entry : SpecialColorCharacters) {
        unsigned int k = 0;
        while (entry.pKeyword[k] && CharValue(s[k]) == static_cast<unsigned char>(entry.pKeyword[k]))
            ++k;
        if (entry.pKeyword[k])
            continue;
        unsigned int number = 0;
        unsigned int i = k;
        while (CharValue(s[i]) >= '0' && CharValue(s[i]) <= '9') {
            number = number * 10 + (CharValue(s[i]) - '0');
            ++i;
        }
        if (CharValue(s[i]) != '\\')
            continue;
        // Only the low byte of the number survives: "r300\" gives 300 & 0xFF = 44, hence 0x812C.
        // No digits give value 0.
        code = static_cast<unsigned short>(entry.uCode | (number & 0xFF));
        // For "sr255\" i is 5 at the closing backslash, so 6 characters are used and the code is
        // 0x87FF.
        return i + 1;
    }
    return 0;
}

// Converts src into dst (when not null); returns the converted length.
template <class C>
unsigned int Convert(const C* src, short* dst)
{
    unsigned int out = 0;
    for (unsigned int i = 0; src[i];) {
        if (CharValue(src[i]) == '\\') {
            unsigned short code = 0;
            unsigned int used = MatchCommand(src + i + 1, code);
            if (used) {
                if (dst)
                    dst[out] = static_cast<short>(code);
                ++out;
                // The extra one is the opening backslash: "\sr255\A" moves i from 0 to 7, where
                // 'A' is read next, and converts to two characters.
                i += used + 1;
                continue;
            }
        }
        // A backslash that starts no known command is kept as an ordinary character.
        if (dst)
            dst[out] = static_cast<short>(CharValue(src[i]));
        ++out;
        ++i;
    }
    if (dst)
        dst[out] = 0;
    return out;
}
}  // namespace

bool FEWideString::ConvertToSpecial(const short* src)
{
    static const short empty[1] = {0};
    if (!src)
        src = empty;
    // Measuring the converted text lets a source above the limit through when its markup shrinks
    // it enough. The same routine then writes, so both lengths agree.
    unsigned int len = Convert(src, nullptr);
    if (len > FE_WIDESTRING_MAX_LENGTH)
        return false;
    short* d = AllocateString(len);
    if (!d)
        return false;
    Convert(src, d);
    return true;
}

bool FEWideString::ConvertToSpecial(const char* src)
{
    if (!src)
        src = "";
    unsigned int len = Convert(src, nullptr);
    if (len > FE_WIDESTRING_MAX_LENGTH)
        return false;
    short* d = AllocateString(len);
    if (!d)
        return false;
    Convert(src, d);
    return true;
}

void HandleWideStringCommand(short ch, FEColor& out, FEColor& current, const FEColor& base, unsigned int& mode)
{
    // Mode 0 means none chosen yet. The stored value is sign-extended, 0xC100 becoming 0xFFFFC100,
    // which is why it is masked before the second switch.
    if (mode == 0)
        mode = static_cast<unsigned int>(static_cast<int>(static_cast<short>(FE_CMD_MODE_MODULATE)));
    unsigned int c = static_cast<unsigned short>(ch);
    unsigned int high = c & 0xFF00;
    int value = static_cast<int>(c & 0xFF);
    switch (high) {
    case FE_CMD_MODE_MODULATE:
    case FE_CMD_MODE_SET:
    case FE_CMD_MODE_SET_ALPHA:
    case FE_CMD_MODE_ADD:
        mode = static_cast<unsigned int>(static_cast<int>(static_cast<short>(high)));
        break;
    case FE_CMD_WHITE_ALPHA:
        current.r = current.g = current.b = current.a = value;
        break;
    case FE_CMD_SOLID_RED:
        current.r = value;
        current.g = current.b = 0;
        break;
    case FE_CMD_SOLID_GREEN:
        current.g = value;
        current.r = current.b = 0;
        break;
    case FE_CMD_SOLID_BLUE:
        current.b = value;
        current.r = current.g = 0;
        break;
    case FE_CMD_RED:
        current.r = value;
        break;
    case FE_CMD_GREEN:
        current.g = value;
        break;
    case FE_CMD_BLUE:
        current.b = value;
        break;
    case FE_CMD_ALPHA:
        current.a = value;
        break;
    case FE_CMD_WHITE:
        current.r = current.g = current.b = value;
        break;
    default:
        break;
    }
    // The output is rebuilt from base at every call, so commands accumulate in current and not in
    // out. With base alpha 128, 0x87FF in set mode gives 255, 0, 0 with alpha 128; set-alpha mode
    // takes alpha from current.
    switch (mode & 0xFF00) {
    case FE_CMD_MODE_SET:
        out = current;
        out.a = base.a;
        break;
    case FE_CMD_MODE_SET_ALPHA:
        out = current;
        break;
    case FE_CMD_MODE_ADD:
        out = base;
        out += current;
        break;
    default:
        out = base.Modulate(current);
        break;
    }
}
