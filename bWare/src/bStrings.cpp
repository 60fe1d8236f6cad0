/*
 * Handles zero-terminated byte strings without the C library: hashing, length, copying, joining,
 * comparing, case mapping and decimal parsing. The routines keep no state and allocate nothing, so
 * the caller supplies every destination with enough room. Apart from the length, they expect
 * non-null strings.
 */
#include "bWare/inc/bStrings.h"

// Multiplies by 33 and adds each byte as unsigned, wrapping at 32 bits. An empty string gives
// 0xFFFFFFFF, and "A" gives 32.
unsigned int bStringHash(const char* s) {
    unsigned int h = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++p) {
        h = h * 33u + *p;
    }
    return h;
}

int bStrLen(const char* s) {
    if (s == nullptr) {
        return 0;
    }
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

char* bStrCpy(char* dst, const char* src) {
    char* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

// Stops after the terminator or n characters; a source of n or more characters leaves dst without
// a terminator.
char* bStrNCpy(char* dst, const char* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
        if (src[i] == 0) {
            break;
        }
    }
    return dst;
}

// Bytes compare as signed, so those from 0x80 up sort before ASCII, unlike in strcmp.
int bStrCmp(const char* a, const char* b) {
    const signed char* sa = reinterpret_cast<const signed char*>(a);
    const signed char* sb = reinterpret_cast<const signed char*>(b);
    while (*sa != 0 && *sa == *sb) {
        ++sa;
        ++sb;
    }
    return *sa - *sb;
}

int bStrNCmp(const char* a, const char* b, int n) {
    const signed char* sa = reinterpret_cast<const signed char*>(a);
    const signed char* sb = reinterpret_cast<const signed char*>(b);
    for (int i = 0; i < n; ++i) {
        if (sa[i] != sb[i]) {
            if (sa[i] != 0 && sa[i + 1] != 0) {
                return 1;
            }
            if (sb[i] != 0 && sb[i + 1] != 0) {
                return -1;
            }
            return sa[i] - sb[i];
        }
        // Both strings ended together, so going on would read past their terminators.
        if (sa[i] == 0) {
            return 0;
        }
    }
    return 0;
}

int bStrICmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        signed char ca = static_cast<signed char>(bToUpper(*a));
        signed char cb = static_cast<signed char>(bToUpper(*b));
        if (ca == 0 || ca != cb) {
            return ca - cb;
        }
    }
}

// When a is dst itself, b is appended in place; b must not overlap dst.
char* bStrCat(char* dst, const char* a, const char* b) {
    char* d = dst;
    if (a == dst) {
        d += bStrLen(dst);
    } else {
        while (*a != 0) {
            *d++ = *a++;
        }
    }
    while ((*d++ = *b++) != 0) {
    }
    return dst;
}

char bToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char bToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads leading digits only: "12ab" gives 12, while "-5" and an empty string give 0.
long bStrToLong(const char* s) {
    // Accumulated unsigned so that an absurdly long number wraps instead of
    // overflowing.
    unsigned long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = value * 10u + static_cast<unsigned long>(*s - '0');
    }
    return static_cast<long>(value);
}
