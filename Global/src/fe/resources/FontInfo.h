// Bitmap fonts for lettering: a texture holding the glyphs and, for each
// character of a run of codes, the glyph's box in the texture and its
// advance. The jersey backs are stamped with them.
#pragma once

#include <cstdint>

#include "bWare/inc/bChunk.h"

class DadiTexture;

// One character: its box in the texture (0 to 1 across and down) and how far
// the pen moves after it.
struct tUVTable {
    float u0;
    float v0;
    float u1;
    float v1;
    int16_t printWidth;
    int16_t pixelWidth;
};
static_assert(sizeof(tUVTable) == 20, "a glyph record is 20 bytes");

enum eLETTER_CASE : int {
    eMIXED_CASE = 0,   // as written
    eUPPER_CASE = 1,
    eLOWER_CASE = 2,
};

struct tFontInfo {
    DadiTexture* texture = nullptr;
    tUVTable* uvTable = nullptr;     // numAscii records
    int16_t firstAscii = 0;
    int16_t numAscii = 0;
    int16_t height = 0;
    // A view of the item the font was made from; the glyph texture's texels
    // and name live in it.
    bChunk fontFile;
    float scale = 1.0f;
    // Records the glyph table has room for: a font made again from another
    // item into the same record grows its table when it needs more.
    int16_t uvTableCapacity = 0;

    // The glyph texture's width and height; 0 without a texture.
    int16_t GetU() const;
    int16_t GetV() const;
    // The character's record after case folding; an index outside the font
    // gives record 32, or BLANK_RECORD when the font has no record 32 (or
    // no table at all).
    const tUVTable* GetAsciiEntry(char c, eLETTER_CASE letterCase) const;
    // No box and no advance: what a character outside a short font gets.
    static const tUVTable BLANK_RECORD;
    static bool IsBlank(const tUVTable* record) { return record == nullptr || record == &BLANK_RECORD; }
    // The sum over the characters inside the font of scale x (advance +
    // extra); characters outside the font are skipped.
    float StringWidthTolerant(const char* text, eLETTER_CASE letterCase, int extra) const;

    // The record index of a character after case folding, or -1 when it is
    // outside the font.
    int IndexOf(char c, eLETTER_CASE letterCase) const;
};
