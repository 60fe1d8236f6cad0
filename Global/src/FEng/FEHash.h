// The engine's name hash and its small string helpers. Every message, script
// and object name is known to the engine only by FEHashUpper of it, so
// package data may spell names in any letter case.
#pragma once

// h = h * 33 + c from all bits set, with a-z folded up; bytes 0x80 and above
// are not folded. Usable in constant expressions so that the engine's own
// message ids are written as names.
constexpr unsigned int FEHashUpper(const char* s)
{
    unsigned int h = 0xFFFFFFFFu;
    if (!s)
        return h;
    for (; *s; ++s) {
        signed char c = static_cast<signed char>(*s);
        if (c >= 'a' && c <= 'z')
            c = static_cast<signed char>(c - 32);
        h = h * 33u + (static_cast<unsigned int>(c) & 0xFFu);
    }
    return h;
}

// The id of the initial script every object starts with.
inline constexpr unsigned int FE_SCRIPT_INIT = FEHashUpper("Init");
static_assert(FE_SCRIPT_INIT == 0x001744B3u, "the initial script's id is stored in package files");

// Compares with a-z folded up; the difference of the first differing folded
// characters, 0 when equal.
int FEStricmp(const char* a, const char* b);
// True when b occurs in a (case-sensitive). A comparison that runs into the
// end of a (or a byte of 0x80 or above) part-way through also counts as a
// match, which callers rely on for prefix tests at the end of a text.
bool FEStrInStr(const char* a, const char* b);
char FELowerCase(char c);
char FEUpperCase(char c);
