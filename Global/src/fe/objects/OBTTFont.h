// The in-game indicator fonts (name plates and the like): glyph tables and
// a texture, measured in 8-bit text; the indicator code builds its quads.
#pragma once

#include "Global/src/fe/resources/Font.h"

class cOBTTFont {
public:
    tTTFontHeader* mHeader = nullptr;   // owned: from ParseTTFontItem
    DadiTexture* mTexture = nullptr;
    float mTextureWidth = 0.0f;
    float mTextureHeight = 0.0f;

    tTTGlyph* GetGlyphInfo(char c) const;
    // The first of the glyph's pairs naming the preceding character; 0 when none.
    float GetKerningOffset(const tTTGlyph* glyph, char previous) const;
    float GetStringWidth(const char* text) const;
};

enum eTTFontIndex : int {
    eINDICATOR_NORMAL_FONT = 0,
    eINDICATOR_IMPACT_FONT = 1,
    eFONT_INDEX_SIZE = 2,
};

struct tTTFontEntry {
    cOBTTFont* font;
    void* buffer;   // the whole file: the texture's texels live in it
};
extern tTTFontEntry ttFonts[eFONT_INDEX_SIZE];

// 1 when the file was read and its font made, else 0 (the entry stays empty).
int LoadTTFont(const char* path, eTTFontIndex index);
void LoadIndicatorFonts();
void FreeIndicatorFonts();
