// The base library's string functions and the name hash.
#pragma once

// h = 0xFFFFFFFF, then h = h * 33 + byte for every byte, taken unsigned.
// No case folding: callers that want a case-insensitive key upper-case first.
unsigned int bStringHash(const char* s);

// 0 for a null string.
int bStrLen(const char* s);
char* bStrCpy(char* dst, const char* src);
// Copies at most n characters, stopping after the terminator. Nothing is
// padded, and when n characters were copied no terminator is added.
char* bStrNCpy(char* dst, const char* src, int n);
// The difference of the first differing characters (as signed chars), 0 when equal.
int bStrCmp(const char* a, const char* b);
// 0 when the strings agree over n characters or up to equal terminators.
// Otherwise, at the first difference: 1 when a has more characters after that
// point, -1 when only b has, else the difference of the two characters. Only
// zero versus non-zero means anything: the sign is not an ordering.
int bStrNCmp(const char* a, const char* b, int n);
// bStrCmp on upper-cased characters.
int bStrICmp(const char* a, const char* b);
// dst = a followed by b. dst may be a.
char* bStrCat(char* dst, const char* a, const char* b);
// ASCII letters only; every other character is returned unchanged.
char bToUpper(char c);
char bToLower(char c);
// The value of the leading decimal digits: no sign, no leading blanks; 0 when
// the string does not start with a digit.
long bStrToLong(const char* s);
