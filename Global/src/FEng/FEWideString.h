// Screen text as 16-bit characters. Colour and mode changes are written as
// backslash markup in source texts ("\sr255\") and held as single command
// characters: a high byte with the top bit set and the value in the low byte.
#pragma once

#include "Global/src/FEng/FETypes.h"

// The largest text a wide string holds: one pool node less the terminator.
inline constexpr unsigned int FE_WIDESTRING_MAX_LENGTH = 2047;

// Command codes (the high byte of a command character).
enum {
    FE_CMD_RED = 0x8100,
    FE_CMD_GREEN = 0x8200,
    FE_CMD_BLUE = 0x8300,
    FE_CMD_ALPHA = 0x8400,
    FE_CMD_WHITE = 0x8500,
    FE_CMD_WHITE_ALPHA = 0x8600,
    FE_CMD_SOLID_RED = 0x8700,
    FE_CMD_SOLID_GREEN = 0x8800,
    FE_CMD_SOLID_BLUE = 0x8900,
    FE_CMD_MODE_MODULATE = 0xC100,
    FE_CMD_MODE_SET = 0xC200,
    FE_CMD_MODE_SET_ALPHA = 0xC300,
    FE_CMD_MODE_ADD = 0xC400,
};

struct FEColorKeyword {
    const char* pKeyword;
    unsigned short uCode;
};
// Searched in this order: "cseta" must come after "cset" fails on its 'a'.
extern const FEColorKeyword SpecialColorCharacters[13];

class FEWideString {
public:
    short* mpsString;               // null until first assigned
    unsigned int mulBufferLength;   // capacity in characters, terminator not counted

    FEWideString() : mpsString(nullptr), mulBufferLength(0) {}
    explicit FEWideString(const char* s);
    explicit FEWideString(const short* s);
    FEWideString(const FEWideString& s);
    ~FEWideString();

    // A null source changes nothing; each byte becomes one character (0 to 255).
    FEWideString& operator=(const char* s);
    FEWideString& operator=(const short* s);
    FEWideString& operator=(const FEWideString& s);

    // Each assignment fails, leaving the text as it was, when the text is
    // longer than FE_WIDESTRING_MAX_LENGTH; these tell whether it took.
    bool Assign(const char* s);
    bool Assign(const short* s);

    // The buffer, grown to hold n characters; null when n cannot be held.
    short* AllocateString(unsigned int n);
    // Grows the buffer to n characters keeping the text; false when refused.
    bool SetLength(unsigned int n);

    // Assign with markup converted; null assigns the empty text. False when
    // the converted text is too long (the text is then unchanged).
    bool ConvertToSpecial(const short* src);
    bool ConvertToSpecial(const char* src);

    const short* GetString() const { return mpsString; }
    short* GetStringToModify() { return mpsString; }
    unsigned int GetLength() const;
    // Returns the buffer to the pool.
    void Release();
};

// Applies one command character to the current colour and mode and computes
// the output colour from the base.
void HandleWideStringCommand(short ch, FEColor& out, FEColor& current, const FEColor& base, unsigned int& mode);
// Bounded copies: at most n - 1 characters and the terminator; nothing for a
// null dst or n = 0; a null src gives the empty text. Bytes widen as signed.
void CopyString(short* dst, const char* src, unsigned int n);
void CopyString(short* dst, const short* src, unsigned int n);
// Unbounded: for callers that sized dst from src.
void CopyString(short* dst, const short* src);
unsigned int GetStringLength(const short* s);
