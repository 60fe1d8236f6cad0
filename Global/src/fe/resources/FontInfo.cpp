#include "Global/src/fe/resources/FontInfo.h"

#include "psx2/dadi/inc/DadiTexture.h"

namespace {

// The record a character that is not in the font falls back on.
constexpr int FALLBACK_RECORD = 32;

char FoldCase(char c, eLETTER_CASE letterCase)
{
    if (letterCase == eUPPER_CASE && c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (letterCase == eLOWER_CASE && c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

}  // namespace

int16_t tFontInfo::GetU() const
{
    return texture != nullptr ? texture->data.width : 0;
}

int16_t tFontInfo::GetV() const
{
    return texture != nullptr ? texture->data.height : 0;
}

int tFontInfo::IndexOf(char c, eLETTER_CASE letterCase) const
{
    // Codes are counted from the low byte of the first code, in eight bits
    // with sign: a font starting high finds nothing below its first code.
    const int index = static_cast<int8_t>(static_cast<uint8_t>(FoldCase(c, letterCase) - (firstAscii & 0xFF)));
    return (index >= 0 && index < numAscii) ? index : -1;
}

const tUVTable tFontInfo::BLANK_RECORD = {0.0f, 0.0f, 0.0f, 0.0f, 0, 0};

const tUVTable* tFontInfo::GetAsciiEntry(char c, eLETTER_CASE letterCase) const
{
    if (uvTable == nullptr)
        return &BLANK_RECORD;
    const int index = IndexOf(c, letterCase);
    if (index >= 0)
        return &uvTable[index];
    // A table of 32 records or fewer has no record 32 to fall back on.
    return FALLBACK_RECORD < numAscii ? &uvTable[FALLBACK_RECORD] : &BLANK_RECORD;
}

float tFontInfo::StringWidthTolerant(const char* text, eLETTER_CASE letterCase, int extra) const
{
    float width = 0.0f;
    if (text == nullptr || uvTable == nullptr)
        return width;
    for (const char* p = text; *p != '\0'; ++p) {
        const int index = IndexOf(*p, letterCase);
        if (index >= 0)
            width += scale * static_cast<float>(uvTable[index].printWidth + extra);
    }
    return width;
}
