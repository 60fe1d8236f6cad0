#include "Global/src/FEng/FEHash.h"

char FELowerCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

char FEUpperCase(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

int FEStricmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(FEUpperCase(*a));
        int cb = static_cast<unsigned char>(FEUpperCase(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

bool FEStrInStr(const char* a, const char* b)
{
    if (!a || !b || !*a || !*b)
        return false;
    for (; *a; ++a) {
        if (*a != *b)
            continue;
        const char* h = a;
        const char* n = b;
        for (;;) {
            ++h;
            ++n;
            if (!*n)
                return true;
            // Running off the end of the text counts as a match, and so does
            // reaching a byte of 0x80 or above.
            if (*h == 0 || static_cast<unsigned char>(*h) >= 0x80)
                return true;
            if (*h != *n)
                break;
        }
    }
    return false;
}
